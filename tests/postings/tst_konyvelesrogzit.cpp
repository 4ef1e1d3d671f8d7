/*
 * Drives the posting window TKonyvelesRogzitForm with simulated keys and checks both the document
 * it holds in memory and the rows it leaves in the company database. Before a test, init builds
 * the window fixture, a company database with seeded titles and the session values; tests that
 * need an earlier posting store one through the save rules. ScriptedMessages records the message
 * boxes and supplies answers, and whenModal works the line dialog. Answers and dialog handlers
 * have to be in place before the key that brings up the box or dialog, because that key press
 * returns only after the dialog has closed.
 */
#include "companyfixture.h"
#include "konyvelesmentes.h"
#include "konyvelesrogzit.h"
#include "konyvelestetel.h"
#include "launchers.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "session.h"
#include "settings/settings.h"
#include "tst_konyvelestetelfixture.h"
#include "typing.h"
#include "widgets/forintedit.h"
#include "widgets/lookupedit.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using companyfixture::lines;
using namespace linefixture;

namespace {

// Builds a line for the seeded title, with the gross summed from the two amounts given. Nothing
// checks the rate, so the caller passes a matching pair: aru(100, 27) gives a gross of 127.
postings::PostingLine aru(int netto, int afa, const QString& note = {})
{
    postings::PostingLine l;
    l.jogcimkod = Aru;
    l.oszlopid = 1;
    l.afakod = Afa27;
    l.netto = Money::forint(netto);
    l.afa = Money::forint(afa);
    l.brutto = Money::forint(netto + afa);
    l.megjegyzes = note;
    l.csoport1 = Alap;
    return l;
}

} // namespace

class TestKonyvelesRogzit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newPostingTypedAndSaved();
    void escAsksOnNewPostingOnly_data();
    void escAsksOnNewPostingOnly();
    void changeRefusedAfterAnotherSave();
    void changeNeedsTheRight();
    void autoFillFromLastPostingOfTheEvent();
    void lineDeletedAfterQuestion();
    void lineModifiedAndCopied();
    void tabIntoEmptyGridStartsTheFirstLine();
    void continuousEntryStartsTheNextPosting();
    void launcherRefusesSecondWindow();
    void sizeKeptBetweenRuns();
    void settlementOfPartlyPaidInvoice();
    void cashRoundingAtSave_data();
    void cashRoundingAtSave();
    void nextLineOffersTheRemainder();
    void directionLockedOnceALineExists();
    void typedPartnerDecidedAtSave_data();
    void typedPartnerDecidedAtSave();
    void partnerCompletedWhileItsListIsOpen();
    void partnerListShowsAnIncompleteAddress();
    void headerAndLineColumnsKeepTheirWidths();

private:
    // The fixture is made anew for the next test, so the connection is asked for at the time of
    // use and is valid only between init and cleanup.
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // Waits until the window is active, as focus checks and key presses depend on it. A failed
    // QVERIFY leaves this helper, not the calling test, which still ends up marked as failed.
    void open(TKonyvelesRogzitForm& d)
    {
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
    }
    // Back in the window once a dialog it opened is gone.
    static void reactivate(TKonyvelesRogzitForm& d)
    {
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
    }
    // A posting stored by the save rules, as an earlier session of the window would.
    int storePosting(const QString& event,
                     const QDate& date,
                     const QList<postings::PostingLine>& tetelek,
                     const QString& note = {});

    // Types the control gross and adds one line of the given gross through the line dialog.
    void typeLine(TKonyvelesRogzitForm& d, const QString& gross);

    // Owned by hand: made in init and deleted in cleanup, before the company database is released.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    // Read once per test, so that stored postings and later comparisons work from the same day.
    QDate m_today;
};

// Qt Test runs this before each test function and again before each row of a data-driven one, so
// no test sees the postings of another.
void TestKonyvelesRogzit::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    seed(company());
    // Clears the postings and sets up two places with known ids: 1 is the cash desk (P), 2 the
    // bank (B). storePosting books on id 1, and the tests expect a new window to start on it.
    db::execText(company(),
                 u"delete from konyveles; delete from konyvelestetel; delete from penzintezet; "
                 "insert into penzintezet (id, megnevezes, pvagyb, alapertelmezett) values "
                 "(1, 'Házipénztár', 'P', 'T'), (2, 'Bank', 'B', 'T')"_s);
    // The two tests of the partner list set AUTO+POPUP for themselves; writing OFF here puts the
    // mode back for the test that follows.
    platform::Settings::write(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"OFF"_s);
    m_today = QDate::currentDate();
    // The session outlives a test, so the last posting date is set again here; a new posting is
    // expected to start on this day.
    session().UtolsoKonyvelesDatum = m_today;
}

// Removes the launcher that launcherRefusesSecondWindow registers, then deletes the fixture ahead
// of the database its main connection points to.
void TestKonyvelesRogzit::cleanup()
{
    launchers::setKonyvelesRogzit({});
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

// Runs the same two steps as a save, preparation and then the final save, without a window.
// Returns the new id, or 0 when the preparation refuses the document, which is why several callers
// check for a value above 0.
int TestKonyvelesRogzit::storePosting(const QString& event,
                                      const QDate& date,
                                      const QList<postings::PostingLine>& tetelek,
                                      const QString& note)
{
    ScriptedMessages msgs;
    postings::KonyvelesDokumentum doc;
    doc.fej.datum = date;
    // The number comes from month and day: 5 March gives B-0305. Two postings of one day therefore
    // share a number.
    doc.fej.bizonylatszam = u"B-"_s + date.toString(u"MMdd"_s);
    doc.fej.megnevezes = event;
    doc.fej.megjegyzes = note;
    doc.fej.penzintezetid = 1;
    for (const auto& l : tetelek) {
        // The control gross is the sum of the lines, so the document agrees with itself: grosses
        // of 2540 and 127 give 2667.
        doc.kontrollBrutto += l.brutto;
    }
    doc.tetelek = tetelek;
    postings::KonyvelesMentesKornyezet ctx;
    ctx.db = company();
    // The last posting date follows the posting's own date, so the backdated postings some tests
    // need are not measured against today.
    ctx.UtolsoKonyvelesDatum = date;
    msgs.forgetAnswers();
    // A true result means the preparation stopped the save; nothing has been stored then.
    if (postings::AdatmentesElokeszitese(doc, ctx)) {
        return 0;
    }
    return postings::VeglegesMentes(doc, ctx).id;
}

// Follows one posting from the empty window to the stored rows. The user gives only the gross;
// 1270 at 27% has to come out as 1000 net and 270 VAT, in the line as well as in the header.
void TestKonyvelesRogzit::newPostingTypedAndSaved()
{
    // Declared before the window, so it is destroyed after it and still catches a message raised
    // while the window goes away. The other tests keep this order too.
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    open(d);
    QCOMPARE(d.objectName(), u"KonyvelesRogzitForm"_s);
    QCOMPARE(d.windowTitle(), u"Új tétel könyvelése"_s);
    // The window shows the id the next posting would get; with the table emptied that is 1.
    QCOMPARE(child<QLabel>(&d, u"IdKijelzes"_s)->text(), u"1"_s);
    QCOMPARE(child<QComboBox>(&d, u"DBPenzintezetCombo"_s)->currentText(), u"Házipénztár"_s);
    QCOMPARE(child<QLineEdit>(&d, u"DBDatum"_s)->hasFocus(), true);
    QVERIFY(!child<QAction>(&d, u"ActPartnerKereses"_s)->isEnabled()); // no partner register yet

    typeText(child<QLineEdit>(&d, u"DBSzamlaszam"_s), u"P-17"_s);
    typeText(child<QLineEdit>(&d, u"EditMegnevezes"_s), u"Áru eladás"_s);
    typeText(child<QLineEdit>(&d, u"DBMegjegyzes"_s), u"pult"_s);
    auto* kontroll = child<platform::ForintEdit>(&d, u"KontrollBrutto"_s);
    kontroll->setFocus();
    QTest::keyClicks(kontroll, u"1270"_s);
    // Leaving the field is what brings the balance text up to date: 0 at the close of the day plus
    // the 1270 just typed.
    QTest::keyClick(kontroll, Qt::Key_Tab);
    QCOMPARE(child<QLabel>(&d, u"LabelEgyenleg"_s)->text(), u"(napi záróegyenleg: 0 Ft, bevétel után: 1 270 Ft)"_s);

    // The line dialog gets the remainder of the control gross; a title is all it needs then.
    bool lineTyped = false;
    // The handler is set before Insert is pressed, since the dialog runs its own event loop inside
    // that key press. If a check in it fails, the lambda returns early, lineTyped stays false and
    // the test stops at the check after the key.
    whenModal<TKonyvelesTetelForm>([&](TKonyvelesTetelForm* t) {
        QCOMPARE(t->MaradekBrutto, Money::forint(1270));
        QCOMPARE(t->Irany, u"B"_s);
        auto* gyorskod = child<QLineEdit>(t, u"EditGyorskod"_s);
        QTest::keyClicks(gyorskod, u"ARU"_s);
        QTest::keyClick(gyorskod, Qt::Key_Tab);
        // Lets events queued by leaving the code field be handled before F10 tries to accept the
        // line.
        QCoreApplication::processEvents();
        QTest::keyClick(t, Qt::Key_F10);
        lineTyped = true;
    });
    QTest::keyClick(kontroll, Qt::Key_Insert); // the control gross's exit rule runs first
    QVERIFY(lineTyped);
    QCOMPARE(child<QLabel>(&d, u"LabelEgyenleg"_s)->text(), u"(napi záróegyenleg: 0 Ft, bevétel után: 1 270 Ft)"_s);
    QCOMPARE(d.dokumentum().tetelek.size(), 1);
    auto* grid = child<QTableView>(&d, u"TetelGrid"_s);
    QCOMPARE(grid->model()->rowCount(), 1);
    // Column 1 holds the title, 6 the gross and 7 the note; the other tests read the grid by the
    // same numbers.
    QCOMPARE(grid->model()->index(0, 1).data().toString(), u"Áru eladása"_s);
    QCOMPARE(grid->model()->index(0, 6).data().toString(), u"1 270 Ft"_s);
    QCOMPARE(child<QLabel>(&d, u"LabelOsszesen"_s)->text(), u"1 270 Ft"_s);
    // The direction belongs to the lines' titles now.
    QVERIFY(!child<QComboBox>(&d, u"BevetelKiadasCombo"_s)->isEnabled());

    // Back in the window once the line dialog is gone.
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The id of the saved posting is left in the window object after it closes, and the queries
    // below find the rows by it.
    QVERIFY(d.MentettID > 0);
    // The amounts are cast to whole numbers so that their text has no decimals, and the date is
    // compared in SQL to give a plain true. As the posting is income, bevetel, bevert and bevafa
    // repeat the gross, the net and the VAT.
    QCOMPARE(lines(company(),
                   u"select tipus, datum::date = current_date, bizonylatszam, megnevezes, megjegyzes, penzintezetid, "
                   "pvagyb, bvagyk, netto::numeric(19,0), afa::numeric(19,0), brutto::numeric(19,0), "
                   "bevetel::numeric(19,0), bevert::numeric(19,0), bevafa::numeric(19,0), sorrend, buildno "
                   "from konyveles where id = %1"_s.arg(d.MentettID)),
             QStringList{u"E|true|P-17|Áru eladás|pult|1|P|B|1000|270|1270|1270|1000|270|99999|0"_s});
    // Typing ARU alone supplied title 101, column 1, VAT code 1 and group 202, the same values the
    // invoice test writes into its own line by number.
    QCOMPARE(lines(company(),
                   u"select jogcimkod, oszlopid, afakod, netto::numeric(19,0), afa::numeric(19,0), "
                   "brutto::numeric(19,0), csoport1 from konyvelestetel where fejid = %1"_s.arg(d.MentettID)),
             QStringList{u"101|1|1|1000|270|1270|202"_s});
}

// One flag picks the case: a new posting has to ask before closing on Esc, a change has to close
// at once.
void TestKonyvelesRogzit::escAsksOnNewPostingOnly_data()
{
    QTest::addColumn<bool>("change");
    QTest::newRow("new posting") << false;
    QTest::newRow("change") << true;
}

void TestKonyvelesRogzit::escAsksOnNewPostingOnly()
{
    QFETCH(bool, change);
    // Id 0 stands for no stored posting, so the window opens empty in the first row.
    const int id = change ? storePosting(u"Bérlet"_s, m_today, {aru(100, 27)}) : 0;
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    // The two ids choose the mode. Both 0 is a new posting, both set to the same id is a change of
    // that posting, and BetoltendoID alone loads a posting as the start of a new one.
    d.ModositandoID = id;
    d.BetoltendoID = id;
    open(d);
    if (!change) {
        // The first Esc is answered No and has to leave the window open; the second is answered
        // Yes and closes it.
        msgs.answerNo();
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(msgs.texts(), QStringList{u"Biztos benne, hogy nem menti el az adatokat?"_s});
        QVERIFY(d.isVisible());
        // Forgets the first question, so the comparison after the second Esc finds exactly one.
        msgs.clear();
        msgs.answerYes();
    }
    QTest::keyClick(&d, Qt::Key_Escape);
    QCOMPARE(msgs.texts(), change ? QStringList() : QStringList{u"Biztos benne, hogy nem menti el az adatokat?"_s});
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    // Closing stored nothing: the change case still has its one earlier posting, the new one has
    // none.
    QCOMPARE(db::scalar(company(), u"select count(*) from konyveles"_s).toInt(), change ? 1 : 0);
}

// Two saves compete for one posting. The window loads it, another connection then updates it, and
// F10 has to refuse rather than overwrite the newer row.
void TestKonyvelesRogzit::changeRefusedAfterAnotherSave()
{
    const int id = storePosting(u"Bérlet"_s, m_today, {aru(100, 27)}, u"eredeti"_s);
    QVERIFY(id > 0);
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    d.ModositandoID = id;
    d.BetoltendoID = id;
    open(d);
    QCOMPARE(d.windowTitle(), u"Könyvelési tétel módosítása"_s);
    QCOMPARE(child<QLabel>(&d, u"IdKijelzes"_s)->text(), QString::number(id));
    QCOMPARE(child<QLineEdit>(&d, u"DBMegjegyzes"_s)->text(), u"eredeti"_s);

    // A separate connection plays the other user. Besides the note it raises buildno by one, so
    // the row differs from what the open window has loaded.
    QSqlDatabase other = m_company->connect(u"other"_s);
    db::exec(other, u"update konyveles set megjegyzes = 'másik', buildno = buildno + 1 where id = ?"_s, {id});

    auto* note = child<QLineEdit>(&d, u"DBMegjegyzes"_s);
    note->setFocus();
    // Selects the old note first, so that the typed text replaces it instead of being added to it.
    QTest::keyClick(note, Qt::Key_A, Qt::ControlModifier);
    typeText(note, u"saját"_s);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(),
             QStringList{u"Ezt a tételt egy másik felhasználó módosította, így a mentés nem lehetséges!"_s});
    QVERIFY(d.isVisible());
    // The other user's note is still there, so the refused save wrote nothing over it.
    QCOMPARE(db::scalar(company(), u"select megjegyzes from konyveles where id = ?"_s, {id}).toString(), u"másik"_s);
    msgs.clear();
    QTest::keyClick(&d, Qt::Key_Escape); // a change closes without the question
    QCOMPARE(msgs.texts(), QStringList());
    QVERIFY(!d.isVisible());
}

void TestKonyvelesRogzit::changeNeedsTheRight()
{
    // Stored before the right is taken away, so that preparing the posting does not depend on it.
    const int id = storePosting(u"Bérlet"_s, m_today, {aru(100, 27)}, u"eredeti"_s);
    Session& s = session();
    // The company id just has to agree with the one in the insert below, as the right is recorded
    // per company and user.
    s.CegID = 7;
    s.FelhasznaloID = m_f->addUser(u"kiss"_s, QString(), u"Kiss Anna"_s);
    // The table lists what is denied: adding this row takes the right away, and a user without a
    // row for a function is not barred from it here.
    db::exec(m_f->rendszer(),
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (7, ?, 'KONYVELES_MODOSIT')"_s,
             {s.FelhasznaloID});
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    d.ModositandoID = id;
    d.BetoltendoID = id;
    open(d);
    auto* note = child<QLineEdit>(&d, u"DBMegjegyzes"_s);
    note->setFocus();
    QTest::keyClick(note, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(note, u"tiltott"_s);
    // The window still opens and accepts typing; the right is checked on saving, and after the
    // refusal the stored note is unchanged.
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
    QVERIFY(d.isVisible());
    QCOMPARE(db::scalar(company(), u"select megjegyzes from konyveles where id = ?"_s, {id}).toString(), u"eredeti"_s);
    // No answer is queued, because closing a change asks nothing.
    d.reject();
}

// F4 copies the latest posting with the typed event name. The two stored ones differ in amounts,
// line count and note, so the result shows which was taken: 1270 would mean the older, 2540 + 127
// = 2667 means the newer.
void TestKonyvelesRogzit::autoFillFromLastPostingOfTheEvent()
{
    QVERIFY(storePosting(u"Bérlet"_s, m_today.addDays(-2), {aru(1000, 270)}, u"régi"_s) > 0);
    QVERIFY(storePosting(u"Bérlet"_s, m_today.addDays(-1), {aru(2000, 540, u"sor"_s), aru(100, 27)}, u"utolsó"_s) > 0);
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    open(d);
    auto* event = child<QLineEdit>(&d, u"EditMegnevezes"_s);
    event->setFocus();
    typeText(event, u"Nincs ilyen"_s);
    // For a name with no earlier posting F4 gives a message and leaves the document without lines.
    QTest::keyClick(&d, Qt::Key_F4);
    QCOMPARE(msgs.texts(), QStringList{u"Ilyen néven eddig még nem könyvelt gazdasági eseményt!"_s});
    QVERIFY(d.dokumentum().tetelek.isEmpty());
    msgs.clear();

    QTest::keyClick(event, Qt::Key_A, Qt::ControlModifier);
    typeText(event, u"Bérlet"_s);
    QTest::keyClick(&d, Qt::Key_F4);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(child<platform::ForintEdit>(&d, u"KontrollBrutto"_s)->decimalText(), u"2667"_s);
    // Focus lands on the control gross, the field most likely to need another amount than last
    // time.
    QVERIFY(child<platform::ForintEdit>(&d, u"KontrollBrutto"_s)->hasFocus());
    QCOMPARE(child<QLineEdit>(&d, u"DBMegjegyzes"_s)->text(), u"utolsó"_s);
    auto* grid = child<QTableView>(&d, u"TetelGrid"_s);
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 6).data().toString(), u"2 540 Ft"_s);
    QCOMPARE(grid->model()->index(0, 7).data().toString(), u"sor"_s);
    QCOMPARE(child<QLabel>(&d, u"LabelOsszesen"_s)->text(), u"2 667 Ft"_s);

    // Without amounts only the titles come, and the note stays empty.
    QTest::keyClick(&d, Qt::Key_F4, Qt::ControlModifier);
    // Two lines, not four: filling again replaces the lines already there instead of adding to
    // them.
    QCOMPARE(d.dokumentum().tetelek.size(), 2);
    QCOMPARE(d.dokumentum().tetelek[0].jogcimkod, int(Aru));
    QVERIFY(d.dokumentum().tetelek[0].brutto.isZero());
    QVERIFY(child<platform::ForintEdit>(&d, u"KontrollBrutto"_s)->isZero());
    QCOMPARE(child<QLineEdit>(&d, u"DBMegjegyzes"_s)->text(), QString());
    // Calling reject() on a posting that is not a change raises the same question as Esc, so a Yes
    // has to be waiting for it. Later tests close their windows in the same way.
    msgs.answerYes();
    d.reject();
}

// Deletes a line by Ctrl+Delete, once refused and once confirmed. The grosses 127 and 254 differ
// so that the remaining one tells which line went.
void TestKonyvelesRogzit::lineDeletedAfterQuestion()
{
    const int id = storePosting(u"Bérlet"_s, m_today, {aru(100, 27), aru(200, 54)});
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    d.BetoltendoID = id; // a copy of the stored posting
    open(d);
    auto* grid = child<QTableView>(&d, u"TetelGrid"_s);
    QCOMPARE(grid->model()->rowCount(), 2);
    grid->setFocus();
    // Makes the last row current, as the deletion works on the current line.
    QTest::keyClick(grid, Qt::Key_End);
    msgs.answerNo();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    // The caption names the title of the line about to go, so the user can see which one the
    // question is about.
    QCOMPARE(msgs.shown().last().caption, u"Törlés (Áru eladása)"_s);
    QCOMPARE(grid->model()->rowCount(), 2);
    msgs.answerYes();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    // The list was not cleared in between, so it holds the question from both attempts.
    QCOMPARE(msgs.texts(),
             (QStringList{u"Biztos benne, hogy törölni szeretné ezt a sort?"_s,
                          u"Biztos benne, hogy törölni szeretné ezt a sort?"_s}));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(d.dokumentum().tetelek[0].brutto, Money::forint(127)); // the last line went
    QCOMPARE(child<QLabel>(&d, u"LabelOsszesen"_s)->text(), u"127 Ft"_s);
    // Nothing is stored before the save.
    QCOMPARE(db::scalar(company(), u"select count(*) from konyvelestetel"_s).toInt(), 2);
    msgs.answerYes();
    d.reject();
}

// Runs the line dialog on existing lines, first to change one and then to copy one. The second
// line has a note and a gross of its own, which tells the two apart.
void TestKonyvelesRogzit::lineModifiedAndCopied()
{
    const int id = storePosting(u"Bérlet"_s, m_today, {aru(100, 27), aru(200, 54, u"második"_s)});
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    d.BetoltendoID = id;
    open(d);
    auto* grid = child<QTableView>(&d, u"TetelGrid"_s);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End);

    // Enter modifies the current line: the dialog gets it and its answer replaces it.
    bool modified = false;
    whenModal<TKonyvelesTetelForm>([&](TKonyvelesTetelForm* t) {
        // The same dialog serves new and existing lines; UjTetel says which, and Tetel carries the
        // line it starts from.
        QVERIFY(!t->UjTetel);
        QCOMPARE(t->Tetel.brutto, Money::forint(254));
        auto* note = child<QLineEdit>(t, u"DBMegjegyzes"_s);
        note->setFocus();
        QTest::keyClick(note, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(note, u"uj"_s);
        QTest::keyClick(t, Qt::Key_F10);
        modified = true;
    });
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(modified);
    QCOMPARE(d.dokumentum().tetelek.size(), 2);
    // The changed line keeps its place as the second one, and the count stays at two.
    QCOMPARE(d.dokumentum().tetelek[1].megjegyzes, u"uj"_s);
    QCOMPARE(grid->model()->index(1, 7).data().toString(), u"uj"_s);

    // Ctrl+Ins offers the current line as the new one's start.
    reactivate(d);
    grid->setFocus();
    // Moves to the first line, so the copy starts from 127 and not from the 254 just edited.
    QTest::keyClick(grid, Qt::Key_Home);
    bool copied = false;
    whenModal<TKonyvelesTetelForm>([&](TKonyvelesTetelForm* t) {
        QVERIFY(t->UjTetel);
        QVERIFY(t->Masolat);
        // A copy arrives complete, amounts included, so F10 accepts it with nothing typed.
        QCOMPARE(t->Tetel.brutto, Money::forint(127));
        QTest::keyClick(t, Qt::Key_F10);
        copied = true;
    });
    QTest::keyClick(grid, Qt::Key_Insert, Qt::ControlModifier);
    QVERIFY(copied);
    QCOMPARE(d.dokumentum().tetelek.size(), 3);
    QCOMPARE(d.dokumentum().tetelek[2].brutto, Money::forint(127));
    // The copy has no id of its own yet; carrying over the id of its source would tie two lines to
    // one stored row.
    QCOMPARE(d.dokumentum().tetelek[2].id, 0);
    // 127 + 254 + 127 = 508: the copy is added to the total and the changed note leaves the
    // amounts alone.
    QCOMPARE(child<QLabel>(&d, u"LabelOsszesen"_s)->text(), u"508 Ft"_s);
    QCOMPARE(msgs.texts(), QStringList());
    msgs.answerYes();
    d.reject();
}

// Entering an empty grid by Tab opens the line dialog without a further key. Esc in that dialog
// must leave the document with no line at all.
void TestKonyvelesRogzit::tabIntoEmptyGridStartsTheFirstLine()
{
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    open(d);
    bool opened = false;
    whenModal<TKonyvelesTetelForm>([&](TKonyvelesTetelForm* t) {
        QVERIFY(t->UjTetel);
        opened = true;
        QTest::keyClick(t, Qt::Key_Escape);
    });
    auto* kontroll = child<platform::ForintEdit>(&d, u"KontrollBrutto"_s);
    kontroll->setFocus();
    QTest::keyClick(kontroll, Qt::Key_Tab);
    // The focus is already in the grid at this point, while the dialog opens from the event loop
    // run by the next statement.
    QVERIFY(child<QTableView>(&d, u"TetelGrid"_s)->hasFocus());
    QCoreApplication::processEvents(); // the line dialog runs its own loop until it closes
    QVERIFY(opened);
    QVERIFY(d.dokumentum().tetelek.isEmpty());
    msgs.answerYes();
    d.reject();
}

// With FolyamatosRogzites set, F10 saves the posting and empties the same window for the next one
// instead of closing it. F4 supplies the line and amounts, so no line dialog is needed.
void TestKonyvelesRogzit::continuousEntryStartsTheNextPosting()
{
    QVERIFY(storePosting(u"Bérlet"_s, m_today.addDays(-1), {aru(1000, 270)}) > 0);
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    d.FolyamatosRogzites = true;
    open(d);
    typeText(child<QLineEdit>(&d, u"DBSzamlaszam"_s), u"F-1"_s);
    auto* event = child<QLineEdit>(&d, u"EditMegnevezes"_s);
    event->setFocus();
    typeText(event, u"Bérlet"_s);
    QTest::keyClick(&d, Qt::Key_F4);
    msgs.forgetAnswers();
    QTest::keyClick(&d, Qt::Key_F10);
    QVERIFY(d.isVisible()); // the window stays for the next posting
    // MentettID holds the posting just saved, while the fields already belong to the next one; the
    // id on display is therefore one higher.
    QVERIFY(d.MentettID > 0);
    QCOMPARE(db::scalar(company(), u"select count(*) from konyveles where bizonylatszam = 'F-1'"_s).toInt(), 1);
    QCOMPARE(d.windowTitle(), u"Új tétel könyvelése"_s);
    QVERIFY(d.dokumentum().tetelek.isEmpty());
    QCOMPARE(child<QLineEdit>(&d, u"DBSzamlaszam"_s)->text(), QString());
    QCOMPARE(child<QLabel>(&d, u"IdKijelzes"_s)->text(), QString::number(d.MentettID + 1));
    QCOMPARE(d.dokumentum().fej.datum, m_today);
    msgs.clear();
    // The fresh posting counts as unsaved even though nothing has been typed in it, so Esc asks
    // again.
    msgs.answerYes();
    QTest::keyClick(&d, Qt::Key_Escape);
    QCOMPARE(msgs.texts(), QStringList{u"Biztos benne, hogy nem menti el az adatokat?"_s});
    // The result belongs to the last, abandoned posting. Rejected does not mean that nothing was
    // saved while the window was open.
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

// With one posting window open, the launcher has to return 0 and name the open window in its
// message instead of showing another.
void TestKonyvelesRogzit::launcherRefusesSecondWindow()
{
    // Tests that build the window directly have no need of the launcher; this one has to register
    // it first, and cleanup takes it out again.
    registerKonyvelesRogzit();
    ScriptedMessages msgs;
    TKonyvelesRogzitForm first;
    open(first);
    QCOMPARE(launchers::konyvelesRogzit()(0, 0, QString(), u"MainForm"_s), 0);
    QCOMPARE(msgs.texts(),
             QStringList{u"Ez a funkció jelenleg nem használható, mert a(z) \"Új tétel könyvelése\" ablak a háttérben "
                         "nyitva van!"_s});
    msgs.answerYes();
    first.reject();
}

// The first window opens a change and the second a new posting, so the test also shows that both
// modes share one stored size, and that closing by Esc is enough to keep it.
void TestKonyvelesRogzit::sizeKeptBetweenRuns()
{
    ScriptedMessages msgs;
    const QSize size(790, 640); // within the test screen: a restored size is kept on the screen
    {
        TKonyvelesRogzitForm d;
        d.ModositandoID = storePosting(u"Bérlet"_s, m_today, {aru(100, 27)});
        d.BetoltendoID = d.ModositandoID;
        open(d);
        d.resize(size);
        QTest::keyClick(&d, Qt::Key_Escape); // a change closes without asking
        QVERIFY(!d.isVisible());
    }
    TKonyvelesRogzitForm again;
    open(again);
    QCOMPARE(again.size(), size);
    msgs.answerYes();
    QTest::keyClick(&again, Qt::Key_Escape);
}

// Expects the control gross to be filled in and the focus to be somewhere in the window. The gross
// should use up the remainder: with less, the dialog would go on with another line and Insert
// would not return, as no handler waits for that one.
void TestKonyvelesRogzit::typeLine(TKonyvelesRogzitForm& d, const QString& gross)
{
    bool typed = false;
    whenModal<TKonyvelesTetelForm>([&](TKonyvelesTetelForm* t) {
        auto* gyorskod = child<QLineEdit>(t, u"EditGyorskod"_s);
        QTest::keyClicks(gyorskod, u"ARU"_s);
        QTest::keyClick(gyorskod, Qt::Key_Tab);
        QCoreApplication::processEvents();
        auto* brutto = child<platform::ForintEdit>(t, u"EditBrutto"_s);
        brutto->setFocus();
        // The field already holds the offered remainder; selecting it lets the typed gross replace
        // it.
        QTest::keyClick(brutto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(brutto, gross);
        // Leaves the amount field first, so that what it does on exit is done before F10 accepts
        // the line.
        QTest::keyClick(brutto, Qt::Key_Tab);
        QTest::keyClick(t, Qt::Key_F10);
        typed = true;
    });
    // Ins from the field in focus, so its exit rule runs first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    QVERIFY(typed);
    reactivate(d);
}

void TestKonyvelesRogzit::settlementOfPartlyPaidInvoice()
{
    db::execText(company(),
                 u"delete from szamla; delete from szamlatetel; delete from ugyfel; delete from fizmod; "
                 "insert into fizmod (id, megnevezes, kp) values (2, 'Átutalás', null); "
                 "insert into ugyfel (id, szlanev) values (9, 'Kovács és Társa Kft.')"_s);
    const int invoice =
        db::scalar(company(),
                   u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod, "
                   "netto, afa, brutto, kiegyenlitve) values ('K', 9, 'SZ-17', current_date, current_date, "
                   "current_date + 8, 2, 7874, 2126, 10000, 4000) returning id"_s)
            .toInt();
    db::exec(company(),
             u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, csoport1) "
             "values (?, 101, 1, 1, 7874, 2126, 10000, 202)"_s,
             {invoice});
    // The 4000 already paid is an earlier posting paired with the invoice.
    const int earlier = storePosting(u"Előleg"_s, m_today, {aru(3150, 850)});
    QVERIFY(earlier > 0);
    // The link is written afterwards, because storePosting knows nothing of invoices. Its gross of
    // 3150 + 850 = 4000 agrees with the paid amount on the invoice.
    db::exec(company(), u"update konyveles set szamlaid = ?, ugyfelid = 9 where id = ?"_s, {invoice, earlier});
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    d.ModositandoID = 0;
    d.BetoltendoID = invoice;
    // In this mode BetoltendoID is the id of an invoice, not of a posting.
    d.RogzitesMod = u"SZAMLA"_s;
    open(d);
    // An unexpected message would otherwise show up just as a failed condition; this way its text
    // gets into the test report.
    QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    QCOMPARE(child<platform::ForintEdit>(&d, u"KontrollBrutto"_s)->decimalText(), u"6000"_s);
    auto* grid = child<QTableView>(&d, u"TetelGrid"_s);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(d.dokumentum().tetelek[0].netto, Money::forint(4724));
    QCOMPARE(d.dokumentum().tetelek[0].afa, Money::forint(1276));

    // Nothing is typed before saving: the invoice has to supply the header, the partner and the
    // line.
    QTest::keyClick(&d, Qt::Key_F10);
    QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(d.MentettID > 0);
    QCOMPARE(lines(company(),
                   u"select szamlaid, ugyfelid, brutto::numeric(19,0) from konyveles where id = %1"_s.arg(d.MentettID)),
             QStringList{u"%1|9|6000"_s.arg(invoice)});
    QCOMPARE(lines(company(),
                   u"select jogcimkod, afakod, netto::numeric(19,0), afa::numeric(19,0), brutto::numeric(19,0) "
                   "from konyvelestetel where fejid = %1"_s.arg(d.MentettID)),
             QStringList{u"101|1|4724|1276|6000"_s});
    // The save also updates the invoice: 4000 + 6000 = 10000, fully settled.
    QCOMPARE(
        db::scalar(company(), u"select kiegyenlitve::numeric(19,0) from szamla where id = ?"_s, {invoice}).toString(),
        u"10000"_s);
}

// The total goes to the nearest 5 forints: 1003 needs a line of 2 to reach 1005, 1001 a line of -1
// to reach 1000. The last row declines the rounding and keeps 1003.
void TestKonyvelesRogzit::cashRoundingAtSave_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("answerNo");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("added"); // title|column|gross of the rounding line, empty: none
    QTest::addColumn<QString>("total");

    QTest::newRow("AUTO 1003 up to 1005") << u"AUTO"_s << false << u"1003"_s << u"1|2|2"_s << u"1005"_s;
    // Rounding down uses the same income title 1 with a negative gross; it does not switch to the
    // expense title 2.
    QTest::newRow("AUTO 1001 down to 1000") << u"AUTO"_s << false << u"1001"_s << u"1|2|-1"_s << u"1000"_s;
    QTest::newRow("KÉRDÉSKELL answered No") << u"KÉRDÉSKELL"_s << true << u"1003"_s << QString() << u"1003"_s;
}

void TestKonyvelesRogzit::cashRoundingAtSave()
{
    QFETCH(QString, mode);
    QFETCH(bool, answerNo);
    QFETCH(QString, gross);
    QFETCH(QString, added);
    QFETCH(QString, total);
    // The titles the rounding line can be booked on, one for each direction. Their ids and columns
    // come back in the expected rows.
    db::execText(company(),
                 u"insert into jogcimek (id, megnevezes, bvagyk, oszlopid) values (1, 'Kerekítés bevétel', 'B', 2), "
                 "(2, 'Kerekítés kiadás', 'K', 9)"_s);
    // Works whether or not the setting has a row already.
    db::exec(company(),
             u"insert into beallitasok (cim, ertek) values ('Pénztár kerekítés módja', ?) "
             "on conflict (cim) do update set ertek = excluded.ertek"_s,
             {mode});
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    open(d);
    // The case is about cash, so the posting has to be on the cash desk, the place a new window
    // starts with.
    QCOMPARE(child<QComboBox>(&d, u"DBPenzintezetCombo"_s)->currentText(), u"Házipénztár"_s);
    typeText(child<QLineEdit>(&d, u"DBSzamlaszam"_s), u"P-1"_s);
    typeText(child<QLineEdit>(&d, u"EditMegnevezes"_s), u"Eladás"_s);
    auto* kontroll = child<platform::ForintEdit>(&d, u"KontrollBrutto"_s);
    kontroll->setFocus();
    QTest::keyClicks(kontroll, gross);
    typeLine(d, gross);
    QCOMPARE(d.dokumentum().tetelek.size(), 1);

    // Only the asking mode needs an answer; in AUTO the message list has to stay empty.
    if (answerNo) {
        msgs.answerNo();
    }
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(),
             answerNo ? QStringList{u"Szeretné, hogy a program elvégezze az 5 Ft-os kerekítés kontírozását?"_s}
                      : QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(d.MentettID > 0);
    // The typed line comes first and the rounding line, if there is one, after it, matching the
    // order by id in the query.
    QStringList expected{u"101|1|"_s + gross};
    if (!added.isEmpty()) {
        expected.append(added);
    }
    QCOMPARE(lines(company(),
                   u"select jogcimkod, oszlopid, brutto::numeric(19,0) from konyvelestetel where fejid = %1 "
                   "order by id"_s.arg(d.MentettID)),
             expected);
    // The header is stored with the rounded gross, not with the control gross that was typed.
    QCOMPARE(
        db::scalar(company(), u"select brutto::numeric(19,0) from konyveles where id = ?"_s, {d.MentettID}).toString(),
        total);
}

// A line smaller than the remainder makes the dialog continue with another new line. The
// remainders offered run 10000, then 10000 - 6000 = 4000, then 4000 - 3000 = 1000.
void TestKonyvelesRogzit::nextLineOffersTheRemainder()
{
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    open(d);
    auto* kontroll = child<platform::ForintEdit>(&d, u"KontrollBrutto"_s);
    kontroll->setFocus();
    QTest::keyClicks(kontroll, u"10000"_s);

    // 6000 of 10000 saved: the dialog goes on with a new line of 4000; 3000 of it saved: it
    // goes on with 1000, which Esc gives up; the saved lines stay.
    QList<Money> offered;
    auto typeGross = [&](TKonyvelesTetelForm* t, const QString& gross) {
        QVERIFY(t->UjTetel);
        // Has to be read before the amount is overwritten further down, as this is the offer being
        // tested.
        offered.append(Money::fromDecimalText(child<platform::ForintEdit>(t, u"EditBrutto"_s)->decimalText()));
        auto* gyorskod = child<QLineEdit>(t, u"EditGyorskod"_s);
        QTest::keyClicks(gyorskod, u"ARU"_s);
        QTest::keyClick(gyorskod, Qt::Key_Tab);
        QCoreApplication::processEvents();
        auto* brutto = child<platform::ForintEdit>(t, u"EditBrutto"_s);
        brutto->setFocus();
        QTest::keyClick(brutto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(brutto, gross);
        QTest::keyClick(brutto, Qt::Key_Tab);
        QTest::keyClick(t, Qt::Key_F10);
    };
    // The handlers are nested because the dialogs follow one another within a single Insert. Each
    // sets the next before it returns; there is no moment in between when the test itself has
    // control.
    whenModal<TKonyvelesTetelForm>([&](TKonyvelesTetelForm* t) {
        typeGross(t, u"6000"_s);
        whenModal<TKonyvelesTetelForm>([&](TKonyvelesTetelForm* t2) {
            typeGross(t2, u"3000"_s);
            whenModal<TKonyvelesTetelForm>([&](TKonyvelesTetelForm* t3) {
                // The last dialog types nothing, so it notes its offer itself instead of going
                // through typeGross.
                offered.append(Money::fromDecimalText(child<platform::ForintEdit>(t3, u"EditBrutto"_s)->decimalText()));
                QCOMPARE(t3->MaradekBrutto, Money::forint(1000));
                QTest::keyClick(t3, Qt::Key_Escape);
            });
        });
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    // Three entries in this order also prove that three dialogs came up, so no separate flags are
    // kept.
    QCOMPARE(offered, (QList<Money>{Money::forint(10000), Money::forint(4000), Money::forint(1000)}));
    QCOMPARE(d.dokumentum().tetelek.size(), 2);
    QCOMPARE(d.dokumentum().tetelek[0].brutto, Money::forint(6000));
    QCOMPARE(d.dokumentum().tetelek[1].brutto, Money::forint(3000));
    QCOMPARE(child<QTableView>(&d, u"TetelGrid"_s)->model()->rowCount(), 2);
    msgs.answerYes();
    d.reject();
}

// Titles belong to income or expense, so changing the direction under an existing line would
// contradict its title. The box has to be open before the first line and locked after it.
void TestKonyvelesRogzit::directionLockedOnceALineExists()
{
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    open(d);
    auto* irany = child<QComboBox>(&d, u"BevetelKiadasCombo"_s);
    QVERIFY(irany->isEnabled());
    auto* kontroll = child<platform::ForintEdit>(&d, u"KontrollBrutto"_s);
    kontroll->setFocus();
    QTest::keyClicks(kontroll, u"500"_s);
    typeLine(d, u"500"_s);
    QCOMPARE(d.dokumentum().tetelek.size(), 1);
    QVERIFY(!irany->isEnabled());
    msgs.answerYes();
    d.reject();
}

// Types the way a user does, with keys going to whatever has the focus or to the open list. The
// danger is a completed name that ends up as a new partner, or text that lands in the wrong field.
void TestKonyvelesRogzit::partnerCompletedWhileItsListIsOpen()
{
    db::execText(company(),
                 u"delete from ugyfel; insert into ugyfel (szlanev, szlairsz, szlavaros, szlacim) values "
                 "('Minta Bt.', '1011', 'Budapest', 'Fő utca 1.'), ('Kovács Kft.', '9021', 'Győr', 'Kapu u. 2.')"_s);
    // This and the Enter setting are in place before the window is made, so it starts with both.
    platform::Settings::write(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"AUTO+POPUP"_s);
    session().EnterNavigacio = true;
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    open(d);
    typeText(child<QLineEdit>(&d, u"DBSzamlaszam"_s), u"P-2"_s);
    auto* partner = child<platform::LookupEdit>(&d, u"KiirUgyfelnev"_s);
    partner->setFocus();

    // The first key opens the list, the next ones go to it: the completion stays the
    // selected rest of the name, so typing on replaces it.
    userTypes(u"Min"_s);
    QVERIFY(partner->isPopupVisible());
    QCOMPARE(partner->text(), u"Minta Bt."_s);
    // Three letters typed, the remaining six characters filled in and selected; the next key
    // therefore replaces the guess.
    QCOMPARE(partner->selectedText(), u"ta Bt."_s);
    userTypes(u"ta Bt."_s);
    QCOMPARE(partner->text(), u"Minta Bt."_s);

    // One Enter takes the partner from the list and moves on to the event name.
    userPresses(Qt::Key_Return);
    QVERIFY(!partner->isPopupVisible());
    auto* esemeny = child<platform::LookupEdit>(&d, u"EditMegnevezes"_s);
    QCOMPARE(QApplication::focusWidget(), esemeny);

    // The company has no event names yet: a new name opens no empty list, and one Enter
    // moves on, so the note lands in its own box.
    userTypes(u"Áru eladás"_s);
    QVERIFY(!esemeny->isPopupVisible());
    userPresses(Qt::Key_Return);
    userTypes(u"pult"_s);
    QCOMPARE(esemeny->text(), u"Áru eladás"_s);
    QCOMPARE(child<QLineEdit>(&d, u"DBMegjegyzes"_s)->text(), u"pult"_s);

    // From here on the fields are set directly; the posting just has to be completed so that the
    // saved partner can be checked.
    auto* kontroll = child<platform::ForintEdit>(&d, u"KontrollBrutto"_s);
    kontroll->setFocus();
    QTest::keyClicks(kontroll, u"500"_s);
    typeLine(d, u"500"_s);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList());
    QVERIFY(d.MentettID > 0);
    // No partner made from a name nobody typed: the posting has the listed one.
    QCOMPARE(lines(company(), u"select szlanev from ugyfel order by id"_s),
             (QStringList{u"Minta Bt."_s, u"Kovács Kft."_s}));
    QCOMPARE(lines(company(),
                   u"select u.szlanev from konyveles k join ugyfel u on u.id = k.ugyfelid where k.id = %1"_s.arg(
                       d.MentettID)),
             QStringList{u"Minta Bt."_s});
}

// The partner has no postal code, so that column is null. In SQL, text joined to a null with ||
// becomes null, which is how a missing part could blank the whole address.
void TestKonyvelesRogzit::partnerListShowsAnIncompleteAddress()
{
    db::execText(company(),
                 u"delete from ugyfel; insert into ugyfel (szlanev, szlavaros, szlacim) values "
                 "('Minta Bt.', 'Budapest', 'Fő utca 1.')"_s);
    platform::Settings::write(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"AUTO+POPUP"_s);
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    open(d);
    auto* partner = child<platform::LookupEdit>(&d, u"KiirUgyfelnev"_s);
    partner->setFocus();
    userTypes(u"Min"_s);
    QVERIFY(partner->isPopupVisible());
    // The list is a popup of its own and not found by name in the window; asking the application
    // for the active popup also proves that it is on screen.
    auto* list = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget());
    QVERIFY(list);
    // Without a postal code the town and the street are still shown.
    QCOMPARE(list->model()->index(0, 2).data().toString().trimmed(), u"Budapest Fő utca 1."_s);
    // Closes the list before the window, since an open popup takes the input first.
    partner->hidePopup();
    msgs.answerYes();
    d.reject();
}

// The first pass widens a column and tests the header layout, the second looks whether the width
// came back. The first window is destroyed at the end of its pass without Esc or F10, so that
// alone has to be enough to store the width.
void TestKonyvelesRogzit::headerAndLineColumnsKeepTheirWidths()
{
    ScriptedMessages msgs;
    int widened = 0;
    for (int opening = 1; opening <= 2; ++opening) {
        TKonyvelesRogzitForm d;
        open(d);
        auto* grid = child<QTableView>(&d, u"TetelGrid"_s);
        QHeaderView* h = grid->horizontalHeader();
        int rate = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            // Finds the VAT rate column by its title, so the test does not depend on where the
            // column stands.
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == u"ÁFA%"_s) {
                rate = c;
            }
        }
        QVERIFY(rate >= 0);
        if (opening == 1) {
            // The title of a three-character column is not cut.
            QVERIFY(h->sectionSize(rate) >= h->sectionSizeHint(rate));
            // Far more than the tolerance used in the second pass, so a default width could not be
            // mistaken for the stored one.
            widened = h->sectionSize(rate) + 60;
            h->resizeSection(rate, widened);
        } else {
            // A difference of up to one average character is accepted, so the width need not
            // return to the exact pixel.
            QVERIFY(qAbs(h->sectionSize(rate) - widened) <= grid->fontMetrics().averageCharWidth());
        }
        if (opening == 2) {
            break;
        }

        // A longer balance text moves no field of the header, in the narrowest window too.
        auto* szamlaszam = child<QLineEdit>(&d, u"DBSzamlaszam"_s);
        d.resize(d.minimumSizeHint().width(), 700);
        // Settled: the same width twice in a row.
        for (int before = -1; before != szamlaszam->width();) {
            before = szamlaszam->width();
            QTest::qWait(50);
        }
        auto* partner = child<QLineEdit>(&d, u"KiirUgyfelnev"_s);
        const int numberWidth = szamlaszam->width();

        const int partnerWidth = partner->width();
        auto* egyenleg = child<QLabel>(&d, u"LabelEgyenleg"_s);
        const qsizetype shortText = egyenleg->text().size();
        auto* kontroll = child<platform::ForintEdit>(&d, u"KontrollBrutto"_s);
        kontroll->setFocus();
        // A twelve-digit amount makes the balance text far longer, which is what might push the
        // fields aside.
        QTest::keyClicks(kontroll, u"123456789012"_s);
        child<QLineEdit>(&d, u"DBMegjegyzes"_s)->setFocus(); // not into the empty grid, which starts a line
        QVERIFY(egyenleg->text().size() > shortText + 10);
        // Gives the layout time to react; comparing at once could pass before anything had moved.
        QTest::qWait(100);
        QCOMPARE(szamlaszam->width(), numberWidth);
        QCOMPARE(partner->width(), partnerWidth);
        // The whole text is readable: on one line, or wrapped within the label's height.
        const QFontMetrics fm = egyenleg->fontMetrics();
        const bool oneLine = fm.horizontalAdvance(egyenleg->text()) <= egyenleg->width();
        QVERIFY(oneLine || egyenleg->wordWrap());
        // Measures the height the wrapped text needs at the present width; 1000 is just ample
        // room. It is tried repeatedly because the label may get its new height a little later.
        QTRY_VERIFY(fm.boundingRect(QRect(0, 0, egyenleg->width(), 1000), Qt::TextWordWrap, egyenleg->text()).height()
                    <= egyenleg->height());
    }
}

// Supplies the main function with an application object. The moc output included below is needed
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestKonyvelesRogzit)
#include "tst_konyvelesrogzit.moc"

void TestKonyvelesRogzit::typedPartnerDecidedAtSave_data()
{
    // The rows cover a typed name that matches two partners, one partner or none. Matching ignores
    // case: "kovács" meets both Kovács and KOVÁCS and is refused.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    // The partner register afterwards (name|kind) and the posting's partner name.
    QTest::addColumn<QStringList>("partners");
    QTest::addColumn<QString>("postingPartner");

    // The register as the test seeds it, in id order; the refused row expects it back untouched.
    const QStringList seeded{u"Kovács|V"_s, u"KOVÁCS|S"_s, u"Szabó Kft.|S"_s};
    QTest::newRow("two partners of that name") << u"kovács"_s
                                               << u"Ilyen néven 2 ügyfél is szerepel a törzsben!\nVálassza ki az "
                                                  "ügyfelet a partnernyilvántartásból vagy rögzítse fel új "
                                                  "ügyfélként!"_s
                                               << seeded << QString();
    // An other item is of no kind: the supplier's kind is cleared.
    QTest::newRow("one partner of that name")
        << u"szabó kft."_s << QString() << QStringList{u"Kovács|V"_s, u"KOVÁCS|S"_s, u"Szabó Kft.|"_s}
        << u"Szabó Kft."_s;
    // An unknown name is added as a new partner, spelled as typed and with no kind, after the
    // three seeded ones.
    QTest::newRow("a new name") << u"Új Partner Zrt."_s << QString() << (seeded + QStringList{u"Új Partner Zrt.|"_s})
                                << u"Új Partner Zrt."_s;
}

// The partner is typed and not picked from a list, so which partner is meant gets decided on F10.
// A refusal must leave both the register and the postings as they were.
void TestKonyvelesRogzit::typedPartnerDecidedAtSave()
{
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(QStringList, partners);
    QFETCH(QString, postingPartner);
    db::execText(company(),
                 u"delete from ugyfel; insert into ugyfel (szlanev, tipus) values "
                 "('Kovács', 'V'), ('KOVÁCS', 'S'), ('Szabó Kft.', 'S')"_s);

    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    open(d);
    typeText(child<QLineEdit>(&d, u"DBSzamlaszam"_s), u"P-1"_s);
    typeText(child<QLineEdit>(&d, u"EditMegnevezes"_s), u"Egyéb bevétel"_s);
    auto* partner = child<QLineEdit>(&d, u"KiirUgyfelnev"_s);
    partner->setFocus();
    typeText(partner, typed);
    auto* kontroll = child<platform::ForintEdit>(&d, u"KontrollBrutto"_s);
    kontroll->setFocus();
    QTest::keyClicks(kontroll, u"500"_s);
    typeLine(d, u"500"_s);
    QTest::keyClick(&d, Qt::Key_F10);

    // The kind can be null, and joining a null would turn the whole row into null; coalesce makes
    // it an empty text.
    const QString partnerRows = u"select szlanev || '|' || coalesce(tipus, '') from ugyfel order by id"_s;
    // A warning in the data row marks the refused case, which ends in this branch; its empty
    // posting partner is therefore not compared.
    if (!warning.isEmpty()) {
        QCOMPARE(msgs.texts(), QStringList{warning});
        QVERIFY(d.isVisible());
        // The focus returns to the partner field, where the user has to settle the name.
        QCOMPARE(QApplication::focusWidget(), partner);
        QCOMPARE(lines(company(), u"select count(*) from konyveles"_s), QStringList{u"0"_s});
        QCOMPARE(lines(company(), partnerRows), partners);
        // Esc after the refusal stores nothing either.
        msgs.answerYes();
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(lines(company(), partnerRows), partners);
        return;
    }
    QCOMPARE(msgs.texts(), QStringList());
    QVERIFY(d.MentettID > 0);
    QCOMPARE(lines(company(), partnerRows), partners);
    // The inner join yields a row only if the posting is linked to a partner, so this checks the
    // link along with the name. The stored spelling is expected, not the typed "szabó kft.".
    QCOMPARE(lines(company(),
                   u"select u.szlanev from konyveles k join ugyfel u on u.id = k.ugyfelid where k.id = %1"_s.arg(
                       d.MentettID)),
             QStringList{postingPartner});
}
