#include "adoszam.h"
#include "navanswer.h"
#include "navimport.h"
#include "navtestkit.h"
#include "scriptedmessages.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

namespace {

// The caption that offlineCheck demands on the first message of a rejected number.
const QString figyelmeztetes = u"Figyelmeztetés"_s;

// A taxpayer answer: validity (omitted when empty), the taxpayer data and address items.
QByteArray
taxpayerAnswer(const QString& validity, const QByteArray& data = QByteArray(), const QByteArray& message = QByteArray())
{
    // Validity goes first, then the data as given, and okAnswer wraps both in the response root.
    // Leaving the validity element out is a case of its own, not the same as false:
    // taxpayerAnswers expects "-1|" for the one and "0|" for the other.
    QByteArray content;
    if (!validity.isEmpty()) {
        content += "<ns2:taxpayerValidity>" + validity.toUtf8() + "</ns2:taxpayerValidity>\n";
    }
    content += data;
    QByteArray doc = NavServiceStandIn::okAnswer(u"QueryTaxpayerResponse"_s, content);
    // The message is put in by replacing the exact result element that okAnswer writes. If that
    // text ever changes there, the replace finds nothing and the message is silently missing, so
    // the endpoint down rows would then test an answer without validity.
    if (!message.isEmpty()) {
        doc.replace("<result><funcCode>OK</funcCode></result>",
                    "<result><funcCode>OK</funcCode><message>" + message + "</message></result>");
    }
    return doc;
}

// Only type, city and street vary. Country, postal code, category and number are fixed, which is
// why the expected texts below read 1051 and "Fő U. 12." whatever the city. The arguments go into
// the XML unescaped, so a caller has to write entities itself.
QByteArray addressItem(const QByteArray& type, const QByteArray& city, const QByteArray& street = "Fő")
{
    return "<ns2:taxpayerAddressItem><ns2:taxpayerAddressType>" + type
           + "</ns2:taxpayerAddressType><ns2:taxpayerAddress><ns3:countryCode>HU</ns3:countryCode>"
             "<ns3:postalCode>1051</ns3:postalCode><ns3:city>"
           + city + "</ns3:city><ns3:streetName>" + street
           + "</ns3:streetName><ns3:publicPlaceCategory>utca</ns3:publicPlaceCategory><ns3:number>12</ns3:number>"
             "</ns2:taxpayerAddress></ns2:taxpayerAddressItem>";
}

// The tax number is fixed to 12345676 with VAT code 2 and county code 42; addressLookup relies on
// these when it expects 12345676-2-42. Empty items still give an address list element, just
// without content. The name is inserted as it stands, so special characters must come in as
// entities.
QByteArray
taxpayerData(const QByteArray& name, const QByteArray& items, const QByteArray& incorporation = "ORGANIZATION")
{
    return "<ns2:taxpayerData><ns2:taxpayerName>" + name
           + "</ns2:taxpayerName><ns2:taxNumberDetail><ns3:taxpayerId>12345676</ns3:taxpayerId>"
             "<ns3:vatCode>2</ns3:vatCode><ns3:countyCode>42</ns3:countyCode></ns2:taxNumberDetail>"
             "<ns2:incorporation>"
           + incorporation + "</ns2:incorporation><ns2:taxpayerAddressList>" + items
           + "</ns2:taxpayerAddressList></ns2:taxpayerData>\n";
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row; the names in QFETCH must match the
// column names. The three slots without a table run once.
class TestAdoszam : public QObject
{
    Q_OBJECT

private slots:
    void checkDigit_data();
    void checkDigit();
    void isMagyarAdoszam_data();
    void isMagyarAdoszam();
    void offlineCheck_data();
    void offlineCheck();
    void cegformaReplace();
    void names_data();
    void names();
    void addresses_data();
    void addresses();
    void taxpayerAnswers_data();
    void taxpayerAnswers();
    void onlineVerdicts_data();
    void onlineVerdicts();
    void addressLookup();
    void addressLookupDoesNothing_data();
    void addressLookupDoesNothing();
    void addressLookupSurvivesAnError();
};

void TestAdoszam::checkDigit_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");

    QTest::newRow("12345676") << u"12345676"_s << true;
    QTest::newRow("12345670") << u"12345670"_s << false;
    QTest::newRow("11 digits with dashes") << u"12345676-2-42"_s << true;
    QTest::newRow("11 digits, wrong check") << u"12345670-2-42"_s << false;
    QTest::newRow("7 digits") << u"1234567"_s << false;
    QTest::newRow("9 digits") << u"123456761"_s << false;
    // The seventh digit weighs 3, so it alone gives every remainder of the sum.
    for (int d = 0; d <= 9; ++d) {
        // With d = 7 the sum is 21, so r is 1 and the check digit 9: 00000079 passes. Remainder 0
        // needs its own branch, as 10 - 0 would not be a single digit. Because 3 and 10 have no
        // common factor, the ten values of d give ten different remainders.
        const int r = 3 * d % 10;
        const int check = r == 0 ? 0 : 10 - r;
        const QString core = u"000000"_s + QString::number(d);
        QTest::addRow("remainder %d passes with %d", r, check) << core + QString::number(check) << true;
        // The modulo turns 9 + 1 into 0, so the number keeps its eight digits and fails for its
        // check digit, not for its length: 00000070 for d = 7.
        QTest::addRow("remainder %d fails with %d", r, (check + 1) % 10)
            << core + QString::number((check + 1) % 10) << false;
    }
}

void TestAdoszam::checkDigit()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(TNavUnit::AdoszamCDVEllenorzes(number), valid);
}

void TestAdoszam::isMagyarAdoszam_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("hungarian");

    // A wrong check digit alone does not make a number foreign; it takes a country other than
    // Hungary as well. An empty country counts as home here. The other way round, a good check
    // digit outweighs a foreign country.
    QTest::newRow("wrong check digit, Austria") << u"12345670"_s << u"Ausztria"_s << false;
    QTest::newRow("wrong check digit, Hungary") << u"12345670"_s << u"Magyarország"_s << true;
    QTest::newRow("wrong check digit, no country") << u"12345670"_s << QString() << true;
    QTest::newRow("good check digit, Austria") << u"12345676"_s << u" Ausztria "_s << true;
    QTest::newRow("11 digits with dashes") << u"12345676-2-42"_s << QString() << true;
    QTest::newRow("a slash") << u"1234567/6"_s << QString() << false;
    QTest::newRow("a backslash") << u"1234567\\6"_s << QString() << false;
    QTest::newRow("a letter") << u"1234567A6"_s << QString() << false;
    QTest::newRow("an accented letter") << u"1234567É6"_s << QString() << false;
    QTest::newRow("10 digits") << u"1234567612"_s << QString() << false;
    // Blanks inside the number are dropped here, whereas offlineCheck rejects the same 1234 5676
    // for its form.
    QTest::newRow("blanks ignored") << u"1234 5676"_s << QString() << true;
}

void TestAdoszam::isMagyarAdoszam()
{
    QFETCH(QString, number);
    QFETCH(QString, country);
    QFETCH(bool, hungarian);
    QCOMPARE(TNavUnit::IsMagyarAdoszam(number, country), hungarian);
}

void TestAdoszam::offlineCheck_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("stripHU");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");

    // Two refusals are told apart: form is for wrong characters or a wrong length, fake for a
    // well-formed number whose check digit fails. Both quote the number as the user typed it.
    const auto form = [](const QString& n) {
        return u"A megadott adószám ("_s + n + u") formátuma alapján nem magyar adóalanyhoz tartozik!"_s;
    };
    const auto fake = [](const QString& n) { return u"A megadott adószám ("_s + n + u") nem valódi!"_s; };
    QTest::newRow("valid 8") << u"12345676"_s << false << true << QString();
    QTest::newRow("valid 11 with dashes") << u"12345676-2-42"_s << false << true << QString();
    // Dashes are ignored wherever they stand, so this is read as 12345676.
    QTest::newRow("stray dashes") << u"-1234-5676-"_s << false << true << QString();
    QTest::newRow("wrong check digit") << u"12345670"_s << false << false << fake(u"12345670"_s);
    QTest::newRow("a letter") << u"1234567A"_s << false << false << form(u"1234567A"_s);
    QTest::newRow("a slash") << u"1234/5676"_s << false << false << form(u"1234/5676"_s);
    QTest::newRow("HU stripped") << u"HU12345676"_s << true << true << QString();
    QTest::newRow("hu stripped") << u"hu12345676"_s << true << true << QString();
    // The prefix is tolerated only on request. Without stripHU the letters make the form wrong,
    // and the message quotes them too.
    QTest::newRow("HU kept") << u"HU12345676"_s << false << false << form(u"HU12345676"_s);
    QTest::newRow("10 digits") << u"1234567612"_s << true << false << form(u"1234567612"_s);
    QTest::newRow("12 digits") << u"123456762421"_s << false << false << form(u"123456762421"_s);
    QTest::newRow("a blank inside") << u"1234 5676"_s << false << false << form(u"1234 5676"_s);
    QTest::newRow("nothing") << QString() << false << false << form(QString());
}

void TestAdoszam::offlineCheck()
{
    QFETCH(QString, number);
    QFETCH(bool, stripHU);
    QFETCH(bool, valid);
    QFETCH(QString, message);

    ConnectedUnit c;
    // Each number is checked twice, and only the third argument differs: true suppresses the
    // message, false lets it show. The verdict in cim.Valos has to be the same both times. The
    // inner block ends the first message recorder before the second one is created.
    TNAVAdoszambolCim cim;
    {
        ScriptedMessages silent;
        c.unit.ValosAdoszamEllenorzes(number, false, true, stripHU, cim);
        QVERIFY(silent.shown().isEmpty());
        QCOMPARE(cim.Valos, valid);
    }
    ScriptedMessages msgs;
    c.unit.ValosAdoszamEllenorzes(number, false, false, stripHU, cim);
    QCOMPARE(cim.Valos, valid);
    // An empty expected text stands for no message at all, not for one empty message. The caption
    // is looked at only when there is a message, since first() needs a non-empty list.
    QCOMPARE(msgs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(msgs.shown().first().caption, figyelmeztetes);
    }
    QCOMPARE(c.runner.runs, 0); // offline: the service is never asked
}

void TestAdoszam::cegformaReplace()
{
    // The company form is replaced only as the last word of the text, after a blank. A trailing
    // blank, a missing blank before it or a place at the front leaves the name untouched. The form
    // is passed as "Kft" yet matches "KFT", and the replacement adds the dot.
    QCOMPARE(TNavUnit::CegformaReplace(u"MINTA KFT"_s, u"Kft"_s), u"MINTA Kft."_s);
    QCOMPARE(TNavUnit::CegformaReplace(u"MINTA KFT "_s, u"Kft"_s), u"MINTA KFT "_s);
    QCOMPARE(TNavUnit::CegformaReplace(u"MINTAKFT"_s, u"Kft"_s), u"MINTAKFT"_s);
    QCOMPARE(TNavUnit::CegformaReplace(u"KFT MINTA"_s, u"Kft"_s), u"KFT MINTA"_s);
}

void TestAdoszam::names_data()
{
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<QString>("incorporation");
    QTest::addColumn<QString>("expected");

    QTest::newRow("KFT") << u"MINTA KERESKEDELMI KFT"_s << QString() << u"ORGANIZATION"_s
                         << u"MINTA KERESKEDELMI Kft."_s;
    // Written with its dot, the form is replaced in the middle of a name too, and no second dot
    // appears.
    QTest::newRow("KFT.") << u"MINTA KFT. ÉS TÁRSA"_s << QString() << QString() << u"MINTA Kft. ÉS TÁRSA"_s;
    QTest::newRow("long Kft form") << QString() << u"MINTA KORLÁTOLT FELELŐSSÉGŰ TÁRSASÁG"_s << QString()
                                   << u"MINTA Kft."_s;
    // A short name of blanks counts as missing, so the long name is used.
    QTest::newRow("short name blank: the long name") << u"  "_s << u"PÉLDA BT"_s << QString() << u"PÉLDA Bt."_s;
    QTest::newRow("KÖZKERESETI TÁRSASÁG")
        << u"KOVÁCS ÉS FIA KÖZKERESETI TÁRSASÁG"_s << QString() << QString() << u"KOVÁCS ÉS FIA Kkt."_s;
    QTest::newRow("Zrt") << u"NAGY ZÁRTKÖRŰEN MŰKÖDŐ RÉSZVÉNYTÁRSASÁG"_s << QString() << QString() << u"NAGY Zrt."_s;
    QTest::newRow("Nyrt") << u"TŐZSDE NYRT"_s << QString() << QString() << u"TŐZSDE Nyrt."_s;
    // Pairs of blanks are each replaced once, from left to right. The two blanks after A become
    // one; of the three after B the first two become one and the third stays, which leaves two
    // before Kft.
    QTest::newRow("double blanks, one pass") << u"A  B   KFT"_s << QString() << QString() << u"A B  Kft."_s;
    QTest::newRow("group VAT removed") << u"CSOPORT ÁLTAL KÉPVISELT CSOPORTOS ÁFA"_s << QString() << QString()
                                       << u"CSOPORT"_s;
    QTest::newRow("EGYÉNI CÉG") << u"KISS EGYÉNI CÉG"_s << QString() << QString() << u"KISS e.c."_s;
    // The suffix comes from the incorporation type, not from the name, and the type is compared
    // without regard to letter case. In the next row the name itself shows the opposite: "minta
    // kft" is not recognized.
    QTest::newRow("SELF_EMPLOYED") << u"Kiss Péter"_s << QString() << u"self_employed"_s << u"Kiss Péter e.v."_s;
    QTest::newRow("letter case counts") << u"minta kft"_s << QString() << QString() << u"minta kft"_s;
}

void TestAdoszam::names()
{
    QFETCH(QString, shortName);
    QFETCH(QString, longName);
    QFETCH(QString, incorporation);
    QFETCH(QString, expected);
    QCOMPARE(taxpayerName(shortName, longName, incorporation), expected);
}

void TestAdoszam::addresses_data()
{
    QTest::addColumn<QStringList>("parts"); // street, category, number, building, staircase, floor, door, lot
    QTest::addColumn<QString>("expected");

    // The category utca is shortened to "U.", and a dot closes the house number. The staircase
    // gets "lh.", a numeric floor "em.", and the door ends in a dot.
    QTest::newRow("full") << QStringList{u"Kossuth Lajos"_s, u"utca"_s, u"12"_s, {}, u"B"_s, u"3"_s, u"7"_s, {}}
                          << u"Kossuth Lajos U. 12. B lh. 3. em. 7."_s;
    // With N/A as category the street field is taken to hold the whole address, so building,
    // staircase, floor and door are dropped along with the number. A dot is added because the text
    // ends in a digit; "Fő tér" in the next row gets none.
    QTest::newRow("N/A: street as it is, number ignored")
        << QStringList{u"Fő tér 5"_s, u"N/A"_s, u"99"_s, u"A"_s, u"B"_s, u"3"_s, u"7"_s, {}} << u"Fő tér 5."_s;
    QTest::newRow("n/a in lower case") << QStringList{u"Fő tér"_s, u"n/a"_s, u"1"_s, {}, {}, {}, {}, {}} << u"Fő tér"_s;
    // A category of a single dot is left out, and the lot number is trimmed before HRSZ. is added.
    QTest::newRow("lot number") << QStringList{u"Külterület"_s, u"."_s, {}, {}, {}, {}, {}, u" 0123/4 "_s}
                                << u"Külterület 0123/4 HRSZ."_s;
    // The floor text holds no digit, so it gets no "em." and the door follows it after a slash.
    QTest::newRow("floor without digit, door after /")
        << QStringList{u"Petőfi"_s, u"tér"_s, u"1"_s, {}, {}, u"fszt"_s, u"2"_s, {}} << u"Petőfi tér 1. fszt/2."_s;
    QTest::newRow("building with number")
        << QStringList{u"Váci"_s, u"út"_s, u"3"_s, u"C"_s, {}, {}, {}, {}} << u"Váci út 3/C."_s;
    QTest::newRow("building only") << QStringList{u"Ipari"_s, u"park"_s, {}, u"B"_s, {}, {}, {}, {}}
                                   << u"Ipari park B ép."_s;
    QTest::newRow("staircase named") << QStringList{u"Baross"_s, u"utca"_s, u"2"_s, {}, u"2. LH"_s, {}, {}, {}}
                                     << u"Baross U. 2. 2. LH"_s;
    // The dots already in the data are kept as they are: "8." and "2." do not turn into "8.." and
    // "2..".
    QTest::newRow("number ending in a dot")
        << QStringList{u"Rákóczi"_s, u"út"_s, u"8."_s, {}, {}, u"2."_s, {}, {}} << u"Rákóczi út 8. 2. em."_s;
    QTest::newRow("UTCA inside the street")
        << QStringList{u"Kis utca 4"_s, u"N/A"_s, {}, {}, {}, {}, {}, {}} << u"Kis U. 4."_s;
}

void TestAdoszam::addresses()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, expected);
    // The position in the list decides the field, so every row has to keep the column order with
    // {} for an empty part.
    TaxpayerAddress a;
    a.streetName = parts.value(0);
    a.publicPlaceCategory = parts.value(1);
    a.number = parts.value(2);
    a.building = parts.value(3);
    a.staircase = parts.value(4);
    a.floor = parts.value(5);
    a.door = parts.value(6);
    a.lotNumber = parts.value(7);
    QCOMPARE(streetAddress(a), expected);
}

void TestAdoszam::taxpayerAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("result");

    // The result is the verdict, a bar and then the data as tags. This row also shows the clean-up
    // on the way: the double blank in the name shrinks to one, the company form is rewritten and
    // the Budapest district is cut off, leaving BUDAPEST in capitals.
    QTest::newRow("valid, HQ")
        << taxpayerAnswer(u"true"_s, taxpayerData("MINTA  KFT", addressItem("HQ", "Budapest 05. ker.")))
        << u"1|<vatcode>2</vatcode><countycode>42</countycode><nev>MINTA Kft.</nev><orszag>Magyarország</orszag>"
           "<irsz>1051</irsz><varos>BUDAPEST</varos><cim>Fő U. 12.</cim>"_s;
    // Only the first address item is looked at. The HQ item behind it is not searched for, and the
    // address tags come out empty, just as with no item at all. Validity TRUE in capitals is
    // accepted.
    QTest::newRow("first item not HQ")
        << taxpayerAnswer(u"TRUE"_s, taxpayerData("MINTA KFT", addressItem("SITE", "Győr") + addressItem("HQ", "Pécs")))
        << u"1|<vatcode>2</vatcode><countycode>42</countycode><nev>MINTA Kft.</nev><orszag></orszag><irsz></irsz>"
           "<varos></varos><cim></cim>"_s;
    QTest::newRow("no address item")
        << taxpayerAnswer(u"true"_s, taxpayerData("MINTA KFT", QByteArray()))
        << u"1|<vatcode>2</vatcode><countycode>42</countycode><nev>MINTA Kft.</nev><orszag></orszag><irsz></irsz>"
           "<varos></varos><cim></cim>"_s;
    // Entities are decoded, and the result carries the plain characters. The KFT inside the angle
    // brackets stays because no blank precedes it, and the suffix for the self-employed follows
    // the company form.
    QTest::newRow("entities")
        << taxpayerAnswer(u"true"_s, taxpayerData("A &amp; B &lt;KFT&gt; KFT", QByteArray(), "SELF_EMPLOYED"))
        << u"1|<vatcode>2</vatcode><countycode>42</countycode><nev>A & B <KFT> Kft. e.v.</nev><orszag></orszag>"
           "<irsz></irsz><varos></varos><cim></cim>"_s;
    QTest::newRow("not valid") << taxpayerAnswer(u"false"_s) << u"0|"_s;
    QTest::newRow("without validity") << taxpayerAnswer(QString()) << u"-1|"_s;
    // A validity that is neither true nor false gives an empty result, which is distinct from
    // "-1|" for a missing one.
    QTest::newRow("another validity") << taxpayerAnswer(u"maybe"_s) << QString();
    QTest::newRow("endpoint down") << taxpayerAnswer(
        QString(), QByteArray(), "The endpoint is currently down, try later")
                                   << QString();
    // The same words inside an XML comment do not count. The service is taken as down only when
    // the message element of the result says so.
    QTest::newRow("down text without a message")
        << taxpayerAnswer(QString(), "<!-- the endpoint is currently down -->") << u"-1|"_s;
}

void TestAdoszam::taxpayerAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, result);
    ConnectedUnit c;
    NavImportStore store;
    c.unit.setAnswerHandler(&store);
    // FuncTAXPOST is called directly here, so the preparation has to succeed first. The tests that
    // go through ValosAdoszamEllenorzes or AdoszambolCimkitoltes do not call it themselves.
    QVERIFY(c.unit.FuncTAXPOSTInit(true));
    c.service.queue(NavServiceStandIn::ok(answer));
    ScriptedMessages msgs;
    QCOMPARE(c.unit.FuncTAXPOST(u"queryTaxpayer"_s, u"12345676"_s, u"12345676"_s, 0, true), result);
    QCOMPARE(c.service.log(), QStringList{u"queryTaxpayer OK"_s});
}

void TestAdoszam::onlineVerdicts_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: a broken answer
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("messages");

    const QString n = u"12345676-2-42"_s;
    const QString transport = u"NAV ONLINE SZÁMLA KAPCSOLAT HIBA (queryTaxpayer):\nÁltalános kommunikációs hiba"_s;
    const QString down = u"A NAV online adószám ellenőrző szolgáltatás jelenleg nem elérhető!"_s;
    QTest::newRow("exists") << taxpayerAnswer(u"true"_s, taxpayerData("MINTA KFT", addressItem("HQ", "Pécs"))) << true
                            << QStringList();
    QTest::newRow("not valid") << taxpayerAnswer(u"false"_s) << false
                               << QStringList{u"NAV online ellenőrzés alapján a megadott adószám ("_s + n
                                              + u") nem érvényes!"_s};
    QTest::newRow("does not exist") << taxpayerAnswer(QString()) << false
                                    << QStringList{u"NAV online ellenőrzés alapján a megadott adószám ("_s + n
                                                   + u") nem létezik!"_s};
    // A failure of the service must not condemn the number: Valos stays true, and a message tells
    // the user that no check took place.
    QTest::newRow("endpoint down: not judged")
        << taxpayerAnswer(QString(), QByteArray(), "the endpoint is currently down") << true << QStringList{down};
    // The root tag is cut off, so the text is not well-formed XML. The transport error is shown
    // first, the general notice after it.
    QTest::newRow("broken answer: not judged")
        << QByteArray("<ns2:QueryTaxpayerResponse") << true << QStringList{transport, down};
}

void TestAdoszam::onlineVerdicts()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, valid);
    QFETCH(QStringList, messages);
    ConnectedUnit c;
    NavImportStore store;
    c.unit.setAnswerHandler(&store);
    c.service.queue(NavServiceStandIn::ok(answer));
    ScriptedMessages msgs;
    TNAVAdoszambolCim cim;
    c.unit.ValosAdoszamEllenorzes(u"12345676-2-42"_s, true, false, false, cim);
    QCOMPARE(cim.Valos, valid);
    QCOMPARE(msgs.texts(), messages);
    // The number goes in with 11 digits and dashes, but the request carries only the first eight
    // digits.
    QVERIFY(c.service.requests().constLast().contains("<taxNumber>12345676</taxNumber>"));
    // An unjudged number is valid as well but brings no taxpayer data, so the fields are compared
    // only when no message was shown.
    if (valid && messages.isEmpty()) {
        QCOMPARE(cim.AdozoNev, u"MINTA Kft."_s);
        QCOMPARE(cim.AdozoVaros, u"Pécs"_s);
        QCOMPARE(cim.AdozoCim, u"Fő U. 12."_s);
        QCOMPARE(cim.Vatcode, u"2"_s);
        QCOMPARE(cim.Countycode, u"42"_s);
    }
}

namespace {
// Writes both calls into one list, so a test sees their order and whether each begin got its end.
class RecordingBusy final : public NavBusyIndicator
{
public:
    void begin(const QString& text) override { events << u"begin "_s + text; }
    void end() override { events << u"end"_s; }
    QStringList events;
};
} // namespace

void TestAdoszam::addressLookup()
{
    ConnectedUnit c;
    NavImportStore store;
    RecordingBusy busy;
    c.unit.setAnswerHandler(&store);
    c.unit.setBusyIndicator(&busy);
    c.service.queue(NavServiceStandIn::ok(
        taxpayerAnswer(u"true"_s, taxpayerData("MINTA KFT", addressItem("HQ", "Budapest XIII. kerület")))));
    QString result;
    // The blanks around the number are deliberate: it has to be recognized as eight digits all the
    // same. All arguments from result to address are variables because the call writes its
    // findings back into them.
    QString tax = u" 12345676 "_s;
    QString name;
    QString country;
    QString zip;
    QString city;
    QString address;
    // This recorder stays in place for all three lookups, so the last check for silence covers
    // every one of them.
    ScriptedMessages msgs;
    c.unit.AdoszambolCimkitoltes(result, tax, name, country, zip, city, address, QString(), true);
    QCOMPARE(result, u"1"_s);
    QCOMPARE(tax, u"12345676-2-42"_s); // 8 characters become the full 13
    QCOMPARE(name, u"MINTA Kft."_s);
    QCOMPARE(country, u"Magyarország"_s);
    QCOMPARE(zip, u"1051"_s);
    QCOMPARE(city, u"BUDAPEST"_s);
    QCOMPARE(address, u"Fő U. 12."_s);
    QCOMPARE(busy.events, (QStringList{u"begin Online adószám ellenőrzés..."_s, u"end"_s}));
    QVERIFY(msgs.shown().isEmpty());

    // A name already there is kept, an empty address filled; an 11-digit number stays as it is.
    c.service.queue(
        NavServiceStandIn::ok(taxpayerAnswer(u"true"_s, taxpayerData("MÁS KFT", addressItem("HQ", "Győr")))));
    // The county code 41 differs from the 42 in the answer, so an overwritten number would be
    // noticed. Country keeps its value from the first lookup, which counts as a Hungarian partner.
    tax = u"12345676-2-41"_s;
    name = u"Saját név"_s;
    zip.clear();
    city.clear();
    address.clear();
    busy.events.clear();
    c.unit.AdoszambolCimkitoltes(result, tax, name, country, zip, city, address, u"Online címmegállapítás"_s, true);
    QCOMPARE(result, u"1"_s);
    QCOMPARE(tax, u"12345676-2-41"_s);
    QCOMPARE(name, u"Saját név"_s);
    QCOMPARE(city, u"Győr"_s);
    QCOMPARE(busy.events, (QStringList{u"begin Online címmegállapítás..."_s, u"end"_s}));

    // Not confirmed: "0", and with a caption the check is silent.
    c.service.queue(NavServiceStandIn::ok(taxpayerAnswer(u"false"_s)));
    // City and address are still filled from the second lookup. Without an empty name there would
    // be nothing left to look up, and no request would be sent.
    name.clear();
    c.unit.AdoszambolCimkitoltes(result, tax, name, country, zip, city, address, u"Online címmegállapítás"_s, true);
    QCOMPARE(result, u"0"_s);
    QCOMPARE(name, QString());
    QVERIFY(msgs.shown().isEmpty());
}

void TestAdoszam::addressLookupDoesNothing_data()
{
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("checkSetting"); // NAVONLINE-VEVOTAXCHECKINV, empty: row missing
    QTest::addColumn<bool>("force");

    // Each row breaks one condition and leaves the others fulfilled. The first four also set
    // force, which shows that force overrides none of those conditions; the last one leaves it
    // off, so the switch in the settings decides.
    QTest::newRow("foreign partner") << u"12345676"_s << QString() << u"Ausztria"_s << QString() << true << QString()
                                     << true;
    QTest::newRow("10 digits") << u"1234567612"_s << QString() << QString() << QString() << true << QString() << true;
    // A city alone is enough to count as an address, although zip and address are empty in this
    // test.
    QTest::newRow("name and address there")
        << u"12345676"_s << u"Név"_s << QString() << u"Pécs"_s << true << QString() << true;
    QTest::newRow("company not connected")
        << u"12345676"_s << QString() << QString() << QString() << false << QString() << true;
    QTest::newRow("lookup switched off, not forced")
        << u"12345676"_s << QString() << QString() << QString() << true << u"0"_s << false;
}

void TestAdoszam::addressLookupDoesNothing()
{
    QFETCH(QString, tax);
    QFETCH(QString, name);
    QFETCH(QString, country);
    QFETCH(QString, city);
    QFETCH(bool, connected);
    QFETCH(QString, checkSetting);
    QFETCH(bool, force);
    ConnectedUnit c;
    if (!connected) {
        c.disconnect();
    }
    if (!checkSetting.isEmpty()) {
        c.values[u"NAVONLINE-VEVOTAXCHECKINV"_s] = checkSetting;
    }
    // The starting value shows that the call clears the result. Empty means that no lookup took
    // place, unlike "0", which stands for a number that was not confirmed.
    QString result = u"x"_s;
    QString zip;
    QString address;
    ScriptedMessages msgs;
    c.unit.AdoszambolCimkitoltes(result, tax, name, country, zip, city, address, QString(), force);
    QCOMPARE(result, QString());
    QCOMPARE(c.runner.runs, 0);
    QVERIFY(msgs.shown().isEmpty());
}

namespace {
class ThrowingHandler final : public NavAnswerHandler
{
public:
    QString taxpayerResult(const NavXml&) override { throw std::runtime_error("gone"); }
};
} // namespace

void TestAdoszam::addressLookupSurvivesAnError()
{
    ConnectedUnit c;
    ThrowingHandler handler;
    RecordingBusy busy;
    c.unit.setAnswerHandler(&handler);
    c.unit.setBusyIndicator(&busy);
    QString result;
    QString tax = u"12345676"_s;
    QString name;
    QString country;
    QString zip;
    QString city;
    QString address;
    ScriptedMessages msgs;
    c.unit.AdoszambolCimkitoltes(result, tax, name, country, zip, city, address, QString(), true);
    // The exception must not leave the call. It ends as an unconfirmed number with one message,
    // and the busy indicator is still closed, as otherwise it would stay on after the error.
    QCOMPARE(result, u"0"_s);
    QCOMPARE(msgs.texts(), QStringList{u"Az online adószám ellenőrzése nem sikerült!"_s});
    QCOMPARE(busy.events.constLast(), u"end"_s);
}

// No GUI is needed, but an application object is: ConnectedUnit asks QCoreApplication for the path
// of the program. The moc file has to be included because the class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(TestAdoszam)
#include "tst_adoszam.moc"
