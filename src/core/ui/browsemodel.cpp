/*
 * Holds a query's result in memory and serves it to views as a table. load turns each record into
 * a row whose values stand in the order of columns(), and setRows swaps the rows in under a model
 * reset. idAt, value and data all rely on that order, since they use a column index directly as
 * the position in a row.
 */
#include "browsemodel.h"

#include "db/db.h"
#include "excelmentes.h"

#include <QSqlQuery>
#include <QSqlRecord>

BrowseModel::BrowseModel(QList<BrowseColumn> columns, QObject* parent)
    : BrowseRows(std::move(columns), parent)
{
    m_idColumn = fieldColumn(QStringLiteral("ID"));
}

void BrowseModel::load(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = db::exec(db, sql, values);
    const QSqlRecord rec = q.record();
    QList<int> positions;
    for (const BrowseColumn& c : columns()) {
        // A field the query does not return gets -1 here and becomes an empty value in every row,
        // so the later columns keep their places.
        positions.append(rec.indexOf(c.field.toLower()));
    }
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(positions.size());
        for (int p : positions) {
            row.append(p >= 0 ? q.value(p) : QVariant());
        }
        rows.append(row);
    }
    setRows(std::move(rows));
}

void BrowseModel::setRows(QList<QVariantList> rows)
{
    // The reset makes views drop their old indexes. The marked key lives in the base class and is
    // untouched, so the mark reappears on the row with that key.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int BrowseModel::idAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_idColumn < 0) {
        return 0;
    }
    return m_rows[row].value(m_idColumn).toInt();
}

QVariant BrowseModel::value(int row, const QString& field) const
{
    const int c = fieldColumn(field);
    if (row < 0 || row >= m_rows.size() || c < 0) {
        return {};
    }
    return m_rows[row].value(c);
}

int BrowseModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(m_rows[index.row()].value(index.column()), columns()[index.column()].format);
    case Qt::EditRole:
        return m_rows[index.row()].value(index.column());
    case core::ExportErtekRole:
        return exportValue(m_rows[index.row()].value(index.column()), columns()[index.column()].format);
    default:
        return styleData(index, role);
    }
}
