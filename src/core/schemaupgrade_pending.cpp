#include "messages/messages.h"
#include "schemaupgrade.h"

// Stands in until the company schema check is merged; the real definition replaces it.
__attribute__((weak)) bool CegesAdatbazisEllenorzes(const QSqlDatabase&, platform::StatusLine*, bool, const Session&)
{
    platform::messages().warning(QStringLiteral("A céges adatbázis ellenőrzése ebben a változatban még nem érhető el!"));
    return false;
}
