#include "cashbookfixture.h"
#include "common/amounts.h"
#include "common/settings.h"
#include "companyfixture.h"
#include "konyveleslistanyomt.h"
#include "konyvelesnyilvform.h"
#include "modaldriver.h"
#include "nyomtpreview.h"
#include "pdftext.h"
#include "postingprints.h"
#include "printing/standinprinter.h"
#include "scripteddesktop.h"
#include "scriptedmessages.h"
#include "session.h"
#include "stelvarodniknyomt.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString nyomtatas = u"Nyomtatás"_s;

// Reads a stored print option as text. The fallback "nincs" differs from the "0" and "1" expected
// of a stored option, so an option that was never written can be told from one that is switched
// off.
QString stored(const QString& name)
{
    return common::RegBeallitasOlvas(true, nyomtatas, name, u"nincs"_s);
}

struct Step
{
    QString documentName;
    bool print;
};

// Walks the previews that open one after the other: each is checked for its document,
// then printed or closed unprinted. The next watch starts before the key, so it finds the
// next preview once this one is gone.
void previews(QList<Step> steps, QStringList* seen)
{
    // An empty list ends the recursion, so no watch is left waiting after the last expected
    // preview.
    if (steps.isEmpty()) {
        return;
    }
    // For A printed and B closed, the first callback adds A to seen, arms a watch for B and sends
    // F9; the second adds B, arms nothing because steps.mid(1) is empty, and sends Escape. seen
    // has to outlive the last preview, since the callbacks hold only its address.
    whenModal<TPreviewForm>([steps, seen](TPreviewForm* p) {
        const Step step = steps.first();
        seen->append(p->document().documentName());
        previews(steps.mid(1), seen);
        QTest::keyClick(p, step.print ? Qt::Key_F9 : Qt::Key_Escape);
    });
}

} // namespace

class TestPrintWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cashBookNeedsASide();
    void cashBookClosesOnlyWhenTheLastSidePrinted();
    void cashBookPrintsWithoutDuplex();
    void listOfPostingsStoresItsOptions();
    void registerPrintsItsRows();
    void noPrinterRefusesOnlyPaper();

private:
    QSqlDatabase company() const { return QSqlDatabase::database(m_f->dm().mainName()); }
    // Brings a window back to the front after a modal one has closed over it, since activation
    // arrives through the event loop and can come late. It tries up to 20 times, with a pause of
    // 20 ms after each wait, and stops as soon as the window is active. Running out of tries is
    // not reported here.
    void activate(QWidget* w)
    {
        for (int i = 0; i < 20 && QApplication::activeWindow() != w; ++i) {
            w->activateWindow();
            QTest::qWaitForWindowActive(w);
            QTest::qWait(20);
        }
    }

    // Owned by the test: init creates it and cleanup deletes it.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<QTemporaryDir> m_dir;
    postings::PostingRegisterState m_state;
};

void TestPrintWindows::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    // The connection is opened under the same name that company() looks up, so it must be there
    // before the first call of company() below.
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    cashbook::fillYear(company());
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = {};
    m_state.datumtol = QDate(2024, 4, 1);
    m_state.datumig = QDate(2024, 6, 30);
    common::RegBeallitasIr(true, u"AblakMeret"_s, u"PreviewForm"_s, u"1100x700"_s);
}

void TestPrintWindows::cleanup()
{
    // The print hooks are set on the class and not on one window, so they are emptied here and no
    // test starts with those of the test before.
    TKonyvelesnyilvForm::setNyomtatas({}, {});
    // The fixture goes first, while the database behind its connection still exists.
    delete m_f;
    m_f = nullptr;
    m_company.reset();
    m_dir.reset();
}

void TestPrintWindows::cashBookNeedsASide()
{
    ScriptedMessages msgs;
    TStelvarodniknyomtForm w(m_state, cashbook::registerRows(company(), m_state.datumtol, m_state.datumig));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // There are rows to print, so the refusal below is due to the missing side and not to an empty
    // period.
    QVERIFY(!w.nyomtatas().sorok.isEmpty());
    child<QCheckBox>(&w, u"CBOldalA"_s)->setChecked(false);
    child<QCheckBox>(&w, u"CBOldalB"_s)->setChecked(false);
    QTest::keyClick(&w, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, adja meg a nyomtatni kívánt oldal típusát!"_s});
    QVERIFY(w.isVisible());
    QVERIFY(child<QCheckBox>(&w, u"CBOldalA"_s)->hasFocus());
    // Nothing was stored before a side was chosen.
    QCOMPARE(stored(u"Stelvarodnik_Aoldal"_s), u"nincs"_s);
}

void TestPrintWindows::cashBookClosesOnlyWhenTheLastSidePrinted()
{
    printing::StandInPrinters printers(m_dir->path());
    TStelvarodniknyomtForm w(m_state, cashbook::registerRows(company(), m_state.datumtol, m_state.datumig));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // With nothing stored yet, both sides are ticked and filing numbers are off. The two previews
    // expected below rely on this.
    QVERIFY(child<QCheckBox>(&w, u"CBOldalA"_s)->isChecked());
    QVERIFY(child<QCheckBox>(&w, u"CBOldalB"_s)->isChecked());
    QVERIFY(!child<QCheckBox>(&w, u"CBiktatoszam"_s)->isChecked());

    // Side A printed, side B closed unprinted: the window stays for another try.
    QStringList seen;
    previews({{u"Stelvarodnik A oldal"_s, true}, {u"Stelvarodnik B oldal"_s, false}}, &seen);
    QTest::keyClick(&w, Qt::Key_F10);
    QCOMPARE(seen, (QStringList{u"Stelvarodnik A oldal"_s, u"Stelvarodnik B oldal"_s}));
    QVERIFY(w.isVisible());
    // Two previews but one job: a preview closed unprinted sends nothing to the printer.
    QCOMPARE(printers.jobs().size(), 1);
    QVERIFY(testsupport::pdfPageText(printers.jobs()[0].pdf, 1).contains(u"1/A. oldal"_s));

    // Only side B, printed: the window closes.
    activate(&w);
    child<QCheckBox>(&w, u"CBOldalA"_s)->setChecked(false);
    // previews appends, so the titles of the first round are dropped before the second round is
    // compared.
    seen.clear();
    previews({{u"Stelvarodnik B oldal"_s, true}}, &seen);
    QTest::keyClick(&w, Qt::Key_F10);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(seen, QStringList{u"Stelvarodnik B oldal"_s});
    QCOMPARE(printers.jobs().size(), 2);
    QVERIFY(testsupport::pdfPageText(printers.jobs()[1].pdf, 1).contains(u"1/B. oldal"_s));
    // An unticked box is stored as "0" and not left out, so stored() does not fall back to "nincs"
    // here.
    QCOMPARE(stored(u"Stelvarodnik_Aoldal"_s), u"0"_s);
    QCOMPARE(stored(u"Stelvarodnik_Boldal"_s), u"1"_s);
    QCOMPARE(stored(u"Stelvarodnik_iktatoszam"_s), u"0"_s);
}

void TestPrintWindows::cashBookPrintsWithoutDuplex()
{
    // Both settings are written before the window is built, because it takes its ticks from the
    // stored options: side B starts unticked although its default is ticked.
    common::RegBeallitasIr(true, u"Beállítások"_s, u"Duplex"_s, u"1"_s);
    common::RegBeallitasIr(true, nyomtatas, u"Stelvarodnik_Boldal"_s, u"0"_s);
    printing::StandInPrinters printers(m_dir->path());
    TStelvarodniknyomtForm w(m_state, cashbook::registerRows(company(), m_state.datumtol, m_state.datumig));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!child<QCheckBox>(&w, u"CBOldalB"_s)->isChecked());
    QTest::mouseClick(child<QCheckBox>(&w, u"CBiktatoszam"_s), Qt::LeftButton);
    QStringList seen;
    previews({{u"Stelvarodnik A oldal"_s, true}}, &seen);
    QTest::keyClick(&w, Qt::Key_F10);
    QVERIFY(!w.isVisible());
    QCOMPARE(printers.jobs().size(), 1);
    // The duplex mode belongs to the job and not to the page text, so it is checked on the printer
    // settings recorded with the job.
    QCOMPARE(int(printers.jobs()[0].settings.duplex), int(QPrinter::DuplexNone));
    QVERIFY(testsupport::pdfPageText(printers.jobs()[0].pdf, 1).contains(u"és iktatószám"_s));
    QCOMPARE(stored(u"Stelvarodnik_iktatoszam"_s), u"1"_s);
}

void TestPrintWindows::listOfPostingsStoresItsOptions()
{
    printing::StandInPrinters printers(m_dir->path());
    postings::KonyvelesListaBemenet in;
    in.rows = cashbook::registerRows(company(), m_state.datumtol, m_state.datumig);
    in.szurt = true;
    in.szuresLeiras = {u"a könyvelés dátuma 2024.04.01. - 2024.06.30.,"_s};
    TKonyveleslistanyomtForm w(in);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(child<QCheckBox>(&w, u"CBMegjegyzes"_s)->isChecked());
    QVERIFY(!child<QCheckBox>(&w, u"CBAfaesed"_s)->isChecked());
    // Each click turns a default round, so the stored values and the printed page differ from what
    // untouched boxes would give.
    QTest::mouseClick(child<QCheckBox>(&w, u"CBMegjegyzes"_s), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(&w, u"CBAfaesed"_s), Qt::LeftButton);

    // Closed unprinted: the options are stored, the window stays.
    QStringList seen;
    previews({{u"Stelvarodnik tételek listája"_s, false}}, &seen);
    QTest::keyClick(&w, Qt::Key_F10);
    QCOMPARE(seen.size(), 1);
    QVERIFY(w.isVisible());
    // The clicks give "0" for the box that was ticked and "1" for the one that was not; the third
    // option was not touched and is stored all the same.
    QCOMPARE(stored(u"Stelvarodniklista_megjegyzes"_s), u"0"_s);
    QCOMPARE(stored(u"Stelvarodniklista_afaesed"_s), u"1"_s);
    QCOMPARE(stored(u"Stelvarodniklista_satírozás"_s), u"1"_s);

    activate(&w);
    previews({{u"Stelvarodnik tételek listája"_s, true}}, &seen);
    QTest::keyClick(&w, Qt::Key_F10);
    QVERIFY(!w.isVisible());
    QCOMPARE(printers.jobs().size(), 1);
    const QString first = testsupport::pdfPageText(printers.jobs()[0].pdf, 1);
    QVERIFY(first.contains(u"ÁFA esed."_s));
    QVERIFY(!first.contains(u"Megjegyzés"_s));
    QVERIFY(first.contains(u"Szűrőfeltételek:"_s));
    QVERIFY(first.contains(u"( %1 tétel )"_s.arg(in.rows.size())));
}

void TestPrintWindows::registerPrintsItsRows()
{
    registerPostingPrints();
    printing::StandInPrinters printers(m_dir->path());
    postings::PostingCriteria c;
    c.SzuresTorlese();
    c.datumtol = QDate(2024, 4, 1);
    c.datumig = QDate(2024, 6, 30);
    TKonyvelesnyilvForm r(c);
    r.show();
    QVERIFY(QTest::qWaitForWindowActive(&r));
    // The row count is the measure for both prints below, so it must not be zero, or empty prints
    // would pass.
    const int count = int(r.rows().size());
    QVERIFY(count > 0);

    // The cash book gets the register's period and rows.
    int printed = -1;
    whenModal<TStelvarodniknyomtForm>([&](TStelvarodniknyomtForm* w) {
        // Reached only when the dialog really opens; otherwise printed stays at -1, which no row
        // count can equal.
        printed = 0;
        for (const auto& s : w->nyomtatas().sorok) {
            // Only rows of the kind Tetel are counted, since the cash book's list can also hold
            // opening, month and closing rows, which are no rows of the register.
            printed += s.fajta == postings::NyomtatottSorFajta::Tetel;
        }
        QCOMPARE(w->nyomtatas().datumtol, QDate(2024, 4, 1));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // trigger() comes back once the modal dialog has closed, so printed is final on the next line.
    child<QAction>(&r, u"StelvarodnikNyomtatasAct"_s)->trigger();
    QCOMPARE(printed, count);

    // The list prints them with the register's totals.
    activate(&r);
    QStringList seen;
    whenModal<TKonyveleslistanyomtForm>([&](TKonyveleslistanyomtForm* w) {
        // The watch for the preview is armed before F10, since the key click does not return until
        // the preview has closed.
        previews({{u"Stelvarodnik tételek listája"_s, true}}, &seen);
        QTest::keyClick(w, Qt::Key_F10);
    });
    child<QAction>(&r, u"TetelListaAct"_s)->trigger();
    QCOMPARE(printers.jobs().size(), 1);
    const QString pdf = printers.jobs()[0].pdf;
    QVERIFY(testsupport::pdfPageText(pdf, 1).contains(u"( %1 tétel )"_s.arg(count)));
    // The totals stand at the end of the list, so the last page is read. simplified() turns each
    // run of white space, no-break spaces included, into one plain space; the formatted total gets
    // plain spaces too, or it would not be found.
    const QString last = testsupport::pdfPageText(pdf, testsupport::pdfPageCount(pdf), false).simplified();
    const QString total = common::OsszegFormazas(0, r.osszesen()[postings::Bevetel]).replace(u'\u00a0', u' ');
    QVERIFY2(last.contains(u"Összesen (Ft):"_s) && last.contains(total), qPrintable(total));
}

void TestPrintWindows::noPrinterRefusesOnlyPaper()
{
    // The posting register asks for a printer no sooner than any other register: the dialog
    // and the preview open, the PDF is written, paper is refused.
    registerPostingPrints();
    printing::StandInPrinters none(m_dir->path(), {});
    ScriptedMessages msgs;
    ScriptedDesktop dialogs;
    const QString file = m_dir->filePath(u"tetelek.pdf"_s);
    // The file name and the No are queued before any window opens, since the questions are asked
    // inside the modal loops started further down.
    dialogs.answerNext(file);
    msgs.answerNo(); // not opened after writing
    postings::PostingCriteria c;
    c.SzuresTorlese();
    c.datumtol = QDate(2024, 4, 1);
    c.datumig = QDate(2024, 6, 30);
    TKonyvelesnyilvForm r(c);
    r.show();
    QVERIFY(QTest::qWaitForWindowActive(&r));
    bool previewed = false;
    whenModal<TKonyveleslistanyomtForm>([&](TKonyveleslistanyomtForm* w) {
        QVERIFY(!r.findChild<QTableView*>()->isEnabled()); // the list holds still meanwhile
        whenModal<TPreviewForm>([&](TPreviewForm* p) {
            previewed = true;
            // F9 brings the no-printer message and leaves the preview open; Alt+P writes the PDF
            // and asks whether to open it. This gives the order of the two texts compared at the
            // end.
            QTest::keyClick(p, Qt::Key_F9);
            QVERIFY(p->isVisible());
            QTest::keyClick(p, Qt::Key_P, Qt::AltModifier);
            QTest::keyClick(p, Qt::Key_Escape);
        });
        QTest::keyClick(w, Qt::Key_F10);
        // The list window stays open after a preview that put nothing on paper, so it needs an
        // Escape of its own; without it trigger() would not return.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    child<QAction>(&r, u"TetelListaAct"_s)->trigger();
    QVERIFY(previewed);
    QCOMPARE(msgs.texts(),
             (QStringList{u"Ez a funkció jelenleg nem használható, mert nincs nyomtató telepítve!"_s,
                          u"Szeretné most megnyitni a PDF dokumentumot?"_s}));
    QVERIFY(testsupport::pdfPageText(file, 1).contains(u"( %1 tétel )"_s.arg(r.rows().size())));
    QVERIFY(r.findChild<QTableView*>()->isEnabled()); // the grid is back once the dialog closed
}

QTEST_MAIN(TestPrintWindows)
#include "tst_printwindows.moc"
