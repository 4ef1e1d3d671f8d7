#pragma once

#include "common/money.h"
#include "konyveles.h"

#include <QDate>
#include <QList>
#include <QString>

namespace postings {

// The header of a posting as KONYVELES holds it. Dates are days (the column keeps no time);
// a null date is NULL.
struct KonyvelesFej
{
    int id = 0;                          // 0: not stored yet
    QString tipus = QStringLiteral("E"); // "E" other item, "K" outgoing, "B" incoming settlement
    QDate datum;
    QDate afaesed;
    QDate fordafaesed;
    QString bizonylatszam;
    QString megnevezes;
    QString megjegyzes; // null: NULL
    int ugyfelid = 0;
    int penzintezetid = 0;
    QString pvagyb = QStringLiteral("P"); // "P" cash desk, "B" bank
    QString bvagyk = QStringLiteral("B"); // "B" income, "K" expense
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    MoneyColumns oszlopok; // BEVETEL … KIAAFA, in moneyColumnNames() order
    int szamlaid = 0;
    int sorrend = 99999;
    int buildno = 0;
};

// The edit buffer of posting entry: the posting as the window holds it until the save,
// with what the user typed that is not a column yet.
struct KonyvelesDokumentum
{
    KonyvelesFej fej;
    QList<PostingLine> tetelek; // in the order they were added
    QString ugyfelnev;          // the partner box's text; resolved at save when ugyfelid is 0
    common::Money kontrollBrutto;
    bool fordAfaEsedLathato = false; // the reverse-charge date box is shown
    int betoltottSzamlaId = 0;       // the invoice the posting had when loaded; the save recomputes it too
};

} // namespace postings
