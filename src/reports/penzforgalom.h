#pragma once

// The cash-flow list: the postings of the chosen money places one row each, with the
// money received and paid and the running balance in date order and in the order within
// the day, whatever the list is sorted by. When nothing but the dates and the place
// restricts it (CsakDatumSzures), the balance runs on from the opening balance of the
// period (IdoszakNyitoEgyenleg) and the closing balance follows it.

#include "common/filters.h"
#include "common/money.h"
#include "kimutatas.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace reports {

// What the cash-flow filter edits; the list reads it at every rebuild.
struct PenzforgKriteriumok
{
    QString iktatoszamtol; // digits as typed
    QString iktatoszamig;
    QDate datumtol; // null: open
    QDate datumig;
    int bizonylatszamszurmod = common::Kezdodik;
    QString bizonylatszam;
    int ugyfelnevszurmod = common::Kezdodik;
    QString ugyfelnev;
    int KivalasztottPartnerID = 0;
    int esemenyszurmod = common::Pontosan;
    QString esemeny;
    int megjegyzesszurmod = common::Tartalmazza;
    QString megjegyzes;
    common::Money bruttoartol; // 0: no bound
    common::Money bruttoarig;
    bool CBBevetel = true;
    bool CBKiadas = true;
    bool CBFotipusK = true;
    bool CBFotipusB = true;
    bool CBFotipusE = true;

    int gyorskodszurmod = common::Pontosan;
    QString gyorskod;
    int jogcimneveszurmod = common::Kezdodik;
    QString jogcimneve;
    int tetelmegjegyzesszurmod = common::Tartalmazza;
    QString tetelmegjegyzes;
    common::TSzuresCsopArray Csoport1Csop;
    common::TSzuresCsopArray AfakulcsCsop;

    // Every criterion to its default; the check lists keep their entries, unticked.
    void SzuresTorlese();
};

// The closing check of the filter: the filing numbers, the types and the directions.
std::optional<QString> EllenorzesOk(const PenzforgKriteriumok& c);
// The entries of the two check lists, filled once: C1 groups and VAT keys, each with "(Üres)".
void csoportListakFeltoltese(const QSqlDatabase& db, PenzforgKriteriumok& c);

// One item of the money-place selector "Pénzmozgás helye:".
struct PenzHely
{
    QString nev;
    int id = 0;    // a single place; 0 for the three groups
    QString tipus; // "B", "P", or empty for every place
    bool osszes() const { return id == 0 && tipus.isEmpty(); }
};
// "Minden hely", "Minden bank", "Minden pénztár", then every place by kind and name.
QList<PenzHely> PenzHelyek(const QSqlDatabase& db);
// The selector's start: "Minden pénztár" when the company setting "Alapértelmezett
// pénzmozgás" is "P" (its default), else "Minden bank".
int AlapertelmezettHelyIndex(const QSqlDatabase& db);

// A rebuild's statement and what the list shows about it.
struct PenzforgEpites
{
    QString where; // on KONYVELES k, UGYFEL u
    QVariantList values;
    QStringList leiras; // closed
    bool szurt = false;
    bool CsakDatumSzures = true;
    // The opening balance's arguments (PenzkeszletEgyenleg): the place, its kind, the from date.
    int nyitoHely = 0;
    QString nyitoTipus;
    QDate nyitoDatum;
    bool partnerTabla = false; // a criterion reads the partner's name
    QString from;              // KONYVELES k, with UGYFEL u when a criterion reads it
    QString rowsSql;           // the rows in the list's order
};

// The fields a sort may name, in grid order; the rebuild's tie-breaks.
const Rendezes& PenzforgRendezes();
// The statement of the list: criteria in the filter's order, the line criteria as one
// EXISTS (a posting passes when one of its lines meets every line criterion), the dates,
// the place. The running sum of the listed rows comes with every row.
PenzforgEpites PenzforgLekerdezes(const PenzforgKriteriumok& c,
                                  const PenzHely& hely,
                                  const QString& rendezesMezo,
                                  const QString& rendezesIrany);

struct PenzforgSor
{
    int id = 0;
    QDate datum;
    QString bizonylatszam;
    QString ugyfelnev;
    QString megnevezes;
    common::Money bevetel;
    common::Money kiadas;
    common::Money futo; // the running sum of the listed rows up to this one, in date order
    QString megjegyzes;
    int ugyfelid = 0;
    QString pvagyb;
    QString bvagyk;
    common::Money brutto;
    int szamlaid = 0;
    int sorrend = 0;
};
PenzforgSor readPenzforgSor(const QSqlQuery& q);

// The count, the sums and the opening balance of a rebuild, read beside the rows in their
// snapshot (on the connection it is given alone).
struct PenzforgOsszesen
{
    bool olvasva = false; // the totals came (a failed build leaves them zero and unread)
    int darab = 0;
    bool CsakDatumSzures = true;
    common::Money SumBevetel;
    common::Money SumKiadas;
    common::Money IdoszakNyitoEgyenleg; // 0 unless CsakDatumSzures
    common::Money egyenleg() const { return SumBevetel - SumKiadas; }
    // The closing balance: the opening and the period's turnover, exact, rounded only when shown;
    // for an empty period the opening again.
    common::Money zaro() const { return IdoszakNyitoEgyenleg + SumBevetel - SumKiadas; }
};
PenzforgOsszesen PenzforgOsszesites(const QSqlDatabase& d, const PenzforgEpites& e);
// The balance a row shows: the opening and the running sum.
inline common::Money CALCEGYENLEG(const PenzforgSor& s, const PenzforgOsszesen& o)
{
    return o.IdoszakNyitoEgyenleg + s.futo;
}

// Why a move within the day is refused, none when it may go.
enum class AtrendezesTiltas { Nincs, Szures, Hely };
AtrendezesTiltas atrendezesTiltas(bool CsakDatumSzures, const PenzHely& hely);
inline const QString SzuresTiltasSzoveg = QStringLiteral(
    "A funkció használatához törölje a szűrő ablakban a dátumon kívül megadott egyéb szűrőfeltételeket!");
inline const QString HelyTiltasSzoveg =
    QStringLiteral("A funkció használatához a Pénzmozgás helye mezőben válassza a Minden hely opciót!");
inline const QString SzuresKiHelySzoveg = QStringLiteral("A pénzmozgás helyén kívül minden szűrés kikapcsolva!");

// "Pénzforgalmi lista (<place>)" with the characters a file name may not hold replaced.
QString PenzforgFajlnev(const PenzHely& hely);

} // namespace reports
