#pragma once

#include "abevelonezetsorok.h"
#include "bevallasosszeallitas.h"
#include "common/money.h"
#include "report/listprint.h"
#include "report/report.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The detailed VAT analytics: under every line of the analytics window's view the items
// of tempabevgyujto that make it up, printed or written to a spreadsheet.
namespace taxreturns {

// "Részletező sorok sorrendje:" in the order of its list.
enum class ReszletesSorrend { Bizonylatszam, Datum, Iktatoszam };
inline const QStringList ReszletesSorrendek = {
    QStringLiteral("Bizonylatszám"), QStringLiteral("Dátum"), QStringLiteral("Iktatószám")};
// A stored text not in the list gives "Dátum".
ReszletesSorrend ReszletesSorrendSzovegbol(const QString& text);

// The items of one return line in the chosen order: its own items (by either of its two
// line ids, with or without a VAT key: the line counts them all), its sub-lines' items
// restricted to the rates of AFAKULCSOK when it names any, or for an EVA line the items
// of incoming invoices of EVA suppliers on the lines it names. Throws BevallasHiba for a
// list that cannot be read.
Utasitas Sub1QGenerate(
    int id, const QString& alsorok, const QString& parancs1, const QString& afakulcsok, ReszletesSorrend sorrend);

// The item's kind as the detailed analytics names it.
QString CalcppLabelTipus(const QString& korrekciokell, const QString& tipus);

struct ReszletesTetel
{
    int id = 0;
    int szamlaid = 0;
    int konyvelesfejid = 0; // 0 for an invoice's item
    QDate afaesed;
    QString bizonylatszam;
    QString korrekciokell;
    QString tipus;
    QString rovidnev; // the VAT key's short name; empty for an item without a key
    QString ugyfelnev;
    QString jogcimnev;
    common::Money netto;
    common::Money afa;

    QString fajta() const { return CalcppLabelTipus(korrekciokell, tipus); }
};

struct ReszletesSor
{
    AbevSor sor;
    QList<ReszletesTetel> tetelek;
};

// The lines as given (the window's view and order), each with its items. Throws
// db::DbError and BevallasHiba.
QList<ReszletesSor>
ReszletesAnalitikaOlvasas(const QSqlDatabase& db, const QList<AbevSor>& sorok, ReszletesSorrend sorrend);

inline const QString ReszletesCim = QStringLiteral("Részletes ÁFA analitika");

// The settings of the options dialog, per user in "Nyomtatás".
inline const QString ReszletesSorrendKulcs = QStringLiteral("Részletes ÁFA anal sorrend");
inline const QString ReszletesRacsozasKulcs = QStringLiteral("Részletes ÁFA anal listarácsozás");
inline const QString ReszletesSatirozasKulcs = QStringLiteral("Részletes ÁFA anal listasatírozás");
inline const QString ReszletesDatumKulcs = QStringLiteral("Részletes ÁFA anal listadátum");
inline const QString ReszletesKimenetKulcs = QStringLiteral("Részletes ÁFA anal output");

// The print: the title block with the period of the analytics window's caption, a band per
// line (headings bold in 10 points, sum lines and the closing total bold), under it a row
// per item; every second line band of a page shaded when asked, the count starting again
// on each page. Of the heading h the caller gives the two "Lista" lines, the time and the
// footer; options.shade is the shading colour.
report::Report ReszletesAnalitikaNyomtatas(const QList<ReszletesSor>& sorok,
                                           const QString& felirat,
                                           report::ListHeading h,
                                           const report::ListOptions& options);

// The spreadsheet's proposed name: "Részletes ÁFA analitika " + the period, without ".".
QString ReszletesExcelFajlnev(const QString& felirat);

// The spreadsheet, columns A to K: a row per line (its base and tax in thousands
// "#,###0 [$ ezer Ft]" where the form has a field for them, bold as in the print), under
// it a row per item with the line's name again and the item's amounts in forints, which
// unlike the print are written whatever the line's fields.
core::ExportTabla ReszletesExportTabla(const QList<ReszletesSor>& sorok);

} // namespace taxreturns
