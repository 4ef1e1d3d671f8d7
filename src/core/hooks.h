#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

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

// The texts of the VAT exemption causes: (cause number, element name, code only, without code).
using GetAfaCaseReasonFn = std::function<QString(int, bool, bool, bool)>;
// The choice list of the exemption causes: "<Nincs megadva>" first, then the offered causes.
using AfaCaseFeltoltFn = std::function<QStringList()>;
// The Online Invoice client's tax-number check: (tax number, online, silent, cut a "HU"
// prefix) -> valid. It shows its own warnings unless silent. A service that cannot be
// reached counts as valid.
using ValosAdoszamEllenorzesFn = std::function<bool(const QString& adoszam, bool online, bool silent, bool huLevagas)>;

void setSzamlaKiegyenlitesFrissites(SzamlaKiegyenlitesFrissitesFn fn);
void setGetAfaCaseReasonID(GetAfaCaseReasonIDFn fn);
void setAdoszambolCimkitoltes(AdoszambolCimkitoltesFn fn);
void setGetAfaCaseReason(GetAfaCaseReasonFn fn);
void setAfaCaseFeltolt(AfaCaseFeltoltFn fn);
void setValosAdoszamEllenorzes(ValosAdoszamEllenorzesFn fn);

// The registered functions; empty when nothing was registered.
const SzamlaKiegyenlitesFrissitesFn& szamlaKiegyenlitesFrissites();
const GetAfaCaseReasonIDFn& getAfaCaseReasonID();
const AdoszambolCimkitoltesFn& adoszambolCimkitoltes();
const GetAfaCaseReasonFn& getAfaCaseReason();
const AfaCaseFeltoltFn& afaCaseFeltolt();
const ValosAdoszamEllenorzesFn& valosAdoszamEllenorzes();

} // namespace core
