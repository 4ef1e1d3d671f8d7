/*
 * Puts itself in force as the printer service for as long as the object lives, and turns each job
 * into a PDF and a record in m_jobs. The destructor puts back the service found at construction,
 * so nested objects must be destroyed in reverse order.
 */
#include "standinprinter.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace printing {

StandInPrinters::StandInPrinters(const QString& folder, QStringList names, QMap<QString, QStringList> trays)
    : m_folder(folder)
    , m_names(std::move(names))
    , m_trays(std::move(trays))
{
    QDir().mkpath(folder);
    m_previous = setPrinterService(this);
}

StandInPrinters::~StandInPrinters()
{
    setPrinterService(m_previous);
}

bool StandInPrinters::print(const report::Document& document, const JobSettings& settings)
{
    if (m_failing || m_names.isEmpty()) {
        return false;
    }
    Job job;
    job.settings = settings;
    job.printer = resolve(settings.printerName);
    // The number comes from the recorded jobs, so a failed write does not use one up: after two
    // successes the next file is job3.pdf.
    job.pdf = QDir(m_folder).filePath(u"job%1.pdf"_s.arg(m_jobs.size() + 1));
    if (!document.writePdf(job.pdf, settings.pages)) {
        return false;
    }
    for (int i = 1; i <= document.pageCount(); ++i) {
        job.pageCount += settings.pages.isEmpty() || settings.pages.contains(i);
    }
    m_jobs.append(job);
    return true;
}

} // namespace printing
