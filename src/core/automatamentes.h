#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct Session;

// The automatic backup of a company at exit and at a company switch, the pruning of old
// automatic backups, and the reminder of an overdue backup. The server backup tool names
// and prunes its files by the same functions.
namespace core {

// "<folder>/automata_mentés_<prefix>_<name part>_<yyyyMMdd><ending>".
QString automataMentesFajl(
    const QString& folder, const QString& prefix, const QString& nevResz, const QDate& day, const QString& ending);

// The pruning: of the files named in the folder listing (plain names), the automatic
// backups of one database (today's counts as the first) found day by day from 1 to 365
// days back that are beyond the kept count. Nothing with a kept count of 0 or less, and
// never a file older than 365 days or of another name.
QStringList RegiMentesekTorlendok(const QStringList& listing,
                                  const QString& prefix,
                                  const QString& nevResz,
                                  const QString& ending,
                                  const QDate& today,
                                  int kept);
// Deletes the pruned files of the folder with their information files; errors ignored.
void RegiMentesekTorlese(const QString& folder,
                         const QString& prefix,
                         const QString& nevResz,
                         const QString& ending,
                         const QDate& today,
                         int kept);

// A whole number setting; text that is not one gives the default.
int egeszBeallitas(const QString& value, int defaultValue);

// This computer is the database server: its name is the server part of the data source
// (compared in upper case). Only there does the automatic backup run.
bool KiszolgaloGepen(const QString& gepNev, const QString& szerverGep);

// What became of an automatic backup: made, not due (mode 0, another machine, today's file
// there), or failed with the reason worded for the user.
struct AutomataMentesEredmeny
{
    bool kesz = false;
    QString hiba; // empty unless a backup that was due could not be made
    explicit operator bool() const { return kesz; }
};

// The automatic backup of the company: only on the database server, per the mode of
// "Automatamentés programból" (0 none, 2 every time, anything else once a day), into
// "Automatamentés útvonal" (automatamentesMappa). Shows nothing itself.
AutomataMentesEredmeny Automatamentes(const Session& s, const QSqlDatabase& sys, int cegId, const QDate& today);

// The reminder of an overdue backup at exit.
struct MentesEmlekezteto
{
    enum class Kind {
        None,
        KerdesAblak,   // question: open the companies window? (from any workstation)
        Rendszergazda, // warning: other users tell the administrator
    };
    Kind kind = Kind::None;
    QString text;
};
MentesEmlekezteto mentesEmlekezteto(const Session& s, const QSqlDatabase& sys, bool administrator, const QDate& today);

} // namespace core
