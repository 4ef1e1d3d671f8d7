#pragma once

#include "db/db.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace platform {
class StatusLine;
}
struct Session;

namespace core {

// Date and time as the company settings keep them: days since 30 December 1899 with the
// day fraction, written with a "." (either mark is read back).
QString dateTimeText(const QDateTime& t);
double dateTimeNumber(const QDateTime& t);

// What the main window shows after an entry.
struct CompanyEntryInfo
{
    QString cegnev;
    QString felirat; // the company caption: the name, for other users followed by " (<full name>)"
    bool elsoIndulasFigyelmeztetes = false;
};

// Cegbelepes without its window: makes CegID the current company on the session's
// MainConnection (open or create, schema check, index maintenance when due) and sets the
// session's default dates and periods. A company whose take-over from another company
// broke off is entered with a warning (FelbeszakadtAtvetel). False when the entry failed
// (shown already).
bool Cegbelepes(Session& s, platform::StatusLine* label, CompanyEntryInfo* info = nullptr);

// The index maintenance of company entry: due when "Index last check" is "0" or more than
// 30 days away from the server's clock (in either direction). Two workstations are kept
// apart on the server: by a lock held while one rebuilds, and by the "Index rebuild now"
// mark, which holds others off for 5 minutes after each index started. False when the
// entry must be refused because another user's rebuild is running (shown).
bool IndexKarbantartas(const QSqlDatabase& company, platform::StatusLine* label);

// The rebuild itself: "Index last check" first, then every b-tree index of at least 100
// pages and 30 percent leaf fragmentation, most fragmented first; errors of one index are
// ignored. Returns the number of indexes listed.
int IndexOptimalizalas(const QSqlDatabase& company, platform::StatusLine* label);

// Whether the index list can be read: pgstattuple installed in the company database (the
// program tries to, which only a superuser may) and its functions open to the program's
// login. When not, says once what is missing; maintenance then stays off without error.
bool IndexBovitmenyHasznalhato(const QSqlDatabase& company);

// Held by the workstation that rebuilds the indexes of a company database ("KV", 2).
inline constexpr db::AdvisoryLockKey indexMaintenanceLock = db::AdvisoryLockKey::pair(0x4B56, 2);

// The server's local time (the clock every workstation shares).
QDateTime serverTime(const QSqlDatabase& conn);

inline const QString MasikOptimalizal =
    QStringLiteral("A programba jelenleg nem tud belépni, mert egy másik felhasználó adatbázis-optimalizálás "
                   "műveletet hajt végre!\rPróbálja meg a belépést pár perc múlva!");

} // namespace core
