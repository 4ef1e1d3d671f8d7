/*
 * Opens an Excel file and offers the cells of its first sheet by 1-based column and row, whatever
 * the format. openWorkbook() picks the branch from the first bytes: old binary files stay open in
 * FreeXL and are asked cell by cell, while .xlsx parts are streamed through XML handlers into one
 * XlsxContent. SheetPart stores raw cells with indices into the shared strings and styles, and
 * XlsxWorkbook::cell() resolves these at lookup. That lookup is a binary search, so finish() must
 * put the cells in key order first. Failures come back as an OpenFailure.
 */
#include "spreadsheet/workbookreader.h"

#include "spreadsheet/xmlscanner.h"
#include "spreadsheet/ziparchive.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <freexl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace spreadsheet {

namespace {

QDate originDay(DateOrigin origin)
{
    // Day 0 of each system. Excel's 1900 serials count a 1900-02-29 that never existed, so the day
    // 0 that fits from March 1900 on is 1899-12-30: 61 days later is 1900-03-01.
    return origin == DateOrigin::Excel1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
}

// The serial a date has in the workbook's system (1900: day 60 is the phantom 1900-02-29).
double dateToSerial(const QDateTime& dt, DateOrigin origin)
{
    double serial = double(originDay(origin).daysTo(dt.date()));
    // Dates before March 1900 lie ahead of the phantom day and sit one lower: 1900-02-28 is 60
    // days from the origin but serial 59, while 1900-03-01 stays 61. 2024-03-15 at noon gives
    // 45366.5.
    if (origin == DateOrigin::Excel1900 && serial < 61) {
        serial -= 1;
    }
    return serial + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// FreeXL's "2024-03-15" or "2024-03-15 13:45:00", read digit by digit (many thousand cells).
QDateTime isoDateTime(const char* text)
{
    // Year, month, day, hour, minute, second. A run of digits fills one part and the first
    // non-digit after it moves on, so any separator will do; parts not given stay 0, which makes a
    // bare date midnight.
    int parts[6] = {0, 0, 0, 0, 0, 0};
    int part = 0;
    bool digit = false;
    for (const char* p = text; p && *p && part < 6; ++p) {
        if (*p >= '0' && *p <= '9') {
            parts[part] = parts[part] * 10 + (*p - '0');
            digit = true;
        } else if (digit) {
            ++part;
            digit = false;
        }
    }
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(date, time);
}

// ----- .xls through FreeXL --------------------------------------------------------------

class XlsWorkbook : public Workbook
{
public:
    XlsWorkbook(const void* handle, DateOrigin origin, int rows, int columns, RowRange range)
        : m_handle(handle)
        , m_origin(origin)
        , m_rows(rows)
        , m_columns(columns)
        , m_range(range)
    {}
    // The workbook owns the FreeXL handle from construction on; openXls() closes it itself on the
    // paths that return without a workbook.
    ~XlsWorkbook() override { freexl_close(m_handle); }

    Cell cell(int column, int row) const override
    {
        Cell c;
        // Addresses outside the sheet or the requested rows give the untouched cell, the same
        // answer as for an empty one. FreeXL counts from 0, hence the - 1 below.
        if (column < 1 || row < 1 || column > m_columns || row > m_rows || row < m_range.first || row > m_range.last) {
            return c;
        }
        FreeXL_CellValue v;
        if (freexl_get_cell_value(m_handle, unsigned(row - 1), static_cast<unsigned short>(column - 1), &v)
            != FREEXL_OK) {
            return c;
        }
        switch (v.type) {
        case FREEXL_CELL_INT:
            c.kind = Cell::Kind::Number;
            c.number = v.value.int_value;
            break;
        case FREEXL_CELL_DOUBLE:
            c.kind = Cell::Kind::Number;
            c.number = v.value.double_value;
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            c.kind = Cell::Kind::Text;
            c.text = QString::fromUtf8(v.value.text_value);
            break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
            // FreeXL hands dates over as text, so the serial is worked out again to fill number
            // too, as it is for an .xlsx date. A text that is no date leaves the cell as
            // constructed.
            c.dateTime = isoDateTime(v.value.text_value);
            if (c.dateTime.isValid()) {
                c.kind = Cell::Kind::Date;
                c.number = dateToSerial(c.dateTime, m_origin);
            }
            break;
        case FREEXL_CELL_TIME:
            // A time of day alone is no date; it reads as its text.
            c.kind = Cell::Kind::Text;
            c.text = QString::fromUtf8(v.value.text_value);
            break;
        default:
            break;
        }
        return c;
    }
    DateOrigin dateOrigin() const override { return m_origin; }
    int lastRow() const override { return m_rows; }
    int lastColumn() const override { return m_columns; }

private:
    const void* m_handle;
    DateOrigin m_origin;
    int m_rows;
    int m_columns;
    RowRange m_range;
};

OpenResult openXls(const QString& path, RowRange range)
{
    OpenResult result;
    const void* handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        if (handle) {
            freexl_close(handle);
        }
        result.failure = rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? OpenFailure::NotWorkbook : OpenFailure::Damaged;
        return result;
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        result.failure = OpenFailure::PasswordProtected;
        return result;
    }
    unsigned int sheets = 0;
    // Worksheet 0 is the first sheet; FreeXL needs one selected before dimensions or cell values
    // can be asked for.
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0
        || freexl_select_active_worksheet(handle, 0) != FREEXL_OK) {
        freexl_close(handle);
        result.failure = OpenFailure::NotWorkbook;
        return result;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        result.failure = OpenFailure::Damaged;
        return result;
    }
    DateOrigin origin = DateOrigin::Excel1900;
    if (freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK && info == FREEXL_BIFF_DATEMODE_1904) {
        origin = DateOrigin::Excel1904;
    }
    // Ownership of the handle passes to the workbook, so nothing here may close it any more. The
    // used size covers the whole sheet; range limits just what cell() hands out.
    result.workbook = std::make_unique<XlsWorkbook>(handle, origin, int(rows), int(columns), range);
    return result;
}

// ----- .xlsx: the package read part by part, the XML streamed ---------------------------

// The number formats that show a date: the built-in ones, and custom codes with a day,
// month or year outside quotes and brackets.
bool isDateFormatCode(std::string_view code)
{
    bool quoted = false;
    int bracket = 0;
    // Skips what a code shows literally: quoted text, the character after a backslash, _ or *, and
    // bracketed parts. yyyy-mm-dd is a date at its first y; 0.00" db" and [Red]0 are not, since
    // their d stands in quotes or brackets.
    for (size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (ch == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (ch == '\\' || ch == '_' || ch == '*') {
            ++i;
        } else if (ch == '[') {
            ++bracket;
        } else if (ch == ']') {
            --bracket;
        } else if (bracket == 0 && (ch == 'd' || ch == 'D' || ch == 'y' || ch == 'Y' || ch == 'm' || ch == 'M')) {
            return true;
        }
    }
    return false;
}

bool isBuiltinDateFormat(size_t id)
{
    // For ids without a code of their own in the file. 14 is a date, so its cells become dates; 20
    // lies in a gap, so its cells stay plain numbers.
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

constexpr int maxSheetRow = 1048576;
constexpr int maxSheetColumn = 16384;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool parseUnsigned(std::string_view s, quint64* value)
{
    s = trimmed(s);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
    // The whole text has to be digits. 12x returns false but has already stored 12, so callers
    // must go by the result and not by *value.
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool parseNumber(std::string_view s, double* value)
{
    s = trimmed(s);
    // from_chars() takes no leading plus sign. It does take inf and nan, which the isfinite test
    // below refuses; the decimal sign is a point whatever the locale.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() && std::isfinite(*value);
}

// "B7" -> column 2, row 7; false for anything else (or outside the sheet's bounds).
bool parseCellReference(std::string_view ref, int* column, int* row)
{
    size_t i = 0;
    int c = 0;
    // Letters are base-26 digits from A = 1, so AA1 gives 1 * 26 + 1 = 27 and XFD gives 16384, the
    // last column. Stopping at four letters keeps c small: even AAAA is 18279 and fails the bound
    // below.
    for (; i < ref.size() && i < 4; ++i) {
        const char ch = ref[i];
        if (ch >= 'A' && ch <= 'Z') {
            c = c * 26 + (ch - 'A' + 1);
        } else if (ch >= 'a' && ch <= 'z') {
            c = c * 26 + (ch - 'a' + 1);
        } else {
            break;
        }
    }
    quint64 r = 0;
    // $B$7 fails because it starts with no letter, B0 because rows start at 1. The outputs are
    // written on success alone, so a failed call leaves them as they were.
    if (i == 0 || c > maxSheetColumn || !parseUnsigned(ref.substr(i), &r) || r < 1 || r > quint64(maxSheetRow)) {
        return false;
    }
    *column = c;
    *row = int(r);
    return true;
}

// Texts of a sheet or of the shared strings, one after the other in one block.
class TextStore
{
public:
    quint64 add(std::string_view s)
    {
        // Offset in the high 32 bits, length in the low 32: after abc, adding de returns offset 3
        // and length 2. A reference stays good when the block grows, as it holds no pointer.
        // Offset and length must both fit in 32 bits.
        const quint64 ref = (quint64(m_bytes.size()) << 32) | quint64(s.size());
        m_bytes.append(s);
        return ref;
    }
    QString text(quint64 ref) const
    {
        const size_t offset = size_t(ref >> 32);
        const size_t length = size_t(ref & 0xFFFFFFFFu);
        return QString::fromUtf8(m_bytes.data() + offset, qsizetype(length));
    }

private:
    std::string m_bytes;
};

struct StoredCell
{
    enum Kind : unsigned char { Number, SharedText, OwnText, DateTime };
    quint64 key = 0;
    // Number and DateTime cells use number, the two text kinds use ref. Look at kind first;
    // neither member has a value until one is set.
    union
    {
        double number;
        quint64 ref; // shared string index, or own text
    };
    quint32 xf = 0;
    Kind kind = Number;
    // Tells a cell without a style attribute from one that names style 0; an unstyled number is
    // not tested for a date format.
    bool formatted = false;
};

quint64 cellKey(int row, int column)
{
    // Row above, column in the low 20 bits, so keys sort row by row and then by column. B7 is 7 *
    // 1048576 + 2 = 7340034. The largest column, 16384, stays well below 2^20 and cannot run into
    // the row.
    return (quint64(quint32(row)) << 20) | quint32(column);
}

// Larger than any table of shared strings, so the bounds test in XlsxWorkbook::cell() fails and a
// cell with an unreadable index comes out without text.
constexpr quint64 noSharedString = ~quint64(0);

struct XlsxContent
{
    DateOrigin origin = DateOrigin::Excel1900;
    std::vector<quint64> sharedStrings;
    TextStore sharedTexts;
    std::unordered_map<size_t, bool> customIsDate; // number format id -> shows a date
    std::vector<size_t> xfFormat;                  // cell xf -> number format id
    std::vector<StoredCell> cells;                 // in key order
    TextStore ownTexts;
    int lastRow = 0;
    int lastColumn = 0;

    // A format defined in the styles part wins over the built-in table, even for an id both know.
    // An index past the end of the cell formats, as in a file without styles, means no date.
    bool xfIsDate(size_t xf) const
    {
        if (xf >= xfFormat.size()) {
            return false;
        }
        const size_t id = xfFormat[xf];
        const auto it = customIsDate.find(id);
        return it != customIsDate.end() ? it->second : isBuiltinDateFormat(id);
    }
};

class XlsxWorkbook : public Workbook
{
public:
    explicit XlsxWorkbook(std::unique_ptr<XlsxContent> content)
        : m_content(std::move(content))
    {}

    Cell cell(int column, int row) const override
    {
        Cell c;
        if (column < 1 || row < 1 || column > maxSheetColumn || row > maxSheetRow) {
            return c;
        }
        const quint64 key = cellKey(row, column);
        const auto& cells = m_content->cells;
        // Needs the cells sorted with unique keys. Rows outside the requested range were not
        // stored, so they miss here without a test of their own.
        const auto it =
            std::lower_bound(cells.begin(), cells.end(), key, [](const StoredCell& s, quint64 k) { return s.key < k; });
        if (it == cells.end() || it->key != key) {
            return c;
        }
        const StoredCell& raw = *it;
        switch (raw.kind) {
        case StoredCell::SharedText:
            if (raw.ref < m_content->sharedStrings.size()) {
                c.kind = Cell::Kind::Text;
                c.text = m_content->sharedTexts.text(m_content->sharedStrings[size_t(raw.ref)]);
            }
            break;
        case StoredCell::OwnText:
            c.kind = Cell::Kind::Text;
            c.text = m_content->ownTexts.text(raw.ref);
            break;
        case StoredCell::Number:
            c.kind = Cell::Kind::Number;
            c.number = raw.number;
            // The serial stays in number even when the cell turns into a date. For 0.5 in the 1900
            // system serialToDateTime() finds no day, so the cell remains a number.
            if (raw.formatted && m_content->xfIsDate(raw.xf)) {
                c.dateTime = serialToDateTime(raw.number, dateOrigin());
                if (c.dateTime.isValid()) {
                    c.kind = Cell::Kind::Date;
                }
            }
            break;
        case StoredCell::DateTime:
            // An ISO date cell: its serial is kept in the 1900 system.
            c.number = raw.number;
            c.dateTime = serialToDateTime(raw.number, DateOrigin::Excel1900);
            // A text that was no ISO date was stored as 0, which lies before day 1 and so ends up
            // empty here.
            c.kind = c.dateTime.isValid() ? Cell::Kind::Date : Cell::Kind::Empty;
            break;
        }
        return c;
    }
    DateOrigin dateOrigin() const override { return m_content->origin; }
    int lastRow() const override { return m_content->lastRow; }
    int lastColumn() const override { return m_content->lastColumn; }

private:
    std::unique_ptr<XlsxContent> m_content;
};

// The first sheet's relationship and the date system, from the workbook part.
class WorkbookPart : public xml::Handler
{
public:
    bool isWorkbook = false;
    bool rootSeen = false;
    bool date1904 = false;
    std::string firstSheetId;

    void start(std::string_view name, const std::vector<xml::Attribute>& attributes) override
    {
        // The first element decides: anything but workbook as the root means the package holds
        // something else, which openXlsx() reports as NotWorkbook.
        if (!rootSeen) {
            rootSeen = true;
            isWorkbook = name == "workbook";
            return;
        }
        if (name == "workbookPr") {
            for (const auto& a : attributes) {
                if (a.name == "date1904") {
                    const std::string_view v = trimmed(xml::attributeValue(a, m_scratch));
                    date1904 = v == "1" || v == "true";
                }
            }
        } else if (name == "sheet" && !m_sheetSeen) {
            // Set before the attributes are read, so a first sheet without an id is not replaced
            // by the second; openXlsx() then finds firstSheetId empty and reports damage. The
            // sheetId attribute is another name and is passed over.
            m_sheetSeen = true;
            for (const auto& a : attributes) {
                if (a.name == "id") {
                    firstSheetId = std::string(trimmed(xml::attributeValue(a, m_scratch)));
                }
            }
        }
    }
    void end(std::string_view) override {}
    void text(std::string_view, bool) override {}

private:
    bool m_sheetSeen = false;
    std::string m_scratch;
};

struct Relationship
{
    std::string id;
    std::string type;
    std::string target;
    // The target lies outside the package, so its name must not be looked up in the zip.
    bool external = false;
};

class RelationshipsPart : public xml::Handler
{
public:
    std::vector<Relationship> relationships;

    void start(std::string_view name, const std::vector<xml::Attribute>& attributes) override
    {
        if (name != "Relationship") {
            return;
        }
        Relationship r;
        for (const auto& a : attributes) {
            const std::string_view v = xml::attributeValue(a, m_scratch);
            if (a.name == "Id") {
                r.id = std::string(trimmed(v));
            } else if (a.name == "Type") {
                r.type = std::string(trimmed(v));
            } else if (a.name == "Target") {
                r.target = std::string(trimmed(v));
            } else if (a.name == "TargetMode") {
                r.external = trimmed(v) == "External";
            }
        }
        relationships.push_back(std::move(r));
    }
    void end(std::string_view) override {}
    void text(std::string_view, bool) override {}

    const Relationship* byId(std::string_view id) const
    {
        for (const auto& r : relationships) {
            if (r.id == id) {
                return &r;
            }
        }
        return nullptr;
    }
    // Compares the end of the type, because the transitional and strict forms of the format put
    // different prefixes before the same last word. The slash in /styles keeps a longer word with
    // that ending from matching. The first match wins; nullptr means there is none.
    const Relationship* byType(std::string_view typeEnd) const
    {
        for (const auto& r : relationships) {
            if (r.type.size() >= typeEnd.size()
                && r.type.compare(r.type.size() - typeEnd.size(), typeEnd.size(), typeEnd) == 0) {
                return &r;
            }
        }
        return nullptr;
    }

private:
    std::string m_scratch;
};

// Only the number formats matter: they tell a date from a number.
class StylesPart : public xml::Handler
{
public:
    explicit StylesPart(XlsxContent& content)
        : m_content(content)
    {}

    void start(std::string_view name, const std::vector<xml::Attribute>& attributes) override
    {
        if (name == "numFmts") {
            m_inFormats = true;
        } else if (name == "cellXfs") {
            m_inCellXfs = true;
        } else if (name == "numFmt" && m_inFormats) {
            quint64 id = 0;
            bool haveId = false;
            std::string code;
            for (const auto& a : attributes) {
                if (a.name == "numFmtId") {
                    haveId = parseUnsigned(xml::attributeValue(a, m_scratch), &id);
                } else if (a.name == "formatCode") {
                    code = std::string(xml::attributeValue(a, m_scratch));
                }
            }
            if (haveId) {
                m_content.customIsDate[size_t(id)] = isDateFormatCode(code);
            }
        } else if (name == "xf" && m_inCellXfs) {
            // xf elements also occur in cellStyleXfs, but a cell's style number counts those in
            // cellXfs; taking in the others would shift the indices.
            quint64 id = 0;
            for (const auto& a : attributes) {
                if (a.name == "numFmtId" && !parseUnsigned(xml::attributeValue(a, m_scratch), &id)) {
                    // parseUnsigned() may have left a partial number, so it is set back to 0, the
                    // general format. The xf is stored all the same, because its position is the
                    // style index.
                    id = 0;
                }
            }
            m_content.xfFormat.push_back(size_t(id));
        }
    }
    void end(std::string_view name) override
    {
        if (name == "numFmts") {
            m_inFormats = false;
        } else if (name == "cellXfs") {
            m_inCellXfs = false;
        }
    }
    void text(std::string_view, bool) override {}

private:
    XlsxContent& m_content;
    bool m_inFormats = false;
    bool m_inCellXfs = false;
    std::string m_scratch;
};

// Each <si> is one string; rich-text runs are joined, phonetic runs left out.
class SharedStringsPart : public xml::Handler
{
public:
    explicit SharedStringsPart(XlsxContent& content)
        : m_content(content)
    {}

    void start(std::string_view name, const std::vector<xml::Attribute>&) override
    {
        if (name == "si") {
            m_inItem = true;
            m_text.clear();
        } else if (name == "rPh") {
            ++m_phonetic;
        } else if (name == "t" && m_inItem && m_phonetic == 0) {
            m_collecting = true;
        }
    }
    void end(std::string_view name) override
    {
        if (name == "t") {
            m_collecting = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "si" && m_inItem) {
            // Stored even when empty: cells name a shared string by its position, so a skipped
            // item would shift those after it. Runs Al and ma in one item give Alma.
            m_content.sharedStrings.push_back(m_content.sharedTexts.add(m_text));
            m_inItem = false;
        }
    }
    void text(std::string_view raw, bool literal) override
    {
        if (m_collecting) {
            xml::appendText(m_text, raw, literal);
        }
    }

private:
    XlsxContent& m_content;
    bool m_inItem = false;
    bool m_collecting = false;
    int m_phonetic = 0;
    std::string m_text;
};

// The cells of the sheet; those outside the rows asked for only count for the used range.
class SheetPart : public xml::Handler
{
public:
    SheetPart(XlsxContent& content, RowRange range)
        : m_content(content)
        , m_range(range)
    {}

    // Set on an address that cannot be right. readPart() looks at it after each piece and breaks
    // off the read; until then start() and end() ignore what still arrives.
    bool failed = false;

    void start(std::string_view name, const std::vector<xml::Attribute>& attributes) override
    {
        if (failed) {
            return;
        }
        if (!m_inData) {
            m_inData = name == "sheetData";
            return;
        }
        // Inside a cell just v, is, rPh and t matter. A formula's own text is not collected, so a
        // formula cell reads as its saved result.
        if (m_inCell) {
            if (name == "v") {
                m_collecting = Collecting::Value;
                m_value.clear();
                m_hasValue = true;
            } else if (name == "is") {
                m_inInline = true;
                m_hasInline = true;
                m_inline.clear();
            } else if (name == "rPh") {
                ++m_phonetic;
            } else if (name == "t" && m_inInline && m_phonetic == 0) {
                m_collecting = Collecting::Inline;
            }
            return;
        }
        if (name == "row") {
            // A row without an r attribute follows the one before: after row 5 comes 6. The test
            // below the loop catches that count running past the last row.
            int row = m_row + 1;
            for (const auto& a : attributes) {
                if (a.name == "r") {
                    quint64 r = 0;
                    if (!parseUnsigned(a.value, &r) || r < 1 || r > quint64(maxSheetRow)) {
                        failed = true;
                        return;
                    }
                    row = int(r);
                }
            }
            if (row > maxSheetRow) {
                failed = true;
                return;
            }
            m_row = row;
            m_nextColumn = 1;
            m_inRow = true;
        } else if (name == "c" && m_inRow) {
            m_inCell = true;
            // Defaults from position, replaced when the cell carries its own reference. That
            // reference sets the row as well, so it wins over the row element it stands in.
            m_cellRow = m_row;
            m_cellColumn = m_nextColumn;
            m_type = Type::Number;
            m_xf = 0;
            m_formatted = false;
            m_hasValue = false;
            m_hasInline = false;
            m_inInline = false;
            m_phonetic = 0;
            for (const auto& a : attributes) {
                if (a.name == "r") {
                    if (!parseCellReference(a.value, &m_cellColumn, &m_cellRow)) {
                        failed = true;
                        return;
                    }
                } else if (a.name == "t") {
                    const std::string_view t = a.value;
                    m_type = t == "s"                 ? Type::Shared
                             : t == "inlineStr"       ? Type::Inline
                             : t == "str" || t == "e" ? Type::Text
                             : t == "b"               ? Type::Boolean
                             : t == "d"               ? Type::Date
                                                      : Type::Number;
                } else if (a.name == "s") {
                    quint64 xf = 0;
                    if (parseUnsigned(a.value, &xf) && xf < 0xFFFFFFFFu) {
                        m_xf = quint32(xf);
                        m_formatted = true;
                    }
                }
            }
            if (m_cellColumn > maxSheetColumn) {
                failed = true;
                return;
            }
            m_nextColumn = m_cellColumn + 1;
        }
    }

    void end(std::string_view name) override
    {
        if (failed || !m_inData) {
            return;
        }
        if (m_inCell) {
            if (name == "v" || name == "t") {
                m_collecting = Collecting::None;
            } else if (name == "is") {
                m_inInline = false;
            } else if (name == "rPh") {
                --m_phonetic;
            } else if (name == "c") {
                m_inCell = false;
                m_collecting = Collecting::None;
                commit();
            }
            return;
        }
        if (name == "row") {
            m_inRow = false;
        } else if (name == "sheetData") {
            m_inData = false;
        }
    }

    void text(std::string_view raw, bool literal) override
    {
        if (m_collecting == Collecting::Value) {
            xml::appendText(m_value, raw, literal);
        } else if (m_collecting == Collecting::Inline) {
            xml::appendText(m_inline, raw, literal);
        }
    }

    // The cells in key order, the last of two at one address winning.
    void finish()
    {
        auto& cells = m_content.cells;
        if (m_sorted) {
            return;
        }
        // Stable, so cells with one address keep their file order; the loop then drops each cell
        // whose successor has the same key. Keys 5, 5, 9 keep the second 5 and the 9.
        std::stable_sort(
            cells.begin(), cells.end(), [](const StoredCell& a, const StoredCell& b) { return a.key < b.key; });
        size_t kept = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i + 1 < cells.size() && cells[i + 1].key == cells[i].key) {
                continue;
            }
            cells[kept++] = cells[i];
        }
        cells.resize(kept);
    }

private:
    enum class Type { Number, Shared, Inline, Text, Boolean, Date };
    enum class Collecting { None, Value, Inline };

    void commit()
    {
        StoredCell c;
        if (m_hasInline) {
            c.kind = StoredCell::OwnText;
        } else if (!m_hasValue) {
            return; // a styled cell without a value stays empty
        } else {
            switch (m_type) {
            case Type::Shared: {
                quint64 index = 0;
                c.kind = StoredCell::SharedText;
                // An index that is no number must not fall back to 0, which would show the first
                // shared string.
                c.ref = parseUnsigned(m_value, &index) ? index : noSharedString;
                break;
            }
            case Type::Inline:
            case Type::Text:
                c.kind = StoredCell::OwnText;
                break;
            case Type::Boolean:
                c.kind = StoredCell::Number;
                c.number = trimmed(m_value) == "1" ? 1 : 0;
                break;
            case Type::Date: {
                const QDateTime dt = QDateTime::fromString(
                    QString::fromUtf8(trimmed(m_value).data(), qsizetype(trimmed(m_value).size())), Qt::ISODate);
                c.kind = StoredCell::DateTime;
                c.number = dt.isValid() ? double(QDate(1899, 12, 30).daysTo(dt.date()))
                                              + dt.time().msecsSinceStartOfDay() / 86400000.0
                                        : 0;
                break;
            }
            case Type::Number:
                // Returns before the used range is touched, so a blank value does not make the
                // sheet larger.
                if (trimmed(m_value).empty()) {
                    return;
                }
                c.kind = StoredCell::Number;
                // 1e999 and abc both fail here: what cannot be a finite number is kept as text,
                // and ref takes the place of number further down.
                if (!parseNumber(m_value, &c.number)) {
                    c.kind = StoredCell::OwnText; // not a number: what it says
                }
                break;
            }
        }
        // The used range grows before the row test: with rows 1 to 10 asked for, a cell in row 500
        // sets lastRow to 500 but is not stored.
        m_content.lastRow = std::max(m_content.lastRow, m_cellRow);
        m_content.lastColumn = std::max(m_content.lastColumn, m_cellColumn);
        if (m_cellRow < m_range.first || m_cellRow > m_range.last) {
            return;
        }
        // Added after the row test, so texts outside the range take up no room in ownTexts.
        if (c.kind == StoredCell::OwnText) {
            c.ref = m_content.ownTexts.add(m_hasInline ? m_inline : m_value);
        }
        c.key = cellKey(m_cellRow, m_cellColumn);
        c.xf = m_xf;
        c.formatted = m_formatted;
        auto& cells = m_content.cells;
        // An equal key counts as out of order too, so that finish() gets to drop the earlier of
        // the two.
        if (!cells.empty() && cells.back().key >= c.key) {
            m_sorted = false;
        }
        cells.push_back(c);
    }

    XlsxContent& m_content;
    RowRange m_range;
    bool m_inData = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inInline = false;
    bool m_hasValue = false;
    bool m_hasInline = false;
    bool m_formatted = false;
    bool m_sorted = true;
    int m_phonetic = 0;
    int m_row = 0;
    int m_nextColumn = 1;
    int m_cellRow = 0;
    int m_cellColumn = 0;
    quint32 m_xf = 0;
    Type m_type = Type::Number;
    Collecting m_collecting = Collecting::None;
    std::string m_value;
    std::string m_inline;
};

OpenFailure failureOf(ZipArchive::Status s)
{
    switch (s) {
    case ZipArchive::Status::Ok:
        return OpenFailure::None;
    case ZipArchive::Status::TooLarge:
        return OpenFailure::TooLarge;
    case ZipArchive::Status::Unsupported:
        return OpenFailure::Unsupported;
    case ZipArchive::Status::NotZip:
    case ZipArchive::Status::Damaged:
    case ZipArchive::Status::Stopped:
        break;
    }
    return OpenFailure::Damaged;
}

// One XML part through its handler: the part's bytes straight into the scanner.
OpenFailure
readPart(ZipArchive& zip, const std::string& name, xml::Handler& handler, const bool* handlerFailed = nullptr)
{
    xml::Scanner scanner(handler);
    // False from the callback asks for an early end, on malformed XML or once the handler has
    // failed. The flag comes as a pointer so that its current state is seen after each piece.
    const ZipArchive::Status s = zip.read(
        name, [&](std::string_view piece) { return scanner.feed(piece) && !(handlerFailed && *handlerFailed); });
    if (s != ZipArchive::Status::Ok) {
        return failureOf(s);
    }
    if (!scanner.finish() || (handlerFailed && *handlerFailed)) {
        return OpenFailure::Damaged;
    }
    return OpenFailure::None;
}

// A relationship's target as a part name, relative to the folder of the part that names it;
// empty when it leaves the package (an address, or ".." above its root).
std::string resolveTarget(const std::string& sourceFolder, std::string_view target)
{
    if (target.empty()) {
        return {};
    }
    const size_t colon = target.find(':');
    // A colon ahead of any slash marks a scheme: mailto:x is refused, while sheets/a:b.xml is
    // kept, since its slash comes first.
    if (colon != std::string_view::npos && target.find('/') > colon) {
        return {}; // a URI with a scheme: outside the package
    }
    std::string decoded;
    for (size_t i = 0; i < target.size(); ++i) {
        const auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        // Decoded before the path is split, so an encoded dot or slash takes part in the ..
        // handling below like a plain one. A % without two hex digits is kept as it stands.
        if (target[i] == '%' && i + 2 < target.size() && hex(target[i + 1]) >= 0 && hex(target[i + 2]) >= 0) {
            decoded += char(hex(target[i + 1]) * 16 + hex(target[i + 2]));
            i += 2;
        } else {
            decoded += target[i] == '\\' ? '/' : target[i];
        }
    }
    // A leading slash means the package root, otherwise the path starts at sourceFolder: from xl/,
    // worksheets/sheet1.xml gives xl/worksheets/sheet1.xml and /xl/styles.xml gives xl/styles.xml.
    // decoded cannot be empty here, as target was not.
    const std::string path = decoded.front() == '/' ? decoded.substr(1) : sourceFolder + decoded;
    std::vector<std::string_view> parts;
    std::string_view rest = path;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // From xl/, ../a.xml gives a.xml, while ../../a.xml climbs above the root and gives
            // the empty name.
            if (parts.empty()) {
                return {};
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) {
            out += '/';
        }
        out += p;
    }
    return out;
}

std::string folderOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    // Keeps the slash, so a name can be appended directly: xl/workbook.xml gives xl/, a part in
    // the root gives an empty folder.
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

OpenResult openXlsx(const unsigned char* data, qint64 size, RowRange range)
{
    OpenResult result;
    ZipArchive zip;
    const ZipArchive::Status opened = zip.open(data, size);
    if (opened != ZipArchive::Status::Ok) {
        // Part names stand uncompressed in a zip, so a broken archive that still shows this one is
        // taken for a damaged workbook rather than for some other file.
        const bool namesWorkbook =
            std::string_view(reinterpret_cast<const char*>(data), size_t(size)).find("xl/workbook")
            != std::string_view::npos;
        result.failure = opened == ZipArchive::Status::TooLarge      ? OpenFailure::TooLarge
                         : opened == ZipArchive::Status::Unsupported ? OpenFailure::Unsupported
                         : namesWorkbook                             ? OpenFailure::Damaged
                                                                     : OpenFailure::NotWorkbook;
        return result;
    }
    // OpenDocument files are zips too and name their kind in the mimetype part; Unsupported leads
    // to a message that asks for XLSX or XLS.
    if (zip.contains("mimetype")) {
        std::string mimetype;
        if (zip.readAll("mimetype", &mimetype, 4096) == ZipArchive::Status::Ok
            && mimetype.find("opendocument") != std::string::npos) {
            result.failure = OpenFailure::Unsupported;
            return result;
        }
    }
    // The workbook part, as the package's relationships name it.
    std::string workbookPath;
    if (zip.contains("_rels/.rels")) {
        RelationshipsPart packageRels;
        if (readPart(zip, "_rels/.rels", packageRels) == OpenFailure::None) {
            if (const Relationship* r = packageRels.byType("/officeDocument"); r && !r->external) {
                workbookPath = ZipArchive::normalName(resolveTarget(std::string(), r->target));
            }
        }
    }
    // Package relationships that are missing, unreadable or lead nowhere are not fatal yet: the
    // usual place is tried before the file is refused.
    if (workbookPath.empty() || !zip.contains(workbookPath)) {
        workbookPath = "xl/workbook.xml";
    }
    if (!zip.contains(workbookPath)) {
        result.failure = OpenFailure::NotWorkbook;
        return result;
    }
    if (workbookPath.ends_with(".bin")) {
        result.failure = OpenFailure::Unsupported; // a binary workbook (.xlsb)
        return result;
    }
    WorkbookPart workbook;
    if (const OpenFailure f = readPart(zip, workbookPath, workbook); f != OpenFailure::None) {
        // If the root was read and is not workbook, the file is another kind of document, and that
        // answer is preferred to the parse error.
        result.failure = workbook.rootSeen && !workbook.isWorkbook ? OpenFailure::NotWorkbook : f;
        return result;
    }
    if (!workbook.isWorkbook) {
        result.failure = OpenFailure::NotWorkbook;
        return result;
    }
    // Without its first sheet a workbook is damaged, not empty.
    const std::string folder = folderOf(workbookPath);
    // For xl/workbook.xml this is xl/_rels/workbook.xml.rels.
    const std::string relsPath = folder + "_rels/" + workbookPath.substr(folder.size()) + ".rels";
    RelationshipsPart rels;
    if (workbook.firstSheetId.empty() || !zip.contains(relsPath)) {
        result.failure = OpenFailure::Damaged;
        return result;
    }
    if (const OpenFailure f = readPart(zip, relsPath, rels); f != OpenFailure::None) {
        result.failure = f;
        return result;
    }
    const Relationship* sheetRel = rels.byId(workbook.firstSheetId);
    const std::string sheetPath =
        sheetRel && !sheetRel->external ? resolveTarget(folder, sheetRel->target) : std::string();
    if (sheetPath.empty() || !zip.contains(sheetPath)) {
        result.failure = OpenFailure::Damaged;
        return result;
    }

    auto content = std::make_unique<XlsxContent>();
    content->origin = workbook.date1904 ? DateOrigin::Excel1904 : DateOrigin::Excel1900;
    // Both parts are optional: without styles no number turns into a date. One that is named but
    // missing means damage. Stored cells keep plain indices, so reading these parts before or
    // after the sheet makes no difference to the result.
    for (const char* type : {"/styles", "/sharedStrings"}) {
        const Relationship* r = rels.byType(type);
        if (!r) {
            continue;
        }
        const std::string path = r->external ? std::string() : resolveTarget(folder, r->target);
        if (path.empty() || !zip.contains(path)) {
            result.failure = OpenFailure::Damaged;
            return result;
        }
        StylesPart styles(*content);
        SharedStringsPart strings(*content);
        xml::Handler& handler = std::string_view(type) == "/styles" ? static_cast<xml::Handler&>(styles) : strings;
        if (const OpenFailure f = readPart(zip, path, handler); f != OpenFailure::None) {
            result.failure = f;
            return result;
        }
    }
    SheetPart sheet(*content, range);
    if (const OpenFailure f = readPart(zip, sheetPath, sheet, &sheet.failed); f != OpenFailure::None) {
        result.failure = f;
        return result;
    }
    sheet.finish();
    result.workbook = std::make_unique<XlsxWorkbook>(std::move(content));
    return result;
}

} // namespace

OpenResult openWorkbook(const QString& path, RowRange rows)
{
    OpenResult result;
    // Whatever throws on the way, such as memory running out on a huge file, becomes Damaged
    // without a workbook.
    try {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists() || !info.isFile()) {
            result.failure = OpenFailure::NotFound;
            return result;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.failure = OpenFailure::NotFound;
            return result;
        }
        // The content decides, not the extension, so a renamed file still opens. An empty file
        // matches neither signature and ends as NotWorkbook.
        const QByteArray head = file.read(8);
        static const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        if (head == ole2) {
            // A password-protected .xlsx is an OLE2 file holding the encrypted package.
            file.seek(0);
            const QByteArray content = file.readAll();
            // Names inside an OLE2 file are UTF-16, so the search is for the literal's bytes: 16
            // characters, 32 bytes, with the 2-byte terminator cut off.
            static const QByteArray encrypted = QByteArray::fromRawData(
                reinterpret_cast<const char*>(u"EncryptedPackage"), int(sizeof(u"EncryptedPackage") - 2));
            if (content.contains(encrypted)) {
                result.failure = OpenFailure::PasswordProtected;
                return result;
            }
            file.close();
            return openXls(path, rows);
        }
        if (head.startsWith("PK\x03\x04")) {
            // Mapped rather than read: only the parts asked for are ever touched.
            const qint64 size = file.size();
            // The mapping lasts as long as file, which outlives the call. XlsxContent holds its
            // own copies, so the returned workbook needs neither the mapping nor the file.
            if (const uchar* mapped = file.map(0, size)) {
                return openXlsx(mapped, size, rows);
            }
            file.seek(0);
            const QByteArray content = file.readAll();
            return openXlsx(reinterpret_cast<const unsigned char*>(content.constData()), content.size(), rows);
        }
        result.failure = OpenFailure::NotWorkbook;
    } catch (...) {
        result.workbook.reset();
        result.failure = OpenFailure::Damaged;
    }
    return result;
}

QString openFailureText(OpenFailure failure, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    switch (failure) {
    case OpenFailure::None:
        return {};
    case OpenFailure::NotFound:
        return u"A(z) \"%1\" fájl nem található!"_s.arg(name);
    case OpenFailure::NotWorkbook:
        return u"A(z) \"%1\" fájl nem Excel munkafüzet (XLS vagy XLSX)!"_s.arg(name);
    case OpenFailure::Damaged:
        return u"A(z) \"%1\" Excel fájl sérült, nem olvasható be!"_s.arg(name);
    case OpenFailure::TooLarge:
        return u"A(z) \"%1\" Excel fájl kibontott tartalma túl nagy, nem olvasható be!"_s.arg(name);
    case OpenFailure::PasswordProtected:
        return u"A(z) \"%1\" Excel fájl jelszóval védett! Mentse el jelszó nélkül, majd próbálja újra!"_s.arg(name);
    case OpenFailure::Unsupported:
        return u"A(z) \"%1\" fájl formátuma nem támogatott! Mentse el XLSX vagy XLS formátumban!"_s.arg(name);
    }
    return {};
}

int columnIndex(QStringView letters)
{
    // 0 means no column, as indices start at 1. Three letters reach ZZZ = 18278, past the sheet's
    // 16384, so a result above 0 need not lie on the sheet.
    if (letters.isEmpty() || letters.size() > 3) {
        return 0;
    }
    int index = 0;
    for (const QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z') {
            return 0;
        }
        index = index * 26 + (u - u'A' + 1);
    }
    return index;
}

QString columnLetters(int index)
{
    QString letters;
    while (index > 0) {
        // There is no zero digit, hence the - 1 at both steps: 28 gives rest 1 = B and index 1,
        // then A, so AB; 26 gives Z and stops. An index of 0 or less gives an empty text.
        const int rest = (index - 1) % 26;
        letters.prepend(QChar(u'A' + rest));
        index = (index - 1) / 26;
    }
    return letters;
}

QDateTime serialToDateTime(double serial, DateOrigin origin)
{
    // The bound lets in the last day, 9999-12-31 in the 1900 system, yet .99999 of a day is
    // 86399.1 seconds, so rounding cannot push it into the next. Negative, infinite and NaN
    // serials give an invalid result.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999) {
        return {};
    }
    // Whole seconds, so a time like 0.9999999 rounds into the next day, not to 23:59:59.999.
    const qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 days = seconds / 86400;
    const int secondOfDay = int(seconds % 86400);
    if (origin == DateOrigin::Excel1900) {
        // Serial 0 is a bare time of day in the 1900 system and has no date; in the 1904 system it
        // is 1904-01-01.
        if (days < 1) {
            return {};
        }
        if (days < 61) {
            // Before the phantom 1900-02-29 the serials run one ahead.
            days += 1;
            // Serial 59 becomes 60, 1900-02-28; serial 60 becomes 61 and is refused, since that
            // day never was. From 61 on nothing is added, and 61 is 1900-03-01.
            if (days == 61) {
                return {};
            }
        }
    }
    return QDateTime(originDay(origin).addDays(days), QTime(0, 0).addSecs(secondOfDay));
}

std::optional<QDate> textToDate(const QString& text)
{
    // Year first with four digits, then points or hyphens: 2024.03.15., 2024. 3. 15 and 2024-03-15
    // 13:45 match, 15.03.2024 does not. A time after the date is checked for its shape alone and
    // dropped. The pattern is static, so it is built once.
    static const QRegularExpression pattern(
        u"^\\s*(\\d{4})(?:\\.\\s*|-)(\\d{1,2})(?:\\.\\s*|-)(\\d{1,2})\\.?(?:\\s+\\d{1,2}:\\d{2}(?::\\d{2})?)?\\s*$"_s);
    const auto m = pattern.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // One kind of separator throughout: "2024-03.15" is no date.
    const QString whole = m.captured(0);
    if (whole.contains(u'-') && whole.section(u' ', 0, 0).contains(u'.')) {
        return std::nullopt;
    }
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern lets 2024.02.30 through; the calendar refuses it here.
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

} // namespace spreadsheet
