/*
 * Drives the partner editor window as a user would, with typed text, clicks and shortcut keys,
 * then checks the widgets, the messages shown and the rows in ugyfel. init() gives each test a new
 * window fixture and a new company database, and cleanup() takes both down and clears the global
 * hooks. A test describes the opener through HivoForm, ModositandoID and Hivo before it shows the
 * window. ScriptedMessages holds the answers to the questions, so an answer has to be queued
 * before the key press that raises its question.
 */
#include "companyfixture.h"
#include "hooks.h"
#include "launchers.h"
#include "modaldriver.h"
#include "partnerszerk.h"
#include "scriptedmessages.h"
#include "typing.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The partner register's rows as the editor walks them.
class Rows final : public RegisterRows
{
public:
    // The start index is not checked: it must point at the row the editor is opened with, since
    // both steps count from it.
    Rows(QList<int> ids, int at)
        : m_ids(std::move(ids))
        , m_at(at)
    {}
    // Moves first and then reads, so from index 1 it returns row 0. At the first row it returns
    // nothing and keeps its place, so a further call changes nothing.
    std::optional<int> previous() override { return m_at > 0 ? std::optional(m_ids[--m_at]) : std::nullopt; }
    // With two rows, index 0 steps to 1; from there 1 + 1 is not below 2, so the result is empty
    // and the index stays.
    std::optional<int> next() override { return m_at + 1 < m_ids.size() ? std::optional(m_ids[++m_at]) : std::nullopt; }

private:
    QList<int> m_ids;
    int m_at;
};

} // namespace

class TestPartnerszerk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newPartnerWithTownAndDuplicateQuestion();
    void viewerRefusedAtSave();
    void changeRefusedAfterSecondConnection_data();
    void changeRefusedAfterSecondConnection();
    void prefillPerOpener_data();
    void prefillPerOpener();
    void taxNumberLookupFillsTheForm();
    void walksTheRegister();
    void deletedPartnerClosesAtOnce();
    void closeQuestion();
    void launcherReturnsTheSavedPartner();

private:
    // The connection that init() opens on m_company. The system tables, such as the permissions,
    // are reached through m_f->rendszer() instead.
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // Inserts a partner straight into the table, past the editor and its checks, and gets the new
    // id back from the same statement. Without a tipus the partner is neither customer nor
    // supplier.
    int addPartner(const QString& name, const QString& adoszam = QString(), const QVariant& tipus = QVariant())
    {
        return db::scalar(company(),
                          u"insert into ugyfel (szlanev, szlaorszag, szlairsz, szlavaros, szlacim, adoszam, tipus) "
                          u"values (?, 'Magyarország', '6720', 'Szeged', 'Kárász utca 1.', ?, ?) returning id"_s,
                          {name, adoszam, tipus})
            .toInt();
    }
    // Joins the name and the save counter, so one comparison checks both: "Első Kft.|0" is a row
    // not saved since it was inserted, "Béla Bt. és Fia|1" one saved once.
    QString name(int id)
    {
        return db::scalar(company(), u"select szlanev || '|' || buildno from ugyfel where id = ?"_s, {id}).toString();
    }
    int count() { return db::scalar(company(), u"select count(*) from ugyfel"_s).toInt(); }
    // Waits until the window is active, because the focus checks and key presses that follow
    // depend on it. A failed QVERIFY returns from this helper only; the calling test goes on with
    // the failure recorded.
    void open(TPartnerszerkForm& e)
    {
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
    }

    // Owned here: made in init() and deleted in cleanup(), which sets it back to null.
    WindowFixture* m_f = nullptr;
    // Holds the database that the main connection of m_f is opened on, so it is released after
    // m_f.
    std::unique_ptr<TestDatabase> m_company;
};

void TestPartnerszerk::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    // The company check below works through this connection, so it has to be open first.
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    // Ends with init(), so each test starts with its own empty list and can count messages from
    // zero.
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company()));
    // The permission row written in viewerRefusedAtSave() is for company 3; with another number
    // here it would not apply to the session.
    m_f->session().CegID = 3;
}

void TestPartnerszerk::cleanup()
{
    // Both hooks are global and outlive a test. The lookup set in taxNumberLookupFillsTheForm()
    // refers to a local variable of that test, so it must be gone before another editor opens.
    core::setAdoszambolCimkitoltes({});
    launchers::setPartnerSzerk({});
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

void TestPartnerszerk::newPartnerWithTownAndDuplicateQuestion()
{
    // Has the same tax number as the partner typed below, which is what raises the duplicate
    // question.
    addPartner(u"Első Kft."_s, u"12345678-1-42"_s);
    ScriptedMessages msgs;
    TPartnerszerkForm e;
    open(e);
    QCOMPARE(e.windowTitle(), u"Új partner rögzítése"_s);
    QCOMPARE(child<QLabel>(&e, u"AblakFejFelirat"_s)->text(), u"Új partner rögzítése"_s);
    // A new partner has no id to show and no neighbours to step to.
    QVERIFY(!child<QLabel>(&e, u"DBTextID"_s)->isVisible());
    QVERIFY(!child<QToolButton>(&e, u"ElozoBtn"_s)->isVisible());
    auto* adoszam = child<QLineEdit>(&e, u"DBEditADOSZAM"_s);
    auto* nev = child<QLineEdit>(&e, u"DBEditSZLANEV"_s);
    auto* irsz = child<QLineEdit>(&e, u"DBEditSZLAIRSZ"_s);
    auto* varos = child<QLineEdit>(&e, u"DBEditSZLAVAROS"_s);
    QVERIFY(adoszam->hasFocus());
    QCOMPARE(child<QLineEdit>(&e, u"DBEditSZLAORSZAG"_s)->text(), u"Magyarország"_s);

    typeText(adoszam, u"12345678-1-42999"_s); // the box takes 13 characters
    QCOMPARE(adoszam->text(), u"12345678-1-42"_s);
    QTest::mouseClick(nev, Qt::LeftButton);
    typeText(nev, u"Második Kft."_s);
    QTest::mouseClick(irsz, Qt::LeftButton);
    typeText(irsz, u"1011"_s);
    // Leaving the postcode box fills in the town: 1011 gives Budapest, and the focus goes on to
    // the town so it can be corrected.
    QTest::keyClick(irsz, Qt::Key_Tab);
    QCOMPARE(varos->text(), u"Budapest"_s);
    QVERIFY(varos->hasFocus());
    // Leaving the box again without a new code leaves a typed town alone.
    varos->setText(u"Budapest I."_s);
    QTest::mouseClick(irsz, Qt::LeftButton);
    QTest::keyClick(irsz, Qt::Key_Tab);
    QCOMPARE(varos->text(), u"Budapest I."_s);

    // "No" must leave the window open with the focus back in the tax number and write nothing, so
    // the count stays at 1.
    msgs.answerNo();
    QTest::keyClick(&e, Qt::Key_F10);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Figyelem"_s);
    QCOMPARE(msgs.shown()[0].text,
             u"Már létezik ilyen adószámmal (12345678-1-42) felrögzített partner!\nBiztosan folytatja?"_s);
    QVERIFY(e.isVisible());
    QVERIFY(adoszam->hasFocus());
    QCOMPARE(count(), 1);

    msgs.answerYes();
    QTest::keyClick(&e, Qt::Key_F10);
    QCOMPARE(e.result(), int(QDialog::Accepted));
    // MentettID carries the id of the saved row to the opener. The row keeps the town as corrected
    // by hand, and the untouched type is stored as NULL.
    QVERIFY(e.MentettID > 0);
    QCOMPARE(companyfixture::lines(company(),
                                   u"select szlanev, szlaorszag, szlairsz, szlavaros, adoszam, tipus from ugyfel "
                                   u"where id = "_s
                                       + QString::number(e.MentettID)),
             QStringList{u"Második Kft.|Magyarország|1011|Budapest I.|12345678-1-42|NULL"_s});
}

void TestPartnerszerk::viewerRefusedAtSave()
{
    const int id = addPartner(u"Első Kft."_s);
    const int viewer = m_f->addUser(u"nezo"_s, u"jelszo"_s, u"Néző Nóra"_s);
    // A row in this table takes a function away from a user in one company. The refusal comes at
    // saving only: the editor still opens and lets the user type.
    db::exec(m_f->rendszer(),
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (3, ?, 'PARTNER_MODOSIT')"_s,
             {viewer});
    m_f->session().FelhasznaloID = viewer;
    ScriptedMessages msgs;
    TPartnerszerkForm e;
    e.HivoForm = u"SzamlanyilvForm"_s;
    e.ModositandoID = id;
    open(e);
    QCOMPARE(e.windowTitle(), u"Partner adatainak módosítása"_s);
    QCOMPARE(child<QLabel>(&e, u"DBTextID"_s)->text(), QString::number(id));
    auto* nev = child<QLineEdit>(&e, u"DBEditSZLANEV"_s);
    // An existing partner opens with the focus in the name, a new one in the tax number.
    QVERIFY(nev->hasFocus());
    QCOMPARE(nev->text(), u"Első Kft."_s);

    typeText(nev, u" és Társa"_s);
    QTest::keyClick(&e, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
    QVERIFY(e.isVisible());
    // The counter is still 0, so the refused save did not touch the row.
    QCOMPARE(name(id), u"Első Kft.|0"_s);

    // The change is unsaved: Esc asks first.
    msgs.answerYes();
    QTest::keyClick(nev, Qt::Key_Escape);
    QCOMPARE(msgs.shown().last().caption, u"Kérdés"_s);
    QCOMPARE(msgs.shown().last().text, u"Biztos benne, hogy nem menti el az adatokat?"_s);
    QVERIFY(!e.isVisible());
    // Zero tells the opener that nothing was saved.
    QCOMPARE(e.MentettID, 0);
}

// Each row holds the statement that the other user runs, with the partner id as its one bound
// value, and the message expected for it. The "saved" row raises buildno, as a save from the
// editor does.
void TestPartnerszerk::changeRefusedAfterSecondConnection_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("vart");

    QTest::newRow("saved") << u"update ugyfel set szlanev = 'Másik Kft.', buildno = buildno + 1 where id = ?"_s
                           << u"Az ügyfél adatait egy másik felhasználó módosította, így a mentés nem lehetséges!"_s;
    QTest::newRow("deleted") << u"delete from ugyfel where id = ?"_s
                             << u"Az ügyfél adatait egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s;
}

void TestPartnerszerk::changeRefusedAfterSecondConnection()
{
    QFETCH(QString, other);
    QFETCH(QString, vart);

    const int id = addPartner(u"Első Kft."_s);
    ScriptedMessages msgs;
    TPartnerszerkForm e;
    e.ModositandoID = id;
    open(e);
    // Typed before the other user's statement runs, so the editor holds an unsaved change based on
    // the old row.
    typeText(child<QLineEdit>(&e, u"DBEditSZLACIM"_s), u" fszt."_s);
    db::exec(m_company->connect(u"second"_s), other, {id});
    // Taken after the other user's write and compared again after F10. It shows that the refused
    // save neither overwrites the changed row nor brings the deleted one back.
    const QStringList theirs = companyfixture::lines(company(), u"select * from ugyfel"_s);

    QTest::keyClick(&e, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{vart});
    QVERIFY(e.isVisible());
    QCOMPARE(companyfixture::lines(company(), u"select * from ugyfel"_s), theirs);
    // Ends the dialog directly; Esc would ask about the unsaved change.
    e.done(QDialog::Rejected);
}

void TestPartnerszerk::prefillPerOpener_data()
{
    QTest::addColumn<QString>("hivoForm");
    QTest::addColumn<QString>("szamlaTipus");
    QTest::addColumn<QString>("partnerSzoveg");
    QTest::addColumn<QString>("nev");
    QTest::addColumn<QString>("tipus");

    // The search text " kovács és társa kft " loses its outer spaces and each word gets a capital,
    // giving "Kovács És Társa Kft". The customers-only filter sets the type to Vevő.
    QTest::newRow("partner register, customers only, search text")
        << u"PartnernyilvForm"_s << QString() << QString() << u"Kovács És Társa Kft"_s << u"Vevő"_s;
    // Invoice type B makes the new partner a supplier. The typed name is taken as it stands,
    // without new capitals.
    QTest::newRow("incoming invoice with a typed name")
        << u"SzamlaRogzitForm"_s << u"B"_s << u"Szállító Bt."_s << u"Szállító Bt."_s << u"Szállító"_s;
    QTest::newRow("posting entry, other item")
        << u"KonyvelesRogzitForm"_s << QString() << u"Nagy Kft."_s << u"Nagy Kft."_s << u"Általános"_s;
    // The main window hands over nothing: the text "x" is ignored and the name stays empty.
    QTest::newRow("main window") << u"MainForm"_s << QString() << u"x"_s << QString() << u"Általános"_s;
}

void TestPartnerszerk::prefillPerOpener()
{
    QFETCH(QString, hivoForm);
    QFETCH(QString, szamlaTipus);
    QFETCH(QString, partnerSzoveg);
    QFETCH(QString, nev);
    QFETCH(QString, tipus);

    ScriptedMessages msgs;
    TPartnerszerkForm e;
    e.HivoForm = hivoForm;
    // The register's filter and search text are set for every row, so the rows of the other
    // openers also show that these values are left out of account there.
    e.Hivo.vevoSzures = true;
    e.Hivo.szallitoSzures = false;
    e.Hivo.keresoSzoveg = u" kovács és társa kft "_s;
    e.Hivo.SzamlaTipus = szamlaTipus;
    e.Hivo.partnerSzoveg = partnerSzoveg;
    open(e);
    auto* name = child<QLineEdit>(&e, u"DBEditSZLANEV"_s);
    QCOMPARE(name->text(), nev);
    // The cursor stands after the pre-filled name with nothing selected, so typing there continues
    // the name and does not replace it.
    QCOMPARE(name->cursorPosition(), int(nev.size()));
    QVERIFY(!name->hasSelectedText());
    QCOMPARE(child<QComboBox>(&e, u"ComboTipus"_s)->currentText(), tipus);
    QVERIFY(child<QLineEdit>(&e, u"DBEditADOSZAM"_s)->hasFocus());
    // A pre-fill is no change of the user's: a new partner with a name still asks at Esc.
    if (!nev.isEmpty()) {
        // Queued only where a question comes: with an empty name, as from the main window, Esc
        // closes at once.
        msgs.answerYes();
    }
    QTest::keyClick(&e, Qt::Key_Escape);
    QVERIFY(!e.isVisible());
}

void TestPartnerszerk::taxNumberLookupFillsTheForm()
{
    QStringList asked;
    // Stands in for the online lookup. The fields come in by reference, and what is written into
    // them appears in the form.
    core::setAdoszambolCimkitoltes([&](QString& result,
                                       QString& adoszam,
                                       QString& nev,
                                       QString& orszag,
                                       QString& irsz,
                                       QString& varos,
                                       QString& cim,
                                       const QString&,
                                       bool) {
        // Must come before the assignment to adoszam below; otherwise the list would hold the full
        // number from the answer and not the eight digits typed.
        asked << adoszam;
        result = u"1"_s;
        adoszam = u"12345676-2-06"_s;
        nev = u"Online Adózó Kft."_s;
        orszag = u"Magyarország"_s;
        irsz = u"6720"_s;
        varos = u"Szeged"_s;
        cim = u"Kárász utca 1."_s;
    });
    ScriptedMessages msgs;
    TPartnerszerkForm e;
    open(e);
    auto* adoszam = child<QLineEdit>(&e, u"DBEditADOSZAM"_s);
    auto* nev = child<QLineEdit>(&e, u"DBEditSZLANEV"_s);
    typeText(adoszam, u"12345676"_s);
    QTest::keyClick(adoszam, Qt::Key_Tab);
    QCOMPARE(asked, QStringList{u"12345676"_s});
    QCOMPARE(adoszam->text(), u"12345676-2-06"_s);
    QCOMPARE(nev->text(), u"Online Adózó Kft."_s);
    QCOMPARE(child<QLineEdit>(&e, u"DBEditSZLAVAROS"_s)->text(), u"Szeged"_s);
    // Polls for the focus, as it may arrive only after further events have been handled.
    QTRY_VERIFY(nev->hasFocus());

    // Leaving the box unchanged asks nothing; a private person's "-" only moves on.
    QTest::mouseClick(adoszam, Qt::LeftButton);
    QTest::keyClick(adoszam, Qt::Key_Tab);
    adoszam->setFocus();
    adoszam->clear();
    typeText(adoszam, u"-"_s);
    QTest::keyClick(adoszam, Qt::Key_Tab);
    QTRY_VERIFY(nev->hasFocus());
    // The box was left three times, yet the lookup ran only for the first, when a new number stood
    // in it.
    QCOMPARE(asked.size(), 1);
    QVERIFY(msgs.shown().isEmpty());
    e.done(QDialog::Rejected);
}

void TestPartnerszerk::walksTheRegister()
{
    const int a = addPartner(u"Aladár Kft."_s, QString(), u"V"_s);
    // Hidden on purpose: the walk back to this partner must still find it and show the inactive
    // label.
    db::exec(company(), u"update ugyfel set rejtett = 'T' where id = ?"_s, {a});
    const int b = addPartner(u"Béla Bt."_s, QString(), u"S"_s);
    ScriptedMessages msgs;
    {
        // A data sheet has no walking; the register's editor without its rows has it off.
        TPartnerszerkForm sheet;
        // The opener decides whether the step buttons are shown, and the register rows whether
        // they work. From the postings register they are hidden; from the partner register without
        // rows they are visible but disabled.
        sheet.HivoForm = u"KonyvelesnyilvForm"_s;
        sheet.ModositandoID = a;
        open(sheet);
        QVERIFY(!child<QToolButton>(&sheet, u"KovetkezoBtn"_s)->isVisible());
        sheet.done(QDialog::Rejected);
        TPartnerszerkForm alone;
        alone.HivoForm = u"PartnernyilvForm"_s;
        alone.ModositandoID = a;
        open(alone);
        QVERIFY(child<QToolButton>(&alone, u"KovetkezoBtn"_s)->isVisible());
        QVERIFY(!child<QToolButton>(&alone, u"KovetkezoBtn"_s)->isEnabled());
        alone.done(QDialog::Rejected);
    }

    // Declared before the editor, which gets a pointer to it, so it is destroyed after the editor.
    // Index 0 is partner a, the same one that ModositandoID opens.
    Rows rows({a, b}, 0);
    TPartnerszerkForm e;
    e.HivoForm = u"PartnernyilvForm"_s;
    e.ModositandoID = a;
    e.setRegisterRows(&rows);
    open(e);
    QCOMPARE(child<QToolButton>(&e, u"KovetkezoBtn"_s)->text(), u"Következő\n[ Alt+K ]"_s);
    QCOMPARE(child<QToolButton>(&e, u"ElozoBtn"_s)->text(), u"Előző\n[ Alt+E ]"_s);
    auto* tipus = child<QComboBox>(&e, u"ComboTipus"_s);
    auto* nev = child<QLineEdit>(&e, u"DBEditSZLANEV"_s);
    QCOMPARE(tipus->currentText(), u"Vevő"_s);

    // A changed type asks; "Nem" drops the change and moves on.
    tipus->setFocus();
    // One step down turns Vevő into Szállító, so the form now differs from the stored row.
    QTest::keyClick(tipus, Qt::Key_Down);
    QCOMPARE(tipus->currentText(), u"Szállító"_s);
    msgs.answerNo();
    QTest::keyClick(&e, Qt::Key_K, Qt::AltModifier);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Figyelem, az adatok megváltoztak!"_s);
    QCOMPARE(msgs.shown()[0].text, u"Szeretné elmenteni a partner adait érintő változásokat?"_s);
    QCOMPARE(child<QLabel>(&e, u"DBTextID"_s)->text(), QString::number(b));
    QCOMPARE(nev->text(), u"Béla Bt."_s);
    QVERIFY(!child<QLabel>(&e, u"InaktivLabel"_s)->isVisible());
    // The stored type is still V: the dropped change did not reach the table.
    QCOMPARE(db::scalar(company(), u"select tipus from ugyfel where id = ?"_s, {a}).toString(), u"V"_s);

    // "Igen" saves first; at the last row nothing moves and nothing is asked.
    QTest::keyClick(&e, Qt::Key_K, Qt::AltModifier);
    // Still one message in all, so this key press asked nothing.
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(nev->text(), u"Béla Bt."_s);
    // At the last row a change answered "Nem" is undone.
    nev->setFocus();
    typeText(nev, u" eldobva"_s);
    msgs.answerNo();
    QTest::keyClick(&e, Qt::Key_K, Qt::AltModifier);
    QCOMPARE(nev->text(), u"Béla Bt."_s);
    QCOMPARE(msgs.shown().size(), 2);
    nev->setFocus();
    typeText(nev, u" és Fia"_s);
    msgs.answerYes();
    QTest::keyClick(&e, Qt::Key_E, Qt::AltModifier);
    // "Yes" saved the partner being left before the editor stepped back: the counter of b went
    // from 0 to 1, and the form now shows a.
    QCOMPARE(name(b), u"Béla Bt. és Fia|1"_s);
    QCOMPARE(child<QLabel>(&e, u"DBTextID"_s)->text(), QString::number(a));
    QCOMPARE(nev->text(), u"Aladár Kft."_s);
    QVERIFY(child<QLabel>(&e, u"InaktivLabel"_s)->isVisible()); // the register lists hidden partners too
    QVERIFY(e.isVisible());
    QTest::keyClick(&e, Qt::Key_Escape); // nothing changed: no question
    QVERIFY(!e.isVisible());
}

void TestPartnerszerk::deletedPartnerClosesAtOnce()
{
    ScriptedMessages msgs;
    TPartnerszerkForm e;
    // The company database is new and has no partner with this id, as if it had been deleted just
    // before opening.
    e.ModositandoID = 999;
    // open() is not used here, because the window closes itself and waiting for it to become
    // active could fail.
    e.show();
    QTRY_VERIFY(!e.isVisible());
    QCOMPARE(msgs.texts(), QStringList{u"Az ügyfelet egy másik felhasználó törölte a rendszerből!"_s});
    QCOMPARE(e.result(), int(QDialog::Rejected));
}

void TestPartnerszerk::closeQuestion()
{
    ScriptedMessages msgs;
    TPartnerszerkForm e;
    open(e);
    auto* nev = child<QLineEdit>(&e, u"DBEditSZLANEV"_s);
    nev->setFocus();
    // This program folder has no help: F1 names the editor's own topic.
    QTest::keyClick(nev, Qt::Key_F1);
    QCOMPARE(msgs.texts(), QStringList{u"A súgó nem található (partner_rogzites.htm)!"_s});
    // Drops the help message, so the count of 2 at the end covers just the two Esc questions.
    msgs.clear();
    typeText(nev, u"Félbehagyott Kft."_s);
    msgs.answerNo();
    QTest::keyClick(nev, Qt::Key_Escape);
    QVERIFY(e.isVisible());
    // Esc from the note closes too.
    auto* note = child<QPlainTextEdit>(&e, u"DBMemoMEGJEGYZES"_s);
    note->setFocus();
    msgs.answerYes();
    QTest::keyClick(note, Qt::Key_Escape);
    QVERIFY(!e.isVisible());
    QCOMPARE(msgs.shown().size(), 2);
    QCOMPARE(count(), 0);
}

void TestPartnerszerk::launcherReturnsTheSavedPartner()
{
    // Empty until registerPartnerEditor() fills it; cleanup() empties it again, so this holds in
    // any order of the tests.
    QVERIFY(!launchers::partnerSzerk());
    registerPartnerEditor();
    QVERIFY(launchers::partnerSzerk());
    ScriptedMessages msgs;
    // Has to be set up before the launcher is called, because that call returns only when the
    // dialog has closed. The F10 pressed in here is what saves and closes it.
    whenModal<TPartnerszerkForm>([](TPartnerszerkForm* e) {
        QCOMPARE(e->HivoForm, u"SzamlaRogzitForm"_s);
        QCOMPARE(child<QComboBox>(e, u"ComboTipus"_s)->currentText(), u"Vevő"_s);
        QTest::keyClick(e, Qt::Key_F10);
    });
    launchers::PartnerSzerkMezok m;
    m.HivoForm = u"SzamlaRogzitForm"_s;
    // Type K is the counterpart of B in the pre-fill rows: it makes the new partner a customer.
    m.SzamlaTipus = u"K"_s;
    m.partnerSzoveg = u"Gépelt Vevő Kft."_s;
    // The launcher returns the id of the saved partner, which is enough to read the row back. A
    // counter of 0 shows that it was inserted and not saved again.
    const int id = launchers::partnerSzerk()(m, nullptr);
    QVERIFY(id > 0);
    QCOMPARE(name(id), u"Gépelt Vevő Kft.|0"_s);
}

// The editor is a widget window, so this test needs a full QApplication.
QTEST_MAIN(TestPartnerszerk)
#include "tst_partnerszerk.moc"
