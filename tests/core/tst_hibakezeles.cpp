/*
 * Checks core::ApplicationEvents1Exception against two real PostgreSQL databases, one for the
 * system and one for the company. Before a test, init() creates both, makes the data module and
 * the system database's name known globally, fills m_session and opens the two connections. The
 * tests then provoke an error, some after ending sessions on the server, pass it to the handler
 * and read what ScriptedMessages recorded. A true result means the program can go on, false that
 * it has to stop.
 */
#include "connections.h"
#include "db/db.h"
#include "hibakezeles.h"
#include "scriptedmessages.h"
#include "session.h"
#include "testdatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The application-wide handler: ordinary errors are shown, a lost connection is recovered.
class TestHibakezeles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ordinaryErrorIsShown();
    void statementErrorKeepsTheConnections();
    void onlyTheProbeTellsALostConnection_data();
    void onlyTheProbeTellsALostConnection();
    void lostConnectionIsRecovered_data();
    void lostConnectionIsRecovered();
    void failedRecoveryEndsTheProgram();

private:
    void connectBoth();
    void killSessions();
    std::unique_ptr<TestDatabase> m_rendszer;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<TDataModule1> m_dm;
    Session m_session;
};

void TestHibakezeles::init()
{
    m_rendszer = std::make_unique<TestDatabase>(QStringLiteral("rendszer"));
    m_company = std::make_unique<TestDatabase>(QStringLiteral("ceg"));
    m_dm = std::make_unique<TDataModule1>(QStringLiteral("hk_"));
    setDataModule(m_dm.get());
    setRendszerAdatbazisNev(m_rendszer->name());
    const db::ConnectionParams p = testserver::params();
    // A fresh Session drops what an earlier data row changed: the remote row of
    // lostConnectionIsRecovered leaves HelyiSzerver false.
    m_session = Session();
    m_session.SzerverCim = p.host;
    m_session.SzerverPort = p.port;
    m_session.SqlFelhasznalo = p.user;
    m_session.SqlJelszo = p.password;
    // The warning about a lost connection quotes this data source in parentheses, with the single
    // backslash the escape stands for.
    m_session.Adatforras = QStringLiteral("GEP\\KALVORINTA");
    m_session.GepNev = QStringLiteral("GEP");
    m_session.HelyiSzerver = true;
    connectBoth();
}

void TestHibakezeles::cleanup()
{
    // The connections go first, while m_dm can still name them and before the databases are given
    // up: PostgreSQL refuses a plain DROP DATABASE while sessions are connected.
    db::removeConnection(m_dm->mainName());
    db::removeConnection(m_dm->rendszerName());
    // m_dm itself lives until the next init() replaces it, so the global pointer is cleared here
    // rather than left pointing at an object about to be destroyed.
    setDataModule(nullptr);
    setRendszerAdatbazisNev(QStringLiteral("kv_qv_rendszer"));
    m_company.reset();
    m_rendszer.reset();
}

void TestHibakezeles::connectBoth()
{
    QVERIFY(db::openConnection(m_dm->rendszerName(), m_rendszer->params()));
    QVERIFY(db::openConnection(m_dm->mainName(), m_company->params()));
}

// Ends the sessions from the maintenance connection, so the client's own connection objects are
// not told and learn of it at their next statement. The server may list a backend for a moment
// after the request, hence the polling until pg_stat_activity counts none in either database.
void TestHibakezeles::killSessions()
{
    for (const QString& d : {m_rendszer->name(), m_company->name()}) {
        db::AdatbazisKapcsolatokBontasa(testserver::maintenance(), d);
    }
    QTRY_VERIFY(db::scalar(testserver::maintenance(),
                           QStringLiteral("select count(*) from pg_stat_activity where datname in (?, ?)"),
                           {m_rendszer->name(), m_company->name()})
                    .toInt()
                == 0);
}

void TestHibakezeles::ordinaryErrorIsShown()
{
    ScriptedMessages msgs;
    // A null error pointer stands for a message with no database error behind it; the text must
    // arrive unchanged, with no SQLSTATE line.
    QVERIFY(core::ApplicationEvents1Exception(QStringLiteral("Valami elromlott"), nullptr, m_session));
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown().first().kind, platform::MessageService::Kind::Error);
    QCOMPARE(msgs.shown().first().caption, QStringLiteral("Hibaüzenet"));
    QCOMPARE(msgs.shown().first().text, QStringLiteral("Valami elromlott"));
}

void TestHibakezeles::statementErrorKeepsTheConnections()
{
    const QSqlDatabase c = m_dm->MainConnection();
    db::execText(c, QStringLiteral("create table x (a int primary key)"));
    db::execText(c, QStringLiteral("insert into x values (1)"));
    try {
        // The second 1 breaks the primary key, which PostgreSQL reports as 23505. The count of 1
        // at the end shows both that the row was refused and that the handle taken before the
        // error still works.
        db::execText(c, QStringLiteral("insert into x values (1)"));
        QFAIL("no error");
    } catch (const db::DbError& e) {
        ScriptedMessages msgs;
        QVERIFY(core::ApplicationEvents1Exception(e.text(), &e, m_session));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown().first().caption, QStringLiteral("Hibaüzenet"));
        QVERIFY(msgs.shown().first().text.endsWith(QStringLiteral("\rSQLSTATE: 23505")));
    }
    QCOMPARE(db::scalar(c, QStringLiteral("select count(*) from x")).toInt(), 1);
}

void TestHibakezeles::onlyTheProbeTellsALostConnection_data()
{
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<QString>("lost"); // "", "both" or "company"
    QTest::newRow("no state, connections alive") << QString() << QString();
    // 08006 is the SQLSTATE of a connection failure, reported here while both connections work;
    // the two rows after it are the reverse, a real loss with no state to show it.
    QTest::newRow("connection state, connections alive") << u"08006"_s << QString();
    QTest::newRow("no state, both sessions ended") << QString() << u"both"_s;
    QTest::newRow("no state, the company's session ended") << QString() << u"company"_s;
}

// An error that carries no SQLSTATE (or a stale one) is shown as it is while the
// connections answer; a reconnection happens only when the probe finds one gone.
void TestHibakezeles::onlyTheProbeTellsALostConnection()
{
    QFETCH(QString, sqlState);
    QFETCH(QString, lost);
    const db::DbError e(u"A művelet nem sikerült."_s, sqlState);
    // connectionLost() goes by the state: false for the empty one, true for 08006. It therefore
    // contradicts the real condition in three of the four rows, and the handler cannot rely on it
    // alone.
    QCOMPARE(e.connectionLost(), !sqlState.isEmpty());
    const QSqlDatabase c = m_dm->MainConnection();
    // The backend's process id identifies the server session, so the same id afterwards proves
    // that no reconnection took place.
    const int pidBefore = db::scalar(c, u"select pg_backend_pid()"_s).toInt();
    if (lost == u"both"_s) {
        killSessions();
    } else if (lost == u"company"_s) {
        // The company's session alone ends, and its next statement finds out: the driver
        // closes the connection then.
        db::exec(testserver::maintenance(), u"select pg_terminate_backend(?, 60000)"_s, {pidBefore});
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::execText(c, u"select 1"_s));
    }
    ScriptedMessages msgs;
    QVERIFY(core::ApplicationEvents1Exception(e.text(), &e, m_session));
    if (!lost.isEmpty()) {
        QCOMPARE(msgs.shown().size(), 3);
        QVERIFY(msgs.shown().first().text.startsWith(u"FIGYELEM! Megszakadt a hálózati kapcsolat"_s));
        QCOMPARE(db::scalar(m_dm->MainConnection(), u"select current_database()"_s).toString(), m_company->name());
    } else {
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown().first().kind, platform::MessageService::Kind::Error);
        QVERIFY(msgs.shown().first().text.startsWith(e.text()));
        // The same session: nothing was closed or reopened.
        QCOMPARE(db::scalar(m_dm->MainConnection(), u"select pg_backend_pid()"_s).toInt(), pidBefore);
    }
}

void TestHibakezeles::lostConnectionIsRecovered_data()
{
    QTest::addColumn<bool>("local");
    QTest::newRow("local server") << true;
    QTest::newRow("remote server") << false;
}

void TestHibakezeles::lostConnectionIsRecovered()
{
    QFETCH(bool, local);
    m_session.HelyiSzerver = local;
    killSessions();
    try {
        db::execText(m_dm->MainConnection(), QStringLiteral("select 1"));
        QFAIL("the connection still answered");
    } catch (const db::DbError& e) {
        ScriptedMessages msgs;
        QVERIFY(core::ApplicationEvents1Exception(e.text(), &e, m_session));
        QCOMPARE(msgs.shown().size(), 3);
        const QString warning = msgs.shown().at(0).text;
        QVERIFY(warning.startsWith(
            QStringLiteral("FIGYELEM! Megszakadt a hálózati kapcsolat a kiszolgálóval (GEP\\KALVORINTA)!")));
        // An unreachable machine is listed as a cause only when the server is remote.
        QCOMPARE(warning.contains(QStringLiteral("- a kiszolgáló gép nem elérhető")), !local);
        QVERIFY(warning.endsWith(QStringLiteral("A program most megkísérli a kapcsolat helyreállítását!")));
        QCOMPARE(msgs.shown().at(1).text,
                 QStringLiteral("A hálózati kapcsolat helyreállítása sikeresen befejeződött!"));
        QCOMPARE(msgs.shown().at(1).caption, QStringLiteral("Információ"));
        QVERIFY(msgs.shown().at(2).text.startsWith(QStringLiteral("A munka folytatásához kérem")));
    }
    QCOMPARE(db::scalar(m_dm->MainConnection(), QStringLiteral("select current_database()")).toString(),
             m_company->name());
    QCOMPARE(db::scalar(m_dm->RendszerConnection(), QStringLiteral("select current_database()")).toString(),
             m_rendszer->name());
}

void TestHibakezeles::failedRecoveryEndsTheProgram()
{
    killSessions();
    // With the sessions gone the database can be dropped, and the company's connection then has
    // nothing to reopen. The check looks at the last message alone, so those before it may vary.
    db::dropDatabase(testserver::maintenance(), m_company->name());
    try {
        db::execText(m_dm->MainConnection(), QStringLiteral("select 1"));
        QFAIL("the connection still answered");
    } catch (const db::DbError& e) {
        ScriptedMessages msgs;
        QVERIFY(!core::ApplicationEvents1Exception(e.text(), &e, m_session));
        QCOMPARE(msgs.texts().last(),
                 QStringLiteral("A hálózati kapcsolat helyreállítása nem sikerült, a program leáll!"));
    }
}

QTEST_GUILESS_MAIN(TestHibakezeles)
#include "tst_hibakezeles.moc"
