#pragma once

#include "common/money.h"
#include "importolvasas.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The spreadsheet import of outgoing invoices, without its window: the sheet's rows read
// and checked, a posting title chosen per VAT rate, and all invoices stored at once.
namespace invoices {

// The chosen column of each field, 1 for "A"; 0 for none.
struct SzamlaImportOszlopok
{
    int bizonylatszam = 0;
    int partner = 0;
    int fizmod = 0;
    int kelt = 0;
    int teljesites = 0;
    int esedekesseg = 0;
    int netto = 0;
    int afa = 0;
    int penzforgalmi = 0;
    bool mindenPenzforgalmi = false;
};

// One accepted row: one invoice with one account-assignment line.
struct ImportSzamla
{
    int sor = 0; // the sheet row
    QString bizonylatszam;
    QString szlanev;
    int fizmodkod = 0;
    QString fizmodNev;
    QDate kelt;
    QDate teljesites;
    QDate esedekesseg;
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    bool penzforgalmi = false;
    int afaszazalek = 0; // the VAT rate in hundredths of a percent: 2700 for 27 %
    int jogcimkod = 0;
    int oszlopid = 0;
    int afakod = 0;
    int ugyfelid = 0; // set by the save
};

struct SzamlaBeolvasas
{
    QList<ImportSzamla> sorok;
    QStringList naplo; // the check log, in the order the cells were read
};

// One VAT key that rows may be matched to: its rate in hundredths.
struct ImportAfakulcs
{
    int id = 0;
    int szazalek = 0;
};

// The VAT keys that are neither reverse-charge nor gross-up, highest rate first.
QList<ImportAfakulcs> ImportAfakulcsok(const QSqlDatabase& db);

// The rate of an invoice in hundredths of a percent, in exact integers: v = trunc(AFA ×
// 10000 / NETTO) (0 for NETTO 0); a rate equal to v, else the first positive rate from the
// highest down whose band [rate - 50, rate + 50) holds v. nullopt: no rate fits (a
// mixed-rate invoice).
std::optional<int> AfaSzazalekDetektalas(common::Money netto, common::Money afa, const QList<ImportAfakulcs>& kulcsok);

// Reads rows first..last (none when last < first) and checks them; rows with an error
// are left out with their reason in the log.
SzamlaBeolvasas TablazatBeolvasasa(const QSqlDatabase& db,
                                   const spreadsheet::Workbook& workbook,
                                   int first,
                                   int last,
                                   const SzamlaImportOszlopok& oszlopok,
                                   const SorHaladas& haladas = {});

// One VAT rate of the accepted rows with its posting title.
struct KulcsBontas
{
    int afaszazalek = 0;
    int jogcimkod = 0;
    QString jogcimNev;
    int oszlopid = 0;
    int afakod = 0;
    int jogcimBuildno = 0; // as read by the title check; the save compares it
};

inline QString SzamlaImportJogcimBeallitas(int afaszazalek)
{
    return QStringLiteral("SZLAIMPAFA_") + QString::number(afaszazalek);
}

// The distinct rates of the rows, highest first, each with the title last chosen for it
// (company setting "SZLAIMPAFA_<rate>"); a remembered title deleted since becomes 0.
QList<KulcsBontas> AfakulcsokDetektalasa(const QSqlDatabase& db, const QList<ImportSzamla>& sorok);

// Checks every rate's title in order and, when all pass, gives every row its rate's
// title, column and VAT key. The first failing check's message, or nullopt.
std::optional<QString>
AfaszazalekEllenorzesOk(const QSqlDatabase& db, QList<KulcsBontas>& bontas, QList<ImportSzamla>& sorok);

// The rows in the preview's order: date of issue, then voucher number.
void ElonezetSorrend(QList<ImportSzamla>& sorok);

struct SzamlaImportEredmeny
{
    bool sikeres = false;
    QString hiba;                // the message when nothing was stored
    QList<int> szamlaIdk;        // the stored invoices, in save order
    QStringList kiegyenlitetlen; // voucher numbers whose automatic settlement failed
};

// Stores every row (in the given order) in one transaction under the outgoing-number lock
// of invoice save, with new or widened customers and cash-rounding lines, re-checks the
// rows against other users' changes, commits, then settles the invoices whose payment
// method settles automatically, each on its own. Shows nothing; kiegyenlitesek is called
// when the settlements begin.
SzamlaImportEredmeny ImportalasVeglegesitese(const QSqlDatabase& db,
                                             QList<ImportSzamla>& sorok,
                                             const QList<KulcsBontas>& bontas,
                                             const SorHaladas& haladas = {},
                                             const std::function<void()>& kiegyenlitesek = {});

// The closing text: done, and the invoices left unsettled by name.
QString SzamlaImportZaroUzenet(const SzamlaImportEredmeny& eredmeny);

inline const QString SzamlaImportHiba =
    QStringLiteral("A számlák beemelése során hiba lépett fel, a művelet megszakítva!");

} // namespace invoices
