/*
 * Reads the test server's address from the environment and gives a test its own database there.
 * The constructor creates the database over the shared maintenance connection, connect() opens
 * named connections and remembers them, and the destructor closes those before it drops the
 * database. A missing host or an unreachable server ends the run through qFatal.
 */
#include "testdatabase.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTest>

#include <atomic>

namespace testserver {

db::ConnectionParams params(const QString& database)
{
    db::ConnectionParams p;
    p.host = qEnvironmentVariable("STELVARODNIK_TEST_PGHOST");
    p.user = qEnvironmentVariable("STELVARODNIK_TEST_PGUSER", QStringLiteral("kvteszt"));
    p.password = qEnvironmentVariable("STELVARODNIK_TEST_PGPASSWORD");
    p.port = qEnvironmentVariableIntValue("STELVARODNIK_TEST_PGPORT");
    // An unset or non-numeric variable reads as 0, which selects PostgreSQL's usual port.
    if (p.port == 0) {
        p.port = 5432;
    }
    p.database = database;
    p.applicationName = QStringLiteral("stelvarodnik-test");
    if (p.host.isEmpty()) {
        qFatal("STELVARODNIK_TEST_PGHOST is not set: run the tests with scripts/test.sh");
    }
    return p;
}

QString uniqueName(const QString& prefix)
{
    // The counter separates calls within a process, the random number a later process that gets
    // the same id. Prefix "T" in process 812 may give t_812_1_4711 on the first call.
    static std::atomic<int> counter{0};
    return QStringLiteral("%1_%2_%3_%4")
        .arg(prefix.toLower())
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->bounded(100000));
}

QSqlDatabase maintenance(const QString& connectionName)
{
    QSqlDatabase d = db::connection(connectionName);
    if (!d.isValid() || !d.isOpen()) {
        QSqlError err;
        if (!db::openConnection(connectionName, params(), &err)) {
            qFatal("cannot reach the test server: %s", qPrintable(err.text()));
        }
        d = db::connection(connectionName);
    }
    return d;
}

QString sourceDir()
{
    return qEnvironmentVariable("STELVARODNIK_TEST_SOURCE_DIR");
}

} // namespace testserver

TestDatabase::TestDatabase(const QString& prefix, bool create)
    : m_name(testserver::uniqueName(prefix))
{
    if (create) {
        db::createDatabase(testserver::maintenance(), m_name);
    }
}

TestDatabase::~TestDatabase()
{
    // These go first so that the drop does not meet this object's own sessions.
    for (const QString& c : m_connections) {
        db::removeConnection(c);
    }
    // An exception leaving a destructor would end the program, so a failed drop is reported as a
    // warning.
    try {
        db::dropDatabase(testserver::maintenance(), m_name);
    } catch (const db::DbError& e) {
        qWarning("could not drop %s: %s", qPrintable(m_name), qPrintable(e.text()));
    }
}

QSqlDatabase TestDatabase::connect(const QString& connectionName)
{
    QSqlDatabase d = db::connection(connectionName);
    // The database name is compared too, because another test may have left the same connection
    // name open on its own database.
    if (d.isValid() && d.isOpen() && d.databaseName() == m_name) {
        return d;
    }
    QSqlError err;
    if (!db::openConnection(connectionName, params(), &err)) {
        qFatal("cannot open %s: %s", qPrintable(m_name), qPrintable(err.text()));
    }
    if (!m_connections.contains(connectionName)) {
        m_connections << connectionName;
    }
    return db::connection(connectionName);
}

int TestDatabase::count(const QString& table, const QString& connectionName)
{
    QSqlDatabase d = connect(connectionName);
    // The table name goes into the SQL as given, since a bound parameter cannot stand for one.
    return db::scalar(d, QStringLiteral("select count(*) from ") + table).toInt();
}
