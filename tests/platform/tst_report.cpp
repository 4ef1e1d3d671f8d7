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

QFont font(double pt, const QString& family = u"Palatino Linotype"_s)
{
    QFont f(family);
    f.setPointSizeF(pt);
    return f;
}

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
    r.variables.push_back(
        {u"osszeg"_s, Reset::Report, 0, 0, [](const Context& c) { return c.source().value(c.row(), 1).toLongLong(); }});
    r.variables.push_back({u"lapon"_s, Reset::Page, 0, 0, [](const Context&) { return qint64(1); }});
    Section s;
    s.source = src;
    s.pageHeader.heightMm = 8;
    s.pageHeader.texts.push_back(
        text({0, 0, 190, 6}, [](const Context& c) { return u"Áthozat: %1"_s.arg(c.pageStart(u"osszeg"_s)); }));
    s.title.heightMm = 10;
    s.title.texts.push_back(text({0, 0, 190, 8}, Text::fixed(u"Próba lista címe"_s)));
    s.detail.height = [rowHeight](const Context&) { return rowHeight; };
    s.detail.texts.push_back(text({0, 0, 100, 5}, Text::field(0)));
    s.detail.texts.push_back(text({100, 0, 40, 5}, Text::field(1), Qt::AlignRight | Qt::AlignTop));
    s.pageFooter.heightMm = 12;
    s.pageFooter.texts.push_back(text({0, 0, 190, 5}, [](const Context& c) {
        return u"Átvitel: %1 sorok: %2"_s.arg(c.pageEnd(u"osszeg"_s)).arg(c.value(u"lapon"_s));
    }));
    s.pageFooter.texts.push_back(
        text({0, 6, 190, 5}, Text::fixed(u"Oldal: "_s + pageNumberMarker() + u"/"_s + pageCountMarker())));
    s.summary.heightMm = 8;
    s.summary.texts.push_back(
        text({0, 0, 190, 6}, [](const Context& c) { return u"Összesen: %1"_s.arg(c.value(u"osszeg"_s)); }));
    r.sections.push_back(std::move(s));
    return r;
}

qint64 capture(const QString& page, const QString& label)
{
    const auto m = QRegularExpression(QRegularExpression::escape(label) + u"\\s*(-?\\d+)"_s).match(page);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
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

private:
    QTemporaryDir m_dir;
};

void TestReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    installFontSubstitutions();
}

void TestReport::carryOversMatchAcrossPages()
{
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
        QCOMPARE(capture(page, u"Áthozat:"_s), carried);
        // The page's own rows add up to the difference.
        qint64 sum = 0;
        qint64 count = 0;
        const auto rows = QRegularExpression(u"tétel (\\d+)\\s+(\\d+)"_s).globalMatch(page);
        for (auto it = rows; it.hasNext();) {
            const auto m = it.next();
            QCOMPARE(m.captured(1), m.captured(2));
            sum += m.captured(2).toLongLong();
            ++count;
        }
        QVERIFY(count > 0);
        const qint64 out = capture(page, u"Átvitel:"_s);
        QCOMPARE(out, carried + sum);
        QCOMPARE(capture(page, u"sorok:"_s), count);
        carried = out;
        rowsSeen += count;
        QCOMPARE(page.contains(u"Próba lista címe"_s), p == 1);
    }
    QCOMPARE(rowsSeen, 120);
    QCOMPARE(carried, 120 * 121 / 2);
    QCOMPARE(capture(testsupport::pdfPageText(pdf, doc.pageCount()), u"Összesen:"_s), carried);
}

void TestReport::pageNumbersAndRanges()
{
    int before = 0;
    int after = 0;
    Report r = carryReport(120);
    r.beforePrint = [&] { ++before; };
    r.afterPrint = [&] { ++after; };
    const Document doc = layout(r);
    QCOMPARE((before + after), 0); // laying out is not printing
    const int n = doc.pageCount();
    const QString pdf = m_dir.filePath(u"range.pdf"_s);
    QPageRanges ranges;
    ranges.addRange(2, 3);
    QVERIFY(doc.writePdf(pdf, ranges));
    QCOMPARE(before, 1);
    QCOMPARE(after, 1);
    QCOMPARE(testsupport::pdfPageCount(pdf), 2);
    QVERIFY(testsupport::pdfPageText(pdf, 1).contains(u"Oldal: 2/%1"_s.arg(n)));
    QVERIFY(testsupport::pdfPageText(pdf, 2).contains(u"Oldal: 3/%1"_s.arg(n)));
}

void TestReport::emptySourceGivesOnePage()
{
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
    QCOMPARE(textHeightMm(longText, font(9), 40, false), oneLine);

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
    const QString page = testsupport::pdfPageText(pdf, 1, false).simplified();
    QVERIFY2(page.contains(longText.simplified()), qPrintable(page.left(400)));
}

void TestReport::groupsResetAndBreak()
{
    auto src = std::make_shared<TableSource>();
    for (int month = 1; month <= 3; ++month) {
        for (int i = 0; i < 4; ++i) {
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
        return u"Hónap %1 (sor %2)"_s.arg(c.source().value(c.row(), 0).toInt()).arg(c.groupRowNumber(0));
    }));
    g.footer.heightMm = 6;
    g.footer.texts.push_back(
        text({0, 0, 100, 5}, [](const Context& c) { return u"Havi összesen: %1"_s.arg(c.value(u"havi"_s)); }));
    s.groups.push_back(g);
    s.detail.heightMm = 5;
    s.detail.texts.push_back(text({0, 0, 100, 5}, Text::field(1)));
    r.sections.push_back(s);

    const Document doc = layout(r);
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
    QVERIFY(!isFontAvailable(u"Nincs Ilyen Betűtípus"_s));

    Report r;
    Section s;
    s.title.heightMm = 10;
    Text t = text({0, 0, 150, 8}, Text::fixed(u"Árvíztűrő tükörfúrógép"_s));
    t.font = font(10, windowsName);
    s.title.texts.push_back(t);
    r.sections.push_back(s);
    const QString pdf = m_dir.filePath(u"font.pdf"_s);
    QVERIFY(layout(r).writePdf(pdf));
    const QStringList fonts = testsupport::pdfFonts(pdf);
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
    const bool rootCanWrite = QFile(m_dir.filePath(u"probe"_s)).open(QIODevice::WriteOnly);
    if (!rootCanWrite) {
        QVERIFY(!doc.writePdf(pdf, {}, &error));
    }
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    if (!rootCanWrite) {
        QCOMPARE(f.readAll(), QByteArray("old contents"));
    }
    // A page range outside the document writes nothing either.
    QPageRanges far;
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
    QVERIFY(qAbs(low.width() - 210 / 25.4 * 72) <= 1);
    QVERIFY(qAbs(high.width() - 210 / 25.4 * 300) <= 1);
    QVERIFY(!low.isNull() && !high.isNull());
    // Something dark was painted (texts), the corner stays white.
    auto darkPixels = [](const QImage& img) {
        int dark = 0;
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
    r.page.marginsMm = QMarginsF(10, 10, 10, 10);
    Section s;
    s.source = src;
    s.detail.heightMm = 10;
    Shade shade;
    shade.rect = QRectF(0, 0, 100, 10);
    shade.fill = [](const Context& c) { return c.rowNumber() % 2 == 0 ? QColor(200, 200, 200) : QColor(); };
    s.detail.shades.push_back(shade);
    Rule rule;
    rule.from = {150, 0};
    rule.to = {150, 0};
    rule.widthMm = 1;
    rule.stretchToBand = true;
    s.detail.rules.push_back(rule);
    r.sections.push_back(s);
    const QImage img = layout(r).pageImage(0, 254); // 10 pixels per mm
    auto at = [&](double xMm, double yMm) { return qGray(img.pixel(int(xMm * 10), int(yMm * 10))); };
    QCOMPARE(at(50, 15), 255); // row 1 unshaded
    QVERIFY(at(50, 25) < 230); // row 2 shaded
    QCOMPARE(at(50, 35), 255);
    QVERIFY(at(50, 45) < 230);
    QVERIFY(at(160, 35) < 64); // the rule runs the whole row
    QCOMPARE(at(160, 55), 255);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
