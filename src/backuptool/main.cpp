#include "serverbackup.h"
#include "versioninfo/versioninfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>

STELVARODNIK_VERSION_BLOCK("KALVORINTA szerver mentés", "kvserverbackup", "kvserverbackup")

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The same names as the main program, so both find the same default backup folder.
    QCoreApplication::setApplicationName(QStringLiteral("KALVORINTA Stelvarodnik"));
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        QTextStream(stdout) << backuptool::usageText() << Qt::endl;
        return 0;
    }
    const backuptool::Parameterek p = backuptool::parseArguments(arguments);
    if (!p.start) {
        return 0;
    }
    backuptool::Job job(p);
    const bool ok = job.run();
    if (p.errorLog) {
        job.writeErrorLog(QDateTime::currentDateTime());
    }
    // A scheduler sees the failed run by its code.
    return ok ? 0 : 1;
}
