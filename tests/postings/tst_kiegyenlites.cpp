/*
 * Tests how an invoice and its settlement belong together: whether their lines are assigned alike,
 * what name the settlement gets, and what is stored when a settlement posting is made from an
 * invoice. The tests write invoices and lines straight into one shared database, call the
 * functions and read the tables back as text. init() empties those tables before each test and
 * each data row, so nothing carries over. The last two tests make the database refuse an update,
 * to see what is left after a failure.
 */
#include "afacase.h"
#include "hooks.h"
#include "kiegyenlites.h"
#include "postingscompany.h"
#include "scriptedmessages.h"
#include "szamlakiegyenlites.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;
using common::Money;

class TestKiegyenlites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void assignmentMatch_data();
    void assignmentMatch();
    void firstStoredSettlementDecides();
    void invoiceLinesGone();
    void eventName_data();
    void eventName();
    void settlementPostingOfAnOutgoingInvoice();
    void settlementDates_data();
    void settlementDates();
    void cashSettlementGoesToTheDefaultDesk();
    void settlementFromLinesInMemory();
    void failedRecomputeStoresNothing();
    void callersTransactionCarriesIt();

private:
    // "title:column:key:tariff|…", a tariff "-" is NULL
    static QList<postings::PostingLine> parseLines(const QString& text);
    // Works for both line tables, as they share these columns; fejid is the id of the invoice or
    // of the posting, according to the table.
    void storeLines(const QString& table, int fejid, const QList<postings::PostingLine>& lines);
    int invoice(const QString& tipus,
                const QString& brutto,
                const QDate& teljesites = {2024, 3, 8},
                const QVariant& afaesed = QVariant());
    int settlement(int szamlaId);
    // Gives the same id for the same name, creating the title on first use.
    int title(const QString& name);
    void setEventSetting(const QString& value);

    std::unique_ptr<TestDatabase> m_company;
    // A copy of the connection that belongs to m_company, so it has to be let go first.
    QSqlDatabase m_db;
};

void TestKiegyenlites::initTestCase()
{
    // Fills both members. If it fails, Qt Test runs none of the tests.
    QVERIFY(openPostingsCompany(m_company, m_db));
}

void TestKiegyenlites::cleanupTestCase()
{
    m_db = QSqlDatabase();
    m_company.reset();
}

// Qt Test calls this before each test function and before each row of a data-driven one. Deleting
// rows doesn't restart the id sequences, so the tests work with returned ids and never assume that
// an invoice has id 1.
void TestKiegyenlites::init()
{
    db::execText(m_db,
                 u"delete from konyveles; delete from konyvelestetel; delete from szamla; delete from szamlatetel; "
                 "delete from jogcimek; delete from penzintezet; "
                 "delete from beallitasok where cim = 'Esemény neve számla kipontozáskor'"_s);
    // One default and one other of each kind. The default cash desk is 3 although 1 has the lower
    // id, and the default bank is 2, so taking the first row or ignoring the kind gives a wrong
    // id.
    db::execText(
        m_db,
        u"insert into penzintezet (id, megnevezes, pvagyb, alapertelmezett) values "
        "(1, 'Pénztár', 'P', null), (2, 'Bank', 'B', 'T'), (3, 'Kassza 2', 'P', 'T'), (4, 'Bank 2', 'B', null)"_s);
}

QList<postings::PostingLine> TestKiegyenlites::parseLines(const QString& text)
{
    QList<postings::PostingLine> out;
    if (text.isEmpty()) {
        return out;
    }
    int n = 0;
    for (const QString& s : text.split(u'|')) {
        // Each entry needs all four fields, as they are read by index. split() keeps empty parts,
        // so "5:1:3:" still has a fourth field, an empty one.
        const QStringList f = s.split(u':');
        postings::PostingLine l;
        l.jogcimkod = f[0].toInt();
        l.oszlopid = f[1].toInt();
        l.afakod = f[2].toInt();
        // Keeps NULL and empty apart: "-" becomes a null string, which storeLines() writes as
        // NULL, while an empty field is stored as an empty text.
        l.vtsz = f[3] == u"-"_s ? QString() : (f[3].isEmpty() ? u""_s : f[3]);
        // The counter is raised here, before the VAT line uses it. The first line gets 100, 27 and
        // 127, the second 200, 54 and 254; the expected sums further down rest on these numbers.
        l.netto = Money::forint(100 * ++n); // amounts never take part in the match
        l.afa = Money::forint(27 * n);
        l.brutto = l.netto + l.afa;
        out << l;
    }
    return out;
}

void TestKiegyenlites::storeLines(const QString& table, int fejid, const QList<postings::PostingLine>& lines)
{
    for (const postings::PostingLine& l : lines) {
        // The table name can't be a bound value, so it is put into the text; callers pass fixed
        // names. Amounts go as decimal text, which keeps them exact.
        db::exec(m_db,
                 u"insert into "_s + table
                     + u" (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, megjegyzes, csoport1, vtsz, "
                       "mennyiseg) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                 {fejid,
                  l.jogcimkod,
                  l.oszlopid,
                  l.afakod,
                  l.netto.toDecimalText(),
                  l.afa.toDecimalText(),
                  l.brutto.toDecimalText(),
                  l.megjegyzes.isNull() ? QVariant() : QVariant(l.megjegyzes),
                  l.csoport1,
                  l.vtsz.isNull() ? QVariant() : QVariant(l.vtsz),
                  l.mennyiseg ? QVariant(*l.mennyiseg) : QVariant()});
    }
}

// Stores an invoice header without lines and returns its id. The net amount is fixed at 1000 and
// the VAT is the rest: a gross of 1270.5 gives 270.5. The lines stored later needn't add up to it.
// The one date given serves as kelt, teljesites and esedekesseg alike. The document number has 29
// characters, longer than a posting keeps.
int TestKiegyenlites::invoice(const QString& tipus,
                              const QString& brutto,
                              const QDate& teljesites,
                              const QVariant& afaesed)
{
    return db::scalar(
               m_db,
               u"insert into szamla (tipus, ugyfelid, bizonylatszam, megjegyzes, kelt, teljesites, esedekesseg, "
               "afaesed, fizmodkod, netto, afa, brutto) values (?, 9, 'SZ-2024/000017-EXPORT-KULFOLD', 'március', "
               "?, ?, ?, ?, 2, 1000, ?::numeric - 1000, ?) returning id"_s,
               {tipus, teljesites, teljesites, teljesites, afaesed, brutto, brutto})
        .toInt();
}

// Only a header tied to the invoice by szamlaid; a test that compares lines adds them with
// storeLines().
int TestKiegyenlites::settlement(int szamlaId)
{
    return db::scalar(m_db,
                      u"insert into konyveles (tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, bvagyk, "
                      "szamlaid) values ('K', '2024-03-09', 'P', 'x', 2, 'B', 'B', ?) returning id"_s,
                      {szamlaId})
        .toInt();
}

int TestKiegyenlites::title(const QString& name)
{
    const QVariant id = db::scalar(m_db, u"select id from jogcimek where megnevezes = ?"_s, {name});
    // An invalid value means that no row was found.
    if (id.isValid()) {
        return id.toInt();
    }
    return db::scalar(
               m_db, u"insert into jogcimek (megnevezes, bvagyk, oszlopid) values (?, 'B', 1) returning id"_s, {name})
        .toInt();
}

// Without this call no setting exists, as init() deletes it, and the default naming applies. The
// name deleted there has to be the same as this constant, or a setting would reach the next row.
void TestKiegyenlites::setEventSetting(const QString& value)
{
    db::exec(m_db,
             u"insert into beallitasok (cim, ertek) values (?, ?)"_s,
             {postings::EsemenyNeveSzamlaKipontozaskor, value});
}

void TestKiegyenlites::assignmentMatch_data()
{
    QTest::addColumn<bool>("fromPosting"); // posting validation: the invoice's lines are the stored ones
    QTest::addColumn<QString>("invoiceLines");
    QTest::addColumn<QString>("settlementLines");
    QTest::addColumn<QString>("message"); // empty: they match

    const QString posting = u"A számla és a kiegyenlítés kontírozásának egyeznie kell!"_s;
    const QString invoice =
        u"Ehhez a számlához már tartozik kiegyenlítés, így a számla és a kiegyenlítés kontírozásának egyeznie kell!"_s;
    const QString tariff = u"A számla és a kiegyenlítés VTSZ szerinti bontásának egyeznie kell!"_s;
    const QString pair = u"5:1:3:-|7:1:3:-"_s;
    // Each case runs in both directions: with the settlement's lines in memory against a stored
    // invoice, and the other way round. The prefix keeps the row names distinct.
    for (bool fromPosting : {true, false}) {
        const char* side = fromPosting ? "posting: " : "invoice: ";
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow((QByteArray(side) + name).constData()); };
        row("same lines, other amounts") << fromPosting << pair << pair << QString();
        // Lines are compared in their order, so the same two lines swapped count as a difference.
        // The wording of the message depends on the side being checked.
        row("same lines in the other order")
            << fromPosting << pair << u"7:1:3:-|5:1:3:-"_s << (fromPosting ? posting : invoice);
        row("a line more") << fromPosting << pair << pair + u"|5:1:3:-"_s << (fromPosting ? posting : invoice);
        row("another VAT key") << fromPosting << pair << u"5:1:3:-|7:1:2:-"_s << (fromPosting ? posting : invoice);
        row("another column") << fromPosting << pair << u"5:2:3:-|7:1:3:-"_s << (fromPosting ? posting : invoice);
        // Title, column and VAT key agree here, so the difference in the tariff number alone gives
        // its own message, the same on both sides.
        row("another tariff number") << fromPosting << u"5:1:3:8701"_s << u"5:1:3:8702"_s << tariff;
        // NULL, empty and blank tariff numbers count as equal, and blanks around a number are
        // ignored.
        row("tariff NULL against empty") << fromPosting << u"5:1:3:-"_s << u"5:1:3:"_s << QString();
        row("tariff NULL against blanks") << fromPosting << u"5:1:3:-"_s << u"5:1:3:   "_s << QString();
        row("tariff with blanks around") << fromPosting << u"5:1:3: 8701"_s << u"5:1:3:8701 "_s << QString();
    }
}

void TestKiegyenlites::assignmentMatch()
{
    QFETCH(bool, fromPosting);
    QFETCH(QString, invoiceLines);
    QFETCH(QString, settlementLines);
    QFETCH(QString, message);
    const int id = invoice(u"K"_s, u"1270"_s);
    const QList<postings::PostingLine> inv = parseLines(invoiceLines);
    const QList<postings::PostingLine> set = parseLines(settlementLines);
    // Has to stand before the call, as it collects the messages shown; a match must leave it
    // empty.
    ScriptedMessages msgs;
    bool matched = false;
    if (fromPosting) {
        storeLines(u"szamlatetel"_s, id, inv);
        // std::nullopt stands for the side to be read from the database, here the invoice's lines.
        // The other branch passes the invoice's lines and leaves out the settlement's.
        matched = postings::SzamlaKontirozasEgyezes(m_db, id, std::nullopt, set);
    } else {
        storeLines(u"konyvelestetel"_s, settlement(id), set);
        matched = postings::SzamlaKontirozasEgyezes(m_db, id, inv, std::nullopt);
    }
    QCOMPARE(matched, message.isEmpty());
    QCOMPARE(msgs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(msgs.shown()[0].caption, u"Figyelmeztetés"_s);
    }
}

void TestKiegyenlites::firstStoredSettlementDecides()
{
    const int id = invoice(u"K"_s, u"1270"_s);
    const int first = settlement(id);
    const int second = settlement(id);
    // The first by ID decides, not the row the server happens to return first: stored
    // again, the first one lies behind the second.
    db::exec(m_db, u"delete from konyveles where id = ?"_s, {first});
    db::exec(m_db,
             u"insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, bvagyk, "
             "szamlaid) values (?, 'K', '2024-03-09', 'P', 'x', 2, 'B', 'B', ?)"_s,
             {first, id});
    storeLines(u"konyvelestetel"_s, first, parseLines(u"5:1:3:-"_s));
    storeLines(u"konyvelestetel"_s, second, parseLines(u"7:1:3:-"_s));
    ScriptedMessages msgs;
    // Both calls are needed: the lines of the first settlement match, and those of the second
    // don't, although they are stored for the same invoice.
    QVERIFY(postings::SzamlaKontirozasEgyezes(m_db, id, parseLines(u"5:1:3:-"_s), std::nullopt));
    QVERIFY(!postings::SzamlaKontirozasEgyezes(m_db, id, parseLines(u"7:1:3:-"_s), std::nullopt));
}

void TestKiegyenlites::invoiceLinesGone()
{
    // The header is stored but no lines are. An invoice found without lines is reported as deleted
    // by another user, not as a mismatch.
    const int id = invoice(u"B"_s, u"1270"_s);
    ScriptedMessages msgs;
    QVERIFY(!postings::SzamlaKontirozasEgyezes(m_db, id, std::nullopt, parseLines(u"5:1:3:-"_s)));
    QCOMPARE(msgs.texts(), QStringList{u"A kiegyenlítendő számlát egy másik felhasználó törölte a rendszerből!"_s});
}

void TestKiegyenlites::eventName_data()
{
    QTest::addColumn<QString>("setting"); // null: not set
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("expected");

    // The first title comes twice, to show that a repeated one is named once.
    const QStringList three{u"Áru"_s, u"Szolgáltatás"_s, u"Áru"_s};
    QTest::newRow("default: first title and note") << QString() << three << u"K"_s << u"március"_s << u"Áru március"_s;
    QTest::newRow("first title") << u"ELSOJOGCIM"_s << three << u"K"_s << u"március"_s << u"Áru"_s;
    QTest::newRow("titles, each once") << u"JOGCIM"_s << three << u"K"_s << u"március"_s << u"Áru, Szolgáltatás"_s;
    QTest::newRow("titles and note") << u"JOGCIM,MEGJEGYZES"_s << three << u"K"_s << u"március"_s
                                     << u"Áru, Szolgáltatás március"_s;
    // Whole names are compared: "áru" is part of "Nagyáru" but still gets its place, while the
    // second "Nagyáru" is dropped.
    QTest::newRow("a name inside an earlier one still counts")
        << u"JOGCIM"_s << QStringList{u"Nagyáru"_s, u"áru"_s, u"Nagyáru"_s} << u"K"_s << QString() << u"Nagyáru, áru"_s;
    // The blank between title and note is put in even when there is no note. The row without lines
    // below shows the same from the other side, with the blank in front.
    QTest::newRow("an empty note leaves a blank")
        << u"ELSOJOGCIM,MEGJEGYZES"_s << three << u"K"_s << QString() << u"Áru "_s;
    QTest::newRow("note alone, untrimmed") << u"MEGJEGYZES"_s << three << u"K"_s << u" március "_s << u" március "_s;
    // With the note as the only source and nothing in it, a fixed text is used, chosen by the
    // invoice's type. A note of blanks only counts as empty too, as the next row shows.
    QTest::newRow("no note, incoming") << u"MEGJEGYZES"_s << three << u"B"_s << QString()
                                       << u"Bejövő számla kiegyenlítése"_s;
    QTest::newRow("blank note, outgoing")
        << u"MEGJEGYZES"_s << three << u"K"_s << u"   "_s << u"Kimenő számla kiegyenlítése"_s;
    // The first name has 30 characters and the separator 2, so 18 of the second remain: "Második
    // hosszú jog".
    QTest::newRow("cut at 50 characters")
        << u"JOGCIM"_s << QStringList{u"Nagyon hosszú nevű első jogcím"_s, u"Második hosszú jogcím neve"_s} << u"K"_s
        << QString() << u"Nagyon hosszú nevű első jogcím, Második hosszú jog"_s;
    QTest::newRow("no lines") << u"JOGCIM,MEGJEGYZES"_s << QStringList() << u"K"_s << u"március"_s << u" március"_s;
}

void TestKiegyenlites::eventName()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, titles);
    QFETCH(QString, tipus);
    QFETCH(QString, note);
    QFETCH(QString, expected);
    // Null means that no setting is stored at all, which is not the same as storing an empty one.
    if (!setting.isNull()) {
        setEventSetting(setting);
    }
    QList<postings::PostingLine> lines;
    for (const QString& t : titles) {
        postings::PostingLine l;
        l.jogcimkod = title(t);
        l.oszlopid = 1;
        lines << l;
    }
    // Only the type and the note are filled in; the titles come from the lines passed along, so no
    // invoice has to be stored.
    postings::InvoiceHeader h;
    h.tipus = tipus;
    h.megjegyzes = note;
    QCOMPARE(postings::KiegyenlitesEsemenyNev(m_db, h, lines), expected);
}

void TestKiegyenlites::settlementPostingOfAnOutgoingInvoice()
{
    setEventSetting(u"JOGCIM,MEGJEGYZES"_s);
    // The VAT date differs from the performance date on purpose: the posting of an outgoing
    // invoice must take 8 March, not 20 March.
    const int id = invoice(u"K"_s, u"1270.5"_s, {2024, 3, 8}, QDate(2024, 3, 20));
    // The title ids of 0 are placeholders, replaced below by those of real titles, whose names
    // make up the event name.
    QList<postings::PostingLine> invLines = parseLines(u"0:1:3:-|0:2:3:8701"_s);
    invLines[0].jogcimkod = title(u"Áru"_s);
    invLines[1].jogcimkod = title(u"Szolgáltatás"_s);
    invLines[0].megjegyzes = u"első"_s;
    invLines[1].csoport1 = 4;
    invLines[1].mennyiseg = 2.5;
    // The gross was worked out earlier and stays 254, so the expected line shows that the amounts
    // are copied and not calculated again.
    invLines[1].netto = Money::fromDecimalText(u"170.25"_s);
    storeLines(u"szamlatetel"_s, id, invLines);
    const postings::InvoiceHeader h = *postings::loadInvoiceHeader(m_db, id);

    // The flag after the connection lets the function run its own transaction. The two at the end
    // stand for reverse charge and cash.
    const int posting = postings::SzamlaKiegyenlitesRogzites(m_db, true, h, u"K"_s, id, false, false);
    QVERIFY(posting > 0);
    // Net, VAT and gross come from the invoice header, 270.5 of VAT, and not from the lines. The
    // document number is cut to its first 26 characters.
    QCOMPARE(lines(m_db,
                   u"select tipus, to_char(datum, 'YYYY-MM-DD'), to_char(afaesed, 'YYYY-MM-DD'), "
                   "coalesce(fordafaesed::text, 'NULL'), bizonylatszam, megnevezes, ugyfelid, penzintezetid, pvagyb, "
                   "bvagyk, netto, afa, brutto, bevetel, kiadas, szamlaid, coalesce(megjegyzes, 'NULL'), sorrend, "
                   "buildno from konyveles"_s),
             QStringList{u"K|2024-03-08|2024-03-08|NULL|SZ-2024/000017-EXPORT-KULF|Áru, Szolgáltatás március|9|2|B|B|"
                         "1000.0000|270.5000|1270.5000|1270.5000|0.0000|%1|NULL|99999|0"_s.arg(id)});
    // The column totals do come from the lines: 100 in column 1, 170.25 in column 2 and 27 + 54 =
    // 81 as VAT. The expense columns stay 0, as the invoice is outgoing.
    QCOMPARE(lines(m_db, u"select bevert, bevegyeb1, bevafa, kiaafa, kiaanyag from konyveles"_s),
             QStringList{u"100.0000|170.2500|81.0000|0.0000|0.0000"_s});
    QCOMPARE(
        lines(m_db,
              u"select fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, coalesce(megjegyzes, 'NULL'), "
              "csoport1, coalesce(vtsz, 'NULL'), coalesce(mennyiseg::text, 'NULL') from konyvelestetel order by id"_s),
        (QStringList{
            u"%1|%2|1|3|100.0000|27.0000|127.0000|első|0|NULL|NULL"_s.arg(posting).arg(invLines[0].jogcimkod),
            u"%1|%2|2|3|170.2500|54.0000|254.0000|NULL|4|8701|2.5"_s.arg(posting).arg(invLines[1].jogcimkod)}));
    // The settlement is written back to the invoice too, with the full gross and the date of the
    // posting.
    QCOMPARE(lines(m_db, u"select kiegyenlitve || ' ' || to_char(kiegyenlites, 'YYYY-MM-DD') from szamla"_s),
             QStringList{u"1270.5000 2024-03-08"_s});
    // This overload reads the stored lines by table and id, and has to give the same name as the
    // posting got.
    QCOMPARE(postings::KiegyenlitesEsemenyNev(m_db, h, postings::LineTable::Szamlatetel, id),
             u"Áru, Szolgáltatás március"_s);
}

void TestKiegyenlites::settlementDates_data()
{
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<QDate>("invoiceVatDate");
    QTest::addColumn<bool>("reverseCharge");
    QTest::addColumn<QString>("expected"); // afaesed fordafaesed bvagyk bevetel kiadas

    const QDate vat(2024, 4, 2);
    // An incoming invoice takes its own VAT date and falls back to the performance date without
    // one; an outgoing one ignores it. Reverse charge fills the second date with the same day,
    // otherwise that is NULL. The type also decides whether the gross of 500 goes to bevetel or to
    // kiadas.
    QTest::newRow("incoming with a VAT date") << u"B"_s << vat << false << u"2024-04-02|NULL|K|0.0000|500.0000"_s;
    QTest::newRow("incoming without a VAT date")
        << u"B"_s << QDate() << false << u"2024-03-08|NULL|K|0.0000|500.0000"_s;
    QTest::newRow("outgoing takes the performance date")
        << u"K"_s << vat << false << u"2024-03-08|NULL|B|500.0000|0.0000"_s;
    QTest::newRow("reverse charge") << u"B"_s << vat << true << u"2024-04-02|2024-04-02|K|0.0000|500.0000"_s;
}

void TestKiegyenlites::settlementDates()
{
    QFETCH(QString, tipus);
    QFETCH(QDate, invoiceVatDate);
    QFETCH(bool, reverseCharge);
    QFETCH(QString, expected);
    // An invalid date stands for a missing one and is stored as NULL.
    const int id =
        invoice(tipus, u"500"_s, {2024, 3, 8}, invoiceVatDate.isValid() ? QVariant(invoiceVatDate) : QVariant());
    storeLines(u"szamlatetel"_s, id, parseLines(u"5:5:3:-"_s));
    const postings::InvoiceHeader h = *postings::loadInvoiceHeader(m_db, id);
    QVERIFY(postings::SzamlaKiegyenlitesRogzites(m_db, true, h, tipus, id, reverseCharge, false) > 0);
    QCOMPARE(lines(m_db,
                   u"select to_char(afaesed, 'YYYY-MM-DD'), coalesce(to_char(fordafaesed, 'YYYY-MM-DD'), 'NULL'), "
                   "bvagyk, bevetel, kiadas from konyveles"_s),
             QStringList{expected});
}

void TestKiegyenlites::cashSettlementGoesToTheDefaultDesk()
{
    const int id = invoice(u"K"_s, u"127"_s);
    storeLines(u"szamlatetel"_s, id, parseLines(u"5:1:3:-"_s));
    const postings::InvoiceHeader h = *postings::loadInvoiceHeader(m_db, id);
    QVERIFY(postings::SzamlaKiegyenlitesRogzites(m_db, true, h, u"K"_s, id, false, true) > 0);
    // Desk 3 is the default one of kind P. The default bank or the first cash desk would show up
    // as 2B or 1P.
    QCOMPARE(lines(m_db, u"select penzintezetid || pvagyb from konyveles"_s), QStringList{u"3P"_s});
}

void TestKiegyenlites::settlementFromLinesInMemory()
{
    const int id = invoice(u"B"_s, u"1270"_s);
    storeLines(u"szamlatetel"_s, id, parseLines(u"9:9:3:-"_s)); // the invoice as stored before the edit
    const QList<postings::PostingLine> edited = parseLines(u"5:5:3:-|7:7:3:-"_s);
    const postings::InvoiceHeader h = *postings::loadInvoiceHeader(m_db, id);
    const int posting = postings::SzamlaKiegyenlitesRogzites(m_db, true, h, edited, u"B"_s, id, false, false);
    QVERIFY(posting > 0);
    QCOMPARE(lines(m_db, u"select jogcimkod || '/' || oszlopid from konyvelestetel order by id"_s),
             (QStringList{u"5/5"_s, u"7/7"_s}));
    // Net 100 goes to the expense of column 5 and 200 to that of column 7; the VAT is 27 + 54 =
    // 81.
    QCOMPARE(lines(m_db, u"select kiaanyag, kiaber, kiaafa, penzintezetid from konyveles"_s),
             QStringList{u"100.0000|200.0000|81.0000|2"_s});
}

void TestKiegyenlites::failedRecomputeStoresNothing()
{
    const int id = invoice(u"K"_s, u"127"_s);
    storeLines(u"szamlatetel"_s, id, parseLines(u"5:1:3:-"_s));
    const postings::InvoiceHeader h = *postings::loadInvoiceHeader(m_db, id);
    // Makes each update of an invoice fail, and with it the step that writes the settled amount
    // back.
    db::execText(m_db,
                 u"create function refuse_update() returns trigger language plpgsql as $$ begin "
                 "raise exception 'injected'; end $$"_s);
    db::execText(
        m_db, u"create trigger refuse_update before update on szamla for each row execute function refuse_update()"_s);
    const int posting = postings::SzamlaKiegyenlitesRogzites(m_db, true, h, u"K"_s, id, false, false);
    // Removed before the checks: a failed QCOMPARE leaves the function at once, and init() only
    // deletes rows, so the trigger would stay for the next tests.
    db::execText(m_db, u"drop trigger refuse_update on szamla; drop function refuse_update()"_s);
    // 0 tells the caller that nothing was recorded; neither the header nor its lines may remain.
    QCOMPARE(posting, 0);
    QCOMPARE(count(m_db, u"select count(*) from konyveles"_s), 0);
    QCOMPARE(count(m_db, u"select count(*) from konyvelestetel"_s), 0);
}

void TestKiegyenlites::callersTransactionCarriesIt()
{
    const int id = invoice(u"K"_s, u"127"_s);
    storeLines(u"szamlatetel"_s, id, parseLines(u"5:1:3:-"_s));
    const postings::InvoiceHeader h = *postings::loadInvoiceHeader(m_db, id);
    {
        db::Transaction tx(m_db);
        // With the flag false the function must not commit by itself, or the rollback at the end
        // of this block would come too late.
        QVERIFY(postings::SzamlaKiegyenlitesRogzites(m_db, false, h, u"K"_s, id, false, false) > 0);
        // the caller gives up: its rollback takes the settlement with it
    }
    QCOMPARE(count(m_db, u"select count(*) from konyveles"_s), 0);

    // A failed settlement leaves the caller's own work and its transaction usable.
    db::execText(m_db,
                 u"create function refuse_update() returns trigger language plpgsql as $$ begin "
                 "raise exception 'injected'; end $$"_s);
    db::execText(
        m_db, u"create trigger refuse_update before update on szamla for each row execute function refuse_update()"_s);
    {
        // PostgreSQL refuses further statements in a transaction after an error until it is rolled
        // back, at least to a savepoint. So the failed call has to undo its own part, or the
        // commit below couldn't keep the line inserted before it.
        db::Transaction tx(m_db);
        db::exec(m_db, u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod) values (?, 7, 1, 3)"_s, {id});
        QCOMPARE(postings::SzamlaKiegyenlitesRogzites(m_db, false, h, u"K"_s, id, false, false), 0);
        tx.commit();
    }
    db::execText(m_db, u"drop trigger refuse_update on szamla; drop function refuse_update()"_s);
    QCOMPARE(count(m_db, u"select count(*) from konyveles"_s), 0);
    // The line stored at the start and the one inserted in the transaction; 1 would mean that the
    // failure took the caller's work along.
    QCOMPARE(count(m_db, u"select count(*) from szamlatetel where fejid = ?"_s, {id}), 2);
}

QTEST_GUILESS_MAIN(TestKiegyenlites)
#include "tst_kiegyenlites.moc"
