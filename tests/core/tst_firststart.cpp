/*
 * Plays the first three starts of the program in one test, driving the real windows with keys.
 * Each start builds its own main window and runs core::ProgramInditas through start(), while
 * handlers registered beforehand with whenModal answer the dialogs that block inside it. One
 * WindowFixture lives through all three, so the companies and the user entered in one start are
 * what the next one finds. restart() closes the databases and clears the session between them. One
 * ScriptedMessages object also spans the test, so a message box from any start shows up in its
 * list.
 */
#include "bejelentkezes.h"
#include "cegek.h"
#include "cegekmod.h"
#include "common/settings.h"
#include "felhasznalok.h"
#include "felhasznalokmod.h"
#include "formstyle.h"
#include "mainform.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "startupwindows.h"
#include "statuswindow.h"
#include "windowfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using core::StartupResult;

class TestFirstStart : public QObject
{
    Q_OBJECT

private slots:
    // One long slot instead of three, because each start depends on the data left by the one
    // before: the first makes a company, the second adds another company and a user, and the third
    // logs in as that user.
    void newcomerToSecondCompanyAndSecondUser();
};

namespace {

// Gives the window an empty endProgram before the start runs, so a request to end the program has
// no effect on the test process. A null splash means a start without one.
StartupResult start(WindowFixture& f, TMainForm& main, StatusWindow* splash = nullptr)
{
    main.endProgram = [](int) {};
    return core::ProgramInditas({}, f.session(), startupWindows(&main), splash);
}

QLabel* companyCaption(TMainForm& main)
{
    return child<QLabel>(&main, u"FeliratCegnev"_s);
}

// isVisible() is false for a child of a hidden window, so the answer means something only after
// main.show(). The child is dereferenced at once, so the name must exist in the window.
bool shown(TMainForm& main, const QString& name)
{
    return child<QWidget>(&main, name)->isVisible();
}

// Every link the header shows has room for its whole text.
void linksWhole(TMainForm& main)
{
    for (const QString& name : {u"LabelJelszoMod"_s, u"LabelUserKarb"_s, u"LabelCegKarb"_s, u"LabelCegValasztas"_s}) {
        auto* link = child<QLabel>(&main, name);
        // Hidden links are skipped, since the layout gives them no room and their width says
        // nothing.
        if (link->isVisible()) {
            // A link shown a moment ago waits for the header's next layout pass.
            QTRY_VERIFY2(link->width() >= link->sizeHint().width(),
                         qPrintable(u"%1: %2 < %3 in a window %4 wide, header %5"_s.arg(link->text())
                                        .arg(link->width())
                                        .arg(link->sizeHint().width())
                                        .arg(main.width())
                                        .arg(link->parentWidget()->width())));
        }
    }
}

// Stands for ending the program and starting it again: the connections are closed and the session
// is replaced by an empty one, but the databases and settings stay as they were.
void restart(WindowFixture& f)
{
    f.dm().closeAll();
    f.session() = Session();
}

} // namespace

void TestFirstStart::newcomerToSecondCompanyAndSecondUser()
{
    WindowFixture f;
    ScriptedMessages msgs;

    // First start: the single administrator without a password gets no login dialog, only
    // the first-company editor.
    bool loginShown = false;
    {
        TMainForm main;
        // The splash, which stays on top, steps aside for the first company's editor.
        StatusWindow splash(StatusWindow::Look::Splash);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        bool splashAside = false;
        // If the login dialog did appear, it is rejected, so the test fails at the check below
        // instead of hanging in a modal loop. The handler is not expected to run, so its flag is
        // set by hand after the start.
        auto loginWatch = whenModal<TBejelentkezesForm>([&](TBejelentkezesForm* d) {
            loginShown = true;
            d->reject();
        });
        whenModal<TCegekModForm>([&](TCegekModForm* e) {
            // Read while the editor is open, since by the end of the start the splash is back and
            // the moment has passed.
            splashAside = !splash.isVisible();
            auto* DBCegekCegnev = child<QLineEdit>(e, u"DBCegekCegnev"_s);
            QCOMPARE(e->windowTitle(), u"Új cég rögzítése"_s);
            DBCegekCegnev->setText(u"Árvíztűrő Kft."_s);
            QTest::keyClick(e, Qt::Key_F10);
        });
        // The editor opens and closes inside this call, so both handlers must be registered before
        // it.
        QCOMPARE(start(f, main, &splash), StartupResult::Ok);
        *loginWatch = true;
        QVERIFY(!loginShown);
        QVERIFY(splashAside);
        QVERIFY(splash.isVisible()); // back for the rest of the start
        splash.hide();
        QCOMPARE(companyCaption(main)->toolTip(), u"Árvíztűrő Kft."_s);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(companyCaption(main)->text(), u"Árvíztűrő Kft."_s);
        // With one company and one user without a password, the links for maintaining companies
        // and users are offered, but there is nothing to choose between and no password link.
        QVERIFY(shown(main, u"FigyelemShape"_s)); // the first-start note
        QVERIFY(shown(main, u"LabelCegKarb"_s));
        QVERIFY(shown(main, u"LabelUserKarb"_s));
        QVERIFY(!shown(main, u"LabelCegValasztas"_s));
        QVERIFY(!shown(main, u"LabelJelszoMod"_s));
        // Optional picture of the window, saved under the path held by the variable. The short
        // wait lets the new size be laid out before the grab.
        if (qEnvironmentVariableIsSet("STELVARODNIK_SCREENSHOT")) {
            main.resize(1100, 720);
            QTest::qWait(50);
            main.grab().save(qEnvironmentVariable("STELVARODNIK_SCREENSHOT"));
        }
        main.close();
    }
    const QString adatbazis =
        db::scalar(f.rendszer(), u"select adatbazis from cegek where cegnev = 'Árvíztűrő Kft.'"_s).toString();
    // The name keeps only the unaccented letters of the company name: Árvíztűrő Kft. loses Á, í,
    // ű, ő, the space and the dot, which leaves rvztrKft behind the prefix.
    QCOMPARE(adatbazis, u"kv_qv_rvztrKft"_s);
    QVERIFY(db::databaseExists(testserver::maintenance(), adatbazis));
    // The company database is still open although the window is gone; these reads must come before
    // restart() closes it.
    QVERIFY(db::TablaLetezik(f.dm().MainConnection(), u"KONYVELES"_s));
    QVERIFY(db::scalar(f.dm().MainConnection(), u"select ertek from beallitasok where cim = 'Build'"_s).toInt() > 0);

    // Second start: straight into the same company.
    restart(f);
    {
        TMainForm main;
        QCOMPARE(start(f, main), StartupResult::Ok);
        QCOMPARE(companyCaption(main)->toolTip(), u"Árvíztűrő Kft."_s);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // A second company through the companies window, which shows the company-choice link.
        whenModal<TCegekForm>([](TCegekForm* w) {
            // Handlers nest as the windows do: the editor's is registered before Insert is
            // pressed, because that key press returns only when the editor has closed. Then the
            // list itself is dismissed, which lets LabelCegKarbClick return.
            auto* wwDBGrid1 = child<QTableView>(w, u"wwDBGrid1"_s);
            whenModal<TCegekModForm>([](TCegekModForm* e) {
                auto* DBCegekCegnev = child<QLineEdit>(e, u"DBCegekCegnev"_s);
                DBCegekCegnev->setText(u"Második Bt."_s);
                QTest::keyClick(e, Qt::Key_F10);
            });
            QTest::keyClick(wwDBGrid1, Qt::Key_Insert);
            w->reject();
        });
        main.LabelCegKarbClick();
        QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
        QCOMPARE(db::scalar(f.rendszer(), u"select count(*) from cegek"_s).toInt(), 2);
        QVERIFY2(shown(main, u"LabelCegValasztas"_s), qPrintable(msgs.texts().join(u'|')));
        linksWhole(main);

        // Switch to it.
        whenModal<TBejelentkezesForm>([](TBejelentkezesForm* d) {
            auto* CegekLista = child<QListWidget>(d, u"CegekLista"_s);
            QCOMPARE(d->windowTitle(), u"Cég kiválasztása"_s);
            const auto items = CegekLista->findItems(u"Második Bt."_s, Qt::MatchExactly);
            // Guards items.first() below, which needs a list that is not empty, and shows that the
            // new company is listed once.
            QCOMPARE(items.size(), 1);
            CegekLista->setCurrentItem(items.first());
            QTest::keyClick(d, Qt::Key_F10);
        });
        main.LabelCegValasztasClick();
        QCOMPARE(companyCaption(main)->toolTip(), u"Második Bt."_s);

        // A user, through the users list.
        whenModal<TFelhasznalokForm>([](TFelhasznalokForm* w) {
            auto* Grid = child<QTableView>(w, u"Grid"_s);
            whenModal<TFelhasznalokModForm>([](TFelhasznalokModForm* e) {
                auto* DBLoginname = child<QLineEdit>(e, u"DBLoginname"_s);
                auto* DBFullname = child<QLineEdit>(e, u"DBFullname"_s);
                auto* DBPassword = child<QLineEdit>(e, u"DBPassword"_s);
                // The password has to be typed the same way in both fields for F10 to store the
                // user without a message.
                auto* IsmetPassword = child<QLineEdit>(e, u"IsmetPassword"_s);
                QTest::keyClicks(DBLoginname, u"kovacs"_s);
                DBFullname->setText(u"Kovács Béla"_s);
                QTest::keyClicks(DBPassword, u"titok"_s);
                QTest::keyClicks(IsmetPassword, u"titok"_s);
                QTest::keyClick(e, Qt::Key_F10);
            });
            QTest::keyClick(Grid, Qt::Key_Insert);
            w->reject();
        });
        main.LabelUserKarbClick();
        main.close();
    }
    // Covers the first two starts together, since the list has been collecting since the beginning
    // of the test.
    QCOMPARE(msgs.shown().size(), 0);

    // Third start: two users, so the login dialog; then the company choice between the two.
    restart(f);
    {
        TMainForm main;
        whenModal<TBejelentkezesForm>([](TBejelentkezesForm* d) {
            auto* EditLogin = child<QLineEdit>(d, u"EditLogin"_s);
            auto* EditPassword = child<QLineEdit>(d, u"EditPassword"_s);
            QCOMPARE(d->windowTitle(), u"Bejelentkezés"_s);
            // The login name was typed in lower case in the editor and is given here in capitals;
            // the login must succeed all the same.
            EditLogin->setText(u"KOVACS"_s);
            QTest::keyClicks(EditPassword, u"titok"_s);
            QTest::keyClick(d, Qt::Key_F10);
            // Login and company choice are both TBejelentkezesForm, told apart by their titles.
            // This handler is registered only after F10 went to the login, as an earlier one could
            // meet the login dialog again.
            whenModal<TBejelentkezesForm>([](TBejelentkezesForm* c) {
                auto* CegekLista = child<QListWidget>(c, u"CegekLista"_s);
                QCOMPARE(c->windowTitle(), u"Cég kiválasztása"_s);
                // The company entered last by this machine's user is offered first.
                QVERIFY(CegekLista->currentItem());
                QCOMPARE(CegekLista->currentItem()->text(), u"Második Bt."_s);
                QTest::keyClick(c, Qt::Key_F10);
            });
        });
        QCOMPARE(start(f, main), StartupResult::Ok);
        QCOMPARE(f.session().FelhasznaloNev, u"Kovács Béla"_s);
        // With a logged-in user the tooltip adds the full name in brackets; in the earlier starts
        // it held the company alone.
        QCOMPARE(companyCaption(main)->toolTip(), u"Második Bt. (Kovács Béla)"_s);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The reverse of the first start: the new user may not maintain companies or users, but
        // has a password to change and two companies to choose from.
        QVERIFY(!shown(main, u"LabelCegKarb"_s));
        QVERIFY(!shown(main, u"LabelUserKarb"_s));
        QVERIFY(shown(main, u"LabelJelszoMod"_s));
        QVERIFY(shown(main, u"LabelCegValasztas"_s));
        linksWhole(main);
        QCOMPARE(common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Legutolsó felhasználó"_s, QString()), u"KOVACS"_s);
        main.close();
    }
    QCOMPARE(msgs.shown().size(), 0);
}

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
