/*
 * Lays out the printed posting list, writes it to PDF and reads the words, their boxes and the
 * page pixels back to check what a reader would see. Rows come from small builders, and one fixed
 * header serves each printout. Each printing test follows the same path: fill the input, lay it
 * out, write a file into the shared temporary folder, then compare positions in points against
 * millimetre columns. The column width calculation is checked on its own, without a PDF.
 */
#include "common/amounts.h"
#include "konyveleslista.h"
#include "pdftext.h"
#include "report/document.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using postings::PostingRegisterRow;

namespace {

constexpr double marginMm = 8;

// Turns a column position, counted in millimetres from the left margin, into PDF points counted
// from the page edge. toPt(15) is (8 + 15) * 72 / 25.4, about 65.2 pt. The margin must match the
// one the layout uses, or the column checks look at the wrong place.
double toPt(double mm)
{
    return (marginMm + mm) * 72.0 / 25.4;
}

// A non-zero income decides the direction, and expense is then ignored; with income 0 the row is
// an expense. The id is repeated in the voucher, partner, event and note texts, so each row can be
// told apart on the page.
PostingRegisterRow posting(int id, int day, qint64 income, qint64 expense, const QString& event = {})
{
    PostingRegisterRow r;
    r.id = id;
    r.tipus = income ? u'B' : u'K';
    r.datum = QDate(2024, 3, day);
    r.bizonylatszam = u"BIZ-%1"_s.arg(id);
    r.ugyfelnev = u"Partner %1"_s.arg(id);
    r.megnevezes = event.isEmpty() ? u"Esemény %1"_s.arg(id) : event;
    r.megjegyzes = u"megjegyzés %1"_s.arg(id);
    r.pvagyb = u'P';
    if (income) {
        // The amount goes into a detail column and into the total column of its side, because
        // nothing here derives one from the other.
        r.money[postings::Bevert] = Money::forint(income);
        r.money[postings::Bevetel] = Money::forint(income);
    } else {
        r.money[postings::Kiaanyag] = Money::forint(expense);
        r.money[postings::Kiadas] = Money::forint(expense);
    }
    return r;
}

// Builds an opening row dated 1 January on the income side, or a closing row dated 31 December on
// the expense side. Any kind other than Opening is treated as closing.
PostingRegisterRow yearly(postings::RowKind kind, int id, qint64 amount)
{
    PostingRegisterRow r;
    r.kind = kind;
    r.id = id;
    const bool opening = kind == postings::RowKind::Opening;
    r.tipus = opening ? u'N' : u'Z';
    r.datum = opening ? QDate(2024, 1, 1) : QDate(2024, 12, 31);
    r.bizonylatszam = opening ? u"Nyitás"_s : u"Zárás"_s;
    r.megnevezes = opening ? u"Nyitó pénzkészlet (Pénztár)"_s : u"Záró pénzkészlet (Pénztár)"_s;
    r.pvagyb = u'P';
    if (opening) {
        r.money[postings::Bevegyeb2] = Money::forint(amount);
        r.money[postings::Bevetel] = Money::forint(amount);
    } else {
        r.money[postings::Kiaegyeb2] = Money::forint(amount);
        r.money[postings::Kiadas] = Money::forint(amount);
    }
    return r;
}

postings::KonyvelesListaFejlec header()
{
    postings::KonyvelesListaFejlec f;
    f.sor1 = u"Próba Kft."_s;
    f.sor2 = u"1234 Budapest, Fő utca 1."_s;
    f.nyomtatva = QDateTime(QDate(2024, 5, 6), QTime(7, 8));
    f.satirozas = QColor(200, 200, 200);
    f.lablec = u"KALVORINTA Stelvarodnik 2.6.0.2650"_s;
    return f;
}

} // namespace

class TestKonyvelesListaNyomt : public QObject
{
    Q_OBJECT

private slots:
    void widths_data();
    void widths();
    void titleAndFilterBlock_data();
    void titleAndFilterBlock();
    void yearlyRowsAndTotals();
    void shadingRestartsPerPage();
    void wrappedEventPushesTheAmountsDown();

private:
    QTemporaryDir m_dir;
};

void TestKonyvelesListaNyomt::widths_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<bool>("vat");
    QTest::addColumn<double>("event");
    QTest::addColumn<double>("noteWidth");
    QTest::newRow("both shown") << true << true << 60.1 << 76.2;
    // Hiding the VAT column frees 18.8 mm for whichever column ends beside it: the note grows from
    // 76.2 to 95.0, and without a note the event grows from 136.5 to 155.3.
    QTest::newRow("note only: to the VAT column's edge") << true << false << 60.1 << 95.0;
    QTest::newRow("VAT only: event to the note's edge") << false << true << 136.5 << 76.2;
    QTest::newRow("neither: event to the page edge") << false << false << 155.3 << 76.2;
}

void TestKonyvelesListaNyomt::widths()
{
    QFETCH(bool, note);
    QFETCH(bool, vat);
    QFETCH(double, event);
    QFETCH(double, noteWidth);
    const auto w = postings::KonyvelesListaSzelessegekSzamitasa(note, vat);
    // The widths are sums of doubles, so they are compared with a tolerance instead of for
    // equality.
    QVERIFY(qAbs(w.esemeny - event) < 1e-9);
    QVERIFY(qAbs(w.megjegyzes - noteWidth) < 1e-9);
}

void TestKonyvelesListaNyomt::titleAndFilterBlock_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<bool>("date");
    QTest::newRow("filtered, with date") << true << true;
    QTest::newRow("whole list, no date") << false << false;
}

void TestKonyvelesListaNyomt::titleAndFilterBlock()
{
    QFETCH(bool, filtered);
    QFETCH(bool, date);
    postings::KonyvelesListaBemenet in;
    for (int i = 1; i <= 3; ++i) {
        in.rows << posting(i, i, 1000 * i, 0);
    }
    in.szurt = filtered;
    // The filter texts are given in both data rows. Their absence from the unfiltered page
    // therefore depends on szurt and not on an empty list.
    in.szuresLeiras = {u"a könyvelés dátuma 2024.01.01. - 2024.12.31.,"_s, u"a partner neve: \"Kft\" ."_s};
    postings::KonyvelesListaBeallitas b;
    b.datum = date;
    const QString pdf = m_dir.filePath(u"cim.pdf"_s);
    QVERIFY(report::layout(postings::KonyvelesListaNyomtatas(in, b, header())).writePdf(pdf));
    const QString page = testsupport::pdfPageText(pdf, 1);
    QVERIFY(page.contains(u"Stelvarodnik tételek listája"_s));
    QVERIFY(page.contains(u"( 3 tétel )"_s));
    QVERIFY(page.contains(u"Próba Kft."_s));
    QVERIFY(page.contains(u"1234 Budapest, Fő utca 1."_s));
    // Comparing with the flag checks both directions: the text must be there when filtered and
    // must be missing otherwise.
    QCOMPARE(page.contains(u"Szűrőfeltételek:"_s), filtered);
    QCOMPARE(page.contains(u"a könyvelés dátuma 2024.01.01. - 2024.12.31.,"_s), filtered);
    QCOMPARE(page.contains(u"2024.05.06. 07:08"_s), date);
    QVERIFY(page.contains(u"1/1 oldal"_s));
    QVERIFY(page.contains(u"KALVORINTA Stelvarodnik 2.6.0.2650"_s));
    QCOMPARE(testsupport::pdfPageCount(pdf), 1);
}

void TestKonyvelesListaNyomt::yearlyRowsAndTotals()
{
    postings::KonyvelesListaBemenet in;
    in.rows << yearly(postings::RowKind::Opening, 98, 50000);
    for (int i = 1; i <= 4; ++i) {
        // Odd ids are income (1200 and 3600), even ids are expense (1400 and 2800).
        in.rows << posting(i, i, i % 2 ? 1200 * i : 0, i % 2 ? 0 : 700 * i);
    }
    in.rows << yearly(postings::RowKind::Closing, 99, 52600);
    // The input carries the column totals beside the rows, so they are summed here over all six
    // rows, opening and closing included.
    for (const auto& r : in.rows) {
        for (int c = 0; c < postings::MoneyColumnCount; ++c) {
            in.osszegek[c] += r.money[c];
        }
    }
    const QString pdf = m_dir.filePath(u"eves.pdf"_s);
    QVERIFY(report::layout(postings::KonyvelesListaNyomtatas(in, {}, header())).writePdf(pdf));
    const QString page = testsupport::pdfPageText(pdf, 1);
    QVERIFY(page.contains(u"( 6 tétel )"_s));
    const auto words = testsupport::pdfWords(pdf, 1);
    // The yearly rows show no filing number: nothing stands in the ID column on their line.
    for (const QString& name : {u"Nyitás"_s, u"Zárás"_s}) {
        auto it = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == name; });
        QVERIFY(it != words.end());
        for (const auto& w : words) {
            // Words whose bottoms differ by less than 0.8 pt count as standing on one line.
            if (qAbs(w.box.bottom() - it->box.bottom()) < 0.8) {
                QVERIFY2(w.box.left() > toPt(15), qPrintable(w.text));
            }
        }
    }
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(std::any_of(words.begin(), words.end(), [&](const auto& w) {
            return w.text == QString::number(i) && w.box.right() <= toPt(14.3) + 0.5;
        }));
    }
    // The totals line: income and expense totals include the yearly rows.
    auto total = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == u"(Ft):"_s; });
    QVERIFY(total != words.end());
    QString line;
    for (const auto& w : words) {
        if (qAbs(w.box.bottom() - total->box.bottom()) < 0.8) {
            line += w.text + u' ';
        }
    }
    // The extracted words are joined with plain blanks, so an amount grouped by no-break spaces
    // has to be converted before it can be found in the line.
    QVERIFY2(line.contains(common::OsszegFormazas(0, in.osszegek[postings::Bevetel]).replace(u'\u00a0', u' ')),
             qPrintable(line));
    QVERIFY(line.contains(common::OsszegFormazas(0, in.osszegek[postings::Kiadas]).replace(u'\u00a0', u' ')));
    QCOMPARE(in.osszegek[postings::Bevetel], Money::forint(50000 + 1200 + 3600));
}

void TestKonyvelesListaNyomt::shadingRestartsPerPage()
{
    postings::KonyvelesListaBemenet in;
    for (int i = 1; i <= 40; ++i) {
        // The day runs from 1 to 28, which keeps each date valid; 40 rows are enough to spill onto
        // a second page.
        in.rows << posting(i, 1 + i % 28, 100 * i, 0);
    }
    const report::Document doc = report::layout(postings::KonyvelesListaNyomtatas(in, {}, header()));
    QVERIFY(doc.pageCount() >= 2);
    const QString pdf = m_dir.filePath(u"satir.pdf"_s);
    QVERIFY(doc.writePdf(pdf));
    for (int p = 1; p <= 2; ++p) {
        // At 72 dpi one pixel is one point, so word boxes and toPt() can be used directly as pixel
        // positions. The image index starts at 0, the page number for the words at 1.
        const QImage img = doc.pageImage(p - 1, 72);
        // Entries of the page by their filing numbers, top to bottom.
        QList<double> tops;
        const auto words = testsupport::pdfWords(pdf, p);
        auto heading =
            std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == u"Iktatószám"_s; });
        QVERIFY(heading != words.end());
        for (const auto& w : words) {
            bool ok = false;
            w.text.toInt(&ok);
            // A number counts as a filing number only below the column heading and left of the ID
            // column's right edge, which keeps dates and amounts out.
            if (ok && w.box.top() > heading->box.bottom() && w.box.right() <= toPt(14.3) + 0.5) {
                tops << w.box.top();
            }
        }
        // The shading check relies on the index being the entry's place on the page, so the
        // positions must run from top to bottom.
        std::sort(tops.begin(), tops.end());
        QVERIFY(tops.size() >= 5);
        for (int i = 0; i < tops.size(); ++i) {
            // A point of the entry's second line left of the amounts, where no text stands.
            const QRgb px = img.pixel(int(toPt(15.8)), int(tops[i] + 14));
            // The fill colour from header() has grey value 200 and white paper 255, so 250
            // separates them.
            const bool shaded = qGray(px) < 250;
            // The first entry on each page is plain and the second shaded, whatever the row's
            // index in the whole list.
            QCOMPARE(shaded, i % 2 == 1);
        }
    }
}

void TestKonyvelesListaNyomt::wrappedEventPushesTheAmountsDown()
{
    postings::KonyvelesListaBemenet in;
    const QString longEvent = u"Irodaszer, nyomtatópapír és tisztítószer a raktár részére együtt"_s;
    in.rows << posting(1, 1, 1000, 0, longEvent) << posting(2, 2, 2000, 0);
    // With the note and the VAT date off the event has the room up to the page edge.
    for (const bool wide : {false, true}) {
        postings::KonyvelesListaBeallitas b;
        b.megjegyzes = !wide;
        const QString pdf = m_dir.filePath(u"wrap.pdf"_s);
        QVERIFY(report::layout(postings::KonyvelesListaNyomtatas(in, b, header())).writePdf(pdf));
        const auto words = testsupport::pdfWords(pdf, 1);
        auto first = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == u"Irodaszer,"_s; });
        // 1000 is printed in groups of three digits, so its last group comes back as a word of its
        // own.
        auto amount = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == u"000"_s; });
        auto last = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == u"együtt"_s; });
        QVERIFY(first != words.end() && amount != words.end() && last != words.end());
        // Lines are 4.2 mm apart, about 11.9 pt. The same top gives 0 + 1 = 1 line, a distance of
        // 11.9 pt gives 1 + 1 = 2.
        const int eventLines = qRound((last->box.top() - first->box.top()) / (4.2 * 72 / 25.4)) + 1;
        QCOMPARE(eventLines, wide ? 1 : 2);
        // The amounts stand under the event's last line.
        QVERIFY(amount->box.top() > last->box.bottom() - 1);
        QVERIFY(
            std::all_of(words.begin(), words.end(), [](const auto& w) { return w.box.right() <= toPt(281) + 0.5; }));
    }
}

// Layout and page images need fonts and QImage, hence the test main with a GUI application.
QTEST_MAIN(TestKonyvelesListaNyomt)
#include "tst_konyveleslistanyomt.moc"
