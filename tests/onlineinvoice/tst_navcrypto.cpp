#include "navcrypto.h"
#include "navservicestandin.h"
#include "navunit.h"

#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

class TestNavCrypto : public QObject
{
    Q_OBJECT

private slots:
    void digests_data();
    void digests();
    void passwordHashOverUtf8_data();
    void passwordHashOverUtf8();
    void decodeToken_data();
    void decodeToken();
    void wrongExchangeKeyFailsThePaddingCheck();
    void gunzipUnpacksAndRefusesDamage();
    void gunzipReadsEveryMember_data();
    void gunzipReadsEveryMember();
    void gzipNamesItsFileAndUnpacks();
};

void TestNavCrypto::digests_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("sha512");
    QTest::addColumn<QString>("sha3");

    // NIST vectors; the pre-standard Keccak-512 of "abc" begins 18587dc2, not b751850b.
    QTest::newRow("abc")
        << QByteArray("abc")
        << u"DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"_s
        << u"b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"_s;
    // Empty input has a digest of its own and must not turn into an empty string.
    QTest::newRow("empty")
        << QByteArray()
        << u"CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B0FF8318D2877EEC2F63B931BD47417A81A538327AF927DA3E"_s
        << u"a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"_s;
}

void TestNavCrypto::digests()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, sha512);
    QFETCH(QString, sha3);

    // The true asks for upper-case digits. Both SHA-3 functions must agree apart from case, so one
    // expected value serves them both.
    QCOMPARE(sha512Hex(input, true), sha512);
    QCOMPARE(TNavUnit::CalcSHA3_512(input), sha3); // lower case, as the eVAT package shows it
    QCOMPARE(sha3_512Hex(input, true), sha3.toUpper());
}

void TestNavCrypto::passwordHashOverUtf8_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("hash");

    // Plain ASCII has the same bytes in UTF-8 and Windows-1250, so this row fixes the algorithm
    // and the next one the encoding.
    QTest::newRow("ascii")
        << u"Jelszo123"_s
        << u"B8123F50CF9BB27D66A5258963F229BD779E2C31042E253ED1FCBD943EB9B6B1F9BE1DE1066A9A53B0467DC961E09BC4C904BDB7086394809AF7C855CAEBBFB4"_s;
    // "ó" counts with its two UTF-8 bytes; the Windows-1250 byte would give 67D845B5...
    QTest::newRow("accented")
        << u"Jelszó123"_s
        << u"CE21AE38F2D2BAFDE262911CB82261ED7005D859047801E5FBFA76767B63AAA125AB2B0C4D8EC2EBE1DC0C60DD09EB3D04683CA2EF9EA1B06FD9464CC045E1CF"_s;
}

void TestNavCrypto::passwordHashOverUtf8()
{
    QFETCH(QString, password);
    QFETCH(QString, hash);
    QCOMPARE(passwordHash(password), hash);
}

void TestNavCrypto::decodeToken_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("clear");

    // The clear text is filled up to whole blocks of 16 bytes before encryption, and decoding has
    // to remove exactly that fill.
    const QString key = u"1234567890ABCDEF"_s;
    // 36 characters of token and 12 fill bytes make 48, three blocks.
    QTest::newRow("48 bytes, 12 fill bytes") << u"vj7UlNyhvaCY9A/QoveLBEMg4NytYZ2hAi5NmH+xWkh1CJm9qFgwF/h7iWKwrvrG"_s
                                             << key << u"0a1b2c3d-4e5f-6789-abcd-ef0123456789"_s;
    // Text that ends on a block boundary still gets fill, a whole block of it: 32 + 16 = 48.
    // Otherwise the end of a token could not be told from fill.
    QTest::newRow("48 bytes, third block sixteen fill bytes")
        << u"ddIryr327VGoOguoHlr6Azv0SP6K+nWo4ksjWQqDLnxk5RzkEeVNUZ3Vn+NzgdT1"_s << key
        << u"TOKEN-32-BYTES-ABCDEFGHIJKLMNOPQ"_s;
    // 60 + 4 = 64, and in the next row 48 + 16 = 64: the encoded length alone does not tell how
    // much to cut.
    QTest::newRow("64 bytes, four fill bytes")
        << u"sF6M6VeTQONZhWwSwo1Y17BejOlXk0DjWYVsEsKNWNewXozpV5NA41mFbBLCjVjX4efTi1Y86iGqRIeHXR87NA=="_s << key
        << QString(60, u'A');
    QTest::newRow("64 bytes, a whole fill block")
        << u"GFpNd3MPWBGWY3RRSrYatxhaTXdzD1gRlmN0UUq2GrcYWk13cw9YEZZjdFFKthq3ZOUc5BHlTVGd1Z/jc4HU9Q=="_s << key
        << QString(48, u'B');
    // From here on an empty string is expected: there is nothing to decode, no key, or a * that
    // base64 does not know.
    QTest::newRow("empty token") << QString() << key << QString();
    QTest::newRow("empty key") << u"vj7UlNyhvaCY9A/QoveLBEMg4NytYZ2hAi5NmH+xWkh1CJm9qFgwF/h7iWKwrvrG"_s << QString()
                               << QString();
    QTest::newRow("not base64") << u"vj7Ul*yhvaCY9A"_s << key << QString();
}

void TestNavCrypto::decodeToken()
{
    QFETCH(QString, encoded);
    QFETCH(QString, key);
    QFETCH(QString, clear);
    QCOMPARE(TNavUnit::DecodeToken(encoded, key), clear);
}

void TestNavCrypto::wrongExchangeKeyFailsThePaddingCheck()
{
    const QString encoded = u"vj7UlNyhvaCY9A/QoveLBEMg4NytYZ2hAi5NmH+xWkh1CJm9qFgwF/h7iWKwrvrG"_s;
    // Starts as true, so the check below proves that DecodeToken() writes the flag.
    bool paddingOk = true;
    // The key differs from the right one in its last character only, G for F. As the fill is wrong
    // nothing is cut off, and 48 characters come back for the 48 bytes.
    const QString clear = TNavUnit::DecodeToken(encoded, u"1234567890ABCDEG"_s, &paddingOk);
    QVERIFY(!paddingOk);
    // The connection test tells a wrong key by a token it cannot be: not empty, not a token.
    QCOMPARE(clear.size(), 48);
    QVERIFY(!clear.contains(u"0a1b2c3d"_s));

    // The flag is false by now, so a good decode has to set it back to true.
    QVERIFY(!TNavUnit::DecodeToken(encoded, u"1234567890ABCDEF"_s, &paddingOk).isEmpty());
    QVERIFY(paddingOk);
}

void TestNavCrypto::gunzipUnpacksAndRefusesDamage()
{
    const QByteArray invoice = NavServiceStandIn::sampleInvoice(u"SZLA/2024-1"_s, u"Árvíztűrő Kft."_s).repeated(50);
    const QByteArray packed = NavServiceStandIn::gzip(invoice);
    QByteArray out;
    QVERIFY(gunzip(packed, &out));
    QCOMPARE(out, invoice);

    // A gzip trailer has 8 bytes, checksum and length. Cutting 6 leaves the packed data whole, so
    // only a reader that insists on the trailer notices the loss.
    QVERIFY(!gunzip(packed.left(packed.size() - 6), &out)); // cut trailer
    QVERIFY(out.isEmpty());
    QByteArray damaged = packed;
    // One byte in the middle is changed: either the deflate stream no longer makes sense or the
    // checksum does not fit.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    QVERIFY(!gunzip(damaged, &out));
    QVERIFY(!gunzip(invoice, &out));     // not packed at all
    QVERIFY(!gunzip(packed, &out, 100)); // beyond the size bound
}

void TestNavCrypto::gunzipReadsEveryMember_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<qsizetype>("maxSize");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("unpacked");

    // Only joined do the halves open and close InvoiceData. The first has 13 + 40 * 6 = 253 bytes,
    // the second 40 * 9 + 14 = 374, together 627.
    const QByteArray first = "<InvoiceData>" + QByteArray("els\xc5\x91 ").repeated(40);
    const QByteArray second = QByteArray("m\xc3\xa1sodik ").repeated(40) + "</InvoiceData>";
    const QByteArray both = NavServiceStandIn::gzip(first) + NavServiceStandIn::gzip(second);
    const qsizetype whole = first.size() + second.size();
    const qsizetype unbounded = 64 * 1024 * 1024;

    QTest::newRow("one member") << NavServiceStandIn::gzip(first) << unbounded << true << first;
    QTest::newRow("two members, joined") << both << unbounded << true << first + second;
    QTest::newRow("an empty member between")
        << NavServiceStandIn::gzip(first) + NavServiceStandIn::gzip(QByteArray()) + NavServiceStandIn::gzip(second)
        << unbounded << true << first + second;
    QTest::newRow("bound met exactly by both") << both << whole << true << first + second;
    // The bound holds for the sum of the members. With 626 the first 253 bytes fit and the second
    // member runs over by one; what was already unpacked is dropped as well.
    QTest::newRow("bound passed by the second member") << both << whole - 1 << false << QByteArray();
    // The first member is intact, yet no partial result may be handed out.
    QTest::newRow("second member cut short") << both.left(both.size() - 3) << unbounded << false << QByteArray();
    QTest::newRow("plain bytes after a member")
        << NavServiceStandIn::gzip(first) + "</InvoiceData>" << unbounded << false << QByteArray();
    // Trailing zeros are not accepted as padding; whatever follows a member has to be another
    // member.
    QTest::newRow("zero bytes after a member")
        << NavServiceStandIn::gzip(first) + QByteArray(16, '\0') << unbounded << false << QByteArray();
}

void TestNavCrypto::gunzipReadsEveryMember()
{
    QFETCH(QByteArray, packed);
    QFETCH(qsizetype, maxSize);
    QFETCH(bool, ok);
    QFETCH(QByteArray, unpacked);
    // Old content shows that the output is replaced on success and emptied on failure.
    QByteArray out = "left over";
    QCOMPARE(gunzip(packed, &out, maxSize), ok);
    QCOMPARE(out, unpacked);
}

void TestNavCrypto::gzipNamesItsFileAndUnpacks()
{
    const QByteArray xml =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\xc3\x81rv\xc3\xadzt\xc5\xb1r\xc5\x91</a>\r\n")
            .repeated(200);
    QByteArray packed;
    QVERIFY(gzip(xml, &packed, "MintaKft_AFA_20260101_20260131.xml", 1767225600));
    // The text is repeated 200 times, so the saving far outweighs the header and the stored name.
    QVERIFY(packed.size() < xml.size());
    // The member's header: magic, deflate, the name flag, the time, and the name itself.
    QCOMPARE(packed.left(4), QByteArray("\x1f\x8b\x08\x08", 4));
    // The time stands in bytes 4 to 7, lowest byte first, whatever the byte order of the machine.
    QCOMPARE(qFromLittleEndian<quint32>(packed.constData() + 4), quint32(1767225600));
    // The fixed header takes 10 bytes and the name follows: 34 characters and a closing zero byte,
    // 35 in all. The explicit length keeps that zero in the expected value.
    QCOMPARE(packed.mid(10, 35), QByteArray("MintaKft_AFA_20260101_20260131.xml\0", 35));
    QByteArray out;
    QVERIFY(gunzip(packed, &out));
    QCOMPARE(out, xml);

    QByteArray empty;
    // With no name, no time and nothing to pack, the result must still be a gzip member that
    // unpacks to nothing.
    QVERIFY(gzip(QByteArray(), &empty));
    QVERIFY(gunzip(empty, &out));
    QCOMPARE(out, QByteArray());
}

QTEST_GUILESS_MAIN(TestNavCrypto)
#include "tst_navcrypto.moc"
