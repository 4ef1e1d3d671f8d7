/*
 * Builds the statement of the cash-flow list from the criteria and the chosen money place, then
 * reads its rows and totals. PenzforgLekerdezes leaves the parts of the statement in a
 * PenzforgEpites; PenzforgOsszesites reuses its from, where and values, so the totals cover the
 * same postings as the rows. CsakDatumSzures, decided during the build, controls whether an
 * opening balance is read and whether atrendezesTiltas lets rows be moved within a day. The place
 * items of PenzHelyek feed both the row condition and the opening balance.
 */
#include "penzforgalom.h"

#include "common/amounts.h"
#include "common/settings.h"
#include "common/text.h"
#include "db/db.h"
#include "konyveles.h"

using namespace Qt::Literals::StringLiterals;
using common::FilterConditions;
using common::Money;

namespace reports {

void PenzforgKriteriumok::SzuresTorlese()
{
    // Both lists are copied before the assignment below replaces the whole object; they return
    // with their entries kept and their ticks cleared.
    auto groups = Csoport1Csop;
    auto keys = AfakulcsCsop;
    for (auto* a : {&groups, &keys}) {
        for (auto& g : *a) {
            g.Kijelolt = false;
        }
    }
    *this = PenzforgKriteriumok();
    Csoport1Csop = groups;
    AfakulcsCsop = keys;
}

std::optional<QString> EllenorzesOk(const PenzforgKriteriumok& c)
{
    // The first refusal ends the check: the lower filing number, the upper one, then the types and
    // directions.
    for (const QString& t : {c.iktatoszamtol, c.iktatoszamig}) {
        if (auto refusal = iktatoszamEllenorzes(t)) {
            return refusal;
        }
    }
    return TipusIranyEllenorzes(c.CBFotipusK, c.CBFotipusB, c.CBFotipusE, c.CBBevetel, c.CBKiadas);
}

void csoportListakFeltoltese(const QSqlDatabase& db, PenzforgKriteriumok& c)
{
    // The lists are tested separately, so one that is already filled keeps its ticks while the
    // other is still loaded.
    if (c.AfakulcsCsop.isEmpty()) {
        c.AfakulcsCsop = common::CsoportListaFeltoltes(
            db, u"AFAKULCS"_s, QString(), u"kulcs desc, hosszunev"_s, u"ID"_s, u"HOSSZUNEV"_s, true);
    }
    if (c.Csoport1Csop.isEmpty()) {
        c.Csoport1Csop = common::CsoportListaFeltoltes(
            db, u"CSOPORTOK"_s, u"TIPUS='C1'"_s, QString(), u"ID"_s, u"MEGNEVEZES"_s, true);
    }
}

QList<PenzHely> PenzHelyek(const QSqlDatabase& db)
{
    // The order of these three is fixed: AlapertelmezettHelyIndex returns positions in this list.
    // They have id 0 and differ by kind; the single places follow with their own id and kind.
    QList<PenzHely> h{
        {u"Minden hely"_s, 0, QString()}, {u"Minden bank"_s, 0, u"B"_s}, {u"Minden pénztár"_s, 0, u"P"_s}};
    QSqlQuery q = db::exec(db, u"select id, megnevezes, pvagyb from penzintezet order by pvagyb, megnevezes"_s);
    while (q.next()) {
        h.append({q.value(1).toString(), q.value(0).toInt(), q.value(2).toString().trimmed()});
    }
    return h;
}

int AlapertelmezettHelyIndex(const QSqlDatabase& db)
{
    // 2 is the position of "Minden pénztár" in PenzHelyek and 1 that of "Minden bank"; a setting
    // other than "P" gives the bank.
    return common::CegBeallitasOlvas(db, u"Alapértelmezett pénzmozgás"_s, u"P"_s) == u"P"_s ? 2 : 1;
}

const Rendezes& PenzforgRendezes()
{
    // The tie-breaks repeat the order of the running sum's window, so in a list sorted by date the
    // balance follows from row to row. CALCEGYENLEG sorts by futo: the balance shown is futo plus
    // one opening amount common to all rows, which does not change their order.
    static const Rendezes r{{u"ID"_s,
                             u"DATUM"_s,
                             u"BIZONYLATSZAM"_s,
                             u"UGYFELNEV"_s,
                             u"MEGNEVEZES"_s,
                             u"BEVETEL"_s,
                             u"KIADAS"_s,
                             u"CALCEGYENLEG"_s,
                             u"MEGJEGYZES"_s},
                            u"DATUM"_s,
                            {u"DATUM"_s, u"SORREND"_s, u"ID"_s},
                            [](const QString& f) { return f == u"CALCEGYENLEG"_s ? u"futo"_s : QString(); }};
    return r;
}

namespace {

common::RangeBound amount(Money m)
{
    return common::moneyBound(m, common::ForintFormazas(m));
}

// Gives an amount as whole ten-thousandths for Money::fromUnits: 12.5 becomes 125000. The factor
// is attached straight to the text of expr, so a bare difference needs its own parentheses; "a -
// b" would multiply b alone.
QString units(const QString& expr)
{
    return u"("_s + expr + u"*10000)::int8"_s;
}

} // namespace

PenzforgEpites PenzforgLekerdezes(const PenzforgKriteriumok& c,
                                  const PenzHely& hely,
                                  const QString& rendezesMezo,
                                  const QString& rendezesIrany)
{
    using namespace common;
    PenzforgEpites e;
    // Conditions on the posting itself. Their calls are joined with |= so that each one runs and
    // adds its condition, whatever the earlier ones returned.
    FilterConditions head;
    bool set = false;
    set |= SzuresTartomany(
        head, filingNumberBound(c.iktatoszamtol), filingNumberBound(c.iktatoszamig), u"k.id"_s, u"az iktatószám"_s);
    set |= SzuresSzoveg(head, c.bizonylatszam, c.bizonylatszamszurmod, u"k.bizonylatszam"_s, u"a bizonylatszám"_s);
    set |=
        SzuresPartner(head, c.ugyfelnev, c.ugyfelnevszurmod, c.KivalasztottPartnerID, u"k.ugyfelid"_s, u"u.szlanev"_s);
    set |= SzuresSzoveg(head, c.esemeny, c.esemenyszurmod, u"k.megnevezes"_s, u"a gazdasági esemény neve"_s);
    set |= SzuresTartomany(head, amount(c.bruttoartol), amount(c.bruttoarig), u"k.brutto"_s, u"a bruttó végösszeg"_s);
    set |=
        SzuresSzoveg(head, c.megjegyzes, c.megjegyzesszurmod, u"k.megjegyzes"_s, u"a könyveléshez fűzött megjegyzés"_s);
    set |= SzuresTipus(head, c.CBFotipusK, c.CBFotipusB, c.CBFotipusE, u"k.tipus"_s, u"a könyvelés típusa"_s);
    set |= SzuresIrany(head, c.CBBevetel, c.CBKiadas, u"k.bvagyk"_s, u"a pénzmozgás szerint"_s);

    // Conditions on the assignment lines are kept apart to go into a single EXISTS, where one line
    // has to meet them all. With an EXISTS for each, a posting would pass when one line had the
    // VAT key and another the group.
    FilterConditions lines;
    bool lineSet = false;
    lineSet |= SzuresSzoveg(lines, c.gyorskod, c.gyorskodszurmod, u"j.gyorskod"_s, u"a jogcím gyorskódja"_s);
    lineSet |= SzuresSzoveg(lines, c.jogcimneve, c.jogcimneveszurmod, u"j.megnevezes"_s, u"a jogcím neve"_s);
    lineSet |= SzuresSzoveg(
        lines, c.tetelmegjegyzes, c.tetelmegjegyzesszurmod, u"kt.megjegyzes"_s, u"a kontírsorhoz fűzött megjegyzés"_s);
    lineSet |= SzuresCsoport(lines, c.AfakulcsCsop, u"kt.afakod"_s, u"a kontírsor ÁFA kulcsa"_s);
    lineSet |= SzuresCsoport(lines, c.Csoport1Csop, u"kt.csoport1"_s, u"a kontírsor csoportja"_s);
    if (!lines.sql.isEmpty()) {
        // The titles table is joined just for the two criteria that read j; a new criterion on j
        // has to be added here too.
        const bool titles = !c.gyorskod.isEmpty() || !c.jogcimneve.isEmpty();
        FilterConditions exists;
        exists.addSql(u"AND EXISTS (select 1 from konyvelestetel kt "_s
                      + (titles ? u"join jogcimek j on j.id=kt.jogcimkod "_s : QString()) + u"where kt.fejid=k.id"_s);
        exists.append(lines);
        exists.addSql(u")"_s);
        // SQL and values are appended together, after those of the posting, to keep placeholders
        // and values in step. The descriptions are taken from lines below.
        head.sql.append(exists.sql);
        head.values.append(exists.values);
    }
    head.leiras.append(lines.leiras);
    if (!lines.hiba.isEmpty() && head.hiba.isEmpty()) {
        head.hiba = lines.hiba;
    }
    // Has to be settled before the dates and the place are added, as these may restrict the list
    // without ending the running balance. With a place alone chosen, szurt is true and
    // CsakDatumSzures stays true.
    e.CsakDatumSzures = !set && !lineSet;
    set |= lineSet;
    set |= SzuresDatumTartomany(head, u"k.datum"_s, c.datumtol, c.datumig, u"a könyvelés dátuma"_s);
    // A single place is matched by id, a bank or cash group by kind, and "Minden hely" adds no
    // condition.
    if (hely.id > 0) {
        head.addSql(u" AND k.penzintezetid=?"_s, {hely.id});
        head.leiras.append(u"pénzmozgás helye: "_s + hely.nev + u',');
        set = true;
    } else if (hely.tipus == u"B"_s || hely.tipus == u"P"_s) {
        head.addSql(u" AND k.pvagyb=?"_s, {hely.tipus});
        head.leiras.append(hely.tipus == u"B"_s ? u"pénzmozgás helye: minden bank,"_s
                                                : u"pénzmozgás helye: minden pénztár,"_s);
        set = true;
    }
    e.szurt = set;
    // The condition on k.id gives the where clause a first term, so the collected ones can each
    // start with AND.
    e.where = u"k.id>0"_s + (head.sql.isEmpty() ? QString() : u"\n"_s + head.sqlText());
    e.values = head.values;
    e.leiras = head.leiras;
    SzuresLeirasLezaras(e.leiras);
    e.nyitoHely = hely.id;
    // PenzHelyek gives single places a kind as well; it is dropped here so that the opening
    // balance is asked for by id or by kind, not both.
    e.nyitoTipus = hely.id > 0 ? QString() : hely.tipus;
    e.nyitoDatum = c.datumtol;
    // The partner's table only where a criterion reads it; otherwise its name is looked up
    // for the rows read. One level with the running sum beside the ORDER BY: below an outer
    // ORDER BY the server would not plan the statement for its first rows, and in the
    // balance's order (date, order in the day, ID) they come straight from the index.
    e.partnerTabla = c.ugyfelnevszurmod != TorzsbolMod && !c.ugyfelnev.isEmpty();
    // The join must be there whenever the where clause names u, also for the totals, which use the
    // same from. Postings without a partner are kept by the outer join, and by the subselect in
    // the other form; their name reads as empty.
    e.from = e.partnerTabla ? u"konyveles k left outer join ugyfel u on k.ugyfelid=u.id"_s : u"konyveles k"_s;
    // readPenzforgSor relies on this column order. The window sums the rows left after the where
    // clause, in its own order whatever the list's sort: 1000 received, then 300 paid, gives futo
    // 1000 and 700, and the rows keep these values when sorted by name.
    e.rowsSql = u"select k.id, k.datum, k.bizonylatszam, "_s
                + (e.partnerTabla ? u"coalesce(u.szlanev, '')"_s
                                  : u"coalesce((select u.szlanev from ugyfel u where u.id = k.ugyfelid), '')"_s)
                + u" as ugyfelnev, k.megnevezes, "_s + units(u"k.bevetel"_s) + u" as bevetel, "_s + units(u"k.kiadas"_s)
                + u" as kiadas, "_s
                + units(u"sum(k.bevetel - k.kiadas) over (order by k.datum, k.sorrend, k.id rows between unbounded "
                        "preceding and current row)"_s)
                + u" as futo, coalesce(k.megjegyzes, '') as megjegyzes, k.ugyfelid, k.pvagyb, k.bvagyk, "_s
                + units(u"k.brutto"_s) + u" as brutto, k.szamlaid, k.sorrend from "_s + e.from + u" where "_s + e.where
                + u" order by "_s + PenzforgRendezes().orderBy(rendezesMezo, rendezesIrany);
    return e;
}

PenzforgSor readPenzforgSor(const QSqlQuery& q)
{
    PenzforgSor s;
    // The positions follow the select list of rowsSql, so a column added there in the middle
    // shifts those after it. A null partner or invoice id reads as 0.
    s.id = q.value(0).toInt();
    s.datum = q.value(1).toDate();
    s.bizonylatszam = q.value(2).toString();
    s.ugyfelnev = q.value(3).toString();
    s.megnevezes = q.value(4).toString();
    s.bevetel = Money::fromUnits(q.value(5).toLongLong());
    s.kiadas = Money::fromUnits(q.value(6).toLongLong());
    s.futo = Money::fromUnits(q.value(7).toLongLong());
    s.megjegyzes = q.value(8).toString();
    s.ugyfelid = q.value(9).toInt();
    s.pvagyb = q.value(10).toString();
    s.bvagyk = q.value(11).toString();
    s.brutto = Money::fromUnits(q.value(12).toLongLong());
    s.szamlaid = q.value(13).toInt();
    s.sorrend = q.value(14).toInt();
    return s;
}

PenzforgOsszesen PenzforgOsszesites(const QSqlDatabase& d, const PenzforgEpites& e)
{
    PenzforgOsszesen o;
    o.CsakDatumSzures = e.CsakDatumSzures;
    // Without a group by, one row comes back even when no posting matches; the sums would then be
    // null, which coalesce turns into 0.
    QSqlQuery q = db::exec(d,
                           u"select count(*), coalesce("_s + units(u"sum(k.bevetel)"_s) + u", 0), coalesce("_s
                               + units(u"sum(k.kiadas)"_s) + u", 0) from "_s + e.from + u" where "_s + e.where,
                           e.values);
    q.next();
    o.darab = q.value(0).toInt();
    o.SumBevetel = Money::fromUnits(q.value(1).toLongLong());
    o.SumKiadas = Money::fromUnits(q.value(2).toLongLong());
    // Under other filters the opening stays at its default and the balance is the running sum
    // alone. With an opening of 5000, 1000 received and 300 paid, zaro() gives 5700.
    if (e.CsakDatumSzures) {
        o.IdoszakNyitoEgyenleg = postings::PenzkeszletEgyenleg(d, e.nyitoTipus, e.nyitoHely, 0, e.nyitoDatum, 0);
    }
    // Set last, once the totals and any opening balance have been read.
    o.olvasva = true;
    return o;
}

AtrendezesTiltas atrendezesTiltas(bool CsakDatumSzures, const PenzHely& hely)
{
    // The filter is tested before the place, so when both stand in the way Szures is reported;
    // once the filter is cleared, a chosen bank still gives Hely.
    if (!CsakDatumSzures) {
        return AtrendezesTiltas::Szures;
    }
    if (!hely.osszes()) {
        return AtrendezesTiltas::Hely;
    }
    return AtrendezesTiltas::Nincs;
}

QString PenzforgFajlnev(const PenzHely& hely)
{
    // The finished name is cleaned as a whole, since the place's name is stored text and may hold
    // characters unfit for a file name.
    return common::FajlnevTisztitas(u"Pénzforgalmi lista ("_s + hely.nev + u')');
}

} // namespace reports
