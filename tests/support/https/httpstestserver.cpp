/*
 * Runs Python helper servers as child processes and creates the certificates they present with the
 * openssl command line tool. A start builds the argument list, launches the helper and waits for
 * the port it prints; the helper gets the path of a log file, which requests() later reads back as
 * JSON objects. The certificates are made once per test process, on first need, and shared by the
 * HTTPS servers. Stopping works by closing the helper's input, with a kill as the fallback.
 */
#include "httpstestserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The folder macro is joined to "/" by literal concatenation, so it has to be a string literal.
QString supportFile(const char* name)
{
    return QStringLiteral(HTTPS_TEST_SUPPORT_DIR "/") + QLatin1String(name);
}

// Succeeds only if the tool ends normally with exit code 0 within 60 seconds. File names in the
// arguments are relative to folder. errorText is written on failure only, and the merged channels
// bring openssl's stderr messages into it.
bool openssl(const QStringList& arguments, const QString& folder, QString* errorText)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *errorText = QStringLiteral("openssl %1: %2").arg(arguments.join(u' '), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

// Reads the "READY <port>" line of a freshly started helper.
int waitForReady(QProcess& process, QString* errorText)
{
    // Port 0 stands for failure on each path out of this function, and the callers test for it.
    if (!process.waitForStarted(10000)) {
        *errorText = process.errorString();
        return 0;
    }
    QByteArray seen;
    // One deadline of 20 seconds covers the whole wait, however many other lines the helper prints
    // first.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // Waiting for a complete line keeps a half-received "READY 54" from being taken for the
        // port.
        if (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("READY ")) {
                // The prefix is six characters long, so "READY 54321" gives 54321; text that is no
                // number gives 0 and counts as a failed start.
                return line.mid(6).toInt();
            }
            // Other output is kept for the error message, where it may explain why the start
            // failed.
            seen += line + '\n';
            continue;
        }
        // Reached only when no full line is left in the buffer, so the last lines of a helper that
        // has already ended are still read.
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        // The minimum of 1 ms covers a deadline that runs out between the loop test and this call.
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    *errorText = QStringLiteral("the test server did not start: ") + QString::fromLocal8Bit(seen)
                 + QString::fromLocal8Bit(process.readAllStandardError());
    return 0;
}

// The file is read afresh on each call, so a later call sees entries added since. A file that
// can't be opened gives an empty list, and a line that isn't a JSON object still adds an empty
// object.
QList<QJsonObject> readLog(const QString& path)
{
    QList<QJsonObject> entries;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return entries;
    }
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.isEmpty()) {
            entries.append(QJsonDocument::fromJson(line).object());
        }
    }
    return entries;
}

// Accepts a null pointer and leaves a null pointer, so stopping twice or before any start does
// nothing.
void stopProcess(std::unique_ptr<QProcess>& process)
{
    if (!process) {
        return;
    }
    process->closeWriteChannel(); // the helper stops when its input closes
    // The helper has three seconds to end by itself. The second wait lets the killed process
    // finish before the QProcess is destroyed.
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
    process.reset();
}

} // namespace

// The static local is built on the first call, so tests that use plain HTTP only never run openssl
// through here.
const TestCertificates& TestCertificates::instance()
{
    static const TestCertificates certificates;
    return certificates;
}

// The authority comes first because the leaf certificates are signed with its ca.crt and ca.key.
// ok is carried through all steps: after the first failure the remaining openssl calls are skipped
// and that error text is kept.
TestCertificates::TestCertificates()
{
    const QString dir = m_dir.path();
    // Shared by all key requests. "-nodes" leaves the private keys unencrypted, so neither openssl
    // nor a server stops to ask for a passphrase.
    const QStringList ec = {QStringLiteral("-newkey"),
                            QStringLiteral("ec"),
                            QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"),
                            QStringLiteral("-nodes")};
    QString error;
    bool ok = openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                          + QStringList{QStringLiteral("-keyout"),
                                        QStringLiteral("ca.key"),
                                        QStringLiteral("-out"),
                                        QStringLiteral("ca.crt"),
                                        QStringLiteral("-days"),
                                        QStringLiteral("3650"),
                                        QStringLiteral("-subj"),
                                        QStringLiteral("/CN=Stelvarodnik test CA"),
                                        QStringLiteral("-addext"),
                                        QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                        QStringLiteral("-addext"),
                                        QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                      dir,
                      &error);
    // name is the file stem of the .ext, .key, .csr and .crt files, and certFile() and keyFile()
    // take the same stem.
    struct Leaf
    {
        const char* name;
        const char* commonName;
        const char* altNames;
        const char* days;
    };
    const Leaf leaves[] = {
        {"localhost", "localhost", "DNS:localhost,IP:127.0.0.1", "3650"},
        {"othername", "other.invalid", "DNS:other.invalid", "3650"},
        // Valid from now until a day ago: expired from the start.
        {"expired", "localhost", "DNS:localhost,IP:127.0.0.1", "-1"},
        // The database server of the network tests, on its own loopback address.
        {"pgserver", "127.0.0.2", "IP:127.0.0.2", "3650"},
    };
    for (const Leaf& leaf : leaves) {
        if (!ok) {
            break;
        }
        const QString name = QLatin1String(leaf.name);
        QFile ext(dir + u'/' + name + QStringLiteral(".ext"));
        // The extensions go through a file because they are added at signing, not in the request.
        // Clients check the host against subjectAltName, so the names there decide which addresses
        // match.
        ok = ext.open(QIODevice::WriteOnly)
             && ext.write(QByteArray("subjectAltName=") + leaf.altNames
                          + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
                    > 0;
        // Closing flushes the text to disk before openssl, a separate process, reads it.
        ext.close();
        // Two steps: make a key and a signing request, then let the authority turn the request
        // into a certificate.
        ok = ok
             && openssl(QStringList{QStringLiteral("req")} + ec
                            + QStringList{QStringLiteral("-keyout"),
                                          name + QStringLiteral(".key"),
                                          QStringLiteral("-out"),
                                          name + QStringLiteral(".csr"),
                                          QStringLiteral("-subj"),
                                          QStringLiteral("/CN=") + QLatin1String(leaf.commonName)},
                        dir,
                        &error)
             && openssl({QStringLiteral("x509"),
                         QStringLiteral("-req"),
                         QStringLiteral("-in"),
                         name + QStringLiteral(".csr"),
                         QStringLiteral("-CA"),
                         QStringLiteral("ca.crt"),
                         QStringLiteral("-CAkey"),
                         QStringLiteral("ca.key"),
                         QStringLiteral("-CAcreateserial"),
                         QStringLiteral("-days"),
                         QLatin1String(leaf.days),
                         QStringLiteral("-extfile"),
                         name + QStringLiteral(".ext"),
                         QStringLiteral("-out"),
                         name + QStringLiteral(".crt")},
                        dir,
                        &error);
    }
    // One that no authority issued: its own issuer, for the database server's address.
    ok = ok
         && openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                        + QStringList{QStringLiteral("-keyout"),
                                      QStringLiteral("selfsigned.key"),
                                      QStringLiteral("-out"),
                                      QStringLiteral("selfsigned.crt"),
                                      QStringLiteral("-days"),
                                      QStringLiteral("3650"),
                                      QStringLiteral("-subj"),
                                      QStringLiteral("/CN=127.0.0.2"),
                                      QStringLiteral("-addext"),
                                      QStringLiteral("subjectAltName=IP:127.0.0.2")},
                    dir,
                    &error);
    if (!ok) {
        // error is still empty when writing an .ext file failed, as only openssl() fills it; hence
        // the general text.
        m_errorText = error.isEmpty() ? QStringLiteral("the test certificates could not be made") : error;
    }
}

QString TestCertificates::caFile() const
{
    return m_dir.filePath(QStringLiteral("ca.crt"));
}

QString TestCertificates::certFile(const QString& name) const
{
    return m_dir.filePath(name + QStringLiteral(".crt"));
}

QString TestCertificates::keyFile(const QString& name) const
{
    return m_dir.filePath(name + QStringLiteral(".key"));
}

HttpsTestServer::HttpsTestServer(const QString& handlerModule)
    : HttpsTestServer(handlerModule, Options())
{}

// Only stores the settings; no process runs and no port exists until start().
HttpsTestServer::HttpsTestServer(const QString& handlerModule, const Options& options)
    : m_handler(handlerModule)
    , m_options(options)
{}

HttpsTestServer::~HttpsTestServer()
{
    stop();
}

bool HttpsTestServer::start()
{
    // A repeated start() replaces the running helper, and the port may change, so URLs built
    // earlier may no longer be valid.
    stop();
    QStringList arguments = {supportFile("httpsserver.py"),
                             QStringLiteral("--handler"),
                             m_handler,
                             QStringLiteral("--log"),
                             m_dir.filePath(QStringLiteral("requests.jsonl"))};
    if (m_options.plainHttp) {
        arguments << QStringLiteral("--plain");
    } else {
        const TestCertificates& certificates = TestCertificates::instance();
        // The certificates are made only once, so a failure there makes each later HTTPS start
        // fail with the same text.
        if (!certificates.ok()) {
            m_errorText = certificates.errorText();
            return false;
        }
        // The two special certificates each fail in one respect: "othername" is in date but made
        // out to other.invalid, while "expired" names localhost but is past its end date. Any
        // other choice gets the valid one.
        const QString name = m_options.certificate == Certificate::OtherName ? QStringLiteral("othername")
                             : m_options.certificate == Certificate::Expired ? QStringLiteral("expired")
                                                                             : QStringLiteral("localhost");
        arguments << QStringLiteral("--cert") << certificates.certFile(name) << QStringLiteral("--key")
                  << certificates.keyFile(name);
        if (!m_options.tlsMax.isEmpty()) {
            arguments << QStringLiteral("--tls-max") << m_options.tlsMax;
        }
    }
    m_process = std::make_unique<QProcess>();
    m_process->start(QStringLiteral(HTTPS_TEST_PYTHON), arguments);
    // Blocks until the helper reports its port, so a test can connect as soon as start() returns
    // true.
    m_port = waitForReady(*m_process, &m_errorText);
    if (m_port == 0) {
        stopProcess(m_process);
        return false;
    }
    return true;
}

// The log file is not removed here, so requests() can still be read after the server has stopped.
void HttpsTestServer::stop()
{
    stopProcess(m_process);
    m_port = 0;
}

// Gives "localhost:0" while no server is running.
QString HttpsTestServer::hostAndPort() const
{
    return QStringLiteral("localhost:%1").arg(m_port);
}

QString HttpsTestServer::url(const QString& path) const
{
    return (m_options.plainHttp ? QStringLiteral("http://") : QStringLiteral("https://")) + hostAndPort() + path;
}

QList<QJsonObject> HttpsTestServer::requests() const
{
    return readLog(m_dir.filePath(QStringLiteral("requests.jsonl")));
}

// Headers are logged as [name, value] pairs, which keeps repeats and their order. The first match
// wins, ignoring case; a missing header and an empty one both give an empty string.
QString HttpsTestServer::header(const QJsonObject& request, const QString& name)
{
    const QJsonArray headers = request.value(QStringLiteral("headers")).toArray();
    for (const QJsonValue& h : headers) {
        const QJsonArray pair = h.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
            return pair.at(1).toString();
        }
    }
    return {};
}

// The log holds the body as base64, so binary content survives the JSON text. A request without
// the field gives an empty array.
QByteArray HttpsTestServer::body(const QJsonObject& request)
{
    return QByteArray::fromBase64(request.value(QStringLiteral("body_b64")).toString().toLatin1());
}

ConnectTestProxy::ConnectTestProxy(const QString& requiredAuth)
    : m_requiredAuth(requiredAuth)
{}

ConnectTestProxy::~ConnectTestProxy()
{
    // Also covers a proxy that was never started, where the pointer is null.
    stopProcess(m_process);
}

bool ConnectTestProxy::start()
{
    QStringList arguments = {
        supportFile("connectproxy.py"), QStringLiteral("--log"), m_dir.filePath(QStringLiteral("connects.jsonl"))};
    // An empty value leaves the option out, so the helper is told of no required credentials.
    if (!m_requiredAuth.isEmpty()) {
        arguments << QStringLiteral("--auth") << m_requiredAuth;
    }
    m_process = std::make_unique<QProcess>();
    m_process->start(QStringLiteral(HTTPS_TEST_PYTHON), arguments);
    m_port = waitForReady(*m_process, &m_errorText);
    // As in HttpsTestServer, a failed start cleans up the process and leaves the reason in
    // m_errorText.
    if (m_port == 0) {
        stopProcess(m_process);
        return false;
    }
    return true;
}

// The entries come from the proxy's own log, apart from the requests the HTTPS server records.
QList<QJsonObject> ConnectTestProxy::requests() const
{
    return readLog(m_dir.filePath(QStringLiteral("connects.jsonl")));
}
