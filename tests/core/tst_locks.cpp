/*
 * Checks from a second session that the db::AdvisoryLock guard gives its lock back however its
 * scope ends, and that core::ProgramInditas does so when it fails. In the guard tests m_mine takes
 * the locks and m_other mostly probes them through freeForOthers(). Two sessions are needed
 * because PostgreSQL lets one session take the same advisory lock again, and both must be on the
 * same database, since such locks are per database.
 */
#include "companyentry.h"
#include "db/db.h"
#include "schema/schemaupgrade.h"
#include "scriptedmessages.h"
#include "startup.h"
#include "startupfixture.h"
#include "testdatabase.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(db::AdvisoryLockKey)

// The advisory locks of the program: every one is released on every way out of its scope,
// as seen from a second session.
class TestLocks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void releasedOnEveryWayOut_data();
    void releasedOnEveryWayOut();
    void tryFormLeavesAnotherSessionsLockAlone();
    void oneKeyAndTwoKeyFormsAreApart();
    void programLocksAreDistinct();
    void startupReleasesItsLockWhenTheUserCountFails();

private:
    // Can a second session take the lock (and give it back at once)?
    bool freeForOthers(db::AdvisoryLockKey key);
    std::unique_ptr<TestDatabase> m_db;
    QSqlDatabase m_mine;
    QSqlDatabase m_other;
};

void TestLocks::init()
{
    m_db = std::make_unique<TestDatabase>(u"zar"_s);
    m_mine = m_db->connect(u"zar_mine"_s);
    m_other = m_db->connect(u"zar_other"_s);
}

void TestLocks::cleanup()
{
    // The handles are emptied before the database object goes: Qt expects no QSqlDatabase copy to
    // be left when a connection is removed.
    m_mine = QSqlDatabase();
    m_other = QSqlDatabase();
    m_db.reset();
}

bool TestLocks::freeForOthers(db::AdvisoryLockKey key)
{
    // The answer is read before the probe is destroyed, and the destructor then unlocks. It is
    // meaningful only while m_other does not hold the key itself, since a session is granted its
    // own lock again.
    db::AdvisoryLock probe = db::AdvisoryLock::tryLock(m_other, key);
    return probe.held();
}

void TestLocks::releasedOnEveryWayOut_data()
{
    QTest::addColumn<db::AdvisoryLockKey>("key");
    QTest::addColumn<bool>("blocking");
    QTest::addColumn<bool>("throws");
    const auto one = db::AdvisoryLockKey::single(72110101);
    const auto two = db::AdvisoryLockKey::pair(0x4B56, 7);
    QTest::newRow("one key, waiting, scope ends") << one << true << false;
    QTest::newRow("one key, waiting, exception") << one << true << true;
    QTest::newRow("two keys, waiting, exception") << two << true << true;
    QTest::newRow("two keys, try, scope ends") << two << false << false;
    QTest::newRow("one key, try, exception") << one << false << true;
}

void TestLocks::releasedOnEveryWayOut()
{
    QFETCH(db::AdvisoryLockKey, key);
    QFETCH(bool, blocking);
    QFETCH(bool, throws);
    bool heldInside = false;
    bool freeInside = true;
    try {
        const db::AdvisoryLock lock = blocking ? db::AdvisoryLock(m_mine, key) : db::AdvisoryLock::tryLock(m_mine, key);
        heldInside = lock.held();
        freeInside = freeForOthers(key);
        if (throws) {
            // The missing table raises 42P01. Unwinding destroys the guard before the handler
            // runs; a failed statement alone would not free a session-level lock.
            db::execText(m_mine, u"select * from nincs_ilyen_tabla"_s);
        }
    } catch (const db::DbError& e) {
        QCOMPARE(e.sqlState(), u"42P01"_s);
    }
    QVERIFY(heldInside);
    QVERIFY(!freeInside);
    QVERIFY(freeForOthers(key));
    // Nothing of the lock is left in the session either.
    QCOMPARE(
        db::scalar(m_mine, u"select count(*) from pg_locks where locktype = 'advisory' and pid = pg_backend_pid()"_s)
            .toInt(),
        0);
}

void TestLocks::tryFormLeavesAnotherSessionsLockAlone()
{
    const auto key = schema::upgradeLock;
    db::AdvisoryLock theirs(m_other, key);
    {
        const db::AdvisoryLock mine = db::AdvisoryLock::tryLock(m_mine, key);
        QVERIFY(!mine.held());
    }
    // The refused guard unlocked nothing: the other session still holds its lock.
    QCOMPARE(db::scalar(m_mine,
                        u"select count(*) from pg_locks l join pg_database d on d.oid = l.database "
                        "where l.locktype = 'advisory' and l.granted and l.pid <> pg_backend_pid() "
                        "and d.datname = current_database()"_s)
                 .toInt(),
             1);
    QVERIFY(!db::AdvisoryLock::tryLock(m_mine, key).held());
    theirs.release();
    QVERIFY(db::AdvisoryLock::tryLock(m_mine, key).held());
}

void TestLocks::oneKeyAndTwoKeyFormsAreApart()
{
    const db::AdvisoryLock one(m_mine, db::AdvisoryLockKey::single(1));
    // As one 64-bit number the pair (0, 1) would be 0 * 2^32 + 1 = 1, the same as the single key;
    // PostgreSQL keeps the two forms in separate key spaces.
    QVERIFY(freeForOthers(db::AdvisoryLockKey::pair(0, 1)));
    QVERIFY(!freeForOthers(db::AdvisoryLockKey::single(1)));
}

void TestLocks::programLocksAreDistinct()
{
    // One session may take a key twice without waiting, and pg_locks shows it once, so two equal
    // keys among these would give 2, not 3.
    const db::AdvisoryLock a(m_mine, core::systemTablesLock);
    const db::AdvisoryLock b(m_mine, schema::upgradeLock);
    const db::AdvisoryLock c(m_mine, core::indexMaintenanceLock);
    QCOMPARE(
        db::scalar(m_mine, u"select count(*) from pg_locks where locktype = 'advisory' and pid = pg_backend_pid()"_s)
            .toInt(),
        3);
}

void TestLocks::startupReleasesItsLockWhenTheUserCountFails()
{
    StartupFixture f;
    core::StartupHooks hooks;
    hooks.firstCompanyEditor = [](Session&) { return 0; };
    {
        ScriptedMessages msgs;
        // After this run there is a felhasznalok table to inherit from. Its messages go to a list
        // of their own, so the count below covers the second run alone.
        QCOMPARE(core::ProgramInditas({}, f.session(), hooks, nullptr), core::StartupResult::Stop);
    }
    // A user table whose rows cannot be read: a child table on a file that is not there.
    const QSqlDatabase r = f.rendszer();
    // file_fdw opens the file only when it is read, so creating the table succeeds and the failure
    // comes when a query on felhasznalok also scans its child.
    db::execText(r, u"create extension if not exists file_fdw"_s);
    db::execText(r, u"create server zar_fajl foreign data wrapper file_fdw"_s);
    db::execText(r,
                 u"create foreign table felhasznalok_fajl () inherits (felhasznalok) server zar_fajl "
                 "options (filename '/nincs/ilyen/fajl.csv')"_s);

    ScriptedMessages msgs;
    // Both runs return Stop, so the file's path in the message is what shows that this one failed
    // at reading the users.
    QCOMPARE(core::ProgramInditas({}, f.session(), hooks, nullptr), core::StartupResult::Stop);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown().first().caption, u"Hibaüzenet"_s);
    QVERIFY2(msgs.shown().first().text.contains(u"/nincs/ilyen/fajl.csv"_s), qPrintable(msgs.shown().first().text));
    // The system connection stays open, yet another workstation can take the lock.
    QVERIFY(f.rendszer().isOpen());
    QVERIFY(db::openConnection(u"zar_masik_gep"_s, testserver::params(f.rendszerNev())));
    {
        // The guard has its own block because its unlock needs the connection that is removed
        // right after.
        db::AdvisoryLock other = db::AdvisoryLock::tryLock(db::connection(u"zar_masik_gep"_s), core::systemTablesLock);
        QVERIFY(other.held());
    }
    db::removeConnection(u"zar_masik_gep"_s);
}

QTEST_GUILESS_MAIN(TestLocks)
#include "tst_locks.moc"
