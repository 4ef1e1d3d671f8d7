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
    void newcomerToSecondCompanyAndSecondUser();
};

namespace {

StartupResult start(WindowFixture& f, TMainForm& main)
{
    main.programVege = [](int) {};
    return core::ProgramInditas({}, f.session(), inditasiAblakok(&main), nullptr);
}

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
        auto loginWatch = whenModal<TBejelentkezesForm>([&](TBejelentkezesForm* d) {
            loginShown = true;
            d->reject();
        });
        whenModal<TCegekModForm>([](TCegekModForm* e) {
            QCOMPARE(e->windowTitle(), u"Új cég rögzítése"_s);
            e->DBCegekCegnev->setText(u"Árvíztűrő Kft."_s);
            QTest::keyClick(e, Qt::Key_F10);
        });
        QCOMPARE(start(f, main), StartupResult::Ok);
        *loginWatch = true;
        QVERIFY(!loginShown);
        QCOMPARE(main.FeliratCegnev->toolTip(), u"Árvíztűrő Kft."_s);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.FeliratCegnev->text(), u"Árvíztűrő Kft."_s);
        QVERIFY(main.FigyelemShape->isVisible()); // the first-start note
        QVERIFY(main.LabelCegKarb->isVisible());
        QVERIFY(main.LabelUserKarb->isVisible());
        QVERIFY(!main.LabelCegValasztas->isVisible());
        QVERIFY(!main.LabelJelszoMod->isVisible());
        if (qEnvironmentVariableIsSet("STELVARODNIK_SCREENSHOT")) {
            main.resize(1100, 720);
            QTest::qWait(50);
            main.grab().save(qEnvironmentVariable("STELVARODNIK_SCREENSHOT"));
        }
        main.close();
    }
    const QString adatbazis =
        db::scalar(f.rendszer(), u"select adatbazis from cegek where cegnev = 'Árvíztűrő Kft.'"_s).toString();
    QCOMPARE(adatbazis, u"kv_qv_rvztrKft"_s);
    QVERIFY(db::databaseExists(testserver::maintenance(), adatbazis));
    QVERIFY(db::TablaLetezik(f.dm().MainConnection(), u"KONYVELES"_s));
    QVERIFY(db::scalar(f.dm().MainConnection(), u"select ertek from beallitasok where cim = 'Build'"_s).toInt() > 0);

    // Second start: straight into the same company.
    restart(f);
    {
        TMainForm main;
        QCOMPARE(start(f, main), StartupResult::Ok);
        QCOMPARE(main.FeliratCegnev->toolTip(), u"Árvíztűrő Kft."_s);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // A second company through the companies window, which shows the company-choice link.
        whenModal<TCegekForm>([](TCegekForm* w) {
            whenModal<TCegekModForm>([](TCegekModForm* e) {
                e->DBCegekCegnev->setText(u"Második Bt."_s);
                QTest::keyClick(e, Qt::Key_F10);
            });
            QTest::keyClick(w->wwDBGrid1, Qt::Key_Insert);
            w->reject();
        });
        main.LabelCegKarbClick();
        QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
        QCOMPARE(db::scalar(f.rendszer(), u"select count(*) from cegek"_s).toInt(), 2);
        QVERIFY2(main.LabelCegValasztas->isVisible(), qPrintable(msgs.texts().join(u'|')));

        // Switch to it.
        whenModal<TBejelentkezesForm>([](TBejelentkezesForm* d) {
            QCOMPARE(d->windowTitle(), u"Cég kiválasztása"_s);
            const auto items = d->CegekLista->findItems(u"Második Bt."_s, Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            d->CegekLista->setCurrentItem(items.first());
            QTest::keyClick(d, Qt::Key_F10);
        });
        main.LabelCegValasztasClick();
        QCOMPARE(main.FeliratCegnev->toolTip(), u"Második Bt."_s);

        // A user, through the users list.
        whenModal<TFelhasznalokForm>([](TFelhasznalokForm* w) {
            whenModal<TFelhasznalokModForm>([](TFelhasznalokModForm* e) {
                QTest::keyClicks(e->DBLoginname, u"kovacs"_s);
                e->DBFullname->setText(u"Kovács Béla"_s);
                QTest::keyClicks(e->DBPassword, u"titok"_s);
                QTest::keyClicks(e->IsmetPassword, u"titok"_s);
                QTest::keyClick(e, Qt::Key_F10);
            });
            QTest::keyClick(w->Grid, Qt::Key_Insert);
            w->reject();
        });
        main.LabelUserKarbClick();
        main.close();
    }
    QCOMPARE(msgs.shown().size(), 0);

    // Third start: two users, so the login dialog; then the company choice between the two.
    restart(f);
    {
        TMainForm main;
        whenModal<TBejelentkezesForm>([](TBejelentkezesForm* d) {
            QCOMPARE(d->windowTitle(), u"Bejelentkezés"_s);
            d->EditLogin->setText(u"KOVACS"_s);
            QTest::keyClicks(d->EditPassword, u"titok"_s);
            QTest::keyClick(d, Qt::Key_F10);
            whenModal<TBejelentkezesForm>([](TBejelentkezesForm* c) {
                QCOMPARE(c->windowTitle(), u"Cég kiválasztása"_s);
                // The company entered last by this machine's user is offered first.
                QVERIFY(c->CegekLista->currentItem());
                QCOMPARE(c->CegekLista->currentItem()->text(), u"Második Bt."_s);
                QTest::keyClick(c, Qt::Key_F10);
            });
        });
        QCOMPARE(start(f, main), StartupResult::Ok);
        QCOMPARE(f.session().FelhasznaloNev, u"Kovács Béla"_s);
        QCOMPARE(main.FeliratCegnev->toolTip(), u"Második Bt. (Kovács Béla)"_s);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(!main.LabelCegKarb->isVisible());
        QVERIFY(!main.LabelUserKarb->isVisible());
        QVERIFY(main.LabelJelszoMod->isVisible());
        QVERIFY(main.LabelCegValasztas->isVisible());
        QCOMPARE(common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Legutolsó felhasználó"_s, QString()), u"KOVACS"_s);
        main.close();
    }
    QCOMPARE(msgs.shown().size(), 0);
}

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
