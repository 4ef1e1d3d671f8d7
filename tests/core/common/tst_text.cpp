/*
 * Compares the text helpers of namespace common with fixed expected results. Where many inputs
 * share one check, a slot ending in _data fills a table, and Qt Test calls the slot of the same
 * name once for each row, which fetches its values by column name. The other slots compare
 * directly. No state passes between slots, so each can run alone.
 */
#include "common/text.h"

#include <QObject>
#include <QTest>
#include <QTextCodec>

using namespace Qt::Literals::StringLiterals;

class TestCommonText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutting();
    void fajlnevTisztitas();
    void ekezetMentesites_data();
    void ekezetMentesites();
    void verzioBuildSzam_data();
    void verzioBuildSzam();
    void kovetkezoOszlopBetu_data();
    void kovetkezoOszlopBetu();
    void xmlUtf8Kodolas_data();
    void xmlUtf8Kodolas();
    void xmlRoundTrip();
    void xmlUtf8Dekodolas_data();
    void xmlUtf8Dekodolas();
    void szavakNagybetusitese_data();
    void szavakNagybetusitese();
    void small();
};

void TestCommonText::cutting()
{
    // Only the first separator counts, so a|b|c splits into "a" and "b|c". Without a separator the
    // two functions differ: KarakterUtan returns the whole text, KarakterElott an empty one.
    QCOMPARE(common::KarakterUtan(u"a|b|c"_s, u'|'), u"b|c"_s);
    QCOMPARE(common::KarakterUtan(u"abc"_s, u'|'), u"abc"_s);
    QCOMPARE(common::KarakterElott(u"a|b|c"_s, u'|'), u"a"_s);
    QCOMPARE(common::KarakterElott(u"abc"_s, u'|'), QString());
    QCOMPARE(common::UtolsoKarakterNelkul(u"abc"_s), u"ab"_s);
    QCOMPARE(common::UtolsoKarakterNelkul(QString()), QString());
    // The result counts from 1: the last dot of a.b.c has index 3, which gives 4. That leaves 0
    // free to mean "not found".
    QCOMPARE(common::UtolsoElofordulas(u'.', u"a.b.c"_s), 4);
    QCOMPARE(common::UtolsoElofordulas(u'.', u"abc"_s), 0);
    QCOMPARE(common::KotojelTorles(u"12345678-2-42"_s), u"12345678242"_s);
    // A pair in either order, \r\n or \n\r, becomes one blank, just as a single \n or \r does.
    QCOMPARE(common::SortoresNelkul(u"a\r\nb\n\rc\nd\re"_s), u"a b c d e"_s);
    // The closing separator stays in the path, so a file name can be appended directly. A bare
    // file name gives an empty path.
    QCOMPARE(common::FajlUtvonal(u"/opt/kv/irsz.dat"_s), u"/opt/kv/"_s);
    QCOMPARE(common::FajlUtvonal(u"C:\\kv\\irsz.dat"_s), u"C:\\kv\\"_s);
    QCOMPARE(common::FajlUtvonal(u"irsz.dat"_s), QString());
}

void TestCommonText::fajlnevTisztitas()
{
    // The nine printable signs each become an underscore, while the tab and the control character
    // 0x1F vanish, hence "jkl" at the end. The l ends the \x1F escape because it is no hex digit;
    // a letter from a to f there would be read as part of it.
    QCOMPARE(common::FajlnevTisztitas(u"a\"b\\c/d|e>f<g:h*i?j\tk\x1Fl"_s), u"a_b_c_d_e_f_g_h_i_jkl"_s);
    QCOMPARE(common::FajlnevTisztitas(u"Árvíztűrő Kft."_s), u"Árvíztűrő Kft."_s);
}

void TestCommonText::ekezetMentesites_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("upperCase");
    QTest::addColumn<bool>("keepLetters");
    QTest::addColumn<bool>("noFolding");
    QTest::addColumn<bool>("keepDigits");
    QTest::addColumn<QString>("result");

    const QString accented = u"á é í ó ö ő ú ü ű Á É Í Ó Ö Ő Ú Ü Ű"_s;
    QTest::newRow("letters only") << accented << false << true << false << false << u"aeiooouuuAEIOOOUUU"_s;
    QTest::newRow("upper case") << accented << true << true << false << false << u"AEIOOOUUUAEIOOOUUU"_s;
    // With noFolding set, accented letters are not turned into plain ones and then fail the letter
    // test, so "Ár1ő" keeps only r and 1.
    QTest::newRow("no folding drops the accented letters") << u"Ár1ő"_s << false << true << true << true << u"r1"_s;
    QTest::newRow("digits only") << u"HU 1234-5678"_s << false << false << false << true << u"12345678"_s;
    QTest::newRow("neither flag") << u"abc123"_s << false << false << false << false << QString();
}

void TestCommonText::ekezetMentesites()
{
    QFETCH(QString, text);
    QFETCH(bool, upperCase);
    QFETCH(bool, keepLetters);
    QFETCH(bool, noFolding);
    QFETCH(bool, keepDigits);
    QFETCH(QString, result);
    QCOMPARE(common::EkezetMentesites(text, upperCase, keepLetters, noFolding, keepDigits), result);
}

void TestCommonText::verzioBuildSzam_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("build");
    QTest::newRow("four numbers") << u"2.6.0.147"_s << 147;
    QTest::newRow("not a number") << u"2.6.0.x"_s << 0;
    QTest::newRow("empty") << QString() << 0;
    // The number is read from the text after the last dot. Nothing follows it here, and text that
    // is empty or not numeric gives 0 as well.
    QTest::newRow("trailing dot") << u"2.6."_s << 0;
    QTest::newRow("no dot") << u"70"_s << 70;
}

void TestCommonText::verzioBuildSzam()
{
    QFETCH(QString, version);
    QFETCH(int, build);
    QCOMPARE(common::VerzioBuildSzam(version), build);
}

void TestCommonText::kovetkezoOszlopBetu_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << QString() << u"A"_s;
    QTest::newRow("A") << u"A"_s << u"B"_s;
    // The letters count without a zero digit: Z wraps to A and carries to the left, so AZ becomes
    // BA. A carry out of the first letter adds one, so Z gives AA and ZZ gives AAA.
    QTest::newRow("Z") << u"Z"_s << u"AA"_s;
    QTest::newRow("AZ") << u"AZ"_s << u"BA"_s;
    QTest::newRow("AB") << u"AB"_s << u"AC"_s;
    QTest::newRow("ZZ goes on") << u"ZZ"_s << u"AAA"_s;
}

void TestCommonText::kovetkezoOszlopBetu()
{
    QFETCH(QString, column);
    QFETCH(QString, next);
    QCOMPARE(common::KovetkezoOszlopBetu(column), next);
}

void TestCommonText::xmlUtf8Kodolas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ő") << u"ő"_s << QByteArray("\xC5\x91");
    QTest::newRow("euro") << u"€"_s << QByteArray("\xE2\x82\xAC");
    QTest::newRow("unassigned byte 129") << QString(QChar(0x81)) << QByteArray("?");
    // CR and TAB are replaced by a question mark, but LF passes unchanged.
    QTest::newRow("CR LF") << u"\r\n"_s << QByteArray("?\n");
    QTest::newRow("TAB") << u"a\tb"_s << QByteArray("a?b");
    QTest::newRow("entities") << u"<a & 'b'> \"c\""_s << QByteArray("&lt;a &amp; &apos;b&apos;&gt; &quot;c&quot;");
    // The check mark could be written in UTF-8, yet it is replaced because Windows-1250 has no
    // such character.
    QTest::newRow("outside the code page") << u"a✓b"_s << QByteArray("a?b");
}

void TestCommonText::xmlUtf8Kodolas()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(common::XmlUtf8Kodolas(text), bytes);
}

void TestCommonText::xmlRoundTrip()
{
    // Every character of the Windows-1250 code page that is no control character.
    QByteArray bytes;
    for (int b = 32; b < 256; ++b) {
        // These five byte values have no character assigned in Windows-1250.
        if (b != 129 && b != 131 && b != 136 && b != 144 && b != 152) {
            bytes += char(b);
        }
    }
    const QString all = QTextCodec::codecForName("windows-1250")->toUnicode(bytes) + u"\n"_s;
    // 32 to 255 are 224 values; less the five skipped ones and plus the appended line feed that
    // makes 220.
    QCOMPARE(all.size(), 220);
    QCOMPARE(common::XmlUtf8Dekodolas(common::XmlUtf8Kodolas(all)), all);
}

void TestCommonText::xmlUtf8Dekodolas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Each escape may be undone only once. If &amp; were resolved before the others, the next
    // row's "&amp;lt;" would end as "<" instead of "&lt;".
    QTest::newRow("escaped ampersand before amp;") << QByteArray("&amp;amp;") << u"&amp;"_s;
    QTest::newRow("escaped ampersand before lt;") << QByteArray("&amp;lt;") << u"&lt;"_s;
    QTest::newRow("UTF-8") << QByteArray("\xC5\x91\xE2\x82\xAC") << u"ő€"_s;
    QTest::newRow("a byte that is no UTF-8 is read as Windows-1250") << QByteArray("\xF5 x") << u"ő x"_s;
}

void TestCommonText::xmlUtf8Dekodolas()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(common::XmlUtf8Dekodolas(bytes), text);
}

void TestCommonText::szavakNagybetusitese_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("one word") << u"kovács"_s << u"Kovács"_s;
    QTest::newRow("accented first letters") << u"őri ügyvédi iroda"_s << u"Őri Ügyvédi Iroda"_s;
    QTest::newRow("rest stays as typed") << u"mINTA kft"_s << u"MINTA Kft"_s;
    // Only a blank starts a word: after a hyphen, a dot or a tab the letter stays small.
    QTest::newRow("other separators") << u"kis-nagy bt.kft\tx"_s << u"Kis-nagy Bt.kft\tx"_s;
    QTest::newRow("blanks kept, not trimmed") << u" két  szó "_s << u" Két  Szó "_s;
    // The character after the blank is the apostrophe, so the letter a behind it stays small.
    QTest::newRow("digits and signs unchanged") << u"1. számú 'a' bolt"_s << u"1. Számú 'a' Bolt"_s;
}

void TestCommonText::szavakNagybetusitese()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(common::SzavakNagybetusitese(text), expected);
}

void TestCommonText::small()
{
    QCOMPARE(common::ExcelIgazitas(Qt::AlignHCenter), -4108);
    // The vertical flag must not keep the horizontal one from being recognised.
    QCOMPARE(common::ExcelIgazitas(Qt::AlignRight | Qt::AlignVCenter), -4152);
    QCOMPARE(common::ExcelIgazitas(Qt::AlignLeft), -4131);
    QCOMPARE(common::LogikaiSzoveg(true), u"1"_s);
    QCOMPARE(common::LogikaiSzoveg(false), u"0"_s);
    QCOMPARE(common::NyomtatvanyAzonosito(u"2024"_s, u"65"_s), u"2465"_s);
    QCOMPARE(common::SzamlaTipusNev(u"K"_s, false), u"kimenő"_s);
    QCOMPARE(common::SzamlaTipusNev(u"B"_s, true), u"Bejövő"_s);
    // An unknown type is named like B; the flag true goes with the capital first letter.
    QCOMPARE(common::SzamlaTipusNev(u"X"_s, false), u"bejövő"_s);
    QObject form;
    // The children are declared after their parent, so they are destroyed first and leave its
    // child list. In the other order the parent would delete objects on the stack.
    QObject a(&form);
    a.setObjectName(u"EditAdoszam"_s);
    QObject b(&form);
    b.setObjectName(u"EditNev"_s);
    // The index counts from 0 in order of creation, and letter case in the name is ignored.
    QCOMPARE(common::KomponensIndex(&form, u"editnev"_s), 1);
    QCOMPARE(common::KomponensIndex(&form, u"Nincs"_s), -1);
}

QTEST_GUILESS_MAIN(TestCommonText)
#include "tst_text.moc"
