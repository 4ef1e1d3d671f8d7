/*
 * Runs the downloader as a child process against a local HTTPS server and judges it by its exit
 * code, its standard error, the files left in a folder and the requests the server recorded. One
 * server is shared by the whole run, while each test gets an empty folder, so request counts are
 * compared with a count taken earlier and folder listings can be exact. Tests that need another
 * certificate, plain HTTP or old TLS start a server of their own. The exit codes checked are 0 for
 * a stored file, 1 for a failed transfer, 2 for refused arguments and 3 for a file that cannot be
 * created.
 */
#include "httpstestserver.h"
#include "programrun.h"
#include "pullvane.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Outcome = platform::ProcessResult::Outcome;

namespace {

// Mixes CR LF, lone LF, lone CR and two-byte UTF-8 letters, so a line end translated or a text
// re-encoded on the way to the file shows up in the comparison. It has to match what the server
// sends for /ok byte for byte. When editing, note that a digit or a letter from a to f straight
// after a \x escape would be read as part of that escape.
const QByteArray okBody = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<v\xc3\xa1lasz>\xc5\x91\xc5\xb1\xc3\x96\n"
                          "sor\rk\xc3\xb6vetkez\xc5\x91\r\n\r\n<funcCode>OK</funcCode></v\xc3\xa1lasz>";
// Differs from okBody, so a comparison tells a file that was kept from one that was replaced.
const QByteArray oldContent = "a previous catalogue\r\n";

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once for each row, with init() and cleanup() around every row.
class TestPullvane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void download();
    void plainHttpDownload();
    void failedDownloadLeavesTheOldFile_data();
    void failedDownloadLeavesTheOldFile();
    void wrongCertificateWritesNothing();
    void refusals_data();
    void refusals();
    void fileCannotBeCreated();
    void downloadSizeIsBounded_data();
    void downloadSizeIsBounded();
    void authorizationHeader_data();
    void authorizationHeader();
    void authNeverOverPlainHttp();
    void authIsBlankedOnTheCommandLine();
    void oldTlsIsNeverOffered_data();
    void oldTlsIsNeverOffered();
    void tlsChoice();

private:
    // The tests that compare folder listings spell this name out again, so a change here has to be
    // made there too.
    QString target() const { return m_dir->filePath(QStringLiteral("!fajlinfo.txt")); }
    // The authority file comes from the shared server, even when a test talks to a server of its
    // own.
    platform::ProcessResult pullvane(const QStringList& arguments)
    {
        return runProgram(QStringLiteral(PULLVANE_TEST), arguments, m_server->caFile());
    }
    // As the update check passes them: "file:" and "url:", each value in double quotes.
    QStringList standardArguments(const QString& url) const
    {
        // The quotes are part of the argument text, so the program has to take them off itself;
        // the tests then look for the file under the unquoted name.
        return {u"file:\""_s + target() + u'"', u"url:\""_s + url + u'"'};
    }
    // Hidden files are listed too, so a temporary file with a leading dot that was left behind
    // would make a listing check fail.
    QStringList filesInFolder() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); }

    std::unique_ptr<HttpsTestServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPullvane::initTestCase()
{
    m_server = std::make_unique<HttpsTestServer>(QStringLiteral(TRANSFER_HANDLER));
    // If this check fails, Qt Test runs none of the tests, so they can use m_server without
    // testing it.
    QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
}

void TestPullvane::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPullvane::cleanup()
{
    // The variable is set in the test process and inherited by the programs it starts. Left in
    // place, it would add an Authorization header to the runs of later tests. This slot also runs
    // after a failed check, which returns from the test early.
    qunsetenv("PULLVANE_AUTH");
    m_dir.reset();
}

void TestPullvane::download()
{
    QVERIFY(writeBytes(target(), oldContent));
    // The server keeps its requests from earlier tests, so only the growth of the list says what
    // this run sent.
    const qsizetype before = m_server->requests().size();

    const auto r = pullvane(standardArguments(m_server->url(QStringLiteral("/ok"))));
    QCOMPARE(r.outcome, Outcome::Finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(fileBytes(target()), okBody);
    // The exact listing also shows that no temporary file stayed beside the finished one.
    QCOMPARE(filesInFolder(), QStringList{QStringLiteral("!fajlinfo.txt")});

    const QList<QJsonObject> requests = m_server->requests();
    QCOMPARE(requests.size(), before + 1);
    const QJsonObject& sent = requests.last();
    QCOMPARE(sent.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    QCOMPARE(HttpsTestServer::header(sent, QStringLiteral("Authorization")), QString());
    QCOMPARE(HttpsTestServer::header(sent, QStringLiteral("Accept")),
             QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
}

void TestPullvane::plainHttpDownload()
{
    HttpsTestServer::Options options;
    // Plain HTTP is accepted as long as no credentials are given; authNeverOverPlainHttp() covers
    // the other case.
    options.plainHttp = true;
    HttpsTestServer server(QStringLiteral(TRANSFER_HANDLER), options);
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const auto r = pullvane(standardArguments(server.url(QStringLiteral("/ok"))));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(fileBytes(target()), okBody);
}

void TestPullvane::failedDownloadLeavesTheOldFile_data()
{
    // The rows are different ways to fail with the same result, exit code 1. An empty body is
    // among them: it must not replace a good file with an empty one.
    QTest::addColumn<QString>("path");
    QTest::newRow("404") << QStringLiteral("/notfound");
    QTest::newRow("302 not followed") << QStringLiteral("/redirect");
    QTest::newRow("empty body") << QStringLiteral("/empty");
    QTest::newRow("cut short") << QStringLiteral("/cut");
}

void TestPullvane::failedDownloadLeavesTheOldFile()
{
    QFETCH(QString, path);
    // The first run checks that an existing file survives, the second that a failure does not
    // create one.
    QVERIFY(writeBytes(target(), oldContent));

    const auto r = pullvane(standardArguments(m_server->url(path)));
    QCOMPARE(r.outcome, Outcome::Finished);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(fileBytes(target()), oldContent);
    QCOMPARE(filesInFolder(), QStringList{QStringLiteral("!fajlinfo.txt")}); // no half file beside it

    // Without an earlier file, nothing appears at all.
    QVERIFY(QFile::remove(target()));
    QCOMPARE(pullvane(standardArguments(m_server->url(path))).exitCode, 1);
    QVERIFY(filesInFolder().isEmpty());
}

void TestPullvane::wrongCertificateWritesNothing()
{
    HttpsTestServer::Options options;
    options.certificate = HttpsTestServer::Certificate::OtherName;
    HttpsTestServer server(QStringLiteral(TRANSFER_HANDLER), options);
    QVERIFY2(server.start(), qPrintable(server.errorText()));

    const auto r = pullvane(standardArguments(server.url(QStringLiteral("/ok"))));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(filesInFolder().isEmpty());
    // An empty request list shows that the program gave up during the TLS handshake, before it
    // sent anything to a server whose name does not match.
    QVERIFY(server.requests().isEmpty());

    // The installed build trusts the system's roots only, so the test authority fails it too.
    const auto installed = runProgram(QStringLiteral(PULLVANE_INSTALLED),
                                      standardArguments(m_server->url(QStringLiteral("/ok"))),
                                      m_server->caFile());
    QCOMPARE(installed.exitCode, 1);
    QVERIFY(filesInFolder().isEmpty());
}

void TestPullvane::refusals_data()
{
    // Qt Test builds the rows before init() runs, when m_dir does not point to a folder yet, so
    // target() cannot be called here. The rows hold %target and %url instead, and refusals() fills
    // them in.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("no arguments") << QStringList() << 2
                                  << QStringLiteral("Figyelem: Ez az alkalmazás önállóan nem futtatható!");
    // A pair of quotes with nothing between them and a single space both count as blank.
    QTest::newRow("URL and FILE blank") << QStringList{QStringLiteral("file:\"\""), QStringLiteral("url: ")} << 2
                                        << QStringLiteral("Figyelem: Hibás paraméterezés!");
    QTest::newRow("unknown names only") << QStringList{QStringLiteral("cim:x"), QStringLiteral("fajl:y")} << 2
                                        << QStringLiteral("Figyelem: Hibás paraméterezés!");
    // One blank value alone is not treated as wrong usage (2). A blank URL ends like a failed
    // transfer (1) and a blank FILE like a file that cannot be created (3), in both cases before
    // any request goes out.
    QTest::newRow("only URL blank: nothing fetched")
        << QStringList{QStringLiteral("file:%target"), QStringLiteral("url:")} << 1
        << QStringLiteral("Nincs megadva a letöltendő cím.");
    // The message ends in a colon and a space because the file name that would follow is empty.
    QTest::newRow("only FILE blank: nothing fetched")
        << QStringList{QStringLiteral("file:"), QStringLiteral("url:%url")} << 3
        << QStringLiteral("Fájl létrehozása nem sikerült: ");
}

void TestPullvane::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // QFETCH made a local copy of the row, so filling in the placeholders leaves the table
    // untouched.
    for (QString& a : arguments) {
        a.replace(QStringLiteral("%target"), target())
            .replace(QStringLiteral("%url"), m_server->url(QStringLiteral("/ok")));
    }
    const qsizetype before = m_server->requests().size();

    const auto r = pullvane(arguments);
    QCOMPARE(r.exitCode, exitCode);
    // The whole output is compared, with its line end, so a second message would fail the test as
    // well.
    QCOMPARE(QString::fromUtf8(r.standardError), message + u'\n');
    QVERIFY(filesInFolder().isEmpty());
    QCOMPARE(m_server->requests().size(), before);
}

void TestPullvane::fileCannotBeCreated()
{
    // The folder "nincs" does not exist, and the last check makes sure that the program does not
    // create it. The values stand without quotes here, a form that has to work too.
    const QString missingFolder = m_dir->filePath(QStringLiteral("nincs/!fajlinfo.txt"));
    const auto r = pullvane({u"file:"_s + missingFolder, u"url:"_s + m_server->url(QStringLiteral("/ok"))});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.standardError.startsWith(("Fájl létrehozása nem sikerült: " + missingFolder).toUtf8()));
    QVERIFY(!QFile::exists(missingFolder));
}

void TestPullvane::downloadSizeIsBounded_data()
{
    QTest::addColumn<qint64>("size");
    // The limit itself is still allowed. With the 512 MiB named in the message, 536870912 bytes
    // are stored and 536870913 are refused.
    QTest::newRow("at the limit") << transferprograms::maxDownloadSize;
    QTest::newRow("one byte past it") << transferprograms::maxDownloadSize + 1;
}

void TestPullvane::downloadSizeIsBounded()
{
    QFETCH(qint64, size);
    QVERIFY(writeBytes(target(), oldContent));
    const auto r = pullvane(standardArguments(m_server->url(QStringLiteral("/size/%1").arg(size))));
    QCOMPARE(r.outcome, Outcome::Finished);
    // Checked before the two cases part, because exactly one file must remain in both: the new one
    // or the old one.
    QCOMPARE(filesInFolder(), QStringList{QStringLiteral("!fajlinfo.txt")});
    if (size <= transferprograms::maxDownloadSize) {
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QFileInfo(target()).size(), size);
        return;
    }
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(QString::fromUtf8(r.standardError),
             QStringLiteral("A letöltés nem sikerült: a letöltendő fájl nagyobb 512 MiB-nál.\n"));
    // Neither in place of the earlier file nor beside it is a part of the download left.
    QCOMPARE(fileBytes(target()), oldContent);
}

void TestPullvane::authorizationHeader_data()
{
    // An empty "sent" stands for a run in which no Authorization header may go out.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("sent");

    QTest::newRow("AUTH sent unchanged") << QStringList{QStringLiteral("AUTH:dXNlcjpqZWxzem8=")} << QByteArray()
                                         << QStringLiteral("Basic dXNlcjpqZWxzem8=");
    QTest::newRow("blank AUTH adds nothing") << QStringList{QStringLiteral("auth:  ")} << QByteArray() << QString();
    QTest::newRow("from the environment")
        << QStringList() << QByteArray("a2Vyazo6dGl0b2s=") << QStringLiteral("Basic a2Vyazo6dGl0b2s=");
    // The two sources hold different values, so the header shows which one was used.
    QTest::newRow("the argument wins") << QStringList{QStringLiteral("Auth:YXJnOnZhbA==")} << QByteArray("ZW52OnZhbA==")
                                       << QStringLiteral("Basic YXJnOnZhbA==");
}

void TestPullvane::authorizationHeader()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, environment);
    QFETCH(QString, sent);
    if (!environment.isEmpty()) {
        qputenv("PULLVANE_AUTH", environment);
    }
    const auto r = pullvane(standardArguments(m_server->url(QStringLiteral("/auth"))) + arguments);
    if (sent.isEmpty()) {
        QCOMPARE(r.exitCode, 1); // the test server answers 401 without the header
        QVERIFY(filesInFolder().isEmpty());
        QCOMPARE(HttpsTestServer::header(m_server->requests().last(), QStringLiteral("Authorization")), QString());
        return;
    }
    QCOMPARE(r.exitCode, 0);
    // This relies on /auth answering with the header it received, so the stored file holds exactly
    // what was sent.
    QCOMPARE(QString::fromLatin1(fileBytes(target())), sent);
}

void TestPullvane::authNeverOverPlainHttp()
{
    qputenv("PULLVANE_AUTH", "dXNlcjpqZWxzem8=");
    // Exit code 2 and not 1 shows that the address is refused before a connection is tried.
    const auto r = pullvane(standardArguments(QStringLiteral("http://localhost:1/auth")));
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(QString::fromUtf8(r.standardError),
             QStringLiteral("Figyelem: Azonosító adat csak titkosított (https) kapcsolaton küldhető: "
                            "http://localhost:1/auth\n"));
    QVERIFY(filesInFolder().isEmpty());
}

void TestPullvane::authIsBlankedOnTheCommandLine()
{
    // While the download hangs, the command line seen by other users holds no secret.
    const QByteArray secret = "c2OpzfC9QuKti1H4n3Fh";
    // The process is driven by hand because it has to be inspected while it still runs. That is
    // also why the authority file is put into the environment here.
    QProcess process;
    qputenv("TRANSFERPROGRAMS_TEST_CAFILE", m_server->caFile().toLocal8Bit());
    qputenv("PULLVANE_AUTH", "ZW52c2VjcmV0");
    // The credentials are given both as an argument and in the environment, so both places have to
    // be blanked.
    process.start(QStringLiteral(PULLVANE_TEST),
                  standardArguments(m_server->url(QStringLiteral("/silent"))) << QString::fromLatin1("AUTH:" + secret));
    QVERIFY(process.waitForStarted());
    const qsizetype before = m_server->requests().size();
    const QDeadlineTimer deadline(30000);
    // A recorded request means that the program has read its arguments and is now waiting for the
    // answer, which is the moment to look at it. The deadline of 30 seconds only ends the wait if
    // no request comes.
    while (m_server->requests().size() == before && !deadline.hasExpired()) {
        QTest::qWait(20);
    }
    QCOMPARE(m_server->requests().size(), before + 1);
    // Both files have to be read before kill(), since the /proc entry goes away with the process.
    const QByteArray cmdline = fileBytes(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
    const QByteArray environ = fileBytes(QStringLiteral("/proc/%1/environ").arg(process.processId()));
    process.kill();
    process.waitForFinished();
    // Without this check an empty read would let the next one pass with nothing examined.
    QVERIFY(cmdline.contains("AUTH:"));
    QVERIFY(!cmdline.contains(secret));
    // A program that is not dumpable keeps its environment from other processes of the same
    // user (only root still reads it); where it can be read, the value is blanked.
    QVERIFY(environ.isEmpty() || environ.contains("PULLVANE_AUTH="));
    QVERIFY(!environ.contains("ZW52c2VjcmV0"));
}

void TestPullvane::oldTlsIsNeverOffered_data()
{
    QTest::addColumn<QString>("tls");
    // The two rows also cover both spellings of the version, with an underscore and with a dot,
    // and the argument name in either case.
    QTest::newRow("1_1") << QStringLiteral("TLS:1_1");
    QTest::newRow("1.0") << QStringLiteral("tls:1.0");
}

void TestPullvane::oldTlsIsNeverOffered()
{
    QFETCH(QString, tls);
    // Asked for an old version, the program still speaks 1.2 or newer with a current server...
    const auto r = pullvane(standardArguments(m_server->url(QStringLiteral("/ok"))) << tls);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(fileBytes(target()), okBody);
    QVERIFY(r.standardError.contains("TLS 1.2"));
    // Removed so that the empty folder checked at the end speaks for the second run alone.
    QVERIFY(QFile::remove(target()));

    // ...and gets nothing from a server that offers only the old versions.
    HttpsTestServer::Options options;
    // With 1.1 as the server's highest version there is none both sides accept, so the handshake
    // fails and no request is recorded.
    options.tlsMax = QStringLiteral("1.1");
    HttpsTestServer old(QStringLiteral(TRANSFER_HANDLER), options);
    QVERIFY2(old.start(), qPrintable(old.errorText()));
    const auto refused = pullvane(standardArguments(old.url(QStringLiteral("/ok"))) << tls);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(filesInFolder().isEmpty());
    QVERIFY(old.requests().isEmpty());
}

void TestPullvane::tlsChoice()
{
    using transferprograms::TlsChoice;
    // Old versions are recognised as values of their own, although oldTlsIsNeverOffered() shows
    // that asking for them does not bring them into use. An unknown or empty text gives Tls12.
    QCOMPARE(transferprograms::tlsChoice(QStringLiteral("1_1")), TlsChoice::Tls11);
    QCOMPARE(transferprograms::tlsChoice(QStringLiteral("1.0")), TlsChoice::Tls10);
    QCOMPARE(transferprograms::tlsChoice(QStringLiteral("1.2")), TlsChoice::Tls12);
    QCOMPARE(transferprograms::tlsChoice(QStringLiteral("x")), TlsChoice::Tls12);
    QCOMPARE(transferprograms::tlsChoice(QString()), TlsChoice::Tls12);
}

// The guiless main needs no display. The class declares Q_OBJECT inside a .cpp file, so the moc
// output has to be included below it.
QTEST_GUILESS_MAIN(TestPullvane)
#include "tst_pullvane.moc"
