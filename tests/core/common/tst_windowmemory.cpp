/*
 * Checks the texts in which window sizes, window positions and grid column widths are kept, and
 * how a data source is normalised or found among program arguments. Sizes and data sources run
 * from tables of rows; positions are built up by repeated calls, each taking the text the previous
 * one returned.
 */
#include "common/windowmemory.h"
#include "serverchange.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestWindowMemory : public QObject
{
    Q_OBJECT

private slots:
    void sizeText_data();
    void sizeText();
    void positionsKeepOneEntryFirst();
    void positionsMatchWholeNames();
    void gridLayoutCountsMissingFields();
    void dataSource_data();
    void dataSource();
    void commandLineDataSource();
};

void TestWindowMemory::sizeText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("max");
    QTest::addColumn<int>("width");  // -1: not set
    QTest::addColumn<int>("height"); // -1: not set
    QTest::newRow("nothing") << QString() << true << false << -1 << -1;
    QTest::newRow("MAX") << u"MAX"_s << false << true << -1 << -1;
    QTest::newRow("size") << u"1024x700"_s << false << false << 1024 << 700;
    QTest::newRow("no numbers") << u"abcxdef"_s << false << false << -1 << -1;
    // Width and height are parsed separately, so a broken height leaves the width 900 usable.
    QTest::newRow("height broken") << u"900xzz"_s << false << false << 900 << -1;
}

void TestWindowMemory::sizeText()
{
    QFETCH(QString, stored);
    QFETCH(bool, empty);
    QFETCH(bool, max);
    QFETCH(int, width);
    QFETCH(int, height);
    const common::AblakMeretErtek v = common::AblakMeretErtelmezes(stored);
    QCOMPARE(v.empty, empty);
    QCOMPARE(v.maximized, max);
    QCOMPARE(v.width.value_or(-1), width);
    QCOMPARE(v.height.value_or(-1), height);
    // These four checks do not depend on the row and simply run again with each one.
    QCOMPARE(common::AblakMeretAlapertek(u"mainForm"_s), u"800x720"_s);
    QCOMPARE(common::AblakMeretAlapertek(u"CegekForm"_s), QString());
    QCOMPARE(common::AblakMeretSzoveg(true, 5, 6), u"MAX"_s);
    QCOMPARE(common::AblakMeretSzoveg(false, 5, 6), u"5x6"_s);
}

void TestWindowMemory::positionsKeepOneEntryFirst()
{
    QString p;
    p = common::AblakPozicioRogzites(p, u"A"_s, 1, 2);
    p = common::AblakPozicioRogzites(p, u"B"_s, 3, 4);
    // Recording A again replaces its old entry 1,2 instead of adding a second, and moves A in
    // front of B.
    p = common::AblakPozicioRogzites(p, u"A"_s, 5, 6);
    QCOMPARE(p, u"A=5,6|B=3,4|"_s);
    QCOMPARE(common::AblakPozicio(p, u"A"_s), QPoint(5, 6));
    QCOMPARE(common::AblakPozicio(p, u"B"_s), QPoint(3, 4));
    QVERIFY(!common::AblakPozicio(p, u"C"_s));
}

void TestWindowMemory::positionsMatchWholeNames()
{
    QString p;
    p = common::AblakPozicioRogzites(p, u"KonyvelesSzuresForm"_s, 10, 20);
    // The shorter name is the tail of the longer one, so a plain search for "SzuresForm=" would
    // wrongly find 10,20.
    QVERIFY(!common::AblakPozicio(p, u"SzuresForm"_s));
    p = common::AblakPozicioRogzites(p, u"SzuresForm"_s, 30, 40);
    QCOMPARE(common::AblakPozicio(p, u"KonyvelesSzuresForm"_s), QPoint(10, 20));
    QCOMPARE(common::AblakPozicio(p, u"SzuresForm"_s), QPoint(30, 40));
    p = common::AblakPozicioRogzites(p, u"SzuresForm"_s, 50, 60);
    // Replacing the short name's entry must not cut the tail off the longer name's entry.
    QCOMPARE(p, u"SzuresForm=50,60|KonyvelesSzuresForm=10,20|"_s);
}

void TestWindowMemory::gridLayoutCountsMissingFields()
{
    const QString text = common::RacsOszlopokSzoveg({{u"FULLNAME"_s, 59}, {u"LOGINNAME"_s, 30}});
    QCOMPARE(text, u"FULLNAME&59|LOGINNAME&30|"_s);
    const auto list = common::RacsOszlopokErtelmezes(u"GONE&5|LOGINNAME&x|FULLNAME&40|"_s);
    // A failed QCOMPARE leaves the function, so the indexes below stay in range.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].field, u"GONE"_s);
    QCOMPARE(list[1].field, u"LOGINNAME"_s);
    // An unreadable width leaves the entry in the list without a value, so FULLNAME keeps its
    // place at index 2.
    QVERIFY(!list[1].width);
    QCOMPARE(list[2].width.value_or(-1), 40);
}

void TestWindowMemory::dataSource_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Leading backslashes are dropped, and KALVORINTA is added as instance only where none was
    // typed. If no host remains, the result is empty.
    QTest::newRow("network form, host only") << u"\\\\SZERVER"_s << u"SZERVER\\KALVORINTA"_s;
    QTest::newRow("host and instance") << u"SZERVER\\PELDANY"_s << u"SZERVER\\PELDANY"_s;
    QTest::newRow("host only") << u"gep"_s << u"gep\\KALVORINTA"_s;
    QTest::newRow("only backslashes") << u"\\\\"_s << QString();
    QTest::newRow("blank") << u"   "_s << QString();
}

void TestWindowMemory::dataSource()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(core::AdatforrasNormalizalas(typed), stored);
}

void TestWindowMemory::commandLineDataSource()
{
    QVERIFY(core::commandLineDataSource({u"prog"_s, u"-sgep\\x"_s}));
    QVERIFY(!core::commandLineDataSource({u"prog"_s, u"-Usa"_s, u"-RESET"_s}));
    // The first argument is the program's own name and is not searched, even when it looks like
    // the option. The option letter itself is accepted in lower case above.
    QVERIFY(!core::commandLineDataSource({u"-Sprogram-name"_s}));
}

QTEST_GUILESS_MAIN(TestWindowMemory)
#include "tst_windowmemory.moc"
