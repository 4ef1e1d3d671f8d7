#pragma once

#include "kontirsoroslistarules.h"
#include "osszesitolistarules.h"
#include "partnerforglistarules.h"
#include "report/report.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The prints of the account-assignment lines, the summary lists and the partner turnover:
// the rows in the list's order under the list-print frame, their totals at the end, the
// description of the build they came from. No Qt Widgets header here.
namespace reports {

// What every one of these prints takes besides its rows.
struct ListaFej
{
    bool szurt = false;
    QStringList leiras; // closed
    QString lista1Sor;  // the company settings "Lista 1.sor" and "Lista 2.sor"
    QString lista2Sor;
    QDateTime nyomtatas;
    QString lablec;    // ListaLablec
    QColor satirSzin;  // ListaNyomtatasSzin
    bool datum = true; // "Lista dátumának megjelenítése"
    bool racsozas = false;
    bool satirozas = true;
};

struct KontirNyomtatasAdatok
{
    QList<KontirSor> sorok;
    KontirOsszesen osszesen;
    bool bevetel = true; // the build's directions: the summary's label
    bool kiadas = true;
    bool csoport = false; // "Csoport megjelenítése"
};
// A4 landscape; each line on two rows.
report::Report KontirsorokNyomtatas(const KontirNyomtatasAdatok& a, const ListaFej& fej);

struct OsszesitoNyomtatasAdatok
{
    OsszesitoMod mod = OsszesitoMod::Jogcim;
    QString nevFelirat; // the grid's caption of the name column
    QList<OsszesitoSor> sorok;
    OsszesitoOsszesen osszesen;
};
// A4 portrait; in "Csoport" mode without the quick code and the direction.
report::Report OsszesitoNyomtatas(const OsszesitoNyomtatasAdatok& a, const ListaFej& fej);

struct PartnerForgNyomtatasAdatok
{
    QString tipus;
    QList<PartnerForgSor> sorok;
    PartnerForgOsszesen osszesen;
};
// A4 portrait.
report::Report PartnerForgNyomtatas(const PartnerForgNyomtatasAdatok& a, const ListaFej& fej);

} // namespace reports
