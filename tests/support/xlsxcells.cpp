/*
 * Streams the XML parts of a workbook and joins them into one ReadBook. Style tables and shared
 * strings are loaded before the sheet because cells refer to them by index, and those indexes are
 * resolved while the sheet is read. If the workbook part cannot be read, the book comes back
 * empty. Another absent part just leaves its table without entries.
 */
#include "xlsxcells.h"

#include "zipentry.h"

#include <QList>
#include <QXmlStreamReader>

namespace testsupport {

ReadBook readBook(const QString& path, int sheet)
{
    ReadBook book;
    bool ok = false;
    const QByteArray workbook = zipEntry(path, QStringLiteral("xl/workbook.xml"), &ok);
    if (!ok) {
        return book;
    }
    for (QXmlStreamReader x(workbook); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet") {
            book.sheets.append(x.attributes().value(QStringLiteral("name")).toString());
        }
    }
    // styles: number formats, fonts, fills, cell formats
    QMap<int, QString> numFmts{{0, QStringLiteral("General")}, {14, QStringLiteral("m/d/yyyy")}};
    // Fonts and fills carry no id in the file: an xf names them by position. So an entry is
    // appended at the start tag and completed by the child elements that follow.
    QList<bool> fontBold;
    QList<QString> fills;
    struct Xf
    {
        int numFmt = 0, font = 0, fill = 0;
        QString align;
    };
    QList<Xf> xfs;
    // Files also hold xf elements outside cellXfs, for named styles. Counting those would shift
    // the indexes that cells use.
    bool inCellXfs = false;
    for (QXmlStreamReader x(zipEntry(path, QStringLiteral("xl/styles.xml"))); !x.atEnd();) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
            inCellXfs = false;
        }
        if (t != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto a = x.attributes();
        if (x.name() == u"numFmt") {
            // Adds the workbook's own codes to the two built-in ones above, which files do not
            // declare. An id found in neither gives an empty format.
            numFmts[a.value(QStringLiteral("numFmtId")).toInt()] = a.value(QStringLiteral("formatCode")).toString();
        } else if (x.name() == u"font") {
            fontBold.append(false);
        } else if (x.name() == u"b" && !fontBold.isEmpty()) {
            fontBold.last() = true;
        } else if (x.name() == u"fill") {
            fills.append(QString());
        } else if (x.name() == u"fgColor" && !fills.isEmpty()) {
            fills.last() = a.value(QStringLiteral("rgb")).toString();
        } else if (x.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (x.name() == u"xf" && inCellXfs) {
            xfs.append({a.value(QStringLiteral("numFmtId")).toInt(),
                        a.value(QStringLiteral("fontId")).toInt(),
                        a.value(QStringLiteral("fillId")).toInt(),
                        {}});
        } else if (x.name() == u"alignment" && inCellXfs && !xfs.isEmpty()) {
            xfs.last().align = a.value(QStringLiteral("horizontal")).toString();
        }
    }
    // Shared strings, for cells of type "s".
    QStringList strings;
    for (QXmlStreamReader x(zipEntry(path, QStringLiteral("xl/sharedStrings.xml"))); !x.atEnd();) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement && x.name() == u"si") {
            // Appended even when no text follows, so that later strings keep their index.
            strings.append(QString());
        } else if (t == QXmlStreamReader::StartElement && x.name() == u"t" && !strings.isEmpty()) {
            // Rich text splits a string into several t runs, which are joined here: "Ár" and "víz"
            // become "Árvíz".
            strings.last() += x.readElementText();
        }
    }
    QString ref;
    ReadCell cell;
    // The part is chosen by its number in the file name, not through the workbook's relationships.
    for (QXmlStreamReader x(zipEntry(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet))); !x.atEnd();) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const auto a = x.attributes();
            if (x.name() == u"col") {
                // Column ranges are one-based and inclusive: min 2 and max 4 fill keys 1, 2 and 3.
                for (int c = a.value(QStringLiteral("min")).toInt(); c <= a.value(QStringLiteral("max")).toInt(); ++c) {
                    book.widths[c - 1] = a.value(QStringLiteral("width")).toDouble();
                }
            } else if (x.name() == u"c") {
                ref = a.value(QStringLiteral("r")).toString();
                cell = ReadCell{};
                cell.type = a.value(QStringLiteral("t")).toString();
                // A cell without this attribute gives 0, the first cell format.
                const int s = a.value(QStringLiteral("s")).toInt();
                if (s < xfs.size()) {
                    cell.numberFormat = numFmts.value(xfs[s].numFmt);
                    cell.bold = fontBold.value(xfs[s].font);
                    cell.fill = fills.value(xfs[s].fill);
                    cell.align = xfs[s].align;
                }
            } else if (x.name() == u"v" || x.name() == u"t") {
                cell.value = x.readElementText();
            } else if (x.name() == u"f") {
                cell.formula = x.readElementText();
            }
        } else if (t == QXmlStreamReader::EndElement && x.name() == u"c") {
            // By the end tag the value holds an index for this type: "0" becomes the first shared
            // string, and an index past the list becomes empty text.
            if (cell.type == u"s") {
                cell.value = strings.value(cell.value.toInt());
            }
            book.cells[ref] = cell;
        }
    }
    return book;
}

} // namespace testsupport
