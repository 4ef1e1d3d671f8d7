#pragma once

#include <QString>
#include <QStringList>

// Running the transfer program for one request.
namespace onlineinvoice {

class TransferRunner
{
public:
    enum class Outcome { Finished, FailedToStart, TimedOut };
    virtual ~TransferRunner() = default;
    // Starts the program hidden and waits for it to end, at most timeoutMs, while the event
    // loop keeps turning; a program still running at the bound is killed.
    virtual Outcome run(const QString& program, const QStringList& arguments, int timeoutMs) = 0;
};

// The runner of the program (a child process).
TransferRunner& processTransferRunner();

} // namespace onlineinvoice
