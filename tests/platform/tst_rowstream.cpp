#include "db/rowstream.h"
#include "testdatabase.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Totals
{
    int count = 0;
    qint64 sum = 0;
};

Totals readTotals(const QSqlDatabase& d, const QString& table)
{
    QSqlQuery q = db::exec(d, u"select count(*), coalesce(sum(n), 0) from "_s + table);
    q.next();
    return {q.value(0).toInt(), q.value(1).toLongLong()};
}

QList<int> readAll(db::RowStream& s, int batch = 100)
{
    QList<int> rows;
    while (!s.done()) {
        s.fetch(batch, [&](const QSqlQuery& q) { rows << q.value(0).toInt(); });
    }
    return rows;
}

int running(const QSqlDatabase& observer, const QString& text)
{
    return db::scalar(observer,
                      u"select count(*) from pg_stat_activity where datname = current_database() and state = "
                      "'active' and query like ? and pid <> pg_backend_pid()"_s,
                      {u"%"_s + text + u"%"_s})
        .toInt();
}

} // namespace

class TestRowStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstRowsThenTheRestInOneSnapshot();
    void besideArrivesThroughTheEventLoop();
    void sharedConnectionReadsTemporaryTables();
    void cancelStopsTheBesideStatement();
    void lostConnectionThrowsAndCloses();
    void refusedStatementThrows();

private:
    std::unique_ptr<TestDatabase> m_t;
    QSqlDatabase m_main;
};

void TestRowStream::init()
{
    m_t = std::make_unique<TestDatabase>(u"rs"_s);
    m_main = m_t->connect(u"rs_main"_s);
    db::execText(m_main,
                 u"create table sor (id int primary key, n int); "
                 "insert into sor select g, g * 2 from generate_series(1, 1000) g; analyze sor"_s);
}

void TestRowStream::cleanup()
{
    m_main = QSqlDatabase();
    m_t.reset();
}

// The rows and what is read beside them see one snapshot: a row stored meanwhile is in
// neither, although the beside statement runs after it was stored.
void TestRowStream::firstRowsThenTheRestInOneSnapshot()
{
    db::RowStream s(m_main.connectionName(), u"rs_read"_s);
    s.start(u"select id from sor order by id"_s, {}, 10, [](const QSqlDatabase& d) {
        db::execText(d, u"select pg_sleep(0.3)"_s);
        return std::any(readTotals(d, u"sor"_s));
    });
    QList<int> first;
    QCOMPARE(s.fetch(500, [&](const QSqlQuery& q) { first << q.value(0).toInt(); }), 10); // the first rows alone
    QCOMPARE(first.last(), 10);
    QVERIFY(QSqlDatabase::contains(u"rs_read"_s));
    db::execText(m_main, u"insert into sor values (5000, 1)"_s);
    const QList<int> rest = readAll(s);
    QCOMPARE(rest.size(), 990);
    QCOMPARE(rest.first(), 11);
    QVERIFY(!QSqlDatabase::contains(u"rs_read"_s)); // closed after the last row
    const std::optional<std::any> beside = s.besideResult(true);
    QVERIFY(beside.has_value());
    const auto totals = std::any_cast<Totals>(*beside);
    QCOMPARE(totals.count, 1000);
    QCOMPARE(totals.sum, qint64(1001000));
    QVERIFY(!s.besidePending());
    QVERIFY(!s.besideResult(true).has_value()); // taken once
}

void TestRowStream::besideArrivesThroughTheEventLoop()
{
    db::RowStream s(m_main.connectionName(), u"rs_read"_s);
    int calls = 0;
    s.besideReady = [&] { ++calls; };
    s.start(u"select id from sor order by id"_s, {}, 10, [](const QSqlDatabase& d) {
        return std::any(readTotals(d, u"sor"_s));
    });
    s.fetch(10, [](const QSqlQuery&) {}); // more rows follow: the totals are read meanwhile
    QTRY_COMPARE(calls, 1);
    QCOMPARE(std::any_cast<Totals>(*s.besideResult(false)).count, 1000);
    // A new start drops what the one before would still deliver.
    s.start(u"select id from sor where id <= 500 order by id"_s, {}, 10, [](const QSqlDatabase& d) {
        db::execText(d, u"select pg_sleep(0.2)"_s);
        return std::any(readTotals(d, u"sor where id <= 500"_s));
    });
    s.fetch(10, [](const QSqlQuery&) {});
    // A list that comes whole with its first rows has its totals when it is done.
    s.start(u"select id from sor where id <= 3 order by id"_s, {}, 10, [](const QSqlDatabase& d) {
        return std::any(readTotals(d, u"sor where id <= 3"_s));
    });
    QCOMPARE(readAll(s), (QList<int>{1, 2, 3}));
    QCOMPARE(std::any_cast<Totals>(*s.besideResult(false)).count, 3);
    QTest::qWait(400);
    QCOMPARE(calls, 1);
}

// Connection-local temporary tables are read on the main connection itself; between the
// first rows and the rest it may run other statements.
void TestRowStream::sharedConnectionReadsTemporaryTables()
{
    db::execText(m_main, u"create temp table tmp_lista as select id, n from sor where id <= 50"_s);
    db::RowStream s(m_main.connectionName(), u"rs_read"_s, db::RowStream::Connection::Shared);
    int ready = 0;
    s.besideReady = [&] { ++ready; };
    s.start(u"select id from tmp_lista order by id desc"_s, {}, 5, [](const QSqlDatabase& d) {
        return std::any(readTotals(d, u"tmp_lista"_s));
    });
    QList<int> rows;
    s.fetch(5, [&](const QSqlQuery& q) { rows << q.value(0).toInt(); });
    QCOMPARE(rows, (QList<int>{50, 49, 48, 47, 46}));
    QVERIFY(!QSqlDatabase::contains(u"rs_read"_s));
    QCOMPARE(db::scalar(m_main, u"select count(*) from tmp_lista"_s).toInt(), 50);
    QCOMPARE(s.fetch(2, [&](const QSqlQuery& q) { rows << q.value(0).toInt(); }), 45); // the rest in one piece
    QVERIFY(s.done());
    QCOMPARE(rows.last(), 1);
    QTRY_COMPARE(ready, 1);
    QCOMPARE(std::any_cast<Totals>(*s.besideResult(false)).sum, qint64(2550));
}

// A rebuild that cancels leaves nothing running on the server.
void TestRowStream::cancelStopsTheBesideStatement()
{
    const QSqlDatabase observer = m_t->connect(u"rs_observer"_s);
    db::RowStream s(m_main.connectionName(), u"rs_read"_s);
    s.start(u"select id from sor order by id"_s, {}, 10, [](const QSqlDatabase& d) {
        db::execText(d, u"select pg_sleep(30)"_s);
        return std::any(0);
    });
    s.fetch(10, [](const QSqlQuery&) {});
    QTRY_COMPARE(running(observer, u"pg_sleep(30)"_s), 1);
    QElapsedTimer t;
    t.start();
    s.cancel();
    QVERIFY(t.elapsed() < 5000);
    QVERIFY(s.done());
    QVERIFY(!s.besidePending());
    QVERIFY(!QSqlDatabase::contains(u"rs_read"_s));
    QTRY_COMPARE(running(observer, u"pg_sleep(30)"_s), 0);
}

// A second connection ends the reading's backend: the next fetch throws, for the
// recovery, and the stream is closed.
void TestRowStream::lostConnectionThrowsAndCloses()
{
    const QSqlDatabase observer = m_t->connect(u"rs_observer"_s);
    const int mainPid = db::scalar(m_main, u"select pg_backend_pid()"_s).toInt();
    db::RowStream s(m_main.connectionName(), u"rs_read"_s);
    s.start(u"select id from sor order by id"_s, {}, 10);
    s.fetch(10, [](const QSqlQuery&) {});
    db::exec(observer,
             u"select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() and pid "
             "not in (pg_backend_pid(), ?)"_s,
             {mainPid});
    bool thrown = false;
    try {
        readAll(s);
    } catch (const db::DbError& e) {
        thrown = true;
        QVERIFY2(e.connectionLost(), qPrintable(e.sqlState()));
    }
    QVERIFY(thrown);
    QVERIFY(s.done());
    QVERIFY(!QSqlDatabase::contains(u"rs_read"_s));
    // The main connection goes on; the next start reads again.
    s.start(u"select id from sor order by id"_s, {}, 10);
    QCOMPARE(readAll(s).size(), 1000);
}

void TestRowStream::refusedStatementThrows()
{
    db::RowStream s(m_main.connectionName(), u"rs_read"_s);
    QVERIFY_THROWS_EXCEPTION(db::DbError, s.start(u"select nincs from sor order by id"_s, {}, 10));
    QVERIFY(s.done());
    QVERIFY(!QSqlDatabase::contains(u"rs_read"_s));
    // A failing beside statement is thrown when its result is taken.
    s.start(u"select id from sor order by id"_s, {}, 10, [](const QSqlDatabase& d) {
        db::execText(d, u"select nincs from sor"_s);
        return std::any(0);
    });
    readAll(s);
    QVERIFY_THROWS_EXCEPTION(db::DbError, s.besideResult(true));
}

QTEST_GUILESS_MAIN(TestRowStream)
#include "tst_rowstream.moc"
