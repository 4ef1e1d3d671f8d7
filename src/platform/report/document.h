#pragma once

// The laid-out pages of a report. layout() runs the description over its rows once; the
// pages keep only what to paint, so the preview can paint page 1 800 without touching the
// others, and screen, PDF and paper show the same breaks: text is measured at one
// reference resolution (referenceDpi), never on the device that paints it.

#include "report.h"

#include <QImage>
#include <QList>
#include <QPageRanges>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace report {

constexpr int referenceDpi = 1200;

struct LaidOutPage; // private to the engine
struct GlyphCache;

class Document
{
public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    bool isEmpty() const { return pageCount() == 0; }
    int pageCount() const;
    // Paper size of a page in mm, orientation applied.
    QSizeF pageSizeMm(int pageIndex) const;
    QPageLayout::Orientation orientation(int pageIndex) const;
    const QString& documentName() const;

    // Paints page pageIndex (0-based) with the page's top-left corner at the painter's
    // origin, scaled so that one millimetre is dotsPerMm device pixels. The margins are
    // part of the page: give the painter the whole sheet.
    void paintPage(QPainter& painter, int pageIndex, double dotsPerMm) const;
    // The page as an image at the given resolution (preview, tests), white background.
    QImage pageImage(int pageIndex, double dpi) const;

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
    void paintPage(QPainter& painter, int pageIndex, double dotsPerMm, GlyphCache& glyphs) const;
    friend Document layout(const Report& report);
    std::unique_ptr<Data> d;
};

// Lays the report out into pages. The report (with its row sources) must outlive nothing:
// the document keeps only resolved texts, rules and shades, plus the two callbacks.
Document layout(const Report& report);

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
