#pragma once

#include "common/money.h"

#include <QDate>
#include <QList>
#include <QString>

// An invoice downloaded from the Online Invoice service, as the online import hands it to
// invoice entry for the take-over: the header row and the items of the import tables and
// whether incoming invoices are taken without VAT. The fields keep the tables' column names.
namespace core {

struct LetoltottSzamlaFej
{
    int ID = 0;
    int MATCHID = 0;
    int UGYFELID = 0; // the partner the import matched, 0 when none
    QString ADOSZAM;
    QString UGYFELNEV;
    QString SZLAORSZAG;
    QString SZLAIRSZ;
    QString SZLAVAROS;
    QString SZLACIM;
    QString BIZONYLATSZAM;
    int FIZMODKOD = 0;
    QString FIZETESIMOD; // the service's code: TRANSFER, CASH, CARD, VOUCHER, OTHER or empty
    QDate KELT;
    QDate TELJESITES;
    QDate ESEDEKESSEG;
    QString ELOZMENYSZLA;
    QString DEVIZANEM;
    common::Money ARFOLYAM; // to forints, four decimals
    common::Money NETTO;    // in the invoice's currency
    common::Money AFA;
    common::Money NETTOBASE; // in forints
    common::Money AFABASE;
    QString PENZFORGALMIAFAS; // "T" or empty
    QString VATSTATUS;        // DOMESTIC, PRIVATE_PERSON, OTHER, COMMUNITYVATNUMBER, THIRDSTATETAXID
    // The element of a document that modifies several invoices at once (1, 2, ...); 0 for
    // a document of one invoice. Such elements share the document's number.
    int BATCHINDEX = 0;
};

struct LetoltottSzamlaTetel
{
    int ID = 0;
    int FEJID = 0;
    QString TERMEKNEV;
    QString MEE;
    common::Money MENNYISEG;
    common::Money NETTO; // in the invoice's currency
    common::Money AFA;
    int AFAKOD = 0; // AFAKULCS.ID, 0 when the rate or cause was not identified
    int ELOLEG = 0; // 1 for an advance item
};

struct LetoltottSzamla
{
    QString SzamlaTipus; // "K" outgoing, "B" incoming
    LetoltottSzamlaFej fej;
    QList<LetoltottSzamlaTetel> tetelek;
    bool nincsAfa = false; // incoming invoices taken without VAT, with their whole gross
};

} // namespace core
