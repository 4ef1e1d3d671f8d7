#include "common/settings.h"
#include "companyfixture.h"
#include "hooks.h"
#include "launchers.h"
#include "modaldriver.h"
#include "navanswer.h"
#include "navonlineszamlabeall.h"
#include "navtestkit.h"
#include "onlineinvoiceui.h"
#include "scriptedmessages.h"
#include "typing.h"
#include "windowfixture.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

namespace {

// Expected caption of the box that a failed field check shows.
const QString figyelmeztetes = u"Figyelmeztetés"_s;
// Tail shared by the two expected failure texts of the connection test; it begins with a blank
// because it is appended straight after the exclamation mark.
const QString keysNote = u" Az adatok begépelésénél ügyeljen a kis- és nagybetűk helyes megadására!"_s;

} // namespace

// The fixtures are members so that the helpers and cleanup() can reach them. The order of their
// release matters and is fixed in cleanup().
class TestNavOnlineszamlaBeall : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fieldChecks_data();
    void fieldChecks();
    void connectsAndStores();
    void failedTests_data();
    void failedTests();
    void cancelStoresNothing();
    void noCloseWhileTesting();
    void storedValuesShown();

private:
    // Fetches the connection from the window fixture on each call, so it may be used only between
    // init() and cleanup().
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // Reads one company setting. The odd default text tells a key that was not written from one
    // stored as an empty string.
    QString setting(const QString& key) { return common::CegBeallitasOlvas(company(), key, u"<nincs>"_s); }
    void type(TNAVOnlineszamlaBeallForm& form, const QStringList& values);
    QLineEdit* edit(TNAVOnlineszamlaBeallForm& form, int i);

    // Owned by hand: made in init(), deleted and set back to null in cleanup().
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<ConnectedUnit> m_c;
};

void TestNavOnlineszamlaBeall::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    // Opens the company database under the name that the data module uses for its main connection,
    // so company() and the code under test work on the same data.
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company()));
    m_c = std::make_unique<ConnectedUnit>(false);
    setNavUnit(&m_c->unit);
}

void TestNavOnlineszamlaBeall::cleanup()
{
    // Takes the unit out of global reach before the object holding it is destroyed, so the pointer
    // does not dangle. The window fixture goes next and the database last, since the fixture holds
    // the connection to it. Each step accepts a null member, as when init() stopped early.
    setNavUnit(nullptr);
    m_c.reset();
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

QLineEdit* TestNavOnlineszamlaBeall::edit(TNAVOnlineszamlaBeallForm& form, int i)
{
    // The position in this list is the index used by type(), by the focus column and by the direct
    // calls: 0 login, 1 password, 2 signing key, 3 exchange key.
    static const QStringList names = {
        u"EditTechUser"_s, u"EditTechPass"_s, u"EditXMLAlairokulcs"_s, u"EditXMLCserekulcs"_s};
    return child<QLineEdit>(&form, names.at(i));
}

void TestNavOnlineszamlaBeall::type(TNAVOnlineszamlaBeallForm& form, const QStringList& values)
{
    // Expects at least four values in the order of edit(). Each field is cleared first because
    // typing adds to whatever text is already there.
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = edit(form, i);
        e->clear();
        typeText(e, values.at(i));
    }
}

void TestNavOnlineszamlaBeall::fieldChecks_data()
{
    // Each row spoils one of the four values and leaves the rest good, so the expected message and
    // focus can come from that field alone.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("message");

    const NavAccount a;
    QTest::newRow("login of 5") << QStringList{u"abcde"_s, a.password, a.signingKey, a.exchangeKey} << 0
                                << u"A technikai felhasználó neve hossza nem megfelelő (min. 6, max. 15 karakter "
                                   "hosszú lehet)!"_s;
    // Three blanks are reported as an empty name, not as one that is too short, which shows that
    // the value is trimmed before its length is looked at.
    QTest::newRow("login blank") << QStringList{u"   "_s, a.password, a.signingKey, a.exchangeKey} << 0
                                 << u"A technikai felhasználó neve nem lehet üres!"_s;
    QTest::newRow("password empty") << QStringList{a.login, QString(), a.signingKey, a.exchangeKey} << 1
                                    << u"A technikai felhasználó jelszava nem lehet üres!"_s;
    QTest::newRow("signing key of 31")
        << QStringList{a.login, a.password, a.signingKey.left(31), a.exchangeKey} << 2
        << u"Az XML aláírókulcs hossza nem megfelelő, pontosan 32 karaktert adjon meg!"_s;
    // One blank and 15 characters make 16 typed characters, the right length until the blank is
    // trimmed off. The length check must therefore see 15 and refuse it.
    QTest::newRow("exchange key of 15 after the blanks")
        << QStringList{a.login, a.password, a.signingKey, u" "_s + a.exchangeKey.left(15)} << 3
        << u"Az XML cserekulcs hossza nem megfelelő, pontosan 16 karaktert adjon meg!"_s;
}

void TestNavOnlineszamlaBeall::fieldChecks()
{
    QFETCH(QStringList, values);
    QFETCH(int, focus);
    QFETCH(QString, message);
    TNAVOnlineszamlaBeallForm form(u"12345676-2-42"_s);
    form.show();
    // The focus check below needs an active window, as focusWidget() gives null without one.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    type(form, values);
    // Has to exist before the key press, since keyClick() delivers the event at once and the box
    // comes up inside that call.
    ScriptedMessages msgs;
    QTest::keyClick(&form, Qt::Key_F10);
    // Comparing the whole list also proves that a single box was shown.
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(msgs.shown().first().caption, figyelmeztetes);
    QVERIFY(form.isVisible());
    QCOMPARE(QApplication::focusWidget(), edit(form, focus));
    // A refused field stops the save before the service is asked and before anything is written.
    QCOMPARE(m_c->runner.runs, 0);
    QCOMPARE(setting(u"NAVONLINE-USER"_s), u"<nincs>"_s);
}

void TestNavOnlineszamlaBeall::connectsAndStores()
{
    const NavAccount a;
    std::optional<QString> saved;
    registerOnlineInvoice();
    ScriptedMessages msgs;
    // Set up before the launcher is called, because that call does not return until the dialog has
    // been dealt with.
    whenModal<TNAVOnlineszamlaBeallForm>([&](TNAVOnlineszamlaBeallForm* form) {
        QCOMPARE(form->windowTitle(), u"NAV Online Számla fiók beállítása"_s);
        // Blanks around the values go before the checks and before the save.
        type(*form, {u"  "_s + a.login + u" "_s, a.password, a.signingKey + u"  "_s, a.exchangeKey});
        QTest::keyClick(form, Qt::Key_F10);
    });
    // The tax number is passed with blanks on both sides and must come back, and be stored below,
    // without them.
    saved = launchers::navBekotesBeallitas()(u" 12345676-2-42 "_s, nullptr);
    QCOMPARE(saved, std::optional(u"12345676-2-42"_s));
    QCOMPARE(msgs.texts(), QStringList{u"A NAV bekötés sikeresen befejeződött!"_s});
    QCOMPARE(msgs.shown().first().caption, u"Információ"_s);
    QCOMPARE(m_c->service.log(), QStringList{u"tokenExchange OK"_s});
    // The stored forms: the login base64, the secrets protected.
    QCOMPARE(setting(u"NAVONLINE-USER"_s), encodeNavLogin(a.login));
    for (const auto& [key, value] : {std::pair{u"NAVONLINE-PASSWORD"_s, a.password},
                                     std::pair{u"NAVONLINE-XMLALAIRO"_s, a.signingKey},
                                     std::pair{u"NAVONLINE-XMLCSERE"_s, a.exchangeKey}}) {
        // Each secret is checked by prefix, by the absence of its plain text and by decoding it
        // again, so the test does not depend on the exact protected text.
        const QString stored = setting(key);
        QVERIFY(stored.startsWith(u"PROT1:"_s));
        QVERIFY(!stored.contains(value));
        QCOMPARE(unprotectNavSecret(stored), value);
    }
    QCOMPARE(setting(u"CEG_ADOSZAM"_s), u"12345676-2-42"_s);
    // The test's credentials served that request only.
    QCOMPARE(m_c->unit.TechFelhasznalo, QString());
    // These hooks are set through free functions and would outlast this test, so they are emptied
    // for the tests that follow.
    launchers::setNavBekotesBeallitas({});
    core::setAdoszambolCimkitoltes({});
    core::setValosAdoszamEllenorzes({});
}

void TestNavOnlineszamlaBeall::failedTests_data()
{
    // The first column picks the branch in failedTests() that causes the failure. An empty
    // expected message stands for a box of which only the beginning is checked.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("messages");
    const QString wrongKey = u"A megadott XML cserekulcs nem megfelelő!"_s + keysNote;
    const QString failed = u"A tesztkapcsolat nem sikerült!"_s + keysNote;
    QTest::newRow("wrong exchange key") << u"key"_s << QStringList{wrongKey};
    QTest::newRow("token with a plus") << u"plus"_s << QStringList{wrongKey};
    QTest::newRow("token of 64") << u"long"_s << QStringList{wrongKey};
    // Two boxes are expected here: the service's own error first, then the general failure text.
    QTest::newRow("wrong password") << u"password"_s
                                    << QStringList{u"NAV ONLINE SZÁMLA KAPCSOLAT HIBA (tokenExchange):\n"_s
                                                       + navErrorMessage(u"INVALID_SECURITY_USER"_s),
                                                   failed};
    QTest::newRow("service unreachable") << u"unreachable"_s << QStringList{QString(), failed};
}

void TestNavOnlineszamlaBeall::failedTests()
{
    QFETCH(QString, how);
    QFETCH(QStringList, messages);
    NavAccount a;
    // Taken before the branches change the account, so the queued tokens are encrypted with the
    // same key that is typed into the form. Those rows then fail because of what the token holds.
    const QByteArray key = a.exchangeKey.toUtf8();
    if (how == u"key"_s) {
        // Still 16 characters long, so it passes the field check and the failure comes from the
        // connection test.
        a.exchangeKey = u"1234567890ABCDEG"_s;
    } else if (how == u"plus"_s) {
        m_c->service.queue(NavServiceStandIn::ok(
            NavServiceStandIn::tokenDocument(NavServiceStandIn::encryptToken("0a1b2c3d+4e5f", key))));
    } else if (how == u"long"_s) {
        m_c->service.queue(NavServiceStandIn::ok(
            NavServiceStandIn::tokenDocument(NavServiceStandIn::encryptToken(QByteArray(64, 'A'), key))));
    } else if (how == u"password"_s) {
        a.password = u"Jelszó&<124>"_s;
    } else {
        m_c->runner.noAnswer = true;
    }
    TNAVOnlineszamlaBeallForm form(u"12345676-2-42"_s);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    type(form, {a.login, a.password, a.signingKey, a.exchangeKey});
    ScriptedMessages msgs;
    QTest::keyClick(&form, Qt::Key_F10);
    // Sizes are compared first so that the indexing in the loop stays within the list.
    QCOMPARE(msgs.texts().size(), messages.size());
    for (int i = 0; i < messages.size(); ++i) {
        if (messages.at(i).isEmpty()) { // the transport's own box, its text told elsewhere
            QVERIFY(msgs.texts().at(i).startsWith(u"NAV ONLINE SZÁMLA KAPCSOLAT HIBA (tokenExchange):"_s));
        } else {
            QCOMPARE(msgs.texts().at(i), messages.at(i));
        }
    }
    // After a failure the user must be able to correct the values: the dialog stays open, its
    // fields are enabled again, the wait cursor is gone and no setting was written.
    QVERIFY(form.isVisible());
    QVERIFY(edit(form, 0)->isEnabled());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(setting(u"NAVONLINE-USER"_s), u"<nincs>"_s);
    QCOMPARE(setting(u"CEG_ADOSZAM"_s), u"<nincs>"_s);
}

void TestNavOnlineszamlaBeall::cancelStoresNothing()
{
    const NavAccount a;
    TNAVOnlineszamlaBeallForm form(u"12345676-2-42"_s);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    type(form, {a.login, a.password, a.signingKey, a.exchangeKey});
    ScriptedMessages msgs;
    // Sent to the last field, not to the form, so the key has to travel from the line edit up to
    // the dialog.
    QTest::keyClick(edit(form, 3), Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(m_c->runner.runs, 0);
    QCOMPARE(setting(u"NAVONLINE-USER"_s), u"<nincs>"_s);
}

void TestNavOnlineszamlaBeall::noCloseWhileTesting()
{
    const NavAccount a;
    TNAVOnlineszamlaBeallForm form(u"12345676-2-42"_s);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    type(form, {a.login, a.password, a.signingKey, a.exchangeKey});
    // Starts as true so that the check below also fails if the callback did not run.
    bool enabledDuringTest = true;
    // Runs inside the F10 key press further down, while the first request is waiting for its
    // answer. That is the moment at which closing and a second save must be refused.
    m_c->runner.beforeAnswer = [&] {
        enabledDuringTest = edit(form, 0)->isEnabled();
        form.reject(); // Esc while the service is asked
        QVERIFY(!form.close());
        QTest::keyClick(&form, Qt::Key_F10); // a second save is not started
    };
    ScriptedMessages msgs;
    QTest::keyClick(&form, Qt::Key_F10);
    QVERIFY(!enabledDuringTest);
    // One run shows that the inner F10 sent no request, and the accepted result shows that the
    // earlier reject() did not decide the outcome.
    QCOMPARE(m_c->runner.runs, 1);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(msgs.texts(), QStringList{u"A NAV bekötés sikeresen befejeződött!"_s});
}

void TestNavOnlineszamlaBeall::storedValuesShown()
{
    const NavAccount a;
    // Written before the form is made, in the stored forms that a save produces: the login
    // encoded, the three secrets protected.
    QVERIFY(common::CegBeallitasIr(company(), u"NAVONLINE-USER"_s, encodeNavLogin(a.login)));
    QVERIFY(common::CegBeallitasIr(company(), u"NAVONLINE-PASSWORD"_s, protectNavSecret(a.password)));
    QVERIFY(common::CegBeallitasIr(company(), u"NAVONLINE-XMLALAIRO"_s, protectNavSecret(a.signingKey)));
    QVERIFY(common::CegBeallitasIr(company(), u"NAVONLINE-XMLCSERE"_s, protectNavSecret(a.exchangeKey)));
    TNAVOnlineszamlaBeallForm form(u"12345676-2-42"_s);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(edit(form, 0)->text(), a.login);
    QCOMPARE(edit(form, 1)->text(), a.password);
    QCOMPARE(edit(form, 1)->echoMode(), QLineEdit::Password);
    QCOMPARE(edit(form, 2)->text(), a.signingKey);
    QCOMPARE(edit(form, 3)->text(), a.exchangeKey);
    QCOMPARE(QApplication::focusWidget(), edit(form, 0));
    QVERIFY(child<QToolButton>(&form, u"HelpBtn"_s)->text().startsWith(u"Segítség"_s));
}

// Supplies an application object with widget support. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestNavOnlineszamlaBeall)
#include "tst_navonlineszamlabeall.moc"
