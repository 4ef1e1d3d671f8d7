#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace db {

// Where and as whom a connection logs in. host is a server name or, starting with "/",
// the folder of a local server's Unix socket.
struct ConnectionParams
{
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    QString applicationName; // shows the workstation in the server's session list
    int connectTimeoutSeconds = 10;
};

// The server rejected a statement or the connection is gone.
class DbError : public std::runtime_error
{
public:
    DbError(const QString& text, const QString& sqlState, const QString& statement = {});
    const QString& text() const { return m_text; }
    const QString& sqlState() const { return m_sqlState; }
    const QString& statement() const { return m_statement; }
    bool connectionLost() const;

private:
    QString m_text;
    QString m_sqlState;
    QString m_statement;
};

// Opens (or re-opens) the named connection with the given parameters; the error of a
// failed open is returned through err. The password never appears in any message.
bool openConnection(const QString& name, const ConnectionParams& params, QSqlError* err = nullptr);
void closeConnection(const QString& name);
void removeConnection(const QString& name);
QSqlDatabase connection(const QString& name);

// Runs a prepared query and throws DbError when the server rejects it.
void execOrThrow(QSqlQuery& q);
// prepare + addBindValue for each value + exec; numeric columns arrive as exact text.
// A QString value always binds as text (a null QString as ""); QVariant() binds NULL.
QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// A statement without bound values, run as command text (several statements may follow each other).
void execText(const QSqlDatabase& db, const QString& sql);

// Begins a transaction on construction; rolls it back on destruction unless committed.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// Splits script lines into batches at lines whose trimmed text is exactly "GO" and runs
// each batch; text after the last "GO" is not run. In a transaction the first failing
// batch rolls back everything; without one the batches that ran stay. Shows nothing.
bool ScriptFuttatas(const QSqlDatabase& db, const QStringList& lines, bool inTransaction, QString* error = nullptr);
// The batches ScriptFuttatas would run, in order.
QStringList scriptBatches(const QStringList& lines);

// Catalogue questions, answered from PostgreSQL's own catalogue.
bool TablaLetezik(const QSqlDatabase& db, const QString& table);
bool MezoLetezik(const QSqlDatabase& db, const QString& table, const QString& column);
// Declared length (characters) or precision of a column; -1 when unknown.
int MezoHossz(const QSqlDatabase& db, const QString& table, const QString& column);
// Ends every other server session of the database.
bool AdatbazisKapcsolatokBontasa(const QSqlDatabase& db, const QString& database);

// A name for SQL text, as a quoted identifier.
QString quoteIdentifier(const QString& name);
bool databaseExists(const QSqlDatabase& server, const QString& database);
// Creates a database of the program: UTF-8, Hungarian ICU collation, citext available.
void createDatabase(const QSqlDatabase& server, const QString& database);
void dropDatabase(const QSqlDatabase& server, const QString& database);

// The server's readable text of a failed statement.
QString errorText(const QSqlError& e);

} // namespace db
