/*
 * Turns the partner turnover criteria into one SQL statement with its bound values and
 * description, reads and totals the rows, and translates a row back into an invoice filter.
 * partnerForgLekerdezes filters the invoices, groups them per partner, then filters the sums;
 * partnerForgSql puts the order at the end. partnerForgSorOlvasas depends on the column order of
 * that statement and partnerForgRendezes on its column aliases, so a change to the select list
 * touches all three. The short functions before them choose captions by invoice type.
 */
#include "partnerforglistarules.h"

#include "common/amounts.h"
#include "szamlanyilvrules.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;
using common::FilterConditions;
using common::Money;

namespace reports {

void PartnerForgKriteriumok::SzuresTorlese()
{
    // Copied before the assignment below replaces the whole object; the entries are kept and just
    // the ticks are cleared.
    auto fizmod = FizmodCsop;
    for (auto& g : fizmod) {
        g.Kijelolt = false;
    }
    const QString tipus = SzamlaTipus;
    *this = PartnerForgKriteriumok();
    SzamlaTipus = tipus;
    FizmodCsop = fizmod;
}

// Any type other than "K", the empty one included, gets the incoming wording; the caption
// functions below follow the same rule.
QString tartozasFelirat(const QString& szamlaTipus)
{
    return szamlaTipus == u"K"_s ? u"Kintlévőség"_s : u"Tartozás"_s;
}

QString partnerForgSzuresFejlec(const QString& szamlaTipus)
{
    return szamlaTipus == u"K"_s ? u"Kimenő számlák szűrése"_s : u"Bejövő számlák szűrése"_s;
}

QString lejartFelirat(const QString& szamlaTipus)
{
    return szamlaTipus == u"K"_s ? u"Lejárt kintlévőség"_s : u"Lejárt tartozás"_s;
}

QString partnerForgCim(const QString& szamlaTipus)
{
    return szamlaTipus == u"K"_s ? u"Partnerforgalom - kimenő számlák"_s : u"Partnerforgalom - bejövő számlák"_s;
}

// Differs from partnerForgCim in the capital letter after the dash, so neither can stand in for
// the other.
QString partnerForgFajlnev(const QString& szamlaTipus)
{
    return szamlaTipus == u"K"_s ? u"Partnerforgalom - Kimenő számlák"_s : u"Partnerforgalom - Bejövő számlák"_s;
}

QString partnerForgFejlec(const QString& szamlaTipus, int count)
{
    return partnerForgCim(szamlaTipus) + u" ("_s + QString::number(count) + u" partner)"_s;
}

std::optional<QString> partnerForgEllenorzes(const PartnerForgKriteriumok& k)
{
    // One ticked state is enough: the message comes back when all five are off, and nullopt means
    // that the criteria pass.
    if (!k.CBKiegyenlitett && !k.CBKeskiegyenlitett && !k.CBKintlevoseg && !k.CBLejartKintlevoseg && !k.CBTulfizetes) {
        return KiegyenlitesJellegHiba;
    }
    return std::nullopt;
}

void partnerForgListakFeltoltese(const QSqlDatabase& db, PartnerForgKriteriumok& k)
{
    // A list that already has entries is left alone, so its ticks survive later calls; one that
    // came back empty is read again next time.
    if (k.FizmodCsop.isEmpty()) {
        k.FizmodCsop =
            common::CsoportListaFeltoltes(db, u"FIZMOD"_s, QString(), u"megnevezes"_s, u"ID"_s, u"MEGNEVEZES"_s, false);
    }
}

namespace {

common::RangeBound amount(Money m)
{
    return common::moneyBound(m, common::ForintFormazas(m));
}

} // namespace

PartnerForgLekerdezes partnerForgLekerdezes(const PartnerForgKriteriumok& k, const QDate& today)
{
    using namespace common;
    PartnerForgLekerdezes l;
    // Anything but "B" counts as "K", so the bound type and the wording in szo agree on one of two
    // values.
    l.tipus = k.SzamlaTipus == u"B"_s ? u"B"_s : u"K"_s;
    const QString szo = tartozasFelirat(l.tipus).toLower();

    // These conditions stand inside the derived table, before the grouping: an invoice they reject
    // adds nothing to its partner's sums.
    FilterConditions f;
    // The results are gathered with |= because || would skip the remaining calls, and their
    // conditions with them, after the first true.
    bool set = SzuresSzoveg(f, k.bizonylatszam, k.bizonylatszamszurmod, u"sz.bizonylatszam"_s, u"a bizonylatszám"_s);
    set |= SzuresPartner(f, k.ugyfelnev, k.ugyfelnevszurmod, k.KivalasztottPartnerID, u"sz.ugyfelid"_s, u"u.szlanev"_s);
    set |= SzuresDatumTartomany(f, u"sz.kelt"_s, k.kelttol, k.keltig, u"a számla kelte"_s);
    set |= SzuresDatumTartomany(f, u"sz.teljesites"_s, k.teljesitestol, k.teljesitesig, u"a teljesítés dátuma"_s);
    set |= SzuresDatumTartomany(f, u"sz.esedekesseg"_s, k.esedekessegtol, k.esedekessegig, u"a fizetési határidő"_s);
    set |=
        SzuresDatumTartomany(f, u"sz.kiegyenlites"_s, k.kiegyenlitestol, k.kiegyenlitesig, u"a kiegyenlítés dátuma"_s);
    set |= SzuresDatumTartomany(f, u"sz.afaesed"_s, k.afaesedtol, k.afaesedig, u"az ÁFA esedékesség"_s);
    set |= SzuresSzoveg(f, k.megjegyzes, k.megjegyzesszurmod, u"sz.megjegyzes"_s, u"a számlához fűzött megjegyzés"_s);
    set |= SzuresCsoport(f, k.FizmodCsop, u"sz.fizmodkod"_s, u"a fizetési mód"_s);
    // 0 keeps invoices marked 'T', 1 those whose mark is null; another value, such as the default
    // 2, adds no condition and leaves set unchanged.
    if (k.PenzforgalmiCombo == 0) {
        f.addSql(u" AND sz.penzforgalmiafas='T' "_s);
        f.leiras.append(u"csak pénzforgalmi elszámolású számlák,"_s);
        set = true;
    } else if (k.PenzforgalmiCombo == 1) {
        f.addSql(u" AND sz.penzforgalmiafas is null "_s);
        f.leiras.append(u"csak a nem pénzforgalmi elszámolású számlák,"_s);
        set = true;
    }
    set |= invoices::SzuresKiegyenlites(
        f,
        {k.CBKiegyenlitett, k.CBKeskiegyenlitett, k.CBKintlevoseg, k.CBLejartKintlevoseg, k.CBTulfizetes},
        today,
        szo);

    // The sum ranges are collected apart because they refer to t, the grouped table, which can be
    // named only outside the inner select. A gross lower bound of 100000 keeps a partner with
    // invoices of 60000 and 50000, since their sum of 110000 is compared.
    FilterConditions r;
    set |= SzuresTartomany(r, amount(k.nettoartol), amount(k.nettoarig), u"t.netto"_s, u"a száma nettó végösszeg"_s);
    set |= SzuresTartomany(r, amount(k.afatol), amount(k.afaig), u"t.afa"_s, u"a számla ÁFA értéke"_s);
    set |=
        SzuresTartomany(r, amount(k.bruttoartol), amount(k.bruttoarig), u"t.brutto"_s, u"a számla bruttó végösszeg"_s);
    set |=
        SzuresTartomany(r, amount(k.tartozastol), amount(k.tartozasig), u"t.tartozas"_s, u"a "_s + szo + u" összege"_s);
    l.szurt = set;

    // Sums read as whole ten-thousandths: exact, and without parsing decimal text.
    l.sql = u"select t.ugyfelid, t.ugyfelnev, (t.netto*10000)::int8, (t.afa*10000)::int8, (t.brutto*10000)::int8, "
            "(t.tartozas*10000)::int8 from (select sz.ugyfelid, u.szlanev as ugyfelnev, sum(sz.netto) as netto, "
            "sum(sz.afa) as afa, sum(sz.brutto) as brutto, sum(sz.brutto-sz.kiegyenlitve) as tartozas "
            "from szamla sz join ugyfel u on u.id = sz.ugyfelid where sz.tipus = ?\n"_s
            + f.sqlText() + u"\ngroup by sz.ugyfelid, u.szlanev) t where t.ugyfelid >= 0\n"_s + r.sqlText();
    // Placeholders are bound in the order they appear in the text: the type, the invoice criteria,
    // then the sum ranges. Changing the order on one side alone would bind values to the wrong
    // conditions.
    l.values << l.tipus;
    l.values.append(f.values);
    l.values.append(r.values);
    l.leiras = f.leiras + r.leiras;
    SzuresLeirasLezaras(l.leiras);
    return l;
}

const QStringList& partnerForgRendezoMezok()
{
    // Each name, lower-cased and put after "t.", has to be a column of the derived table:
    // UGYFELNEV sorts by t.ugyfelnev.
    static const QStringList m = {u"UGYFELID"_s, u"UGYFELNEV"_s, u"NETTO"_s, u"AFA"_s, u"BRUTTO"_s, u"TARTOZAS"_s};
    return m;
}

QString partnerForgRendezes(const QString& mezo, const QString& irany)
{
    // Equal sums would come in no set order: the name and the code decide then.
    const Rendezes r{partnerForgRendezoMezok(), u"BRUTTO"_s, {u"UGYFELNEV"_s, u"UGYFELID"_s}, [](const QString& f) {
                         return u"t."_s + f.toLower();
                     }};
    return u" order by "_s + r.orderBy(mezo, irany);
}

QString partnerForgSql(const PartnerForgLekerdezes& l, const QString& mezo, const QString& irany)
{
    // The order can simply follow because l.sql ends with its conditions; it brings no
    // placeholder, so l.values fits whatever the sort.
    return l.sql + partnerForgRendezes(mezo, irany);
}

PartnerForgSor partnerForgSorOlvasas(const QSqlQuery& q)
{
    PartnerForgSor r;
    // Read by position in the select list of partnerForgLekerdezes. The sums arrive multiplied by
    // 10000: 1250.5 comes as 12505000, which fromUnits takes as it is.
    r.ugyfelid = q.value(0).toInt();
    r.ugyfelnev = q.value(1).toString();
    r.netto = Money::fromUnits(q.value(2).toLongLong());
    r.afa = Money::fromUnits(q.value(3).toLongLong());
    r.brutto = Money::fromUnits(q.value(4).toLongLong());
    r.tartozas = Money::fromUnits(q.value(5).toLongLong());
    return r;
}

PartnerForgOsszesen partnerForgOsszesites(const QList<PartnerForgSor>& rows)
{
    PartnerForgOsszesen o;
    for (const PartnerForgSor& r : rows) {
        o.netto += r.netto;
        o.afa += r.afa;
        o.brutto += r.brutto;
        // The open amount is signed, gross less settled: one partner with 500 open and another
        // overpaid by 20 total 480.
        o.tartozas += r.tartozas;
    }
    return o;
}

void partnerForgLebontas(const PartnerForgKriteriumok& k,
                         const PartnerForgSor& row,
                         invoices::SzamlaSzuresKriteriumok& target)
{
    target.SzamlaTipus = k.SzamlaTipus;
    // The reset has to come before the copies below, or it would undo them.
    target.SzuresTorlese();
    // The row's partner replaces the partner criterion of k. Its id goes along with the name,
    // since the grouping is by id and two partners may share a name.
    target.ugyfelnevMod = invoices::TorzsbolMod;
    target.ugyfelnev = row.ugyfelnev;
    target.KivalasztottPartnerID = row.ugyfelid;
    target.bizonylatszamMod = k.bizonylatszamszurmod;
    target.bizonylatszam = k.bizonylatszam;
    target.kelttol = k.kelttol;
    target.keltig = k.keltig;
    target.teljesitestol = k.teljesitestol;
    target.teljesitesig = k.teljesitesig;
    target.esedekessegtol = k.esedekessegtol;
    target.esedekessegig = k.esedekessegig;
    target.kiegyenlitestol = k.kiegyenlitestol;
    target.kiegyenlitesig = k.kiegyenlitesig;
    target.afaesedtol = k.afaesedtol;
    target.afaesedig = k.afaesedig;
    target.megjegyzesMod = k.megjegyzesszurmod;
    target.megjegyzes = k.megjegyzes;
    target.penzforgalmi = k.PenzforgalmiCombo;
    target.kiegyenlitett = k.CBKiegyenlitett;
    target.keskiegyenlitett = k.CBKeskiegyenlitett;
    target.kintlevoseg = k.CBKintlevoseg;
    target.lejartKintlevoseg = k.CBLejartKintlevoseg;
    target.tulfizetes = k.CBTulfizetes;
    // Entries and ticks go over together, replacing the list that target held.
    target.FizmodCsop = k.FizmodCsop;
}

} // namespace reports
