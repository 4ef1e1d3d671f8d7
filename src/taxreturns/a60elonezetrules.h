#pragma once

#include "common/money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The A60 recapitulative statement: per EU partner the net value of the intra-Community
// supplies and acquisitions of goods and services in the period. It is never stored; it is
// built from the items the VAT return engine collected for the period with the form "A60"
// (tempabevgyujto, bevallasosszeallitas.h) and left as the TEMP table tempa60nyilv on the
// same connection:
//
//   tempa60nyilv (tipus, orszagkod, euadoszam, jeloles, szlanev, ertek)
//       one statement row per type, country code, tax number, partner name and marking;
//       ertek the sum in forints, no sum between -500 and 500 Ft.
//
// The window that shows it drops it, with the engine's tables, when it closes
// (A60TablakTorlese).
namespace taxreturns {

// "1" supply of goods, "2" acquisition of goods, "3" services supplied, "4" services
// received; the return lines that select each.
inline const QStringList A60Tipusok = {
    QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
const QStringList& A60BevallasSorok(const QString& tipus);

// The type and marking letter of an item by its two return lines and its posting title.
struct A60Besorolas
{
    QString tipus;
    QString jeloles;               // empty for none
    bool jogcimPontositas = false; // a line 57 or 58 whose title names neither word ("X")
    bool operator==(const A60Besorolas&) const = default;
};
// nullopt when neither line is one of the statement's.
std::optional<A60Besorolas> A60TipusJeloles(const QString& sor1, const QString& sor2, const QString& jogcimNev);

// What is wrong with a partner's EU tax number for an item of the type (": hiányzó EU
// adószám!" and the rest), empty when it may stand in the statement.
QString A60EuAdoszamHiba(const QString& euadoszam, const QString& tipus);
// The number as the statement shows it: the country code (accented letters folded) and the
// rest, "0" for a country code alone.
struct A60Adoszam
{
    QString orszagkod;
    QString euadoszam;
};
A60Adoszam A60AdoszamBontas(const QString& euadoszam);

// The caption of a marking under a type ("Végső vevő"), empty for a letter without one
// there; with betuvel the letter in front ("C - Végső vevő").
QString GetJelolesDisplay(const QString& tipus, const QString& jeloles, bool betuvel);

// "A60-0&1 Termékértékesítés (3 db)", and the print's heading "A60-01: Termékértékesítés".
QString A60TabFelirat(const QString& tipus, int darab);
QString A60Fejlec(const QString& tipus);

// What the build of the statement found: rows and sums per type (index 1 to 4), and the
// warnings to show, in their order.
struct A60Osszesites
{
    std::array<int, 5> TipusDarab{};
    std::array<common::Money, 5> TipusOsszeg{};
    QString partnerLista;  // partners whose EU tax number keeps their items out
    QString jogcimLista;   // titles of lines 57 and 58 that name neither word
    QString hianyzoLista;  // items that have no partner or whose partner or title is gone
    int elsoTipus() const; // the lowest type with rows, 0 when there is none
    bool NincsTetel() const { return elsoTipus() == 0; }
    QStringList figyelmeztetesek() const;
};

// GenerateQuery of the preview window without the window: after the engine ran, builds
// tempa60nyilv and tells what it holds. Throws db::DbError; then no statement table is left.
A60Osszesites A60NyilatkozatEpites(const QSqlDatabase& db);

// The statement rows of a type in an order of the window's fixed column names
// ("EUADOSZAM" and "ASC" when it opens); a name outside them orders by the tax number.
struct A60Sor
{
    QString tipus;
    QString orszagkod;
    QString euadoszam;
    QString jeloles;
    QString szlanev;
    common::Money ertek;
    // The row's key as the window keeps it: the five texts joined with "|".
    QString kulcs() const;
};
inline const QStringList A60RendezesMezok = {QStringLiteral("ORSZAGKOD"),
                                             QStringLiteral("EUADOSZAM"),
                                             QStringLiteral("SZLANEV"),
                                             QStringLiteral("ERTEK"),
                                             QStringLiteral("JELOLES")};
QList<A60Sor> A60Sorok(const QSqlDatabase& db,
                       const QString& tipus,
                       const QString& rendezesMezo = QStringLiteral("EUADOSZAM"),
                       const QString& rendezesIrany = QStringLiteral("ASC"));
// Every row in the print's order: type, tax number, marking.
QList<A60Sor> A60NyomtatasiSorok(const QSqlDatabase& db);

// The engine's and the statement's TEMP tables, dropped.
void A60TablakTorlese(const QSqlDatabase& db);

} // namespace taxreturns
