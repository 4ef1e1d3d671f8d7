/*
 * Checks the functions of eafakodok.h against fixed tables: the 2026 code list, the code
 * GetEAFAAdokod builds from year, return line, second line, partner and rate, and the position
 * types read back from a finished code. Each _data slot fills a table, and QTest runs the slot of
 * the same name once for each row. The values of a row are streamed in the order in which the
 * columns were added, so the two must be changed together. An empty expected code means that the
 * input gets none.
 */
#include "eafakodok.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestEafaKodok : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theValidCodesAreThe2026List();
    void adokod_data();
    void adokod();
    void positionTypes_data();
    void positionTypes();
};

void TestEafaKodok::theValidCodesAreThe2026List()
{
    const QStringList& codes = taxreturns::EAFAKdok2026();
    // The exact size fails when an entry is lost or added, and first() below pins the order as
    // well, so a changed list needs both updated.
    QCOMPARE(codes.size(), 232);
    QCOMPARE(codes.first(), u"MP01"_s);
    QVERIFY(codes.contains(u"KF V00"_s));
    QVERIFY(codes.contains(u"MP29 DP103 MD68 PG08 VG"_s));
}

void TestEafaKodok::adokod_data()
{
    QTest::addColumn<QString>("verzio");
    QTest::addColumn<QString>("sor");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("partner");
    // The rate is a double because a fraction can arrive: the 27.9 row expects the same code as
    // 27.
    QTest::addColumn<double>("kulcs");
    QTest::addColumn<QString>("kod");

    const QString d = u"DOMESTIC"_s;
    QTest::newRow("37") << u"2026"_s << u"37"_s << QString() << d << 0.0 << u"MP01 DP37"_s;
    QTest::newRow("46A") << u"2026"_s << u"46A"_s << QString() << d << 0.0 << u"MP01 DP46"_s;
    QTest::newRow("46a in small letters") << u"2026"_s << u"46a"_s << QString() << d << 0.0 << u"MP01 DP46"_s;
    QTest::newRow("46B") << u"2026"_s << u"46B"_s << QString() << d << 0.0 << u"MP04 DP46"_s;
    QTest::newRow("46 alone is no code") << u"2026"_s << u"46"_s << QString() << d << 0.0 << QString();
    QTest::newRow("12 with 69") << u"2026"_s << u"12"_s << u"69"_s << d << 5.0 << u"MP12 MD69"_s;
    QTest::newRow("38 at 27") << u"2026"_s << u"38"_s << QString() << d << 27.0 << u"MP07 DP38"_s;
    QTest::newRow("38 at 27.9 truncated") << u"2026"_s << u"38"_s << QString() << d << 27.9 << u"MP07 DP38"_s;
    QTest::newRow("45 at 0, not a valid code") << u"2026"_s << u"45"_s << QString() << d << 0.0 << QString();
    QTest::newRow("45 at 5") << u"2026"_s << u"45"_s << QString() << d << 5.0 << u"MP05 DP45"_s;
    QTest::newRow("93") << u"2026"_s << u"93"_s << QString() << d << 0.0 << u"DH91 DH93"_s;
    QTest::newRow("94") << u"2026"_s << u"94"_s << QString() << d << 0.0 << u"DH90 DH94"_s;
    QTest::newRow("36") << u"2026"_s << u"36"_s << QString() << d << 27.0 << QString();
    QTest::newRow("76") << u"2026"_s << u"76"_s << QString() << d << 27.0 << QString();
    QTest::newRow("99") << u"2026"_s << u"99"_s << QString() << d << 27.0 << QString();
    QTest::newRow("58 private person") << u"2026"_s << u"58"_s << QString() << u"PRIVATE_PERSON"_s << 0.0
                                       << u"MP03 DP58 PGA88"_s;
    QTest::newRow("58 other partner") << u"2026"_s << u"58"_s << QString() << u"OTHER"_s << 0.0 << u"MP03 DP58"_s;
    QTest::newRow("48 at 5") << u"2026"_s << u"48"_s << QString() << d << 5.0 << QString();
    QTest::newRow("48 at 0") << u"2026"_s << u"48"_s << QString() << d << 0.0 << u"MP11 DP48"_s;
    QTest::newRow("48 at 27") << u"2026"_s << u"48"_s << QString() << d << 27.0 << u"MP16 DP48"_s;
    QTest::newRow("100A") << u"2026"_s << u"100a"_s << QString() << d << 0.0 << u"MP04 DP100 PG07 VM"_s;
    QTest::newRow("101B") << u"2026"_s << u"101B"_s << QString() << d << 27.0 << u"MP29 DP101 PG08 VV"_s;
    // The second line follows the completed code, so the listed "MP29 DP103 MD66 PG08 VG" is never made.
    QTest::newRow("103 with 66") << u"2026"_s << u"103"_s << u"66"_s << d << 27.0 << QString();
    QTest::newRow("no digits in the line") << u"2026"_s << u"A"_s << u"69"_s << d << 27.0 << QString();
    QTest::newRow("no digits in the second line") << u"2026"_s << u"12"_s << u"B"_s << d << 27.0 << QString();
    // A valid second line cannot stand in for a missing first one, so 69 alone gives nothing.
    QTest::newRow("empty line, valid second one") << u"2026"_s << QString() << u"69"_s << d << 27.0 << QString();
    QTest::newRow("2025 gets nothing") << u"2025"_s << u"37"_s << QString() << d << 0.0 << QString();
    QTest::newRow("2024 gets nothing") << u"2024"_s << u"12"_s << u"69"_s << d << 5.0 << QString();
    // Blanks around the year and the line are cut before they are compared, so this gives the same
    // code as the first row.
    QTest::newRow("year with its blank") << u"2026 "_s << u" 37 "_s << QString() << d << 0.0 << u"MP01 DP37"_s;
}

void TestEafaKodok::adokod()
{
    QFETCH(QString, verzio);
    QFETCH(QString, sor);
    QFETCH(QString, extra);
    QFETCH(QString, partner);
    QFETCH(double, kulcs);
    QFETCH(QString, kod);
    QCOMPARE(taxreturns::GetEAFAAdokod(verzio, u"K"_s, sor, extra, partner, kulcs, false), kod);
    // The document type and the reverse-charge flag change nothing.
    QCOMPARE(taxreturns::GetEAFAAdokod(verzio, u"B"_s, sor, extra, partner, kulcs, true), kod);
}

void TestEafaKodok::positionTypes_data()
{
    QTest::addColumn<QString>("kod");
    QTest::addColumn<QString>("tipus");
    // Each type found is written with a closing bar, so an MP and an MD part together yield two
    // entries, payable first.
    QTest::newRow("payable and deductible") << u"MP12 MD69"_s << u"PAYABLE|DEDUCTIBLE|"_s;
    QTest::newRow("payable") << u"mp01 dp37"_s << u"PAYABLE|"_s;
    QTest::newRow("deductible") << u"MD66 DD77"_s << u"DEDUCTIBLE|"_s;
    // KF V00 and KL V00 have neither an MP nor an MD part, yet they must come out as payable and
    // deductible, not as OTHER.
    QTest::newRow("KF V00") << u"KF V00"_s << u"PAYABLE|"_s;
    QTest::newRow("KL V00") << u"KL V00"_s << u"DEDUCTIBLE|"_s;
    QTest::newRow("other") << u"DH91 DH93"_s << u"OTHER|"_s;
}

void TestEafaKodok::positionTypes()
{
    QFETCH(QString, kod);
    QFETCH(QString, tipus);
    QCOMPARE(taxreturns::GetpositionTypeFromEAFAkod(kod), tipus);
}

// Runs on a QCoreApplication, so the test needs no display. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestEafaKodok)
#include "tst_eafakodok.moc"
