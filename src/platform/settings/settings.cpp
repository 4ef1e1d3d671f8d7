#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Registry paths may end in "\" and are case-insensitive; INI groups are not, so one
// spelling is used everywhere: the section as the program writes it, without the "\".
QString keyOf(const QString& section, const QString& valueName)
{
    QString s = section;
    while (s.endsWith(u'\\')) {
        s.chop(1);
    }
    s.replace(u'\\', u'/');
    if (s.isEmpty()) {
        // Machine-wide values stand directly in the root key; QSettings keeps them in [General].
        return valueName;
    }
    return s + u'/' + valueName;
}

QString systemFileOverride;

// Where a write would land: the file itself, or the nearest folder that exists above it
// (the write creates the rest).
bool mayWrite(const QString& path)
{
    QFileInfo fi(path);
    if (fi.exists()) {
        return fi.isWritable();
    }
    QDir dir = fi.absoluteDir();
    while (!dir.exists() && !dir.isRoot()) {
        dir.setPath(QFileInfo(dir.absolutePath()).absolutePath());
    }
    return QFileInfo(dir.absolutePath()).isWritable();
}

// The machine-wide store: the file that takes the writes, and, for a user who keeps the
// values in a file of their own, the system file that is still read beneath it.
struct MachineStore
{
    QString file;
    QString below;
};

MachineStore machineStore()
{
    const QString env = qEnvironmentVariable("STELVARODNIK_MACHINE_INI");
    if (!env.isEmpty()) {
        return {env, {}};
    }
    const QString system = Settings::systemMachineIniPath();
    if (geteuid() == 0 || mayWrite(system)) {
        return {system, {}};
    }
    return {Settings::perUserMachineIniPath(), system};
}

QString pathOf(bool perUser)
{
    return perUser ? Settings::userIniPath() : machineStore().file;
}

QVariant valueIn(const QString& path, const QString& key)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return {};
    }
    return QSettings(path, QSettings::IniFormat).value(key);
}

// The value as the program sees it: the user's own machine file first, then the system
// one; source tells which file it came from.
QVariant lookUp(bool perUser, const QString& section, const QString& valueName, QString* source = nullptr)
{
    const QString key = keyOf(section, valueName);
    if (perUser) {
        const QVariant v = valueIn(Settings::userIniPath(), key);
        if (source && v.isValid()) {
            *source = Settings::userIniPath();
        }
        return v;
    }
    const MachineStore store = machineStore();
    const QVariant own = valueIn(store.file, key);
    if (own.isValid()) {
        if (source) {
            *source = store.file;
        }
        return own;
    }
    const QVariant below = valueIn(store.below, key);
    if (source && below.isValid()) {
        *source = store.below;
    }
    return below;
}

// The mode the machine files of a folder get: 0640 in a folder shared with its group, else 0600.
mode_t machineFileMode(const QString& folder, gid_t* group)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & S_ISGID) != 0) {
        *group = st.st_gid;
        return 0640;
    }
    *group = gid_t(-1);
    return 0600;
}

void restrictFile(const QString& path, mode_t mode, gid_t group)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st
    {};
    if (::stat(p.constData(), &st) != 0) {
        return;
    }
    if (group != gid_t(-1) && st.st_gid != group) {
        [[maybe_unused]] const int r = ::chown(p.constData(), uid_t(-1), group);
    }
    if ((st.st_mode & 07777) != mode) {
        ::chmod(p.constData(), mode);
    }
}

} // namespace

QString Settings::machineIniPath()
{
    return machineStore().file;
}

QString Settings::systemMachineIniPath()
{
    return systemFileOverride.isEmpty() ? QStringLiteral("/etc/KALVORINTA/Stelvarodnik.ini") : systemFileOverride;
}

QString Settings::unreadableSystemFile()
{
    if (!qEnvironmentVariable("STELVARODNIK_MACHINE_INI").isEmpty()) {
        return {};
    }
    const QString path = systemMachineIniPath();
    // Not there at all is ENOENT; a folder given to a group the user is not in, EACCES.
    if (::access(QFile::encodeName(path).constData(), R_OK) == 0) {
        return {};
    }
    return errno == EACCES ? path : QString();
}

void Settings::setSystemMachineIniPath(const QString& path)
{
    systemFileOverride = path;
}

QString Settings::perUserMachineIniPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/KALVORINTA/Stelvarodnik-gep.ini");
}

QString Settings::userIniPath()
{
    const QString env = qEnvironmentVariable("STELVARODNIK_USER_INI");
    if (!env.isEmpty()) {
        return env;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/KALVORINTA/Stelvarodnik.ini");
}

QString Settings::programFolder()
{
    QString folder = read(false, QString(), QStringLiteral("Program útvonala"), QString());
    while (folder.endsWith(u'/') || folder.endsWith(u'\\')) {
        folder.chop(1);
    }
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

QString Settings::folderOf(bool perUser)
{
    return QFileInfo(pathOf(perUser)).absolutePath();
}

QString Settings::sourceOf(bool perUser, const QString& section, const QString& valueName)
{
    QString source;
    lookUp(perUser, section, valueName, &source);
    return source;
}

void Settings::restrictMachineFiles(const QString& iniPath)
{
    const QString folder = QFileInfo(iniPath).absolutePath();
    gid_t group = gid_t(-1);
    const mode_t mode = machineFileMode(folder, &group);
    if (!QFileInfo::exists(iniPath)) {
        // Made with its mode before anything is in it; the writes keep the mode of the file.
        const int fd = ::open(QFile::encodeName(iniPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    restrictFile(iniPath, mode, group);
    restrictFile(QDir(folder).filePath(QStringLiteral("Stelvarodnik.key")), mode, group);
}

bool Settings::shareWithGroup(const QString& group, QString* error)
{
    const QString folder = folderOf(false);
    const struct group* g = ::getgrnam(group.toLocal8Bit().constData());
    if (!g) {
        *error = QStringLiteral("nincs ilyen csoport: ") + group;
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("a mappa nem hozható létre: ") + folder;
        return false;
    }
    const QByteArray f = QFile::encodeName(folder);
    if (::chown(f.constData(), uid_t(-1), g->gr_gid) != 0 || ::chmod(f.constData(), 02750) != 0) {
        *error = folder + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    restrictMachineFiles(pathOf(false));
    return true;
}

QString Settings::read(bool perUser, const QString& section, const QString& valueName, const QString& defaultValue)
{
    const QVariant v = lookUp(perUser, section, valueName);
    return v.isValid() ? v.toString() : defaultValue;
}

bool Settings::contains(bool perUser, const QString& section, const QString& valueName)
{
    return lookUp(perUser, section, valueName).isValid();
}

bool Settings::write(bool perUser, const QString& section, const QString& valueName, const QString& value)
{
    const QString path = pathOf(perUser);
    const QFileInfo fi(path);
    if (!QDir().mkpath(fi.absolutePath())) {
        return false;
    }
    if (fi.exists() ? !fi.isWritable() : !QFileInfo(fi.absolutePath()).isWritable()) {
        return false;
    }
    if (!perUser) {
        restrictMachineFiles(path);
    }
    QSettings s(path, QSettings::IniFormat);
    s.setValue(keyOf(section, valueName), value);
    s.sync();
    if (!perUser) {
        restrictMachineFiles(path);
    }
    return s.status() == QSettings::NoError;
}

bool Settings::remove(bool perUser, const QString& section, const QString& valueName)
{
    const QString path = pathOf(perUser);
    if (!QFileInfo::exists(path)) {
        return true;
    }
    if (!QFileInfo(path).isWritable()) {
        return false;
    }
    QSettings s(path, QSettings::IniFormat);
    s.remove(keyOf(section, valueName));
    s.sync();
    if (!perUser) {
        restrictMachineFiles(path);
    }
    return s.status() == QSettings::NoError;
}

} // namespace platform
