#pragma once

// A printer for tests: it offers the names it is given, writes each job to its own PDF
// (job1.pdf, job2.pdf, ...) in a folder and remembers the job's settings, so a test reads
// what went to "paper" with pdftotext and checks copies, duplex and ranges.

#include "printing.h"

#include <QList>
#include <QMap>

namespace printing {

class StandInPrinters final : public PrinterService
{
public:
    struct Job
    {
        JobSettings settings;
        QString printer; // the queue it went to, after resolving
        QString pdf;
        int pageCount = 0;
    };

    explicit StandInPrinters(const QString& folder,
                             QStringList names = {QStringLiteral("Próba nyomtató")},
                             QMap<QString, QStringList> trays = {});
    ~StandInPrinters() override;

    QStringList printerNames() const override { return m_names; }
    QString defaultPrinterName() const override { return m_names.value(0); }
    QStringList trays(const QString& printerName) const override { return m_trays.value(printerName); }
    bool print(const report::Document& document, const JobSettings& settings) override;

    // The next jobs fail as a jammed or offline printer would.
    void setFailing(bool failing) { m_failing = failing; }
    const QList<Job>& jobs() const { return m_jobs; }

private:
    QString m_folder;
    QStringList m_names;
    QMap<QString, QStringList> m_trays;
    QList<Job> m_jobs;
    bool m_failing = false;
    PrinterService* m_previous = nullptr;
};

} // namespace printing
