/*
 * Checks how an invoice's settled amount and settlement date are worked out from its postings,
 * over a real company database. A test plants invoices with made-up settlement values, links
 * postings to them, runs SzamlaKiegyenlitesFrissites and reads both columns back as one text. The
 * database and its connection are opened once and shared by the tests, while both tables are
 * emptied before each test and each data row. Whatever else a test adds to the schema it has to
 * take out itself.
 */
#include "afacase.h"
#include "hooks.h"
#include "postingscompany.h"
#include "scriptedmessages.h"
#include "szamlakiegyenlites.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;

class TestSzamlaKiegyenlites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void settledByItsPostings();
    void settlementStates_data();
    void settlementStates();
    void selection_data();
    void selection();
    void failureChangesNothing();

private:
    int invoice(const QString& tipus, const QString& szam, const QString& brutto, const QDate& kelt = {2024, 3, 1});
    void posting(int szamlaId, const QString& brutto, const QDate& datum);
    QString state(int id);

    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
};

void TestSzamlaKiegyenlites::initTestCase()
{
    QVERIFY(openPostingsCompany(m_company, m_db));
}

void TestSzamlaKiegyenlites::cleanupTestCase()
{
    // The handle goes first: Qt complains when a connection is removed while a QSqlDatabase copy
    // still refers to it.
    m_db = QSqlDatabase();
    m_company.reset();
}

void TestSzamlaKiegyenlites::init()
{
    // Deleting rows does not restart PostgreSQL's id sequences, so the tests work with the ids
    // invoice() returns and never with fixed ones.
    db::execText(m_db, u"delete from szamla; delete from konyveles"_s);
}

int TestSzamlaKiegyenlites::invoice(const QString& tipus, const QString& szam, const QString& brutto, const QDate& kelt)
{
    // 123 and 2000-01-01 are values no calculation here gives, so a row the routine skipped can be
    // told from one it set to zero. The three dates are all kelt.
    return db::scalar(m_db,
                      u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod, "
                      "brutto, kiegyenlitve, kiegyenlites) values (?, 1, ?, ?, ?, ?, 2, ?, 123, '2000-01-01') "
                      "returning id"_s,
                      {tipus, szam, kelt, kelt, kelt, brutto})
        .toInt();
}

void TestSzamlaKiegyenlites::posting(int szamlaId, const QString& brutto, const QDate& datum)
{
    // Type and direction are fixed whatever the invoice is; money paid back is a negative brutto.
    db::exec(m_db,
             u"insert into konyveles (tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, bvagyk, brutto, "
             "szamlaid) values ('K', ?, 'P', 'x', 1, 'P', 'B', ?, ?)"_s,
             {datum, brutto, szamlaId});
}

QString TestSzamlaKiegyenlites::state(int id)
{
    // Without the coalesce a NULL date would turn the whole concatenated text into NULL. An id
    // with no row gives an empty string through value(0).
    return lines(m_db,
                 u"select kiegyenlitve || ' ' || coalesce(to_char(kiegyenlites, 'YYYY-MM-DD'), 'NULL') from szamla "
                 "where id = %1"_s.arg(id))
        .value(0);
}

void TestSzamlaKiegyenlites::settledByItsPostings()
{
    const int paid = invoice(u"K"_s, u"1"_s, u"10000"_s);
    posting(paid, u"4000"_s, {2024, 3, 3});
    posting(paid, u"6000"_s, {2024, 3, 10});
    const int overpaid = invoice(u"K"_s, u"2"_s, u"1000"_s);
    posting(overpaid, u"1500.5"_s, {2024, 3, 4});
    const int zero = invoice(u"K"_s, u"3"_s, u"0"_s, {2024, 2, 20});
    const int open = invoice(u"K"_s, u"4"_s, u"500"_s);

    // An empty type and id 0 select all invoices. 4000 + 6000 meets the 10000 due, so the later
    // posting's date is taken; 1500.5 against 1000 is not settled, as the amounts must be equal.
    // With nothing due and no posting the invoice's own date stands in.
    QVERIFY(postings::SzamlaKiegyenlitesFrissites(m_db, QString(), 0, true));
    QCOMPARE(state(paid), u"10000.0000 2024-03-10"_s);
    QCOMPARE(state(overpaid), u"1500.5000 NULL"_s);
    QCOMPARE(state(zero), u"0.0000 2024-02-20"_s);
    QCOMPARE(state(open), u"0.0000 NULL"_s);

    // Takes away the 6000, so that a settled invoice has to lose its date again; this time the
    // routine is called for the one id.
    db::execText(m_db, u"delete from konyveles where datum = '2024-03-10'"_s);
    QVERIFY(postings::SzamlaKiegyenlitesFrissites(m_db, QString(), paid, true));
    QCOMPARE(state(paid), u"4000.0000 NULL"_s);
}

void TestSzamlaKiegyenlites::settlementStates_data()
{
    QTest::addColumn<QString>("brutto");
    QTest::addColumn<QStringList>("payments"); // amount@date
    QTest::addColumn<QString>("expected");     // KIEGYENLITVE KIEGYENLITES

    QTest::newRow("paid in two") << u"10000"_s << QStringList{u"4000@2024-03-03"_s, u"6000@2024-03-10"_s}
                                 << u"10000.0000 2024-03-10"_s;
    QTest::newRow("partly paid") << u"10000"_s << QStringList{u"4000@2024-03-03"_s} << u"4000.0000 NULL"_s;
    QTest::newRow("overpaid") << u"1000"_s << QStringList{u"1500.5@2024-03-04"_s} << u"1500.5000 NULL"_s;
    QTest::newRow("open") << u"500"_s << QStringList() << u"0.0000 NULL"_s;
    QTest::newRow("nothing due, nothing paid") << u"0"_s << QStringList() << u"0.0000 2024-03-01"_s;
    // 500 - 500 leaves 0, which equals the amount due, and the last posting's date wins over the
    // invoice's.
    QTest::newRow("nothing due, paid and paid back")
        << u"0"_s << QStringList{u"500@2024-03-05"_s, u"-500@2024-03-07"_s} << u"0.0000 2024-03-07"_s;
    QTest::newRow("credit note settled") << u"-1000"_s << QStringList{u"-1000@2024-03-06"_s}
                                         << u"-1000.0000 2024-03-06"_s;
    // One unit in the fourth decimal is missing (100.5 - 100.4999 = 0.0001), so the comparison may
    // not round.
    QTest::newRow("fractions to the last unit")
        << u"100.5"_s << QStringList{u"100.4999@2024-03-02"_s} << u"100.4999 NULL"_s;
}

void TestSzamlaKiegyenlites::settlementStates()
{
    QFETCH(QString, brutto);
    QFETCH(QStringList, payments);
    QFETCH(QString, expected);
    const int id = invoice(u"K"_s, u"1"_s, brutto);
    for (const QString& p : payments) {
        // "-500@2024-03-07" splits into the amount -500 and an ISO date.
        posting(id, p.section(u'@', 0, 0), QDate::fromString(p.section(u'@', 1), Qt::ISODate));
    }
    QVERIFY(postings::SzamlaKiegyenlitesFrissites(m_db, u"K"_s, 0, true));
    QCOMPARE(state(id), expected);
}

void TestSzamlaKiegyenlites::selection_data()
{
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<bool>("byId");
    QTest::addColumn<QStringList>("changed"); // of the invoices K1, K2, B1

    QTest::newRow("one invoice") << QString() << true << QStringList{u"K1"_s};
    QTest::newRow("outgoing ones") << u"K"_s << false << QStringList{u"K1"_s, u"K2"_s};
    QTest::newRow("incoming ones") << u"B"_s << false << QStringList{u"B1"_s};
    QTest::newRow("all") << QString() << false << QStringList{u"K1"_s, u"K2"_s, u"B1"_s};
}

void TestSzamlaKiegyenlites::selection()
{
    QFETCH(QString, tipus);
    QFETCH(bool, byId);
    QFETCH(QStringList, changed);
    const QHash<QString, int> ids = {{u"K1"_s, invoice(u"K"_s, u"1"_s, u"100"_s)},
                                     {u"K2"_s, invoice(u"K"_s, u"2"_s, u"100"_s)},
                                     {u"B1"_s, invoice(u"B"_s, u"1"_s, u"100"_s)}};
    // A caller's transaction carries the statements when the routine has none of its own.
    db::Transaction tx(m_db);
    QVERIFY(postings::SzamlaKiegyenlitesFrissites(m_db, tipus, byId ? ids.value(u"K1"_s) : 0, false));
    tx.commit();
    for (auto it = ids.begin(); it != ids.end(); ++it) {
        // None of the three has a posting, so a selected invoice becomes 0 with no date, and the
        // others keep the planted values.
        QCOMPARE(state(it.value()), changed.contains(it.key()) ? u"0.0000 NULL"_s : u"123.0000 2000-01-01"_s);
    }
}

void TestSzamlaKiegyenlites::failureChangesNothing()
{
    const int id = invoice(u"K"_s, u"1"_s, u"100"_s);
    // This invoice alone would settle without trouble; the second one, still open, gets a NULL
    // date and sets off the trigger. Both must keep their old values, so the first one's update
    // may not survive either.
    posting(id, u"100"_s, {2024, 3, 3});
    db::execText(m_db,
                 u"create function refuse_null() returns trigger language plpgsql as $$ begin "
                 "if new.kiegyenlites is null then raise exception 'injected'; end if; return new; end $$"_s);
    db::execText(m_db,
                 u"create trigger refuse_null before update on szamla for each row execute function refuse_null()"_s);
    const int other = invoice(u"K"_s, u"2"_s, u"100"_s);
    QVERIFY(!postings::SzamlaKiegyenlitesFrissites(m_db, QString(), 0, true));
    // Dropped before the comparisons, because a failed QCOMPARE leaves the function at once and
    // the trigger would stay for later tests. The trigger goes first, as it depends on the
    // function.
    db::execText(m_db, u"drop trigger refuse_null on szamla; drop function refuse_null()"_s);
    QCOMPARE(state(id), u"123.0000 2000-01-01"_s);
    QCOMPARE(state(other), u"123.0000 2000-01-01"_s);
}

QTEST_GUILESS_MAIN(TestSzamlaKiegyenlites)
#include "tst_szamlakiegyenlites.moc"
