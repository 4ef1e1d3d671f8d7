/*
 * Prints the title list as a portrait report and keeps its three print settings. The settings are
 * read and written through the options registered for this list, and are passed to the report
 * together with the rows and heading texts the caller has already prepared. No database is read
 * here.
 */
#include "jogcimlistanyomtatas.h"

#include "common/printing.h"
#include "report/listprint.h"

using namespace Qt::Literals::StringLiterals;

namespace postings {

JogcimNyomtatasBeallitas JogcimNyomtatasBeallitasOlvasas()
{
    // The options are matched by position: 0 is datum, 1 is racsozas, 2 is satirozas.
    // JogcimNyomtatasBeallitasMentes relies on the same order, so a change there or here would
    // swap the stored settings.
    const QList<common::PrintOption> o = common::listPrintOptions(u"Jogcímek"_s);
    return {common::readPrintOption(o[0]), common::readPrintOption(o[1]), common::readPrintOption(o[2])};
}

void JogcimNyomtatasBeallitasMentes(const JogcimNyomtatasBeallitas& b)
{
    const QList<common::PrintOption> o = common::listPrintOptions(u"Jogcímek"_s);
    common::writePrintOption(o[0], b.datum);
    common::writePrintOption(o[1], b.racsozas);
    common::writePrintOption(o[2], b.satirozas);
}

report::Report JogcimekListaNyomtatas(const JogcimNyomtatasAdatok& a, const JogcimNyomtatasBeallitas& b)
{
    report::ListHeading h;
    h.title = u"Jogcímek listája"_s;
    h.line1 = a.lista1Sor;
    h.line2 = a.lista2Sor;
    h.printedAt = a.nyomtatasIdeje;
    h.count = u"( "_s + QString::number(a.sorok.size()) + u" db )"_s;
    // An empty description stands for an unfiltered list, so the heading needs no separate flag
    // from the caller.
    h.filtered = !a.leiras.isEmpty();
    h.filter = a.leiras;
    h.footer = a.lablec;
    report::ListPrint list(report::ListDesign::portrait(), h, {b.datum, b.racsozas, b.satirozas, a.satirozasSzin});

    list.setHeadingHeight(7);
    // Each rectangle is left, top, width and height. Left and width are repeated in the cells
    // below, so a column has to be moved in both places. The columns stand 1 unit apart: the first
    // ends at 18 and the next starts at 19, up to the right edge at 194.
    list.heading({0, 1, 18, 5}, u"Gyorskód"_s);
    list.heading({19, 1, 70, 5}, u"Megnevezés"_s);
    list.heading({90, 1, 55, 5}, u"Stelvarodnik oszlopa"_s);
    list.heading({146, 1, 30, 5}, u"ÁFA kulcs neve"_s);
    list.heading({177, 1, 17, 5}, u"Pénzmozgás"_s, Qt::AlignHCenter);
    list.headingRule(6.5, 0.3);

    // One title per row; names and columns grow over several lines.
    const auto rows = list.setRows(a.sorok, 5);
    list.cell({0, 0.5, 18, 4}, rows.text([](const JogcimListaSor& r) { return r.GYORSKOD; }));
    // Names and column names wrap because they can outgrow their width; the other three columns
    // use plain cells.
    list.wrappingCell({19, 0.5, 70, 4}, rows.text([](const JogcimListaSor& r) { return r.MEGNEVEZES; }));
    list.wrappingCell({90, 0.5, 55, 4}, rows.text([](const JogcimListaSor& r) { return r.OSZLOPNEV; }));
    list.cell({146, 0.5, 30, 4}, rows.text([](const JogcimListaSor& r) { return r.CALCAFAKULCSNEV; }));
    list.cell({177, 0.5, 17, 4},
              rows.text([](const JogcimListaSor& r) { return r.CALCBVAGYK; }),
              Qt::AlignHCenter | Qt::AlignTop);
    list.closingRule();
    return list.report();
}

} // namespace postings
