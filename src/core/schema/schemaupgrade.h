#pragma once

#include "db/db.h"

#include <QSqlDatabase>
#include <QString>

namespace platform {
class StatusLine;
}
struct Session;

namespace schema {

// Brings one company database to the program's build: creates the missing tables, adds
// the columns older databases lack, seeds the code tables and the VAT return lines of
// every return year, applies the data fixes of older builds, makes sure the secondary
// indexes exist and records the program's build ("Build" in BEALLITASOK) last.
//
// connection        the company database (its owner role: citext is created in it when missing)
// label             progress line for the step being run; may be nullptr
// AlapadatFeltoltes true at company entry and for a new company that is not copied from
//                   another one; false leaves the user-editable code tables (VAT keys,
//                   payment methods, postal codes, cash desks and banks, posting titles)
//                   unseeded, so that the copy can fill them
// s                 the session values it needs: ProgramVerzio (the build and the refusal
//                   message) and ProgramUtvonal (the folder of "irsz.dat")
//
// Returns true when every step succeeded. A failing step has shown its warning
// (messages()) and the later steps are skipped; a database of a newer build is refused
// unchanged. Before it runs, the routines of the higher libraries must be registered
// (hooks.h). Two sessions checking the same database are serialised on the server; the
// second one finds the work done.
bool CegesAdatbazisEllenorzes(const QSqlDatabase& connection,
                              platform::StatusLine* label,
                              bool AlapadatFeltoltes,
                              const Session& s);

// The advisory lock that serialises the check of one company database ("KV", 1).
inline constexpr db::AdvisoryLockKey upgradeLock = db::AdvisoryLockKey::pair(0x4B56, 1);
} // namespace schema
