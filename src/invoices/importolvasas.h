#pragma once

#include "common/money.h"
#include "spreadsheet/workbookreader.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Reading the cells of an import sheet the one way both spreadsheet imports do.
namespace invoices {

// "B7" for column 2, row 7.
QString CellaCim(int column, int row);

// The cell as text, line breaks turned into blanks and trimmed; a number reads without a
// needless fraction ("12345", not "12345.0"), a date as "2024.03.15."; empty for an empty cell.
QString CellaSzoveg(const spreadsheet::Cell& cell);
// The same without the line-break and trimming step: notes keep their lines.
QString CellaNyersSzoveg(const spreadsheet::Cell& cell);

// A date cell, a date serial or a text date in the fixed forms; the time of day is cut
// off; nullopt when missing, unreadable or outside 1980-01-01 .. 2099-12-31.
std::optional<QDate> CellaDatum(const spreadsheet::Cell& cell, spreadsheet::DateOrigin origin);

// An amount rounded half away from zero to whole forints; nullopt for an empty cell, text
// that is no number, or an amount beyond any invoice.
std::optional<common::Money> CellaOsszeg(const spreadsheet::Cell& cell);

// The first and last row of the page-1 boxes: text that is no positive number becomes 1.
int SorSzam(const QString& text);

// Called per row while a sheet is read: (row counted from 1, rows to read).
using SorHaladas = std::function<void(int, int)>;

// The messages of the opening of an import file, for page 1 of both wizards; empty when
// the file can be read.
QString ImportFajlEllenorzes(const QString& path);

} // namespace invoices
