#include "process/process.h"
#include "pullvane.h"
#include "report.h"
#include "warningbox.h"

#include <QStringList>

#include <cstdlib>
#include <cstring>

namespace {

// Anyone on the machine can read a program's command line; the credentials of AUTH are
// blanked there as soon as they have been read. PULLVANE_AUTH (readable by the owner only)
// is the better way to pass them; it is blanked too.
void blankValue(char* nameValue)
{
    if (char* colon = std::strchr(nameValue, ':')) {
        std::memset(colon + 1, 'x', std::strlen(colon + 1));
    }
}

void blankEnvironmentValue(const char* name)
{
    if (char* value = std::getenv(name)) {
        std::memset(value, 'x', std::strlen(value));
    }
}

} // namespace

int main(int argc, char** argv)
{
    platform::disableCoreDumps();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        arguments.append(argument);
        if (argument.section(u':', 0, 0).compare(QLatin1String("AUTH"), Qt::CaseInsensitive) == 0
            && argument.contains(u':')) {
            blankValue(argv[i]);
        }
    }
    const QString environmentAuth = qEnvironmentVariable("PULLVANE_AUTH");
    blankEnvironmentValue("PULLVANE_AUTH");

    transferprograms::setApplicationTitle(QStringLiteral("Letöltés folyamatban"));
    transferprograms::setWarningBox(&transferprograms::showWarningBox);
    QString caFile;
#ifdef TRANSFERPROGRAMS_TEST_TRUST
    // Only the builds made for the tests trust another authority than the system's roots.
    caFile = qEnvironmentVariable("TRANSFERPROGRAMS_TEST_CAFILE");
#endif
    return transferprograms::runPullvane(arguments, environmentAuth, caFile);
}
