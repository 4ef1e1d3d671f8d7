#pragma once

#include "browserows.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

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
