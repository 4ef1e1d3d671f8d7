// The partner turnover and its filter as a user works them, over F2 (reportbooks.h, today
// 2024-03-15): outgoing invoices of Alfa (on time, late, overdue), Béta (open, overpaid) and
// Gamma (a credit note), and an incoming one of Béta.
#include "clock/clock.h"
#include "kimutatasinditok.h"
#include "launchers.h"
#include "modaldriver.h"
#include "partnerforglista.h"
#include "partnerforglistanyomt.h"
#include "partnerforgszures.h"
#include "reportbooks.h"
#include "reportwindow.h"
#include "scripteddesktop.h"
#include "settings/settings.h"
#include "spreadsheet/workbookreader.h"
#include "szamlanyilv.h"
#include "szamlaszures.h"
#include "widgets/dateedit.h"
#include "zipentry.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using reports::PartnerForgKriteriumok;

namespace {

// Section that both setting writes of the launcher test go to. The two have to agree with where
// the filter and the launcher look them up, or the test would run on defaults.
const QString beallitasok = u"Beállítások"_s;

// Flips the box from whatever state it is in, so the caller has to know the starting state: on
// freshly reset criteria, one call for each of the five settlement boxes leaves none ticked.
void toggle(QCheckBox* box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// Needed after a modal window has closed, because shortcuts reach only the active window. A
// failing QVERIFY returns from this helper alone; the calling test records the failure but goes
// on.
void activate(QWidget* w)
{
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Unfiltered criteria for outgoing invoices. The reset keeps SzamlaTipus, so setting the type
// first is enough. The payment method list is not loaded here.
PartnerForgKriteriumok kimeno()
{
    PartnerForgKriteriumok c;
    c.SzamlaTipus = u"K"_s;
    c.SzuresTorlese();
    return c;
}

// Shows the list and polls teljesLista() with the event loop running, so that the caller's checks
// read the finished rows. Tests call it as ::open because a local variable named open, as in
// turnoverPerType, would hide it.
void open(TPartnerForgListaForm& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(w.teljesLista());
}

// The footer is addressed by column number. Going through the model's fieldColumn keeps the checks
// independent of the order of the columns.
QString footerText(TPartnerForgListaForm& w, const QString& field)
{
    return w.findChild<BrowseFooter*>(u"Footer"_s)->text(w.sorok()->fieldColumn(field));
}

QStringList column(TPartnerForgListaForm& w, const QString& field)
{
    return columnTexts(w.sorok(), w.sorok()->fieldColumn(field));
}

// Enter is sent to this view, while the function keys and Ctrl+P go to the window itself.
QTableView* grid(TPartnerForgListaForm& w)
{
    return child<QTableView>(&w, u"PartnerForgGrid"_s);
}

} // namespace

// Drives the real windows with key presses. Qt Test calls init and cleanup around each test
// function and each data row, so a test may delete invoices or take away a right without preparing
// the next one. Modal windows block the key press that opens them; their handlers are therefore
// armed with whenModal beforehand and end by closing the window.
class TestPartnerForgLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void turnoverPerType_data();
    void turnoverPerType();
    void launcherPresetsTheInvoicePeriod();
    void settlementBoxesThroughTheFilter();
    void amountRangesAndTheirInput();
    void partnerRowOpensItsInvoices();
    void partnerSheetAndAGonePartner();
    void exportPrintAndEmptyList();

private:
    std::unique_ptr<ReportWindowFixture> m_f;
    // Holds the date fixed for as long as it lives. The settlement states depend on it: Béta's
    // open 12 700 Ft is within its due date on the fixed day and would count as overdue under the
    // real clock.
    std::unique_ptr<platform::TodayOverride> m_today;
};

void TestPartnerForgLista::init()
{
    m_f = std::make_unique<ReportWindowFixture>();
    // The windows read this database, so it is filled before a test constructs one.
    reportbooks::seedF2(m_f->db());
    // The register's payment methods, which its rows join.
    db::execText(m_f->db(),
                 u"delete from fizmod; insert into fizmod (id, megnevezes) values (1, 'Készpénz'), (2, 'Átutalás'), "
                 "(3, 'Utánvét')"_s);
    m_today = std::make_unique<platform::TodayOverride>(reportbooks::f2Today);
}

// Runs after a failed test too, so what a test hooked in globally is undone here and not at the
// end of the test.
void TestPartnerForgLista::cleanup()
{
    // The hook set by a test captures that test's local variables by reference. Left in place, it
    // would write to variables that no longer exist.
    launchers::setPartnerSzerk({});
    launchers::setPartnerValaszto({});
    launchers::remove(launchers::PartnerforgalomKimeno);
    launchers::remove(launchers::PartnerforgalomBejovo);
    // Reverse order of init: the date override goes before the fixture.
    m_today.reset();
    m_f.reset();
}

// The totals are the sums of the partner rows. Outgoing open amounts: 154 000 + 7 700 - 12 700 =
// 149 000. Béta's 7 700 is itself a balance, 12 700 still open less 5 000 overpaid. The number of
// names also gives the count expected in the heading.
void TestPartnerForgLista::turnoverPerType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("grossTotal");
    QTest::addColumn<QString>("openTotal");

    // By gross descending; an overpaid partner and a credit note show negative open amounts.
    QTest::newRow("outgoing") << u"K"_s << QStringList{u"Alfa"_s, u"Béta"_s, u"Gamma"_s}
                              << QStringList{u"154 000 Ft"_s, u"7 700 Ft"_s, u"-12 700 Ft"_s}
                              << u"Partnerforgalom - kimenő számlák"_s << u"Kintlévőség"_s << u"454 500 Ft"_s
                              << u"149 000 Ft"_s;
    QTest::newRow("incoming") << u"B"_s << QStringList{u"Béta"_s} << QStringList{u"50 000 Ft"_s}
                              << u"Partnerforgalom - bejövő számlák"_s << u"Tartozás"_s << u"50 000 Ft"_s
                              << u"50 000 Ft"_s;
}

void TestPartnerForgLista::turnoverPerType()
{
    QFETCH(QString, type);
    QFETCH(QStringList, names);
    QFETCH(QStringList, open);
    QFETCH(QString, caption);
    QFETCH(QString, word);
    QFETCH(QString, grossTotal);
    QFETCH(QString, openTotal);
    ScriptedMessages msgs;
    PartnerForgKriteriumok c = kimeno();
    // The criteria say "K" in both data rows; the incoming row passes "B" here and expects
    // incoming figures, so the type given to the constructor decides what is listed.
    TPartnerForgListaForm w(c, nullptr, type);
    ::open(w);
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(child<QLabel>(&w, u"FejlecLabel"_s)->text(), caption + u" (%1 partner)"_s.arg(names.size()));
    QCOMPARE(column(w, u"UGYFELNEV"_s), names);
    QCOMPARE(column(w, u"TARTOZAS"_s), open);
    // The open amount column has no fixed title: its header follows the invoice type, as
    // TartozasFelirat does.
    QCOMPARE(w.sorok()->headerData(w.sorok()->fieldColumn(u"TARTOZAS"_s), Qt::Horizontal, Qt::DisplayRole).toString(),
             word);
    QCOMPARE(w.TartozasFelirat, word);
    QCOMPARE(footerText(w, u"BRUTTO"_s), grossTotal);
    QCOMPARE(footerText(w, u"TARTOZAS"_s), openTotal);
    // Nothing filters: no marker.
    QVERIFY(!child<QLabel>(&w, u"szurtlistajelzo"_s)->isVisible());
    QVERIFY(msgs.shown().isEmpty());
}

// Follows the launcher through both windows: the filter comes first, and the list opens only if
// the filter is accepted. The session's invoice period is offered in one of two pairs of dates,
// depending on a setting.
void TestPartnerForgLista::launcherPresetsTheInvoicePeriod()
{
    ScriptedMessages msgs;
    registerKimutatasok();
    session().SzamlaIdoszakTol = QDate(2024, 2, 1);
    session().SzamlaIdoszakIg = QDate(2024, 2, 29);
    // With this set to "1" the launcher shows the filter before the list.
    platform::Settings::write(true, beallitasok, reports::SzuresElobbKulcs, u"1"_s);
    bool filterSeen = false;
    bool listSeen = false;
    // Armed before launchers::run, which does not return until the windows are closed.
    whenModal<TPartnerForgSzuresForm>([&](TPartnerForgSzuresForm* f) {
        filterSeen = true;
        QCOMPARE(f->windowTitle(), u"Számlák szűrése"_s);
        QCOMPARE(child<QLabel>(f, u"FejlecLabel"_s)->text(), u"Bejövő számlák szűrése"_s);
        QCOMPARE(child<QCheckBox>(f, u"CBKintlevoseg"_s)->text(), u"Tartozás"_s);
        QCOMPARE(child<QCheckBox>(f, u"CBLejartKintlevoseg"_s)->text(), u"Lejárt tartozás"_s);
        QCOMPARE(child<QLabel>(f, u"TartozasLabel"_s)->text(), u"Tartozás összesen:"_s);
        // The session's invoice period in the fulfilment dates, the focus there, its memo button shown.
        QCOMPARE(child<platform::DateEdit>(f, u"teljesitestol"_s)->date(), QDate(2024, 2, 1));
        QVERIFY(child<platform::DateEdit>(f, u"kelttol"_s)->isEmpty());
        QVERIFY(child<QWidget>(f, u"TeljesitesMemoButton"_s)->isVisible());
        QVERIFY(!child<QWidget>(f, u"KeltMemoButton"_s)->isVisible());
        // The list opens while F10 is still being handled, so its handler has to be in place
        // before that key is sent.
        whenModal<TPartnerForgListaForm>([&](TPartnerForgListaForm* w) {
            listSeen = true;
            QTRY_VERIFY(w->teljesLista());
            QCOMPARE(column(*w, u"UGYFELNEV"_s), QStringList{u"Béta"_s});
            QVERIFY(child<QLabel>(w, u"szurtlistajelzo"_s)->isVisible());
            QVERIFY(w->SzuresLeiras().join(u' ').contains(u"a teljesítés dátuma 2024.02.01. - 2024.02.29."_s));
            // Closes the list, which lets the filter's handler, and then launchers::run, return.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::keyClick(f, Qt::Key_F10);
    });
    QVERIFY(launchers::run(launchers::PartnerforgalomBejovo, nullptr));
    // The checks inside the handlers count only if the handlers ran. The flags catch a window that
    // never appeared.
    QVERIFY(filterSeen && listSeen);

    // "KELT": the issue dates take the period and the issue-date memo button shows.
    platform::Settings::write(true, beallitasok, u"Számla szűrés felajánlott dátum"_s, u"KELT"_s);
    // Only filterSeen is cleared. listSeen stays true from the first half and now works the other
    // way round.
    filterSeen = false;
    whenModal<TPartnerForgSzuresForm>([&](TPartnerForgSzuresForm* f) {
        filterSeen = true;
        QCOMPARE(child<QLabel>(f, u"FejlecLabel"_s)->text(), u"Kimenő számlák szűrése"_s);
        QCOMPARE(child<platform::DateEdit>(f, u"kelttol"_s)->date(), QDate(2024, 2, 1));
        // Focus may settle only after the window has been activated, hence the polling check.
        QTRY_VERIFY(child<QWidget>(f, u"kelttol"_s)->hasFocus());
        QVERIFY(child<QWidget>(f, u"KeltMemoButton"_s)->isVisible());
        QTest::keyClick(f, Qt::Key_Escape);
    });
    // Cancelling the filter must not open the list. If it did, this handler would turn listSeen
    // false and the check below would fail. The launcher still returns true after a cancel.
    auto stop = whenModal<TPartnerForgListaForm>([&](TPartnerForgListaForm*) { listSeen = false; });
    QVERIFY(launchers::run(launchers::PartnerforgalomKimeno, nullptr));
    *stop = true;
    QVERIFY(filterSeen && listSeen);
    QVERIFY(msgs.shown().isEmpty());
}

void TestPartnerForgLista::settlementBoxesThroughTheFilter()
{
    ScriptedMessages msgs;
    // The window works on this object, not on a copy taken at construction: later changes to c
    // take effect at the next F5.
    PartnerForgKriteriumok c = kimeno();
    TPartnerForgListaForm w(c, nullptr, u"K"_s);
    ::open(w);
    whenModal<TPartnerForgSzuresForm>([&](TPartnerForgSzuresForm* f) {
        const QStringList boxes{u"CBKiegyenlitett"_s,
                                u"CBKeskiegyenlitett"_s,
                                u"CBKintlevoseg"_s,
                                u"CBLejartKintlevoseg"_s,
                                u"CBTulfizetes"_s};
        // All five boxes start ticked, so one toggle each clears them.
        for (const QString& b : boxes) {
            toggle(child<QCheckBox>(f, b));
        }
        // None ticked: not even "Mégse" closes it.
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(f->isVisible());
        QCOMPARE(msgs.texts(), QStringList{reports::KiegyenlitesJellegHiba});
        // Drops the message just checked; the last line of the test expects that no further one
        // was shown.
        msgs.clear();
        toggle(child<QCheckBox>(f, u"CBKintlevoseg"_s));
        toggle(child<QCheckBox>(f, u"CBLejartKintlevoseg"_s));
        QTest::keyClick(f, Qt::Key_F10);
    });
    // Does not return until the filter closes. The window then has to be made active again and its
    // reload awaited before the rows are read.
    QTest::keyClick(&w, Qt::Key_F4);
    activate(&w);
    QTRY_VERIFY(w.teljesLista());
    // Alfa's overdue invoice and Béta's open one.
    QCOMPARE(column(w, u"UGYFELNEV"_s), (QStringList{u"Alfa"_s, u"Béta"_s}));
    // Only the invoices that match are summed: Alfa shows 254 000 here instead of 444 500, as its
    // two settled invoices, 127 000 and 63 500, are left out.
    QCOMPARE(column(w, u"BRUTTO"_s), (QStringList{u"254 000 Ft"_s, u"12 700 Ft"_s}));
    QCOMPARE(w.SzuresLeiras().last(), u"kiegyenlítés szerint: kintlévőség."_s);
    // Only the overpaid: Béta's overpayment and Gamma's credit note.
    c.CBKintlevoseg = c.CBLejartKintlevoseg = false;
    // Set directly on the criteria, without the dialog; F5 then reads the list again with them.
    c.CBTulfizetes = true;
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(column(w, u"UGYFELNEV"_s), (QStringList{u"Béta"_s, u"Gamma"_s}));
    QCOMPARE(w.SzuresLeiras().last(), u"kiegyenlítés szerint: túlfizetés."_s);
    // Shift+F4: every box back, every partner.
    QTest::keyClick(&w, Qt::Key_F4, Qt::ShiftModifier);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(w.sorok()->rowCount(), 3);
    // The four boxes that were cleared along the way. CBTulfizetes was already ticked before the
    // reset, so it would prove nothing here.
    QVERIFY(c.CBKiegyenlitett && c.CBKeskiegyenlitett && c.CBKintlevoseg && c.CBLejartKintlevoseg);
    QVERIFY(msgs.shown().isEmpty());
}

void TestPartnerForgLista::amountRangesAndTheirInput()
{
    ScriptedMessages msgs;
    PartnerForgKriteriumok c = kimeno();
    {
        // The dialog alone, without a list: what it accepts is checked in c, and the list is then
        // built on the same object.
        TPartnerForgSzuresForm f(c);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto* from = child<QLineEdit>(&f, u"bruttoartol"_s);
        from->setFocus();
        // Whole forints only: letters are not typed, a pasted fraction is refused.
        QTest::keyClicks(from, u"1a00000"_s);
        // The field shows the amount formatted, so spaces, no-break spaces and the currency sign
        // are removed before comparing. Typing 1a00000 leaves 100000, as only the letter is
        // dropped.
        QCOMPARE(from->text().remove(u' ').remove(QChar(0xA0)).remove(u"Ft"_s), u"100000"_s);
        auto* to = child<QLineEdit>(&f, u"bruttoarig"_s);
        to->setFocus();
        // The paste goes through the system clipboard, because typed keys are filtered one by one
        // and would not bring the whole text in at once.
        QApplication::clipboard()->setText(u"12,5"_s);
        QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(msgs.texts(), QStringList{reports::OsszegHiba});
        msgs.clear();
        // "Szűrés KI": every criterion back, the dialog stays open.
        toggle(child<QCheckBox>(&f, u"CBTulfizetes"_s));
        QTest::keyClick(&f, Qt::Key_F4, Qt::ShiftModifier);
        QVERIFY(f.isVisible());
        QVERIFY(from->text().isEmpty());
        QVERIFY(child<QCheckBox>(&f, u"CBTulfizetes"_s)->isChecked());
        QCOMPARE(child<QComboBox>(&f, u"PenzforgalmiCombo"_s)->currentText(), u"minden számla megjelenítése"_s);
        from->setFocus();
        QTest::keyClicks(from, u"100000"_s);
        QTest::keyClick(&f, Qt::Key_F10);
        QVERIFY(!f.isVisible());
    }
    QCOMPARE(c.bruttoartol, common::Money::forint(100000));
    // The refused paste left no upper limit behind. Zero stands for "no limit", not for a limit of
    // 0 Ft.
    QVERIFY(c.bruttoarig.isZero());
    TPartnerForgListaForm w(c, nullptr, u"K"_s);
    ::open(w);
    // The range picks partners by their sums; the footer sums what is listed.
    QCOMPARE(column(w, u"UGYFELNEV"_s), QStringList{u"Alfa"_s});
    // The whole sum of Alfa, 127 000 + 63 500 + 254 000. The 63 500 invoice is below the limit by
    // itself but still counts, since the limit is applied to the partner's sum.
    QCOMPARE(footerText(w, u"BRUTTO"_s), u"444 500 Ft"_s);
    QVERIFY(w.SzuresLeiras().join(u' ').contains(u"a számla bruttó végösszeg"_s));
    // An inverted range lists nothing, and its totals are zero.
    c.bruttoarig = common::Money::forint(1000);
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(w.sorok()->rowCount(), 0);
    QCOMPARE(footerText(w, u"BRUTTO"_s), u"0 Ft"_s);
    // Open amounts from 0: the credit note's partner drops out.
    c.bruttoartol = c.bruttoarig = {};
    // One forint, because zero would mean no limit. Gamma's -12 700 falls below it; Alfa's 154 000
    // and Béta's 7 700 stay.
    c.tartozastol = common::Money::forint(1);
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(column(w, u"UGYFELNEV"_s), (QStringList{u"Alfa"_s, u"Béta"_s}));
    QVERIFY(w.SzuresLeiras().join(u' ').contains(u"a kintlévőség összege"_s));
    QVERIFY(msgs.shown().isEmpty());
}

void TestPartnerForgLista::partnerRowOpensItsInvoices()
{
    ScriptedMessages msgs;
    PartnerForgKriteriumok c = kimeno();
    c.CBKiegyenlitett = false;
    // Keeps Gamma out, whose gross sum is -12 700.
    c.bruttoartol = common::Money::forint(1000);
    TPartnerForgListaForm w(c, nullptr, u"K"_s);
    ::open(w);
    QCOMPARE(column(w, u"UGYFELNEV"_s), (QStringList{u"Alfa"_s, u"Béta"_s}));
    // Taken before the drill-down, to compare the register's sum with the row it was opened from.
    const reports::PartnerForgSor alfa = w.sorok()->rowAt(0);
    // Criteria changed in the filter and left with "Mégse" do not reach the drill-down.
    c.megjegyzes = u"sürgős"_s;
    bool seen = false;
    whenModal<TSzamlanyilvForm>([&](TSzamlanyilvForm* r) {
        seen = true;
        // On failure the message carries the register's own filter description, which shows what
        // it searched for.
        QTRY_VERIFY2(!r->sorok().isEmpty(), qPrintable(r->SzuresLeiras().join(u'|')));
        QList<int> ids;
        common::Money brutto;
        for (const auto& s : r->sorok()) {
            ids << s.id;
            brutto += s.brutto;
            QCOMPARE(s.ugyfelid, int(reportbooks::Alfa));
        }
        // The register has its own order, and only the set of invoices matters here.
        std::sort(ids.begin(), ids.end());
        // Late and overdue, not the one paid on time; the amount range does not apply here.
        QCOMPARE(ids, (QList<int>{2, 3}));
        // 63 500 + 254 000 = 317 500: the register must add up to the row it was opened from.
        QCOMPARE(brutto, alfa.brutto);
        QTest::keyClick(r, Qt::Key_Escape);
    });
    grid(w)->setFocus();
    QTest::keyClick(grid(w), Qt::Key_Return);
    QVERIFY(seen);
    // The invoice filter open behind: the warning that names it.
    activate(&w);
    // If a register opened despite the warning, this would close it, so that the test fails on the
    // message check instead of waiting in a modal window.
    auto stop = whenModal<TSzamlanyilvForm>([&](TSzamlanyilvForm* r) { r->reject(); });
    {
        // Lives only inside this block: it has to be open while Enter is pressed. It is shown
        // without being modal, so the list can still take the key.
        TSzamlaSzuresForm behind;
        behind.QWidget::show();
        activate(&w);
        QTest::keyClick(grid(w), Qt::Key_Return);
    }
    *stop = true;
    QCOMPARE(msgs.texts(),
             QStringList{u"Ez a funkció jelenleg nem használható, mert a(z) \"Számlák szűrése\" ablak a háttérben "
                         "nyitva van!"_s});
}

void TestPartnerForgLista::partnerSheetAndAGonePartner()
{
    ScriptedMessages msgs;
    QList<int> opened;
    // Stands in for the partner sheet: it records the requested id and returns at once, so no
    // window opens.
    launchers::setPartnerSzerk([&](const launchers::PartnerSzerkMezok& f, QWidget*) {
        opened << f.ModositandoID;
        Q_ASSERT(f.HivoForm == u"PartnerForgListaForm"_s && f.MasolandoID == 0);
        return 0;
    });
    PartnerForgKriteriumok c = kimeno();
    TPartnerForgListaForm w(c, nullptr, u"K"_s);
    ::open(w);
    grid(w)->setFocus();
    // From the first row, Alfa, to Béta.
    QTest::keyClick(grid(w), Qt::Key_Down);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(opened, QList<int>{reportbooks::Beta});
    // F5 keeps the partner; once its invoices are gone, the first row.
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(w.browse()->currentId(), int(reportbooks::Beta));
    // Written through the fixture's other() rather than db(), so the list learns of it only by
    // reading again at F5.
    db::execText(m_f->other(), u"delete from szamla where ugyfelid = 2"_s);
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(column(w, u"UGYFELNEV"_s), (QStringList{u"Alfa"_s, u"Gamma"_s}));
    QCOMPARE(w.browse()->currentRow(), 0);
    // Without the right: its message.
    m_f->deny(u"PARTNER_MEGTEKINT"_s);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
    // Still the one call from before: the missing right stops Ctrl+P before the sheet is asked
    // for.
    QCOMPARE(opened.size(), 1);
}

void TestPartnerForgLista::exportPrintAndEmptyList()
{
    ScriptedMessages msgs;
    ScriptedDesktop desktop;
    QTemporaryDir dir;
    PartnerForgKriteriumok c = kimeno();
    TPartnerForgListaForm w(c, nullptr, u"K"_s);
    ::open(w);
    bool printSeen = false;
    whenModal<TPartnerForgListanyomtForm>([&](TPartnerForgListanyomtForm* p) {
        printSeen = true;
        QCOMPARE(p->windowTitle(), u"Partnerforgalom nyomtatása"_s);
        QCOMPARE(p->adatok().tipus, u"K"_s);
        // The print dialog receives the rows and totals as listed, and is closed again without
        // printing.
        QCOMPARE(p->adatok().sorok.size(), 3);
        QCOMPARE(p->adatok().osszesen.tartozas, common::Money::forint(149000));
        QVERIFY(child<QCheckBox>(p, u"CBDatum"_s)->isChecked());
        QTest::keyClick(p, Qt::Key_Escape);
    });
    QTest::keyClick(&w, Qt::Key_F9);
    QVERIFY(printSeen);
    activate(&w);
    const QString file = dir.filePath(u"forgalom.xlsx"_s);
    // Both replies are prepared in advance, since the export asks while Alt+X is still being
    // handled.
    desktop.answerNext(file);
    msgs.answerNo();
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(desktop.dialogs().size(), 1);
    QVERIFY(desktop.dialogs()[0].startPath.endsWith(u"Partnerforgalom - Kimenő számlák.xlsx"_s));
    auto book = spreadsheet::openWorkbook(file);
    QVERIFY(book.workbook);
    const spreadsheet::Workbook& b = *book.workbook;
    // Cells are addressed by column, then row. Row 1 holds the titles, rows 2 to 4 the three
    // partners and row 5 the totals, so cell(5, 5) is the gross total in column E.
    QCOMPARE(b.cell(2, 1).text, u"Partner neve"_s);
    QCOMPARE(b.cell(6, 1).text, u"Kintlévőség"_s);
    QCOMPARE(b.cell(2, 2).text, u"Alfa"_s);
    QCOMPARE(b.cell(5, 5).number, 454500.0);
    QCOMPARE(b.cell(6, 5).number, 149000.0);
    // The raw sheet is read as well, because the cell check above sees only the numbers; this one
    // shows that the totals are formulas over rows 2 to 4.
    const QString sheet = QString::fromUtf8(zipEntry(file, u"xl/worksheets/sheet1.xml"_s));
    for (const QString& f : {u"SUM(C2:C4)"_s, u"SUM(D2:D4)"_s, u"SUM(E2:E4)"_s, u"SUM(F2:F4)"_s}) {
        QVERIFY2(sheet.contains(f), qPrintable(f));
    }
    QVERIFY(!sheet.contains(u"SUM(A2"_s));

    // An empty list: Enter, Ctrl+P, F9 and Alt+X do nothing.
    int partners = 0;
    launchers::setPartnerSzerk([&](const launchers::PartnerSzerkMezok&, QWidget*) { return ++partners; });
    // No partner name matches this, so the next F5 empties the list.
    c.ugyfelnev = u"nincs ilyen"_s;
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.teljesLista());
    QCOMPARE(w.sorok()->rowCount(), 0);
    msgs.clear();
    // Would close whatever dialog one of the keys opened, so that the test cannot get stuck in it.
    auto stop = whenModal<QDialog>([&](QDialog* d) { d->reject(); });
    grid(w)->setFocus();
    QTest::keyClick(grid(w), Qt::Key_Return);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_F9);
    QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
    *stop = true;
    QCOMPARE(partners, 0);
    // The one dialog is the earlier export's; Alt+X on the empty list asked for no file.
    QCOMPARE(desktop.dialogs().size(), 1);
    QVERIFY(msgs.shown().isEmpty());
    QVERIFY(w.isVisible());
}

QTEST_MAIN(TestPartnerForgLista)
#include "tst_partnerforglista.moc"
