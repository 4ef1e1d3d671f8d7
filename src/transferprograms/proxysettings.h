#pragma once

#include <QString>

namespace transferprograms {

// The settings of the transfer programs stand in for the registry key Software\TAXPOST:
// a per-user INI file (TAXPOST_USER_INI, else ~/.config/TAXPOST/taxpost.ini) and a
// machine-wide one (TAXPOST_MACHINE_INI, else /etc/TAXPOST/taxpost.ini), with the
// subkey as section. Nothing of the system writes them; they are set by hand or by an
// installer.
QString taxpostIniPath(bool perUser);

// GetRegFuggo: read-only; a missing file, section or value gives the default. A trailing
// "\" of the subkey is dropped.
QString GetRegFuggo(bool perUser, const QString& subkey, const QString& valueName, const QString& defaultValue);

struct ProxySettings
{
    QString host; // no proxy when empty
    int port = 0; // 0: the proxy's default port (1080)
    QString userName;
    QString password;
    bool basicAuth = false;

    bool used() const { return !host.isEmpty(); }
};

// Section "Proxy" of the per-user file. A port that is not a number stops the reading
// there: the host stays, everything after it keeps its default. "Proxy Password" is kept
// in protected form (platform secrets, key beside the file); a value in clear still works.
ProxySettings readProxySettings();

} // namespace transferprograms
