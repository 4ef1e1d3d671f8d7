/*
 * Decides whether the main window may close and runs the automatic backup on the way. After the
 * confirmation the backup goes through the launcher table, so it happens only if
 * registerAutomatamentes was called earlier. The reminder comes last and can still cancel the
 * closing.
 */
#include "kilepes.h"

#include "automatamentes.h"
#include "common/settings.h"
#include "connections.h"
#include "launchers.h"
#include "mainform.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"

#include <QApplication>
#include <QDate>

namespace kilepes {

bool FormCloseQuery(TMainForm* main)
{
    platform::MessageService& msg = platform::messages();
    // Only the value "1" brings up the question; with another value closing goes on unasked.
    if (common::RegBeallitasOlvas(
            true, QStringLiteral("Beállítások"), QStringLiteral("Program kilépéskor üzenet"), QStringLiteral("1"))
            == QLatin1String("1")
        && !msg.yesNo(QStringLiteral("Kilépés"),
                      QStringLiteral("Biztos benne, hogy ki szeretne lépni a programból?"))) {
        return false;
    }
    launchers::run(launchers::Automatamentes, main);

    const Session& s = session();
    const core::MentesEmlekezteto e = core::mentesEmlekezteto(
        s, dataModule().RendszerConnection(), core::isAdministrator(s.FelhasznaloID), QDate::currentDate());
    switch (e.kind) {
    case core::MentesEmlekezteto::Kind::None:
        break;
    case core::MentesEmlekezteto::Kind::KerdesAblak:
        if (msg.yesNo(QStringLiteral("Kérdés"), e.text)) {
            // Closing is abandoned here, so the next attempt starts again from the confirmation
            // and the backup.
            main->LabelCegKarbClick();
            return false;
        }
        break;
    case core::MentesEmlekezteto::Kind::Rendszergazda:
        msg.warning(e.text);
        break;
    }
    return true;
}

void registerAutomatamentes()
{
    launchers::add(launchers::Automatamentes, [](QWidget*) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The session is read when the launcher runs, not when it is registered, so the company
        // current at that moment is used.
        const core::AutomataMentesEredmeny r =
            core::Automatamentes(session(), dataModule().RendszerConnection(), session().CegID, QDate::currentDate());
        QApplication::restoreOverrideCursor();
        // A backup that was due and was not made is not left unsaid.
        if (!r.hiba.isEmpty()) {
            platform::messages().warning(r.hiba);
        }
    });
}

} // namespace kilepes
