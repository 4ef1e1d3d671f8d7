#pragma once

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

} // namespace core
