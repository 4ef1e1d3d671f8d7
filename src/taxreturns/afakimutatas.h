#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The launcher's two questions before a return window opens. Both look at the period by
// its days and bind every value; both throw db::DbError.
namespace taxreturns {

// The posting titles with a VAT key whose lines have a VAT or reverse-charge VAT date in
// the period but whose title has no return line for the year: over the invoices, and only
// when they show none, over the postings; by name.
QStringList
BevallasSorNelkuliJogcimek(const QSqlDatabase& db, const QString& verzio, const QDate& tol, const QDate& ig);
QString BevallasSorNelkuliKerdes(const QString& verzio, const QStringList& jogcimek);

// The settlements ("B" or "K") of the period that settle no invoice.
int ParositatlanKiegyenlitesek(const QSqlDatabase& db, const QDate& tol, const QDate& ig);
QString ParositatlanKerdes(int darab);

} // namespace taxreturns
