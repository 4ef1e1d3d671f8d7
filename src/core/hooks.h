#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Routines of higher libraries that the company schema upgrade calls. The core cannot
// include them; the program (and each test that needs them) registers the real functions
// at start, before the first company entry:
//
//     core::setSzamlaKiegyenlitesFrissites(&postings::SzamlaKiegyenlitesFrissites);
//     core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
namespace core {

// (connection, invoice type, invoice id, own transaction) -> true on success
using SzamlaKiegyenlitesFrissitesFn = std::function<bool(const QSqlDatabase&, const QString&, int, bool)>;
// (cause text, cause code) -> VAT exemption cause number, 0 when none
using GetAfaCaseReasonIDFn = std::function<int(const QString&, const QString&)>;

void setSzamlaKiegyenlitesFrissites(SzamlaKiegyenlitesFrissitesFn fn);
void setGetAfaCaseReasonID(GetAfaCaseReasonIDFn fn);

// The registered functions; empty when nothing was registered.
const SzamlaKiegyenlitesFrissitesFn& szamlaKiegyenlitesFrissites();
const GetAfaCaseReasonIDFn& getAfaCaseReasonID();

} // namespace core
