#include "konyveleslista.h"

#include "common/amounts.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace postings {

namespace {

constexpr double pageWidth = 281.0; // A4 landscape less 8 mm each side
constexpr double esemenyLeft = 125.4;
constexpr double megjegyzesLeft = 185.7;
constexpr double afaLeft = 262.2;
constexpr double afaRight = 280.7;
constexpr double moneyLeft = 28.8;
constexpr double moneyWidth = 18.0;
constexpr double lineHeight = 4.2;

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

QFont listFont(double pt, bool bold = false)
{
    QFont f(u"Palatino Linotype"_s);
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

report::Text text(const QRectF& r, report::TextFn fn, const QFont& f, Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop)
{
    report::Text t;
    t.rect = r;
    t.text = std::move(fn);
    t.font = f;
    t.alignment = a;
    return t;
}

report::Rule hrule(double y, report::BoolFn visible = {})
{
    report::Rule r;
    r.from = QPointF(0, y);
    r.to = QPointF(pageWidth, y);
    r.widthMm = 0.2;
    r.visible = std::move(visible);
    return r;
}

class RegisterRows final : public report::RowSource
{
public:
    explicit RegisterRows(std::shared_ptr<const PostingRegisterRows> rows)
        : m_rows(std::move(rows))
    {}
    int rowCount() const override { return int(m_rows->size()); }

private:
    std::shared_ptr<const PostingRegisterRows> m_rows;
};

} // namespace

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
    using namespace report;
    auto rows = std::make_shared<const PostingRegisterRows>(in.rows);
    auto at = [rows](const Context& ctx) -> const PostingRegisterRow& { return (*rows)[ctx.row()]; };

    Report r;
    r.documentName = u"Stelvarodnik tételek listája"_s;
    r.page.orientation = QPageLayout::Landscape;
    r.page.marginsMm = QMarginsF(8, 8, 8, 8);
    r.variables.push_back({u"lapon"_s, Reset::Page, 0, 0, [](const Context&) { return qint64(1); }});

    Section sec;
    sec.source = std::make_shared<RegisterRows>(rows);

    // First page: the company's header lines, the date, the title, the count, the filter.
    Band& t = sec.title;
    t.heightMm = 22;
    t.texts.push_back(text({0, 0, 140, 4.5}, Text::fixed(fej.sor1), listFont(9)));
    t.texts.push_back(text({0, 4.5, 140, 4.5}, Text::fixed(fej.sor2), listFont(9)));
    if (b.datum) {
        t.texts.push_back(text({181, 0, 100, 4.5},
                               Text::fixed(fej.nyomtatva.toString(u"yyyy.MM.dd. hh:mm"_s)),
                               listFont(9),
                               Qt::AlignRight));
    }
    t.texts.push_back(text(
        {0, 9, pageWidth, 7}, Text::fixed(u"Stelvarodnik tételek listája"_s), listFont(16, true), Qt::AlignHCenter));
    t.texts.push_back(text({0, 16, pageWidth, 4.5},
                           Text::fixed(u"( "_s + QString::number(in.rows.size()) + u" tétel )"_s),
                           listFont(9),
                           Qt::AlignHCenter));
    if (in.szurt) {
        t.texts.push_back(text({0, 21.5, 60, 4.5}, Text::fixed(u"Szűrőfeltételek:"_s), listFont(9, true)));
        Text memo = text({0, 26, pageWidth, 4.5}, Text::fixed(in.szuresLeiras.join(u'\n')), listFont(9));
        memo.wordWrap = true;
        memo.stretch = true;
        t.texts.push_back(memo);
        t.heightMm = 31;
    }

    const KonyvelesListaSzelessegek w = KonyvelesListaSzelessegekSzamitasa(b.megjegyzes, b.afaesed);

    // Every page: the headings of both lines.
    Band& h = sec.columnHeader;
    h.heightMm = 14;
    const QFont hb = listFont(9, true);
    h.texts.push_back(text({0.3, 0, 20, 4.5}, Text::fixed(u"Iktatószám"_s), hb));
    h.texts.push_back(text({16.7, 0, 18, 4.5}, Text::fixed(u"Dátum"_s), hb, Qt::AlignHCenter));
    h.texts.push_back(text({35.5, 0, 29, 4.5}, Text::fixed(u"Bizonylatszám"_s), hb));
    h.texts.push_back(text({65.1, 0, 60, 4.5}, Text::fixed(u"Partner neve"_s), hb));
    h.texts.push_back(text({esemenyLeft, 0, 60, 4.5}, Text::fixed(u"Gazdasági esemény"_s), hb));
    if (b.megjegyzes) {
        h.texts.push_back(text({megjegyzesLeft, 0, 60, 4.5}, Text::fixed(u"Megjegyzés"_s), hb));
    }
    if (b.afaesed) {
        h.texts.push_back(
            text({afaLeft, 0, afaRight - afaLeft, 4.5}, Text::fixed(u"ÁFA esed."_s), hb, Qt::AlignHCenter));
    }
    for (int i = 0; i < MoneyColumnCount; ++i) {
        h.texts.push_back(
            text({moneyLeft + i * moneyWidth, 5, moneyWidth, 8},
                 Text::fixed(QString::fromUtf8(headings[i][0]) + u'\n' + QString::fromUtf8(headings[i][1])),
                 listFont(8, true),
                 Qt::AlignHCenter));
    }
    h.rules.push_back(hrule(13.4));

    // Detail: the texts may wrap and push the amounts down.
    Band& d = sec.detail;
    d.heightMm = 2 * lineHeight + 0.6;
    Shade shade;
    shade.rect = QRectF(0, 0, pageWidth, 1);
    shade.stretchToBand = true;
    const QColor fill = fej.satirozas;
    const bool satir = b.satirozas;
    shade.fill = [fill, satir](const Context& ctx) {
        return satir && ctx.value(u"lapon"_s) % 2 == 0 ? fill : QColor();
    };
    d.shades.push_back(shade);
    if (b.racsozas) {
        d.rules.push_back(hrule(0));
    }
    const QFont f = listFont(9);
    d.texts.push_back(text(
        {0.3, 0.3, 14, lineHeight},
        [at](const Context& ctx) { return at(ctx).isYearly() ? QString() : QString::number(at(ctx).id); },
        f,
        Qt::AlignRight));
    d.texts.push_back(text(
        {16.7, 0.3, 18, lineHeight},
        [at](const Context& ctx) { return at(ctx).datum.toString(u"yyyy.MM.dd."_s); },
        f,
        Qt::AlignHCenter));
    auto wrapping = [&](double left, double width, std::function<QString(const PostingRegisterRow&)> get) {
        Text x = text(
            {left, 0.3, width, lineHeight}, [at, get](const Context& ctx) { return get(at(ctx)); }, f);
        x.wordWrap = true;
        x.stretch = true;
        d.texts.push_back(x);
    };
    wrapping(35.5, 29.2, [](const PostingRegisterRow& r) { return r.bizonylatszam; });
    wrapping(65.1, 59.9, [](const PostingRegisterRow& r) { return r.ugyfelnev; });
    wrapping(esemenyLeft, w.esemeny, [](const PostingRegisterRow& r) { return r.megnevezes; });
    if (b.megjegyzes) {
        wrapping(megjegyzesLeft, w.megjegyzes, [](const PostingRegisterRow& r) { return r.megjegyzes; });
    }
    if (b.afaesed) {
        d.texts.push_back(text(
            {afaLeft, 0.3, afaRight - afaLeft, lineHeight},
            [at](const Context& ctx) { return at(ctx).afaesed.toString(u"yyyy.MM.dd."_s); },
            f,
            Qt::AlignHCenter));
    }
    for (int i = 0; i < MoneyColumnCount; ++i) {
        const MoneyColumn c = order[i];
        Text m = text(
            {moneyLeft + i * moneyWidth, 0.3 + lineHeight, moneyWidth - 0.4, lineHeight},
            [at, c](const Context& ctx) { return common::OsszegFormazas(0, at(ctx).money[c]); },
            f,
            Qt::AlignRight);
        m.shiftWithStretch = true;
        d.texts.push_back(m);
    }

    // Every page: "p/n oldal", a rule, the program's footer.
    Band& foot = sec.pageFooter;
    foot.heightMm = 10;
    foot.texts.push_back(text({181, 0.5, 100, 4.5},
                              Text::fixed(pageNumberMarker() + u"/"_s + pageCountMarker() + u" oldal"_s),
                              listFont(9),
                              Qt::AlignRight));
    foot.rules.push_back(hrule(5.2));
    foot.texts.push_back(text({0, 5.6, pageWidth, 4}, Text::fixed(fej.lablec), listFont(8), Qt::AlignHCenter));

    // After the last entry: the register's totals.
    Band& s = sec.summary;
    s.heightMm = 7;
    s.rules.push_back(hrule(0.5));
    s.texts.push_back(text({0.3, 1.2, 28, 4.5}, Text::fixed(u"Összesen (Ft):"_s), listFont(9, true)));
    for (int i = 0; i < MoneyColumnCount; ++i) {
        const common::Money sum = in.osszegek[order[i]];
        s.texts.push_back(text({moneyLeft + i * moneyWidth, 1.2, moneyWidth - 0.4, 4.5},
                               Text::fixed(common::OsszegFormazas(0, sum)),
                               listFont(9, true),
                               Qt::AlignRight));
    }
    r.sections.push_back(std::move(sec));
    return r;
}

} // namespace postings
