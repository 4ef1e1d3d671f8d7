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
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace report {

namespace {

constexpr double mmPerRef = 25.4 / referenceDpi;

// The one device every text is measured on, so that breaks do not depend on who paints.
QPaintDevice* referenceDevice()
{
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dpm = int(std::lround(referenceDpi / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &image;
}

QFont measuringFont(const QFont& f)
{
    QFont m = f;
    m.setHintingPreference(QFont::PreferNoHinting);
    return m;
}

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
        if (para.isEmpty() || fits(para)) {
            out.append(para);
            continue;
        }
        QTextLayout tl(para, fi.font, referenceDevice());
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        tl.setTextOption(opt);
        tl.beginLayout();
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

struct Document::Data
{
    QString documentName;
    std::vector<LaidOutPage> pages;
    std::vector<QFont> fonts;
    std::function<void()> beforePrint;
    std::function<void()> afterPrint;
};

Document::Document()
    : d(std::make_unique<Data>())
{}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

int Document::pageCount() const
{
    return int(d->pages.size());
}

QSizeF Document::pageSizeMm(int pageIndex) const
{
    return d->pages.at(pageIndex).sizeMm;
}

QPageLayout::Orientation Document::orientation(int pageIndex) const
{
    return d->pages.at(pageIndex).orientation;
}

const QString& Document::documentName() const
{
    return d->documentName;
}

void Document::runBeforePrint() const
{
    if (d->beforePrint) {
        d->beforePrint();
    }
}

void Document::runAfterPrint() const
{
    if (d->afterPrint) {
        d->afterPrint();
    }
}

void Document::paintPage(QPainter& painter, int pageIndex, double dotsPerMm) const
{
    GlyphCache cache;
    paintPage(painter, pageIndex, dotsPerMm, cache);
}

void Document::paintPage(QPainter& painter, int pageIndex, double dotsPerMm, GlyphCache& glyphs) const
{
    const LaidOutPage& page = d->pages.at(pageIndex);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Work in reference pixels, the unit texts were measured in.
    const double refPerMm = 1.0 / mmPerRef;
    const double scale = dotsPerMm / refPerMm;
    painter.scale(scale, scale);
    const double logicalDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    auto ref = [refPerMm](double mm) { return mm * refPerMm; };
    auto refRect = [refPerMm](const QRectF& r) {
        return QRectF(r.x() * refPerMm, r.y() * refPerMm, r.width() * refPerMm, r.height() * refPerMm);
    };

    for (const ShadeItem& s : page.shades) {
        painter.setPen(s.borderMm > 0 ? QPen(QColor::fromRgba(0xff000000), ref(s.borderMm)) : QPen(Qt::NoPen));
        painter.setBrush(s.hasFill ? QBrush(QColor::fromRgba(s.fill)) : QBrush(Qt::NoBrush));
        painter.drawRect(refRect(s.rect));
    }
    painter.setBrush(Qt::NoBrush);
    for (const RuleItem& r : page.rules) {
        QPen pen(QColor::fromRgba(r.color), ref(r.widthMm));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QLineF(ref(r.line.x1()), ref(r.line.y1()), ref(r.line.x2()), ref(r.line.y2())));
    }
    int currentFont = -1;
    QFont deviceFont;
    const QString pageNo = QString::number(pageIndex + 1);
    const QString pageCnt = QString::number(pageCount());
    for (const TextItem& t : page.texts) {
        if (t.lines.isEmpty()) {
            continue;
        }
        if (t.font != currentFont) {
            deviceFont = d->fonts.at(t.font);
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
    QImage img(QSize(int(std::ceil(mm.width() * dotsPerMm)), int(std::ceil(mm.height() * dotsPerMm))),
               QImage::Format_ARGB32_Premultiplied);
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, pageIndex, dotsPerMm);
    return img;
}

bool Document::print(QPagedPaintDevice& device, const QPageRanges& ranges) const
{
    std::vector<int> pages;
    for (int i = 0; i < pageCount(); ++i) {
        if (ranges.isEmpty() || ranges.contains(i + 1)) {
            pages.push_back(i);
        }
    }
    if (pages.empty()) {
        return false;
    }
    runBeforePrint();
    auto setUp = [&](int i) {
        const LaidOutPage& pg = d->pages[i];
        const QPageSize size(
            QSizeF(std::min(pg.sizeMm.width(), pg.sizeMm.height()), std::max(pg.sizeMm.width(), pg.sizeMm.height())),
            QPageSize::Millimeter);
        device.setPageLayout(QPageLayout(size, pg.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    };
    setUp(pages.front());
    QPainter painter;
    GlyphCache glyphs;
    bool ok = painter.begin(&device);
    for (size_t n = 0; ok && n < pages.size(); ++n) {
        if (n > 0) {
            if (d->pages[pages[n]].orientation != d->pages[pages[n - 1]].orientation) {
                setUp(pages[n]);
            }
            ok = device.newPage();
            if (!ok) {
                break;
            }
        }
        paintPage(painter, pages[n], painter.device()->logicalDpiX() / 25.4, glyphs);
    }
    if (painter.isActive()) {
        ok = painter.end() && ok;
    }
    runAfterPrint();
    return ok;
}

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
        QPdfWriter writer(&file);
        writer.setResolution(referenceDpi);
        writer.setTitle(d->documentName);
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

double textHeightMm(const QString& text, const QFont& font, double widthMm, bool wordWrap)
{
    return TextMeasure(font).heightMm(text, widthMm, wordWrap);
}

double textWidthMm(const QString& text, const QFont& font)
{
    return TextMeasure(font).widthMm(text);
}

TextMeasure::TextMeasure(const QFont& font)
    : m_font(fontCache().indexOf(font))
{}

double TextMeasure::lineMm() const
{
    return fontCache().at(m_font).lineMm;
}

double TextMeasure::heightMm(const QString& text, double widthMm, bool wordWrap) const
{
    const FontInfo& fi = fontCache().at(m_font);
    int lines = 1;
    wrapLines(text, fi, widthMm, wordWrap, lines);
    return fi.lineMm * lines;
}

double TextMeasure::widthMm(const QString& text) const
{
    const FontInfo& fi = fontCache().at(m_font);
    return fi.metrics->horizontalAdvance(hasMarkers(text) ? withSampleNumbers(text) : text) * mmPerRef;
}

// ---------------------------------------------------------------------------------------
// The layout pass

namespace {

class Layouter : public Context
{
public:
    Layouter(const Report& report, Document::Data& out)
        : m_report(report)
        , m_out(out)
    {
        for (const Variable& v : report.variables) {
            m_values.push_back(v.initial);
        }
        m_pageStart = m_values;
    }

    void run()
    {
        installFontSubstitutions();
        for (size_t s = 0; s < m_report.sections.size(); ++s) {
            runSection(int(s));
        }
        // The font table of the document is the cache's at the end of the pass: indexes of
        // items stay valid because the cache only grows.
        m_out.fonts = fontCache().fonts();
    }

    // Context
    int row() const override { return m_row; }
    const RowSource& source() const override { return *m_source; }
    int pageNumber() const override { return int(m_out.pages.size()); }
    int sectionIndex() const override { return m_sectionIndex; }
    int rowNumber() const override { return m_rowNumber; }
    int groupRowNumber(int level) const override
    {
        return level >= 0 && level < int(m_groupRowNumbers.size()) ? m_groupRowNumbers[level] : 0;
    }
    qint64 value(const QString& variable) const override
    {
        const int i = varIndex(variable);
        return i < 0 ? 0 : m_values[i];
    }
    qint64 pageStart(const QString& variable) const override
    {
        const int i = varIndex(variable);
        return i < 0 ? 0 : m_pageStart[i];
    }
    qint64 pageEnd(const QString& variable) const override { return value(variable); }
    const QString& fontOverride() const override { return m_report.fontOverride; }
    bool firstPageOfSection() const override { return m_firstPageOfSection; }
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

    int varIndex(const QString& name) const
    {
        for (size_t i = 0; i < m_report.variables.size(); ++i) {
            if (m_report.variables[i].name == name) {
                return int(i);
            }
        }
        return -1;
    }

    bool shown(const BoolFn& f) const { return !f || f(*this); }

    // The font of a text element, resolved once per layout: fonts are looked up by name
    // and their metrics built only the first time.
    int fontIndex(const Text& t)
    {
        auto it = m_fontOf.constFind(&t);
        if (it != m_fontOf.constEnd()) {
            return *it;
        }
        const int idx = fontCache().indexOf(font(t.font, t.keepDesignFont));
        m_fontOf.insert(&t, idx);
        return idx;
    }

    Built build(const Band& band)
    {
        Built b;
        if (!shown(band.visible)) {
            return b;
        }
        b.height = band.height ? band.height(*this) : band.heightMm;
        FontCache& cache = fontCache();
        double growth = 0;
        std::vector<std::pair<size_t, bool>> shifted; // texts that follow the growth
        for (const Text& t : band.texts) {
            if (!shown(t.visible) || !t.text) {
                continue;
            }
            const QString s = t.text(*this);
            TextItem item;
            item.font = fontIndex(t);
            const FontInfo& fi = cache.at(item.font);
            item.lines = wrapLines(s, fi, t.rect.width(), t.wordWrap, item.lineCount);
            item.lineMm = float(fi.lineMm);
            item.rect = t.rect;
            if (t.stretch) {
                const double need = fi.lineMm * item.lineCount;
                if (need > item.rect.height()) {
                    growth = std::max(growth, need - item.rect.height());
                    item.rect.setHeight(need);
                }
                item.stretched = true;
            }
            item.alignment = t.alignment;
            item.color = t.color.rgba();
            item.markers = hasMarkers(s);
            if (t.shiftWithStretch) {
                shifted.push_back({b.items.texts.size(), true});
            }
            b.items.texts.push_back(std::move(item));
        }
        for (const TextItem& item : b.items.texts) {
            if (item.stretched) {
                b.height = std::max(b.height, item.rect.bottom());
            }
        }
        for (const auto& [index, unused] : shifted) {
            TextItem& item = b.items.texts[index];
            item.rect.translate(0, growth);
            b.height = std::max(b.height, item.rect.bottom());
        }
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

    void place(Built&& b, double y)
    {
        LaidOutPage& page = m_out.pages.back();
        const QPointF off(m_left, m_top + y);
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
    }

    double bottomLimit() const { return m_contentHeight - m_footerHeight; }

    void startPage(const Section& sec, bool reprintGroups)
    {
        LaidOutPage page;
        page.sizeMm = m_pageSizeMm;
        page.orientation = m_orientation;
        m_out.pages.push_back(std::move(page));
        m_y = 0;
        m_pageStart = m_values;
        for (size_t i = 0; i < m_report.variables.size(); ++i) {
            if (m_report.variables[i].reset == Reset::Page) {
                m_values[i] = m_report.variables[i].initial;
                m_pageStart[i] = m_values[i];
            }
        }
        m_footerHeight = sec.pageFooter.height ? sec.pageFooter.height(*this) : sec.pageFooter.heightMm;
        auto flowAtTop = [this](const Band& band) {
            Built b = build(band);
            const double h = b.height;
            place(std::move(b), m_y);
            m_y += h;
        };
        if (m_firstPageOfSection && sec.titleAbovePageHeader) {
            flowAtTop(sec.title);
        }
        flowAtTop(sec.pageHeader);
        if (m_firstPageOfSection && !sec.titleAbovePageHeader) {
            flowAtTop(sec.title);
        }
        if (reprintGroups) {
            for (size_t g = 0; g < sec.groups.size(); ++g) {
                if (sec.groups[g].reprintHeaderOnNewPage) {
                    Built gh = build(sec.groups[g].header);
                    const double gh_h = gh.height;
                    place(std::move(gh), m_y);
                    m_y += gh_h;
                }
            }
        }
        m_pageTop = m_y;
    }

    void finishPage(const Section& sec, bool last)
    {
        if (last && !sec.footerOnLastPage) {
            return;
        }
        m_lastPage = last && m_sectionIndex == int(m_report.sections.size()) - 1;
        Built f = build(sec.pageFooter);
        place(std::move(f), m_contentHeight - m_footerHeight);
        m_lastPage = false;
        mergeRules(m_out.pages.back().rules);
    }

    // The column rules of consecutive rows meet end to end: one line per column and page
    // paints the same and keeps a long PDF small.
    static void mergeRules(std::vector<RuleItem>& rules)
    {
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

    // Places a band below the current position, breaking the page first when it does not fit
    // (a band taller than an empty page goes on the page anyway, overflowing it).
    void flow(const Section& sec, Built&& b, bool reprintGroups)
    {
        if (m_y + b.height > bottomLimit() + 1e-6 && m_y > m_pageTop) {
            m_firstPageOfSection = false;
            finishPage(sec, false);
            startPage(sec, reprintGroups);
        }
        const double h = b.height;
        place(std::move(b), m_y);
        m_y += h;
    }

    void newPageNow(const Section& sec)
    {
        m_firstPageOfSection = false;
        finishPage(sec, false);
        startPage(sec, true);
    }

    void resetVariables(Reset which, int groupLevelFrom = 0)
    {
        for (size_t i = 0; i < m_report.variables.size(); ++i) {
            const Variable& v = m_report.variables[i];
            if (v.reset == which && (which != Reset::Group || v.groupLevel >= groupLevelFrom)) {
                m_values[i] = v.initial;
            }
        }
    }

    void runSection(int index)
    {
        const Section& sec = m_report.sections[index];
        static const TableSource none;
        m_source = sec.source ? sec.source.get() : &none;
        m_sectionIndex = index;
        m_orientation = sec.orientation.value_or(m_report.page.orientation);
        const QSizeF portrait = m_report.page.pageSize.size(QPageSize::Millimeter);
        m_pageSizeMm = m_orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
        const QMarginsF mg = m_report.page.marginsMm;
        m_left = mg.left();
        m_top = mg.top();
        m_contentHeight = m_pageSizeMm.height() - mg.top() - mg.bottom();
        m_firstPageOfSection = true;
        m_rowNumber = 0;
        m_row = -1;
        resetVariables(Reset::Section);
        m_groupRowNumbers.assign(sec.groups.size(), 0);
        std::vector<QVariant> keys(sec.groups.size());

        startPage(sec, false);
        const int n = m_source->rowCount();
        std::vector<qint64> before;
        for (int r = 0; r < n; ++r) {
            // Group changes: footers of the closing groups use the previous row.
            int changed = int(sec.groups.size());
            std::vector<QVariant> newKeys(sec.groups.size());
            m_row = r;
            for (size_t g = 0; g < sec.groups.size(); ++g) {
                newKeys[g] = sec.groups[g].key ? sec.groups[g].key(*this) : QVariant();
                if (changed == int(sec.groups.size()) && (r == 0 || newKeys[g] != keys[g])) {
                    changed = int(g);
                }
            }
            if (r > 0 && changed < int(sec.groups.size())) {
                m_row = r - 1;
                for (int g = int(sec.groups.size()) - 1; g >= changed; --g) {
                    flow(sec, build(sec.groups[g].footer), false);
                }
                m_row = r;
            }
            for (int g = changed; g < int(sec.groups.size()); ++g) {
                keys[g] = newKeys[g];
                m_groupRowNumbers[g] = 0;
                resetVariables(Reset::Group, g);
                if (sec.groups[g].startNewPage && m_y > m_pageTop) {
                    newPageNow(sec);
                }
                flow(sec, build(sec.groups[g].header), false);
            }
            if (sec.breakBefore && m_y > m_pageTop && sec.breakBefore(*this)) {
                newPageNow(sec);
            }

            // The row's own values count before it is built (a running balance shows the row
            // included); should the row move to the next page, the page it leaves ends at the
            // values without it.
            before = m_values;
            for (size_t i = 0; i < m_report.variables.size(); ++i) {
                if (m_report.variables[i].increment) {
                    m_values[i] += m_report.variables[i].increment(*this);
                }
            }
            ++m_rowNumber;
            for (auto& c : m_groupRowNumbers) {
                ++c;
            }
            Built b = build(sec.detail);
            if (m_y + b.height > bottomLimit() + 1e-6 && m_y > m_pageTop) {
                std::vector<qint64> with = m_values;
                m_values = before;
                m_firstPageOfSection = false;
                finishPage(sec, false);
                startPage(sec, true);
                // Page-reset variables started again at their initial value; give them the row back.
                for (size_t i = 0; i < m_values.size(); ++i) {
                    m_values[i] = m_values[i] + (with[i] - before[i]);
                }
                // Texts that read page values were built for the old page.
                b = build(sec.detail);
            }
            const double h = b.height;
            place(std::move(b), m_y);
            m_y += h;
        }
        m_row = n > 0 ? n - 1 : -1;
        if (n > 0) {
            for (int g = int(sec.groups.size()) - 1; g >= 0; --g) {
                flow(sec, build(sec.groups[g].footer), false);
            }
        }
        Built s = build(sec.summary);
        if (sec.summaryAtBottom) {
            if (m_y + s.height > bottomLimit() + 1e-6 && m_y > m_pageTop) {
                newPageNow(sec);
            }
            const double h = s.height;
            place(std::move(s), bottomLimit() - h);
        } else {
            flow(sec, std::move(s), false);
        }
        finishPage(sec, true);
    }

    const Report& m_report;
    Document::Data& m_out;
    const RowSource* m_source = nullptr;
    int m_sectionIndex = 0;
    int m_row = -1;
    int m_rowNumber = 0;
    std::vector<int> m_groupRowNumbers;
    std::vector<qint64> m_values;
    std::vector<qint64> m_pageStart;
    bool m_firstPageOfSection = true;
    bool m_lastPage = false;
    QHash<const Text*, int> m_fontOf;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QSizeF m_pageSizeMm;
    double m_left = 0;
    double m_top = 0;
    double m_contentHeight = 0;
    double m_footerHeight = 0;
    double m_y = 0;
    double m_pageTop = 0;
};

} // namespace

Document layout(const Report& report)
{
    Document doc;
    doc.d->documentName = report.documentName;
    doc.d->beforePrint = report.beforePrint;
    doc.d->afterPrint = report.afterPrint;
    Layouter(report, *doc.d).run();
    return doc;
}

} // namespace report
