#pragma once

#include <QString>

namespace transferprograms {

// The exit codes. The caller judges a run by the files it left, these only tell why.
enum ExitCode : int {
    exitDone = 0,           // the answer (or download) was written
    exitTransferFailed = 1, // nothing usable came back: connection, TLS, time-out, status
    exitRefused = 2,        // the command line or the request file was refused
    exitWriteFailed = 3,    // the answer (or download) could not be written
};

// Shows a box of the caption "Figyelem"; returns false when none could be shown.
using WarningBox = bool (*)(const QString& caption, const QString& text);
void setWarningBox(WarningBox box);

// A refusal of the program's own: to standard error, and in a box when a display is there.
void warnUser(const QString& text);
// Any other failure: standard error only (nobody may be there to close a box).
void reportFailure(const QString& text);

} // namespace transferprograms
