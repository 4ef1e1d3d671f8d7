#pragma once

class TMainForm;

// Closing the main window: the confirmation, the automatic backup and the reminder of an
// overdue backup. The connections close with the data module when the program ends.
namespace kilepes {

// True when the window may close.
bool FormCloseQuery(TMainForm* main);
// Registers the automatic backup of the current company under launchers::Automatamentes.
void registerAutomatamentes();

} // namespace kilepes
