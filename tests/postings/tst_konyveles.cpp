/*
 * Runs the posting rules of the postings namespace against a real PostgreSQL test company and
 * checks return values, message texts and the rows left behind. One database serves the whole run;
 * its postings, posting lines, invoices, money places and the stored largest deleted number are
 * reset before each test and each data row, so tests may reuse ids. Small helpers insert rows and
 * read them back as text, which lets an expected state be written as a short list. For lock tests,
 * a second connection holds an uncommitted change while a worker thread runs the rule on a third
 * connection; the main connection watches until the rule waits, then the change is committed.
 */
#include "afacase.h"
#include "common/settings.h"
#include "hooks.h"
#include "konyveles.h"
#include "postingscompany.h"
#include "scriptedmessages.h"
#include "szamlakiegyenlites.h"
#include "tempsettings.h"

#include <QAtomicInt>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;
using common::Money;
using Answer = platform::MessageService::Answer;

namespace {

// Says Yes to every question and keeps the texts shown: for a rule that runs on another thread.
class YesToAll final : public platform::MessageService
{
public:
    // Installs itself as the message service on construction and keeps the one it replaced, so the
    // object's lifetime is the time in which questions get Yes.
    YesToAll()
        : m_previous(platform::setMessageService(this))
    {}
    ~YesToAll() override { platform::setMessageService(m_previous); }
    void show(Kind, const QString&, const QString& text) override
    {
        // The rule calls this from the worker thread while the test thread may read the list,
        // hence the lock here and in shown().
        QMutexLocker lock(&m_mutex);
        m_shown << text;
    }
    // Questions are not recorded, so shown() holds only texts passed to show(); a quiet delete
    // therefore leaves it empty.
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
    QStringList shown()
    {
        QMutexLocker lock(&m_mutex);
        // The list is copied while the lock is still held, so the caller can use it without
        // locking.
        return m_shown;
    }

private:
    platform::MessageService* m_previous;
    QMutex m_mutex;
    QStringList m_shown;
};

// One posting line of a test row. The amounts stay text until Money parses them, so 0.3333 reaches
// the rule as an exact decimal and not as a binary fraction.
struct LineCase
{
    int oszlopid;
    QString netto;
    QString afa;
};

// Runs a rule on a connection of its own in another thread, so that the rule can wait for
// a lock that the test's second connection holds.
class Worker
{
public:
    // The rule gets a connection opened inside the new thread, because a Qt SQL connection may be
    // used only in the thread that created it. If opening fails, the rule does not run, the pid
    // stays 0 and the result stays false.
    Worker(const db::ConnectionParams& params, std::function<bool(const QSqlDatabase&)> rule)
        : m_thread(QThread::create([this, params, rule] {
            const QString name = u"worker"_s;
            if (db::openConnection(name, params)) {
                // The handle lives only in this block, so it is gone before the connection is
                // removed below; Qt requires that no handle is still in use then.
                const QSqlDatabase w = db::connection(name);
                // The backend pid is published before the rule starts, since the rule may block at
                // once and the test needs the pid to find it in pg_stat_activity.
                m_pid.storeRelease(db::scalar(w, u"select pg_backend_pid()"_s).toInt());
                m_result = rule(w);
            }
            db::removeConnection(name);
        }))
    {
        // Started in the body and not in the initialiser list, so that every member the thread
        // writes to is already constructed.
        m_thread->start();
    }
    // Waits for the thread before the members go, because the thread writes to m_pid and m_result.
    // A lock the rule is waiting for must be released by then, or this blocks.
    ~Worker() { m_thread->wait(); }

    // Whether the rule now waits for a lock.
    bool waiting(const QSqlDatabase& watcher) const
    {
        // A pid of 0 means the worker has no connection yet, which counts as not waiting. The
        // watcher should not be inside a transaction, since PostgreSQL keeps its activity snapshot
        // until the transaction ends and repeated calls would see the same state.
        return m_pid.loadAcquire() > 0
               && count(watcher,
                        u"select count(*) from pg_stat_activity where pid = ? and wait_event_type = 'Lock'"_s,
                        {m_pid.loadAcquire()})
                      == 1;
    }
    bool result()
    {
        // Joining first makes the plain bool readable without a lock and guarantees that the
        // rule's work is finished when the test goes on to query the tables.
        m_thread->wait();
        return m_result;
    }

private:
    // Atomic because the test thread polls it while the worker is running; m_result needs no such
    // care, as it is read after the join.
    QAtomicInt m_pid{0};
    bool m_result = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

Q_DECLARE_METATYPE(QList<LineCase>)

class TestKonyveles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test and cleanupTestCase once after the last.
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before each test function and again before each row of its data table, so
    // rows cannot see each other's postings.
    void init();
    void nextFilingNumber_data();
    void nextFilingNumber();
    void nextFilingNumberRefusesNonNumber();
    void eventNames_data();
    void eventNames();
    void columnDistribution_data();
    void columnDistribution();
    void distributionKeepsIncomeAndExpense();
    void distributionOfStoredLines();
    void deleteRaisesDeletedMax_data();
    void deleteRaisesDeletedMax();
    void deleteNeedsYes();
    void deleteOfGonePostingIsQuiet();
    void deleteRefusesNonNumberSetting();
    void deleteRecomputesItsInvoice();
    void failedDeleteLeavesEverything();
    void concurrentDeletesKeepTheLarger();
    void postingDeletedMeanwhileIsQuiet();
    void moves_data();
    void moves();
    void failedMoveChangesNothing();
    void moveWaitsForAnotherUsersMove();
    void balances_data();
    void balances();
    void defaultPlace_data();
    void defaultPlace();

private:
    // The defaults make a posting with no amounts and no invoice at place 1, enough for tests that
    // look only at ids, dates or order.
    void posting(int id,
                 const QDate& datum,
                 int place = 1,
                 const QString& bevetel = u"0"_s,
                 const QString& kiadas = u"0"_s,
                 const QString& megnevezes = u"x"_s,
                 int szamlaid = 0);
    void line(int fejid, int oszlopid, const QString& netto, const QString& afa);
    void setDeletedMax(const QString& value);
    QString deletedMaxText();
    QStringList dayOrder(const QDate& day);

    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
};

void TestKonyveles::initTestCase()
{
    QVERIFY(openPostingsCompany(m_company, m_db));
}

void TestKonyveles::cleanupTestCase()
{
    // The handle is dropped before the TestDatabase it came from is destroyed, as a Qt connection
    // must not be removed while a handle to it is in use.
    m_db = QSqlDatabase();
    m_company.reset();
}

void TestKonyveles::init()
{
    // Removing the setting row as well means a test starts with no largest deleted number, which
    // is a case of its own and differs from a stored 0.
    db::execText(m_db,
                 u"delete from konyveles; delete from konyvelestetel; delete from szamla; delete from penzintezet; "
                 "delete from beallitasok where cim = 'Legnagyobb törölt KONYVELES ID'"_s);
    // Two desks (P) and one bank (B) with opening balances 1000, 200 and 5000. The balance tests
    // build on these sums: 6200 for all, 1200 for the desks.
    db::execText(m_db,
                 u"insert into penzintezet (id, megnevezes, pvagyb, nyitoegyenleg, alapertelmezett) values "
                 "(1, 'Pénztár', 'P', 1000, 'T'), (2, 'Bank', 'B', 5000, 'T'), (3, 'Kassza 2', 'P', 200, null)"_s);
}

// Inserts a posting without a sorrend, so the column takes its default, which the move tests see
// as 99999. An invoice id above 0 makes tipus K, otherwise it is E. The side is chosen by
// comparing the expense text with "0": "30" gives K, while "0" gives B. Another spelling of zero,
// such as "0.0", would count as an expense.
void TestKonyveles::posting(int id,
                            const QDate& datum,
                            int place,
                            const QString& bevetel,
                            const QString& kiadas,
                            const QString& megnevezes,
                            int szamlaid)
{
    db::exec(m_db,
             u"insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, bvagyk, "
             "bevetel, kiadas, szamlaid) values (?, ?, ?, 'P', ?, ?, (select pvagyb from penzintezet where id = ?), "
             "?, ?, ?, ?)"_s,
             {id,
              szamlaid > 0 ? u"K"_s : u"E"_s,
              datum,
              megnevezes,
              place,
              place,
              kiadas == u"0"_s ? u"B"_s : u"K"_s,
              bevetel,
              kiadas,
              szamlaid});
}

// Adds a line to the posting fejid with a fixed title code and VAT code; the tests vary only the
// column and the amounts.
void TestKonyveles::line(int fejid, int oszlopid, const QString& netto, const QString& afa)
{
    db::exec(m_db,
             u"insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, netto, afa) values (?, 3, ?, 0, ?, ?)"_s,
             {fejid, oszlopid, netto, afa});
}

// Inserts or overwrites the row, so it works whether or not the setting exists. The value is text,
// which lets tests store something that is not a number.
void TestKonyveles::setDeletedMax(const QString& value)
{
    db::exec(
        m_db,
        u"insert into beallitasok (cim, ertek) values (?, ?) on conflict (cim) do update set ertek = excluded.ertek"_s,
        {postings::LegnagyobbToroltKonyvelesId, value});
}

// The fallback "(nincs)" makes a missing row distinguishable from any number the rules might
// store.
QString TestKonyveles::deletedMaxText()
{
    return common::CegBeallitasOlvas(m_db, postings::LegnagyobbToroltKonyvelesId, u"(nincs)"_s);
}

// Gives "id:sorrend" for each posting of the day, ordered by sorrend and then id. The id decides
// among new postings, which share 99999.
QStringList TestKonyveles::dayOrder(const QDate& day)
{
    return lines(m_db,
                 u"select id || ':' || sorrend from konyveles where datum = '%1' order by sorrend, id"_s.arg(
                     day.toString(Qt::ISODate)));
}

void TestKonyveles::nextFilingNumber_data()
{
    QTest::addColumn<QString>("setting"); // null: no row
    QTest::addColumn<int>("largest");     // 0: no posting
    QTest::addColumn<int>("expected");

    // The next number is one more than the larger of the setting and the largest posting id, with
    // a missing one counting as 0: 135 and 120 give 136, 135 and 200 give 201.
    QTest::newRow("empty company") << u"0"_s << 0 << 1;
    QTest::newRow("deleted above the largest") << u"135"_s << 120 << 136;
    QTest::newRow("largest above the deleted") << u"135"_s << 200 << 201;
    QTest::newRow("no setting yet") << QString() << 5 << 6;
}

void TestKonyveles::nextFilingNumber()
{
    QFETCH(QString, setting);
    QFETCH(int, largest);
    QFETCH(int, expected);
    if (!setting.isNull()) {
        setDeletedMax(setting);
    }
    if (largest > 0) {
        // A second, smaller posting shows that the largest id counts and not the number of rows. A
        // data row must not use 3 as its largest, since that id would be inserted twice.
        posting(3, {2024, 1, 2});
        posting(largest, {2024, 1, 2});
    }
    QCOMPARE(postings::KovetkezoIktatoszam(m_db), expected);
}

void TestKonyveles::nextFilingNumberRefusesNonNumber()
{
    setDeletedMax(u"száznegyven"_s);
    // An unreadable setting must raise an error: taking it as 0 could hand out the number of a
    // deleted posting again.
    QVERIFY_THROWS_EXCEPTION(db::DbError, postings::KovetkezoIktatoszam(m_db));
}

void TestKonyveles::eventNames_data()
{
    QTest::addColumn<QString>("years"); // null: the value is not set
    QTest::addColumn<QStringList>("expected");

    // Each name is expected once and in alphabetical order, although the postings are inserted in
    // another order and one name occurs twice.
    const QStringList all{u"Bérleti díj"_s, u"Eladás"_s, u"Régi tétel"_s, u"Vásárlás"_s};
    QTest::newRow("not set: all years") << QString() << all;
    QTest::newRow("0: all years") << u"0"_s << all;
    // Years are calendar years counted back from the given day, 2025-02-10. With 1 the list starts
    // at 2025-01-01, so the posting of 2024-12-31 is left out though it is only weeks old; with 2
    // it comes in.
    QTest::newRow("1: this year") << u"1"_s << QStringList{u"Bérleti díj"_s, u"Vásárlás"_s};
    QTest::newRow("2: this and last year") << u"2"_s << QStringList{u"Bérleti díj"_s, u"Eladás"_s, u"Vásárlás"_s};
    // Text that is not a number and negative numbers behave like 0: no limit, and no error.
    QTest::newRow("not a number: all years") << u"két év"_s << all;
    QTest::newRow("negative: all years") << u"-1"_s << all;
}

void TestKonyveles::eventNames()
{
    QFETCH(QString, years);
    QFETCH(QStringList, expected);
    TempSettings settings;
    if (!years.isNull()) {
        QVERIFY(common::RegBeallitasIr(true, u"Beállítások"_s, u"Gazdasagi esemeny felajanlasa evek"_s, years));
    }
    posting(1, {2023, 6, 30}, 1, u"5"_s, u"0"_s, u"Régi tétel"_s);
    posting(2, {2024, 12, 31}, 1, u"5"_s, u"0"_s, u"Eladás"_s);
    posting(3, {2025, 1, 1}, 1, u"0"_s, u"5"_s, u"Vásárlás"_s);
    posting(4, {2025, 2, 1}, 1, u"0"_s, u"5"_s, u"Vásárlás"_s);
    posting(5, {2025, 2, 1}, 1, u"0"_s, u"5"_s, u"Bérleti díj"_s);

    QSqlQuery q(m_db);
    q.exec(u"select 1"_s); // an open query is reopened
    // The day is passed in, so the expected lists do not depend on the date on which the test
    // runs.
    postings::EsemenyListaBetoltes(q, QDate(2025, 2, 10));
    QStringList names;
    while (q.next()) {
        names << q.value(u"megnevezes"_s).toString();
    }
    QCOMPARE(names, expected);
}

void TestKonyveles::columnDistribution_data()
{
    QTest::addColumn<QList<LineCase>>("lineCases");
    QTest::addColumn<QString>("expected"); // the columns that are not 0, in their order

    // The net amount goes to the column its oszlopid selects, and the VAT goes to the one VAT
    // column of the same side, here BEVAFA.
    QTest::newRow("one income line") << QList<LineCase>{{1, u"1000"_s, u"270"_s}} << u"BEVERT=1000 BEVAFA=270"_s;
    // Lines of the same column add up: 100 + 10 = 110 in KIAANYAG. The VAT of all three lines
    // meets in KIAAFA: 27 + 0 + 2.7 = 29.7.
    QTest::newRow("expense lines in two columns")
        << QList<LineCase>{{5, u"100"_s, u"27"_s}, {7, u"50.5"_s, u"0"_s}, {5, u"10"_s, u"2.7"_s}}
        << u"KIAANYAG=110 KIABER=50.5 KIAAFA=29.7"_s;
    QTest::newRow("fractions stay unrounded")
        << QList<LineCase>{{2, u"0.3333"_s, u"0.0901"_s}, {2, u"0.3333"_s, u"0.0901"_s}}
        << u"BEVEGYEB1=0.6666 BEVAFA=0.1802"_s;
    // A line with an unknown column is skipped whole: neither its net 100 nor its VAT 27 appears
    // anywhere, and the next line is still counted.
    QTest::newRow("a column that does not exist")
        << QList<LineCase>{{99, u"100"_s, u"27"_s}, {3, u"5"_s, u"0"_s}} << u"BEVEGYEB2=5"_s;
    QTest::newRow("no lines") << QList<LineCase>{} << QString();
}

namespace {

// Writes the row as "NAME=amount" pairs, which keeps expectations short and makes a leftover
// amount show up. It relies on moneyColumnNames() having the same order as the values.
QString nonZero(const postings::MoneyColumns& row)
{
    QStringList out;
    for (int i = 0; i < int(row.values.size()); ++i) {
        if (!row.values[i].isZero()) {
            out << postings::moneyColumnNames().at(i) + u'=' + row.values[i].toDecimalText();
        }
    }
    return out.join(u' ');
}

} // namespace

void TestKonyveles::columnDistribution()
{
    QFETCH(QList<LineCase>, lineCases);
    QFETCH(QString, expected);
    QList<postings::PostingLine> lines;
    for (const LineCase& s : lineCases) {
        postings::PostingLine l;
        l.oszlopid = s.oszlopid;
        l.netto = Money::fromDecimalText(s.netto);
        l.afa = Money::fromDecimalText(s.afa);
        lines << l;
    }
    postings::MoneyColumns row;
    for (auto& v : row.values) {
        v = Money::forint(7); // a row being edited starts with old amounts
    }
    // With true as the last argument BEVETEL and KIADAS are cleared too, so none of the old sevens
    // may survive, even when there are no lines.
    postings::OszlopSzetosztas(m_db, row, lines, true);
    QCOMPARE(nonZero(row), expected);
}

// With false as the last argument the two totals keep their old 7, while the other columns are
// still cleared before the line is spread: 100 to KIAEGYEB1 and 27 to KIAAFA.
void TestKonyveles::distributionKeepsIncomeAndExpense()
{
    postings::MoneyColumns row;
    for (auto& v : row.values) {
        v = Money::forint(7);
    }
    postings::PostingLine l;
    l.oszlopid = 9;
    l.netto = Money::forint(100);
    l.afa = Money::forint(27);
    postings::OszlopSzetosztas(m_db, row, {l}, false);
    QCOMPARE(nonZero(row), u"BEVETEL=7 KIADAS=7 KIAEGYEB1=100 KIAAFA=27"_s);
}

// Uses the overload that reads the lines from the table by posting id. The line of posting 11
// shares column 1 with one of posting 10, so a missing filter would turn 1000 into 1555.
void TestKonyveles::distributionOfStoredLines()
{
    line(10, 1, u"1000"_s, u"270"_s);
    line(11, 1, u"555"_s, u"150"_s); // another posting's
    line(10, 2, u"20"_s, u"0"_s);
    postings::MoneyColumns row;
    postings::OszlopSzetosztas(m_db, row, postings::LineTable::Konyvelestetel, true, 10);
    QCOMPARE(nonZero(row), u"BEVERT=1000 BEVEGYEB1=20 BEVAFA=270"_s);
}

// Deleting must leave the setting at the larger of its old value and the deleted id, because the
// next filing number is built on it. After deleting 150 over a stored 135 the next number is at
// least 151, so 150 is not given out again.
void TestKonyveles::deleteRaisesDeletedMax_data()
{
    QTest::addColumn<QString>("before"); // null: no row
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("after");

    QTest::newRow("above the stored") << u"135"_s << 150 << u"150"_s;
    QTest::newRow("below the stored") << u"150"_s << 100 << u"150"_s;
    QTest::newRow("no setting yet") << QString() << 7 << u"7"_s;
}

void TestKonyveles::deleteRaisesDeletedMax()
{
    QFETCH(QString, before);
    QFETCH(int, id);
    QFETCH(QString, after);
    if (!before.isNull()) {
        setDeletedMax(before);
    }
    posting(id, {2024, 5, 5});
    line(id, 1, u"10"_s, u"0"_s);
    // A neighbour with a line of its own shows that the delete removes one posting and only that
    // posting's lines.
    posting(id + 1, {2024, 5, 5});
    line(id + 1, 1, u"10"_s, u"0"_s);
    ScriptedMessages msgs;
    msgs.answerYes();
    QVERIFY(postings::KonyvelesTorles(m_db, id));
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Iktatószám (%1)"_s.arg(id));
    QCOMPARE(msgs.shown()[0].text, u"Biztos benne, hogy törölni szeretné ezt a tételt a stelvarodnikből?"_s);
    QCOMPARE(deletedMaxText(), after);
    QCOMPARE(lines(m_db, u"select id from konyveles"_s), QStringList{QString::number(id + 1)});
    QCOMPARE(lines(m_db, u"select fejid from konyvelestetel"_s), QStringList{QString::number(id + 1)});
}

// After No the rule returns false and writes nothing, not even a first row for the setting.
void TestKonyveles::deleteNeedsYes()
{
    posting(5, {2024, 5, 5});
    ScriptedMessages msgs;
    msgs.answerNo();
    QVERIFY(!postings::KonyvelesTorles(m_db, 5));
    QCOMPARE(count(m_db, u"select count(*) from konyveles"_s), 1);
    QCOMPARE(deletedMaxText(), u"(nincs)"_s);
}

void TestKonyveles::deleteOfGonePostingIsQuiet()
{
    setDeletedMax(u"3"_s);
    ScriptedMessages msgs;
    msgs.answerYes();
    // The question comes before the rule finds that the posting is gone. Since 40 is above the
    // stored 3, an unchanged setting shows that only a real delete raises it.
    QVERIFY(!postings::KonyvelesTorles(m_db, 40));
    QCOMPARE(msgs.shown().size(), 1); // the question only
    QCOMPARE(deletedMaxText(), u"3"_s);
}

void TestKonyveles::deleteRefusesNonNumberSetting()
{
    setDeletedMax(u"12a"_s);
    posting(5, {2024, 5, 5});
    ScriptedMessages msgs;
    msgs.answerYes();
    // The error leaves the rule as an exception and not as a warning, and the posting must still
    // be there afterwards.
    QVERIFY_THROWS_EXCEPTION(db::DbError, postings::KonyvelesTorles(m_db, 5));
    QCOMPARE(count(m_db, u"select count(*) from konyveles"_s), 1);
    QCOMPARE(deletedMaxText(), u"12a"_s);
}

// The invoice starts as fully paid by one posting. Deleting that posting leaves no payment, so the
// paid amount goes back to 0 and the settlement date to NULL.
void TestKonyveles::deleteRecomputesItsInvoice()
{
    const int invoice =
        db::scalar(m_db,
                   u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, "
                   "fizmodkod, brutto, kiegyenlitve, kiegyenlites) values ('K', 1, 'S1', '2024-03-01', "
                   "'2024-03-01', '2024-03-01', 2, 1000, 1000, '2024-03-05') returning id"_s)
            .toInt();
    posting(8, {2024, 3, 5}, 1, u"1000"_s, u"0"_s, u"x"_s, invoice);
    ScriptedMessages msgs;
    msgs.answerYes();
    QVERIFY(postings::KonyvelesTorles(m_db, 8));
    // The date needs coalesce because joining text with NULL in SQL gives NULL and would hide the
    // amount as well.
    QCOMPARE(lines(m_db, u"select kiegyenlitve || ' ' || coalesce(kiegyenlites::text, 'NULL') from szamla"_s),
             QStringList{u"0.0000 NULL"_s});
}

void TestKonyveles::failedDeleteLeavesEverything()
{
    setDeletedMax(u"135"_s);
    posting(150, {2024, 5, 5});
    line(150, 1, u"10"_s, u"0"_s);
    db::execText(m_db,
                 u"create function refuse_delete() returns trigger language plpgsql as $$ begin "
                 "raise exception 'injected'; end $$"_s);
    // The failure strikes at the posting's lines, in the middle of the delete, so the checks below
    // show that the posting, its line and the setting are changed together or not at all.
    db::execText(m_db,
                 u"create trigger refuse_delete before delete on konyvelestetel for each row "
                 "execute function refuse_delete()"_s);
    ScriptedMessages msgs;
    msgs.answerYes();
    // The result is kept and checked only after the trigger is dropped. A failing QVERIFY returns
    // from the test at once, and a trigger left behind would refuse the deletes in later tests.
    const bool deleted = postings::KonyvelesTorles(m_db, 150);
    db::execText(m_db, u"drop trigger refuse_delete on konyvelestetel; drop function refuse_delete()"_s);
    QVERIFY(!deleted);
    // The question and then the warning: a database failure here gives a message and false, unlike
    // the unreadable setting, which throws.
    QCOMPARE(msgs.shown().size(), 2);
    QCOMPARE(msgs.shown()[1].caption, u"Figyelmeztetés"_s);
    QCOMPARE(msgs.shown()[1].text, u"A tétel törlése nem sikerült! Próbálja újra!"_s);
    QCOMPARE(count(m_db, u"select count(*) from konyveles"_s), 1);
    QCOMPARE(count(m_db, u"select count(*) from konyvelestetel"_s), 1);
    QCOMPARE(deletedMaxText(), u"135"_s);
}

// A second user deletes the larger number and commits only after this delete has read the
// setting: the stored value must stay the larger one.
void TestKonyveles::concurrentDeletesKeepTheLarger()
{
    setDeletedMax(u"135"_s);
    posting(140, {2024, 5, 5});
    posting(150, {2024, 5, 5});

    QSqlDatabase other = m_company->connect(u"other"_s);
    db::Transaction otherTx(other);
    db::exec(other, u"delete from konyveles where id = 150"_s);
    // The uncommitted update keeps the setting row locked. The worker deletes another posting,
    // 140, so this row is where the two users meet.
    db::exec(other, u"update beallitasok set ertek = '150' where cim = ?"_s, {postings::LegnagyobbToroltKonyvelesId});

    // Declared before the worker, so it is destroyed after it and stays installed for as long as
    // the rule can ask.
    YesToAll yes;
    Worker worker(m_company->params(), [](const QSqlDatabase& w) { return postings::KonyvelesTorles(w, 140); });
    // Committing before the rule is seen waiting would let it simply read 150, and the overlap
    // would not be tested.
    QTRY_VERIFY_WITH_TIMEOUT(worker.waiting(m_db), 60000);
    otherTx.commit();
    QVERIFY(worker.result());
    // The worker saw 135 at first, and 140 is larger than that. Writing 140 after the wait would
    // lose 150, so it must compare with the committed value.
    QCOMPARE(deletedMaxText(), u"150"_s);
    QCOMPARE(count(m_db, u"select count(*) from konyveles"_s), 0);
}

// Another user deletes the same posting and commits while this delete waits for the row.
void TestKonyveles::postingDeletedMeanwhileIsQuiet()
{
    setDeletedMax(u"135"_s);
    posting(140, {2024, 5, 5});
    line(140, 1, u"10"_s, u"0"_s);
    QSqlDatabase other = m_company->connect(u"other"_s);
    db::Transaction otherTx(other);
    // Uncommitted, this delete holds the lock on the row that the worker wants to delete too.
    db::exec(other, u"delete from konyveles where id = 140"_s);

    YesToAll yes;
    Worker worker(m_company->params(), [](const QSqlDatabase& w) { return postings::KonyvelesTorles(w, 140); });
    QTRY_VERIFY_WITH_TIMEOUT(worker.waiting(m_db), 60000);
    otherTx.commit();
    // After the commit the row is gone, so the rule returns false without a warning and leaves the
    // setting at 135, although 140 is larger.
    QVERIFY(!worker.result());
    QCOMPARE(yes.shown(), QStringList());
    QCOMPARE(deletedMaxText(), u"135"_s);
    QCOMPARE(count(m_db, u"select count(*) from konyvelestetel"_s), 1); // the other user's to delete
}

void TestKonyveles::moves_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("order"); // id:sorrend of the day afterwards

    // The day holds 11, 12 and 13, all new (99999), and 14 placed first earlier (sorrend 1).
    const QStringList untouched{u"14:1"_s, u"11:99999"_s, u"12:99999"_s, u"13:99999"_s};
    const QString earlier = u"A kijelölt tétel a napon belül már nem állítható korábbra az időrendi sorrendben!"_s;
    const QString later = u"A kijelölt tétel a napon belül már nem állítható későbbre az időrendi sorrendben!"_s;
    // A move first numbers the day 1, 2, 3 and so on in its current order, then swaps two
    // neighbours. Here 14, 11, 12, 13 become 1 to 4, and 11 changes places with 14.
    QTest::newRow("second up") << u"FEL"_s << 11 << true << QString()
                               << QStringList{u"11:1"_s, u"14:2"_s, u"12:3"_s, u"13:4"_s};
    QTest::newRow("third up") << u"FEL"_s << 12 << true << QString()
                              << QStringList{u"14:1"_s, u"12:2"_s, u"11:3"_s, u"13:4"_s};
    QTest::newRow("first down") << u"LE"_s << 14 << true << QString()
                                << QStringList{u"11:1"_s, u"14:2"_s, u"12:3"_s, u"13:4"_s};
    // A refused move must not leave the renumbering behind either: the new postings still have
    // 99999.
    QTest::newRow("first up") << u"FEL"_s << 14 << false << earlier << untouched;
    QTest::newRow("last down") << u"LE"_s << 13 << false << later << untouched;
    // Directions are case-sensitive. An unknown direction or a posting of another day gives false
    // without a message; the warnings are for a posting already at the end of its day.
    QTest::newRow("another direction") << u"fel"_s << 12 << false << QString() << untouched;
    QTest::newRow("not of that day") << u"FEL"_s << 20 << false << QString() << untouched;
}

void TestKonyveles::moves()
{
    QFETCH(QString, direction);
    QFETCH(int, id);
    QFETCH(bool, moved);
    QFETCH(QString, message);
    QFETCH(QStringList, order);
    const QDate day(2024, 4, 10);
    posting(11, day);
    posting(12, day);
    posting(13, day);
    posting(14, day);
    db::execText(m_db, u"update konyveles set sorrend = 1 where id = 14"_s);
    // A posting on the next day shows that the renumbering stays within the given day.
    posting(20, day.addDays(1));

    ScriptedMessages msgs;
    QCOMPARE(postings::NaponBeluliAtrendezes(m_db, direction, id, day), moved);
    QCOMPARE(msgs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(msgs.shown()[0].caption, u"Figyelmeztetés"_s);
    }
    QCOMPARE(dayOrder(day), order);
    QCOMPARE(dayOrder(day.addDays(1)), QStringList{u"20:99999"_s});
}

void TestKonyveles::failedMoveChangesNothing()
{
    const QDate day(2024, 4, 10);
    posting(11, day);
    posting(12, day);
    posting(13, day);
    // The swap's second statement fails after the day has been renumbered.
    db::execText(m_db,
                 u"create function refuse_down() returns trigger language plpgsql as $$ begin "
                 "if new.sorrend = old.sorrend - 1 then raise exception 'injected'; end if; return new; end $$"_s);
    // The trigger refuses a sorrend that drops by exactly one. Numbering the day from 99999 to 1,
    // 2, 3 passes, but moving 12 from 2 to 1 fails.
    db::execText(
        m_db, u"create trigger refuse_down before update on konyveles for each row execute function refuse_down()"_s);
    ScriptedMessages msgs;
    // As in the failed delete, the trigger is dropped before anything is checked, so that a
    // failing check cannot leave it in place for the later moves.
    const bool moved = postings::NaponBeluliAtrendezes(m_db, u"FEL"_s, 12, day);
    db::execText(m_db, u"drop trigger refuse_down on konyveles; drop function refuse_down()"_s);
    QVERIFY(!moved);
    // All three are back at 99999, so the renumbering is undone together with the swap.
    QCOMPARE(dayOrder(day), (QStringList{u"11:99999"_s, u"12:99999"_s, u"13:99999"_s}));
}

// Another user has moved 13 before 12 and not yet committed; moving 12 earlier must wait
// and then swap it with 13, the posting before it by then.
void TestKonyveles::moveWaitsForAnotherUsersMove()
{
    const QDate day(2024, 4, 10);
    posting(11, day);
    posting(12, day);
    posting(13, day);
    QSqlDatabase other = m_company->connect(u"other"_s);
    db::Transaction otherTx(other);
    // Puts the day in the order 11, 13, 12 and locks all three rows until the commit.
    db::exec(other, u"update konyveles set sorrend = case id when 11 then 1 when 12 then 3 else 2 end"_s);

    Worker worker(m_company->params(),
                  [day](const QSqlDatabase& w) { return postings::NaponBeluliAtrendezes(w, u"FEL"_s, 12, day); });
    QTRY_VERIFY_WITH_TIMEOUT(worker.waiting(m_db), 60000);
    otherTx.commit();
    QVERIFY(worker.result());
    // Had the rule used the order it could see before the commit, 11, 12, 13, it would have
    // swapped 12 with 11 and put 12 first.
    QCOMPARE(dayOrder(day), (QStringList{u"11:1"_s, u"12:2"_s, u"13:3"_s}));
}

void TestKonyveles::balances_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("excluded");
    QTest::addColumn<QString>("expected");

    // Opening balances: desk 1 1000, bank 2 5000, desk 3 200.
    QTest::newRow("opening of all places") << QString() << 0 << 0 << QDate() << 0 << u"6200"_s;
    QTest::newRow("opening of the desks") << u"P"_s << 0 << 0 << QDate() << 0 << u"1200"_s;
    // A given place wins over the kind: place 2 is a bank, yet asking for P returns its 5000.
    QTest::newRow("opening of one place") << u"P"_s << 2 << 0 << QDate() << 0 << u"5000"_s;
    // A year means the balance before its first of January: desks 1200 + 100 from 2023-12-31 =
    // 1300. The 30 spent on 2024-01-01 is not in it, nor does the later date matter.
    QTest::newRow("year wins over the date") << u"P"_s << 0 << 2024 << QDate(2024, 12, 31) << 0 << u"1300"_s;
    // Postings before the date count, those on it do not: 6200 + 100 - 30 + 0.5 = 6270.5. One day
    // later the 700 and 50 of 1 March come in and give 7020.5.
    QTest::newRow("the day itself is left out") << QString() << 0 << 0 << QDate(2024, 3, 1) << 0 << u"6270.5"_s;
    QTest::newRow("the day after counts it") << QString() << 0 << 0 << QDate(2024, 3, 2) << 0 << u"7020.5"_s;
    QTest::newRow("one place at a date") << QString() << 1 << 0 << QDate(2024, 3, 2) << 0 << u"1070.5"_s;
    // Leaving out posting 5 takes its 0.5 away from 1070.5, so an edited posting does not count
    // towards the balance shown for it.
    QTest::newRow("the edited posting left out") << QString() << 1 << 0 << QDate(2024, 3, 2) << 5 << u"1070"_s;
    QTest::newRow("the banks at a date") << u"B"_s << 0 << 0 << QDate(2024, 3, 2) << 0 << u"5700"_s;
    QTest::newRow("before the first year") << QString() << 0 << 2023 << QDate() << 0 << u"6200"_s;
}

void TestKonyveles::balances()
{
    QFETCH(QString, kind);
    QFETCH(int, place);
    QFETCH(int, year);
    QFETCH(QDate, date);
    QFETCH(int, excluded);
    QFETCH(QString, expected);
    posting(1, {2023, 12, 31}, 1, u"100"_s);
    posting(2, {2024, 1, 1}, 1, u"0"_s, u"30"_s);
    posting(3, {2024, 3, 1}, 2, u"700"_s);
    posting(4, {2024, 3, 1}, 3, u"50"_s);
    posting(5, {2024, 2, 29}, 1, u"0.5"_s);
    QCOMPARE(postings::PenzkeszletEgyenleg(m_db, kind, place, year, date, excluded).toDecimalText(), expected);
}

void TestKonyveles::defaultPlace_data()
{
    QTest::addColumn<QString>("places"); // id:kind:default, blank separated, in insert order
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");

    // Without a default of the wanted kind the lower id is taken, 4, although 7 was inserted
    // first; the desk marked as default does not count for banks.
    QTest::newRow("two banks, neither default") << u"7:B: 4:B: 1:P:T"_s << u"B"_s << 4;
    QTest::newRow("the second desk is default") << u"1:P: 3:P:T 2:B:T"_s << u"P"_s << 3;
    // 0 means that there is no place of this kind, even if another kind has a default.
    QTest::newRow("no bank") << u"1:P:T"_s << u"B"_s << 0;
}

void TestKonyveles::defaultPlace()
{
    QFETCH(QString, places);
    QFETCH(QString, kind);
    QFETCH(int, expected);
    // Removes the three places that init() added, so that only those of the data row are there to
    // choose from.
    db::execText(m_db, u"delete from penzintezet"_s);
    for (const QString& p : places.split(u' ')) {
        const QStringList f = p.split(u':');
        // "4:B:" splits into three fields with an empty last one, which is stored as NULL and not
        // as empty text, the same form init() gives to a place that is not a default.
        db::exec(m_db,
                 u"insert into penzintezet (id, megnevezes, pvagyb, alapertelmezett) values (?, ?, ?, ?)"_s,
                 {f[0].toInt(), u"hely "_s + f[0], f[1], f[2].isEmpty() ? QVariant() : QVariant(f[2])});
    }
    QCOMPARE(postings::AlapertelmezettPenzintezet(m_db, kind), expected);
}

// Provides a main() with a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestKonyveles)
#include "tst_konyveles.moc"
