#include "companyfixture.h"
#include "invoicefixtures.h"
#include "navimport.h"
#include "navtestkit.h"
#include "scriptedmessages.h"
#include "szamlaimport.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;
using namespace invoicefixtures;
using common::Money;

namespace {

// Builds expected amounts from decimal text, so that a value like 17.99 or 1000.5 is compared
// without passing through a binary floating-point number.
Money m(const char* text)
{
    return Money::fromDecimalText(QString::fromLatin1(text));
}

// The invoice fixtures of this file, by name.
QList<std::pair<QString, QByteArray>> fixtures()
{
    Invoice plain;
    plain.lines = {
        normalLine(1, u"Csavar"_s, quantity("10"), "1000", "<vatPercentage>0.27</vatPercentage>", "270"),
        normalLine(2, u"Könyv"_s, quantity("2", "OWN", u"doboz/db"_s), "500", "<vatPercentage>0</vatPercentage>", "0"),
        normalLine(3,
                   u"Bérleti díj"_s,
                   QByteArray(),
                   "300",
                   "<vatExemption><case>TAM</case><reason>tárgyi mentes</reason></vatExemption>",
                   "0"),
        normalLine(4,
                   u"Építési munka"_s,
                   quantity("1", "HOUR"),
                   "2000",
                   "<vatDomesticReverseCharge>true</vatDomesticReverseCharge>",
                   "0"),
        normalLine(5, u"Üres sor"_s, quantity("0.004"), "0", "<vatPercentage>0.27</vatPercentage>", "0"),
        normalLine(6, u"Apró tétel"_s, quantity("0.004"), "10", "<vatPercentage>0.27</vatPercentage>", "2.7"),
        normalLine(7, u"Visszáru"_s, quantity("-3", "LITER"), "-300", "<vatPercentage>0.05</vatPercentage>", "-15"),
        normalLine(8, u"Előleg"_s, quantity("1"), "100", "<vatPercentage>0.27</vatPercentage>", "27", true),
    };
    // Simplified lines give the gross amount and the VAT content, the share of tax within the
    // gross. For 1270 at 0.2126 the tax is 270.002, so 270 and net 1000; for 118 at 0.1525 it is
    // 17.995, so 18 and net 100.
    Invoice simplified;
    simplified.number = u"EGYSZ-1"_s;
    simplified.category = "SIMPLIFIED";
    simplified.lines = {simplifiedLine(1, u"Kávé"_s, "0.2126", "1270"), simplifiedLine(2, u"Tej"_s, "0.1525", "118")};
    // The last two line arguments are the forint amounts at the rate of 390: 100 * 390 = 39000 net
    // and 27 * 390 = 10530 VAT. They must agree with exchangeRate if either is changed.
    Invoice eur;
    eur.number = u"EUR-1"_s;
    eur.currency = "EUR";
    eur.exchangeRate = "390";
    eur.lines = {normalLine(
        1, u"Service"_s, quantity("1"), "100", "<vatPercentage>0.27</vatPercentage>", "27", false, "39000", "10530")};
    Invoice privatePerson;
    privatePerson.number = u"K-1"_s;
    privatePerson.customerVatStatus = "PRIVATE_PERSON";
    privatePerson.lines = {
        normalLine(1, u"Tétel"_s, quantity("1"), "100", "<vatPercentage>0.27</vatPercentage>", "27")};
    // Starts as a copy so that the line stays the same and the customer data make the difference.
    // Changes to privatePerson's lines therefore reach this fixture too.
    Invoice community = privatePerson;
    community.number = u"K-2"_s;
    community.customerVatStatus = "OTHER";
    community.customerVatData = "<communityVatNumber>ATU12345678</communityVatNumber>";
    community.customerName = u"Wiener GmbH"_s;
    // A copy of the plain invoice cut down to its first line; number, original number and cash
    // accounting are what modifyingInvoice() depends on.
    Invoice modifying = plain;
    modifying.number = u"MOD-1"_s;
    modifying.originalNumber = u"SZLA-2023-9"_s;
    modifying.cashAccounting = true;
    modifying.lines = {plain.lines.first()};
    // The names are the keys for fixture() and also the row names of fixturesValidate(), so a
    // fixture added here is checked against the schema without further work.
    return {{u"plain"_s, plain.xml()},
            {u"simplified"_s, simplified.xml()},
            {u"eur"_s, eur.xml()},
            {u"private person"_s, privatePerson.xml()},
            {u"community"_s, community.xml()},
            {u"modifying"_s, modifying.xml()},
            {u"batch"_s, batchInvoiceXml(batchNumber, batchElements())}};
}

// Looks a fixture up by name, rebuilding the whole list on each call. The caller gets its own copy
// and may alter it, as plainInvoice() does with replace().
QByteArray fixture(const QString& name)
{
    for (const auto& [n, xml] : fixtures()) {
        if (n == name) {
            return xml;
        }
    }
    // Aborts the run on an unknown name; an empty document returned instead would let tests that
    // expect a failure pass for the wrong reason.
    qFatal("no fixture %s", qPrintable(name));
}

struct LineRow
{
    QString text;
};

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each data row. No test can rely on rows or settings left by another.
class TestNavImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fixturesValidate_data();
    void fixturesValidate();
    void digestPages();
    void digestPageLost_data();
    void digestPageLost();
    void digestFields();
    void notConnected();
    void matching();
    void outgoingMatching();
    void plainInvoice();
    void invoicesThroughTheService_data();
    void invoicesThroughTheService();
    void simplifiedInvoice();
    void simplifiedFullVatContentFails();
    void eurInvoice();
    void outgoingParties();
    void modifyingInvoice();
    void batchDocument();
    void brokenInvoices_data();
    void brokenInvoices();
    void vatCases_data();
    void vatCases();
    void lostConnection();

private:
    int addPartner(const QString& name, const QString& adoszam, const QString& orszag = u"Magyarország"_s);
    int addInvoice(const QString& tipus, int partner, const QString& number);
    // One header row in the import table, as a digest of the incoming invoice left it.
    void headerRow(const QString& number,
                   const QString& currency = u"HUF"_s,
                   const Money& rate = Money::forint(1),
                   int batchIndex = 0);
    QStringList lineRows();
    // Usable only between init() and cleanup(), because it goes through m_company.
    QSqlDatabase db() const { return m_company->db(); }

    // The database owner comes first: members are destroyed in reverse order, so it outlives the
    // store that works on its connection even if cleanup() has not run.
    std::unique_ptr<companyfixture::CheckedCompany> m_company;
    std::unique_ptr<ConnectedUnit> m_c;
    // Also registered with the unit as a plain pointer in init(), so it must stay alive while a
    // test sends requests.
    std::unique_ptr<NavImportStore> m_store;
};

void TestNavImport::initTestCase()
{
    // fixturesValidate() needs xmllint on the path. A failure in initTestCase() makes Qt Test skip
    // the test functions, so a missing tool shows up once, at the start.
    QVERIFY(!QStandardPaths::findExecutable(u"xmllint"_s).isEmpty());
}

void TestNavImport::init()
{
    m_company = std::make_unique<companyfixture::CheckedCompany>();
    {
        // Scoped to the check alone, so its messages do not mix with those of the recorder a test
        // creates for itself.
        ScriptedMessages msgs;
        QVERIFY(m_company->check());
    }
    // The key of case 19 (3/B appendix) and a second, default exemption key of case 2.
    db::exec(db(),
             u"insert into afakulcs (rovidnev, hosszunev, kulcs, navcaseid) values ('3B', '3/B melléklet', 0, 19)"_s);
    // The insertion order matters: plainInvoice() expects id 10 for the case 19 key and id 11 for
    // this one. The 'T' flag makes it win over the case 2 key that the company already has.
    db::exec(db(),
             u"insert into afakulcs (rovidnev, hosszunev, kulcs, navcaseid, alapertelmezett) values ('TAM2', 'Tárgyi "
             "mentes 2', 0, 2, 'T')"_s);
    m_c = std::make_unique<ConnectedUnit>();
    // A local copy lets the lambda capture the connection itself instead of this. The store takes
    // a function, not a connection, which lostConnection() uses to hand it an invalid one.
    const QSqlDatabase c = db();
    m_store = std::make_unique<NavImportStore>([c] { return c; });
    // Without this link FuncTAXPOST() could fetch an answer but no lines would reach the tables
    // that the tests read.
    m_c->unit.setAnswerHandler(m_store.get());
}

void TestNavImport::cleanup()
{
    // The company is released last, after the store holding a copy of its connection, since Qt
    // expects no copies in use when a database connection is removed.
    m_store.reset();
    m_c.reset();
    m_company.reset();
}

// Returns the new id, which the tests compare with UGYFELID. The country matters as much as the
// tax number: matching() expects a foreign partner with a fitting number to be passed over.
int TestNavImport::addPartner(const QString& name, const QString& adoszam, const QString& orszag)
{
    return db::scalar(db(),
                      u"insert into ugyfel (szlanev, adoszam, szlaorszag) values (?, ?, ?) returning id"_s,
                      {name, adoszam, orszag})
        .toInt();
}

// Records an invoice as already present in the books. Type 'B' is incoming and 'K' outgoing; the
// dates and payment code are fixed because the tests vary only type, partner and number.
int TestNavImport::addInvoice(const QString& tipus, int partner, const QString& number)
{
    return db::scalar(db(),
                      u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod) "
                      "values (?, ?, ?, '2024-01-10', '2024-01-10', '2024-01-10', 1) returning id"_s,
                      {tipus, partner, number})
        .toInt();
}

void TestNavImport::headerRow(const QString& number, const QString& currency, const Money& rate, int batchIndex)
{
    // The row below has id 1 on each call, so tests that call headerRow() again count on this
    // leaving no earlier row 1 behind.
    m_store->createHeaderTable();
    // The amounts 100 and 27 differ from the fixtures' totals on purpose: if they survive
    // processing, the digest's amounts were kept, as for the plain invoice; if they become 1100
    // and 288, they came from the lines, as for the simplified one.
    db::exec(
        db(),
        u"insert into tempnavszamlafejimport (id, ugyfelnev, bizonylatszam, fizetesimod, devizanem, arfolyam, "
        "netto, afa, nettobase, afabase, adoszam, batchindex) values (1, 'Szállító Bt.', ?, 'TRANSFER', ?, ?, 100, "
        "27, 100, 27, '87654321', ?)"_s,
        {number, currency, rate.toDecimalText(), batchIndex});
    // Processing is given no row id. It takes the partner, batch index and target row from the
    // current row, so this has to come before SzamlaFeldolgozas() or FuncTAXPOST().
    m_store->setCurrentRow(1);
}

// Gives each line as text with its fields joined by '|', in the order id was assigned. The casts
// to text keep the scale of the columns, so ten pieces read 10.0000 and a lost decimal would show.
QStringList TestNavImport::lineRows()
{
    return companyfixture::lines(db(),
                                 u"select termeknev, mee, mennyiseg::text, netto::text, afa::text, afakod, eloleg "
                                 "from tempnavszamlatetelimport order by id"_s);
}

void TestNavImport::fixturesValidate_data()
{
    QTest::addColumn<QByteArray>("xml");
    // One data row per fixture, so that a schema error is reported under the name of the fixture
    // that caused it.
    for (const auto& [name, xml] : fixtures()) {
        QTest::newRow(qPrintable(name)) << xml;
    }
}

// Guards the other tests: a fixture that broke the schema would prove little about invoices the
// service can really deliver.
void TestNavImport::fixturesValidate()
{
    QFETCH(QByteArray, xml);
    QTemporaryFile f;
    QVERIFY(f.open());
    f.write(xml);
    // xmllint is another process and opens the file by name, so bytes still held in the write
    // buffer would be missing for it.
    f.flush();
    QProcess p;
    p.start(
        u"xmllint"_s,
        {u"--noout"_s, u"--schema"_s, testserver::sourceDir() + u"/tests/data/onlineinvoice/all.xsd"_s, f.fileName()});
    // False if the program could not be started or ran longer than 60 seconds; the exit code means
    // something only after this.
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

void TestNavImport::digestPages()
{
    // Three pages with two digests each, and each answer states a page count of 3. Row ids must
    // run on across the pages, so the second digest of page 3, B-3-2, gets id 6.
    for (int page = 1; page <= 3; ++page) {
        m_c->service.queue(
            NavServiceStandIn::ok(digestAnswer(page, "3", {{u"B-%1-1"_s.arg(page)}, {u"B-%1-2"_s.arg(page)}}, true)));
    }
    ScriptedMessages msgs;
    QVERIFY(m_store->SzamlaImport(m_c->unit, u"B"_s, QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate()));
    QVERIFY(msgs.shown().isEmpty());
    const QList<core::LetoltottSzamlaFej> rows = m_store->headerRows();
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(0).ID, 1);
    QCOMPARE(rows.at(5).ID, 6);
    QCOMPARE(rows.at(5).BIZONYLATSZAM, u"B-3-2"_s);
    // Without delivery and payment dates the issue date stands for both.
    QCOMPARE(rows.at(0).TELJESITES, QDate(2024, 1, 10));
    QCOMPARE(rows.at(0).ESEDEKESSEG, QDate(2024, 1, 10));
    QCOMPARE(rows.at(0).ARFOLYAM, Money::forint(1));
    QCOMPARE(rows.at(0).NETTO, Money::forint(1000));
    const QList<QByteArray>& sent = m_c->service.requests();
    // Three requests and no more: the page count in the answer ends the loop, not an empty fourth
    // page.
    QCOMPARE(sent.size(), 3);
    QVERIFY(sent.at(2).contains("<page>3</page>"));
    QVERIFY(sent.at(0).contains("<invoiceDirection>INBOUND</invoiceDirection>"));
}

void TestNavImport::digestPageLost_data()
{
    QTest::addColumn<bool>("pageCountJunk"); // else the second page gets no answer
    QTest::addColumn<bool>("deliveryBound");
    QTest::newRow("page 2 lost") << false << false;
    QTest::newRow("page 2 lost, with delivery dates") << false << true;
    QTest::newRow("page count no number") << true << false;
}

// A download that stops half way has to fail as a whole, even though the digest of page 1 arrived
// intact.
void TestNavImport::digestPageLost()
{
    QFETCH(bool, pageCountJunk);
    QFETCH(bool, deliveryBound);
    if (pageCountJunk) {
        // The text 3a begins with a digit but is not a number. It must not be read as 3, so the
        // import stops after the first request.
        m_c->service.queue(NavServiceStandIn::ok(digestAnswer(1, "3a", {{u"B-1-1"_s}}, true)));
    } else {
        m_c->service.queue(NavServiceStandIn::ok(digestAnswer(1, "3", {{u"B-1-1"_s}}, true)));
        // Set anew before each answer, so page 1 is answered and only the second run is lost.
        m_c->runner.beforeAnswer = [this] { m_c->runner.noAnswer = m_c->runner.runs == 2; };
    }
    ScriptedMessages msgs;
    QVERIFY(!m_store->SzamlaImport(m_c->unit,
                                   u"B"_s,
                                   QDate(2024, 1, 1),
                                   QDate(2024, 1, 31),
                                   deliveryBound ? QDate(2024, 1, 1) : QDate(),
                                   deliveryBound ? QDate(2024, 1, 31) : QDate()));
    QString expected = u"A bejövő számlák letöltése nem sikerült!"_s;
    // The hint to leave out the delivery date filter belongs in the message only if that filter
    // was used.
    if (deliveryBound) {
        expected += u"\r\nKözponti NAV adatbázis karbantartása miatt a számlák online letöltésénél lassulás "
                    "tapasztalható! A lassulás elkerülése érdekében csak a kelte dátumra szűrjön és ideiglenesen ne "
                    "használja a teljesítés dátumra való szűrést!"_s;
    }
    // Only the last message is compared, which leaves room for others shown before it, for
    // instance about the lost answer itself.
    QCOMPARE(msgs.texts().constLast(), expected);
    QCOMPARE(m_c->runner.runs, pageCountJunk ? 1 : 2); // no third page asked
}

void TestNavImport::digestFields()
{
    // Month 13 makes the issue date invalid, which must leave KELT empty without losing the row.
    // The currency is in lower case and the amount has a decimal comma, and both are to be
    // normalised.
    Digest badDates{u"D-1"_s};
    badDates.extra = "<ns2:invoiceIssueDate>2024-13-45</ns2:invoiceIssueDate>"
                     "<ns2:invoiceDeliveryDate>2024-01-08</ns2:invoiceDeliveryDate><ns2:currency>huf</ns2:currency>"
                     "<ns2:invoiceNetAmount>1000,5</ns2:invoiceNetAmount>";
    // The digest has no exchange rate, so it is derived from the two net amounts: 39000 / 100 =
    // 390. The blanks around the currency and the lower-case payment method must not get in the
    // way.
    Digest eur{u"D-2"_s};
    eur.extra = "<ns2:invoiceIssueDate>2024-01-09</ns2:invoiceIssueDate><ns2:paymentDate>2024-02-09</ns2:paymentDate>"
                "<ns2:currency> eur </ns2:currency><ns2:invoiceNetAmount>100</ns2:invoiceNetAmount>"
                "<ns2:invoiceNetAmountHUF>39000</ns2:invoiceNetAmountHUF><ns2:paymentMethod>transfer"
                "</ns2:paymentMethod>";
    // FT has to count as forint, which shows in the rate of 1 although no forint amount is given.
    Digest ft{u"D-3"_s};
    ft.extra = "<ns2:currency>FT</ns2:currency>";
    // 3 + 30 = 33 characters, over the limit of 26. This invoice is left out and named in a
    // message, while the import still succeeds with the others.
    Digest longNumber{u"SZ-"_s + QString(30, u'1')};
    Digest longName{u"D-4"_s};
    // 120 characters are cut to 100. A name may be shortened where an invoice number may not,
    // because the number identifies the invoice.
    longName.name = QString(120, u'N');
    m_c->service.queue(NavServiceStandIn::ok(digestAnswer(1, "1", {badDates, eur, ft, longNumber, longName}, true)));
    ScriptedMessages msgs;
    QVERIFY(m_store->SzamlaImport(m_c->unit, u"B"_s, QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate()));
    QCOMPARE(msgs.texts(),
             QStringList{u"A következő bejövő számlák sorszáma hosszabb, mint 26 karakter, ezért ezeket a program nem "
                         "tudja beemelni, rögzítse őket kézzel:\r"_s
                         + longNumber.number});
    const QList<core::LetoltottSzamlaFej> rows = m_store->headerRows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0).KELT, QDate());                  // no valid issue date
    QCOMPARE(rows.at(0).TELJESITES, QDate(2024, 1, 8));  // as given
    QCOMPARE(rows.at(0).ESEDEKESSEG, QDate(2024, 1, 8)); // from the delivery date
    QCOMPARE(rows.at(0).NETTO, m("1000.5"));             // decimal comma
    QCOMPARE(rows.at(0).DEVIZANEM, u"HUF"_s);
    QCOMPARE(rows.at(1).ARFOLYAM, Money::forint(390));
    QCOMPARE(rows.at(1).FIZETESIMOD, u"TRANSFER"_s);
    QCOMPARE(rows.at(1).ESEDEKESSEG, QDate(2024, 2, 9));
    QCOMPARE(rows.at(2).ARFOLYAM, Money::forint(1));
    QCOMPARE(rows.at(3).UGYFELNEV, QString(100, u'N'));
    // The fifth digest has id 4: the invoice left out before it uses up no id.
    QCOMPARE(rows.at(3).ID, 4);
}

void TestNavImport::notConnected()
{
    m_c->disconnect();
    ScriptedMessages msgs;
    QVERIFY(!m_store->SzamlaImport(m_c->unit, u"K"_s, QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate()));
    QCOMPARE(msgs.texts(), QStringList{u"Ez a funkció csak NAV bekötés esetén használható!"_s});
    // The refusal comes before any request is attempted, not as the result of a failed one.
    QCOMPARE(m_c->runner.runs, 0);
}

void TestNavImport::matching()
{
    // Both partners share the first eight digits, 87654321, which is the part a digest carries.
    // The one entered first is expected as the match.
    const int first = addPartner(u"Szállító Bt."_s, u"87654321-2-13"_s);
    addPartner(u"Szállító Bt. telephely"_s, u"87654321-2-41"_s);
    // The tax number fits B-NEW exactly, yet the country is not Hungary, so that row must keep
    // partner 0. The partner after it has no country and does count as Hungarian.
    const int foreign = addPartner(u"Külföldi"_s, u"11111111"_s, u"Ausztria"_s);
    addPartner(u"Üres ország"_s, u"22222222-1-01"_s, QString());
    addInvoice(u"B"_s, first, u"B-REC"_s);
    addInvoice(u"K"_s, first, u"B-OUT"_s); // an outgoing one of the same number does not count
    m_c->service.queue(NavServiceStandIn::ok(digestAnswer(1,
                                                          "1",
                                                          {{u"B-REC"_s, u"87654321"_s},
                                                           {u"B-OUT"_s, u"87654321"_s},
                                                           {u"B-NEW"_s, u"11111111"_s},
                                                           {u"B-EMPTY"_s, u"22222222"_s},
                                                           {u"B-NONE"_s, QString()}},
                                                          true)));
    ScriptedMessages msgs;
    QVERIFY(m_store->SzamlaImport(m_c->unit, u"B"_s, QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate()));
    const QList<core::LetoltottSzamlaFej> rows = m_store->headerRows();
    QStringList got;
    for (const auto& r : rows) {
        got << r.BIZONYLATSZAM + u':' + QString::number(r.UGYFELID);
    }
    const int empty = db::scalar(db(), u"select id from ugyfel where szlanev = 'Üres ország'"_s).toInt();
    // B-REC is missing because it is already recorded as incoming for this partner. A partner id
    // of 0 means no match and does not keep an invoice out of the list.
    QCOMPARE(got,
             (QStringList{u"B-OUT:"_s + QString::number(first),
                          u"B-NEW:0"_s,
                          u"B-EMPTY:"_s + QString::number(empty),
                          u"B-NONE:0"_s}));
    // Confirms that the foreign partner really was stored; otherwise B-NEW:0 would prove nothing
    // about the country.
    QVERIFY(foreign > 0);

    // Everything recorded already.
    addInvoice(u"B"_s, first, u"B-OUT"_s);
    // Now both digests are recorded, so nothing is left to import. That returns false with its own
    // message, distinct from the one below for a period with no invoices.
    m_c->service.queue(
        NavServiceStandIn::ok(digestAnswer(1, "1", {{u"B-REC"_s, u"87654321"_s}, {u"B-OUT"_s, u"87654321"_s}}, true)));
    QVERIFY(!m_store->SzamlaImport(m_c->unit, u"B"_s, QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate()));
    QCOMPARE(msgs.texts().constLast(),
             u"A megadott időszakban nincs olyan letölthető bejövő számla, ami ne lenne rögzítve!"_s);

    m_c->service.queue(NavServiceStandIn::ok(digestAnswer(1, "0", {}, true)));
    QVERIFY(!m_store->SzamlaImport(m_c->unit, u"B"_s, QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate()));
    QCOMPARE(msgs.texts().constLast(), u"A megadott időszakban nincs letölthető bejövő számla!"_s);
}

void TestNavImport::outgoingMatching()
{
    const int partner = addPartner(u"Vevő Kft."_s, u"12345676"_s);
    addInvoice(u"K"_s, partner, u"K-REC"_s);
    addInvoice(u"B"_s, partner, u"K-SAME"_s); // a supplier's invoice of the same number hides nothing
    // K-REC arrives with a tax number other than that of the partner it is recorded for and must
    // still be left out: for outgoing invoices the number alone decides.
    m_c->service.queue(NavServiceStandIn::ok(digestAnswer(
        1, "1", {{u"K-REC"_s, u"99999999"_s}, {u"K-SAME"_s, u"99999999"_s}, {u"K-NEW"_s, u"12345676"_s}}, false)));
    ScriptedMessages msgs;
    QVERIFY(m_store->SzamlaImport(m_c->unit, u"K"_s, QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate()));
    QStringList got;
    for (const auto& r : m_store->headerRows()) {
        got << r.BIZONYLATSZAM + u':' + QString::number(r.UGYFELID) + u':' + r.ADOSZAM;
    }
    // Outgoing digests are not matched to partners here: invoice entry does that.
    QCOMPARE(got, (QStringList{u"K-SAME:0:99999999"_s, u"K-NEW:0:12345676"_s}));
    QVERIFY(m_c->service.requests().constFirst().contains("<invoiceDirection>OUTBOUND</invoiceDirection>"));
}

void TestNavImport::plainInvoice()
{
    headerRow(u"SZLA-2024-1"_s);
    ScriptedMessages msgs;
    // The arguments after the document are the schema version, the flag for compressed data and
    // the direction, 'B' or 'K'. The direction decides which party is read and which key a reverse
    // charge gets.
    QVERIFY(m_store->SzamlaFeldolgozas(fixture(u"plain"_s), u"3.0"_s, u"false"_s, u"B"_s));
    QVERIFY(msgs.shown().isEmpty());
    // The line without a quantity becomes one unit with '-' as its unit, and the own unit doboz/db
    // is cut at the slash. The last two fields are the VAT key's id and the advance payment mark.
    QCOMPARE(lineRows(),
             (QStringList{u"Csavar|db|10.0000|1000.0000|270.0000|1|0"_s,
                          u"Könyv|doboz|2.0000|500.0000|0.0000|10|0"_s,       // rate 0: case 19
                          u"Bérleti díj|-|1.0000|300.0000|0.0000|11|0"_s,     // TAM: the default key of case 2
                          u"Építési munka|óra|1.0000|2000.0000|0.0000|7|0"_s, // incoming reverse charge, positive rate
                          u"Apró tétel|db|0.0040|10.0000|2.7000|1|0"_s,       // tiny quantity, amounts kept
                          u"Visszáru|liter|-3.0000|-300.0000|-15.0000|3|0"_s,
                          u"Előleg|db|1.0000|100.0000|27.0000|1|1"_s}));
    const core::LetoltottSzamlaFej h = m_store->headerRow(1);
    QCOMPARE(h.VATSTATUS, u"DOMESTIC"_s);
    QCOMPARE(h.SZLAORSZAG, u"Magyarország"_s);
    QCOMPARE(h.SZLAIRSZ, u"6720"_s);
    QCOMPARE(h.SZLAVAROS, u"Szeged"_s);
    QCOMPARE(h.SZLACIM, u"Kárász utca 5."_s);
    QCOMPARE(h.PENZFORGALMIAFAS, QString());
    QCOMPARE(h.ELOZMENYSZLA, QString());
    QCOMPARE(h.NETTO, Money::forint(100)); // a normal invoice keeps the digest's amounts

    // The outgoing direction: a reverse-charge sale is the key of rate 0.
    headerRow(u"SZLA-2024-1"_s);
    QVERIFY(m_store->SzamlaFeldolgozas(fixture(u"plain"_s), u"3.0"_s, u"false"_s, u"K"_s));
    QCOMPARE(lineRows().at(3), u"Építési munka|óra|1.0000|2000.0000|0.0000|6|0"_s);

    // A unit the schema does not know is taken as its code.
    headerRow(u"SZLA-2024-1"_s);
    QVERIFY(m_store->SzamlaFeldolgozas(
        fixture(u"plain"_s).replace("<unitOfMeasure>LITER<", "<unitOfMeasure>BOTTLE<"), u"3.0"_s, u"0"_s, u"B"_s));
    QCOMPARE(lineRows().at(5), u"Visszáru|BOTTLE|-3.0000|-300.0000|-15.0000|3|0"_s);
}

void TestNavImport::invoicesThroughTheService_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("messages");
    const QString skipped = u"A bejövő számla feldolgozása nem sikerült, így kihagyásra került:\rPartner neve: "
                            "Szállító Bt.\rBizonylatszám: SZLA-2024-1"_s;
    QTest::newRow("plain") << u"plain"_s << u"1"_s << QStringList();
    QTest::newRow("gzip") << u"gzip"_s << u"1"_s << QStringList();
    // Two messages, in this order: first why unpacking failed, then which invoice was skipped. Bad
    // base64 gives only the second.
    QTest::newRow("corrupt gzip")
        << u"corrupt"_s << QString()
        << QStringList{u"A számla adatszolgáltást annak kiállítója betömörítette, de a kitömörítés nem sikerült!"_s,
                       skipped};
    QTest::newRow("bad base64") << u"base64"_s << QString() << QStringList{skipped};
}

// Runs the whole way from the request to the rows: the unit asks, decodes the base64 content and
// passes it to the store, whose success comes back as "1" and failure as an empty string.
void TestNavImport::invoicesThroughTheService()
{
    QFETCH(QString, kind);
    QFETCH(QString, result);
    QFETCH(QStringList, messages);
    headerRow(u"SZLA-2024-1"_s);
    QByteArray answer =
        NavServiceStandIn::invoiceDataDocument(fixture(u"plain"_s), kind == u"gzip"_s || kind == u"corrupt"_s);
    if (kind == u"corrupt"_s) {
        // Packs the same document again to find its base64 text in the answer, then puts half of
        // the packed bytes in its place. The base64 stays valid, so the failure arises in
        // unpacking.
        const QByteArray packed = NavServiceStandIn::gzip(fixture(u"plain"_s));
        answer.replace(packed.toBase64(), packed.left(packed.size() / 2).toBase64());
    } else if (kind == u"base64"_s) {
        // The characters * and ? are outside the base64 alphabet; they must cause a failure and
        // not be skipped silently.
        answer.replace("<ns2:invoiceData>", "<ns2:invoiceData>*?");
    }
    m_c->service.queue(NavServiceStandIn::ok(answer));
    // No SzamlaImport() comes first here, unlike in batchDocument(), so the unit is started by
    // hand before the query.
    QVERIFY(m_c->unit.FuncTAXPOSTInit(true));
    ScriptedMessages msgs;
    QCOMPARE(m_c->unit.FuncTAXPOST(u"queryInvoiceData"_s, u"SZLA-2024-1"_s, u"BEJSZLAIMP"_s, 0, true), result);
    QCOMPARE(msgs.texts(), messages);
    // The request about an incoming invoice names its supplier from the header row.
    QVERIFY(m_c->service.requests().constLast().contains("87654321"));
    // A failed invoice leaves no partial lines; a good one gives the seven rows that
    // plainInvoice() checks in detail.
    QCOMPARE(lineRows().size(), result.isEmpty() ? 0 : 7);
}

void TestNavImport::simplifiedInvoice()
{
    headerRow(u"EGYSZ-1"_s);
    ScriptedMessages msgs;
    QVERIFY(m_store->SzamlaFeldolgozas(fixture(u"simplified"_s), u"3.0"_s, u"false"_s, u"B"_s));
    // 0.1525 gives 17.99 %: the key of 18, not of 17.
    QCOMPARE(lineRows(),
             (QStringList{u"Kávé|-|1.0000|1000.0000|270.0000|1|0"_s, u"Tej|-|1.0000|100.0000|18.0000|2|0"_s}));
    const core::LetoltottSzamlaFej h = m_store->headerRow(1);
    // A simplified invoice replaces the digest's 100 and 27 with the sums of its lines: 1000 + 100
    // = 1100 net and 270 + 18 = 288 VAT.
    QCOMPARE(h.NETTO, m("1100"));
    QCOMPARE(h.AFA, m("288"));
    QCOMPARE(h.NETTOBASE, m("1100"));
    QCOMPARE(h.AFABASE, m("288"));

    // Parsing alone shows the step before the key lookup. The rate follows from the VAT content as
    // 0.1525 / (1 - 0.1525), about 17.99 %; it is kept that way, while rateKey holds the whole
    // number used to find the key.
    const NavInvoiceData d = parseInvoice(fixture(u"simplified"_s), u"3.0"_s, u"B"_s, h);
    QCOMPARE(d.lines.at(0).rate, std::optional(Money::forint(27)));
    QCOMPARE(d.lines.at(1).rate, std::optional(m("17.99")));
    QCOMPARE(d.lines.at(1).rateKey, u"18"_s);
}

void TestNavImport::simplifiedFullVatContentFails()
{
    Invoice i;
    i.number = u"EGYSZ-2"_s;
    i.category = "SIMPLIFIED";
    // A VAT content of 1 makes the entire gross tax: the net is 0 and the rate formula divides by
    // 1 - 1 = 0. The invoice must be refused with a message.
    i.lines = {simplifiedLine(1, u"Hiba"_s, "1", "100")};
    headerRow(u"EGYSZ-2"_s);
    ScriptedMessages msgs;
    QVERIFY(!m_store->SzamlaFeldolgozas(i.xml(), u"3.0"_s, u"false"_s, u"B"_s));
    QCOMPARE(msgs.texts(),
             QStringList{u"A bejövő számla feldolgozása nem sikerült, így kihagyásra került:\rPartner neve: "
                         "Szállító Bt.\rBizonylatszám: EGYSZ-2"_s});
}

void TestNavImport::eurInvoice()
{
    // A rate of zero stands for a digest from which none could be worked out.
    headerRow(u"EUR-1"_s, u"EUR"_s, Money());
    ScriptedMessages msgs;
    QVERIFY(m_store->SzamlaFeldolgozas(fixture(u"eur"_s), u"3.0"_s, u"false"_s, u"B"_s));
    // The rate comes from the invoice when the digest could not give it; lines stay in EUR.
    QCOMPARE(m_store->headerRow(1).ARFOLYAM, Money::forint(390));
    QCOMPARE(lineRows(), QStringList{u"Service|db|1.0000|100.0000|27.0000|1|0"_s});
}

// For an outgoing invoice the other party is the customer, so processing overwrites the partner
// data that headerRow() put in.
void TestNavImport::outgoingParties()
{
    headerRow(u"K-1"_s);
    ScriptedMessages msgs;
    QVERIFY(m_store->SzamlaFeldolgozas(fixture(u"private person"_s), u"3.0"_s, u"false"_s, u"K"_s));
    core::LetoltottSzamlaFej h = m_store->headerRow(1);
    QCOMPARE(h.VATSTATUS, u"PRIVATE_PERSON"_s);
    // A private person's invoice carries no name or address, so a fixed label replaces the name
    // from the header row and the city stays empty.
    QCOMPARE(h.UGYFELNEV, u"Magánszemély"_s);
    QCOMPARE(h.SZLAVAROS, QString());

    headerRow(u"K-2"_s);
    QVERIFY(m_store->SzamlaFeldolgozas(fixture(u"community"_s), u"3.0"_s, u"false"_s, u"K"_s));
    h = m_store->headerRow(1);
    // The document says OTHER; it is the community VAT number that turns the status into this one
    // and also takes the place of the header's tax number.
    QCOMPARE(h.VATSTATUS, u"COMMUNITYVATNUMBER"_s);
    QCOMPARE(h.ADOSZAM, u"ATU12345678"_s);
    QCOMPARE(h.SZLAORSZAG, u"Ausztria"_s);
    QCOMPARE(h.SZLACIM, u"Ring 1"_s);
}

void TestNavImport::modifyingInvoice()
{
    headerRow(u"MOD-1"_s);
    ScriptedMessages msgs;
    QVERIFY(m_store->SzamlaFeldolgozas(fixture(u"modifying"_s), u"3.0"_s, u"false"_s, u"B"_s));
    const core::LetoltottSzamlaFej h = m_store->headerRow(1);
    // The counterpart to plainInvoice(), where both fields stay empty: they are filled only if the
    // document has an original number and cash accounting.
    QCOMPARE(h.ELOZMENYSZLA, u"SZLA-2023-9"_s);
    QCOMPARE(h.PENZFORGALMIAFAS, u"T"_s);
}

// One document modifying several invoices: its digests keep their batch indexes, and each
// row asks for its own element and takes that element's original number and lines.
void TestNavImport::batchDocument()
{
    QList<Digest> digests;
    // The three digests have the same invoice number and differ only in batch index, so the import
    // must not treat them as duplicates of one another.
    for (int i = 1; i <= 3; ++i) {
        Digest d{batchNumber};
        d.batchIndex = i;
        digests.append(d);
    }
    m_c->service.queue(NavServiceStandIn::ok(digestAnswer(1, "1", digests, true)));
    // Published under its number instead of queued, so that it can answer the repeated queries
    // below, each for a different element.
    m_c->service.publish(batchNumber, batchInvoiceXml(batchNumber, batchElements()));
    ScriptedMessages msgs;
    QVERIFY(m_store->SzamlaImport(m_c->unit, u"B"_s, QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate()));
    QStringList got;
    for (const core::LetoltottSzamlaFej& row : m_store->headerRows()) {
        // The call below passes only the number, which the three rows share. The current row is
        // what tells the unit which batch index to ask for.
        m_store->setCurrentRow(row.ID);
        QCOMPARE(m_c->unit.FuncTAXPOST(u"queryInvoiceData"_s, row.BIZONYLATSZAM, u"BEJSZLAIMP"_s, 0, true), u"1"_s);
        QVERIFY(m_c->service.requests().constLast().contains("<batchIndex>" + QByteArray::number(row.BATCHINDEX)
                                                             + "</batchIndex>"));
        const core::LetoltottSzamlaFej h = m_store->headerRow(row.ID);
        // The lines are read inside the loop because the next query replaces them.
        got << h.BIZONYLATSZAM + u'|' + QString::number(h.BATCHINDEX) + u'|' + h.ELOZMENYSZLA + u'|'
                   + lineRows().join(u';');
    }
    QVERIFY(msgs.shown().isEmpty());
    // Element 2 has two lines and the others one. The last VAT amount is 13 although 27 % of 50
    // would be 13.5, so the tax is not recalculated from the rate.
    QCOMPARE(got,
             (QStringList{u"MOD-2024-7|1|SZ00001|Csavar visszáru|db|-10.0000|-1000.0000|-270.0000|1|0"_s,
                          u"MOD-2024-7|2|SZ00002|Anyag pótlás|db|1.0000|200.0000|54.0000|1|0;"
                          "Kedvezmény|db|1.0000|-20.0000|-5.4000|1|0"_s,
                          u"MOD-2024-7|3|SZ00003|Szállítási díj|db|1.0000|50.0000|13.0000|1|0"_s}));

    // Outgoing: the request names the element too.
    headerRow(batchNumber, u"HUF"_s, Money::forint(1), 2);
    // KIMSZLAIMP is the outgoing counterpart of BEJSZLAIMP and turns the direction in the request
    // to OUTBOUND.
    QCOMPARE(m_c->unit.FuncTAXPOST(u"queryInvoiceData"_s, batchNumber, u"KIMSZLAIMP"_s, 0, true), u"1"_s);
    QVERIFY(m_c->service.requests().constLast().contains("<invoiceDirection>OUTBOUND</invoiceDirection>"));
    QVERIFY(m_c->service.requests().constLast().contains("<batchIndex>2</batchIndex>"));
    QCOMPARE(lineRows().size(), 2);

    // A document of one invoice is asked for without an index.
    Invoice single;
    single.number = u"SZLA-EGY"_s;
    m_c->service.publish(single.number, single.xml());
    // headerRow() defaults to batch index 0, which stands for a document of one invoice.
    headerRow(single.number);
    QCOMPARE(m_c->unit.FuncTAXPOST(u"queryInvoiceData"_s, single.number, u"BEJSZLAIMP"_s, 0, true), u"1"_s);
    QVERIFY(!m_c->service.requests().constLast().contains("batchIndex"));

    // An element the document does not hold is no invoice to take some other element's data for.
    headerRow(batchNumber, u"HUF"_s, Money::forint(1), 4);
    // Index 4 with three elements in the document. The store is called directly, so the refusal is
    // its own and does not depend on how the service answers.
    QVERIFY(!m_store->SzamlaFeldolgozas(batchInvoiceXml(batchNumber, batchElements()), u"3.0"_s, u"false"_s, u"B"_s));
    QCOMPARE(msgs.texts().constLast(),
             u"A bejövő számla feldolgozása nem sikerült, így kihagyásra került:\rPartner neve: Szállító Bt.\r"
             "Bizonylatszám: MOD-2024-7"_s);
    QCOMPARE(lineRows().size(), 0);
}

void TestNavImport::brokenInvoices_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("compressed");
    QTest::addColumn<bool>("processed");
    QTest::addColumn<int>("lines");

    // An invoice without lines is unusual but not broken: it is processed, with no message and no
    // rows.
    Invoice noLines;
    QTest::newRow("no lines") << noLines.xml() << u"false"_s << true << 0;
    QTest::newRow("broken XML") << QByteArray("<InvoiceData><invoiceLines>") << u"false"_s << false << 0;
    QTest::newRow("nothing") << QByteArray() << u"false"_s << false << 0;
    // 70 * 1024 * 1024 = 73,400,320 blanks shrink to a small gzip stream, so the size shows only
    // while unpacking.
    QByteArray big(70 * 1024 * 1024, ' ');
    QTest::newRow("oversized gzip") << NavServiceStandIn::gzip(big) << u"1"_s << false << 0;
    QTest::newRow("gzip flag 1") << NavServiceStandIn::gzip(fixture(u"eur"_s)) << u"1"_s << true << 1;
    Invoice junk;
    // One unreadable amount fails the whole invoice. Dropping just that line would leave an
    // invoice with wrong totals.
    junk.lines = {normalLine(1, u"X"_s, quantity("1"), "12a", "<vatPercentage>0.27</vatPercentage>", "0")};
    QTest::newRow("amount no number") << junk.xml() << u"false"_s << false << 0;
}

void TestNavImport::brokenInvoices()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, compressed);
    QFETCH(bool, processed);
    QFETCH(int, lines);
    // The number differs from EUR-1, the document of the row "gzip flag 1", which must still
    // succeed: the store does not compare the two.
    headerRow(u"SZLA-X"_s);
    // Lines of an earlier invoice must not stay behind.
    db::execText(db(), u"create temp table if not exists tempnavszamlatetelimport (id int, fejid int)"_s);
    ScriptedMessages msgs;
    QCOMPARE(m_store->SzamlaFeldolgozas(xml, u"3.0"_s, compressed, u"B"_s), processed);
    QCOMPARE(lineRows().size(), lines);
    // A message appears exactly when processing fails: a failure is never silent and a success
    // never noisy.
    QCOMPARE(msgs.shown().isEmpty(), processed);
}

// The key is the id of the matching afakulcs row. 0 means that none was found, which is no error:
// the invoice is still processed and the line keeps its amounts without a key.
void TestNavImport::vatCases_data()
{
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("key");

    QTest::newRow("27 %") << QByteArray("<vatPercentage>0.27</vatPercentage>") << u"B"_s << 1;
    QTest::newRow("7 %") << QByteArray("<vatPercentage>0.07</vatPercentage>") << u"B"_s << 9;
    QTest::newRow("unknown 13 % rate: none") << QByteArray("<vatPercentage>0.13</vatPercentage>") << u"B"_s << 0;
    QTest::newRow("exemption without code: AAM, no key")
        << QByteArray("<vatExemption><case></case><reason>x</reason></vatExemption>") << u"B"_s << 0;
    QTest::newRow("out of scope true: ATK")
        << QByteArray("<vatOutOfScope><case>ATK</case><reason>x</reason></vatOutOfScope>") << u"K"_s << 5;
    QTest::newRow("out of scope UNKNOWN: ATK")
        << QByteArray("<vatOutOfScope><case>UNKNOWN</case><reason>x</reason></vatOutOfScope>") << u"K"_s << 5;
    QTest::newRow("reverse charge outgoing")
        << QByteArray("<vatDomesticReverseCharge>true</vatDomesticReverseCharge>") << u"K"_s << 6;
    QTest::newRow("no VAT charge: NFA, no key") << QByteArray("<noVatCharge>true</noVatCharge>") << u"B"_s << 0;
}

void TestNavImport::vatCases()
{
    QFETCH(QByteArray, rate);
    QFETCH(QString, direction);
    QFETCH(int, key);
    Invoice i;
    // The tax amount is 0 whatever the rate, so the key can only come from the rate element, not
    // from the ratio of tax to net.
    i.lines = {normalLine(1, u"Tétel"_s, quantity("1"), "100", rate, "0")};
    headerRow(u"SZLA-2024-1"_s);
    ScriptedMessages msgs;
    QVERIFY(m_store->SzamlaFeldolgozas(i.xml(), u"3.0"_s, u"false"_s, direction));
    // Comparing with a list of one also proves that exactly one line was written.
    QCOMPARE(companyfixture::lines(db(), u"select afakod from tempnavszamlatetelimport"_s),
             QStringList{QString::number(key)});
}

void TestNavImport::lostConnection()
{
    headerRow(u"SZLA-2024-1"_s);
    // The company connection lost meanwhile: the invoice fails, the client stays usable.
    NavImportStore lost([] { return QSqlDatabase(); });
    // A second store on an invalid connection, beside the working one. The header row exists in
    // the database but cannot be reached from here.
    lost.setCurrentRow(1);
    ScriptedMessages msgs;
    QVERIFY(!lost.SzamlaFeldolgozas(fixture(u"plain"_s), u"3.0"_s, u"false"_s, u"B"_s));
    QCOMPARE(msgs.shown().size(), 1);
    // Only the start is compared, because the partner and number that follow come from the header
    // row this store cannot read.
    QVERIFY(msgs.texts().constFirst().startsWith(u"A bejövő számla feldolgozása nem sikerült"_s));
    // Read through the working store: the failed attempt wrote nothing to the row, so the city is
    // still empty.
    QCOMPARE(m_store->headerRow(1).SZLAVAROS, QString());
}

// Runs without a window system, which suits tests whose messages are recorded and not displayed.
// The moc file is included below because the Q_OBJECT class is declared in a source file, not a
// header.
QTEST_GUILESS_MAIN(TestNavImport)
#include "tst_navimport.moc"
