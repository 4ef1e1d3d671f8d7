// The printed cash-flow list, annual summary and income statement, read back through
// pdftotext: counts, filter lines, totals, the page label, page breaks (one row, a full
// page, a page and one more) and the shading that starts again on every page.
#include "kimutatasnyomtatas.h"
#include "pdftext.h"
#include "report/document.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using namespace reports;

namespace {

// Gives the tests the same header and footer data. The print time is fixed so that it can be
// looked for in the text as "2024.05.06. 10:30". The datum option keeps its default here, and with
// that default the time is expected in print.
NyomtatasFejlec fejlec()
{
    NyomtatasFejlec f;
    f.lista1Sor = u"Próba Kft."_s;
    f.lista2Sor = u"1234 Budapest, Fő utca 1."_s;
    f.nyomtatasIdeje = QDateTime(QDate(2024, 5, 6), QTime(10, 30));
    f.lablec = u"Készült a Stelvarodnik programmal"_s;
    f.satirozasSzin = QColor(220, 220, 220);
    return f;
}

// Builds n rows and their totals in memory, so the page tests can ask for any length without a
// database. Odd rows bring in 1000 Ft and even rows pay out 400 Ft: three rows give 2000 in, 400
// out and a turnover of 1600.
PenzforgNyomtatasAdatok penzforgalom(int n)
{
    PenzforgNyomtatasAdatok a;
    Money futo;
    for (int i = 1; i <= n; ++i) {
        PenzforgSor s;
        s.id = i;
        // The day wraps after 28 rows, which keeps the dates in January, inside the period named
        // in the filter line. Row 1 falls on 2 January and row 28 on 1 January again, so long
        // lists are not in date order.
        s.datum = QDate(2024, 1, 1).addDays(i % 28);
        s.megnevezes = u"Esemény %1"_s.arg(i);
        s.bizonylatszam = u"B-%1"_s.arg(i);
        s.ugyfelnev = u"Partner %1"_s.arg(i);
        s.bevetel = Money::forint(i % 2 ? 1000 : 0);
        s.kiadas = Money::forint(i % 2 ? 0 : 400);
        // The running sum starts from zero and leaves out the opening balance, which is held apart
        // in the totals.
        futo += s.bevetel - s.kiadas;
        s.futo = futo;
        a.osszesen.SumBevetel += s.bevetel;
        a.osszesen.SumKiadas += s.kiadas;
        a.sorok << s;
    }
    // The totals are filled by hand, as no query runs here. With the opening 100 000 and three
    // rows the closing balance must print as 101 600.
    a.osszesen.olvasva = true;
    a.osszesen.darab = n;
    a.osszesen.IdoszakNyitoEgyenleg = Money::forint(100000);
    a.szurt = true;
    a.leiras = {u"a könyvelés dátuma 2024.01.01. - 2024.01.31.,"_s, u"pénzmozgás helye: minden pénztár."_s};
    return a;
}

// Only the shaded rows carry a shade: on every page the first of them lies under the
// page's second row, never its first, since the count of rows starts again on each page.
bool shadingRestartsOnEveryPage(const report::Document& doc)
{
    for (int p = 0; p < doc.pageCount(); ++p) {
        const report::PageContent c = doc.pageContent(p);
        // 1e9 stands for "none found", being far below the bottom of a page. A page without rows
        // or without shades still holds it after the loops and fails the check.
        double firstRow = 1e9;
        for (const auto& t : c.texts) {
            // A list row is recognised by its event name. The column heading "Gazdasági esemény
            // neve" does not start with this text, so it is not taken for a row.
            if (!t.lines.isEmpty() && t.lines.first().startsWith(u"Esemény "_s)) {
                firstRow = std::min(firstRow, t.rect.top());
            }
        }
        double firstShade = 1e9;
        for (const auto& s : c.shades) {
            firstShade = std::min(firstShade, s.rect.top());
        }
        // The highest shade must start at least 2 units below the top of the first row's text.
        // With that text at 100, a shade at 101 would count as lying under the first row and fail,
        // while one at 115 passes.
        if (firstRow == 1e9 || firstShade == 1e9 || firstShade < firstRow + 2) {
            return false;
        }
    }
    return true;
}

} // namespace

// Each test fills a data struct, wraps it in one of the print classes and passes that to
// report::layout, either through pdf(), which also writes the file and reads its text back, or
// directly when the page count or document name is enough. The files share one temporary directory
// that lives as long as the test object, so a repeated name means the same path.
class TestKimutatasNyomtatas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cashFlowPageBreaks();
    void cashFlowSummaryAndPartner();
    void annualSummaryLandscape();
    void incomeStatement();

private:
    // Lays the report out, writes it and returns the text read back, with the page count in
    // *pages. If the write fails it returns an empty string and leaves *pages as it was. A test
    // that needs the file afterwards passes its own name, since calls with the default name share
    // lista.pdf.
    QString pdf(const report::Report& r, int* pages, QString name = u"lista.pdf"_s)
    {
        const QString file = m_dir.filePath(name);
        const report::Document doc = report::layout(r);
        if (!doc.writePdf(file)) {
            return QString();
        }
        // With this variable set to a directory, the PDFs made through pdf() are also kept there
        // for a look by eye, since the temporary directory goes away with the test. The old copy
        // is removed first because QFile::copy does not overwrite.
        if (qEnvironmentVariableIsSet("REPORT_PDF_COPY")) {
            QFile::remove(qEnvironmentVariable("REPORT_PDF_COPY") + u'/' + name);
            QFile::copy(file, qEnvironmentVariable("REPORT_PDF_COPY") + u'/' + name);
        }
        *pages = testsupport::pdfPageCount(file);
        return testsupport::pdfText(file, false);
    }
    // Stops at the layout and writes no PDF, which keeps the search for the full page quick.
    int pagesOf(int rows)
    {
        return report::layout(PenzforgListaNyomtatas(penzforgalom(rows), fejlec(), false)).pageCount();
    }
    QTemporaryDir m_dir;
};

void TestKimutatasNyomtatas::cashFlowPageBreaks()
{
    // The most rows that fit one page with the summary.
    int full = 1;
    // The page capacity is measured, not assumed, so the break tests follow the layout when fonts
    // or margins change. If 45 rows fit and 46 do not, the loop ends with full at 45.
    while (pagesOf(full + 1) == 1) {
        ++full;
    }
    // Guards the later cases: a very small capacity would mean that the layout itself has gone
    // wrong.
    QVERIFY(full > 20);
    int pages = 0;
    QString text = pdf(PenzforgListaNyomtatas(penzforgalom(1), fejlec(), false), &pages);
    QCOMPARE(pages, 1);
    QVERIFY(text.contains(u"( 1 tétel )"_s));
    QVERIFY(text.contains(u"1/1 oldal"_s));
    // On a full page both the last row and the summary must still be there; the next case adds a
    // single row and must get a second page.
    text = pdf(PenzforgListaNyomtatas(penzforgalom(full), fejlec(), false), &pages);
    QCOMPARE(pages, 1);
    QVERIFY(text.contains(u"Esemény %1"_s.arg(full)));
    QVERIFY(text.contains(u"Záró egyenleg:"_s));
    text = pdf(PenzforgListaNyomtatas(penzforgalom(full + 1), fejlec(), false), &pages);
    QCOMPARE(pages, 2);
    QVERIFY(text.contains(u"1/2 oldal"_s));
    QVERIFY(text.contains(u"2/2 oldal"_s));
    // Three pages: the count on the first page, the headings on each.
    const PenzforgNyomtatasAdatok three = penzforgalom(2 * full + 40);
    const report::Report r = PenzforgListaNyomtatas(three, fejlec(), false);
    const QString file = m_dir.filePath(u"harom.pdf"_s);
    // The document is kept here instead of going through pdf(), because the shading check needs
    // the positions on the pages and the last check needs the name.
    const report::Document doc = report::layout(r);
    QVERIFY(doc.writePdf(file));
    QCOMPARE(testsupport::pdfPageCount(file), 3);
    QVERIFY(testsupport::pdfPageText(file, 1, false).contains(u"1/3 oldal"_s));
    // pdfPageText numbers the pages from 1, while pageContent in the shading check numbers them
    // from 0.
    for (int p = 1; p <= 3; ++p) {
        const QString t = testsupport::pdfPageText(file, p, false);
        QVERIFY2(t.contains(u"Egyenleg (Ft)"_s), qPrintable(QString::number(p)));
        QVERIFY(t.contains(u"%1/3 oldal"_s.arg(p)));
        QVERIFY(t.contains(u"Készült a Stelvarodnik programmal"_s));
    }
    QVERIFY(shadingRestartsOnEveryPage(doc));
    QCOMPARE(doc.documentName(), u"Pénzforgalmi lista"_s);
}

void TestKimutatasNyomtatas::cashFlowSummaryAndPartner()
{
    // Three rows make the expected sums easy to follow: rows 1 and 3 bring in 2 000, row 2 takes
    // 400, the net is 1 600. The same struct is changed and printed again below.
    PenzforgNyomtatasAdatok a = penzforgalom(3);
    int pages = 0;
    QString text = pdf(PenzforgListaNyomtatas(a, fejlec(), true), &pages);
    for (const QString& expected : {u"Pénzforgalmi lista"_s,
                                    u"Próba Kft."_s,
                                    u"2024.05.06. 10:30"_s,
                                    u"( 3 tétel )"_s,
                                    u"Szűrőfeltételek:"_s,
                                    u"a könyvelés dátuma 2024.01.01. - 2024.01.31.,"_s,
                                    u"pénzmozgás helye: minden pénztár."_s,
                                    u"Iktatószám"_s,
                                    u"Kelt"_s,
                                    u"Bizonylatszám"_s,
                                    u"Partner neve"_s,
                                    u"Gazdasági esemény neve"_s,
                                    u"Bevétel (Ft)"_s,
                                    u"Kiadás (Ft)"_s,
                                    u"Partner 2"_s,
                                    u"B-3"_s,
                                    u"2024.01.02."_s,
                                    u"Nyitó egyenleg:"_s,
                                    u"100 000"_s,
                                    u"Időszaki forgalom:"_s,
                                    u"2 000"_s,
                                    u"1 600"_s,
                                    u"Záró egyenleg:"_s,
                                    u"101 600"_s}) {
        // On failure the message shows the missing text together with all that was read from the
        // PDF.
        QVERIFY2(text.contains(expected), qPrintable(expected + u" in\n"_s + text));
    }
    // Without the partner option neither column; with other criteria only the turnover.
    a.osszesen.CsakDatumSzures = false;
    // Cleared along with the flag, matching what the totals pass returns when criteria other than
    // dates and place are set.
    a.osszesen.IdoszakNyitoEgyenleg = Money();
    // The description lines stay in the struct, so this shows that the flag alone keeps the filter
    // block off the page.
    a.szurt = false;
    NyomtatasFejlec f = fejlec();
    // The rows are dated in January, so "2024.05.06." could only come from the print time.
    f.datum = false;
    text = pdf(PenzforgListaNyomtatas(a, f, false), &pages);
    QVERIFY(!text.contains(u"Partner 2"_s));
    QVERIFY(!text.contains(u"Bizonylatszám"_s));
    QVERIFY(!text.contains(u"Nyitó egyenleg:"_s));
    QVERIFY(!text.contains(u"Záró egyenleg:"_s));
    QVERIFY(!text.contains(u"Szűrőfeltételek:"_s));
    QVERIFY(!text.contains(u"2024.05.06."_s));
    QVERIFY(text.contains(u"Időszaki forgalom:"_s));
}

void TestKimutatasNyomtatas::annualSummaryLandscape()
{
    EvesNyomtatasAdatok a;
    a.ev = 2024;
    // Month 0 is the opening row and 13 the closing row, around the twelve calendar months.
    for (int ho = 0; ho <= 13; ++ho) {
        EvesSor s;
        s.HO = ho;
        // Expense adds up to 210 000 in January and 500 000 at closing, which is the 710 000
        // looked for below. Income comes to 670 000.
        s.osszeg[postings::Bevetel] = Money::forint(ho == 0 ? 620000 : (ho == 1 ? 50000 : 0));
        s.osszeg[postings::Kiadas] = Money::forint(ho == 13 ? 500000 : (ho == 1 ? 210000 : 0));
        a.sorok << s;
        for (int c = 0; c < postings::MoneyColumnCount; ++c) {
            a.lista.osszesen[c] += s.osszeg[c];
        }
    }
    // The print data holds the rows twice, directly and inside the list, and both must agree.
    a.lista.sorok = a.sorok;
    a.lista.nyitoZaro = true;
    int pages = 0;
    const QString text = pdf(EvesListaNyomtatas(a, fejlec()), &pages, u"eves.pdf"_s);
    QCOMPARE(pages, 1);
    // The page size is read from the written file, which is why this report has its own file name.
    const QList<QSizeF> sizes = testsupport::pdfPageSizes(m_dir.filePath(u"eves.pdf"_s));
    QVERIFY(sizes.first().width() > sizes.first().height());
    for (const QString& expected : {u"Éves összesítő lista"_s,
                                    u"Hónap"_s,
                                    u"Értékesítés"_s,
                                    u"árbevétele"_s,
                                    u"nem ér. bev."_s,
                                    u"Bérek és"_s,
                                    u"(nem költség)"_s,
                                    u"ÉVES NYITÁS"_s,
                                    u"2024. január"_s,
                                    u"ÉVES ZÁRÁS"_s,
                                    u"Összesen (Ft):"_s,
                                    u"710 000"_s,
                                    u"1/1 oldal"_s}) {
        QVERIFY2(text.contains(expected), qPrintable(expected + u" in\n"_s + text));
    }
    QVERIFY(!text.contains(u"Szűrőfeltételek:"_s));
    QCOMPARE(report::layout(EvesListaNyomtatas(a, fejlec())).documentName(), u"Éves összesítő lista 2024"_s);
    // The same list printed again with a filter: only now may the filter heading and its line
    // appear.
    a.szurt = true;
    a.leiras = {u"a partner neve \"alfa\" részlettel kezdődik."_s};
    const QString filtered = pdf(EvesListaNyomtatas(a, fejlec()), &pages, u"eves2.pdf"_s);
    QVERIFY(filtered.contains(u"Szűrőfeltételek:"_s));
    QVERIFY(filtered.contains(u"a partner neve \"alfa\" részlettel kezdődik."_s));
}

void TestKimutatasNyomtatas::incomeStatement()
{
    EredmenyNyomtatasAdatok a;
    a.ev = 2024;
    Money cumulative;
    for (int ho = 1; ho <= 12; ++ho) {
        EredmenySor s;
        s.HO = ho;
        s.BEVETEL = Money::forint(ho == 1 ? 39370 : 0);
        // Only January has amounts: 39 370 - 207 874 = -168 504. The later months have a zero
        // monthly result and carry that sum on in the yearly column.
        s.KIADAS = Money::forint(ho == 1 ? 207874 : 0);
        s.HAVIEREDMENY = s.BEVETEL - s.KIADAS;
        cumulative += s.HAVIEREDMENY;
        s.EVESEREDMENY = cumulative;
        a.sorok << s;
    }
    // The totals come from the real summing function, so the printed "Összesen:" row is tested
    // together with it.
    a.osszesen = EredmenyOsszesites(a.sorok);
    int pages = 0;
    const QString text = pdf(EredmenykimutatasNyomtatas(a, fejlec()), &pages, u"eredmeny.pdf"_s);
    QCOMPARE(pages, 1);
    // March has no amounts of its own, so finding its name shows that an idle month is still
    // printed.
    for (const QString& expected : {u"Eredménykimutatás"_s,
                                    u"( 2024 )"_s,
                                    u"Havi eredmény"_s,
                                    u"Éves eredmény"_s,
                                    u"2024. március"_s,
                                    u"-168 504 Ft"_s,
                                    u"Összesen:"_s,
                                    u"39 370 Ft"_s,
                                    u"207 874 Ft"_s,
                                    u"1/1 oldal"_s}) {
        QVERIFY2(text.contains(expected), qPrintable(expected + u" in\n"_s + text));
    }
    QVERIFY(!text.contains(u"Szűrőfeltételek:"_s));
    QCOMPARE(report::layout(EredmenykimutatasNyomtatas(a, fejlec())).documentName(), u"Eredménykimutatás 2024"_s);
}

// Qt's fonts need a GUI application object, which QTEST_MAIN creates when the GUI module is
// linked.
QTEST_MAIN(TestKimutatasNyomtatas)
#include "tst_kimutatasnyomtatas.moc"
