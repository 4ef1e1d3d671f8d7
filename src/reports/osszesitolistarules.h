#pragma once

#include "common/filters.h"
#include "common/money.h"
#include "kimutatas.h"
#include "konyvelesszures.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The summary list by posting title or by group: the sums of the account-assignment lines
// that the summary filter lets through, one row per title or per group. No Qt Widgets
// header here.
namespace reports {

// The criteria of the summary filter "Összesítő lista szűrése". Modes are the indices of the
// mode boxes (common::SzovegMod; the partner also has 3 "törzsből:").
struct OsszesitoKriteriumok
{
    // "Alapadatok szerint": the posting.
    QDate datumtol; // null: not given
    QDate datumig;
    int ugyfelnevszurmod = common::Kezdodik;
    QString ugyfelnev;
    int KivalasztottPartnerID = 0;
    int esemenyszurmod = common::Pontosan;
    QString esemeny;
    int megjegyzesszurmod = common::Tartalmazza;
    QString megjegyzes;
    bool CBFotipusK = true;
    bool CBFotipusB = true;
    bool CBFotipusE = true;
    bool CBBevetel = true;
    bool CBKiadas = true;
    common::TSzuresCsopArray PenzintezetCsop;

    // "Kontírozás szerint": the line.
    int tetelmegjegyzesszurmod = common::Tartalmazza;
    QString tetelmegjegyzes;
    int gyorskodszurmod = common::Pontosan;
    QString gyorskod;
    int jogcimneveszurmod = common::Kezdodik;
    QString jogcimneve;
    int vtszszurmod = common::Kezdodik;
    QString vtsz;
    common::TSzuresCsopArray Csoport1Csop;
    common::TSzuresCsopArray AfakulcsCsop;

    // Every criterion to its default; the check lists keep their entries, unticked.
    void SzuresTorlese();
};

// The closing check: a posting type, then a direction; the warning of the first that fails.
std::optional<QString> osszesitoEllenorzes(const OsszesitoKriteriumok& k);
// The three check lists, filled while still empty: money places, C1 groups and VAT keys
// (the last two with "(Üres)").
void osszesitoListakFeltoltese(const QSqlDatabase& db, OsszesitoKriteriumok& k);

enum class OsszesitoMod { Jogcim, Csoport };
// "Jogcím" or "Csoport", as the opener names the mode; and back (anything else is "Jogcím").
QString osszesitoModNev(OsszesitoMod mod);
OsszesitoMod osszesitoModNevbol(const QString& name);
// "Jogcím szerinti összesítő lista": the caption, the print's title and the export's name.
QString osszesitoCim(OsszesitoMod mod);

struct OsszesitoLekerdezes
{
    OsszesitoMod mod = OsszesitoMod::Jogcim;
    QString sql; // the rows, without their order
    QVariantList values;
    QStringList leiras; // closed
    bool szurt = false;
    bool bevetel = true;
    bool kiadas = true;
};
// The lines always meet their posting, so a line whose posting is gone counts nowhere.
OsszesitoLekerdezes osszesitoLekerdezes(const OsszesitoKriteriumok& k, OsszesitoMod mod);

const QStringList& osszesitoRendezoMezok(OsszesitoMod mod);
// The field (MEGNEVEZES when unknown) and, unless it is the name, the name after it, both in
// the field's direction.
QString osszesitoRendezes(OsszesitoMod mod, const QString& mezo, const QString& irany);
QString osszesitoSql(const OsszesitoLekerdezes& l, const QString& mezo, const QString& irany);

// One row: a title (its quick code, direction and unsigned sums) or a group (sums signed by
// the titles' directions, the group's id as its quick code).
struct OsszesitoSor
{
    int id = 0;
    QString gyorskod;
    QString megnevezes;
    QString bvagyk; // "B" or "K"; a group's is "B"
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    QString calcBvagyk() const; // "Bevétel", "Kiadás"
};
OsszesitoSor osszesitoSorOlvasas(const QSqlQuery& q, OsszesitoMod mod);

struct OsszesitoOsszesen
{
    common::Money netto;
    common::Money afa;
    common::Money brutto;
};
// By title: income added, expense subtracted unless only expenses are listed; by group the
// rows are signed already and are added.
OsszesitoOsszesen osszesitoOsszesites(const QList<OsszesitoSor>& rows, const OsszesitoLekerdezes& l);

// "Jogcím szerinti összesítő lista (3 db)".
QString osszesitoFejlec(OsszesitoMod mod, int count);

// The posting filter of a row's lines: the build's criteria carried over, narrowed to the
// title by its exact name or to the group alone (groups: the C1 groups with "(Üres)" as the
// posting filter lists them). Gives criteria reset first.
postings::PostingCriteria osszesitoLebontas(const OsszesitoKriteriumok& k,
                                            OsszesitoMod mod,
                                            const OsszesitoSor& row,
                                            const common::TSzuresCsopArray& csoportok);

} // namespace reports
