/*
 * Drives the register of titles through its real windows with key presses and checks the result in
 * the window, in the database, in an exported workbook and in a printed PDF. Each test works on a
 * company database of its own, which init opens as the main connection of the data module, so the
 * forms and the direct SQL of the tests see the same rows. A modal window is handled by a function
 * registered with whenModal before the key or call that opens it. ScriptedMessages supplies the
 * answers to questions and records the messages, which many tests compare at the end.
 */
#include "companyfixture.h"
#include "jogcimek.h"
#include "jogcimeknyomt.h"
#include "jogcimekszerk.h"
#include "jogcimekszures.h"
#include "kimutatasexcel.h"
#include "konyvelesnyilvform.h"
#include "launchers.h"
#include "modaldriver.h"
#include "nyomtpreview.h"
#include "pdftext.h"
#include "printing/standinprinter.h"
#include "scriptedmessages.h"
#include "singleinstance.h"
#include "typing.h"
#include "windowfixture.h"
#include "zipentry.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using companyfixture::count;
using companyfixture::lines;

class TestJogcimek : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void theRegisterListsTheActiveTitlesAndSearchesAsTyped();
    void newCopyAndChangeGoThroughTheEditor();
    void deleteHideAndUnhide();
    void theFilterWindowNarrowsTheList();
    void thePickerOfAnExpenseLine();
    void theExportKeepsTheHiddenColumn();
    void thePrintGoesThroughThePreview();
    void theInvoiceImportsPicker();
    void linksOpenTheRegistersOfTheTitle();

private:
    // The connection that the windows work on. A test uses it to prepare rows before a form reads
    // them and to check afterwards what the form wrote.
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    static QTableView* grid(TJogcimekForm& f) { return child<QTableView>(&f, u"wwDBGrid1"_s); }
    // The key presses of a test need an active window, so this waits until the form is one. It
    // returns void because QVERIFY leaves a function with a plain return.
    void open(TJogcimekForm& f)
    {
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
    }
    // A closed modal window leaves the activation behind it; keys reach shortcuts only in the active one.
    static void reactivate(TJogcimekForm& f)
    {
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        grid(f)->setFocus();
    }
    static QString headerText(TJogcimekForm& f) { return child<QLabel>(&f, u"AblakFejFelirat"_s)->text(); }

    // Made in init and deleted in cleanup by hand, because it has to go before m_company does.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
};

void TestJogcimek::init()
{
    // The order matters: the fixture brings the data module, whose main connection name is then
    // opened on the new database, and only after that can company() hand out a connection to
    // check. The checked database holds 51 titles, and the counts in the tests below start from
    // that number.
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company()));
}

void TestJogcimek::cleanup()
{
    // Reverse order of init: the windows and the data module that use the database go first, the
    // database itself last.
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

void TestJogcimek::theRegisterListsTheActiveTitlesAndSearchesAsTyped()
{
    ScriptedMessages msgs;
    // One of the 51 titles is hidden, so the active list has 50 and the list without a filter has
    // 51.
    db::execText(company(), u"update jogcimek set rejtett = 'T' where id = 40"_s);
    postings::JogcimSzuresFeltetelek c;
    // The clearing comes first because it would wipe a criterion set before it. Here statusz 0
    // then asks for active titles only; a test that leaves it out lists hidden titles as well.
    c.SzuresTorlese();
    c.statusz = 0;
    TJogcimekForm f(c);
    open(f);
    QCOMPARE(f.objectName(), u"JogcimekForm"_s);
    QCOMPARE(headerText(f), u"Jogcímek (50 db)"_s);
    QCOMPARE(child<QLabel>(&f, u"SorrendFelirat"_s)->text(), u"Megnevezés szerint növekvő"_s);
    QVERIFY(child<QLabel>(&f, u"szurtlistajelzo"_s)->isVisible());
    QCOMPARE(child<QLabel>(&f, u"szurtlistajelzo"_s)->toolTip(),
             u"Szűrőfeltételek:\rcsak aktív (nem rejtett) jogcímek."_s);
    QVERIFY(!child<QAction>(&f, u"KivalasztAct"_s)->isVisible());
    // The quick code column has the focus (the default preference).
    QCOMPARE(grid(f)->currentIndex().column(), 1);
    QTest::keyClick(grid(f), Qt::Key_Space); // a blank starts nothing
    QVERIFY(grid(f)->hasFocus());
    // A letter typed in the grid moves the focus to the search box and is kept there as its first
    // character, so the two letters typed next complete the code to "tao".
    QTest::keyClick(grid(f), Qt::Key_T);
    auto* box = child<QLineEdit>(&f, u"KeresoMezo"_s);
    QVERIFY(box->hasFocus());
    QCOMPARE(box->text(), u"t"_s);
    typeText(box, u"ao"_s);
    QCOMPARE(grid(f)->currentIndex().data().toString(), u"tao"_s);
    // The list was ordered by name until now. Searching in the quick code column has switched the
    // order to that column.
    QCOMPARE(child<QLabel>(&f, u"SorrendFelirat"_s)->text(), u"Gyorskód szerint növekvő"_s);
    QTest::keyClick(box, Qt::Key_Escape); // leaves the box only
    QVERIFY(f.isVisible());
    // Szűrés KI: every title, the hidden one too.
    QTest::keyClick(grid(f), Qt::Key_F4, Qt::ShiftModifier);
    QCOMPARE(headerText(f), u"Jogcímek (51 db)"_s);
    QVERIFY(!child<QLabel>(&f, u"szurtlistajelzo"_s)->isVisible());
    QVERIFY(msgs.shown().isEmpty());
}

void TestJogcimek::newCopyAndChangeGoThroughTheEditor()
{
    ScriptedMessages msgs;
    postings::JogcimSzuresFeltetelek c;
    c.SzuresTorlese();
    c.statusz = 0;
    TJogcimekForm f(c);
    open(f);
    // The handler has to be waiting before Insert is pressed, since the editor is modal and
    // nothing after the key press could type into it while it is open.
    whenModal<TJogcimekszerkForm>([](TJogcimekszerkForm* e) {
        QCOMPARE(e->windowTitle(), u"Új jogcím rögzítése"_s);
        typeText(child<QLineEdit>(e, u"DBEditMEGNEVEZES"_s), u"Alma bevétel"_s);
        QTest::keyClick(e, Qt::Key_F10);
    });
    QTest::keyClick(grid(f), Qt::Key_Insert);
    // 51 titles and the new one make 52; the copy further down makes 53. The new title must also
    // be the current row, as its ID is taken from there.
    QTRY_COMPARE(headerText(f), u"Jogcímek (52 db)"_s);
    const int uj = f.kivalasztott()->ID;
    QCOMPARE(f.kivalasztott()->MEGNEVEZES, u"Alma bevétel"_s);

    whenModal<TJogcimekszerkForm>([](TJogcimekszerkForm* e) {
        auto* nev = child<QLineEdit>(e, u"DBEditMEGNEVEZES"_s);
        QCOMPARE(nev->text(), u"Alma bevétel"_s);
        nev->setFocus();
        // The copy opens with the name of the title it was made from. End puts the cursor behind
        // that name, so the typed text is added to it and the two titles can be told apart.
        QTest::keyClick(nev, Qt::Key_End);
        typeText(nev, u" 2"_s);
        QTest::keyClick(e, Qt::Key_F10);
    });
    reactivate(f);
    QTest::keyClick(grid(f), Qt::Key_Insert, Qt::ControlModifier);
    QTRY_COMPARE(headerText(f), u"Jogcímek (53 db)"_s);
    QCOMPARE(f.kivalasztott()->MEGNEVEZES, u"Alma bevétel 2"_s);

    // The current row is now the copy, so the test goes back to the first new title by the ID it
    // kept.
    f.browse()->setCurrentId(uj);
    reactivate(f);
    whenModal<TJogcimekszerkForm>([](TJogcimekszerkForm* e) {
        QCOMPARE(e->windowTitle(), u"Jogcím adatainak módosítása"_s);
        QVERIFY(child<QAction>(e, u"ActKovetkezo"_s)->isEnabled());
        auto* nev = child<QLineEdit>(e, u"DBEditMEGNEVEZES"_s);
        QTest::keyClick(nev, Qt::Key_A, Qt::ControlModifier);
        typeText(nev, u"Alma eladás"_s);
        QTest::keyClick(e, Qt::Key_F10);
    });
    QTest::keyClick(grid(f), Qt::Key_Return);
    QTRY_COMPARE(f.kivalasztott()->MEGNEVEZES, u"Alma eladás"_s);
    // The same ID under the new name shows that the change was written to the existing title and
    // did not make another one.
    QCOMPARE(f.kivalasztott()->ID, uj);
    QVERIFY(msgs.shown().isEmpty());
}

void TestJogcimek::deleteHideAndUnhide()
{
    ScriptedMessages msgs;
    // An invoice line that refers to title 12, with the partner and the invoice head it needs. It
    // is what later makes the deletion of that title turn into hiding.
    db::execText(company(),
                 u"insert into ugyfel (id, szlanev) values (700, 'Partner'); "
                 "insert into szamla (id, tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod) "
                 "values (800, 'B', 700, 'SZ1', '2024-01-01', '2024-01-01', '2024-01-01', 1); "
                 "insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) values "
                 "(800, 12, 5, 2, 10, 1.8, 11.8)"_s);
    postings::JogcimSzuresFeltetelek c;
    c.SzuresTorlese();
    c.statusz = 0;
    TJogcimekForm f(c);
    open(f);
    // The rounding titles, even for the administrator.
    f.browse()->setCurrentId(1);
    QTest::keyClick(grid(f), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{u"A kerekítésre vonatkozó technikai jogcím nem törölhető!"_s});
    // The list of messages grows until it is cleared, and the comparisons here expect exactly one
    // text, so it is emptied before the next attempt.
    msgs.clear();
    f.browse()->setCurrentId(2);
    QTest::keyClick(grid(f), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{u"A kerekítésre vonatkozó technikai jogcím nem törölhető!"_s});

    // An unused title goes with its return lines.
    msgs.clear();
    QCOMPARE(count(company(), u"select count(*) from jogcimekbevallas where jogcimkod = 13"_s), 14);
    f.browse()->setCurrentId(13);
    // The answer is set before the key, because the question comes up during the key press. No
    // must leave the title in place; the Yes below removes it together with its 14 return lines,
    // and 51 titles become 50.
    msgs.answerNo();
    QTest::keyClick(grid(f), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.shown()[0].caption, u"Törlés (Belföldi anyag- és árubeszerzés (27%))"_s);
    QCOMPARE(count(company(), u"select count(*) from jogcimek where id = 13"_s), 1);
    msgs.answerYes();
    QTest::keyClick(grid(f), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(count(company(), u"select count(*) from jogcimek where id = 13"_s), 0);
    QCOMPARE(count(company(), u"select count(*) from jogcimekbevallas where jogcimkod = 13"_s), 0);
    QCOMPARE(headerText(f), u"Jogcímek (50 db)"_s);
    // The deleted row can no longer be the current one, and the list goes to its first row.
    QCOMPARE(grid(f)->currentIndex().row(), 0);

    // A title used by an invoice line is hidden and leaves the active list.
    msgs.clear();
    f.browse()->setCurrentId(12);
    msgs.answerYes();
    QTest::keyClick(grid(f), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.shown().last().text,
             u"Ez a jogcím véglegesen nem törölhető, mert a rendszerben hivatkozás történik rá!\n"
             "A jogcím státusza rejtettre állítva, így alapesetben nem lesz látható!"_s);
    QCOMPARE(lines(company(), u"select rejtett from jogcimek where id = 12"_s), QStringList{u"T"_s});
    // Title 12 is still in the table, but the list shows active titles only: 50 - 1 = 49.
    QCOMPARE(headerText(f), u"Jogcímek (49 db)"_s);
    QCOMPARE(f.browse()->currentId() == 12, false);

    // Shown again with every title, then made active.
    QTest::keyClick(grid(f), Qt::Key_F4, Qt::ShiftModifier);
    f.browse()->setCurrentId(12);
    QCOMPARE(f.kivalasztott()->REJTETT, true);
    child<QAction>(&f, u"ToroltVisszaAct"_s)->trigger();
    // An active title has NULL in this column, not a second letter: making it active again empties
    // the field.
    QCOMPARE(lines(company(), u"select rejtett from jogcimek where id = 12"_s), QStringList{u"NULL"_s});
    QCOMPARE(f.browse()->currentId(), 12);
    QCOMPARE(f.kivalasztott()->REJTETT, false);
}

void TestJogcimek::theFilterWindowNarrowsTheList()
{
    ScriptedMessages msgs;
    // The added code begins with the text searched for below. An exact search for "ker+" must
    // leave it out and find one title, while a search by beginning would find both.
    db::execText(company(),
                 u"insert into jogcimek (gyorskod, megnevezes, bvagyk, oszlopid, afakod) values "
                 "('ker+x', 'Hosszabb kód', 'B', 2, 0)"_s);
    postings::JogcimSzuresFeltetelek c;
    c.SzuresTorlese();
    c.statusz = 0;
    TJogcimekForm f(c);
    open(f);
    whenModal<TJogcimekSzuresForm>([](TJogcimekSzuresForm* s) {
        QCOMPARE(s->windowTitle(), u"Jogcímek szűrése"_s);
        auto* kod = child<QLineEdit>(s, u"gyorskod"_s);
        QVERIFY(kod->hasFocus());
        QCOMPARE(child<QComboBox>(s, u"gyorskodszurmod"_s)->currentText(), u"pontosan:"_s);
        typeText(kod, u"ker+"_s);
        QTest::keyClick(s, Qt::Key_F10);
    });
    // F4 opens the filter window, and F10 inside it accepts the criteria and reads the list again.
    QTest::keyClick(grid(f), Qt::Key_F4);
    QTRY_COMPARE(headerText(f), u"Jogcímek (1 db)"_s);
    QCOMPARE(f.kivalasztott()->GYORSKOD, u"ker+"_s);
    QCOMPARE(child<QLabel>(&f, u"szurtlistajelzo"_s)->toolTip(),
             u"Szűrőfeltételek:\ra gyorskód: \"ker+\" ,\ncsak aktív (nem rejtett) jogcímek."_s);
    // "Szűrés KI" in the window and then "Mégse": the list stays until the next reading.
    whenModal<TJogcimekSzuresForm>([](TJogcimekSzuresForm* s) {
        QTest::keyClick(s, Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(child<QLineEdit>(s, u"gyorskod"_s)->text(), QString());
        QTest::keyClick(s, Qt::Key_Escape);
    });
    reactivate(f);
    QTest::keyClick(grid(f), Qt::Key_F4);
    QCOMPARE(headerText(f), u"Jogcímek (1 db)"_s);
    reactivate(f);
    QTest::keyClick(grid(f), Qt::Key_F5);
    // Clearing in the window had already changed the criteria, and Escape did not bring them back.
    // The new reading therefore lists everything: the 51 titles and the one inserted above.
    QCOMPARE(headerText(f), u"Jogcímek (52 db)"_s);
}

void TestJogcimek::thePickerOfAnExpenseLine()
{
    ScriptedMessages msgs;
    // The title that the caller asks for below is hidden here, so the picker cannot stand on it
    // and has to fall back to the first row.
    db::execText(company(), u"update jogcimek set rejtett = 'T' where id = 44"_s); // "üz", expense
    whenModal<TJogcimekForm>([](TJogcimekForm* f) {
        QVERIFY(child<QAction>(f, u"KivalasztAct"_s)->isVisible());
        // Enter chooses, the change has its own key.
        QCOMPARE(child<QToolButton>(f, u"KivalasztBtn"_s)->text(), u"Kiválasztás\n[ Enter ]"_s);
        QCOMPARE(child<QToolButton>(f, u"ModositBtn"_s)->text(), u"Módosítás\n[ Alt+D ]"_s);
        // The hidden title is not listed: the picker stands on the first row.
        QCOMPARE(grid(*f)->currentIndex().row(), 0);
        for (const postings::JogcimListaSor& s : f->sorok()) {
            QCOMPARE(s.BVAGYK, u"K"_s);
            QVERIFY(!s.REJTETT);
        }
        // One step down before Enter, so a row other than the starting one is chosen and handed
        // back to the caller.
        QTest::keyClick(grid(*f), Qt::Key_Down);
        QTest::keyClick(grid(*f), Qt::Key_Return);
    });
    JogcimTallozasBeallitas b;
    b.KivalasztandoID = 44;
    // With 1 the picker lists expense titles, those with BVAGYK K; the test of the invoice import
    // passes 0 and gets the income titles, B.
    b.penzmozgas = 1;
    const auto sor = JogcimTallozas(nullptr, b);
    QVERIFY(sor);
    QCOMPARE(sor->BVAGYK, u"K"_s);

    // Typed text of the caller positions the list in the chosen column.
    whenModal<TJogcimekForm>([](TJogcimekForm* f) {
        auto* box = child<QLineEdit>(f, u"KeresoMezo"_s);
        QVERIFY(box->hasFocus());
        QCOMPARE(box->text(), u"ren"_s);
        QVERIFY(f->kivalasztott()->MEGNEVEZES.startsWith(u"Rek"_s)
                || f->kivalasztott()->MEGNEVEZES.startsWith(u"Ren"_s));
        // Enter in the search box does not choose a title: the window stays open for the Escape
        // that follows, and the call gives back an empty result.
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(grid(*f), Qt::Key_Escape);
    });

    b.KivalasztandoID = 0;
    b.KeresoMezoNev = u"MEGNEVEZES"_s;
    b.KeresoSzoveg = u"ren"_s;
    b.penzmozgas = 2;
    QVERIFY(!JogcimTallozas(nullptr, b));
}

void TestJogcimek::theExportKeepsTheHiddenColumn()
{
    ScriptedMessages msgs;
    // The colour is set before the table is built, so the style of the hidden title's row can be
    // compared with it at the end.
    session().RejtettSorSzin = QColor(0xFF, 0xE0, 0xE0);
    db::execText(company(), u"update jogcimek set rejtett = 'T' where id = 40"_s);
    postings::JogcimSzuresFeltetelek c;
    c.SzuresTorlese();
    // statusz is left cleared here, otherwise the hidden title 40 would be missing from the list
    // and there would be nothing to export.
    c.gyorskod = u"bér"_s; // "Bér kifizetése", hidden
    TJogcimekForm f(c);
    open(f);
    QCOMPARE(headerText(f), u"Jogcímek (1 db)"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"jogcimek.xlsx"_s);
    const core::ExportTabla t = JogcimExportTabla(f);
    QCOMPARE(t.oszlopok.last().felirat, u"Rejtett"_s);
    QCOMPARE(t.oszlopok.size(), 6);
    QCOMPARE(core::KimutatasExcelbeMentese(t, path), core::ExportEredmeny::Rendben);
    bool ok = false;
    const QByteArray sheet = zipEntry(path, u"xl/worksheets/sheet1.xml"_s, &ok);
    QVERIFY(ok);
    // A workbook may keep the text of a cell in the sheet or in its table of shared strings, so
    // both parts are joined and searched as one.
    const QString text = QString::fromUtf8(sheet + zipEntry(path, u"xl/sharedStrings.xml"_s));
    QVERIFY(text.contains(u"Rejtett"_s));
    QVERIFY(text.contains(u"Igen"_s));
    QVERIFY(text.contains(u"Bér kifizetése"_s));
    QCOMPARE(t.sorStilus(0).kitoltes, QColor(0xFF, 0xE0, 0xE0)); // the hidden title's row is filled
}

void TestJogcimek::thePrintGoesThroughThePreview()
{
    ScriptedMessages msgs;
    QTemporaryDir dir;
    postings::JogcimSzuresFeltetelek c;
    c.SzuresTorlese();
    c.statusz = 0;
    c.gyorskod = u"ker"_s;
    // Matching by beginning finds two titles for "ker", and the printed heading further down must
    // name the same condition and the same count.
    c.gyorskodszurmod = common::Kezdodik;
    TJogcimekForm f(c);
    {
        // Without a printer the dialog and the preview open as ever; only paper is refused.
        printing::StandInPrinters none(dir.path(), {});
        open(f);
        QCOMPARE(headerText(f), u"Jogcímek (2 db)"_s);
        whenModal<TJogcimeknyomtForm>([&](TJogcimeknyomtForm* p) {
            // The preview opens from the print dialog, so its handler is registered inside the
            // dialog's handler, just before the F10 that brings it up.
            whenModal<TPreviewForm>([&](TPreviewForm* v) {
                QTest::keyClick(v, Qt::Key_F9);
                QCOMPARE(msgs.texts(),
                         QStringList{u"Ez a funkció jelenleg nem használható, mert nincs nyomtató telepítve!"_s});
                QVERIFY(v->isVisible());
                QTest::keyClick(v, Qt::Key_Escape);
            });
            QTest::keyClick(p, Qt::Key_F10);
            QVERIFY(p->isVisible()); // not printed: the dialog stays for another try
            QTest::keyClick(p, Qt::Key_Escape);
        });
        QTest::keyClick(grid(f), Qt::Key_F9);
        QCOMPARE(msgs.texts().size(), 1);
        QVERIFY(!openWindow(u"JogcimeknyomtForm"_s));
    }
    msgs.clear();
    printing::StandInPrinters printers(dir.path());
    whenModal<TJogcimeknyomtForm>([](TJogcimeknyomtForm* p) {
        QCOMPARE(p->windowTitle(), u"Jogcímek lista nyomtatása"_s);
        whenModal<TPreviewForm>([](TPreviewForm* v) { QTest::keyClick(v, Qt::Key_F9); });
        QTest::keyClick(p, Qt::Key_F10);
    });
    reactivate(f);
    QTest::keyClick(grid(f), Qt::Key_F9);
    // The job is waited for, and its PDF is read only after that. The empty message list then
    // shows that nothing was refused this time.
    QTRY_COMPARE(printers.jobs().size(), 1);
    QVERIFY(msgs.shown().isEmpty());
    const QString text = testsupport::pdfPageText(printers.jobs()[0].pdf, 1, false);
    QVERIFY(text.contains(u"Jogcímek listája"_s));
    QVERIFY(text.contains(u"( 2 db )"_s));
    QVERIFY(text.contains(u"a gyorskód \"ker\" részlettel kezdődik,"_s));
    QVERIFY(text.contains(u"Kerekítési különbözet (bevétel)"_s));
    QVERIFY(text.contains(u"1/1 oldal"_s));
    QVERIFY(!openWindow(u"JogcimeknyomtForm"_s)); // printed: the dialog closed
}

void TestJogcimek::theInvoiceImportsPicker()
{
    ScriptedMessages msgs;
    JogcimTallozasBeallitas b;
    // The invoice import's preset: income titles of one VAT percent.
    whenModal<TJogcimekForm>([](TJogcimekForm* f) {
        // The loop below would pass on an empty list, so the list must first be shown to have
        // rows.
        QVERIFY(!f->sorok().isEmpty());
        for (const postings::JogcimListaSor& s : f->sorok()) {
            QCOMPARE(s.BVAGYK, u"B"_s);
            QVERIFY(s.CALCAFAKULCSNEV == u"5%-os ÁFA"_s);
        }
        QTest::keyClick(grid(*f), Qt::Key_Escape);
    });
    b.KivalasztandoID = 4;
    b.penzmozgas = 0;
    b.AfaSzazalekSzures = 5;
    QVERIFY(!JogcimTallozas(nullptr, b));
}

void TestJogcimek::linksOpenTheRegistersOfTheTitle()
{
    ScriptedMessages msgs;
    QStringList invoiceRegisters;
    // The launcher is replaced by a recorder that keeps a reference to the local list. It must be
    // taken out again at the end of the test, before that list goes out of scope.
    launchers::setSzamlakJogcimre([&](QWidget*, const QString& tipus, const QString& jogcimNeve) {
        invoiceRegisters << tipus + u'|' + jogcimNeve;
    });
    postings::JogcimSzuresFeltetelek c;
    c.SzuresTorlese();
    TJogcimekForm f(c);
    open(f);
    // Column 2 holds the name of the title. The registers are expected to open for the name of the
    // current row.
    const QString name = grid(f)->model()->index(grid(f)->currentIndex().row(), 2).data().toString();
    QVERIFY(!name.isEmpty());
    // The postings of the title: the posting register over a filter of exactly that name.
    bool shown = false;
    whenModal<TKonyvelesnyilvForm>([&](TKonyvelesnyilvForm* r) {
        QCOMPARE(r->criteria().jogcimneve, name);
        QCOMPARE(r->criteria().jogcimneveszurmod, common::Pontosan);
        QVERIFY(!r->criteria().datumtol.isValid());
        r->reject();
        // Set last on purpose: a failed comparison leaves the handler early, and so does a window
        // that never opens, and in both cases the flag stays false.
        shown = true;
    });
    child<QAction>(&f, u"KonyvelesListaAct"_s)->trigger();
    QVERIFY(shown);
    child<QAction>(&f, u"KimenoSzamlakAct"_s)->trigger();
    child<QAction>(&f, u"BejovoSzamlakAct"_s)->trigger();
    // The recorded order follows the two triggers: the first action passes K and the second B,
    // each with the same title name.
    QCOMPARE(invoiceRegisters, (QStringList{u"K|"_s + name, u"B|"_s + name}));
    launchers::setSzamlakJogcimre({});
}

QTEST_MAIN(TestJogcimek)
#include "tst_jogcimek.moc"
