#include "spreadsheet/workbookreader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <freexl.h>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <cctype>
#include <cmath>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace spreadsheet {

namespace {

QDate originDay(DateOrigin origin)
{
    return origin == DateOrigin::Excel1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
}

// The serial a date has in the workbook's system (1900: day 60 is the phantom 1900-02-29).
double dateToSerial(const QDateTime& dt, DateOrigin origin)
{
    double serial = double(originDay(origin).daysTo(dt.date()));
    if (origin == DateOrigin::Excel1900 && serial < 61) {
        serial -= 1;
    }
    return serial + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// FreeXL's "2024-03-15" or "2024-03-15 13:45:00", read digit by digit (many thousand cells).
QDateTime isoDateTime(const char* text)
{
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
    ~XlsWorkbook() override { freexl_close(m_handle); }

    Cell cell(int column, int row) const override
    {
        Cell c;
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
    result.workbook = std::make_unique<XlsWorkbook>(handle, origin, int(rows), int(columns), range);
    return result;
}

// ----- .xlsx through liborcus's import interface ----------------------------------------

namespace oss = orcus::spreadsheet;

// The number formats that show a date: the built-in ones, and custom codes with a day,
// month or year outside quotes and brackets.
bool isDateFormatCode(std::string_view code)
{
    bool quoted = false;
    int bracket = 0;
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
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

struct RawCell
{
    enum Kind : unsigned char { Number, SharedText, OwnText, DateTime } kind = Number;
    double number = 0;
    size_t index = 0; // shared string, or own text
    size_t xf = 0;
    bool formatted = false;
};

class XlsxData;

class SharedStrings : public oss::iface::import_shared_strings
{
public:
    std::vector<std::string> strings;
    std::unordered_map<std::string, size_t> lookup;
    std::string segments;

    size_t append(std::string_view s) override
    {
        strings.emplace_back(s);
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override
    {
        auto it = lookup.find(std::string(s));
        if (it != lookup.end()) {
            return it->second;
        }
        const size_t i = append(s);
        lookup.emplace(std::string(s), i);
        return i;
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(oss::color_elem_t, oss::color_elem_t, oss::color_elem_t, oss::color_elem_t) override {}
    void append_segment(std::string_view s) override { segments.append(s); }
    size_t commit_segments() override
    {
        const size_t i = append(segments);
        segments.clear();
        return i;
    }
};

// Only the number formats matter: they tell a date from a number.
class Styles : public oss::iface::import_styles
{
public:
    std::unordered_map<size_t, bool> customIsDate; // number format id -> shows a date
    std::vector<size_t> xfFormat;                  // cell xf -> number format id
    size_t pendingId = 0;
    std::string pendingCode;
    size_t pendingXfFormat = 0;

    bool xfIsDate(size_t xf) const
    {
        if (xf >= xfFormat.size()) {
            return false;
        }
        const size_t id = xfFormat[xf];
        const auto it = customIsDate.find(id);
        return it != customIsDate.end() ? it->second : isBuiltinDateFormat(id);
    }

    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(oss::underline_t) override {}
    void set_font_underline_width(oss::underline_width_t) override {}
    void set_font_underline_mode(oss::underline_mode_t) override {}
    void set_font_underline_type(oss::underline_type_t) override {}
    void set_font_underline_color(oss::color_elem_t, oss::color_elem_t, oss::color_elem_t, oss::color_elem_t) override
    {}
    void set_font_color(oss::color_elem_t, oss::color_elem_t, oss::color_elem_t, oss::color_elem_t) override {}
    void set_strikethrough_style(oss::strikethrough_style_t) override {}
    void set_strikethrough_type(oss::strikethrough_type_t) override {}
    void set_strikethrough_width(oss::strikethrough_width_t) override {}
    void set_strikethrough_text(oss::strikethrough_text_t) override {}
    size_t commit_font() override { return 0; }
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(oss::fill_pattern_t) override {}
    void set_fill_fg_color(oss::color_elem_t, oss::color_elem_t, oss::color_elem_t, oss::color_elem_t) override {}
    void set_fill_bg_color(oss::color_elem_t, oss::color_elem_t, oss::color_elem_t, oss::color_elem_t) override {}
    size_t commit_fill() override { return 0; }
    void set_border_count(size_t) override {}
    void set_border_style(oss::border_direction_t, oss::border_style_t) override {}
    void set_border_color(
        oss::border_direction_t, oss::color_elem_t, oss::color_elem_t, oss::color_elem_t, oss::color_elem_t) override
    {}
    void set_border_width(oss::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return 0; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return 0; }
    void set_number_format_count(size_t) override {}
    void set_number_format_identifier(size_t id) override { pendingId = id; }
    void set_number_format_code(std::string_view s) override { pendingCode = std::string(s); }
    size_t commit_number_format() override
    {
        customIsDate[pendingId] = isDateFormatCode(pendingCode);
        pendingCode.clear();
        return pendingId;
    }
    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_number_format(size_t index) override { pendingXfFormat = index; }
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(oss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(oss::ver_alignment_t) override {}
    size_t commit_cell_xf() override
    {
        xfFormat.push_back(pendingXfFormat);
        pendingXfFormat = 0;
        return xfFormat.size() - 1;
    }
    size_t commit_cell_style_xf() override
    {
        pendingXfFormat = 0;
        return 0;
    }
    size_t commit_dxf() override
    {
        pendingXfFormat = 0;
        return 0;
    }
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return 0; }
};

class GlobalSettings : public oss::iface::import_global_settings
{
public:
    DateOrigin origin = DateOrigin::Excel1900;
    void set_origin_date(int year, int, int) override
    {
        origin = year == 1904 ? DateOrigin::Excel1904 : DateOrigin::Excel1900;
    }
    void set_default_formula_grammar(oss::formula_grammar_t g) override { grammar = g; }
    oss::formula_grammar_t get_default_formula_grammar() const override { return grammar; }
    void set_character_set(orcus::character_set_t) override {}

private:
    oss::formula_grammar_t grammar = oss::formula_grammar_t::xlsx;
};

class Sheet;

class Formula : public oss::iface::import_formula
{
public:
    explicit Formula(Sheet& sheet)
        : m_sheet(sheet)
    {}
    void set_position(oss::row_t row, oss::col_t col) override
    {
        m_row = row;
        m_col = col;
        m_kind = None;
    }
    void set_formula(oss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override
    {
        m_kind = Text;
        m_text = std::string(value);
    }
    void set_result_value(double value) override
    {
        m_kind = Value;
        m_value = value;
    }
    void set_result_bool(bool value) override
    {
        m_kind = Value;
        m_value = value ? 1 : 0;
    }
    void set_result_empty() override { m_kind = None; }
    void commit() override;

private:
    enum Kind { None, Value, Text } m_kind = None;
    Sheet& m_sheet;
    oss::row_t m_row = 0;
    oss::col_t m_col = 0;
    double m_value = 0;
    std::string m_text;
};

class Sheet : public oss::iface::import_sheet
{
public:
    Sheet(RowRange range, SharedStrings& strings)
        : m_range(range)
        , m_strings(strings)
        , m_formula(*this)
    {}

    std::unordered_map<quint64, RawCell> cells;
    std::vector<std::string> ownTexts;
    int lastRow = 0;
    int lastColumn = 0;

    static quint64 key(oss::row_t row, oss::col_t col) { return (quint64(quint32(row)) << 20) | quint32(col); }

    // Rows outside the range asked for are counted for the used range but not kept.
    RawCell* slot(oss::row_t row, oss::col_t col)
    {
        if (row < 0 || col < 0) {
            return nullptr;
        }
        lastRow = std::max(lastRow, int(row) + 1);
        lastColumn = std::max(lastColumn, int(col) + 1);
        if (int(row) + 1 < m_range.first || int(row) + 1 > m_range.last) {
            return nullptr;
        }
        RawCell& c = cells[key(row, col)];
        const size_t xf = c.xf;
        const bool formatted = c.formatted;
        c = RawCell{};
        c.xf = xf;
        c.formatted = formatted;
        return &c;
    }
    void setText(oss::row_t row, oss::col_t col, std::string_view s)
    {
        if (RawCell* c = slot(row, col)) {
            c->kind = RawCell::OwnText;
            ownTexts.emplace_back(s);
            c->index = ownTexts.size() - 1;
        }
    }
    void setNumber(oss::row_t row, oss::col_t col, double v)
    {
        if (RawCell* c = slot(row, col)) {
            c->kind = RawCell::Number;
            c->number = v;
        }
    }

    oss::iface::import_formula* get_formula() override { return &m_formula; }
    void set_auto(oss::row_t row, oss::col_t col, std::string_view s) override { setText(row, col, s); }
    void set_string(oss::row_t row, oss::col_t col, oss::string_id_t sindex) override
    {
        if (RawCell* c = slot(row, col)) {
            c->kind = RawCell::SharedText;
            c->index = sindex;
        }
    }
    void set_value(oss::row_t row, oss::col_t col, double value) override { setNumber(row, col, value); }
    void set_bool(oss::row_t row, oss::col_t col, bool value) override { setNumber(row, col, value ? 1 : 0); }
    void set_date_time(
        oss::row_t row, oss::col_t col, int year, int month, int day, int hour, int minute, double second) override
    {
        if (RawCell* c = slot(row, col)) {
            const QDateTime dt(QDate(year, month, day), QTime(hour, minute, int(second)));
            c->kind = RawCell::DateTime;
            c->number = dt.isValid() ? double(QDate(1899, 12, 30).daysTo(dt.date()))
                                           + dt.time().msecsSinceStartOfDay() / 86400000.0
                                     : 0;
        }
    }
    void set_format(oss::row_t row, oss::col_t col, size_t xf_index) override
    {
        if (row < 0 || col < 0 || int(row) + 1 < m_range.first || int(row) + 1 > m_range.last) {
            return;
        }
        auto it = cells.find(key(row, col));
        if (it == cells.end()) {
            // A styled cell without a value stays empty; its format waits for a value.
            it = cells.emplace(key(row, col), RawCell{}).first;
            it->second.kind = RawCell::OwnText;
            it->second.index = size_t(-1);
        }
        it->second.xf = xf_index;
        it->second.formatted = true;
    }
    void set_format(
        oss::row_t row_start, oss::col_t col_start, oss::row_t row_end, oss::col_t col_end, size_t xf_index) override
    {
        // Ranges of formats come from column and row styles, which give no cell a value.
        Q_UNUSED(row_start);
        Q_UNUSED(col_start);
        Q_UNUSED(row_end);
        Q_UNUSED(col_end);
        Q_UNUSED(xf_index);
    }
    void fill_down_cells(oss::row_t src_row, oss::col_t src_col, oss::row_t range_size) override
    {
        const auto it = cells.find(key(src_row, src_col));
        if (it == cells.end()) {
            return;
        }
        const RawCell source = it->second;
        for (oss::row_t r = src_row + 1; r <= src_row + range_size; ++r) {
            if (RawCell* c = slot(r, src_col)) {
                *c = source;
            }
        }
    }
    oss::range_size_t get_sheet_size() const override
    {
        oss::range_size_t size;
        size.rows = 1048576;
        size.columns = 16384;
        return size;
    }

private:
    RowRange m_range;
    SharedStrings& m_strings;
    Formula m_formula;
};

void Formula::commit()
{
    if (m_kind == Value) {
        m_sheet.setNumber(m_row, m_col, m_value);
    } else if (m_kind == Text) {
        m_sheet.setText(m_row, m_col, m_text);
    }
}

// Cell addresses ("B7", "$B$7", "A1:C3") of the sheet parts, zero-based.
class ReferenceResolver : public oss::iface::import_reference_resolver
{
public:
    oss::src_address_t resolve_address(std::string_view address) override
    {
        oss::src_address_t a{0, 0, 0};
        size_t i = 0;
        int column = 0;
        int row = 0;
        if (i < address.size() && address[i] == '$') {
            ++i;
        }
        for (; i < address.size() && std::isalpha(static_cast<unsigned char>(address[i])); ++i) {
            column = column * 26 + (std::toupper(static_cast<unsigned char>(address[i])) - 'A' + 1);
        }
        if (i < address.size() && address[i] == '$') {
            ++i;
        }
        for (; i < address.size() && std::isdigit(static_cast<unsigned char>(address[i])); ++i) {
            row = row * 10 + (address[i] - '0');
        }
        if (column < 1 || row < 1 || i != address.size() || column > 16384 || row > 1048576) {
            throw std::invalid_argument("bad cell address");
        }
        a.row = row - 1;
        a.column = column - 1;
        return a;
    }
    oss::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        oss::src_range_t r;
        r.first = resolve_address(range.substr(0, colon));
        r.last = colon == std::string_view::npos ? r.first : resolve_address(range.substr(colon + 1));
        return r;
    }
};

class Factory : public oss::iface::import_factory
{
public:
    explicit Factory(RowRange range)
        : m_range(range)
    {}
    SharedStrings strings;
    Styles styles;
    GlobalSettings settings;
    std::unique_ptr<Sheet> first;
    int sheetCount = 0;

    oss::iface::import_global_settings* get_global_settings() override { return &settings; }
    oss::iface::import_shared_strings* get_shared_strings() override { return &strings; }
    oss::iface::import_styles* get_styles() override { return &styles; }
    oss::iface::import_reference_resolver* get_reference_resolver(oss::formula_ref_context_t) override
    {
        return &m_resolver;
    }
    oss::iface::import_sheet* append_sheet(oss::sheet_t sheet_index, std::string_view name) override
    {
        ++sheetCount;
        Sheet* sheet = nullptr;
        if (sheet_index == 0 && !first) {
            first = std::make_unique<Sheet>(m_range, strings);
            sheet = first.get();
        } else {
            // Later sheets are read past: only the first one is imported.
            m_others.push_back(std::make_unique<Sheet>(RowRange{1, 0}, strings));
            sheet = m_others.back().get();
        }
        m_names.emplace(std::string(name), sheet);
        return sheet;
    }
    oss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        const auto it = m_names.find(std::string(name));
        return it == m_names.end() ? nullptr : it->second;
    }
    oss::iface::import_sheet* get_sheet(oss::sheet_t sheet_index) override
    {
        if (sheet_index == 0) {
            return first.get();
        }
        const size_t i = size_t(sheet_index) - 1;
        return i < m_others.size() ? m_others[i].get() : nullptr;
    }
    void finalize() override {}

private:
    RowRange m_range;
    std::vector<std::unique_ptr<Sheet>> m_others;
    std::unordered_map<std::string, Sheet*> m_names;
    ReferenceResolver m_resolver;
};

class XlsxWorkbook : public Workbook
{
public:
    explicit XlsxWorkbook(std::unique_ptr<Factory> factory)
        : m_factory(std::move(factory))
    {}

    Cell cell(int column, int row) const override
    {
        Cell c;
        const Sheet* sheet = m_factory->first.get();
        if (!sheet || column < 1 || row < 1) {
            return c;
        }
        const auto it = sheet->cells.find(Sheet::key(row - 1, column - 1));
        if (it == sheet->cells.end()) {
            return c;
        }
        const RawCell& raw = it->second;
        switch (raw.kind) {
        case RawCell::SharedText:
            if (raw.index < m_factory->strings.strings.size()) {
                c.kind = Cell::Kind::Text;
                c.text = QString::fromStdString(m_factory->strings.strings[raw.index]);
            }
            break;
        case RawCell::OwnText:
            if (raw.index < sheet->ownTexts.size()) {
                c.kind = Cell::Kind::Text;
                c.text = QString::fromStdString(sheet->ownTexts[raw.index]);
            }
            break;
        case RawCell::Number:
            c.kind = Cell::Kind::Number;
            c.number = raw.number;
            if (raw.formatted && m_factory->styles.xfIsDate(raw.xf)) {
                c.dateTime = serialToDateTime(raw.number, dateOrigin());
                if (c.dateTime.isValid()) {
                    c.kind = Cell::Kind::Date;
                }
            }
            break;
        case RawCell::DateTime:
            // An ISO date cell: its serial is kept in the 1900 system.
            c.number = raw.number;
            c.dateTime = serialToDateTime(raw.number, DateOrigin::Excel1900);
            c.kind = c.dateTime.isValid() ? Cell::Kind::Date : Cell::Kind::Empty;
            break;
        }
        return c;
    }
    DateOrigin dateOrigin() const override { return m_factory->settings.origin; }
    int lastRow() const override { return m_factory->first ? m_factory->first->lastRow : 0; }
    int lastColumn() const override { return m_factory->first ? m_factory->first->lastColumn : 0; }

private:
    std::unique_ptr<Factory> m_factory;
};

// The part of the workbook's first sheet, through the workbook's relationships.
QString firstSheetPart(const orcus::zip_archive& archive, const QByteArray& workbookXml)
{
    static const QRegularExpression sheet(u"<(?:\\w+:)?sheet\\b[^>]*\\br:id\\s*=\\s*[\"']([^\"']+)[\"']"_s);
    const auto m = sheet.match(QString::fromUtf8(workbookXml));
    if (!m.hasMatch()) {
        return {};
    }
    std::vector<unsigned char> rels;
    if (!archive.read_file_entry("xl/_rels/workbook.xml.rels", rels)) {
        return {};
    }
    const QString relsXml = QString::fromUtf8(reinterpret_cast<const char*>(rels.data()), qsizetype(rels.size()));
    for (QXmlStreamReader x(relsXml); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship"
            && x.attributes().value(u"Id"_s) == m.captured(1)) {
            QString target = x.attributes().value(u"Target"_s).toString();
            if (target.startsWith(u'/')) {
                return target.mid(1);
            }
            return u"xl/"_s + target;
        }
    }
    return {};
}

// Cells written as inline strings: <c r="A2" t="inlineStr"><is><t>text</t></is></c>, with
// rich-text runs joined.
void readInlineStrings(const QByteArray& sheetXml, Sheet& sheet)
{
    QXmlStreamReader x(sheetXml);
    int row = -1;
    int column = -1;
    bool inInline = false;
    QString text;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (x.name() == u"c") {
                inInline = x.attributes().value(u"t"_s) == u"inlineStr";
                if (inInline) {
                    const auto ref = x.attributes().value(u"r"_s);
                    qsizetype i = 0;
                    while (i < ref.size() && ref[i].isLetter()) {
                        ++i;
                    }
                    column = columnIndex(ref.left(i)) - 1;
                    row = ref.mid(i).toInt() - 1;
                    text.clear();
                }
            } else if (inInline && x.name() == u"t") {
                text += x.readElementText();
            }
        } else if (token == QXmlStreamReader::EndElement && x.name() == u"c" && inInline) {
            if (row >= 0 && column >= 0) {
                sheet.setText(row, column, text.toStdString());
            }
            inInline = false;
        }
    }
}

OpenResult openXlsx(const QByteArray& content, RowRange range)
{
    OpenResult result;
    // The archive first: whether it holds a workbook at all, and its date system, which the
    // import interface does not pass on.
    bool date1904 = false;
    QByteArray firstSheetXml;
    try {
        orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(content.constData()),
                                              size_t(content.size()));
        orcus::zip_archive archive(&stream);
        archive.load();
        std::vector<unsigned char> entry;
        if (archive.read_file_entry("mimetype", entry)
            && std::string_view(reinterpret_cast<const char*>(entry.data()), entry.size()).find("opendocument")
                   != std::string_view::npos) {
            result.failure = OpenFailure::Unsupported;
            return result;
        }
        entry.clear();
        if (!archive.read_file_entry("xl/workbook.xml", entry)) {
            result.failure = OpenFailure::NotWorkbook;
            return result;
        }
        const QByteArray workbookXml(reinterpret_cast<const char*>(entry.data()), qsizetype(entry.size()));
        static const QRegularExpression flag(
            u"<(?:\\w+:)?workbookPr\\b[^>]*\\bdate1904\\s*=\\s*[\"'](?:1|true)[\"']"_s);
        date1904 = flag.match(QString::fromUtf8(workbookXml)).hasMatch();
        // The import interface passes no inline strings (the form streaming writers use), so
        // the first sheet's part is kept to read them from.
        const QString sheetPath = firstSheetPart(archive, workbookXml);
        // Every XML part must be well-formed before the import parser sees it: that parser
        // stops the program on some damaged input instead of reporting it.
        for (size_t i = 0; i < archive.get_file_entry_count(); ++i) {
            const std::string_view name = archive.get_file_entry_name(i);
            if (!(name.ends_with(".xml") || name.ends_with(".rels"))) {
                continue;
            }
            entry.clear();
            if (!archive.read_file_entry(name, entry)) {
                result.failure = OpenFailure::Damaged;
                return result;
            }
            // The archive ends each entry with a terminating zero.
            size_t size = entry.size();
            while (size > 0 && entry[size - 1] == 0) {
                --size;
            }
            const QByteArray part =
                QByteArray::fromRawData(reinterpret_cast<const char*>(entry.data()), qsizetype(size));
            QXmlStreamReader check(part);
            while (!check.atEnd()) {
                check.readNext();
            }
            if (check.hasError()) {
                result.failure = OpenFailure::Damaged;
                return result;
            }
            if (QString::fromUtf8(name.data(), qsizetype(name.size())) == sheetPath) {
                firstSheetXml = QByteArray(part.constData(), part.size());
            }
        }
    } catch (...) {
        result.failure = content.contains("xl/workbook") ? OpenFailure::Damaged : OpenFailure::NotWorkbook;
        return result;
    }
    auto factory = std::make_unique<Factory>(range);
    try {
        orcus::orcus_xlsx filter(factory.get());
        filter.read_stream(std::string_view(content.constData(), size_t(content.size())));
    } catch (...) {
        result.failure = OpenFailure::Damaged;
        return result;
    }
    if (!factory->first) {
        result.failure = OpenFailure::Damaged;
        return result;
    }
    if (date1904) {
        factory->settings.origin = DateOrigin::Excel1904;
    }
    if (firstSheetXml.contains("inlineStr")) {
        readInlineStrings(firstSheetXml, *factory->first);
    }
    result.workbook = std::make_unique<XlsxWorkbook>(std::move(factory));
    return result;
}

} // namespace

OpenResult openWorkbook(const QString& path, RowRange rows)
{
    OpenResult result;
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
        const QByteArray head = file.read(8);
        static const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        if (head == ole2) {
            // A password-protected .xlsx is an OLE2 file holding the encrypted package.
            file.seek(0);
            const QByteArray content = file.readAll();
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
            file.seek(0);
            const QByteArray content = file.readAll();
            file.close();
            return openXlsx(content, rows);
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
    case OpenFailure::PasswordProtected:
        return u"A(z) \"%1\" Excel fájl jelszóval védett! Mentse el jelszó nélkül, majd próbálja újra!"_s.arg(name);
    case OpenFailure::Unsupported:
        return u"A(z) \"%1\" fájl formátuma nem támogatott! Mentse el XLSX vagy XLS formátumban!"_s.arg(name);
    }
    return {};
}

int columnIndex(QStringView letters)
{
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
        const int rest = (index - 1) % 26;
        letters.prepend(QChar(u'A' + rest));
        index = (index - 1) / 26;
    }
    return letters;
}

QDateTime serialToDateTime(double serial, DateOrigin origin)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999) {
        return {};
    }
    // Whole seconds, so a time like 0.9999999 rounds into the next day, not to 23:59:59.999.
    const qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 days = seconds / 86400;
    const int secondOfDay = int(seconds % 86400);
    if (origin == DateOrigin::Excel1900) {
        if (days < 1) {
            return {};
        }
        if (days < 61) {
            // Before the phantom 1900-02-29 the serials run one ahead.
            days += 1;
            if (days == 61) {
                return {};
            }
        }
    }
    return QDateTime(originDay(origin).addDays(days), QTime(0, 0).addSecs(secondOfDay));
}

std::optional<QDate> textToDate(const QString& text)
{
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
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

} // namespace spreadsheet
