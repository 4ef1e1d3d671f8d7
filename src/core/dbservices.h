#pragma once

#include "db/db.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace platform {
class StatusLine;
}
struct Session;

// The database-level operations of the data module.
namespace core {

// Connects the named connection (one of the data module's, whose name ends in
// "SzerverConnection", "RendszerConnection" or anything else) with the session's login
// and data source; a failure explains itself unless silent. The refused flag tells a
// refused login from an unreachable server.
// A server refused for the way it would have the password (in clear, unproven) is never
// taken for a refused login. error, when given, receives the failure.
bool AdatbazisKapcsolodas(const QString& connectionName,
                          const QString& password,
                          const QString& login,
                          const QString& database,
                          const Session& s,
                          bool silent,
                          bool* loginRefused = nullptr,
                          QSqlError* error = nullptr);
// The explanation of a failed server connection, with the server's own reason under it;
// a server the program refused gets the reason of the refusal instead of the guesses.
void KapcsolodasiHibaUzenet(const QString& dataSource, const QSqlError& error = {});
// The server's decimal separator of numbers in text; errors leave ".".
void SqlTizedesJelOlvasas(const QSqlDatabase& conn, Session& s);
QString KapcsolodasiHibaSzoveg(const QString& dataSource, const Session& s, const QSqlError& error = {});
// Why the program refused the server, in the user's words; empty when it did not.
QString VisszautasitasOka(const QSqlError& error, const Session& s);
// "A kiszolgáló válasza: <text>" under a message, after an empty line; empty for no text.
QString KiszolgaloValasza(const QString& serverText, const QString& lineBreak = QStringLiteral("\r\n"));

// The maker's web host named in the messages (an installation setting).
QString GyartoWebhely();

bool ScriptFuttatas(const QSqlDatabase& conn, const QStringList& lines, bool inTransaction);
bool TablaLetezik(const QSqlDatabase& conn, const QString& table);
bool TablaLetrehozas(const QSqlDatabase& conn, const QString& table, const QStringList& script);
bool MezoLetezik(const QSqlDatabase& conn, const QString& table, const QString& column);
int MezoHossz(const QSqlDatabase& conn, const QString& table, const QString& column);

QString CegAdatOlvas(int companyId);
// A free database name for a new company: "kv_qv_" + up to 15 of [0-9A-Za-z] of the name.
QString AdatbazisNevGeneralas(const QString& companyName);
QString AdatbazisNevGeneralas(const QSqlDatabase& rendszer, const QString& companyName);

// Makes the program's local instance run: created once, started when stopped, waited for
// with a bound. False when it does not run at the end.
bool SqlSzolgaltatasInditas(const QString& computerName,
                            const QString& serviceName,
                            platform::StatusLine* label,
                            const Session& s);

bool AdatbazisKapcsolatokBontasa(const QSqlDatabase& conn, const QString& database);
// The server's files are its own business on PostgreSQL: no data folder to report.
QString MasterAdatMappa(const QSqlDatabase& conn);
QString AdatbazisSqlVerzio(const QSqlDatabase& conn, const QString& database);

} // namespace core
