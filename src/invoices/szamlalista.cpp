/*
 * Builds the printed invoice list from data collected beforehand. kiegyenlitesek reads the
 * settling postings in one query, grouped by invoice id, and the caller passes them in with the
 * rows, totals and settings. SzamlalistaReport then lays out the headings, one detail band of
 * variable height per invoice and a summary band. Much of the content is given as lambdas that the
 * report calls for each row, so the data they use is held by a shared pointer.
 */
#include "szamlalista.h"

#include "common/amounts.h"
#include "db/db.h"
#include "report/listprint.h"

#include <QSqlQuery>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace invoices {

namespace {

// A missing date prints as an empty cell.
QString datum(const QDate& d)
{
    return d.isValid() ? d.toString(u"yyyy.MM.dd."_s) : QString();
}

QString osszeg(Money m)
{
    return common::OsszegFormazas(0, m);
}

// The invoice list as it was designed: the landscape list with its title block and footer placed apart.
report::ListDesign design()
{
    // Starts from the general landscape design and moves its parts. Boxes are x, y, width, height;
    // the date and the page text end at the right edge: 255.6 + 25.7 and 200 + 81.3 both give the
    // width 281.3.
    report::ListDesign d = report::ListDesign::landscape();
    d.width = 281.3;
    d.title = {0, 4.0, d.width, 7};
    d.line1 = {0, 0, 120, 4.5};
    d.line2 = {0, 4.5, 120, 4.5};
    d.date = {255.6, 0, 25.7, 4.5};
    d.count = {0, 11.9, d.width, 4.5};
    d.filterLabel = {0, 15.9, 60, 4.5};
    d.filterMemo = {0, 20.4, d.width, 4.5};
    d.blockHeight = 26.2;
    // The same height with and without a filter, so the list starts at the same place in both
    // cases.
    d.filteredBlockHeight = 26.2;
    d.footerHeight = 9.5;
    d.pageText = {200, 0, 81.3, 4.5};
    d.footerRule = 4.8;
    d.footerText = {0, 5.2, d.width, 4.0};
    return d;
}

// The height of one settling posting. The band height and the posting cells both use it and have
// to agree.
constexpr double lineMm = 4.2;

} // namespace

// An invoice without postings gets no entry in the result, so look it up with value(), which then
// gives an empty list.
QHash<int, QList<KiegyenlitesSor>> kiegyenlitesek(const QSqlDatabase& db, const QString& tipus)
{
    QHash<int, QList<KiegyenlitesSor>> r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The sign follows the direction of the invoice: money received on an outgoing invoice and
    // money paid on an incoming one both count as positive. An incoming invoice with kiadas 1000
    // and bevetel 0 gives 1000, a refund of 200 gives -200.
    q.prepare(u"select k.id, k.szamlaid, k.datum, "_s
              + (tipus == u"K"_s ? u"(k.bevetel - k.kiadas)"_s : u"(k.kiadas - k.bevetel)"_s)
              + u" as osszeg, k.megnevezes from konyveles k join szamla sz on sz.id = k.szamlaid "
                "where sz.tipus = ? order by k.szamlaid, k.datum, k.sorrend, k.id"_s);
    q.addBindValue(tipus);
    db::execOrThrow(q);
    while (q.next()) {
        // The rows arrive sorted, so appending keeps each invoice's postings in date order. The
        // amount is read as decimal text, which keeps it exact.
        r[q.value(1).toInt()].append({q.value(0).toInt(),
                                      q.value(2).toDate(),
                                      Money::fromDecimalText(q.value(3).toString()),
                                      q.value(4).toString()});
    }
    return r;
}

QString SzamlalistaCim(const QString& tipus)
{
    // Any type other than "K" gets the title of the incoming list.
    return tipus == u"K"_s ? u"Kimenő számlák listája"_s : u"Bejövő számlák listája"_s;
}

report::Report SzamlalistaReport(const SzamlalistaAdatok& in)
{
    using report::ListPrint;
    using report::Text;
    // The lambdas below outlive this call, since they go into the returned report. They share this
    // copy of the data, so the caller's object may be gone by the time they run.
    auto a = std::make_shared<SzamlalistaAdatok>(in);
    const SzamlalistaBeallitasok& b = a->beallitasok;
    report::ListHeading h;
    h.title = SzamlalistaCim(a->tipus);
    h.line1 = a->lista1Sor;
    h.line2 = a->lista2Sor;
    h.printedAt = a->nyomtatas;
    h.count = u"( %1 számla )"_s.arg(a->sorok.size());
    h.filtered = a->szurt;
    h.filter = a->leiras;
    h.footer = a->lablec;
    ListPrint list(design(), h, {b.datum, b.racsozas, b.satirozas, a->satirSzin});
    const double width = list.design().width;

    list.setHeadingHeight(7.7);
    // The x positions and widths here come back in the detail fields and, for the amounts, in the
    // totals. To move a column, change all of these places.
    auto heading = [&](double x, double w, const QString& text, Qt::Alignment al) {
        list.heading({x, 2.1, w, 4.5}, text, al);
    };
    heading(0.3, 21.2, u"Számlaszám"_s, Qt::AlignLeft);
    heading(21.7, 61.9, u"Partner neve"_s, Qt::AlignLeft);
    heading(84.1, 30.2, u"Fizetési mód"_s, Qt::AlignLeft);
    heading(114.6, 18.5, u"Kelt"_s, Qt::AlignHCenter);
    heading(133.1, 18.5, u"Teljesítés"_s, Qt::AlignHCenter);
    heading(151.6, 18.5, u"Fiz. határidő"_s, Qt::AlignHCenter);
    heading(170.1, 18.5, u"Kiegyenlítés"_s, Qt::AlignHCenter);
    heading(188.9, 23.0, u"Nettó (Ft)"_s, Qt::AlignRight);
    heading(211.9, 23.0, u"ÁFA (Ft)"_s, Qt::AlignRight);
    heading(235.0, 23.0, u"Bruttó (Ft)"_s, Qt::AlignRight);
    heading(258.0, 23.0, u"Kintlévőség"_s, Qt::AlignRight);
    list.headingRule(7.7);

    // One entry per invoice, with its note and its settling postings under it.
    const auto rows = list.setRows(a->sorok, 6.1);
    report::Band& d = list.section().detail;
    // A note of blanks counts as no note. The band height and the visibility of the note cell
    // share this test, so a hidden note takes no space.
    auto noteShown = [b, rows](const report::Context& c) {
        return b.megjegyzes && !rows.at(c).megjegyzes.trimmed().isEmpty();
    };
    // With the setting off the list is empty, which both shrinks the band and hides the posting
    // cells.
    auto settlements = [a, b, rows](const report::Context& c) {
        return b.kiegy ? a->kiegyenlitesek.value(rows.at(c).id) : QList<KiegyenlitesSor>();
    };
    // A plain row is 6.1 high, a row with a note 11.9. Postings start at 11.9 even without a note,
    // so two of them need 11.9 + 2 * 4.2 + 1.0 = 21.3.
    d.height = [noteShown, settlements](const report::Context& c) {
        const qsizetype n = settlements(c).size();
        if (n > 0) {
            return 11.9 + n * lineMm + 1.0;
        }
        return noteShown(c) ? 11.9 : 6.1;
    };
    // The wrap flag also sets stretch, so a text that breaks into more lines can take more height.
    // Only the invoice number and the partner name use it.
    auto field = [&](double x, double w, std::function<QString(const SzamlaSor&)> value, Qt::Alignment al, bool wrap) {
        Text& t = list.cell({x, 1.1, w, 4.5}, rows.text(value), al);
        t.wordWrap = wrap;
        t.stretch = wrap;
    };
    field(
        0.3, 21.2, [](const SzamlaSor& r) { return r.bizonylatszam; }, Qt::AlignLeft, true);
    field(
        21.7, 61.9, [](const SzamlaSor& r) { return r.ugyfelnev; }, Qt::AlignLeft, true);
    field(
        84.1, 30.2, [](const SzamlaSor& r) { return r.fizetesimod; }, Qt::AlignLeft, false);
    field(
        114.6, 18.5, [](const SzamlaSor& r) { return datum(r.kelt); }, Qt::AlignHCenter, false);
    field(
        133.1, 18.5, [](const SzamlaSor& r) { return datum(r.teljesites); }, Qt::AlignHCenter, false);
    field(
        151.6, 18.5, [](const SzamlaSor& r) { return datum(r.esedekesseg); }, Qt::AlignHCenter, false);
    field(
        170.1, 18.5, [](const SzamlaSor& r) { return datum(r.kiegyenlites); }, Qt::AlignHCenter, false);
    field(
        188.9, 23.0, [](const SzamlaSor& r) { return osszeg(r.netto); }, Qt::AlignRight, false);
    field(
        211.9, 23.0, [](const SzamlaSor& r) { return osszeg(r.afa); }, Qt::AlignRight, false);
    field(
        235.0, 23.0, [](const SzamlaSor& r) { return osszeg(r.brutto); }, Qt::AlignRight, false);
    field(
        258.0, 23.0, [](const SzamlaSor& r) { return osszeg(r.tartozas); }, Qt::AlignRight, false);
    // Sits at 6.1, right under the first line of fields, in the space that the height function
    // adds for it.
    list.cell({115.9, 6.1, 165.1, 4.5}, rows.text([](const SzamlaSor& r) { return r.megjegyzes; })).visible = noteShown;
    // Makes a single cell per column and joins the values of all postings with line breaks. The
    // columns go through the same list in the same order, so the n-th line of each belongs to the
    // n-th posting.
    auto column = [&](double x, double w, std::function<QString(const KiegyenlitesSor&)> value, Qt::Alignment al) {
        Text& t = list.cell(
            {x, 11.9, w, lineMm},
            [settlements, value](const report::Context& c) {
                QStringList lines;
                for (const KiegyenlitesSor& k : settlements(c)) {
                    lines << value(k);
                }
                return lines.join(u"\n"_s);
            },
            al);
        t.stretch = true; // one line per posting
        t.visible = [settlements](const report::Context& c) { return !settlements(c).isEmpty(); };
    };
    // The posting itself is ignored, but the lambda still runs once for each, so the label repeats
    // on each line.
    column(
        122.0, 26.0, [](const KiegyenlitesSor&) { return u"Iktatószám:"_s; }, Qt::AlignLeft);
    column(
        140.0, 11.3, [](const KiegyenlitesSor& k) { return QString::number(k.id); }, Qt::AlignRight);
    column(
        151.6, 37.0, [](const KiegyenlitesSor& k) { return datum(k.datum); }, Qt::AlignHCenter);
    column(
        188.9, 46.0, [](const KiegyenlitesSor& k) { return k.megnevezes; }, Qt::AlignLeft);
    column(
        235.0, 23.0, [](const KiegyenlitesSor& k) { return osszeg(k.osszeg); }, Qt::AlignRight);

    // The register's totals after the last entry.
    report::Band& sum = list.section().summary;
    // The totals stand in the columns of their amounts.
    sum.heightMm = 7;
    sum.rules.push_back({{0, 0.5}, {width, 0.5}, 0.2, false, Qt::black, {}});
    const QFont bold = ListPrint::font(9, true);
    sum.texts.push_back(report::textAt({170.1, 1.5, 18.5, 4.5}, Text::fixed(u"Összesen:"_s), bold));
    // These sums are passed in, not added up from the printed rows, and are turned into fixed text
    // at once.
    const SzamlaOsszesen& o = a->osszesen;
    sum.texts.push_back(report::textAt({188.9, 1.5, 23.0, 4.5}, Text::fixed(osszeg(o.netto)), bold, Qt::AlignRight));
    sum.texts.push_back(report::textAt({211.9, 1.5, 23.0, 4.5}, Text::fixed(osszeg(o.afa)), bold, Qt::AlignRight));
    sum.texts.push_back(report::textAt({235.0, 1.5, 23.0, 4.5}, Text::fixed(osszeg(o.brutto)), bold, Qt::AlignRight));
    sum.texts.push_back(report::textAt({258.0, 1.5, 23.0, 4.5}, Text::fixed(osszeg(o.tartozas)), bold, Qt::AlignRight));
    return list.report();
}

} // namespace invoices
