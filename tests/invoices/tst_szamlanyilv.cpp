/*
 * Checks the invoice register's rules against a real database: how filter criteria become SQL and
 * a readable description, which settlement state and colour a row gets, sorting, totals, deleting
 * and the settlement label. init() seeds the tables before each test or data row, invoice() adds
 * the rows a test needs, and list() runs the criteria through GenerateQuery and szamlaLista. The
 * day is fixed, so what counts as due or overdue does not move with the clock.
 */
#include "../postings/postingscompany.h"
#include "invoicecompany.h"
#include "scriptedmessages.h"
#include "szamlanyilvrules.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace invoicefixture;
using common::Money;
using invoices::SzamlaAllapot;
using invoices::SzamlaSzuresKriteriumok;

// These let the test tables carry the two enums as column values.
Q_DECLARE_METATYPE(invoices::SzamlaAllapot)
Q_DECLARE_METATYPE(invoices::KiegyenlitesFelirat::Szin)

namespace {

// The query and the row colours get the same day; with two different days a row could be listed as
// open and coloured as overdue.
const QDate today(2024, 5, 10);

// The sort makes the comparison independent of the query's order, so expected lists must be
// written in sorted order: "HOLNAP", "MA", "RESZBEN".
QStringList numbers(const QList<invoices::SzamlaSor>& rows)
{
    QStringList r;
    for (const auto& s : rows) {
        r << s.bizonylatszam;
    }
    r.sort();
    return r;
}

} // namespace

class TestSzamlaNyilv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void criteria_data();
    void criteria();
    void settlementStates_data();
    void settlementStates();
    void lineCriteriaOnTheSameLine();
    void typedTextsMatchLiterally();
    void tieBreaks_data();
    void tieBreaks();
    void totals();
    void deleteRefusedWithSettlement();
    void settlementLabel_data();
    void settlementLabel();

private:
    // Returns the id of the new invoice. Leaving out settledOn stores a null settlement date even
    // if settled is not zero, as for a part payment.
    int invoice(const QString& tipus,
                int partner,
                const QString& number,
                const QDate& due,
                qint64 brutto,
                qint64 settled,
                const QDate& settledOn = {});
    // Passes no sort order, so tests that use it must not depend on the order of the rows.
    QList<invoices::SzamlaSor> list(const SzamlaSzuresKriteriumok& k)
    {
        return invoices::szamlaLista(m_db, invoices::GenerateQuery(k, today));
    }

    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
};

void TestSzamlaNyilv::initTestCase()
{
    QVERIFY(openPostingsCompany(m_company, m_db));
}

void TestSzamlaNyilv::init()
{
    seedInvoices(m_db);
}

// The net amount equals the gross and the tax is 0, so one number describes the invoice. Issue and
// performance dates are fixed; the due date and the settlement are what the tests vary.
int TestSzamlaNyilv::invoice(const QString& tipus,
                             int partner,
                             const QString& number,
                             const QDate& due,
                             qint64 brutto,
                             qint64 settled,
                             const QDate& settledOn)
{
    return db::scalar(m_db,
                      u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, "
                      "kiegyenlites, fizmodkod, netto, afa, brutto, kiegyenlitve) values (?, ?, ?, '2024-04-01', "
                      "'2024-04-02', ?, ?, 2, ?, 0, ?, ?) returning id"_s,
                      {tipus,
                       partner,
                       number,
                       due,
                       settledOn.isValid() ? QVariant(settledOn) : QVariant(),
                       QString::number(brutto),
                       QString::number(brutto),
                       QString::number(settled)})
        .toInt();
}

// The sql column is a fragment that the statement must contain, and an empty one means that
// nothing is filtered. The values column lists what is bound after the invoice type. Some rows go
// on with the k of the row before, so the order of the rows matters wherever k is not reset.
void TestSzamlaNyilv::criteria_data()
{
    QTest::addColumn<SzamlaSzuresKriteriumok>("k");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("leiras");

    SzamlaSzuresKriteriumok k;
    QTest::newRow("nothing") << k << QString() << QVariantList() << QStringList();
    k = {};
    k.bizonylatszam = u"SZ-1"_s;
    QTest::newRow("number begins") << k << u" AND sz.bizonylatszam like ?"_s << QVariantList{u"SZ-1%"_s}
                                   << QStringList{u"a bizonylatszám \"SZ-1\" részlettel kezdődik,"_s};
    k = {};
    k.ugyfelnevMod = invoices::TorzsbolMod;
    k.ugyfelnev = u"Vevő Kft."_s;
    k.KivalasztottPartnerID = 301;
    // In this mode the partner's id decides: the typed name is still in k but appears neither in
    // the values nor in the description.
    QTest::newRow("partner from the register")
        << k << u" AND (sz.ugyfelid = ?) "_s << QVariantList{301} << QStringList{u"partner kódja: 301,"_s};
    // Without a chosen id the mode adds no condition, and it does not fall back to the name.
    k.KivalasztottPartnerID = 0;
    QTest::newRow("register mode without partner") << k << QString() << QVariantList() << QStringList();
    k = {};
    k.ugyfelnev = u"Vevő"_s;
    k.ugyfelnevMod = common::Tartalmazza;
    // "Contains" puts a wildcard on both sides, where the default form, seen with the number
    // above, puts one at the end.
    QTest::newRow("partner name contains") << k << u" AND u.szlanev like ?"_s << QVariantList{u"%Vevő%"_s}
                                           << QStringList{u"a partner neve \"Vevő\" részletet tartalmazza,"_s};
    k = {};
    k.kelttol = QDate(2024, 1, 1);
    k.keltig = QDate(2024, 1, 31);
    QTest::newRow("issue dates") << k << u" AND sz.kelt>=?"_s << QVariantList{QDate(2024, 1, 1), QDate(2024, 1, 31)}
                                 << QStringList{u"a számla kelte 2024.01.01. - 2024.01.31.,"_s};
    k = {};
    k.tartozasTol = Money::forint(1000);
    // The open amount is not a stored column but gross less settled, and the limit is bound as the
    // text "1000".
    QTest::newRow("open amount from") << k << u" AND (sz.brutto - sz.kiegyenlitve)>=?"_s << QVariantList{u"1000"_s}
                                      << QStringList{u"a tartozás összege nagyobb egyenlő, mint 1 000 Ft,"_s};
    // Just the wording changes: the same condition is described as "kintlévőség" instead of
    // "tartozás".
    k.init = true;
    QTest::newRow("open amount of outgoing from the menu")
        << k << u" AND (sz.brutto - sz.kiegyenlitve)>=?"_s << QVariantList{u"1000"_s}
        << QStringList{u"a kintlévőség összege nagyobb egyenlő, mint 1 000 Ft,"_s};
    k = {};
    k.kintlevoseg = false;
    k.lejartKintlevoseg = false;
    k.tulfizetes = false;
    // With three boxes off, settled in time and settled late remain, and the description joins the
    // two as "kiegyenlített". The row after this has the late one alone, so it is named
    // separately.
    QTest::newRow("settled only") << k
                                  << u"(sz.kiegyenlites is not null and sz.kiegyenlites <= sz.esedekesseg) OR "
                                     "(sz.kiegyenlites is not null and sz.kiegyenlites > sz.esedekesseg)"_s
                                  << QVariantList() << QStringList{u"kiegyenlítés szerint: kiegyenlített,"_s};
    k = {};
    k.kiegyenlitett = false;
    k.lejartKintlevoseg = false;
    QTest::newRow("late, open in time, overpaid")
        << k << u"sz.esedekesseg >= ?"_s << QVariantList{today}
        << QStringList{u"kiegyenlítés szerint: késedelmesen kiegyenlített, határidőn belüli tartozás, túlfizetés,"_s};
    k = {};
    k.penzforgalmi = 1;
    QTest::newRow("not cash accounting") << k << u" AND sz.penzforgalmiafas is null "_s << QVariantList()
                                         << QStringList{u"csak a nem pénzforgalmi elszámolású számlák,"_s};
    k = {};
    k.elozmenyMod = 1;
    // The default type is outgoing, where the predecessor setting has no effect; the next row
    // changes the type to incoming and the same setting becomes a condition.
    QTest::newRow("predecessor ignored for outgoing") << k << QString() << QVariantList() << QStringList();
    k.SzamlaTipus = u"B"_s;
    QTest::newRow("no predecessor") << k << u" AND sz.elozmenyszla is null "_s << QVariantList()
                                    << QStringList{u"csak azok a számlák, ahol nem lett megadva előzmény számla,"_s};
    k.elozmenyMod = 0;
    k.elozmenyszla = u"E-1"_s;
    // The leading "B" is the invoice type, not a filter value; criteria() takes it off before
    // comparing.
    QTest::newRow("predecessor begins") << k << u" AND sz.elozmenyszla like ?"_s << QVariantList{u"B"_s, u"E-1%"_s}
                                        << QStringList{u"az előzmény számla \"E-1\" részlettel kezdődik,"_s};
    k = {};
    k.FizmodCsop = {{u"1"_s, u"készpénz"_s, true}, {u"2"_s, u"átutalás"_s, false}, {u"3"_s, u"15 nap"_s, true}};
    // Just the ticked methods, 1 and 3, are bound and described; the 2 is left out of both.
    QTest::newRow("payment methods") << k << u"sz.fizmodkod = ? OR"_s << QVariantList{1, 3}
                                     << QStringList{u"a fizetési mód \"készpénz\", \"15 nap\","_s};
    k = {};
    k.jogcimneve = u"Áru"_s;
    k.AfakulcsCsop = {{u"0"_s, u"(Üres)"_s, true}};
    // Both conditions go into one subquery on the lines. The entry "(Üres)" has the code 0 and is
    // bound as such.
    QTest::newRow("line criteria") << k
                                   << u"AND (sz.id in (select szt.fejid from szamlatetel szt , jogcimek j where "
                                      "j.id = szt.jogcimkod \n AND j.megnevezes like ?"_s
                                   << QVariantList{u"Áru%"_s, 0}
                                   << QStringList{u"a jogcím neve \"Áru\" részlettel kezdődik,"_s,
                                                  u"a kontírsor ÁFA kulcsa \"(Üres)\","_s};
}

// Compares the statement, its values and the description, then runs the query, so a broken
// statement fails here even if its fragment looks right.
void TestSzamlaNyilv::criteria()
{
    QFETCH(SzamlaSzuresKriteriumok, k);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, leiras);
    const invoices::SzamlaLekerdezes q = invoices::GenerateQuery(k, today);
    if (!sql.isEmpty()) {
        QVERIFY2(q.sql.contains(sql), qPrintable(q.sql));
    }
    // The type is bound first, so the remaining values start at index 1.
    QCOMPARE(q.values.value(0).toString(), k.SzamlaTipus);
    QVariantList rest = q.values.mid(1);
    if (values.value(0) == QVariant(u"B"_s)) {
        values.removeFirst();
    }
    QCOMPARE(rest, values);
    QCOMPARE(q.leiras, leiras);
    // A query counts as filtered exactly when the row expects a condition; the type alone does not
    // make it so.
    QCOMPARE(q.szurt, !sql.isEmpty());
    // Every statement runs.
    invoices::szamlaLista(m_db, q);
}

// One row for each of the five boxes. Between them the lists name the eight outgoing invoices once
// each, so the states neither overlap nor leave a gap here.
void TestSzamlaNyilv::settlementStates_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("settled in time") << u"kiegyenlitett"_s << QStringList{u"RENDBEN"_s};
    QTest::newRow("settled late") << u"keskiegyenlitett"_s << QStringList{u"KESO"_s};
    QTest::newRow("open, due today counts as not due")
        << u"kintlevoseg"_s << QStringList{u"HOLNAP"_s, u"MA"_s, u"RESZBEN"_s};
    QTest::newRow("overdue") << u"lejartKintlevoseg"_s << QStringList{u"LEJART"_s};
    QTest::newRow("overpaid, the unsettled credit note too") << u"tulfizetes"_s << QStringList{u"JOVAIRAS"_s, u"TUL"_s};
}

// Creates one invoice for each case and ticks a single box. The dates lie around the fixed day:
// due yesterday is overdue, due today or tomorrow is not.
void TestSzamlaNyilv::settlementStates()
{
    QFETCH(QString, box);
    QFETCH(QStringList, listed);
    invoice(u"K"_s, Vevo, u"RENDBEN"_s, QDate(2024, 5, 1), 100, 100, QDate(2024, 5, 1));
    invoice(u"K"_s, Vevo, u"KESO"_s, QDate(2024, 5, 1), 100, 100, QDate(2024, 5, 2));
    invoice(u"K"_s, Vevo, u"MA"_s, today, 100, 0);
    invoice(u"K"_s, Vevo, u"HOLNAP"_s, today.addDays(1), 100, 0);
    invoice(u"K"_s, Vevo, u"RESZBEN"_s, today.addDays(1), 100, 40);
    invoice(u"K"_s, Vevo, u"LEJART"_s, today.addDays(-1), 100, 40);
    // Settled 120 of 100, so the open amount is -20. The credit note below has -100 - 0 = -100,
    // and both count as overpaid because the result is negative.
    invoice(u"K"_s, Vevo, u"TUL"_s, today.addDays(-1), 100, 120);
    invoice(u"K"_s, Vevo, u"JOVAIRAS"_s, today.addDays(-1), -100, 0);
    invoice(u"B"_s, Szallito, u"BEJOVO"_s, today, 100, 0);

    SzamlaSzuresKriteriumok k;
    // Without a choice of boxes the eight outgoing invoices are listed; the ninth is incoming and
    // is left out by its type.
    QCOMPARE(list(k).size(), 8);
    k.kiegyenlitett = box == u"kiegyenlitett"_s;
    k.keskiegyenlitett = box == u"keskiegyenlitett"_s;
    k.kintlevoseg = box == u"kintlevoseg"_s;
    k.lejartKintlevoseg = box == u"lejartKintlevoseg"_s;
    k.tulfizetes = box == u"tulfizetes"_s;
    QVERIFY(invoices::kiegyenlitesJellegMegadva(k));
    const auto rows = list(k);
    QCOMPARE(numbers(rows), listed);

    // The colours: unsettled rows by due date, settled ones late or not.
    const QHash<QString, SzamlaAllapot> colour{{u"RENDBEN"_s, SzamlaAllapot::Normal},
                                               {u"KESO"_s, SzamlaAllapot::Kesedelmes},
                                               {u"MA"_s, SzamlaAllapot::Kintlevoseg},
                                               {u"HOLNAP"_s, SzamlaAllapot::Kintlevoseg},
                                               {u"RESZBEN"_s, SzamlaAllapot::Kintlevoseg},
                                               {u"LEJART"_s, SzamlaAllapot::LejartKintlevoseg},
                                               {u"TUL"_s, SzamlaAllapot::LejartKintlevoseg},
                                               {u"JOVAIRAS"_s, SzamlaAllapot::LejartKintlevoseg}};
    for (const auto& r : rows) {
        // Box and colour follow different rules. TUL is listed as overpaid, but it has no
        // settlement date and was due yesterday, so its colour is that of an overdue row.
        QCOMPARE(invoices::sorAllapot(r, today), colour.value(r.bizonylatszam));
    }
    k.kiegyenlitett = k.keskiegyenlitett = k.kintlevoseg = k.lejartKintlevoseg = k.tulfizetes = false;
    QVERIFY(!invoices::kiegyenlitesJellegMegadva(k));
}

// Line criteria must hold together on one line. KULON has the title and the group 202 on two
// different lines, EGYSOR has them on the same one, so asking for both finds just EGYSOR.
void TestSzamlaNyilv::lineCriteriaOnTheSameLine()
{
    const int split = invoice(u"K"_s, Vevo, u"KULON"_s, today, 100, 0);
    const int same = invoice(u"K"_s, Vevo, u"EGYSOR"_s, today, 100, 0);
    db::exec(m_db,
             u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, csoport1) values "
             "(?, 101, 1, 1, 50, 0, 50, 201), (?, 104, 1, 0, 50, 0, 50, 202), "
             "(?, 101, 1, 1, 100, 0, 100, 202)"_s,
             {split, split, same});
    SzamlaSzuresKriteriumok k;
    k.gyorskod = u"ARU"_s;
    k.Csoport1Csop = {{u"201"_s, u"Első"_s, false}, {u"202"_s, u"Alap"_s, true}};
    QCOMPARE(numbers(list(k)), QStringList{u"EGYSOR"_s});
    // With the title gone, a line in group 202 is enough, and both invoices have one.
    k.gyorskod.clear();
    QCOMPARE(numbers(list(k)), (QStringList{u"EGYSOR"_s, u"KULON"_s}));
    // Now no group is ticked, so the list of groups no longer limits the result. The tax code 0 is
    // found on KULON's second line alone.
    k.Csoport1Csop[1].Kijelolt = false;
    k.AfakulcsCsop = {{u"0"_s, u"(Üres)"_s, true}};
    QCOMPARE(numbers(list(k)), QStringList{u"KULON"_s});
}

// Typed text is data, not SQL or a pattern: apostrophe, percent sign and underscore must be found
// as they are. The doubled apostrophe in the insert is SQL's way of writing a single one.
void TestSzamlaNyilv::typedTextsMatchLiterally()
{
    db::execText(m_db,
                 u"insert into ugyfel (id, szlanev) values (310, 'O''Brien 100%_Kft'), (311, 'OXBrien 1000Kft')"_s);
    invoice(u"K"_s, 310, u"A'1"_s, today, 100, 0);
    invoice(u"K"_s, 311, u"A21"_s, today, 100, 0);
    SzamlaSzuresKriteriumok k;
    k.ugyfelnev = u"O'Brien 100%_"_s;
    QCOMPARE(numbers(list(k)), QStringList{u"A'1"_s});
    k = {};
    k.bizonylatszam = u"A'"_s;
    QCOMPARE(numbers(list(k)), QStringList{u"A'1"_s});
    // "*" is the wildcard of the boxes.
    k.bizonylatszam = u"A*1"_s;
    // The star becomes a wildcard, so "A*1" fits an apostrophe as well as a 2 between A and 1.
    QCOMPARE(numbers(list(k)), (QStringList{u"A'1"_s, u"A21"_s}));
}

// Rows with equal values need a settled order, so the issue date and then the number follow the
// chosen column in the same direction, without naming a column twice.
void TestSzamlaNyilv::tieBreaks_data()
{
    QTest::addColumn<QString>("mezo");
    QTest::addColumn<QString>("irany");
    QTest::addColumn<QString>("order");

    QTest::newRow("by issue date") << u"KELT"_s << u"ASC"_s << u"order by kelt ASC, bizonylatszam ASC"_s;
    QTest::newRow("by number") << u"BIZONYLATSZAM"_s << u"DESC"_s << u"order by bizonylatszam DESC, kelt DESC"_s;
    QTest::newRow("by gross") << u"BRUTTO"_s << u"DESC"_s << u"order by brutto DESC, kelt DESC, bizonylatszam DESC"_s;
    // Column names can't be bound as parameters, so the sort field has to be a known one. An
    // unknown field falls back to teljesites and an unknown direction to ASC; the typed text does
    // not reach the statement.
    QTest::newRow("no such column") << u"X; drop"_s << u"x"_s
                                    << u"order by teljesites ASC, kelt ASC, bizonylatszam ASC"_s;
}

void TestSzamlaNyilv::tieBreaks()
{
    QFETCH(QString, mezo);
    QFETCH(QString, irany);
    QTEST(invoices::rendezes(mezo, irany), "order");
}

// The open total is (100 - 40) + (-30 - 0) = 30, so a credit note lowers it. Net equals gross
// because invoice() stores the same number in both.
void TestSzamlaNyilv::totals()
{
    invoice(u"K"_s, Vevo, u"A"_s, today, 100, 40);
    invoice(u"K"_s, Vevo, u"B"_s, today, -30, 0);
    const invoices::SzamlaOsszesen o = invoices::CalcOsszesen(list({}));
    QCOMPARE(o.brutto, Money::forint(70));
    QCOMPARE(o.netto, Money::forint(70));
    QCOMPARE(o.tartozas, Money::forint(30));
}

// Goes through the three answers of the delete in turn: refused while a settlement exists, done
// once it is gone, and nothing found on a repeat.
void TestSzamlaNyilv::deleteRefusedWithSettlement()
{
    const int id = invoice(u"K"_s, Vevo, u"T-1"_s, today, 100, 0);
    db::exec(m_db,
             u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) values "
             "(?, 101, 1, 1, 100, 0, 100)"_s,
             {id});
    // Another user books a settlement meanwhile.
    QSqlDatabase other = m_company->connect(u"masik"_s);
    db::exec(other,
             u"insert into konyveles (tipus, datum, bizonylatszam, megnevezes, ugyfelid, penzintezetid, pvagyb, "
             "bvagyk, szamlaid) values ('K', '2024-05-10', 'T-1', 'kiegyenlítés', 301, 1, 'P', 'B', ?)"_s,
             {id});
    // A refusal must leave the invoice, its line and the posting untouched, which the three counts
    // check.
    QCOMPARE(invoices::SzamlaTorles(m_db, id), invoices::SzamlaTorlesEredmeny::VanKiegyenlites);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamla where id = ?"_s, {id}), 1);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamlatetel where fejid = ?"_s, {id}), 1);
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from konyveles where szamlaid = ?"_s, {id}), 1);

    db::execText(other, u"delete from konyveles"_s);
    QCOMPARE(invoices::SzamlaTorles(m_db, id), invoices::SzamlaTorlesEredmeny::Torolve);
    // The lines must go together with the invoice, or they would be left pointing at an id that no
    // longer exists.
    QCOMPARE(companyfixture::count(m_db, u"select count(*) from szamlatetel where fejid = ?"_s, {id}), 0);
    QCOMPARE(invoices::SzamlaTorles(m_db, id), invoices::SzamlaTorlesEredmeny::Nincs);
}

// The sign of gross less settled picks the label: zero is settled, 10000 - 4000 = 6000 is open,
// 10000 - 12000 = -2000 is overpaid and shown as 2000. For an open amount the wording depends on
// the invoice type as well.
void TestSzamlaNyilv::settlementLabel_data()
{
    using Szin = invoices::KiegyenlitesFelirat::Szin;
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<qint64>("brutto");
    QTest::addColumn<qint64>("kiegyenlitve");
    QTest::addColumn<QString>("felirat");
    QTest::addColumn<Szin>("szin");
    QTest::addColumn<qint64>("ertek"); // -1: hidden

    QTest::newRow("settled") << u"K"_s << qint64(10000) << qint64(10000) << u"Pénzügyileg rendezett számla"_s
                             << Szin::Zold << qint64(-1);
    QTest::newRow("outgoing open") << u"K"_s << qint64(10000) << qint64(4000) << u"Kintlévőség:"_s << Szin::Piros
                                   << qint64(6000);
    QTest::newRow("incoming open") << u"B"_s << qint64(10000) << qint64(4000) << u"Tartozás:"_s << Szin::Piros
                                   << qint64(6000);
    QTest::newRow("overpaid") << u"K"_s << qint64(10000) << qint64(12000) << u"Túlfizetés:"_s << Szin::Kek
                              << qint64(2000);
    // Nothing was paid, yet -1000 - 0 is negative, so an unpaid credit note is labelled as
    // overpaid with 1000.
    QTest::newRow("credit note unpaid") << u"B"_s << qint64(-1000) << qint64(0) << u"Túlfizetés:"_s << Szin::Kek
                                        << qint64(1000);
}

void TestSzamlaNyilv::settlementLabel()
{
    QFETCH(QString, tipus);
    QFETCH(qint64, brutto);
    QFETCH(qint64, kiegyenlitve);
    QFETCH(qint64, ertek);
    const auto f = invoices::kiegyenlitesFelirat(tipus, Money::forint(brutto), Money::forint(kiegyenlitve));
    QTEST(f.felirat, "felirat");
    QTEST(f.szin, "szin");
    // The amount is compared just when it is shown; for a settled invoice the test checks that it
    // is hidden and not what it holds.
    QCOMPARE(f.ertekLathato, ertek >= 0);
    if (ertek >= 0) {
        QCOMPARE(f.ertek, Money::forint(ertek));
    }
}

QTEST_GUILESS_MAIN(TestSzamlaNyilv)
#include "tst_szamlanyilv.moc"
