/*
 * Saves invoices into a real company database and checks both the rows written and the refusals. A
 * test builds a document with doc() and an environment with ctx(), then save() runs the checking
 * step and, if that raises no error, the writing step. Both steps get the document by reference,
 * so a test can also check which ids the save put into it or left alone. The database is shared by
 * the tests and seeded again before each one.
 */
#include "../postings/postingscompany.h"
#include "invoicecompany.h"
#include "scriptedmessages.h"
#include "szamlamentes.h"
#include "tempsettings.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace invoicefixture;
using common::Money;
using companyfixture::lines;
using invoices::SzamlaDokumentum;
using invoices::SzamlaMentesKornyezet;
using invoices::SzamlaMezo;

namespace {

// Takes yyyy-mm-dd; a text in another form gives an invalid date rather than an error.
QDate d(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

class TestSzamlaMentes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void newOutgoingWithSettlement();
    void settlementFailureKeepsTheInvoice();
    void typedPartnerCreatedWithTheInvoice();
    void typedPartnerNeedsTheRight();
    void typedPartnerOfTheOtherKindBecomesGeneral();
    void numbersUniqueByType_data();
    void numbersUniqueByType();
    void modifyOverAnotherSaveRefused();
    void modifyOfDeletedRefused();
    void settledInvoiceKeepsItsTitles();
    void deletedCodeRowRefused();
    void outgoingSavesShareOneLock();
    void failedStatementRollsBack();

private:
    // The number is the invoice's bizonylatszam. The default method is a transfer, which books no
    // settlement; tests that need one pass Keszpenz.
    SzamlaDokumentum doc(const QString& tipus, const QString& number, int fizmod = Atutalas) const;
    // Zero stands for a new invoice; another value is the id of the invoice to be modified.
    SzamlaMentesKornyezet ctx(int modositando = 0) const;
    invoices::SzamlaMentesEredmeny save(SzamlaDokumentum& doc, SzamlaMentesKornyezet& c);

    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
    std::unique_ptr<TempSettings> m_settings;
};

void TestSzamlaMentes::initTestCase()
{
    QVERIFY(openPostingsCompany(m_company, m_db));
}

// Runs before each test function and each data row. The tests rely on szamla being empty here:
// several expect a count of 0 or 1 after a single save.
void TestSzamlaMentes::init()
{
    m_settings = std::make_unique<TempSettings>();
    seedInvoices(m_db);
}

// Builds a document that saves as it stands: two lines of 1000 and 200 net with 27% tax make 1200
// + 324 = 1524, the control gross. A test that replaces the lines must set kontrollBrutto too, as
// with 1270 for a single line of 1000.
SzamlaDokumentum TestSzamlaMentes::doc(const QString& tipus, const QString& number, int fizmod) const
{
    SzamlaDokumentum doc;
    doc.fej.tipus = tipus;
    doc.fej.ugyfelid = tipus == u"K"_s ? Vevo : Szallito;
    doc.fej.bizonylatszam = number;
    doc.fej.kelt = d("2024-03-01");
    doc.fej.teljesites = d("2024-03-02");
    doc.fej.esedekesseg = d("2024-03-09");
    doc.fej.afaesed = d("2024-03-02");
    doc.fej.fizmodkod = fizmod;
    // The line break and the closing space are there to be tidied: the first test expects "első
    // sor" in the table.
    doc.fej.megjegyzes = u"első\nsor "_s;
    doc.tetelek = {tipus == u"K"_s ? aru(1000) : anyag(1000), tipus == u"K"_s ? aru(200) : anyag(200)};
    doc.kontrollBrutto = Money::forint(1524);
    return doc;
}

SzamlaMentesKornyezet TestSzamlaMentes::ctx(int modositando) const
{
    SzamlaMentesKornyezet c;
    c.db = m_db;
    c.rogzites.fizmodok = invoices::fizmodLista(m_db);
    c.ModositandoID = modositando;
    return c;
}

// Joins the two steps as one call. An error of the first step is returned in a fresh result and
// VeglegesMentes is not reached, so the tests read refusals of both steps from the same hiba
// field.
invoices::SzamlaMentesEredmeny TestSzamlaMentes::save(SzamlaDokumentum& doc, SzamlaMentesKornyezet& c)
{
    if (auto h = invoices::AdatmentesElokeszitese(doc, c)) {
        invoices::SzamlaMentesEredmeny r;
        r.hiba = h;
        return r;
    }
    return invoices::VeglegesMentes(doc, c);
}

// A cash invoice is settled by the save itself. The test follows this through the header, the
// line, the cash book row and the messages, then repeats the save with a transfer to show the
// difference.
void TestSzamlaMentes::newOutgoingWithSettlement()
{
    ScriptedMessages msgs;
    SzamlaDokumentum v = doc(u"K"_s, u"K-1"_s, Keszpenz);
    v.tetelek = {aru(1000)};
    v.kontrollBrutto = Money::forint(1270);
    SzamlaMentesKornyezet c = ctx();
    const auto r = save(v, c);
    QVERIFY(!r.hiba);
    QVERIFY(r.id > 0);
    QVERIFY(r.kiegyenlitesId > 0);
    // The invoice is marked settled in full, 1270 of 1270, with the date 2024-03-02, which is the
    // document's teljesites and not its issue date.
    QCOMPARE(lines(m_db,
                   u"select tipus, ugyfelid, bizonylatszam, megjegyzes, kelt::date, teljesites::date, "
                   "esedekesseg::date, afaesed::date, fizmodkod, netto::numeric(19,0), mnetto::numeric(19,0), "
                   "afa::numeric(19,0), brutto::numeric(19,0), kiegyenlitve::numeric(19,0), kiegyenlites::date, "
                   "buildno, penzforgalmiafas is null from szamla where id = %1"_s.arg(r.id)),
             QStringList{u"K|301|K-1|első sor|2024-03-01|2024-03-02|2024-03-09|2024-03-02|1|1000|1000|270|1270|1270|"
                         "2024-03-02|0|true"_s});
    QCOMPARE(lines(m_db,
                   u"select jogcimkod, oszlopid, afakod, netto::numeric(19,0), afa::numeric(19,0), "
                   "brutto::numeric(19,0), csoport1 from szamlatetel where fejid = %1"_s.arg(r.id)),
             QStringList{u"101|1|1|1000|270|1270|202"_s});
    // The link is checked from both ends: the posting's id is the one returned in the result, and
    // its szamlaid is the invoice.
    QCOMPARE(lines(m_db, u"select id, tipus, szamlaid, pvagyb, bevetel::numeric(19,0) from konyveles"_s),
             QStringList{u"%1|K|%2|P|1270"_s.arg(r.kiegyenlitesId).arg(r.id)});
    // The save leaves the issue date in the environment object, so it is still there when c is
    // used for the next invoice.
    QCOMPARE(c.utolsoKelt, d("2024-03-01"));

    invoices::MentesUtaniUzenetek(c, r);
    QCOMPARE(msgs.texts(),
             QStringList{u"A számla kiegyenlítése a következő iktatószámmal került a stelvarodnikbe: %1"_s.arg(
                 r.kiegyenlitesId)});
    // A transfer books nothing at once, and says nothing outside continuous entry.
    msgs.clear();
    SzamlaDokumentum t = doc(u"K"_s, u"K-2"_s);
    const auto r2 = save(t, c);
    QVERIFY(r2.id > 0);
    QCOMPARE(r2.kiegyenlitesId, 0);
    invoices::MentesUtaniUzenetek(c, r2);
    QCOMPARE(msgs.texts(), QStringList());
    // The message about the next invoice appears once both switches are on; the same result r2
    // gave no message before.
    c.FolyamatosRogzites = true;
    c.rogzites.beallitasok.folyamatosUzenet = true;
    invoices::MentesUtaniUzenetek(c, r2);
    QCOMPARE(msgs.texts(), QStringList{u"A számla rögzítése megtörtént, rögzítheti a következőt!"_s});
}

// An invoice must survive when its settlement can't be booked. In PostgreSQL a failed statement
// aborts its transaction, so the posting has to be kept apart from the invoice's own writes, by a
// savepoint or a separate transaction. The failure comes back in kiegyenlitesHiba, not in hiba.
void TestSzamlaMentes::settlementFailureKeepsTheInvoice()
{
    // The cash book refuses the posting.
    db::execText(m_db,
                 u"create or replace function konyveles_hiba() returns trigger language plpgsql as "
                 "$$ begin raise exception 'hiba'; end $$; "
                 "create trigger konyveles_hiba before insert on konyveles for each row "
                 "execute function konyveles_hiba()"_s);
    ScriptedMessages msgs;
    SzamlaDokumentum v = doc(u"K"_s, u"K-1"_s, Keszpenz);
    SzamlaMentesKornyezet c = ctx();
    const auto r = save(v, c);
    QVERIFY(r.id > 0);
    QCOMPARE(r.kiegyenlitesId, 0);
    QVERIFY(r.kiegyenlitesHiba);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamla"_s), 1);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from konyveles"_s), 0);
    invoices::MentesUtaniUzenetek(c, r);
    QCOMPARE(msgs.texts(), QStringList{invoices::KiegyenlitesNemKeszult});
    // The database outlives this test, so the trigger has to go, or later cash invoices would lose
    // their settlements as well.
    db::execText(m_db, u"drop trigger konyveles_hiba on konyveles; drop function konyveles_hiba()"_s);
}

// A document with ugyfelid 0 and a typed name creates its partner during the save. Partner and
// invoice stand or fall together, so a refused number leaves neither a partner row nor an id in
// the document.
void TestSzamlaMentes::typedPartnerCreatedWithTheInvoice()
{
    ScriptedMessages msgs;
    // Takes the number K-1 with another partner; outgoing numbers must be unique across partners,
    // so the first save below is refused.
    db::execText(m_db,
                 u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod) "
                 "values ('K', 303, 'K-1', '2024-01-01', '2024-01-01', '2024-01-01', 2)"_s);
    SzamlaDokumentum v = doc(u"K"_s, u"K-1"_s);
    v.fej.ugyfelid = 0;
    v.ugyfelnev = u"Új Vevő\n"_s;
    SzamlaMentesKornyezet c = ctx();
    // The number is taken: the partner is not left behind.
    auto r = save(v, c);
    QVERIFY(r.hiba);
    QCOMPARE(r.hiba->text, u"Ezt a bizonylatszámot korábban már rögzítette a rendszerben!"_s);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from ugyfel where szlanev = 'Új Vevő'"_s), 0);
    QCOMPARE(v.fej.ugyfelid, 0);

    // The same document is saved again. This works because the refused attempt left ugyfelid at 0,
    // so the partner is created now, of type V for an outgoing invoice and without the line break
    // of the typed name.
    v.fej.bizonylatszam = u"K-2"_s;
    r = save(v, c);
    QVERIFY(!r.hiba);
    QCOMPARE(lines(m_db, u"select szlanev, tipus from ugyfel where id = %1"_s.arg(v.fej.ugyfelid)),
             QStringList{u"Új Vevő|V"_s});
    QCOMPARE(companyfixture::count(
                 m_db, u"select count(*) from szamla where id = ? and ugyfelid = ?"_s, {r.id, v.fej.ugyfelid}),
             1);

    // A downloaded invoice gives the new partner its tax data and address.
    SzamlaDokumentum b = doc(u"B"_s, u"N-1"_s);
    b.fej.ugyfelid = 0;
    b.ugyfelnev = u"Letöltött Kft."_s;
    SzamlaMentesKornyezet ci = ctx();
    ci.rogzites.importMod = true;
    core::LetoltottSzamla l;
    // With this status the number in ADOSZAM belongs in euadoszam, and the new partner's adoszam
    // stays null.
    l.fej.VATSTATUS = u"COMMUNITYVATNUMBER"_s;
    l.fej.ADOSZAM = u"ATU123"_s;
    l.fej.SZLAORSZAG = u"Ausztria"_s;
    l.fej.SZLAVAROS = u"Wien"_s;
    ci.letoltott = l;
    r = save(b, ci);
    QVERIFY(!r.hiba);
    QCOMPARE(lines(m_db,
                   u"select szlanev, tipus, euadoszam, adoszam is null, szlaorszag, szlavaros from ugyfel "
                   "where id = %1"_s.arg(b.fej.ugyfelid)),
             QStringList{u"Letöltött Kft.|S|ATU123|true|Ausztria|Wien"_s});
}

// A refused right stops the save before a partner or an invoice is written. The error has an empty
// text and names just the partner field.
void TestSzamlaMentes::typedPartnerNeedsTheRight()
{
    ScriptedMessages msgs;
    SzamlaDokumentum v = doc(u"K"_s, u"K-1"_s);
    v.fej.ugyfelid = 0;
    v.ugyfelnev = u"Senki"_s;
    SzamlaMentesKornyezet c = ctx();
    QStringList asked;
    // The callback receives the code of the right and answers whether the user has it. The
    // previous test leaves it unset and still creates partners, so an unset callback does not
    // refuse. It captures asked by reference, so asked has to live as long as the callback is
    // used.
    c.jogosultsag = [&](const QString& code) {
        asked << code;
        return false;
    };
    const auto r = save(v, c);
    QVERIFY(r.hiba);
    QCOMPARE(r.hiba->text, QString());
    QCOMPARE(r.hiba->mezo, SzamlaMezo::Ugyfel);
    QCOMPARE(asked, QStringList{u"PARTNER_UJ"_s});
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from ugyfel where szlanev = 'Senki'"_s), 0);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamla"_s), 0);
}

// The typed name finds the existing supplier 302 instead of creating a second partner. Since a
// supplier now appears on an outgoing invoice, its type is cleared to null, which makes it usable
// on both sides.
void TestSzamlaMentes::typedPartnerOfTheOtherKindBecomesGeneral()
{
    ScriptedMessages msgs;
    SzamlaDokumentum v = doc(u"K"_s, u"K-1"_s);
    v.fej.ugyfelid = 0;
    v.ugyfelnev = u"szállító bt."_s; // the names compare without letter case
    SzamlaMentesKornyezet c = ctx();
    const auto r = save(v, c);
    QVERIFY(!r.hiba);
    QCOMPARE(v.fej.ugyfelid, int(Szallito));
    QCOMPARE(lines(m_db, u"select tipus is null, buildno from ugyfel where id = 302"_s), QStringList{u"true|1"_s});
}

// Outgoing numbers are unique across partners, incoming ones for one partner, as two suppliers may
// use the same number. An empty refusal means that the save must succeed.
void TestSzamlaMentes::numbersUniqueByType_data()
{
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<int>("otherPartner");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("outgoing, other partner")
        << u"K"_s << int(Altalanos) << u"Ezt a bizonylatszámot korábban már rögzítette a rendszerben!"_s;
    QTest::newRow("outgoing, same partner")
        << u"K"_s << int(Vevo) << u"Ezt a bizonylatszámot korábban már rögzítette a rendszerben!"_s;
    QTest::newRow("incoming, other partner") << u"B"_s << int(Altalanos) << QString();
    QTest::newRow("incoming, same partner")
        << u"B"_s << int(Szallito) << u"Ezzel a bizonylatszámmal már rögzített számlát ehhez a partnerhez!"_s;
}

void TestSzamlaMentes::numbersUniqueByType()
{
    QFETCH(QString, tipus);
    QFETCH(int, otherPartner);
    QFETCH(QString, refusal);
    // The stored number is 'a-1' and the document's is "A-1", so the rows also show that letter
    // case makes no difference to the check.
    db::exec(m_db,
             u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod) "
             "values (?, ?, 'a-1', '2024-01-01', '2024-01-01', '2024-01-01', 2)"_s,
             {tipus, otherPartner});
    ScriptedMessages msgs;
    SzamlaDokumentum v = doc(tipus, u"A-1"_s);
    SzamlaMentesKornyezet c = ctx();
    const auto r = save(v, c);
    QCOMPARE(r.hiba ? r.hiba->text : QString(), refusal);
    // An accepted save makes two invoices with the prepared one; a refused one leaves that alone.
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamla"_s), refusal.isEmpty() ? 2 : 1);
    if (refusal.isEmpty()) {
        // Modifying keeps its own number.
        v.fej.megjegyzes = u"más"_s;
        // The uniqueness check has to leave out the invoice being modified, or it would clash with
        // its own number.
        SzamlaMentesKornyezet m = ctx(r.id);
        QVERIFY(!save(v, m).hiba);
    }
}

// Two users edit the same invoice. Both copies start with buildno 0; the first save raises the
// stored value to 1, so the second copy, still at 0, no longer matches and is refused.
void TestSzamlaMentes::modifyOverAnotherSaveRefused()
{
    ScriptedMessages msgs;
    SzamlaDokumentum v = doc(u"K"_s, u"K-1"_s);
    SzamlaMentesKornyezet c = ctx();
    const int id = save(v, c).id;
    QVERIFY(id > 0);
    SzamlaDokumentum mine = v;
    SzamlaDokumentum theirs = v;
    SzamlaMentesKornyezet cm = ctx(id);
    theirs.fej.megjegyzes = u"másik felhasználó"_s;
    QVERIFY(!save(theirs, cm).hiba);
    mine.fej.megjegyzes = u"enyém"_s;
    const auto r = save(mine, cm);
    QVERIFY(r.hiba);
    QCOMPARE(r.hiba->text, u"Ezt a számlát egy másik felhasználó módosította, így a mentés nem lehetséges!"_s);
    // A refused save must not raise the number in the document, or a second try would pass the
    // check and overwrite the other user's changes.
    QCOMPARE(mine.fej.buildno, 0);
    QCOMPARE(lines(m_db, u"select megjegyzes, buildno from szamla where id = %1"_s.arg(id)),
             QStringList{u"másik felhasználó|1"_s});
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamlatetel where fejid = ?"_s, {id}), 2);
}

// Modifying an invoice that has gone must end in a refusal and must not fall back to inserting it,
// which is why the final count is 0.
void TestSzamlaMentes::modifyOfDeletedRefused()
{
    ScriptedMessages msgs;
    SzamlaDokumentum v = doc(u"B"_s, u"B-1"_s);
    SzamlaMentesKornyezet c = ctx();
    const int id = save(v, c).id;
    db::exec(m_db, u"delete from szamla where id = ?"_s, {id});
    SzamlaMentesKornyezet cm = ctx(id);
    const auto r = save(v, cm);
    QVERIFY(r.hiba);
    QCOMPARE(r.hiba->text, u"Ezt a számlát egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamla"_s), 0);
}

// The settlement was booked to the titles of the invoice, so a settled invoice may not move to
// another title. Title 120 shares key, column and tax code with the old one, so nothing but the
// title itself can cause the refusal.
void TestSzamlaMentes::settledInvoiceKeepsItsTitles()
{
    ScriptedMessages msgs;
    SzamlaDokumentum v = doc(u"K"_s, u"K-1"_s, Keszpenz);
    v.tetelek = {aru(1000)};
    v.kontrollBrutto = Money::forint(1270);
    SzamlaMentesKornyezet c = ctx();
    const auto saved = save(v, c);
    QVERIFY(saved.kiegyenlitesId > 0);
    // Drops the messages of the first save, so the size of 1 checked below counts just the warning
    // of the second.
    msgs.clear();
    // Another title of the same key and column: the settlement's assignment no longer matches.
    db::execText(m_db,
                 u"insert into jogcimek (id, gyorskod, megnevezes, bvagyk, oszlopid, afakod) values "
                 "(120, 'AR2', 'Másik áru', 'B', 1, 1)"_s);
    v.tetelek[0].jogcimkod = 120;
    SzamlaMentesKornyezet cm = ctx(saved.id);
    const auto r = save(v, cm);
    QVERIFY(r.hiba);
    QCOMPARE(r.hiba->mezo, SzamlaMezo::Tetelek);
    QCOMPARE(msgs.texts().size(), 1); // the assignment check's own warning
    QCOMPARE(lines(m_db, u"select jogcimkod from szamlatetel where fejid = %1"_s.arg(saved.id)), QStringList{u"101"_s});
    // The amounts may change; the same titles save.
    msgs.clear();
    // Going back to the old title makes the document valid again; the refused save did not spoil
    // it for another try.
    v.tetelek[0].jogcimkod = Aru;
    v.fej.megjegyzes = u"javítva"_s;
    QVERIFY(!save(v, cm).hiba);
}

// Covers two references that can't be saved: a group deleted after the document was filled in, and
// a line with title 0 from an import, which gets its own message.
void TestSzamlaMentes::deletedCodeRowRefused()
{
    ScriptedMessages msgs;
    SzamlaDokumentum v = doc(u"K"_s, u"K-1"_s);
    v.tetelek[1].csoport1 = Elso;
    db::exec(m_db, u"delete from csoportok where id = ?"_s, {int(Elso)});
    SzamlaMentesKornyezet c = ctx();
    auto r = save(v, c);
    QVERIFY(r.hiba);
    QCOMPARE(r.hiba->text,
             u"A mentés nem lehetséges, mert a bizonylatot érintő adatokat (pl. termék, áfakulcs) egy másik "
             "felhasználó kitörölte!"_s);
    // A take-over line left without title asks for one.
    v.tetelek = {line(0, 0, 1000, 270, Afa27)};
    v.kontrollBrutto = Money::forint(1270);
    c.rogzites.importMod = true;
    r = save(v, c);
    QVERIFY(r.hiba);
    QCOMPARE(r.hiba->text, u"A jogcím kézi meghatározása szükséges!"_s);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamla"_s), 0);
}

// Advisory locks belong to a session, and the holder could take its own lock again, so the test
// needs a second connection to see it refused.
void TestSzamlaMentes::outgoingSavesShareOneLock()
{
    // Another connection in the middle of an outgoing save (or of the import) holds the lock.
    QSqlDatabase other = m_company->connect(u"other"_s);
    db::Transaction tx(other);
    invoices::KimenoSzamlaZar(other);
    {
        db::Transaction mine(m_db);
        // The try form answers false at once, where the waiting form would hang the test until the
        // other transaction ended.
        QCOMPARE(db::scalar(m_db, u"select pg_try_advisory_xact_lock(19286, 3)"_s).toBool(), false);
    }
    // The lock is bound to the transaction, so this commit releases it and the next attempt gets
    // it.
    tx.commit();
    db::Transaction mine(m_db);
    QCOMPARE(db::scalar(m_db, u"select pg_try_advisory_xact_lock(19286, 3)"_s).toBool(), true);
}

// Header and lines are one transaction. The trigger fails on the note "HIBA", which just the
// second line has, so the rows written before it must disappear too.
void TestSzamlaMentes::failedStatementRollsBack()
{
    ScriptedMessages msgs;
    // The second line's insert fails after the header and the first line went in.
    db::execText(m_db,
                 u"create or replace function szamlatetel_hiba() returns trigger language plpgsql as "
                 "$$ begin if new.megjegyzes = 'HIBA' then raise exception 'hiba'; end if; return new; end $$; "
                 "create trigger szamlatetel_hiba before insert on szamlatetel for each row "
                 "execute function szamlatetel_hiba()"_s);
    SzamlaDokumentum v = doc(u"K"_s, u"K-1"_s);
    v.tetelek[1].megjegyzes = u"HIBA"_s;
    SzamlaMentesKornyezet c = ctx();
    const auto r = save(v, c);
    QVERIFY(r.hiba);
    QCOMPARE(r.hiba->text, invoices::SzamlaMentesHiba);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamla"_s), 0);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamlatetel"_s), 0);
    // The id must not stay in the document after a rollback, as it would point to an invoice that
    // does not exist.
    QCOMPARE(v.fej.id, 0);
    db::execText(m_db, u"drop trigger szamlatetel_hiba on szamlatetel; drop function szamlatetel_hiba()"_s);
}

// A core application is enough: the messages go to ScriptedMessages and no window or font is used.
QTEST_GUILESS_MAIN(TestSzamlaMentes)
#include "tst_szamlamentes.moc"
