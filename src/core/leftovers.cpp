/*
 * Gives temporary folders and work databases names that say where they belong, and later removes
 * the ones left behind. A folder name carries the computer and the process id, so the cleanup can
 * ask whether that process still runs. A database name ends in a six-digit number that also makes
 * its advisory lock key, and a database whose lock cannot be had is left alone. The database
 * cleanup can run in a background thread, where requests arriving during a pass are merged into
 * one further pass.
 */
#include "leftovers.h"

#include "connections.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace core {

namespace {

// The computer's name as a part of a folder name: no "-", which separates the parts.
QString computerPart()
{
    QString host = QSysInfo::machineHostName();
    for (QChar& c : host) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.') {
            c = u'_';
        }
    }
    return host.isEmpty() ? QStringLiteral("gep") : host;
}

bool processRuns(qint64 pid)
{
    // Signal 0 sends nothing and just tests for the process; EPERM means it exists but may not be
    // signalled by this user. Ids of 0 or less are excluded because kill() takes them as process
    // groups.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

WorkFolder::WorkFolder(const QString& parent, const QString& kind)
{
    const QString tmpl =
        QDir(parent).filePath(kind + u'-' + computerPart() + u'-' + QString::number(QCoreApplication::applicationPid())
                              + QStringLiteral("-XXXXXX"));
    QByteArray name = QFile::encodeName(tmpl);
    if (::mkdtemp(name.data())) {
        m_path = QFile::decodeName(name);
    } else {
        m_error = QString::fromLocal8Bit(strerror(errno));
    }
}

WorkFolder::~WorkFolder()
{
    if (!m_path.isEmpty()) {
        QDir(m_path).removeRecursively();
    }
}

QString WorkFolder::filePath(const QString& name) const
{
    return QDir(m_path).filePath(name);
}

void removeLeftoverWorkFolders(const QString& parent, const QString& kind)
{
    const QDir dir(parent);
    const QString here = computerPart();
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo& fi :
         dir.entryInfoList({kind + QStringLiteral("-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (fi.isSymLink()) {
            continue;
        }
        // A name such as "vt-gep-4711-aB3xYz" gives four parts: kind, computer, process id and
        // random characters. A kind containing "-" would give more, and its folders would never be
        // removed.
        const QStringList parts = fi.fileName().split(u'-');
        if (parts.size() != 4 || parts[0] != kind) {
            continue;
        }
        bool ok = false;
        const qint64 pid = parts[2].toLongLong(&ok);
        if (!ok) {
            continue;
        }
        // A process id can be checked on its own computer alone; for a folder made on another one,
        // a last change more than a day ago decides.
        const bool gone = parts[1] == here ? !processRuns(pid) : fi.lastModified() < dayAgo;
        if (gone) {
            QDir(fi.filePath()).removeRecursively();
        }
    }
}

WorkDatabase newWorkDatabase(const QString& base, const QString& tag)
{
    WorkDatabase w;
    w.number = qint32(QRandomGenerator::global()->bounded(100000, 1000000));
    // Names stay within PostgreSQL's 63 characters.
    w.name = base.left(48) + u'_' + tag + QString::number(w.number);
    return w;
}

std::optional<qint32> workDatabaseNumber(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^(.+)_(vt|regi|atvetel)([0-9]{6})$"));
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QString base = m.captured(1);
    // Keeps databases that merely end alike from being dropped. The cut to 48 must match the one
    // in newWorkDatabase, or a longer system database name would not be recognised.
    const bool ours = base.startsWith(QLatin1String("kv_qv_")) || base == RendszerAdatbazisNev().left(48);
    if (!ours) {
        return std::nullopt;
    }
    return qint32(m.captured(3).toInt());
}

db::AdvisoryLockKey workDatabaseLock(qint32 number)
{
    return db::AdvisoryLockKey::pair(0x4B57, number);
}

void dropLeftoverWorkDatabases(const QSqlDatabase& server)
{
    QStringList names;
    try {
        QSqlQuery q = db::exec(server,
                               QStringLiteral("select datname from pg_database where datname ~ "
                                              "'_(vt|regi|atvetel)[0-9]{6}$' order by datname"));
        while (q.next()) {
            names << q.value(0).toString();
        }
    } catch (const db::DbError&) {
        return;
    }
    for (const QString& name : names) {
        const std::optional<qint32> number = workDatabaseNumber(name);
        if (!number) {
            continue;
        }
        try {
            // A number locked elsewhere is passed over. The try stands inside the loop so that one
            // failed drop does not keep the remaining names from their turn.
            db::AdvisoryLock lock = db::AdvisoryLock::tryLock(server, workDatabaseLock(*number));
            if (lock.held()) {
                db::dropDatabase(server, name);
            }
        } catch (const db::DbError&) {
        }
    }
}

namespace {

class LaterDrops
{
public:
    ~LaterDrops() { wait(); }

    void request(const db::ConnectionParams& server)
    {
        std::unique_lock l(m_mutex);
        m_server = server;
        m_server.database = QStringLiteral("postgres");
        if (m_running) {
            // The running thread makes one more pass with the server stored last; as this is a
            // flag and not a count, ten requests during a pass still cause one.
            m_again = true;
            return;
        }
        if (m_thread.joinable()) {
            // With m_running false the old thread has already given up the mutex, so joining here
            // cannot deadlock; assigning over a joinable std::thread would terminate the program.
            m_thread.join();
        }
        // Done before the program's end takes Qt down under the thread's feet.
        if (!m_waitAtExit && QCoreApplication::instance()) {
            m_waitAtExit = true;
            qAddPostRoutine(&waitForLeftoverDrops);
        }
        m_running = true;
        m_thread = std::thread([this] { work(); });
    }

    void wait()
    {
        std::unique_lock l(m_mutex);
        m_done.wait(l, [this] { return !m_running; });
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    void work()
    {
        std::unique_lock l(m_mutex);
        do {
            // Cleared under the same lock that copies the server, so a request made after the
            // unlock sets it again and is not lost.
            m_again = false;
            const db::ConnectionParams p = m_server;
            l.unlock();
            const QString name = QStringLiteral("kv_maradektorles_") + QString::number(++m_runs);
            if (db::openConnection(name, p)) {
                try {
                    // One program of the site drops at a time: every drop makes the server
                    // take a checkpoint, and several at once only slow each other.
                    const db::AdvisoryLock one(db::connection(name), laterDropsLock);
                    dropLeftoverWorkDatabases(db::connection(name));
                } catch (const db::DbError&) {
                }
            }
            db::removeConnection(name);
            l.lock();
        } while (m_again);
        m_running = false;
        m_done.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::thread m_thread;
    db::ConnectionParams m_server;
    bool m_running = false;
    bool m_again = false;
    bool m_waitAtExit = false;
    int m_runs = 0;
};

LaterDrops& laterDrops()
{
    static LaterDrops d;
    return d;
}

} // namespace

void dropLeftoverWorkDatabasesLater(const db::ConnectionParams& server)
{
    laterDrops().request(server);
}

void waitForLeftoverDrops()
{
    laterDrops().wait();
}

} // namespace core
