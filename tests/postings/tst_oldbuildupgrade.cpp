/*
 * Ages a database artificially and checks that the schema check brings it up to the state of a new
 * one. makeOldDatabase creates tables from the current scripts, then removes columns, narrows
 * others and writes old values, so the upgrade has something to do at each step. One test compares
 * the result with a freshly created database and then looks at converted rows; the other makes a
 * step fail halfway and repeats the upgrade. The hooks set in initTestCase must be in place before
 * either test calls the check.
 */
#include "afacase.h"
#include "companyfixture.h"
#include "hooks.h"
#include "schema/returnlines.h"
#include "scriptedmessages.h"
#include "szamlakiegyenlites.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;

// A company database as an old build left it, brought up to date by the schema check
// with the real routines of the higher libraries.
class TestOldBuildUpgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oldDatabaseGetsTheSchemaAndTheFixes();
    void failedColumnFillLeavesNoColumn();

private:
    void makeOldDatabase(const QSqlDatabase& d);
};

void TestOldBuildUpgrade::initTestCase()
{
    core::setSzamlaKiegyenlitesFrissites(&postings::SzamlaKiegyenlitesFrissites);
    core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
}

// Order matters here: tables first, then the column changes, then the rows, whose inserts name
// just the columns that remain, and the return lines last. A column added to the current schema
// also appears here unless it is dropped again, so each new upgrade step needs its own line in the
// list.
void TestOldBuildUpgrade::makeOldDatabase(const QSqlDatabase& d)
{
    // Comes before the table scripts because a column of type citext can be created only once the
    // extension is loaded.
    db::execText(d, u"create extension if not exists citext"_s);
    // CSOPORTOK, UGYFEL and VTSZJEGYZEK are missing altogether.
    for (const QString& t : {u"BEALLITASOK"_s,
                             u"BEVALLASOK"_s,
                             u"JOGCIMEKBEVALLAS"_s,
                             u"KONYVELES"_s,
                             u"KONYVELESTETEL"_s,
                             u"SZAMLA"_s,
                             u"SZAMLATETEL"_s,
                             u"ABEVAFA"_s,
                             u"AFAKULCS"_s,
                             u"FIZMOD"_s,
                             u"IRSZ"_s,
                             u"PENZINTEZET"_s,
                             u"OSZLOPOK"_s,
                             u"JOGCIMEK"_s}) {
        QVERIFY(db::ScriptFuttatas(d, schema::CreateTableScript(t), true));
    }
    // Build 10 marks the database as old. The sample rows are chosen for the conversions: two
    // payments of 600 and 400 on invoice 1, dates of 1899-12-30 that must become NULL, VAT keys
    // with recognisable short names, and one postal code.
    const QStringList old = {
        u"insert into beallitasok (cim, ertek) values ('Build', '10')"_s,
        u"alter table konyveles drop column penzintezetid"_s,
        u"alter table konyveles alter column bizonylatszam type varchar(22)"_s,
        u"alter table konyvelestetel drop column vtsz, drop column mennyiseg"_s,
        u"alter table szamlatetel drop column vtsz, drop column mennyiseg"_s,
        u"alter table szamla drop column mnetto, drop column elozmenyszla"_s,
        u"alter table szamla alter column bizonylatszam type varchar(22)"_s,
        u"alter table afakulcs drop column bruttositas, drop column navcaseid"_s,
        u"insert into afakulcs (id, rovidnev, hosszunev, kulcs, fordafa) values (1, '27%', '27%-os ÁFA', 27, null), "
        "(2, 'aam', 'Alanyi mentes', 0, null), (3, 'TAM', 'Tárgyi mentes', 0, null), (4, 'ÁKK', 'Áfakörön kívüli', 0, "
        "null), (5, 'FAD', 'Fordított', 0, 'T'), (6, 'HO', 'Harmadik ország', 0, null)"_s,
        u"insert into konyveles (tipus, datum, fordafaesed, bizonylatszam, megnevezes, pvagyb, bvagyk, brutto, "
        u"szamlaid) "
        "values ('K', '2012-03-10', '1899-12-30', 'P-1', 'x', 'P', 'B', 600, 1), "
        "('K', '2012-03-12', null, 'B-1', 'x', 'B', 'B', 400, 1)"_s,
        u"insert into szamla (id, tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fordafaesed, "
        u"fizmodkod, "
        "netto, brutto) values (1, 'K', 1, 'SZ-1', '2012-03-01', '2012-03-01', '2012-03-09', '1899-12-30', 2, 787.40, 1000)"_s,
        u"insert into irsz (irsz, varos) values ('9999', 'Régi')"_s,
    };
    for (const QString& s : old) {
        db::execText(d, s);
    }
    // The return lines of 2013 and 2014 as the old build seeded them.
    schema::writeAbevRows(d, schema::FeltoltesAbevafa1365());
    schema::writeAbevRows(d, schema::FeltoltesAbevafa1465());
    schema::FeltoltesJogcimek(d);
    // Leaves the title assignments of two years, so the upgrade has to add the other years itself.
    db::execText(d, u"delete from jogcimekbevallas where verzio not in ('2013', '2014')"_s);
    // This and the next two statements put outdated values into the return lines. The upgrade must
    // correct them, or the digest comparison with the new database fails.
    db::execText(d, u"update abevafa set fordafalevon = null where bevallsor in ('12', '16', '18', '27')"_s);
    db::execText(d, u"update abevafa set alsorok = '49,5' where bevallsor = '09'"_s);
    db::execText(d, u"update abevafa set afakulcsok = '5,18,27' where bevallsor = '38'"_s);
}

void TestOldBuildUpgrade::oldDatabaseGetsTheSchemaAndTheFixes()
{
    // The reference is a second database built from nothing by the same check. Expectations
    // therefore follow the current schema, with no list of tables and columns to maintain here.
    TestDatabase fresh;
    QSqlDatabase f = fresh.connect(u"f"_s);
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    QVERIFY(check(f));
    makeOldDatabase(d);

    Label label;
    QVERIFY(check(d, true, programSession(), &label));
    // A successful upgrade must not show a message, neither for the new database nor for the old
    // one.
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(schemaSnapshot(d), schemaSnapshot(f));
    // An equal schema alone would not show which way it was reached; the captions prove that these
    // steps ran. Their order is not tested.
    for (const QString& step : {u"KONYVELES tábla frissítése"_s,
                                u"KONYVELESTETEL tábla frissítése"_s,
                                u"SZAMLA tábla frissítése"_s,
                                u"SZAMLATETEL tábla frissítése"_s,
                                u"AFAKULCS tábla frissítése"_s,
                                u"Irányítószámok frissítése"_s}) {
        QVERIFY2(label.texts.contains(step), qPrintable(step));
    }

    // The return lines of every year equal a new database's, the old years' fixes included.
    const QString digest = u"select count(*) || ':' || md5(string_agg(x::text, '|' order by x::text)) from %1 x"_s;
    // The digest holds the row count and a hash of the rows sorted by their text, so storage order
    // does not matter but one differing value does.
    QCOMPARE(db::scalar(d, digest.arg(u"abevafa"_s)).toString(), db::scalar(f, digest.arg(u"abevafa"_s)).toString());
    // Versions 2015 and 2018 are left out on both sides. From the new database, titles 30 and 31
    // from 2015 on and title 33 from 2018 on are left out too: a 2016 row of title 30 is skipped,
    // one of 2014 is compared.
    QCOMPARE(db::scalar(d, digest.arg(u"(select * from jogcimekbevallas where verzio not in ('2015', '2018'))"_s))
                 .toString(),
             db::scalar(f,
                        digest.arg(u"(select * from jogcimekbevallas where not ((jogcimkod in (30, 31) and verzio >= "
                                   "'2015') or (jogcimkod = 33 and verzio >= '2018')) and verzio not in ('2015', "
                                   "'2018'))"_s))
                 .toString());

    // The dropped bank column is refilled from the place of payment: the cash posting (P) gets 1,
    // the bank posting (B) gets 2. The 1899-12-30 date has become NULL.
    QCOMPARE(lines(d, u"select bizonylatszam, penzintezetid, fordafaesed from konyveles order by id"_s),
             (QStringList{u"P-1|1|NULL"_s, u"B-1|2|NULL"_s}));
    // The new mnetto takes over the net of 787.40. The settled amount is the sum of the two
    // payments, 600 + 400 = 1000, and the settlement date is that of the later one, 2012-03-12.
    QCOMPARE(lines(d, u"select netto, mnetto, kiegyenlitve, kiegyenlites, fordafaesed, elozmenyszla from szamla"_s),
             QStringList{u"787.4000|787.4000|1000.0000|2012-03-12T00:00:00.000|NULL|NULL"_s});
    // The case id is found from the short name, and the lower-case 'aam' is recognised too. The
    // ordinary 27 % key has no case and stays NULL.
    QCOMPARE(
        lines(d, u"select rovidnev, navcaseid, bruttositas from afakulcs order by id"_s),
        (QStringList{
            u"27%|NULL|NULL"_s, u"aam|1|NULL"_s, u"TAM|2|NULL"_s, u"ÁKK|7|NULL"_s, u"FAD|13|NULL"_s, u"HO|12|NULL"_s}));
    QCOMPARE(t.count(u"irsz"_s), 3574);
    QCOMPARE(db::scalar(d, u"select ertek from beallitasok where cim = 'Build'"_s).toString(),
             QString::fromLatin1(STELVARODNIK_VERSION).section(u'.', -1));
    // Code tables an old database already has are not seeded again.
    QCOMPARE(t.count(u"afakulcs"_s), 6);
    // This table was missing altogether, so it is created and also filled, unlike the VAT keys
    // above, which stay at the six old rows.
    QCOMPARE(t.count(u"vtszjegyzek"_s), 23);
}

// The invoice net in the new currency column is filled in the same transaction that adds
// it, so a failed fill does not leave the column behind at 0 for good.
void TestOldBuildUpgrade::failedColumnFillLeavesNoColumn()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    ScriptedMessages msgs;
    makeOldDatabase(d);
    // The trigger fires on updates of rows. Adding the column does not set it off but filling it
    // does, so the failure falls exactly between the two; it needs the one invoice that
    // makeOldDatabase inserts.
    db::execText(d,
                 u"create function refuse() returns trigger language plpgsql as $$ begin raise exception 'injected'; "
                 "end $$"_s);
    db::execText(d, u"create trigger refuse before update on szamla for each row execute function refuse()"_s);

    QVERIFY(!check(d));
    QCOMPARE(msgs.texts(), QStringList{u"A SZAMLA tábla frissítése (MNETTO mező hozzáadása) nem sikerült!"_s});
    // PostgreSQL rolls back table changes with the rest of a transaction, so the column must be
    // gone again. The build number also stays at 10, which is why the next check tries the step
    // once more.
    QVERIFY(!db::MezoLetezik(d, u"SZAMLA"_s, u"MNETTO"_s));
    QCOMPARE(db::scalar(d, u"select ertek from beallitasok where cim = 'Build'"_s).toString(), u"10"_s);

    // The message of the failed run is still recorded and would spoil the comparison after the
    // second one.
    msgs.clear();
    db::execText(d, u"drop trigger refuse on szamla"_s);
    QVERIFY(check(d));
    QCOMPARE(msgs.texts(), QStringList());
    // Proves that the repeated run filled the column from the net and did not merely add it.
    QCOMPARE(lines(d, u"select mnetto from szamla"_s), QStringList{u"787.4000"_s});
}

QTEST_GUILESS_MAIN(TestOldBuildUpgrade)
#include "tst_oldbuildupgrade.moc"
