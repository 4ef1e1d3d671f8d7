#pragma once

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

// The rules of the rights editor: which of the editor's functions a user may not use in a
// company, and their save.
namespace core {

// The denied codes of the editor's table; rows of other codes are not the editor's.
QSet<QString> Adatbetoltes(const QSqlDatabase& sys, int companyId, int userId);

// Replaces the user's denied codes of the editor's table in the company, in one
// transaction with bound values. Rows of codes the editor has no box for ("NAVBEKOTES")
// and of other companies stay. Only the administrator saves. Empty on success, else the
// text to show.
QString Adatmentes(const QSqlDatabase& sys, int companyId, int userId, const QSet<QString>& denied, int actingUserId);

inline const QString JogosultsagMentesHiba =
    QStringLiteral("Hiba történt a jogosultságok elmentése közben! A beállítások nem lettek elmentve!");

struct Valasztek
{
    int id = 0;
    QString nev;
};
// The companies by name; the users a copy can come from (not the administrator, not deleted).
QList<Valasztek> jogosultsagCegek(const QSqlDatabase& sys);
QList<Valasztek> jogosultsagForrasFelhasznalok(const QSqlDatabase& sys);

} // namespace core
