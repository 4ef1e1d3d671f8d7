/*
 * Checks the register's data layer without any window. Criteria become a selection, and the
 * selection supplies both the SQL with its values and the head, which holds the count, the totals
 * and the computed opening and closing rows. The postings themselves stream in over a second
 * connection, so the tests compare two results that have to fit together. Each test starts from a
 * freshly seeded company database. The last tests cover the reading connection's lifetime and the
 * texts that refuse an action on a row.
 */
#include "db/rowstream.h"
#include "konyvelesnyilv.h"
#include "postingscompany.h"
#include "registerfixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using namespace postings;

namespace {

// Sets nothing but the two dates, since any further criterion would rule out the yearly rows.
PostingCriteria year2024()
{
    PostingCriteria c;
    c.datumtol = QDate(2024, 1, 1);
    c.datumig = QDate(2024, 12, 31);
    return c;
}

// Fetches two rows at a time, so a longer result needs several calls and the joins between them
// are tested too. A stream that has already given rows returns just the remaining ones.
QList<PostingRegisterRow> readAll(db::RowStream& r)
{
    QList<PostingRegisterRow> rows;
    while (!r.done()) {
        r.fetch(2, [&](const QSqlQuery& q) { rows.append(readRegisterRow(q)); });
    }
    return rows;
}

// The register's rows as it reads them: the first rows, then the rest in the same snapshot.
QList<PostingRegisterRow> readRegister(const QSqlDatabase& db,
                                       const PostingCriteria& c,
                                       const QString& field,
                                       const QString& direction,
                                       bool reversed,
                                       int first = 300)
{
    // The SQL text and the values must come from the same selection, or the placeholders and the
    // bound values no longer match.
    const PostingSelection s = konyvelesFeltetel(c);
    db::RowStream reader(db.connectionName(), u"olvaso"_s);
    reader.start(registerRowsSql(s, field, direction, reversed), s.values, first);
    return readAll(reader);
}

// Keeps the order of the rows, so comparing two lists checks the sort as well as the content.
QList<int> ids(const QList<PostingRegisterRow>& rows)
{
    QList<int> l;
    for (const auto& r : rows) {
        l << r.id;
    }
    return l;
}

} // namespace

class TestKonyvelesNyilv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void wholeYearWithYearlyRows();
    void emptyYearGivesIdsOneToFour();
    void readOrder_data();
    void readOrder();
    void yearlyRowsNeedAWholeYear_data();
    void yearlyRowsNeedAWholeYear();
    void readConnectionIsOwnAndClosed();
    void refusals();

private:
    // Owns the database; m_db is merely a handle to a connection into it.
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
};

void TestKonyvelesNyilv::init()
{
    QVERIFY(openPostingsCompany(m_company, m_db));
    registerfixture::seed(m_db);
}

void TestKonyvelesNyilv::cleanup()
{
    // The handle is dropped before the database it points into.
    m_db = QSqlDatabase();
    m_company.reset();
}

void TestKonyvelesNyilv::wholeYearWithYearlyRows()
{
    const PostingCriteria c = year2024();
    const PostingSelection s = konyvelesFeltetel(c);
    // The last argument asks for a silent check, with no message to the user when the answer is
    // no.
    QVERIFY(NyitoZaroMutathato(c, s.csakDatumSzures, true));
    const RegisterHead head = registerHead(m_db, c, s, true);
    QCOMPARE(head.summary.count, 5);
    // Five postings, two openings and two closings.
    QCOMPARE(head.rowCount(), 9);
    // The yearly rows are numbered on from the largest listed ID: 8 and 9 for the openings, 10 and
    // 11 for the closings.
    QCOMPARE(head.summary.maxId, 7);
    // one day by its order, then ID
    QCOMPARE(ids(readRegister(m_db, c, u"DATUM"_s, u"ASC"_s, false)), (QList<int>{5, 4, 3, 6, 7}));

    // Cash: the two desks' openings plus the cash postings before the year.
    QCOMPARE(head.opening.size(), 2);
    const PostingRegisterRow& nyitoP = head.opening[0];
    QCOMPARE(nyitoP.kind, RowKind::Opening);
    QCOMPARE(nyitoP.tipus, u'N');
    QCOMPARE(nyitoP.id, 8); // the same number as the unlisted posting of 2025
    QCOMPARE(nyitoP.datum, QDate(2024, 1, 1));
    // With -1 here and 100000000 on the closing, a comparison by date and then by order keeps the
    // yearly rows outermost, as long as the postings of those days are numbered between the two.
    QCOMPARE(nyitoP.sorrend, -1);
    QCOMPARE(nyitoP.bizonylatszam, u"Nyitás"_s);
    QCOMPARE(nyitoP.megnevezes, u"Nyitó pénzkészlet (Pénztárak)"_s);
    QCOMPARE(nyitoP[Bevetel], Money::forint(11500));
    QCOMPARE(nyitoP[Bevegyeb2], Money::forint(11500));
    QCOMPARE(nyitoP.bvagyk, u'B');
    QCOMPARE(head.opening[1].megnevezes, u"Nyitó pénzkészlet (Bank)"_s);
    QCOMPARE(head.opening[1][Bevetel], Money::forint(197000));
    // Closing: the opening plus the year's income less its expense, per kind.
    const PostingRegisterRow& zaroP = head.closing[0];
    QCOMPARE(zaroP.id, 10);
    QCOMPARE(zaroP.kind, RowKind::Closing);
    QCOMPARE(zaroP.datum, QDate(2024, 12, 31));
    QCOMPARE(zaroP.sorrend, 100000000);
    QCOMPARE(zaroP.bizonylatszam, u"Zárás"_s);
    QCOMPARE(zaroP.megnevezes, u"Záró pénzkészlet (Pénztárak)"_s);
    // 11500 + 1770 - 127 = 13143. The closing stands on the expense side and the opening on the
    // income side, which is what lets the footers balance.
    QCOMPARE(zaroP[Kiadas], Money::forint(11500 + 1270 + 500 - 127));
    QCOMPARE(zaroP[Kiaegyeb2], zaroP[Kiadas]);
    QCOMPARE(head.closing[1][Kiadas], Money::forint(197000 + 2000 - 5080));
    QCOMPARE(head.closing[1].id, 11);
    // An opening row and a real posting can both have number 8, so the kind has to be part of the
    // key.
    QVERIFY(rowKey(nyitoP) != rowKey(RowKind::Posting, 8));
    // The footers of income and expense balance over the yearly rows.
    const auto footer = head.footer();
    QCOMPARE(footer[Bevetel], Money::forint(1270 + 500 + 2000 + 11500 + 197000));
    // Income is 3770 from postings plus 208500 from openings, 212270 in all. Expense is 5207 from
    // postings plus closings of 13143 and 193920, which is 212270 again.
    QCOMPARE(footer[Bevetel] - footer[Kiadas], Money());
    QCOMPARE(footer[Bevert], Money::forint(1000));
    QCOMPARE(footer[Kiaafa], Money::forint(1080 + 27));
}

void TestKonyvelesNyilv::emptyYearGivesIdsOneToFour()
{
    // Removing institution 2 leaves a single cash desk, which is why the names below use the
    // singular "Pénztár" where the seeded company has "Pénztárak".
    db::execText(m_db, u"delete from konyveles; delete from konyvelestetel; delete from penzintezet where id = 2"_s);
    PostingCriteria c;
    c.datumtol = QDate(2030, 1, 1);
    c.datumig = QDate(2030, 12, 31);
    // Without a listed posting there is no largest ID to go on from, so the four yearly rows start
    // at 1.
    const RegisterHead head = registerHead(m_db, c, konyvelesFeltetel(c), true);
    QVERIFY(readRegister(m_db, c, u"DATUM"_s, u"ASC"_s, true).isEmpty());
    QCOMPARE(head.rowCount(), 4);
    QCOMPARE(ids(head.opening + head.closing), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(head.opening[0].megnevezes, u"Nyitó pénzkészlet (Pénztár)"_s);
    // Nothing was ever posted, so the closing is the starting balance unchanged.
    QCOMPARE(head.closing[0][Kiadas], Money::forint(10000));
    QCOMPARE(head.closing[1][Kiadas], Money::forint(200000));
}

void TestKonyvelesNyilv::readOrder_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QList<int>>("order");

    QTest::newRow("date") << u"DATUM"_s << u"ASC"_s << false << QList<int>{5, 4, 3, 6, 7};
    // Reversing turns every sort key round, tie-breakers included, so ascending read from the end
    // equals descending.
    QTest::newRow("date from the end") << u"DATUM"_s << u"ASC"_s << true << QList<int>{7, 6, 3, 4, 5};
    QTest::newRow("date descending") << u"DATUM"_s << u"DESC"_s << false << QList<int>{7, 6, 3, 4, 5};
    QTest::newRow("id alone") << u"ID"_s << u"DESC"_s << false << QList<int>{7, 6, 5, 4, 3};
    // Equal events: date, order in the day, ID.
    QTest::newRow("event") << u"MEGNEVEZES"_s << u"ASC"_s << false << QList<int>{6, 7, 3, 5, 4};
    // No partner first, then Hungarian order of the names.
    QTest::newRow("partner") << u"UGYFELNEV"_s << u"ASC"_s << false << QList<int>{5, 3, 4, 6, 7};
    // The field name is matched against known columns and does not reach the statement as text, so
    // an unknown one falls back to the date order.
    QTest::newRow("an unknown field is the date")
        << u"1;drop table konyveles"_s << u"ASC"_s << false << QList<int>{5, 4, 3, 6, 7};
}

// The five rows arrive at most two at a time, so an order that held only within one fetch would
// show up here.
void TestKonyvelesNyilv::readOrder()
{
    QFETCH(QString, field);
    QFETCH(QString, direction);
    QFETCH(bool, reversed);
    QFETCH(QList<int>, order);

    const PostingCriteria c = year2024();
    // the rest after the first two
    QCOMPARE(ids(readRegister(m_db, c, field, direction, reversed, 2)), order);
}

void TestKonyvelesNyilv::yearlyRowsNeedAWholeYear_data()
{
    // An empty warning in a data row means that the yearly rows are allowed; any other text is the
    // exact message expected.
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("other");
    QTest::addColumn<QString>("warning");

    QTest::newRow("whole year") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << false << QString();
    QTest::newRow("half year") << QDate(2024, 1, 1) << QDate(2024, 6, 30) << false
                               << u"A funkció használatához szűrjön le egy teljes tárgyévet január 1-től december "
                                  "31-ig!"_s;
    // Starting on 1 January and ending on 31 December is not enough: both dates must lie in the
    // same year.
    QTest::newRow("two years") << QDate(2023, 1, 1) << QDate(2024, 12, 31) << false
                               << u"A funkció használatához szűrjön le egy teljes tárgyévet január 1-től december "
                                  "31-ig!"_s;
    QTest::newRow("no dates") << QDate() << QDate() << false
                              << u"A funkció használatához szűrjön le egy teljes tárgyévet január 1-től december "
                                 "31-ig!"_s;
    QTest::newRow("a partner criterion") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << true << MasKriteriumTiltas;
}

void TestKonyvelesNyilv::yearlyRowsNeedAWholeYear()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, other);
    QFETCH(QString, warning);

    PostingCriteria c;
    c.datumtol = from;
    c.datumig = to;
    if (other) {
        // Has to be set before the selection is made, because csakDatumSzures is worked out there
        // from the criteria.
        c.ugyfelnev = u"Árvíz"_s;
    }
    const PostingSelection s = konyvelesFeltetel(c);
    {
        // The block ends this recorder before the next one starts, so the silent call and the one
        // with a message are judged apart.
        ScriptedMessages msgs;
        QCOMPARE(NyitoZaroMutathato(c, s.csakDatumSzures, true), warning.isEmpty());
        QVERIFY(msgs.shown().isEmpty());
    }
    ScriptedMessages msgs;
    QCOMPARE(NyitoZaroMutathato(c, s.csakDatumSzures, false), warning.isEmpty());
    if (warning.isEmpty()) {
        QVERIFY(msgs.shown().isEmpty());
    } else {
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown().first().text, warning);
    }
}

void TestKonyvelesNyilv::readConnectionIsOwnAndClosed()
{
    const PostingCriteria c = year2024();
    const PostingSelection s = konyvelesFeltetel(c);
    const QString sql = registerRowsSql(s, u"DATUM"_s, u"ASC"_s, false);
    const QString name = m_db.connectionName() + u"olvaso"_s;
    db::RowStream reader(m_db.connectionName(), name);
    // Two rows come with the start; the other three stay in the open transaction.
    reader.start(sql, s.values, 2);
    QList<PostingRegisterRow> rows;
    QCOMPARE(reader.fetch(2, [&](const QSqlQuery& q) { rows.append(readRegisterRow(q)); }), 2);
    // The rows stream from a transaction of their own: a posting stored meanwhile on the
    // main connection neither shows nor disturbs the reading.
    db::execText(m_db,
                 u"insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, "
                 "bvagyk) values (50, 'E', '2024-12-01', 'X', 'Közben', 1, 'P', 'B')"_s);
    // False keeps Qt from opening the connection itself, which would make the check pass for the
    // wrong reason.
    QVERIFY(QSqlDatabase::database(name, false).isOpen());
    // Postings 5 and 4 were taken by the first fetch. Reading to the end also removes the
    // connection, without a call to cancel.
    QCOMPARE(ids(readAll(reader)), (QList<int>{3, 6, 7}));
    QVERIFY(!QSqlDatabase::contains(name));
    // A rebuild starts again; cancel drops the rest and the connection.
    reader.start(sql, s.values, 2);
    QCOMPARE(reader.fetch(1, [](const QSqlQuery&) {}), 1);
    reader.cancel();
    // A cancelled stream counts as done, so a loop like the one in readAll ends.
    QVERIFY(reader.done());
    QVERIFY(!QSqlDatabase::contains(name));
}

void TestKonyvelesNyilv::refusals()
{
    PostingRegisterRow posting;
    // A row with nothing but an ID counts as an ordinary posting, for which no function here
    // returns a refusal.
    posting.id = 3;
    QVERIFY(!modositasTiltas(m_db, posting));
    QVERIFY(!masolasTiltas(posting));
    QVERIFY(!torlesTiltas(posting));
    QVERIFY(!atrendezesTiltas(true, posting));
    // The first argument says whether the list is filtered by dates alone. With other criteria
    // some postings of the day may be hidden, and even an ordinary posting cannot be moved.
    QCOMPARE(atrendezesTiltas(false, posting).value_or(QString()), MasKriteriumTiltas);

    QList<PostingRegisterRow> opening, closing;
    // Zero amounts will do, as the refusals depend on the row's kind and year.
    evesSorok(m_db, 2024, Money(), Money(), Money(), Money(), 8, opening, closing);
    QCOMPARE(modositasTiltas(m_db, closing[0]).value_or(QString()),
             u"A záró tétel összegét a program automatikusan számolja ezért nem módosítható!"_s);
    QCOMPARE(modositasTiltas(m_db, opening[0]).value_or(QString()),
             u"A nyitó tétel összegét a program automatikusan számolja az előző évi záró alapján, ezért nem "
             "módosítható!"_s);
    // There is no posting before 2023, so this opening comes from the starting balance in the
    // settings and not from a previous closing. The text therefore sends the user to that menu.
    evesSorok(m_db, 2023, Money(), Money(), Money(), Money(), 8, opening, closing);
    QCOMPARE(modositasTiltas(m_db, opening[0]).value_or(QString()),
             u"A legelső könyvelési tétel előtti nyitó tétel összegét a Főképernyő\\Beállítások\\Nyitó egyenleg "
             "menüpontban tudja megadni!"_s);
    QVERIFY(masolasTiltas(opening[0])->startsWith(u"Ez a funkció a nyitó- és záró tételek esetén nem érhető el, "_s));
    QCOMPARE(torlesTiltas(closing[1]).value_or(QString()),
             u"A nyitó- és záró tételek táblázatból történő elrejtését a jobb felső sarokban látható \"Éves "
             "nyitás-zárás mutatása\" opcióval tudja állítani!"_s);
    QCOMPARE(atrendezesTiltas(true, opening[1]).value_or(QString()),
             u"Ez a funkció a nyitó- és záró tételek esetén nem érhető el!"_s);
}

// Runs without a GUI application, since nothing here makes a widget.
QTEST_GUILESS_MAIN(TestKonyvelesNyilv)
#include "tst_konyvelesnyilv.moc"
