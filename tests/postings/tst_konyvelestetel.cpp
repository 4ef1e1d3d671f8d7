/*
 * Drives the posting line dialog as a user would, with real key presses, and checks what it shows,
 * what it warns about and what it hands back. Each test starts from a freshly connected and seeded
 * company database, fills the dialog's public fields, shows it, types, and ends by comparing
 * widget texts, messages, focus or the returned line. The dialog talks to its caller through those
 * fields: the line goes in and comes out in Tetel, and MaradekBrutto carries the gross amount
 * still to be posted. Warnings are caught by ScriptedMessages, so an empty list at the end proves
 * that nothing was shown.
 */
#include "companyfixture.h"
#include "konyvelestetel.h"
#include "launchers.h"
#include "scriptedmessages.h"
#include "settings/settings.h"
#include "tst_konyvelestetelfixture.h"
#include "typing.h"
#include "widgets/forintedit.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using namespace linefixture;

// QTest finds the private slots by name and runs init and cleanup around each test function and
// each data row, so no test sees rows or launchers left by another.
class TestKonyvelesTetel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void quickCodeNetAndF10ReturnTheLine();
    void remainderOfferedAsGross();
    // The name ties this to refusedQuickCodeIsEmptied: QTest calls it first and then runs that
    // test once for each row it adds.
    void refusedQuickCodeIsEmptied_data();
    void refusedQuickCodeIsEmptied();
    void vatOutsideTheBandKeepsTheDialogOpen();
    void reverseChargeTitleShowsTheTariffBlock();
    void changedLineShownAndEscLeavesIt();
    void copiedLineKeepsItsAmounts();
    void quickCodeLeftByF10RunsItsExitRuleFirst();
    void titleNameFirstWhenQuickCodeNotPreferred();
    void registeredPickerAndEditorGiveTheTitle();

private:
    // Goes through the fixture, so it is valid only between init and cleanup.
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // The wait matters because the tests check hasFocus, which is true only in an active window. A
    // failed QVERIFY here returns from this helper, not from the test that called it.
    void open(TKonyvelesTetelForm& d)
    {
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
    }
    static platform::ForintEdit* amount(TKonyvelesTetelForm& d, const QString& name)
    {
        return child<platform::ForintEdit>(&d, name);
    }
    // Types a quick code and leaves the box with Tab, as a user does.
    static void typeQuickCode(TKonyvelesTetelForm& d, const QString& code)
    {
        auto* gyorskod = child<QLineEdit>(&d, u"EditGyorskod"_s);
        QVERIFY(gyorskod->hasFocus());
        QTest::keyClicks(gyorskod, code);
        QTest::keyClick(gyorskod, Qt::Key_Tab);
        QCoreApplication::processEvents(); // the focus set once the exit rule's focus change is over
    }
    // Selects the whole old text first, so the typed keys replace it instead of being added to it.
    static void retype(QWidget* w, const QString& text)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, text);
    }

    // Owned here: made in init, deleted in cleanup.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
};

// The order is fixed: the fixture supplies the connection name, the connection needs the company
// database, and seed comes last because it deletes from and inserts into tables that must already
// be there.
void TestKonyvelesTetel::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    seed(company());
}

void TestKonyvelesTetel::cleanup()
{
    // The launchers outlive a test, while the lambdas registered by
    // registeredPickerAndEditorGiveTheTitle refer to its local variables. Emptying them here
    // prevents a later call into dead variables, and lets other tests rely on F3 and F2 being
    // disabled.
    launchers::setJogcimTallozo({});
    launchers::setUjJogcimSzerkeszto({});
    // The fixture holding the connection goes before the database it is connected to.
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

// The plain path for a new line: quick code, net amount, note, F10. With net 1000 and a 27% key
// the VAT is 270 and the gross 1270.
void TestKonyvelesTetel::quickCodeNetAndF10ReturnTheLine()
{
    // Declared before the dialog, so it is destroyed after it and is there for the dialog's whole
    // life.
    ScriptedMessages msgs;
    TKonyvelesTetelForm d;
    d.Irany = u"B"_s;
    d.AfaEv = 2024;
    open(d);
    QCOMPARE(d.objectName(), u"KonyvelesTetelForm"_s);
    QCOMPARE(d.windowTitle(), u"Új kontírsor rögzítése"_s);
    QCOMPARE(child<QLabel>(&d, u"LabelOszlopnev"_s)->text(), u"<Válasszon ki egy jogcímet!>"_s);
    QCOMPARE(child<QLabel>(&d, u"DBAfakod"_s)->text(), u"<Nem ÁFA-s>"_s);
    QVERIFY(!child<QGroupBox>(&d, u"GBVtsz"_s)->isVisible());
    QCOMPARE(child<QComboBox>(&d, u"DBCsop1Combo"_s)->currentText(), u"Alap"_s); // the default group

    // Typed in lower case on purpose: the box must end up with the title's own code. The seed also
    // holds a second title coded "aru" with a 0% key, so the 27% label and the Aru id below prove
    // which of the two was taken.
    typeQuickCode(d, u"aru"_s);
    QCOMPARE(child<QLineEdit>(&d, u"EditGyorskod"_s)->text(), u"ARU"_s);
    QCOMPARE(child<QLineEdit>(&d, u"EditJogcimMegnevezes"_s)->text(), u"Áru eladása"_s);
    // Compared with the table and not with a fixed text, because seed leaves a column row with
    // this id alone if there already is one.
    QCOMPARE(child<QLabel>(&d, u"LabelOszlopnev"_s)->text(),
             db::scalar(company(), u"select megnevezes from oszlopok where id = 1"_s).toString());
    QCOMPARE(child<QLabel>(&d, u"DBAfakod"_s)->text(), u"27%"_s);
    auto* netto = amount(d, u"EditNetto"_s);
    QVERIFY(netto->hasFocus());
    QTest::keyClicks(netto, u"1x0,y0q0"_s); // letters and a decimal mark are refused as typed
    QCOMPARE(netto->decimalText(), u"1000"_s);
    QTest::keyClick(netto, Qt::Key_Tab);
    QCOMPARE(amount(d, u"EditAFA"_s)->decimalText(), u"270"_s);
    QCOMPARE(amount(d, u"EditBrutto"_s)->decimalText(), u"1270"_s);
    // The surrounding spaces must be gone in the returned line.
    typeText(child<QLineEdit>(&d, u"DBMegjegyzes"_s), u"  szállítás  "_s);

    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.Tetel.jogcimkod, int(Aru));
    QCOMPARE(d.Tetel.oszlopid, 1);
    QCOMPARE(d.Tetel.afakod, int(Afa27));
    QCOMPARE(d.Tetel.netto, Money::forint(1000));
    QCOMPARE(d.Tetel.afa, Money::forint(270));
    QCOMPARE(d.Tetel.brutto, Money::forint(1270));
    QCOMPARE(d.Tetel.csoport1, int(Alap));
    QCOMPARE(d.Tetel.megjegyzes, u"szállítás"_s);
    // With the tariff block hidden, both tariff fields stay empty, not zero or an empty text.
    QVERIFY(d.Tetel.vtsz.isNull());
    QVERIFY(!d.Tetel.mennyiseg);
    // Nothing was offered at the start, so the remainder stays zero and does not become -1270.
    QVERIFY(d.MaradekBrutto.isZero());
}

// Here the gross is the fixed amount and the other two follow from it. 10000 / 1.27 rounds to
// 7874, and the VAT is the difference, 2126, so the parts always add up to the gross.
void TestKonyvelesTetel::remainderOfferedAsGross()
{
    ScriptedMessages msgs;
    TKonyvelesTetelForm d;
    d.Irany = u"B"_s;
    d.MaradekBrutto = Money::forint(10000);
    open(d);
    QCOMPARE(amount(d, u"EditBrutto"_s)->decimalText(), u"10000"_s);
    QCOMPARE(amount(d, u"EditNetto"_s)->decimalText(), u"10000"_s); // no title, no VAT yet

    typeQuickCode(d, u"ARU"_s); // the gross stays, net and VAT follow the title's key
    QCOMPARE(amount(d, u"EditNetto"_s)->decimalText(), u"7874"_s);
    QCOMPARE(amount(d, u"EditAFA"_s)->decimalText(), u"2126"_s);
    QCOMPARE(amount(d, u"EditBrutto"_s)->decimalText(), u"10000"_s);

    // Typing in the gross box works backwards again: 6000 / 1.27 rounds to 4724, leaving 1276 as
    // VAT.
    retype(amount(d, u"EditBrutto"_s), u"6000"_s);
    QTest::keyClick(amount(d, u"EditBrutto"_s), Qt::Key_Tab);
    QCOMPARE(amount(d, u"EditNetto"_s)->decimalText(), u"4724"_s);
    QCOMPARE(amount(d, u"EditAFA"_s)->decimalText(), u"1276"_s);

    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.Tetel.brutto, Money::forint(6000));
    // The accepted gross is taken off the offered one: 10000 - 6000 = 4000.
    QCOMPARE(d.MaradekBrutto, Money::forint(4000)); // what the caller offers on its next line
}

void TestKonyvelesTetel::refusedQuickCodeIsEmptied_data()
{
    QTest::addColumn<QString>("irany");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("warning");

    // Both directions are tried with a code that exists but belongs to the other one, so the
    // warning must name the direction asked for. The last row has a quote mark, which must neither
    // upset the lookup nor change in the message.
    QTest::newRow("expense title on income") << u"B"_s << u"ANY"_s << u"Csak bevétel típusú jogcímet adhat itt meg!"_s;
    QTest::newRow("income title on expense") << u"K"_s << u"ARU"_s << u"Csak kiadás típusú jogcímet adhat itt meg!"_s;
    QTest::newRow("unknown code, apostrophe as typed")
        << u"B"_s << u"X'Y"_s << u"Ilyen kóddal (X'Y) nincs jogcím a rendszerben!"_s;
}

// A refused code must leave no trace: one warning, an empty box that keeps the focus, and no title
// taken.
void TestKonyvelesTetel::refusedQuickCodeIsEmptied()
{
    QFETCH(QString, irany);
    QFETCH(QString, code);
    QFETCH(QString, warning);
    ScriptedMessages msgs;
    TKonyvelesTetelForm d;
    d.Irany = irany;
    open(d);
    typeQuickCode(d, code);
    QCOMPARE(msgs.texts(), QStringList{warning});
    QCOMPARE(msgs.shown().value(0).caption, u"Figyelmeztetés"_s);
    auto* gyorskod = child<QLineEdit>(&d, u"EditGyorskod"_s);
    QVERIFY(gyorskod->text().isEmpty());
    QVERIFY(gyorskod->hasFocus());
    QCOMPARE(child<QLabel>(&d, u"LabelOszlopnev"_s)->text(), u"<Válasszon ki egy jogcímet!>"_s);

    // Without this the first warning would still be in the list compared below.
    msgs.clear();
    // The box is empty by now, so leaving it adds no warning of its own and only the missing title
    // is reported.
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, válasszon ki egy jogcímet!"_s});
    QVERIFY(d.isVisible());
    QVERIFY(gyorskod->hasFocus());
}

// The VAT may be typed over, but only near the calculated value. For net 1000 at 27% that is 270:
// 275 is refused and 274 is accepted.
void TestKonyvelesTetel::vatOutsideTheBandKeepsTheDialogOpen()
{
    ScriptedMessages msgs;
    TKonyvelesTetelForm d;
    d.Irany = u"K"_s;
    open(d);
    typeQuickCode(d, u"ANY"_s);
    QTest::keyClicks(amount(d, u"EditNetto"_s), u"1000"_s);
    QTest::keyClick(amount(d, u"EditNetto"_s), Qt::Key_Tab);
    auto* afa = amount(d, u"EditAFA"_s);
    QVERIFY(afa->hasFocus());
    retype(afa, u"275"_s);
    // Pressed while the cursor is still in the VAT box, so the typed value has to reach the gross
    // without a Tab: 1000 + 275 = 1275.
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{u"Az ÁFA összege nem az ÁFA kulcsnak megfelelő!"_s});
    QVERIFY(d.isVisible());
    QVERIFY(afa->hasFocus());
    QCOMPARE(amount(d, u"EditBrutto"_s)->decimalText(), u"1275"_s); // gross = net + the typed VAT

    msgs.clear();
    retype(afa, u"274"_s);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.Tetel.afa, Money::forint(274));
    QCOMPARE(d.Tetel.brutto, Money::forint(1274));
}

// Walks through the checks that apply only when the tariff switch is on and the title has a
// reverse charge key. They come one at a time, tariff number before quantity, and each puts the
// focus on the field it misses.
void TestKonyvelesTetel::reverseChargeTitleShowsTheTariffBlock()
{
    // Written before the dialog exists, so the value is in place whenever the dialog reads it. The
    // seed removes this setting, so other tests run without it.
    setVtszSwitch(company(), true);
    ScriptedMessages msgs;
    TKonyvelesTetelForm d;
    d.Irany = u"K"_s;
    d.AfaEv = 2024;
    open(d);
    QVERIFY(!child<QAction>(&d, u"ActJogcimKereses"_s)->isEnabled()); // F3 and F2 wait for their windows
    QVERIFY(!child<QAction>(&d, u"ActUjJogcim"_s)->isEnabled());
    typeQuickCode(d, u"VET"_s);
    QVERIFY(child<QGroupBox>(&d, u"GBVtsz"_s)->isVisible());
    auto* hibrid = child<QCheckBox>(&d, u"CBHibridVetomag"_s);
    QVERIFY(hibrid->isVisible());
    QVERIFY(!amount(d, u"EditAFA"_s)->isEnabled());                      // reverse charge: no VAT on the line
    QCOMPARE(amount(d, u"EditBrutto"_s)->focusPolicy(), Qt::ClickFocus); // and the gross is out of the tab order
    auto* vtsz = child<QComboBox>(&d, u"ComboVTSZ"_s);
    // The seed has five tariff rows, of which only two are offered for this title.
    QCOMPARE(vtsz->count(), 2);
    auto* suly = child<QDoubleSpinBox>(&d, u"EditSuly"_s);
    QCOMPARE(suly->suffix(), u" kg"_s);

    QTest::keyClicks(amount(d, u"EditNetto"_s), u"5000"_s);
    QTest::keyClick(amount(d, u"EditNetto"_s), Qt::Key_Tab);
    QCOMPARE(amount(d, u"EditAFA"_s)->decimalText(), u"0"_s);
    QCOMPARE(amount(d, u"EditBrutto"_s)->decimalText(), u"5000"_s);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, adja meg a vámtarifaszámot!"_s});
    QVERIFY(vtsz->hasFocus());

    msgs.clear();
    // Looked up by the item's data, not its visible text; the same "1001" comes back in
    // Tetel.vtsz.
    vtsz->setCurrentIndex(vtsz->findData(u"1001"_s));
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, adja meg a tétel mennyiségét!"_s});
    QVERIFY(suly->hasFocus());

    msgs.clear();
    hibrid->setChecked(true); // seeds need no quantity; none is stored
    QVERIFY(!suly->isEnabled());
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.Tetel.afakod, int(Ford27));
    QCOMPARE(d.Tetel.vtsz, u"1001"_s);
    QVERIFY(!d.Tetel.mennyiseg);
}

// Opens an existing line for change. All its values must appear as stored, and Esc must close the
// dialog without any question or warning.
void TestKonyvelesTetel::changedLineShownAndEscLeavesIt()
{
    ScriptedMessages msgs;
    TKonyvelesTetelForm d;
    d.UjTetel = false;
    d.Irany = u"K"_s;
    d.MaradekBrutto = Money::forint(500); // offered on new lines only
    d.Tetel.jogcimkod = Anyag;
    d.Tetel.oszlopid = 5;
    d.Tetel.afakod = Afa27;
    d.Tetel.netto = Money::forint(1000);
    d.Tetel.afa = Money::forint(270);
    d.Tetel.brutto = Money::forint(1270);
    // Not the default group, so seeing "Első" proves that the stored group wins over the default.
    d.Tetel.csoport1 = Elso;
    d.Tetel.megjegyzes = u"régi"_s;
    open(d);
    QCOMPARE(d.windowTitle(), u"Kontírsor módosítása"_s);
    QCOMPARE(child<QLabel>(&d, u"AblakFejFelirat"_s)->text(), u"Kontírsor módosítása"_s);
    QCOMPARE(child<QLineEdit>(&d, u"EditGyorskod"_s)->text(), u"ANY"_s);
    QCOMPARE(amount(d, u"EditBrutto"_s)->decimalText(), u"1270"_s);
    QCOMPARE(child<QComboBox>(&d, u"DBCsop1Combo"_s)->currentText(), u"Első"_s);
    QCOMPARE(child<QLineEdit>(&d, u"DBMegjegyzes"_s)->text(), u"régi"_s);
    QTest::keyClick(&d, Qt::Key_Escape);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(!d.isVisible());
    QCOMPARE(msgs.texts(), QStringList());
}

void TestKonyvelesTetel::copiedLineKeepsItsAmounts()
{
    ScriptedMessages msgs;
    TKonyvelesTetelForm d;
    d.Masolat = true;
    d.Irany = u"K"_s;
    d.MaradekBrutto = Money::forint(500); // a copy is not offered the remainder
    d.Tetel.id = 7;
    d.Tetel.fejid = 3;
    d.Tetel.jogcimkod = Vetomag;
    d.Tetel.oszlopid = 5;
    d.Tetel.afakod = Ford27;
    // There are 10,000 units to a forint, so 12'345'000 units are 1234.5. The amount box refuses a
    // typed decimal mark, yet a fraction that came with the line must survive F10 unrounded.
    d.Tetel.netto = Money::fromUnits(12'345'000); // 1234.5 from an invoice line
    d.Tetel.brutto = Money::fromUnits(12'345'000);
    d.Tetel.csoport1 = Elso;
    d.Tetel.vtsz = u"1001"_s; // the tariff switch is off: not copied
    d.Tetel.mennyiseg = 3.0;
    open(d);
    QCOMPARE(d.windowTitle(), u"Új kontírsor rögzítése"_s);
    QCOMPARE(child<QLineEdit>(&d, u"EditGyorskod"_s)->text(), u"VET"_s);
    QCOMPARE(amount(d, u"EditBrutto"_s)->decimalText(), u"1234.5"_s);
    QVERIFY(!child<QGroupBox>(&d, u"GBVtsz"_s)->isVisible());
    // The title has a reverse charge key, but with the switch off neither tariff number nor
    // quantity is asked for.
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.Tetel.id, 0);
    QCOMPARE(d.Tetel.fejid, 0);
    QCOMPARE(d.Tetel.brutto, Money::fromUnits(12'345'000));
    QCOMPARE(d.Tetel.csoport1, int(Elso));
    QVERIFY(d.Tetel.vtsz.isNull());
    QVERIFY(!d.Tetel.mennyiseg);
    // The remainder may go below zero: 500 - 1234.5 = -734.5.
    QCOMPARE(d.MaradekBrutto, Money::forint(500) - Money::fromUnits(12'345'000));
}

// F10 does not move the focus by itself, so the dialog must apply the quick code's exit rule
// before its own checks. A good code lets the checks run; a refused one stops there.
void TestKonyvelesTetel::quickCodeLeftByF10RunsItsExitRuleFirst()
{
    ScriptedMessages msgs;
    TKonyvelesTetelForm d;
    d.Irany = u"B"_s;
    open(d);
    QTest::keyClicks(child<QLineEdit>(&d, u"EditGyorskod"_s), u"ARU"_s);
    QTest::keyClick(&d, Qt::Key_F10); // the title is taken, then the checks find no amount
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, adjon meg összeget!"_s});
    // Lets the pending focus change happen before it is checked.
    QCoreApplication::processEvents();
    QVERIFY(amount(d, u"EditNetto"_s)->hasFocus());
    // The title is written into Tetel as soon as it is taken, even though the dialog has not been
    // accepted.
    QCOMPARE(d.Tetel.jogcimkod, int(Aru));

    msgs.clear();
    child<QLineEdit>(&d, u"EditGyorskod"_s)->setFocus();
    QTest::keyClick(child<QLineEdit>(&d, u"EditGyorskod"_s), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(child<QLineEdit>(&d, u"EditGyorskod"_s), u"NINCS"_s);
    QTest::keyClick(&d, Qt::Key_F10); // one warning: the refused code, not the checks as well
    QCOMPARE(msgs.texts(), QStringList{u"Ilyen kóddal (NINCS) nincs jogcím a rendszerben!"_s});
    QVERIFY(d.isVisible());
}

void TestKonyvelesTetel::titleNameFirstWhenQuickCodeNotPreferred()
{
    // Written before the dialog is made. With "0" the cursor starts in the title name box instead
    // of the quick code box.
    platform::Settings::write(true, u"Beállítások"_s, u"Jogcímnél gyorskód preferálása"_s, u"0"_s);
    ScriptedMessages msgs;
    TKonyvelesTetelForm d;
    open(d);
    QVERIFY(child<QLineEdit>(&d, u"EditJogcimMegnevezes"_s)->hasFocus());
}

// Follows the two outside windows that can supply a title. The dialog tells them what it is
// looking for and gets back a title id, where 0 means that none was chosen.
void TestKonyvelesTetel::registeredPickerAndEditorGiveTheTitle()
{
    QList<launchers::JogcimTallozasKeres> asked;
    int chosen = Anyag;
    // Captures by reference, so changing chosen later changes the next answer, and asked records
    // each request.
    launchers::setJogcimTallozo([&](QWidget*, const launchers::JogcimTallozasKeres& k) {
        asked << k;
        return chosen;
    });
    QStringList edited;
    launchers::setUjJogcimSzerkeszto([&](QWidget*, const QString& irany) {
        edited << irany;
        return int(Vetomag); // stands for a title saved in the editor
    });
    ScriptedMessages msgs;
    TKonyvelesTetelForm d;
    d.Irany = u"K"_s;
    open(d);
    QVERIFY(child<QAction>(&d, u"ActJogcimKereses"_s)->isEnabled());
    // Pressed in the quick code box, so the search is by quick code, with no title selected yet.
    QTest::keyClick(&d, Qt::Key_F3);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].keresoMezo, u"GYORSKOD"_s);
    QCOMPARE(asked[0].kivalasztandoId, 0);
    QCOMPARE(asked[0].irany, u"K"_s);
    QCOMPARE(child<QLineEdit>(&d, u"EditGyorskod"_s)->text(), u"ANY"_s);
    QCOMPARE(d.Tetel.jogcimkod, int(Anyag));

    auto* nev = child<QLineEdit>(&d, u"EditJogcimMegnevezes"_s);
    nev->setFocus();
    chosen = 0; // the picker closed without a choice: the title stays
    // A letter typed in the name box opens the picker with that letter as the search text. It must
    // not land in the box itself, which still shows the full name afterwards.
    QTest::keyClick(nev, Qt::Key_V);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].keresoMezo, u"MEGNEVEZES"_s);
    QCOMPARE(asked[1].keresoSzoveg, u"v"_s);
    QCOMPARE(asked[1].kivalasztandoId, int(Anyag));
    QCOMPARE(nev->text(), u"Anyagvásárlás"_s);
    QTest::keyClick(nev, Qt::Key_Tab); // Tab leaves the box as ever
    QCOMPARE(asked.size(), 2);

    // The id returned by the editor is loaded like a picked one, replacing Anyag and its quick
    // code.
    QTest::keyClick(&d, Qt::Key_F2);
    QCOMPARE(edited, QStringList{u"K"_s});
    QCOMPARE(d.Tetel.jogcimkod, int(Vetomag));
    QCOMPARE(child<QLineEdit>(&d, u"EditGyorskod"_s)->text(), u"VET"_s);
    QCOMPARE(msgs.texts(), QStringList());
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestKonyvelesTetel)
#include "tst_konyvelestetel.moc"
