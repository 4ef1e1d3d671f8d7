/*
 * Turns the list's filter criteria into one SQL query with positional values, and reads, totals,
 * classifies and deletes invoices. GenerateQuery collects the conditions, their values and a
 * readable description; szamlaLista runs the result with the order from rendezes, and
 * szamlaOsszesites wraps the same SQL to total it, so both work on the same selection. Two orders
 * must stay in step: the values follow the question marks in the SQL text, and szamlaSorOlvasas
 * reads the columns by their position in the select. Row states and the settlement label are
 * worked out in memory from loaded values.
 */
#include "szamlanyilvrules.h"

#include "common/amounts.h"
#include "db/db.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;
using common::FilterConditions;
using common::Money;

namespace invoices {

namespace {

Money money(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDecimalText(v.toString());
}

// A null column becomes an invalid QDate, which sorAllapot tests with isValid() to recognise an
// unsettled invoice or a missing due date.
QDate date(const QVariant& v)
{
    return v.isNull() ? QDate() : v.toDate();
}

common::RangeBound bound(Money m)
{
    return common::moneyBound(m, common::OsszegFormazas(0, m) + u" Ft"_s);
}

// The only columns rendezes lets into the SQL text. Each must be an output column of
// GenerateQuery's select, because the order clause uses the bare name: id exists in all three
// joined tables, but as an output name it is unambiguous. Entries are upper case to match the
// upper-cased lookup.
const QStringList& sortColumns()
{
    static const QStringList c{u"BIZONYLATSZAM"_s,
                               u"UGYFELNEV"_s,
                               u"FIZETESIMOD"_s,
                               u"KELT"_s,
                               u"TELJESITES"_s,
                               u"ESEDEKESSEG"_s,
                               u"KIEGYENLITES"_s,
                               u"AFAESED"_s,
                               u"NETTO"_s,
                               u"AFA"_s,
                               u"BRUTTO"_s,
                               u"TARTOZAS"_s,
                               u"MEGJEGYZES"_s,
                               u"ELOZMENYSZLA"_s,
                               u"ID"_s};
    return c;
}

} // namespace

// Resets every criterion to its default except the invoice type, init and the entries of the three
// check lists.
void SzamlaSzuresKriteriumok::SzuresTorlese()
{
    SzamlaSzuresKriteriumok fresh;
    fresh.SzamlaTipus = SzamlaTipus;
    fresh.init = init;
    // The check lists keep their entries, unticked.
    for (auto* list : {&FizmodCsop, &AfakulcsCsop, &Csoport1Csop}) {
        // Unticking happens on the current lists before they are copied into fresh; the other way
        // round the old ticks would survive the reset.
        for (common::TSzuresCsopRecord& r : *list) {
            r.Kijelolt = false;
        }
    }
    fresh.FizmodCsop = FizmodCsop;
    fresh.AfakulcsCsop = AfakulcsCsop;
    fresh.Csoport1Csop = Csoport1Csop;
    *this = fresh;
}

QString SzamlaSzuresKriteriumok::tartozasFelirat() const
{
    return init && SzamlaTipus == u"K"_s ? u"Kintlévőség"_s : u"Tartozás"_s;
}

// With none of the five states chosen, SzuresKiegyenlites adds a condition that matches nothing,
// so this tells that case apart from a real selection.
bool kiegyenlitesJellegMegadva(const SzamlaSzuresKriteriumok& k)
{
    return k.kiegyenlitett || k.keskiegyenlitett || k.kintlevoseg || k.lejartKintlevoseg || k.tulfizetes;
}

// Adds one OR group for the ticked settlement states. Returns false, adding neither condition nor
// description, when all five are ticked. That is wider than the five conditions together: an
// invoice with a null due date fails every comparison with esedekesseg, so it shows up unfiltered
// but drops out once a state is unticked, unless it counts as overpaid.
bool SzuresKiegyenlites(FilterConditions& f, const KiegyenlitesAllapotok& a, const QDate& today, const QString& label)
{
    if (a.kiegyenlitett && a.keskiegyenlitett && a.kintlevoseg && a.lejartKintlevoseg && a.tulfizetes) {
        return false;
    }
    QStringList parts;
    QVariantList values;
    // Settlement on the due date itself is in time: due on the 10th, paid on the 10th falls here,
    // paid on the 11th falls into the next group.
    if (a.kiegyenlitett) {
        parts << u"(sz.kiegyenlites is not null and sz.kiegyenlites <= sz.esedekesseg)"_s;
    }
    if (a.keskiegyenlitett) {
        parts << u"(sz.kiegyenlites is not null and sz.kiegyenlites > sz.esedekesseg)"_s;
    }
    // The due date may still be today. Gross 1000 with 400 settled and due today is listed here;
    // tomorrow the same invoice moves to the overdue group.
    if (a.kintlevoseg) {
        parts << u"(sz.kiegyenlites is null and sz.kiegyenlitve <= sz.brutto and sz.esedekesseg >= ?)"_s;
        // Appended together with its question mark; when both outstanding states are ticked, today
        // is bound twice.
        values << today;
    }
    if (a.lejartKintlevoseg) {
        parts << u"(sz.kiegyenlites is null and sz.kiegyenlitve <= sz.brutto and sz.esedekesseg < ?)"_s;
        values << today;
    }
    if (a.tulfizetes) {
        parts << u"(sz.kiegyenlites is null and sz.kiegyenlitve > sz.brutto)"_s;
    }
    // The parentheses keep the ORs from mixing with the surrounding ANDs. No ticked state gives
    // "false", since an empty pair of parentheses would be a syntax error.
    f.addSql(u" AND ("_s + (parts.isEmpty() ? u"false"_s : parts.join(u" OR "_s)) + u") "_s, values);
    QString d = u"kiegyenlítés szerint:"_s;
    if (a.kiegyenlitett && a.keskiegyenlitett) {
        d += u" kiegyenlített,"_s;
    } else {
        if (a.kiegyenlitett) {
            d += u" határidőn belül kiegyenlített,"_s;
        }
        if (a.keskiegyenlitett) {
            d += u" késedelmesen kiegyenlített,"_s;
        }
    }
    // Both halves ticked means the due date no longer matters, so the text names the debt without
    // a qualifier.
    if (a.kintlevoseg && a.lejartKintlevoseg) {
        d += u" "_s + label + u","_s;
    } else {
        if (a.kintlevoseg) {
            d += u" határidőn belüli "_s + label + u","_s;
        }
        if (a.lejartKintlevoseg) {
            d += u" lejárt "_s + label + u","_s;
        }
    }
    if (a.tulfizetes) {
        d += u" túlfizetés,"_s;
    }
    f.leiras << d;
    return true;
}

SzamlaLekerdezes GenerateQuery(const SzamlaSzuresKriteriumok& k, const QDate& today)
{
    FilterConditions f;
    const QString label = k.tartozasFelirat().toLower();
    common::SzuresSzoveg(f, k.bizonylatszam, k.bizonylatszamMod, u"sz.bizonylatszam"_s, u"a bizonylatszám"_s);
    // In register mode the partner is matched by id alone; with no partner picked there is no
    // partner condition, and a typed name is not used.
    if (k.ugyfelnevMod == TorzsbolMod && k.KivalasztottPartnerID != 0) {
        f.addSql(u" AND (sz.ugyfelid = ?) "_s, {k.KivalasztottPartnerID});
        f.leiras << u"partner kódja: %1,"_s.arg(k.KivalasztottPartnerID);
    } else if (k.ugyfelnevMod != TorzsbolMod) {
        common::SzuresSzoveg(f, k.ugyfelnev, k.ugyfelnevMod, u"u.szlanev"_s, u"a partner neve"_s);
    }
    common::SzuresDatumTartomany(f, u"sz.kelt"_s, k.kelttol, k.keltig, u"a számla kelte"_s);
    common::SzuresDatumTartomany(f, u"sz.teljesites"_s, k.teljesitestol, k.teljesitesig, u"a teljesítés dátuma"_s);
    common::SzuresDatumTartomany(f, u"sz.esedekesseg"_s, k.esedekessegtol, k.esedekessegig, u"a fizetési határidő"_s);
    common::SzuresDatumTartomany(
        f, u"sz.kiegyenlites"_s, k.kiegyenlitestol, k.kiegyenlitesig, u"a kiegyenlítés dátuma"_s);
    common::SzuresDatumTartomany(f, u"sz.afaesed"_s, k.afaesedtol, k.afaesedig, u"az ÁFA esedékesség"_s);
    common::SzuresTartomany(f, bound(k.nettoTol), bound(k.nettoIg), u"sz.netto"_s, u"a száma nettó végösszeg"_s);
    common::SzuresTartomany(f, bound(k.afaTol), bound(k.afaIg), u"sz.afa"_s, u"a számla ÁFA értéke"_s);
    common::SzuresTartomany(f, bound(k.bruttoTol), bound(k.bruttoIg), u"sz.brutto"_s, u"a számla bruttó végösszeg"_s);
    // The difference is spelled out because a where clause cannot refer to the select's tartozas
    // alias.
    common::SzuresTartomany(f,
                            bound(k.tartozasTol),
                            bound(k.tartozasIg),
                            u"(sz.brutto - sz.kiegyenlitve)"_s,
                            u"a "_s + label + u" összege"_s);
    common::SzuresSzoveg(f, k.megjegyzes, k.megjegyzesMod, u"sz.megjegyzes"_s, u"a számlához fűzött megjegyzés"_s);
    common::SzuresCsoport(f, k.FizmodCsop, u"sz.fizmodkod"_s, u"a fizetési mód"_s);

    SzuresKiegyenlites(
        f, {k.kiegyenlitett, k.keskiegyenlitett, k.kintlevoseg, k.lejartKintlevoseg, k.tulfizetes}, today, label);
    // 0 keeps the rows marked 'T', 1 those with null; any other value adds no condition.
    if (k.penzforgalmi == 0) {
        f.addSql(u" AND sz.penzforgalmiafas = 'T' "_s);
        f.leiras << u"csak pénzforgalmi elszámolású számlák,"_s;
    } else if (k.penzforgalmi == 1) {
        f.addSql(u" AND sz.penzforgalmiafas is null "_s);
        f.leiras << u"csak a nem pénzforgalmi elszámolású számlák,"_s;
    }
    // Applies to type B only. Mode 2 does not filter, 1 asks for invoices without a predecessor,
    // and other modes search by the given text or, if it is blank, accept any predecessor.
    if (k.SzamlaTipus == u"B"_s && k.elozmenyMod != 2) {
        if (k.elozmenyMod == 1) {
            f.addSql(u" AND sz.elozmenyszla is null "_s);
            f.leiras << u"csak azok a számlák, ahol nem lett megadva előzmény számla,"_s;
        } else if (!k.elozmenyszla.trimmed().isEmpty()) {
            common::SzuresSzoveg(f, k.elozmenyszla, common::Kezdodik, u"sz.elozmenyszla"_s, u"az előzmény számla"_s);
        } else {
            f.addSql(u" AND sz.elozmenyszla is not null "_s);
            f.leiras << u"csak azok a számlák, ahol meg lett adva előzmény számla,"_s;
        }
    }

    // The line criteria must hold together on one line of the invoice.
    FilterConditions t;
    common::SzuresSzoveg(t, k.gyorskod, k.gyorskodMod, u"j.gyorskod"_s, u"a jogcím gyorskódja"_s);
    common::SzuresSzoveg(t, k.jogcimneve, k.jogcimneveMod, u"j.megnevezes"_s, u"a jogcím neve"_s);
    common::SzuresSzoveg(
        t, k.tetelMegjegyzes, k.tetelMegjegyzesMod, u"szt.megjegyzes"_s, u"a kontírsorhoz fűzött megjegyzés"_s);
    common::SzuresSzoveg(t, k.vtsz, k.vtszMod, u"szt.vtsz"_s, u"a vámtarifaszám (VTSZ)"_s);
    common::SzuresCsoport(t, k.AfakulcsCsop, u"szt.afakod"_s, u"a kontírsor ÁFA kulcsa"_s);
    common::SzuresCsoport(t, k.Csoport1Csop, u"szt.csoport1"_s, u"a kontírsor csoportja"_s);
    if (!t.sql.isEmpty()) {
        // Table jogcimek is joined only when one of its two texts is given. A further criterion on
        // alias j has to extend this test, or the subquery would refer to a table it does not
        // have. The other form's fejid condition gives the appended ANDs a where clause to follow.
        const bool title = !k.gyorskod.isEmpty() || !k.jogcimneve.isEmpty();
        FilterConditions wrapped;
        wrapped.addSql(u"AND (sz.id in (select szt.fejid from szamlatetel szt "_s
                       + (title ? u", jogcimek j where j.id = szt.jogcimkod "_s : u"where szt.fejid > 0 "_s));
        wrapped.append(t);
        // Closes both the subquery and the outer parenthesis opened before sz.id.
        wrapped.addSql(u")) "_s);
        f.append(wrapped);
    } else {
        // Without a line condition the subquery is left out, but description text collected in t
        // is kept.
        f.leiras << t.leiras;
    }

    // The inner joins leave out an invoice whose partner or payment method has no matching row. A
    // column added anywhere but at the end shifts the positions szamlaSorOlvasas relies on.
    SzamlaLekerdezes r;
    // The dates as dates: the driver reads them much faster than timestamps.
    r.sql = u"select sz.id, sz.tipus, sz.bizonylatszam, sz.ugyfelid, u.szlanev as ugyfelnev, sz.kelt::date, "
            "sz.teljesites::date, sz.esedekesseg::date, sz.kiegyenlites::date, sz.afaesed::date, sz.netto, sz.afa, "
            "sz.brutto, "
            "(sz.brutto - sz.kiegyenlitve) as tartozas, sz.buildno, sz.megjegyzes, sz.penzforgalmiafas, "
            "sz.fizmodkod, sz.elozmenyszla, f.megnevezes as fizetesimod, f.kp as fizmodkp "
            "from szamla sz join ugyfel u on u.id = sz.ugyfelid join fizmod f on f.id = sz.fizmodkod "
            "where sz.tipus = ?\n"_s
            + f.sqlText();
    // The type comes first because its question mark stands before those of the filter.
    r.values << k.SzamlaTipus;
    r.values << f.values;
    r.leiras = f.leiras;
    // The type condition is not counted as filtering; only conditions added to f are.
    r.szurt = !f.sql.isEmpty();
    return r;
}

// Names cannot be bound as values, so both arguments are mapped to fixed words: an unknown column
// becomes TELJESITES, anything but DESC becomes ASC. The date and number follow as tie-breakers
// unless already the main key: "kelt", "desc" gives "order by kelt DESC, bizonylatszam DESC".
QString rendezes(const QString& mezo, const QString& irany)
{
    const QString m = sortColumns().contains(mezo.toUpper()) ? mezo.toUpper() : u"TELJESITES"_s;
    const QString d = irany.compare(u"DESC"_s, Qt::CaseInsensitive) == 0 ? u"DESC"_s : u"ASC"_s;
    QString order = u"order by "_s + m.toLower() + u" "_s + d;
    if (m != u"KELT"_s) {
        order += u", kelt "_s + d;
    }
    if (m != u"BIZONYLATSZAM"_s) {
        order += u", bizonylatszam "_s + d;
    }
    return order;
}

QList<SzamlaSor> szamlaLista(const QSqlDatabase& db, const SzamlaLekerdezes& q, const QString& order)
{
    QList<SzamlaSor> rows;
    QSqlQuery s(db);
    // Rows are read once from front to back, so the result need not be cached for going back; Qt
    // wants this set before the query is prepared.
    s.setForwardOnly(true);
    s.prepare(q.sql + u"\n"_s + order);
    for (const QVariant& v : q.values) {
        s.addBindValue(v);
    }
    db::execOrThrow(s);
    while (s.next()) {
        rows.append(szamlaSorOlvasas(s));
    }
    return rows;
}

// Expects a query already positioned on a row and selected with GenerateQuery's column order.
SzamlaSor szamlaSorOlvasas(const QSqlQuery& s)
{
    SzamlaSor r;
    r.id = s.value(0).toInt();
    r.tipus = s.value(1).toString().trimmed();
    r.bizonylatszam = s.value(2).toString();
    r.ugyfelid = s.value(3).toInt();
    r.ugyfelnev = s.value(4).toString();
    r.kelt = date(s.value(5));
    r.teljesites = date(s.value(6));
    r.esedekesseg = date(s.value(7));
    r.kiegyenlites = date(s.value(8));
    r.afaesed = date(s.value(9));
    r.netto = money(s.value(10));
    r.afa = money(s.value(11));
    r.brutto = money(s.value(12));
    r.tartozas = money(s.value(13));
    r.buildno = s.value(14).toInt();
    r.megjegyzes = s.value(15).toString();
    // A null flag reads as an empty string and so gives false; trimming keeps padding blanks from
    // spoiling the comparison.
    r.penzforgalmiafas = s.value(16).toString().trimmed() == u"T"_s;
    r.fizmodkod = s.value(17).toInt();
    r.elozmenyszla = s.value(18).toString();
    r.fizetesimod = s.value(19).toString();
    r.fizmodkp = s.value(20).toString().trimmed() == u"T"_s;
    return r;
}

// Lets the database total the whole selection without loading its rows. The outer sums use the
// inner output names, so netto, afa, brutto and tartozas must keep them. A sum over no rows is
// null, hence the coalesce to 0.
SzamlaOsszesen szamlaOsszesites(const QSqlDatabase& d, const SzamlaLekerdezes& q)
{
    QSqlQuery s = db::exec(d,
                           u"select count(*), coalesce(sum(netto), 0), coalesce(sum(afa), 0), coalesce(sum(brutto), "
                           "0), coalesce(sum(tartozas), 0) from ("_s
                               + q.sql + u") lista"_s,
                           q.values);
    SzamlaOsszesen o;
    if (s.next()) {
        o.count = s.value(0).toInt();
        o.netto = money(s.value(1));
        o.afa = money(s.value(2));
        o.brutto = money(s.value(3));
        o.tartozas = money(s.value(4));
    }
    return o;
}

// Totals rows already in memory, without a query; it covers just the rows passed in.
SzamlaOsszesen CalcOsszesen(const QList<SzamlaSor>& rows)
{
    SzamlaOsszesen o;
    o.count = int(rows.size());
    for (const SzamlaSor& r : rows) {
        o.netto += r.netto;
        o.afa += r.afa;
        o.brutto += r.brutto;
        o.tartozas += r.tartozas;
    }
    return o;
}

// The due day itself is not yet overdue: due 10 May, the state is Kintlevoseg on 10 May and
// LejartKintlevoseg on 11 May. A missing due date never makes an invoice overdue or late. Amounts
// are not looked at, so an overpaid invoice without a settlement date is classed as outstanding
// here, unlike in SzuresKiegyenlites.
SzamlaAllapot sorAllapot(const SzamlaSor& row, const QDate& today)
{
    if (!row.kiegyenlites.isValid()) {
        return row.esedekesseg.isValid() && today > row.esedekesseg ? SzamlaAllapot::LejartKintlevoseg
                                                                    : SzamlaAllapot::Kintlevoseg;
    }
    if (row.esedekesseg.isValid() && row.kiegyenlites > row.esedekesseg) {
        return SzamlaAllapot::Kesedelmes;
    }
    return SzamlaAllapot::Normal;
}

// Deletes an invoice with its lines only if no posting refers to it. Both refusals return before
// anything is written, and a database error is reported as Hiba instead of being thrown on.
SzamlaTorlesEredmeny SzamlaTorles(const QSqlDatabase& db, int id)
{
    try {
        db::Transaction tx(db);
        // A posting save that settles this invoice updates its row: taking the row first
        // makes the count below see that posting.
        if (!db::scalar(db, u"select id from szamla where id = ? for update"_s, {id}).isValid()) {
            return SzamlaTorlesEredmeny::Nincs;
        }
        // The row lock lasts until the transaction ends, so it covers the count and both deletes.
        if (db::scalar(db, u"select count(id) from konyveles where szamlaid = ?"_s, {id}).toInt() > 0) {
            return SzamlaTorlesEredmeny::VanKiegyenlites;
        }
        db::exec(db, u"delete from szamla where id = ?"_s, {id});
        db::exec(db, u"delete from szamlatetel where fejid = ?"_s, {id});
        tx.commit();
    } catch (const db::DbError&) {
        return SzamlaTorlesEredmeny::Hiba;
    }
    return SzamlaTorlesEredmeny::Torolve;
}

// The amount is shown without sign and the label carries the direction: gross 1000 with 1200
// settled gives 200 as Túlfizetés in blue, with 700 settled 300 as a debt in red.
KiegyenlitesFelirat kiegyenlitesFelirat(const QString& tipus, Money brutto, Money kiegyenlitve)
{
    KiegyenlitesFelirat f;
    const Money diff = brutto - kiegyenlitve;
    f.ertek = diff.abs();
    if (diff.isZero()) {
        f.felirat = u"Pénzügyileg rendezett számla"_s;
        f.szin = KiegyenlitesFelirat::Szin::Zold;
        return f;
    }
    f.ertekLathato = true;
    // Equality has already returned above, so this means strictly more was settled than the gross.
    if (kiegyenlitve >= brutto) {
        f.felirat = u"Túlfizetés:"_s;
        f.szin = KiegyenlitesFelirat::Szin::Kek;
    } else {
        f.felirat = tipus == u"K"_s ? u"Kintlévőség:"_s : u"Tartozás:"_s;
        f.szin = KiegyenlitesFelirat::Szin::Piros;
    }
    return f;
}

} // namespace invoices
