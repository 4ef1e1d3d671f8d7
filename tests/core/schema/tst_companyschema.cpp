/*
 * Checks the tables, columns, keys, indexes and seed rows of a company database against fixed
 * lists. Most slots ask PostgreSQL's catalogs or the tables themselves, turn each result row into
 * one line of text and compare the lines in order. All slots share one company, made in
 * initTestCase and released in cleanupTestCase. Slots that insert rows open a db::Transaction
 * first and never commit it, because later slots read the same database.
 */
#include "companyfixture.h"
#include "hooks.h"
#include "scriptedmessages.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;

class TestCompanySchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tablesAndColumns_data();
    void tablesAndColumns();
    void keysAndIndexes();
    void seedRows_data();
    void seedRows();
    // Has to run before uniqueKeys, and Qt Test calls slots in the order they are declared.
    // PostgreSQL does not take back a sequence number when an insert fails, so the rejected 'maa'
    // row there would use up number 10 of afakulcs and this slot would get 11.
    void sequencesContinueAfterTheSeeds();
    void uniqueKeys_data();
    void uniqueKeys();

private:
    std::unique_ptr<CheckedCompany> m_company;
    // A second handle to the connection of m_company, not a connection of its own.
    QSqlDatabase m_db;
};

void TestCompanySchema::initTestCase()
{
    m_company = std::make_unique<CheckedCompany>();
    m_db = m_company->db();
    ScriptedMessages msgs;
    // If this fails, Qt Test runs none of the test slots, so they can rely on a checked company.
    QVERIFY(m_company->check());
}

void TestCompanySchema::cleanupTestCase()
{
    // QSqlDatabase is a shared handle. It is let go before the company, because Qt reports a
    // connection as still in use when it is removed while a copy exists.
    m_db = QSqlDatabase();
    m_company.reset();
}

void TestCompanySchema::tablesAndColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns"); // name type, "!" = NOT NULL, "=x" = default, "+" = identity
    // Reads as type numeric, NOT NULL, default 0; the characters != are two separate marks here,
    // not a comparison.
    const QString money = u"numeric!=0"_s;
    // Used for both konyvelestetel and szamlatetel, so the two line tables must keep the same
    // columns in the same order. arg() replaces every %1 in the text at once.
    const QString lineColumns =
        u"id int4!+, fejid int4!, jogcimkod int4!, oszlopid int4!, afakod int4!, netto %1, "
        "afa %1, brutto %1, megjegyzes citext, csoport1 int4!=0, vtsz citext, mennyiseg float8"_s.arg(money);
    QTest::newRow("beallitasok") << u"beallitasok"_s << u"cim citext!, ertek varchar(255)"_s;
    QTest::newRow("bevallasok") << u"bevallasok"_s
                                << u"id int4!+, datumtol timestamp!, datumig timestamp!, elozoidoszak int4!=0"_s;
    QTest::newRow("csoportok") << u"csoportok"_s
                               << u"id int4!+, tipus bpchar(2)!, megnevezes citext!, alapertelmezett bpchar(1), "
                                  "buildno int4!=0"_s;
    QTest::newRow("jogcimekbevallas")
        << u"jogcimekbevallas"_s << u"jogcimkod int4!, verzio bpchar(5)!, abevsorid int4!=0, abevsoridextra int4!=0"_s;
    // The types carry PostgreSQL's internal names, such as bpchar for char and int4 for integer.
    // The default 99999 of sorrend puts a row without a number of its own behind those with
    // smaller ones in ascending order.
    QTest::newRow("konyveles")
        << u"konyveles"_s
        << (u"id int4!+, tipus bpchar(1)!, datum timestamp!, afaesed timestamp, fordafaesed timestamp, bizonylatszam "
            "citext!, megnevezes citext!, megjegyzes citext, ugyfelid int4!=0, penzintezetid int4!, pvagyb bpchar(1)!, "
            "bvagyk bpchar(1)!, netto %1, afa %1, brutto %1, bevetel %1, kiadas %1, bevert %1, bevegyeb1 %1, "
            "bevegyeb2 %1, bevafa %1, kiaanyag %1, kiaszolg %1, kiaber %1, kiavallkiv %1, kiaegyeb1 %1, kiaberuh %1, "
            "kiaegyeb2 %1, kiaafa %1, szamlaid int4!=0, sorrend int4!=99999, buildno int4!=0"_s)
               .arg(money);
    QTest::newRow("konyvelestetel") << u"konyvelestetel"_s << lineColumns;
    QTest::newRow("szamla")
        << u"szamla"_s
        << (u"id int4!+, tipus bpchar(1)!, ugyfelid int4!, bizonylatszam citext!, megjegyzes citext, "
            "kelt timestamp!, teljesites timestamp!, esedekesseg timestamp!, kiegyenlites timestamp, "
            "afaesed timestamp, fordafaesed timestamp, fizmodkod int4!, netto %1, mnetto %1, afa %1, "
            "brutto %1, kiegyenlitve %1, penzforgalmiafas bpchar(1), evas bpchar(1), buildno int4!=0, "
            "elozmenyszla citext"_s)
               .arg(money);
    QTest::newRow("szamlatetel") << u"szamlatetel"_s << lineColumns;
    QTest::newRow("ugyfel") << u"ugyfel"_s
                            << u"id int4!+, szlanev citext!, szlaorszag citext, szlairsz citext, szlavaros citext, "
                               "szlacim citext, adoszam citext, euadoszam citext, megjegyzes citext, tipus bpchar(1), "
                               "rejtett bpchar(1), buildno int4!=0"_s;
    // The id has no plus sign: it is no identity column, so each insert must supply it. Here netto
    // and afa may be NULL and have no default, unlike the amounts in the line tables.
    QTest::newRow("abevafa")
        << u"abevafa"_s
        << u"id int4!, sorrend int4!, bevallsor citext, megnevezes citext!, valaszthato bpchar(1), "
           "alsorok citext, afakulcsok citext, verzio bpchar(5)!, netto numeric, afa numeric, "
           "parancs1 citext, fordafalevon bpchar(1), impidnetto int4, impidafa int4"_s;
    QTest::newRow("afakulcs")
        << u"afakulcs"_s
        << u"id int4!+, rovidnev citext!, hosszunev citext!, fordafa bpchar(1), bruttositas "
           "bpchar(1), alapertelmezett bpchar(1), kulcs float8!, navcaseid int4, buildno int4!=0"_s;
    QTest::newRow("fizmod") << u"fizmod"_s
                            << u"id int4!+, megnevezes citext!, alapertelmezett bpchar(1), esedekesseg int2!=0, kp "
                               "bpchar(1), autokiegy bpchar(1), buildno int4!=0"_s;
    // Table and column share the name irsz. The length of four is what the last row of
    // uniqueKeys_data runs into.
    QTest::newRow("irsz")
        << u"irsz"_s << u"id int4!+, irsz varchar(4)!, varos citext!, alapertelmezett bpchar(1), buildno int4!=0"_s;
    QTest::newRow("penzintezet") << u"penzintezet"_s
                                 << u"id int4!+, megnevezes citext!, pvagyb bpchar(1)!, nyitoegyenleg numeric!=0, "
                                    "alapertelmezett bpchar(1), buildno int4!=0"_s;
    QTest::newRow("oszlopok") << u"oszlopok"_s
                              << u"id int4!, belsonev citext!, megnevezes citext!, tipus citext!, altipus citext, "
                                 "sorrend int4!"_s;
    QTest::newRow("jogcimek") << u"jogcimek"_s
                              << u"id int4!+, gyorskod citext, megnevezes citext!, bvagyk bpchar(1)!, oszlopid int4!, "
                                 "afakod int4!=0, alapertelmezett bpchar(1), rejtett bpchar(1), buildno int4!=0"_s;
    QTest::newRow("vtszjegyzek") << u"vtszjegyzek"_s
                                 << u"id int4!+, vtsz citext!, megnevezes citext!, xmlmegnevezes citext!, mode citext, "
                                    "params citext"_s;
}

void TestCompanySchema::tablesAndColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    // Builds one text per column, for example "esedekesseg int2!=0". In SQL, joining text with
    // NULL gives NULL, so the length and the default are wrapped in coalesce; otherwise one
    // missing part would wipe out the whole line. An identity column has no column_default and
    // shows only the plus sign. Sorting by ordinal_position makes the order of the columns part of
    // the check. The table name is put into the text in quotes, since this call passes no values
    // to bind.
    const QStringList actual = lines(
        m_db,
        u"select column_name || ' ' || udt_name || coalesce('(' || character_maximum_length || ')', '') || "
        "case when is_nullable = 'NO' then '!' else '' end || coalesce('=' || column_default, '') || "
        "case when is_identity = 'YES' then '+' else '' end "
        "from information_schema.columns where table_schema = 'public' and table_name = ? order by ordinal_position"_s
            .replace(u"?"_s, u'\'' + table + u'\''));
    QCOMPARE(actual.join(u", "_s), columns);
    // character_maximum_length is NULL for numeric columns, so the text above says nothing about
    // their precision and scale; these are compared here with 19 and 4. The table name is passed
    // as a bound value this time.
    QCOMPARE(count(m_db,
                   u"select count(*) from information_schema.columns where table_schema = 'public' and udt_name = "
                   "'numeric' and table_name = ? and (numeric_precision <> 19 or numeric_scale <> 4)"_s,
                   {table}),
             0);
}

void TestCompanySchema::keysAndIndexes()
{
    // Equals the number of rows in tablesAndColumns_data. A new table therefore needs a row there
    // as well as a higher count here.
    QCOMPARE(count(m_db, u"select count(*) from pg_tables where schemaname = 'public'"_s), 17);
    // Compares names and definitions of the unique constraints. NULLS NOT DISTINCT matters for
    // ix_abevafa_egyedisor because bevallsor may be NULL: normally PostgreSQL treats NULLs as
    // different from each other and would accept two rows with the same verzio and sorrend and no
    // bevallsor.
    QCOMPARE(lines(m_db,
                   u"select conname || ' ' || pg_get_constraintdef(k.oid) from pg_constraint k join pg_namespace n on "
                   "n.oid = k.connamespace where n.nspname = 'public' and contype = 'u' order by 1"_s),
             (QStringList{u"ix_abevafa_egyedisor UNIQUE NULLS NOT DISTINCT (verzio, sorrend, bevallsor)"_s,
                          u"ix_afakulcs_hosszunev UNIQUE (hosszunev)"_s,
                          u"ix_afakulcs_rovidnev UNIQUE (rovidnev)"_s,
                          u"ix_csoportok_egyedisor UNIQUE (tipus, megnevezes)"_s,
                          u"ix_fizmod_megnevezes UNIQUE (megnevezes)"_s,
                          u"ix_jogcimek_megnevezes UNIQUE (megnevezes)"_s,
                          u"ix_jogcimekbevallas_jogcimkod_verzio UNIQUE (jogcimkod, verzio)"_s,
                          u"ix_penzintezet_megnevezes UNIQUE (megnevezes)"_s,
                          u"ix_szamla_tipugyfbiz UNIQUE (tipus, ugyfelid, bizonylatszam)"_s}));
    // Lists sixteen primary keys for seventeen tables: jogcimekbevallas has none, and its rows are
    // told apart by the unique key on jogcimkod and verzio.
    QCOMPARE(lines(m_db,
                   u"select conname || ' ' || pg_get_constraintdef(k.oid) from pg_constraint k join pg_namespace n on "
                   "n.oid = k.connamespace where n.nspname = 'public' and contype = 'p' order by 1"_s),
             (QStringList{u"pk_abevafa PRIMARY KEY (id)"_s,
                          u"pk_afakulcs PRIMARY KEY (id)"_s,
                          u"pk_beallitasok PRIMARY KEY (cim)"_s,
                          u"pk_bevallasok PRIMARY KEY (id)"_s,
                          u"pk_csoportok PRIMARY KEY (id)"_s,
                          u"pk_fizmod PRIMARY KEY (id)"_s,
                          u"pk_irsz PRIMARY KEY (id)"_s,
                          u"pk_jogcimek PRIMARY KEY (id)"_s,
                          u"pk_konyveles PRIMARY KEY (id)"_s,
                          u"pk_konyvelestetel PRIMARY KEY (id)"_s,
                          u"pk_oszlopok PRIMARY KEY (id)"_s,
                          u"pk_penzintezet PRIMARY KEY (id)"_s,
                          u"pk_szamla PRIMARY KEY (id)"_s,
                          u"pk_szamlatetel PRIMARY KEY (id)"_s,
                          u"pk_ugyfel PRIMARY KEY (id)"_s,
                          u"pk_vtszjegyzek PRIMARY KEY (id)"_s}));
    // Leaves the indexes that belong to neither a primary key nor a unique constraint, so the
    // three lists do not overlap. The backslash makes the underscore in the pattern literal, as
    // LIKE otherwise takes it for any one character. The regular expression cuts everything up to
    // the column list. INCLUDE columns are stored in the index without being sorted by, and NULLS
    // FIRST is spelled out because an ascending index puts NULLs last by default.
    QCOMPARE(lines(m_db,
                   u"select indexname || ' ' || tablename || ' ' || regexp_replace(indexdef, '^.*USING btree ', '') "
                   "from pg_indexes where schemaname = 'public' and indexname not like 'pk\\_%' and indexname not in "
                   "(select conname from pg_constraint where contype = 'u') order by 1"_s),
             (QStringList{u"ix_irsz_irsz irsz (irsz)"_s,
                          u"ix_jogcimek_gyorskod jogcimek (gyorskod)"_s,
                          u"ix_jogcimek_oszlopid jogcimek (oszlopid)"_s,
                          u"ix_konyveles_afaesed konyveles (afaesed)"_s,
                          u"ix_konyveles_datum konyveles (datum)"_s,
                          u"ix_konyveles_datum_sorrend konyveles (datum, sorrend, id)"_s,
                          u"ix_konyveles_fordafaesed konyveles (fordafaesed)"_s,
                          u"ix_konyveles_megnevezes konyveles (megnevezes, datum, sorrend, id)"_s,
                          u"ix_konyveles_penzintezetid konyveles (penzintezetid, datum) INCLUDE (bevetel, kiadas)"_s,
                          u"ix_konyveles_szamlaid konyveles (szamlaid)"_s,
                          u"ix_konyveles_ugyfelid konyveles (ugyfelid)"_s,
                          u"ix_konyvelestetel_fejid konyvelestetel (fejid)"_s,
                          u"ix_konyvelestetel_jogcimkod konyvelestetel (jogcimkod)"_s,
                          u"ix_szamla_afaesed szamla (afaesed)"_s,
                          u"ix_szamla_fordafaesed szamla (fordafaesed)"_s,
                          u"ix_szamla_teljesites szamla (teljesites)"_s,
                          u"ix_szamla_tipus_bizonylatszam szamla (tipus, bizonylatszam)"_s,
                          u"ix_szamla_tipus_teljesites szamla (tipus, teljesites, kelt, bizonylatszam)"_s,
                          u"ix_szamla_ugyfelid szamla (ugyfelid)"_s,
                          u"ix_szamlatetel_fejid szamlatetel (fejid)"_s,
                          u"ix_szamlatetel_jogcimkod szamlatetel (jogcimkod)"_s,
                          u"ix_ugyfel_szlanev ugyfel (szlanev)"_s,
                          u"ix_ugyfel_szlanev_id ugyfel (szlanev NULLS FIRST, id)"_s,
                          u"ix_ugyfel_tipus ugyfel (tipus)"_s}));
}

void TestCompanySchema::seedRows_data()
{
    // Each expected row is one text with the values joined by a vertical bar and NULL written out.
    // Queries that can return several rows need an order by, since SQL promises no order without
    // it.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("VAT keys") << u"select id, rovidnev, hosszunev, fordafa, bruttositas, alapertelmezett, kulcs, "
                                 "navcaseid, buildno from afakulcs order by id"_s
                              << QStringList{u"1|27%|27%-os ÁFA|NULL|NULL|T|27|NULL|0"_s,
                                             u"2|18%|18%-os ÁFA|NULL|NULL|NULL|18|NULL|0"_s,
                                             u"3|5%|5%-os ÁFA|NULL|NULL|NULL|5|NULL|0"_s,
                                             u"4|MAA|Mentes az adó alól|NULL|NULL|NULL|0|2|0"_s,
                                             u"5|ÁKK|Áfakörön kívüli|NULL|NULL|NULL|0|7|0"_s,
                                             u"6|FAD|Fordított ÁFA-s eladás|T|NULL|NULL|0|13|0"_s,
                                             u"7|FAB|Fordított ÁFA-s beszerzés|T|NULL|NULL|27|13|0"_s,
                                             u"8|M12|Mezőgazd. komp. felár 12%|NULL|NULL|NULL|12|NULL|0"_s,
                                             u"9|M7|Mezőgazd. komp. felár 7%|NULL|NULL|NULL|7|NULL|0"_s};
    QTest::newRow("payment methods") << u"select id, megnevezes, alapertelmezett, esedekesseg, kp, autokiegy, buildno "
                                        "from fizmod order by id"_s
                                     << QStringList{u"1|készpénz|NULL|0|T|T|0"_s,
                                                    u"2|átutalás|T|8|NULL|NULL|0"_s,
                                                    u"3|átutalás (15 nap)|NULL|15|NULL|NULL|0"_s,
                                                    u"4|átutalás (30 nap)|NULL|30|NULL|NULL|0"_s,
                                                    u"5|átutalás (45 nap)|NULL|45|NULL|NULL|0"_s,
                                                    u"6|postai utánvét|NULL|0|T|NULL|0"_s,
                                                    u"7|bankkártya|NULL|0|NULL|T|0"_s};
    // Both rows are marked as default, one for each value of pvagyb. The balance prints as 0.0000
    // because the column has four decimals.
    QTest::newRow("cash desk and bank")
        << u"select id, megnevezes, pvagyb, nyitoegyenleg, alapertelmezett from penzintezet order by id"_s
        << QStringList{u"1|Pénztár|P|0.0000|T"_s, u"2|Bank|B|0.0000|T"_s};
    QTest::newRow("columns, first and last of each kind")
        << u"select id, belsonev, megnevezes, tipus, altipus, sorrend from oszlopok where id in (1, 4, 5, 12) order by id"_s
        << QStringList{u"1|BEVERT|Értékesítés árbevétele|B|1|100"_s,
                       u"4|BEVAFA|Fizetendő ÁFA|B|3|400"_s,
                       u"5|KIAANYAG|Anyag- és árubeszerzés|K|1|100"_s,
                       u"12|KIAAFA|Levonható ÁFA|K|2|800"_s};
    // Covers the columns that the row above leaves out. With steps of 100, four columns of kind B
    // add up to 1000 and eight of kind K to 3600, together 4600.
    QTest::newRow("twelve columns") << u"select count(*), sum(sorrend) from oszlopok"_s << QStringList{u"12|4600"_s};
    // vtsz is text, not a number: the blanks inside "1008 60 10" must survive, and GÁZ has no
    // digits at all.
    QTest::newRow("tariff numbers as written")
        << u"select id, vtsz, megnevezes, xmlmegnevezes, mode, params from vtszjegyzek where id in (6, 10, 16, 23) "
           "order by id"_s
        << QStringList{u"6|1008 60 10|Triticale|Triticale|M|NULL"_s,
                       u"10|7208|Síkhengerelt, legalább 600 mm szélességű termék vasból vagy ötvözetlen acélból, "
                       "melegen hengerelve, plattírozás,lemezelés vagy bevonás nélkül|(7208)Síkhengerelt...|V|NULL"_s,
                       u"16|7214|Más rúd vasból vagy ötvözetlen acélból, kovácsolva, melegen hengerelve, melegen húzva "
                       "vagy extrudálva,hengerlés után csavarva is, de tovább nem megmunkálva|Más rúd vasból vagy "
                       "ötvözetlen acélból, kovácsolva...|V|NULL"_s,
                       u"23|GÁZ|Gáz Közösség területén lévő földgázrendszeren vagy bármely más, ilyen rendszerhez "
                       "kapcsolt hálózaton keresztül|Gáz Közösség területén levő földgázrendszeren...|G|NULL"_s};
    // The groups add up to 23 rows, which is why sequencesContinueAfterTheSeeds expects 24 as the
    // next id.
    QTest::newRow("tariff kinds") << u"select mode, count(*) from vtszjegyzek group by mode order by mode"_s
                                  << QStringList{u"G|1"_s, u"M|9"_s, u"V|13"_s};
    // The values of afakod agree with the ids in the VAT keys row: title 8 has 6, the id of FAD,
    // and title 33 has 3, the id of the 5% key. The value 0 matches no key there.
    QTest::newRow("posting titles")
        << u"select id, gyorskod, megnevezes, bvagyk, oszlopid, afakod, alapertelmezett, rejtett, buildno from "
           "jogcimek where id in (1, 2, 8, 19, 33, 51) order by id"_s
        << QStringList{u"1|ker+|Kerekítési különbözet (bevétel)|B|2|0|NULL|NULL|0"_s,
                       u"2|ker-|Kerekítési különbözet (kiadás)|K|9|0|NULL|NULL|0"_s,
                       u"8|fadmg|Fordított ÁFA-s mezőgazd. értékesítés|B|1|6|NULL|NULL|0"_s,
                       u"19|távhő|Közüzemi díj (távhő)|K|9|3|NULL|NULL|0"_s,
                       u"33|int|Internet költség (5%)|K|9|3|NULL|NULL|0"_s,
                       u"51|tao|Társasági adó befizetése|K|11|0|NULL|NULL|0"_s};
    // 15 and 36 make 51 titles, so the next id is 52.
    QTest::newRow("titles by direction") << u"select bvagyk, count(*) from jogcimek group by bvagyk order by 1"_s
                                         << QStringList{u"B|15"_s, u"K|36"_s};
    // Counts only the listed combinations of verzio and jogcimkod; rows of other years do not
    // change the number.
    QTest::newRow("title return lines as seeded")
        << u"select count(*) from jogcimekbevallas where verzio in ('2013', '2014') or (jogcimkod in (30, 31) and "
           "verzio = '2015') or (jogcimkod = 33 and verzio = '2018')"_s
        << QStringList{u"57"_s};
    QTest::newRow("postal codes from the file")
        << u"select id, irsz, varos from irsz where id in (1, 3574) order by id"_s
        << QStringList{u"1|1011|Budapest"_s, u"3574|9985|Felsőszölnök"_s};
    // Counts cannot be negative, so the sum is 0 only when all seven tables are empty.
    QTest::newRow("empty tables")
        << u"select (select count(*) from csoportok) + (select count(*) from ugyfel) + (select count(*) from "
           "konyveles) + (select count(*) from konyvelestetel) + (select count(*) from szamla) + (select count(*) "
           "from szamlatetel) + (select count(*) from bevallasok)"_s
        << QStringList{u"0"_s};
    // Only the name of the setting is compared, so a new build value does not break the row.
    QTest::newRow("settings hold only the build") << u"select cim from beallitasok"_s << QStringList{u"Build"_s};
}

void TestCompanySchema::seedRows()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, rows);
    QCOMPARE(lines(m_db, sql), rows);
}

// Seeds write their ids: the next row the program adds gets the next number.
void TestCompanySchema::sequencesContinueAfterTheSeeds()
{
    // Nothing commits this transaction. The numbers drawn from the sequences are not given back
    // even so, which means a second run on the same database would see higher ids.
    db::Transaction tx(m_db);
    // Nine keys are seeded with ids written out, so the next one is 10. Had the sequence not been
    // moved past them, the insert would draw a number already taken and fail on the primary key.
    QCOMPARE(db::scalar(m_db, u"insert into afakulcs (rovidnev, hosszunev, kulcs) values ('X', 'X', 1) returning id"_s)
                 .toInt(),
             10);
    QCOMPARE(db::scalar(m_db, u"insert into fizmod (megnevezes) values ('X') returning id"_s).toInt(), 8);
    QCOMPARE(
        db::scalar(m_db, u"insert into jogcimek (megnevezes, bvagyk, oszlopid) values ('X', 'B', 1) returning id"_s)
            .toInt(),
        52);
    QCOMPARE(db::scalar(m_db, u"insert into penzintezet (megnevezes, pvagyb) values ('X', 'P') returning id"_s).toInt(),
             3);
    QCOMPARE(
        db::scalar(m_db,
                   u"insert into vtszjegyzek (vtsz, megnevezes, xmlmegnevezes) values ('X', 'X', 'X') returning id"_s)
            .toInt(),
        24);
    // Follows the seeded postal code 3574 checked in seedRows_data; a longer seed list changes
    // both numbers.
    QCOMPARE(db::scalar(m_db, u"insert into irsz (irsz, varos) values ('0000', 'X') returning id"_s).toInt(), 3575);
}

void TestCompanySchema::uniqueKeys_data()
{
    QTest::addColumn<QString>("insert");
    // Only jogcimkod and verzio form the key, so the value of abevsorid does not matter.
    QTest::newRow("second line of a title for a year")
        << u"insert into jogcimekbevallas (jogcimkod, verzio, abevsorid) values (3, '2013', 6)"_s;
    // bevallsor is left out and therefore NULL, so the row is refused only thanks to NULLS NOT
    // DISTINCT. The high id keeps the primary key from being the reason.
    QTest::newRow("second heading at the same place")
        << u"insert into abevafa (id, sorrend, megnevezes, verzio) values (99999, 1, 'x', '2013')"_s;
    // citext compares without regard to letter case, so 'maa' equals the seeded MAA. The long name
    // is new, which leaves the short one as the only clash.
    QTest::newRow("VAT key name in other letter case")
        << u"insert into afakulcs (rovidnev, hosszunev, kulcs) values ('maa', 'új', 0)"_s;
    // Also needs the database to fold the accented É to é, which depends on its locale.
    QTest::newRow("payment method name in other letter case")
        << u"insert into fizmod (megnevezes) values ('KÉSZPÉNZ')"_s;
    QTest::newRow("title name")
        << u"insert into jogcimek (megnevezes, bvagyk, oszlopid) values ('iroDASZER', 'K', 9)"_s;
    QTest::newRow("money place name") << u"insert into penzintezet (megnevezes, pvagyb) values ('bank', 'B')"_s;
    // No unique key is involved, as irsz has only a plain index. PostgreSQL refuses five
    // characters in a varchar(4) column instead of cutting them.
    QTest::newRow("postal code longer than four") << u"insert into irsz (irsz, varos) values ('10111', 'x')"_s;
}

void TestCompanySchema::uniqueKeys()
{
    QFETCH(QString, insert);
    // After an error PostgreSQL accepts no further statements in the same transaction, so every
    // row gets one of its own.
    db::Transaction tx(m_db);
    // Any DbError satisfies this check, a misspelt column included. A new row must therefore be
    // valid in everything except the one rule it is meant to break.
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::execText(m_db, insert));
}

QTEST_GUILESS_MAIN(TestCompanySchema)
#include "tst_companyschema.moc"
