/*
 * Decides how a PostgreSQL login over TCP may travel, and turns a refused server into a reason the
 * program can show. transportsFor gives the strict TLS transport to try first. When that cannot be
 * had, greetServer asks the server over a bare socket which login it wants, without sending a
 * password, and afterGreeting turns the answer into a plain transport or a refusal. A refusal
 * travels as a QSqlError with one of the codes below, which refusalOf reads back. The chosen
 * Transport ends as driver options or as environment variables for a client program.
 */
#include "transport.h"

#include "db.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QtEndian>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace db {

namespace {

// Codes of the refusals the program makes itself, before libpq could send anything.
const QString codeClearText = QStringLiteral("KVA01");
const QString codeMd5 = QStringLiteral("KVA02");
const QString codeOther = QStringLiteral("KVA03");
const QString codeRootCertificate = QStringLiteral("KVA04");

// Owns one descriptor, -1 meaning none, so that greetServer can return at any point without
// leaking it. Pass it by reference: a copy would close the same descriptor a second time.
class Socket
{
public:
    ~Socket()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int fd = -1;
};

// The deadline is a fixed point in time, so a wait interrupted by a signal (EINTR) goes on with
// what is left, not with the full time again. An expired deadline still polls once with timeout 0.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (r > 0) {
            // A hang-up or socket error also counts as ready: the caller's next call on the socket
            // then reports what happened.
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        }
        if (r == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Tries the resolved addresses in the resolver's order until one connects; they share the
// deadline, so a silent first address leaves less time for the next.
bool connectSocket(Socket& s, const QString& host, int port, const QDeadlineTimer& deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0) {
        return false;
    }
    bool connected = false;
    for (addrinfo* a = found; a && !connected && !deadline.hasExpired(); a = a->ai_next) {
        // Non-blocking, so that later waits go through waitFor and its deadline; close-on-exec
        // keeps a started child program from inheriting the socket.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // EINPROGRESS means the connect is still running. Becoming writable only says that it
        // ended; SO_ERROR tells whether it succeeded.
        if (r != 0 && errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline)) {
            int error = 0;
            socklen_t len = sizeof error;
            r = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0 ? 0 : -1;
        }
        if (r == 0) {
            // From here the Socket closes the descriptor; a failed one is closed in the other
            // branch.
            s.fd = fd;
            connected = true;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return connected;
}

bool sendAll(int fd, const QByteArray& data, const QDeadlineTimer& deadline)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL: a peer that has closed gives an error here instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// True only when all size bytes arrived; a size of 0 succeeds at once. A recv of 0 means the
// server closed the connection, so a shortened message counts as a failure.
bool readExact(int fd, char* into, qsizetype size, const QDeadlineTimer& deadline)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, into + done, size_t(size - done), 0);
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLIN, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Network byte order, as the protocol wants: 8 becomes 00 00 00 08. The length is given because
// the bytes may contain zeros.
QByteArray int32(qint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    return QByteArray(b, 4);
}

// Name and value pairs, each ended by a zero, and one more zero after the last pair. The leading
// length counts its own four bytes: user "a" and database "b" make a body of 23 bytes and a length
// of 27. This message has no type byte in front.
QByteArray startupPacket(const QString& user, const QString& database)
{
    QByteArray body = int32(196608); // protocol 3.0
    body += "user";
    body += '\0';
    body += user.toUtf8();
    body += '\0';
    body += "database";
    body += '\0';
    body += database.toUtf8();
    body += '\0';
    body += '\0';
    return int32(qint32(body.size() + 4)) + body;
}

// The "M" field of an ErrorResponse.
QString errorMessage(const QByteArray& body)
{
    // Each field is a type byte and a zero-ended text; a zero in place of the type ends the list.
    // In "SERROR\0MBad\0\0" the S field ends at 6, the next starts at 7, and "Bad" is returned.
    qsizetype i = 0;
    while (i < body.size() && body.at(i) != '\0') {
        const char field = body.at(i++);
        const qsizetype end = body.indexOf('\0', i);
        if (end < 0) {
            break;
        }
        if (field == 'M') {
            return QString::fromUtf8(body.mid(i, end - i));
        }
        i = end + 1;
    }
    return {};
}

// The code goes into nativeErrorCode, where refusalOf looks first.
QSqlError refusalError(const QString& code, const QString& text)
{
    return QSqlError(text, QString(), QSqlError::ConnectionError, code);
}

} // namespace

// An empty host is not a folder and follows the TCP rules.
bool isSocketFolder(const QString& host)
{
    return host.startsWith(u'/');
}

// Each early return gives back g as it was constructed, so the caller cannot tell a failed connect
// from an unexpected answer. The socket closes on return; the real login needs a connection of its
// own.
ServerGreeting
greetServer(const QString& host, int port, const QString& user, const QString& database, int timeoutSeconds)
{
    ServerGreeting g;
    // One deadline for the connects and the whole exchange, at least a second: a timeout of 0
    // becomes 1000 ms.
    const QDeadlineTimer deadline(qMax(1, timeoutSeconds) * 1000);
    Socket s;
    if (!connectSocket(s, host, port, deadline)) {
        return g;
    }
    char answer = 0;
    // The TLS request is 8 bytes, its length and a code; the server answers with a single byte,
    // not a regular message.
    if (!sendAll(s.fd, int32(8) + int32(80877103), deadline) || !readExact(s.fd, &answer, 1, deadline)) {
        return g;
    }
    // The server offers TLS, so the exchange stops before the user and database names are sent in
    // plain.
    if (answer == 'S') {
        g.kind = ServerGreeting::Kind::Tls;
        return g;
    }
    if (answer != 'N' || !sendAll(s.fd, startupPacket(user, database), deadline)) {
        return g;
    }
    char head[5];
    if (!readExact(s.fd, head, 5, deadline)) {
        return g;
    }
    const qint32 length = qFromBigEndian<qint32>(head + 1);
    // The length counts itself but not the type byte, so 4 means an empty body. The upper bound
    // keeps a peer that speaks another protocol from causing a huge allocation.
    if (length < 4 || length > 65536) {
        return g;
    }
    QByteArray body(length - 4, '\0');
    if (!readExact(s.fd, body.data(), body.size(), deadline)) {
        return g;
    }
    if (head[0] == 'E') {
        g.kind = ServerGreeting::Kind::Error;
        g.text = errorMessage(body);
        return g;
    }
    if (head[0] != 'R' || body.size() < 4) {
        return g;
    }
    switch (qFromBigEndian<qint32>(body.constData())) {
    case 0:
        g.kind = ServerGreeting::Kind::NoPassword;
        break;
    case 3:
        g.kind = ServerGreeting::Kind::ClearText;
        break;
    case 5:
        g.kind = ServerGreeting::Kind::Md5;
        break;
    case 10:
        // After the code comes a list of zero-ended mechanism names. Splitting compares whole
        // names, so "SCRAM-SHA-256-PLUS" alone does not count as "SCRAM-SHA-256".
        g.kind = body.mid(4).split('\0').contains("SCRAM-SHA-256") ? ServerGreeting::Kind::Scram
                                                                   : ServerGreeting::Kind::OtherAuthentication;
        break;
    default:
        g.kind = ServerGreeting::Kind::OtherAuthentication;
        break;
    }
    return g;
}

// The program's own codes come first; other errors are recognised by libpq's English wording. None
// means the error is no refusal of the transport, such as a wrong password.
Refusal refusalOf(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    if (code == codeClearText) {
        return Refusal::ClearTextPassword;
    }
    if (code == codeMd5) {
        return Refusal::Md5Password;
    }
    if (code == codeOther) {
        return Refusal::OtherAuthentication;
    }
    if (code == codeRootCertificate) {
        return Refusal::RootCertificateUnreadable;
    }
    const QString t = e.text();
    if (t.contains(QLatin1String("server does not support SSL"))) {
        return Refusal::NoTls;
    }
    if (t.contains(QLatin1String("does not match host name"))
        || t.contains(QLatin1String("could not get server's host name from server certificate"))) {
        return Refusal::HostMismatch;
    }
    if (t.contains(QLatin1String("certificate verify failed"))) {
        return Refusal::UntrustedCertificate;
    }
    if (t.contains(QLatin1String("channel binding"))) {
        return Refusal::NoChannelBinding;
    }
    if (t.contains(QLatin1String("root certificate file"))) {
        return Refusal::RootCertificateUnreadable;
    }
    return Refusal::None;
}

// The result is the driver's option string, such as "gssencmode=disable;sslmode=disable" for the
// plain transport. An empty Transport gives an empty string and leaves libpq its defaults.
QString transportOptions(const Transport& t)
{
    QStringList o;
    if (!t.sslMode.isEmpty()) {
        // Kerberos encryption would take the place of TLS; the program does not use it.
        o << QStringLiteral("gssencmode=disable") << QStringLiteral("sslmode=") + t.sslMode;
    }
    if (!t.channelBinding.isEmpty()) {
        o << QStringLiteral("channel_binding=") + t.channelBinding;
    }
    if (!t.rootCertificate.isEmpty()) {
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // put before a quote would be doubled and the quote would end the value early.
        QString v = t.rootCertificate;
        v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        o << QStringLiteral("sslrootcert='") + v + u'\'';
    }
    return o.join(u';');
}

namespace detail {

// The transports openConnection tries, in order, for the parameters; the refusal is set
// when the root certificate cannot be used.
QList<Transport> transportsFor(const ConnectionParams& p, QSqlError* refusal)
{
    if (isSocketFolder(p.host)) {
        return {Transport{}};
    }
    // verify-full checks the certificate's chain and also that it names the host.
    if (!p.rootCertificate.isEmpty()) {
        // The driver turns ";" into a blank between options, so such a path cannot be given.
        if (p.rootCertificate.contains(u';') || !QFileInfo(p.rootCertificate).isReadable()) {
            *refusal = refusalError(codeRootCertificate,
                                    QStringLiteral("root certificate file cannot be read: ") + p.rootCertificate);
            return {};
        }
        return {Transport{QStringLiteral("verify-full"), QStringLiteral("require"), p.rootCertificate}};
    }
    // Without a root certificate, require encrypts but does not check whose certificate it is;
    // required channel binding ties the SCRAM login to that certificate instead.
    return {Transport{QStringLiteral("require"), QStringLiteral("require"), {}}};
}

// After channel-bound TLS was not to be had, the server's plain greeting decides: a
// SCRAM login (or one without a password) may go on without TLS, with the transport given
// back; otherwise false, with the refusal in err when the program refuses the server, or
// the server's own error when it refused the login at once.
bool afterGreeting(const ServerGreeting& g, Transport* plain, QSqlError* err)
{
    switch (g.kind) {
    // SCRAM sends a proof computed from the password, not the password itself.
    case ServerGreeting::Kind::Scram:
    case ServerGreeting::Kind::NoPassword:
        *plain = Transport{QStringLiteral("disable"), {}, {}};
        return true;
    case ServerGreeting::Kind::ClearText:
        *err = refusalError(codeClearText, QStringLiteral("the server asked for the password in clear text"));
        return false;
    case ServerGreeting::Kind::Md5:
        *err = refusalError(codeMd5, QStringLiteral("the server asked for an MD5 password"));
        return false;
    case ServerGreeting::Kind::OtherAuthentication:
        *err =
            refusalError(codeOther, QStringLiteral("the server asked for an authentication the program does not use"));
        return false;
    case ServerGreeting::Kind::Error:
        *err = QSqlError(QString(), g.text, QSqlError::ConnectionError, QString());
        return false;
    // err stays untouched, so the caller keeps the error it already had.
    case ServerGreeting::Kind::Tls:
    case ServerGreeting::Kind::NoAnswer:
        break;
    }
    return false;
}

} // namespace detail

// The variables a libpq client program needs to connect under the same rules; the password is not
// among them. An empty list has two meanings: a socket folder needs none, or the server was
// refused. Only refusal tells them apart, and it is reset first. May block on the network.
QList<std::pair<QString, QString>> clientProgramEnvironment(const ConnectionParams& p, QSqlError* refusal)
{
    QSqlError own;
    QSqlError& err = refusal ? *refusal : own;
    err = QSqlError();
    if (isSocketFolder(p.host)) {
        return {};
    }
    const QList<Transport> strict = detail::transportsFor(p, &err);
    if (strict.isEmpty()) {
        return {};
    }
    Transport t = strict.first();
    // With a root certificate the server is not asked: verified TLS is required and never gives
    // way to a plain connection.
    if (p.rootCertificate.isEmpty()) {
        const ServerGreeting g = greetServer(p.host, p.port, p.user, p.database, p.connectTimeoutSeconds);
        Transport plain;
        QSqlError why;
        if (detail::afterGreeting(g, &plain, &why)) {
            t = plain;
        } else if (refusalOf(why) != Refusal::None) {
            err = why;
            return {};
        }
        // Otherwise TLS stays required: the program's own connection has said why it fails.
    }
    QList<std::pair<QString, QString>> env{{QStringLiteral("PGSSLMODE"), t.sslMode},
                                           {QStringLiteral("PGGSSENCMODE"), QStringLiteral("disable")}};
    // A plain transport has no channel binding, so only the two variables above are set, both
    // "disable".
    if (!t.channelBinding.isEmpty()) {
        env.append({QStringLiteral("PGCHANNELBINDING"), t.channelBinding});
    }
    if (!t.rootCertificate.isEmpty()) {
        env.append({QStringLiteral("PGSSLROOTCERT"), t.rootCertificate});
    }
    return env;
}

} // namespace db
