/*
 * Reads a ZIP file whole and finds its parts through the central directory, which serves both the
 * listing of names and the unpacking of one part. Sizes and offsets come from the directory; the
 * local header just helps to locate the data. Failure gives an empty array, so the ok flag is what
 * tells it from an empty part.
 */
#include "zipentry.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace {

struct Entry
{
    QString name;
    quint16 method = 0;
    quint32 compressed = 0;
    quint32 size = 0;
    quint32 localOffset = 0;
};

// Does no range check: the caller makes sure the bytes exist.
quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

bool centralDirectory(const QByteArray& b, QList<Entry>& out)
{
    // The end record sits in the last 64 KiB + 22 bytes.
    qsizetype end = -1;
    // Searches backwards, as a comment of up to 65535 bytes may follow the 22-byte record: 65535 +
    // 22 = 65557. A file under 22 bytes skips the loop.
    for (qsizetype i = b.size() - 22; i >= 0 && i >= b.size() - 65557; --i) {
        if (u32(b, i) == 0x06054b50) {
            end = i;
            break;
        }
    }
    if (end < 0) {
        return false;
    }
    const int count = u16(b, end + 10);
    qsizetype at = u32(b, end + 16);
    for (int i = 0; i < count; ++i) {
        // The length test comes first so that the signature is not read past the end. Entries
        // gathered before a bad record stay in the list.
        if (at + 46 > b.size() || u32(b, at) != 0x02014b50) {
            return false;
        }
        Entry e;
        e.method = u16(b, at + 10);
        e.compressed = u32(b, at + 20);
        e.size = u32(b, at + 24);
        const int nameLen = u16(b, at + 28);
        const int extraLen = u16(b, at + 30);
        const int commentLen = u16(b, at + 32);
        e.localOffset = u32(b, at + 42);
        e.name = QString::fromUtf8(b.mid(at + 46, nameLen));
        out.append(e);
        // A 15-byte name without extra field or comment moves on by 61 bytes.
        at += 46 + nameLen + extraLen + commentLen;
    }
    return true;
}

} // namespace

QStringList zipEntries(const QString& path, bool* ok)
{
    QFile f(path);
    QList<Entry> entries;
    const bool read = f.open(QIODevice::ReadOnly) && centralDirectory(f.readAll(), entries);
    if (ok) {
        *ok = read;
    }
    QStringList names;
    for (const Entry& e : entries) {
        names.append(e.name);
    }
    return names;
}

QByteArray zipEntry(const QString& path, const QString& entry, bool* ok)
{
    if (ok) {
        *ok = false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray b = f.readAll();
    QList<Entry> entries;
    if (!centralDirectory(b, entries)) {
        return {};
    }
    for (const Entry& e : entries) {
        // With duplicate names the first one decides the result.
        if (e.name != entry) {
            continue;
        }
        const qsizetype local = e.localOffset;
        if (local + 30 > b.size() || u32(b, local) != 0x04034b50) {
            return {};
        }
        // Uses the local header's own lengths, because its extra field may differ from the
        // directory's.
        const qsizetype data = local + 30 + u16(b, local + 26) + u16(b, local + 28);
        const QByteArray packed = b.mid(data, e.compressed);
        if (e.method == 0) {
            if (ok) {
                *ok = true;
            }
            return packed;
        }
        if (e.method != 8) {
            return {};
        }
        QByteArray out(qsizetype(e.size), '\0');
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            return {};
        }
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        z.avail_in = uInt(packed.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        // The buffer has the declared size, so a part that unpacks to more cannot reach the stream
        // end and counts as failed, as does a truncated one.
        if (rc != Z_STREAM_END) {
            return {};
        }
        if (ok) {
            *ok = true;
        }
        return out;
    }
    return {};
}
