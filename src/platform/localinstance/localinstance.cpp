#include "localinstance.h"

#include "settings/settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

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

int LocalInstance::run(const QString& program, const QStringList& args, int timeoutSeconds, QString* output) const
{
    const QString bin = serverBinFolder();
    if (bin.isEmpty()) {
        if (output) {
            *output = QStringLiteral("PostgreSQL server programs not found");
        }
        return -1;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(QDir::tempPath());
    const QString exe = bin + u'/' + program;
    if (runningAsRoot()) {
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), exe} + args);
    } else {
        p.start(exe, args);
    }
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

bool LocalInstance::create(const QString& superUser, const QString& password, QString* error)
{
    if (exists()) {
        return true;
    }
    QDir().mkpath(instanceFolder());
    // A cluster whose initdb broke off leaves a data folder that initdb refuses; it holds nothing yet.
    if (QFileInfo::exists(dataFolder())) {
        QDir(dataFolder()).removeRecursively();
    }
    const QString pwFile = instanceFolder() + QStringLiteral("/.pw");
    {
        QFile f(pwFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (error) {
                *error = f.errorString();
            }
            return false;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(password.toUtf8() + '\n');
    }
    if (runningAsRoot()) {
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:"), instanceFolder()});
        QFile::setPermissions(instanceFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
    }
    QString out;
    const int rc = run(QStringLiteral("initdb"),
                       {QStringLiteral("-D"),
                        dataFolder(),
                        QStringLiteral("-U"),
                        superUser,
                        QStringLiteral("--pwfile=") + pwFile,
                        QStringLiteral("--auth-local=scram-sha-256"),
                        QStringLiteral("--auth-host=scram-sha-256"),
                        QStringLiteral("-E"),
                        QStringLiteral("UTF8"),
                        QStringLiteral("--locale=C.UTF-8")},
                       300,
                       &out);
    QFile::remove(pwFile);
    if (rc != 0) {
        if (error) {
            *error = out;
        }
        QDir(dataFolder()).removeRecursively();
        return false;
    }
    return true;
}

bool LocalInstance::isRunning() const
{
    if (!exists()) {
        return false;
    }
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
