/*
 * Checks the XML requests that composeRequest() builds from credentials, software data and an
 * input naming the operation, its data, its context and the moment. Small helpers supply fixed
 * values for these, and the tests change the one field they are about before composing. Some tests
 * compare ids, time stamps, signatures and whole documents with fixed texts, others look up single
 * lines for escaping, digest bounds and fallbacks. The last test writes the bytes to a file and
 * has xmllint validate them against the schema whose path initTestCase() prepares, so that program
 * must be installed.
 */
#include "navrequest.h"
#include "navunit.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

namespace {

// Default zone of input(). It is invalid if the system has no data for this name, which is why
// initTestCase() checks it first.
const QTimeZone budapest("Europe/Budapest");
// Shared by credentials() and the direct signature calls, so both sides of a comparison use the
// same key.
const QString signingKey = u"0123456789abcdef0123456789ABCDEF"_s;

// The values follow the member order of the struct. The first 8 characters of the tax number,
// 12345676, are what the user block is expected to carry.
NavCredentials credentials()
{
    return {u"12345676-2-42"_s, u"tesztuser01"_s, u"Jelszo123"_s, signingKey, u"1234567890ABCDEF"_s};
}

// The last part of the version and the tax number are combined in the software id: 2650 and
// 12345676 give HU12345676QV002650.
NavSoftware software()
{
    return {u"2.6.0.2650"_s, u"KALVORINTA Szoftverfejlesztő Kft."_s, u"nav@kalvorinta.hu"_s, u"12345676"_s};
}

// Fills what the tests have in common. Page, batch index and the import row's fields keep their
// defaults until a test sets them.
NavRequestInput input(const QString& operation, const QString& data, const QString& context, const QDateTime& utc)
{
    NavRequestInput in;
    in.operation = operation;
    in.data = data;
    in.context = context;
    in.utcNow = utc;
    in.zone = budapest;
    return in;
}

// Builds the moment in UTC, so the results do not depend on the zone of the machine running the
// tests.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Returns the first line containing the part, with its indentation, or an empty string if there is
// none, which then fails the comparison. The part has to be specific enough not to match an
// earlier line.
QString lineWith(const QStringList& lines, const QString& part)
{
    for (const QString& l : lines) {
        if (l.contains(part)) {
            return l;
        }
    }
    return {};
}

} // namespace

// Apart from the schema path the tests share no state, so they can run in any order or singly.
class TestNavRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signatureKnownAnswers_data();
    void signatureKnownAnswers();
    void utcCorrectionFollowsTheZone_data();
    void utcCorrectionFollowsTheZone();
    void documentLayout();
    void digestBounds_data();
    void digestBounds();
    void userBlockAndSoftwareBlock();
    void textsAreEscaped();
    void requestsValidateAgainstTheSchema_data();
    void requestsValidateAgainstTheSchema();

private:
    QString m_schema;
};

void TestNavRequest::initTestCase()
{
    QVERIFY(budapest.isValid());
    // The source directory comes from the environment. Without that variable the path starts at
    // /tests, and the check below fails and prints it. QtTest runs no test function once this one
    // has failed.
    m_schema = qEnvironmentVariable("STELVARODNIK_TEST_SOURCE_DIR") + u"/tests/data/onlineinvoice/all.xsd"_s;
    QVERIFY2(QFile::exists(m_schema), qPrintable(m_schema));
}

void TestNavRequest::signatureKnownAnswers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<QString>("timestamp");
    QTest::addColumn<QString>("signature");

    // Local 10:30:45.123 on 15 January 2024 (winter time): day 738900, 37845123 ms.
    QTest::newRow("taxpayer, winter")
        << u"queryTaxpayer"_s << u"12345676"_s << u"12345676"_s << utc(2024, 1, 15, 9, 30, 45, 123)
        << u"TAX7389003784512312345676"_s << u"2024-01-15T09:30:45.123Z"_s
        << u"11F3E34C65BDCD0FD8E439370662CF13F2E8C2C80BE21B5980509043B0334035A79005D4DB3AF991FA80DED0825E0F4430CA61315147698CD99FA217ED0B2C59"_s;
    // Summer time; the invoice number keeps its letters and digits and the id is cut to 30.
    QTest::newRow("invoice data, summer")
        << u"queryInvoiceData"_s << u"SZLA/2024-000123"_s << u"KIMSZLAIMP"_s << utc(2024, 7, 15, 8, 30, 45, 123)
        << u"QID73908237845123SZLA202400012"_s << u"2024-07-15T08:30:45.123Z"_s
        << u"D5A90F53DC865CD3E51482878DCAB9A83B4DCA37AAE389F505BA89151E2EDECDDFD58869FD4F752736BED5F64A69173E8DBBBCA68D8D2EF5B959A33B9A6A822E"_s;
}

void TestNavRequest::signatureKnownAnswers()
{
    QFETCH(QString, operation);
    QFETCH(QString, data);
    QFETCH(QString, context);
    QFETCH(QDateTime, now);
    QFETCH(QString, requestId);
    QFETCH(QString, timestamp);
    QFETCH(QString, signature);

    const NavRequest r = composeRequest(input(operation, data, context, now), credentials(), software());
    QCOMPARE(r.requestId, requestId);
    QCOMPARE(r.timestamp, timestamp);
    // The signature is checked twice: here from the expected id and time stamp, then as written in
    // the document. A failure in the second alone points to the composing, not to the calculation.
    QCOMPARE(TNavUnit::CalcrequestSignature(requestId, timestamp, signingKey), signature);
    // Trimmed because the indentation is checked in documentLayout().
    QCOMPARE(lineWith(r.lines, u"requestSignature"_s).trimmed(),
             u"<common:requestSignature cryptoType=\"SHA3-512\">"_s + signature + u"</common:requestSignature>"_s);
    QCOMPARE(lineWith(r.lines, u"common:timestamp"_s).trimmed(),
             u"<common:timestamp>"_s + timestamp + u"</common:timestamp>"_s);
}

void TestNavRequest::utcCorrectionFollowsTheZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now");
    // Minutes to add to local time to get UTC, hence negative for zones east of Greenwich.
    QTest::addColumn<int>("correction");
    QTest::addColumn<QString>("dayAndMs");

    QTest::newRow("CET") << QByteArray("Europe/Budapest") << utc(2024, 1, 15, 9, 30, 45, 123) << -60
                         << u"73890037845123"_s;
    QTest::newRow("CEST") << QByteArray("Europe/Budapest") << utc(2024, 7, 15, 8, 30, 45, 123) << -120
                          << u"73908237845123"_s;
    // A zone without daylight-saving time still gets its real offset.
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << utc(2024, 1, 15, 0, 0, 0, 0) << -540 << u"73890032400000"_s;
    // The last millisecond of the local day, then the first one of the next.
    QTest::newRow("local midnight") << QByteArray("Europe/Budapest") << utc(2024, 1, 15, 22, 59, 59, 999) << -60
                                    << u"73890086399999"_s;
    // One millisecond later the day goes from 738900 to 738901 and the milliseconds fall to a bare
    // 0. They are not padded, so the text shrinks from 14 characters to 7.
    QTest::newRow("after local midnight")
        << QByteArray("Europe/Budapest") << utc(2024, 1, 15, 23, 0, 0, 0) << -60 << u"7389010"_s;
}

void TestNavRequest::utcCorrectionFollowsTheZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(int, correction);
    QFETCH(QString, dayAndMs);

    const QTimeZone z(zone);
    QCOMPARE(GetUTCKorr(now, z), correction);
    // The day and the milliseconds are taken from local time, so the moment has to be converted
    // before it is passed on.
    const QDateTime local = now.toTimeZone(z);
    QCOMPARE(GetTimeStampStr(local), dayAndMs);
    // Local time plus the correction is the instant in UTC, as the time stamp writes it.
    QCOMPARE(GetUTCTimestamp(correction, local).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z', timestampText(now));

    NavRequestInput in = input(u"tokenExchange"_s, QString(), u"TESZTBEALL"_s, now);
    in.zone = z;
    const NavRequest r = composeRequest(in, credentials(), software());
    // The longest id here has 3 + 14 + 10 = 27 characters, so the limit of 30 cuts nothing in
    // these rows.
    QCOMPARE(r.requestId, (u"TOK"_s + dayAndMs + u"TESZTBEALL"_s).left(30));
    // The time stamp in the request must be the same moment in UTC whichever zone the input names.
    QCOMPARE(r.timestamp, timestampText(now));
}

void TestNavRequest::documentLayout()
{
    // The context B gives the INBOUND direction and also ends the request id. Both delivery dates
    // are set, so the optional block is part of the expected document.
    NavRequestInput in =
        input(u"queryInvoiceDigest"_s,
              digestDataText(QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(2023, 12, 1), QDate(2024, 1, 31)),
              u"B"_s,
              utc(2024, 1, 15, 9, 30, 45, 123));
    in.page = 2;
    const NavRequest r = composeRequest(in, credentials(), software());
    // The hash is a fixed text, while the signature is calculated below. This test is about the
    // signature's place in the document; its value is fixed in signatureKnownAnswers().
    const QString hash =
        u"B8123F50CF9BB27D66A5258963F229BD779E2C31042E253ED1FCBD943EB9B6B1F9BE1DE1066A9A53B0467DC961E09BC4C904BDB7086394809AF7C855CAEBBFB4"_s;
    const QString signature = TNavUnit::CalcrequestSignature(r.requestId, r.timestamp, signingKey);
    // The full document, line by line: order, indentation and namespaces all count. A change to
    // any line that composeRequest() writes has to be repeated here.
    const QStringList expected = {
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s,
        u"<QueryInvoiceDigestRequest xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\">"_s,
        u"  <common:header>"_s,
        u"    <common:requestId>QIG73890037845123B</common:requestId>"_s,
        u"    <common:timestamp>2024-01-15T09:30:45.123Z</common:timestamp>"_s,
        u"    <common:requestVersion>3.0</common:requestVersion>"_s,
        u"    <common:headerVersion>1.0</common:headerVersion>"_s,
        u"  </common:header>"_s,
        u"  <common:user>"_s,
        u"    <common:login>tesztuser01</common:login>"_s,
        u"    <common:passwordHash cryptoType=\"SHA-512\">"_s + hash + u"</common:passwordHash>"_s,
        u"    <common:taxNumber>12345676</common:taxNumber>"_s,
        u"    <common:requestSignature cryptoType=\"SHA3-512\">"_s + signature + u"</common:requestSignature>"_s,
        u"  </common:user>"_s,
        u"  <software>"_s,
        u"    <softwareId>HU12345676QV002650</softwareId>"_s,
        u"    <softwareName>KALVORINTA Stelvarodnik</softwareName>"_s,
        u"    <softwareOperation>LOCAL_SOFTWARE</softwareOperation>"_s,
        u"    <softwareMainVersion>2.6.0.2650</softwareMainVersion>"_s,
        u"    <softwareDevName>KALVORINTA Szoftverfejlesztő Kft.</softwareDevName>"_s,
        u"    <softwareDevContact>nav@kalvorinta.hu</softwareDevContact>"_s,
        u"    <softwareDevCountryCode>HU</softwareDevCountryCode>"_s,
        u"    <softwareDevTaxNumber>12345676</softwareDevTaxNumber>"_s,
        u"  </software>"_s,
        u"  <page>2</page>"_s,
        u"  <invoiceDirection>INBOUND</invoiceDirection>"_s,
        u"  <invoiceQueryParams>"_s,
        u"    <mandatoryQueryParams>"_s,
        u"      <invoiceIssueDate>"_s,
        u"        <dateFrom>2024-01-01</dateFrom>"_s,
        u"        <dateTo>2024-01-31</dateTo>"_s,
        u"      </invoiceIssueDate>"_s,
        u"    </mandatoryQueryParams>"_s,
        u"    <relationalQueryParams>"_s,
        u"      <invoiceDelivery><queryOperator>GTE</queryOperator><queryValue>2023-12-01</queryValue></invoiceDelivery>"_s,
        u"      <invoiceDelivery><queryOperator>LTE</queryOperator><queryValue>2024-01-31</queryValue></invoiceDelivery>"_s,
        u"    </relationalQueryParams>"_s,
        u"  </invoiceQueryParams>"_s,
        u"</QueryInvoiceDigestRequest>"_s,
    };
    QCOMPARE(r.lines, expected);
    // UTF-8, every line ended by CR LF.
    const QByteArray bytes = r.bytes();
    // The letter ő is spelled out as its two UTF-8 bytes, so a wrong encoding of the output cannot
    // go unnoticed.
    QVERIFY(bytes.contains("Szoftverfejleszt\xc5\x91 Kft.</softwareDevName>\r\n"));
    // Equal counts of CR LF and of LF mean that no line ends in a bare LF. As both equal the
    // number of lines, the last line is ended too.
    QCOMPARE(bytes.count("\r\n"), expected.size());
    QCOMPARE(bytes.count('\n'), expected.size());
}

void TestNavRequest::digestBounds_data()
{
    // An invalid QDate stands for a bound that is not given. The case with both bounds is covered
    // by documentLayout().
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("deliveryLines");

    QTest::newRow("none") << QDate() << QDate() << QStringList();
    QTest::newRow("upper only")
        << QDate() << QDate(2024, 1, 31)
        << QStringList{
               u"<invoiceDelivery><queryOperator>LTE</queryOperator><queryValue>2024-01-31</queryValue></invoiceDelivery>"_s};
    QTest::newRow("lower only")
        << QDate(2024, 1, 5) << QDate()
        << QStringList{
               u"<invoiceDelivery><queryOperator>GTE</queryOperator><queryValue>2024-01-05</queryValue></invoiceDelivery>"_s};
}

void TestNavRequest::digestBounds()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, deliveryLines);

    // The current time will do here, because none of the compared lines depends on it. The context
    // K gives the OUTBOUND direction.
    const NavRequest r = composeRequest(input(u"queryInvoiceDigest"_s,
                                              digestDataText(QDate(2024, 1, 1), QDate(2024, 1, 31), from, to),
                                              u"K"_s,
                                              QDateTime::currentDateTimeUtc()),
                                        credentials(),
                                        software());
    QStringList found;
    // Collects all the matches, as lineWith() would stop at the first and miss a surplus bound.
    for (const QString& l : r.lines) {
        if (l.contains(u"invoiceDelivery"_s)) {
            found.append(l.trimmed());
        }
    }
    QCOMPARE(found, deliveryLines);
    // The enclosing block may appear only together with a bound; with no bound it must be left
    // out, not written empty.
    QCOMPARE(r.lines.contains(u"    <relationalQueryParams>"_s), !deliveryLines.isEmpty());
    QCOMPARE(lineWith(r.lines, u"invoiceDirection"_s).trimmed(), u"<invoiceDirection>OUTBOUND</invoiceDirection>"_s);
}

void TestNavRequest::userBlockAndSoftwareBlock()
{
    NavCredentials c = credentials();
    // The first 8 characters are then 1234-567, which is not a number of 8 digits, and the user
    // block is expected to carry 00000000 instead.
    c.CegAdoszam = u"1234-5678-2-42"_s; // a dash among the first 8 characters
    NavSoftware s = software();
    // A short last part is padded with zeros to six digits: 123 becomes 000123.
    s.ProgramVerzio = u"2.6.0.123"_s;
    const NavRequest r =
        composeRequest(input(u"QueryTaxpayer"_s, u"87654321"_s, u"87654321"_s, QDateTime::currentDateTimeUtc()), c, s);
    QCOMPARE(r.operation, NavOperation::QueryTaxpayer); // the name is compared without regard to case
    // The element name has its standard spelling, and 22 characters take in the blank after it, so
    // a longer name would not match.
    QCOMPARE(r.lines.at(1).left(22), u"<QueryTaxpayerRequest "_s);
    QCOMPARE(lineWith(r.lines, u"common:taxNumber"_s).trimmed(), u"<common:taxNumber>00000000</common:taxNumber>"_s);
    QCOMPARE(lineWith(r.lines, u"softwareId"_s).trimmed(), u"<softwareId>HU12345676QV000123</softwareId>"_s);
    QCOMPARE(lineWith(r.lines, u"  <taxNumber>"_s), u"  <taxNumber>87654321</taxNumber>"_s);
    // Counted from the end: the closing root tag, the tax number, then the end of the software
    // block. Anything more in the body would move this line.
    QCOMPARE(r.lines.at(r.lines.size() - 3), u"  </software>"_s); // the body is the tax number alone

    // Any other operation name builds a token exchange.
    const NavRequest other =
        composeRequest(input(u"manageInvoice"_s, QString(), u"X"_s, QDateTime::currentDateTimeUtc()), c, s);
    QCOMPARE(other.operation, NavOperation::TokenExchange);
    QVERIFY(other.requestId.startsWith(u"TOK"_s));
    QCOMPARE(other.lines.last(), u"</TokenExchangeRequest>"_s);
}

void TestNavRequest::textsAreEscaped()
{
    NavCredentials c = credentials();
    // Covers the login in the user block; the invoice number below does the same for the body.
    c.TechFelhasznalo = u"a&b<c>"_s;
    // The five markup characters become entities, while the tab is replaced by a question mark.
    NavRequestInput in =
        input(u"queryInvoiceData"_s, u"A<B>&'\"\tC"_s, u"KIMSZLAIMP"_s, QDateTime::currentDateTimeUtc());
    const NavRequest r = composeRequest(in, c, software());
    QCOMPARE(lineWith(r.lines, u"common:login"_s).trimmed(), u"<common:login>a&amp;b&lt;c&gt;</common:login>"_s);
    QCOMPARE(lineWith(r.lines, u"<invoiceNumber>"_s).trimmed(),
             u"<invoiceNumber>A&lt;B&gt;&amp;&apos;&quot;?C</invoiceNumber>"_s);

    // An incoming invoice is asked for by the current import row's number and supplier.
    in.context = u"BEJSZLAIMP"_s;
    // The data field still holds the earlier number with the markup characters, so finding
    // B-1/2024 in the request proves that the row's number is preferred in this context.
    in.rowInvoiceNumber = u"B-1/2024"_s;
    in.rowSupplierTaxNumber = u"87654321"_s;
    const NavRequest incoming = composeRequest(in, credentials(), software());
    QCOMPARE(lineWith(incoming.lines, u"<invoiceNumber>"_s).trimmed(), u"<invoiceNumber>B-1/2024</invoiceNumber>"_s);
    QCOMPARE(lineWith(incoming.lines, u"invoiceDirection"_s).trimmed(),
             u"<invoiceDirection>INBOUND</invoiceDirection>"_s);
    QCOMPARE(lineWith(incoming.lines, u"supplierTaxNumber"_s).trimmed(),
             u"<supplierTaxNumber>87654321</supplierTaxNumber>"_s);
}

void TestNavRequest::requestsValidateAgainstTheSchema_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("context");
    // Zero in the ordinary rows; the two batch rows use 2 and 3 to have a batch element written as
    // well.
    QTest::addColumn<int>("batchIndex");

    // Two invalid dates leave out the optional delivery block, the smallest digest query the
    // schema has to accept.
    const QString dates = digestDataText(QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate());
    QTest::newRow("tokenExchange") << u"tokenExchange"_s << QString() << u"TESZTBEALL"_s << 0;
    QTest::newRow("queryTaxpayer") << u"queryTaxpayer"_s << u"12345676"_s << u"12345676"_s << 0;
    QTest::newRow("digest, no delivery bound") << u"queryInvoiceDigest"_s << dates << u"B"_s << 0;
    QTest::newRow("digest, both bounds")
        << u"queryInvoiceDigest"_s
        << digestDataText(QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(2023, 12, 1), QDate(2024, 2, 10)) << u"K"_s << 0;
    QTest::newRow("digest, upper bound") << u"queryInvoiceDigest"_s
                                         << digestDataText(
                                                QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(), QDate(2024, 2, 10))
                                         << u"K"_s << 0;
    // Markup characters in the number would break the document if they were written unescaped.
    QTest::newRow("invoice data, outgoing")
        << u"queryInvoiceData"_s << u"SZLA/2024-000123 <&>"_s << u"KIMSZLAIMP"_s << 0;
    // A letter outside ASCII goes through both the request id and the UTF-8 output.
    QTest::newRow("invoice data, incoming") << u"queryInvoiceData"_s << u"Á-2024/1"_s << u"BEJSZLAIMP"_s << 0;
    QTest::newRow("invoice data, outgoing batch element")
        << u"queryInvoiceData"_s << u"MOD-2024-7"_s << u"KIMSZLAIMP"_s << 2;
    QTest::newRow("invoice data, incoming batch element")
        << u"queryInvoiceData"_s << u"MOD-2024-7"_s << u"BEJSZLAIMP"_s << 3;
}

void TestNavRequest::requestsValidateAgainstTheSchema()
{
    QFETCH(QString, operation);
    QFETCH(QString, data);
    QFETCH(QString, context);
    QFETCH(int, batchIndex);

    NavRequestInput in = input(operation, data, context, QDateTime::currentDateTimeUtc());
    in.page = 1;
    in.batchIndex = batchIndex;
    // Set for every row, though they matter to the incoming ones: there the number and the
    // supplier are read from these fields and not from the data.
    in.rowInvoiceNumber = data;
    in.rowSupplierTaxNumber = u"87654321"_s;
    // Uses the software data of the build itself in place of the test's own, so those values are
    // validated against the schema too.
    const NavRequest r = composeRequest(in, credentials(), NavSoftware::ofThisBuild(u"2.6.0.2650"_s));

    // The directory and the request in it are removed when the test function ends, also after a
    // failed check.
    QTemporaryDir dir;
    const QString path = dir.filePath(r.requestId + u".xml"_s);
    QFile f(path);
    // Opened without text mode, so the CR LF line ends reach the file as they are.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(r.bytes());
    // Closing writes out the buffered bytes, which must be in the file before the other process
    // reads it.
    f.close();
    QProcess xmllint;
    xmllint.start(u"xmllint"_s, {u"--noout"_s, u"--schema"_s, m_schema, path});
    // Also fails if xmllint could not be started; the limit is one minute.
    QVERIFY(xmllint.waitForFinished(60000));
    // A nonzero exit code means that the document is malformed or breaks the schema, and the
    // tool's own error output becomes the failure text.
    QVERIFY2(xmllint.exitCode() == 0, xmllint.readAllStandardError().constData());
}

// A core application is enough here, so this test needs no display.
QTEST_GUILESS_MAIN(TestNavRequest)
#include "tst_navrequest.moc"
