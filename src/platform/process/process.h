#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

#include <chrono>
#include <functional>
#include <utility>

namespace platform {

// How a run of a helper program (taxpost, pullvane) ended. The callers judge the work by
// the files the helper leaves behind; this only tells whether it ran and ended by itself.
struct ProcessResult
{
    enum class Outcome {
        Finished,      // ended by itself; exitCode holds its code
        FailedToStart, // missing, not executable, or could not be started
        TimedOut,      // still running when the bound ran out: it was killed
        Crashed,       // ended by a signal
        Interrupted,   // the program is quitting: the helper was killed
    };
    Outcome outcome = Outcome::FailedToStart;
    int exitCode = -1;
    QString errorText;        // why it did not start, or what the wait saw
    QByteArray standardError; // what the helper wrote there (its own messages), cut at 64 KiB

    bool finished() const { return outcome == Outcome::Finished; }
};

// The seam through which every helper program is started. The arguments are handed over
// as they are, one element per argument: no quoting of paths or addresses is needed (nor
// wanted: quotes would end up inside the values).
class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;
    // Starts the program without a window and with no input, and waits until it ends or
    // the bound runs out. While waiting, the event loop keeps turning (user input, timers,
    // repaints), so the windows stay responsive; callers disable their own window or show
    // the progress window meanwhile. A helper left over when the bound runs out, or when
    // the program is quitting, is killed.
    virtual ProcessResult
    run(const QString& program, const QStringList& arguments, std::chrono::milliseconds bound) = 0;
    // The same with variables added to the helper's environment: what must not show in the
    // process list (a password file's path) goes here instead of the arguments. A stand-in
    // that does not care about the environment need not override it.
    virtual ProcessResult runWithEnvironment(const QString& program,
                                             const QStringList& arguments,
                                             std::chrono::milliseconds bound,
                                             const QList<std::pair<QString, QString>>& environment)
    {
        Q_UNUSED(environment);
        return run(program, arguments, bound);
    }
    // The same, and the helper gets these open descriptors of the program under the same
    // numbers (a password in memory that it reads as /proc/self/fd/<n>). A stand-in may
    // ignore them.
    virtual ProcessResult runInheriting(const QString& program,
                                        const QStringList& arguments,
                                        std::chrono::milliseconds bound,
                                        const QList<std::pair<QString, QString>>& environment,
                                        const QList<int>& descriptors)
    {
        Q_UNUSED(descriptors);
        return runWithEnvironment(program, arguments, bound, environment);
    }
    // Starts a program that the user works in (the form-filling program) and does not wait
    // for it: it gets workingFolder as its current folder and lives on after this program
    // ends. The arguments go over as they are, no shell in between. FailedToStart (with
    // the reason) when it could not be started, else Finished with exit code 0.
    virtual ProcessResult
    startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder);
};

// A bound of zero (or less) waits as long as the helper runs: a database dump takes as long
// as the data needs.
inline constexpr std::chrono::milliseconds noWaitBound{0};

// The runner in force (the real one until a test installs another).
ProcessRunner& processRunner();
// Installs the next runner; returns the one it replaces (nullptr restores the real one).
ProcessRunner* setProcessRunner(ProcessRunner* next);

// Bounds for waiting on the transfer programs: each gives up by itself within its overall
// limit (taxpost 120 s, pullvane 600 s) and still writes its files; the margin covers
// its start and end.
inline constexpr std::chrono::milliseconds taxpostWaitBound{150'000};
inline constexpr std::chrono::milliseconds pullvaneWaitBound{630'000};

// The transfer programs live in the "SSL" folder under the program folder
// (ProgramUtvonal): "<programFolder>/SSL/<name>".
QString transferProgramPath(const QString& programFolder, const QString& name);

// The helper ends with the program: when the program dies (killed too), the system kills
// the helper, so nothing it started goes on writing behind its back. inChild runs in the
// new process first (async-signal-safe calls only: a change of user, a descriptor kept
// open), since a change of user would clear the setting again.
void endsWithParent(QProcess& process, std::function<void()> inChild = {});

// The program holds the database password and the technical user's keys in its memory, so
// it writes no core dump and cannot be read through /proc or a debugger by its user. Called
// first thing in main(); false when the system refused either step.
bool disableCoreDumps();

} // namespace platform
