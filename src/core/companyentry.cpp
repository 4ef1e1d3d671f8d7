/*
 * Takes a user into a company: the database name comes from the cegek row, that database is opened
 * or created, its schema is checked, and its indexes are rebuilt when that is due. Each step can
 * refuse the entry, and the session's dates and periods change only after all of them have passed.
 * The maintenance functions keep their state in the company's own settings, as day numbers taken
 * from the server's clock, so workstations can compare them.
 */
#include "companyentry.h"

#include "common/amounts.h"
#include "common/settings.h"
#include "companies.h"
#include "connections.h"
#include "db/db.h"
#include "dbcreate.h"
#include "messages/messages.h"
#include "rights.h"
#include "schema/schemaupgrade.h"
#include "session.h"

#include <QDate>
#include <QStringList>

#include <cmath>

namespace core {
namespace {

// Both keys hold a dateTimeText value. "0" means never checked for the first, and no rebuild in
// progress for the second.
const QString lastCheck = QStringLiteral("Index last check");
const QString rebuildNow = QStringLiteral("Index rebuild now");

void say(platform::StatusLine* label, const QString& text)
{
    if (label) {
        label->setText(text);
    }
}

double storedTime(const QSqlDatabase& company, const QString& key)
{
    return common::ValosSzamOlvasas(common::CegBeallitasOlvas(company, key, QStringLiteral("0")));
}

// Both values are in days. Stored 45000 is not yet due at 45030 but is at 45030.5; a stored time
// far ahead of the clock, such as 45100 at 45000, is due as well, so it cannot put maintenance off
// until that day comes.
bool due(double stored, double now)
{
    return stored == 0 || std::fabs(now - stored) > 30;
}

} // namespace

// 86400000 is the number of milliseconds in a day: 1 January 1900, 06:00 gives 2 + 0.25 = 2.25.
double dateTimeNumber(const QDateTime& t)
{
    const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(t.date())) + double(t.time().msecsSinceStartOfDay()) / 86400000.0;
}

QString dateTimeText(const QDateTime& t)
{
    // Eight decimals resolve just under a millisecond (0.864 ms).
    return QString::number(dateTimeNumber(t), 'f', 8);
}

QDateTime serverTime(const QSqlDatabase& conn)
{
    // PostgreSQL fixes localtimestamp at the start of the transaction, so calls inside one long
    // transaction would all return the same time.
    const QVariant v = db::scalar(conn, QStringLiteral("select localtimestamp"));
    return v.toDateTime();
}

bool IndexBovitmenyHasznalhato(const QSqlDatabase& company)
{
    try {
        // Failure is ignored here because the queries below find out what is really there.
        db::execText(company, QStringLiteral("create extension if not exists pgstattuple"));
    } catch (const db::DbError&) {
        // only a superuser may install it
    }
    bool installed = false;
    bool usable = false;
    QString database;
    QString login;
    try {
        installed =
            db::scalar(company, QStringLiteral("select count(*) from pg_extension where extname = 'pgstattuple'"))
                .toInt()
            > 0;
        // The pg_depend join accepts only a pgstatindex that belongs to the extension, not a
        // namesake; coalesce turns "no such function" into false.
        usable =
            installed
            && db::scalar(company,
                          QStringLiteral("select coalesce(bool_or(has_function_privilege(p.oid, 'execute')), false) "
                                         "from pg_proc p join pg_depend d on d.objid = p.oid and d.deptype = 'e' "
                                         "join pg_extension e on e.oid = d.refobjid and e.extname = 'pgstattuple' "
                                         "where p.proname = 'pgstatindex'"))
                   .toBool();
        QSqlQuery q = db::exec(company, QStringLiteral("select current_database(), current_user"));
        if (q.next()) {
            database = q.value(0).toString();
            login = q.value(1).toString();
        }
    } catch (const db::DbError&) {
        return false;
    }
    if (usable) {
        return true;
    }
    QString t = QStringLiteral("Az adatbázis-optimalizálás ebben a cégben ki van kapcsolva, mert hiányzik hozzá:");
    if (!installed) {
        t +=
            QStringLiteral("\r- a pgstattuple bővítmény a céges adatbázisban (") + database
            + QStringLiteral("). A program bejelentkezése nem telepítheti: egy PostgreSQL rendszergazdának (superuser) "
                             "kell telepítenie minden céges adatbázisban: CREATE EXTENSION pgstattuple;");
    }
    // This line appears in both cases, since installing the extension does not by itself let an
    // ordinary login execute its functions.
    t += QStringLiteral("\r- a program bejelentkezésének (") + login
         + QStringLiteral(") joga a bővítmény használatához: GRANT pg_stat_scan_tables TO ")
         + db::quoteIdentifier(login) + u';';
    t += QStringLiteral("\rA program addig is rendben működik, csak az indexek újraépítése marad el.");
    platform::messages().information(t);
    return false;
}

int IndexOptimalizalas(const QSqlDatabase& company, platform::StatusLine* label)
{
    say(label, QStringLiteral("Adatoptimalizálás vizsgálat"));
    try {
        // A rebuild of a large index may outlast the configured statement limit; the reset below
        // restores it.
        db::execText(company, QStringLiteral("set statement_timeout = 0"));
    } catch (const db::DbError&) {
    }
    // Written before the work, so a listing that fails or a missing extension is not met again at
    // every entry, only when the next check falls due.
    common::CegBeallitasIr(company, lastCheck, dateTimeText(serverTime(company)));

    QStringList indexes;
    try {
        // The leaf fragmentation comes from pgstattuple; without it nothing is listed.
        if (IndexBovitmenyHasznalhato(company)) {
            // The materialized part keeps pgstatindex, which raises an error on other index types,
            // to b-trees that passed the cheap filter. relpages is only the planner's estimate, so
            // the measured leaf_pages is tested again: an index of 120 pages with 95 leaf pages is
            // dropped.
            QSqlQuery q = db::exec(
                company,
                QStringLiteral("with big as materialized ("
                               " select c.oid, c.relname as indexname, t.relname as tablename"
                               " from pg_index i join pg_class c on c.oid = i.indexrelid"
                               " join pg_class t on t.oid = i.indrelid"
                               " join pg_namespace n on n.oid = c.relnamespace"
                               " join pg_am am on am.oid = c.relam"
                               " where n.nspname = current_schema() and am.amname = 'btree' and c.relpages >= 100) "
                               "select b.indexname, b.tablename, s.leaf_fragmentation from big b, "
                               "lateral pgstatindex(b.oid) s "
                               "where s.leaf_pages >= 100 and s.leaf_fragmentation >= 30 "
                               "order by s.leaf_fragmentation desc, b.tablename, b.indexname"));
            while (q.next()) {
                indexes << q.value(0).toString();
            }
        }
    } catch (const db::DbError&) {
        indexes.clear();
    }
    for (const QString& index : indexes) {
        // Renewed before each index, so the mark's age covers one index and not the whole run:
        // with three indexes of 3 minutes each it never gets older than about 3 minutes.
        common::CegBeallitasIr(company, rebuildNow, dateTimeText(serverTime(company)));
        try {
            // The list holds only indexes of the current schema, so the name needs quoting but no
            // schema.
            db::execText(company, QStringLiteral("REINDEX INDEX ") + db::quoteIdentifier(index));
        } catch (const db::DbError&) {
        }
    }
    try {
        db::execText(company, QStringLiteral("reset statement_timeout"));
    } catch (const db::DbError&) {
    }
    if (!indexes.isEmpty()) {
        common::CegBeallitasIr(company, rebuildNow, QStringLiteral("0"));
    }
    return int(indexes.size());
}

bool IndexKarbantartas(const QSqlDatabase& company, platform::StatusLine* label)
{
    say(label, QStringLiteral("Adatbázis optimalizálás"));
    // An entry that is not due ends here, without touching the lock or the mark.
    if (!due(storedTime(company, lastCheck), dateTimeNumber(serverTime(company)))) {
        return true;
    }
    const db::AdvisoryLock lock = db::AdvisoryLock::tryLock(company, indexMaintenanceLock);
    if (!lock.held()) {
        platform::messages().warning(MasikOptimalizal);
        return false;
    }

    // Another workstation may have finished while this one waited for the lock.
    const double now = dateTimeNumber(serverTime(company));
    if (!due(storedTime(company, lastCheck), now)) {
        return true;
    }
    const double mark = storedTime(company, rebuildNow);
    if (mark != 0) {
        say(label, QStringLiteral("Várakozás más felhasználó tevékenységére"));
        // 1/288 day is 5 minutes. A mark of 45000.500 refuses the entry at 45000.502 (2.9 minutes)
        // but not at 45000.504 (5.8 minutes): an older mark is taken as left by a run that broke
        // off, and the rebuild starts anew.
        if (std::fabs(now - mark) <= 1.0 / 288) {
            platform::messages().warning(MasikOptimalizal);
            return false;
        }
    }
    IndexOptimalizalas(company, label);
    return true;
}

bool Cegbelepes(Session& s, platform::StatusLine* label, CompanyEntryInfo* info)
{
    TDataModule1& dm = dataModule();
    QString cegnev;
    QString adatbazis;
    try {
        QSqlQuery q = db::exec(
            dm.RendszerConnection(), QStringLiteral("select cegnev, adatbazis from cegek where id = ?"), {s.CegID});
        if (q.next()) {
            cegnev = q.value(0).toString();
            adatbazis = q.value(1).toString();
        }
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
        return false;
    }
    // Covers both a company row that is gone and one without a database name.
    if (adatbazis.isEmpty()) {
        platform::messages().warning(QStringLiteral("A céges adatbázis nem található!"));
        return false;
    }
    if (!core::AdatbazisMegnyitasVagyLetrehozas(dm.mainName(), adatbazis, label, s)) {
        return false;
    }
    // Fetched only now, because the opening above closes and reconnects the connection of this
    // name.
    const QSqlDatabase company = dm.MainConnection();
    if (!schema::CegesAdatbazisEllenorzes(company, label, true, s)) {
        return false;
    }
    try {
        // A take-over that never committed: the user is told, the company still opens.
        if (!common::CegBeallitasOlvas(company, AtvetelFolyamatban, QString()).isEmpty()) {
            platform::messages().warning(FelbeszakadtAtvetel);
        }
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
        return false;
    }
    try {
        if (!IndexKarbantartas(company, label)) {
            return false;
        }
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
        return false;
    }

    // These defaults follow the workstation's clock, unlike the maintenance times. An entry on 17
    // May 2024 sets both periods to 1 January to 31 December 2024.
    const QDate today = QDate::currentDate();
    s.UtolsoKonyvelesDatum = today;
    s.UtolsoKimenoSzamlaKelt = today;
    s.UtolsoBejovoSzamlaKelt = today;
    s.SzamlaIdoszakTol = s.KonyvelesIdoszakTol = QDate(today.year(), 1, 1);
    s.SzamlaIdoszakIg = s.KonyvelesIdoszakIg = QDate(today.year(), 12, 31);
    if (info) {
        info->cegnev = cegnev;
        info->felirat =
            core::isAdministrator(s.FelhasznaloID) ? cegnev : cegnev + QStringLiteral(" (") + s.FelhasznaloNev + u')';
        // A company without this setting counts as "1", so the flag stays on until another value
        // is stored.
        info->elsoIndulasFigyelmeztetes =
            common::CegBeallitasOlvas(company, QStringLiteral("Elso indulas figyelmeztetes"), QStringLiteral("1"))
            == QLatin1String("1");
    }
    return true;
}

} // namespace core
