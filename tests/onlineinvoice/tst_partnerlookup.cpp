#include "companyfixture.h"
#include "hooks.h"
#include "launchers.h"
#include "navimport.h"
#include "navtestkit.h"
#include "onlineinvoiceui.h"
#include "partnerszerk.h"
#include "scriptedmessages.h"
#include "statuswindow.h"
#include "windowfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

namespace {

// The taxpayer data is the same for either validity. That lets numberNotValid() show that name and
// address are ignored when the service says "false", although the answer carries them.
QByteArray taxpayer(const QByteArray& validity)
{
    return NavServiceStandIn::okAnswer(
        u"QueryTaxpayerResponse"_s,
        "<ns2:taxpayerValidity>" + validity
            + "</ns2:taxpayerValidity><ns2:taxpayerData><ns2:taxpayerName>ONLINE ADÓZÓ KORLÁTOLT FELELŐSSÉGŰ "
              "TÁRSASÁG</ns2:taxpayerName><ns2:taxpayerShortName>ONLINE ADÓZÓ KFT</ns2:taxpayerShortName>"
              "<ns2:taxNumberDetail><ns3:taxpayerId>12345676</ns3:taxpayerId><ns3:vatCode>2</ns3:vatCode>"
              "<ns3:countyCode>06</ns3:countyCode></ns2:taxNumberDetail><ns2:taxpayerAddressList>"
              "<ns2:taxpayerAddressItem><ns2:taxpayerAddressType>HQ</ns2:taxpayerAddressType><ns2:taxpayerAddress>"
              "<ns3:countryCode>HU</ns3:countryCode><ns3:postalCode>6720</ns3:postalCode><ns3:city>SZEGED</ns3:city>"
              "<ns3:streetName>Kárász</ns3:streetName><ns3:publicPlaceCategory>utca</ns3:publicPlaceCategory>"
              "<ns3:number>1</ns3:number></ns2:taxpayerAddress></ns2:taxpayerAddressItem></ns2:taxpayerAddressList>"
              "</ns2:taxpayerData>");
}

} // namespace

// The partner editor's tax-number box with the client registered as the program does.
class TestPartnerLookup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fillsANewPartner();
    void numberNotValid();

private:
    QSqlDatabase company() { return m_f->dm().MainConnection(); }

    // Owned by the test: created in init() and deleted in cleanup(), after the unit and before the
    // company database its main connection points to.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<ConnectedUnit> m_c;
    NavImportStore m_store;
};

void TestPartnerLookup::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company()));
    m_c = std::make_unique<ConnectedUnit>(false);
    // The unit keeps a pointer to this store, which is a member of the test object and so outlives
    // each unit.
    m_c->unit.setAnswerHandler(&m_store);
    setNavUnit(&m_c->unit);
    registerOnlineInvoice();
}

void TestPartnerLookup::cleanup()
{
    // The hooks and the unit pointer are global. They are emptied first, so that nothing can call
    // into the unit or the window fixture once those are gone.
    core::setAdoszambolCimkitoltes({});
    core::setValosAdoszamEllenorzes({});
    launchers::setNavBekotesBeallitas({});
    setNavUnit(nullptr);
    m_c.reset();
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

void TestPartnerLookup::fillsANewPartner()
{
    m_c->service.queue(NavServiceStandIn::ok(taxpayer("true")));
    bool busyShown = false;
    // The status window and the wait cursor are there only while the request runs, so they are
    // looked at from inside the runner. The lambda writes to a local variable and may run only
    // during this test.
    m_c->runner.beforeAnswer = [&] {
        busyShown = StatusWindow::progress().isVisible() && QApplication::overrideCursor()
                    && StatusWindow::progress().text() == u"Online adószám ellenőrzés..."_s;
    };
    ScriptedMessages msgs;
    TPartnerszerkForm e;
    e.show();
    // Moving the focus with setFocus() and Tab works only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&e));
    auto* adoszam = child<QLineEdit>(&e, u"DBEditADOSZAM"_s);
    adoszam->setFocus();
    QTest::keyClicks(adoszam, u"12345676"_s);
    QTest::keyClick(adoszam, Qt::Key_Tab);
    // The eight typed digits are completed from the answer: taxpayerId 12345676, vatCode 2 and
    // countyCode 06.
    QCOMPARE(adoszam->text(), u"12345676-2-06"_s);
    // Neither name in the answer is taken over as it stands: the company form ends up as "Kft.".
    QCOMPARE(child<QLineEdit>(&e, u"DBEditSZLANEV"_s)->text(), u"ONLINE ADÓZÓ Kft."_s);
    QCOMPARE(child<QLineEdit>(&e, u"DBEditSZLAIRSZ"_s)->text(), u"6720"_s);
    QCOMPARE(child<QLineEdit>(&e, u"DBEditSZLAVAROS"_s)->text(), u"SZEGED"_s);
    // Joined from street name, kind of public place and number: "utca" becomes "U." and the number
    // gets a dot.
    QCOMPARE(child<QLineEdit>(&e, u"DBEditSZLACIM"_s)->text(), u"Kárász U. 1."_s);
    QVERIFY(busyShown);
    QVERIFY(!StatusWindow::progress().isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(msgs.shown().isEmpty());
    // Only the eight digits go out, without the VAT and county parts.
    QVERIFY(m_c->service.requests().constLast().contains("<taxNumber>12345676</taxNumber>"));
    e.done(QDialog::Rejected);
}

void TestPartnerLookup::numberNotValid()
{
    m_c->service.queue(NavServiceStandIn::ok(taxpayer("false")));
    ScriptedMessages msgs;
    TPartnerszerkForm e;
    e.show();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    auto* adoszam = child<QLineEdit>(&e, u"DBEditADOSZAM"_s);
    adoszam->setFocus();
    QTest::keyClicks(adoszam, u"12345676"_s);
    QTest::keyClick(adoszam, Qt::Key_Tab);
    // Without a caption the check speaks for itself; nothing is filled.
    QCOMPARE(msgs.texts(), QStringList{u"NAV online ellenőrzés alapján a megadott adószám (12345676) nem érvényes!"_s});
    // The number stays as typed; the VAT and county codes in the answer are not added to it.
    QCOMPARE(adoszam->text(), u"12345676"_s);
    QCOMPARE(child<QLineEdit>(&e, u"DBEditSZLANEV"_s)->text(), QString());
    QVERIFY(!StatusWindow::progress().isVisible());
    e.done(QDialog::Rejected);
}

QTEST_MAIN(TestPartnerLookup)
#include "tst_partnerlookup.moc"
