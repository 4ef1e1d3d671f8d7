#pragma once

// The official two-sided cash book: the printed rows (the register's rows with the yearly
// rows and the month totals), the carry-in of the period, and the two report descriptions
// whose rows break at the same places, so an A page and its B page form one spread.

#include "common/money.h"
#include "konyvelesnyilvsor.h"
#include "report/report.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <array>

namespace postings {

using PenzOszlopok = std::array<common::Money, MoneyColumnCount>;

enum class NyomtatottSorFajta : std::uint8_t {
    Tetel, // a posting: numbered, added to the page totals
    Nyito, // the yearly opening row, 1 January: numbered and added
    Honap, // the running totals to the end of a month: neither numbered nor added
    Zaro,  // the yearly closing row, 31 December: added, not numbered
};

struct NyomtatottSor
{
    NyomtatottSorFajta fajta = NyomtatottSorFajta::Tetel;
    int id = 0; // the filing number
    QDate datum;
    int sorrend = 0;
    QString bizonylatszam;
    QString megnevezes;
    QString ugyfelnev;
    QChar pvagyb;
    PenzOszlopok money{};

    bool szamozott() const { return fajta == NyomtatottSorFajta::Tetel || fajta == NyomtatottSorFajta::Nyito; }
    bool osszeadando() const { return fajta != NyomtatottSorFajta::Honap; }
};

// What the printout is made of; prepared once when its window opens.
struct StelvarodnikNyomtatas
{
    QDate datumtol;
    QDate datumig;
    bool evElejetol = false;    // the period starts on 1 January
    bool evVegeig = false;      // the period ends on 31 December
    PenzOszlopok athozat{};     // carried in from the year before the period
    QList<NyomtatottSor> sorok; // in print order (date, SORREND, ID)
    QString cegnev;
};

// The year's postings dated before the period: their fourteen sums and the cash-desk and
// bank balances they move, in one aggregate over the date range.
struct IdoszakElotti
{
    PenzOszlopok osszegek{};
    common::Money penztar; // income minus expense of the cash-desk postings
    common::Money bank;
};
IdoszakElotti IdoszakElottiOsszegek(const QSqlDatabase& db, const QDate& datumtol);

// The carry-in: zero for a period from 1 January, else the opening rows' sums plus every
// posting of the year before the period.
PenzOszlopok GenerateAthozat(const QSqlDatabase& db, const QDate& datumtol, const PenzOszlopok& nyitoSorok);

// Builds the printed rows from the register's rows: the yearly opening rows added when the
// register does not show them (left out of the print when the period starts later than
// 1 January), the closing rows when the period ends on 31 December, all in print order.
// cegnev is the company's name for the page headers.
StelvarodnikNyomtatas StelvarodnikElokeszites(const QSqlDatabase& db,
                                              const PostingRegisterState& state,
                                              const PostingRegisterRows& rows,
                                              const QString& cegnev);

// Replaces the month rows: after each month that has rows and is followed by a later month
// or the closing rows, a row with the running totals from the carry-in to that month's end.
void HonapSorokBeszurasa(StelvarodnikNyomtatas& n);

// "2024. januárig összesen:"
QString HonapSorMegnevezes(int year, int month);

struct StelvarodnikBeallitas
{
    bool iktatoszam = false; // filing number under the voucher number on side A
    bool partner = false;    // partner name under the event on side A
};

// The two sides' descriptions. Both measure every row with the same text widths and
// fonts, so they break at the same rows.
report::Report StelvarodnikAOldal(const StelvarodnikNyomtatas& n,
                                  const StelvarodnikBeallitas& b,
                                  const QColor& kiemeles,
                                  const QString& lablec);
report::Report StelvarodnikBOldal(const StelvarodnikNyomtatas& n,
                                  const StelvarodnikBeallitas& b,
                                  const QColor& kiemeles,
                                  const QString& lablec);

} // namespace postings
