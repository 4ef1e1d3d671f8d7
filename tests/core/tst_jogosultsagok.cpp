/*
 * Drives the rights editor TJogosultsagokForm by keyboard, combos and buttons and compares the
 * jogosultsagok table with the boxes. A row in that table denies one right to a user in a company,
 * so a checked box stands for no row and an unchecked one for a row after saving. init() builds a
 * system database with two companies and two users; the tests plant rows with deny(), show the
 * form with open(), change boxes with toggle() and read the outcome with rows(). Changes stay in
 * the form until F10, or a Yes when switching company, saves them.
 */
#include "db/db.h"
#include "jogosultsagkodok.h"
#include "jogosultsagok.h"
#include "launchers.h"
#include "login.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

class TestJogosultsagok : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void codeTableIsTheEditorsBoxes();
    void untouchedUserSavesNothingAndKeepsForeignRows();
    void deniedEntryHidesTheCompany();
    void copyFromAnotherUserAndCompany();
    void companySwitchAfterChange_data();
    void companySwitchAfterChange();
    void singleSourcesArePresetAndTheGroupHidden();
    void copyNeedsBothSources();
    void onlyTheAdministratorSaves();

private:
    // Gives the user's denials as "company|code" strings in a fixed order, so whole lists can be
    // compared. Expected lists name m_ceg1 before m_ceg2 because the order is by company id and
    // Alfa Kft was added first.
    QStringList rows(int user) const
    {
        QStringList r;
        QSqlQuery q = db::exec(m_f->rendszer(),
                               u"select cegid, letiltottfunkcio from jogosultsagok where felhasznaloid = ? "
                               "order by cegid, letiltottfunkcio"_s,
                               {user});
        while (q.next()) {
            r << q.value(0).toString() + u'|' + q.value(1).toString();
        }
        return r;
    }
    void deny(int company, int user, const QString& code)
    {
        db::exec(m_f->rendszer(),
                 u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, ?, ?)"_s,
                 {company, user, code});
    }
    void open(TJogosultsagokForm& d, int user, const QString& name)
    {
        // The user is set before show(), since the tests read the boxes right after this call and
        // they must already be that user's.
        d.SzerkesztettFelhasznaloID = user;
        d.SzerkesztettFelhasznaloNev = name;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
    }
    // Space on a box, as a user ticks it.
    static void toggle(TJogosultsagokForm& d, const QString& code)
    {
        auto* box = child<QCheckBox>(&d, code);
        if (auto* tabs = child<QTabWidget>(&d, u"PageControl1"_s); tabs->indexOf(box->parentWidget()) < 0) {
            for (int i = 0; i < tabs->count(); ++i) {
                // isAncestorOf finds the box at any depth, such as inside a group box on the page.
                // The page is brought to the front because a widget on a hidden page cannot take
                // the keyboard focus.
                if (tabs->widget(i)->isAncestorOf(box)) {
                    tabs->setCurrentIndex(i);
                }
            }
        }
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    }

    WindowFixture* m_f = nullptr;
    int m_ceg1 = 0;
    int m_ceg2 = 0;
    int m_kiss = 0;
    int m_nagy = 0;
};

void TestJogosultsagok::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_ceg1 = m_f->addCompany(u"Alfa Kft"_s);
    m_ceg2 = m_f->addCompany(u"Béta Bt"_s);
    m_kiss = m_f->addUser(u"kiss"_s, u"jelszo"_s, u"Kiss Anna"_s);
    m_nagy = m_f->addUser(u"nagy"_s, u"jelszo"_s, u"Nagy Béla"_s);
    // The editor opens on the session's company, so the tests start at Alfa Kft.
    m_f->session().CegID = m_ceg1;
}

void TestJogosultsagok::cleanup()
{
    delete m_f;
    m_f = nullptr;
}

void TestJogosultsagok::codeTableIsTheEditorsBoxes()
{
    const QList<core::JogosultsagKod>& codes = core::JogosultsagKodok();
    QSet<QString> unique;
    for (const auto& k : codes) {
        unique.insert(k.kod);
    }
    QCOMPARE(codes.size(), 70);
    // The set drops duplicates: one repeated code would leave the list at 70 but the set at 69.
    QCOMPARE(unique.size(), 70);
    QVERIFY(!core::JogosultsagSzerkesztheto(u"NAVBEKOTES"_s));
    QVERIFY(!core::JogosultsagSzerkesztheto(u"JELSZO_MODOSITAS"_s));
    TJogosultsagokForm d;
    for (const auto& k : codes) {
        QVERIFY2(d.findChild<QCheckBox*>(k.kod), qPrintable(k.kod));
    }
    // The lists' matrix has boxes without captions under its two headings.
    QVERIFY(child<QCheckBox>(&d, u"PENZFORGLISTA_BELEP"_s)->text().isEmpty());
    QCOMPARE(child<QCheckBox>(&d, u"AFAKULCS_TOROL"_s)->text(), u"Tétel törlése"_s);
}

void TestJogosultsagok::untouchedUserSavesNothingAndKeepsForeignRows()
{
    // Rows the editor does not own: another company's, the password right, the online link.
    deny(m_ceg2, m_kiss, u"KONYVELES_UJ"_s);
    deny(0, m_kiss, u"JELSZO_MODOSITAS"_s);
    deny(m_ceg1, m_kiss, u"NAVBEKOTES"_s);
    const QStringList before = rows(m_kiss);
    ScriptedMessages msgs;
    TJogosultsagokForm d;
    open(d, m_kiss, u"Kiss Anna"_s);
    QCOMPARE(d.windowTitle(), u"Jogosultságok (Kiss Anna)"_s);
    QCOMPARE(child<QComboBox>(&d, u"CegCombo"_s)->currentText(), u"Alfa Kft"_s);
    QCOMPARE(d.AktualisCegID, m_ceg1);
    for (const auto& k : core::JogosultsagKodok()) {
        // The boxes are all checked although NAVBEKOTES is denied in this very company: that code
        // has no box, and the other two rows belong to other company ids.
        QVERIFY2(child<QCheckBox>(&d, k.kod)->isChecked(), qPrintable(k.kod));
    }
    QVERIFY(!d.Valtozott);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(rows(m_kiss), before);
    QCOMPARE(msgs.texts(), QStringList());
}

void TestJogosultsagok::deniedEntryHidesTheCompany()
{
    ScriptedMessages msgs;
    TJogosultsagokForm d;
    open(d, m_kiss, u"Kiss Anna"_s);
    // The user has no rows yet, so both boxes start checked and Space unchecks them; saving turns
    // each into one row.
    toggle(d, u"CEG_BELEPES"_s);
    toggle(d, u"KSZAMLA_TOROL"_s);
    QVERIFY(d.Valtozott);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(rows(m_kiss), (QStringList{u"%1|CEG_BELEPES"_s.arg(m_ceg1), u"%1|KSZAMLA_TOROL"_s.arg(m_ceg1)}));
    const auto choices = core::enterableCompanies(m_f->rendszer(), m_kiss);
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices[0].id, m_ceg2);
}

void TestJogosultsagok::copyFromAnotherUserAndCompany()
{
    deny(m_ceg2, m_nagy, u"PARTNER_TOROL"_s);
    deny(m_ceg2, m_nagy, u"EREDMENYKIMUTATAS_LISTANYOMTATAS"_s);
    deny(m_ceg2, m_nagy, u"NAVBEKOTES"_s); // not the editor's: not copied
    deny(m_ceg1, m_kiss, u"KONYVELES_TOROL"_s);
    ScriptedMessages msgs;
    TJogosultsagokForm d;
    open(d, m_kiss, u"Kiss Anna"_s);
    QVERIFY(!child<QCheckBox>(&d, u"KONYVELES_TOROL"_s)->isChecked());
    auto* user = child<QComboBox>(&d, u"ForrasFelhasznaloCombo"_s);
    auto* company = child<QComboBox>(&d, u"ForrasCegCombo"_s);
    QVERIFY(child<QGroupBox>(&d, u"GBAtvet"_s)->isVisible());
    user->setCurrentIndex(user->findText(u"Nagy Béla"_s));
    company->setCurrentIndex(company->findText(u"Béta Bt"_s));
    auto* atvet = child<QPushButton>(&d, u"AtvetButton"_s);
    atvet->setFocus();
    QTest::keyClick(atvet, Qt::Key_Space);
    QVERIFY(d.Valtozott);
    // The copy replaces the boxes and does not merge: KONYVELES_TOROL was denied here but not in
    // the source, so it becomes checked and its row disappears at the save.
    QVERIFY(child<QCheckBox>(&d, u"KONYVELES_TOROL"_s)->isChecked());
    QVERIFY(!child<QCheckBox>(&d, u"PARTNER_TOROL"_s)->isChecked());
    // Nothing is stored before the save.
    QCOMPARE(rows(m_kiss), QStringList{u"%1|KONYVELES_TOROL"_s.arg(m_ceg1)});
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(rows(m_kiss),
             (QStringList{u"%1|EREDMENYKIMUTATAS_LISTANYOMTATAS"_s.arg(m_ceg1), u"%1|PARTNER_TOROL"_s.arg(m_ceg1)}));
}

void TestJogosultsagok::companySwitchAfterChange_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("No drops the change") << false;
    QTest::newRow("Yes saves it first") << true;
}

void TestJogosultsagok::companySwitchAfterChange()
{
    QFETCH(bool, save);
    deny(m_ceg2, m_kiss, u"BEALLIT_SZINEK"_s);
    ScriptedMessages msgs;
    TJogosultsagokForm d;
    open(d, m_kiss, u"Kiss Anna"_s);
    toggle(d, u"JOGCIMEK_UJ"_s);
    // The answer is queued before the key press, because the question comes up while the combo
    // moves from Alfa Kft to Béta Bt with a change pending.
    save ? msgs.answerYes() : msgs.answerNo();
    auto* combo = child<QComboBox>(&d, u"CegCombo"_s);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Figyelem, az adatok megváltoztak!"_s);
    QCOMPARE(d.AktualisCegID, m_ceg2);
    QVERIFY(!d.Valtozott);
    // JOGCIMEK_UJ was unchecked for the first company; after the switch the boxes show the rows of
    // Béta Bt, where only BEALLIT_SZINEK is denied.
    QVERIFY(child<QCheckBox>(&d, u"JOGCIMEK_UJ"_s)->isChecked());
    QVERIFY(!child<QCheckBox>(&d, u"BEALLIT_SZINEK"_s)->isChecked());
    // Yes leaves two rows, the new one under the company being left; No leaves just the row
    // planted at the start.
    const QStringList expected = save ? QStringList{u"%1|JOGCIMEK_UJ"_s.arg(m_ceg1), u"%1|BEALLIT_SZINEK"_s.arg(m_ceg2)}
                                      : QStringList{u"%1|BEALLIT_SZINEK"_s.arg(m_ceg2)};
    QCOMPARE(rows(m_kiss), expected);
}

void TestJogosultsagok::singleSourcesArePresetAndTheGroupHidden()
{
    // Deleted before the form exists, so each source combo has one entry to preset. Copying would
    // then have no source but the edited user in the same company, and the group stays hidden.
    db::exec(m_f->rendszer(), u"delete from cegek where id = ?"_s, {m_ceg2});
    db::exec(m_f->rendszer(), u"delete from felhasznalok where id = ?"_s, {m_nagy});
    ScriptedMessages msgs;
    TJogosultsagokForm d;
    open(d, m_kiss, u"Kiss Anna"_s);
    auto* user = child<QComboBox>(&d, u"ForrasFelhasznaloCombo"_s);
    auto* company = child<QComboBox>(&d, u"ForrasCegCombo"_s);
    QVERIFY(!user->isEnabled());
    QVERIFY(!company->isEnabled());
    QCOMPARE(user->currentText(), u"Kiss Anna"_s);
    QCOMPARE(company->currentText(), u"Alfa Kft"_s);
    QVERIFY(!child<QGroupBox>(&d, u"GBAtvet"_s)->isVisible());
}

void TestJogosultsagok::copyNeedsBothSources()
{
    ScriptedMessages msgs;
    TJogosultsagokForm d;
    open(d, m_kiss, u"Kiss Anna"_s);
    auto* user = child<QComboBox>(&d, u"ForrasFelhasznaloCombo"_s);
    auto* company = child<QComboBox>(&d, u"ForrasCegCombo"_s);
    auto* atvet = child<QPushButton>(&d, u"AtvetButton"_s);
    // Neither combo has a selection at first. The user is checked before the company, so the first
    // click asks for the user and the second, with a user chosen, asks for the company; each
    // refusal moves the focus to the empty combo.
    QTest::mouseClick(atvet, Qt::LeftButton);
    QCOMPARE(
        msgs.texts(),
        QStringList{u"Kérem, adja meg annak a felhasználónak a nevét, akinek a jogosultságait át szeretné venni!"_s});
    QVERIFY(user->hasFocus());
    user->setCurrentIndex(0);
    QTest::mouseClick(atvet, Qt::LeftButton);
    QCOMPARE(msgs.texts().last(), u"Kérem, válassza ki azt a céget, melyből a jogosultságokat át szeretné venni!"_s);
    QVERIFY(company->hasFocus());
    QVERIFY(!d.Valtozott);
}

void TestJogosultsagok::onlyTheAdministratorSaves()
{
    // Signs in an ordinary user in place of the fixture's default, under which the other tests can
    // save.
    m_f->session().FelhasznaloID = m_nagy;
    ScriptedMessages msgs;
    QWidget opener;
    opener.setProperty("SzerkesztettFelhasznaloID", m_kiss);
    opener.setProperty("SzerkesztettFelhasznaloNev", u"Kiss Anna"_s);
    registerJogosultsagok();
    bool driven = false;
    // Set up before run(), which returns only when the dialog has closed. A failed check inside
    // returns from the lambda alone and leaves driven false, so the test cannot pass by skipping
    // these steps.
    whenModal<TJogosultsagokForm>([&](TJogosultsagokForm* d) {
        QCOMPARE(d->SzerkesztettFelhasznaloID, m_kiss);
        toggle(*d, u"KONYVELES_UJ"_s);
        QTest::keyClick(d, Qt::Key_F10);
        // The refused save leaves the dialog open, and Escape then closes it without asking about
        // the change, as the single recorded message shows.
        QVERIFY(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
        driven = true;
    });
    QVERIFY(launchers::run(launchers::Jogosultsagok, &opener));
    QVERIFY(driven);
    QCOMPARE(msgs.texts(), QStringList{u"Ezt a funkciót csak a Rendszergazda használhatja!"_s});
    QCOMPARE(rows(m_kiss), QStringList());
    launchers::remove(launchers::Jogosultsagok);
}

QTEST_MAIN(TestJogosultsagok)
#include "tst_jogosultsagok.moc"
