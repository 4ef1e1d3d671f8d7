/*
 * Checks the rules behind the title editor without a window: what an editor starts with, which
 * rule refuses a save, and what a save, a column move, a delete or a hide does to the tables. Each
 * test gets a checked company database with the seeded titles. load builds the state a window
 * would hold, the test alters it, and JogcimAdatmentes either stores it or returns a failure with
 * a text and a field. Failure tests compare snapshots of the data taken before and after, so a
 * partial write would show. Questions are answered through ScriptedMessages, queued before the
 * save.
 */
#include "companyfixture.h"
#include "jogcimekszerkrules.h"
#include "konyveles.h"
#include "scriptedmessages.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;
using postings::JogcimAdatok;
using postings::JogcimLinkek;
using postings::JogcimMezo;
using postings::JogcimSzerkAllapot;

// Lets the field travel through the data table: addColumn and QFETCH work only with types the
// meta-type system knows.
Q_DECLARE_METATYPE(JogcimMezo)

namespace {
// Test titles: 100 expense, 27 %, column 5, used by postings 900..902 and invoice 800;
// 101 income, no VAT, unused, with links; 102 expense, used by invoice 801 only.
void seed(const QSqlDatabase& d)
{
    // The money columns of the postings agree with their lines. Posting 900 has 1000 in column 5
    // and 500 in column 6 with 270 + 135 = 405 VAT, which makes 1905. Its second line belongs to
    // title 17, so moving title 100 to column 6 has to add up two titles there. Posting 903 and
    // invoice 802 use title 17 only and must stay as they are. Invoice 800 starts at buildno 3, so
    // a raised version is easy to tell from a fresh one.
    db::execText(
        d,
        u"insert into jogcimek (id, gyorskod, megnevezes, bvagyk, oszlopid, afakod) values "
        "(100, 'TST', 'Teszt kiadás', 'K', 5, 1), (101, 'TSB', 'Teszt bevétel', 'B', 1, 3), "
        "(102, 'TSZ', 'Teszt számlás', 'K', 5, 1); "
        "insert into jogcimekbevallas (jogcimkod, verzio, abevsorid, abevsoridextra) values "
        "(101, '2013', 8, 0), (101, '2026 ', 13008, 0), (100, '2026', 13070, 0), (102, '2026', 13070, 0); "
        "insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, bvagyk, "
        "bevetel, kiadas, kiaanyag, kiaszolg, kiaafa) values "
        "(900, 'K', '2024-01-05', 'P1', 'Első', 1, 'P', 'K', 0, 1905, 1000, 500, 405), "
        "(901, 'K', '2024-01-06', 'P2', 'Második', 1, 'P', 'K', 0, 127, 100, 0, 27), "
        "(902, 'K', '2024-01-07', 'P3', 'Harmadik', 1, 'P', 'K', 0, 254.5, 200.5, 0, 54), "
        "(903, 'K', '2024-01-08', 'P4', 'Más', 1, 'P', 'K', 0, 100, 0, 100, 0); "
        "insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) values "
        "(900, 100, 5, 1, 1000, 270, 1270), (900, 17, 6, 1, 500, 135, 635), "
        "(901, 100, 5, 1, 100, 27, 127), (902, 100, 5, 1, 200.5, 54, 254.5), (903, 17, 6, 0, 100, 0, 100); "
        "insert into ugyfel (id, szlanev) values (700, 'Partner'); "
        "insert into szamla (id, tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod, buildno) "
        "values (800, 'B', 700, 'SZ1', '2024-01-01', '2024-01-01', '2024-01-01', 1, 3), "
        "(801, 'B', 700, 'SZ2', '2024-01-01', '2024-01-01', '2024-01-01', 1, 0), "
        "(802, 'B', 700, 'SZ3', '2024-01-01', '2024-01-01', '2024-01-01', 1, 0); "
        "insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) values "
        "(800, 100, 5, 1, 10, 2.7, 12.7), (801, 102, 5, 1, 10, 2.7, 12.7), (802, 17, 6, 1, 10, 2.7, 12.7)"_s);
}

// What a window keeps between opening and saving. A successful save updates the row version in a,
// so the same Editor can be saved again.
struct Editor
{
    JogcimAdatok a;
    JogcimLinkek l;
    JogcimSzerkAllapot s;
};

// With id 0 this is a new title, and a copy is a new title too: ModositandoID and the loaded
// column and VAT key stay 0 even though the data comes from the copied one.
Editor load(const QSqlDatabase& d,
            int id,
            int copy = 0,
            const QString& hivo = postings::JogcimekForm,
            const QString& irany = QString())
{
    const postings::JogcimSzerkStart st = postings::jogcimSzerkStart(d, id, copy, hivo, irany);
    Editor e{st.adatok, st.linkek, {}};
    e.s.ModositandoID = id;
    // The values as read, kept apart from a so that a save can tell a changed VAT key or column
    // from an untouched one.
    e.s.betoltottAfakod = id ? st.adatok.AFAKOD : 0;
    e.s.betoltottOszlopid = id ? st.adatok.OSZLOPID : 0;
    // The VAT keys as they were when the editor opened. Case 4 of rulesInOrder changes a rate
    // after this point, and the save has to notice.
    e.s.afakulcsok = postings::JogcimAfakulcsLista(d);
    return e;
}

// The 14 amounts of a posting as one string. Material is the seventh, services the eighth and
// expense VAT the last. The row version is left out.
QStringList postingColumns(const QSqlDatabase& d, int id)
{
    return lines(d,
                 u"select bevetel, kiadas, bevert, bevegyeb1, bevegyeb2, bevafa, kiaanyag, kiaszolg, kiaber, "
                 "kiavallkiv, kiaegyeb1, kiaberuh, kiaegyeb2, kiaafa from konyveles where id = %1"_s.arg(id));
}
} // namespace

class TestJogcimekSzerkRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opening();
    void rulesInOrder_data();
    void rulesInOrder();
    void the2026Question();
    void aCopyKeepsTheNameUntilRenamedThenTakesTheLinks();
    void aTitleWithoutVatKeyLosesItsLinks();
    void twoUsersOnOneTitleAndAConcurrentHide();
    void moveAnsweredYesTwice();
    void moveAnsweredNoKeepsTheOldLines();
    void aMoveFailingMidwayChangesNothing();
    void aFailedLinkWriteStoresNothing();
    void deleteOrHide();

private:
    std::unique_ptr<CheckedCompany> m_company;
    QSqlDatabase m_db;
};

// seed comes last: its rows refer to title 17 and VAT key 1, which it does not insert itself.
void TestJogcimekSzerkRules::init()
{
    m_company = std::make_unique<CheckedCompany>();
    m_db = m_company->db();
    ScriptedMessages msgs;
    QVERIFY(m_company->check());
    seed(m_db);
}

// The handle is a copy of the company's connection, so it is released before the company goes.
void TestJogcimekSzerkRules::cleanup()
{
    m_db = QSqlDatabase();
    m_company.reset();
}

// Covers the ways an editor can start: an existing title, a missing one, a blank one and a copy.
void TestJogcimekSzerkRules::opening()
{
    const auto changed = postings::jogcimSzerkStart(m_db, 101, 0, postings::JogcimekForm, QString());
    QCOMPARE(changed.caption, u"Jogcím adatainak módosítása"_s);
    QCOMPARE(changed.adatok.MEGNEVEZES, u"Teszt bevétel"_s);
    QCOMPARE(changed.linkek.keys(), (QStringList{u"2013"_s, u"2026"_s})); // the padded year trimmed
    QCOMPARE(postings::AbevSorSzoveg(m_db, changed.linkek.value(u"2013"_s)),
             u"07. 27 %-os kulcs alá tartozó értékesítés"_s);
    // A year without a link has a text of its own, so the box is never blank.
    QCOMPARE(postings::AbevSorSzoveg(m_db, std::nullopt), u"<Nincs megadva>"_s);
    // The second line is what the box shows.
    QCOMPARE(postings::AbevSorSzoveg(m_db, postings::JogcimLink{8, 44}),
             u"43. Tárgyieszköz-értékesítés a 36. sor összegéből (apport nélkül)"_s);

    // No title has this id, which is what an editor sees when another user has deleted the row
    // meanwhile.
    QCOMPARE(postings::jogcimSzerkStart(m_db, 4711, 0, postings::JogcimekForm, QString()).refusal,
             u"A jogcímet egy másik felhasználó törölte a rendszerből!"_s);

    // The line dialog passes its direction, and the blank title takes it over together with a
    // column that fits.
    const auto blank = postings::jogcimSzerkStart(m_db, 0, 0, postings::KonyvelesTetelForm, u"K"_s);
    QCOMPARE(blank.caption, u"Új jogcím rögzítése"_s);
    QCOMPARE(blank.adatok.BVAGYK, u"K"_s);
    QCOMPARE(blank.adatok.OSZLOPID, 5); // the first expense column
    QCOMPARE(blank.adatok.AFAKOD, 0);
    QVERIFY(blank.linkek.isEmpty());
    // The same K coming from the register is ignored: a new title opened there starts as income.
    QCOMPARE(postings::jogcimSzerkStart(m_db, 0, 0, postings::JogcimekForm, u"K"_s).adatok.BVAGYK, u"B"_s);

    // A copy brings the name, the VAT key and the links along, while the id stays 0.
    const auto copy = postings::jogcimSzerkStart(m_db, 0, 101, postings::JogcimekForm, QString());
    QCOMPARE(copy.MasolandoID, 101);
    QCOMPARE(copy.adatok.MEGNEVEZES, u"Teszt bevétel"_s);
    QCOMPARE(copy.adatok.AFAKOD, 3);
    QCOMPARE(copy.linkek.size(), 2);
    // When the title to copy is gone there is no refusal: MasolandoID falls back to 0.
    QCOMPARE(postings::jogcimSzerkStart(m_db, 0, 4711, postings::JogcimekForm, QString()).MasolandoID, 0);

    const QList<postings::JogcimOszlop> k = postings::JogcimOszlopLista(m_db, u"K"_s);
    QCOMPARE(k.size(), 7); // no VAT column
    QCOMPARE(postings::JogcimAfakulcsLista(m_db).first().KULCS, 27.0);
}

// The kind number picks the setup in rulesInOrder, so a new row here needs a matching case there.
// The field is the one the window should focus, and None marks failures that no single field can
// mend.
void TestJogcimekSzerkRules::rulesInOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<JogcimMezo>("field");
    QTest::newRow("name of blanks and line breaks")
        << 0 << u"Kérem, adja meg a jogcím nevét!"_s << JogcimMezo::Megnevezes;
    QTest::newRow("rounding title without the word")
        << 1 << u"A kerekítésre vonatkozó technikai jogcím nevében kötelező a \"kerekítés\" szó használata!"_s
        << JogcimMezo::Megnevezes;
    QTest::newRow("name taken, other letter case")
        << 2 << u"Ilyen nevű jogcím már szerepel a nyilvántartásban!"_s << JogcimMezo::Megnevezes;
    QTest::newRow("VAT key deleted")
        << 3 << u"Ezt az ÁFA kulcsot egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s
        << JogcimMezo::Afakulcs;
    QTest::newRow("VAT rate changed")
        << 4 << u"Az ÁFA kulcs %-át egy másik felhasználó módosította, így a mentés nem lehetséges!"_s
        << JogcimMezo::Afakulcs;
    QTest::newRow("VAT key of a title used by an invoice line")
        << 5 << u"Az ÁFA kulcs nem módosítható, mert a rendszerben erre a jogcímre már történt hivatkozás!"_s
        << JogcimMezo::Afakulcs;
    QTest::newRow("quick code taken") << 6 << u"Ezt a gyorskódot már más jogcímhez hozzárendelte!"_s
                                      << JogcimMezo::Gyorskod;
    QTest::newRow("changed by another user")
        << 7 << u"A jogcím adatait egy másik felhasználó módosította, így a mentés nem lehetséges!"_s
        << JogcimMezo::None;
    QTest::newRow("deleted by another user")
        << 8 << u"Ezt a jogcímet egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s << JogcimMezo::None;
}

// Each case spoils one thing and expects that rule's text and field, no message box and unchanged
// data.
void TestJogcimekSzerkRules::rulesInOrder()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(JogcimMezo, field);
    ScriptedMessages msgs;
    // Kind 1 needs the rounding title. Kinds 5, 7 and 8 need a stored title, and 102 is used by an
    // invoice line only. The others start from a new title.
    Editor e = load(m_db, kind == 1 ? 1 : kind == 5 || kind == 7 || kind == 8 ? 102 : 0);
    // A VAT title without a 2026 line would raise a question before saving, and these cases expect
    // none. Kinds 3 and 4 are named because their VAT key is set only in the switch below.
    if (e.a.AFAKOD > 0 || kind == 3 || kind == 4) {
        e.l.insert(u"2026"_s, {13070, 0});
    }
    switch (kind) {
    case 0:
        // Blanks and line breaks alone count as no name.
        e.a.MEGNEVEZES = u" \n \r\n "_s;
        break;
    case 1:
        // "Kerekített" comes close but does not contain "kerekítés".
        e.a.MEGNEVEZES = u"Kerekített különbözet"_s;
        break;
    case 2:
        // Neither the letter case nor the blanks around it make this a different name from the
        // stored one.
        e.a.MEGNEVEZES = u"  BÉR KIFIZETÉSE "_s;
        break;
    case 3:
        e.a.MEGNEVEZES = u"Új"_s;
        e.a.AFAKOD = 999;
        break;
    case 4:
        e.a.MEGNEVEZES = u"Új"_s;
        e.a.AFAKOD = 2;
        // The editor has already read its list of keys, so the rate it holds for key 2 no longer
        // matches the table. A difference of a hundredth is enough.
        db::exec(m_db, u"update afakulcs set kulcs = 18.01 where id = 2"_s);
        break;
    case 5:
        // Going from key 1 to key 2 is refused although no posting uses title 102: the line on
        // invoice 801 counts as a use.
        e.a.AFAKOD = 2;
        break;
    case 6:
        e.a.MEGNEVEZES = u"Új"_s;
        e.a.GYORSKOD = u"BÉR"_s;
        break;
    case 7:
        // Acts as another user's save: the stored version is no longer the one the editor loaded.
        db::exec(m_db, u"update jogcimek set buildno = 3 where id = 102"_s);
        break;
    case 8:
        db::exec(m_db, u"delete from jogcimek where id = 102"_s);
        break;
    }
    // Taken after the switch, so the changes the case itself made to the tables are part of the
    // expected state.
    const QStringList before = dataSnapshot(m_db);
    const postings::JogcimMentesEredmeny r = postings::JogcimAdatmentes(m_db, e.a, e.l, e.s);
    QVERIFY(r.failure);
    QCOMPARE(r.failure->text, text);
    QCOMPARE(r.failure->field, field);
    QCOMPARE(r.mentettId, 0);
    QVERIFY(msgs.shown().isEmpty()); // the window shows the failure
    QCOMPARE(dataSnapshot(m_db), before);
}

// Saving a title with a VAT key but no line for 2026 needs a Yes. The same Editor is used for both
// attempts, since a No leaves it as it was.
void TestJogcimekSzerkRules::the2026Question()
{
    ScriptedMessages msgs;
    Editor e = load(m_db, 0);
    // Line breaks inside a name are stored as a blank, giving "Áfás bevétel", and the quick code
    // loses the blanks and line break around it.
    e.a.MEGNEVEZES = u"Áfás\r\nbevétel"_s;
    e.a.GYORSKOD = u" ÁB \n"_s;
    e.a.AFAKOD = 1;
    msgs.answerNo();
    const auto no = postings::JogcimAdatmentes(m_db, e.a, e.l, e.s);
    QVERIFY(no.failure);
    // A No comes back as a failure with an empty text: nothing was saved, and there is nothing to
    // report.
    QVERIFY(no.failure->text.isEmpty());
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Figyelem"_s);
    QCOMPARE(msgs.shown()[0].text,
             u"Nem adta meg a 2026-os év ÁFA bevallás sorát, emiatt ez a jogcím nem érinti majd a 2026-os ÁFA "
             "bevallást!\nBiztosan ezt szeretné?"_s);
    QCOMPARE(count(m_db, u"select count(*) from jogcimek where megnevezes = 'Áfás bevétel'"_s), 0);
    msgs.answerYes();
    const auto yes = postings::JogcimAdatmentes(m_db, e.a, e.l, e.s);
    QVERIFY(!yes.failure);
    QCOMPARE(lines(m_db,
                   u"select gyorskod, megnevezes, bvagyk, oszlopid, afakod, rejtett from jogcimek where id = %1"_s.arg(
                       yes.mentettId)),
             QStringList{u"ÁB|Áfás bevétel|B|1|1|NULL"_s});
    // Without a VAT key nothing is asked.
    msgs.clear();
    Editor plain = load(m_db, 0);
    plain.a.MEGNEVEZES = u"Nem áfás"_s;
    QVERIFY(!postings::JogcimAdatmentes(m_db, plain.a, plain.l, plain.s).failure);
    QVERIFY(msgs.shown().isEmpty());
}

void TestJogcimekSzerkRules::aCopyKeepsTheNameUntilRenamedThenTakesTheLinks()
{
    ScriptedMessages msgs;
    Editor e = load(m_db, 0, 101);
    // The copy has no id of its own yet, so title 101 counts as another title with the same name.
    auto r = postings::JogcimAdatmentes(m_db, e.a, e.l, e.s);
    QVERIFY(r.failure);
    QCOMPARE(r.failure->text, u"Ilyen nevű jogcím már szerepel a nyilvántartásban!"_s);
    e.a.MEGNEVEZES = u"Teszt bevétel másolat"_s;
    // The copied code still belongs to title 101 and would be refused as taken. An empty code is
    // stored as NULL.
    e.a.GYORSKOD.clear();
    r = postings::JogcimAdatmentes(m_db, e.a, e.l, e.s);
    QVERIFY(!r.failure);
    // The links follow the copy under its new id, and title 101 is not involved.
    QCOMPARE(lines(m_db,
                   u"select trim(verzio), abevsorid, abevsoridextra from jogcimekbevallas where jogcimkod = %1 "
                   "order by verzio"_s.arg(r.mentettId)),
             (QStringList{u"2013|8|0"_s, u"2026|13008|0"_s}));
    QCOMPARE(lines(m_db, u"select gyorskod from jogcimek where id = %1"_s.arg(r.mentettId)), QStringList{u"NULL"_s});
}

void TestJogcimekSzerkRules::aTitleWithoutVatKeyLosesItsLinks()
{
    ScriptedMessages msgs;
    Editor e = load(m_db, 101);
    // The links are still in e.l. The save drops them because there is no VAT key, whatever the
    // editor holds.
    e.a.AFAKOD = 0;
    QVERIFY(!postings::JogcimAdatmentes(m_db, e.a, e.l, e.s).failure);
    QCOMPARE(count(m_db, u"select count(*) from jogcimekbevallas where jogcimkod = 101"_s), 0);
    QCOMPARE(count(m_db, u"select buildno from jogcimek where id = 101"_s), 1);
    // The save hands the new row version back to the editor, in step with the stored one.
    QCOMPARE(e.a.BUILDNO, 1);
}

// Both editors read version 0 of title 100. The first save raises it to 1, so the second one,
// still holding 0, is refused.
void TestJogcimekSzerkRules::twoUsersOnOneTitleAndAConcurrentHide()
{
    ScriptedMessages msgs;
    // A connection of its own, so the second editor works as a separate database session.
    QSqlDatabase other = m_company->database().connect(u"masik"_s);
    Editor first = load(m_db, 100);
    Editor second = load(other, 100);
    // Another user hides the title meanwhile; no save of the editor undoes it.
    QCOMPARE(postings::JogcimTorlesVagyRejtes(other, 100), postings::JogcimTorlesEredmeny::Rejtve);
    // The hide left the row version alone, so this save still goes through. The T found afterwards
    // shows that the save did not write back the unhidden state it had loaded.
    first.a.MEGNEVEZES = u"Első felhasználó"_s;
    QVERIFY(!postings::JogcimAdatmentes(m_db, first.a, first.l, first.s).failure);
    second.a.MEGNEVEZES = u"Második felhasználó"_s;
    const auto r = postings::JogcimAdatmentes(other, second.a, second.l, second.s);
    QVERIFY(r.failure);
    QCOMPARE(r.failure->text, u"A jogcím adatait egy másik felhasználó módosította, így a mentés nem lehetséges!"_s);
    QCOMPARE(lines(m_db, u"select megnevezes, rejtett, buildno from jogcimek where id = 100"_s),
             QStringList{u"Első felhasználó|T|1"_s});
    // The first user saves again on the row version the save left.
    first.a.MEGNEVEZES = u"Első újra"_s;
    QVERIFY(!postings::JogcimAdatmentes(m_db, first.a, first.l, first.s).failure);
    QCOMPARE(count(m_db, u"select buildno from jogcimek where id = 100"_s), 2);
}

// A column change with two Yes answers carries the lines of the title along on postings and
// invoices, and works out the money columns of each posting again.
void TestJogcimekSzerkRules::moveAnsweredYesTwice()
{
    ScriptedMessages msgs;
    const QStringList untouched = postingColumns(m_db, 903);
    Editor e = load(m_db, 100);
    e.a.OSZLOPID = 6;
    // The name of the target column, quoted in the second question.
    e.s.ujOszlopNev = u"Közvetített szolgáltatások értéke"_s;
    msgs.answerYes();
    msgs.answerYes();
    // Starts at -1, so the checks below fail if the progress callback is never called.
    int lastDone = -1;
    int lastTotal = -1;
    const auto r = postings::JogcimAdatmentes(m_db, e.a, e.l, e.s, [&](int done, int total) {
        lastDone = done;
        lastTotal = total;
    });
    QVERIFY(!r.failure);
    // Three steps for the three postings with lines of title 100: 900, 901 and 902.
    QCOMPARE(lastDone, 3);
    QCOMPARE(lastTotal, 3);
    QCOMPARE(msgs.shown().size(), 2);
    QCOMPARE(msgs.shown()[0].text,
             u"Ön megváltoztatta a jogcím stelvarodnik oszlop beállítását!\nKívánja, hogy az oszlop megváltoztatása "
             "kihatással legyen a már felrögzített tételekre?"_s);
    QCOMPARE(msgs.shown()[1].text,
             u"Biztos benne, hogy visszamenőlegesen a teljes könyvelésben át kívánja helyezni ezt a jogcímet a(z) "
             "\"Közvetített szolgáltatások értéke\" oszlopba?"_s);
    QCOMPARE(count(m_db, u"select count(*) from konyvelestetel where jogcimkod = 100 and oszlopid <> 6"_s), 0);
    QCOMPARE(count(m_db, u"select count(*) from szamlatetel where jogcimkod = 100 and oszlopid <> 6"_s), 0);
    // Invoice 800 goes from version 3 to 4 because its line moved. The other two have no line of
    // title 100 and keep 0.
    QCOMPARE(lines(m_db, u"select id, buildno from szamla order by id"_s),
             (QStringList{u"800|4"_s, u"801|0"_s, u"802|0"_s}));
    // Splits the moved lines into columns again and compares that with what the save stored. In
    // posting 900 the 1000 of title 100 joins the 500 of title 17, so services should hold 1500.
    for (int id : {900, 901, 902}) {
        postings::MoneyColumns expected;
        postings::OszlopSzetosztas(m_db, expected, postings::LineTable::Konyvelestetel, false, id);
        QSqlQuery q = db::exec(m_db,
                               u"select "_s + postings::moneyColumnNames().join(u", "_s).toLower()
                                   + u", buildno from konyveles where id = ?"_s,
                               {id});
        QVERIFY(q.next());
        for (int c = 0; c < postings::moneyColumnNames().size(); ++c) {
            const QString name = postings::moneyColumnNames()[c];
            // The two totals are not compared with the split. They are checked in full for posting
            // 902 below.
            if (name == u"BEVETEL"_s || name == u"KIADAS"_s) {
                continue;
            }
            // Compared as money, so the stored decimal text needs no particular number of
            // decimals.
            QCOMPARE(common::Money::fromDecimalText(q.value(c).toString()), expected.values[c]);
        }
        // Index 14 is buildno, which follows the 14 money columns in the select.
        QCOMPARE(q.value(14).toInt(), 1);
    }
    // The income and expense totals are the posting's own; another posting is left alone.
    QCOMPARE(
        postingColumns(m_db, 902).first(),
        u"0.0000|254.5000|0.0000|0.0000|0.0000|0.0000|0.0000|200.5000|0.0000|0.0000|0.0000|0.0000|0.0000|54.0000"_s);
    QCOMPARE(postingColumns(m_db, 903), untouched);
}

void TestJogcimekSzerkRules::moveAnsweredNoKeepsTheOldLines()
{
    ScriptedMessages msgs;
    Editor e = load(m_db, 102); // used by an invoice line only: still asked
    e.a.OSZLOPID = 6;
    // Yes to the first question, No to the second: the title itself still gets its new column, but
    // the lines already recorded stay put. The No is no failure, so the save goes on.
    msgs.answerYes();
    msgs.answerNo();
    QVERIFY(!postings::JogcimAdatmentes(m_db, e.a, e.l, e.s).failure);
    QCOMPARE(count(m_db, u"select oszlopid from jogcimek where id = 102"_s), 6);
    QCOMPARE(count(m_db, u"select oszlopid from szamlatetel where jogcimkod = 102"_s), 5);
    // An invoice whose line did not move keeps its row version.
    QCOMPARE(count(m_db, u"select buildno from szamla where id = 801"_s), 0);
    // An unused title is not asked at all.
    msgs.clear();
    Editor u = load(m_db, 101);
    u.a.OSZLOPID = 2;
    QVERIFY(!postings::JogcimAdatmentes(m_db, u.a, u.l, u.s).failure);
    QVERIFY(msgs.shown().isEmpty());
}

void TestJogcimekSzerkRules::aMoveFailingMidwayChangesNothing()
{
    ScriptedMessages msgs;
    // Makes the database refuse any update of posting 902, one of the three the move has to
    // rewrite.
    db::execText(m_db,
                 u"create function tiltott() returns trigger language plpgsql as $$ begin "
                 "if new.id = 902 then raise exception 'nem'; end if; return new; end $$; "
                 "create trigger tiltas before update on konyveles for each row execute function tiltott()"_s);
    const QStringList before = dataSnapshot(m_db);
    Editor e = load(m_db, 100);
    e.a.OSZLOPID = 6;
    // Renamed as well, so the snapshot would also show a title row that was stored while the move
    // failed.
    e.a.MEGNEVEZES = u"Átnevezve"_s;
    msgs.answerYes();
    msgs.answerYes();
    const auto r = postings::JogcimAdatmentes(m_db, e.a, e.l, e.s);
    QVERIFY(r.failure);
    QCOMPARE(r.failure->text, u"Az oszlop áthelyezése nem sikerült!"_s);
    QCOMPARE(r.mentettId, 0);
    QCOMPARE(dataSnapshot(m_db), before);
    QCOMPARE(e.a.BUILDNO, 0); // the editor keeps what it read
}

void TestJogcimekSzerkRules::aFailedLinkWriteStoresNothing()
{
    ScriptedMessages msgs;
    // Blocks every insert of a link. Title 101 has two links to store, so its save has to run into
    // this.
    db::execText(
        m_db,
        u"create function tiltott() returns trigger language plpgsql as $$ begin raise exception 'nem'; end $$; "
        "create trigger tiltas before insert on jogcimekbevallas for each row execute function tiltott()"_s);
    const QStringList before = dataSnapshot(m_db);
    Editor e = load(m_db, 101);
    // The rename gives the save a title row to write as well, and the snapshot shows that it does
    // not survive without the links.
    e.a.MEGNEVEZES = u"Átnevezve"_s;
    const auto r = postings::JogcimAdatmentes(m_db, e.a, e.l, e.s);
    QVERIFY(r.failure);
    QCOMPARE(r.failure->text,
             u"Az ÁFA bevallás sorainak mentése során hiba lépett fel, így a beállítás nem lett elmentve!"_s);
    QCOMPARE(dataSnapshot(m_db), before);
}

// An unused title is deleted together with its links, a used one is only hidden.
void TestJogcimekSzerkRules::deleteOrHide()
{
    QCOMPARE(postings::JogcimTorlesVagyRejtes(m_db, 101), postings::JogcimTorlesEredmeny::Torolve);
    QCOMPARE(count(m_db, u"select count(*) from jogcimek where id = 101"_s), 0);
    QCOMPARE(count(m_db, u"select count(*) from jogcimekbevallas where jogcimkod = 101"_s), 0);
    // The line on invoice 801 keeps title 102 from being deleted.
    QCOMPARE(postings::JogcimTorlesVagyRejtes(m_db, 102), postings::JogcimTorlesEredmeny::Rejtve);
    QCOMPARE(lines(m_db, u"select rejtett from jogcimek where id = 102"_s), QStringList{u"T"_s});
    // The title is already gone, which is reported as its own result and not as an error.
    QCOMPARE(postings::JogcimTorlesVagyRejtes(m_db, 101), postings::JogcimTorlesEredmeny::Nincs);
    // Showing a title again writes NULL, the same value a title has when it was never hidden.
    postings::JogcimRejtettVisszavonas(m_db, 102);
    QCOMPARE(lines(m_db, u"select rejtett from jogcimek where id = 102"_s), QStringList{u"NULL"_s});
}

// No widgets are needed: messages are scripted and failures come back as data, so a core
// application is enough.
QTEST_GUILESS_MAIN(TestJogcimekSzerkRules)
#include "tst_jogcimekszerkrules.moc"
