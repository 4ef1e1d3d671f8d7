/*
 * Runs helper programs while the event loop keeps turning, and reports how each run ended. The
 * three run methods funnel into runInheriting(), which starts the process, waits in a local loop
 * for its end, a failed start, the bound or a quit, and then sorts out which of these happened.
 * startDetached() launches without waiting. processRunner() gives the runner in force, and
 * endsWithParent() ties a child's life to this program.
 */
#include "process.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <vector>

namespace platform {
namespace {

constexpr qsizetype maxStandardError = 64 * 1024;

class QProcessRunner final : public ProcessRunner
{
public:
    ProcessResult run(const QString& program, const QStringList& arguments, std::chrono::milliseconds bound) override
    {
        return runWithEnvironment(program, arguments, bound, {});
    }

    ProcessResult runWithEnvironment(const QString& program,
                                     const QStringList& arguments,
                                     std::chrono::milliseconds bound,
                                     const QList<std::pair<QString, QString>>& environment) override
    {
        return runInheriting(program, arguments, bound, environment, {});
    }

    ProcessResult runInheriting(const QString& program,
                                const QStringList& arguments,
                                std::chrono::milliseconds bound,
                                const QList<std::pair<QString, QString>>& environment,
                                const QList<int>& descriptors) override
    {
        ProcessResult result;
        QProcess process;
        // Copied before the process is started, so the code in the child just walks memory that is
        // already there.
        const std::vector<int> keep(descriptors.begin(), descriptors.end());
        endsWithParent(process, [keep] {
            for (const int fd : keep) {
                // Clearing close-on-exec lets the descriptor survive into the helper. This happens
                // in the child, so the program's own flags stay as they were; a descriptor that is
                // not open gives -1 and is skipped.
                const int flags = ::fcntl(fd, F_GETFD);
                if (flags >= 0) {
                    ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
                }
            }
        });
        if (!environment.isEmpty()) {
            // Starting from the system environment keeps variables such as PATH; an added variable
            // replaces one of the same name.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const auto& [name, value] : environment) {
                env.insert(name, value);
            }
            process.setProcessEnvironment(env);
        }
        process.setProgram(program);
        process.setArguments(arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setProcessChannelMode(QProcess::SeparateChannels);

        // Declared after process and therefore destroyed before it. The lambdas below use loop as
        // their context, so they are disconnected before process goes away and cannot touch dead
        // locals.
        QEventLoop loop;
        bool startFailed = false;

        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                startFailed = true;
                loop.quit();
            }
        });
        QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
            // The pipe is read even when the cap is reached, since a full pipe would block the
            // helper. With 60 KiB held, a 10 KiB chunk adds its first 4 KiB.
            const QByteArray chunk = process.readAllStandardError();
            if (result.standardError.size() < maxStandardError) {
                result.standardError.append(chunk.left(maxStandardError - result.standardError.size()));
            }
        });
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);

        process.start(QIODevice::ReadOnly);
        // A program that cannot be found fails at once; one that cannot be executed or
        // ends quickly is reported by the loop.
        const bool bounded = bound.count() > 0;
        // start() may already have reported the failure, when there was no running loop for quit()
        // to end. Entering the loop then would wait for the whole bound, or without end when there
        // is none.
        if (!startFailed && process.state() != QProcess::NotRunning) {
            if (bounded) {
                timer.start(bound);
            }
            loop.exec(QEventLoop::AllEvents);
        }
        // The loop also ends when the program quits (QCoreApplication::exit ends every loop).
        const bool interrupted = !bounded || timer.isActive();
        // The timer is read before it is stopped: still active means the bound had not run out, so
        // a helper that is still running was left by a quit and not by a timeout.
        timer.stop();

        if (startFailed) {
            result.outcome = ProcessResult::Outcome::FailedToStart;
            result.errorText = process.errorString();
            return result;
        }
        if (process.state() != QProcess::NotRunning) {
            // Bound or quit: the helper is ours, so it is stopped by its own handle.
            process.kill();
            // Waits at most five seconds for the kill to take effect.
            process.waitForFinished(5000);
            result.outcome = interrupted ? ProcessResult::Outcome::Interrupted : ProcessResult::Outcome::TimedOut;
            result.errorText = interrupted ? QStringLiteral("a program kilépése miatt leállítva")
                                           : QStringLiteral("nem fejeződött be a megadott időn belül");
            return result;
        }
        // Picks up what arrived together with the end of the process, under the same cap.
        const QByteArray rest = process.readAllStandardError();
        if (result.standardError.size() < maxStandardError) {
            result.standardError.append(rest.left(maxStandardError - result.standardError.size()));
        }
        // Checked before the exit code, which means nothing after a crash. A nonzero code still
        // counts as Finished: a helper ending with 3 gives Finished and exitCode 3.
        if (process.exitStatus() == QProcess::CrashExit) {
            result.outcome = ProcessResult::Outcome::Crashed;
            result.errorText = process.errorString();
            return result;
        }
        result.outcome = ProcessResult::Outcome::Finished;
        result.exitCode = process.exitCode();
        return result;
    }
};

QProcessRunner g_real;
ProcessRunner* g_current = nullptr;

} // namespace

// The result starts out as FailedToStart, so the early returns just add the reason. Finished here
// means that the program was launched, not that it has ended.
ProcessResult
ProcessRunner::startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    ProcessResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!QFileInfo(workingFolder).isDir()) {
        // QProcess would start it in this program's folder instead.
        result.errorText = QStringLiteral("a munkamappa nem létezik: ") + workingFolder;
        return result;
    }
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        result.errorText = process.errorString();
        return result;
    }
    result.outcome = ProcessResult::Outcome::Finished;
    result.exitCode = 0;
    return result;
}

ProcessRunner& processRunner()
{
    return g_current ? *g_current : g_real;
}

// Returns nullptr when the real runner was in force; handing that back later restores it.
ProcessRunner* setProcessRunner(ProcessRunner* next)
{
    ProcessRunner* previous = g_current;
    g_current = next;
    return previous;
}

// Joins the path without looking whether the program exists.
QString transferProgramPath(const QString& programFolder, const QString& name)
{
    return QDir(programFolder).filePath(QStringLiteral("SSL/") + name);
}

// A process has one modifier, and this call replaces an earlier one, so further work in the child
// has to come in through inChild. The kernel ties the death signal to the thread that starts the
// process, so that thread has to outlive the helper.
void endsWithParent(QProcess& process, std::function<void()> inChild)
{
    // Taken before the fork, for the child to compare with its own parent later.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, inChild = std::move(inChild)] {
        if (inChild) {
            inChild();
        }
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program died before the setting took: nothing would end this one later.
        if (::getppid() != parent) {
            ::_exit(127);
        }
    });
}

bool disableCoreDumps()
{
    // The hard limit too: the program cannot be talked into raising it again.
    const rlimit none{0, 0};
    // Both steps are tried even when the first is refused.
    const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
    const bool hidden = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && hidden;
}

} // namespace platform
