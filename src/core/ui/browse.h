#pragma once

#include "common/money.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QColor>
#include <QDate>
#include <QItemSelectionModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

// How a column shows its values. Auto shows them as they come (dates as "yyyy.MM.dd.").
enum class BrowseFormat { Auto, Text, Integer, Date, Forint };

// One field of a register's row set.
struct BrowseColumn
{
    QString field; // column of the query (compared without regard to letter case)
    QString title; // a "~" breaks the title into two lines
    int widthChars = 10;
    bool visible = true;
    bool calculated = false; // neither sorted nor searched
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    BrowseFormat format = BrowseFormat::Auto; // Forint: "#,###0 Ft", right-aligned by the register

    // A field the window reads but the grid does not show (the key, the row version).
    static BrowseColumn hidden(const QString& field) { return {field, field, 6, false}; }
    // A money column shown as "#,###0 Ft", right-aligned.
    static BrowseColumn forint(const QString& field, const QString& title, int widthChars)
    {
        return {field, title, widthChars, true, false, Qt::AlignRight | Qt::AlignVCenter, BrowseFormat::Forint};
    }
    // The title on one line ("~" as a blank), as captions and menus show it.
    QString plainTitle() const { return QString(title).replace(u'~', u' '); }
};

// The colours and weight of one cell. An invalid colour keeps the grid's own.
struct BrowseCellStyle
{
    QColor text;
    QColor background;
    bool bold = false;
};

// The row interface that BrowseController drives: the rows of a register in their shown
// order, each told apart by a key that survives rebuilds and sorts (the ID for most
// registers). BrowseModel implements it over a query; TypedRowModel over rows of a C++ type.
//
// Styling: the row last worked on ("marked") is painted black on the session's
// AktualisSorSzin (unless that is white); then cellStyle may change any cell (e.g. grey text
// on RejtettSorSzin for hidden rows, bold default rows, state colours), and headerStyle any
// title cell. Titles show "~" as a line break.
class BrowseRows : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BrowseRows(QList<BrowseColumn> columns, QObject* parent = nullptr);

    const QList<BrowseColumn>& columns() const { return m_columns; }
    int fieldColumn(const QString& field) const;

    // The key of a shown row; 0 for none.
    virtual qint64 keyAt(int row) const = 0;
    // The shown row of a key, -1 when it is not in the list.
    virtual int rowOfKey(qint64 key) const;
    // The row's "ID" field, 0 when it has none.
    virtual int idAt(int row) const = 0;
    int rowOfId(int id) const;

    // Sorts the rows in memory by the column (with the model's tie-breaks). False when the
    // rows cannot sort themselves: the controller then reopens its query in the new order.
    virtual bool sortRows(int column, Qt::SortOrder order);
    // The first shown row whose text in the column starts with text, letter case ignored;
    // -1 when none.
    virtual int findPrefix(int column, const QString& text) const;

    void setMarkedKey(qint64 key);
    qint64 markedKey() const { return m_markedKey; }

    std::function<void(int row, int column, BrowseCellStyle& style)> cellStyle;
    std::function<void(int column, BrowseCellStyle& style)> headerStyle;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The shown text of a value in a column's format ("#,###0 Ft", "yyyy.MM.dd.").
    static QString displayText(const QVariant& v, BrowseFormat format = BrowseFormat::Auto);

protected:
    // The roles every model answers alike: alignment, colours and font of a cell.
    QVariant styleData(const QModelIndex& index, int role) const;

private:
    QList<BrowseColumn> m_columns;
    qint64 m_markedKey = 0;
};

// The rows of a register read from a query: every field as a column, the hidden ones
// hidden. It sorts by reopening the query (the companies and users windows).
class BrowseModel : public BrowseRows
{
    Q_OBJECT
public:
    explicit BrowseModel(QList<BrowseColumn> columns, QObject* parent = nullptr);

    // Runs the query (bound values) and replaces the rows.
    void load(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
    void setRows(QList<QVariantList> rows);

    qint64 keyAt(int row) const override { return idAt(row); }
    int idAt(int row) const override;
    QVariant value(int row, const QString& field) const;

    // The row last worked on, painted in the session's current-row colour.
    void setMarkedId(int id) { setMarkedKey(id); }
    int markedId() const { return int(markedKey()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<QVariantList> m_rows;
    int m_idColumn = -1;
};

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

// The strip of totals under a grid: one text per column, drawn under the column with its
// alignment, following the grid's column widths, moves, hidden columns and scrolling.
class BrowseFooter : public QWidget
{
    Q_OBJECT
public:
    BrowseFooter(QTableView* grid, QWidget* parent);

    void setText(int column, const QString& text);
    QString text(int column) const { return m_texts.value(column); }
    void clear();
    // Where a column's text is drawn, in the footer's coordinates (empty for a hidden column).
    QRect cellRect(int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* m_grid;
    QHash<int, QString> m_texts;
};

// The grid behaviour that every register shares: a sortable grid (a title click sorts
// ascending, a second click on it reverses), incremental search in the column being typed
// in (which becomes the sort column), Enter and a double click modify, Home and End go to
// the first and last row, and the column layout is kept per user. The other keys of a
// register are the shortcuts of its actions.
//
// Options for the registers: the sort caption with its menu (setSortCaption), the filter
// mark "( Szűrt lista! )" with its "Szűrés kikapcsolása" link (setFilterMark), the start on
// the last row (setStartRow) and the register's key rule for the search (setSearchKeys).
class BrowseController : public QObject
{
    Q_OBJECT
public:
    BrowseController(QWidget* window,
                     QTableView* grid,
                     BrowseRows* model,
                     QLineEdit* search,
                     QLabel* info,
                     const QString& layoutKey);

    // What Enter and a double click in the grid trigger.
    void setModifyAction(QAction* action) { m_modify = action; }
    // Rebuilds and reopens the window's query with RendezesMezo and RendezesIrany.
    std::function<void()> reload;
    // Called before a sort or a search, which need every row: a register that reads its
    // rows in the background reads the rest here.
    std::function<void()> completeRows;

    QString RendezesMezo;
    QString RendezesIrany = QStringLiteral("ASC");

    // Which typed keys start the search. WithBlank: the printable ASCII characters with the
    // blank, and the accented capitals (companies, users). Register: after upper-casing the
    // codes 33 to 96, "{", "|", "}" and Á É Í Ó Ő Ö Ú Ű Ü; not the blank.
    enum class SearchKeys { WithBlank, Register };
    void setSearchKeys(SearchKeys keys) { m_searchKeys = keys; }
    bool startsSearch(const QString& typed) const;

    // Where the cursor goes when the position asked for is not in the list.
    enum class StartRow { First, Last };
    void setStartRow(StartRow start) { m_startRow = start; }

    // Reopens the query, positioned on the row of positionKey (the start row when it is
    // gone), keeping the focused column; the layout is restored after each opening.
    void open(qint64 positionKey = 0);
    // F5: re-read, positioned on the current row.
    void refresh();
    qint64 currentKey() const;
    int currentId() const;
    int currentRow() const;
    void setCurrentId(int id);
    void setCurrentKey(qint64 key);

    // The order of the query: RendezesMezo when it is a column of the grid (so that only
    // the grid's fixed field names reach the statement), else fallback; then the direction.
    QString orderBy(const QString& fallback) const;

    // The sort field of a click on a column title; false for a calculated column.
    bool sortBy(int column);
    // Sorts by the field and direction ("ASC", "DESC"): in memory when the rows can, else by
    // reopening the query; stays on the current row.
    void applySort(const QString& field, const QString& direction);

    // The sort caption ("SorrendFelirat"): "<title> szerint növekvő|csökkenő"; a click on
    // it opens the sort menu of every sortable column in both directions.
    void setSortCaption(QLabel* caption);
    QString sortCaptionText() const;
    QMenu* sortMenu() const { return m_sortMenu; }

    // The mark "( Szűrt lista! )" and the link "Szűrés kikapcsolása" (which triggers
    // filterOff); both show exactly when the list is filtered, the mark's hint lists the
    // criteria.
    void setFilterMark(QLabel* mark, QLabel* offLink, QAction* filterOff);
    void showFilterMark(bool filtered, const QStringList& description);

    static const QString searchHint;
    static const QString filteredText;

signals:
    // The sort field or direction changed (by a title click, the menu or the search).
    void sortChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startSearch(const QString& firstText);
    void search(const QString& text);
    void leaveSearch();
    void updateSortIndicator();
    void positionOn(qint64 key, int column);
    void popupSortMenu();

    void modify();

    QWidget* m_window;
    QPointer<QAction> m_modify;
    QTableView* m_grid;
    BrowseRows* m_model;
    QLineEdit* m_search;
    QLabel* m_info;
    QString m_layoutKey;
    int m_searchColumn = -1;
    QPointer<QItemSelectionModel> m_watchedSelection;
    bool m_restoring = false;
    SearchKeys m_searchKeys = SearchKeys::WithBlank;
    StartRow m_startRow = StartRow::First;
    QLabel* m_sortCaption = nullptr;
    QMenu* m_sortMenu = nullptr;
    QLabel* m_filterMark = nullptr;
    QLabel* m_filterOffLink = nullptr;
    QPointer<QAction> m_filterOff;
};
