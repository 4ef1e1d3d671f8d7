#include "a60elonezet.h"
#include "a60elonezetnyomt.h"
#include "a60feladas.h"
#include "a60idoszak.h"
#include "afakimutatasmeghiv.h"
#include "booksfixture.h"
#include "common/dates.h"
#include "common/settings.h"
#include "companyfixture.h"
#include "feladasfajl.h"
#include "feladasfixture.h"
#include "launchers.h"
#include "mainform.h"
#include "modaldriver.h"
#include "nyomtpreview.h"
#include "pdftext.h"
#include "printing/standinprinter.h"
#include "scripteddesktop.h"
#include "scriptedmessages.h"
#include "session.h"
#include "widgets/dateedit.h"
#include "windowfixture.h"
#include "xlsxcells.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

// Qt runs init and cleanup around each test function and again for each data row, so no test
// depends on another. A failed QVERIFY or QCOMPARE inside a helper or lambda leaves just that
// function; the test is marked as failed, but its caller carries on.
class TestA60Elonezet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void periodDialogFromTheMainMenu();
    void brokenPeriodChecks_data();
    void brokenPeriodChecks();
    void tabsRowsAndTotals();
    void sortingAndSearch();
    void warningsAndTheSecondTab();
    void emptyStatementRefusesEveryOutput();
    void printGroupedByType();
    void spreadsheetASheetAType();
    void importFileFromThePreview_data();
    void importFileFromThePreview();

private:
    // The connection the windows use. init opens the company database under its name, so rows
    // written here are visible to them, and so are their temporary tables to the checks.
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // Opens "A60-as összesítő nyilatkozat" from the main window's "Kimutatások" menu by keys
    // and runs the action inside the period dialog.
    void fromMainMenu(const std::function<void(Ta60idoszakForm*)>& action);
    static QComboBox* combo(QWidget* w, const QString& name) { return child<QComboBox>(w, name); }
    static platform::DateEdit* date(QWidget* w, const QString& name) { return child<platform::DateEdit>(w, name); }
    // Moves with the arrow keys, so the dialog reacts as it does to a user, step by step. The
    // loops end when the index arrives, so the combo must be enabled and accept keys. A text that
    // is not in the list fails before the first key.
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
    // Clears the old content first; typed characters would otherwise mix with the date or text
    // already there.
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // Books one posting of type "E" on 10 February 2024, a day inside the quarter of elsoNegyedev,
    // with a single line of zero tax.
    void tetel(int ugyfel, int jogcim, const QString& netto)
    {
        const int fej = m_books->konyveles(u"E"_s, QDate(2024, 2, 10), 0, QDate(), QString(), ugyfel);
        m_books->konyvelesTetel(fej, jogcim, m_kulcs, netto, u"0"_s);
    }
    // One row of each type, three of the first; a "C" marking on the acquisition.
    void negyTipus();
    // The same period the dialog offers on the fixed date of init. Tests of the preview pass it
    // straight to the window and skip the dialog.
    static AbevIdoszak elsoNegyedev()
    {
        AbevIdoszak p;
        p.ev = u"2024"_s;
        p.gyakorisag = Negyedeves;
        p.idoszak = u"1. negyedév"_s;
        p.datumtol = QDate(2024, 1, 1);
        p.datumig = QDate(2024, 3, 31);
        return p;
    }
    // Reads the model, so rows scrolled out of view are included and the order is the current sort
    // order. Empty marking and comment columns leave two bars at the end, as in "35 000 Ft||".
    static QStringList cells(Ta60elonezetForm& w)
    {
        auto* g = child<QTableView>(&w, u"wwDBGrid1"_s);
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < 6; ++c) {
                row << g->model()->index(r, c).data().toString();
            }
            out << row.join(u'|');
        }
        return out;
    }
    // Alt and the tab's digit, as its caption's "&" offers; the button clicks itself a moment later.
    static void tabKey(Ta60elonezetForm& w, int tipus)
    {
        // The digit key codes follow one another, so type 2 gives Key_2.
        QTest::keyClick(&w, Qt::Key(Qt::Key_0 + tipus), Qt::AltModifier);
        QTRY_VERIFY(child<QToolButton>(&w, u"TabSheetPage"_s + QString::number(tipus))->isChecked());
        // Waits for the content as well as the button, because callers read the rows right after
        // this.
        QTRY_COMPARE(w.aktivTipus(), QString::number(tipus));
    }
    // Temporary tables belong to one database session, so db must be the connection the window
    // worked on.
    static bool tablaVan(const QSqlDatabase& db, const QString& t)
    {
        return db::scalar(db, u"select to_regclass('pg_temp."_s + t + u"') is not null"_s).toBool();
    }

    // Owned by hand, unlike the members below, because cleanup has to delete it between the books
    // and the company database.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<Books> m_books;
    // Id of the zero-rate VAT key that tetel puts on its lines; init creates it anew, as clear
    // deletes it.
    int m_kulcs = 0;
};

void TestA60Elonezet::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    // Opened under the name of the main connection, which is how the windows come to work on this
    // temporary database.
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    // Stands in for message boxes until init ends, so nothing the check below may show waits for a
    // user.
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    m_books = std::make_unique<Books>(company());
    // Must come before the key is created, since it deletes keys from 5000 on and resets the
    // counter.
    m_books->clear();
    m_kulcs = m_books->kulcs(u"0 EU"_s, 0);
    // Defaults in the dialog depend on the current day. On 10 May 2024 the last finished quarter
    // is the first one, which the period test expects; the real clock would change that result.
    common::setToday(QDate(2024, 5, 10));
    // Adds launchers that the main window's menu needs; cleanup removes them again.
    registerAfaKimutatas();
    common::RegBeallitasIr(true, u"AblakMeret"_s, u"PreviewForm"_s, u"1000x700"_s);
}

void TestA60Elonezet::cleanup()
{
    // The invalid date lifts the fixed day, so it does not leak into code that runs later.
    common::setToday(QDate());
    launchers::remove(launchers::AfaAnalitika);
    launchers::remove(launchers::A60Nyilatkozat);
    // Users of the database go before the database: first the books with their handle, then the
    // fixture whose connection was used, and last the temporary company database.
    m_books.reset();
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

void TestA60Elonezet::negyTipus()
{
    Books& b = *m_books;
    const int ertekesites = b.jogcim(u"2024"_s, u"02"_s, QString(), u"EU értékesítés"_s);
    const int vegso = b.jogcim(u"2024"_s, u"13"_s, QString(), u"Beszerzés végső vevőként"_s);
    const int szolg = b.jogcim(u"2024"_s, u"92"_s, QString(), u"Szolgáltatás EU-ba"_s);
    const int igenybe = b.jogcim(u"2024"_s, u"18"_s, QString(), u"Szolgáltatás EU-ból"_s);
    // Wien and Roma are kept in variables because each has two postings of different types, and
    // must appear on two tabs as the same partner.
    const int wien = b.ugyfel(u"Wiener GmbH"_s, u"ATU12345678"_s);
    tetel(wien, ertekesites, u"120400"_s);
    tetel(wien, szolg, u"3000"_s);
    tetel(b.ugyfel(u"Berliner AG"_s, u"DE123456789"_s), ertekesites, u"1499"_s);
    tetel(b.ugyfel(u"Praha s.r.o."_s, u"CZ12345678"_s), ertekesites, u"35000"_s);
    const int roma = b.ugyfel(u"Roma SRL"_s, u"IT12345678901"_s);
    tetel(roma, vegso, u"80000"_s);
    tetel(roma, szolg, u"2500"_s);
    tetel(b.ugyfel(u"Paris SA"_s, u"FR12345678901"_s), igenybe, u"-1500"_s);
}

void TestA60Elonezet::fromMainMenu(const std::function<void(Ta60idoszakForm*)>& action)
{
    TMainForm main;
    // Replaces the main window's way of ending the program, so closing it does not stop the test
    // run.
    main.endProgram = [](int) {};
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool opened = false;
    // Registered before the menu is touched, because the dialog opens while the menu's key press
    // is still being handled.
    whenModal<Ta60idoszakForm>([&](Ta60idoszakForm* d) {
        opened = true;
        action(d);
        // An action that leaves the dialog open would block the test, so it is closed here.
        if (d->isVisible()) {
            d->reject();
        }
    });
    // The click below does not return while the menu is open. The timer is queued before it and
    // fires inside the menu's own event loop, where the keys can be sent.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), u"KimutMenu"_s);
        // The first Down marks the first entry and the second Down the next one. Its text is
        // compared before Return, so a changed menu order fails here and does not open some other
        // window.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction()->text(), u"A60-as összesítő nyilatkozat"_s);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    child<QToolButton>(&main, u"KimutBtn"_s)->click();
    // Shows that the action really ran; without it a menu that opened nothing would pass.
    QTRY_VERIFY(opened);
}

void TestA60Elonezet::periodDialogFromTheMainMenu()
{
    negyTipus();
    ScriptedMessages msgs;
    // Set inside the nested reaction and checked at the end, since comparisons in a reaction that
    // never ran could not fail.
    bool previewSeen = false;
    fromMainMenu([&](Ta60idoszakForm* d) {
        QCOMPARE(d->windowTitle(), u"A60-as összesítő nyilatkozat"_s);
        QCOMPARE(child<QGroupBox>(d, u"GBIdoszak"_s)->title(), u"Bevallási időszak megadása"_s);
        QVERIFY(!child<QGroupBox>(d, u"GBSpecialis"_s)->isVisible());
        QComboBox* ev = combo(d, u"ComboEv"_s);
        QCOMPARE(ev->count(), 6);
        QCOMPARE(ev->itemText(0), u"2021"_s);
        QCOMPARE(ev->currentText(), u"2024"_s);
        QCOMPARE(ev->toolTip(), u"Erre a bevallásra 2021-nél korábbi időszak nem adható meg!"_s);
        QComboBox* gyak = combo(d, u"ComboGyakorisag"_s);
        QCOMPARE(gyak->count(), 4);
        QCOMPARE(gyak->currentText(), u"Negyedéves"_s);
        QComboBox* idoszak = combo(d, u"ComboAfaidoszak"_s);
        QCOMPARE(idoszak->currentText(), u"1. negyedév"_s);
        // Four quarters and the broken period.
        QCOMPARE(idoszak->count(), 5);
        QVERIFY(idoszak->hasFocus());
        QCOMPARE(date(d, u"datumtol"_s)->text(), u"2024.01.01."_s);
        QCOMPARE(date(d, u"datumig"_s)->text(), u"2024.03.31."_s);

        choose(gyak, u"Negyedévesről havira vált"_s);
        // Twelve months and the broken period; changing the frequency refills the list and selects
        // its first entry.
        QCOMPARE(idoszak->count(), 13);
        QCOMPARE(idoszak->currentText(), u"Január"_s);
        choose(idoszak, u"Március"_s);
        // Choosing a period must set both dates, here to the first and last day of March.
        QCOMPARE(date(d, u"datumtol"_s)->date(), QDate(2024, 3, 1));
        QCOMPARE(date(d, u"datumig"_s)->date(), QDate(2024, 3, 31));
        // This frequency brings the quarters back, so the list has five entries again.
        choose(gyak, u"Haviról negyedévesre vált"_s);
        QCOMPARE(idoszak->count(), 5);
        QCOMPARE(idoszak->itemText(3), u"4. negyedév"_s);
        choose(gyak, u"Negyedéves"_s);

        // The preview opens from inside the period dialog, so its reaction is registered here, one
        // level deeper and before F10.
        whenModal<Ta60elonezetForm>([&](Ta60elonezetForm* w) {
            previewSeen = true;
            QCOMPARE(w->windowTitle(), u"A60-as összesítő nyilatkozat (2024.01.01. - 2024.03.31.)"_s);
            // The three rows of the first type; the other types are on their own tabs.
            QCOMPARE(cells(*w).size(), 3);
            // While the window is open its temporary tables exist, which gives the later check for
            // their absence its meaning.
            QVERIFY(tablaVan(company(), u"tempa60nyilv"_s));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::keyClick(d, Qt::Key_F10);
    });
    QTRY_VERIFY(previewSeen);
    QVERIFY(msgs.shown().isEmpty());
    // The statement's tables went with the window.
    for (const QString& t : {u"tempabev"_s, u"tempabevgyujto"_s, u"tempa60nyilv"_s, u"tempa60seged"_s}) {
        QVERIFY2(!tablaVan(company(), t), qPrintable(t));
    }
    // Accepting the dialog stores year, frequency and period for the company.
    QCOMPARE(common::CegBeallitasOlvas(company(), u"A60 bevallás év"_s, QString()), u"2024"_s);
    QCOMPARE(common::CegBeallitasOlvas(company(), u"A60 bevallás gyakoriság"_s, QString()), u"Negyedéves"_s);
    QCOMPARE(common::CegBeallitasOlvas(company(), u"A60 bevallás idoszak"_s, QString()), u"1. negyedév"_s);
    // The VAT return's choice is its own.
    QCOMPARE(common::CegBeallitasOlvas(company(), u"ÁFA bevallás év"_s, u"-"_s), u"-"_s);
}

// Each row holds the two typed dates, the expected message and the name of the field that must
// have the focus afterwards.
void TestA60Elonezet::brokenPeriodChecks_data()
{
    QTest::addColumn<QString>("tol");
    QTest::addColumn<QString>("ig");
    QTest::addColumn<QString>("uzenet");
    QTest::addColumn<QString>("fokusz");
    // The end is one day before the start, so the end date is the field to correct.
    QTest::newRow("15 March to 14 March")
        << u"2024.03.15."_s << u"2024.03.14."_s << u"A bevallás záró dátuma nem lehet kisebb a kezdő dátumnál!"_s
        << u"datumig"_s;
    // The dates are in the right order, but 2023 does not match the year 2024 chosen in the
    // dialog, so the start date is at fault.
    QTest::newRow("a whole year of another year")
        << u"2023.01.01."_s << u"2023.12.31."_s << u"A bevallás időszakának kezdő dátuma 2024. évre kell vonatkozzon!"_s
        << u"datumtol"_s;
}

void TestA60Elonezet::brokenPeriodChecks()
{
    QFETCH(QString, tol);
    QFETCH(QString, ig);
    QFETCH(QString, uzenet);
    QFETCH(QString, fokusz);
    ScriptedMessages msgs;
    fromMainMenu([&](Ta60idoszakForm* d) {
        // The date fields are tested in this choice, where they accept typing.
        choose(combo(d, u"ComboAfaidoszak"_s), u"Tört időszak"_s);
        QVERIFY(date(d, u"datumtol"_s)->isEnabled());
        type(date(d, u"datumtol"_s), tol);
        type(date(d, u"datumig"_s), ig);
        // No reaction for a preview is registered, since the dialog must refuse and stay open.
        QTest::keyClick(d, Qt::Key_F10);
        QVERIFY(d->isVisible());
        // Exactly one message: a refusal does not go on to complain about the other field.
        QCOMPARE(msgs.texts(), QStringList{uzenet});
        QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
        QVERIFY(date(d, fokusz)->hasFocus());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // A refused period that was then cancelled must not be remembered, so the default comes back.
    QCOMPARE(common::CegBeallitasOlvas(company(), u"A60 bevallás idoszak"_s, u"-"_s), u"-"_s);
}

void TestA60Elonezet::tabsRowsAndTotals()
{
    negyTipus();
    ScriptedMessages msgs;
    const QColor aktualis(255, 255, 180);
    // Set before the window is built. An unusual colour lets the checks below tell the current
    // row's paint from the silver one.
    session().AktualisSorSzin = aktualis;
    Ta60elonezetForm w(elsoNegyedev());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(msgs.shown().isEmpty());
    // The "&" stands before the digit that works with Alt, which tabKey relies on; the number in
    // brackets is the row count of the type.
    QCOMPARE(child<QToolButton>(&w, u"TabSheetPage1"_s)->text(), u"A60-0&1 Termékértékesítés (3 db)"_s);
    QCOMPARE(child<QToolButton>(&w, u"TabSheetPage2"_s)->text(), u"A60-0&2 EU termékbeszerzés (1 db)"_s);
    QCOMPARE(child<QToolButton>(&w, u"TabSheetPage3"_s)->text(), u"A60-0&3 EU szolgáltatásnyújtás (2 db)"_s);
    QCOMPARE(child<QToolButton>(&w, u"TabSheetPage4"_s)->text(), u"A60-0&4 EU szolgáltatás igénybevétel (1 db)"_s);
    QVERIFY(child<QToolButton>(&w, u"TabSheetPage1"_s)->isChecked());
    QCOMPARE(w.aktivTipus(), u"1"_s);
    QVERIFY(!w.NincsTetel);
    // No caption is cut, and the window still fits the screen.
    for (int t = 1; t <= 4; ++t) {
        auto* b = child<QToolButton>(&w, u"TabSheetPage"_s + QString::number(t));
        // A button narrower than its size hint would cut off its caption. The check on the next
        // line sets the opposite limit, a window no wider than 1024 pixels.
        QVERIFY(b->width() >= b->sizeHint().width());
    }
    QVERIFY(w.frameGeometry().width() <= 1024);
    // Sorted by tax number as text, without the country code: "12345678" comes before "123456789"
    // as its beginning, and "U12345678" last, since digits precede letters.
    QCOMPARE(cells(w),
             (QStringList{u"CZ|12345678|Praha s.r.o.|35 000 Ft||"_s,
                          u"DE|123456789|Berliner AG|1 499 Ft||"_s,
                          u"AT|U12345678|Wiener GmbH|120 400 Ft||"_s}));
    auto* grid = child<QTableView>(&w, u"wwDBGrid1"_s);
    auto* footer = w.findChild<BrowseFooter*>();
    QVERIFY(footer);
    // The footer covers the tab shown: 35 000 + 1 499 + 120 400.
    QCOMPARE(footer->text(3), u"156 899 Ft"_s);
    QVERIFY(grid->hasFocus());
    QCOMPARE(grid->currentIndex().column(), 1); // the sort column, "Közösségi adószám"
    QCOMPARE(child<QLabel>(&w, u"SorrendFelirat"_s)->text(), u"Közösségi adószám szerint növekvő"_s);

    // Alt+2: the acquisition's marking under its own caption.
    tabKey(w, 2);
    QVERIFY(child<QToolButton>(&w, u"TabSheetPage2"_s)->isChecked());
    QCOMPARE(cells(w), QStringList{u"IT|12345678901|Roma SRL|80 000 Ft|C|Végső vevő"_s});
    QCOMPARE(footer->text(3), u"80 000 Ft"_s);
    // With a single row, that row is the current one, so its marking cell has the current row's
    // colour.
    QCOMPARE(grid->model()->index(0, 4).data(Qt::BackgroundRole).value<QColor>(), aktualis);

    tabKey(w, 4);
    // A negative amount keeps its sign in the row and in the total.
    QCOMPARE(cells(w), QStringList{u"FR|12345678901|Paris SA|-1 500 Ft||"_s});
    QCOMPARE(footer->text(3), u"-1 500 Ft"_s);
    // The service tabs paint the marking columns of the other rows silver and leave them
    // empty; the current row keeps its own colour.
    tabKey(w, 3);
    QCOMPARE(cells(w),
             (QStringList{u"IT|12345678901|Roma SRL|2 500 Ft||"_s, u"AT|U12345678|Wiener GmbH|3 000 Ft||"_s}));
    QCOMPARE(footer->text(3), u"5 500 Ft"_s);
    QCOMPARE(grid->currentIndex().row(), 0);
    for (int c : {4, 5}) {
        // Row 1 is not the current row, so it shows silver in the marking columns, while row 0
        // keeps the current colour there.
        QCOMPARE(grid->model()->index(1, c).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::lightGray));
        QCOMPARE(grid->model()->index(0, c).data(Qt::BackgroundRole).value<QColor>(), aktualis);
    }
    // The amount column of the same row has no background of its own, so the silver is limited to
    // the marking columns.
    QVERIFY(!grid->model()->index(1, 3).data(Qt::BackgroundRole).isValid());

    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    // Checked while w still exists: closing the window drops the tables, not its destruction.
    QVERIFY(!tablaVan(company(), u"tempa60nyilv"_s));
}

void TestA60Elonezet::sortingAndSearch()
{
    negyTipus();
    ScriptedMessages msgs;
    Ta60elonezetForm w(elsoNegyedev());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* grid = child<QTableView>(&w, u"wwDBGrid1"_s);
    QHeaderView* h = grid->horizontalHeader();
    // Clicks the middle of a column title. The position is taken from the header, so it holds for
    // other column widths and a scrolled grid.
    auto titleClick = [&](int column) {
        QTest::mouseClick(h->viewport(),
                          Qt::LeftButton,
                          {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    };
    // "Nettó érték" twice: descending.
    titleClick(3);
    // The first click on a title sorts ascending and the second one turns the order round.
    titleClick(3);
    QCOMPARE(child<QLabel>(&w, u"SorrendFelirat"_s)->text(), u"Nettó érték szerint csökkenő"_s);
    QCOMPARE(cells(w).first(), u"AT|U12345678|Wiener GmbH|120 400 Ft||"_s);
    // The comment column does not sort.
    titleClick(5);
    // The label still names the amount, so the click on the comment column changed nothing.
    QCOMPARE(child<QLabel>(&w, u"SorrendFelirat"_s)->text(), u"Nettó érték szerint csökkenő"_s);
    QCOMPARE(cells(w).last(), u"DE|123456789|Berliner AG|1 499 Ft||"_s);
    // Another tab keeps the order.
    tabKey(w, 3);
    // Descending by amount, 3 000 comes before 2 500, whereas the default order of this tab would
    // put Roma first.
    QCOMPARE(cells(w).first(), u"AT|U12345678|Wiener GmbH|3 000 Ft||"_s);
    tabKey(w, 1);

    // No search in the amounts.
    auto* kereso = child<QLineEdit>(&w, u"KeresoMezo"_s);
    auto* info = child<QLabel>(&w, u"KeresesInfoLabel"_s);
    grid->setFocus();
    // The search follows the column of the current cell, so the cell is set before typing.
    grid->setCurrentIndex(grid->model()->index(0, 3));
    QTest::keyClicks(grid, u"1"_s);
    QCOMPARE(info->text(), u"(FIGYELEM! A(z) Nettó érték oszlopban a keresés funkció nem használható!)"_s);
    // The search field gets the focus but takes no text in this column; Escape leads back to the
    // grid.
    QVERIFY(kereso->isReadOnly());
    QTest::keyClick(kereso, Qt::Key_Escape);
    QVERIFY(grid->hasFocus());
    // The names: the search sorts by them and finds "Praha".
    grid->setCurrentIndex(grid->model()->index(0, 2));
    // The first letter is typed into the grid, which starts the search; the next one goes to the
    // search field itself.
    QTest::keyClicks(grid, u"P"_s);
    QTest::keyClicks(kereso, u"r"_s);
    QCOMPARE(info->text(), u"(Keresés Cégnév szerint.)"_s);
    QCOMPARE(grid->currentIndex().data().toString(), u"Praha s.r.o."_s);
    // Searching replaced the earlier order by amount with an ascending one by name.
    QCOMPARE(child<QLabel>(&w, u"SorrendFelirat"_s)->text(), u"Cégnév szerint növekvő"_s);
    QTest::keyClick(kereso, Qt::Key_Return);
    QVERIFY(grid->hasFocus());
    QVERIFY(msgs.shown().isEmpty());
}

// One faulty posting raises two warnings, one about the partner's EU number and one about the
// title's name, and its type stays without rows. The preview then has to open on the first tab
// that has some.
void TestA60Elonezet::warningsAndTheSecondTab()
{
    Books& b = *m_books;
    const int vegso = b.jogcim(u"2024"_s, u"13"_s, QString(), u"Beszerzés végső vevőként"_s);
    const int igenybe = b.jogcim(u"2024"_s, u"18"_s, QString(), u"Szolgáltatás EU-ból"_s);
    const int raktar = b.jogcim(u"2024"_s, u"57"_s, QString(), u"Tranzit export"_s);
    // Five digits after the country code are too few for a German number, which sets off the first
    // warning.
    const int rossz = b.ugyfel(u"Kurz GmbH"_s, u"DE12345"_s);
    tetel(rossz, raktar, u"9000"_s);
    tetel(b.ugyfel(u"Roma SRL"_s, u"IT12345678901"_s), vegso, u"80000"_s);
    tetel(b.ugyfel(u"Paris SA"_s, u"FR12345678901"_s), igenybe, u"700"_s);
    ScriptedMessages msgs;
    Ta60elonezetForm w(elsoNegyedev());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The partner warning comes before the title warning, and both appear while the window opens,
    // without a key pressed.
    QCOMPARE(msgs.texts(),
             (QStringList{u"Javítsa a Partnernyilvántartásban a felsorolt ügyfelek EU adószámát: \r\n\r\n(Ügyfélkód: "_s
                              + QString::number(rossz) + u") Kurz GmbH: nem megfelelő hosszúságú EU adószám!\r\n"_s,
                          u"Pontosítsa a felsorolt jogcímek elnevezését a Főképernyő \\ Jogcímek menüpontban: \r\n\r\n"
                          "Tranzit export: az elnevezésben nem szerepel az adóraktár vagy a vámjogi képviselő "
                          "kifejezés!\r\n\r\n( A táblázatban X-el lettek megjelölve a hibás tételek! )"_s}));
    QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
    // Type 1 is empty, because the 9 000 of the faulty posting does not count there, so type 2 is
    // shown.
    QVERIFY(child<QToolButton>(&w, u"TabSheetPage2"_s)->isChecked());
    QCOMPARE(child<QToolButton>(&w, u"TabSheetPage1"_s)->text(), u"A60-0&1 Termékértékesítés (0 db)"_s);
    QCOMPARE(cells(w), QStringList{u"IT|12345678901|Roma SRL|80 000 Ft|C|Végső vevő"_s});

    // Its workbook has the sheets of these two types and nothing else.
    QTemporaryDir dir;
    ScriptedDesktop desktop;
    const QString file = dir.filePath(u"a60.xlsx"_s);
    // The file name must be waiting before Alt+X, as the save dialog asks for it during the key
    // press.
    desktop.answerNext(file);
    msgs.clear();
    // With No the finished workbook is not opened; the question itself is still asked and
    // recorded.
    msgs.answerNo();
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(msgs.texts(), QStringList{u"Szeretné most megnyitni az XLS táblázatot?"_s});
    QCOMPARE(testsupport::readBook(file).sheets, (QStringList{u"A60-02"_s, u"A60-04"_s}));
    // The second argument is the position of the sheet, not the type: sheet 2 is A60-04 here,
    // because empty types get no sheet.
    QCOMPARE(testsupport::readBook(file, 2).cells.value(u"C2"_s).value, u"Paris SA"_s);
}

// init leaves the books without postings, so the window opens with four empty tabs and falls back
// to the first one.
void TestA60Elonezet::emptyStatementRefusesEveryOutput()
{
    ScriptedMessages msgs;
    Ta60elonezetForm w(elsoNegyedev());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (int t = 1; t <= 4; ++t) {
        QVERIFY(child<QToolButton>(&w, u"TabSheetPage"_s + QString::number(t))->text().endsWith(u"(0 db)"_s));
    }
    QVERIFY(child<QToolButton>(&w, u"TabSheetPage1"_s)->isChecked());
    QVERIFY(w.NincsTetel);
    // Print, workbook and import file are tried in turn. No reaction to a dialog is registered, as
    // each of them must stop at the message; three keys therefore give the same text three times.
    QTest::keyClick(&w, Qt::Key_F9);
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
    const QString nincs = u"A megadott időszakra vonatkozóan nincs olyan tétel, ami érintené ezt a bevallást!"_s;
    QCOMPARE(msgs.texts(), (QStringList{nincs, nincs, nincs}));
    QVERIFY(w.isVisible());
}

void TestA60Elonezet::printGroupedByType()
{
    negyTipus();
    QTemporaryDir dir;
    // Takes the print jobs instead of a real printer and keeps each one as a PDF that can be read
    // back.
    printing::StandInPrinters printers(dir.path());
    ScriptedMessages msgs;
    Ta60elonezetForm w(elsoNegyedev());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Sorted by the amounts on the second tab: the print keeps its own order.
    tabKey(w, 2);
    bool printed = false;
    whenModal<Ta60elonezetnyomtForm>([&](Ta60elonezetnyomtForm* d) {
        QCOMPARE(d->windowTitle(), u"A60-as összesítő nyilatkozat"_s);
        QVERIFY(child<QCheckBox>(d, u"CBDatum"_s)->isChecked());
        QVERIFY(!child<QCheckBox>(d, u"CBRacsozas"_s)->isChecked());
        QVERIFY(child<QCheckBox>(d, u"CBSatirozas"_s)->isChecked());
        // Switching one option off makes its stored setting differ from the shading option, so the
        // checks further down see "0" and "1".
        child<QCheckBox>(d, u"CBDatum"_s)->setChecked(false);
        // The print preview opens out of the options dialog, so it needs its own reaction before
        // F10.
        whenModal<TPreviewForm>([&](TPreviewForm* p) {
            QCOMPARE(p->document().documentName(), u"A60-as összesítő nyilatkozat (2024.01.01. - 2024.03.31.)"_s);
            printed = true;
            QTest::keyClick(p, Qt::Key_F9);
        });
        QTest::keyClick(d, Qt::Key_F10);
    });
    QTest::keyClick(&w, Qt::Key_F9);
    QTRY_VERIFY(printed);
    QCOMPARE(printers.jobs().size(), 1);
    QCOMPARE(common::RegBeallitasOlvas(true, u"Nyomtatás"_s, u"A60 bevallás listadátum"_s, QString()), u"0"_s);
    QCOMPARE(common::RegBeallitasOlvas(true, u"Nyomtatás"_s, u"A60 bevallás listasatírozás"_s, QString()), u"1"_s);
    QStringList lines;
    // simplified turns runs of spaces into one, so the gaps between printed columns do not matter
    // for the comparison.
    for (const QString& l : testsupport::pdfPageText(printers.jobs()[0].pdf, 1).split(u'\n')) {
        lines << l.simplified();
    }
    const QString text = lines.join(u'\n');
    const QStringList inOrder = {
        u"A60-as összesítő nyilatkozat"_s,
        u"(2024.01.01. - 2024.03.31.)"_s,
        u"A60-01: Termékértékesítés"_s,
        u"Ország EU adószám Cégnév Nettó érték Jelölés / Megjegyzés"_s,
        u"CZ 12345678 Praha s.r.o. 35 000 Ft"_s,
        u"DE 123456789 Berliner AG 1 499 Ft"_s,
        u"AT U12345678 Wiener GmbH 120 400 Ft"_s,
        u"Összesen: 156 899 Ft"_s,
        u"A60-02: EU termékbeszerzés"_s,
        u"IT 12345678901 Roma SRL 80 000 Ft C - Végső vevő"_s,
        u"Összesen: 80 000 Ft"_s,
        u"A60-03: EU szolgáltatásnyújtás"_s,
        u"IT 12345678901 Roma SRL 2 500 Ft"_s,
        u"AT U12345678 Wiener GmbH 3 000 Ft"_s,
        u"Összesen: 5 500 Ft"_s,
        u"A60-04: EU szolgáltatás igénybevétel"_s,
        u"FR 12345678901 Paris SA -1 500 Ft"_s,
        u"Összesen: -1 500 Ft"_s,
        u"1/1 oldal"_s,
    };
    qsizetype at = 0;
    for (const QString& part : inOrder) {
        // Each text is looked for behind the previous match. This proves the order and keeps
        // repeated beginnings such as "Összesen:" tied to their own group.
        const qsizetype found = text.indexOf(part, at);
        QVERIFY2(found >= 0, qPrintable(part + u" in "_s + text));
        at = found + part.size();
    }
    // The options dialog must be gone after printing and not linger as a child of the preview.
    QVERIFY(!w.findChild<Ta60elonezetnyomtForm*>());
}

void TestA60Elonezet::spreadsheetASheetAType()
{
    negyTipus();
    QTemporaryDir dir;
    ScriptedDesktop desktop;
    ScriptedMessages msgs;
    // The folder the save dialog starts in; the stored value ends in a slash.
    common::RegBeallitasIr(true, u"Beállítások"_s, u"XLS path"_s, dir.path() + u'/');
    Ta60elonezetForm w(elsoNegyedev());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // By the amounts, descending, from the sort menu's keys: every sheet in that order.
    auto* grid = child<QTableView>(&w, u"wwDBGrid1"_s);
    QHeaderView* h = grid->horizontalHeader();
    // Two clicks on the amount title give descending order, as in the sorting test.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(
            h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(3) + 5, h->height() / 2));
    }
    QCOMPARE(w.aktivTipus(), u"1"_s);
    const QString file = dir.filePath(u"valasztott.xlsx"_s);
    desktop.answerNext(file);
    msgs.answerYes();
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(desktop.dialogs().size(), 1);
    QCOMPARE(desktop.dialogs()[0].caption, u"Fájlnév megadása"_s);
    // The proposal joins the folder, the statement's title and the period, with the dates written
    // without dots.
    QCOMPARE(desktop.dialogs()[0].startPath,
             dir.filePath(u"A60-as összesítő nyilatkozat (20240101 - 20240331).xlsx"_s));
    // Answering Yes hands exactly this file to the desktop.
    QCOMPARE(desktop.opened(), QList<QUrl>{QUrl::fromLocalFile(file)});
    const testsupport::ReadBook l1 = testsupport::readBook(file);
    QCOMPARE(l1.sheets, (QStringList{u"A60-01"_s, u"A60-02"_s, u"A60-03"_s, u"A60-04"_s}));
    auto value = [](const testsupport::ReadBook& b, const char* cell) {
        return b.cells.value(QLatin1String(cell)).value;
    };
    QCOMPARE(
        (QStringList{
            value(l1, "A1"), value(l1, "B1"), value(l1, "C1"), value(l1, "D1"), value(l1, "E1"), value(l1, "F1")}),
        (QStringList{
            u"Országkód"_s, u"Közösségi adószám"_s, u"Cégnév"_s, u"Nettó érték"_s, u"Jelölés"_s, u"Megjegyzés"_s}));
    QVERIFY(l1.cells.value(u"A1"_s).bold);
    // Amounts of 120 400, 35 000 and 1 499, so the sheet follows the order set in the grid.
    QCOMPARE((QStringList{value(l1, "C2"), value(l1, "C3"), value(l1, "C4")}),
             (QStringList{u"Wiener GmbH"_s, u"Praha s.r.o."_s, u"Berliner AG"_s}));
    // The cell holds the plain number; the grouping and "Ft" come from its number format, so the
    // sheet can calculate with it.
    QCOMPARE(value(l1, "D2"), u"120400"_s);
    QCOMPARE(l1.cells.value(u"D2"_s).numberFormat, u"#,###0 [$Ft]"_s);
    QCOMPARE(l1.cells.value(u"A2"_s).align, u"center"_s);
    // Directly under the rows, bold: the sum of the money column.
    const testsupport::ReadCell sum = l1.cells.value(u"D5"_s);
    // Row 1 is the header and three rows follow, so the sum stands in row 5 and covers D2 to D4.
    // The stored value beside the formula is checked too.
    QCOMPARE(sum.formula, u"SUM(D2:D4)"_s);
    QCOMPARE(sum.value, u"156899"_s);
    QVERIFY(sum.bold);
    // The acquisition's marking under its own type, though the first tab was shown.
    const testsupport::ReadBook l2 = testsupport::readBook(file, 2);
    QCOMPARE(value(l2, "E2"), u"C"_s);
    QCOMPARE(value(l2, "F2"), u"Végső vevő"_s);
    // A single row still gets its sum, right below it in row 3.
    QCOMPARE(l2.cells.value(u"D3"_s).formula, u"SUM(D2:D2)"_s);
    const testsupport::ReadBook l3 = testsupport::readBook(file, 3);
    // 3 000 before 2 500: the order chosen on the first tab also applies to sheets whose tab was
    // not shown.
    QCOMPARE((QStringList{value(l3, "C2"), value(l3, "C3")}), (QStringList{u"Wiener GmbH"_s, u"Roma SRL"_s}));
    QCOMPARE(common::RegBeallitasOlvas(true, u"Beállítások"_s, u"XLS path"_s, QString()), dir.path() + u'/');
    // The window is as it was: the first tab, its rows, the grid's first row.
    QCOMPARE(w.aktivTipus(), u"1"_s);
    QCOMPARE(cells(w).first(), u"AT|U12345678|Wiener GmbH|120 400 Ft||"_s);
    QCOMPARE(grid->currentIndex().row(), 0);
    QVERIFY(grid->isEnabled());
}

// Covers writing the file alone, a start that works and a start that fails. Without a start the
// script plays no part, so that case needs one row.
void TestA60Elonezet::importFileFromThePreview_data()
{
    QTest::addColumn<bool>("futtatas");
    QTest::addColumn<bool>("szkript"); // abevjava_start.bat beside the chosen start file
    QTest::newRow("file only") << false << false;
    QTest::newRow("the form-filler started on it") << true << true;
    QTest::newRow("the form-filler fails to start") << true << false;
}

void TestA60Elonezet::importFileFromThePreview()
{
    QFETCH(bool, futtatas);
    QFETCH(bool, szkript);
    negyTipus();
    QTemporaryDir dir;
    const QString anyk = dir.filePath(u"abevjava"_s);
    QVERIFY(QDir().mkpath(anyk));
    const QString indito = QDir(anyk).filePath(u"abevjava_start_import.bat"_s);
    // The path chosen in the settings has to exist as a file; its content is harmless and is not
    // what gets started.
    QVERIFY(taxreturns::FajlMentes(indito, "rem\r\n"));
    if (szkript) {
        // A stand-in of the form-filler's start script: it records its folder and arguments.
        QFile f(QDir(anyk).filePath(u"abevjava_start.bat"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A shell script despite its name. It writes its working folder and then its arguments,
        // one to a line, into inditas.txt beside itself, which the end of the test reads.
        f.write("#!/bin/sh\n"
                "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$(dirname \"$0\")/inditas.txt\"\n");
        f.close();
        // Without the right to execute, the start would fail and this row would behave like the
        // next one.
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    common::RegBeallitasIr(true, u"A60 bevallás"_s, u"Útvonal"_s, dir.path());
    // Path and start option are read from the VAT return's settings, while the target folder has a
    // section of its own.
    common::RegBeallitasIr(true, u"ÁFA bevallás"_s, u"ÁNYK program útvonala"_s, indito);
    common::RegBeallitasIr(true, u"ÁFA bevallás"_s, u"ÁNYK futtatása"_s, futtatas ? u"1"_s : u"0"_s);
    // The company's name goes into the file name without space and dot: "Minta Kft." becomes
    // MintaKft.
    session().CegID = m_f->addCompany(u"Minta Kft."_s);
    // Removes stored company data and contact details, so the contact field starts empty and
    // typing into it gives exactly the expected text.
    db::exec(company(), u"delete from beallitasok where cim like 'CEG%' or cim like 'A60 bevallás ugy%'"_s);
    db::exec(company(), u"insert into beallitasok (cim, ertek) values ('CEG_EUADOSZAM', 'HU12345678')"_s);

    ScriptedMessages msgs;
    Ta60elonezetForm w(elsoNegyedev());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString cel = dir.filePath(u"MintaKft_A60_20240101_20240331.xml"_s);
    bool opened = false;
    whenModal<Ta60feladasForm>([&](Ta60feladasForm* d) {
        opened = true;
        QCOMPARE(d->windowTitle(), u"Adatok feladása ÁNYK programba"_s);
        QCOMPARE(child<QLineEdit>(d, u"EditUtvonal"_s)->text(), cel);
        QCOMPARE(child<QLineEdit>(d, u"EditAnykUtvonal"_s)->text(), indito);
        QCOMPARE(child<QCheckBox>(d, u"CBANYKRun"_s)->isChecked(), futtatas);
        auto* ugyintezo = child<QLineEdit>(d, u"EditUgyintezo"_s);
        QVERIFY(ugyintezo->hasFocus());
        QTest::keyClicks(ugyintezo, u"Kiss Éva"_s);
        // The telephone number goes to whichever field has the focus after Tab, so the tab order
        // is tested as well.
        QTest::keyClick(ugyintezo, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), u"+36 1 234 5678"_s);
        QTest::keyClick(d, Qt::Key_F10);
        // The dialog closes on success and stays open only if a start was asked for and failed:
        // true with no script gives true, the other two rows give false. Staying open, it must be
        // usable again.
        QCOMPARE(d->isVisible(), futtatas && !szkript);
        if (d->isVisible()) {
            QVERIFY(d->isEnabled());
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(opened);

    QVERIFY(QFile::exists(cel));
    // An empty text is the verdict for a valid file; complaints of xmllint would appear in the
    // failure message.
    QCOMPARE(xmllintHibak(cel, tesztAdat(u"evat/nyomtatvanyok.xsd"_s)), QString());
    QFile f(cel);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<Nyomtatvany> n = nyomtatvanyok(f.readAll());
    QCOMPARE(n.size(), 1);
    QCOMPARE(n[0].azonosito, u"24A60"_s);
    // The EU number HU12345678 of the settings appears without its country code.
    QCOMPARE(n[0].fej.value(u"adoszam"_s), u"12345678"_s);
    QCOMPARE(n[0].mezo(u"0A0001C009A"_s), u"Kiss Éva"_s);
    QCOMPARE(n[0].mezo(u"0A0001D005A"_s), u"N"_s);
    // Three rows of the first type with four cells each. The two rows of the third type below have
    // three cells each.
    QCOMPARE(n[0].kodok(u"0B"_s).size(), 3 * 4);
    QCOMPARE(n[0].mezo(u"0B0001C0001BA"_s), u"12345678"_s); // Praha first by tax number
    QCOMPARE(n[0].mezo(u"0C0001C0001DA"_s), u"C"_s);
    QCOMPARE(n[0].kodok(u"0D"_s).size(), 2 * 3);
    // Amounts are written in thousands, so -1 500 Ft becomes -2.
    QCOMPARE(n[0].mezo(u"0E0001C0001CA"_s), u"-2"_s);
    // Contact name and telephone number are stored for the company, whether or not the start
    // succeeded.
    QCOMPARE(common::CegBeallitasOlvas(company(), u"A60 bevallás ugyintezo"_s, QString()), u"Kiss Éva"_s);
    QCOMPARE(common::CegBeallitasOlvas(company(), u"A60 bevallás ugyintezo telefon"_s, QString()), u"+36 1 234 5678"_s);
    QCOMPARE(common::RegBeallitasOlvas(true, u"A60 bevallás"_s, u"Útvonal"_s, QString()), dir.path());

    // The three outcomes differ in their message: writing alone reports success, a failed start
    // explains the manual way, and a successful start says nothing.
    if (!futtatas) {
        QCOMPARE(msgs.texts(),
                 QStringList{u"A feladás fájl létrehozása sikeresen befejeződött!\rAz ÁNYK program Szerviz\\Egyedi "
                             "importálás menün keresztül tudja megnyitni az XML fájlt!"_s});
        QCOMPARE(msgs.shown().first().caption, u"Információ"_s);
    } else if (!szkript) {
        QCOMPARE(msgs.texts(),
                 QStringList{u"Az ÁNYK program automatikus elindítása nem sikerült!\rIndítsa el manuálisan az ÁNYK "
                             "programot és a Szerviz\\Egyedi importálás menün keresztül emelje be az XML fájlt!"_s});
    } else {
        QVERIFY(msgs.shown().isEmpty());
        const QString felvett = QDir(anyk).filePath(u"inditas.txt"_s);
        // Returns empty bytes while the file does not exist yet, so the wait below can keep
        // asking.
        auto olvas = [&felvett] {
            QFile r(felvett);
            return r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray();
        };
        // The started script runs beside the test, so its output may arrive late. Two line ends
        // mean that the folder and the argument are both written.
        QTRY_VERIFY_WITH_TIMEOUT(olvas().count('\n') >= 2, 10000);
        const QStringList sorok = QString::fromUtf8(olvas()).split(u'\n', Qt::SkipEmptyParts);
        // The script runs in its own folder and gets the command and path as one argument, since
        // they share a line. canonicalPath allows for a temporary folder reached through a link.
        QCOMPARE(sorok, (QStringList{QDir(anyk).canonicalPath(), u"cmd:file.import "_s + cel}));
    }
}

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestA60Elonezet)
#include "tst_a60elonezet.moc"
