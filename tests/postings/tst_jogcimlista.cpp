/*
 * Checks how filter criteria for a list of titles turn into an SQL condition and into readable
 * description lines. Each data row sets a few fields, runs the condition against a real database
 * and compares the codes found and the description. One company database serves the whole class:
 * initTestCase() adds three titles the expectations count on, and the later tests only read, so
 * their order doesn't matter.
 */
#include "companyfixture.h"
#include "jogcimlista.h"
#include "scriptedmessages.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;
using postings::JogcimSzuresFeltetelek;

class TestJogcimLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void criteria_data();
    void criteria();
    void resetAndOrder();

private:
    QStringList codes(const JogcimSzuresFeltetelek& c, const QString& order = u" order by j.id"_s);
    std::unique_ptr<CheckedCompany> m_company;
    QSqlDatabase m_db;
};

void TestJogcimLista::initTestCase()
{
    m_company = std::make_unique<CheckedCompany>();
    m_db = m_company->db();
    ScriptedMessages msgs;
    QVERIFY(m_company->check());
    // A longer code that begins with "ker+", a hidden title, a title whose column is gone.
    db::execText(m_db,
                 u"insert into jogcimek (id, gyorskod, megnevezes, bvagyk, oszlopid, afakod, rejtett) values "
                 "(100, 'ker+x', 'Kerekítés hosszabb kóddal', 'B', 2, 1, null), "
                 "(101, 'rej', 'Rejtett tétel', 'K', 5, 7, 'T'), (102, 'nincs', 'Oszlop nélkül', 'K', 99, 0, null)"_s);
}

void TestJogcimLista::cleanupTestCase()
{
    // This copy of the connection goes before the company that supplied it, because Qt wants no
    // QSqlDatabase copy left when a connection is removed.
    m_db = QSqlDatabase();
    m_company.reset();
}

// The condition text goes between the base select and the order, with its values bound separately.
// The result is read by position: index 1, the second selected column, has to stay the gyorskod.
QStringList TestJogcimLista::codes(const JogcimSzuresFeltetelek& c, const QString& order)
{
    const common::FilterConditions f = postings::JogcimSzures(c);
    QStringList out;
    QSqlQuery q = db::exec(m_db, postings::JogcimListaAlap() + f.sqlText() + order, f.values);
    while (q.next()) {
        out << q.value(1).toString();
    }
    return out;
}

void TestJogcimLista::criteria_data()
{
    // Picks the branch of the switch in criteria(). For kinds 0, 1 and 5 the listed codes are the
    // exact result in id order, for the others only codes that must be among it.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("leiras");
    QTest::newRow("ker+ exactly") << 0 << QStringList{u"ker+"_s} << QStringList{u"a gyorskód: \"ker+\" ."_s};
    QTest::newRow("ker+ begins") << 1 << QStringList{u"ker+"_s, u"ker+x"_s}
                                 << QStringList{u"a gyorskód \"KER+\" részlettel kezdődik."_s};
    QTest::newRow("only (Üres)") << 2 << QStringList{u"ker+"_s, u"ker-"_s, u"b0"_s, u"nemb"_s}
                                 << QStringList{u"ÁFA kulcs \"(Üres)\"."_s};
    QTest::newRow("27 %, whatever the key's name")
        << 3 << QStringList{u"27"_s, u"elo"_s, u"eb"_s, u"b27"_s, u"fabmg"_s, u"közv"_s}
        << QStringList{u"csak aktív (nem rejtett) jogcímek,"_s, u"27,00%-os ÁFA kulcsok."_s};
    // ker+ and b0 are expected here and under "(Üres)" too, so a title without a VAT key counts as
    // 0 %.
    QTest::newRow("0 % and no key") << 4 << QStringList{u"ker+"_s, u"0"_s, u"fadmg"_s, u"b0"_s}
                                    << QStringList{u"0,00%-os ÁFA kulcsok."_s};
    QTest::newRow("hidden expense titles")
        << 5 << QStringList{u"rej"_s} << QStringList{u"csak kiadások,"_s, u"csak inaktív (rejtett) jogcímek."_s};
    QTest::newRow("a column ticked") << 6 << QStringList{u"ker+"_s, u"ker+x"_s, u"eb"_s}
                                     << QStringList{
                                            u"érintett stelvarodnik oszlop \"Egyéb, adóalapot érintő bevétel\"."_s};
}

void TestJogcimLista::criteria()
{
    QFETCH(int, kind);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, leiras);
    JogcimSzuresFeltetelek c;
    c.OszlopokCsop = postings::JogcimOszlopCsoport(m_db);
    c.AfakulcsCsop = postings::JogcimAfakulcsCsoport(m_db);
    // Has to come before the switch, as it would wipe the criteria and ticks set there.
    c.SzuresTorlese();
    switch (kind) {
    case 0:
        c.gyorskod = u"ker+"_s;
        break;
    case 1:
        c.gyorskod = u"KER+"_s;
        c.gyorskodszurmod = common::Kezdodik;
        break;
    case 2:
        // The last entry of the VAT key group is "(Üres)", which resetAndOrder() checks.
        c.AfakulcsCsop.last().Kijelolt = true;
        break;
    case 3:
        c.statusz = 0;
        c.AfaSzazalekSzures = 27;
        break;
    case 4:
        c.AfaSzazalekSzures = 0;
        break;
    case 5:
        c.penzmozgas = 1;
        c.statusz = 1;
        break;
    case 6:
        c.OszlopokCsop[1].Kijelolt = true;
        break;
    }
    QStringList got = codes(c);
    if (kind == 2 || kind == 3 || kind == 4 || kind == 6) {
        // The seeded titles hold more of the kind: these must be there, others of another kind not.
        for (const QString& code : listed) {
            QVERIFY2(got.contains(code), qPrintable(code));
        }
        QVERIFY(!got.contains(u"b5"_s));
        QVERIFY(!got.contains(u"rej"_s));
        // Only kinds 2 and 4 demand that ker+x is absent: it has VAT key 1, so it is neither
        // without a key nor at 0 %. Kind 6 lists it through its column 2.
        QVERIFY(kind == 6 || !got.contains(u"ker+x"_s) || kind == 3);
    } else {
        QCOMPARE(got, listed);
    }
    QStringList l = postings::JogcimSzures(c).leiras;
    // Works on the list in place; the expected texts are the lines after this closing step.
    common::SzuresLeirasLezaras(l);
    QCOMPARE(l, leiras);
}

void TestJogcimLista::resetAndOrder()
{
    JogcimSzuresFeltetelek c;
    c.OszlopokCsop = postings::JogcimOszlopCsoport(m_db);
    c.AfakulcsCsop = postings::JogcimAfakulcsCsoport(m_db);
    QCOMPARE(c.AfakulcsCsop.last().Nev, u"(Üres)"_s);
    QCOMPARE(c.AfakulcsCsop.first().Nev, u"27%-os ÁFA"_s);
    QCOMPARE(c.OszlopokCsop.size(), 10); // no VAT column
    c.gyorskod = u"x"_s;
    c.AfakulcsCsop[0].Kijelolt = true;
    c.SzuresTorlese();
    // Both the code and the ticked VAT key must be gone, or a condition would remain.
    QVERIFY(postings::JogcimSzures(c).isEmpty());
    // A title whose column row is gone is not listed; the rest in the grid's order.
    const QStringList all = codes(c, postings::JogcimListaRendezes(u"GYORSKOD"_s, u"DESC"_s));
    QVERIFY(!all.contains(u"nincs"_s));
    // 51 titles of the fixture plus ids 100 and 101; the hidden one counts, as no status is
    // filtered.
    QCOMPARE(all.size(), 53);
    QCOMPARE(postings::JogcimListaRendezes(u"OSZLOPNEV"_s, u"ASC"_s), u" order by o.megnevezes ASC, j.id ASC"_s);
    // An unknown column falls back to the name and an unknown direction to ASC, so neither text
    // gets into the SQL. The id at the end settles the order of equal names.
    QCOMPARE(postings::JogcimListaRendezes(u"'; drop table x"_s, u"x"_s), u" order by j.megnevezes ASC, j.id ASC"_s);
}

QTEST_GUILESS_MAIN(TestJogcimLista)
#include "tst_jogcimlista.moc"
