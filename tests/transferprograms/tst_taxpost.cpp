/*
 * Runs the program that posts an XML request file over HTTPS and stores the answer beside it, and
 * compares the stored answer, the request the server received, the exit code and the messages. A
 * new folder with a fresh request file is made for each test, and the settings path is pointed
 * into that folder, so a proxy is configured only where a test writes one. Exit code 0 means that
 * an answer was stored, even one with an HTTP error status; 1 is a failed transfer, 2 a refused
 * call and 3 an answer file that cannot be written. The size limits and the frame around the
 * answer are taken from the program's own code, so the tests follow them when they change.
 */
#include "httpstestserver.h"
#include "programrun.h"
#include "secrets/secrets.h"
#include "taxpost.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Outcome = platform::ProcessResult::Outcome;

namespace {

// Ends the head of the answer file. The body follows it for status 200; for the error statuses and
// the redirect only a line end does, as answerFile_data() spells out.
const QByteArray marker = "<<<<<<<<<<RESPONSE BODY>>>>>>>>>>\r\n";
// The answers of transferhandler.py.
const QByteArray okBody = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<v\xc3\xa1lasz>\xc5\x91\xc5\xb1\xc3\x96\n"
                          "sor\rk\xc3\xb6vetkez\xc5\x91\r\n\r\n<funcCode>OK</funcCode></v\xc3\xa1lasz>";
// Holds both CR LF and lone LF, and has to arrive in the answer file with both unchanged.
const QByteArray errorXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<GeneralErrorResponse xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\">\r\n"
                            "  <result><funcCode>ERROR</funcCode><errorCode>INVALID_SECURITY_USER</errorCode>"
                            "<message>Helytelen azonos\xc3\xadt\xc3\xb3</message></result>\n"
                            "</GeneralErrorResponse>";
// Mixes line ends on purpose and has none after the last line. The CR that closes the second
// literal and the first LF of the third make a single CR LF, so the LF after them is an empty line
// of its own.
const QByteArray request = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QueryTaxpayerRequest>\n"
                           "  <taxNumber>12345676</taxNumber>\r\n  <n\xc3\xa9v>\xc5\x90z</n\xc3\xa9v>\r"
                           "\n\n</QueryTaxpayerRequest>";
// The same request with each line end turned into CR LF. The LF after the opening tag becomes CR
// LF, an existing CR LF is not doubled, the empty line stays, and the last line, which had no end,
// gets one.
const QByteArray requestAsSent = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QueryTaxpayerRequest>\r\n"
                                 "  <taxNumber>12345676</taxNumber>\r\n  <n\xc3\xa9v>\xc5\x90z</n\xc3\xa9v>\r\n"
                                 "\r\n</QueryTaxpayerRequest>\r\n";

} // namespace

class TestTaxpost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answerFile_data();
    void answerFile();
    void requestAsSentToTheService_data();
    void requestAsSentToTheService();
    void refusals_data();
    void refusals();
    void answerNeverReplacesTheRequest_data();
    void answerNeverReplacesTheRequest();
    void wrongCertificateLeavesNoAnswer_data();
    void wrongCertificateLeavesNoAnswer();
    void installedProgramTrustsOnlyTheSystemRoots();
    void answerCutShortLeavesNoAnswer();
    void answerFileCannotBeWritten();
    void answerNameIsReplacedNeverWrittenThrough_data();
    void answerNameIsReplacedNeverWrittenThrough();
    void answerIsStreamedToTheFile();
    void answerPastTheLimitIsDropped();
    void largestRequestIsSent();
    void proxyFromTheSettingsFile();
    void proxyWithoutBasicAuthSendsNoClearPassword();
    void environmentProxyIsIgnored();

private:
    QString requestPath() const { return m_dir->filePath(QStringLiteral("TAX7389003784512312345676.xml")); }
    // The answer goes into the folder of the request, with "-ok" put before the ending.
    QString answerPath() const { return m_dir->filePath(QStringLiteral("TAX7389003784512312345676-ok.xml")); }
    // The program can be chosen so that the installed build can be run with the same arguments and
    // the same authority file.
    platform::ProcessResult taxpost(const QStringList& arguments, const QString& program = QStringLiteral(TAXPOST_TEST))
    {
        return runProgram(program, arguments, m_server->caFile());
    }
    // The address is that of the shared server, so tests with a server of their own have to put
    // their arguments together themselves.
    QStringList standardArguments(const QString& path) const
    {
        return {QStringLiteral("charset:UTF-8"),
                QStringLiteral("file:") + requestPath(),
                QStringLiteral("url:") + m_server->url(path)};
    }
    void writeProxySettings(int port, const QString& user, const QString& password, const QString& basic);

    // Lives for the whole run and collects the requests of all tests, whereas m_dir is replaced
    // for each test.
    std::unique_ptr<HttpsTestServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTaxpost::initTestCase()
{
    m_server = std::make_unique<HttpsTestServer>(QStringLiteral(TRANSFER_HANDLER));
    QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
}

void TestTaxpost::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The file does not exist unless writeProxySettings() makes it, so by default no proxy is set.
    // It lies in a subfolder, which keeps it out of the listings that compare the files in m_dir.
    qputenv("TAXPOST_USER_INI", m_dir->filePath(QStringLiteral("TAXPOST/taxpost.ini")).toLocal8Bit());
    QVERIFY(writeBytes(requestPath(), request));
}

void TestTaxpost::cleanup()
{
    qunsetenv("TAXPOST_USER_INI");
    // Both spellings are removed, so that the proxy set by one test cannot reach the programs
    // started by the next.
    qunsetenv("https_proxy");
    qunsetenv("HTTPS_PROXY");
    m_dir.reset();
}

void TestTaxpost::answerFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("expected");

    // For status 200 the body stands after the marker, followed by one added CR LF.
    QTest::newRow("200 with its body byte for byte")
        << QStringLiteral("/ok")
        << "Response Code: 200\r\nResponse Text: HTTP/1.1 200 OK\r\n" + marker + okBody + "\r\n";
    // For another status the body moves up to the ErrorMessage line and nothing but a line end
    // follows the marker. The status is written twice, first in the error lines and then in the
    // lines that a good answer has too.
    QTest::newRow("400 with its error XML")
        << QStringLiteral("/error400")
        << "Errorcode: 400\r\nMessage: HTTP/1.1 400 Bad Request\r\nErrorMessage: " + errorXml
               + "\r\nResponse Code: 400\r\nResponse Text: HTTP/1.1 400 Bad Request\r\n" + marker + "\r\n";
    // With an empty body the ErrorMessage line stays, ending in the space after its colon.
    QTest::newRow("500 with an empty body")
        << QStringLiteral("/error500")
        << "Errorcode: 500\r\nMessage: HTTP/1.1 500 Internal Server Error\r\nErrorMessage: \r\n"
           "Response Code: 500\r\nResponse Text: HTTP/1.1 500 Internal Server Error\r\n"
               + marker + "\r\n";
    // The redirect is reported like an error, with its short body as the message. The request
    // count in answerFile() would show a second request if it were followed.
    QTest::newRow("302 is not followed") << QStringLiteral("/redirect")
                                         << "Errorcode: 302\r\nMessage: HTTP/1.1 302 Found\r\nErrorMessage: moved\r\n"
                                            "Response Code: 302\r\nResponse Text: HTTP/1.1 302 Found\r\n"
                                                + marker + "\r\n";
}

void TestTaxpost::answerFile()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, expected);
    const qsizetype before = m_server->requests().size();

    const auto r = taxpost(standardArguments(path));
    QCOMPARE(r.outcome, Outcome::Finished);
    // The rows with 302, 400 and 500 end with 0 as well. The exit code says that an answer was
    // stored, not that the service accepted the request; that has to be read from the file.
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(fileBytes(answerPath()), expected);
    // The line ends are adjusted only in what is sent, never in the request file itself.
    QCOMPARE(fileBytes(requestPath()), request);
    // Exactly one request also rules out a silent retry, which could submit the same data twice.
    QCOMPARE(m_server->requests().size(), before + 1);
}

void TestTaxpost::requestAsSentToTheService_data()
{
    // The rows are built before init() has made the folder, so %file and %url stand in for values
    // that the test fills in.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("contentType");

    // Names without regard to case, values in quotes as callers put them.
    QTest::newRow("charset given") << QStringList{QStringLiteral("Charset:UTF-8"),
                                                  QStringLiteral("FiLe:\"%file\""),
                                                  QStringLiteral("Url:\"%url\"")}
                                   << QStringLiteral("application/xml; charset=UTF-8");
    // Without a charset argument the header has no charset parameter, while the body sent is the
    // same as in the other row.
    QTest::newRow("no charset") << QStringList{QStringLiteral("file:%file"), QStringLiteral("URL:%url")}
                                << QStringLiteral("application/xml");
}

void TestTaxpost::requestAsSentToTheService()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, contentType);
    for (QString& a : arguments) {
        a.replace(QStringLiteral("%file"), requestPath())
            .replace(QStringLiteral("%url"), m_server->url(QStringLiteral("/ok")));
    }
    const qsizetype before = m_server->requests().size();

    const auto r = taxpost(arguments);
    QCOMPARE(r.exitCode, 0);
    const QList<QJsonObject> requests = m_server->requests();
    QCOMPARE(requests.size(), before + 1);
    const QJsonObject& sent = requests.last();
    QCOMPARE(sent.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    QCOMPARE(sent.value(QStringLiteral("path")).toString(), QStringLiteral("/ok"));
    QCOMPARE(HttpsTestServer::body(sent), requestAsSent);
    QCOMPARE(HttpsTestServer::header(sent, QStringLiteral("Content-Type")), contentType);
    QCOMPARE(HttpsTestServer::header(sent, QStringLiteral("Accept")), QStringLiteral("application/xml"));
    // Without an Expect header the body goes out at once instead of waiting for an interim answer
    // from the server.
    QCOMPARE(HttpsTestServer::header(sent, QStringLiteral("Expect")), QString());
    // The program does not offer to take compressed answers, which fits storing the body as it
    // arrives.
    QCOMPARE(HttpsTestServer::header(sent, QStringLiteral("Accept-Encoding")), QString());
    QVERIFY(fileBytes(answerPath()).startsWith("Response Code: 200\r\n"));
}

void TestTaxpost::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // The address is there to be valid, not to be reached: the rows that use it must be refused
    // with exit code 2 before any connection.
    const QString ok = QStringLiteral("https://localhost:1/ok");
    QTest::newRow("no arguments") << QStringList() << QStringLiteral("Ez az alkalmazás önállóan nem futtatható!");
    QTest::newRow("blank URL") << QStringList{QStringLiteral("url:  "), QStringLiteral("file:%file")}
                               << QStringLiteral("Hibás paraméterezés!");
    QTest::newRow("blank FILE") << QStringList{QStringLiteral("url:") + ok, QStringLiteral("file: ")}
                                << QStringLiteral("Hibás paraméterezés!");
    // The first colon in this argument comes after "url=https", so the text before it is not the
    // name "url" and the call counts as one without a URL.
    QTest::newRow("url= is not a URL argument")
        << QStringList{QStringLiteral("url=") + ok, QStringLiteral("file:%file")}
        << QStringLiteral("Hibás paraméterezés!");
    QTest::newRow("no colon at all") << QStringList{QStringLiteral("charset"), QStringLiteral("file:%file")}
                                     << QStringLiteral("Hibás paraméterezés!");
    // Refused by its scheme alone, since the request holds taxpayer data. The message repeats the
    // address.
    QTest::newRow("plain http")
        << QStringList{QStringLiteral("url:http://localhost:1/ok"), QStringLiteral("file:%file")}
        << QStringLiteral("Az adatok csak titkosított (https) kapcsolaton küldhetők: http://localhost:1/ok");
    QTest::newRow("missing request file")
        << QStringList{QStringLiteral("url:") + ok, QStringLiteral("file:%dir/nincs.xml")}
        << QStringLiteral("Fájl megnyitása nem sikerült: %dir/nincs.xml");
    QTest::newRow("unreadable request file (a folder)")
        << QStringList{QStringLiteral("url:") + ok, QStringLiteral("file:%dir/mappa.xml")}
        << QStringLiteral("Fájl megnyitása nem sikerült: %dir/mappa.xml");
    // Neither may hold the program: one would block it, the other feed it without end.
    QTest::newRow("a FIFO as request file")
        << QStringList{QStringLiteral("url:") + ok, QStringLiteral("file:%dir/cso.xml")}
        << QStringLiteral("Fájl megnyitása nem sikerült: %dir/cso.xml");
    QTest::newRow("a device as request file")
        << QStringList{QStringLiteral("url:") + ok, QStringLiteral("file:/dev/zero")}
        << QStringLiteral("Fájl megnyitása nem sikerült: /dev/zero");
    // The file lies in a subfolder so that it does not appear in the listing compared at the end
    // of refusals().
    QTest::newRow("request file past the limit")
        << QStringList{QStringLiteral("url:") + ok, QStringLiteral("file:%dir/nagy/keres.xml")}
        << QStringLiteral("A kérésfájl túl nagy (legfeljebb 16 MiB lehet): %dir/nagy/keres.xml");
}

void TestTaxpost::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The folder, the FIFO and the large file are made for every row, though each is used by one
    // row only.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("mappa.xml")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("cso.xml"))).constData(), 0600), 0);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("nagy")));
    QFile large(m_dir->filePath(QStringLiteral("nagy/keres.xml")));
    // resize() only sets the length, so the file gets one byte more than the limit without its
    // content being written out.
    QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(transferprograms::maxRequestFileSize + 1));
    large.close();
    for (QString& a : arguments) {
        a.replace(QStringLiteral("%file"), requestPath()).replace(QStringLiteral("%dir"), m_dir->path());
    }
    // The expected message names the path too, so it needs the same replacement as the arguments.
    message.replace(QStringLiteral("%dir"), m_dir->path());

    const auto r = taxpost(arguments);
    QCOMPARE(r.outcome, Outcome::Finished);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(QString::fromUtf8(r.standardError), QStringLiteral("Figyelem: ") + message + u'\n');
    // With QDir::Files alone, folders are left out, and so is the FIFO, which Qt counts as a
    // system file. What remains must be the request, so a refused call leaves no answer.
    const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
    QCOMPARE(files, QStringList{QFileInfo(requestPath()).fileName()});
}

void TestTaxpost::answerNeverReplacesTheRequest_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    // Simply replacing ".xml" would go wrong in two of these rows. "keres" has nothing to replace,
    // so the answer would get the request's own name and overwrite it; "a.xml/b.xml" would turn
    // into "a-ok.xml/b-ok.xml", in a folder that does not exist. Only the ending of the file name
    // may change, and it is added where there is none.
    QTest::newRow("no .xml ending") << QStringLiteral("keres") << QStringLiteral("keres-ok.xml");
    QTest::newRow(".xml in a folder name") << QStringLiteral("a.xml/b.xml") << QStringLiteral("a.xml/b-ok.xml");
    QTest::newRow("blank in the path") << QStringLiteral("a b/c d.xml") << QStringLiteral("a b/c d-ok.xml");
}

void TestTaxpost::answerNeverReplacesTheRequest()
{
    QFETCH(QString, request);
    QFETCH(QString, answer);
    const QString requestFile = m_dir->filePath(request);
    QVERIFY(QDir().mkpath(QFileInfo(requestFile).absolutePath()));
    // The fetched column hides the constant of the same name, so the leading :: is needed to reach
    // the bytes of the request.
    QVERIFY(writeBytes(requestFile, ::request));

    const auto r =
        taxpost({QStringLiteral("file:") + requestFile, QStringLiteral("url:") + m_server->url(QStringLiteral("/ok"))});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(fileBytes(requestFile), ::request);
    QVERIFY(fileBytes(m_dir->filePath(answer)).startsWith("Response Code: 200\r\n"));
}

void TestTaxpost::wrongCertificateLeavesNoAnswer_data()
{
    QTest::addColumn<int>("certificate");
    QTest::newRow("issued for another name") << int(HttpsTestServer::Certificate::OtherName);
    QTest::newRow("expired") << int(HttpsTestServer::Certificate::Expired);
}

void TestTaxpost::wrongCertificateLeavesNoAnswer()
{
    QFETCH(int, certificate);
    HttpsTestServer::Options options;
    options.certificate = HttpsTestServer::Certificate(certificate);
    HttpsTestServer server(QStringLiteral(TRANSFER_HANDLER), options);
    QVERIFY2(server.start(), qPrintable(server.errorText()));

    const auto r =
        taxpost({QStringLiteral("file:") + requestPath(), QStringLiteral("url:") + server.url(QStringLiteral("/ok"))});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!QFile::exists(answerPath()));
    // Nothing recorded means that the request, with its taxpayer data, was not sent before the
    // certificate had been checked.
    QVERIFY(server.requests().isEmpty());
    QVERIFY(r.standardError.startsWith("Az adatküldés nem sikerült: "));
}

void TestTaxpost::installedProgramTrustsOnlyTheSystemRoots()
{
    // The test authority is named in the environment, yet the installed build ignores it.
    const auto r = taxpost(standardArguments(QStringLiteral("/ok")), QStringLiteral(TAXPOST_INSTALLED));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!QFile::exists(answerPath()));
}

void TestTaxpost::answerCutShortLeavesNoAnswer()
{
    const auto r = taxpost(standardArguments(QStringLiteral("/cut")));
    QCOMPARE(r.exitCode, 1);
    // An answer that breaks off counts as a failed transfer, and the part that did arrive is not
    // kept as an answer.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QFileInfo(requestPath()).fileName()});
}

void TestTaxpost::answerFileCannotBeWritten()
{
    QVERIFY(QDir().mkdir(answerPath())); // a folder stands where the answer should go
    const auto r = taxpost(standardArguments(QStringLiteral("/ok")));
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(QString::fromUtf8(r.standardError),
             QStringLiteral("Figyelem: Fájl létrehozása nem sikerült: ") + answerPath() + u'\n');
    // The folder must still be there: the program may replace a file or a link at that name, but
    // not clear away a folder.
    QVERIFY(QFileInfo(answerPath()).isDir());
}

void TestTaxpost::answerNameIsReplacedNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("standing"); // what stands at the answer's name before the run
    QTest::newRow("nothing") << QString();
    QTest::newRow("an old answer") << QStringLiteral("old");
    QTest::newRow("a link to another file") << QStringLiteral("link");
    QTest::newRow("a link to nowhere") << QStringLiteral("dangling");
}

void TestTaxpost::answerNameIsReplacedNeverWrittenThrough()
{
    QFETCH(QString, standing);
    // The other file gets its own text and the mode 0604, unlike the 0600 expected of the answer.
    // Writing through the link would change the text, and setting permissions through it would
    // change the mode.
    const QString victim = m_dir->filePath(QStringLiteral("masik.txt"));
    const QString nowhere = m_dir->filePath(QStringLiteral("nincs.txt"));
    QVERIFY(writeBytes(victim, "someone else's file\n"));
    QVERIFY(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    if (standing == QLatin1String("old")) {
        QVERIFY(writeBytes(answerPath(), "an earlier answer"));
    } else if (standing == QLatin1String("link")) {
        QVERIFY(QFile::link(victim, answerPath()));
    } else if (standing == QLatin1String("dangling")) {
        // The target of this link is never created here, so if it exists after the run, the
        // program wrote through the link.
        QVERIFY(QFile::link(nowhere, answerPath()));
    }

    // A loose umask must not loosen the answer: it holds the taxpayer's data.
    const mode_t previousMask = ::umask(0);
    // The child inherits the empty mask, so a file created with mode 0666 would really get it. The
    // old mask is put back before the first check, because a failed check returns from the test at
    // once.
    const auto r = taxpost(standardArguments(QStringLiteral("/ok")));
    ::umask(previousMask);
    QCOMPARE(r.exitCode, 0);
    const QFileInfo answer(answerPath());
    QVERIFY(!answer.isSymLink());
    QVERIFY(answer.isFile());
    QCOMPARE(fileBytes(answerPath()),
             "Response Code: 200\r\nResponse Text: HTTP/1.1 200 OK\r\n" + marker + okBody + "\r\n");
    // lstat() looks at the name itself and does not follow a link. The mask 07777 drops the file
    // type and keeps the permission bits together with setuid, setgid and sticky, so the
    // comparison demands exactly 0600.
    struct stat st = {};
    QCOMPARE(::lstat(QFile::encodeName(answerPath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));

    QCOMPARE(fileBytes(victim), QByteArray("someone else's file\n"));
    // QFileInfo also reports what the current user may do. The test owns the file, so ReadUser and
    // WriteUser are added to the three flags set above.
    QCOMPARE(QFileInfo(victim).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                 | QFileDevice::ReadOther);
    QVERIFY(!QFileInfo::exists(nowhere));
    QStringList expected{QFileInfo(requestPath()).fileName(), answer.fileName(), QStringLiteral("masik.txt")};
    expected.sort();
    // Hidden and System bring dot files and broken links into the listing, so leftovers of those
    // kinds would be noticed too.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
}

void TestTaxpost::answerIsStreamedToTheFile()
{
    using transferprograms::maxAnswerFileSize;
    // The frame is what the program writes around the body: the head up to and including the
    // marker line, and the tail after the body.
    const transferprograms::AnswerFrame frame = transferprograms::taxpostAnswerFrame(200, "HTTP/1.1 200 OK");
    // The limit applies to the whole file, so the frame is taken off to get the largest body that
    // still fits. One byte more is the case of answerPastTheLimitIsDropped().
    const qint64 fitting = maxAnswerFileSize - frame.head.size() - frame.tail.size();
    const auto run = [&](const QString& path) {
        return runMeasured(QStringLiteral(TAXPOST_TEST), standardArguments(path), m_server->caFile());
    };

    // Gives the program's usual peak memory, against which the large run is measured.
    const MeasuredRun small = run(QStringLiteral("/ok"));
    QCOMPARE(small.exitCode, 0);
    const MeasuredRun large = run(QStringLiteral("/size/%1").arg(fitting));
    QCOMPARE(large.exitCode, 0);
    // The answer fills the limit exactly, with no more memory than a small one takes: the
    // body went to the file as it came, never whole into memory.
    QCOMPARE(QFileInfo(answerPath()).size(), maxAnswerFileSize);
    // The allowance is 16 * 1024 KiB, that is 16 MiB. A body close to the 64 MiB limit held in
    // memory as a whole would go well past it.
    QVERIFY2(large.peakKiB < small.peakKiB + 16 * 1024,
             qPrintable(QStringLiteral("%1 KiB against %2 KiB").arg(large.peakKiB).arg(small.peakKiB)));
    QFile f(answerPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(frame.head.size()), frame.head);
    // The last three bytes are the final "x" of the body and the CR LF of the tail, so the body
    // was not cut and the tail was written once, at the very end.
    QVERIFY(f.seek(maxAnswerFileSize - 3));
    QCOMPARE(f.readAll(), QByteArray("x\r\n"));
}

void TestTaxpost::answerPastTheLimitIsDropped()
{
    // An earlier answer stands there so that the test can see it survive the failed run.
    QVERIFY(writeBytes(answerPath(), "an earlier answer"));
    const transferprograms::AnswerFrame frame = transferprograms::taxpostAnswerFrame(200, "HTTP/1.1 200 OK");
    // With this body the file would be exactly one byte longer than maxAnswerFileSize.
    const qint64 oneTooMany = transferprograms::maxAnswerFileSize - frame.head.size() - frame.tail.size() + 1;
    const auto r = taxpost(standardArguments(QStringLiteral("/size/%1").arg(oneTooMany)));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(QString::fromUtf8(r.standardError),
             QStringLiteral("Az adatküldés nem sikerült: a válasz nagyobb 64 MiB-nál.\n"));
    // No partial answer is left, beside the old one or in its place.
    QCOMPARE(fileBytes(answerPath()), QByteArray("an earlier answer"));
    QStringList expected{QFileInfo(requestPath()).fileName(), QFileInfo(answerPath()).fileName()};
    expected.sort();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
}

void TestTaxpost::largestRequestIsSent()
{
    QFile f(requestPath());
    // Opening for writing empties the request made by init(), and resize() fills the new length
    // with zero bytes, so there is no line end in it. The size is the largest one allowed;
    // refusals() covers one byte more.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(transferprograms::maxRequestFileSize));
    f.close();
    const auto r = taxpost(standardArguments(QStringLiteral("/ok")));
    QCOMPARE(r.exitCode, 0);
    // One line, so one CR LF is added.
    QCOMPARE(HttpsTestServer::body(m_server->requests().constLast()).size(), transferprograms::maxRequestFileSize + 2);
}

// To be called after init(), which sets the path read here, and before the program is started. A
// failed check inside ends only this helper: the test is marked as failed, but the caller runs on.
void TestTaxpost::writeProxySettings(int port, const QString& user, const QString& password, const QString& basic)
{
    const QString ini = qEnvironmentVariable("TAXPOST_USER_INI");
    QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
    QSettings s(ini, QSettings::IniFormat);
    s.setValue(QStringLiteral("Proxy/Proxy Server"), QStringLiteral("127.0.0.1"));
    s.setValue(QStringLiteral("Proxy/Proxy Port"), QString::number(port));
    s.setValue(QStringLiteral("Proxy/Proxy Username"), user);
    // The password goes through protectSecret() with the folder of the settings file as its second
    // argument. proxyFromTheSettingsFile() shows that the program gets the clear text back from
    // it.
    s.setValue(QStringLiteral("Proxy/Proxy Password"),
               platform::protectSecret(password, QFileInfo(ini).absolutePath()));
    s.setValue(QStringLiteral("Proxy/Basic Auth"), basic);
    // Writes the file out now, since the program reads it from disk as another process. Only after
    // that can status() tell whether the writing worked.
    s.sync();
    QCOMPARE(s.status(), QSettings::NoError);
}

void TestTaxpost::proxyFromTheSettingsFile()
{
    // The password has a space and a letter outside ASCII, so the test also fixes the encoding:
    // the credentials are put into Base64 from their UTF-8 bytes.
    ConnectTestProxy proxy(QStringLiteral("proxyfelhasznalo:pr0xy jelszó"));
    QVERIFY2(proxy.start(), qPrintable(proxy.errorText()));
    writeProxySettings(
        proxy.port(), QStringLiteral("proxyfelhasznalo"), QStringLiteral("pr0xy jelszó"), QStringLiteral("1"));

    const auto r = taxpost(standardArguments(QStringLiteral("/ok")));
    QCOMPARE(r.exitCode, 0);
    QVERIFY(fileBytes(answerPath()).startsWith("Response Code: 200\r\nResponse Text: HTTP/1.1 200 OK\r\n"));
    const QList<QJsonObject> connects = proxy.requests();
    // A single CONNECT shows that with Basic Auth set to 1 the credentials go with the first
    // attempt, not only after the proxy has asked for them.
    QCOMPARE(connects.size(), 1);
    // The proxy is asked for a tunnel to the test server itself, so the TLS connection runs
    // through it to the server.
    QCOMPARE(connects.first().value(QStringLiteral("target")).toString(), m_server->hostAndPort());
    QCOMPARE(connects.first().value(QStringLiteral("proxy_authorization")).toString(),
             QStringLiteral("Basic ")
                 + QString::fromLatin1(QStringLiteral("proxyfelhasznalo:pr0xy jelszó").toUtf8().toBase64()));
}

void TestTaxpost::proxyWithoutBasicAuthSendsNoClearPassword()
{
    ConnectTestProxy proxy(QStringLiteral("proxyfelhasznalo:titok"));
    QVERIFY2(proxy.start(), qPrintable(proxy.errorText()));
    // The name and the password are the ones the proxy was set up with, so it is the last value,
    // 0, that makes the run fail.
    writeProxySettings(proxy.port(), QStringLiteral("proxyfelhasznalo"), QStringLiteral("titok"), QStringLiteral("0"));

    const auto r = taxpost(standardArguments(QStringLiteral("/ok")));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!QFile::exists(answerPath()));
    const QList<QJsonObject> connects = proxy.requests();
    // The loop below would pass on an empty list without checking anything. This also shows that
    // the program did turn to the proxy.
    QVERIFY(!connects.isEmpty());
    for (const QJsonObject& c : connects) {
        QVERIFY(!c.value(QStringLiteral("proxy_authorization")).toString().startsWith(QLatin1String("Basic")));
    }
}

void TestTaxpost::environmentProxyIsIgnored()
{
    // Nothing listens there: a program that took the variable would fail.
    qputenv("https_proxy", "http://127.0.0.1:9");
    qputenv("HTTPS_PROXY", "http://127.0.0.1:9");
    // No settings file is written in this test, so the program is expected to connect directly.
    const auto r = taxpost(standardArguments(QStringLiteral("/ok")));
    QCOMPARE(r.exitCode, 0);
    QVERIFY(QFile::exists(answerPath()));
}

// The include of the moc output has to stay below the class, as it defines the members that
// Q_OBJECT declares.
QTEST_GUILESS_MAIN(TestTaxpost)
#include "tst_taxpost.moc"
