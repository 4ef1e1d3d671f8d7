#pragma once

// The laid-out pages of a report. A document is a layout job over its report: it lays out
// a number of pages per step (layoutPages), or all at once (layout() below), and keeps of
// every page only where its layout starts (the loop state: row, group keys, totals), a few
// hundred bytes. Any page is painted by laying it out again from its start, so the
// preview can show page 1 while the rest is laid out, and printing and PDF writing lay out
// and paint one page after the other: memory does not grow with the page count. Screen,
// PDF and paper show the same breaks: text is measured at one reference resolution
// (referenceDpi), never on the device that paints it.
//
// The report's bindings are called again whenever a page is laid out again: they must give
// the same answer for the same context (no counting of calls, no clock).
//
// One thread: the measuring fonts are shared by the whole process.

#include "report.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPageRanges>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace report {

constexpr int referenceDpi = 1200;

struct LaidOutPage; // private to the engine
struct GlyphCache;

// What one laid-out page holds, in mm from the sheet's top-left corner, for tests and for
// the benchmarks that paint the same pages without the engine.
struct PageContent
{
    struct Text
    {
        QRectF rect;
        QStringList lines; // the page number and count already in
        QFont font;
        Qt::Alignment alignment;
        QColor color;
        double lineMm = 0;
    };
    struct Rule
    {
        QLineF line;
        double widthMm = 0;
        QColor color;
    };
    struct Shade
    {
        QRectF rect;
        QColor fill; // invalid: no fill
        double borderMm = 0;
    };
    QSizeF sizeMm;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<Shade> shades;
    std::vector<Rule> rules;
    std::vector<Text> texts;
};

class Document
{
public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    bool isEmpty() const { return pageCount() == 0; }
    // Pages laid out so far; all of them once the layout is complete.
    int pageCount() const;
    bool isComplete() const;
    // Lays out up to pages more pages; true when the layout is complete.
    bool layoutPages(int pages);
    // Lays out the rest; progress (if given) is told the share of rows laid out so far
    // (0..1) after every few pages.
    void finishLayout(const std::function<void(double)>& progress = {});
    // The share of the report's rows laid out so far, 0..1.
    double progress() const;

    // Paper size of a page in mm, orientation applied.
    QSizeF pageSizeMm(int pageIndex) const;
    QPageLayout::Orientation orientation(int pageIndex) const;
    const QString& documentName() const;

    // Paints page pageIndex (0-based, laid out) with the page's top-left corner at the
    // painter's origin, scaled so that one millimetre is dotsPerMm device pixels. The margins
    // are part of the page: give the painter the whole sheet. While the layout is not
    // complete the page count prints as "…".
    void paintPage(QPainter& painter, int pageIndex, double dotsPerMm) const;
    // The page as an image at the given resolution (preview, tests), white background.
    QImage pageImage(int pageIndex, double dpi) const;
    // What the page holds, and its texts alone, top to bottom, one text line a line.
    PageContent pageContent(int pageIndex) const;
    QString pageText(int pageIndex) const;

    // Both finish the layout first, then lay out and paint page by page.
    // Writes the pages of ranges (empty: all) to a PDF through QSaveFile, so a failed write
    // leaves an earlier file intact. Calls the report's before/after callbacks. False with
    // *error filled when the file cannot be written.
    bool writePdf(const QString& fileName, const QPageRanges& ranges = {}, QString* error = nullptr) const;
    // Paints the pages of ranges (empty: all) onto a device that is already set up (a
    // QPrinter of the printing seam, a QPdfWriter). False when the device refuses a page.
    bool print(QPagedPaintDevice& device, const QPageRanges& ranges = {}) const;

    // Hooks of the report, once per job; print() and writePdf() call them themselves.
    void runBeforePrint() const;
    void runAfterPrint() const;

    struct Data; // the engine's own

private:
    const LaidOutPage& page(int pageIndex) const;
    void
    paintPage(QPainter& painter, const LaidOutPage& page, int pageIndex, double dotsPerMm, GlyphCache& glyphs) const;
    friend Document layout(const Report& report);
    friend Document startLayout(const Report& report);
    std::unique_ptr<Data> d;
};

// Lays the report out into pages, to the end. The document keeps its own copy of the
// report (the row sources are shared, not copied).
Document layout(const Report& report);
// A document whose layout has not started: layoutPages() steps it.
Document startLayout(const Report& report);

// Height in mm that text needs inside widthMm at the reference resolution, wrapped at word
// boundaries when wordWrap. Prints that keep two layouts in step (the two sides of the
// cash book) measure with this and give both the same row heights.
double textHeightMm(const QString& text, const QFont& font, double widthMm, bool wordWrap = true);
double textWidthMm(const QString& text, const QFont& font);

// The same measures for many texts of one font: the font is looked up once.
class TextMeasure
{
public:
    explicit TextMeasure(const QFont& font);
    double lineMm() const;
    double heightMm(const QString& text, double widthMm, bool wordWrap = true) const;
    double widthMm(const QString& text) const;

private:
    int m_font;
};

} // namespace report
