#include "jogcimlistanyomtatas.h"

#include "common/settings.h"
#include "common/text.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace postings {

namespace {

const QString szakasz = u"Nyomtatás"_s;

bool flag(const QString& key, const QString& def)
{
    return common::RegBeallitasOlvas(true, szakasz, key, def) == u"1"_s;
}

using Sorok = report::ListSource<JogcimListaSor>;

QFont font(double points, bool bold = false)
{
    QFont f(u"Palatino Linotype"_s);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

JogcimNyomtatasBeallitas JogcimNyomtatasBeallitasOlvasas()
{
    JogcimNyomtatasBeallitas b;
    b.datum = flag(u"Jogcímek_dátum"_s, u"1"_s);
    b.racsozas = flag(u"Jogcímek_rácsozás"_s, u"0"_s);
    b.satirozas = flag(u"Jogcímek_satírozás"_s, u"1"_s);
    return b;
}

void JogcimNyomtatasBeallitasMentes(const JogcimNyomtatasBeallitas& b)
{
    common::RegBeallitasIr(true, szakasz, u"Jogcímek_dátum"_s, common::LogikaiSzoveg(b.datum));
    common::RegBeallitasIr(true, szakasz, u"Jogcímek_rácsozás"_s, common::LogikaiSzoveg(b.racsozas));
    common::RegBeallitasIr(true, szakasz, u"Jogcímek_satírozás"_s, common::LogikaiSzoveg(b.satirozas));
}

report::Report JogcimekListaNyomtatas(const JogcimNyomtatasAdatok& a, const JogcimNyomtatasBeallitas& b)
{
    using report::Text;
    constexpr double szel = 194; // A4 less two 8 mm margins
    auto sorok = std::make_shared<Sorok>(a.sorok);
    report::Report r;
    r.documentName = u"Jogcímek listája"_s;
    r.page.marginsMm = QMarginsF(8, 8, 8, 8);
    r.variables.push_back({u"oldalsor"_s, report::Reset::Page, 0, 0, [](const report::Context&) { return 1; }});

    report::Section s;
    s.source = sorok;

    // Title band: the heading lines, the date, the count and the filter lines.
    s.title.texts.push_back(
        report::textAt({0, 0, szel, 7}, Text::fixed(u"Jogcímek listája"_s), font(14, true), Qt::AlignHCenter));
    s.title.texts.push_back(report::textAt({0, 8, 130, 5}, Text::fixed(a.lista1Sor), font(9)));
    s.title.texts.push_back(report::textAt({0, 13, 130, 5}, Text::fixed(a.lista2Sor), font(9)));
    if (b.datum) {
        s.title.texts.push_back(report::textAt({134, 8, szel - 134, 5},
                                               Text::fixed(a.nyomtatasIdeje.toString(u"yyyy.MM.dd. HH:mm"_s)),
                                               font(9),
                                               Qt::AlignRight));
    }
    s.title.texts.push_back(report::textAt({0, 18, szel, 5},
                                           Text::fixed(u"( "_s + QString::number(a.sorok.size()) + u" db )"_s),
                                           font(9),
                                           Qt::AlignHCenter));
    s.title.heightMm = 25;
    if (!a.leiras.isEmpty()) {
        Text t = report::textAt({0, 24, szel, 5}, Text::fixed(u"Szűrőfeltételek:\n"_s + a.leiras.join(u'\n')), font(8));
        t.wordWrap = true;
        t.stretch = true;
        s.title.texts.push_back(t);
        s.title.heightMm = 30;
    }

    // The column titles, once under the title and again at the top of every further page.
    report::Group fejlec;
    fejlec.key = [](const report::Context&) { return QVariant(0); };
    fejlec.reprintHeaderOnNewPage = true;
    const QFont fej = font(9, true);
    fejlec.header.heightMm = 7;
    fejlec.header.texts = {report::textAt({0, 1, 18, 5}, Text::fixed(u"Gyorskód"_s), fej),
                           report::textAt({19, 1, 70, 5}, Text::fixed(u"Megnevezés"_s), fej),
                           report::textAt({90, 1, 55, 5}, Text::fixed(u"Stelvarodnik oszlopa"_s), fej),
                           report::textAt({146, 1, 30, 5}, Text::fixed(u"ÁFA kulcs neve"_s), fej),
                           report::textAt({177, 1, 17, 5}, Text::fixed(u"Pénzmozgás"_s), fej, Qt::AlignHCenter)};
    fejlec.header.rules.push_back({{0, 6.5}, {szel, 6.5}, 0.3});
    s.groups.push_back(fejlec);

    // Detail: one title per row; names and columns grow over several lines.
    const QFont f = font(9);
    auto field = [sorok](auto get) {
        return [sorok, get](const report::Context& c) { return get(sorok->at(c.row())); };
    };
    s.detail.heightMm = 5;
    if (b.satirozas) {
        report::Shade shade;
        shade.rect = {0, 0, szel, 5};
        shade.stretchToBand = true;
        const QColor color = a.satirozasSzin;
        shade.fill = [color](const report::Context& c) { return c.value(u"oldalsor"_s) % 2 == 0 ? color : QColor(); };
        s.detail.shades.push_back(shade);
    }
    s.detail.texts.push_back(
        report::textAt({0, 0.5, 18, 4}, field([](const JogcimListaSor& r) { return r.GYORSKOD; }), f));
    Text nev = report::textAt({19, 0.5, 70, 4}, field([](const JogcimListaSor& r) { return r.MEGNEVEZES; }), f);
    nev.wordWrap = true;
    nev.stretch = true;
    s.detail.texts.push_back(nev);
    Text oszlop = report::textAt({90, 0.5, 55, 4}, field([](const JogcimListaSor& r) { return r.OSZLOPNEV; }), f);
    oszlop.wordWrap = true;
    oszlop.stretch = true;
    s.detail.texts.push_back(oszlop);
    s.detail.texts.push_back(
        report::textAt({146, 0.5, 30, 4}, field([](const JogcimListaSor& r) { return r.CALCAFAKULCSNEV; }), f));
    s.detail.texts.push_back(report::textAt({177, 0.5, 17, 4},
                                            field([](const JogcimListaSor& r) { return r.CALCBVAGYK; }),
                                            f,
                                            Qt::AlignHCenter | Qt::AlignTop));
    if (b.racsozas) {
        s.detail.rules.push_back({{0, 0}, {szel, 0}, 0.1});
    }

    // Footer: the page count at the right, the list footer text.
    s.pageFooter.heightMm = 10;
    const bool kozepre = a.lablec.size() < 130;
    Text lablec =
        report::textAt({0, 1, 160, 8}, Text::fixed(a.lablec), font(7), kozepre ? Qt::AlignHCenter : Qt::AlignLeft);
    if (kozepre) {
        lablec.rect = {20, 1, 154, 8};
    }
    lablec.wordWrap = true;
    s.pageFooter.texts.push_back(lablec);
    s.pageFooter.texts.push_back(
        report::textAt({164, 1, 30, 5},
                       Text::fixed(report::pageNumberMarker() + u"/"_s + report::pageCountMarker() + u" oldal"_s),
                       font(8),
                       Qt::AlignRight));

    // Summary: the closing line.
    s.summary.heightMm = 2;
    s.summary.rules.push_back({{0, 0.5}, {szel, 0.5}, 0.3});
    r.sections.push_back(s);
    return r;
}

} // namespace postings
