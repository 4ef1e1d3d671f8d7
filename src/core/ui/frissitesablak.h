#pragma once

#include "frissites.h"

class QWidget;

// The update check as the program runs it: pullvane from the program folder, web
// addresses through the desktop, the verified installer started detached, then the end.
core::FrissitesFuttatas frissitesFuttatas();

// PopupVerzio: the version menu at the mouse, opened by a click on the version value.
void PopupVerzio(QWidget* parent);

// Registers the version menu with the main window.
void registerVerzioMenu();
