/*
 * Tests StreamedRows, which fills a row model from a query in pieces: a first portion at once and
 * the rest through the event loop, with totals computed beside it. Each test starts a reading over
 * a generated table of 2000 rows, then either lets events run until done() or blocks in
 * complete(). Rows land in the model, while totals, finishes and failures are logged in members
 * that the tests compare. The cases cover reading order, a restart in the middle, a lost
 * connection and temporary tables.
 */
#include "connections.h"
#include "db/db.h"
#include "scriptedmessages.h"
#include "streamedrows.h"
#include "testdatabase.h"
#include "windowfixture.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Sor
{
    int id = 0;
    int n = 0;
};

struct Osszeg
{
    int count = 0;
    qint64 sum = 0;
};

using Rows = TypedRowModel<Sor>;

// The columns read their values from a Sor through the lambdas, and the last two functions both
// give its id. The caller owns the model, and cleanup() deletes it.
Rows* makeRows()
{
    return new Rows(
        {{{u"ID"_s, u"Kód"_s, 6}, [](const Sor& s) { return QVariant(s.id); }},
         {{u"N"_s, u"Szám"_s, 6}, [](const Sor& s) { return QVariant(s.n); }}},
        [](const Sor& s) { return qint64(s.id); },
        [](const Sor& s) { return s.id; });
}

Sor readSor(const QSqlQuery& q)
{
    return {q.value(0).toInt(), q.value(1).toInt()};
}

// Runs on whatever connection it is handed. An aggregate without grouping returns one row even for
// an empty source, so next() needs no check, and coalesce turns the null sum of no rows into 0.
Osszeg readOsszeg(const QSqlDatabase& d, const QString& from)
{
    QSqlQuery q = db::exec(d, u"select count(*), coalesce(sum(n), 0) from "_s + from);
    q.next();
    return {q.value(0).toInt(), q.value(1).toLongLong()};
}

QList<int> ids(const Rows& rows)
{
    QList<int> l;
    for (const Sor& s : rows.rowsInOrder()) {
        l << s.id;
    }
    return l;
}

} // namespace

class TestStreamedRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstRowsAtOnceThenTheRestAndTheTotals();
    void rebuildWhileStreamingDropsTheOldReading();
    void completeReadsTheRestAndWaitsForTheTotals();
    void lostConnectionEmptiesTheListAndTellsOnce();
    void temporaryTablesOnTheMainConnection();

private:
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // The list of the rows with id up to `top`, in id order.
    void start(int top, const StreamedRowsBase::Options& options = small())
    {
        // Totals are set before start() so that they belong to the reading it begins. The limit is
        // captured by value because the function can run after this method has returned. One count
        // is appended per delivery, so m_totals also shows totals that come twice or from a
        // dropped reading.
        m_stream->setTotals<Osszeg>(
            [top](const QSqlDatabase& d) { return readOsszeg(d, u"sor where id <= "_s + QString::number(top)); },
            [this](const Osszeg& o) { m_totals << o.count; });
        m_stream->start(
            m_f->dm().mainName(), u"_lista"_s, u"select id, n from sor where id <= ? order by id"_s, {top}, options);
    }
    static StreamedRowsBase::Options small()
    {
        // Small portions, so that 2000 rows do not fit into the first 100 and the reading is still
        // under way when start() returns.
        StreamedRowsBase::Options o;
        o.firstRows = 100;
        o.batch = 300;
        return o;
    }

    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    Rows* m_rows = nullptr;
    StreamedRows<Sor>* m_stream = nullptr;
    QList<int> m_totals;
    int m_finished = 0;
    int m_failed = 0;
};

void TestStreamedRows::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"sr"_s);
    // The test database is opened under the main connection's name, because start() passes that
    // name to the stream. The table needs this connection, so it is created afterwards.
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    db::execText(company(),
                 u"create table sor (id int primary key, n int); "
                 "insert into sor select g, g from generate_series(1, 2000) g; analyze sor"_s);
    m_rows = makeRows();
    m_stream = new StreamedRows<Sor>(m_rows, readSor);
    m_stream->finished = [this] { ++m_finished; };
    m_stream->failedReading = [this] { ++m_failed; };
    m_totals.clear();
    m_finished = 0;
    m_failed = 0;
}

void TestStreamedRows::cleanup()
{
    // The stream holds a pointer to the model and goes first. The database goes last, after the
    // objects that had used it.
    delete m_stream;
    delete m_rows;
    m_stream = nullptr;
    m_rows = nullptr;
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

void TestStreamedRows::firstRowsAtOnceThenTheRestAndTheTotals()
{
    start(2000);
    QCOMPARE(m_rows->rowCount(), 100); // the first rows, before any event
    QVERIFY(m_stream->reading());
    QCOMPARE(m_finished, 0);
    QTRY_VERIFY(m_stream->done());
    QCOMPARE(m_rows->rowCount(), 2000);
    // Positions 98 to 101 span the seam between the first 100 rows and the next batch, where a
    // lost or doubled row would show.
    QCOMPARE(ids(*m_rows).mid(98, 4), (QList<int>{99, 100, 101, 102}));
    QCOMPARE(m_totals, QList<int>{2000});
    QCOMPARE(m_finished, 1);

    // Read from the end, each batch goes above the rows before: the list keeps its order.
    StreamedRowsBase::Options fromEnd = small();
    fromEnd.fromEnd = true;
    m_stream->setTotals<Osszeg>([](const QSqlDatabase& d) { return readOsszeg(d, u"sor"_s); },
                                [this](const Osszeg& o) { m_totals << o.count; });
    m_stream->start(m_f->dm().mainName(), u"_lista"_s, u"select id, n from sor order by id desc"_s, {}, fromEnd);
    QCOMPARE(m_rows->rowCount(), 100);
    // The query delivers 2000 down to 1901 first, and the model shows them in ascending order, so
    // the top row is 1901.
    QCOMPARE(m_rows->rowAt(0).id, 1901);
    QTRY_VERIFY(m_stream->done());
    QCOMPARE(ids(*m_rows).first(), 1);
    QCOMPARE(ids(*m_rows).last(), 2000);
    QCOMPARE(m_totals, (QList<int>{2000, 2000}));
}

// A rebuild while the rows stream: nothing of the reading before arrives, neither rows nor
// totals, and nothing of it keeps running.
void TestStreamedRows::rebuildWhileStreamingDropsTheOldReading()
{
    start(2000);
    QVERIFY(m_stream->reading());
    start(50);
    QTRY_VERIFY(m_stream->done());
    // Gives leftovers of the dropped reading time to arrive. Without the wait the comparisons
    // could pass before a late batch came in.
    QTest::qWait(300);
    QCOMPARE(ids(*m_rows), [] {
        QList<int> l;
        for (int i = 1; i <= 50; ++i) {
            l << i;
        }
        return l;
    }());
    QCOMPARE(m_totals, QList<int>{50});
    // Counts the other sessions in this database. Zero means that the connections of both readings
    // are closed, including the one that was cut short.
    QCOMPARE(db::scalar(company(),
                        u"select count(*) from pg_stat_activity where datname = current_database() and pid <> "
                        "pg_backend_pid()"_s)
                 .toInt(),
             0);
}

void TestStreamedRows::completeReadsTheRestAndWaitsForTheTotals()
{
    start(2000);
    // complete() returns when rows and totals are in, so the checks below need no waiting.
    QVERIFY(m_stream->complete());
    QCOMPARE(m_rows->rowCount(), 2000);
    QCOMPARE(m_totals, QList<int>{2000});
    QVERIFY(m_stream->done());
    QCOMPARE(m_finished, 1);
}

// A second connection ends the reading's backends: the core's recovery says so once, the
// list is empty with zero totals, and the next start reads it again.
void TestStreamedRows::lostConnectionEmptiesTheListAndTellsOnce()
{
    ScriptedMessages msgs;
    start(2000);
    QCOMPARE(m_rows->rowCount(), 100);
    // Ends the other sessions in this database and spares the one that runs the statement, so the
    // main connection remains usable for the restart.
    db::exec(company(),
             u"select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() and pid <> "
             "pg_backend_pid()"_s);
    QVERIFY(!m_stream->complete());
    QVERIFY(m_stream->failed());
    QCOMPARE(m_rows->rowCount(), 0);
    // A failed reading still delivers totals, as zeros, so that the figures match the emptied
    // list.
    QCOMPARE(m_totals, QList<int>{0});
    QCOMPARE(m_failed, 1);
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(m_stream->done());
    // A second message could come late from another part of the reading, hence the count is taken
    // again after a pause.
    QTest::qWait(200);
    QCOMPARE(msgs.shown().size(), 1);

    start(2000);
    QVERIFY(m_stream->complete());
    QVERIFY(!m_stream->failed());
    QCOMPARE(m_rows->rowCount(), 2000);
    QCOMPARE(m_totals, (QList<int>{0, 2000}));
}

void TestStreamedRows::temporaryTablesOnTheMainConnection()
{
    // PostgreSQL shows a temporary table only to the session that created it, so the reading has
    // to share the main connection. A connection of its own would not find tmp_lista.
    db::execText(company(), u"create temp table tmp_lista as select id, n from sor where id <= 250"_s);
    StreamedRowsBase::Options shared = small();
    shared.connection = db::RowStream::Connection::Shared;
    m_stream->setTotals<Osszeg>([](const QSqlDatabase& d) { return readOsszeg(d, u"tmp_lista"_s); },
                                [this](const Osszeg& o) { m_totals << o.count; });
    m_stream->start(m_f->dm().mainName(), u"_lista"_s, u"select id, n from tmp_lista order by id"_s, {}, shared);
    // 100 of the 250 rows are in at this point. The query after it must succeed on the same
    // connection while the reading is unfinished.
    QCOMPARE(m_rows->rowCount(), 100);
    // Nothing of the list is pending on the connection meanwhile.
    QCOMPARE(db::scalar(company(), u"select count(*) from tmp_lista"_s).toInt(), 250);
    QTRY_VERIFY(m_stream->done());
    QCOMPARE(m_rows->rowCount(), 250);
    QCOMPARE(m_totals, QList<int>{250});
}

QTEST_MAIN(TestStreamedRows)
#include "tst_streamedrows.moc"
