#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The partner routines that the entry windows share.
namespace invoices {

// Reopens query on the company database's active partners of one kind ("V" customers,
// "S" suppliers) together with the general ones, by name: ID, SZLANEV and CALCCIM (postal
// code, town and address). A blank kind lists every active partner. Throws db::DbError.
void PartnerListaBetoltes(QSqlQuery& query, const QSqlDatabase& company, const QString& tipus);

// Does another partner (not skipId) already have this tax number (1) or community VAT
// number (2)? 0 when neither. A number of only "-" (a private person) counts as empty.
// Numbers are compared as written, so the same number with and without dashes counts as
// two. A database error reaches the caller (db::DbError): an unknown answer is no "no".
int AdoszamDuplikacio(const QSqlDatabase& company, const QString& adoszam, const QString& euAdoszam, int skipId);

} // namespace invoices
