/*
 * Drives the title editor window with key presses and checks what it shows, which field gets the
 * focus and what reaches the database. Each test runs on its own window fixture and company
 * database, which init sets up and cleanup takes down. A test sets HivoForm, and ModositandoID
 * when it changes an existing title, before showing the form, then saves with F10 or leaves with
 * Escape. ScriptedMessages collects the message texts and supplies the answers, so an answer has
 * to be queued before the key press that raises its question.
 */
#include "companyfixture.h"
#include "jogcimbevallas.h"
#include "jogcimekszerk.h"
#include "konyvelestetel.h"
#include "launchers.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "typing.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using companyfixture::count;
using companyfixture::lines;

namespace {

// Feeds the editor's previous and next keys from a plain list. At either end it returns nullopt
// and leaves the position alone, so asking again at the end gives the same result.
class Rows final : public RegisterRows
{
public:
    QList<int> ids;
    // Index into ids of the title being edited. It has to match the form's ModositandoID when the
    // walk starts.
    int at = 0;
    std::optional<int> previous() override
    {
        if (at == 0) {
            return std::nullopt;
        }
        // Steps first, then reads: with ids {12, 13} and at 1 this returns 12 and leaves at 0.
        return ids[--at];
    }
    std::optional<int> next() override
    {
        // Comparing at + 1 covers an empty list too: 0 + 1 >= 0 ends the walk before ids is
        // indexed.
        if (at + 1 >= ids.size()) {
            return std::nullopt;
        }
        return ids[++at];
    }
};
} // namespace

class TestJogcimekSzerk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aNewTitleTypedAndSaved();
    void theFirstFailingRuleFocusesItsField();
    void aYearBoxOpensThePickerAndTheLinkIsSaved();
    void theRoundingTitleKeepsColumnAndRate();
    void aColumnChangeMovesTheLinesAfterTwoYes();
    void escAsksOnlyAfterAChange();
    void previousAndNextWalkTheRegistersRows();
    void theLineDialogsEditorTakesItsDirection();
    void aTitleDeletedMeanwhileClosesTheEditor();

private:
    // Usable only after init has opened the company connection under mainName().
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // The focus checks and key clicks that follow need an active window, so this waits for
    // activation and not just for show.
    void open(TJogcimekszerkForm& f)
    {
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
    }

    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
};

// The fixture comes first because the company connection is opened under the name its data module
// gives. The local ScriptedMessages lives only as long as the check, which keeps those messages
// out of the lists the tests examine.
void TestJogcimekSzerk::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company()));
}

// The hooks are set through free functions and would outlive the test that installed them. The
// picker hook captures a local of its test by reference, so it must be gone before the next test
// runs. The window fixture goes before m_company, because its connection is open on that database.
void TestJogcimekSzerk::cleanup()
{
    launchers::setAbevsorTallozo({});
    postings::setEAFAAdokod({});
    launchers::setUjJogcimSzerkeszto({});
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

// ModositandoID is left alone, which makes the editor open for a new title.
void TestJogcimekSzerk::aNewTitleTypedAndSaved()
{
    ScriptedMessages msgs;
    TJogcimekszerkForm f;
    f.HivoForm = postings::JogcimekForm;
    open(f);
    QCOMPARE(f.windowTitle(), u"Új jogcím rögzítése"_s);
    QVERIFY(!child<QLabel>(&f, u"InaktivLabel"_s)->isVisible());
    QVERIFY(!child<QAction>(&f, u"ActElozo"_s)->isVisible());
    auto* nev = child<QLineEdit>(&f, u"DBEditMEGNEVEZES"_s);
    QVERIFY(nev->hasFocus());
    typeText(nev, u"Bérleti díj bevétele és egy túl hosszú név, ami nem fér el"_s);
    QCOMPARE(nev->text().size(), 50); // an overlong name cannot be typed
    // Selects the whole text so that the next typing replaces it instead of adding to a full
    // field.
    QTest::keyClick(nev, Qt::Key_A, Qt::ControlModifier);
    typeText(nev, u"Bérleti díj"_s);
    typeText(child<QLineEdit>(&f, u"DBEditGYORSKOD"_s), u"BERLET12"_s);
    // The quick code holds seven characters: the eighth of "BERLET12" is not taken.
    QCOMPARE(child<QLineEdit>(&f, u"DBEditGYORSKOD"_s)->text(), u"BERLET1"_s);
    QVERIFY(child<QRadioButton>(&f, u"BevetelRadio"_s)->isChecked());
    QVERIFY(!child<QLineEdit>(&f, u"EditAbevSor2026"_s)->isEnabled()); // no VAT key, no return lines
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(msgs.shown().isEmpty());
    QVERIFY(f.MentettID > 0);
    // Values come back joined by "|". Income (B) and column 1 were never touched here, so they are
    // the defaults of a new title, and afakod 0 means no VAT key.
    QCOMPARE(
        lines(company(),
              u"select gyorskod, megnevezes, bvagyk, oszlopid, afakod from jogcimek where id = %1"_s.arg(f.MentettID)),
        QStringList{u"BERLET1|Bérleti díj|B|1|0"_s});
}

void TestJogcimekSzerk::theFirstFailingRuleFocusesItsField()
{
    ScriptedMessages msgs;
    TJogcimekszerkForm f;
    f.HivoForm = postings::JogcimekForm;
    open(f);
    typeText(child<QLineEdit>(&f, u"DBEditMEGNEVEZES"_s), u"Új bevétel"_s);
    auto* gyorskod = child<QLineEdit>(&f, u"DBEditGYORSKOD"_s);
    typeText(gyorskod, u"TEL"_s); // "tel", the phone title's
    QTest::keyClick(&f, Qt::Key_F10);
    // A refused save leaves the window open with the typed data.
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.texts(), QStringList{u"Ezt a gyorskódot már más jogcímhez hozzárendelte!"_s});
    QVERIFY(gyorskod->hasFocus());
    msgs.clear();
    auto* nev = child<QLineEdit>(&f, u"DBEditMEGNEVEZES"_s);
    nev->setFocus();
    // From here two rules fail at once: the name is blank and the quick code is still taken. Only
    // the name message may appear, which shows that the name is checked first.
    QTest::keyClick(nev, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(nev, Qt::Key_Space);
    // Moves the focus away from the name, so that finding it there after F10 proves the editor put
    // it back.
    gyorskod->setFocus();
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{u"Kérem, adja meg a jogcím nevét!"_s});
    QVERIFY(nev->hasFocus());
    QCOMPARE(nev->text(), QString()); // trimmed
    // Neither refused save stored a second row with this code.
    QCOMPARE(count(company(), u"select count(*) from jogcimek where gyorskod = 'TEL'"_s), 1);
}

void TestJogcimekSzerk::aYearBoxOpensThePickerAndTheLinkIsSaved()
{
    ScriptedMessages msgs;
    launchers::AbevsorTallozasKeres asked;
    launchers::setAbevsorTallozo([&](QWidget*, const launchers::AbevsorTallozasKeres& k) {
        asked = k;
        return std::optional<launchers::AbevsorValasztas>({13070, 0});
    });
    // Joins the first, third and fourth arguments, so the expected code can be read off directly:
    // "2026", "66" and an empty extra line give "2026:66:".
    postings::setEAFAAdokod(
        [](const QString& v, const QString&, const QString& s, const QString& e, const QString&, double, bool) {
            return v + u":"_s + s + u":"_s + e;
        });
    TJogcimekszerkForm f;
    f.HivoForm = postings::JogcimekForm;
    f.ModositandoID = 13; // "b27", expense at 27 %, with its lines of every year
    open(f);
    QCOMPARE(f.windowTitle(), u"Jogcím adatainak módosítása"_s);
    auto* box = child<QLineEdit>(&f, u"EditAbevSor2026"_s);
    QVERIFY(box->isEnabled());
    QVERIFY(box->text() != postings::NincsMegadva);
    const int before = asked.ValasztottAbevsorID;
    QCOMPARE(before, 0);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), u"<Nincs megadva>"_s);
    // Typing a digit opens the picker with that digit as the search text, and the hook's answer is
    // in the box when keyClick returns.
    QTest::keyClick(box, Qt::Key_6);
    QCOMPARE(asked.AbevVerzio, u"2026"_s);
    QCOMPARE(asked.KeresoSzoveg, u"6"_s);
    QCOMPARE(asked.KulcsSzoveg, u"27"_s);
    QCOMPARE(asked.AfakulcsID, 1);
    QCOMPARE(asked.Irany, u"K"_s);
    QCOMPARE(asked.ValasztottAbevsorID, 0); // the box was cleared
    QVERIFY(box->text().startsWith(u"66. "_s));
    QCOMPARE(f.EAFAKod2026(), u"2026:66:"_s);
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(
        lines(company(),
              u"select abevsorid, abevsoridextra from jogcimekbevallas where jogcimkod = 13 and verzio = '2026'"_s),
        QStringList{u"13070|0"_s});
    // Saving one year neither drops nor doubles the links of the others.
    QCOMPARE(count(company(), u"select count(*) from jogcimekbevallas where jogcimkod = 13"_s), 14);
}

// Title 1 is the rounding title. Its column, VAT key and direction are locked, and its name may
// change only while it still contains the required word.
void TestJogcimekSzerk::theRoundingTitleKeepsColumnAndRate()
{
    ScriptedMessages msgs;
    TJogcimekszerkForm f;
    f.HivoForm = postings::JogcimekForm;
    f.ModositandoID = 1;
    open(f);
    QVERIFY(!child<QComboBox>(&f, u"OszlopCombo"_s)->isEnabled());
    QVERIFY(!child<QComboBox>(&f, u"AfakulcsCombo"_s)->isEnabled());
    QVERIFY(!child<QRadioButton>(&f, u"KiadasRadio"_s)->isEnabled());
    auto* nev = child<QLineEdit>(&f, u"DBEditMEGNEVEZES"_s);
    QTest::keyClick(nev, Qt::Key_A, Qt::ControlModifier);
    // "Kerek" alone is not enough, the full "kerekítés" has to be in the name.
    typeText(nev, u"Kerek különbözet"_s);
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(
        msgs.texts(),
        QStringList{u"A kerekítésre vonatkozó technikai jogcím nevében kötelező a \"kerekítés\" szó használata!"_s});
    QVERIFY(nev->hasFocus());
    msgs.clear();
    QTest::keyClick(nev, Qt::Key_A, Qt::ControlModifier);
    // Passes because "Kerekítési" contains the word: a capital letter and a suffix do not matter.
    typeText(nev, u"Kerekítési eltérés"_s);
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(lines(company(), u"select megnevezes, oszlopid, afakod from jogcimek where id = 1"_s),
             QStringList{u"Kerekítési eltérés|2|0"_s});
}

void TestJogcimekSzerk::aColumnChangeMovesTheLinesAfterTwoYes()
{
    ScriptedMessages msgs;
    // One posting with a single line under title 13: net 100 in column 5, held in kiaanyag, plus
    // 27 VAT, 127 in all.
    db::execText(company(),
                 u"insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, bvagyk, "
                 "kiadas, kiaanyag, kiaafa) values (900, 'K', '2024-01-05', 'P1', 'Első', 1, 'P', 'K', 127, 100, 27); "
                 "insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) values "
                 "(900, 13, 5, 1, 100, 27, 127)"_s);
    TJogcimekszerkForm f;
    f.HivoForm = postings::JogcimekForm;
    f.ModositandoID = 13;
    open(f);
    auto* oszlop = child<QComboBox>(&f, u"OszlopCombo"_s);
    oszlop->setFocus();
    // One step down the list goes from column 5 to column 6, as the moved line shows below.
    QTest::keyClick(oszlop, Qt::Key_Down);
    const QString uj = oszlop->currentText();
    // Both questions come up while F10 is being handled, so both answers have to be waiting.
    msgs.answerYes();
    msgs.answerYes();
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(msgs.shown().size(), 2);
    QVERIFY(msgs.shown()[1].text.contains(u"\""_s + uj + u"\""_s));
    QCOMPARE(lines(company(), u"select oszlopid from konyvelestetel where fejid = 900"_s), QStringList{u"6"_s});
    // The net 100 moved from kiaanyag to kiaszolg, the VAT stayed where it was, and the posting
    // got a new row version.
    QCOMPARE(lines(company(), u"select kiaanyag, kiaszolg, kiaafa, buildno from konyveles where id = 900"_s),
             QStringList{u"0.0000|100.0000|27.0000|1"_s});
}

void TestJogcimekSzerk::escAsksOnlyAfterAChange()
{
    ScriptedMessages msgs;
    {
        TJogcimekszerkForm f;
        f.HivoForm = postings::JogcimekForm;
        f.ModositandoID = 13;
        open(f);
        QTest::keyClick(&f, Qt::Key_Escape);
        QCOMPARE(f.result(), int(QDialog::Rejected));
        // Nothing was edited, so Escape closes without a question.
        QVERIFY(msgs.shown().isEmpty());
    }
    TJogcimekszerkForm f;
    f.HivoForm = postings::JogcimekForm;
    f.ModositandoID = 13;
    open(f);
    typeText(child<QLineEdit>(&f, u"DBEditMEGNEVEZES"_s), u"x"_s);
    // No means stay: the window remains open, and the next Escape asks again.
    msgs.answerNo();
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(msgs.shown().last().text, u"Biztos benne, hogy nem menti el az adatokat?"_s);
    msgs.answerYes();
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
}

void TestJogcimekSzerk::previousAndNextWalkTheRegistersRows()
{
    ScriptedMessages msgs;
    // Declared before the form, so the rows outlive the form that is given a pointer to them.
    Rows l;
    l.ids = {12, 13};
    l.at = 1;
    TJogcimekszerkForm f;
    f.HivoForm = postings::JogcimekForm;
    f.ModositandoID = 13;
    f.setRegisterRows(&l);
    open(f);
    auto* nev = child<QLineEdit>(&f, u"DBEditMEGNEVEZES"_s);
    QVERIFY(child<QAction>(&f, u"ActKovetkezo"_s)->isVisible());
    QTest::keyClick(&f, Qt::Key_K, Qt::AltModifier); // the last row: the same title again
    QCOMPARE(f.ModositandoID, 13);
    typeText(nev, u" 2"_s);
    msgs.answerYes(); // save the change first
    // Stepping away from a changed title asks first. After Yes, title 13 is saved and only then is
    // title 12 loaded into the same window.
    QTest::keyClick(&f, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(f.ModositandoID, 12);
    QCOMPARE(nev->text(), db::scalar(company(), u"select megnevezes from jogcimek where id = 12"_s).toString());
    QCOMPARE(msgs.shown().first().text, u"Szeretné elmenteni a jogcím adait érintő változásokat?"_s);
    QVERIFY(db::scalar(company(), u"select megnevezes from jogcimek where id = 13"_s).toString().endsWith(u" 2"_s));
}

void TestJogcimekSzerk::theLineDialogsEditorTakesItsDirection()
{
    ScriptedMessages msgs;
    // Has to be set up before JogcimSzerkesztes, which returns only when its window has closed.
    // The F10 in here is what closes it.
    whenModal<TJogcimekszerkForm>([](TJogcimekszerkForm* f) {
        QVERIFY(child<QRadioButton>(f, u"KiadasRadio"_s)->isChecked());
        QCOMPARE(child<QComboBox>(f, u"OszlopCombo"_s)->currentData().toInt(), 5);
        typeText(child<QLineEdit>(f, u"DBEditMEGNEVEZES"_s), u"Sorból felvett"_s);
        QTest::keyClick(f, Qt::Key_F10);
    });
    // What the line dialog's new-title key opens.
    const int id = JogcimSzerkesztes(nullptr, postings::KonyvelesTetelForm, 0, 0, u"K"_s);
    QVERIFY(id > 0);
    // Direction K came from the caller, and with it the first expense column, 5.
    QCOMPARE(lines(company(), u"select bvagyk, oszlopid from jogcimek where id = %1"_s.arg(id)), QStringList{u"K|5"_s});
}

void TestJogcimekSzerk::aTitleDeletedMeanwhileClosesTheEditor()
{
    ScriptedMessages msgs;
    db::execText(company(), u"delete from jogcimek where id = 51"_s);
    TJogcimekszerkForm f;
    f.HivoForm = postings::JogcimekForm;
    f.ModositandoID = 51;
    // Shown directly and not through open(): this window closes by itself, so waiting for it to
    // become active could fail.
    f.show();
    QTRY_VERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(msgs.texts(), QStringList{u"A jogcímet egy másik felhasználó törölte a rendszerből!"_s});
    QCOMPARE(msgs.shown()[0].caption, u"Figyelmeztetés"_s);
}

// The tests use widgets, which need the application object this macro creates. The moc include
// below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestJogcimekSzerk)
#include "tst_jogcimekszerk.moc"
