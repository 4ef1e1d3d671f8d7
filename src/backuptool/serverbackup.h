#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The job of kvserverbackup: for each program of the product table that is installed here,
// the system database and every company database backed up into the automatic-backup
// folder, in the main program's format and under its automatic names, then pruned.
namespace backuptool {

struct Termek
{
    QString registryKey;
    QString prefix;      // of the database names and the backup files
    QString programFile; // in the program folder, its version read from it
    QString programType; // into the information file
    QString displayName; // into the information file and every log line
};
const QList<Termek>& termekTabla();

struct Parameterek
{
    bool start = false;
    bool skip = false;
    bool errorLog = false;
    QString sqlUser;
    QString sqlPass;
    QString sqlPassFile; // a file readable by its owner only, holding the password
    bool sqlPassGiven = false;
};
// The switches, compared upper-cased; the values after "-SQLUSER:" and "-SQLPASS:" keep
// their case and any further colon. Other parameters are ignored.
Parameterek parseArguments(const QStringList& arguments);

QString usageText();

class Job
{
public:
    explicit Job(const Parameterek& p);
    // Runs every row; true when nothing failed.
    bool run();
    // The collected log lines (with -ERRORLOG only those are kept).
    const QStringList& logLines() const { return m_log; }
    int failures() const { return m_failures; }
    // "kvserverbackup_errorlog_<date>_<time>.txt" in the working folder, lines ended by CR LF.
    void writeErrorLog(const QDateTime& now) const;

private:
    void row(const Termek& t);
    // A failure makes the run end with a non-zero code; a notice does not.
    void log(const Termek& t, const QString& message, bool failure = true);

    Parameterek m_p;
    QStringList m_log;
    int m_failures = 0;
    bool m_stopped = false; // a refusal that ends the whole run
};

} // namespace backuptool
