#pragma once

#include <QList>
#include <QSqlError>
#include <QString>

#include <utility>

namespace db {

struct ConnectionParams;

// How a connection over TCP keeps the password off the wire. A local server reached by its
// socket folder (host "/...") needs none of it.
//
// - A root certificate named: TLS is required, the server's certificate must chain to that
//   root and name the host (verify-full), and the login must be SCRAM bound to that TLS
//   channel (channel_binding=require).
// - None named, the server offers TLS: TLS and SCRAM bound to the channel, so whoever
//   answers must know the login's SCRAM secret and is never sent a password.
// - None named, the server offers no TLS: the server's first answer is read before the
//   password goes anywhere; only a SCRAM login (or one that needs no password) goes on.
struct Transport
{
    QString sslMode;         // libpq's sslmode; empty for a socket folder
    QString channelBinding;  // libpq's channel_binding; empty leaves libpq's default
    QString rootCertificate; // libpq's sslrootcert, with verify-full only
};

// Why a server was refused before or while logging in.
enum class Refusal {
    None,
    ClearTextPassword,   // the server asked for the password in clear
    Md5Password,         // the server asked for an MD5 password
    OtherAuthentication, // a method the program does not use (GSS, SSPI, ...)
    NoTls,               // a root certificate is configured, the server offers no TLS
    UntrustedCertificate,
    HostMismatch,              // the certificate is for another host
    NoChannelBinding,          // over TLS the server did not log in with channel-bound SCRAM
    RootCertificateUnreadable, // the configured root certificate file cannot be used
};

// The refusal a failed open reports (ours, or libpq's TLS and channel-binding checks as
// it words them); None for every other failure.
Refusal refusalOf(const QSqlError& e);

// The server's first answer on a plain connection, read without sending any password.
struct ServerGreeting
{
    enum class Kind {
        NoAnswer,   // unreachable, or it said nothing the program understands
        Tls,        // it offers TLS (nothing more was asked)
        Scram,      // no TLS; SCRAM-SHA-256 login
        NoPassword, // no TLS; it let the login in without a password
        ClearText,
        Md5,
        OtherAuthentication,
        Error, // it refused the login at once (no pg_hba line, unknown database...)
    };
    Kind kind = Kind::NoAnswer;
    QString text; // the server's error message, for Error
};

// Asks for TLS, and when the server offers none, sends the start-up packet and reads the
// authentication request it answers with; the connection is then dropped.
ServerGreeting
greetServer(const QString& host, int port, const QString& user, const QString& database, int timeoutSeconds);

// The connect options of the transport, for the QPSQL driver (";"-separated).
QString transportOptions(const Transport& t);

// The environment that gives the PostgreSQL client programs (pg_dump, pg_restore) the same
// protection as openConnection. When the server must not be given the password, refusal
// holds the reason and the list is empty.
QList<std::pair<QString, QString>> clientProgramEnvironment(const ConnectionParams& params, QSqlError* refusal);

// A host given as a socket folder: this computer's server, over its Unix socket.
bool isSocketFolder(const QString& host);

// The steps of openConnection.
namespace detail {
// The transport to try first (none when the root certificate cannot be used: refusal set).
QList<Transport> transportsFor(const ConnectionParams& p, QSqlError* refusal);
// What the plain greeting allows once channel-bound TLS failed: true with the plain
// transport for a SCRAM login (or one without a password); otherwise false and err set to
// the program's refusal or the server's own error, or left alone when there is nothing
// better to say than the TLS attempt's failure.
bool afterGreeting(const ServerGreeting& g, Transport* plain, QSqlError* err);
} // namespace detail

} // namespace db
