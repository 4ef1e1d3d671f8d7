#pragma once

class TMainForm;

// Closing the main window: the confirmation, the automatic backup and the reminder of an
// overdue backup, then the clean-up.
namespace kilepes {

// True when the window may close.
bool FormCloseQuery(TMainForm* main);
// Closes the program's database connections.
void FormClose();

// Registers the automatic backup of the current company under launchers::Automatamentes.
void registerAutomatamentes();

} // namespace kilepes
