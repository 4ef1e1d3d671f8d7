/*
 * Pins down how the numbered causes for charging no VAT translate into XML element names, display
 * texts and codes, and how codes and texts translate back into numbers. GetAfaCaseReason goes from
 * number to text and GetAfaCaseReasonID the other way, where 0 means not found. AfaCaseFeltolt
 * fills the choice list, and the last test ties the two together by looking up every cause it
 * offers.
 */
#include "afacase.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestAfaCase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void elementNames_data();
    void elementNames();
    void texts_data();
    void texts();
    void idFromCode_data();
    void idFromCode();
    void idFromText_data();
    void idFromText();
    void choiceList();
};

void TestAfaCase::elementNames_data()
{
    QTest::addColumn<int>("caseNumber");
    QTest::addColumn<QString>("element");
    // The rows sit on the edges of the ranges: 1 to 6, 7 to 12, 13 alone, 14 to 17 and 18. Number
    // 19 has no element, while numbers outside 1 to 19 fall back to noVatCharge.
    QTest::newRow("1") << 1 << u"vatExemption"_s;
    QTest::newRow("6") << 6 << u"vatExemption"_s;
    QTest::newRow("7") << 7 << u"vatOutOfScope"_s;
    QTest::newRow("12") << 12 << u"vatOutOfScope"_s;
    QTest::newRow("13") << 13 << u"vatDomesticReverseCharge"_s;
    QTest::newRow("14") << 14 << u"marginSchemeIndicator"_s;
    QTest::newRow("17") << 17 << u"marginSchemeIndicator"_s;
    QTest::newRow("18") << 18 << u"noVatCharge"_s;
    QTest::newRow("19 has none") << 19 << QString();
    QTest::newRow("0") << 0 << u"noVatCharge"_s;
    QTest::newRow("20") << 20 << u"noVatCharge"_s;
}

void TestAfaCase::elementNames()
{
    QFETCH(int, caseNumber);
    QFETCH(QString, element);
    // The first flag asks for the element name; texts leaves it off and gets the display text.
    QCOMPARE(onlineinvoice::GetAfaCaseReason(caseNumber, true, false, false), element);
}

void TestAfaCase::texts_data()
{
    QTest::addColumn<int>("caseNumber");
    QTest::addColumn<bool>("codeOnly");
    QTest::addColumn<bool>("withoutCode");
    QTest::addColumn<QString>("text");
    QTest::newRow("full") << 14 << false << false
                          << u"Különbözet szerinti szabályozás - utazási irodák (TRAVEL_AGENCY)"_s;
    // The way back is not symmetrical: idFromCode reads HO as 12, so cause 8 does not survive a
    // round trip through its code.
    QTest::newRow("old cause reads HO") << 8 << true << false << u"HO"_s;
    // The code of 19 is the phrase in brackets from its full text.
    QTest::newRow("code of 19") << 19 << true << false << u"pl. napilap értékesítése"_s;
    QTest::newRow("without code") << 3 << false << true << u"EU-s termékértékesítés"_s;
    // With both flags set, codeOnly takes precedence over withoutCode.
    QTest::newRow("code wins") << 9 << true << true << u"EUFAD37"_s;
    // An unknown number gives an empty text here, although its element name is noVatCharge.
    QTest::newRow("unknown number") << 0 << false << false << QString();
    QTest::newRow("unknown number, code") << 20 << true << false << QString();
}

void TestAfaCase::texts()
{
    QFETCH(int, caseNumber);
    QFETCH(bool, codeOnly);
    QFETCH(bool, withoutCode);
    QFETCH(QString, text);
    QCOMPARE(onlineinvoice::GetAfaCaseReason(caseNumber, false, codeOnly, withoutCode), text);
}

void TestAfaCase::idFromCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("id");
    // Several spellings lead to one cause, with or without accents. Letter case and surrounding
    // blanks do not matter, as " maa " and "ákk" show.
    const QList<QPair<QString, int>> table = {
        {u"AM"_s, 1},
        {u"AAM"_s, 1},
        {u"TM"_s, 2},
        {u"TAM"_s, 2},
        {u"MA"_s, 2},
        {u" maa "_s, 2},
        {u"EUA"_s, 3},
        {u"KBAET"_s, 3},
        {u"KBAUK"_s, 4},
        {u"EAM"_s, 5},
        {u"NAM"_s, 6},
        {u"ákk"_s, 7},
        {u"AKK"_s, 7},
        {u"ÁTK"_s, 7},
        {u"ATK"_s, 7},
        {u"TK"_s, 8},
        {u"THK"_s, 8},
        {u"EUFAD37"_s, 9},
        {u"EUFADE"_s, 10},
        {u"EUE"_s, 11},
        {u"HO"_s, 12},
        {u"FAD"_s, 13},
        {u"travel_agency"_s, 14},
        {u"SECOND_HAND"_s, 15},
        {u"ARTWORK"_s, 16},
        {u"ANTIQUES"_s, 17},
        {u"NFA"_s, 18},
        {u"0%"_s, 19},
        {u"XYZ"_s, 0},
    };
    for (const auto& [code, id] : table) {
        QTest::newRow(qPrintable(code)) << code << id;
    }
}

void TestAfaCase::idFromCode()
{
    QFETCH(QString, code);
    QFETCH(int, id);
    // The text passed along names a cause of its own. That XYZ still gives 0 shows that a code,
    // once present, decides alone and the text is no fallback.
    QCOMPARE(onlineinvoice::GetAfaCaseReasonID(u"Alanyi adómentes"_s, code), id);
}

void TestAfaCase::idFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("id");
    QTest::newRow("name without code") << u"Tárgyi adómentes"_s << 2;
    // Causes 13 and 19 are found by their text including the bracket, the way the choice list
    // offers them. For AAM the bracket prevents the match. Unlike codes, texts are compared with
    // regard to letter case.
    QTest::newRow("FAD compared in full") << u"Belföldi fordított adózás (FAD)"_s << 13;
    QTest::newRow("FAD without code") << u"Belföldi fordított adózás"_s << 13;
    QTest::newRow("other full text does not match") << u"Alanyi adómentes (AAM)"_s << 0;
    QTest::newRow("19 in full") << u"ÁFA tv. 3/B melléklete szerint (pl. napilap értékesítése)"_s << 19;
    QTest::newRow("letter case counts") << u"tárgyi adómentes"_s << 0;
    QTest::newRow("unknown") << u"Semmi"_s << 0;
}

void TestAfaCase::idFromText()
{
    QFETCH(QString, text);
    QFETCH(int, id);
    // A code of blanks counts as none, so the text decides.
    QCOMPARE(onlineinvoice::GetAfaCaseReasonID(text, u"  "_s), id);
}

void TestAfaCase::choiceList()
{
    // The old entry has to disappear: the list is replaced, not extended.
    QStringList items{u"régi"_s};
    onlineinvoice::AfaCaseFeltolt(items);
    // The order is part of the check. ÁFA stands between Alanyi and Belföldi, whereas a comparison
    // by character code would put Á behind T.
    QCOMPARE(items,
             (QStringList{u"<Nincs megadva>"_s,
                          u"Alanyi adómentes"_s,
                          u"ÁFA tárgyi hatályán kívül"_s,
                          u"ÁFA tv. 3/B melléklete szerint (pl. napilap értékesítése)"_s,
                          u"Belföldi fordított adózás (FAD)"_s,
                          u"Egyéb nemzetközi ügyletek miatti adómentesség"_s,
                          u"EU-ban teljesített nem fordított adózású ügylet"_s,
                          u"EU-s termékértékesítés"_s,
                          u"EU-s új közlekedési eszköz értékesítés"_s,
                          u"EU fordított adózás ÁFA tv. 37.§ alapján"_s,
                          u"EU fordított adózás nem az ÁFA tv. 37.§ alapján"_s,
                          u"Harmadik országban teljesített ügylet"_s,
                          u"Különbözet szerinti szabályozás - gyűjteménydarabok és régiségek"_s,
                          u"Különbözet szerinti szabályozás - használt cikkek"_s,
                          u"Különbözet szerinti szabályozás - műalkotások"_s,
                          u"Különbözet szerinti szabályozás - utazási irodák"_s,
                          u"Nincs felszámított ÁFA az ÁFA tv. 17.§ alapján"_s,
                          u"Tárgyi adómentes"_s,
                          u"Termékexport harmadik országba"_s}));
    // Every offered text leads back to its cause.
    for (int i = 1; i < items.size(); ++i) {
        // The loop starts at 1 because the first entry stands for no choice. It demands only that
        // some cause is found, not which one.
        QVERIFY2(onlineinvoice::GetAfaCaseReasonID(items[i], QString()) > 0, qPrintable(items[i]));
    }
}

// Plain function calls without a window, so the main function without a GUI is enough.
QTEST_GUILESS_MAIN(TestAfaCase)
#include "tst_afacase.moc"
