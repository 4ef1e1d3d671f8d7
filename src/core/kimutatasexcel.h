#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace core {

// A column's cell in the bold totals row.
struct ExportOsszeg
{
    // Alap: "=SUM(X2:Xn)" with its value under a money column, empty under any other;
    // Szumma: that formula under any column; Ures: an empty cell; Ertek: the value itself
    // (the list's own total).
    enum class Mod { Alap, Szumma, Ures, Ertek };
    Mod mod = Mod::Alap;
    QVariant ertek;
};

// One column of a list written to a spreadsheet: a field that takes part, in the order
// the grid shows it.
struct ExportOszlop
{
    enum class Tipus { Szoveg, Szam, Penz, Datum };
    QString felirat;
    Tipus tipus = Tipus::Szoveg;
    // The grid's display format of a money column; its first "Ft" becomes "[$Ft]".
    QString formatum = QStringLiteral("#,###0 Ft");
    Qt::Alignment igazitas = Qt::AlignLeft;
    ExportOsszeg osszesen = {}; // its cell in the totals row
    // A number format the workbook takes as it is ("#,##0 [$ ezer]"), in place of the one
    // made of formatum.
    QString excelFormatum = {};
};

// How one row's written cells look: bold, and filled with a colour (an invalid one: none).
struct ExportSorStilus
{
    bool felkover = false;
    QColor kitoltes;
};

// A list as the export reads it, one worksheet. Values: common::Money for money, QDate (or
// QDateTime) for dates, numbers, texts; a null or empty value leaves the cell empty.
struct ExportTabla
{
    QString lapNev = QStringLiteral("Munka1");
    QList<ExportOszlop> oszlopok;
    int sorok = 0;
    std::function<QVariant(int sor, int oszlop)> ertek;
    // The look of each row (hidden titles and partners filled, a report's group rows bold).
    std::function<ExportSorStilus(int sor)> sorStilus;
    // A money cell whose display format differs from its column's (a list of thousands
    // and forints in one column), as the workbook writes it; empty keeps the column's.
    std::function<QString(int sor, int oszlop)> cellaFormatum;
    // The bold totals row after the rows, each cell by its column's osszesen.
    bool osszesenSor = false;
    // The grid's two-line titles ("ÖSSZESEN~BEVÉTEL") written on one line.
    bool hullamjelSzokozre = false;
};

enum class ExportEredmeny { Rendben, MentesSikertelen, KeszitesHiba };

inline const QString ExcelMentesSikertelen = QStringLiteral(
    "Az Excel fájl mentése nem sikerült! Valószínűleg egy másik alkalmazás is kapcsolódik a fájlhoz, vagy nincs "
    "jogosultsága a mentéshez!");
inline const QString ExcelKeszitesHiba = QStringLiteral("Hiba történt az Excel fájl elkészítése közben!");

// Writes the list into one worksheet (lapNev, "Munka1") of an .xlsx file: captions in row 1
// (bold), one row per record, the totals row when asked; column formats, alignments and
// widths from the contents. Reports nothing itself; an earlier file stays intact on failure.
ExportEredmeny KimutatasExcelbeMentese(const ExportTabla& tabla, const QString& fajl);
// Several lists, one worksheet each, in one workbook.
ExportEredmeny KimutatasExcelbeMentese(const QList<ExportTabla>& lapok, const QString& fajl);

// The column's number format: "#,###0 Ft" -> "#,###0 [$Ft]".
QString ExcelSzamformatum(const QString& megjelenitesiFormatum);

} // namespace core
