#include "backuppaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace core {

QString automatamentesAlapUtvonal()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Automatikus mentés");
}

QString automatamentesMappa(const QString& beallitas)
{
    const QString alap = automatamentesAlapUtvonal();
    const QString folder = beallitas.trimmed().isEmpty() ? alap : beallitas;
    if (QFileInfo(folder).isDir()) {
        return folder;
    }
    // The settings window stores the default as it shows it: that is still the default.
    const bool isDefault = QDir::cleanPath(folder) == QDir::cleanPath(alap);
    const bool made = isDefault ? QDir().mkpath(folder) : QDir().mkdir(folder);
    return made ? folder : QString();
}

} // namespace core
