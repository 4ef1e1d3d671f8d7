/*
 * Lays out made-up rows as reports, writes them to a PDF and searches the text read back from it.
 * The builders fej, lines and lineData supply a fixed header, rows with easily added amounts and
 * their totals, so no database is needed. The helper pdf carries a report from layout to text and
 * also hands back the page count and page sizes when asked. Where position matters, as for a
 * wrapped name or the shading, the tests read the laid-out document and compare millimetres.
 * Totals are held apart from the rows, so a test that changes the amounts or the direction must
 * sum again before printing.
 */
#include "kimutatasnyomtatas.h"
#include "pdftext.h"
#include "report/document.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;

// The prints of the lines, the summaries and the partner turnover read as their readers would (pdftotext), over rows
// made up here: the title block with the filter, the columns, the totals with their label, the page label and the
// shading that starts again on every page.
class TestKontirPartnerNyomtatas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linesOnTwoRows();
    void linesLabelFollowsTheBuild();
    void linesPageBreaks_data();
    void linesPageBreaks();
    void summaryByTitleAndByGroup();
    void partnerTurnover();
    void shadingStartsAgainOnEveryPage();

private:
    QString pdf(const report::Report& r, int* pages = nullptr, QList<QSizeF>* sizes = nullptr);
    // Every print goes to the same file name in here, so a later one overwrites the earlier. The
    // folder is removed together with the test object.
    QTemporaryDir m_dir;
};

namespace {

// The print time is fixed instead of taken from the clock, so that the title block can be checked
// for the literal 2024.05.06. 10:30.
reports::NyomtatasFejlec fej()
{
    reports::NyomtatasFejlec f;
    f.lista1Sor = u"Próba Kft."_s;
    f.lista2Sor = u"1111 Budapest, Fő utca 1."_s;
    f.nyomtatasIdeje = QDateTime(QDate(2024, 5, 6), QTime(10, 30));
    f.lablec = u"Készült a Stelvarodnik programmal"_s;
    f.satirozasSzin = QColor(230, 230, 230);
    return f;
}

const QStringList januar{u"a könyvelés dátuma 2024.01.01. - 2024.01.31."_s};

// Row i has the net 1000 × i, the VAT 270 × i and the gross 1270 × i, so an expected total can be
// worked out by hand. Odd rows are income and even rows expense: two rows give 1 000 - 2 000 = -1
// 000 net.
QList<reports::KontirSor> lines(int n)
{
    QList<reports::KontirSor> out;
    for (int i = 1; i <= n; ++i) {
        reports::KontirSor r;
        r.id = 1000 + i;
        // This is the filing number that gets printed, 501 for the first row. The shading test
        // finds the detail rows by numbers above 500, so the base must stay in step with it.
        r.fejid = 500 + i;
        // The remainder keeps the dates between 1 and 28 January however many rows are asked for;
        // row 28 falls back to 1 January, so the dates do not rise throughout.
        r.datum = QDate(2024, 1, 1).addDays(i % 28);
        r.bizonylatszam = u"BIZ-%1"_s.arg(i);
        r.ugyfelnev = u"Partner %1 Kft"_s.arg(i);
        r.bvagyk = i % 2 ? u"B"_s : u"K"_s;
        r.jogcim = u"Jogcím %1"_s.arg(i);
        r.oszlop = u"Értékesítés árbevétele"_s;
        r.afanev = u"27%"_s;
        r.netto = Money::forint(1000 * i);
        r.afa = Money::forint(270 * i);
        r.brutto = Money::forint(1270 * i);
        r.megjegyzes = u"megjegyzés %1"_s.arg(i);
        r.csoport = u"Bolt"_s;
        out << r;
    }
    return out;
}

reports::KontirNyomtatasAdatok lineData(int n)
{
    reports::KontirNyomtatasAdatok a;
    a.sorok = lines(n);
    // Both directions are asked for, so expenses are subtracted. A caller that prints one
    // direction has to replace this total.
    a.osszesen = reports::kontirOsszesites(a.sorok, true, true);
    return a;
}

} // namespace

// The page count and sizes are filled in only after a successful write. On failure the text is
// empty and the caller's values stay as they were, so a test needs at least one check for a text
// that must be present: checks for absent texts alone would pass on an empty string.
QString TestKontirPartnerNyomtatas::pdf(const report::Report& r, int* pages, QList<QSizeF>* sizes)
{
    const QString file = m_dir.filePath(u"lista.pdf"_s);
    if (!report::layout(r).writePdf(file)) {
        return QString();
    }
    if (pages) {
        *pages = testsupport::pdfPageCount(file);
    }
    if (sizes) {
        *sizes = testsupport::pdfPageSizes(file);
    }
    return testsupport::pdfText(file, false);
}

void TestKontirPartnerNyomtatas::linesOnTwoRows()
{
    reports::KontirNyomtatasAdatok a = lineData(2);
    // The name is long enough to wrap in its column, which pushes the second row of the same line
    // item down. The amounts are untouched, so the total from lineData still holds.
    a.sorok[0].ugyfelnev = u"Nagyon hosszú nevű partner, amely a rendelkezésre álló helyen két sorba törik "
                           "szét, hogy a második sor lejjebb kerüljön"_s;
    int pages = 0;
    QList<QSizeF> sizes;
    a.szurt = true;
    a.leiras = januar;
    const QString text = pdf(reports::KontirsorokNyomtatas(a, fej()), &pages, &sizes);
    // This comes before sizes[0] on purpose: after a failed print pages is still 0, the comparison
    // ends the test here and the empty list is not indexed.
    QCOMPARE(pages, 1);
    QVERIFY(sizes[0].width() > sizes[0].height()); // landscape
    for (const QString& s : {u"Kontírsorok listája"_s,
                             u"( 2 sor )"_s,
                             u"Próba Kft."_s,
                             u"2024.05.06. 10:30"_s,
                             u"Szűrőfeltételek:"_s,
                             u"a könyvelés dátuma 2024.01.01. - 2024.01.31."_s,
                             u"Iktatószám"_s,
                             u"Stelvarodnik oszlopa"_s,
                             u"Nettó (Ft)"_s,
                             u"Bruttó (Ft)"_s,
                             u"Megjegyzés"_s,
                             u"501"_s,
                             u"BIZ-1"_s,
                             u"Jogcím 1"_s,
                             u"megjegyzés 2"_s,
                             u"Összesen (bevétel-kiadás):"_s,
                             u"-1 000"_s, // 1 000 - 2 000
                             u"-1 270"_s,
                             u"1/1 oldal"_s,
                             u"Készült a Stelvarodnik programmal"_s}) {
        // The message names the missing text, as the failing line would be the same for each entry
        // of the list.
        QVERIFY2(text.contains(s), qPrintable(s));
    }
    // The group column only when asked for.
    QVERIFY(!text.contains(u"Bolt"_s));
    QVERIFY(!text.contains(u"Csoport"_s));
    // The description is left in place and only the flag is cleared, so the check below shows that
    // szurt alone decides whether the filter block is printed.
    a.csoport = true;
    a.szurt = false;
    const QString withGroup = pdf(reports::KontirsorokNyomtatas(a, fej()));
    QVERIFY(withGroup.contains(u"Csoport"_s));
    QVERIFY(withGroup.contains(u"Bolt"_s));
    QVERIFY(!withGroup.contains(u"Szűrőfeltételek:"_s));
    // The amounts stand below the wrapped name, not beside it: the second row moved down.
    const report::Document doc = report::layout(reports::KontirsorokNyomtatas(a, fej()));
    const report::PageContent page = doc.pageContent(0);
    double nameBottom = 0;
    double amountTop = 0;
    for (const auto& t : page.texts) {
        if (!t.lines.isEmpty() && t.lines[0].startsWith(u"Nagyon hosszú"_s)) {
            QVERIFY(t.lines.size() >= 2);
            // The bottom is worked out from the number of lines: a name of 2 lines of 4 mm
            // starting at 50 mm would end at 58 mm.
            nameBottom = t.rect.top() + t.lines.size() * t.lineMm;
        }
        // Matching the whole text finds the net of the first row alone: the second row has 2 000
        // and the total reads -1 000.
        if (t.lines == QStringList{u"1 000"_s}) {
            amountTop = t.rect.top();
        }
    }
    // Both values start at 0, and a name that was not found would let the next comparison pass, so
    // finding them is checked first.
    QVERIFY(nameBottom > 0 && amountTop > 0);
    // The hundredth of a millimetre allows for rounding in the floating-point sums.
    QVERIFY(amountTop >= nameBottom - 0.01);
}

void TestKontirPartnerNyomtatas::linesLabelFollowsTheBuild()
{
    reports::KontirNyomtatasAdatok a = lineData(3);
    a.bevetel = false;
    // The flags decide the sign and do not filter: rows 1 and 3 are income, yet their gross is
    // added as well, giving 7 620. With both directions the same rows would give 1 270 - 2 540 + 3
    // 810 = 2 540.
    a.osszesen = reports::kontirOsszesites(a.sorok, false, true);
    const QString text = pdf(reports::KontirsorokNyomtatas(a, fej()));
    QVERIFY(text.contains(u"Összesen:"_s));
    QVERIFY(!text.contains(u"bevétel-kiadás"_s));
    QVERIFY(text.contains(u"7 620"_s)); // 1 270 + 2 540 + 3 810, expenses alone added
}

// The column extra counts from the number of rows that just fill a page; -1 is a marker for a
// single row, not one row less than full.
void TestKontirPartnerNyomtatas::linesPageBreaks_data()
{
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("pages");
    QTest::newRow("one row") << -1 << 1;
    QTest::newRow("a full page") << 0 << 1;
    QTest::newRow("a page and one row") << 1 << 2;
}

void TestKontirPartnerNyomtatas::linesPageBreaks()
{
    QFETCH(int, extra);
    QFETCH(int, pages);

    // The rows a page holds when the totals still fit under them.
    int full = 1;
    // The capacity is measured from the layout, so a change of row height does not break the test.
    // If 30 rows fit and 31 do not, the loop stops at 30 and the cases print 1, 30 and 31 rows.
    while (report::layout(reports::KontirsorokNyomtatas(lineData(full + 1), fej())).pageCount() == 1) {
        ++full;
    }
    // A page that took hardly any rows would make the full page case say little, so a tiny
    // capacity counts as a failure.
    QVERIFY(full > 10);
    const int n = extra < 0 ? 1 : full + extra;
    int got = 0;
    const QString text = pdf(reports::KontirsorokNyomtatas(lineData(n), fej()), &got);
    QCOMPARE(got, pages);
    QVERIFY(text.contains(u"( %1 sor )"_s.arg(n)));
    QVERIFY(text.contains(u"1/%1 oldal"_s.arg(pages)));
    // One arg call fills both places, giving 2/2 for two pages. For a single page this is the same
    // label as in the line above.
    QVERIFY(text.contains(u"%1/%1 oldal"_s.arg(pages)));
    QCOMPARE(text.count(u"Összesen (bevétel-kiadás):"_s), 1);
    QCOMPARE(text.count(u"Iktatószám"_s), pages); // the headings on every page
    QVERIFY(text.contains(u"BIZ-%1"_s.arg(n)));
}

void TestKontirPartnerNyomtatas::summaryByTitleAndByGroup()
{
    reports::OsszesitoNyomtatasAdatok a;
    a.mod = reports::OsszesitoMod::Jogcim;
    a.nevFelirat = u"Jogcím neve"_s;
    a.sorok = {
        {11, u"ARU"_s, u"Áru értékesítés"_s, u"B"_s, Money::forint(39370), Money::forint(10630), Money::forint(50000)},
        {12, u"ANY"_s, u"Anyagbeszerzés"_s, u"K"_s, Money::forint(200000), {}, Money::forint(200000)}};
    reports::OsszesitoLekerdezes l;
    // Title rows hold unsigned amounts with their direction beside them, and the summing subtracts
    // the expense: 39 370 - 200 000 = -160 630 net and 50 000 - 200 000 = -150 000 gross.
    a.osszesen = reports::osszesitoOsszesites(a.sorok, l);
    int pages = 0;
    QList<QSizeF> sizes;
    a.szurt = true;
    a.leiras = januar;
    const QString text = pdf(reports::OsszesitoNyomtatas(a, fej()), &pages, &sizes);
    QCOMPARE(pages, 1);
    QVERIFY(sizes[0].width() < sizes[0].height()); // portrait
    for (const QString& s : {u"Jogcím szerinti összesítő lista"_s,
                             u"( 2 db )"_s,
                             u"Gyorskód"_s,
                             u"Jogcím neve"_s,
                             u"Pénzmozgás"_s,
                             u"ARU"_s,
                             u"Bevétel"_s,
                             u"Kiadás"_s,
                             u"Összesen:"_s,
                             u"-160 630"_s,
                             u"-150 000"_s,
                             u"1/1 oldal"_s}) {
        QVERIFY2(text.contains(s), qPrintable(s));
    }
    a.mod = reports::OsszesitoMod::Csoport;
    a.nevFelirat = u"Csoport neve"_s;
    a.sorok = {{1, u"1"_s, u"G1"_s, u"B"_s, Money::forint(31496), Money::forint(8504), Money::forint(40000)}};
    // The summing receives l, so its mode has to change with the printed one before the totals are
    // worked out again.
    l.mod = a.mod;
    a.osszesen = reports::osszesitoOsszesites(a.sorok, l);
    const QString groups = pdf(reports::OsszesitoNyomtatas(a, fej()));
    QVERIFY(groups.contains(u"Csoport szerinti összesítő lista"_s));
    QVERIFY(groups.contains(u"Csoport neve"_s));
    // The quick code and the direction describe a title, so the list by group must come out
    // without these two columns.
    QVERIFY(!groups.contains(u"Gyorskód"_s));
    QVERIFY(!groups.contains(u"Pénzmozgás"_s));
    QVERIFY(groups.contains(u"31 496"_s));
    QCOMPARE(groups.count(u"40 000"_s), 2); // the row and the total
}

void TestKontirPartnerNyomtatas::partnerTurnover()
{
    reports::PartnerForgNyomtatasAdatok a;
    a.tipus = u"B"_s;
    // Net, VAT and gross are the same for each partner while the last amount runs from 1 to 120,
    // so the two totals checked below differ and swapped columns would show.
    for (int i = 1; i <= 120; ++i) {
        a.sorok << reports::PartnerForgSor{
            i, u"Partner %1"_s.arg(i), Money::forint(100), Money::forint(27), Money::forint(127), Money::forint(i)};
    }
    a.osszesen = reports::partnerForgOsszesites(a.sorok);
    reports::NyomtatasFejlec f = fej();
    // A footer of 140 characters without a space offers no place to break; the page count and the
    // page labels must come out right beside it.
    f.lablec = QString(140, u'x');
    int pages = 0;
    const QString text = pdf(reports::PartnerForgNyomtatas(a, f), &pages);
    QCOMPARE(pages, 3);
    for (const QString& s : {u"Partnerforgalom - bejövő számlák"_s,
                             u"( 120 db )"_s,
                             u"Kód"_s,
                             u"Tart. (Ft)"_s,
                             u"Partner 120"_s,
                             u"Összesen:"_s,
                             u"15 240"_s, // 120 × 127
                             u"7 260"_s,  // 1 + ... + 120
                             u"1/3 oldal"_s,
                             u"3/3 oldal"_s}) {
        QVERIFY2(text.contains(s), qPrintable(s));
    }
    // The type changes the title and also the heading of the last amount, from Tart. to Kintlév.
    a.tipus = u"K"_s;
    a.sorok.resize(1);
    // Dropping rows does not touch the stored total, so it is summed again over the one partner
    // left.
    a.osszesen = reports::partnerForgOsszesites(a.sorok);
    const QString outgoing = pdf(reports::PartnerForgNyomtatas(a, fej()));
    QVERIFY(outgoing.contains(u"Partnerforgalom - kimenő számlák"_s));
    QVERIFY(outgoing.contains(u"Kintlév. (Ft)"_s));
}

void TestKontirPartnerNyomtatas::shadingStartsAgainOnEveryPage()
{
    const report::Document doc = report::layout(reports::KontirsorokNyomtatas(lineData(80), fej()));
    QVERIFY(doc.pageCount() >= 2);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const report::PageContent c = doc.pageContent(p);
        // The detail rows of the page, top to bottom, by their filing numbers (15 mm wide).
        QList<double> rowTops;
        for (const auto& t : c.texts) {
            bool number = false;
            // The order of the conditions matters, because toInt sets number before it is tested.
            // The width is needed too: the VAT of row 2 is 540 and would also pass as a number
            // above 500.
            if (t.lines.size() == 1 && t.lines[0].toInt(&number) > 500 && number && qAbs(t.rect.width() - 15) < 0.01) {
                rowTops << t.rect.top();
            }
        }
        // The rows are compared by index below, so they are put in order from the top and the
        // order of the page's texts does not matter.
        std::sort(rowTops.begin(), rowTops.end());
        // A page with one row would have no shaded row, and the checks below would prove nothing
        // about it.
        QVERIFY(rowTops.size() >= 2);
        QList<double> shadeTops;
        for (const auto& s : c.shades) {
            if (s.fill.isValid()) {
                shadeTops << s.rect.top();
            }
        }
        std::sort(shadeTops.begin(), shadeTops.end());
        // The 2nd, 4th, ... row of each page is shaded, the first never.
        QCOMPARE(shadeTops.size(), rowTops.size() / 2);
        // Shade i belongs to row 2i + 1, counted from 0: the first must start between the tops of
        // rows 0 and 1. With 25 rows on a page the integer division above expects 12 shades.
        for (int i = 0; i < shadeTops.size(); ++i) {
            QVERIFY(shadeTops[i] < rowTops[2 * i + 1] && shadeTops[i] > rowTops[2 * i]);
        }
    }
}

// Fonts in Qt need a GUI application, which this macro sets up when the GUI module is linked.
QTEST_MAIN(TestKontirPartnerNyomtatas)
#include "tst_kontirpartnernyomtatas.moc"
