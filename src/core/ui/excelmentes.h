#pragma once

#include "kimutatasexcel.h"

#include <Qt>

class QAbstractItemModel;
class QHeaderView;
class QWidget;

namespace core {

// Roles a grid's model may answer for the export; without them the type follows the first
// non-empty value and the value is the model's EditRole.
inline constexpr int ExportTipusRole = Qt::UserRole + 100; // headerData: int(ExportOszlop::Tipus)
inline constexpr int ExportErtekRole = Qt::UserRole + 101; // data: the typed value (Money, QDate, ...)

// The grid's visible columns in the order the user arranged them (moved, hidden, widths
// as shown), with captions, types and alignments, and the model's rows in grid order.
ExportTabla ExportTablaRacsbol(const QAbstractItemModel* model, const QHeaderView* header);

// "Excelbe ment" of a register or list: with rows and after the right, the save dialog
// "Fájlnév megadása" in the "XLS path" folder with the default name, the folder written
// back, the workbook written under the hourglass, the two warnings, then as megnyitas
// says: the question whether to open it, the file opened at once (an output the user asked
// for as a spreadsheet), or neither. right may be empty (no right to check). True when
// written.
enum class ExcelMegnyitas { Kerdes, Azonnal, Nem };
bool ExcelbeMentes(QWidget* parent,
                   const ExportTabla& tabla,
                   const QString& alapFajlnev,
                   const QString& jog,
                   ExcelMegnyitas megnyitas = ExcelMegnyitas::Kerdes);
// The same with several worksheets in one workbook (the first one's rows decide).
bool ExcelbeMentes(QWidget* parent,
                   const QList<ExportTabla>& lapok,
                   const QString& alapFajlnev,
                   const QString& jog,
                   ExcelMegnyitas megnyitas = ExcelMegnyitas::Kerdes);

// The folder the next export starts in: "XLS path", else the documents folder.
QString XlsUtvonal();

} // namespace core
