#pragma once

#include "common/money.h"
#include "kimutatasexcel.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The lines of a computed VAT return as the analytics window shows them: read from
// tempabev on the connection that ran the engine, in their order, the zero lines left out
// or not. The grid, both prints and both spreadsheets take these rows and nothing else, so
// they show the same lines in the same order.
namespace taxreturns {

struct AbevSor
{
    int id = 0;
    int sorrend = 0;
    QString bevallsor; // the line number; empty for a heading
    QString calcmegnevezes;
    QString valaszthato;
    QString alsorok;
    QString afakulcsok;
    std::optional<common::Money> netto; // thousand forints; none when the line holds none
    std::optional<common::Money> afa;
    QString parancs1;
    int impidnetto = 0;
    int impidafa = 0;

    bool fejlec() const { return bevallsor.trimmed().isEmpty(); }
    bool kivalaszthato() const { return valaszthato == QStringLiteral("T"); }
    // CALCNETTO and CALCAFA: an amount shows only where the form has a field for it.
    std::optional<common::Money> calcNetto() const { return impidnetto != 0 ? netto : std::nullopt; }
    std::optional<common::Money> calcAfa() const { return impidafa != 0 ? afa : std::nullopt; }
    // Headings, sum lines and the line of the payable or reclaimable total stand out in
    // the prints and the spreadsheets.
    bool felkover() const;
};

// The view list of the window, stored per user as its index.
inline const QStringList AbevNezetek = {QStringLiteral("nullás sorok elrejtése"),
                                        QStringLiteral("minden sor megjelenítése")};
inline const QString AbevNezetSzakasz = QStringLiteral("ÁFA bevallás");
inline const QString AbevNezetErtek = QStringLiteral("Összes sor látható");
// The stored index; anything outside the list gives the first view.
int AbevNezetOlvasas();
void AbevNezetIras(int nezet);

// The lines in their order; with zeroSorok false the headings, the line of the closing
// total and the lines with a base or a tax other than 0. Throws db::DbError.
QList<AbevSor> AbevSorokOlvasas(const QSqlDatabase& db, bool nullasSorok);

// The window's header caption: "ÁFA analitika (2024.01.01. - 2024.01.31.)".
QString AbevElonezetFelirat(const QDate& tol, const QDate& ig);
// What the prints put under their title: the caption without its first "ÁFA analitika ".
QString AbevIdoszakFelirat(const QString& felirat);
// The default name of the lines' spreadsheet: the caption made a file name, without ".".
QString AbevExcelFajlnev(const QString& felirat);

// An amount in thousand forints as the window and the prints show it: "1 234 ezer".
QString EzerFormazas(const std::optional<common::Money>& osszeg, const QString& egyseg = QStringLiteral("ezer"));

// The grey cells: every cell of a line that takes no title, and on the others the base or
// the tax that the form has no field for.
enum class AbevOszlop { Megnevezes, Netto, Afa };
bool AbevSzurkeCella(const AbevSor& sor, AbevOszlop oszlop);

// The lines' spreadsheet: the given columns (field, caption) in their order, the amounts in
// thousand forints shown "#,###0 [$ ezer]", the headings, sum lines and the closing total
// bold, no totals row.
core::ExportTabla AbevExportTabla(const QList<AbevSor>& sorok, const QList<std::pair<QString, QString>>& oszlopok);

} // namespace taxreturns
