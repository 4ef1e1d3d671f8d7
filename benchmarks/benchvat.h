#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

// What the VAT return benchmarks share over the generated year (benchcompany.h).
namespace bench {

// Every posting title on a 2024 return line by its direction, the invoices' lines, a third
// of the invoices with their VAT date ten days after their settlement and every fiftieth
// incoming invoice an intra-Community acquisition with reverse charge.
void prepareVatBooks(const QSqlDatabase& c, QTextStream& out);

// The engine's table and collecting statements of the period run once bare in psql: their
// summed server times in milliseconds; -1 when psql failed.
double
vatCollectingBareMs(const QSqlDatabase& c, const QDate& tol, const QDate& ig, const QString& folder, QTextStream& out);

} // namespace bench
