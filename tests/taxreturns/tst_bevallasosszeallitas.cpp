/*
 * Checks the assembly of a Hungarian VAT return against a real PostgreSQL company database. One
 * database and one Books helper serve the whole run, and the bookings are cleared before every
 * test function and data row. A typical test books invoices, settlements or direct postings,
 * assembles the return for a period, then reads back the collected items (whole forints) and the
 * return lines (thousands, as "net|tax"). Both live in the connection's temporary tables tempabev
 * and tempabevgyujto, so they must be read before the next run or clear. The tests also pin the
 * returned carry-over, the progress calls and the state left behind when assembly stops with an
 * exception.
 */
#include "bevallasosszeallitas.h"
#include "booksfixture.h"
#include "companyfixture.h"
#include "scriptedmessages.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using taxreturns::BevallasOsszeallitas;

namespace {

// Records the progress calls so a test can compare them afterwards. Texts and finish calls
// accumulate while the step count restarts, so a second start shows up as an extra text and a
// second finish as a count of 2.
class Steps final : public taxreturns::Progress
{
public:
    void start(const QString& text, int steps) override
    {
        texts << text;
        maximum = steps;
        // Counting restarts here, so done belongs to the latest start and can be compared directly
        // with maximum.
        done = 0;
    }
    void step() override { ++done; }
    void finish() override { ++finished; }

    QStringList texts;
    int maximum = 0;
    int done = 0;
    int finished = 0;
};

// The default period of run(); tests that book into March 2013 rely on it.
const QDate marc1(2013, 3, 1);
const QDate marc31(2013, 3, 31);

} // namespace

class TestBevallasOsszeallitas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // QtTest pairs each test with the slot of the same name ending in _data, so the two must be
    // renamed together.
    void emptyPeriod_data();
    void emptyPeriod();
    void carryOver_data();
    void carryOver();
    void closingFormulaAndThePairedLine();
    void instalmentsBeforeTheVatDate_data();
    void instalmentsBeforeTheVatDate();
    void instalmentInTheInvoicesPeriodCancels();
    void reverseChargeGoesToTheDeductibleLine();
    void grossUpAndRoundingToThousands_data();
    void grossUpAndRoundingToThousands();
    void detailLinesAtTheirRate();
    void sumLineOf2024();
    void evaSuppliers();
    void undatedSettlementsTakeTheInvoiceInFull();
    void aDayCountsWholeAndA60StopsBeforeTheClosingLines();
    void aSecondRunEqualsTheFirst();
    void malformedReturnLinesStopBeforeAnything_data();
    void malformedReturnLinesStopBeforeAnything();
    void grossUpWithoutRateStops();

private:
    // Assembles a return with a progress sink that ignores everything. The parameters are ordered
    // by how often tests change them, not as in the tested function, where the carry-over comes
    // before the dates. The result is the amount in thousands carried to the next period, 0 when
    // nothing is carried; exceptions pass through to the caller.
    int run(const QString& verzio,
            const QDate& tol = marc1,
            const QDate& ig = marc31,
            int elozo = 0,
            bool zaro = false,
            const QString& tipus = u"ÁFA"_s)
    {
        taxreturns::NullProgress p;
        return BevallasOsszeallitas(db(), tipus, verzio, elozo, tol, ig, zaro, p);
    }
    // Usable only between initTestCase() and cleanupTestCase(), as it dereferences the company
    // pointer.
    const QSqlDatabase& db() const { return m_company->db(); }
    Books& books() { return *m_books; }

    // Declared before m_books so that, even without the explicit cleanup, the helper is destroyed
    // before the database it works on.
    std::unique_ptr<companyfixture::CheckedCompany> m_company;
    std::unique_ptr<Books> m_books;
};

void TestBevallasOsszeallitas::initTestCase()
{
    m_company = std::make_unique<companyfixture::CheckedCompany>();
    ScriptedMessages msgs;
    // On failure QVERIFY returns at once and m_books stays null; QtTest then skips the test
    // functions, so none of them reaches the null helper.
    QVERIFY(companyfixture::check(db(), false));
    m_books = std::make_unique<Books>(db());
}

// QtTest calls this before each data row as well, so rows of one test cannot see each other's
// bookings.
void TestBevallasOsszeallitas::init()
{
    books().clear();
}

void TestBevallasOsszeallitas::cleanupTestCase()
{
    // The helper goes first because it was built on the company's connection.
    m_books.reset();
    m_company.reset();
}

void TestBevallasOsszeallitas::emptyPeriod_data()
{
    QTest::addColumn<QString>("verzio");
    QTest::newRow("2013") << u"2013"_s;
    QTest::newRow("2024") << u"2024"_s;
}

// With nothing booked the return must still be complete: all steps run, one row per form line,
// zeros in the numbered lines. It calls the assembly directly because run() hides the progress.
void TestBevallasOsszeallitas::emptyPeriod()
{
    QFETCH(QString, verzio);
    Steps steps;
    // The period is January of the version's own year: adding a month and taking off a day gives
    // 31 January.
    const QDate tol(verzio.toInt(), 1, 1);
    QCOMPARE(BevallasOsszeallitas(db(), u"ÁFA"_s, verzio, 0, tol, tol.addMonths(1).addDays(-1), false, steps), 0);
    QCOMPARE(steps.texts, QStringList{u"Bevallás összeállítása folyamatban"_s});
    QCOMPARE(steps.maximum, 16);
    QCOMPARE(steps.done, 16);
    QCOMPARE(steps.finished, 1);
    // Each line that the form definition abevafa holds for this version must appear exactly once
    // in the result, headings included.
    QCOMPARE(companyfixture::count(db(), u"select count(*) from tempabev"_s),
             companyfixture::count(db(), u"select count(*) from abevafa where verzio = ?"_s, {verzio}));
    // Every numbered line but the closing ones is 0; headings and closing lines stay empty.
    QCOMPARE(companyfixture::count(db(),
                                   u"select count(*) from tempabev where bevallsor is not null "
                                   "and coalesce(parancs1, '') not like 'CALCVEG%' "
                                   "and (netto is distinct from 0 or afa is distinct from 0)"_s),
             0);
    // "is distinct from" matters because parancs1 may be null: a plain <> would yield null for
    // such rows and silently leave them out of the check.
    QCOMPARE(companyfixture::count(db(),
                                   u"select count(*) from tempabev where (bevallsor is null "
                                   "or parancs1 like 'CALCVEG%') and parancs1 is distinct from "
                                   "'CALCVEGBEFIZETENDO' and (netto is not null or afa is not null)"_s),
             0);
    // The payable line is the one closing line exempted above: a balance of exactly zero is shown
    // as 0 there, whereas a negative balance leaves it null, as carryOver() checks.
    QCOMPARE(books().zaroSor(u"CALCVEGBEFIZETENDO"_s), u"0"_s);
    QVERIFY(books().tetelek().isEmpty());
    // The layout the later readers rely on.
    QCOMPARE(companyfixture::lines(db(),
                                   u"select string_agg(attname, ',' order by attnum) from pg_attribute "
                                   "where attrelid = 'pg_temp.tempabev'::regclass and attnum > 0"_s),
             QStringList{u"id,sorrend,bevallsor,calcmegnevezes,valaszthato,alsorok,afakulcsok,netto,afa,parancs1,"
                         "impidnetto,impidafa"_s});
    // Sorting by attnum pins the column order as well as the names; attnum > 0 leaves out
    // PostgreSQL's system columns.
    QCOMPARE(companyfixture::lines(db(),
                                   u"select string_agg(attname, ',' order by attnum) from pg_attribute "
                                   "where attrelid = 'pg_temp.tempabevgyujto'::regclass and attnum > 0"_s),
             QStringList{u"id,abevsorid,abevsoridextra,afakod,szamlaid,netto,afa,korrekciokell,teljesites,vtsz,"
                         "mennyiseg,konyvelesfejid,afaesed,bizonylatszam,ugyfelid,jogcimkod,tipus"_s});
    // The label shows which lines the total covers, and this differs by version; sumLineOf2024()
    // checks the matching arithmetic.
    QCOMPARE(companyfixture::lines(db(), u"select calcmegnevezes from tempabev where bevallsor = '36'"_s).value(0),
             verzio == u"2013"_s ? u"36. Összesen (01-35. sorok)"_s
                                 : u"36. Összesen (01-35. sorok, 110. és 112-114. sorok)"_s);
}

void TestBevallasOsszeallitas::carryOver_data()
{
    QTest::addColumn<bool>("zaro");
    QTest::addColumn<int>("eredmeny");
    QTest::addColumn<QString>("visszaigenyelheto");
    QTest::addColumn<QString>("athozhato");
    QTest::newRow("carried to the next period") << false << 5 << u"NULL"_s << u"5"_s;
    QTest::newRow("final return or EVA") << true << 0 << u"5"_s << u"NULL"_s;
}

// Nothing is booked, so the balance is 0 - 0 - 5 = -5. The zaro flag decides where that 5 goes: to
// the line carried forward, which is also the return value, or to the reclaimable line with a
// return value of 0.
void TestBevallasOsszeallitas::carryOver()
{
    QFETCH(bool, zaro);
    QFETCH(int, eredmeny);
    QFETCH(QString, visszaigenyelheto);
    QFETCH(QString, athozhato);
    QCOMPARE(run(u"2013"_s, marc1, marc31, 5, zaro), eredmeny);
    QCOMPARE(books().sor(u"82"_s), u"NULL|5"_s);
    QCOMPARE(books().sor(u"83"_s), u"NULL|-5"_s);
    QCOMPARE(books().zaroSor(u"CALCVEGBEFIZETENDO"_s), u"NULL"_s);
    QCOMPARE(books().zaroSor(u"CALCVEGVISSZAIGENYELHETO"_s), visszaigenyelheto);
    QCOMPARE(books().zaroSor(u"CALCVEGATVIHETO"_s), athozhato);
}

void TestBevallasOsszeallitas::closingFormulaAndThePairedLine()
{
    const int k27 = books().kulcs(u"27"_s, 27);
    const int ki = books().szamla(u"K"_s, QDate(2013, 3, 5));
    books().szamlaTetel(ki, books().jogcim(u"2013"_s, u"07"_s), k27, u"444000"_s, u"120000"_s);
    const int be = books().szamla(u"B"_s, QDate(2013, 3, 6));
    books().szamlaTetel(be, books().jogcim(u"2013"_s, u"66"_s), k27, u"555000"_s, u"150000"_s);
    // A sale of an asset: line 07 and its part line 43; line 36 counts it once.
    const int e = books().konyveles(u"E"_s, QDate(2013, 3, 7));
    books().konyvelesTetel(e, books().jogcim(u"2013"_s, u"07"_s, u"43"_s), k27, u"100000"_s, u"0"_s);

    QCOMPARE(run(u"2013"_s, marc1, marc31, 10), 40);
    // 444 000 from the invoice and 100 000 from the asset sale give 544; only the invoice brings
    // tax.
    QCOMPARE(books().sor(u"07"_s), u"544|120"_s);
    QCOMPARE(books().sor(u"43"_s), u"100|0"_s);
    QCOMPARE(books().sor(u"36"_s), u"544|120"_s);
    QCOMPARE(books().sor(u"66"_s), u"555|150"_s);
    QCOMPARE(books().sor(u"76"_s), u"555|150"_s);
    QCOMPARE(books().sor(u"82"_s), u"NULL|10"_s);
    QCOMPARE(books().sor(u"83"_s), u"NULL|-40"_s);
    QCOMPARE(books().sor(u"84"_s), u"NULL|NULL"_s);
    QCOMPARE(books().sor(u"86"_s), u"NULL|40"_s);
    QCOMPARE(books().tetelek(),
             (QStringList{u"SIMA 07 100000 0"_s, u"FULLSZLA 07 444000 120000"_s, u"FULLSZLA 66 555000 150000"_s}));

    // Without the carry-over 30 is carried; a credit note of 50 on the deductible side
    // makes 20 payable.
    QCOMPARE(run(u"2013"_s), 30);
    QCOMPARE(books().sor(u"83"_s), u"NULL|-30"_s);
    const int be2 = books().szamla(u"B"_s, QDate(2013, 3, 6));
    books().szamlaTetel(be2, books().jogcim(u"2013"_s, u"66"_s), k27, u"0"_s, u"-50000"_s);
    // Deductible tax falls from 150 to 100, so the balance is 120 - 100 = 20. A payable balance
    // carries nothing, hence the 0.
    QCOMPARE(run(u"2013"_s), 0);
    QCOMPARE(books().sor(u"83"_s), u"NULL|20"_s);
    QCOMPARE(books().sor(u"84"_s), u"NULL|20"_s);
    QCOMPARE(books().zaroSor(u"CALCVEGATVIHETO"_s), u"NULL"_s);
}

// The same bookings are viewed from three consecutive months. Each instalment is reported in its
// own month as KIEGY, and the month of the invoice's VAT date reports the full invoice and takes
// the earlier instalments off as KORR, so the three returns together add up to the invoice once.
void TestBevallasOsszeallitas::instalmentsBeforeTheVatDate_data()
{
    QTest::addColumn<QDate>("tol");
    QTest::addColumn<QStringList>("tetelek");
    QTest::addColumn<QString>("sor07");
    QTest::newRow("January: the first instalment")
        << QDate(2013, 1, 1) << QStringList{u"KIEGY 07 500000 135000"_s} << u"500|135"_s;
    QTest::newRow("February: the second instalment")
        << QDate(2013, 2, 1) << QStringList{u"KIEGY 07 500000 135000"_s} << u"500|135"_s;
    QTest::newRow("March: the invoice less both")
        << QDate(2013, 3, 1)
        << QStringList{u"RESZSZLA 07 1000000 270000"_s, u"KORR 07 -500000 -135000"_s, u"KORR 07 -500000 -135000"_s}
        << u"0|0"_s;
}

void TestBevallasOsszeallitas::instalmentsBeforeTheVatDate()
{
    QFETCH(QDate, tol);
    QFETCH(QStringList, tetelek);
    QFETCH(QString, sor07);
    const int k27 = books().kulcs(u"27"_s, 27);
    const int j = books().jogcim(u"2013"_s, u"07"_s);
    const int szla = books().szamla(u"K"_s, QDate(2013, 3, 10));
    books().szamlaTetel(szla, j, k27, u"1000000"_s, u"270000"_s);
    for (const QDate& d : {QDate(2013, 1, 15), QDate(2013, 2, 15)}) {
        // Passing the invoice id ties the settlement to it; that link is what lets March correct
        // the invoice by the amounts already reported.
        const int k = books().konyveles(u"K"_s, d, szla);
        books().konyvelesTetel(k, j, k27, u"500000"_s, u"135000"_s);
    }
    // The January and February returns are payable and March comes to zero, so none of the three
    // carries anything forward.
    QCOMPARE(run(u"2013"_s, tol, tol.addMonths(1).addDays(-1)), 0);
    QCOMPARE(books().tetelek(), tetelek);
    QCOMPARE(books().sor(u"07"_s), sor07);
}

// An instalment paid in the same period as the invoice's VAT date leaves neither a KIEGY nor a
// KORR item. Only the February one is taken off: 1 000 000 - 500 000 = 500 thousand net and 270
// 000 - 135 000 = 135 thousand tax.
void TestBevallasOsszeallitas::instalmentInTheInvoicesPeriodCancels()
{
    const int k27 = books().kulcs(u"27"_s, 27);
    const int j = books().jogcim(u"2013"_s, u"07"_s);
    const int szla = books().szamla(u"K"_s, QDate(2013, 3, 20));
    books().szamlaTetel(szla, j, k27, u"1000000"_s, u"270000"_s);
    for (const QDate& d : {QDate(2013, 2, 15), QDate(2013, 3, 5)}) {
        const int k = books().konyveles(u"K"_s, d, szla);
        books().konyvelesTetel(k, j, k27, u"500000"_s, u"135000"_s);
    }
    run(u"2013"_s);
    QCOMPARE(books().tetelek(), (QStringList{u"RESZSZLA 07 1000000 270000"_s, u"KORR 07 -500000 -135000"_s}));
    QCOMPARE(books().sor(u"07"_s), u"500|135"_s);
}

void TestBevallasOsszeallitas::reverseChargeGoesToTheDeductibleLine()
{
    const int fab18 = books().kulcs(u"FAB 18"_s, 18, true);
    const int beszerzes = books().szamla(u"B"_s, QDate(2013, 3, 8), QDate(2013, 3, 8));
    books().szamlaTetel(beszerzes, books().jogcim(u"2013"_s, u"13"_s), fab18, u"100000"_s, u"0"_s);
    // Its settlement carries no reverse-charge date: the invoice is taken in full there too.
    books().konyveles(u"B"_s, QDate(2013, 3, 8), beszerzes);
    // An outgoing reverse-charge invoice is taken by its VAT date only; its tax is computed too.
    const int eladas = books().szamla(u"K"_s, QDate(2013, 3, 9), QDate(2013, 3, 9));
    books().szamlaTetel(eladas, books().jogcim(u"2013"_s, u"29"_s), fab18, u"50000"_s, u"0"_s);

    run(u"2013"_s);
    QCOMPARE(
        books().tetelek(),
        (QStringList{u"FULLSZLA 13 100000 18000"_s, u"FULLSZLA 29 50000 9000"_s, u"FULLSZLAFAD 69 100000 18000"_s}));
    QCOMPARE(books().sor(u"13"_s), u"100|18"_s);
    QCOMPARE(books().sor(u"69"_s), u"100|18"_s);
    QCOMPARE(books().sor(u"29"_s), u"50|9"_s);
    // Payable 18 + 9 = 27 less deductible 18 leaves 9: the purchase cancels itself out and only
    // the sale's tax remains.
    QCOMPARE(books().sor(u"83"_s), u"NULL|9"_s);
}

// Halves round away from zero, so 1 500 gives 2 and -1 500 gives -2. The 1 499.5 row proves that
// rounding happens once: going through whole forints first would make it 1 500 and then 2.
void TestBevallasOsszeallitas::grossUpAndRoundingToThousands_data()
{
    QTest::addColumn<bool>("bruttositas");
    QTest::addColumn<QString>("netto");
    QTest::addColumn<QString>("afa");
    QTest::addColumn<QString>("tetel");
    QTest::addColumn<QString>("sor07");
    // With a gross-up rate the booked 1 200 is taken as the tax and the base is worked back from
    // it: 1 200 / 0.12 = 10 000.
    QTest::newRow("gross-up 12 % of 1 200") << true << u"1200"_s << u"0"_s << u"SIMA 07 10000 1200"_s << u"10|1"_s;
    QTest::newRow("1 499 Ft") << false << u"0"_s << u"1499"_s << u"SIMA 07 0 1499"_s << u"0|1"_s;
    QTest::newRow("1 500 Ft") << false << u"0"_s << u"1500"_s << u"SIMA 07 0 1500"_s << u"0|2"_s;
    QTest::newRow("-1 500 Ft") << false << u"0"_s << u"-1500"_s << u"SIMA 07 0 -1500"_s << u"0|-2"_s;
    QTest::newRow("half a forint under 1 500") << false << u"0"_s << u"1499.5"_s << u"SIMA 07 0 1499.5"_s << u"0|1"_s;
}

void TestBevallasOsszeallitas::grossUpAndRoundingToThousands()
{
    QFETCH(bool, bruttositas);
    QFETCH(QString, netto);
    QFETCH(QString, afa);
    QFETCH(QString, tetel);
    QFETCH(QString, sor07);
    const int kulcs = books().kulcs(u"K 12"_s, 12, false, bruttositas);
    const int e = books().konyveles(u"E"_s, QDate(2013, 3, 7));
    books().konyvelesTetel(e, books().jogcim(u"2013"_s, u"07"_s), kulcs, netto, afa);
    run(u"2013"_s);
    QCOMPARE(books().tetelek(), QStringList{tetel});
    QCOMPARE(books().sor(u"07"_s), sor07);
}

// A line with detail lines adds items booked under other lines, restricted to its rate list where
// it has one. The amounts are chosen so that rounding before or after summing gives different
// results.
void TestBevallasOsszeallitas::detailLinesAtTheirRate()
{
    const int k0 = books().kulcs(u"0"_s, 0);
    const int k27 = books().kulcs(u"27"_s, 27);
    auto item = [&](const QString& sor, int kulcs, const QString& netto) {
        const int e = books().konyveles(u"E"_s, QDate(2013, 3, 7));
        books().konyvelesTetel(e, books().jogcim(u"2013"_s, sor), kulcs, netto, u"0"_s);
    };
    item(u"01"_s, k0, u"2000"_s);
    item(u"37"_s, k0, u"10400"_s);
    item(u"46a"_s, k0, u"10400"_s);
    item(u"37"_s, k27, u"5000"_s);
    item(u"46a"_s, 0, u"7000"_s);
    run(u"2013"_s);
    // Line 01 ("37,46a" at 0 %): its own 2 and the rate-0 items of both lines as one sum,
    // 20 800 Ft -> 21 (each alone would give 10 + 10).
    QCOMPARE(books().sor(u"01"_s), u"23|0"_s);
    QCOMPARE(books().sor(u"37"_s), u"15|0"_s);
    QCOMPARE(books().sor(u"46a"_s), u"17|0"_s);
    // Line 46 ("46a,46b", no rate list) takes every item of its lines, the keyless one too.
    QCOMPARE(books().sor(u"46"_s), u"17|0"_s);
    QCOMPARE(books().sor(u"36"_s), u"23|0"_s);
}

void TestBevallasOsszeallitas::sumLineOf2024()
{
    const int k27 = books().kulcs(u"27"_s, 27);
    auto item = [&](const QString& sor, const QString& netto) {
        const int e = books().konyveles(u"E"_s, QDate(2024, 5, 7));
        books().konyvelesTetel(e, books().jogcim(u"2024"_s, sor), k27, netto, u"0"_s);
    };
    item(u"35"_s, u"3000"_s);
    item(u"110"_s, u"5000"_s);
    item(u"112"_s, u"7000"_s);
    item(u"37"_s, u"11000"_s);
    item(u"111"_s, u"13000"_s);
    run(u"2024"_s, QDate(2024, 5, 1), QDate(2024, 5, 31));
    QCOMPARE(books().sor(u"36"_s), u"15|0"_s);
    QCOMPARE(books().sor(u"76"_s), u"13|0"_s);
}

void TestBevallasOsszeallitas::evaSuppliers()
{
    const int k27 = books().kulcs(u"27"_s, 27);
    const int j = books().jogcim(u"2013"_s, u"66"_s);
    const int eva = books().szamla(u"B"_s, QDate(2013, 3, 5), QDate(), true);
    books().szamlaTetel(eva, j, k27, u"200000"_s, u"54000"_s);
    const int mas = books().szamla(u"B"_s, QDate(2013, 3, 6));
    books().szamlaTetel(mas, j, k27, u"100000"_s, u"27000"_s);
    // Paid in March, its VAT date in April: the settlement counts in March, with its invoice.
    const int kesobbi = books().szamla(u"B"_s, QDate(2013, 4, 10), QDate(), true);
    books().szamlaTetel(kesobbi, j, k27, u"50000"_s, u"13500"_s);
    const int fizetes = books().konyveles(u"B"_s, QDate(2013, 3, 20), kesobbi);
    books().konyvelesTetel(fizetes, j, k27, u"50000"_s, u"13500"_s);

    run(u"2013"_s);
    QCOMPARE(books().sor(u"66"_s), u"350|95"_s);
    QCOMPARE(books().sor(u"80"_s), u"250|68"_s);
}

// A settlement without a date belongs to no period, so it must neither add an item of its own nor
// turn the invoice into a partly settled one with a correction.
void TestBevallasOsszeallitas::undatedSettlementsTakeTheInvoiceInFull()
{
    const int k27 = books().kulcs(u"27"_s, 27);
    const int j = books().jogcim(u"2013"_s, u"07"_s);
    const int szla = books().szamla(u"K"_s, QDate(2013, 3, 10));
    books().szamlaTetel(szla, j, k27, u"100000"_s, u"27000"_s);
    const int k = books().konyveles(u"K"_s, QDate(), szla);
    books().konyvelesTetel(k, j, k27, u"100000"_s, u"27000"_s);
    run(u"2013"_s);
    QCOMPARE(books().tetelek(), QStringList{u"FULLSZLA 07 100000 27000"_s});
    QCOMPARE(books().sor(u"07"_s), u"100|27"_s);
}

void TestBevallasOsszeallitas::aDayCountsWholeAndA60StopsBeforeTheClosingLines()
{
    const int k27 = books().kulcs(u"27"_s, 27);
    const int j = books().jogcim(u"2013"_s, u"07"_s);
    const int utolso = books().konyveles(u"E"_s, QDate(2013, 3, 31));
    books().konyvelesTetel(utolso, j, k27, u"1000"_s, u"270"_s);
    // The helper takes only a date, so the time is set directly. A comparison with midnight of the
    // period's last day would lose this posting.
    db::exec(db(), u"update konyveles set afaesed = '2013-03-31 23:30' where id = ?"_s, {utolso});
    const int kovetkezo = books().konyveles(u"E"_s, QDate(2013, 4, 1));
    books().konyvelesTetel(kovetkezo, j, k27, u"5000"_s, u"1350"_s);

    Steps steps;
    QCOMPARE(BevallasOsszeallitas(db(), u"A60"_s, u"2013"_s, 7, marc1, marc31, false, steps), 0);
    QCOMPARE(steps.done, 16);
    QCOMPARE(books().tetelek(), QStringList{u"SIMA 07 1000 270"_s});
    QCOMPARE(books().sor(u"07"_s), u"1|0"_s);
    QCOMPARE(books().sor(u"82"_s), u"NULL|NULL"_s);
    QCOMPARE(books().sor(u"84"_s), u"NULL|NULL"_s);
}

// The second run starts with the first one's temporary tables still on the connection. Leftover or
// doubled items would change either the result or the table contents. Bookings include a
// correction and a reverse charge, so those derived items are covered too.
void TestBevallasOsszeallitas::aSecondRunEqualsTheFirst()
{
    const int k27 = books().kulcs(u"27"_s, 27);
    const int fab = books().kulcs(u"FAB"_s, 27, true);
    const int j = books().jogcim(u"2013"_s, u"07"_s);
    const int szla = books().szamla(u"K"_s, QDate(2013, 3, 20));
    books().szamlaTetel(szla, j, k27, u"1000000"_s, u"270000"_s);
    for (const QDate& d : {QDate(2013, 2, 15), QDate(2013, 3, 5)}) {
        const int k = books().konyveles(u"K"_s, d, szla);
        books().konyvelesTetel(k, j, k27, u"500000"_s, u"135000"_s);
    }
    const int be = books().szamla(u"B"_s, QDate(2013, 3, 8), QDate(2013, 3, 8));
    books().szamlaTetel(be, books().jogcim(u"2013"_s, u"14"_s), fab, u"100000"_s, u"0"_s);

    // 36 = 500 + 100 | 135 + 27, 76 = 27, 82 = 300: 162 - 27 - 300 = -165.
    QCOMPARE(run(u"2013"_s, marc1, marc31, 300), 165);
    const QStringList first = books().tablak();
    QCOMPARE(run(u"2013"_s, marc1, marc31, 300), 165);
    QCOMPARE(books().tablak(), first);
}

// Each row damages one column of one form line; the expected message must quote the year, the line
// and the damaged text exactly.
void TestBevallasOsszeallitas::malformedReturnLinesStopBeforeAnything_data()
{
    QTest::addColumn<QString>("sor");
    QTest::addColumn<QString>("oszlop");
    QTest::addColumn<QString>("ertek");
    QTest::addColumn<QString>("uzenet");
    QTest::newRow("row list without its range")
        << u"36"_s << u"parancs1"_s << u"SUM01-"_s
        << u"A 2013. évi ÁFA bevallás 36. sorának sorlistája („SUM01-”) nem értelmezhető, ezért a bevallás nem "
           "állítható össze!"_s;
    QTest::newRow("formula without its last semicolon")
        << u"83"_s << u"parancs1"_s << u"CALCVEGAFA+36;-76;-82"_s
        << u"A 2013. évi ÁFA bevallás 83. sorának képlete („CALCVEGAFA+36;-76;-82”) nem értelmezhető, ezért a "
           "bevallás nem állítható össze!"_s;
    QTest::newRow("rate list of a line with detail lines")
        << u"01"_s << u"afakulcsok"_s << u"0,x"_s
        << u"A 2013. évi ÁFA bevallás 01. sorának ÁFA kulcs listája („0,x”) nem értelmezhető, ezért a bevallás "
           "nem állítható össze!"_s;
}

void TestBevallasOsszeallitas::malformedReturnLinesStopBeforeAnything()
{
    QFETCH(QString, sor);
    QFETCH(QString, oszlop);
    QFETCH(QString, ertek);
    QFETCH(QString, uzenet);
    // A good run first, so that there are tables whose removal can be checked at the end.
    run(u"2013"_s);
    QVERIFY(books().tablakVannak());
    const QString where = u" where verzio = '2013' and bevallsor = ?"_s;
    const QString old = db::scalar(db(), u"select "_s + oszlop + u" from abevafa"_s + where, {sor}).toString();
    db::exec(db(), u"update abevafa set "_s + oszlop + u" = ?"_s + where, {ertek, sor});
    // Puts the form definition back on every way out, including the early returns inside QFAIL and
    // QCOMPARE. Otherwise the damaged line would stay in abevafa and stop the later 2013 runs.
    struct Restore
    {
        const QSqlDatabase& conn;
        QString sql;
        QVariantList values;
        ~Restore() { db::exec(conn, sql, values); }
    } restore{db(), u"update abevafa set "_s + oszlop + u" = ?"_s + where, {old, sor}};
    Steps steps;
    try {
        BevallasOsszeallitas(db(), u"ÁFA"_s, u"2013"_s, 0, marc1, marc31, false, steps);
        QFAIL("the run went through");
    } catch (const taxreturns::BevallasHiba& e) {
        QCOMPARE(e.text(), uzenet);
    }
    // Progress must be finished exactly once even when assembly ends with an exception.
    QCOMPARE(steps.finished, 1);
    // Not even the previous run's tables are left to be shown.
    QVERIFY(!books().tablakVannak());
}

// A gross-up divides by the rate, so a 0 % rate has no answer. The run must stop with a message
// naming both the rate and the document, here SZ-77, so the user can find the item.
void TestBevallasOsszeallitas::grossUpWithoutRateStops()
{
    const int rossz = books().kulcs(u"Bruttósító nulla"_s, 0, false, true);
    const int szla = books().szamla(u"B"_s, QDate(2013, 3, 8), QDate(), false, u"SZ-77"_s);
    books().szamlaTetel(szla, books().jogcim(u"2013"_s, u"66"_s), rossz, u"1000"_s, u"0"_s);
    try {
        run(u"2013"_s);
        QFAIL("the run went through");
    } catch (const taxreturns::BevallasHiba& e) {
        QCOMPARE(e.text(),
                 u"A(z) „Bruttósító nulla” ÁFA kulcs bruttósító, de mértéke 0%, ezért a(z) „SZ-77” bizonylatszámú "
                 "bejövő számla tételének adóalapja nem számítható ki, a bevallás nem állítható össze!"_s);
    }
    QVERIFY(!books().tablakVannak());
    // The connection goes on working.
    QCOMPARE(run(u"2013"_s, QDate(2013, 4, 1), QDate(2013, 4, 30)), 0);
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestBevallasOsszeallitas)
#include "tst_bevallasosszeallitas.moc"
