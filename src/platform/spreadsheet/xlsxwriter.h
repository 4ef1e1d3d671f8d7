#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include <memory>

namespace spreadsheet {

enum class Align { General, Left, Right, Center };

// How a cell looks. Cells do not inherit their column's format in the written workbook, so
// a formatted cell carries the number format and alignment again.
struct CellStyle
{
    QString numberFormat;
    Align align = Align::General;
    bool bold = false;
    bool filled = false;
    quint32 fillRgb = 0; // 0xRRGGBB

    bool operator==(const CellStyle&) const = default;
};

// An .xlsx workbook of one or more worksheets, each written row by row (rows in ascending
// order) after the one before it, with the columns' widths and formats set before the first
// row. The file appears under its name only when the whole workbook was written: it is
// built under a temporary name in the same folder and renamed over the target, so a failure
// leaves an earlier file as it was. A target that another program holds under a lock is
// not replaced.
class XlsxWriter
{
public:
    enum class Result {
        Ok,
        // The file could not be written: a folder without write permission, a read-only
        // target, a target another program holds locked, a full disk.
        SaveFailed,
        // Anything else went wrong while building the workbook.
        BuildFailed,
    };

    XlsxWriter();
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Starts the workbook for path; the worksheets follow with addSheet.
    Result begin(const QString& path);
    // Starts the workbook for path with one worksheet named sheetName.
    Result begin(const QString& path, const QString& sheetName);
    // A further worksheet; what follows is written into it.
    Result addSheet(const QString& sheetName);

    // Width in characters, as a spreadsheet program measures them.
    void setColumn(int column, double width, const CellStyle& style);

    void writeText(int row, int column, const QString& text, const CellStyle& style = {});
    void writeNumber(int row, int column, double value, const CellStyle& style = {});
    void writeDate(int row, int column, const QDate& date, const CellStyle& style = {});
    // A formula ("=SUM(F2:F4)") with the value readers show before they recalculate.
    void writeFormula(int row, int column, const QString& formula, double value, const CellStyle& style = {});

    // Writes the workbook and moves it into place.
    Result finish(QString* detail = nullptr);

    // "A".."Z", "AA".. for a zero-based column.
    static QString columnLetters(int column);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace spreadsheet
