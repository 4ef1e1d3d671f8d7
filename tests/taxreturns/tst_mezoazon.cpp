/*
 * Checks the way from a form to its field codes: MezoTerkepNev names the map of a form,
 * MezoTerkepOlvasas reads that map's text file from a folder into a MezoTerkep, and GetMezoAzon
 * looks an id up in it. The maps in the source tree are compared with the rows they are known to
 * hold. The other reading tests use a temporary folder to try which spellings are accepted and
 * which lines are refused. A refused line must leave the map empty and give a message with the
 * file, the line number and the reason.
 */
#include "mezoazon.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

class TestMezoAzon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mapOfEveryForm_data();
    void mapOfEveryForm();
    void shippedMapsHoldTheKnownRows_data();
    void shippedMapsHoldTheKnownRows();
    void lookup();
    void malformedLineNamed_data();
    void malformedLineNamed();
    void missingFileNamed();

private:
    // Points into the source tree, so the test reads the map files there directly and a change to
    // one of them shows at once.
    static QString shipped() { return QDir(testserver::sourceDir()).filePath(u"data/mezoazon"_s); }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // A failing QVERIFY leaves only this helper: the failure is recorded, but the calling test
        // runs on. The file is closed when f goes out of scope, so the bytes are on disk before
        // the reader opens it.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

void TestMezoAzon::mapOfEveryForm_data()
{
    QTest::addColumn<QString>("nyomtatvany");
    QTest::addColumn<QString>("terkep");
    QTest::newRow("1765A: the line format needs none") << u"1765A"_s << QString();
    QTest::newRow("1865A") << u"1865A"_s << u"MezoAzonMemo2018"_s;
    // Five forms share one map: 1965A to 2365A all lead to MezoAzonMemo2019.
    for (const char* f : {"1965A", "2065A", "2165A", "2265A", "2365A"}) {
        QTest::newRow(f) << QString::fromLatin1(f) << u"MezoAzonMemo2019"_s;
    }
    QTest::newRow("2465A") << u"2465A"_s << u"MezoAzonMemo2024"_s;
    QTest::newRow("2565A") << u"2565A"_s << u"MezoAzonMemo2025"_s;
    QTest::newRow("2665A") << u"2665A"_s << u"MezoAzonMemo2026"_s;
}

void TestMezoAzon::mapOfEveryForm()
{
    QFETCH(QString, nyomtatvany);
    QFETCH(QString, terkep);
    QCOMPARE(MezoTerkepNev(nyomtatvany), terkep);
}

void TestMezoAzon::shippedMapsHoldTheKnownRows_data()
{
    QTest::addColumn<QString>("terkep");
    QTest::addColumn<QStringList>("sorok"); // "id=code"
    QTest::newRow("2018") << u"MezoAzonMemo2018"_s << QStringList{u"23963=0A0001E005A"_s};
    // An empty list means that the file must be readable and hold no rows; a missing file would
    // fail the test.
    QTest::newRow("2019") << u"MezoAzonMemo2019"_s << QStringList{};
    // The same id has different codes over the years: 23963 is 0A0001E005A in 2018, 0A0001E006A
    // here and 0A0001E007A in 2026. A map read for the wrong year would therefore give a wrong
    // code without any error.
    QTest::newRow("2024") << u"MezoAzonMemo2024"_s << QStringList{u"23963=0A0001E006A"_s};
    QTest::newRow("2025") << u"MezoAzonMemo2025"_s << QStringList{};
    QTest::newRow("2026") << u"MezoAzonMemo2026"_s
                          << QStringList{u"23953=0A0001E001A"_s,
                                         u"23954=0A0001E002A"_s,
                                         u"23963=0A0001E007A"_s,
                                         u"23335=0A0001F001A"_s,
                                         u"23336=0A0001F002A"_s,
                                         u"23339=0A0001F006A"_s,
                                         u"7662=0A0001H002A"_s,
                                         u"24005=0A0001G018A"_s,
                                         u"23988=0A0001G001A"_s,
                                         u"24007=0A0001I001A"_s,
                                         u"24008=0A0001I002A"_s,
                                         u"29027=0B0001C0031AA"_s,
                                         u"29023=0C0001C0064AA"_s,
                                         u"24054=0B0001C0001BA"_s};
}

void TestMezoAzon::shippedMapsHoldTheKnownRows()
{
    QFETCH(QString, terkep);
    QFETCH(QStringList, sorok);
    MezoTerkep t;
    QString hiba;
    QVERIFY2(MezoTerkepOlvasas(shipped(), terkep, t, hiba), qPrintable(hiba));
    QStringList megvan;
    for (const QString& line : t.sorok) {
        // Fields count from 0, so 1 is the id and 9 the code; the line is cut down to the
        // "id=code" form of the table.
        megvan << line.section(u',', 1, 1) + u'=' + line.section(u',', 9, 9);
    }
    // Whole lists are compared, so an added, lost or moved row fails here. Whoever extends a map
    // file must extend the table above as well.
    QCOMPARE(megvan, sorok);
    for (const QString& s : sorok) {
        QCOMPARE(GetMezoAzon(s.section(u'=', 0, 0), t), s.section(u'=', 1));
    }
    // An id the map does not have yet.
    QCOMPARE(GetMezoAzon(u"24055"_s, t), QString());
}

void TestMezoAzon::lookup()
{
    QTemporaryDir dir;
    // Packs the accepted variations into one file: a comment, a blank line, CR LF ends, a form
    // name in small letters and blanks around the id and the code. Only the two data rows may
    // remain.
    write(dir.filePath(u"MezoAzonMemo2024.txt"_s),
          "# notes\r\n\r\n"
          "2465A,23963,ad\xc3\xb3z\xc3\xb3 neve,S,150,2465A,1,0,F,0A0001E006A\r\n"
          "2465a, 24054 ,[01_01]B1,N,15,01-01,1,1,F,0B0001C0001BA \r\n");
    MezoTerkep t;
    QString hiba;
    QVERIFY2(MezoTerkepOlvasas(dir.path(), u"MezoAzonMemo2024"_s, t, hiba), qPrintable(hiba));
    QCOMPARE(t.sorok.size(), 2);
    QCOMPARE(GetMezoAzon(u"23963"_s, t), u"0A0001E006A"_s);
    QCOMPARE(GetMezoAzon(u"24054"_s, t), u"0B0001C0001BA"_s);
    // An id must match as a whole: 2396 is only the start of 23963 and finds nothing.
    QCOMPARE(GetMezoAzon(u"2396"_s, t), QString());

    // A file from the form-filler's own tools may be Windows-1250.
    write(dir.filePath(u"MezoAzonMemo2025.txt"_s), "2565A,23963,ad\xf3z\xf3 neve,S,150,2565A,1,0,F,0A0001E006A\r\n");
    QVERIFY2(MezoTerkepOlvasas(dir.path(), u"MezoAzonMemo2025"_s, t, hiba), qPrintable(hiba));
    // The byte 0xF3 is ó in Windows-1250 but is not valid UTF-8 in front of z, so the name matches
    // only if the encoding was recognised.
    QVERIFY(t.sorok.first().contains(u"adózó neve"_s));
}

void TestMezoAzon::malformedLineNamed_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("reason");
    // The 0 in front of F is left out, which makes nine fields of ten.
    QTest::newRow("nine fields") << QByteArray("2665A,23953,a,S,11,2665A,1,F,0A0001E001A")
                                 << u"tíz vesszővel elválasztott mező helyett 9 mezőt tartalmaz"_s;
    // There is no quoting, so "a,b" counts as two fields and the line has eleven.
    QTest::newRow("a comma in a name") << QByteArray("2665A,23953,a,b,S,11,2665A,1,0,F,0A0001E001A")
                                       << u"tíz vesszővel elválasztott mező helyett 11 mezőt tartalmaz"_s;
    // The form must fit the year in the file name: 2565A is refused in MezoAzonMemo2026.
    QTest::newRow("another form") << QByteArray("2565A,23953,a,S,11,2565A,1,0,F,0A0001E001A")
                                  << u"a nyomtatvány („2565A”) nem ehhez a fájlhoz tartozik"_s;
    QTest::newRow("an id that is no number")
        << QByteArray("2665A,2395x,a,S,11,2665A,1,0,F,0A0001E001A") << u"a mezőazonosító („2395x”) nem szám"_s;
    QTest::newRow("no F") << QByteArray("2665A,23953,a,S,11,2665A,1,0,X,0A0001E001A") << u"a kilencedik mező nem „F”"_s;
    // The comma at the end still makes a tenth field, so the count is right and the check of the
    // code itself must catch the empty value.
    QTest::newRow("no code") << QByteArray("2665A,23953,a,S,11,2665A,1,0,F,")
                             << u"a mezőkód („”) üres vagy nem csak nagybetűket és számjegyeket tartalmaz"_s;
    // 23954 is taken by the valid row that malformedLineNamed() writes ahead of this line, so the
    // two must keep the same id.
    QTest::newRow("an id twice") << QByteArray("2665A,23954,a,S,11,2665A,1,0,F,0A0001E003A")
                                 << u"a(z) 23954 mezőazonosító már szerepelt egy korábbi sorban"_s;
}

void TestMezoAzon::malformedLineNamed()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"MezoAzonMemo2026.txt"_s);
    // The tested line is the fourth because the comment and the blank line count too, which keeps
    // the reported number equal to the one an editor shows. The valid row has its six middle
    // fields empty, so those are not checked for content.
    write(path, "# 2665A\n2665A,23954,,,,,,,F,0A0001E002A\n\n" + line + "\n");
    MezoTerkep t;
    QString hiba;
    QVERIFY(!MezoTerkepOlvasas(dir.path(), u"MezoAzonMemo2026"_s, t, hiba));
    QCOMPARE(hiba, u"Az ÁNYK mezőazonosítókat tartalmazó fájl ("_s + path + u") 4. sora hibás: "_s + reason + u'!');
    // The valid row read before the bad line must not remain, or a caller could look ids up in
    // half a map.
    QVERIFY(t.sorok.isEmpty());
}

void TestMezoAzon::missingFileNamed()
{
    QTemporaryDir dir;
    MezoTerkep t;
    QString hiba;
    // The folder exists but is empty, so only the file is lacking; the message must hold its full
    // path, with .txt added to the map name.
    QVERIFY(!MezoTerkepOlvasas(dir.path(), u"MezoAzonMemo2019"_s, t, hiba));
    QCOMPARE(hiba,
             u"Az ÁNYK mezőazonosítókat tartalmazó fájl ("_s + dir.filePath(u"MezoAzonMemo2019.txt"_s)
                 + u") nem olvasható!"_s);
}

QTEST_GUILESS_MAIN(TestMezoAzon)
#include "tst_mezoazon.moc"
