#pragma once

#include "common/money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace postings {

// One account-assignment line: a row of KONYVELESTETEL, or of SZAMLATETEL, which has the
// same columns with FEJID naming the invoice. The list order is the line order.
struct PostingLine
{
    int id = 0;
    int fejid = 0;
    int jogcimkod = 0;
    int oszlopid = 0;
    int afakod = 0;
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    QString megjegyzes; // null: NULL
    int csoport1 = 0;
    QString vtsz; // null: NULL
    std::optional<double> mennyiseg;
};

enum class LineTable { Konyvelestetel, Szamlatetel };

// The totals of account-assignment lines: net and VAT each rounded to whole forints, the
// line total as their sum, the quantity rounded to six decimals.
struct LineTotals
{
    common::Money netto;
    common::Money afa;
    common::Money osszesen;
    double mennyiseg = 0;
};
LineTotals lineTotals(const QList<PostingLine>& lines);
// The part of a control gross that the lines do not carry yet; 0 without a control gross.
common::Money maradekBrutto(common::Money kontrollBrutto, const QList<PostingLine>& lines);
// The line total equals the control gross, in whole cents cut towards zero as the amount
// boxes compare them.
bool osszegEgyezik(common::Money kontrollBrutto, const QList<PostingLine>& lines);

// The stored lines of one posting or invoice, in ID order.
QList<PostingLine> loadLines(const QSqlDatabase& db, LineTable table, int fejid);

// The fourteen money columns of a posting in the order every statement and list uses them.
const QStringList& moneyColumnNames();

struct MoneyColumns
{
    std::array<common::Money, 14> values{};
    // A name of moneyColumnNames(), in any letter case; throws std::out_of_range otherwise.
    common::Money& operator[](const QString& column);
    common::Money operator[](const QString& column) const;
};

// The company setting that keeps the largest filing number ever deleted.
inline const QString LegnagyobbToroltKonyvelesId = QStringLiteral("Legnagyobb törölt KONYVELES ID");

// The filing number a new posting is expected to get: one above the largest posting and
// the largest deleted one. A setting that is not a number throws db::DbError (22P02).
int KovetkezoIktatoszam(const QSqlDatabase& db);

// Reopens the query (on its own connection) as the distinct economic-event names of the
// postings, one column megnevezes, in name order: of the last n years by the per-user
// value "Gazdasagi esemeny felajanlasa evek" (n = 1: only today's year), of all years
// when n is 0 or not a number.
void EsemenyListaBetoltes(QSqlQuery& query, const QDate& today = QDate::currentDate());

// The cash-book columns by id (OSZLOPOK): internal name and direction.
struct OszlopInfo
{
    QString belsonev;
    QString tipus;
};
using OszlopTerkep = QHash<int, OszlopInfo>;
OszlopTerkep oszlopTerkep(const QSqlDatabase& db);

// Sets the detail money columns of a posting from its lines: the net of each line into the
// column the line names, its VAT into BEVAFA or KIAAFA by the column's direction; the sums
// stay unrounded. BEVETEL and KIADAS are zeroed only with withIncomeAndExpense, the caller
// fills them. Every line of the list counts; a line whose column is unknown is skipped.
void OszlopSzetosztas(const QSqlDatabase& db,
                      MoneyColumns& row,
                      const QList<PostingLine>& lines,
                      bool withIncomeAndExpense);
// The same with the columns read once, for many postings in a row.
void OszlopSzetosztas(const OszlopTerkep& columns,
                      MoneyColumns& row,
                      const QList<PostingLine>& lines,
                      bool withIncomeAndExpense);
// The same over the stored lines of one posting or invoice.
void OszlopSzetosztas(const QSqlDatabase& db, MoneyColumns& row, LineTable table, bool withIncomeAndExpense, int fejid);

// Asks "Biztos benne, ...", then deletes the posting with its lines, raises the deleted
// filing-number setting and recomputes the invoice it settled, in one transaction. False
// when the user did not say Yes, when the posting is gone (no message) or when the delete
// failed ("A tétel törlése nem sikerült! Próbálja újra!"). A setting that is not a number
// throws db::DbError before anything is deleted.
bool KonyvelesTorles(const QSqlDatabase& db, int id);

// Moves a posting one place earlier ("FEL") or later ("LE") among the postings of its day,
// numbering the day's SORREND 1..n on the way; the day's rows stay locked until it is done
// and a failure changes nothing. False with a warning at the day's first or last posting,
// false without one for another direction, a posting not on that day or a failed statement.
bool NaponBeluliAtrendezes(const QSqlDatabase& db, const QString& direction, int id, const QDate& date);

// Opening balance of one money place (placeId > 0), of one kind ("P", "B") or of all places,
// plus the postings before the first day of the year (year > 0) or else before the date
// (a valid date); the postings of that place or kind, leaving out excludedId when above 0.
common::Money PenzkeszletEgyenleg(
    const QSqlDatabase& db, const QString& kind, int placeId, int year, const QDate& date, int excludedId);

// The money place of the kind marked default, else the kind's first one by ID; 0 without one.
int AlapertelmezettPenzintezet(const QSqlDatabase& db, const QString& kind);

} // namespace postings
