/*
 * Gathers what the company editor needs before it opens, or the reason it must not. The rights
 * check precedes the queries, so a refused user reads nothing from cegek; after that the id
 * decides between loading one row and listing the source companies.
 */
#include "companywindowrules.h"

#include "db/db.h"
#include "rights.h"

namespace core {

CompanyEditorStart companyEditorStart(const QSqlDatabase& sys, int modositandoId, int actingUserId)
{
    CompanyEditorStart start;
    if (!isAdministrator(actingUserId)) {
        start.refusal = CsakRendszergazda;
        return start;
    }
    if (modositandoId != 0) {
        start.caption = QStringLiteral("Cég módosítása");
        QSqlQuery q =
            db::exec(sys, QStringLiteral("select cegnev, buildno, adatbazis from cegek where id = ?"), {modositandoId});
        if (!q.next()) {
            start.refusal = QStringLiteral("Ezt a céget egy másik felhasználó törölte a rendszerből!");
            return start;
        }
        start.name = q.value(0).toString();
        start.buildNo = q.value(1).toInt();
        start.adatbazis = q.value(2).toString();
        return start;
    }
    start.caption = QStringLiteral("Új cég rögzítése");
    QSqlQuery q = db::exec(sys, QStringLiteral("select id, cegnev from cegek order by cegnev"));
    // With no company stored yet the list stays empty, which is not a refusal.
    while (q.next()) {
        start.sources.append({q.value(0).toInt(), q.value(1).toString()});
    }
    return start;
}

} // namespace core
