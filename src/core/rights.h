#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace core {

// The administrator is the first user ("Rendszergazda"): the system database's seed makes
// it with id 1 and it can be neither renamed nor deleted, so the id alone decides.
constexpr int AdministratorId = 1;
inline bool isAdministrator(int userId)
{
    return userId == AdministratorId;
}

inline const QString CsakRendszergazda = QStringLiteral("Ezt a funkciót csak a Rendszergazda használhatja!");

// Rights: a deny list per company and user; user 1 is never restricted. A query that fails
// refuses (and says why) rather than letting the function through.
bool Jogosultsag(const QString& functionCode);
bool JogosultsagCsendes(const QString& functionCode, int companyId, int userId, bool silent);
bool JogosultsagCsendes(
    const QSqlDatabase& rendszer, const QString& functionCode, int companyId, int userId, bool silent);

// The function codes of the rights editor, in its order: one check box each, ticked means
// allowed. The "Kimutatások" group is a matrix: caption is the row, oszlop the column
// ("Megtekintés" or "Nyomtatás"). "JELSZO_MODOSITAS" and "NAVBEKOTES" are checked too but
// are not in this table: the editor leaves their rows alone.
struct JogosultsagKod
{
    QString kod;
    QString felirat;
    QString csoport;
    QString lap; // the page's caption; empty for the box beside the company choice
    QString oszlop;
};
const QList<JogosultsagKod>& JogosultsagKodok();
bool szerkesztettKod(const QString& code);

} // namespace core
