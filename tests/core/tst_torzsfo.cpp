/*
 * Tests the code-table window and its modal editor by sending keys to them and reading the result
 * from the grid model and the company database. init() gives each test a fresh system fixture and
 * company database. The usual path is to open the window, pick a category, select a row and press
 * a key in the grid. The callback that works in the editor has to be registered with whenModal()
 * before that key, and a flag set inside it shows afterwards that it ran.
 */
#include "afacase.h"
#include "companyfixture.h"
#include "hooks.h"
#include "launchers.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "torzsfo.h"
#include "torzsmod.h"
#include "typing.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Selecting the tree item makes its grid the current one, so currentGrid() is asked only after
// setCurrentItem(). Without MatchRecursive, findItems() looks at top-level items only, so the
// caption has to be one of those.
void chooseCategory(TTorzsfoForm& w, const QString& caption)
{
    auto* tree = child<QTreeWidget>(&w, u"fcTreeView1"_s);
    const auto items = tree->findItems(caption, Qt::MatchExactly);
    // Guards items[0] against an empty list. A failure here returns from this helper only: the
    // calling test is marked failed but runs on.
    QCOMPARE(items.size(), 1);
    tree->setCurrentItem(items[0]);
    w.currentGrid()->setFocus();
}

QStringList gridTexts(TTorzsfoForm& w, int column)
{
    QStringList out;
    QAbstractItemModel* m = w.currentGrid()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        out << m->index(r, column).data().toString();
    }
    return out;
}

} // namespace

class TestTorzsfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void categoriesShowTheirRows();
    void newReverseChargeKeyTypedAndSaved();
    void changeOfAPaymentMethodAsDefault();
    void deleteRefusedThenDone();
    void refusedRightOpensNothing();
    void editorOfARowDeletedMeanwhile();
    void longNamesCannotBeTyped();
    void editorShowsTheStoredCause_data();
    void editorShowsTheStoredCause();
    void launcherOpensTheWindow();

private:
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // Returns the first line of the result, its fields joined with '|'. QStringList::value() gives
    // an empty string when no row came back, so a missing record ends in a failed comparison and
    // not in an index out of range.
    QString row(const QString& sql) { return companyfixture::lines(company(), sql).value(0); }
    void open(TTorzsfoForm& w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

    // Owned here and deleted by hand in cleanup(), before m_company, because its main connection
    // is open on that database.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
};

// The order matters: the system database is opened first, then the main connection on the new
// company database, and only then can company() be checked and used.
void TestTorzsfo::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company()));
    // Has to agree with the company number in the rights row that refusedRightOpensNothing()
    // inserts.
    m_f->session().CegID = 3;
    core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
    core::setGetAfaCaseReason(&onlineinvoice::GetAfaCaseReason);
    // AfaCaseFeltolt() fills a list passed to it while the hook returns one, hence the lambda.
    core::setAfaCaseFeltolt([] {
        QStringList items;
        onlineinvoice::AfaCaseFeltolt(items);
        return items;
    });
}

void TestTorzsfo::cleanup()
{
    // Only launcherOpensTheWindow() registers this entry, but removing it here, where a failed
    // test also ends, keeps it from reaching the next test.
    launchers::remove(launchers::Torzsadatok);
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

void TestTorzsfo::categoriesShowTheirRows()
{
    TTorzsfoForm w;
    open(w);
    QCOMPARE(child<QLabel>(&w, u"AblakFejFelirat"_s)->text(), u"Törzsadatok karbantartása (Bank)"_s);
    chooseCategory(w, u"ÁFA kulcs"_s);
    QCOMPARE(child<QLabel>(&w, u"AblakFejFelirat"_s)->text(), u"Törzsadatok karbantartása (ÁFA kulcs)"_s);
    // Highest rate first.
    const QStringList names = gridTexts(w, w.currentModel()->fieldColumn(u"HOSSZUNEV"_s));
    QCOMPARE(w.currentModel()->value(0, u"KULCS"_s).toDouble(), 27.0);
    QCOMPARE(w.currentModel()->value(w.currentModel()->rowCount() - 1, u"KULCS"_s).toDouble(), 0.0);
    QVERIFY(names.contains(u"27%-os ÁFA"_s));

    chooseCategory(w, u"Pénztár"_s);
    QCOMPARE(gridTexts(w, w.currentModel()->fieldColumn(u"MEGNEVEZES"_s)), QStringList{u"Pénztár"_s});
    // The default row is bold.
    const QModelIndex cell = w.currentModel()->index(0, w.currentModel()->fieldColumn(u"MEGNEVEZES"_s));
    QVERIFY(cell.data(Qt::FontRole).value<QFont>().bold());
    chooseCategory(w, u"Fizetési mód"_s);
    QCOMPARE(w.currentModel()->rowCount(), 7);
    const int atutalas = w.currentModel()->rowOfId(2);
    QVERIFY(w.currentModel()->index(atutalas, 1).data(Qt::FontRole).value<QFont>().bold());
    // Any row but the default will do: row 1 if the default stands at row 0, otherwise row 0.
    QVERIFY(!w.currentModel()->index(atutalas == 0 ? 1 : 0, 1).data(Qt::FontRole).value<QFont>().bold());
}

void TestTorzsfo::newReverseChargeKeyTypedAndSaved()
{
    ScriptedMessages msgs;
    TTorzsfoForm w;
    open(w);
    chooseCategory(w, u"ÁFA kulcs"_s);
    bool edited = false;
    whenModal<TTorzsModForm>([&](TTorzsModForm* e) {
        QCOMPARE(e->windowTitle(), u"Új ÁFA kulcs rögzítése"_s);
        auto* combo = child<QComboBox>(e, u"NAVCaseCombo"_s);
        // A 0 % key shows the causes; a 27 % one hides them.
        QVERIFY(combo->isVisible());
        typeText(child<QLineEdit>(e, u"DBAfakulcsHOSSZUNEV"_s), u"Építőipari fordított"_s);
        typeText(child<QLineEdit>(e, u"DBAfakulcsROVIDNEV"_s), u"ÉFA"_s);
        auto* rate = child<QDoubleSpinBox>(e, u"EditAfakulcs"_s);
        rate->setFocus();
        // Selected first so that the typed digits replace the old rate and are not inserted into
        // it.
        rate->selectAll();
        typeText(rate, u"27"_s);
        QVERIFY(!combo->isVisible());
        child<QCheckBox>(e, u"CBFordAfa"_s)->click();
        QVERIFY(combo->isVisible());
        // Saved without a cause: the question, answered No, keeps the editor on the list.
        msgs.answerNo();
        // This save uses up the queued No. The next one has a cause and asks nothing, which is why
        // a single message is expected at the end.
        QTest::keyClick(e, Qt::Key_F10);
        QVERIFY(e->isVisible());
        QVERIFY(combo->hasFocus());
        combo->setCurrentIndex(combo->findText(u"Belföldi fordított adózás (FAD)"_s));
        QTest::keyClick(e, Qt::Key_F10);
        edited = true;
    });
    // The key does not return until the editor has closed, so edited can be checked right after
    // it. A comparison that fails in the callback leaves it early, and edited stays false.
    QTest::keyClick(w.currentGrid(), Qt::Key_Insert);
    QVERIFY(edited);
    QCOMPARE(row(u"select rovidnev, kulcs, fordafa, navcaseid, buildno from afakulcs where hosszunev = "
                 u"'Építőipari fordított'"_s),
             u"ÉFA|27|T|13|0"_s);
    // The grid stands on the new row.
    QCOMPARE(w.currentModel()->value(w.currentBrowse()->currentRow(), u"ROVIDNEV"_s).toString(), u"ÉFA"_s);
    QCOMPARE(msgs.shown().size(), 1);
}

// Gives the default mark to the card method, which has to take it away from the transfer (id 2),
// the default until then.
void TestTorzsfo::changeOfAPaymentMethodAsDefault()
{
    TTorzsfoForm w;
    open(w);
    chooseCategory(w, u"Fizetési mód"_s);
    const int id = db::scalar(company(), u"select id from fizmod where megnevezes = 'bankkártya'"_s).toInt();
    w.currentBrowse()->setCurrentId(id);
    bool edited = false;
    whenModal<TTorzsModForm>([&](TTorzsModForm* e) {
        QCOMPARE(e->windowTitle(), u"Fizetési mód módosítása"_s);
        auto* days = child<QSpinBox>(e, u"EditEsedekesseg"_s);
        days->setFocus();
        days->selectAll();
        typeText(days, u"3"_s);
        child<QCheckBox>(e, u"CBFizmodAlapertelmezett"_s)->click();
        QTest::keyClick(e, Qt::Key_F10);
        edited = true;
    });
    QTest::keyClick(w.currentGrid(), Qt::Key_Return);
    QVERIFY(edited);
    // lines() returns each matching record, so a second default left behind would make the list
    // longer and fail the comparison.
    QCOMPARE(
        companyfixture::lines(company(), u"select megnevezes, esedekesseg from fizmod where alapertelmezett = 'T'"_s),
        QStringList{u"bankkártya|3"_s});
    QVERIFY(w.currentGrid()->isEnabled());
}

void TestTorzsfo::deleteRefusedThenDone()
{
    db::exec(company(), u"insert into penzintezet (megnevezes, pvagyb) values ('Kassza 2', 'P')"_s);
    ScriptedMessages msgs;
    TTorzsfoForm w;
    open(w);
    chooseCategory(w, u"Pénztár"_s);
    w.currentBrowse()->setCurrentId(1);
    QTest::keyClick(w.currentGrid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(msgs.shown()[0].text.startsWith(u"Alapértelmezettnek kijelölt tétel biztonsági okokból nem törölhető!"_s));

    // Starts the count again: from here on, message 0 is the question answered No and message 1
    // the one answered Yes.
    msgs.clear();
    const int second = db::scalar(company(), u"select id from penzintezet where megnevezes = 'Kassza 2'"_s).toInt();
    w.currentBrowse()->setCurrentId(second);
    msgs.answerNo();
    QTest::keyClick(w.currentGrid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.currentModel()->rowCount(), 2);
    msgs.answerYes();
    QTest::keyClick(w.currentGrid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.shown().size(), 2);
    QCOMPARE(msgs.shown()[1].caption, u"Törlés"_s);
    QCOMPARE(msgs.shown()[1].text, u"Biztos benne, hogy véglegesen törölni szeretné ezt a tételt?"_s);
    QCOMPARE(w.currentModel()->rowCount(), 1);
    // Confirms in the database what the grid shows. Banks are kept in the same table with 'B',
    // hence the filter on 'P'.
    QCOMPARE(companyfixture::count(company(), u"select count(*) from penzintezet where pvagyb = 'P'"_s), 1);
}

// A function is denied by a row in jogosultsagok that names the company, the user and the
// function: here, adding a VAT key in company 3.
void TestTorzsfo::refusedRightOpensNothing()
{
    const int user = m_f->addUser(u"bela"_s, u"jelszo"_s, u"Kovács Béla"_s);
    db::exec(m_f->rendszer(),
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (3, ?, 'AFAKULCS_UJ')"_s,
             {user});
    m_f->session().FelhasznaloID = user;
    ScriptedMessages msgs;
    TTorzsfoForm w;
    open(w);
    chooseCategory(w, u"ÁFA kulcs"_s);
    QTest::keyClick(w.currentGrid(), Qt::Key_Insert);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].text, u"Nincs jogosultsága ehhez a funkcióhoz!"_s);
    // Other tables' rights are untouched.
    chooseCategory(w, u"Csoportosítás"_s);
    bool opened = false;
    whenModal<TTorzsModForm>([&](TTorzsModForm* e) {
        opened = true;
        // Closes the editor again; until then the key click below does not return.
        e->reject();
    });
    QTest::keyClick(w.currentGrid(), Qt::Key_Insert);
    QVERIFY(opened);
}

void TestTorzsfo::editorOfARowDeletedMeanwhile()
{
    db::exec(company(), u"insert into csoportok (id, tipus, megnevezes) values (80, 'C1', 'Bolt')"_s);
    ScriptedMessages msgs;
    TTorzsfoForm w;
    open(w);
    chooseCategory(w, u"Csoportosítás"_s);
    w.currentBrowse()->setCurrentId(80);
    // A second connection plays the other user: the row is gone from the database while the open
    // window still lists it.
    db::exec(m_company->connect(u"masik"_s), u"delete from csoportok where id = 80"_s);
    QTest::keyClick(w.currentGrid(), Qt::Key_Return);
    // The message may come after keyClick() has returned, so the test keeps polling for it.
    QTRY_COMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].text, u"Ezt a tételt egy másik felhasználó törölte a rendszerből!"_s);
    // -1 means that the model no longer has the row: the failed edit also brings the grid up to
    // date.
    QCOMPARE(w.currentModel()->rowOfId(80), -1);
}

void TestTorzsfo::longNamesCannotBeTyped()
{
    ScriptedMessages msgs;
    TTorzsfoForm w;
    open(w);
    chooseCategory(w, u"Bank"_s);
    bool edited = false;
    whenModal<TTorzsModForm>([&](TTorzsModForm* e) {
        QCOMPARE(child<QLabel>(e, u"PenzintezetNevLabel"_s)->text(), u"Bank neve:"_s);
        auto* name = child<QLineEdit>(e, u"DBPenzintezetMegnevezes"_s);
        typeText(name, u"Magyar Kereskedelmi Bank Zrt. fiókja"_s);
        // 36 characters are typed and 30 kept, the last of them being the space before "fiókja".
        QCOMPARE(name->text().size(), 30);
        QTest::keyClick(e, Qt::Key_F10);
        edited = true;
    });
    QTest::keyClick(w.currentGrid(), Qt::Key_Insert);
    QVERIFY(edited);
    // The name reads back with 29 characters, without that trailing space. The filter skips ids 1
    // and 2 to reach the new row.
    QCOMPARE(row(u"select megnevezes, pvagyb from penzintezet where id > 2"_s), u"Magyar Kereskedelmi Bank Zrt.|B"_s);
}

void TestTorzsfo::editorShowsTheStoredCause_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("shown");

    QTest::newRow("reverse charge keeps its code") << 6 << u"Belföldi fordított adózás (FAD)"_s << true;
    QTest::newRow("exempt, without its code") << 4 << u"Tárgyi adómentes"_s << true;
    // The text is compared even when the list is hidden, so a key without a cause has to select
    // the placeholder entry.
    QTest::newRow("18 %, no cause") << 2 << u"<Nincs megadva>"_s << false;
}

void TestTorzsfo::editorShowsTheStoredCause()
{
    QFETCH(int, id);
    QFETCH(QString, cause);
    QFETCH(bool, shown);
    TTorzsfoForm w;
    open(w);
    chooseCategory(w, u"ÁFA kulcs"_s);
    w.currentBrowse()->setCurrentId(id);
    bool checked = false;
    whenModal<TTorzsModForm>([&](TTorzsModForm* e) {
        QCOMPARE(e->windowTitle(), u"ÁFA kulcs módosítása"_s);
        auto* combo = child<QComboBox>(e, u"NAVCaseCombo"_s);
        QCOMPARE(combo->currentText(), cause);
        QCOMPARE(combo->isVisible(), shown);
        checked = true;
        QTest::keyClick(e, Qt::Key_Escape);
    });
    QTest::keyClick(w.currentGrid(), Qt::Key_Return);
    QVERIFY(checked);
}

// The launcher runs the window itself as a modal one, so whenModal() waits for the window here,
// and Escape lets run() return.
void TestTorzsfo::launcherOpensTheWindow()
{
    registerTorzsadatok();
    QVERIFY(launchers::has(launchers::Torzsadatok));
    bool shown = false;
    whenModal<TTorzsfoForm>([&](TTorzsfoForm* w) {
        shown = true;
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(launchers::run(launchers::Torzsadatok, nullptr));
    QVERIFY(shown);
}

QTEST_MAIN(TestTorzsfo)
#include "tst_torzsfo.moc"
