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
    // The file under /etc when it is there but this user may not read it (not in its
    // group); empty otherwise.
    static QString unreadableSystemFile();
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
    // The file a value is read from (the user's own machine file or the one under /etc);
    // empty when no file holds it.
    static QString sourceOf(bool perUser, const QString& section, const QString& valueName);

    // The machine-wide files hold the database password: every write leaves them, and the
    // key beside them, readable by their owner only; in a folder shared with a group (its
    // set-group-ID bit on) by that group too. A file that did not exist is made so before
    // anything is written into it.
    static void restrictMachineFiles(const QString& iniPath);
    // Shares the folder of the machine-wide file with the group (the workstation's users):
    // the folder becomes the group's with its set-group-ID bit, and the files in it readable
    // by the group. False with the reason when the group is unknown or may not be given.
    static bool shareWithGroup(const QString& group, QString* error);
};

} // namespace platform
