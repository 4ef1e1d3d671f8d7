#pragma once

#include "letoltottszamla.h"
#include "navxml.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The digests and the invoice data that the service hands over, read into plain values
// with exact money. Nothing here touches the database: the import store writes them.
namespace onlineinvoice {

// The import table holds invoice numbers of this length; the service allows 50.
inline constexpr int importNumberLength = 26;
inline constexpr int importNameLength = 100;

struct DigestPage
{
    QList<core::LetoltottSzamlaFej> rows; // ID, MATCHID and UGYFELID left 0
    QStringList tooLong;                  // invoice numbers past importNumberLength, skipped
};

// direction "B" reads the supplier, anything else the customer.
DigestPage parseDigests(const NavXml& answer, const QString& direction);

// One invoice line as the service describes it; the VAT key is found from rateKey or
// vatCase by the store.
struct NavInvoiceLine
{
    QString termeknev;
    QString mee;
    common::Money mennyiseg;
    common::Money netto;
    common::Money afa;
    bool eloleg = false;
    // With a rate: the rate in percent (2 decimals) and the whole percent whose key is
    // looked up ("27"); a rate of 0 means the case 19 key.
    std::optional<common::Money> rate;
    QString rateKey;
    // Without a rate: the VAT case found on the line, 0 when none.
    int vatCase = 0;
};

struct NavInvoiceData
{
    QString failure; // empty when the invoice could be read
    std::optional<common::Money> exchangeRate;
    bool cashAccounting = false;
    QString vatStatus;
    std::optional<QString> ugyfelnev;
    std::optional<QString> adoszam;
    std::optional<QString> elozmenyszla;
    bool hasAddress = false;
    QString orszag;
    QString irsz;
    QString varos;
    QString cim;
    bool simplified = false;
    QList<NavInvoiceLine> lines; // the lines kept (a line carrying nothing is dropped)
};

// The invoice XML (already unpacked) of the given header row. version is the service's
// originalRequestVersion; direction "B" or "K".
NavInvoiceData parseInvoice(const QByteArray& xml,
                            const QString& version,
                            const QString& direction,
                            const core::LetoltottSzamlaFej& row);

// The period checks of the import window: the first failing one, its text and the picker
// that gets the focus.
enum class ImportDatum { Kelttol, Keltig, Teljesitestol, Teljesitesig };
struct ImportHiba
{
    QString text;
    ImportDatum field;
};
// The service keeps invoice data from this day on.
inline const QDate importKezdete = QDate(2020, 7, 1);
std::optional<ImportHiba>
Ellenorzesok(const QDate& kelttol, const QDate& keltig, const QDate& teljesitestol, const QDate& teljesitesig);

// The day number a period setting holds ("0" for an empty date), and back.
QString importDatumErtek(const QDate& date);
QDate importDatumOlvas(const QString& value);

// Money helpers of the import: a product or a quotient rounded once, to two decimals.
common::Money mulRound2(common::Money a, common::Money b);
common::Money divRound2(common::Money a, common::Money b);

} // namespace onlineinvoice
