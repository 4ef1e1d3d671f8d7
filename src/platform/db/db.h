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
    // Over TCP: the root certificate (PEM file) the server's certificate must chain to;
    // empty when none is configured (see transport.h for what then keeps the password safe).
    QString rootCertificate;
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
// failed open is returned through err. The password never appears in any message. Over
// TCP the password never travels in clear (transport.h); a server that would have it so is
// refused before it is sent, and refusalOf() tells why.
bool openConnection(const QString& name, const ConnectionParams& params, QSqlError* err = nullptr);
// Opens a connection of its own under name with the parameters of the connection named of
// (its own session and transactions). May be called from a worker thread.
bool openCopy(const QString& of, const QString& name, QSqlError* err = nullptr);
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

// A statement prepared once and run for many rows (an import's loop): each run is one
// round trip, where exec() prepares, runs and releases the statement every time. Values
// bind by the rules of exec(); a rejected statement throws DbError.
class Prepared
{
public:
    Prepared(const QSqlDatabase& db, const QString& sql);
    // Runs the statement with these values; the result is read from the returned query.
    QSqlQuery& run(const QVariantList& values);
    // The first column of the first row of a run, or an invalid QVariant.
    QVariant scalar(const QVariantList& values);

private:
    QSqlQuery m_q;
    QString m_sql;
};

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

// A savepoint inside the open transaction: a failed part rolls back to it and the rest of
// the transaction goes on. Rolled back to on destruction unless released.
class Savepoint
{
public:
    explicit Savepoint(const QSqlDatabase& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();
    // Undoes everything since the savepoint; the savepoint stays for another try.
    void rollback();

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_open = false;
};

// The key of a session advisory lock: one 64-bit number, or a class and an object of 32
// bits each. The server keeps the two forms apart, so single(1) never meets pair(0, 1).
struct AdvisoryLockKey
{
    bool twoKeys = false;
    qint64 key = 0;
    qint32 classId = 0;
    qint32 objectId = 0;

    static constexpr AdvisoryLockKey single(qint64 key) { return {false, key, 0, 0}; }
    static constexpr AdvisoryLockKey pair(qint32 classId, qint32 objectId) { return {true, 0, classId, objectId}; }
};

// Holds a session advisory lock for its scope and releases it on every way out, an
// exception's too; a lost connection frees it on the server anyway. The constructor
// waits for the lock and throws DbError when the server refuses the statement.
class AdvisoryLock
{
public:
    AdvisoryLock(const QSqlDatabase& db, AdvisoryLockKey key);
    // Takes the lock only when nobody holds it; held() tells whether it did.
    static AdvisoryLock tryLock(const QSqlDatabase& db, AdvisoryLockKey key);
    AdvisoryLock(AdvisoryLock&& other) noexcept;
    AdvisoryLock& operator=(AdvisoryLock&&) = delete;
    AdvisoryLock(const AdvisoryLock&) = delete;
    AdvisoryLock& operator=(const AdvisoryLock&) = delete;
    ~AdvisoryLock();

    bool held() const { return m_held; }
    void release();

private:
    AdvisoryLock(const QSqlDatabase& db, AdvisoryLockKey key, bool held);
    QSqlDatabase m_db;
    AdvisoryLockKey m_key;
    bool m_held = false;
};

// A table or column name for SQL text: a plain name (letters, digits, "_", a "." between
// schema and table). Names come from the program's fixed lists or the catalogue; anything
// else throws DbError (42602) before it could become part of a statement.
QString plainName(const QString& name);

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
