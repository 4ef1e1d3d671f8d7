/*
 * Runs a PostgreSQL cluster in a temporary folder through initdb and pg_ctl and hands out
 * connection parameters for it. The first start() creates the cluster; each start() then rewrites
 * the access rules and an included settings file before it starts or restarts the server.
 * m_created and m_running choose between these paths, and m_port carries the chosen port into
 * superuser() and login(), whose results are of use only after a successful start(). Failures
 * leave their text in m_error.
 */
#include "networkserver.h"

#include "localinstance/localinstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString superuserName = QStringLiteral("kvhalozat");
const QString superuserPassword = QStringLiteral("kvhalozat-jelszo");

// Binds to the address the server will listen on, then closes the socket at once. The answer holds
// only for that moment, so start() still has to try another port when the server fails to come up.
bool portFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return free;
}

// The server account owns what the server reads when the tests run as root.
void giveToServer(const QString& path)
{
    if (geteuid() != 0) {
        return;
    }
    if (const passwd* pw = ::getpwnam("postgres")) {
        [[maybe_unused]] const int r = ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid);
    }
}

// Quotes a value for postgresql.conf, where a single quote inside is written twice: /tmp/a'b
// becomes '/tmp/a''b'.
QString quoted(const QString& value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

} // namespace

NetworkServer::NetworkServer()
{
    QFile::setPermissions(m_dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    giveToServer(m_dir.path());
}

NetworkServer::~NetworkServer()
{
    // The server must be down before m_dir, destroyed after this body, removes the folder with the
    // cluster in it.
    stop();
}

// Succeeds only on a normal exit with code 0 within 120 seconds. As root the program goes through
// runuser, since initdb and the server refuse to run as root. Error messages are merged into
// output, which may be null.
bool NetworkServer::run(const QString& program, const QStringList& arguments, QString* output)
{
    const QString bin = QDir(platform::LocalInstance::serverBinFolder()).filePath(program);
    QProcess p;
    // The postgres account may have no access to the tests' own working directory.
    p.setWorkingDirectory(QStringLiteral("/"));
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (geteuid() == 0) {
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), bin} + arguments);
    } else {
        p.start(bin, arguments);
    }
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output) {
        *output = QString::fromLocal8Bit(p.readAll());
    }
    return ok;
}

bool NetworkServer::writeServerFile(const QString& name, const QByteArray& content, bool secret)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) {
        m_error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    f.close();
    // PostgreSQL refuses a private key that other accounts can read, so start() passes the key as
    // secret. The certificate and the settings may stay readable.
    f.setPermissions(secret ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::ReadOther);
    giveToServer(path);
    return true;
}

// m_created is set only after the last step has succeeded. The superuser's password reaches initdb
// through a file, not the command line, and that file is removed whether or not initdb succeeds.
bool NetworkServer::create()
{
    if (!writeServerFile(QStringLiteral("pw.tmp"), superuserPassword.toUtf8() + '\n', true)) {
        return false;
    }
    QString out;
    const bool ok = run(QStringLiteral("initdb"),
                        {QStringLiteral("-D"),
                         m_dir.filePath(QStringLiteral("data")),
                         QStringLiteral("-U"),
                         superuserName,
                         QStringLiteral("--pwfile=") + m_dir.filePath(QStringLiteral("pw.tmp")),
                         QStringLiteral("--auth-local=scram-sha-256"),
                         QStringLiteral("--auth-host=scram-sha-256"),
                         QStringLiteral("-E"),
                         QStringLiteral("UTF8"),
                         QStringLiteral("--locale=C.UTF-8")},
                        &out);
    QFile::remove(m_dir.filePath(QStringLiteral("pw.tmp")));
    if (!ok) {
        m_error = QStringLiteral("initdb: ") + out;
        return false;
    }
    // The include path is relative to the folder of postgresql.conf, so it names kvteszt.conf
    // beside data. Standing last, it overrides the settings above it, and start() need only
    // rewrite the included file.
    QFile conf(m_dir.filePath(QStringLiteral("data/postgresql.conf")));
    if (!conf.open(QIODevice::Append) || conf.write("\ninclude '../kvteszt.conf'\n") <= 0) {
        m_error = QStringLiteral("postgresql.conf");
        return false;
    }
    m_created = true;
    return true;
}

bool NetworkServer::start(const Config& config)
{
    m_error.clear();
    if (!m_created && !create()) {
        return false;
    }
    if (config.tls) {
        QFile cert(config.certFile);
        QFile key(config.keyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)
            || !writeServerFile(QStringLiteral("server.crt"), cert.readAll())
            || !writeServerFile(QStringLiteral("server.key"), key.readAll(), true)) {
            m_error = QStringLiteral("the server's certificate or key cannot be read");
            return false;
        }
    }
    // A client reaching 127.0.0.2 speaks from 127.0.0.1: the line covers the loopback net.
    const QString line = (config.tlsOnly ? QStringLiteral("hostssl") : QStringLiteral("host"))
                         + QStringLiteral(" all all 127.0.0.0/8 ") + config.method + u'\n';
    // The whole file is replaced, so no rule of an earlier configuration remains. The local line
    // does not depend on config: the superuser can log in over the socket even when the TCP method
    // is "reject".
    if (!writeServerFile(QStringLiteral("data/pg_hba.conf"),
                         (QStringLiteral("local all all scram-sha-256\n") + line).toUtf8())) {
        return false;
    }
    // A running server is restarted on its present port, and a stopped one tries its last port
    // first. A first start, or an attempt after a failure, draws a port from 20000 to 59999, as
    // bounded() excludes its upper end. A failed attempt clears m_running, so the next one uses
    // "start" with a new port.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!m_running && (attempt > 0 || m_port == 0)) {
            do {
                m_port = QRandomGenerator::global()->bounded(20000, 60000);
            } while (!portFree(m_port));
        }
        // Built anew on each attempt because the port may have changed. Turning fsync off gives up
        // crash durability for speed; the cluster lives no longer than this object.
        QString settings = QStringLiteral("listen_addresses = '127.0.0.2'\n")
                           + QStringLiteral("port = %1\n").arg(m_port) + QStringLiteral("unix_socket_directories = ")
                           + quoted(m_dir.path()) + u'\n'
                           + QStringLiteral("fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n")
                           + QStringLiteral("max_connections = 60\nlog_connections = on\n")
                           + QStringLiteral("password_encryption = 'scram-sha-256'\n");
        if (config.tls) {
            settings += QStringLiteral("ssl = on\nssl_cert_file = ")
                        + quoted(m_dir.filePath(QStringLiteral("server.crt"))) + QStringLiteral("\nssl_key_file = ")
                        + quoted(m_dir.filePath(QStringLiteral("server.key"))) + u'\n';
        } else {
            settings += QStringLiteral("ssl = off\n");
        }
        if (!writeServerFile(QStringLiteral("kvteszt.conf"), settings.toUtf8())) {
            return false;
        }
        QString out;
        // With -w pg_ctl returns success only once the server is ready, so a caller can connect as
        // soon as start() returns true.
        const QStringList common{QStringLiteral("-D"),
                                 m_dir.filePath(QStringLiteral("data")),
                                 QStringLiteral("-l"),
                                 m_dir.filePath(QStringLiteral("server.log")),
                                 QStringLiteral("-w"),
                                 QStringLiteral("-t"),
                                 QStringLiteral("60")};
        const bool ok =
            m_running
                ? run(QStringLiteral("pg_ctl"),
                      common + QStringList{QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("restart")},
                      &out)
                : run(QStringLiteral("pg_ctl"), common + QStringList{QStringLiteral("start")}, &out);
        if (ok) {
            m_running = true;
            return true;
        }
        m_running = false;
        m_error = QStringLiteral("pg_ctl: ") + out + logText().right(2000);
    }
    return false;
}

void NetworkServer::stop()
{
    if (m_running) {
        // Fast mode disconnects open clients instead of waiting for them to leave.
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"),
             m_dir.filePath(QStringLiteral("data")),
             QStringLiteral("-m"),
             QStringLiteral("fast"),
             QStringLiteral("-w"),
             QStringLiteral("stop")},
            nullptr);
        m_running = false;
    }
}

db::ConnectionParams NetworkServer::superuser(const QString& database) const
{
    db::ConnectionParams p;
    // A folder as host selects the Unix socket in it. The port is still needed, as it is part of
    // the socket's file name.
    p.host = m_dir.path();
    p.port = m_port;
    p.user = superuserName;
    p.password = superuserPassword;
    p.database = database;
    p.applicationName = QStringLiteral("stelvarodnik-test");
    return p;
}

db::ConnectionParams NetworkServer::login(const QString& user, const QString& password, const QString& database) const
{
    db::ConnectionParams p;
    p.host = address();
    p.port = m_port;
    p.user = user;
    p.password = password;
    p.database = database;
    p.applicationName = QStringLiteral("stelvarodnik-test");
    return p;
}

bool NetworkServer::superuserExec(const QString& sql, const QString& database)
{
    const QString name = QStringLiteral("networkserver_superuser");
    QSqlError err;
    bool ok = db::openConnection(name, superuser(database), &err);
    if (ok) {
        try {
            db::execText(db::connection(name), sql);
        } catch (const db::DbError& e) {
            m_error = e.text();
            ok = false;
        }
    } else {
        m_error = err.text();
    }
    // The connection name is the same for each call, so it is given up after success and failure
    // alike.
    db::removeConnection(name);
    return ok;
}

QString NetworkServer::logText() const
{
    QFile f(m_dir.filePath(QStringLiteral("server.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
