#pragma once

#include "common/money.h"
#include "szamladokumentum.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The invoice downloaded from the Online Invoice service that invoice entry takes over
// when the online import opens it (ImportMod).
namespace invoices {

struct LetoltottTetel
{
    int id = 0;
    QString termeknev;
    QString mee;
    double mennyiseg = 0;
    common::Money netto; // in the invoice's currency
    common::Money afa;
    int afakod = 0; // 0: the rate or case was not identified
    bool eloleg = false;
};

struct LetoltottSzamla
{
    QString bizonylatszam;
    QString fizetesimod; // "TRANSFER", "CASH", "CARD", "VOUCHER", "OTHER" or empty
    QDate kelt;
    QDate teljesites;
    QDate esedekesseg;
    QString ugyfelnev;
    int ugyfelid = 0; // the partner the import matched, 0 when none
    QString vatstatus;
    QString adoszam;
    QString szlaorszag;
    QString szlairsz;
    QString szlavaros;
    QString szlacim;
    QString elozmenyszla;
    bool penzforgalmiafas = false;
    QString devizanem;
    double arfolyam = 1;
    common::Money netto;
    common::Money afa;
    common::Money nettobase;
    common::Money afabase;
    QList<LetoltottTetel> tetelek;
    // Incoming invoices taken over without VAT, with their full gross.
    bool nincsAfa = false;
};

// The take-over of a downloaded invoice into the empty new invoice of the window, which
// the online invoice client registers. It may show its own warnings; the window shows
// the document again afterwards.
using SzamlaAtvetelFn = std::function<void(
    const QSqlDatabase& db, SzamlaDokumentum& doc, const LetoltottSzamla& letoltott, const QList<Fizmod>& fizmodok)>;
void setSzamlaAtvetel(SzamlaAtvetelFn fn);
const SzamlaAtvetelFn& szamlaAtvetel();

// The downloaded invoice that the online import is taking over now: it sets it before it
// opens invoice entry with the caller name "SzamlaOnlineImportForm" and clears it after.
void setAktualisLetoltottSzamla(std::optional<LetoltottSzamla> szamla);
const std::optional<LetoltottSzamla>& aktualisLetoltottSzamla();

} // namespace invoices
