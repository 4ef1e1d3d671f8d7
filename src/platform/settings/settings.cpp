#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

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

// The value as the program sees it: the user's own machine file first, then the system one.
QVariant lookUp(bool perUser, const QString& section, const QString& valueName)
{
    const QString key = keyOf(section, valueName);
    if (perUser) {
        return valueIn(Settings::userIniPath(), key);
    }
    const MachineStore store = machineStore();
    const QVariant own = valueIn(store.file, key);
    return own.isValid() ? own : valueIn(store.below, key);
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
    QSettings s(path, QSettings::IniFormat);
    s.setValue(keyOf(section, valueName), value);
    s.sync();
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
    return s.status() == QSettings::NoError;
}

} // namespace platform
