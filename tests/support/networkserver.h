#pragma once

#include "db/db.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A PostgreSQL server of a test's own that stands for an office's server: reached over
// TCP on 127.0.0.2 (another address than the throwaway server's socket, as a workstation
// reaches the server machine), its authentication and TLS set by the test. The cluster is
// made with initdb in a temporary folder at the first start (as root it belongs to the
// postgres account); its superuser "kvhalozat" logs in over the server's own socket
// folder only, whatever the TCP lines say.
class NetworkServer
{
public:
    struct Config
    {
        QString method = QStringLiteral("scram-sha-256"); // the pg_hba method of the TCP line
        bool tls = false;
        bool tlsOnly = false; // the TCP line is "hostssl": no login without TLS
        QString certFile;     // the server's certificate and key (PEM), with tls
        QString keyFile;
    };

    NetworkServer();
    ~NetworkServer();
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    // Starts, or restarts, the server with the configuration; false with errorText().
    bool start(const Config& config);
    void stop();
    QString errorText() const { return m_error; }

    static QString address() { return QStringLiteral("127.0.0.2"); }
    int port() const { return m_port; }
    QString folder() const { return m_dir.path(); }

    // The superuser over the server's socket folder.
    db::ConnectionParams superuser(const QString& database = QStringLiteral("postgres")) const;
    // A login over TCP, as a workstation connects.
    db::ConnectionParams
    login(const QString& user, const QString& password, const QString& database = QStringLiteral("postgres")) const;
    // Runs statements as the superuser; false with errorText() on failure.
    bool superuserExec(const QString& sql, const QString& database = QStringLiteral("postgres"));
    // The server's log so far.
    QString logText() const;

private:
    bool run(const QString& program, const QStringList& arguments, QString* output);
    bool writeServerFile(const QString& name, const QByteArray& content, bool secret = false);
    bool create();

    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_created = false;
    bool m_running = false;
    QString m_error;
};
