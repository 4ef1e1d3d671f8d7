#pragma once

#include <QSqlDatabase>
#include <QString>

namespace schema {

// Loads the postal codes of a "<code>|<town>" file (Windows-1250) of the program folder
// into IRSZ, in one transaction and one round trip. A file that cannot be opened shows
// "Az irányítószámokat tartalmazó fájl (<file>) megnyitása nem sikerült!". The rows get
// the ids 1, 2, ... in file order when the table was empty before.
bool IranyitoszamBetoltes(const QSqlDatabase& connection, const QString& fileName, const QString& programUtvonal);

} // namespace schema
