/*
 * Builds the version menu and supplies the update check with its view of the running program. The
 * menu and the start-up hook both end in core::FrissitesKeresese, each with a freshly made
 * environment from kornyezet(). The two switches are stored settings, read while the menu is being
 * built, so a menu shows the state of that moment and a new one is needed after a change.
 */
#include "verziomenu.h"

#include "common/settings.h"
#include "launchers.h"
#include "messages/messages.h"
#include "session.h"
#include "widgets/desktop.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QProcess>

namespace verziomenu {

namespace {

// Section and value names shared by the reads in PopupVerzio and the writes in kapcsolo. The exact
// texts are the storage keys: after a change here, the user's stored choice is no longer found and
// the default "1" applies.
const QString Beallitasok = QStringLiteral("Beállítások");
const QString Keresese = QStringLiteral("Frissítések keresése");
const QString Rendszeruzenet = QStringLiteral("Rendszeruzenet");
const QString Engedelyezese = QStringLiteral("Rendszeruzenetek engedelyezese");

void kapcsolo(QMenu* menu,
              const QString& caption,
              const QString& section,
              const QString& name,
              const QString& value,
              const QString& info)
{
    QAction* a = menu->addAction(caption);
    // The lambda copies the strings, since the references are gone by the time the user clicks.
    // With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(a, &QAction::triggered, menu, [=] {
        common::RegBeallitasIr(true, section, name, value);
        platform::messages().information(info);
    });
}

// A user name of spaces only counts as not set, and a failed read gives false instead of stopping
// the update check.
bool navBekotve()
{
    try {
        return !common::CegBeallitasOlvas(QStringLiteral("NAVONLINE-USER"), QString()).trimmed().isEmpty();
    } catch (...) {
        return false;
    }
}

} // namespace

core::FrissitesKornyezet kornyezet()
{
    core::FrissitesKornyezet env;
    env.programVerzio = session().ProgramVerzio;
    env.programUtvonal = session().ProgramUtvonal;
    env.navBekotve = navBekotve();
    env.openUrl = [](const QUrl& url) { return platform::desktop().openUrl(url); };
    // Started detached, the installer keeps running after this program ends. The empty argument
    // list makes the whole string the program's path, so spaces in it don't split it.
    env.inditas = [](const QString& installer) { return QProcess::startDetached(installer, {}); };
    // Only asks the event loop to end; control returns to the caller first.
    env.programVege = [] { QCoreApplication::exit(0); };
    return env;
}

QMenu* PopupVerzio(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PopupVerzio"));
    QAction* search = menu->addAction(QStringLiteral("Új verzió keresése az Interneten"));
    QObject::connect(search, &QAction::triggered, menu, [] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const core::FrissitesKornyezet env = kornyezet();
        QApplication::restoreOverrideCursor();
        core::FrissitesKeresese(env, false, true, false);
    });
    menu->addSeparator();
    // Only a stored "0" means off; a missing or different value counts as on. The menu then offers
    // the opposite: with "0" stored, the entry that writes "1".
    if (common::RegBeallitasOlvas(true, Beallitasok, Keresese, QStringLiteral("1")) == QLatin1String("0")) {
        kapcsolo(
            menu,
            QStringLiteral("Frissítések automatikus keresésének bekapcsolása"),
            Beallitasok,
            Keresese,
            QStringLiteral("1"),
            QStringLiteral("Frissítések automatikus keresése bekapcsolva!\rA program induláskor ellenőrizni fogja, "
                           "hogy biztosan a legfrissebb verzióval dolgozik-e."));
    } else {
        kapcsolo(menu,
                 QStringLiteral("Frissítések automatikus keresésének kikapcsolása"),
                 Beallitasok,
                 Keresese,
                 QStringLiteral("0"),
                 QStringLiteral("Frissítések automatikus keresése kikapcsolva!\rA program frissen tartásához "
                                "rendszeresen látogasson el honlapunkra!"));
    }
    if (common::RegBeallitasOlvas(true, Rendszeruzenet, Engedelyezese, QStringLiteral("1")) == QLatin1String("0")) {
        kapcsolo(menu,
                 QStringLiteral("Távoli rendszerüzenetek engedélyezése"),
                 Rendszeruzenet,
                 Engedelyezese,
                 QStringLiteral("1"),
                 QStringLiteral("Távoli rendszerüzenetek engedélyezve!\rA program induláskor ellenőrizni fogja, hogy "
                                "van-e fontos rendszerüzenet (pl. jogszabályváltozás) az Ön által használt verzióra "
                                "vonatkozóan."));
    } else {
        kapcsolo(
            menu,
            QStringLiteral("Távoli rendszerüzenetek letiltása"),
            Rendszeruzenet,
            Engedelyezese,
            QStringLiteral("0"),
            QStringLiteral("Távoli rendszerüzenetek letiltva!\rFIGYELEM! A funkció letiltása miatt nem tudjuk majd "
                           "értesíteni, ha fontos jogszabályváltozás történne az Ön által használt verzióban!"));
    }
    return menu;
}

void registerLauncher()
{
    launchers::add(launchers::VerzioMenu, [](QWidget* parent) {
        QMenu* menu = PopupVerzio(parent);
        // popup() returns at once, so the menu has to outlive this function and delete itself on
        // closing. Each opening builds a new one, which rereads the switches.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    });
}

void setUpdateCheck(core::StartupHooks& hooks)
{
    hooks.updateCheck = [](Session&, bool automatic, bool systemMessages) {
        // The environment is made when the hook runs, not when it is set, so it carries the
        // session's values of that time.
        core::FrissitesKeresese(kornyezet(), true, automatic, systemMessages);
    };
}

} // namespace verziomenu
