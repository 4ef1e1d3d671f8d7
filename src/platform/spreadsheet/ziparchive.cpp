/*
 * Finds the parts of a ZIP archive held in memory and unpacks them on request. open() locates the
 * end record, follows it to the central directory and fills m_entries, with m_index mapping each
 * normalised name to its position there. read() and readAll() look a name up and pass its entry to
 * readEntry(), which hands the bytes to a consumer in pieces. The directory's start is kept
 * because local headers and part data must lie before it. m_unpacked adds up over all reads until
 * the next open().
 */
#include "spreadsheet/ziparchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace spreadsheet {

namespace {

constexpr std::size_t pieceBytes = 256 * 1024;

std::uint16_t u16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t u32(const unsigned char* p)
{
    // Each byte is widened before shifting, since a byte of 0x80 or more shifted left by 24 would
    // not fit a signed int.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint64_t u64(const unsigned char* p)
{
    return std::uint64_t(u32(p)) | (std::uint64_t(u32(p + 4)) << 32);
}

bool signature(const unsigned char* p, std::uint32_t sig)
{
    return u32(p) == sig;
}

constexpr std::uint32_t localSig = 0x04034b50;
constexpr std::uint32_t centralSig = 0x02014b50;
constexpr std::uint32_t endSig = 0x06054b50;
constexpr std::uint32_t end64Sig = 0x06064b50;
constexpr std::uint32_t locator64Sig = 0x07064b50;

struct InflateGuard
{
    z_stream* zs;
    ~InflateGuard() { inflateEnd(zs); }
};

} // namespace

ZipArchive::ZipArchive(ZipLimits limits)
    : m_limits(limits)
{}

std::string ZipArchive::normalName(std::string_view name)
{
    // Only ASCII letters are folded, so UTF-8 bytes pass unchanged: "\XL\Workbook.xml" becomes
    // "xl/workbook.xml". A name made of slashes alone becomes empty.
    std::string n;
    n.reserve(name.size());
    for (const char c : name) {
        if (c == '\\') {
            n += '/';
        } else if (c >= 'A' && c <= 'Z') {
            n += char(c - 'A' + 'a');
        } else {
            n += c;
        }
    }
    const std::size_t first = n.find_first_not_of('/');
    return first == std::string::npos ? std::string() : n.substr(first);
}

bool ZipArchive::contains(std::string_view name) const
{
    return m_index.count(normalName(name)) > 0;
}

ZipArchive::Status ZipArchive::open(const unsigned char* data, std::int64_t size)
{
    m_data = data;
    m_size = size < 0 ? 0 : std::uint64_t(size);
    m_entries.clear();
    m_index.clear();
    m_unpacked = 0;
    // 22 bytes is the end record without a comment; below that, the subtractions that follow would
    // wrap around.
    if (!data || m_size < 22) {
        return Status::NotZip;
    }
    // The end record is the last thing in the file but for its comment (at most 64 KiB).
    std::uint64_t end = 0;
    bool found = false;
    const std::uint64_t lowest = m_size >= 22 + 65535 ? m_size - 22 - 65535 : 0;
    // The loop has no condition because at is unsigned and would wrap below zero; the break at
    // lowest ends it. Running backwards, it takes the last record whose comment still fits in the
    // file, so a chance signature with an impossible comment length is passed over.
    for (std::uint64_t at = m_size - 22;; --at) {
        if (signature(data + at, endSig) && at + 22 + u16(data + at + 20) <= m_size) {
            end = at;
            found = true;
            break;
        }
        if (at == lowest) {
            break;
        }
    }
    if (!found) {
        return Status::NotZip;
    }
    const unsigned char* e = data + end;
    std::uint64_t disk = u16(e + 4);
    std::uint64_t directoryDisk = u16(e + 6);
    std::uint64_t count = u16(e + 10);
    std::uint64_t directorySize = u32(e + 12);
    std::uint64_t directoryOffset = u32(e + 16);
    std::uint64_t directoryLimit = end;
    // A field filled with ones means the real value is in the ZIP64 end record. Its locator is 20
    // bytes long and stands right before the ordinary end record.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        if (end < 20 || !signature(data + end - 20, locator64Sig)) {
            return Status::Damaged;
        }
        const std::uint64_t at = u64(data + end - 20 + 8);
        // The first test keeps the subtraction in the second from wrapping; 56 is the fixed length
        // of the ZIP64 end record.
        if (at > end - 20 || end - 20 - at < 56 || !signature(data + at, end64Sig)) {
            return Status::Damaged;
        }
        const unsigned char* z = data + at;
        disk = u32(z + 16);
        directoryDisk = u32(z + 20);
        count = u64(z + 32);
        directorySize = u64(z + 40);
        directoryOffset = u64(z + 48);
        directoryLimit = at;
    }
    if (disk != 0 || directoryDisk != 0) {
        return Status::Unsupported; // a volume of a split archive
    }
    // Comparing the size with the room left, rather than adding offset and size, avoids overflow
    // with 64-bit values taken from the file.
    if (directoryOffset > directoryLimit || directorySize > directoryLimit - directoryOffset) {
        return Status::Damaged;
    }
    // The limit comes before the multiplication and the reserve() below, so that a huge count
    // reaches neither.
    if (count > m_limits.maxEntries) {
        return Status::TooLarge;
    }
    // A directory header takes at least 46 bytes, so 3 entries need 138; a smaller directory
    // cannot hold the announced count.
    if (count * 46 > directorySize) {
        return Status::Damaged;
    }
    m_directoryStart = directoryOffset;
    const std::uint64_t directoryEnd = directoryOffset + directorySize;
    std::uint64_t pos = directoryOffset;
    m_entries.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        if (directoryEnd - pos < 46 || !signature(data + pos, centralSig)) {
            return Status::Damaged;
        }
        const unsigned char* c = data + pos;
        Entry entry;
        entry.flags = u16(c + 8);
        entry.method = u16(c + 10);
        entry.crc = u32(c + 16);
        entry.compressedSize = u32(c + 20);
        entry.size = u32(c + 24);
        const std::uint16_t nameLength = u16(c + 28);
        const std::uint16_t extraLength = u16(c + 30);
        const std::uint16_t commentLength = u16(c + 32);
        entry.localOffset = u32(c + 42);
        // The three variable fields must end inside the directory. This keeps pos from passing
        // directoryEnd, so the subtractions on the next round cannot wrap.
        if (directoryEnd - pos - 46 < std::uint64_t(nameLength) + extraLength + commentLength) {
            return Status::Damaged;
        }
        const std::string_view name(reinterpret_cast<const char*>(c + 46), nameLength);
        // Sizes and offset past 32 bits stand in the ZIP64 extra field, in this order.
        const unsigned char* extra = c + 46 + nameLength;
        for (std::size_t x = 0; x + 4 <= extraLength;) {
            const std::uint16_t id = u16(extra + x);
            const std::uint16_t length = u16(extra + x + 2);
            if (x + 4 + length > extraLength) {
                return Status::Damaged;
            }
            if (id == 0x0001) {
                const unsigned char* f = extra + x + 4;
                std::size_t used = 0;
                // Only fields filled with ones are present in the extra field, packed without
                // gaps. If just compressedSize is 0xFFFFFFFF, its value is at f + 0; if size is
                // too, it is at f + 8.
                for (std::uint64_t* field : {&entry.size, &entry.compressedSize, &entry.localOffset}) {
                    if (*field == 0xFFFFFFFF) {
                        if (used + 8 > length) {
                            return Status::Damaged;
                        }
                        *field = u64(f + used);
                        used += 8;
                    }
                }
            }
            x += 4 + length;
        }
        pos += 46 + std::uint64_t(nameLength) + extraLength + commentLength;
        // Folding comes before the duplicate check, so "xl/A.xml" and "XL\a.xml" count as the same
        // part.
        std::string key = normalName(name);
        if (key.empty() || key.back() == '/') {
            continue; // a folder
        }
        // Two parts of one name would let the reader and another program see different content.
        if (!m_index.emplace(std::move(key), m_entries.size()).second) {
            return Status::Damaged;
        }
        // The index stored above was the vector's size before this push, which is the position the
        // entry gets now. Folders are skipped earlier and so do not count in entryCount().
        m_entries.push_back(entry);
    }
    return Status::Ok;
}

ZipArchive::Status ZipArchive::read(std::string_view name, const Consumer& consumer)
{
    const auto it = m_index.find(normalName(name));
    if (it == m_index.end()) {
        // An unknown name gives the same status as broken data; contains() tells the two apart.
        return Status::Damaged;
    }
    return readEntry(m_entries[it->second], consumer);
}

ZipArchive::Status ZipArchive::readAll(std::string_view name, std::string* out, std::int64_t maxBytes)
{
    out->clear();
    bool tooLarge = false;
    const Status s = read(name, [&](std::string_view piece) {
        // The size is tested before appending, so out never grows past maxBytes. Returning false
        // makes read() report Stopped, which the flag turns into TooLarge below.
        if (std::int64_t(out->size() + piece.size()) > maxBytes) {
            tooLarge = true;
            return false;
        }
        out->append(piece);
        return true;
    });
    if (tooLarge) {
        out->clear();
        return Status::TooLarge;
    }
    if (s != Status::Ok) {
        // Pieces arrive before the CRC is known, so what was collected is dropped on failure.
        out->clear();
    }
    return s;
}

ZipArchive::Status ZipArchive::readEntry(const Entry& e, const Consumer& consumer)
{
    if (e.flags & 0x1) {
        return Status::Unsupported; // encrypted
    }
    // Method 0 is stored, 8 is deflate.
    if (e.method != 0 && e.method != 8) {
        return Status::Unsupported;
    }
    if (e.localOffset > m_directoryStart || m_directoryStart - e.localOffset < 30
        || !signature(m_data + e.localOffset, localSig)) {
        return Status::Damaged;
    }
    const unsigned char* local = m_data + e.localOffset;
    // The name and extra lengths are taken from the local header, as they may differ from those in
    // the directory.
    const std::uint64_t dataStart = e.localOffset + 30 + u16(local + 26) + u16(local + 28);
    if (dataStart > m_directoryStart || e.compressedSize > m_directoryStart - dataStart) {
        return Status::Damaged;
    }
    const unsigned char* in = m_data + dataStart;
    std::uint64_t produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    // Every piece is counted and checked before the consumer sees it.
    const auto deliver = [&](const unsigned char* bytes, std::size_t n, std::uint64_t consumed) -> Status {
        produced += n;
        if (produced > e.size) {
            return Status::Damaged; // more than the directory announced
        }
        // m_unpacked spans all parts, and reading the same part twice counts twice.
        if (std::int64_t(produced) > m_limits.partBytes || m_unpacked + std::int64_t(n) > m_limits.totalBytes) {
            return Status::TooLarge;
        }
        // With the default limits, 10 MiB produced from 40 KiB is a ratio of 256 and is refused,
        // while 3 MiB is still within the grace. The max() avoids a division by zero.
        if (std::int64_t(produced) > m_limits.ratioGraceBytes
            && produced / std::max<std::uint64_t>(consumed, 1) > std::uint64_t(m_limits.maxRatio)) {
            return Status::TooLarge;
        }
        m_unpacked += std::int64_t(n);
        crc = crc32(crc, bytes, uInt(n));
        return consumer(std::string_view(reinterpret_cast<const char*>(bytes), n)) ? Status::Ok : Status::Stopped;
    };

    if (e.method == 0) {
        // Stored data is not transformed, so both sizes must agree. An empty part skips the loop
        // and the consumer is not called.
        if (e.compressedSize != e.size) {
            return Status::Damaged;
        }
        for (std::uint64_t at = 0; at < e.compressedSize; at += pieceBytes) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(pieceBytes, e.compressedSize - at));
            const Status s = deliver(in + at, n, at + n);
            if (s != Status::Ok) {
                return s;
            }
        }
    } else {
        z_stream zs{};
        // Negative window bits select raw deflate data, as ZIP entries have no zlib header or
        // trailer.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
            return Status::Damaged;
        }
        // Declared only after a successful init; it releases the zlib state on each return below.
        InflateGuard guard{&zs};
        std::vector<unsigned char> out(pieceBytes);
        std::uint64_t inLeft = e.compressedSize;
        for (;;) {
            if (zs.avail_in == 0 && inLeft > 0) {
                // avail_in is a 32-bit count, so larger input is handed over in portions of at
                // most 1 GiB.
                const uInt take = uInt(std::min<std::uint64_t>(inLeft, std::uint64_t(1) << 30));
                zs.next_in = const_cast<Bytef*>(in);
                zs.avail_in = take;
                in += take;
                inLeft -= take;
            }
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            const int rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) {
                return Status::Damaged; // broken data, or the data ended before the stream did
            }
            const std::size_t got = out.size() - zs.avail_out;
            if (got > 0) {
                // The last argument is what zlib has really used: with 1000 compressed bytes
                // handed over in full and 300 still in avail_in, it is 700.
                const Status s = deliver(out.data(), got, e.compressedSize - inLeft - zs.avail_in);
                if (s != Status::Ok) {
                    return s;
                }
            }
            if (rc == Z_STREAM_END) {
                break;
            }
            if (got == 0 && zs.avail_in == 0 && inLeft == 0) {
                return Status::Damaged;
            }
        }
    }
    // deliver() catches only too many bytes; too few, or a wrong CRC, shows here. The consumer has
    // had the pieces by then, so its caller must discard them on any status but Ok.
    if (produced != e.size || std::uint32_t(crc) != e.crc) {
        return Status::Damaged;
    }
    return Status::Ok;
}

} // namespace spreadsheet
