#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace core {

// The installation step, "stelvarodnik --telepites [<program folder>] [options]": records
// the program folder and points this computer at its database server, so that nobody edits
// the settings file by hand. The password is never an argument (others could read it in
// the process list): --jelszo reads it from standard input.
struct TelepitesiParameterek
{
    QString programUtvonal;
    QString adatforras;  // "--adatforras <host>\<instance or port>"
    QString felhasznalo; // "--felhasznalo <login>"
    bool jelszo = false; // "--jelszo"
    bool tanusitvanyMegadva = false;
    QString tanusitvany; // "--tanusitvany <root certificate>"; an empty value removes it
    QString csoport;     // "--csoport <group>": the workstation's users who may read the settings
    QString hiba;        // the arguments could not be read
};

// The arguments after "--telepites".
TelepitesiParameterek TelepitesiArgumentumok(const QStringList& arguments);
QString TelepitesHasznalat();

// Writes the settings: the password (read first, so that a missing one changes nothing)
// stored protected, the data source, the login and the root certificate; the settings
// folder shared with the group when one is named; a password an older installation left
// in clear protected. When the server was named, one connection tells whether the
// settings work. Returns the exit code: 0 done, 1 a setting could not be written, 2 bad
// arguments or no password, 3 written but the server could not be reached with them.
int Telepites(const TelepitesiParameterek& p,
              const std::function<QString()>& readPassword,
              QTextStream& out,
              QTextStream& err);

// One line of standard input; on a terminal after the prompt (on stderr), not echoed.
QString JelszoBekeres(const QString& prompt);

} // namespace core
