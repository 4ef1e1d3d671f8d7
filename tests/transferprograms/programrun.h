#pragma once

#include "process/process.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// Runs a transfer program through the main program's own process service, with no
// display (so no box waits for a click) and the test authority trusted by the test builds.
inline platform::ProcessResult runProgram(const QString& program, const QStringList& arguments, const QString& caFile)
{
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("TRANSFERPROGRAMS_TEST_CAFILE", caFile.toLocal8Bit());
    return platform::processRunner().run(program, arguments, std::chrono::seconds(120));
}

struct MeasuredRun
{
    int exitCode = -1; // -1: it did not end by itself
    long peakKiB = 0;  // the most resident memory it held
};

// As runProgram, but waits on the program itself to learn its peak memory.
inline MeasuredRun runMeasured(const QString& program, const QStringList& arguments, const QString& caFile)
{
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("TRANSFERPROGRAMS_TEST_CAFILE", caFile.toLocal8Bit());
    QList<QByteArray> args{QFile::encodeName(program)};
    for (const QString& a : arguments) {
        args.append(a.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    MeasuredRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv.front(), nullptr, nullptr, argv.data(), environ) != 0) {
        return run;
    }
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.peakKiB = usage.ru_maxrss;
    return run;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
