#pragma once

#include <QSqlDatabase>
#include <QString>

namespace postings {

// Recomputes the settled amount (KIEGYENLITVE) and the settlement date (KIEGYENLITES) of
// invoices from the postings that settle them. invoiceId > 0 selects that invoice; else a
// non-empty invoiceType ("K" or "B") all invoices of that type; else every invoice. With
// ownTransaction the three statements run in a transaction of their own, otherwise in
// the caller's. Shows nothing; false when a statement failed (an own transaction is then
// rolled back).
bool SzamlaKiegyenlitesFrissites(const QSqlDatabase& connection,
                                 const QString& invoiceType,
                                 int invoiceId,
                                 bool ownTransaction);

} // namespace postings
