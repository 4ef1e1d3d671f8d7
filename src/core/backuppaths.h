#pragma once

#include <QString>

namespace core {

// The default folder of the automatic backups ("Automatamentés útvonal") when the setting
// is empty: the program folder is not writable here, so it lives in the user's data folder.
// The settings window, the automatic backup and the server backup tool share it.
QString automatamentesAlapUtvonal();

} // namespace core
