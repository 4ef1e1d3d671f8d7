#pragma once

#include "navxml.h"

#include <QString>

// The taxpayer answer of the service as the client's taxpayer result text: the name in
// the books' usual company forms and the seat address in one line. (The checks
// themselves are TNavUnit's: AdoszamCDVEllenorzes, IsMagyarAdoszam, ValosAdoszamEllenorzes.)
namespace onlineinvoice {

struct TaxpayerAddress
{
    QString countryCode;
    QString postalCode;
    QString city;
    QString streetName;
    QString publicPlaceCategory;
    QString number;
    QString building;
    QString staircase;
    QString floor;
    QString door;
    QString lotNumber;
};

// What the result is built from, read from the answer.
struct TaxpayerData
{
    QString validity; // upper case
    QString vatCode;
    QString countyCode;
    QString name;            // normalised already
    TaxpayerAddress address; // empty unless the first address item is the seat ("HQ")
    QString message;
    bool endpointDown = false;
};

TaxpayerData readTaxpayer(const NavXml& answer);
// "1|<vatcode>..</vatcode>..<cim>..</cim>", "0|", "-1|" or empty (no verdict).
QString taxpayerResultText(const TaxpayerData& taxpayer);
QString taxpayerResultText(const NavXml& answer);

// The name normalisation and the street address on their own.
QString taxpayerName(const QString& shortName, const QString& longName, const QString& incorporation);
QString streetAddress(const TaxpayerAddress& address);

} // namespace onlineinvoice
