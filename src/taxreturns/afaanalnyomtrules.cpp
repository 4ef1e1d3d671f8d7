/*
 * Finds the stored items behind each VAT return line and lays the result out as a spreadsheet
 * table or as a printed report. For each line a statement is built from its id and its lists, run
 * with its bound values, and the rows are read by column position into one ReszletesSor per line.
 * That nested list is the common input of both outputs, and each flattens it into rows where an
 * item index of -1 means the line itself. The outputs work through callbacks that run later, so
 * those callbacks hold their own copy or share of the data.
 */
#include "afaanalnyomtrules.h"

#include "abevsorok.h"
#include "common/amounts.h"
#include "common/sql.h"
#include "common/text.h"
#include "db/db.h"

#include <QSqlQuery>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace taxreturns {

namespace {

// The reader takes these twelve columns by number, 0 for the id to 11 for the tax, so a change
// here has to be made there too. The left join and the two name subqueries keep an item whose key,
// partner or title is not found, with a null in its place. The closing space lets a join or where
// clause follow directly.
const QString TetelOszlopok =
    u"select tmp.id, tmp.szamlaid, tmp.konyvelesfejid, tmp.afaesed, tmp.bizonylatszam, tmp.korrekciokell, tmp.tipus, "
    "ak.rovidnev, (select u.szlanev from ugyfel u where u.id = tmp.ugyfelid) as ugyfelnev, "
    "(select j.megnevezes from jogcimek j where j.id = tmp.jogcimkod) as jogcimnev, tmp.netto, tmp.afa "
    "from tempabevgyujto tmp left join afakulcs ak on ak.id = tmp.afakod "_s;

// Splits at commas, trims and drops empty parts: "12, ,13," gives "12" and "13". An empty list or
// one of commas alone gives no elements, which Sub1QGenerate takes to mean that the line has no
// sub-lines.
QStringList elemek(const QString& lista)
{
    QStringList out;
    for (const QString& e : lista.split(u',')) {
        if (!e.trimmed().isEmpty()) {
            out << e.trimmed();
        }
    }
    return out;
}

QString sorrendSql(ReszletesSorrend sorrend)
{
    // The names of the result's columns, since the statement may be a union; the id last,
    // so that equal keys keep the order they were collected in.
    switch (sorrend) {
    case ReszletesSorrend::Bizonylatszam:
        return u"order by bizonylatszam, konyvelesfejid, afaesed, id"_s;
    case ReszletesSorrend::Iktatoszam:
        return u"order by konyvelesfejid, afaesed, id"_s;
    // Leaves the switch for the date order below, so the function returns an order for a value
    // outside the three as well.
    case ReszletesSorrend::Datum:
        break;
    }
    return u"order by afaesed, konyvelesfejid, id"_s;
}

QString hiba(const QString& mit, const QString& lista)
{
    return u"A bevallás sorának "_s + mit + u" („"_s + lista.trimmed()
           + u"”) nem értelmezhető, ezért a részletes analitika nem készíthető el!"_s;
}

} // namespace

// The cases are positions in ReszletesSorrendek, so reordering that list means renumbering them.
// Position 1 and the -1 of an unknown text both fall to the default; the match is exact, including
// upper and lower case.
ReszletesSorrend ReszletesSorrendSzovegbol(const QString& text)
{
    switch (ReszletesSorrendek.indexOf(text)) {
    case 0:
        return ReszletesSorrend::Bizonylatszam;
    case 2:
        return ReszletesSorrend::Iktatoszam;
    default:
        return ReszletesSorrend::Datum;
    }
}

// Each placeholder is matched to its value by position, so every piece of SQL is appended together
// with its values. For id 7, sub-lines "12,13" and a rate list read as 27 and 5 the values are 7,
// 7, "12", "13", 27, 5.
Utasitas Sub1QGenerate(
    int id, const QString& alsorok, const QString& parancs1, const QString& afakulcsok, ReszletesSorrend sorrend)
{
    Utasitas u;
    // An EVA line is decided by the start of its command alone. The branch returns early, so the
    // line's id, sub-lines and rate list play no part in it.
    if (parancs1.trimmed().startsWith(u"EVA"_s, Qt::CaseInsensitive)) {
        QStringList sorok;
        try {
            sorok = elemek(AbevSorlistaKifejtes(parancs1.trimmed()));
        } catch (const SorlistaHiba&) {
            // Turned into the exception type of the rate list below, with the list quoted, so a
            // caller handles one type for both kinds of unreadable list.
            throw BevallasHiba(hiba(u"sorlistája"_s, parancs1));
        }
        // The inner join drops items without an invoice, since the invoice's own direction and EVA
        // mark decide here and not the item's fields.
        u.sql = TetelOszlopok
                + u"join szamla sz on sz.id = tmp.szamlaid where tmp.szamlaid > 0 "
                  "and tmp.abevsorid in (select a.id from tempabev a where a.bevallsor in ("_s
                + common::placeholders(sorok.size()) + u")) and sz.tipus = 'B' and sz.evas = 'T' "_s;
        for (const QString& s : sorok) {
            u.values << s;
        }
        u.sql += sorrendSql(sorrend);
        return u;
    }
    // The line's own items, a key or not: the line's total counts every one of them.
    u.sql = TetelOszlopok + u"where tmp.abevsorid = ? or tmp.abevsoridextra = ? "_s;
    u.values << id << id;
    const QStringList al = elemek(alsorok);
    // The rate list is read only when there are sub-lines to restrict; without them an unreadable
    // one raises nothing.
    if (!al.isEmpty()) {
        QList<double> kulcsok;
        if (!AfakulcsLista(afakulcsok, kulcsok)) {
            throw BevallasHiba(hiba(u"ÁFA kulcs listája"_s, afakulcsok));
        }
        // Plain "union" removes equal rows, so an item that is both the line's own and on a
        // sub-line is listed once; "union all" would list it twice. Distinct items stay apart
        // because the id is among the columns.
        u.sql += u"union "_s + TetelOszlopok
                 + u"where tmp.abevsorid in (select a.id from tempabev a where a.bevallsor in ("_s
                 + common::placeholders(al.size()) + u")) "_s;
        for (const QString& s : al) {
            u.values << s;
        }
        // A rate list takes only the keyed items of those rates, as the line's sum does.
        if (!kulcsok.isEmpty()) {
            QStringList p;
            for (double k : kulcsok) {
                p << u"?::double precision"_s;
                u.values << k;
            }
            // This condition belongs to the second half of the union only, so the line's own items
            // stay unfiltered. An item without a key has a null rate, which matches no list, and
            // so drops out of the sub-lines' items.
            u.sql += u"and ak.kulcs in ("_s + p.join(u", "_s) + u") "_s;
        }
    }
    // Has to come last: after a union the ordering applies to the whole result, not to one half.
    u.sql += sorrendSql(sorrend);
    return u;
}

// The order of the tests matters. A code containing "FAD" gets its caption before the invoice test
// is reached, so "RESZSZLAFAD" is not called an invoice. Any tipus other than "K", an empty one
// included, counts as incoming, and an unknown code gives an empty caption.
QString CalcppLabelTipus(const QString& korrekciokell, const QString& tipus)
{
    const QString k = korrekciokell.trimmed().toUpper();
    const bool kimeno = tipus.trimmed().compare(u"K"_s, Qt::CaseInsensitive) == 0;
    if (k == u"SIMA"_s) {
        return u"Egyéb tétel"_s;
    }
    if (k.contains(u"FAD"_s)) {
        return u"Levonható ford. ÁFA"_s;
    }
    if (k == u"KIEGY"_s) {
        return kimeno ? u"Kim. szla. kiegy."_s : u"Bej. szla. kiegy."_s;
    }
    if (k == u"KORR"_s) {
        return u"Korábbi kiegy. levon."_s;
    }
    // Part invoices are matched by their beginning, so a code such as "RESZSZLA2" gets the invoice
    // caption too.
    if (k == u"FULLSZLA"_s || k.startsWith(u"RESZSZLA"_s)) {
        return kimeno ? u"Kimenő számla"_s : u"Bejövő számla"_s;
    }
    return QString();
}

// Runs one query per line and keeps the order of the lines. A line without items is still
// returned, with an empty list. An exception from any line ends the whole reading, so no partial
// list comes back.
QList<ReszletesSor>
ReszletesAnalitikaOlvasas(const QSqlDatabase& db, const QList<AbevSor>& sorok, ReszletesSorrend sorrend)
{
    QList<ReszletesSor> out;
    out.reserve(sorok.size());
    for (const AbevSor& s : sorok) {
        ReszletesSor r;
        r.sor = s;
        const Utasitas u = Sub1QGenerate(s.id, s.alsorok, s.parancs1, s.afakulcsok, sorrend);
        QSqlQuery q = db::exec(db, u.sql, u.values);
        while (q.next()) {
            ReszletesTetel t;
            t.id = q.value(0).toInt();
            t.szamlaid = q.value(1).toInt();
            // A null reads as 0, and both outputs leave the cell blank for 0.
            t.konyvelesfejid = q.value(2).toInt();
            t.afaesed = q.value(3).toDate();
            t.bizonylatszam = q.value(4).toString();
            t.korrekciokell = q.value(5).toString();
            t.tipus = q.value(6).toString();
            t.rovidnev = q.value(7).toString();
            t.ugyfelnev = q.value(8).toString();
            t.jogcimnev = q.value(9).toString();
            t.netto = Money::fromDecimalText(q.value(10).toString());
            t.afa = Money::fromDecimalText(q.value(11).toString());
            r.tetelek.append(t);
        }
        out.append(r);
    }
    return out;
}

QString ReszletesExcelFajlnev(const QString& felirat)
{
    // Full stops are removed from the finished name, so a file extension has to be added to the
    // result, not before.
    return common::FajlnevTisztitas(ReszletesCim + u' ' + AbevIdoszakFelirat(felirat)).remove(u'.');
}

core::ExportTabla ReszletesExportTabla(const QList<ReszletesSor>& sorok)
{
    using Tipus = core::ExportOszlop::Tipus;
    struct Oszlop
    {
        const char16_t* felirat;
        Tipus tipus;
    };
    // The position in this array is the column number that the value callback tests, 0 to 10;
    // inserting a column means renumbering the cases there.
    static const Oszlop oszlopok[] = {{u"ÁFA bevallás sora", Tipus::Szoveg},
                                      {u"Iktatószám", Tipus::Szam},
                                      {u"ÁFA esed.", Tipus::Datum},
                                      {u"Bizonylatszám", Tipus::Szoveg},
                                      {u"Partner neve", Tipus::Szoveg},
                                      {u"Jogcím neve", Tipus::Szoveg},
                                      {u"Típus", Tipus::Szoveg},
                                      {u"ÁFA%", Tipus::Szoveg},
                                      {u"Adó alapja", Tipus::Penz},
                                      {u"Adó összege", Tipus::Penz},
                                      {u"Tétel bruttó értéke", Tipus::Penz}};
    core::ExportTabla t;
    for (const Oszlop& o : oszlopok) {
        core::ExportOszlop e;
        e.felirat = QString::fromUtf16(o.felirat);
        e.tipus = o.tipus;
        e.igazitas = o.tipus == Tipus::Penz || o.tipus == Tipus::Szam ? Qt::AlignRight : Qt::AlignLeft;
        t.oszlopok.append(e);
    }
    // Row r of the sheet: line sor, item tetel (-1 for the line itself).
    QList<std::pair<int, int>> hely;
    // The kind captions once: the writer reads every cell twice (widths, then values).
    QStringList fajtak;
    // Two lines, the first with two items and the second with none, give the rows {0,-1}, {0,0},
    // {0,1}, {1,-1}, four in all.
    for (int s = 0; s < sorok.size(); ++s) {
        hely.append({s, -1});
        // An empty caption for the line's row keeps fajtak in step with hely, as both are indexed
        // by the same row number.
        fajtak.append(QString());
        for (int i = 0; i < sorok[s].tetelek.size(); ++i) {
            hely.append({s, i});
            fajtak.append(sorok[s].tetelek[i].fajta());
        }
    }
    t.sorok = int(hely.size());
    // The callbacks capture the lists by value, so the table stays usable after the caller's list
    // is gone.
    t.sorStilus = [sorok, hely](int r) {
        return core::ExportSorStilus{hely[r].second < 0 && sorok[hely[r].first].sor.felkover(), {}};
    };
    // Only the lines' rows carry the thousands format, because item amounts are in whole forints
    // and would be mislabelled by it.
    t.cellaFormatum = [hely](int r, int) { return hely[r].second < 0 ? u"#,###0 [$ ezer Ft]"_s : QString(); };
    t.ertek = [sorok, hely, fajtak](int r, int c) -> QVariant {
        const ReszletesSor& rs = sorok[hely[r].first];
        const AbevSor& sor = rs.sor;
        if (c == 0) {
            return sor.calcmegnevezes;
        }
        // A line's row fills only its name, base and tax. An amount the line does not have leaves
        // the cell empty instead of showing 0.
        if (hely[r].second < 0) {
            if (c == 8 && sor.calcNetto()) {
                return QVariant::fromValue(*sor.calcNetto());
            }
            if (c == 9 && sor.calcAfa()) {
                return QVariant::fromValue(*sor.calcAfa());
            }
            return QVariant();
        }
        const ReszletesTetel& te = rs.tetelek[hely[r].second];
        switch (c) {
        case 1:
            return te.konyvelesfejid > 0 ? QVariant(te.konyvelesfejid) : QVariant();
        case 2:
            return te.afaesed;
        case 3:
            return te.bizonylatszam;
        case 4:
            return te.ugyfelnev;
        case 5:
            return te.jogcimnev;
        case 6:
            return fajtak[r];
        case 7:
            return te.rovidnev;
        case 8:
            return QVariant::fromValue(te.netto);
        case 9:
            return QVariant::fromValue(te.afa);
        case 10:
            return QVariant::fromValue(te.netto + te.afa);
        default:
            break;
        }
        return QVariant();
    };
    return t;
}

namespace {

// One row of the print: a return line, or one of the items under it.
struct NyomtSor
{
    // Set on item rows as well, so an item can reach its line, whose fields decide which amounts
    // are printed.
    int sor = 0;
    int tetel = -1; // -1: the line itself
    bool tetelSor() const { return tetel >= 0; }
};

} // namespace

report::Report ReszletesAnalitikaNyomtatas(const QList<ReszletesSor>& sorok,
                                           const QString& felirat,
                                           report::ListHeading h,
                                           const report::ListOptions& options)
{
    using report::ListPrint;
    h.title = ReszletesCim;
    h.count = AbevIdoszakFelirat(felirat);
    h.filtered = false;
    // The frame's own shading and rules go over every row; here they mark the line bands.
    report::ListOptions frame = options;
    frame.shading = false;
    frame.gridLines = false;
    ListPrint list(report::ListDesign::portrait(), h, frame);
    report::Report& r = list.report();
    r.documentName = u"Részletes "_s + felirat;

    const double w = list.design().width;
    // Item columns, left to right, as their captions stand.
    const QRectF kulcs{0, 0.5, 8, 3.6};
    // The rectangles are left, top, width and height. The headings use only left and width, while
    // the item cells use all four, so moving a column here moves its caption with it.
    const QRectF iktato{9, 0.5, 14, 3.6};
    const QRectF bizonylat{25, 0.5, 20, 3.6};
    const QRectF esed{47, 0.5, 15, 3.6};
    const QRectF partner{63, 0.5, 26, 3.6};
    const QRectF jogcim{90, 0.5, 23, 3.6};
    const QRectF tipus{114, 0.5, 20, 3.6};
    const QRectF brutto{134, 0.5, 20, 3.6};
    const QRectF alap{154, 0.5, 20, 3.6};
    const QRectF osszeg{174, 0.5, 20, 3.6};

    list.setHeadingHeight(10);
    const QFont fej = ListPrint::font(7, true);
    // One-line captions run from 5 to 9 and two-line ones from 1 to 9, so all end at the same
    // height, above the rule at 9.5.
    const auto heading = [&](const QRectF& at, const QString& text, Qt::Alignment a, double top = 5, double h = 4) {
        list.heading({at.left(), top, at.width(), h}, text, a | Qt::AlignTop, fej);
    };
    heading({0, 0, 120, 0}, u"ÁFA bevallás sora"_s, Qt::AlignLeft, 1);
    heading(kulcs, u"ÁFA%"_s, Qt::AlignHCenter);
    heading(iktato, u"Iktatószám"_s, Qt::AlignRight);
    heading(bizonylat, u"Bizonylatszám"_s, Qt::AlignLeft);
    heading(esed, u"ÁFA esed."_s, Qt::AlignLeft);
    heading(partner, u"Partner neve"_s, Qt::AlignLeft);
    heading(jogcim, u"Jogcím neve"_s, Qt::AlignLeft);
    heading(tipus, u"Típus"_s, Qt::AlignLeft);
    heading(brutto, u"Tétel\nbruttó értéke"_s, Qt::AlignRight, 1, 8);
    heading(alap, u"Adó\nalapja"_s, Qt::AlignRight, 1, 8);
    heading(osszeg, u"Adó\nösszege"_s, Qt::AlignRight, 1, 8);
    list.headingRule(9.5, 0.3);

    // The report calls its callbacks after this function has returned; they share this one copy,
    // which lives as long as any of them.
    auto adatok = std::make_shared<const QList<ReszletesSor>>(sorok);
    QList<NyomtSor> sorrend;
    for (int i = 0; i < int(adatok->size()); ++i) {
        sorrend.append({i, -1});
        for (int t = 0; t < int((*adatok)[i].tetelek.size()); ++t) {
            sorrend.append({i, t});
        }
    }
    const auto rows = list.setRows(sorrend, 5);
    const auto sorOf = [adatok](const NyomtSor& n) -> const AbevSor& { return (*adatok)[n.sor].sor; };
    // Valid for item rows only, since a line's row has the index -1. The cells built on it are
    // made visible by tetelSor.
    const auto tetelOf = [adatok](const NyomtSor& n) -> const ReszletesTetel& {
        return (*adatok)[n.sor].tetelek[n.tetel];
    };
    report::Section& s = list.section();
    s.detail.height = [rows](const report::Context& c) { return rows.at(c).tetelSor() ? 4.0 : 5.0; };
    const report::BoolFn tetelSor = rows.test([](const NyomtSor& n) { return n.tetelSor(); });
    const report::BoolFn fejlecSor =
        rows.test([sorOf](const NyomtSor& n) { return !n.tetelSor() && sorOf(n).fejlec(); });
    const report::BoolFn szamozottSor =
        rows.test([sorOf](const NyomtSor& n) { return !n.tetelSor() && !sorOf(n).fejlec(); });
    const report::BoolFn felkover = rows.test([sorOf](const NyomtSor& n) { return sorOf(n).felkover(); });

    // The line bands counted per page, for their shading.
    r.variables.push_back({u"sorsav"_s, report::Reset::Page, 0, 0, [rows](const report::Context& c) {
                               // Items add 0, so the count changes only at a line: a line, two
                               // items and a line add 1, 0, 0, 1, which makes the second line
                               // even.
                               return rows.at(c).tetelSor() ? qint64(0) : qint64(1);
                           }});
    if (options.shading) {
        report::Shade shade;
        shade.rect = {0, 0, w, 0};
        shade.stretchToBand = true;
        // Copied out so that the callback does not refer to the caller's options.
        const QColor color = options.shade;
        shade.fill = [rows, color](const report::Context& c) {
            // The row kind is tested too, because the count stays even on the items under a shaded
            // line.
            return !rows.at(c).tetelSor() && c.value(u"sorsav"_s) % 2 == 0 ? color : QColor();
        };
        s.detail.shades.push_back(shade);
    }
    if (options.gridLines) {
        s.detail.rules.push_back({{0, 0}, {w, 0}, list.design().gridLineWidth, false, Qt::black, {}});
    }

    // The line: its name stretching, its two amounts where the form has their fields.
    const auto nev = [&](const QRectF& at, const QFont& f, const report::BoolFn& visible) {
        report::Text& t =
            list.wrappingCell(at, rows.text([sorOf](const NyomtSor& n) { return sorOf(n).calcmegnevezes; }), f);
        t.visible = visible;
        t.boldOf = felkover;
    };
    // The two name cells lie over each other, and their conditions exclude one another. A heading
    // has no amounts beside it and may be 150 wide; other lines stop at 124, before the base that
    // starts at 126.
    nev({0, 0.5, 150, 4.5}, ListPrint::font(10, true), fejlecSor);
    nev({0, 0.5, 124, 4}, ListPrint::font(9), szamozottSor);
    const auto sorOsszeg = [&](const QRectF& at, auto get) {
        report::Text& t =
            list.cell(at,
                      rows.text([sorOf, get](const NyomtSor& n) { return EzerFormazas(get(sorOf(n)), u"ezer Ft"_s); }),
                      Qt::AlignRight | Qt::AlignTop,
                      ListPrint::font(8));
        t.visible = szamozottSor;
        t.boldOf = felkover;
    };
    // The line's amounts end where the item columns do, the base at 126 + 48 = 174 and the tax at
    // 170 + 24 = 194, so the figures stand under each other.
    sorOsszeg(QRectF(126, 0.5, alap.right() - 126, 4), [](const AbevSor& a) { return a.calcNetto(); });
    sorOsszeg(QRectF(osszeg.left() - 4, 0.5, osszeg.width() + 4, 4), [](const AbevSor& a) { return a.calcAfa(); });

    // The item: the amounts only where the line's form has their fields.
    const QFont tf = ListPrint::font(7);
    const auto tetelCell = [&](const QRectF& at, auto get, Qt::Alignment a = Qt::AlignLeft, bool wraps = false) {
        report::Text& t = list.cell(
            at, rows.text([tetelOf, get](const NyomtSor& n) { return get(tetelOf(n)); }), a | Qt::AlignTop, tf);
        t.visible = tetelSor;
        // Wrapping and stretching go together: a long text continues on further lines and the cell
        // grows with it, instead of being cut at the row's height of 4.
        t.wordWrap = wraps;
        t.stretch = wraps;
    };
    tetelCell(
        kulcs, [](const ReszletesTetel& t) { return t.rovidnev; }, Qt::AlignHCenter);
    tetelCell(
        iktato,
        [](const ReszletesTetel& t) { return t.konyvelesfejid > 0 ? QString::number(t.konyvelesfejid) : QString(); },
        Qt::AlignRight);
    tetelCell(
        bizonylat, [](const ReszletesTetel& t) { return t.bizonylatszam; }, Qt::AlignLeft, true);
    tetelCell(esed, [](const ReszletesTetel& t) { return t.afaesed.toString(u"yyyy.MM.dd."_s); });
    tetelCell(
        partner, [](const ReszletesTetel& t) { return t.ugyfelnev; }, Qt::AlignLeft, true);
    tetelCell(
        jogcim, [](const ReszletesTetel& t) { return t.jogcimnev; }, Qt::AlignLeft, true);
    tetelCell(tipus, [](const ReszletesTetel& t) { return t.fajta(); });
    const auto tetelOsszeg = [&](const QRectF& at, auto get, bool netto) {
        report::Text& t = list.cell(at,
                                    rows.text([tetelOf, sorOf, get, netto](const NyomtSor& n) {
                                        const AbevSor& a = sorOf(n);
                                        // The item's amounts depend on the fields of its line, not
                                        // on their own value. The gross amount passes true for
                                        // netto, so it appears and disappears with the base.
                                        if ((netto ? a.impidnetto : a.impidafa) == 0) {
                                            return QString();
                                        }
                                        return common::ForintFormazas(get(tetelOf(n)));
                                    }),
                                    Qt::AlignRight | Qt::AlignTop,
                                    tf);
        t.visible = tetelSor;
    };
    tetelOsszeg(
        brutto, [](const ReszletesTetel& t) { return t.netto + t.afa; }, true);
    tetelOsszeg(
        alap, [](const ReszletesTetel& t) { return t.netto; }, true);
    tetelOsszeg(
        osszeg, [](const ReszletesTetel& t) { return t.afa; }, false);

    list.closingRule();
    // r refers to the report inside the local list, so returning it by value copies it out before
    // list is destroyed.
    return r;
}

} // namespace taxreturns
