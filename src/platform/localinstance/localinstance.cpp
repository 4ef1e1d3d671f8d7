#include "localinstance.h"

#include "process/process.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

LocalInstance::LocalInstance(const QString& baseFolder, const QString& instanceName)
    : m_base(baseFolder)
    , m_name(instanceName.isEmpty() ? QStringLiteral("DEFAULT") : instanceName)
{}

QString LocalInstance::defaultBaseFolder()
{
    const QString configured = Settings::read(false, QString(), QStringLiteral("Adatmappa"), QString()).trimmed();
    if (!configured.isEmpty()) {
        return configured;
    }
    if (geteuid() == 0) {
        return QStringLiteral("/var/lib/stelvarodnik");
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/KALVORINTA/Stelvarodnik");
}

QString LocalInstance::serverBinFolder()
{
    const QString env = qEnvironmentVariable("STELVARODNIK_PG_BINDIR");
    if (!env.isEmpty()) {
        return env;
    }
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    int bestVersion = -1;
    for (const QString& v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const int n = v.toInt();
        if (n > bestVersion && QFileInfo::exists(root.filePath(v + QStringLiteral("/bin/initdb")))) {
            bestVersion = n;
            best = root.filePath(v + QStringLiteral("/bin"));
        }
    }
    return best;
}

QString LocalInstance::instanceFolder() const
{
    return m_base + u'/' + m_name;
}

QString LocalInstance::dataFolder() const
{
    return instanceFolder() + QStringLiteral("/data");
}

bool LocalInstance::runningAsRoot() const
{
    return geteuid() == 0;
}

bool LocalInstance::exists() const
{
    return QFileInfo::exists(dataFolder() + QStringLiteral("/PG_VERSION"));
}

int LocalInstance::run(
    const QString& program, const QStringList& args, int timeoutSeconds, QString* output, int keepOpen) const
{
    const QString bin = serverBinFolder();
    if (bin.isEmpty()) {
        if (output) {
            *output = QStringLiteral("PostgreSQL server programs not found");
        }
        return -1;
    }
    // As root the program itself becomes postgres in the new process, so that the server
    // program is its own child and ends with it (a helper such as runuser would stay
    // between them and leave it running).
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    if (runningAsRoot()) {
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            if (output) {
                *output = QStringLiteral("the postgres account does not exist");
            }
            return -1;
        }
        uid = pw->pw_uid;
        gid = pw->pw_gid;
        int count = 32;
        groups.resize(size_t(count));
        if (::getgrouplist(pw->pw_name, gid, groups.data(), &count) < 0) {
            groups.resize(size_t(count));
            ::getgrouplist(pw->pw_name, gid, groups.data(), &count);
        }
        groups.resize(size_t(std::max(count, 0)));
    }
    const bool asPostgres = runningAsRoot();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(QDir::tempPath());
    if (asPostgres) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QDir::tempPath());
        env.insert(QStringLiteral("USER"), QStringLiteral("postgres"));
        env.insert(QStringLiteral("LOGNAME"), QStringLiteral("postgres"));
        p.setProcessEnvironment(env);
    }
    endsWithParent(p, [asPostgres, uid, gid, groups, keepOpen] {
        if (keepOpen >= 0) {
            const int flags = ::fcntl(keepOpen, F_GETFD);
            if (flags >= 0) {
                ::fcntl(keepOpen, F_SETFD, flags & ~FD_CLOEXEC);
            }
        }
        if (asPostgres
            && (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(126);
        }
    });
    p.start(bin + u'/' + program, args);
    if (!p.waitForStarted(10000)) {
        if (output) {
            *output = p.errorString();
        }
        return -1;
    }
    QDeadlineTimer deadline(qint64(timeoutSeconds) * 1000);
    while (!p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning) {
            break;
        }
        QCoreApplication::processEvents();
        if (deadline.hasExpired()) {
            p.kill();
            p.waitForFinished(2000);
            if (output) {
                *output = QStringLiteral("%1: time-out").arg(program);
            }
            return -1;
        }
    }
    if (output) {
        *output = QString::fromLocal8Bit(p.readAll());
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

namespace {

// Removes a file when it goes out of scope, on every way out (return, failure, exception).
class FileRemover
{
public:
    explicit FileRemover(QString path)
        : m_path(std::move(path))
    {}
    ~FileRemover() { QFile::remove(m_path); }
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;

private:
    QString m_path;
};

// Removes a folder when it goes out of scope unless it was kept.
class FolderRemover
{
public:
    explicit FolderRemover(QString path)
        : m_path(std::move(path))
    {}
    ~FolderRemover()
    {
        if (!m_kept) {
            QDir(m_path).removeRecursively();
        }
    }
    FolderRemover(const FolderRemover&) = delete;
    FolderRemover& operator=(const FolderRemover&) = delete;
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

bool fail(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
    return false;
}

// The lock of a create: an flock on a file of the instance folder. initdb inherits the
// descriptor (and so do the server processes it starts), so the lock is held as long as any
// of them lives: a program that dies during initdb does not hand the folder to the next
// one while the old initdb is still writing in it.
class CreateLock
{
public:
    explicit CreateLock(QString path)
        : m_path(std::move(path))
    {}
    ~CreateLock() { release(); }
    CreateLock(const CreateLock&) = delete;
    CreateLock& operator=(const CreateLock&) = delete;

    bool tryLock(int timeoutSeconds)
    {
        const QByteArray name = QFile::encodeName(m_path);
        QDeadlineTimer deadline(qint64(timeoutSeconds) * 1000);
        for (;;) {
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                return false;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                // The holder before removed the file when it was done: lock the new one.
                struct stat held
                {};
                struct stat now
                {};
                if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &now) == 0 && held.st_ino == now.st_ino
                    && held.st_dev == now.st_dev) {
                    m_fd = fd;
                    return true;
                }
                ::close(fd);
                continue;
            }
            ::close(fd);
            if (deadline.hasExpired()) {
                return false;
            }
            ::usleep(100 * 1000);
        }
    }

    int descriptor() const { return m_fd; }

    void release()
    {
        if (m_fd >= 0) {
            ::unlink(QFile::encodeName(m_path).constData());
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    QString m_path;
    int m_fd = -1;
};

// The superuser's password for initdb, in a file that only its owner may read from the
// first byte on.
bool writePasswordFile(const QString& path, const QString& password, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fail(error, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QByteArray text = password.toUtf8() + '\n';
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (!written) {
        return fail(error, QStringLiteral("%1: write failed").arg(path));
    }
    return true;
}

// Makes a rename inside the folder survive a power cut.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString LocalInstance::passwordFile() const
{
    return instanceFolder() + QStringLiteral("/.pw");
}

QString LocalInstance::newDataFolder() const
{
    return instanceFolder() + QStringLiteral("/data.new");
}

void LocalInstance::removeLeftoverPasswordFile() const
{
    QFile::remove(passwordFile());
}

bool LocalInstance::create(const QString& superUser, const QString& password, QString* error)
{
    if (exists()) {
        return true;
    }
    if (!QDir().mkpath(instanceFolder())) {
        return fail(error, QStringLiteral("%1: the folder cannot be created").arg(instanceFolder()));
    }
    // Two programs starting at once on this computer: the second waits for the first's
    // initdb and then finds the cluster made. The lock of a program that died is taken over.
    CreateLock lock(instanceFolder() + QStringLiteral("/create.lock"));
    if (!lock.tryLock(600)) {
        return fail(error, QStringLiteral("%1: another program is creating the cluster").arg(instanceFolder()));
    }
    if (exists()) {
        return true;
    }
    // What an interrupted create left behind: the password in clear, a half-made cluster
    // (initdb writes PG_VERSION early) and, from older versions, a data folder without it.
    removeLeftoverPasswordFile();
    QDir(newDataFolder()).removeRecursively();
    if (QFileInfo::exists(dataFolder())) {
        QDir(dataFolder()).removeRecursively();
    }

    if (!writePasswordFile(passwordFile(), password, error)) {
        return false;
    }
    const FileRemover removePassword(passwordFile());
    FolderRemover removeNewData(newDataFolder());
    if (runningAsRoot()) {
        QProcess::execute(QStringLiteral("chown"),
                          {QStringLiteral("-R"), QStringLiteral("postgres:"), instanceFolder()});
        QFile::setPermissions(instanceFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
    }
    // The cluster is made aside and moved into place only once initdb has finished whole,
    // so that a data folder with PG_VERSION always holds a complete cluster.
    QString out;
    const int rc = run(QStringLiteral("initdb"),
                       {QStringLiteral("-D"),
                        newDataFolder(),
                        QStringLiteral("-U"),
                        superUser,
                        QStringLiteral("--pwfile=") + passwordFile(),
                        QStringLiteral("--auth-local=scram-sha-256"),
                        QStringLiteral("--auth-host=scram-sha-256"),
                        QStringLiteral("-E"),
                        QStringLiteral("UTF8"),
                        QStringLiteral("--locale=C.UTF-8")},
                       300,
                       &out,
                       lock.descriptor());
    if (rc != 0) {
        return fail(error, out.isEmpty() ? QStringLiteral("initdb failed") : out);
    }
    if (!QFileInfo::exists(newDataFolder() + QStringLiteral("/PG_VERSION"))) {
        return fail(error, QStringLiteral("initdb made no cluster in %1").arg(newDataFolder()));
    }
    if (::rename(QFile::encodeName(newDataFolder()).constData(), QFile::encodeName(dataFolder()).constData()) != 0) {
        return fail(error, QStringLiteral("%1: %2").arg(dataFolder(), QString::fromLocal8Bit(std::strerror(errno))));
    }
    removeNewData.keep();
    syncFolder(instanceFolder());
    return true;
}

bool LocalInstance::isRunning() const
{
    if (!exists()) {
        return false;
    }
    // A program killed during its first start may have left the superuser's password in clear.
    removeLeftoverPasswordFile();
    return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder(), QStringLiteral("status")}, 30, nullptr)
           == 0;
}

bool LocalInstance::start(int timeoutSeconds, QString* error)
{
    if (isRunning()) {
        return true;
    }
    QString out;
    const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses=''").arg(socketFolder()).arg(port());
    const int rc = run(QStringLiteral("pg_ctl"),
                       {QStringLiteral("-D"),
                        dataFolder(),
                        QStringLiteral("-l"),
                        instanceFolder() + QStringLiteral("/server.log"),
                        QStringLiteral("-w"),
                        QStringLiteral("-t"),
                        QString::number(timeoutSeconds),
                        QStringLiteral("-o"),
                        options,
                        QStringLiteral("start")},
                       timeoutSeconds + 10,
                       &out);
    if (rc != 0 && error) {
        *error = out;
    }
    return rc == 0;
}

bool LocalInstance::stop(int timeoutSeconds)
{
    if (!exists()) {
        return true;
    }
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"),
                dataFolder(),
                QStringLiteral("-m"),
                QStringLiteral("fast"),
                QStringLiteral("-w"),
                QStringLiteral("-t"),
                QString::number(timeoutSeconds),
                QStringLiteral("stop")},
               timeoutSeconds + 10,
               nullptr)
           == 0;
}

} // namespace platform
