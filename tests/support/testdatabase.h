#pragma once

#include "db/db.h"

#include <QString>
#include <QStringList>

// The throwaway server that the test command started (STELVARODNIK_TEST_PG*).
namespace testserver {
db::ConnectionParams params(const QString& database = QStringLiteral("postgres"));
// A database name no other test uses: prefix, process id and a counter.
QString uniqueName(const QString& prefix = QStringLiteral("t"));
// The maintenance connection of the test server, opened under the given connection name.
QSqlDatabase maintenance(const QString& connectionName = QStringLiteral("testserver_maintenance"));
// Project source folder (for test data files).
QString sourceDir();
} // namespace testserver

// A database of its own for one test, created with the program's settings and dropped
// (with every session on it) when the fixture goes away.
class TestDatabase
{
public:
    explicit TestDatabase(const QString& prefix = QStringLiteral("t"), bool create = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return m_name; }
    // A connection to the database under the given name (opened on first use).
    QSqlDatabase connect(const QString& connectionName);
    db::ConnectionParams params() const { return testserver::params(m_name); }
    // Rows of a table, counted.
    int count(const QString& table, const QString& connectionName = QStringLiteral("testdb_count"));

private:
    QString m_name;
    QStringList m_connections;
};
