#pragma once

#include <QSqlDatabase>
#include <QString>

namespace core {

// What the user editor shows when it opens.
struct UserEditorStart
{
    QString refusal; // shown, then the editor closes at once
    QString caption;
    QString login;
    QString fullName;
    bool hasPassword = false; // both password boxes show a placeholder
    int buildNo = 0;
    bool jelszoMod = true; // the user may change his or her own password
    // Login, full name and the password right are the administrator's to change, on every
    // account but the built-in one; anyone else changes only the password.
    bool namesEditable = false;
};

// The reads of the user editor's opening: the edited row and its password right, or a new
// account (id 0). Anyone but the administrator opens only his or her own account, and a
// row deleted by another user since the list was read is refused. Throws db::DbError.
UserEditorStart userEditorStart(const QSqlDatabase& sys, int modositandoId, int actingUserId);

} // namespace core
