#pragma once

#include <QString>

namespace transferprograms {

// A modal warning box, only when a display is there: DISPLAY or WAYLAND_DISPLAY set and
// Qt not told to draw off screen. Kept apart so that nothing else links Qt Widgets.
bool showWarningBox(const QString& caption, const QString& text);
// The title of the program's (invisible) application window.
void setApplicationTitle(const QString& title);

} // namespace transferprograms
