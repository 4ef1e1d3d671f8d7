/*
 * Drives the dialog that picks a line of the VAT return, with keys and against a real company
 * database. A test sets the form's public fields, shows it, acts on the grid, the list of special
 * cases or the search box, and reads the choice back from the same fields. They are input and
 * output at once, so a cancelled dialog must leave them as they were. The last test takes the
 * route other code uses, through the registered launcher, where the choice comes back as a return
 * value.
 */
#include "abevsortalloz.h"
#include "companyfixture.h"
#include "jogcimbevallas.h"
#include "launchers.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "windowfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class TestAbevsorTalloz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aPairReopensOnThePairAndIsChosenAgain();
    void aHeadingIsRefusedAndTheFilterCanBeSwitchedOff();
    void typingSearchesAndEscChangesNothing();
    void theRegisteredPickerReturnsTheChoice();

private:
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    static QTableView* grid(TAbevsorTallozForm& f) { return child<QTableView>(&f, u"wwDBGrid1"_s); }
    // The id is kept in the user role of the current cell. With no current row the result is 0,
    // which matches none of the ids expected here.
    static int currentId(TAbevsorTallozForm& f) { return grid(f)->currentIndex().data(Qt::UserRole).toInt(); }
    // Waits for the window to be active, not just visible, because the checks on hasFocus need an
    // active window.
    void open(TAbevsorTallozForm& f)
    {
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
    }

    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
};

// As the company database goes on the fixture's main connection, the system database has to be
// open first.
void TestAbevsorTalloz::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
}

// The launcher is process-wide and would outlast the test that registered it. The fixture goes
// before the company database, which its connection still uses.
void TestAbevsorTalloz::cleanup()
{
    launchers::setAbevsorTallozo({});
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

// A pair is split over two widgets: the grid stands on the extra line, id 44, and the list of
// cases on "07", id 8. Return without moving must give both ids back unchanged.
void TestAbevsorTalloz::aPairReopensOnThePairAndIsChosenAgain()
{
    ScriptedMessages msgs;
    TAbevsorTallozForm f;
    f.AbevVerzio = u"2013"_s;
    f.KulcsSzoveg = u"27"_s;
    f.AfakulcsID = 1;
    f.Irany = u"B"_s;
    f.ValasztottAbevsorID = 8;       // "07"
    f.ValasztottAbevsorIDExtra = 44; // "43", paired with 01-35
    open(f);
    QCOMPARE(f.windowTitle(), u"ÁFA bevallás sorai (2013)"_s);
    QVERIFY(child<QLabel>(&f, u"szurtlistajelzo"_s)->isVisible());
    QCOMPARE(currentId(f), 44);
    auto* cases = child<QListWidget>(&f, u"AlsorokLista"_s);
    // The first item stands for no special case, so the list has an entry even for a line without
    // a pair.
    QCOMPARE(cases->item(0)->text(), u"<Nincs speciális eset>"_s);
    QVERIFY(cases->currentItem()->text().startsWith(u"07. "_s));
    QVERIFY(grid(f)->hasFocus());
    QTest::keyClick(grid(f), Qt::Key_Return);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(f.ValasztottAbevsorID, 8);
    QCOMPARE(f.ValasztottAbevsorIDExtra, 44);
    QVERIFY(msgs.shown().isEmpty());
}

void TestAbevsorTalloz::aHeadingIsRefusedAndTheFilterCanBeSwitchedOff()
{
    ScriptedMessages msgs;
    TAbevsorTallozForm f;
    f.AbevVerzio = u"2013"_s;
    f.KulcsSzoveg = u"27"_s;
    f.AfakulcsID = 1;
    f.Irany = u"B"_s;
    open(f);
    // Counted with the filter on, so the growth after Shift+F4 can be compared without fixing a
    // number of rows.
    const int rows = grid(f)->model()->rowCount();
    QTest::keyClick(&f, Qt::Key_F4, Qt::ShiftModifier);
    QVERIFY(grid(f)->model()->rowCount() > rows);
    // Only the direction restriction is left: the mark stays.
    QVERIFY(child<QLabel>(&f, u"szurtlistajelzo"_s)->isVisible());
    QCOMPARE(child<QLabel>(&f, u"szurtlistajelzo"_s)->toolTip(),
             u"Szűrőfeltételek:\nFizetendő ÁFA és részletező adatsorok."_s);
    grid(f)->setFocus();
    // Home goes to the first row of the unfiltered list, a heading. Return must answer with a
    // message and keep the dialog open.
    QTest::keyClick(grid(f), Qt::Key_Home);
    QCOMPARE(currentId(f), 1); // the heading
    QTest::keyClick(grid(f), Qt::Key_Return);
    QVERIFY(f.isVisible());
    QCOMPARE(
        msgs.texts(),
        QStringList{
            u"A megadott sor nem választható ki, mivel annak tartalmát a program/bevallás automatikusan tölti ki!"_s});
    // The rate check still uses the title's rate: "05" is refused.
    msgs.clear();
    QTest::keyClick(grid(f), Qt::Key_Down);
    QTest::keyClick(grid(f), Qt::Key_Down);
    QTest::keyClick(grid(f), Qt::Key_Down);
    QTest::keyClick(grid(f), Qt::Key_Down);
    QTest::keyClick(grid(f), Qt::Key_Down);
    // Five steps down from id 1. Switching the filter off makes this line visible, not selectable.
    QCOMPARE(currentId(f), 6);
    QTest::keyClick(grid(f), Qt::Key_Return);
    QCOMPARE(msgs.texts(), QStringList{u"A megadott sor 27%-os ÁFA kulcs esetén nem választható ki!"_s});
    QVERIFY(f.isVisible());
}

// The form opens with a search text already set, so the focus starts in the search box and not in
// the grid.
void TestAbevsorTalloz::typingSearchesAndEscChangesNothing()
{
    ScriptedMessages msgs;
    TAbevsorTallozForm f;
    f.AbevVerzio = u"2026"_s;
    f.KulcsSzoveg = u"27"_s;
    f.AfakulcsID = 1;
    f.Irany = u"K"_s;
    f.KeresoSzoveg = u"6"_s;
    f.ValasztottAbevsorID = 13070;
    open(f);
    auto* box = child<QLineEdit>(&f, u"KeresoMezo"_s);
    QVERIFY(box->hasFocus());
    QCOMPARE(box->text(), u"6"_s);
    // The key has to be added to the "6" already there: only "66" leads to the line that starts
    // with "66. ".
    QTest::keyClick(box, Qt::Key_6);
    QVERIFY(grid(f)->currentIndex().data().toString().startsWith(u"66. "_s));
    QTest::keyClick(box, Qt::Key_Escape); // leaves the box, does not close
    QVERIFY(f.isVisible());
    QVERIFY(grid(f)->hasFocus());
    QTest::keyClick(grid(f), Qt::Key_Escape);
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(f.ValasztottAbevsorID, 13070);
    QCOMPARE(f.ValasztottAbevsorIDExtra, 0);
}

void TestAbevsorTalloz::theRegisteredPickerReturnsTheChoice()
{
    ScriptedMessages msgs;
    registerAbevsorTalloz();
    QVERIFY(launchers::abevsorTallozo());
    QCOMPARE(postings::eafaAdokod()(u"2026"_s, u"K"_s, u"12"_s, u"69"_s, u"DOMESTIC"_s, 5, false), u"MP12 MD69"_s);
    // Set up before the launcher is called, because that call returns only after the dialog has
    // closed.
    whenModal<TAbevsorTallozForm>([](TAbevsorTallozForm* f) {
        auto* cases = child<QListWidget>(f, u"AlsorokLista"_s);
        QVERIFY(grid(*f)->currentIndex().data().toString().startsWith(u"01. "_s));
        cases->setFocus();
        QTest::keyClick(cases, Qt::Key_Down); // "37."
        // Return in the list of cases accepts the dialog just as it does in the grid.
        QTest::keyClick(cases, Qt::Key_Return);
    });
    // Id 11002 is the line shown as "01. ". One step down the list leads to "37.", so 11038 must
    // come back as the main id, with no extra line.
    const auto r = launchers::abevsorTallozo()(nullptr, {u"2024"_s, QString(), u"0"_s, 4, u"B"_s, 11002, 0});
    QVERIFY(r);
    QCOMPARE(r->ValasztottAbevsorID, 11038);
    QCOMPARE(r->ValasztottAbevsorIDExtra, 0);
}

QTEST_MAIN(TestAbevsorTalloz)
#include "tst_abevsortalloz.moc"
