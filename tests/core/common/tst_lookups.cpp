/*
 * Checks the country, postal code, afakulcs and vtsz lookups of common against one company
 * database that is opened once for the whole run. initTestCase creates the company and keeps its
 * connection in m_db, which the tests then read through, and cleanupTestCase lets go of both in
 * the opposite order. The tests that write rows to it do so under a db::Transaction that they do
 * not commit. Some lookups also get a closed connection, which shows whether an answer comes
 * without a query or ends in a db::DbError.
 */
#include "common/lookups.h"
#include "companyfixture.h"
#include "hooks.h"
#include "scriptedmessages.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;

class TestLookups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void belfoldiOrszag_data();
    void belfoldiOrszag();
    void countryConditions();
    void postalCodes();
    void afaKulcsErtek();
    void afaKulcsKereses_data();
    void afaKulcsKereses();
    void afaKulcsKeresesAmbiguousRate();
    void afaKulcsKeresesDefaultKey();
    void vtszLista();
    void vtszListaReportsAFailedQuery();
    void vtszModAbevSorbol_data();
    void vtszModAbevSorbol();

private:
    std::unique_ptr<CheckedCompany> m_company;
    // A copy of the company's connection handle, so it has to be released before m_company goes.
    QSqlDatabase m_db;
};

void TestLookups::initTestCase()
{
    m_company = std::make_unique<CheckedCompany>();
    m_db = m_company->db();
    // Created before check() so that it is already in place for messages raised during the check.
    ScriptedMessages msgs;
    // When this fails, Qt Test runs none of the test functions, so they can rely on a checked
    // company.
    QVERIFY(m_company->check());
}

void TestLookups::cleanupTestCase()
{
    // Assigning an invalid QSqlDatabase drops this copy's hold on the connection. Qt warns that a
    // connection is still in use if it is removed while copies of it exist, hence the order of
    // these two lines.
    m_db = QSqlDatabase();
    m_company.reset();
}

void TestLookups::belfoldiOrszag_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("domestic");
    // A partner without a country counts as domestic, whether the text is empty or only blanks.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("blanks") << u"   "_s << true;
    QTest::newRow("hu in small letters with blanks") << u" hu "_s << true;
    QTest::newRow("Magyarország") << u"magyarország"_s << true;
    QTest::newRow("Spanish") << u"Hungría"_s << true;
    QTest::newRow("Croatian") << u"mađarska"_s << true;
    QTest::newRow("Slovak") << u"Maďarsko"_s << true;
    QTest::newRow("Austria") << u"Ausztria"_s << false;
    // Starts like the code HU but is not domestic, so a matching beginning is not enough.
    QTest::newRow("HUN-") << u"HUN-"_s << false;
}

void TestLookups::belfoldiOrszag()
{
    QFETCH(QString, country);
    QFETCH(bool, domestic);
    QCOMPARE(common::BelfoldiOrszag(country), domestic);
}

// The SQL forms agree with the test in code over the same partners.
void TestLookups::countryConditions()
{
    db::Transaction tx(m_db);
    // Six of the eight values are domestic (null, empty and four spellings of Hungary) and two are
    // foreign. The counts below add up to 8, so no partner falls under both conditions or under
    // neither. They are exact, so the company must have no partners of its own.
    const QVariantList countries = {
        QVariant(), u""_s, u"magyarország"_s, u"HU  "_s, u"Hungría"_s, u"MAĐARSKA"_s, u"Ausztria"_s, u"Németország"_s};
    for (const QVariant& c : countries) {
        db::exec(m_db, u"insert into ugyfel (szlanev, szlaorszag) values ('p', ?)"_s, {c});
    }
    // The alias is given with blanks around it and still has to yield valid SQL; the next query
    // passes no alias and gets the plain column name.
    QCOMPARE(count(m_db, u"select count(*) from ugyfel u where "_s + common::BelfoldiOrszagFeltetel(u" u "_s)), 6);
    QCOMPARE(count(m_db, u"select count(*) from ugyfel where "_s + common::KulfoldiOrszagFeltetel(QString())), 2);
    // The null test is needed because comparing a null country with a text yields null in SQL, and
    // where drops such rows.
    QVERIFY(common::BelfoldiOrszagFeltetel(u"u"_s).startsWith(u"( (u.szlaorszag is null)"_s));
}

void TestLookups::postalCodes()
{
    // A Budapest code needs no query: a closed connection would fail.
    QCOMPARE(common::VarosIranyitoszambol(u"1111"_s, QSqlDatabase()), u"Budapest"_s);
    // Three digits are not taken for a Budapest code, so the lookup turns to the database and
    // fails on the closed connection. With the open one, the same code simply finds no town.
    QVERIFY_THROWS_EXCEPTION(db::DbError, common::VarosIranyitoszambol(u"111"_s, QSqlDatabase()));
    QCOMPARE(common::VarosIranyitoszambol(u"111"_s, m_db), QString());
    // Begins with 1 like a Budapest code but has five digits, so the length counts too.
    QCOMPARE(common::VarosIranyitoszambol(u"11111"_s, m_db), QString());
    QCOMPARE(common::VarosIranyitoszambol(u"9985"_s, m_db), u"Felsőszölnök"_s);
    // The town is typed in small letters here, so the search ignores case.
    QCOMPARE(common::IranyitoszamVarosbol(u"felsőszölnök"_s, m_db), u"9985"_s);
    QCOMPARE(common::IranyitoszamVarosbol(u"Sehol"_s, m_db), QString());
}

void TestLookups::afaKulcsErtek()
{
    QCOMPARE(common::AfaKulcsErtek(1, m_db), 27.0);
    QCOMPARE(common::AfaKulcsErtek(3, m_db), 5.0);
    QCOMPARE(common::AfaKulcsErtek(7, m_db), 0.0); // reverse charge
    // Id 0 is answered without a query, or the closed connection would throw. An unknown id such
    // as 99 gives 0.0 as well, so the result alone does not tell a missing key from a real 0% key
    // like 7.
    QCOMPARE(common::AfaKulcsErtek(0, QSqlDatabase()), 0.0);
    QCOMPARE(common::AfaKulcsErtek(99, m_db), 0.0);
}

void TestLookups::afaKulcsKereses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byId");
    // The id of the key that should be found; 0 stands for none.
    QTest::addColumn<int>("id");
    // A fraction is matched to the stored percentage: 0,27 finds the key of 27 and 0.05 the key of
    // 5, while 18 is taken as a percentage already. Comma and point both work.
    QTest::newRow("fraction with comma") << u"0,27"_s << false << 1;
    QTest::newRow("fraction with point") << u"0.05"_s << false << 3;
    QTest::newRow("percent") << u"18"_s << false << 2;
    QTest::newRow("rate of several keys falls back to the name") << u"0"_s << false << 0;
    QTest::newRow("short name in other case") << u"maa"_s << false << 4;
    QTest::newRow("long name") << u"Mezőgazd. komp. felár 7%"_s << false << 9;
    QTest::newRow("blank") << u"  "_s << false << 0;
    QTest::newRow("by id") << u"7"_s << true << 7;
    QTest::newRow("missing id") << u"70"_s << true << 0;
    // The text is not a number as a whole, so it finds nothing, although it begins with the id of
    // an existing key.
    QTest::newRow("id that is no number") << u"1 or 1=1"_s << true << 0;
}

void TestLookups::afaKulcsKereses()
{
    QFETCH(QString, text);
    QFETCH(bool, byId);
    QFETCH(int, id);
    QCOMPARE(common::AfaKulcsKereses(text, byId, m_db).ID, id);
}

void TestLookups::afaKulcsKeresesAmbiguousRate()
{
    db::Transaction tx(m_db);
    // A second key of 27 makes the rate ambiguous: "0,27", which finds key 1 in the table above,
    // now finds none, and only the name leads to the new key. The expected id 10 is the next one
    // after the existing keys, so another insert into afakulcs before this test could shift it.
    db::execText(m_db, u"insert into afakulcs (rovidnev, hosszunev, kulcs) values ('27B', 'Másik 27%', 27)"_s);
    QCOMPARE(common::AfaKulcsKereses(u"0,27"_s, false, m_db).ID, 0);
    const common::TAfakulcs k = common::AfaKulcsKereses(u"27b"_s, false, m_db);
    QCOMPARE(k.ID, 10);
    QCOMPARE(k.HOSSZUNEV, u"Másik 27%"_s);
    QCOMPARE(k.KULCS, 27.0);
    QVERIFY(!k.ALAPERTELMEZETT);
}

void TestLookups::afaKulcsKeresesDefaultKey()
{
    db::Transaction tx(m_db);
    // The case has no else, so every key but 3 gets null and exactly one default remains.
    db::execText(m_db, u"update afakulcs set alapertelmezett = case when id = 3 then 'T' end"_s);
    // Asked for by id, 0 means the default key, unlike a missing id such as 70, which finds
    // nothing. With no key marked, the last check expects key 1.
    common::TAfakulcs k = common::AfaKulcsKereses(u"0"_s, true, m_db);
    QCOMPARE(k.ID, 3);
    QVERIFY(k.ALAPERTELMEZETT);
    QCOMPARE(k.ROVIDNEV, u"5%"_s);
    db::execText(m_db, u"update afakulcs set alapertelmezett = null"_s);
    QCOMPARE(common::AfaKulcsKereses(u"0"_s, true, m_db).ID, 1);
}

void TestLookups::vtszLista()
{
    QSqlQuery q(m_db);
    // Steps through whatever q currently holds, so it must be called once after each opening; a
    // second call would count 0.
    auto rows = [&q] {
        int n = 0;
        while (q.next()) {
            ++n;
        }
        return n;
    };
    common::VtszListaMegnyitas(q, QString(), 2024);
    QCOMPARE(rows(), 22);
    // The year selects the rows: one more is valid in 2025 than in 2024.
    common::VtszListaMegnyitas(q, QString(), 2025);
    QCOMPARE(rows(), 23);
    common::VtszListaMegnyitas(q, u"M"_s, 2025);
    QCOMPARE(rows(), 9);
    // The filter is compared as one value, quotes included, so it matches no row.
    common::VtszListaMegnyitas(q, u"M' or 'x'='x"_s, 2025);
    QCOMPARE(rows(), 0);
    // The braces matter: with parentheses this line would declare a function instead of a query.
    QSqlQuery closed{QSqlDatabase()};
    QVERIFY_THROWS_EXCEPTION(db::DbError, common::VtszListaMegnyitas(closed, QString(), 2025));
    QVERIFY(!closed.isActive());
    QCOMPARE(common::VtszMertekegyseg(u" gáz "_s), u"m3"_s);
    QCOMPARE(common::VtszMertekegyseg(u"7208"_s), u"kg"_s);
    QCOMPARE(common::VtszMertekegyseg(u" "_s), QString());
}

void TestLookups::vtszListaReportsAFailedQuery()
{
    // A database without the tariff table: the failure reaches the caller, not an empty list.
    TestDatabase empty(u"vtsz"_s);
    // Declared after the database, so the query is destroyed before it.
    QSqlQuery q(empty.connect(u"vtsz_ures"_s));
    try {
        common::VtszListaMegnyitas(q, u"M"_s, 2024);
        QFAIL("no error");
    } catch (const db::DbError& e) {
        // PostgreSQL's code for a table that does not exist.
        QCOMPARE(e.sqlState(), u"42P01"_s);
        QVERIFY(e.statement().contains(u"vtszjegyzek"_s));
    }
    QVERIFY(!q.isActive());
}

void TestLookups::vtszModAbevSorbol_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("mode");
    QTest::newRow("2014 100") << u"2014"_s << u"100"_s << u"M"_s;
    QTest::newRow("2013 101") << u"2013"_s << u" 101 "_s << u"M"_s;
    // The same code with a letter gives M for 2024 below but nothing for 2014, so the year decides
    // which codes are known. Likewise, 100 counts in 2014 but not in 2025.
    QTest::newRow("2014 100A") << u"2014"_s << u"100A"_s << QString();
    QTest::newRow("2024 100a") << u"2024"_s << u"100a"_s << u"M"_s;
    QTest::newRow("2015 101b") << u"2015"_s << u"101b"_s << u"V"_s;
    QTest::newRow("2025 102") << u"2025"_s << u"102"_s << u"G"_s;
    QTest::newRow("2025 100") << u"2025"_s << u"100"_s << QString();
}

void TestLookups::vtszModAbevSorbol()
{
    QFETCH(QString, year);
    QFETCH(QString, code);
    QFETCH(QString, mode);
    QCOMPARE(common::VtszModAbevSorbol(year, code), mode);
}

QTEST_GUILESS_MAIN(TestLookups)
#include "tst_lookups.moc"
