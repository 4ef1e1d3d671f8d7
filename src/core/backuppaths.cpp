#include "backuppaths.h"

#include <QStandardPaths>

namespace core {

QString automatamentesAlapUtvonal()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Automatikus mentés");
}

} // namespace core
