/*
 * Checks how filter inputs turn into a FilterConditions: SQL fragments with placeholders, the
 * values bound to them in the same order, and Hungarian description lines for the user. The tests
 * of ranges, texts, groups and ticks start from an empty FilterConditions, let the Szures
 * functions append to it, and hand it to compare() with a wanted one built by expected(). Two
 * further tests run PostgreSQL statements through connections from TestDatabase, to see what the
 * patterns really match and how group lists are loaded from a table.
 */
#include "common/filters.h"
#include "db/db.h"
#include "testdatabase.h"

#include <QTest>

using namespace common;
using namespace Qt::Literals::StringLiterals;

// Declares the types to Qt's metatype system, so that test rows can store them as columns and
// QFETCH can read them back.
Q_DECLARE_METATYPE(common::FilterConditions)
Q_DECLARE_METATYPE(common::RangeBound)
Q_DECLARE_METATYPE(common::TSzuresCsopRecord)

namespace {

// Leaves hiba at its default, so a row that expects an error must set it on the result.
FilterConditions expected(QStringList sql, QVariantList values, QStringList leiras)
{
    FilterConditions f;
    f.sql = std::move(sql);
    f.values = std::move(values);
    f.leiras = std::move(leiras);
    return f;
}

// Prints each bound value with its type name, because a text 100 and a number 100 would look the
// same in a failure message.
QString show(const FilterConditions& f)
{
    QStringList v;
    for (const QVariant& x : f.values) {
        v << QStringLiteral("%1:%2").arg(QString::fromLatin1(x.typeName()), x.toString());
    }
    return u"sql=["_s + f.sql.join(u'|') + u"] values=["_s + v.join(u',') + u"] leiras=["_s + f.leiras.join(u'|')
           + u']';
}

// Compares fragments, values and descriptions, but not hiba, which texts() checks itself. A failed
// check normally returns only from this helper, so the calling test goes on to its next line.
void compare(const FilterConditions& actual, const FilterConditions& wanted)
{
    const bool same =
        actual.sql == wanted.sql && actual.leiras == wanted.leiras && actual.values.size() == wanted.values.size() &&
        [&] {
            // The size test before the lambda short-circuits, so the index stays valid in both
            // lists.
            for (int i = 0; i < actual.values.size(); ++i) {
                // The type is compared too, because QVariant treats an int 3 and a qlonglong 3 as
                // equal, and a change of the bound type would go unnoticed.
                if (actual.values[i].typeId() != wanted.values[i].typeId() || actual.values[i] != wanted.values[i]) {
                    return false;
                }
            }
            return true;
        }();
    QVERIFY2(same, qPrintable(u"\n got:  "_s + show(actual) + u"\n want: "_s + show(wanted)));
}

} // namespace

class TestFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ranges_data();
    void ranges();
    void dateRanges_data();
    void dateRanges();
    void texts_data();
    void texts();
    void closing_data();
    void closing();
    void groups_data();
    void groups();
    void typesAndDirections_data();
    void typesAndDirections();
    void patternsOnTheServer_data();
    void patternsOnTheServer();
    void groupListFromTables();
};

void TestFilters::ranges_data()
{
    QTest::addColumn<RangeBound>("from");
    QTest::addColumn<RangeBound>("to");
    QTest::addColumn<bool>("added");
    QTest::addColumn<FilterConditions>("want");

    const QString l = u"a nettó végösszeg"_s;
    // Two open bounds add nothing, and the call reports false.
    QTest::newRow("no bound") << RangeBound{} << RangeBound{} << false << FilterConditions{};
    QTest::newRow("only the upper bound")
        << RangeBound{} << moneyBound(u"100"_s) << true
        << expected({u" AND k.netto<=?"_s}, {u"100"_s}, {l + u" kisebb egyenlő, mint 100,"_s});
    QTest::newRow("only the lower bound")
        << moneyBound(u"100"_s) << RangeBound{} << true
        << expected({u" AND k.netto>=?"_s}, {u"100"_s}, {l + u" nagyobb egyenlő, mint 100,"_s});
    // The formatted box text would have broken the statement; it is bound as a number and
    // described as the user saw it.
    QTest::newRow("formatted amounts") << moneyBound(u"1 000 Ft"_s) << moneyBound(u"2\u00a0500,5 Ft"_s) << true
                                       << expected({u" AND k.netto>=?"_s, u" AND k.netto<=?"_s},
                                                   {u"1000"_s, u"2500.5"_s},
                                                   {l + u" 1 000 Ft - 2\u00a0500,5 Ft,"_s});
    // A zero amount counts as an unset bound, so only the upper limit of 5000 remains and the
    // description changes from a range to a one-sided sentence.
    QTest::newRow("a zero box sets no bound")
        << moneyBound(Money::forint(0), QString()) << moneyBound(Money::forint(5000), u"5 000 Ft"_s) << true
        << expected({u" AND k.netto<=?"_s}, {u"5000"_s}, {l + u" kisebb egyenlő, mint 5 000 Ft,"_s});
    QTest::newRow("text that is no number sets no bound")
        << moneyBound(u"sok"_s) << RangeBound{} << false << FilterConditions{};
}

void TestFilters::ranges()
{
    QFETCH(RangeBound, from);
    QFETCH(RangeBound, to);
    QFETCH(bool, added);
    QFETCH(FilterConditions, want);

    FilterConditions f;
    // The return value tells whether a condition was added; the conditions themselves are appended
    // to the first argument.
    QCOMPARE(SzuresTartomany(f, from, to, u"k.netto"_s, u"a nettó végösszeg"_s), added);
    compare(f, want);
}

void TestFilters::dateRanges_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<FilterConditions>("want");

    const QString l = u"a könyvelés dátuma"_s;
    const QDate jan1(2024, 1, 1);
    const QDate dec31(2024, 12, 31);
    // An invalid QDate stands for an open end.
    QTest::newRow("none") << QDate() << QDate() << FilterConditions{};
    // Both ends are inclusive, and the dates are bound as QDate values, not as text. The dotted
    // form appears only in the description.
    QTest::newRow("the whole year") << jan1 << dec31
                                    << expected({u" AND k.datum>=?"_s, u" AND k.datum<=?"_s},
                                                {jan1, dec31},
                                                {l + u" 2024.01.01. - 2024.12.31.,"_s});
    QTest::newRow("from only") << jan1 << QDate()
                               << expected({u" AND k.datum>=?"_s}, {jan1}, {l + u" 2024.01.01. dátumtól,"_s});
    QTest::newRow("to only") << QDate() << dec31
                             << expected({u" AND k.datum<=?"_s}, {dec31}, {l + u" 2024.12.31. dátumig,"_s});
}

void TestFilters::dateRanges()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(FilterConditions, want);

    FilterConditions f;
    // The call must return true exactly when the row expects some condition, so no separate column
    // is needed.
    QCOMPARE(SzuresDatumTartomany(f, u"k.datum"_s, from, to, u"a könyvelés dátuma"_s), !want.isEmpty());
    compare(f, want);
}

void TestFilters::texts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("added");
    QTest::addColumn<FilterConditions>("want");

    const QString l = u"a bizonylatszám"_s;
    QTest::newRow("empty") << QString() << 0 << false << FilterConditions{};
    // Mode 0 is begins with, 1 is equals and 2 is contains. Only the pattern modes add percent
    // signs, here one at the end.
    QTest::newRow("begins with") << u"SZ-1"_s << 0 << true
                                 << expected({u" AND k.bizonylatszam like ?"_s},
                                             {u"SZ-1%"_s},
                                             {l + u" \"SZ-1\" részlettel kezdődik,"_s});
    // Equality has no wildcards, so the star is bound unchanged.
    QTest::newRow("equals keeps the star")
        << u"a*b"_s << 1 << true << expected({u" AND k.bizonylatszam = ?"_s}, {u"a*b"_s}, {l + u": \"a*b\" ,"_s});
    // The star becomes % and the question mark becomes _, while a typed % or _ gets a backslash to
    // stay literal. Between the outer percent signs, O'B*10%_? turns into O'B%10\%\__ as a result.
    // The apostrophe needs no escaping because the text is bound to a placeholder.
    QTest::newRow("contains with wildcards and literals") << u"O'B*10%_?"_s << 2 << true
                                                          << expected({u" AND k.bizonylatszam like ?"_s},
                                                                      {u"%O'B%10\\%\\__%"_s},
                                                                      {l + u" \"O'B*10%_?\" részletet tartalmazza,"_s});
    // The text is not trimmed: two blanks are a real search term, unlike the empty text above.
    QTest::newRow("blanks count") << u"  "_s << 0 << true
                                  << expected({u" AND k.bizonylatszam like ?"_s},
                                              {u"  %"_s},
                                              {l + u" \"  \" részlettel kezdődik,"_s});
    // A mode other than 0, 1 and 2 still returns true for a text that is not empty, yet leaves the
    // conditions untouched. This is why the added column exists beside want.
    QTest::newRow("another mode counts but adds nothing") << u"x"_s << 3 << true << FilterConditions{};
    // A pasted control character never reaches the server: the text is refused, nothing matches.
    FilterConditions refused = expected({u" AND 1=0"_s}, {}, {});
    // expected() does not set the error, so it is added here and compared separately in texts().
    refused.hiba = VezerloKarakterHiba;
    // The _s literal carries its own length, so the string really continues past the NUL. A
    // conversion that stops at the terminator would leave only SZ and miss the case.
    QTest::newRow("NUL") << QString(u"SZ\0-1"_s) << 0 << true << refused;
    QTest::newRow("line feed") << u"SZ-1\n"_s << 2 << true << refused;
    QTest::newRow("tab, equals") << u"\tSZ"_s << 1 << true << refused;
}

void TestFilters::texts()
{
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(bool, added);
    QFETCH(FilterConditions, want);

    FilterConditions f;
    QCOMPARE(SzuresSzoveg(f, value, mode, u"k.bizonylatszam"_s, u"a bizonylatszám"_s), added);
    compare(f, want);
    QCOMPARE(f.hiba, want.hiba);
}

void TestFilters::closing_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("closed");

    QTest::newRow("empty stays empty") << QStringList{} << QStringList{};
    // Only the final comma is replaced by a full stop; the blank before it stays.
    QTest::newRow("equals keeps its blank") << QStringList{u"a: \"x\" ,"_s} << QStringList{u"a: \"x\" ."_s};
    QTest::newRow("only the last line") << QStringList{u"a 1,"_s, u"b 2,"_s} << QStringList{u"a 1,"_s, u"b 2."_s};
    // The line already has a stop before its comma, so the comma is just dropped. Replacing it
    // would give two stops.
    QTest::newRow("no second stop") << QStringList{u"a 2024.01.01.,"_s} << QStringList{u"a 2024.01.01."_s};
}

void TestFilters::closing()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, closed);
    // The list is changed in place, so the fetched copy itself is compared afterwards.
    SzuresLeirasLezaras(lines);
    QCOMPARE(lines, closed);
}

void TestFilters::groups_data()
{
    QTest::addColumn<TSzuresCsopArray>("groups");
    QTest::addColumn<FilterConditions>("want");

    // Each record holds the code as text, the name shown to the user and whether it is ticked.
    const TSzuresCsopArray none = {{u"3"_s, u"27%"_s, false}, {u"0"_s, UresNev, false}};
    QTest::newRow("no tick") << none << FilterConditions{};
    // The empty entry is filtered like the others, by its code 0, and its name appears in the
    // description.
    QTest::newRow("(Üres) alone") << TSzuresCsopArray{{u"3"_s, u"27%"_s, false}, {u"0"_s, UresNev, true}}
                                  << expected({u" AND ("_s, u"kt.afakod = ? "_s, u")"_s},
                                              {qlonglong(0)},
                                              {u"a kontírsor ÁFA kulcsa \"(Üres)\","_s});
    // Unticked entries are skipped. Each ticked one gives a placeholder, with OR after all but the
    // last, and the text codes 3 and 7 are bound as qlonglong in list order. The brackets keep the
    // ORs together, since AND binds tighter and would otherwise pull in the conditions around
    // them.
    QTest::newRow("two ticks") << TSzuresCsopArray{{u"3"_s, u"27%"_s, true},
                                                   {u"5"_s, u"5%"_s, false},
                                                   {u"7"_s, u"Mentes"_s, true}}
                               << expected({u" AND ("_s, u"kt.afakod = ? OR"_s, u"kt.afakod = ? "_s, u")"_s},
                                           {qlonglong(3), qlonglong(7)},
                                           {u"a kontírsor ÁFA kulcsa \"27%\", \"Mentes\","_s});
}

void TestFilters::groups()
{
    QFETCH(TSzuresCsopArray, groups);
    QFETCH(FilterConditions, want);

    FilterConditions f;
    QCOMPARE(SzuresCsoport(f, groups, u"kt.afakod"_s, u"a kontírsor ÁFA kulcsa"_s), !want.isEmpty());
    compare(f, want);
}

void TestFilters::typesAndDirections_data()
{
    QTest::addColumn<QList<bool>>("boxes"); // K, B, E, income, expense
    QTest::addColumn<FilterConditions>("want");

    QTest::newRow("everything ticked") << QList<bool>{true, true, true, true, true} << FilterConditions{};
    // An unticked type is excluded with <>, while the description names the types that stay. The
    // letters are written into the SQL, so no value is bound.
    QTest::newRow("other items off")
        << QList<bool>{true, true, false, true, true}
        << expected({u" AND (k.tipus<>'E') "_s},
                    {},
                    {u"a könyvelés típusa: Kimenő számla kiegyenlítése, Bejövő számla kiegyenlítése,"_s});
    // Directions work the other way round: turning one off requires the remaining one with an
    // equals sign.
    QTest::newRow("expenses off") << QList<bool>{true, true, true, true, false}
                                  << expected(
                                         {u" AND k.bvagyk='B' "_s}, {}, {u"a pénzmozgás szerint: csak bevételek,"_s});
    QTest::newRow("incomes off") << QList<bool>{true, true, true, false, true}
                                 << expected(
                                        {u" AND k.bvagyk='K' "_s}, {}, {u"a pénzmozgás szerint: csak kiadások,"_s});
    // With no type ticked, all three exclusions are added and joined by AND, so no row of type K,
    // B or E gets through. The description keeps its label but has no names and no closing comma.
    QTest::newRow("no type ticked") << QList<bool>{false, false, false, true, true}
                                    << expected({u" AND (k.tipus<>'K') "_s,
                                                 u" AND (k.tipus<>'B') "_s,
                                                 u" AND (k.tipus<>'E') "_s},
                                                {},
                                                {u"a könyvelés típusa:"_s});
}

void TestFilters::typesAndDirections()
{
    QFETCH(QList<bool>, boxes);
    QFETCH(FilterConditions, want);

    FilterConditions f;
    // Both calls append to the same conditions. Their results are kept in variables, because
    // calling them directly inside the || would skip the second after a true first.
    const bool t = SzuresTipus(f, boxes[0], boxes[1], boxes[2], u"k.tipus"_s, u"a könyvelés típusa"_s);
    const bool d = SzuresIrany(f, boxes[3], boxes[4], u"k.bvagyk"_s, u"a pénzmozgás szerint"_s);
    QCOMPARE(t || d, !want.isEmpty());
    compare(f, want);
}

void TestFilters::patternsOnTheServer_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");

    // The column is citext, so like and = ignore case; the pattern itself is not lowered for this.
    QTest::newRow("accents and case, begins with") << u"árvíz"_s << 0 << QStringList{u"Árvíztűrő Kft."_s};
    QTest::newRow("equals ignores case") << u"ÁRVÍZTŰRŐ KFT."_s << 1 << QStringList{u"Árvíztűrő Kft."_s};
    QTest::newRow("star is a wildcard") << u"10*"_s << 0 << QStringList{u"10% kedvezmény"_s, u"10x"_s};
    QTest::newRow("percent is literal") << u"10%"_s << 0 << QStringList{u"10% kedvezmény"_s};
    // An unescaped underscore would also match axb, which is in the table for this reason.
    QTest::newRow("underscore is literal") << u"a_"_s << 2 << QStringList{u"a_b"_s};
    QTest::newRow("question mark is one character") << u"a?b"_s << 0 << QStringList{u"a_b"_s, u"axb"_s};
    QTest::newRow("apostrophe") << u"O'B"_s << 2 << QStringList{u"O'Brien"_s};
    // The backslash is the default escape character of like, so it must be doubled in the pattern
    // to match itself and find c:\x.
    QTest::newRow("backslash is literal") << u"c:\\"_s << 0 << QStringList{u"c:\\x"_s};
    QTest::newRow("equals is literal for the star") << u"10*"_s << 1 << QStringList{};
}

void TestFilters::patternsOnTheServer()
{
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(QStringList, rows);

    // The static object is shared by all rows of this test, so the table is created and filled
    // just once.
    static TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    // to_regclass gives null for a missing table where a plain select would raise an error, so
    // this is true only after an earlier row has created it.
    if (!db::scalar(d, u"select to_regclass('n') is not null"_s).toBool()) {
        db::execText(d, u"create extension if not exists citext; create table n (v citext)"_s);
        for (const QString& v : {u"Árvíztűrő Kft."_s,
                                 u"10% kedvezmény"_s,
                                 u"10x"_s,
                                 u"a_b"_s,
                                 u"axb"_s,
                                 u"O'Brien"_s,
                                 u"c:\\x"_s,
                                 u"cxx"_s}) {
            db::exec(d, u"insert into n values (?)"_s, {v});
        }
    }
    FilterConditions f;
    SzuresSzoveg(f, value, mode, u"v"_s, u"x"_s);
    // The fragments begin with AND, so the statement needs a condition before them, and true also
    // works when there are none. The ordering makes the result comparable with the listed rows.
    QSqlQuery q = db::exec(d, u"select v from n where true "_s + f.sqlText() + u" order by v"_s, f.values);
    QStringList got;
    while (q.next()) {
        got << q.value(0).toString();
    }
    QCOMPARE(got, rows);
}

void TestFilters::groupListFromTables()
{
    TestDatabase t;
    QSqlDatabase d = t.connect(u"c"_s);
    db::execText(d, u"create table afakulcs (id integer, kulcs double precision, hosszunev varchar(50))"_s);
    db::execText(d, u"insert into afakulcs values (1, 5, '5%'), (2, 27, '27%'), (3, 27, 'Alanyi 27')"_s);

    // Table and column names are passed in upper case, though the table was created in lower case.
    // PostgreSQL folds unquoted names, so quoting them as they stand would break the lookup.
    const TSzuresCsopArray got =
        CsoportListaFeltoltes(d, u"AFAKULCS"_s, QString(), u"kulcs desc, hosszunev"_s, u"ID"_s, u"HOSSZUNEV"_s, true);
    // Order follows the sort text: rate 27 first, its two names in alphabetical order, then 5. The
    // last argument asks for the extra empty entry with code 0, which comes at the end, and
    // nothing starts out ticked.
    const TSzuresCsopArray want = {
        {u"2"_s, u"27%"_s, false}, {u"3"_s, u"Alanyi 27"_s, false}, {u"1"_s, u"5%"_s, false}, {u"0"_s, UresNev, false}};
    QCOMPARE(got, want);

    // A table that cannot be read leaves the list empty and the connection usable.
    QVERIFY(CsoportListaFeltoltes(d, u"NINCSILYEN"_s, QString(), QString(), u"ID"_s, u"NEV"_s, true).isEmpty());
    // PostgreSQL refuses further statements in a transaction that has failed, so a successful
    // count shows that none was left open in that state.
    QCOMPARE(db::scalar(d, u"select count(*) from afakulcs"_s).toInt(), 3);

    // A lost connection is not swallowed: it reaches the recovery.
    QSqlDatabase gone = t.connect(u"gone"_s);
    // The process id must be read while the session is alive, since the other connection needs it
    // to end exactly this one.
    const int pid = db::scalar(gone, u"select pg_backend_pid()"_s).toInt();
    db::scalar(d, u"select pg_terminate_backend(?)"_s, {pid});
    // The table exists and was read above, so only the ended session can cause the error. Unlike a
    // missing table, it must be thrown and not turned into an empty list.
    QVERIFY_THROWS_EXCEPTION(
        db::DbError, CsoportListaFeltoltes(gone, u"AFAKULCS"_s, QString(), QString(), u"ID"_s, u"HOSSZUNEV"_s, false));
}

QTEST_GUILESS_MAIN(TestFilters)
#include "tst_filters.moc"
