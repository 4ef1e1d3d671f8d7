/*
 * Drives the settings window with synthetic clicks and key strokes, then checks what its panels
 * show and what a save leaves behind. Results are read back from two stores: the company
 * database's beallitasok table through setting(), and platform::Settings through user(). A fresh
 * fixture and company database are built before each test and torn down after it. A typical test
 * seeds stored values, opens the window, presses a button on the main panel, edits fields, saves
 * with F10 and compares the stores. Where messages matter, a ScriptedMessages object records them
 * and gives the answers queued beforehand.
 */
#include "backuppaths.h"
#include "beallitasfo.h"
#include "common/amounts.h"
#include "common/colors.h"
#include "common/colorscheme.h"
#include "companyfixture.h"
#include "hooks.h"
#include "launchers.h"
#include "modaldriver.h"
#include "printing/standinprinter.h"
#include "scriptedmessages.h"
#include "settings/settings.h"
#include "typing.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Replaces the text by key strokes, because setText() would not emit textEdited and so could
// bypass code that reacts to typing. The Delete matters when text is empty: nothing is typed
// afterwards, and the field must still end up empty.
void retype(QLineEdit* e, const QString& text)
{
    // Taking the focus also ends the editing of the field that had it, so whatever hangs on
    // leaving that field runs before this one changes.
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeText(e, text);
}

// Default section for user() and the section the tests seed. The accents are part of the key, so a
// different spelling would read back as "(none)".
const QString beall = u"Beállítások"_s;

} // namespace

// Qt Test runs the private slots as tests in the order declared, with init() and cleanup() around
// each. Helpers belong in the plain private section below, or they would be taken for tests.
class TestBeallitasfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panelsOpenAndEscReturns();
    void panelChangesKeepTheWindowOnTheScreen();
    void refusedRightKeepsTheMainPanel();
    void addressPanelTypedAndSaved();
    void postalCodeHelp();
    void generalPanelKeepsWhatItCannotShow();
    void handlingPanelOddValuesAndEnterNavigation();
    void backupFolderChosenInTheDialog();
    void printerPanel();
    void colourPanel();
    void openingBalancesTypedWithQuestions();
    void navLinkThroughItsHook();

private:
    // Usable only after init() has opened the connection. QSqlDatabase is a handle, so the copy
    // returned works on the same connection.
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // Keeps three cases apart: a missing row gives "(none)", a stored null gives "NULL", and a
    // stored empty text gives an empty string. Comparing with QString() therefore passes only for
    // a row that really holds an empty text.
    QString setting(const QString& key)
    {
        const QVariant v =
            db::scalar(company(), u"select coalesce(ertek, 'NULL') from beallitasok where cim = ?"_s, {key});
        return v.isValid() ? v.toString() : u"(none)"_s;
    }
    // The fallback "(none)" shows that a key was not written, which is how a refused save is told
    // from one that stored a value.
    QString user(const QString& key, const QString& section = beall)
    {
        return platform::Settings::read(true, section, key, u"(none)"_s);
    }
    // Waits for activation because focus checks and typed keys depend on an active window. A
    // failed QVERIFY returns from this helper only, while the test is still marked as failed.
    void open(TBeallitasFoForm& w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    template <typename T>
    T* field(TBeallitasFoForm& w, const QString& name)
    {
        return child<T>(&w, name);
    }
    // Serves QPushButton only; the save, cancel and NAV buttons are QToolButtons and are looked up
    // directly. click() does nothing on a disabled button.
    void press(TBeallitasFoForm& w, const QString& button) { child<QPushButton>(&w, button)->click(); }
    // The key goes to the window, not to the focused field, so the field last typed in may still
    // have the focus when the save starts. The save has to pick up its text all the same.
    void save(TBeallitasFoForm& w) { QTest::keyClick(&w, Qt::Key_F10); }

    // Created in init() and deleted in cleanup(), ahead of m_company, because its main connection
    // is opened on that database.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
};

void TestBeallitasfo::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    // Opened under the name the fixture's data module uses, so the window's own code and company()
    // reach the same test database.
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    // Lives until the end of init(), so messages raised during the check are not counted by a
    // test's own msgs.
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company()));
    // The "E.V." in the name is relied on by addressPanelTypedAndSaved(), which expects the
    // company type to be derived from it.
    m_f->session().CegID = m_f->addCompany(u"Kovács Anna E.V."_s, u"kv_qv_nincs_ilyen"_s);
    // Tests start with Enter navigation on; handlingPanelOddValuesAndEnterNavigation() checks that
    // a save can switch it off.
    m_f->session().EnterNavigacio = true;
    common::SzinekBetoltese(m_f->session());
}

void TestBeallitasfo::cleanup()
{
    // The hooks outlive a test, and navLinkThroughItsHook() installs a lambda that refers to a
    // local variable. Clearing them here, which also happens after a failed test, keeps a later
    // test from calling into a finished one.
    launchers::setNavBekotesBeallitas({});
    core::setValosAdoszamEllenorzes({});
    // Runs after every test although only panelsOpenAndEscReturns() registers the launcher, so
    // removing one that is not there has to be harmless.
    launchers::remove(launchers::Beallitasok);
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

// The launcher runs the window modally, so the checks are queued with whenModal before run() is
// called. A failed check inside the lambda leaves only the lambda; the checked flag proves that it
// got to its end.
void TestBeallitasfo::panelsOpenAndEscReturns()
{
    registerBeallitasok();
    bool checked = false;
    whenModal<TBeallitasFoForm>([&](TBeallitasFoForm* w) {
        QCOMPARE(w->currentPanel(), w->foPanel());
        QCOMPARE(child<QLabel>(w, u"AblakFejFelirat"_s)->text(), u"Beállítások"_s);
        QVERIFY(!child<QToolButton>(w, u"MentesBtn"_s)->isVisible());
        QVERIFY(child<QToolButton>(w, u"MegseBtn"_s)->text().startsWith(u"Bezárás"_s));
        child<QPushButton>(w, u"AltBeallBtn"_s)->click();
        QCOMPARE(child<QLabel>(w, u"AblakFejFelirat"_s)->text(), u"Általános beállítások"_s);
        QVERIFY(child<QToolButton>(w, u"MentesBtn"_s)->isVisible());
        QCOMPARE(child<QToolButton>(w, u"MentesBtn"_s)->text(), u"&Mentés\n[ F10 ]"_s);
        QVERIFY(child<QToolButton>(w, u"MegseBtn"_s)->text().startsWith(u"Mégse"_s));
        QVERIFY(!child<QToolButton>(w, u"NavFeladasBtn"_s)->isVisible());
        // Esc on a panel returns to the main panel; the window cannot be closed from there.
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QCOMPARE(w->currentPanel(), w->foPanel());
        checked = true;
        // On the main panel Esc closes the window, which lets the blocked run() return.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(launchers::run(launchers::Beallitasok, nullptr));
    QVERIFY(checked);
}

void TestBeallitasfo::panelChangesKeepTheWindowOnTheScreen()
{
    ScriptedMessages msgs;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The second run opens a new window after the first was closed near the bottom edge, so a
    // position carried over from one window to the next is tested as well.
    for (int run = 0; run < 2; ++run) {
        TBeallitasFoForm w;
        open(w);
        // Gives the window system time to apply frame and position before the geometry is taken as
        // the reference.
        QTest::qWait(20);
        const QRect main = w.frameGeometry();
        QVERIFY(area.contains(main));
        // Each panel grows around the same centre and stays whole on the screen; the main
        // panel comes back at its own size and place, however often the panels change.
        for (const QString& button : {u"AltBeallBtn"_s, u"CegesBeallBtn"_s, u"KezelesBeallBtn"_s, u"AltBeallBtn"_s}) {
            // Each change keeps the centre where the whole window fits around it, and keeps
            // the window whole on the screen where it does not.
            auto change = [&](const std::function<void()>& act) {
                const QPoint before = w.frameGeometry().center();
                act();
                QTest::qWait(20);
                QVERIFY(area.contains(w.frameGeometry()));
                // Works out where the new size would lie around the old centre. On an area 1080
                // high, a panel 600 high centred at 900 would reach to about 1200, so there only
                // staying on the screen is demanded, not keeping the centre.
                QRect centred(QPoint(), w.frameGeometry().size());
                centred.moveCenter(before);
                if (area.contains(centred)) {
                    // Two pixels of slack, since halving odd and even sizes in whole numbers can
                    // shift the centre by one on each axis.
                    QVERIFY((w.frameGeometry().center() - before).manhattanLength() <= 2);
                }
            };
            change([&] { press(w, button); });
            QVERIFY(child<QToolButton>(&w, u"MentesBtn"_s)->isVisible());
            change([&] { QTest::keyClick(&w, Qt::Key_Escape); });
            // The main panel has its own size again, not the last panel's.
            QCOMPARE(w.frameGeometry().size(), main.size());
        }
        // The move puts the frame's lower edge 6 pixels above the bottom of the area: the main
        // panel still fits, but there is no room to grow downwards.
        if (run == 0) {
            // Closed low on the screen, at a place where a large panel would reach over its edge.
            w.move(area.left() + 10, area.bottom() - main.height() - 5);
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(!w.isVisible());
        }
    }
    QCOMPARE(msgs.texts(), QStringList());
}

void TestBeallitasfo::refusedRightKeepsTheMainPanel()
{
    const int u = m_f->addUser(u"bela"_s, u"jelszo"_s, u"Kovács Béla"_s);
    // A row in jogosultsagok takes a function away from one user in one company. Functions without
    // a row stay allowed, which the handling panel opening at the end confirms.
    db::exec(m_f->rendszer(),
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, ?, 'BEALLIT_SZINEK')"_s,
             {m_f->session().CegID, u});
    m_f->session().FelhasznaloID = u;
    ScriptedMessages msgs;
    TBeallitasFoForm w;
    open(w);
    press(w, u"SzinBeallBtn"_s);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].text, u"Nincs jogosultsága ehhez a funkcióhoz!"_s);
    QCOMPARE(w.currentPanel(), w.foPanel());
    press(w, u"KezelesBeallBtn"_s);
    QVERIFY(w.currentPanel() != w.foPanel());
}

void TestBeallitasfo::addressPanelTypedAndSaved()
{
    ScriptedMessages msgs;
    TBeallitasFoForm w;
    open(w);
    press(w, u"CegesBeallBtn"_s);
    // The name comes from the company record added in init(), not from beallitasok, which has no
    // entry for it in this test.
    QCOMPARE(field<QLineEdit>(w, u"EditCegNev"_s)->text(), u"Kovács Anna E.V."_s);
    // No stored type: "E.V." in the name makes a sole trader.
    auto* tipus = field<QComboBox>(w, u"ComboTipus"_s);
    QCOMPARE(tipus->currentText(), u"Egyéni vállalkozó"_s);
    QVERIFY(field<QLineEdit>(w, u"EditAdoazonosito"_s)->isVisible());
    QVERIFY(field<QCheckBox>(w, u"CBPoscim"_s)->isChecked());
    QVERIFY(!field<QLineEdit>(w, u"EditPosVaros"_s)->isEnabled());

    typeText(field<QLineEdit>(w, u"EditAdoszam"_s), u"12345676-1-42"_s);
    // Nine digits, one short of the ten required, so the first save must be refused.
    retype(field<QLineEdit>(w, u"EditAdoazonosito"_s), u"847123456"_s);
    retype(field<QLineEdit>(w, u"EditCegKozterulet"_s), u"Fő"_s);
    field<QComboBox>(w, u"EditCegKozteruletJelleg"_s)->setCurrentText(u"utca"_s);
    retype(field<QLineEdit>(w, u"EditCegHsz"_s), u"12"_s);
    // The mailing address follows the seat while the box is ticked.
    QCOMPARE(field<QLineEdit>(w, u"EditPosKozterulet"_s)->text(), u"Fő"_s);
    QCOMPARE(field<QComboBox>(w, u"EditPosKozteruletJelleg"_s)->currentText(), u"utca"_s);
    typeText(field<QLineEdit>(w, u"EditListaSor1"_s), u"Kovács Anna e.v."_s);

    save(w);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].text, u"Az adóazonosító jelnek 10 karakternek kell lennie!"_s);
    QVERIFY(field<QLineEdit>(w, u"EditAdoazonosito"_s)->hasFocus());
    // A refused save writes nothing, not even the fields that were valid.
    QCOMPARE(setting(u"CEG_ADOSZAM"_s), u"(none)"_s);

    // "Egyéb" hides the personal fields and stores them empty.
    tipus->setCurrentIndex(2);
    QVERIFY(!field<QLineEdit>(w, u"EditAdoazonosito"_s)->isVisible());
    QVERIFY(!field<QLineEdit>(w, u"EditVezeteknev"_s)->isVisible());
    // Unticking the box leaves the copied address in place as a starting point. Only the street is
    // retyped below, so the house number "12" is still saved for the mailing address.
    field<QCheckBox>(w, u"CBPoscim"_s)->click();
    QVERIFY(field<QLineEdit>(w, u"EditPosVaros"_s)->isEnabled());
    retype(field<QLineEdit>(w, u"EditPosKozterulet"_s), u"Posta"_s);
    save(w);
    // Still the one message from the first save; the second raised none.
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(w.currentPanel(), w.foPanel());
    QCOMPARE(setting(u"CEGTIPUS"_s), u"EGYEB"_s);
    QCOMPARE(setting(u"CEG_ADOSZAM"_s), u"12345676-1-42"_s);
    QCOMPARE(setting(u"CEG_ADOAZONOSITO"_s), QString());
    QCOMPARE(setting(u"CEG_KOZTERULET"_s), u"Fő"_s);
    QCOMPARE(setting(u"CEG_KOZTERULETJELLEG"_s), u"utca"_s);
    QCOMPARE(setting(u"CEG_HAZSZAM"_s), u"12"_s);
    QCOMPARE(setting(u"Levelezési cím azonos"_s), u"0"_s);
    QCOMPARE(setting(u"CEG_POSKOZTERULET"_s), u"Posta"_s);
    QCOMPARE(setting(u"CEG_POSHAZSZAM"_s), u"12"_s);
    QCOMPARE(setting(u"Lista 1.sor"_s), u"Kovács Anna e.v."_s);
    QCOMPARE(setting(u"CEG_ORSZAG"_s), u"Magyarország"_s);

    // Reopened, the panel shows what was stored.
    press(w, u"CegesBeallBtn"_s);
    QCOMPARE(tipus->currentText(), u"Egyéb"_s);
    QVERIFY(!field<QCheckBox>(w, u"CBPoscim"_s)->isChecked());
    QCOMPARE(field<QLineEdit>(w, u"EditPosKozterulet"_s)->text(), u"Posta"_s);
    // After the save this member holds the stored tax number.
    QCOMPARE(w.MentettAdoszam, u"12345676-1-42"_s);
}

void TestBeallitasfo::postalCodeHelp()
{
    // The table is reduced to one row so that the results are known. 1052 is not in it, so
    // "Budapest" has to be found without this table, while 6720 for Szeged can come from it.
    db::exec(company(), u"delete from irsz"_s);
    db::exec(company(), u"insert into irsz (irsz, varos) values ('6720', 'Szeged')"_s);
    TBeallitasFoForm w;
    open(w);
    press(w, u"CegesBeallBtn"_s);
    auto* irsz = field<QLineEdit>(w, u"EditCegIrsz"_s);
    auto* varos = field<QLineEdit>(w, u"EditCegVaros"_s);
    irsz->setFocus();
    typeText(irsz, u"1052"_s);
    // Leaving the field triggers the lookup; typing alone is not relied on.
    QTest::keyClick(irsz, Qt::Key_Tab);
    QCOMPARE(varos->text(), u"Budapest"_s);
    // A town without a code brings its code.
    retype(irsz, QString());
    // The code was emptied first because the town fills in a code only where there is none.
    retype(varos, u"Szeged"_s);
    QTest::keyClick(varos, Qt::Key_Tab);
    QCOMPARE(irsz->text(), u"6720"_s);
    // A foreign country looks nothing up.
    retype(field<QLineEdit>(w, u"EditCegOrszag"_s), u"Ausztria"_s);
    // Shaped like 1052, which gave Budapest above, so the unchanged town shows that the country
    // was taken into account.
    retype(irsz, u"1010"_s);
    QTest::keyClick(irsz, Qt::Key_Tab);
    QCOMPARE(varos->text(), u"Szeged"_s);
    // The mailing address is still tied to the seat, so it shows the same town.
    QCOMPARE(field<QLineEdit>(w, u"EditPosVaros"_s)->text(), u"Szeged"_s);
}

void TestBeallitasfo::generalPanelKeepsWhatItCannotShow()
{
    // Two values the combo boxes do not know, with different outcomes. 'x' falls back to the
    // automatic mode and the save writes AUTO over it; '2' selects nothing and the save leaves it
    // as stored. The upsert works whether or not the company database already has the rows.
    db::exec(company(),
             u"insert into beallitasok (cim, ertek) values ('Pénztár kerekítés módja', 'x'), "
             u"('45 napos ÁFA halasztás', '2') on conflict (cim) do update set ertek = excluded.ertek"_s);
    // Without a stored value the combo has to offer its default, "Pénztár".
    db::exec(company(), u"delete from beallitasok where cim = 'Alapértelmezett pénzmozgás'"_s);
    TBeallitasFoForm w;
    open(w);
    press(w, u"AltBeallBtn"_s);
    QCOMPARE(field<QComboBox>(w, u"ComboKerekitesMod"_s)->currentText(), u"Automatikus mód (rákérdezés nélkül)"_s);
    QCOMPARE(field<QComboBox>(w, u"Combo45naposAFA"_s)->currentIndex(), -1);
    auto* bp = field<QComboBox>(w, u"BPCombo"_s);
    QCOMPARE(bp->currentText(), u"Pénztár"_s);
    // Index 0 is stored as the letter B, not as the text shown.
    bp->setCurrentIndex(0);
    field<QComboBox>(w, u"ComboVTSZ"_s)->setCurrentIndex(1);
    save(w);
    QCOMPARE(w.currentPanel(), w.foPanel());
    QCOMPARE(setting(u"Alapértelmezett pénzmozgás"_s), u"B"_s);
    QCOMPARE(setting(u"Pénztár kerekítés módja"_s), u"AUTO"_s);
    QCOMPARE(setting(u"45 napos ÁFA halasztás"_s), u"2"_s);
    QCOMPARE(setting(u"VTSZ adatok rogzitese"_s), u"1"_s);
    QCOMPARE(setting(u"Szamla sorszam novelo mode"_s), u"HATUL"_s);
}

void TestBeallitasfo::handlingPanelOddValuesAndEnterNavigation()
{
    // Values outside the offered choices, each replaced by a valid one on display and then on
    // saving: 45 days becomes off and is stored as 0, 4 files become 5, and the field "x" becomes
    // DATUM.
    platform::Settings::write(true, beall, u"Mentés figyelmeztetés nap"_s, u"45"_s);
    platform::Settings::write(true, beall, u"Automatamentés max fájlok"_s, u"4"_s);
    platform::Settings::write(true, beall, u"Szűrés felajánlás mező"_s, u"x"_s);
    db::exec(company(),
             u"insert into beallitasok (cim, ertek) values ('MOUSEWHEELROUTINGCHECK', '1') "
             u"on conflict (cim) do update set ertek = excluded.ertek"_s);
    ScriptedMessages msgs;
    TBeallitasFoForm w;
    open(w);
    press(w, u"KezelesBeallBtn"_s);
    QCOMPARE(field<QComboBox>(w, u"MentesFigyelemCombo"_s)->currentText(), u"Kikapcsolva"_s);
    QCOMPARE(field<QComboBox>(w, u"ComboAutMentesFajlok"_s)->currentText(), u"Utolsó 5 mentés"_s);
    QCOMPARE(field<QComboBox>(w, u"ComboSzures"_s)->currentText(), u"Dátum"_s);
    // No path was seeded, so the default backup folder is shown and is written out by the save.
    QCOMPARE(field<QLineEdit>(w, u"EditAutMentesHelye"_s)->text(), core::automatamentesAlapUtvonal());
    QVERIFY(field<QCheckBox>(w, u"CBElutesVedelem"_s)->isChecked());
    QVERIFY(!field<QCheckBox>(w, u"CBKilepKerdes"_s)->isChecked()); // the fixture's "0"
    QVERIFY(!field<QCheckBox>(w, u"CBSzuroAblakKell"_s)->isChecked());
    QVERIFY(field<QRadioButton>(w, u"CBENTERKELL"_s)->isChecked());
    // The automatic backup switched off disables its two settings, which are still saved.
    field<QComboBox>(w, u"ComboAutMentes"_s)->setCurrentIndex(0);
    QVERIFY(!field<QComboBox>(w, u"ComboAutMentesFajlok"_s)->isEnabled());
    QVERIFY(!field<QLineEdit>(w, u"EditAutMentesHelye"_s)->isEnabled());
    field<QCheckBox>(w, u"CBSzuroAblakKell"_s)->click();
    field<QRadioButton>(w, u"CBENTERNEMKELL"_s)->click();
    save(w);
    QVERIFY(msgs.shown().isEmpty());
    QCOMPARE(user(u"Navigálás"_s), u"Tab"_s);
    QCOMPARE(user(u"Mentés figyelmeztetés nap"_s), u"0"_s);
    QCOMPARE(user(u"Automatamentés max fájlok"_s), u"5"_s);
    QCOMPARE(user(u"Automatamentés programból"_s), u"0"_s);
    QCOMPARE(user(u"Automatamentés útvonal"_s), core::automatamentesAlapUtvonal());
    QCOMPARE(user(u"Szűrés felajánlás mező"_s), u"DATUM"_s);
    QCOMPARE(user(u"Kimutatások előtt mindig legyen szűrés"_s), u"1"_s);
    QCOMPARE(user(u"Program kilépéskor üzenet"_s), u"0"_s);
    QCOMPARE(user(u"Dátum elütés védelem"_s), u"1"_s);
    QCOMPARE(setting(u"MOUSEWHEELROUTINGCHECK"_s), u"1"_s);
    // The save updates the running session too, so the new navigation applies without a restart.
    // The next step depends on that.
    QVERIFY(!m_f->session().EnterNavigacio);

    // Without Enter navigation, Enter in a field saves the panel at once.
    press(w, u"AltBeallBtn"_s);
    QTest::keyClick(field<QComboBox>(w, u"BPCombo"_s), Qt::Key_Return);
    QCOMPARE(w.currentPanel(), w.foPanel());
    QCOMPARE(setting(u"Alapértelmezett pénzmozgás"_s), u"P"_s);
}

void TestBeallitasfo::backupFolderChosenInTheDialog()
{
    QTemporaryDir folder;
    ScriptedMessages msgs;
    TBeallitasFoForm w;
    open(w);
    press(w, u"KezelesBeallBtn"_s);
    auto* helye = field<QLineEdit>(w, u"EditAutMentesHelye"_s);
    bool chosen = false;
    // Has to be queued before the click, which opens the dialog and does not return until it is
    // closed.
    whenModal<QFileDialog>([&](QFileDialog* d) {
        d->setDirectory(folder.path());
        static_cast<QDialog*>(d)->accept(); // QFileDialog's own accept takes the selection
        chosen = true;
    });
    QTest::mouseClick(helye, Qt::LeftButton);
    QVERIFY(chosen);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Információ"_s);
    QCOMPARE(helye->text(), folder.path());
    // The closed dialog had taken the activation, so the window is made active again before keys
    // are sent to it.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    save(w);
    QCOMPARE(user(u"Automatamentés útvonal"_s), folder.path());
}

void TestBeallitasfo::printerPanel()
{
    QTemporaryDir paper;
    // Replaces the machine's printers with one that has two trays, so the counts below do not
    // depend on the computer. The default entry comes on top: 2 printer items and 3 tray items.
    printing::StandInPrinters printers(
        paper.path(), {u"HP LaserJet"_s}, {{u"HP LaserJet"_s, {u"Tálca 1"_s, u"Kézi adagoló"_s}}});
    // A printer missing from the list above, a tray that does exist, and a duplex value without a
    // matching choice, which is shown as off and saved as 0.
    platform::Settings::write(true, beall, u"Nyomtató"_s, u"Régi nyomtató"_s);
    platform::Settings::write(true, beall, u"Tálca"_s, u"Kézi adagoló"_s);
    platform::Settings::write(true, beall, u"Duplex"_s, u"7"_s);
    ScriptedMessages msgs;
    TBeallitasFoForm w;
    open(w);
    press(w, u"NyomtBeallBtn"_s);
    auto* printer = field<QComboBox>(w, u"NyomtatoCombo"_s);
    QCOMPARE(printer->count(), 2);
    QCOMPARE(printer->itemText(0), u"Alapértelmezett"_s);
    QCOMPARE(printer->itemText(1), u"HP LaserJet"_s);
    // A printer that is gone selects nothing, and a save keeps it.
    QCOMPARE(printer->currentIndex(), -1);
    QCOMPARE(field<QComboBox>(w, u"ComboDuplex"_s)->currentText(), u"Kikapcsolva"_s);
    // The trays are those of the default printer while the stored one is gone.
    auto* tray = field<QComboBox>(w, u"TalcaCombo"_s);
    QCOMPARE(tray->count(), 3);
    QCOMPARE(tray->itemText(0), u"Alapértelmezett"_s);
    QCOMPARE(tray->currentText(), u"Kézi adagoló"_s);
    QCOMPARE(field<QLineEdit>(w, u"EditListaFelsoMargo"_s)->text(), u"8"_s);
    // Margins of 60 and 41, together 101, raise a question. The later pair of 50 and 50, together
    // 100, is accepted without one.
    retype(field<QLineEdit>(w, u"EditListaFelsoMargo"_s), u"60"_s);
    retype(field<QLineEdit>(w, u"EditListaAlsoMargo"_s), u"41"_s);
    // Answers are queued before the save that asks. With No the panel stays open and nothing is
    // stored.
    msgs.answerNo();
    save(w);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Figyelmeztetés"_s);
    QVERIFY(w.currentPanel() != w.foPanel());
    QCOMPARE(user(u"Margó felső"_s), u"(none)"_s);
    retype(field<QLineEdit>(w, u"EditListaFelsoMargo"_s), u"50"_s);
    retype(field<QLineEdit>(w, u"EditListaAlsoMargo"_s), u"50"_s);
    save(w);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(w.currentPanel(), w.foPanel());
    QCOMPARE(user(u"Nyomtató"_s), u"Régi nyomtató"_s);
    QCOMPARE(user(u"Margó felső"_s), u"50"_s);
    QCOMPARE(user(u"Duplex"_s), u"0"_s);
    QCOMPARE(user(u"PDF AutoEmbedFonts"_s), u"1"_s);
    QCOMPARE(user(u"Tálca"_s), u"Kézi adagoló"_s);
    const QString font = user(u"Lista font name"_s, u"Nyomtatás"_s);
    // The printouts' Palatino stands in through its substitute.
    QCOMPARE(font, u"Palatino Linotype"_s);

    press(w, u"NyomtBeallBtn"_s);
    // The first entry is stored as "Default" and not as its translated label, and is turned back
    // into the label when the panel is reopened.
    printer->setCurrentIndex(0);
    tray->setCurrentIndex(0);
    save(w);
    QCOMPARE(user(u"Nyomtató"_s), u"Default"_s);
    QCOMPARE(user(u"Tálca"_s), u"Default"_s);
    press(w, u"NyomtBeallBtn"_s);
    QCOMPARE(printer->currentText(), u"Alapértelmezett"_s);
}

void TestBeallitasfo::colourPanel()
{
    ScriptedMessages msgs;
    TBeallitasFoForm w;
    open(w);
    press(w, u"SzinBeallBtn"_s);
    auto* size = field<QLineEdit>(w, u"EditTablazatBetuMeret"_s);
    QCOMPARE(size->text(), u"8"_s);
    bool chosen = false;
    whenModal<QColorDialog>([&](QColorDialog* d) {
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
        chosen = true;
    });
    field<QPushButton>(w, u"CO_aktsor"_s)->click();
    QVERIFY(chosen);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The nearest values on either side of the accepted range of 7 to 14. Each refusal keeps the
    // panel open and returns the focus to the field.
    for (const QString& wrong : {u"6"_s, u"15"_s}) {
        retype(size, wrong);
        save(w);
        QVERIFY(!msgs.shown().isEmpty());
        QCOMPARE(msgs.shown().last().text, u"A táblázat betűméretének 7 és 14 között kell lennie!"_s);
        QVERIFY(size->hasFocus());
    }
    // An empty field becomes 0 on leaving it, and is refused.
    retype(size, QString());
    QTest::keyClick(size, Qt::Key_Tab);
    QCOMPARE(size->text(), u"0"_s);
    retype(size, u"10"_s);
    save(w);
    // One message for each wrong size; the accepted save adds none.
    QCOMPARE(msgs.shown().size(), 2);
    QCOMPARE(w.currentPanel(), w.foPanel());
    // Windows' BGR order: blue in the high byte.
    QCOMPARE(user(u"Aktuális sor"_s, u"Színek"_s), QString::number(30 * 65536 + 20 * 256 + 10));
    // Untouched on the panel, yet written by the save. In the same byte order it is 128 * 65536 +
    // 128 * 256 + 255, so red 255, green 128 and blue 128.
    QCOMPARE(user(u"Rejtett sor"_s, u"Színek"_s), u"8421631"_s);
    QCOMPARE(user(u"Táblázat betűméret"_s), u"10"_s);
    // The session takes over colour and size at once, so open tables need not wait for the
    // settings to be read again.
    QCOMPARE(m_f->session().AktualisSorSzin, QColor(10, 20, 30));
    QCOMPARE(m_f->session().RacsBetumeret, 10);

    // A colour chosen and then cancelled is not stored.
    press(w, u"SzinBeallBtn"_s);
    whenModal<QColorDialog>([&](QColorDialog* d) {
        d->setCurrentColor(Qt::red);
        d->accept();
    });
    // The colour dialog is accepted here and only the panel is cancelled, so a chosen colour must
    // stay with the panel until it is saved.
    field<QPushButton>(w, u"CO_rejtett"_s)->click();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(w.currentPanel(), w.foPanel());
    QCOMPARE(user(u"Rejtett sor"_s, u"Színek"_s), u"8421631"_s);
}

void TestBeallitasfo::openingBalancesTypedWithQuestions()
{
    // Adds a third row. The grid shows Bank, Kassza 2, Pénztár, which is not the id order used by
    // the query at the end.
    db::exec(company(), u"insert into penzintezet (megnevezes, pvagyb) values ('Kassza 2', 'P')"_s);
    ScriptedMessages msgs;
    TBeallitasFoForm w;
    open(w);
    press(w, u"NyitoEgyenlegBtn"_s);
    auto* racs = field<QTableWidget>(w, u"NyitoRacs"_s);
    QCOMPARE(racs->rowCount(), 3);
    QCOMPARE(racs->item(0, 0)->text(), u"Bank"_s);
    // Types a balance as a user would: F2 opens the cell editor, which then holds the focus, and
    // Enter commits it. Item views dispose of an editor with deleteLater(), so pending deletions
    // are carried out first; otherwise the old editor could still be around when the new one is
    // looked for.
    auto typeBalance = [&](int row, const QString& text) {
        // The editor of the last cell goes first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        racs->setCurrentCell(row, 1);
        racs->setFocus();
        QTest::keyClick(racs, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter posts the row and moves to the next one.
        QCOMPARE(racs->currentRow(), qMin(row + 1, racs->rowCount() - 1));
    };
    // Changed after the panel has opened, so the row marking has to read the session's colour when
    // the row changes.
    m_f->session().AktualisSorSzin = QColor(0xFF, 0xEE, 0x99);
    typeBalance(0, u"1234"_s);
    // The row worked on is marked in the current-row colour; the one left is not.
    QCOMPARE(racs->item(1, 0)->background().color(), QColor(0xFF, 0xEE, 0x99));
    QCOMPARE(racs->item(0, 0)->background().style(), Qt::NoBrush);
    // Row 2 is the last one, so Enter stays there: min(3, 2) is 2. Row 1 is skipped and remains 0,
    // which makes the total 1234 + 1234 = 2468.
    typeBalance(2, u"1234"_s);
    QCOMPARE(field<QLabel>(w, u"NyitoOsszesenLabel"_s)->text(), common::ForintFormazas(common::Money::forint(2468)));
    // What cannot be stored is refused, and the cell keeps its balance.
    typeBalance(1, u"100000000000"_s);
    QCOMPARE(msgs.shown().size(), 1);
    // The plain number is kept under Qt::UserRole, apart from the text displayed, so the check
    // does not depend on formatting.
    QCOMPARE(racs->item(1, 1)->data(Qt::UserRole).toString(), u"0"_s);

    msgs.clear();
    msgs.answerNo();
    save(w);
    QCOMPARE(msgs.shown().size(), 1);
    // 1234 is not a multiple of 5. Bank holds the same amount, but the single message names the
    // cash desk Pénztár.
    QVERIFY(msgs.shown()[0].text.contains(u"\"Pénztár\" nevű pénztár nyitó egyenlege nincs 5 Ft-ra kerekítve!"_s));
    QVERIFY(w.currentPanel() != w.foPanel());
    QCOMPARE(racs->currentRow(), 2);
    // The answer No holds back the whole panel, including the bank row that was not questioned.
    QCOMPARE(companyfixture::count(company(), u"select count(*) from penzintezet where nyitoegyenleg <> 0"_s), 0);
    msgs.answerYes();
    save(w);
    QCOMPARE(w.currentPanel(), w.foPanel());
    // Ordered by id, so Pénztár comes before Bank although the grid lists them the other way
    // round. Kassza 2 is left out because it is still zero.
    QCOMPARE(companyfixture::lines(company(),
                                   u"select megnevezes, nyitoegyenleg from penzintezet where nyitoegyenleg <> 0 "
                                   u"order by id"_s),
             (QStringList{u"Pénztár|1234.0000"_s, u"Bank|1234.0000"_s}));
}

void TestBeallitasfo::navLinkThroughItsHook()
{
    {
        // With no hook installed the button is visible but disabled. The block destroys this
        // window before the hook is set and a second one is opened.
        TBeallitasFoForm w;
        open(w);
        press(w, u"CegesBeallBtn"_s);
        QVERIFY(child<QToolButton>(&w, u"NavFeladasBtn"_s)->isVisible());
        QVERIFY(!child<QToolButton>(&w, u"NavFeladasBtn"_s)->isEnabled());
    }
    QString given;
    // The hook receives the tax number and the parent widget. A returned number is put into the
    // field, and given records what was passed in.
    launchers::setNavBekotesBeallitas([&](const QString& adoszam, QWidget*) -> std::optional<QString> {
        given = adoszam;
        return u"12345676-2-41"_s;
    });
    // Stands in for the tax number check and accepts only an offline, silent call with a number
    // starting with 1234. A call made with other flags would fail the test.
    core::setValosAdoszamEllenorzes(
        [](const QString& n, bool online, bool silent, bool) { return !online && silent && n.startsWith(u"1234"_s); });
    ScriptedMessages msgs;
    TBeallitasFoForm w;
    open(w);
    press(w, u"CegesBeallBtn"_s);
    auto* adoszam = field<QLineEdit>(w, u"EditAdoszam"_s);
    typeText(adoszam, u"99999999"_s);
    QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].text, u"A NAV Online Számla fiók beállítása előtt adja meg valós adószámát!"_s);
    // A number that fails the check must not get as far as the hook.
    QVERIFY(given.isEmpty());
    // The blanks have to be removed before the check as well as before the hook, since " 1234"
    // does not start with "1234".
    retype(adoszam, u" 12345676 "_s);
    QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(given, u"12345676"_s);
    QCOMPARE(adoszam->text(), u"12345676-2-41"_s);
    // The returned number also counts as the stored one, although the panel was not saved with
    // F10.
    QCOMPARE(w.MentettAdoszam, u"12345676-2-41"_s);
}

// Supplies main() with an application object. The .moc include after it is needed because a
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestBeallitasfo)
#include "tst_beallitasfo.moc"
