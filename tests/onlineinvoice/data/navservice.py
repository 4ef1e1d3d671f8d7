"""The Online Invoice service as the end-to-end tests meet it (a handler of httpsserver.py).

Every request is judged on its own, by this code alone: the operation's root element and
the two namespaces, the technical user's login and password hash (SHA-512 of the UTF-8
password), the request signature (SHA3-512 of the request id, the time stamp's digits up
to the second and the signing key) and a request id never seen before. A request that
fails a check gets the service's error document; one that passes gets the answer that its
content selects:

  queryTaxpayer   taxNumber 12345676: a valid taxpayer; 40000001: FORBIDDEN;
                  40000002: OPERATION_FAILED; 40000003: an unknown error code;
                  50000000: status 500 with an empty body; 20000001: a malformed body;
                  20000002: no answer for 40 seconds; 23456787: a company with
                  its seat address.
  queryInvoiceDigest  page n of 3 pages, two digests a page.
  queryInvoiceData    the invoice, gzip-packed when its number begins with "GZIP".
  tokenExchange   the token, encrypted with the exchange key.
"""
import base64
import gzip
import hashlib
import re
import threading
import xml.etree.ElementTree as ET

from httpsserver import Response

API = "http://schemas.nav.gov.hu/OSA/3.0/api"
COMMON = "http://schemas.nav.gov.hu/NTCA/1.0/common"

LOGIN = "tesztuser01"
PASSWORD = "Jelszó&<123>"
SIGNING_KEY = "0123456789abcdef0123456789ABCDEF"
# "0a1b2c3d-4e5f-6789-abcd-ef0123456789" under AES-128-ECB with the exchange key
# "1234567890ABCDEF", PKCS#7 padding (checked with the openssl command line).
ENCODED_TOKEN = "vj7UlNyhvaCY9A/QoveLBEMg4NytYZ2hAi5NmH+xWkh1CJm9qFgwF/h7iWKwrvrG"

_seen = set()
_lock = threading.Lock()


def _head(root):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<ns2:%s xmlns="%s" xmlns:ns2="%s" xmlns:ns3="http://schemas.nav.gov.hu/OSA/3.0/base">\n'
            '<header><requestId>RID000000001</requestId><timestamp>2024-01-15T09:30:46.000Z</timestamp>'
            '<requestVersion>3.0</requestVersion><headerVersion>1.0</headerVersion></header>\n' % (root, COMMON, API))


SOFTWARE = ('<ns2:software><ns2:softwareId>HU12345676QV002650</ns2:softwareId><ns2:softwareName>NAV</ns2:softwareName>'
            '<ns2:softwareOperation>ONLINE_SERVICE</ns2:softwareOperation><ns2:softwareMainVersion>3.0'
            '</ns2:softwareMainVersion><ns2:softwareDevName>NAV</ns2:softwareDevName><ns2:softwareDevContact>'
            'info@nav.gov.hu</ns2:softwareDevContact></ns2:software>\n')


def _ok(root, content):
    return (_head(root) + '<result><funcCode>OK</funcCode></result>\n' + SOFTWARE + content
            + '</ns2:%s>\n' % root).encode("utf-8")


def _error(status, code):
    body = (_head("GeneralErrorResponse") + '<result><funcCode>ERROR</funcCode><errorCode>%s</errorCode>'
            '<message>Hiba</message></result>\n' % code + SOFTWARE + '</ns2:GeneralErrorResponse>\n')
    return Response(status, body.encode("utf-8"), {"Content-Type": "application/xml;charset=UTF-8"})


def _xml(body):
    return Response(200, body, {"Content-Type": "application/xml;charset=UTF-8"})


def _text(root, ns, name):
    node = root.find(".//{%s}%s" % (ns, name))
    return node.text if node is not None and node.text is not None else ""


INVOICE = ('<?xml version="1.0" encoding="UTF-8"?>\n<InvoiceData xmlns="http://schemas.nav.gov.hu/OSA/3.0/data">'
           '<invoiceNumber>%s</invoiceNumber><invoiceIssueDate>2024-01-10</invoiceIssueDate>'
           '<supplierName>Árvíztűrő &lt;Kft.&gt;</supplierName></InvoiceData>\n')


def handle(request):
    operation = request.path.split("?")[0].rsplit("/", 1)[-1]
    if request.method != "POST" or not request.path.startswith("/invoiceService/v3/"):
        return Response(404, b"")
    try:
        root = ET.fromstring(request.body)
    except ET.ParseError:
        return _error(400, "INVALID_REQUEST")
    if (root.tag.lower() != ("{%s}%sRequest" % (API, operation)).lower()
            or root.find("{%s}header" % COMMON) is None or root.find("{%s}user" % COMMON) is None):
        return _error(400, "INVALID_REQUEST")
    request_id = _text(root, COMMON, "requestId")
    timestamp = _text(root, COMMON, "timestamp")
    expected_hash = hashlib.sha512(PASSWORD.encode("utf-8")).hexdigest().upper()
    if _text(root, COMMON, "login") != LOGIN or _text(root, COMMON, "passwordHash") != expected_hash:
        return _error(400, "INVALID_SECURITY_USER")
    m = re.fullmatch(r"(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.\d{3}Z", timestamp)
    if not m:
        return _error(400, "INVALID_TIMESTAMP")
    signed = request_id + "".join(m.groups()) + SIGNING_KEY
    if _text(root, COMMON, "requestSignature") != hashlib.sha3_512(signed.encode("utf-8")).hexdigest().upper():
        return _error(400, "INVALID_REQUEST_SIGNATURE")
    with _lock:
        if request_id in _seen:
            return _error(400, "REQUEST_ID_NOT_UNIQUE")
        _seen.add(request_id)

    op = operation.lower()
    if op == "querytaxpayer":
        number = _text(root, API, "taxNumber")
        if number == "40000001":
            return _error(400, "FORBIDDEN")
        if number == "40000002":
            return _error(400, "OPERATION_FAILED")
        if number == "40000003":
            return _error(400, "SOMETHING_NEW")
        if number == "50000000":
            return Response(500, b"", reason="Internal Server Error")
        if number == "20000001":
            return _xml(b'<?xml version="1.0"?><ns2:QueryTaxpayerResponse><result><funcCode>OK</funcCode>')
        if number == "20000002":
            return Response(200, b"", delay=40.0)
        if number == "23456787":
            # A company with its seat written in the base namespace, as the service writes it.
            return _xml(_ok("QueryTaxpayerResponse",
                            '<ns2:infoDate>2024-01-01T00:00:00.000Z</ns2:infoDate>'
                            '<ns2:taxpayerValidity>true</ns2:taxpayerValidity><ns2:taxpayerData>'
                            '<ns2:taxpayerName>PÉLDA KERESKEDELMI KORLÁTOLT FELELŐSSÉGŰ TÁRSASÁG</ns2:taxpayerName>'
                            '<ns2:taxpayerShortName>PÉLDA  KERESKEDELMI KFT</ns2:taxpayerShortName>'
                            '<ns2:taxNumberDetail><ns3:taxpayerId>23456787</ns3:taxpayerId><ns3:vatCode>2</ns3:vatCode>'
                            '<ns3:countyCode>41</ns3:countyCode></ns2:taxNumberDetail>'
                            '<ns2:incorporation>ORGANIZATION</ns2:incorporation><ns2:taxpayerAddressList>'
                            '<ns2:taxpayerAddressItem><ns2:taxpayerAddressType>HQ</ns2:taxpayerAddressType>'
                            '<ns2:taxpayerAddress><ns3:countryCode>HU</ns3:countryCode><ns3:postalCode>1134'
                            '</ns3:postalCode><ns3:city>BUDAPEST 13. KER.</ns3:city><ns3:streetName>Váci'
                            '</ns3:streetName><ns3:publicPlaceCategory>út</ns3:publicPlaceCategory>'
                            '<ns3:number>12</ns3:number><ns3:building>B</ns3:building><ns3:floor>3</ns3:floor>'
                            '<ns3:door>7</ns3:door></ns2:taxpayerAddress></ns2:taxpayerAddressItem>'
                            '</ns2:taxpayerAddressList></ns2:taxpayerData>\n'))
        return _xml(_ok("QueryTaxpayerResponse",
                        '<ns2:taxpayerValidity>true</ns2:taxpayerValidity><ns2:taxpayerData><ns2:taxpayerName>'
                        'Teszt &amp; Társa Kft. &lt;city&gt;Budapest&lt;/city&gt;</ns2:taxpayerName>'
                        '</ns2:taxpayerData>\n'))
    if op == "queryinvoicedigest":
        page = int(_text(root, API, "page") or "1")
        digests = "".join('<ns2:invoiceDigest><ns2:invoiceNumber>SZLA-%d-%d</ns2:invoiceNumber></ns2:invoiceDigest>\n'
                          % (page, i) for i in (1, 2))
        return _xml(_ok("QueryInvoiceDigestResponse",
                        '<ns2:invoiceDigestResult><ns2:currentPage>%d</ns2:currentPage><ns2:availablePage>3'
                        '</ns2:availablePage>\n%s</ns2:invoiceDigestResult>\n' % (page, digests)))
    if op == "queryinvoicedata":
        number = _text(root, API, "invoiceNumber")
        invoice = (INVOICE % number.replace("&", "&amp;").replace("<", "&lt;")).encode("utf-8")
        packed = number.startswith("GZIP")
        data = gzip.compress(invoice) if packed else invoice
        return _xml(_ok("QueryInvoiceDataResponse",
                        '<ns2:invoiceDataResult><ns2:invoiceData>%s</ns2:invoiceData><ns2:auditData>'
                        '<ns2:originalRequestVersion>3.0</ns2:originalRequestVersion></ns2:auditData>'
                        '<ns2:compressedContentIndicator>%s</ns2:compressedContentIndicator>'
                        '</ns2:invoiceDataResult>\n'
                        % (base64.b64encode(data).decode("ascii"), "true" if packed else "false")))
    return _xml(_ok("TokenExchangeResponse",
                    '<ns2:encodedExchangeToken>%s</ns2:encodedExchangeToken>\n' % ENCODED_TOKEN))
