#include "common/settings.h"
#include "companyfixture.h"
#include "invoicefixtures.h"
#include "launchers.h"
#include "letoltottatvetel.h"
#include "navanswer.h"
#include "navimport.h"
#include "navtestkit.h"
#include "scriptedmessages.h"
#include "singleinstance.h"
#include "szamlaonlineimport.h"
#include "widgets/dateedit.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QQueue>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;
using namespace invoicefixtures;
using Answer = platform::MessageService::Answer;

namespace {

// Second half of the opening question; the sentence with the number of invoices and a carriage
// return come before it.
const QString elinditas = u"Kívánja most elindítani az adatrögzítést?"_s;

// Two lines: 1000 + 270 VAT = 1270, and 100.4 + 5.02 VAT = 105.42. Together that is 1375.42, on
// which the total in takeOverValue() rests.
QByteArray invoiceData(const QString& number)
{
    Invoice i;
    i.number = number;
    i.lines = {normalLine(1, u"Csavar"_s, quantity("10"), "1000", "<vatPercentage>0.27</vatPercentage>", "270"),
               normalLine(2, u"Anyag"_s, quantity("1"), "100.4", "<vatPercentage>0.05</vatPercentage>", "5.02")};
    return NavServiceStandIn::invoiceDataDocument(i.xml(), false);
}

} // namespace

class TestSzamlaOnlineImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void checks_data();
    void checks();
    void settingsKeptPerType();
    void settingsShown();
    void periodMenu();
    void secondRowLostAndRetryDeclined();
    void cancelledEntryGoesOnAndSkippedAreNamed();
    void retryAnsweredYes();
    void takeOverValue();
    void batchDocumentRowsTakeTheirOwnInvoices();
    void oneWindowAtATime();

private:
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // The default "<nincs>" tells a key that was never stored from one stored with an empty or
    // zero value.
    QString setting(const QString& key) { return common::CegBeallitasOlvas(company(), key, u"<nincs>"_s); }
    platform::DateEdit* picker(TSzamlaOnlineImportForm& f, const QString& name)
    {
        return child<platform::DateEdit>(&f, name);
    }
    void open(TSzamlaOnlineImportForm& f, const QString& type);
    void typeDates(TSzamlaOnlineImportForm& f, const QStringList& dates);
    void queueDigests(const QStringList& numbers);
    bool tablesExist();

    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<ConnectedUnit> m_c;
    QQueue<int> m_savedIds;
    // The invoices passed to invoice entry, in order, whether they were saved or cancelled.
    QList<core::LetoltottSzamla> m_entries;
};

void TestSzamlaOnlineImport::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company()));
    m_c = std::make_unique<ConnectedUnit>(false);
    m_c->unit.setAnswerHandler(&navImportStore());
    setNavUnit(&m_c->unit);
    // Qt Test runs all tests on one object, so whatever the previous test left in the members has
    // to go.
    m_savedIds.clear();
    m_entries.clear();
    // Invoice entry in take-over mode, standing in: the saved id the test scripted.
    launchers::setSzamlaImportRogzit([this](const core::LetoltottSzamla& s, QWidget*) {
        m_entries.append(s);
        return m_savedIds.isEmpty() ? 0 : m_savedIds.dequeue();
    });
}

void TestSzamlaOnlineImport::cleanup()
{
    // The hook is global and refers to this object, in takeOverValue() even to local variables of
    // the test, so it must not outlive the test.
    launchers::setSzamlaImportRogzit({});
    setNavUnit(nullptr);
    m_c.reset();
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

void TestSzamlaOnlineImport::open(TSzamlaOnlineImportForm& f, const QString& type)
{
    // The type has to be set before the window is shown, as the title, the VAT check box and the
    // stored dates depend on it: "B" is incoming, "K" outgoing.
    f.SzamlaTipus = type;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
}

// The dates go in the order issue from, issue to, delivery from, delivery to. A shorter list
// leaves the remaining boxes empty.
void TestSzamlaOnlineImport::typeDates(TSzamlaOnlineImportForm& f, const QStringList& dates)
{
    const QStringList names = {u"kelttol"_s, u"keltig"_s, u"teljesitestol"_s, u"teljesitesig"_s};
    for (int i = 0; i < 4; ++i) {
        platform::DateEdit* e = picker(f, names.at(i));
        // Moving on to the next box makes the previous one take its date. The last box still has
        // the focus afterwards, so F10 has to take over its text itself.
        e->setFocus();
        e->selectAll();
        // Empties the box first, since the window may show stored dates or dates from an earlier
        // call.
        QTest::keyClick(e, Qt::Key_Delete);
        // value() gives an empty string past the end of the list, and then nothing is typed.
        QTest::keyClicks(e, dates.value(i));
    }
}

void TestSzamlaOnlineImport::queueDigests(const QStringList& numbers)
{
    QList<Digest> digests;
    for (const QString& n : numbers) {
        digests.append(Digest{n});
    }
    // All numbers go into one answer. The list therefore takes run 1, and the first invoice is
    // asked for in run 2.
    m_c->service.queue(NavServiceStandIn::ok(digestAnswer(1, "1", digests, true)));
}

bool TestSzamlaOnlineImport::tablesExist()
{
    // to_regclass() gives null for a missing table instead of an error. Temporary tables belong to
    // one database session, so the question has to go through the connection the import uses.
    return db::scalar(company(), u"select to_regclass('pg_temp.tempnavszamlafejimport') is not null"_s).toBool();
}

void TestSzamlaOnlineImport::checks_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    const QString zaro = u"Az időszak záró dátuma nem lehett korábbi, mint a kezdő dátum!"_s;
    // The unit is disconnected in checks(), so this message is the sign that the dates were
    // accepted and the import stopped only at the download.
    const QString accepted = u"Ez a funkció csak NAV bekötés esetén használható!"_s;
    QTest::newRow("no from") << QStringList{QString(), u"2024.01.31"_s} << u"Kérem, adja az időszak kezdő dátumát!"_s
                             << u"kelttol"_s;
    QTest::newRow("no to") << QStringList{u"2024.01.01"_s} << u"Kérem, adja az időszak záró dátumát!"_s << u"keltig"_s;
    // The start is one day too early while the end lies within the allowed range, so the message
    // can only come from the start.
    QTest::newRow("before 2020-07-01") << QStringList{u"2020.06.30"_s, u"2020.07.15"_s}
                                       << u"Az időszak kezdő dátuma nem lehet korábbi, mint 2020.07.01.!"_s
                                       << u"kelttol"_s;
    QTest::newRow("to before from") << QStringList{u"2024.01.10"_s, u"2024.01.09"_s} << zaro << u"keltig"_s;
    // From January 1 to February 4 is 34 days apart, or 35 with both ends counted, which still
    // passes. One day more, in the next row, is refused.
    QTest::newRow("34 days accepted") << QStringList{u"2024.01.01"_s, u"2024.02.04"_s} << accepted << QString();
    QTest::newRow("35 days refused")
        << QStringList{u"2024.01.01"_s, u"2024.02.05"_s}
        << u"A NAV szerver korlátozatása miatt nem kérdezhet le egyszerre 35 napnál hosszabb időszakot!"_s
        << u"keltig"_s;
    // An empty end with a start given is treated as an end before the start and gets the same
    // message.
    QTest::newRow("delivery from without to")
        << QStringList{u"2024.01.01"_s, u"2024.01.31"_s, u"2024.01.05"_s} << zaro << u"teljesitesig"_s;
    QTest::newRow("delivery to before from")
        << QStringList{u"2024.01.01"_s, u"2024.01.31"_s, u"2024.01.05"_s, u"2024.01.04"_s} << zaro << u"teljesitesig"_s;
    // December 1 to January 31 is 61 days apart and still passes: the 35-day limit holds for the
    // issue dates, not for the delivery dates.
    QTest::newRow("delivery dates accepted")
        << QStringList{u"2024.01.01"_s, u"2024.01.31"_s, u"2023.12.01"_s, u"2024.01.31"_s} << accepted << QString();
}

void TestSzamlaOnlineImport::checks()
{
    QFETCH(QStringList, dates);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    m_c->disconnect(); // what passes the checks stops at the download
    TSzamlaOnlineImportForm f;
    open(f, u"B"_s);
    typeDates(f, dates);
    ScriptedMessages msgs;
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
    QVERIFY(f.isVisible());
    // Accepted rows name no box, since the focus matters only after a refusal, when the user has
    // to correct a date.
    if (!focus.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), picker(f, focus));
    }
    // No request may go out in any row, neither for refused dates nor for accepted ones without a
    // connection.
    QCOMPARE(m_c->runner.runs, 0);
}

void TestSzamlaOnlineImport::settingsKeptPerType()
{
    m_c->disconnect();
    {
        // Each window lives in its own block, so the first one is destroyed before the second
        // opens and reads the settings.
        TSzamlaOnlineImportForm f;
        open(f, u"B"_s);
        QVERIFY(child<QCheckBox>(&f, u"CBNincsAfa"_s)->isVisible());
        QCOMPARE(f.windowTitle(), u"Bejövő számlák online importálása"_s);
        typeDates(f, {u"2024.01.01"_s, u"2024.01.31"_s});
        child<QCheckBox>(&f, u"CBNincsAfa"_s)->setChecked(true);
        ScriptedMessages msgs;
        QTest::keyClick(&f, Qt::Key_F10);
        QCOMPARE(msgs.texts(), QStringList{u"Ez a funkció csak NAV bekötés esetén használható!"_s});
    }
    // Stored before the download, which failed: day numbers from 1899-12-30.
    QCOMPARE(setting(u"BSZAMLAIMP kelttol"_s), u"45292"_s);
    // 45292 is 2024-01-01, and 30 days later 45322 is 2024-01-31.
    QCOMPARE(setting(u"BSZAMLAIMP keltig"_s), u"45322"_s);
    // An empty date is stored as 0.
    QCOMPARE(setting(u"BSZAMLAIMP teljesitestol"_s), u"0"_s);
    QCOMPARE(setting(u"BSZAMLAIMP nincsszlabejafa"_s), u"1"_s);
    {
        TSzamlaOnlineImportForm f;
        open(f, u"K"_s);
        QVERIFY(!child<QCheckBox>(&f, u"CBNincsAfa"_s)->isVisible());
        QCOMPARE(f.windowTitle(), u"Kimenő számlák online importálása"_s);
        QCOMPARE(picker(f, u"kelttol"_s)->date(), QDate()); // the incoming import's dates are its own
        typeDates(f, {u"2024.02.01"_s, u"2024.02.29"_s});
        ScriptedMessages msgs;
        QTest::keyClick(&f, Qt::Key_F10);
    }
    QCOMPARE(setting(u"KSZAMLAIMP kelttol"_s), u"45323"_s);
    // The outgoing window hides the check box and stores nothing for it, not even a 0.
    QCOMPARE(setting(u"KSZAMLAIMP nincsszlabejafa"_s), u"<nincs>"_s);
}

void TestSzamlaOnlineImport::settingsShown()
{
    QVERIFY(common::CegBeallitasIr(company(), u"BSZAMLAIMP kelttol"_s, u"45292"_s));
    QVERIFY(common::CegBeallitasIr(company(), u"BSZAMLAIMP keltig"_s, u"45322"_s));
    // 0 stands for no date and has to come back as an empty box, not as 1899-12-30.
    QVERIFY(common::CegBeallitasIr(company(), u"BSZAMLAIMP teljesitesig"_s, u"0"_s));
    QVERIFY(common::CegBeallitasIr(company(), u"BSZAMLAIMP nincsszlabejafa"_s, u"1"_s));
    TSzamlaOnlineImportForm f;
    open(f, u"B"_s);
    QCOMPARE(picker(f, u"kelttol"_s)->date(), QDate(2024, 1, 1));
    QCOMPARE(picker(f, u"keltig"_s)->date(), QDate(2024, 1, 31));
    QCOMPARE(picker(f, u"teljesitesig"_s)->date(), QDate());
    QVERIFY(child<QCheckBox>(&f, u"CBNincsAfa"_s)->isChecked());
    QCOMPARE(QApplication::focusWidget(), picker(f, u"kelttol"_s));
    // Filling the window from the settings is no change. Valtozott turns true only once an invoice
    // has been recorded.
    QVERIFY(!f.Valtozott);
}

void TestSzamlaOnlineImport::periodMenu()
{
    TSzamlaOnlineImportForm f;
    open(f, u"B"_s);
    const auto visible = [&f] {
        QStringList names;
        for (QAction* a : f.DatumMenu()->actions()) {
            if (!a->isSeparator() && a->isVisible()) {
                // Cuts off the 11 characters of "DatumPopup_", so "DatumPopup_HO02" leaves "HO02".
                names << a->objectName().mid(11);
            }
        }
        return names;
    };
    const QStringList months = {u"HO01"_s,
                                u"HO02"_s,
                                u"HO03"_s,
                                u"HO04"_s,
                                u"HO05"_s,
                                u"HO06"_s,
                                u"HO07"_s,
                                u"HO08"_s,
                                u"HO09"_s,
                                u"HO10"_s,
                                u"HO11"_s,
                                u"HO12"_s};
    // 1 stands for the issue dates and 2 for the delivery dates. The issue dates offer single
    // months only, as anything longer would break the 35-day limit.
    f.IdoszakBtn1Click(1);
    QCOMPARE(visible(), months);
    // An open popup menu takes the keyboard, so it is closed before the dates are typed.
    f.DatumMenu()->hide();
    // The menu takes its year from the date already in the box: with 2024.05.10 there, N2 gives
    // April to June 2024 whatever today's date is.
    typeDates(f, {u"2024.05.10"_s, QString(), u"2024.05.10"_s});
    f.IdoszakBtn1Click(2);
    QCOMPARE(visible(), (months + QStringList{u"N1"_s, u"N2"_s, u"N3"_s, u"N4"_s, u"F1"_s, u"F2"_s, u"EV"_s}));
    child<QAction>(f.DatumMenu(), u"DatumPopup_N2"_s)->trigger();
    QCOMPARE(picker(f, u"teljesitestol"_s)->date(), QDate(2024, 4, 1));
    QCOMPARE(picker(f, u"teljesitesig"_s)->date(), QDate(2024, 6, 30));
    f.IdoszakBtn1Click(1);
    child<QAction>(f.DatumMenu(), u"DatumPopup_HO02"_s)->trigger();
    QCOMPARE(picker(f, u"kelttol"_s)->date(), QDate(2024, 2, 1));
    // 2024 is a leap year, so February ends on the 29th.
    QCOMPARE(picker(f, u"keltig"_s)->date(), QDate(2024, 2, 29));
}

void TestSzamlaOnlineImport::secondRowLostAndRetryDeclined()
{
    queueDigests({u"B-1"_s, u"B-2"_s, u"B-3"_s});
    m_c->service.queue(NavServiceStandIn::ok(invoiceData(u"B-1"_s)));
    // Run 1 is the list, run 2 is B-1 and run 3 is B-2. The runner counts a run before it calls
    // this, so only the request for B-2 stays without an answer.
    m_c->runner.beforeAnswer = [this] { m_c->runner.noAnswer = m_c->runner.runs == 3; };
    m_savedIds.append({101});
    TSzamlaOnlineImportForm f;
    open(f, u"B"_s);
    typeDates(f, {u"2024.01.01"_s, u"2024.01.31"_s});
    ScriptedMessages msgs;
    msgs.answerNext(Answer::Yes); // start recording
    msgs.answerNext(Answer::No);  // do not try again
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(msgs.texts(),
             (QStringList{u"3 db még nem rögzített bejövő számla található!\r"_s + elinditas,
                          u"Nem sikerült a NAV Online Számla rendszerből lekérdezni a bejövő számla adatait, a NAV "
                          "szervere jelenleg túlterhelt! Kívánja ismét megpróbálni?"_s}));
    QCOMPARE(m_entries.size(), 1);
    QCOMPARE(m_entries.first().fej.BIZONYLATSZAM, u"B-1"_s);
    // B-1 was recorded before the failure, so the caller has to learn of the change although the
    // import did not finish.
    QVERIFY(f.Valtozott);
    QVERIFY(f.isVisible()); // no success: the window stays
    QVERIFY(f.isEnabled());
    // The temporary tables have to be gone after a broken import as well.
    QVERIFY(!tablesExist());
    QCOMPARE(m_c->runner.runs, 3); // the third row was never asked for
}

void TestSzamlaOnlineImport::cancelledEntryGoesOnAndSkippedAreNamed()
{
    queueDigests({u"B-1"_s, u"B-2"_s, u"B-3"_s});
    m_c->service.queue(NavServiceStandIn::ok(invoiceData(u"B-1"_s)));
    // B-2 is refused by the service, unlike the lost answer in the test above: there is no
    // question about trying again, and the import goes on with B-3.
    m_c->service.queue(NavServiceStandIn::error(400, u"INVALID_INVOICE_NUMBER"_s));
    m_c->service.queue(NavServiceStandIn::ok(invoiceData(u"B-3"_s)));
    // 0 cancels the entry of B-1, 55 saves B-3. B-2 never gets as far as invoice entry, so it
    // takes no id from the queue.
    m_savedIds.append({0, 55});
    TSzamlaOnlineImportForm f;
    open(f, u"B"_s);
    typeDates(f, {u"2024.01.01"_s, u"2024.01.31"_s});
    ScriptedMessages msgs;
    msgs.answerNext(Answer::Yes); // start
    msgs.answerNext(Answer::No);  // entry cancelled: do not stop
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(m_entries.size(), 2);
    QCOMPARE(m_entries.at(1).fej.BIZONYLATSZAM, u"B-3"_s);
    QCOMPARE(msgs.texts().at(1), u"Kívánja megszakítani a bejövő számlák beemelését?"_s);
    // The refusal of the silent request is named at the end instead of a plain success.
    QCOMPARE(msgs.texts().constLast(),
             u"Az importálási folyamat befejeződött. A következő bejövő számlák kimaradtak a beemelésből:\rB-2 "
             "(Szállító Bt.): "_s
                 + navErrorMessage(u"INVALID_INVOICE_NUMBER"_s));
    QCOMPARE(msgs.shown().constLast().caption, u"Információ"_s);
    // Skipped invoices do not keep the window open; it closes as accepted.
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(f.Valtozott);
    QVERIFY(!tablesExist());
}

void TestSzamlaOnlineImport::retryAnsweredYes()
{
    queueDigests({u"B-1"_s});
    m_c->service.queue(NavServiceStandIn::ok(invoiceData(u"B-1"_s)));
    // The first request for B-1, run 2, gets no answer. The queued invoice must still be there for
    // the repeated request in run 3.
    m_c->runner.beforeAnswer = [this] { m_c->runner.noAnswer = m_c->runner.runs == 2; };
    m_savedIds.append({7});
    TSzamlaOnlineImportForm f;
    open(f, u"B"_s);
    typeDates(f, {u"2024.01.01"_s, u"2024.01.31"_s});
    ScriptedMessages msgs;
    msgs.answerNext(Answer::Yes);
    msgs.answerNext(Answer::Yes); // try again
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(m_c->runner.runs, 3);
    // The repeated request must not pass the invoice to invoice entry twice.
    QCOMPARE(m_entries.size(), 1);
    QCOMPARE(msgs.texts().constLast(), u"Az importálási folyamat sikeresen befejeződött!"_s);
    QCOMPARE(f.result(), int(QDialog::Accepted));
}

void TestSzamlaOnlineImport::takeOverValue()
{
    // The partner is in the database before the import, so that the import can find it and fill in
    // its id.
    const int partner = db::scalar(company(),
                                   u"insert into ugyfel (szlanev, adoszam, szlaorszag) values ('Szállító Bt.', "
                                   "'87654321-2-13', 'Magyarország') returning id"_s)
                            .toInt();
    Digest d{u"B-1"_s};
    // The sums agree with invoiceData(): 1100.4 net and 275.02 VAT make 1375.42.
    d.extra =
        "<ns2:invoiceIssueDate>2024-01-10</ns2:invoiceIssueDate><ns2:currency>HUF</ns2:currency>"
        "<ns2:invoiceNetAmount>1100.4</ns2:invoiceNetAmount><ns2:invoiceNetAmountHUF>1100.4"
        "</ns2:invoiceNetAmountHUF><ns2:invoiceVatAmount>275.02</ns2:invoiceVatAmount>"
        "<ns2:invoiceVatAmountHUF>275.02</ns2:invoiceVatAmountHUF><ns2:paymentMethod>TRANSFER</ns2:paymentMethod>";
    m_c->service.queue(NavServiceStandIn::ok(digestAnswer(1, "1", {d}, true)));
    m_c->service.queue(NavServiceStandIn::ok(invoiceData(u"B-1"_s)));
    // The stand-in takes the invoice over as invoice entry does when it is shown.
    invoices::SzamlaAtvetel atvetel;
    // Replaces the hook set in init(). It writes to local variables by reference, which is valid
    // because F10 runs the import to its end within this test.
    launchers::setSzamlaImportRogzit([&](const core::LetoltottSzamla& s, QWidget*) {
        m_entries.append(s);
        atvetel = invoices::SzamlaImportAtvetel(company(), s, QDate(2024, 2, 1));
        // Reports a cancelled entry, so the import asks whether to stop.
        return 0;
    });
    TSzamlaOnlineImportForm f;
    open(f, u"B"_s);
    typeDates(f, {u"2024.01.01"_s, u"2024.01.31"_s});
    child<QCheckBox>(&f, u"CBNincsAfa"_s)->setChecked(false);
    ScriptedMessages msgs;
    msgs.answerNext(Answer::Yes);
    msgs.answerNext(Answer::Yes); // stop after the cancelled entry
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(m_entries.size(), 1);
    const core::LetoltottSzamla& s = m_entries.first();
    QCOMPARE(s.SzamlaTipus, u"B"_s);
    // Follows the check box, which the test cleared before the start.
    QVERIFY(!s.nincsAfa);
    QCOMPARE(s.fej.UGYFELID, partner); // matched by the import
    QCOMPARE(s.fej.SZLAVAROS, u"Szeged"_s);
    QCOMPARE(s.tetelek.size(), 2);
    QCOMPARE(atvetel.UGYFELID, partner);
    // 27 % and 5 %, whose rounded sums make the invoice's total: no rounding line.
    QCOMPARE(atvetel.sorok.size(), 2);
    // 1270 + 105.42 = 1375.42, in whole forints 1375.
    QCOMPARE(atvetel.kontrollBrutto, common::Money::forint(1375));
    // TRANSFER from the digest arrives as 2.
    QCOMPARE(atvetel.FIZMODKOD, 2);
    // The only entry was cancelled, so nothing was recorded and nothing counts as changed.
    QVERIFY(!f.Valtozott);
}

// One document that modifies three invoices comes as three rows of one number: each is
// recorded with its own original invoice and its own lines.
void TestSzamlaOnlineImport::batchDocumentRowsTakeTheirOwnInvoices()
{
    QList<Digest> digests;
    for (int i = 1; i <= 3; ++i) {
        // The three rows share one number and differ only in the batch index, which has to lead
        // each row to its own part of the document.
        Digest d{batchNumber};
        d.batchIndex = i;
        digests.append(d);
    }
    m_c->service.queue(NavServiceStandIn::ok(digestAnswer(1, "1", digests, true)));
    // The document is published under its number instead of being queued, as all three rows ask
    // for the same one.
    m_c->service.publish(batchNumber, batchInvoiceXml(batchNumber, batchElements()));
    // None of the ids is 0, so no question about stopping comes up and the single scripted reply
    // is enough.
    m_savedIds.append({31, 32, 33});
    TSzamlaOnlineImportForm f;
    open(f, u"B"_s);
    typeDates(f, {u"2024.01.01"_s, u"2024.01.31"_s});
    ScriptedMessages msgs;
    msgs.answerNext(Answer::Yes);
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(msgs.texts(),
             (QStringList{u"3 db még nem rögzített bejövő számla található!\r"_s + elinditas,
                          u"Az importálási folyamat sikeresen befejeződött!"_s}));
    // Makes one text of each entry, "number|original invoice|lines with net amount", so that a
    // mixed-up row shows at a glance in the comparison.
    QStringList got;
    for (const core::LetoltottSzamla& s : m_entries) {
        QStringList lines;
        for (const core::LetoltottSzamlaTetel& t : s.tetelek) {
            lines << t.TERMEKNEV + u' ' + t.NETTO.toDecimalText();
        }
        got << s.fej.BIZONYLATSZAM + u'|' + s.fej.ELOZMENYSZLA + u'|' + lines.join(u", "_s);
    }
    QCOMPARE(got,
             (QStringList{u"MOD-2024-7|SZ00001|Csavar visszáru -1000"_s,
                          u"MOD-2024-7|SZ00002|Anyag pótlás 200, Kedvezmény -20"_s,
                          u"MOD-2024-7|SZ00003|Szállítási díj 50"_s}));
    QCOMPARE(f.result(), int(QDialog::Accepted));
}

void TestSzamlaOnlineImport::oneWindowAtATime()
{
    TSzamlaOnlineImportForm f;
    open(f, u"B"_s);
    ScriptedMessages msgs;
    // Asks for the outgoing import while the incoming one is open. The call is refused, and the
    // message names the window that is open, not the one asked for.
    QVERIFY(!SzamlaOnlineImportMeghiv(u"K"_s, nullptr));
    QCOMPARE(msgs.texts(), QStringList{openBehindMessage(u"Bejövő számlák online importálása"_s)});
}

QTEST_MAIN(TestSzamlaOnlineImport)
#include "tst_szamlaonlineimport.moc"
