#pragma once

#include "navunit.h"

// The windows of the Online Invoice client and what the program registers of it at start:
// the tax-number lookup of the partner editor and invoice entry, the tax-number check and
// the technical-user dialog of the settings window, the import window of the invoice
// registers.
void registerOnlineInvoice();

// The shared progress window with its bar hidden and the hourglass, for a lookup.
class NavProgressBusy final : public onlineinvoice::NavBusyIndicator
{
public:
    void begin(const QString& text) override;
    void end() override;
};
