/*
 * Checks how a downloaded invoice is turned into one that can be recorded. A test builds a
 * LetoltottSzamla with tetel() and szamla(), puts the partners, titles and past invoices it needs
 * into the company database, and compares the SzamlaAtvetel that SzamlaImportAtvetel makes of
 * them; sorok() turns the resulting lines into text for that. The last test goes one step further
 * and passes the result through AtvetelAlkalmazasa() into a SzamlaDokumentum. init() gives each
 * test and each data row its own company, because the title and partner searches depend on
 * whatever rows are present.
 */
#include "companyfixture.h"
#include "letoltottatvetel.h"
#include "scriptedmessages.h"
#include "szamlaimportmod.h"
#include "szamlarogzitrules.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using common::Money;
using namespace invoices;

namespace {

// Amounts are handed to Money as text and not as a double, so 5.02 carries no binary rounding
// error into the sums.
Money m(const char* text)
{
    return Money::fromDecimalText(QString::fromLatin1(text));
}

// The first argument is a VAT key code, not a percentage: the tests pair key 1 with 27 %, 3 with 5
// % and 2 with 18 %. Nothing here checks the VAT amount against the key, so the caller has to pass
// a matching pair. A nonzero eloleg marks the item as an advance.
core::LetoltottSzamlaTetel tetel(int afakod, const char* netto, const char* afa, int eloleg = 0)
{
    core::LetoltottSzamlaTetel t;
    t.AFAKOD = afakod;
    t.NETTO = m(netto);
    t.AFA = m(afa);
    t.ELOLEG = eloleg;
    t.MENNYISEG = Money::forint(1);
    return t;
}

// A downloaded HUF invoice whose header sums its items.
core::LetoltottSzamla szamla(const QString& tipus, const QList<core::LetoltottSzamlaTetel>& tetelek)
{
    core::LetoltottSzamla s;
    s.SzamlaTipus = tipus;
    s.fej.ID = 1;
    s.fej.BIZONYLATSZAM = u"SZLA-1"_s;
    s.fej.UGYFELNEV = u"Szállító Bt."_s;
    s.fej.ADOSZAM = u"87654321"_s;
    s.fej.VATSTATUS = u"DOMESTIC"_s;
    s.fej.FIZETESIMOD = u"TRANSFER"_s;
    // Issue and performance fall on the same day and the due date is eight days later;
    // transferByDays() needs exactly this distance to match "Átutalás 8 nap".
    s.fej.KELT = QDate(2024, 3, 1);
    s.fej.TELJESITES = QDate(2024, 3, 1);
    s.fej.ESEDEKESSEG = QDate(2024, 3, 9);
    s.fej.DEVIZANEM = u"HUF"_s;
    s.fej.ARFOLYAM = Money::forint(1);
    // The totals are summed unrounded, so a difference between the header and the resulting lines
    // can come only from rounding per VAT key.
    for (const auto& t : tetelek) {
        s.fej.NETTO += t.NETTO;
        s.fej.AFA += t.AFA;
    }
    // At a rate of 1 the base totals equal the document totals. A test that changes the currency
    // must also set the rate and both base totals, as foreignCurrency() does.
    s.fej.NETTOBASE = s.fej.NETTO;
    s.fej.AFABASE = s.fej.AFA;
    s.tetelek = tetelek;
    return s;
}

// Gives one string per line in the order title|column|VAT key|net|VAT|gross|note, so
// "0|0|1|1000|270|1270|" is a line of key 1 with neither title nor note. The order of the lines is
// kept and is therefore part of each comparison.
QStringList sorok(const SzamlaAtvetel& a)
{
    QStringList out;
    for (const AtvettSor& s : a.sorok) {
        // The three numbers are filled in one by one, the four texts in a single arg() call. That
        // call replaces its markers in one pass, so a percent sign inside a note would not be
        // taken for another marker.
        out << u"%1|%2|%3|%4|%5|%6|%7"_s.arg(s.JOGCIMKOD)
                   .arg(s.OSZLOPID)
                   .arg(s.AFAKOD)
                   .arg(s.NETTO.toDecimalText(), s.AFA.toDecimalText(), s.BRUTTO.toDecimalText(), s.MEGJEGYZES);
    }
    return out;
}

// A fixed day in place of the clock keeps the title search repeatable: its 365 days reach back to
// 16 March 2023, and the invoice dates in titles() are chosen around that limit.
const QDate today(2024, 3, 15);

} // namespace

// Qt Test calls the private slots on one object; a slot ending in _data supplies the rows for the
// slot of the same name, which then runs once per row.
class TestLetoltottAtvetel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void twoRatesAndRounding();
    void foreignCurrency();
    void advancesApart();
    void zeroGroupGivesNoLine();
    void paymentMethod_data();
    void paymentMethod();
    void transferByDays();
    void partnerSearch_data();
    void partnerSearch();
    void titles();
    void noVatMode();
    void unidentifiedKeys_data();
    void unidentifiedKeys();
    void appliedToTheNewInvoice();

private:
    // Usable only between init() and cleanup(), while m_company exists.
    QSqlDatabase db() const { return m_company->db(); }
    int addPartner(const QString& name, const QString& adoszam, const QString& orszag, const QString& eu = QString());
    int addTitle(const QString& name, int oszlop, int afakod);
    void
    addInvoice(const QString& tipus, int partner, const QDate& teljesites, const QList<std::pair<int, int>>& lines);

    std::unique_ptr<companyfixture::CheckedCompany> m_company;
    // Not reset by init(), so the R- numbers run on through the whole test object and no two
    // inserted invoices share one.
    int m_invoiceNo = 0;
};

// Runs before each test function and each data row. The scripted messages stand by during check(),
// so a message box raised there can't halt the run. If the check fails, Qt Test skips the test
// itself.
void TestLetoltottAtvetel::init()
{
    m_company = std::make_unique<companyfixture::CheckedCompany>();
    ScriptedMessages msgs;
    QVERIFY(m_company->check());
}

void TestLetoltottAtvetel::cleanup()
{
    m_company.reset();
}

// The insert returns the new id, so one db::scalar() call both stores the partner and identifies
// it. A country left empty counts as Hungarian in the domestic search, see partnerSearch().
int TestLetoltottAtvetel::addPartner(const QString& name,
                                     const QString& adoszam,
                                     const QString& orszag,
                                     const QString& eu)
{
    return db::scalar(
               db(),
               u"insert into ugyfel (szlanev, adoszam, szlaorszag, euadoszam) values (?, ?, ?, ?) returning id"_s,
               {name, adoszam, orszag, eu})
        .toInt();
}

// The 'K' stored in bvagyk must not be confused with the invoice type "K": titles made here are
// offered on incoming invoices, which have type "B".
int TestLetoltottAtvetel::addTitle(const QString& name, int oszlop, int afakod)
{
    return db::scalar(
               db(),
               u"insert into jogcimek (megnevezes, bvagyk, oszlopid, afakod) values (?, 'K', ?, ?) returning id"_s,
               {name, oszlop, afakod})
        .toInt();
}

// Stores a past invoice for the title search to find. One date serves as issue, performance and
// due date, so the tests do not tell which of the three the search goes by.
void TestLetoltottAtvetel::addInvoice(const QString& tipus,
                                      int partner,
                                      const QDate& teljesites,
                                      const QList<std::pair<int, int>>& lines)
{
    const int id =
        db::scalar(db(),
                   u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod) "
                   "values (?, ?, ?, ?, ?, ?, 1) returning id"_s,
                   {tipus, partner, u"R-%1"_s.arg(++m_invoiceNo), teljesites, teljesites, teljesites})
            .toInt();
    // Each pair is a title and a VAT key. The column is 9 on every stored line, whatever the
    // title's own column is; the 11 and 13 expected in titles() therefore have to come from the
    // title, not from the earlier invoice line.
    for (const auto& [jogcim, afakod] : lines) {
        db::exec(db(),
                 u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto) values (?, ?, 9, ?, 100)"_s,
                 {id, jogcim, afakod});
    }
}

// Key 1 sums to 1000.4 + 270.1 and becomes 1000 + 270, key 3 gives 100 + 5, so the lines add up to
// 1375. The header's 1375.92 rounds to 1376, and the missing 1 forint becomes a line of its own
// with VAT key 0.
void TestLetoltottAtvetel::twoRatesAndRounding()
{
    const core::LetoltottSzamla s =
        szamla(u"B"_s, {tetel(1, "600.4", "162.1"), tetel(3, "100.4", "5.02"), tetel(1, "400", "108")});
    const SzamlaAtvetel a = SzamlaImportAtvetel(db(), s, today);
    QCOMPARE(a.BIZONYLATSZAM, u"SZLA-1"_s);
    QCOMPARE(a.kontrollBrutto, Money::forint(1376)); // 1100.8 + 275.12
    QCOMPARE(a.NETTO, m("1100.8"));
    QCOMPARE(a.eredetiNetto, Money::forint(1101));
    QCOMPARE(sorok(a),
             (QStringList{u"0|0|1|1000|270|1270|"_s,
                          u"0|0|3|100|5|105|"_s,
                          u"2|9|0|1|0|1|ÁFA kulcsonkénti bontásból adódó kerekítés"_s}));
    QCOMPARE(a.MEGJEGYZES, QString());

    // Outgoing: the income rounding title.
    const SzamlaAtvetel k = SzamlaImportAtvetel(db(), szamla(u"K"_s, s.tetelek), today);
    QCOMPARE(sorok(k).constLast(), u"1|2|0|1|0|1|ÁFA kulcsonkénti bontásból adódó kerekítés"_s);
}

void TestLetoltottAtvetel::foreignCurrency()
{
    core::LetoltottSzamla s = szamla(u"B"_s, {tetel(1, "100", "27")});
    s.fej.DEVIZANEM = u"EUR"_s;
    s.fej.ARFOLYAM = m("390.5");
    s.fej.NETTOBASE = m("39050");
    s.fej.AFABASE = m("10543.5");
    const SzamlaAtvetel a = SzamlaImportAtvetel(db(), s, today);
    // The original gross amount and the rate survive only in this note, the rate written with four
    // decimals.
    QCOMPARE(a.MEGJEGYZES, u"127,00 EUR (árfolyam: 390,5000)"_s);
    QCOMPARE(sorok(a), QStringList{u"0|0|1|39050|10544|49594|"_s});
    QCOMPARE(a.kontrollBrutto, Money::forint(49594));
}

// All three items have key 1, yet they give three lines: advances are kept apart from ordinary
// items, and a deducted advance from a received one. Merged, the two advances would cancel out and
// vanish. The ordinary 13.5 VAT rounds to 14, giving 64, which agrees with the rounded header
// total of 63.5.
void TestLetoltottAtvetel::advancesApart()
{
    const SzamlaAtvetel a = SzamlaImportAtvetel(
        db(), szamla(u"K"_s, {tetel(1, "100", "27", 1), tetel(1, "-100", "-27", 1), tetel(1, "50", "13.5")}), today);
    QCOMPARE(
        sorok(a),
        (QStringList{u"0|0|1|-100|-27|-127|előleg beszámítása"_s, u"0|0|1|100|27|127|előleg"_s, u"0|0|1|50|14|64|"_s}));
}

// 100 and -100 under one key cancel to nothing, and with a header total of zero there is no
// rounding difference to record either.
void TestLetoltottAtvetel::zeroGroupGivesNoLine()
{
    const SzamlaAtvetel a =
        SzamlaImportAtvetel(db(), szamla(u"B"_s, {tetel(1, "100", "27"), tetel(1, "-100", "-27")}), today);
    QCOMPARE(sorok(a), QStringList());
}

void TestLetoltottAtvetel::paymentMethod_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("fizmod");
    QTest::addColumn<QString>("warning");

    // The warnings share this beginning. After it comes either the name of the method that was
    // looked for or the remark that the issuer gave none.
    const QString nem = u"FIGYELEM! A fizetési mód automatikusan nem megállapítható"_s;
    QTest::newRow("TRANSFER") << u"TRANSFER"_s << 2 << QString();
    QTest::newRow("CASH") << u"CASH"_s << 1 << QString();
    QTest::newRow("CARD: bankKártya in any case") << u"CARD"_s << 7 << QString();
    QTest::newRow("VOUCHER: none, the default") << u"VOUCHER"_s << 2 << nem + u": \"utalvány\""_s;
    QTest::newRow("OTHER") << u"OTHER"_s << 2
                           << nem + u" (a számla kiállítója nem adta meg az adatszolgáltatásban a fizetési módot)!"_s;
    QTest::newRow("empty") << QString() << 2
                           << nem + u" (a számla kiállítója nem adta meg az adatszolgáltatásban a fizetési módot)!"_s;
    // An unknown code gives method 0 and no warning, unlike VOUCHER and OTHER, which fall back to
    // the default method 2 and say so.
    QTest::newRow("a code of its own: unchanged") << u"BARTER"_s << 0 << QString();
}

void TestLetoltottAtvetel::paymentMethod()
{
    QFETCH(QString, code);
    QFETCH(int, fizmod);
    QFETCH(QString, warning);
    core::LetoltottSzamla s = szamla(u"B"_s, {tetel(1, "100", "27")});
    s.fej.FIZETESIMOD = code;
    const SzamlaAtvetel a = SzamlaImportAtvetel(db(), s, today);
    QCOMPARE(a.FIZMODKOD, fizmod);
    QCOMPARE(a.figyelmeztetesek, warning.isEmpty() ? QStringList() : QStringList{warning});
}

void TestLetoltottAtvetel::transferByDays()
{
    // Renaming method 2 leaves no plain transfer to match, so the search has to find the method by
    // the number of days in its name.
    db::exec(db(), u"update fizmod set megnevezes = 'csoportos beszedés' where id = 2"_s);
    const int nyolc =
        db::scalar(db(), u"insert into fizmod (megnevezes) values ('Átutalás 8 nap') returning id"_s).toInt();
    core::LetoltottSzamla s = szamla(u"B"_s, {tetel(1, "100", "27")});
    QCOMPARE(SzamlaImportAtvetel(db(), s, today).FIZMODKOD, nyolc);
    // Another number of days: no name fits; the default method (still id 2) and the warning.
    s.fej.ESEDEKESSEG = QDate(2024, 3, 20);
    const SzamlaAtvetel a = SzamlaImportAtvetel(db(), s, today);
    QCOMPARE(a.FIZMODKOD, 2);
    QCOMPARE(a.figyelmeztetesek,
             QStringList{u"FIGYELEM! A fizetési mód automatikusan nem megállapítható: \"átutalás\""_s});
    // The due date is the downloaded one, not one computed from the method.
    QCOMPARE(a.ESEDEKESSEG, QDate(2024, 3, 20));
}

void TestLetoltottAtvetel::partnerSearch_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("adoszam");
    QTest::addColumn<QString>("nev");
    QTest::addColumn<QString>("found"); // the name of the partner found, empty: none

    // Two partners share these eight digits, differing only after the dash; the one added first is
    // expected.
    QTest::newRow("domestic by 8 digits") << u"DOMESTIC"_s << u"12345678"_s << u"Más név"_s << u"Hazai Kft."_s;
    QTest::newRow("domestic, only Hungarian partners") << u"DOMESTIC"_s << u"55555555"_s << u"X"_s << QString();
    QTest::newRow("domestic without number: by name")
        << u"DOMESTIC"_s << QString() << u"Hazai Kft."_s << u"Hazai Kft."_s;
    QTest::newRow("domestic, short number: by name") << u"DOMESTIC"_s << u"1234"_s << u"Nincs ilyen"_s << QString();
    // The stored number is " ATU1234 " with spaces around it, so the comparison has to ignore
    // them.
    QTest::newRow("community number") << u"COMMUNITYVATNUMBER"_s << u"ATU1234"_s << u"X"_s << u"Wiener GmbH"_s;
    QTest::newRow("community number, no number: by name")
        << u"COMMUNITYVATNUMBER"_s << QString() << u"Wiener GmbH"_s << u"Wiener GmbH"_s;
    QTest::newRow("third state") << u"THIRDSTATETAXID"_s << u"US-99"_s << u"X"_s << u"Yankee Inc."_s;
    QTest::newRow("private person by name") << u"PRIVATE_PERSON"_s << u"-"_s << u"Magánszemély"_s << QString();
}

void TestLetoltottAtvetel::partnerSearch()
{
    QFETCH(QString, status);
    QFETCH(QString, adoszam);
    QFETCH(QString, nev);
    QFETCH(QString, found);
    addPartner(u"Hazai Kft."_s, u"12345678-2-42"_s, QString());
    addPartner(u"Hazai Kft. telephely"_s, u"12345678-2-13"_s, u"Magyarország"_s);
    addPartner(u"Bécsi"_s, u"55555555"_s, u"Ausztria"_s);
    addPartner(u"Wiener GmbH"_s, QString(), u"Ausztria"_s, u" ATU1234 "_s);
    addPartner(u"Yankee Inc."_s, u"US-99"_s, u"USA"_s);
    // A partner without a tax number is the trap for downloads that have none: an empty number
    // must lead to the search by name and not match this row.
    addPartner(u"Üres adószám"_s, QString(), QString());
    core::LetoltottSzamla s = szamla(u"K"_s, {tetel(1, "100", "27")});
    s.fej.VATSTATUS = status;
    s.fej.ADOSZAM = adoszam;
    s.fej.UGYFELNEV = nev;
    const SzamlaAtvetel a = SzamlaImportAtvetel(db(), s, today);
    // With no partner found, the text falls back to the name in the downloaded invoice and the id
    // stays 0.
    QCOMPARE(a.partnerSzoveg, found.isEmpty() ? nev : found);
    QCOMPARE(a.UGYFELID > 0, !found.isEmpty());
}

void TestLetoltottAtvetel::titles()
{
    const int partner = addPartner(u"Szállító Bt."_s, u"87654321"_s, QString());
    const int other = addPartner(u"Más"_s, u"11111111"_s, QString());
    const int anyag = addTitle(u"Anyag"_s, 11, 1);
    const int szolg = addTitle(u"Szolgáltatás"_s, 12, 1);
    const int ot = addTitle(u"Áru 5%"_s, 13, 3);
    const int regi = addTitle(u"Régi"_s, 14, 3);
    const int rossz = addTitle(u"Más kulcsú"_s, 15, 3);
    // The partner's latest incoming invoice with key 1 under a title of key 1.
    addInvoice(u"B"_s, partner, QDate(2023, 1, 1), {{szolg, 1}});
    // This invoice is more than 365 days older than today and still decides, so the time limit
    // does not apply to the partner's own invoices. Title 2 on it is passed over, as its own key
    // is not 1.
    addInvoice(u"B"_s, partner, QDate(2023, 2, 1), {{anyag, 1}, {2, 1}});
    // Later than both incoming invoices but outgoing, so it must not influence the title of an
    // incoming one.
    addInvoice(u"K"_s, partner, QDate(2024, 3, 1), {{szolg, 1}});
    // The company's practice of the last 365 days for key 3: "Áru 5%" twice, "Régi" more
    // often but long ago, a title of another key under key 3 not at all.
    addInvoice(u"B"_s, other, QDate(2024, 1, 1), {{ot, 3}, {ot, 3}, {rossz, 1}});
    addInvoice(u"B"_s, other, QDate(2022, 1, 1), {{regi, 3}, {regi, 3}, {regi, 3}});
    // The items come in key order 1, 3, 2 and the lines in order 1, 2, 3. Key 2 occurs on no
    // earlier invoice, so its line keeps title 0.
    core::LetoltottSzamla s = szamla(u"B"_s, {tetel(1, "100", "27"), tetel(3, "100", "5"), tetel(2, "100", "18")});
    s.fej.UGYFELID = partner;
    const SzamlaAtvetel a = SzamlaImportAtvetel(db(), s, today);
    QCOMPARE(
        sorok(a),
        (QStringList{u"%1|11|1|100|27|127|"_s.arg(anyag), u"0|0|2|100|18|118|"_s, u"%1|13|3|100|5|105|"_s.arg(ot)}));
    QVERIFY(a.figyelmeztetesek.isEmpty());

    // A tie: the higher title id.
    const int ujabb = addTitle(u"Áru 5% új"_s, 16, 3);
    addInvoice(u"B"_s, other, QDate(2024, 2, 1), {{ujabb, 3}, {ujabb, 3}});
    // The id, the tax number and the name all have to change, since any of them could still lead
    // back to the partner.
    s.fej.UGYFELID = 0;
    s.fej.ADOSZAM = QString();
    s.fej.UGYFELNEV = u"Ismeretlen"_s;
    const SzamlaAtvetel b = SzamlaImportAtvetel(db(), s, today);
    QCOMPARE(b.UGYFELID, 0);
    QCOMPARE(sorok(b).constLast(), u"%1|16|3|100|5|105|"_s.arg(ujabb));
    // Without a partner the key-1 title comes from the practice: none of the last year.
    QCOMPARE(sorok(b).constFirst(), u"0|0|1|100|27|127|"_s);
}

void TestLetoltottAtvetel::noVatMode()
{
    const int mentes = addTitle(u"Bruttó beszerzés"_s, 17, 0);
    const int other = addPartner(u"Más"_s, u"11111111"_s, QString());
    addInvoice(u"B"_s, other, QDate(2024, 1, 1), {{mentes, 0}});
    // Without VAT the gross amount becomes the net: 100 + 27 = 127 and 200 + 10 = 210, together
    // 337. Both lines get key 0 and the title used with key 0, but they are not merged, since the
    // grouping still follows the original keys.
    core::LetoltottSzamla s = szamla(u"B"_s, {tetel(1, "100", "27"), tetel(3, "200", "10")});
    s.nincsAfa = true;
    const SzamlaAtvetel a = SzamlaImportAtvetel(db(), s, today);
    QVERIFY(a.nincsAfa);
    QCOMPARE(a.NETTO, Money::forint(337));
    QCOMPARE(a.eredetiNetto, Money::forint(337));
    QCOMPARE(sorok(a), (QStringList{u"%1|17|0|127|0|127|"_s.arg(mentes), u"%1|17|0|210|0|210|"_s.arg(mentes)}));

    // Outgoing invoices never go without VAT.
    s.SzamlaTipus = u"K"_s;
    QVERIFY(!SzamlaImportAtvetel(db(), s, today).nincsAfa);
}

void TestLetoltottAtvetel::unidentifiedKeys_data()
{
    QTest::addColumn<QString>("afa");
    QTest::addColumn<QString>("warning");
    QTest::newRow("with VAT") << u"27"_s
                              << u"A számla beazonosítatlan ÁFA kulcsot tartalmaz!\rJavasolt a "
                                 "Főképernyő\\Törzsadatok\\ÁFA kulcsok résznél felvinni az új ÁFA kulcsot és "
                                 "Főképernyő\\Jogcímek alatt rögzíteni hozzá egy jogcímet!"_s;
    QTest::newRow("without VAT") << u"0"_s
                                 << u"A számla beazonosítatlan ÁFA kulcsot tartalmaz!\r0%-os ÁFA kulcsok esetén "
                                    "javasolt a Főképernyő\\Törzsadatok\\ÁFA kulcsok résznél megadni az adómentesség "
                                    "okát!"_s;
}

void TestLetoltottAtvetel::unidentifiedKeys()
{
    QFETCH(QString, afa);
    QFETCH(QString, warning);
    // The Latin-1 bytes are a temporary that lives until the end of this statement, long enough
    // for tetel() to read them.
    const SzamlaAtvetel a =
        SzamlaImportAtvetel(db(), szamla(u"B"_s, {tetel(0, "100", afa.toLatin1().constData())}), today);
    QCOMPARE(a.figyelmeztetesek, QStringList{warning});
    QCOMPARE(a.sorok.size(), 1);
    QCOMPARE(a.sorok.first().JOGCIMKOD, 0); // the save will ask for a title
}

// The document starts with method 1 and partial VAT switched on, so the checks show that both are
// overwritten and not merely left at their defaults.
void TestLetoltottAtvetel::appliedToTheNewInvoice()
{
    const int partner = addPartner(u"Szállító Bt."_s, u"87654321-2-13"_s, u"Magyarország"_s);
    core::LetoltottSzamla s = szamla(u"B"_s, {tetel(1, "1000", "270"), tetel(0, "100", "0")});
    s.fej.FIZETESIMOD = u"OTHER"_s;
    s.fej.ELOZMENYSZLA = u" ELO-1 "_s;
    SzamlaDokumentum doc;
    doc.fej.tipus = u"B"_s;
    doc.fej.fizmodkod = 1;
    doc.reszlegesAfa = true;
    SzamlaKornyezet k;
    k.fizmodok = fizmodLista(db());
    k.importMod = true;
    const SzamlaAtvetel a = SzamlaImportAtvetel(db(), s, today);
    AtvetelAlkalmazasa(doc, a, k);
    QCOMPARE(doc.fej.bizonylatszam, u"SZLA-1"_s);
    QCOMPARE(doc.fej.fizmodkod, 2); // the default method, with its warning
    QCOMPARE(doc.fej.ugyfelid, partner);
    QCOMPARE(doc.ugyfelnev, u"Szállító Bt."_s);
    QCOMPARE(doc.fej.elozmenyszla, u"ELO-1"_s);
    QCOMPARE(doc.fej.esedekesseg, QDate(2024, 3, 9));
    QCOMPARE(doc.fej.afaesed, QDate(2024, 3, 1)); // offered from the performance date
    QVERIFY(!doc.reszlegesAfa);
    QCOMPARE(doc.kontrollBrutto, Money::forint(1370));
    // The line of key 0 comes before that of key 1, although the items were given the other way
    // round. The total is 100 + 1270 = 1370.
    QCOMPARE(doc.tetelek.size(), 2);
    QCOMPARE(doc.tetelek.at(0).afakod, 0);
    QCOMPARE(doc.tetelek.at(1).brutto, Money::forint(1270));
    // The order counts: the payment method's warning comes first, the VAT key's second, here in
    // its variant for items without VAT.
    QCOMPARE(a.figyelmeztetesek.size(), 2);
    QVERIFY(a.figyelmeztetesek.at(0).startsWith(u"FIGYELEM! A fizetési mód"_s));
    QVERIFY(a.figyelmeztetesek.at(1).startsWith(u"A számla beazonosítatlan ÁFA kulcsot tartalmaz!\r0%-os"_s));
}

// Starts a QCoreApplication without widgets, so these tests need no display; a test that opens a
// window can't be added here.
QTEST_GUILESS_MAIN(TestLetoltottAtvetel)
#include "tst_letoltottatvetel.moc"
