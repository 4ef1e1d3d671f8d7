/*
 * Checks how the period of a VAT return is chosen, at two levels. The table-driven tests call the
 * rule functions directly: period to dates, stored choice to starting values, and period to first
 * error. The others go through fromMainMenu, press keys in the real dialog, and compare what
 * reaches the preview callback and the company settings. They share one fixture with a company
 * database created for the test, and today is fixed at 10 May 2024, so defaults such as the year
 * 2024 do not depend on the clock.
 */
#include "abevidoszak.h"
#include "abevidoszakrules.h"
#include "afakimutatasmeghiv.h"
#include "booksfixture.h"
#include "common/dates.h"
#include "common/settings.h"
#include "companyfixture.h"
#include "konyvelesnyilvform.h"
#include "launchers.h"
#include "mainform.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "widgets/dateedit.h"
#include "widgets/forintedit.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

// Lets IdoszakMezo be a column of a test table: addColumn and QFETCH match the types of columns
// through Qt's meta-type system.
Q_DECLARE_METATYPE(taxreturns::IdoszakMezo)

class TestAbevIdoszak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function and, in the table-driven ones,
    // around each row, so no row sees data left by the one before.
    void init();
    void cleanup();

    void calendar_data();
    void calendar();
    void startingPeriod_data();
    void startingPeriod();
    void checksInTheirOrder_data();
    void checksInTheirOrder();

    void defaultsFromTheMainMenu();
    void monthsQuartersAndTheStoredChoice();
    void brokenPeriodMessages_data();
    void brokenPeriodMessages();
    void carryOverFromThePeriodBefore();
    void evaOnlyBefore2019();
    void titlesWithoutLineAndUnpairedSettlements();

private:
    // Asks the fixture for the connection on each call, so it can only be used between init and
    // cleanup, while m_f is set.
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // Opens "ÁFA analitika" from the main window's "Kimutatások" menu, as a user does, and
    // runs the action inside the period dialog.
    void fromMainMenu(const std::function<void(TAbevIdoszakForm*)>& action);
    static QComboBox* combo(QWidget* w, const QString& name) { return child<QComboBox>(w, name); }
    static platform::DateEdit* date(QWidget* w, const QString& name) { return child<platform::DateEdit>(w, name); }
    // Reaches the item with arrow keys, so the dialog reacts as it does to a user. Intermediate
    // items become current on the way: going from 2024 to 2018 passes through 2019. A missing text
    // fails the test but returns only from this helper; the caller runs on.
    static void choose(QComboBox* c, const QString& text)
    {
        c->setFocus();
        const int target = c->findText(text);
        QVERIFY2(target >= 0, qPrintable(text));
        // At most one of the two loops runs, and neither does when the item is already current.
        // Each key press has to move the index, so the combo must be enabled and its items
        // selectable, otherwise the loop would not end.
        while (c->currentIndex() < target) {
            QTest::keyClick(c, Qt::Key_Down);
        }
        while (c->currentIndex() > target) {
            QTest::keyClick(c, Qt::Key_Up);
        }
    }
    // Clears the field with a key of its own before typing, because an empty text sends no keys at
    // all. The rows with a missing date depend on that: the prefilled date must be gone, not kept.
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }

    // Owned by hand, because cleanup has to destroy the fixture between m_books and m_company.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<Books> m_books;
};

// The system database is opened first; the company database then goes on the fixture's main
// connection, which company() hands to everything that follows. A QVERIFY failing here makes Qt
// Test skip the test function, though cleanup still runs.
void TestAbevIdoszak::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    // Lives only until init returns, so the test's own ScriptedMessages starts with an empty list.
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    m_books = std::make_unique<Books>(company());
    m_books->clear();
    // The expected dates rest on this day. It lies in 2024, a leap year after 2018, so February
    // ends on the 29th and the EVA box starts hidden.
    common::setToday(QDate(2024, 5, 10));
    registerAfaKimutatas();
}

// Goes from users to resources: first the process-wide hooks, then the books that work on the
// connection, then the fixture that holds it, and the database itself last.
void TestAbevIdoszak::cleanup()
{
    common::setToday(QDate());
    // The callbacks set by the tests capture local variables by reference. One left in place would
    // write to variables that no longer exist.
    setAbevElonezetMegnyito({});
    launchers::remove(launchers::AfaAnalitika);
    m_books.reset();
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

// In this table an invalid tol has a second meaning: calendar() also expects IdoszakDatumai to
// return false for that row.
void TestAbevIdoszak::calendar_data()
{
    QTest::addColumn<int>("ev");
    QTest::addColumn<QString>("gyakorisag");
    QTest::addColumn<QString>("idoszak");
    QTest::addColumn<QDate>("tol");
    QTest::addColumn<QDate>("ig");
    QTest::newRow("whole year") << 2024 << Eves << u"Teljes év"_s << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    // With the next row this pins the leap day: the same month must end on the 29th in 2024 and on
    // the 28th in 2025.
    QTest::newRow("February of a leap year") << 2024 << Havi << u"Február"_s << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("February of 2025") << 2025 << Havi << u"Február"_s << QDate(2025, 2, 1) << QDate(2025, 2, 28);
    QTest::newRow("April has 30 days") << 2024 << Havi << u"Április"_s << QDate(2024, 4, 1) << QDate(2024, 4, 30);
    QTest::newRow("second quarter") << 2024 << Negyedeves << u"2. negyedév"_s << QDate(2024, 4, 1)
                                    << QDate(2024, 6, 30);
    QTest::newRow("fourth quarter") << 2013 << Negyedeves << u"4. negyedév"_s << QDate(2013, 10, 1)
                                    << QDate(2013, 12, 31);
    QTest::newRow("broken period has no dates") << 2024 << Havi << u"Tört időszak"_s << QDate() << QDate();
}

void TestAbevIdoszak::calendar()
{
    QFETCH(int, ev);
    QFETCH(QString, gyakorisag);
    QFETCH(QString, idoszak);
    QFETCH(QDate, tol);
    QFETCH(QDate, ig);
    const QStringList lista = AfaidoszakFeltolt(gyakorisag);
    // The broken period must close the list of every frequency in the table, after the periods
    // with fixed dates.
    QCOMPARE(lista.last(), u"Tört időszak"_s);
    QVERIFY(lista.contains(idoszak));
    QDate t;
    QDate i;
    // The position in the list is passed along with the text, so both have to come from the same
    // list; for "2. negyedév" the dates must be 1 April to 30 June. The broken period returns
    // false, and t and i must then still be invalid.
    QCOMPARE(IdoszakDatumai(ev, gyakorisag, idoszak, int(lista.indexOf(idoszak)), t, i), tol.isValid());
    QCOMPARE(t, tol);
    QCOMPARE(i, ig);
}

// The first three columns are the stored choice, the vart columns what the dialog should start
// with. Each part falls back on its own: a bad period does not discard a good year.
void TestAbevIdoszak::startingPeriod_data()
{
    QTest::addColumn<QString>("ev");
    QTest::addColumn<QString>("gyakorisag");
    QTest::addColumn<QString>("idoszak");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("vartEv");
    QTest::addColumn<QString>("vartGyakorisag");
    QTest::addColumn<QString>("vartIdoszak");
    // Only the year and the period are empty here; the frequency is passed in as "Éves". The year
    // then comes from today.
    QTest::newRow("nothing stored") << QString() << u"Éves"_s << QString() << QDate(2024, 5, 10) << u"2024"_s
                                    << u"Éves"_s << u"Teljes év"_s;
    // 2031 is not among the years offered, so the year becomes 2013, not the one nearest to today.
    QTest::newRow("today outside the years")
        << QString() << u"Éves"_s << QString() << QDate(2031, 1, 2) << u"2013"_s << u"Éves"_s << u"Teljes év"_s;
    QTest::newRow("stored choice") << u"2019"_s << u"Negyedéves"_s << u"3. negyedév"_s << QDate(2024, 5, 10)
                                   << u"2019"_s << u"Negyedéves"_s << u"3. negyedév"_s;
    // An unknown frequency becomes "Havi", and the period is then looked up among the months.
    // "Március" is one of them, so it survives.
    QTest::newRow("unknown frequency and period")
        << u"2016"_s << u"Heti"_s << u"Március"_s << QDate(2024, 5, 10) << u"2016"_s << u"Havi"_s << u"Március"_s;
    // "Éves" is a valid frequency but has no "Március", so the frequency wins and its first period
    // is taken.
    QTest::newRow("period of another frequency")
        << u"2016"_s << u"Éves"_s << u"Március"_s << QDate(2024, 5, 10) << u"2016"_s << u"Éves"_s << u"Teljes év"_s;
}

void TestAbevIdoszak::startingPeriod()
{
    QFETCH(QString, ev);
    QFETCH(QString, gyakorisag);
    QFETCH(QString, idoszak);
    QFETCH(QDate, today);
    QFETCH(QString, vartEv);
    QFETCH(QString, vartGyakorisag);
    QFETCH(QString, vartIdoszak);
    const AbevIdoszak p = KezdoIdoszak({ev, gyakorisag, idoszak, 0, 0}, today);
    QCOMPARE(p.ev, vartEv);
    QCOMPARE(p.gyakorisag, vartGyakorisag);
    QCOMPARE(p.idoszak, vartIdoszak);
    // The dates must be filled in as well, and from the corrected year: when 2031 falls back to
    // 2013, the first day has to lie in 2013.
    QCOMPARE(p.datumtol.year(), vartEv.toInt());
}

// Each failing row breaks one rule and satisfies the others, so the message shows which check
// answered. An empty uzenet means that the period is accepted.
void TestAbevIdoszak::checksInTheirOrder_data()
{
    QTest::addColumn<QString>("ev");
    QTest::addColumn<QDate>("tol");
    QTest::addColumn<QDate>("ig");
    QTest::addColumn<QString>("elozo");
    QTest::addColumn<bool>("utbevallas");
    QTest::addColumn<bool>("eva");
    QTest::addColumn<QString>("uzenet");
    QTest::addColumn<IdoszakMezo>("mezo");
    const QDate m1(2018, 3, 1);
    const QDate m31(2018, 3, 31);
    QTest::newRow("no first day") << u"2018"_s << QDate() << m31 << u"0"_s << false << false
                                  << u"Kérem, adja meg a bevallás időszakának kezdő dátumát!"_s
                                  << IdoszakMezo::Datumtol;
    QTest::newRow("first day in another year")
        << u"2018"_s << QDate(2017, 12, 1) << m31 << u"0"_s << false << false
        << u"A bevallás időszakának kezdő dátuma 2018. évre kell vonatkozzon!"_s << IdoszakMezo::Datumtol;
    QTest::newRow("no last day") << u"2018"_s << m1 << QDate() << u"0"_s << false << false
                                 << u"Kérem, adja meg a bevallás időszakának záró dátumát!"_s << IdoszakMezo::Datumig;
    QTest::newRow("last day in another year")
        << u"2018"_s << m1 << QDate(2019, 1, 5) << u"0"_s << false << false
        << u"A bevallás időszakának záró dátuma 2018. évre kell vonatkozzon!"_s << IdoszakMezo::Datumig;
    // Both days lie in 2018, so the year checks pass and only their order is wrong.
    QTest::newRow("15 March to 10 March")
        << u"2018"_s << QDate(2018, 3, 15) << QDate(2018, 3, 10) << u"0"_s << false << false
        << u"A bevallás záró dátuma nem lehet kisebb a kezdő dátumnál!"_s << IdoszakMezo::Datumig;
    QTest::newRow("negative carry-over") << u"2018"_s << m1 << m31 << u"-1"_s << false << false
                                         << u"A megadott összeg nem lehet negatív szám!"_s
                                         << IdoszakMezo::Elozoidoszakrol;
    // The period ends on 31 December, which satisfies the year-end rule for EVA. What remains is
    // the clash of the two options.
    QTest::newRow("final return and EVA")
        << u"2018"_s << m1 << QDate(2018, 12, 31) << u"0"_s << true << true
        << u"A jogutód nélküli megszűnéshez és az Eva alanyiság választásához kapcsolódó opciók egyszerre nem "
           "alkalmazhatók!"_s
        << IdoszakMezo::CBEva;
    QTest::newRow("EVA before the year's end")
        << u"2018"_s << m1 << m31 << u"0"_s << false << true
        << u"Az Eva alanyiságot választ opció esetén a bevallási időszak záró dátuma december 31-e kell legyen!\r"
           "(Csak az adott év utolsó bevallásánál alkalmazza ezt a beállítást!)"_s
        << IdoszakMezo::CBEva;
    // In 2018 these values would break both EVA rules, as the final return is ticked too and the
    // period ends in March. The year alone makes them acceptable.
    QTest::newRow("EVA hidden from 2019 has no effect") << u"2019"_s << QDate(2019, 3, 1) << QDate(2019, 3, 31)
                                                        << u"0"_s << true << true << QString() << IdoszakMezo::Nincs;
    // First and last day are equal: a period of one day is valid, since only an earlier last day
    // is refused.
    QTest::newRow("a good broken period")
        << u"2018"_s << m1 << m1 << u"320"_s << false << false << QString() << IdoszakMezo::Nincs;
}

void TestAbevIdoszak::checksInTheirOrder()
{
    QFETCH(QString, ev);
    QFETCH(QDate, tol);
    QFETCH(QDate, ig);
    QFETCH(QString, elozo);
    QFETCH(bool, utbevallas);
    QFETCH(bool, eva);
    QFETCH(QString, uzenet);
    QFETCH(IdoszakMezo, mezo);
    // Filled by hand as a broken period, because only there can the two dates be arbitrary.
    // Nothing is derived from the year, so the checks see exactly the values of the row.
    AbevIdoszak p;
    p.ev = ev;
    p.gyakorisag = Havi;
    p.idoszak = TortIdoszak;
    p.datumtol = tol;
    p.datumig = ig;
    p.elozoidoszakrol = common::Money::fromDecimalText(elozo);
    p.utbevallas = utbevallas;
    p.eva = eva;
    const auto hiba = EllenorzesOk(p);
    QCOMPARE(hiba.has_value(), !uzenet.isEmpty());
    if (hiba) {
        QCOMPARE(hiba->text, uzenet);
        // mezo names the field at fault. It is compared only when there is an error, so the Nincs
        // of the accepted rows is just a filler.
        QCOMPARE(hiba->mezo, mezo);
    } else {
        // The EVA tick counts only before 2019, the final return in any year. The 2019 row has
        // both set and gives true through utbevallas alone.
        QCOMPARE(p.ZaroVagyEva(), utbevallas || (eva && ev.toInt() < 2019));
    }
}

// The click leads into a menu and then a modal dialog, so the code that operates them has to be
// queued before it. The action runs while the dialog is open, and a check failing inside it leaves
// only the action, not the calling test.
void TestAbevIdoszak::fromMainMenu(const std::function<void(TAbevIdoszakForm*)>& action)
{
    TMainForm main;
    // Replaced by a function that does nothing, so the main window cannot end the test process.
    main.endProgram = [](int) {};
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool opened = false;
    whenModal<TAbevIdoszakForm>([&](TAbevIdoszakForm* d) {
        opened = true;
        action(d);
        // An action may leave the dialog open, on purpose or because a check in it returned early.
        // Without this reject the modal loop would go on and the test would hang.
        if (d->isVisible()) {
            d->reject();
        }
    });
    // Fires from the event loop once the click has brought up the menu; before that there would be
    // no active popup to find.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), u"KimutMenu"_s);
        QTest::keyClick(menu, Qt::Key_Down); // the heading cannot be chosen: "ÁFA analitika"
        QCOMPARE(menu->activeAction()->text(), u"ÁFA analitika"_s);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    child<QToolButton>(&main, u"KimutBtn"_s)->click();
    // Keeps processing events until the dialog has been seen, and fails after the timeout if it
    // never opened. The locals captured by reference above must live until then.
    QTRY_VERIFY(opened);
}

// Nothing is stored yet, so this is the first use of the dialog: F10 is pressed without touching a
// field, and the untouched defaults must be good enough to open the preview.
void TestAbevIdoszak::defaultsFromTheMainMenu()
{
    ScriptedMessages msgs;
    std::optional<AbevIdoszak> shown;
    setAbevElonezetMegnyito([&](QWidget*, const AbevIdoszak& p) { shown = p; });
    fromMainMenu([&](TAbevIdoszakForm* d) {
        QCOMPARE(d->windowTitle(), u"ÁFA bevallás időszak"_s);
        QCOMPARE(combo(d, u"ComboEv"_s)->currentText(), u"2024"_s);
        QCOMPARE(combo(d, u"ComboEv"_s)->count(), 14);
        QCOMPARE(combo(d, u"ComboGyakorisag"_s)->currentText(), u"Éves"_s);
        QCOMPARE(combo(d, u"ComboAfaidoszak"_s)->currentText(), u"Teljes év"_s);
        QVERIFY(combo(d, u"ComboAfaidoszak"_s)->hasFocus());
        QCOMPARE(date(d, u"datumtol"_s)->text(), u"2024.01.01."_s);
        QCOMPARE(date(d, u"datumig"_s)->text(), u"2024.12.31."_s);
        // The dates of a fixed period follow from the combos and cannot be typed over; only the
        // broken period enables them.
        QVERIFY(!date(d, u"datumtol"_s)->isEnabled());
        QCOMPARE(child<platform::ForintEdit>(d, u"elozoidoszakrol"_s)->text(), u"0 ezer Ft"_s);
        QVERIFY(!child<QCheckBox>(d, u"CBEva"_s)->isVisible());
        QTest::keyClick(d, Qt::Key_F10);
        QVERIFY(!d->isVisible());
    });
    QVERIFY(msgs.shown().isEmpty());
    // Filled only if the preview callback ran, so this also proves that F10 led to it and not
    // merely to a closed dialog.
    QVERIFY(shown);
    QCOMPARE(shown->ev, u"2024"_s);
    QCOMPARE(shown->datumtol, QDate(2024, 1, 1));
    QCOMPARE(shown->datumig, QDate(2024, 12, 31));
    QCOMPARE(shown->ElozoIdoszak(), 0);
    QVERIFY(!shown->ZaroVagyEva());
    // Accepting the dialog stores the choice in the company's settings. The names must match to
    // the letter, "idoszak" without its accent included; with another name the read would give the
    // empty default and the comparison would fail.
    QCOMPARE(common::CegBeallitasOlvas(company(), u"ÁFA bevallás év"_s, QString()), u"2024"_s);
    QCOMPARE(common::CegBeallitasOlvas(company(), u"ÁFA bevallás gyakoriság"_s, QString()), u"Éves"_s);
    QCOMPARE(common::CegBeallitasOlvas(company(), u"ÁFA bevallás idoszak"_s, QString()), u"Teljes év"_s);
}

void TestAbevIdoszak::monthsQuartersAndTheStoredChoice()
{
    ScriptedMessages msgs;
    std::optional<AbevIdoszak> shown;
    setAbevElonezetMegnyito([&](QWidget*, const AbevIdoszak& p) { shown = p; });
    fromMainMenu([&](TAbevIdoszakForm* d) {
        choose(combo(d, u"ComboGyakorisag"_s), u"Havi"_s);
        QCOMPARE(combo(d, u"ComboAfaidoszak"_s)->currentText(), u"Január"_s);
        // Twelve months and the broken period.
        QCOMPARE(combo(d, u"ComboAfaidoszak"_s)->count(), 13);
        choose(combo(d, u"ComboAfaidoszak"_s), u"Február"_s);
        QCOMPARE(date(d, u"datumig"_s)->date(), QDate(2024, 2, 29));
        choose(combo(d, u"ComboEv"_s), u"2025"_s);
        // Another year keeps the period and only recalculates its dates: the last day goes from 29
        // February 2024 to 28 February 2025.
        QCOMPARE(combo(d, u"ComboAfaidoszak"_s)->currentText(), u"Február"_s);
        QCOMPARE(date(d, u"datumtol"_s)->date(), QDate(2025, 2, 1));
        QCOMPARE(date(d, u"datumig"_s)->date(), QDate(2025, 2, 28));
        // Another frequency fills its own periods and takes the first one.
        choose(combo(d, u"ComboGyakorisag"_s), u"Negyedéves"_s);
        QCOMPARE(combo(d, u"ComboAfaidoszak"_s)->currentText(), u"1. negyedév"_s);
        QCOMPARE(date(d, u"datumtol"_s)->date(), QDate(2025, 1, 1));
        QCOMPARE(date(d, u"datumig"_s)->date(), QDate(2025, 3, 31));
        // Four quarters and the broken period.
        QCOMPARE(combo(d, u"ComboAfaidoszak"_s)->count(), 5);
        // A broken period keeps its dates for next time.
        choose(combo(d, u"ComboAfaidoszak"_s), u"Tört időszak"_s);
        QVERIFY(date(d, u"datumtol"_s)->isEnabled());
        // Both dates have to lie in 2025, the year chosen above, or F10 would be answered with a
        // message and the dialog would stay open.
        type(date(d, u"datumtol"_s), u"2025.02.10."_s);
        type(date(d, u"datumig"_s), u"2025.03.20."_s);
        QTest::keyClick(d, Qt::Key_F10);
        QVERIFY(!d->isVisible());
    });
    QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    QVERIFY(shown);
    QCOMPARE(shown->idoszak, u"Tört időszak"_s);
    QCOMPARE(shown->datumtol, QDate(2025, 2, 10));
    QCOMPARE(shown->datumig, QDate(2025, 3, 20));
    QCOMPARE(common::CegBeallitasOlvas(company(), u"ÁFA bevallás tört dátumtól"_s, QString()),
             QString::number(common::NapSzam(QDate(2025, 2, 10))));
    // The broken dates are stored as day numbers. This one is written out, so a change in NapSzam
    // itself would show here too; 10 February is 38 days earlier, 45698.
    QCOMPARE(common::CegBeallitasOlvas(company(), u"ÁFA bevallás tört dátumig"_s, QString()), u"45736"_s);

    // The next time it opens on the stored broken period, in the first day.
    fromMainMenu([&](TAbevIdoszakForm* d) {
        QCOMPARE(combo(d, u"ComboEv"_s)->currentText(), u"2025"_s);
        // The frequency in use when the broken period was chosen is stored beside it, although it
        // no longer determines the dates.
        QCOMPARE(combo(d, u"ComboGyakorisag"_s)->currentText(), u"Negyedéves"_s);
        QCOMPARE(combo(d, u"ComboAfaidoszak"_s)->currentText(), u"Tört időszak"_s);
        QCOMPARE(date(d, u"datumtol"_s)->date(), QDate(2025, 2, 10));
        QCOMPARE(date(d, u"datumig"_s)->date(), QDate(2025, 3, 20));
        QVERIFY(date(d, u"datumtol"_s)->hasFocus());
        // Nothing needs accepting here: this opening only reads what the first one stored.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
}

// The dates are texts, typed in as a user would, and an empty one clears its field. The year they
// are checked against is 2024, the dialog's default. fokusz is the object name of the field that
// must get the focus.
void TestAbevIdoszak::brokenPeriodMessages_data()
{
    QTest::addColumn<QString>("tol");
    QTest::addColumn<QString>("ig");
    QTest::addColumn<QString>("uzenet");
    QTest::addColumn<QString>("fokusz");
    QTest::newRow("no first day") << QString() << u"2024.03.10."_s
                                  << u"Kérem, adja meg a bevallás időszakának kezdő dátumát!"_s << u"datumtol"_s;
    QTest::newRow("first day of 2023") << u"2023.12.15."_s << u"2024.03.10."_s
                                       << u"A bevallás időszakának kezdő dátuma 2024. évre kell vonatkozzon!"_s
                                       << u"datumtol"_s;
    QTest::newRow("no last day") << u"2024.03.15."_s << QString()
                                 << u"Kérem, adja meg a bevallás időszakának záró dátumát!"_s << u"datumig"_s;
    QTest::newRow("last day of 2025") << u"2024.03.15."_s << u"2025.01.10."_s
                                      << u"A bevallás időszakának záró dátuma 2024. évre kell vonatkozzon!"_s
                                      << u"datumig"_s;
    QTest::newRow("15 March to 10 March")
        << u"2024.03.15."_s << u"2024.03.10."_s << u"A bevallás záró dátuma nem lehet kisebb a kezdő dátumnál!"_s
        << u"datumig"_s;
}

// The same rules as in checksInTheirOrder, now seen through the dialog: one message, the dialog
// still open, and the cursor in the field to correct.
void TestAbevIdoszak::brokenPeriodMessages()
{
    QFETCH(QString, tol);
    QFETCH(QString, ig);
    QFETCH(QString, uzenet);
    QFETCH(QString, fokusz);
    ScriptedMessages msgs;
    bool shown = false;
    setAbevElonezetMegnyito([&](QWidget*, const AbevIdoszak&) { shown = true; });
    fromMainMenu([&](TAbevIdoszakForm* d) {
        choose(combo(d, u"ComboAfaidoszak"_s), u"Tört időszak"_s);
        type(date(d, u"datumtol"_s), tol);
        type(date(d, u"datumig"_s), ig);
        QTest::keyClick(d, Qt::Key_F10);
        QVERIFY(d->isVisible());
        QCOMPARE(msgs.texts(), QStringList{uzenet});
        QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
        QVERIFY(date(d, fokusz)->hasFocus());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!shown);
    // A cancelled dialog stores nothing.
    QCOMPARE(common::CegBeallitasOlvas(company(), u"ÁFA bevallás idoszak"_s, u"-"_s), u"-"_s);
}

// The amount is looked up by the period that precedes the chosen one. For the second quarter that
// is the row ending on 31 March, one day before 1 April.
void TestAbevIdoszak::carryOverFromThePeriodBefore()
{
    // The first quarter was computed twice; the newer row counts.
    for (int amount : {100, 320}) {
        db::exec(company(),
                 u"insert into bevallasok (datumtol, datumig, elozoidoszak) values (?, ?, ?)"_s,
                 {QDate(2024, 1, 1), QDate(2024, 3, 31), amount});
    }
    ScriptedMessages msgs;
    std::optional<AbevIdoszak> shown;
    setAbevElonezetMegnyito([&](QWidget*, const AbevIdoszak& p) { shown = p; });
    fromMainMenu([&](TAbevIdoszakForm* d) {
        auto* elozo = child<platform::ForintEdit>(d, u"elozoidoszakrol"_s);
        choose(combo(d, u"ComboGyakorisag"_s), u"Negyedéves"_s);
        // The first quarter is current after the change of frequency. The rows inserted above
        // belong to that quarter itself, not to the one before it, so nothing is carried over.
        QCOMPARE(elozo->text(), u"0 ezer Ft"_s);
        choose(combo(d, u"ComboAfaidoszak"_s), u"2. negyedév"_s);
        QCOMPARE(elozo->text(), u"320 ezer Ft"_s);
        // At most nine characters; a negative amount is refused.
        type(elozo, u"-5"_s);
        // The refused amount leaves the dialog open with the focus in this field, so the test can
        // type on in the same dialog.
        QTest::keyClick(d, Qt::Key_F10);
        QCOMPARE(msgs.texts(), QStringList{u"A megadott összeg nem lehet negatív szám!"_s});
        QVERIFY(elozo->hasFocus());
        type(elozo, u"12345678901"_s);
        // Of the eleven digits typed, the last two are dropped. While the field is being edited
        // its text has no "ezer Ft" behind it.
        QCOMPARE(elozo->text(), u"123456789"_s);
        type(elozo, u"250"_s);
        QTest::keyClick(d, Qt::Key_F10);
        QVERIFY(!d->isVisible());
    });
    QVERIFY(shown);
    // The typed 250 wins over the 320 that was offered; accepting the dialog does not look the
    // amount up again.
    QCOMPARE(shown->ElozoIdoszak(), 250);
    QCOMPARE(shown->datumtol, QDate(2024, 4, 1));
}

// One dialog goes through both sides of the limit. With both options ticked 2018 is refused, and
// the same ticks are accepted once the year is 2019.
void TestAbevIdoszak::evaOnlyBefore2019()
{
    ScriptedMessages msgs;
    std::optional<AbevIdoszak> shown;
    setAbevElonezetMegnyito([&](QWidget*, const AbevIdoszak& p) { shown = p; });
    fromMainMenu([&](TAbevIdoszakForm* d) {
        auto* eva = child<QCheckBox>(d, u"CBEva"_s);
        // The period is still "Teljes év", so it ends on 31 December and the year-end rule for EVA
        // is met. F10 can then only complain about the two options together.
        choose(combo(d, u"ComboEv"_s), u"2018"_s);
        QVERIFY(eva->isVisible());
        QCOMPARE(eva->text(), u"Eva alanyiságot választ 2019. január 1-jével"_s);
        eva->setFocus();
        QTest::keyClick(eva, Qt::Key_Space);
        auto* ut = child<QCheckBox>(d, u"CBUtbevallas"_s);
        ut->setFocus();
        QTest::keyClick(ut, Qt::Key_Space);
        QTest::keyClick(d, Qt::Key_F10);
        // value(0) gives an empty text if no message came, so the comparison fails instead of the
        // program stopping on an index out of range.
        QCOMPARE(msgs.texts().value(0),
                 u"A jogutód nélküli megszűnéshez és az Eva alanyiság választásához kapcsolódó opciók egyszerre nem "
                 "alkalmazhatók!"_s);
        QVERIFY(eva->hasFocus());
        // From 2019 the box is gone and its tick counts for nothing.
        choose(combo(d, u"ComboEv"_s), u"2019"_s);
        QVERIFY(!eva->isVisible());
        QVERIFY(eva->isChecked());
        QTest::keyClick(d, Qt::Key_F10);
        QVERIFY(!d->isVisible());
    });
    // Still just the message from 2018: the second F10 raised none.
    QCOMPARE(msgs.texts().size(), 1);
    QVERIFY(shown);
    QVERIFY(!shown->evaValasztva());
    QVERIFY(shown->ZaroVagyEva()); // the final return
}

// Before the preview opens, up to two questions are asked: about titles with no return line, then
// about settlements with no invoice. The blocks below go through the answers in turn on the same
// data, and windows counts the previews over all of them.
void TestAbevIdoszak::titlesWithoutLineAndUnpairedSettlements()
{
    Books& b = *m_books;
    const int k27 = b.kulcs(u"27"_s, 27);
    const int szla = b.szamla(u"B"_s, QDate(2024, 3, 5));
    b.szamlaTetel(szla, b.jogcimSorNelkul(u"Bérleti díj"_s), k27, u"1000"_s, u"270"_s);
    b.szamlaTetel(szla, b.jogcimSorNelkul(u"Áramdíj"_s), k27, u"1000"_s, u"270"_s);
    // A keyless line raises no question.
    b.szamlaTetel(szla, b.jogcimSorNelkul(u"Kerekítés"_s), 0, u"1"_s, u"0"_s);
    // Two of these fall in March and one in April, so the question for March must speak of 2.
    b.konyveles(u"B"_s, QDate(2024, 3, 10));
    b.konyveles(u"K"_s, QDate(2024, 3, 11));
    b.konyveles(u"K"_s, QDate(2024, 4, 11));
    // The titles come in alphabetical order, "Áramdíj" first, although "Bérleti díj" was entered
    // first. "Kerekítés" is missing because its line has no VAT rate.
    const QString kerdes1 =
        u"2024. évre az alábbi jogcímekhez még nem rendelt bevallás sort (így nem érintik a bevallást sem) a "
        "Jogcímek menüpontban:\r\r- Áramdíj\r- Bérleti díj\r\rBiztosan folytatja ?"_s;
    const QString kerdes2 =
        u"A megadott ÁFA időszakban 2 db kiegyenlítéshez még nem párosított számlát, így ezek a tételek (számla "
        "hiányában) nem kerülhetnek a bevallásba!\r\rKívánja megtekinteni ezeket a tételeket?"_s;
    int windows = 0;
    setAbevElonezetMegnyito([&](QWidget*, const AbevIdoszak&) { ++windows; });
    // Works from whatever the dialog opens with, since choose does nothing when the item is
    // already current. The same steps can therefore be repeated after a choice has been stored.
    auto march = [&](TAbevIdoszakForm* d) {
        choose(combo(d, u"ComboGyakorisag"_s), u"Havi"_s);
        choose(combo(d, u"ComboAfaidoszak"_s), u"Március"_s);
        QTest::keyClick(d, Qt::Key_F10);
    };

    {
        ScriptedMessages msgs;
        // "No" to the first question stops everything: the second one is not asked and no preview
        // opens.
        msgs.answerNext(platform::MessageService::Answer::No);
        fromMainMenu(march);
        QCOMPARE(msgs.texts(), QStringList{kerdes1});
        QCOMPARE(msgs.shown().first().caption, u"Figyelem"_s);
        QCOMPARE(windows, 0);
    }
    {
        ScriptedMessages msgs;
        msgs.answerNext(platform::MessageService::Answer::Yes);
        // "No" to the second question only declines the list of settlements; the preview still
        // opens.
        msgs.answerNext(platform::MessageService::Answer::No);
        fromMainMenu(march);
        QCOMPARE(msgs.texts(), (QStringList{kerdes1, kerdes2}));
        QCOMPARE(windows, 1);
    }
    {
        ScriptedMessages msgs;
        msgs.answerNext(platform::MessageService::Answer::Yes);
        // "Yes" to both opens the list instead of the preview, so windows stays at 1.
        msgs.answerNext(platform::MessageService::Answer::Yes);
        bool listed = false;
        // Set up before the menu is used, because the list is modal and has to be closed from
        // inside. Its criteria must carry the first and last day of the chosen March.
        whenModal<TKonyvelesnyilvForm>([&](TKonyvelesnyilvForm* r) {
            const postings::PostingCriteria& c = r->criteria();
            QVERIFY(!c.CBFotipusE);
            QCOMPARE(c.SzamlaParCombo, 0);
            QCOMPARE(c.afaesedtol, QDate(2024, 3, 1));
            QCOMPARE(c.afaesedig, QDate(2024, 3, 31));
            listed = true;
            r->reject();
        });
        fromMainMenu(march);
        QTRY_VERIFY(listed);
        QCOMPARE(windows, 1);
    }
    // One settlement left in the period: the question in the singular.
    db::execText(company(), u"delete from konyveles where tipus = 'K'"_s);
    {
        // The delete also removed the "K" entry of April, but in March the "B" entry of 10 March
        // is left, so the count is 1.
        ScriptedMessages msgs;
        msgs.answerNext(platform::MessageService::Answer::Yes);
        msgs.answerNext(platform::MessageService::Answer::No);
        fromMainMenu(march);
        QCOMPARE(msgs.texts().value(1),
                 u"A megadott ÁFA időszakban 1 db kiegyenlítéshez még nem párosított számlát, így ez a tétel (számla "
                 "hiányában) nem kerülhet a bevallásba!\r\rKívánja megtekinteni ezt a tételt?"_s);
        QCOMPARE(windows, 2);
    }
}

// The .moc file is included after this because a class with Q_OBJECT is defined in a .cpp file,
// and its meta-object code has to be compiled along with it.
QTEST_MAIN(TestAbevIdoszak)
#include "tst_abevidoszak.moc"
