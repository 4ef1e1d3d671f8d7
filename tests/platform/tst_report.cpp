/*
 * Builds small reports in memory, lays them out and checks where rows, headings, footers and
 * totals land. A Report holds sections made of bands over a TableSource; layout() or startLayout()
 * turns it into a Document, whose pages are read back as text, as placed content, as images or
 * from a written PDF. The expected breaks follow from millimetres: a portrait page has 281 mm
 * between its margins, and the bands use them up. Document counts pages from 0, while the PDF
 * helpers and page ranges count from 1. The font substitutions are installed once before the
 * tests, which share one temporary folder.
 */
#include "pdftext.h"
#include "report/document.h"
#include "report/fonts.h"
#include "report/report.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace report;

namespace {

// The default family is not expected on the machine itself; it is resolved through the
// substitutions that initTestCase installs.
QFont font(double pt, const QString& family = u"Palatino Linotype"_s)
{
    QFont f(family);
    f.setPointSizeF(pt);
    return f;
}

// The rectangle is in millimetres from the top left corner of the band the text belongs to, not of
// the page.
Text text(QRectF rect, TextFn fn, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    Text t;
    t.rect = rect;
    t.text = std::move(fn);
    t.font = font(9);
    t.alignment = align;
    return t;
}

// Rows "tétel N" with amount N; the page header prints the carry-in, the page footer the
// carry-out and the page number, the summary the total.
Report carryReport(int rows, double rowHeight = 6)
{
    auto src = std::make_shared<TableSource>();
    for (int i = 1; i <= rows; ++i) {
        src->append({u"tétel %1"_s.arg(i), i});
    }
    Report r;
    r.documentName = u"Próba lista"_s;
    // Sums the amounts over the whole report. The same variable serves the carry-in, the carry-out
    // and the total, read through pageStart, pageEnd and value.
    r.variables.push_back(
        {u"osszeg"_s, Reset::Report, 0, 0, [](const Context& c) { return c.source().value(c.row(), 1).toLongLong(); }});
    // Adds 1 for each row and starts again on each page, so in the page footer it is the number of
    // rows on that page.
    r.variables.push_back({u"lapon"_s, Reset::Page, 0, 0, [](const Context&) { return qint64(1); }});
    Section s;
    s.source = src;
    s.pageHeader.heightMm = 8;
    s.pageHeader.texts.push_back(
        text({0, 0, 190, 6}, [](const Context& c) { return u"Áthozat: %1"_s.arg(c.pageStart(u"osszeg"_s)); }));
    s.title.heightMm = 10;
    s.title.texts.push_back(text({0, 0, 190, 8}, Text::fixed(u"Próba lista címe"_s)));
    // The height comes from a function here, where the other reports set heightMm, so both ways of
    // sizing a row get used.
    s.detail.height = [rowHeight](const Context&) { return rowHeight; };
    s.detail.texts.push_back(text({0, 0, 100, 5}, Text::field(0)));
    s.detail.texts.push_back(text({100, 0, 40, 5}, Text::field(1), Qt::AlignRight | Qt::AlignTop));
    s.pageFooter.heightMm = 12;
    s.pageFooter.texts.push_back(text({0, 0, 190, 5}, [](const Context& c) {
        return u"Átvitel: %1 sorok: %2"_s.arg(c.pageEnd(u"osszeg"_s)).arg(c.value(u"lapon"_s));
    }));
    // The markers stand for the numbers in the fixed text. The page count is not known while the
    // first pages are laid out, so it has to be filled in later.
    s.pageFooter.texts.push_back(
        text({0, 6, 190, 5}, Text::fixed(u"Oldal: "_s + pageNumberMarker() + u"/"_s + pageCountMarker())));
    s.summary.heightMm = 8;
    s.summary.texts.push_back(
        text({0, 0, 190, 6}, [](const Context& c) { return u"Összesen: %1"_s.arg(c.value(u"osszeg"_s)); }));
    r.sections.push_back(std::move(s));
    return r;
}

// Returns the number after the label, or -1 if the label is not there. The figures compared in
// these tests are never negative, so -1 cannot pass for one of them.
qint64 capture(const QString& page, const QString& label)
{
    const auto m = QRegularExpression(QRegularExpression::escape(label) + u"\\s*(-?\\d+)"_s).match(page);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// Plain rows "sor N" of one height, "Oldal: p/n" in the footer.
Report rowsReport(int rows, double rowHeight = 10)
{
    // With the default row of 10 mm and the footer of 10 mm, 271 mm are left for rows on a
    // portrait page: 27 rows take 270 and the next one goes over. Several tests below count on
    // these 27.
    auto src = std::make_shared<TableSource>();
    for (int i = 1; i <= rows; ++i) {
        src->append({u"sor %1"_s.arg(i), i});
    }
    Report r;
    Section s;
    s.source = src;
    s.detail.heightMm = rowHeight;
    s.detail.texts.push_back(text({0, 0, 100, 5}, Text::field(0)));
    s.pageFooter.heightMm = 10;
    s.pageFooter.texts.push_back(
        text({0, 0, 190, 5}, Text::fixed(u"Oldal: "_s + pageNumberMarker() + u"/"_s + pageCountMarker())));
    r.sections.push_back(std::move(s));
    return r;
}

// The text is 5 mm high whatever the band's height, so a band of 0 mm can still print its text
// while taking no room.
Band fixedBand(double height, TextFn fn)
{
    Band b;
    b.heightMm = height;
    b.texts.push_back(text({0, 0, 150, 5}, std::move(fn)));
    return b;
}

// The page's lines with the page footer left out.
QStringList body(const Document& doc, int page)
{
    // Lines are told apart by their text, so a page footer must begin with "Oldal:" to be left out
    // here.
    QStringList lines = doc.pageText(page).split(u'\n');
    lines.removeIf([](const QString& l) { return l.startsWith(u"Oldal:"_s); });
    return lines;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void carryOversMatchAcrossPages();
    void pageNumbersAndRanges();
    void emptySourceGivesOnePage();
    void wrappedTextStretchesTheRow();
    void groupsResetAndBreak();
    void fontMapping_data();
    void fontMapping();
    void fontOverrideSparesDesignFonts();
    void failedWriteKeepsTheOldFile();
    void imageAndPdfBreakAlike();
    void shadingAndRulesPaint();
    void steppedLayoutPaintsTheSamePages();
    void headingsAndOuterGroupsOnEveryPage_data();
    void headingsAndOuterGroupsOnEveryPage();
    void tallBandContinuesOnTheNextPage();
    void tallTitleKeepsItsHeadingsUnderIt();
    void mixedOrientations();
    void summaryAtTheBottom_data();
    void summaryAtTheBottom();
    void groupHeaderKeptWithItsFirstRow();
    void perRowColourWeightAndPageRowNumber();

private:
    // Shared by all tests of the run, which is why the tests write under different file names.
    QTemporaryDir m_dir;
};

void TestReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to come before the first layout, because text is measured with the fonts found at that
    // time. QtTest calls initTestCase before the other slots.
    installFontSubstitutions();
}

void TestReport::carryOversMatchAcrossPages()
{
    // Page 1 holds 8 mm of header, 10 of title, 12 of footer and 41 rows of 6 mm, 276 in all; a
    // 42nd row would make it 282 of 281. Without the title a page takes 43 rows. So the 120 rows
    // split into 41, 43 and 36.
    const Document doc = layout(carryReport(120));
    QVERIFY(doc.pageCount() >= 3);
    const QString pdf = m_dir.filePath(u"carry.pdf"_s);
    QString error;
    QVERIFY2(doc.writePdf(pdf, {}, &error), qPrintable(error));
    QCOMPARE(testsupport::pdfPageCount(pdf), doc.pageCount());

    qint64 carried = 0;
    qint64 rowsSeen = 0;
    for (int p = 1; p <= doc.pageCount(); ++p) {
        const QString page = testsupport::pdfPageText(pdf, p);
        // Zero on the first page, afterwards what the page before printed as its carry-out. After
        // 41 rows that is 41 * 42 / 2 = 861.
        QCOMPARE(capture(page, u"Áthozat:"_s), carried);
        // The page's own rows add up to the difference.
        qint64 sum = 0;
        qint64 count = 0;
        const auto rows = QRegularExpression(u"tétel (\\d+)\\s+(\\d+)"_s).globalMatch(page);
        for (auto it = rows; it.hasNext();) {
            const auto m = it.next();
            // The row's number and its amount are the same value, so a description paired with
            // another row's amount shows up here.
            QCOMPARE(m.captured(1), m.captured(2));
            sum += m.captured(2).toLongLong();
            ++count;
        }
        QVERIFY(count > 0);
        const qint64 out = capture(page, u"Átvitel:"_s);
        QCOMPARE(out, carried + sum);
        // The row counter printed in the footer must match the rows found on the page, which fails
        // if it is reset too early or counts the row that moved to the next page.
        QCOMPARE(capture(page, u"sorok:"_s), count);
        carried = out;
        rowsSeen += count;
        QCOMPARE(page.contains(u"Próba lista címe"_s), p == 1);
    }
    QCOMPARE(rowsSeen, 120);
    // The last carry-out is the sum of 1 to 120, 7260, and the summary has to print the same
    // figure.
    QCOMPARE(carried, 120 * 121 / 2);
    QCOMPARE(capture(testsupport::pdfPageText(pdf, doc.pageCount()), u"Összesen:"_s), carried);
}

void TestReport::pageNumbersAndRanges()
{
    int before = 0;
    int after = 0;
    Report r = carryReport(120);
    // The callbacks refer to the local counters, so the document must not be printed after this
    // function ends.
    r.beforePrint = [&] { ++before; };
    r.afterPrint = [&] { ++after; };
    const Document doc = layout(r);
    QCOMPARE((before + after), 0); // laying out is not printing
    const int n = doc.pageCount();
    const QString pdf = m_dir.filePath(u"range.pdf"_s);
    QPageRanges ranges;
    ranges.addRange(2, 3);
    QVERIFY(doc.writePdf(pdf, ranges));
    // Called once for the whole write, although two pages are printed.
    QCOMPARE(before, 1);
    QCOMPARE(after, 1);
    QCOMPARE(testsupport::pdfPageCount(pdf), 2);
    // The PDF's first page is page 2 of the document. It keeps its own number and the full page
    // count, not the numbers within the range.
    QVERIFY(testsupport::pdfPageText(pdf, 1).contains(u"Oldal: 2/%1"_s.arg(n)));
    QVERIFY(testsupport::pdfPageText(pdf, 2).contains(u"Oldal: 3/%1"_s.arg(n)));
}

void TestReport::emptySourceGivesOnePage()
{
    // With no rows the title, the summary and the page footer still make a page, and the sum stays
    // at its starting value of 0.
    const Document doc = layout(carryReport(0));
    QCOMPARE(doc.pageCount(), 1);
    const QString pdf = m_dir.filePath(u"empty.pdf"_s);
    QVERIFY(doc.writePdf(pdf));
    const QString page = testsupport::pdfPageText(pdf, 1);
    QVERIFY(page.contains(u"Összesen: 0"_s));
    QVERIFY(page.contains(u"Oldal: 1/1"_s));
}

void TestReport::wrappedTextStretchesTheRow()
{
    const QString longText = u"Nagyon hosszú megnevezés, amely egy sorba semmiképpen sem fér bele, ezért több sorra "
                             u"törik, és a sor magasabb lesz tőle"_s;
    const double oneLine = textHeightMm(u"rövid"_s, font(9), 40);
    const double wrapped = textHeightMm(longText, font(9), 40);
    QVERIFY(wrapped >= 3 * oneLine - 1e-9);
    // The last argument switches wrapping off: the long text then counts as one line, however
    // narrow the 40 mm are.
    QCOMPARE(textHeightMm(longText, font(9), 40, false), oneLine);

    // The two reports differ in the stretch flag alone. Without it the 60 rows stay at 5 mm and
    // take 300 mm, two pages; with it each row grows to at least three lines of text.
    auto build = [&](bool stretch) {
        auto src = std::make_shared<TableSource>();
        for (int i = 0; i < 60; ++i) {
            src->append({longText});
        }
        Report r;
        Section s;
        s.source = src;
        s.detail.heightMm = 5;
        Text t = text({0, 0, 40, 5}, Text::field(0));
        t.wordWrap = true;
        t.stretch = stretch;
        s.detail.texts.push_back(t);
        r.sections.push_back(s);
        return layout(r);
    };
    const Document flat = build(false);
    const Document tall = build(true);
    QVERIFY(tall.pageCount() > flat.pageCount());
    // The whole text is on the page, line by line.
    const QString pdf = m_dir.filePath(u"wrap.pdf"_s);
    QVERIFY(tall.writePdf(pdf));
    // The lines of the wrapped text come back with line breaks between them. simplified() turns
    // these into single blanks, so the text can be compared with the unbroken original.
    const QString page = testsupport::pdfPageText(pdf, 1, false).simplified();
    QVERIFY2(page.contains(longText.simplified()), qPrintable(page.left(400)));
}

void TestReport::groupsResetAndBreak()
{
    auto src = std::make_shared<TableSource>();
    for (int month = 1; month <= 3; ++month) {
        for (int i = 0; i < 4; ++i) {
            // Each month has four rows of 10 times its number, so the group totals are 40, 80 and
            // 120. A month takes just 6 + 20 + 6 = 32 mm, so the page breaks come from
            // startNewPage and not from lack of room.
            src->append({month, 10 * month});
        }
    }
    Report r;
    r.variables.push_back(
        {u"havi"_s, Reset::Group, 0, 0, [](const Context& c) { return c.source().value(c.row(), 1).toLongLong(); }});
    Section s;
    s.source = src;
    Group g;
    g.key = [](const Context& c) { return c.source().value(c.row(), 0); };
    g.startNewPage = true;
    g.header.heightMm = 6;
    g.header.texts.push_back(text({0, 0, 100, 5}, [](const Context& c) {
        // The header is printed before the first row of its group is counted, so the row number
        // within the group is 0 there.
        return u"Hónap %1 (sor %2)"_s.arg(c.source().value(c.row(), 0).toInt()).arg(c.groupRowNumber(0));
    }));
    g.footer.heightMm = 6;
    // The footer must be evaluated before the group variable is reset for the next month,
    // otherwise it would print 0 or the next month's amount.
    g.footer.texts.push_back(
        text({0, 0, 100, 5}, [](const Context& c) { return u"Havi összesen: %1"_s.arg(c.value(u"havi"_s)); }));
    s.groups.push_back(g);
    s.detail.heightMm = 5;
    s.detail.texts.push_back(text({0, 0, 100, 5}, Text::field(1)));
    r.sections.push_back(s);

    const Document doc = layout(r);
    // Three months on three pages: the first group must not begin with a break, which would leave
    // an empty page in front.
    QCOMPARE(doc.pageCount(), 3);
    const QString pdf = m_dir.filePath(u"groups.pdf"_s);
    QVERIFY(doc.writePdf(pdf));
    for (int p = 1; p <= 3; ++p) {
        const QString page = testsupport::pdfPageText(pdf, p);
        QVERIFY(page.contains(u"Hónap %1 (sor 0)"_s.arg(p)));
        QCOMPARE(capture(page, u"Havi összesen:"_s), 40 * p);
    }
}

void TestReport::fontMapping_data()
{
    // The first column is the name a report asks for, the second the beginning of the font name
    // expected in the PDF.
    QTest::addColumn<QString>("windowsName");
    QTest::addColumn<QString>("pdfFont");
    QTest::newRow("Palatino Linotype") << u"Palatino Linotype"_s << u"P052"_s;
    QTest::newRow("Arial Narrow") << u"Arial Narrow"_s << u"NimbusSansNarrow"_s;
    QTest::newRow("Times New Roman") << u"Times New Roman"_s << u"LiberationSerif"_s;
    QTest::newRow("Calibri") << u"Calibri"_s << u"Carlito"_s;
    QTest::newRow("Garamond") << u"Garamond"_s << u"EBGaramond"_s;
}

void TestReport::fontMapping()
{
    QFETCH(QString, windowsName);
    QFETCH(QString, pdfFont);
    QVERIFY(isFontAvailable(windowsName));
    // The counterpart of the check above: a function that says yes to any name would pass that
    // one.
    QVERIFY(!isFontAvailable(u"Nincs Ilyen Betűtípus"_s));

    Report r;
    Section s;
    s.title.heightMm = 10;
    // The phrase has all the accented Hungarian letters. Reading it back from the PDF shows that
    // the replacement font has the glyphs and that they map back to the right characters.
    Text t = text({0, 0, 150, 8}, Text::fixed(u"Árvíztűrő tükörfúrógép"_s));
    t.font = font(10, windowsName);
    s.title.texts.push_back(t);
    r.sections.push_back(s);
    const QString pdf = m_dir.filePath(u"font.pdf"_s);
    QVERIFY(layout(r).writePdf(pdf));
    const QStringList fonts = testsupport::pdfFonts(pdf);
    // Compared by the beginning of the name, so a style added after the family, such as a regular
    // or bold suffix, does not matter.
    QVERIFY2(std::any_of(fonts.begin(), fonts.end(), [&](const QString& f) { return f.startsWith(pdfFont); }),
             qPrintable(fonts.join(u", "_s)));
    QVERIFY(testsupport::pdfPageText(pdf, 1).contains(u"Árvíztűrő tükörfúrógép"_s));
}

void TestReport::fontOverrideSparesDesignFonts()
{
    Report r;
    r.fontOverride = u"Calibri"_s;
    Section s;
    s.title.heightMm = 20;
    // Both texts ask for Times New Roman. The first must follow the report's override and the
    // second keeps its font, so the PDF has to hold one font of each kind.
    Text a = text({0, 0, 150, 8}, Text::fixed(u"felülírt"_s));
    a.font = font(10, u"Times New Roman"_s);
    Text b = text({0, 10, 150, 8}, Text::fixed(u"megtartott"_s));
    b.font = font(10, u"Times New Roman"_s);
    b.keepDesignFont = true;
    s.title.texts = {a, b};
    r.sections.push_back(s);
    const QString pdf = m_dir.filePath(u"override.pdf"_s);
    QVERIFY(layout(r).writePdf(pdf));
    const QStringList fonts = testsupport::pdfFonts(pdf);
    QVERIFY2(fonts.filter(u"Carlito"_s).size() == 1 && fonts.filter(u"LiberationSerif"_s).size() == 1,
             qPrintable(fonts.join(u", "_s)));
}

void TestReport::failedWriteKeepsTheOldFile()
{
    const QString pdf = m_dir.filePath(u"kept.pdf"_s);
    {
        // The block closes the file, so the old contents are on disk before the writes that are
        // meant to fail.
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    const Document doc = layout(carryReport(5));
    // A folder that does not exist and a read-only folder both fail without touching the file.
    QString error;
    QVERIFY(!doc.writePdf(m_dir.filePath(u"nincs/ilyen/mappa.pdf"_s), {}, &error));
    QVERIFY(!error.isEmpty());

    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Root may write into a folder without the write bit, so there the write would succeed. Trying
    // to create a file finds this out, and the checks that need a refusal are then left out.
    const bool rootCanWrite = QFile(m_dir.filePath(u"probe"_s)).open(QIODevice::WriteOnly);
    if (!rootCanWrite) {
        QVERIFY(!doc.writePdf(pdf, {}, &error));
    }
    // Write permission comes back because the later tests put their PDFs into this same folder.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    if (!rootCanWrite) {
        QCOMPARE(f.readAll(), QByteArray("old contents"));
    }
    // A page range outside the document writes nothing either.
    QPageRanges far;
    // Five rows make a single page, so page 99 selects nothing and the write has to report
    // failure.
    far.addPage(99);
    QVERIFY(!doc.writePdf(pdf, far, &error));
}

void TestReport::imageAndPdfBreakAlike()
{
    // The layout is fixed before any device is seen: painting at 72 dpi and at 300 dpi puts the
    // same last row on the first page.
    const Document doc = layout(carryReport(120));
    const QImage low = doc.pageImage(0, 72);
    const QImage high = doc.pageImage(0, 300);
    // A4 is 210 mm wide: 595.3 pixels at 72 dpi and 2480.3 at 300 dpi. One pixel is allowed for
    // rounding.
    QVERIFY(qAbs(low.width() - 210 / 25.4 * 72) <= 1);
    QVERIFY(qAbs(high.width() - 210 / 25.4 * 300) <= 1);
    QVERIFY(!low.isNull() && !high.isNull());
    // Something dark was painted (texts), the corner stays white.
    auto darkPixels = [](const QImage& img) {
        int dark = 0;
        // Looks at every second pixel in both directions, which is enough to find text and keeps
        // the loop short.
        for (int y = 0; y < img.height(); y += 2) {
            for (int x = 0; x < img.width(); x += 2) {
                dark += qGray(img.pixel(x, y)) < 128;
            }
        }
        return dark;
    };
    QVERIFY(darkPixels(low) > 0);
    QCOMPARE(high.pixel(0, 0), qRgb(255, 255, 255));
}

void TestReport::shadingAndRulesPaint()
{
    auto src = std::make_shared<TableSource>();
    for (int i = 0; i < 4; ++i) {
        src->append({i});
    }
    Report r;
    // The 10 mm margins give round positions: the four rows lie at 10 to 20, 20 to 30, 30 to 40
    // and 40 to 50 mm from the top of the page.
    r.page.marginsMm = QMarginsF(10, 10, 10, 10);
    Section s;
    s.source = src;
    s.detail.heightMm = 10;
    Shade shade;
    shade.rect = QRectF(0, 0, 100, 10);
    // rowNumber counts from 1, so rows 2 and 4 are shaded. An invalid colour means no shading.
    shade.fill = [](const Context& c) { return c.rowNumber() % 2 == 0 ? QColor(200, 200, 200) : QColor(); };
    s.detail.shades.push_back(shade);
    Rule rule;
    // Start and end are the same point; stretchToBand is what gives the rule its length, the
    // height of the row.
    rule.from = {150, 0};
    rule.to = {150, 0};
    rule.widthMm = 1;
    rule.stretchToBand = true;
    s.detail.rules.push_back(rule);
    r.sections.push_back(s);
    const QImage img = layout(r).pageImage(0, 254); // 10 pixels per mm
    // Takes positions in millimetres on the page, not in the band. The rule at 150 mm in the band
    // is therefore looked for at 160, and y = 15 is the middle of row 1.
    auto at = [&](double xMm, double yMm) { return qGray(img.pixel(int(xMm * 10), int(yMm * 10))); };
    QCOMPARE(at(50, 15), 255); // row 1 unshaded
    QVERIFY(at(50, 25) < 230); // row 2 shaded
    QCOMPARE(at(50, 35), 255);
    QVERIFY(at(50, 45) < 230);
    QVERIFY(at(160, 35) < 64); // the rule runs the whole row
    // The rows end at 50 mm, so 5 mm further down the rule must be over.
    QCOMPARE(at(160, 55), 255);
}

void TestReport::steppedLayoutPaintsTheSamePages()
{
    Report r = carryReport(200);
    const Document whole = layout(r);
    QVERIFY(whole.pageCount() >= 5);
    Document stepped = startLayout(r);
    // startLayout lays out no page by itself; the pages come from the calls to layoutPages.
    QCOMPARE(stepped.pageCount(), 0);
    QVERIFY(!stepped.isComplete());
    int steps = 0;
    // layoutPages returns true once the layout is complete. The loop body thus runs after each
    // call that leaves pages to do, and the page count grows by one each time.
    while (!stepped.layoutPages(1)) {
        ++steps;
        QCOMPARE(stepped.pageCount(), steps);
        // The page just laid out is there at once; only its page count is not known yet.
        const int last = stepped.pageCount() - 1;
        // Until the layout is complete the page count prints as "…". With the final count put in
        // its place, the text must equal that of the page laid out in one go.
        QCOMPARE(stepped.pageText(last).replace(u"/…"_s, u"/%1"_s.arg(whole.pageCount())), whole.pageText(last));
    }
    QCOMPARE(stepped.pageCount(), whole.pageCount());
    // Every page again, the early ones laid out anew from where they started.
    for (int p = 0; p < whole.pageCount(); ++p) {
        QCOMPARE(stepped.pageText(p), whole.pageText(p));
        QCOMPARE(stepped.pageImage(p, 60), whole.pageImage(p, 60));
    }
    const QString a = m_dir.filePath(u"whole.pdf"_s);
    const QString b = m_dir.filePath(u"stepped.pdf"_s);
    QVERIFY(whole.writePdf(a));
    QVERIFY(stepped.writePdf(b));
    // The text is compared and not the file, since a PDF also carries its time of creation.
    QCOMPARE(testsupport::pdfText(b), testsupport::pdfText(a));

    // A document written before its layout finished finishes it first.
    Document early = startLayout(r);
    // One page of at least five, so the document is surely unfinished when it is written.
    early.layoutPages(1);
    const QString c = m_dir.filePath(u"early.pdf"_s);
    QVERIFY(early.writePdf(c));
    QVERIFY(early.isComplete());
    QCOMPARE(testsupport::pdfText(c), testsupport::pdfText(a));
}

void TestReport::headingsAndOuterGroupsOnEveryPage_data()
{
    // Content 281 mm less the 10 mm footer: 271 mm. Headings, the two group headers and the
    // rows are 10 mm each: with 24 rows under the first inner header the page is full to
    // 270 mm, and what comes next opens page 2. It gets the headings and the headers of the
    // groups still open around it.
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("monthFooter");
    QTest::addColumn<bool>("yearFooter");
    QTest::addColumn<QStringList>("page2");
    // The second month's header opens page 2. The year is still open and prints its header again
    // above it, while "Hónap 2" must appear once and not as both a repeat and a first print.
    QTest::newRow("inner group header") << 30 << false << false
                                        << QStringList{u"Fejléc"_s, u"Év 2024"_s, u"Hónap 2"_s, u"sor 25"_s};
    // The footer of month 1 opens page 2. That month is ending, so its header is not repeated
    // above its own footer, but the year's is.
    QTest::newRow("inner group footer") << 30 << true << true
                                        << QStringList{
                                               u"Fejléc"_s, u"Év 2024"_s, u"Hónap 1 vége"_s, u"Hónap 2"_s, u"sor 25"_s};
    // The year itself is ending here, so neither group header returns: the column headings are
    // followed directly by the year's footer.
    QTest::newRow("outer group footer") << 24 << false << true
                                        << QStringList{u"Fejléc"_s, u"Év 2024 vége"_s, u"Összesen"_s};
    // No group is open any more when the summary is placed, so it stands right under the headings.
    QTest::newRow("summary") << 24 << false << false << QStringList{u"Fejléc"_s, u"Összesen"_s};
}

void TestReport::headingsAndOuterGroupsOnEveryPage()
{
    QFETCH(int, rows);
    QFETCH(bool, monthFooter);
    QFETCH(bool, yearFooter);
    QFETCH(QStringList, page2);
    auto src = std::make_shared<TableSource>();
    for (int i = 1; i <= rows; ++i) {
        // Rows 1 to 24 belong to month 1 and the rest to month 2. With 24 rows the second month
        // does not occur.
        src->append({u"sor %1"_s.arg(i), i <= 24 ? 1 : 2});
    }
    Report r;
    Section s;
    s.source = src;
    s.columnHeader = fixedBand(10, Text::fixed(u"Fejléc"_s));
    Group year;
    // A constant key never changes, so the year is one group around all the rows.
    year.key = [](const Context&) { return QVariant(2024); };
    year.reprintHeaderOnNewPage = true;
    year.header = fixedBand(10, Text::fixed(u"Év 2024"_s));
    if (yearFooter) {
        year.footer = fixedBand(10, Text::fixed(u"Év 2024 vége"_s));
    }
    Group month;
    month.key = [](const Context& c) { return c.source().value(c.row(), 1); };
    month.reprintHeaderOnNewPage = true;
    month.header =
        fixedBand(10, [](const Context& c) { return u"Hónap %1"_s.arg(c.source().value(c.row(), 1).toInt()); });
    if (monthFooter) {
        // The month is read through the current row. For "Hónap 1 vége" that must still be the
        // last row of the closing group, although the next row is already in month 2.
        month.footer = fixedBand(
            10, [](const Context& c) { return u"Hónap %1 vége"_s.arg(c.source().value(c.row(), 1).toInt()); });
    }
    s.groups = {year, month};
    s.detail = fixedBand(10, Text::field(0));
    s.summary = fixedBand(10, Text::fixed(u"Összesen"_s));
    s.pageFooter = fixedBand(10, Text::fixed(u"Oldal: "_s + pageNumberMarker()));
    r.sections.push_back(s);

    const Document doc = layout(r);
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(body(doc, 0).mid(0, 3), (QStringList{u"Fejléc"_s, u"Év 2024"_s, u"Hónap 1"_s}));
    QCOMPARE(body(doc, 0).last(), u"sor 24"_s);
    QCOMPARE(body(doc, 1).mid(0, page2.size()), page2);
}

void TestReport::tallBandContinuesOnTheNextPage()
{
    // A row whose note runs over two and a half pages, between two ordinary rows.
    QStringList note;
    for (int i = 1; i <= 150; ++i) {
        note << u"megjegyzés %1. sora"_s.arg(i);
    }
    auto src = std::make_shared<TableSource>();
    src->append({u"első"_s});
    // A single row: the 150 lines are one text with line breaks, so the layout has to divide the
    // band itself and not merely move rows.
    src->append({note.join(u'\n')});
    src->append({u"utolsó"_s});
    Report r;
    Section s;
    s.source = src;
    s.columnHeader = fixedBand(6, Text::fixed(u"Fejléc"_s));
    s.detail.heightMm = 6;
    Text t = text({10, 0, 150, 5}, Text::field(0));
    t.wordWrap = true;
    t.stretch = true;
    s.detail.texts.push_back(t);
    Rule side;
    side.from = {0, 0};
    side.to = {0, 0};
    // The side rule is as long as its band, so it has to be divided at the page ends along with
    // the text.
    side.stretchToBand = true;
    s.detail.rules.push_back(side);
    s.pageFooter = fixedBand(10, Text::fixed(u"Oldal: "_s + pageNumberMarker()));
    r.sections.push_back(s);

    const Document doc = layout(r);
    QVERIFY(doc.pageCount() >= 3);
    QStringList all;
    // 279 mm from the top of the page. No piece of a text or a rule may reach below this, apart
    // from the footer's own text.
    const double bottom = 297 - 8 - 10; // the footer's top
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList lines = body(doc, p);
        QCOMPARE(lines.first(), u"Fejléc"_s);
        // The headings stand first on each page and are dropped, so what is collected is the run
        // of detail lines across all pages.
        all += lines.mid(1);
        const PageContent c = doc.pageContent(p);
        for (const auto& text : c.texts) {
            if (!text.lines.first().startsWith(u"Oldal:"_s)) {
                QVERIFY2(text.rect.bottom() <= bottom + 1e-6, qPrintable(text.lines.join(u' ')));
            }
        }
        for (const auto& rule : c.rules) {
            // The larger of the two ends is the lower one, whichever way the line was drawn.
            QVERIFY(std::max(rule.line.y1(), rule.line.y2()) <= bottom + 1e-6);
        }
    }
    // Every line once, in order, nothing cut off at a page's foot.
    QCOMPARE(all, QStringList{u"első"_s} + note + QStringList{u"utolsó"_s});
    // The PDF reads the same.
    const QString pdf = m_dir.filePath(u"tall.pdf"_s);
    QVERIFY(doc.writePdf(pdf));
    const QString read = testsupport::pdfText(pdf, false);
    QVERIFY(read.indexOf(u"megjegyzés 149. sora"_s) > read.indexOf(u"megjegyzés 2. sora"_s));
    QVERIFY(read.contains(u"megjegyzés 150. sora"_s));
}

void TestReport::tallTitleKeepsItsHeadingsUnderIt()
{
    // A filter description longer than a page: the title continues, the headings follow it.
    QStringList filter;
    for (int i = 1; i <= 70; ++i) {
        filter << u"feltétel %1,"_s.arg(i);
    }
    Report r = rowsReport(3);
    // A reference into the report, so the changes below take effect in r itself.
    Section& s = r.sections.front();
    s.title.heightMm = 10;
    Text memo = text({0, 0, 190, 5}, Text::fixed(filter.join(u'\n')));
    memo.wordWrap = true;
    memo.stretch = true;
    s.title.texts.push_back(memo);
    s.columnHeader = fixedBand(6, Text::fixed(u"Fejléc"_s));
    const Document doc = layout(r);
    QCOMPARE(doc.pageCount(), 2);
    // The title fills the whole first page. The headings come after it, so they must not be
    // printed at the head or foot of that page.
    QVERIFY(!body(doc, 0).contains(u"Fejléc"_s));
    const QStringList second = body(doc, 1);
    // The title's last line, the headings and the first row follow each other directly, which
    // shows that the headings are neither printed above the rest of the title nor lost.
    QCOMPARE(second.mid(second.indexOf(u"feltétel 70,"_s), 3),
             (QStringList{u"feltétel 70,"_s, u"Fejléc"_s, u"sor 1"_s}));
    // Every filter line once, then the headings and the three rows.
    QCOMPARE(body(doc, 0).size() + second.size(), 70 + 1 + 3);
}

void TestReport::mixedOrientations()
{
    Report r = rowsReport(40);
    // A copy, so turning it to landscape leaves the first section as it is. The third section
    // below is again a copy of the portrait one.
    Section wide = r.sections.front();
    wide.orientation = QPageLayout::Landscape;
    r.sections.push_back(wide);
    r.sections.push_back(r.sections.front());
    Document doc = startLayout(r);
    // A page of the second section is laid out with the landscape page's height.
    doc.finishLayout();
    // Portrait pages take 27 rows, so 40 rows need two. A landscape page is 210 mm high, less 16
    // for margins and 10 for the footer: 184 mm take 18 rows, and 40 rows need three pages.
    QCOMPARE(doc.pageCount(), 2 + 3 + 2);
    const QList<QPageLayout::Orientation> want = {QPageLayout::Portrait,
                                                  QPageLayout::Portrait,
                                                  QPageLayout::Landscape,
                                                  QPageLayout::Landscape,
                                                  QPageLayout::Landscape,
                                                  QPageLayout::Portrait,
                                                  QPageLayout::Portrait};
    for (int p = 0; p < doc.pageCount(); ++p) {
        QCOMPARE(doc.orientation(p), want[p]);
        const QSizeF mm = doc.pageSizeMm(p);
        QCOMPARE(mm.width() > mm.height(), want[p] == QPageLayout::Landscape);
        QCOMPARE(doc.pageContent(p).sizeMm, mm);
        // The page number runs on through the sections and the count covers all of them, while the
        // rows start again at "sor 1" in each section.
        QVERIFY(doc.pageText(p).contains(u"Oldal: %1/7"_s.arg(p + 1)));
    }
    QCOMPARE(body(doc, 2).first(), u"sor 1"_s);
    QCOMPARE(body(doc, 4).last(), u"sor 40"_s);
    const QString pdf = m_dir.filePath(u"mixed.pdf"_s);
    QVERIFY(doc.writePdf(pdf));
    const QList<QSizeF> sizes = testsupport::pdfPageSizes(pdf);
    QCOMPARE(sizes.size(), 7);
    for (int p = 0; p < 7; ++p) {
        QCOMPARE(sizes[p].width() > sizes[p].height(), want[p] == QPageLayout::Landscape);
        // The PDF sizes are in points, 72 to the inch: the long side of A4 is 297 mm, or 841.9
        // points, in either orientation.
        QVERIFY(qAbs(std::max(sizes[p].width(), sizes[p].height()) - 297 / 25.4 * 72) < 1);
    }
}

void TestReport::summaryAtTheBottom_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // Ten rows end at 100 mm, far above the foot, so the summary has to be moved down and not just
    // put after the last row.
    QTest::newRow("room left on the last page") << 10 << 1;
    // 27 rows of 10 mm fill 270 of the 271 mm: the summary takes the foot of a page of its own.
    QTest::newRow("no room: a page of its own") << 27 << 2;
}

void TestReport::summaryAtTheBottom()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    Report r = rowsReport(rows);
    Section& s = r.sections.front();
    // A height of 0 keeps the rows at 27 to a page, yet the headings still print. They show that
    // the page holding nothing but the summary gets its headings too.
    s.columnHeader = fixedBand(0, Text::fixed(u"Fejléc"_s));
    s.summaryAtBottom = true;
    s.summary = fixedBand(12, Text::fixed(u"Összesen"_s));
    // The text ends at 7 + 5 = 12 mm, the very bottom of the band, so the bottom edge of the text
    // can be compared with the top of the footer.
    s.summary.texts.front().rect = QRectF(0, 7, 100, 5);
    const Document doc = layout(r);
    QCOMPARE(doc.pageCount(), pages);
    const PageContent c = doc.pageContent(pages - 1);
    const auto it =
        std::find_if(c.texts.begin(), c.texts.end(), [](const auto& t) { return t.lines.first() == u"Összesen"_s; });
    QVERIFY(it != c.texts.end());
    // Just above the footer: the page less its bottom margin and the footer's 10 mm.
    QVERIFY(qAbs(it->rect.bottom() - (297 - 8 - 10)) < 1e-6);
    QCOMPARE(body(doc, pages - 1).first(), u"Fejléc"_s);
}

void TestReport::groupHeaderKeptWithItsFirstRow()
{
    // 26 rows of 10 mm and a header of 10 mm: the second group's header would be the last
    // thing on page 1 (at 260 mm of 271); kept with its row it opens page 2.
    for (const bool keep : {false, true}) {
        auto src = std::make_shared<TableSource>();
        for (int i = 1; i <= 30; ++i) {
            src->append({u"sor %1"_s.arg(i), i <= 25 ? 1 : 2});
        }
        // Taken for its row band and page footer; the empty source is replaced by one with a group
        // column.
        Report r = rowsReport(0);
        Section& s = r.sections.front();
        s.source = src;
        Group g;
        g.key = [](const Context& c) { return c.source().value(c.row(), 1); };
        g.keepWithNext = keep;
        g.header =
            fixedBand(10, [](const Context& c) { return u"Csoport %1"_s.arg(c.source().value(c.row(), 1).toInt()); });
        s.groups = {g};
        const Document doc = layout(r);
        // The first group's header and its 25 rows end at 260 mm. The second header alone ends at
        // 270 and fits into 271, but with row 26 it would need 280, so keepWithNext sends both to
        // page 2.
        QCOMPARE(body(doc, 0).last(), keep ? u"sor 25"_s : u"Csoport 2"_s);
        QCOMPARE(body(doc, 1).first(), keep ? u"Csoport 2"_s : u"sor 26"_s);
    }
}

void TestReport::perRowColourWeightAndPageRowNumber()
{
    Report r = rowsReport(60);
    Section& s = r.sections.front();
    Text& t = s.detail.texts.front();
    t.text = [](const Context& c) {
        // The row's text and its number on the page are printed together, so one line shows both:
        // row 28 is the first on page 2.
        return u"%1 (%2. a lapon)"_s.arg(c.source().value(c.row(), 0).toString()).arg(c.pageRowNumber());
    };
    t.boldOf = [](const Context& c) { return c.source().value(c.row(), 1).toInt() % 5 == 0; };
    // An invalid colour leaves the text in its default colour, which the check below expects to be
    // black.
    t.colorOf = [](const Context& c) {
        return c.source().value(c.row(), 1).toInt() % 3 == 0 ? QColor(Qt::red) : QColor();
    };
    const Document doc = layout(r);
    // 60 rows at 27 to a page: 27, 27 and 6.
    QCOMPARE(doc.pageCount(), 3);
    // 27 rows a page: the counter starts again on every page.
    QVERIFY(doc.pageText(1).startsWith(u"sor 28 (1. a lapon)"_s));
    QVERIFY(doc.pageText(1).contains(u"sor 54 (27. a lapon)"_s));
    QVERIFY(doc.pageText(2).startsWith(u"sor 55 (1. a lapon)"_s));
    for (const auto& text : doc.pageContent(0).texts) {
        bool ok = false;
        // The second word is the row number, "5" in "sor 5 (5. a lapon)". In the footer it is
        // "1/3", which is no number, so that text is skipped.
        const int n = text.lines.first().section(u' ', 1, 1).toInt(&ok);
        if (!ok) {
            continue;
        }
        // Row 15 is both bold and red, row 5 just bold and row 3 just red, so the two functions
        // are seen to work independently and afresh for each row.
        QCOMPARE(text.font.bold(), n % 5 == 0);
        QCOMPARE(text.color, n % 3 == 0 ? QColor(Qt::red) : QColor(Qt::black));
    }
}

// Fonts and images need a GUI application, so this main function creates one, unlike a test that
// gets by with the core application.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
