#pragma once

#include "common/money.h"
#include "letoltottszamla.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The take-over of an invoice downloaded from the Online Invoice service: what invoice
// entry puts into a new invoice in take-over mode (ImportMod). The items are summed per VAT
// key (advances apart), each sum one line with a title from the partner's history or the
// company's recent practice, and a rounding line makes the lines equal the invoice total.
namespace invoices {

struct AtvettSor
{
    int JOGCIMKOD = 0;
    int OSZLOPID = 0;
    int AFAKOD = 0;
    common::Money NETTO;
    common::Money AFA;
    common::Money BRUTTO;
    QString MEGJEGYZES;
    int CSOPORT1 = 0;
};

struct SzamlaAtvetel
{
    bool nincsAfa = false; // incoming invoice taken without VAT, with its whole gross
    QString BIZONYLATSZAM;
    int FIZMODKOD = 0; // 0: the payment method of the empty invoice stays
    QDate KELT;
    QDate TELJESITES;
    QDate ESEDEKESSEG;
    QString partnerSzoveg; // what the partner box shows
    int UGYFELID = 0;      // 0: resolved or created from the text at validation
    QString ELOZMENYSZLA;  // incoming invoices only
    bool penzforgalmi = false;
    common::Money NETTO;
    common::Money MNETTO;
    common::Money eredetiNetto;
    common::Money kontrollBrutto;
    QString MEGJEGYZES;
    QList<AtvettSor> sorok;       // the rounding line last, when there is one
    QStringList figyelmeztetesek; // warnings, in the order they are shown
};

// The payment method, the partner and the titles are looked up on the company database;
// today is the clock's date (the titles of the last 365 days count). Errors of the title
// queries count as no title; other database errors reach the caller.
SzamlaAtvetel SzamlaImportAtvetel(const QSqlDatabase& company, const core::LetoltottSzamla& szamla, const QDate& today);

// The payment method for the service's code (TRANSFER, CASH, ...): the id, 0 when the
// invoice's own stays; a warning when the default had to be taken.
struct FizmodValasztas
{
    int id = 0;
    QString figyelmeztetes;
};
FizmodValasztas FizmodKeresese(const QSqlDatabase& company, const QString& kod, int napok);

// The partner of a downloaded invoice when the import matched none: by its tax number
// (8 digits of a domestic one, a community or third-country number) or else by its name.
// The lowest id among several; 0 when none.
struct PartnerTalalat
{
    int id = 0;
    QString nev;
};
PartnerTalalat PartnerKeresese(const QSqlDatabase& company, const core::LetoltottSzamlaFej& fej);

// The downloaded items' grid: the currency unit after the amounts ("Ft" for forints).
QString tetelPenznem(const QString& devizanem);

} // namespace invoices
