/*
 * Operates the login, user, company, about and main windows by key events and direct calls, then
 * checks messages, stored rows and saved settings. A window is built on the stack, shown and
 * awaited before keys are sent to it. Editors run modally inside the call that opens them, so
 * whenModal receives the editor's steps first, and they run while that call is still waiting. In
 * the same way the answer to a question is handed to ScriptedMessages before the key or call that
 * raises it. The session comes from the fixture, and a test sets its user or company where a rule
 * depends on them.
 */
#include "bejelentkezes.h"
#include "browse.h"
#include "cegek.h"
#include "cegekmod.h"
#include "felhasznalok.h"
#include "felhasznalokmod.h"
#include "formstyle.h"
#include "login.h"
#include "mainform.h"
#include "modaldriver.h"
#include "nevjegy.h"
#include "rights.h"
#include "scriptedmessages.h"
#include "settings/settings.h"
#include "windowfixture.h"
#include "windowgeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Joins the first two columns of each row with "|", whatever table the query reads, so two
// databases can be compared as plain lists. The query needs two columns and an "order by", as the
// comparison is sensitive to row order.
QStringList companyRows(const QSqlDatabase& d, const QString& sql)
{
    QStringList rows;
    QSqlQuery q = db::exec(d, sql);
    while (q.next()) {
        rows << q.value(0).toString() + u'|' + q.value(1).toString();
    }
    return rows;
}

// Keys reach a window's shortcuts only while it is active; an editor that closed may
// have left no window active.
void activate(QWidget* w)
{
    w->activateWindow();
    // A failed QVERIFY leaves only this helper; the calling test is marked as failed but goes on
    // with its next statement.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

class TestCoreWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginSuccessAndFailure();
    void companyChoiceSkipsDeniedCompany();
    void userCreatedEditedGivenPasswordAndDeleted();
    void administratorProtections();
    void companiesCreatedCopiedRenamedDeleted();
    void singleInstanceWarning();
    void windowSizeAndColumnsRestored();
    void incrementalSearchAndSorting();
    void serverChange();
    void editorKeysWorkFromEveryField();
    void enterMovesOnOrSaves();
    void registerKeys();

private:
    // An ordinary method, not a slot, so Qt Test does not run it by itself;
    // companiesCreatedCopiedRenamedDeleted calls it inside a try block.
    void companiesBody();
    int addUser(const QString& login, const QString& password, const QString& fullName)
    {
        return m_f->addUser(login, password, fullName);
    }
    int addCompany(const QString& name) { return m_f->addCompany(name); }
    // The process id is constant within a run, so calling this again with the same base gives the
    // same text, and tests compare against it.
    QString unique(const QString& base) const { return base + QString::number(QCoreApplication::applicationPid()); }

    WindowFixture* m_f = nullptr;
};

// Runs before each test. The tests count on the starting rows: one user, the administrator, and no
// company.
void TestCoreWindows::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
}

void TestCoreWindows::cleanup()
{
    delete m_f;
    m_f = nullptr;
}

void TestCoreWindows::loginSuccessAndFailure()
{
    ScriptedMessages msgs;
    addUser(u"kiss"_s, u"jelszo"_s, u"Kiss Anna"_s);
    Session& s = m_f->session();
    // The session is emptied first, so that the id still being 0 after the failed attempts shows
    // that they stored nothing in it.
    s.FelhasznaloID = 0;
    s.FelhasznaloNev.clear();
    TBejelentkezesForm d;
    // BelepesMod decides which of two choices this one dialog offers, users or companies, and is
    // set before show().
    d.BelepesMod = u"FELHASZNALOK"_s;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.windowTitle(), u"Bejelentkezés"_s);
    auto* EditLogin = child<QLineEdit>(&d, u"EditLogin"_s);
    auto* EditPassword = child<QLineEdit>(&d, u"EditPassword"_s);
    QCOMPARE(EditLogin->text(), u"Rendszergazda"_s); // nobody logged in on this machine yet
    QVERIFY(EditPassword->hasFocus());
    QCOMPARE(EditPassword->echoMode(), QLineEdit::Password);

    // One wrong password for a known login, and one unknown login with a password that fits
    // another account. Both give the same message, so the answer does not tell which half was
    // wrong.
    for (const auto& [login, password] : {std::pair{u"kiss"_s, u"rossz"_s}, std::pair{u"nincs"_s, u"jelszo"_s}}) {
        EditLogin->setText(login);
        EditPassword->setText(password);
        QTest::keyClick(&d, Qt::Key_F10);
        QCOMPARE(msgs.texts().last(), u"A felhasználónév és jelszó páros nem megfelelő!"_s);
        QCOMPARE(msgs.shown().last().caption, u"Figyelmeztetés"_s);
        QVERIFY(d.isVisible());
        QVERIFY(EditLogin->hasFocus());
    }
    QCOMPARE(s.FelhasznaloID, 0);

    // A control character never reaches the server: the rule names the field.
    EditLogin->setText(u"kiss"_s);
    // Without the NUL in the middle this would be the correct password, so the refusal comes from
    // the control character rule alone.
    EditPassword->setText(u"jel"_s + QChar(0) + u"szo"_s);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts().last(), u"A jelszó nem megengedett vezérlőkaraktert tartalmaz!"_s);
    QVERIFY(EditPassword->hasFocus());
    QCOMPARE(s.FelhasznaloID, 0);

    // The login is matched without regard to letter case, but the setting keeps it as typed:
    // "KISS", not "kiss".
    EditLogin->setText(u"KISS"_s);
    EditPassword->setText(u"jelszo"_s);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(s.FelhasznaloNev, u"Kiss Anna"_s);
    QVERIFY(s.FelhasznaloID > 1);
    QCOMPARE(platform::Settings::read(true, u"Beállítások"_s, u"Legutolsó felhasználó"_s, QString()), u"KISS"_s);
}

void TestCoreWindows::companyChoiceSkipsDeniedCompany()
{
    ScriptedMessages msgs;
    const int user = addUser(u"nagy"_s, QString(), u"Nagy Ede"_s);
    const int a = addCompany(unique(u"Alfa"_s));
    const int b = addCompany(unique(u"Beta"_s));
    const int c = addCompany(unique(u"Gamma"_s));
    // A rights row names what is denied, so a missing row means allowed: Alfa and Gamma have none
    // and stay in the list, Beta drops out, and 3 - 1 = 2 names remain.
    db::exec(m_f->rendszer(),
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, ?, 'CEG_BELEPES')"_s,
             {b, user});
    // Written before the form exists, because the form preselects the company by this setting.
    platform::Settings::write(true, u"Beállítások"_s, u"Legutolsó cég"_s, QString::number(c));
    Session& s = m_f->session();
    s.FelhasznaloID = user;
    s.FelhasznaloNev = u"Nagy Ede"_s;
    s.CegID = 0;

    TBejelentkezesForm d;
    d.BelepesMod = u"CEGEK"_s;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.windowTitle(), u"Cég kiválasztása"_s);
    auto* CegekLista = child<QListWidget>(&d, u"CegekLista"_s);
    QCOMPARE(CegekLista->count(), 2);
    QCOMPARE(CegekLista->item(0)->text(), unique(u"Alfa"_s));
    QCOMPARE(CegekLista->item(1)->text(), unique(u"Gamma"_s));
    QCOMPARE(CegekLista->currentItem()->text(), unique(u"Gamma"_s));

    // A list widget keeps its current item apart from its selection, so both are cleared to reach
    // the state with nothing chosen.
    CegekLista->clearSelection();
    CegekLista->setCurrentItem(nullptr);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts().last(), u"Kérem, válasszon ki egy céget!"_s);
    QVERIFY(d.isVisible());

    CegekLista->setCurrentRow(0);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(s.CegID, a);
    QCOMPARE(platform::Settings::read(true, u"Beállítások"_s, u"Legutolsó cég"_s, QString()), QString::number(a));
}

void TestCoreWindows::userCreatedEditedGivenPasswordAndDeleted()
{
    ScriptedMessages msgs;
    const QSqlDatabase sys = m_f->rendszer();
    TFelhasznalokForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* Grid = child<QTableView>(&w, u"Grid"_s);
    QCOMPARE(w.FelhasznalokQ->rowCount(), 1);

    // New account: a failed rule keeps the editor open and stores nothing.
    whenModal<TFelhasznalokModForm>([&](TFelhasznalokModForm* e) {
        auto* CBJelszoMod = child<QCheckBox>(e, u"CBJelszoMod"_s);
        auto* DBLoginname = child<QLineEdit>(e, u"DBLoginname"_s);
        auto* DBFullname = child<QLineEdit>(e, u"DBFullname"_s);
        QCOMPARE(e->windowTitle(), u"Új felhasználói fiók rögzítése"_s);
        QVERIFY(CBJelszoMod->isVisibleTo(e) && CBJelszoMod->isChecked());
        QTest::keyClicks(DBLoginname, u"szabo"_s);
        // The reserved word is refused in small letters as well, so the check ignores letter case.
        DBFullname->setText(u"rendszergazda"_s);
        QTest::keyClick(e, Qt::Key_F10);
        QCOMPARE(msgs.texts().last(), u"A teljes névhez nem adhatja meg a Rendszergazda szót!"_s);
        QVERIFY(DBFullname->hasFocus());
        DBFullname->setText(u"Szabó Éva"_s);
        CBJelszoMod->setChecked(false);
        QTest::keyClick(e, Qt::Key_F10);
    });
    // Blocks until the steps prepared above have closed the editor, so the database can be read
    // straight afterwards.
    w.UjFiok();
    const int id = db::scalar(sys, u"select id from felhasznalok where loginname = 'szabo'"_s).toInt();
    QVERIFY(id > 1);
    QCOMPARE(w.browse()->currentId(), id);
    QCOMPARE(db::scalar(sys, u"select password from felhasznalok where id = ?"_s, {id}).toString(), QString());
    // The unticked box is stored as a denial: one rights row with company id 0.
    QCOMPARE(db::scalar(sys,
                        u"select count(*) from jogosultsagok where cegid = 0 and felhasznaloid = ? "
                        "and letiltottfunkcio = 'JELSZO_MODOSITAS'"_s,
                        {id})
                 .toInt(),
             1);

    // Edit: the full name and a password.
    whenModal<TFelhasznalokModForm>([&](TFelhasznalokModForm* e) {
        auto* CBJelszoMod = child<QCheckBox>(e, u"CBJelszoMod"_s);
        auto* DBPassword = child<QLineEdit>(e, u"DBPassword"_s);
        auto* DBFullname = child<QLineEdit>(e, u"DBFullname"_s);
        auto* IsmetPassword = child<QLineEdit>(e, u"IsmetPassword"_s);
        QCOMPARE(e->windowTitle(), u"Felhasználói fiók módosítása"_s);
        QVERIFY(!CBJelszoMod->isChecked());
        QCOMPARE(DBPassword->text(), QString());
        DBFullname->setText(u"Szabó Éva Mária"_s);
        QTest::keyClicks(DBPassword, u"Titkos1"_s);
        QTest::keyClicks(IsmetPassword, u"Titkos2"_s);
        QTest::keyClick(e, Qt::Key_F10);
        QCOMPARE(msgs.texts().last(), u"A két jelszó mező tartalma nem egyezik!"_s);
        QVERIFY(IsmetPassword->hasFocus());
        IsmetPassword->setText(u"Titkos1"_s);
        QTest::keyClick(e, Qt::Key_F10);
    });
    activate(&w);
    QTest::keyClick(Grid, Qt::Key_Return);
    QCOMPARE(w.FelhasznalokQ->value(w.browse()->currentRow(), u"FULLNAME"_s).toString(), u"Szabó Éva Mária"_s);
    // The stored form is not compared with the typed text; JelszoEllenorzes tests the password
    // against it. The value is kept to show below that the placeholder of an untouched save is not
    // taken for a new password.
    const QString hash = db::scalar(sys, u"select password from felhasznalok where id = ?"_s, {id}).toString();
    QVERIFY(core::JelszoEllenorzes(hash, u"Titkos1"_s));

    // Opening again shows placeholders; saving untouched keeps the stored form.
    whenModal<TFelhasznalokModForm>([&](TFelhasznalokModForm* e) {
        auto* DBPassword = child<QLineEdit>(e, u"DBPassword"_s);
        QVERIFY(!DBPassword->text().isEmpty());
        QVERIFY(!DBPassword->text().contains(u"pbkdf2"_s));
        QTest::keyClick(e, Qt::Key_F10);
    });
    w.Modositas();
    QCOMPARE(db::scalar(sys, u"select password from felhasznalok where id = ?"_s, {id}).toString(), hash);

    // Soft delete, answered "No" and then "Yes".
    QVERIFY2(w.FelhasznalokQ->value(w.browse()->currentRow(), u"LOGINNAME"_s).toString() == u"szabo"_s,
             qPrintable(msgs.texts().join(u'|')));
    msgs.answerNo();
    activate(&w);
    QTest::keyClick(Grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.shown().last().caption, u"Törlés"_s);
    QCOMPARE(msgs.texts().last(), u"Biztos benne, hogy törölni szeretné ezt a felhasználói fiókot?"_s);
    QCOMPARE(w.FelhasznalokQ->rowCount(), 2);
    msgs.answerYes();
    activate(&w);
    QTest::keyClick(Grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.FelhasznalokQ->rowCount(), 1);
    // The row itself stays, renamed after its id: account 7 becomes "-DELETED-7". The login szabo
    // is thereby gone from the table, while the register stops listing the row.
    QCOMPARE(db::scalar(sys, u"select loginname from felhasznalok where id = ?"_s, {id}).toString(),
             u"-DELETED-%1"_s.arg(id));
    QCOMPARE(db::scalar(sys, u"select count(*) from jogosultsagok where felhasznaloid = ?"_s, {id}).toInt(), 0);

    // The administrator's own row.
    const int before = int(msgs.shown().size());
    // One row is left, so the administrator's is the current one without being selected.
    activate(&w);
    QTest::keyClick(Grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.texts().last(), u"A Rendszergazda felhasználói fiók nem törölhető!"_s);
    w.JogosultsagClick();
    QCOMPARE(msgs.texts().last(), u"A Rendszergazda jogosultságai nem korlátozhatóak!"_s);
    QCOMPARE(int(msgs.shown().size()), before + 2);
    whenModal<TFelhasznalokModForm>([&](TFelhasznalokModForm* e) {
        auto* DBLoginname = child<QLineEdit>(e, u"DBLoginname"_s);
        auto* DBFullname = child<QLineEdit>(e, u"DBFullname"_s);
        auto* CBJelszoMod = child<QCheckBox>(e, u"CBJelszoMod"_s);
        QVERIFY(!DBLoginname->isEnabled());
        QVERIFY(!DBFullname->isEnabled());
        QVERIFY(!CBJelszoMod->isVisibleTo(e));
        e->reject();
    });
    w.Modositas();
}

void TestCoreWindows::administratorProtections()
{
    ScriptedMessages msgs;
    const int user = addUser(u"toth"_s, u"pw"_s, u"Tóth Pál"_s);
    const int other = addUser(u"fekete"_s, QString(), u"Fekete Ida"_s);
    Session& s = m_f->session();
    s.FelhasznaloID = user;
    s.FelhasznaloNev = u"Tóth Pál"_s;

    // Each administrator window refuses by itself, whoever opens it.
    {
        TFelhasznalokForm w;
        // A refusing window returns from exec() at once. If it opened instead, exec() would wait
        // for input and the test would hang.
        QCOMPARE(w.exec(), int(QDialog::Rejected));
    }
    {
        TCegekForm w;
        QCOMPARE(w.exec(), int(QDialog::Rejected));
    }
    {
        TCegekModForm e;
        QCOMPARE(e.exec(), int(QDialog::Rejected));
    }
    {
        TFelhasznalokModForm e;
        // Someone else's account: a user's own one may be opened, as the password change below
        // shows.
        e.ModositandoID = other;
        QCOMPARE(e.exec(), int(QDialog::Rejected));
    }
    QCOMPARE(msgs.texts(), QStringList(4, core::CsakRendszergazda));

    // The own password: only the password boxes can be changed.
    msgs.clear();
    whenModal<TFelhasznalokModForm>([&](TFelhasznalokModForm* e) {
        auto* DBLoginname = child<QLineEdit>(e, u"DBLoginname"_s);
        auto* CBJelszoMod = child<QCheckBox>(e, u"CBJelszoMod"_s);
        auto* DBPassword = child<QLineEdit>(e, u"DBPassword"_s);
        auto* IsmetPassword = child<QLineEdit>(e, u"IsmetPassword"_s);
        QVERIFY(!DBLoginname->isEnabled());
        QVERIFY(!CBJelszoMod->isVisibleTo(e));
        QCOMPARE(DBPassword->text(), u"********"_s); // a stored password shows only as a placeholder
        // The placeholder must go first, since keyClicks adds to the text that is already there.
        DBPassword->clear();
        IsmetPassword->clear();
        QTest::keyClicks(DBPassword, u"uj"_s);
        QTest::keyClicks(IsmetPassword, u"uj"_s);
        QTest::keyClick(e, Qt::Key_F10);
        QVERIFY2(!e->isVisible(), qPrintable(msgs.texts().join(u'|')));
    });
    TMainForm main;
    // Replaced by an empty function, so that a request of the main window to end the program does
    // nothing to the test process.
    main.endProgram = [](int) {};
    main.LabelJelszoModClick();
    QVERIFY(msgs.shown().isEmpty());
    QVERIFY(core::JelszoEllenorzes(
        db::scalar(m_f->rendszer(), u"select password from felhasznalok where id = ?"_s, {user}).toString(), u"uj"_s));

    main.LabelUserKarbClick();
    main.LabelCegKarbClick();
    QCOMPARE(msgs.texts(), QStringList(2, core::CsakRendszergazda));

    // The server change is the administrator's too.
    msgs.clear();
    TNevjegyForm about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    about.CsatlakozasInfoClick();
    QCOMPARE(msgs.texts(),
             QStringList{u"A kiszolgáló gép megváltoztatása csak Rendszergazda jogosultsággal lehetséges!"_s});
}

// A db::DbError thrown in the body is turned into a normal test failure that carries the error
// text and the statement; otherwise the exception would leave the test function without either.
void TestCoreWindows::companiesCreatedCopiedRenamedDeleted()
{
    try {
        companiesBody();
    } catch (const db::DbError& e) {
        QFAIL(qPrintable(e.text() + u" / "_s + e.statement()));
    }
}

// Follows two companies through one continuous run: the first is created from scratch, the second
// copies tables from it, is renamed and finally deleted, and the creation of a third one has to
// fail. The steps build on each other, so none can be moved or dropped alone; the current row left
// by one step is often the row the next key acts on.
void TestCoreWindows::companiesBody()
{
    ScriptedMessages msgs;
    const QSqlDatabase sys = m_f->rendszer();
    Session& s = m_f->session();
    int cleanCount = 0;
    TMainForm main;
    main.endProgram = [](int) {};
    TCegekForm w(&main);
    // The signal delivers the number of companies. cleanCount is declared before w and so outlives
    // it, which the captured reference needs.
    QObject::connect(&w, &TCegekForm::companyCountChanged, [&](int n) { cleanCount = n; });
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* wwDBGrid1 = child<QTableView>(&w, u"wwDBGrid1"_s);
    QCOMPARE(cleanCount, 0);

    // A new company: its database is created and brought to the build.
    const QString first = unique(u"Forras Kft "_s);
    whenModal<TCegekModForm>([&](TCegekModForm* e) {
        auto* GBAdatatvet = child<QGroupBox>(e, u"GBAdatatvet"_s);
        auto* DBCegekCegnev = child<QLineEdit>(e, u"DBCegekCegnev"_s);
        QCOMPARE(e->windowTitle(), u"Új cég rögzítése"_s);
        QVERIFY(!GBAdatatvet->isVisibleTo(e)); // nothing to take over from yet
        QTest::keyClick(e, Qt::Key_F10);
        QCOMPARE(msgs.texts().last(), u"Kérem, adja meg a cég nevét!"_s);
        // Blanks and the tab around the name must be cut before storing, while the blanks inside
        // it stay: the row below is compared with first itself.
        DBCegekCegnev->setText(u"  "_s + first + u"\t"_s);
        QTest::keyClick(e, Qt::Key_F10);
    });
    activate(&w);
    QTest::keyClick(wwDBGrid1, Qt::Key_Insert);
    const int firstId = w.browse()->currentId();
    QCOMPARE(w.CegekQ->value(w.browse()->currentRow(), u"CEGNEV"_s).toString(), first);
    const QString firstDb = w.CegekQ->value(w.browse()->currentRow(), u"ADATBAZIS"_s).toString();
    QVERIFY(db::openConnection(u"copysrc"_s, TDataModule1::paramsFor(s, firstDb, s.SqlJelszo)));
    const QSqlDatabase src = db::connection(u"copysrc"_s);
    // A gap in the keys of the source.
    db::execText(src, u"delete from afakulcs where id = 3"_s);
    // A balance other than 0 is set so that its reset in the copy can be seen.
    db::execText(src, u"update penzintezet set nyitoegyenleg = 1000"_s);
    const QStringList afaBefore = companyRows(src, u"select id, rovidnev from afakulcs order by id"_s);
    db::removeConnection(u"copysrc"_s);

    // A copy that takes over the VAT rates, the titles and the banks.
    const QString second = unique(u"Masolat Bt "_s);
    whenModal<TCegekModForm>([&](TCegekModForm* e) {
        auto* GBAdatatvet = child<QGroupBox>(e, u"GBAdatatvet"_s);
        auto* CBTablaAFAKULCS = child<QCheckBox>(e, u"CBTablaAFAKULCS"_s);
        auto* DBCegekCegnev = child<QLineEdit>(e, u"DBCegekCegnev"_s);
        auto* CBAtvet = child<QCheckBox>(e, u"CBAtvet"_s);
        auto* ForrasCegCombo = child<QComboBox>(e, u"ForrasCegCombo"_s);
        auto* CBTablaJOGCIMEK = child<QCheckBox>(e, u"CBTablaJOGCIMEK"_s);
        auto* CBBANKOK = child<QCheckBox>(e, u"CBBANKOK"_s);
        QVERIFY(GBAdatatvet->isVisibleTo(e));
        QVERIFY(!CBTablaAFAKULCS->isEnabled());
        DBCegekCegnev->setText(second);
        CBAtvet->setChecked(true);
        QVERIFY(CBTablaAFAKULCS->isEnabled());
        // The entries carry the company id as data; looking it up that way does not depend on the
        // order of the names.
        ForrasCegCombo->setCurrentIndex(ForrasCegCombo->findData(firstId));
        CBTablaAFAKULCS->setChecked(true);
        QTest::keyClick(e, Qt::Key_F10);
        QCOMPARE(msgs.texts().last(), u"Az ÁFA kulcsok átvétele csak a jogcímek átvételével együtt lehetséges!"_s);
        // The refusal leaves the editor open with its ticks kept, so only the missing boxes are
        // added before the second F10.
        CBTablaJOGCIMEK->setChecked(true);
        CBBANKOK->setChecked(true);
        QTest::keyClick(e, Qt::Key_F10);
    });
    w.UjAct();
    QCOMPARE(cleanCount, 2);
    const int secondId = w.browse()->currentId();
    const QString secondDb = w.CegekQ->value(w.browse()->currentRow(), u"ADATBAZIS"_s).toString();
    QVERIFY(db::openConnection(u"copydst"_s, TDataModule1::paramsFor(s, secondDb, s.SqlJelszo)));
    {
        // The block ends the life of dst before removeConnection: Qt wants no QSqlDatabase copy in
        // use when its connection is removed.
        const QSqlDatabase dst = db::connection(u"copydst"_s);
        // Equal lists include the gap: id 3 is missing here too, so the rows kept their keys.
        QCOMPARE(companyRows(dst, u"select id, rovidnev from afakulcs order by id"_s), afaBefore);
        QCOMPARE(db::scalar(dst, u"select count(*) from jogcimek"_s).toInt() > 0, true);
        QCOMPARE(db::scalar(dst, u"select count(*) from penzintezet where nyitoegyenleg <> 0"_s).toInt(), 0);
        QCOMPARE(db::scalar(dst, u"select count(*) from penzintezet where pvagyb = 'P'"_s).toInt(), 1);
        QCOMPARE(db::scalar(dst, u"select megnevezes from penzintezet where pvagyb = 'P'"_s).toString(), u"Pénztár"_s);
    }
    db::removeConnection(u"copydst"_s);

    // A name taken in other letter case is refused; a rename keeps the database.
    whenModal<TCegekModForm>([&](TCegekModForm* e) {
        auto* DBCegekCegnev = child<QLineEdit>(e, u"DBCegekCegnev"_s);
        QCOMPARE(e->windowTitle(), u"Cég módosítása"_s);
        // The current row is still the second company, so this tries to give it the first one's
        // name in capitals.
        DBCegekCegnev->setText(first.toUpper());
        QTest::keyClick(e, Qt::Key_F10);
        QCOMPARE(msgs.texts().last(), u"Ilyen cégnév már szerepel a nyilvántartásban!"_s);
        // The suffix goes straight after the process id, e.g. "Masolat Bt 4711Átnevezve"; the
        // adatbazis column is then checked to keep its old value.
        DBCegekCegnev->setText(second + u"Átnevezve"_s);
        QTest::keyClick(e, Qt::Key_F10);
    });
    activate(&w);
    QTest::keyClick(wwDBGrid1, Qt::Key_Return);
    QCOMPARE(db::scalar(sys, u"select cegnev from cegek where id = ?"_s, {secondId}).toString(),
             second + u"Átnevezve"_s);
    QCOMPARE(db::scalar(sys, u"select adatbazis from cegek where id = ?"_s, {secondId}).toString(), secondDb);

    // Deleting the open company is refused; a database in use is refused with its rows kept.
    s.CegID = firstId;
    // CegID marks the first company as the open one in this session. It goes back to 0 afterwards,
    // so that this rule does not affect the deletions that follow.
    w.browse()->setCurrentId(firstId);
    activate(&w);
    QTest::keyClick(wwDBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.texts().last(), core::CegHasznalatban);
    s.CegID = 0;
    // PostgreSQL does not drop a database that another session is connected to, so this idle
    // connection is enough to make the removal fail.
    QVERIFY(db::openConnection(u"inuse"_s, TDataModule1::paramsFor(s, secondDb, s.SqlJelszo)));
    w.browse()->setCurrentId(secondId);
    msgs.answerYes();
    activate(&w);
    QTest::keyClick(wwDBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(msgs.texts().last().startsWith(u"A cég adatbázisának eltávolítása a kiszolgálóról nem sikerült!"_s));
    // After the failed drop both the row and the database are still there, so the deletion can be
    // repeated once the connection is closed.
    QCOMPARE(db::scalar(sys, u"select count(*) from cegek where id = ?"_s, {secondId}).toInt(), 1);
    QVERIFY(db::databaseExists(testserver::maintenance(), secondDb));
    db::removeConnection(u"inuse"_s);

    db::exec(
        sys, u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, 5, 'X')"_s, {secondId});
    w.browse()->setCurrentId(secondId);
    msgs.answerYes();
    activate(&w);
    QTest::keyClick(wwDBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.shown().last().caption, u"Törlés"_s);
    QCOMPARE(db::scalar(sys, u"select count(*) from cegek where id = ?"_s, {secondId}).toInt(), 0);
    QCOMPARE(db::scalar(sys, u"select count(*) from jogosultsagok where cegid = ?"_s, {secondId}).toInt(), 0);
    QVERIFY(!db::databaseExists(testserver::maintenance(), secondDb));
    QCOMPARE(cleanCount, 1);
    QCOMPARE(w.CegekQ->rowCount(), 1);

    // A take-over from a company whose database is gone leaves no company behind: the
    // editor says so and closes without a saved company.
    const int gone = db::scalar(sys,
                                u"insert into cegek (cegnev, adatbazis) values (?, ?) returning id"_s,
                                {unique(u"Eltunt "_s), unique(u"kv_qv_nincs"_s)})
                         .toInt();
    const QString orphan = unique(u"Arva Kft "_s);
    // -1 differs from the expected 0, so a lambda that did not run would be noticed.
    int saved = -1;
    whenModal<TCegekModForm>([&](TCegekModForm* e) {
        child<QLineEdit>(e, u"DBCegekCegnev"_s)->setText(orphan);
        child<QCheckBox>(e, u"CBAtvet"_s)->setChecked(true);
        auto* ForrasCegCombo = child<QComboBox>(e, u"ForrasCegCombo"_s);
        ForrasCegCombo->setCurrentIndex(ForrasCegCombo->findData(gone));
        // One table is chosen, so that the copy has to reach the missing source database.
        child<QCheckBox>(e, u"CBTablaUGYFEL"_s)->setChecked(true);
        QTest::keyClick(e, Qt::Key_F10);
        // Read here because the editor is in reach only inside the lambda; 0 means that nothing
        // was saved.
        saved = e->MentettID;
        QVERIFY(!e->isVisible());
    });
    w.UjAct();
    QCOMPARE(saved, 0);
    QCOMPARE(msgs.texts().last(), core::CegNemJottLetre);
    QCOMPARE(db::scalar(sys, u"select count(*) from cegek where cegnev = ?"_s, {orphan}).toInt(), 0);
    db::exec(sys, u"delete from cegek where id = ?"_s, {gone});
}

void TestCoreWindows::singleInstanceWarning()
{
    ScriptedMessages msgs;
    TMainForm main;
    main.endProgram = [](int) {};
    // This window is opened without the main window's help. The main window still has to find it
    // and name it by its title instead of opening a second one.
    TFelhasznalokForm open;
    open.show();
    QVERIFY(QTest::qWaitForWindowExposed(&open));
    main.LabelUserKarbClick();
    QCOMPARE(msgs.texts(),
             QStringList{u"Ez a funkció jelenleg nem használható, mert a(z) \"Felhasználói fiókok karbantartása\" "
                         "ablak a háttérben nyitva van!"_s});
    open.close();
}

// Three windows follow one another: the first changes size and columns, the second must come up
// with them, the third is closed maximised. The values are stored when a window closes by reject()
// and taken up by the next one, so each window needs its own block.
void TestCoreWindows::windowSizeAndColumnsRestored()
{
    ScriptedMessages msgs;
    addCompany(unique(u"Meret"_s));
    const QString key = u"Cégek karbantartása V2"_s;
    {
        TCegekForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* wwDBGrid1 = child<QTableView>(&w, u"wwDBGrid1"_s);
        w.resize(705, 611); // within the test screen: a restored size is kept on the screen
        QHeaderView* h = wwDBGrid1->horizontalHeader();
        const int name = w.CegekQ->fieldColumn(u"CEGNEV"_s);
        const int saved = w.CegekQ->fieldColumn(u"UTOLSOMENTES"_s);
        // moveSection works with visual positions while fieldColumn gives logical ones, hence the
        // conversion. UTOLSOMENTES ends up in front of CEGNEV.
        h->moveSection(h->visualIndex(saved), h->visualIndex(name));
        h->resizeSection(name, widthInPixels(wwDBGrid1, 30));
        w.reject();
    }
    QCOMPARE(platform::Settings::read(true, u"AblakMeret"_s, u"CegekForm"_s, QString()), u"705x611"_s);
    // Columns are stored in visual order as field&width|, with widths in characters: CEGNEV has
    // the 30 set above, UTOLSOMENTES a 23 that the test did not touch.
    QCOMPARE(platform::Settings::read(true, u"GridParameter"_s, key, QString()), u"UTOLSOMENTES&23|CEGNEV&30|"_s);
    {
        TCegekForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(705, 611));
        auto* wwDBGrid1 = child<QTableView>(&w, u"wwDBGrid1"_s);
        QHeaderView* h = wwDBGrid1->horizontalHeader();
        QVERIFY(h->visualIndex(w.CegekQ->fieldColumn(u"UTOLSOMENTES"_s))
                < h->visualIndex(w.CegekQ->fieldColumn(u"CEGNEV"_s)));
        QCOMPARE(widthInCharacters(wwDBGrid1, h->sectionSize(w.CegekQ->fieldColumn(u"CEGNEV"_s))), 30);
        w.reject();
    }
    // Maximised is kept as such.
    {
        TCegekForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setWindowState(Qt::WindowMaximized);
        w.reject();
    }
    QCOMPARE(platform::Settings::read(true, u"AblakMeret"_s, u"CegekForm"_s, QString()), u"MAX"_s);
}

void TestCoreWindows::incrementalSearchAndSorting()
{
    ScriptedMessages msgs;
    // By character code "Csak" would come before "Cukor" and "Ödön" after "Zebra", so these names
    // tell the Hungarian order from a plain one.
    for (const QString& n : {u"Cukor"_s, u"Csak"_s, u"Ödön"_s, u"Ozon"_s, u"Zebra"_s}) {
        addCompany(unique(n));
    }
    TCegekForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* wwDBGrid1 = child<QTableView>(&w, u"wwDBGrid1"_s);
    auto* KeresoMezo = child<QLineEdit>(&w, u"KeresoMezo"_s);
    auto* KeresesInfoLabel = child<QLabel>(&w, u"KeresesInfoLabel"_s);
    // Cuts the process id off again by its number of digits: "Ozon4711" loses 4 characters. The
    // rows are read in the order in which the model holds them.
    auto names = [&] {
        QStringList l;
        for (int r = 0; r < w.CegekQ->rowCount(); ++r) {
            l << w.CegekQ->value(r, u"CEGNEV"_s)
                     .toString()
                     .chopped(QString::number(QCoreApplication::applicationPid()).size());
        }
        return l;
    };
    // Hungarian order: "cs" after "c", "ö" after "o".
    QCOMPARE(names(), (QStringList{u"Cukor"_s, u"Csak"_s, u"Ozon"_s, u"Ödön"_s, u"Zebra"_s}));
    const int nameColumn = w.CegekQ->fieldColumn(u"CEGNEV"_s);
    QHeaderView* h = wwDBGrid1->horizontalHeader();
    // Emits the header's signal directly in place of a mouse click. The list is already ascending
    // by name, so the first click turns it to DESC and the second one back.
    emit h->sectionClicked(nameColumn);
    QCOMPARE(w.browse()->RendezesIrany, u"DESC"_s);
    QCOMPARE(names().first(), u"Zebra"_s);
    emit h->sectionClicked(nameColumn);
    QCOMPARE(w.browse()->RendezesIrany, u"ASC"_s);

    // Typing in the grid searches in the typed column.
    wwDBGrid1->setFocus();
    wwDBGrid1->setCurrentIndex(w.CegekQ->index(0, nameColumn));
    activate(&w);
    QTest::keyClick(wwDBGrid1, Qt::Key_O);
    QVERIFY(KeresoMezo->hasFocus());
    QCOMPARE(KeresesInfoLabel->text(), u"(Keresés Cég neve szerint.)"_s);
    QCOMPARE(names().at(w.browse()->currentRow()), u"Ozon"_s);
    // setText does not emit textEdited, which Qt sends for the user's typing only, so the signal
    // is emitted by hand to start the search.
    KeresoMezo->setText(u"ö"_s);
    emit KeresoMezo->textEdited(u"ö"_s);
    QCOMPARE(names().at(w.browse()->currentRow()), u"Ödön"_s);
    // Esc in the search box returns to the grid and keeps the window open.
    QTest::keyClick(KeresoMezo, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QVERIFY(wwDBGrid1->hasFocus());
    QCOMPARE(KeresesInfoLabel->text(), BrowseController::searchHint);
    // End and Home jump to the last and first row.
    activate(&w);
    QTest::keyClick(wwDBGrid1, Qt::Key_End);
    QCOMPARE(w.browse()->currentRow(), w.CegekQ->rowCount() - 1);
    activate(&w);
    QTest::keyClick(wwDBGrid1, Qt::Key_Home);
    QCOMPARE(w.browse()->currentRow(), 0);
    QVERIFY(msgs.shown().isEmpty());
}

void TestCoreWindows::serverChange()
{
    ScriptedMessages msgs;
    // -1 means that no end was requested; the replaced endProgram records the exit code instead of
    // ending the test.
    int ended = -1;
    TNevjegyForm about;
    about.Arguments = {u"stelvarodnik"_s};
    about.endProgram = [&](int code) { ended = code; };
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* EditAdatforras = child<QLineEdit>(&about, u"EditAdatforras"_s);
    auto* fcLabelCsatlakozasInfo = child<QLabel>(&about, u"fcLabelCsatlakozasInfo"_s);
    // The change is confirmed by a question first, so its answer is queued before the click.
    msgs.answerYes();
    about.CsatlakozasInfoClick();
    QVERIFY(EditAdatforras->isVisibleTo(&about));
    // The present value in small letters counts as unchanged, so a difference in letter case alone
    // must not end the program.
    EditAdatforras->setText(fcLabelCsatlakozasInfo->text().toLower());
    about.ButtonSaveClick();
    QVERIFY(!EditAdatforras->isVisibleTo(&about));
    QCOMPARE(ended, -1); // unchanged: nothing stored, the program goes on

    msgs.answerYes();
    about.CsatlakozasInfoClick();
    // With the C++ escapes resolved the input is \\KONYVELO and the stored text
    // KONYVELO\KALVORINTA: the leading backslashes go, and a second part is added.
    EditAdatforras->setText(u"\\\\KONYVELO"_s);
    about.ButtonSaveClick();
    QCOMPARE(platform::Settings::read(false, QString(), u"Adatforrás"_s, QString()), u"KONYVELO\\KALVORINTA"_s);
    QCOMPARE(msgs.shown().last().caption, u"Információ"_s);
    QCOMPARE(ended, 0);

    msgs.clear();
    TNevjegyForm icon;
    // With an -s argument the connection is given by the start parameters, so the click leads to
    // an explanation.
    icon.Arguments = {u"stelvarodnik"_s, u"-sMASIK\\X"_s};
    icon.show();
    QVERIFY(QTest::qWaitForWindowExposed(&icon));
    icon.CsatlakozasInfoClick();
    QVERIFY(msgs.texts().last().startsWith(u"Ezen a számítógépen a csatlakozási adatok ikonos paraméterezésként"_s));
}

void TestCoreWindows::editorKeysWorkFromEveryField()
{
    ScriptedMessages msgs;
    // ModositandoID is left alone, so the editor opens for a new company; the count of 0 at the
    // end then shows that neither F10 nor Esc stored one.
    TCegekModForm e;
    e.show();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    QCOMPARE(child<QToolButton>(&e, u"MentesBtn"_s)->text(), u"&Mentés\n[F10]"_s);
    QCOMPARE(child<QToolButton>(&e, u"MegseBtn"_s)->text(), u"Mégse\n[Esc]"_s);
    auto* DBCegekCegnev = child<QLineEdit>(&e, u"DBCegekCegnev"_s);
    QVERIFY(DBCegekCegnev->hasFocus());
    // F1 opens the editor's own help topic; this program folder has no help.
    QTest::keyClick(DBCegekCegnev, Qt::Key_F1);
    QCOMPARE(msgs.texts(), QStringList{u"A súgó nem található (cegek_rogzites.htm)!"_s});
    // F10 from the field runs the checks.
    QTest::keyClick(DBCegekCegnev, Qt::Key_F10);
    QCOMPARE(msgs.texts().last(), u"Kérem, adja meg a cég nevét!"_s);
    QVERIFY(e.isVisible());
    // Esc from the field closes without saving.
    QTest::keyClicks(DBCegekCegnev, u"Elvetett Kft."_s);
    QTest::keyClick(DBCegekCegnev, Qt::Key_Escape);
    QVERIFY(!e.isVisible());
    QCOMPARE(e.result(), int(QDialog::Rejected));
    QCOMPARE(db::scalar(m_f->rendszer(), u"select count(*) from cegek"_s).toInt(), 0);
}

void TestCoreWindows::enterMovesOnOrSaves()
{
    ScriptedMessages msgs;
    Session& s = m_f->session();
    s.EnterNavigacio = true;
    {
        TFelhasznalokModForm e;
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        auto* DBLoginname = child<QLineEdit>(&e, u"DBLoginname"_s);
        QTest::keyClicks(DBLoginname, u"lakatos"_s);
        QTest::keyClick(DBLoginname, Qt::Key_Return);
        QVERIFY(child<QLineEdit>(&e, u"DBFullname"_s)->hasFocus());
        // Qt has separate codes for the main Enter key (Key_Return) and the one on the number pad
        // (Key_Enter), so both are tried.
        QTest::keyClick(child<QLineEdit>(&e, u"DBFullname"_s), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(child<QLineEdit>(&e, u"DBPassword"_s)->hasFocus());
        QVERIFY(e.isVisible());
        e.reject();
    }
    // No message means that Enter only moved the focus: the save checks would have complained
    // about the empty full name.
    QVERIFY(msgs.shown().isEmpty());

    // Without Enter navigation the save button is the default one.
    s.EnterNavigacio = false;
    TFelhasznalokModForm e;
    e.show();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    QTest::keyClicks(child<QLineEdit>(&e, u"DBLoginname"_s), u"lakatos"_s);
    auto* DBFullname = child<QLineEdit>(&e, u"DBFullname"_s);
    // Enter in the same field now saves. It is refused for the missing name first and then, with
    // the name filled in, closes the editor as accepted; no password is needed.
    QTest::keyClick(DBFullname, Qt::Key_Return);
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, adja meg a felhasználó teljes nevét (vezeték- és keresztnév)!"_s});
    QTest::keyClicks(DBFullname, u"Lakatos Ferenc"_s);
    QTest::keyClick(DBFullname, Qt::Key_Return);
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QCOMPARE(db::scalar(m_f->rendszer(), u"select fullname from felhasznalok where id = ?"_s, {e.MentettID}).toString(),
             u"Lakatos Ferenc"_s);
}

void TestCoreWindows::registerKeys()
{
    ScriptedMessages msgs;
    TFelhasznalokForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* Grid = child<QTableView>(&w, u"Grid"_s);
    QCOMPARE(child<QToolButton>(&w, u"UjBtn"_s)->text(), u"Új fiók\n[Ins]"_s);
    QCOMPARE(child<QToolButton>(&w, u"ModositBtn"_s)->text(), u"Módosítás\n[Enter]"_s);
    QCOMPARE(child<QToolButton>(&w, u"TorlesBtn"_s)->text(), u"Törlés\n[Ctrl+Del]"_s);
    // No rights editor is registered in this program: its button and key are off.
    QVERIFY(!child<QToolButton>(&w, u"JogosultsagBtn"_s)->isEnabled());
    // If the key still worked, it would act on the administrator's row and raise the message that
    // those rights cannot be limited.
    QTest::keyClick(Grid, Qt::Key_J, Qt::AltModifier);
    QVERIFY(msgs.shown().isEmpty());

    // F5 reads the rows again: an account made behind the window's back appears.
    QCOMPARE(w.FelhasznalokQ->rowCount(), 1);
    // Writes to the database directly, so the open register knows nothing of the account until F5.
    addUser(u"hatter"_s, QString(), u"Háttér Hugó"_s);
    QTest::keyClick(Grid, Qt::Key_F5);
    QCOMPARE(w.FelhasznalokQ->rowCount(), 2);
    QVERIFY(w.isVisible());

    // Esc in the grid closes the register.
    QTest::keyClick(Grid, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

// The windows need this variant of the macro; QTEST_GUILESS_MAIN would provide only a
// QCoreApplication, and building a widget would abort the program.
QTEST_MAIN(TestCoreWindows)
#include "tst_corewindows.moc"
