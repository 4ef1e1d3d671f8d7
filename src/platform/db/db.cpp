#include "db.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <optional>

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
    return m_sqlState.startsWith(QLatin1String("08")) || m_sqlState.startsWith(QLatin1String("57P"))
           || m_sqlState.isEmpty();
}

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) {
        t = e.driverText().trimmed();
    }
    return t;
}

namespace {

QString connectOptions(const ConnectionParams& p)
{
    QStringList o;
    o << QStringLiteral("connect_timeout=%1").arg(p.connectTimeoutSeconds);
    if (!p.applicationName.isEmpty()) {
        QString app = p.applicationName;
        app.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
        o << QStringLiteral("application_name=") + app;
    }
    return o.join(u';');
}

} // namespace

bool openConnection(const QString& name, const ConnectionParams& params, QSqlError* err)
{
    QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                  : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    d.close();
    d.setHostName(params.host);
    d.setPort(params.port);
    d.setUserName(params.user);
    d.setPassword(params.password);
    d.setDatabaseName(params.database);
    d.setConnectOptions(connectOptions(params));
    const bool ok = d.open();
    if (!ok && err) {
        *err = d.lastError();
    }
    if (ok) {
        QSqlQuery q(d);
        q.exec(QStringLiteral("set DateStyle = 'ISO, YMD'"));
        q.exec(QStringLiteral("set client_min_messages = warning"));
    }
    return ok;
}

void closeConnection(const QString& name)
{
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
    }
}

void removeConnection(const QString& name)
{
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase connection(const QString& name)
{
    return QSqlDatabase::database(name, false);
}

void execOrThrow(QSqlQuery& q)
{
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        throw DbError(errorText(e), e.nativeErrorCode(), q.lastQuery());
    }
}

QSqlQuery exec(const QSqlDatabase& d, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(d);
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

QVariant scalar(const QSqlDatabase& d, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = exec(d, sql, values);
    if (q.next()) {
        return q.value(0);
    }
    return {};
}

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
    if (m_open) {
        m_db.rollback();
    }
}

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

int MezoHossz(const QSqlDatabase& d, const QString& table, const QString& column)
{
    try {
        const QVariant v = scalar(d,
                                  QStringLiteral("select coalesce(character_maximum_length, numeric_precision) "
                                                 "from information_schema.columns "
                                                 "where table_schema = current_schema() and table_name = lower(?) "
                                                 "and column_name = lower(?)"),
                                  {table, column});
        if (!v.isValid() || v.isNull()) {
            return -1;
        }
        return v.toInt();
    } catch (const DbError&) {
        return -1;
    }
}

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

QString quoteIdentifier(const QString& name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

bool databaseExists(const QSqlDatabase& server, const QString& database)
{
    return scalar(server, QStringLiteral("select count(*) from pg_database where datname = ?"), {database}).toInt() > 0;
}

void createDatabase(const QSqlDatabase& server, const QString& database)
{
    execText(server,
             QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                            "ICU_LOCALE 'hu-HU' LOCALE 'C.UTF-8'")
                 .arg(quoteIdentifier(database)));
}

void dropDatabase(const QSqlDatabase& server, const QString& database)
{
    execText(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdentifier(database)));
}

} // namespace db
