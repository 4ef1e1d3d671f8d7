/*
 * Checks the rounding, VAT, money text, number text and date helpers of the common namespace
 * against fixed expected results. Slots with a _data partner run once per row of that table, while
 * the others hold their cases inline. Several helpers exist both for double and for Money, and the
 * tests call both forms so that the two stay in step. The tests share no state, so they can run
 * alone and in any order.
 */
#include "common/amounts.h"
#include "common/dates.h"

#include <QTest>

using namespace common;

class TestAmounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data. Renaming only one of the two
    // detaches the rows, and QFETCH then finds no columns.
    void kerekites_data();
    void kerekites();
    void keszpenzKerekites_data();
    void keszpenzKerekites();
    void vatSplit();
    void moneyText_data();
    void moneyText();
    void halfEven_data();
    void halfEven();
    void formats();
    void tizedesjegySzam();
    void numberTexts_data();
    void numberTexts();
    void dates();
    void idoszakDatumok_data();
    void idoszakDatumok();
};

void TestAmounts::kerekites_data()
{
    QTest::addColumn<unsigned>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("2.5 up") << 0u << 2.5 << 3.0;
    QTest::newRow("-2.5 away from zero") << 0u << -2.5 << -3.0;
    QTest::newRow("2.49 down") << 0u << 2.49 << 2.0;
    // Applied to the stored double product, as the windows always did.
    QTest::newRow("1.005 stays 1.00") << 2u << 1.005 << 1.0;
    // 2.675 * 100 comes out as exactly 267.5 in double and rounds up to 268, while 1.005 * 100
    // lands just under 100.5 and rounds down to 100.
    QTest::newRow("2.675 gives 2.68") << 2u << 2.675 << 2.68;
    QTest::newRow("0.125 gives 0.13") << 2u << 0.125 << 0.13;
}

void TestAmounts::kerekites()
{
    QFETCH(unsigned, decimals);
    QFETCH(double, value);
    QFETCH(double, expected);
    // QCOMPARE on doubles tolerates a tiny relative error, so the result need not match bit for
    // bit, but a result one rounding step off still fails.
    QCOMPARE(Kerekites(decimals, value), expected);
}

void TestAmounts::keszpenzKerekites_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    // Cash amounts go to the nearest multiple of 5: 1 and 2 drop to 0, 3 to 7 become 5, and 8 and
    // 9 rise to 10.
    QTest::newRow("1") << "1"
                       << "0";
    QTest::newRow("2") << "2"
                       << "0";
    QTest::newRow("3") << "3"
                       << "5";
    QTest::newRow("4") << "4"
                       << "5";
    QTest::newRow("6") << "6"
                       << "5";
    QTest::newRow("7") << "7"
                       << "5";
    QTest::newRow("8") << "8"
                       << "10";
    QTest::newRow("9") << "9"
                       << "10";
    QTest::newRow("1235 stays") << "1235"
                                << "1235";
    // 12.5 becomes 13, which is 3 above 10 and 2 below 15, so the result is 15.
    QTest::newRow("12.5 becomes 13 first") << "12.5"
                                           << "15";
    QTest::newRow("-13 mirrors 13") << "-13"
                                    << "-15";
    QTest::newRow("-18") << "-18"
                         << "-20";
}

void TestAmounts::keszpenzKerekites()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    QCOMPARE(KeszpenzKerekites(Money::fromDecimalText(amount)), Money::fromDecimalText(expected));
    QCOMPARE(KeszpenzKerekites(amount.toDouble()), expected.toDouble());
}

void TestAmounts::vatSplit()
{
    // 1270 / 1.27 is 1000, and 27% of 1000 is 270, so both directions can be checked without any
    // rounding.
    QCOMPARE(NettoBruttobol(0, 1270.0, 27), 1000.0);
    QCOMPARE(AfaNettobol(0, 1000.0, 27), 270.0);
    QCOMPARE(NettoBruttobol(0, Money::forint(1270), 27), Money::forint(1000));
    QCOMPARE(AfaNettobol(0, Money::forint(1000), 27), Money::forint(270));
    // net + VAT always gives the gross back, for awkward amounts and rates too.
    for (int gross : {1, 3, 99, 127, 1001, 12345, 999999}) {
        for (double rate : {5.0, 18.0, 27.0}) {
            const Money g = Money::forint(gross);
            const Money net = NettoBruttobol(0, g, rate);
            // The net must already be a whole forint amount, so rounding it to 0 decimals changes
            // nothing.
            QCOMPARE(net.rounded(0), net);
            // Net and VAT are rounded separately, so their sum may differ from the gross by one
            // forint either way. For 3 at 18%, the net 2.54 becomes 3 and the VAT 0.54 becomes 1,
            // which adds up to 4.
            QVERIFY2((g - net - AfaNettobol(0, net, rate)).abs() <= Money::forint(1), qPrintable(g.toString()));
        }
    }
}

void TestAmounts::moneyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("plain") << "1234.5678" << true << "1234.5678";
    QTest::newRow("comma") << "-12,5" << true << "-12.5";
    QTest::newRow("blanks") << "1 234 567" << true << "1234567";
    // Money text keeps four decimals: 0.00005 lies halfway between 0.0000 and 0.0001 and goes up.
    QTest::newRow("fifth decimal rounds") << "0.00005" << true << "0.0001";
    // A text that cannot be read as a whole gives zero and a false flag; the leading 12 is not
    // kept.
    QTest::newRow("junk") << "12a" << false << "0";
    QTest::newRow("two marks") << "1.2.3" << false << "0";
    QTest::newRow("empty") << "" << false << "0";
}

void TestAmounts::moneyText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, decimal);
    // Starting from false means the good rows pass only if the call really sets the flag.
    bool good = false;
    const Money m = Money::fromDecimalText(text, &good);
    QCOMPARE(good, ok);
    QCOMPARE(m.toDecimalText(), decimal);
}

void TestAmounts::halfEven_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("halfAway");
    QTest::addColumn<QString>("halfEven");
    // 0.005 is halfway between 0.00 and 0.01. Half away picks 0.01, half even picks 0.00 because
    // its last digit is even.
    QTest::newRow("half below even") << "0.005" << 2 << "0.01"
                                     << "0";
    QTest::newRow("half above odd") << "0.015" << 2 << "0.02"
                                    << "0.02";
    // A negative amount that rounds to zero is written as 0, without a minus sign.
    QTest::newRow("negative half") << "-0.005" << 2 << "-0.01"
                                   << "0";
    QTest::newRow("just over half") << "0.0051" << 2 << "0.01"
                                    << "0.01";
    QTest::newRow("whole forints") << "2.5" << 0 << "3"
                                   << "2";
    // -3.5 lies between -3 and -4. Both rules give -4, one because it is further from zero, the
    // other because it is even.
    QTest::newRow("odd whole") << "-3.5" << 0 << "-4"
                               << "-4";
}

void TestAmounts::halfEven()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, halfAway);
    QFETCH(QString, halfEven);
    const Money m = Money::fromDecimalText(text);
    QCOMPARE(m.rounded(decimals).toDecimalText(), halfAway);
    QCOMPARE(m.roundedHalfEven(decimals).toDecimalText(), halfEven);
}

void TestAmounts::formats()
{
    QCOMPARE(TizedesFormatum(u'0', 2), QStringLiteral(".00"));
    // With no decimals the separator goes too, so the pattern is empty and not a lone point.
    QCOMPARE(TizedesFormatum(u'0', 0), QString());
    QCOMPARE(OsszegFormazas(2, 1234567.5), QStringLiteral("1 234 567,50"));
    // The amount is rounded half away from zero before it is grouped: -1234.5 becomes -1235, then
    // -1 235.
    QCOMPARE(OsszegFormazas(0, Money::fromDecimalText(QStringLiteral("-1234.5"))), QStringLiteral("-1 235"));
    QCOMPARE(ForintFormazas(Money::forint(1500)), QStringLiteral("1 500 Ft"));
    QCOMPARE(ForintFormazas(Money()), QStringLiteral("0 Ft"));
}

void TestAmounts::tizedesjegySzam()
{
    // The first argument caps the answer: 1.2345 has four decimals, but only 2 are reported.
    QCOMPARE(TizedesjegySzam(2, 1.2345), 2);
    QCOMPARE(TizedesjegySzam(6, 1.50), 1);
    QCOMPARE(TizedesjegySzam(4, 3), 0);
    // Small values are counted by their decimal places, not by an exponent form: 1.5e-5 is
    // 0.000015 and needs 6.
    QCOMPARE(TizedesjegySzam(9, 1e-5), 5);
    QCOMPARE(TizedesjegySzam(9, 1.5e-5), 6);
}

void TestAmounts::numberTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "12.5" << 12.5;
    QTest::newRow("comma") << "12,5" << 12.5;
    QTest::newRow("junk") << "abc" << 0.0;
}

void TestAmounts::numberTexts()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(SzamSzovegbol(text), value);
    QCOMPARE(ValosSzamOlvasas(text), value);
}

void TestAmounts::dates()
{
    QCOMPARE(HonapNev(1), QStringLiteral("január"));
    QCOMPARE(HonapNev(12), QStringLiteral("december"));
    // A month outside 1 to 12 gives an empty text.
    QCOMPARE(HonapNev(13), QString());
    QCOMPARE(NullaPotlas(7, 2), QStringLiteral("07"));
    QCOMPARE(NullaPotlas(7, 3), QStringLiteral("007"));
    QCOMPARE(NullaPotlas(42, 3), QStringLiteral("042"));
    // The width is a minimum; a longer number keeps all its digits.
    QCOMPARE(NullaPotlas(1234, 3), QStringLiteral("1234"));
    QCOMPARE(IsoDatum(QDate(2024, 7, 4)), QStringLiteral("2024-07-04"));
    QCOMPARE(IsoDatumIdo(QDateTime(QDate(2024, 7, 4), QTime(9, 5, 3, 7))), QStringLiteral("2024-07-04T09:05:03.007"));
    QCOMPARE(IsoDatumOlvas(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    QVERIFY(!IsoDatumOlvas(QStringLiteral("2023-02-29")).isValid());
    // Month and day need two digits each, so a short form is refused even though the date exists.
    QVERIFY(!IsoDatumOlvas(QStringLiteral("2024-1-1")).isValid());
    QVERIFY(!IsoDatumOlvas(QStringLiteral("abcd-ef-gh")).isValid());
    QCOMPARE(DatumBelyeg(QDate(2024, 7, 4)), QStringLiteral("20240704"));
    // Day numbers count from 1899-12-30, the day zero of OLE dates.
    QCOMPARE(NapSzam(QDate(1899, 12, 30)), 0);
    QCOMPARE(NapSzam(QDate(2024, 1, 1)), 45292);
}

void TestAmounts::idoszakDatumok_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QDate>("expFrom");
    QTest::addColumn<QDate>("expTo");
    const QDate d24(2024, 5, 17);
    QTest::newRow("year") << d24 << "EV" << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("half 2") << d24 << "F2" << QDate(2024, 7, 1) << QDate(2024, 12, 31);
    QTest::newRow("quarter 3") << d24 << "N3" << QDate(2024, 7, 1) << QDate(2024, 9, 30);
    // A longer name ending in the code works like the code alone, so a menu item's name can be
    // passed directly.
    QTest::newRow("menu item name, leap February")
        << d24 << "DatumPopup_HO02" << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("February 2023") << QDate(2023, 3, 3) << "HO02" << QDate(2023, 2, 1) << QDate(2023, 2, 28);
    QTest::newRow("April") << d24 << "HO04" << QDate(2024, 4, 1) << QDate(2024, 4, 30);
    // Without a starting date the year comes from the last argument, which the test fixes at 2030
    // so that the result does not depend on the clock.
    QTest::newRow("no date: this year") << QDate() << "N1" << QDate(2030, 1, 1) << QDate(2030, 3, 31);
    QTest::newRow("unknown code leaves both") << d24 << "XX" << d24 << QDate(2024, 6, 1);
}

void TestAmounts::idoszakDatumok()
{
    QFETCH(QDate, from);
    QFETCH(QString, code);
    // Both dates are changed in place. The unknown code row expects this starting value back, so
    // the two must be edited together.
    QDate to(2024, 6, 1);
    IdoszakDatumok(from, to, code, QDate(2030, 6, 6));
    QTEST(from, "expFrom");
    QTEST(to, "expTo");
}

// The guiless main creates a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAmounts)
#include "tst_amounts.moc"
