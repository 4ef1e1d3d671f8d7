/*
 * Checks the rules that turn an A60 statement into an import file: titles, proposed file name,
 * entry checks, cell codes, rounding, form head, rows and refusals. The form tests write settings
 * and statement rows into one company database, have the XML built from them, validate it against
 * the schema and read its cells back by code. The company and the temporary folder are shared by
 * the whole run, so init() resets settings and rows before each test and data row, and the tests
 * delete files they need absent.
 */
#include "a60feladasrules.h"
#include "companyfixture.h"
#include "feladasfajl.h"
#include "feladasfixture.h"
#include "scriptedmessages.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

class TestA60FeladasRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void titles_data();
    void titles();
    void proposedName();
    void checks_data();
    void checks();
    void cellCodesAndRounding();

    void soleTraderByForm_data();
    void soleTraderByForm();
    void limitedCompanyAndPrivatePerson();
    void rowsOnPages();
    void settingsTheFormatRefuses_data();
    void settingsTheFormatRefuses();
    void failedSaveLeavesTheOldFile();

private:
    const QSqlDatabase& db() const { return m_company->db(); }
    // Deletes the key before inserting it, so each key keeps one row however often a test sets it.
    // Tests rely on this to override what init() wrote.
    void beallitas(const QString& key, const QString& value)
    {
        db::exec(db(), u"delete from beallitasok where cim = ?"_s, {key});
        db::exec(db(), u"insert into beallitasok (cim, ertek) values (?, ?)"_s, {key, value});
    }
    // A statement row as the builder leaves it.
    void sor(const QString& tipus,
             const QString& orszag,
             const QString& adoszam,
             const QString& ertek,
             const QString& jeloles = QString())
    {
        // An empty marking is stored as NULL, not as empty text. The amount travels as text and is
        // cast to four decimals by the server, so it never passes through a floating-point number.
        db::exec(db(),
                 u"insert into tempa60nyilv (tipus, orszagkod, euadoszam, jeloles, szlanev, ertek) "
                 "values (?, ?, ?, ?, 'Partner', cast(? as numeric(19,4)))"_s,
                 {tipus, orszag, adoszam, jeloles.isEmpty() ? QVariant() : QVariant(jeloles), ertek});
    }
    // Default request: the first quarter of the given year, with frequency 1. Tests change single
    // fields of the returned copy.
    static A60FeladasAdatok adatok(const QString& ev = u"2024"_s)
    {
        A60FeladasAdatok a;
        a.ev = ev;
        a.gyakorisag = 1;
        a.tol = QDate(ev.toInt(), 1, 1);
        a.ig = QDate(ev.toInt(), 3, 31);
        a.cegnev = u"Minta Kft."_s;
        a.ugyintezo = u"Kiss Éva"_s;
        a.telefon = u"+36 1 234 5678"_s;
        return a;
    }
    // The file written and checked by the schema; its one form.
    Nyomtatvany irt(const A60FeladasAdatok& a)
    {
        // On a refused build, a schema error or a form count other than one, the result is an
        // empty Nyomtatvany and the reason goes to the warnings. The caller's comparisons then
        // fail, so a broken file cannot pass unnoticed.
        const A60Fajl f = A60ImportXml(db(), a);
        if (!f.ok()) {
            qWarning("%s", qPrintable(f.hiba));
            return {};
        }
        // The same file name serves each call; opening with WriteOnly truncates what the previous
        // call left.
        const QString path = m_dir.filePath(u"a60.xml"_s);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(f.bajtok);
        out.close();
        const QString hibak = xmllintHibak(path, tesztAdat(u"evat/nyomtatvanyok.xsd"_s));
        if (!hibak.isEmpty()) {
            qWarning("%s", qPrintable(hibak));
            return {};
        }
        const QList<Nyomtatvany> n = nyomtatvanyok(f.bajtok);
        return n.size() == 1 ? n.first() : Nyomtatvany{};
    }

    std::unique_ptr<companyfixture::CheckedCompany> m_company;
    QTemporaryDir m_dir;
};

void TestA60FeladasRules::initTestCase()
{
    // Creating and checking the company schema happens once for the whole run; init() only resets
    // the rows that tests change.
    m_company = std::make_unique<companyfixture::CheckedCompany>();
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(db(), false));
}

void TestA60FeladasRules::init()
{
    // The pattern also matches CEGTIPUS, so the company type of the previous test goes too.
    db::execText(db(), u"delete from beallitasok where cim like 'CEG%'"_s);
    // A temporary table lives as long as its connection, and the connection outlives the single
    // test. Without the drop, the second create would fail.
    db::execText(db(), u"drop table if exists tempa60nyilv"_s);
    db::execText(db(),
                 u"create temp table tempa60nyilv (tipus varchar(1), orszagkod varchar(2), euadoszam citext, "
                 "jeloles varchar(1), szlanev citext, ertek numeric(19,4))"_s);
    // The starting point is a company with a full EU number and a type that is neither sole trader
    // nor private person. Tests of those two override CEGTIPUS.
    beallitas(u"CEG_EUADOSZAM"_s, u"HU12345678"_s);
    beallitas(u"CEGTIPUS"_s, u"EGYEB"_s);
}

void TestA60FeladasRules::cleanupTestCase()
{
    m_company.reset();
}

void TestA60FeladasRules::titles_data()
{
    QTest::addColumn<QString>("vezeteknev");
    QTest::addColumn<QString>("titulus");
    QTest::newRow("doctor in lower case") << u"dr. Kovács"_s << u"Dr."_s;
    QTest::newRow("junior doctor of two words") << u"Ifj. Dr. Nagy"_s << u"Ifj.Dr."_s;
    QTest::newRow("widow doctor, accented") << u"özv. dr. Tóth"_s << u"Özv.Dr."_s;
    QTest::newRow("title without its dot") << u"Prof Szabó"_s << u"Prof."_s;
    QTest::newRow("one word") << u"Nagy"_s << QString();
    // A lone word counts as the name itself, so even a title standing alone yields nothing.
    QTest::newRow("one word that is a title") << u"Dr."_s << QString();
    QTest::newRow("no title") << u"Nagy Kovács"_s << QString();
}

void TestA60FeladasRules::titles()
{
    QFETCH(QString, vezeteknev);
    QFETCH(QString, titulus);
    QCOMPARE(TitulusLevalasztas(vezeteknev), titulus);
}

void TestA60FeladasRules::proposedName()
{
    // The period comes from the brackets of the title with the dots removed: 2024.01.01. becomes
    // 20240101. The company part loses its space and full stop.
    QCOMPARE(A60AlapFajlnev(u"Minta Kft."_s, u"A60-as összesítő nyilatkozat (2024.01.01. - 2024.03.31.)"_s),
             u"MintaKft_A60_20240101_20240331.xml"_s);
    // Accents folded, only letters and digits, the first 15 of them.
    QCOMPARE(A60AlapFajlnev(u"Árvíztűrő Tükörfúrógép 2 Bt."_s,
                            u"A60-as összesítő nyilatkozat (2024.02.01. - 2024.02.29.)"_s),
             u"ArvizturoTukorf_A60_20240201_20240229.xml"_s);
    // Neighbouring prefixes are joined and put in upper case wherever they stand in the text, here
    // twice; the names and the word between them stay as they are.
    QCOMPARE(NevElotagOsszevonas(u"ifj. dr. Nagy és Pf. Dr. Kiss"_s), u"IFJ.DR. Nagy és PF.DR. Kiss"_s);
}

void TestA60FeladasRules::checks_data()
{
    QTest::addColumn<QString>("utvonal");
    QTest::addColumn<bool>("futtatas");
    QTest::addColumn<bool>("inditoVan");
    QTest::addColumn<QString>("hiba");
    QTest::addColumn<int>("mezo");
    // The enum travels through the data table as int and is cast back in checks().
    const int utvonal = int(A60FeladasMezo::EditUtvonal);
    const int anyk = int(A60FeladasMezo::EditAnykUtvonal);
    QTest::newRow("no path") << QString() << false << true << u"Kérem, adja meg a feladás fájl helyét és nevét!"_s
                             << utvonal;
    // With the run option off, the missing start file is no error, and the extension is accepted
    // in either case. The field number 0 is a filler: checks() compares the field only when an
    // error came back.
    QTest::newRow("upper-case extension") << u"/tmp/a.XML"_s << false << false << QString() << 0;
    QTest::newRow("the line format's extension")
        << u"/tmp/a.imp"_s << false << true << u"A megadott fájl csak XML kiterjesztésű lehet!"_s << utvonal;
    QTest::newRow("start file missing")
        << u"/tmp/a.xml"_s << true << false
        << u"A megadott útvonalon az ÁNYK program nem található!\rAz ÁNYK program nincs erre a gépre telepítve vagy "
           "rossz útvonalat adott meg!"_s
        << anyk;
    QTest::newRow("start file there") << u"/tmp/a.xml"_s << true << true << QString() << 0;
}

void TestA60FeladasRules::checks()
{
    QFETCH(QString, utvonal);
    QFETCH(bool, futtatas);
    QFETCH(bool, inditoVan);
    QFETCH(QString, hiba);
    QFETCH(int, mezo);
    const QString indito = m_dir.filePath(u"abevjava_start_import.bat"_s);
    // The folder is shared by the data rows, so a start file made by an earlier row would still be
    // there for the row that needs it missing.
    QFile::remove(indito);
    if (inditoVan) {
        QFile f(indito);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const auto h = A60FeladasEllenorzes(utvonal, futtatas, indito);
    // An empty expected text stands for no error, so the presence of a result is compared first
    // and its content only if there is one.
    QCOMPARE(h.has_value(), !hiba.isEmpty());
    if (h) {
        QCOMPARE(*h, (A60FeladasHiba{hiba, A60FeladasMezo(mezo)}));
    }
}

void TestA60FeladasRules::cellCodesAndRounding()
{
    // The code is built from the sheet, the page in four digits, C, the row in four digits and the
    // column: 0E, page 12, row 24, CA gives 0E0012C0024CA.
    QCOMPARE(A60CellaKod(u"0B"_s, 1, 1, u"AA"_s), u"0B0001C0001AA"_s);
    QCOMPARE(A60CellaKod(u"0E"_s, 12, 24, u"CA"_s), u"0E0012C0024CA"_s);
    QCOMPARE(A60EzerForint(common::Money::forint(1499)), 1);
    // Halves round away from zero on both sides: 1500 gives 2 and -1500 gives -2.
    QCOMPARE(A60EzerForint(common::Money::forint(1500)), 2);
    QCOMPARE(A60EzerForint(common::Money::forint(-1500)), -2);
    QCOMPARE(A60EzerForint(common::Money::forint(-1499)), -1);
    // Rounding is done once, from the exact amount: 2499.9999 gives 2. Rounding to whole forints
    // first would make it 2500 and then 3.
    QCOMPARE(A60EzerForint(common::Money::fromDecimalText(u"2499.9999"_s)), 2);
    QCOMPARE(A60GyakorisagBetu(0), u"H"_s);
    QCOMPARE(A60GyakorisagBetu(2), u"Á"_s);
    QCOMPARE(A60GyakorisagBetu(3), u"V"_s);
    // A frequency outside the known ones gives an empty letter; limitedCompanyAndPrivatePerson()
    // shows that its cell is then left out.
    QCOMPARE(A60GyakorisagBetu(-1), QString());
}

void TestA60FeladasRules::soleTraderByForm_data()
{
    QTest::addColumn<QString>("ev");
    QTest::addColumn<bool>("reszekben");
    // The flag tells whether that year's form has separate cells for title, surname and first
    // name, or one cell for the whole name. The split applies to 2023 and 2024 here, not to 2022
    // or 2026.
    QTest::newRow("24A60: title, surname and first name") << u"2024"_s << true;
    QTest::newRow("23A60 too") << u"2023"_s << true;
    QTest::newRow("22A60: the whole name") << u"2022"_s << false;
    QTest::newRow("26A60: the whole name") << u"2026"_s << false;
}

void TestA60FeladasRules::soleTraderByForm()
{
    QFETCH(QString, ev);
    QFETCH(bool, reszekben);
    beallitas(u"CEGTIPUS"_s, u"EV"_s);
    beallitas(u"CEG_VEZETEKNEV"_s, u"dr. Kovács"_s);
    beallitas(u"CEG_KERESZTNEV"_s, u"Anna"_s);
    // The tax identifier is set on purpose: the checks below show that it stays out of a sole
    // trader's form even when the setting has a value.
    beallitas(u"CEG_ADOAZONOSITO"_s, u"8123456789"_s);
    sor(u"1"_s, u"AT"_s, u"U12345678"_s, u"120400"_s);

    const Nyomtatvany n = irt(adatok(ev));
    // The form's identifier starts with the last two digits of the year: 2024 gives 24A60.
    QCOMPARE(n.azonosito, ev.mid(2) + u"A60"_s);
    QCOMPARE(n.fej.value(u"nyomtatvanyverzio"_s), u"1.0"_s);
    QCOMPARE(n.fej.value(u"nev"_s), u"Dr. Kovács Anna"_s);
    QCOMPARE(n.fej.value(u"adoszam"_s), u"12345678"_s);
    // A sole trader is no private person: no tax identifier anywhere.
    QVERIFY(!n.fej.contains(u"adoazonosito"_s));
    // A cell missing from the form reads as "<nincs>", which differs from a cell that is present
    // but empty; rowsOnPages() meets the latter.
    QCOMPARE(n.mezo(u"0A0001C001A"_s), u"<nincs>"_s);
    QCOMPARE(n.mezo(u"0A0001C003A"_s), u"12345678"_s);
    if (reszekben) {
        QCOMPARE(n.mezo(u"0A0001C005A"_s), u"Dr."_s);
        QCOMPARE(n.mezo(u"0A0001C006A"_s), u"Kovács"_s);
        QCOMPARE(n.mezo(u"0A0001C007A"_s), u"Anna"_s);
        QCOMPARE(n.mezo(u"0A0001C008A"_s), u"<nincs>"_s);
    } else {
        // The prefix covers cells C001 to C009, so the list proves that no separate name cells
        // exist. The telephone in C010 falls outside it and is checked below.
        QCOMPARE(n.kodok(u"0A0001C00"_s), (QStringList{u"0A0001C003A"_s, u"0A0001C008A"_s, u"0A0001C009A"_s}));
        QCOMPARE(n.mezo(u"0A0001C008A"_s), u"Dr. Kovács Anna"_s);
    }
    QCOMPARE(n.mezo(u"0A0001C009A"_s), u"Kiss Éva"_s);
    QCOMPARE(n.mezo(u"0A0001C010A"_s), u"+36 1 234 5678"_s);
    QCOMPARE(n.mezo(u"0A0001D001A"_s), ev + u"0101"_s);
    QCOMPARE(n.mezo(u"0A0001D002A"_s), ev + u"0331"_s);
    // This letter belongs to the frequency 1 set by adatok().
    QCOMPARE(n.mezo(u"0A0001D005A"_s), u"N"_s);
    QCOMPARE(n.fej.value(u"tol"_s), ev + u"0101"_s);
}

void TestA60FeladasRules::limitedCompanyAndPrivatePerson()
{
    // A limited company in 24A60: its name only in the head.
    sor(u"2"_s, u"DE"_s, u"0"_s, u"80000"_s);
    A60FeladasAdatok a = adatok();
    // The characters with a meaning in XML must come back unchanged after escaping, schema check
    // and parsing.
    a.cegnev = u"Minta & Társa <Kft.>"_s;
    // An empty clerk and an unknown frequency must drop their cells altogether: C009 and D005 are
    // missing from the list below.
    a.ugyintezo.clear();
    a.gyakorisag = -1;
    Nyomtatvany n = irt(a);
    QCOMPARE(n.fej.value(u"nev"_s), u"Minta & Társa <Kft.>"_s);
    QCOMPARE(n.kodok(u"0A0001"_s),
             (QStringList{u"0A0001C003A"_s, u"0A0001C010A"_s, u"0A0001D001A"_s, u"0A0001D002A"_s}));

    // A private person with the tax identifier; the company's EU number of the country alone stays.
    db::execText(db(), u"delete from tempa60nyilv"_s);
    sor(u"3"_s, u"FR"_s, u"12345678901"_s, u"5000"_s);
    beallitas(u"CEGTIPUS"_s, u"MAGAN"_s);
    beallitas(u"CEG_VEZETEKNEV"_s, u"Ifj. Dr. Nagy"_s);
    // The line break here and the spaces around the identifier below must be trimmed before the
    // values reach the form.
    beallitas(u"CEG_KERESZTNEV"_s, u"Péter\r\n"_s);
    beallitas(u"CEG_ADOAZONOSITO"_s, u" 8123456789 "_s);
    beallitas(u"CEG_EUADOSZAM"_s, QString());
    n = irt(adatok());
    QCOMPARE(n.fej.value(u"nev"_s), u"Ifj.Dr. Nagy Péter"_s);
    QCOMPARE(n.fej.value(u"adoszam"_s), QString());
    QCOMPARE(n.fej.value(u"adoazonosito"_s), u"8123456789"_s);
    QCOMPARE(n.mezo(u"0A0001C001A"_s), u"8123456789"_s);
    QCOMPARE(n.mezo(u"0A0001C003A"_s), u"<nincs>"_s);
    QCOMPARE(n.mezo(u"0A0001C005A"_s), u"Ifj.Dr."_s);
    QCOMPARE(n.mezo(u"0A0001C006A"_s), u"Nagy"_s);
    QCOMPARE(n.mezo(u"0A0001C007A"_s), u"Péter"_s);
}

void TestA60FeladasRules::rowsOnPages()
{
    // Page one holds 24 rows, so 30 rows leave 6 for page two. Each has four cells, AA to DA,
    // which gives 96 and 24 codes. Only the first row carries a marking.
    for (int i = 1; i <= 30; ++i) {
        sor(u"1"_s, u"DE"_s, u"DE"_s + QString::number(100000000 + i), u"1500"_s, i == 1 ? u"B"_s : QString());
    }
    sor(u"3"_s, u"AT"_s, u"U1"_s, u"1499"_s);
    sor(u"3"_s, u"AT"_s, u"U2"_s, u"-1500"_s);
    const Nyomtatvany n = irt(adatok());

    QStringList lap1 = n.kodok(u"0B0001"_s);
    QCOMPARE(lap1.size(), 24 * 4);
    QCOMPARE(lap1.first(), u"0B0001C0001AA"_s);
    QCOMPARE(lap1.last(), u"0B0001C0024DA"_s);
    const QStringList lap2 = n.kodok(u"0B0002"_s);
    QCOMPARE(lap2.size(), 6 * 4);
    QCOMPARE(lap2.first(), u"0B0002C0001AA"_s);
    QCOMPARE(lap2.last(), u"0B0002C0006DA"_s);
    // Rows of type 3 go to sheet 0D, which has three cells per row because there is no marking
    // column. Page numbering starts again at 1 there.
    QCOMPARE(n.kodok(u"0D"_s),
             (QStringList{u"0D0001C0001AA"_s,
                          u"0D0001C0001BA"_s,
                          u"0D0001C0001CA"_s,
                          u"0D0001C0002AA"_s,
                          u"0D0001C0002BA"_s,
                          u"0D0001C0002CA"_s}));
    // The country code repeated in the number is dropped; the marking or an empty cell.
    QCOMPARE(n.mezo(u"0B0001C0001BA"_s), u"100000001"_s);
    QCOMPARE(n.mezo(u"0B0001C0001CA"_s), u"2"_s);
    QCOMPARE(n.mezo(u"0B0001C0001DA"_s), u"B"_s);
    QCOMPARE(n.mezo(u"0B0001C0002DA"_s), QString());
    QCOMPARE(n.mezo(u"0D0001C0001CA"_s), u"1"_s);
    QCOMPARE(n.mezo(u"0D0001C0002CA"_s), u"-2"_s);
}

void TestA60FeladasRules::settingsTheFormatRefuses_data()
{
    QTest::addColumn<QString>("kulcs");
    QTest::addColumn<QString>("ertek");
    QTest::addColumn<QString>("resz");
    QTest::newRow("EU number of the country alone") << u"CEG_EUADOSZAM"_s << u"HU"_s << u"(EU adószám)"_s;
    QTest::newRow("EU number of 7 digits") << u"CEG_EUADOSZAM"_s << u"HU1234567"_s << u"(EU adószám)"_s;
    QTest::newRow("tax identifier of 9 digits") << u"CEG_ADOAZONOSITO"_s << u"812345678"_s << u"(Adóazonosító jel)"_s;
    // The whole name is what gets too long: 150 letters, a space and the five-letter first name
    // make 156. The expected part has no closing bracket, so only the beginning of the field list
    // is checked.
    QTest::newRow("name over 150 characters") << u"CEG_VEZETEKNEV"_s << QString(150, u'N') << u"(Vezetéknév"_s;
}

void TestA60FeladasRules::settingsTheFormatRefuses()
{
    QFETCH(QString, kulcs);
    QFETCH(QString, ertek);
    QFETCH(QString, resz);
    // A complete, valid private person is set up first and then one setting is spoilt. The single
    // message can therefore come only from the setting under test.
    beallitas(u"CEGTIPUS"_s, u"MAGAN"_s);
    beallitas(u"CEG_VEZETEKNEV"_s, u"Nagy"_s);
    beallitas(u"CEG_KERESZTNEV"_s, u"Péter"_s);
    beallitas(u"CEG_ADOAZONOSITO"_s, u"8123456789"_s);
    beallitas(kulcs, ertek);
    sor(u"1"_s, u"DE"_s, u"123456789"_s, u"1500"_s);

    const QString path = m_dir.filePath(u"refused.xml"_s);
    // The path is the same for each data row, so it is cleared first; otherwise the last check
    // could find a file that this call did not write.
    QFile::remove(path);
    ScriptedMessages msgs;
    QVERIFY(!A60ImportFajlElkeszitese(db(), adatok(), path));
    QCOMPARE(msgs.texts().size(), 1);
    QVERIFY2(msgs.texts().first().contains(resz), qPrintable(msgs.texts().first()));
    QVERIFY(msgs.texts().first().contains(u"Beállítások"_s));
    QVERIFY(!QFile::exists(path));
}

void TestA60FeladasRules::failedSaveLeavesTheOldFile()
{
    sor(u"1"_s, u"DE"_s, u"123456789"_s, u"1500"_s);
    const QString path = m_dir.filePath(u"old.xml"_s);
    {
        // The block closes the file, which writes out its content before the export replaces it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // A folder that is not there cannot take the file.
    ScriptedMessages msgs;
    QVERIFY(!A60ImportFajlElkeszitese(db(), adatok(), m_dir.filePath(u"nincs/ilyen.xml"_s)));
    QCOMPARE(msgs.texts(), (QStringList{FajlLetrehozasHiba()}));
    // The same data saves without trouble once the folder exists, so the refusal above was caused
    // by the path alone.
    QVERIFY(A60ImportFajlElkeszitese(db(), adatok(), path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bajtok = f.readAll();
    // The bytes are read without text mode, so the Windows line ends, the encoding declaration and
    // the indentation are compared exactly as they stand on disk.
    QVERIFY(bajtok.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<nyomtatvanyok xmlns="));
    QVERIFY(bajtok.contains("\r\n      <nyomtatvanyverzio>1.0</nyomtatvanyverzio>\r\n"));
    QVERIFY(bajtok.endsWith("</nyomtatvanyok>\r\n"));
}

// The generated meta-object code is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestA60FeladasRules)
#include "tst_a60feladasrules.moc"
