/*
 * Works the register window and its filter dialog with key presses and clicks over a seeded
 * company database, and checks what the user gets: row order, caption, footer, hints, messages and
 * the calls passed on to other windows. A window is built on a criteria object and keeps referring
 * to it, so a test can change the criteria and rebuild the list. The first rows come at once and
 * the rest later, so most tests wait for the complete list before they look. Messages, file
 * dialogs and the windows behind the launchers are scripted or hooked and their calls recorded.
 * Session values and hooks are global, so they are set up and cleared around each test.
 */
#include "browse.h"
#include "companyfixture.h"
#include "konyvelesnyilvform.h"
#include "konyvelesszuresform.h"
#include "launchers.h"
#include "modaldriver.h"
#include "registerfixture.h"
#include "scripteddesktop.h"
#include "scriptedmessages.h"
#include "session.h"
#include "settings/settings.h"
#include "typing.h"
#include "widgets/dateedit.h"
#include "windowfixture.h"
#include "zipentry.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using postings::PostingCriteria;
using postings::RowKind;

namespace {

// The settings group shared by the reads and writes below; a different spelling in one place would
// miss the stored value.
const QString beallitasok = u"Beállítások"_s;

// The reset runs before the dates are set, so it cannot undo them.
PostingCriteria dates(const QDate& from, const QDate& to)
{
    PostingCriteria c;
    c.SzuresTorlese();
    c.datumtol = from;
    c.datumig = to;
    return c;
}

PostingCriteria year2024()
{
    return dates(QDate(2024, 1, 1), QDate(2024, 12, 31));
}

// Red is in the lowest byte. 13696479 gives red 223, green 253, blue 208, a pale green; 14671871
// gives 255, 223, 223, a pale red.
QColor fromBgr(int v)
{
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

} // namespace

class TestKonyvelesnyilvForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void countFooterAndYearlyRows();
    void partYearUnchecksTheYearlyRows();
    void emptyYearListsTheFourYearlyRows();
    void filterFirstThroughTheLauncher();
    void filterWarningsPeriodMenuAndDateMemo();
    void filterKeepsTextsButTicksOnlyOnOk();
    void filterRefusesAPastedControlCharacter();
    void sortTieBreaksAndSearch();
    void editingThroughPostingEntry();
    void yearlyRowsRefuseEditing();
    void deleteAndMoveWithinTheDay();
    void rightsAndPartnerSheet();
    void exportWritesTheList();
    void printoutsGetTheWholeList();
    void connectionLostWhileReading();
    void rebuildWhileReadingShowsOnlyTheNewList();
    void openersPresetTheFilter_data();
    void openersPresetTheFilter();

private:
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // Waits for the window to be active, as the key presses and focus checks that follow depend on
    // it, and then lets the event loop run until the list is complete.
    void open(TKonyvelesnyilvForm& w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_VERIFY(w.teljesLista()); // the count, the footer and the yearly rows follow the first rows
    }
    // The IDs in displayed order, yearly rows included. These have computed numbers that may equal
    // the ID of a real posting that is not listed.
    static QList<int> shownIds(TKonyvelesnyilvForm& w)
    {
        QList<int> ids;
        for (const auto& r : w.rows()) {
            ids << r.id;
        }
        return ids;
    }
    // Needs a current row, so it must not be called on an empty list.
    static const postings::PostingRegisterRow& current(TKonyvelesnyilvForm& w) { return *w.currentRow(); }
    // Reads the key back, because a row that is not in the list would leave the cursor elsewhere
    // and the next key press would act on the wrong row.
    static void goToKey(TKonyvelesnyilvForm& w, RowKind kind, int id)
    {
        w.browse()->setCurrentKey(postings::rowKey(kind, id));
        QCOMPARE(w.browse()->currentKey(), postings::rowKey(kind, id));
    }

    // Created in init and deleted in cleanup, so the fixture's connections end at a fixed point
    // before the company database goes.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
};

// The system database comes first, then the company database under the connection name the data
// module uses for its main connection. The seed needs the tables, so it runs after the company
// check.
void TestKonyvelesnyilvForm::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    // Records any message of the company check, which could otherwise stop the run in a modal box.
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    registerfixture::seed(company());
    Session& s = session();
    // Set again for each test: the session outlives them, and one test changes the income colour.
    s.BevetelOszlopSzin = fromBgr(13696479);
    s.KiadasOszlopSzin = fromBgr(14671871);
    s.AktualisSorSzin = QColor(255, 255, 160);
}

// The hooks hold lambdas that refer to local variables of the finished test, so they must be
// emptied before another test can call them.
void TestKonyvelesnyilvForm::cleanup()
{
    launchers::setKonyvelesRogzit({});
    launchers::setPartnerSzerk({});
    launchers::remove(launchers::KonyvelesAttekintes);
    TKonyvelesnyilvForm::setNyomtatas({}, {});
    // The fixture holds the main connection into the company database and therefore goes first.
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

void TestKonyvelesnyilvForm::countFooterAndYearlyRows()
{
    ScriptedMessages msgs;
    platform::Settings::write(true, beallitasok, u"Könyvelés nyito-zaro mutat"_s, u"1"_s);
    PostingCriteria c = year2024();
    TKonyvelesnyilvForm w(c);
    open(w);
    QCOMPARE(w.windowTitle(), u"Stelvarodnik áttekintése"_s);
    QVERIFY(child<QCheckBox>(&w, u"CBMutatNyitoZaro"_s)->isChecked());
    QCOMPARE(child<QLabel>(&w, u"FejlecLabel"_s)->text(), u"Stelvarodnik áttekintése (9 tétel)"_s);
    // Openings 8 and 9 frame the list at the top and closings 10 and 11 at the bottom; the
    // postings between them are in date order.
    QCOMPARE(shownIds(w), (QList<int>{8, 9, 5, 4, 3, 6, 7, 10, 11}));
    // The default start is the last row.
    QCOMPARE(w.browse()->currentRow(), 8);
    QCOMPARE(current(w).megnevezes, u"Záró pénzkészlet (Bank)"_s);

    auto* model = w.registerRows();
    auto* footer = w.findChild<BrowseFooter*>(u"Footer"_s);
    QVERIFY(footer->isVisible());
    // Postings bring in 3770 and the openings 208500. The expense footer reaches the same sum
    // through the closings.
    QCOMPARE(footer->text(model->fieldColumn(u"BEVETEL"_s)), u"212 270 Ft"_s);
    QCOMPARE(footer->text(model->fieldColumn(u"KIADAS"_s)), u"212 270 Ft"_s);
    QCOMPARE(footer->text(model->fieldColumn(u"BEVAFA"_s)), u"270 Ft"_s);
    QCOMPARE(model->index(0, model->fieldColumn(u"BEVETEL"_s)).data().toString(), u"11 500 Ft"_s);
    QCOMPARE(model->index(0, model->fieldColumn(u"DATUM"_s)).data().toString(), u"2024.01.01."_s);

    // The yearly rows' filing numbers are painted in their background.
    const int idColumn = model->fieldColumn(u"ID"_s);
    const QModelIndex closingId = model->index(8, idColumn);
    QCOMPARE(closingId.data(Qt::ForegroundRole).value<QColor>(), closingId.data(Qt::BackgroundRole).value<QColor>());
    // Row 2 is the first real posting after the two openings; it sets no text colour, so its
    // number stays readable.
    QVERIFY(!model->index(2, idColumn).data(Qt::ForegroundRole).isValid());
    // Income titles green on 13696479, expense titles red 204 on 14671871.
    const int bevert = model->fieldColumn(u"BEVERT"_s);
    const int kiadas = model->fieldColumn(u"KIADAS"_s);
    QCOMPARE(model->headerData(bevert, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), fromBgr(13696479));
    QCOMPARE(model->headerData(bevert, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    QCOMPARE(model->headerData(kiadas, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(204, 0, 0));
    QCOMPARE(model->headerData(bevert, Qt::Horizontal, Qt::DisplayRole).toString(), u"Értékesítés\nárbevétele"_s);
    // The model reads the session colour at each call. The green title text belongs to the one
    // known background, so any other background falls back to the default text colour.
    session().BevetelOszlopSzin = QColor(200, 200, 200);
    QVERIFY(!model->headerData(bevert, Qt::Horizontal, Qt::ForegroundRole).isValid());

    // Only the dates: marked as filtered, with the description as its hint.
    auto* mark = child<QLabel>(&w, u"szurtlistajelzo"_s);
    QVERIFY(mark->isVisible());
    QCOMPARE(mark->toolTip(), u"Szűrőfeltételek:\ra könyvelés dátuma 2024.01.01. - 2024.12.31."_s);
    QCOMPARE(w.szuresLeiras(), QStringList{u"a könyvelés dátuma 2024.01.01. - 2024.12.31."_s});
    // The state holds what the list was built with, including the opening sums, so a printout can
    // take them from there.
    QVERIFY(w.state().nyitoZaroMutat);
    QCOMPARE(w.state().nyitoPenztar, common::Money::forint(11500));
    QVERIFY(msgs.shown().isEmpty());
}

void TestKonyvelesnyilvForm::partYearUnchecksTheYearlyRows()
{
    ScriptedMessages msgs;
    platform::Settings::write(true, beallitasok, u"Könyvelés nyito-zaro mutat"_s, u"1"_s);
    PostingCriteria c = dates(QDate(2024, 1, 1), QDate(2024, 6, 30));
    TKonyvelesnyilvForm w(c);
    open(w);
    auto* box = child<QCheckBox>(&w, u"CBMutatNyitoZaro"_s);
    // While the window opens the box is unticked silently; only the user's own click below brings
    // the message.
    QVERIFY(!box->isChecked());
    QVERIFY(msgs.shown().isEmpty());
    QCOMPARE(shownIds(w), (QList<int>{5, 4, 3, 6}));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(msgs.texts(),
             QStringList{u"A funkció használatához szűrjön le egy teljes tárgyévet január 1-től december 31-ig!"_s});
    // The refused tick springs back, so the box agrees with the list again.
    QVERIFY(!box->isChecked());
    // The default passed is "0", so a "1" can only be the stored value: neither the automatic
    // untick nor the refused click wrote to it.
    QCOMPARE(platform::Settings::read(true, beallitasok, u"Könyvelés nyito-zaro mutat"_s, u"0"_s), u"1"_s);

    // A whole year again shows them: the setting kept its "1".
    c.datumig = QDate(2024, 12, 31);
    // The first window still refers to c, so the second gets criteria of its own.
    PostingCriteria c2 = c;
    TKonyvelesnyilvForm again(c2);
    open(again);
    QVERIFY(child<QCheckBox>(&again, u"CBMutatNyitoZaro"_s)->isChecked());
    QCOMPARE(again.rows().size(), 9);
}

void TestKonyvelesnyilvForm::emptyYearListsTheFourYearlyRows()
{
    ScriptedMessages msgs;
    platform::Settings::write(true, beallitasok, u"Könyvelés nyito-zaro mutat"_s, u"1"_s);
    db::execText(company(), u"delete from konyveles; delete from konyvelestetel"_s);
    PostingCriteria c = dates(QDate(2030, 1, 1), QDate(2030, 12, 31));
    TKonyvelesnyilvForm w(c);
    open(w);
    // No posting is listed, so the numbers start at 1: two openings, then two closings.
    QCOMPARE(shownIds(w), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(child<QLabel>(&w, u"FejlecLabel"_s)->text(), u"Stelvarodnik áttekintése (4 tétel)"_s);
    // The box unticked by the user: the rows go and the setting says so.
    QTest::mouseClick(child<QCheckBox>(&w, u"CBMutatNyitoZaro"_s), Qt::LeftButton);
    QVERIFY(w.rows().isEmpty());
    // The default here is "1", so reading "0" proves that the user's untick was stored.
    QCOMPARE(platform::Settings::read(true, beallitasok, u"Könyvelés nyito-zaro mutat"_s, u"1"_s), u"0"_s);
}

void TestKonyvelesnyilvForm::filterFirstThroughTheLauncher()
{
    ScriptedMessages msgs;
    registerKonyvelesAttekintes();
    // With this setting on, the launcher shows the filter dialog before the register.
    platform::Settings::write(true, beallitasok, u"Kimutatások előtt mindig legyen szűrés"_s, u"1"_s);
    // The filter dialog offers the session's period as its first dates.
    session().KonyvelesIdoszakTol = QDate(2024, 1, 1);
    session().KonyvelesIdoszakIg = QDate(2024, 12, 31);
    // The checks run inside callbacks. If a window never came they would be skipped without a
    // failure, so these flags prove that both were reached.
    bool filterSeen = false;
    bool registerSeen = false;
    whenModal<TKonyvelesSzuresForm>([&](TKonyvelesSzuresForm* f) {
        filterSeen = true;
        QCOMPARE(child<platform::DateEdit>(f, u"datumtol"_s)->date(), QDate(2024, 1, 1));
        auto* voucher = child<QLineEdit>(f, u"bizonylatszam"_s);
        voucher->setFocus();
        // The apostrophe shows that typed text reaches the query as a value and cannot end a
        // quoted string.
        QTest::keyClicks(voucher, u"o'b"_s);
        // Has to be armed before F10, because that key closes the filter and the register then
        // opens in its own modal loop.
        whenModal<TKonyvelesnyilvForm>([&](TKonyvelesnyilvForm* w) {
            registerSeen = true;
            QCOMPARE(child<QLabel>(w, u"FejlecLabel"_s)->text(), u"Stelvarodnik áttekintése (2 tétel)"_s);
            QCOMPARE(w->szuresLeiras(),
                     (QStringList{u"a bizonylatszám \"o'b\" részlettel kezdődik,"_s,
                                  u"a könyvelés dátuma 2024.01.01. - 2024.12.31."_s}));
            // Filter off lists every posting of every year.
            QTest::keyClick(w, Qt::Key_F4, Qt::ShiftModifier);
            // The five postings of 2024 and three of other years. Without dates there is no whole
            // year, so no yearly row is among them.
            QCOMPARE(w->rows().size(), 8);
            QVERIFY(!child<QLabel>(w, u"szurtlistajelzo"_s)->isVisible());
            // Closes the register; until then the launcher call below does not return.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::keyClick(f, Qt::Key_F10);
    });
    QVERIFY(launchers::run(launchers::KonyvelesAttekintes, nullptr));
    QVERIFY(filterSeen);
    QVERIFY(registerSeen);
    QVERIFY(msgs.shown().isEmpty());
}

void TestKonyvelesnyilvForm::filterWarningsPeriodMenuAndDateMemo()
{
    ScriptedMessages msgs;
    PostingCriteria c = year2024();
    TKonyvelesSzuresForm f(c);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.windowTitle(), u"Könyvelt tételek szűrése"_s);
    // Unticks all three types, a choice that could match no posting.
    for (const char* box : {"CBFotipusK", "CBFotipusB", "CBFotipusE"}) {
        QTest::mouseClick(child<QCheckBox>(&f, QString::fromLatin1(box)), Qt::LeftButton);
    }
    // Escape is checked like F10 here: the dialog stays open until at least one type is ticked.
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, határozza meg a könyvelés típusát legalább 1 szempont szerint!"_s});
    msgs.clear();
    // One type is ticked again, so that the next warning can only come from the two unticked
    // directions.
    QTest::mouseClick(child<QCheckBox>(&f, u"CBFotipusB"_s), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(&f, u"CBBevetel"_s), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(&f, u"CBKiadas"_s), Qt::LeftButton);
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, határozza meg a pénzmozgás jellegét legalább 1 szempont szerint!"_s});
    msgs.clear();
    QTest::mouseClick(child<QCheckBox>(&f, u"CBKiadas"_s), Qt::LeftButton);

    // The period menu fills the pair of its button in the year of the first date.
    auto* from = child<platform::DateEdit>(&f, u"datumtol"_s);
    auto* to = child<platform::DateEdit>(&f, u"datumig"_s);
    // The year comes from this date and not from today, so the second quarter below is that of
    // 2023.
    from->setDate(QDate(2023, 8, 20));
    QTest::mouseClick(child<QToolButton>(&f, u"DatumIdoszakButton"_s), Qt::LeftButton);
    QAction* n2 = f.findChild<QAction*>(u"DatumPopup_N2"_s);
    QVERIFY(n2);
    n2->trigger();
    // Triggering the action from code does not close the popup as a click would, so it is hidden
    // by hand.
    f.findChild<QMenu*>(u"DatumPopup"_s)->hide();
    QCOMPARE(from->date(), QDate(2023, 4, 1));
    QCOMPARE(to->date(), QDate(2023, 6, 30));
    // The same popup serves several pairs of dates, and the button pressed last decides which pair
    // it fills. February goes to this pair and the booking dates keep their quarter.
    QTest::mouseClick(child<QToolButton>(&f, u"AfaesedIdoszakButton"_s), Qt::LeftButton);
    f.findChild<QAction*>(u"DatumPopup_HO02"_s)->trigger();
    f.findChild<QMenu*>(u"DatumPopup"_s)->hide();
    QCOMPARE(child<platform::DateEdit>(&f, u"afaesedtol"_s)->date().month(), 2);
    QCOMPARE(from->date(), QDate(2023, 4, 1));

    // The date memo offers these dates until the program ends.
    QTest::mouseClick(child<QToolButton>(&f, u"DatumMemoButton"_s), Qt::LeftButton);
    // The dates go into the session, the same fields the launcher test sets by hand.
    QCOMPARE(msgs.texts(), QStringList{u"A most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s});
    QCOMPARE(session().KonyvelesIdoszakTol, QDate(2023, 4, 1));
    QCOMPARE(session().KonyvelesIdoszakIg, QDate(2023, 6, 30));
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(!f.isVisible());
    // Only F10 carries the ticks into the criteria: one type was left out and one money direction
    // stayed off.
    QVERIFY(!c.CBFotipusK);
    QVERIFY(c.CBFotipusB);
    QVERIFY(!c.CBBevetel);
    QCOMPARE(c.datumtol, QDate(2023, 4, 1));
}

void TestKonyvelesnyilvForm::filterKeepsTextsButTicksOnlyOnOk()
{
    ScriptedMessages msgs;
    PostingCriteria c = year2024();
    {
        TKonyvelesSzuresForm f(c);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto* voucher = child<QLineEdit>(&f, u"bizonylatszam"_s);
        voucher->setFocus();
        QTest::keyClicks(voucher, u"X-1"_s);
        auto* filing = child<QLineEdit>(&f, u"iktatoszamtol"_s);
        filing->setFocus();
        // The filing number is filtered while typing, so "1a2b3" leaves "123".
        QTest::keyClicks(filing, u"1a2b3"_s); // letters are dropped
        QCOMPARE(filing->text(), u"123"_s);
        auto* places = child<QListWidget>(&f, u"PenzintezetCLB"_s);
        QCOMPARE(places->count(), 3);
        // A tick that the cancel below must throw away, unlike the texts.
        places->item(2)->setCheckState(Qt::Checked);
        QTest::keyClick(&f, Qt::Key_Escape); // "Mégse"
        QVERIFY(!f.isVisible());
    }
    // Texts survive a cancel and are offered again the next time; the ticks in the list are taken
    // over on F10 alone.
    QCOMPARE(c.bizonylatszam, u"X-1"_s);
    QCOMPARE(c.iktatoszamtol, u"123"_s);
    QVERIFY(common::SemmiNincsKijelolve(c.PenzintezetCsop));
    {
        TKonyvelesSzuresForm f(c);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(child<QLineEdit>(&f, u"bizonylatszam"_s)->text(), u"X-1"_s);
        auto* places = child<QListWidget>(&f, u"PenzintezetCLB"_s);
        QCOMPARE(places->item(2)->checkState(), Qt::Unchecked); // the tick before "Mégse" is gone
        // Inverting an empty choice ticks all three places, and F10 then stores them.
        QTest::mouseClick(child<QPushButton>(&f, u"PenzintezetInverzButton"_s), Qt::LeftButton);
        QTest::keyClick(&f, Qt::Key_F10);
    }
    QCOMPARE(c.PenzintezetCsop.size(), 3);
    for (const auto& g : c.PenzintezetCsop) {
        QVERIFY(g.Kijelolt);
    }
    // "Szűrés KI" resets everything in place.
    {
        TKonyvelesSzuresForm f(c);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Clears the fields but leaves the dialog open, so the user can start a new filter at
        // once.
        QTest::keyClick(&f, Qt::Key_F4, Qt::ShiftModifier);
        QVERIFY(f.isVisible());
        QVERIFY(child<QLineEdit>(&f, u"bizonylatszam"_s)->text().isEmpty());
        QVERIFY(child<platform::DateEdit>(&f, u"datumtol"_s)->isEmpty());
        // Even after a cancel the criteria stay cleared, as the reset worked on them directly.
        QTest::keyClick(&f, Qt::Key_Escape);
    }
    QVERIFY(c.bizonylatszam.isEmpty());
    QVERIFY(common::SemmiNincsKijelolve(c.PenzintezetCsop));
}

void TestKonyvelesnyilvForm::filterRefusesAPastedControlCharacter()
{
    ScriptedMessages msgs;
    PostingCriteria c = year2024();
    TKonyvelesSzuresForm f(c);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // A NUL in the voucher number on the first page, a line break in the line note on the second.
    auto* voucher = child<QLineEdit>(&f, u"bizonylatszam"_s);
    auto* note = child<QLineEdit>(&f, u"tetelmegjegyzes"_s);
    // The literal operator receives its length, so the NUL stays inside the string and does not
    // end it. The clipboard is used because ordinary typing would not deliver these characters.
    for (const auto& [box, text] : {std::pair{voucher, QString(u"X\0-1"_s)}, std::pair{note, u"első\nsor"_s}}) {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // The field keeps the character as pasted; it is refused on leaving the dialog and not
        // removed silently.
        QCOMPARE(box->text(), text);
    }
    // Selects the whole content first, so the typed text replaces the bad character along with the
    // rest.
    auto retype = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        typeText(box, text);
    };
    auto* tabs = child<QTabWidget>(&f, u"PageControl1"_s);
    // Starts from the first page with the focus in the voucher, so the later move to the second
    // page must be the dialog's own work.
    tabs->setCurrentIndex(0);
    voucher->setFocus();
    // Both ways of leaving are refused, since a cancel keeps the texts too. Two fields are bad,
    // yet one message comes and the focus goes to the first of them.
    for (const Qt::Key key : {Qt::Key_F10, Qt::Key_Escape}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(f.isVisible());
        QCOMPARE(msgs.texts(), QStringList{common::VezerloKarakterHiba});
        QCOMPARE(QApplication::focusWidget(), voucher);
        msgs.clear();
    }
    // With the voucher mended the check gets as far as the note on the other page.
    retype(voucher, u"X-1"_s);
    QTest::keyClick(voucher, Qt::Key_F10);
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.texts(), QStringList{common::VezerloKarakterHiba});
    QCOMPARE(tabs->currentWidget()->isAncestorOf(note), true); // its page is shown
    QCOMPARE(QApplication::focusWidget(), note);
    msgs.clear();
    retype(note, u"első sor"_s);
    QTest::keyClick(note, Qt::Key_F10);
    QVERIFY(!f.isVisible());
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(c.bizonylatszam, u"X-1"_s);
    // F10 stores the retyped texts, so no control character reaches the criteria.
    QCOMPARE(c.tetelmegjegyzes, u"első sor"_s);
}

void TestKonyvelesnyilvForm::sortTieBreaksAndSearch()
{
    ScriptedMessages msgs;
    PostingCriteria c = year2024();
    TKonyvelesnyilvForm w(c);
    open(w);
    QCOMPARE(shownIds(w), (QList<int>{5, 4, 3, 6, 7}));
    QCOMPARE(child<QLabel>(&w, u"SorrendFelirat"_s)->text(), u"Dátum szerint növekvő"_s);
    // Any other column: then date, order in the day and ID, all in its direction.
    auto* model = w.registerRows();
    auto* grid = child<QTableView>(&w, u"KonyvelesGrid"_s);
    const int event = model->fieldColumn(u"MEGNEVEZES"_s);
    // Emitting the signal does what a click on the title does. The first click sorts ascending, a
    // second on the same column turns the direction.
    emit grid->horizontalHeader()->sectionClicked(event);
    QCOMPARE(shownIds(w), (QList<int>{6, 7, 3, 5, 4}));
    emit grid->horizontalHeader()->sectionClicked(event);
    // The exact mirror of the list before: the tie-breakers turn with the column, so equal events
    // are reversed as well.
    QCOMPARE(shownIds(w), (QList<int>{4, 5, 3, 7, 6}));
    QCOMPARE(child<QLabel>(&w, u"SorrendFelirat"_s)->text(), u"Gazdasági esemény szerint csökkenő"_s);
    emit grid->horizontalHeader()->sectionClicked(model->fieldColumn(u"ID"_s));
    // A new column starts ascending again, whatever the direction of the one before.
    QCOMPARE(shownIds(w), (QList<int>{3, 4, 5, 6, 7}));
    // The sort menu of the caption.
    QTest::mouseClick(child<QLabel>(&w, u"SorrendFelirat"_s), Qt::LeftButton);
    QMenu* menu = w.browse()->sortMenu();
    QAction* byDateDesc = nullptr;
    // Found by the text the user sees, so the label is checked as well as the sort.
    for (QAction* a : menu->actions()) {
        if (a->text() == u"Dátum (csökkenő)"_s) {
            byDateDesc = a;
        }
    }
    QVERIFY(byDateDesc);
    byDateDesc->trigger();
    menu->hide();
    QCOMPARE(shownIds(w), (QList<int>{7, 6, 3, 4, 5}));
    // A rebuild keeps the sort.
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(shownIds(w), (QList<int>{7, 6, 3, 4, 5}));

    // Typing in the partner column searches there; an accented small letter counts, the blank not.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    grid->setFocus();
    // The column of the current cell decides where typing searches.
    grid->setCurrentIndex(model->index(0, model->fieldColumn(u"UGYFELNEV"_s)));
    // A space must not start a search, so the focus stays in the grid.
    QTest::keyClick(grid, Qt::Key_Space);
    QVERIFY(grid->hasFocus());
    // A letter moves the focus into the search field and is already the first character of the
    // search.
    QTest::keyClick(grid, Qt::Key_M);
    auto* search = child<QLineEdit>(&w, u"KeresoMezo"_s);
    QVERIFY(search->hasFocus());
    QCOMPARE(child<QLabel>(&w, u"KeresesInfoLabel"_s)->text(), u"(Keresés Partner neve szerint.)"_s);
    QCOMPARE(current(w).ugyfelnev, u"Másik Bt."_s);
    search->clear();
    // There is no key constant for this letter, so the event is sent with its text, as a keyboard
    // layout would deliver it.
    QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, u"á"_s, Qt::NoModifier);
    QCOMPARE(current(w).ugyfelnev, u"Árvíztűrő Kft."_s);
    // The search goes on from "á" to "árv" and must stay on the same partner.
    QTest::keyClicks(search, u"rv"_s);
    QCOMPARE(current(w).ugyfelnev, u"Árvíztűrő Kft."_s);
    // In the search field Escape only leads back to the grid; it does not close the window.
    QTest::keyClick(search, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QVERIFY(grid->hasFocus());
}

void TestKonyvelesnyilvForm::editingThroughPostingEntry()
{
    ScriptedMessages msgs;
    platform::Settings::write(true, beallitasok, u"Könyvelés nyito-zaro mutat"_s, u"1"_s);
    // One call of the posting entry, kept with its arguments. An id of 0 stands for a new posting
    // and a nonzero source for the posting to copy.
    struct Call
    {
        int id;
        int source;
        QString mode;
        QString caller;
    };
    QList<Call> calls;
    // Captured by reference, so each step can set what the next call returns: the ID of the saved
    // posting, or 0 if nothing was saved.
    int answer = 0;
    launchers::setKonyvelesRogzit([&](int id, int source, const QString& mode, const QString& caller) {
        calls.append({id, source, mode, caller});
        return answer;
    });
    PostingCriteria c = year2024();
    TKonyvelesnyilvForm w(c);
    open(w);
    auto* grid = child<QTableView>(&w, u"KonyvelesGrid"_s);

    // Enter modifies; the saved posting becomes the current row after the rebuild.
    goToKey(w, RowKind::Posting, 6);
    // Differs from the opened posting 6 on purpose: the cursor has to follow the returned ID and
    // not stay where it was.
    answer = 4;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].id, 6);
    QCOMPARE(calls[0].source, 0);
    QCOMPARE(calls[0].caller, u"KonyvelesnyilvForm"_s);
    QCOMPARE(w.browse()->currentKey(), postings::rowKey(RowKind::Posting, 4));
    // Copy and new.
    QTest::keyClick(&w, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[1].id, 0);
    // The source is the current row, which is 4 since the step before.
    QCOMPARE(calls[1].source, 4);
    answer = 0; // nothing saved: no rebuild, the cursor stays
    QTest::keyClick(&w, Qt::Key_Insert);
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls[2].id, 0);
    QCOMPARE(calls[2].source, 0);
    QCOMPARE(w.browse()->currentKey(), postings::rowKey(RowKind::Posting, 4));

    // A saved posting that the list does not show (8, of 2025) shares its number with the
    // cash opening row; the cursor must not land on that row.
    answer = 8;
    QTest::keyClick(&w, Qt::Key_Insert);
    QVERIFY(w.browse()->currentKey() != postings::rowKey(RowKind::Opening, 8));
    // The key of posting 8 is not in the list, so the cursor takes its default place, the last
    // row.
    QCOMPARE(w.browse()->currentRow(), w.registerRows()->rowCount() - 1);
    QVERIFY(msgs.shown().isEmpty());
}

void TestKonyvelesnyilvForm::yearlyRowsRefuseEditing()
{
    ScriptedMessages msgs;
    platform::Settings::write(true, beallitasok, u"Könyvelés nyito-zaro mutat"_s, u"1"_s);
    int calls = 0;
    // Counts the calls, so the test can prove that the refusal comes before the posting entry is
    // opened.
    launchers::setKonyvelesRogzit([&](int, int, const QString&, const QString&) {
        ++calls;
        return 0;
    });
    PostingCriteria c = year2024();
    TKonyvelesnyilvForm w(c);
    open(w);
    goToKey(w, RowKind::Closing, 10);
    QTest::keyClick(&w, Qt::Key_Insert, Qt::ControlModifier);
    goToKey(w, RowKind::Opening, 8);
    QTest::keyClick(child<QTableView>(&w, u"KonyvelesGrid"_s), Qt::Key_Return);
    QTest::keyClick(&w, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
    goToKey(w, RowKind::Closing, 11);
    QTest::keyClick(child<QTableView>(&w, u"KonyvelesGrid"_s), Qt::Key_Return);
    // In the order of the key presses: copy on a closing, then modify, delete and move on an
    // opening, then modify on a closing.
    QCOMPARE(msgs.texts(),
             (QStringList{u"Ez a funkció a nyitó- és záró tételek esetén nem érhető el, mivel a program automatikusan "
                          "kezeli a nyitást-zárást, így nincs szükség ennek kézi könyvelésére!"_s,
                          u"A nyitó tétel összegét a program automatikusan számolja az előző évi záró alapján, ezért "
                          "nem módosítható!"_s,
                          u"A nyitó- és záró tételek táblázatból történő elrejtését a jobb felső sarokban látható "
                          "\"Éves nyitás-zárás mutatása\" opcióval tudja állítani!"_s,
                          u"Ez a funkció a nyitó- és záró tételek esetén nem érhető el!"_s,
                          u"A záró tétel összegét a program automatikusan számolja ezért nem módosítható!"_s}));
    QCOMPARE(calls, 0);
    QCOMPARE(w.rows().size(), 9);
}

void TestKonyvelesnyilvForm::deleteAndMoveWithinTheDay()
{
    ScriptedMessages msgs;
    PostingCriteria c = year2024();
    TKonyvelesnyilvForm w(c);
    open(w);
    // Posting 4 is the second of its day: one place earlier, and it stays the current row.
    goToKey(w, RowKind::Posting, 4);
    QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
    // Postings 5 and 4 share a day and swap places; the other rows keep theirs.
    QCOMPARE(shownIds(w), (QList<int>{4, 5, 3, 6, 7}));
    QCOMPARE(w.browse()->currentKey(), postings::rowKey(RowKind::Posting, 4));

    // Delete after the question; the cursor goes where the rebuild puts it (the last row).
    goToKey(w, RowKind::Posting, 5);
    // The answer is given in advance, because the question appears while the key press is still
    // being handled.
    msgs.answerYes();
    QTest::keyClick(&w, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(shownIds(w), (QList<int>{4, 3, 6, 7}));
    QCOMPARE(w.browse()->currentRow(), 3);
    // A posting deleted meanwhile by someone else: nothing happens but the rebuild.
    goToKey(w, RowKind::Posting, 3);
    // Removes the posting behind the window's back; the list shows it until the next rebuild.
    db::execText(company(), u"delete from konyveles where id = 3"_s);
    msgs.answerYes();
    QTest::keyClick(&w, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(shownIds(w), (QList<int>{4, 6, 7}));
    // Moving a posting deleted meanwhile: nothing moves, no message, the list is rebuilt.
    goToKey(w, RowKind::Posting, 6);
    db::execText(company(), u"delete from konyveles where id = 6"_s);
    // Clears the earlier delete questions, so that the next check sees messages of the move alone.
    msgs.clear();
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY(msgs.shown().isEmpty());
    QCOMPARE(shownIds(w), (QList<int>{4, 7}));

    // With a partner criterion moving is refused.
    c.ugyfelnev = u"Másik"_s;
    QTest::keyClick(&w, Qt::Key_F5);
    // The window reads the changed criteria on F5. Posting 6 of this partner was deleted above, so
    // 7 is left.
    QCOMPARE(shownIds(w), (QList<int>{7}));
    msgs.clear();
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
    // The filtered list may hide other postings of the day, so a step up or down would have no
    // clear meaning.
    QCOMPARE(msgs.texts(), QStringList{postings::MasKriteriumTiltas});
}

void TestKonyvelesnyilvForm::rightsAndPartnerSheet()
{
    ScriptedMessages msgs;
    QList<int> opened;
    launchers::setPartnerSzerk([&](const launchers::PartnerSzerkMezok& f, QWidget*) {
        // Records the ID of the partner the sheet is asked to open.
        opened << f.ModositandoID;
        return 0;
    });
    // With the posting entry hooked, the refusal below must come from the missing right and not
    // from a missing window.
    launchers::setKonyvelesRogzit([](int, int, const QString&, const QString&) { return 0; });
    Session& s = session();
    s.CegID = 7;
    s.FelhasznaloID = m_f->addUser(u"kiss"_s, QString(), u"Kiss Anna"_s);
    // A row in this table takes a right away. It must match both the company and the user of the
    // session.
    db::exec(m_f->rendszer(),
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (7, ?, 'KONYVELES_UJ')"_s,
             {s.FelhasznaloID});
    PostingCriteria c = year2024();
    TKonyvelesnyilvForm w(c);
    open(w);
    QTest::keyClick(&w, Qt::Key_Insert);
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
    msgs.clear();
    // Posting 5 has no partner, so a message comes and the sheet stays closed.
    goToKey(w, RowKind::Posting, 5);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{u"Ehhez a tételhez nem tartozik partner!"_s});
    goToKey(w, RowKind::Posting, 6);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    // The sheet gets the partner's own ID, not that of the posting.
    QCOMPARE(opened, QList<int>{registerfixture::Masik});
}

void TestKonyvelesnyilvForm::exportWritesTheList()
{
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    QTemporaryDir dir;
    platform::Settings::write(true, beallitasok, u"Könyvelés nyito-zaro mutat"_s, u"1"_s);
    PostingCriteria c = year2024();
    TKonyvelesnyilvForm w(c);
    open(w);
    // The name has no extension; the export adds ".xlsx", as the path read below shows.
    const QString file = dir.filePath(u"lista"_s);
    desktop.answerNext(file);
    // Declines the offer to open the file, so no other program is started by the test.
    msgs.answerNo(); // not opened now
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(desktop.dialogs().size(), 1);
    QCOMPARE(desktop.dialogs()[0].caption, u"Fájlnév megadása"_s);
    QCOMPARE(desktop.dialogs()[0].filter, u"Excel fájlok (*.xlsx)"_s);
    QVERIFY(desktop.dialogs()[0].startPath.endsWith(u"Könyvelt tételek listája.xlsx"_s));
    QCOMPARE(msgs.texts(), QStringList{u"Szeretné most megnyitni az XLS táblázatot?"_s});
    bool ok = false;
    const QString sheet = QString::fromUtf8(zipEntry(file + u".xlsx"_s, u"xl/worksheets/sheet1.xml"_s, &ok));
    QVERIFY(ok);
    // Texts may stand in the sheet or in the shared strings.
    const QString texts = sheet + QString::fromUtf8(zipEntry(file + u".xlsx"_s, u"xl/sharedStrings.xml"_s));
    // A column title has a line break on the screen and a space in the sheet.
    QVERIFY(texts.contains(u"ÖSSZESEN BEVÉTEL"_s));
    QVERIFY(!texts.contains(u"ÖSSZESEN\nBEVÉTEL"_s));
    // Caption, nine rows, totals; the yearly rows (rows 2, 3, 9, 10) without their numbers.
    QVERIFY(sheet.contains(u"<row r=\"11\""_s));
    QVERIFY(!sheet.contains(u"<row r=\"12\""_s));
    // The numbers of the yearly rows are computed and hidden on the screen, so column A has no
    // cell in these sheet rows.
    for (const int r : {2, 3, 9, 10}) {
        QVERIFY2(!sheet.contains(u"<c r=\"A%1\""_s.arg(r)), qPrintable(QString::number(r)));
    }
    // Sheet row 4 is the first real posting, after the titles and two openings, and does have its
    // number.
    QVERIFY(sheet.contains(u"<c r=\"A4\""_s));
    // The sum covers sheet rows 2 to 10, yearly rows included, so it agrees with the footer on the
    // screen.
    QVERIFY(sheet.contains(u"SUM(F2:F10)"_s));
    QCOMPARE(w.browse()->currentRow(), 0);
}

void TestKonyvelesnyilvForm::printoutsGetTheWholeList()
{
    ScriptedMessages msgs;
    {
        PostingCriteria c = year2024();
        TKonyvelesnyilvForm w(c);
        // No printout is hooked yet, so printing is disabled. The hooks are read when a window is
        // made, which is why they are set before the next one.
        QVERIFY(!child<QAction>(&w, u"NyomtatasAct"_s)->isEnabled());
    }
    int official = 0;
    QStringList description;
    int listed = 0;
    TKonyvelesnyilvForm::setNyomtatas(
        [&](TKonyvelesnyilvForm& r) {
            official = int(r.rows().size());
            // QVERIFY leaves by a plain return, which would not compile in a lambda that returns a
            // pointer, so it gets a small one of its own.
            [&] { QVERIFY(r.teljesLista()); }();
            [&] { QCOMPARE(r.state().datumtol, QDate(2024, 1, 1)); }();
            // An empty pointer means that there is no dialog to show; the test needs just the
            // recorded values.
            return std::unique_ptr<QDialog>();
        },
        [&](TKonyvelesnyilvForm& r) {
            listed = int(r.rows().size());
            description = r.szuresLeiras();
            return std::unique_ptr<QDialog>();
        });
    PostingCriteria c = year2024();
    c.ugyfelnev = u"Másik"_s;
    TKonyvelesnyilvForm w(c);
    open(w);
    QVERIFY(child<QAction>(&w, u"NyomtatasAct"_s)->isEnabled());
    // The official cash book wants nothing but the dates.
    child<QAction>(&w, u"StelvarodnikNyomtatasAct"_s)->trigger();
    QCOMPARE(msgs.texts(),
             QStringList{u"A hivatalos stelvarodnik formátum nyomtatásához törölje a szűrő ablakban a dátumon kívül "
                         "megadott egyéb szűrőfeltételeket!"_s});
    // The refusal comes before the hook is called.
    QCOMPARE(official, 0);
    child<QAction>(&w, u"TetelListaAct"_s)->trigger();
    QCOMPARE(listed, 2);
    QCOMPARE(description,
             (QStringList{u"a partner neve \"Másik\" részlettel kezdődik,"_s,
                          u"a könyvelés dátuma 2024.01.01. - 2024.12.31."_s}));
    // Changing the criteria is not enough; the printout sees the list without the partner after
    // the rebuild.
    c.ugyfelnev.clear();
    QTest::keyClick(&w, Qt::Key_F5);
    child<QAction>(&w, u"StelvarodnikNyomtatasAct"_s)->trigger();
    QCOMPARE(official, 5);
}

void TestKonyvelesnyilvForm::connectionLostWhileReading()
{
    ScriptedMessages msgs;
    // A thousand postings of 10 each, far more than the first rows, so the reading is surely
    // unfinished. The dates run over 200 days from 1 February and stay inside the year.
    db::execText(company(),
                 u"insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, bvagyk, "
                 "bevetel) select 100 + g, 'E', date '2024-02-01' + (g % 200), 'T-' || g, 'Tömeges', 1, 'P', 'B', 10 "
                 "from generate_series(1, 1000) g"_s);
    PostingCriteria c = year2024();
    TKonyvelesnyilvForm w(c);
    // Called without showing the window or running the event loop, so nothing can read the rest in
    // the meantime.
    w.GenerateQuery(); // the first rows are in, the rest waits on the read connection
    QVERIFY(!w.teljesLista());
    QVERIFY(w.registerRows()->rowCount() > 0);
    auto* header = child<QLabel>(&w, u"FejlecLabel"_s);
    // Ends the other connections to this database, the reading one among them. The main connection
    // sends the statement and is spared.
    const QString readers = u"select pg_terminate_backend(pid) from pg_stat_activity "
                            "where datname = current_database() and pid <> pg_backend_pid()"_s;
    db::exec(company(), readers);
    // The core's recovery tells the user once; the list is empty and its totals zero.
    QVERIFY(w.rows().isEmpty());
    // Asking for the rows reads what is outstanding, and there the loss is noticed. It is reported
    // once, although the list, the caption and the footer all depend on it.
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(w.teljesLista());
    QCOMPARE(header->text(), u"Stelvarodnik áttekintése (0 tétel)"_s);
    auto* footer = w.findChild<BrowseFooter*>(u"Footer"_s);
    QCOMPARE(footer->text(w.registerRows()->fieldColumn(u"BEVETEL"_s)), u"0 Ft"_s);
    // A half-read list is neither printed nor exported.
    int printed = 0;
    TKonyvelesnyilvForm::setNyomtatas({}, [&](TKonyvelesnyilvForm&) {
        ++printed;
        return std::unique_ptr<QDialog>();
    });
    TKonyvelesnyilvForm w2(c); // the hook is read when a window is made
    child<QAction>(&w, u"TetelListaAct"_s)->trigger();
    QCOMPARE(printed, 0);
    // F5 reads it again.
    w.GenerateQuery();
    // rows() reads to the end before it returns, so no wait is needed here: 1000 new postings and
    // the five seeded ones.
    QVERIFY(w.rows().size() == 1005);
    QCOMPARE(header->text(), u"Stelvarodnik áttekintése (1005 tétel)"_s);
    // 1000 times 10 plus the 3770 of the seeded postings.
    QCOMPARE(footer->text(w.registerRows()->fieldColumn(u"BEVETEL"_s)), u"13 770 Ft"_s);
    QCOMPARE(msgs.shown().size(), 1);
}

// F5 or a new filter while the rows still stream: the reading before stops, and nothing of
// it (rows, count, footer) reaches the new list.
void TestKonyvelesnyilvForm::rebuildWhileReadingShowsOnlyTheNewList()
{
    ScriptedMessages msgs;
    // Three thousand postings over 200 days, which puts 15 on each day.
    db::execText(company(),
                 u"insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, bvagyk, "
                 "bevetel) select 100 + g, 'E', date '2024-02-01' + (g % 200), 'T-' || g, 'Tömeges', 1, 'P', 'B', 10 "
                 "from generate_series(1, 3000) g"_s);
    PostingCriteria c = year2024();
    TKonyvelesnyilvForm w(c);
    w.GenerateQuery();
    QVERIFY(!w.teljesLista());
    c.megjegyzes.clear();
    c.esemeny = u"Tömeges"_s;
    // An exact match keeps the seeded postings out, so a foreign row in the new list can only come
    // from the first reading.
    c.esemenyszurmod = common::Pontosan;
    c.datumig = QDate(2024, 2, 10); // ten days of them
    // Starts over while the first reading is still open; no event has been handled in between.
    w.GenerateQuery();
    QTRY_VERIFY(w.teljesLista());
    // Gives a late batch of the old reading time to arrive, as it would spoil the list only after
    // it was reported complete.
    QTest::qWait(200);
    const auto rows = w.rows();
    // Ten days, 1 to 10 February, with 15 postings each; at 10 apiece the footer shows 1500.
    QCOMPARE(rows.size(), 150);
    for (const auto& r : rows) {
        QCOMPARE(r.megnevezes, u"Tömeges"_s);
    }
    QCOMPARE(child<QLabel>(&w, u"FejlecLabel"_s)->text(), u"Stelvarodnik áttekintése (150 tétel)"_s);
    auto* footer = w.findChild<BrowseFooter*>(u"Footer"_s);
    QCOMPARE(footer->text(w.registerRows()->fieldColumn(u"BEVETEL"_s)), u"1 500 Ft"_s);
    QVERIFY(msgs.shown().isEmpty());
}

using Preset = std::function<void(PostingCriteria&)>;

// Each data row carries the function that an opener would use to fill the criteria, together with
// the IDs the register must then list.
void TestKonyvelesnyilvForm::openersPresetTheFilter_data()
{
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("postings of a title") << Preset([](PostingCriteria& c) {
        postings::presetJogcim(c, u"áru eladás"_s);
    }) << QList<int>{4, 3}; // one day: by the order in the day
    QTest::newRow("postings of a partner")
        << Preset([](PostingCriteria& c) { postings::presetPartner(c, registerfixture::Masik, u"Másik Bt."_s); })
        << QList<int>{6, 7};
    // Settlements of the VAT period that have no invoice.
    QTest::newRow("VAT pre-check") << Preset([](PostingCriteria& c) {
        postings::presetAfaElokeszites(c, QDate(2024, 1, 1), QDate(2024, 3, 31));
    }) << QList<int>{3};
}

void TestKonyvelesnyilvForm::openersPresetTheFilter()
{
    QFETCH(Preset, preset);
    QFETCH(QList<int>, ids);

    ScriptedMessages msgs;
    // Gives postings 3 and 6 the date that the VAT row filters by. Posting 3 is listed there and 6
    // is not.
    db::execText(company(), u"update konyveles set afaesed = datum where id in (3, 6)"_s);
    // Without a date range the yearly rows stay off, silently, whatever the setting says.
    platform::Settings::write(true, beallitasok, u"Könyvelés nyito-zaro mutat"_s, u"1"_s);
    bool seen = false;
    // Armed before the call below, which opens the register modally and returns when Escape has
    // closed it.
    whenModal<TKonyvelesnyilvForm>([&](TKonyvelesnyilvForm* w) {
        seen = true;
        QCOMPARE(shownIds(*w), ids);
        QVERIFY(!child<QCheckBox>(w, u"CBMutatNyitoZaro"_s)->isChecked());
        QVERIFY(child<QLabel>(w, u"szurtlistajelzo"_s)->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    KonyvelesnyilvMegnyitas(nullptr, preset);
    QVERIFY(seen);
    QVERIFY(msgs.shown().isEmpty());
}

// Needs the full application object, since the tests show widgets and use the focus and the
// clipboard.
QTEST_MAIN(TestKonyvelesnyilvForm)
#include "tst_konyvelesnyilvform.moc"
