#include "process/process.h"
#include "report.h"
#include "taxpost.h"
#include "warningbox.h"

#include <QStringList>

int main(int argc, char** argv)
{
    platform::disableCoreDumps();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    transferprograms::setApplicationTitle(QStringLiteral("NAV adatküldés"));
    transferprograms::setWarningBox(&transferprograms::showWarningBox);
    QString caFile;
#ifdef TRANSFERPROGRAMS_TEST_TRUST
    // Only the builds made for the tests trust another authority than the system's roots.
    caFile = qEnvironmentVariable("TRANSFERPROGRAMS_TEST_CAFILE");
#endif
    return transferprograms::runTaxpost(arguments, caFile);
}
