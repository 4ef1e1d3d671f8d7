// The annual summary and the income statement as a user works them, over F1.
#include "common/dates.h"
#include "eredmenykimutatas.h"
#include "eveslista.h"
#include "eveslistaszures.h"
#include "kimutatasinditok.h"
#include "launchers.h"
#include "modaldriver.h"
#include "reportwindow.h"
#include "scripteddesktop.h"
#include "settings/settings.h"
#include "typing.h"
#include "xlsxcells.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString beallitasok = u"Beállítások"_s;

} // namespace

// The expected figures come from the five postings of reportfixture::seedF1, so a change there
// means recalculating them here. ScriptedMessages is declared ahead of the windows in each test,
// so it outlives them and still receives what they say while closing.
class TestEvesLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void monthsFooterAndYearlyRows();
    void yearlyRowsRefusedWhenFiltered();
    void yearChangeAndMonthSort();
    void filterFirstThroughTheLauncher();
    void failedBuildShowsOneMessage();
    void incomeStatementRowsAndFooter();
    void incomeStatementSortAndYears();
    void incomeStatementRights();
    void exportsWithTheirTotalsRows();

private:
    template <typename W>
    void open(W& w)
    {
        w.Init();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    template <typename M>
    static QStringList column(M* m, const QString& field)
    {
        return columnTexts(m, m->fieldColumn(field));
    }

    std::unique_ptr<ReportWindowFixture> m_f;
};

void TestEvesLista::init()
{
    m_f = std::make_unique<ReportWindowFixture>();
}

void TestEvesLista::cleanup()
{
    // registerKimutatasok() is called in one test, but its launchers are removed here after each,
    // since a failed check would leave that test before any tidying at its end.
    launchers::remove(launchers::PenzforgalmiLista);
    launchers::remove(launchers::EvesOsszesito);
    launchers::remove(launchers::Eredmenykimutatas);
    m_f.reset();
}

void TestEvesLista::monthsFooterAndYearlyRows()
{
    ScriptedMessages msgs;
    // Has to be stored before the window is built, which takes the box's first state from it.
    platform::Settings::write(true, beallitasok, reports::NyitoZaroKulcs, u"1"_s);
    reports::EvesListaKriteriumok c;
    c.SzuresTorlese();
    TEvesListaForm w(c);
    open(w);
    auto* years = child<QComboBox>(&w, u"EvCombo"_s);
    QCOMPARE(years->count(), 2);
    QCOMPARE(years->currentText(), u"2024"_s);
    QVERIFY(years->isEnabled());
    QVERIFY(child<QCheckBox>(&w, u"CBMutatNyitoZaro"_s)->isChecked());
    EvesSorok* m = w.sorok();
    const QStringList labels = column(m, u"CALCMEGNEVEZES"_s);
    // Twelve months between an opening and a closing row, so January is at index 1 here and not at
    // 0.
    QCOMPARE(labels.size(), 14);
    QCOMPARE(labels.first(), u"ÉVES NYITÁS"_s);
    QCOMPARE(labels.at(1), u"2024. január"_s);
    QCOMPARE(labels.at(12), u"2024. december"_s);
    QCOMPARE(labels.last(), u"ÉVES ZÁRÁS"_s);
    // The opening row carries the balance brought into 2024: 100 000 + 500 000 of opening balances
    // + 20 000 from the posting of December 2023.
    QCOMPARE(column(m, u"BEVEGYEB2"_s).first(), u"620 000 Ft"_s);
    // The closing row carries what is left: 620 000 + 90 000 income - 210 000 expense = 500 000.
    // It stands on the expense side, so that both sides add up to the same sum.
    QCOMPARE(column(m, u"KIADAS"_s).last(), u"500 000 Ft"_s);
    QCOMPARE(column(m, u"KIASZOLG"_s).at(1), u"7 874 Ft"_s);
    auto* footer = w.findChild<BrowseFooter*>(u"Footer"_s);
    // 620 000 + 50 000 + 40 000 on the income side, 200 000 + 10 000 + 500 000 on the expense
    // side: the yearly rows are part of the totals.
    QCOMPARE(footer->text(m->fieldColumn(u"BEVETEL"_s)), u"710 000 Ft"_s);
    QCOMPARE(footer->text(m->fieldColumn(u"KIADAS"_s)), u"710 000 Ft"_s);
    QCOMPARE(footer->text(m->fieldColumn(u"BEVAFA"_s)), u"10 630 Ft"_s);
    QVERIFY(footer->text(m->fieldColumn(u"CALCMEGNEVEZES"_s)).isEmpty());
    // Two-line titles, the income columns green on their colour, the expense ones dark red.
    const int bevert = m->fieldColumn(u"BEVERT"_s);
    QCOMPARE(m->headerData(bevert, Qt::Horizontal, Qt::DisplayRole).toString(), u"Értékesítés\nárbevétele"_s);
    QCOMPARE(m->headerData(bevert, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), session().BevetelOszlopSzin);
    QCOMPARE(m->headerData(bevert, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    QCOMPARE(m->headerData(m->fieldColumn(u"KIAAFA"_s), Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
             QColor(204, 0, 0));
    // No search: typing in the grid does nothing.
    auto* grid = child<QTableView>(&w, u"EvesGrid"_s);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A);
    QVERIFY(grid->hasFocus());
    QVERIFY(!child<QLineEdit>(&w, u"KeresoMezo"_s)->isVisible());
    QVERIFY(!child<QLabel>(&w, u"szurtlistajelzo"_s)->isVisible());
    // Box off: twelve months, stored.
    auto* box = child<QCheckBox>(&w, u"CBMutatNyitoZaro"_s);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(m->rowCount(), 12);
    QCOMPARE(platform::Settings::read(true, beallitasok, reports::NyitoZaroKulcs, u"?"_s), u"0"_s);
    // Without the opening row the income is 50 000 + 40 000.
    QCOMPARE(footer->text(m->fieldColumn(u"BEVETEL"_s)), u"90 000 Ft"_s);
    // With Enter navigation, Enter in the year moves on to the box and changes nothing.
    session().EnterNavigacio = true;
    years->setFocus();
    QTest::keyClick(years, Qt::Key_Return);
    // Polled, because the focus may move only once the event loop has run.
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(years->currentText(), u"2024"_s);
    session().EnterNavigacio = false;
    QVERIFY(msgs.shown().isEmpty());
}

void TestEvesLista::yearlyRowsRefusedWhenFiltered()
{
    ScriptedMessages msgs;
    platform::Settings::write(true, beallitasok, reports::NyitoZaroKulcs, u"1"_s);
    reports::EvesListaKriteriumok c;
    c.SzuresTorlese();
    TEvesListaForm w(c);
    open(w);
    QCOMPARE(w.sorok()->rowCount(), 14);
    // A filter set while the box is ticked: no yearly rows, the box unticked, the setting kept.
    bool seen = false;
    // Set up before the key press: the filter window is modal, so the F4 click below returns only
    // after this handler has closed it. The seen flag proves that the handler ran at all, as a
    // check inside the lambda cannot end the test.
    whenModal<TEvesListaSzuresForm>([&](TEvesListaSzuresForm* f) {
        seen = true;
        auto* name = child<QLineEdit>(f, u"ugyfelnev"_s);
        QVERIFY(name->hasFocus());
        userTypes(u"alfa"_s);
        QTest::keyClick(f, Qt::Key_F10);
    });
    QTest::keyClick(&w, Qt::Key_F4);
    QVERIFY(seen);
    auto* box = child<QCheckBox>(&w, u"CBMutatNyitoZaro"_s);
    QCOMPARE(w.sorok()->rowCount(), 12);
    QVERIFY(!box->isChecked());
    QVERIFY(child<QLabel>(&w, u"szurtlistajelzo"_s)->isVisible());
    QCOMPARE(w.SzuresLeiras(), QStringList{u"a partner neve \"alfa\" részlettel kezdődik."_s});
    // Posting 2 is the one that belongs to Alfa Kft, which leaves 50 000 for January, now the
    // first row.
    QCOMPARE(column(w.sorok(), u"BEVETEL"_s).first(), u"50 000 Ft"_s);
    // Ticking it again: the warning, still unticked, nothing rebuilt.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(msgs.texts(), QStringList{reports::NyitoZaroSzuresTiltas});
    QVERIFY(!box->isChecked());
    QCOMPARE(w.sorok()->rowCount(), 12);
    // The window unticked the box by itself, and that must not overwrite the choice the user
    // stored.
    QCOMPARE(platform::Settings::read(true, beallitasok, reports::NyitoZaroKulcs, u"?"_s), u"1"_s);
    // The filter off: the stored choice is back on the next build only when ticked again.
    msgs.clear();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Shift+F4 drops the filter. The box still has the focus from before, so the Space below
    // reaches it.
    QTest::keyClick(&w, Qt::Key_F4, Qt::ShiftModifier);
    QVERIFY(!child<QLabel>(&w, u"szurtlistajelzo"_s)->isVisible());
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(w.sorok()->rowCount(), 14);
    QVERIFY(msgs.shown().isEmpty());
}

void TestEvesLista::yearChangeAndMonthSort()
{
    ScriptedMessages msgs;
    reports::EvesListaKriteriumok c;
    c.SzuresTorlese();
    TEvesListaForm w(c);
    open(w);
    EvesSorok* m = w.sorok();
    auto* grid = child<QTableView>(&w, u"EvesGrid"_s);
    auto* caption = child<QLabel>(&w, u"SorrendFelirat"_s);
    QCOMPARE(caption->text(), u"Hónap szerint növekvő"_s);
    // The month's name sorts by the month.
    clickTitle(grid, m->fieldColumn(u"CALCMEGNEVEZES"_s));
    QCOMPARE(caption->text(), u"Hónap szerint csökkenő"_s);
    QCOMPARE(column(m, u"CALCMEGNEVEZES"_s).first(), u"2024. december"_s);
    // By expense, descending: January first, the rest in month order after a rebuild.
    clickTitle(grid, m->fieldColumn(u"KIADAS"_s));
    clickTitle(grid, m->fieldColumn(u"KIADAS"_s));
    QCOMPARE(caption->text(), u"ÖSSZESEN KIADÁS szerint csökkenő"_s);
    QTest::keyClick(&w, Qt::Key_F5);
    const QStringList labels = column(m, u"CALCMEGNEVEZES"_s);
    QCOMPARE(labels.at(0), u"2024. január"_s);
    QCOMPARE(labels.at(1), u"2024. február"_s);
    QCOMPARE(labels.at(11), u"2024. december"_s);
    // The sort menu offers the month both ways under its title.
    QTest::mouseClick(caption, Qt::LeftButton);
    QStringList items;
    for (QAction* a : w.browse()->sortMenu()->actions()) {
        items << a->text();
    }
    // Closed by hand, so that the open menu does not take the keys meant for the window.
    w.browse()->sortMenu()->hide();
    QVERIFY(items.contains(u"Hónap (növekvő)"_s));
    QVERIFY(items.contains(u"Hónap (csökkenő)"_s));
    QCOMPARE(items.size(), 30);
    // Another year: its months, rebuilt at once.
    auto* years = child<QComboBox>(&w, u"EvCombo"_s);
    years->setFocus();
    // The years are listed in ascending order, so Up goes from 2024 to 2023.
    QTest::keyClick(years, Qt::Key_Up);
    QCOMPARE(years->currentText(), u"2023"_s);
    QCOMPARE(m->rowCount(), 12);
    // No expense in 2023: the months stay in their order.
    QCOMPARE(column(m, u"CALCMEGNEVEZES"_s).at(11), u"2023. december"_s);
    QCOMPARE(column(m, u"BEVEGYEB1"_s).at(11), u"20 000 Ft"_s);
    QVERIFY(msgs.shown().isEmpty());
}

void TestEvesLista::filterFirstThroughTheLauncher()
{
    ScriptedMessages msgs;
    registerKimutatasok();
    platform::Settings::write(true, beallitasok, reports::SzuresElobbKulcs, u"1"_s);
    bool listSeen = false;
    whenModal<TEvesListaSzuresForm>([&](TEvesListaSzuresForm* f) { QTest::keyClick(f, Qt::Key_Escape); });
    // This handler is expected never to fire, so the returned flag is kept and set below to end
    // the watch.
    auto stop = whenModal<TEvesListaForm>([&](TEvesListaForm*) { listSeen = true; });
    // The result is true even though the filter was cancelled: it does not tell whether the list
    // was opened.
    QVERIFY(launchers::run(launchers::EvesOsszesito, nullptr));
    *stop = true;
    QVERIFY(!listSeen);
    // The income statement has no filter: the setting plays no part.
    bool incomeSeen = false;
    whenModal<TEredmenykimutatasForm>([&](TEredmenykimutatasForm* w) {
        incomeSeen = true;
        QCOMPARE(w->sorok()->rowCount(), 12);
        // No filter keys.
        QTest::keyClick(w, Qt::Key_F4);
        // run() returns only when the modal window has closed, so the handler has to close it. Had
        // F4 opened a filter, this point would not have been reached in the ordinary way.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(launchers::run(launchers::Eredmenykimutatas, nullptr));
    QVERIFY(incomeSeen);
    QVERIFY(msgs.shown().isEmpty());
}

void TestEvesLista::failedBuildShowsOneMessage()
{
    ScriptedMessages msgs;
    reports::EvesListaKriteriumok c;
    c.SzuresTorlese();
    TEvesListaForm w(c);
    open(w);
    TEredmenykimutatasForm e;
    open(e);
    // The statements cannot run: one message each, an empty list, zero totals.
    db::execText(m_f->other(), u"alter table konyveles rename column kiaafa to kiaafa_regi"_s);
    // The casts give the two different window types one common type, which the braced list needs
    // for the loop.
    for (KimutatasAblak* list : {static_cast<KimutatasAblak*>(&w), static_cast<KimutatasAblak*>(&e)}) {
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTest::keyClick(list, Qt::Key_F5);
    }
    QCOMPARE(msgs.shown().size(), 2);
    QCOMPARE(msgs.shown()[0].kind, platform::MessageService::Kind::Error);
    // The rows of the earlier, successful build must not stay on show after a failure.
    QCOMPARE(w.sorok()->rowCount(), 0);
    QCOMPARE(e.sorok()->rowCount(), 0);
    auto* footer = w.findChild<BrowseFooter*>(u"Footer"_s);
    QCOMPARE(footer->text(w.sorok()->fieldColumn(u"BEVETEL"_s)), u"0 Ft"_s);
    QCOMPARE(e.findChild<BrowseFooter*>(u"Footer"_s)->text(e.sorok()->fieldColumn(u"EVESEREDMENY"_s)), u"0 Ft"_s);
    // F5 tries again.
    db::execText(m_f->other(), u"alter table konyveles rename column kiaafa_regi to kiaafa"_s);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.sorok()->rowCount(), 12);
    QCOMPARE(footer->text(w.sorok()->fieldColumn(u"KIADAS"_s)), u"210 000 Ft"_s);
    // Still the two messages from before: the successful rebuild adds none.
    QCOMPARE(msgs.shown().size(), 2);
}

void TestEvesLista::incomeStatementRowsAndFooter()
{
    ScriptedMessages msgs;
    TEredmenykimutatasForm w;
    open(w);
    QCOMPARE(w.windowTitle(), u"Eredménykimutatás"_s);
    EredmenySorok* m = w.sorok();
    QCOMPARE(column(m, u"CALCMEGNEVEZES"_s).at(2), u"2024. március"_s);
    // The statement counts net amounts. Income is 50 000 less 10 630 VAT; expense is 200 000 + 7
    // 874, without the 2 126 VAT of posting 4; the result is 39 370 - 207 874 = -168 504.
    QCOMPARE(column(m, u"BEVETEL"_s).first(), u"39 370 Ft"_s);
    QCOMPARE(column(m, u"KIADAS"_s).first(), u"207 874 Ft"_s);
    QCOMPARE(column(m, u"HAVIEREDMENY"_s).first(), u"-168 504 Ft"_s);
    // The same value in all twelve rows: February's 40 000 is booked in BEVEGYEB2, which does not
    // enter this result, so no later month changes it.
    QCOMPARE(column(m, u"EVESEREDMENY"_s), QStringList(12, u"-168 504 Ft"_s));
    auto* footer = w.findChild<BrowseFooter*>(u"Footer"_s);
    QCOMPARE(footer->text(m->fieldColumn(u"BEVETEL"_s)), u"39 370 Ft"_s);
    QCOMPARE(footer->text(m->fieldColumn(u"KIADAS"_s)), u"207 874 Ft"_s);
    // The year's result is shown as it is, not summed over the rows, and the monthly result gets
    // no total.
    QCOMPARE(footer->text(m->fieldColumn(u"EVESEREDMENY"_s)), u"-168 504 Ft"_s);
    QVERIFY(footer->text(m->fieldColumn(u"HAVIEREDMENY"_s)).isEmpty());
    QVERIFY(footer->text(m->fieldColumn(u"CALCMEGNEVEZES"_s)).isEmpty());
    QVERIFY(!child<QLabel>(&w, u"szurtlistajelzo"_s)->isVisible());
    QVERIFY(!child<QLineEdit>(&w, u"KeresoMezo"_s)->isVisible());
    QVERIFY(w.minimumWidth() >= 577);
    QVERIFY(msgs.shown().isEmpty());
}

void TestEvesLista::incomeStatementSortAndYears()
{
    ScriptedMessages msgs;
    TEredmenykimutatasForm w;
    open(w);
    EredmenySorok* m = w.sorok();
    auto* caption = child<QLabel>(&w, u"SorrendFelirat"_s);
    // The descending month from the menu: December first.
    QTest::mouseClick(caption, Qt::LeftButton);
    QAction* desc = nullptr;
    for (QAction* a : w.browse()->sortMenu()->actions()) {
        if (a->text() == u"Hónap (csökkenő)"_s) {
            desc = a;
        }
    }
    // Stops here if the menu has no such entry, before the pointer is used.
    QVERIFY(desc);
    desc->trigger();
    w.browse()->sortMenu()->hide();
    QCOMPARE(column(m, u"CALCMEGNEVEZES"_s).first(), u"2024. december"_s);
    // By the monthly result, then another year: equal results stay in month order.
    auto* grid = child<QTableView>(&w, u"EredmenyGrid"_s);
    clickTitle(grid, m->fieldColumn(u"HAVIEREDMENY"_s));
    auto* years = child<QComboBox>(&w, u"EvCombo"_s);
    years->setFocus();
    // 2023 has a single posting, in December, so January to November are equal and must come out
    // in calendar order, although the months were last sorted descending.
    QTest::keyClick(years, Qt::Key_Up);
    QCOMPARE(years->currentText(), u"2023"_s);
    QStringList expected;
    for (int month = 1; month <= 12; ++month) {
        // The names come from the program's own function, so the check is about the order and not
        // the spelling.
        expected << u"2023. "_s + common::HonapNev(month);
    }
    QCOMPARE(column(m, u"CALCMEGNEVEZES"_s), expected);
    QCOMPARE(caption->text(), u"Havi eredmény szerint növekvő"_s);
    QVERIFY(msgs.shown().isEmpty());
}

void TestEvesLista::incomeStatementRights()
{
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    // Another report's print right does not matter here.
    m_f->deny(u"EVESOSSZLISTA_LISTANYOMTATAS"_s);
    {
        TEredmenykimutatasForm w;
        open(w);
        // No file name is queued, so what counts is that the dialog was asked for and which name
        // it offered.
        QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
        QCOMPARE(desktop.dialogs().size(), 1);
        QVERIFY(desktop.dialogs()[0].startPath.endsWith(u"Eredménykimutatás 2024.xlsx"_s));
        QVERIFY(msgs.shown().isEmpty());
    }
    // The inner block has closed the first window by now; the right is refused before a new one is
    // built.
    m_f->deny(u"EREDMENYKIMUTATAS_LISTANYOMTATAS"_s);
    TEredmenykimutatasForm w;
    open(w);
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
    msgs.clear();
    QTest::keyClick(&w, Qt::Key_F9);
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
    // The count has not moved since the first window: the refusal comes before any file dialog.
    // The one right covers both Alt+X and F9.
    QCOMPARE(desktop.dialogs().size(), 1);
}

void TestEvesLista::exportsWithTheirTotalsRows()
{
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    QTemporaryDir dir;
    platform::Settings::write(true, beallitasok, reports::NyitoZaroKulcs, u"1"_s);
    {
        // The annual summary: the yearly rows among the exported ones, "=SUM(" under every
        // money column, so that the formulas give the footer's totals.
        reports::EvesListaKriteriumok c;
        c.SzuresTorlese();
        TEvesListaForm w(c);
        open(w);
        const QString file = dir.filePath(u"eves.xlsx"_s);
        // The file name and the "No" to opening the workbook are queued before the key press,
        // because the export asks for both while the key is being handled.
        desktop.answerNext(file);
        msgs.answerNo();
        QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
        QVERIFY(desktop.dialogs().last().startPath.endsWith(u"Éves összesítő lista 2024.xlsx"_s));
        const testsupport::ReadBook b = testsupport::readBook(file);
        QCOMPARE(b.cells["F1"].value, u"ÖSSZESEN BEVÉTEL"_s);
        QCOMPARE(b.cells["A2"].value, u"ÉVES NYITÁS"_s);
        QCOMPARE(b.cells["A3"].value, u"2024. január"_s);
        QCOMPARE(b.cells["A15"].value, u"ÉVES ZÁRÁS"_s);
        // Row 1 holds the titles, rows 2 to 15 the fourteen list rows, so the totals land in row
        // 16. The formula's stored value is checked too, and it equals the 710 000 of the footer.
        QCOMPARE(b.cells["F16"].formula, u"SUM(F2:F15)"_s);
        QCOMPARE(b.cells["F16"].value, u"710000"_s);
        QCOMPARE(b.cells["O16"].formula, u"SUM(O2:O15)"_s);
        QCOMPARE(b.cells["O16"].value, u"710000"_s);
        QCOMPARE(b.cells["D16"].formula, u"SUM(D2:D15)"_s);
        QVERIFY(b.cells["O16"].bold);
        QVERIFY(b.cells["A16"].value.isEmpty());
        QVERIFY(b.cells["A16"].formula.isEmpty());
        QVERIFY(!b.cells.contains("A17"));
    }
    // The income statement with its expense column moved to the front: the formulas name
    // the columns where they stand; the monthly result's cell is empty, the year's result a value.
    TEredmenykimutatasForm w;
    open(w);
    QHeaderView* header = child<QTableView>(&w, u"EredmenyGrid"_s)->horizontalHeader();
    // moveSection() takes visual positions while fieldColumn() gives a logical one, hence the
    // conversion. The sheet follows the visual order: expense in A, month in B, income in C, then
    // the monthly and the yearly result.
    header->moveSection(header->visualIndex(w.sorok()->fieldColumn(u"KIADAS"_s)), 0);
    const QString file = dir.filePath(u"eredmeny.xlsx"_s);
    desktop.answerNext(file);
    msgs.answerNo();
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    const testsupport::ReadBook b = testsupport::readBook(file);
    QCOMPARE(b.cells["A1"].value, u"Kiadás"_s);
    QCOMPARE(b.cells["B1"].value, u"Hónap"_s);
    QCOMPARE(b.cells["B13"].value, u"2024. december"_s);
    // There are no yearly rows here: the twelve months fill rows 2 to 13 and the totals are in row
    // 14.
    QCOMPARE(b.cells["A14"].formula, u"SUM(A2:A13)"_s);
    QCOMPARE(b.cells["A14"].value, u"207874"_s);
    QCOMPARE(b.cells["C14"].formula, u"SUM(C2:C13)"_s);
    QCOMPARE(b.cells["C14"].value, u"39370"_s);
    QVERIFY(b.cells["D14"].formula.isEmpty());
    QVERIFY(b.cells["D14"].value.isEmpty());
    QVERIFY(b.cells["E14"].formula.isEmpty());
    // A plain value without a formula, since a SUM over twelve equal rows would give twelve times
    // the year's result, -2 022 048.
    QCOMPARE(b.cells["E14"].value, u"-168504"_s);
    QVERIFY(b.cells["E14"].bold);
    QVERIFY(b.cells["B14"].value.isEmpty());
    // One question for each of the two exports, both answered with No.
    QCOMPARE(msgs.texts(), QStringList(2, u"Szeretné most megnyitni az XLS táblázatot?"_s));
}

QTEST_MAIN(TestEvesLista)
#include "tst_eveslista.moc"
