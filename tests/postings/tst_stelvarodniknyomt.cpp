/*
 * Checks the printed cash book in two stages against sums taken straight from the postings table.
 * The first stage looks at the prepared rows: opening, month and closing rows, the carry-in and
 * the print order. The second lays out both sides, writes them as PDF files and reads them back by
 * position: words are gathered into lines by height, amounts are picked out by column, and the
 * sums are followed from page to page. prepare supplies the data for both stages, and the tests
 * share one company database, filled once in initTestCase.
 */
#include "cashbookfixture.h"
#include "common/amounts.h"
#include "db/db.h"
#include "pdftext.h"
#include "postingscompany.h"
#include "report/document.h"
#include "stelvarodniknyomtatas.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using postings::NyomtatottSorFajta;

namespace {

constexpr double leftMarginMm = 7;

// Turns millimetres inside the left margin into PDF points from the page edge, at 72 points to
// 25.4 mm. The right end of side A's last column, 196.0 mm, becomes (7 + 196) * 72 / 25.4, about
// 575.4 points.
double pt(double mm)
{
    return (leftMarginMm + mm) * 72.0 / 25.4;
}

struct Span
{
    double left;
    double right; // mm inside the margins
};

// Money columns of the two sides, left to right, with their MoneyColumn.
const std::vector<std::pair<int, Span>> aColumns = {{postings::Bevert, {112.2, 128.3}},
                                                    {postings::Bevegyeb1, {129.1, 145.2}},
                                                    {postings::Bevegyeb2, {146.1, 162.2}},
                                                    {postings::Bevafa, {163.0, 179.1}},
                                                    {postings::Bevetel, {179.9, 196.0}}};
// The order matters in both tables: pages() takes the last entry as the column that holds an
// amount on each row, and recognises rows by it. Some neighbours here are only 0.2 mm apart, about
// 0.57 points, so the tolerance of 0.5 points in Line::amount stays below the gap.
const std::vector<std::pair<int, Span>> bColumns = {{postings::Kiaanyag, {5.3, 26.2}},
                                                    {postings::Kiaszolg, {26.5, 47.4}},
                                                    {postings::Kiaber, {47.6, 68.5}},
                                                    {postings::Kiavallkiv, {68.8, 89.7}},
                                                    {postings::Kiaegyeb1, {90.0, 110.9}},
                                                    {postings::Kiaberuh, {111.1, 132.0}},
                                                    {postings::Kiaegyeb2, {132.3, 153.2}},
                                                    {postings::Kiaafa, {153.5, 174.4}},
                                                    {postings::Kiadas, {174.6, 195.5}}};

// One printed line, built by linesOf. y is the bottom edge of the first word put into it and does
// not move when others join; text() reads from left to right only because linesOf sorts the words
// at the end.
struct Line
{
    double y = 0;
    QList<testsupport::PdfWord> words;
    QString text() const
    {
        QStringList t;
        for (const auto& w : words) {
            t << w.text;
        }
        return t.join(u' ');
    }
    // The amount printed inside a column; none when the column is empty on this line.
    std::optional<qint64> amount(const Span& s) const
    {
        QString digits;
        for (const auto& w : words) {
            // A word counts only if it lies wholly inside the column, give or take half a point.
            // An amount with spaces between its thousands may arrive as several words: "1", "234"
            // and "567" are joined to 1234567.
            if (w.box.left() >= pt(s.left) - 0.5 && w.box.right() <= pt(s.right) + 0.5) {
                digits += w.text;
            }
        }
        digits.remove(QRegularExpression(u"[\\s\\x{00a0}]"_s));
        bool ok = false;
        // An empty column leaves an empty string, which does not convert, so the result is none
        // and not zero. A printed 0 does give 0.
        const qint64 v = digits.toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
};

QList<Line> linesOf(const QList<testsupport::PdfWord>& words)
{
    QList<Line> lines;
    for (const auto& w : words) {
        // Words of one line share their bottom within a fraction of a point; their tops
        // differ with accents and bold.
        auto it = lines.end();
        for (auto l = lines.begin(); l != lines.end(); ++l) {
            // A word joins the nearest line less than 0.8 points away, not the first one in reach.
            // With lines at 100.0 and 101.0, a word at 100.6 is 0.6 from one and 0.4 from the
            // other and goes to the second.
            if (qAbs(l->y - w.box.bottom()) < 0.8
                && (it == lines.end() || qAbs(l->y - w.box.bottom()) < qAbs(it->y - w.box.bottom()))) {
                it = l;
            }
        }
        if (it == lines.end()) {
            lines.append({w.box.bottom(), {w}});
        } else {
            it->words.append(w);
        }
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.y < b.y; });
    for (auto& l : lines) {
        std::sort(
            l.words.begin(), l.words.end(), [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
    }
    return lines;
}

struct Period
{
    QDate from;
    QDate to;
};

} // namespace

class TestStelvarodnikNyomt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void printedRows_data();
    void printedRows();
    void monthRowsAgainAfterASecondOk();
    void emptyPeriodGivesABlankReport();
    void pages_data();
    void pages();

private:
    // Prepares the rows of a period and adds the month rows, so the tests get the list in the form
    // in which both sides print it.
    postings::StelvarodnikNyomtatas prepare(const QDate& from, const QDate& to)
    {
        postings::PostingRegisterState st;
        st.datumtol = from;
        st.datumig = to;
        auto n = postings::StelvarodnikElokeszites(m_db, st, cashbook::registerRows(m_db, from, to), u"Próba Kft."_s);
        postings::HonapSorokBeszurasa(n);
        return n;
    }
    // Adds up a column of the postings table, independently of the code under test. column is
    // pasted into the statement, so it can be an expression such as bevetel - kiadas, while values
    // fill the question marks of where in order. coalesce gives 0 when no posting matches, and the
    // cast to text lets Money read the decimals without going through a floating-point number.
    Money sum(const QString& column, const QString& where, const QVariantList& values = {})
    {
        return Money::fromDecimalText(
            db::scalar(m_db, u"select coalesce(sum(%1), 0)::text from konyveles where "_s.arg(column) + where, values)
                .toString());
    }

    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
    QTemporaryDir m_dir;
};

void TestStelvarodnikNyomt::initTestCase()
{
    QVERIFY(openPostingsCompany(m_company, m_db));
    // The tests below add no postings of their own, so the year is filled once and not before each
    // test.
    cashbook::fillYear(m_db);
}

void TestStelvarodnikNyomt::cleanupTestCase()
{
    // The handle is a copy of the connection, so it is let go before the test database is
    // destroyed.
    m_db = QSqlDatabase();
    m_company.reset();
}

void TestStelvarodnikNyomt::printedRows_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("months");
    QTest::newRow("whole year") << QDate(2024, 1, 1) << QDate(2024, 12, 31)
                                << QStringList{u"2024. januárig összesen:"_s,
                                               u"2024. márciusig összesen:"_s,
                                               u"2024. áprilisig összesen:"_s,
                                               u"2024. májusig összesen:"_s,
                                               u"2024. júniusig összesen:"_s,
                                               u"2024. decemberig összesen:"_s};
    // The last month of a period gets no month row unless it is December: June is missing here,
    // while the whole year, which runs on, has it. For the same reason a period of March alone
    // expects no month row.
    QTest::newRow("second quarter") << QDate(2024, 4, 1) << QDate(2024, 6, 30)
                                    << QStringList{u"2024. áprilisig összesen:"_s, u"2024. májusig összesen:"_s};
    QTest::newRow("April to December") << QDate(2024, 4, 1) << QDate(2024, 12, 31)
                                       << QStringList{u"2024. áprilisig összesen:"_s,
                                                      u"2024. májusig összesen:"_s,
                                                      u"2024. júniusig összesen:"_s,
                                                      u"2024. decemberig összesen:"_s};
    QTest::newRow("March only") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QStringList{};
}

void TestStelvarodnikNyomt::printedRows()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, months);
    const auto n = prepare(from, to);
    const bool fromJan1 = from == QDate(2024, 1, 1);
    const bool toDec31 = to == QDate(2024, 12, 31);

    // The opening balances of the year: the places' own plus everything before 2024.
    const Money openP = Money::forint(150000) + sum(u"bevetel - kiadas"_s, u"pvagyb = 'P' and datum < '2024-01-01'"_s);
    const Money openB = Money::forint(2000000) + sum(u"bevetel - kiadas"_s, u"pvagyb = 'B' and datum < '2024-01-01'"_s);

    QStringList seenMonths;
    int openings = 0;
    int closings = 0;
    for (const auto& s : n.sorok) {
        if (s.fajta == NyomtatottSorFajta::Honap) {
            seenMonths << s.megnevezes;
            // Running totals from the carry-in to the month's end.
            QCOMPARE(s.datum, QDate(2024, s.datum.month(), 1).addMonths(1).addDays(-1));
            // The opening balances are added only for a period from 1 January, where the carry-in
            // is zero and they are rows of the period. In a later period the carry-in already
            // contains them, and adding them again would count them twice.
            const Money expected = n.athozat[postings::Bevetel] + (fromJan1 ? openP + openB : Money())
                                   + sum(u"bevetel"_s, u"datum >= ? and datum <= ?"_s, {from, s.datum});
            QCOMPARE(s.money[postings::Bevetel], expected);
        }
        openings += s.fajta == NyomtatottSorFajta::Nyito;
        if (s.fajta == NyomtatottSorFajta::Zaro) {
            ++closings;
            const QString kind = QString(s.pvagyb);
            // The closing balance of a place is its opening balance plus receipts less expenses
            // since 1 January. It stands on the expense side, in Kiadas and also in Kiaegyeb2.
            const Money expected = (kind == u"P"_s ? openP : openB)
                                   + sum(u"bevetel - kiadas"_s, u"pvagyb = ? and datum >= '2024-01-01'"_s, {kind});
            QCOMPARE(s.money[postings::Kiadas], expected);
            QCOMPARE(s.money[postings::Kiaegyeb2], expected);
        }
    }
    QCOMPARE(seenMonths, months);
    // One opening row for P and one for B, and likewise for the closing rows; a period that does
    // not touch that end of the year has none.
    QCOMPARE(openings, fromJan1 ? 2 : 0);
    QCOMPARE(closings, toDec31 ? 2 : 0);
    if (fromJan1) {
        QCOMPARE(n.sorok.first().fajta, NyomtatottSorFajta::Nyito);
        for (const Money& m : n.athozat) {
            QVERIFY(m.isZero());
        }
    } else {
        // Carry-in: the opening balances plus the year's postings before the period.
        QCOMPARE(n.athozat[postings::Bevetel],
                 openP + openB + sum(u"bevetel"_s, u"datum >= '2024-01-01' and datum < ?"_s, {from}));
        QCOMPARE(n.athozat[postings::Bevegyeb2],
                 openP + openB + sum(u"bevegyeb2"_s, u"datum >= '2024-01-01' and datum < ?"_s, {from}));
        // No opening balance is added here, unlike in Bevetel and Bevegyeb2 above. pages() relies
        // on this when it checks the final total of this column.
        QCOMPARE(n.athozat[postings::Kiaafa], sum(u"kiaafa"_s, u"datum >= '2024-01-01' and datum < ?"_s, {from}));
    }
    if (toDec31) {
        QCOMPARE(n.sorok.last().fajta, NyomtatottSorFajta::Zaro);
        // The two closing rows come last, so the December row is the third from the end.
        QCOMPARE(n.sorok[n.sorok.size() - 3].megnevezes, u"2024. decemberig összesen:"_s);
    }
    // Print order: date, then the day's own order, then the filing number.
    for (int i = 1; i < n.sorok.size(); ++i) {
        const auto& a = n.sorok[i - 1];
        const auto& b = n.sorok[i];
        // The last key is compared strictly too, so two neighbours that agree in date, order and
        // id would fail.
        QVERIFY(a.datum < b.datum
                || (a.datum == b.datum && (a.sorrend < b.sorrend || (a.sorrend == b.sorrend && a.id < b.id))));
    }
}

void TestStelvarodnikNyomt::monthRowsAgainAfterASecondOk()
{
    auto n = prepare(QDate(2024, 1, 1), QDate(2024, 12, 31));
    const auto once = n.sorok;
    // prepare has already inserted the month rows, so this is the second run on the same list. It
    // must neither add the rows again nor count the earlier ones into the sums, hence the
    // comparison of names and money row by row.
    postings::HonapSorokBeszurasa(n);
    QCOMPARE(n.sorok.size(), once.size());
    for (int i = 0; i < once.size(); ++i) {
        QCOMPARE(n.sorok[i].megnevezes, once[i].megnevezes);
        QCOMPARE(n.sorok[i].money, once[i].money);
    }
}

void TestStelvarodnikNyomt::emptyPeriodGivesABlankReport()
{
    auto n = prepare(QDate(2024, 8, 1), QDate(2024, 8, 31));
    QVERIFY(n.sorok.isEmpty());
    // A report without rows still has to give one page, with its heading, its period and a total
    // line.
    const report::Document a = report::layout(postings::StelvarodnikAOldal(n, {}, QColor(230, 230, 230), u"láb"_s));
    QCOMPARE(a.pageCount(), 1);
    const QString pdf = m_dir.filePath(u"ures.pdf"_s);
    QVERIFY(a.writePdf(pdf));
    const QString page = testsupport::pdfPageText(pdf, 1);
    QVERIFY(page.contains(u"Összesen:"_s));
    QVERIFY(page.contains(u"( 2024.08.01. - 2024.08.31. )"_s));
}

void TestStelvarodnikNyomt::pages_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("options");
    QTest::newRow("whole year") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << false;
    QTest::newRow("whole year, filing numbers and partners") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << true;
    QTest::newRow("second quarter") << QDate(2024, 4, 1) << QDate(2024, 6, 30) << true;
    QTest::newRow("April to December") << QDate(2024, 4, 1) << QDate(2024, 12, 31) << false;
    QTest::newRow("March only") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << true;
}

void TestStelvarodnikNyomt::pages()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, options);
    const auto n = prepare(from, to);
    postings::StelvarodnikBeallitas b;
    b.iktatoszam = options;
    b.partner = options;
    const QString footer = u"KALVORINTA Stelvarodnik 2.6.0.2650"_s;
    const report::Document a = report::layout(postings::StelvarodnikAOldal(n, b, QColor(220, 220, 220), footer));
    const report::Document bd = report::layout(postings::StelvarodnikBOldal(n, b, QColor(220, 220, 220), footer));
    // Page p of side A and page p of side B show the same rows, so both sides must break into the
    // same number of pages.
    QCOMPARE(a.pageCount(), bd.pageCount());
    const QString pdfA = m_dir.filePath(u"a.pdf"_s);
    const QString pdfB = m_dir.filePath(u"b.pdf"_s);
    QVERIFY(a.writePdf(pdfA));
    QVERIFY(bd.writePdf(pdfB));
    const int pages = a.pageCount();
    // The tag is compared as a whole, so the variant with filing numbers is not meant. Three pages
    // are needed to have one between the first and the last that both takes a carry-in and passes
    // one on.
    if (QTest::currentDataTag() == u"whole year"_s) {
        QVERIFY(pages >= 3);
    }

    std::array<qint64, postings::MoneyColumnCount> carried{};
    for (int i = 0; i < postings::MoneyColumnCount; ++i) {
        // Brings Money's units down to the whole numbers that amount() reads from the page. From
        // here on carried holds, for each money column, what the next page has to start with.
        carried[i] = n.athozat[i].units() / 10000;
    }
    for (int p = 1; p <= pages; ++p) {
        const QList<Line> la = linesOf(testsupport::pdfWords(pdfA, p));
        const QList<Line> lb = linesOf(testsupport::pdfWords(pdfB, p));
        const QString textA = testsupport::pdfPageText(pdfA, p);
        QVERIFY(textA.contains(u"STELVARODNIK"_s));
        QVERIFY(textA.contains(u"%1/A. oldal"_s.arg(p)));
        QVERIFY(testsupport::pdfPageText(pdfB, p).contains(u"%1/B. oldal"_s.arg(p)));
        QVERIFY(textA.contains(footer));

        // Where the carry lines stand on side A; side B's stand at the same heights.
        auto find = [](const QList<Line>& ls, const QString& start) -> const Line* {
            for (const Line& l : ls) {
                if (l.text().contains(start)) {
                    return &l;
                }
            }
            return nullptr;
        };
        const Line* in = find(la, u"Áthozat"_s);
        const Line* out = find(la, u"Átvitel a következő oldalra:"_s);
        // The search minds case, so the capital letter keeps the month rows, which say
        // "összesen:", from being taken for the total.
        const Line* total = find(la, u"Összesen:"_s);
        // Only the first page of a period from 1 January goes without a carry-in line; the opening
        // rows stand there instead.
        const bool firstWithout = p == 1 && from == QDate(2024, 1, 1);
        QCOMPARE(in == nullptr, firstWithout);
        if (in) {
            QVERIFY(in->text().startsWith(p == 1 ? u"Áthozat előző időszakról:"_s : u"Áthozat az előző oldalról:"_s));
        }
        QCOMPARE(out == nullptr, p == pages);
        QCOMPARE(total != nullptr, p == pages);
        const double top = in ? in->y : 0;
        // The checks above make sure that the last page has a total and each earlier page a
        // carry-out, so one of the two is there to mark the end of the rows.
        const double bottom = out ? out->y : total->y;

        auto lineAt = [](const QList<Line>& ls, double y) -> const Line* {
            for (const Line& l : ls) {
                if (qAbs(l.y - y) < 0.6) {
                    return &l;
                }
            }
            return nullptr;
        };
        // Each side's carry-in is what the page before carried out.
        auto checkCarry = [&](const QList<Line>& ls, const std::vector<std::pair<int, Span>>& cols, const Line* line) {
            // line comes from side A, and the height finds its counterpart on side B. A failed
            // check leaves only this lambda; it is still recorded as a failure of the test.
            const Line* l = lineAt(ls, line->y);
            QVERIFY(l);
            for (const auto& [c, span] : cols) {
                QVERIFY2(l->amount(span).value_or(-1) == carried[c],
                         qPrintable(l->text() + u" | "_s + QString::number(c) + u" "_s + QString::number(carried[c])));
            }
        };
        if (in) {
            checkCarry(la, aColumns, in);
            checkCarry(lb, bColumns, in);
        }

        std::array<qint64, postings::MoneyColumnCount> running = carried;
        QList<double> rowsA;
        QList<double> rowsB;
        for (const Line& l : la) {
            // A row lies between the carry lines and has an amount in the last column. On a page
            // without a carry-in top is 0, so there the amount alone keeps the heading out.
            if (l.y <= top + 0.6 || l.y >= bottom - 0.6 || !l.amount(aColumns.back().second)) {
                continue;
            }
            rowsA << l.y;
            const Line* lbRow = lineAt(lb, l.y);
            QVERIFY2(lbRow, qPrintable(u"no B row at the height of: "_s + l.text()));
            // Month rows repeat the sum so far, so they are compared and not added. From a
            // carry-in of 1000, rows of 200 and 300 must give a month row of 1500, and a further
            // 50 makes 1550. Opening and closing rows are added like postings.
            const bool month = l.text().contains(u"összesen:"_s);
            for (const auto& [c, span] : aColumns) {
                const qint64 v = l.amount(span).value_or(-1);
                if (month) {
                    QCOMPARE(v, running[c]);
                } else {
                    // A column that cannot be read counts as -1, so a missing amount shifts the
                    // sum and shows up in the next comparison.
                    running[c] += v;
                }
            }
            for (const auto& [c, span] : bColumns) {
                const qint64 v = lbRow->amount(span).value_or(-1);
                if (month) {
                    QCOMPARE(v, running[c]);
                } else {
                    running[c] += v;
                }
            }
            // Money stands flush right in its column, dates inside theirs.
            QVERIFY(l.words.last().box.right() <= pt(196.0) && l.words.last().box.right() >= pt(196.0) - 2);
            // Month and closing rows are left out because the second word is taken to be the date.
            if (!month && !l.text().contains(u"Záró"_s)) {
                QVERIFY(l.words[1].box.left() >= pt(5.0) && l.words[1].box.right() <= pt(21.9));
                QVERIFY(QDate::fromString(l.words[1].text, u"yyyy.MM.dd."_s).isValid());
            }
        }
        // Side B's rows are collected on their own, because the loop above only proves that each
        // row of A has a partner; an extra row on B shows in the counts.
        for (const Line& l : lb) {
            if (l.y > top + 0.6 && l.y < bottom - 0.6 && l.amount(bColumns.back().second)) {
                rowsB << l.y;
            }
        }
        QCOMPARE(rowsB.size(), rowsA.size());
        for (int i = 0; i < rowsA.size(); ++i) {
            QVERIFY(qAbs(rowsA[i] - rowsB[i]) < 0.6);
        }
        // This has to come before the two checks below, since checkCarry reads carried. The same
        // values are then expected as the carry-in of the next page.
        carried = running;
        // The carry-out and the total hold the running sums.
        checkCarry(la, aColumns, out ? out : total);
        checkCarry(lb, bColumns, out ? out : total);
    }
    // The total adds up to the period's postings from the carry-in (the yearly rows included).
    const qint64 expected = n.athozat[postings::Kiaafa].units() / 10000
                            + sum(u"kiaafa"_s, u"datum between ? and ?"_s, {from, to}).units() / 10000;
    QCOMPARE(carried[postings::Kiaafa], expected);
}

QTEST_MAIN(TestStelvarodnikNyomt)
#include "tst_stelvarodniknyomt.moc"
