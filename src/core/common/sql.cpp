/*
 * Builds small pieces of SQL text and runs the short queries that several editors need. Values are
 * bound wherever a query is run here; table and column names cannot be bound, so they pass through
 * checkedName before they enter the text. Conversions for LIKE patterns, dates, numbers and empty
 * fields stand beside the queries and need no connection. The query functions use the connection
 * they are given and keep no state between calls.
 */
#include "common/sql.h"

#include "db/db.h"

#include <QLocale>

namespace common {
namespace {

// Table and column names come from the program's own fixed texts; this keeps a slip from
// ever turning one into SQL.
QString checkedName(const QString& name)
{
    return db::plainName(name);
}

} // namespace

QString SqlIdezes(const QString& text, bool likeMode)
{
    // The pattern is made first and the apostrophes are doubled afterwards: "d'a*" in like mode
    // becomes "d''a%". The surrounding quotes are left to the caller.
    QString s = likeMode ? LikeMinta(text) : text;
    s.replace(u'\'', QStringLiteral("''"));
    return s;
}

QString LikeMinta(const QString& text)
{
    QString out;
    // Reads from left to right and takes asterisks in pairs, so "a***" becomes "a*%": one literal
    // asterisk, then a wildcard. "50%?" becomes "50\%_".
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u'%' || c == u'_') {
            out += u'\\';
            out += c;
        } else if (c == u'*' && i + 1 < text.size() && text[i + 1] == u'*') {
            out += u'*';
            // Skips the second asterisk of the pair, which would otherwise turn into a wildcard.
            ++i;
        } else if (c == u'*') {
            out += u'%';
        } else if (c == u'?') {
            out += u'_';
        } else {
            out += c;
        }
    }
    return out;
}

QString SqlDatum(const QDate& date)
{
    // Unlike SqlIdezes this adds the quotes itself. An invalid date formats as an empty text and
    // gives '', so the date is to be checked before.
    return u'\'' + date.toString(Qt::ISODate) + u'\'';
}

QString SqlSzamSzoveg(const QString& numberText, QChar localDecimal, QChar serverDecimal)
{
    if (localDecimal.isNull()) {
        // Without an explicit mark the default locale decides, so the result follows the user's
        // regional settings.
        localDecimal = QLocale().decimalPoint().at(0);
    }
    if (localDecimal == serverDecimal) {
        return numberText;
    }
    QString s = numberText;
    // Only the decimal mark changes, "1234,5" to "1234.5"; group separators in the text stay.
    s.replace(localDecimal, serverDecimal);
    return s;
}

bool RekordHivatkozott(const QSqlDatabase& conn, int id, const QString& table, const QString& field)
{
    // An id of 0 stands for no record and is answered without a query.
    if (id == 0) {
        return false;
    }
    const QString f = checkedName(field);
    QSqlQuery q =
        db::exec(conn, QStringLiteral("select %1 from %2 where %1 = ? limit 1").arg(f, checkedName(table)), {id});
    return q.next();
}

bool RekordHivatkozottTobbTabla(
    const QSqlDatabase& conn, const QString& tableList, const QString& field, const QString& value, bool isText)
{
    const QString f = checkedName(field);
    QStringList parts;
    QVariantList values;
    for (const QString& t : tableList.split(u',', Qt::SkipEmptyParts)) {
        // The parentheses keep each "limit 1" with its own select; without them it could not stand
        // before UNION. Each part brings one "?", so values grows by one in step with it.
        parts << QStringLiteral("(select %1 from %2 where %1 = ? limit 1)").arg(f, checkedName(t));
        if (isText) {
            values << value;
        } else {
            // Bound as a number so that its type fits an integer column.
            values << value.trimmed().toLongLong();
        }
    }
    // A list with no table names would leave an empty statement to run.
    if (parts.isEmpty()) {
        return false;
    }
    QSqlQuery q = db::exec(conn, parts.join(QStringLiteral(" UNION ")), values);
    return q.next();
}

int RekordSzam(const QSqlDatabase& conn,
               const QString& countExpr,
               const QString& table,
               const QString& condition,
               const QVariantList& values)
{
    QString sql =
        QStringLiteral("select count(%1) as temprecordszam from %2")
            .arg(countExpr.trimmed() == u'*' ? QStringLiteral("*") : checkedName(countExpr), checkedName(table));
    if (!condition.trimmed().isEmpty()) {
        sql += QStringLiteral("\nwhere ") + condition;
    }
    return db::scalar(conn, sql, values).toInt();
}

int BuildSzamOlvas(const QSqlDatabase& conn, int id, const QString& table)
{
    QSqlQuery q;
    if (table.compare(QStringLiteral("BEALLITASOK"), Qt::CaseInsensitive) == 0) {
        // The build is one row of this table, found by its key, so id is not used here.
        q = db::exec(conn, QStringLiteral("select ertek as buildno from beallitasok where cim = 'Build'"));
    } else {
        q = db::exec(conn, QStringLiteral("select buildno from %1 where id = ?").arg(checkedName(table)), {id});
    }
    if (!q.next()) {
        return -1;
    }
    // Goes through text because ertek is a text setting while buildno may be a number. A row
    // without a readable number gives 0, which stays distinct from the -1 of a missing row.
    return q.value(0).toString().trimmed().toInt();
}

QString placeholders(qsizetype n)
{
    if (n <= 0) {
        return QStringLiteral("null");
    }
    QString p = QStringLiteral("?");
    // n placeholders take 3n - 2 characters, 7 for "?, ?, ?", so the text is built without growing
    // again.
    p.reserve(n * 3);
    for (qsizetype i = 1; i < n; ++i) {
        p += QStringLiteral(", ?");
    }
    return p;
}

void TempTablaTorles(const QSqlDatabase& conn, const QString& name)
{
    QString n = name.trimmed();
    // Removes every leading "#", so "##lista" drops lista; a name of nothing but "#" ends at the
    // next test.
    while (n.startsWith(u'#')) {
        n.remove(0, 1);
    }
    if (n.isEmpty()) {
        return;
    }
    db::execText(conn, QStringLiteral("DROP TABLE IF EXISTS ") + checkedName(n));
}

bool VanNyitoEgyenleg(const QSqlDatabase& conn, const QString& table, int id)
{
    QSqlQuery q = db::exec(
        conn, QStringLiteral("select id from %1 where id = ? and nyitoegyenleg <> 0").arg(checkedName(table)), {id});
    return q.next();
}

QVariant nullIfEmpty(const QString& text)
{
    // Only a text of length zero becomes NULL; spaces are kept as a value.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant nullIfEmpty(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace common
