/*
 * Packs seed rows into one JSON text that the PostgreSQL server unpacks into the target table, and
 * realigns the id sequence. Rows inserted with explicit ids do not advance that sequence, so
 * moveSequencePastIds belongs after insertRows.
 */
#include "schema/seedwriter.h"

#include "db/db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace schema {
namespace {

QJsonValue jsonValue(const QVariant& v)
{
    // JSON null comes back from json_to_recordset as SQL NULL, whereas toString() would give an
    // empty text.
    if (!v.isValid() || v.isNull()) {
        return QJsonValue(QJsonValue::Null);
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
        return QJsonValue(v.toDouble());
    default:
        return QJsonValue(v.toString());
    }
}

} // namespace

void insertRows(const QSqlDatabase& db,
                const QString& table,
                const QStringList& columns,
                const QList<QVariantList>& rows)
{
    if (rows.isEmpty()) {
        return;
    }
    QStringList names;
    for (const QString& c : columns) {
        // "id integer" yields "id" for the JSON keys and the insert list; the full pair types the
        // record in r(...).
        names << c.section(u' ', 0, 0);
    }
    QJsonArray array;
    for (const QVariantList& row : rows) {
        QJsonObject o;
        // A short row lacks the last keys, which arrive as NULL, not as column defaults; surplus
        // values are dropped.
        for (int i = 0; i < names.size() && i < row.size(); ++i) {
            o.insert(names[i], jsonValue(row[i]));
        }
        array.append(o);
    }
    // One round trip for the whole set, in the order given.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM json_to_recordset(?::json) AS r(%3)")
                            .arg(table.toLower(), names.join(u','), columns.join(u','));
    db::exec(db, sql, {QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))});
}

void moveSequencePastIds(const QSqlDatabase& db, const QString& table)
{
    const QString t = table.toLower();
    // With false, setval makes the given number the next id: a largest id of 7 gives 8, an empty
    // table 1.
    db::exec(
        db,
        QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), coalesce((SELECT max(id) FROM %1), 0) + 1, "
                       "false)")
            .arg(t));
}

} // namespace schema
