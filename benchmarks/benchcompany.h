#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

struct Session;
class TDataModule1;

// What the benchmarks over a generated company share: a program started on a local
// instance of its own in a temporary folder, and a year of generated data.
namespace bench {

// The day that gets exactly postingsOnBusyDay postings; the rest spread over the other days.
inline constexpr int busyDayOfYear = 165; // 2024-06-14
inline constexpr int postingsOnBusyDay = 300;

// Points the machine and user settings into folder and sets the data folder there.
void prepareEnvironment(const QString& folder);

// Starts the program, creates the company "Mérés Kft." as the first one and enters it.
bool startCompany(Session& session, TDataModule1& dm);

// A year (2024) of 100 000 postings with 250 000 lines, 2 000 partners and 20 000
// invoices, every fifth posting settling one invoice in full. Reports the time taken.
void generateYear(const QSqlDatabase& db, QTextStream& out);

// Stops the local instance the program started under folder.
void stopInstance(const QString& folder);

} // namespace bench
