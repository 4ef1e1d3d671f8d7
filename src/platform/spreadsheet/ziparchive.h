#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The ZIP container of a workbook, read from memory. Nothing the archive's directories say
// about sizes is trusted: a part is unpacked piece by piece to a consumer, and the unpacking
// stops as soon as it passes its bounds or what the directory announced, so a forged
// directory or a zip bomb costs neither memory nor time. Only the parts asked for are
// unpacked; each is checked against its CRC.
namespace spreadsheet {

struct ZipLimits
{
    // What one part may unpack to, and all parts read from one archive together.
    std::int64_t partBytes = std::int64_t(512) << 20;
    std::int64_t totalBytes = std::int64_t(1) << 30;
    // Past the grace, a part may not unpack to more than this many times what it took of the
    // archive: ordinary sheets stay far below, zip bombs far above.
    std::int64_t maxRatio = 200;
    std::int64_t ratioGraceBytes = std::int64_t(4) << 20;
    std::size_t maxEntries = 100000;
};

class ZipArchive
{
public:
    enum class Status {
        Ok,
        NotZip,      // no central directory at all
        Damaged,     // inconsistent headers, bad data, CRC or size other than announced
        TooLarge,    // a bound was passed
        Unsupported, // a compression method or an encryption the reader does not know
        Stopped,     // the consumer stopped the reading
    };

    explicit ZipArchive(ZipLimits limits = ZipLimits());

    // Reads the central directory of the archive that data holds (it must outlive this object).
    Status open(const unsigned char* data, std::int64_t size);

    // Part names compare as OPC names do: without regard to ASCII case, "\" read as "/", no
    // leading "/".
    static std::string normalName(std::string_view name);
    bool contains(std::string_view name) const;
    std::size_t entryCount() const { return m_entries.size(); }

    // The part's bytes in pieces; the consumer returns false to stop.
    using Consumer = std::function<bool(std::string_view piece)>;
    Status read(std::string_view name, const Consumer& consumer);
    // The same, into one string (for the small parts).
    Status readAll(std::string_view name, std::string* out, std::int64_t maxBytes);

    // What the parts read so far unpacked to, together.
    std::int64_t unpackedBytes() const { return m_unpacked; }

private:
    struct Entry
    {
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t localOffset = 0;
    };
    Status readEntry(const Entry& e, const Consumer& consumer);

    ZipLimits m_limits;
    const unsigned char* m_data = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_directoryStart = 0;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
    std::int64_t m_unpacked = 0;
};

} // namespace spreadsheet
