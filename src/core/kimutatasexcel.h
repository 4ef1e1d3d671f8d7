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
    // Alap: "=SUM(X2:Xn)" under a money column, empty under any other; Szumma: that formula
    // under any column; Ures: an empty cell; Ertek: the value itself (the list's own total).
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
    ExportOsszeg osszesen; // its cell in the totals row
};

// A list as the export reads it. Values: common::Money for money, QDate (or QDateTime) for
// dates, numbers, texts; a null or empty value leaves the cell empty.
struct ExportTabla
{
    QList<ExportOszlop> oszlopok;
    int sorok = 0;
    std::function<QVariant(int sor, int oszlop)> ertek;
    // Rows whose every cell is filled with rejtettSzin (hidden titles and partners).
    std::function<bool(int sor)> rejtettSor;
    QColor rejtettSzin;
    // Rows written bold over every column (headings, sum lines).
    std::function<bool(int sor)> felkoverSor;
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

// Writes the list into one worksheet "Munka1" of an .xlsx file: captions in row 1 (bold),
// one row per record, the totals row when asked; column formats, alignments and widths
// from the contents. Reports nothing itself; an earlier file stays intact on failure.
ExportEredmeny KimutatasExcelbeMentese(const ExportTabla& tabla, const QString& fajl);

// The column's number format: "#,###0 Ft" -> "#,###0 [$Ft]".
QString ExcelSzamformatum(const QString& megjelenitesiFormatum);

} // namespace core
