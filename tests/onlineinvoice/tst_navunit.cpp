/*
 * Drives the NAV client through whole requests without a network: a process runner takes the place
 * of the external program, passes the request file to an in-memory service and writes the answer
 * file the client then reads. Before each test and each data row, init builds fresh settings,
 * folder, service, runner and client, and cleanup tears them down in reverse. Tests steer a run
 * through the runner's mode, answers queued at the service or the client's fields. They then
 * compare the returned string, the recorded message boxes, the service's log and the files left in
 * the folder.
 */
#include "common/settings.h"
#include "navanswer.h"
#include "navcrypto.h"
#include "navsecrets.h"
#include "navservicestandin.h"
#include "navunit.h"
#include "process/process.h"
#include "scriptedmessages.h"
#include "settings/settings.h"
#include "tempsettings.h"
#include "testdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

namespace {

// Stands in for taxpost: hands the request file to the service stand-in and writes the
// answer file in taxpost's layout; or fails in one of the ways a run can fail.
class StandInRunner final : public platform::ProcessRunner
{
public:
    // Only Answer writes an answer file. NoAnswer ends as a normal run with exit code 0 but no
    // file, while FailToStart and Hang return before the request file is touched or duringRun is
    // called.
    enum class Mode { Answer, NoAnswer, FailToStart, Hang };
    explicit StandInRunner(NavServiceStandIn& service)
        : m_service(service)
    {}
    // Runs synchronously in the test's own process and ignores the time limit: a timeout is
    // reported through Mode::Hang, not waited for.
    platform::ProcessResult
    run(const QString& program, const QStringList& arguments, std::chrono::milliseconds) override
    {
        using Outcome = platform::ProcessResult::Outcome;
        // Recorded before the failing modes return, so program and arguments are known whatever
        // the outcome.
        program_ = program;
        arguments_ = arguments;
        platform::ProcessResult r;
        r.outcome = Outcome::Finished;
        r.exitCode = 0;
        if (mode == Mode::FailToStart) {
            r.outcome = Outcome::FailedToStart;
            return r;
        }
        if (mode == Mode::Hang) {
            r.outcome = Outcome::TimedOut;
            return r;
        }
        // Called while the request file exists and has not been read yet, so a test can act in the
        // middle of a run.
        if (duringRun) {
            duringRun();
        }
        // The arguments are positional: value(0) is the charset, value(1) is "file:" plus the path
        // and value(2) is "url:" plus the address. mid(5) and mid(4) cut off those prefixes.
        const QString file = arguments.value(1).mid(5);
        const QString url = arguments.value(2).mid(4);
        QFile request(file);
        // Taken during the run because the client removes or masks the request afterwards, and a
        // later look would not show the rights it had while it held the hash and signature.
        requestPermissions = request.permissions();
        // The result stays Finished with exit code 0, so the client can tell this failure only by
        // the missing answer file.
        if (mode == Mode::NoAnswer || !request.open(QIODevice::ReadOnly)) {
            return r;
        }
        StandInAnswer answer = m_service.handle(url, request.readAll());
        // The size counts the whole file, not just the body: if the layout around the document
        // brings it to 900 bytes and 1000 are asked for, 100 blanks are added. The size asked for
        // has to be at least the natural one.
        if (answerFileSize > 0) {
            // Blanks after the document keep it well-formed.
            answer.body.append(QByteArray(answerFileSize - taxpostAnswerFile(answer).size(), ' '));
        }
        // Swaps the four characters ".xml" for "-ok.xml", so "TAX1.xml" is answered in
        // "TAX1-ok.xml" beside it, the name under which the client looks for the answer.
        QFile out(file.left(file.size() - 4) + u"-ok.xml"_s);
        out.open(QIODevice::WriteOnly);
        out.write(taxpostAnswerFile(answer));
        return r;
    }

    Mode mode = Mode::Answer;
    qint64 answerFileSize = 0; // when set, the answer file is padded to this size
    std::function<void()> duringRun;
    QString program_;
    QStringList arguments_;
    QFileDevice::Permissions requestPermissions;

private:
    // Not owned: the service has to outlive the runner, which is why init makes it first and
    // cleanup drops it last.
    NavServiceStandIn& m_service;
};

// Receives what the client extracts from good answers and keeps it for the tests. Its return
// values steer what FuncTAXPOST gives back.
class RecordingHandler final : public NavAnswerHandler
{
public:
    // FuncTAXPOST returns this string unchanged, so tests compare with it directly, as in
    // "1|<nev>Teszt Kft.</nev>".
    QString taxpayerResult(const NavXml& answer) override
    {
        return u"1|<nev>"_s + answer.text(u"taxpayerName"_s) + u"</nev>"_s;
    }
    // Adds one "direction:number" entry per digest, such as "B:SZLA-1-1", and keeps adding over
    // several pages. Entries are recorded even when storeSucceeds is false; only the return value
    // changes.
    bool storeDigests(const NavXml& answer, const QString& direction) override
    {
        for (const pugi::xml_node& d : NavXml::all(answer.document(), u"invoiceDigest"_s)) {
            stored.append(direction + u':' + NavXml::text(NavXml::first(d, u"invoiceNumber"_s)));
        }
        return storeSucceeds;
    }
    // Keeps the bytes as they came and unpacks them over the same field when the flag reads "true"
    // in any case or "1", so a test compares with the plain invoice either way. A failed gunzip is
    // passed on as false.
    bool SzamlaFeldolgozas(const QByteArray& invoiceXml,
                           const QString& version,
                           const QString& compressed,
                           const QString& direction) override
    {
        invoice = invoiceXml;
        // The parameters hide the fields of the same name, hence this->.
        this->version = version;
        this->compressed = compressed;
        this->direction = direction;
        if (compressed.compare(u"true"_s, Qt::CaseInsensitive) == 0 || compressed == u"1"_s) {
            return gunzip(invoiceXml, &invoice);
        }
        return true;
    }

    QStringList stored;
    bool storeSucceeds = true;
    QByteArray invoice;
    QString version;
    QString compressed;
    QString direction;
};

// Start of each warning text, with the bracket left open: the tests add the operation and "):\n",
// giving "... HIBA (queryTaxpayer):\n" before the actual message.
const QString box = u"NAV ONLINE SZÁMLA KAPCSOLAT HIBA ("_s;

// A request file as the client writes it, the password hash and the signature in it.
struct WrittenRequest
{
    QString id;
    QByteArray bytes;
};
// Composes the request in memory and writes no file. It uses the same default account as init, so
// the hash of NavAccount().password can be searched for in its bytes. Callers that need two
// requests side by side pass different times.
WrittenRequest composedRequest(const QDateTime& utc)
{
    NavRequestInput in;
    in.operation = u"queryTaxpayer"_s;
    in.data = u"12345676"_s;
    in.context = u"12345676"_s;
    in.utcNow = utc;
    const NavAccount a;
    const NavRequest r = composeRequest(in,
                                        {a.taxNumber + u"-2-42"_s, a.login, a.password, a.signingKey, a.exchangeKey},
                                        NavSoftware::ofThisBuild(u"2.6.0.2650"_s));
    return {r.requestId, r.bytes()};
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison of two
// results means something only if one is known not to be empty.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces existing content, and reports a short write as failure.
bool putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// QtTest calls init and cleanup around each slot and each row of a _data function, so no test sees
// the files, log or messages of another. A failed QCOMPARE or QVERIFY returns from the function at
// once, which is why shared teardown belongs in cleanup.
class TestNavUnit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void initLoadsTheTechnicalUser();
    void tokenExchange();
    void serviceErrors_data();
    void serviceErrors();
    void wrongCredentialsAreRefusedByTheService();
    void communicationFailures_data();
    void communicationFailures();
    void answerFileSizeIsBounded_data();
    void answerFileSizeIsBounded();
    void filesAreRemovedOrMasked();
    void leftoversOfACutRunAreCleared_data();
    void leftoversOfACutRunAreCleared();
    void programStartClearsLeftovers();
    void anotherInstanceLeavesARequestUnderWay();
    void defaultFolderIsPrivate();
    void digestPages();
    void invoiceData_data();
    void invoiceData();
    void requestIdsStayUnique();

private:
    void useAccount(const NavAccount& a = NavAccount());
    QString message(const ScriptedMessages& m) const;

    // Declared in the order they depend on each other, so destruction in reverse order is right
    // even without cleanup. The client is last because it works with the folder and has its
    // requests run by the runner.
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_xmlDir;
    std::unique_ptr<NavServiceStandIn> m_service;
    std::unique_ptr<StandInRunner> m_runner;
    std::unique_ptr<TNavUnit> m_unit;
    // Held by value and only assigned anew, so the address given to the client stays valid.
    RecordingHandler m_handler;
};

// The order matters: settings before the writes, the folder before its path is stored, the service
// before the runner that refers to it. useAccount comes last because it makes the client read the
// folder and host written above.
void TestNavUnit::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_xmlDir = std::make_unique<QTemporaryDir>();
    platform::Settings::write(true, u"NAVONLINESZAMLA"_s, u"XML helye"_s, m_xmlDir->path());
    platform::Settings::write(false, u"NAVONLINESZAMLA"_s, u"API host"_s, u"127.0.0.1:9"_s);
    m_service = std::make_unique<NavServiceStandIn>();
    m_runner = std::make_unique<StandInRunner>(*m_service);
    // Clears what the previous test or row recorded and sets storeSucceeds back to true.
    m_handler = RecordingHandler();
    m_unit = std::make_unique<TNavUnit>();
    platform::setProcessRunner(m_runner.get());
    m_unit->setAnswerHandler(&m_handler);
    m_unit->setProgramVersion(u"2.6.0.2650"_s);
    m_unit->setTaxpostProgram(QCoreApplication::applicationFilePath()); // exists; never started here
    useAccount();
}

// The process runner is global, so it is unhooked first; otherwise it would go on pointing to a
// destroyed object. Passing nullptr brings back the real process service.
void TestNavUnit::cleanup()
{
    platform::setProcessRunner(nullptr);
    m_unit.reset();
    m_runner.reset();
    m_service.reset();
    m_xmlDir.reset();
    m_settings.reset();
}

// Fills in the credentials directly instead of reading them from a database, then loads the file
// settings. Tests that set XmlHelye or XmlTorles by hand do it after this call, since those belong
// to the settings being loaded.
void TestNavUnit::useAccount(const NavAccount& a)
{
    m_unit->CegAdoszam = a.taxNumber + u"-2-42"_s;
    m_unit->TechFelhasznalo = a.login;
    m_unit->TechJelszo = a.password;
    m_unit->XmlAlairoKulcs = a.signingKey;
    m_unit->XmlCsereKulcs = a.exchangeKey;
    m_unit->loadFileSettings();
}

// Gives the last box, not the only one, so it can be used while earlier boxes are still in the
// list. Empty if none was shown.
QString TestNavUnit::message(const ScriptedMessages& m) const
{
    return m.shown().isEmpty() ? QString() : m.shown().constLast().text;
}

// Uses a client of its own on a real database instead of m_unit, because what is tested is the
// loading itself: first with no data, then with a full set, then with the protecting key gone.
void TestNavUnit::initLoadsTheTechnicalUser()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    // citext makes the primary key compare without regard to case.
    db::execText(d, u"create extension if not exists citext"_s);
    db::execText(d, u"create table beallitasok (cim citext primary key, ertek varchar(255))"_s);
    TNavUnit unit;
    // The lambda keeps a copy of the database handle; copies of a QSqlDatabase share one
    // connection.
    unit.setCompanySettingsReader(
        [d](const QString& key, const QString& def) { return common::CegBeallitasOlvas(d, key, def); });

    {
        // Both calls run under one recorder: the silent one must add nothing, so the single text
        // found later belongs to the second call. The block ends this recorder before another is
        // made below.
        ScriptedMessages msgs;
        QVERIFY(!unit.FuncTAXPOSTInit(true));
        QVERIFY(msgs.shown().isEmpty());
        QVERIFY(!unit.FuncTAXPOSTInit(false));
        QCOMPARE(
            msgs.texts(),
            QStringList{
                u"A Beállításoknál nem adta meg a NAV Online számla rendszer kapcsolódáshoz szükséges adatokat!"_s});
        QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
    }

    const NavAccount a;
    const QString storedPassword = protectNavSecret(a.password);
    QVERIFY(storedPassword.startsWith(u"PROT1:"_s));
    QVERIFY(!storedPassword.contains(a.password));
    // The stored forms differ: the login is encoded, the password and signing key are protected,
    // and the exchange key is plain base64. All have to come back as clear text.
    QVERIFY(common::CegBeallitasIr(d, u"NAVONLINE-USER"_s, encodeNavLogin(a.login)));
    QVERIFY(common::CegBeallitasIr(d, u"NAVONLINE-PASSWORD"_s, storedPassword));
    QVERIFY(common::CegBeallitasIr(d, u"NAVONLINE-XMLALAIRO"_s, protectNavSecret(a.signingKey)));
    // An older database holds a key only base64-encoded.
    QVERIFY(common::CegBeallitasIr(d, u"NAVONLINE-XMLCSERE"_s, QString::fromLatin1(a.exchangeKey.toUtf8().toBase64())));
    QVERIFY(common::CegBeallitasIr(d, u"CEG_ADOSZAM"_s, u"12345676-2-42"_s));
    // Must be set before the load, which turns "0" into XmlTorles false; without an entry the
    // value would be "1".
    platform::Settings::write(true, u"NAVONLINESZAMLA"_s, u"XML delete"_s, u"0"_s);

    QVERIFY(unit.FuncTAXPOSTInit(false));
    QCOMPARE(unit.TechFelhasznalo, a.login);
    QCOMPARE(unit.TechJelszo, a.password);
    QCOMPARE(unit.XmlAlairoKulcs, a.signingKey);
    QCOMPARE(unit.XmlCsereKulcs, a.exchangeKey);
    QCOMPARE(unit.CegAdoszam, u"12345676-2-42"_s);
    QCOMPARE(unit.XmlHelye, m_xmlDir->path());
    QVERIFY(!unit.XmlTorles);

    // Without the installation's key the protected values cannot be opened: nothing goes
    // out with an empty password.
    QVERIFY(QFile::remove(platform::Settings::folderOf(false) + u"/Stelvarodnik.key"_s));
    ScriptedMessages msgs;
    // The earlier load filled TechJelszo, so finding it empty afterwards shows that a failed load
    // also clears the old password.
    QVERIFY(!unit.FuncTAXPOSTInit(false));
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(unit.TechJelszo.isEmpty());
}

void TestNavUnit::tokenExchange()
{
    ScriptedMessages msgs;
    // Equality with the clear token shows that the encoded token in the answer was deciphered with
    // the exchange key. The last argument is the silent flag, false here, so the check for no
    // boxes has meaning.
    QCOMPARE(m_unit->FuncTAXPOST(u"tokenExchange"_s, QString(), u"TESZTBEALL"_s, 0, false),
             QString::fromLatin1(NavServiceStandIn::clearToken()));
    QVERIFY(msgs.shown().isEmpty());
    QCOMPARE(m_service->log(), QStringList{u"tokenExchange OK"_s});

    // taxpost is started on the request file, with the operation's address.
    const QString request = m_xmlDir->path() + u'/' + m_unit->lastRequestId() + u".xml"_s;
    QCOMPARE(m_runner->program_, QCoreApplication::applicationFilePath());
    QCOMPARE(m_runner->arguments_,
             (QStringList{u"charset:UTF-8"_s,
                          u"file:"_s + request,
                          u"url:https://127.0.0.1:9/invoiceService/v3/tokenExchange"_s}));
    // Qt reports the rights of the owner and of the current user separately, so both pairs appear
    // for a file readable and writable by its owner alone.
    QCOMPARE(m_runner->requestPermissions,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // "XML delete" is "1" unless set: both files are gone.
    QCOMPARE(QDir(m_xmlDir->path()).entryList(QDir::Files), QStringList());
}

// Each row gives one service answer, the string FuncTAXPOST must return and the bare message
// without the box heading. Refused answers return an empty string, unlike transport failures,
// which return "COMMUNICATION_ERROR".
void TestNavUnit::serviceErrors_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("shown"); // empty: no box

    // Yields only the body; the row's own status column sets the status the service answers with,
    // so the number is given in both places.
    const auto error = [](int status, const QString& code) { return NavServiceStandIn::error(status, code).body; };
    QTest::newRow("security user, prefixed error body")
        << u"queryTaxpayer"_s << 400 << error(400, u"INVALID_SECURITY_USER"_s) << QString()
        << navErrorMessage(u"INVALID_SECURITY_USER"_s);
    QTest::newRow("forbidden") << u"queryInvoiceDigest"_s << 400 << error(400, u"FORBIDDEN"_s) << QString()
                               << navErrorMessage(u"FORBIDDEN"_s);
    QTest::newRow("maintenance") << u"queryInvoiceData"_s << 500 << error(500, u"MAINTANCE_MODE"_s) << QString()
                                 << u"A NAV Online számla rendszer jelenleg nem elérhető, próbálja később!"_s;
    // A code without a text of its own is shown as received, with its mixed case kept.
    QTest::newRow("unknown code") << u"queryTaxpayer"_s << 400 << error(400, u"NEW_Code"_s) << QString()
                                  << u"Hibakód: NEW_Code"_s;
    QTest::newRow("500, empty body") << u"queryTaxpayer"_s << 500 << QByteArray() << QString()
                                     << u"Általános kommunikációs hiba"_s;
    // Status 400 alone does not make the code X worth showing: when funcCode is not ERROR, the
    // general message appears instead.
    QTest::newRow("400, funcCode not ERROR")
        << u"queryTaxpayer"_s << 400 << NavServiceStandIn::error(400, u"X"_s, u"WARNING"_s).body << QString()
        << u"Általános kommunikációs hiba"_s;
    QByteArray noFuncCode = NavServiceStandIn::taxpayerDocument(u"Teszt Kft."_s);
    noFuncCode.replace("<result><funcCode>OK</funcCode></result>", "");
    QTest::newRow("200 without funcCode") << u"queryTaxpayer"_s << 200 << noFuncCode << QString() << QString();
    // Without funcCode a taxpayer query ends silently, but a token exchange still reports the
    // missing token. The next row gets the same message from an answer whose token is empty.
    QByteArray tokenNoFuncCode = NavServiceStandIn::tokenDocument("AAAA");
    tokenNoFuncCode.replace("<result><funcCode>OK</funcCode></result>", "");
    QTest::newRow("token without funcCode")
        << u"tokenExchange"_s << 200 << tokenNoFuncCode << QString() << u"Hiányzó encodedExchangeToken bejegyzés!"_s;
    QTest::newRow("token missing") << u"tokenExchange"_s << 200 << NavServiceStandIn::tokenDocument(QByteArray())
                                   << QString() << u"Hiányzó encodedExchangeToken bejegyzés!"_s;
    QTest::newRow("malformed 200") << u"queryTaxpayer"_s << 200 << QByteArray("<ns2:QueryTaxpayerResponse><funcCode>OK")
                                   << QString() << u"Általános kommunikációs hiba"_s;
    // Nested some 200 000 levels deep (1.4 MB): refused as unreadable, without the walk
    // over its text running out of stack.
    const QByteArray deep = QByteArray("<a>").repeated(200000) + "OK" + QByteArray("</a>").repeated(200000);
    QByteArray deepOk = NavServiceStandIn::taxpayerDocument(u"Teszt Kft."_s);
    // The innermost text is "OK", so a reader that merely joined the text below funcCode would
    // accept the answer. The expected error shows that the document is refused for its depth.
    deepOk.replace("<funcCode>OK</funcCode>", "<funcCode>" + deep + "</funcCode>");
    QTest::newRow("200, nested 200 000 deep")
        << u"queryTaxpayer"_s << 200 << deepOk << QString() << u"Általános kommunikációs hiba"_s;
    // The same depth on the error path, where the code's text is read instead of funcCode's.
    QByteArray deepError = error(400, u"INVALID_REQUEST"_s);
    deepError.replace("INVALID_REQUEST", deep);
    QTest::newRow("400, error code nested 200 000 deep")
        << u"queryTaxpayer"_s << 400 << deepError << QString() << u"Általános kommunikációs hiba"_s;
    QByteArray lowerOk = NavServiceStandIn::taxpayerDocument(u"Kis Kft."_s);
    lowerOk.replace("<funcCode>OK<", "<funcCode>ok<");
    QTest::newRow("funcCode ok in lower case")
        << u"queryTaxpayer"_s << 200 << lowerOk << u"1|<nev>Kis Kft.</nev>"_s << QString();
}

void TestNavUnit::serviceErrors()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    QFETCH(QString, shown);

    // A queued answer replaces the service's own checking of the request, so the credentials play
    // no part in these rows.
    StandInAnswer a;
    a.status = status;
    a.reason = status == 200 ? "OK" : "Error";
    a.body = body;
    m_service->queue(a);
    ScriptedMessages msgs;
    // A digest query takes a date range as its data; the other operations in the rows get by with
    // a plain number.
    const QString data = operation == u"queryInvoiceDigest"_s
                             ? digestDataText(QDate(2024, 1, 1), QDate(2024, 1, 31), {}, {})
                             : u"12345676"_s;
    QCOMPARE(m_unit->FuncTAXPOST(operation, data, u"K"_s, 1, false), result);
    if (shown.isEmpty()) {
        QVERIFY(msgs.shown().isEmpty());
    } else {
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
        QCOMPARE(msgs.shown().first().text, box + operation + u"):\n"_s + shown);
    }
    // lastMessage holds the text without heading: the box says "... HIBA
    // (queryTaxpayer):\nHibakód: NEW_Code", lastMessage only "Hibakód: NEW_Code".
    QCOMPARE(m_unit->lastMessage(), shown);

    // Silent: the same result, no box.
    m_service->queue(a);
    // Emptied so that the last check concerns the silent call alone.
    msgs.clear();
    QCOMPARE(m_unit->FuncTAXPOST(operation, data, u"K"_s, 1, true), result);
    QVERIFY(msgs.shown().isEmpty());
}

// Nothing is queued, so the service itself judges the hash and signature. One credential is wrong
// at a time, with the account reset in between, so each refusal has a single cause.
void TestNavUnit::wrongCredentialsAreRefusedByTheService()
{
    ScriptedMessages msgs;
    NavAccount a;
    a.password = u"Jelszó&<124>"_s;
    useAccount(a);
    QCOMPARE(m_unit->FuncTAXPOST(u"tokenExchange"_s, QString(), u"TESZTBEALL"_s, 0, false), QString());
    QCOMPARE(message(msgs), box + u"tokenExchange):\n"_s + navErrorMessage(u"INVALID_SECURITY_USER"_s));

    a = NavAccount();
    // One changed character is enough to spoil the signature. The index requires a key longer than
    // five characters.
    a.signingKey[5] = u'X';
    useAccount(a);
    QCOMPARE(m_unit->FuncTAXPOST(u"queryTaxpayer"_s, u"12345676"_s, u"12345676"_s, 0, false), QString());
    QCOMPARE(message(msgs), box + u"queryTaxpayer):\nA beállításoknál megadott XML aláírókulcs érvénytelen!"_s);

    // A wrong exchange key: the token cannot be deciphered, and that is no valid token.
    a = NavAccount();
    a.exchangeKey = u"1234567890ABCDEG"_s;
    useAccount(a);
    msgs.clear();
    const QString token = m_unit->FuncTAXPOST(u"tokenExchange"_s, QString(), u"TESZTBEALL"_s, 0, false);
    // What a wrong key yields is left open, since deciphering may give an empty string or other
    // bytes; it just must not equal the real token.
    QVERIFY(token != QString::fromLatin1(NavServiceStandIn::clearToken()));
    // The last entry is OK although the exchange key was wrong: the service accepts the request,
    // and the error shows only when the client deciphers the token.
    QCOMPARE(m_service->log(),
             (QStringList{u"tokenExchange INVALID_SECURITY_USER"_s,
                          u"queryTaxpayer INVALID_REQUEST_SIGNATURE"_s,
                          u"tokenExchange OK"_s}));
}

// Only the start of each message is given because paths follow it. A missing program and a timeout
// are expected to end in the message about the unopened answer file, not in the one about
// starting.
void TestNavUnit::communicationFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("messageStart");

    QTest::newRow("folder missing") << u"folder"_s << u"Fájl létrehozása nem sikerült: "_s;
    QTest::newRow("no answer file") << u"noanswer"_s << u"Fájl megnyitása nem sikerült: "_s;
    QTest::newRow("start fails") << u"start"_s << u"taxpost alkalmazás indítása nem sikerült"_s;
    QTest::newRow("taxpost missing") << u"missing"_s << u"Fájl megnyitása nem sikerült: "_s;
    QTest::newRow("wait bound reached") << u"hang"_s << u"Fájl megnyitása nem sikerült: "_s;
}

// Causes one fault per row and expects the same result string for all, exactly one box and no file
// left over.
void TestNavUnit::communicationFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, messageStart);

    if (failure == u"folder"_s) {
        // The subfolder is never created, so the run fails when the request file is to be written,
        // before any program is started.
        m_unit->XmlHelye = m_xmlDir->path() + u"/nincs"_s;
    } else if (failure == u"noanswer"_s) {
        m_runner->mode = StandInRunner::Mode::NoAnswer;
    } else if (failure == u"start"_s) {
        m_runner->mode = StandInRunner::Mode::FailToStart;
    } else if (failure == u"missing"_s) {
        platform::setProcessRunner(nullptr); // the real process service
        m_unit->setTaxpostProgram(m_xmlDir->path() + u"/SSL/taxpost"_s);
    } else {
        m_runner->mode = StandInRunner::Mode::Hang;
    }
    ScriptedMessages msgs;
    QCOMPARE(m_unit->FuncTAXPOST(u"queryTaxpayer"_s, u"12345676"_s, u"12345676"_s, 0, false), u"COMMUNICATION_ERROR"_s);
    QCOMPARE(msgs.shown().size(), 1);
    const QString text = msgs.shown().first().text;
    QVERIFY2(text.startsWith(box + u"queryTaxpayer):\n"_s + messageStart), qPrintable(text));
    // For these rows the whole text is known: it names the answer file, built from the request id,
    // and adds the advice about the connection and the web page.
    if (messageStart.startsWith(u"Fájl megnyitása"_s)) {
        const QString answer = m_xmlDir->path() + u'/' + m_unit->lastRequestId() + u"-ok.xml"_s;
        QCOMPARE(m_unit->lastMessage(),
                 u"Fájl megnyitása nem sikerült: "_s + answer
                     + u"\n\nEllenőrizze az internetkapcsolatot, valamint, hogy nincs-e kihirdetve NAV üzemszünet:\n"_s
                     + makerWebPage());
    }
    // Whatever failed, the request file is not left behind.
    QCOMPARE(QDir(m_xmlDir->path()).entryList(QDir::Files), QStringList());
}

// The limit is inclusive: a file of exactly maxAnswerFileSize bytes is read, and one more byte
// gets it treated as an unreadable answer, with an empty result instead of "COMMUNICATION_ERROR".
void TestNavUnit::answerFileSizeIsBounded_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("shown");
    QTest::newRow("at the limit") << maxAnswerFileSize << u"1|<nev>Teszt Kft.</nev>"_s << QString();
    QTest::newRow("one byte past it") << maxAnswerFileSize + 1 << QString() << u"Általános kommunikációs hiba"_s;
}

void TestNavUnit::answerFileSizeIsBounded()
{
    QFETCH(qint64, size);
    QFETCH(QString, result);
    QFETCH(QString, shown);
    m_runner->answerFileSize = size;
    ScriptedMessages msgs;
    QCOMPARE(m_unit->FuncTAXPOST(u"queryTaxpayer"_s, u"12345676"_s, u"12345676"_s, 0, false), result);
    QCOMPARE(m_unit->lastMessage(), shown);
    QCOMPARE(msgs.shown().size(), shown.isEmpty() ? 0 : 1);
    QCOMPARE(QDir(m_xmlDir->path()).entryList(QDir::Files), QStringList());
}

void TestNavUnit::filesAreRemovedOrMasked()
{
    // Set on the field, so it holds for the following calls until it is changed back below.
    m_unit->XmlTorles = false;
    ScriptedMessages msgs;
    QCOMPARE(m_unit->FuncTAXPOST(u"queryTaxpayer"_s, u"12345676"_s, u"12345676"_s, 0, false),
             u"1|<nev>Teszt Kft.</nev>"_s);
    const QString id = m_unit->lastRequestId();
    // Sorted by name the answer comes first, because '-' sorts before '.'.
    QCOMPARE(QDir(m_xmlDir->path()).entryList(QDir::Files, QDir::Name),
             (QStringList{id + u"-ok.xml"_s, id + u".xml"_s}));
    QFile f(m_xmlDir->path() + u'/' + id + u".xml"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray kept = f.readAll();
    QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // The kept request still shows what was asked, but not what stands for the secrets.
    QVERIFY(kept.contains("<taxNumber>12345676</taxNumber>"));
    // A 512-bit hash in hexadecimal is 512 / 4 = 128 characters, so the mask is as long as what it
    // covers.
    QVERIFY(kept.contains("<common:passwordHash cryptoType=\"SHA-512\">" + QByteArray(128, '*')
                          + "</common:passwordHash>"));
    QVERIFY(kept.contains("<common:requestSignature cryptoType=\"SHA3-512\">" + QByteArray(128, '*')));
    QVERIFY(!kept.contains(passwordHash(NavAccount().password).toLatin1()));

    // "1" removes both, on the failure paths too.
    m_unit->XmlTorles = true;
    m_service->queue(NavServiceStandIn::error(400, u"INVALID_REQUEST"_s));
    QCOMPARE(m_unit->FuncTAXPOST(u"queryTaxpayer"_s, u"12345676"_s, u"12345676"_s, 0, true), QString());
    QCOMPARE(QDir(m_xmlDir->path()).entryList(QDir::Files).size(), 2); // only the two kept before
}

void TestNavUnit::leftoversOfACutRunAreCleared_data()
{
    QTest::addColumn<bool>("keepFiles"); // "XML delete" off
    QTest::newRow("XML delete on") << false;
    QTest::newRow("XML delete off") << true;
}

// Puts four kinds of files side by side: a finished run's, a cut run's, those of a request under
// way and names that only resemble the client's. One cleanup then has to treat each kind
// correctly.
void TestNavUnit::leftoversOfACutRunAreCleared()
{
    QFETCH(bool, keepFiles);
    const QDir dir(m_xmlDir->path());

    // A request kept, masked, by a finished run with "XML delete" off, and its answer.
    m_unit->XmlTorles = false;
    QCOMPARE(m_unit->FuncTAXPOST(u"queryTaxpayer"_s, u"12345676"_s, u"12345676"_s, 0, true),
             u"1|<nev>Teszt Kft.</nev>"_s);
    const QString kept = m_unit->lastRequestId();
    const QByteArray keptRequest = bytesOf(dir.filePath(kept + u".xml"_s));
    const QByteArray keptAnswer = bytesOf(dir.filePath(kept + u"-ok.xml"_s));
    // Without this, an answer that could not be read would later compare equal to another
    // unreadable one.
    QVERIFY(!keptAnswer.isEmpty());

    // What a run cut short leaves: the request unmasked, the answer, taxpost's partial answer.
    const WrittenRequest cut = composedRequest(QDateTime(QDate(2024, 1, 15), QTime(9, 30), Qt::UTC));
    // Makes sure the hash is there to begin with; otherwise its absence after the cleanup would
    // prove nothing.
    QVERIFY(cut.bytes.contains(passwordHash(NavAccount().password).toLatin1()));
    QVERIFY(putFile(dir.filePath(cut.id + u".xml"_s), cut.bytes));
    QVERIFY(putFile(dir.filePath(cut.id + u"-ok.xml"_s), "Response Code: 200\r\n"));
    QVERIFY(putFile(dir.filePath(cut.id + u"-ok.xml.0a1b2c3d.tmp"_s), "Response Code: 200\r\n"));

    // A request under way in another instance of the program, which holds its lock.
    const WrittenRequest live = composedRequest(QDateTime(QDate(2024, 1, 15), QTime(9, 31), Qt::UTC));
    QVERIFY(putFile(dir.filePath(live.id + u".xml"_s), live.bytes));
    QVERIFY(putFile(dir.filePath(live.id + u"-ok.xml.89abcdef.tmp"_s), "Response"));
    QProcess holder;
    // flock takes the lock on the request file and runs the command while holding it. "locked" is
    // printed only once the lock is held, and cat then waits for its input to end, which keeps the
    // lock for as long as the test needs it.
    holder.start(u"flock"_s, {dir.filePath(live.id + u".xml"_s), u"-c"_s, u"echo locked; exec cat"_s});
    QVERIFY(holder.waitForReadyRead());
    QCOMPARE(holder.readLine(), QByteArray("locked\n"));

    // Names the client never gives, a folder, and a link to a file elsewhere.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(u"masik.xml"_s);
    QVERIFY(putFile(victim, cut.bytes));
    // Each name misses the client's pattern somewhere: no prefix, letters for the number, a
    // lower-case prefix, an extra ending, or a .tmp without the part before it. They hold real
    // request bytes, so a cleanup that judged by content would be caught.
    const QStringList foreign{u"jegyzet.xml"_s,
                              u"TAXjegyzet.xml"_s,
                              u"tax7390001234.xml"_s,
                              cut.id + u".xml.bak"_s,
                              cut.id + u"-ok.xml.tmp"_s};
    for (const QString& name : foreign) {
        QVERIFY(putFile(dir.filePath(name), cut.bytes));
    }
    // Both carry names the client could give, so only their kind can save them: a folder and a
    // link are to be left alone, and the link must not lead to its target being changed.
    QVERIFY(dir.mkdir(u"QID7390001.xml"_s));
    QVERIFY(QFile::link(victim, dir.filePath(u"TOK7390002.xml"_s)));

    m_unit->XmlTorles = !keepFiles;
    m_unit->removeLeftoverFiles();
    // Closing the input ends cat and so releases the lock. It comes after the cleanup, which
    // therefore ran with the lock still held.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());

    QStringList expected = foreign;
    // The live request's partial answer survives along with it, although it carries no lock
    // itself. The cut run's .tmp file is in neither list, as it goes in both modes.
    expected << kept + u".xml"_s << kept + u"-ok.xml"_s << live.id + u".xml"_s << live.id + u"-ok.xml.89abcdef.tmp"_s
             << u"TOK7390002.xml"_s;
    if (keepFiles) {
        expected << cut.id + u".xml"_s << cut.id + u"-ok.xml"_s;
    }
    expected.sort();
    // System and Hidden widen the listing so that no stray file escapes the comparison. Folders
    // are not listed by these filters, so the folder is checked separately.
    QCOMPARE(dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name), expected);
    QVERIFY(QFileInfo(dir.filePath(u"QID7390001.xml"_s)).isDir());
    for (const QString& name : foreign) {
        QCOMPARE(bytesOf(dir.filePath(name)), cut.bytes);
    }
    QCOMPARE(bytesOf(victim), cut.bytes);
    QCOMPARE(bytesOf(dir.filePath(live.id + u".xml"_s)), live.bytes);
    QCOMPARE(bytesOf(dir.filePath(kept + u".xml"_s)), keptRequest);
    QCOMPARE(bytesOf(dir.filePath(kept + u"-ok.xml"_s)), keptAnswer);
    if (keepFiles) {
        // Kept as a finished run keeps it: masked, for the owner only.
        const QString path = dir.filePath(cut.id + u".xml"_s);
        const QByteArray masked = bytesOf(path);
        QVERIFY(masked.contains("<common:passwordHash cryptoType=\"SHA-512\">" + QByteArray(128, '*')
                                + "</common:passwordHash>"));
        QVERIFY(masked.contains("<common:requestSignature cryptoType=\"SHA3-512\">" + QByteArray(128, '*')));
        QVERIFY(!masked.contains(passwordHash(NavAccount().password).toLatin1()));
        // Masking overwrites character for character, so the length stays the same.
        QCOMPARE(masked.size(), cut.bytes.size());
        // putFile left the rights at the process default, so the cleanup itself has to take them
        // away from group and others.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }
}

void TestNavUnit::programStartClearsLeftovers()
{
    // The program body makes the client once at start; it reads "XML helye" by itself.
    const QDir dir(m_xmlDir->path());
    const WrittenRequest cut = composedRequest(QDateTime(QDate(2024, 1, 15), QTime(9, 30), Qt::UTC));
    QVERIFY(putFile(dir.filePath(cut.id + u".xml"_s), cut.bytes));
    QVERIFY(putFile(dir.filePath(cut.id + u"-ok.xml"_s), "Response Code: 200\r\n"));
    // No client call precedes this, so making the client must do the cleanup. "XML delete" is not
    // set, so its default applies and both files go.
    QVERIFY(createNavUnit());
    QCOMPARE(dir.entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList());
}

void TestNavUnit::anotherInstanceLeavesARequestUnderWay()
{
    // Another instance of the program starts while taxpost works on this one's request.
    m_runner->duringRun = [] {
        // This second client reads the same folder from the settings. Since it lives in the same
        // process, whatever marks the request as in use has to work between two clients there, not
        // only between processes.
        TNavUnit other;
        other.loadFileSettings();
        other.removeLeftoverFiles();
    };
    // Had the other client removed the request, the runner could not have opened it, no answer
    // file would exist and the result would be "COMMUNICATION_ERROR".
    QCOMPARE(m_unit->FuncTAXPOST(u"queryTaxpayer"_s, u"12345676"_s, u"12345676"_s, 0, true),
             u"1|<nev>Teszt Kft.</nev>"_s);
    QCOMPARE(m_service->log(), QStringList{u"queryTaxpayer OK"_s});
}

void TestNavUnit::defaultFolderIsPrivate()
{
    // Sends QStandardPaths to test locations, so the user's real folder is not touched. It stays
    // on for the rest of the process.
    QStandardPaths::setTestModeEnabled(true);
    // init stored a folder; without that entry the load falls back to the default one.
    QVERIFY(platform::Settings::remove(true, u"NAVONLINESZAMLA"_s, u"XML helye"_s));
    m_unit->loadFileSettings();
    QCOMPARE(m_unit->XmlHelye, TNavUnit::defaultXmlFolder());
    // Removes what an earlier run may have left when a failed check kept it from reaching the last
    // line, so the folder starts out new.
    QDir(m_unit->XmlHelye).removeRecursively();
    QVERIFY(QDir().mkpath(m_unit->XmlHelye));
    // In Qt's layout the digits stand for owner, user, group and others: 7 is full access, 5 is
    // read and enter. The request below must bring this down to 0x7700.
    QFile::setPermissions(m_unit->XmlHelye, QFileDevice::Permissions(0x7755)); // as a loose umask leaves it

    QCOMPARE(m_unit->FuncTAXPOST(u"tokenExchange"_s, QString(), u"TESZTBEALL"_s, 0, true),
             QString::fromLatin1(NavServiceStandIn::clearToken()));
    QCOMPARE(QFileInfo(m_unit->XmlHelye).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                 | QFileDevice::WriteUser | QFileDevice::ExeUser);
    QDir(m_unit->XmlHelye).removeRecursively();
}

void TestNavUnit::digestPages()
{
    const QString dates = digestDataText(QDate(2024, 1, 1), QDate(2024, 1, 31), {}, {});
    ScriptedMessages msgs;
    // Each call fetches a single page and returns the total number of pages, so it is up to the
    // caller to go on to the next. The handler collects all three pages.
    for (int page = 1; page <= 3; ++page) {
        QCOMPARE(m_unit->FuncTAXPOST(u"queryInvoiceDigest"_s, dates, u"B"_s, page, false), u"availablePage:3"_s);
    }
    QCOMPARE(
        m_handler.stored,
        (QStringList{
            u"B:SZLA-1-1"_s, u"B:SZLA-1-2"_s, u"B:SZLA-2-1"_s, u"B:SZLA-2-2"_s, u"B:SZLA-3-1"_s, u"B:SZLA-3-2"_s}));
    // Index 1 is the second request, which shows that the page argument reaches the XML.
    QVERIFY(m_service->requests().at(1).contains("<page>2</page>"));

    StandInAnswer none;
    // With no pages the total is 0 and the handler gets nothing to store.
    none.body = NavServiceStandIn::digestDocument(1, 0, {});
    m_service->queue(none);
    m_handler.stored.clear();
    QCOMPARE(m_unit->FuncTAXPOST(u"queryInvoiceDigest"_s, dates, u"K"_s, 1, false), u"availablePage:0"_s);
    QVERIFY(m_handler.stored.isEmpty());

    m_handler.storeSucceeds = false;
    // The service answers well and only the storing fails. That has a result string of its own and
    // shows no box, even though the call is not silent.
    QCOMPARE(m_unit->FuncTAXPOST(u"queryInvoiceDigest"_s, dates, u"K"_s, 1, false), u"POSTERROR"_s);
    QVERIFY(msgs.shown().isEmpty());
}

// Only the first letter of the context reaches the handler as the direction: "KIMSZLAIMP" gives
// "K", "BEJSZLAIMP" gives "B".
void TestNavUnit::invoiceData_data()
{
    QTest::addColumn<bool>("packed");
    QTest::addColumn<QString>("context");
    QTest::newRow("plain, outgoing") << false << u"KIMSZLAIMP"_s;
    QTest::newRow("gzip, incoming") << true << u"BEJSZLAIMP"_s;
}

void TestNavUnit::invoiceData()
{
    QFETCH(bool, packed);
    QFETCH(QString, context);

    // The accented letters and the angle brackets in the name make the byte-for-byte comparison
    // below sensitive to wrong encoding or escaping.
    const QByteArray invoice = NavServiceStandIn::sampleInvoice(u"SZLA/2024-000123"_s, u"Árvíztűrő <Kft.>"_s);
    StandInAnswer a;
    a.body = NavServiceStandIn::invoiceDataDocument(invoice, packed);
    m_service->queue(a);
    ScriptedMessages msgs;
    QCOMPARE(m_unit->FuncTAXPOST(u"queryInvoiceData"_s, u"SZLA/2024-000123"_s, context, 0, true), u"1"_s);
    QCOMPARE(m_handler.invoice, invoice);
    QCOMPARE(m_handler.version, u"3.0"_s);
    QCOMPARE(m_handler.compressed, packed ? u"true"_s : u"false"_s);
    QCOMPARE(m_handler.direction, context.left(1));

    // An answer without the original request version carries no invoice.
    a.body.replace("<ns2:originalRequestVersion>3.0</ns2:originalRequestVersion>", "");
    m_service->queue(a);
    // Cleared because the first call set it: if it is still empty afterwards, the handler was not
    // called.
    m_handler.version.clear();
    QCOMPARE(m_unit->FuncTAXPOST(u"queryInvoiceData"_s, u"SZLA/2024-000123"_s, context, 0, true), QString());
    QVERIFY(m_handler.version.isEmpty());
}

void TestNavUnit::requestIdsStayUnique()
{
    const QDateTime fixed(QDate(2024, 1, 15), QTime(9, 30, 45, 123), Qt::UTC);
    // The clock stands still to the millisecond, so ids that relied on the time alone would be the
    // same in all three calls.
    m_unit->setClock([fixed] { return fixed; });
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_unit->FuncTAXPOST(u"tokenExchange"_s, QString(), u"TESZTBEALL"_s, 0, true),
                 QString::fromLatin1(NavServiceStandIn::clearToken()));
        ids.append(m_unit->lastRequestId());
    }
    // A set drops duplicates, so equal sizes mean that no id occurred twice.
    QCOMPARE(ids.size(), QSet<QString>(ids.begin(), ids.end()).size());
    QCOMPARE(m_service->log(), QStringList(3, u"tokenExchange OK"_s));
}

// Creates a QCoreApplication without a GUI, which init needs for applicationFilePath. The moc
// output is included because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestNavUnit)
#include "tst_navunit.moc"
