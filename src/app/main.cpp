/*
 * Starts the desktop program, or, with --telepites as the first argument, runs the console
 * installation and ends with its code. The normal path first builds the application object, the
 * message service, the session and the data module, then fills the hooks and registers the
 * commands, and then calls ProgramInditas, which relies on all of them. Its result decides between
 * an end with code 1 and the event loop. Both ends keep one order: the main window is deleted, the
 * data module is closed, and pending database drops are waited for.
 */
#include "abevsortalloz.h"
#include "afacase.h"
#include "afakimutatasmeghiv.h"
#include "alkalmazas.h"
#include "beallitasfo.h"
#include "cegmentes.h"
#include "common/settings.h"
#include "connections.h"
#include "frissitesablak.h"
#include "hooks.h"
#include "jogcimek.h"
#include "jogcimekszerk.h"
#include "jogosultsagok.h"
#include "kimutatasinditok.h"
#include "konyvelesnyilvform.h"
#include "konyvelesrogzit.h"
#include "leftovers.h"
#include "mainform.h"
#include "navunit.h"
#include "onlineinvoiceui.h"
#include "partnernyilv.h"
#include "partnerszerk.h"
#include "postingprints.h"
#include "process/process.h"
#include "report/fonts.h"
#include "session.h"
#include "settings/settings.h"
#include "startup.h"
#include "startupwindows.h"
#include "statuswindow.h"
#include "szamlakiegyenlites.h"
#include "szamlanyilv.h"
#include "szamlarogzit.h"
#include "szamlaxlsimport.h"
#include "telepites.h"
#include "torzsfo.h"
#include "versioninfo/versioninfo.h"
#include "widgets/language.h"
#include "widgets/messageboxes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTextStream>

STELVARODNIK_VERSION_BLOCK("KALVORINTA Stelvarodnik", "stelvarodnik", "stelvarodnik")

namespace {

// Without its data files a new company gets no postal codes; a copy of the program that
// lacks them says how to start it so that it has them.
void checkDataFiles()
{
    // A missing irsz.dat gives a warning and no more: the start goes on, and the message names the
    // folder so that the user sees where the file was looked for.
    const QString folder = platform::Settings::programFolder();
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("irsz.dat")))) {
        platform::messages().warning(
            QStringLiteral("A program adatfájlja (irsz.dat) nem található a program mappájában (") + folder
            + QStringLiteral("). A programot a forrás mappájából így indítsa: bash scripts/run.sh"));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Comes before anything that could bring a password into memory, for the installation as well
    // as the normal start.
    platform::disableCoreDumps();
    if (argc >= 2 && QByteArray(argv[1]) == "--telepites") {
        // A QCoreApplication needs no display, so the installation also runs on a server without a
        // desktop. mid(2) leaves off the program name and --telepites itself.
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return core::Telepites(
            core::TelepitesiArgumentumok(core.arguments().mid(2)),
            [] { return core::JelszoBekeres(QStringLiteral("Az SQL bejelentkezés jelszava: ")); },
            out,
            err);
    }
    TAlkalmazas app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KALVORINTA Stelvarodnik"));
    QApplication::setApplicationDisplayName(QStringLiteral("KALVORINTA Stelvarodnik"));

    platform::setHungarian();
    // Set before checkDataFiles, which shows its warning through this service. The object lives on
    // main's stack, so the pointer stays good until main returns.
    platform::MessageBoxes boxes;
    platform::setMessageService(&boxes);
    report::installFontSubstitutions();
    checkDataFiles();

    // The session and the data module are handed on as pointers to these stack objects. They must
    // outlive the main window, which is why that is deleted by hand before main returns.
    Session s;
    setSession(&s);
    TDataModule1 dm;
    setDataModule(&dm);

    auto* splash = new StatusWindow(StatusWindow::Look::Splash);
    splash->show();
    splash->repaint();
    // The event loop does not run yet, so the splash window is drawn by hand here, before the long
    // start-up work.
    QApplication::processEvents();

    // The schema upgrade reaches these through the core's hooks.
    core::setSzamlaKiegyenlitesFrissites(&postings::SzamlaKiegyenlitesFrissites);
    core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
    core::setGetAfaCaseReason(&onlineinvoice::GetAfaCaseReason);
    core::setAfaCaseFeltolt([] {
        QStringList items;
        onlineinvoice::AfaCaseFeltolt(items);
        return items;
    });
    registerPartnerEditor();
    registerPartnerRegister();
    registerOnlineInvoice();
    registerKonyvelesRogzit();
    registerSzamlaRogzit();
    registerKonyvelesAttekintes();
    registerKimutatasok();
    registerPostingPrints();
    registerSzamlanyilv();
    registerSzamlaImport();
    registerVerzioMenu();
    registerJogosultsagok();
    registerAbevsorTalloz();
    registerAfaKimutatas();
    registerJogcimSzerkeszto();
    registerJogcimek();
    registerTorzsadatok();
    registerBeallitasok();
    cegmentes::registerCommands();

    // The main window exists while start-up runs, as start-up fills its company line and links.
    auto* mainForm = new TMainForm;
    const core::StartupHooks startupHooks = startupWindows(mainForm);
    const core::StartupResult result = core::ProgramInditas(app.arguments().mid(1), s, startupHooks, splash);
    delete splash;
    if (result == core::StartupResult::Stop) {
        delete mainForm;
        dm.closeAll();
        core::waitForLeftoverDrops();
        return 1;
    }
    mainForm->showMaximized();
    // The one client of the Online Invoice service, made once the main window stands.
    createNavUnit();
    const int rc = app.exec();
    delete mainForm;
    dm.closeAll();
    // A replaced database being dropped is let finish: otherwise the next start does it.
    core::waitForLeftoverDrops();
    return rc;
}
