#include "navanswer.h"
#include "navservicestandin.h"
#include "navxml.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

class TestNavAnswer : public QObject
{
    Q_OBJECT

private slots:
    void answerFileLayouts();
    void successTextInsideAnErrorBodyIsNotSuccess();
    void prefixesAndCaseAreIgnored();
    void escapedMarkupStaysText();
    void deepNestingNeverExhaustsTheStack();
    void parseRefusesNestingPastTheLimit();
    void readTagFromStr_data();
    void readTagFromStr();
    void errorMessages_data();
    void errorMessages();
};

void TestNavAnswer::answerFileLayouts()
{
    // The body mixes CRLF and LF on purpose: a parser that cut the file into lines and joined them
    // again would alter it.
    StandInAnswer ok;
    ok.body = "<a>\r\n<b>1</b>\n</a>";
    TaxpostAnswer a = parseTaxpostAnswer(taxpostAnswerFile(ok));
    QVERIFY(a.isOk());
    QVERIFY(!a.httpError);
    QCOMPARE(a.responseText, u"HTTP/1.1 200 OK"_s);
    QCOMPARE(a.body, ok.body); // byte for byte, its own line breaks kept
    QCOMPARE(a.xml(), ok.body);

    // An error answer fills errorBody and leaves body empty, so a caller that reads body cannot
    // mistake the error document for a result.
    const StandInAnswer err = NavServiceStandIn::error(400, u"INVALID_SECURITY_USER"_s);
    a = parseTaxpostAnswer(taxpostAnswerFile(err));
    QVERIFY(!a.isOk());
    QVERIFY(a.statusKnown);
    QCOMPARE(a.responseCode, 400);
    QVERIFY(a.httpError);
    QCOMPARE(a.errorCode, 400);
    QCOMPARE(a.errorStatusLine, u"HTTP/1.1 400 Bad Request"_s);
    QCOMPARE(a.errorBody, err.body); // a body of several lines
    QVERIFY(a.body.isEmpty());

    // A 500 without a body still yields its code; the empty errorBody is a normal outcome here.
    StandInAnswer empty500;
    empty500.status = 500;
    empty500.reason = "Internal Server Error";
    a = parseTaxpostAnswer(taxpostAnswerFile(empty500));
    QCOMPARE(a.responseCode, 500);
    QVERIFY(a.errorBody.isEmpty());

    // Status lines missing: the marker and the body still follow, and that is no success.
    a = parseTaxpostAnswer("<<<<<<<<<<RESPONSE BODY>>>>>>>>>>\r\n<x/>\r\n");
    // The CRLF after <x/> belongs to the file and not to the body, so it is cut off.
    QVERIFY(!a.statusKnown);
    QCOMPARE(a.body, QByteArray("<x/>"));
    // Neither an empty file nor a 200 without the body marker is a success; the second is what a
    // file looks like when its writing stopped half-way.
    QVERIFY(!parseTaxpostAnswer(QByteArray()).isOk());
    QVERIFY(!parseTaxpostAnswer("Response Code: 200\r\nResponse Text: HTTP/1.1 200 OK\r\n").isOk());
}

void TestNavAnswer::successTextInsideAnErrorBodyIsNotSuccess()
{
    // The message repeats the words of the status line. A search through the whole file could find
    // the 200 in it, so the status may be taken only from the lines ahead of the body.
    StandInAnswer err = NavServiceStandIn::error(400, u"INVALID_REQUEST"_s);
    err.body.replace("<message>Hiba</message>", "<message>Response Code: 200</message>");
    const TaxpostAnswer a = parseTaxpostAnswer(taxpostAnswerFile(err));
    QVERIFY(!a.isOk());
    QCOMPARE(a.responseCode, 400);
    QVERIFY(a.errorBody.contains("Response Code: 200"));

    // The reverse case: a good answer whose body holds a 500 line and the marker once more. Only
    // the first marker divides the file.
    StandInAnswer ok;
    ok.body = "Response Code: 500\r\n<<<<<<<<<<RESPONSE BODY>>>>>>>>>>";
    QVERIFY(parseTaxpostAnswer(taxpostAnswerFile(ok)).isOk());
}

void TestNavAnswer::prefixesAndCaseAreIgnored()
{
    // One object parses several documents in turn; each parse() replaces the one before.
    NavXml xml;
    QVERIFY(xml.parse(NavServiceStandIn::error(400, u"FORBIDDEN"_s).body));
    QCOMPARE(xml.text(u"funcCode"_s), u"ERROR"_s);
    QCOMPARE(xml.text(u"ERRORCODE"_s), u"FORBIDDEN"_s);
    QVERIFY(xml.parse(NavServiceStandIn::digestDocument(2, 3, {u"A"_s, u"B"_s, u"C"_s})));
    QCOMPARE(xml.text(u"availablePage"_s), u"3"_s);
    // A lookup that starts from one digest node stays inside it, so the second digest gives B and
    // not the first number in the document.
    const QList<pugi::xml_node> digests = NavXml::all(xml.document(), u"invoiceDigest"_s);
    QCOMPARE(digests.size(), 3);
    QCOMPARE(NavXml::text(NavXml::first(digests.at(1), u"invoiceNumber"_s)), u"B"_s);
    // An attribute on the tag does not hide it.
    QVERIFY(xml.parse("<r><x:funcCode xmlns:x=\"urn:x\" a=\"1\">OK</x:funcCode></r>"));
    QCOMPARE(xml.text(u"funcCode"_s), u"OK"_s);
    // The closing tag of r is missing. A failed parse must also drop the previous document, or the
    // OK of the last good answer would be read again.
    QVERIFY(!xml.parse("<r><funcCode>OK</funcCode>"));
    QCOMPARE(xml.text(u"funcCode"_s), QString());
}

void TestNavAnswer::escapedMarkupStaysText()
{
    // A partner's name that carries markup, escaped and in CDATA, must not turn into elements.
    NavXml xml;
    // The name contains a funcCode of its own. As an element it could answer the lookup with
    // ERROR; as text it comes back unescaped, character for character.
    QVERIFY(xml.parse(NavServiceStandIn::taxpayerDocument(u"Kft. <funcCode>ERROR</funcCode><city>X</city>"_s)));
    QCOMPARE(xml.text(u"funcCode"_s), u"OK"_s);
    QCOMPARE(xml.text(u"taxpayerName"_s), u"Kft. <funcCode>ERROR</funcCode><city>X</city>"_s);
    QVERIFY(xml.first(u"city"_s).empty());

    // The CDATA block stands ahead of the real token, so a plain text search would return FAKE.
    QVERIFY(xml.parse("<r><name><![CDATA[<encodedExchangeToken>FAKE</encodedExchangeToken>]]></name>"
                      "<encodedExchangeToken>REAL</encodedExchangeToken></r>"));
    QCOMPARE(xml.text(u"encodedExchangeToken"_s), u"REAL"_s);
}

void TestNavAnswer::deepNestingNeverExhaustsTheStack()
{
    // pugixml reads the document without recursion; every walk over it must do the same.
    const int levels = 200000;
    // Goes to pugixml directly, because NavXml::parse() refuses documents nested too deep and the
    // static walkers would then never meet this one.
    const QByteArray deep =
        "<r>" + QByteArray("<a>").repeated(levels) + "<b>x</b>" + QByteArray("</a>").repeated(levels) + "</r>";
    pugi::xml_document doc;
    QVERIFY(doc.load_buffer(deep.constData(), size_t(deep.size())));
    const pugi::xml_node root = doc.document_element();
    // The root has no text of its own; the x comes from an element 200001 levels below it.
    QCOMPARE(NavXml::text(root), u"x"_s);
    QCOMPARE(NavXml::text(NavXml::first(doc, u"b"_s)), u"x"_s);
    QCOMPARE(NavXml::all(doc, u"a"_s).size(), levels);
    // The 7 is the length of <r> (3) and </r> (4). The rest must come back at the same length, so
    // no white space may be added on writing.
    QCOMPARE(NavXml::innerXml(root).size(), deep.size() - 7);
}

void TestNavAnswer::parseRefusesNestingPastTheLimit()
{
    // levels counts the elements on the deepest path: levels - 1 times a, plus one b. nested(3)
    // gives <a><a><b>x</b></a></a>.
    const auto nested = [](int levels) {
        return QByteArray("<a>").repeated(levels - 1) + "<b>x</b>" + QByteArray("</a>").repeated(levels - 1);
    };
    NavXml xml;
    // The limit itself is still accepted; one level more is refused and leaves nothing to read.
    QVERIFY(xml.parse(nested(NavXml::maxDepth)));
    QCOMPARE(xml.text(u"b"_s), u"x"_s);
    QVERIFY(!xml.parse(nested(NavXml::maxDepth + 1)));
    QCOMPARE(xml.text(u"b"_s), QString());
    // Passing true as the second argument does not lift the limit.
    QVERIFY(!xml.parse(nested(NavXml::maxDepth + 1), true));
    // Siblings do not add up to depth.
    QVERIFY(xml.parse("<r>" + QByteArray("<a><b>y</b></a>").repeated(100000) + "</r>"));
    // A counter that forgot to go down at closing tags would reach 1 + 2 * 100000 = 200001 here.
    QCOMPARE(NavXml::all(xml.document(), u"b"_s).size(), 100000);
}

// Qt Test calls this first, then runs readTagFromStr() once for each row.
void TestNavAnswer::readTagFromStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");

    // Two elements side by side with no root around them: a fragment like this must be readable
    // too.
    QTest::newRow("data text") << u"<dateFrom>2024-01-01</dateFrom><dateTo>2024-01-31</dateTo>"_s << u"<dateTo>"_s
                               << u"2024-01-31"_s;
    QTest::newRow("missing") << u"<dateFrom>2024-01-01</dateFrom>"_s << u"<deliveryFrom>"_s << QString();
    // Child elements come back as markup, both of them. In the next row the content is plain text
    // and comes back unescaped, &amp; as &.
    QTest::newRow("nested") << u"<a><b><c>1</c><c>2</c></b></a>"_s << u"<b>"_s << u"<c>1</c><c>2</c>"_s;
    QTest::newRow("prefixed in the text")
        << u"<?xml version=\"1.0\"?><n:a xmlns:n=\"urn:n\"><n:b>x &amp; y</n:b></n:a>"_s << u"<b>"_s << u"x & y"_s;
    // b is never closed, so the text is refused as a whole and not even the 1 is returned.
    QTest::newRow("not well-formed") << u"<a><b>1</a>"_s << u"<b>"_s << QString();
}

void TestNavAnswer::readTagFromStr()
{
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    QCOMPARE(ReadTagFromStr(text, tag), expected);
}

void TestNavAnswer::errorMessages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("timestamp")
        << u"INVALID_TIMESTAMP"_s
        << u"A kommunikáció nem sikerült, mert a számítógép rendszerideje el van állítva! Állítsa be a számítógépen a valóságnak megfelelő napot és időt!"_s;
    // Lower case has to find the message of INVALID_REQUEST.
    QTest::newRow("request, lower case")
        << u"invalid_request"_s
        << u"A kommunikáció nem sikerült, feltehetően a vírusírtó tűzfala blokkolja a kapcsolódást!"_s;
    QTest::newRow("security user")
        << u"INVALID_SECURITY_USER"_s
        << u"A NAV Online számla rendszerben megadott technikai felhasználó neve és/vagy jelszava nem egyezik a KALVORINTA programban megadott felhasználónévvel és/vagy jelszóval!\n\nFeltétlen ellenőrizze, hogy a NAV ÉLES rendszerben (onlineszamla.nav.gov.hu) regisztrált-e, mivel a NAV TESZT rendszerben (onlineszamla-test.nav.gov.hu) létrehozott felhasználóval nem lehet bejelentkezni az ÉLES rendszerbe!"_s;
    QTest::newRow("customer")
        << u"INVALID_CUSTOMER"_s
        << u"A számla kiállító adószáma nem létezik vagy a státusza nem engedi a számlaműveletek végzését (pl. felfüggesztett adószám)!"_s;
    QTest::newRow("user relation")
        << u"INVALID_USER_RELATION"_s
        << u"A számla kiállító adószámához nem tartozik a megadott login névvel technikai felhasználó vagy a felhasználó státusza már nem engedélyezi a művelet elvégzését."_s;
    QTest::newRow("forbidden")
        << u"FORBIDDEN"_s
        << u"A megadott technikai felhasználói fiók nem jogosult erre a műveletre!\nLépje be a NAV Online Számla felületre és a technikai felhasználó jogosultságainál engedélyezze a számlák kezelését és lekérdezését!"_s;
    QTest::newRow("id not unique")
        << u"REQUEST_ID_NOT_UNIQUE"_s
        << u"A kérésben szereplő adószámra a megadott requestId-t már felhasználták. Az egyediség miatt új id megadása szükséges. Ismételje meg a számla feladását!"_s;
    QTest::newRow("exchange token") << u"INVALID_EXCHANGE_TOKEN"_s
                                    << u"A kérésben szereplő adatszolgáltatási token érvénytelen vagy lejárt!"_s;
    QTest::newRow("signature") << u"INVALID_REQUEST_SIGNATURE"_s
                               << u"A beállításoknál megadott XML aláírókulcs érvénytelen!"_s;
    // Shared by two codes, which keeps the expected wording in one place; the text for an
    // unreachable service is handled the same way.
    const QString old =
        u"Régi - már nem támogatott - programverzióval próbál csatlakozni a NAV szerveréhez! Frissítse a programot!"_s;
    QTest::newRow("version") << u"REQUEST_VERSION_NOT_ALLOWED"_s << old;
    QTest::newRow("status query") << u"STATUS_QUERY_NOT_ALLOWED"_s << old;
    const QString down = u"A NAV Online számla rendszer jelenleg nem elérhető, próbálja később!"_s;
    QTest::newRow("maintenance") << u"MAINTANCE_MODE"_s << down;
    QTest::newRow("operation failed") << u"OPERATION_FAILED"_s << down;
    // A code without a message of its own is shown exactly as received, its letter case included.
    QTest::newRow("unknown, as written") << u"Valami_Uj"_s << u"Hibakód: Valami_Uj"_s;
}

// Messages are compared in full, so a changed word in the program needs the same change in the
// rows above.
void TestNavAnswer::errorMessages()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QCOMPARE(navErrorMessage(code), message);
}

QTEST_GUILESS_MAIN(TestNavAnswer)
#include "tst_navanswer.moc"
