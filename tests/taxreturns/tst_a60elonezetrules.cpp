/*
 * Tests how posted items turn into the rows, totals and warnings of the A60 statement. Three
 * data-driven tests call the rule functions directly: classification by line codes and title,
 * checking and splitting of tax numbers, and marking captions. The other four post items into a
 * database, run the builder through epites() and compare the temporary statement table, the
 * returned summary or the sorted row lists. All share one company and one Books object, created
 * once, and the books are cleared before each run. Postings must come before epites(), because the
 * statement is read from tables filled at that moment.
 */
#include "a60elonezetrules.h"
#include "bevallasosszeallitas.h"
#include "booksfixture.h"
#include "common/sql.h"
#include "companyfixture.h"
#include "scriptedmessages.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

namespace {

// Bounds of the period handed to the builder. The fixed posting date in tetel(), 10 February 2024,
// has to stay between them, or the database tests would find no rows.
const QDate q1(2024, 1, 1);
const QDate q31(2024, 3, 31);

} // namespace

// Qt Test finds the private slots by name: initTestCase() and cleanupTestCase() run once, init()
// runs before each test function and again before each data row, and a slot ending in _data fills
// the table for the test of the same name.
class TestA60ElonezetRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void typesAndMarkings_data();
    void typesAndMarkings();
    void euTaxNumbers_data();
    void euTaxNumbers();
    void markingCaptions_data();
    void markingCaptions();

    void statementOfTheQuarter();
    void partnersAndTitlesThatCannotStand();
    void noEuItems();
    void rowsInTheirOrders();

private:
    // Valid only after initTestCase() has created the company; the reference belongs to m_company.
    const QSqlDatabase& db() const { return m_company->db(); }
    Books& books() { return *m_books; }
    // An "other item" posting of the partner in the first quarter of 2024.
    void tetel(int ugyfel, int jogcim, const QString& netto, const QString& bizonylat = QString())
    {
        // The header carries date, document number and partner, and the line below hangs on its
        // id. Partner 0 means none, and the document number matters only where a warning has to
        // name the posting.
        const int fej = books().konyveles(u"E"_s, QDate(2024, 2, 10), 0, QDate(), bizonylat, ugyfel);
        books().konyvelesTetel(fej, jogcim, m_kulcs, netto, u"0"_s);
    }
    // Runs both stages in their required order. The second call receives nothing but the
    // connection, so the period's figures reach it through the database, in temporary tables that
    // PostgreSQL shows only to the session that made them. Both calls therefore need the same
    // db().
    A60Osszesites epites()
    {
        NullProgress p;
        BevallasOsszeallitas(db(), u"A60"_s, u"2024"_s, 0, q1, q31, false, p);
        return A60NyilatkozatEpites(db());
    }
    // Flattens each statement row into one string so that a whole table can be compared at once,
    // for example "1 AT U12345678 - Wiener GmbH 550". A null marking prints as "-", which keeps it
    // apart from an empty string. The order by makes the result independent of posting order.
    QStringList nyilv() const
    {
        QStringList out;
        QSqlQuery q = db::exec(db(),
                               u"select tipus, orszagkod, euadoszam, coalesce(jeloles, '-'), szlanev, ertek "
                               "from tempa60nyilv order by tipus, euadoszam, jeloles, szlanev"_s);
        while (q.next()) {
            QStringList r;
            // Columns 0 to 4 are plain text; the amount in column 5 goes through Books::text.
            // Changing the select list means changing both indexes.
            for (int i = 0; i < 5; ++i) {
                r << q.value(i).toString();
            }
            r << Books::text(q.value(5));
            out << r.join(u' ');
        }
        return out;
    }

    // Declared before m_books, so that even default destruction, which runs in reverse, drops the
    // books before the company whose connection they were given.
    std::unique_ptr<companyfixture::CheckedCompany> m_company;
    std::unique_ptr<Books> m_books;
    int m_kulcs = 0;
};

void TestA60ElonezetRules::initTestCase()
{
    // The company comes first because db() dereferences it. If the check fails, QVERIFY returns at
    // once, m_books stays null and Qt Test skips the test functions.
    m_company = std::make_unique<companyfixture::CheckedCompany>();
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(db(), false));
    m_books = std::make_unique<Books>(db());
}

void TestA60ElonezetRules::init()
{
    books().clear();
    // Looked up after the clear, so the id used by tetel() belongs to the books as they stand for
    // this run.
    m_kulcs = books().kulcs(u"0 EU"_s, 0);
}

void TestA60ElonezetRules::cleanupTestCase()
{
    // Books was built on the company's connection, so it goes first. Resetting an empty pointer
    // does nothing, which covers a failed initTestCase().
    m_books.reset();
    m_company.reset();
}

void TestA60ElonezetRules::typesAndMarkings_data()
{
    // sor1 and sor2 are the two line codes of a title, either of which may be empty. An empty
    // tipus means that no classification is expected at all, as for 07 with 20.
    QTest::addColumn<QString>("sor1");
    QTest::addColumn<QString>("sor2");
    QTest::addColumn<QString>("jogcim");
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<QString>("jeloles");
    QTest::addColumn<bool>("pontositas");
    QTest::newRow("supply of goods") << u"02"_s << QString() << u"EU értékesítés"_s << u"1"_s << QString() << false;
    // Goods win over acquisition whichever column holds the code: 11 alone would be type 2, but 02
    // in the second column makes it type 1. The final buyer wording then adds no letter, since C
    // belongs to acquisitions.
    QTest::newRow("02 and 11: goods first") << u"11"_s << u"02"_s << u"Végső vevő"_s << u"1"_s << QString() << false;
    QTest::newRow("intermediary on 89") << u"89"_s << QString() << u"Lánc"_s << u"1"_s << u"B"_s << false;
    QTest::newRow("tax warehouse in lower case")
        << u"57"_s << QString() << u"Értékesítés adóraktárból"_s << u"1"_s << u"R"_s << false;
    QTest::newRow("customs representative on 58")
        << QString() << u"58"_s << u"Vámjogi képviselő útján"_s << u"1"_s << u"K"_s << false;
    QTest::newRow("57 naming neither") << u"57"_s << QString() << u"Export"_s << u"1"_s << u"X"_s << true;
    QTest::newRow("88 and 92: intermediary acquisition")
        << u"88"_s << u"92"_s << u"Beszerzés"_s << u"2"_s << u"B"_s << false;
    QTest::newRow("final buyer") << u"13"_s << QString() << u"Végső vevő beszerzés"_s << u"2"_s << u"C"_s << false;
    QTest::newRow("representative on 16")
        << u"16"_s << QString() << u"VÁMJOGI KÉPVISELŐ"_s << u"2"_s << u"K"_s << false;
    QTest::newRow("transfer of own goods")
        << u"12"_s << QString() << u"Vagyonáthelyezés"_s << u"2"_s << u"V"_s << false;
    QTest::newRow("plain acquisition") << u"14"_s << QString() << u"Áru"_s << u"2"_s << QString() << false;
    // Services carry no letter even when the title contains a word that would mark goods or
    // acquisitions.
    QTest::newRow("services supplied") << u"07"_s << u"92"_s << u"Adóraktár"_s << u"3"_s << QString() << false;
    QTest::newRow("services received") << u"18"_s << QString() << u"Végső vevő"_s << u"4"_s << QString() << false;
    QTest::newRow("no statement line") << u"07"_s << u"20"_s << u"Belföld"_s << QString() << QString() << false;
}

void TestA60ElonezetRules::typesAndMarkings()
{
    QFETCH(QString, sor1);
    QFETCH(QString, sor2);
    QFETCH(QString, jogcim);
    QFETCH(QString, tipus);
    QFETCH(QString, jeloles);
    QFETCH(bool, pontositas);
    const auto b = A60TipusJeloles(sor1, sor2, jogcim);
    // Presence is compared first; a mismatch returns from the test, so the dereference below
    // happens only for an expected result.
    QCOMPARE(b.has_value(), !tipus.isEmpty());
    if (b) {
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas.
        QCOMPARE(*b, (A60Besorolas{tipus, jeloles, pontositas}));
    }
}

void TestA60ElonezetRules::euTaxNumbers_data()
{
    QTest::addColumn<QString>("szam");
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<QString>("hiba");
    QTest::addColumn<QString>("orszag");
    QTest::addColumn<QString>("adoszam");
    // The messages begin with a colon because the summary puts the partner's code and name in
    // front of them, as in "(Ügyfélkód: 5) Kurz GmbH: ...".
    const QString hossz = u": nem megfelelő hosszúságú EU adószám!"_s;
    QTest::newRow("Austrian") << u"ATU12345678"_s << u"1"_s << QString() << u"AT"_s << u"U12345678"_s;
    // Romanian numbers may be shorter than others: RO1234 passes with six characters, while
    // DE12345 fails with seven. RO1 is still too short.
    QTest::newRow("Romanian short") << u"RO1234"_s << u"1"_s << QString() << u"RO"_s << u"1234"_s;
    QTest::newRow("Romanian after a blank") << u" ro1234"_s << u"3"_s << QString() << u"RO"_s << u"1234"_s;
    QTest::newRow("Romanian too short") << u"RO1"_s << u"2"_s << hossz << QString() << QString();
    QTest::newRow("German too short") << u"DE12345"_s << u"1"_s << hossz << QString() << QString();
    QTest::newRow("one character") << u"D"_s << u"4"_s << hossz << QString() << QString();
    QTest::newRow("country alone, goods") << u"DE"_s << u"1"_s << hossz << QString() << QString();
    QTest::newRow("country alone, services supplied") << u"DE"_s << u"3"_s << hossz << QString() << QString();
    // A bare country code is accepted for types 2 and 4, where the number becomes "0", and refused
    // for types 1 and 3. The trailing blank and lower case here also show that the input is
    // trimmed and upper-cased.
    QTest::newRow("country alone, acquisition") << u"de "_s << u"2"_s << QString() << u"DE"_s << u"0"_s;
    QTest::newRow("country alone, services received") << u"DE"_s << u"4"_s << QString() << u"DE"_s << u"0"_s;
    QTest::newRow("digit first") << u"1A23456789"_s << u"1"_s
                                 << u": az EU adószám első két karaktere csak betű lehet!"_s << QString() << QString();
    QTest::newRow("missing") << u"  "_s << u"1"_s << u": hiányzó EU adószám!"_s << QString() << QString();
    // The accented letter passes the letter check and is folded by the split, so "átu12345678"
    // becomes AT and U12345678.
    QTest::newRow("accented country code") << u"átu12345678"_s << u"2"_s << QString() << u"AT"_s << u"U12345678"_s;
}

void TestA60ElonezetRules::euTaxNumbers()
{
    QFETCH(QString, szam);
    QFETCH(QString, tipus);
    QFETCH(QString, hiba);
    QFETCH(QString, orszag);
    QFETCH(QString, adoszam);
    QCOMPARE(A60EuAdoszamHiba(szam, tipus), hiba);
    // Splitting is checked only for accepted numbers; the rows with an error leave the last two
    // columns empty.
    if (hiba.isEmpty()) {
        const A60Adoszam a = A60AdoszamBontas(szam);
        QCOMPARE(a.orszagkod, orszag);
        QCOMPARE(a.euadoszam, adoszam);
    }
}

void TestA60ElonezetRules::markingCaptions_data()
{
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<QString>("jeloles");
    QTest::addColumn<QString>("felirat");
    QTest::addColumn<QString>("betuvel");
    QTest::newRow("intermediary, goods") << u"1"_s << u"B"_s << u"Közbenső vevő"_s << u"B - Közbenső vevő"_s;
    QTest::newRow("warehouse, goods") << u"1"_s << u"R"_s << u"Adóraktár üzemeltető"_s << u"R - Adóraktár üzemeltető"_s;
    // The same letter can have a caption under one type and none under another: R exists for goods
    // only, C for acquisitions only.
    QTest::newRow("warehouse, acquisition") << u"2"_s << u"R"_s << QString() << QString();
    QTest::newRow("final buyer, acquisition") << u"2"_s << u"C"_s << u"Végső vevő"_s << u"C - Végső vevő"_s;
    QTest::newRow("final buyer, goods") << u"1"_s << u"C"_s << QString() << QString();
    QTest::newRow("transfer") << u"2"_s << u"V"_s << u"Vagyonáthelyezés"_s << u"V - Vagyonáthelyezés"_s;
    QTest::newRow("representative") << u"2"_s << u"K"_s << u"Közvetett vámjogi képviselő"_s
                                    << u"K - Közvetett vámjogi képviselő"_s;
    QTest::newRow("faulty under services")
        << u"3"_s << u"X"_s << u"Hibásnak jelölt tétel"_s << u"X - Hibásnak jelölt tétel"_s;
    QTest::newRow("intermediary under services") << u"4"_s << u"B"_s << QString() << QString();
    QTest::newRow("no letter") << u"1"_s << QString() << QString() << QString();
}

void TestA60ElonezetRules::markingCaptions()
{
    QFETCH(QString, tipus);
    QFETCH(QString, jeloles);
    QFETCH(QString, felirat);
    QFETCH(QString, betuvel);
    QCOMPARE(GetJelolesDisplay(tipus, jeloles, false), felirat);
    // With the flag set, the letter and a dash precede the caption. Where no caption exists the
    // result must stay empty, without a stray "R - ".
    QCOMPARE(GetJelolesDisplay(tipus, jeloles, true), betuvel.isEmpty() ? felirat : betuvel);
}

void TestA60ElonezetRules::statementOfTheQuarter()
{
    Books& b = books();
    const int ertekesites = b.jogcim(u"2024"_s, u"02"_s, QString(), u"EU termékértékesítés"_s);
    const int vegso = b.jogcim(u"2024"_s, u"13"_s, QString(), u"Beszerzés végső vevőként"_s);
    const int vamjogi = b.jogcim(u"2024"_s, u"13"_s, QString(), u"Beszerzés vámjogi képviselővel"_s);
    const int szolg = b.jogcim(u"2024"_s, u"92"_s, QString(), u"Szolgáltatás EU-ba"_s);
    const int igenybe = b.jogcim(u"2024"_s, u"18"_s, QString(), u"Szolgáltatás EU-ból"_s);
    const int belfold = b.jogcim(u"2024"_s, u"07"_s, QString(), u"Belföldi értékesítés"_s);

    const int osztrak = b.ugyfel(u"Wiener GmbH"_s, u"ATU12345678"_s);
    tetel(osztrak, ertekesites, u"300"_s);
    tetel(osztrak, ertekesites, u"250"_s);
    tetel(osztrak, belfold, u"90000"_s); // not a statement line
    const int nemet = b.ugyfel(u"Berliner AG"_s, u"DE123456789"_s);
    tetel(nemet, ertekesites, u"300"_s);
    tetel(nemet, ertekesites, u"-350"_s); // -50 Ft: dropped
    tetel(nemet, szolg, u"500"_s);        // exactly 500 Ft stays
    tetel(nemet, igenybe, u"-500"_s);     // and -500 Ft too
    // Together with the 500 and -500 above, this fixes the limit: a row's absolute total must
    // reach 500 Ft, and 499.99 is not rounded up to it.
    tetel(b.ugyfel(u"Roma SRL"_s, u"IT12345678901"_s), igenybe, u"499.99"_s);
    // Two markings of one partner, and a second name under the same number.
    tetel(nemet, vegso, u"1000"_s);
    tetel(nemet, vamjogi, u"2000"_s);
    // Stored in lower case but shown as DE 123456789. Rows are kept apart by name as well as
    // number, so the 4000 does not join the 1000 of the first partner.
    const int nemet2 = b.ugyfel(u"Berliner AG Zweigniederlassung"_s, u"de123456789"_s);
    tetel(nemet2, vegso, u"4000"_s);
    // A country code alone is an acquisition's number "0".
    const int ceg = b.ugyfel(u"Paris SA"_s, u"FR"_s);
    tetel(ceg, vegso, u"700"_s);

    const A60Osszesites o = epites();
    QCOMPARE(nyilv(),
             (QStringList{
                 u"1 AT U12345678 - Wiener GmbH 550"_s,
                 u"2 FR 0 C Paris SA 700"_s,
                 u"2 DE 123456789 C Berliner AG 1000"_s,
                 u"2 DE 123456789 C Berliner AG Zweigniederlassung 4000"_s,
                 u"2 DE 123456789 K Berliner AG 2000"_s,
                 u"3 DE 123456789 - Berliner AG 500"_s,
                 u"4 DE 123456789 - Berliner AG -500"_s,
             }));
    // The index is the type number, so slot 0 stays zero. Type 2 has four rows, and its total is
    // 700 + 1000 + 4000 + 2000 = 7700.
    QCOMPARE(o.TipusDarab, (std::array<int, 5>{0, 1, 4, 1, 1}));
    QCOMPARE(o.TipusOsszeg[1], common::Money::forint(550));
    QCOMPARE(o.TipusOsszeg[2], common::Money::forint(7700));
    QCOMPARE(o.TipusOsszeg[4], common::Money::forint(-500));
    QCOMPARE(o.elsoTipus(), 1);
    QVERIFY(!o.NincsTetel());
    QVERIFY(o.figyelmeztetesek().isEmpty());
    // The builder's work table is gone; the statement and the engine's tables stay.
    QVERIFY(!db::TablaLetezik(db(), u"tempa60gyujto"_s));
    QVERIFY(db::scalar(db(), u"select to_regclass('pg_temp.tempa60nyilv') is not null"_s).toBool());
    QVERIFY(db::scalar(db(), u"select to_regclass('pg_temp.tempabevgyujto') is not null"_s).toBool());

    A60TablakTorlese(db());
    for (const QString& t : {u"tempabev"_s, u"tempabevgyujto"_s, u"tempa60nyilv"_s, u"tempa60seged"_s}) {
        // to_regclass gives null for a missing table instead of raising an error, so the query can
        // be asked after the drop.
        QVERIFY2(!db::scalar(db(), u"select to_regclass('pg_temp."_s + t + u"') is not null"_s).toBool(),
                 qPrintable(t));
    }
}

void TestA60ElonezetRules::partnersAndTitlesThatCannotStand()
{
    Books& b = books();
    const int raktar = b.jogcim(u"2024"_s, u"57"_s, QString(), u"Értékesítés adóraktárból"_s);
    const int hibas = b.jogcim(u"2024"_s, u"58"_s, QString(), u"Tranzit export"_s);
    const int szolg = b.jogcim(u"2024"_s, u"92"_s, QString(), u"Tanácsadás"_s);
    const int beszerzes = b.jogcim(u"2024"_s, u"11"_s, QString(), u"EU beszerzés"_s);

    const int jo = b.ugyfel(u"Praha s.r.o."_s, u"CZ12345678"_s);
    tetel(jo, raktar, u"10000"_s);
    // Both postings under this title merge into one X row of 20000 + 30000 = 50000: a title that
    // needs correcting still leaves its amount in the statement, unlike a partner with a bad
    // number.
    tetel(jo, hibas, u"20000"_s);
    tetel(jo, hibas, u"30000"_s); // the title is named once
    const int rovid = b.ugyfel(u"Kurz GmbH"_s, u"DE12345"_s);
    tetel(rovid, szolg, u"5000"_s);
    tetel(rovid, beszerzes, u"5000"_s); // the partner is named once
    const int betu = b.ugyfel(u"Digit Kft"_s, u"1A23456789"_s);
    tetel(betu, szolg, u"5000"_s);
    const int nincs = b.ugyfel(u"Üres Bt"_s, QString());
    tetel(nincs, beszerzes, u"5000"_s);
    const int csakOrszag = b.ugyfel(u"Madrid SL"_s, u"ES"_s);
    tetel(csakOrszag, szolg, u"5000"_s);
    // Posted without a partner, and on a partner deleted since.
    tetel(0, beszerzes, u"7000"_s, u"P-NINCS"_s);
    const int torolt = b.ugyfel(u"Törölt Kft"_s, u"SK1234567890"_s);
    tetel(torolt, beszerzes, u"8000"_s, u"P-TOROLT"_s);
    // Deleted only after posting, so the item keeps an id that no longer leads to a partner. The
    // number itself was well formed, which leaves the missing partner as the only reason for the
    // warning.
    db::exec(db(), u"delete from ugyfel where id = ?"_s, {torolt});

    const A60Osszesites o = epites();
    QCOMPARE(nyilv(), (QStringList{u"1 CZ 12345678 R Praha s.r.o. 10000"_s, u"1 CZ 12345678 X Praha s.r.o. 50000"_s}));
    const QString id = u"(Ügyfélkód: "_s;
    // Three separate messages in a fixed order: partners with faulty numbers, titles to reword,
    // then items lacking a partner. The ids are assigned at run time, so they are inserted into
    // the expected text.
    QCOMPARE(o.figyelmeztetesek(),
             (QStringList{
                 u"Javítsa a Partnernyilvántartásban a felsorolt ügyfelek EU adószámát: \r\n\r\n"_s + id
                     + QString::number(rovid) + u") Kurz GmbH: nem megfelelő hosszúságú EU adószám!\r\n"_s + id
                     + QString::number(betu) + u") Digit Kft: az EU adószám első két karaktere csak betű lehet!\r\n"_s
                     + id + QString::number(nincs) + u") Üres Bt: hiányzó EU adószám!\r\n"_s + id
                     + QString::number(csakOrszag) + u") Madrid SL: nem megfelelő hosszúságú EU adószám!\r\n"_s,
                 u"Pontosítsa a felsorolt jogcímek elnevezését a Főképernyő \\ Jogcímek menüpontban: \r\n\r\n"
                 "Tranzit export: az elnevezésben nem szerepel az adóraktár vagy a vámjogi képviselő kifejezés!\r\n"
                 "\r\n( A táblázatban X-el lettek megjelölve a hibás tételek! )"_s,
                 u"A felsorolt tételek partner vagy jogcím hiányában nem szerepelnek a nyilatkozatban, pótolja a "
                 "hiányzó adatokat: \r\n\r\nP-NINCS: a tételhez nincs partner rendelve!\r\nP-TOROLT: a tétel "
                 "partnere (Ügyfélkód: "_s
                     + QString::number(torolt) + u") nem található a Partnernyilvántartásban!\r\n"_s,
             }));
}

void TestA60ElonezetRules::noEuItems()
{
    const int belfold = books().jogcim(u"2024"_s, u"07"_s);
    // The partner has no tax number, yet no warning may follow, because numbers matter only for
    // items on a statement line.
    tetel(books().ugyfel(u"Belföldi Kft"_s, QString()), belfold, u"10000"_s);
    const A60Osszesites o = epites();
    QCOMPARE(o.TipusDarab, (std::array<int, 5>{}));
    QVERIFY(o.NincsTetel());
    QCOMPARE(o.elsoTipus(), 0);
    QVERIFY(o.figyelmeztetesek().isEmpty());
    QCOMPARE(common::RekordSzam(db(), u"tipus"_s, u"tempa60nyilv"_s), 0);
}

void TestA60ElonezetRules::rowsInTheirOrders()
{
    const int ertekesites = books().jogcim(u"2024"_s, u"03"_s);
    const int raktar = books().jogcim(u"2024"_s, u"57"_s, QString(), u"Adóraktár"_s);
    // Posting order, number order and value order all differ between these partners, so an
    // unsorted list cannot match the expectations below.
    tetel(books().ugyfel(u"Alfa"_s, u"PL9999999999"_s), ertekesites, u"3000"_s);
    tetel(books().ugyfel(u"Béta"_s, u"ATU1111111"_s), ertekesites, u"9000"_s);
    tetel(books().ugyfel(u"Gamma"_s, u"PL1111111111"_s), raktar, u"1000"_s);
    epites();
    auto nevek = [](const QList<A60Sor>& sorok) {
        QStringList n;
        for (const A60Sor& s : sorok) {
            n << s.szlanev;
        }
        return n;
    };
    // The default is ascending by the number without its country code: 1111111111, 9999999999,
    // U1111111. Sorting by country would have put the Austrian partner first.
    QCOMPARE(nevek(A60Sorok(db(), u"1"_s)), (QStringList{u"Gamma"_s, u"Alfa"_s, u"Béta"_s}));
    QCOMPARE(nevek(A60Sorok(db(), u"1"_s, u"ERTEK"_s, u"DESC"_s)), (QStringList{u"Béta"_s, u"Alfa"_s, u"Gamma"_s}));
    // A name outside the window's columns sorts by the tax number and reaches no statement.
    QCOMPARE(nevek(A60Sorok(db(), u"1"_s, u"ertek; drop table tempa60nyilv"_s, u"DESC"_s)),
             (QStringList{u"Béta"_s, u"Alfa"_s, u"Gamma"_s}));
    QVERIFY(A60Sorok(db(), u"2"_s).isEmpty());
    const QList<A60Sor> print = A60NyomtatasiSorok(db());
    QCOMPARE(nevek(print), (QStringList{u"Gamma"_s, u"Alfa"_s, u"Béta"_s}));
    // The key joins type, country, number, name and marking, the fields that tell one statement
    // row from another.
    QCOMPARE(print[0].kulcs(), u"1|PL|1111111111|Gamma|R"_s);
    QCOMPARE(print[2].euadoszam, u"U1111111"_s);
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestA60ElonezetRules)
#include "tst_a60elonezetrules.moc"
