/*
 * Decides whether the user editor may open and with what data; a forbidden or deleted account
 * comes back as a refusal text in the returned struct, not as an exception.
 */
#include "userwindowrules.h"

#include "db/db.h"
#include "login.h"
#include "rights.h"

namespace core {

UserEditorStart userEditorStart(const QSqlDatabase& sys, int modositandoId, int actingUserId)
{
    UserEditorStart start;
    // For acting user 7, id 0 (a new account) fails the comparison too, so this one test also
    // stops non-administrators from adding accounts.
    if (!isAdministrator(actingUserId) && modositandoId != actingUserId) {
        start.refusal = CsakRendszergazda;
        return start;
    }
    if (modositandoId != 0) {
        start.caption = QStringLiteral("Felhasználói fiók módosítása");
        QSqlQuery q =
            db::exec(sys,
                     QStringLiteral("select loginname, fullname, password, buildno from felhasznalok where id = ?"),
                     {modositandoId});
        if (!q.next()) {
            start.refusal = QStringLiteral("Ezt a felhasználói fiókot egy másik felhasználó törölte a rendszerből!");
            return start;
        }
        start.login = q.value(0).toString();
        start.fullName = q.value(1).toString();
        start.hasPassword = !q.value(2).toString().isEmpty();
        start.buildNo = q.value(3).toInt();
        start.jelszoMod = JogosultsagCsendes(sys, QStringLiteral("JELSZO_MODOSITAS"), 0, modositandoId, true);
    } else {
        start.caption = QStringLiteral("Új felhasználói fiók rögzítése");
    }
    // Needs the login read above, and ignores letter case so that no spelling of the built-in
    // login unlocks the names.
    start.namesEditable = isAdministrator(actingUserId) && start.login.compare(AdminLogin, Qt::CaseInsensitive) != 0;
    return start;
}

} // namespace core
