#pragma once

#include "db/db.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The work folders and work databases of backups, restores and take-overs, named so that
// only the program's own are ever recognised, and the removal of what a program that was
// killed left of them: at the next backup, restore or start.
namespace core {

// A folder of the program's work in parent, removed with its content when it goes out of
// scope. Its name, "<kind>-<computer>-<process>-<random>", tells which program works in
// it, so that another can tell whether that program still runs.
class WorkFolder
{
public:
    WorkFolder(const QString& parent, const QString& kind);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const;
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};

// The work folders of kind in parent whose program no longer runs: of this computer when
// its process is gone, of another after a day. Errors ignored.
void removeLeftoverWorkFolders(const QString& parent, const QString& kind);

// The kinds of work folders.
inline const QString BackupWork = QStringLiteral(".kvmentes");
inline const QString RestoreWork = QStringLiteral(".kvvisszatoltes");

// A database of the program's work: the target's name (cut to fit) with "_<tag>" and six
// digits. Tags: "vt" a restore being made, "regi" a replaced database waiting for its drop,
// "atvetel" a new company's database before its row exists.
struct WorkDatabase
{
    QString name;
    qint32 number = 0;
};
WorkDatabase newWorkDatabase(const QString& base, const QString& tag);
// The number of a work database of the program; nullopt for any other name. Only names
// under the program's prefixes count (the company databases' and the system database's).
std::optional<qint32> workDatabaseNumber(const QString& name);
// The lock that a program holds, on a connection to the maintenance database, while it
// works in a work database; a database whose lock is free was left behind.
db::AdvisoryLockKey workDatabaseLock(qint32 number);

// Drops the work databases on the server (a connection to the maintenance database) that
// nobody works in. Each is dropped under its lock, so two programs never drop the same one
// and none is taken from a program that works in it. Errors ignored.
void dropLeftoverWorkDatabases(const QSqlDatabase& server);

// The drop above, on a thread and a connection of its own, so that the checkpoint a drop
// makes the server take does not hold the user. A request while one runs makes it run
// once more when it ends. One program of the server drops at a time (laterDropsLock).
void dropLeftoverWorkDatabasesLater(const db::ConnectionParams& server);
inline constexpr db::AdvisoryLockKey laterDropsLock = db::AdvisoryLockKey::pair(0x4B57, 0);
// Waits until the drops asked for so far are done (the program's end, a test).
void waitForLeftoverDrops();

} // namespace core
