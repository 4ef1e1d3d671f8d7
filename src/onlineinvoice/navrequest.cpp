/*
 * Composes the request document of one reading operation as a list of text lines. composeRequest
 * is the way in: it maps the operation name to a NavOperation, takes the identifier and the time
 * stamp from one instant, and then writes header, user, software and body through a LineWriter
 * that tracks the indent. The small functions above it are pure: they share no state, and their
 * results depend only on their arguments and the build-time macros. The identifier and time stamp
 * must be settled before the signature, which is computed from both.
 */
#include "navrequest.h"

#include "navcrypto.h"
#include "navvaluetypes.h"
#include "navxml.h"

using namespace Qt::StringLiterals;

#ifndef STELVARODNIK_DEV_NAME
// Only the name is tested, so a build that defines it must define the contact and the tax number
// as well, or ofThisBuild does not compile.
#define STELVARODNIK_DEV_NAME "KALVORINTA"
#define STELVARODNIK_DEV_CONTACT "nav@kalvorinta.hu"
#define STELVARODNIK_DEV_TAXNUMBER "00000000"
#endif

namespace onlineinvoice {
namespace {

// Writes the document line by line: an element with children has its tags on lines of
// their own, a leaf stands on one line; two blanks of indent per level below the root.
class LineWriter
{
public:
    // Writes the text as it stands; only element() escapes, so anything else passed here must
    // already be valid markup.
    void line(const QString& text) { m_lines.append(QString(m_depth * 2, u' ') + text); }
    // The attributes are put directly behind the name and are not escaped, so they must bring
    // their own leading blank.
    void open(const QString& name, const QString& attributes = QString())
    {
        line(u'<' + name + attributes + u'>');
        ++m_depth;
    }
    void close(const QString& name)
    {
        // The depth drops before the tag is written, so that the end tag lines up with its start
        // tag.
        --m_depth;
        line(u"</"_s + name + u'>');
    }
    void leaf(const QString& name, const QString& text, const QString& attributes = QString())
    {
        line(element(name, text, attributes));
    }
    // Static and without indent, so that several elements can be joined on one line, as the
    // invoiceDelivery bounds are.
    static QString element(const QString& name, const QString& text, const QString& attributes = QString())
    {
        return u'<' + name + attributes + u'>' + xmlEscape(text) + u"</"_s + name + u'>';
    }
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
    int m_depth = 0;
};

// In these two contexts requestIdFor builds the identifier from the data text instead of the
// context.
bool isInvoiceImportContext(const QString& context)
{
    return context == u"BEJSZLAIMP"_s || context == u"KIMSZLAIMP"_s;
}

} // namespace

NavOperation navOperationOf(const QString& name)
{
    if (name.compare(u"queryTaxpayer"_s, Qt::CaseInsensitive) == 0) {
        return NavOperation::QueryTaxpayer;
    }
    if (name.compare(u"queryInvoiceDigest"_s, Qt::CaseInsensitive) == 0) {
        return NavOperation::QueryInvoiceDigest;
    }
    if (name.compare(u"queryInvoiceData"_s, Qt::CaseInsensitive) == 0) {
        return NavOperation::QueryInvoiceData;
    }
    return NavOperation::TokenExchange;
}

// The switch has no default, so a compiler can warn when a new enumerator is not handled; the
// return after it serves TokenExchange.
QString rootElementOf(NavOperation op)
{
    switch (op) {
    case NavOperation::QueryTaxpayer:
        return u"QueryTaxpayerRequest"_s;
    case NavOperation::QueryInvoiceDigest:
        return u"QueryInvoiceDigestRequest"_s;
    case NavOperation::QueryInvoiceData:
        return u"QueryInvoiceDataRequest"_s;
    case NavOperation::TokenExchange:
        break;
    }
    return u"TokenExchangeRequest"_s;
}

// The clean-up in navunit.cpp recognises leftover request files by these prefixes, so a new or
// changed one has to go into its file name patterns too.
QString requestIdPrefixOf(NavOperation op)
{
    switch (op) {
    case NavOperation::QueryTaxpayer:
        return u"TAX"_s;
    case NavOperation::QueryInvoiceDigest:
        return u"QIG"_s;
    case NavOperation::QueryInvoiceData:
        return u"QID"_s;
    case NavOperation::TokenExchange:
        break;
    }
    return u"TOK"_s;
}

NavSoftware NavSoftware::ofThisBuild(const QString& programVersion)
{
    // The values follow the declaration order of NavSoftware's fields. All four are strings, so a
    // swapped pair would still compile.
    return {programVersion,
            QString::fromUtf8(STELVARODNIK_DEV_NAME),
            QString::fromUtf8(STELVARODNIK_DEV_CONTACT),
            QString::fromUtf8(STELVARODNIK_DEV_TAXNUMBER)};
}

qint64 dayNumber(const QDate& date)
{
    // 1 January 2024 has Julian day 2460311, which gives 738886.
    return date.toJulianDay() - 1721425;
}

QString GetTimeStampStr(const QDateTime& localTime)
{
    // The milliseconds are not padded: half past one second after midnight on 1 January 2024 gives
    // "738886" + "1500". Two instants still cannot give the same text while the day number keeps
    // its six digits.
    return QString::number(dayNumber(localTime.date())) + QString::number(localTime.time().msecsSinceStartOfDay());
}

int GetUTCKorr(const QDateTime& instant, const QTimeZone& zone)
{
    // The sign is turned so that the result can be added to local time to reach UTC: an offset of
    // 7200 seconds gives -120, and GetUTCTimestamp then takes 14:00 to 12:00.
    return -zone.offsetFromUtc(instant) / 60;
}

QDateTime GetUTCTimestamp(int minutes, const QDateTime& localTime)
{
    // The clock reading is relabelled as UTC, not converted. UTC has no daylight-saving changes,
    // so the addition cannot skip or repeat an hour.
    QDateTime wall(localTime.date(), localTime.time(), Qt::UTC);
    return wall.addSecs(qint64(minutes) * 60);
}

QString timestampText(const QDateTime& utc)
{
    // The milliseconds are written with three digits in every case; CalcrequestSignature counts on
    // that when it cuts them off.
    return utc.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z';
}

QString requestIdFor(NavOperation op, const QString& context, const QString& data, const QDateTime& localTime)
{
    const QString source = isInvoiceImportContext(context) ? data : context;
    const QString id = requestIdPrefixOf(op) + GetTimeStampStr(localTime)
                       + PatternSzamEsVagyBetu(source, true, true, false, true, false, false);
    // The cut falls on the end, so the part that makes the identifier unique survives: 3 letters,
    // 6 digits of day number and at most 8 of milliseconds make 17, which leaves at least 13
    // characters for the source text.
    return id.left(30);
}

QString CalcrequestSignature(const QString& requestId,
                             const QString& timestamp,
                             const QString& signingKey,
                             const QString& extra)
{
    // "2024-01-01T12:00:00.123Z" becomes "20240101120000123" and, after the cut, "20240101120000".
    // A time stamp without milliseconds would lose digits of its minutes and seconds instead.
    QString digits;
    for (const QChar c : timestamp) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    digits.chop(3); // the milliseconds are not signed
    QString text = requestId + digits + signingKey;
    // composeRequest passes no extra, so for the reading operations the signed text ends with the
    // key.
    if (!extra.isEmpty()) {
        text += sha3_512Hex(extra.toUtf8(), true);
    }
    return sha3_512Hex(text.toUtf8(), true);
}

int buildNumberOf(const QString& version)
{
    bool ok = false;
    const int build = version.mid(version.lastIndexOf(u'.') + 1).toInt(&ok);
    return ok ? build : 0;
}

QString GenerateSoftwareId(const NavSoftware& software)
{
    // The padding is a minimum width: build 57 becomes "000057", while a build number of seven
    // digits is not cut and makes the identifier longer.
    return u"HU"_s + software.devTaxNumber + u"QV"_s
           + QStringLiteral("%1").arg(buildNumberOf(software.ProgramVerzio), 6, 10, QLatin1Char('0'));
}

QString digestDataText(const QDate& issueFrom, const QDate& issueTo, const QDate& deliveryFrom, const QDate& deliveryTo)
{
    const auto item = [](const QString& name, const QDate& d) {
        return u'<' + name + u'>' + d.toString(u"yyyy-MM-dd"_s) + u"</"_s + name + u'>';
    };
    // The issue dates are written even when invalid, which leaves their elements empty, whereas an
    // invalid delivery date drops its element. composeRequest reads the values back by these tag
    // names, so both places must change together.
    QString text = item(u"dateFrom"_s, issueFrom) + item(u"dateTo"_s, issueTo);
    if (deliveryFrom.isValid()) {
        text += item(u"deliveryFrom"_s, deliveryFrom);
    }
    if (deliveryTo.isValid()) {
        text += item(u"deliveryTo"_s, deliveryTo);
    }
    return text;
}

QString xmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the source means that the "&" of an inserted entity is not escaped again,
    // while text that already holds "&lt;" becomes "&amp;lt;". Tabs and carriage returns count as
    // control characters here.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'\'':
            out += u"&apos;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        default:
            out += (c.unicode() < 32 && c != u'\n') ? QChar(u'?') : c;
        }
    }
    return out;
}

QByteArray NavRequest::bytes() const
{
    QByteArray out;
    for (const QString& l : lines) {
        // The encoding has to match the one named in the XML declaration that composeRequest
        // writes as the first line.
        out += l.toUtf8();
        out += "\r\n";
    }
    return out;
}

NavRequest composeRequest(const NavRequestInput& input, const NavCredentials& credentials, const NavSoftware& software)
{
    NavRequest request;
    request.operation = navOperationOf(input.operation);
    // Both the identifier and the time stamp derive from this one instant; the identifier shows it
    // in the input's zone, the time stamp in UTC.
    const QDateTime utc = input.utcNow.toUTC();
    request.requestId = requestIdFor(request.operation, input.context, input.data, utc.toTimeZone(input.zone));
    // The time stamp comes straight from the UTC clock, so it is right in every zone and
    // across a change of daylight-saving time.
    request.timestamp = timestampText(utc);

    const QString root = rootElementOf(request.operation);
    LineWriter w;
    w.line(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s);
    w.open(root, u" xmlns=\""_s + apiNamespace + u"\" xmlns:common=\""_s + commonNamespace + u"\""_s);
    w.open(u"common:header"_s);
    w.leaf(u"common:requestId"_s, request.requestId);
    w.leaf(u"common:timestamp"_s, request.timestamp);
    w.leaf(u"common:requestVersion"_s, u"3.0"_s);
    w.leaf(u"common:headerVersion"_s, u"1.0"_s);
    w.close(u"common:header"_s);
    w.open(u"common:user"_s);
    w.leaf(u"common:login"_s, credentials.TechFelhasznalo);
    w.leaf(u"common:passwordHash"_s, passwordHash(credentials.TechJelszo), u" cryptoType=\"SHA-512\""_s);
    // Only the first eight characters of the company's tax number are sent: "12345678-2-41" gives
    // "12345678".
    w.leaf(u"common:taxNumber"_s, TaxpayerIdType(credentials.CegAdoszam.left(8)));
    // The signature must be computed from the very strings written in the header above; a fresh
    // clock reading here would not match them.
    w.leaf(u"common:requestSignature"_s,
           CalcrequestSignature(request.requestId, request.timestamp, credentials.XmlAlairoKulcs),
           u" cryptoType=\"SHA3-512\""_s);
    w.close(u"common:user"_s);
    w.open(u"software"_s);
    w.leaf(u"softwareId"_s, GenerateSoftwareId(software));
    w.leaf(u"softwareName"_s, SimpleText50NotBlankType(u"KALVORINTA Stelvarodnik"_s));
    w.leaf(u"softwareOperation"_s, u"LOCAL_SOFTWARE"_s);
    w.leaf(u"softwareMainVersion"_s, software.ProgramVerzio);
    w.leaf(u"softwareDevName"_s, software.devName);
    w.leaf(u"softwareDevContact"_s, software.devContact);
    w.leaf(u"softwareDevCountryCode"_s, u"HU"_s);
    w.leaf(u"softwareDevTaxNumber"_s, software.devTaxNumber);
    w.close(u"software"_s);

    switch (request.operation) {
    case NavOperation::QueryTaxpayer:
        w.leaf(u"taxNumber"_s, input.data);
        break;
    case NavOperation::QueryInvoiceDigest: {
        w.leaf(u"page"_s, QString::number(input.page));
        // Only the context "B" asks for incoming invoices; any other value means outgoing ones.
        w.leaf(u"invoiceDirection"_s, input.context == u"B"_s ? u"INBOUND"_s : u"OUTBOUND"_s);
        const QString deliveryFrom = ReadTagFromStr(input.data, u"<deliveryFrom>"_s);
        const QString deliveryTo = ReadTagFromStr(input.data, u"<deliveryTo>"_s);
        w.open(u"invoiceQueryParams"_s);
        w.open(u"mandatoryQueryParams"_s);
        w.open(u"invoiceIssueDate"_s);
        w.leaf(u"dateFrom"_s, ReadTagFromStr(input.data, u"<dateFrom>"_s));
        w.leaf(u"dateTo"_s, ReadTagFromStr(input.data, u"<dateTo>"_s));
        w.close(u"invoiceIssueDate"_s);
        w.close(u"mandatoryQueryParams"_s);
        // The block is opened only when there is a bound to put in it, so no empty
        // relationalQueryParams is written.
        if (!deliveryFrom.isEmpty() || !deliveryTo.isEmpty()) {
            w.open(u"relationalQueryParams"_s);
            // Each bound gets an invoiceDelivery element of its own. With 2024-01-01 and
            // 2024-01-31, one line carries GTE and the other LTE, so both end days are included.
            const auto bound = [&w](const QString& op, const QString& value) {
                w.line(u"<invoiceDelivery>"_s + LineWriter::element(u"queryOperator"_s, op)
                       + LineWriter::element(u"queryValue"_s, value) + u"</invoiceDelivery>"_s);
            };
            if (!deliveryFrom.isEmpty()) {
                bound(u"GTE"_s, deliveryFrom);
            }
            if (!deliveryTo.isEmpty()) {
                bound(u"LTE"_s, deliveryTo);
            }
            w.close(u"relationalQueryParams"_s);
        }
        w.close(u"invoiceQueryParams"_s);
        break;
    }
    case NavOperation::QueryInvoiceData:
        w.open(u"invoiceNumberQuery"_s);
        // The service finds a document of one invoice only without a batch index.
        if (input.context == u"BEJSZLAIMP"_s) {
            // The number comes from the import row, not from data, which in this context only
            // feeds the request identifier.
            w.leaf(u"invoiceNumber"_s, input.rowInvoiceNumber);
            w.leaf(u"invoiceDirection"_s, u"INBOUND"_s);
            if (input.batchIndex > 0) {
                w.leaf(u"batchIndex"_s, QString::number(input.batchIndex));
            }
            w.leaf(u"supplierTaxNumber"_s, input.rowSupplierTaxNumber);
        } else {
            w.leaf(u"invoiceNumber"_s, input.data);
            w.leaf(u"invoiceDirection"_s, u"OUTBOUND"_s);
            // The index 0 stands for a document of one invoice and leaves the element out.
            if (input.batchIndex > 0) {
                w.leaf(u"batchIndex"_s, QString::number(input.batchIndex));
            }
        }
        w.close(u"invoiceNumberQuery"_s);
        break;
    case NavOperation::TokenExchange:
        break;
    }
    w.close(root);
    request.lines = w.lines();
    return request;
}

} // namespace onlineinvoice
