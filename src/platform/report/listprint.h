#pragma once

// The frame of the program's list prints, beside the engine: the title block (the two
// "Lista" lines, the date, the title, the count, "Szűrőfeltételek:" with the filter
// lines), the column headings, every second row of a page shaded, a rule over every row
// when asked, the footer with "p/n oldal" and the list footer text. A list print is then
// little more than its columns:
//
//     report::ListPrint list(report::ListDesign::portrait(), heading, options);
//     const auto rows = list.setRows(sorok, 5);               // QList<Sor>, in the grid's order
//     list.heading({0, 1, 18, 5}, u"Gyorskód"_s);
//     list.cell({0, 0.5, 18, 4}, rows.text([](const Sor& s) { return s.kod; }));
//     list.cell({19, 0.5, 70, 4}, rows.text([](const Sor& s) { return s.nev; })).wordWrap = true;
//     list.closingRule();
//     return list.report();
//
// Everything else a list needs (a second line of amounts, a summary with totals, the
// settling postings under an invoice) goes into section()'s bands as usual. ColumnGrid
// below is for prints laid out as a ruled table, as the cash book is.

#include "report.h"

#include <QDateTime>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace report {

// What the title block and the footer say.
struct ListHeading
{
    QString title; // the centred title, also the document name
    QString line1; // the company settings "Lista 1.sor" and "Lista 2.sor"
    QString line2;
    QDateTime printedAt;   // shown with ListOptions::date
    QString count;         // "( 12 db )"
    bool filtered = false; // "Szűrőfeltételek:" and the lines show
    QStringList filter;
    QString footer; // the list footer text
};

// The options every list print offers.
struct ListOptions
{
    bool date = true;       // "Lista dátumának megjelenítése"
    bool gridLines = false; // "Sor segéd rácsozás": a rule over every row
    bool shading = true;    // "Sor segéd satírozás": the 2nd, 4th, ... row of every page
    QColor shade;           // the session's list shading colour
    // A list printed in groups may count its shaded rows from every header of a group
    // (its level) rather than from every page; -1 counts by page.
    int shadingGroup = -1;
};

// Where the frame puts its parts (mm inside the margins). portrait() and landscape() are
// the two designs of the program's lists; a list designed apart changes what differs.
struct ListDesign
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double width = 194; // A4 less the design margins of 8 mm
    // The title block: a box per part; the filter memo stretches downwards. Without a
    // label box "Szűrőfeltételek:" is the memo's first line.
    QRectF title;
    double titlePoints = 14;
    QRectF line1;
    QRectF line2;
    QRectF date;
    QString dateFormat = QStringLiteral("yyyy.MM.dd. HH:mm");
    QRectF count;
    QRectF filterLabel;
    QRectF filterMemo;
    double filterPoints = 9;
    double blockHeight = 25;
    double filteredBlockHeight = 30;
    // The footer: the page text ("p/n oldal") at the right, a rule (none when negative), the
    // footer text centred; from 130 characters on it goes into longFooterText, left-aligned
    // (when that box is set).
    double footerHeight = 10;
    QRectF pageText;
    double pagePoints = 8;
    double footerRule = -1;
    QRectF footerText;
    QRectF longFooterText;
    double footerPoints = 7;
    bool footerWraps = true;
    double gridLineWidth = 0.1;

    static ListDesign portrait();
    static ListDesign landscape();
};

// The typed rows of a list print and the texts bound to them.
template <typename T>
class ListRows
{
public:
    explicit ListRows(std::shared_ptr<const ListSource<T>> rows = {})
        : m_rows(std::move(rows))
    {}
    const T& at(const Context& c) const { return m_rows->at(c.row()); }
    template <typename F>
    TextFn text(F get) const
    {
        return [rows = m_rows, get](const Context& c) { return get(rows->at(c.row())); };
    }
    template <typename F>
    BoolFn test(F get) const
    {
        return [rows = m_rows, get](const Context& c) { return bool(get(rows->at(c.row()))); };
    }
    std::shared_ptr<const ListSource<T>> source() const { return m_rows; }

private:
    std::shared_ptr<const ListSource<T>> m_rows;
};

class ListPrint
{
public:
    ListPrint(const ListDesign& design, const ListHeading& heading, const ListOptions& options);

    // The list font at a size (the user's list font replaces it when the print is shown).
    static QFont font(double points, bool bold = false);

    // The rows in their print order, each at least rowHeight high.
    template <typename T>
    ListRows<T> setRows(QList<T> rows, double rowHeight)
    {
        auto source = std::make_shared<const ListSource<T>>(std::move(rows));
        setSource(source, rowHeight);
        return ListRows<T>(source);
    }
    void setSource(std::shared_ptr<const RowSource> rows, double rowHeight);

    // A column heading (9 pt bold unless told), the band's height, the rule under it.
    Text& heading(const QRectF& rect,
                  const QString& text,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop,
                  const QFont& f = font(9, true));
    void setHeadingHeight(double height);
    void headingRule(double y, double widthMm = 0.2);

    // A text of the detail band (9 pt unless told); with wordWrap on it also stretches the row.
    Text& cell(const QRectF& rect,
               TextFn text,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop,
               const QFont& f = font(9));
    // Wraps at the width and stretches the row.
    Text& wrappingCell(const QRectF& rect, TextFn text, const QFont& f = font(9));

    // The summary's closing rule over the width.
    void closingRule(double y = 0.5, double widthMm = 0.3, double bandHeight = 2);

    const ListDesign& design() const { return m_design; }
    Report& report() { return m_report; }
    Section& section() { return m_report.sections.front(); }

private:
    void titleBlock(const ListHeading& heading, const ListOptions& options);
    void rowStyle(const ListOptions& options);
    void footer(const QString& text);

    ListDesign m_design;
    Report m_report;
};

// A ruled table: columns, the cells inset in them, the rules halfway in the gaps between
// them and a line of totals across the table.
struct GridColumn
{
    double left = 0;
    double width = 0;
    double right() const { return left + width; }
};

class ColumnGrid
{
public:
    explicit ColumnGrid(double width, double inset = 0.4, double ruleWidth = 0.15);

    double width() const { return m_width; }
    QRectF cell(const GridColumn& c, double top, double height) const;
    // The x of every rule of columns left to right: both table edges and one halfway in
    // every gap.
    std::vector<double> edges(const std::vector<GridColumn>& columns) const;
    Rule vrule(double x, double top, double bottom, bool stretchToBand = false, BoolFn visible = {}) const;
    Rule hrule(double y, double left, double right, BoolFn visible = {}) const;
    Rule hrule(double y, BoolFn visible = {}) const { return hrule(y, 0, m_width, std::move(visible)); }
    Shade shade(double top, double height, const QColor& fill, bool stretchToBand = false) const;

    // A line of totals from top, height high: shaded, the caption in captionFont over the
    // columns it spans (their rules left out), each amount right-aligned in its column,
    // ruled above and below and at every column edge. textColumns is how many columns
    // from the left the caption spans (their inner rules are left out).
    struct Amount
    {
        GridColumn column;
        TextFn text;
    };
    void totalsLine(Band& band,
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
                    const QColor& shade,
                    BoolFn visible = {}) const;

private:
    double m_width;
    double m_inset;
    double m_ruleWidth;
};

} // namespace report
