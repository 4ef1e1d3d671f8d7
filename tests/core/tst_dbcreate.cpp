/*
 * Runs the start sequence against a live PostgreSQL server and checks three results: the return
 * value, the messages shown and the settings left behind. A test writes settings and then lets the
 * start steps fill the fixture's Session. After that it has AdatbazisMegnyitasVagyLetrehozas open
 * or create a database under the fixture's connection names. The settings must be written before
 * BeallitasokOlvasasa, which reads them into the session. Server objects are made and inspected
 * through the separate maintenance connection, and their names are collected in two lists that
 * cleanup() empties after each test.
 */
#include "common/settings.h"
#include "dbcreate.h"
#include "dbservices.h"
#include "scriptedmessages.h"
#include "settings/settings.h"
#include "startup.h"
#include "startupfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Opening and creating databases, and the password a machine settles on at its first connection.
class TestDbOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void configuredPasswordWorks();
    void fallbackPasswordWorks();
    void unreachableServerTriesNothingMore();
    void wrongPasswordAfterFirstConnectionExplains();
    void createsCompanyDatabaseWithHungarianCollation();
    void roleWithoutCreateRightReports();
    void losingTheCreateRaceGoesOnWithTheOthersDatabase();
    void resetOffersToDropOnlyCompanyDatabases();
    void failedLocalInstanceSaysSoInHungarian();

private:
    // A login role of its own with the given password (and CREATEDB unless told otherwise).
    QString makeRole(const QString& password, bool createdb = true);
    // Puts the session in the state of a machine with a login name but no stored password. A test
    // that needs particular AlapJelszo or TartalekJelszo values writes them before this call.
    void prepare(StartupFixture& f, const QString& role);
    // Filled by makeRole() and emptied by cleanup().
    QStringList m_roles;
    // Tests add a name before the call that may create the database. A failing QVERIFY returns
    // from the test at once, and the name has to be listed by then for cleanup() to drop it.
    QStringList m_databases;
};

QString TestDbOpen::makeRole(const QString& password, bool createdb)
{
    const QString role = testserver::uniqueName(QStringLiteral("szerep"));
    // The role name is quoted as an identifier, but the password goes between the apostrophes as
    // it is, so callers pass one without an apostrophe.
    db::execText(testserver::maintenance(),
                 QStringLiteral("create role %1 login %2 password '%3'")
                     .arg(db::quoteIdentifier(role),
                          createdb ? QStringLiteral("createdb") : QStringLiteral("nocreatedb"),
                          password));
    m_roles << role;
    return role;
}

void TestDbOpen::prepare(StartupFixture& f, const QString& role)
{
    platform::Settings::write(false, QString(), QStringLiteral("SQLUSER"), role);
    // A stored SQLPASS would give the session its own password. Without one,
    // configuredPasswordWorks finds the AlapJelszo value in SqlJelszo.
    platform::Settings::remove(false, QString(), QStringLiteral("SQLPASS"));
    core::BeallitasokOlvasasa(f.session());
    core::AdatforrasLevezetes(f.session());
    core::SzerverCimBeallitas(f.session());
}

void TestDbOpen::cleanup()
{
    // Databases go before roles: a role that created a database owns it, and PostgreSQL refuses to
    // drop a role that still owns one.
    for (const QString& d : m_databases) {
        db::dropDatabase(testserver::maintenance(), d);
    }
    m_databases.clear();
    for (const QString& r : m_roles) {
        db::execText(testserver::maintenance(), QStringLiteral("drop role if exists ") + db::quoteIdentifier(r));
    }
    m_roles.clear();
}

void TestDbOpen::configuredPasswordWorks()
{
    StartupFixture f;
    const QString role = makeRole(QStringLiteral("alap-jelszo"));
    // The role's real password equals AlapJelszo and differs from TartalekJelszo, so success here
    // means the default was accepted.
    common::RegTitokIr(false, QString(), QStringLiteral("AlapJelszo"), QStringLiteral("alap-jelszo"));
    common::RegTitokIr(false, QString(), QStringLiteral("TartalekJelszo"), QStringLiteral("tartalek"));
    prepare(f, role);
    QCOMPARE(f.session().SqlJelszo, QStringLiteral("alap-jelszo"));
    ScriptedMessages msgs;
    m_databases << f.rendszerNev();
    QVERIFY(core::AdatbazisMegnyitasVagyLetrehozas(f.dm().rendszerName(), f.rendszerNev(), nullptr, f.session()));
    QVERIFY(msgs.shown().isEmpty());
    // "0" records that the default password worked; fallbackPasswordWorks expects "1" for the
    // fallback. The password itself is not stored, as the check on SQLPASS shows.
    QCOMPARE(platform::Settings::read(false, QString(), QStringLiteral("OLDSQLPASS"), QString()), QStringLiteral("0"));
    QVERIFY(!platform::Settings::contains(false, QString(), QStringLiteral("SQLPASS")));
    f.dm().closeAll();
}

void TestDbOpen::fallbackPasswordWorks()
{
    StartupFixture f;
    // The role has the fallback's password, so the server refuses AlapJelszo and the open can
    // succeed only by going on to TartalekJelszo.
    const QString role = makeRole(QStringLiteral("tartalek"));
    common::RegTitokIr(false, QString(), QStringLiteral("AlapJelszo"), QStringLiteral("alap-jelszo"));
    common::RegTitokIr(false, QString(), QStringLiteral("TartalekJelszo"), QStringLiteral("tartalek"));
    prepare(f, role);
    ScriptedMessages msgs;
    m_databases << f.rendszerNev();
    QVERIFY(core::AdatbazisMegnyitasVagyLetrehozas(f.dm().rendszerName(), f.rendszerNev(), nullptr, f.session()));
    QVERIFY(msgs.shown().isEmpty());
    // The password that worked is written back into the session, where prepare() had left the
    // default.
    QCOMPARE(f.session().SqlJelszo, QStringLiteral("tartalek"));
    QCOMPARE(platform::Settings::read(false, QString(), QStringLiteral("OLDSQLPASS"), QString()), QStringLiteral("1"));
    f.dm().closeAll();

    // The next start takes the fallback as its default and makes one attempt.
    Session next;
    // AlapJelszo still holds "alap-jelszo" in the settings, so the different password read here
    // comes from the choice stored at the first connection.
    core::BeallitasokOlvasasa(next);
    QCOMPARE(next.SqlJelszo, QStringLiteral("tartalek"));
}

void TestDbOpen::unreachableServerTriesNothingMore()
{
    StartupFixture f;
    prepare(f, QStringLiteral("kvteszt"));
    // The PostgreSQL client takes a host that begins with a slash as a folder of Unix sockets, so
    // a folder that does not exist fails without any network wait. It is set after prepare() so
    // that the address step there cannot replace it.
    f.session().SzerverCim = QStringLiteral("/nonexistent-socket-folder");
    ScriptedMessages msgs;
    QVERIFY(!core::AdatbazisMegnyitasVagyLetrehozas(f.dm().rendszerName(), f.rendszerNev(), nullptr, f.session()));
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(msgs.shown().first().text.startsWith(QStringLiteral("Nem sikerült a kapcsolódás a kiszolgálóhoz (")));
    QVERIFY(msgs.shown().first().text.contains(QStringLiteral("nincs elindítva vagy nincs feltelepítve")));
    QVERIFY(!msgs.shown().first().text.contains(QStringLiteral("Windows")));
    // A server that never answered says nothing about which password is right, so no choice may be
    // recorded.
    QVERIFY(!platform::Settings::contains(false, QString(), QStringLiteral("OLDSQLPASS")));
}

void TestDbOpen::wrongPasswordAfterFirstConnectionExplains()
{
    StartupFixture f;
    // The presence of OLDSQLPASS marks a machine that has connected before, which selects the
    // longer explanation checked below.
    platform::Settings::write(false, QString(), QStringLiteral("OLDSQLPASS"), QStringLiteral("0"));
    platform::Settings::write(false, QString(), QStringLiteral("SQLPASS"), QStringLiteral("rossz"));
    // The steps are called one by one because prepare() would remove the SQLPASS just written.
    core::BeallitasokOlvasasa(f.session());
    core::AdatforrasLevezetes(f.session());
    core::SzerverCimBeallitas(f.session());
    ScriptedMessages msgs;
    QVERIFY(!core::AdatbazisMegnyitasVagyLetrehozas(f.dm().rendszerName(), f.rendszerNev(), nullptr, f.session()));
    QCOMPARE(msgs.shown().size(), 1);
    // Connected before: the local variant with its advice.
    QVERIFY(msgs.shown().first().text.contains(QStringLiteral("Lehetséges megoldások:")));
    QVERIFY(msgs.shown().first().text.contains(QStringLiteral("helyi adatbázis-példánya nem indult el")));
    QVERIFY(!msgs.shown().first().text.contains(QStringLiteral("Windows")));
    // The password that was tried must not appear in the text shown to the user.
    QVERIFY(!msgs.shown().first().text.contains(QStringLiteral("rossz")));
}

void TestDbOpen::createsCompanyDatabaseWithHungarianCollation()
{
    StartupFixture f;
    core::BeallitasokOlvasasa(f.session());
    core::AdatforrasLevezetes(f.session());
    core::SzerverCimBeallitas(f.session());
    const QString name = testserver::uniqueName(QStringLiteral("kv_qv_Ceg"));
    m_databases << name;
    QVERIFY(core::AdatbazisMegnyitasVagyLetrehozas(f.dm().mainName(), name, nullptr, f.session()));
    const QSqlDatabase c = f.dm().MainConnection();
    QVERIFY(c.isOpen());
    // PostgreSQL folds unquoted names to lower case, so a name with a capital comes back equal
    // only if it was quoted when the database was created.
    QCOMPARE(db::scalar(c, QStringLiteral("select current_database()")).toString(), name);
    QCOMPARE(db::scalar(c, QStringLiteral("select count(*) from pg_extension where extname = 'citext'")).toInt(), 1);
    // Both sides fold to "őz". This needs case folding beyond ASCII, which the plain C locale does
    // not give for Ő.
    QCOMPARE(db::scalar(c, QStringLiteral("select 'őZ'::citext = 'Őz'::citext")).toBool(), true);
    // In pg_database "i" stands for the ICU provider, while "c" would be the C library's locales.
    QCOMPARE(db::scalar(c, QStringLiteral("select datlocprovider from pg_database where datname = current_database()"))
                 .toString(),
             QStringLiteral("i"));
    // Opening again finds it.
    QVERIFY(core::AdatbazisMegnyitasVagyLetrehozas(f.dm().mainName(), name, nullptr, f.session()));
    f.dm().closeAll();
}

void TestDbOpen::roleWithoutCreateRightReports()
{
    StartupFixture f;
    // The login itself works and only CREATEDB is withheld, so the failure comes at the creation
    // and not at the connection.
    const QString role = makeRole(QStringLiteral("pw"), false);
    platform::Settings::write(false, QString(), QStringLiteral("SQLUSER"), role);
    platform::Settings::write(false, QString(), QStringLiteral("SQLPASS"), QStringLiteral("pw"));
    core::BeallitasokOlvasasa(f.session());
    core::AdatforrasLevezetes(f.session());
    core::SzerverCimBeallitas(f.session());
    ScriptedMessages msgs;
    // Not added to m_databases, since no database may come of it; the existence checks at the end
    // hold the code to that.
    const QString name = testserver::uniqueName(QStringLiteral("x"));
    QVERIFY(!core::AdatbazisMegnyitasVagyLetrehozas(f.dm().mainName(), name, nullptr, f.session()));
    // The Part's text, then what the server lacks: the login's right to create databases.
    const QString missing = QStringLiteral("\r\rA kiszolgálón hiányzik:\r- a program bejelentkezésének (") + role
                            + QStringLiteral(") nincs joga adatbázist létrehozni (CREATEDB)");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Nem sikerült a Céges adatbázis létrehozása!") + missing});
    // The same lack is reported for the system database, with only the first sentence changed.
    QVERIFY(!core::AdatbazisMegnyitasVagyLetrehozas(f.dm().rendszerName(), f.rendszerNev(), nullptr, f.session()));
    QCOMPARE(msgs.texts().last(), QStringLiteral("Nem sikerült a Rendszeradatbázis létrehozása!") + missing);
    QVERIFY(!db::databaseExists(testserver::maintenance(), name));
    QVERIFY(!db::databaseExists(testserver::maintenance(), f.rendszerNev()));
}

namespace {

// Another workstation creates the database the moment this one sets out to create it.
class OtherWorkstationCreates final : public platform::StatusLine
{
public:
    explicit OtherWorkstationCreates(const QString& database)
        : m_database(database)
    {}
    // Called by the code under test in the middle of its work, which makes the status text a hook
    // at the exact point between finding no database and creating one.
    void setText(const QString& text) override
    {
        texts << text;
        // The text must match the announcement exactly, or the race never takes place. m_done
        // keeps a repeated announcement from creating the database a second time.
        if (text == QStringLiteral("Céges adatbázis létrehozása") && !m_done) {
            m_done = true;
            db::createDatabase(testserver::maintenance(), m_database);
        }
    }
    QStringList texts;

private:
    QString m_database;
    bool m_done = false;
};

} // namespace

void TestDbOpen::losingTheCreateRaceGoesOnWithTheOthersDatabase()
{
    StartupFixture f;
    core::BeallitasokOlvasasa(f.session());
    core::AdatforrasLevezetes(f.session());
    core::SzerverCimBeallitas(f.session());
    const QString name = testserver::uniqueName(QStringLiteral("kv_qv_Verseny"));
    m_databases << name;
    // Passed as the status line below, so this process's own create finds the name already taken.
    OtherWorkstationCreates other(name);
    ScriptedMessages msgs;
    QVERIFY(core::AdatbazisMegnyitasVagyLetrehozas(f.dm().mainName(), name, &other, f.session()));
    QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    // Proves that the hook fired; without this check, a reworded status text would let the test
    // pass with no race at all.
    QCOMPARE(other.texts.count(QStringLiteral("Céges adatbázis létrehozása")), 1);
    const QSqlDatabase c = f.dm().MainConnection();
    QCOMPARE(db::scalar(c, QStringLiteral("select current_database()")).toString(), name);
    // Whoever created the database, the extension must be in it once the open has succeeded.
    QCOMPARE(db::scalar(c, QStringLiteral("select count(*) from pg_extension where extname = 'citext'")).toInt(), 1);
    f.dm().closeAll();
}

void TestDbOpen::resetOffersToDropOnlyCompanyDatabases()
{
    StartupFixture f;
    core::BeallitasokOlvasasa(f.session());
    // The switch permits the offer to drop a database that cannot be opened.
    core::ParancssorErtelmezes({QStringLiteral("-RESET")}, f.session());
    core::AdatforrasLevezetes(f.session());
    core::SzerverCimBeallitas(f.session());
    const QString name = testserver::uniqueName(QStringLiteral("kv_qv_torott"));
    m_databases << name << f.rendszerNev();
    db::createDatabase(testserver::maintenance(), name);
    // A database nobody can connect to stands for one that cannot be opened.
    db::execText(testserver::maintenance(),
                 QStringLiteral("alter database %1 allow_connections false").arg(db::quoteIdentifier(name)));
    {
        // The block ends this recorder before the second half starts another with an empty list.
        ScriptedMessages msgs;
        msgs.answerYes();
        // Success means the database was really replaced: the old one still refused connections,
        // and its name is now open.
        QVERIFY(core::AdatbazisMegnyitasVagyLetrehozas(f.dm().mainName(), name, nullptr, f.session()));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown().first().caption, QStringLiteral("Figyelem"));
        QCOMPARE(msgs.shown().first().text,
                 QStringLiteral("Biztos benne, hogy törölni kívánja ezt az adatbázist: ") + name
                     + QStringLiteral("\r(Az adatbázisban lévő összes adat el fog veszni!)"));
    }
    f.dm().closeAll();
    // The system database is never offered for dropping.
    db::createDatabase(testserver::maintenance(), f.rendszerNev());
    db::execText(testserver::maintenance(),
                 QStringLiteral("alter database %1 allow_connections false").arg(db::quoteIdentifier(f.rendszerNev())));
    setRendszerAdatbazisNev(f.rendszerNev());
    {
        // No answer is prepared, because no question may come. The exact list below would show one
        // as an extra text.
        ScriptedMessages msgs;
        QVERIFY(!core::AdatbazisMegnyitasVagyLetrehozas(f.dm().rendszerName(), f.rendszerNev(), nullptr, f.session()));
        // The reason is why the database there could not be opened.
        QCOMPARE(msgs.texts(),
                 QStringList{QStringLiteral("Nem sikerült a Rendszeradatbázis létrehozása!\r\rA kiszolgáló válasza: "
                                            "database \"%1\" is not currently accepting connections")
                                 .arg(f.rendszerNev())});
    }
    db::execText(testserver::maintenance(),
                 QStringLiteral("alter database %1 allow_connections true").arg(db::quoteIdentifier(f.rendszerNev())));
}

void TestDbOpen::failedLocalInstanceSaysSoInHungarian()
{
    StartupFixture f;
    // The server programs of this machine fail to make the cluster, in their own words.
    const QString tmp = qEnvironmentVariable("STELVARODNIK_TEST_TMP");
    QTemporaryDir dir((tmp.isEmpty() ? QDir::tempPath() : tmp) + QStringLiteral("/elso-inditas-XXXXXX"));
    // QTemporaryDir makes a folder that only its owner can enter; the added rights let a process
    // of another user reach the script inside.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther);
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile initdb(bin + QStringLiteral("/initdb"));
    QVERIFY(initdb.open(QIODevice::WriteOnly));
    initdb.write("#!/bin/sh\necho 'initdb: error: directory exists but is not empty' >&2\nexit 1\n");
    // Closing flushes the script and is needed before it can run, as Linux refuses to execute a
    // file that is open for writing.
    initdb.close();
    // A newly written file has no execute right.
    QFile::setPermissions(initdb.fileName(), QFile::permissions(initdb.fileName()) | QFile::ExeOwner | QFile::ExeOther);
    QFile::setPermissions(bin, QFile::permissions(bin) | QFile::ExeOther | QFile::ReadOther);
    // Points the start code at the folder with the failing initdb in place of the installed server
    // programs.
    qputenv("STELVARODNIK_PG_BINDIR", QFile::encodeName(bin));
    platform::Settings::write(false, QString(), QStringLiteral("Adatmappa"), dir.filePath(QStringLiteral("adat")));
    Session& s = f.session();
    s.SqlJelszo = QStringLiteral("jelszo");
    ScriptedMessages msgs;
    // The result is kept and checked later, so that the environment variable and Adatmappa are
    // removed first. A check failing here would return and leave both behind for whatever runs
    // next.
    const bool started = core::SqlSzolgaltatasInditas(s.GepNev, QStringLiteral("MSSQL$KVTESZT"), nullptr, s);
    qunsetenv("STELVARODNIK_PG_BINDIR");
    platform::Settings::remove(false, QString(), QStringLiteral("Adatmappa"));
    QVERIFY(!started);
    // The path is Adatmappa plus the part of the service name after the dollar sign:
    // "MSSQL$KVTESZT" gives adat/KVTESZT. Comparing the whole list also shows that initdb's
    // English error is not passed on to the user.
    QCOMPARE(msgs.texts(),
             QStringList(QStringLiteral("Nem sikerült az SQL példány létrehozása (%1)!")
                             .arg(dir.filePath(QStringLiteral("adat/KVTESZT")))));
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDbOpen)
#include "tst_dbcreate.moc"
