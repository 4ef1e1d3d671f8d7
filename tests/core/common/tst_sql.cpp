/*
 * Checks the helpers that write values into SQL text, those that query records and company
 * settings, the check of rights and the naming of new databases. Plain text results are compared
 * directly; where the server's reading matters, a test makes its own TestDatabase with just the
 * tables it needs, once per data row in the tests driven by a table. Searches that ignore case
 * rest on citext columns, so that extension has to be created before such a table. The tests share
 * no state, so each can run alone.
 */
#include "common/settings.h"
#include "common/sql.h"
#include "connections.h"
#include "dbservices.h"
#include "rights.h"
#include "scriptedmessages.h"
#include "session.h"
#include "tempsettings.h"
#include "testdatabase.h"

#include <QRegularExpression>
#include <QTest>

using namespace common;

class TestCommonSql : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sqlIdezes();
    void likeMintaMatches();
    void likePatternsOnTheServer_data();
    void likePatternsOnTheServer();
    void sqlDatumAndNumbers();
    void sqlDatumOnTheServer_data();
    void sqlDatumOnTheServer();
    void recordRoutines();
    void companySettings();
    void rights();
    void databaseNames_data();
    void databaseNames();
};

void TestCommonSql::sqlIdezes()
{
    // With false only the apostrophe is doubled, as a literal needs it, and an asterisk stays as
    // it is. The surrounding quotes are not added.
    QCOMPARE(SqlIdezes(QStringLiteral("O'Brien"), false), QStringLiteral("O''Brien"));
    // With true the text also becomes a LIKE pattern: percent and underscore get a backslash so
    // that they match themselves.
    QCOMPARE(SqlIdezes(QStringLiteral("10%_x"), true), QStringLiteral("10\\%\\_x"));
    // The user's wildcards are translated: * becomes %, ? becomes _, and a doubled ** stands for
    // one real asterisk.
    QCOMPARE(SqlIdezes(QStringLiteral("a*b?c**d"), true), QStringLiteral("a%b_c*d"));
    QCOMPARE(SqlIdezes(QStringLiteral("a*b"), false), QStringLiteral("a*b"));
    QCOMPARE(SqlIdezes(QStringLiteral("it's 5%"), true), QStringLiteral("it''s 5\\%"));
}

void TestCommonSql::likeMintaMatches()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(QStringLiteral("c"));
    db::execText(d, QStringLiteral("create extension if not exists citext"));
    db::execText(d, QStringLiteral("create table n (v citext)"));
    // "axb" is there to be found by mistake: an underscore left unescaped in "a_b" would match it
    // too.
    for (const char* v : {"Kovács Kft.", "10% kedvezmény", "a_b", "axb", "csillag*", "Őz Bt."}) {
        db::exec(d, QStringLiteral("insert into n values (?)"), {QString::fromUtf8(v)});
    }
    // Gives the matching rows in a fixed order, so that a plain list comparison works. The pattern
    // is bound, so LikeMinta has to escape for LIKE but not for a quoted literal.
    auto matches = [&](const QString& pattern) {
        QSqlQuery q = db::exec(d, QStringLiteral("select v from n where v like ? order by v"), {LikeMinta(pattern)});
        QStringList r;
        while (q.next()) {
            r << q.value(0).toString();
        }
        return r;
    };
    QCOMPARE(matches(QStringLiteral("kov*")), QStringList{"Kovács Kft."});
    QCOMPARE(matches(QStringLiteral("10%*")), QStringList{"10% kedvezmény"});
    QCOMPARE(matches(QStringLiteral("a_b")), QStringList{"a_b"});
    QCOMPARE(matches(QStringLiteral("a?b")), (QStringList{"a_b", "axb"}));
    // The first * is a wildcard and the ** after "ag" is a real asterisk, so the text must end in
    // "ag*".
    QCOMPARE(matches(QStringLiteral("*ag**")), QStringList{"csillag*"});
    // Finding the capital Ő from a small ő needs a database locale that folds accented letters,
    // since citext compares by lower case.
    QCOMPARE(matches(QStringLiteral("ő*")), QStringList{"Őz Bt."});
}

void TestCommonSql::likePatternsOnTheServer_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("prefix, other case") << "kov*" << QStringList{"Kovács Kft."};
    // Written into the statement the apostrophe must be doubled, but in the bound pattern it must
    // stay single, or the row would not be found.
    QTest::newRow("apostrophe") << "o'b*" << QStringList{"O'Brien"};
    // "10 kedvezmény" is among the rows too and would also match if the percent sign acted as a
    // wildcard.
    QTest::newRow("percent matches itself") << "10%*" << QStringList{"10% kedvezmény"};
    QTest::newRow("underscore matches itself") << "a_b" << QStringList{"a_b"};
    QTest::newRow("? is any one character") << "a?b" << QStringList{"a_b", "axb"};
    QTest::newRow("** is an asterisk") << "*ag**" << QStringList{"csillag*"};
    // In C++ source this is c:\* as the user types it. LIKE treats a backslash as its escape
    // character, so it has to be doubled in the pattern; otherwise it would escape the wildcard
    // after it.
    QTest::newRow("backslash matches itself") << "c:\\*" << QStringList{"c:\\mappa"};
    QTest::newRow("accented capital") << "ő*" << QStringList{"Őz Bt."};
}

// The same rows whether the pattern is bound (LikeMinta) or written into the statement
// (SqlIdezes), as the server reads them.
void TestCommonSql::likePatternsOnTheServer()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, rows);
    TestDatabase t;
    QSqlDatabase d = t.connect(QStringLiteral("c"));
    db::execText(d, QStringLiteral("create extension if not exists citext"));
    db::execText(d, QStringLiteral("create table n (v citext)"));
    for (const char* v : {"Kovács Kft.",
                          "O'Brien",
                          "10% kedvezmény",
                          "10 kedvezmény",
                          "a_b",
                          "axb",
                          "csillag*",
                          "c:\\mappa",
                          "Őz Bt."}) {
        db::exec(d, QStringLiteral("insert into n values (?)"), {QString::fromUtf8(v)});
    }
    // Takes the query by value, so the temporary returned by db::exec can be stepped through here.
    auto list = [](QSqlQuery q) {
        QStringList r;
        while (q.next()) {
            r << q.value(0).toString();
        }
        return r;
    };
    QCOMPARE(list(db::exec(d, QStringLiteral("select v from n where v like ? order by v"), {LikeMinta(pattern)})),
             rows);
    // SqlIdezes returns only the inside of the literal, so the statement supplies the quotes
    // around it.
    QCOMPARE(list(db::exec(d,
                           QStringLiteral("select v from n where v like '") + SqlIdezes(pattern, true)
                               + QStringLiteral("' order by v"))),
             rows);
}

void TestCommonSql::sqlDatumAndNumbers()
{
    // The quotes are part of the result, so it goes into a statement as it is. Year, month and day
    // stand in ISO order.
    QCOMPARE(SqlDatum(QDate(2025, 1, 1)), QStringLiteral("'2025-01-01'"));
    QCOMPARE(SqlDatum(QDate(2024, 12, 31)), QStringLiteral("'2024-12-31'"));
    // The second argument is the separator to replace and the third the one to write; when both
    // are the same, the text stays as it is.
    QCOMPARE(SqlSzamSzoveg(QStringLiteral("12,5"), u',', u'.'), QStringLiteral("12.5"));
    QCOMPARE(SqlSzamSzoveg(QStringLiteral("12.5"), u'.', u'.'), QStringLiteral("12.5"));
}

void TestCommonSql::sqlDatumOnTheServer_data()
{
    QTest::addColumn<QString>("dateStyle");
    QTest::addColumn<QDate>("date");
    // Settings of PostgreSQL that differ in how they order day and month. Each is tried with two
    // dates.
    for (const char* style : {"ISO, YMD", "ISO, DMY", "SQL, MDY", "German, DMY"}) {
        // 4 July reads as 7 April when day and month swap; 31 December not at all.
        QTest::addRow("%s, 4 July", style) << QString::fromLatin1(style) << QDate(2024, 7, 4);
        QTest::addRow("%s, 31 December", style) << QString::fromLatin1(style) << QDate(2024, 12, 31);
    }
}

void TestCommonSql::sqlDatumOnTheServer()
{
    QFETCH(QString, dateStyle);
    QFETCH(QDate, date);
    TestDatabase t;
    QSqlDatabase d = t.connect(QStringLiteral("c"));
    db::execText(d, QStringLiteral("create table k (datum date)"));
    // 7 April is stored as well, so a literal read with day and month swapped would find that row
    // and show the wrong date rather than merely finding nothing.
    for (const QDate& v : {QDate(2024, 7, 4), QDate(2024, 4, 7), QDate(2024, 12, 31)}) {
        db::exec(d, QStringLiteral("insert into k values (?)"), {v});
    }
    // Holds for this connection only, and is set after the rows are in, so that the stored dates
    // do not depend on the style.
    db::execText(d, QStringLiteral("set DateStyle = '%1'").arg(dateStyle));
    // Only the literal is read under the style; the row comes back in a fixed form.
    const QString sql = QStringLiteral("select to_char(datum, 'YYYY-MM-DD') from k where datum = ") + SqlDatum(date);
    QSqlQuery q = db::exec(d, sql);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), date.toString(Qt::ISODate));
    // Exactly one stored date may match the literal.
    QVERIFY(!q.next());
}

void TestCommonSql::recordRoutines()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(QStringLiteral("c"));
    db::execText(d, QStringLiteral("create extension if not exists citext"));
    db::execText(d,
                 QStringLiteral("create table ugyfel (id int, nev citext, buildno int, nyitoegyenleg numeric(19,4))"));
    db::execText(d, QStringLiteral("create table szamla (id int, ugyfelid int, nev citext)"));
    db::execText(d, QStringLiteral("create table beallitasok (cim citext primary key, ertek varchar(255))"));
    // Customer 1 has a build number and no opening balance, customer 2 the opposite; the only row
    // of szamla refers to customer 2. The checks below rest on these differences.
    db::execText(d, QStringLiteral("insert into ugyfel values (1, 'A', 3, 0), (2, 'O''Brien', 0, 100)"));
    db::execText(d, QStringLiteral("insert into szamla values (10, 2, 'O''Brien')"));

    QVERIFY(!RekordHivatkozott(d, 0, QStringLiteral("szamla"), QStringLiteral("ugyfelid")));
    QVERIFY(RekordHivatkozott(d, 2, QStringLiteral("szamla"), QStringLiteral("ugyfelid")));
    QVERIFY(!RekordHivatkozott(d, 1, QStringLiteral("szamla"), QStringLiteral("ugyfelid")));
    // The tables come as one comma-separated list, and the value is searched in the same column of
    // each. "o'brien" in small letters is found through citext.
    QVERIFY(RekordHivatkozottTobbTabla(
        d, QStringLiteral("ugyfel,szamla"), QStringLiteral("nev"), QStringLiteral("o'brien"), true));
    QVERIFY(!RekordHivatkozottTobbTabla(
        d, QStringLiteral("ugyfel,szamla"), QStringLiteral("nev"), QStringLiteral("x"), true));
    QCOMPARE(RekordSzam(d, QStringLiteral("*"), QStringLiteral("ugyfel")), 2);
    // The condition carries placeholders, and its values follow as a list, so the apostrophe needs
    // no escaping.
    QCOMPARE(
        RekordSzam(
            d, QStringLiteral("id"), QStringLiteral("ugyfel"), QStringLiteral("nev = ?"), {QStringLiteral("o'brien")}),
        1);
    QCOMPARE(BuildSzamOlvas(d, 1, QStringLiteral("ugyfel")), 3);
    // -1 means that no build number was found, which differs from a stored 0 such as that of
    // customer 2.
    QCOMPARE(BuildSzamOlvas(d, 99, QStringLiteral("ugyfel")), -1);
    // This table has no buildno column: its number is the value under the key 'Build', so the
    // answer is -1 until that row is inserted. The name is accepted in capitals too.
    QCOMPARE(BuildSzamOlvas(d, 0, QStringLiteral("BEALLITASOK")), -1);
    db::execText(d, QStringLiteral("insert into beallitasok values ('Build', '2650')"));
    QCOMPARE(BuildSzamOlvas(d, 0, QStringLiteral("beallitasok")), 2650);
    QVERIFY(VanNyitoEgyenleg(d, QStringLiteral("ugyfel"), 2));
    QVERIFY(!VanNyitoEgyenleg(d, QStringLiteral("ugyfel"), 1));

    db::execText(d, QStringLiteral("create temp table tempkonyveles (a int)"));
    // The name is given with a leading # although the table was created without one. Repeating the
    // call and passing an empty name must both go through without an error.
    TempTablaTorles(d, QStringLiteral("#tempkonyveles"));
    TempTablaTorles(d, QStringLiteral("#tempkonyveles"));
    TempTablaTorles(d, QString());

    // A bound list: its placeholders take the values; an empty one matches nothing.
    QCOMPARE(placeholders(3), QStringLiteral("?, ?, ?"));
    // Two placeholders for the ids 2 and 7; no customer has the id 7, so one row is counted.
    QCOMPARE(RekordSzam(d,
                        QStringLiteral("*"),
                        QStringLiteral("ugyfel"),
                        QStringLiteral("id in (") + placeholders(2) + QStringLiteral(")"),
                        {2, 7}),
             1);
    // PostgreSQL rejects an empty "in ()" as a syntax error, so even for zero values
    // placeholders() has to return something that can stand between the brackets.
    QCOMPARE(RekordSzam(d,
                        QStringLiteral("*"),
                        QStringLiteral("ugyfel"),
                        QStringLiteral("id in (") + placeholders(0) + QStringLiteral(")")),
             0);
    // A name is never SQL.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             RekordSzam(d, QStringLiteral("*"), QStringLiteral("ugyfel; drop table ugyfel")));
}

void TestCommonSql::companySettings()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(QStringLiteral("c"));
    db::execText(d, QStringLiteral("create extension if not exists citext"));
    db::execText(d, QStringLiteral("create table beallitasok (cim citext primary key, ertek varchar(255))"));
    QCOMPARE(CegBeallitasOlvas(d, QStringLiteral("Kulcs'os"), QStringLiteral("alap")), QStringLiteral("alap"));
    QVERIFY(CegBeallitasIr(d, QStringLiteral("Kulcs'os"), QStringLiteral("1")));
    // The second write to the same key replaces the value; the count of one row below shows that
    // it is not added beside the first.
    QVERIFY(CegBeallitasIr(d, QStringLiteral("Kulcs'os"), QStringLiteral("2")));
    QCOMPARE(CegBeallitasOlvas(d, QStringLiteral("Kulcs'os"), QStringLiteral("alap")), QStringLiteral("2"));
    QCOMPARE(t.count(QStringLiteral("beallitasok")), 1);
    db::execText(d, QStringLiteral("insert into beallitasok values ('Ures', null)"));
    // A stored null reads as an empty text. The default is returned only when the key has no row
    // at all.
    QCOMPARE(CegBeallitasOlvas(d, QStringLiteral("Ures"), QStringLiteral("alap")), QString());

    ScriptedMessages msgs;
    // Longer than the varchar(255) column takes, so the server refuses the write. The caller gets
    // false and a message naming the key, not an exception.
    const QString tooLong(300, u'v');
    QVERIFY(!CegBeallitasIr(d, QStringLiteral("Hosszu"), tooLong));
    QCOMPARE(msgs.texts().last(), QStringLiteral("A beállítást (Hosszu) nem sikerült elmenteni!"));
    QCOMPARE(CegBeallitasOlvas(d, QStringLiteral("Hosszu"), QStringLiteral("alap")), QStringLiteral("alap"));

    // Several keys go together or not at all.
    msgs.clear();
    // The first key alone could be saved, but the second is too long. Only that one is reported,
    // and reading "Elso" afterwards gives the default, so its write was undone.
    QVERIFY(!CegBeallitasokIr(d,
                              {{QStringLiteral("Elso"), QStringLiteral("a")},
                               {QStringLiteral("Hosszu"), tooLong},
                               {QStringLiteral("Harmadik"), QStringLiteral("c")}}));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("A beállítást (Hosszu) nem sikerült elmenteni!")});
    QCOMPARE(CegBeallitasOlvas(d, QStringLiteral("Elso"), QStringLiteral("alap")), QStringLiteral("alap"));
    // One key is new and the other already exists, so a single call has to insert and update.
    QVERIFY(CegBeallitasokIr(
        d, {{QStringLiteral("Elso"), QStringLiteral("a")}, {QStringLiteral("Kulcs'os"), QStringLiteral("3")}}));
    QCOMPARE(CegBeallitasOlvas(d, QStringLiteral("Elso"), QString()), QStringLiteral("a"));
    QCOMPARE(CegBeallitasOlvas(d, QStringLiteral("Kulcs'os"), QString()), QStringLiteral("3"));
}

void TestCommonSql::rights()
{
    TestDatabase t;
    QSqlDatabase r = t.connect(QStringLiteral("r"));
    db::execText(r, QStringLiteral("create extension if not exists citext"));
    db::execText(r,
                 QStringLiteral(
                     "create table JOGOSULTSAGOK (ID serial, CEGID int, FELHASZNALOID int, LETILTOTTFUNKCIO citext)"));
    // The table lists what is forbidden, so a missing row means allowed. User 2 has one ban in
    // company 1 and one under company 0; the row for user 1 is there to show that it has no
    // effect.
    db::execText(r,
                 QStringLiteral("insert into JOGOSULTSAGOK (CEGID, FELHASZNALOID, LETILTOTTFUNKCIO) values "
                                "(1, 2, 'KONYVELES'), (0, 2, 'JELSZO_MODOSITAS'), (1, 1, 'KONYVELES')"));
    ScriptedMessages msgs;
    QVERIFY(core::JogosultsagCsendes(r, QStringLiteral("KONYVELES"), 1, 1, false)); // user 1 is never restricted
    // The numbers are the company and then the user. The last argument is the silent switch: with
    // false, a refusal also shows a message.
    QVERIFY(!core::JogosultsagCsendes(r, QStringLiteral("KONYVELES"), 1, 2, false));
    QCOMPARE(msgs.texts(), QStringList{"Nincs jogosultsága ehhez a funkcióhoz!"});
    QVERIFY(core::JogosultsagCsendes(r, QStringLiteral("KONYVELES"), 2, 2, false)); // another company
    QVERIFY(core::JogosultsagCsendes(r, QStringLiteral("SZAMLAZAS"), 1, 2, false));
    // Refused as well, but silently, so the number of messages checked next is still one.
    QVERIFY(!core::JogosultsagCsendes(r, QStringLiteral("JELSZO_MODOSITAS"), 0, 2, true));
    QCOMPARE(msgs.shown().size(), 1);

    // User 1 needs no query at all; anyone else is refused when the check cannot run.
    db::closeConnection(QStringLiteral("r"));
    QVERIFY(core::JogosultsagCsendes(r, QStringLiteral("KONYVELES"), 1, 1, true));
    // The same right was granted above while the query could run, so this refusal comes from the
    // closed connection alone.
    QVERIFY(!core::JogosultsagCsendes(r, QStringLiteral("SZAMLAZAS"), 1, 2, true));
}

void TestCommonSql::databaseNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    // The server's databases count too, and other tests make theirs meanwhile: names none of them use.
    QTest::newRow("accents, blank and dot skipped")
        << "Ágyúöntő Névteszt Kft." << QStringList{} << "kv_qv_gyntNvtesztKft";
    // The blank is dropped before the cut, so the 15 letters are ten of the first word and five of
    // the second; the prefix is not counted.
    QTest::newRow("cut after 15") << "Abcdefghij Klmnopqrst" << QStringList{} << "kv_qv_AbcdefghijKlmno";
    QTest::newRow("taken: 2") << "Ágyúöntő Névteszt Kft." << QStringList{"kv_qv_gyntNvtesztKft"}
                              << "kv_qv_gyntNvtesztKft2";
    // Without its accented letter the name is Alfanvteszt. It is taken in capitals, the variant
    // with 2 is taken too, so 3 is the first free number.
    QTest::newRow("taken in another case: 3")
        << "Alfanévteszt" << QStringList{"KV_QV_ALFANVTESZT", "kv_qv_Alfanvteszt2"} << "kv_qv_Alfanvteszt3";
}

void TestCommonSql::databaseNames()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    TestDatabase t;
    QSqlDatabase r = t.connect(QStringLiteral("r"));
    db::execText(r, QStringLiteral("create extension if not exists citext"));
    db::execText(r, QStringLiteral("create table CEGEK (ID serial, CEGNEV citext, ADATBAZIS citext)"));
    // Enters the names as databases of existing companies. No such databases are created, so the
    // generator has to look into this table as well.
    for (const QString& n : taken) {
        db::exec(r, QStringLiteral("insert into CEGEK (CEGNEV, ADATBAZIS) values (?, ?)"), {n, n});
    }
    // QTEST compares with the column "expected" of the current row, which is why that column is
    // not fetched above.
    QTEST(core::AdatbazisNevGeneralas(r, name), "expected");

    // Nothing usable is left of this name once signs, blanks and accented letters are dropped, so
    // a made-up name is expected: DB and one to five digits. The number is not known beforehand,
    // so only its form is checked.
    const QString random = core::AdatbazisNevGeneralas(r, QStringLiteral("!!! ÉÁŐ"));
    QVERIFY2(QRegularExpression(QStringLiteral("^kv_qv_DB\\d{1,5}$")).match(random).hasMatch(), qPrintable(random));
}

QTEST_GUILESS_MAIN(TestCommonSql)
#include "tst_sql.moc"
