#pragma once

#include <QSqlDatabase>
#include <QString>

namespace platform {
class StatusLine;
}
struct Session;

namespace core {

// Opens one database of the program on the named connection and creates it when it does
// not exist yet (UTF-8, Hungarian collation, citext), after settling the SQL password of a
// machine that has never connected. True when the connection is open and the accent test
// passed. The session's password may change (the first-connection sequence). A failure
// names the server's reason; a database whose creation failed half-way is dropped again.
// createdHere tells whether this call made the database (its caller may drop it again when
// what goes into it fails).
bool AdatbazisMegnyitasVagyLetrehozas(const QString& connectionName,
                                      const QString& database,
                                      platform::StatusLine* label,
                                      Session& s,
                                      bool* createdHere = nullptr);

bool EkezetVizsgalat(const QSqlDatabase& conn);

// The installation's two fallback passwords (machine settings, protected form).
QString AlapJelszo();
QString TartalekJelszo();

} // namespace core
