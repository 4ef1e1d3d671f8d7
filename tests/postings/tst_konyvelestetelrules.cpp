/*
 * Tests the rules that act on a single posting line: which rate a VAT key gives, how net, VAT and
 * gross follow from each other, which fault is reported first and at which field, how a title is
 * looked up, and when tariff data are asked for. Most tests are table-driven: a function ending in
 * _data lists the rows and its namesake runs once per row. They share one test database, opened in
 * initTestCase and reseeded by init before each run, so a test may delete rows without upsetting
 * the next. The checks may also rewrite the line they are given, and two tests look at exactly
 * that.
 */
#include "afacase.h"
#include "companyfixture.h"
#include "konyvelestetelrules.h"
#include "scriptedmessages.h"
#include "szamlakiegyenlites.h"
#include "tst_konyvelestetelfixture.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using namespace linefixture;

namespace {

// Turns test data into an amount and aborts the whole run on a malformed text, so a typing error
// in a row cannot pass as a zero amount. Fractions are written with a point, as in "100.4".
Money ft(const QString& text)
{
    bool ok = false;
    const Money m = Money::fromDecimalText(text, &ok);
    if (!ok) {
        qFatal("not an amount: %s", qPrintable(text));
    }
    return m;
}

// A line of the income title at 27 % with the amounts given.
postings::PostingLine line27(const QString& netto, const QString& afa)
{
    postings::PostingLine l;
    l.jogcimkod = Aru;
    l.oszlopid = 1;
    l.afakod = Afa27;
    l.netto = ft(netto);
    l.afa = ft(afa);
    // Gross is derived here, so net 1000 and VAT 270 give 1270 and a refused line cannot be blamed
    // on a sum that does not add up.
    l.brutto = l.netto + l.afa;
    return l;
}

} // namespace

class TestKonyvelesTetelRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rates_data();
    void rates();
    void amounts_data();
    void amounts();
    void vatBand_data();
    void vatBand();
    void checks_data();
    void checks();
    void noteLosesLineBreaks();
    void titleByQuickCode_data();
    void titleByQuickCode();
    void titleById();
    void tariffBlock_data();
    void tariffBlock();
    void deletedByAnotherUser_data();
    void deletedByAnotherUser();
    void handedBackLineDropsTariffData_data();
    void handedBackLineDropsTariffData();

private:
    // Reads the key list from the database on each call, so a test sees the keys as they are now.
    // An id without a row, such as 0 or 999, gives an empty optional, which the rules must accept
    // too.
    std::optional<postings::AfaKulcs> key(int id) { return postings::afaKulcsById(postings::AfakulcsLista(m_db), id); }

    // Declared before m_db because members are destroyed in reverse order: the connection handle
    // goes first, then the database it points to.
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
};

// The two hooks are set before the schema check runs, so that the check finds the real routines in
// place. If the check fails, the QVERIFY stops here and Qt Test does not run the test functions.
void TestKonyvelesTetelRules::initTestCase()
{
    core::setSzamlaKiegyenlitesFrissites(&postings::SzamlaKiegyenlitesFrissites);
    core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
    m_company = std::make_unique<TestDatabase>();
    m_db = m_company->connect(u"c"_s);
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(m_db, false));
}

// The handle is emptied before its owner is destroyed; Qt reports a connection as still in use
// when it is removed while a copy of it is held.
void TestKonyvelesTetelRules::cleanupTestCase()
{
    m_db = QSqlDatabase();
    m_company.reset();
}

// Qt Test calls this before each data row, not just once per test function. The rows that delete a
// title, key or group, and the count of nine titles in titleByQuickCode, depend on it.
void TestKonyvelesTetelRules::init()
{
    seed(m_db);
}

// Sets the rate beside the question whether VAT may be typed by hand. Reverse-charge and gross-up
// keys count as rate 0 here in spite of the 27 in their names, and typing is refused wherever the
// rate is 0.
void TestKonyvelesTetelRules::rates_data()
{
    QTest::addColumn<int>("afakod");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("vatTyped");

    QTest::newRow("no key") << 0 << 0.0 << false;
    QTest::newRow("27 %") << int(Afa27) << 27.0 << true;
    QTest::newRow("5,5 %") << int(Afa55) << 5.5 << true;
    QTest::newRow("0 %") << int(Afa0) << 0.0 << false;
    QTest::newRow("reverse charge") << int(Ford27) << 0.0 << false;
    QTest::newRow("gross-up") << int(Brutto27) << 0.0 << false;
    // An id with no row must behave like no key at all: rate 0 and no typed VAT, not a failure.
    QTest::newRow("key deleted meanwhile") << 999 << 0.0 << false;
}

void TestKonyvelesTetelRules::rates()
{
    QFETCH(int, afakod);
    QFETCH(double, rate);
    QFETCH(bool, vatTyped);
    QCOMPARE(postings::GetAfakulcsFromAfaCombo(key(afakod)), rate);
    QCOMPARE(postings::afaMezoEngedelyezett(key(afakod)), vatTyped);
}

// Each row names the field that was edited and gives the three amounts as they stood before the
// calculation. The stale ones are there on purpose, to show that they are overwritten and not
// mixed into the result.
void TestKonyvelesTetelRules::amounts_data()
{
    QTest::addColumn<QString>("from"); // "N" net, "A" VAT, "B" gross
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("netto");
    QTest::addColumn<QString>("afa");
    QTest::addColumn<QString>("brutto");
    QTest::addColumn<QString>("expected"); // net|VAT|gross

    QTest::newRow("net 1000 at 27 %") << u"N"_s << 27.0 << u"1000"_s << u"0"_s << u"0"_s << u"1000|270|1270"_s;
    // The VAT contained in the gross is 6000 * 27 / 127 = 1275.59, rounded to 1276; the net is the
    // rest, 6000 - 1276 = 4724, so the gross stays as typed.
    QTest::newRow("gross 6000 at 27 %") << u"B"_s << 27.0 << u"0"_s << u"0"_s << u"6000"_s << u"4724|1276|6000"_s;
    // The rounding falls on the VAT, never on the typed net: 27 % of 100.4 is 27.108, taken as 27;
    // 127.4 becomes a whole gross of 127; the VAT is then set to 127 - 100.4 = 26.6 so that the
    // three still add up. Rounding the exact sum 127.508 would give 128 instead.
    QTest::newRow("net with fractions: gross whole")
        << u"N"_s << 27.0 << u"100.4"_s << u"0"_s << u"0"_s << u"100.4|26.6|127"_s;
    QTest::newRow("negative net") << u"N"_s << 27.0 << u"-1000"_s << u"0"_s << u"0"_s << u"-1000|-270|-1270"_s;
    // 5 % of 999 is 49.95, which rounds up to 50.
    QTest::newRow("net at 5 %") << u"N"_s << 5.0 << u"999"_s << u"0"_s << u"0"_s << u"999|50|1049"_s;
    // A typed VAT is kept even though 27 % would give 270; the old gross of 1270 is replaced by
    // 1000 + 268.
    QTest::newRow("typed VAT") << u"A"_s << 27.0 << u"1000"_s << u"268"_s << u"1270"_s << u"1000|268|1268"_s;
    QTest::newRow("rate 0 from the net") << u"N"_s << 0.0 << u"1000"_s << u"270"_s << u"1270"_s << u"1000|0|1000"_s;
    QTest::newRow("rate 0 from the gross") << u"B"_s << 0.0 << u"1000"_s << u"270"_s << u"800"_s << u"800|0|800"_s;
}

// The calculations change the line in place, so the result is read from the same object. The three
// amounts are joined into one text, which makes a failure show them side by side.
void TestKonyvelesTetelRules::amounts()
{
    QFETCH(QString, from);
    QFETCH(double, rate);
    QFETCH(QString, netto);
    QFETCH(QString, afa);
    QFETCH(QString, brutto);
    QFETCH(QString, expected);
    postings::PostingLine l;
    l.netto = ft(netto);
    l.afa = ft(afa);
    l.brutto = ft(brutto);
    if (from == u"N"_s) {
        postings::SzamitasNettobol(l, rate);
    } else if (from == u"A"_s) {
        postings::SzamitasAfabol(l);
    } else {
        postings::SzamitasBruttobol(l, rate);
    }
    QCOMPARE(l.netto.toDecimalText() + u'|' + l.afa.toDecimalText() + u'|' + l.brutto.toDecimalText(), expected);
}

// Typed VAT may differ a little from the computed value. At net 1000 the accepted samples run from
// 265 to 274, whose share of the net rounds to 27 %; 264 (26.4 %) and 275 (27.5 %) are refused.
void TestKonyvelesTetelRules::vatBand_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("netto");
    QTest::addColumn<QString>("afa");
    QTest::addColumn<bool>("accepted");

    for (int v : {264, 275, 280}) {
        QTest::addRow("27 %%, net 1000, VAT %d", v) << 27.0 << u"1000"_s << QString::number(v) << false;
    }
    for (int v : {265, 268, 270, 274}) {
        QTest::addRow("27 %%, net 1000, VAT %d", v) << 27.0 << u"1000"_s << QString::number(v) << true;
    }
    // On small amounts one forint is a large share: 26 on a net of 100 is 26 %, yet it passes
    // because it is 1 Ft from the computed 27. Two forints off, 25 or 29, is refused.
    for (int v : {26, 27, 28}) {
        QTest::addRow("27 %%, net 100, VAT %d", v) << 27.0 << u"100"_s << QString::number(v) << true;
    }
    for (int v : {25, 29}) {
        QTest::addRow("27 %%, net 100, VAT %d", v) << 27.0 << u"100"_s << QString::number(v) << false;
    }
    QTest::newRow("net 0, VAT 10") << 27.0 << u"0"_s << u"10"_s << false;
    QTest::newRow("net 0, VAT -10") << 27.0 << u"0"_s << u"-10"_s << true;
    QTest::newRow("net 0, VAT 0") << 27.0 << u"0"_s << u"0"_s << true;
    // The band follows the sign of the net: -272 on -1000 is 27.2 % and passes, while +270 on the
    // same net does not.
    QTest::newRow("negative net, VAT in band") << 27.0 << u"-1000"_s << u"-272"_s << true;
    QTest::newRow("negative net, VAT of the wrong sign") << 27.0 << u"-1000"_s << u"270"_s << false;
    QTest::newRow("5,5 %, net 1000, VAT 55") << 5.5 << u"1000"_s << u"55"_s << true;
    // 5.5 % of 1000 is 55, so 56 is within one forint and 57 is not.
    QTest::newRow("5,5 %, net 1000, VAT 56 (1 Ft off)") << 5.5 << u"1000"_s << u"56"_s << true;
    QTest::newRow("5,5 %, net 1000, VAT 57") << 5.5 << u"1000"_s << u"57"_s << false;
    QTest::newRow("rate 0 takes any VAT") << 0.0 << u"1000"_s << u"500"_s << true;
}

void TestKonyvelesTetelRules::vatBand()
{
    QFETCH(double, rate);
    QFETCH(QString, netto);
    QFETCH(QString, afa);
    QFETCH(bool, accepted);
    postings::PostingLine l = line27(netto, afa);
    postings::TetelEllenorzes e;
    e.rate = rate;
    // Lets the rows with net 0 get as far as the VAT check; otherwise they would be refused for
    // the missing amount and say nothing about the band.
    e.nullaOsszegEngedett = true;
    const auto f = postings::Ellenorzesok(m_db, l, e);
    if (accepted) {
        QVERIFY2(!f, f ? qPrintable(f->text) : "");
    } else {
        // A refusal must come from the VAT check itself, so text and field are compared too; any
        // other complaint about the line would otherwise count as a success.
        QVERIFY(f);
        QCOMPARE(f->text, u"Az ÁFA összege nem az ÁFA kulcsnak megfelelő!"_s);
        QCOMPARE(f->field, postings::TetelMezo::Afa);
    }
}

// One row per fault, with the text shown to the user and the field it belongs to. An empty text
// means the line is accepted, and the field number of such a row is not compared.
void TestKonyvelesTetelRules::checks_data()
{
    QTest::addColumn<int>("jogcimkod");
    QTest::addColumn<QString>("netto");
    QTest::addColumn<QString>("brutto");
    QTest::addColumn<bool>("nullaEngedett");
    QTest::addColumn<bool>("vtsz");    // tariff block shown
    QTest::addColumn<QString>("szam"); // tariff number
    QTest::addColumn<bool>("hibrid");  // "Hibrid vetőmag" shown and ticked
    QTest::addColumn<double>("mennyiseg");
    QTest::addColumn<QString>("text"); // empty: accepted
    QTest::addColumn<int>("field");

    using M = postings::TetelMezo;
    const QString noTitle = u"Kérem, válasszon ki egy jogcímet!"_s;
    const QString noAmount = u"Kérem, adjon meg összeget!"_s;
    const QString tooLarge = u"A bruttó összeg túl nagy!"_s;
    const QString noNumber = u"Kérem, adja meg a vámtarifaszámot!"_s;
    const QString noQuantity = u"Kérem, adja meg a tétel mennyiségét!"_s;
    const QString negative = u"A mennyiség mező csak akkor tartalmazhat negatív értéket, ha a bruttó összeg is "
                             "negatív (pl. módosító vagy érvénytelenítő számla esetén)!"_s;

    QTest::newRow("no title") << 0 << u"1000"_s << u"1000"_s << false << false << QString() << false << 0.0 << noTitle
                              << int(M::Jogcim);
    // Both faults are present, so this row fixes the order: the title is asked for before the
    // amount.
    QTest::newRow("no title comes before no amount")
        << 0 << u"0"_s << u"0"_s << false << false << QString() << false << 0.0 << noTitle << int(M::Jogcim);
    QTest::newRow("net 0") << int(Idezet) << u"0"_s << u"0"_s << false << false << QString() << false << 0.0 << noAmount
                           << int(M::Netto);
    QTest::newRow("net 0 allowed") << int(Idezet) << u"0"_s << u"0"_s << true << false << QString() << false << 0.0
                                   << QString() << 0;
    QTest::newRow("gross 100 000 000 000") << int(Idezet) << u"100000000000"_s << u"100000000000"_s << false << false
                                           << QString() << false << 0.0 << tooLarge << int(M::Brutto);
    QTest::newRow("gross -100 000 000 000") << int(Idezet) << u"-100000000000"_s << u"-100000000000"_s << false << false
                                            << QString() << false << 0.0 << tooLarge << int(M::Brutto);
    // The limit itself is refused in either direction, so this is the largest amount with two
    // decimals that still passes.
    QTest::newRow("gross 99 999 999 999,99") << int(Idezet) << u"99999999999.99"_s << u"99999999999.99"_s << false
                                             << false << QString() << false << 0.0 << QString() << 0;
    // Two spaces instead of an empty text: a number made of blanks counts as missing. The quantity
    // of 5 is valid, so the number is the one thing left to complain about.
    QTest::newRow("tariff number missing") << int(Vetomag) << u"1000"_s << u"1000"_s << false << true << u"  "_s
                                           << false << 5.0 << noNumber << int(M::Vtsz);
    QTest::newRow("quantity missing") << int(Vetomag) << u"1000"_s << u"1000"_s << false << true << u"1001"_s << false
                                      << 0.0 << noQuantity << int(M::Mennyiseg);
    // The same quantity of 0 is refused in the row above; the ticked hybrid box is what lifts the
    // demand.
    QTest::newRow("hybrid seed needs no quantity")
        << int(Vetomag) << u"1000"_s << u"1000"_s << false << true << u"1209"_s << true << 0.0 << QString() << 0;
    QTest::newRow("negative quantity, positive gross") << int(Vetomag) << u"1000"_s << u"1000"_s << false << true
                                                       << u"1001"_s << false << -2.0 << negative << int(M::Mennyiseg);
    // Counterpart of the row before: a negative quantity is allowed once the gross is negative as
    // well, as on a correcting invoice.
    QTest::newRow("negative quantity, negative gross")
        << int(Vetomag) << u"-1000"_s << u"-1000"_s << false << true << u"1001"_s << false << -2.0 << QString() << 0;
    // Number and quantity are both missing, but nothing is asked because the tariff block is not
    // shown; visibility decides, not the title.
    QTest::newRow("quantity without the block is not asked")
        << int(Vetomag) << u"1000"_s << u"1000"_s << false << false << QString() << false << 0.0 << QString() << 0;
}

void TestKonyvelesTetelRules::checks()
{
    QFETCH(int, jogcimkod);
    QFETCH(QString, netto);
    QFETCH(QString, brutto);
    QFETCH(bool, nullaEngedett);
    QFETCH(bool, vtsz);
    QFETCH(QString, szam);
    QFETCH(bool, hibrid);
    QFETCH(double, mennyiseg);
    QFETCH(QString, text);
    QFETCH(int, field);

    postings::PostingLine l;
    l.jogcimkod = jogcimkod;
    // A line without a title has no column either, while a titled one gets column 1, so the
    // missing title is not accompanied by a contradictory column.
    l.oszlopid = jogcimkod == 0 ? 0 : 1;
    // The seed title is paired with the reverse-charge key, the combination for which the tariff
    // block appears; the other titles are checked without a key.
    l.afakod = jogcimkod == int(Vetomag) ? int(Ford27) : 0;
    l.netto = ft(netto);
    l.brutto = ft(brutto);
    l.vtsz = szam;
    l.mennyiseg = mennyiseg;
    postings::TetelEllenorzes e;
    e.nullaOsszegEngedett = nullaEngedett;
    e.vtszLathato = vtsz;
    e.hibridLathato = hibrid;
    e.hibridBejelolve = hibrid;
    const auto f = postings::Ellenorzesok(m_db, l, e);
    if (text.isEmpty()) {
        QVERIFY2(!f, f ? qPrintable(f->text) : "");
    } else {
        QVERIFY(f);
        QCOMPARE(f->text, text);
        QCOMPARE(int(f->field), field);
    }
}

// The check cleans the note in the caller's line: outer blanks go, and each line break becomes one
// space, with \r\n counting as a single break. Code that calls it must therefore save the line
// after the check, not a copy made before.
void TestKonyvelesTetelRules::noteLosesLineBreaks()
{
    postings::PostingLine l = line27(u"1000"_s, u"270"_s);
    l.megjegyzes = u"  első\r\nmásodik\nharmadik\r "_s;
    postings::TetelEllenorzes e;
    e.rate = 27;
    QVERIFY(!postings::Ellenorzesok(m_db, l, e));
    QCOMPARE(l.megjegyzes, u"első második harmadik"_s);
}

// Rows with a found id of 0 are refusals and must carry a warning; successful ones must have none.
// An empty direction accepts titles of either kind.
void TestKonyvelesTetelRules::titleByQuickCode_data()
{
    QTest::addColumn<QString>("gyorskod");
    QTest::addColumn<QString>("irany");
    QTest::addColumn<int>("found"); // 0: refused
    QTest::addColumn<QString>("warning");

    QTest::newRow("income title on income") << u"ARU"_s << u"B"_s << int(Aru) << QString();
    QTest::newRow("letter case does not count, the older of two") << u"aRu"_s << u"B"_s << int(Aru) << QString();
    QTest::newRow("any direction") << u"ANY"_s << QString() << int(Anyag) << QString();
    QTest::newRow("hidden title found") << u"REJ"_s << u"B"_s << int(Rejtett) << QString();
    QTest::newRow("apostrophe is plain text") << u"A'B"_s << u"B"_s << int(Idezet) << QString();
    // Pasted unquoted into a condition, this code would read '' or ''='' and match each title. It
    // has to be compared as plain text, find nothing and be quoted unchanged in the warning.
    QTest::newRow("apostrophe that would end a literal")
        << u"' or ''='"_s << u"B"_s << 0 << u"Ilyen kóddal (' or ''=') nincs jogcím a rendszerben!"_s;
    QTest::newRow("expense title on income")
        << u"ANY"_s << u"B"_s << 0 << u"Csak bevétel típusú jogcímet adhat itt meg!"_s;
    QTest::newRow("income title on expense")
        << u"ARU"_s << u"K"_s << 0 << u"Csak kiadás típusú jogcímet adhat itt meg!"_s;
    QTest::newRow("unknown code") << u"XYZ"_s << u"B"_s << 0 << u"Ilyen kóddal (XYZ) nincs jogcím a rendszerben!"_s;
}

void TestKonyvelesTetelRules::titleByQuickCode()
{
    QFETCH(QString, gyorskod);
    QFETCH(QString, irany);
    QFETCH(int, found);
    QFETCH(QString, warning);
    const postings::JogcimValasztas v = postings::JogcimAdatokBeallitasa(m_db, 0, gyorskod, true, irany);
    QCOMPARE(v.jogcim ? v.jogcim->id : 0, found);
    QCOMPARE(v.figyelmeztetes, warning);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from jogcimek"_s), 9); // nothing touched
}

// Looks a title up by id and checks that the column name and the VAT key come with it. The column
// name is compared with the database, not with a literal, and must not be empty, since two empty
// texts would also be equal.
void TestKonyvelesTetelRules::titleById()
{
    const postings::JogcimValasztas v = postings::JogcimAdatokBeallitasa(m_db, Anyag, QString(), false, u"K"_s);
    QVERIFY(v.jogcim);
    QCOMPARE(v.jogcim->gyorskod, u"ANY"_s);
    QCOMPARE(v.jogcim->megnevezes, u"Anyagvásárlás"_s);
    QCOMPARE(v.jogcim->oszlopid, 5);
    QCOMPARE(v.jogcim->oszlopnev, db::scalar(m_db, u"select megnevezes from oszlopok where id = 5"_s).toString());
    QVERIFY(!v.jogcim->oszlopnev.isEmpty());
    QCOMPARE(v.jogcim->afakod, int(Afa27));
    // No id and no quick code: nothing happens, nothing is said.
    const postings::JogcimValasztas none = postings::JogcimAdatokBeallitasa(m_db, 0, QString(), false, u"K"_s);
    QVERIFY(!none.jogcim);
    QVERIFY(none.figyelmeztetes.isEmpty());
    QVERIFY(!postings::JogcimOlvasas(m_db, 999));
}

// Whether the block appears depends on four things together: the switch, a reverse-charge key, a
// chosen title, and a return line for that title in the given year. A hidden block still reports
// kg as its unit, with no kind and an empty list.
void TestKonyvelesTetelRules::tariffBlock_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("jogcimkod");
    QTest::addColumn<int>("afakod");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected"); // shown|kind|unit|hybrid|list

    QTest::newRow("switch off") << false << int(Vetomag) << int(Ford27) << 2024 << u"0||kg|0|"_s;
    QTest::newRow("not a reverse-charge key") << true << int(Anyag) << int(Afa27) << 2024 << u"0||kg|0|"_s;
    QTest::newRow("no title") << true << 0 << int(Ford27) << 2024 << u"0||kg|0|"_s;
    QTest::newRow("seeds: hybrid offered") << true << int(Vetomag) << int(Ford27) << 2024 << u"1|M|kg|1|1001,1209"_s;
    // This row and the next differ in the year alone: the same title and key give no block in 2025
    // but a list in m3 in 2024.
    QTest::newRow("gas, no return line in 2025") << true << int(Gaz) << int(Ford27) << 2025 << u"0||kg|0|"_s;
    QTest::newRow("gas in m3, the community line left out before 2025")
        << true << int(Gaz) << int(Ford27) << 2024 << u"1|G|m3|0|2711"_s;
    QTest::newRow("return line of no tariff kind") << true << int(Egyeb) << int(Ford27) << 2024 << u"0||kg|0|"_s;
    QTest::newRow("return line of another year only") << true << int(Nincs) << int(Ford27) << 2024 << u"0||kg|0|"_s;
}

void TestKonyvelesTetelRules::tariffBlock()
{
    QFETCH(bool, on);
    QFETCH(int, jogcimkod);
    QFETCH(int, afakod);
    QFETCH(int, year);
    QFETCH(QString, expected);
    const postings::VtszBlokk b = postings::VTSZMezoOnOff(m_db, on, key(afakod), jogcimkod, year);
    QStringList list;
    for (const postings::VtszSor& s : b.lista) {
        list << s.vtsz;
    }
    // Packs the block into one text. For the seed row this is 1|M|kg|1|1001,1209, the numbers in
    // the order the block lists them, so a changed order fails too.
    QCOMPARE(u"%1|%2|%3|%4|%5"_s.arg(int(b.shown)).arg(b.kind, b.unit).arg(int(b.hibrid)).arg(list.join(u',')),
             expected);
}

void TestKonyvelesTetelRules::deletedByAnotherUser_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("field");

    QTest::newRow("title") << u"delete from jogcimek where id = 101"_s << int(postings::TetelMezo::Jogcim);
    // A missing VAT key is reported at the title field, not at a field of its own.
    QTest::newRow("VAT key") << u"delete from afakulcs where id = 1"_s << int(postings::TetelMezo::Jogcim);
    QTest::newRow("group") << u"delete from csoportok where id = 201"_s << int(postings::TetelMezo::Csoport);
}

void TestKonyvelesTetelRules::deletedByAnotherUser()
{
    QFETCH(QString, sql);
    QFETCH(int, field);
    postings::PostingLine l = line27(u"1000"_s, u"270"_s);
    l.csoport1 = Elso;
    postings::TetelEllenorzes e;
    e.rate = 27;
    // The same line has to pass before the deletion; without this, a refusal afterwards would not
    // prove that the deletion caused it.
    QVERIFY(!postings::Ellenorzesok(m_db, l, e));

    // The row is deleted through a second connection, as another user's program would do it, so
    // the check must look at the database again and not rely on what m_db read earlier.
    db::execText(m_company->connect(u"masik"_s), sql);
    const auto f = postings::Ellenorzesok(m_db, l, e);
    QVERIFY(f);
    QCOMPARE(f->text,
             u"A mentés nem lehetséges, mert a könyvelést érintő egyik adatot (pl. jogcím, áfakulcs, csoport) egy "
             "másik felhasználó kitörölte!"_s);
    QCOMPARE(int(f->field), field);
}

// The line goes in with number and quantity filled in each time; the rows show what is left after
// saving. Without the block both are dropped, and for hybrid seed the quantity alone.
void TestKonyvelesTetelRules::handedBackLineDropsTariffData_data()
{
    QTest::addColumn<bool>("vtsz");
    QTest::addColumn<bool>("hibrid");
    QTest::addColumn<QString>("expected"); // vtsz|quantity, NULL for none

    QTest::newRow("no block") << false << false << u"NULL|NULL"_s;
    QTest::newRow("block with quantity") << true << false << u"1001|2.5"_s;
    QTest::newRow("hybrid seed") << true << true << u"1209|NULL"_s;
}

void TestKonyvelesTetelRules::handedBackLineDropsTariffData()
{
    QFETCH(bool, vtsz);
    QFETCH(bool, hibrid);
    QFETCH(QString, expected);
    postings::PostingLine l;
    l.jogcimkod = Vetomag;
    l.oszlopid = 5;
    l.afakod = Ford27;
    l.netto = l.brutto = ft(u"1000"_s);
    // The trailing blank is deliberate: the expected text is 1209 without it, so the number must
    // come back trimmed.
    l.vtsz = hibrid ? u"1209 "_s : u"1001"_s;
    l.mennyiseg = 2.5;
    postings::TetelEllenorzes e;
    e.vtszLathato = vtsz;
    e.hibridLathato = hibrid;
    e.hibridBejelolve = hibrid;
    QVERIFY(!postings::Adatmentes(m_db, l, e));
    // Tests for a null string, not an empty one, because the two would be stored differently. A
    // missing quantity is likewise an empty optional and not 0.
    QCOMPARE((l.vtsz.isNull() ? u"NULL"_s : l.vtsz) + u'|' + (l.mennyiseg ? QString::number(*l.mennyiseg) : u"NULL"_s),
             expected);
}

QTEST_GUILESS_MAIN(TestKonyvelesTetelRules)
#include "tst_konyvelestetelrules.moc"
