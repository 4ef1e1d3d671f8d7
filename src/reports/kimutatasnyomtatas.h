#pragma once

// The printed lists of the reports, each over the rows its list window shows, in the
// grid's order, with what the last build said of them (never the filter's present state):
// the list-print frame (report/listprint.h) gives the title block with the filter lines,
// the headings on every page, the shading restarting on every page and "p/n oldal".

#include "eredmeny.h"
#include "evesosszesito.h"
#include "kontirsoroslistarules.h"
#include "osszesitolistarules.h"
#include "partnerforglistarules.h"
#include "penzforgalom.h"
#include "report/report.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace reports {

// What every list print takes besides its rows.
struct NyomtatasFejlec
{
    QString lista1Sor; // the company settings "Lista 1.sor" and "Lista 2.sor"
    QString lista2Sor;
    QDateTime nyomtatasIdeje;
    QString lablec;       // ListaLablec
    QColor satirozasSzin; // ListaNyomtatasSzin
    bool datum = true;    // "Lista dátumának megjelenítése"
    bool racsozas = false;
    bool satirozas = true;
};

struct PenzforgNyomtatasAdatok
{
    QList<PenzforgSor> sorok;
    PenzforgOsszesen osszesen; // with the opening balance the rows' balances run from
    bool szurt = false;
    QStringList leiras;
};
// "Pénzforgalmi lista", A4 portrait; with partner the voucher number and the partner's name.
report::Report PenzforgListaNyomtatas(const PenzforgNyomtatasAdatok& a, const NyomtatasFejlec& f, bool partner);

struct EvesNyomtatasAdatok
{
    EvesLista lista;
    QList<EvesSor> sorok; // in the grid's order
    int ev = 0;
    bool szurt = false;
    QStringList leiras;
};
// "Éves összesítő lista", A4 landscape, the document named with the year.
report::Report EvesListaNyomtatas(const EvesNyomtatasAdatok& a, const NyomtatasFejlec& f);

struct EredmenyNyomtatasAdatok
{
    QList<EredmenySor> sorok; // in the grid's order
    EredmenyOsszesen osszesen;
    int ev = 0;
};
// "Eredménykimutatás", A4 portrait, the year as its subtitle and no filter lines.
report::Report EredmenykimutatasNyomtatas(const EredmenyNyomtatasAdatok& a, const NyomtatasFejlec& f);

struct KontirNyomtatasAdatok
{
    QList<KontirSor> sorok; // in the grid's order
    KontirOsszesen osszesen;
    bool szurt = false;
    QStringList leiras;
    bool bevetel = true; // the build's directions: the summary's label
    bool kiadas = true;
    bool csoport = false; // "Csoport megjelenítése"
};
// "Kontírsorok listája", A4 landscape; each line on two rows.
report::Report KontirsorokNyomtatas(const KontirNyomtatasAdatok& a, const NyomtatasFejlec& f);

struct OsszesitoNyomtatasAdatok
{
    OsszesitoMod mod = OsszesitoMod::Jogcim;
    QString nevFelirat;        // the grid's caption of the name column
    QList<OsszesitoSor> sorok; // in the grid's order
    OsszesitoOsszesen osszesen;
    bool szurt = false;
    QStringList leiras;
};
// The summary list, A4 portrait, titled by its mode; by group without the quick code and
// the direction.
report::Report OsszesitoNyomtatas(const OsszesitoNyomtatasAdatok& a, const NyomtatasFejlec& f);

struct PartnerForgNyomtatasAdatok
{
    QString tipus;
    QList<PartnerForgSor> sorok; // in the grid's order
    PartnerForgOsszesen osszesen;
    bool szurt = false;
    QStringList leiras;
};
// The partner turnover, A4 portrait, titled by the invoice type.
report::Report PartnerForgNyomtatas(const PartnerForgNyomtatasAdatok& a, const NyomtatasFejlec& f);

} // namespace reports
