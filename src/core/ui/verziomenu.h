#pragma once

#include "frissites.h"
#include "startup.h"

class QMenu;
class QWidget;

// The version menu of the main window and the update check at start-up.
namespace verziomenu {

// The check's outside effects in the running program: the desktop's browser, the
// installer started on its own, the program's end.
core::FrissitesKornyezet kornyezet();

// PopupVerzio: the menu as it is before it opens (which switch of each pair it shows).
QMenu* PopupVerzio(QWidget* parent);

// Registers the menu under launchers::VerzioMenu (before the main window exists).
void registerLauncher();
// The start-up check as hooks.updateCheck.
void setUpdateCheck(core::StartupHooks& hooks);

} // namespace verziomenu
