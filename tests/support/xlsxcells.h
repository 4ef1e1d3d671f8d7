#pragma once

// A written workbook read back as its readers would: the sheet names, and the cells of one
// sheet (the first unless asked) with their resolved styles (inline and shared strings, formulas, number formats, bold,
// fills).

#include <QMap>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ReadCell
{
    QString type;  // the cell's t attribute: "inlineStr", "s", "str", or empty for numbers
    QString value; // text or the number as written
    QString formula;
    QString numberFormat;
    QString align;
    bool bold = false;
    QString fill; // ARGB of a solid fill
};

struct ReadBook
{
    QStringList sheets;
    QMap<QString, ReadCell> cells;
    QMap<int, double> widths; // zero-based column -> width
};

ReadBook readBook(const QString& path, int sheet = 1);

} // namespace testsupport
