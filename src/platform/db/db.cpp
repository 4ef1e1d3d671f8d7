/*
 * Opens named PostgreSQL connections through Qt's QPSQL driver and runs statements on them.
 * Opening reports failure by its return value and a QSqlError, while the statement helpers throw
 * DbError with the server's text and state. Transaction, Savepoint and AdvisoryLock tie a state on
 * the server to the life of an object, so leaving a scope early undoes or frees it. The questions
 * about tables and columns and ScriptFuttatas are built on the throwing helpers, but catch DbError
 * and answer with a plain result.
 */
#include "db.h"

#include "transport.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <atomic>
#include <optional>
#include <utility>

namespace db {

DbError::DbError(const QString& text, const QString& sqlState, const QString& statement)
    : std::runtime_error(text.toStdString())
    , m_text(text)
    , m_sqlState(sqlState)
    , m_statement(statement)
{}

bool DbError::connectionLost() const
{
    // Class 08 is connection exceptions; 57P01..57P03 an administrator or crash shut-down.
    // An error without a state says nothing about the connection: only a probe can tell.
    return m_sqlState.startsWith(QLatin1String("08")) || m_sqlState.startsWith(QLatin1String("57P"));
}

// The server's own message is preferred; the driver's text fills in when the server sent none.
QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) {
        t = e.driverText().trimmed();
    }
    return t;
}

namespace {

QString connectOptions(const ConnectionParams& p, const Transport& t)
{
    QStringList o;
    o << QStringLiteral("connect_timeout=%1").arg(p.connectTimeoutSeconds);
    if (!p.applicationName.isEmpty()) {
        QString app = p.applicationName;
        // The options are joined with semicolons, so one inside the name would start a new option.
        // "Iroda 1;x" becomes "Iroda1x".
        app.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
        o << QStringLiteral("application_name=") + app;
    }
    const QString transport = transportOptions(t);
    if (!transport.isEmpty()) {
        o << transport;
    }
    return o.join(u';');
}

// These settings belong to the server session, so they have to be made again after every opening,
// copies included.
void sessionSettings(const QSqlDatabase& d)
{
    QSqlQuery q(d);
    q.exec(QStringLiteral("set DateStyle = 'ISO, YMD'"));
    // A backslash in a literal is a character, so a LIKE pattern's escapes mean the same everywhere.
    q.exec(QStringLiteral("set standard_conforming_strings = on"));
    q.exec(QStringLiteral("set client_min_messages = warning"));
}

// Reuses a connection already registered under the name. It is looked up with false so that it
// doesn't open with its old parameters, and closed because new ones take effect only at the next
// open. err is written only on failure.
bool openWith(const QString& name, const ConnectionParams& params, const Transport& t, QSqlError* err)
{
    QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                  : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    d.close();
    d.setHostName(params.host);
    d.setPort(params.port);
    d.setUserName(params.user);
    d.setPassword(params.password);
    d.setDatabaseName(params.database);
    d.setConnectOptions(connectOptions(params, t));
    const bool ok = d.open();
    if (!ok && err) {
        *err = d.lastError();
    }
    if (ok) {
        sessionSettings(d);
    }
    return ok;
}

} // namespace

// Tries the first transport the parameters allow and, only if that fails, asks the server whether
// a plain connection is acceptable. A caller may pass no err; a local one then takes its place for
// the helpers.
bool openConnection(const QString& name, const ConnectionParams& params, QSqlError* err)
{
    QSqlError own;
    QSqlError& e = err ? *err : own;
    const QList<Transport> first = detail::transportsFor(params, &e);
    if (first.isEmpty()) {
        // openWith, which closes an earlier session of this name, isn't reached on this path, so
        // it is closed here.
        closeConnection(name);
        return false;
    }
    if (openWith(name, params, first.first(), &e)) {
        return true;
    }
    // Without a root certificate a server without TLS may still be right for a SCRAM
    // login: its first answer on a plain connection tells, before any password is sent.
    if (isSocketFolder(params.host) || !params.rootCertificate.isEmpty()) {
        // A socket folder has no second way to try, and a given root certificate rules out falling
        // back to a plain connection.
        return false;
    }
    const ServerGreeting g =
        greetServer(params.host, params.port, params.user, params.database, params.connectTimeoutSeconds);
    Transport plain;
    if (!detail::afterGreeting(g, &plain, &e)) {
        return false;
    }
    return openWith(name, params, plain, &e);
}

// The copy keeps the connect options, so it is protected on the wire as its original.
bool openCopy(const QString& of, const QString& name, QSqlError* err)
{
    // Cloning by name instead of by object is the form Qt offers for use from another thread; a
    // connection may be used only in the thread that created it.
    QSqlDatabase d = QSqlDatabase::cloneDatabase(of, name);
    const bool ok = d.open();
    if (!ok && err) {
        *err = d.lastError();
    }
    if (ok) {
        sessionSettings(d);
    }
    return ok;
}

// Keeps the name and its parameters registered, so the connection can be opened again;
// removeConnection forgets them as well.
void closeConnection(const QString& name)
{
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
    }
}

void removeConnection(const QString& name)
{
    if (QSqlDatabase::contains(name)) {
        // The temporary handle is gone at the end of this statement. Qt wants no handle or query
        // of the connection alive when it is removed, and callers have to let go of theirs too.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

// Returns the connection as it stands: false keeps Qt from opening a closed one on lookup.
QSqlDatabase connection(const QString& name)
{
    return QSqlDatabase::database(name, false);
}

void execOrThrow(QSqlQuery& q)
{
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        // With QPSQL the native error code is the five-character SQLSTATE, which connectionLost()
        // reads.
        throw DbError(errorText(e), e.nativeErrorCode(), q.lastQuery());
    }
}

QSqlQuery exec(const QSqlDatabase& d, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(d);
    // Numeric columns then arrive as text and aren't rounded through a double. It has to be set
    // before the statement runs.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) {
        const QSqlError e = q.lastError();
        throw DbError(errorText(e), e.nativeErrorCode(), sql);
    }
    for (const QVariant& v : values) {
        // A null QString is Qt's way of saying "empty" as often as "nothing"; only an
        // untyped QVariant() binds as NULL, so an empty password never becomes NULL.
        if (v.metaType().id() == QMetaType::QString && v.toString().isNull()) {
            q.addBindValue(QStringLiteral(""));
        } else {
            q.addBindValue(v);
        }
    }
    execOrThrow(q);
    return q;
}

Prepared::Prepared(const QSqlDatabase& d, const QString& sql)
    : m_q(d)
    , m_sql(sql)
{
    m_q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!m_q.prepare(sql)) {
        const QSqlError e = m_q.lastError();
        throw DbError(errorText(e), e.nativeErrorCode(), sql);
    }
}

// Binds by position, so the statement prepared once can run again with new values; pass one for
// each placeholder. The returned query is the member itself, and the next run replaces its rows.
QSqlQuery& Prepared::run(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        // The same rule as in exec: a null string is stored as empty, and only an untyped
        // QVariant() as NULL.
        if (v.metaType().id() == QMetaType::QString && v.toString().isNull()) {
            m_q.bindValue(i, QStringLiteral(""));
        } else {
            m_q.bindValue(i, v);
        }
    }
    execOrThrow(m_q);
    return m_q;
}

QVariant Prepared::scalar(const QVariantList& values)
{
    QSqlQuery& q = run(values);
    if (q.next()) {
        return q.value(0);
    }
    return {};
}

// First column of the first row. No row gives an invalid QVariant, whereas an SQL NULL gives a
// valid one that is null.
QVariant scalar(const QSqlDatabase& d, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = exec(d, sql, values);
    if (q.next()) {
        return q.value(0);
    }
    return {};
}

// Sends the text without preparing it, so it may hold several commands, as script batches do, or
// one that can't be prepared, such as SAVEPOINT. It takes no values, so names have to be checked
// or quoted beforehand.
void execText(const QSqlDatabase& d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql)) {
        const QSqlError e = q.lastError();
        throw DbError(errorText(e), e.nativeErrorCode(), sql);
    }
}

Transaction::Transaction(const QSqlDatabase& d)
    : m_db(d)
{
    if (!m_db.transaction()) {
        const QSqlError e = m_db.lastError();
        throw DbError(errorText(e), e.nativeErrorCode(), QStringLiteral("BEGIN"));
    }
    m_open = true;
}

Transaction::~Transaction()
{
    // A connection that is gone has lost its transaction with it.
    if (m_open && m_db.isOpen()) {
        m_db.rollback();
    }
}

// A second call does nothing. After a failed commit the transaction is rolled back and marked
// closed before the throw, so the destructor doesn't do it again.
void Transaction::commit()
{
    if (!m_open) {
        return;
    }
    if (!m_db.commit()) {
        const QSqlError e = m_db.lastError();
        m_db.rollback();
        m_open = false;
        throw DbError(errorText(e), e.nativeErrorCode(), QStringLiteral("COMMIT"));
    }
    m_open = false;
}

Savepoint::Savepoint(const QSqlDatabase& d)
    : m_db(d)
{
    static std::atomic<int> counter{0};
    // A fresh number for each savepoint keeps nested ones apart; the counter is atomic because
    // connections in several threads share it.
    m_name = QStringLiteral("sp_%1").arg(++counter);
    execText(m_db, QStringLiteral("SAVEPOINT ") + m_name);
    m_open = true;
}

// Work not released is undone, also when an exception leaves the scope.
Savepoint::~Savepoint()
{
    if (m_open) {
        try {
            rollback();
        } catch (const DbError&) {
            // the transaction itself is gone; its owner rolls it back
        }
    }
}

void Savepoint::release()
{
    if (m_open) {
        // Cleared first, so that if the release fails the destructor doesn't try a rollback on
        // top.
        m_open = false;
        execText(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    }
}

// The savepoint survives a rollback to it, so m_open stays set: the work can be tried again and
// then released.
void Savepoint::rollback()
{
    execText(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
}

namespace {

// The function name can't be bound and goes in as text; the keys are bound. PostgreSQL keeps locks
// with two integer keys apart from those with one bigint, so everyone competing for a lock must
// use the same form.
QSqlQuery lockStatement(const QSqlDatabase& d, const char* function, const AdvisoryLockKey& k)
{
    const QString f = QString::fromLatin1(function);
    return k.twoKeys ? exec(d, QStringLiteral("select %1(?, ?)").arg(f), {k.classId, k.objectId})
                     : exec(d, QStringLiteral("select %1(?::bigint)").arg(f), {k.key});
}

} // namespace

// Waits until the lock is free. It belongs to the session, not to a transaction, so a commit or
// rollback doesn't free it.
AdvisoryLock::AdvisoryLock(const QSqlDatabase& d, AdvisoryLockKey key)
    : m_db(d)
    , m_key(key)
{
    lockStatement(m_db, "pg_advisory_lock", m_key);
    m_held = true;
}

AdvisoryLock::AdvisoryLock(const QSqlDatabase& d, AdvisoryLockKey key, bool held)
    : m_db(d)
    , m_key(key)
    , m_held(held)
{}

// Doesn't wait: if another session has the lock, the object comes back with m_held false and its
// release sends nothing.
AdvisoryLock AdvisoryLock::tryLock(const QSqlDatabase& d, AdvisoryLockKey key)
{
    QSqlQuery q = lockStatement(d, "pg_try_advisory_lock", key);
    return AdvisoryLock(d, key, q.next() && q.value(0).toBool());
}

// The source gives up its claim, so the lock is released once, by the new object.
AdvisoryLock::AdvisoryLock(AdvisoryLock&& other) noexcept
    : m_db(other.m_db)
    , m_key(other.m_key)
    , m_held(std::exchange(other.m_held, false))
{}

AdvisoryLock::~AdvisoryLock()
{
    try {
        release();
    } catch (const DbError&) {
        // a connection that cannot unlock has lost the lock with its session
    }
}

void AdvisoryLock::release()
{
    if (m_held) {
        // Cleared before the statement, so a failed unlock isn't repeated by the destructor.
        m_held = false;
        lockStatement(m_db, "pg_advisory_unlock", m_key);
    }
}

// Accepts a name or schema.name in unaccented letters, digits and underscores, not starting with a
// digit. "szamla" and "public.szamla" pass; "a.b.c" and "x;y" throw with state 42602, invalid
// name.
QString plainName(const QString& name)
{
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    const QString n = name.trimmed();
    if (!ok.match(n).hasMatch()) {
        throw DbError(QStringLiteral("érvénytelen név: ") + name, QStringLiteral("42602"));
    }
    return n;
}

// A line holding just GO closes a batch, so a script has to end with one. The lines a, b, GO, c,
// GO give two batches, a with b and then c.
QStringList scriptBatches(const QStringList& lines)
{
    QStringList batches;
    QString batch;
    for (const QString& line : lines) {
        if (line.trimmed() == QLatin1String("GO")) {
            batches << batch;
            batch.clear();
        } else {
            batch += line + QStringLiteral("\r\n");
        }
    }
    return batches;
}

bool ScriptFuttatas(const QSqlDatabase& d, const QStringList& lines, bool inTransaction, QString* error)
{
    try {
        // Declared inside the try block, so a failing batch rolls everything back before the
        // handler runs. Without a transaction, the batches that already ran stay in force.
        std::optional<Transaction> tx;
        if (inTransaction) {
            tx.emplace(d);
        }
        for (const QString& batch : scriptBatches(lines)) {
            if (batch.trimmed().isEmpty()) {
                continue;
            }
            execText(d, batch);
        }
        if (tx) {
            tx->commit();
        }
        return true;
    } catch (const DbError& e) {
        if (error) {
            *error = e.text();
        }
        return false;
    }
}

// Counts ordinary and partitioned tables of the current schema, not views. A failed query also
// answers false.
bool TablaLetezik(const QSqlDatabase& d, const QString& table)
{
    if (table.trimmed().isEmpty()) {
        return false;
    }
    try {
        // Unquoted names fold to lower case, as every table of the program is created.
        const QVariant v = scalar(d,
                                  QStringLiteral("select count(*) from pg_catalog.pg_class c "
                                                 "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                                                 "where c.relname = lower(?) and c.relkind in ('r','p') "
                                                 "and n.nspname = current_schema()"),
                                  {table.trimmed()});
        return v.toInt() > 0;
    } catch (const DbError&) {
        return false;
    }
}

// Unlike TablaLetezik this finds the columns of views too, and it takes the names untrimmed.
bool MezoLetezik(const QSqlDatabase& d, const QString& table, const QString& column)
{
    try {
        const QVariant v = scalar(d,
                                  QStringLiteral("select count(*) from information_schema.columns "
                                                 "where table_schema = current_schema() and table_name = lower(?) "
                                                 "and column_name = lower(?)"),
                                  {table, column});
        return v.toInt() > 0;
    } catch (const DbError&) {
        return false;
    }
}

// The length of a text column or else the numeric precision: varchar(40) gives 40, numeric(12,2)
// gives 12, and an integer gives 32 because its precision is counted in bits.
int MezoHossz(const QSqlDatabase& d, const QString& table, const QString& column)
{
    try {
        const QVariant v = scalar(d,
                                  QStringLiteral("select coalesce(character_maximum_length, numeric_precision) "
                                                 "from information_schema.columns "
                                                 "where table_schema = current_schema() and table_name = lower(?) "
                                                 "and column_name = lower(?)"),
                                  {table, column});
        // An invalid value means there is no such column; a null one means a type without a limit,
        // such as text. Both give -1.
        if (!v.isValid() || v.isNull()) {
            return -1;
        }
        return v.toInt();
    } catch (const DbError&) {
        return -1;
    }
}

// Spares its own session. True means that the statement ran, not that there was a session to end.
bool AdatbazisKapcsolatokBontasa(const QSqlDatabase& d, const QString& database)
{
    try {
        exec(d,
             QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                            "where datname = ? and pid <> pg_backend_pid()"),
             {database});
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// A quote inside the name is doubled, so a"b becomes "a""b". Quoted names keep their case.
QString quoteIdentifier(const QString& name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// Compares the name exactly, without folding case, to match the quoted names used for creating and
// dropping.
bool databaseExists(const QSqlDatabase& server, const QString& database)
{
    return scalar(server, QStringLiteral("select count(*) from pg_database where datname = ?"), {database}).toInt() > 0;
}

// template0 is needed because the server refuses an encoding or locale that differs from any other
// template's. The statement can't run inside a transaction.
void createDatabase(const QSqlDatabase& server, const QString& database)
{
    execText(server,
             QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                            "ICU_LOCALE 'hu-HU' LOCALE 'C.UTF-8'")
                 .arg(quoteIdentifier(database)));
}

// FORCE ends other sessions in the database. The server connection has to be to a different one,
// since the current database can't be dropped, and no transaction may be open.
void dropDatabase(const QSqlDatabase& server, const QString& database)
{
    execText(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdentifier(database)));
}

} // namespace db
