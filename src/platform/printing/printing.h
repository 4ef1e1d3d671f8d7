#pragma once

// The printer seam. Windows never talk to QPrinter or CUPS themselves: they hand a laid-out
// document and the job's settings to the service in force. The program uses the system's
// printers; tests install a StandInPrinters (standinprinter.h) that writes every job to a PDF.

#include "report/document.h"

#include <QPageRanges>
#include <QPrinter>
#include <QString>
#include <QStringList>

namespace printing {

// Name under which dialogs and settings mean "the system's default" (Windows' word,
// kept in the stored settings).
inline const QString defaultName = QStringLiteral("Default");

struct JobSettings
{
    QString printerName = defaultName; // a vanished printer prints on the default one
    QString tray = defaultName;
    int copies = 1;
    bool collate = true;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPageRanges pages; // empty: all
};

class PrinterService
{
public:
    virtual ~PrinterService() = default;
    // Installed print queues (never a "Screen" device); empty when none is installed.
    virtual QStringList printerNames() const = 0;
    virtual QString defaultPrinterName() const = 0;
    // Input trays of a printer by name, as the driver names them.
    virtual QStringList trays(const QString& printerName) const = 0;
    // Prints one job; false when the system refused or failed it (nothing then counts as printed).
    virtual bool print(const report::Document& document, const JobSettings& settings) = 0;

    bool hasPrinter() const { return !printerNames().isEmpty(); }
    // The queue a job goes to: the name when it is installed, else the default.
    QString resolve(const QString& printerName) const;
};

// The service in force; the system's printers unless a test installed another.
PrinterService& printers();
// Installs the next service; returns the one it replaces (nullptr restores the system's).
PrinterService* setPrinterService(PrinterService* next);

// The system's printers: queues from QPrinterInfo, trays and submission through CUPS, so
// a tray chosen by name reaches the driver ("InputSlot"/"media-source").
class SystemPrinters final : public PrinterService
{
public:
    QStringList printerNames() const override;
    QString defaultPrinterName() const override;
    QStringList trays(const QString& printerName) const override;
    bool print(const report::Document& document, const JobSettings& settings) override;
};

} // namespace printing
