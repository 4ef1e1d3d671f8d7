/*
 * Turns the filter criteria of the annual summary into one SQL condition and reads the year's
 * money columns month by month. EvesListaFeltetel builds the condition with its values,
 * EvesHonapokSql puts it into the monthly statement, and EvesListaOlvasas runs that and adds the
 * opening row, the closing row and the totals. The statement, the row arrays and the totals share
 * one column order, that of postings::MoneyColumn.
 */
#include "evesosszesito.h"

#include "common/dates.h"
#include "db/db.h"
#include "kimutatas.h"
#include "konyveles.h"

using namespace Qt::Literals::StringLiterals;
using common::FilterConditions;
using common::Money;

namespace reports {

void EvesListaKriteriumok::SzuresTorlese()
{
    // The list of money places is set aside because the reset below would empty it; only its ticks
    // are cleared, so it need not be read from the database again.
    auto places = PenzintezetCsop;
    for (auto& g : places) {
        g.Kijelolt = false;
    }
    *this = EvesListaKriteriumok();
    PenzintezetCsop = places;
}

std::optional<QString> EllenorzesOk(const EvesListaKriteriumok& c)
{
    return TipusIranyEllenorzes(c.CBFotipusK, c.CBFotipusB, c.CBFotipusE, c.CBBevetel, c.CBKiadas);
}

void csoportListakFeltoltese(const QSqlDatabase& db, EvesListaKriteriumok& c)
{
    if (c.PenzintezetCsop.isEmpty()) {
        c.PenzintezetCsop = common::CsoportListaFeltoltes(
            db, u"PENZINTEZET"_s, QString(), u"pvagyb,megnevezes"_s, u"ID"_s, u"MEGNEVEZES"_s, false);
    }
}

QString HonapFelirat(int ho, int ev)
{
    if (ho == NyitoHo) {
        return u"ÉVES NYITÁS"_s;
    }
    if (ho == ZaroHo) {
        return u"ÉVES ZÁRÁS"_s;
    }
    // Reached by the ordinary months, so ho has to be 1..12 here.
    return QString::number(ev) + u". "_s + common::HonapNev(ho);
}

EvesEpites EvesListaFeltetel(const EvesListaKriteriumok& c)
{
    using namespace common;
    EvesEpites e;
    FilterConditions f;
    // The |= operator runs its right side even when set is already true, so each criterion gets to
    // add its condition; a short-circuiting || would drop those after the first hit.
    bool set = false;
    set |= SzuresPartner(f, c.ugyfelnev, c.ugyfelnevszurmod, c.KivalasztottPartnerID, u"k.ugyfelid"_s, u"u.szlanev"_s);
    // Tested right after the partner criterion: a partner picked by id is compared on k.ugyfelid
    // and needs no join, while a name search reads u.szlanev and does.
    e.partnerTabla = f.sqlText().contains(u"u.szlanev"_s);
    set |= SzuresSzoveg(f, c.esemeny, c.esemenyszurmod, u"k.megnevezes"_s, u"a gazdasági esemény neve"_s);
    set |= SzuresSzoveg(f, c.megjegyzes, c.megjegyzesszurmod, u"k.megjegyzes"_s, u"a könyveléshez fűzött megjegyzés"_s);
    set |= SzuresTipus(f, c.CBFotipusK, c.CBFotipusB, c.CBFotipusE, u"k.tipus"_s, u"a könyvelés típusa"_s);
    set |= SzuresIrany(f, c.CBBevetel, c.CBKiadas, u"k.bvagyk"_s, u"a pénzmozgás szerint"_s);
    set |= SzuresCsoport(f, c.PenzintezetCsop, u"k.penzintezetid"_s, u"a pénzmozgás helye"_s);
    e.szurt = set;
    e.where = f.sqlText();
    e.values = f.values;
    e.leiras = f.leiras;
    SzuresLeirasLezaras(e.leiras);
    return e;
}

QString EvesHonapokSql(const EvesEpites& e)
{
    // The select list follows the order of the names and the reader takes the columns by position,
    // so this order has to match postings::MoneyColumn.
    const QStringList& names = postings::moneyColumnNames();
    QStringList sums;
    QStringList outer;
    for (const QString& n : names) {
        const QString c = n.toLower();
        sums << u"(sum(k."_s + c + u")*10000)::int8 as "_s + c;
        outer << u"coalesce(a."_s + c + u", 0)"_s;
    }
    // The two placeholders of the date range stand before the criteria's, and the values have to
    // be bound in that order.
    return u"with m(ho) as (values (1), (2), (3), (4), (5), (6), (7), (8), (9), (10), (11), (12)), "
           "a as (select extract(month from k.datum)::int as ho, "_s
           + sums.join(u", "_s) + u" from konyveles k "_s
           + (e.partnerTabla ? u"left outer join ugyfel u on k.ugyfelid=u.id "_s : QString())
           + u"where k.datum >= ? and k.datum < ?"_s + (e.where.isEmpty() ? QString() : u"\n"_s + e.where)
           + u"\ngroup by 1) select m.ho, "_s + outer.join(u", "_s)
           + u" from m left outer join a on a.ho = m.ho order by m.ho"_s;
}

EvesLista EvesListaOlvasas(const QSqlDatabase& db, const EvesEpites& e, int ev, bool nyitoZaro)
{
    EvesLista l;
    // The opening balance is asked for without the criteria, so it would not fit the months of a
    // filtered list.
    l.nyitoZaro = nyitoZaro && !e.szurt;
    // The months and the opening balance from one snapshot, so that the closing row agrees
    // with the months above it.
    db::Transaction tx(db);
    // PostgreSQL accepts the isolation level only before the first query of the transaction.
    db::execText(db, u"set transaction isolation level repeatable read, read only"_s);
    QVariantList values{QDate(ev, 1, 1), QDate(ev + 1, 1, 1)};
    values.append(e.values);
    QSqlQuery q = db::exec(db, EvesHonapokSql(e), values);
    while (q.next()) {
        EvesSor s;
        s.HO = q.value(0).toInt();
        for (int i = 0; i < postings::MoneyColumnCount; ++i) {
            s.osszeg[size_t(i)] = Money::fromUnits(q.value(1 + i).toLongLong());
        }
        l.sorok.append(s);
    }
    if (l.nyitoZaro) {
        using namespace postings;
        const Money nyito = PenzkeszletEgyenleg(db, QString(), 0, ev, QDate(), 0);
        Money zaro = nyito;
        // With an opening of 1000, income of 500 and expense of 300 the closing is 1200; both
        // totals then come to 1500, as 1000 + 500 and 300 + 1200. The sum has to be taken while
        // the list holds only the months.
        for (const EvesSor& s : l.sorok) {
            zaro += s.osszeg[Bevetel] - s.osszeg[Kiadas];
        }
        EvesSor open;
        open.HO = NyitoHo;
        // The balance is entered in a detail column and in the total column alike, so that the
        // details of the row still add up to its total; the closing row does the same on the
        // expense side.
        open.osszeg[Bevegyeb2] = nyito;
        open.osszeg[Bevetel] = nyito;
        EvesSor close;
        close.HO = ZaroHo;
        close.osszeg[Kiaegyeb2] = zaro;
        close.osszeg[Kiadas] = zaro;
        l.sorok.prepend(open);
        l.sorok.append(close);
    }
    tx.commit();
    // Runs after the opening and closing rows were put in, since they count in the totals.
    for (const EvesSor& s : l.sorok) {
        for (int i = 0; i < postings::MoneyColumnCount; ++i) {
            l.osszesen[size_t(i)] += s.osszeg[size_t(i)];
        }
    }
    return l;
}

} // namespace reports
