/*
 * Checks the steps from text to a saved XML file: turning characters into Windows-1250 or UTF-8
 * bytes, collecting elements as lines in XmlSorIro, and writing the bytes with FajlMentes. The
 * character tests run from tables, while the line test builds one small document and compares it
 * byte for byte. The saving test works in a temporary folder, and its steps depend on each other:
 * the last check counts on the file saved at the start being the only one there.
 */
#include "feladasfajl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

class TestFeladasFajl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windows1250_data();
    void windows1250();
    void xmlText_data();
    void xmlText();
    void linesWithTheirBlanks();
    void saveLeavesAWholeFileOrNone();
};

void TestFeladasFajl::windows1250_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Index of the first character that cannot be encoded, or -1 when all can. Rows with an index
    // leave the bytes empty, because the output is not compared after a failure.
    QTest::addColumn<int>("firstBad");

    // The expected bytes are escapes, so they do not depend on the encoding of this source file;
    // in Windows-1250 ű is 0xFB and ő is 0xF5.
    QTest::newRow("Hungarian letters") << u"árvíztűrő ÜTVEFÚRÓGÉP"_s
                                       << QByteArray("\xe1rv\xedzt\xfbr\xf5 \xdcTVEF\xdaR\xd3G\xc9P") << -1;
    QTest::newRow("euro, dash, quotes") << u"€ – „x”"_s << QByteArray("\x80 \x96 \x84x\x94") << -1;
    // Positions count from 0: a and b pass, and the third character fails at 2.
    QTest::newRow("a character it lacks") << u"ab中c"_s << QByteArray() << 2;
    // Windows-1250 has no character at 0x81, so U+0081 must be refused and not slip through as
    // that byte.
    QTest::newRow("an unassigned byte's control character") << u"a\u0081"_s << QByteArray() << 1;
}

void TestFeladasFajl::windows1250()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, firstBad);

    QByteArray out;
    qsizetype bad = -1;
    QCOMPARE(Windows1250(text, out, &bad), firstBad < 0);
    if (firstBad < 0) {
        QCOMPARE(out, bytes);
    } else {
        QCOMPARE(int(bad), firstBad);
    }
}

void TestFeladasFajl::xmlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("windows1250");
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("the five escapes") << u"A&B <c> 'd' \"e\""_s
                                      << QByteArray("A&amp;B &lt;c&gt; &apos;d&apos; &quot;e&quot;")
                                      << QByteArray("A&amp;B &lt;c&gt; &apos;d&apos; &quot;e&quot;");
    QTest::newRow("accented letters") << u"Ő ű"_s << QByteArray("\xd5 \xfb") << QByteArray("\xc5\x90 \xc5\xb1");
    // A character the code page lacks becomes a hexadecimal reference: ō is U+014D, so &#x14D;.
    // UTF-8 can hold it and writes its bytes directly.
    QTest::newRow("outside the code page")
        << u"Zhōng 中"_s << QByteArray("Zh&#x14D;ng &#x4E2D;") << QByteArray("Zh\xc5\x8dng \xe4\xb8\xad");
    // QString stores this character as two 16-bit units, but it must give one reference, not one
    // for each half. The UTF-8 literal is split before b, which would otherwise be read as another
    // digit of the \x80 escape.
    QTest::newRow("a character beyond 16 bits") << u"a😀b"_s << QByteArray("a&#x1F600;b")
                                                << QByteArray("a\xf0\x9f\x98\x80"
                                                              "b");
    // These go out as references because an XML parser turns a raw CR LF into a single LF, and in
    // attributes turns tabs and line breaks into blanks.
    QTest::newRow("tab and line breaks kept")
        << u"a\tb\r\nc"_s << QByteArray("a&#x9;b&#xD;&#xA;c") << QByteArray("a&#x9;b&#xD;&#xA;c");
    // XML 1.0 forbids these characters even as references, so each becomes one question mark. The
    // lone surrogate is appended as a QChar because a string literal cannot contain it.
    QTest::newRow("what XML cannot hold")
        << u"a\u0001b\uFFFF"_s + QChar(0xD800) << QByteArray("a?b??") << QByteArray("a?b??");
}

void TestFeladasFajl::xmlText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, windows1250);
    QFETCH(QByteArray, utf8);

    QCOMPARE(XmlSzoveg(text, XmlKodlap::Windows1250), windows1250);
    QCOMPARE(XmlSzoveg(text, XmlKodlap::Utf8), utf8);
}

void TestFeladasFajl::linesWithTheirBlanks()
{
    XmlSorIro x(XmlKodlap::Windows1250);
    x.deklaracio();
    x.nyit(0, u"nyomtatvanyok"_s, {{u"xmlns"_s, u"urn:x"_s}});
    x.nyit(2, u"adozo"_s);
    x.elem(4, u"nev"_s, u"Kovács & Társa"_s);
    // elem() returns the index of its line, kept so that the value can be filled in later. Here it
    // is 4: the declaration is 0, the two opening tags are 1 and 2, and nev is 3.
    const int ures = x.elem(4, u"adoazonosito"_s, QString());
    x.elem(4, u"mezo"_s, u"ő"_s, {{u"eazon"_s, u"0A0001C001A"_s}});
    x.zar(2, u"adozo"_s);
    XmlSorIro masik(XmlKodlap::Windows1250);
    masik.elem(2, u"x"_s, u"1"_s);
    x.hozzafuz(masik);
    x.zar(0, u"nyomtatvanyok"_s);
    // Ten digits take the place of an empty value, so the bytes of the later lines move by ten
    // while their indexes must stay the same.
    x.elemCsere(ures, 4, u"adoazonosito"_s, u"8123456789"_s);

    QCOMPARE(x.bajtok(),
             QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
                        "<nyomtatvanyok xmlns=\"urn:x\">\r\n"
                        "  <adozo>\r\n"
                        "    <nev>Kov\xe1"
                        "cs &amp; T\xe1rsa</nev>\r\n"
                        "    <adoazonosito>8123456789</adoazonosito>\r\n"
                        "    <mezo eazon=\"0A0001C001A\">\xf5</mezo>\r\n"
                        "  </adozo>\r\n"
                        "  <x>1</x>\r\n"
                        "</nyomtatvanyok>\r\n"));
    // The lines after the replaced one are still found by their index.
    QCOMPARE(x.sorokSzama(), 9);
    QCOMPARE(x.sor(ures), QByteArray("    <adoazonosito>8123456789</adoazonosito>"));
    QCOMPARE(x.sor(7), QByteArray("  <x>1</x>"));
    QCOMPARE(x.sor(8), QByteArray("</nyomtatvanyok>"));

    XmlSorIro u(XmlKodlap::Utf8);
    u.deklaracio();
    // An empty value must give an opening and a closing tag, not the short form <a/>.
    u.elem(0, u"a"_s, QString());
    QCOMPARE(u.bajtok(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a></a>\r\n"));
}

void TestFeladasFajl::saveLeavesAWholeFileOrNone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bevallas.xml"_s);
    QVERIFY(FajlMentes(path, "elso"));
    QString hiba;
    // Saving over an existing file must replace its content; appending would leave elsomasodik.
    QVERIFY(FajlMentes(path, "masodik", &hiba));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("masodik"));
    f.close();

    // A folder that does not exist, and a target that is a folder: nothing is made.
    const QString nincs = dir.filePath(u"nincs/bevallas.xml"_s);
    QVERIFY(!FajlMentes(nincs, "x", &hiba));
    QVERIFY(!hiba.isEmpty());
    QVERIFY(!QFile::exists(nincs));
    QVERIFY(QDir(dir.path()).mkdir(u"mappa.xml"_s));
    // The error text may be left out; the return value alone then reports the failure.
    QVERIFY(!FajlMentes(dir.filePath(u"mappa.xml"_s), "x"));
    QVERIFY(QFileInfo(dir.filePath(u"mappa.xml"_s)).isDir());
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"bevallas.xml"_s});
}

QTEST_GUILESS_MAIN(TestFeladasFajl)
#include "tst_feladasfajl.moc"
