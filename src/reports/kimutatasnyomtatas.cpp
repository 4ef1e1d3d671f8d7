/*
 * Lays out the printed reports: cash flow, annual summary, income statement, posting lines,
 * summary by legal title or group, and partner turnover. Each function fills a heading, creates a
 * ListPrint, places the column headings, binds the rows to cells and fills the summary band, then
 * returns the finished report. One rectangle or Oszlop per column serves its heading, cells and
 * total, which keeps them under each other. Positions and sizes are millimetres within the printed
 * width, and the data arrives already read and summed, so nothing here touches the database.
 */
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

// Leaves the filter fields alone; the prints that can be filtered set them afterwards, themselves
// or through listaFejlec.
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
    // Filled by position, so the order has to follow that of report::ListOptions.
    return {f.datum, f.racsozas, f.satirozas, f.satirozasSzin};
}

// Gives the number without its unit, because most column headings carry "(Ft)"; the income
// statement adds the unit itself.
QString osszeg(Money m)
{
    return common::OsszegFormazas(0, m);
}

// A text of the summary band.
void osszegzo(report::Band& b, const QRectF& r, const QString& text, bool bold, Qt::Alignment a = Qt::AlignLeft)
{
    // Top alignment is added to whatever the caller asks for, so a caption and the amounts beside
    // it start at the same height.
    b.texts.push_back(report::textAt(r, Text::fixed(text), ListPrint::font(9, bold), a | Qt::AlignTop));
}

// Keeps the horizontal place of a column, while at() supplies the vertical one, so the same column
// can be used in the heading, the row and the summary band.
struct Oszlop
{
    double left;
    double width;
    QRectF at(double top, double height) const { return {left, top, width, height}; }
};

} // namespace

// The partner flag decides whether the document number and partner columns are printed; without
// them the event name takes over their room.
report::Report PenzforgListaNyomtatas(const PenzforgNyomtatasAdatok& a, const NyomtatasFejlec& f, bool partner)
{
    report::ListHeading h =
        fejlec(u"Pénzforgalmi lista"_s, u"( "_s + QString::number(a.sorok.size()) + u" tétel )"_s, f);
    h.filtered = a.szurt;
    h.filter = a.leiras;
    report::ListDesign design = report::ListDesign::portrait();
    design.titlePoints = 16;
    ListPrint list(design, h, opciok(f));

    // The columns stand 1 mm apart: this one ends at 16 and the next begins at 17, and so on up to
    // the balance, which ends at 174 + 20 = 194.
    const Oszlop id{0, 16};
    const Oszlop kelt{17, 18};
    const Oszlop bizonylat{36, 24};
    const Oszlop partnerNev{61, 33};
    // Both forms end at 131 (95 + 36 or 36 + 95), so the amount columns stay where they are in
    // either case.
    const Oszlop esemeny = partner ? Oszlop{95, 36} : Oszlop{36, 95};
    const Oszlop bevetel{132, 20};
    const Oszlop kiadas{153, 20};
    const Oszlop egyenleg{174, 20};
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    // The heading texts take 1 to 6 mm and the rule lies at 6.5, which fits the 7 mm of the band.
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

    // In a row of 5 mm the cells stand at 0.5 and are 4 high, leaving half a millimetre above and
    // below.
    const auto rows = list.setRows(a.sorok, 5);
    // The balance cell's lambda takes its own copy of the totals, so it does not depend on this
    // local once the function has returned.
    const PenzforgOsszesen o = a.osszesen;
    list.cell(id.at(0.5, 4), rows.text([](const PenzforgSor& s) { return QString::number(s.id); }), right);
    list.cell(kelt.at(0.5, 4),
              rows.text([](const PenzforgSor& s) { return s.datum.toString(u"yyyy.MM.dd."_s); }),
              Qt::AlignHCenter | Qt::AlignTop);
    // Has to be the same condition as at the headings, otherwise cells would be printed without a
    // title or over the widened event column.
    if (partner) {
        // Free texts use wrapping cells because their length is not known; dates, numbers and
        // amounts use plain ones.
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
    // The top of the next summary line, moved on by 5 after each. With opening and closing the
    // lines stand at 1.5, 6.5 and 11.5 and the band becomes 17.5 high; with the turnover alone it
    // is 7.5.
    double y = 1.5;
    // Ends at 131, just before the income column, so a caption cannot run into the amounts.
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
    // The closing is printed under the same condition as the opening, so the two appear together
    // or not at all.
    if (o.CsakDatumSzures) {
        osszegzo(s, caption.translated(0, y), u"Záró egyenleg:"_s, true);
        osszegzo(s, egyenleg.at(y, 5), osszeg(o.zaro()), true, Qt::AlignRight);
        y += 5;
    }
    // Set last, because the height depends on how many lines were written above.
    s.heightMm = y + 1;
    return list.report();
}

namespace {

// Ties a money column to the two lines of its heading. The texts are plain char strings, which the
// print reads as UTF-8.
struct EvesOszlop
{
    postings::MoneyColumn c;
    const char* line1;
    const char* line2;
};
// The order here is the order on paper, each total standing after its details, and need not be
// that of the enum, since amounts are looked up by c. The print runs through exactly fourteen
// entries and divides the width by fourteen, so a column added or removed changes those numbers
// too.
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

// Rows are taken from a.sorok but the totals from a.lista.osszesen, so the caller has to fill both
// from the same reading.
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
    // The month takes 23 of the 281 mm and the fourteen amounts share the other 258, about 18.4 mm
    // each.
    constexpr double szeles = (281.0 - honap) / 14;
    const QFont amounts = ListPrint::font(8);
    list.setHeadingHeight(10);
    list.heading({0, 1, honap, 8}, u"Hónap"_s);
    for (int i = 0; i < 14; ++i) {
        const EvesOszlop& o = evesOszlopok[i];
        // Column i starts at honap + i * szeles, the formula used again for the cells and the
        // totals; a change in one place has to be made in all three.
        list.heading({honap + i * szeles, 1, szeles, 8},
                     QString::fromUtf8(o.line1) + u'\n' + QString::fromUtf8(o.line2),
                     Qt::AlignHCenter | Qt::AlignTop,
                     ListPrint::font(7.5, true));
    }
    list.headingRule(9.5, 0.3);

    const auto rows = list.setRows(a.sorok, 4.5);
    // A copy for the lambda below, which then needs neither the parameter a nor this function's
    // locals.
    const int ev = a.ev;
    list.cell({0, 0.4, honap, 4},
              rows.text([ev](const EvesSor& s) { return HonapFelirat(s.HO, ev); }),
              Qt::AlignLeft,
              ListPrint::font(8));
    for (int i = 0; i < 14; ++i) {
        // Declared inside the loop and captured by value, so each cell keeps its own column
        // instead of sharing the last one.
        const postings::MoneyColumn c = evesOszlopok[i].c;
        // The width is cut by 0.4 mm so that right-aligned amounts do not touch the next column;
        // the totals use the same cut and end at the same edge.
        list.cell({honap + i * szeles, 0.4, szeles - 0.4, 4},
                  rows.text([c](const EvesSor& s) { return osszeg(s.osszeg[c]); }),
                  Qt::AlignRight | Qt::AlignTop,
                  amounts);
    }

    report::Band& s = list.section().summary;
    // The texts stand at 1.5 and are 4.5 high, ending at 6 within the 7 mm band.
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

// Never marks the list as filtered, and shows the year in the place where the other lists give
// their number of rows.
report::Report EredmenykimutatasNyomtatas(const EredmenyNyomtatasAdatok& a, const NyomtatasFejlec& f)
{
    const report::ListHeading h = fejlec(u"Eredménykimutatás"_s, u"( "_s + QString::number(a.ev) + u" )"_s, f);
    report::ListDesign design = report::ListDesign::portrait();
    design.titlePoints = 16;
    ListPrint list(design, h, opciok(f));
    list.report().documentName = u"Eredménykimutatás "_s + QString::number(a.ev);

    const Oszlop honap{0, 42};
    // Four equal columns with 1 mm between them, the last ending at 157 + 37 = 194. The index
    // stands for the same column in the headings, the cells and the totals.
    const Oszlop oszlopok[4] = {{43, 37}, {81, 37}, {119, 37}, {157, 37}};
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    list.setHeadingHeight(7);
    list.heading(honap.at(1, 5), u"Hónap"_s);
    // Must stay in the order in which the cells below use oszlopok.
    const char* const cimek[4] = {"Bevétel", "Kiadás", "Havi eredmény", "Éves eredmény"};
    for (int i = 0; i < 4; ++i) {
        list.heading(oszlopok[i].at(1, 5), QString::fromUtf8(cimek[i]), right);
    }
    list.headingRule(6.5, 0.3);

    const auto rows = list.setRows(a.sorok, 5);
    const int ev = a.ev;
    // Shares its month labels with the annual summary; the statement's months are 1..12, so the
    // opening and closing labels do not come up.
    list.cell(honap.at(0.5, 4), rows.text([ev](const EredmenySor& s) { return HonapFelirat(s.HO, ev); }));
    // Adds the unit to each amount, since the headings of this print do not name it.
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
    // The third column has no total, because the monthly results add up to this same figure:
    // income of 500 and expense of 300 give 200 here. It also equals the running result in the
    // last month's row.
    osszegzo(s, oszlopok[3].at(1.5, 5), ft(a.osszesen.eves()), true, Qt::AlignRight);
    return list.report();
}

namespace {

// Joins the common heading with the filter's state and description for the three prints below.
report::ListHeading listaFejlec(
    const QString& title, const QString& count, const NyomtatasFejlec& fej, bool szurt, const QStringList& leiras)
{
    report::ListHeading h = fejlec(title, count, fej);
    h.filtered = szurt;
    h.filter = leiras;
    return h;
}

// The summary band: a rule, the bold label and the bold totals, each at its column.
struct TotalAt
{
    // Given in the coordinates of the summary band, so callers pass the column's rectangle already
    // moved down to the line of the total.
    QRectF rect;
    common::Money value;
};
void summary(ListPrint& list, const QRectF& labelAt, const QString& label, const QList<TotalAt>& totals)
{
    report::Band& s = list.section().summary;
    // Callers place their texts at 1.2 with a height of 4.5 at most, so they end at 5.7 within
    // this height.
    s.heightMm = 7;
    s.rules.push_back({{0, 0.5}, {list.design().width, 0.5}, 0.3, false, Qt::black, {}});
    s.texts.push_back(report::textAt(labelAt, Text::fixed(label), ListPrint::font(9, true)));
    for (const TotalAt& t : totals) {
        s.texts.push_back(
            report::textAt(t.rect, Text::fixed(osszeg(t.value)), ListPrint::font(9, true), Qt::AlignRight));
    }
}

} // namespace

// Each posting line is printed on two lines: number, date, document and partner above, the
// accounting details and amounts below. The group column appears only when a.csoport is set.
report::Report KontirsorokNyomtatas(const KontirNyomtatasAdatok& a, const NyomtatasFejlec& fej)
{
    ListPrint list(
        report::ListDesign::landscape(),
        listaFejlec(
            u"Kontírsorok listája"_s, u"( "_s + QString::number(a.sorok.size()) + u" sor )"_s, fej, a.szurt, a.leiras),
        opciok(fej));
    constexpr double line = 4.2;
    // The second line of a row starts at 0.3 + 4.2 = 4.5.
    constexpr double second = 0.3 + line;
    // These rectangles carry only the horizontal place and the height; at() moves them down to the
    // heading, the first or second line, or the summary.
    const QRectF id{0, 0, 15, line};
    const QRectF datum{17, 0, 18, line};
    const QRectF bizonylat{37, 0, 45, line};
    const QRectF partner{84, 0, 110, line};
    // Starts at 17 like the date, which is no clash, as this column belongs to the second line.
    const QRectF jogcim{17, 0, 48, line};
    const QRectF oszlop{66, 0, 44, line};
    const QRectF afanev{111, 0, 12, line};
    const QRectF netto{124, 0, 22, line};
    const QRectF afa{147, 0, 20, line};
    const QRectF brutto{168, 0, 22, line};
    // With the group printed the note is 252 - 1 - 193 = 58 mm wide and ends 1 mm before it.
    const double megjegyzesLeft = 193;
    const QRectF csoport{252, 0, 29, line};
    // Without the group, the note takes its room up to the right edge.
    const double megjegyzesWidth = (a.csoport ? csoport.left() - 1 : list.design().width) - megjegyzesLeft;

    const auto at = [](QRectF r, double y) { return r.translated(0, y); };
    // Two lines of titles, at 0.5 and at 5, mirror the two lines of a row; the second ends at 9.2,
    // above the rule at 9.6.
    list.setHeadingHeight(10);
    // Wider than the 15 mm of its cells: the title uses the gap up to the date column at 17.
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

    // Two lines of 4.2 and 0.8 of spacing make 9.2 mm; the second line ends at 8.7.
    const auto rows = list.setRows(a.sorok, 2 * line + 0.8);
    list.cell(at(id, 0.3), rows.text([](const KontirSor& r) { return QString::number(r.fejid); }), Qt::AlignRight);
    list.cell(at(datum, 0.3),
              rows.text([](const KontirSor& r) { return r.datum.toString(u"yyyy.MM.dd."_s); }),
              Qt::AlignHCenter);
    // A long document number or partner name may wrap here, which is what moves the second line of
    // the row.
    list.wrappingCell(at(bizonylat, 0.3), rows.text([](const KontirSor& r) { return r.bizonylatszam; }));
    list.wrappingCell(at(partner, 0.3), rows.text([](const KontirSor& r) { return r.ugyfelnev; }));
    // The second row follows the first row's growth.
    const auto below = [](Text& t) { t.shiftWithStretch = true; };
    // Each cell of the second line goes through below(); one left out would stay at 4.5 and could
    // be overprinted by a wrapped first line.
    below(list.wrappingCell(at(jogcim, second), rows.text([](const KontirSor& r) { return r.jogcim; })));
    below(list.wrappingCell(at(oszlop, second), rows.text([](const KontirSor& r) { return r.oszlop; })));
    below(list.cell(
        at(afanev, second), rows.text([](const KontirSor& r) { return r.afanev; }), Qt::AlignHCenter | Qt::AlignTop));
    below(list.cell(at(netto, second),
                    rows.text([](const KontirSor& r) { return osszeg(r.netto); }),
                    Qt::AlignRight | Qt::AlignTop));
    below(list.cell(
        at(afa, second), rows.text([](const KontirSor& r) { return osszeg(r.afa); }), Qt::AlignRight | Qt::AlignTop));
    below(list.cell(at(brutto, second),
                    rows.text([](const KontirSor& r) { return osszeg(r.brutto); }),
                    Qt::AlignRight | Qt::AlignTop));
    below(list.wrappingCell({megjegyzesLeft, second, megjegyzesWidth, line},
                            rows.text([](const KontirSor& r) { return r.megjegyzes; })));
    // The same test as for the title and for the width of the note, so the three always agree.
    if (a.csoport) {
        below(list.wrappingCell(at(csoport, second), rows.text([](const KontirSor& r) { return r.csoport; })));
    }

    // The label ends at 110, before the net column at 124, and the totals reuse the column
    // rectangles to stand under their amounts.
    summary(list,
            {0, 1.2, 110, 4.5},
            kontirOsszesenFelirat(a.bevetel, a.kiadas),
            {{at(netto, 1.2), a.osszesen.netto}, {at(afa, 1.2), a.osszesen.afa}, {at(brutto, 1.2), a.osszesen.brutto}});
    return list.report();
}

// One layout serves both kinds of summary: by legal title it has a quick code and a money
// direction, by group neither.
report::Report OsszesitoNyomtatas(const OsszesitoNyomtatasAdatok& a, const NyomtatasFejlec& fej)
{
    ListPrint list(
        report::ListDesign::portrait(),
        listaFejlec(
            osszesitoCim(a.mod), u"( "_s + QString::number(a.sorok.size()) + u" db )"_s, fej, a.szurt, a.leiras),
        opciok(fej));
    const bool jogcim = a.mod == OsszesitoMod::Jogcim;
    constexpr double line = 4.2;
    const QRectF gyorskod{0, 0, 20, line};
    // By group the name stands where the quick code would.
    const QRectF nev = jogcim ? QRectF{21, 0, 83, line} : QRectF{0, 0, 104, line};
    // Used only by legal title; by group these 20 mm stay empty between the name and the net
    // amount.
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
    // The caller supplies this title, as the name column means something different in each mode.
    list.heading(at(nev, 1), a.nevFelirat);
    list.heading(at(netto, 1), u"Nettó (Ft)"_s, Qt::AlignRight);
    list.heading(at(afa, 1), u"ÁFA (Ft)"_s, Qt::AlignRight);
    list.heading(at(brutto, 1), u"Bruttó (Ft)"_s, Qt::AlignRight);
    list.headingRule(6.5, 0.3);

    // One line of 4.2 and 0.8 of spacing give rows of 5 mm, more when a name wraps.
    const auto rows = list.setRows(a.sorok, line + 0.8);
    if (jogcim) {
        list.cell(at(gyorskod, 0.3), rows.text([](const OsszesitoSor& r) { return r.gyorskod; }));
        list.cell(at(irany, 0.3),
                  rows.text([](const OsszesitoSor& r) { return r.calcBvagyk(); }),
                  Qt::AlignHCenter | Qt::AlignTop);
    }
    list.wrappingCell(at(nev, 0.3), rows.text([](const OsszesitoSor& r) { return r.megnevezes; }));
    list.cell(at(netto, 0.3), rows.text([](const OsszesitoSor& r) { return osszeg(r.netto); }), Qt::AlignRight);
    list.cell(at(afa, 0.3), rows.text([](const OsszesitoSor& r) { return osszeg(r.afa); }), Qt::AlignRight);
    list.cell(at(brutto, 0.3), rows.text([](const OsszesitoSor& r) { return osszeg(r.brutto); }), Qt::AlignRight);

    summary(list,
            {0, 1.2, 60, 4.5},
            u"Összesen:"_s,
            {{at(netto, 1.2), a.osszesen.netto}, {at(afa, 1.2), a.osszesen.afa}, {at(brutto, 1.2), a.osszesen.brutto}});
    return list.report();
}

// Prints one row per partner with the net, VAT and gross turnover and the amount outstanding, and
// totals all four.
report::Report PartnerForgNyomtatas(const PartnerForgNyomtatasAdatok& a, const NyomtatasFejlec& fej)
{
    ListPrint list(
        report::ListDesign::portrait(),
        listaFejlec(
            partnerForgCim(a.tipus), u"( "_s + QString::number(a.sorok.size()) + u" db )"_s, fej, a.szurt, a.leiras),
        opciok(fej));
    constexpr double line = 4.2;
    const QRectF kod{0, 0, 14, line};
    // Ends at 98, so the summary label, 60 mm wide from the left edge, stays clear of the first
    // total at 99.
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
    // Only the title depends on the type; the cells and the total read the same tartozas field in
    // both cases.
    list.heading(at(tartozas, 1), a.tipus == u"K"_s ? u"Kintlév. (Ft)"_s : u"Tart. (Ft)"_s, Qt::AlignRight);
    list.headingRule(6.5, 0.3);

    const auto rows = list.setRows(a.sorok, line + 0.8);
    list.cell(
        at(kod, 0.3), rows.text([](const PartnerForgSor& r) { return QString::number(r.ugyfelid); }), Qt::AlignRight);
    // The name is the one wrapping cell of the row, so it alone can make the row taller.
    list.wrappingCell(at(nev, 0.3), rows.text([](const PartnerForgSor& r) { return r.ugyfelnev; }));
    list.cell(at(netto, 0.3), rows.text([](const PartnerForgSor& r) { return osszeg(r.netto); }), Qt::AlignRight);
    list.cell(at(afa, 0.3), rows.text([](const PartnerForgSor& r) { return osszeg(r.afa); }), Qt::AlignRight);
    list.cell(at(brutto, 0.3), rows.text([](const PartnerForgSor& r) { return osszeg(r.brutto); }), Qt::AlignRight);
    list.cell(at(tartozas, 0.3), rows.text([](const PartnerForgSor& r) { return osszeg(r.tartozas); }), Qt::AlignRight);

    // Passes four totals where the two lists above pass three; summary() takes as many as it is
    // given.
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
