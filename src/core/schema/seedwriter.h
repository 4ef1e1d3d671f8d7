#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// How the seeds reach the database, shared by the code-table, return-line and postal-code seeds.
namespace schema {

// Writes rows given as one JSON array in a single statement. columns are "name type" pairs
// of the target table; the table and column names come from the program's fixed lists.
void insertRows(const QSqlDatabase& db,
                const QString& table,
                const QStringList& columns,
                const QList<QVariantList>& rows);
// Moves the identity sequence of table.id past the largest id.
void moveSequencePastIds(const QSqlDatabase& db, const QString& table);

} // namespace schema
