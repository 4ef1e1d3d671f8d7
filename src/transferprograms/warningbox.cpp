/*
 * Looks for a display in the environment before building a QApplication, because Qt ends the
 * process when it cannot open one. The application lives only as long as its one box, so no other
 * QApplication may exist when showWarningBox is called.
 */
#include "warningbox.h"

#include <QApplication>
#include <QMessageBox>

namespace transferprograms {
namespace {

QString g_title;

bool displayAvailable()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal"))) {
        return false;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

void setApplicationTitle(const QString& title)
{
    g_title = title;
}

bool showWarningBox(const QString& caption, const QString& text)
{
    if (!displayAvailable()) {
        return false;
    }
    // QApplication keeps references to these, so they must outlive it.
    static int argc = 1;
    static char name[] = "transfer";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(g_title);
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
    box.exec();
    return true;
}

} // namespace transferprograms
