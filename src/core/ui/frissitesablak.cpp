/*
 * Connects the update logic in core to the running program and offers it in a popup menu.
 * frissitesFuttatas packs the session's data and three callbacks into one object, so core opens
 * addresses, starts the installer and ends the program through them. The menu passes a freshly
 * built object to the check, so it works with the session as it is at that moment.
 */
#include "frissitesablak.h"

#include "common/settings.h"
#include "common/text.h"
#include "launchers.h"
#include "session.h"
#include "widgets/desktop.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QProcess>
#include <QTimer>

core::FrissitesFuttatas frissitesFuttatas()
{
    core::FrissitesFuttatas run;
    run.programFolder = session().ProgramUtvonal;
    run.programBuild = common::VerzioBuildSzam(session().ProgramVerzio);
    // The setting is read only with a company open, and a user name of nothing but spaces counts
    // as missing.
    run.navBekotve = session().CegID > 0
                     && !common::CegBeallitasOlvas(QStringLiteral("NAVONLINE-USER"), QString()).trimmed().isEmpty();
    run.megnyitas = [](const QUrl& url) { return platform::desktop().openUrl(url); };
    run.telepitoInditas = [](const QString& installer) { return QProcess::startDetached(installer, {}); };
    // The installer replaces the program: it ends as soon as the check returns.
    run.programVege = [] { QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit); };
    return run;
}

void PopupVerzio(QWidget* parent)
{
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("PopupVerzio"));
    QAction* keres = menu.addAction(core::UjVerzioKereseseFelirat);
    QList<QPair<QAction*, core::VerzioKapcsolo>> kapcsolok;
    for (const core::VerzioKapcsolo k : core::VerzioMenuKapcsolok()) {
        kapcsolok.append({menu.addAction(core::VerzioKapcsoloFelirat(k)), k});
    }
    // Blocks until the menu closes and returns null when it is dismissed without a choice. The
    // actions belong to the local menu, so they are compared before it goes out of scope.
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen) {
        return;
    }
    if (chosen == keres) {
        core::FrissitesKeresese(false, true, false, frissitesFuttatas());
        return;
    }
    for (const auto& [action, k] : kapcsolok) {
        if (action == chosen) {
            core::VerzioKapcsoloValtas(k);
        }
    }
}

void registerVerzioMenu()
{
    launchers::add(launchers::VerzioMenu, [](QWidget* parent) { PopupVerzio(parent); });
}
