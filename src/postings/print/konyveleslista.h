#pragma once

// The printed list of postings: the register's rows in its order, text fields on a first
// line and the fourteen amounts on a second, the filter at the top and the register's
// totals at the end.

#include "common/money.h"
#include "konyvelesnyilvsor.h"
#include "report/report.h"

#include <QColor>
#include <QDateTime>
#include <QStringList>

#include <array>

namespace postings {

struct KonyvelesListaBemenet
{
    PostingRegisterRows rows;                               // in the register's order
    std::array<common::Money, MoneyColumnCount> osszegek{}; // the register's footer sums
    bool szurt = false;                                     // "( Szűrt lista! )" shows
    QStringList szuresLeiras;                               // its description lines
};

struct KonyvelesListaBeallitas
{
    bool datum = true;      // the date of the list, top right
    bool megjegyzes = true; // the note column
    bool afaesed = false;   // the VAT due date column
    bool racsozas = false;  // a rule over every entry
    bool satirozas = true;  // every second entry of a page shaded
};

// Widths of the event and the note (mm): the event and the note take the room of the
// columns left out.
struct KonyvelesListaSzelessegek
{
    double esemeny = 0;
    double megjegyzes = 0;
};
KonyvelesListaSzelessegek KonyvelesListaSzelessegekSzamitasa(bool megjegyzes, bool afaesed);

struct KonyvelesListaFejlec
{
    QString sor1; // the company settings "Lista 1.sor" and "Lista 2.sor"
    QString sor2;
    QDateTime nyomtatva;
    QColor satirozas;
    QString lablec;
};

report::Report KonyvelesListaNyomtatas(const KonyvelesListaBemenet& in,
                                       const KonyvelesListaBeallitas& b,
                                       const KonyvelesListaFejlec& fej);

} // namespace postings
