#pragma once

#include <QString>

namespace platform {

// The two stores that stand in for the registry: a machine-wide INI file (HKLM) and a
// per-user INI file (HKCU), each with the registry's sections and value names; every
// value is a string. STELVARODNIK_MACHINE_INI and STELVARODNIK_USER_INI override the paths.
//
// The machine-wide file lives under /etc. A user other than root who may not write it
// keeps the machine-wide values in a file of their own (perUserMachineIniPath()): writes
// go there, and a value it does not hold is read from the file under /etc.
class Settings
{
public:
    // Where machine-wide values are written.
    static QString machineIniPath();
    static QString userIniPath();
    static QString systemMachineIniPath();
    static QString perUserMachineIniPath();
    // Points the file under /etc elsewhere (tests); an empty path restores it.
    static void setSystemMachineIniPath(const QString& path);

    // RegBeallitasOlvas: never creates anything; a missing section or value gives the default.
    static QString read(bool perUser, const QString& section, const QString& valueName, const QString& defaultValue);
    // RegBeallitasIr: false when the file cannot be written; the old value then stays.
    static bool write(bool perUser, const QString& section, const QString& valueName, const QString& value);
    static bool contains(bool perUser, const QString& section, const QString& valueName);
    static bool remove(bool perUser, const QString& section, const QString& valueName);

    // The program folder: "Program útvonala" as the installation recorded it, else the
    // folder of the running program (a build keeps the program's data files beside it).
    static QString programFolder();

    // The folder that holds the store's file (where its secret key lives too).
    static QString folderOf(bool perUser);
};

} // namespace platform
