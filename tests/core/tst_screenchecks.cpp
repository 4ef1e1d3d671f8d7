/*
 * Checks the start-up warnings about the screen and the system's date format. The table-driven
 * tests call the single predicates with a given size, dpi or format; the others run
 * startupScreenChecks as a whole and read the messages it left in ScriptedMessages. Screen data is
 * passed in as values, so no real display is involved. The tests that run the whole check make a
 * TempSettings first, because the checks read their switches from the settings and the answer to
 * the date question may be written there.
 */
#include "common/settings.h"
#include "screenchecks.h"
#include "scriptedmessages.h"
#include "tempsettings.h"

#include <QTest>

using namespace Qt::StringLiterals;
using core::ScreenMetrics;

class TestScreenChecks : public QObject
{
    Q_OBJECT

private slots:
    void screenSize_data();
    void screenSize();
    void dateFormatOrder_data();
    void dateFormatOrder();
    void minimumWidthFollowsTheFont();
    void everyCheckWarnsOnAPoorScreen();
    void dateQuestionAnswer_data();
    void dateQuestionAnswer();
    void blanksOfTheFormatAreRemoved();
    void settingsSwitchTheChecksOff();

private:
    // "nincs" is the default handed to the read, so getting it back means that nothing is stored
    // under the name.
    static QString setting(const QString& name)
    {
        return common::RegBeallitasOlvas(true, u"Beállítások"_s, name, u"nincs"_s);
    }
};

// The smallest accepted size is 1024x600. The scaled check multiplies it by ppi / 96: at 120 dpi
// 1024 * 1.25 = 1280 and 600 * 1.25 = 750, at 144 dpi 1536x900. The two flags are independent,
// since tooLow compares the unscaled pixels.
void TestScreenChecks::screenSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("ppi");
    QTest::addColumn<bool>("tooLow");
    QTest::addColumn<bool>("tooSmallScaled");
    QTest::newRow("1366x768 at 120 dpi: 1280x750 fits") << QSize(1366, 768) << 120.0 << false << false;
    QTest::newRow("1366x768 at 144 dpi: 1536x900 does not") << QSize(1366, 768) << 144.0 << false << true;
    // Equality counts as too small here, while the unscaled limit accepts equality, as the next
    // row shows.
    QTest::newRow("exactly the scaled size does not fit") << QSize(1280, 750) << 120.0 << false << true;
    QTest::newRow("96 dpi is never scaled") << QSize(1024, 600) << 96.0 << false << false;
    QTest::newRow("one pixel too narrow") << QSize(1023, 768) << 96.0 << true << false;
    QTest::newRow("one pixel too low") << QSize(1280, 599) << 96.0 << true << false;
    QTest::newRow("small and large font") << QSize(800, 600) << 120.0 << true << true;
}

void TestScreenChecks::screenSize()
{
    QFETCH(QSize, size);
    QFETCH(double, ppi);
    QFETCH(bool, tooLow);
    QFETCH(bool, tooSmallScaled);
    const ScreenMetrics screen{size, ppi};
    QCOMPARE(core::resolutionTooLow(screen), tooLow);
    QCOMPARE(core::scaledScreenTooSmall(screen), tooSmallScaled);
}

void TestScreenChecks::dateFormatOrder_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("yearFirst");
    QTest::newRow("Hungarian") << u"yyyy.MM.dd."_s << true;
    QTest::newRow("short year, upper case") << u"YY-MM-DD"_s << true;
    QTest::newRow("month first") << u"M/d/yy"_s << false;
    QTest::newRow("day first") << u"dd.MM.yyyy"_s << false;
    // Two letters are the least that count as a year, so this format is not year first although it
    // starts with y.
    QTest::newRow("a single y is not a year") << u"y.MM.dd"_s << false;
}

void TestScreenChecks::dateFormatOrder()
{
    QFETCH(QString, format);
    QFETCH(bool, yearFirst);
    QCOMPARE(core::yearFirstDateFormat(format), yearFirst);
}

// The width is 800 * dpi / 96, so 120 dpi gives 800 * 1.25 = 1000.
void TestScreenChecks::minimumWidthFollowsTheFont()
{
    QCOMPARE(core::mainWindowMinimumWidth(96), 800);
    QCOMPARE(core::mainWindowMinimumWidth(120), 1000);
    QCOMPARE(core::mainWindowMinimumWidth(144), 1200);
}

void TestScreenChecks::everyCheckWarnsOnAPoorScreen()
{
    TempSettings settings;
    ScriptedMessages msgs;
    msgs.answerYes();
    // Fails all three checks: 1000 is below 1024, it is also below the scaled 1280, and the format
    // starts with the month. The messages come in that order, and only the date one is a question.
    core::startupScreenChecks({QSize(1000, 580), 120}, u"MM/dd/yyyy"_s);
    QCOMPARE(msgs.shown().size(), 3);
    QCOMPARE(msgs.shown()[0].kind, platform::MessageService::Kind::Warning);
    QCOMPARE(msgs.shown()[0].text, core::AlacsonyFelbontas);
    QCOMPARE(msgs.shown()[1].text, core::NagyBetumeret);
    QCOMPARE(msgs.shown()[2].kind, platform::MessageService::Kind::Question);
    QCOMPARE(msgs.shown()[2].caption, u"Figyelem"_s);
    QCOMPARE(msgs.shown()[2].text,
             u"A rendszer jelenlegi dátumformátuma (MM/dd/yyyy) eltér a magyar dátumformátumtól (yyyy.MM.dd.)!\r"
             "Módosítsa a rendszer területi beállításait, amennyiben szeretné, hogy a dátumok megjelenítése "
             "év-hó-nap szerint történjen!\r\r"
             "Szeretné, hogy ez az üzenet a program következő indulásakor is megjelenjen?"_s);

    // A good screen and the Hungarian format: nothing at all.
    msgs.clear();
    core::startupScreenChecks({QSize(1920, 1080), 96}, u"yyyy.MM.dd."_s);
    QVERIFY(msgs.shown().isEmpty());
}

void TestScreenChecks::dateQuestionAnswer_data()
{
    QTest::addColumn<bool>("again");
    QTest::addColumn<QString>("stored");
    QTest::newRow("No: not asked at the next start") << false << u"0"_s;
    QTest::newRow("Yes: asked again, nothing written") << true << u"nincs"_s;
}

// Runs the start twice on the same settings. After No the stored "0" keeps the second start silent
// and the count stays at 1; after Yes nothing is stored and the question comes again, making 2.
void TestScreenChecks::dateQuestionAnswer()
{
    QFETCH(bool, again);
    QFETCH(QString, stored);
    TempSettings settings;
    ScriptedMessages msgs;
    msgs.answerNext(again ? platform::MessageService::Answer::Yes : platform::MessageService::Answer::No);
    core::startupScreenChecks({QSize(1920, 1080), 96}, u"dd/MM/yyyy"_s);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(setting(u"Dátumformátum vizsgálat induláskor"_s), stored);
    // A second answer is queued only where a second question is expected.
    if (again) {
        msgs.answerYes();
    }
    core::startupScreenChecks({QSize(1920, 1080), 96}, u"dd/MM/yyyy"_s);
    QCOMPARE(msgs.shown().size(), again ? 2 : 1);
}

void TestScreenChecks::blanksOfTheFormatAreRemoved()
{
    TempSettings settings;
    ScriptedMessages msgs;
    // With the blanks taken out this equals the Hungarian format, leading blank included, so no
    // question comes.
    core::startupScreenChecks({QSize(1920, 1080), 96}, u" yyyy. MM. dd."_s);
    QVERIFY(msgs.shown().isEmpty());
    msgs.answerYes();
    core::startupScreenChecks({QSize(1920, 1080), 96}, u"dd. MM. yyyy"_s);
    QCOMPARE(msgs.shown().size(), 1);
    // The message quotes the format without its blanks, not as it was passed in.
    QVERIFY(msgs.shown()[0].text.startsWith(u"A rendszer jelenlegi dátumformátuma (dd.MM.yyyy) eltér"_s));
}

void TestScreenChecks::settingsSwitchTheChecksOff()
{
    TempSettings settings;
    for (const QString& name :
         {u"Felbontás ellenőrzés"_s, u"DPI ellenőrzés"_s, u"Dátumformátum vizsgálat induláskor"_s}) {
        common::RegBeallitasIr(true, u"Beállítások"_s, name, u"0"_s);
    }
    ScriptedMessages msgs;
    // This screen and format would set off all three checks, so silence can only come from the
    // switches.
    core::startupScreenChecks({QSize(800, 500), 144}, u"M/d/yy"_s);
    QVERIFY(msgs.shown().isEmpty());

    // Only the value "1" switches a check on.
    common::RegBeallitasIr(true, u"Beállítások"_s, u"DPI ellenőrzés"_s, u"1"_s);
    // The same poor screen again: the two checks still at "0" stay silent, which shows that each
    // switch works alone.
    core::startupScreenChecks({QSize(800, 500), 144}, u"M/d/yy"_s);
    QCOMPARE(msgs.texts(), QStringList{core::NagyBetumeret});
}

// No widget is created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestScreenChecks)
#include "tst_screenchecks.moc"
