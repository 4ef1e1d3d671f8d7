/*
 * Runs the rules of the line list against a seeded company database. A test clears a criteria
 * object, sets what it needs and has kontirsorLekerdezes turn it into a query description with
 * bound values, flags and a readable text. The method read builds the SQL from that, executes it
 * and converts the records to rows, which are then compared by id or summed. The totals are
 * checked twice, added up in memory and read by SQL. The database is opened and seeded once, and
 * the tests share its rows, so a change to the seed moves many expected numbers here.
 */
#include "db/db.h"
#include "kontirsoroslistarules.h"
#include "reportbooks.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using postings::PostingCriteria;
using reports::KontirSor;

using Preset = std::function<void(PostingCriteria&)>;
// QTest keeps data columns as metatypes, so the function type is declared as one. A data row can
// then carry the code that sets its criteria.
Q_DECLARE_METATYPE(Preset)

class TestKontirsoroslistaRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void linesAndTotals_data();
    void linesAndTotals();
    void rowContents();
    void order_data();
    void order();
    void totalsReadBesideEqualTheRows();
    void textPatterns_data();
    void textPatterns();

private:
    QList<KontirSor>
    read(const reports::KontirsorLekerdezes& l, const QString& field = u"DATUM"_s, const QString& dir = u"ASC"_s);
    // Holds the database behind m_db and has to outlive the use of that handle; cleanupTestCase
    // gives them up in this order.
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
};

void TestKontirsoroslistaRules::initTestCase()
{
    // A failure here makes QTest skip the tests of the class, and the seeding below is not
    // reached.
    QVERIFY(reportbooks::openCompany(m_company, m_db));
    reportbooks::seedF1(m_db);
}

void TestKontirsoroslistaRules::cleanupTestCase()
{
    // QSqlDatabase objects are handles that share a connection. This one is emptied before the
    // owner goes, because Qt expects no handle in use when a connection is removed.
    m_db = QSqlDatabase();
    m_company.reset();
}

// The sort field and direction shape the statement itself, while the criteria travel as bound
// values in l.values. By default the rows come by date, ascending, which the expected id lists
// rely on.
QList<KontirSor>
TestKontirsoroslistaRules::read(const reports::KontirsorLekerdezes& l, const QString& field, const QString& dir)
{
    QList<KontirSor> rows;
    QSqlQuery q = db::exec(m_db, reports::kontirsorSql(l, field, dir), l.values);
    while (q.next()) {
        rows << reports::kontirSorOlvasas(q);
    }
    return rows;
}

namespace {

void january(PostingCriteria& c)
{
    c.datumtol = QDate(2024, 1, 1);
    c.datumig = QDate(2024, 1, 31);
}

} // namespace

// The ids are expected in list order, not as a set. The amounts are whole forints, and in each
// case net plus VAT gives the gross, a quick check when a number here has to change.
void TestKontirsoroslistaRules::linesAndTotals_data()
{
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<qint64>("netto");
    QTest::addColumn<qint64>("afa");
    QTest::addColumn<qint64>("brutto");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("csakDatum");

    QTest::newRow("January, both directions: income less expense")
        << Preset(january) << QList<int>{102, 103, 104} << qint64(-168504) << qint64(8504) << qint64(-160000)
        << u"Összesen (bevétel-kiadás):"_s << true;
    // With income switched off there is nothing to subtract from: the expenses 200 000 and 7 874
    // are added as positive and the label loses its bracket.
    QTest::newRow("January, expenses alone show as positive") << Preset([](PostingCriteria& c) {
        january(c);
        c.CBBevetel = false;
    }) << QList<int>{103, 104} << qint64(207874) << qint64(2126)
                                                              << qint64(210000) << u"Összesen:"_s << false;
    QTest::newRow("January, income alone") << Preset([](PostingCriteria& c) {
        january(c);
        c.CBKiadas = false;
    }) << QList<int>{102} << qint64(39370) << qint64(10630)
                                           << qint64(50000) << u"Összesen:"_s << false;
    // Without any criterion every line of a posting, the one whose posting is gone not among them.
    QTest::newRow("no criterion") << Preset([](PostingCriteria&) {}) << QList<int>{101, 102, 103, 104, 105}
                                  << qint64(-108504) << qint64(8504) << qint64(-100000)
                                  << u"Összesen (bevétel-kiadás):"_s << true;
    // The code is typed in lower case and still finds the title. Both directions remain asked for,
    // so the single expense line is shown as negative.
    QTest::newRow("a title's quick code drops the other lines")
        << Preset([](PostingCriteria& c) { c.gyorskod = u"szo"_s; }) << QList<int>{104} << qint64(-7874)
        << qint64(-2126) << qint64(-10000) << u"Összesen (bevétel-kiadás):"_s << false;
    // The entries hold code, name and mark, and only G1 is marked. It has one line of each
    // direction: 39 370 - 7 874 = 31 496.
    QTest::newRow("the line's group") << Preset([](PostingCriteria& c) {
        c.Csoport1Csop = {{u"1"_s, u"G1"_s, true}, {u"2"_s, u"G2"_s, false}, {u"0"_s, u"(Üres)"_s, false}};
    }) << QList<int>{102, 104} << qint64(31496)
                                      << qint64(8504) << qint64(40000) << u"Összesen (bevétel-kiadás):"_s << false;
    // The reversed dates are accepted and give an empty list with zero totals, not an error.
    QTest::newRow("an inverted date range lists nothing") << Preset([](PostingCriteria& c) {
        c.datumtol = QDate(2024, 2, 1);
        c.datumig = QDate(2024, 1, 1);
    }) << QList<int>{} << qint64(0) << qint64(0) << qint64(0)
                                                          << u"Összesen (bevétel-kiadás):"_s << true;
    // "törzsből:" left without its partner (the name typed on after the pick) is no criterion.
    QTest::newRow("partner mode without a partner") << Preset([](PostingCriteria& c) {
        january(c);
        c.ugyfelnevszurmod = postings::TorzsbolMod;
        c.ugyfelnev = u"Alf"_s;
    }) << QList<int>{102, 103, 104} << qint64(-168504)
                                                    << qint64(8504) << qint64(-160000)
                                                    << u"Összesen (bevétel-kiadás):"_s << true;
    // The id is what makes the picked partner a criterion, unlike in the case above; without dates
    // csakDatum turns false.
    QTest::newRow("a picked partner") << Preset([](PostingCriteria& c) {
        c.ugyfelnevszurmod = postings::TorzsbolMod;
        c.ugyfelnev = u"Béta Bt"_s;
        c.KivalasztottPartnerID = reportbooks::Beta;
    }) << QList<int>{104} << qint64(-7874)
                                      << qint64(-2126) << qint64(-10000) << u"Összesen (bevétel-kiadás):"_s << false;
}

void TestKontirsoroslistaRules::linesAndTotals()
{
    QFETCH(Preset, preset);
    QFETCH(QList<int>, ids);
    QFETCH(qint64, netto);
    QFETCH(qint64, afa);
    QFETCH(qint64, brutto);
    QFETCH(QString, label);
    QFETCH(bool, csakDatum);

    PostingCriteria c;
    // Clearing sets the defaults, so it must come before the preset; the other way round it would
    // wipe out what the preset has set.
    c.SzuresTorlese();
    preset(c);
    const reports::KontirsorLekerdezes l = reports::kontirsorLekerdezes(c);
    const QList<KontirSor> rows = read(l);
    QList<int> got;
    for (const KontirSor& r : rows) {
        got << r.id;
    }
    QCOMPARE(got, ids);
    // The sum and the label use the flags carried by the query, so rows, signs and wording come
    // from the same source.
    const reports::KontirOsszesen o = reports::kontirOsszesites(rows, l.bevetel, l.kiadas);
    QCOMPARE(o.netto, Money::forint(netto));
    QCOMPARE(o.afa, Money::forint(afa));
    QCOMPARE(o.brutto, Money::forint(brutto));
    QCOMPARE(reports::kontirOsszesenFelirat(l.bevetel, l.kiadas), label);
    // The flag holds when nothing beyond the dates narrows the list, which includes having no
    // criterion and having a partner mode without a partner.
    QCOMPARE(l.csakDatumSzures, csakDatum);
}

void TestKontirsoroslistaRules::rowContents()
{
    PostingCriteria c;
    c.SzuresTorlese();
    january(c);
    const reports::KontirsorLekerdezes l = reports::kontirsorLekerdezes(c);
    QVERIFY(l.szurt);
    QCOMPARE(l.leiras, QStringList{u"a könyvelés dátuma 2024.01.01. - 2024.01.31."_s});
    const QList<KontirSor> rows = read(l);
    // The size is checked before rows 0 to 2 are indexed; a shorter list ends the test here.
    QCOMPARE(rows.size(), 3);
    const KontirSor& r = rows[0];
    QCOMPARE(r.datum, QDate(2024, 1, 10));
    QCOMPARE(r.bizonylatszam, u"V-2"_s);
    QCOMPARE(r.ugyfelid, int(reportbooks::Alfa));
    QCOMPARE(r.ugyfelnev, u"Alfa Kft"_s);
    QCOMPARE(r.bvagyk, u"B"_s);
    QCOMPARE(r.fejid, 2);
    QCOMPARE(r.jogcim, u"Áru értékesítés"_s);
    QCOMPARE(r.oszlop, u"Értékesítés árbevétele"_s);
    QCOMPARE(r.afanev, u"27%"_s);
    QCOMPARE(r.csoport, u"G1"_s);
    QCOMPARE(r.megjegyzes, u"első sor"_s);
    QCOMPARE(r.vtsz, u"1001"_s);
    // The quantity is optional. The value -1 makes a missing one fail as an ordinary mismatch
    // instead of reading an empty optional.
    QCOMPARE(r.mennyiseg.value_or(-1), 2.5);
    // A posting without a partner and a line without a group leave the names empty.
    QCOMPARE(rows[1].ugyfelnev, QString());
    QCOMPARE(rows[1].csoport, QString());
    // No quantity has to stay distinct from a quantity of zero.
    QVERIFY(!rows[2].mennyiseg.has_value());
}

void TestKontirsoroslistaRules::order_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("date") << u"DATUM"_s << u"ASC"_s << QList<int>{101, 102, 103, 104, 105};
    // Exactly the reverse of the ascending list, so lines of the same day turn round as well.
    QTest::newRow("date descending") << u"DATUM"_s << u"DESC"_s << QList<int>{105, 104, 103, 102, 101};
    // Equal nets (none here) aside, the gross sorts and the day's order breaks the ties.
    QTest::newRow("gross descending") << u"BRUTTO"_s << u"DESC"_s << QList<int>{103, 102, 105, 101, 104};
    // The names follow Hungarian order, with Áru after Anyagbeszerzés and before Egyéb; by plain
    // character codes Á would come after the unaccented letters.
    QTest::newRow("title name") << u"CALCJOGCIM"_s << u"ASC"_s << QList<int>{103, 102, 101, 104, 105};
    QTest::newRow("an unknown field sorts by date") << u"X;drop"_s << u"ASC"_s << QList<int>{101, 102, 103, 104, 105};
}

void TestKontirsoroslistaRules::order()
{
    QFETCH(QString, field);
    QFETCH(QString, dir);
    QFETCH(QList<int>, ids);

    // No criterion is set, so the five lines that have a posting are listed in every case and the
    // order alone differs.
    PostingCriteria c;
    c.SzuresTorlese();
    QList<int> got;
    for (const KontirSor& r : read(reports::kontirsorLekerdezes(c), field, dir)) {
        got << r.id;
    }
    QCOMPARE(got, ids);
}

// The overload that takes the database adds up in SQL without loading the rows. It has to agree
// with the sum in memory for both directions together and for each alone, as the signs depend on
// these flags.
void TestKontirsoroslistaRules::totalsReadBesideEqualTheRows()
{
    for (const auto& [income, expense] : {std::pair{true, true}, std::pair{false, true}, std::pair{true, false}}) {
        PostingCriteria c;
        c.SzuresTorlese();
        c.CBBevetel = income;
        c.CBKiadas = expense;
        // Both sums start from this one description, so a difference can come only from the
        // adding, not from the filter.
        const reports::KontirsorLekerdezes l = reports::kontirsorLekerdezes(c);
        const reports::KontirOsszesen mem = reports::kontirOsszesites(read(l), l.bevetel, l.kiadas);
        const reports::KontirOsszesen sql = reports::kontirOsszesites(m_db, l);
        QCOMPARE(sql.count, mem.count);
        QCOMPARE(sql.netto, mem.netto);
        QCOMPARE(sql.afa, mem.afa);
        QCOMPARE(sql.brutto, mem.brutto);
        QCOMPARE(sql.mennyiseg, mem.mennyiseg);
    }
}

void TestKontirsoroslistaRules::textPatterns_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("contains, any case") << u"ELSŐ"_s << int(common::Tartalmazza) << QList<int>{102};
    QTest::newRow("a star is any text") << u"e*sor"_s << int(common::Kezdodik) << QList<int>{102};
    QTest::newRow("a question mark is one letter") << u"els? sor"_s << int(common::Kezdodik) << QList<int>{102};
    QTest::newRow("a percent sign is literal") << u"1%"_s << int(common::Kezdodik) << QList<int>{};
    QTest::newRow("a percent sign matches itself") << u"10%"_s << int(common::Kezdodik) << QList<int>{104};
    QTest::newRow("an underscore is literal") << u"a_b"_s << int(common::Tartalmazza) << QList<int>{104};
    QTest::newRow("a bracket is literal") << u"[HU]"_s << int(common::Tartalmazza) << QList<int>{104};
    // Read as a character class, [H] would match a single H and find the note containing [HU].
    QTest::newRow("a bracket is no character class") << u"[H]"_s << int(common::Tartalmazza) << QList<int>{};
    // A single star would match whatever follows 10, whereas two look for a star that the note
    // does not have.
    QTest::newRow("two stars are one literal star") << u"10**"_s << int(common::Kezdodik) << QList<int>{};
    // The case also has to run without an SQL error, which an apostrophe pasted into the statement
    // would cause.
    QTest::newRow("an apostrophe is literal") << u"el'ső"_s << int(common::Tartalmazza) << QList<int>{};
}

void TestKontirsoroslistaRules::textPatterns()
{
    QFETCH(QString, note);
    QFETCH(int, mode);
    QFETCH(QList<int>, ids);

    PostingCriteria c;
    c.SzuresTorlese();
    c.tetelmegjegyzes = note;
    c.tetelmegjegyzesszurmod = mode;
    QList<int> got;
    for (const KontirSor& r : read(reports::kontirsorLekerdezes(c))) {
        got << r.id;
    }
    QCOMPARE(got, ids);
}

// Querying and summing need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestKontirsoroslistaRules)
#include "tst_kontirsoroslistarules.moc"
