#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

QString pathOf(bool perUser)
{
    return perUser ? Settings::userIniPath() : Settings::machineIniPath();
}

} // namespace

QString Settings::machineIniPath()
{
    const QString env = qEnvironmentVariable("STELVARODNIK_MACHINE_INI");
    if (!env.isEmpty()) {
        return env;
    }
    return QStringLiteral("/etc/KALVORINTA/Stelvarodnik.ini");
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

QString Settings::folderOf(bool perUser)
{
    return QFileInfo(pathOf(perUser)).absolutePath();
}

QString Settings::read(bool perUser, const QString& section, const QString& valueName, const QString& defaultValue)
{
    const QString path = pathOf(perUser);
    if (!QFileInfo::exists(path)) {
        return defaultValue;
    }
    QSettings s(path, QSettings::IniFormat);
    const QVariant v = s.value(keyOf(section, valueName));
    if (!v.isValid()) {
        return defaultValue;
    }
    return v.toString();
}

bool Settings::contains(bool perUser, const QString& section, const QString& valueName)
{
    const QString path = pathOf(perUser);
    if (!QFileInfo::exists(path)) {
        return false;
    }
    QSettings s(path, QSettings::IniFormat);
    return s.contains(keyOf(section, valueName));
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
