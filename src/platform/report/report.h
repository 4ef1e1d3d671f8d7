#pragma once

// A small banded report engine. A print is a description (this header) plus a row source:
// no print writes painting code. Everything is in millimetres from the top-left corner of
// the printable area (the page less its margins); fonts are in points.
//
// Order on a page: page header, (first page of a section) title, the column headings,
// the headers of the open groups that reprint, detail rows and group footers as they come,
// (last page of a section) summary, and the page footer pinned to the bottom margin. On
// the first page the headings follow the title; on later pages they follow the page
// header. A band taller than the room left on an empty page continues on the next page.
// A layout job (document.h) turns the description into pages, so every page knows "p/n",
// and any page can then be painted alone.
//
// A list print rarely starts here: listprint.h builds the title block, headings, shading
// and footer of the program's lists on top of these bands.

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

class Context;

// The rows a section prints. The engine only counts them and hands the row index to the
// element bindings through Context::row(); what a row holds is the print's own business.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    // Optional generic access, used by Text::field(); a print with its own typed rows
    // may bind with lambdas instead and leave this empty.
    virtual QVariant value(int row, int column) const { return {}; }
};

// The typed rows of a print: the section counts them and the bindings read them with at().
template <typename T>
class ListSource final : public RowSource
{
public:
    explicit ListSource(QList<T> rows)
        : m_rows(std::move(rows))
    {}
    int rowCount() const override { return int(m_rows.size()); }
    const T& at(int row) const { return m_rows[row]; }

private:
    QList<T> m_rows;
};

// Plain rows of values, for small prints and tests.
class TableSource : public RowSource
{
public:
    TableSource() = default;
    explicit TableSource(std::vector<std::vector<QVariant>> rows)
        : m_rows(std::move(rows))
    {}
    void append(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int column) const override;

private:
    std::vector<std::vector<QVariant>> m_rows;
};

// Where a variable starts again from its initial value.
enum class Reset { Report, Section, Page, Group };

// A running total over the detail rows: every placed detail row adds increment(ctx).
// The engine keeps its value at the start and at the end of each page, so a page header
// can print the carry-in (Context::pageStart) and a page footer the carry-out
// (Context::pageEnd, the same as value() there). Amounts are integers (for money the
// ten-thousandths of common::Money), so sums are exact.
struct Variable
{
    QString name;
    Reset reset = Reset::Report;
    int groupLevel = 0; // with Reset::Group: the group whose header resets it
    qint64 initial = 0;
    std::function<qint64(const Context&)> increment;
};

// Values the bindings read while a band is laid out.
class Context
{
public:
    virtual ~Context() = default;
    // The current detail row of the section's source (in a group footer: the group's last
    // row; in a summary: the last row; -1 when the source is empty).
    virtual int row() const = 0;
    virtual const RowSource& source() const = 0;
    virtual int pageNumber() const = 0; // 1-based, counted over the whole report
    virtual int sectionIndex() const = 0;
    // Detail rows placed so far in the section, in the current group and on the current
    // page (1-based in a detail; a row continued from the page before counts as the page's
    // first).
    virtual int rowNumber() const = 0;
    virtual int groupRowNumber(int level) const = 0;
    virtual int pageRowNumber() const = 0;
    virtual qint64 value(const QString& variable) const = 0;
    virtual qint64 pageStart(const QString& variable) const = 0;
    virtual qint64 pageEnd(const QString& variable) const = 0;
    // True on the first page of the section / when no more detail rows follow.
    virtual bool firstPageOfSection() const = 0;
    virtual bool lastRow() const = 0;
    // In a page footer: true on the report's last page (known, since the footer is laid out
    // when its page is finished).
    virtual bool lastPage() const = 0;
    // The font a text designed in design is drawn with (the report's override applied), for
    // bindings that measure text themselves, e.g. a row height shared by two layouts.
    virtual QFont font(const QFont& design, bool keepDesignFont = false) const = 0;
    // The report's font override (empty: design fonts), for bindings that cache measures.
    virtual const QString& fontOverride() const = 0;
};

// Markers that the painter replaces with the page number and the page count, because the
// count is only known once the layout pass has finished. Use them inside any text:
// Text::fixed(u"Oldal: "_s + report::pageNumberMarker() + u"/"_s + report::pageCountMarker()).
QString pageNumberMarker();
QString pageCountMarker();

using TextFn = std::function<QString(const Context&)>;
using BoolFn = std::function<bool(const Context&)>;
using ColorFn = std::function<QColor(const Context&)>;

// A text box. It wraps at word boundaries inside its width when wordWrap is on; with
// stretch it grows downwards to fit the wrapped lines and makes its band taller.
struct Text
{
    QRectF rect; // mm inside the band
    TextFn text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool stretch = false;
    bool keepDesignFont = false; // the report's font override leaves this one alone
    // Moves down by as much as the band's stretching texts grew (a second line of amounts
    // under texts that wrap); one that stretches too then grows the band by itself.
    bool shiftWithStretch = false;
    QColor color = Qt::black;
    BoolFn visible;
    // Per row: the colour (an invalid answer keeps color) and the weight (true: bold).
    ColorFn colorOf;
    BoolFn boldOf;

    static TextFn fixed(const QString& s)
    {
        return [s](const Context&) { return s; };
    }
    // The column's value as text: QDate as "yyyy.MM.dd.", the rest through QVariant::toString.
    static TextFn field(int column);
};

// A text element in one call: where, what, in which font and alignment.
inline Text textAt(QRectF rect, TextFn text, const QFont& font, Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop)
{
    Text t;
    t.rect = rect;
    t.text = std::move(text);
    t.font = font;
    t.alignment = a;
    return t;
}

// A straight rule from..to in mm; with stretchToBand a vertical rule runs to the band's
// final (stretched) bottom, so column lines meet however tall the row grows.
struct Rule
{
    QPointF from;
    QPointF to;
    double widthMm = 0.2;
    bool stretchToBand = false;
    QColor color = Qt::black;
    BoolFn visible;
};

// A filled and/or outlined rectangle (shading of rows, boxes). fill may depend on the row.
struct Shade
{
    QRectF rect;
    ColorFn fill;               // empty or an invalid colour: no fill
    double borderMm = 0;        // 0: no outline
    bool stretchToBand = false; // bottom follows the band's final height
    BoolFn visible;
};

struct Band
{
    double heightMm = 0;
    // Computed height, overriding heightMm (two prints that must break at the same rows
    // compute one height per row and give it to both).
    std::function<double(const Context&)> height;
    std::vector<Text> texts;
    std::vector<Rule> rules;
    std::vector<Shade> shades;
    BoolFn visible;
    bool empty() const { return texts.empty() && rules.empty() && shades.empty() && heightMm <= 0 && !height; }
};

struct Group
{
    // Rows with equal keys form one group; a change of key closes the group.
    std::function<QVariant(const Context&)> key;
    Band header;
    Band footer;
    bool startNewPage = false;
    // On every page the group runs on to, the header is printed again under the headings.
    bool reprintHeaderOnNewPage = false;
    // The header moves to the next page with its first row rather than end a page alone
    // (the headers of the inner groups that start with it go along).
    bool keepWithNext = false;
};

// One run over one row source. A report with several sections prints them one after the
// other, each starting on a new page, the page numbers running on.
struct Section
{
    std::shared_ptr<const RowSource> source;
    Band title; // first page of the section, under the page header
    // The column headings: under the title on the first page, under the page header on the
    // others; never left alone at the foot of a page.
    Band columnHeader;
    Band summary; // after the last row
    Band pageHeader;
    Band pageFooter;
    Band detail;
    std::vector<Group> groups; // outermost first
    // Force a page break before a detail row (e.g. a month that must start a new page).
    BoolFn breakBefore;
    // Page setup of the section's pages; empty means the report's.
    std::optional<QPageLayout::Orientation> orientation;
    // The page footer prints on the section's last page too (default), or only when more pages follow.
    bool footerOnLastPage = true;
    bool summaryAtBottom = false; // pin the summary just above the page footer
};

struct PageSetup
{
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm = QMarginsF(7, 8, 7, 8); // left, top, right, bottom
};

struct Report
{
    QString documentName; // the default PDF name and the print job's title
    PageSetup page;
    std::vector<Variable> variables;
    std::vector<Section> sections;
    // Font family put on every text without keepDesignFont (the user's list font). Empty:
    // every text keeps its design font.
    QString fontOverride;
    // Called once before and once after each print job (printer or PDF), never for the
    // preview's painting.
    std::function<void()> beforePrint;
    std::function<void()> afterPrint;
};

} // namespace report
