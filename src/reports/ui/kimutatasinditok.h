#pragma once

// Registers the report entries of the main window (launchers.h): the cash-flow list, the
// annual summary, the account-assignment lines, the two summary lists, the income statement
// and the two partner turnovers.
void registerKimutatasok();
