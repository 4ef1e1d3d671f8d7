#pragma once

#include "mainform.h"
#include "startup.h"

// The interactive steps of start-up done by the windows: the login dialog in both modes,
// the first-company editor, company entry and the company links of the main window.
core::StartupHooks startupWindows(TMainForm* mainForm);
