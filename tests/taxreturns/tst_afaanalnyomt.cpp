/*
 * Posts small sets of invoices and postings, has the VAT return compiled from them, then reads the
 * result back as lines and items and as printed pages. The order within a test matters: the books
 * are filled first, run() compiles the return, and only then do line(), documents() and the print
 * functions have something current to read. Setup opens a system database and a company database,
 * and the postings are cleared before each test, so no test sees the amounts of another. Printed
 * output is checked both in the laid-out document and in the text of the PDF written from it.
 */
#include "abevelonezetnyomtrules.h"
#include "abevelonezetsorok.h"
#include "afaanalnyomtrules.h"
#include "booksfixture.h"
#include "companyfixture.h"
#include "connections.h"
#include "pdftext.h"
#include "report/document.h"
#include "scriptedmessages.h"
#include "session.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

// QTest::addColumn and QFETCH carry their values by metatype, so the enum has to be declared
// before it can be a data column.
Q_DECLARE_METATYPE(taxreturns::ReszletesSorrend)

// The lines and items behind the two analytics prints: which items a line lists and in
// what order, their kinds, and what the prints show of lines and items.
class TestAfaanalNyomt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void itemsInTheChosenOrder_data();
    void itemsInTheChosenOrder();
    void kindCaptions_data();
    void kindCaptions();
    void keylessItemsAndSubLinesByRate();
    void evaLineListsEvaInvoices();
    void unreadableListsStopTheOutput();
    void zeroLinesAndCaptions();
    void summarisedPrint();
    void detailedPrint();

private:
    // Asks the data module for the connection each time, so it works only once initTestCase has
    // created the module and opened the connection.
    QSqlDatabase company() { return m_dm->MainConnection(); }
    int run(const QDate& tol, const QDate& ig);
    AbevSor line(const QString& bevallsor);
    QStringList documents(const AbevSor& s, ReszletesSorrend o);
    report::ListHeading heading() const;

    std::unique_ptr<TestDatabase> m_rendszer;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<Books> m_books;
    Session m_session;
    // Ids of the 27% and 18% keys. init() creates the keys again after clearing the books, so the
    // ids must not be kept from one test to the next.
    int m_k27 = 0;
    int m_k18 = 0;
};

// The databases come first, because the connections need their parameters, and the data module
// next, because it supplies the connection names. The module, the system database name and the
// session are set globally before the company check runs. Books comes last, on a checked company.
void TestAfaanalNyomt::initTestCase()
{
    m_rendszer = std::make_unique<TestDatabase>(u"rendszer"_s);
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    m_dm = std::make_unique<TDataModule1>(u"an_"_s);
    setDataModule(m_dm.get());
    setRendszerAdatbazisNev(m_rendszer->name());
    setSession(&m_session);
    QVERIFY(db::openConnection(m_dm->rendszerName(), m_rendszer->params()));
    QVERIFY(db::openConnection(m_dm->mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    m_books = std::make_unique<Books>(company());
}

// Qt Test calls this before each test function and each data row, so the rows of
// itemsInTheChosenOrder don't pile up their postings.
void TestAfaanalNyomt::init()
{
    m_books->clear();
    m_k27 = m_books->kulcs(u"27%"_s, 27);
    m_k18 = m_books->kulcs(u"18%"_s, 18);
}

void TestAfaanalNyomt::cleanupTestCase()
{
    // Taken down in reverse: Books uses the company connection, so it goes before the connections
    // are removed. The names still come from m_dm, which is therefore kept, and the databases go
    // last, when nothing is connected to them.
    m_books.reset();
    db::removeConnection(m_dm->mainName());
    db::removeConnection(m_dm->rendszerName());
    // The globals point to members of this object, so they are cleared before those members are
    // destroyed.
    setSession(nullptr);
    setDataModule(nullptr);
    setRendszerAdatbazisNev(u"kv_qv_rendszer"_s);
    m_company.reset();
    m_rendszer.reset();
}

// The year of the return is taken from the first day, so a period should lie within one year. Call
// it after the postings are made: it compiles what is in the books at that moment.
int TestAfaanalNyomt::run(const QDate& tol, const QDate& ig)
{
    NullProgress p;
    return BevallasOsszeallitas(company(), u"ÁFA"_s, tol.toString(u"yyyy"_s), 0, tol, ig, false, p);
}

// Reads with zero lines included, so a line without any amount is found as well. An unknown number
// gives a default line, whose amounts a test must not dereference.
AbevSor TestAfaanalNyomt::line(const QString& bevallsor)
{
    for (const AbevSor& s : AbevSorokOlvasas(company(), true)) {
        if (s.bevallsor == bevallsor) {
            return s;
        }
    }
    return {};
}

// Flattens the items of one line into their document numbers, in the order in which they were
// read, which is what the ordering tests compare.
QStringList TestAfaanalNyomt::documents(const AbevSor& s, ReszletesSorrend o)
{
    QStringList out;
    for (const ReszletesSor& r : ReszletesAnalitikaOlvasas(company(), {s}, o)) {
        for (const ReszletesTetel& t : r.tetelek) {
            out << t.bizonylatszam;
        }
    }
    return out;
}

report::ListHeading TestAfaanalNyomt::heading() const
{
    report::ListHeading h;
    h.line1 = u"Minta Kft."_s;
    h.line2 = u"1111 Budapest"_s;
    // A fixed time of printing, so that a test can look for "2013.04.05. 10:30" on the page.
    h.printedAt = QDateTime(QDate(2013, 4, 5), QTime(10, 30));
    h.footer = u"Készült a Stelvarodnik programmal"_s;
    return h;
}

void TestAfaanalNyomt::itemsInTheChosenOrder_data()
{
    QTest::addColumn<ReszletesSorrend>("sorrend");
    QTest::addColumn<QStringList>("vart");
    // The test posts P-A on the 25th, P-C on the 5th and invoice SZ-B on the 20th of March. By
    // number that is P-A, P-C, SZ-B; by date it is P-C, SZ-B, P-A.
    QTest::newRow("Bizonylatszám") << ReszletesSorrend::Bizonylatszam << QStringList{u"P-A"_s, u"P-C"_s, u"SZ-B"_s};
    QTest::newRow("Dátum") << ReszletesSorrend::Datum << QStringList{u"P-C"_s, u"SZ-B"_s, u"P-A"_s};
    // The invoice's item has no filing number (0) and comes first.
    QTest::newRow("Iktatószám") << ReszletesSorrend::Iktatoszam << QStringList{u"SZ-B"_s, u"P-A"_s, u"P-C"_s};
}

void TestAfaanalNyomt::itemsInTheChosenOrder()
{
    QFETCH(ReszletesSorrend, sorrend);
    QFETCH(QStringList, vart);
    Books& b = *m_books;
    const int j07 = b.jogcim(u"2013"_s, u"07"_s);
    // P-A is posted before P-C but dated later, so its filing number is lower while its date is
    // higher. Without that the orders by date and by filing number would not differ for the two.
    const int a = b.konyveles(u"E"_s, QDate(2013, 3, 25), 0, QDate(), u"P-A"_s);
    b.konyvelesTetel(a, j07, m_k27, u"1000"_s, u"270"_s);
    const int c = b.konyveles(u"E"_s, QDate(2013, 3, 5), 0, QDate(), u"P-C"_s);
    b.konyvelesTetel(c, j07, m_k27, u"2000"_s, u"540"_s);
    const int sz = b.szamla(u"K"_s, QDate(2013, 3, 20), QDate(), false, u"SZ-B"_s);
    b.szamlaTetel(sz, j07, m_k27, u"3000"_s, u"810"_s);
    run(QDate(2013, 3, 1), QDate(2013, 3, 31));
    QCOMPARE(documents(line(u"07"_s), sorrend), vart);
    // The list of captions has to follow the order of the enum: the caption at the enum's own
    // number must convert back to the same value.
    QCOMPARE(ReszletesSorrendSzovegbol(ReszletesSorrendek.value(int(sorrend))), sorrend);
}

void TestAfaanalNyomt::kindCaptions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<QString>("caption");
    QTest::newRow("other item") << u"SIMA"_s << u"E"_s << u"Egyéb tétel"_s;
    // For settlements and plain invoices the second letter decides the caption: K gives the
    // outgoing text, B the incoming one.
    QTest::newRow("settlement of an outgoing invoice") << u"KIEGY"_s << u"K"_s << u"Kim. szla. kiegy."_s;
    QTest::newRow("settlement of an incoming invoice") << u"KIEGY"_s << u"B"_s << u"Bej. szla. kiegy."_s;
    // Kinds ending in FAD share one caption, whether they come from a settlement or from a whole
    // invoice.
    QTest::newRow("its reverse-charge twin") << u"KIEGYFAD"_s << u"B"_s << u"Levonható ford. ÁFA"_s;
    QTest::newRow("correction") << u"KORR"_s << u"B"_s << u"Korábbi kiegy. levon."_s;
    QTest::newRow("whole outgoing invoice") << u"FULLSZLA"_s << u"K"_s << u"Kimenő számla"_s;
    QTest::newRow("part of an incoming invoice") << u"RESZSZLA"_s << u"B"_s << u"Bejövő számla"_s;
    QTest::newRow("reverse-charge invoice") << u"FULLSZLAFAD"_s << u"B"_s << u"Levonható ford. ÁFA"_s;
    // An unknown kind gives an empty caption, not an error.
    QTest::newRow("unknown") << u"MAS"_s << u"K"_s << QString();
}

void TestAfaanalNyomt::kindCaptions()
{
    QFETCH(QString, kind);
    QFETCH(QString, tipus);
    QFETCH(QString, caption);
    QCOMPARE(CalcppLabelTipus(kind, tipus), caption);
}

void TestAfaanalNyomt::keylessItemsAndSubLinesByRate()
{
    // Line 26 of 2013 adds the items of line 62 at 27 % ("NH,27") to its own.
    Books& b = *m_books;
    const int e = b.konyveles(u"E"_s, QDate(2013, 3, 5), 0, QDate(), u"SAJAT"_s);
    b.konyvelesTetel(e, b.jogcim(u"2013"_s, u"26"_s), 0, u"10000"_s, u"2700"_s);
    const int f = b.konyveles(u"E"_s, QDate(2013, 3, 6), 0, QDate(), u"AL27"_s);
    const int j62 = b.jogcim(u"2013"_s, u"62"_s);
    b.konyvelesTetel(f, j62, m_k27, u"20000"_s, u"5400"_s);
    const int g = b.konyveles(u"E"_s, QDate(2013, 3, 7), 0, QDate(), u"AL18"_s);
    b.konyvelesTetel(g, j62, m_k18, u"40000"_s, u"7200"_s);
    run(QDate(2013, 3, 1), QDate(2013, 3, 31));

    const AbevSor l26 = line(u"26"_s);
    QCOMPARE(l26.afakulcsok, u"NH,27"_s);
    // The item without a VAT key counts in the line and is listed with it.
    QCOMPARE(*l26.netto, common::Money::forint(30));
    // The line holds its amounts in thousands, hence 30 above, while the items are in full forints
    // and have to add up to 30 000 below.
    const QList<ReszletesSor> r = ReszletesAnalitikaOlvasas(company(), {l26}, ReszletesSorrend::Datum);
    QCOMPARE(documents(l26, ReszletesSorrend::Datum), (QStringList{u"SAJAT"_s, u"AL27"_s}));
    // Sorted by date, the item without a key comes first, and its short rate name is empty.
    QCOMPARE(r[0].tetelek[0].rovidnev, QString());
    common::Money sum;
    for (const ReszletesTetel& t : r[0].tetelek) {
        sum += t.netto;
    }
    QCOMPARE(sum, common::Money::forint(30000));
    QCOMPARE(documents(line(u"62"_s), ReszletesSorrend::Datum), (QStringList{u"AL27"_s, u"AL18"_s}));
}

void TestAfaanalNyomt::evaLineListsEvaInvoices()
{
    Books& b = *m_books;
    const int j66 = b.jogcim(u"2013"_s, u"66"_s);
    // The fourth argument is what sets this invoice apart from the next one; date, amount and
    // number are only there to tell them apart.
    const int eva = b.szamla(u"B"_s, QDate(2013, 3, 10), QDate(), true, u"EVA-1"_s);
    b.szamlaTetel(eva, j66, m_k27, u"10000"_s, u"2700"_s);
    const int mas = b.szamla(u"B"_s, QDate(2013, 3, 11), QDate(), false, u"NEM-EVA"_s);
    b.szamlaTetel(mas, j66, m_k27, u"5000"_s, u"1350"_s);
    const int e = b.konyveles(u"E"_s, QDate(2013, 3, 12), 0, QDate(), u"POSTING"_s);
    b.konyvelesTetel(e, j66, m_k27, u"1000"_s, u"270"_s);
    run(QDate(2013, 3, 1), QDate(2013, 3, 31));
    const AbevSor l80 = line(u"80"_s);
    QCOMPARE(l80.parancs1, u"EVA63-75"_s);
    QCOMPARE(documents(l80, ReszletesSorrend::Datum), QStringList{u"EVA-1"_s});
    QCOMPARE(documents(line(u"66"_s), ReszletesSorrend::Bizonylatszam),
             (QStringList{u"EVA-1"_s, u"NEM-EVA"_s, u"POSTING"_s}));
}

void TestAfaanalNyomt::unreadableListsStopTheOutput()
{
    // A list that can't be read must throw. Skipping the bad part would print an analysis with
    // items missing and no sign of it.
    QVERIFY_THROWS_EXCEPTION(BevallasHiba,
                             Sub1QGenerate(1, QString(), u"EVA6x-75"_s, QString(), ReszletesSorrend::Datum));
    QVERIFY_THROWS_EXCEPTION(BevallasHiba,
                             Sub1QGenerate(1, u"62"_s, QString(), u"NH,huszonhét"_s, ReszletesSorrend::Datum));
    // The values are bound, never written into the statement.
    const Utasitas u = Sub1QGenerate(27, u"62, 63"_s, QString(), u"!NH,27"_s, ReszletesSorrend::Datum);
    QVERIFY(!u.sql.contains(u"'62'"_s));
    // The line id 27 is bound twice, then the two rows, with the blank before 63 trimmed, then the
    // rate as a number. The "!NH" element adds no value of its own.
    QCOMPARE(u.values, (QVariantList{27, 27, u"62"_s, u"63"_s, 27.0}));
}

void TestAfaanalNyomt::zeroLinesAndCaptions()
{
    Books& b = *m_books;
    const int e = b.konyveles(u"E"_s, QDate(2013, 3, 5));
    b.konyvelesTetel(e, b.jogcim(u"2013"_s, u"07"_s), m_k27, u"1000000"_s, u"270000"_s);
    run(QDate(2013, 3, 1), QDate(2013, 3, 31));
    // The same return is read twice, with and without the zero lines. The full reading has 108
    // lines, headings included.
    const QList<AbevSor> all = AbevSorokOlvasas(company(), true);
    const QList<AbevSor> shown = AbevSorokOlvasas(company(), false);
    QCOMPARE(all.size(), 108);
    QStringList numbered;
    int headings = 0;
    for (const AbevSor& s : shown) {
        if (s.fejlec()) {
            ++headings;
        } else {
            numbered << s.bevallsor;
        }
    }
    // The headings stay, and the closing total's line although it is empty.
    QVERIFY(headings > 0);
    QCOMPARE(numbered, (QStringList{u"07"_s, u"36"_s, u"83"_s, u"84"_s}));
    QVERIFY(line(u"83"_s).felkover() && line(u"36"_s).felkover() && !line(u"07"_s).felkover());
    // The line already holds 270 for the 270 000 posted, and the format only adds the word.
    QCOMPARE(EzerFormazas(line(u"07"_s).calcAfa()), u"270 ezer"_s);
    // Line 08 has no field for the tax: its cell is grey and empty.
    QVERIFY(AbevSzurkeCella(line(u"08"_s), AbevOszlop::Afa));
    QVERIFY(!AbevSzurkeCella(line(u"08"_s), AbevOszlop::Netto));
    // No field at all is a missing value, not zero, which is how an empty cell differs from a zero
    // one.
    QCOMPARE(line(u"08"_s).calcAfa(), std::nullopt);
    QVERIFY(AbevSzurkeCella(line(u"83"_s), AbevOszlop::Megnevezes));

    const QString felirat = AbevElonezetFelirat(QDate(2024, 1, 1), QDate(2024, 1, 31));
    QCOMPARE(felirat, u"ÁFA analitika (2024.01.01. - 2024.01.31.)"_s);
    // The period is cut from the caption with its brackets. File names below use the same dates
    // without their dots, and the detailed one gets its own prefix.
    QCOMPARE(AbevIdoszakFelirat(felirat), u"(2024.01.01. - 2024.01.31.)"_s);
    QCOMPARE(AbevExcelFajlnev(felirat), u"ÁFA analitika (20240101 - 20240131)"_s);
    QCOMPARE(ReszletesExcelFajlnev(felirat), u"Részletes ÁFA analitika (20240101 - 20240131)"_s);
}

void TestAfaanalNyomt::summarisedPrint()
{
    Books& b = *m_books;
    const int e = b.konyveles(u"E"_s, QDate(2013, 3, 5));
    b.konyvelesTetel(e, b.jogcim(u"2013"_s, u"07"_s), m_k27, u"1000000"_s, u"270000"_s);
    run(QDate(2013, 3, 1), QDate(2013, 3, 31));
    const QString felirat = AbevElonezetFelirat(QDate(2013, 3, 1), QDate(2013, 3, 31));
    report::ListOptions o;
    o.shade = QColor(0xdd, 0xdd, 0xdd);

    // Every line: the shading restarts on each page.
    const report::Report r = OsszesitettAnalitikaNyomtatas(AbevSorokOlvasas(company(), true), felirat, heading(), o);
    QCOMPARE(r.documentName, u"Összesített ÁFA analitika (2013.03.01. - 2013.03.31.)"_s);
    const report::Document doc = report::layout(r);
    // The check of the shading on each page means something only if there is more than one, so the
    // full list has to spill over.
    QVERIFY(doc.pageCount() >= 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"osszesitett.pdf"_s);
    QVERIFY(doc.writePdf(pdf));
    // Pages of the PDF text are counted from 1, while pageContent and pageText of the document
    // count from 0.
    const QString first = testsupport::pdfPageText(pdf, 1);
    QVERIFY(first.contains(u"Összesített ÁFA analitika"_s));
    QVERIFY(first.contains(u"(2013.03.01. - 2013.03.31.)"_s));
    QVERIFY(first.contains(u"Minta Kft."_s) && first.contains(u"2013.04.05. 10:30"_s));
    QVERIFY(first.contains(u"Megnevezés"_s) && first.contains(u"Az adó alapja"_s));
    QVERIFY(first.contains(u"1 000 ezer"_s) && first.contains(u"270 ezer"_s));
    QVERIFY(first.contains(u"1/%1 oldal"_s.arg(doc.pageCount())));
    // Two passes over the texts of a page: the first finds where the column headings end, and only
    // then can the second tell the first data row from the texts above it.
    for (int p = 0; p < doc.pageCount(); ++p) {
        const report::PageContent page = doc.pageContent(p);
        double headings = 0;
        for (const auto& t : page.texts) {
            if (t.lines.join(u' ') == u"Megnevezés"_s) {
                headings = t.rect.bottom();
            }
        }
        // Starts far below any page, so a page on which no row is found fails the shading check
        // instead of passing it.
        double firstRow = 1e9;
        for (const auto& t : page.texts) {
            const QString text = t.lines.join(u' ');
            // The name column: a numbered line or a heading below the column headings.
            if (t.rect.left() < 20 && t.rect.top() > headings && !text.isEmpty() && !text.contains(u"oldal"_s)) {
                firstRow = std::min(firstRow, t.rect.top());
            }
            if (text.startsWith(u"07. "_s)) {
                QVERIFY(!t.font.bold());
                QCOMPARE(t.font.pointSizeF(), 9.0);
            } else if (text.startsWith(u"36. "_s) || text.startsWith(u"83. "_s)) {
                // Computed lines are bold at the same 9 points as ordinary ones; the section
                // heading is bold and a point larger.
                QVERIFY2(t.font.bold(), qPrintable(text));
                QCOMPARE(t.font.pointSizeF(), 9.0);
            } else if (text.startsWith(u"FIZETENDŐ ÁLTALÁNOS"_s)) {
                QVERIFY(t.font.bold());
                QCOMPARE(t.font.pointSizeF(), 10.0);
            }
        }
        // A page without shading would pass the loop below unseen, so it is ruled out first.
        QVERIFY(!page.shades.empty());
        for (const auto& s : page.shades) {
            QVERIFY2(s.rect.top() > firstRow, "the first row of a page is never shaded");
        }
    }

    // The view without zero lines prints those lines only; 08 has no field for its tax.
    const report::Report shown =
        OsszesitettAnalitikaNyomtatas(AbevSorokOlvasas(company(), false), felirat, heading(), o);
    // With the zero lines gone the list fits on a single page, so the first page holds all of it.
    const QString text = report::layout(shown).pageText(0);
    QVERIFY(text.contains(u"07. 27 %-os kulcs"_s));
    QVERIFY(!text.contains(u"08. "_s));
    QVERIFY(text.contains(u"1/1 oldal"_s));
}

void TestAfaanalNyomt::detailedPrint()
{
    Books& b = *m_books;
    const int j07 = b.jogcim(u"2013"_s, u"07"_s);
    const int sz = b.szamla(u"K"_s, QDate(2013, 3, 20), QDate(), false, u"SZ-1"_s);
    b.szamlaTetel(sz, j07, m_k27, u"100000"_s, u"27000"_s);
    const int e = b.konyveles(u"E"_s, QDate(2013, 3, 8), 0, QDate(), u"P-8"_s);
    // Line 08 has no field for the tax: its items print without it.
    b.konyvelesTetel(e, b.jogcim(u"2013"_s, u"08"_s), m_k18, u"5000"_s, u"135"_s);
    run(QDate(2013, 3, 1), QDate(2013, 3, 31));
    const QString felirat = AbevElonezetFelirat(QDate(2013, 3, 1), QDate(2013, 3, 31));
    // The zero lines are left out, so only lines with something booked bring items into the print.
    const QList<ReszletesSor> sorok =
        ReszletesAnalitikaOlvasas(company(), AbevSorokOlvasas(company(), false), ReszletesSorrend::Datum);
    report::ListOptions o;
    o.shade = QColor(0xdd, 0xdd, 0xdd);
    const report::Report r = ReszletesAnalitikaNyomtatas(sorok, felirat, heading(), o);
    QCOMPARE(r.documentName, u"Részletes ÁFA analitika (2013.03.01. - 2013.03.31.)"_s);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"reszletes.pdf"_s);
    QVERIFY(report::layout(r).writePdf(pdf));
    const QString text = testsupport::pdfText(pdf);
    QVERIFY(text.contains(u"Részletes ÁFA analitika"_s));
    QVERIFY(text.contains(u"(2013.03.01. - 2013.03.31.)"_s));
    QVERIFY(text.contains(u"ÁFA bevallás sora"_s) && text.contains(u"Partner neve"_s));
    const QStringList lines = text.split(u'\n');
    // Returns the first text line that contains the given words, with runs of blanks reduced to
    // one, so column gaps in the PDF don't matter. Nothing found gives an empty string, which
    // fails the checks that follow.
    auto lineWith = [&](const QString& what) {
        for (const QString& l : lines) {
            if (l.contains(what)) {
                return l.simplified();
            }
        }
        return QString();
    };
    // An invoice's item: no filing number, its kind, its three amounts.
    const QString invoice = lineWith(u"SZ-1"_s);
    QVERIFY2(invoice.startsWith(u"27% SZ-1 2013.03.20."_s), qPrintable(invoice));
    // Gross, net and tax in this order: 100 000 and 27 000 make 127 000.
    QVERIFY2(invoice.contains(u"Kimenő számla 127 000 Ft 100 000 Ft 27 000 Ft"_s), qPrintable(invoice));
    // The line above the items shows its sums in thousands, while the items show full forints.
    QVERIFY(lineWith(u"07. 27 %-os kulcs"_s).contains(u"100 ezer Ft 27 ezer Ft"_s));
    // The posting's item on line 08: its filing number, no tax.
    const QString posting = lineWith(u"P-8"_s);
    // The filing number expected here is the id that konyveles returned for the posting.
    QVERIFY2(posting.startsWith(u"18% %1 P-8 2013.03.08."_s.arg(e)), qPrintable(posting));
    // The gross amount still includes the tax, 5 000 and 135 making 5 135. Because the text must
    // end with the net amount, a printed tax would fail the check.
    QVERIFY2(posting.endsWith(u"Egyéb tétel 5 135 Ft 5 000 Ft"_s), qPrintable(posting));
}

// Laying out and writing pages needs fonts, which Qt offers only with a GUI application, so the
// plain variant without one would not do.
QTEST_MAIN(TestAfaanalNyomt)
#include "tst_afaanalnyomt.moc"
