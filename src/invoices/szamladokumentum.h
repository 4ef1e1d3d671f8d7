#pragma once

#include "common/money.h"
#include "konyveles.h"

#include <QDate>
#include <QList>
#include <QString>

namespace invoices {

// The header of an invoice as SZAMLA holds it. A null date is NULL.
struct SzamlaFej
{
    int id = 0;    // 0: not stored yet
    QString tipus; // "K" outgoing, "B" incoming
    int ugyfelid = 0;
    QString bizonylatszam;
    QString megjegyzes; // null: NULL
    QDate kelt;
    QDate teljesites;
    QDate esedekesseg;
    QDate kiegyenlites;
    QDate afaesed;
    QDate fordafaesed;
    int fizmodkod = 0;
    common::Money netto;
    common::Money mnetto;
    common::Money afa;
    common::Money brutto;
    common::Money kiegyenlitve;
    bool penzforgalmiafas = false;
    bool evas = false;
    int buildno = 0;
    QString elozmenyszla; // empty: NULL
};

// The edit buffer of invoice entry: the invoice as the window holds it until the save,
// with what the user typed that is not a column yet.
struct SzamlaDokumentum
{
    SzamlaFej fej;
    QList<postings::PostingLine> tetelek; // lines in their order
    QString ugyfelnev;                    // the partner box; resolved at save when ugyfelid is 0
    common::Money kontrollBrutto;
    common::Money eredetiNetto;      // the original-net box
    bool reszlegesAfa = false;       // "Az ÁFA csak részben vonható le" (incoming only)
    bool evaLathato = false;         // the EVA box is shown
    bool fordAfaEsedLathato = false; // the reverse-charge date is shown
    // The invoice being modified has settling postings: its lines may only be modified.
    bool kiegyenlitett = false;
};

// A payment method (FIZMOD).
struct Fizmod
{
    int id = 0;
    QString megnevezes;
    int napok = 0; // ESEDEKESSEG: days to the due date
    bool kp = false;
    bool autokiegy = false;
    bool alapertelmezett = false;
};

} // namespace invoices
