/*
 * Checks the yearly return lines in abevafa and their title references in jogcimekbevallas after a
 * complete schema check has filled a company database. That database is built once, before the
 * first test, and shared by all of them, so a test that changed it would disturb those that
 * follow. Most tests read it with plain queries and compare row counts, id ranges, order and whole
 * rows with fixed expectations. The last one reads a year into memory, adds titles to that copy
 * and runs the function that derives the next year from it.
 */
#include "companyfixture.h"
#include "hooks.h"
#include "schema/returnlines.h"
#include "scriptedmessages.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;

// Qt Test runs the private slots in declaration order, initTestCase before all others and
// cleanupTestCase after them. A slot ending in _data is not a test: it supplies the rows for the
// slot of the same name without the suffix, so the two must be renamed together.
class TestReturnLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rowsPerYear_data();
    void rowsPerYear();
    void orderOfTheLines();
    void chosenRows_data();
    void chosenRows();
    void titleLinesFollowEveryYear_data();
    void titleLinesFollowEveryYear();
    void removedLinesTakeTheirTitleReferencesAlong();

private:
    // Owns the database; m_db is only a handle to its connection and must not be used after this
    // is reset.
    std::unique_ptr<CheckedCompany> m_company;
    QSqlDatabase m_db;
    QStringList orderedIds(const QString& verzio);
};

void TestReturnLines::initTestCase()
{
    m_company = std::make_unique<CheckedCompany>();
    m_db = m_company->db();
    // Has to be in scope while check runs, so that a message is recorded instead of shown.
    ScriptedMessages msgs;
    QVERIFY(m_company->check());
}

void TestReturnLines::cleanupTestCase()
{
    // Qt warns that a connection is still in use if it is removed while a QSqlDatabase copy of it
    // exists, so the handle is emptied before the company goes.
    m_db = QSqlDatabase();
    m_company.reset();
}

// Gives the ids of one year as text in the order of sorrend, with id as a tie-break so that the
// result is the same on each run. The year is pasted into the SQL, so pass plain year numbers
// only.
QStringList TestReturnLines::orderedIds(const QString& verzio)
{
    return lines(m_db, u"select id from abevafa where verzio = '%1' order by sorrend, id"_s.arg(verzio));
}

// The ids of a year start at (year - 2013) * 1000 + 1, so 2018 starts at 5001. A dropped line
// leaves a gap and its id is not used again: 2019 has 102 lines, yet its ids still run from 6001
// to 6110. In 2024 the five new lines continue after the gap-ridden range, up to 11115, which
// gives 115 - 9 = 106 lines.
void TestReturnLines::rowsPerYear_data()
{
    QTest::addColumn<QString>("verzio");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("titleLines");
    QTest::addColumn<int>("lowestId");
    QTest::addColumn<int>("highestId");

    QTest::newRow("2013") << u"2013"_s << 108 << 27 << 1 << 108;
    QTest::newRow("2014") << u"2014"_s << 108 << 27 << 1001 << 1108;
    QTest::newRow("2015 adds the iron and steel lines") << u"2015"_s << 110 << 29 << 2001 << 2110;
    QTest::newRow("2016") << u"2016"_s << 110 << 29 << 3001 << 3110;
    QTest::newRow("2017") << u"2017"_s << 110 << 29 << 4001 << 4110;
    QTest::newRow("2018 has the internet title") << u"2018"_s << 110 << 30 << 5001 << 5110;
    QTest::newRow("2019 drops eight lines") << u"2019"_s << 102 << 30 << 6001 << 6110;
    QTest::newRow("2020") << u"2020"_s << 102 << 30 << 7001 << 7110;
    QTest::newRow("2021 drops one line") << u"2021"_s << 101 << 30 << 8001 << 8110;
    QTest::newRow("2022") << u"2022"_s << 101 << 30 << 9001 << 9110;
    QTest::newRow("2023") << u"2023"_s << 101 << 30 << 10001 << 10110;
    QTest::newRow("2024 adds five zero-rate lines") << u"2024"_s << 106 << 30 << 11001 << 11115;
    QTest::newRow("2025 adds the gas lines") << u"2025"_s << 108 << 30 << 12001 << 12117;
    QTest::newRow("2026") << u"2026"_s << 108 << 30 << 13001 << 13117;
}

void TestReturnLines::rowsPerYear()
{
    QFETCH(QString, verzio);
    // This local variable hides the helper function lines() for the rest of the method, so only
    // count() can be called here.
    QFETCH(int, lines);
    QFETCH(int, titleLines);
    QFETCH(int, lowestId);
    QFETCH(int, highestId);
    QCOMPARE(count(m_db, u"select count(*) from abevafa where verzio = ?"_s, {verzio}), lines);
    QCOMPARE(count(m_db, u"select count(*) from jogcimekbevallas where verzio = ?"_s, {verzio}), titleLines);
    QCOMPARE(count(m_db, u"select min(id) from abevafa where verzio = ?"_s, {verzio}), lowestId);
    QCOMPARE(count(m_db, u"select max(id) from abevafa where verzio = ?"_s, {verzio}), highestId);
    // No two lines of a year share a place, and every title line points to a line of its year.
    QCOMPARE(count(m_db, u"select count(distinct sorrend) from abevafa where verzio = ?"_s, {verzio}), lines);
    // Counts the offending title lines, so 0 is the good result. An abevsoridextra of 0 means
    // there is no second line and is not looked up.
    QCOMPARE(count(m_db,
                   u"select count(*) from jogcimekbevallas j where j.verzio = ? and (not exists (select 1 from "
                   "abevafa a where a.id = j.abevsorid and a.verzio = j.verzio) or (j.abevsoridextra <> 0 and not "
                   "exists (select 1 from abevafa a where a.id = j.abevsoridextra and a.verzio = j.verzio)))"_s,
                   {verzio}),
             0);
}

void TestReturnLines::orderOfTheLines()
{
    QStringList ids2013;
    for (int i = 1; i <= 108; ++i) {
        ids2013 << QString::number(i);
    }
    QCOMPARE(orderedIds(u"2013"_s), ids2013);

    // 2015: the new "100b" line takes place 108, "101a" moves to 109, "101b" is last.
    QStringList ids2015;
    for (int i = 2001; i <= 2107; ++i) {
        ids2015 << QString::number(i);
    }
    // A line keeps its id when its place changes: 2108 is still "101a" although it now comes after
    // 2109.
    ids2015 << u"2109"_s << u"2108"_s << u"2110"_s;
    QCOMPARE(orderedIds(u"2015"_s), ids2015);

    // 2024: the zero-rate lines sit right after the lines whose places were made free.
    QStringList expected;
    // The expected order is built from the stored 2023 order, each id raised by 1000, with a new
    // id put in after its predecessor. For example 10005 becomes 11005 and is followed by 11111.
    for (const QString& id : orderedIds(u"2023"_s)) {
        const int n = id.toInt() + 1000;
        expected << QString::number(n);
        const QHash<int, int> after = {{11005, 11111}, {11012, 11112}, {11020, 11113}, {11024, 11114}, {11067, 11115}};
        if (after.contains(n)) {
            expected << QString::number(after.value(n));
        }
    }
    QCOMPARE(orderedIds(u"2024"_s), expected);
    QCOMPARE(lines(m_db, u"select sorrend from abevafa where id between 11111 and 11115 order by id"_s),
             (QStringList{u"6"_s, u"14"_s, u"23"_s, u"28"_s, u"72"_s}));

    QStringList expected2025;
    // 2025 keeps the 2024 order, inserted lines included, and puts its two new lines at the end.
    for (const QString& id : orderedIds(u"2024"_s)) {
        expected2025 << QString::number(id.toInt() + 1000);
    }
    expected2025 << u"12116"_s << u"12117"_s;
    QCOMPARE(orderedIds(u"2025"_s), expected2025);
}

// Each row is compared as one text with the columns joined by "|" and an SQL null written as NULL,
// so a change in any column fails the test. An empty text and a null are therefore different
// results.
void TestReturnLines::chosenRows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("row");
    // id|sorrend|bevallsor|megnevezes|valaszthato|alsorok|afakulcsok|verzio|netto|afa|parancs1|fordafalevon|impidnetto|impidafa
    QTest::newRow("heading")
        << 1 << u"1|1|NULL|FIZETENDŐ ÁLTALÁNOS FORGALMI ADÓ|NULL|NULL|NULL|2013|NULL|NULL|NULL|NULL|NULL|NULL"_s;
    // The double blank after "ún." is part of the expected text and must survive any reformatting.
    QTest::newRow("two blanks kept")
        << 96
        << u"96|96|88|Közösségen belüli ún.  közbenső vevőként továbbértékesítési célból beszerzett termékek adó "
           "nélkül számított értéke|T|NULL|NULL|2013|NULL|NULL|NULL|NULL|8287|NULL"_s;
    QTest::newRow("computed line") << 90
                                   << u"90|90|83|Tárgyidőszakban megállapított fizetendő adó együttes összegének és a "
                                      "levonható előzetesen felszámított adónak a különbözete (36. sor - 76. sor - 82. "
                                      "sor)|NULL|NULL|NULL|2013|NULL|NULL|CALCVEGAFA+36;-76;-82;|NULL|NULL|-1"_s;
    QTest::newRow("2014 difference")
        << 1099
        << u"1099|99|91|Az áfa tv. területi hatályán kívül teljesített szolgáltatásnyújtások adó nélkül számított "
           "ellenértéke|T|92,93|NULL|2014|NULL|NULL|NULL|NULL|8290|NULL"_s;
    // alsorok also lists return line numbers. It has to grow with the new lines that refer back to
    // 04: 100b from 2015, and 102 in the 2025 row below.
    QTest::newRow("2015 sub-lines of 04")
        << 2005
        << u"2005|5|04|Az áfa tv. 142. §-a szerinti termékértékesítés, szolgáltatásnyújtás és az adólevonással járó "
           "adómentes belföldi értékesítés ellenértéke|T|46b,100a,100b|0|2015|NULL|NULL|NULL|NULL|24057|NULL"_s;
    QTest::newRow("2015 renamed 57")
        << 2060
        << u"2060|60|57|Az importáló/afk. által teljesített, de a közv. vámjogi képvis./adór.üz. által bevallott, "
           "Közösségen belülre történő adómentes termékért. összege a 02. sorból|T|NULL|0|2015|NULL|NULL|NULL|NULL|"
           "7953|NULL"_s;
    QTest::newRow("2015 renamed 68")
        << 2072
        << u"2072|72|68|Arányosítás alkalmazásával levonható adórész (Eredeti adóalap, arányosított adó)|T|NULL|NULL|"
           "2015|NULL|NULL|NULL|NULL|7971|7972"_s;
    QTest::newRow("2015 101a moved")
        << 2108
        << u"2108|109|101a|Fordított adózás keretében beszerzett mezőgazdasági termékekre jutó adóalap és adó a 29. "
           "sor összegéből|T|NULL|NULL|2015|NULL|NULL|NULL|T|25716|25717"_s;
    QTest::newRow("2015 new 100b") << 2109
                                   << u"2109|108|100b|Fordított adózás keretében értékesített vas és acél termékek "
                                      "adóalapja a 04. sor összegéből|T|NULL|0|2015|NULL|NULL|NULL|NULL|28034|NULL"_s;
    QTest::newRow("2015 new 101b") << 2110
                                   << u"2110|110|101b|Fordított adózás keretében beszerzett vas és acél termékekre "
                                      "jutó adóalap és adó a 29. sor összegéből|T|NULL|NULL|2015|NULL|NULL|NULL|T|"
                                      "28035|28036"_s;
    QTest::newRow("2019 70 without sub-lines")
        << 6074
        << u"6074|74|70|Importált termék után (kivetéssel) megfizetett adó levonható része|T|NULL|NULL|2019|NULL|"
           "NULL|NULL|NULL|7975|7976"_s;
    QTest::newRow("2024 total") << 11037
                                << u"11037|41|36|Összesen (01-35. sorok, 110. és 112-114. sorok)|NULL|NULL|NULL|2024|"
                                   "NULL|NULL|SUM01-35,110,112,113,114|NULL|-1|-1"_s;
    QTest::newRow("2024 share of the total")
        << 11044
        << u"11044|48|43|Tárgyieszköz-értékesítés a 36. sor összegéből (apport nélkül)|T|NULL|NULL|2024|NULL|NULL|"
           "PARJA01-35,110,112,113,114|NULL|7861|7862"_s;
    QTest::newRow("2024 deductible total") << 11080
                                           << u"11080|85|76|Összesen (63-75. sorok és 111. sor összege)|NULL|NULL|"
                                              "NULL|2024|NULL|NULL|SUM63-75,111|NULL|-1|-1"_s;
    QTest::newRow("2024 zero rate") << 11111
                                    << u"11111|6|110|0 %-os kulcs alá tartozó értékesítés|T|NULL|0!|2024|NULL|NULL|"
                                       "NULL|NULL|29009|NULL"_s;
    QTest::newRow("2025 04") << 12005
                             << u"12005|5|04|Az áfa tv. 142. §-a szerinti termékértékesítés, szolgáltatásnyújtás és "
                                "az adólevonással járó adómentes belföldi értékesítés ellenértéke|T|46b,100a,100b,102|"
                                "0|2025|NULL|NULL|NULL|NULL|24057|NULL"_s;
    QTest::newRow("2026 gas purchase")
        << 13117
        << u"13117|117|103|Fordított adózás keretében beszerzett gázra jutó adóalap és adó a 29. sor összegéből|T|"
           "NULL|NULL|2026|NULL|NULL|NULL|T|29029|29030"_s;
}

// The id is written into the SQL in place of the question mark, as lines() is given finished SQL.
// replace() changes every question mark, so the query may hold only this one. The year is trimmed
// because the expected rows have it without padding.
void TestReturnLines::chosenRows()
{
    QFETCH(int, id);
    QFETCH(QString, row);
    QCOMPARE(lines(m_db,
                   u"select id, sorrend, bevallsor, megnevezes, valaszthato, alsorok, afakulcsok, trim(verzio), "
                   "netto, afa, parancs1, fordafalevon, impidnetto, impidafa from abevafa where id = ?"_s.replace(
                       u"?"_s, QString::number(id))),
             QStringList{row});
}

// Builds the expected references by the id rule, line number within the year plus 1000 for each
// year after 2013. Title 29 in 2019 has offset 6000 and gives "2019:6070:6081".
void TestReturnLines::titleLinesFollowEveryYear_data()
{
    QTest::addColumn<int>("title");
    QTest::addColumn<QStringList>("years"); // verzio:abevsorid:abevsoridextra

    QStringList domestic;
    QStringList fixedAsset;
    QStringList iron;
    QStringList internet;
    for (int year = 2013; year <= 2026; ++year) {
        const int offset = (year - 2013) * 1000;
        domestic << u"%1:%2:0"_s.arg(year).arg(offset + 8);
        fixedAsset << u"%1:%2:%3"_s.arg(year).arg(offset + 70).arg(offset + 81);
        if (year >= 2015) {
            iron << u"%1:%2:0"_s.arg(year).arg(offset + 109);
        }
        if (year >= 2018) {
            internet << u"%1:%2:0"_s.arg(year).arg(offset + 68);
        }
    }
    QTest::newRow("27% sale") << 6 << domestic;
    QTest::newRow("line with a second line") << 29 << fixedAsset;
    // The expected list still runs from 2015 to 2026: the years after the seeded one have to carry
    // the reference on, with ids raised by 1000.
    QTest::newRow("seeded for 2015 only") << 30 << iron;
    QTest::newRow("seeded for 2018 only") << 33 << internet;
    // An empty list demands that title 1 has no row in any year.
    QTest::newRow("no lines") << 1 << QStringList();
}

void TestReturnLines::titleLinesFollowEveryYear()
{
    QFETCH(int, title);
    QFETCH(QStringList, years);
    // Sorting by verzio matches the rising years of the expected lists. A null in any of the
    // joined columns would make the whole text null, so a missing second line must be stored as 0.
    QCOMPARE(lines(m_db,
                   u"select trim(verzio) || ':' || abevsorid || ':' || abevsoridextra from jogcimekbevallas "
                   "where jogcimkod = %1 order by verzio"_s.arg(title)),
             years);
}

// A title of the user's own pointing to a line that a year drops.
void TestReturnLines::removedLinesTakeTheirTitleReferencesAlong()
{
    using namespace schema;
    // Title 100 has its main line dropped in 2019 and must vanish. Title 101 loses only its second
    // line, 5085, so it stays, with 5070 turned into 6070 and the second reference set to 0.
    EvesSorok ev2018 = readYear(m_db, u"2018"_s);
    ev2018.jogcimekBevallas.append({100, u"2018"_s, 5033, 0});
    ev2018.jogcimekBevallas.append({101, u"2018"_s, 5070, 5085});
    const EvesSorok ev2019 = AbevAfa1965Feltolt(ev2018);
    QVERIFY(std::none_of(ev2019.jogcimekBevallas.begin(), ev2019.jogcimekBevallas.end(), [](const auto& j) {
        return j.JOGCIMKOD == 100;
    }));
    QVERIFY(ev2019.jogcimekBevallas.contains(JogcimBevallasSor{101, u"2019"_s, 6070, 0}));

    EvesSorok ev2020 = readYear(m_db, u"2020"_s);
    ev2020.jogcimekBevallas.append({100, u"2020"_s, 7084, 0});
    ev2020.jogcimekBevallas.append({101, u"2020"_s, 7070, 7084});
    const EvesSorok ev2021 = AbevAfa2165Feltolt(ev2020);
    // Makes sure the line really is dropped, as the checks on the titles below depend on it.
    QVERIFY(std::none_of(ev2021.abevafa.begin(), ev2021.abevafa.end(), [](const auto& r) { return r.ID == 8084; }));
    QVERIFY(std::none_of(ev2021.jogcimekBevallas.begin(), ev2021.jogcimekBevallas.end(), [](const auto& j) {
        return j.JOGCIMKOD == 100;
    }));
    QVERIFY(ev2021.jogcimekBevallas.contains(JogcimBevallasSor{101, u"2021"_s, 8070, 0}));
    // Exactly one reference may be lost, that of title 100, so the seeded ones all have to come
    // through.
    QCOMPARE(ev2021.jogcimekBevallas.size(), ev2020.jogcimekBevallas.size() - 1);
}

QTEST_GUILESS_MAIN(TestReturnLines)
#include "tst_returnlines.moc"
