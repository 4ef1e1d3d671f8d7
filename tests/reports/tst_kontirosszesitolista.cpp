// The account-assignment lines and the summary lists with their filter as a user works them,
// over F1 (reportfixture.h): January 2024 holds the income line of posting 2 ("Áru eladás",
// group "Bolt", 50 000) and the expense lines of postings 3 and 4 ("Anyag", 200 000 and
// 10 000).
#include "kimutatasexcel.h"
#include "kimutatasinditok.h"
#include "kontirsoroslista.h"
#include "kontirsoroslistanyomt.h"
#include "konyvelesszuresform.h"
#include "launchers.h"
#include "modaldriver.h"
#include "osszesitolista.h"
#include "osszesitolistanyomt.h"
#include "osszesitolistaszures.h"
#include "reportwindow.h"
#include "scripteddesktop.h"
#include "settings/settings.h"
#include "spreadsheet/workbookreader.h"
#include "widgets/dateedit.h"
#include "zipentry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using reports::OsszesitoMod;

namespace {

// Settings section that linesThroughTheLauncher() writes to, so that the launcher finds the value
// there.
const QString beallitasok = u"Beállítások"_s;

// Goes through the keyboard instead of setChecked(), so the signals that only a user's click
// raises are emitted too. The box gets the focus first, as it would have when a user presses
// Space.
void toggle(QCheckBox* box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// The dates are set after SzuresTorlese(), so they stand whatever the reset leaves behind. Both
// directions are on in the result: linesExportAndPrintTakeTheLastBuild() counts on that without
// setting either.
postings::PostingCriteria januar()
{
    postings::PostingCriteria c;
    c.SzuresTorlese();
    c.datumtol = QDate(2024, 1, 1);
    c.datumig = QDate(2024, 1, 31);
    return c;
}

// The summary's counterpart of januar(), with the same order of reset and dates. Tests that want a
// single direction change CBBevetel on the returned value before they build the window.
reports::OsszesitoKriteriumok januarOsszesito()
{
    reports::OsszesitoKriteriumok c;
    c.SzuresTorlese();
    c.datumtol = QDate(2024, 1, 1);
    c.datumig = QDate(2024, 1, 31);
    return c;
}

// Waits until teljesLista() holds, because rows, counts and footer texts can be compared only once
// the list is complete. The helper has to return void, since the check macros leave it with a
// plain return.
template <class W>
void open(W& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(w.teljesLista());
}

// Back in the window after a modal dialog, as its keys need.
void activate(QWidget* w)
{
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Finds the column by field name, so the callers do not depend on column positions. The "template"
// keyword is required because the type of w is a template parameter.
template <class W>
QString footerText(W& w, const QString& field)
{
    return w.template findChild<BrowseFooter*>(u"Footer"_s)->text(w.sorok()->fieldColumn(field));
}

// Gives the displayed texts, formatted as the user sees them ("210 000 Ft"), in row order.
// Comparing the result therefore checks the sorting and the number of rows as well.
template <class W>
QStringList column(W& w, const QString& field)
{
    return columnTexts(w.sorok(), w.sorok()->fieldColumn(field));
}

bool hidden(TOsszesitolistaForm& w, const QString& field)
{
    return child<QTableView>(&w, u"OsszesitoGrid"_s)->isColumnHidden(w.sorok()->fieldColumn(field));
}

// Follows the order of sorokSorrendben() and adds one id per line, so a posting with several lines
// would appear several times. In the fixture's January each posting gives one.
QList<int> postingsOf(TKontirsoroslistaForm& w)
{
    QList<int> r;
    for (const auto& s : w.sorokSorrendben()) {
        r << s.fejid;
    }
    return r;
}

} // namespace

// The report windows are mostly built directly on criteria; only linesThroughTheLauncher() goes
// through the registered launcher. A modal dialog is handled by a callback armed with whenModal()
// before the key that opens it, because that key press returns only after the dialog has closed.
class TestKontirOsszesitoLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void linesAndTotalsPerDirection_data();
    void linesAndTotalsPerDirection();
    void linesThroughTheLauncher();
    void linesOpenThePostingAndThePartner();
    void linesExportAndPrintTakeTheLastBuild();
    void linesWithTheTariffColumns();
    void summaryRowsAndTotals_data();
    void summaryRowsAndTotals();
    void summaryRowOpensItsLines_data();
    void summaryRowOpensItsLines();
    void summaryDrillDownRefusedWhileLinesOpen();
    void summaryExportAndPrint();
    void summaryFilterRules();
    void summaryFilterPickers();

private:
    // Held by pointer so that init() can build it and cleanup() can destroy it around each test.
    // It gives the tests the database, a second connection through other(), and deny() for taking
    // a right away.
    std::unique_ptr<ReportWindowFixture> m_f;
};

// Qt Test runs this before every test function and every data row. A new fixture each time is
// needed because tests change, delete and insert rows and deny rights.
void TestKontirOsszesitoLista::init()
{
    m_f = std::make_unique<ReportWindowFixture>();
}

// The launcher handlers outlive a test, while the lambdas set by the tests hold references to its
// local variables. They are replaced with empty ones here, and the three launcher entries are
// removed, before the fixture itself goes.
void TestKontirOsszesitoLista::cleanup()
{
    launchers::setKonyvelesRogzit({});
    launchers::setPartnerSzerk({});
    launchers::setPartnerValaszto({});
    launchers::setJogcimTallozo({});
    for (const auto key : {launchers::KontirsorosLista, launchers::JogcimOsszesito, launchers::CsoportOsszesito}) {
        launchers::remove(key);
    }
    m_f.reset();
}

// With both directions the totals are income less expense: 50 000 - (200 000 + 10 000) = -160 000
// gross, and 10 630 - 2 126 = 8 504 VAT. With expense alone nothing is subtracted, so the same
// lines add up to a positive 210 000.
void TestKontirOsszesitoLista::linesAndTotalsPerDirection_data()
{
    QTest::addColumn<bool>("bevetel");
    QTest::addColumn<bool>("kiadas");
    QTest::addColumn<QList<int>>("postings");
    QTest::addColumn<QString>("brutto");
    QTest::addColumn<QString>("afa");

    QTest::newRow("both: income less expense")
        << true << true << QList<int>{2, 3, 4} << u"-160 000 Ft"_s << u"8 504 Ft"_s;
    QTest::newRow("income alone") << true << false << QList<int>{2} << u"50 000 Ft"_s << u"10 630 Ft"_s;
    QTest::newRow("expense alone: positive") << false << true << QList<int>{3, 4} << u"210 000 Ft"_s << u"2 126 Ft"_s;
}

void TestKontirOsszesitoLista::linesAndTotalsPerDirection()
{
    QFETCH(bool, bevetel);
    QFETCH(bool, kiadas);
    QFETCH(QList<int>, postings);
    QFETCH(QString, brutto);
    QFETCH(QString, afa);
    ScriptedMessages msgs;
    postings::PostingCriteria c = januar();
    c.CBBevetel = bevetel;
    c.CBKiadas = kiadas;
    TKontirsoroslistaForm w(c);
    open(w);
    QCOMPARE(w.windowTitle(), u"Kontírsorok listája"_s);
    QCOMPARE(postingsOf(w), postings);
    // The heading counts lines, not postings. The size of the posting list can stand for it only
    // because every posting expected here has exactly one line.
    QCOMPARE(child<QLabel>(&w, u"FejlecLabel"_s)->text(), u"Kontírsorok listája (%1 sor)"_s.arg(postings.size()));
    QCOMPARE(footerText(w, u"BRUTTO"_s), brutto);
    QCOMPARE(footerText(w, u"AFA"_s), afa);
    // The dates alone make the list filtered.
    QVERIFY(child<QLabel>(&w, u"szurtlistajelzo"_s)->isVisible());
    QVERIFY(w.SzuresLeiras().join(u' ').contains(u"a könyvelés dátuma 2024.01.01. - 2024.01.31."_s));
    QVERIFY(msgs.shown().isEmpty());
}

void TestKontirOsszesitoLista::linesThroughTheLauncher()
{
    ScriptedMessages msgs;
    registerKimutatasok();
    // Has to be written before the launch: with this value the launcher is expected to show the
    // filter dialog ahead of the list.
    platform::Settings::write(true, beallitasok, reports::SzuresElobbKulcs, u"1"_s);
    // The posting filter first, from the session's posting period; "Mégse" opens nothing.
    bool filterSeen = false;
    bool listSeen = false;
    // Armed before run(), which comes back only when the dialog has closed; the handler itself
    // must press the key that ends it. The flag proves afterwards that the handler ran at all,
    // since its checks would otherwise be skipped silently.
    whenModal<TKonyvelesSzuresForm>([&](TKonyvelesSzuresForm* f) {
        filterSeen = true;
        QCOMPARE(child<platform::DateEdit>(f, u"datumtol"_s)->date(), QDate(2024, 1, 1));
        QCOMPARE(child<platform::DateEdit>(f, u"datumig"_s)->date(), QDate(2024, 1, 31));
        QTest::keyClick(f, Qt::Key_Escape);
    });
    // This watcher is expected to stay idle. It is switched off through *stop after the launch, so
    // that it does not wait on into the second launch, where the same form really opens.
    auto stop = whenModal<TKontirsoroslistaForm>([&](TKontirsoroslistaForm*) { listSeen = true; });
    // run() answers true here although the filter is cancelled, and again below although the right
    // is refused. Its result does not tell whether a window opened, hence the flags and the
    // openWindow() checks.
    QVERIFY(launchers::run(launchers::KontirsorosLista, nullptr));
    *stop = true;
    QVERIFY(filterSeen && !listSeen);
    QVERIFY(!openWindow(TKontirsoroslistaForm::FormNev));
    QVERIFY(!openWindow(TKonyvelesSzuresForm::FormNev));

    // OK after unticking the income: the expense lines; F4 shows the same filter again.
    filterSeen = false;
    whenModal<TKonyvelesSzuresForm>([&](TKonyvelesSzuresForm* f) {
        filterSeen = true;
        toggle(child<QCheckBox>(f, u"CBBevetel"_s));
        // The list opens only after this filter is accepted, so its handler is armed here, inside
        // the filter's handler and before the F10 that accepts it.
        whenModal<TKontirsoroslistaForm>([&](TKontirsoroslistaForm* w) {
            listSeen = true;
            QTRY_VERIFY(w->teljesLista());
            QCOMPARE(postingsOf(*w), (QList<int>{3, 4}));
            bool again = false;
            // A third level of nesting: the list is still modal while its own filter dialog runs.
            // Unticked income must still be unticked here, which shows that the dialog works on
            // the criteria the list was built from; ticking it back brings posting 2 into the
            // list.
            whenModal<TKonyvelesSzuresForm>([&](TKonyvelesSzuresForm* g) {
                again = true;
                QVERIFY(!child<QCheckBox>(g, u"CBBevetel"_s)->isChecked());
                toggle(child<QCheckBox>(g, u"CBBevetel"_s));
                QTest::keyClick(g, Qt::Key_F10);
            });
            QTest::keyClick(w, Qt::Key_F4);
            // Can be checked without waiting, since F4 runs the dialog to its end before
            // keyClick() returns.
            QVERIFY(again);
            activate(w);
            QTRY_VERIFY(w->teljesLista());
            QCOMPARE(postingsOf(*w), (QList<int>{2, 3, 4}));
            // Shift+F4: every criterion off, the dates too.
            QTest::keyClick(w, Qt::Key_F4, Qt::ShiftModifier);
            QTRY_VERIFY(w->teljesLista());
            // Postings 1 and 5 appear only now, because January's dates no longer hold them out.
            QCOMPARE(postingsOf(*w), (QList<int>{1, 2, 3, 4, 5}));
            QVERIFY(!child<QLabel>(w, u"szurtlistajelzo"_s)->isVisible());
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::keyClick(f, Qt::Key_F10);
    });
    QVERIFY(launchers::run(launchers::KontirsorosLista, nullptr));
    QVERIFY(filterSeen && listSeen);
    QVERIFY(msgs.shown().isEmpty());

    // A refused right: its message and nothing opens.
    m_f->deny(u"KONTIRSOROSLISTA_BELEP"_s);
    // Closes whatever dialog might open in spite of the refusal, so that run() could not block the
    // test. It is switched off after the launch like the watcher above.
    auto none = whenModal<QDialog>([&](QDialog* d) { d->reject(); });
    QVERIFY(launchers::run(launchers::KontirsorosLista, nullptr));
    *none = true;
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
}

void TestKontirOsszesitoLista::linesOpenThePostingAndThePartner()
{
    ScriptedMessages msgs;
    QList<int> openedPostings;
    QList<int> openedPartners;
    // What the posting handler returns, read through a reference at each call. With 0 the list
    // stays as it is; with a posting's id the list treats that posting as saved, rebuilds and
    // moves to its line.
    int answer = 0;
    launchers::setKonyvelesRogzit([&](int id, int source, const QString& mode, const QString& caller) {
        openedPostings << id;
        // Q_ASSERT is used because QCOMPARE and QVERIFY return without a value and cannot stand in
        // a lambda that returns an int.
        Q_ASSERT(source == 0 && mode.isEmpty() && caller == u"KontirsoroslistaForm"_s);
        return answer;
    });
    launchers::setPartnerSzerk([&](const launchers::PartnerSzerkMezok& f, QWidget*) {
        openedPartners << f.ModositandoID;
        Q_ASSERT(f.HivoForm == u"KontirsoroslistaForm"_s && f.MasolandoID == 0);
        return 0;
    });
    postings::PostingCriteria c = januar();
    TKontirsoroslistaForm w(c);
    open(w);
    auto* grid = child<QTableView>(&w, u"KontirsorGrid"_s);
    grid->setFocus();
    QCOMPARE(w.browse()->currentRow(), 0);
    // The cursor starts on posting 2's line, so one step down reaches posting 3, the id expected
    // from the handler.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(openedPostings, QList<int>{3});
    // A saved posting: rebuilt, the cursor on that posting's line.
    answer = 4;
    // Changed over the other connection, so the window can learn of it only by reading the
    // database again. The new footer proves that it did: 50 000 - 200 000 - 12 000 = -162 000.
    // Return is pressed on posting 3's line, yet the cursor must end on posting 4, the id in
    // answer.
    db::execText(m_f->other(), u"update konyvelestetel set brutto = 12000 where fejid = 4"_s);
    QTest::keyClick(grid, Qt::Key_Return);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(w.sorok()->rowAt(w.browse()->currentRow()).fejid, 4);
    QCOMPARE(footerText(w, u"BRUTTO"_s), u"-162 000 Ft"_s);
    // Ctrl+P: a line without partner says so; Béta's sheet opens from posting 4's line.
    QTest::keyClick(grid, Qt::Key_Up);
    // Up has moved the cursor from posting 4 back to posting 3, whose line has no partner; the
    // handler must not be called for it.
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{u"Ehhez a tételhez nem tartozik partner!"_s});
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(openedPartners, QList<int>{reportfixture::Beta});
    msgs.clear();
    // The current line deleted meanwhile: F5 lands on the first row.
    db::execText(m_f->other(), u"delete from konyvelestetel where fejid = 4"_s);
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(postingsOf(w), (QList<int>{2, 3}));
    QCOMPARE(w.browse()->currentRow(), 0);
    // Without the rights: their message, nothing opens.
    m_f->deny(u"KONYVELES_MEGTEKINT"_s);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
    // Both entries are posting 3: the first Return and the one answered with 4. The refused Return
    // must not add a third. The right is taken away while the window is open, so it has to be
    // checked at the key press and not only when the list opens.
    QCOMPARE(openedPostings.size(), 2);
    QVERIFY(msgs.shown().size() == 1);
}

void TestKontirOsszesitoLista::linesExportAndPrintTakeTheLastBuild()
{
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    QTemporaryDir dir;
    postings::PostingCriteria c = januar();
    TKontirsoroslistaForm w(c);
    open(w);
    // Kept from before the filter is touched, as the measure for the print data below.
    const QStringList built = w.SzuresLeiras();
    // A note typed into the filter and left with "Mégse": neither the list nor its print changes.
    whenModal<TKonyvelesSzuresForm>([&](TKonyvelesSzuresForm* f) {
        auto* note = child<QLineEdit>(f, u"megjegyzes"_s);
        note->setFocus();
        QTest::keyClicks(note, u"nincs ilyen"_s);
        QTest::keyClick(f, Qt::Key_Escape);
    });
    QTest::keyClick(&w, Qt::Key_F4);
    // The cancelled dialog has still written the note into c, which the list window shares. Print
    // and export therefore must not read c: they use what the last build stored, otherwise the
    // print would name a filter that its three rows were never selected by.
    QCOMPARE(c.megjegyzes, u"nincs ilyen"_s);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    bool printSeen = false;
    whenModal<TKontirsoroslistanyomtForm>([&](TKontirsoroslistanyomtForm* p) {
        printSeen = true;
        QCOMPARE(p->windowTitle(), u"Kontírsorok lista nyomtatása"_s);
        QCOMPARE(p->adatok().leiras, built);
        QCOMPARE(p->adatok().sorok.size(), 3);
        QVERIFY(p->adatok().bevetel && p->adatok().kiadas);
        QCOMPARE(p->adatok().osszesen.brutto, common::Money::forint(-160000));
        QVERIFY(child<QCheckBox>(p, u"CBDatum"_s)->isChecked());
        QVERIFY(!child<QCheckBox>(p, u"CBCsoport"_s)->isChecked());
        QVERIFY(!child<QCheckBox>(p, u"CBRacsozas"_s)->isChecked());
        QVERIFY(child<QCheckBox>(p, u"CBSatirozas"_s)->isChecked());
        QTest::keyClick(p, Qt::Key_Escape);
    });
    QTest::keyClick(&w, Qt::Key_F9);
    QVERIFY(printSeen);
    activate(&w);

    // The export: the visible columns, the rows, and the footer's signed totals as values.
    const QString file = dir.filePath(u"kontir.xlsx"_s);
    // Both answers are queued before Alt+X, because the file dialog and the question after the
    // export come up while the key press is still being handled.
    desktop.answerNext(file);
    msgs.answerNo();
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(desktop.dialogs().size(), 1);
    QVERIFY(desktop.dialogs()[0].startPath.endsWith(u"Kontírsorok listája.xlsx"_s));
    auto book = spreadsheet::openWorkbook(file);
    QVERIFY(book.workbook);
    const spreadsheet::Workbook& b = *book.workbook;
    QCOMPARE(b.cell(1, 1).text, u"Iktatószám"_s);
    // One header row, three lines and the totals row make five.
    QCOMPARE(b.lastRow(), 5);
    // No tariff columns without the tariff setting: Bruttó is the tenth column.
    QCOMPARE(b.cell(10, 1).text, u"Bruttó"_s);
    // cell() takes the column first and then the row: (10, 2) is the gross amount of the first
    // line, posting 2, and (10, 5) the gross total.
    QCOMPARE(b.cell(10, 2).number, 50000.0);
    QCOMPARE(b.cell(10, 5).number, -160000.0);
    // The total in the eighth column equals gross less VAT: -160 000 - 8 504 = -168 504.
    QCOMPARE(b.cell(8, 5).number, -168504.0);
    QVERIFY(!QString::fromUtf8(zipEntry(file, u"xl/worksheets/sheet1.xml"_s)).contains(u"SUM("_s));
    // A folder that is gone: the save warning, no open question, the earlier file intact.
    const QByteArray before = zipEntry(file, u"xl/worksheets/sheet1.xml"_s);
    msgs.clear();
    // The "nincs" subfolder is never created in the temporary directory, so the file cannot be
    // written. The exact comparison of the messages also shows that no question follows the
    // warning.
    desktop.answerNext(dir.filePath(u"nincs/kontir.xlsx"_s));
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(msgs.texts(), QStringList{core::ExcelMentesSikertelen});
    QCOMPARE(zipEntry(file, u"xl/worksheets/sheet1.xml"_s), before);
}

void TestKontirOsszesitoLista::linesWithTheTariffColumns()
{
    ScriptedMessages msgs;
    // The setting and the codes are written before the window is built, since the tariff columns
    // depend on the setting. The two codes lead to different units: "GÁZ" gives m3 and "8471"
    // gives kg.
    db::execText(m_f->db(),
                 u"insert into beallitasok (cim, ertek) values ('VTSZ adatok rogzitese', '1'); "
                 "update konyvelestetel set vtsz = 'GÁZ', mennyiseg = 1.5 where fejid = 3; "
                 "update konyvelestetel set vtsz = '8471', mennyiseg = 2 where fejid = 4"_s);
    postings::PostingCriteria c = januar();
    // Leaves postings 3 and 4 only, so the footer's quantity is 1.5 + 2 = 3.5, shown with six
    // decimals.
    c.CBBevetel = false;
    TKontirsoroslistaForm w(c);
    open(w);
    QVERIFY(!child<QTableView>(&w, u"KontirsorGrid"_s)->isColumnHidden(w.sorok()->fieldColumn(u"VTSZ"_s)));
    QCOMPARE(column(w, u"CALCMEE"_s), (QStringList{u"m3"_s, u"kg"_s}));
    // The quantity follows the direction's sign: an expense-only list adds.
    QCOMPARE(footerText(w, u"MENNYISEG"_s), u"3,500000"_s);
    QVERIFY(msgs.shown().isEmpty());
}

// Row amounts carry no sign, while the total is income less expense: rows of 210 000 and 50 000
// give -160 000. By group only "Bolt" is listed even with both directions on, so the expense lines
// count neither as a row nor in the total, which stays 50 000.
void TestKontirOsszesitoLista::summaryRowsAndTotals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("bevetel");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("grosses");
    QTest::addColumn<QString>("total");

    QTest::newRow("by title, both") << int(OsszesitoMod::Jogcim) << true << QStringList{u"Anyag"_s, u"Áru eladás"_s}
                                    << QStringList{u"210 000 Ft"_s, u"50 000 Ft"_s} << u"-160 000 Ft"_s;
    QTest::newRow("by title, expense alone") << int(OsszesitoMod::Jogcim) << false << QStringList{u"Anyag"_s}
                                             << QStringList{u"210 000 Ft"_s} << u"210 000 Ft"_s;
    QTest::newRow("by group, both") << int(OsszesitoMod::Csoport) << true << QStringList{u"Bolt"_s}
                                    << QStringList{u"50 000 Ft"_s} << u"50 000 Ft"_s;
}

void TestKontirOsszesitoLista::summaryRowsAndTotals()
{
    QFETCH(int, mode);
    QFETCH(bool, bevetel);
    QFETCH(QStringList, names);
    QFETCH(QStringList, grosses);
    QFETCH(QString, total);
    ScriptedMessages msgs;
    reports::OsszesitoKriteriumok c = januarOsszesito();
    c.CBBevetel = bevetel;
    TOsszesitolistaForm w(c, nullptr, OsszesitoMod(mode));
    open(w);
    const bool byTitle = OsszesitoMod(mode) == OsszesitoMod::Jogcim;
    QCOMPARE(w.windowTitle(), byTitle ? u"Jogcím szerinti összesítő lista"_s : u"Csoport szerinti összesítő lista"_s);
    QCOMPARE(column(w, u"MEGNEVEZES"_s), names);
    QCOMPARE(column(w, u"BRUTTO"_s), grosses);
    QCOMPARE(footerText(w, u"BRUTTO"_s), total);
    // The quick code and the direction belong to a single title, so both columns are hidden when
    // the rows are groups.
    QCOMPARE(hidden(w, u"GYORSKOD"_s), !byTitle);
    QCOMPARE(hidden(w, u"CALCBVAGYK"_s), !byTitle);
    QCOMPARE(w.sorok()->headerData(w.sorok()->fieldColumn(u"MEGNEVEZES"_s), Qt::Horizontal, Qt::DisplayRole).toString(),
             byTitle ? u"Jogcím neve"_s : u"Csoport neve"_s);
    // Without a stored layout the group's name takes the room of the code and the direction.
    QCOMPARE(w.sorok()->columns()[w.sorok()->fieldColumn(u"MEGNEVEZES"_s)].widthChars, byTitle ? 60 : 83);
    QCOMPARE(child<QLabel>(&w, u"FejlecLabel"_s)->text(),
             (byTitle ? u"Jogcím"_s : u"Csoport"_s) + u" szerinti összesítő lista (%1 db)"_s.arg(names.size()));
    if (byTitle) {
        // The quick code is the focused column by default.
        QCOMPARE(child<QTableView>(&w, u"OsszesitoGrid"_s)->currentIndex().column(),
                 w.sorok()->fieldColumn(u"GYORSKOD"_s));
    }
    QVERIFY(msgs.shown().isEmpty());
}

// The row numbers follow the order checked in summaryRowsAndTotals(): "Anyag" is row 0 and "Áru
// eladás" row 1.
void TestKontirOsszesitoLista::summaryRowOpensItsLines_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("postings");

    QTest::newRow("the expense title") << int(OsszesitoMod::Jogcim) << 0 << QList<int>{3, 4};
    QTest::newRow("the income title") << int(OsszesitoMod::Jogcim) << 1 << QList<int>{2};
    QTest::newRow("the group") << int(OsszesitoMod::Csoport) << 0 << QList<int>{2};
}

void TestKontirOsszesitoLista::summaryRowOpensItsLines()
{
    QFETCH(int, mode);
    QFETCH(int, row);
    QFETCH(QList<int>, postings);
    ScriptedMessages msgs;
    reports::OsszesitoKriteriumok c = januarOsszesito();
    TOsszesitolistaForm w(c, nullptr, OsszesitoMod(mode));
    open(w);
    auto* grid = child<QTableView>(&w, u"OsszesitoGrid"_s);
    grid->setFocus();
    for (int r = 0; r < row; ++r) {
        QTest::keyClick(grid, Qt::Key_Down);
    }
    // Copied before the drill-down, so the sums can be compared while the lines window is open.
    const reports::OsszesitoSor summed = w.sorok()->rowAt(row);
    bool seen = false;
    whenModal<TKontirsoroslistaForm>([&](TKontirsoroslistaForm* lines) {
        seen = true;
        QTRY_VERIFY(lines->teljesLista());
        QCOMPARE(postingsOf(*lines), postings);
        // The row's sums are the lines' own.
        common::Money netto, brutto;
        for (const auto& s : lines->sorokSorrendben()) {
            netto += s.netto;
            brutto += s.brutto;
        }
        // Compared without sign, so the check holds for income and expense rows alike. For "Anyag"
        // the lines give 200 000 + 10 000 = 210 000, the amount of the summary row.
        QCOMPARE(brutto.abs(), summed.brutto.abs());
        QCOMPARE(netto.abs(), summed.netto.abs());
        QTest::keyClick(lines, Qt::Key_Escape);
    });
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(seen);
    QVERIFY(!openWindow(TKontirsoroslistaForm::FormNev));
    QVERIFY(msgs.shown().isEmpty());
}

// The drill-down would open a second window of the same form, so it is refused with a message
// while one is already open behind the summary.
void TestKontirOsszesitoLista::summaryDrillDownRefusedWhileLinesOpen()
{
    ScriptedMessages msgs;
    postings::PostingCriteria lc = januar();
    TKontirsoroslistaForm behind(lc);
    behind.show();
    reports::OsszesitoKriteriumok c = januarOsszesito();
    TOsszesitolistaForm w(c, nullptr, OsszesitoMod::Jogcim);
    open(w);
    // Closes the lines window should it open after all, so that the key press could not block the
    // test.
    auto stop = whenModal<TKontirsoroslistaForm>([&](TKontirsoroslistaForm* d) { d->reject(); });
    QTest::keyClick(child<QTableView>(&w, u"OsszesitoGrid"_s), Qt::Key_Return);
    *stop = true;
    QCOMPARE(msgs.texts(),
             QStringList{u"Ez a funkció jelenleg nem használható, mert a(z) \"Kontírsorok listája\" ablak a "
                         "háttérben nyitva van!"_s});
}

void TestKontirOsszesitoLista::summaryExportAndPrint()
{
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    QTemporaryDir dir;
    reports::OsszesitoKriteriumok c = januarOsszesito();
    TOsszesitolistaForm w(c, nullptr, OsszesitoMod::Jogcim);
    open(w);
    bool printSeen = false;
    whenModal<TOsszesitolistaNyomtForm>([&](TOsszesitolistaNyomtForm* p) {
        printSeen = true;
        QCOMPARE(p->adatok().mod, OsszesitoMod::Jogcim);
        QCOMPARE(p->adatok().nevFelirat, u"Jogcím neve"_s);
        QCOMPARE(p->adatok().sorok.size(), 2);
        QCOMPARE(p->adatok().osszesen.brutto, common::Money::forint(-160000));
        QTest::keyClick(p, Qt::Key_Escape);
    });
    QTest::keyClick(&w, Qt::Key_F9);
    QVERIFY(printSeen);
    activate(&w);
    const QString file = dir.filePath(u"osszesito.xlsx"_s);
    desktop.answerNext(file);
    msgs.answerNo();
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(desktop.dialogs().size(), 1);
    QVERIFY(desktop.dialogs()[0].startPath.endsWith(u"Jogcím szerinti összesítő lista.xlsx"_s));
    auto book = spreadsheet::openWorkbook(file);
    QVERIFY(book.workbook);
    const spreadsheet::Workbook& b = *book.workbook;
    QCOMPARE(b.cell(1, 1).text, u"Gyorskód"_s);
    QCOMPARE(b.cell(3, 2).text, u"Kiadás"_s);
    // The rows unsigned, the totals row income less expense.
    QCOMPARE(b.cell(6, 2).number, 210000.0);
    // A plain sum of the column would be 210 000 + 50 000 = 260 000; the totals row must hold 50
    // 000 - 210 000 instead. Four rows in all: the header, two titles and the totals.
    QCOMPARE(b.cell(6, 4).number, -160000.0);
    QCOMPARE(b.lastRow(), 4);
}

void TestKontirOsszesitoLista::summaryFilterRules()
{
    ScriptedMessages msgs;
    reports::OsszesitoKriteriumok c = januarOsszesito();
    TOsszesitolistaSzuresForm f(c);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.windowTitle(), u"Összesítő lista szűrése"_s);
    QCOMPARE(child<QComboBox>(&f, u"ugyfelnevszurmod"_s)->currentText(), u"kezdődik:"_s);
    QCOMPARE(child<QComboBox>(&f, u"esemenyszurmod"_s)->currentText(), u"pontosan:"_s);
    QCOMPARE(child<QComboBox>(&f, u"gyorskodszurmod"_s)->currentText(), u"pontosan:"_s);
    QCOMPARE(child<QComboBox>(&f, u"jogcimneveszurmod"_s)->currentText(), u"kezdődik:"_s);
    // Without the tariff setting its row is hidden.
    QVERIFY(!child<QLineEdit>(&f, u"vtsz"_s)->isVisible());
    // Both directions unticked: not even Esc closes it.
    toggle(child<QCheckBox>(&f, u"CBBevetel"_s));
    toggle(child<QCheckBox>(&f, u"CBKiadas"_s));
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, határozza meg a pénzmozgás jellegét legalább 1 szempont szerint!"_s});
    // Makes the dialog valid again, so the later Esc can close it. Income stays unticked on
    // purpose, and c is checked for that after the cancel.
    toggle(child<QCheckBox>(&f, u"CBKiadas"_s));
    // A group ticked and a title typed on the second page, then "Mégse": the text stays, the tick goes.
    QTest::keyClick(&f, Qt::Key_K, Qt::AltModifier);
    auto* groups = child<QListWidget>(&f, u"Csoport1CLB"_s);
    QCOMPARE(groups->count(), 2); // "Bolt" and "(Üres)"
    groups->item(0)->setCheckState(Qt::Checked);
    auto* name = child<QLineEdit>(&f, u"jogcimneve"_s);
    name->setFocus();
    QTest::keyClicks(name, u"Any"_s);
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(c.jogcimneve, u"Any"_s);
    // Cancelling treats the fields differently: the typed title and the direction boxes reach c,
    // but the ticks of the group list do not.
    QVERIFY(!c.Csoport1Csop[0].Kijelolt);
    QVERIFY(!c.CBBevetel && c.CBKiadas);
    // The typed title filters the list.
    TOsszesitolistaForm w(c, nullptr, OsszesitoMod::Jogcim);
    open(w);
    QCOMPARE(column(w, u"MEGNEVEZES"_s), QStringList{u"Anyag"_s});
    // Prints the whole description when the text is not found, which a plain QVERIFY would not
    // show.
    QVERIFY2(w.SzuresLeiras().join(u' ').contains(u"a jogcím neve \"Any\" részlettel kezdődik."_s),
             qPrintable(w.SzuresLeiras().join(u'|')));
    w.close();
    // "Szűrés KI" puts every criterion back and keeps the dialog open.
    TOsszesitolistaSzuresForm g(c);
    g.show();
    QVERIFY(QTest::qWaitForWindowActive(&g));
    QTest::keyClick(&g, Qt::Key_F4, Qt::ShiftModifier);
    QVERIFY(g.isVisible());
    QVERIFY(child<QCheckBox>(&g, u"CBBevetel"_s)->isChecked());
    QVERIFY(child<QLineEdit>(&g, u"jogcimneve"_s)->text().isEmpty());
    QVERIFY(child<platform::DateEdit>(&g, u"datumtol"_s)->isEmpty());
    QTest::keyClick(&g, Qt::Key_F10);
    // Checked only after F10 has closed the dialog. An invalid date in c stands for a criterion
    // that is not set.
    QVERIFY(c.jogcimneve.isEmpty() && c.CBBevetel && !c.datumtol.isValid());
}

void TestKontirOsszesitoLista::summaryFilterPickers()
{
    ScriptedMessages msgs;
    // Stands in for the partner picker and returns partner 2 at once, without a window. The filter
    // must store both the name shown in the field and the id.
    launchers::setPartnerValaszto([&](const launchers::PartnerValasztoMezok&, QWidget*) {
        return std::optional<launchers::PartnerValasztas>(launchers::PartnerValasztas{2, u"Béta Bt"_s});
    });
    // The picker returns only an id; the dialog has to look up the title's quick code "AN" and its
    // name "Anyag" from it.
    launchers::setJogcimTallozo([&](QWidget*, const launchers::JogcimTallozasKeres&) { return 302; });
    reports::OsszesitoKriteriumok c = januarOsszesito();
    TOsszesitolistaSzuresForm f(c);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto* partner = child<QLineEdit>(&f, u"ugyfelnev"_s);
    partner->setFocus();
    QTest::keyClick(partner, Qt::Key_F3);
    QCOMPARE(partner->text(), u"Béta Bt"_s);
    QCOMPARE(child<QComboBox>(&f, u"ugyfelnevszurmod"_s)->currentText(), u"törzsből:"_s);
    // The title picker fills the quick code and the name, both exactly.
    QTest::keyClick(&f, Qt::Key_K, Qt::AltModifier);
    auto* code = child<QLineEdit>(&f, u"gyorskod"_s);
    // The page switch may give the field its focus only after further events, so this waits for it
    // before F3 is sent.
    QTRY_VERIFY(code->hasFocus());
    QTest::keyClick(code, Qt::Key_F3);
    QCOMPARE(code->text(), u"AN"_s);
    QCOMPARE(child<QLineEdit>(&f, u"jogcimneve"_s)->text(), u"Anyag"_s);
    QCOMPARE(child<QComboBox>(&f, u"jogcimneveszurmod"_s)->currentText(), u"pontosan:"_s);
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(c.KivalasztottPartnerID, 2);
    {
        TOsszesitolistaForm w(c, nullptr, OsszesitoMod::Jogcim);
        open(w);
        // The picked partner leaves only posting 4 of the two "Anyag" lines, hence 10 000 and not
        // 210 000. The block destroys this window before the filter is opened again.
        QCOMPARE(column(w, u"BRUTTO"_s), QStringList{u"10 000 Ft"_s});
    }
    // One more letter in the name forgets the picked partner: with "törzsből:" no partner criterion.
    TOsszesitolistaSzuresForm g(c);
    g.show();
    QVERIFY(QTest::qWaitForWindowActive(&g));
    partner = child<QLineEdit>(&g, u"ugyfelnev"_s);
    partner->setFocus();
    // Moves the cursor to the end without selecting, so the typed letter is added to the name and
    // does not replace it.
    partner->end(false);
    QTest::keyClicks(partner, u"x"_s);
    QTest::keyClick(&g, Qt::Key_F10);
    QCOMPARE(c.KivalasztottPartnerID, 0);
    TOsszesitolistaForm w(c, nullptr, OsszesitoMod::Jogcim);
    open(w);
    // Without a partner both "Anyag" lines count again: 200 000 + 10 000. The title criterion from
    // the picker is still in c, so no other row appears.
    QCOMPARE(column(w, u"BRUTTO"_s), QStringList{u"210 000 Ft"_s});
    QVERIFY(!w.SzuresLeiras().join(u' ').contains(u"partner"_s));
    QVERIFY(msgs.shown().isEmpty());
}

// Supplies main() with an application object and runs the slots. The .moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestKontirOsszesitoLista)
#include "tst_kontirosszesitolista.moc"
