#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <utility>

namespace common {

// Machine-wide (perUser false) and per-user settings, all strings.
QString RegBeallitasOlvas(bool perUser, const QString& section, const QString& valueName, const QString& defaultValue);
bool RegBeallitasIr(bool perUser, const QString& section, const QString& valueName, const QString& value);

// Company settings, rows of BEALLITASOK in the company database. A NULL value reads as
// the empty text; a missing row gives the default.
QString CegBeallitasOlvas(const QString& key, const QString& defaultValue);
QString CegBeallitasOlvas(const QSqlDatabase& company, const QString& key, const QString& defaultValue);
// Writes one key; a failure shows "A beállítást (<key>) nem sikerült elmenteni!" and returns false.
bool CegBeallitasIr(const QString& key, const QString& value);
bool CegBeallitasIr(const QSqlDatabase& company, const QString& key, const QString& value);
// Writes the keys in their order in one transaction: all of them or, after the same
// message for the key that failed, none.
bool CegBeallitasokIr(const QSqlDatabase& company, const QList<std::pair<QString, QString>>& values);

// A secret of the machine-wide or per-user store, kept there in protected form. A value an
// older installation stored in clear reads as it stands.
QString RegTitokOlvas(bool perUser, const QString& section, const QString& valueName, const QString& defaultValue);
bool RegTitokIr(bool perUser, const QString& section, const QString& valueName, const QString& value);
// A secret found in clear in the file that takes this store's writes is stored protected
// in its place at once. One held by a file the program may not write (the administrator's
// under /etc, seen by a user) is left to the administrator. True when nothing is left in
// clear where the program can mend it.
bool RegTitokVedelem(bool perUser, const QString& section, const QString& valueName);

} // namespace common
