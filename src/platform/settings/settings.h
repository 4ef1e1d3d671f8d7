#pragma once

#include <QString>

namespace platform {

// The two stores that stand in for the registry: a machine-wide INI file (HKLM) and a
// per-user INI file (HKCU), each with the registry's sections and value names; every
// value is a string. STELVARODNIK_MACHINE_INI and STELVARODNIK_USER_INI override the paths.
class Settings
{
public:
    static QString machineIniPath();
    static QString userIniPath();

    // RegBeallitasOlvas: never creates anything; a missing section or value gives the default.
    static QString read(bool perUser, const QString& section, const QString& valueName, const QString& defaultValue);
    // RegBeallitasIr: false when the file cannot be written; the old value then stays.
    static bool write(bool perUser, const QString& section, const QString& valueName, const QString& value);
    static bool contains(bool perUser, const QString& section, const QString& valueName);
    static bool remove(bool perUser, const QString& section, const QString& valueName);

    // The folder that holds the store's file (where its secret key lives too).
    static QString folderOf(bool perUser);
};

} // namespace platform
