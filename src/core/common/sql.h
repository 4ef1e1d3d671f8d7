#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace common {

// Text for the inside of an SQL string literal: apostrophes doubled; in like mode the
// pattern of LikeMinta, for LIKE with its default escape character "\" (the connections
// keep standard_conforming_strings on, so the backslash reaches LIKE as written).
// The program binds its values; this stays for the few texts that must be SQL text.
QString SqlIdezes(const QString& text, bool likeMode);
// The user's "*" and "?" become wildcards and "**" a literal asterisk; "%", "_" and "\"
// match literally. A LIKE pattern for a bound value (escape character "\").
QString LikeMinta(const QString& text);
// An ISO date literal, 'YYYY-MM-DD', read the same under every DateStyle.
QString SqlDatum(const QDate& date);
// The value bound for a field that is NULL when left empty: an empty text or an invalid date.
QVariant nullIfEmpty(const QString& text);
QVariant nullIfEmpty(const QDate& date);
// A number text with the local decimal mark made readable by the server.
QString SqlSzamSzoveg(const QString& numberText, QChar localDecimal = QChar(), QChar serverDecimal = u'.');

// The placeholders of a bound list of n values, for "in (...)": "?, ?, ?". An empty list
// gives "null", so that "x in (null)" matches no row instead of failing.
QString placeholders(qsizetype n);

// Is the id used in table.field (table and field are fixed names of the program)?
bool RekordHivatkozott(const QSqlDatabase& conn, int id, const QString& table, const QString& field);
bool RekordHivatkozottTobbTabla(
    const QSqlDatabase& conn, const QString& tableList, const QString& field, const QString& value, bool isText);
// count(countExpr) of table, with an optional condition whose "?" take the values.
int RekordSzam(const QSqlDatabase& conn,
               const QString& countExpr,
               const QString& table,
               const QString& condition = QString(),
               const QVariantList& values = {});
// The row version of an editor's optimistic check; -1 when the row is gone. For
// BEALLITASOK the schema build.
int BuildSzamOlvas(const QSqlDatabase& conn, int id, const QString& table);
// Drops a temporary table when it exists (a leading "#" of an old name is dropped).
void TempTablaTorles(const QSqlDatabase& conn, const QString& name);
bool VanNyitoEgyenleg(const QSqlDatabase& conn, const QString& table, int id);

} // namespace common
