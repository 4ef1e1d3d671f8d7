// The cash-flow list and its filter as a user works them, over F1 (reportfixture.h); with
// them the list-window frame every report shares: the launch, the keys, the sort, the
// search, the marker, a failed build and an empty list.
#include "kimutatasinditok.h"
#include "konyvelesbetoltes.h"
#include "launchers.h"
#include "modaldriver.h"
#include "penzforglista.h"
#include "penzforglistanyomt.h"
#include "penzforgszures.h"
#include "reportwindow.h"
#include "scripteddesktop.h"
#include "settings/settings.h"
#include "typing.h"
#include "widgets/dateedit.h"
#include "xlsxcells.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using reports::PenzforgKriteriumok;

namespace {

// The settings section that the tests below write to. It has to match the section the reports
// read, or the value written has no effect on the launcher or on the filter dialog.
const QString beallitasok = u"Beállítások"_s;

// A box ticked or unticked from the keyboard.
void toggle(QCheckBox* box)
{
    // Space flips the state the box already has and does not set a given one, so a caller must
    // know whether the box is ticked beforehand.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// Criteria for January 2024 with nothing else narrowing them. The clearing comes first and the
// dates after it, so no date left by the clearing survives.
PenzforgKriteriumok januar()
{
    PenzforgKriteriumok c;
    c.SzuresTorlese();
    c.datumtol = QDate(2024, 1, 1);
    c.datumig = QDate(2024, 1, 31);
    return c;
}

} // namespace

// Each test builds criteria, opens the real window or dialog over them, drives it with keys and
// clicks, and compares rows, labels and messages. Criteria are declared before the window because
// the window goes on using the caller's object: a test can change it and press F5, and the filter
// dialog writes into it. ScriptedMessages stands in for message boxes, so a test can name the
// exact texts shown and a box does not stop the run.
class TestPenzforgLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each test function, and also around each
    // data row, so the four rows of balancesPerPlace get a new fixture each.
    void init();
    void cleanup();

    void balancesPerPlace_data();
    void balancesPerPlace();
    void launcherProtocol();
    void launcherRefusals();
    void filterClosingRuleAndTicks();
    void filterPresetsMemoAndNumbers();
    void filterPickersFillTheCriteria();
    void sortTitleClicksAndTieBreaks();
    void searchStartsWithALetter();
    void movesWithinTheDay();
    void moveOfAVanishedPosting();
    void postingAndPartnerSheet();
    void filterOffKeepsThePlace();
    void emptyListDoesNothing();
    void failedBuildShowsOneMessage();
    void exportWritesTheRows();
    void printTakesTheLastBuild();

private:
    // Shows the window and waits until it is active, so that keys reach it, and then until
    // teljesLista() reports a complete list. Rows or balances read before that could belong to an
    // unfinished build. The Qt Test checks return from this helper, not from the test that called
    // it.
    void open(TPenzforgListaForm& w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_VERIFY(w.teljesLista());
    }
    // Steps through the combo one item at a time, as a user does with the arrows. The index must
    // exist in the combo, because the loop ends only when it is reached. From index 2 to 4 it
    // presses Down twice, to 0 it presses Up twice. The wait at the end lets the list settle
    // before the caller reads it.
    static void choosePlace(TPenzforgListaForm& w, int index)
    {
        auto* combo = child<QComboBox>(&w, u"BPCombo"_s);
        combo->setFocus();
        while (combo->currentIndex() != index) {
            QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        }
        QTRY_VERIFY(w.teljesLista());
    }
    // The posting IDs from top to bottom in the order now shown. Most checks on filtering, sorting
    // and moving compare this list, since it shows both which rows are there and where they stand.
    static QList<int> ids(TPenzforgListaForm& w)
    {
        QList<int> r;
        for (const auto& s : w.sorokSorrendben()) {
            r << s.id;
        }
        return r;
    }
    // Texts as displayed, including grouping and the currency sign, so expected values are written
    // like "670 000 Ft" and not as numbers.
    static QStringList column(TPenzforgListaForm& w, const QString& field)
    {
        return columnTexts(w.sorok(), w.sorok()->fieldColumn(field));
    }
    static QTableView* grid(TPenzforgListaForm& w) { return child<QTableView>(&w, u"PenzforgGrid"_s); }
    // Selects by posting ID, not by row number, so a test does not depend on the current sort.
    // Reading the ID back makes it fail here if the posting is not in the list.
    static void goTo(TPenzforgListaForm& w, int id)
    {
        w.browse()->setCurrentId(id);
        QCOMPARE(w.browse()->currentId(), id);
    }

    // Holds the database and the rights a test works with. Tests change postings, rename a column
    // and deny rights, so it is made anew each time and nothing of that reaches the next test.
    std::unique_ptr<ReportWindowFixture> m_f;
};

void TestPenzforgLista::init()
{
    m_f = std::make_unique<ReportWindowFixture>();
}

void TestPenzforgLista::cleanup()
{
    // The handlers installed by tests capture local variables by reference. Those variables are
    // gone once the test returns, so the handlers are emptied here before anything could call them
    // again.
    launchers::setKonyvelesRogzit({});
    launchers::setPartnerSzerk({});
    launchers::remove(launchers::PenzforgalmiLista);
    launchers::remove(launchers::EvesOsszesito);
    launchers::remove(launchers::Eredmenykimutatas);
    // The fixture goes last, after the handlers and launcher entries that were set up while it
    // existed.
    m_f.reset();
}

// Place is the index in the place combo and negativeRow the zero-based row expected to be painted,
// with -1 for none. The figures fit together across the rows: the openings of the banks and the
// cash desks, 500 000 and 120 000, add up to 620 000, and their closings, 490 000 and -30 000, to
// 460 000.
void TestPenzforgLista::balancesPerPlace_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QStringList>("balances");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<int>("negativeRow");

    // Posting 2 brings in 50 000, posting 3 takes out 200 000 and posting 4 takes out 10 000: 620
    // 000 becomes 670 000, then 470 000, then 460 000.
    QTest::newRow("every place") << 0 << QStringList{u"670 000 Ft"_s, u"470 000 Ft"_s, u"460 000 Ft"_s}
                                 << u"620 000 Ft"_s << u"460 000 Ft"_s << -1;
    QTest::newRow("every bank") << 1 << QStringList{u"490 000 Ft"_s} << u"500 000 Ft"_s << u"490 000 Ft"_s << -1;
    // Postings 2 and 3 touch the cash desk: 120 000 + 50 000 = 170 000, then less 200 000 gives
    // -30 000, so the second row, index 1, is the negative one.
    QTest::newRow("every cash desk") << 2 << QStringList{u"170 000 Ft"_s, u"-30 000 Ft"_s} << u"120 000 Ft"_s
                                     << u"-30 000 Ft"_s << 1;
    // Index 4 is a single named cash desk, where the indexes before it in this table are groups.
    // The same figures are expected as for the whole group.
    QTest::newRow("the cash desk alone") << 4 << QStringList{u"170 000 Ft"_s, u"-30 000 Ft"_s} << u"120 000 Ft"_s
                                         << u"-30 000 Ft"_s << 1;
}

void TestPenzforgLista::balancesPerPlace()
{
    QFETCH(int, place);
    QFETCH(QStringList, balances);
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    QFETCH(int, negativeRow);
    ScriptedMessages msgs;
    PenzforgKriteriumok c = januar();
    TPenzforgListaForm w(c);
    open(w);
    // The company's default place is the cash desks.
    QCOMPARE(child<QComboBox>(&w, u"BPCombo"_s)->currentIndex(), 2);
    // Ties the index used by the last data row to the item it means. If the order of the combo
    // changes, this fails before the balances do.
    QCOMPARE(child<QComboBox>(&w, u"BPCombo"_s)->itemText(4), u"Pénztár"_s);
    choosePlace(w, place);
    QCOMPARE(column(w, u"CALCEGYENLEG"_s), balances);
    QCOMPARE(child<QLabel>(&w, u"NyitoLabel"_s)->text(), opening);
    QCOMPARE(child<QLabel>(&w, u"ZaroLabel"_s)->text(), closing);
    QVERIFY(child<QLabel>(&w, u"NyitoLabel"_s)->isVisible());
    QCOMPARE(child<QLabel>(&w, u"FejlecLabel"_s)->text(), u"Pénzforgalmi lista (%1 tétel)"_s.arg(balances.size()));
    auto* footer = w.findChild<BrowseFooter*>(u"Footer"_s);
    QCOMPARE(footer->text(w.sorok()->fieldColumn(u"MEGNEVEZES"_s)), u"Időszak bevétel, kiadás, összesen:"_s);
    // Only the dates and the place: the list is marked filtered and tells why.
    auto* mark = child<QLabel>(&w, u"szurtlistajelzo"_s);
    QVERIFY(mark->isVisible());
    QVERIFY(child<QLabel>(&w, u"labelszureskikapcs"_s)->isVisible());
    // Only the beginning is compared, since the data rows run with different places and the text
    // after the dates may differ with them.
    QVERIFY(mark->toolTip().startsWith(u"Szűrőfeltételek:\ra könyvelés dátuma 2024.01.01. - 2024.01.31."_s));

    // A cash desk's negative balance paints its row; the current row's colour comes first.
    const int balance = w.sorok()->fieldColumn(u"CALCEGYENLEG"_s);
    for (int r = 0; r < w.sorok()->rowCount(); ++r) {
        // Moves the current row away from the row under test, whose own colour would otherwise
        // hide the balance colour. For row 0 the last row is made current, for the others row 0.
        // With a single row, as for the banks, the row stays current and neither branch below
        // checks it.
        w.browse()->setCurrentId(w.sorok()->idAt(r == 0 ? w.sorok()->rowCount() - 1 : 0));
        const QVariant bg = w.sorok()->index(r, 0).data(Qt::BackgroundRole);
        if (r == negativeRow && r != w.browse()->currentRow()) {
            QCOMPARE(bg.value<QColor>(), session().NegativEgyenlegSzin);
            // The balance cell of a painted row is expected in black text on that background.
            QCOMPARE(w.sorok()->index(r, balance).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        } else if (r != w.browse()->currentRow()) {
            QVERIFY2(!bg.isValid(), qPrintable(QString::number(r)));
        }
    }
    // The opposite case: with the negative row itself current, its background must be the current
    // row's colour and not the negative one.
    if (negativeRow >= 0) {
        goTo(w, w.sorok()->idAt(negativeRow));
        QCOMPARE(w.sorok()->index(negativeRow, 0).data(Qt::BackgroundRole).value<QColor>(), session().AktualisSorSzin);
    }
    QVERIFY(msgs.shown().isEmpty());
}

void TestPenzforgLista::launcherProtocol()
{
    ScriptedMessages msgs;
    registerKimutatasok();
    // "0": the list at once, from the session's period.
    bool listSeen = false;
    // The handler has to be in place before the launcher runs, because the launcher does not
    // return while the modal window is open. The Esc inside the handler is what lets run() come
    // back.
    whenModal<TPenzforgListaForm>([&](TPenzforgListaForm* w) {
        listSeen = true;
        QTRY_VERIFY(w->teljesLista());
        // The default place is the cash desks, so posting 4, which is a bank posting in the same
        // month, is not in the list.
        QCOMPARE(ids(*w), (QList<int>{2, 3}));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(launchers::run(launchers::PenzforgalmiLista, nullptr));
    QVERIFY(listSeen);

    // "1": the filter first; "Mégse" opens nothing and frees both windows.
    platform::Settings::write(true, beallitasok, reports::SzuresElobbKulcs, u"1"_s);
    bool filterSeen = false;
    listSeen = false;
    whenModal<TPenzforgSzuresForm>([&](TPenzforgSzuresForm* f) {
        filterSeen = true;
        QCOMPARE(child<platform::DateEdit>(f, u"datumtol"_s)->date(), QDate(2024, 1, 1));
        QTest::keyClick(f, Qt::Key_Escape);
    });
    // A watcher for a list that must not appear. Nothing may come for it, so it is told to stop
    // once the launcher has returned; otherwise it would still be waiting when the next part opens
    // a list on purpose.
    auto stop = whenModal<TPenzforgListaForm>([&](TPenzforgListaForm*) { listSeen = true; });
    QVERIFY(launchers::run(launchers::PenzforgalmiLista, nullptr));
    *stop = true;
    QVERIFY(filterSeen);
    QVERIFY(!listSeen);
    // Lookup by form name finds neither window, so a later launch is not turned away because of
    // one left behind.
    QVERIFY(!openWindow(TPenzforgListaForm::FormNev));
    QVERIFY(!openWindow(TPenzforgSzuresForm::FormNev));

    // OK in the filter: the list over what was typed there.
    filterSeen = listSeen = false;
    whenModal<TPenzforgSzuresForm>([&](TPenzforgSzuresForm* f) {
        filterSeen = true;
        auto* voucher = child<QLineEdit>(f, u"bizonylatszam"_s);
        voucher->setFocus();
        QTest::keyClicks(voucher, u"p-"_s);
        // Set up from inside the filter's handler and before F10, since OK leads straight on to
        // the list, which is modal too. After the list is closed, control comes back through the
        // filter to the launcher.
        whenModal<TPenzforgListaForm>([&](TPenzforgListaForm* w) {
            listSeen = true;
            QTRY_VERIFY(w->teljesLista());
            QCOMPARE(ids(*w), QList<int>{3});
            QCOMPARE(w->SzuresLeiras().first(), u"a bizonylatszám \"p-\" részlettel kezdődik,"_s);
            // Another criterion: no opening or closing balance.
            QVERIFY(!child<QLabel>(w, u"NyitoLabel"_s)->isVisible());
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::keyClick(f, Qt::Key_F10);
    });
    QVERIFY(launchers::run(launchers::PenzforgalmiLista, nullptr));
    QVERIFY(filterSeen);
    QVERIFY(listSeen);
    QVERIFY(msgs.shown().isEmpty());
}

void TestPenzforgLista::launcherRefusals()
{
    ScriptedMessages msgs;
    registerKimutatasok();
    // A list of the kind open behind: the warning that names it, nothing else opens.
    PenzforgKriteriumok c = januar();
    {
        // The window lives only in this block. If it were still open below, the launcher would
        // give the warning about the open window again instead of the message about the right.
        TPenzforgListaForm behind(c);
        behind.show();
        // A refused launch still returns true, here and for the denied right below. The refusal
        // shows only in the messages, so a caller cannot read it from the result.
        QVERIFY(launchers::run(launchers::PenzforgalmiLista, nullptr));
        QCOMPARE(msgs.texts(),
                 QStringList{u"Ez a funkció jelenleg nem használható, mert a(z) \"Pénzforgalmi lista\" ablak a "
                             "háttérben nyitva van!"_s});
    }
    msgs.clear();
    // A refused right: the rights' own message and nothing more.
    m_f->deny(u"PENZFORGLISTA_BELEP"_s);
    // Rejects a dialog that should not have opened, so that a mistake ends in a failed check and
    // not in a test that waits for ever.
    auto stop = whenModal<QDialog>([&](QDialog* d) { d->reject(); });
    QVERIFY(launchers::run(launchers::PenzforgalmiLista, nullptr));
    *stop = true;
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
}

void TestPenzforgLista::filterClosingRuleAndTicks()
{
    ScriptedMessages msgs;
    PenzforgKriteriumok c = januar();
    TPenzforgSzuresForm f(c);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.windowTitle(), u"Pénzforgalmi lista szűrése"_s);
    // Every type unticked: not even Esc closes it.
    for (const char* box : {"CBFotipusK", "CBFotipusB", "CBFotipusE"}) {
        toggle(child<QCheckBox>(&f, QString::fromLatin1(box)));
    }
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, határozza meg a könyvelés típusát legalább 1 szempont szerint!"_s});
    msgs.clear();
    // One type is enough for the first rule. It is met here so that the refusal that follows can
    // come only from the second rule, about income and expense.
    toggle(child<QCheckBox>(&f, u"CBFotipusE"_s));
    for (const char* box : {"CBBevetel", "CBKiadas"}) {
        toggle(child<QCheckBox>(&f, QString::fromLatin1(box)));
    }
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, határozza meg a pénzmozgás jellegét legalább 1 szempont szerint!"_s});
    // With the expense box ticked again both rules hold, and the Esc further down is able to close
    // the dialog.
    toggle(child<QCheckBox>(&f, u"CBKiadas"_s));

    // The second page by Alt+K: a group ticked and a line note typed, then "Mégse".
    QTest::keyClick(&f, Qt::Key_K, Qt::AltModifier);
    auto* tabs = child<QTabWidget>(&f, u"PageControl1"_s);
    QCOMPARE(tabs->currentIndex(), 1);
    auto* groups = child<QListWidget>(&f, u"Csoport1CLB"_s);
    QCOMPARE(groups->count(), 2); // "Bolt" and "(Üres)"
    // Set on the item directly and not by a key. What matters here is whether a tick made in the
    // dialog reaches the criteria after Esc.
    groups->item(0)->setCheckState(Qt::Checked);
    auto* note = child<QLineEdit>(&f, u"tetelmegjegyzes"_s);
    note->setFocus();
    QTest::keyClicks(note, u"sor"_s);
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    // The text stays and filters the next rebuild; the tick is gone.
    QCOMPARE(c.tetelmegjegyzes, u"sor"_s);
    QVERIFY(!c.Csoport1Csop[0].Kijelolt);
    // The type boxes do keep what was set before Esc: two unticked, the third ticked again. The
    // group tick and the type ticks therefore behave differently on leaving with Esc.
    QVERIFY(!c.CBFotipusK && !c.CBFotipusB && c.CBFotipusE);
    // The list shows its filter anew each time: the accepted ticks, the typed text.
    TPenzforgSzuresForm g(c);
    g.show();
    QVERIFY(QTest::qWaitForWindowActive(&g));
    // The pointer is taken again from the new dialog. The earlier one belongs to the first dialog,
    // which still exists but is hidden.
    groups = child<QListWidget>(&g, u"Csoport1CLB"_s);
    QCOMPARE(groups->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(child<QLineEdit>(&g, u"tetelmegjegyzes"_s)->text(), u"sor"_s);
    // "Mind kijelöl", "Inverz", then OK keeps the ticks.
    QTest::keyClick(&g, Qt::Key_K, Qt::AltModifier);
    // Ticking all and inverting leaves none ticked; inverting once more ticks both groups. The
    // state in between is checked so that an invert button doing nothing could not pass.
    QTest::mouseClick(child<QPushButton>(&g, u"Csoport1MindButton"_s), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&g, u"Csoport1InverzButton"_s), Qt::LeftButton);
    QCOMPARE(groups->item(0)->checkState(), Qt::Unchecked);
    QTest::mouseClick(child<QPushButton>(&g, u"Csoport1InverzButton"_s), Qt::LeftButton);
    QTest::keyClick(&g, Qt::Key_F10);
    QVERIFY(!g.isVisible());
    QVERIFY(c.Csoport1Csop[0].Kijelolt && c.Csoport1Csop[1].Kijelolt);
    // "Szűrés KI" puts everything back and keeps the dialog open.
    TPenzforgSzuresForm h(c);
    h.show();
    QVERIFY(QTest::qWaitForWindowActive(&h));
    QTest::keyClick(&h, Qt::Key_F4, Qt::ShiftModifier);
    QVERIFY(h.isVisible());
    QVERIFY(child<QLineEdit>(&h, u"tetelmegjegyzes"_s)->text().isEmpty());
    QVERIFY(child<QCheckBox>(&h, u"CBFotipusK"_s)->isChecked());
    QVERIFY(child<platform::DateEdit>(&h, u"datumtol"_s)->isEmpty());
    QCOMPARE(child<QListWidget>(&h, u"Csoport1CLB"_s)->item(0)->checkState(), Qt::Unchecked);
    // The reset ticks satisfy both closing rules, so Esc closes the dialog at once, unlike at the
    // start of this test.
    QTest::keyClick(&h, Qt::Key_Escape);
    QVERIFY(!h.isVisible());
}

void TestPenzforgLista::filterPresetsMemoAndNumbers()
{
    ScriptedMessages msgs;
    // Names the field that gets the focus when the dialog opens. It must be written before the
    // dialog is made and shown for the focus check below to hold.
    platform::Settings::write(true, beallitasok, u"Szűrés felajánlás mező"_s, u"IKTATOSZAM"_s);
    PenzforgKriteriumok c = januar();
    TPenzforgSzuresForm f(c);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto* from = child<QLineEdit>(&f, u"iktatoszamtol"_s);
    // Retried for a while because the focus may arrive only after the window has become active.
    QTRY_VERIFY(from->hasFocus());
    // Only digits are typed; a pasted text that is no number is refused with a message.
    QTest::keyClicks(from, u"1a2"_s);
    QCOMPARE(from->text(), u"12"_s);
    // Begins with a digit on purpose: the paste is expected to be refused as a whole, so the field
    // stays at "12" and does not turn into "123".
    QApplication::clipboard()->setText(u"3; drop table konyveles"_s);
    QTest::keyClick(from, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(from->text(), u"12"_s);
    QCOMPARE(msgs.texts(), QStringList{reports::IktatoszamHiba});
    msgs.clear();
    QApplication::clipboard()->setText(u"34"_s);
    // Pasted at the cursor, after the existing digits, so "12" and "34" give "1234".
    QTest::keyClick(from, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(from->text(), u"1234"_s);
    // A text that came in another way is refused when the dialog closes.
    from->setText(u"12x"_s);
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.texts(), QStringList{reports::IktatoszamHiba});
    QVERIFY(from->hasFocus());
    msgs.clear();
    // Emptied so that the F10 at the end of the test is not refused because of this field.
    from->clear();
    // Amounts: a pasted amount with decimals is refused.
    auto* brutto = child<QLineEdit>(&f, u"bruttoartol"_s);
    brutto->setFocus();
    QApplication::clipboard()->setText(u"12,5"_s);
    QTest::keyClick(brutto, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{reports::OsszegHiba});
    msgs.clear();

    // The period menu sets both dates in the year of the "from" date.
    child<QToolButton>(&f, u"DatumIdoszakButton"_s)->click();
    // The click returns with the menu still open, so it can be fetched as the active popup. Its
    // actions are then found by object name, not by their text.
    QMenu* menu = QApplication::activePopupWidget() ? qobject_cast<QMenu*>(QApplication::activePopupWidget()) : nullptr;
    QVERIFY(menu);
    QAction* q2 = menu->findChild<QAction*>(u"DatumPopup_N2"_s);
    QVERIFY(q2);
    q2->trigger();
    // Triggering an action from code does not close the popup as a mouse click would, so it is
    // hidden by hand before the test goes on to other buttons.
    menu->hide();
    QCOMPARE(child<platform::DateEdit>(&f, u"datumtol"_s)->date(), QDate(2024, 4, 1));
    QCOMPARE(child<platform::DateEdit>(&f, u"datumig"_s)->date(), QDate(2024, 6, 30));
    // The memo button makes them the session's period.
    child<QToolButton>(&f, u"DatumMemoButton"_s)->click();
    QCOMPARE(msgs.texts(), QStringList{u"A most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s});
    QCOMPARE(session().KonyvelesIdoszakTol, QDate(2024, 4, 1));
    QCOMPARE(session().KonyvelesIdoszakIg, QDate(2024, 6, 30));
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(!f.isVisible());
    // The period reaches the criteria as well as the session once the dialog is accepted.
    QCOMPARE(c.datumtol, QDate(2024, 4, 1));
}

void TestPenzforgLista::filterPickersFillTheCriteria()
{
    ScriptedMessages msgs;
    QStringList asked;
    // Both pickers are replaced by functions that note what they were asked and answer at once.
    // The test can then check the question, meaning the name typed so far and the field searched,
    // as well as what the dialog does with the answer.
    launchers::setPartnerValaszto([&](const launchers::PartnerValasztoMezok& m, QWidget*) {
        asked << u"partner %1 %2"_s.arg(m.KivalasztandoID).arg(m.KeresettNev);
        return std::optional<launchers::PartnerValasztas>(
            launchers::PartnerValasztas{reportfixture::Alfa, u"Alfa Kft"_s});
    });
    // Kept so that it can be put back at the end, as the title picker has a previous value to
    // return to.
    const launchers::JogcimTallozo previous = launchers::jogcimTallozo();
    launchers::setJogcimTallozo([&](QWidget*, const launchers::JogcimTallozasKeres& k) {
        asked << u"jogcim "_s + k.keresoMezo;
        // Only an ID is handed back, so the code and the name checked below must be looked up by
        // the dialog.
        return 301; // "ÁE" "Áru eladás"
    });
    PenzforgKriteriumok c = januar();
    TPenzforgListaForm w(c);
    open(w);
    bool seen = false;
    whenModal<TPenzforgSzuresForm>([&](TPenzforgSzuresForm* f) {
        seen = true;
        // F3 on the first page: the picked partner, "törzsből:".
        auto* partner = child<QLineEdit>(f, u"ugyfelnev"_s);
        partner->setFocus();
        QTest::keyClicks(partner, u"alf"_s);
        QTest::keyClick(partner, Qt::Key_F3);
        QCOMPARE(partner->text(), u"Alfa Kft"_s);
        QCOMPARE(child<QComboBox>(f, u"ugyfelnevszurmod"_s)->currentText(), u"törzsből:"_s);
        // F3 on the second page, from the quick code: both title boxes, exactly.
        QTest::keyClick(f, Qt::Key_K, Qt::AltModifier);
        auto* code = child<QLineEdit>(f, u"gyorskod"_s);
        QTRY_VERIFY(code->hasFocus());
        QTest::keyClick(code, Qt::Key_F3);
        QCOMPARE(code->text(), u"ÁE"_s);
        QCOMPARE(child<QLineEdit>(f, u"jogcimneve"_s)->text(), u"Áru eladás"_s);
        QCOMPARE(child<QComboBox>(f, u"gyorskodszurmod"_s)->currentIndex(), int(common::Pontosan));
        QCOMPARE(child<QComboBox>(f, u"jogcimneveszurmod"_s)->currentIndex(), int(common::Pontosan));
        QTest::keyClick(f, Qt::Key_F10);
    });
    // The key press returns only after the filter dialog has closed, so the flag can be checked on
    // the next line. The list is rebuilt after that and has to be waited for.
    QTest::keyClick(&w, Qt::Key_F4);
    QVERIFY(seen);
    QTRY_VERIFY(w.teljesLista());
    // The partner ID is 0 because nothing had been picked before, and "alf" is the text typed so
    // far. The order of the entries also shows that each picker was called once.
    QCOMPARE(asked, (QStringList{u"partner 0 alf"_s, u"jogcim GYORSKOD"_s}));
    QCOMPARE(c.KivalasztottPartnerID, int(reportfixture::Alfa));
    // Posting 2 alone, filtered by the partner's code and the title; no opening balance.
    QCOMPARE(ids(w), QList<int>{2});
    QVERIFY(w.szurt());
    QVERIFY(!w.CsakDatumSzures());
    QVERIFY(w.SzuresLeiras().contains(u"partner kódja: 1,"_s));
    QVERIFY(!child<QLabel>(&w, u"NyitoLabel"_s)->isVisible());
    // With criteria beyond dates and place there is no opening balance, so the running balance
    // starts from zero: 0 + 50 000. In the unfiltered list of every place the same posting shows
    // 670 000.
    QCOMPARE(column(w, u"CALCEGYENLEG"_s), QStringList{u"50 000 Ft"_s});
    QVERIFY(msgs.shown().isEmpty());
    launchers::setPartnerValaszto({});
    launchers::setJogcimTallozo(previous);
}

void TestPenzforgLista::sortTitleClicksAndTieBreaks()
{
    ScriptedMessages msgs;
    // Two postings with the same day, amount and name as each other, but with the order in the day
    // running against the ID: 6 has 2 and 7 has 1. Their amount also equals that of posting 4, so
    // a sort by expense meets a tie of three.
    db::execText(m_f->db(),
                 u"insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, ugyfelid, penzintezetid, "
                 "pvagyb, bvagyk, brutto, kiadas, kiaanyag, sorrend) values "
                 "(6, 'E', '2024-01-25', 'X', 'Egyforma', 0, 1, 'P', 'K', 10000, 10000, 10000, 2), "
                 "(7, 'E', '2024-01-25', 'Y', 'Egyforma', 0, 1, 'P', 'K', 10000, 10000, 10000, 1)"_s);
    PenzforgKriteriumok c = januar();
    TPenzforgListaForm w(c);
    open(w);
    choosePlace(w, 0);
    QCOMPARE(ids(w), (QList<int>{2, 3, 4, 7, 6}));
    auto* caption = child<QLabel>(&w, u"SorrendFelirat"_s);
    QCOMPARE(caption->text(), u"Dátum szerint növekvő"_s);
    const int kiadas = w.sorok()->fieldColumn(u"KIADAS"_s);
    // Three clicks: ascending, descending, ascending; each a stable sort of the rows shown.
    clickTitle(grid(w), kiadas);
    QCOMPARE(caption->text(), u"Kiadás szerint növekvő"_s);
    // The expenses are 0 for posting 2, 10 000 for 4, 7 and 6, and 200 000 for 3. The three equal
    // ones keep the order they had on screen.
    QCOMPARE(ids(w), (QList<int>{2, 4, 7, 6, 3}));
    clickTitle(grid(w), kiadas);
    QCOMPARE(caption->text(), u"Kiadás szerint csökkenő"_s);
    // Descending turns the amounts round but not the ties: 4, 7, 6 stay as they were. Simply
    // reversing the rows would give 6, 7, 4.
    QCOMPARE(ids(w), (QList<int>{3, 4, 7, 6, 2}));
    // The balances keep the date order.
    QCOMPARE(column(w, u"CALCEGYENLEG"_s).first(), u"470 000 Ft"_s);
    // A rebuild breaks the ties by date, order in the day and ID, all descending.
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    // A rebuild sorts afresh and no longer starts from the rows on screen. Among the equal amounts
    // 6 comes before 7 because its order in the day is 2 against 1, and 4 comes last.
    QCOMPARE(ids(w), (QList<int>{3, 6, 7, 4, 2}));
    clickTitle(grid(w), kiadas);
    QCOMPARE(caption->text(), u"Kiadás szerint növekvő"_s);
    // The click again sorts what is shown, so 6, 7, 4 keep the order the rebuild gave them and
    // differ from the first ascending result.
    QCOMPARE(ids(w), (QList<int>{2, 6, 7, 4, 3}));
    // The sort menu of the caption offers each column both ways, the current one ticked.
    QTest::mouseClick(caption, Qt::LeftButton);
    QMenu* menu = w.browse()->sortMenu();
    QAction* byDateDesc = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == u"Kiadás (növekvő)"_s) {
            QVERIFY(a->isChecked());
        }
        if (a->text() == u"Dátum (csökkenő)"_s) {
            byDateDesc = a;
        }
    }
    QVERIFY(byDateDesc);
    byDateDesc->trigger();
    menu->hide();
    QCOMPARE(caption->text(), u"Dátum szerint csökkenő"_s);
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(ids(w), (QList<int>{6, 7, 4, 3, 2}));
    // F5 keeps the current row.
    goTo(w, 4);
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(w.browse()->currentId(), 4);
    QVERIFY(msgs.shown().isEmpty());
}

void TestPenzforgLista::searchStartsWithALetter()
{
    ScriptedMessages msgs;
    // Gives the partner of posting 4 a name starting with an accented capital, so the search has
    // to match "ő" with "Ő" and accept a letter outside ASCII as its start.
    db::execText(m_f->db(), u"update ugyfel set szlanev = 'Őrség Bt' where id = 2"_s);
    PenzforgKriteriumok c = januar();
    TPenzforgListaForm w(c);
    open(w);
    choosePlace(w, 0);
    auto* g = grid(w);
    g->setFocus();
    // The column of the current cell decides what is searched and sorted, so it is put on the
    // partner's name before typing.
    g->setCurrentIndex(w.sorok()->index(0, w.sorok()->fieldColumn(u"UGYFELNEV"_s)));
    // A blank starts no search.
    QTest::keyClick(g, Qt::Key_Space);
    QVERIFY(g->hasFocus());
    auto* search = child<QLineEdit>(&w, u"KeresoMezo"_s);
    QVERIFY(search->text().isEmpty());
    // "ő" does: the column becomes the sort column and the row is found.
    typeText(g, u"ő"_s);
    QVERIFY(search->hasFocus());
    QCOMPARE(search->text(), u"ő"_s);
    QCOMPARE(child<QLabel>(&w, u"KeresesInfoLabel"_s)->text(), u"(Keresés Partner neve szerint.)"_s);
    QCOMPARE(child<QLabel>(&w, u"SorrendFelirat"_s)->text(), u"Partner neve szerint növekvő"_s);
    QCOMPARE(w.browse()->currentId(), 4);
    // The first letter went to the grid and moved the focus, so the rest is sent to the search
    // box. Together they read "őrs", which still fits "Őrség Bt".
    typeText(search, u"rs"_s);
    QCOMPARE(w.browse()->currentId(), 4);
    // Esc belongs to the search box, not to the window.
    QTest::keyClick(search, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QVERIFY(g->hasFocus());
    QCOMPARE(child<QLabel>(&w, u"KeresesInfoLabel"_s)->text(),
             u"(A kereséshez kezdjen el gépelni a táblázat kívánt oszlopában!)"_s);
    QVERIFY(msgs.shown().isEmpty());
}

void TestPenzforgLista::movesWithinTheDay()
{
    ScriptedMessages msgs;
    PenzforgKriteriumok c = januar();
    TPenzforgListaForm w(c);
    open(w);
    // Not with a place other than every place: the combo gets the focus.
    goTo(w, 2);
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{reports::HelyTiltasSzoveg});
    QVERIFY(child<QComboBox>(&w, u"BPCombo"_s)->hasFocus());
    msgs.clear();
    choosePlace(w, 0);
    goTo(w, 2);
    grid(w)->setFocus();
    // Later within its day: the two change places and the balances follow.
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
    QTRY_VERIFY(w.teljesLista());
    QVERIFY(msgs.shown().isEmpty());
    QCOMPARE(ids(w), (QList<int>{3, 2, 4}));
    // Posting 3 now comes first: 620 000 - 200 000 = 420 000, then + 50 000 = 470 000. The last
    // balance stays at 460 000, since changing places within the day does not alter the sum.
    QCOMPARE(column(w, u"CALCEGYENLEG"_s), (QStringList{u"420 000 Ft"_s, u"470 000 Ft"_s, u"460 000 Ft"_s}));
    QCOMPARE(w.browse()->currentId(), 2);
    // Read over the other connection, which shows that the new order is stored and visible to
    // others, not just changed in this window.
    QCOMPARE(db::scalar(m_f->other(), u"select sorrend from konyveles where id = 2"_s).toInt(), 2);
    // At the day's end: the warning, nothing moves.
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(msgs.texts(),
             QStringList{u"A kijelölt tétel a napon belül már nem állítható későbbre az időrendi sorrendben!"_s});
    msgs.clear();
    QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(ids(w), (QList<int>{2, 3, 4}));
    // With another criterion: refused.
    c.bizonylatszam = u"SZ"_s;
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{reports::SzuresTiltasSzoveg});
    msgs.clear();
    // Without the right: its message.
    c.bizonylatszam.clear();
    m_f->deny(u"KONYVELES_MODOSIT"_s);
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
}

void TestPenzforgLista::moveOfAVanishedPosting()
{
    ScriptedMessages msgs;
    PenzforgKriteriumok c = januar();
    TPenzforgListaForm w(c);
    open(w);
    choosePlace(w, 0);
    goTo(w, 3);
    // Another user deletes the posting meanwhile.
    db::execText(m_f->other(), u"delete from konyveles where id = 3"_s);
    QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(msgs.texts(), QStringList{postings::TetelTorolveUzenet});
    QCOMPARE(ids(w), (QList<int>{2, 4}));
    // Posting 3 was the current row and cannot be found again after the rebuild, so the first row
    // becomes current.
    QCOMPARE(w.browse()->currentRow(), 0);
    // F5 on a row that is gone: the first row.
    goTo(w, 4);
    db::execText(m_f->other(), u"delete from konyveles where id = 4"_s);
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(ids(w), QList<int>{2});
    QCOMPARE(w.browse()->currentRow(), 0);
}

void TestPenzforgLista::postingAndPartnerSheet()
{
    ScriptedMessages msgs;
    QList<int> openedPostings;
    QList<int> openedPartners;
    // Captured by reference, so the same handler can first answer 0, as for nothing saved, and
    // later the ID of a saved posting.
    int answer = 0;
    launchers::setKonyvelesRogzit([&](int id, int source, const QString& mode, const QString& caller) {
        openedPostings << id;
        // The Qt Test checks return without a value and cannot stand in a function that returns an
        // int, so Q_ASSERT is used. It checks only in builds where assertions are on.
        Q_ASSERT(source == 0 && mode.isEmpty() && caller == u"PenzforgListaForm"_s);
        return answer;
    });
    launchers::setPartnerSzerk([&](const launchers::PartnerSzerkMezok& f, QWidget*) {
        openedPartners << f.ModositandoID;
        Q_ASSERT(f.HivoForm == u"PenzforgListaForm"_s);
        return 0;
    });
    PenzforgKriteriumok c = januar();
    TPenzforgListaForm w(c);
    open(w);
    choosePlace(w, 0);
    goTo(w, 3);
    grid(w)->setFocus();
    QTest::keyClick(grid(w), Qt::Key_Return);
    QCOMPARE(openedPostings, QList<int>{3});
    // A saved posting: rebuilt and found again.
    answer = 4;
    db::execText(m_f->other(), u"update konyveles set kiadas = 20000, brutto = 20000 where id = 4"_s);
    QTest::keyClick(grid(w), Qt::Key_Return);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(w.browse()->currentId(), 4);
    // The expense of posting 4 grew from 10 000 to 20 000, so the last balance is 470 000 - 20
    // 000. This proves that the rows were read again.
    QCOMPARE(column(w, u"CALCEGYENLEG"_s).last(), u"450 000 Ft"_s);
    // Ctrl+P: a row without partner says so; Béta's sheet opens.
    goTo(w, 3);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{u"Ehhez a tételhez nem tartozik partner!"_s});
    goTo(w, 4);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(openedPartners, QList<int>{reportfixture::Beta});
    msgs.clear();
    m_f->deny(u"KONYVELES_MEGTEKINT"_s);
    QTest::keyClick(grid(w), Qt::Key_Return);
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
    // Still the two calls from before: the denied right stops the key before the posting window is
    // asked for.
    QCOMPARE(openedPostings.size(), 2);
}

void TestPenzforgLista::filterOffKeepsThePlace()
{
    ScriptedMessages msgs;
    PenzforgKriteriumok c = januar();
    // Fits posting 2 alone, and as a criterion other than date and place it also hides the opening
    // balance.
    c.megjegyzes = u"pult"_s;
    TPenzforgListaForm w(c);
    open(w);
    QCOMPARE(ids(w), QList<int>{2});
    QVERIFY(!child<QLabel>(&w, u"NyitoLabel"_s)->isVisible());
    // Every criterion off, the dates too; the cash desks stay, and it says so.
    QTest::keyClick(&w, Qt::Key_F4, Qt::ShiftModifier);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(msgs.texts(), QStringList{reports::SzuresKiHelySzoveg});
    QCOMPARE(ids(w), (QList<int>{1, 2, 3, 5}));
    QCOMPARE(child<QComboBox>(&w, u"BPCombo"_s)->currentIndex(), 2);
    // Without a start date the opening is the amount before the first posting. Posting 1 adds 20
    // 000 to it, which gives the 120 000 that January opens with.
    QCOMPARE(child<QLabel>(&w, u"NyitoLabel"_s)->text(), u"100 000 Ft"_s);
    QCOMPARE(w.SzuresLeiras(), QStringList{u"pénzmozgás helye: minden pénztár."_s});
    // Every place: nothing filters, the marker and its link go.
    msgs.clear();
    choosePlace(w, 0);
    QVERIFY(!child<QLabel>(&w, u"szurtlistajelzo"_s)->isVisible());
    QVERIFY(!child<QLabel>(&w, u"labelszureskikapcs"_s)->isVisible());
    QCOMPARE(ids(w), (QList<int>{1, 2, 3, 4, 5}));
    // The balance after posting 1, equal to the January opening for every place.
    QCOMPARE(column(w, u"CALCEGYENLEG"_s).first(), u"620 000 Ft"_s);
    QVERIFY(msgs.shown().isEmpty());
}

void TestPenzforgLista::emptyListDoesNothing()
{
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    // One counter for both handlers: whichever window is opened by mistake, it leaves zero.
    int opened = 0;
    launchers::setKonyvelesRogzit([&](int, int, const QString&, const QString&) { return ++opened; });
    launchers::setPartnerSzerk([&](const launchers::PartnerSzerkMezok&, QWidget*) { return ++opened; });
    PenzforgKriteriumok c;
    c.SzuresTorlese();
    // A month without postings. The opening of 10 000 is the January closing of -30 000 plus the
    // 40 000 that posting 5 brings in between.
    c.datumtol = QDate(2024, 3, 1);
    c.datumig = QDate(2024, 3, 31);
    TPenzforgListaForm w(c);
    open(w);
    QCOMPARE(w.sorok()->rowCount(), 0);
    QCOMPARE(child<QLabel>(&w, u"FejlecLabel"_s)->text(), u"Pénzforgalmi lista (0 tétel)"_s);
    // An empty period: the closing balance is the opening one.
    QCOMPARE(child<QLabel>(&w, u"NyitoLabel"_s)->text(), u"10 000 Ft"_s);
    QCOMPARE(child<QLabel>(&w, u"ZaroLabel"_s)->text(), u"10 000 Ft"_s);
    grid(w)->setFocus();
    // The keys that need a current row or at least one row: open posting, partner sheet, print,
    // export and move. Each must end without a window, a save dialog or a message.
    QTest::keyClick(grid(w), Qt::Key_Return);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_F9);
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(opened, 0);
    QVERIFY(desktop.dialogs().isEmpty());
    QVERIFY(msgs.shown().isEmpty());
    QVERIFY(w.isVisible());
}

void TestPenzforgLista::failedBuildShowsOneMessage()
{
    ScriptedMessages msgs;
    PenzforgKriteriumok c = januar();
    TPenzforgListaForm w(c);
    open(w);
    QCOMPARE(w.sorok()->rowCount(), 2);
    // The statement cannot run: one message, an empty list and zero totals.
    db::execText(m_f->other(), u"alter table konyveles rename column sorrend to sorrend_regi"_s);
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].kind, platform::MessageService::Kind::Error);
    QCOMPARE(w.sorok()->rowCount(), 0);
    QCOMPARE(child<QLabel>(&w, u"FejlecLabel"_s)->text(), u"Pénzforgalmi lista (0 tétel)"_s);
    auto* footer = w.findChild<BrowseFooter*>(u"Footer"_s);
    QCOMPARE(footer->text(w.sorok()->fieldColumn(u"BEVETEL"_s)), u"0 Ft"_s);
    QCOMPARE(footer->text(w.sorok()->fieldColumn(u"KIADAS"_s)), u"0 Ft"_s);
    // Zero and not the -30 000 of the earlier build: after a failure no figure of the last good
    // list may stay on screen.
    QCOMPARE(child<QLabel>(&w, u"ZaroLabel"_s)->text(), u"0 Ft"_s);
    // F5 tries again.
    db::execText(m_f->other(), u"alter table konyveles rename column sorrend_regi to sorrend"_s);
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(w.sorok()->rowCount(), 2);
    QCOMPARE(child<QLabel>(&w, u"ZaroLabel"_s)->text(), u"-30 000 Ft"_s);
    // Still the one message from the failed build. The successful retry adds none.
    QCOMPARE(msgs.shown().size(), 1);
}

void TestPenzforgLista::exportWritesTheRows()
{
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    QTemporaryDir dir;
    PenzforgKriteriumok c = januar();
    TPenzforgListaForm w(c);
    open(w);
    const QString file = dir.filePath(u"penzforgalom.xlsx"_s);
    // The answer to the save dialog has to be queued before the key is pressed. The answer "no"
    // after it keeps the finished file from being opened by another program.
    desktop.answerNext(file);
    msgs.answerNo();
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(desktop.dialogs().size(), 1);
    QVERIFY(desktop.dialogs()[0].startPath.endsWith(u"Pénzforgalmi lista (Minden pénztár).xlsx"_s));
    QCOMPARE(msgs.texts(), QStringList{u"Szeretné most megnyitni az XLS táblázatot?"_s});
    const testsupport::ReadBook b = testsupport::readBook(file);
    QCOMPARE(b.cells["H1"].value, u"Egyenleg"_s);
    QCOMPARE(b.cells["E3"].value, u"Anyagvásárlás"_s);
    // The cash desk's negative balance fills its whole row, and only that row.
    QCOMPARE(b.cells["H3"].value, u"-30000"_s);
    // Cells from the first to the last of those named here, to show that the colour covers the row
    // and not just the balance. Only the last six digits of the colour are compared, whatever
    // comes before them.
    for (const char* cell : {"A3", "E3", "H3", "I3"}) {
        QCOMPARE(b.cells[cell].fill.right(6), u"FF8080"_s);
    }
    QVERIFY(b.cells["A2"].fill.isEmpty());
    // The totals row holds the list's own totals as values, nothing under the other columns.
    QCOMPARE(b.cells["F4"].value, u"50000"_s);
    QCOMPARE(b.cells["G4"].value, u"200000"_s);
    // Income less expense in the period, 50 000 - 200 000. It is not the closing balance of -30
    // 000, which also holds the opening 120 000.
    QCOMPARE(b.cells["H4"].value, u"-150000"_s);
    for (const char* cell : {"F4", "G4", "H4"}) {
        QVERIFY(b.cells[cell].formula.isEmpty());
        QVERIFY(b.cells[cell].bold);
        QCOMPARE(b.cells[cell].numberFormat, u"#,###0 [$Ft]"_s);
    }
    QVERIFY(b.cells["A4"].value.isEmpty());
    // Two postings under the heading row put the totals in row 4, and nothing may follow them.
    QVERIFY(!b.cells.contains("A5"));

    // A target that cannot be written (a folder of that name, as a file another program
    // holds): the save warning, no question, the earlier file stays.
    msgs.clear();
    const QString blocked = dir.filePath(u"foglalt.xlsx"_s);
    QVERIFY(QDir().mkdir(blocked));
    desktop.answerNext(blocked);
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(msgs.texts(), QStringList{core::ExcelMentesSikertelen});
    QCOMPARE(msgs.shown()[0].kind, platform::MessageService::Kind::Warning);
    QVERIFY(QFileInfo(blocked).isDir());
    // The first export is read again to show that the failed one left it as it was.
    QCOMPARE(testsupport::readBook(file).cells["F4"].value, u"50000"_s);
}

void TestPenzforgLista::printTakesTheLastBuild()
{
    ScriptedMessages msgs;
    PenzforgKriteriumok c = januar();
    TPenzforgListaForm w(c);
    open(w);
    // Taken before the criteria change, to be compared with what the print dialog receives.
    const QStringList built = w.SzuresLeiras();
    // A criterion typed and left with "Mégse": the list is not rebuilt, and neither is its print.
    bool filterSeen = false;
    whenModal<TPenzforgSzuresForm>([&](TPenzforgSzuresForm* f) {
        filterSeen = true;
        auto* voucher = child<QLineEdit>(f, u"bizonylatszam"_s);
        voucher->setFocus();
        QTest::keyClicks(voucher, u"SZ"_s);
        QTest::keyClick(f, Qt::Key_Escape);
    });
    QTest::keyClick(&w, Qt::Key_F4);
    QVERIFY(filterSeen);
    // The typed text did reach the criteria although the dialog was left with Esc. The criteria
    // and the rows shown now differ, which is the state this test needs.
    QCOMPARE(c.bizonylatszam, u"SZ"_s);
    // The list has to be active again after the modal dialog has closed, or the next key might not
    // reach it.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    bool printSeen = false;
    whenModal<TPenzforglistanyomtForm>([&](TPenzforglistanyomtForm* p) {
        printSeen = true;
        QCOMPARE(p->windowTitle(), u"Pénzforgalmi lista nyomtatása"_s);
        // Description, rows and totals come from the same build. Taking the description from the
        // current criteria would print a voucher filter above two rows that were never filtered by
        // it.
        QCOMPARE(p->adatok().leiras, built);
        QCOMPARE(p->adatok().sorok.size(), 2);
        QVERIFY(p->adatok().osszesen.CsakDatumSzures);
        // The amount is compared as money and not as text, and it is the same closing balance the
        // list shows for the cash desks.
        QCOMPARE(p->adatok().osszesen.zaro(), common::Money::forint(-30000));
        QVERIFY(child<QCheckBox>(p, u"CBDatum"_s)->isChecked());
        QVERIFY(!child<QCheckBox>(p, u"CBPartner"_s)->isChecked());
        QVERIFY(!child<QCheckBox>(p, u"CBRacsozas"_s)->isChecked());
        QVERIFY(child<QCheckBox>(p, u"CBSatirozas"_s)->isChecked());
        QTest::keyClick(p, Qt::Key_Escape);
    });
    QTest::keyClick(&w, Qt::Key_F9);
    QVERIFY(printSeen);
    // Without the print right: its message, no dialog.
    m_f->deny(u"PENZFORGLISTA_LISTANYOMTATAS"_s);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Closes the print dialog if it opens in spite of the denied right, so the test fails on its
    // message check and does not hang.
    auto stop = whenModal<TPenzforglistanyomtForm>([&](TPenzforglistanyomtForm* p) { p->reject(); });
    QTest::keyClick(&w, Qt::Key_F9);
    *stop = true;
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
}

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in a source file, so its generated code is included after it.
QTEST_MAIN(TestPenzforgLista)
#include "tst_penzforglista.moc"
