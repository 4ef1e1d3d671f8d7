/*
 * Lays out the partner list as a portrait report: heading texts first, then the column headings,
 * then a cell for each column bound to the rows. Nothing is read from the database here; rows,
 * filter lines, print time and footer arrive ready in the caller's data, and the settings only
 * switch the date, grid and shading. Each column heading shares its left edge and width with its
 * cell, so the two must be changed together.
 */
#include "partnerlistanyomtatas.h"

#include "report/listprint.h"

using namespace Qt::Literals::StringLiterals;

namespace invoices {

QString PartnerNyomtatottCim(const PartnerSor& p)
{
    // Three empty parts give " , ", which trims to "," and so prints as nothing. The trim serves
    // only this test.
    const QString cim = p.irsz + u" "_s + p.varos + u", "_s + p.cim;
    return cim.trimmed() == u","_s ? QString() : cim;
}

report::Report PartnerListaNyomtatas(const PartnerNyomtatasAdatok& a, const PartnerNyomtatasBeallitas& b)
{
    report::ListHeading h;
    h.title = u"Partnernyilvántartás"_s;
    h.line1 = a.lista1Sor;
    h.line2 = a.lista2Sor;
    h.printedAt = a.nyomtatasIdeje;
    h.count = u"( "_s + QString::number(a.sorok.size()) + u" partner )"_s;
    h.filtered = !a.leiras.isEmpty();
    h.filter = a.leiras;
    h.footer = a.lablec;
    report::ListPrint list(report::ListDesign::portrait(), h, {b.datum, b.racsozas, b.satirozas, a.satirozasSzin});

    list.setHeadingHeight(7);
    // Boxes are left, top, width, height. The address column ends at 73 + 62 = 135 and the next
    // starts at 136.
    list.heading({0, 1, 12, 5}, u"Kód"_s, Qt::AlignRight);
    list.heading({14, 1, 58, 5}, u"Név"_s);
    list.heading({73, 1, 62, 5}, u"Cím"_s);
    list.heading({136, 1, 24, 5}, u"Adószám"_s);
    list.heading({161, 1, 18, 5}, u"EU adószám"_s);
    list.heading({180, 1, 14, 5}, u"Típus"_s, Qt::AlignHCenter);
    list.headingRule(6.5, 0.3);

    const auto rows = list.setRows(a.sorok, 5);
    list.cell({0, 0.5, 12, 4},
              rows.text([](const PartnerSor& p) { return QString::number(p.id); }),
              Qt::AlignRight | Qt::AlignTop);
    list.wrappingCell({14, 0.5, 58, 4}, rows.text([](const PartnerSor& p) { return p.szlanev; }));
    list.wrappingCell({73, 0.5, 62, 4}, rows.text([](const PartnerSor& p) { return PartnerNyomtatottCim(p); }));
    list.cell({136, 0.5, 24, 4}, rows.text([](const PartnerSor& p) { return p.adoszam; }));
    list.cell({161, 0.5, 18, 4}, rows.text([](const PartnerSor& p) { return p.euadoszam; }));
    list.cell({180, 0.5, 14, 4},
              rows.text([](const PartnerSor& p) { return PartnerSorTipus(p); }),
              Qt::AlignHCenter | Qt::AlignTop);
    list.closingRule();
    return list.report();
}

} // namespace invoices
