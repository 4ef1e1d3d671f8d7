/*
 * Lays out the register's postings as a landscape list in which an entry takes two lines, its
 * texts above and its fourteen amounts below. The widths of the event and note columns are settled
 * first, because headings and cells have to share them; then come the headings, the cell callbacks
 * and the totals band. Print positions are mapped to MoneyColumn through one order table, used
 * alike for the entries and for the totals, so an amount and its sum stand under the same heading.
 */
#include "konyveleslista.h"

#include "common/amounts.h"
#include "report/listprint.h"

using namespace Qt::Literals::StringLiterals;

namespace postings {

namespace {

constexpr double pageWidth = 281.0; // A4 landscape less 8 mm each side
constexpr double esemenyLeft = 125.4;
constexpr double megjegyzesLeft = 185.7;
constexpr double afaLeft = 262.2;
constexpr double afaRight = 280.7;
// The fourteen amount columns start at 28.8 mm and take 18 mm apiece, so the last ends at 28.8 +
// 14 * 18 = 280.8 mm, just inside the 281 mm page.
constexpr double moneyLeft = 28.8;
constexpr double moneyWidth = 18.0;
constexpr double lineHeight = 4.2;

// Print position to MoneyColumn: position 4 holds Bevetel, so the income total follows its four
// parts, and Kiadas closes the expenses at position 13. The headings below are indexed by print
// position too, so the two tables must be changed together.
const std::array<MoneyColumn, MoneyColumnCount> order = {Bevert,
                                                         Bevegyeb1,
                                                         Bevegyeb2,
                                                         Bevafa,
                                                         Bevetel,
                                                         Kiaanyag,
                                                         Kiaszolg,
                                                         Kiaber,
                                                         Kiavallkiv,
                                                         Kiaegyeb1,
                                                         Kiaberuh,
                                                         Kiaegyeb2,
                                                         Kiaafa,
                                                         Kiadas};
const char* const headings[MoneyColumnCount][2] = {{"Értékesítés", "árbevétele"},
                                                   {"Egyéb", "bevétel"},
                                                   {"Adóalapot", "nem ér. bev."},
                                                   {"Fizetendő", "ÁFA"},
                                                   {"ÖSSZESEN", "BEVÉTEL"},
                                                   {"Anyag- és", "árubeszerzés"},
                                                   {"Közvetített", "szolg. értéke"},
                                                   {"Bérek és", "közterhei"},
                                                   {"Vállalkozói", "kivét"},
                                                   {"Egyéb kiadás", "(költség)"},
                                                   {"Beruházási", "költség"},
                                                   {"Egyéb kiadás", "(nem költség)"},
                                                   {"Levonható", "ÁFA"},
                                                   {"ÖSSZESEN", "KIADÁS"}};

} // namespace

// With both optional columns shown the event ends at 125.4 + 60.1 = 185.5 mm, just before the
// note, and the note at 261.9 mm, just before the due date. With the due date alone the event is
// 136.5 mm wide and with neither 155.3 mm; with the note alone the note grows to 95 mm. Where the
// note is left out its width keeps the default, and the list does not read it.
KonyvelesListaSzelessegek KonyvelesListaSzelessegekSzamitasa(bool megjegyzes, bool afaesed)
{
    KonyvelesListaSzelessegek w{60.1, 76.2};
    if (afaesed && !megjegyzes) {
        w.esemeny = megjegyzesLeft + 76.2 - esemenyLeft;
    } else if (!afaesed && megjegyzes) {
        w.megjegyzes = afaRight - megjegyzesLeft;
    } else if (!afaesed && !megjegyzes) {
        w.esemeny = afaRight - esemenyLeft;
    }
    return w;
}

report::Report KonyvelesListaNyomtatas(const KonyvelesListaBemenet& in,
                                       const KonyvelesListaBeallitas& b,
                                       const KonyvelesListaFejlec& fej)
{
    using report::ListPrint;
    using report::Text;
    report::ListHeading h;
    h.title = u"Stelvarodnik tételek listája"_s;
    h.line1 = fej.sor1;
    h.line2 = fej.sor2;
    h.printedAt = fej.nyomtatva;
    // The count is the number of rows handed in, so yearly rows among them are counted as well.
    h.count = u"( "_s + QString::number(in.rows.size()) + u" tétel )"_s;
    h.filtered = in.szurt;
    h.filter = in.szuresLeiras;
    h.footer = fej.lablec;
    ListPrint list(report::ListDesign::landscape(), h, {b.datum, b.racsozas, b.satirozas, fej.satirozas});
    const KonyvelesListaSzelessegek w = KonyvelesListaSzelessegekSzamitasa(b.megjegyzes, b.afaesed);

    // The headings of both lines.
    list.setHeadingHeight(14);
    list.heading({0.3, 0, 20, 4.5}, u"Iktatószám"_s);
    list.heading({16.7, 0, 18, 4.5}, u"Dátum"_s, Qt::AlignHCenter);
    list.heading({35.5, 0, 29, 4.5}, u"Bizonylatszám"_s);
    list.heading({65.1, 0, 60, 4.5}, u"Partner neve"_s);
    list.heading({esemenyLeft, 0, 60, 4.5}, u"Gazdasági esemény"_s);
    if (b.megjegyzes) {
        list.heading({megjegyzesLeft, 0, 60, 4.5}, u"Megjegyzés"_s);
    }
    if (b.afaesed) {
        list.heading({afaLeft, 0, afaRight - afaLeft, 4.5}, u"ÁFA esed."_s, Qt::AlignHCenter);
    }
    // Amount headings start at 5 mm, under the text headings that end at 4.5 mm, and reach 13 mm.
    // That leaves room for the rule at 13.4 mm in a heading 14 mm high.
    for (int i = 0; i < MoneyColumnCount; ++i) {
        list.heading({moneyLeft + i * moneyWidth, 5, moneyWidth, 8},
                     QString::fromUtf8(headings[i][0]) + u'\n' + QString::fromUtf8(headings[i][1]),
                     Qt::AlignHCenter,
                     ListPrint::font(8, true));
    }
    list.headingRule(13.4);

    // The texts may wrap and push the amounts down.
    const auto rows = list.setRows(in.rows, 2 * lineHeight + 0.6);
    using Row = PostingRegisterRow;
    // Yearly rows print no filing number. The cell ends at 14.3 mm, which leaves a gap before the
    // date at 16.7 mm.
    list.cell({0.3, 0.3, 14, lineHeight},
              rows.text([](const Row& r) { return r.isYearly() ? QString() : QString::number(r.id); }),
              Qt::AlignRight);
    list.cell({16.7, 0.3, 18, lineHeight},
              rows.text([](const Row& r) { return r.datum.toString(u"yyyy.MM.dd."_s); }),
              Qt::AlignHCenter);
    // Voucher number, partner, event and note are the cells that can grow beyond one line; the
    // filing number and the dates stay on the first line.
    list.wrappingCell({35.5, 0.3, 29.2, lineHeight}, rows.text([](const Row& r) { return r.bizonylatszam; }));
    list.wrappingCell({65.1, 0.3, 59.9, lineHeight}, rows.text([](const Row& r) { return r.ugyfelnev; }));
    list.wrappingCell({esemenyLeft, 0.3, w.esemeny, lineHeight}, rows.text([](const Row& r) { return r.megnevezes; }));
    if (b.megjegyzes) {
        list.wrappingCell({megjegyzesLeft, 0.3, w.megjegyzes, lineHeight},
                          rows.text([](const Row& r) { return r.megjegyzes; }));
    }
    // An invalid date formats as an empty string in Qt, so an entry without a due date leaves this
    // cell blank.
    if (b.afaesed) {
        list.cell({afaLeft, 0.3, afaRight - afaLeft, lineHeight},
                  rows.text([](const Row& r) { return r.afaesed.toString(u"yyyy.MM.dd."_s); }),
                  Qt::AlignHCenter);
    }
    for (int i = 0; i < MoneyColumnCount; ++i) {
        const MoneyColumn c = order[i];
        // The amounts start one text line down, at 4.5 mm, and follow the wrapped texts through
        // shiftWithStretch; without it a second line of text would print over them. The 0.4 mm
        // taken off the width keeps right-aligned figures apart from the next column. The column
        // is captured by value because the callback must not depend on the loop's local variable.
        list.cell({moneyLeft + i * moneyWidth, 0.3 + lineHeight, moneyWidth - 0.4, lineHeight},
                  rows.text([c](const Row& r) { return common::OsszegFormazas(0, r.money[c]); }),
                  Qt::AlignRight)
            .shiftWithStretch = true;
    }

    // After the last entry: the register's totals.
    report::Band& s = list.section().summary;
    // Seven millimetres hold the rule at 0.5 mm and the texts from 1.2 to 5.7 mm.
    s.heightMm = 7;
    s.rules.push_back({{0, 0.5}, {pageWidth, 0.5}, 0.2, false, Qt::black, {}});
    s.texts.push_back(report::textAt({0.3, 1.2, 28, 4.5}, Text::fixed(u"Összesen (Ft):"_s), ListPrint::font(9, true)));
    for (int i = 0; i < MoneyColumnCount; ++i) {
        // The sums are taken as given and not added up from the rows, so the caller must pass
        // totals that belong to the same rows. They are indexed by MoneyColumn: print position 4
        // reads osszegek[Bevetel].
        const common::Money sum = in.osszegek[order[i]];
        s.texts.push_back(report::textAt({moneyLeft + i * moneyWidth, 1.2, moneyWidth - 0.4, 4.5},
                                         Text::fixed(common::OsszegFormazas(0, sum)),
                                         ListPrint::font(9, true),
                                         Qt::AlignRight));
    }
    return list.report();
}

} // namespace postings
