/*
 * Builds the register's SQL from the filter, reads its rows, and deletes, hides or unhides
 * partners. PartnerSzuresFeltetel is the one source of the filter conditions: the list and the
 * count both use it, so they cover the same partners. Filter values travel beside the SQL as bound
 * parameters. Both deletes keep a fixed order inside one transaction: lock the rows, delete the
 * unreferenced, hide what is left.
 */
#include "partnernyilvrules.h"

#include "db/db.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace invoices {

namespace {

// Writes a PostgreSQL array literal, so a list of ids binds as one parameter: 3, 4, 5 becomes
// {3,4,5}. An empty list gives {}, which matches no row.
QString idArray(const QList<int>& ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (const int id : ids) {
        parts.append(QString::number(id));
    }
    return u"{"_s + parts.join(u',') + u"}"_s;
}

// A partner is referenced by a posting or an invoice.
const QString referenced =
    u"(exists (select 1 from konyveles k where k.ugyfelid = u.id) or exists (select 1 from szamla s where "
    "s.ugyfelid = u.id))"_s;

// Keeps ASCII digits only and at most nine of them, so "12-34a" becomes "1234" and the largest
// result, 999999999, still fits an int.
QString digits(const QString& typed)
{
    QString out;
    for (const QChar c : typed) {
        if (c.isDigit() && c.unicode() < 128) {
            out.append(c);
        }
    }
    return out.left(9);
}

} // namespace

common::FilterConditions PartnerSzuresFeltetel(const PartnerSzures& s)
{
    common::FilterConditions f;
    const QString from = digits(s.kodtol);
    const QString to = digits(s.kodig);
    // An empty box becomes an invalid QVariant, not 0, which keeps it distinct from a typed 0.
    common::RangeBound a{from.isEmpty() ? QVariant() : QVariant(from.toInt()), from, QString()};
    common::RangeBound b{to.isEmpty() ? QVariant() : QVariant(to.toInt()), to, QString()};
    common::SzuresTartomany(f, a, b, u"u.id"_s, u"ügyfélkód"_s);
    common::SzuresSzoveg(f, s.nev, s.nevMod, u"u.szlanev"_s, u"a név"_s);
    common::SzuresSzoveg(f, s.orszag, s.orszagMod, u"u.szlaorszag"_s, u"a számlázási címnél az ország"_s);
    common::SzuresSzoveg(f, s.irsz, s.irszMod, u"u.szlairsz"_s, u"a számlázási címnél az irányítószám"_s);
    common::SzuresSzoveg(f, s.varos, s.varosMod, u"u.szlavaros"_s, u"a számlázási címnél a város"_s);
    common::SzuresSzoveg(f, s.cim, s.cimMod, u"u.szlacim"_s, u"a számlázási cím"_s);
    common::SzuresSzoveg(f, s.adoszam, s.adoszamMod, u"u.adoszam"_s, u"az adószám"_s);
    common::SzuresSzoveg(f, s.euadoszam, s.euadoszamMod, u"u.euadoszam"_s, u"az EU adószám"_s);
    common::SzuresSzovegReszlet(f, s.megjegyzes, s.megjegyzesMod, u"u.megjegyzes"_s, u"a megjegyzés"_s);
    if (!(s.vevo && s.szallito && s.altalanos)) {
        // A null tipus is a general partner. In SQL null <> 'V' is not true, so without the "is
        // null" branch unticking customers would drop the general partners too.
        if (!s.vevo) {
            f.addSql(u" AND (u.tipus <> 'V' or u.tipus is null)"_s);
        }
        if (!s.szallito) {
            f.addSql(u" AND (u.tipus <> 'S' or u.tipus is null)"_s);
        }
        if (!s.altalanos) {
            f.addSql(u" AND u.tipus is not null"_s);
        }
        QString line = u"partner típusa szerint:"_s;
        if (s.vevo) {
            line += u" vevő,"_s;
        }
        if (s.szallito) {
            line += u" szállító,"_s;
        }
        if (s.altalanos) {
            line += u" általános,"_s;
        }
        f.leiras.append(line);
    }
    // Hidden is 'T' and active is null, the two values that the delete and unhide functions write.
    // Mind adds no condition.
    if (s.statusz == PartnerSzures::CsakAktiv) {
        f.addSql(u" AND u.rejtett is null"_s);
        f.leiras.append(u"csak aktív (nem rejtett) partnerek,"_s);
    } else if (s.statusz == PartnerSzures::CsakInaktiv) {
        f.addSql(u" AND u.rejtett = 'T'"_s);
        f.leiras.append(u"csak inaktív (rejtett) partnerek,"_s);
    }
    common::SzuresLeirasLezaras(f.leiras);
    return f;
}

// Anything but V and S counts as general, as in the CALCTIPUS sort expression below; both must
// keep the same words for the sort to match the text shown.
QString PartnerSorTipus(const PartnerSor& p)
{
    if (p.tipus == u"V") {
        return u"Vevő"_s;
    }
    if (p.tipus == u"S") {
        return u"Szállító"_s;
    }
    return u"Általános"_s;
}

PartnerLekerdezes
partnerLekerdezes(const PartnerSzures& s, bool megjegyzessel, const QString& field, const QString& direction)
{
    // Only these expressions can reach "order by": a field that is not a key falls back to the
    // name, so the caller's text never becomes SQL.
    static const QHash<QString, QString> orders{
        {u"ID"_s, u"u.id"_s},
        {u"SZLANEV"_s, u"u.szlanev"_s},
        {u"ADOSZAM"_s, u"u.adoszam"_s},
        {u"EUADOSZAM"_s, u"u.euadoszam"_s},
        {u"SZLAORSZAG"_s, u"u.szlaorszag"_s},
        {u"SZLAIRSZ"_s, u"u.szlairsz"_s},
        {u"SZLAVAROS"_s, u"u.szlavaros"_s},
        {u"SZLACIM"_s, u"u.szlacim"_s},
        {u"CALCTIPUS"_s, u"case u.tipus when 'V' then 'Vevő' when 'S' then 'Szállító' else 'Általános' end"_s},
    };
    const QString dir = direction.compare(u"DESC"_s, Qt::CaseInsensitive) == 0 ? u" desc"_s : u" asc"_s;
    // PostgreSQL puts nulls last when ascending and first when descending, hence the explicit
    // clause below. An unknown "foo" ascending gives "u.szlanev asc nulls first, u.id asc".
    const QString key = field.toUpper();
    // Empty values first, as the grid's own sort has them.
    QString order =
        orders.value(key, orders.value(u"SZLANEV"_s)) + dir
        + (key == u"ID"_s || key == u"CALCTIPUS"_s ? QString()
                                                   : (dir == u" desc"_s ? u" nulls last"_s : u" nulls first"_s));
    // The code breaks ties, so partners with equal names keep a fixed order between reads.
    if (key != u"ID"_s) {
        order += u", u.id"_s + dir;
    }
    const common::FilterConditions f = PartnerSzuresFeltetel(s);
    // The note's column is selected even when not wanted, as null, so the positions stay the same
    // for partnerSorOlvasas. One arg() call fills all three markers, so a "%" inside a condition
    // is not expanded again.
    return {u"select u.id, u.szlanev, u.adoszam, u.euadoszam, u.szlaorszag, u.szlairsz, u.szlavaros, "
            "u.szlacim, u.tipus, u.rejtett, u.buildno, %1 from ugyfel u where u.id > 0 %2 "
            "order by %3"_s.arg(megjegyzessel ? u"u.megjegyzes"_s : u"null"_s, f.sqlText(), order),
            f.values};
}

// Reads by position: the numbers follow the select list of partnerLekerdezes and must change with
// it. The query must already stand on a row.
PartnerSor partnerSorOlvasas(const QSqlQuery& q)
{
    PartnerSor p;
    p.id = q.value(0).toInt();
    p.szlanev = q.value(1).toString();
    p.adoszam = q.value(2).toString();
    p.euadoszam = q.value(3).toString();
    p.orszag = q.value(4).toString();
    p.irsz = q.value(5).toString();
    p.varos = q.value(6).toString();
    p.cim = q.value(7).toString();
    p.tipus = q.value(8).toString().trimmed();
    p.rejtett = q.value(9).toString() == u"T";
    p.buildno = q.value(10).toInt();
    p.megjegyzes = q.value(11).toString();
    return p;
}

int partnerDarab(const QSqlDatabase& db, const PartnerSzures& s)
{
    const common::FilterConditions f = PartnerSzuresFeltetel(s);
    return db::scalar(db, u"select count(*) from ugyfel u where u.id > 0 "_s + f.sqlText(), f.values).toInt();
}

QList<PartnerSor> PartnerNyilvantartas(const QSqlDatabase& db, const PartnerSzures& s, bool megjegyzessel)
{
    const PartnerLekerdezes l = partnerLekerdezes(s, megjegyzessel);
    QSqlQuery q = db::exec(db, l.sql, l.values);
    QList<PartnerSor> out;
    while (q.next()) {
        out.append(partnerSorOlvasas(q));
    }
    return out;
}

PartnerTorlesEredmeny PartnerTorles(const QSqlDatabase& db, int id)
{
    db::Transaction tx(db);
    // The row lock first: a posting or invoice that names the partner waits for it or
    // was saved before it, so the check below sees it.
    QSqlQuery lock = db::exec(db, u"select id from ugyfel where id = ? for update"_s, {id});
    if (!lock.next()) {
        return PartnerTorlesEredmeny::Nincs;
    }
    QSqlQuery deleted =
        db::exec(db, u"delete from ugyfel u where u.id = ? and not "_s + referenced + u" returning u.id"_s, {id});
    PartnerTorlesEredmeny result = PartnerTorlesEredmeny::Torolve;
    // The row is locked and known to exist, so getting no id back means that it is referenced.
    if (!deleted.next()) {
        db::exec(db, u"update ugyfel set rejtett = 'T' where id = ?"_s, {id});
        result = PartnerTorlesEredmeny::Elrejtve;
    }
    tx.commit();
    return result;
}

TomegesEredmeny PartnerTomegesTorles(const QSqlDatabase& db, const QList<int>& ids)
{
    TomegesEredmeny r;
    db::Transaction tx(db);
    const QString list = idArray(ids);
    // Locking in id order keeps two overlapping bulk runs from deadlocking on each other's rows.
    db::exec(db, u"select id from ugyfel where id = any(?::int[]) order by id for update"_s, {list});
    QSqlQuery deleted = db::exec(
        db, u"delete from ugyfel u where u.id = any(?::int[]) and not "_s + referenced + u" returning u.id"_s, {list});
    while (deleted.next()) {
        ++r.torolve;
    }
    // Deleted rows no longer match, so the whole list can be reused: of 3, 4, 5 with 4 referenced,
    // two are deleted and one is hidden. A referenced partner that was already hidden is counted
    // too.
    r.elrejtve = db::exec(db, u"update ugyfel set rejtett = 'T' where id = any(?::int[])"_s, {list}).numRowsAffected();
    tx.commit();
    return r;
}

int PartnerFelfedes(const QSqlDatabase& db, const QList<int>& ids)
{
    // Partners already visible are left out, so the result counts real changes only.
    return db::exec(db,
                    u"update ugyfel set rejtett = null where id = any(?::int[]) and rejtett is not null"_s,
                    {idArray(ids)})
        .numRowsAffected();
}

} // namespace invoices
