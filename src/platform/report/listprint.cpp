/*
 * Builds the report of a list print in one section that every helper writes to. The constructor
 * fills the title band, the row shading and rules and the page footer from the design; the caller
 * then adds rows, headings, cells and a closing rule to the same section. ColumnGrid is
 * independent of that: it holds only table measures and turns them into cells, rules, shades and
 * totals lines for whatever band it is given.
 */
#include "listprint.h"

using namespace Qt::Literals::StringLiterals;

namespace report {

// The width is A4's 210 mm less two margins of 8. The filter memo runs from 24 to 29 mm, past the
// plain block's 25, which is why a filtered title block is 30 high. No label box is set, so the
// memo carries its own label.
ListDesign ListDesign::portrait()
{
    ListDesign d;
    d.orientation = QPageLayout::Portrait;
    d.width = 194;
    d.title = {0, 0, 194, 7};
    d.titlePoints = 14;
    d.line1 = {0, 8, 130, 5};
    d.line2 = {0, 13, 130, 5};
    d.date = {134, 8, 60, 5};
    d.count = {0, 18, 194, 5};
    d.filterMemo = {0, 24, 194, 5};
    d.filterPoints = 8;
    d.blockHeight = 25;
    d.filteredBlockHeight = 30;
    d.footerHeight = 10;
    d.pageText = {164, 1, 30, 5};
    d.pagePoints = 8;
    // Centred on 97 mm, half the width. The long variant below ends at 160, 4 mm short of the page
    // text.
    d.footerText = {20, 1, 154, 8};
    d.longFooterText = {0, 1, 160, 8};
    d.footerPoints = 7;
    d.footerWraps = true;
    d.gridLineWidth = 0.1;
    return d;
}

// The width is 297 mm less two margins of 8. The label ends at 26 mm where the memo begins, and
// the memo's 30.5 fits the filtered height of 31. In the footer the page text ends at 5 mm, the
// rule lies at 5.2 and the footer text starts at 5.6, so a change to one of them has to move the
// others.
ListDesign ListDesign::landscape()
{
    ListDesign d;
    d.orientation = QPageLayout::Landscape;
    d.width = 281;
    d.title = {0, 9, 281, 7};
    d.titlePoints = 16;
    d.line1 = {0, 0, 140, 4.5};
    d.line2 = {0, 4.5, 140, 4.5};
    d.date = {181, 0, 100, 4.5};
    d.count = {0, 16, 281, 4.5};
    d.filterLabel = {0, 21.5, 60, 4.5};
    d.filterMemo = {0, 26, 281, 4.5};
    d.filterPoints = 9;
    d.blockHeight = 22;
    d.filteredBlockHeight = 31;
    d.footerHeight = 10;
    d.pageText = {181, 0.5, 100, 4.5};
    d.pagePoints = 9;
    d.footerRule = 5.2;
    d.footerText = {0, 5.6, 281, 4};
    d.footerPoints = 8;
    d.footerWraps = false;
    d.gridLineWidth = 0.2;
    return d;
}

QFont ListPrint::font(double points, bool bold)
{
    QFont f(u"Palatino Linotype"_s);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

ListPrint::ListPrint(const ListDesign& design, const ListHeading& heading, const ListOptions& options)
    : m_design(design)
{
    m_report.documentName = heading.title;
    m_report.page.orientation = design.orientation;
    m_report.page.marginsMm = QMarginsF(8, 8, 8, 8);
    // section() returns the first section, so one has to exist before the three calls below.
    m_report.sections.emplace_back();
    titleBlock(heading, options);
    rowStyle(options);
    footer(heading.footer);
}

void ListPrint::titleBlock(const ListHeading& h, const ListOptions& options)
{
    Band& t = section().title;
    const QFont list = font(9);
    t.texts.push_back(textAt(m_design.title, Text::fixed(h.title), font(m_design.titlePoints, true), Qt::AlignHCenter));
    t.texts.push_back(textAt(m_design.line1, Text::fixed(h.line1), list));
    t.texts.push_back(textAt(m_design.line2, Text::fixed(h.line2), list));
    if (options.date) {
        t.texts.push_back(
            textAt(m_design.date, Text::fixed(h.printedAt.toString(m_design.dateFormat)), list, Qt::AlignRight));
    }
    t.texts.push_back(textAt(m_design.count, Text::fixed(h.count), list, Qt::AlignHCenter));
    t.heightMm = m_design.blockHeight;
    if (h.filtered) {
        QString memo = h.filter.join(u'\n');
        // With a label box the caption is a bold text of its own; without one it becomes the
        // memo's first line in the memo's font, so two filter lines make a memo of three.
        if (m_design.filterLabel.isEmpty()) {
            memo.prepend(u"Szűrőfeltételek:\n"_s);
        } else {
            t.texts.push_back(textAt(m_design.filterLabel, Text::fixed(u"Szűrőfeltételek:"_s), font(9, true)));
        }
        Text m = textAt(m_design.filterMemo, Text::fixed(memo), font(m_design.filterPoints));
        m.wordWrap = true;
        m.stretch = true;
        t.texts.push_back(m);
        t.heightMm = m_design.filteredBlockHeight;
    }
}

void ListPrint::rowStyle(const ListOptions& options)
{
    Band& d = section().detail;
    if (options.shading) {
        // The first row of a page is never shaded: the count starts again on every page.
        Shade shade;
        // The height is left at 0 because stretchToBand takes it from the row, which may grow with
        // wrapped text.
        shade.rect = {0, 0, m_design.width, 0};
        shade.stretchToBand = true;
        // Copied, because the fill function lives on in the report after options is gone.
        const QColor color = options.shade;
        const int group = options.shadingGroup;
        shade.fill = [color, group](const Context& c) {
            const int n = group >= 0 ? c.groupRowNumber(group) : c.pageRowNumber();
            // Rows count from 1, so rows 2, 4 and 6 get the colour; an invalid colour means no
            // fill.
            return n % 2 == 0 ? color : QColor();
        };
        d.shades.push_back(shade);
    }
    if (options.gridLines) {
        // Lies on the row's top edge, so the line under the last row has to come from
        // closingRule().
        d.rules.push_back({{0, 0}, {m_design.width, 0}, m_design.gridLineWidth, false, Qt::black, {}});
    }
}

void ListPrint::footer(const QString& text)
{
    Band& f = section().pageFooter;
    f.heightMm = m_design.footerHeight;
    // A text of 129 characters is still centred, one of 130 goes to the long box. A design without
    // that box, such as landscape(), centres every length.
    const bool centred = m_design.longFooterText.isEmpty() || text.size() < 130;
    Text foot = textAt(centred ? m_design.footerText : m_design.longFooterText,
                       Text::fixed(text),
                       font(m_design.footerPoints),
                       centred ? Qt::AlignHCenter : Qt::AlignLeft);
    foot.wordWrap = m_design.footerWraps;
    f.texts.push_back(foot);
    f.texts.push_back(textAt(m_design.pageText,
                             Text::fixed(pageNumberMarker() + u"/"_s + pageCountMarker() + u" oldal"_s),
                             font(m_design.pagePoints),
                             Qt::AlignRight));
    if (m_design.footerRule >= 0) {
        f.rules.push_back({{0, m_design.footerRule}, {m_design.width, m_design.footerRule}, 0.2, false, Qt::black, {}});
    }
}

// Cells bound through an earlier ListRows keep reading that older list, so set the rows before
// binding cells to them.
void ListPrint::setSource(std::shared_ptr<const RowSource> rows, double rowHeight)
{
    section().source = std::move(rows);
    section().detail.heightMm = rowHeight;
}

// Adjust the returned text before adding another heading: it is a reference into the band's own
// texts, which may move as they grow. The same holds for cell() and wrappingCell().
Text& ListPrint::heading(const QRectF& rect, const QString& text, Qt::Alignment alignment, const QFont& f)
{
    Band& h = section().columnHeader;
    h.texts.push_back(textAt(rect, Text::fixed(text), f, alignment));
    return h.texts.back();
}

// heading() never enlarges the band, so this height must cover the heading boxes and any
// headingRule().
void ListPrint::setHeadingHeight(double height)
{
    section().columnHeader.heightMm = height;
}

void ListPrint::headingRule(double y, double widthMm)
{
    section().columnHeader.rules.push_back({{0, y}, {m_design.width, y}, widthMm, false, Qt::black, {}});
}

Text& ListPrint::cell(const QRectF& rect, TextFn text, Qt::Alignment alignment, const QFont& f)
{
    Band& d = section().detail;
    d.texts.push_back(textAt(rect, std::move(text), f, alignment));
    return d.texts.back();
}

Text& ListPrint::wrappingCell(const QRectF& rect, TextFn text, const QFont& f)
{
    Text& t = cell(rect, std::move(text), Qt::AlignLeft | Qt::AlignTop, f);
    t.wordWrap = true;
    t.stretch = true;
    return t;
}

void ListPrint::closingRule(double y, double widthMm, double bandHeight)
{
    Band& s = section().summary;
    // Only ever raises the height: a summary already set to 12 mm for its totals stays at 12 when
    // bandHeight is 2. Totals added afterwards must make their own room.
    s.heightMm = std::max(s.heightMm, bandHeight);
    s.rules.push_back({{0, y}, {m_design.width, y}, widthMm, false, Qt::black, {}});
}

ColumnGrid::ColumnGrid(double width, double inset, double ruleWidth)
    : m_width(width)
    , m_inset(inset)
    , m_ruleWidth(ruleWidth)
{}

QRectF ColumnGrid::cell(const GridColumn& c, double top, double height) const
{
    // The inset applies left and right only: a column at 20, 30 wide, with an inset of 0.4 gives a
    // cell at 20.4, 29.2 wide.
    return QRectF(c.left + m_inset, top, c.width - 2 * m_inset, height);
}

// Columns must come in left-to-right order. With columns 0 to 20 and 22 to 52 in a table 60 wide
// the result is 0, 21, 60: one more edge than columns, the outer two being the table's own edges
// rather than the columns'.
std::vector<double> ColumnGrid::edges(const std::vector<GridColumn>& columns) const
{
    std::vector<double> xs{0};
    for (size_t i = 1; i < columns.size(); ++i) {
        xs.push_back((columns[i - 1].right() + columns[i].left) / 2);
    }
    xs.push_back(m_width);
    return xs;
}

Rule ColumnGrid::vrule(double x, double top, double bottom, bool stretchToBand, BoolFn visible) const
{
    Rule r;
    r.from = QPointF(x, top);
    r.to = QPointF(x, bottom);
    r.widthMm = m_ruleWidth;
    r.stretchToBand = stretchToBand;
    r.visible = std::move(visible);
    return r;
}

Rule ColumnGrid::hrule(double y, double left, double right, BoolFn visible) const
{
    Rule r;
    r.from = QPointF(left, y);
    r.to = QPointF(right, y);
    r.widthMm = m_ruleWidth;
    r.visible = std::move(visible);
    return r;
}

Shade ColumnGrid::shade(double top, double height, const QColor& fill, bool stretchToBand) const
{
    Shade s;
    s.rect = QRectF(0, top, m_width, height);
    s.fill = [fill](const Context&) { return fill; };
    s.stretchToBand = stretchToBand;
    return s;
}

// Appends to the band without changing its height, so the caller must leave room down to top +
// height. Every part gets the same visible condition, so the line shows or disappears as a whole.
// padTop lowers only the texts; the shade and rules keep to top and height.
void ColumnGrid::totalsLine(Band& band,
                            double top,
                            double height,
                            double padTop,
                            const std::vector<GridColumn>& columns,
                            int textColumns,
                            const GridColumn& captionAt,
                            TextFn caption,
                            const QFont& captionFont,
                            const std::vector<Amount>& amounts,
                            const QFont& amountFont,
                            const QColor& fill,
                            BoolFn visible) const
{
    Shade sh = shade(top, height, fill);
    sh.visible = visible;
    band.shades.push_back(sh);
    Text c = textAt(cell(captionAt, top + padTop, height), std::move(caption), captionFont);
    c.visible = visible;
    band.texts.push_back(c);
    for (const Amount& a : amounts) {
        Text t = textAt(cell(a.column, top + padTop, height), a.text, amountFont, Qt::AlignRight | Qt::AlignTop);
        t.visible = visible;
        band.texts.push_back(t);
    }
    const std::vector<double> xs = edges(columns);
    for (size_t i = 0; i < xs.size(); ++i) {
        // The caption runs over the text columns, so their rules stay out.
        if (i > 0 && i < size_t(textColumns)) {
            continue;
        }
        band.rules.push_back(vrule(xs[i], top, top + height, false, visible));
    }
    band.rules.push_back(hrule(top, visible));
    band.rules.push_back(hrule(top + height, visible));
}

} // namespace report
