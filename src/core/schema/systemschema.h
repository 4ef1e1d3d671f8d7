#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace schema {

// The create-table scripts of the system database, in the order start-up checks them.
struct SystemTable
{
    QString name;
    QStringList script; // lines with "GO" separators
};
QList<SystemTable> systemTables();

// The seed of the first user: "Rendszergazda" with an empty password.
QStringList administratorScript();

// Widens FELHASZNALOK.PASSWORD of an older system database so the protected form fits.
QStringList widenPasswordColumnScript();

} // namespace schema
