#pragma once

#include <QSqlDatabase>
#include <QString>

namespace platform {
class StatusLine;
}
struct Session;

// Brings one company database to the program's build (creates the missing tables, seeds,
// upgrades); true when every step succeeded, a failing step has shown its warning.
bool CegesAdatbazisEllenorzes(const QSqlDatabase& connection,
                              platform::StatusLine* label,
                              bool AlapadatFeltoltes,
                              const Session& s);
