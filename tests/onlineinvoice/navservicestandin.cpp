/*
 * Plays the service side of Online Invoice in memory: it takes a request path and body and returns
 * the answer the client would get. A request passes a chain of checks for form, user, timestamp,
 * signature and unused id, and the first that fails decides the error code. An accepted one is
 * answered from the queue, then from the published invoices, and last with a built-in sample for
 * its operation. The answer documents share one envelope with fixed times, so results do not
 * depend on the clock. Request list, log and seen ids carry over from call to call.
 */
#include "navservicestandin.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <openssl/evp.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

const QString api = u"http://schemas.nav.gov.hu/OSA/3.0/api"_s;
const QString common = u"http://schemas.nav.gov.hu/NTCA/1.0/common"_s;

// Leaves the root element open, so the caller has to append the closing tag with the ns2 prefix.
// The default namespace is the common one, which puts the unprefixed header and result elements
// there, while ns2 elements belong to the api namespace.
QByteArray head(const QString& root)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<ns2:" + root.toUtf8()
           + " xmlns=\"http://schemas.nav.gov.hu/NTCA/1.0/common\" xmlns:ns2=\"http://schemas.nav.gov.hu/OSA/3.0/api\" "
             "xmlns:ns3=\"http://schemas.nav.gov.hu/OSA/3.0/base\" "
             "xmlns:ns4=\"http://schemas.nav.gov.hu/OSA/3.0/data\">\n"
             "<header><requestId>RID000000001</requestId><timestamp>2024-01-15T09:30:46.000Z</timestamp>"
             "<requestVersion>3.0</requestVersion><headerVersion>1.0</headerVersion></header>\n";
}

QByteArray software()
{
    return "<ns2:software><ns2:softwareId>HU12345676QV002650</ns2:softwareId>"
           "<ns2:softwareName>NAV</ns2:softwareName><ns2:softwareOperation>ONLINE_SERVICE</ns2:softwareOperation>"
           "<ns2:softwareMainVersion>3.0</ns2:softwareMainVersion><ns2:softwareDevName>NAV</ns2:softwareDevName>"
           "<ns2:softwareDevContact>info@nav.gov.hu</ns2:softwareDevContact></ns2:software>\n";
}

// Completes what head begins: the OK result and the software block come before the content, and
// the same root name closes the document. The content is inserted raw, so its builder must escape
// text and use the prefixes that head declares.
QByteArray okDocument(const QString& root, const QByteArray& content)
{
    return head(root) + "<result><funcCode>OK</funcCode></result>\n" + software() + content + "</ns2:" + root.toUtf8()
           + ">\n";
}

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Collects what the checks in handle need from one pass over the request. A field whose element is
// absent stays empty and then fails its check, except page and batchIndex, which are optional.
struct RequestFields
{
    QString rootName;
    QString rootNamespace;
    QString requestId;
    QString timestamp;
    QString login;
    QString passwordHash;
    QString signature;
    QString page;
    QString invoiceNumber;
    QString batchIndex;
    // Starts true and is cleared by the first header or user element found outside the common
    // namespace.
    bool commonNamespaces = true;
};

} // namespace

NavServiceStandIn::NavServiceStandIn(NavAccount account)
    : m_account(std::move(account))
{}

StandInAnswer NavServiceStandIn::handle(const QString& path, const QByteArray& requestBody)
{
    // Stored before any check, so refused requests can be inspected as well.
    m_requests.append(requestBody);
    // The operation is the last path segment. Without a slash lastIndexOf gives -1, and the whole
    // path is taken.
    const QString operation = path.mid(path.lastIndexOf(u'/') + 1);
    RequestFields f;
    QXmlStreamReader r(requestBody);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString name = r.name().toString();
        // The first start element is the root; it is recorded and not matched against the field
        // names below.
        if (f.rootName.isEmpty()) {
            f.rootName = name;
            f.rootNamespace = r.namespaceUri().toString();
            continue;
        }
        // The reader resolves prefixes, so the client may choose any prefix as long as it is bound
        // to the right namespace.
        if ((name == u"header"_s || name == u"user"_s) && r.namespaceUri() != common) {
            f.commonNamespaces = false;
        }
        // Fields are matched by local name at any depth, and a repeated element overwrites the
        // earlier value. readElementText raises a reader error if it meets a child element, which
        // ends the loop and leads to INVALID_REQUEST.
        if (name == u"requestId"_s) {
            f.requestId = r.readElementText();
        } else if (name == u"timestamp"_s) {
            f.timestamp = r.readElementText();
        } else if (name == u"login"_s) {
            f.login = r.readElementText();
        } else if (name == u"passwordHash"_s) {
            f.passwordHash = r.readElementText();
        } else if (name == u"requestSignature"_s) {
            f.signature = r.readElementText();
        } else if (name == u"page"_s) {
            f.page = r.readElementText();
        } else if (name == u"invoiceNumber"_s) {
            f.invoiceNumber = r.readElementText();
        } else if (name == u"batchIndex"_s) {
            f.batchIndex = r.readElementText();
        }
    }
    const auto refuse = [&](const QString& code) {
        m_log.append(operation + u' ' + code);
        return error(400, code);
    };
    // The root must be the operation plus "Request" in any letter case: a path ending in
    // queryTaxpayer accepts QueryTaxpayerRequest. Reader errors are tested here because fields
    // read from a broken document may be incomplete.
    if (r.hasError() || f.rootNamespace != api || !f.commonNamespaces
        || f.rootName.compare(operation + u"Request"_s, Qt::CaseInsensitive) != 0) {
        return refuse(u"INVALID_REQUEST"_s);
    }
    // The hash is compared as upper-case hex, so the same digest in lower case is refused.
    const QString expectedHash =
        QString::fromLatin1(QCryptographicHash::hash(m_account.password.toUtf8(), QCryptographicHash::Sha512).toHex())
            .toUpper();
    if (f.login != m_account.login || f.passwordHash != expectedHash) {
        return refuse(u"INVALID_SECURITY_USER"_s);
    }
    // Only the shape is tested: UTC with exactly three decimals. The six groups are the date and
    // time parts that the signature needs.
    static const QRegularExpression stamp(u"^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.\\d{3}Z$"_s);
    const QRegularExpressionMatch m = stamp.match(f.timestamp);
    if (!m.hasMatch()) {
        return refuse(u"INVALID_TIMESTAMP"_s);
    }
    // The signed text is request id, timestamp digits without separators or milliseconds, then the
    // signing key. Id RID1 at 2024-01-15T09:30:46.000Z gives RID120240115093046 before the key.
    QString signedText = f.requestId;
    for (int i = 1; i <= 6; ++i) {
        signedText += m.captured(i);
    }
    signedText += m_account.signingKey;
    const QString expectedSignature =
        QString::fromLatin1(QCryptographicHash::hash(signedText.toUtf8(), QCryptographicHash::Sha3_512).toHex())
            .toUpper();
    if (f.signature != expectedSignature) {
        return refuse(u"INVALID_REQUEST_SIGNATURE"_s);
    }
    // An id is used up only once all other checks have passed, so a request refused earlier may be
    // sent again with the same id.
    if (m_seenIds.contains(f.requestId)) {
        return refuse(u"REQUEST_ID_NOT_UNIQUE"_s);
    }
    m_seenIds.append(f.requestId);
    m_log.append(operation + u" OK"_s);
    // A queued answer goes to the next accepted request, whatever its operation. Refused requests
    // leave the queue untouched, so tests must queue answers in the order of the accepted calls.
    if (!m_queue.isEmpty()) {
        return m_queue.dequeue();
    }
    if (operation.compare(u"queryInvoiceData"_s, Qt::CaseInsensitive) == 0 && m_published.contains(f.invoiceNumber)) {
        return invoiceData(f.invoiceNumber, f.batchIndex);
    }
    // A missing or non-numeric page becomes 0, which operations other than the digest query
    // ignore.
    return success(operation, requestBody, f.page.toInt());
}

StandInAnswer NavServiceStandIn::success(const QString& operation, const QByteArray& body, int page) const
{
    StandInAnswer a;
    const QString op = operation.toLower();
    if (op == u"querytaxpayer"_s) {
        a.body = taxpayerDocument(u"Teszt Kft."_s);
    } else if (op == u"queryinvoicedigest"_s) {
        // Three pages are announced and the page is part of the numbers: page 2 lists SZLA-2-1 and
        // SZLA-2-2, so a client that fetches each page once sees no duplicates.
        a.body = digestDocument(page, 3, {u"SZLA-%1-1"_s.arg(page), u"SZLA-%1-2"_s.arg(page)});
    } else if (op == u"queryinvoicedata"_s) {
        a.body = invoiceDataDocument(sampleInvoice(u"SZLA-1"_s, u"Szállító Bt."_s), false);
    } else {
        // Any operation not named above gets a token, encrypted with the exchange key of the
        // account so that the client can decrypt it.
        a.body = tokenDocument(encryptToken(clearToken(), m_account.exchangeKey.toUtf8()));
    }
    return a;
}

// Serves a published document whole, even when one batch index was asked for; the client has to
// pick out the element itself.
StandInAnswer NavServiceStandIn::invoiceData(const QString& invoiceNumber, const QString& batchIndex) const
{
    const QByteArray xml = m_published.value(invoiceNumber);
    QList<QString> indexes;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"batchIndex"_s) {
            indexes.append(r.readElementText().trimmed());
        }
    }
    // A plain invoice is found only without a batch index, a batch document only with one it
    // contains. With indexes 1 to 3, a request for 4 or for none finds nothing. The comparison is
    // textual, so 01 does not match 1.
    const bool found = indexes.isEmpty() ? batchIndex.isEmpty() : indexes.contains(batchIndex.trimmed());
    if (!found) {
        // Not found is no error here: the answer is OK but has no invoiceDataResult element.
        return ok(okDocument(u"QueryInvoiceDataResponse"_s, QByteArray()));
    }
    return ok(invoiceDataDocument(xml, false));
}

// Gives code outside this source, such as digestAnswer in the fixtures, access to the envelope,
// which is local to the unnamed namespace.
QByteArray NavServiceStandIn::okAnswer(const QString& root, const QByteArray& content)
{
    return okDocument(root, content);
}

StandInAnswer NavServiceStandIn::error(int status, const QString& errorCode, const QString& funcCode)
{
    StandInAnswer a;
    a.status = status;
    // Any status other than 500 gets the reason Bad Request, so a further status needs its own
    // text here.
    a.reason = status == 500 ? "Internal Server Error" : "Bad Request";
    a.body = head(u"GeneralErrorResponse"_s) + "<result><funcCode>" + funcCode.toUtf8() + "</funcCode><errorCode>"
             + errorCode.toUtf8() + "</errorCode><message>Hiba</message></result>\n" + software()
             + "</ns2:GeneralErrorResponse>\n";
    return a;
}

QByteArray NavServiceStandIn::tokenDocument(const QByteArray& encodedToken)
{
    // The validity begins at the timestamp of the common header and lasts five minutes, both as
    // constants.
    return okDocument(u"TokenExchangeResponse"_s,
                      "<ns2:encodedExchangeToken>" + encodedToken
                          + "</ns2:encodedExchangeToken>\n<ns2:tokenValidityFrom>2024-01-15T09:30:46.000Z</"
                            "ns2:tokenValidityFrom><ns2:tokenValidityTo>2024-01-15T09:35:46.000Z</"
                            "ns2:tokenValidityTo>\n");
}

QByteArray NavServiceStandIn::taxpayerDocument(const QString& name)
{
    return okDocument(u"QueryTaxpayerResponse"_s,
                      "<ns2:infoDate>2024-01-01T00:00:00.000Z</ns2:infoDate><ns2:taxpayerValidity>true</"
                      "ns2:taxpayerValidity>\n<ns2:taxpayerData><ns2:taxpayerName>"
                          + escaped(name)
                          + "</ns2:taxpayerName><ns2:taxNumberDetail><ns3:taxpayerId>12345676</"
                            "ns3:taxpayerId><ns3:vatCode>2</ns3:vatCode><ns3:countyCode>42</ns3:countyCode></"
                            "ns2:taxNumberDetail><ns2:incorporation>ORGANIZATION</ns2:incorporation></"
                            "ns2:taxpayerData>\n");
}

QByteArray NavServiceStandIn::digestDocument(int page, int availablePage, const QStringList& invoiceNumbers)
{
    QByteArray digests;
    for (const QString& n : invoiceNumbers) {
        digests += "<ns2:invoiceDigest><ns2:invoiceNumber>" + escaped(n)
                   + "</ns2:invoiceNumber><ns2:invoiceOperation>CREATE</ns2:invoiceOperation>"
                     "<ns2:invoiceCategory>NORMAL</ns2:invoiceCategory><ns2:invoiceIssueDate>2024-01-10</"
                     "ns2:invoiceIssueDate><ns2:supplierTaxNumber>87654321</ns2:supplierTaxNumber>"
                     "<ns2:supplierName>Szállító Bt.</ns2:supplierName><ns2:insDate>2024-01-10T10:00:00.000Z</"
                     "ns2:insDate></ns2:invoiceDigest>\n";
    }
    return okDocument(u"QueryInvoiceDigestResponse"_s,
                      "<ns2:invoiceDigestResult><ns2:currentPage>" + QByteArray::number(page)
                          + "</ns2:currentPage><ns2:availablePage>" + QByteArray::number(availablePage)
                          + "</ns2:availablePage>\n" + digests + "</ns2:invoiceDigestResult>\n");
}

QByteArray NavServiceStandIn::invoiceDataDocument(const QByteArray& invoiceXml, bool packed)
{
    // Compression comes before Base64, and the indicator below reports the same flag, so the
    // client knows whether to unpack after decoding. Base64 has no characters that XML would need
    // escaped.
    const QByteArray data = (packed ? gzip(invoiceXml) : invoiceXml).toBase64();
    return okDocument(u"QueryInvoiceDataResponse"_s,
                      "<ns2:invoiceDataResult><ns2:invoiceData>" + data
                          + "</ns2:invoiceData><ns2:auditData><ns2:insdate>2024-01-10T10:00:00.000Z</"
                            "ns2:insdate><ns2:insCusUser>szallito01</ns2:insCusUser><ns2:source>MGM</"
                            "ns2:source><ns2:originalRequestVersion>3.0</ns2:originalRequestVersion></"
                            "ns2:auditData><ns2:compressedContentIndicator>"
                          + (packed ? "true" : "false")
                          + "</ns2:compressedContentIndicator></ns2:invoiceDataResult>\n");
}

QByteArray NavServiceStandIn::sampleInvoice(const QString& invoiceNumber, const QString& supplierName)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<InvoiceData "
           "xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/data\"><invoiceNumber>"
           + escaped(invoiceNumber) + "</invoiceNumber><invoiceIssueDate>2024-01-10</invoiceIssueDate>"
           + "<supplierName>" + escaped(supplierName) + "</supplierName></InvoiceData>\n";
}

// Encrypts with AES-128 in ECB mode and returns Base64. The cipher reads 16 bytes from the key
// pointer, so key must hold at least that many.
QByteArray NavServiceStandIn::encryptToken(const QByteArray& token, const QByteArray& key)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Padding adds 1 to 16 bytes, so 32 spare bytes are enough: a 16-byte token grows to 32 bytes.
    QByteArray out(token.size() + 32, '\0');
    int len = 0;
    int total = 0;
    EVP_EncryptInit_ex(
        ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nullptr);
    EVP_EncryptUpdate(ctx,
                      reinterpret_cast<unsigned char*>(out.data()),
                      &len,
                      reinterpret_cast<const unsigned char*>(token.constData()),
                      int(token.size()));
    total = len;
    // Writes the last padded block behind the output so far. It sets len anew, which is why total
    // has to be saved before this call.
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len);
    total += len;
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(total);
    return out.toBase64();
}

QByteArray NavServiceStandIn::gzip(const QByteArray& data)
{
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. With a buffer of at least that size, the single
    // deflate call with Z_FINISH below can complete without a loop.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 32, '\0');
    // The cast is for the zlib field type; deflate only reads its input.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Writes an answer as a text file with CRLF line ends. The place of the body depends on the
// status: within 200 to 299 it follows the marker line, otherwise it stands after ErrorMessage and
// the part below the marker is empty.
QByteArray taxpostAnswerFile(const StandInAnswer& answer)
{
    const QByteArray statusLine = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason;
    QByteArray file;
    const bool error = answer.status < 200 || answer.status > 299;
    if (error) {
        file += "Errorcode: " + QByteArray::number(answer.status) + "\r\n";
        file += "Message: " + statusLine + "\r\n";
        file += "ErrorMessage: " + answer.body + "\r\n";
    }
    file += "Response Code: " + QByteArray::number(answer.status) + "\r\n";
    file += "Response Text: " + statusLine + "\r\n";
    file += "<<<<<<<<<<RESPONSE BODY>>>>>>>>>>\r\n";
    file += (error ? QByteArray() : answer.body) + "\r\n";
    return file;
}
