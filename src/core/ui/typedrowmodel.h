#pragma once

#include "browserows.h"
#include "common/money.h"

#include <QCollator>
#include <QDate>
#include <QList>
#include <QVariant>

#include <functional>
#include <vector>

// A Hungarian, case-insensitive order for texts, as the database's collation sorts them.
QCollator browseCollator();

// The sort and search of TypedRowModel, kept out of the template.
class TypedRowsBase : public BrowseRows
{
    Q_OBJECT
public:
    using BrowseRows::BrowseRows;

    // The columns that break ties after the sort column, each in the sort's direction
    // (the posting register: DATUM, SORREND, ID). Indices of columns(); none by default.
    std::function<QList<int>(int sortColumn)> tieBreaks;

    bool sortRows(int column, Qt::SortOrder order) override;
    // The rows were given already in this order (a statement's ORDER BY): the search may use it.
    void setSortedBy(int column, Qt::SortOrder order);
    int findPrefix(int column, const QString& text) const override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    qint64 keyAt(int row) const override;
    int rowOfKey(qint64 key) const override;
    int idAt(int row) const override;

    // The typed value of a shown cell: QString, int, qint64, QDate or common::Money.
    QVariant valueAt(int row, int column) const;

protected:
    virtual int storedCount() const = 0;
    virtual QVariant storedValue(int stored, int column) const = 0;
    virtual qint64 storedKey(int stored) const = 0;
    virtual int storedId(int stored) const = 0;
    // After the stored rows were replaced: shown in stored order, then in the current sort.
    void resetOrder();
    // New stored rows [first, first+count) shown at the top or at the bottom.
    void showNewRows(int first, int count, bool atTop);
    int storedOf(int row) const { return m_order[size_t(row)]; }

private:
    void sortOrderVector();
    std::vector<int> m_order;               // shown row -> stored row
    mutable std::vector<int> m_rowOfStored; // stored row -> shown row, rebuilt on demand
    mutable bool m_rowOfStoredValid = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// A register's rows as values of a C++ type: typed cells (Money, dates, texts) sorted and
// searched in memory without a new query. Each column reads its value out of a row.
template <class Row>
class TypedRowModel : public TypedRowsBase
{
public:
    struct Column
    {
        BrowseColumn column;
        std::function<QVariant(const Row&)> value;
    };

    TypedRowModel(QList<Column> columns,
                  std::function<qint64(const Row&)> key,
                  std::function<int(const Row&)> id,
                  QObject* parent = nullptr)
        : TypedRowsBase(browseColumns(columns), parent)
        , m_readers(readers(columns))
        , m_key(std::move(key))
        , m_id(std::move(id))
    {}

    // Replaces the rows; they show in the current sort (in the given order before any sort).
    void setRows(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        resetOrder();
        endResetModel();
    }
    // Adds rows while a list is being read: at the top (a list read from its end) or at the
    // bottom, in the given order. The current sort is not applied to them.
    void addRows(QList<Row> rows, bool atTop)
    {
        if (rows.isEmpty()) {
            return;
        }
        const int first = int(m_rows.size());
        const int count = int(rows.size());
        m_rows.append(std::move(rows));
        showNewRows(first, count, atTop);
    }

    // The rows in the order they were given (not the shown order).
    const QList<Row>& rows() const { return m_rows; }
    // The row shown at a grid row.
    const Row& rowAt(int row) const { return m_rows[storedOf(row)]; }
    // Every row in the shown order.
    QList<Row> rowsInOrder() const
    {
        QList<Row> out;
        out.reserve(rowCount());
        for (int r = 0; r < rowCount(); ++r) {
            out.append(rowAt(r));
        }
        return out;
    }

protected:
    int storedCount() const override { return int(m_rows.size()); }
    QVariant storedValue(int stored, int column) const override
    {
        const auto& read = m_readers[size_t(column)];
        return read ? read(m_rows[stored]) : QVariant();
    }
    qint64 storedKey(int stored) const override { return m_key(m_rows[stored]); }
    int storedId(int stored) const override { return m_id ? m_id(m_rows[stored]) : 0; }

private:
    static QList<BrowseColumn> browseColumns(const QList<Column>& columns)
    {
        QList<BrowseColumn> out;
        for (const Column& c : columns) {
            out.append(c.column);
        }
        return out;
    }
    static std::vector<std::function<QVariant(const Row&)>> readers(const QList<Column>& columns)
    {
        std::vector<std::function<QVariant(const Row&)>> out;
        for (const Column& c : columns) {
            out.push_back(c.value);
        }
        return out;
    }

    std::vector<std::function<QVariant(const Row&)>> m_readers;
    std::function<qint64(const Row&)> m_key;
    std::function<int(const Row&)> m_id;
    QList<Row> m_rows;
};
