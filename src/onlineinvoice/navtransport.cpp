/*
 * Runs a child process and waits for it in a nested event loop, which either the end of the
 * process or a single-shot timer leaves. The exit code is not reported, so Finished also covers a
 * program that crashed or failed.
 */
#include "navtransport.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace onlineinvoice {
namespace {

class ProcessTransferRunner final : public TransferRunner
{
public:
    Outcome run(const QString& program, const QStringList& arguments, int timeoutMs) override
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With its output discarded, the child cannot stall on a pipe that nobody reads.
        p.setStandardOutputFile(QProcess::nullDevice());
        QEventLoop loop;
        QTimer bound;
        bound.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) {
                loop.quit();
            }
        });
        QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        p.start(program, arguments);
        if (!p.waitForStarted(10000)) {
            return Outcome::FailedToStart;
        }
        bound.start(timeoutMs);
        // A short run may have ended during waitForStarted; its finished signal is then already
        // spent, and the loop would turn until the timer fires.
        if (p.state() != QProcess::NotRunning) {
            loop.exec();
        }
        // A program that ended just as the timer fired still counts as finished.
        if (timedOut && p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
            return Outcome::TimedOut;
        }
        return Outcome::Finished;
    }
};

} // namespace

TransferRunner& processTransferRunner()
{
    static ProcessTransferRunner runner;
    return runner;
}

} // namespace onlineinvoice
