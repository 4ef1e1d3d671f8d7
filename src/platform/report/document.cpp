/*
 * Lays out a report into pages of positioned shades, rules and texts, and paints them on images,
 * printers or PDFs. Layouter steps through sections and rows as a state machine and saves its
 * LoopState at each page start. Document::Data keeps those starts and a few recent pages; another
 * page is laid out again from its start. The report's functions therefore run more than once and
 * must give the same answers each time. Layout works in millimetres, while texts are measured and
 * painted in reference pixels. Fonts are indexes into one shared cache.
 */
#include "document.h"

#include "fonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace report {

namespace {

// Multiplying by this turns reference pixels into millimetres, dividing turns millimetres into
// reference pixels.
constexpr double mmPerRef = 25.4 / referenceDpi;

// The one device every text is measured on, so that breaks do not depend on who paints.
QPaintDevice* referenceDevice()
{
    // Its resolution is what matters, not its single pixel. QImage takes dots per metre: 600 dpi,
    // for instance, would be 600 / 0.0254, rounded to 23622.
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dpm = int(std::lround(referenceDpi / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &image;
}

// Hinting would fit glyph widths to one device's pixel grid; without it, widths measured at the
// reference resolution scale to other resolutions.
QFont measuringFont(const QFont& f)
{
    QFont m = f;
    m.setHintingPreference(QFont::PreferNoHinting);
    return m;
}

// Units differ inside: lineMm is in millimetres, while advance() returns reference pixels, which
// wrapLines() compares with a width converted to the same unit.
struct FontInfo
{
    QFont font;
    double lineMm = 0;
    std::unique_ptr<QFontMetricsF> metrics;
    // Recent widths: a row height is measured before its row is built, so each text is
    // asked for twice in a row.
    mutable QHash<QString, double> advances;
    double advance(const QString& s) const
    {
        auto it = advances.constFind(s);
        if (it != advances.constEnd()) {
            return *it;
        }
        // Bounds the memory by dropping everything at once. The widths are measured again when
        // needed, so this costs time but changes no result.
        if (advances.size() > 4096) {
            advances.clear();
        }
        const double w = metrics->horizontalAdvance(s);
        advances.insert(s, w);
        return w;
    }
};

class FontCache
{
public:
    // Fonts are appended and not removed, so an index stays valid for the life of the program.
    // TextItem, Layouter and TextMeasure all store such indexes.
    int indexOf(const QFont& f)
    {
        const QString key = f.key();
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            return *it;
        }
        FontInfo info;
        info.font = measuringFont(f);
        info.metrics = std::make_unique<QFontMetricsF>(info.font, referenceDevice());
        info.lineMm = info.metrics->lineSpacing() * mmPerRef;
        m_fonts.push_back(std::move(info));
        const int idx = int(m_fonts.size()) - 1;
        m_index.insert(key, idx);
        return idx;
    }
    // The reference holds until indexOf() adds a font, which may move the vector's elements. Take
    // it after the lookup, as build() does for each text.
    const FontInfo& at(int i) const { return m_fonts[i]; }
    std::vector<QFont> fonts() const
    {
        std::vector<QFont> out;
        for (const auto& f : m_fonts) {
            out.push_back(f.font);
        }
        return out;
    }

private:
    std::vector<FontInfo> m_fonts;
    QHash<QString, int> m_index;
};

FontCache& fontCache()
{
    static FontCache cache;
    return cache;
}

// The real numbers are unknown while lines are being broken, so the text is measured with four
// digits in place of each marker.
QString withSampleNumbers(QString s)
{
    s.replace(pageNumberMarker(), u"9999"_s);
    s.replace(pageCountMarker(), u"9999"_s);
    return s;
}

bool hasMarkers(const QString& s)
{
    return s.contains(pageNumberMarker()) || s.contains(pageCountMarker());
}

// The text broken into lines inside widthMm at the reference resolution, the lines joined
// by "\n"; lineCount gets their number.
QString wrapLines(const QString& text, const FontInfo& fi, double widthMm, bool wordWrap, int& lineCount)
{
    const bool multi = text.contains(u'\n');
    // Without wrapping, just the line breaks in the text count: "a\nb" gives 2, and an empty text
    // gives 1.
    if (!wordWrap) {
        lineCount = multi ? int(text.count(u'\n')) + 1 : 1;
        return text;
    }
    const double widthRef = widthMm / mmPerRef;
    auto fits = [&](const QString& para) {
        return fi.advance(hasMarkers(para) ? withSampleNumbers(para) : para) <= widthRef;
    };
    if (!multi && (text.isEmpty() || fits(text))) {
        lineCount = 1;
        return text;
    }
    QStringList out;
    for (const QString& para : text.split(u'\n')) {
        // An empty paragraph is kept as a blank line of its own, and one that fits skips the
        // costlier text layout.
        if (para.isEmpty() || fits(para)) {
            out.append(para);
            continue;
        }
        QTextLayout tl(para, fi.font, referenceDevice());
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        tl.setTextOption(opt);
        tl.beginLayout();
        // Each piece is trimmed, so the space at a break neither starts the next line nor shifts
        // right-aligned text. A word wider than the box is broken inside, because the wrap mode
        // allows a break anywhere when no word boundary fits.
        for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
            line.setLineWidth(widthRef);
            out.append(para.mid(line.textStart(), line.textLength()).trimmed());
        }
        tl.endLayout();
    }
    lineCount = int(out.size());
    return out.join(u'\n');
}

} // namespace

// lineCount has to match the lines in the joined string, since vertical placement relies on it.
// The page markers stay in lines and are replaced when painting, so a page kept from an unfinished
// layout shows the right total later.
struct TextItem
{
    QRectF rect;   // mm on the page
    QString lines; // the laid-out lines, joined by "\n"
    int lineCount = 1;
    int font = 0;
    Qt::Alignment alignment;
    QRgb color = 0xff000000;
    float lineMm = 0;
    bool markers = false;
    bool stretched = false; // laid out only
};

struct RuleItem
{
    QLineF line;
    float widthMm = 0;
    QRgb color = 0xff000000;
};

struct ShadeItem
{
    QRectF rect;
    QRgb fill = 0;
    bool hasFill = false;
    float borderMm = 0;
};

// Also serves as the content of a single band, with positions relative to that band. The three
// lists are painted in the order shades, rules, texts.
struct LaidOutPage
{
    QSizeF sizeMm;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<ShadeItem> shades;
    std::vector<RuleItem> rules;
    std::vector<TextItem> texts;
};

// Texts shaped once per font and device: a long print repeats the same amounts, dates and
// captions thousands of times, and shaping is most of the cost of painting them.
struct GlyphCache
{
    struct Run
    {
        QList<QGlyphRun> runs;
        double width = 0;
    };
    std::vector<QHash<QString, Run>> perFont;
    std::vector<double> ascents; // per font, on the device; negative until known
    // Computed at the first request for a font. The new slots get -1, which cannot be mistaken for
    // a measured ascent.
    double ascent(int font, const QFont& f, QPaintDevice* device)
    {
        if (int(ascents.size()) <= font) {
            ascents.resize(font + 1, -1);
        }
        if (ascents[font] < 0) {
            ascents[font] = QFontMetricsF(f, device).ascent();
        }
        return ascents[font];
    }
    // The returned reference is good until the next call, which may insert, clear or resize. One
    // cache must serve one device and scale, because text and font index are the whole key.
    const Run& get(int font, const QString& text, const QFont& f, QPaintDevice* device)
    {
        if (int(perFont.size()) <= font) {
            perFont.resize(font + 1);
        }
        auto& cache = perFont[font];
        auto it = cache.find(text);
        if (it == cache.end()) {
            QTextLayout tl(text, f, device);
            QTextOption opt;
            opt.setWrapMode(QTextOption::NoWrap);
            tl.setTextOption(opt);
            tl.beginLayout();
            // With wrapping off, this single line takes the whole text, and its natural width is
            // what right and centre alignment need.
            QTextLine line = tl.createLine();
            tl.endLayout();
            Run r;
            r.runs = tl.glyphRuns();
            r.width = line.isValid() ? line.naturalTextWidth() : 0;
            // Unbounded strings (notes, names) would only fill the cache.
            if (cache.size() > 20000) {
                cache.clear();
            }
            it = cache.insert(text, std::move(r));
        }
        return *it;
    }
};

// ---------------------------------------------------------------------------------------
// The layout job

namespace {

// Where the layout of a section stands: the loop over its rows written out as steps, so a
// job can stop after any page and a page can be laid out again from where it started.
enum class Phase : std::uint8_t {
    // A row goes through RowStart, then Footers if a group key changed, Headers, BreakBefore and
    // Detail, and back to RowStart. After the last row come EndFooters when there are groups, then
    // Summary and SectionEnd.
    SectionStart,
    Title,
    Headings,
    RowStart,
    Footers,     // of the groups closing before row (their last row is row - 1)
    Headers,     // of the groups opening at row
    BreakBefore, // the section's forced break before row
    Detail,
    EndFooters, // of every group after the last row
    Summary,
    SectionEnd,
    Done,
};

// The loop state, copied at the start of every page. A page starts with the item the
// phase names, the part of its band before offset already printed on the page before.
struct LoopState
{
    int section = 0;
    Phase phase = Phase::SectionStart;
    int row = 0;
    int level = 0;   // the group of Footers, Headers, EndFooters
    int changed = 0; // the outermost group whose key changes at row
    double offset = 0;
    // Saved with the page start, so a page that begins inside a row does not add that row's
    // amounts a second time.
    bool counted = false;   // row's increments and counters are in
    bool continued = false; // the page starts with the rest of a detail row
    int reprint = 0;        // groups 0..reprint-1 print their header again at the page start
    bool firstPageOfSection = true;
    int pages = 0; // pages finished before
    int rowNumber = 0;
    std::vector<int> groupRowNumbers;
    // The key each group last opened with, compared with the next row's key to find group changes.
    std::vector<QVariant> keys;
    // One value per report variable, in the same order. Empty means that layout has not begun.
    std::vector<qint64> values;
};

class Layouter final : public Context
{
public:
    // Runs from start; the start of every further page is appended to starts, when given.
    Layouter(const Report& report, LoopState start, std::deque<LoopState>* starts)
        : m_report(report)
        , m_s(std::move(start))
        , m_starts(starts)
    {
        // A state taken from starts already carries its running totals, and those must not be set
        // back to the initial values.
        if (m_s.values.empty()) {
            for (const Variable& v : report.variables) {
                m_s.values.push_back(v.initial);
            }
        }
        m_pageStart = m_s.values;
    }

    // Lays out until pages more pages are finished or the report is done.
    void run(int pages)
    {
        // Guards the sum against overflow: with 3 pages finished and the largest int asked for,
        // the target stays at that largest int.
        const int target = pages > std::numeric_limits<int>::max() - m_finishedCount ? std::numeric_limits<int>::max()
                                                                                     : m_finishedCount + pages;
        // One step can finish several pages when a band spans them, so the count may pass the
        // target. Callers take all finished pages and do not assume one.
        while (m_s.phase != Phase::Done && m_finishedCount < target) {
            advance();
        }
    }
    bool done() const { return m_s.phase == Phase::Done; }
    int finishedCount() const { return m_finishedCount; }
    std::vector<LaidOutPage> takeFinished() { return std::exchange(m_finished, {}); }

    // Whole sections passed plus the share of rows in the current one. In the second of two
    // sections, at row 50 of 200, this is (1 + 0.25) / 2 = 0.625.
    double progress() const
    {
        const int sections = int(m_report.sections.size());
        if (done() || sections == 0) {
            return 1.0;
        }
        const int n = m_source ? m_source->rowCount() : 0;
        const double inSection = n > 0 ? std::clamp(double(m_s.row) / n, 0.0, 1.0) : 0.0;
        return (m_s.section + inSection) / sections;
    }

    // Context
    int row() const override { return m_row; }
    const RowSource& source() const override { return *m_source; }
    int pageNumber() const override { return m_s.pages + 1; }
    int sectionIndex() const override { return m_s.section; }
    int rowNumber() const override { return m_s.rowNumber; }
    int groupRowNumber(int level) const override
    {
        return level >= 0 && level < int(m_s.groupRowNumbers.size()) ? m_s.groupRowNumbers[level] : 0;
    }
    int pageRowNumber() const override { return m_pageRowNumber; }
    qint64 value(const QString& variable) const override
    {
        const int i = varIndex(variable);
        return i < 0 ? 0 : m_s.values[i];
    }
    qint64 pageStart(const QString& variable) const override
    {
        const int i = varIndex(variable);
        return i < 0 ? 0 : m_pageStart[i];
    }
    // The page footer is built when the page ends, and at that moment the current value is the
    // value at the page's end.
    qint64 pageEnd(const QString& variable) const override { return value(variable); }
    const QString& fontOverride() const override { return m_report.fontOverride; }
    bool firstPageOfSection() const override { return m_s.firstPageOfSection; }
    bool lastRow() const override { return m_row >= 0 && m_row == m_source->rowCount() - 1; }
    bool lastPage() const override { return m_lastPage; }
    QFont font(const QFont& design, bool keepDesignFont) const override
    {
        if (!keepDesignFont && !m_report.fontOverride.isEmpty()) {
            return withFamily(design, m_report.fontOverride);
        }
        return withFamily(design, design.family());
    }

private:
    struct Built
    {
        double height = 0;
        LaidOutPage items; // positions relative to the band's top-left
    };

    const Section& sec() const { return m_report.sections[m_s.section]; }
    int groupCount() const { return int(sec().groups.size()); }
    int rowCount() const { return m_source->rowCount(); }

    int varIndex(const QString& name) const
    {
        for (size_t i = 0; i < m_report.variables.size(); ++i) {
            if (m_report.variables[i].name == name) {
                return int(i);
            }
        }
        return -1;
    }

    // An element without a condition is shown.
    bool shown(const BoolFn& f) const { return !f || f(*this); }

    // The font of a text element in one weight, resolved once per job: fonts are looked up
    // by name and their metrics built only the first time.
    int fontIndex(const Text& t, bool bold)
    {
        // Keyed by the address of the text element, so the report must stay where it is while the
        // job lives. The two slots hold the regular and the bold index, -1 until resolved.
        auto it = m_fontOf.find(&t);
        if (it == m_fontOf.end()) {
            it = m_fontOf.insert(&t, {-1, -1});
        }
        int& idx = (*it)[bold ? 1 : 0];
        if (idx < 0) {
            QFont f = t.font;
            f.setBold(bold);
            idx = fontCache().indexOf(font(f, t.keepDesignFont));
        }
        return idx;
    }

    // -- bands

    Built build(const Band& band)
    {
        // Building touches neither the page nor the loop state, so heightOf() can do it just to
        // measure. A hidden band comes back with height 0 and no items, and takes no room.
        Built b;
        if (!shown(band.visible)) {
            return b;
        }
        b.height = band.height ? band.height(*this) : band.heightMm;
        FontCache& cache = fontCache();
        double growth = 0;
        std::vector<size_t> shifted; // texts that follow the growth
        for (const Text& t : band.texts) {
            if (!shown(t.visible) || !t.text) {
                continue;
            }
            const QString s = t.text(*this);
            TextItem item;
            item.font = fontIndex(t, t.boldOf ? t.boldOf(*this) : t.font.bold());
            const FontInfo& fi = cache.at(item.font);
            item.lines = wrapLines(s, fi, t.rect.width(), t.wordWrap, item.lineCount);
            item.lineMm = float(fi.lineMm);
            item.rect = t.rect;
            if (t.stretch) {
                // Two lines of 5 mm in a box 5 mm high need 10 mm, so growth becomes 5 and the
                // following texts move down by 5. Growth is the largest single excess, not the sum
                // over the texts.
                const double need = fi.lineMm * item.lineCount;
                if (need > item.rect.height()) {
                    // A text that follows the growth of the others (a second line of a row)
                    // moves down first and then grows the band by itself.
                    if (!t.shiftWithStretch) {
                        growth = std::max(growth, need - item.rect.height());
                    }
                    item.rect.setHeight(need);
                }
                item.stretched = true;
            }
            item.alignment = t.alignment;
            QColor color = t.color;
            if (t.colorOf) {
                const QColor c = t.colorOf(*this);
                if (c.isValid()) {
                    color = c;
                }
            }
            item.color = color.rgba();
            item.markers = hasMarkers(s);
            if (t.shiftWithStretch) {
                shifted.push_back(b.items.texts.size());
            }
            b.items.texts.push_back(std::move(item));
        }
        // The band must first hold the stretched texts at their own places; the moved ones can
        // then push its bottom further down.
        for (const TextItem& item : b.items.texts) {
            if (item.stretched) {
                b.height = std::max(b.height, item.rect.bottom());
            }
        }
        for (const size_t index : shifted) {
            TextItem& item = b.items.texts[index];
            item.rect.translate(0, growth);
            b.height = std::max(b.height, item.rect.bottom());
        }
        // Rules and shades come after the texts because those with stretchToBand need the final
        // height.
        for (const Rule& r : band.rules) {
            if (!shown(r.visible)) {
                continue;
            }
            RuleItem item;
            item.line = QLineF(r.from, r.to);
            if (r.stretchToBand) {
                item.line.setP2(QPointF(r.to.x(), b.height));
            }
            item.widthMm = float(r.widthMm);
            item.color = r.color.rgba();
            b.items.rules.push_back(item);
        }
        for (const Shade& s : band.shades) {
            if (!shown(s.visible)) {
                continue;
            }
            ShadeItem item;
            item.rect = s.rect;
            if (s.stretchToBand) {
                item.rect.setBottom(b.height);
            }
            if (s.fill) {
                const QColor c = s.fill(*this);
                // An invalid colour means no fill. A shade with neither fill nor border is
                // dropped, since it would paint nothing.
                item.hasFill = c.isValid();
                item.fill = c.rgba();
            }
            item.borderMm = float(s.borderMm);
            if (item.hasFill || item.borderMm > 0) {
                b.items.shades.push_back(item);
            }
        }
        return b;
    }

    // Where the first line of a text sits inside its box.
    static double firstLineTop(const TextItem& t)
    {
        // Must agree with the vertical placement in paintPage(), or split texts would jump. For a
        // centred text of two 5 mm lines in a box from 10 to 30, the first line starts at 10 + (20
        // - 10) / 2 = 15.
        const double total = double(t.lineMm) * t.lineCount;
        if (t.alignment & Qt::AlignBottom) {
            return t.rect.bottom() - total;
        }
        if (t.alignment & Qt::AlignVCenter) {
            return t.rect.top() + (t.rect.height() - total) / 2;
        }
        return t.rect.top();
    }

    // Puts the part of a built band between from and to (band coordinates) on the page at
    // the current position, and returns where its rest begins: the first text line that did
    // not fit whole, or to. The whole band (from 0, to its height) goes on unchanged.
    double placePart(Built& b, double from, double to)
    {
        LaidOutPage& page = m_page;
        // Maps the band's position from onto the current page position. With m_top 10, m_y 0 and
        // from 120, dy is -110, so a line at 125 lands at 15. m_y itself is left for the caller to
        // advance.
        const double dy = m_top + m_y - from;
        const QPointF off(m_left, dy);
        // The usual case needs no cutting. It moves the texts out of b, so a band cannot be placed
        // twice without building it again.
        if (from <= 0 && to >= b.height) {
            for (auto& s : b.items.shades) {
                s.rect.translate(off);
                page.shades.push_back(s);
            }
            for (auto& r : b.items.rules) {
                r.line.translate(off);
                page.rules.push_back(r);
            }
            for (auto& t : b.items.texts) {
                t.rect.translate(off);
                page.texts.push_back(std::move(t));
            }
            return to;
        }
        // Line positions add up float line heights: a thousandth of a millimetre is noise.
        constexpr double eps = 1e-3;
        const bool last = to >= b.height - eps; // the rest of the band goes on whatever its rounding
        double rest = to;
        // A shade is cut at both edges of the part, so a background spanning two pages is painted
        // on each of them up to the break.
        for (const ShadeItem& s : b.items.shades) {
            const double top = std::max(s.rect.top(), from);
            const double bottom = last ? s.rect.bottom() : std::min(s.rect.bottom(), to);
            if (bottom > top + eps) {
                ShadeItem part = s;
                part.rect = QRectF(s.rect.left(), top, s.rect.width(), bottom - top).translated(off);
                page.shades.push_back(part);
            }
        }
        for (const RuleItem& r : b.items.rules) {
            const double y1 = std::min(r.line.y1(), r.line.y2());
            const double y2 = std::max(r.line.y1(), r.line.y2());
            // A horizontal rule cannot be cut, so it goes to one side of the break. One lying
            // exactly at to belongs to the next part, unless this is the last.
            if (y2 - y1 <= eps) {
                if (y1 >= from - eps && (y1 < to || last)) {
                    RuleItem part = r;
                    part.line.translate(off);
                    page.rules.push_back(part);
                }
                continue;
            }
            const double top = std::max(y1, from);
            const double bottom = last ? y2 : std::min(y2, to);
            if (bottom > top + eps) {
                RuleItem part = r;
                part.line = QLineF(r.line.x1(), top, r.line.x2(), bottom).translated(off);
                page.rules.push_back(part);
            }
        }
        for (const TextItem& t : b.items.texts) {
            if (t.lines.isEmpty()) {
                continue;
            }
            // Texts are cut between lines. With to at 50 and lines of 4 mm at 44 and 48, the
            // second would end at 52, so rest becomes 48 and the next part starts there.
            const QStringList lines = t.lines.split(u'\n');
            const double y0 = firstLineTop(t);
            QStringList here;
            double hereTop = -1;
            for (int i = 0; i < lines.size(); ++i) {
                const double top = y0 + i * double(t.lineMm);
                if (top < from - eps) {
                    continue; // on an earlier page
                }
                if (last || top + t.lineMm <= to + eps) {
                    if (here.isEmpty()) {
                        hereTop = top;
                    }
                    here.append(lines[i]);
                } else {
                    rest = std::min(rest, top);
                    break;
                }
            }
            if (here.isEmpty()) {
                continue;
            }
            TextItem part = t;
            part.lines = here.join(u'\n');
            part.lineCount = int(here.size());
            part.rect =
                QRectF(t.rect.left(), hereTop, t.rect.width(), part.lineCount * double(t.lineMm)).translated(off);
            // The top of the part is already worked out from the original alignment; aligning to
            // the bottom or centre again could shift the lines.
            part.alignment = (t.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            page.texts.push_back(std::move(part));
        }
        // A line taller than the whole room would never fit: cut it rather than loop.
        return rest > from + eps ? rest : to;
    }

    // Measured from the top of the content area, like m_y, with the footer's height held back.
    double bottomLimit() const { return m_contentHeight - m_footerHeight; }
    double room() const { return bottomLimit() - m_y; }
    // The tolerance keeps rounding in the summed heights from pushing out a band that fits
    // exactly.
    bool fits(double height) const { return m_y + height <= bottomLimit() + 1e-6; }
    // Headers placed by startPage() do not count as use. Without that, a band too tall for any
    // page would cause one break after another.
    bool pageUsed() const { return m_y > m_pageTop; }

    // Places a band below the current position. It breaks the page first when the band does
    // not fit (never on a page that holds nothing yet); a band taller than the room of an
    // empty page is split: what fits stays, the rest continues at the top of the next page.
    // Every break lays the band out again for the page it lands on.
    void flow(const Band& band, int reprint, bool detail = false)
    {
        Built b = build(band);
        if (m_s.offset <= 0 && !fits(b.height) && pageUsed()) {
            // The footer of the page being left is built inside breakPage(), so the row is taken
            // out of the totals first. Counting again afterwards adds it to the new page, whose
            // page variables have just been reset.
            if (detail) {
                uncount();
            }
            breakPage(reprint);
            if (detail) {
                count();
            }
            b = build(band);
        }
        // Less room than this is no page to continue on (a header that fills the page).
        constexpr double minimumRoom = 2.0;
        // Each turn prints what fits and stores the offset before the break, so the saved page
        // start knows where to resume. A text-free band of 450 mm with 200 mm per page goes on at
        // 200 and then at 400, leaving 50 for the code below. With less than 2 mm of room the loop
        // is skipped and the rest is placed as it is, so layout still advances.
        while (b.height - m_s.offset > room() + 1e-6 && room() >= minimumRoom) {
            m_s.offset = placePart(b, m_s.offset, m_s.offset + room());
            m_s.continued = detail;
            breakPage(reprint);
            b = build(band);
        }
        placePart(b, m_s.offset, b.height);
        m_y += std::max(0.0, b.height - m_s.offset);
        m_s.offset = 0;
        m_s.continued = false;
    }

    // The height of band as it would be built now, for the keep-with-next checks.
    double heightOf(const Band& band) { return build(band).height; }

    // -- pages

    void enterSection()
    {
        // Everything here follows from the section index and the report, so a job that starts in
        // the middle of a section sets itself up the same way.
        const Section& s = sec();
        static const TableSource none;
        // A section without a source gets an empty one. A null m_source therefore means that the
        // section has not been entered yet.
        m_source = s.source ? s.source.get() : &none;
        m_orientation = s.orientation.value_or(m_report.page.orientation);
        const QSizeF portrait = m_report.page.pageSize.size(QPageSize::Millimeter);
        m_pageSizeMm = m_orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
        const QMarginsF mg = m_report.page.marginsMm;
        m_left = mg.left();
        m_top = mg.top();
        m_contentHeight = m_pageSizeMm.height() - mg.top() - mg.bottom();
    }

    // The row the bindings see in the current step.
    int currentRow() const
    {
        // When a key changes at row 5, the closing footers still see row 4, their group's last,
        // while the headers see row 5. Steps without a row give -1.
        const int n = m_source ? m_source->rowCount() : 0;
        switch (m_s.phase) {
        case Phase::RowStart:
        case Phase::Headers:
        case Phase::BreakBefore:
        case Phase::Detail:
            return m_s.row < n ? m_s.row : -1;
        case Phase::Footers:
            return m_s.row - 1;
        case Phase::EndFooters:
        case Phase::Summary:
        case Phase::SectionEnd:
            return n > 0 ? n - 1 : -1;
        default:
            return -1;
        }
    }

    // Places without checking the room and without breaking: startPage() calls this, and a break
    // here would start yet another page.
    void placeAtTop(const Band& band)
    {
        Built b = build(band);
        const double h = b.height;
        placePart(b, 0, h);
        m_y += h;
    }

    void startPage()
    {
        m_page = LaidOutPage();
        m_page.sizeMm = m_pageSizeMm;
        m_page.orientation = m_orientation;
        m_pageOpen = true;
        m_y = 0;
        // Taken before the page variables are reset. Those are then set to their initial value in
        // both places, while the others carry over from the page before.
        m_pageStart = m_s.values;
        for (size_t i = 0; i < m_report.variables.size(); ++i) {
            if (m_report.variables[i].reset == Reset::Page) {
                m_s.values[i] = m_report.variables[i].initial;
                m_pageStart[i] = m_s.values[i];
            }
        }
        // A row continued from the page before is already counted, so count() will not run for it
        // here; it still is the first row on this page.
        m_pageRowNumber = m_s.continued ? 1 : 0;
        const Section& s = sec();
        // Needed before bands flow, because bottomLimit() depends on it.
        m_footerHeight = s.pageFooter.height ? s.pageFooter.height(*this) : s.pageFooter.heightMm;
        placeAtTop(s.pageHeader);
        // The headings follow the title, also when the title runs over a page.
        m_headingsPlaced = !m_s.firstPageOfSection && m_s.phase != Phase::Title;
        if (m_headingsPlaced) {
            placeAtTop(s.columnHeader);
        }
        // With reprint 2, the headers of groups 0 and 1 come again, outermost first, if their
        // group asks for it. The minimum covers callers that pass the full group count.
        for (int g = 0; g < std::min(m_s.reprint, groupCount()); ++g) {
            if (s.groups[g].reprintHeaderOnNewPage) {
                placeAtTop(s.groups[g].header);
            }
        }
        // Everything above this line is repeated matter; pageUsed() compares with it.
        m_pageTop = m_y;
    }

    void finishPage(bool last)
    {
        const Section& s = sec();
        // Leaving out the footer on a section's last page does not free its room, which
        // startPage() had already held back.
        if (!last || s.footerOnLastPage) {
            // True just while the footer of the report's last page is built. The bands above it
            // were placed before anyone could know that the page would be the last.
            m_lastPage = last && m_s.section == int(m_report.sections.size()) - 1;
            Built f = build(s.pageFooter);
            // placePart() draws at m_y, so the position is moved to the footer area and put back.
            const double y = m_y;
            m_y = m_contentHeight - m_footerHeight;
            placePart(f, 0, f.height);
            m_y = y;
            m_lastPage = false;
        }
        mergeRules(m_page.rules);
        m_finished.push_back(std::move(m_page));
        m_page = LaidOutPage();
        m_pageOpen = false;
        ++m_finishedCount;
        ++m_s.pages;
    }

    // Ends the page and starts the next, whose start is kept; the headers of the groups
    // 0..reprint-1 are printed again under its headings.
    void breakPage(int reprint)
    {
        m_s.firstPageOfSection = false;
        finishPage(false);
        m_s.reprint = reprint;
        // Saved after the finished page was counted and before startPage() resets the page
        // variables. A job starting from this copy runs startPage() on the same values and gets
        // the same page.
        if (m_starts) {
            m_starts->push_back(m_s);
        }
        startPage();
    }

    // The column rules of consecutive rows meet end to end: one line per column and page
    // paints the same and keeps a long PDF small.
    static void mergeRules(std::vector<RuleItem>& rules)
    {
        // Sorting by x and then y brings the pieces of a column together. Pieces from 10 to 15 and
        // from 15 to 20 at the same x become one line from 10 to 20; another width or colour
        // starts a new line. Merged lines go behind the others in the list, so they are painted
        // after them.
        std::vector<RuleItem> vertical;
        std::vector<RuleItem> other;
        for (const RuleItem& r : rules) {
            (r.line.x1() == r.line.x2() && r.line.y1() <= r.line.y2() ? vertical : other).push_back(r);
        }
        std::sort(vertical.begin(), vertical.end(), [](const RuleItem& a, const RuleItem& b) {
            if (a.line.x1() != b.line.x1()) {
                return a.line.x1() < b.line.x1();
            }
            return a.line.y1() < b.line.y1();
        });
        std::vector<RuleItem> merged;
        for (const RuleItem& r : vertical) {
            if (!merged.empty()) {
                RuleItem& m = merged.back();
                if (m.line.x1() == r.line.x1() && m.widthMm == r.widthMm && m.color == r.color
                    && r.line.y1() <= m.line.y2() + 1e-6) {
                    m.line.setP2(QPointF(m.line.x2(), std::max(m.line.y2(), r.line.y2())));
                    continue;
                }
            }
            merged.push_back(r);
        }
        other.insert(other.end(), merged.begin(), merged.end());
        rules = std::move(other);
    }

    // For group resets, variables of the given level and of the levels inside it restart, since a
    // new outer group also begins new inner ones.
    void resetVariables(Reset which, int groupLevelFrom = 0)
    {
        for (size_t i = 0; i < m_report.variables.size(); ++i) {
            const Variable& v = m_report.variables[i];
            if (v.reset == which && (which != Reset::Group || v.groupLevel >= groupLevelFrom)) {
                m_s.values[i] = v.initial;
            }
        }
    }

    // The detail row's own values count before it is built (a running balance shows the
    // row included); should the row move to the next page, the page it leaves ends at the
    // values without it.
    void count()
    {
        // uncount() goes back to this copy. Increments run in the order of the variables, so one
        // that reads another variable sees this row in those before it and not yet in those after
        // it.
        m_before = m_s.values;
        for (size_t i = 0; i < m_report.variables.size(); ++i) {
            if (m_report.variables[i].increment) {
                m_s.values[i] += m_report.variables[i].increment(*this);
            }
        }
        ++m_s.rowNumber;
        for (auto& c : m_s.groupRowNumbers) {
            ++c;
        }
        ++m_pageRowNumber;
        m_s.counted = true;
    }

    // Valid right after count() for the same row, because it restores the copy made there. flow()
    // calls it with no offset, and a resumed row always has one, so the copy belongs to this job.
    void uncount()
    {
        m_s.values = m_before;
        --m_s.rowNumber;
        for (auto& c : m_s.groupRowNumbers) {
            --c;
        }
        --m_pageRowNumber;
        m_s.counted = false;
    }

    // -- the steps

    void advance()
    {
        // A job started from a saved page begins past SectionStart and has to enter the section
        // first. The order matters: the source gives the current row, and the headers placed by
        // startPage() read that row.
        if (m_s.phase != Phase::SectionStart && !m_source) {
            enterSection();
        }
        m_row = currentRow();
        if (!m_pageOpen && m_s.phase != Phase::SectionStart) {
            startPage();
        }
        const Section& s = sec();
        const int groups = groupCount();
        switch (m_s.phase) {
        case Phase::SectionStart:
            enterSection();
            m_s.firstPageOfSection = true;
            m_s.rowNumber = 0;
            m_s.row = 0;
            m_s.reprint = 0;
            // The group levels of the section before mean nothing here, so numbers and keys are
            // sized anew.
            m_s.groupRowNumbers.assign(groups, 0);
            m_s.keys.assign(groups, QVariant());
            resetVariables(Reset::Section);
            m_row = -1;
            startPage();
            m_s.phase = Phase::Title;
            break;
        case Phase::Title:
            flow(s.title, 0);
            m_s.phase = Phase::Headings;
            break;
        case Phase::Headings:
            if (!m_headingsPlaced) {
                // The headings should not stand alone at the foot of a page, so the first row's
                // height is added. m_row points to row 0 for that measurement, because the detail
                // band's functions read it.
                double need = heightOf(s.columnHeader);
                if (need > 0 && rowCount() > 0) {
                    m_row = 0;
                    need += heightOf(s.detail);
                    m_row = -1;
                }
                if (!fits(need) && pageUsed()) {
                    breakPage(0); // the new page prints them
                } else {
                    flow(s.columnHeader, 0);
                    // Set after a plain flow. On the other path startPage() has already placed the
                    // headings and set the flag.
                    m_headingsPlaced = true;
                }
            }
            m_s.phase = Phase::RowStart;
            break;
        case Phase::RowStart: {
            if (m_s.row >= rowCount()) {
                m_s.phase = rowCount() > 0 && groups > 0 ? Phase::EndFooters : Phase::Summary;
                m_s.level = groups - 1;
                break;
            }
            // Finds the outermost group whose key differs; everything inside it closes as well.
            // With three groups and a change in group 1, the footers of 2 and 1 follow, then the
            // headers of 1 and 2. The first row opens all groups, and no change leaves the value
            // at the group count.
            int changed = groups;
            for (int g = 0; g < groups && changed == groups; ++g) {
                const QVariant k = s.groups[g].key ? s.groups[g].key(*this) : QVariant();
                if (m_s.row == 0 || k != m_s.keys[g]) {
                    changed = g;
                }
            }
            m_s.changed = changed;
            m_s.counted = false;
            if (m_s.row > 0 && changed < groups) {
                m_s.phase = Phase::Footers;
                m_s.level = groups - 1;
            } else {
                m_s.phase = Phase::Headers;
                m_s.level = changed;
            }
            break;
        }
        case Phase::Footers:
            // Footers go from the innermost group outwards. If one breaks the page, the headers of
            // the groups around it are repeated, but not its own.
            flow(s.groups[m_s.level].footer, m_s.level);
            if (--m_s.level < m_s.changed) {
                m_s.phase = Phase::Headers;
                m_s.level = m_s.changed;
            }
            break;
        case Phase::Headers: {
            if (m_s.level >= groups) {
                m_s.phase = Phase::BreakBefore;
                break;
            }
            const int g = m_s.level;
            const Group& group = s.groups[g];
            // Stored before the header is built, so the header sees its group's fresh counters and
            // totals. Doing this again when a page is laid out anew gives the same state.
            m_s.keys[g] = group.key ? group.key(*this) : QVariant();
            m_s.groupRowNumbers[g] = 0;
            resetVariables(Reset::Group, g);
            // A new page holds nothing yet, so pageUsed() is false and a job resumed from this
            // break does not break again.
            if (group.startNewPage && pageUsed()) {
                breakPage(g);
            }
            if (group.keepWithNext && pageUsed()) {
                // Adds up this header, the headers inside it and one detail row. Headers of 8 and
                // 6 mm with a 5 mm row need 19 mm, or the group starts on the next page.
                double need = heightOf(s.detail);
                for (int inner = g; inner < groups; ++inner) {
                    need += heightOf(s.groups[inner].header);
                }
                if (!fits(need)) {
                    breakPage(g);
                }
            }
            flow(group.header, g);
            ++m_s.level;
            break;
        }
        case Phase::BreakBefore:
            // pageUsed() also keeps a job resumed at this very break from breaking once more.
            if (s.breakBefore && pageUsed() && s.breakBefore(*this)) {
                breakPage(groups);
            }
            m_s.phase = Phase::Detail;
            break;
        case Phase::Detail:
            // Already counted when the page starts with the rest of a split row.
            if (!m_s.counted) {
                count();
            }
            flow(s.detail, groups, true);
            m_s.counted = false;
            ++m_s.row;
            m_s.phase = Phase::RowStart;
            break;
        case Phase::EndFooters:
            flow(s.groups[m_s.level].footer, m_s.level);
            if (--m_s.level < 0) {
                m_s.phase = Phase::Summary;
            }
            break;
        case Phase::Summary:
            // An offset means that the page resumes a split summary, which has to flow on from the
            // top and not be moved to the bottom.
            if (s.summaryAtBottom && m_s.offset <= 0) {
                Built b = build(s.summary);
                if (!fits(b.height) && pageUsed()) {
                    breakPage(0);
                    b = build(s.summary);
                }
                if (fits(b.height)) {
                    const double h = b.height;
                    // Sets the summary on the bottom limit: with a limit of 250 and a height of 40
                    // it starts at 210.
                    m_y = bottomLimit() - h;
                    placePart(b, 0, h);
                    m_y += h;
                } else {
                    flow(s.summary, 0);
                }
            } else {
                flow(s.summary, 0);
            }
            m_s.phase = Phase::SectionEnd;
            break;
        case Phase::SectionEnd:
            finishPage(true);
            if (m_s.section + 1 < int(m_report.sections.size())) {
                ++m_s.section;
                m_s.phase = Phase::SectionStart;
                // Marks the next section as not entered, so progress() does not count rows of the
                // old source for it.
                m_source = nullptr;
                // Each section begins on its own page, whose start is the SectionStart step. After
                // the last section nothing is added, which leaves one start per page.
                if (m_starts) {
                    m_starts->push_back(m_s);
                }
            } else {
                m_s.phase = Phase::Done;
            }
            break;
        case Phase::Done:
            break;
        }
    }

    // Held by reference, so the report has to outlive the job.
    const Report& m_report;
    LoopState m_s;
    std::deque<LoopState>* m_starts;
    std::vector<LaidOutPage> m_finished;
    int m_finishedCount = 0;

    // The page being laid out; none of it is in the state, startPage makes it again.
    LaidOutPage m_page;
    bool m_pageOpen = false;
    bool m_headingsPlaced = false;
    int m_pageRowNumber = 0;
    std::vector<qint64> m_pageStart;
    std::vector<qint64> m_before;
    double m_footerHeight = 0;
    double m_y = 0;
    // Where the repeated headers of this page end.
    double m_pageTop = 0;
    bool m_lastPage = false;
    int m_row = -1;

    // The section's setting, from m_s.section.
    const RowSource* m_source = nullptr;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QSizeF m_pageSizeMm;
    double m_left = 0;
    double m_top = 0;
    double m_contentHeight = 0;

    QHash<const Text*, std::array<int, 2>> m_fontOf;
};

} // namespace

// ---------------------------------------------------------------------------------------
// The document

struct Document::Data
{
    // The job refers to this copy and to starts by address. They sit behind the document's
    // unique_ptr, so moving a Document leaves those addresses valid.
    Report report;
    std::deque<LoopState> starts;  // where each page's layout starts; one more while running
    std::unique_ptr<Layouter> job; // the layout still running; none once complete
    int pages = 0;
    bool complete = true;
    // The pages laid out last, so the preview repaints its page without laying it out again.
    std::vector<std::pair<int, std::shared_ptr<const LaidOutPage>>> recent;

    // Drops the oldest page when three are held. The shared pointers keep a dropped page alive for
    // a caller that is still painting it.
    void keep(int index, LaidOutPage&& page)
    {
        constexpr size_t kept = 3;
        if (recent.size() >= kept) {
            recent.erase(recent.begin());
        }
        recent.emplace_back(index, std::make_shared<const LaidOutPage>(std::move(page)));
    }

    bool step(int count)
    {
        // A page at a time: the job hands each page over as it is finished, so nothing but
        // the last few pages is ever held, however many are laid out in one step.
        for (int i = 0; i < count && !complete; ++i) {
            job->run(1);
            // pages grows by what came out of the run, which can be several when one band spans
            // pages.
            for (LaidOutPage& p : job->takeFinished()) {
                keep(pages++, std::move(p));
            }
            if (job->done()) {
                complete = true;
                job.reset();
            }
        }
        return complete;
    }

    // index has to name a finished page. A page not among the recent ones is laid out from its
    // saved start, independently of the job that may still be running.
    std::shared_ptr<const LaidOutPage> page(int index)
    {
        for (const auto& [i, p] : recent) {
            if (i == index) {
                return p;
            }
        }
        Layouter again(report, starts.at(index), nullptr);
        again.run(1);
        std::vector<LaidOutPage> done = again.takeFinished();
        // The run may have finished later pages too; the first is the one asked for.
        keep(index, std::move(done.front()));
        return recent.back().second;
    }

    // Lays out again and hands over the pages of ranges (empty: all) in order; a run of
    // pages is laid out by one job from its first page on.
    bool eachPage(const QPageRanges& ranges, const std::function<bool(const LaidOutPage&, int)>& paint)
    {
        std::unique_ptr<Layouter> run;
        std::deque<LaidOutPage> pending; // laid out by run, from page next on
        int next = -1;
        for (int i = 0; i < pages; ++i) {
            if (!ranges.isEmpty() && !ranges.contains(i + 1)) {
                continue;
            }
            // For the ranges 2-3 and 7, one job started at page 2 delivers 2 and 3, and a second
            // one starts at page 7. Continuing a job saves setting up a new one for each page.
            if (!run || next != i) {
                run = std::make_unique<Layouter>(report, starts.at(i), nullptr);
                pending.clear();
                next = i;
            }
            while (pending.empty() && !run->done()) {
                run->run(1);
                for (LaidOutPage& p : run->takeFinished()) {
                    pending.push_back(std::move(p));
                }
            }
            // A false from paint ends the whole run, as does a job that ends without the expected
            // page.
            if (pending.empty() || !paint(pending.front(), i)) {
                return false;
            }
            pending.pop_front();
            ++next;
        }
        return true;
    }
};

// An empty document counts as complete with no pages, so it can be queried before a layout is
// started.
Document::Document()
    : d(std::make_unique<Data>())
{}
// Defined here because Data is complete in this place, which the unique_ptr needs in order to
// delete it.
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

int Document::pageCount() const
{
    return d->pages;
}

bool Document::isComplete() const
{
    return d->complete;
}

// Returns true once the layout is complete. Zero or less still does one step, so a caller looping
// on the result gets to the end.
bool Document::layoutPages(int pages)
{
    return d->step(std::max(1, pages));
}

// Smaller steps give the callback regular turns. At one page per step, 120 pages report after 50
// and after 100; there is no call for the end.
void Document::finishLayout(const std::function<void(double)>& progress)
{
    while (!d->step(progress ? 50 : 1000)) {
        if (progress) {
            progress(this->progress());
        }
    }
}

double Document::progress() const
{
    return d->complete ? 1.0 : d->job->progress();
}

// Worked out from the page's saved start and its section, so asking for a size lays nothing out.
QSizeF Document::pageSizeMm(int pageIndex) const
{
    const LoopState& start = d->starts.at(pageIndex);
    const Section& s = d->report.sections.at(start.section);
    const QSizeF portrait = d->report.page.pageSize.size(QPageSize::Millimeter);
    return s.orientation.value_or(d->report.page.orientation) == QPageLayout::Landscape ? portrait.transposed()
                                                                                        : portrait;
}

QPageLayout::Orientation Document::orientation(int pageIndex) const
{
    const LoopState& start = d->starts.at(pageIndex);
    return d->report.sections.at(start.section).orientation.value_or(d->report.page.orientation);
}

const QString& Document::documentName() const
{
    return d->report.documentName;
}

void Document::runBeforePrint() const
{
    if (d->report.beforePrint) {
        d->report.beforePrint();
    }
}

void Document::runAfterPrint() const
{
    if (d->report.afterPrint) {
        d->report.afterPrint();
    }
}

// A single page gets a glyph cache of its own, while print() shares one over the whole job.
void Document::paintPage(QPainter& painter, int pageIndex, double dotsPerMm) const
{
    GlyphCache cache;
    paintPage(painter, *d->page(pageIndex), pageIndex, dotsPerMm, cache);
}

void Document::paintPage(
    QPainter& painter, const LaidOutPage& page, int pageIndex, double dotsPerMm, GlyphCache& glyphs) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Work in reference pixels, the unit texts were measured in.
    const double refPerMm = 1.0 / mmPerRef;
    // Comes to the target's dots per inch divided by the reference resolution; from here on
    // coordinates are in reference pixels.
    const double scale = dotsPerMm / refPerMm;
    painter.scale(scale, scale);
    const double logicalDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    auto ref = [refPerMm](double mm) { return mm * refPerMm; };
    auto refRect = [refPerMm](const QRectF& r) {
        return QRectF(r.x() * refPerMm, r.y() * refPerMm, r.width() * refPerMm, r.height() * refPerMm);
    };

    // Shades come first, so that rules and texts stay visible on top of them.
    for (const ShadeItem& s : page.shades) {
        painter.setPen(s.borderMm > 0 ? QPen(QColor::fromRgba(0xff000000), ref(s.borderMm)) : QPen(Qt::NoPen));
        painter.setBrush(s.hasFill ? QBrush(QColor::fromRgba(s.fill)) : QBrush(Qt::NoBrush));
        painter.drawRect(refRect(s.rect));
    }
    painter.setBrush(Qt::NoBrush);
    for (const RuleItem& r : page.rules) {
        QPen pen(QColor::fromRgba(r.color), ref(r.widthMm));
        // Flat caps end a rule exactly at its end points; other caps would stick out by half the
        // pen's width.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QLineF(ref(r.line.x1()), ref(r.line.y1()), ref(r.line.x2()), ref(r.line.y2())));
    }
    int currentFont = -1;
    QFont deviceFont;
    const QString pageNo = QString::number(pageIndex + 1);
    // The total is known when the layout is complete; until then a preview shows an ellipsis.
    const QString pageCnt = d->complete ? QString::number(pageCount()) : u"…"_s;
    const FontCache& fonts = fontCache();
    for (const TextItem& t : page.texts) {
        if (t.lines.isEmpty()) {
            continue;
        }
        // Setting the font just on a change saves work on runs of texts in one font. As an
        // example, with a reference of 600 dpi and a device of 96, 10 pt becomes 62.5 pt, which
        // the device turns into 83.3 pixels, the same as 10 pt at 600 dpi.
        if (t.font != currentFont) {
            deviceFont = fonts.at(t.font).font;
            // Points are turned into pixels by the device's own resolution; undo that so a
            // point stays a point in reference units.
            deviceFont.setPointSizeF(deviceFont.pointSizeF() * referenceDpi / logicalDpi);
            painter.setFont(deviceFont);
            currentFont = t.font;
        }
        painter.setPen(QColor::fromRgba(t.color));
        const QRectF box = refRect(t.rect);
        const double lineH = ref(t.lineMm);
        const double total = lineH * t.lineCount;
        double y = box.top();
        if (t.alignment & Qt::AlignBottom) {
            y = box.bottom() - total;
        } else if (t.alignment & Qt::AlignVCenter) {
            y = box.top() + (box.height() - total) / 2;
        }
        const Qt::Alignment h = t.alignment & Qt::AlignHorizontal_Mask;
        // Takes a copy, so replacing the markers leaves the stored page unchanged. Empty lines
        // draw nothing but still move y down.
        auto draw = [&](QString s) {
            if (t.markers) {
                s.replace(pageNumberMarker(), pageNo);
                s.replace(pageCountMarker(), pageCnt);
            }
            if (!s.isEmpty() && !(h & (Qt::AlignRight | Qt::AlignHCenter)) && s.size() > 60) {
                // Long left-aligned texts (notes) are mostly one of a kind:
                // drawn as they come. Shorter ones (dates, events, partners) repeat.
                painter.drawText(QPointF(box.left(), y + glyphs.ascent(t.font, deviceFont, painter.device())), s);
            } else if (!s.isEmpty()) {
                const GlyphCache::Run& run = glyphs.get(t.font, s, deviceFont, painter.device());
                double x = box.left();
                if (h & Qt::AlignRight) {
                    x = box.right() - run.width;
                } else if (h & Qt::AlignHCenter) {
                    x = box.left() + (box.width() - run.width) / 2;
                }
                // The runs carry their baseline offset from the line's top, so they are drawn at
                // y; drawText() takes the baseline itself and needs the ascent added.
                for (const QGlyphRun& g : run.runs) {
                    painter.drawGlyphRun(QPointF(x, y), g);
                }
            }
            y += lineH;
        };
        if (t.lineCount == 1) {
            draw(t.lines);
        } else {
            for (const QString& line : t.lines.split(u'\n')) {
                draw(line);
            }
        }
    }
    painter.restore();
}

QImage Document::pageImage(int pageIndex, double dpi) const
{
    const QSizeF mm = pageSizeMm(pageIndex);
    const double dotsPerMm = dpi / 25.4;
    // Rounded up, so that a partial pixel at the edge is not cut off: 210 mm at 96 dpi is 793.7,
    // giving 794 pixels.
    QImage img(QSize(int(std::ceil(mm.width() * dotsPerMm)), int(std::ceil(mm.height() * dotsPerMm))),
               QImage::Format_ARGB32_Premultiplied);
    // paintPage() reads the image's resolution to size its fonts, so it is set before painting.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, pageIndex, dotsPerMm);
    return img;
}

// Gives the page as plain values with the markers already replaced, in the order in which the
// layout placed the items.
PageContent Document::pageContent(int pageIndex) const
{
    const std::shared_ptr<const LaidOutPage> page = d->page(pageIndex);
    PageContent c;
    c.sizeMm = page->sizeMm;
    c.orientation = page->orientation;
    for (const ShadeItem& s : page->shades) {
        c.shades.push_back({s.rect, s.hasFill ? QColor::fromRgba(s.fill) : QColor(), s.borderMm});
    }
    for (const RuleItem& r : page->rules) {
        c.rules.push_back({r.line, r.widthMm, QColor::fromRgba(r.color)});
    }
    const QString pageNo = QString::number(pageIndex + 1);
    const QString pageCnt = d->complete ? QString::number(pageCount()) : u"…"_s;
    for (const TextItem& t : page->texts) {
        QString lines = t.lines;
        if (t.markers) {
            lines.replace(pageNumberMarker(), pageNo);
            lines.replace(pageCountMarker(), pageCnt);
        }
        c.texts.push_back({t.rect,
                           lines.split(u'\n'),
                           fontCache().at(t.font).font,
                           t.alignment,
                           QColor::fromRgba(t.color),
                           t.lineMm});
    }
    return c;
}

QString Document::pageText(int pageIndex) const
{
    PageContent c = pageContent(pageIndex);
    // Texts whose tops lie within half a millimetre are read as one row, from left to right;
    // otherwise the higher one comes first. The stable sort keeps the placing order for equal
    // positions.
    std::stable_sort(c.texts.begin(), c.texts.end(), [](const PageContent::Text& a, const PageContent::Text& b) {
        if (std::abs(a.rect.top() - b.rect.top()) > 0.5) {
            return a.rect.top() < b.rect.top();
        }
        return a.rect.left() < b.rect.left();
    });
    QStringList out;
    for (const PageContent::Text& t : c.texts) {
        if (!(t.lines.size() == 1 && t.lines.front().isEmpty())) {
            out += t.lines;
        }
    }
    return out.join(u'\n');
}

bool Document::print(QPagedPaintDevice& device, const QPageRanges& ranges) const
{
    // The total page count has to be known before the first page is painted, so a layout still
    // running is finished here.
    d->step(std::numeric_limits<int>::max());
    bool any = false;
    // Checked before the hooks run and the device is touched: ranges that name no existing page
    // leave both alone.
    for (int i = 0; i < pageCount() && !any; ++i) {
        any = ranges.isEmpty() || ranges.contains(i + 1);
    }
    if (!any) {
        return false;
    }
    runBeforePrint();
    auto setUp = [&](int i) {
        const QSizeF mm = pageSizeMm(i);
        // QPageSize wants the upright form, with the orientation given apart: a page of 297 x 210
        // is passed as 210 x 297 plus landscape.
        const QPageSize size(QSizeF(std::min(mm.width(), mm.height()), std::max(mm.width(), mm.height())),
                             QPageSize::Millimeter);
        device.setPageLayout(QPageLayout(size, orientation(i), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    };
    QPainter painter;
    GlyphCache glyphs;
    int previous = -1;
    const bool ok = d->eachPage(ranges, [&](const LaidOutPage& page, int i) {
        // The first page's layout must be set before the painter begins, and a later one before
        // newPage(), because a paged device applies it to the page it opens next.
        if (previous < 0) {
            setUp(i);
            if (!painter.begin(&device)) {
                return false;
            }
        } else {
            // All sections share one paper size, so the orientation is the one thing that can
            // differ between pages.
            if (page.orientation != orientation(previous)) {
                setUp(i);
            }
            if (!device.newPage()) {
                return false;
            }
        }
        previous = i;
        paintPage(painter, page, i, painter.device()->logicalDpiX() / 25.4, glyphs);
        return true;
    });
    bool ended = true;
    if (painter.isActive()) {
        // Ending the painter finishes the output, and a failure there fails the job.
        ended = painter.end();
    }
    // Runs after a failed job as well, so it pairs with runBeforePrint() on each path that reached
    // that call.
    runAfterPrint();
    return ok && ended && previous >= 0;
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed run leaves an
// existing file as it was. error is optional.
bool Document::writePdf(const QString& fileName, const QPageRanges& ranges, QString* error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    bool ok = false;
    {
        // The inner scope destroys the writer before the file is committed or cancelled.
        QPdfWriter writer(&file);
        writer.setResolution(referenceDpi);
        writer.setTitle(d->report.documentName);
        writer.setCreator(u"KALVORINTA Stelvarodnik"_s);
        ok = print(writer, ranges);
    }
    if (!ok) {
        file.cancelWriting();
        if (error) {
            *error = u"A PDF oldalai nem készültek el."_s;
        }
        return false;
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

// Prepares the first page's start and the job without laying out a page; layoutPages() or
// finishLayout() does that work.
Document startLayout(const Report& report)
{
    // Comes before any font is looked up, since the cache keeps the metrics it first finds.
    installFontSubstitutions();
    Document doc;
    // The job is built on this stored copy and not on the argument, so the caller's report may go
    // away afterwards.
    doc.d->report = report;
    doc.d->starts.push_back(LoopState());
    doc.d->job = std::make_unique<Layouter>(doc.d->report, doc.d->starts.front(), &doc.d->starts);
    // A report without sections is complete with no pages. Its start is removed too, so starts and
    // pages agree.
    doc.d->complete = report.sections.empty();
    if (doc.d->complete) {
        doc.d->job.reset();
        doc.d->starts.clear();
    }
    return doc;
}

Document layout(const Report& report)
{
    Document doc = startLayout(report);
    doc.finishLayout();
    return doc;
}

double textHeightMm(const QString& text, const QFont& font, double widthMm, bool wordWrap)
{
    return TextMeasure(font).heightMm(text, widthMm, wordWrap);
}

double textWidthMm(const QString& text, const QFont& font)
{
    return TextMeasure(font).widthMm(text);
}

// Stores just an index into the shared cache, so measuring many texts with one object looks the
// font up once.
TextMeasure::TextMeasure(const QFont& font)
    : m_font(fontCache().indexOf(font))
{}

double TextMeasure::lineMm() const
{
    return fontCache().at(m_font).lineMm;
}

// Uses the same line breaking as build(), so the height agrees with the printed text. Three lines
// of 5 mm give 15; an empty text still takes one line.
double TextMeasure::heightMm(const QString& text, double widthMm, bool wordWrap) const
{
    const FontInfo& fi = fontCache().at(m_font);
    int lines = 1;
    wrapLines(text, fi, widthMm, wordWrap, lines);
    return fi.lineMm * lines;
}

// Markers are measured as four digits, as in wrapLines(), so a width found here also holds for the
// layout.
double TextMeasure::widthMm(const QString& text) const
{
    const FontInfo& fi = fontCache().at(m_font);
    return fi.metrics->horizontalAdvance(hasMarkers(text) ? withSampleNumbers(text) : text) * mmPerRef;
}

} // namespace report
