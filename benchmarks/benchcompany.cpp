/*
 * Starts the program on a throw-away folder and fills its first company with a repeatable year of
 * books, computed in SQL from series numbers instead of drawn at random. The settings have to be
 * in place before the company is started, the year is then written over the connection passed in,
 * and the instance is stopped last, found again by the same folder. Partners, postings and
 * invoices refer to each other through ids worked out from the highest ids found beforehand, so
 * rows already in the tables are left alone.
 */
#include "benchcompany.h"

#include "common/settings.h"
#include "companies.h"
#include "companyentry.h"
#include "connections.h"
#include "db/db.h"
#include "localinstance/localinstance.h"
#include "session.h"
#include "settings/settings.h"
#include "startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace bench {

namespace {

// The day of the year (0 = 1 January 2024) of posting g: the first postingsOnBusyDay on the
// busy day, the others round the remaining 365 days.
QString dayOf(const QString& g)
{
    // The others step over the busy day by adding 1 from day 165 on: posting 300 falls on day 165,
    // 301 on day 0, 465 on day 164, 466 on day 166 and 665 on day 365, which is 31 December of the
    // leap year.
    return u"(case when %1 <= %2 then %3 else (%1 - %2 - 1) % 365 + case when (%1 - %2 - 1) % 365 >= %3 "
           "then 1 else 0 end end)"_s.arg(g)
               .arg(postingsOnBusyDay)
               .arg(busyDayOfYear);
}

// Gives the highest id in use, or 0 for an empty table, and not the next free one: the callers add
// series numbers starting at 1.
qint64 nextId(const QSqlDatabase& db, const QString& table)
{
    return db::scalar(db, u"select coalesce(max(id), 0) from "_s + db::plainName(table)).toLongLong();
}

// Rows inserted with explicit ids do not advance the table's id sequence, so a later ordinary
// insert could draw an id already taken. After setval to the highest id the next one drawn is that
// id + 1.
void moveIdentityPast(const QSqlDatabase& db, const QString& table)
{
    db::execText(
        db, u"select setval(pg_get_serial_sequence('%1', 'id'), (select max(id) from %1))"_s.arg(db::plainName(table)));
}

} // namespace

void prepareEnvironment(const QString& folder)
{
    // A QTemporaryDir is open to its owner only; this lets other accounts enter and read it too,
    // while writing stays with the owner.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    // Both variables have to be set before the first Settings::write below, so that the values
    // land in the ini files of this folder.
    qputenv("STELVARODNIK_MACHINE_INI", (folder + u"/gep.ini"_s).toLocal8Bit());
    qputenv("STELVARODNIK_USER_INI", (folder + u"/felhasznalo.ini"_s).toLocal8Bit());
    platform::Settings::write(false, QString(), u"Adatmappa"_s, folder + u"/adat"_s);
    platform::Settings::write(true, u"Beállítások"_s, u"Frissítések keresése"_s, u"0"_s);
    platform::Settings::write(true, u"Rendszeruzenet"_s, u"Rendszeruzenetek engedelyezese"_s, u"0"_s);
    // The repository's data folder stands for the program folder ("irsz.dat").
    platform::Settings::write(false, QString(), u"Program útvonala"_s, QStringLiteral(STELVARODNIK_SOURCE_DIR "/data"));
    QDir().mkpath(folder + u"/adat"_s);
    // The data folder gets the same rights as its parent, which can only be done once mkpath has
    // created it.
    QFile::setPermissions(folder + u"/adat"_s, QFile::permissions(folder));
}

bool startCompany(Session& session, TDataModule1& dm)
{
    core::StartupHooks hooks;
    // The company record is saved first, because the database name that comes back from saving is
    // needed to create the company's database. The saved id is the hook's result.
    hooks.firstCompanyEditor = [&](Session& s) {
        core::CompanyEdit e;
        e.name = u"Mérés Kft."_s;
        const core::CompanySaveResult r = core::CegAdatmentes(dm.RendszerConnection(), e, s.FelhasznaloID);
        core::UjCegLetrehozas(s, dm.RendszerConnection(), e, r.adatbazis, nullptr, u"bench_uj_"_s);
        return r.mentettId;
    };
    hooks.companyEntry = [](Session& s) { return core::Cegbelepes(s, nullptr); };
    return core::ProgramInditas({}, session, hooks, nullptr) == core::StartupResult::Ok;
}

void generateYear(const QSqlDatabase& c, QTextStream& out)
{
    QElapsedTimer fill;
    fill.start();
    // The three bases are read before anything is inserted. Since invoice ids are base + g / 5,
    // the postings can already name invoices that are inserted only after them.
    const qint64 partner = nextId(c, u"ugyfel"_s);
    const qint64 invoice = nextId(c, u"szamla"_s);
    const qint64 posting = nextId(c, u"konyveles"_s);
    db::execText(c,
                 u"insert into ugyfel (id, szlanev, szlaorszag, szlairsz, szlavaros, szlacim, adoszam, tipus) "
                 "select %1 + g, 'Partner ' || lpad(g::text, 4, '0') || ' Kft.', 'HU', '1111', 'Budapest', "
                 "'Fő utca ' || g, lpad(g::text, 8, '1') || '-2-41', case when g % 2 = 0 then 'V' else 'S' end "
                 "from generate_series(1, 2000) g"_s.arg(partner));

    // Every fifth posting settles invoice g / 5: even invoices are outgoing ("K", settled as
    // income), odd ones incoming; a third of them paid in cash at the cash desk.
    const QString g = u"g"_s;
    // Posting 10 settles invoice 2: an even number, so type K and income, with n = 3 giving 1200 +
    // 324 = 1524, paid through place 2 because 2 % 3 is not 0. Posting 15 settles invoice 3: type
    // B and expense, n = 2, 800 + 216 = 1016, in cash at place 1. Postings not divisible by 5 are
    // of type E and keep 0 as partner and invoice id, which the invoice insert below relies on to
    // leave them out.
    db::execText(
        c,
        u"insert into konyveles (id, tipus, datum, afaesed, bizonylatszam, megnevezes, ugyfelid, penzintezetid, "
        "pvagyb, bvagyk, netto, afa, brutto, bevetel, kiadas, bevert, bevafa, kiaanyag, kiaafa, szamlaid) "
        "select %1 + g, tipus, datum, datum, 'P-' || g, "
        "case when settles then case when tipus = 'K' then 'Vevő számla kiegyenlítése' "
        "else 'Szállítói számla kiegyenlítése' end else 'Esemény ' || lpad((g % 400)::text, 3, '0') end, "
        "case when settles then %2 + 1 + (g / 5) % 2000 else 0 end, place, "
        "case when place = 1 then 'P' else 'B' end, bvagyk, 400 * n, 108 * n, 508 * n, "
        "case when bvagyk = 'B' then 508 * n else 0 end, case when bvagyk = 'K' then 508 * n else 0 end, "
        "case when bvagyk = 'B' then 400 * n else 0 end, case when bvagyk = 'B' then 108 * n else 0 end, "
        "case when bvagyk = 'K' then 400 * n else 0 end, case when bvagyk = 'K' then 108 * n else 0 end, "
        "case when settles then %3 + g / 5 else 0 end "
        "from (select g, date '2024-01-01' + %4 as datum, case when g % 2 = 0 then 3 else 2 end as n, "
        "g % 5 = 0 as settles, "
        "case when g % 5 <> 0 then 'E' when (g / 5) % 2 = 0 then 'K' else 'B' end as tipus, "
        "case when g % 5 <> 0 then case when g % 3 = 0 then 'K' else 'B' end "
        "when (g / 5) % 2 = 0 then 'B' else 'K' end as bvagyk, "
        "case when g % 5 = 0 then case when (g / 5) % 3 = 0 then 1 else 2 end "
        "when g % 5 < 3 then 1 else 2 end as place "
        "from generate_series(1, 100000) g) p"_s.arg(
            QString::number(posting), QString::number(partner), QString::number(invoice), dayOf(g)));
    // 2 or 3 lines a posting: 250 000 in all.
    db::execText(c,
                 u"insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
                 "select k.id, case when k.bvagyk = 'B' then 6 else 13 end, case when k.bvagyk = 'B' then 1 else 5 "
                 "end, 1, 400, 108, 508 from konyveles k, generate_series(1, (k.brutto / 508)::int) s "
                 "where k.id > %1 order by k.id, s"_s.arg(posting));
    // The invoices the postings settle, issued up to a week before the settlement.
    db::execText(
        c,
        u"insert into szamla (id, tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, kiegyenlites, "
        "afaesed, fizmodkod, netto, afa, brutto, kiegyenlitve) "
        "select k.szamlaid, case when k.bvagyk = 'B' then 'K' else 'B' end, k.ugyfelid, "
        "'SZ-' || (k.szamlaid - %1), greatest(k.datum - ((k.szamlaid % 8) * interval '1 day'), "
        "date '2024-01-01'), greatest(k.datum - ((k.szamlaid % 8) * interval '1 day'), date '2024-01-01'), "
        "k.datum + interval '8 days', k.datum, k.datum, case when k.penzintezetid = 1 then 1 else 2 end, "
        "k.netto, k.afa, k.brutto, k.brutto from konyveles k where k.id > %2 and k.szamlaid > 0"_s.arg(invoice)
            .arg(posting));
    // The lines are not in this list because their insert leaves the id to the database.
    for (const QString& t : {u"ugyfel"_s, u"szamla"_s, u"konyveles"_s}) {
        moveIdentityPast(c, t);
    }
    // Refreshes the planner's statistics after the bulk load, so that later timings do not rest on
    // plans made for nearly empty tables. PostgreSQL refuses vacuum inside a transaction block, so
    // the connection must not have one open here.
    db::execText(c, u"vacuum analyze"_s);
    out << "generated 100 000 postings, 250 000 lines, 2 000 partners, 20 000 invoices in " << fill.elapsed() << " ms"
        << Qt::endl;
}

void stopInstance(const QString& folder)
{
    // The subfolder has to match the data folder set in prepareEnvironment.
    platform::LocalInstance li(folder + u"/adat"_s, u"KALVORINTA"_s);
    li.stop();
}

} // namespace bench
