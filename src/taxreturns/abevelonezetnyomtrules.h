#pragma once

#include "abevelonezetsorok.h"
#include "report/listprint.h"
#include "report/report.h"

#include <QList>
#include <QString>

// The summarised VAT analytics: the return's lines as the analytics window shows them, one
// a row, with the base and the tax in thousand forints.
namespace taxreturns {

inline const QString OsszesitettCim = QStringLiteral("Összesített ÁFA analitika");

// The options of its dialog, per user in "Nyomtatás".
inline const QString OsszesitettRacsozasKulcs = QStringLiteral("ÁFA bevallás listarácsozás");
inline const QString OsszesitettSatirozasKulcs = QStringLiteral("ÁFA bevallás listasatírozás");
inline const QString OsszesitettDatumKulcs = QStringLiteral("ÁFA bevallás listadátum");

// A4 portrait: the title block with the period of the analytics window's caption, the
// column headings, a row per line (headings bold in 10 points, sum lines and the closing
// total bold in 9), every second row of a page shaded when asked. Of the heading h the
// caller gives the two "Lista" lines, the time and the footer.
report::Report OsszesitettAnalitikaNyomtatas(const QList<AbevSor>& sorok,
                                             const QString& felirat,
                                             report::ListHeading h,
                                             const report::ListOptions& options);

} // namespace taxreturns
