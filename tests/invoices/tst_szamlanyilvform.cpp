/*
 * Drives the invoice register, its filter dialog, the settlements window and posting entry with
 * real key and mouse events, then compares what the widgets show with what the company database
 * holds. A new window fixture and company database surround each test, so no test relies on rows
 * left by another. Invoices are inserted directly with SQL, while settlements go through the
 * posting save code, which also updates the invoice's settled amount. Dialogs that open during a
 * key press are worked by a handler registered beforehand, and a ScriptedMessages object collects
 * message texts and supplies the answers.
 */
#include "afacase.h"
#include "companyfixture.h"
#include "excelmentes.h"
#include "hooks.h"
#include "invoicecompany.h"
#include "kiegyenlit.h"
#include "kimutatasexcel.h"
#include "konyvelesmentes.h"
#include "konyvelesrogzit.h"
#include "konyvelesszures.h"
#include "konyvelestetel.h"
#include "launchers.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "session.h"
#include "settings/settings.h"
#include "szamlakiegyenlites.h"
#include "szamlamentes.h"
#include "szamlanyilv.h"
#include "szamlaszures.h"
#include "windowfixture.h"
#include "zipentry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace invoicefixture;
using common::Money;
using companyfixture::lines;

namespace {

// Flips the box from whatever state it is in, so callers depend on the state the dialog opens
// with. The filter tests rely on all five settlement boxes being ticked at that point.
void toggle(QCheckBox* box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

} // namespace

// Qt Test runs the private slots as tests, except init() and cleanup(), which it calls around each
// of them.
class TestSzamlanyilvForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void coloursTotalsAndFilter();
    void exportReadBack();
    void deleteRefusedWithSettlement();
    void settlementsWindowLabelAndAutoStart();
    void postingRepairedToAnotherInvoice();
    void filterSearchesPickPartnerAndTitle();
    void columnsMenuAndButtons();

private:
    // Goes through m_f on each call, so it may be used only between init() and cleanup().
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    int invoice(int id, const QString& number, const QDate& due, qint64 gross, qint64 settled, const QDate& on = {});
    int posting(int invoiceId, qint64 gross);
    static int rowOf(QTableView* grid, const QString& number);

    // Owned here: created in init(), deleted in cleanup() ahead of m_company, because its main
    // connection points at that database.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    // Read once per test, so that due dates, posting dates and the session's last posting date are
    // all counted from the same day.
    QDate m_today;
};

// A failed check in here makes Qt Test skip the test function, so the tests can take the
// connection and the seeded rows for granted.
void TestSzamlanyilvForm::init()
{
    // Core reaches these two functions through installed pointers, so they are set before any
    // company work starts.
    core::setSzamlaKiegyenlitesFrissites(&postings::SzamlaKiegyenlitesFrissites);
    core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    // Local to init(), so messages raised while the company is checked do not turn up in the lists
    // the tests compare.
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    seedInvoices(company());
    platform::Settings::write(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"OFF"_s);
    m_today = QDate::currentDate();
    session().UtolsoKonyvelesDatum = m_today;
    Session& s = session();
    // Four different colours, so that a cell's background tells which state the register gave the
    // invoice: normal, outstanding, overdue or paid late.
    s.SzamlaNormalSzin = QColor(u"#ffffff"_s);
    s.SzamlaKintlevosegSzin = QColor(u"#ffff00"_s);
    s.SzamlaLejartKintlevosegSzin = QColor(u"#ff0000"_s);
    s.SzamlaKesedelmesFizetoSzin = QColor(u"#0000ff"_s);
}

void TestSzamlanyilvForm::cleanup()
{
    // Launchers are global and outlast the test object. Empty ones replace whatever a test
    // registered, also when that test stopped early at a failed check.
    launchers::setKonyvelesRogzit({});
    launchers::setSzamlaTallozo({});
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

// Writes the header and one line without any posting behind them: settled is stored as given. VAT
// is zero, so net equals gross, and both issue and fulfilment fall eight days before the due date.
// Without a valid settlement date the column becomes null, which marks the invoice as not settled
// in full. With gross 12700 and settled 2700, 10000 stays outstanding.
int TestSzamlanyilvForm::invoice(
    int id, const QString& number, const QDate& due, qint64 gross, qint64 settled, const QDate& on)
{
    db::exec(company(),
             u"insert into szamla (id, tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, kiegyenlites, "
             "fizmodkod, netto, afa, brutto, kiegyenlitve) values (?, 'K', 301, ?, ?, ?, ?, ?, 2, ?, 0, ?, ?)"_s,
             {id,
              number,
              due.addDays(-8),
              due.addDays(-8),
              due,
              on.isValid() ? QVariant(on) : QVariant(),
              QString::number(gross),
              QString::number(gross),
              QString::number(settled)});
    // The single line carries the whole gross, so the lines add up to the header.
    db::exec(company(),
             u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, csoport1) values "
             "(?, 104, 1, 0, ?, 0, ?, 202)"_s,
             {id, QString::number(gross), QString::number(gross)});
    return id;
}

// Settles an invoice the way the program does, by preparing and then saving a posting document.
// Unlike the settled argument of invoice(), this leaves a konyveles row and has the invoice's
// settled amount recomputed. Returns the new posting's id, or 0 if preparation refuses the
// document, so callers check for a value above 0.
int TestSzamlanyilvForm::posting(int invoiceId, qint64 gross)
{
    ScriptedMessages msgs;
    postings::KonyvelesDokumentum doc;
    doc.fej.tipus = u"K"_s;
    doc.fej.datum = m_today;
    doc.fej.bizonylatszam = u"SZ-1"_s; // the picker begins with the invoices whose number starts so
    doc.fej.megnevezes = u"Kiegyenlítés"_s;
    doc.fej.ugyfelid = Vevo;
    doc.fej.penzintezetid = 2;
    doc.fej.szamlaid = invoiceId;
    // Uses the same 104, 1 and 202 as the line written by invoice(). The control gross below has
    // to equal the sum of the lines, here this one amount.
    doc.tetelek = {line(104, 1, gross, 0, 0, 202)};
    doc.kontrollBrutto = Money::forint(gross);
    postings::KonyvelesMentesKornyezet ctx;
    ctx.db = company();
    ctx.UtolsoKonyvelesDatum = m_today;
    // Preparation works on the same doc and ctx as the final save and has to come first. A result
    // that tests true counts as a refusal, and nothing is saved.
    if (postings::AdatmentesElokeszitese(doc, ctx)) {
        return 0;
    }
    return postings::VeglegesMentes(doc, ctx).id;
}

// Compares the displayed text of column 1, the invoice number. Gives -1 when the number is not
// listed. Rows move with sorting and filtering, so look the row up again after each change.
int TestSzamlanyilvForm::rowOf(QTableView* grid, const QString& number)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->model()->index(r, 1).data().toString() == number) {
            return r;
        }
    }
    return -1;
}

void TestSzamlanyilvForm::coloursTotalsAndFilter()
{
    // One invoice for each case: paid a day before it was due, paid four days late, due today and
    // unpaid, due yesterday with 3000 still open, and a credit of -500 not yet due.
    invoice(1, u"RENDBEN"_s, m_today.addDays(-5), 1000, 1000, m_today.addDays(-6));
    invoice(2, u"KESO"_s, m_today.addDays(-5), 2000, 2000, m_today.addDays(-1));
    invoice(3, u"MA"_s, m_today, 3000, 0);
    invoice(4, u"LEJART"_s, m_today.addDays(-1), 4000, 1000);
    invoice(5, u"JOVAIRAS"_s, m_today.addDays(10), -500, 0);
    ScriptedMessages msgs;
    TSzamlaSzuresForm szures;
    szures.SzamlaTipus = u"K"_s;
    szures.Init();
    szures.SzuresTorlese();
    // The window keeps working with the filter form it is given, so szures is declared first and
    // is destroyed after d.
    TSzamlanyilvForm d(&szures);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.windowTitle(), u"Kimenő számlák áttekintése"_s);
    auto* grid = child<QTableView>(&d, u"wwDBGrid1"_s);
    QCOMPARE(grid->model()->rowCount(), 5);
    auto colour = [&](const QString& number) {
        return grid->model()->index(rowOf(grid, number), 2).data(Qt::BackgroundRole).value<QBrush>().color();
    };
    QCOMPARE(colour(u"RENDBEN"_s), QColor(u"#ffffff"_s));
    QCOMPARE(colour(u"KESO"_s), QColor(u"#0000ff"_s));
    // Due today is still only outstanding; the overdue colour starts the day after the due date,
    // as LEJART shows.
    QCOMPARE(colour(u"MA"_s), QColor(u"#ffff00"_s));
    QCOMPARE(colour(u"LEJART"_s), QColor(u"#ff0000"_s));
    // A negative balance is not settled either, so the credit gets the outstanding colour.
    QCOMPARE(colour(u"JOVAIRAS"_s), QColor(u"#ffff00"_s));
    auto* footer = d.findChild<BrowseFooter*>();
    QVERIFY(footer);
    // Gross is 1000 + 2000 + 3000 + 4000 - 500 = 9500. Outstanding is 3000 for MA, 3000 for LEJART
    // and -500 for JOVAIRAS, 5500 together.
    QCOMPARE(footer->text(11), u"9 500 Ft"_s);
    QCOMPARE(footer->text(12), u"5 500 Ft"_s);
    QCOMPARE(grid->model()->headerData(12, Qt::Horizontal).toString(), u"Kintlévőség"_s);
    QVERIFY(!child<QLabel>(&d, u"SzurtListaLabel"_s)->isVisible());

    // F4: only the overdue ones and the overpaid.
    whenModal<TSzamlaSzuresForm>([&](TSzamlaSzuresForm* f) {
        for (const QString& box : {u"CBKiegyenlitett"_s, u"CBKeskiegyenlitett"_s, u"CBKintlevoseg"_s}) {
            toggle(child<QCheckBox>(f, box));
        }
        QTest::keyClick(f, Qt::Key_F10);
    });
    QTest::keyClick(grid, Qt::Key_F4);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QStringList shown;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        shown << grid->model()->index(r, 1).data().toString();
    }
    // Sorted, so the comparison does not depend on the order of the grid.
    shown.sort();
    QCOMPARE(shown, (QStringList{u"JOVAIRAS"_s, u"LEJART"_s}));
    QVERIFY(child<QLabel>(&d, u"SzurtListaLabel"_s)->isVisible());
    QCOMPARE(d.SzuresLeiras(), QStringList{u"kiegyenlítés szerint: lejárt kintlévőség, túlfizetés."_s});
    // The footer follows the filter: 3000 overdue less the 500 credit.
    QCOMPARE(footer->text(12), u"2 500 Ft"_s);

    // Shift+F4: everything again.
    QTest::keyClick(grid, Qt::Key_F4, Qt::ShiftModifier);
    QCOMPARE(grid->model()->rowCount(), 5);
    QVERIFY(!child<QLabel>(&d, u"SzurtListaLabel"_s)->isVisible());
    QCOMPARE(msgs.texts(), QStringList());

    // No settlement state at all is refused, and the dialog stays.
    msgs.clear();
    // Results are carried out of the handler in variables, since a failed QVERIFY inside a lambda
    // would return from the lambda only, not from the test.
    bool refused = false;
    whenModal<TSzamlaSzuresForm>([&](TSzamlaSzuresForm* f) {
        for (const QString& box : {u"CBKiegyenlitett"_s,
                                   u"CBKeskiegyenlitett"_s,
                                   u"CBKintlevoseg"_s,
                                   u"CBLejartKintlevoseg"_s,
                                   u"CBTulfizetes"_s}) {
            toggle(child<QCheckBox>(f, box));
        }
        QTest::keyClick(f, Qt::Key_F10);
        // With no box ticked, Escape is refused just as F10 is, which accounts for the two equal
        // messages expected below. Once one box is ticked again, the second Escape closes the
        // dialog.
        QTest::keyClick(f, Qt::Key_Escape);
        refused = f->isVisible();
        toggle(child<QCheckBox>(f, u"CBTulfizetes"_s));
        QTest::keyClick(f, Qt::Key_Escape);
    });
    QTest::keyClick(grid, Qt::Key_F4);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QVERIFY(refused);
    QCOMPARE(msgs.texts(), QStringList(2, invoices::SzuresMezoHiba));
    QCOMPARE(grid->model()->rowCount(), 5); // a cancelled dialog does not rebuild
    QTest::keyClick(&d, Qt::Key_Escape);
}

// Follows the data from the grid through the export table into an xlsx file, then unzips the file
// and searches its XML, so the check does not rest on the exporter's own return value.
void TestSzamlanyilvForm::exportReadBack()
{
    invoice(30, u"EX-1"_s, m_today, 12700, 2700);
    invoice(31, u"EX-2"_s, m_today, 500, 0);
    ScriptedMessages msgs;
    TSzamlaSzuresForm szures;
    szures.SzuresTorlese();
    TSzamlanyilvForm d(&szures);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto* grid = child<QTableView>(&d, u"wwDBGrid1"_s);
    const core::ExportTabla t = core::ExportTablaRacsbol(grid->model(), grid->horizontalHeader());
    QCOMPARE(t.sorok, 2);
    QCOMPARE(t.oszlopok.first().felirat, u"Bizonylatszám"_s);
    // Stays false both when the gross column is missing and when it is not typed as money, so one
    // check covers the two.
    bool money = false;
    for (const core::ExportOszlop& o : t.oszlopok) {
        if (o.felirat == u"Bruttó"_s) {
            money = o.tipus == core::ExportOszlop::Tipus::Penz;
        }
    }
    QVERIFY(money);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"szamlak.xlsx"_s);
    QCOMPARE(core::KimutatasExcelbeMentese(t, path), core::ExportEredmeny::Rendben);
    bool ok = false;
    const QByteArray sheet = zipEntry(path, u"xl/worksheets/sheet1.xml"_s, &ok);
    QVERIFY(ok);
    // A cell's text may stand in the sheet itself or in the shared strings part, so both are
    // searched as one.
    const QString text = QString::fromUtf8(sheet + zipEntry(path, u"xl/sharedStrings.xml"_s));
    for (const QString& expected : {u"Bizonylatszám"_s, u"EX-1"_s, u"EX-2"_s, u"Vevő Kft."_s, u"Kintlévőség"_s}) {
        QVERIFY2(text.contains(expected), qPrintable(expected));
    }
    // Amounts are numbers in the sheet, not texts.
    QVERIFY(sheet.contains("<v>12700</v>"));
    // The outstanding amount of EX-1: 12700 - 2700.
    QVERIFY(sheet.contains("<v>10000</v>"));
    QTest::keyClick(&d, Qt::Key_Escape);
}

// Gives the same delete command to an invoice with a settlement and to one without. The first must
// leave header, line and posting untouched; the second must take the invoice's lines along.
void TestSzamlanyilvForm::deleteRefusedWithSettlement()
{
    invoice(10, u"SZ-10"_s, m_today, 1000, 0);
    invoice(11, u"SZ-11"_s, m_today, 500, 0);
    QVERIFY(posting(10, 1000) > 0);
    ScriptedMessages msgs;
    TSzamlaSzuresForm szures;
    szures.SzuresTorlese();
    TSzamlanyilvForm d(&szures);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto* grid = child<QTableView>(&d, u"wwDBGrid1"_s);
    grid->setCurrentIndex(grid->model()->index(rowOf(grid, u"SZ-10"_s), 1));
    // The answer is queued before the key press, because the question appears while the key is
    // being handled. The refusal comes only after the user has confirmed.
    msgs.answerYes();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.texts(),
             (QStringList{u"Biztos benne, hogy törölni szeretné ezt a számlát?"_s,
                          invoices::SzamlaTorlesKiegyenlitesUzenet}));
    QCOMPARE(companyfixture::count(company(), u"select count(*) from szamla"_s), 2);
    QCOMPARE(companyfixture::count(company(), u"select count(*) from szamlatetel where fejid = 10"_s), 1);
    QCOMPARE(companyfixture::count(company(), u"select count(*) from konyveles where szamlaid = 10"_s), 1);

    msgs.clear();
    grid->setCurrentIndex(grid->model()->index(rowOf(grid, u"SZ-11"_s), 1));
    msgs.answerYes();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{u"Biztos benne, hogy törölni szeretné ezt a számlát?"_s});
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(companyfixture::count(company(), u"select count(*) from szamlatetel where fejid = 11"_s), 0);
    QTest::keyClick(&d, Qt::Key_Escape);
}

// Opens the settlements window twice on one invoice, first unsettled and then settled in full, and
// finally deletes the settlement to bring back the first state.
void TestSzamlanyilvForm::settlementsWindowLabelAndAutoStart()
{
    invoice(20, u"SZ-20"_s, m_today, 10000, 0);
    registerKonyvelesRogzit();
    ScriptedMessages msgs;
    // Open and unsettled: posting entry starts by itself for a new settlement.
    bool started = false;
    whenModal<TKonyvelesRogzitForm>([&](TKonyvelesRogzitForm* p) {
        started = p->RogzitesMod == u"SZAMLA"_s && p->BetoltendoID == 20;
        // Leaving posting entry with Escape asks for confirmation. The yes abandons the entry, so
        // the window behind it must still show no settlements and report no change.
        msgs.answerYes();
        QTest::keyClick(p, Qt::Key_Escape);
    });
    {
        TKiegyenlitForm k;
        k.KiegyenlitendoSzamlaID = 20;
        k.show();
        // The automatic start need not have happened when show() returns, so the test keeps
        // processing events until the handler has seen the entry form.
        QTRY_VERIFY(started);
        k.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&k));
        QCOMPARE(child<QLabel>(&k, u"SzamlaszamLabel"_s)->text(), u"SZ-20"_s);
        QCOMPARE(child<QLabel>(&k, u"UgyfelnevLabel"_s)->text(), u"Vevő Kft."_s);
        QCOMPARE(child<QLabel>(&k, u"FizetendoLabel"_s)->text(), u"10 000 Ft"_s);
        QCOMPARE(child<QLabel>(&k, u"KifizetveLabel"_s)->text(), u"0 Ft"_s);
        QCOMPARE(child<QLabel>(&k, u"HarmadikFelirat"_s)->text(), u"Kintlévőség:"_s);
        QCOMPARE(child<QLabel>(&k, u"HarmadikErtek"_s)->text(), u"10 000 Ft"_s);
        QVERIFY(!k.Valtozott);
        QCOMPARE(child<QTableView>(&k, u"wwDBGrid1"_s)->model()->rowCount(), 0);
        QTest::keyClick(&k, Qt::Key_Escape);
    }
    // Settled in full: the green label, no value, no automatic start.
    QVERIFY(posting(20, 10000) > 0);
    TKiegyenlitForm k;
    k.KiegyenlitendoSzamlaID = 20;
    k.show();
    QVERIFY(QTest::qWaitForWindowActive(&k));
    QCOMPARE(child<QLabel>(&k, u"HarmadikFelirat"_s)->text(), u"Pénzügyileg rendezett számla"_s);
    QVERIFY(!child<QLabel>(&k, u"HarmadikErtek"_s)->isVisible());
    auto* grid = child<QTableView>(&k, u"wwDBGrid1"_s);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 3).data().toString(), u"10 000 Ft"_s);
    // Deleting the settlement turns the label red again.
    msgs.clear();
    msgs.answerYes();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(k.Valtozott);
    QCOMPARE(child<QLabel>(&k, u"HarmadikFelirat"_s)->text(), u"Kintlévőség:"_s);
    // The cast to numeric(19,0) drops the decimals, so the amounts can be compared as plain text.
    // Removing the only settlement must reset both the date and the amount.
    QCOMPARE(lines(company(), u"select kiegyenlites is null, kiegyenlitve::numeric(19,0) from szamla where id = 20"_s),
             QStringList{u"true|0"_s});
    QTest::keyClick(&k, Qt::Key_Escape);
}

// Moves an existing posting from one invoice to another and checks that the same konyveles row is
// updated and that the old invoice is open again.
void TestSzamlanyilvForm::postingRepairedToAnotherInvoice()
{
    invoice(10, u"SZ-10"_s, m_today, 1000, 0);
    invoice(12, u"SZ-12"_s, m_today, 1500, 0);
    const int id = posting(10, 1000);
    QVERIFY(id > 0);
    QCOMPARE(lines(company(), u"select kiegyenlitve::numeric(19,0) from szamla where id = 10"_s),
             QStringList{u"1000"_s});
    // Makes the register available as the picker that F6 opens from posting entry.
    registerSzamlanyilv();
    ScriptedMessages msgs;
    TKonyvelesRogzitForm d;
    // Both ids name the same posting: it is loaded into the form, and F10 writes back to that row
    // instead of adding one.
    d.ModositandoID = id;
    d.BetoltendoID = id;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // The button unpairs; then F6 searches an open invoice in the register as picker.
    auto* button = child<QToolButton>(&d, u"BtnSzamlaKereses"_s);
    QCOMPARE(button->text(), u"Számla hozzárendelés megszüntetése"_s);
    // The posting must be unpaired first; only then does the button change to the invoice search.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), u"Számla keresése [F6]"_s);
    QStringList listed;
    whenModal<TSzamlanyilvForm>([&](TSzamlanyilvForm* n) {
        auto* grid = child<QTableView>(n, u"wwDBGrid1"_s);
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            listed << grid->model()->index(r, 1).data().toString();
        }
        // Without the wanted row the picker is rejected, so the modal loop ends and the
        // comparisons below report the failure.
        if (rowOf(grid, u"SZ-12"_s) < 0) {
            n->reject();
            return;
        }
        grid->setCurrentIndex(grid->model()->index(rowOf(grid, u"SZ-12"_s), 1));
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QTest::keyClick(&d, Qt::Key_F6);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // The settled invoice 10 is not offered; the posting takes invoice 12 with its lines.
    QCOMPARE(listed, QStringList{u"SZ-12"_s});
    QCOMPARE(d.dokumentum().fej.szamlaid, 12);
    QCOMPARE(d.dokumentum().fej.bizonylatszam, u"SZ-12"_s);
    QCOMPARE(d.dokumentum().kontrollBrutto, Money::forint(1500));
    QTest::keyClick(&d, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList());
    QVERIFY(!d.isVisible());
    QCOMPARE(lines(company(), u"select szamlaid, brutto::numeric(19,0) from konyveles where id = %1"_s.arg(id)),
             QStringList{u"12|1500"_s});
    // Both invoices are recomputed by the save.
    QCOMPARE(
        lines(company(), u"select id, kiegyenlitve::numeric(19,0), kiegyenlites is null from szamla order by id"_s),
        (QStringList{u"10|0|true"_s, u"12|1500|false"_s}));
}

// Replaces both pickers with functions that note what they were asked and return a fixed choice,
// so the test sees what the filter dialog passes out and what it makes of the answer.
void TestSzamlanyilvForm::filterSearchesPickPartnerAndTitle()
{
    ScriptedMessages msgs;
    QStringList asked;
    launchers::setPartnerValaszto([&](const launchers::PartnerValasztoMezok& m, QWidget*) {
        asked << u"partner %1 %2"_s.arg(m.KivalasztandoID).arg(m.KeresettNev);
        return std::optional<launchers::PartnerValasztas>(launchers::PartnerValasztas{77, u"Kovács Bt."_s});
    });
    // The title picker is global, so the earlier one is kept here and put back at the end.
    const launchers::JogcimTallozo previous = launchers::jogcimTallozo();
    launchers::setJogcimTallozo([&](QWidget*, const launchers::JogcimTallozasKeres& k) {
        asked << u"jogcim "_s + k.keresoMezo;
        return 101; // a seeded title
    });
    TSzamlaSzuresForm f;
    f.SzamlaTipus = u"K"_s;
    f.Init();
    f.SzuresTorlese();
    // The qualified name calls QWidget's show() even if the form declares a show() of its own.
    f.QWidget::show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto* partner = child<QLineEdit>(&f, u"ugyfelnev"_s);
    partner->setFocus();
    QTest::keyClicks(partner, u"kov"_s);
    // F3 hands over the typed text, with partner id 0 as nothing is chosen yet. The picked name
    // replaces the text, and the search mode changes to match a partner taken from the register.
    QTest::keyClick(partner, Qt::Key_F3);
    QCOMPARE(partner->text(), u"Kovács Bt."_s);
    QCOMPARE(child<QComboBox>(&f, u"ugyfelnevszurmod"_s)->currentIndex(), invoices::TorzsbolMod);
    // The title page: F3 from the title name takes the picked title exactly.
    QTest::keyClick(&f, Qt::Key_K, Qt::AltModifier);
    auto* nev = child<QLineEdit>(&f, u"jogcimneve"_s);
    nev->setFocus();
    QTest::keyClick(nev, Qt::Key_F3);
    // The picker returns only the id 101, so the dialog has to look up the name itself; an empty
    // field would mean it found none.
    QVERIFY(!nev->text().isEmpty());
    QCOMPARE(child<QComboBox>(&f, u"jogcimneveszurmod"_s)->currentIndex(), int(common::Pontosan));
    QCOMPARE(asked, (QStringList{u"partner 0 kov"_s, u"jogcim MEGNEVEZES"_s}));
    QTest::keyClick(&f, Qt::Key_F10);
    // The criteria must hold the picked partner's id as well as the name, since the id cannot be
    // had from the text field.
    const invoices::SzamlaSzuresKriteriumok k = f.kriteriumok();
    QCOMPARE(k.KivalasztottPartnerID, 77);
    QCOMPARE(k.ugyfelnev, u"Kovács Bt."_s);
    QCOMPARE(k.jogcimneve, nev->text());
    QCOMPARE(msgs.texts(), QStringList());
    launchers::setPartnerValaszto({});
    launchers::setJogcimTallozo(previous);
}

// Opens the outgoing list, the incoming list and the outgoing list again, to check window size,
// hidden columns, remembered widths, panel buttons and the context menu.
void TestSzamlanyilvForm::columnsMenuAndButtons()
{
    invoice(40, u"OSZLOP-1"_s, m_today, 1000, 0);
    ScriptedMessages msgs;
    // A size stored on a larger screen.
    platform::Settings::write(true, u"AblakMeret"_s, u"SzamlanyilvForm"_s, u"5000x4000"_s);
    int widened = 0;
    // Tells the first and third openings apart, as both have type K. The incoming list between
    // them must not disturb the width stored for the outgoing one.
    int opening = 0;
    for (const QString& tipus : {u"K"_s, u"B"_s, u"K"_s}) {
        ++opening;
        TSzamlaSzuresForm szures;
        szures.SzamlaTipus = tipus;
        szures.Init();
        szures.SzuresTorlese();
        TSzamlanyilvForm d(&szures);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        if (opening == 1) {
            const QRect area = d.screen()->availableGeometry();
            // The width may go beyond the screen only where the window's own minimum width does.
            QVERIFY(d.width() <= qMax(area.width(), d.minimumWidth()) && d.height() <= area.height());
        }
        auto* grid = child<QTableView>(&d, u"wwDBGrid1"_s);
        QHeaderView* h = grid->horizontalHeader();
        // Finds columns by title, so the checks do not depend on their position.
        auto column = [&](const QString& title) {
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                if (grid->model()->headerData(c, Qt::Horizontal).toString() == title) {
                    return c;
                }
            }
            return -1;
        };
        // The predecessor belongs to incoming invoices only.
        QCOMPARE(grid->isColumnHidden(column(u"Előzmény számla"_s)), tipus == u"K"_s);
        const int number = column(u"Bizonylatszám"_s);
        if (opening == 1) {
            // Widened as a mouse drag does; the next opening of the outgoing list has it so.
            widened = h->sectionSize(number) + 70;
            h->resizeSection(number, widened);
        } else if (opening == 3) {
            // The restored width may differ from the one set by up to one average character; an
            // exact pixel match is not required.
            QVERIFY(qAbs(h->sectionSize(number) - widened) <= grid->fontMetrics().averageCharWidth());
        }

        // Every button of the panel, its key hint included, within the window at 1024 pixels.
        const QString cut = panelButtonCut(&d);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        QVERIFY(child<QToolButton>(&d, u"TorlesBtn"_s)->text().endsWith(u"[Ctrl+Del]"_s));
        QVERIFY(child<QToolButton>(&d, u"BezarasBtn"_s)->text().endsWith(u"[Esc]"_s));

        // The right-click menu of the list.
        QContextMenuEvent click(
            QContextMenuEvent::Mouse, QPoint(20, 20), grid->viewport()->mapToGlobal(QPoint(20, 20)));
        // sendEvent() delivers the click at once, and the menu is read right after it returns. The
        // window therefore has to show the menu without waiting for a choice.
        QApplication::sendEvent(grid->viewport(), &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList items;
        for (const QAction* a : menu->actions()) {
            // A section title is also a separator action but has text, so only separators without
            // text become a dash and the heading stays readable.
            items << (a->isSeparator() && a->text().isEmpty() ? u"-"_s : a->text());
        }
        QCOMPARE(items,
                 (QStringList{u"Számlához kapcsolódó műveletek:"_s,
                              u"Módosítás"_s,
                              u"Másolás"_s,
                              u"Törlés"_s,
                              u"-"_s,
                              u"&Kiegyenlítés"_s,
                              u"-"_s,
                              u"Partner adatlapjának megtekintése"_s}));
        // The menu is closed first; the second Escape then goes to the grid and closes the window
        // before the next opening.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::keyClick(grid, Qt::Key_Escape);
    }
    QCOMPARE(msgs.texts(), QStringList());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSzamlanyilvForm)
#include "tst_szamlanyilvform.moc"
