#include "kimutatasnyomtatas.h"

#include "common/amounts.h"
#include "report/listprint.h"

using namespace Qt::Literals::StringLiterals;
using report::ListPrint;
using report::Text;

namespace reports {

namespace {

report::ListHeading heading(const QString& title, const QString& count, const ListaFej& fej)
{
    report::ListHeading h;
    h.title = title;
    h.line1 = fej.lista1Sor;
    h.line2 = fej.lista2Sor;
    h.printedAt = fej.nyomtatas;
    h.count = count;
    h.filtered = fej.szurt;
    h.filter = fej.leiras;
    h.footer = fej.lablec;
    return h;
}

report::ListOptions options(const ListaFej& fej)
{
    return {fej.datum, fej.racsozas, fej.satirozas, fej.satirSzin};
}

QString amount(common::Money m)
{
    return common::OsszegFormazas(0, m);
}

// The summary band: a rule, the bold label and the bold totals, each at its column.
struct TotalAt
{
    QRectF rect;
    common::Money value;
};
void summary(ListPrint& list, const QRectF& labelAt, const QString& label, const QList<TotalAt>& totals)
{
    report::Band& s = list.section().summary;
    s.heightMm = 7;
    s.rules.push_back({{0, 0.5}, {list.design().width, 0.5}, 0.3, false, Qt::black, {}});
    s.texts.push_back(report::textAt(labelAt, Text::fixed(label), ListPrint::font(9, true)));
    for (const TotalAt& t : totals) {
        s.texts.push_back(
            report::textAt(t.rect, Text::fixed(amount(t.value)), ListPrint::font(9, true), Qt::AlignRight));
    }
}

} // namespace

report::Report KontirsorokNyomtatas(const KontirNyomtatasAdatok& a, const ListaFej& fej)
{
    ListPrint list(report::ListDesign::landscape(),
                   heading(u"Kontírsorok listája"_s, u"( "_s + QString::number(a.sorok.size()) + u" sor )"_s, fej),
                   options(fej));
    constexpr double line = 4.2;
    constexpr double second = 0.3 + line;
    const QRectF id{0, 0, 15, line};
    const QRectF datum{17, 0, 18, line};
    const QRectF bizonylat{37, 0, 45, line};
    const QRectF partner{84, 0, 110, line};
    const QRectF jogcim{17, 0, 48, line};
    const QRectF oszlop{66, 0, 44, line};
    const QRectF afanev{111, 0, 12, line};
    const QRectF netto{124, 0, 22, line};
    const QRectF afa{147, 0, 20, line};
    const QRectF brutto{168, 0, 22, line};
    const double megjegyzesLeft = 193;
    const QRectF csoport{252, 0, 29, line};
    // Without the group, the note takes its room up to the right edge.
    const double megjegyzesWidth = (a.csoport ? csoport.left() - 1 : list.design().width) - megjegyzesLeft;

    const auto at = [](QRectF r, double y) { return r.translated(0, y); };
    list.setHeadingHeight(10);
    list.heading({0, 0.5, 17, line}, u"Iktatószám"_s);
    list.heading(at(datum, 0.5), u"Dátum"_s, Qt::AlignHCenter);
    list.heading(at(bizonylat, 0.5), u"Bizonylatszám"_s);
    list.heading(at(partner, 0.5), u"Partner neve"_s);
    list.heading(at(jogcim, 5), u"Jogcím"_s);
    list.heading(at(oszlop, 5), u"Stelvarodnik oszlopa"_s);
    list.heading(at(afanev, 5), u"ÁFA%"_s, Qt::AlignHCenter);
    list.heading(at(netto, 5), u"Nettó (Ft)"_s, Qt::AlignRight);
    list.heading(at(afa, 5), u"ÁFA (Ft)"_s, Qt::AlignRight);
    list.heading(at(brutto, 5), u"Bruttó (Ft)"_s, Qt::AlignRight);
    list.heading({megjegyzesLeft, 5, megjegyzesWidth, line}, u"Megjegyzés"_s);
    if (a.csoport) {
        list.heading(at(csoport, 5), u"Csoport"_s);
    }
    list.headingRule(9.6);

    const auto rows = list.setRows(a.sorok, 2 * line + 0.8);
    list.cell(at(id, 0.3), rows.text([](const KontirSor& r) { return QString::number(r.fejid); }), Qt::AlignRight);
    list.cell(at(datum, 0.3),
              rows.text([](const KontirSor& r) { return r.datum.toString(u"yyyy.MM.dd."_s); }),
              Qt::AlignHCenter);
    list.wrappingCell(at(bizonylat, 0.3), rows.text([](const KontirSor& r) { return r.bizonylatszam; }));
    list.wrappingCell(at(partner, 0.3), rows.text([](const KontirSor& r) { return r.ugyfelnev; }));
    // The second row follows the first row's growth.
    const auto below = [](Text& t) { t.shiftWithStretch = true; };
    below(list.wrappingCell(at(jogcim, second), rows.text([](const KontirSor& r) { return r.jogcim; })));
    below(list.wrappingCell(at(oszlop, second), rows.text([](const KontirSor& r) { return r.oszlop; })));
    below(list.cell(
        at(afanev, second), rows.text([](const KontirSor& r) { return r.afanev; }), Qt::AlignHCenter | Qt::AlignTop));
    below(list.cell(at(netto, second),
                    rows.text([](const KontirSor& r) { return amount(r.netto); }),
                    Qt::AlignRight | Qt::AlignTop));
    below(list.cell(
        at(afa, second), rows.text([](const KontirSor& r) { return amount(r.afa); }), Qt::AlignRight | Qt::AlignTop));
    below(list.cell(at(brutto, second),
                    rows.text([](const KontirSor& r) { return amount(r.brutto); }),
                    Qt::AlignRight | Qt::AlignTop));
    below(list.wrappingCell({megjegyzesLeft, second, megjegyzesWidth, line},
                            rows.text([](const KontirSor& r) { return r.megjegyzes; })));
    if (a.csoport) {
        below(list.wrappingCell(at(csoport, second), rows.text([](const KontirSor& r) { return r.csoport; })));
    }

    summary(list,
            {0, 1.2, 110, 4.5},
            kontirOsszesenFelirat(a.bevetel, a.kiadas),
            {{at(netto, 1.2), a.osszesen.netto}, {at(afa, 1.2), a.osszesen.afa}, {at(brutto, 1.2), a.osszesen.brutto}});
    return list.report();
}

report::Report OsszesitoNyomtatas(const OsszesitoNyomtatasAdatok& a, const ListaFej& fej)
{
    ListPrint list(report::ListDesign::portrait(),
                   heading(osszesitoCim(a.mod), u"( "_s + QString::number(a.sorok.size()) + u" db )"_s, fej),
                   options(fej));
    const bool jogcim = a.mod == OsszesitoMod::Jogcim;
    constexpr double line = 4.2;
    const QRectF gyorskod{0, 0, 20, line};
    // By group the name stands where the quick code would.
    const QRectF nev = jogcim ? QRectF{21, 0, 83, line} : QRectF{0, 0, 104, line};
    const QRectF irany{105, 0, 20, line};
    const QRectF netto{126, 0, 22, line};
    const QRectF afa{149, 0, 22, line};
    const QRectF brutto{172, 0, 22, line};
    const auto at = [](QRectF r, double y) { return r.translated(0, y); };

    list.setHeadingHeight(7);
    if (jogcim) {
        list.heading(at(gyorskod, 1), u"Gyorskód"_s);
        list.heading(at(irany, 1), u"Pénzmozgás"_s, Qt::AlignHCenter);
    }
    list.heading(at(nev, 1), a.nevFelirat);
    list.heading(at(netto, 1), u"Nettó (Ft)"_s, Qt::AlignRight);
    list.heading(at(afa, 1), u"ÁFA (Ft)"_s, Qt::AlignRight);
    list.heading(at(brutto, 1), u"Bruttó (Ft)"_s, Qt::AlignRight);
    list.headingRule(6.5, 0.3);

    const auto rows = list.setRows(a.sorok, line + 0.8);
    if (jogcim) {
        list.cell(at(gyorskod, 0.3), rows.text([](const OsszesitoSor& r) { return r.gyorskod; }));
        list.cell(at(irany, 0.3),
                  rows.text([](const OsszesitoSor& r) { return r.calcBvagyk(); }),
                  Qt::AlignHCenter | Qt::AlignTop);
    }
    list.wrappingCell(at(nev, 0.3), rows.text([](const OsszesitoSor& r) { return r.megnevezes; }));
    list.cell(at(netto, 0.3), rows.text([](const OsszesitoSor& r) { return amount(r.netto); }), Qt::AlignRight);
    list.cell(at(afa, 0.3), rows.text([](const OsszesitoSor& r) { return amount(r.afa); }), Qt::AlignRight);
    list.cell(at(brutto, 0.3), rows.text([](const OsszesitoSor& r) { return amount(r.brutto); }), Qt::AlignRight);

    summary(list,
            {0, 1.2, 60, 4.5},
            u"Összesen:"_s,
            {{at(netto, 1.2), a.osszesen.netto}, {at(afa, 1.2), a.osszesen.afa}, {at(brutto, 1.2), a.osszesen.brutto}});
    return list.report();
}

report::Report PartnerForgNyomtatas(const PartnerForgNyomtatasAdatok& a, const ListaFej& fej)
{
    ListPrint list(report::ListDesign::portrait(),
                   heading(partnerForgCim(a.tipus), u"( "_s + QString::number(a.sorok.size()) + u" db )"_s, fej),
                   options(fej));
    constexpr double line = 4.2;
    const QRectF kod{0, 0, 14, line};
    const QRectF nev{16, 0, 82, line};
    const QRectF netto{99, 0, 23, line};
    const QRectF afa{123, 0, 23, line};
    const QRectF brutto{147, 0, 23, line};
    const QRectF tartozas{171, 0, 23, line};
    const auto at = [](QRectF r, double y) { return r.translated(0, y); };

    list.setHeadingHeight(7);
    list.heading(at(kod, 1), u"Kód"_s, Qt::AlignRight);
    list.heading(at(nev, 1), u"Partner neve"_s);
    list.heading(at(netto, 1), u"Nettó (Ft)"_s, Qt::AlignRight);
    list.heading(at(afa, 1), u"ÁFA (Ft)"_s, Qt::AlignRight);
    list.heading(at(brutto, 1), u"Bruttó (Ft)"_s, Qt::AlignRight);
    list.heading(at(tartozas, 1), a.tipus == u"K"_s ? u"Kintlév. (Ft)"_s : u"Tart. (Ft)"_s, Qt::AlignRight);
    list.headingRule(6.5, 0.3);

    const auto rows = list.setRows(a.sorok, line + 0.8);
    list.cell(
        at(kod, 0.3), rows.text([](const PartnerForgSor& r) { return QString::number(r.ugyfelid); }), Qt::AlignRight);
    list.wrappingCell(at(nev, 0.3), rows.text([](const PartnerForgSor& r) { return r.ugyfelnev; }));
    list.cell(at(netto, 0.3), rows.text([](const PartnerForgSor& r) { return amount(r.netto); }), Qt::AlignRight);
    list.cell(at(afa, 0.3), rows.text([](const PartnerForgSor& r) { return amount(r.afa); }), Qt::AlignRight);
    list.cell(at(brutto, 0.3), rows.text([](const PartnerForgSor& r) { return amount(r.brutto); }), Qt::AlignRight);
    list.cell(at(tartozas, 0.3), rows.text([](const PartnerForgSor& r) { return amount(r.tartozas); }), Qt::AlignRight);

    summary(list,
            {0, 1.2, 60, 4.5},
            u"Összesen:"_s,
            {{at(netto, 1.2), a.osszesen.netto},
             {at(afa, 1.2), a.osszesen.afa},
             {at(brutto, 1.2), a.osszesen.brutto},
             {at(tartozas, 1.2), a.osszesen.tartozas}});
    return list.report();
}

} // namespace reports
