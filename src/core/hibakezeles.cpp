/*
 * Decides whether an uncaught error is an ordinary failure to show or the sign of a lost server,
 * and repairs the latter. Both working connections are probed; if both answer, the message is
 * displayed and work goes on. Otherwise both are closed, the user is told, and the system
 * connection is reopened before the main one. The main database's name has to be saved before the
 * closing, because the reconnection needs it.
 */
#include "hibakezeles.h"

#include "connections.h"
#include "db/db.h"
#include "dbservices.h"
#include "messages/messages.h"
#include "session.h"

namespace core {
namespace {

// A statement error on a live connection leaves it usable; only a connection that no
// longer answers counts as lost, whatever text or SQLSTATE the error carries (or lacks).
bool answers(const QSqlDatabase& d)
{
    if (!d.isValid() || d.databaseName().isEmpty()) {
        return true; // never opened: nothing was lost
    }
    if (!d.isOpen()) {
        return false; // the driver closes a connection whose server went away; it keeps its database
    }
    // The text of the original error is not consulted; a trivial round trip shows whether the
    // server still replies.
    QSqlQuery q(d);
    return q.exec(QStringLiteral("select 1"));
}

QString kiesettSzoveg(const Session& s)
{
    const QString nl = QStringLiteral("\r\n");
    QString t = QStringLiteral("FIGYELEM! Megszakadt a hálózati kapcsolat a kiszolgálóval (") + s.Adatforras
                + QStringLiteral(")!") + nl + nl + QStringLiteral("Leggyakoribb okok:") + nl
                + QStringLiteral("- a számítógép készenléti állapotból indult el") + nl
                + QStringLiteral("- egy hálózati kapcsolat le lett tiltva vagy megszakadt") + nl
                + QStringLiteral("- megváltoztak a hálózati kapcsolatra vonatkozó beállítások");
    // The last two causes concern a separate server machine, so they are left out when the server
    // is local.
    if (!s.HelyiSzerver) {
        t += nl + QStringLiteral("- a kiszolgáló gép nem elérhető") + nl
             + QStringLiteral("- a kiszolgáló gépen adatbázis visszatöltés történik");
    }
    t += nl + nl + QStringLiteral("A program most megkísérli a kapcsolat helyreállítását!");
    return t;
}

} // namespace

bool ApplicationEvents1Exception(const QString& message, const db::DbError* dbError, Session& s)
{
    platform::MessageService& m = platform::messages();
    if (!dbError) {
        m.error(message);
        return true;
    }
    TDataModule1& dm = dataModule();
    const QSqlDatabase rendszer = dm.RendszerConnection();
    const QSqlDatabase main = dm.MainConnection();
    // One dead connection is enough to rebuild both; when the first probe fails, the second is not
    // run.
    if (answers(rendszer) && answers(main)) {
        QString t = message;
        if (!dbError->sqlState().isEmpty()) {
            t += QStringLiteral("\rSQLSTATE: ") + dbError->sqlState();
        }
        m.error(t);
        return true;
    }

    const QString mainDatabase = main.isValid() ? main.databaseName() : QString();
    // Without an earlier main database only the system connection is restored, and that alone
    // counts as success.
    const bool hadMain = main.isValid() && !mainDatabase.isEmpty();
    db::closeConnection(dm.rendszerName());
    db::closeConnection(dm.mainName());
    m.warning(kiesettSzoveg(s));

    bool ok =
        core::AdatbazisKapcsolodas(dm.rendszerName(), s.SqlJelszo, s.SqlFelhasznalo, RendszerAdatbazisNev(), s, true);
    // The main connection is tried only after the system one is back, so either failure ends in
    // the shutdown warning.
    if (ok && hadMain) {
        ok = core::AdatbazisKapcsolodas(dm.mainName(), s.SqlJelszo, s.SqlFelhasznalo, mainDatabase, s, true);
    }
    if (!ok) {
        m.warning(QStringLiteral("A hálózati kapcsolat helyreállítása nem sikerült, a program leáll!"));
        return false;
    }
    m.information(QStringLiteral("A hálózati kapcsolat helyreállítása sikeresen befejeződött!"));
    m.warning(QStringLiteral("A munka folytatásához kérem, feltétlen zárja be a program minden ablakát és lépjen "
                             "vissza a program főképernyőjére!"));
    return true;
}

} // namespace core
