/*
 * Follows the invoice import from cells to postings. A sheet is read into rows and a log, the VAT
 * rates found are grouped, a title is chosen for each rate and checked, which writes title and VAT
 * key into the rows, and the save then stores partners, invoices, lines and settlements.
 * checkedRows() runs the steps before the save in that order, as the save expects rows that
 * already carry their titles. All tests share one company database: init() clears invoices,
 * postings, partners and a few settings, while the titles made in initTestCase() stay for the
 * whole run.
 */
#include "common/settings.h"
#include "db/db.h"
#include "importolvasas.h"
#include "importsheet.h"
#include "importszamla.h"
#include "partnerfixture.h"
#include "testdatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using invoices::ImportAfakulcs;
using invoices::ImportSzamla;
using invoices::KulcsBontas;

namespace {

Money ft(qint64 v)
{
    return Money::forint(v);
}

// The columns of the test sheets: A number, B partner, C method, D-F dates, G net, H VAT, I cash.
invoices::SzamlaImportOszlopok columns()
{
    // The numbers count from 1, and the log names the same columns by letter: a missing net amount
    // in row 6 is reported as G6.
    invoices::SzamlaImportOszlopok o;
    o.bizonylatszam = 1;
    o.partner = 2;
    o.fizmod = 3;
    o.kelt = 4;
    o.teljesites = 5;
    o.esedekesseg = 6;
    o.netto = 7;
    o.afa = 8;
    o.penzforgalmi = 9;
    return o;
}

// The common date of the test invoices. As an Excel serial number it is 45366 in the 1900 system
// and 43904 in the 1904 system, and the tests use both forms.
const QDate day(2024, 3, 15);

} // namespace

class TestImportSzamla : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PartnerFixture> m_f;
    QTemporaryDir m_dir;
    // Ids of the titles for the 27 %, 5 % and 0 % rates. They stay valid through the run because
    // init() does not empty jogcimek.
    int m_title27 = 0;
    int m_title5 = 0;
    int m_title0 = 0;

    QSqlDatabase db() const { return m_f->db(); }

    // afakod is the id of a VAT key, not a percentage: 1 stands for 27 % and 3 for 5 %, while 0
    // leaves the title without a key. The value is not checked here, so a test can also make a
    // title that points to a key that does not exist.
    int newTitle(const QString& name, int afakod)
    {
        return db::scalar(db(),
                          u"insert into jogcimek (megnevezes, bvagyk, oszlopid, afakod) values (?, 'B', 1, ?) "
                          "returning id"_s,
                          {name, afakod})
            .toInt();
    }

    invoices::SzamlaBeolvasas read(const QString& path, int first, int last)
    {
        // The workbook is opened for the same row range that is read afterwards. If it does not
        // open, the warning explains why the result is empty.
        const auto opened = spreadsheet::openWorkbook(path, {first, last});
        if (!opened.workbook) {
            qWarning("the sheet did not open");
            return {};
        }
        return invoices::TablazatBeolvasasa(db(), *opened.workbook, first, last, columns());
    }

    // The rows of a small sheet, with titles chosen and checked, ready for the save.
    QList<ImportSzamla> checkedRows(const QString& name,
                                    std::initializer_list<std::initializer_list<QVariant>> rows,
                                    QList<KulcsBontas>* bontasOut = nullptr)
    {
        const QString path = m_dir.filePath(name);
        {
            // The inner block ends the life of the sheet object before the file is opened again
            // for reading.
            ImportSheet sheet(path);
            int r = 2;
            for (const auto& row : rows) {
                sheet.row(r++, row);
            }
            sheet.close();
        }
        // Rows start at 2, so three rows end at 1 + 3 = 4.
        auto read = this->read(path, 2, int(1 + rows.size()));
        QList<KulcsBontas> bontas = invoices::AfakulcsokDetektalasa(db(), read.sorok);
        for (KulcsBontas& k : bontas) {
            // Rates are in hundredths of a percent: 2700 is 27 % and 500 is 5 %. Whatever else
            // turns up gets the 0 % title, so a sheet with 18 % invoices would not pass the title
            // check below.
            k.jogcimkod = k.afaszazalek == 2700 ? m_title27 : k.afaszazalek == 500 ? m_title5 : m_title0;
        }
        // The check also fills jogcimkod and afakod in the rows, so it cannot be left out before a
        // save. A failure is just printed and the rows are returned all the same; the calling test
        // sees the effect in its own checks.
        if (const auto failure = invoices::AfaszazalekEllenorzesOk(db(), bontas, read.sorok)) {
            qWarning("%s", qPrintable(*failure));
        }
        invoices::ElonezetSorrend(read.sorok);
        // The save takes the rate groups next to the rows, so a test that goes on to save asks for
        // them here.
        if (bontasOut) {
            *bontasOut = bontas;
        }
        return read.sorok;
    }

    int count(const QString& sql, const QVariantList& values = {}) { return db::scalar(db(), sql, values).toInt(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_f = std::make_unique<PartnerFixture>();
        QVERIFY(m_f->checked());
        m_title27 = newTitle(u"Import árbevétel 27%"_s, 1);
        m_title5 = newTitle(u"Import árbevétel 5%"_s, 3);
        m_title0 = newTitle(u"Import adómentes"_s, 0);
    }
    void cleanupTestCase() { m_f.reset(); }
    void init()
    {
        // Detail lines go before their heads and invoices before partners, so no row is left
        // pointing to a deleted one. The settings go as well, because titles() stores remembered
        // titles and commit() sets the cash rounding, and both would change later tests.
        db::execText(db(),
                     u"delete from konyvelestetel; delete from konyveles; delete from szamlatetel; "
                     "delete from szamla; delete from ugyfel; delete from beallitasok where cim like 'SZLAIMPAFA%' "
                     "or cim = 'Pénztár kerekítés módja'"_s);
    }

    // The bands of the rates in exact integers: v = trunc(AFA x 10000 / NETTO).
    void rateBands_data()
    {
        QTest::addColumn<qint64>("netto");
        QTest::addColumn<qint64>("afa");
        QTest::addColumn<int>("expected"); // -1: refused
        QTest::newRow("27 exact") << 10000LL << 2700LL << 2700;
        QTest::newRow("27 low edge") << 10000LL << 2650LL << 2700;
        // Rates are matched by band, as VAT in whole forints seldom gives the exact rate. Here
        // 2690 x 10000 / 10000 = 2690 still counts as 27 %; the edges shown are 2650 and 2749, and
        // 2750 is refused.
        QTest::newRow("27 within") << 10000LL << 2690LL << 2700;
        QTest::newRow("27 high edge") << 10000LL << 2749LL << 2700;
        QTest::newRow("past 27 band") << 10000LL << 2750LL << -1;
        QTest::newRow("below 27 band") << 10000LL << 2600LL << -1;
        QTest::newRow("18") << 10000LL << 1800LL << 1800;
        // 17 x 10000 / 333 = 510.5, cut to 510, which lies in the band of 5 %.
        QTest::newRow("5 rounded VAT") << 333LL << 17LL << 500;
        // Both amounts are negative, so the quotient is positive and the credit note gets the same
        // rate as an invoice.
        QTest::newRow("credit note") << -10000LL << -2700LL << 2700;
        QTest::newRow("mixed rates") << 10000LL << 2200LL << -1;
        QTest::newRow("no VAT") << 10000LL << 0LL << 0;
        // There is no quotient for net 0, so the division has to be avoided; the row gets the 0 %
        // rate whatever its VAT is.
        QTest::newRow("net 0 with VAT") << 0LL << 500LL << 0;
        // 1 forint short of the band: truncation, not rounding, decides.
        QTest::newRow("truncated below") << 3LL << 0LL << 0;
        // The amounts are beyond 32 bits, and the product 24,300,000,000 x 10,000 is larger still,
        // so the calculation needs 64-bit integers.
        QTest::newRow("huge amounts") << 90'000'000'000LL << 24'300'000'000LL << 2700;
    }
    void rateBands()
    {
        QFETCH(qint64, netto);
        QFETCH(qint64, afa);
        QFETCH(int, expected);
        const auto rate = invoices::AfaSzazalekDetektalas(ft(netto), ft(afa), invoices::ImportAfakulcsok(db()));
        // A refused rate is an empty optional. It becomes -1 because 0 is a valid result, the 0 %
        // rate.
        QCOMPARE(rate.value_or(-1), expected);
    }

    // Net 0 needs a 0 % rate: without one the row is refused.
    void netZeroNeedsZeroRate()
    {
        // Each entry is a key id with its rate. This list is made by hand since the one from the
        // database does hold a 0 % rate, as the net 0 case of rateBands() shows.
        const QList<ImportAfakulcs> without0{{1, 2700}, {3, 500}};
        QVERIFY(!invoices::AfaSzazalekDetektalas(ft(0), ft(0), without0));
        QVERIFY(!invoices::AfaSzazalekDetektalas(ft(0), ft(100), without0));
        // Reverse-charge and gross-up keys are never matched.
        const auto list = invoices::ImportAfakulcsok(db());
        for (const ImportAfakulcs& k : list) {
            QVERIFY(k.id != 6 && k.id != 7);
        }
    }

    // Every kind of faulty cell gets its log line; good rows pass.
    void readingLog()
    {
        // DB-1 is already stored before the reading. Row 9 brings it as db-1, so the duplicate
        // check has to look into the database and ignore case; row 3 repeats row 2 in the same way
        // within the sheet.
        db::exec(db(), u"insert into ugyfel (szlanev) values ('Régi Kft.')"_s);
        db::exec(db(),
                 u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod) "
                 "select 'K', id, 'DB-1', now(), now(), now(), 2 from ugyfel"_s);
        const QString path = m_dir.filePath(u"naplo.xlsx"_s);
        ImportSheet sheet(path);
        sheet.row(1, {u"Bizonylat"_s, u"Partner"_s});
        sheet.row(2, {u"K-001"_s, u"Vevő Kft."_s, u"átutalás"_s, day, day, day, 10000, 2700});
        sheet.row(3, {u"k-001"_s, u"Vevő Kft."_s, u"átutalás"_s, day, day, day, 10000, 2700});
        // This row is unusual in form but valid: a numeric invoice number, a line break in the
        // name, a capital in the payment method, and dates as text, as a serial number and as text
        // with spaces. 2690 on 10000 is in the 27 % band.
        sheet.row(4, {12345, u"Vevő\nKft."_s, u"Átutalás"_s, u"2024.03.15."_s, 45366, u"2024. 03. 16."_s, 10000, 2690});
        // Too long a number or name is cut and logged, but the row stays. 1000 x 10000 / 20000 =
        // 500 makes it a 5 % invoice.
        sheet.row(5, {QString(30, u'N'), QString(101, u'P'), u"készpénz"_s, day, day, day, 20000, 1000});
        sheet.row(6, {u"K-006"_s, u"Vevő Kft."_s, u"átutalás"_s, day, day, day, QVariant(), 100});
        sheet.row(
            7, {u"K-007"_s, QString(), u"csekk"_s, QDate(1979, 12, 31), u"tegnap"_s, QVariant(), u"abc"_s, u"12,5"_s});
        // All cells are good, but 2200 fits no band. The fault belongs to the whole row, so its
        // message names the row and no cell.
        sheet.row(8, {u"K-008"_s, u"Vevő Kft."_s, u"átutalás"_s, day, day, day, 10000, 2200});
        sheet.row(9, {u"db-1"_s, u"Vevő Kft."_s, u"átutalás"_s, day, day, day, 10000, 2700});
        // The rate is a clean 27 %, but the gross of 114,300,000,000 is over the limit and the row
        // is refused.
        sheet.row(10, {u"K-010"_s, u"Vevő Kft."_s, u"átutalás"_s, day, day, day, 90'000'000'000.0, 24'300'000'000.0});
        sheet.row(11, {u"K-011"_s, u"Vevő Kft."_s, u"átutalás"_s, day, day, day, 10000.4, 2699.5, u"x"_s});
        // Row 12 lies past the last row asked for and must leave no trace in the log or the
        // result.
        sheet.row(12, {u"K-012"_s, u"Sosem olvasott"_s, u"átutalás"_s, day, day, day, 1, 1});
        QVERIFY(sheet.close());

        const auto read = this->read(path, 2, 11);
        // The order is part of the check: rows from top to bottom, cells from left to right, then
        // the line that says the row was skipped. Row 7 shows that reading goes on after the first
        // fault, so a user sees the bad cells of a row together. Row 5 has no skip line, as a cut
        // cell is no error.
        const QStringList expected{
            u"Hibás cella (A3): már létező bizonylatszám!"_s,
            u"A táblázat 3. sora hiba miatt kihagyva!"_s,
            u"Csonkított cella (A5): 26 betűnél hosszabb bizonylatszám!"_s,
            u"Csonkított cella (B5): 100 betűnél hosszabb név!"_s,
            u"Hibás cella (G6): hiányzó/érvénytelen nettó végösszeg!"_s,
            u"A táblázat 6. sora hiba miatt kihagyva!"_s,
            u"Hibás cella (B7): hiányzó/érvénytelen név!"_s,
            u"Hibás cella (C7): törzsadatok között nem szereplő fizetési mód!"_s,
            u"Hibás cella (D7): hiányzó/érvénytelen számla kelte!"_s,
            u"Hibás cella (E7): hiányzó/érvénytelen teljesítés dátum!"_s,
            u"Hibás cella (F7): hiányzó/érvénytelen fizetési határidő!"_s,
            u"Hibás cella (G7): hiányzó/érvénytelen nettó végösszeg!"_s,
            u"A táblázat 7. sora hiba miatt kihagyva!"_s,
            u"Hibás sor (8): ismeretlen ÁFA kulcs vagy több kulcsos számla, mely automatikusan nem kontírozható!"_s,
            u"A táblázat 8. sora hiba miatt kihagyva!"_s,
            u"Hibás cella (A9): már létező bizonylatszám!"_s,
            u"A táblázat 9. sora hiba miatt kihagyva!"_s,
            u"Hibás sor (10): a bruttó végösszeg túl nagy!"_s,
            u"A táblázat 10. sora hiba miatt kihagyva!"_s,
        };
        QCOMPARE(read.naplo, expected);
        // Rows 2, 4, 5 and 11 are left, in sheet order.
        QCOMPARE(read.sorok.size(), 4);

        const ImportSzamla& a = read.sorok[0];
        // sor keeps the row number of the sheet, not the position in the list.
        QCOMPARE(a.sor, 2);
        QCOMPARE(a.bizonylatszam, u"K-001"_s);
        QCOMPARE(a.fizmodkod, 2);
        QCOMPARE(a.brutto, ft(12700));
        QCOMPARE(a.afaszazalek, 2700);
        QVERIFY(!a.penzforgalmi);

        // A number where text is wanted, a line break, the three date forms, a rate in its band.
        const ImportSzamla& b = read.sorok[1];
        // The number comes through without a decimal part, and the line break in the name has
        // become a space.
        QCOMPARE(b.bizonylatszam, u"12345"_s);
        QCOMPARE(b.szlanev, u"Vevő Kft."_s);
        QCOMPARE(b.kelt, day);
        QCOMPARE(b.teljesites, day);
        QCOMPARE(b.esedekesseg, day.addDays(1));
        QCOMPARE(b.afaszazalek, 2700);

        QCOMPARE(read.sorok[2].bizonylatszam.size(), 26);
        QCOMPARE(read.sorok[2].szlanev.size(), 100);
        QCOMPARE(read.sorok[2].afaszazalek, 500);

        // Amounts round half away from zero to whole forints; any text in the cash column counts.
        const ImportSzamla& d = read.sorok[3];
        // 10000.4 goes down to 10000 and 2699.5 up to 2700. The rounded amounts give exactly 27 %.
        QCOMPARE(d.netto, ft(10000));
        QCOMPARE(d.afa, ft(2700));
        QVERIFY(d.penzforgalmi);
    }

    void emptyRanges()
    {
        const QString path = m_dir.filePath(u"ures.xlsx"_s);
        ImportSheet sheet(path);
        sheet.row(2, {u"K-1"_s, u"Vevő Kft."_s, u"átutalás"_s, day, day, day, 10000, 2700});
        QVERIFY(sheet.close());
        // Last before first, and rows past the used range.
        QVERIFY(read(path, 5, 2).sorok.isEmpty());
        // Rows 40 to 45 are six rows. Each brings eight cell messages and one skip line, 54 in
        // all; the cash column may be empty and adds none.
        const auto past = read(path, 40, 45);
        QVERIFY(past.sorok.isEmpty());
        // Every empty row is faulty in its eight cells and dropped.
        QCOMPARE(past.naplo.size(), 6 * 9);
        QCOMPARE(past.naplo.last(), u"A táblázat 45. sora hiba miatt kihagyva!"_s);
    }

    // The .xls file of the committed fixtures reads through the same rules.
    void xlsSheet()
    {
        const QString path = QDir(testserver::sourceDir()).filePath(u"tests/data/spreadsheet/szamlak.xls"_s);
        const auto read = this->read(path, 2, 3);
        QVERIFY2(read.naplo.isEmpty(), qPrintable(read.naplo.join(u'\n')));
        QCOMPARE(read.sorok.size(), 2);
        QCOMPARE(read.sorok[0].bizonylatszam, u"XLS-001"_s);
        QCOMPARE(read.sorok[0].esedekesseg, QDate(2024, 3, 9));
        QCOMPARE(read.sorok[1].fizmodkod, 1);
        QCOMPARE(read.sorok[1].afaszazalek, 500);
    }

    // Remembered titles, a deleted one forgotten, and the checks of a title's VAT key.
    void titles()
    {
        // The rates are set by hand and out of order, with 27 % twice, to show the grouping and
        // the sorting without a sheet.
        QList<ImportSzamla> rows(3);
        rows[0].afaszazalek = 500;
        rows[1].afaszazalek = 2700;
        rows[2].afaszazalek = 2700;
        const int gone = newTitle(u"Törlendő"_s, 1);
        // A remembered title is a company setting named after its rate, with the id of the title
        // as text. The one for 5 % points to a title that is deleted before it is looked up.
        QVERIFY(common::CegBeallitasIr(db(), u"SZLAIMPAFA_2700"_s, QString::number(m_title27)));
        QVERIFY(common::CegBeallitasIr(db(), u"SZLAIMPAFA_500"_s, QString::number(gone)));
        db::exec(db(), u"delete from jogcimek where id = ?"_s, {gone});

        QList<KulcsBontas> bontas = invoices::AfakulcsokDetektalasa(db(), rows);
        // Three rows give two groups, the higher rate first. The deleted title comes back as 0,
        // which means not chosen yet.
        QCOMPARE(bontas.size(), 2);
        QCOMPARE(bontas[0].afaszazalek, 2700);
        QCOMPARE(bontas[0].jogcimkod, m_title27);
        QCOMPARE(bontas[0].jogcimNev, u"Import árbevétel 27%"_s);
        QCOMPARE(bontas[1].afaszazalek, 500);
        QCOMPARE(bontas[1].jogcimkod, 0);

        // One group without a title is enough to stop the check, though the 27 % group is already
        // filled.
        QCOMPARE(invoices::AfaszazalekEllenorzesOk(db(), bontas, rows).value_or(QString()),
                 u"Töltse ki a táblázatban a Jogcím oszlopot az adott sorra duplán kattintva!"_s);
        // A 27 % title for the 5 % rate, a title without key, a title deleted since.
        bontas[1].jogcimkod = m_title27;
        QCOMPARE(invoices::AfaszazalekEllenorzesOk(db(), bontas, rows).value_or(QString()),
                 u"A kiválasztott jogcím ÁFA kulcsa nem megfelelő!"_s);
        // A title without a key suits just the 0 % rate, so it fails here for 5 %.
        bontas[1].jogcimkod = m_title0;
        QCOMPARE(invoices::AfaszazalekEllenorzesOk(db(), bontas, rows).value_or(QString()),
                 u"A kiválasztott jogcím ÁFA kulcsa nem megfelelő!"_s);
        // No VAT key has the id 99. The title itself exists, so the message speaks of the key and
        // not of the title.
        const int orphan = newTitle(u"Kulcs nélküli kulcs"_s, 99);
        bontas[1].jogcimkod = orphan;
        QCOMPARE(invoices::AfaszazalekEllenorzesOk(db(), bontas, rows).value_or(QString()),
                 u"A jogcímhez rendelt ÁFA kulcs nem található!"_s);
        bontas[1].jogcimkod = 987654;
        QCOMPARE(invoices::AfaszazalekEllenorzesOk(db(), bontas, rows).value_or(QString()),
                 u"A kiválasztott jogcímet egy másik felhasználó törölte a rendszerből!"_s);
        // With both groups right, the check copies title and key to the rows by rate: row 0 gets
        // the 5 % pair, row 2 the 27 % pair.
        bontas[1].jogcimkod = m_title5;
        QCOMPARE(invoices::AfaszazalekEllenorzesOk(db(), bontas, rows), std::nullopt);
        QCOMPARE(rows[0].jogcimkod, m_title5);
        QCOMPARE(rows[0].afakod, 3);
        QCOMPARE(rows[2].jogcimkod, m_title27);
        QCOMPARE(rows[2].afakod, 1);

        // A 0 % rate takes a title without key or with a 0 % key.
        QList<ImportSzamla> zero(1);
        // A default group and a default row carry the same rate, so the title set here reaches
        // zero[0].
        QList<KulcsBontas> zb{KulcsBontas{}};
        zb[0].jogcimkod = m_title0;
        QCOMPARE(invoices::AfaszazalekEllenorzesOk(db(), zb, zero), std::nullopt);
        zb[0].jogcimkod = newTitle(u"Mentes"_s, 4);
        QCOMPARE(invoices::AfaszazalekEllenorzesOk(db(), zb, zero), std::nullopt);
        QCOMPARE(zero[0].afakod, 4);
    }

    // The save: partners created or widened, rounding lines, settlements, all in one go.
    void commit()
    {
        // A pure supplier with buildno 4. An invoice to it must widen its type, and the buildno
        // shows whether that happened exactly once.
        const int supplier = db::scalar(db(),
                                        u"insert into ugyfel (szlanev, tipus, buildno) values ('Szállító Bt.', 'S', 4) "
                                        "returning id"_s)
                                 .toInt();
        QVERIFY(common::CegBeallitasIr(db(), u"Pénztár kerekítés módja"_s, u"AUTOMATIKUS"_s));
        QList<KulcsBontas> bontas;
        // The second row is the rounding case: 789 + 213 = 1002 in cash, and 213 x 10000 / 789 is
        // cut to 2699, still in the 27 % band. Rows one and three repeat partner names in another
        // case, so matching names has to ignore case.
        QList<ImportSzamla> rows = checkedRows(
            u"mentes.xlsx"_s,
            {{u"K-2"_s, u"szállító bt."_s, u"átutalás"_s, day, day, day.addDays(8), 10000, 2700},
             {u"K-1"_s, u"Új Vevő"_s, u"készpénz"_s, day.addDays(-1), day.addDays(-1), day.addDays(-1), 789, 213},
             {u"K-3"_s, u"új vevő"_s, u"átutalás"_s, day, day, day, 20000, 1000, u"igen"_s}},
            &bontas);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].bizonylatszam, u"K-1"_s); // the preview's order: date of issue first

        const auto result = invoices::ImportalasVeglegesitese(db(), rows, bontas);
        QVERIFY2(result.sikeres, qPrintable(result.hiba));
        QCOMPARE(result.szamlaIdk.size(), 3);
        // The two bank transfers are not settled by the import and are not listed here either; the
        // list is for settlements that were tried and failed.
        QVERIFY2(result.kiegyenlitetlen.isEmpty(), qPrintable(result.kiegyenlitetlen.join(u',')));
        QCOMPARE(invoices::SzamlaImportZaroUzenet(result), u"A számlák beemelése befejeződött!"_s);

        // The supplier became customer and supplier; one new customer for both spellings.
        QCOMPARE(companyfixture::lines(db(), u"select tipus, buildno from ugyfel where id = %1"_s.arg(supplier)),
                 QStringList{u"NULL|5"_s});
        // K-1 and K-3 spell the name differently but share one new partner, of type V since it was
        // made from an invoice.
        QCOMPARE(count(u"select count(*) from ugyfel where szlanev = 'Új Vevő' and tipus = 'V'"_s), 1);
        QCOMPARE(count(u"select count(*) from ugyfel"_s), 2);

        // Cash: gross 1002 rounds to 1000 with a rounding line; the settlement posting made.
        QSqlQuery q = db::exec(db(),
                               u"select netto, mnetto, afa, brutto, afaesed, penzforgalmiafas, kiegyenlitve "
                               "from szamla where bizonylatszam = 'K-1'"_s);
        QVERIFY(q.next());
        // The rounding of -2 goes into the net amount: 789 - 2 = 787. The VAT stays 213, and 787 +
        // 213 gives the 1000 that is paid and settled.
        QCOMPARE(Money::fromDecimalText(q.value(0).toString()), ft(787));
        QCOMPARE(Money::fromDecimalText(q.value(1).toString()), ft(787));
        QCOMPARE(Money::fromDecimalText(q.value(2).toString()), ft(213));
        QCOMPARE(Money::fromDecimalText(q.value(3).toString()), ft(1000));
        QCOMPARE(q.value(4).toDate(), day.addDays(-1));
        QCOMPARE(Money::fromDecimalText(q.value(6).toString()), ft(1000));
        // The invoice line keeps the amounts of the sheet. The rounding is a second line of -2
        // under its own title and without VAT, so the lines add up to the head: 1002 - 2 = 1000.
        QCOMPARE(companyfixture::lines(db(),
                                       u"select t.jogcimkod, t.oszlopid, t.afakod, t.netto::int, t.afa::int, "
                                       "t.brutto::int from szamlatetel t join szamla s on s.id = t.fejid "
                                       "where s.bizonylatszam = 'K-1' order by t.id"_s),
                 (QStringList{u"%1|1|1|789|213|1002"_s.arg(m_title27), u"1|2|0|-2|0|-2"_s}));
        QCOMPARE(count(u"select count(*) from konyveles k join szamla s on s.id = k.szamlaid "
                       "where s.bizonylatszam = 'K-1'"_s),
                 1);
        // Bank transfer settles by hand; cash accounting has no VAT date.
        QCOMPARE(count(u"select count(*) from konyveles"_s), 1);
        QVERIFY(db::scalar(db(), u"select afaesed from szamla where bizonylatszam = 'K-3'"_s).isNull());
        QCOMPARE(db::scalar(db(), u"select penzforgalmiafas from szamla where bizonylatszam = 'K-3'"_s).toString(),
                 u"T"_s);
    }

    // Another user's change between the title check and the save stores nothing.
    void otherUsersChangeRollsBackAll_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("title changed")
            << u"update jogcimek set buildno = buildno + 1 where id = %1"_s
            << u"Az importálást érintő jogcímet egy másik felhasználó időközben módosította!"_s;
        // The foreign invoice has partner 0, which lets the counts below tell it from imported
        // ones. It takes the number of the second sheet row, so K-1, which is good by itself, must
        // not be stored either.
        QTest::newRow("number taken") << u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, "
                                         "esedekesseg, fizmodkod) values ('K', 0, 'K-2', now(), now(), now(), 2)"_s
                                      << u"Már létező bizonylatszám!"_s;
        // Method 2 is the bank transfer used by K-2. The sheet was read while it still existed, so
        // the save has to look it up again.
        QTest::newRow("method gone") << u"delete from fizmod where id = 2"_s << u"Ismeretlen fizetési mód!"_s;
    }
    void otherUsersChangeRollsBackAll()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QList<KulcsBontas> bontas;
        QList<ImportSzamla> rows =
            checkedRows(u"masik.xlsx"_s,
                        {{u"K-1"_s, u"Első Kft."_s, u"készpénz"_s, day, day, day, 10000, 2700},
                         {u"K-2"_s, u"Második Kft."_s, u"átutalás"_s, day, day, day, 10000, 2700}},
                        &bontas);
        QCOMPARE(rows.size(), 2);
        // A second connection to the same database plays the other user, so the change is stored
        // outside the import's own connection.
        const QSqlDatabase other = m_f->database().connect(u"masik_felhasznalo"_s);
        // Two of the texts have no %1, and arg() would warn about them. init() does not restore
        // jogcimek or fizmod, which is why the end of the test puts them back.
        db::execText(other, change.contains(u"%1"_s) ? change.arg(m_title27) : change);

        const auto result = invoices::ImportalasVeglegesitese(db(), rows, bontas);
        QVERIFY(!result.sikeres);
        // The reason comes first, then the general failure text on a new line.
        QCOMPARE(result.hiba, message + u"\n"_s + invoices::SzamlaImportHiba);
        // Partners are counted too, because the import creates them along with the invoices and
        // they must go with the rest.
        QCOMPARE(count(u"select count(*) from ugyfel"_s), 0);
        QCOMPARE(count(u"select count(*) from szamla where ugyfelid <> 0"_s), 0);
        QCOMPARE(count(u"select count(*) from szamlatetel"_s), 0);
        QCOMPARE(count(u"select count(*) from konyveles"_s), 0);

        // Undo the other user's change for the next case.
        db::execText(
            other,
            u"update jogcimek set buildno = 0 where id = %1; delete from szamla where ugyfelid = 0; "
            "insert into fizmod (id, megnevezes, alapertelmezett, esedekesseg) "
            "select 2, 'átutalás', 'T', 8 where not exists (select 1 from fizmod where id = 2)"_s.arg(m_title27));
    }

    // A settlement that cannot be made leaves its invoice stored and is named at the end.
    void unsettledInvoicesNamed()
    {
        QList<KulcsBontas> bontas;
        QList<ImportSzamla> rows = checkedRows(
            u"kiegy.xlsx"_s, {{u"KP-9"_s, u"Pénztáros Kft."_s, u"készpénz"_s, day, day, day, 1000, 270}}, &bontas);
        // The server refuses this invoice's settlement posting.
        db::execText(db(),
                     u"create function refuse_settlement() returns trigger language plpgsql as $$ begin "
                     "if new.bizonylatszam = 'KP-9' then raise exception 'no settlement'; end if; "
                     "return new; end $$; create trigger refuse_settlement before insert on konyveles "
                     "for each row execute function refuse_settlement()"_s);
        // In PostgreSQL an error spoils the running transaction. For the invoice to survive the
        // refused posting, the settlement has to be separated from the saving of the invoice.
        const auto result = invoices::ImportalasVeglegesitese(db(), rows, bontas);
        // Trigger and function go before the first check, so a failing check cannot leave them
        // behind. The trigger goes first because it depends on the function.
        db::execText(db(), u"drop trigger refuse_settlement on konyveles; drop function refuse_settlement()"_s);
        // The import counts as a success: the invoice is in, and its number in the list tells the
        // user what is left to settle by hand.
        QVERIFY(result.sikeres);
        QCOMPARE(result.kiegyenlitetlen, QStringList{u"KP-9"_s});
        QVERIFY(invoices::SzamlaImportZaroUzenet(result).contains(u"KP-9"_s));
        QCOMPARE(count(u"select count(*) from szamla where bizonylatszam = 'KP-9'"_s), 1);
    }

    // Whole numbers must come out without a decimal part, or an invoice number typed as 12345
    // would no longer match its text form. A fraction keeps a decimal point, not a comma.
    void cellReading_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 12345.0 << u"12345"_s;
        QTest::newRow("negative") << -7.0 << u"-7"_s;
        QTest::newRow("fraction") << 12.5 << u"12.5"_s;
    }
    void cellReading()
    {
        QFETCH(double, number);
        QFETCH(QString, text);
        spreadsheet::Cell c;
        c.kind = spreadsheet::Cell::Kind::Number;
        c.number = number;
        QCOMPARE(invoices::CellaSzoveg(c), text);
    }
    void cellDates()
    {
        using spreadsheet::Cell;
        using spreadsheet::DateOrigin;
        Cell serial;
        serial.kind = Cell::Kind::Number;
        serial.number = 45366.75; // a time of day is cut off
        QCOMPARE(invoices::CellaDatum(serial, DateOrigin::Excel1900), std::optional<QDate>(day));
        // The same day as above: the 1904 system starts 1462 days later, and 45366 - 1462 = 43904.
        // With the wrong origin a date would be off by about four years.
        serial.number = 43904;
        QCOMPARE(invoices::CellaDatum(serial, DateOrigin::Excel1904), std::optional<QDate>(day));
        serial.number = 29220; // 1979-12-31
        QCOMPARE(invoices::CellaDatum(serial, DateOrigin::Excel1900), std::nullopt);
        Cell text;
        text.kind = Cell::Kind::Text;
        // The day after the last one accepted: 2099-12-31 below passes, even with a line break at
        // its end.
        text.text = u"2100.01.01."_s;
        QCOMPARE(invoices::CellaDatum(text, DateOrigin::Excel1900), std::nullopt);
        text.text = u"2099.12.31.\n"_s;
        QCOMPARE(invoices::CellaDatum(text, DateOrigin::Excel1900), std::optional<QDate>(QDate(2099, 12, 31)));
        // An empty cell gives no date, and no day zero.
        QCOMPARE(invoices::CellaDatum(Cell{}, DateOrigin::Excel1900), std::nullopt);
    }

    void fileChecks()
    {
        // The result is the message for the user, and an empty one means that the file can be
        // imported. The cases go from no path through a missing file to one that is there but is
        // no workbook.
        QCOMPARE(invoices::ImportFajlEllenorzes(QString()),
                 u"Kérem, adja meg, hogy mely Excel fájl adatait szeretné beemelni!"_s);
        QCOMPARE(invoices::ImportFajlEllenorzes(m_dir.filePath(u"nincs.xls"_s)), u"A megadott fájl nem található!"_s);
        const QString junk = m_dir.filePath(u"szemet.xls"_s);
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("nem munkafüzet");
        // Closed before the check, so that the text is on disk when the file is opened again. The
        // .xls ending alone must not be enough.
        f.close();
        QVERIFY(invoices::ImportFajlEllenorzes(junk).contains(u"szemet.xls"_s));
        QCOMPARE(invoices::ImportFajlEllenorzes(
                     QDir(testserver::sourceDir()).filePath(u"tests/data/spreadsheet/szamlak.xls"_s)),
                 QString());
    }
};

// A core application is enough, as the tests open no window. The .moc include after it is needed
// because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestImportSzamla)
#include "tst_importszamla.moc"
