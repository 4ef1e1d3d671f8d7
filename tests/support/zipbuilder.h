#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// ZIP packages built byte by byte, for the tests of what reads them: ordinary parts, parts
// that unpack to far more than they take (one piece repeated, packed once), and headers
// that say other than the truth.
struct ZipPart
{
    ZipPart() = default;
    ZipPart(QString partName, QByteArray content, bool storedAsIs = false)
        : name(std::move(partName))
        , head(std::move(content))
        , stored(storedAsIs)
    {}

    QString name;
    // The content: head, then body repeat times, then tail.
    QByteArray head;
    QByteArray body;
    qint64 repeat = 0;
    QByteArray tail;
    // Written in both headers instead of the true unpacked size.
    std::optional<quint32> claimedSize;
    bool stored = false; // else deflated
};

QByteArray zipPackage(const QList<ZipPart>& parts);

// A part of about one megabyte that unpacks to a gigabyte: blanks between head and tail, so
// that an XML part stays well-formed to its end.
ZipPart zipBomb(const QString& name, const QByteArray& head, const QByteArray& tail);

// The parts of a workbook with one sheet, as a spreadsheet program writes it at least. The
// workbook's sheet list, its relationships and the sheet's XML may be given; the shared
// strings and styles parts come only when given.
struct WorkbookParts
{
    QByteArray sheets = R"(<sheets><sheet name="Adatok" sheetId="1" r:id="rId1"/></sheets>)";
    QByteArray relationships =
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    ZipPart sheet{QStringLiteral("xl/worksheets/sheet1.xml"),
                  R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                  R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>12345</v></c></row>)"
                  R"(</sheetData></worksheet>)"};
    ZipPart sharedStrings{
        QStringLiteral("xl/sharedStrings.xml"),
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1">)"
        R"(<si><t>Árvíztűrő</t></si></sst>)"};
    ZipPart styles{QStringLiteral("xl/styles.xml"),
                   R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                   R"(<cellXfs count="1"><xf numFmtId="0"/></cellXfs></styleSheet>)"};
    QList<ZipPart> extra;

    QList<ZipPart> parts() const;
    QByteArray package() const { return zipPackage(parts()); }
};
