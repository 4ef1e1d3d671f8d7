#pragma once

#include "backupformat.h"
#include "db/db.h"
#include "messages/messages.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

struct Session;

// Backup and restore of the system database and the company databases, shared by the
// companies window, the automatic backup and the server backup tool.
namespace core {

struct MentendoCeg
{
    int id = 0;
    QString cegnev;
    QString adatbazis;
};

// The companies in the order of the companies list (by name); one company when csakId > 0.
QList<MentendoCeg> mentendoCegek(const QSqlDatabase& sys, int csakId = 0);

// The cleaned company names of backup file names: the first 50 characters of the name
// through FajlnevTisztitas. Names that clean to the same text ("A/B", "A>B") would
// overwrite each other's files, so each of those gets "_" and its ID.
QHash<int, QString> cegFajlnevReszek(const QList<MentendoCeg>& cegek);

// What the information file says of the program that made a backup.
struct MentesProgram
{
    QString tipus = QStringLiteral("QV");
    QString neve = QStringLiteral("KALVORINTA Stelvarodnik");
    QString verzio;
};

// One backup of one database, the information file included.
struct MentesFeladat
{
    QString fajl;
    bool rendszer = false;
    QString adatbazis;  // the database backed up
    MentendoCeg ceg;    // company backups
    QStringList fajlok; // system backups: the company files of the same run, in list order
};

struct MentesEredmeny
{
    bool ok = false;
    QString hiba;         // why the backup failed, worded for the user or the log
    QString utolagosHiba; // the backup is good, but its moment could not be recorded
};

// Writes the backup and its information file. Both are prepared under temporary names and
// appear together only after the dump succeeded; on any failure the files of an earlier
// backup of that name stay as they were. The information file is written whole (no key of
// an older one survives). A company backup then records its moment in CEGEK.
// interactive: the failure texts carry the window's second lines.
MentesEredmeny egyAdatbazisMentese(const db::ConnectionParams& server,
                                   const QSqlDatabase& sys,
                                   const MentesProgram& program,
                                   const MentesFeladat& feladat,
                                   bool interactive);

// AdatbazisMentes of the companies window: the system database (Rendszer) with the list of
// the set's company files named with CegFajlUtotag, or the company cegId. Silent: nothing
// is shown, and hiba, when given, gets the reason of a failure. True when the backup file
// was made.
bool AdatbazisMentes(const Session& s,
                     const QSqlDatabase& sys,
                     const QString& FajlNev,
                     bool Rendszer,
                     const QString& CegFajlUtotag,
                     int cegId,
                     bool silent,
                     QString* hiba = nullptr);

// The name of a company file of a whole-system backup in the folder of the ".grs".
QString rendszerMentesCegFajl(const QString& cegnevResz, const QString& CegFajlUtotag);

// The whole-system backup: the system database into FajlNev, then every company of the
// list into the same folder, stopping at the first failure (shown by AdatbazisMentes).
// The progress bar, when given, advances once per company. True when all were made;
// rendszerKesz tells whether the system file was.
bool TeljesRendszerMentes(const Session& s,
                          const QSqlDatabase& sys,
                          const QString& FajlNev,
                          const QString& CegFajlUtotag,
                          const std::function<void(int done, int count)>& progress = {},
                          bool* rendszerKesz = nullptr);

// What the validation of a backup's information file found.
struct VisszatoltesAdatok
{
    bool ok = false;
    QString fajl;
    QString celAdatbazis;
    QStringList cegSorok; // [Cégek] lines ("Fajl1=..."), whole-system restores
    QString masterVerzio;
};

// The validation phase of AdatbazisVisszatoltes, in its order; the first failure is shown
// and ends it. A company restore from the window (neither flag) into a company of another
// name asks first. The names the file gives are checked: the system database only under
// the system's own name, a company only under a name of the program's pattern, and the
// [Cégek] entries only as plain file names of the folder.
VisszatoltesAdatok VisszatoltesEllenorzes(const QString& FajlNev,
                                          bool Rendszer,
                                          bool RendszerbolCeg,
                                          const QString& programVerzio,
                                          const QString& kivalasztottCegnev,
                                          const QString& kivalasztottAdatbazis);

// A database of the program's company pattern ("kv_qv_" and letters and digits).
bool cegAdatbazisNev(const QString& name);

// One database of a restore set.
struct VisszatoltesElem
{
    QString fajl;
    QString celAdatbazis;
    bool rendszer = false;
    QString masterVerzio;
    // The sessions of others in the target are ended before the swap (the current company,
    // the whole system); otherwise someone working in it makes the swap fail.
    bool masokKileptetese = true;
};

// Restores a set: every file is checked first; each goes into a new database made the
// program's way and is checked to be of its kind; then, in one transaction, every target
// is renamed aside (with the databases of visszavonando) and every new one takes its
// name; the old ones are dropped afterwards. A failure anywhere drops only the new
// databases: the old ones stay as they were. Other sessions of the targets that may be
// ended are ended just before the swap, after beforeSwap closed the program's own. The
// failure is shown.
bool visszatoltesKeszlet(const db::ConnectionParams& server,
                         const QList<VisszatoltesElem>& elemek,
                         const QStringList& visszavonando,
                         const std::function<void()>& beforeSwap,
                         platform::StatusLine* label);

// Restore of the selected company (cegId) from the window: validation, question, restore.
bool CegVisszatoltes(const Session& s,
                     const QSqlDatabase& sys,
                     const QString& FajlNev,
                     int cegId,
                     const std::function<void()>& beforeSwap);

// Whole-system restore: the ".grs" and every listed ".grm" are validated and checked before
// anything changes; then all are restored as one set. The companies of the current system
// that the backup does not hold are dropped with the old databases.
bool TeljesRendszerVisszatoltes(const Session& s,
                                const QSqlDatabase& sys,
                                const QString& FajlNev,
                                const std::function<void()>& beforeSwap,
                                platform::StatusLine* label);

} // namespace core
