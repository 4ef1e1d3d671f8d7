/*
 * Drives TNavUnit against a local server with the taxpost program in between. A call to
 * FuncTAXPOST() sends one request through taxpost; the answer ends in the returned string, in the
 * answer handler or in a message box, and the tests check these and sometimes the request as the
 * server received it. The server starts once for the whole class, while init() makes the settings,
 * the file directory and the unit anew for each test. cleanup() also checks that no request file
 * stays behind.
 */
#include "httpstestserver.h"
#include "navanswer.h"
#include "navcrypto.h"
#include "navimport.h"
#include "navsecrets.h"
#include "navunit.h"
#include "scriptedmessages.h"
#include "settings/settings.h"
#include "tempsettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

namespace {

// Stands in for the program's own handler and keeps what it was given, so a test can look at it
// after the call.
class Handler final : public NavAnswerHandler
{
public:
    // FuncTAXPOST() returns this string to its caller, so the 1 and the nev tag turn up again in
    // the expected results of taxpayerAnswers().
    QString taxpayerResult(const NavXml& answer) override
    {
        return u"1|<nev>"_s + answer.text(u"taxpayerName"_s) + u"</nev>"_s;
    }
    // Appends without clearing, so the numbers of several pages line up in the order the pages
    // were fetched.
    bool storeDigests(const NavXml& answer, const QString&) override
    {
        for (const pugi::xml_node& d : NavXml::all(answer.document(), u"invoiceDigest"_s)) {
            stored.append(NavXml::text(NavXml::first(d, u"invoiceNumber"_s)));
        }
        return true;
    }
    // Keeps the XML as it came and, if the flag reads true, replaces it with the unpacked form.
    // Damaged gzip data makes the result false.
    bool
    SzamlaFeldolgozas(const QByteArray& invoiceXml, const QString&, const QString& compressed, const QString&) override
    {
        this->compressed = compressed;
        invoice = invoiceXml;
        return compressed != u"true"_s || gunzip(invoiceXml, &invoice);
    }
    QStringList stored;
    QString compressed;
    QByteArray invoice;
};

// Only the start of the box text: a test adds the operation, the closing bracket and the message,
// as in box + "tokenExchange):".
const QString box = u"NAV ONLINE SZÁMLA KAPCSOLAT HIBA ("_s;

} // namespace

// taxpost, as built, against a local HTTPS server that plays the service and checks the
// password hash and the signature of every request with code of its own.
class TestNavEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tokenExchange();
    void wrongPassword();
    void taxpayerAnswers_data();
    void taxpayerAnswers();
    void pagedDigest();
    void gzipInvoice();
    void taxpayerLookup();
    void timeOut();

private:
    // Shared by the tests of the class; the members below it are renewed by init().
    std::unique_ptr<HttpsTestServer> m_server;
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_xmlDir;
    std::unique_ptr<TNavUnit> m_unit;
    Handler m_handler;
};

void TestNavEndToEnd::initTestCase()
{
    const QString source = qEnvironmentVariable("STELVARODNIK_TEST_SOURCE_DIR");
    m_server = std::make_unique<HttpsTestServer>(source + u"/tests/onlineinvoice/data/navservice.py"_s);
    // init() asks the server for its port, so nothing further can run unless the start succeeds.
    QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
    // taxpost trusts the test authority and uses no proxy settings of the machine.
    qputenv("TRANSFERPROGRAMS_TEST_CAFILE", m_server->caFile().toLocal8Bit());
    // taxpost runs as a process of its own and inherits the environment, so setting this once
    // covers each later run.
    qputenv("TAXPOST_USER_INI", QByteArray("/nonexistent/taxpost.ini"));
    qputenv("TAXPOST_MACHINE_INI", QByteArray("/nonexistent/taxpost.ini"));
}

void TestNavEndToEnd::init()
{
    // Comes ahead of the two writes, so that they land in the temporary settings and not in those
    // of the user.
    m_settings = std::make_unique<TempSettings>();
    m_xmlDir = std::make_unique<QTemporaryDir>();
    platform::Settings::write(true, u"NAVONLINESZAMLA"_s, u"XML helye"_s, m_xmlDir->path());
    platform::Settings::write(
        false, u"NAVONLINESZAMLA"_s, u"API host"_s, u"127.0.0.1:"_s + QString::number(m_server->port()));
    // Assigning a fresh value clears what the last test stored and keeps the object at the address
    // the unit is given.
    m_handler = Handler();
    m_unit = std::make_unique<TNavUnit>();
    m_unit->setAnswerHandler(&m_handler);
    m_unit->setProgramVersion(u"2.6.0.2650"_s);
    m_unit->setTaxpostProgram(QString::fromUtf8(TAXPOST_TEST));
    m_unit->CegAdoszam = u"12345676-2-42"_s;
    m_unit->TechFelhasznalo = u"tesztuser01"_s;
    // The accent makes the password hash depend on the encoding: the server's own hash agrees only
    // if both sides use the same bytes.
    m_unit->TechJelszo = u"Jelszó&<123>"_s;
    m_unit->XmlAlairoKulcs = u"0123456789abcdef0123456789ABCDEF"_s;
    m_unit->XmlCsereKulcs = u"1234567890ABCDEF"_s;
    // Stays behind the settings written above, since it is the step that reads file settings into
    // the unit.
    m_unit->loadFileSettings();
}

void TestNavEndToEnd::cleanup()
{
    // Both files of every request are gone ("XML delete" is "1" unless set).
    QCOMPARE(QDir(m_xmlDir->path()).entryList(QDir::Files), QStringList());
    // The unit goes first, ahead of the directory and the settings it worked with.
    m_unit.reset();
    m_xmlDir.reset();
    m_settings.reset();
}

void TestNavEndToEnd::tokenExchange()
{
    ScriptedMessages msgs;
    // The result is the clear token, so the exchange key set in init() has been applied to the
    // answer as well.
    QCOMPARE(m_unit->FuncTAXPOST(u"tokenExchange"_s, QString(), u"TESZTBEALL"_s, 0, false),
             u"0a1b2c3d-4e5f-6789-abcd-ef0123456789"_s);
    QVERIFY(msgs.shown().isEmpty());
    const QJsonObject sent = m_server->requests().constLast();
    QCOMPARE(sent.value(u"path"_s).toString(), u"/invoiceService/v3/tokenExchange"_s);
    // Spaces and letter case are levelled out, because they carry no meaning in this header value.
    QCOMPARE(HttpsTestServer::header(sent, u"Content-Type"_s).remove(u' ').toLower(),
             u"application/xml;charset=utf-8"_s);
    QVERIFY(HttpsTestServer::body(sent).contains("<common:login>tesztuser01</common:login>"));
}

void TestNavEndToEnd::wrongPassword()
{
    // One digit differs from the password in init(), so the server's hash check fails. The caller
    // gets an empty string and the user the message for that code.
    m_unit->TechJelszo = u"Jelszó&<124>"_s;
    ScriptedMessages msgs;
    QCOMPARE(m_unit->FuncTAXPOST(u"tokenExchange"_s, QString(), u"TESZTBEALL"_s, 0, false), QString());
    QCOMPARE(msgs.texts(), QStringList{box + u"tokenExchange):\n"_s + navErrorMessage(u"INVALID_SECURITY_USER"_s)});
}

void TestNavEndToEnd::taxpayerAnswers_data()
{
    QTest::addColumn<QString>("taxNumber");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message"); // empty: no box

    // The name carries a city tag as text. It arrives unescaped and still inside nev, so it was
    // not taken for an element.
    QTest::newRow("valid") << u"12345676"_s << u"1|<nev>Teszt & Társa Kft. <city>Budapest</city></nev>"_s << QString();
    QTest::newRow("forbidden") << u"40000001"_s << QString() << navErrorMessage(u"FORBIDDEN"_s);
    QTest::newRow("operation failed") << u"40000002"_s << QString()
                                      << u"A NAV Online számla rendszer jelenleg nem elérhető, próbálja később!"_s;
    QTest::newRow("unknown code") << u"40000003"_s << QString() << u"Hibakód: SOMETHING_NEW"_s;
    // A 500 without a body and a malformed answer have no error code to look up, so both end in
    // the same general message.
    QTest::newRow("500, empty") << u"50000000"_s << QString() << u"Általános kommunikációs hiba"_s;
    QTest::newRow("malformed") << u"20000001"_s << QString() << u"Általános kommunikációs hiba"_s;
}

void TestNavEndToEnd::taxpayerAnswers()
{
    QFETCH(QString, taxNumber);
    QFETCH(QString, result);
    QFETCH(QString, message);

    ScriptedMessages msgs;
    // The tax number decides how the server answers, so each row is one behaviour of the service.
    QCOMPARE(m_unit->FuncTAXPOST(u"queryTaxpayer"_s, taxNumber, taxNumber, 0, false), result);
    if (message.isEmpty()) {
        QVERIFY(msgs.shown().isEmpty());
    } else {
        QCOMPARE(msgs.texts(), QStringList{box + u"queryTaxpayer):\n"_s + message});
    }
}

void TestNavEndToEnd::pagedDigest()
{
    const QString dates = digestDataText(QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate(2024, 2, 5));
    ScriptedMessages msgs;
    for (int page = 1; page <= 3; ++page) {
        // The page count comes back on the last page too; a caller has to compare its own page
        // number with it to know when to stop.
        QCOMPARE(m_unit->FuncTAXPOST(u"queryInvoiceDigest"_s, dates, u"B"_s, page, false), u"availablePage:3"_s);
    }
    // Two invoices a page, in page order: the handler was called once for each page and nothing
    // was stored twice.
    QCOMPARE(m_handler.stored,
             (QStringList{u"SZLA-1-1"_s, u"SZLA-1-2"_s, u"SZLA-2-1"_s, u"SZLA-2-2"_s, u"SZLA-3-1"_s, u"SZLA-3-2"_s}));
    QVERIFY(msgs.shown().isEmpty());
}

void TestNavEndToEnd::gzipInvoice()
{
    ScriptedMessages msgs;
    // The last argument, false in the other calls here, is true, and the handler is then told that
    // the data is compressed.
    QCOMPARE(m_unit->FuncTAXPOST(u"queryInvoiceData"_s, u"GZIP-2024/7"_s, u"KIMSZLAIMP"_s, 0, true), u"1"_s);
    QCOMPARE(m_handler.compressed, u"true"_s);
    QVERIFY(m_handler.invoice.contains("<invoiceNumber>GZIP-2024/7</invoiceNumber>"));
    // The handler keeps the unpacked bytes without parsing them, so the name is still escaped
    // here.
    QVERIFY(
        m_handler.invoice.contains("<supplierName>\xc3\x81rv\xc3\xadzt\xc5\xb1r\xc5\x91 &lt;Kft.&gt;</supplierName>"));
}

void TestNavEndToEnd::taxpayerLookup()
{
    // The client as the program has it: credentials from the company settings, the
    // program's answer handler, the lookup of the partner editor.
    const QMap<QString, QString> settings = {
        {u"NAVONLINE-USER"_s, encodeNavLogin(u"tesztuser01"_s)},
        {u"NAVONLINE-PASSWORD"_s, protectNavSecret(u"Jelszó&<123>"_s)},
        {u"NAVONLINE-XMLALAIRO"_s, protectNavSecret(u"0123456789abcdef0123456789ABCDEF"_s)},
        {u"NAVONLINE-XMLCSERE"_s, protectNavSecret(u"1234567890ABCDEF"_s)},
        {u"CEG_ADOSZAM"_s, u"12345676-2-42"_s}};
    // The lambda holds its own copy of the map, because the unit keeps the reader after this
    // function has ended.
    m_unit->setCompanySettingsReader(
        [settings](const QString& key, const QString& def) { return settings.value(key, def); });
    NavImportStore store;
    // Replaces the recording handler of init(): the address fields are filled by the program's own
    // store.
    m_unit->setAnswerHandler(&store);
    QString result;
    // Goes in as the bare 8 digits and comes back as the full number, 23456787-2-41.
    QString tax = u"23456787"_s;
    QString name;
    QString country;
    QString zip;
    QString city;
    QString address;
    ScriptedMessages msgs;
    m_unit->AdoszambolCimkitoltes(result, tax, name, country, zip, city, address, QString(), true);
    QCOMPARE(result, u"1"_s);
    QCOMPARE(tax, u"23456787-2-41"_s);
    QCOMPARE(name, u"PÉLDA KERESKEDELMI Kft."_s);
    QCOMPARE(country, u"Magyarország"_s);
    QCOMPARE(zip, u"1134"_s);
    QCOMPARE(city, u"BUDAPEST"_s);
    QCOMPARE(address, u"Váci út 12/B. 3. em. 7."_s);
    QVERIFY(msgs.shown().isEmpty());
}

void TestNavEndToEnd::timeOut()
{
    // The service does not answer; the wait ends at its bound and nothing counts as answered.
    m_unit->setWaitLimitMs(3000);
    ScriptedMessages msgs;
    // A time-out has a result of its own; the error answers above gave an empty string, so a
    // caller can tell the two apart.
    QCOMPARE(m_unit->FuncTAXPOST(u"queryTaxpayer"_s, u"20000002"_s, u"20000002"_s, 0, false), u"COMMUNICATION_ERROR"_s);
    QCOMPARE(msgs.shown().size(), 1);
    // Only the start is compared, since the text goes on after the colon. The wait has ended
    // without an answer file, which is why the box speaks of a file that could not be opened.
    QVERIFY(msgs.shown().first().text.startsWith(box + u"queryTaxpayer):\nFájl megnyitása nem sikerült: "_s));
}

QTEST_GUILESS_MAIN(TestNavEndToEnd)
#include "tst_navendtoend.moc"
