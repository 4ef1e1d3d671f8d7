#pragma once

#include <QString>

namespace core {

// The default folder of the automatic backups ("Automatamentés útvonal") when the setting
// is empty: the program folder is not writable here, so it lives in the user's data folder.
// The settings window, the automatic backup and the server backup tool share it.
QString automatamentesAlapUtvonal();

// The folder of the automatic backups by the setting (empty: the default), made when it is
// missing: the default one with the folders above it, which a new installation does not
// have yet; one the user set only one level deep, as a mistyped name should not grow a
// tree. Empty when the folder neither exists nor could be made.
QString automatamentesMappa(const QString& beallitas);

} // namespace core
