#pragma once

#include "common/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The builders that turn a filter window's criteria into the two outputs of every list:
// SQL condition lines and the readable description the list shows as a hint and prints
// under its title. One call gives both, so the printed description always matches the SQL.
//
// Nothing a user types reaches the statement: every value is a "?" placeholder with its
// value bound in order (LIKE patterns through LikeMinta, codes as integers, filing numbers
// as 64-bit integers, amounts as exact decimal text, dates as QDate). The field expressions
// and labels are the caller's fixed texts. The descriptions keep the texts as the user
// typed or saw them.
namespace common {

// What the builders collect. Each SQL line begins with " AND " (or "AND "), so a list puts
// the lines after a condition of its own; the values belong to the placeholders in order.
struct FilterConditions
{
    QStringList sql;
    QVariantList values;
    QStringList leiras; // one line per active criterion, each ending in ","
    // The refusal of a text no filter may take (see SzuresSzovegHiba); the conditions then
    // match nothing.
    QString hiba;

    void addSql(const QString& line, const QVariantList& lineValues = {});
    // The SQL lines joined with line breaks, ready to follow the list's own condition.
    QString sqlText() const { return sql.join(u'\n'); }
    // The other conditions after these (SQL, values and description in order).
    void append(const FilterConditions& other);
    bool isEmpty() const { return sql.isEmpty() && leiras.isEmpty(); }
};

// One bound of a range: the value to bind (null: no bound) and the text the description shows.
struct RangeBound
{
    QVariant value;
    QString text;
    QString cast; // after the placeholder, e.g. "::bigint", so the server does not take the column's type
    bool isSet() const { return !value.isNull(); }
};

// A filing-number bound as typed: letters are dropped and at most twelve digits kept; bound
// as a 64-bit integer ("?::bigint"), so a twelve-digit number overflows neither side.
RangeBound filingNumberBound(const QString& typed);
// An amount bound of a forint box: 0 (shown as an empty box) sets no bound.
RangeBound moneyBound(Money value, const QString& shownText);
// An amount bound from its text ("1 000 Ft", "-12,5"): blanks and "Ft" ignored; text that is
// no number sets no bound.
RangeBound moneyBound(const QString& typed);

// Number range: " AND f>=?" and " AND f<=?"; description label + " nagyobb egyenlő, mint a",
// " kisebb egyenlő, mint b" or " a - b", then ",". False when neither bound is set.
bool SzuresTartomany(
    FilterConditions& f, const RangeBound& from, const RangeBound& to, const QString& fieldExpr, const QString& label);
// The same over amount texts (see moneyBound).
bool SzuresTartomany(FilterConditions& f,
                     const QString& fromText,
                     const QString& toText,
                     const QString& fieldExpr,
                     const QString& label);

// Date range (a null or invalid date is not given): " AND f>=?" / " AND f<=?"; description
// "yyyy.MM.dd. dátumtól", "... dátumig" or "d1 - d2". A from above the to matches nothing.
bool SzuresDatumTartomany(
    FilterConditions& f, const QString& fieldExpr, const QDate& from, const QDate& to, const QString& label);

// The text modes of the filter windows, in the order of their mode boxes.
enum SzovegMod : int { Kezdodik = 0, Pontosan = 1, Tartalmazza = 2 };

// A control character (a NUL or a line break pasted from elsewhere) in a filter text would
// reach the server as a broken statement: such a text is refused with this message.
inline const QString VezerloKarakterHiba =
    QStringLiteral("A mező nem megengedett vezérlőkaraktert tartalmaz (például beillesztett szövegből)! "
                   "Kérem, javítsa a mező tartalmát!");
// Empty when a filter may take the text, else the message that refuses it.
QString SzuresSzovegHiba(const QString& text);

// Text criterion; an empty value adds nothing and gives false, blanks count as typed.
// A text that SzuresSzovegHiba refuses sets hiba and a condition that matches nothing.
//  0 begins with:  " AND f like ?"  pattern LikeMinta(v) + "%"  label + " \"v\" részlettel kezdődik,"
//  1 equals:       " AND f = ?"     the value as typed          label + ": \"v\" ,"
//  2 contains:     " AND f like ?"  "%" + LikeMinta(v) + "%"    label + " \"v\" részletet tartalmazza,"
// In the like modes "*" and "?" are wildcards; "%", "_", "\" and "'" always match literally.
// Any other mode adds nothing and still gives true (a criterion set in another way).
bool SzuresSzoveg(FilterConditions& f, const QString& value, int mode, const QString& fieldExpr, const QString& label);
// The two-mode variant: 0 begins with, 1 contains.
bool SzuresSzovegReszlet(
    FilterConditions& f, const QString& value, int mode, const QString& fieldExpr, const QString& label);

// Turns the final "," of the description into "." (unless the line then ends in "." already).
void SzuresLeirasLezaras(QStringList& leiras);

// One entry of a check-list filter: the code compared with the column (the code table's ID
// as text), the name shown and described, the tick.
struct TSzuresCsopRecord
{
    QString Kod;
    QString Nev;
    bool Kijelolt = false;
    bool operator==(const TSzuresCsopRecord&) const = default;
};
using TSzuresCsopArray = QList<TSzuresCsopRecord>;

// The entry for an empty column: code "0", which the caller's field expression yields for
// an empty column (e.g. "coalesce(x,0)").
inline const QString UresNev = QStringLiteral("(Üres)");

// The entries of a check list from a code table (table, fields, condition and order are the
// caller's fixed texts; orderBy empty: by the name), unticked, with "(Üres)" last when asked.
// A table that cannot be read gives an empty list; a lost connection still throws
// db::DbError, so it reaches the recovery.
TSzuresCsopArray CsoportListaFeltoltes(const QSqlDatabase& db,
                                       const QString& table,
                                       const QString& whereCond,
                                       const QString& orderBy,
                                       const QString& codeField,
                                       const QString& nameField,
                                       bool withEmpty);
bool SemmiNincsKijelolve(const TSzuresCsopArray& groups);
// With at least one tick: " AND (", one "f = ? OR" line per ticked code (the last "OR"
// cut), ")", and the description label + " \"name\", \"name\","; false without a tick. A
// code that is a number binds as an integer.
bool SzuresCsoport(FilterConditions& f, const TSzuresCsopArray& groups, const QString& fieldExpr, const QString& label);
// The condition lines alone; without brackets the caller wraps the "OR" lines itself.
void CsoportFeltetel(const TSzuresCsopArray& groups, FilterConditions& f, const QString& fieldExpr, bool withBrackets);
void CsoportLeiras(const TSzuresCsopArray& groups, QStringList& leiras, const QString& label);
// Cuts the final "OR" of the last SQL line and closes the bracket.
void UtolsoOrLevagas(QStringList& sql);

// Three type boxes over a type column ("K", "B", "E"): nothing when all are ticked; else
// " AND (col<>'X') " per unticked box and the description label + ":" + " caption," per
// ticked box. The captions default to those of the posting types.
struct TipusFeliratok
{
    QString k = QStringLiteral("Kimenő számla kiegyenlítése");
    QString b = QStringLiteral("Bejövő számla kiegyenlítése");
    QString e = QStringLiteral("Egyéb tétel könyvelése");
};
bool SzuresTipus(FilterConditions& f,
                 bool boxK,
                 bool boxB,
                 bool boxE,
                 const QString& column,
                 const QString& label,
                 const TipusFeliratok& captions = {});
// Two direction boxes over a direction column: nothing when both are ticked; income alone
// " AND col='B' " with label + ": csak bevételek,", expense alone the mirror. True also when
// neither is ticked (nothing added; the callers refuse that themselves).
bool SzuresIrany(FilterConditions& f, bool income, bool expense, const QString& column, const QString& label);

// Dates in descriptions: "2024.01.31.".
QString leirasDatum(const QDate& d);

} // namespace common
