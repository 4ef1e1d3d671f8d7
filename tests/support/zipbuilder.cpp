/*
 * Writes a ZIP archive in memory. For each part the local header and data go to one buffer while
 * the matching directory record gathers in a second, which is appended after the last part and
 * followed by the end record. A repeated body is compressed and checksummed once, so a deflated
 * part's full content is not built. WorkbookParts supplies the XML parts of a small workbook to
 * this writer.
 */
#include "zipbuilder.h"

#include <QtEndian>

#include <zlib.h>

namespace {

// ZIP fields are little-endian whatever the host: 0x0800 is written as 00 08.
void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// Raw deflate of one piece, ended on a byte boundary with a fresh dictionary, so that pieces
// packed alone may follow each other; the last one closes the stream.
QByteArray deflatePiece(const QByteArray& data, bool last)
{
    z_stream zs{};
    // Negative window bits give raw deflate without the zlib header and trailer, as ZIP requires.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // The bound does not count the bytes a flush adds. The extra 64 leave room for them, so one
    // deflate call takes the whole piece.
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, last ? Z_FINISH : Z_FULL_FLUSH);
    out.truncate(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

QByteArray zipPackage(const QList<ZipPart>& parts)
{
    QByteArray file;
    QByteArray directory;
    for (const ZipPart& p : parts) {
        const quint64 size =
            quint64(p.head.size()) + quint64(p.body.size()) * quint64(p.repeat) + quint64(p.tail.size());
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(p.head.constData()), uInt(p.head.size()));
        const uLong bodyCrc = crc32(0, reinterpret_cast<const Bytef*>(p.body.constData()), uInt(p.body.size()));
        for (qint64 i = 0; i < p.repeat; ++i) {
            // Derives the checksum of the joined data from both checksums and the second length,
            // without reading the body again.
            crc = crc32_combine(crc, bodyCrc, z_off_t(p.body.size()));
        }
        crc = crc32_combine(crc,
                            crc32(0, reinterpret_cast<const Bytef*>(p.tail.constData()), uInt(p.tail.size())),
                            z_off_t(p.tail.size()));
        QByteArray data;
        if (p.stored) {
            data = p.head;
            for (qint64 i = 0; i < p.repeat; ++i) {
                data += p.body;
            }
            data += p.tail;
        } else {
            data = deflatePiece(p.head, false);
            if (p.repeat > 0) {
                const QByteArray packed = deflatePiece(p.body, false);
                data.reserve(data.size() + packed.size() * p.repeat);
                for (qint64 i = 0; i < p.repeat; ++i) {
                    data += packed;
                }
            }
            // Packed even when empty, because this call writes the final block that ends the
            // deflate stream.
            data += deflatePiece(p.tail, true);
        }
        // A claimed size replaces just the unpacked size; the checksum and packed size stay those
        // of the real data.
        const quint32 written = p.claimedSize.value_or(quint32(size));
        const QByteArray name = p.name.toUtf8();
        // Taken before the local header is added, since the directory record must point at that
        // header's start. The first part gets 0.
        const quint32 offset = quint32(file.size());
        put32(file, 0x04034b50);
        put16(file, 20);
        put16(file, 0x0800); // UTF-8 names
        put16(file, p.stored ? 0 : 8);
        put16(file, 0);
        // A DOS date with month 1 and day 1 (1 * 32 + 1 = 0x21); zero would mean month 0.
        put16(file, 0x21);
        put32(file, quint32(crc));
        put32(file, quint32(data.size()));
        put32(file, written);
        put16(file, quint16(name.size()));
        put16(file, 0);
        file += name;
        file += data;

        // Repeats the method, checksum, sizes and name of the local header, so a change to either
        // header must be made in both.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, p.stored ? 0 : 8);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, quint32(crc));
        put32(directory, quint32(data.size()));
        put32(directory, written);
        put16(directory, quint16(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    // Must be read before the directory is appended, or it would point past it.
    const quint32 directoryOffset = quint32(file.size());
    file += directory;
    put32(file, 0x06054b50);
    put16(file, 0);
    put16(file, 0);
    // The count is written twice, for this disk and for the whole archive, in 16 bits: at most
    // 65535 parts.
    put16(file, quint16(parts.size()));
    put16(file, quint16(parts.size()));
    put32(file, quint32(directory.size()));
    put32(file, directoryOffset);
    put16(file, 0);
    return file;
}

ZipPart zipBomb(const QString& name, const QByteArray& head, const QByteArray& tail)
{
    ZipPart p(name, head);
    p.body = QByteArray(1 << 20, ' ');
    // 1024 times 1,048,576 blanks makes 1,073,741,824 bytes between head and tail.
    p.repeat = 1024;
    p.tail = tail;
    return p;
}

QList<ZipPart> WorkbookParts::parts() const
{
    QList<ZipPart> out;
    out.append(
        {QStringLiteral("[Content_Types].xml"),
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(</Types>)"});
    out.append(
        {QStringLiteral("_rels/.rels"),
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         R"(</Relationships>)"});
    // The sheet list is inserted as it stands, so it must bring its own sheets element. The
    // relationships below are wrapped here and need just the inner elements.
    out.append({QStringLiteral("xl/workbook.xml"),
                R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                    + sheets + "</workbook>"});
    out.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
                R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                    + relationships + "</Relationships>"});
    out.append(sheet);
    out.append(styles);
    out.append(sharedStrings);
    // Names are not compared, so an extra part named like one above becomes a second entry.
    out += extra;
    return out;
}
