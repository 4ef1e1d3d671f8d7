/*
 * Lists print queues through QPrinterInfo and submits documents to CUPS as PDF files. Both trays()
 * and print() pass the requested name through resolve() first, so an unknown name falls back to
 * the default queue in the same way for both. Callers get the service from printers(), which reads
 * the pointer that setPrinterService() swaps; that pointer does not own its object. An empty queue
 * name means that no printer is installed.
 */
#include "printing.h"

#include <QDir>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

using namespace Qt::Literals::StringLiterals;

namespace printing {

namespace {

SystemPrinters& systemPrinters()
{
    static SystemPrinters s;
    return s;
}

PrinterService* g_current = nullptr;

} // namespace

QString PrinterService::resolve(const QString& printerName) const
{
    // The two cheap tests come first, so the installed queues are listed just for a specific name.
    // The result can still be empty when there is no queue at all.
    if (printerName.isEmpty() || printerName == defaultName || !printerNames().contains(printerName)) {
        return defaultPrinterName();
    }
    return printerName;
}

PrinterService& printers()
{
    return g_current ? *g_current : systemPrinters();
}

// The returned pointer may be nullptr, meaning the system's printers were in force; passing it
// back later restores that state.
PrinterService* setPrinterService(PrinterService* next)
{
    PrinterService* previous = g_current;
    g_current = next;
    return previous;
}

QStringList SystemPrinters::printerNames() const
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.removeAll(u"Screen"_s);
    return names;
}

QString SystemPrinters::defaultPrinterName() const
{
    const QString d = QPrinterInfo::defaultPrinterName();
    // value(0) of an empty list is an empty string, which trays() and print() test for.
    return d.isEmpty() ? printerNames().value(0) : d;
}

QStringList SystemPrinters::trays(const QString& printerName) const
{
    QStringList out;
    const QByteArray name = resolve(printerName).toUtf8();
    if (name.isEmpty()) {
        return out;
    }
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cups_dest_t* dest = cupsGetDest(name.constData(), nullptr, n, dests);
    // dest points into the dests array, so the array is freed after the last use of dest.
    if (dest) {
        if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            if (ipp_attribute_t* attr = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE)) {
                for (int i = 0; i < ippGetCount(attr); ++i) {
                    // The strings belong to the attribute held by info, so they are copied before
                    // info is freed.
                    out.append(QString::fromUtf8(ippGetString(attr, i, nullptr)));
                }
            }
            cupsFreeDestInfo(info);
        }
    }
    cupsFreeDests(n, dests);
    return out;
}

bool SystemPrinters::print(const report::Document& document, const JobSettings& settings)
{
    const QString queue = resolve(settings.printerName);
    if (queue.isEmpty()) {
        return false;
    }
    // The job goes to CUPS as a PDF with its options, the one way a tray can be named.
    QTemporaryFile file(QDir::tempPath() + u"/stelvarodnik-nyomtatas-XXXXXX.pdf"_s);
    if (!file.open()) {
        return false;
    }
    // Opening created the file and fixed its unique name; writePdf() then writes to that name. The
    // file is removed when the object goes out of scope, after CUPS has taken the job.
    file.close();
    if (!document.writePdf(file.fileName(), settings.pages)) {
        return false;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    // cupsAddOption() may reallocate the array and returns the new count, so both are threaded
    // through each call. A copies value of 0 is sent as 1.
    count = cupsAddOption("copies", QByteArray::number(std::max(1, settings.copies)).constData(), count, &options);
    count = cupsAddOption("collate", settings.collate ? "true" : "false", count, &options);
    const char* sides = settings.duplex == QPrinter::DuplexShortSide  ? "two-sided-short-edge"
                        : settings.duplex == QPrinter::DuplexLongSide ? "two-sided-long-edge"
                                                                      : "one-sided";
    count = cupsAddOption("sides", sides, count, &options);
    if (!settings.tray.isEmpty() && settings.tray != defaultName) {
        const QByteArray tray = settings.tray.toUtf8();
        count = cupsAddOption("media-source", tray.constData(), count, &options);
        count = cupsAddOption("InputSlot", tray.constData(), count, &options);
    }
    // Named arrays keep the pointers valid during the call below.
    const QByteArray q = queue.toUtf8();
    const QByteArray title = document.documentName().toUtf8();
    const QByteArray path = QFile::encodeName(file.fileName());
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, q.constData(), path.constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    // CUPS returns the job number, or 0 on failure.
    return job > 0;
}

} // namespace printing
