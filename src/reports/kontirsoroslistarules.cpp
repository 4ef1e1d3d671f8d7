/*
 * Builds the filtered and sorted query behind the list of account-assignment lines, reads its rows
 * and totals them. kontirsorLekerdezes turns the criteria into a statement without order plus its
 * bound values, kontirsorSql adds the order, and kontirSorOlvasas turns a fetched record into a
 * KontirSor by column position. The totals come either from a second statement cut out of the
 * first or from rows already read, and both take their signs from kontirHozzaadando. A change to
 * the select list must be carried into the reader, and one to the opening of the from clause into
 * the aggregate.
 */
#include "kontirsoroslistarules.h"

#include "common/filters.h"
#include "db/db.h"
#include "kimutatas.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace reports {

namespace {

// The names come from their code tables beside the line; a code without its row leaves the
// name empty and the line in the list (a title criterion drops it, as it names the title).
const QString from = u" from konyvelestetel kt"
                     " join konyveles k on k.id = kt.fejid"
                     " left join ugyfel u on u.id = k.ugyfelid"
                     " left join jogcimek j on j.id = kt.jogcimkod"
                     " left join oszlopok o on o.id = kt.oszlopid"
                     " left join afakulcs a on a.id = kt.afakod"
                     " left join csoportok cs on cs.id = kt.csoport1"_s;

// Amounts as whole ten-thousandths: exact, and read without parsing decimal text.
const QString columns = u"select k.datum::date, k.bizonylatszam, k.ugyfelid, k.sorrend, k.bvagyk, u.szlanev, "
                        "kt.fejid, kt.id, (kt.netto*10000)::int8, (kt.afa*10000)::int8, (kt.brutto*10000)::int8, "
                        "kt.megjegyzes, kt.vtsz, kt.mennyiseg, j.megnevezes, o.megnevezes, a.rovidnev, "
                        "cs.megnevezes"_s;

// A field without an entry here gets an empty expression, so a name added to kontirsorRendezoMezok
// needs one too. SORREND is not among those sortable fields; it is here because the tie-break uses
// it.
const QHash<QString, QString>& sortExpressions()
{
    static const QHash<QString, QString> e = {
        {u"FEJID"_s, u"k.id"_s},
        {u"DATUM"_s, u"k.datum"_s},
        {u"BIZONYLATSZAM"_s, u"k.bizonylatszam"_s},
        {u"UGYFELNEV"_s, u"u.szlanev"_s},
        {u"CALCJOGCIM"_s, u"j.megnevezes"_s},
        {u"CALCOSZLOP"_s, u"o.megnevezes"_s},
        {u"CALCAFANEV"_s, u"a.rovidnev"_s},
        {u"NETTO"_s, u"kt.netto"_s},
        {u"AFA"_s, u"kt.afa"_s},
        {u"BRUTTO"_s, u"kt.brutto"_s},
        {u"MEGJEGYZES"_s, u"kt.megjegyzes"_s},
        {u"CALCCSOPORT"_s, u"cs.megnevezes"_s},
        {u"VTSZ"_s, u"kt.vtsz"_s},
        {u"MENNYISEG"_s, u"kt.mennyiseg"_s},
        {u"ID"_s, u"kt.id"_s},
        {u"SORREND"_s, u"k.sorrend"_s},
    };
    return e;
}

// Undoes the *10000 of the statements: 125000 is read back as 12.5. A null amount becomes zero,
// since toLongLong gives 0 for it.
Money units(const QVariant& v)
{
    return Money::fromUnits(v.toLongLong());
}

} // namespace

KontirsorLekerdezes kontirsorLekerdezes(const postings::PostingCriteria& c)
{
    KontirsorLekerdezes l;
    common::FilterConditions f;
    bool csakDatum = true;
    // The criteria of the posting and of the line are gathered by two separate calls, both made
    // before the || below. Written inside it, the second would be skipped, and its conditions
    // lost, whenever the first had set something.
    const bool head = postings::SzuresKonyvelesFej(c, f, csakDatum);
    common::FilterConditions lines;
    const bool line = postings::SzuresKonyvelesTetel(c, lines, u"kt"_s, u"j"_s);
    f.append(lines);
    l.szurt = head || line;
    l.csakDatumSzures = csakDatum && !line;
    // The text has to end with its where clause: kontirsorSql appends the order to it, and the
    // aggregate appends a group by.
    l.sql = columns + from + u" where k.id > 0\n"_s + f.sqlText();
    l.values = f.values;
    l.leiras = f.leiras;
    common::SzuresLeirasLezaras(l.leiras);
    l.bevetel = c.CBBevetel;
    l.kiadas = c.CBKiadas;
    return l;
}

const QStringList& kontirsorRendezoMezok()
{
    static const QStringList m = {u"FEJID"_s,
                                  u"DATUM"_s,
                                  u"BIZONYLATSZAM"_s,
                                  u"UGYFELNEV"_s,
                                  u"CALCJOGCIM"_s,
                                  u"CALCOSZLOP"_s,
                                  u"CALCAFANEV"_s,
                                  u"NETTO"_s,
                                  u"AFA"_s,
                                  u"BRUTTO"_s,
                                  u"MEGJEGYZES"_s,
                                  u"CALCCSOPORT"_s,
                                  u"VTSZ"_s,
                                  u"MENNYISEG"_s,
                                  u"ID"_s};
    return m;
}

// ID in any letter case is brought to upper case, so that the comparison below recognises it and
// leaves the tie-break list empty.
QString kontirsorRendezes(const QString& mezo, const QString& irany)
{
    // DATUM, SORREND, FEJID, ID break the ties; nothing follows the line's own ID. The
    // posting's ID stands for FEJID, so the rebuild's order reads the date index.
    const QString field = mezo.toUpper() == u"ID"_s ? u"ID"_s : mezo;
    const Rendezes r{kontirsorRendezoMezok(),
                     u"DATUM"_s,
                     field == u"ID"_s ? QStringList{} : QStringList{u"DATUM"_s, u"SORREND"_s, u"FEJID"_s, u"ID"_s},
                     [](const QString& f) { return sortExpressions().value(f); }};
    return u" order by "_s + r.orderBy(field, irany);
}

QString kontirsorSql(const KontirsorLekerdezes& l, const QString& mezo, const QString& irany)
{
    return l.sql + kontirsorRendezes(mezo, irany);
}

// The indexes follow the order of the select list in columns, 0 to 17; a column inserted there
// shifts those after it here.
KontirSor kontirSorOlvasas(const QSqlQuery& q)
{
    KontirSor r;
    r.datum = q.value(0).toDate();
    r.bizonylatszam = q.value(1).toString();
    r.ugyfelid = q.value(2).toInt();
    r.sorrend = q.value(3).toInt();
    r.bvagyk = q.value(4).toString();
    r.ugyfelnev = q.value(5).toString();
    r.fejid = q.value(6).toInt();
    r.id = q.value(7).toInt();
    r.netto = units(q.value(8));
    r.afa = units(q.value(9));
    r.brutto = units(q.value(10));
    r.megjegyzes = q.value(11).toString();
    r.vtsz = q.value(12).toString();
    // A null quantity stays unset, so the list can tell it from a stored 0; the totals count it as
    // 0.
    if (!q.value(13).isNull()) {
        r.mennyiseg = q.value(13).toDouble();
    }
    r.jogcim = q.value(14).toString();
    r.oszlop = q.value(15).toString();
    r.afanev = q.value(16).toString();
    r.csoport = q.value(17).toString();
    return r;
}

// With both directions on, or neither, only "B" is added. With expense alone the second half is
// true for whatever direction the line has, so the sums come out positive.
bool kontirHozzaadando(const QString& bvagyk, bool bevetel, bool kiadas)
{
    return bvagyk == u"B"_s || (!bevetel && kiadas);
}

KontirOsszesen kontirOsszesites(const QSqlDatabase& d, const KontirsorLekerdezes& l)
{
    // The statement's own FROM and WHERE; the name tables it does not read are left out by
    // the server (left joins on their keys).
    const qsizetype at = l.sql.indexOf(u" from konyvelestetel kt"_s);
    // The search text must match the start of from word for word, as everything after it is reused
    // here. The new select list holds no placeholders, so the same bound values fit. Grouping by
    // direction returns one record per direction with unsigned sums, and the loop signs them: 1000
    // of income and 300 of expense give 700, while a build of expense alone gives 300.
    QSqlQuery q = db::exec(d,
                           u"select k.bvagyk, count(*), coalesce(sum((kt.netto*10000)::int8),0), "
                           "coalesce(sum((kt.afa*10000)::int8),0), coalesce(sum((kt.brutto*10000)::int8),0), "
                           "coalesce(sum(kt.mennyiseg),0)"_s
                               + l.sql.mid(at) + u" group by k.bvagyk"_s,
                           l.values);
    KontirOsszesen o;
    while (q.next()) {
        const int sign = kontirHozzaadando(q.value(0).toString(), l.bevetel, l.kiadas) ? 1 : -1;
        o.count += q.value(1).toInt();
        const Money netto = units(q.value(2));
        const Money afa = units(q.value(3));
        const Money brutto = units(q.value(4));
        o.netto += sign > 0 ? netto : -netto;
        o.afa += sign > 0 ? afa : -afa;
        o.brutto += sign > 0 ? brutto : -brutto;
        o.mennyiseg += sign * q.value(5).toDouble();
    }
    return o;
}

// Applies the same sign rule line by line, so no database is needed. It must stay in step with the
// aggregate above, including a missing quantity counted as 0.
KontirOsszesen kontirOsszesites(const QList<KontirSor>& rows, bool bevetel, bool kiadas)
{
    KontirOsszesen o;
    for (const KontirSor& r : rows) {
        const bool add = kontirHozzaadando(r.bvagyk, bevetel, kiadas);
        ++o.count;
        o.netto += add ? r.netto : -r.netto;
        o.afa += add ? r.afa : -r.afa;
        o.brutto += add ? r.brutto : -r.brutto;
        o.mennyiseg += (add ? 1 : -1) * r.mennyiseg.value_or(0);
    }
    return o;
}

// The longer label belongs to the one case where the total is a difference by choice of both
// directions; a single direction, or none, gets the plain one.
QString kontirOsszesenFelirat(bool bevetel, bool kiadas)
{
    return bevetel && kiadas ? u"Összesen (bevétel-kiadás):"_s : u"Összesen:"_s;
}

QString kontirsorFejlec(int count)
{
    return u"Kontírsorok listája ("_s + QString::number(count) + u" sor)"_s;
}

} // namespace reports
