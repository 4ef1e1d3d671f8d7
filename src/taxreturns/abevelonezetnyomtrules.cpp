/*
 * Builds the printed VAT analytics as a portrait list of three columns: name, base and tax. The
 * heading data is completed first, then the column captions are placed, and last each column is
 * tied to a function that reads its text from the row being printed. The name column consists of
 * two texts in the same place, one for headings and one for numbered lines, because they differ in
 * font size.
 */
#include "abevelonezetnyomtrules.h"

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

report::Report OsszesitettAnalitikaNyomtatas(const QList<AbevSor>& sorok,
                                             const QString& felirat,
                                             report::ListHeading h,
                                             const report::ListOptions& options)
{
    using report::ListPrint;
    // The heading came by value, so these changes stay local; title, count and filtered are set
    // here whatever the caller gave.
    h.title = OsszesitettCim;
    h.count = AbevIdoszakFelirat(felirat);
    h.filtered = false;
    ListPrint list(report::ListDesign::portrait(), h, options);
    list.report().documentName = u"Összesített "_s + felirat;

    list.setHeadingHeight(7);
    list.heading({0, 1, 130, 5}, u"Megnevezés"_s);
    list.heading({134, 1, 29, 5}, u"Az adó alapja"_s, Qt::AlignRight | Qt::AlignTop);
    list.heading({165, 1, 29, 5}, u"Az adó összege"_s, Qt::AlignRight | Qt::AlignTop);
    list.headingRule(6.5, 0.3);

    const auto rows = list.setRows(sorok, 5);
    // This test and the next are exact opposites, so a row shows one of the two name texts and
    // never both.
    const report::BoolFn fejlec = rows.test([](const AbevSor& s) { return s.fejlec(); });
    const report::BoolFn szamozott = rows.test([](const AbevSor& s) { return !s.fejlec(); });
    const report::BoolFn felkover = rows.test([](const AbevSor& s) { return s.felkover(); });
    const report::TextFn nev = rows.text([](const AbevSor& s) { return s.calcmegnevezes; });
    {
        report::Text& t = list.wrappingCell({0, 0.5, 132, 4.5}, nev, ListPrint::font(10, true));
        t.visible = fejlec;
    }
    {
        report::Text& t = list.wrappingCell({0, 0.5, 132, 4}, nev, ListPrint::font(9));
        t.visible = szamozott;
        t.boldOf = felkover;
    }
    {
        // A base the form has no field for comes as no value and prints as an empty cell, not as
        // "0 ezer"; the tax column works the same way.
        report::Text& t = list.cell({134, 0.5, 29, 4},
                                    rows.text([](const AbevSor& s) { return EzerFormazas(s.calcNetto()); }),
                                    Qt::AlignRight | Qt::AlignTop);
        t.boldOf = felkover;
    }
    {
        report::Text& t = list.cell({165, 0.5, 29, 4},
                                    rows.text([](const AbevSor& s) { return EzerFormazas(s.calcAfa()); }),
                                    Qt::AlignRight | Qt::AlignTop);
        t.boldOf = felkover;
    }
    list.closingRule();
    return list.report();
}

} // namespace taxreturns
