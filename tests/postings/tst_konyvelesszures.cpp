/*
 * Tests how posting filter criteria become SQL and what that SQL selects. One group of rows
 * compares the text, bound values, description and flags built by konyvelesFeltetel, and another
 * runs the same kind of selection against a seeded database and compares the ids. Both start from
 * reset criteria and let a small function stored in the row change them. The database handle and
 * the check lists are set up once and shared, so rows that tick an entry first put the lists into
 * their own criteria. The remaining tests cover the check made on closing and the reset.
 */
#include "konyvelesszures.h"
#include "postingscompany.h"
#include "registerfixture.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using postings::PostingCriteria;

using Preset = std::function<void(PostingCriteria&)>;
// Lets QtTest store the function in a data column and hand it back through QFETCH. The macro has
// to stand at global scope.
Q_DECLARE_METATYPE(Preset)

namespace {

// Runs a selection and returns the matching ids. The condition refers to the aliases k and u, so
// the select must keep both names. The outer join keeps postings that have no partner, and the
// ordering lets the result be compared with an ascending list.
QList<int> listed(const QSqlDatabase& d, const PostingCriteria& c)
{
    const postings::PostingSelection s = postings::konyvelesFeltetel(c);
    QSqlQuery q = db::exec(d,
                           u"select k.id from konyveles k left outer join ugyfel u on k.ugyfelid=u.id where "_s
                               + s.where + u"\norder by k.id"_s,
                           s.values);
    QList<int> ids;
    while (q.next()) {
        ids << q.value(0).toInt();
    }
    return ids;
}

// Ticks the first entry with the given name. When none matches, QFAIL marks the test as failed but
// returns only from this helper, so the caller still runs on with nothing ticked.
void tick(common::TSzuresCsopArray& groups, const QString& name)
{
    for (auto& g : groups) {
        if (g.Nev == name) {
            g.Kijelolt = true;
            return;
        }
    }
    QFAIL(qPrintable(u"no entry "_s + name));
}

} // namespace

// QtTest calls the private slots by name: initTestCase first, cleanupTestCase last, and a slot
// ending in _data before its namesake to supply the rows.
class TestKonyvelesSzures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void descriptions_data();
    void descriptions();
    void resultSets_data();
    void resultSets();
    void checkOnClosing();
    void resetKeepsTheEntries();

private:
    // Has to run before tick, which looks the name up in the criteria's own lists.
    void addLists(PostingCriteria& c) const
    {
        c.PenzintezetCsop = m_lists.PenzintezetCsop;
        c.AfakulcsCsop = m_lists.AfakulcsCsop;
        c.Csoport1Csop = m_lists.Csoport1Csop;
    }
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
    PostingCriteria m_lists; // the check lists of the fixture, unticked
};

void TestKonyvelesSzures::initTestCase()
{
    // A failure here makes QtTest skip the test functions, so they can rely on m_db and m_lists.
    QVERIFY(openPostingsCompany(m_company, m_db));
    registerfixture::seed(m_db);
    // Comes after the seeding, as the lists are filled from the handle of the seeded database.
    postings::csoportListakFeltoltese(m_db, m_lists);
}

void TestKonyvelesSzures::cleanupTestCase()
{
    // The handle is emptied first, so this object no longer refers to the connection when the
    // company database is released.
    m_db = QSqlDatabase();
    m_company.reset();
}

// The where text is compared character by character, so line breaks and trailing spaces in the
// expected strings count. The values stand in the order of the question marks.
void TestKonyvelesSzures::descriptions_data()
{
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("leiras");
    QTest::addColumn<bool>("szurt");
    QTest::addColumn<bool>("csakDatum");

    // The date-only flag is true here as well: it means that nothing other than dates filters, not
    // that a date was given.
    QTest::newRow("after reset") << Preset([](PostingCriteria&) {}) << u"k.id>0"_s << QVariantList{} << QStringList{}
                                 << false << true;
    QTest::newRow("the year's dates") << Preset([](PostingCriteria& c) {
        c.datumtol = QDate(2024, 1, 1);
        c.datumig = QDate(2024, 12, 31);
    }) << u"k.id>0\n AND k.datum>=?\n AND k.datum<=?"_s
                                      << QVariantList{QDate(2024, 1, 1), QDate(2024, 12, 31)}
                                      << QStringList{u"a könyvelés dátuma 2024.01.01. - 2024.12.31."_s} << true << true;
    QTest::newRow("other items unticked")
        << Preset([](PostingCriteria& c) { c.CBFotipusE = false; }) << u"k.id>0\n AND (k.tipus<>'E') "_s
        << QVariantList{}
        << QStringList{u"a könyvelés típusa: Kimenő számla kiegyenlítése, Bejövő számla kiegyenlítése."_s} << true
        << false;
    // EllenorzesOk changes the criteria: it unticks the other items, which is where the
    // k.tipus<>'E' part comes from, although the preset never clears that box. QVERIFY needs a
    // function returning void, and on failure it leaves only the lambda.
    QTest::newRow("pairing without invoice, checked first")
        << Preset([](PostingCriteria& c) {
               c.SzamlaParCombo = 0;
               QVERIFY(!postings::EllenorzesOk(c));
           })
        << u"k.id>0\n AND (k.tipus<>'E') \n AND ((k.tipus='B' or k.tipus='K') and (k.szamlaid=0)) "_s << QVariantList{}
        << QStringList{u"a könyvelés típusa: Kimenő számla kiegyenlítése, Bejövő számla kiegyenlítése,"_s,
                       u"csak olyan kiegyenlítések, melyekhez még nem tartozik számla."_s}
        << true << false;
    QTest::newRow("expenses unticked") << Preset([](PostingCriteria& c) { c.CBKiadas = false; })
                                       << u"k.id>0\n AND k.bvagyk='B' "_s << QVariantList{}
                                       << QStringList{u"a pénzmozgás szerint: csak bevételek."_s} << true << false;
    // Letters are dropped, more than twelve digits cut, and the bound is 64 bits wide.
    QTest::newRow("filing numbers") << Preset([](PostingCriteria& c) {
        c.iktatoszamtol = u"1a2"_s;
        // Thirteen nines are cut to 999999999999, which is still far above 2147483647, the largest
        // 32-bit integer. Hence the bigint cast and the qlonglong value.
        c.iktatoszamig = u"9999999999999"_s;
    }) << u"k.id>0\n AND k.id>=?::bigint\n AND k.id<=?::bigint"_s
                                    << QVariantList{qlonglong(12), qlonglong(999999999999)}
                                    << QStringList{u"az iktatószám 12 - 999999999999."_s} << true << false;
    // Only the upper bound is set, so no lower condition appears. The amount is bound as the plain
    // text 1500, while the description shows it grouped and with its currency.
    QTest::newRow("a zero net bound sets nothing")
        << Preset([](PostingCriteria& c) { c.nettoarig = Money::forint(1500); }) << u"k.id>0\n AND k.netto<=?"_s
        << QVariantList{u"1500"_s} << QStringList{u"a nettó végösszeg kisebb egyenlő, mint 1 500 Ft."_s} << true
        << false;
    // The chosen ID alone makes the condition. The name appears neither in the SQL nor in the
    // description.
    QTest::newRow("partner from the register") << Preset([](PostingCriteria& c) {
        c.ugyfelnevszurmod = postings::TorzsbolMod;
        c.ugyfelnev = u"Árvíztűrő Kft."_s;
        c.KivalasztottPartnerID = 11;
    }) << u"k.id>0\nAND (k.ugyfelid=?) "_s << QVariantList{11}
                                               << QStringList{u"partner kódja: 11."_s} << true << false;
    // Editing the name after the pick cleared the ID: no criterion, so not filtered either.
    QTest::newRow("partner mode without a partner") << Preset([](PostingCriteria& c) {
        c.ugyfelnevszurmod = postings::TorzsbolMod;
        c.ugyfelnev = u"Árvíz"_s;
    }) << u"k.id>0"_s << QVariantList{} << QStringList{}
                                                    << false << true;
    // In equals mode the text is bound as typed, without the percent signs a contains search puts
    // around it.
    QTest::newRow("voucher equals") << Preset([](PostingCriteria& c) {
        c.bizonylatszamszurmod = common::Pontosan;
        c.bizonylatszam = u"x"_s;
    }) << u"k.id>0\n AND k.bizonylatszam = ?"_s
                                    << QVariantList{u"x"_s} << QStringList{u"a bizonylatszám: \"x\" ."_s} << true
                                    << false;
    // Both criteria go into a single EXISTS, so one and the same line has to satisfy them. In the
    // description a comma closes each part except the last, which gets the full stop.
    QTest::newRow("line criteria")
        << Preset([](PostingCriteria& c) {
               c.gyorskod = u"A1"_s;
               c.tetelmegjegyzes = u"első"_s;
           })
        << u"k.id>0\nAND EXISTS (select 1 from konyvelestetel kt join jogcimek j on j.id=kt.jogcimkod where "
           "kt.fejid=k.id\n AND j.gyorskod = ?\n AND kt.megjegyzes like ?\n)"_s
        << QVariantList{u"A1"_s, u"%első%"_s}
        << QStringList{u"a jogcím gyorskódja: \"A1\" ,"_s,
                       u"a kontírsorhoz fűzött megjegyzés \"első\" részletet tartalmazza."_s}
        << true << false;
}

// Resets the criteria before applying the preset, so a row states only what differs from the reset
// state.
void TestKonyvelesSzures::descriptions()
{
    QFETCH(Preset, preset);
    QFETCH(QString, where);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, leiras);
    QFETCH(bool, szurt);
    QFETCH(bool, csakDatum);

    PostingCriteria c;
    c.SzuresTorlese();
    preset(c);
    const postings::PostingSelection s = postings::konyvelesFeltetel(c);
    // QCOMPARE returns at the first mismatch, so a wrong where text hides differences in the later
    // fields.
    QCOMPARE(s.where, where);
    QCOMPARE(s.values, values);
    QCOMPARE(s.leiras, leiras);
    QCOMPARE(s.szurt, szurt);
    QCOMPARE(s.csakDatumSzures, csakDatum);
}

void TestKonyvelesSzures::resultSets_data()
{
    using namespace registerfixture;
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("everything") << Preset([](PostingCriteria&) {}) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("the year 2024") << Preset([](PostingCriteria& c) {
        c.datumtol = QDate(2024, 1, 1);
        c.datumig = QDate(2024, 12, 31);
    }) << QList<int>{3, 4, 5, 6, 7};
    // The bounds are not swapped: a date would have to be both on or after 31 December and on or
    // before 1 January, so nothing is listed.
    QTest::newRow("a from above the to") << Preset([](PostingCriteria& c) {
        c.datumtol = QDate(2024, 12, 31);
        c.datumig = QDate(2024, 1, 1);
    }) << QList<int>{};
    QTest::newRow("partner begins, accents and case")
        << Preset([](PostingCriteria& c) { c.ugyfelnev = u"ÁRVÍZ"_s; }) << QList<int>{3, 4};
    QTest::newRow("partner equals ignores case") << Preset([](PostingCriteria& c) {
        c.ugyfelnevszurmod = common::Pontosan;
        c.ugyfelnev = u"árvíztűrő kft."_s;
    }) << QList<int>{3};
    QTest::newRow("partner from the register") << Preset([](PostingCriteria& c) {
        c.ugyfelnevszurmod = postings::TorzsbolMod;
        c.ugyfelnev = u"Másik Bt."_s;
        c.KivalasztottPartnerID = Masik;
    }) << QList<int>{6, 7};
    QTest::newRow("percent and underscore are literal")
        << Preset([](PostingCriteria& c) { c.bizonylatszam = u"SZ-10%_"_s; }) << QList<int>{3};
    // Posting 3 has a voucher number containing SZ-10%_, as the row above shows. If the underscore
    // were a wildcard, it would match the hyphen and posting 3 would be listed.
    QTest::newRow("an underscore does not stand for any letter")
        << Preset([](PostingCriteria& c) { c.bizonylatszam = u"SZ_"_s; }) << QList<int>{};
    QTest::newRow("apostrophe and star wildcard")
        << Preset([](PostingCriteria& c) { c.bizonylatszam = u"o'b*"_s; }) << QList<int>{4, 5};
    // The question mark matches the star in posting 4's voucher number, O'B*1, which the next row
    // finds by equality.
    QTest::newRow("question mark is one letter")
        << Preset([](PostingCriteria& c) { c.bizonylatszam = u"O'B?1"_s; }) << QList<int>{4};
    QTest::newRow("equals takes the star literally") << Preset([](PostingCriteria& c) {
        c.bizonylatszamszurmod = common::Pontosan;
        c.bizonylatszam = u"O'B*1"_s;
    }) << QList<int>{4};
    // Sets no mode, because the reset leaves the event on equals and the note on contains.
    QTest::newRow("event equals ignores case")
        << Preset([](PostingCriteria& c) { c.esemeny = u"SZOLGÁLTATÁS"_s; }) << QList<int>{4, 5};
    QTest::newRow("note contains") << Preset([](PostingCriteria& c) { c.megjegyzes = u"els"_s; }) << QList<int>{5};
    QTest::newRow("filing numbers") << Preset([](PostingCriteria& c) {
        c.iktatoszamtol = u"3"_s;
        c.iktatoszamig = u"5"_s;
    }) << QList<int>{3, 4, 5};
    QTest::newRow("a twelve-digit bound")
        << Preset([](PostingCriteria& c) { c.iktatoszamig = u"999999999999"_s; }) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("net range") << Preset([](PostingCriteria& c) {
        c.nettoartol = Money::forint(1000);
        c.nettoarig = Money::forint(2000);
    }) << QList<int>{1, 3, 5};
    QTest::newRow("gross and VAT") << Preset([](PostingCriteria& c) {
        c.afatol = Money::forint(100);
        c.bruttoarig = Money::forint(2000);
    }) << QList<int>{3};
    QTest::newRow("other items off") << Preset([](PostingCriteria& c) { c.CBFotipusE = false; }) << QList<int>{3, 6};
    // The other items are unticked by hand because resultSets does not call EllenorzesOk. This row
    // and the next divide postings 3 and 6, the result of the row above, by whether an invoice
    // belongs to them.
    QTest::newRow("settlements without invoice") << Preset([](PostingCriteria& c) {
        c.SzamlaParCombo = 0;
        c.CBFotipusE = false;
    }) << QList<int>{3};
    QTest::newRow("settlements with invoice") << Preset([](PostingCriteria& c) {
        c.SzamlaParCombo = 1;
        c.CBFotipusE = false;
    }) << QList<int>{6};
    QTest::newRow("expenses only") << Preset([](PostingCriteria& c) { c.CBBevetel = false; }) << QList<int>{2, 6, 7};
    QTest::newRow("VAT due date") << Preset([](PostingCriteria& c) { c.afaesedtol = QDate(2024, 1, 1); })
                                  << QList<int>{};
    // The lambda captures this for addLists and runs only later, in resultSets, on the same test
    // object.
    QTest::newRow("quick code A1 with no VAT key") << Preset([this](PostingCriteria& c) {
        c.gyorskod = u"A1"_s;
        addLists(c);
        tick(c.AfakulcsCsop, common::UresNev);
    }) << QList<int>{4};
    QTest::newRow("lines without a group") << Preset([this](PostingCriteria& c) {
        addLists(c);
        tick(c.Csoport1Csop, common::UresNev);
    }) << QList<int>{1, 2, 4, 5, 7, 8};
    // Each of the two ticks narrows the result, and one line must carry both the group and the
    // key. In the fixture this gives exactly the postings missing from the row above.
    QTest::newRow("a group and a VAT key on one line") << Preset([this](PostingCriteria& c) {
        addLists(c);
        tick(c.Csoport1Csop, u"Bolt"_s);
        tick(c.AfakulcsCsop, u"Általános 27%"_s);
    }) << QList<int>{3, 6};
    QTest::newRow("title name begins, accents")
        << Preset([](PostingCriteria& c) { c.jogcimneve = u"áru"_s; }) << QList<int>{3, 4};
    QTest::newRow("line note") << Preset([](PostingCriteria& c) { c.tetelmegjegyzes = u"ELSŐ"_s; }) << QList<int>{3};
    QTest::newRow("money place") << Preset([this](PostingCriteria& c) {
        addLists(c);
        tick(c.PenzintezetCsop, u"Kassza"_s);
    }) << QList<int>{7};
}

// Applies the preset to reset criteria, then checks the generated SQL by running it.
void TestKonyvelesSzures::resultSets()
{
    QFETCH(Preset, preset);
    QFETCH(QList<int>, ids);

    PostingCriteria c;
    c.SzuresTorlese();
    preset(c);
    QCOMPARE(listed(m_db, c), ids);
}

// EllenorzesOk returns a message when it objects and an empty optional when it accepts. value_or
// turns acceptance into an empty string, so a missing message shows up as a text difference.
void TestKonyvelesSzures::checkOnClosing()
{
    PostingCriteria c;
    c.CBFotipusK = c.CBFotipusB = c.CBFotipusE = false;
    QCOMPARE(postings::EllenorzesOk(c).value_or(QString()),
             u"Kérem, határozza meg a könyvelés típusát legalább 1 szempont szerint!"_s);
    // One ticked type is enough to pass the first check, which lets the second one, on income and
    // expenses, be reached.
    c.CBFotipusK = true;
    c.CBBevetel = c.CBKiadas = false;
    QCOMPARE(postings::EllenorzesOk(c).value_or(QString()),
             u"Kérem, határozza meg a pénzmozgás jellegét legalább 1 szempont szerint!"_s);
    c.CBKiadas = true;
    QVERIFY(!postings::EllenorzesOk(c));
    // Pairing: only settlements, so other items go.
    c.CBFotipusE = true;
    c.SzamlaParCombo = 1;
    // The check accepts the criteria but modifies them through the reference, so the next line
    // looks at the box ticked just before.
    QVERIFY(!postings::EllenorzesOk(c));
    QVERIFY(!c.CBFotipusE);
}

void TestKonyvelesSzures::resetKeepsTheEntries()
{
    // The money places in kind and name order, the VAT keys and groups with "(Üres)" last.
    QCOMPARE(m_lists.PenzintezetCsop.size(), 3);
    // Kind outranks name: by name alone, Házipénztár would come before OTP.
    QCOMPARE(m_lists.PenzintezetCsop.at(0).Nev, u"OTP"_s);
    QCOMPARE(m_lists.PenzintezetCsop.at(1).Nev, u"Házipénztár"_s);
    QCOMPARE(m_lists.AfakulcsCsop.last().Nev, common::UresNev);
    QCOMPARE(m_lists.Csoport1Csop.size(), 2);
    // Works on a separate criteria object, so the shared lists stay unticked.
    PostingCriteria c = m_lists;
    tick(c.PenzintezetCsop, u"OTP"_s);
    c.bizonylatszam = u"x"_s;
    c.CBKiadas = false;
    // The reset must remove the ticks but keep the three entries, and it must set the expenses box
    // again rather than clear it.
    c.SzuresTorlese();
    QCOMPARE(c.PenzintezetCsop.size(), 3);
    QVERIFY(common::SemmiNincsKijelolve(c.PenzintezetCsop));
    QVERIFY(c.bizonylatszam.isEmpty());
    QVERIFY(c.CBKiadas);
    // The cast gives QCOMPARE two operands of the same type. The result rows for event and note
    // depend on these two modes.
    QCOMPARE(c.esemenyszurmod, int(common::Pontosan));
    QCOMPARE(c.megjegyzesszurmod, int(common::Tartalmazza));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestKonyvelesSzures)
#include "tst_konyvelesszures.moc"
