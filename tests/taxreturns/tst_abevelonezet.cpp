/*
 * Drives the VAT analytics window with keys and clicks and checks what the user sees, what is
 * stored and what is printed or exported. Each test fills a fresh company database through Books,
 * then calls fromMainMenu(), which opens the period dialog from the main window and hands the
 * dialog and the analytics window to the test's callbacks. The windows are modal, so handlers and
 * scripted answers must be in place before the key that needs them. init() fixes the day and
 * registers the launcher and openers; cleanup() takes them back.
 */
#include "abevelonezet.h"
#include "abevelonezetnyomt.h"
#include "abevfeladas.h"
#include "abevidoszak.h"
#include "afaanalnyomt.h"
#include "afakimutatasmeghiv.h"
#include "booksfixture.h"
#include "common/dates.h"
#include "common/settings.h"
#include "companyfixture.h"
#include "launchers.h"
#include "mainform.h"
#include "modaldriver.h"
#include "nyomtpreview.h"
#include "pdftext.h"
#include "printing/standinprinter.h"
#include "scripteddesktop.h"
#include "scriptedmessages.h"
#include "widgets/forintedit.h"
#include "windowfixture.h"
#include "xlsxcells.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;
using testsupport::ReadBook;
using testsupport::readBook;

// The analytics window as a bookkeeper meets it: from the main window's "ÁFA analitika"
// through the period dialog, the refund offer, the lines, the view, the search, the prints
// and the spreadsheet, and what it refuses to show.
class TestAbevElonezet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refundAtItsThreshold_data();
    void refundAtItsThreshold();
    void linesViewColoursAndSearch();
    void printsToPdf();
    void spreadsheetsReadBack();
    void engineErrorOpensNoWindow();
    void lostConnectionShowsNothing();
    void exportWindowByYear();

private:
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // From the main window's "Kimutatások" menu: the period dialog (set by dialog, then
    // F10), and then window in the analytics window, which it closes with Esc.
    void fromMainMenu(const std::function<void(TAbevIdoszakForm*)>& dialog,
                      const std::function<void(TAbevElonezetForm*)>& window);
    static QComboBox* combo(QWidget* w, const QString& name) { return child<QComboBox>(w, name); }
    // Moves the box with arrow keys, as a user would. The text must be in the list and the box
    // must react to keys, because the loops run until the index arrives. A failed check leaves
    // only this helper, and the calling test goes on.
    static void choose(QComboBox* c, const QString& text)
    {
        c->setFocus();
        const int target = c->findText(text);
        QVERIFY2(target >= 0, qPrintable(text));
        while (c->currentIndex() < target) {
            QTest::keyClick(c, Qt::Key_Down);
        }
        while (c->currentIndex() > target) {
            QTest::keyClick(c, Qt::Key_Up);
        }
    }
    // Empties the field before typing, so a value offered by the dialog does not mix with the new
    // one.
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // The frequency is set first because the period names depend on it: "Március" goes with
    // "Havi", "1. negyedév" with "Negyedéves". In the other order the period might not be in the
    // list.
    static void period(TAbevIdoszakForm* d, const QString& gyakorisag, const QString& idoszak)
    {
        choose(combo(d, u"ComboGyakorisag"_s), gyakorisag);
        choose(combo(d, u"ComboAfaidoszak"_s), idoszak);
    }
    // Searches only the rows the window shows now. Null therefore means a hidden or absent line,
    // which the refund test uses as its proof.
    static const AbevSor* sorByParancs(TAbevElonezetForm* w, const QString& parancs)
    {
        for (const AbevSor& s : w->sorok()->rows()) {
            if (s.parancs1 == parancs) {
                return &s;
            }
        }
        return nullptr;
    }
    // Gives the row within the current view, or -1 if the line is hidden. The number goes stale
    // when the view changes, so it is looked up again after each switch.
    static int rowOf(TAbevElonezetForm* w, const QString& bevallsor)
    {
        for (int r = 0; r < w->sorok()->rowCount(); ++r) {
            if (w->sorok()->rowAt(r).bevallsor == bevallsor) {
                return r;
            }
        }
        return -1;
    }
    // A pick from the pop-up menu the last key opened.
    static void pick(int index)
    {
        // The menu must already be open. It opens with no entry selected, so index 0 takes one
        // Down and index 1 takes two before Return.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (int i = 0; i <= index; ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    }

    // Deleted by hand in cleanup(), because it has to go between the books and the company
    // database.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<Books> m_books;
};

void TestAbevElonezet::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    // Each test gets its own company database, opened under the main connection's name so that the
    // program's windows work on it. The schema is checked before Books uses the connection.
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    m_books = std::make_unique<Books>(company());
    m_books->clear();
    // With the day fixed in May 2024, tests that choose only a month get the 2024 period, whatever
    // the real date is.
    common::setToday(QDate(2024, 5, 10));
    common::RegBeallitasIr(true, u"AblakMeret"_s, u"PreviewForm"_s, u"1000x700"_s);
    // Registers the menu launcher together with the openers of the analytics and export windows.
    // Tests may replace an opener; cleanup() clears them all.
    registerAfaKimutatas();
}

void TestAbevElonezet::cleanup()
{
    // An empty date ends the fixed day, so it does not reach the next test.
    common::setToday(QDate());
    setAbevElonezetMegnyito({});
    setAbevFeladasMegnyito({});
    launchers::remove(launchers::AfaAnalitika);
    // The order matters: the books use the connection held by the window fixture, and that
    // connection points at the company database, so the database goes last.
    m_books.reset();
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

// Runs one full round: main window, menu, period dialog, analytics window. An empty window
// callback means that the test expects no analytics window or watches for it itself.
void TestAbevElonezet::fromMainMenu(const std::function<void(TAbevIdoszakForm*)>& dialog,
                                    const std::function<void(TAbevElonezetForm*)>& window)
{
    TMainForm main;
    // Replaced with an empty function so that closing the main window does not end the test
    // program.
    main.endProgram = [](int) {};
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool opened = false;
    whenModal<TAbevIdoszakForm>([&](TAbevIdoszakForm* d) {
        opened = true;
        dialog(d);
        if (window) {
            // The analytics window opens from within the F10 key press below, which returns only
            // after that window has closed. Its handler therefore has to be set before the key is
            // sent.
            whenModal<TAbevElonezetForm>([&](TAbevElonezetForm* w) {
                window(w);
                // The callback may have closed the window already; Esc is sent only if it is still
                // open.
                if (w->isVisible()) {
                    QTest::keyClick(w, Qt::Key_Escape);
                }
                QVERIFY(!w->isVisible());
            });
        }
        QTest::keyClick(d, Qt::Key_F10);
        // The dialog can still be open here, for instance when the analytics was refused.
        // Rejecting it ends its modal loop and lets the test continue.
        if (d->isVisible()) {
            d->reject();
        }
    });
    // The click below opens the menu, which keeps control until it closes. The keys are queued
    // beforehand and are delivered from the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction()->text(), u"ÁFA analitika"_s);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    child<QToolButton>(&main, u"KimutBtn"_s)->click();
    // The dialog may open after the click has returned, so the flag is polled. It also makes the
    // test fail if the dialog never came.
    QTRY_VERIFY(opened);
}

void TestAbevElonezet::refundAtItsThreshold_data()
{
    QTest::addColumn<QString>("gyakorisag");
    QTest::addColumn<QString>("idoszak");
    QTest::addColumn<QString>("kovetkezo");
    QTest::addColumn<int>("osszeg");
    QTest::addColumn<bool>("kerdez");
    QTest::addColumn<bool>("igen");
    // The rows sit on both sides of each limit: 999 and 1000 for a month, 249 and 250 for a
    // quarter, 49 and 50 for a year. One flag tells whether the refund question comes, the other
    // whether it is answered with yes.
    QTest::newRow("monthly 999") << u"Havi"_s << u"Március"_s << u"Április"_s << 999 << false << false;
    QTest::newRow("monthly 1000 claimed") << u"Havi"_s << u"Március"_s << u"Április"_s << 1000 << true << true;
    QTest::newRow("monthly 1000 kept") << u"Havi"_s << u"Március"_s << u"Április"_s << 1000 << true << false;
    QTest::newRow("quarterly 249") << u"Negyedéves"_s << u"1. negyedév"_s << u"2. negyedév"_s << 249 << false << false;
    QTest::newRow("quarterly 250 claimed")
        << u"Negyedéves"_s << u"1. negyedév"_s << u"2. negyedév"_s << 250 << true << true;
    // A yearly return has no next period within its year. The empty text makes the second half of
    // the test move on to 2025 instead.
    QTest::newRow("yearly 49") << u"Éves"_s << u"Teljes év"_s << QString() << 49 << false << false;
    QTest::newRow("yearly 50 claimed") << u"Éves"_s << u"Teljes év"_s << QString() << 50 << true << true;
}

void TestAbevElonezet::refundAtItsThreshold()
{
    QFETCH(QString, gyakorisag);
    QFETCH(QString, idoszak);
    QFETCH(QString, kovetkezo);
    QFETCH(int, osszeg);
    QFETCH(bool, kerdez);
    QFETCH(bool, igen);
    ScriptedMessages msgs;
    // An answer is queued only where the question is due. In the other rows the test checks that
    // no message appeared.
    if (kerdez) {
        msgs.answerNext(igen ? platform::MessageService::Answer::Yes : platform::MessageService::Answer::No);
    }
    // Nothing in the books: the amount carried in is what the period carries on.
    bool shown = false;
    fromMainMenu(
        [&](TAbevIdoszakForm* d) {
            // Choosing the period comes first because the dialog fills in the carried amount for
            // the period chosen; the typed amount then replaces it.
            period(d, gyakorisag, idoszak);
            type(child<platform::ForintEdit>(d, u"elozoidoszakrol"_s), QString::number(osszeg));
        },
        [&](TAbevElonezetForm* w) {
            shown = true;
            const AbevSor* atviheto = sorByParancs(w, u"CALCVEGATVIHETO"_s);
            const AbevSor* vissza = sorByParancs(w, u"CALCVEGVISSZAIGENYELHETO"_s);
            if (igen) {
                // The claim moved to the reclaimable line; the carried line is empty and hidden.
                QVERIFY(!atviheto);
                QVERIFY(vissza);
                QCOMPARE(vissza->afa, common::Money::forint(osszeg));
                QCOMPARE(w->eredmeny(), 0);
            } else {
                QVERIFY(atviheto);
                QCOMPARE(atviheto->afa, common::Money::forint(osszeg));
                QVERIFY(!vissza);
                QCOMPARE(w->eredmeny(), osszeg);
            }
        });
    // The checks on the lines run inside a callback, so without this flag a window that never
    // opened would pass.
    QVERIFY(shown);
    if (kerdez) {
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown().first().caption, u"Figyelem"_s);
        QVERIFY(msgs.shown().first().text.startsWith(u"A visszaigényelhető ÁFA összege: "_s));
    } else {
        QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    }
    // The period is recorded with what it carries; the next period's dialog offers it.
    const int carried = igen ? 0 : osszeg;
    QCOMPARE(companyfixture::count(company(), u"select count(*) from bevallasok"_s), 1);
    QCOMPARE(db::scalar(company(), u"select elozoidoszak from bevallasok"_s).toInt(), carried);
    fromMainMenu(
        [&](TAbevIdoszakForm* d) {
            if (kovetkezo.isEmpty()) {
                // For the yearly rows the next period is the same choice one year later, so only
                // the year changes.
                choose(combo(d, u"ComboEv"_s), u"2025"_s);
            } else {
                // The dialog opens again on the period used last. Only the move to the following
                // period brings in the amount that the first round recorded.
                QCOMPARE(combo(d, u"ComboAfaidoszak"_s)->currentText(), idoszak);
                choose(combo(d, u"ComboAfaidoszak"_s), kovetkezo);
            }
            QCOMPARE(child<platform::ForintEdit>(d, u"elozoidoszakrol"_s)->decimalText(), QString::number(carried));
            // Esc leaves the dialog without starting the analytics, so the second round needs no
            // window callback.
            QTest::keyClick(d, Qt::Key_Escape);
        },
        {});
}

void TestAbevElonezet::linesViewColoursAndSearch()
{
    Books& b = *m_books;
    const int k27 = b.kulcs(u"27%"_s, 27);
    const int e = b.konyveles(u"E"_s, QDate(2024, 3, 5));
    b.konyvelesTetel(e, b.jogcim(u"2024"_s, u"07"_s), k27, u"1000000"_s, u"270000"_s);
    ScriptedMessages msgs;
    int shownLines = 0;
    fromMainMenu(
        [&](TAbevIdoszakForm* d) { period(d, u"Havi"_s, u"Március"_s); },
        [&](TAbevElonezetForm* w) {
            QCOMPARE(w->windowTitle(), u"ÁFA analitika"_s);
            QCOMPARE(w->felirat(), u"ÁFA analitika (2024.03.01. - 2024.03.31.)"_s);
            QVERIFY(child<QLabel>(w, u"AblakFejFelirat"_s)->text().contains(w->felirat()));
            auto* grid = child<QTableView>(w, u"wwDBGrid1"_s);
            QVERIFY(grid->hasFocus());
            QCOMPARE(combo(w, u"ComboNezet"_s)->currentText(), u"nullás sorok elrejtése"_s);
            // Kept outside the callback because the second opening compares its own row count with
            // it.
            shownLines = w->sorok()->rowCount();
            const int r07 = rowOf(w, u"07"_s);
            QVERIFY(r07 >= 0);
            QCOMPARE(w->sorok()->index(r07, 1).data().toString(), u"1 000 ezer"_s);
            QCOMPARE(w->sorok()->index(r07, 2).data().toString(), u"270 ezer"_s);
            QCOMPARE(rowOf(w, u"08"_s), -1);
            // The headings are grey, the selectable line is not.
            const int heading = w->sorok()->rowCount() - 1;
            QVERIFY(w->sorok()->rowAt(heading).fejlec());
            QCOMPARE(w->sorok()->index(heading, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
            QVERIFY(!w->sorok()->index(r07, 0).data(Qt::BackgroundRole).isValid());
            // A title click does not sort.
            QHeaderView* header = grid->horizontalHeader();
            // The click lands 20 pixels inside the first title and at half its height, away from
            // the border where a drag would resize the column.
            QTest::mouseClick(header->viewport(),
                              Qt::LeftButton,
                              {},
                              QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
            QCOMPARE(rowOf(w, u"07"_s), r07);
            QVERIFY(!child<QLabel>(w, u"SorrendLabel"_s)->isVisible());
            // Typing searches the names, whatever the column.
            grid->setFocus();
            grid->setCurrentIndex(w->sorok()->index(0, 0));
            auto* kereso = child<QLineEdit>(w, u"KeresoMezo"_s);
            QTest::keyClick(grid, Qt::Key_8);
            QVERIFY(kereso->hasFocus());
            QCOMPARE(grid->currentIndex().row(), rowOf(w, u"83"_s));
            QTest::keyClicks(kereso, u"4"_s);
            QCOMPARE(kereso->text(), u"84"_s);
            QCOMPARE(grid->currentIndex().row(), rowOf(w, u"84"_s));
            QCOMPARE(child<QLabel>(w, u"KeresesInfoLabel"_s)->text(), u"(A kereséshez csak kezdjen el gépelni!)"_s);
            // Return ends the search and gives the focus back to the grid, so the next keys are
            // typed there again.
            QTest::keyClick(child<QLineEdit>(w, u"KeresoMezo"_s), Qt::Key_Return);
            QVERIFY(grid->hasFocus());
            // In an amount column the box stays empty and read-only.
            grid->setCurrentIndex(w->sorok()->index(r07, 1));
            QTest::keyClicks(grid, u"1"_s);
            QVERIFY(child<QLineEdit>(w, u"KeresoMezo"_s)->isReadOnly());
            QCOMPARE(child<QLineEdit>(w, u"KeresoMezo"_s)->text(), QString());
            // Esc in the search box must only leave the search; the window itself stays open.
            QTest::keyClick(child<QLineEdit>(w, u"KeresoMezo"_s), Qt::Key_Escape);
            QVERIFY(w->isVisible());
            // The view of every line is stored.
            choose(combo(w, u"ComboNezet"_s), u"minden sor megjelenítése"_s);
            QVERIFY(w->sorok()->rowCount() > shownLines);
            // Lines are looked up again by code, because the switch to the full view has shifted
            // the row numbers.
            QVERIFY(rowOf(w, u"08"_s) >= 0);
            // Line 08 has no field for its tax: that cell is grey.
            QCOMPARE(w->sorok()->index(rowOf(w, u"08"_s), 2).data(Qt::BackgroundRole).value<QColor>(),
                     QColor(0xC0, 0xC0, 0xC0));
        });
    // The choice is read back from the stored settings, which is where the next opening takes it
    // from.
    QCOMPARE(common::RegBeallitasOlvas(true, u"ÁFA bevallás"_s, u"Összes sor látható"_s, QString()), u"1"_s);
    // The next opening starts on every line.
    fromMainMenu([&](TAbevIdoszakForm*) {},
                 [&](TAbevElonezetForm* w) {
                     QCOMPARE(combo(w, u"ComboNezet"_s)->currentIndex(), 1);
                     QVERIFY(w->sorok()->rowCount() > shownLines);
                 });
}

void TestAbevElonezet::printsToPdf()
{
    Books& b = *m_books;
    const int k27 = b.kulcs(u"27%"_s, 27);
    const int j07 = b.jogcim(u"2024"_s, u"07"_s);
    const int a = b.konyveles(u"E"_s, QDate(2024, 3, 25), 0, QDate(), u"P-A"_s);
    b.konyvelesTetel(a, j07, k27, u"1000"_s, u"270"_s);
    const int sz = b.szamla(u"K"_s, QDate(2024, 3, 20), QDate(), false, u"SZ-B"_s);
    b.szamlaTetel(sz, j07, k27, u"3000"_s, u"810"_s);
    // An invoice of April settled in March: the settlement counts in March.
    const int aprilis = b.szamla(u"K"_s, QDate(2024, 4, 2), QDate(), false, u"SZ-C"_s);
    b.szamlaTetel(aprilis, j07, k27, u"2000"_s, u"540"_s);
    // The settlement refers to the April invoice by its number. It brings that invoice's amounts
    // into March, while the invoice's own item stays out, as the check for SZ-C shows below.
    const int k = b.konyveles(u"K"_s, QDate(2024, 3, 28), aprilis, QDate(), u"P-K"_s);
    b.konyvelesTetel(k, j07, k27, u"2000"_s, u"540"_s);
    ScriptedMessages msgs;
    QTemporaryDir dir;
    printing::StandInPrinters printers(dir.path());
    fromMainMenu([&](TAbevIdoszakForm* d) { period(d, u"Havi"_s, u"Március"_s); },
                 [&](TAbevElonezetForm* w) {
                     auto* grid = child<QTableView>(w, u"wwDBGrid1"_s);
                     // The handlers are nested in the order in which the windows open: print
                     // dialog, then preview. Each is set before the key that opens its window, and
                     // F9 in the preview does the printing.
                     whenModal<TAbevElonezetNyomtForm>([](TAbevElonezetNyomtForm* p) {
                         QCOMPARE(p->windowTitle(), u"Összesített ÁFA analitika"_s);
                         whenModal<TPreviewForm>([](TPreviewForm* v) { QTest::keyClick(v, Qt::Key_F9); });
                         QTest::keyClick(p, Qt::Key_F10);
                     });
                     QTest::keyClick(grid, Qt::Key_F9);
                     // F9 on the grid opens the print menu; entry 0 is the summary and entry 1 the
                     // detailed list.
                     pick(0);
                     QTRY_COMPARE(printers.jobs().size(), 1);
                     // The print dialog and the preview must both be gone before the second print
                     // starts, or its keys would go to the wrong window.
                     QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == w);

                     whenModal<TAfaanalNyomtForm>([](TAfaanalNyomtForm* p) {
                         choose(combo(p, u"ListarendCombo"_s), u"Iktatószám"_s);
                         whenModal<TPreviewForm>([](TPreviewForm* v) { QTest::keyClick(v, Qt::Key_F9); });
                         QTest::keyClick(p, Qt::Key_F10);
                     });
                     // The closed dialogs may have left the window inactive, and the next F9
                     // relies on the grid having the focus.
                     w->activateWindow();
                     QVERIFY(QTest::qWaitForWindowActive(w));
                     QTest::keyClick(grid, Qt::Key_F9);
                     pick(1);
                     QTRY_COMPARE(printers.jobs().size(), 2);
                 });
    QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    const QString summary = testsupport::pdfText(printers.jobs()[0].pdf);
    QVERIFY(summary.contains(u"Összesített ÁFA analitika"_s));
    QVERIFY(summary.contains(u"(2024.03.01. - 2024.03.31.)"_s));
    QVERIFY(summary.contains(u"6 ezer"_s) && summary.contains(u"2 ezer"_s));
    // The printed summary hides empty lines just as the default view does.
    QVERIFY(!summary.contains(u"08. "_s));
    const QString detail = testsupport::pdfText(printers.jobs()[1].pdf);
    QVERIFY(detail.contains(u"Részletes ÁFA analitika"_s));
    // "Iktatószám": the invoice's item (no filing number) before the posting's.
    const qsizetype invoice = detail.indexOf(u"SZ-B"_s);
    const qsizetype posting = detail.indexOf(u"P-A"_s);
    const qsizetype settlement = detail.indexOf(u"P-K"_s);
    // A text that is not found gives -1, so this chain checks presence and order together: the
    // invoice first, then the posting, then the settlement.
    QVERIFY(invoice > 0 && posting > invoice && settlement > posting);
    QVERIFY(!detail.contains(u"SZ-C"_s));
    QVERIFY(detail.contains(u"Kimenő számla"_s) && detail.contains(u"Kim. szla. kiegy."_s));
    // The chosen sort order is stored for the next print.
    QCOMPARE(common::RegBeallitasOlvas(true, u"Nyomtatás"_s, u"Részletes ÁFA anal sorrend"_s, QString()),
             u"Iktatószám"_s);
}

void TestAbevElonezet::spreadsheetsReadBack()
{
    Books& b = *m_books;
    const int k27 = b.kulcs(u"27%"_s, 27);
    const int k18 = b.kulcs(u"18%"_s, 18);
    const int sz = b.szamla(u"K"_s, QDate(2024, 3, 20), QDate(), false, u"SZ-B"_s);
    b.szamlaTetel(sz, b.jogcim(u"2024"_s, u"07"_s), k27, u"3000"_s, u"810"_s);
    // Line 08 has no field for its tax: the spreadsheet still writes the item's tax.
    const int e = b.konyveles(u"E"_s, QDate(2024, 3, 8), 0, QDate(), u"P-8"_s);
    b.konyvelesTetel(e, b.jogcim(u"2024"_s, u"08"_s), k18, u"5000"_s, u"900"_s);
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    QTemporaryDir dir;
    printing::StandInPrinters printers(dir.path());
    const QString lines = dir.filePath(u"sorok.xlsx"_s);
    const QString detail = dir.filePath(u"reszletes.xlsx"_s);
    // The two save dialogs take their file names in this order: the view's lines first, the
    // detailed list second.
    desktop.answerNext(lines);
    desktop.answerNext(detail);
    // Only the first export asks whether to open the file, and the answer is no. The detailed
    // export opens its file without asking, so a single question is expected below.
    msgs.answerNo();
    fromMainMenu([&](TAbevIdoszakForm* d) { period(d, u"Havi"_s, u"Március"_s); },
                 [&](TAbevElonezetForm* w) {
                     auto* grid = child<QTableView>(w, u"wwDBGrid1"_s);
                     QTest::keyClick(grid, Qt::Key_X, Qt::AltModifier);
                     QTRY_COMPARE(desktop.dialogs().size(), 1);

                     // Row 3 is chosen so that the check after the export means something: the
                     // detailed export leaves the grid on its first row.
                     grid->setCurrentIndex(w->sorok()->index(3, 0));
                     whenModal<TAfaanalNyomtForm>([&](TAfaanalNyomtForm* p) {
                         auto* excel = child<QRadioButton>(p, u"RBExcel"_s);
                         excel->setFocus();
                         QTest::keyClick(excel, Qt::Key_Space);
                         QVERIFY(excel->isChecked());
                         QTest::keyClick(p, Qt::Key_F10);
                         // The file opened at once; the dialog stays for another output.
                         QCOMPARE(desktop.opened().size(), 1);
                         // The dialog does not close itself after writing the file, so the test
                         // has to press Esc.
                         QVERIFY(p->isVisible());
                         QTest::keyClick(p, Qt::Key_Escape);
                     });
                     QTest::keyClick(grid, Qt::Key_F9);
                     pick(1);
                     QTRY_COMPARE(desktop.dialogs().size(), 2);
                     QTRY_VERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == w);
                     QCOMPARE(grid->currentIndex().row(), 0);
                 });
    QCOMPARE(msgs.texts(), QStringList{u"Szeretné most megnyitni az XLS táblázatot?"_s});
    QVERIFY(desktop.dialogs()[0].startPath.endsWith(u"/ÁFA analitika (20240301 - 20240331).xlsx"_s));
    QVERIFY(desktop.dialogs()[1].startPath.endsWith(u"/Részletes ÁFA analitika (20240301 - 20240331).xlsx"_s));
    QCOMPARE(desktop.opened().first(), QUrl::fromLocalFile(detail));
    // Finds the first row whose column A starts with the text, or -1. In the detailed sheet the
    // first match is the line itself, because the items under it repeat its name.
    const auto rowOfText = [](const ReadBook& book, const QString& prefix) {
        for (int r = 1; r < 1000; ++r) {
            if (book.cells.value(u"A%1"_s.arg(r)).value.startsWith(prefix)) {
                return r;
            }
        }
        return -1;
    };

    // The lines of the view: in thousands, headings and sums bold, no totals.
    const ReadBook l = readBook(lines);
    QCOMPARE(l.cells["A1"].value, u"Megnevezés"_s);
    QCOMPARE(l.cells["B1"].value, u"Adó alapja"_s);
    QCOMPARE(l.cells["C1"].value, u"Adó összege"_s);
    QVERIFY(l.cells["A2"].value.startsWith(u"FIZETENDŐ"_s) && l.cells["A2"].bold && l.cells["C2"].bold);
    const int r07 = rowOfText(l, u"07. "_s);
    QVERIFY(r07 > 2 && !l.cells[u"A%1"_s.arg(r07)].bold);
    // Amounts are rounded to whole thousands: the base 3000 gives 3 and the tax 810 gives 1.
    QCOMPARE(l.cells[u"B%1"_s.arg(r07)].value, u"3"_s);
    QCOMPARE(l.cells[u"B%1"_s.arg(r07)].numberFormat, u"#,###0 [$ ezer]"_s);
    QCOMPARE(l.cells[u"C%1"_s.arg(r07)].value, u"1"_s);
    const int r08 = rowOfText(l, u"08. "_s);
    QCOMPARE(l.cells[u"B%1"_s.arg(r08)].value, u"5"_s);
    // A field the line does not have is left out of the sheet altogether; it is not written as
    // zero.
    QVERIFY(!l.cells.contains(u"C%1"_s.arg(r08)));
    const int r36 = rowOfText(l, u"36. "_s);
    QVERIFY(l.cells[u"A%1"_s.arg(r36)].bold && l.cells[u"B%1"_s.arg(r36)].bold);
    QVERIFY(rowOfText(l, u"09. "_s) < 0);
    // The row after the last heading is empty, which proves that no totals row follows.
    QVERIFY(!l.cells.contains(u"A%1"_s.arg(rowOfText(l, u"A BEVALLÁS RÉSZLETEZŐ"_s) + 1)));

    // The detailed sheet: A to K, each line and under it its items in forints.
    const ReadBook d = readBook(detail);
    const QStringList captions = {u"ÁFA bevallás sora"_s,
                                  u"Iktatószám"_s,
                                  u"ÁFA esed."_s,
                                  u"Bizonylatszám"_s,
                                  u"Partner neve"_s,
                                  u"Jogcím neve"_s,
                                  u"Típus"_s,
                                  u"ÁFA%"_s,
                                  u"Adó alapja"_s,
                                  u"Adó összege"_s,
                                  u"Tétel bruttó értéke"_s};
    for (int c = 0; c < captions.size(); ++c) {
        // The column letter is counted from A, so the eleven captions cover A1 to K1.
        const QString ref = QChar(u'A' + c) + u"1"_s;
        QCOMPARE(d.cells[ref].value, captions[c]);
        QVERIFY(d.cells[ref].bold);
    }
    const int d07 = rowOfText(d, u"07. "_s);
    // Reads a missing cell as an empty one. Where absence itself matters, the test asks contains()
    // instead.
    const auto cell = [&](char column, int row) { return d.cells.value(QChar(column) + QString::number(row)); };
    QCOMPARE(cell('I', d07).value, u"3"_s);
    QCOMPARE(cell('I', d07).numberFormat, u"#,###0 [$ ezer Ft]"_s);
    QCOMPARE(cell('J', d07).value, u"1"_s);
    // The invoice's item: no filing number, the VAT date as a date.
    QVERIFY(cell('A', d07 + 1).value.startsWith(u"07. "_s));
    QVERIFY(cell('B', d07 + 1).value.isEmpty());
    // Spreadsheet dates are day counts from 30 December 1899, so 20 March 2024 is stored as 45371
    // and turned into a date by its number format.
    QCOMPARE(cell('C', d07 + 1).value, QString::number(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 20))));
    QCOMPARE(cell('C', d07 + 1).numberFormat, u"yyyy.mm.dd."_s);
    QCOMPARE(cell('D', d07 + 1).value, u"SZ-B"_s);
    QCOMPARE(cell('G', d07 + 1).value, u"Kimenő számla"_s);
    QCOMPARE(cell('H', d07 + 1).value, u"27%"_s);
    QCOMPARE(cell('I', d07 + 1).value, u"3000"_s);
    QCOMPARE(cell('I', d07 + 1).numberFormat, u"#,###0 [$Ft]"_s);
    QCOMPARE(cell('J', d07 + 1).value, u"810"_s);
    // The gross value is the sum of the item's base and tax: 3000 and 810 give 3810.
    QCOMPARE(cell('K', d07 + 1).value, u"3810"_s);
    const int d08 = rowOfText(d, u"08. "_s);
    // The line itself has no tax cell, yet the item under it keeps its own 900, and its gross
    // value is 5000 plus 900.
    QVERIFY(!d.cells.contains(u"J%1"_s.arg(d08)));
    // A posting's filing number is the identifier that Books returned when it was created.
    QCOMPARE(cell('B', d08 + 1).value, QString::number(e));
    QCOMPARE(cell('D', d08 + 1).value, u"P-8"_s);
    QCOMPARE(cell('J', d08 + 1).value, u"900"_s);
    QCOMPARE(cell('K', d08 + 1).value, u"5900"_s);
    // The sum line is bold across the whole row, from A to K, while ordinary lines and their items
    // are not.
    const int d36 = rowOfText(d, u"36. "_s);
    QVERIFY(cell('A', d36).bold && cell('K', d36).bold);
    QVERIFY(!cell('A', d07).bold && !cell('D', d07 + 1).bold);
}

void TestAbevElonezet::engineErrorOpensNoWindow()
{
    Books& b = *m_books;
    // The name of this VAT rate has to appear in the error message, so the check below can tell
    // that the engine complained about this rate.
    const int rossz = b.kulcs(u"Nulla bruttó"_s, 0, false, true);
    const int e = b.konyveles(u"E"_s, QDate(2024, 3, 8), 0, QDate(), u"P-9"_s);
    b.konyvelesTetel(e, b.jogcim(u"2024"_s, u"07"_s), rossz, u"1000"_s, u"0"_s);
    ScriptedMessages msgs;
    int windows = 0;
    // The window must not appear, so the watcher would wait on after the test; setting the
    // returned flag stops it. It counts any window that does open.
    const auto stop = whenModal<TAbevElonezetForm>([&](TAbevElonezetForm*) { ++windows; }, 100);
    fromMainMenu([&](TAbevIdoszakForm* d) { period(d, u"Havi"_s, u"Március"_s); }, {});
    // Gives a window that opens late the time to show up before the watcher is stopped.
    QTest::qWait(200);
    *stop = true;
    QCOMPARE(windows, 0);
    QCOMPARE(msgs.texts().size(), 1);
    QVERIFY(msgs.texts().first().contains(u"„Nulla bruttó” ÁFA kulcs bruttósító"_s));
    // A refused run must leave nothing behind: no work tables and no recorded period.
    QVERIFY(!m_books->tablakVannak());
    QCOMPARE(companyfixture::count(company(), u"select count(*) from bevallasok"_s), 0);
}

void TestAbevElonezet::lostConnectionShowsNothing()
{
    // The connection breaks after the launcher's questions, as the engine starts.
    setAbevElonezetMegnyito([this](QWidget* parent, const AbevIdoszak& p) {
        db::AdatbazisKapcsolatokBontasa(testserver::maintenance(), m_company->name());
        AbevElonezetMegnyitas(parent, p);
    });
    ScriptedMessages msgs;
    int windows = 0;
    const auto stop = whenModal<TAbevElonezetForm>([&](TAbevElonezetForm*) { ++windows; }, 100);
    fromMainMenu([&](TAbevIdoszakForm* d) { period(d, u"Havi"_s, u"Március"_s); }, {});
    QTest::qWait(200);
    *stop = true;
    QCOMPARE(windows, 0);
    QVERIFY(!msgs.texts().isEmpty());
    // Only the first message is checked, because a lost connection may bring further ones after
    // it.
    QVERIFY(msgs.texts().first().startsWith(u"FIGYELEM! Megszakadt a hálózati kapcsolat a kiszolgálóval"_s));
    // These checks query the company through the same connection name, so the connection has to be
    // usable again by this point.
    QVERIFY(!m_books->tablakVannak());
    QCOMPARE(companyfixture::count(company(), u"select count(*) from bevallasok"_s), 0);
}

void TestAbevElonezet::exportWindowByYear()
{
    ScriptedMessages msgs;
    // The program's own registration: "Bevallás" opens the export window on the return.
    bool opened = false;
    // The handler waits for the real export window and closes it at once. Without the reject its
    // modal loop would hold up the analytics window behind it.
    whenModal<TAbevFeladasForm>([&](TAbevFeladasForm* e) {
        opened = true;
        QCOMPARE(e->windowTitle(), u"Adatok feladása ÁNYK programba"_s);
        e->reject();
    });
    fromMainMenu(
        [&](TAbevIdoszakForm* d) {
            // The year is chosen before the frequency and the month, because the kind of export
            // offered depends on the year.
            choose(combo(d, u"ComboEv"_s), u"2025"_s);
            period(d, u"Havi"_s, u"Március"_s);
        },
        [&](TAbevElonezetForm* w) { QTest::keyClick(w, Qt::Key_B, Qt::AltModifier); });
    QVERIFY(opened);
    // Without the export window the button does nothing.
    setAbevFeladasMegnyito({});
    fromMainMenu([&](TAbevIdoszakForm* d) { period(d, u"Havi"_s, u"Március"_s); },
                 [&](TAbevElonezetForm* w) { QVERIFY(!child<QAction>(w, u"FeladasAct"_s)->isEnabled()); });
    QStringList modes;
    // The recording opener opens nothing. It notes the mode, the heading and the year of each
    // request, so one line is added per export started.
    setAbevFeladasMegnyito(
        [&](QWidget*, const AbevFeladasKeres& k) { modes << k.FeladasMod + u' ' + k.felirat + u' ' + k.idoszak.ev; });
    // 2025 goes straight to the form-filling program.
    fromMainMenu(
        [&](TAbevIdoszakForm* d) {
            choose(combo(d, u"ComboEv"_s), u"2025"_s);
            period(d, u"Havi"_s, u"Március"_s);
        },
        [&](TAbevElonezetForm* w) {
            // With an opener registered again the action is enabled, and for 2025 Alt+B calls it
            // directly with mode Á.
            QVERIFY(child<QAction>(w, u"FeladasAct"_s)->isEnabled());
            QTest::keyClick(w, Qt::Key_B, Qt::AltModifier);
        });
    // 2026 asks which of the two.
    fromMainMenu(
        [&](TAbevIdoszakForm* d) {
            choose(combo(d, u"ComboEv"_s), u"2026"_s);
            period(d, u"Havi"_s, u"Március"_s);
        },
        [&](TAbevElonezetForm* w) {
            QTest::keyClick(w, Qt::Key_B, Qt::AltModifier);
            // The key press returns with the menu still open, so the entry can be picked right
            // here without a timer.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QCOMPARE(menu->objectName(), u"BevallasMenu"_s);
            QCOMPARE(menu->actions().value(1)->text(), u"Adatok feladása eÁFA rendszerbe"_s);
            // The second entry selects the eÁFA system, which the opener receives as mode E.
            pick(1);
        });
    // Exactly two requests are expected, in the order of the openings; the round with the disabled
    // button came before the recorder was set and adds nothing.
    QCOMPARE(modes,
             (QStringList{u"Á ÁFA analitika (2025.03.01. - 2025.03.31.) 2025"_s,
                          u"E ÁFA analitika (2026.03.01. - 2026.03.31.) 2026"_s}));
}

QTEST_MAIN(TestAbevElonezet)
#include "tst_abevelonezet.moc"
