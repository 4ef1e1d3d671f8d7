/*
 * Runs the company database check on PostgreSQL databases and compares what it leaves behind:
 * tables, seed rows, recorded messages and the steps written to the label. Each test creates its
 * own database, so the tests do not depend on one another's data, while the core hooks are set
 * anew before each of them. The usual pattern is to run the check, damage or prepare something,
 * run it again and compare counts or snapshots. Where a test needs a complete company to compare
 * with, it builds a second, undisturbed one.
 */
#include "companyfixture.h"
#include "hooks.h"
#include "scriptedmessages.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void newDatabaseGetsEverything();
    void secondEntryChangesNothing();
    void voucherNumberCheckGetsItsIndex();
    void newerDatabaseIsRefusedUnchanged();
    void copiedCompanyGetsOnlyTheFixedSeeds();
    void tariffListWithoutGasIsReloaded();
    void failedYearLeavesNothingAndIsRetried();
    void failedSeedOfOneOfTheFirstYearsIsRetried();
    void missingPostalCodeFileDoesNotFailTheCheck();
    void twoSessionsAtOnceRunItOnce();

private:
    // Counts the calls of the settlement hook. One test object serves all the tests, so init has
    // to set it back to 0.
    int m_kiegyenlitesCalls = 0;
};

// Runs before each test. The settlement stub reports success only for an empty type, id 0 and own
// set, so a check that called it with other arguments would be told that the recomputation failed.
void TestSchemaUpgrade::init()
{
    m_kiegyenlitesCalls = 0;
    core::setSzamlaKiegyenlitesFrissites([this](const QSqlDatabase&, const QString& tipus, int id, bool own) {
        ++m_kiegyenlitesCalls;
        return tipus.isEmpty() && id == 0 && own;
    });
    core::setGetAfaCaseReasonID([](const QString&, const QString&) { return 0; });
}

void TestSchemaUpgrade::newDatabaseGetsEverything()
{
    // Declared before the connection handle, so that the handle is destroyed first and the
    // database object after it.
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    Label label;
    QVERIFY(check(d, true, programSession(), &label));
    QCOMPARE(msgs.texts(), QStringList());

    for (const QString& table : schema::companyTables()) {
        QVERIFY2(db::TablaLetezik(d, table), qPrintable(table));
    }
    QCOMPARE(db::scalar(d, u"select ertek from beallitasok where cim = 'Build'"_s).toString(),
             QString::fromLatin1(STELVARODNIK_VERSION).section(u'.', -1));
    QCOMPARE(t.count(u"afakulcs"_s), 9);
    QCOMPARE(t.count(u"fizmod"_s), 7);
    QCOMPARE(t.count(u"penzintezet"_s), 2);
    QCOMPARE(t.count(u"oszlopok"_s), 12);
    QCOMPARE(t.count(u"jogcimek"_s), 51);
    QCOMPARE(t.count(u"vtszjegyzek"_s), 23);
    QCOMPARE(t.count(u"irsz"_s), 3574);
    // One set of lines for each year from 2013 to 2026.
    QCOMPARE(count(d, u"select count(distinct verzio) from abevafa"_s), 14);
    // A new database passes every "below" test: the settlements are recomputed once.
    QCOMPARE(m_kiegyenlitesCalls, 1);

    QCOMPARE(label.texts.first(), u"Céges adatbázis tábláinak ellenőrzése"_s);
    // Only the presence of these steps is tested, not their order; the first text is the one fixed
    // by position.
    for (const QString& step : {u"ABEV sorok feltöltése"_s,
                                u"ÁFA kulcsok feltöltése"_s,
                                u"Fizetési módok feltöltése"_s,
                                u"Irányítószámok feltöltése"_s,
                                u"Pénztár/bank feltöltése"_s,
                                u"Oszlopok feltöltése"_s,
                                u"Jogcímek feltöltése"_s,
                                u"Vámtarifaszámok (VTSZJEGYZEK) feltöltése"_s,
                                u"ABEV (1565A) sorok feltöltése"_s,
                                u"ABEV (2665A) sorok feltöltése"_s,
                                u"Indexállományok ellenőrzése"_s}) {
        QVERIFY2(label.texts.contains(step), qPrintable(step));
    }
}

void TestSchemaUpgrade::secondEntryChangesNothing()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    QVERIFY(check(d));
    const QStringList schema = schemaSnapshot(d);
    const QStringList data = dataSnapshot(d);
    // nextval itself uses up one number, so the second reading must be exactly one higher, for
    // example 3576 after 3575. A rollback does not give sequence numbers back, so this also
    // catches inserts that were tried and undone, which the data snapshots would miss.
    const int irszNext = db::scalar(d, u"select nextval(pg_get_serial_sequence('irsz', 'id'))"_s).toInt();

    Label label;
    QVERIFY(check(d, true, programSession(), &label));
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(schemaSnapshot(d), schema);
    QCOMPARE(dataSnapshot(d), data);
    QCOMPARE(db::scalar(d, u"select nextval(pg_get_serial_sequence('irsz', 'id'))"_s).toInt(), irszNext + 1);
    // The list is compared as a whole: any seeding step that ran again would add its text here.
    QCOMPARE(label.texts, (QStringList{u"Céges adatbázis tábláinak ellenőrzése"_s, u"Indexállományok ellenőrzése"_s}));
    // Still the one call from the first check, so the second entry did not recompute the
    // settlements.
    QCOMPARE(m_kiegyenlitesCalls, 1);
}

void TestSchemaUpgrade::voucherNumberCheckGetsItsIndex()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    QVERIFY(check(d));
    // A company made before the index existed.
    db::execText(d, u"drop index ix_szamla_tipus_bizonylatszam"_s);
    QVERIFY(check(d));
    QCOMPARE(msgs.texts(), QStringList());
    // The duplicate check of an outgoing invoice's save (any partner) reads it.
    db::execText(d, u"set enable_seqscan = off"_s);
    QSqlQuery q(d);
    QVERIFY(q.exec(u"explain select count(id) from szamla where id <> 0 and tipus = 'K' and bizonylatszam = 'SZ-1'"_s));
    QString plan;
    while (q.next()) {
        // explain returns the plan one line per row; joined together, the index name is found
        // whichever line holds it.
        plan += q.value(0).toString() + u'\n';
    }
    QVERIFY2(plan.contains(u"ix_szamla_tipus_bizonylatszam"_s), qPrintable(plan));
}

void TestSchemaUpgrade::newerDatabaseIsRefusedUnchanged()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    QVERIFY(check(d, true, programSession(u"2.6.0.70"_s)));
    // A check that went on in spite of the version would create this table again, so the unchanged
    // schema shows that the refusal comes before any table is made. The table is left out of the
    // data snapshots because it no longer exists.
    db::execText(d, u"drop table vtszjegyzek"_s);
    const QStringList schema = schemaSnapshot(d);
    const QStringList data = dataSnapshot(d, {u"VTSZJEGYZEK"_s});

    QVERIFY(!check(d, true, programSession(u"2.6.0.69"_s)));
    QCOMPARE(msgs.texts(),
             QStringList{u"Az adatbázis verziója frissebb, mint a program verziója, ezért a belépés nem lehetséges!\r"
                         u"Ezt az üzenetet azért kapja, mert már elindította egyszer a friss verziót, de most egy "
                         u"régebbi verzióval (2.6.0.69) próbál belépni!\rFrissítse a programot az új verzióra ezen a "
                         u"gépen és ügyeljen arra, hogy a programot arról az útvonalról indítsa, ahová a frissítést "
                         u"telepítette!"_s});
    QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
    QCOMPARE(schemaSnapshot(d), schema);
    QCOMPARE(dataSnapshot(d, {u"VTSZJEGYZEK"_s}), data);
}

// With false as the second argument the check creates the tables but leaves the company's own
// lists empty. The lists that are the same for every company are still filled.
void TestSchemaUpgrade::copiedCompanyGetsOnlyTheFixedSeeds()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    QVERIFY(check(d, false));
    QCOMPARE(msgs.texts(), QStringList());
    // jogcimekbevallas is empty too, although abevafa gets the lines of all 14 years.
    for (const QString& empty :
         {u"afakulcs"_s, u"fizmod"_s, u"irsz"_s, u"penzintezet"_s, u"jogcimek"_s, u"jogcimekbevallas"_s}) {
        QVERIFY2(t.count(empty) == 0, qPrintable(empty));
    }
    QCOMPARE(t.count(u"oszlopok"_s), 12);
    QCOMPARE(t.count(u"vtszjegyzek"_s), 23);
    QCOMPARE(count(d, u"select count(distinct verzio) from abevafa"_s), 14);
    QCOMPARE(t.count(u"abevafa"_s), count(d, u"select count(*) from abevafa"_s));
    QVERIFY(t.count(u"beallitasok"_s) == 1);
}

void TestSchemaUpgrade::tariffListWithoutGasIsReloaded()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    QVERIFY(check(d));
    // Removes the gas row and the end of the list; the update below spoils a row that stays. Both
    // must be put right, which shows that the reload also renews existing rows instead of only
    // adding the missing ones.
    db::execText(d, u"delete from vtszjegyzek where mode = 'G' or id > 20"_s);
    db::execText(d, u"update vtszjegyzek set megnevezes = 'régi' where id = 1"_s);

    Label label;
    QVERIFY(check(d, true, programSession(), &label));
    QVERIFY(label.texts.contains(u"Vámtarifaszámok 2025. évi frissítése"_s));
    QCOMPARE(t.count(u"vtszjegyzek"_s), 23);
    QCOMPARE(lines(d, u"select id, vtsz, mode from vtszjegyzek where id in (1, 23) order by id"_s),
             (QStringList{u"1|1001|M"_s, u"23|GÁZ|G"_s}));
    QCOMPARE(db::scalar(d, u"select megnevezes from vtszjegyzek where id = 1"_s).toString(), u"Búza és kétszeres"_s);
}

// A year's set that fails leaves none of its rows, stops the check before the build is
// written, and is made at the next entry.
void TestSchemaUpgrade::failedYearLeavesNothingAndIsRetried()
{
    // A company made without any failure, as the measure for the repaired one.
    TestDatabase reference;
    QSqlDatabase r = reference.connect(u"r"_s);
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    QVERIFY(check(r));

    // Everything up to the abevafa table, then a trigger that refuses the 2020 lines part-way.
    db::execText(d, u"create extension if not exists citext"_s);
    // A trigger needs an existing table, so abevafa is created here ahead of the check, which must
    // accept it and go on to seed it.
    QVERIFY(db::ScriptFuttatas(d, schema::CreateTableScript(u"ABEVAFA"_s), true));
    db::execText(
        d,
        u"create function refuse_2020() returns trigger language plpgsql as $$ begin "
        "if new.verzio = '2020' and new.id > 7050 then raise exception 'injected'; end if; return new; end $$"_s);
    db::execText(d,
                 u"create trigger refuse_2020 before insert on abevafa for each row execute function refuse_2020()"_s);

    QVERIFY(!check(d));
    QCOMPARE(msgs.texts(), QStringList{u"Az ABEV (2065A) sorok feltöltése nem sikerült!"_s});
    // The trigger lets ids up to 7050 through, so a set saved row by row would leave part of the
    // year behind.
    QCOMPARE(count(d, u"select count(*) from abevafa where verzio = '2020'"_s), 0);
    QCOMPARE(count(d, u"select count(*) from jogcimekbevallas where verzio = '2020'"_s), 0);
    // The year before the failed one stays complete: the rollback covers a single year, not the
    // whole seeding.
    QCOMPARE(count(d, u"select count(*) from abevafa where verzio = '2019'"_s), 102);
    QCOMPARE(count(d, u"select count(*) from beallitasok where cim = 'Build'"_s), 0);

    msgs.clear();
    // Only the trigger is dropped. Its function remains in the database, so the schema comparison
    // below holds only as long as schemaSnapshot does not include functions.
    db::execText(d, u"drop trigger refuse_2020 on abevafa"_s);
    QVERIFY(check(d));
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(dataSnapshot(d, {u"IRSZ"_s}), dataSnapshot(r, {u"IRSZ"_s}));
    QCOMPARE(schemaSnapshot(d), schemaSnapshot(r));
}

void TestSchemaUpgrade::failedSeedOfOneOfTheFirstYearsIsRetried()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    db::execText(d, u"create extension if not exists citext"_s);
    QVERIFY(db::ScriptFuttatas(d, schema::CreateTableScript(u"ABEVAFA"_s), true));
    db::execText(d,
                 u"create function refuse_2014() returns trigger language plpgsql as $$ begin "
                 "if new.verzio = '2014' then raise exception 'injected'; end if; return new; end $$"_s);
    // Unlike the 2020 trigger this has no id limit, so the very first 2014 line is refused.
    db::execText(d,
                 u"create trigger refuse_2014 before insert on abevafa for each row execute function refuse_2014()"_s);
    QVERIFY(!check(d));
    // The message names no form number, unlike the one for 2020, because the first years are
    // filled under one common step. They are still kept apart when one fails: 2013 keeps its 108
    // lines.
    QCOMPARE(msgs.texts(), QStringList{u"Az ABEV sorok feltöltése nem sikerült!"_s});
    QCOMPARE(count(d, u"select count(*) from abevafa where verzio = '2013'"_s), 108);
    QCOMPARE(count(d, u"select count(*) from abevafa where verzio = '2014'"_s), 0);

    msgs.clear();
    db::execText(d, u"drop trigger refuse_2014 on abevafa"_s);
    QVERIFY(check(d));
    QCOMPARE(count(d, u"select count(*) from abevafa where verzio = '2014'"_s), 108);
    // The retry must fill in the failed year and also the years after it that the stopped check
    // never reached.
    QCOMPARE(count(d, u"select count(distinct verzio) from abevafa"_s), 14);
}

void TestSchemaUpgrade::missingPostalCodeFileDoesNotFailTheCheck()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    Session s = programSession();
    // The postal code file is looked for under the program folder, so a folder that does not exist
    // makes it unreadable. This gives two messages, one for the file and one for the step, but the
    // check still returns true.
    s.ProgramUtvonal = u"/nonexistent-folder"_s;
    QVERIFY(check(d, true, s));
    QCOMPARE(msgs.texts(),
             (QStringList{u"Az irányítószámokat tartalmazó fájl (irsz.dat) megnyitása nem sikerült!"_s,
                          u"Az irányítószámok feltöltése nem sikerült!"_s}));
    QCOMPARE(t.count(u"irsz"_s), 0);
    // The next entry with the file loads them.
    msgs.clear();
    // The first check succeeded, so this load must depend on the empty table and not on an
    // unfinished earlier entry.
    QVERIFY(check(d));
    QCOMPARE(t.count(u"irsz"_s), 3574);
    QCOMPARE(msgs.texts(), QStringList());
}

// Without the server-side lock both sessions would seed the same rows and one of them
// would stop on a duplicate key.
void TestSchemaUpgrade::twoSessionsAtOnceRunItOnce()
{
    TestDatabase reference;
    QSqlDatabase r = reference.connect(u"r"_s);
    QVERIFY(check(r));

    TestDatabase t;
    std::atomic<int> succeeded{0};
    // Each thread opens its own connection under its own name, because Qt allows a connection to
    // be used only in the thread that created it. A failed open is not reported here but leaves
    // the success count below 2.
    auto enter = [&](const QString& name) {
        {
            QSqlError err;
            if (!db::openConnection(name, t.params(), &err)) {
                return;
            }
            if (schema::CegesAdatbazisEllenorzes(db::connection(name), nullptr, true, programSession())) {
                ++succeeded;
            }
        }
        // The handle from db::connection is a temporary of the inner block, so none is left when
        // the connection is removed.
        db::removeConnection(name);
    };
    {
        ScriptedMessages msgs; // the threads must not show anything; a message would be recorded here
        std::thread a(enter, u"user_a"_s);
        std::thread b(enter, u"user_b"_s);
        // Both threads must have ended before the messages and the counter are read, and before
        // the variables captured by reference go out of scope.
        a.join();
        b.join();
        QCOMPARE(msgs.texts(), QStringList());
    }
    // The session that has to wait must succeed as well, finding the work already done.
    QCOMPARE(succeeded.load(), 2);
    QSqlDatabase d = t.connect(u"c"_s);
    // Equal data means that no row was seeded twice and none is missing.
    QCOMPARE(dataSnapshot(d), dataSnapshot(r));
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
