#include "rights.h"

#include "connections.h"
#include "db/db.h"
#include "messages/messages.h"
#include "session.h"

namespace core {

bool JogosultsagCsendes(
    const QSqlDatabase& rendszer, const QString& functionCode, int companyId, int userId, bool silent)
{
    if (isAdministrator(userId)) {
        return true;
    }
    try {
        const int n = db::scalar(rendszer,
                                 QStringLiteral("select count(*) from JOGOSULTSAGOK where letiltottfunkcio = ? "
                                                "and cegid = ? and felhasznaloid = ?"),
                                 {functionCode, companyId, userId})
                          .toInt();
        if (n == 0) {
            return true;
        }
        if (!silent) {
            platform::messages().warning(QStringLiteral("Nincs jogosultsága ehhez a funkcióhoz!"));
        }
        return false;
    } catch (const db::DbError& e) {
        if (!silent) {
            platform::messages().warning(QStringLiteral("A jogosultság ellenőrzése nem sikerült!\r\r") + e.text());
        }
        return false;
    }
}

bool JogosultsagCsendes(const QString& functionCode, int companyId, int userId, bool silent)
{
    return JogosultsagCsendes(dataModule().RendszerConnection(), functionCode, companyId, userId, silent);
}

bool Jogosultsag(const QString& functionCode)
{
    return JogosultsagCsendes(functionCode, session().CegID, session().FelhasznaloID, false);
}

} // namespace core
