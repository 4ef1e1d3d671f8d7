/*
 * Checks the helpers that turn free text into what an invoice report takes: filtered characters,
 * tax and VAT numbers, short texts, country codes and units. Except for the two plain tests, a
 * slot ending in _data fills a table, and Qt Test runs the slot of the same name once per row,
 * which fetches its columns by name. The results depend on the arguments alone here, so no fixture
 * is set up and the tests can run in any order.
 */
#include "navvaluetypes.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

class TestNavValueTypes : public QObject
{
    Q_OBJECT

private slots:
    void characterFilter();
    void valueTypes_data();
    void valueTypes();
    void countryTable();
    void countries_data();
    void countries();
    void units_data();
    void units();
};

void TestNavValueTypes::characterFilter()
{
    // Upper case, letters and digits, inner dashes: the blank goes, and so do the outer dashes.
    QCOMPARE(PatternSzamEsVagyBetu(u"-Árvíztűrő tükörfúrógép-"_s, true, true, false, true, false, true),
             u"ARVIZTUROTUKORFUROGEP"_s);
    // Here the inner blank and the inner dash both stay, while the blanks at the two ends go; the
    // case is left as typed.
    QCOMPARE(PatternSzamEsVagyBetu(u" a-b c "_s, false, true, false, false, true, true), u"a-b c"_s);
    // Accents kept are not ASCII letters, so they are dropped; other alphabets too.
    QCOMPARE(PatternSzamEsVagyBetu(u"Őz ДА 12"_s, false, true, true, true, false, false), u"z12"_s);
    // The flags are those of the first call except the last one. With that one off, the inner dash
    // is dropped along with the slash.
    QCOMPARE(PatternSzamEsVagyBetu(u"SZLA/2024-000123"_s, true, true, false, true, false, false), u"SZLA2024000123"_s);
}

void TestNavValueTypes::valueTypes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Digits are counted without the dashes: 1234-5678 gives eight and is taken. Eleven or seven
    // digits give eight zeros, not a cut or padded number.
    QTest::newRow("tax id, 11 digits") << u"taxpayer"_s << u"12345678-2-42"_s << u"00000000"_s;
    QTest::newRow("tax id, 8 digits") << u"taxpayer"_s << u"1234-5678"_s << u"12345678"_s;
    QTest::newRow("tax id, 7 digits") << u"taxpayer"_s << u"1234-567"_s << u"00000000"_s;
    // 49 + 1 + 10 = 60 characters. A cut at 50 would end in the blank, and that has to go too, so
    // 49 are expected.
    const QString sixty = QString(49, u'x') + u' ' + QString(10, u'y');
    QTest::newRow("text 50, blank at 50") << u"text50"_s << sixty << QString(49, u'x');
    // The pairs \r\n and \n\r each count as one break and become one blank, as the lone \r does;
    // blanks at the ends go.
    QTest::newRow("text 50, line breaks") << u"text50"_s << u"  a\r\nb\n\rc\rd  "_s << u"a b c d"_s;
    QTest::newRow("EU VAT number") << u"community"_s << u"hu 1234-5678"_s << u"HU12345678"_s;
    // A refused number is expected to leave the result empty, whether the country letters are
    // missing or the length is wrong (3 and 16 characters below).
    QTest::newRow("EU VAT number, no letters") << u"community"_s << u"123456789"_s << QString();
    QTest::newRow("EU VAT number, too short") << u"community"_s << u"AT1"_s << QString();
    QTest::newRow("EU VAT number, too long") << u"community"_s << u"AT1234567890123X"_s << QString();
}

void TestNavValueTypes::valueTypes()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString actual;
    if (kind == u"taxpayer"_s) {
        actual = TaxpayerIdType(input);
    } else if (kind == u"text50"_s) {
        actual = SimpleText50NotBlankType(input);
    } else {
        // The result comes back through the second argument. Any kind other than the two above
        // ends up here, so a new kind needs its own branch.
        CommunityVatNumberType(input, actual);
    }
    QCOMPARE(actual, expected);
}

void TestNavValueTypes::countryTable()
{
    const QStringList& t = OrszagKodok();
    // The entries are "name|code" in a fixed order with Hungary first. Adding or removing a
    // country changes this count.
    QCOMPARE(t.size(), 252);
    QCOMPARE(t.first(), u"Magyarország|HU"_s);
    QCOMPARE(t.last(), u"USA|US"_s);
    QVERIFY(t.contains(u"Pakisztán|PK"_s));
    QVERIFY(t.contains(u"Szerbia és Montenegró|CS"_s));
    QVERIFY(t.contains(u"Karibi Hollandia ( Bonaire,  Saba,  Sint Eustatius)|BQ"_s));
}

void TestNavValueTypes::countries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("iso");
    QTest::addColumn<QString>("fromIso");

    QTest::newRow("usa by name") << u"usa"_s << QString() << u"US"_s << u"Amerikai Egyesült Államok"_s;
    QTest::newRow("Martinique") << u"Martinique"_s << QString() << u"MQ"_s << u"Martinique"_s;
    // The name is tried first; when it is not in the table the code decides, raised to upper case.
    QTest::newRow("unknown name, code de") << u"Atlantisz"_s << u"de"_s << u"DE"_s << u"Németország"_s;
    QTest::newRow("neither") << QString() << QString() << u"HU"_s << u"Magyarország"_s;
    QTest::newRow("me") << QString() << u"me"_s << u"ME"_s << u"Montenegró"_s;
    // An unknown code falls back to HU for the invoice, but the reverse lookup gives an empty name
    // instead of a guess.
    QTest::newRow("unknown code") << QString() << u"XX"_s << u"HU"_s << QString();
}

void TestNavValueTypes::countries()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, iso);
    QFETCH(QString, fromIso);
    QString actual;
    CountryCodeType(name, code, actual);
    QCOMPARE(actual, iso);
    // Lower case and the added blanks must not matter to the lookup. Without a code the argument
    // is just two blanks, and the result must be empty whatever the row's fromIso says.
    QCOMPARE(GetCountryFromISO(u' ' + code.toLower() + u' '), code.isEmpty() ? QString() : fromIso);
}

void TestNavValueTypes::units_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("unit");

    QTest::newRow("piece") << u" piece "_s << QString() << u"db"_s;
    QTest::newRow("hour") << u"HOUR"_s << QString() << u"óra"_s;
    // The unit ends at the slash and is trimmed afterwards: " rekesz / 20 db" leaves "rekesz".
    QTest::newRow("own with slash") << u"OWN"_s << u" rekesz / 20 db\r\n"_s << u"rekesz"_s;
    QTest::newRow("own cut to 6") << u"OWN"_s << u"csomagolási egység"_s << u"csomag"_s;
    // A unit is not left empty: blanks only, or no code at all, give a dash.
    QTest::newRow("own empty") << u"OWN"_s << u"  "_s << u"-"_s;
    QTest::newRow("unknown code") << u"barrel"_s << QString() << u"BARREL"_s;
    QTest::newRow("no code") << QString() << QString() << u"-"_s;
}

void TestNavValueTypes::units()
{
    QFETCH(QString, code);
    QFETCH(QString, own);
    QFETCH(QString, unit);
    QCOMPARE(unitOfMeasure(code, own), unit);
}

// Only strings are handled, so an application without a GUI is enough. The moc include that
// follows is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestNavValueTypes)
#include "tst_navvaluetypes.moc"
