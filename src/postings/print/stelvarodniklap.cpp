// The page layout of the two sides of the cash book.

#include "common/amounts.h"
#include "report/document.h"
#include "report/listprint.h"
#include "stelvarodniknyomtatas.h"

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace postings {

namespace {

constexpr double pageWidth = 196.0; // A4 less the design margins of 7 mm
constexpr double inset = 0.4;       // text inside its column
constexpr double padTop = 0.5;
// The heading box runs from 16.5 to 42.5 mm; the carry-in line, when shown, takes the 5 mm below
// it.
constexpr double headerBoxTop = 16.5;
constexpr double headerBoxHeight = 26.0;
constexpr double carryHeight = 5.0;
// Holds the 5 mm carry-out line and the footer text, which runs from 7 to 11 mm.
constexpr double footerHeight = 11.5;

using Column = report::GridColumn;

// The table of both sides: cells inset in their columns, the rules halfway in the gaps.
const report::ColumnGrid grid(pageWidth, inset, 0.15);

const Column sorszamCol{0.3, 4.8};
const Column datumCol{5.0, 16.9};
const Column bizonylatCol{22.2, 24.1};
const Column esemenyCol{46.8, 64.6};

// One amount column of a side: the amount it shows, its left edge and width in mm, and its
// heading, one string to a line.
struct MoneyCol
{
    MoneyColumn column;
    Column at;
    QStringList heading;
};

// The list is built on the first call and shared afterwards. The total stands last, and its right
// edge, 179.9 + 16.1, is the page width of 196 mm.
const std::vector<MoneyCol>& aMoney()
{
    static const std::vector<MoneyCol> cols = {
        {Bevert, {112.2, 16.1}, {u"Adóalapot"_s, u"érintő"_s, u"értékesítés"_s}},
        {Bevegyeb1, {129.1, 16.1}, {u"Adóalapot"_s, u"érintő"_s, u"egyéb bev."_s}},
        {Bevegyeb2, {146.1, 16.1}, {u"Adóalapot"_s, u"nem érintő"_s, u"bevételek"_s}},
        {Bevafa, {163.0, 16.1}, {u"Fizetendő"_s, u"ÁFA"_s}},
        {Bevetel, {179.9, 16.1}, {u"Összesen"_s}},
    };
    return cols;
}

// The order carries meaning: five cost columns, then three that do not count as cost, then the
// total. The group captions, the rule under them and the edge numbers 6 and 9 in build() all rely
// on it.
const std::vector<MoneyCol>& bMoney()
{
    static const std::vector<MoneyCol> cols = {
        {Kiaanyag, {5.3, 20.9}, {u"anyag-,"_s, u"áru"_s}},
        {Kiaszolg, {26.5, 20.9}, {u"közv. szolg."_s, u"értéke"_s}},
        {Kiaber, {47.6, 20.9}, {u"bérek és"_s, u"közterhei"_s}},
        {Kiavallkiv, {68.8, 20.9}, {u"vállalkozói"_s, u"kivét"_s}},
        {Kiaegyeb1, {90.0, 20.9}, {u"egyéb"_s, u"kiadások"_s}},
        {Kiaberuh, {111.1, 20.9}, {u"beruházási"_s, u"költség"_s}},
        {Kiaegyeb2, {132.3, 20.9}, {u"egyéb"_s, u"kiadások"_s}},
        {Kiaafa, {153.5, 20.9}, {u"levonható"_s, u"ÁFA"_s}},
        {Kiadas, {174.6, 20.9}, {u"Összesen"_s}},
    };
    return cols;
}

QFont listFont(double pt, bool bold = false)
{
    QFont f(u"Palatino Linotype"_s);
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

// The name under which a column's running total is registered in build() and looked up again in
// totalsLine(). A column with the enum value 3 becomes "m3".
QString varName(MoneyColumn c)
{
    return u"m%1"_s.arg(int(c));
}

// Report variables hold whole Money units as integers, so they are turned back into Money before
// formatting.
QString amount(qint64 units)
{
    return common::OsszegFormazas(0, Money::fromUnits(units));
}

using Rows = std::shared_ptr<const QList<NyomtatottSor>>;

// Tells the report how many rows there are and nothing more. The cells fetch the contents
// themselves from the same shared list by ctx.row(), so count and index cannot drift apart.
class PrintedRows final : public report::RowSource
{
public:
    explicit PrintedRows(Rows rows)
        : m_rows(std::move(rows))
    {}
    int rowCount() const override { return int(m_rows->size()); }

private:
    Rows m_rows;
};

// Month totals and closing rows are the emphasised ones: shaded, with a bold event, no date and no
// voucher number. Opening rows are printed like ordinary postings.
bool kiemelt(const NyomtatottSor& s)
{
    return s.fajta == NyomtatottSorFajta::Honap || s.fajta == NyomtatottSorFajta::Zaro;
}

// The two text cells of side A that may wrap: the voucher number (with the filing number
// under it) and the event (with the partner's name under it).
QString bizonylatSzoveg(const NyomtatottSor& s, const StelvarodnikBeallitas& b)
{
    // Month rows carry "-" as their voucher number; returning an empty text here keeps it off the
    // page.
    if (kiemelt(s)) {
        return {};
    }
    // The filing number is added for real postings alone. A voucher "A-12" with id 345 gives two
    // lines, "A-12" and "345", and so makes the row taller.
    if (b.iktatoszam && s.fajta == NyomtatottSorFajta::Tetel) {
        return s.bizonylatszam + u'\n' + QString::number(s.id);
    }
    return s.bizonylatszam;
}

QString esemenySzoveg(const NyomtatottSor& s, const StelvarodnikBeallitas& b)
{
    // An empty partner name adds no line break, so the row does not grow by a blank line.
    if (b.partner && s.fajta == NyomtatottSorFajta::Tetel && !s.ugyfelnev.isEmpty()) {
        return s.megnevezes + u'\n' + s.ugyfelnev;
    }
    return s.megnevezes;
}

// One row height for both sides: the taller of the two wrapping cells, at least one line.
// The fonts are looked up once per font override, not per row.
class RowHeight
{
public:
    // Side B prints neither of the measured texts but uses the same height, which keeps a row
    // level with its other half on side A. The print options therefore affect side B's row heights
    // too.
    double operator()(const report::Context& ctx, const NyomtatottSor& s, const StelvarodnikBeallitas& b)
    {
        // The test for m_base is needed besides the family: on the first call m_family is empty
        // and would equal an empty override, leaving nothing to measure with.
        if (!m_base || m_family != ctx.fontOverride()) {
            m_family = ctx.fontOverride();
            m_base.emplace(ctx.font(listFont(9)));
            m_bold.emplace(ctx.font(listFont(9, true)));
        }
        // Bold text is wider and may wrap earlier, so the choice here must match the event cell's
        // boldOf in build().
        const report::TextMeasure& event = kiemelt(s) ? *m_bold : *m_base;
        // The texts are measured at the column width less the inset on both sides, 24.1 - 0.8 =
        // 23.3 mm for the voucher and 63.8 mm for the event. If the printed cells had another
        // width, lines could break differently from what was measured.
        const double voucher = m_base->heightMm(bizonylatSzoveg(s, b), bizonylatCol.width - 2 * inset);
        const double text = event.heightMm(esemenySzoveg(s, b), esemenyCol.width - 2 * inset);
        // A voucher of two lines beside an event of one gives two lines plus 1 mm of padding. The
        // single-line minimum covers rows whose texts are empty.
        return std::max({m_base->lineMm(), voucher, text}) + 2 * padTop;
    }

private:
    QString m_family;
    std::optional<report::TextMeasure> m_base;
    std::optional<report::TextMeasure> m_bold;
};

report::Text text(const QRectF& r, report::TextFn fn, const QFont& f, Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop)
{
    return report::textAt(r, std::move(fn), f, a);
}

QRectF cell(const Column& c, double top, double height)
{
    return grid.cell(c, top, height);
}

report::Rule vrule(double x, double top, double bottom, bool stretch = false, report::BoolFn visible = {})
{
    return grid.vrule(x, top, bottom, stretch, std::move(visible));
}

report::Rule hrule(double y, double left = 0, double right = pageWidth, report::BoolFn visible = {})
{
    return grid.hrule(y, left, right, std::move(visible));
}

// What differs between the two pages, so that build() can serve both. The text columns must come
// first in columns, because textColumns is also used as the index of the edge where the money
// starts.
struct Side
{
    bool a = true;
    std::vector<MoneyCol> money;
    std::vector<Column> columns; // every column left to right
    int textColumns = 0;         // columns before the money, the line number included
};

// Four text columns and five amounts make nine columns, with the first amount at index 4.
Side sideA()
{
    Side s;
    s.a = true;
    s.money = aMoney();
    s.columns = {sorszamCol, datumCol, bizonylatCol, esemenyCol};
    s.textColumns = 4;
    for (const auto& m : s.money) {
        s.columns.push_back(m.at);
    }
    return s;
}

// The line number is the one text column here, so the amounts start at index 1 and the total, the
// ninth of them, is at index 9.
Side sideB()
{
    Side s;
    s.a = false;
    s.money = bMoney();
    s.columns = {sorszamCol};
    s.textColumns = 1;
    for (const auto& m : s.money) {
        s.columns.push_back(m.at);
    }
    return s;
}

// A line of totals (carry-in, carry-out, summary): the caption bold, the amounts right.
void totalsLine(report::Band& band,
                const Side& side,
                double top,
                const QColor& kiemeles,
                report::TextFn caption,
                std::function<qint64(const report::Context&, const QString&)> value,
                report::BoolFn visible)
{
    // The caller's value function decides which state of the running totals is printed: at the
    // start of the page, at its end, or the current one.
    std::vector<report::ColumnGrid::Amount> amounts;
    for (const MoneyCol& m : side.money) {
        const QString name = varName(m.column);
        // Function and name are copied into the callback, since it runs when the report is laid
        // out, after this function has returned.
        amounts.push_back({m.at, [value, name](const report::Context& ctx) { return amount(value(ctx, name)); }});
    }
    // Side A puts the caption in the event column. Side B has no such column, so its caption gets
    // a 20 mm box that reaches over the first amount column, and the captions passed for it are
    // just "Át." and "Ö:".
    grid.totalsLine(band,
                    top,
                    carryHeight,
                    padTop,
                    side.columns,
                    side.textColumns,
                    side.a ? esemenyCol : Column{sorszamCol.left, 20},
                    std::move(caption),
                    listFont(9, true),
                    amounts,
                    listFont(9),
                    kiemeles,
                    std::move(visible));
}

// Builds one side as a report with a single section. Nearly everything is stored as callbacks that
// look up the current row or the running totals during layout, so whatever they use is captured by
// value or through a shared pointer and does not depend on the arguments staying alive.
report::Report build(const StelvarodnikNyomtatas& n,
                     const StelvarodnikBeallitas& b,
                     const QColor& kiemeles,
                     const QString& lablec,
                     const Side& side)
{
    using namespace report;
    auto rows = std::make_shared<const QList<NyomtatottSor>>(n.sorok);
    // Usable only where ctx.row() is a valid index into the list, as in the detail band and in the
    // variables' step functions.
    auto at = [rows](const Context& ctx) -> const NyomtatottSor& { return (*rows)[ctx.row()]; };

    Report r;
    r.documentName = side.a ? u"Stelvarodnik A oldal"_s : u"Stelvarodnik B oldal"_s;
    r.page.orientation = QPageLayout::Portrait;
    r.page.marginsMm = QMarginsF(7, 8, 7, 8);
    for (const MoneyCol& m : side.money) {
        const MoneyColumn c = m.column;
        // The running total of a column starts from the carry-in, not from zero. With a carry-in
        // of 1 000 and counted rows of 200 and 300 it ends at 1 500. Rows for which osszeadando()
        // is false still print their own amounts but add nothing here.
        r.variables.push_back({varName(c), Reset::Report, 0, n.athozat[c].units(), [at, c](const Context& ctx) {
                                   const NyomtatottSor& s = at(ctx);
                                   return s.osszeadando() ? s.money[c].units() : qint64(0);
                               }});
    }
    // Line numbers start again on each page. A month row adds zero, so a posting, a month row and
    // another posting count 1, 1, 2 and the numbering shows no gap.
    r.variables.push_back({u"sorszam"_s, Reset::Page, 0, 0, [at](const Context& ctx) {
                               return at(ctx).fajta == NyomtatottSorFajta::Honap ? qint64(0) : qint64(1);
                           }});

    Section sec;
    sec.source = std::make_shared<PrintedRows>(rows);
    const bool evElejetol = n.evElejetol;
    // The carry-in is left out in one case, the first page of a period that starts on 1 January,
    // where nothing comes before. A period from 1 March shows it on its first page as well.
    auto carryInShown = [evElejetol](const Context& ctx) { return !(ctx.firstPageOfSection() && evElejetol); };

    // Page header: title, period, company and page, the column headings, the carry-in.
    Band& h = sec.pageHeader;
    // 42.5 mm without the carry-in and 47.5 mm with it. The same condition also controls the line
    // itself further down; if the two differed, there would be an empty strip or rows printed over
    // the totals.
    h.height = [carryInShown](const Context& ctx) {
        return headerBoxTop + headerBoxHeight + (carryInShown(ctx) ? carryHeight : 0);
    };
    h.texts.push_back(text({0, 0, pageWidth, 7}, Text::fixed(u"STELVARODNIK"_s), listFont(16, true), Qt::AlignHCenter));
    const QString idoszak =
        u"( "_s + n.datumtol.toString(u"yyyy.MM.dd."_s) + u" - "_s + n.datumig.toString(u"yyyy.MM.dd."_s) + u" )"_s;
    h.texts.push_back(text({0, 7, pageWidth, 4.5}, Text::fixed(idoszak), listFont(9), Qt::AlignHCenter));
    h.texts.push_back(text({0.3, 11.5, 140, 4.5}, Text::fixed(n.cegnev), listFont(9)));
    const QString pageSuffix = side.a ? u"/A. oldal"_s : u"/B. oldal"_s;
    h.texts.push_back(text({140, 11.5, pageWidth - 140.3, 4.5},
                           Text::fixed(pageNumberMarker() + pageSuffix),
                           listFont(9),
                           Qt::AlignRight));

    const double boxTop = headerBoxTop;
    const double boxBottom = headerBoxTop + headerBoxHeight;
    h.rules.push_back(hrule(boxTop));
    h.rules.push_back(hrule(boxBottom));
    // Edge i is the left side of column i, and the last entry is the right end of the table. That
    // makes xs[textColumns] the start of the money and the last but one the left side of the total
    // column.
    const std::vector<double> xs = grid.edges(side.columns);
    const double moneyLeft = xs[side.textColumns];
    for (size_t i = 0; i < xs.size(); ++i) {
        double top = boxTop;
        if (i > size_t(side.textColumns) && i + 1 < xs.size()) {
            // Under the spanning heading; on side B the rules inside the two groups of cost
            // columns start under the group captions.
            const bool groupEdge = i == 6 || i == 9;
            // On side B edges 1 to 5 open the cost columns, 6 the first column of the second group
            // and 9 the total. Edges 6 and 9 therefore start at 22.5 mm like side A's inner rules,
            // while the other inner ones start at 27 mm. A column added to or moved in bMoney()
            // means changing these numbers and the captions' fixed bounds too.
            top = side.a || groupEdge ? boxTop + 6 : boxTop + 10.5;
        }
        h.rules.push_back(vrule(xs[i], top, boxBottom));
    }
    // The column is 4.8 mm wide, so the word is set upright, one letter to a line.
    h.texts.push_back(text({sorszamCol.left, boxTop + 1, sorszamCol.width, headerBoxHeight - 2},
                           Text::fixed(u"S\no\nr\ns\nz\ná\nm"_s),
                           listFont(7),
                           Qt::AlignHCenter | Qt::AlignVCenter));
    h.texts.push_back(text({moneyLeft, boxTop + 0.5, pageWidth - moneyLeft, 5},
                           Text::fixed(side.a ? u"B E V É T E L E K"_s : u"K I A D Á S O K"_s),
                           listFont(11),
                           Qt::AlignHCenter));
    h.rules.push_back(hrule(boxTop + 6, moneyLeft, pageWidth));
    // The last 4 mm of the box, from 38.5 mm, form the strip with the currency under the headings.
    const double ftTop = boxBottom - 4;
    h.rules.push_back(hrule(ftTop, moneyLeft, pageWidth));
    if (side.a) {
        h.texts.push_back(text(cell(datumCol, boxTop, headerBoxHeight),
                               Text::fixed(u"Dátum"_s),
                               listFont(9),
                               Qt::AlignHCenter | Qt::AlignVCenter));
        h.texts.push_back(text(cell(bizonylatCol, boxTop, headerBoxHeight),
                               Text::fixed(b.iktatoszam ? u"Bizonylatszám\nés iktatószám"_s : u"Bizonylatszám"_s),
                               listFont(9),
                               Qt::AlignHCenter | Qt::AlignVCenter));
        h.texts.push_back(
            text(cell(esemenyCol, boxTop, headerBoxHeight),
                 Text::fixed(b.partner ? u"Gazdasági esemény\nés partner neve"_s : u"Gazdasági esemény"_s),
                 listFont(9),
                 Qt::AlignHCenter | Qt::AlignVCenter));
    } else {
        // The captions fill 22.8 to 26.8 mm, between the rule under the side's title and the one
        // at 27 mm. Their left and right bounds are written out and have to follow the column
        // positions in bMoney().
        const double groupTop = boxTop + 6.3;
        h.texts.push_back(text({5.3, groupTop, 110.8 - 5.3, 4},
                               Text::fixed(u"Költségnek minősülő kiadások"_s),
                               listFont(8),
                               Qt::AlignHCenter));
        h.texts.push_back(text({111.1, groupTop, 174.4 - 111.1, 4},
                               Text::fixed(u"Költségként el nem számolható kiadások"_s),
                               listFont(8),
                               Qt::AlignHCenter));
        // The rule stops at the left side of the total column, which belongs to neither group.
        h.rules.push_back(hrule(boxTop + 10.5, moneyLeft, xs[xs.size() - 2]));
    }
    for (const MoneyCol& m : side.money) {
        // Headings under a group caption have 11.5 mm of height; side A's headings and the total
        // on side B start higher and have 16 mm.
        const bool spanning = !side.a && m.column != Kiadas;
        const double top = spanning ? boxTop + 10.5 : boxTop + 6;
        h.texts.push_back(text(cell(m.at, top, ftTop - top),
                               Text::fixed(m.heading.join(u'\n')),
                               listFont(8),
                               Qt::AlignHCenter | Qt::AlignVCenter));
        h.texts.push_back(text(cell(m.at, ftTop + 0.2, 3.8), Text::fixed(u"Ft"_s), listFont(8), Qt::AlignHCenter));
    }
    totalsLine(
        h,
        side,
        boxBottom,
        kiemeles,
        [a = side.a](const Context& ctx) {
            if (!a) {
                return u"Át."_s;
            }
            // On the first page the running totals still hold their starting value, the amounts
            // from before the period, hence the different caption.
            return ctx.firstPageOfSection() ? u"Áthozat előző időszakról:"_s : u"Áthozat az előző oldalról:"_s;
        },
        [](const Context& ctx, const QString& name) { return ctx.pageStart(name); },
        carryInShown);

    // Detail rows.
    Band& d = sec.detail;
    // The measure object is created once and held by shared pointer, so its fonts stay cached
    // between rows and copies of the callback share them. The pointer also lets a const lambda
    // call the non-const operator.
    d.height = [at, b, measure = std::make_shared<RowHeight>()](const Context& ctx) {
        return (*measure)(ctx, at(ctx), b);
    };
    report::Shade rowShade;
    // The height of 1 is a placeholder, as the shade stretches to the row's real height. Ordinary
    // rows get a default QColor, which is invalid.
    rowShade.rect = QRectF(0, 0, pageWidth, 1);
    rowShade.stretchToBand = true;
    rowShade.fill = [at, kiemeles](const Context& ctx) { return kiemelt(at(ctx)) ? kiemeles : QColor(); };
    d.shades.push_back(rowShade);
    d.texts.push_back(text(
        cell(sorszamCol, padTop, 4),
        [at](const Context& ctx) { return at(ctx).szamozott() ? QString::number(ctx.value(u"sorszam"_s)) : QString(); },
        listFont(9),
        Qt::AlignRight | Qt::AlignTop));
    if (side.a) {
        d.texts.push_back(text(
            cell(datumCol, padTop, 4),
            [at](const Context& ctx) {
                const NyomtatottSor& s = at(ctx);
                // The date is blanked on the page only; emphasised rows still have one, which
                // places them when the rows are sorted.
                return kiemelt(s) ? QString() : s.datum.toString(u"yyyy.MM.dd."_s);
            },
            listFont(9),
            Qt::AlignHCenter | Qt::AlignTop));
        Text voucher = text(
            cell(bizonylatCol, padTop, 4),
            [at, b](const Context& ctx) { return bizonylatSzoveg(at(ctx), b); },
            listFont(9));
        voucher.wordWrap = true;
        d.texts.push_back(voucher);
        Text event = text(
            cell(esemenyCol, padTop, 4),
            [at, b](const Context& ctx) { return esemenySzoveg(at(ctx), b); },
            listFont(9));
        event.wordWrap = true;
        // Must pick bold for the same rows as RowHeight does, or a wrapped caption may need more
        // room than was measured.
        event.boldOf = [at](const Context& ctx) { return kiemelt(at(ctx)); };
        d.texts.push_back(event);
    }
    for (const MoneyCol& m : side.money) {
        const MoneyColumn c = m.column;
        // Amounts come straight from the row, so a month row shows the cumulative figures stored
        // in it and not a report variable.
        d.texts.push_back(text(
            cell(m.at, padTop, 4),
            [at, c](const Context& ctx) { return common::OsszegFormazas(0, at(ctx).money[c]); },
            listFont(9),
            Qt::AlignRight | Qt::AlignTop));
    }
    for (size_t i = 0; i < xs.size(); ++i) {
        BoolFn visible;
        // Month and closing rows run their text across the text columns; on side B they
        // leave out the rule after the line number.
        if (side.a ? (i > 0 && i < size_t(side.textColumns)) : i == 1) {
            // On side A this concerns edges 1 to 3; edge 4, where the money starts, keeps its rule
            // in emphasised rows too.
            visible = [at](const Context& ctx) { return !kiemelt(at(ctx)); };
        }
        d.rules.push_back(vrule(xs[i], 0, 0, true, visible));
    }
    d.rules.push_back(hrule(0));

    // Page footer: the carry-out on every page but the last, the program's footer text.
    Band& f = sec.pageFooter;
    // The height is the same on the last page, although the carry-out line is hidden there.
    f.heightMm = footerHeight;
    totalsLine(
        f,
        side,
        0,
        kiemeles,
        [a = side.a](const Context&) { return a ? u"Átvitel a következő oldalra:"_s : u"Át."_s; },
        [](const Context& ctx, const QString& name) { return ctx.pageEnd(name); },
        [](const Context& ctx) { return !ctx.lastPage(); });
    // On the last page, where no carry-out is printed, this rule sets the footer text off from
    // what is above it.
    f.rules.push_back(hrule(carryHeight + 1.5, 0, pageWidth, [](const Context& ctx) { return ctx.lastPage(); }));
    // A text of up to 129 characters is centred; from 130 on it is aligned left.
    f.texts.push_back(text({0, carryHeight + 2, pageWidth, 4},
                           Text::fixed(lablec),
                           listFont(8),
                           lablec.size() < 130 ? Qt::AlignHCenter : Qt::AlignLeft));

    // After the last row: the totals of the period from the start of the year.
    Band& s = sec.summary;
    // By now the variables hold the carry-in plus the counted rows. For a period starting in March
    // the totals thus include January and February.
    s.heightMm = carryHeight;
    totalsLine(
        s,
        side,
        0,
        kiemeles,
        [a = side.a](const Context&) { return a ? u"Összesen:"_s : u"Ö:"_s; },
        [](const Context& ctx, const QString& name) { return ctx.value(name); },
        {});

    // The references h, d, f and s point into sec, so the bands must be complete before it is
    // moved into the report.
    r.sections.push_back(std::move(sec));
    return r;
}

} // namespace

// Both sides should be built from the same rows and the same options: the options change the row
// heights, and with different ones the rows of the two sides would no longer line up.
report::Report StelvarodnikAOldal(const StelvarodnikNyomtatas& n,
                                  const StelvarodnikBeallitas& b,
                                  const QColor& kiemeles,
                                  const QString& lablec)
{
    return build(n, b, kiemeles, lablec, sideA());
}

report::Report StelvarodnikBOldal(const StelvarodnikNyomtatas& n,
                                  const StelvarodnikBeallitas& b,
                                  const QColor& kiemeles,
                                  const QString& lablec)
{
    return build(n, b, kiemeles, lablec, sideB());
}

} // namespace postings
