#include "rowstream.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QRunnable>
#include <QSqlError>
#include <QThreadPool>
#include <QWaitCondition>

namespace db {

namespace {

// A lost connection often leaves no state of its own; the recovery wants one.
QString stateOf(const QSqlError& e)
{
    return e.nativeErrorCode().isEmpty() ? QStringLiteral("08006") : e.nativeErrorCode();
}

// The worker threads of the beside readings; the pool waits for them when the program ends.
QThreadPool& besidePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        return p;
    }();
    return *pool;
}

} // namespace

struct RowStream::BesideState
{
    QMutex mutex;
    QWaitCondition changed;
    QString main;
    QString connection;
    QString snapshot;
    RowStream* owner = nullptr; // touched only on the owner's thread
    bool started = false;       // likewise
    int pid = 0;
    bool imported = false; // the snapshot is taken over (or will never be)
    bool finished = false;
    bool cancelled = false;
    bool taken = false;
    std::any result;
    std::optional<DbError> error;
};

RowStream::RowStream(const QString& mainConnection, const QString& name, Connection connection)
    : m_main(mainConnection)
    , m_name(name)
    , m_kind(connection)
{}

RowStream::~RowStream()
{
    cancel();
}

void RowStream::openOwn()
{
    QSqlError e;
    if (!openCopy(m_main, m_name, &e)) {
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(errorText(e), stateOf(e));
    }
    const QSqlDatabase d = QSqlDatabase::database(m_name, false);
    m_ownPid = scalar(d, QStringLiteral("select pg_backend_pid()")).toInt();
    execText(d, QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
}

void RowStream::closeOwn()
{
    if (m_kind != Connection::Own || !QSqlDatabase::contains(m_name)) {
        m_query.reset();
        return;
    }
    if (m_beside) {
        // The snapshot lives as long as this transaction: the worker must have taken it over.
        QMutexLocker lock(&m_beside->mutex);
        const QDeadlineTimer deadline(10000);
        while (!m_beside->imported && !m_beside->cancelled) {
            if (!m_beside->changed.wait(&m_beside->mutex, deadline)) {
                break;
            }
        }
    }
    if (m_query && m_ownPid > 0) {
        // Rows still coming: the server stops sending them, so dropping the result does not
        // read the rest of the list first.
        QSqlQuery q(QSqlDatabase::database(m_main, false));
        q.prepare(QStringLiteral("select pg_cancel_backend(?)"));
        q.addBindValue(m_ownPid);
        q.exec();
    }
    m_query.reset();
    {
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        if (d.isOpen()) {
            d.rollback(); // read-only: nothing to keep
            d.close();
        }
    }
    m_ownPid = 0;
    QSqlDatabase::removeDatabase(m_name);
}

void RowStream::start(const QString& sql, const QVariantList& values, int firstRows, Beside beside)
{
    cancel();
    ++m_generation;
    m_sql = sql;
    m_values = values;
    m_first = qMax(1, firstRows);
    m_read = 0;
    m_besideWork = std::move(beside);
    try {
        if (m_kind == Connection::Own) {
            openOwn();
        }
        if (m_besideWork) {
            m_beside = std::make_shared<BesideState>();
            m_beside->owner = this;
        }
        m_stage = Stage::First;
        run(m_sql + QStringLiteral("\nlimit ") + QString::number(m_first));
    } catch (...) {
        cancel();
        throw;
    }
}

void RowStream::startBeside(const QString& snapshot)
{
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Fa-f-]+$"));
    m_beside->started = true;
    m_beside->main = m_main;
    m_beside->connection = m_name + QStringLiteral("_beside") + QString::number(m_generation);
    // The identifier goes into the statement's text: the server names snapshots in hex digits and dashes.
    m_beside->snapshot = plain.match(snapshot).hasMatch() ? snapshot : QString();
    besidePool().start([state = m_beside, work = m_besideWork] { runBeside(state, work); });
}

void RowStream::runBeside(std::shared_ptr<BesideState> s, Beside work)
{
    std::any result;
    std::optional<DbError> error;
    {
        QSqlError e;
        if (!openCopy(s->main, s->connection, &e)) {
            error = DbError(errorText(e), stateOf(e));
        } else {
            QSqlDatabase d = QSqlDatabase::database(s->connection, false);
            try {
                const int pid = scalar(d, QStringLiteral("select pg_backend_pid()")).toInt();
                execText(d, QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
                if (!s->snapshot.isEmpty()) {
                    execText(d, QStringLiteral("SET TRANSACTION SNAPSHOT '") + s->snapshot + u'\'');
                }
                bool cancelled = false;
                {
                    QMutexLocker lock(&s->mutex);
                    s->pid = pid;
                    s->imported = true;
                    cancelled = s->cancelled;
                    s->changed.wakeAll();
                }
                if (!cancelled) {
                    result = work(d);
                }
            } catch (const DbError& x) {
                error = x;
            } catch (const std::exception& x) {
                error = DbError(QString::fromUtf8(x.what()), QString());
            }
            d.rollback();
            d.close();
        }
    }
    QSqlDatabase::removeDatabase(s->connection);
    {
        QMutexLocker lock(&s->mutex);
        s->imported = true;
        s->finished = true;
        s->result = std::move(result);
        s->error = std::move(error);
        s->changed.wakeAll();
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app,
            [s] {
                if (s->owner && !s->taken && s->owner->besideReady) {
                    s->owner->besideReady();
                }
            },
            Qt::QueuedConnection);
    }
}

void RowStream::runBesideHere()
{
    if (!m_beside || m_beside->started) {
        return;
    }
    m_beside->started = true;
    std::any result;
    std::optional<DbError> error;
    try {
        result = m_besideWork(QSqlDatabase::database(m_kind == Connection::Own ? m_name : m_main, false));
    } catch (const DbError& x) {
        error = x;
    } catch (const std::exception& x) {
        error = DbError(QString::fromUtf8(x.what()), QString());
    }
    {
        QMutexLocker lock(&m_beside->mutex);
        m_beside->imported = true;
        m_beside->finished = true;
        m_beside->result = std::move(result);
        m_beside->error = std::move(error);
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [s = m_beside] {
            if (s->owner && !s->taken && s->owner->besideReady) {
                s->owner->besideReady();
            }
        },
        Qt::QueuedConnection);
}

void RowStream::run(const QString& sql)
{
    const QString connection = m_kind == Connection::Own ? m_name : m_main;
    m_query = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection, false));
    m_query->setForwardOnly(true);
    m_query->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!m_query->prepare(sql)) {
        fail(m_query->lastError(), sql);
    }
    for (const QVariant& v : m_values) {
        m_query->addBindValue(v);
    }
    if (!m_query->exec()) {
        fail(m_query->lastError(), sql);
    }
}

void RowStream::fail(const QSqlError& e, const QString& statement)
{
    const DbError error(errorText(e), stateOf(e), statement);
    m_ownPid = 0; // the statement ended (or its backend did): nothing to stop there
    cancel();
    throw error;
}

void RowStream::finishFirst()
{
    // Ends the result, so that nothing of it is pending while the list waits for its rest.
    m_query->finish();
    m_query.reset();
    m_stage = Stage::Between;
    // More rows to come: what is read beside them starts now, at the same time as the rest,
    // in this transaction's snapshot.
    if (m_beside && m_kind == Connection::Own) {
        QString snapshot;
        try {
            snapshot =
                scalar(QSqlDatabase::database(m_name, false), QStringLiteral("select pg_export_snapshot()")).toString();
        } catch (const DbError&) {
            m_ownPid = 0;
            cancel();
            throw;
        }
        startBeside(snapshot);
    }
}

void RowStream::startRest()
{
    if (m_kind == Connection::Shared) {
        runBesideHere();
    }
    m_stage = Stage::Rest;
    run(m_sql + QStringLiteral("\noffset ") + QString::number(m_first));
}

int RowStream::fetch(int n, const RowReader& read)
{
    int count = 0;
    while (m_stage == Stage::First || m_stage == Stage::Between || m_stage == Stage::Rest) {
        if (m_stage == Stage::Between) {
            startRest();
        }
        // A shared connection is not left with a pending result between two calls.
        const bool all = m_kind == Connection::Shared && m_stage == Stage::Rest;
        if (count >= n && !all) {
            break;
        }
        if (!m_query->next()) {
            const QSqlError e = m_query->lastError();
            if (e.isValid() && e.type() != QSqlError::NoError) {
                fail(e, m_query->lastQuery());
            }
            m_query.reset();
            // The whole list came with the first rows: what is read beside it is read here,
            // on the same connection, before the list is called whole.
            runBesideHere();
            closeOwn();
            m_stage = Stage::Done;
            break;
        }
        read(*m_query);
        ++count;
        if (m_stage == Stage::First && ++m_read >= m_first) {
            finishFirst();
            if (!all) {
                break; // the first rows are shown before the rest is asked for
            }
        }
    }
    return count;
}

bool RowStream::done() const
{
    return m_stage == Stage::Done || m_stage == Stage::Idle;
}

std::optional<std::any> RowStream::besideResult(bool wait)
{
    if (!m_beside) {
        return std::nullopt;
    }
    if (wait && m_kind == Connection::Shared) {
        runBesideHere();
    }
    QMutexLocker lock(&m_beside->mutex);
    while (wait && !m_beside->finished) {
        m_beside->changed.wait(&m_beside->mutex);
    }
    if (!m_beside->finished || m_beside->taken) {
        return std::nullopt;
    }
    m_beside->taken = true;
    if (m_beside->error) {
        const DbError e = *m_beside->error;
        lock.unlock();
        cancel();
        throw e;
    }
    return std::move(m_beside->result);
}

bool RowStream::besidePending() const
{
    return m_beside && !m_beside->taken;
}

void RowStream::cancel()
{
    if (m_kind == Connection::Shared) {
        m_query.reset();
    }
    if (m_beside) {
        int pid = 0;
        {
            QMutexLocker lock(&m_beside->mutex);
            m_beside->cancelled = true;
            m_beside->owner = nullptr;
            if (!m_beside->finished) {
                pid = m_beside->pid;
            }
            m_beside->changed.wakeAll();
        }
        if (pid > 0) {
            // The worker's statement stops on the server; its error is nobody's concern any more.
            QSqlQuery q(QSqlDatabase::database(m_main, false));
            q.prepare(QStringLiteral("select pg_cancel_backend(?)"));
            q.addBindValue(pid);
            q.exec();
        }
        m_beside.reset();
    }
    closeOwn();
    m_stage = Stage::Idle;
}

} // namespace db
