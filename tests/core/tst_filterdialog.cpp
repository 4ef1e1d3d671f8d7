/*
 * Drives a small filter window through key presses, clicks and close requests, and compares what
 * it shows with what lands in the criteria. The window holds a reference to a criteria struct
 * owned by the test, so one struct can outlive several windows and show what each one left behind.
 * Bindings link the boxes to struct fields, and a check callback may complete the criteria or
 * refuse the closing. Messages are read back from a ScriptedMessages object that each test creates
 * before its window.
 */
#include "filterdialog.h"
#include "scriptedmessages.h"
#include "session.h"
#include "ui_filterform.h"
#include "windowfixture.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the check and the tests, so the expected message cannot drift from the one given.
const QString IranyHiany = u"Kérem, határozza meg a pénzmozgás jellegét legalább 1 szempont szerint!"_s;

// The defaults are the unfiltered state: no name, no dates, both directions on. SzuresTorlese()
// relies on that, since it resets by assigning a fresh object.
struct Kriteriumok
{
    QString nev;
    int nevMod = common::Kezdodik;
    QDate datumtol;
    QDate datumig;
    common::Money osszegtol;
    common::Money osszegig;
    bool bevetel = true;
    bool kiadas = true;
    int parositas = 1; // 0: income only, which the check completes
    common::TSzuresCsopArray csoportok;

    // Resets every criterion but keeps the rows of the group list, only unticking them. The rows
    // are copied out first because assigning the fresh object empties csoportok; without the copy,
    // a list of one ticked row would come back with no rows instead of one unticked row.
    void SzuresTorlese()
    {
        common::TSzuresCsopArray c = csoportok;
        for (auto& g : c) {
            g.Kijelolt = false;
        }
        *this = Kriteriumok{};
        csoportok = c;
    }
};

// A filter written as every filter window is: its form, its bindings, its check.
class ProbaSzures final : public FilterDialog<Kriteriumok>
{
public:
    // setupUi() has to come first, because the bindings and callbacks below use the widgets it
    // creates.
    explicit ProbaSzures(Kriteriumok& k)
        : FilterDialog(u"ProbaSzuresForm"_s, k, nullptr)
        , ui(std::make_unique<Ui::FilterForm>())
    {
        ui->setupUi(body());
        // The order of the entries matters: the tests expect one step down from the first entry to
        // store common::Pontosan in nevMod.
        ui->nevszurmod->addItems({u"kezdődik:"_s, u"pontosan:"_s, u"tartalmazza:"_s});
        bindText(ui->nev, ui->nevszurmod, &Kriteriumok::nev, &Kriteriumok::nevMod);
        bindDates(ui->datumtol, ui->datumig, &Kriteriumok::datumtol, &Kriteriumok::datumig);
        bindAmounts(ui->osszegtol, ui->osszegig, &Kriteriumok::osszegtol, &Kriteriumok::osszegig);
        bindCheck(ui->CBBevetel, &Kriteriumok::bevetel);
        bindCheck(ui->CBKiadas, &Kriteriumok::kiadas);
        bindChoice(ui->parositas, &Kriteriumok::parositas);
        bindCheckList(ui->CsoportCLB, &Kriteriumok::csoportok, ui->MindButton, ui->InverzButton);
        // Returning nullopt lets the window close. A refusal carries the message and the widget
        // that is to get the focus. The criteria come by non-const reference, so changes made here
        // count too.
        check = [this](Kriteriumok& c) -> std::optional<FilterRefusal> {
            // Runs before the test for an empty choice. With parositas 0 and income unticked,
            // expenses are cleared here, both flags are false and the closing is refused, even if
            // the expenses box was ticked.
            if (c.parositas == 0) {
                c.kiadas = false;
            }
            if (!c.bevetel && !c.kiadas) {
                return FilterRefusal{IranyHiany, ui->CBBevetel};
            }
            return std::nullopt;
        };
        // Fills the rows only when there are none, so a second window on the same criteria keeps
        // the ticks accepted earlier.
        lists = [this](const QSqlDatabase&, Kriteriumok& c) {
            ++fills;
            if (c.csoportok.isEmpty()) {
                c.csoportok = {{u"1"_s, u"Első"_s, false}, {u"2"_s, u"Második"_s, false}, {u"0"_s, u"(Üres)"_s, false}};
            }
        };
        // One pair per page: the action for F3, then what to do when the page comes to the front.
        // The first page leaves the second part empty.
        setPages(ui->lapok,
                 {{[this] { ++picks[0]; }, {}}, {[this] { ++picks[1]; }, [this] { ui->CsoportCLB->setFocus(); }}});
        addPeriodButton(ui->IdoszakButton, ui->datumtol, ui->datumig);
        addMemoButton(
            ui->MemoButton,
            ui->datumtol,
            ui->datumig,
            [](const QDate& from, const QDate& to) {
                session().KonyvelesIdoszakTol = from;
                session().KonyvelesIdoszakIg = to;
            },
            u"A most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s);
    }

    std::unique_ptr<Ui::FilterForm> ui;
    // Counts the runs of the lists callback; one opening is expected to cause exactly one.
    int fills = 0;
    // F3 calls per page, indexed like the tabs.
    int picks[2] = {0, 0};

protected:
    void showFocus() override { ui->nev->setFocus(); }
};

// Waits until the window is active, because the tests depend on keyboard focus, which a widget has
// only in an active window.
void open(ProbaSzures& f)
{
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
}

} // namespace

class TestFilterDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyClosingPassesTheCheckFirst_data();
    void everyClosingPassesTheCheckFirst();
    void typedCriteriaStayTicksOnlyOnOk();
    void theCheckCompletesWhatTheBoxesShow();
    void aDateBeingTypedCounts();
    void szuresKiResetsInPlace();
    void periodMenuMemoAndPages();

private:
    // Owned by this class: Qt Test calls init() and cleanup() around every test function and data
    // row, so each starts with a new fixture.
    WindowFixture* m_f = nullptr;
};

void TestFilterDialog::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
}

void TestFilterDialog::cleanup()
{
    delete m_f;
    m_f = nullptr;
}

using Closing = std::function<void(ProbaSzures&)>;

void TestFilterDialog::everyClosingPassesTheCheckFirst_data()
{
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<int>("result");

    // The explicit Closing(...) and int(...) are needed because the value streamed must have
    // exactly the type of its column; a bare lambda has a type of its own.
    QTest::newRow("F10") << Closing([](ProbaSzures& f) { QTest::keyClick(&f, Qt::Key_F10); }) << int(QDialog::Accepted);
    QTest::newRow("Esc") << Closing([](ProbaSzures& f) { QTest::keyClick(&f, Qt::Key_Escape); })
                         << int(QDialog::Rejected);
    QTest::newRow("the Mégse button") << Closing([](ProbaSzures& f) {
        QTest::mouseClick(f.findChild<QToolButton*>(u"MegseBtn"_s), Qt::LeftButton);
    }) << int(QDialog::Rejected);
    QTest::newRow("the close box") << Closing([](ProbaSzures& f) { f.close(); }) << int(QDialog::Rejected);
}

// Runs one scenario for each way of closing: with both boxes unticked the first attempt is
// refused, then income is ticked again and the same attempt succeeds. Even the rejecting ways
// store the typed name.
void TestFilterDialog::everyClosingPassesTheCheckFirst()
{
    QFETCH(Closing, closing);
    QFETCH(int, result);

    ScriptedMessages msgs;
    Kriteriumok k;
    ProbaSzures f(k);
    open(f);
    // Both boxes start ticked, so one press of Space on each leaves neither chosen.
    for (QCheckBox* box : {f.ui->CBBevetel, f.ui->CBKiadas}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    }
    QTest::keyClicks(f.ui->nev, u"Alfa"_s);
    closing(f);
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.texts(), QStringList{IranyHiany});
    // The loop left the focus on the other box, so this shows that the refusal moved it.
    QVERIFY(f.ui->CBBevetel->hasFocus());
    QCOMPARE(k.nev, QString()); // nothing was taken while the check refused
    QTest::keyClick(f.ui->CBBevetel, Qt::Key_Space);
    closing(f);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), result);
    QCOMPARE(k.nev, u"Alfa"_s);
    QVERIFY(k.bevetel);
    QVERIFY(!k.kiadas);
    // Still one message: the second attempt added none.
    QCOMPARE(msgs.texts().size(), 1);
}

// "Mégse" keeps what was typed and chosen (it counts at the list's next rebuild) but not the
// ticks of the check lists, which show their accepted state again next time.
void TestFilterDialog::typedCriteriaStayTicksOnlyOnOk()
{
    ScriptedMessages msgs;
    Kriteriumok k;
    {
        // Each block destroys its window before the criteria are read, and the next window starts
        // from what the previous one left in k.
        ProbaSzures f(k);
        open(f);
        QTest::keyClicks(f.ui->nev, u"Kov"_s);
        f.ui->nevszurmod->setFocus();
        QTest::keyClick(f.ui->nevszurmod, Qt::Key_Down);
        f.ui->osszegtol->setFocus();
        QTest::keyClicks(f.ui->osszegtol, u"1500"_s);
        QCOMPARE(f.ui->CsoportCLB->count(), 3);
        f.ui->CsoportCLB->item(1)->setCheckState(Qt::Checked);
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.fills, 1);
    }
    QCOMPARE(k.nev, u"Kov"_s);
    QCOMPARE(k.nevMod, int(common::Pontosan));
    QCOMPARE(k.osszegtol, common::Money::forint(1500));
    QVERIFY(common::SemmiNincsKijelolve(k.csoportok));
    {
        ProbaSzures f(k);
        open(f);
        QCOMPARE(f.ui->nev->text(), u"Kov"_s);
        QCOMPARE(f.ui->CsoportCLB->item(1)->checkState(), Qt::Unchecked);
        QTest::mouseClick(f.ui->InverzButton, Qt::LeftButton); // every one ticked
        // Inverting three unticked rows ticks them all; clearing the first leaves unticked,
        // ticked, ticked, which tells the rows apart after F10.
        f.ui->CsoportCLB->item(0)->setCheckState(Qt::Unchecked);
        QTest::keyClick(&f, Qt::Key_F10);
        QVERIFY(!f.isVisible());
    }
    QCOMPARE(k.csoportok.size(), 3);
    QVERIFY(!k.csoportok[0].Kijelolt);
    QVERIFY(k.csoportok[1].Kijelolt);
    QVERIFY(k.csoportok[2].Kijelolt);
    {
        ProbaSzures f(k);
        open(f);
        QCOMPARE(f.ui->CsoportCLB->item(2)->checkState(), Qt::Checked);
        // Row 0 was stored unticked, so finding it ticked afterwards proves the button worked.
        QTest::mouseClick(f.ui->MindButton, Qt::LeftButton);
        QTest::keyClick(&f, Qt::Key_F10);
    }
    QVERIFY(!common::SemmiNincsKijelolve(k.csoportok));
    QVERIFY(k.csoportok[0].Kijelolt);
    QVERIFY(msgs.texts().isEmpty());
}

// A check that completes the criteria (income only unticks the expenses) shows it in the
// boxes, whether it lets the window close or not.
void TestFilterDialog::theCheckCompletesWhatTheBoxesShow()
{
    ScriptedMessages msgs;
    Kriteriumok k;
    ProbaSzures f(k);
    open(f);
    f.ui->parositas->setFocus();
    QTest::keyClick(f.ui->parositas, Qt::Key_Up);
    QCOMPARE(f.ui->parositas->currentIndex(), 0);
    f.ui->CBBevetel->setFocus();
    QTest::keyClick(f.ui->CBBevetel, Qt::Key_Space);
    // The check clears kiadas and then finds income off as well, so it refuses. The expenses box
    // must already show the change although the window stays open.
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(f.isVisible());
    QVERIFY(!f.ui->CBKiadas->isChecked());
    QCOMPARE(msgs.texts(), QStringList{IranyHiany});
    QTest::keyClick(f.ui->CBBevetel, Qt::Key_Space);
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(!f.isVisible());
    QVERIFY(!k.kiadas);
}

void TestFilterDialog::aDateBeingTypedCounts()
{
    ScriptedMessages msgs;
    Kriteriumok k;
    ProbaSzures f(k);
    open(f);
    f.ui->datumtol->setFocus();
    // The focus stays in the box, so F10 itself has to take over the typed text; no focus change
    // does it beforehand.
    QTest::keyClicks(f.ui->datumtol, u"2024.03.05"_s);
    QTest::keyClick(&f, Qt::Key_F10); // straight from the box
    QVERIFY(!f.isVisible());
    QCOMPARE(k.datumtol, QDate(2024, 3, 5));

    // No date at all: its box says so, and the window stays.
    ProbaSzures g(k);
    open(g);
    g.ui->datumig->setFocus();
    // There is no month 13, so even Esc is held back and datumig stays invalid. Emptying the box
    // is enough to let the next Esc through.
    QTest::keyClicks(g.ui->datumig, u"2024.13.45"_s);
    QTest::keyClick(&g, Qt::Key_Escape);
    QVERIFY(g.isVisible());
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(!k.datumig.isValid());
    g.ui->datumig->clear();
    QTest::keyClick(&g, Qt::Key_Escape);
    QVERIFY(!g.isVisible());
}

// "Szűrés KI" puts every criterion back in place and leaves the window open.
void TestFilterDialog::szuresKiResetsInPlace()
{
    ScriptedMessages msgs;
    Kriteriumok k;
    // Starts away from the defaults, so that each reset value can be seen to change: the name
    // empties and kiadas goes back to true.
    k.nev = u"Béta"_s;
    k.kiadas = false;
    // With one row already present the lists callback adds nothing, hence the expected count of 1
    // after the reset.
    k.csoportok = {{u"1"_s, u"Első"_s, true}};
    ProbaSzures f(k);
    open(f);
    QCOMPARE(f.ui->CsoportCLB->item(0)->checkState(), Qt::Checked);
    QTest::keyClick(&f, Qt::Key_F4, Qt::ShiftModifier);
    QVERIFY(f.isVisible());
    QVERIFY(f.ui->nev->text().isEmpty());
    QVERIFY(f.ui->CBKiadas->isChecked());
    QCOMPARE(f.ui->CsoportCLB->count(), 1);
    QCOMPARE(f.ui->CsoportCLB->item(0)->checkState(), Qt::Unchecked);
    // The struct itself is reset while the window is still open, not only the boxes.
    QVERIFY(k.nev.isEmpty());
    QVERIFY(common::SemmiNincsKijelolve(k.csoportok));
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
}

void TestFilterDialog::periodMenuMemoAndPages()
{
    ScriptedMessages msgs;
    Kriteriumok k;
    k.datumtol = QDate(2023, 8, 20);
    ProbaSzures f(k);
    open(f);
    QTest::mouseClick(f.ui->IdoszakButton, Qt::LeftButton);
    auto* menu = f.findChild<QMenu*>(u"DatumPopup"_s);
    QVERIFY(menu);
    // Starting from 20 August 2023, this entry gives 1 July to 31 December 2023. Triggering the
    // action directly does not close the popup, so it is hidden by hand before the next click.
    f.findChild<QAction*>(u"DatumPopup_F2"_s)->trigger();
    menu->hide();
    QCOMPARE(f.ui->datumtol->date(), QDate(2023, 7, 1));
    QCOMPARE(f.ui->datumig->date(), QDate(2023, 12, 31));
    QTest::mouseClick(f.ui->MemoButton, Qt::LeftButton);
    QCOMPARE(msgs.texts(), QStringList{u"A most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s});
    QCOMPARE(session().KonyvelesIdoszakIg, QDate(2023, 12, 31));

    // F3 belongs to the picker of the page in front; a page change runs its focus rule.
    QTest::keyClick(&f, Qt::Key_F3);
    // Changing the page must move the focus to the list and redirect F3, so each counter ends at
    // 1.
    f.ui->lapok->setCurrentIndex(1);
    QVERIFY(f.ui->CsoportCLB->hasFocus());
    QTest::keyClick(&f, Qt::Key_F3);
    QCOMPARE(f.picks[0], 1);
    QCOMPARE(f.picks[1], 1);
    QTest::keyClick(&f, Qt::Key_F10);
    // The end date came from the menu, not from typing, and must reach the criteria all the same.
    QCOMPARE(k.datumig, QDate(2023, 12, 31));
}

// The moc include after it is needed because the Q_OBJECT class is defined in a source file, not
// in a header.
QTEST_MAIN(TestFilterDialog)
#include "tst_filterdialog.moc"
