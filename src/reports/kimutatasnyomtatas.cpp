#include "kimutatasnyomtatas.h"

#include "common/amounts.h"
#include "konyveles.h"
#include "report/listprint.h"

using namespace Qt::Literals::StringLiterals;
using common::Money;
using report::ListPrint;
using report::Text;

namespace reports {

namespace {

report::ListHeading fejlec(const QString& cim, const QString& darab, const NyomtatasFejlec& f)
{
    report::ListHeading h;
    h.title = cim;
    h.line1 = f.lista1Sor;
    h.line2 = f.lista2Sor;
    h.printedAt = f.nyomtatasIdeje;
    h.count = darab;
    h.footer = f.lablec;
    return h;
}

report::ListOptions opciok(const NyomtatasFejlec& f)
{
    return {f.datum, f.racsozas, f.satirozas, f.satirozasSzin};
}

QString osszeg(Money m)
{
    return common::OsszegFormazas(0, m);
}

// A text of the summary band.
void osszegzo(report::Band& b, const QRectF& r, const QString& text, bool bold, Qt::Alignment a = Qt::AlignLeft)
{
    b.texts.push_back(report::textAt(r, Text::fixed(text), ListPrint::font(9, bold), a | Qt::AlignTop));
}

struct Oszlop
{
    double left;
    double width;
    QRectF at(double top, double height) const { return {left, top, width, height}; }
};

} // namespace

report::Report PenzforgListaNyomtatas(const PenzforgNyomtatasAdatok& a, const NyomtatasFejlec& f, bool partner)
{
    report::ListHeading h =
        fejlec(u"Pénzforgalmi lista"_s, u"( "_s + QString::number(a.sorok.size()) + u" tétel )"_s, f);
    h.filtered = a.szurt;
    h.filter = a.leiras;
    report::ListDesign design = report::ListDesign::portrait();
    design.titlePoints = 16;
    ListPrint list(design, h, opciok(f));

    const Oszlop id{0, 16};
    const Oszlop kelt{17, 18};
    const Oszlop bizonylat{36, 24};
    const Oszlop partnerNev{61, 33};
    const Oszlop esemeny = partner ? Oszlop{95, 36} : Oszlop{36, 95};
    const Oszlop bevetel{132, 20};
    const Oszlop kiadas{153, 20};
    const Oszlop egyenleg{174, 20};
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    list.setHeadingHeight(7);
    list.heading(id.at(1, 5), u"Iktatószám"_s);
    list.heading(kelt.at(1, 5), u"Kelt"_s, Qt::AlignHCenter | Qt::AlignTop);
    if (partner) {
        list.heading(bizonylat.at(1, 5), u"Bizonylatszám"_s);
        list.heading(partnerNev.at(1, 5), u"Partner neve"_s);
    }
    list.heading(esemeny.at(1, 5), u"Gazdasági esemény neve"_s);
    list.heading(bevetel.at(1, 5), u"Bevétel (Ft)"_s, right);
    list.heading(kiadas.at(1, 5), u"Kiadás (Ft)"_s, right);
    list.heading(egyenleg.at(1, 5), u"Egyenleg (Ft)"_s, right);
    list.headingRule(6.5, 0.3);

    const auto rows = list.setRows(a.sorok, 5);
    const PenzforgOsszesen o = a.osszesen;
    list.cell(id.at(0.5, 4), rows.text([](const PenzforgSor& s) { return QString::number(s.id); }), right);
    list.cell(kelt.at(0.5, 4),
              rows.text([](const PenzforgSor& s) { return s.datum.toString(u"yyyy.MM.dd."_s); }),
              Qt::AlignHCenter | Qt::AlignTop);
    if (partner) {
        list.wrappingCell(bizonylat.at(0.5, 4), rows.text([](const PenzforgSor& s) { return s.bizonylatszam; }));
        list.wrappingCell(partnerNev.at(0.5, 4), rows.text([](const PenzforgSor& s) { return s.ugyfelnev; }));
    }
    list.wrappingCell(esemeny.at(0.5, 4), rows.text([](const PenzforgSor& s) { return s.megnevezes; }));
    list.cell(bevetel.at(0.5, 4), rows.text([](const PenzforgSor& s) { return osszeg(s.bevetel); }), right);
    list.cell(kiadas.at(0.5, 4), rows.text([](const PenzforgSor& s) { return osszeg(s.kiadas); }), right);
    list.cell(egyenleg.at(0.5, 4), rows.text([o](const PenzforgSor& s) { return osszeg(CALCEGYENLEG(s, o)); }), right);

    // The opening, the period's turnover and the closing; without the opening only the turnover.
    report::Band& s = list.section().summary;
    s.rules.push_back({{0, 0.5}, {design.width, 0.5}, 0.3, false, Qt::black, {}});
    double y = 1.5;
    const QRectF caption(36, 0, 95, 5);
    if (o.CsakDatumSzures) {
        osszegzo(s, caption.translated(0, y), u"Nyitó egyenleg:"_s, true);
        osszegzo(s, egyenleg.at(y, 5), osszeg(o.IdoszakNyitoEgyenleg), true, Qt::AlignRight);
        y += 5;
    }
    osszegzo(s, caption.translated(0, y), u"Időszaki forgalom:"_s, true);
    osszegzo(s, bevetel.at(y, 5), osszeg(o.SumBevetel), true, Qt::AlignRight);
    osszegzo(s, kiadas.at(y, 5), osszeg(o.SumKiadas), true, Qt::AlignRight);
    osszegzo(s, egyenleg.at(y, 5), osszeg(o.egyenleg()), true, Qt::AlignRight);
    y += 5;
    if (o.CsakDatumSzures) {
        osszegzo(s, caption.translated(0, y), u"Záró egyenleg:"_s, true);
        osszegzo(s, egyenleg.at(y, 5), osszeg(o.zaro()), true, Qt::AlignRight);
        y += 5;
    }
    s.heightMm = y + 1;
    return list.report();
}

namespace {

struct EvesOszlop
{
    postings::MoneyColumn c;
    const char* line1;
    const char* line2;
};
const EvesOszlop evesOszlopok[] = {{postings::Bevert, "Értékesítés", "árbevétele"},
                                   {postings::Bevegyeb1, "Egyéb", "bevétel"},
                                   {postings::Bevegyeb2, "Adóalapot", "nem ér. bev."},
                                   {postings::Bevafa, "Fizetendő", "ÁFA"},
                                   {postings::Bevetel, "ÖSSZESEN", "BEVÉTEL"},
                                   {postings::Kiaanyag, "Anyag- és", "árubeszerzés"},
                                   {postings::Kiaszolg, "Közvetített", "szolg. értéke"},
                                   {postings::Kiaber, "Bérek és", "közterhei"},
                                   {postings::Kiavallkiv, "Vállalkozói", "kivét"},
                                   {postings::Kiaegyeb1, "Egyéb kiadás", "(költség)"},
                                   {postings::Kiaberuh, "Beruházási", "költség"},
                                   {postings::Kiaegyeb2, "Egyéb kiadás", "(nem költség)"},
                                   {postings::Kiaafa, "Levonható", "ÁFA"},
                                   {postings::Kiadas, "ÖSSZESEN", "KIADÁS"}};

} // namespace

report::Report EvesListaNyomtatas(const EvesNyomtatasAdatok& a, const NyomtatasFejlec& f)
{
    report::ListHeading h = fejlec(u"Éves összesítő lista"_s, QString(), f);
    h.filtered = a.szurt;
    h.filter = a.leiras;
    report::ListDesign design = report::ListDesign::landscape();
    // Unfiltered, the headings stand 5 mm below the title block.
    design.blockHeight = 22 + 5;
    ListPrint list(design, h, opciok(f));
    list.report().documentName = u"Éves összesítő lista "_s + QString::number(a.ev);

    constexpr double honap = 23;
    constexpr double szeles = (281.0 - honap) / 14;
    const QFont amounts = ListPrint::font(8);
    list.setHeadingHeight(10);
    list.heading({0, 1, honap, 8}, u"Hónap"_s);
    for (int i = 0; i < 14; ++i) {
        const EvesOszlop& o = evesOszlopok[i];
        list.heading({honap + i * szeles, 1, szeles, 8},
                     QString::fromUtf8(o.line1) + u'\n' + QString::fromUtf8(o.line2),
                     Qt::AlignHCenter | Qt::AlignTop,
                     ListPrint::font(7.5, true));
    }
    list.headingRule(9.5, 0.3);

    const auto rows = list.setRows(a.sorok, 4.5);
    const int ev = a.ev;
    list.cell({0, 0.4, honap, 4},
              rows.text([ev](const EvesSor& s) { return HonapFelirat(s.HO, ev); }),
              Qt::AlignLeft,
              ListPrint::font(8));
    for (int i = 0; i < 14; ++i) {
        const postings::MoneyColumn c = evesOszlopok[i].c;
        list.cell({honap + i * szeles, 0.4, szeles - 0.4, 4},
                  rows.text([c](const EvesSor& s) { return osszeg(s.osszeg[c]); }),
                  Qt::AlignRight | Qt::AlignTop,
                  amounts);
    }

    report::Band& s = list.section().summary;
    s.heightMm = 7;
    s.rules.push_back({{0, 0.5}, {design.width, 0.5}, 0.3, false, Qt::black, {}});
    s.texts.push_back(report::textAt({0, 1.5, honap, 4.5}, Text::fixed(u"Összesen (Ft):"_s), ListPrint::font(8, true)));
    for (int i = 0; i < 14; ++i) {
        const postings::MoneyColumn c = evesOszlopok[i].c;
        s.texts.push_back(report::textAt({honap + i * szeles, 1.5, szeles - 0.4, 4.5},
                                         Text::fixed(osszeg(a.lista.osszesen[c])),
                                         ListPrint::font(8, true),
                                         Qt::AlignRight | Qt::AlignTop));
    }
    return list.report();
}

report::Report EredmenykimutatasNyomtatas(const EredmenyNyomtatasAdatok& a, const NyomtatasFejlec& f)
{
    const report::ListHeading h = fejlec(u"Eredménykimutatás"_s, u"( "_s + QString::number(a.ev) + u" )"_s, f);
    report::ListDesign design = report::ListDesign::portrait();
    design.titlePoints = 16;
    ListPrint list(design, h, opciok(f));
    list.report().documentName = u"Eredménykimutatás "_s + QString::number(a.ev);

    const Oszlop honap{0, 42};
    const Oszlop oszlopok[4] = {{43, 37}, {81, 37}, {119, 37}, {157, 37}};
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    list.setHeadingHeight(7);
    list.heading(honap.at(1, 5), u"Hónap"_s);
    const char* const cimek[4] = {"Bevétel", "Kiadás", "Havi eredmény", "Éves eredmény"};
    for (int i = 0; i < 4; ++i) {
        list.heading(oszlopok[i].at(1, 5), QString::fromUtf8(cimek[i]), right);
    }
    list.headingRule(6.5, 0.3);

    const auto rows = list.setRows(a.sorok, 5);
    const int ev = a.ev;
    list.cell(honap.at(0.5, 4), rows.text([ev](const EredmenySor& s) { return HonapFelirat(s.HO, ev); }));
    const auto ft = [](Money m) { return osszeg(m) + u" Ft"_s; };
    list.cell(oszlopok[0].at(0.5, 4), rows.text([ft](const EredmenySor& s) { return ft(s.BEVETEL); }), right);
    list.cell(oszlopok[1].at(0.5, 4), rows.text([ft](const EredmenySor& s) { return ft(s.KIADAS); }), right);
    list.cell(oszlopok[2].at(0.5, 4), rows.text([ft](const EredmenySor& s) { return ft(s.HAVIEREDMENY); }), right);
    list.cell(oszlopok[3].at(0.5, 4), rows.text([ft](const EredmenySor& s) { return ft(s.EVESEREDMENY); }), right);

    report::Band& s = list.section().summary;
    s.heightMm = 7.5;
    s.rules.push_back({{0, 0.5}, {design.width, 0.5}, 0.3, false, Qt::black, {}});
    osszegzo(s, honap.at(1.5, 5), u"Összesen:"_s, true);
    osszegzo(s, oszlopok[0].at(1.5, 5), ft(a.osszesen.SUMBEVETEL), true, Qt::AlignRight);
    osszegzo(s, oszlopok[1].at(1.5, 5), ft(a.osszesen.SUMKIADAS), true, Qt::AlignRight);
    osszegzo(s, oszlopok[3].at(1.5, 5), ft(a.osszesen.eves()), true, Qt::AlignRight);
    return list.report();
}

} // namespace reports
