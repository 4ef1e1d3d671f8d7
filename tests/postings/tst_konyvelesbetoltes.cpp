/*
 * Tests how a posting document is loaded and edited: a new, changed, copied or invoice-settling
 * posting, then the rules applied when amounts, dates, lines or the invoice pairing change. Master
 * data is written afresh ahead of each test row, the store helpers add the rows a case needs, and
 * load() runs the loader with two fixed dates. Tests of pure document rules skip the loader and
 * build the document in memory. Lines go in and come out as compact text, so a whole list is
 * compared at once. Expected amounts are whole forints where the code rounds and decimals where it
 * keeps the stored value.
 */
#include "afacase.h"
#include "hooks.h"
#include "konyvelesbetoltes.h"
#include "postingscompany.h"
#include "scriptedmessages.h"
#include "szamlakiegyenlites.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;
using common::Money;
using postings::PostingLine;

namespace {

// Amounts are written as decimal text in the test tables and turned into Money here, so no binary
// floating point value comes between the table and the code under test.
Money ft(const QString& text)
{
    return Money::fromDecimalText(text);
}

// Counterpart of ft(). Expected texts carry no padding zeros: "635", "1270.5", "0.0099".
QString t(Money m)
{
    return m.toDecimalText();
}

// "title:column:key:net:vat:gross:quantity", a quantity "-" is NULL.
PostingLine parseLine(const QString& text)
{
    // All seven fields must be present, because they are read by index without a length check.
    // Note, group, vtsz and both ids keep the defaults of a fresh PostingLine.
    const QStringList f = text.split(u':');
    PostingLine l;
    l.jogcimkod = f[0].toInt();
    l.oszlopid = f[1].toInt();
    l.afakod = f[2].toInt();
    l.netto = ft(f[3]);
    l.afa = ft(f[4]);
    l.brutto = ft(f[5]);
    // Leaving the optional unset is not the same as 0: "-" is stored as NULL and printed as "-"
    // again, while "0" is a real quantity of zero.
    if (f[6] != u"-"_s) {
        l.mennyiseg = f[6].toDouble();
    }
    return l;
}

// Repeats the seven fields of parseLine() and appends note, group, vtsz, id and fejid. A line that
// was never stored ends in "0:0", for example "5:1:1:500:135:635:-|NULL|0|NULL|0:0", so one
// comparison also shows whether ids were cleared.
QString lineText(const PostingLine& l)
{
    // Each arg() call fills the lowest numbered markers still left, so the calls must stay in the
    // order of the fields. Null texts are printed as NULL to tell them from empty ones.
    return u"%1:%2:%3:%4:%5:%6:%7|%8|%9|%10|%11:%12"_s.arg(l.jogcimkod)
        .arg(l.oszlopid)
        .arg(l.afakod)
        .arg(t(l.netto), t(l.afa), t(l.brutto), l.mennyiseg ? QString::number(*l.mennyiseg) : u"-"_s)
        .arg(l.megjegyzes.isNull() ? u"NULL"_s : l.megjegyzes)
        .arg(l.csoport1)
        .arg(l.vtsz.isNull() ? u"NULL"_s : l.vtsz)
        .arg(l.id)
        .arg(l.fejid);
}

// Keeps the order of the list, so comparing the result checks the order of the lines as well as
// their content.
QStringList linesText(const QList<PostingLine>& lines)
{
    QStringList out;
    for (const PostingLine& l : lines) {
        out << lineText(l);
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init() runs again before each of those rows, so rows cannot influence one
// another through the tables it clears.
class TestKonyvelesBetoltes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void defaults_data();
    void defaults();
    void emptyNewPosting();
    void emptyNewPostingWithCarriedDefaults();
    void change();
    void changeOfVanishedPosting();
    void copy();
    void copyOfVanishedSource();
    void settlement_data();
    void settlement();
    void settlementOfVanishedInvoice();
    void pairingPartlyPaidSingleLine();
    void pairingKeepsLinesUnlessPartlyPaidSingle_data();
    void pairingKeepsLinesUnlessPartlyPaidSingle();
    void pairingReplacesLinesAndShowsReverseCharge();
    void autoFill_data();
    void autoFill();
    void autoFillNameIsPlainText_data();
    void autoFillNameIsPlainText();
    void autoFillWarnings_data();
    void autoFillWarnings();
    void autoFillRefusedWhilePaired();
    void fitSingleLine_data();
    void fitSingleLine();
    void fitNeedsExactlyOneLine();
    void totals_data();
    void totals();
    void remainderAndMatch_data();
    void remainderAndMatch();
    void balance_data();
    void balance();
    void reverseChargeDate_data();
    void reverseChargeDate();
    void directionLock();
    void dateExit_data();
    void dateExit();
    void controlGrossExit_data();
    void controlGrossExit();
    void pairingState_data();
    void pairingState();
    void carryAfterSave();

private:
    int storePosting(const QVariantMap& values);
    void storeLine(const QString& table, int fejid, const QString& line, const QVariantMap& extra = {});
    int storeInvoice(const QString& tipus,
                     int fizmod,
                     const QDate& kelt,
                     const QDate& teljesites,
                     const QString& brutto,
                     const QString& kiegyenlitve,
                     const QVariant& megjegyzes = u"március"_s);
    postings::LoadResult load(int modositando, int betoltendo, const QString& mod = QString());

    // Owns the test database. m_db is a handle on the same database and has to be given up before
    // this is reset.
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
    // Date of the last posting, offered to a new one. It differs from m_today on purpose: a result
    // of 12 March or 2 April tells which of the two the code picked.
    const QDate m_lastDate{2024, 3, 12};
    const QDate m_today{2024, 4, 2};
};

// Fills both the owner and the handle. If this check fails, Qt Test does not run the tests that
// depend on them.
void TestKonyvelesBetoltes::initTestCase()
{
    QVERIFY(openPostingsCompany(m_company, m_db));
}

void TestKonyvelesBetoltes::cleanupTestCase()
{
    // Assigning an empty QSqlDatabase drops this object's reference to the connection before the
    // owner of the database goes away.
    m_db = QSqlDatabase();
    m_company.reset();
}

// Empties what the tests write and inserts the same master data again, so the fixed ids used in
// the expectations (places 1 to 4, keys 1 to 5, titles 5 to 7, customers 9 and 10) hold in each
// row.
void TestKonyvelesBetoltes::init()
{
    // The settings rows are removed by name so that the rest of that table survives. Without this,
    // the value stored by one row of defaults() would still be there for the next one.
    db::execText(m_db,
                 u"delete from konyveles; delete from konyvelestetel; delete from szamla; delete from szamlatetel; "
                 "delete from ugyfel; delete from fizmod; delete from afakulcs; delete from jogcimek; "
                 "delete from penzintezet; delete from beallitasok where cim in ('Alapértelmezett pénzmozgás', "
                 "'Esemény neve számla kipontozáskor', 'Legnagyobb törölt KONYVELES ID')"_s);
    // One bank (2) and one cash desk (3) are marked as default, and neither has the lowest id. A
    // result of 3 therefore means "default cash desk" and 2 "default bank". The VAT keys cover an
    // ordinary rate (1, 5), reverse charge with and without a rate (2, 3) and gross-up (4).
    db::execText(m_db,
                 u"insert into penzintezet (id, megnevezes, pvagyb, nyitoegyenleg, alapertelmezett) values "
                 "(1, 'Pénztár', 'P', 1000, null), (2, 'Bank', 'B', 5000, 'T'), (3, 'Kassza 2', 'P', 200, 'T'), "
                 "(4, 'Bank 2', 'B', 0, null);"
                 "insert into afakulcs (id, rovidnev, hosszunev, fordafa, bruttositas, kulcs) values "
                 "(1, '27%', '27 %', null, null, 27), (2, 'FAD27', 'fordított 27 %', 'T', null, 27), "
                 "(3, 'FAD0', 'fordított 0 %', 'T', null, 0), (4, 'BR27', 'bruttósított 27 %', null, 'T', 27), "
                 "(5, '5%', '5 %', null, null, 5);"
                 "insert into fizmod (id, megnevezes, kp) values (1, 'Készpénz', 'T'), (2, 'Átutalás', null);"
                 "insert into ugyfel (id, szlanev) values (9, 'Kovács és Társa Kft.'), (10, 'O''Brien Bt.');"
                 "insert into jogcimek (id, megnevezes, bvagyk, oszlopid) values "
                 "(5, 'Árbevétel', 'B', 1), (6, 'Egyéb bevétel', 'B', 2), (7, 'Anyag', 'K', 6)"_s);
}

// Starts from a complete income posting at cash desk 1 and lets the caller replace or add columns,
// so a test names just the values it depends on. Returns the id of the new row, whether generated
// or passed in as "id".
int TestKonyvelesBetoltes::storePosting(const QVariantMap& values)
{
    QVariantMap v{{u"tipus"_s, u"E"_s},
                  {u"datum"_s, QDate(2024, 3, 5)},
                  {u"bizonylatszam"_s, u"P-1"_s},
                  {u"megnevezes"_s, u"x"_s},
                  {u"penzintezetid"_s, 1},
                  {u"pvagyb"_s, u"P"_s},
                  {u"bvagyk"_s, u"B"_s}};
    for (auto i = values.cbegin(); i != values.cend(); ++i) {
        // insert() replaces the value of a key that is already there, which is how a caller's
        // value wins over the default.
        v.insert(i.key(), i.value());
    }
    QStringList marks;
    QVariantList bound;
    // QVariantMap iterates in key order and keys() gives the same order, so the n-th bound value
    // belongs to the n-th column name in the statement below.
    for (auto i = v.cbegin(); i != v.cend(); ++i) {
        marks << u"?"_s;
        bound << i.value();
    }
    return db::scalar(m_db,
                      u"insert into konyveles ("_s + v.keys().join(u", "_s) + u") values ("_s + marks.join(u", "_s)
                          + u") returning id"_s,
                      bound)
        .toInt();
}

// Serves posting lines and invoice lines alike, since both tables have the columns named here; the
// caller passes the table name. A note or vtsz missing from extra is bound as an invalid QVariant
// and becomes NULL, while a missing group becomes 0.
void TestKonyvelesBetoltes::storeLine(const QString& table, int fejid, const QString& line, const QVariantMap& extra)
{
    const PostingLine l = parseLine(line);
    db::exec(m_db,
             u"insert into "_s + table
                 + u" (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, megjegyzes, csoport1, vtsz, mennyiseg) "
                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             {fejid,
              l.jogcimkod,
              l.oszlopid,
              l.afakod,
              t(l.netto),
              t(l.afa),
              t(l.brutto),
              extra.value(u"megjegyzes"_s),
              extra.value(u"csoport1"_s, 0),
              extra.value(u"vtsz"_s),
              l.mennyiseg ? QVariant(*l.mennyiseg) : QVariant()});
}

// Stores an invoice of customer 9 with a fixed number. Net and VAT are left at 0 because the tests
// work with the gross and the part already paid: 10000 gross with 4000 paid leaves 6000 to settle.
// The note matters too, as it ends up in the event name of the posting.
int TestKonyvelesBetoltes::storeInvoice(const QString& tipus,
                                        int fizmod,
                                        const QDate& kelt,
                                        const QDate& teljesites,
                                        const QString& brutto,
                                        const QString& kiegyenlitve,
                                        const QVariant& megjegyzes)
{
    return db::scalar(m_db,
                      u"insert into szamla (tipus, ugyfelid, bizonylatszam, megjegyzes, kelt, teljesites, esedekesseg, "
                      "fizmodkod, netto, afa, brutto, kiegyenlitve) values (?, 9, 'SZ-2024/17', ?, ?, ?, ?, ?, 0, 0, "
                      "?, ?) returning id"_s,
                      {tipus, megjegyzes, kelt, teljesites, kelt.addDays(8), fizmod, brutto, kiegyenlitve})
        .toInt();
}

// The arguments select the mode: 0 and 0 give an empty posting, the same id twice a change, 0 with
// an id a copy, and mod "SZAMLA" makes the second number an invoice id. Defaults are read from the
// database on each call, so settings and places must be stored beforehand.
postings::LoadResult TestKonyvelesBetoltes::load(int modositando, int betoltendo, const QString& mod)
{
    postings::LoadRequest r;
    r.ModositandoID = modositando;
    r.BetoltendoID = betoltendo;
    r.RogzitesMod = mod;
    return postings::BizonylatAdatokBetoltese(m_db, r, postings::initialDefaults(m_db), m_lastDate, m_today);
}

// The setting picks the kind of place, and the place is then the one marked as default within that
// kind: 3 for cash, 2 for bank.
void TestKonyvelesBetoltes::defaults_data()
{
    QTest::addColumn<QString>("setting"); // null: no row
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("place");

    QTest::newRow("no setting: cash desk") << QString() << u"P"_s << 3;
    QTest::newRow("cash desk") << u"P"_s << u"P"_s << 3;
    QTest::newRow("bank") << u"B"_s << u"B"_s << 2;
    QTest::newRow("anything else: cash desk") << u"X"_s << u"P"_s << 3;
}

void TestKonyvelesBetoltes::defaults()
{
    QFETCH(QString, setting);
    QFETCH(QString, kind);
    QFETCH(int, place);
    // A null setting stands for a missing row, so nothing is inserted. An empty but non-null text
    // would insert a row.
    if (!setting.isNull()) {
        db::exec(m_db,
                 u"insert into beallitasok (cim, ertek) values (?, ?)"_s,
                 {postings::AlapertelmezettPenzmozgas, setting});
    }
    const postings::NewPostingDefaults d = postings::initialDefaults(m_db);
    QCOMPARE(d.tipus, u"E"_s);
    QCOMPARE(d.bvagyk, u"B"_s);
    QCOMPARE(d.pvagyb, kind);
    QCOMPARE(d.penzintezetid, place);
}

// With no source to load, the header comes from the defaults and from the last posting date, which
// fills all three dates.
void TestKonyvelesBetoltes::emptyNewPosting()
{
    // The id is given explicitly so that the expected filing number is known: one above the
    // highest stored id, 41 + 1 = 42.
    storePosting({{u"id"_s, 41}, {u"datum"_s, QDate(2024, 3, 1)}, {u"penzintezetid"_s, 3}, {u"bevetel"_s, u"300"_s}});
    const postings::LoadResult r = load(0, 0);
    QVERIFY(!r.torolt);
    QCOMPARE(r.figyelmeztetes, QString());
    QCOMPARE(r.caption, u"Új tétel könyvelése"_s);
    QCOMPARE(r.iktatoszam, 42);
    QCOMPARE(r.BetoltendoID, 0);
    const postings::KonyvelesFej& f = r.doc.fej;
    QCOMPARE(f.id, 0);
    QCOMPARE(f.tipus, u"E"_s);
    QCOMPARE(f.bvagyk, u"B"_s);
    QCOMPARE(f.pvagyb, u"P"_s);
    QCOMPARE(f.penzintezetid, 3);
    QCOMPARE(f.datum, m_lastDate);
    QCOMPARE(f.afaesed, m_lastDate);
    QCOMPARE(f.fordafaesed, m_lastDate);
    QCOMPARE(f.ugyfelid, 0);
    QCOMPARE(f.szamlaid, 0);
    QCOMPARE(f.buildno, 0);
    // A posting that is not stored yet carries order 99999 and buildno 0; copy() expects the same,
    // although its source has an order and a buildno of its own.
    QCOMPARE(f.sorrend, 99999);
    QVERIFY(r.doc.tetelek.isEmpty());
    QCOMPARE(r.doc.ugyfelnev, QString());
    QCOMPARE(t(r.doc.kontrollBrutto), u"0"_s);
    QCOMPARE(r.doc.betoltottSzamlaId, 0);
    QCOMPARE(r.focus, postings::EntryFocus::Date);
    // Kassza 2 opens with 200 and took 300 before the day.
    QCOMPARE(t(r.napiEgyenleg), u"500"_s);
    // Both amounts are 500 because the control gross is still 0, so the posting being entered does
    // not move the balance yet.
    QCOMPARE(r.egyenlegFelirat, u"(napi záróegyenleg: 500 Ft, bevétel után: 500 Ft)"_s);
}

// Passes defaults that differ from the stored ones in each field. If the loader read the settings
// again instead of using its argument, E, B, P and 3 would come back.
void TestKonyvelesBetoltes::emptyNewPostingWithCarriedDefaults()
{
    postings::NewPostingDefaults d;
    d.tipus = u"B"_s;
    d.bvagyk = u"K"_s;
    d.pvagyb = u"B"_s;
    d.penzintezetid = 4;
    postings::LoadRequest r;
    const postings::LoadResult res = postings::BizonylatAdatokBetoltese(m_db, r, d, {2024, 6, 30}, m_today);
    QCOMPARE(res.doc.fej.tipus, u"B"_s);
    QCOMPARE(res.doc.fej.bvagyk, u"K"_s);
    QCOMPARE(res.doc.fej.pvagyb, u"B"_s);
    QCOMPARE(res.doc.fej.penzintezetid, 4);
    QCOMPARE(res.doc.fej.datum, QDate(2024, 6, 30));
    // Bank 2 opens with 0 and has no postings. The label names an expense because the carried
    // direction is K.
    QCOMPARE(res.egyenlegFelirat, u"(napi záróegyenleg: 0 Ft, kiadás után: 0 Ft)"_s);

    // Without any default place the first place of the list is taken, as the place box shows it.
    db::execText(m_db, u"update penzintezet set alapertelmezett = null"_s);
    // Place 0 means that no default is known. The expected result is 2 although place 1 exists, so
    // the lowest id is not what decides.
    d.penzintezetid = 0;
    const postings::LoadResult first = postings::BizonylatAdatokBetoltese(m_db, r, d, m_lastDate, m_today);
    QCOMPARE(first.doc.fej.penzintezetid, 2);
    QCOMPARE(first.doc.fej.pvagyb, u"B"_s);
}

// A stored posting has to come back with its own values, including an empty reverse charge date,
// which must not be filled from the other dates.
void TestKonyvelesBetoltes::change()
{
    const int id = storePosting({{u"tipus"_s, u"K"_s},
                                 {u"datum"_s, QDate(2024, 3, 5)},
                                 {u"afaesed"_s, QDate(2024, 3, 6)},
                                 {u"fordafaesed"_s, QVariant()},
                                 {u"bizonylatszam"_s, u"B-77"_s},
                                 {u"megnevezes"_s, u"Bérleti díj"_s},
                                 {u"megjegyzes"_s, u"március"_s},
                                 {u"ugyfelid"_s, 10},
                                 {u"penzintezetid"_s, 2},
                                 {u"pvagyb"_s, u"B"_s},
                                 {u"bvagyk"_s, u"B"_s},
                                 {u"brutto"_s, u"1270.5"_s},
                                 {u"bevetel"_s, u"1270.5"_s},
                                 {u"bevert"_s, u"1000.4"_s},
                                 {u"szamlaid"_s, 55},
                                 {u"sorrend"_s, 3},
                                 {u"buildno"_s, 7}});
    // A second posting at the same bank on the same day. It has to stay in the day's balance while
    // the posting being changed is taken out of it.
    storePosting(
        {{u"datum"_s, QDate(2024, 3, 5)}, {u"penzintezetid"_s, 2}, {u"pvagyb"_s, u"B"_s}, {u"bevetel"_s, 100}});
    storeLine(u"konyvelestetel"_s, id, u"6:2:1:500:135:635:-"_s, {{u"megjegyzes"_s, u"első"_s}});
    storeLine(u"konyvelestetel"_s, id, u"5:1:1:500.4:135:635.4:2.5"_s, {{u"csoport1"_s, 4}, {u"vtsz"_s, u"8701"_s}});

    // The same id is passed twice: as the posting to be changed and as the one to be read.
    const postings::LoadResult r = load(id, id);
    QVERIFY(!r.torolt);
    QCOMPARE(r.caption, u"Könyvelési tétel módosítása"_s);
    QCOMPARE(r.iktatoszam, id);
    const postings::KonyvelesFej& f = r.doc.fej;
    QCOMPARE(f.id, id);
    QCOMPARE(f.tipus, u"K"_s);
    QCOMPARE(f.afaesed, QDate(2024, 3, 6));
    QVERIFY(!f.fordafaesed.isValid());
    QCOMPARE(f.bizonylatszam, u"B-77"_s);
    QCOMPARE(f.megnevezes, u"Bérleti díj"_s);
    QCOMPARE(f.megjegyzes, u"március"_s);
    QCOMPARE(f.ugyfelid, 10);
    QCOMPARE(r.doc.ugyfelnev, u"O'Brien Bt."_s);
    // Amount columns are reached through a map keyed by the upper-case column name, and they keep
    // their decimals.
    QCOMPARE(t(f.oszlopok[u"BEVERT"_s]), u"1000.4"_s);
    QCOMPARE(f.sorrend, 3);
    QCOMPARE(f.buildno, 7);
    QCOMPARE(f.szamlaid, 55);
    QCOMPARE(r.doc.betoltottSzamlaId, 55);
    // The stored gross of 1270.5 is rounded to whole forints, halves upwards here, while line
    // amounts such as 500.4 stay as they are. The rounded value is also the one added in the
    // balance label: 5100 + 1271 = 6371.
    QCOMPARE(t(r.doc.kontrollBrutto), u"1271"_s);
    const QStringList lines = linesText(r.doc.tetelek);
    QCOMPARE(lines.size(), 2);
    // Just the beginning is compared, because the line ids at the end are given by the database.
    QVERIFY2(lines[0].startsWith(u"6:2:1:500:135:635:-|első|0|NULL|"_s), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(u"5:1:1:500.4:135:635.4:2.5|NULL|4|8701|"_s), qPrintable(lines[1]));
    // Lines come back in the order in which they were stored. Title 6 was stored before title 5,
    // so sorting by title would fail here.
    QVERIFY(r.doc.tetelek[0].id > 0 && r.doc.tetelek[0].id < r.doc.tetelek[1].id);
    QCOMPARE(r.doc.tetelek[1].fejid, id);
    // The posting's own 1270.5 is left out of its day's balance: 5000 + 100.
    QCOMPARE(r.egyenlegFelirat, u"(napi záróegyenleg: 5 100 Ft, bevétel után: 6 371 Ft)"_s);
}

// A posting that is gone by the time it is opened for a change sets torolt along with the message.
// The caption still names a change, so it does not depend on the row being found.
void TestKonyvelesBetoltes::changeOfVanishedPosting()
{
    const int id = storePosting({});
    db::exec(m_db, u"delete from konyveles where id = ?"_s, {id});
    const postings::LoadResult r = load(id, id);
    QVERIFY(r.torolt);
    QCOMPARE(r.figyelmeztetes, u"Ezt a tételt egy másik felhasználó törölte a rendszerből!"_s);
    QCOMPARE(r.caption, u"Könyvelési tétel módosítása"_s);
}

// A copy takes over the content of its source but none of its identity: id, order, buildno and
// line ids start again as for a new posting.
void TestKonyvelesBetoltes::copy()
{
    const int invoice = storeInvoice(u"K"_s, 2, {2024, 2, 1}, {2024, 2, 1}, u"1270"_s, u"0"_s);
    const int id = storePosting({{u"tipus"_s, u"K"_s},
                                 {u"datum"_s, QDate(2024, 2, 20)},
                                 {u"afaesed"_s, QDate(2024, 2, 21)},
                                 {u"bizonylatszam"_s, u"SZ-2024/17"_s},
                                 {u"megnevezes"_s, u"Árbevétel"_s},
                                 {u"ugyfelid"_s, 9},
                                 {u"penzintezetid"_s, 4},
                                 {u"pvagyb"_s, u"B"_s},
                                 {u"brutto"_s, u"635"_s},
                                 {u"szamlaid"_s, invoice},
                                 {u"sorrend"_s, 4},
                                 {u"buildno"_s, 12}});
    storeLine(u"konyvelestetel"_s, id, u"5:1:1:500:135:635:-"_s);
    storeLine(u"konyvelestetel"_s, id, u"6:2:1:0:0:0:1"_s);
    // Taken before loading and compared at the end, which proves that preparing a copy writes
    // nothing to the database.
    const QStringList before = dataSnapshot(m_db);

    const postings::LoadResult r = load(0, id);
    QCOMPARE(r.caption, u"Új tétel könyvelése"_s);
    QCOMPARE(r.BetoltendoID, id);
    QCOMPARE(r.iktatoszam, id + 1);
    const postings::KonyvelesFej& f = r.doc.fej;
    QCOMPARE(f.id, 0);
    QCOMPARE(f.tipus, u"K"_s);
    QCOMPARE(f.datum, QDate(2024, 2, 20));
    QCOMPARE(f.afaesed, QDate(2024, 2, 21));
    QCOMPARE(f.bizonylatszam, u"SZ-2024/17"_s);
    QCOMPARE(f.penzintezetid, 4);
    QCOMPARE(f.szamlaid, invoice); // a copy of a settlement settles the same invoice again
    // In a change this field holds the invoice the stored posting was paired with, 55 in change().
    // A copy has no stored pairing of its own, so it is 0 even though szamlaid is set.
    QCOMPARE(r.doc.betoltottSzamlaId, 0);
    QCOMPARE(f.buildno, 0);
    QCOMPARE(f.sorrend, 99999);
    QCOMPARE(r.doc.ugyfelnev, u"Kovács és Társa Kft."_s);
    QCOMPARE(t(r.doc.kontrollBrutto), u"635"_s);
    // Both lines end in "0:0": id and fejid are cleared, so the copies do not point at the
    // source's rows. The second line shows that zero amounts are no reason to drop a line.
    QCOMPARE(linesText(r.doc.tetelek),
             QStringList({u"5:1:1:500:135:635:-|NULL|0|NULL|0:0"_s, u"6:2:1:0:0:0:1|NULL|0|NULL|0:0"_s}));
    QCOMPARE(dataSnapshot(m_db), before);
}

// A missing source is treated more mildly than a missing posting in a change: there is no message
// and no torolt, just the empty new posting with its default type, date and place. BetoltendoID is
// set back to 0 so that the result no longer refers to the lost source.
void TestKonyvelesBetoltes::copyOfVanishedSource()
{
    const int id = storePosting({{u"tipus"_s, u"K"_s}, {u"szamlaid"_s, 3}});
    storeLine(u"konyvelestetel"_s, id, u"5:1:1:500:135:635:-"_s);
    db::exec(m_db, u"delete from konyveles where id = ?"_s, {id});
    db::exec(m_db, u"delete from konyvelestetel where fejid = ?"_s, {id});

    const postings::LoadResult r = load(0, id);
    QVERIFY(!r.torolt);
    QCOMPARE(r.figyelmeztetes, QString());
    QCOMPARE(r.BetoltendoID, 0);
    QCOMPARE(r.doc.fej.tipus, u"E"_s);
    QCOMPARE(r.doc.fej.datum, m_lastDate);
    QCOMPARE(r.doc.fej.szamlaid, 0);
    QCOMPARE(r.doc.fej.penzintezetid, 3);
    QVERIFY(r.doc.tetelek.isEmpty());
}

// Cash invoices are posted on their issue date at the default cash desk, the others today at the
// default bank. The VAT date is the later of posting date and supply date: paid 8 March and
// supplied 1 March gives 8 March, supplied 20 March gives 20 March. An incoming invoice (B) turns
// the direction into an expense (K).
void TestKonyvelesBetoltes::settlement_data()
{
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<int>("fizmod");
    QTest::addColumn<QDate>("teljesites");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<QDate>("afaesed");
    QTest::addColumn<QString>("bvagyk");
    QTest::addColumn<int>("place");

    const QDate kelt(2024, 3, 8);
    QTest::newRow("outgoing, cash: issue date, cash desk")
        << u"K"_s << 1 << QDate(2024, 3, 1) << kelt << kelt << u"B"_s << 3;
    QTest::newRow("outgoing, bank: today, bank")
        << u"K"_s << 2 << QDate(2024, 3, 1) << m_today << m_today << u"B"_s << 2;
    QTest::newRow("incoming, cash: an expense") << u"B"_s << 1 << QDate(2024, 3, 1) << kelt << kelt << u"K"_s << 3;
    QTest::newRow("incoming, bank") << u"B"_s << 2 << QDate(2024, 3, 1) << m_today << m_today << u"K"_s << 2;
    QTest::newRow("supplied after the payment: VAT due on supply")
        << u"K"_s << 1 << QDate(2024, 3, 20) << kelt << QDate(2024, 3, 20) << u"B"_s << 3;
}

void TestKonyvelesBetoltes::settlement()
{
    QFETCH(QString, tipus);
    QFETCH(int, fizmod);
    QFETCH(QDate, teljesites);
    QFETCH(QDate, datum);
    QFETCH(QDate, afaesed);
    QFETCH(QString, bvagyk);
    QFETCH(int, place);
    // The issue date must equal kelt in settlement_data(), since the cash rows expect it as the
    // posting date.
    const int invoice = storeInvoice(tipus, fizmod, {2024, 3, 8}, teljesites, u"1905"_s, u"0"_s);
    // Title 7 is stored first and has to stay first, because the event name is built from the
    // first line's title and the invoice note: "Anyag" and "március". The two gross amounts add up
    // to the invoice total, 1270 + 635 = 1905.
    storeLine(u"szamlatetel"_s, invoice, u"7:6:1:1000:270:1270:-"_s);
    storeLine(u"szamlatetel"_s, invoice, u"5:1:1:500:135:635:-"_s);

    const postings::LoadResult r = load(0, invoice, u"SZAMLA"_s);
    QCOMPARE(r.figyelmeztetes, QString());
    QCOMPARE(r.caption, u"Új tétel könyvelése"_s);
    const postings::KonyvelesFej& f = r.doc.fej;
    QCOMPARE(f.tipus, tipus);
    QCOMPARE(f.datum, datum);
    QCOMPARE(f.afaesed, afaesed);
    QCOMPARE(f.fordafaesed, afaesed);
    QCOMPARE(f.bvagyk, bvagyk);
    QCOMPARE(f.penzintezetid, place);
    QCOMPARE(f.szamlaid, invoice);
    QCOMPARE(f.bizonylatszam, u"SZ-2024/17"_s);
    QCOMPARE(f.ugyfelid, 9);
    QCOMPARE(r.doc.ugyfelnev, u"Kovács és Társa Kft."_s);
    QCOMPARE(f.megnevezes, u"Anyag március"_s);
    QCOMPARE(t(r.doc.kontrollBrutto), u"1905"_s);
    QCOMPARE(r.doc.tetelek.size(), 2);
    QCOMPARE(r.doc.tetelek[0].jogcimkod, 7);
    QCOMPARE(r.doc.tetelek[1].jogcimkod, 5);
    // The invoice is linked through szamlaid, but no stored posting was paired with it before, so
    // this stays 0 as it does in a copy.
    QCOMPARE(r.doc.betoltottSzamlaId, 0);
    // The header is already filled from the invoice, so entry goes on at the control gross. An
    // empty posting starts at the date instead.
    QCOMPARE(r.focus, postings::EntryFocus::ControlGross);
    QVERIFY(r.egyenlegFelirat.contains(bvagyk == u"B"_s ? u"bevétel után"_s : u"kiadás után"_s));
}

// The invoice lines are left in their table on purpose. They must not be loaded once the invoice
// row is gone, and the result is the empty new posting together with a warning. torolt stays
// false, as no posting was lost.
void TestKonyvelesBetoltes::settlementOfVanishedInvoice()
{
    const int invoice = storeInvoice(u"K"_s, 1, {2024, 3, 8}, {2024, 3, 8}, u"1270"_s, u"0"_s);
    storeLine(u"szamlatetel"_s, invoice, u"5:1:1:1000:270:1270:-"_s);
    db::exec(m_db, u"delete from szamla where id = ?"_s, {invoice});

    const postings::LoadResult r = load(0, invoice, u"SZAMLA"_s);
    QVERIFY(!r.torolt);
    QCOMPARE(r.figyelmeztetes, u"A kiegyenlítendő számlát egy másik felhasználó törölte a rendszerből!"_s);
    QCOMPARE(r.doc.fej.szamlaid, 0);
    QCOMPARE(r.doc.fej.tipus, u"E"_s);
    QCOMPARE(r.doc.fej.datum, m_lastDate);
    QVERIFY(r.doc.tetelek.isEmpty());
    QCOMPARE(t(r.doc.kontrollBrutto), u"0"_s);
}

// Pairing a partly paid invoice that has one line scales the line to what is still owed. The debt
// is 10000 - 4000 = 6000, the net 6000 / 1.27 = 4724.4, rounded to 4724, the VAT the remaining
// 1276, and the quantity 3 * 6000 / 10000 = 1.8.
void TestKonyvelesBetoltes::pairingPartlyPaidSingleLine()
{
    const int invoice = storeInvoice(u"K"_s, 2, {2024, 3, 8}, {2024, 3, 8}, u"10000"_s, u"4000"_s);
    storeLine(u"szamlatetel"_s, invoice, u"5:1:1:7874:2126:10000:3"_s, {{u"megjegyzes"_s, u"bérlet"_s}});
    const std::optional<postings::InvoiceRow> row = postings::loadInvoiceRow(m_db, invoice);
    QVERIFY(row);
    QCOMPARE(t(row->tartozas), u"6000"_s);

    postings::KonyvelesDokumentum doc = load(0, 0).doc;
    postings::SzamlaAdatokBetoltese(m_db, doc, *row);
    QCOMPARE(t(doc.kontrollBrutto), u"6000"_s);
    QCOMPARE(doc.tetelek.size(), 1);
    const PostingLine& l = doc.tetelek[0];
    QCOMPARE(t(l.brutto), u"6000"_s);
    QCOMPARE(t(l.netto), u"4724"_s);
    QCOMPARE(t(l.afa), u"1276"_s);
    QVERIFY(l.mennyiseg);
    QCOMPARE(*l.mennyiseg, 1.8);
    // The fit touches amounts and quantity; the note of the invoice line survives it.
    QCOMPARE(l.megjegyzes, u"bérlet"_s);
    QCOMPARE(doc.fej.megnevezes, u"Árbevétel március"_s);
    // Net and VAT have to add up to the control gross exactly, or the document would not count as
    // matching.
    QVERIFY(postings::osszegEgyezik(doc));
}

void TestKonyvelesBetoltes::pairingKeepsLinesUnlessPartlyPaidSingle_data()
{
    QTest::addColumn<QString>("kiegyenlitve");
    QTest::addColumn<QStringList>("lines");

    // Fitting 10000 at 27 % would give 7874 + 2126. The amounts here are off by one, so a fit that
    // ran by mistake would show up.
    const QString odd = u"5:1:1:7873:2127:10000:-"_s; // not what the fit would give
    QTest::newRow("one line, nothing paid yet") << u"0"_s << QStringList{odd};
    QTest::newRow("two lines, partly paid") << u"4000"_s << QStringList{odd, u"6:2:5:100:5:105:2"_s};
}

void TestKonyvelesBetoltes::pairingKeepsLinesUnlessPartlyPaidSingle()
{
    QFETCH(QString, kiegyenlitve);
    QFETCH(QStringList, lines);
    const int invoice = storeInvoice(u"B"_s, 2, {2024, 3, 8}, {2024, 3, 8}, u"10000"_s, kiegyenlitve);
    QStringList expected;
    for (const QString& l : lines) {
        storeLine(u"szamlatetel"_s, invoice, l);
        // Sending the text through parseLine() and lineText() adds the endings for NULL texts and
        // "0:0" ids, which is the form expected of invoice lines loaded into a posting.
        expected << lineText(parseLine(l));
    }
    postings::KonyvelesDokumentum doc = load(0, 0).doc;
    // The optional is dereferenced directly, which is valid because the invoice was stored a few
    // lines above.
    postings::SzamlaAdatokBetoltese(m_db, doc, *postings::loadInvoiceRow(m_db, invoice));
    QCOMPARE(linesText(doc.tetelek), expected);
    // The control gross is the unpaid part even where the lines are left alone. In the second row
    // it is 6000 although the lines keep their full amounts.
    QCOMPARE(t(doc.kontrollBrutto), t(Money::forint(10000) - ft(kiegyenlitve)));
}

// Lines already entered are replaced by those of the invoice, not extended: two go and one comes.
// Passing QVariant() stores the invoice note as NULL.
void TestKonyvelesBetoltes::pairingReplacesLinesAndShowsReverseCharge()
{
    const int invoice = storeInvoice(u"B"_s, 2, {2024, 3, 8}, {2024, 3, 8}, u"1000"_s, u"0"_s, QVariant());
    storeLine(u"szamlatetel"_s, invoice, u"7:6:2:1000:0:1000:-"_s);
    postings::KonyvelesDokumentum doc = load(0, 0).doc;
    // The type is set first because the reverse charge date is shown for incoming settlements (B)
    // alone. Key 2 on the invoice line then makes it visible, and having a line at all locks the
    // direction.
    doc.fej.tipus = u"B"_s;
    doc.tetelek << parseLine(u"6:2:1:1:1:2:-"_s) << parseLine(u"6:2:1:3:1:4:-"_s);
    postings::SzamlaAdatokBetoltese(m_db, doc, *postings::loadInvoiceRow(m_db, invoice));
    QCOMPARE(doc.tetelek.size(), 1);
    QCOMPARE(doc.tetelek[0].afakod, 2);
    QVERIFY(doc.fordAfaEsedLathato);
    QVERIFY(!postings::BevetelKiadasValtasEngedelyezesONOFF(doc));
}

void TestKonyvelesBetoltes::autoFill_data()
{
    QTest::addColumn<bool>("withAmounts");
    QTest::newRow("F4: with amounts") << true;
    QTest::newRow("Ctrl+F4: assignment only") << false;
}

// The template is the latest posting with exactly the typed name, ranked by date, then order, then
// id. Postings 10 and 11 tie on 5 March and order 2, so id 11 wins; 12 has a lower order, 13 a
// higher order but an earlier date, and 14 is the newest but has a longer name.
void TestKonyvelesBetoltes::autoFill()
{
    QFETCH(bool, withAmounts);
    const QString name = u"Bérleti díj"_s;
    auto posting = [&](int id, const QDate& d, int sorrend, int place, const QString& bvagyk) {
        storePosting({{u"id"_s, id},
                      {u"datum"_s, d},
                      {u"sorrend"_s, sorrend},
                      {u"megnevezes"_s, name},
                      {u"penzintezetid"_s, place},
                      {u"pvagyb"_s, place == 2 || place == 4 ? u"B"_s : u"P"_s},
                      {u"bvagyk"_s, bvagyk},
                      {u"brutto"_s, u"635.4"_s},
                      {u"megjegyzes"_s, u"április"_s}});
        // The posting's id is used as the VAT key of its line, so the loaded text "7:6:11" reveals
        // which posting served as the template.
        storeLine(u"konyvelestetel"_s, id, u"7:6:%1:100:27:127:-"_s.arg(id));
    };
    posting(10, {2024, 3, 5}, 2, 1, u"B"_s);
    posting(11, {2024, 3, 5}, 2, 4, u"K"_s); // the latest: same day and order, higher id
    posting(12, {2024, 3, 5}, 1, 1, u"B"_s);
    posting(13, {2024, 3, 1}, 9, 1, u"B"_s);
    storePosting({{u"id"_s, 14}, {u"datum"_s, QDate(2024, 3, 30)}, {u"megnevezes"_s, name + u" április"_s}});
    // The second line carries a quantity, a note, a group and a vtsz, so that the two modes differ
    // in more than the amounts.
    storeLine(u"konyvelestetel"_s,
              11,
              u"5:1:1:500:135:635:2.5"_s,
              {{u"megjegyzes"_s, u"m"_s}, {u"csoport1"_s, 3}, {u"vtsz"_s, u"8701"_s}});

    postings::KonyvelesDokumentum doc = load(0, 0).doc;
    // The blanks around the name must not prevent the match, and the trimmed name is written back
    // to the header.
    doc.fej.megnevezes = u"  "_s + name + u" "_s;
    // A line that is already there must be gone afterwards, as the template replaces the lines in
    // both modes.
    doc.tetelek << parseLine(u"6:2:1:1:1:2:-"_s);
    const postings::AutoFillResult r = postings::AutoKitoltes(m_db, doc, withAmounts);
    QCOMPARE(r.figyelmeztetes, QString());
    QCOMPARE(r.focus, postings::EntryFocus::ControlGross);
    QCOMPARE(doc.fej.megnevezes, name);
    QCOMPARE(doc.fej.bvagyk, u"K"_s);
    QCOMPARE(doc.fej.penzintezetid, 4);
    QCOMPARE(doc.fej.pvagyb, u"B"_s);
    if (withAmounts) {
        QCOMPARE(doc.fej.megjegyzes, u"április"_s);
        // Comes from the template's own gross, 635.4 rounded to 635, not from its lines, which add
        // up to 127 + 635 = 762.
        QCOMPARE(t(doc.kontrollBrutto), u"635"_s);
        QCOMPARE(linesText(doc.tetelek),
                 QStringList({u"7:6:11:100:27:127:-|NULL|0|NULL|0:0"_s, u"5:1:1:500:135:635:2.5|m|3|8701|0:0"_s}));
    } else {
        // Without amounts a line keeps title, column and VAT key. Amounts become 0, quantity,
        // note, group and vtsz are cleared, and the header note and control gross stay as they
        // were.
        QVERIFY(doc.fej.megjegyzes.isEmpty());
        QCOMPARE(t(doc.kontrollBrutto), u"0"_s);
        QCOMPARE(linesText(doc.tetelek),
                 QStringList({u"7:6:11:0:0:0:-|NULL|0|NULL|0:0"_s, u"5:1:1:0:0:0:-|NULL|0|NULL|0:0"_s}));
    }
}

// The typed name has to be compared as a whole and as plain text: quotes in it carry no meaning,
// letter case is ignored, and a part of a name is not a match.
void TestKonyvelesBetoltes::autoFillNameIsPlainText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::newRow("an apostrophe in the name") << u"O'Brien bérleti díja"_s << true;
    QTest::newRow("other letter case") << u"O'BRIEN bérleti díja"_s << true;
    QTest::newRow("text that would widen the condition") << u"x' or '1'='1"_s << false;
    QTest::newRow("a part of the name") << u"O'Brien"_s << false;
}

void TestKonyvelesBetoltes::autoFillNameIsPlainText()
{
    QFETCH(QString, typed);
    QFETCH(bool, found);
    storePosting({{u"id"_s, 20}, {u"megnevezes"_s, u"O'Brien bérleti díja"_s}, {u"penzintezetid"_s, 2}});
    // This posting is named "x" and sits at place 4, so if the quoted text in the third row were
    // read as part of a condition, the place would move away from 3.
    storePosting({{u"id"_s, 21}, {u"megnevezes"_s, u"x"_s}, {u"penzintezetid"_s, 4}});
    postings::KonyvelesDokumentum doc = load(0, 0).doc;
    doc.fej.megnevezes = typed;
    const postings::AutoFillResult r = postings::AutoKitoltes(m_db, doc, true);
    QCOMPARE(r.figyelmeztetes, found ? QString() : u"Ilyen néven eddig még nem könyvelt gazdasági eseményt!"_s);
    // 2 is the place of the matching posting; 3 is the default cash desk, which shows that the
    // document was left alone.
    QCOMPARE(doc.fej.penzintezetid, found ? 2 : 3);
}

// A missing or blank name sends the user back to the name field. An unknown name gives a message
// but moves the focus nowhere.
void TestKonyvelesBetoltes::autoFillWarnings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    QTest::newRow("no name") << QString() << u"Kérem, előbb adja meg a gazdasági esemény nevét!"_s
                             << int(postings::EntryFocus::EventName);
    QTest::newRow("blanks only") << u"   "_s << u"Kérem, előbb adja meg a gazdasági esemény nevét!"_s
                                 << int(postings::EntryFocus::EventName);
    QTest::newRow("never used") << u"Új esemény"_s << u"Ilyen néven eddig még nem könyvelt gazdasági eseményt!"_s
                                << int(postings::EntryFocus::None);
}

// Whatever the warning, the document must stay as it was. The stored posting uses place 2, so a
// place of 3 afterwards proves that nothing was taken from it.
void TestKonyvelesBetoltes::autoFillWarnings()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, focus);
    storePosting({{u"megnevezes"_s, u"Bérleti díj"_s}, {u"penzintezetid"_s, 2}});
    postings::KonyvelesDokumentum doc = load(0, 0).doc;
    doc.fej.megnevezes = typed;
    doc.fej.megjegyzes = u"marad"_s;
    doc.kontrollBrutto = Money::forint(5);
    doc.tetelek << parseLine(u"6:2:1:1:1:2:-"_s);
    const postings::AutoFillResult r = postings::AutoKitoltes(m_db, doc, true);
    QCOMPARE(r.figyelmeztetes, message);
    QCOMPARE(int(r.focus), focus);
    QCOMPARE(doc.fej.penzintezetid, 3);
    QCOMPARE(doc.fej.megjegyzes, u"marad"_s);
    QCOMPARE(t(doc.kontrollBrutto), u"5"_s);
    QCOMPARE(doc.tetelek.size(), 1);
}

// While an invoice is linked, auto-fill does nothing and says nothing. A posting with the same
// name exists at place 2, so the refusal comes from szamlaid and not from a failed search.
void TestKonyvelesBetoltes::autoFillRefusedWhilePaired()
{
    storePosting({{u"megnevezes"_s, u"Bérleti díj"_s}, {u"penzintezetid"_s, 2}});
    postings::KonyvelesDokumentum doc = load(0, 0).doc;
    doc.fej.szamlaid = 8;
    doc.fej.megnevezes = u"Bérleti díj"_s;
    doc.tetelek << parseLine(u"6:2:1:1:1:2:-"_s);
    const postings::AutoFillResult r = postings::AutoKitoltes(m_db, doc, true);
    QCOMPARE(r.figyelmeztetes, QString());
    QCOMPARE(doc.fej.penzintezetid, 3);
    QCOMPARE(linesText(doc.tetelek), QStringList{lineText(parseLine(u"6:2:1:1:1:2:-"_s))});
}

// The net is the control gross divided by the rate and rounded, and the VAT is what remains: 1000
// / 1.05 = 952.4 gives 952 + 48. Reverse charge and gross-up keys put the whole gross into the
// net. The quantity follows the ratio of new to old gross when both are above zero, otherwise it
// is kept: -127 to -254 doubles the amounts but leaves 2.
void TestKonyvelesBetoltes::fitSingleLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");

    QTest::newRow("27 %, quantity scaled")
        << u"5:1:1:7874:2126:10000:3"_s << u"6000"_s << u"5:1:1:4724:1276:6000:1.8"_s;
    QTest::newRow("5 %") << u"5:1:5:100:5:105:-"_s << u"1000"_s << u"5:1:5:952:48:1000:-"_s;
    QTest::newRow("reverse charge: no VAT in the line")
        << u"5:1:2:100:27:127:-"_s << u"1000"_s << u"5:1:2:1000:0:1000:-"_s;
    QTest::newRow("gross-up key: no VAT in the line")
        << u"5:1:4:100:27:127:-"_s << u"1000"_s << u"5:1:4:1000:0:1000:-"_s;
    QTest::newRow("line without gross: quantity kept") << u"5:1:1:0:0:0:2"_s << u"127"_s << u"5:1:1:100:27:127:2"_s;
    QTest::newRow("control gross 0: quantity kept") << u"5:1:1:100:27:127:2"_s << u"0"_s << u"5:1:1:0:0:0:2"_s;
    QTest::newRow("negative amounts: quantity kept")
        << u"5:1:1:-100:-27:-127:2"_s << u"-254"_s << u"5:1:1:-200:-54:-254:2"_s;
    QTest::newRow("quantity 0 stays 0") << u"5:1:1:100:27:127:0"_s << u"254"_s << u"5:1:1:200:54:254:0"_s;
}

void TestKonyvelesBetoltes::fitSingleLine()
{
    QFETCH(QString, line);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    // No header is needed: the fit works from the line and the control gross, and takes the VAT
    // rate from the database by the line's key.
    postings::KonyvelesDokumentum doc;
    doc.tetelek << parseLine(line);
    doc.tetelek[0].megjegyzes = u"marad"_s;
    doc.kontrollBrutto = ft(control);
    QVERIFY(postings::TetelekOsszegAutomataSzamolasa(m_db, doc));
    PostingLine want = parseLine(expected);
    want.megjegyzes = u"marad"_s;
    QCOMPARE(lineText(doc.tetelek[0]), lineText(want));
}

// With no line or with two there is no single line to carry the whole amount. The call returns
// false and leaves the amounts as they were.
void TestKonyvelesBetoltes::fitNeedsExactlyOneLine()
{
    postings::KonyvelesDokumentum doc;
    doc.kontrollBrutto = Money::forint(6000);
    QVERIFY(!postings::TetelekOsszegAutomataSzamolasa(m_db, doc));
    doc.tetelek << parseLine(u"5:1:1:100:27:127:-"_s) << parseLine(u"5:1:1:100:27:127:-"_s);
    QVERIFY(!postings::TetelekOsszegAutomataSzamolasa(m_db, doc));
    QCOMPARE(t(doc.tetelek[0].brutto), u"127"_s);
    QCOMPARE(t(doc.tetelek[1].brutto), u"127"_s);
}

// Net and VAT are summed, rounded separately and then added. In the second row 1234.5 gives 1235
// and 270.5 gives 271, together 1506, whereas the gross column adds up to 1505. Halves go away
// from zero, so -0.5 becomes -1. A line without a quantity adds nothing to the quantity total.
void TestKonyvelesBetoltes::totals_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("netto");
    QTest::addColumn<QString>("afa");
    QTest::addColumn<QString>("osszesen");
    QTest::addColumn<QString>("mennyiseg");

    QTest::newRow("no line") << QStringList() << u"0 Ft"_s << u"0 Ft"_s << u"0 Ft"_s << u"0,000000"_s;
    QTest::newRow("each total rounded, then added")
        << QStringList{u"5:1:1:1000.3:270.3:1270.6:-"_s, u"5:1:1:234.2:0.2:234.4:1.25"_s} << u"1 235 Ft"_s
        << u"271 Ft"_s << u"1 506 Ft"_s << u"1,250000"_s;
    QTest::newRow("halves away from zero")
        << QStringList{u"5:1:1:0.5:-0.5:0:0.0000004"_s} << u"1 Ft"_s << u"-1 Ft"_s << u"0 Ft"_s << u"0,000000"_s;
    QTest::newRow("quantity to six decimals") << QStringList{u"5:1:1:1:0:1:0.1234566"_s, u"5:1:1:1:0:1:-"_s}
                                              << u"2 Ft"_s << u"0 Ft"_s << u"2 Ft"_s << u"0,123457"_s;
}

void TestKonyvelesBetoltes::totals()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, netto);
    QFETCH(QString, afa);
    QFETCH(QString, osszesen);
    QFETCH(QString, mennyiseg);
    postings::KonyvelesDokumentum doc;
    for (const QString& l : lines) {
        doc.tetelek << parseLine(l);
    }
    const postings::Totals s = postings::CalcOsszesen(doc);
    QCOMPARE(s.nettoSzoveg, netto);
    QCOMPARE(s.afaSzoveg, afa);
    QCOMPARE(s.osszesenSzoveg, osszesen);
    QCOMPARE(s.mennyisegSzoveg, mennyiseg);
    // The grand total must equal the two rounded totals shown beside it, so it cannot be taken
    // from the gross column.
    QCOMPARE(s.osszesen, s.netto + s.afa);
}

// Both functions compare the control gross with the rounded totals, 600 + 162 = 762, not with the
// raw gross sum of 762.7. The remainder keeps its decimals and may be negative, as in 700 - 762 =
// -62. The match cuts the difference to two decimals, so 0.0099 passes and 0.01 does not.
void TestKonyvelesBetoltes::remainderAndMatch_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("remainder");
    QTest::addColumn<bool>("match");

    const QStringList two{u"5:1:1:500.4:135.3:635.7:-"_s, u"5:1:1:100:27:127:-"_s}; // rounded: 600 + 162
    // With a control gross of 0 the remainder is 0 rather than -762, yet lines that add up to
    // something do not match it.
    QTest::newRow("no control gross") << u"0"_s << two << u"0"_s << false;
    QTest::newRow("part left") << u"1000"_s << two << u"238"_s << false;
    QTest::newRow("lines reach it") << u"762"_s << two << u"0"_s << true;
    QTest::newRow("lines pass it") << u"700"_s << two << u"-62"_s << false;
    QTest::newRow("fraction of a cent is cut") << u"762.0099"_s << two << u"0.0099"_s << true;
    QTest::newRow("a cent off") << u"762.01"_s << two << u"0.01"_s << false;
    QTest::newRow("nothing against nothing") << u"0"_s << QStringList() << u"0"_s << true;
}

void TestKonyvelesBetoltes::remainderAndMatch()
{
    QFETCH(QString, control);
    QFETCH(QStringList, lines);
    QFETCH(QString, remainder);
    QFETCH(bool, match);
    postings::KonyvelesDokumentum doc;
    doc.kontrollBrutto = ft(control);
    for (const QString& l : lines) {
        doc.tetelek << parseLine(l);
    }
    QCOMPARE(t(postings::maradekBrutto(doc)), remainder);
    QCOMPARE(postings::osszegEgyezik(doc), match);
}

// The closing balance counts the opening amount and the postings up to the document's date: 200 +
// 1000 - 300 = 900, without the 50 of the next day. The control gross of 1234.4 enters as 1234,
// giving 2134 or -334. Leaving out the 300 of the posting being changed raises the closing balance
// to 1200.
void TestKonyvelesBetoltes::balance_data()
{
    QTest::addColumn<QString>("bvagyk");
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("changing"); // the day's posting of 300 is the one being changed
    QTest::addColumn<QString>("label");

    // Kassza 2: opening 200, 2024-03-04 income 1000, 2024-03-05 expense 300, 2024-03-06 income 50.
    QTest::newRow("income: the day's closing balance")
        << u"B"_s << 3 << false << false << u"(napi záróegyenleg: 900 Ft, bevétel után: 2 134 Ft)"_s;
    QTest::newRow("expense") << u"K"_s << 3 << false << false << u"(napi záróegyenleg: 900 Ft, kiadás után: -334 Ft)"_s;
    QTest::newRow("the posting changed is left out")
        << u"K"_s << 3 << false << true << u"(napi záróegyenleg: 1 200 Ft, kiadás után: -34 Ft)"_s;
    QTest::newRow("kept balance") << u"K"_s << 3 << true << false
                                  << u"(napi záróegyenleg: -7 000 Ft, kiadás után: -8 234 Ft)"_s;
    QTest::newRow("no money place: the last balance")
        << u"B"_s << 0 << false << false << u"(napi záróegyenleg: -7 000 Ft, bevétel után: -5 766 Ft)"_s;
    QTest::newRow("another place") << u"B"_s << 1 << false << false
                                   << u"(napi záróegyenleg: 1 000 Ft, bevétel után: 2 234 Ft)"_s;
}

void TestKonyvelesBetoltes::balance()
{
    QFETCH(QString, bvagyk);
    QFETCH(int, place);
    QFETCH(bool, keep);
    QFETCH(bool, changing);
    QFETCH(QString, label);
    storePosting({{u"datum"_s, QDate(2024, 3, 4)}, {u"penzintezetid"_s, 3}, {u"bevetel"_s, 1000}});
    const int day = storePosting(
        {{u"datum"_s, QDate(2024, 3, 5)}, {u"penzintezetid"_s, 3}, {u"bvagyk"_s, u"K"_s}, {u"kiadas"_s, 300}});
    storePosting({{u"datum"_s, QDate(2024, 3, 6)}, {u"penzintezetid"_s, 3}, {u"bevetel"_s, 50}});
    postings::KonyvelesDokumentum doc;
    doc.fej.datum = QDate(2024, 3, 5);
    doc.fej.bvagyk = bvagyk;
    doc.fej.penzintezetid = place;
    doc.kontrollBrutto = ft(u"1234.4"_s);
    // A value that none of the stored postings could produce, so the label shows when the last
    // known balance was used instead of a new calculation. That happens when keep is set and when
    // the place is 0.
    Money balance = Money::forint(-7000);
    QCOMPARE(postings::EgyenlegKijelzes(m_db, doc, changing ? day : 0, keep, balance), label);
}

// The date is shown when the type is B and at least one line has a reverse charge key with a rate
// above zero. An ordinary line beside it does not matter, as the row with keys 1 and 2 shows.
void TestKonyvelesBetoltes::reverseChargeDate_data()
{
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("visible");

    QTest::newRow("incoming settlement, reverse charge 27 %") << u"B"_s << QList<int>{1, 2} << true;
    QTest::newRow("incoming settlement, reverse charge 0 %") << u"B"_s << QList<int>{3} << false;
    QTest::newRow("incoming settlement, ordinary keys") << u"B"_s << QList<int>{1, 4} << false;
    QTest::newRow("incoming settlement, no line") << u"B"_s << QList<int>{} << false;
    QTest::newRow("outgoing settlement") << u"K"_s << QList<int>{2} << false;
    QTest::newRow("other item") << u"E"_s << QList<int>{2} << false;
}

void TestKonyvelesBetoltes::reverseChargeDate()
{
    QFETCH(QString, tipus);
    QFETCH(QList<int>, keys);
    QFETCH(bool, visible);
    postings::KonyvelesDokumentum doc;
    doc.fej.tipus = tipus;
    // Starts from the opposite of the expected state, so the function has to set the flag itself
    // and not just return the right answer.
    doc.fordAfaEsedLathato = !visible;
    for (int k : keys) {
        doc.tetelek << parseLine(u"7:6:%1:100:27:127:-"_s.arg(k));
    }
    QCOMPARE(postings::FordAfaEsedOnOff(m_db, doc), visible);
    QCOMPARE(doc.fordAfaEsedLathato, visible);
}

// The direction can be switched while there are no lines. One line is enough to lock it, even with
// all amounts at 0.
void TestKonyvelesBetoltes::directionLock()
{
    postings::KonyvelesDokumentum doc;
    QVERIFY(postings::BevetelKiadasValtasEngedelyezesONOFF(doc));
    doc.tetelek << parseLine(u"7:6:1:0:0:0:-"_s);
    QVERIFY(!postings::BevetelKiadasValtasEngedelyezesONOFF(doc));
}

// Changes run downwards: the posting date sets both VAT dates, and the VAT date sets the reverse
// charge date but leaves the posting date alone. An emptied posting date becomes today and an
// emptied VAT date becomes the posting date, 5 March. A posting date that was empty on entry too
// still counts as changed, since it gets filled.
void TestKonyvelesBetoltes::dateExit_data()
{
    QTest::addColumn<bool>("vatDate"); // the VAT due date is left, else the posting date
    QTest::addColumn<QDate>("atEntry");
    QTest::addColumn<QDate>("value");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<QDate>("afaesed");
    QTest::addColumn<QDate>("fordafaesed");

    const QDate d(2024, 3, 5);
    const QDate vat(2024, 3, 20);
    const QDate rc(2024, 3, 25);
    QTest::newRow("posting date unchanged") << false << d << d << false << d << vat << rc;
    QTest::newRow("posting date changed: VAT dates follow")
        << false << d << QDate(2024, 3, 7) << true << QDate(2024, 3, 7) << QDate(2024, 3, 7) << QDate(2024, 3, 7);
    QTest::newRow("posting date emptied: today") << false << d << QDate() << true << m_today << m_today << m_today;
    QTest::newRow("posting date empty on entry and on exit")
        << false << QDate() << QDate() << true << m_today << m_today << m_today;
    QTest::newRow("VAT date unchanged") << true << vat << vat << false << d << vat << rc;
    QTest::newRow("VAT date changed: reverse charge follows")
        << true << vat << QDate(2024, 4, 1) << true << d << QDate(2024, 4, 1) << QDate(2024, 4, 1);
    QTest::newRow("VAT date emptied: the posting date") << true << vat << QDate() << true << d << d << d;
}

void TestKonyvelesBetoltes::dateExit()
{
    QFETCH(bool, vatDate);
    QFETCH(QDate, atEntry);
    QFETCH(QDate, value);
    QFETCH(bool, changed);
    QFETCH(QDate, datum);
    QFETCH(QDate, afaesed);
    QFETCH(QDate, fordafaesed);
    // The three dates differ from one another, so each expected value shows which date was copied
    // and which was left alone.
    postings::KonyvelesDokumentum doc;
    doc.fej.datum = QDate(2024, 3, 5);
    doc.fej.afaesed = QDate(2024, 3, 20);
    doc.fej.fordafaesed = QDate(2024, 3, 25);
    (vatDate ? doc.fej.afaesed : doc.fej.datum) = value;
    // The document already holds the new value when the exit handler runs; the old one reaches it
    // through atEntry, and the comparison of the two decides whether anything follows.
    const auto field = vatDate ? postings::DateField::Afaesed : postings::DateField::Datum;
    QCOMPARE(postings::DatumOnExitFigyelo(doc, field, atEntry, m_today), changed);
    QCOMPARE(doc.fej.datum, datum);
    QCOMPARE(doc.fej.afaesed, afaesed);
    QCOMPARE(doc.fej.fordafaesed, fordafaesed);
}

// Leaving the field fits the line if the value changed, is not 0 and there is exactly one line. An
// unchanged 6000 does not touch a line of 10000. Changing it to 0 reports a change but keeps the
// line, unlike a direct call of the fit, which would set the amounts to 0.
void TestKonyvelesBetoltes::controlGrossExit_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("atEntry");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("firstGross");

    const QString one = u"5:1:1:7874:2126:10000:-"_s;
    QTest::newRow("unchanged: the line stays") << QStringList{one} << u"6000"_s << u"6000"_s << false << u"10000"_s;
    QTest::newRow("one line is fitted") << QStringList{one} << u"0"_s << u"6000"_s << true << u"6000"_s;
    QTest::newRow("set to 0: the line stays") << QStringList{one} << u"6000"_s << u"0"_s << true << u"10000"_s;
    QTest::newRow("two lines stay") << QStringList{one, one} << u"0"_s << u"6000"_s << true << u"10000"_s;
    QTest::newRow("no line") << QStringList() << u"0"_s << u"6000"_s << true << QString();
}

void TestKonyvelesBetoltes::controlGrossExit()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, atEntry);
    QFETCH(QString, value);
    QFETCH(bool, changed);
    QFETCH(QString, firstGross);
    postings::KonyvelesDokumentum doc;
    for (const QString& l : lines) {
        doc.tetelek << parseLine(l);
    }
    doc.kontrollBrutto = ft(value);
    QCOMPARE(postings::kontrollBruttoKilepes(m_db, doc, ft(atEntry)), changed);
    // The exit handler may adjust amounts, but it must neither add nor remove lines.
    QCOMPARE(doc.tetelek.size(), lines.size());
    if (!lines.isEmpty()) {
        QCOMPARE(t(doc.tetelek[0].brutto), firstGross);
    }
}

// The button is offered for both settlement types and hidden for other items (E). Its caption
// switches between searching for an invoice and ending the pairing, depending on szamlaid.
void TestKonyvelesBetoltes::pairingState_data()
{
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<int>("szamlaid");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("caption");

    QTest::newRow("other item") << u"E"_s << 0 << false << u"Számla keresése [F6]"_s;
    QTest::newRow("outgoing, unpaired") << u"K"_s << 0 << true << u"Számla keresése [F6]"_s;
    QTest::newRow("incoming, paired") << u"B"_s << 4 << true << u"Számla hozzárendelés megszüntetése"_s;
}

void TestKonyvelesBetoltes::pairingState()
{
    QFETCH(QString, tipus);
    QFETCH(int, szamlaid);
    QFETCH(bool, visible);
    QFETCH(QString, caption);
    postings::KonyvelesDokumentum doc;
    doc.fej.tipus = tipus;
    doc.fej.szamlaid = szamlaid;
    doc.tetelek << parseLine(u"5:1:1:100:27:127:-"_s);
    const postings::PairingState s = postings::SzamlaParositasEsemenyei(doc);
    QCOMPARE(s.paired, szamlaid > 0);
    QCOMPARE(s.buttonVisible, visible);
    QCOMPARE(s.buttonCaption, caption);
    // F6, auto-fill and the type box are available together while no invoice is linked, and are
    // switched off together by the pairing.
    QCOMPARE(s.f6Shortcut, szamlaid == 0);
    QCOMPARE(s.autoFillEnabled, szamlaid == 0);
    QCOMPARE(s.typeBoxEnabled, szamlaid == 0);

    // Runs for the unpaired rows as well, so calling it without a linked invoice has to leave the
    // same unpaired state.
    postings::unpairInvoice(doc);
    const postings::PairingState after = postings::SzamlaParositasEsemenyei(doc);
    QVERIFY(!after.paired);
    QVERIFY(after.autoFillEnabled && after.typeBoxEnabled);
    QCOMPARE(after.buttonCaption, u"Számla keresése [F6]"_s);
    QCOMPARE(doc.tetelek.size(), 1); // unpairing keeps the lines
}

// After a new posting is saved, its type, direction, kind, place and date become the starting
// values of the next one. The invoice link and the lines are not passed on.
void TestKonyvelesBetoltes::carryAfterSave()
{
    postings::NewPostingDefaults d = postings::initialDefaults(m_db);
    QDate last = m_lastDate;
    postings::KonyvelesFej saved;
    saved.id = 77;
    saved.tipus = u"K"_s;
    saved.bvagyk = u"K"_s;
    saved.pvagyb = u"B"_s;
    saved.penzintezetid = 4;
    saved.datum = QDate(2024, 5, 2);

    // The second argument is the id of the posting that was being changed. With 77 the defaults
    // and the last date stay as they were; the call below passes 0, which means a new posting was
    // saved.
    postings::carryDefaultsAfterSave(saved, 77, d, last); // a change carries nothing
    QCOMPARE(d.penzintezetid, 3);
    QCOMPARE(last, m_lastDate);

    postings::carryDefaultsAfterSave(saved, 0, d, last);
    QCOMPARE(last, QDate(2024, 5, 2));
    // An empty request asks for a new posting, so whatever is found in the header below came
    // through d and last.
    const postings::LoadResult next = postings::BizonylatAdatokBetoltese(m_db, {}, d, last, m_today);
    QCOMPARE(next.doc.fej.tipus, u"K"_s);
    QCOMPARE(next.doc.fej.bvagyk, u"K"_s);
    QCOMPARE(next.doc.fej.pvagyb, u"B"_s);
    QCOMPARE(next.doc.fej.penzintezetid, 4);
    QCOMPARE(next.doc.fej.datum, QDate(2024, 5, 2));
    QCOMPARE(next.doc.fej.afaesed, QDate(2024, 5, 2));
    QCOMPARE(next.doc.fej.szamlaid, 0);
    QVERIFY(next.doc.tetelek.isEmpty());
}

// Starts the tests with a QCoreApplication, so they run without a display. The class is declared
// in a source file, which is why the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestKonyvelesBetoltes)
#include "tst_konyvelesbetoltes.moc"
