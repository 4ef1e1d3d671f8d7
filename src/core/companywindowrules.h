#pragma once

#include "login.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace core {

// What the company editor shows when it opens.
struct CompanyEditorStart
{
    QString refusal; // shown, then the editor closes at once
    QString caption;
    QString name;
    int buildNo = 0;
    QString adatbazis;
    QList<CompanyChoice> sources; // a new company: the companies to take data over from, by name
};

// The reads of the company editor's opening: the edited row, or for a new company (id 0)
// the companies its data can come from. Only the administrator edits companies, and a row
// deleted by another user since the list was read is refused. Throws db::DbError.
CompanyEditorStart companyEditorStart(const QSqlDatabase& sys, int modositandoId, int actingUserId);

} // namespace core
