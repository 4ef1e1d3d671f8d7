#include "backup.h"
#include "browse.h"
#include "cegek.h"
#include "cegmentes.h"
#include "common/settings.h"
#include "companies.h"
#include "companyentry.h"
#include "companyfixture.h"
#include "connections.h"
#include "db/transport.h"
#include "dbcreate.h"
#include "dbservices.h"
#include "httpstestserver.h"
#include "networkserver.h"
#include "schema/systemschema.h"
#include "scripteddesktop.h"
#include "scriptedmessages.h"
#include "secrets/secrets.h"
#include "session.h"
#include "settings/settings.h"
#include "startup.h"
#include "tempsettings.h"
#include "windowfixture.h"

#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using db::Refusal;

namespace {

const QString login = u"konyvelo"_s;
// The accented letters would show a wrong encoding on the way to the server, the settings file or
// standard input. The text is put between quotes in an SQL command, so it must contain no
// apostrophe.
const QString password = u"Könyv-jelszó1"_s;

QString ca()
{
    return TestCertificates::instance().caFile();
}

// The server configurations the tests switch between.
NetworkServer::Config config(const QString& name)
{
    // The certificates are shared by the whole run, so ca() and the server's files belong to the
    // same set.
    const TestCertificates& c = TestCertificates::instance();
    NetworkServer::Config k;
    auto tls = [&](const QString& cert) {
        k.tls = true;
        k.tlsOnly = true;
        k.certFile = c.certFile(cert);
        k.keyFile = c.keyFile(cert);
    };
    // A name not listed here, such as "scram", leaves the defaults of NetworkServer::Config. A
    // misspelt name does so too, without any error.
    if (name == u"clear password") {
        k.method = u"password"_s;
    } else if (name == u"md5") {
        k.method = u"md5"_s;
    } else if (name == u"tls") {
        tls(u"pgserver"_s);
    } else if (name == u"tls other host") {
        tls(u"othername"_s);
    } else if (name == u"tls self-signed") {
        tls(u"selfsigned"_s);
    } else if (name == u"tls clear password") {
        tls(u"pgserver"_s);
        k.method = u"password"_s;
    }
    return k;
}

// A stand-in for the server: refuses TLS and asks for the password in clear, and keeps
// whatever password a client sends it.
class StandIn
{
public:
    // Binds with port 0, so the system picks a free port, and getsockname() then reads it back.
    // The thread starts last, when the socket already listens and port() is known.
    StandIn()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_fd, 8);
        m_thread = std::thread([this] { serve(); });
    }
    // The thread has to end before the socket is closed, or it could still be polling the
    // descriptor. When idle it sees m_stop within 100 ms; a client it is talking to can hold it
    // longer.
    ~StandIn()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }
    int connections() const { return m_connections; }
    QByteArray captured() const { return m_captured; }

private:
    // TCP may deliver a message in pieces, so it reads until n bytes are there. It gives up when
    // nothing comes for two seconds, on an error or when the client hangs up.
    static bool readAll(int fd, char* into, int n)
    {
        for (int done = 0; done < n;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) {
                return false;
            }
            const ssize_t r = ::recv(fd, into + done, size_t(n - done), 0);
            if (r <= 0) {
                return false;
            }
            done += int(r);
        }
        return true;
    }
    // Serves one client at a time. The short poll makes the loop return to m_stop even when nobody
    // connects.
    void serve()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                continue;
            }
            ++m_connections;
            talk(c);
            ::close(c);
        }
    }
    // Plays the server's side of the PostgreSQL start-up just far enough to be sent a password.
    // Any step that fails simply ends the talk, and serve() closes the connection.
    void talk(int c)
    {
        // Both kinds of first packet begin with a length and a code, four bytes each and
        // big-endian.
        char head[8];
        if (!readAll(c, head, 8)) {
            return;
        }
        // The answer N refuses TLS. A client that accepts this sends its real start-up packet on
        // the same connection, so the eight bytes are read again; one that insists on TLS hangs up
        // here.
        if (qFromBigEndian<qint32>(head + 4) == 80877103) { // SSLRequest
            ::send(c, "N", 1, MSG_NOSIGNAL);
            if (!readAll(c, head, 8)) {
                return;
            }
        }
        // The length counts itself and the code, eight bytes already read: a packet of 50 leaves
        // 42.
        const int rest = qFromBigEndian<qint32>(head) - 8;
        // qMax keeps the array from getting a negative size; the next line then refuses a length
        // that is negative or too large.
        QByteArray startup(qMax(0, rest), '\0');
        if (rest < 0 || rest > 10000 || !readAll(c, startup.data(), rest)) {
            return;
        }
        // The request for a clear-text password: type R, then the length 8, which leaves out the
        // type byte, then the code 3.
        const char clearText[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
        ::send(c, clearText, sizeof clearText, MSG_NOSIGNAL);
        char type = 0;
        char len[4];
        // Type p is the client's password message. A client that refuses to send it closes the
        // connection, and nothing is captured.
        if (readAll(c, &type, 1) && type == 'p' && readAll(c, len, 4)) {
            // This length counts its own four bytes, which are already read.
            QByteArray body(qFromBigEndian<qint32>(len) - 4, '\0');
            if (readAll(c, body.data(), int(body.size()))) {
                m_captured = body;
            }
        }
    }

    int m_fd = -1;
    int m_port = 0;
    // Set by the test's thread and read by the serving one, hence atomic, as is the connection
    // counter.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    QByteArray m_captured;
    std::thread m_thread;
};

// One workstation of the office: a session and a data module of its own, pointed at the
// network server as its settings would point it.
struct Workstation
{
    // The name goes into the prefix of the connection names, so two workstations in one process do
    // not take each other's connections.
    Workstation(const QString& name, const NetworkServer& server)
        : dm(name + u'_')
    {
        s.GepNev = name;
        s.Adatforras = u"127.0.0.2\\%1"_s.arg(server.port());
        // The server's address and port are worked out from Adatforras, so that has to be set
        // before these two calls.
        core::AdatforrasLevezetes(s);
        core::SzerverCimBeallitas(s);
        s.SqlFelhasznalo = login;
        s.SqlJelszo = password;
        s.SqlGyokerTanusitvany = ca();
        s.ProgramVerzio = QStringLiteral(STELVARODNIK_VERSION);
        s.ProgramUtvonal = QDir(testserver::sourceDir()).filePath(u"data"_s);
        // The administrator is put in directly; no login takes place for a workstation.
        s.FelhasznaloID = 1;
        s.FelhasznaloNev = u"Rendszergazda"_s;
    }
    // The connections are closed before their names are removed. The globals are cleared only if
    // they point here, so the end of one workstation does not disturb another that is current.
    ~Workstation()
    {
        dm.closeAll();
        for (const QString& c : {dm.mainName(), dm.rendszerName(), dm.szerverName()}) {
            db::removeConnection(c);
        }
        if (&session() == &s) {
            setSession(nullptr);
            setDataModule(nullptr);
        }
    }
    // The program's globals now belong to this workstation.
    void act()
    {
        setSession(&s);
        setDataModule(&dm);
    }
    Session s;
    TDataModule1 dm;
};

// isOpen() tells only what the client believes. The query finds out whether the server has ended
// the connection meanwhile.
bool alive(const QSqlDatabase& d)
{
    QSqlQuery q(d);
    return d.isOpen() && q.exec(u"select 1"_s);
}

// The workstation enters the company; index maintenance says once that it is off there.
bool enter(Workstation& w, int cegId)
{
    // Catches the messages of this entry alone, so they do not mix with those a test collects.
    ScriptedMessages msgs;
    // The workstation stays the current one afterwards; a test that goes on with another must call
    // act() on it.
    w.act();
    w.s.CegID = cegId;
    const bool ok = core::Cegbelepes(w.s, nullptr);
    for (const ScriptedMessages::Shown& m : msgs.shown()) {
        // An information is let through; any other kind of message counts as a failed entry, and
        // its text goes to the test log.
        if (m.kind != platform::MessageService::Kind::Information) {
            qWarning("%s", qPrintable(m.text));
            return false;
        }
    }
    return ok;
}

// Returns null while no menu is open, so a test can poll it until the menu appears.
QMenu* visibleMenu(const QWidget* window)
{
    for (QMenu* m : window->findChildren<QMenu*>()) {
        if (m->isVisible()) {
            return m;
        }
    }
    return nullptr;
}

} // namespace

// The office over a network server: the password never in clear on the wire, the server
// proven by its certificate or by channel binding, the settings that keep the password,
// and start-up, backup and restore from workstations, against a PostgreSQL server of the
// test's own on 127.0.0.2 whose login is not a superuser.
class TestNetworkServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void wire_data();
    void wire();
    void standInNeverGetsThePassword();
    void clientProgramsGetTheSameProtection();
    void messagesNameTheServersReason();

    void installationStoresThePasswordProtected();
    void clearPasswordIsProtectedAtStart();

    void firstStartOnTheServer();
    void loginWithoutRightsCreatesNothing();
    void backupAndRestoreFromAWorkstation();
    void restoreRefusedWhileAnotherWorkstationIsInTheCompany();

private:
    void use(const QString& configName);
    void ensureSystem(Workstation& w);
    core::CompanySaveResult company(Workstation& w, const QString& name);

    NetworkServer m_server;
    // The configuration now running; empty until the first use().
    QString m_config;
    std::unique_ptr<TempSettings> m_settings;
    QTemporaryDir m_oddFolder;
    QString m_oddRoot;
    // Counts the calls of the program-end hook, which a restore must not trigger in these tests.
    int m_ended = 0;
};

void TestNetworkServer::initTestCase()
{
    QVERIFY2(TestCertificates::instance().ok(), qPrintable(TestCertificates::instance().errorText()));
    // The server has to run before the roles can be created. They are made once and serve the
    // later configurations as well.
    use(u"scram"_s);
    // May create databases but is no superuser, like the program's login on an office server.
    QVERIFY2(m_server.superuserExec(u"create role %1 login createdb password '%2'"_s.arg(login, password)),
             qPrintable(m_server.errorText()));
    // Logins stored the old way, and one without the right to create databases.
    QVERIFY2(
        m_server.superuserExec(u"set password_encryption = 'md5'; create role kvmd5 login password 'md5-jelszo'"_s),
        qPrintable(m_server.errorText()));
    // Can log in but not create a database; loginWithoutRightsCreatesNothing() needs it.
    QVERIFY(m_server.superuserExec(u"create role kvnocreate login password 'nocreate-jelszo'"_s));
    // Fixed answers for two hooks, set before any company is created or entered.
    core::setSzamlaKiegyenlitesFrissites([](const QSqlDatabase&, const QString&, int, bool) { return true; });
    core::setGetAfaCaseReasonID([](const QString&, const QString&) { return 0; });
    cegmentes::registerCommands();
    // Counts instead of ending the program, which would end the test run too.
    cegmentes::setProgramVege([this] { ++m_ended; });
    m_settings = std::make_unique<TempSettings>();
    // A backslash is an ordinary character in a Linux folder name. With the blank, the accent and
    // the apostrophes it covers what has to be quoted in a libpq connection string.
    QVERIFY(QDir().mkpath(m_oddFolder.filePath(u"a \\ b"_s)));
    m_oddRoot = m_oddFolder.filePath(u"a \\ b/gyökér 'ca'.crt"_s);
    QVERIFY(QFile::copy(ca(), m_oddRoot));
}

// Runs even if initTestCase() failed early; resetting an empty pointer does no harm.
void TestNetworkServer::cleanupTestCase()
{
    m_settings.reset();
    m_server.stop();
}

// A failed start returns from this helper only, not from the calling test. The name is noted after
// a successful start.
void TestNetworkServer::use(const QString& configName)
{
    if (m_config == configName) {
        return;
    }
    QVERIFY2(m_server.start(config(configName)), qPrintable(m_server.errorText()));
    m_config = configName;
}

// A row gives the server's configuration, the client's root certificate and login, and the
// expected outcome. The tls column counts only for rows that connect.
void TestNetworkServer::wire_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("root"); // "ca", a file name, or empty: none configured
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<int>("refusal"); // -1: connected
    QTest::addColumn<bool>("tls");

    const QString md5 = u"kvmd5"_s;
    QTest::newRow("scram without TLS") << u"scram"_s << QString() << login << password << -1 << false;
    // The same server as in the row above: configuring a root certificate is what makes TLS
    // compulsory.
    QTest::newRow("scram without TLS, root configured")
        << u"scram"_s << u"ca"_s << login << password << int(Refusal::NoTls) << false;
    QTest::newRow("clear password") << u"clear password"_s << QString() << login << password
                                    << int(Refusal::ClearTextPassword) << false;
    QTest::newRow("md5 password") << u"md5"_s << QString() << md5 << u"md5-jelszo"_s << int(Refusal::Md5Password)
                                  << false;
    QTest::newRow("TLS, the right root") << u"tls"_s << u"ca"_s << login << password << -1 << true;
    // With no root the certificate cannot be checked. SCRAM with channel binding ties the login to
    // this very TLS connection instead.
    QTest::newRow("TLS without a root: bound to the channel")
        << u"tls"_s << QString() << login << password << -1 << true;
    QTest::newRow("TLS, root in a folder with a blank and an apostrophe")
        << u"tls"_s << u"odd"_s << login << password << -1 << true;
    QTest::newRow("TLS, root unreadable") << u"tls"_s << u"/nincs/ilyen/ca.crt"_s << login << password
                                          << int(Refusal::RootCertificateUnreadable) << false;
    QTest::newRow("certificate for another host")
        << u"tls other host"_s << u"ca"_s << login << password << int(Refusal::HostMismatch) << false;
    QTest::newRow("self-signed certificate")
        << u"tls self-signed"_s << u"ca"_s << login << password << int(Refusal::UntrustedCertificate) << false;
    QTest::newRow("clear password over TLS")
        << u"tls clear password"_s << QString() << login << password << int(Refusal::NoChannelBinding) << false;
    // Even a server with a proven certificate is not sent the password in clear, so the right root
    // changes nothing here.
    QTest::newRow("clear password over TLS, the right root")
        << u"tls clear password"_s << u"ca"_s << login << password << int(Refusal::NoChannelBinding) << false;
    // Here the server says no and not the program, so there is an error but no refusal of our own.
    QTest::newRow("wrong password") << u"scram"_s << QString() << login << u"rossz"_s << int(Refusal::None) << false;
}

void TestNetworkServer::wire()
{
    QFETCH(QString, server);
    QFETCH(QString, root);
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(int, refusal);
    QFETCH(bool, tls);
    use(server);
    db::ConnectionParams p = m_server.login(user, pass);
    // "ca" and "odd" stand for paths known only at run time; anything else, also an empty text, is
    // used as it is.
    p.rootCertificate = root == u"ca" ? ca() : root == u"odd" ? m_oddRoot : root;
    const QString name = u"wire"_s;
    QSqlError err;
    const bool ok = db::openConnection(name, p, &err);
    if (refusal < 0) {
        QVERIFY2(ok, qPrintable(err.text()));
        // The server itself is asked whether this connection is encrypted, so the answer does not
        // rest on what the client thinks.
        QCOMPARE(
            db::scalar(db::connection(name), u"select ssl from pg_stat_ssl where pid = pg_backend_pid()"_s).toBool(),
            tls);
    } else {
        // The right password was given: had the server been sent it, the login would have
        // gone through.
        QVERIFY(!ok);
        QCOMPARE(int(db::refusalOf(err)), refusal);
    }
    // Frees the name for the next row, also after an attempt that failed.
    db::removeConnection(name);
}

// The wire rows show that the program refuses; this one shows on the other end of the line that no
// password arrived.
void TestNetworkServer::standInNeverGetsThePassword()
{
    StandIn standIn;
    db::ConnectionParams p = m_server.login(login, password);
    // Only the port differs from a working login, so nothing but the behaviour of the other end
    // can cause the refusal.
    p.port = standIn.port();
    QSqlError err;
    QVERIFY(!db::openConnection(u"standin"_s, p, &err));
    QCOMPARE(db::refusalOf(err), Refusal::ClearTextPassword);
    // With a root certificate nothing goes past the missing TLS.
    p.rootCertificate = ca();
    QVERIFY(!db::openConnection(u"standin"_s, p, &err));
    QCOMPARE(db::refusalOf(err), Refusal::NoTls);
    // The client programs are not sent it either.
    p.rootCertificate.clear();
    // Building the environment for pg_dump tries the server too, since it reports the same
    // refusal.
    db::clientProgramEnvironment(p, &err);
    QCOMPARE(db::refusalOf(err), Refusal::ClearTextPassword);
    // One for each of the three attempts above, or more if an attempt connects twice. Without this
    // count, an empty capture could also mean that nobody had called.
    QVERIFY(standIn.connections() >= 3);
    QCOMPARE(standIn.captured(), QByteArray());
    db::removeConnection(u"standin"_s);
}

// pg_dump makes its own connection, so the protection has to reach it through the environment
// variables of libpq.
void TestNetworkServer::clientProgramsGetTheSameProtection()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"postgres.grm"_s);
    use(u"tls"_s);
    db::ConnectionParams p = m_server.login(login, password);
    p.rootCertificate = ca();
    QSqlError err;
    const auto env = db::clientProgramEnvironment(p, &err);
    QVERIFY(!err.isValid());
    // verify-full checks both the chain up to the root and the host name in the certificate.
    QVERIFY(env.contains({u"PGSSLMODE"_s, u"verify-full"_s}));
    QVERIFY(env.contains({u"PGCHANNELBINDING"_s, u"require"_s}));
    QVERIFY(env.contains({u"PGSSLROOTCERT"_s, ca()}));
    QString why;
    // A real backup, to show that pg_dump can connect with these settings and not just that they
    // are set.
    QVERIFY2(core::BackupParancs(p, u"postgres"_s, file, &why), qPrintable(why));
    QVERIFY(core::MentesFajlEllenorzes(file));
    // A certificate for another host stops pg_dump as it stops the program.
    use(u"tls other host"_s);
    // p is used again after the change of configuration, which works because the server keeps its
    // port.
    QVERIFY(!core::BackupParancs(p, u"postgres"_s, dir.filePath(u"masik.grm"_s), &why));
    // The words are those of libpq, so pg_dump itself stopped and its reason was handed on.
    QVERIFY2(why.contains(u"does not match host name"_s), qPrintable(why));
    // Without TLS a SCRAM server gets a plain connection, as the program's own.
    use(u"scram"_s);
    p.rootCertificate.clear();
    // TLS is ruled out by name, so the client program connects as the program did.
    QVERIFY(db::clientProgramEnvironment(p, &err).contains({u"PGSSLMODE"_s, u"disable"_s}));
    QVERIFY(core::BackupParancs(p, u"postgres"_s, dir.filePath(u"sima.grm"_s), &why));
}

void TestNetworkServer::messagesNameTheServersReason()
{
    Session s;
    s.GepNev = u"MUNKA1"_s;
    s.Adatforras = u"127.0.0.2\\%1"_s.arg(m_server.port());
    core::AdatforrasLevezetes(s);
    core::SzerverCimBeallitas(s);
    QVERIFY(!s.HelyiSzerver);
    use(u"scram"_s);
    QSqlError err;

    // A wrong password: the Part's guesses, and under them the server's own words.
    QVERIFY(!db::openConnection(u"uzenet"_s, m_server.login(login, u"rossz"_s), &err));
    // The text is built from the session and the error together, so s has to describe the same
    // server as the failed attempt.
    QString t = core::KapcsolodasiHibaSzoveg(s.Adatforras, s, err);
    QVERIFY(t.startsWith(
        u"Nem sikerült a kapcsolódás a kiszolgálóhoz (127.0.0.2\\%1)!\r\n\r\nLehetséges okok:"_s.arg(m_server.port())));
    QVERIFY2(t.endsWith(u"\r\n\r\nA kiszolgáló válasza: password authentication failed for user \"konyvelo\""_s),
             qPrintable(t));

    // Nobody listening: the driver's reason.
    db::ConnectionParams down = m_server.login(login, password);
    // Any port but the server's own will do, as long as nothing listens there.
    down.port = m_server.port() == 65000 ? 65001 : 65000;
    QVERIFY(!db::openConnection(u"uzenet"_s, down, &err));
    t = core::KapcsolodasiHibaSzoveg(s.Adatforras, s, err);
    QVERIFY2(t.contains(u"A kiszolgáló válasza: connection to server at \"127.0.0.2\", port "_s)
                 && t.contains(u"Connection refused"_s),
             qPrintable(t));

    // A server the program refused: the reason, not the guesses.
    use(u"clear password"_s);
    QVERIFY(!db::openConnection(u"uzenet"_s, m_server.login(login, password), &err));
    t = core::KapcsolodasiHibaSzoveg(s.Adatforras, s, err);
    QCOMPARE(
        t,
        u"Nem sikerült a kapcsolódás a kiszolgálóhoz (127.0.0.2\\%1)!\r\n\r\nA kiszolgáló a jelszót titkosítatlanul "
        "kérte, ezért a program nem küldte el.\r\nA kiszolgáló pg_hba.conf fájljában ennek a gépnek a sorában a "
        "scram-sha-256 azonosítást kell megadni."_s.arg(m_server.port()));
    use(u"tls other host"_s);
    // The session gets the root as well as p, because the message is made from the session and the
    // connection from p.
    s.SqlGyokerTanusitvany = ca();
    db::ConnectionParams p = m_server.login(login, password);
    p.rootCertificate = ca();
    QVERIFY(!db::openConnection(u"uzenet"_s, p, &err));
    t = core::KapcsolodasiHibaSzoveg(s.Adatforras, s, err);
    // Reason and server's answer are both there, but no list of guesses: the cause is known.
    QVERIFY2(t.contains(u"A kiszolgáló tanúsítványa nem erre a kiszolgálónévre (127.0.0.2) szól, ezért a program nem "
                        "bízik meg benne."_s)
                 && t.contains(u"A kiszolgáló válasza: "_s) && !t.contains(u"Lehetséges okok"_s),
             qPrintable(t));
    db::removeConnection(u"uzenet"_s);
}

// Runs the real program with --telepites and looks at what it leaves on the disk. Exit code 0
// means written and reachable, 2 refused arguments, 3 written although the server failed the
// check.
void TestNetworkServer::installationStoresThePasswordProtected()
{
    use(u"tls"_s);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"gep.ini"_s);
    // The two variables point the program at files in the temporary folder, so the settings of the
    // machine stay untouched. Output and errors are merged into out.
    auto install = [&](const QStringList& args, const QByteArray& input, QString* out) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"STELVARODNIK_MACHINE_INI"_s, ini);
        env.insert(u"STELVARODNIK_USER_INI"_s, dir.filePath(u"felhasznalo.ini"_s));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(STELVARODNIK_PROGRAM), QStringList{u"--telepites"_s} + args);
        p.write(input);
        // The end of input tells the program that no password is coming; without it, a run with
        // empty input would wait until the time limit.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        *out = QString::fromUtf8(p.readAll());
        return p.exitCode();
    };
    const QString source = u"127.0.0.2\\%1"_s.arg(m_server.port());
    QString out;
    // The password comes on standard input only: nothing changes without it.
    QCOMPARE(install({u"--adatforras"_s, source, u"--jelszo"_s}, QByteArray(), &out), 2);
    // The refused run may or may not have made the file, but the data source must not be in it.
    QVERIFY(!QFileInfo::exists(ini) || !QSettings(ini, QSettings::IniFormat).contains(u"Adatforrás"_s));
    // A password on the command line is refused, since other users of the machine could see it in
    // the process list.
    QCOMPARE(install({u"--jelszo=titok"_s}, QByteArray(), &out), 2);

    QCOMPARE(
        install(
            {dir.path(), u"--adatforras"_s, source, u"--felhasznalo"_s, login, u"--jelszo"_s, u"--tanusitvany"_s, ca()},
            password.toUtf8() + '\n',
            &out),
        0);
    QVERIFY2(out.contains(u"elérhető: titkosított (TLS) kapcsolat, SCRAM azonosítás"_s), qPrintable(out));
    // Read back as the program reads it; the password nowhere in clear; owner only.
    QFile raw(ini);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(!bytes.contains(password.toUtf8()));
    QSettings written(ini, QSettings::IniFormat);
    QVERIFY(platform::isProtectedSecret(written.value(u"SQLPASS"_s).toString()));
    // The secret is opened with the folder that was given as the program path, where the key file
    // checked below lies as well.
    QCOMPARE(platform::unprotectSecret(written.value(u"SQLPASS"_s).toString(), dir.path()), password);
    QCOMPARE(written.value(u"Adatforrás"_s).toString(), source);
    QCOMPARE(written.value(u"SQLUSER"_s).toString(), login);
    QCOMPARE(written.value(core::GyokerTanusitvanyBeallitas).toString(), ca());
    QCOMPARE(written.value(u"Program útvonala"_s).toString(), dir.path());
    // Qt reports the owner's rights twice, as Owner and as the current User, so mode 0600 shows up
    // as these four flags.
    QCOMPARE(QFile::permissions(ini),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(QFile::permissions(dir.filePath(u"Stelvarodnik.key"_s)),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // A server that fails the check: written, and the reason told.
    use(u"tls other host"_s);
    QCOMPARE(install({u"--jelszo"_s}, password.toUtf8() + '\n', &out), 3);
    QVERIFY2(out.contains(u"nem erre a kiszolgálónévre (127.0.0.2) szól"_s), qPrintable(out));
}

// Reading the settings has a side effect: a clear password is written back protected, and the file
// is closed to others.
void TestNetworkServer::clearPasswordIsProtectedAtStart()
{
    TempSettings temp;
    // An older installation's settings: the password in clear, the file readable by all.
    platform::Settings::write(false, QString(), u"SQLPASS"_s, password);
    // Opened to others on purpose, so that the check below can show the right being taken away.
    QFile::setPermissions(temp.machineIni(), QFile::permissions(temp.machineIni()) | QFileDevice::ReadOther);
    Session s;
    core::BeallitasokOlvasasa(s);
    // The session still gets the clear password, which the connection needs; only the stored form
    // changes.
    QCOMPARE(s.SqlJelszo, password);
    QFile raw(temp.machineIni());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.readAll().contains(password.toUtf8()));
    QVERIFY(platform::isProtectedSecret(platform::Settings::read(false, QString(), u"SQLPASS"_s, QString())));
    QVERIFY(!(QFile::permissions(temp.machineIni()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
    // The next start reads the protected form.
    Session next;
    core::BeallitasokOlvasasa(next);
    QCOMPARE(next.SqlJelszo, password);
}

// Brings the system database to a usable state, whether or not an earlier test has done so. It
// makes w the current workstation.
void TestNetworkServer::ensureSystem(Workstation& w)
{
    w.act();
    QVERIFY(core::AdatbazisMegnyitasVagyLetrehozas(w.dm.rendszerName(), RendszerAdatbazisNev(), nullptr, w.s));
    // Each table is looked for on its own, so a set left half done is completed and not run twice.
    for (const schema::SystemTable& t : schema::systemTables()) {
        if (!db::TablaLetezik(w.dm.RendszerConnection(), t.name)) {
            QVERIFY(db::ScriptFuttatas(w.dm.RendszerConnection(), t.script, true));
        }
    }
    // Only for an empty user table; a second run would try to add the administrator again.
    if (db::scalar(w.dm.RendszerConnection(), u"select count(*) from felhasznalok"_s).toInt() == 0) {
        QVERIFY(db::ScriptFuttatas(w.dm.RendszerConnection(), schema::administratorScript(), true));
    }
}

// Works in two steps: the save records the company and returns the name of its database, then the
// database is created. If the second step fails the id is set to 0, so callers have one value to
// test.
core::CompanySaveResult TestNetworkServer::company(Workstation& w, const QString& name)
{
    core::CompanyEdit e;
    e.name = name;
    core::CompanySaveResult r = core::CegAdatmentes(w.dm.RendszerConnection(), e, 1);
    if (r.mentettId > 0
        && !core::UjCegLetrehozas(w.s, w.dm.RendszerConnection(), e, r.adatbazis, nullptr, w.s.GepNev + u"_uj_"_s)) {
        r.mentettId = 0;
    }
    return r;
}

// Goes the way of a first start from the settings file: system database, first company, entry.
// After that it follows the messages on index maintenance as the missing rights are granted one by
// one.
void TestNetworkServer::firstStartOnTheServer()
{
    use(u"tls"_s);
    TempSettings temp;
    platform::Settings::write(false, QString(), u"Adatforrás"_s, u"127.0.0.2\\%1"_s.arg(m_server.port()));
    platform::Settings::write(false, QString(), u"SQLUSER"_s, login);
    // Written in clear on purpose; the start has to turn it into the protected form, which is
    // checked below.
    platform::Settings::write(false, QString(), u"SQLPASS"_s, password);
    platform::Settings::write(false, QString(), core::GyokerTanusitvanyBeallitas, ca());
    platform::Settings::write(
        false, QString(), u"Program útvonala"_s, QDir(testserver::sourceDir()).filePath(u"data"_s));
    // The update search and the system messages are switched off, so no message of theirs can
    // upset the counts below.
    platform::Settings::write(true, u"Beállítások"_s, u"Frissítések keresése"_s, u"0"_s);
    platform::Settings::write(true, u"Rendszeruzenet"_s, u"Rendszeruzenetek engedelyezese"_s, u"0"_s);
    Workstation w(u"MUNKA1"_s, m_server);
    w.act();
    ScriptedMessages msgs;
    core::StartupHooks hooks;
    // The hooks take the place of the windows in which a user would enter the first company and
    // choose one.
    hooks.firstCompanyEditor = [&](Session&) { return company(w, u"Első Kft."_s).mentettId; };
    hooks.companyEntry = [&](Session& s) { return core::Cegbelepes(s, nullptr); };
    QCOMPARE(core::ProgramInditas({}, w.s, hooks, nullptr), core::StartupResult::Ok);
    QVERIFY(!w.s.HelyiSzerver);
    QVERIFY(w.s.CegID > 0);
    QVERIFY(platform::isProtectedSecret(platform::Settings::read(false, QString(), u"SQLPASS"_s, QString())));
    // Index maintenance without a superuser: said once what is missing, then off.
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].kind, platform::MessageService::Kind::Information);
    // The name is chosen by the program, so it is asked from the connection for use in the
    // expected text.
    const QString adatbazis = db::scalar(w.dm.MainConnection(), u"select current_database()"_s).toString();
    QCOMPARE(
        msgs.shown()[0].text,
        u"Az adatbázis-optimalizálás ebben a cégben ki van kapcsolva, mert hiányzik hozzá:\r- a pgstattuple "
        "bővítmény a céges adatbázisban (%1). A program bejelentkezése nem telepítheti: egy PostgreSQL "
        "rendszergazdának (superuser) kell telepítenie minden céges adatbázisban: CREATE EXTENSION pgstattuple;\r- "
        "a program bejelentkezésének (konyvelo) joga a bővítmény használatához: GRANT pg_stat_scan_tables TO "
        "\"konyvelo\";\rA program addig is rendben működik, csak az indexek újraépítése marad el."_s.arg(adatbazis));
    // Entering again says nothing new: the count stays at one.
    QVERIFY(core::Cegbelepes(w.s, nullptr));
    QCOMPARE(msgs.shown().size(), 1);
    // Installed by a superuser: only the right to use it is missing, and said.
    QVERIFY(m_server.superuserExec(u"create extension pgstattuple"_s, adatbazis));
    // The answer is still no, but the list of what is missing has become shorter.
    QVERIFY(!core::IndexBovitmenyHasznalhato(w.dm.MainConnection()));
    QCOMPARE(msgs.shown().size(), 2);
    QCOMPARE(msgs.shown()[1].text,
             u"Az adatbázis-optimalizálás ebben a cégben ki van kapcsolva, mert hiányzik hozzá:\r- a program "
             "bejelentkezésének (konyvelo) joga a bővítmény használatához: GRANT pg_stat_scan_tables TO \"konyvelo\";"
             "\rA program addig is rendben működik, csak az indexek újraépítése marad el."_s);
    // With the right granted too, the maintenance runs.
    QVERIFY(m_server.superuserExec(u"grant pg_stat_scan_tables to konyvelo"_s));
    QVERIFY(core::IndexBovitmenyHasznalhato(w.dm.MainConnection()));
    QCOMPARE(msgs.shown().size(), 2);
    // A role belongs to the whole server, so the grant would otherwise stay in force for the tests
    // that follow.
    QVERIFY(m_server.superuserExec(u"revoke pg_stat_scan_tables from konyvelo"_s));
}

void TestNetworkServer::loginWithoutRightsCreatesNothing()
{
    use(u"scram"_s);
    Workstation w(u"MUNKA9"_s, m_server);
    w.s.SqlFelhasznalo = u"kvnocreate"_s;
    w.s.SqlJelszo = u"nocreate-jelszo"_s;
    // This server has no TLS. With the root left in, the program would refuse the connection
    // before the missing right could show.
    w.s.SqlGyokerTanusitvany.clear();
    w.act();
    const QString name = u"kv_qv_jogtalan"_s;
    ScriptedMessages msgs;
    QVERIFY(!core::AdatbazisMegnyitasVagyLetrehozas(w.dm.mainName(), name, nullptr, w.s));
    QCOMPARE(msgs.texts(),
             QStringList{u"Nem sikerült a Céges adatbázis létrehozása!\r\rA kiszolgálón hiányzik:\r- a program "
                         "bejelentkezésének (kvnocreate) nincs joga adatbázist létrehozni (CREATEDB)"_s});
    // The superuser looks, so a missing database really is missing and not just out of the login's
    // reach.
    QVERIFY(db::openConnection(u"su"_s, m_server.superuser()));
    QVERIFY(!db::databaseExists(db::connection(u"su"_s), name));
    db::removeConnection(u"su"_s);
    // A wrong password: the firewall guesses with the server's own reason.
    msgs.clear();
    w.s.SqlJelszo = u"rossz"_s;
    // The settings get the same wrong password as the session, so it makes no difference which of
    // the two is used.
    platform::Settings::write(false, QString(), u"SQLPASS"_s, u"rossz"_s);
    QVERIFY(!core::AdatbazisMegnyitasVagyLetrehozas(w.dm.mainName(), name, nullptr, w.s));
    QCOMPARE(msgs.texts().size(), 1);
    QVERIFY2(
        msgs.texts()[0].endsWith(u"A kiszolgáló válasza: password authentication failed for user \"kvnocreate\""_s),
        qPrintable(msgs.texts()[0]));
    // These settings belong to the whole test class, so the wrong password must not stay in them.
    platform::Settings::remove(false, QString(), u"SQLPASS"_s);
}

// Backs up and restores one company through the window's own menus while a second workstation
// works in another company, which must not notice.
void TestNetworkServer::backupAndRestoreFromAWorkstation()
{
    use(u"tls"_s);
    Workstation w1(u"MUNKA1"_s, m_server);
    Workstation w2(u"MUNKA2"_s, m_server);
    ensureSystem(w1);
    const core::CompanySaveResult b = company(w1, u"Mentendő Bt."_s);
    const core::CompanySaveResult c = company(w1, u"Másik Kft."_s);
    QVERIFY(b.mentettId > 0 && c.mentettId > 0);
    // The second workstation works in the other company meanwhile.
    ensureSystem(w2);
    QVERIFY(enter(w2, c.mentettId));
    QVERIFY(alive(w2.dm.MainConnection()));

    // Entering the company made w2 current, and the window below works through the globals.
    w1.act();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"mentendo.grm"_s);
    ScriptedMessages msgs;
    msgs.forgetAnswers();
    ScriptedDesktop files;
    TCegekForm window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The backup is meant for the company selected in the list, so the right row has to be current
    // before the menu opens.
    window.browse()->setCurrentId(b.mentettId);
    // Alt+M on a workstation opens the backup menu, no refusal.
    QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(visibleMenu(&window));
    QMenu* menu = visibleMenu(&window);
    QVERIFY(msgs.shown().isEmpty());
    // The answers are laid ready before the keys, because the question and the file choice come up
    // while the key is still being handled.
    msgs.answerYes();
    files.answerNext(file);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    // Two messages: the question that gets the yes, then the result.
    QTRY_COMPARE(msgs.texts().size(), 2);
    QCOMPARE(msgs.texts()[1], u"A mentés sikeresen befejeződött!"_s);
    QVERIFY(core::MentesFajlEllenorzes(file));

    QVERIFY(db::openConnection(u"ceg_b"_s, TDataModule1::paramsFor(w1.s, b.adatbazis, password)));
    // Taken after the backup and before the change, so it shows what the file should contain.
    const QStringList before = companyfixture::dataSnapshot(db::connection(u"ceg_b"_s));
    // A row that is not in the backup; the restore has to make it disappear.
    db::execText(db::connection(u"ceg_b"_s), u"insert into ugyfel (szlanev) values ('Mentés után')"_s);
    // An open connection of our own would count as someone using the database and stand in the way
    // of the restore.
    db::removeConnection(u"ceg_b"_s);

    msgs.clear();
    msgs.answerYes();
    files.answerNext(file);
    // The closed menu leaves the offscreen platform's activation behind: the window takes it back.
    window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QTest::keyClick(&window, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(visibleMenu(&window));
    QMenu* restoreMenu = visibleMenu(&window);
    QTest::keyClick(restoreMenu, Qt::Key_Down);
    QTest::keyClick(restoreMenu, Qt::Key_Return);
    QTRY_COMPARE(msgs.texts().size(), 2);
    QCOMPARE(msgs.texts()[1], u"A visszatöltés sikeresen befejeződött!"_s);
    QVERIFY(db::openConnection(u"ceg_b"_s, TDataModule1::paramsFor(w1.s, b.adatbazis, password)));
    // Equal snapshots mean that the old rows are back and the one added later is gone.
    QCOMPARE(companyfixture::dataSnapshot(db::connection(u"ceg_b"_s)), before);
    db::removeConnection(u"ceg_b"_s);
    // The other workstation went on in its company undisturbed.
    QVERIFY(alive(w2.dm.MainConnection()));
    QCOMPARE(m_ended, 0);
}

// Two cases: a company that only the other workstation is in is left alone, while one that the
// restoring workstation is in itself is taken over.
void TestNetworkServer::restoreRefusedWhileAnotherWorkstationIsInTheCompany()
{
    use(u"tls"_s);
    Workstation w1(u"MUNKA1"_s, m_server);
    Workstation w2(u"MUNKA2"_s, m_server);
    ensureSystem(w1);
    const core::CompanySaveResult a = company(w1, u"Közös Kft."_s);
    const core::CompanySaveResult d = company(w1, u"Használt Kft."_s);
    QVERIFY(a.mentettId > 0 && d.mentettId > 0);
    QTemporaryDir dir;
    const QString fileA = dir.filePath(u"kozos.grm"_s);
    const QString fileD = dir.filePath(u"hasznalt.grm"_s);
    QVERIFY(core::AdatbazisMentes(w1.s, w1.dm.RendszerConnection(), fileA, false, QString(), a.mentettId, true));
    QVERIFY(core::AdatbazisMentes(w1.s, w1.dm.RendszerConnection(), fileD, false, QString(), d.mentettId, true));

    // Another workstation is in company D: its restore is refused, saying why it may fail.
    ensureSystem(w2);
    QVERIFY(enter(w2, d.mentettId));
    w1.act();
    {
        ScriptedMessages msgs;
        // Refused, so the hook has nothing to do and is left empty.
        QVERIFY(!core::CegVisszatoltes(w1.s, w1.dm.RendszerConnection(), fileD, d.mentettId, [] {}));
        QCOMPARE(
            msgs.texts(),
            QStringList{u"A fájl (%1) visszatöltése során hiba lépett fel!\r\rLehetséges okok:\r- más felhasználó is "
                        "használja a felülírni kívánt adatbázist\r- a mentésállomány megsérült\r"_s.arg(fileD)});
    }
    // The refused restore must not have thrown the other workstation out.
    QVERIFY(alive(w2.dm.MainConnection()));

    // The program's own company is taken from under the other workstation, which is in it too.
    QVERIFY(enter(w2, a.mentettId));
    // w1 enters last and so becomes the current workstation for the restore.
    QVERIFY(enter(w1, a.mentettId));
    bool closed = false;
    {
        ScriptedMessages msgs;
        QVERIFY(core::CegVisszatoltes(w1.s, w1.dm.RendszerConnection(), fileA, a.mentettId, [&] {
            // The caller has to give up its own connection to the database; the restore asks for
            // that through this hook.
            db::closeConnection(w1.dm.mainName());
            closed = true;
        }));
        QVERIFY(msgs.shown().isEmpty());
    }
    QVERIFY(closed);
    // The server ended this connection from its side, which only the query in alive() can show.
    QVERIFY(!alive(w2.dm.MainConnection()));
}

// Opens real windows and menus, so a full application is needed and not only a core one.
QTEST_MAIN(TestNetworkServer)
#include "tst_networkserver.moc"
