#pragma once

#include "process/process.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Runs a transfer program through the main program's own process service, with no
// display (so no box waits for a click) and the test authority trusted by the test builds.
inline platform::ProcessResult runProgram(const QString& program, const QStringList& arguments, const QString& caFile)
{
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("TRANSFERPROGRAMS_TEST_CAFILE", caFile.toLocal8Bit());
    return platform::processRunner().run(program, arguments, std::chrono::seconds(120));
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
