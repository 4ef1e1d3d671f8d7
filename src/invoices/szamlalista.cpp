#include "szamlalista.h"

#include "common/amounts.h"
#include "common/settings.h"
#include "common/text.h"
#include "db/db.h"

#include <QSqlQuery>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace invoices {

namespace {

const QString szakasz = u"Nyomtatás"_s;

bool olvas(const QString& name, const QString& def)
{
    return common::RegBeallitasOlvas(true, szakasz, name, def) == u"1"_s;
}

QString datum(const QDate& d)
{
    return d.isValid() ? d.toString(u"yyyy.MM.dd."_s) : QString();
}

QString osszeg(Money m)
{
    return common::OsszegFormazas(0, m);
}

QFont font(double points, bool bold = false)
{
    QFont f(u"Palatino Linotype"_s);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

class Rows : public report::RowSource
{
public:
    explicit Rows(int n)
        : m_n(n)
    {}
    int rowCount() const override { return m_n; }

private:
    int m_n;
};

constexpr double lineMm = 4.2;

} // namespace

SzamlalistaBeallitasok SzamlalistaBeallitasok::olvas()
{
    SzamlalistaBeallitasok b;
    b.datum = invoices::olvas(u"Számlanyilvántartás_dátum"_s, u"1"_s);
    b.megjegyzes = invoices::olvas(u"Számlanyilvántartás_számla_állapot"_s, u"0"_s);
    b.kiegy = invoices::olvas(u"Számlanyilvántartás_kiegyenlitesek"_s, u"0"_s);
    b.racsozas = invoices::olvas(u"Számlanyilvántartás_rácsozás"_s, u"0"_s);
    b.satirozas = invoices::olvas(u"Számlanyilvántartás_satírozás"_s, u"1"_s);
    return b;
}

void SzamlalistaBeallitasok::ir() const
{
    common::RegBeallitasIr(true, szakasz, u"Számlanyilvántartás_dátum"_s, common::LogikaiSzoveg(datum));
    common::RegBeallitasIr(true, szakasz, u"Számlanyilvántartás_számla_állapot"_s, common::LogikaiSzoveg(megjegyzes));
    common::RegBeallitasIr(true, szakasz, u"Számlanyilvántartás_kiegyenlitesek"_s, common::LogikaiSzoveg(kiegy));
    common::RegBeallitasIr(true, szakasz, u"Számlanyilvántartás_rácsozás"_s, common::LogikaiSzoveg(racsozas));
    common::RegBeallitasIr(true, szakasz, u"Számlanyilvántartás_satírozás"_s, common::LogikaiSzoveg(satirozas));
}

QHash<int, QList<KiegyenlitesSor>> kiegyenlitesek(const QSqlDatabase& db, const QString& tipus)
{
    QHash<int, QList<KiegyenlitesSor>> r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(u"select k.id, k.szamlaid, k.datum, "_s
              + (tipus == u"K"_s ? u"(k.bevetel - k.kiadas)"_s : u"(k.kiadas - k.bevetel)"_s)
              + u" as osszeg, k.megnevezes from konyveles k join szamla sz on sz.id = k.szamlaid "
                "where sz.tipus = ? order by k.szamlaid, k.datum, k.sorrend, k.id"_s);
    q.addBindValue(tipus);
    db::execOrThrow(q);
    while (q.next()) {
        r[q.value(1).toInt()].append({q.value(0).toInt(),
                                      q.value(2).toDate(),
                                      Money::fromDecimalText(q.value(3).toString()),
                                      q.value(4).toString()});
    }
    return r;
}

QString SzamlalistaCim(const QString& tipus)
{
    return tipus == u"K"_s ? u"Kimenő számlák listája"_s : u"Bejövő számlák listája"_s;
}

report::Report SzamlalistaReport(const SzamlalistaAdatok& in)
{
    using report::Text;
    auto a = std::make_shared<SzamlalistaAdatok>(in);
    const SzamlalistaBeallitasok& b = a->beallitasok;
    report::Report r;
    r.documentName = SzamlalistaCim(a->tipus);
    r.page.orientation = QPageLayout::Landscape;
    r.page.marginsMm = QMarginsF(8, 8, 8, 8);
    const double width = 281.3;
    // Rows before this page, so the shading counts the entries of each page from 1.
    r.variables.push_back({u"sorok"_s, report::Reset::Report, 0, 0, [](const report::Context&) { return 1; }});

    report::Section s;
    s.source = std::make_shared<Rows>(int(a->sorok.size()));
    const QFont list = font(9);
    const QFont bold = font(9, true);

    // Title, first page only.
    report::Band& t = s.title;
    t.heightMm = 26.2;
    t.texts.push_back({{0, 0, 120, 4.5}, Text::fixed(a->lista1Sor), list});
    t.texts.push_back({{0, 4.5, 120, 4.5}, Text::fixed(a->lista2Sor), list});
    Text when{{255.6, 0, 25.7, 4.5}, Text::fixed(a->nyomtatas.toString(u"yyyy.MM.dd. hh:mm"_s)), list, Qt::AlignRight};
    when.visible = [b](const report::Context&) { return b.datum; };
    t.texts.push_back(when);
    t.texts.push_back({{0, 4.0, width, 7}, Text::fixed(r.documentName), font(16, true), Qt::AlignHCenter});
    t.texts.push_back(
        {{0, 11.9, width, 4.5}, Text::fixed(u"( %1 számla )"_s.arg(a->sorok.size())), list, Qt::AlignHCenter});
    Text filterLabel{{0, 15.9, 60, 4.5}, Text::fixed(u"Szűrőfeltételek:"_s), bold};
    filterLabel.visible = [a](const report::Context&) { return a->szurt; };
    t.texts.push_back(filterLabel);
    Text filterMemo{{0, 20.4, width, 4.5}, Text::fixed(a->leiras.join(u"\n"_s)), list};
    filterMemo.wordWrap = true;
    filterMemo.stretch = true;
    filterMemo.visible = [a](const report::Context&) { return a->szurt; };
    t.texts.push_back(filterMemo);

    // Headings on every page, under the title on the first.
    report::Band& h = s.columnHeader;
    h.heightMm = 7.7;
    auto heading = [&](double x, double w, const QString& text, Qt::Alignment al) {
        h.texts.push_back({{x, 2.1, w, 4.5}, Text::fixed(text), bold, al});
    };
    heading(0.3, 21.2, u"Számlaszám"_s, Qt::AlignLeft);
    heading(21.7, 61.9, u"Partner neve"_s, Qt::AlignLeft);
    heading(84.1, 30.2, u"Fizetési mód"_s, Qt::AlignLeft);
    heading(114.6, 18.5, u"Kelt"_s, Qt::AlignHCenter);
    heading(133.1, 18.5, u"Teljesítés"_s, Qt::AlignHCenter);
    heading(151.6, 18.5, u"Fiz. határidő"_s, Qt::AlignHCenter);
    heading(170.1, 18.5, u"Kiegyenlítés"_s, Qt::AlignHCenter);
    heading(188.9, 23.0, u"Nettó (Ft)"_s, Qt::AlignRight);
    heading(211.9, 23.0, u"ÁFA (Ft)"_s, Qt::AlignRight);
    heading(235.0, 23.0, u"Bruttó (Ft)"_s, Qt::AlignRight);
    heading(258.0, 23.0, u"Kintlévőség"_s, Qt::AlignRight);
    h.rules.push_back({{0, 7.7}, {width, 7.7}});

    // One entry per invoice.
    report::Band& d = s.detail;
    auto row = [a](const report::Context& c) -> const SzamlaSor& { return a->sorok[c.row()]; };
    auto noteShown = [a, b, row](const report::Context& c) {
        return b.megjegyzes && !row(c).megjegyzes.trimmed().isEmpty();
    };
    auto settlements = [a, b, row](const report::Context& c) {
        return b.kiegy ? a->kiegyenlitesek.value(row(c).id) : QList<KiegyenlitesSor>();
    };
    d.height = [noteShown, settlements](const report::Context& c) {
        const qsizetype n = settlements(c).size();
        if (n > 0) {
            return 11.9 + n * lineMm + 1.0;
        }
        return noteShown(c) ? 11.9 : 6.1;
    };
    report::Shade sh{{0, 0, width, 6.1}, [a](const report::Context&) { return a->satirSzin; }};
    sh.stretchToBand = true;
    sh.visible = [a, b](const report::Context& c) {
        return b.satirozas && (c.rowNumber() - c.pageStart(u"sorok"_s)) % 2 == 0;
    };
    d.shades.push_back(sh);
    report::Rule rule{{0, 0}, {width, 0}};
    rule.visible = [b](const report::Context&) { return b.racsozas; };
    d.rules.push_back(rule);
    auto field = [&](double x, double w, std::function<QString(const SzamlaSor&)> value, Qt::Alignment al, bool wrap) {
        Text tx{{x, 1.1, w, 4.5}, [row, value](const report::Context& c) { return value(row(c)); }, list, al};
        tx.wordWrap = wrap;
        tx.stretch = wrap;
        d.texts.push_back(tx);
    };
    field(
        0.3, 21.2, [](const SzamlaSor& r) { return r.bizonylatszam; }, Qt::AlignLeft, true);
    field(
        21.7, 61.9, [](const SzamlaSor& r) { return r.ugyfelnev; }, Qt::AlignLeft, true);
    field(
        84.1, 30.2, [](const SzamlaSor& r) { return r.fizetesimod; }, Qt::AlignLeft, false);
    field(
        114.6, 18.5, [](const SzamlaSor& r) { return datum(r.kelt); }, Qt::AlignHCenter, false);
    field(
        133.1, 18.5, [](const SzamlaSor& r) { return datum(r.teljesites); }, Qt::AlignHCenter, false);
    field(
        151.6, 18.5, [](const SzamlaSor& r) { return datum(r.esedekesseg); }, Qt::AlignHCenter, false);
    field(
        170.1, 18.5, [](const SzamlaSor& r) { return datum(r.kiegyenlites); }, Qt::AlignHCenter, false);
    field(
        188.9, 23.0, [](const SzamlaSor& r) { return osszeg(r.netto); }, Qt::AlignRight, false);
    field(
        211.9, 23.0, [](const SzamlaSor& r) { return osszeg(r.afa); }, Qt::AlignRight, false);
    field(
        235.0, 23.0, [](const SzamlaSor& r) { return osszeg(r.brutto); }, Qt::AlignRight, false);
    field(
        258.0, 23.0, [](const SzamlaSor& r) { return osszeg(r.tartozas); }, Qt::AlignRight, false);
    Text note{{115.9, 6.1, 165.1, 4.5}, [row](const report::Context& c) { return row(c).megjegyzes; }, list};
    note.visible = noteShown;
    d.texts.push_back(note);
    auto column = [&](double x, double w, std::function<QString(const KiegyenlitesSor&)> value, Qt::Alignment al) {
        Text tx{{x, 11.9, w, lineMm},
                [settlements, value](const report::Context& c) {
                    QStringList lines;
                    for (const KiegyenlitesSor& k : settlements(c)) {
                        lines << value(k);
                    }
                    return lines.join(u"\n"_s);
                },
                list,
                al};
        tx.stretch = true; // one line per posting
        tx.visible = [settlements](const report::Context& c) { return !settlements(c).isEmpty(); };
        d.texts.push_back(tx);
    };
    column(
        122.0, 26.0, [](const KiegyenlitesSor&) { return u"Iktatószám:"_s; }, Qt::AlignLeft);
    column(
        140.0, 11.3, [](const KiegyenlitesSor& k) { return QString::number(k.id); }, Qt::AlignRight);
    column(
        151.6, 37.0, [](const KiegyenlitesSor& k) { return datum(k.datum); }, Qt::AlignHCenter);
    column(
        188.9, 46.0, [](const KiegyenlitesSor& k) { return k.megnevezes; }, Qt::AlignLeft);
    column(
        235.0, 23.0, [](const KiegyenlitesSor& k) { return osszeg(k.osszeg); }, Qt::AlignRight);

    // Page footer and summary.
    report::Band& f = s.pageFooter;
    f.heightMm = 9.5;
    f.texts.push_back({{200, 0, 81.3, 4.5},
                       Text::fixed(report::pageNumberMarker() + u"/"_s + report::pageCountMarker() + u" oldal"_s),
                       list,
                       Qt::AlignRight});
    f.rules.push_back({{0, 4.8}, {width, 4.8}});
    f.texts.push_back({{0, 5.2, width, 4.0}, Text::fixed(a->lablec), font(8), Qt::AlignHCenter});
    report::Band& sum = s.summary;
    sum.heightMm = 7;
    sum.rules.push_back({{0, 0.5}, {width, 0.5}});
    sum.texts.push_back({{170.1, 1.5, 18.5, 4.5}, Text::fixed(u"Összesen:"_s), bold});
    const SzamlaOsszesen& o = a->osszesen;
    sum.texts.push_back({{188.9, 1.5, 23.0, 4.5}, Text::fixed(osszeg(o.netto)), bold, Qt::AlignRight});
    sum.texts.push_back({{211.9, 1.5, 23.0, 4.5}, Text::fixed(osszeg(o.afa)), bold, Qt::AlignRight});
    sum.texts.push_back({{235.0, 1.5, 23.0, 4.5}, Text::fixed(osszeg(o.brutto)), bold, Qt::AlignRight});
    sum.texts.push_back({{258.0, 1.5, 23.0, 4.5}, Text::fixed(osszeg(o.tartozas)), bold, Qt::AlignRight});
    r.sections.push_back(std::move(s));
    return r;
}

} // namespace invoices
