/*
 * Drives the print preview and its print settings dialog as a user would, with keys and clicks,
 * and checks pages, zoom, jobs, PDF files and stored settings. A test calls preview(), which
 * queues a callback for the modal window and then opens it; the callback acts inside the running
 * window, and the test judges the returned result afterwards. Printers, file dialogs and message
 * boxes are replaced by scripted objects that must exist, with their answers queued, before the
 * preview opens. Settings, the output folder and the session are made anew around a test, so
 * nothing stored by one reaches the next.
 */
#include "common/settings.h"
#include "modaldriver.h"
#include "nyomtbeall.h"
#include "nyomtpreview.h"
#include "pdftext.h"
#include "printing/standinprinter.h"
#include "samplereport.h"
#include "scripteddesktop.h"
#include "scriptedmessages.h"
#include "session.h"
#include "tempsettings.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Settings section used for the stored values below. The button loop in
// everyButtonReadableOnA1024WideScreen hides this name with a local b of its own.
const QString b = u"Beállítások"_s;

QAction* action(QWidget* w, const QString& name)
{
    return child<QAction>(w, name);
}

// Keys reach the preview's shortcuts only while it is the active window again after a dialog.
void activate(QWidget* w)
{
    // At most 20 rounds, since a window system may ignore or delay a single request. The extra 20
    // ms lets pending focus events be handled before the state is looked at again.
    for (int i = 0; i < 20 && QApplication::activeWindow() != w; ++i) {
        w->activateWindow();
        QTest::qWaitForWindowActive(w);
        QTest::qWait(20);
    }
    // A failure here returns from this helper only; the calling test goes on with its next line.
    QVERIFY(QApplication::activeWindow() == w);
}

// A report whose rows take their time to lay out (about 3 s in all), so the preview is
// still laying out when the test looks.
report::Report slowReport(int rows = 30000)
{
    report::Report r = sampleReport(rows);
    // The height callback costs 100000 ns per row, so 30000 rows take 30000 × 0.1 ms = 3 s. It
    // spins on the clock because a sleep this short would be far less exact. The height itself is
    // the same 8.0 for any row, so page breaks stay predictable.
    r.sections.front().detail.height = [](const report::Context&) {
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < 100000) {
        }
        return 8.0;
    };
    return r;
}

} // namespace

// Qt Test calls the private slots by name: init() and cleanup() surround each test function and
// each data row, and a slot ending in _data supplies the rows for the function it is named after.
class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysTurnPagesAndZoomWithinLimits();
    void everyButtonReadableOnA1024WideScreen();
    void zoomIsRememberedPerOrientation();
    void printWithoutPrinterRefuses();
    void printedJobCountsAsPrinted();
    void failedJobIsNotPrinted();
    void rangeTwoToThreeThenAll();
    void copiesWithDuplex_data();
    void copiesWithDuplex();
    void extremeMarginsAsk_data();
    void extremeMarginsAsk();
    void marginChangeLaysOutAgain();
    void vanishedPrinterShowsAsDefault();
    void pdfNameIsCleaned();
    void firstPagesShowWhileTheRestIsLaidOut();
    void closingWhileLayingOutStopsTheLayout();
    void pdfWhileLayingOutHasEveryPage();

private:
    // Opens the preview of report like a print window, runs act inside it; the protocol's result.
    bool preview(report::Report r, const std::function<void(TPreviewForm*)>& act)
    {
        // Must be queued before Elonezet, which returns only once the preview has been dealt with.
        // Values the callback captures by reference are therefore filled in when preview()
        // returns.
        whenModal<TPreviewForm>([act](TPreviewForm* p) {
            // A failed check inside act leaves act alone, so control comes back here and the
            // window still gets closed.
            act(p);
            // Printing or Escape has already hidden the window; otherwise reject it, or the modal
            // call would not come to an end.
            if (p->isVisible()) {
                p->reject();
            }
        });
        // The report came by value, so a test can show the same report again after this move.
        return TPreviewForm::Elonezet(std::move(r));
    }

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed out by address through setSession(), so it has to stay alive until cleanup()
    // withdraws the pointer.
    Session m_session;
};

void TestPreview::init()
{
    // The temporary settings come first, because the window size written at the end of init() has
    // to land in them.
    m_settings = std::make_unique<TempSettings>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_session = Session();
    setSession(&m_session);
    // Small windows are fine here; the preview's minimum size needs no real screen.
    common::RegBeallitasIr(true, u"AblakMeret"_s, u"PreviewForm"_s, u"1100x700"_s);
}

void TestPreview::cleanup()
{
    // Withdraw the session pointer before the rest is torn down, then release in the reverse order
    // of init().
    setSession(nullptr);
    m_dir.reset();
    m_settings.reset();
}

void TestPreview::keysTurnPagesAndZoomWithinLimits()
{
    preview(sampleReport(100), [](TPreviewForm* p) {
        const int n = p->document().pageCount();
        // Two page-downs must be able to reach index 2, which takes at least three pages.
        QVERIFY(n >= 3);
        QCOMPARE(p->currentPage(), 0);
        QTest::keyClick(p, Qt::Key_PageDown);
        QTest::keyClick(p, Qt::Key_PageDown);
        QCOMPARE(p->currentPage(), 2);
        QTest::keyClick(p, Qt::Key_PageUp);
        QCOMPARE(p->currentPage(), 1);
        QTest::keyClick(p, Qt::Key_End);
        QCOMPARE(p->currentPage(), n - 1);
        // Paging past the end stays on the last page instead of wrapping round.
        QTest::keyClick(p, Qt::Key_PageDown);
        QCOMPARE(p->currentPage(), n - 1);
        QTest::keyClick(p, Qt::Key_Home);
        QCOMPARE(p->currentPage(), 0);
        // The label counts from 1 while currentPage() counts from 0.
        QCOMPARE(child<QLabel>(p, u"oldalLabel"_s)->text(), u"1. oldal / %1"_s.arg(n));

        QCOMPARE(p->zoom().szazalek, 100);
        const double at100 = p->dotsPerMm();
        // One step is ten points, 100 to 110, and switches the mode to a free percentage. The two
        // minus keys then go 110, 100, 90; they are sent as keypad keys, while the loop further
        // down uses the plain key.
        QTest::keyClick(p, Qt::Key_Plus);
        QCOMPARE(int(p->zoom().mod), int(common::ElonezetZoom::Szazalek));
        QCOMPARE(p->zoom().szazalek, 110);
        QVERIFY(p->dotsPerMm() > at100);
        QTest::keyClick(p, Qt::Key_Minus, Qt::KeypadModifier);
        QTest::keyClick(p, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(p->zoom().szazalek, 90);
        // From 90 the limit of 500 is 41 steps of ten away, so 60 calls run well into it and must
        // stop there.
        for (int i = 0; i < 60; ++i) {
            p->Nagyitas();
        }
        QCOMPARE(p->zoom().szazalek, 500);
        // From 500 down to 10 takes 49 steps; the remaining ones must change nothing.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(p, Qt::Key_Minus);
        }
        QCOMPARE(p->zoom().szazalek, 10);
        QTest::keyClick(p, Qt::Key_H, Qt::AltModifier);
        QCOMPARE(int(p->zoom().mod), int(common::ElonezetZoom::EgeszOldal));
        QTest::keyClick(p, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(int(p->zoom().mod), int(common::ElonezetZoom::OldalSzelesseg));
    });
}

void TestPreview::everyButtonReadableOnA1024WideScreen()
{
    preview(sampleReport(5), [](TPreviewForm* p) {
        // Leave any maximized state first, as the requested size would not take effect in it.
        p->showNormal();
        p->resize(1024, 700);
        const auto buttons = p->findChildren<QToolButton*>();
        for (QToolButton* b : buttons) {
            if (b->isVisible() && b->property("shapeButton").toBool()) {
                // The layout may follow the resize a little later, so the width is polled. On
                // failure the message gives the first line of the button's text and both widths.
                QTRY_VERIFY2(b->width() >= b->sizeHint().width(),
                             qPrintable(u"%1: %2 < %3"_s.arg(b->text().section(u'\n', 0, 0))
                                            .arg(b->width())
                                            .arg(b->sizeHint().width())));
            }
        }
        // The help button stands in the header band.
        QCOMPARE(child<QToolButton>(p, u"SugoBtn"_s)->text(), u"Segítség [F1]"_s);
    });
}

void TestPreview::zoomIsRememberedPerOrientation()
{
    preview(sampleReport(5), [](TPreviewForm* p) {
        // Three steps from 100 give the 130 that is read back below.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(p, Qt::Key_Plus);
        }
        QTest::keyClick(p, Qt::Key_Escape);
    });
    // Mode and percentage are stored under separate names, with the orientation as a suffix. They
    // are read after the preview has closed.
    QCOMPARE(common::RegBeallitasOlvas(true, b, u"PreviewForm Zoomsetting (ALLO)"_s, {}), u"zsPercentage"_s);
    QCOMPARE(common::RegBeallitasOlvas(true, b, u"PreviewForm ZoomPercentage (ALLO)"_s, {}), u"130"_s);

    report::Report wide = sampleReport(5);
    wide.page.orientation = QPageLayout::Landscape;
    preview(wide, [](TPreviewForm* p) {
        // The landscape page still starts at its own default, untouched by the 130 stored a moment
        // ago.
        QCOMPARE(int(p->zoom().mod), int(common::ElonezetZoom::Szazszazalek));
        QTest::keyClick(p, Qt::Key_H, Qt::AltModifier);
        QTest::keyClick(p, Qt::Key_Escape);
    });
    // The whole-page mode chosen for landscape must not have overwritten the other orientation's
    // 130 percent.
    preview(sampleReport(5), [](TPreviewForm* p) {
        QCOMPARE(int(p->zoom().mod), int(common::ElonezetZoom::Szazalek));
        QCOMPARE(p->zoom().szazalek, 130);
    });
    preview(wide, [](TPreviewForm* p) { QCOMPARE(int(p->zoom().mod), int(common::ElonezetZoom::EgeszOldal)); });
}

void TestPreview::printWithoutPrinterRefuses()
{
    // The empty list means no printer is installed.
    printing::StandInPrinters none(m_dir->path(), {});
    ScriptedMessages msgs;
    const bool printed = preview(sampleReport(5), [&](TPreviewForm* p) {
        QTest::keyClick(p, Qt::Key_F9);
        // The refusal keeps the preview open with printing still enabled. It is then closed by
        // preview() itself, hence the false result.
        QVERIFY(p->isVisible());
        QVERIFY(action(p, u"NyomtatasAct"_s)->isEnabled());
    });
    QVERIFY(!printed);
    QCOMPARE(msgs.texts(), QStringList{u"Ez a funkció jelenleg nem használható, mert nincs nyomtató telepítve!"_s});
}

void TestPreview::printedJobCountsAsPrinted()
{
    printing::StandInPrinters printers(m_dir->path());
    // Shared counters, because the report holding them is passed on by value and the test still
    // has to see the counts.
    auto before = std::make_shared<int>(0);
    auto after = std::make_shared<int>(0);
    const bool printed = preview(sampleReport(100, before, after), [](TPreviewForm* p) {
        QTest::keyClick(p, Qt::Key_F9);
        QVERIFY(!p->isVisible());
    });
    QVERIFY(printed);
    QCOMPARE(printers.jobs().size(), 1);
    const auto& job = printers.jobs().first();
    QCOMPARE(job.printer, u"Próba nyomtató"_s);
    QCOMPARE(job.settings.copies, 1);
    // No range was chosen, so the page list is empty and the whole document is printed.
    QVERIFY(job.settings.pages.isEmpty());
    QCOMPARE(testsupport::pdfPageCount(job.pdf), job.pageCount);
    QVERIFY(testsupport::pdfPageText(job.pdf, 1).contains(u"sor 1"_s));
    // Showing the preview and printing from it add up to one count on each side, not one for the
    // display and another for the job.
    QCOMPARE(*before, 1);
    QCOMPARE(*after, 1);
}

void TestPreview::failedJobIsNotPrinted()
{
    printing::StandInPrinters printers(m_dir->path());
    printers.setFailing(true);
    ScriptedMessages msgs;
    const bool printed = preview(sampleReport(5), [&](TPreviewForm* p) {
        // The failed attempt must leave the window open and report itself exactly once.
        QTest::keyClick(p, Qt::Key_F9);
        QVERIFY(p->isVisible());
        QCOMPARE(msgs.texts(), QStringList{u"A nyomtatás nem sikerült!"_s});
        // The next try is possible and this time it goes through.
        QVERIFY(action(p, u"NyomtatasAct"_s)->isEnabled());
        printers.setFailing(false);
        QTest::keyClick(p, Qt::Key_F9);
        QVERIFY(!p->isVisible());
    });
    QVERIFY(printed);
    // Only the successful second attempt is recorded as a job.
    QCOMPARE(printers.jobs().size(), 1);
}

void TestPreview::rangeTwoToThreeThenAll()
{
    printing::StandInPrinters printers(m_dir->path());
    auto before = std::make_shared<int>(0);
    const report::Report r = sampleReport(100, before);
    int pages = 0;
    QVERIFY(preview(r, [&](TPreviewForm* p) {
        pages = p->document().pageCount();
        // A range chosen twice: the second one holds.
        for (const auto& [from, to] : {std::pair{u"1"_s, u"4"_s}, std::pair{u"2"_s, u"3"_s}}) {
            // Queued anew in each pass, before Alt+B opens the dialog that it operates.
            whenModal<TNyomtBeallForm>([&](TNyomtBeallForm* d) {
                QTest::mouseClick(child<QRadioButton>(d, u"RBResz"_s), Qt::LeftButton);
                auto* tol = child<QLineEdit>(d, u"EditOldaltol"_s);
                auto* ig = child<QLineEdit>(d, u"EditOldalig"_s);
                // Typing replaces selected text; without the selection the digits would join
                // whatever the field already holds.
                tol->selectAll();
                QTest::keyClicks(tol, from);
                ig->selectAll();
                QTest::keyClicks(ig, to);
                QTest::keyClick(d, Qt::Key_F10);
            });
            QTest::keyClick(p, Qt::Key_B, Qt::AltModifier);
            // F9 and the next Alt+B would miss the preview while it is not the active window.
            activate(p);
        }
        QCOMPARE(p->OldalTartomany, u"2-3"_s);
        QTest::keyClick(p, Qt::Key_F9);
    }));
    QCOMPARE(printers.jobs().size(), 1);
    // Pages 2 to 3 are 3 - 2 + 1 = 2 pages.
    QCOMPARE(printers.jobs()[0].pageCount, 2);
    const QString first = testsupport::pdfPageText(printers.jobs()[0].pdf, 1);
    // The first printed page keeps its number from the full document, "2/n", and is not renumbered
    // to 1.
    QVERIFY2(first.contains(u"Oldal: 2/%1"_s.arg(pages)), qPrintable(first));
    QCOMPARE(testsupport::pdfPageCount(printers.jobs()[0].pdf), 2);
    QCOMPARE(*before, 1);

    // A new showing starts without a range.
    QVERIFY(preview(r, [](TPreviewForm* p) {
        QVERIFY(p->OldalTartomany.isEmpty());
        QTest::keyClick(p, Qt::Key_F9);
    }));
    // The second showing prints the full page count, and the counter rises by exactly one more.
    QCOMPARE(printers.jobs()[1].pageCount, pages);
    QCOMPARE(*before, 2);
}

void TestPreview::copiesWithDuplex_data()
{
    QTest::addColumn<QString>("duplexSetting");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("copiesPerJob");
    // Both rows ask for two copies in the dialog. Setting "2" turns them into two jobs of one
    // copy, setting "1" into one job of two copies.
    QTest::newRow("each copy a job of its own") << u"2"_s << 2 << 1;
    QTest::newRow("printer collates") << u"1"_s << 1 << 2;
}

void TestPreview::copiesWithDuplex()
{
    QFETCH(QString, duplexSetting);
    QFETCH(int, jobs);
    QFETCH(int, copiesPerJob);
    // Written before the preview opens, so that the dialog and the job pick it up.
    common::RegBeallitasIr(true, b, u"Duplex"_s, duplexSetting);
    printing::StandInPrinters printers(m_dir->path());
    QVERIFY(preview(sampleReport(10), [](TPreviewForm* p) {
        whenModal<TNyomtBeallForm>([](TNyomtBeallForm* d) {
            QCOMPARE(child<QComboBox>(d, u"ComboDuplex"_s)->currentText(), u"Engedélyezve"_s);
            auto* copies = child<QLineEdit>(d, u"EditPeldanyszam"_s);
            copies->selectAll();
            QTest::keyClicks(copies, u"2"_s);
            QTest::keyClick(d, Qt::Key_F10);
        });
        QTest::keyClick(p, Qt::Key_B, Qt::AltModifier);
        activate(p);
        QTest::keyClick(p, Qt::Key_F9);
    }));
    QCOMPARE(printers.jobs().size(), jobs);
    // The two settings differ only in how copies are split; short-side duplex and collation hold
    // for the jobs of either row.
    for (const auto& job : printers.jobs()) {
        QCOMPARE(job.settings.copies, copiesPerJob);
        QCOMPARE(int(job.settings.duplex), int(QPrinter::DuplexShortSide));
        QVERIFY(job.settings.collate);
    }
}

void TestPreview::extremeMarginsAsk_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<bool>("asks");
    // Only the top margin differs between the rows: with 50 at the bottom, 60 at the top raises
    // the question and 50 does not.
    QTest::newRow("60 + 50 asks") << u"60"_s << u"50"_s << true;
    QTest::newRow("50 + 50 does not") << u"50"_s << u"50"_s << false;
}

void TestPreview::extremeMarginsAsk()
{
    QFETCH(QString, top);
    QFETCH(QString, bottom);
    QFETCH(bool, asks);
    ScriptedMessages msgs;
    if (asks) {
        // Answers are used up in order: the first F10 gets No and the dialog stays, the second F10
        // asks again, gets Yes and closes it.
        msgs.answerNo(); // the first time the dialog stays open
        msgs.answerYes();
    }
    preview(sampleReport(10), [&](TPreviewForm* p) {
        whenModal<TNyomtBeallForm>([&](TNyomtBeallForm* d) {
            auto* felso = child<QLineEdit>(d, u"FelsoMargo"_s);
            auto* also = child<QLineEdit>(d, u"Alsomargo"_s);
            felso->selectAll();
            QTest::keyClicks(felso, top);
            also->selectAll();
            QTest::keyClicks(also, bottom);
            QTest::keyClick(d, Qt::Key_F10);
            if (asks) {
                QVERIFY(d->isVisible());
                QTest::keyClick(d, Qt::Key_F10);
            }
            QVERIFY(!d->isVisible());
        });
        QTest::keyClick(p, Qt::Key_B, Qt::AltModifier);
        activate(p);
        // The accepted margins must have reached the report's own page description, in
        // millimetres.
        QCOMPARE(p->reportDescription().page.marginsMm.top(), top.toDouble());
        QCOMPARE(p->reportDescription().page.marginsMm.bottom(), bottom.toDouble());
    });
    const QString question = u"A szélsőséges margó beállítás hibás nyomtatáshoz vezethet! Biztos benne, hogy "
                             u"elfogadja a beállításokat?"_s;
    // The exact list also proves that the moderate margins raised no message at all.
    QCOMPARE(msgs.texts(), asks ? (QStringList{question, question}) : QStringList());
}

void TestPreview::marginChangeLaysOutAgain()
{
    preview(sampleReport(100), [](TPreviewForm* p) {
        const int before = p->document().pageCount();
        whenModal<TNyomtBeallForm>([](TNyomtBeallForm* d) {
            // Choose a range first, so that the jump back to all pages below can only come from
            // the margin edit.
            QTest::mouseClick(child<QRadioButton>(d, u"RBResz"_s), Qt::LeftButton);
            QVERIFY(child<QLineEdit>(d, u"EditOldaltol"_s)->isEnabled());
            auto* felso = child<QLineEdit>(d, u"FelsoMargo"_s);
            felso->setFocus();
            felso->selectAll();
            QTest::keyClicks(felso, u"45"_s);
            QCOMPARE(felso->text(), u"45"_s);
            // Page numbers no longer hold once the margins change.
            QVERIFY(child<QRadioButton>(d, u"RBOsszes"_s)->isChecked());
            QVERIFY(!child<QRadioButton>(d, u"RBResz"_s)->isEnabled());
            QVERIFY(!child<QLineEdit>(d, u"EditOldaltol"_s)->isEnabled());
            QTest::keyClick(d, Qt::Key_F10);
        });
        QTest::keyClick(p, Qt::Key_B, Qt::AltModifier);
        activate(p);
        // A 45 mm top margin leaves less room for rows on a page, so the same 100 rows need more
        // pages.
        QVERIFY(p->document().pageCount() > before);
    });
}

void TestPreview::vanishedPrinterShowsAsDefault()
{
    // This stored name is missing from the two printers installed next, as if the printer had been
    // removed.
    common::RegBeallitasIr(true, b, u"Nyomtató"_s, u"Régi nyomtató"_s);
    printing::StandInPrinters printers(
        m_dir->path(), {u"Első"_s, u"Második"_s}, {{u"Második"_s, {u"Kézi adagoló"_s, u"1. tálca"_s}}});
    QVERIFY(preview(sampleReport(3), [](TPreviewForm* p) {
        whenModal<TNyomtBeallForm>([](TNyomtBeallForm* d) {
            auto* combo = child<QComboBox>(d, u"NyomtatoCombo"_s);
            QCOMPARE(combo->currentText(), u"Alapértelmezett"_s);
            // Two printers plus the default entry make three.
            QCOMPARE(combo->count(), 3);
            // The printer has to be picked before the tray, because the trays were given for this
            // printer only.
            combo->setCurrentIndex(combo->findText(u"Második"_s));
            auto* trays = child<QComboBox>(d, u"TalcaCombo"_s);
            // The two trays named above, plus one further entry.
            QCOMPARE(trays->count(), 3);
            trays->setCurrentIndex(trays->findText(u"1. tálca"_s));
            QTest::keyClick(d, Qt::Key_F10);
        });
        QTest::keyClick(p, Qt::Key_B, Qt::AltModifier);
        activate(p);
        QTest::keyClick(p, Qt::Key_F9);
    }));
    QCOMPARE(printers.jobs().size(), 1);
    QCOMPARE(printers.jobs()[0].printer, u"Második"_s);
    QCOMPARE(printers.jobs()[0].settings.tray, u"1. tálca"_s);
    // Nothing of the dialog was stored.
    QCOMPARE(common::RegBeallitasOlvas(true, b, u"Nyomtató"_s, {}), u"Régi nyomtató"_s);
}

void TestPreview::pdfNameIsCleaned()
{
    ScriptedDesktop dialogs;
    ScriptedMessages msgs;
    const QString file = m_dir->filePath(u"x.pdf"_s);
    // The file name and the No must be queued now, since they are used while preview() is still
    // running.
    dialogs.answerNext(file);
    msgs.answerNo();
    report::Report r = sampleReport(3);
    // The slash becomes an underscore and the dot is dropped: "2024/1. negyedév" turns into
    // "2024_1 negyedév", with .pdf added.
    r.documentName = u"Pénztár 2024/1. negyedév"_s;
    preview(r, [](TPreviewForm* p) {
        QTest::keyClick(p, Qt::Key_P, Qt::AltModifier);
        QVERIFY(p->isVisible());
    });
    QCOMPARE(dialogs.dialogs().size(), 1);
    // This checks the name the dialog proposed; the file itself goes to the path that was queued
    // as the answer.
    QCOMPARE(QFileInfo(dialogs.dialogs()[0].startPath).fileName(), u"Pénztár 2024_1 negyedév.pdf"_s);
    QCOMPARE(testsupport::pdfPageCount(file), 1);
}

void TestPreview::firstPagesShowWhileTheRestIsLaidOut()
{
    preview(slowReport(), [](TPreviewForm* p) {
        QVERIFY(!p->document().isComplete());
        QVERIFY(!child<QLabel>(p, u"pageLabel"_s)->pixmap().isNull());
        // While the total is unknown, an ellipsis stands in its place.
        QCOMPARE(child<QLabel>(p, u"oldalLabel"_s)->text(), u"1. oldal / …"_s);
        QVERIFY(action(p, u"KovetkezoOldalAct"_s)->isEnabled());
        QTest::keyClick(p, Qt::Key_PageDown);
        QCOMPARE(p->currentPage(), 1);
        QCOMPARE(child<QLabel>(p, u"oldalLabel"_s)->text(), u"2. oldal / …"_s);
        // The last page needs the count: the layout is finished first.
        QTest::keyClick(p, Qt::Key_End);
        QVERIFY(p->document().isComplete());
        const int n = p->document().pageCount();
        // 30000 rows on more than 500 pages means fewer than 60 rows a page on average.
        QVERIFY(n > 500);
        QCOMPARE(p->currentPage(), n - 1);
        QCOMPARE(child<QLabel>(p, u"oldalLabel"_s)->text(), u"%1. oldal / %1"_s.arg(n));
        // Both markers are %1, so one arg() fills in page number and total alike; they are equal
        // on the last page.
        QVERIFY(p->document().pageText(n - 1).contains(u"Oldal: %1/%1"_s.arg(n)));
        QVERIFY(!action(p, u"KovetkezoOldalAct"_s)->isEnabled());
    });
}

void TestPreview::closingWhileLayingOutStopsTheLayout()
{
    int laidOut = 0;
    preview(slowReport(), [&](TPreviewForm* p) {
        QVERIFY(!p->document().isComplete());
        QTest::keyClick(p, Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        // Kept outside the callback, because the window may not be touched once preview() has
        // returned.
        laidOut = p->document().pageCount();
        // Nothing steps the closed preview's layout any more.
        QTest::qWait(100);
        QCOMPARE(p->document().pageCount(), laidOut);
        QVERIFY(!p->document().isComplete());
    });
    // At least one page was ready before the window was closed.
    QVERIFY(laidOut >= 1);
    QTest::qWait(50); // the preview is gone; nothing of it runs
}

void TestPreview::pdfWhileLayingOutHasEveryPage()
{
    ScriptedDesktop dialogs;
    ScriptedMessages msgs;
    const QString file = m_dir->filePath(u"mind.pdf"_s);
    dialogs.answerNext(file);
    msgs.answerNo();
    int pages = 0;
    preview(slowReport(), [&](TPreviewForm* p) {
        QVERIFY(!p->document().isComplete());
        // The export needs the whole document, so it completes the layout before it writes.
        QTest::keyClick(p, Qt::Key_P, Qt::AltModifier);
        QVERIFY(p->document().isComplete());
        pages = p->document().pageCount();
    });
    QVERIFY(pages > 100);
    QCOMPARE(testsupport::pdfPageCount(file), pages);
    // The last row has to be on the last page, which shows that nothing was cut off where the
    // layout stood when the export began.
    QVERIFY(testsupport::pdfPageText(file, pages).contains(u"sor 30000"_s));
    // Page 1 was laid out before the total was known, yet the file must carry the final number
    // there.
    QVERIFY(testsupport::pdfPageText(file, 1).contains(u"Oldal: 1/%1"_s.arg(pages)));
}

// Supplies main() with an application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
