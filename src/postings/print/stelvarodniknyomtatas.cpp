/*
 * Prepares the rows and starting totals that the cash book pages print. Register rows are
 * converted, the year's opening and closing rows are added where the register does not show them,
 * and the carry-in is worked out from the database sums of the year's earlier postings. Month
 * totals are a separate step that runs on the prepared result, since it needs both the sorted rows
 * and the carry-in. An opening balance counts once: as a printed row when the period starts on 1
 * January, otherwise inside the carry-in.
 */
#include "stelvarodniknyomtatas.h"

#include "common/amounts.h"
#include "common/dates.h"
#include "db/db.h"
#include "konyveles.h"
#include "konyvelesnyilv.h"
#include "report/document.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace postings {

namespace {

// Column names in the order of MoneyColumn.
const char* const moneyFields[MoneyColumnCount] = {"bevetel",
                                                   "bevert",
                                                   "bevegyeb1",
                                                   "bevegyeb2",
                                                   "bevafa",
                                                   "kiadas",
                                                   "kiaanyag",
                                                   "kiaszolg",
                                                   "kiaber",
                                                   "kiavallkiv",
                                                   "kiaegyeb1",
                                                   "kiaberuh",
                                                   "kiaegyeb2",
                                                   "kiaafa"};

// An SQL sum over no rows is null, which becomes zero here. Other values go through their decimal
// text, so no floating-point step comes between.
Money moneyValue(const QSqlQuery& q, int i)
{
    const QVariant v = q.value(i);
    return v.isNull() ? Money() : Money::fromDecimalText(v.toString());
}

// Any kind other than opening or closing becomes an ordinary posting.
NyomtatottSor fromRegister(const PostingRegisterRow& r)
{
    NyomtatottSor s;
    s.fajta = r.kind == RowKind::Opening   ? NyomtatottSorFajta::Nyito
              : r.kind == RowKind::Closing ? NyomtatottSorFajta::Zaro
                                           : NyomtatottSorFajta::Tetel;
    s.id = r.id;
    s.datum = r.datum;
    s.sorrend = r.sorrend;
    s.bizonylatszam = r.bizonylatszam;
    s.megnevezes = r.megnevezes;
    s.ugyfelnev = r.ugyfelnev;
    s.pvagyb = r.pvagyb;
    s.money = r.money;
    return s;
}

// Orders by date, then sorrend, then id. The sort is stable, so rows equal in all three stay in
// the order in which they were appended.
void sortForPrint(QList<NyomtatottSor>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const NyomtatottSor& a, const NyomtatottSor& b) {
        if (a.datum != b.datum) {
            return a.datum < b.datum;
        }
        if (a.sorrend != b.sorrend) {
            return a.sorrend < b.sorrend;
        }
        return a.id < b.id;
    });
}

} // namespace

IdoszakElotti IdoszakElottiOsszegek(const QSqlDatabase& db, const QDate& datumtol)
{
    IdoszakElotti out;
    // For a start on 1 January, or an invalid date, nothing precedes the period and the zeros are
    // returned without a query.
    if (!datumtol.isValid() || (datumtol.month() == 1 && datumtol.day() == 1)) {
        return out;
    }
    QString sql = u"select "_s;
    // The sums are read back by position: the fourteen money fields come first, then cash at index
    // 14 and bank at 15. A change to the select list must be matched in the reading below.
    for (const char* f : moneyFields) {
        sql += u"sum(%1), "_s.arg(QLatin1String(f));
    }
    sql += u"sum(case when pvagyb = 'P' then bevetel - kiadas else 0 end), "
           u"sum(case when pvagyb = 'B' then bevetel - kiadas else 0 end) "
           u"from konyveles where id > 0 and datum >= ? and datum < ?"_s;
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    // The range includes 1 January and excludes the start day. A period from 1 March 2024 sums 1
    // January to 29 February.
    q.addBindValue(QDate(datumtol.year(), 1, 1));
    q.addBindValue(datumtol);
    db::execOrThrow(q);
    if (q.next()) {
        for (int i = 0; i < MoneyColumnCount; ++i) {
            out.osszegek[i] = moneyValue(q, i);
        }
        out.penztar = moneyValue(q, MoneyColumnCount);
        out.bank = moneyValue(q, MoneyColumnCount + 1);
    }
    return out;
}

// For a start on 1 January the carry-in is zero even if opening rows are passed in, because they
// are then printed and counted as rows.
PenzOszlopok GenerateAthozat(const QSqlDatabase& db, const QDate& datumtol, const PenzOszlopok& nyitoSorok)
{
    PenzOszlopok a{};
    if (!datumtol.isValid() || (datumtol.month() == 1 && datumtol.day() == 1)) {
        return a;
    }
    const IdoszakElotti elotte = IdoszakElottiOsszegek(db, datumtol);
    for (int i = 0; i < MoneyColumnCount; ++i) {
        a[i] = elotte.osszegek[i] + nyitoSorok[i];
    }
    return a;
}

StelvarodnikNyomtatas StelvarodnikElokeszites(const QSqlDatabase& db,
                                              const PostingRegisterState& state,
                                              const PostingRegisterRows& rows,
                                              const QString& cegnev)
{
    StelvarodnikNyomtatas n;
    n.datumtol = state.datumtol;
    n.datumig = state.datumig;
    n.cegnev = cegnev;
    n.evElejetol = state.datumtol.month() == 1 && state.datumtol.day() == 1;
    n.evVegeig = state.datumig.month() == 12 && state.datumig.day() == 31;
    const int year = state.datumtol.year();

    QList<NyomtatottSor> all;
    all.reserve(rows.size() + 4);
    int maxId = 0;
    for (const PostingRegisterRow& r : rows) {
        all.append(fromRegister(r));
        maxId = std::max(maxId, r.id);
    }
    if (!state.nyitoZaroMutat) {
        // The yearly rows as the register makes them: the opening balance of the year
        // whatever day the period starts; the closing balance from everything in the list
        // (openings included) and, for a later start, the year's postings before it.
        const QDate jan1(year, 1, 1);
        const Money nyitoP = PenzkeszletEgyenleg(db, u"P"_s, 0, 0, jan1, 0);
        const Money nyitoB = PenzkeszletEgyenleg(db, u"B"_s, 0, 0, jan1, 0);
        Money zaroP = nyitoP;
        Money zaroB = nyitoB;
        // Rows marked 'P' go to cash and the rest to the bank. An opening of 1 000, earlier
        // postings of 200, income of 500 and expenses of 300 close at 1 400.
        for (const NyomtatottSor& s : all) {
            (s.pvagyb == u'P' ? zaroP : zaroB) += s.money[Bevetel] - s.money[Kiadas];
        }
        if (!n.evElejetol) {
            const IdoszakElotti elotte = IdoszakElottiOsszegek(db, state.datumtol);
            zaroP += elotte.penztar;
            zaroB += elotte.bank;
        }
        QList<PostingRegisterRow> opening;
        QList<PostingRegisterRow> closing;
        // Numbering starts above the largest id in the list, or at 1 when the list is empty.
        evesSorok(db, year, nyitoP, nyitoB, zaroP, zaroB, maxId + 1, opening, closing);
        for (const PostingRegisterRow& r : opening) {
            all.append(fromRegister(r));
        }
        // The closing balance is printed only if the period runs to 31 December.
        if (n.evVegeig) {
            for (const PostingRegisterRow& r : closing) {
                all.append(fromRegister(r));
            }
        }
    }
    PenzOszlopok nyito{};
    for (const NyomtatottSor& s : all) {
        if (s.fajta == NyomtatottSorFajta::Nyito) {
            for (int i = 0; i < MoneyColumnCount; ++i) {
                nyito[i] += s.money[i];
            }
        }
    }
    // The opening rows must be summed before this call and removed after it: in a period starting
    // later their amounts live on in the carry-in, and leaving the rows in would count them twice.
    n.athozat = GenerateAthozat(db, state.datumtol, nyito);
    if (!n.evElejetol) {
        all.erase(std::remove_if(all.begin(),
                                 all.end(),
                                 [](const NyomtatottSor& s) { return s.fajta == NyomtatottSorFajta::Nyito; }),
                  all.end());
    }
    // The yearly rows were appended at the end, so the sort is what brings them to their place.
    sortForPrint(all);
    n.sorok = std::move(all);
    return n;
}

QString HonapSorMegnevezes(int year, int month)
{
    return QString::number(year) + u". "_s + common::HonapNev(month) + u"ig összesen:"_s;
}

// Month rows already present are dropped first, so a repeated call does not double them. A total
// is made when the month changes: rows in January and March followed by a closing row give totals
// for January and March, none for February. Months are compared without the year, so the rows must
// belong to one year.
void HonapSorokBeszurasa(StelvarodnikNyomtatas& n)
{
    QList<NyomtatottSor> rows;
    rows.reserve(n.sorok.size() + 12);
    for (const NyomtatottSor& s : n.sorok) {
        if (s.fajta != NyomtatottSorFajta::Honap) {
            rows.append(s);
        }
    }
    if (rows.isEmpty()) {
        n.sorok = rows;
        return;
    }
    // Starting from the carry-in makes each month row a total since the start of the year, not of
    // its month alone.
    PenzOszlopok acc = n.athozat;
    const int year = rows.first().datum.year();
    int p = rows.first().datum.month();
    QList<NyomtatottSor> months;
    for (const NyomtatottSor& s : rows) {
        // 13 differs from any real month, so the closing row brings out the total of the month
        // before it.
        const int m = s.fajta == NyomtatottSorFajta::Zaro ? 13 : s.datum.month();
        if (m != p) {
            NyomtatottSor h;
            h.fajta = NyomtatottSorFajta::Honap;
            h.id = 0;
            // The last day of the month, leap years included: 1 February 2024 plus a month less a
            // day is 29 February.
            h.datum = QDate(year, p, 1).addMonths(1).addDays(-1);
            // A high value puts the total after that day's postings with a lower sorrend.
            h.sorrend = 100000;
            h.bizonylatszam = u"-"_s;
            h.megnevezes = HonapSorMegnevezes(year, p);
            h.pvagyb = u'-';
            h.money = acc;
            months.append(h);
        }
        // Added after the check above, so the first row of a new month stays out of the previous
        // month's total.
        for (int i = 0; i < MoneyColumnCount; ++i) {
            acc[i] += s.money[i];
        }
        p = m;
        if (m == 13) {
            break;
        }
    }
    // The totals are collected separately because appending to the list while looping over it
    // would invalidate the loop; the sort then puts them in place.
    rows.append(months);
    sortForPrint(rows);
    n.sorok = std::move(rows);
}

} // namespace postings
