/*
 * Runs the rules of the summary list, by title or by group, against a seeded company database. The
 * method fresh gives cleared criteria with their choice lists loaded; osszesitoLekerdezes turns
 * them into a query description for one mode, and read fetches the summary rows from it. The other
 * half is the way down: osszesitoLebontas converts one summary row and the criteria into criteria
 * of the line list, and the lines found that way must add up to the row. Signs differ between the
 * modes, since title rows are unsigned beside a direction and group rows are already signed. The
 * tests share one database, seeded once.
 */
#include "db/db.h"
#include "kontirsoroslistarules.h"
#include "osszesitolistarules.h"
#include "reportbooks.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using reports::OsszesitoKriteriumok;
using reports::OsszesitoMod;
using reports::OsszesitoSor;

using Preset = std::function<void(OsszesitoKriteriumok&)>;
// Both the function type and the mode are used as QTest data columns, which need a metatype.
Q_DECLARE_METATYPE(Preset)
Q_DECLARE_METATYPE(reports::OsszesitoMod)

class TestOsszesitolistaRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // An ordinary test of clearing the criteria. QTest does not call it between tests; its own
    // hooks for that are named init and cleanup.
    void reset();
    void rowsAndTotals_data();
    void rowsAndTotals();
    void descriptions();
    void order_data();
    void order();
    void eachRowEqualsTheLinesItOpens_data();
    void eachRowEqualsTheLinesItOpens();
    void drillDownCarriesTheCriteria();

private:
    QList<OsszesitoSor>
    read(const reports::OsszesitoLekerdezes& l, const QString& field = u"MEGNEVEZES"_s, const QString& dir = u"ASC"_s);
    OsszesitoKriteriumok fresh();
    // Must outlive the use of the handle m_db below, which is emptied first at the end.
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
};

void TestOsszesitolistaRules::initTestCase()
{
    // When the database cannot be opened, the test class stops here and nothing is seeded.
    QVERIFY(reportbooks::openCompany(m_company, m_db));
    reportbooks::seedF1(m_db);
}

void TestOsszesitolistaRules::cleanupTestCase()
{
    // The handle is let go before the owner is destroyed, so that no copy of the connection is
    // still held when the database goes.
    m_db = QSqlDatabase();
    m_company.reset();
}

// Tests start from this and not from a bare object: the choice lists come from the database, and
// many tests mark their entries by index. Clearing after the loading is possible because it takes
// away the marks and keeps the entries.
OsszesitoKriteriumok TestOsszesitolistaRules::fresh()
{
    OsszesitoKriteriumok k;
    reports::osszesitoListakFeltoltese(m_db, k);
    k.SzuresTorlese();
    return k;
}

QList<OsszesitoSor>
TestOsszesitolistaRules::read(const reports::OsszesitoLekerdezes& l, const QString& field, const QString& dir)
{
    QList<OsszesitoSor> rows;
    QSqlQuery q = db::exec(m_db, reports::osszesitoSql(l, field, dir), l.values);
    while (q.next()) {
        // The reading needs the mode as well, because title rows and group rows do not carry the
        // same meaning in their columns.
        rows << reports::osszesitoSorOlvasas(q, l.mod);
    }
    return rows;
}

void TestOsszesitolistaRules::reset()
{
    OsszesitoKriteriumok k = fresh();
    QCOMPARE(k.PenzintezetCsop.size(), 2);
    QCOMPARE(k.PenzintezetCsop.last().Nev, u"Pénztár"_s); // banks first, then cash desks
    // The entry for lines without a value closes the list, so index 0 is a real group or VAT key
    // for the tests that mark it.
    QCOMPARE(k.Csoport1Csop.last().Nev, common::UresNev);
    QCOMPARE(k.AfakulcsCsop.last().Nev, common::UresNev);
    // Texts, modes, the partner, check boxes, a mark and a date are all moved away from their
    // defaults, so that the clearing below has something to undo.
    k.ugyfelnev = u"x"_s;
    k.ugyfelnevszurmod = common::Pontosan;
    k.KivalasztottPartnerID = 4;
    k.CBFotipusE = false;
    k.CBKiadas = false;
    k.vtsz = u"1"_s;
    k.Csoport1Csop[0].Kijelolt = true;
    k.datumtol = QDate(2024, 1, 1);
    k.SzuresTorlese();
    // The modes do not share one default: names begin with the text, notes contain it, and the
    // event and the quick code must match exactly.
    QCOMPARE(k.ugyfelnevszurmod, int(common::Kezdodik));
    QCOMPARE(k.esemenyszurmod, int(common::Pontosan));
    QCOMPARE(k.megjegyzesszurmod, int(common::Tartalmazza));
    QCOMPARE(k.tetelmegjegyzesszurmod, int(common::Tartalmazza));
    QCOMPARE(k.gyorskodszurmod, int(common::Pontosan));
    QCOMPARE(k.jogcimneveszurmod, int(common::Kezdodik));
    QCOMPARE(k.vtszszurmod, int(common::Kezdodik));
    QVERIFY(k.ugyfelnev.isEmpty() && k.vtsz.isEmpty() && k.KivalasztottPartnerID == 0 && k.datumtol.isNull());
    QVERIFY(k.CBFotipusK && k.CBFotipusB && k.CBFotipusE && k.CBBevetel && k.CBKiadas);
    QVERIFY(common::SemmiNincsKijelolve(k.Csoport1Csop));
    QCOMPARE(k.Csoport1Csop.size(), 3); // the entries stay
    // An empty optional means that the criteria can be run; otherwise it holds the message for the
    // user.
    QVERIFY(!reports::osszesitoEllenorzes(k));
    k.CBBevetel = k.CBKiadas = false;
    QCOMPARE(reports::osszesitoEllenorzes(k).value_or(QString()),
             u"Kérem, határozza meg a pénzmozgás jellegét legalább 1 szempont szerint!"_s);
    // The directions are still switched off as well, so this also fixes the order of the checks:
    // the missing posting type is reported first.
    k.CBFotipusK = k.CBFotipusB = k.CBFotipusE = false;
    QCOMPARE(reports::osszesitoEllenorzes(k).value_or(QString()),
             u"Kérem, határozza meg a könyvelés típusát legalább 1 szempont szerint!"_s);
}

namespace {

// Touches the dates alone, so it can be combined with other settings inside a preset.
void january(OsszesitoKriteriumok& k)
{
    k.datumtol = QDate(2024, 1, 1);
    k.datumig = QDate(2024, 1, 31);
}

// Puts the rows into one string, so that a single comparison covers their order, number and
// content and a failure shows the whole list. An empty list gives an empty string, which Qt treats
// as equal to QString().
QString describe(const QList<OsszesitoSor>& rows)
{
    QStringList out;
    for (const OsszesitoSor& r : rows) {
        out << u"%1 %2 %3 %4/%5/%6"_s.arg(r.gyorskod,
                                          r.megnevezes,
                                          r.calcBvagyk(),
                                          r.netto.toDecimalText(),
                                          r.afa.toDecimalText(),
                                          r.brutto.toDecimalText());
    }
    return out.join(u"; "_s);
}

} // namespace

// In title mode the amounts are positive with the direction in words, and the totals apply the
// sign. In group mode the rows are signed and the totals simply add them.
void TestOsszesitolistaRules::rowsAndTotals_data()
{
    QTest::addColumn<OsszesitoMod>("mod");
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("totals");

    // The net total is 39 370 - 200 000 - 7 874 = -168 504, although no row shows a minus.
    QTest::newRow("titles of January") << OsszesitoMod::Jogcim << Preset(january)
                                       << u"ANY Anyagbeszerzés Kiadás 200000/0/200000; "
                                          "ARU Áru értékesítés Bevétel 39370/10630/50000; "
                                          "SZO Szolgáltatás Kiadás 7874/2126/10000"_s
                                       << u"-168504/8504/-160000"_s;
    // With income off the expenses are the whole list and are added as positive: 200 000 + 7 874 =
    // 207 874.
    QTest::newRow("titles of January, expenses alone") << OsszesitoMod::Jogcim << Preset([](OsszesitoKriteriumok& k) {
        january(k);
        k.CBBevetel = false;
    }) << u"ANY Anyagbeszerzés Kiadás 200000/0/200000; SZO Szolgáltatás Kiadás 7874/2126/10000"_s
                                                       << u"207874/2126/210000"_s;
    // The line whose posting is gone counts nowhere, criteria or not.
    QTest::newRow("titles without any criterion")
        << OsszesitoMod::Jogcim << Preset([](OsszesitoKriteriumok&) {})
        << u"ANY Anyagbeszerzés Kiadás 200000/0/200000; ARU Áru értékesítés Bevétel 39370/10630/50000; "
           "EGY Egyéb bevétel Bevétel 20000/0/20000; SZO Szolgáltatás Kiadás 7874/2126/10000; "
           "TAG Tagi kölcsön Bevétel 40000/0/40000"_s
        << u"-108504/8504/-100000"_s;
    // The list is walked by code, not by index, so the case does not depend on the order of the
    // VAT keys. It leaves one income and one expense title: 39 370 - 7 874 = 31 496.
    QTest::newRow("titles with a VAT key alone") << OsszesitoMod::Jogcim << Preset([](OsszesitoKriteriumok& k) {
        for (auto& g : k.AfakulcsCsop) {
            g.Kijelolt = g.Kod == u"1"_s;
        }
    }) << u"ARU Áru értékesítés Bevétel 39370/10630/50000; SZO Szolgáltatás Kiadás 7874/2126/10000"_s
                                                 << u"31496/8504/40000"_s;
    // Income and expense lines of one group net off; lines without a group are left out.
    QTest::newRow("groups of January") << OsszesitoMod::Csoport << Preset(january) << u"1 G1 Bevétel 31496/8504/40000"_s
                                       << u"31496/8504/40000"_s;
    // The title list turns expenses positive when they stand alone; the group list keeps the
    // minus. The row still reads Bevétel, so in this mode the sign tells the direction and the
    // word does not.
    QTest::newRow("groups, expenses alone are negative")
        << OsszesitoMod::Csoport << Preset([](OsszesitoKriteriumok& k) {
               january(k);
               k.CBBevetel = false;
           })
        << u"1 G1 Bevétel -7874/-2126/-10000"_s << u"-7874/-2126/-10000"_s;
    // The result equals that of January, as the lines outside that month have no group and add
    // nothing.
    QTest::newRow("groups without any criterion") << OsszesitoMod::Csoport << Preset([](OsszesitoKriteriumok&) {})
                                                  << u"1 G1 Bevétel 31496/8504/40000"_s << u"31496/8504/40000"_s;
    // No rows must also mean zero totals, and reversed dates are not an error.
    QTest::newRow("an inverted range lists nothing") << OsszesitoMod::Jogcim << Preset([](OsszesitoKriteriumok& k) {
        k.datumtol = QDate(2024, 2, 1);
        k.datumig = QDate(2024, 1, 1);
    }) << QString() << u"0/0/0"_s;
}

void TestOsszesitolistaRules::rowsAndTotals()
{
    QFETCH(OsszesitoMod, mod);
    QFETCH(Preset, preset);
    QFETCH(QString, rows);
    QFETCH(QString, totals);

    // The preset marks entries by code, so it has to run on criteria whose lists are already
    // loaded.
    OsszesitoKriteriumok k = fresh();
    preset(k);
    const reports::OsszesitoLekerdezes l = reports::osszesitoLekerdezes(k, mod);
    const QList<OsszesitoSor> got = read(l);
    QCOMPARE(describe(got), rows);
    // Summed from the rows that were read, with the query description passed along, since the mode
    // and the directions decide the signs.
    const reports::OsszesitoOsszesen o = reports::osszesitoOsszesites(got, l);
    QCOMPARE(o.netto.toDecimalText() + u'/' + o.afa.toDecimalText() + u'/' + o.brutto.toDecimalText(), totals);
}

void TestOsszesitolistaRules::descriptions()
{
    OsszesitoKriteriumok k = fresh();
    // Freshly loaded criteria, with their lists filled but nothing marked, do not count as a
    // filter.
    QVERIFY(!reports::osszesitoLekerdezes(k, OsszesitoMod::Jogcim).szurt);

    january(k);
    k.ugyfelnev = u"Alfa"_s;
    k.esemeny = u"Áru eladás"_s;
    k.CBFotipusE = false;
    k.CBKiadas = false;
    // Index 1 is the cash desk, as the bank stands before it; the description below names it
    // Pénztár.
    k.PenzintezetCsop[1].Kijelolt = true;
    k.gyorskod = u"ARU"_s;
    k.Csoport1Csop[0].Kijelolt = true;
    const reports::OsszesitoLekerdezes l = reports::osszesitoLekerdezes(k, OsszesitoMod::Jogcim);
    QVERIFY(l.szurt);
    // One entry for each criterion that was set, in a fixed order whatever the order of setting.
    // Each ends with a comma and the last with a full stop. What was left at its default, such as
    // the product code, is not mentioned.
    QCOMPARE(l.leiras,
             (QStringList{u"a könyvelés dátuma 2024.01.01. - 2024.01.31.,"_s,
                          u"a partner neve \"Alfa\" részlettel kezdődik,"_s,
                          u"a gazdasági esemény neve: \"Áru eladás\" ,"_s,
                          u"a könyvelés típusa: Kimenő számla kiegyenlítése, Bejövő számla kiegyenlítése,"_s,
                          u"a pénzmozgás szerint: csak bevételek,"_s,
                          u"a pénzmozgás helye \"Pénztár\","_s,
                          u"a jogcím gyorskódja: \"ARU\" ,"_s,
                          u"a kontírsor csoportja \"G1\"."_s}));
    QCOMPARE(describe(read(l)), u"ARU Áru értékesítés Bevétel 39370/10630/50000"_s);

    // "törzsből:" without its partner is no criterion: not filtered.
    OsszesitoKriteriumok t = fresh();
    t.ugyfelnevszurmod = reports::TorzsbolMod;
    t.ugyfelnev = u"Alf"_s;
    const reports::OsszesitoLekerdezes n = reports::osszesitoLekerdezes(t, OsszesitoMod::Csoport);
    QVERIFY(!n.szurt);
    QVERIFY(n.leiras.isEmpty());
    // The picked id turns the same mode into a criterion. The description gives the code 2 and not
    // the typed Alf, so the id decides and the leftover text has no effect.
    t.KivalasztottPartnerID = reportbooks::Beta;
    const reports::OsszesitoLekerdezes p = reports::osszesitoLekerdezes(t, OsszesitoMod::Csoport);
    QCOMPARE(p.leiras, QStringList{u"partner kódja: 2."_s});
    // The partner has one grouped line, an expense, which stands in the group list as -7 874.
    QCOMPARE(describe(read(p)), u"1 G1 Bevétel -7874/-2126/-10000"_s);
}

// Besides the chosen field the cases fix the tie rule. In the VAT case 10 630 and 2 126 come
// first, and the three titles with zero VAT follow by name backwards: Tagi, Egyéb, Anyagbeszerzés.
void TestOsszesitolistaRules::order_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QStringList>("names");

    // The accented Áru stands between Anyagbeszerzés and Egyéb, as in a Hungarian list, which a
    // comparison by character codes would not give.
    QTest::newRow("name") << u"MEGNEVEZES"_s << u"ASC"_s
                          << QStringList{u"Anyagbeszerzés"_s,
                                         u"Áru értékesítés"_s,
                                         u"Egyéb bevétel"_s,
                                         u"Szolgáltatás"_s,
                                         u"Tagi kölcsön"_s};
    // Equal VAT sums follow each other by name in the same direction.
    QTest::newRow("VAT descending") << u"AFA"_s << u"DESC"_s
                                    << QStringList{u"Áru értékesítés"_s,
                                                   u"Szolgáltatás"_s,
                                                   u"Tagi kölcsön"_s,
                                                   u"Egyéb bevétel"_s,
                                                   u"Anyagbeszerzés"_s};
    // The income titles come before the expense titles, and inside each part the names rise.
    QTest::newRow("direction") << u"CALCBVAGYK"_s << u"ASC"_s
                               << QStringList{u"Áru értékesítés"_s,
                                              u"Egyéb bevétel"_s,
                                              u"Tagi kölcsön"_s,
                                              u"Anyagbeszerzés"_s,
                                              u"Szolgáltatás"_s};
}

void TestOsszesitolistaRules::order()
{
    QFETCH(QString, field);
    QFETCH(QString, dir);
    QFETCH(QStringList, names);

    QStringList got;
    for (const OsszesitoSor& r : read(reports::osszesitoLekerdezes(fresh(), OsszesitoMod::Jogcim), field, dir)) {
        got << r.megnevezes;
    }
    QCOMPARE(got, names);
}

// Runs the same presets in both modes. The test refuses an empty list, so a preset added here must
// leave at least one row by title and also by group.
void TestOsszesitolistaRules::eachRowEqualsTheLinesItOpens_data()
{
    QTest::addColumn<OsszesitoMod>("mod");
    QTest::addColumn<Preset>("preset");

    for (const OsszesitoMod mod : {OsszesitoMod::Jogcim, OsszesitoMod::Csoport}) {
        const QString m = reports::osszesitoModNev(mod);
        QTest::addRow("%s, everything", qPrintable(m)) << mod << Preset([](OsszesitoKriteriumok&) {});
        QTest::addRow("%s, January", qPrintable(m)) << mod << Preset(january);
        QTest::addRow("%s, expenses alone", qPrintable(m))
            << mod << Preset([](OsszesitoKriteriumok& k) { k.CBBevetel = false; });
        QTest::addRow("%s, income alone", qPrintable(m))
            << mod << Preset([](OsszesitoKriteriumok& k) { k.CBKiadas = false; });
        QTest::addRow("%s, partner and VAT key", qPrintable(m)) << mod << Preset([](OsszesitoKriteriumok& k) {
            // The mode is the default one, so a lower-case b has to find names that begin with B.
            k.ugyfelnev = u"b"_s;
            for (auto& g : k.AfakulcsCsop) {
                g.Kijelolt = g.Kod == u"1"_s;
            }
        });
        QTest::addRow("%s, quick code and line note", qPrintable(m)) << mod << Preset([](OsszesitoKriteriumok& k) {
            // The code pattern leads to Szolgáltatás and the note to the text [HU]. Both meet in
            // one line that also has a group, so neither mode comes out empty.
            k.gyorskod = u"S*"_s;
            k.gyorskodszurmod = common::Kezdodik;
            k.tetelmegjegyzes = u"HU"_s;
        });
    }
}

// A title row sums lines of its own direction: the line list shows them negative when it
// subtracts expenses from income. A group row is signed already, as the line list signs.
void TestOsszesitolistaRules::eachRowEqualsTheLinesItOpens()
{
    QFETCH(OsszesitoMod, mod);
    QFETCH(Preset, preset);

    OsszesitoKriteriumok k = fresh();
    preset(k);
    const reports::OsszesitoLekerdezes l = reports::osszesitoLekerdezes(k, mod);
    const QList<OsszesitoSor> rows = read(l);
    // Without rows the loop below would compare nothing and the test would pass.
    QVERIFY(!rows.isEmpty());
    postings::PostingCriteria filled;
    // The drill-down gets the groups as the line list itself loads them and marks the one that
    // belongs to the row.
    postings::csoportListakFeltoltese(m_db, filled);
    for (const OsszesitoSor& r : rows) {
        const postings::PostingCriteria c = reports::osszesitoLebontas(k, mod, r, filled.Csoport1Csop);
        const reports::KontirsorLekerdezes lines = reports::kontirsorLekerdezes(c);
        // The lines are summed in SQL with the criteria of the drill-down, independently of the
        // summary query they are compared with.
        const reports::KontirOsszesen o = reports::kontirOsszesites(m_db, lines);
        int sign = 1;
        if (mod == OsszesitoMod::Jogcim) {
            // Example for January: the title Szolgáltatás shows 7 874, the line list subtracts it
            // and shows -7 874, so the sign is -1. With expenses alone the line list adds it and
            // the sign is 1.
            sign = reports::kontirHozzaadando(r.bvagyk, c.CBBevetel, c.CBKiadas) ? 1 : -1;
        } else if (!c.CBBevetel) {
            // With income off the line list shows expenses as positive while the group row keeps
            // its minus: -7 874 must be matched by 7 874.
            sign = -1;
        }
        // Zero equals zero, so a drill-down that finds no line could otherwise pass for a row
        // whose amounts cancel out.
        QVERIFY2(o.count > 0, qPrintable(r.megnevezes));
        QCOMPARE(o.netto, sign > 0 ? r.netto : -r.netto);
        QCOMPARE(o.afa, sign > 0 ? r.afa : -r.afa);
        QCOMPARE(o.brutto, sign > 0 ? r.brutto : -r.brutto);
    }
}

void TestOsszesitolistaRules::drillDownCarriesTheCriteria()
{
    // The criteria are moved away from their defaults across the board, so that a field forgotten
    // in the copying shows up as a difference below.
    OsszesitoKriteriumok k = fresh();
    january(k);
    k.ugyfelnevszurmod = reports::TorzsbolMod;
    k.ugyfelnev = u"Alfa Kft"_s;
    k.KivalasztottPartnerID = 1;
    k.esemeny = u"Áru"_s;
    k.esemenyszurmod = common::Kezdodik;
    k.megjegyzes = u"pult"_s;
    k.CBFotipusB = false;
    k.CBKiadas = false;
    k.PenzintezetCsop[1].Kijelolt = true;
    k.gyorskod = u"AR*"_s;
    k.jogcimneve = u"Áru"_s;
    k.tetelmegjegyzes = u"első"_s;
    k.vtsz = u"10"_s;
    k.AfakulcsCsop[0].Kijelolt = true;
    k.Csoport1Csop[0].Kijelolt = true;
    OsszesitoSor title;
    // The id and the name are enough here, as the result is examined as criteria and no query is
    // run.
    title.id = reportbooks::Aru;
    title.megnevezes = u"Áru értékesítés"_s;

    // No group list is handed over in title mode; the marks the user made in k are expected to
    // arrive unchanged.
    const postings::PostingCriteria j = reports::osszesitoLebontas(k, OsszesitoMod::Jogcim, title, {});
    QCOMPARE(j.datumtol, k.datumtol);
    QCOMPARE(j.datumig, k.datumig);
    QCOMPARE(j.ugyfelnevszurmod, postings::TorzsbolMod);
    QCOMPARE(j.ugyfelnev, k.ugyfelnev);
    QCOMPARE(j.KivalasztottPartnerID, 1);
    QCOMPARE(j.esemeny, k.esemeny);
    QCOMPARE(j.esemenyszurmod, int(common::Kezdodik));
    QCOMPARE(j.megjegyzes, k.megjegyzes);
    // The switched-off boxes must stay off and the others on, since a box lost in the copying
    // would widen the list of lines.
    QVERIFY(j.CBFotipusK && !j.CBFotipusB && j.CBFotipusE && j.CBBevetel && !j.CBKiadas);
    QCOMPARE(j.PenzintezetCsop, k.PenzintezetCsop);
    QCOMPARE(j.gyorskod, QString()); // the title's own name decides
    QCOMPARE(j.jogcimneve, u"Áru értékesítés"_s);
    // The user's text Áru with the mode for beginnings could reach several titles; the full name
    // with an exact match keeps to the title of the row.
    QCOMPARE(j.jogcimneveszurmod, int(common::Pontosan));
    QCOMPARE(j.Csoport1Csop, k.Csoport1Csop);
    QCOMPARE(j.tetelmegjegyzes, k.tetelmegjegyzes);
    QCOMPARE(j.vtsz, k.vtsz);
    QCOMPARE(j.AfakulcsCsop, k.AfakulcsCsop);
    QCOMPARE(j.SzamlaParCombo, 2);

    postings::PostingCriteria filled;
    postings::csoportListakFeltoltese(m_db, filled);
    OsszesitoSor group;
    // Deliberately not the group marked in k, which is G1, so the test can tell whose choice wins.
    group.id = reportbooks::G2;
    group.megnevezes = u"G2"_s;
    const postings::PostingCriteria c =
        reports::osszesitoLebontas(k, OsszesitoMod::Csoport, group, filled.Csoport1Csop);
    // In group mode the title filters are not replaced, because the row says nothing about titles;
    // they go on narrowing the lines as they narrowed the sum.
    QCOMPARE(c.gyorskod, u"AR*"_s);
    QCOMPARE(c.jogcimneve, u"Áru"_s);
    QCOMPARE(c.jogcimneveszurmod, int(common::Kezdodik));
    // The full list is carried over, not just the chosen entry.
    QCOMPARE(c.Csoport1Csop.size(), filled.Csoport1Csop.size());
    for (const auto& g : c.Csoport1Csop) {
        // Exactly the row's own group, code 2, is marked; the mark on G1 in k must not survive, or
        // the lines of both groups would be listed.
        QCOMPARE(g.Kijelolt, g.Kod == u"2"_s);
    }
}

// No fonts or windows are involved, so the test runs with a core application.
QTEST_GUILESS_MAIN(TestOsszesitolistaRules)
#include "tst_osszesitolistarules.moc"
