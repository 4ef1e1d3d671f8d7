#pragma once

#include "letoltottatvetel.h"
#include "letoltottszamla.h"
#include "szamladokumentum.h"
#include "szamlarogzitrules.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The take-over of an invoice downloaded from the Online Invoice service, which invoice
// entry runs when the online import opens it (ImportMod).
namespace invoices {

// The take-over of a downloaded invoice into the empty new invoice of the window, which
// the online invoice client registers. It may show its own warnings; the window shows
// the document again afterwards.
using SzamlaAtvetelFn = std::function<void(const QSqlDatabase& db,
                                           SzamlaDokumentum& doc,
                                           const core::LetoltottSzamla& letoltott,
                                           const QList<Fizmod>& fizmodok)>;
void setSzamlaAtvetel(SzamlaAtvetelFn fn);
const SzamlaAtvetelFn& szamlaAtvetel();

// Puts a take-over into the empty new invoice: number, method, dates, partner, flags,
// amounts, note and lines; the VAT date is offered again. Its warnings are the caller's.
void AtvetelAlkalmazasa(SzamlaDokumentum& doc, const SzamlaAtvetel& atvetel, const SzamlaKornyezet& k);

// The downloaded invoice that the online import is taking over now: it sets it before it
// opens invoice entry with the caller name "SzamlaOnlineImportForm" and clears it after.
void setAktualisLetoltottSzamla(std::optional<core::LetoltottSzamla> szamla);
const std::optional<core::LetoltottSzamla>& aktualisLetoltottSzamla();

} // namespace invoices
