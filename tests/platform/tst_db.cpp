/*
 * Exercises the db helpers against a PostgreSQL server: splitting a script into batches, running
 * it with or without one transaction, looking up tables and columns, binding values and ending
 * sessions. Apart from the splitting test, which needs no server, each slot makes its own
 * TestDatabase, opens a named connection to it and creates the tables it needs. Results are read
 * back through t.count, db::scalar or the lookup calls themselves.
 */
#include "db/db.h"
#include "testdatabase.h"

#include <QTest>

class TestDb : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scriptBatches_data();
    void scriptBatches();
    void scriptRunsInOneTransaction();
    void scriptWithoutTransactionKeepsEarlierBatches();
    void catalogue();
    void hungarianOrderAndCaseInsensitiveText();
    void boundValuesCannotChangeTheStatement();
    void terminateOtherSessions();
};

void TestDb::scriptBatches_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("batches");

    // A batch is its lines with CRLF after each one, and the GO line itself is dropped, so b and c
    // come back as one text.
    QTest::newRow("two batches") << QStringList{"a", "GO", "b", "c", "GO"} << QStringList{"a\r\n", "b\r\nc\r\n"};
    // A batch is handed out only when its GO is reached; b has none after it and is lost.
    QTest::newRow("text after the last GO is not run") << QStringList{"a", "GO", "b"} << QStringList{"a\r\n"};
    QTest::newRow("blanks around GO") << QStringList{"a", "  GO  ", "b", "\tGO"} << QStringList{"a\r\n", "b\r\n"};
    QTest::newRow("lower-case go is an ordinary line") << QStringList{"a", "go", "GO"} << QStringList{"a\r\ngo\r\n"};
    QTest::newRow("GO; is an ordinary line") << QStringList{"a", "GO;", "GO"} << QStringList{"a\r\nGO;\r\n"};
    QTest::newRow("no GO at all") << QStringList{"a", "b"} << QStringList{};
}

void TestDb::scriptBatches()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, batches);
    QCOMPARE(db::scriptBatches(lines), batches);
}

void TestDb::scriptRunsInOneTransaction()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(QStringLiteral("c1"));
    db::execText(d, QStringLiteral("create table x (a int)"));
    QString error;
    // The first insert works and the second fails. Since both share one transaction, the failure
    // undoes the first row too, and the count is 0.
    const bool ok = db::ScriptFuttatas(
        d, {"insert into x values (1)", "GO", "insert into nosuchtable values (2)", "GO"}, true, &error);
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    QCOMPARE(t.count(QStringLiteral("x")), 0);

    // The same connection is used again, so the failed run must have ended its transaction. The
    // third insert has no GO after it, which leaves 2 rows and not 3.
    QVERIFY(db::ScriptFuttatas(
        d, {"insert into x values (1)", "GO", "insert into x values (2)", "GO", "insert into x values (3)"}, true));
    QCOMPARE(t.count(QStringLiteral("x")), 2);
}

void TestDb::scriptWithoutTransactionKeepsEarlierBatches()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(QStringLiteral("c1"));
    db::execText(d, QStringLiteral("create table x (a int)"));
    // Without the transaction the first batch stands on its own, so its row survives the failure
    // of the second.
    QVERIFY(!db::ScriptFuttatas(d, {"insert into x values (1)", "GO", "insert into nosuch values (2)", "GO"}, false));
    QCOMPARE(t.count(QStringLiteral("x")), 1);
}

void TestDb::catalogue()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(QStringLiteral("c1"));
    db::execText(d, QStringLiteral("create table FELHASZNALOK (ID int, PASSWORD varchar(30), N numeric(19,4))"));
    QVERIFY(db::TablaLetezik(d, QStringLiteral("FELHASZNALOK")));
    // PostgreSQL folds the unquoted name in the create statement to lower case, so the lookup has
    // to ignore case for both spellings to be found.
    QVERIFY(db::TablaLetezik(d, QStringLiteral("felhasznalok")));
    QVERIFY(!db::TablaLetezik(d, QStringLiteral("CEGEK")));
    QVERIFY(!db::TablaLetezik(d, QStringLiteral("  ")));
    QVERIFY(db::MezoLetezik(d, QStringLiteral("FELHASZNALOK"), QStringLiteral("password")));
    QVERIFY(!db::MezoLetezik(d, QStringLiteral("FELHASZNALOK"), QStringLiteral("nincs")));
    QCOMPARE(db::MezoHossz(d, QStringLiteral("FELHASZNALOK"), QStringLiteral("PASSWORD")), 30);
    // For a numeric column the length is its precision: numeric(19,4) gives 19. A missing column
    // gives -1.
    QCOMPARE(db::MezoHossz(d, QStringLiteral("FELHASZNALOK"), QStringLiteral("N")), 19);
    QCOMPARE(db::MezoHossz(d, QStringLiteral("FELHASZNALOK"), QStringLiteral("nincs")), -1);
    QVERIFY(db::databaseExists(testserver::maintenance(), t.name()));
    QVERIFY(!db::databaseExists(testserver::maintenance(), t.name() + QStringLiteral("x")));
}

void TestDb::hungarianOrderAndCaseInsensitiveText()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(QStringLiteral("c1"));
    db::execText(d, QStringLiteral("create extension if not exists citext"));
    db::execText(d, QStringLiteral("create table n (v citext)"));
    // Hungarian treats cs and zs as letters of their own after c and z, so cukor comes before csak
    // and zebra before Zsák. Likewise ö and ő follow o, which puts ozon before Ödön.
    for (const char* v : {"zebra", "Zsák", "ozon", "Ödön", "Őz", "cukor", "csak"}) {
        db::exec(d, QStringLiteral("insert into n values (?)"), {QString::fromUtf8(v)});
    }
    QSqlQuery q = db::exec(d, QStringLiteral("select v from n order by v"));
    QStringList order;
    while (q.next()) {
        order << q.value(0).toString();
    }
    QCOMPARE(order, (QStringList{"cukor", "csak", "ozon", "Ödön", "Őz", "zebra", "Zsák"}));
    // citext ignores case for accented letters too, so őZ finds the one row Őz.
    QCOMPARE(db::scalar(d, QStringLiteral("select count(*) from n where v = ?"), {QStringLiteral("őZ")}).toInt(), 1);
}

void TestDb::boundValuesCannotChangeTheStatement()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(QStringLiteral("c1"));
    db::execText(d, QStringLiteral("create table x (a varchar(50))"));
    // Pasted into the SQL text, the quote would end the literal and the rest would run as a
    // statement. As a bound value it must come back unchanged.
    const QString evil = QStringLiteral("O'Brien'); drop table x; --");
    db::exec(d, QStringLiteral("insert into x values (?)"), {evil});
    QCOMPARE(db::scalar(d, QStringLiteral("select a from x")).toString(), evil);
    try {
        db::exec(d, QStringLiteral("insert into nosuch values (?)"), {1});
        QFAIL("no error");
    } catch (const db::DbError& e) {
        // 42P01 is PostgreSQL's code for an undefined table. An error in a statement must not be
        // reported as a lost connection.
        QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
        QVERIFY(!e.connectionLost());
    }
}

void TestDb::terminateOtherSessions()
{
    TestDatabase t;
    QSqlDatabase other = t.connect(QStringLiteral("other"));
    QVERIFY(other.isOpen());
    // The call goes through the maintenance connection, so the session doing the work is not among
    // those being ended.
    QVERIFY(db::AdatbazisKapcsolatokBontasa(testserver::maintenance(), t.name()));
    // A terminated session can take a moment to disappear from pg_stat_activity, so the count is
    // polled until it reaches 0.
    QTRY_VERIFY(db::scalar(testserver::maintenance(),
                           QStringLiteral("select count(*) from pg_stat_activity where datname = ?"),
                           {t.name()})
                    .toInt()
                == 0);
}

QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
