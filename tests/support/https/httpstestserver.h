#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Local HTTPS test servers for the transfer programs and their callers; nothing leaves
// 127.0.0.1. The certificates are made once per test process with the openssl command
// line: a test certificate authority, a server certificate for "localhost" (and
// 127.0.0.1), one for another name, an expired one for "localhost" and one for the network
// tests' database server (127.0.0.2), all issued by that authority; and a self-signed one
// for 127.0.0.2 that no authority issued.
//
// A server runs httpsserver.py with a request handler module of the test's own (a
// Python file with handle(request); see the comment at the top of httpsserver.py).
// Programs under test trust the authority through caFile().
//
//     HttpsTestServer server(QFINDTESTDATA("transferhandler.py"));
//     QVERIFY2(server.start(), qPrintable(server.errorText()));
//     run(taxpost, {u"url:"_s + server.url(u"/ok"_s), ...});
//     QCOMPARE(server.requests().size(), 1);
class TestCertificates
{
public:
    // Made on first use; check ok() and errorText().
    static const TestCertificates& instance();

    bool ok() const { return m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText; }
    QString folder() const { return m_dir.path(); }
    QString caFile() const;                      // the authority's certificate (PEM)
    QString certFile(const QString& name) const; // "localhost", "othername", "expired", "pgserver", "selfsigned"
    QString keyFile(const QString& name) const;

private:
    TestCertificates();
    QTemporaryDir m_dir;
    QString m_errorText;
};

class HttpsTestServer
{
public:
    enum class Certificate { Localhost, OtherName, Expired };
    struct Options
    {
        Certificate certificate = Certificate::Localhost;
        bool plainHttp = false; // no TLS at all
        QString tlsMax;         // "1.1": offer nothing newer (and allow the old versions)
    };

    explicit HttpsTestServer(const QString& handlerModule);
    HttpsTestServer(const QString& handlerModule, const Options& options);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    bool start();
    void stop();
    QString errorText() const { return m_errorText; }

    int port() const { return m_port; }
    QString hostAndPort() const;            // "localhost:<port>"
    QString url(const QString& path) const; // "https://localhost:<port><path>"
    QString caFile() const { return TestCertificates::instance().caFile(); }

    // Every request so far, in arrival order: method, path, headers (a list of
    // [name, value] pairs) and body_b64.
    QList<QJsonObject> requests() const;
    // The value of a request's header (name without regard to case); empty when missing.
    static QString header(const QJsonObject& request, const QString& name);
    static QByteArray body(const QJsonObject& request);

private:
    QString m_handler;
    Options m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_errorText;
};

// A CONNECT proxy on 127.0.0.1 (connectproxy.py) that tunnels to this machine only.
class ConnectTestProxy
{
public:
    // requiredAuth "user:password": a CONNECT without that basic authentication gets 407.
    explicit ConnectTestProxy(const QString& requiredAuth = QString());
    ~ConnectTestProxy();
    ConnectTestProxy(const ConnectTestProxy&) = delete;
    ConnectTestProxy& operator=(const ConnectTestProxy&) = delete;

    bool start();
    QString errorText() const { return m_errorText; }
    int port() const { return m_port; }
    // Every CONNECT so far: target ("localhost:<port>") and proxy_authorization (or null).
    QList<QJsonObject> requests() const;

private:
    QString m_requiredAuth;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_errorText;
};
