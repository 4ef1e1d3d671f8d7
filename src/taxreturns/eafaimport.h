#pragma once

#include "anykimport.h"
#include "feladasfajl.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The eÁFA analytics package of a computed 2026 VAT return: the VatDeclarationData XML in
// UTF-8 (the items of the return with their standard tax codes, the closing amounts, the
// refund data and the reverse-charge sheets), packed with gzip into the ".001" file that
// the taxpayer uploads, and its SHA3-512 digest, which the upload asks for. It reads the
// return in tempabev and tempabevgyujto on the company connection.
namespace taxreturns {

// "2021-03-05": the year raised to minEv when it is earlier, month and day kept; a 29
// February that the raised year lacks becomes 28 February. Empty for a null date.
QString EafaDatum(int minEv, const QDate& d);

// NOT_AVAILABLE, PRIVATE_PERSON, DOMESTIC or OTHER.
QString EafaPartnerStatusz(int partnerId, const QString& adoszam, const QString& euAdoszam, const QString& orszag);

// The value rules: the accepted value as it is written, or nullopt when the rule refuses it
// (then the default stands in its place, or a refund is refused).
std::optional<QString> EafaBelfoldiBankszamla(const QString& v);
std::optional<QString> EafaSwift(const QString& v);
std::optional<QString> EafaOrszagkod(const QString& v);
std::optional<QString> EafaDevizanem(const QString& v);
std::optional<QString> EafaPostaiIrsz(const QString& v);
std::optional<QString> EafaPartnerIrsz(const QString& v);
// A text cut to its length; nullopt when it is empty.
std::optional<QString> EafaSzoveg(const QString& v, int hossz);

// FadReszletezoTetel: one reverse-charge item of a code with "PG07" (supply, to supply) or
// "PG08" (service, to service); a code with neither adds nothing. The failure text when the
// item cannot be filled, else empty.
QString FadReszletezoTetel(const QString& kod,
                           const QString& adoszam,
                           const QString& orszag,
                           const QString& vtsz,
                           const QDate& datum,
                           common::Money adoalap,
                           double mennyiseg,
                           XmlSorIro& termekek,
                           XmlSorIro& szolgaltatasok);

// The package's content: the XML, its digest (128 upper-case hexadecimal digits) and the
// gzip bytes; or the message that refuses it.
struct EafaCsomag
{
    QByteArray xml;
    QString hash;
    QByteArray gzip;
    QString hiba;
    bool ok() const { return hiba.isEmpty(); }
};

// The XML of the return (refused with the Part's messages: a tax number too short, an
// item without a standard tax code or with reverse-charge data that cannot be filled; and
// a refund to an account number or SWIFT code that fails its rule, a company tax number
// the format cannot hold). Throws db::DbError.
EafaCsomag EafaXml(const QSqlDatabase& db, const FeladasAdatok& adatok);
// The XML, digest and gzip member (named xmlNev) together. Throws db::DbError.
EafaCsomag EafaCsomagolas(const QSqlDatabase& db, const FeladasAdatok& adatok, const QString& xmlNev);

// EAFAImportFajlElkeszitese: the package written at path (".001"), nothing else on disk;
// the digest in hash. Its warnings go through the message service; false after one.
bool EAFAImportFajlElkeszitese(const QSqlDatabase& db, const FeladasAdatok& adatok, const QString& path, QString& hash);

} // namespace taxreturns
