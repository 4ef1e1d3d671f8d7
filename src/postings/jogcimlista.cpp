/*
 * Turns the filter criteria into SQL conditions and reads the title list with them. JogcimSzures
 * produces the condition text, its bound values and the description lines together, and both the
 * list and the count append that text to the same base statement, so they agree on which titles
 * match. JogcimListaRendezes adds the order last, for the list only. Rows are read by column
 * position, which ties the select list to jogcimListaSorOlvasas.
 */
#include "jogcimlista.h"

#include "common/amounts.h"
#include "db/db.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace postings {

// Keeps the entries of the two check lists and only unticks them, so they need not be read from
// the database again. The values set here have to match the member defaults in the struct.
void JogcimSzuresFeltetelek::SzuresTorlese()
{
    gyorskod.clear();
    gyorskodszurmod = common::Pontosan;
    megnevezes.clear();
    megnevezesszurmod = common::Kezdodik;
    penzmozgas = 2;
    statusz = 2;
    for (auto& r : OszlopokCsop) {
        r.Kijelolt = false;
    }
    for (auto& r : AfakulcsCsop) {
        r.Kijelolt = false;
    }
    // The default has to be negative, because 0 is a real criterion that looks for titles at zero
    // percent.
    AfaSzazalekSzures = -1;
}

common::TSzuresCsopArray JogcimOszlopCsoport(const QSqlDatabase& db)
{
    return common::CsoportListaFeltoltes(
        db, u"oszlopok"_s, u"belsonev not like '%AFA'"_s, u"tipus, sorrend"_s, u"id"_s, u"megnevezes"_s, false);
}

common::TSzuresCsopArray JogcimAfakulcsCsoport(const QSqlDatabase& db)
{
    return common::CsoportListaFeltoltes(
        db, u"afakulcs"_s, QString(), u"kulcs desc, hosszunev"_s, u"id"_s, u"hosszunev"_s, true);
}

// Conditions with a placeholder carry their value in the same call, which keeps the values in the
// order of the question marks. Each condition starts with AND and relies on the base statement
// already having a where clause.
common::FilterConditions JogcimSzures(const JogcimSzuresFeltetelek& c)
{
    common::FilterConditions f;
    common::SzuresSzoveg(f, c.gyorskod, c.gyorskodszurmod, u"j.gyorskod"_s, u"a gyorskód"_s);
    common::SzuresSzoveg(f, c.megnevezes, c.megnevezesszurmod, u"j.megnevezes"_s, u"a megnevezés"_s);
    // Only 0 and 1 restrict the list; any other value adds neither a condition nor a description
    // line. The test also keeps the index into PenzmozgasElemek in range.
    if (c.penzmozgas == 0 || c.penzmozgas == 1) {
        f.addSql(u" AND j.bvagyk = ?"_s, {c.penzmozgas == 0 ? u"B"_s : u"K"_s});
        f.leiras << PenzmozgasElemek[c.penzmozgas] + u","_s;
    }
    if (c.statusz == 0) {
        f.addSql(u" AND j.rejtett IS NULL"_s);
        f.leiras << StatuszElemek[0] + u","_s;
    } else if (c.statusz == 1) {
        f.addSql(u" AND j.rejtett = 'T'"_s);
        f.leiras << StatuszElemek[1] + u","_s;
    }
    common::SzuresCsoport(f, c.OszlopokCsop, u"j.oszlopid"_s, u"érintett stelvarodnik oszlop"_s);
    common::SzuresCsoport(f, c.AfakulcsCsop, u"j.afakod"_s, u"ÁFA kulcs"_s);
    if (c.AfaSzazalekSzures >= 0) {
        // KULCS is a float: compared rounded to two decimals, never for exact equality.
        const QString v = QString::number(c.AfaSzazalekSzures, 'f', 2);
        f.addSql(
            c.AfaSzazalekSzures == 0
                ? u" AND (j.afakod = 0 OR j.afakod IN (select id from afakulcs where round(kulcs::numeric, 2) = ?::numeric))"_s
                : u" AND j.afakod IN (select id from afakulcs where round(kulcs::numeric, 2) = ?::numeric)"_s,
            {v});
        f.leiras << common::OsszegFormazas(2, c.AfaSzazalekSzures) + u"%-os ÁFA kulcsok,"_s;
    }
    return f;
}

const QString& JogcimListaAlap()
{
    // The closing 1 = 1 lets every filter condition begin with AND. The VAT key is a left join so
    // that titles without one stay listed with an empty name, while the inner join drops a title
    // whose column does not exist. New columns belong at the end, since rows are read by index.
    static const QString sql =
        u"select j.id, j.gyorskod, j.megnevezes, j.bvagyk, j.oszlopid, j.afakod, o.megnevezes as oszlopnev, j.rejtett, "
        "case when j.bvagyk = 'B' then 'Bevétel' else 'Kiadás' end as calcbvagyk, "
        "coalesce(a.hosszunev, '') as calcafakulcsnev "
        "from jogcimek j join oszlopok o on o.id = j.oszlopid left join afakulcs a on a.id = j.afakod where 1 = 1"_s;
    return sql;
}

JogcimLista JogcimListaOlvasas(const QSqlDatabase& db,
                               const JogcimSzuresFeltetelek& c,
                               const QString& rendezesMezo,
                               const QString& rendezesIrany)
{
    JogcimLista lista;
    const common::FilterConditions f = JogcimSzures(c);
    // The order clause binds no values, so the filter's values alone fill the placeholders.
    QSqlQuery q =
        db::exec(db, JogcimListaAlap() + f.sqlText() + JogcimListaRendezes(rendezesMezo, rendezesIrany), f.values);
    while (q.next()) {
        lista.sorok.append(jogcimListaSorOlvasas(q));
    }
    lista.leiras = f.leiras;
    // The description is closed only here, after the last condition has added its line;
    // jogcimDarab needs no description and skips this.
    common::SzuresLeirasLezaras(lista.leiras);
    return lista;
}

JogcimListaSor jogcimListaSorOlvasas(const QSqlQuery& q)
{
    // The indexes follow the select list of JogcimListaAlap. The one-letter codes are trimmed
    // before use, so padding from the database cannot spoil the comparison with T.
    JogcimListaSor s;
    s.ID = q.value(0).toInt();
    s.GYORSKOD = q.value(1).toString();
    s.MEGNEVEZES = q.value(2).toString();
    s.BVAGYK = q.value(3).toString().trimmed();
    s.OSZLOPID = q.value(4).toInt();
    s.AFAKOD = q.value(5).toInt();
    s.OSZLOPNEV = q.value(6).toString();
    s.REJTETT = q.value(7).toString().trimmed() == u"T"_s;
    s.CALCBVAGYK = q.value(8).toString();
    s.CALCAFAKULCSNEV = q.value(9).toString();
    return s;
}

int jogcimDarab(const QSqlDatabase& db, const JogcimSzuresFeltetelek& c)
{
    const common::FilterConditions f = JogcimSzures(c);
    // Counts over the complete base statement instead of the title table, so titles dropped by its
    // join are missing from the count as well.
    return db::scalar(db, u"select count(*) from ("_s + JogcimListaAlap() + f.sqlText() + u") lista"_s, f.values)
        .toInt();
}

// The result is put into the statement as text and cannot be bound, so field and direction are
// both reduced to fixed words. An unknown field sorts by name, and anything but DESC sorts
// ascending.
QString JogcimListaRendezes(const QString& field, const QString& irany)
{
    static const QStringList fields = {
        u"GYORSKOD"_s, u"MEGNEVEZES"_s, u"CALCBVAGYK"_s, u"OSZLOPNEV"_s, u"CALCAFAKULCSNEV"_s, u"ID"_s};
    const QString f = fields.contains(field.toUpper()) ? field.toUpper() : u"MEGNEVEZES"_s;
    const QString dir = irany.compare(u"DESC"_s, Qt::CaseInsensitive) == 0 ? u"DESC"_s : u"ASC"_s;
    // Real columns are named with their table alias, because megnevezes exists in both joined
    // tables. The two calculated fields have no table and are sorted by their select alias in
    // lower case.
    const QString expr = f == u"OSZLOPNEV"_s    ? u"o.megnevezes"_s
                         : f == u"MEGNEVEZES"_s ? u"j.megnevezes"_s
                         : f == u"ID"_s         ? u"j.id"_s
                         : f == u"GYORSKOD"_s   ? u"j.gyorskod"_s
                                                : f.toLower();
    // The id settles equal values, so the order is the same at each reading. OSZLOPNEV with desc
    // gives: order by o.megnevezes DESC, j.id DESC.
    return u" order by "_s + expr + u' ' + dir + u", j.id "_s + dir;
}

} // namespace postings
