/*
 * Produces the monthly income statement of a year. The database does the sums and the running
 * result, EredmenyOlvasas turns its rows into EredmenySor values, and EredmenyOsszesites adds
 * these up to the yearly totals.
 */
#include "eredmeny.h"

#include "db/db.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace reports {

QString EredmenySql()
{
    // Amounts leave the database as whole ten-thousandths for Money::fromUnits, so 12.5 arrives as
    // 125000. The join starts from the fixed month list and the running sum is taken after it,
    // which is why a month without postings still gets its row.
    return u"with m(ho) as (values (1), (2), (3), (4), (5), (6), (7), (8), (9), (10), (11), (12)), "
           "a as (select extract(month from datum)::int as ho, "
           "sum(bevetel - bevegyeb2 - bevafa) as b, sum(kiadas - kiaegyeb2 - kiaafa - kiaberuh) as k "
           "from konyveles where datum >= ? and datum < ? group by 1) "
           "select m.ho, (coalesce(a.b, 0)*10000)::int8, (coalesce(a.k, 0)*10000)::int8, "
           "((coalesce(a.b, 0) - coalesce(a.k, 0))*10000)::int8, "
           "((sum(coalesce(a.b, 0) - coalesce(a.k, 0)) over (order by m.ho))*10000)::int8 "
           "from m left outer join a on a.ho = m.ho order by m.ho"_s;
}

QList<EredmenySor> EredmenyOlvasas(const QSqlDatabase& db, int ev)
{
    // The end of the range is excluded: for 2024 it runs from 1 January 2024 up to, but without, 1
    // January 2025.
    QSqlQuery q = db::exec(db, EredmenySql(), {QDate(ev, 1, 1), QDate(ev + 1, 1, 1)});
    QList<EredmenySor> sorok;
    while (q.next()) {
        EredmenySor s;
        s.HO = q.value(0).toInt();
        s.BEVETEL = Money::fromUnits(q.value(1).toLongLong());
        s.KIADAS = Money::fromUnits(q.value(2).toLongLong());
        s.HAVIEREDMENY = Money::fromUnits(q.value(3).toLongLong());
        s.EVESEREDMENY = Money::fromUnits(q.value(4).toLongLong());
        sorok.append(s);
    }
    return sorok;
}

EredmenyOsszesen EredmenyOsszesites(const QList<EredmenySor>& sorok)
{
    EredmenyOsszesen o;
    for (const EredmenySor& s : sorok) {
        o.SUMBEVETEL += s.BEVETEL;
        o.SUMKIADAS += s.KIADAS;
    }
    return o;
}

} // namespace reports
