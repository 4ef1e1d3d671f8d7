/*
 * Finds the INI file for the user or the machine, reads single values from it and builds the proxy
 * settings from the per-user one. The files are only read here, and each call looks up the path
 * and opens the file anew.
 */
#include "proxysettings.h"

#include "secrets/secrets.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace transferprograms {

QString taxpostIniPath(bool perUser)
{
    const QString env = qEnvironmentVariable(perUser ? "TAXPOST_USER_INI" : "TAXPOST_MACHINE_INI");
    // A variable set to an empty text counts as not set.
    if (!env.isEmpty()) {
        return env;
    }
    if (!perUser) {
        return QStringLiteral("/etc/TAXPOST/taxpost.ini");
    }
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/TAXPOST/taxpost.ini");
}

QString GetRegFuggo(bool perUser, const QString& subkey, const QString& valueName, const QString& defaultValue)
{
    const QString path = taxpostIniPath(perUser);
    if (!QFileInfo(path).isFile()) {
        return defaultValue;
    }
    QString section = subkey;
    while (section.endsWith(u'\\')) {
        section.chop(1);
    }
    // QSettings separates groups with "/", so the subkey "Proxy\" and the value "Proxy Port"
    // become the key "Proxy/Proxy Port".
    section.replace(u'\\', u'/');
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(section.isEmpty() ? valueName : section + u'/' + valueName);
    return value.isValid() ? value.toString() : defaultValue;
}

ProxySettings readProxySettings()
{
    ProxySettings proxy;
    const auto read = [](const char* name, const char* defaultValue) {
        return GetRegFuggo(true, QStringLiteral("Proxy\\"), QLatin1String(name), QLatin1String(defaultValue));
    };
    const QString host = read("Proxy Server", "").trimmed();
    // Without a host nothing else is read, and used() stays false.
    if (host.isEmpty()) {
        return proxy;
    }
    proxy.host = host;
    bool ok = false;
    const int port = read("Proxy Port", "0").trimmed().toInt(&ok);
    // A port outside 0 to 65535 stops the reading as well: 70000 leaves port 0 and no user name. A
    // missing port reads as "0" and goes on.
    if (!ok || port < 0 || port > 65535) {
        return proxy;
    }
    proxy.port = port;
    proxy.userName = read("Proxy Username", "");
    // The folder passed along is that of the INI file in use, so it follows TAXPOST_USER_INI.
    proxy.password =
        platform::unprotectSecret(read("Proxy Password", ""), QFileInfo(taxpostIniPath(true)).absolutePath());
    // Only the exact text "1" turns this on; "true" or " 1" leaves it off.
    proxy.basicAuth = read("Basic Auth", "0") == QLatin1String("1");
    return proxy;
}

} // namespace transferprograms
