// The statements, passes and totals of the cash-flow list, the annual summary and the
// income statement, run on the test server over the fixture F1.
#include "common/money.h"
#include "companyfixture.h"
#include "eredmeny.h"
#include "evesosszesito.h"
#include "kimutatas.h"
#include "penzforgalom.h"
#include "reportfixture.h"
#include "scriptedmessages.h"
#include "tempsettings.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using reports::PenzforgKriteriumok;
using reports::PenzHely;

// The data tables below have columns of this type, and QTest::addColumn needs a type known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(QList<int>)

namespace {

Money ft(qint64 v)
{
    return Money::forint(v);
}

// The base criteria of most list tests: everything cleared, then January 2024. The clearing comes
// first so that it cannot wipe the dates set after it.
PenzforgKriteriumok januar()
{
    PenzforgKriteriumok c;
    c.SzuresTorlese();
    c.datumtol = QDate(2024, 1, 1);
    c.datumig = QDate(2024, 1, 31);
    return c;
}

// One run of the cash-flow list: the built query with its flags and description, the rows read and
// the totals. They stay together because a row's balance can be worked out only with the totals of
// the same run.
struct Futas
{
    reports::PenzforgEpites e;
    QList<reports::PenzforgSor> sorok;
    reports::PenzforgOsszesen o;
    // Keeps the order of the rows, so comparing ids checks the sorting as well as the selection.
    QList<int> ids() const
    {
        QList<int> r;
        for (const auto& s : sorok) {
            r << s.id;
        }
        return r;
    }
    // Works out each balance from the row and the totals, in the order of the listing. With an
    // opening balance of 620 000 the January row with 50 000 income gives 670 000.
    QList<Money> egyenlegek() const
    {
        QList<Money> r;
        for (const auto& s : sorok) {
            r << reports::CALCEGYENLEG(s, o);
        }
        return r;
    }
};

} // namespace

// Each test runs on a company database of its own, seeded with F1. The list tests set criteria and
// go through futas(), which builds the query, reads the rows and then the totals; the annual and
// income tests call their own readers. Many expected numbers hang together, so a change in the
// fixture moves balances, yearly rows and totals at once.
class TestKimutatasok : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void placesAndTheirOpening_data();
    void placesAndTheirOpening();
    void patternsMatchAsTyped_data();
    void patternsMatchAsTyped();
    void descriptionOrderAndLineCriteria();
    void partnerFromTheRegister();
    void rebuildTieBreaksFollowTheDirection();
    void exactMoneyIsRoundedOnce();
    void typedNumbersAreChecked();
    void yearList();
    void annualMonthsAndYearlyRows();
    void annualWithoutPostingsAndSparseMonths();
    void annualFilteredHasNoYearlyRows();
    void incomeCarriesTheResult();

private:
    // Runs the list as the program would: one build from criteria, place and sort, then rows and
    // totals from that same build, so both follow the same filter. hely is an index into
    // PenzHelyek: 0 is every place, 1 every bank, 2 every cash desk, 3 the bank alone. An index
    // past the end is a programming error, as at() does not check it in release builds.
    Futas
    futas(const PenzforgKriteriumok& c, int hely = 0, const QString& sort = u"DATUM"_s, const QString& dir = u"ASC"_s)
    {
        Futas f;
        const QList<PenzHely> helyek = reports::PenzHelyek(db());
        f.e = reports::PenzforgLekerdezes(c, helyek.at(hely), sort, dir);
        // The criteria travel as values beside the statement text, in the order the build gives
        // them.
        QSqlQuery q = db::exec(db(), f.e.rowsSql, f.e.values);
        while (q.next()) {
            f.sorok << reports::readPenzforgSor(q);
        }
        f.o = reports::PenzforgOsszesites(db(), f.e);
        return f;
    }
    // Valid only between init() and cleanup(), since the company object owns the connection.
    const QSqlDatabase& db() const { return m_company->db(); }

    // Declared before the company, so it is also destroyed after it if cleanup() has not run.
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<companyfixture::CheckedCompany> m_company;
};

// Qt Test calls this before each test function and again for each data row, so changes made by one
// case never reach the next. The fixture goes in only after the company check has succeeded.
void TestKimutatasok::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_company = std::make_unique<companyfixture::CheckedCompany>();
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(db(), false));
    reportfixture::seedF1(db());
}

void TestKimutatasok::cleanup()
{
    // The reverse of the order in init(): the company goes first, while its settings still exist.
    m_company.reset();
    m_settings.reset();
}

// The cases vary the place and the dates over the same five postings. Amounts are plain whole
// forints here and are turned into Money in the test. leiras is only the last line of the
// description.
void TestKimutatasok::placesAndTheirOpening_data()
{
    QTest::addColumn<int>("hely");
    QTest::addColumn<bool>("datumok");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<qint64>>("egyenlegek");
    QTest::addColumn<qint64>("nyito");
    QTest::addColumn<qint64>("bevetel");
    QTest::addColumn<qint64>("kiadas");
    QTest::addColumn<QString>("leiras");

    // The balances follow from the opening: 620 000 + 50 000 = 670 000, less 200 000 is 470 000,
    // less 10 000 is 460 000. The opening is itself the sum of the bank's 500 000 and the cash
    // desk's 120 000 in the cases below.
    QTest::newRow("every place") << 0 << true << QList<int>{2, 3, 4} << QList<qint64>{670000, 470000, 460000}
                                 << qint64(620000) << qint64(50000) << qint64(210000)
                                 << u"a könyvelés dátuma 2024.01.01. - 2024.01.31."_s;
    QTest::newRow("every bank") << 1 << true << QList<int>{4} << QList<qint64>{490000} << qint64(500000) << qint64(0)
                                << qint64(10000) << u"pénzmozgás helye: minden bank."_s;
    // A cash desk may go below zero: 120 000 + 50 000 - 200 000 = -30 000. The balance is shown as
    // it is, not held at zero.
    QTest::newRow("every cash desk") << 2 << true << QList<int>{2, 3} << QList<qint64>{170000, -30000} << qint64(120000)
                                     << qint64(50000) << qint64(200000) << u"pénzmozgás helye: minden pénztár."_s;
    // The same figures as for every bank, since the fixture has just one; only the description
    // changes, to the name of the place.
    QTest::newRow("one place (the bank)") << 3 << true << QList<int>{4} << QList<qint64>{490000} << qint64(500000)
                                          << qint64(0) << qint64(10000) << u"pénzmozgás helye: Bank."_s;
    // Without dates the opening is the 600 000 the places started with, and posting 1 from before
    // January is listed. It adds the 20 000 that makes the January opening 620 000. Income is then
    // 20 000 + 50 000 + 40 000 = 110 000.
    QTest::newRow("no dates") << 0 << false << QList<int>{1, 2, 3, 4, 5}
                              << QList<qint64>{620000, 670000, 470000, 460000, 500000} << qint64(600000)
                              << qint64(110000) << qint64(210000) << QString();
}

void TestKimutatasok::placesAndTheirOpening()
{
    QFETCH(int, hely);
    QFETCH(bool, datumok);
    QFETCH(QList<int>, ids);
    QFETCH(QList<qint64>, egyenlegek);
    QFETCH(qint64, nyito);
    QFETCH(qint64, bevetel);
    QFETCH(qint64, kiadas);
    QFETCH(QString, leiras);

    PenzforgKriteriumok c = januar();
    if (!datumok) {
        c.datumtol = QDate();
        c.datumig = QDate();
    }
    // The ids are compared before the balances, so a wrong selection shows up as such and not as a
    // wrong amount.
    const Futas f = futas(c, hely);
    QCOMPARE(f.ids(), ids);
    QList<Money> expected;
    for (qint64 v : egyenlegek) {
        expected << ft(v);
    }
    QCOMPARE(f.egyenlegek(), expected);
    // The choice of a place does not count as another criterion, so these cases all keep an
    // opening balance.
    QVERIFY(f.e.CsakDatumSzures);
    QCOMPARE(f.o.IdoszakNyitoEgyenleg, ft(nyito));
    QCOMPARE(f.o.SumBevetel, ft(bevetel));
    QCOMPARE(f.o.SumKiadas, ft(kiadas));
    QCOMPARE(f.o.darab, ids.size());
    // The closing balance is the last balance in date order.
    QCOMPARE(f.o.zaro(), expected.last());
    // A date or a place is enough to call the list filtered. Only every place without dates prints
    // no filter lines.
    QCOMPARE(f.e.szurt, datumok || hely > 0);
    // The place comes after the date in the description, so the last line is the place when one is
    // chosen and the date line otherwise. The check for an empty list is needed because last()
    // must not be called on one.
    QCOMPARE(f.e.leiras.isEmpty() ? QString() : f.e.leiras.last(), leiras);
}

// Mode 0 matches the start of the name, 1 the whole name, 2 any part of it, and 3 takes the
// partner picked from the register. The characters % _ [ have a meaning of their own in SQL
// patterns and must be found as typed, while * and ? are the user's wildcards.
void TestKimutatasok::patternsMatchAsTyped_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("partners");

    QTest::newRow("an apostrophe") << 0 << u"O'Brien"_s << QList<int>{101};
    QTest::newRow("a percent sign is literal") << 0 << u"50%"_s << QList<int>{103};
    QTest::newRow("an underscore is literal") << 0 << u"A_B"_s << QList<int>{104};
    QTest::newRow("a bracket is literal") << 2 << u"[HU]"_s << QList<int>{105};
    // Mode 0 is tied to the start of the name, so the leading asterisk is what lets it find "Kft"
    // further on.
    QTest::newRow("an asterisk is any text") << 0 << u"*Kft"_s << QList<int>{101, 103, 105, 107};
    QTest::newRow("a question mark is one letter") << 0 << u"?sz"_s << QList<int>{102};
    // A doubled asterisk stands for one real asterisk. Read as a wildcard it would match all nine
    // partners, not just 109.
    QTest::newRow("two asterisks are one") << 2 << u"**"_s << QList<int>{109};
    QTest::newRow("a small ő finds the capital") << 0 << u"ő"_s << QList<int>{102};
    // Accents count although letter case does not: "o" finds O'Brien but not partner 106, which
    // the next case finds as "ÓZD".
    QTest::newRow("an o is not an ó") << 0 << u"o"_s << QList<int>{101};
    QTest::newRow("equals ignores letter case") << 1 << u"ÓZD"_s << QList<int>{106};
    QTest::newRow("a blank is typed as it is") << 2 << u"t ["_s << QList<int>{105};
    // No partner is picked, so the typed name must be ignored and all nine come back.
    QTest::newRow("registered partner mode without a partner")
        << 3 << u"Alfa"_s << QList<int>{101, 102, 103, 104, 105, 106, 107, 108, 109};
}

void TestKimutatasok::patternsMatchAsTyped()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QList<int>, partners);
    reportfixture::seedNames(db());
    PenzforgKriteriumok c;
    c.SzuresTorlese();
    // The F1 postings are from 2023 and 2024, so this start date leaves only those added by
    // seedNames.
    c.datumtol = QDate(2025, 1, 1);
    c.ugyfelnevszurmod = mode;
    c.ugyfelnev = typed;
    const Futas f = futas(c);
    QList<int> got;
    for (const auto& s : f.sorok) {
        got << s.ugyfelid;
    }
    // The rows arrive in date order, while the expected partners are written in ascending order.
    std::sort(got.begin(), got.end());
    QCOMPARE(got, partners);
    // "törzsből:" without a picked partner restricts nothing: the balances stay.
    QCOMPARE(f.e.CsakDatumSzures, mode == reports::TorzsbolMod);
}

void TestKimutatasok::descriptionOrderAndLineCriteria()
{
    PenzforgKriteriumok c = januar();
    // Loads the groups and VAT keys to choose from. It has to run before the loops that tick them,
    // which would otherwise find nothing to tick.
    reports::csoportListakFeltoltese(db(), c);
    c.iktatoszamtol = u"2"_s;
    c.bizonylatszam = u"SZ"_s;
    c.esemeny = u"Áru eladása"_s;
    c.bruttoartol = ft(1000);
    c.megjegyzes = u"pul"_s;
    // Two of the three posting types stay on, and the description then lists those two by name.
    c.CBFotipusE = false;
    c.CBKiadas = false;
    c.gyorskod = u"ÁE"_s;
    c.tetelmegjegyzes = u"első"_s;
    // Assigns every entry, not just the wanted one, so exactly "Bolt" is ticked whatever the state
    // after loading.
    for (auto& g : c.Csoport1Csop) {
        g.Kijelolt = g.Nev == u"Bolt"_s;
    }
    // Place 2 is every cash desk. All the criteria hold at once, and only posting 2 meets them.
    const Futas f = futas(c, 2);
    QCOMPARE(f.ids(), QList<int>{2});
    QVERIFY(!f.e.CsakDatumSzures);
    QVERIFY(f.e.szurt);
    // With other criteria there is no meaningful opening balance, so it is zero and the balance of
    // posting 2 is 50 000, not the 170 000 it has in the plain cash desk list.
    QCOMPARE(f.o.IdoszakNyitoEgyenleg, Money());
    QCOMPARE(f.egyenlegek(), QList<Money>{ft(50000)});
    // The lines follow a fixed order, not the order in which the criteria were set: the dates, set
    // first, come next to last. Each line ends with a comma except the last, which ends with a
    // full stop.
    QCOMPARE(f.e.leiras,
             (QStringList{u"az iktatószám nagyobb egyenlő, mint 2,"_s,
                          u"a bizonylatszám \"SZ\" részlettel kezdődik,"_s,
                          u"a gazdasági esemény neve: \"Áru eladása\" ,"_s,
                          u"a bruttó végösszeg nagyobb egyenlő, mint 1 000 Ft,"_s,
                          u"a könyveléshez fűzött megjegyzés \"pul\" részletet tartalmazza,"_s,
                          u"a könyvelés típusa: Kimenő számla kiegyenlítése, Bejövő számla kiegyenlítése,"_s,
                          u"a pénzmozgás szerint: csak bevételek,"_s,
                          u"a jogcím gyorskódja: \"ÁE\" ,"_s,
                          u"a kontírsorhoz fűzött megjegyzés \"első\" részletet tartalmazza,"_s,
                          u"a kontírsor csoportja \"Bolt\","_s,
                          u"a könyvelés dátuma 2024.01.01. - 2024.01.31.,"_s,
                          u"pénzmozgás helye: minden pénztár."_s}));

    // One line must meet every line criterion: posting 4's line has the VAT key but not the group.
    PenzforgKriteriumok lines = januar();
    reports::csoportListakFeltoltese(db(), lines);
    // VAT key 21 alone lets postings 2 and 4 through. Adding the group "Bolt" below leaves 2,
    // because both must be true of the same line.
    for (auto& g : lines.AfakulcsCsop) {
        g.Kijelolt = g.Kod == u"21"_s;
    }
    QCOMPARE(futas(lines).ids(), (QList<int>{2, 4}));
    for (auto& g : lines.Csoport1Csop) {
        g.Kijelolt = g.Nev == u"Bolt"_s;
    }
    QCOMPARE(futas(lines).ids(), QList<int>{2});
    // "(Üres)" alone: the lines without a group.
    PenzforgKriteriumok empty = januar();
    reports::csoportListakFeltoltese(db(), empty);
    // UresNev is the entry that stands for no group at all. Postings 3 and 4 have such lines,
    // while posting 2 belongs to "Bolt" and drops out.
    for (auto& g : empty.Csoport1Csop) {
        g.Kijelolt = g.Nev == common::UresNev;
    }
    QCOMPARE(futas(empty).ids(), (QList<int>{3, 4}));
}

void TestKimutatasok::partnerFromTheRegister()
{
    PenzforgKriteriumok c = januar();
    c.ugyfelnevszurmod = reports::TorzsbolMod;
    c.ugyfelnev = u"Alfa Kft"_s;
    // The picked id is what restricts the list here, and the description therefore names the
    // partner's code and not the typed name.
    c.KivalasztottPartnerID = reportfixture::Alfa;
    const Futas f = futas(c);
    QCOMPARE(f.ids(), QList<int>{2});
    QVERIFY(!f.e.CsakDatumSzures);
    QCOMPARE(f.e.leiras.first(), u"partner kódja: 1,"_s);
    // Without the opening balance the balance is the running sum of the listed rows.
    QCOMPARE(f.egyenlegek(), QList<Money>{ft(50000)});
    // Reordering is allowed only when nothing but dates restricts the list and every place is
    // shown. Otherwise the answer says which of the two conditions stands in the way.
    QCOMPARE(reports::atrendezesTiltas(f.e.CsakDatumSzures, PenzHely{u"Minden hely"_s, 0, QString()}),
             reports::AtrendezesTiltas::Szures);
    QCOMPARE(reports::atrendezesTiltas(true, PenzHely{u"Minden bank"_s, 0, u"B"_s}), reports::AtrendezesTiltas::Hely);
    QCOMPARE(reports::atrendezesTiltas(true, PenzHely{u"Minden hely"_s, 0, QString()}),
             reports::AtrendezesTiltas::Nincs);
}

void TestKimutatasok::rebuildTieBreaksFollowTheDirection()
{
    // Three postings of equal expense on two days: DATUM, SORREND, ID break the tie in the
    // sort's direction; the balances keep the date order whatever the sort.
    db::execText(db(),
                 u"insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, ugyfelid, penzintezetid, "
                 "pvagyb, bvagyk, brutto, kiadas, kiaanyag, sorrend) values "
                 "(6, 'E', '2024-01-25', 'X', 'Egyforma', 0, 1, 'P', 'K', 10000, 10000, 10000, 2), "
                 "(7, 'E', '2024-01-25', 'Y', 'Egyforma', 0, 1, 'P', 'K', 10000, 10000, 10000, 1)"_s);
    // Posting 3 leads with 200 000 and posting 2 ends with no expense. The three expenses of 10
    // 000 lie between them: 6 and 7 are later than 4, and 6 has the higher SORREND, so descending
    // gives 6, 7, 4. SORREND runs against ID in the inserted rows to show that it is compared
    // first.
    const Futas desc = futas(januar(), 0, u"KIADAS"_s, u"DESC"_s);
    QCOMPARE(desc.ids(), (QList<int>{3, 6, 7, 4, 2}));
    const Futas asc = futas(januar(), 0, u"KIADAS"_s, u"ASC"_s);
    // Exactly the descending list backwards, ties included.
    QCOMPARE(asc.ids(), (QList<int>{2, 4, 7, 6, 3}));
    // By date: 2, 3, 4, 7, 6.
    QCOMPARE(reports::CALCEGYENLEG(asc.sorok[0], asc.o), ft(670000));
    // Posting 7 comes after 4 by date, so its balance is 460 000 - 10 000 = 450 000, and posting 6
    // then has 440 000, although the listing is by expense.
    QCOMPARE(reports::CALCEGYENLEG(asc.sorok[2], asc.o), ft(450000));
    QCOMPARE(reports::CALCEGYENLEG(asc.sorok[3], asc.o), ft(440000));
    // An unknown sort field falls back to the date; by ID there is nothing to break.
    QCOMPARE(futas(januar(), 0, u"k.id; drop table konyveles"_s).ids(), (QList<int>{2, 3, 4, 7, 6}));
    QCOMPARE(futas(januar(), 0, u"ID"_s, u"DESC"_s).ids(), (QList<int>{7, 6, 4, 3, 2}));
    // Every field a sort may name orders the statement, the partner's name read either way.
    PenzforgKriteriumok partner = januar();
    // A filter on the partner's name and a sort by it both need the partner table, so each sort
    // field is tried with and without this filter.
    partner.ugyfelnev = u"Béta"_s;
    for (const QString& field : reports::PenzforgRendezes().fields) {
        // Sorting must not lose or double a row: the three January postings and the two inserted
        // ones make five. Béta has only posting 4.
        QCOMPARE(futas(januar(), 0, field, u"DESC"_s).ids().size(), 5);
        QCOMPARE(futas(partner, 0, field, u"ASC"_s).ids(), QList<int>{4});
    }
    // Béta's posting 4 comes before Alfa's posting 2 in descending order. Only these two places
    // are compared.
    QCOMPARE(futas(januar(), 0, u"UGYFELNEV"_s, u"DESC"_s).ids().mid(0, 2), (QList<int>{4, 2}));
    // Sorting by the balance uses the date-order balances: 440 000, 450 000, 460 000, 470 000 and
    // 670 000 belong to 6, 7, 4, 3 and 2.
    QCOMPARE(futas(januar(), 0, u"CALCEGYENLEG"_s, u"ASC"_s).ids(), (QList<int>{6, 7, 4, 3, 2}));
}

void TestKimutatasok::exactMoneyIsRoundedOnce()
{
    // Halves of forints in the opening balance and in the postings: the closing balance is
    // the exact last balance, not a sum of rounded parts.
    db::execText(db(),
                 u"update penzintezet set nyitoegyenleg = 100000.4 where id = 1; "
                 "update konyveles set bevetel = 50000.3, brutto = 50000.3 where id = 2; "
                 "update konyveles set kiadas = 199999.3, brutto = 199999.3 where id = 3"_s);
    // The exact sum for the cash desks is 120 000.4 + 50 000.3 - 199 999.3 = -29 998.6. Place 2
    // leaves the bank's posting 4 out.
    const Futas f = futas(januar(), 2);
    QCOMPARE(f.o.IdoszakNyitoEgyenleg, Money::fromDecimalText(u"120000.4"_s));
    QCOMPARE(f.egyenlegek().last(), Money::fromDecimalText(u"-29998.6"_s));
    QCOMPARE(f.o.zaro(), f.egyenlegek().last());
    // Rounding happens only when the text is made and goes to the nearest forint: -29 998.6
    // becomes -29 999, where cutting off the fraction would give -29 998.
    QCOMPARE(reports::Ft(f.o.zaro()), u"-29 999 Ft"_s);
    QCOMPARE(reports::Ft(f.o.SumBevetel), u"50 000 Ft"_s);
    QCOMPARE(reports::Ft(f.o.egyenleg()), u"-149 999 Ft"_s);
}

// Shows what is refused before a query is built. EllenorzesOk returns the message to show, or
// nullopt when the criteria can be used.
void TestKimutatasok::typedNumbersAreChecked()
{
    PenzforgKriteriumok c = januar();
    // A letter among the digits is refused, and below so is a number of thirteen digits, with the
    // same message.
    c.iktatoszamtol = u"12a"_s;
    QCOMPARE(reports::EllenorzesOk(c), std::optional<QString>(reports::IktatoszamHiba));
    c.iktatoszamtol = u"1234567890123"_s;
    QCOMPARE(reports::EllenorzesOk(c), std::optional<QString>(reports::IktatoszamHiba));
    // Twelve digits are the longest accepted, and leading zeros are allowed: this one means 3. The
    // upper end does not fit in 32 bits.
    c.iktatoszamtol = u"000000000003"_s;
    c.iktatoszamig = u"999999999999"_s;
    QCOMPARE(reports::EllenorzesOk(c), std::nullopt);
    // Twelve digits bind as a 64-bit number; the range from 3 on lists 3 and 4.
    QCOMPARE(futas(c).ids(), (QList<int>{3, 4}));
    // An inverted range lists nothing.
    c.iktatoszamtol = u"4"_s;
    // From 4 to 3 is accepted as it stands and simply matches no posting.
    c.iktatoszamig = u"3"_s;
    QVERIFY(futas(c).ids().isEmpty());
    c = januar();
    // With no posting type ticked nothing could ever be listed, so the user is asked to choose
    // one. The same goes for income and expense below.
    c.CBFotipusK = c.CBFotipusB = c.CBFotipusE = false;
    QCOMPARE(reports::EllenorzesOk(c),
             std::optional<QString>(u"Kérem, határozza meg a könyvelés típusát legalább 1 szempont szerint!"_s));
    c = januar();
    c.CBBevetel = c.CBKiadas = false;
    QCOMPARE(reports::EllenorzesOk(c),
             std::optional<QString>(u"Kérem, határozza meg a pénzmozgás jellegét legalább 1 szempont szerint!"_s));
    // Thousands blanks, the "Ft" ending and a minus sign are accepted. A decimal comma, a number
    // in words or anything after the digits that is not part of an amount is not.
    QVERIFY(reports::egeszForint(u"1 000 Ft"_s));
    QVERIFY(reports::egeszForint(u"-250"_s));
    QVERIFY(!reports::egeszForint(u"12,5"_s));
    QVERIFY(!reports::egeszForint(u"tízezer"_s));
    QVERIFY(!reports::egeszForint(u"1; delete from konyveles"_s));
}

void TestKimutatasok::yearList()
{
    // While there are postings, only their years are offered and the given date adds none. With no
    // postings its year is the single entry, so the list is not empty.
    QCOMPARE(reports::EvLista(db(), QDate(2030, 5, 1)), (QList<int>{2023, 2024}));
    db::execText(db(), u"delete from konyveles"_s);
    QCOMPARE(reports::EvLista(db(), QDate(2030, 5, 1)), QList<int>{2030});
}

void TestKimutatasok::annualMonthsAndYearlyRows()
{
    using namespace postings;
    // With everything cleared the build has no filter and does not need the partner table.
    reports::EvesListaKriteriumok c;
    c.SzuresTorlese();
    const reports::EvesEpites e = reports::EvesListaFeltetel(c);
    QVERIFY(!e.szurt);
    QVERIFY(!e.partnerTabla);
    // The yearly rows are asked for and nothing is filtered, so there are 14 rows: the opening at
    // index 0, month m at index m, and the closing at the end.
    const reports::EvesLista on = reports::EvesListaOlvasas(db(), e, 2024, true);
    QCOMPARE(on.sorok.size(), 14);
    QCOMPARE(on.sorok.first().HO, reports::NyitoHo);
    // The opening balance is entered as other income and in the income total, so it is part of the
    // column sums.
    QCOMPARE(on.sorok.first().osszeg[Bevegyeb2], ft(620000));
    QCOMPARE(on.sorok.first().osszeg[Bevetel], ft(620000));
    const reports::EvesSor& jan = on.sorok.at(1);
    QCOMPARE(jan.HO, 1);
    // The parts make up the totals of the month: 39 370 + 10 630 = 50 000 income, and 200 000 + 7
    // 874 + 2 126 = 210 000 expense.
    QCOMPARE(jan.osszeg[Bevert], ft(39370));
    QCOMPARE(jan.osszeg[Bevafa], ft(10630));
    QCOMPARE(jan.osszeg[Bevetel], ft(50000));
    QCOMPARE(jan.osszeg[Kiaanyag], ft(200000));
    QCOMPARE(jan.osszeg[Kiaszolg], ft(7874));
    QCOMPARE(jan.osszeg[Kiaafa], ft(2126));
    QCOMPARE(jan.osszeg[Kiadas], ft(210000));
    QCOMPARE(on.sorok.at(2).osszeg[Bevegyeb2], ft(40000));
    QCOMPARE(on.sorok.last().HO, reports::ZaroHo);
    // The closing balance stands on the expense side: 620 000 + 50 000 - 210 000 + 40 000 = 500
    // 000. That is why both totals come to 710 000 below.
    QCOMPARE(on.sorok.last().osszeg[Kiaegyeb2], ft(500000));
    QCOMPARE(on.sorok.last().osszeg[Kiadas], ft(500000));
    QCOMPARE(on.osszesen[Bevetel], ft(710000));
    QCOMPARE(on.osszesen[Kiadas], ft(710000));
    QCOMPARE(reports::HonapFelirat(0, 2024), u"ÉVES NYITÁS"_s);
    QCOMPARE(reports::HonapFelirat(13, 2024), u"ÉVES ZÁRÁS"_s);
    QCOMPARE(reports::HonapFelirat(3, 2024), u"2024. március"_s);

    // Without the yearly rows only the year's own turnover is left: 50 000 + 40 000 in, 210 000
    // out.
    const reports::EvesLista off = reports::EvesListaOlvasas(db(), e, 2024, false);
    QCOMPARE(off.sorok.size(), 12);
    QCOMPARE(off.osszesen[Bevetel], ft(90000));
    QCOMPARE(off.osszesen[Kiadas], ft(210000));

    // An overdraft in the opening balance: the totals still agree.
    db::execText(db(), u"update penzintezet set nyitoegyenleg = -900000 where id = 2"_s);
    const reports::EvesLista minus = reports::EvesListaOlvasas(db(), e, 2024, true);
    // The bank's start drops by 1 400 000, so the opening is 620 000 - 1 400 000 = -780 000. It
    // stays on the income side with a minus sign, and both totals then come to -690 000.
    QCOMPARE(minus.sorok.first().osszeg[Bevetel], ft(-780000));
    QCOMPARE(minus.osszesen[Bevetel], minus.osszesen[Kiadas]);
}

void TestKimutatasok::annualWithoutPostingsAndSparseMonths()
{
    using namespace postings;
    // Postings 1 and 2 carry amounts that count in the result. Posting 3 is other income and VAT,
    // posting 4 other expense, VAT and investment, so the annual summary has them but the income
    // statement does not.
    db::execText(db(),
                 u"delete from konyveles; "
                 "insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, ugyfelid, penzintezetid, "
                 "pvagyb, bvagyk, brutto, bevetel, bevert, kiadas, kiaanyag, kiaegyeb2, kiaafa, kiaberuh, bevegyeb2, "
                 "bevafa) values "
                 "(1, 'E', '2024-03-10', 'M', 'Márc', 0, 1, 'P', 'B', 1000, 1000, 1000, 0, 0, 0, 0, 0, 0, 0), "
                 "(2, 'E', '2024-10-10', 'O', 'Okt', 0, 1, 'P', 'K', 300, 0, 0, 300, 300, 0, 0, 0, 0, 0), "
                 "(3, 'E', '2024-05-10', 'K', 'Kívül', 0, 1, 'P', 'B', 500, 500, 0, 0, 0, 0, 0, 0, 400, 100), "
                 "(4, 'E', '2024-06-10', 'L', 'Kívül', 0, 1, 'P', 'K', 700, 0, 0, 700, 0, 200, 300, 200, 0, 0)"_s);
    reports::EvesListaKriteriumok c;
    c.SzuresTorlese();
    const reports::EvesLista l = reports::EvesListaOlvasas(db(), reports::EvesListaFeltetel(c), 2024, false);
    QCOMPARE(l.sorok.size(), 12);
    // Months without postings must be filled in, in order. There is no opening row here, so month
    // m sits at index m - 1.
    for (int m = 1; m <= 12; ++m) {
        QCOMPARE(l.sorok.at(m - 1).HO, m);
    }
    QCOMPARE(l.sorok.at(2).osszeg[Bevert], ft(1000));
    QCOMPARE(l.sorok.at(9).osszeg[Kiaanyag], ft(300));
    QCOMPARE(l.sorok.at(0).osszeg[Bevetel], Money());

    // The income statement: March and October, the other months carry the result; the
    // postings of May and June move neither income nor expense.
    const QList<reports::EredmenySor> r = reports::EredmenyOlvasas(db(), 2024);
    QCOMPARE(r.size(), 12);
    // The running result is zero until March brings 1 000, and October's 300 takes it to 700.
    // Months without a result repeat the last one.
    const QList<qint64> cumulative = {0, 0, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 700, 700, 700};
    for (int m = 0; m < 12; ++m) {
        QCOMPARE(r.at(m).HO, m + 1);
        QCOMPARE(r.at(m).EVESEREDMENY, ft(cumulative.at(m)));
    }
    // May took in 500 and June paid out 700, but none of it lies in the columns that count.
    QCOMPARE(r.at(4).BEVETEL, Money());
    QCOMPARE(r.at(5).KIADAS, Money());

    // A year with no postings at all still gives full tables, with opening and closing rows in the
    // annual one.
    db::execText(db(), u"delete from konyveles"_s);
    const reports::EvesLista none = reports::EvesListaOlvasas(db(), reports::EvesListaFeltetel(c), 2030, true);
    QCOMPARE(none.sorok.size(), 14);
    QCOMPARE(reports::EredmenyOlvasas(db(), 2030).size(), 12);
}

void TestKimutatasok::annualFilteredHasNoYearlyRows()
{
    using namespace postings;
    reports::EvesListaKriteriumok c;
    c.SzuresTorlese();
    // The name criterion is what brings in the partner table; in the build without criteria the
    // flag is off.
    c.ugyfelnev = u"alfa"_s;
    reports::EvesEpites e = reports::EvesListaFeltetel(c);
    QVERIFY(e.szurt);
    QVERIFY(e.partnerTabla);
    QCOMPARE(e.leiras, QStringList{u"a partner neve \"alfa\" részlettel kezdődik."_s});
    // The yearly rows are asked for but refused, since the opening balance of the places cannot be
    // split by partner. nyitoZaro tells the caller what was really done.
    reports::EvesLista l = reports::EvesListaOlvasas(db(), e, 2024, true);
    QVERIFY(!l.nyitoZaro);
    QCOMPARE(l.sorok.size(), 12);
    QCOMPARE(l.osszesen[Bevetel], ft(50000));

    // One money place: only its postings.
    reports::EvesListaKriteriumok p;
    p.SzuresTorlese();
    // Fills the list of places, two in the fixture. Ticking one of the two makes the criterion
    // count.
    reports::csoportListakFeltoltese(db(), p);
    QCOMPARE(p.PenzintezetCsop.size(), 2);
    for (auto& g : p.PenzintezetCsop) {
        g.Kijelolt = g.Nev == u"Bank"_s;
    }
    e = reports::EvesListaFeltetel(p);
    QCOMPARE(e.leiras, QStringList{u"a pénzmozgás helye \"Bank\"."_s});
    // A single place also counts as a filter and gives up the yearly rows. Posting 4 with its 10
    // 000 is the only one in the bank that year.
    l = reports::EvesListaOlvasas(db(), e, 2024, true);
    QCOMPARE(l.sorok.size(), 12);
    QCOMPARE(l.osszesen[Kiadas], ft(10000));
    QCOMPARE(l.osszesen[Bevetel], Money());
}

void TestKimutatasok::incomeCarriesTheResult()
{
    const QList<reports::EredmenySor> r = reports::EredmenyOlvasas(db(), 2024);
    QCOMPARE(r.size(), 12);
    QCOMPARE(r.at(0).BEVETEL, ft(39370));
    // Material and services, 200 000 + 7 874, without the 2 126 VAT. The income likewise leaves
    // out its 10 630 VAT.
    QCOMPARE(r.at(0).KIADAS, ft(207874));
    QCOMPARE(r.at(0).HAVIEREDMENY, ft(-168504));
    QCOMPARE(r.at(1).BEVETEL, Money()); // the 40 000 is income outside the tax base
    // January is the only month that counts in the result, so its -168 504 is carried unchanged
    // through December.
    for (const auto& s : r) {
        QCOMPARE(s.EVESEREDMENY, ft(-168504));
    }
    const reports::EredmenyOsszesen o = reports::EredmenyOsszesites(r);
    QCOMPARE(o.SUMBEVETEL, ft(39370));
    QCOMPARE(o.SUMKIADAS, ft(207874));
    // The total's yearly result comes from the two sums, 39 370 - 207 874, and must meet the last
    // running result, which is reached month by month.
    QCOMPARE(o.eves(), r.last().EVESEREDMENY);
}

// These tests read data and compare values without any window, so a core application object is
// enough.
QTEST_GUILESS_MAIN(TestKimutatasok)
#include "tst_kimutatasok.moc"
