#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Routines of higher libraries that the company schema upgrade and the partner editor
// call. The core cannot include them; the program (and each test that needs them)
// registers the real functions at start, before the first company entry:
//
//     core::setSzamlaKiegyenlitesFrissites(&postings::SzamlaKiegyenlitesFrissites);
//     core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
namespace core {

// (connection, invoice type, invoice id, own transaction) -> true on success
using SzamlaKiegyenlitesFrissitesFn = std::function<bool(const QSqlDatabase&, const QString&, int, bool)>;
// (cause text, cause code) -> VAT exemption cause number, 0 when none
using GetAfaCaseReasonIDFn = std::function<int(const QString&, const QString&)>;
// The Online Invoice client's fill of a partner from its tax number, which the partner
// editor calls: (result, tax number, name, country, postal code, town, address, progress
// caption, force). The result stays empty when nothing was attempted, becomes "0" when the
// check failed and "1" when the fields took the taxpayer's data.
using AdoszambolCimkitoltesFn = std::function<void(QString& result,
                                                   QString& adoszam,
                                                   QString& nev,
                                                   QString& orszag,
                                                   QString& irsz,
                                                   QString& varos,
                                                   QString& cim,
                                                   const QString& caption,
                                                   bool force)>;

void setSzamlaKiegyenlitesFrissites(SzamlaKiegyenlitesFrissitesFn fn);
void setGetAfaCaseReasonID(GetAfaCaseReasonIDFn fn);
void setAdoszambolCimkitoltes(AdoszambolCimkitoltesFn fn);

// The registered functions; empty when nothing was registered.
const SzamlaKiegyenlitesFrissitesFn& szamlaKiegyenlitesFrissites();
const GetAfaCaseReasonIDFn& getAfaCaseReasonID();
const AdoszambolCimkitoltesFn& adoszambolCimkitoltes();

} // namespace core
