/*
 * Drives the invoice entry window with simulated keys and compares what it shows, asks and stores
 * in a real company database. Each test gets its own window fixture and seeded company from init,
 * sets the form's properties, shows it, types, and then reads messages, widgets and table rows.
 * Message boxes are collected by a ScriptedMessages object, and questions get their answer before
 * the key that raises them. The modal line dialog is handled the same way: its handler is
 * registered first, then the key that opens it is sent. Stored invoices needed as a starting point
 * go through the real save functions, not through the window.
 */
#include "afacase.h"
#include "browse.h"
#include "companyfixture.h"
#include "hooks.h"
#include "invoicecompany.h"
#include "konyvelestetel.h"
#include "launchers.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "session.h"
#include "settings/settings.h"
#include "szamlakiegyenlites.h"
#include "szamlamentes.h"
#include "szamlarogzit.h"
#include "typing.h"
#include "widgets/dateedit.h"
#include "widgets/forintedit.h"
#include "widgets/lookupedit.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace invoicefixture;
using common::Money;
using companyfixture::lines;

namespace {

// Selects the box's text and types over it.
void retype(QWidget* w, const QString& text)
{
    // Taking the focus also takes it from the previous box, so whatever that box does on losing
    // focus runs before the new text arrives.
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    typeText(w, text);
}

} // namespace

// State shared by the tests is the fixture and the company database, both rebuilt for each run, so
// no test may count on rows left by another.
class TestSzamlaRogzit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row.
    void init();
    // Runs after each test even when a check in it failed, so the hooks and the connection are
    // released in that case too.
    void cleanup();

    void continuousOutgoingEntry();
    void incomingPartialDeductionWithPredecessor();
    void settledInvoiceLocksItsLines();
    void concurrentChangeRefused_data();
    void concurrentChangeRefused();
    void escAsksOnNewInvoiceOnly_data();
    void escAsksOnNewInvoiceOnly();
    void numberSteppedWithTheKeypad();
    void takeOverHookRunsOnce();
    void partnerCompletedWhileItsListIsOpen();

private:
    // Looks the connection up on each call, so it can be used only after init has opened the
    // company under the main name.
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // Focus works only in an active window, so the hasFocus checks and keys sent to the focus
    // widget depend on this wait. A failing QVERIFY marks the test as failed but leaves just this
    // helper.
    void open(TSzamlaRogzitForm& d)
    {
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
    }
    // Needed after a modal dialog has closed: the invoice window must be active again before its
    // focus is used.
    static void reactivate(QWidget& d)
    {
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
    }
    // One line through the line dialog: quick code and gross (empty: the remainder offered).
    void typeLine(TSzamlaRogzitForm& d, const QString& code, const QString& gross, const QString& netto = {});
    // Lines typed one after the other into the dialog that goes on while a remainder is left.
    struct LineKeys
    {
        QString code;
        // Used when netto is empty. With both empty the dialog keeps the amount it offers.
        QString gross;
        // Takes precedence over gross, which is then not typed.
        QString netto;
    };
    // The keys list must not be empty, since the first entry is read without a test. The focus has
    // to be where Insert opens the line dialog.
    void typeLines(TSzamlaRogzitForm& d, const QList<LineKeys>& keys);
    // Returns the id of the new invoice, or 0 when the preparation refuses the document.
    int storeInvoice(const QString& tipus, int partner, const QString& number, int fizmod, qint64 netto);

    // Created in init and deleted by hand in cleanup, because it has to go before the database
    // below.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
};

void TestSzamlaRogzit::init()
{
    // These two functions reach core through setters, so they are plugged in before any window or
    // save can call them.
    core::setSzamlaKiegyenlitesFrissites(&postings::SzamlaKiegyenlitesFrissites);
    core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    // The new database is opened under the fixture's main connection name, which makes company()
    // and the window work on the same data.
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    seedInvoices(company());
    // Automatic search is off by default here, so tests open the partner list themselves or type
    // the full name. partnerCompletedWhileItsListIsOpen writes another mode over it.
    platform::Settings::write(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"OFF"_s);
    // A new invoice starts from the last issue date, which keeps the offered dates independent of
    // the day of the run: 2024-03-01 plus 8 days gives the due date 2024-03-09.
    session().UtolsoKimenoSzamlaKelt = QDate(2024, 3, 1);
    session().UtolsoBejovoSzamlaKelt = QDate(2024, 3, 1);
}

void TestSzamlaRogzit::cleanup()
{
    launchers::setSzamlaRogzit({});
    // takeOverHookRunsOnce installs a lambda that refers to one of its local variables, so the
    // hook must not stay set after the test.
    invoices::setSzamlaAtvetel({});
    // The fixture holds the connection to the company, so it is deleted before the database is
    // dropped.
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

int TestSzamlaRogzit::storeInvoice(const QString& tipus, int partner, const QString& number, int fizmod, qint64 netto)
{
    ScriptedMessages msgs;
    invoices::SzamlaDokumentum doc;
    doc.fej.tipus = tipus;
    doc.fej.ugyfelid = partner;
    doc.fej.bizonylatszam = number;
    // The stored dates lie in February, before the 2024-03-01 that init sets as the last issue
    // date.
    doc.fej.kelt = QDate(2024, 2, 1);
    doc.fej.teljesites = QDate(2024, 2, 1);
    doc.fej.esedekesseg = QDate(2024, 2, 9);
    doc.fej.afaesed = QDate(2024, 2, 1);
    doc.fej.fizmodkod = fizmod;
    doc.tetelek = {tipus == u"K"_s ? aru(netto) : anyag(netto)};
    // The control gross must equal the total of the lines, otherwise the checks refuse the
    // document.
    doc.kontrollBrutto = invoices::CalcOsszesen(doc).osszesen;
    invoices::SzamlaMentesKornyezet ctx;
    ctx.db = company();
    ctx.rogzites.fizmodok = invoices::fizmodLista(company());
    // A set result means refusal. The preparation also has to come before the final save, which
    // takes the same document and context.
    if (invoices::AdatmentesElokeszitese(doc, ctx)) {
        return 0;
    }
    return invoices::VeglegesMentes(doc, ctx).id;
}

void TestSzamlaRogzit::typeLine(TSzamlaRogzitForm& d, const QString& code, const QString& gross, const QString& netto)
{
    typeLines(d, {{code, gross, netto}});
}

void TestSzamlaRogzit::typeLines(TSzamlaRogzitForm& d, const QList<LineKeys>& keys)
{
    // Counts the dialogs really handled, because a handler that never ran would otherwise go
    // unnoticed.
    int typed = 0;
    // Each saved line that leaves a remainder opens the dialog again for the next one.
    std::function<void(int)> expect = [&](int i) {
        // The index is captured by value since every level has its own, while the function itself
        // is captured by reference. That holds because all handlers run inside the Insert key
        // click below, while expect is still alive.
        whenModal<TKonyvelesTetelForm>([&, i](TKonyvelesTetelForm* t) {
            const LineKeys& k = keys[i];
            auto* gyorskod = child<QLineEdit>(t, u"EditGyorskod"_s);
            QTest::keyClicks(gyorskod, k.code);
            // Leaving the quick code box makes the dialog look the code up. The events are
            // processed before an amount is typed, so that the offered values do not arrive over
            // it.
            QTest::keyClick(gyorskod, Qt::Key_Tab);
            QCoreApplication::processEvents();
            if (!k.netto.isEmpty()) {
                auto* n = child<platform::ForintEdit>(t, u"EditNetto"_s);
                retype(n, k.netto);
                // Tab leaves the amount box, so its value is taken over before F10 saves the line.
                QTest::keyClick(n, Qt::Key_Tab);
            } else if (!k.gross.isEmpty()) {
                auto* brutto = child<platform::ForintEdit>(t, u"EditBrutto"_s);
                retype(brutto, k.gross);
                QTest::keyClick(brutto, Qt::Key_Tab);
            }
            QTest::keyClick(t, Qt::Key_F10);
            ++typed;
            // Armed only after F10, because the next handler is meant for the dialog of the
            // remaining amount and not for the one being saved.
            if (i + 1 < keys.size()) {
                expect(i + 1);
            }
        });
    };
    expect(0);
    // The key click returns only when the chain of modal dialogs is over, which is why the count
    // can be compared right after it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    QCOMPARE(typed, int(keys.size()));
    reactivate(d);
}

void TestSzamlaRogzit::continuousOutgoingEntry()
{
    // The partner paid its last invoice in cash: choosing it offers cash, which settles at once.
    QVERIFY(storeInvoice(u"K"_s, Vevo, u"SZ-2024/0041"_s, Keszpenz, 100) > 0);
    // The stored cash invoice made a posting of its own. It is removed so that the later query
    // without a condition finds just the posting of the invoice typed here.
    db::execText(company(), u"delete from konyveles"_s);
    ScriptedMessages msgs;
    TSzamlaRogzitForm d;
    d.SzamlaTipus = u"K"_s;
    // With this set, a successful save leaves the window open and empties it instead of closing
    // it.
    d.FolyamatosRogzites = true;
    open(d);
    QCOMPARE(d.windowTitle(), u"Új kimenő számla rögzítése"_s);
    auto* partner = child<platform::LookupEdit>(&d, u"KiirUgyfelnev"_s);
    QVERIFY(partner->hasFocus());
    // State before a partner is chosen: transfer with 8 days. After the choice the same boxes show
    // cash and the issue date itself, as cash has no days to pay.
    QCOMPARE(child<QComboBox>(&d, u"DBFizmodkod"_s)->currentText(), u"átutalás"_s);
    QCOMPARE(child<platform::DateEdit>(&d, u"DBEsedekesseg"_s)->text(), u"2024.03.09."_s);

    typeText(partner, u"Vevő"_s);
    QTest::keyClick(partner, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(partner->isPopupVisible());
    // An open popup takes the keyboard, so the key goes to it if there is one and to the box
    // otherwise.
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : partner, Qt::Key_Return);
    QCOMPARE(partner->text(), u"Vevő Kft."_s);
    QCOMPARE(child<QComboBox>(&d, u"DBFizmodkod"_s)->currentText(), u"készpénz"_s);
    QCOMPARE(child<platform::DateEdit>(&d, u"DBEsedekesseg"_s)->text(), u"2024.03.01."_s);

    auto* number = child<QLineEdit>(&d, u"DBSzamlaszam"_s);
    retype(number, u"SZ-2024/0042"_s);
    auto* kontroll = child<platform::ForintEdit>(&d, u"KontrollBrutto"_s);
    // This gross becomes the remainder offered to the first line. At 27 % it splits into 12 700 /
    // 1.27 = 10 000 net and 2 700 VAT, so no amount is typed in the line dialog.
    retype(kontroll, u"12700"_s);
    QTest::keyClick(kontroll, Qt::Key_Tab);
    typeLine(d, u"ARU"_s, QString());
    auto* grid = child<QTableView>(&d, u"TetelGrid"_s);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 4).data().toString(), u"10 000 Ft"_s);
    QCOMPARE(grid->model()->index(0, 5).data().toString(), u"2 700 Ft"_s);
    QCOMPARE(d.findChild<BrowseFooter*>(u"Footer"_s)->text(6), u"12 700 Ft"_s);

    QTest::keyClick(&d, Qt::Key_F10);
    const int id = d.MentettID;
    QVERIFY(id > 0);
    const QString posting = db::scalar(company(), u"select id from konyveles where szamlaid = ?"_s, {id}).toString();
    QVERIFY(!posting.isEmpty());
    QCOMPARE(msgs.texts(),
             QStringList{u"A számla kiegyenlítése a következő iktatószámmal került a stelvarodnikbe: "_s + posting});
    // The last column is the settled amount. It equals the gross because the cash payment was
    // booked during the save.
    QCOMPARE(lines(company(),
                   u"select tipus, ugyfelid, bizonylatszam, fizmodkod, kelt::date, netto::numeric(19,0), "
                   "afa::numeric(19,0), brutto::numeric(19,0), kiegyenlitve::numeric(19,0) from szamla "
                   "where id = %1"_s.arg(id)),
             QStringList{u"K|301|SZ-2024/0042|1|2024-03-01|10000|2700|12700|12700"_s});
    QCOMPARE(lines(company(),
                   u"select jogcimkod, afakod, netto::numeric(19,0), afa::numeric(19,0) from szamlatetel "
                   "where fejid = %1"_s.arg(id)),
             QStringList{u"101|1|10000|2700"_s});
    QCOMPARE(lines(company(), u"select tipus, pvagyb, bevetel::numeric(19,0) from konyveles"_s),
             QStringList{u"K|P|12700"_s});

    // The window empties itself for the next invoice and closes only with Esc.
    QVERIFY(d.isVisible());
    QCOMPARE(partner->text(), QString());
    QCOMPARE(grid->model()->rowCount(), 0);
    // The partner's cash offer is gone with the partner, and the default transfer is back.
    QCOMPARE(child<QComboBox>(&d, u"DBFizmodkod"_s)->currentText(), u"átutalás"_s);
    msgs.clear();
    // Esc on a new invoice asks for confirmation, so the answer has to be ready before the key.
    msgs.answerYes();
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(msgs.texts(), QStringList{u"Biztos benne, hogy nem menti el az adatokat?"_s});
}

void TestSzamlaRogzit::incomingPartialDeductionWithPredecessor()
{
    // The predecessor named later has to exist for this partner, or the save would ask about it
    // and the empty message list below would not hold.
    QVERIFY(storeInvoice(u"B"_s, Szallito, u"E-0"_s, Atutalas, 500) > 0);
    ScriptedMessages msgs;
    TSzamlaRogzitForm d;
    d.SzamlaTipus = u"B"_s;
    open(d);
    QCOMPARE(child<QCheckBox>(&d, u"CBEVA"_s)->toolTip(),
             u"Csak 2021-től került kivezetésre, mivel a 2065A bevallásban még szerepel ez a sor az áthúzódó "
             "tételek miatt!"_s);
    QCOMPARE(d.windowTitle(), u"Új bejövő számla rögzítése"_s);
    QVERIFY(!child<QWidget>(&d, u"UpDown1Fel"_s)->isVisible());
    // The box for the original net stays hidden until the partial deduction is ticked further
    // down.
    QVERIFY(!child<QWidget>(&d, u"EditMnetto"_s)->isVisible());
    auto* partner = child<platform::LookupEdit>(&d, u"KiirUgyfelnev"_s);
    typeText(partner, u"Szállító Bt."_s);
    QTest::keyClick(partner, Qt::Key_Tab);
    retype(child<QLineEdit>(&d, u"DBSzamlaszam"_s), u"E-1"_s);
    auto* kontroll = child<platform::ForintEdit>(&d, u"KontrollBrutto"_s);
    retype(kontroll, u"190500"_s);
    QTest::keyClick(kontroll, Qt::Key_Tab);
    // The second line is offered the remainder at once.
    typeLines(d, {{u"ANY"_s, QString(), u"100000"_s}, {u"ANM"_s, QString(), QString()}});
    QCOMPARE(d.findChild<BrowseFooter*>(u"Footer"_s)->text(6), u"190 500 Ft"_s);

    auto* partial = child<QCheckBox>(&d, u"CBMnetto"_s);
    partial->setFocus();
    QTest::keyClick(partial, Qt::Key_Space);
    QCOMPARE(msgs.texts(), QStringList{invoices::ReszlegesAfaInfo});
    auto* mnetto = child<platform::ForintEdit>(&d, u"EditMnetto"_s);
    QVERIFY(mnetto->isVisible());
    QVERIFY(mnetto->hasFocus());
    // The proposal reads the line without VAT as a gross: 63 500 / 1.27 = 50 000, and with the 100
    // 000 of the first line that makes 150 000.
    QCOMPARE(mnetto->decimalText(), u"150000"_s);
    retype(child<QLineEdit>(&d, u"EditElozmeny"_s), u"E-0"_s);

    msgs.clear();
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The two nets differ on purpose: 163 500 is the sum of the lines, 150 000 the original net of
    // the invoice.
    QCOMPARE(lines(company(),
                   u"select tipus, ugyfelid, netto::numeric(19,0), mnetto::numeric(19,0), afa::numeric(19,0), "
                   "elozmenyszla from szamla where id = %1"_s.arg(d.MentettID)),
             QStringList{u"B|302|163500|150000|27000|E-0"_s});
    // Incoming invoices settle only by a posting: the transfer booked nothing.
    QCOMPARE(companyfixture::count(company(), u"select count(*) from konyveles"_s), 0);
}

void TestSzamlaRogzit::settledInvoiceLocksItsLines()
{
    const int id = storeInvoice(u"K"_s, Vevo, u"K-9"_s, Keszpenz, 1000);
    QVERIFY(id > 0);
    QCOMPARE(companyfixture::count(company(), u"select count(*) from konyveles where szamlaid = ?"_s, {id}), 1);
    // The second title has the same column and VAT key as the goods title 101, so switching to it
    // changes the title and nothing else that matters here.
    db::execText(company(),
                 u"insert into jogcimek (id, gyorskod, megnevezes, bvagyk, oszlopid, afakod) values "
                 "(120, 'AR2', 'Másik áru', 'B', 1, 1)"_s);
    ScriptedMessages msgs;
    TSzamlaRogzitForm d;
    d.SzamlaTipus = u"K"_s;
    // The same id in both means the stored invoice is loaded and the save goes back to it.
    d.ModositandoID = id;
    d.BetoltendoID = id;
    open(d);
    QCOMPARE(d.windowTitle(), u"Kimenő számla módosítása"_s);
    auto* grid = child<QTableView>(&d, u"TetelGrid"_s);
    grid->setFocus();
    // Adding a line, its Ctrl variant and deleting all meet the same refusal, and the row count
    // proves that nothing changed behind the message.
    for (const auto& key : {QKeySequence(Qt::Key_Insert),
                            QKeySequence(Qt::CTRL | Qt::Key_Insert),
                            QKeySequence(Qt::CTRL | Qt::Key_Delete)}) {
        msgs.clear();
        QTest::keySequence(grid, key);
        QCOMPARE(msgs.texts(), QStringList{invoices::KiegyenlitettSorUzenet});
        QCOMPARE(grid->model()->rowCount(), 1);
    }
    // Modifying a line stays possible; another title is refused at the save.
    msgs.clear();
    bool changed = false;
    // The flag shows that the dialog did open. Without it the test could go on although Return had
    // done nothing.
    whenModal<TKonyvelesTetelForm>([&](TKonyvelesTetelForm* t) {
        retype(child<QLineEdit>(t, u"EditGyorskod"_s), u"AR2"_s);
        QTest::keyClick(child<QLineEdit>(t, u"EditGyorskod"_s), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QTest::keyClick(t, Qt::Key_F10);
        changed = true;
    });
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(changed);
    reactivate(d);
    // The grid already shows the new title while the database still holds 101, since a line change
    // lives in the window until the save.
    QCOMPARE(grid->model()->index(0, 1).data().toString(), u"Másik áru"_s);
    QTest::keyClick(&d, Qt::Key_F10);
    QVERIFY(d.isVisible());
    QCOMPARE(msgs.texts().size(), 1);
    QCOMPARE(lines(company(), u"select jogcimkod from szamlatetel where fejid = %1"_s.arg(id)), QStringList{u"101"_s});
    QTest::keyClick(&d, Qt::Key_Escape);
}

void TestSzamlaRogzit::concurrentChangeRefused_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("changed meanwhile") << false;
    QTest::newRow("deleted meanwhile") << true;
}

void TestSzamlaRogzit::concurrentChangeRefused()
{
    QFETCH(bool, deleted);
    const int id = storeInvoice(u"B"_s, Szallito, u"B-5"_s, Atutalas, 1000);
    ScriptedMessages msgs;
    TSzamlaRogzitForm d;
    d.SzamlaTipus = u"B"_s;
    d.ModositandoID = id;
    d.BetoltendoID = id;
    open(d);
    // Another user, on a connection of its own.
    QSqlDatabase other = m_company->connect(u"masik"_s);
    if (deleted) {
        db::exec(other, u"delete from szamla where id = ?"_s, {id});
    } else {
        // buildno goes up together with the remark, so the stored row no longer matches the state
        // the window loaded.
        db::exec(other, u"update szamla set megjegyzes = 'másé', buildno = buildno + 1 where id = ?"_s, {id});
    }
    retype(child<QLineEdit>(&d, u"DBMegjegyzes"_s), u"enyém"_s);
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(),
             QStringList{deleted ? u"Ezt a számlát egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s
                                 : u"Ezt a számlát egy másik felhasználó módosította, így a mentés nem lehetséges!"_s});
    QVERIFY(d.isVisible());
    // A refused save must not lose what the user typed, nor overwrite the other user's remark.
    QCOMPARE(child<QLineEdit>(&d, u"DBMegjegyzes"_s)->text(), u"enyém"_s);
    QCOMPARE(lines(company(), u"select megjegyzes from szamla where id = %1"_s.arg(id)),
             deleted ? QStringList() : QStringList{u"másé"_s});
    msgs.clear();
    // No answer is scripted because Esc does not ask when an existing invoice is being modified.
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
}

void TestSzamlaRogzit::escAsksOnNewInvoiceOnly_data()
{
    QTest::addColumn<bool>("change");
    QTest::newRow("new invoice") << false;
    QTest::newRow("modified invoice") << true;
}

void TestSzamlaRogzit::escAsksOnNewInvoiceOnly()
{
    QFETCH(bool, change);
    // Id 0 in both properties means a new invoice, any other value the stored one.
    const int id = change ? storeInvoice(u"K"_s, Vevo, u"K-1"_s, Atutalas, 100) : 0;
    ScriptedMessages msgs;
    TSzamlaRogzitForm d;
    d.ModositandoID = id;
    d.BetoltendoID = id;
    open(d);
    if (!change) {
        // The first Esc is answered with no and must leave the window open. The list is then
        // cleared so that the final comparison sees just the second question.
        msgs.answerNo();
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(msgs.texts(), QStringList{u"Biztos benne, hogy nem menti el az adatokat?"_s});
        QVERIFY(d.isVisible());
        msgs.clear();
        msgs.answerYes();
    }
    QTest::keyClick(&d, Qt::Key_Escape);
    QCOMPARE(msgs.texts(), change ? QStringList() : QStringList{u"Biztos benne, hogy nem menti el az adatokat?"_s});
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestSzamlaRogzit::numberSteppedWithTheKeypad()
{
    ScriptedMessages msgs;
    TSzamlaRogzitForm d;
    open(d);
    auto* number = child<QLineEdit>(&d, u"DBSzamlaszam"_s);
    retype(number, u"SZ-2023/0099"_s);
    // The stepping listens to Ctrl with the keypad keys, so both modifiers are needed. 0099 goes
    // up to 0100, then two steps down give 0098 with the four digits kept.
    QTest::keyClick(number, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(number->text(), u"SZ-2023/0100"_s);
    QTest::keyClick(number, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::keyClick(number, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(number->text(), u"SZ-2023/0098"_s);
    msgs.answerYes();
    QTest::keyClick(&d, Qt::Key_Escape);
}

void TestSzamlaRogzit::takeOverHookRunsOnce()
{
    int runs = 0;
    // Stands in for the real take-over and copies just what the checks below look at. The control
    // gross matches the line: 1 000 + 270 = 1 270.
    invoices::setSzamlaAtvetel([&](const QSqlDatabase&,
                                   invoices::SzamlaDokumentum& doc,
                                   const core::LetoltottSzamla& l,
                                   const QList<invoices::Fizmod>&) {
        ++runs;
        doc.fej.bizonylatszam = l.fej.BIZONYLATSZAM;
        doc.ugyfelnev = l.fej.UGYFELNEV;
        // Title 0 leaves the line without a title, which is what the save has to complain about
        // later.
        doc.tetelek = {line(0, 0, 1000, 270, Afa27)};
        doc.kontrollBrutto = Money::forint(1270);
    });
    core::LetoltottSzamla l;
    l.SzamlaTipus = u"B"_s;
    l.fej.BIZONYLATSZAM = u"NAV-1"_s;
    l.fej.UGYFELNEV = u"Letöltött Kft."_s;
    core::LetoltottSzamlaTetel t;
    t.TERMEKNEV = u"Csavar"_s;
    t.MEE = u"db"_s;
    t.MENNYISEG = Money::forint(10);
    t.NETTO = Money::forint(1000);
    t.AFA = Money::forint(270);
    t.AFAKOD = Afa27;
    l.tetelek = {t};
    ScriptedMessages msgs;
    TSzamlaRogzitForm d;
    d.SzamlaTipus = u"B"_s;
    d.ImportMod = true;
    d.Letoltott = l;
    open(d);
    // The take-over may run only after the window is shown, so the check waits for it instead of
    // comparing at once.
    QTRY_COMPARE(runs, 1);
    QCOMPARE(child<QLineEdit>(&d, u"DBSzamlaszam"_s)->text(), u"NAV-1"_s);
    auto* items = child<QTableView>(&d, u"wwDBGrid2"_s);
    QCOMPARE(items->model()->index(0, 0).data().toString(), u"Csavar"_s);
    // The rate's short name and the gross beside the downloaded amounts.
    QCOMPARE(items->model()->headerData(3, Qt::Horizontal).toString(), u"ÁFA%"_s);
    QVERIFY(!items->model()->index(0, 3).data().toString().isEmpty());
    QCOMPARE(items->model()->index(0, 6).data().toString(), u"1 270,00 Ft"_s);
    // The lines above and the items below share the panel.
    QVERIFY(items->isVisible() && child<QTableView>(&d, u"TetelGrid"_s)->isVisible());
    QVERIFY(!child<QAction>(&d, u"ActAutoKitoltes"_s)->isEnabled());
    // The line without title asks for one at the save; the typed partner waits till then.
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{u"A jogcím kézi meghatározása szükséges!"_s});
    QCOMPARE(runs, 1);
    // The save stopped at the missing title, so the downloaded partner must not have been added to
    // the partners.
    QCOMPARE(companyfixture::count(company(), u"select count(*) from ugyfel where szlanev = 'Letöltött Kft.'"_s), 0);
    msgs.clear();
    msgs.answerYes();
    QTest::keyClick(&d, Qt::Key_Escape);
}

void TestSzamlaRogzit::partnerCompletedWhileItsListIsOpen()
{
    // Replaces the OFF written by init and has to be set before the window exists.
    platform::Settings::write(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"AUTO+POPUP"_s);
    session().EnterNavigacio = true;
    ScriptedMessages msgs;
    TSzamlaRogzitForm d;
    d.SzamlaTipus = u"K"_s;
    open(d);
    auto* partner = child<platform::LookupEdit>(&d, u"KiirUgyfelnev"_s);
    QVERIFY(partner->hasFocus());

    userTypes(u"Vev"_s);
    QVERIFY(partner->isPopupVisible());
    QCOMPARE(partner->text(), u"Vevő Kft."_s);
    // The completed rest is selected, so the next typed character replaces it. After "ő" the
    // selection shrinks to " Kft." and the full name stays in the box.
    QCOMPARE(partner->selectedText(), u"ő Kft."_s);
    userTypes(u"ő"_s);
    QCOMPARE(partner->text(), u"Vevő Kft."_s);
    QCOMPARE(partner->selectedText(), u" Kft."_s);

    // One Enter takes the partner and moves on.
    userPresses(Qt::Key_Return);
    QVERIFY(!partner->isPopupVisible());
    QCOMPARE(partner->text(), u"Vevő Kft."_s);
    QVERIFY(!partner->hasFocus());
    QCOMPARE(d.dokumentum().fej.ugyfelid, 301);
    // Closing a new invoice asks as Esc does, so the answer comes first.
    msgs.answerYes();
    d.reject();
}

QTEST_MAIN(TestSzamlaRogzit)
#include "tst_szamlarogzit.moc"
