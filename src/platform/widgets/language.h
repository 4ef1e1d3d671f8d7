#pragma once

namespace platform {

// The program speaks Hungarian whatever the system's language: numbers and dates of the
// standard widgets in Hungarian, and Qt's own dialogs (file and print dialogs, the buttons
// of message boxes) from Qt's Hungarian translations. False when those translations are not
// installed (the dialogs then stay in English).
bool setHungarian();

} // namespace platform
