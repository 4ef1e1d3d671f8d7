/*
 * Checks how core::userEditorStart() decides what the user account window may show and edit,
 * without opening a window. Its arguments are the system database, the id of the account to open
 * (0 for a new one) and the id of the user who opens it. An empty refusal means that the account
 * may be opened and the other fields describe it; otherwise refusal holds the message for the
 * user.
 */
#include "login.h"
#include "rights.h"
#include "userwindowrules.h"
#include "windowfixture.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestUserWindowRules : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newAccount();
    void editedAccountIsRead_data();
    void editedAccountIsRead();
    void builtInAdministratorKeepsItsNames();
    void othersOpenOnlyTheirOwnAccount();
    void deletedAccountIsRefused();

private:
    std::unique_ptr<WindowFixture> m_f;
};

void TestUserWindowRules::init()
{
    m_f = std::make_unique<WindowFixture>();
    QVERIFY(m_f->openSystem());
}

void TestUserWindowRules::cleanup()
{
    m_f.reset();
}

void TestUserWindowRules::newAccount()
{
    const core::UserEditorStart start = core::userEditorStart(m_f->rendszer(), 0, core::AdministratorId);
    QCOMPARE(start.refusal, QString());
    QCOMPARE(start.caption, u"Új felhasználói fiók rögzítése"_s);
    QCOMPARE(start.login, QString());
    QVERIFY(!start.hasPassword);
    // A new account has no stored password, yet one may be set.
    QVERIFY(start.jelszoMod);
    QVERIFY(start.namesEditable);
}

void TestUserWindowRules::editedAccountIsRead_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("denied");
    QTest::newRow("password, may change it") << u"titok"_s << false;
    QTest::newRow("no password, may not change it") << QString() << true;
}

void TestUserWindowRules::editedAccountIsRead()
{
    QFETCH(QString, password);
    QFETCH(bool, denied);
    const int id = m_f->addUser(u"molnar"_s, password, u"Molnár Géza"_s);
    // Set to 4 so that the expected number has to come from the record and cannot be a default.
    db::exec(m_f->rendszer(), u"update felhasznalok set buildno = 4 where id = ?"_s, {id});
    if (denied) {
        // Company 0 marks the denial as independent of any company. The row names the edited
        // account, so jelszoMod turns false although it is the administrator who opens it.
        db::exec(m_f->rendszer(),
                 u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) "
                 "values (0, ?, 'JELSZO_MODOSITAS')"_s,
                 {id});
    }
    // A right denied in a company is not the company-independent one.
    db::exec(m_f->rendszer(),
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (3, ?, 'JELSZO_MODOSITAS')"_s,
             {id});
    const core::UserEditorStart start = core::userEditorStart(m_f->rendszer(), id, core::AdministratorId);
    QCOMPARE(start.refusal, QString());
    QCOMPARE(start.caption, u"Felhasználói fiók módosítása"_s);
    QCOMPARE(start.login, u"molnar"_s);
    QCOMPARE(start.fullName, u"Molnár Géza"_s);
    QCOMPARE(start.hasPassword, !password.isEmpty());
    QCOMPARE(start.buildNo, 4);
    QCOMPARE(start.jelszoMod, !denied);
    QVERIFY(start.namesEditable);
}

// The same id is both the account and the one who opens it: even the administrator may not change
// the names of the built-in account.
void TestUserWindowRules::builtInAdministratorKeepsItsNames()
{
    const core::UserEditorStart start =
        core::userEditorStart(m_f->rendszer(), core::AdministratorId, core::AdministratorId);
    QCOMPARE(start.refusal, QString());
    QCOMPARE(start.login, core::AdminLogin);
    QVERIFY(!start.namesEditable);
}

void TestUserWindowRules::othersOpenOnlyTheirOwnAccount()
{
    const int own = m_f->addUser(u"varga"_s, u"pw"_s, u"Varga Ida"_s);
    const int other = m_f->addUser(u"kovacs"_s, QString(), u"Kovács Béla"_s);
    // Another user's account, a new one and the administrator's are refused alike, and login stays
    // empty, so a refusal carries no data of the account.
    for (int id : {other, 0, core::AdministratorId}) {
        const core::UserEditorStart refused = core::userEditorStart(m_f->rendszer(), id, own);
        QCOMPARE(refused.refusal, core::CsakRendszergazda);
        QCOMPARE(refused.login, QString());
    }
    const core::UserEditorStart start = core::userEditorStart(m_f->rendszer(), own, own);
    QCOMPARE(start.refusal, QString());
    QCOMPARE(start.login, u"varga"_s);
    QVERIFY(start.hasPassword);
    QVERIFY(!start.namesEditable); // only the password
}

void TestUserWindowRules::deletedAccountIsRefused()
{
    // No account has the id 9999, just as when someone deletes an account that another user is
    // about to open.
    const core::UserEditorStart start = core::userEditorStart(m_f->rendszer(), 9999, core::AdministratorId);
    QCOMPARE(start.refusal, u"Ezt a felhasználói fiókot egy másik felhasználó törölte a rendszerből!"_s);
}

QTEST_GUILESS_MAIN(TestUserWindowRules)
#include "tst_userwindowrules.moc"
