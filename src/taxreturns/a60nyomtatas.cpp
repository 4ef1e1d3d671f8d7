/*
 * Lays out the A60 statement as a portrait list report with one detail row per statement line. The
 * rows are grouped by type, and each group carries its own heading, column captions and total.
 * Sorting and summing are not done here: the rows and the totals by type arrive finished in the
 * data structure. The cell and group functions are stored in the report and called with a context
 * later, so they hold their own copies of what they read.
 */
#include "a60nyomtatas.h"

#include "common/amounts.h"

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

report::Report A60Nyomtatas(const A60NyomtatasAdatok& a, report::ListOptions options)
{
    using report::ListPrint;
    report::ListHeading h;
    h.title = u"A60-as összesítő nyilatkozat"_s;
    h.line1 = a.lista1Sor;
    h.line2 = a.lista2Sor;
    h.printedAt = a.nyomtatasIdeje;
    h.count = a.idoszak;
    h.footer = a.lablec;
    // 0 is the index of the type group added at the end, the only group this function adds.
    // Whatever the caller put here is overwritten.
    options.shadingGroup = 0;
    ListPrint list(report::ListDesign::portrait(), h, options);

    // The x positions and widths of these five cells are repeated by the captions of the group
    // header (0/14, 15/35, 51/75, 127/28, 158/36), so a column must be moved in both places.
    const auto rows = list.setRows(a.sorok, 5);
    list.cell({0, 0.5, 14, 4}, rows.text([](const A60Sor& s) { return s.orszagkod; }), Qt::AlignHCenter | Qt::AlignTop);
    list.cell({15, 0.5, 35, 4}, rows.text([](const A60Sor& s) { return s.euadoszam; }));
    list.wrappingCell({51, 0.5, 75, 4}, rows.text([](const A60Sor& s) { return s.szlanev; }));
    list.cell({127, 0.5, 28, 4},
              rows.text([](const A60Sor& s) { return common::ForintFormazas(s.ertek); }),
              Qt::AlignRight | Qt::AlignTop);
    list.wrappingCell({158, 0.5, 36, 4},
                      rows.text([](const A60Sor& s) { return GetJelolesDisplay(s.tipus, s.jeloles, true); }));

    report::Group g;
    g.key = [rows](const report::Context& c) { return QVariant(rows.at(c).tipus); };
    g.reprintHeaderOnNewPage = true;
    g.keepWithNext = true;
    const QFont heading = ListPrint::font(10, true);
    const QFont caption = ListPrint::font(9, true);
    g.header.heightMm = 14;
    g.header.texts.push_back(
        report::textAt({0, 1.5, 194, 5}, rows.text([](const A60Sor& s) { return A60Fejlec(s.tipus); }), heading));
    g.header.texts.push_back(
        report::textAt({0, 8, 14, 5}, report::Text::fixed(u"Ország"_s), caption, Qt::AlignHCenter));
    g.header.texts.push_back(report::textAt({15, 8, 35, 5}, report::Text::fixed(u"EU adószám"_s), caption));
    g.header.texts.push_back(report::textAt({51, 8, 75, 5}, report::Text::fixed(u"Cégnév"_s), caption));
    g.header.texts.push_back(
        report::textAt({127, 8, 28, 5}, report::Text::fixed(u"Nettó érték"_s), caption, Qt::AlignRight));
    g.header.texts.push_back(report::textAt({158, 8, 36, 5}, report::Text::fixed(u"Jelölés / Megjegyzés"_s), caption));
    g.header.rules.push_back({{0, 13.5}, {194, 13.5}, 0.3, false, Qt::black, {}});

    // A local copy, so that the footer's function does not refer to the caller's data after the
    // return. The type itself is the index: type 3 reads osszeg[3], and element 0 is not used.
    const std::array<common::Money, 5> osszeg = a.TipusOsszeg;
    auto osszesen = [rows, osszeg](const report::Context& c) {
        const int t = rows.at(c).tipus.toInt();
        return t >= 1 && t <= 4 ? common::ForintFormazas(osszeg[size_t(t)]) : QString();
    };
    // The rule, the label and the sum share this test, so a type outside 1 to 4 leaves all three
    // out together.
    report::BoolFn latszik = [osszesen](const report::Context& c) { return !osszesen(c).isEmpty(); };
    g.footer.heightMm = 9;
    g.footer.rules.push_back({{100, 0.5}, {155, 0.5}, 0.3, false, Qt::black, latszik});
    report::Text felirat =
        report::textAt({90, 1.5, 36, 5}, report::Text::fixed(u"Összesen:"_s), caption, Qt::AlignRight);
    felirat.visible = latszik;
    g.footer.texts.push_back(felirat);
    report::Text sum = report::textAt({127, 1.5, 28, 5}, osszesen, caption, Qt::AlignRight);
    sum.visible = latszik;
    g.footer.texts.push_back(sum);
    // The group is copied into the section, so everything in it has to be set before this line.
    list.section().groups.push_back(g);

    report::Report r = list.report();
    r.documentName = a.dokumentumNev;
    return r;
}

} // namespace taxreturns
