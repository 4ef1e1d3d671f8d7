#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// Composition of one request document of the Online Invoice service (API 3.0, reading
// operations only): identifier, time stamp, password hash, signature, software block, body.
namespace onlineinvoice {

enum class NavOperation { TokenExchange, QueryTaxpayer, QueryInvoiceDigest, QueryInvoiceData };

// The operation name compared without regard to case; any other name is a token exchange.
NavOperation navOperationOf(const QString& name);
QString rootElementOf(NavOperation op);
QString requestIdPrefixOf(NavOperation op);

inline const QString apiNamespace = QStringLiteral("http://schemas.nav.gov.hu/OSA/3.0/api");
inline const QString commonNamespace = QStringLiteral("http://schemas.nav.gov.hu/NTCA/1.0/common");

// The technical user of the company. The password and the keys are secrets: nothing may
// log or show them.
struct NavCredentials
{
    QString CegAdoszam;
    QString TechFelhasznalo;
    QString TechJelszo;
    QString XmlAlairoKulcs;
    QString XmlCsereKulcs;
};

// The software block: build-time data of the developer and the running version.
struct NavSoftware
{
    QString ProgramVerzio;
    QString devName;
    QString devContact;
    QString devTaxNumber;
    // The values this build was configured with, for the given program version.
    static NavSoftware ofThisBuild(const QString& programVersion);
};

// Day number of the proleptic Gregorian calendar, 1 January 0001 being day 1.
qint64 dayNumber(const QDate& date);
// The day number and the milliseconds since midnight of the local time, both in decimal.
QString GetTimeStampStr(const QDateTime& localTime);
// UTC minus local time in minutes at that instant in the zone (-60 in Central European winter).
int GetUTCKorr(const QDateTime& instant, const QTimeZone& zone);
// localTime plus the minutes, on the same wall clock.
QDateTime GetUTCTimestamp(int minutes, const QDateTime& localTime);
// "YYYY-MM-DDThh:mm:ss.zzzZ" of a UTC instant.
QString timestampText(const QDateTime& utc);
QString requestIdFor(NavOperation op, const QString& context, const QString& data, const QDateTime& localTime);
// Upper-case SHA3-512 of requestId, the 14 digits of the time stamp up to the second, the
// signing key and, when extra is not empty, the upper-case SHA3-512 of extra.
QString CalcrequestSignature(const QString& requestId,
                             const QString& timestamp,
                             const QString& signingKey,
                             const QString& extra = QString());
// "HU", the developer's tax number, "QV" and the build number padded to 6 digits.
QString GenerateSoftwareId(const NavSoftware& software);
// The build number: the integer after the last "." of the version text, 0 when it is none.
int buildNumberOf(const QString& version);

// The query dates of a digest request, carried as its data text.
QString
digestDataText(const QDate& issueFrom, const QDate& issueTo, const QDate& deliveryFrom, const QDate& deliveryTo);

// One request to compose.
struct NavRequestInput
{
    QString operation; // as the caller wrote it
    QString data;
    QString context;
    int page = 0;
    // queryInvoiceData for an incoming invoice: the invoice number and supplier tax number
    // of the current row of the header import table.
    QString rowInvoiceNumber;
    QString rowSupplierTaxNumber;
    // queryInvoiceData of an element of a document that modifies several invoices: its
    // index (both directions); 0 asks for a document of one invoice.
    int batchIndex = 0;
    QDateTime utcNow;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

struct NavRequest
{
    NavOperation operation = NavOperation::TokenExchange;
    QString requestId;
    QString timestamp;
    QStringList lines;
    // The document as it goes into the request file: UTF-8, every line ended by CR LF.
    QByteArray bytes() const;
};

NavRequest composeRequest(const NavRequestInput& input, const NavCredentials& credentials, const NavSoftware& software);

// XML text escaping of the requests: & < > ' " as entities, control characters other than
// LF as "?".
QString xmlEscape(const QString& text);

} // namespace onlineinvoice
