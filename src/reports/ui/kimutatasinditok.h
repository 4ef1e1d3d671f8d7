#pragma once

// Registers the report entries of the main window (launchers.h): the cash-flow list, the
// annual summary and the income statement.
void registerKimutatasok();
