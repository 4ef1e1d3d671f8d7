/*
 * Drives the partner import against a real database in its two steps: a small workbook is written
 * to a temporary folder and read into rows with a log, then the rows are saved. The same column
 * map goes to both steps, so they agree on which fields the sheet supplies. The tests compare the
 * exact log texts, the rows kept and the table afterwards. One PartnerFixture serves the whole
 * run, and init() empties ugyfel before each test, so no test sees another's partners.
 */
#include "db/db.h"
#include "importpartner.h"
#include "importsheet.h"
#include "partnerfixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using invoices::PartnerBeemelesMod;

class TestImportPartner : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PartnerFixture> m_f;
    QTemporaryDir m_dir;

    QSqlDatabase db() const { return m_f->db(); }

    QString sheet(const QString& name, std::initializer_list<std::initializer_list<QVariant>> rows)
    {
        const QString path = m_dir.filePath(name);
        ImportSheet s(path);
        // Data starts in row 2, where read() starts too. The last row a test passes is therefore 1
        // plus its number of rows: four rows end at row 5.
        int r = 2;
        for (const auto& row : rows) {
            s.row(r++, row);
        }
        s.close();
        return path;
    }
    invoices::PartnerBeolvasas
    read(const QString& path, PartnerBeemelesMod mod, int last, const invoices::PartnerImportOszlopok& o)
    {
        const auto opened = spreadsheet::openWorkbook(path);
        // A workbook that does not open gives an empty result, which then fails the comparisons of
        // the log and the row count.
        if (!opened.workbook) {
            return {};
        }
        return invoices::PartnerTablazatBeolvasasa(db(), *opened.workbook, mod, 2, last, o);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_f = std::make_unique<PartnerFixture>();
        QVERIFY(m_f->checked());
    }
    void cleanupTestCase() { m_f.reset(); }
    void init() { db::execText(db(), u"delete from ugyfel"_s); }

    // Case does not matter, accented letters included, and the single letter v is enough for a
    // customer. Other text gives an empty type: vevo without its accent is not taken for vevő, and
    // Általános ends up the same as an empty cell.
    void types_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("tipus");
        QTest::newRow("vevő") << u"vevő"_s << u"V"_s;
        QTest::newRow("VEVŐ") << u"VEVŐ"_s << u"V"_s;
        QTest::newRow("v") << u"v"_s << u"V"_s;
        QTest::newRow("SZÁLLÍTÓ") << u"SZÁLLÍTÓ"_s << u"S"_s;
        QTest::newRow("szállító") << u"szállító"_s << u"S"_s;
        QTest::newRow("Általános") << u"Általános"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("vevo without accent") << u"vevo"_s << QString();
    }
    void types()
    {
        QFETCH(QString, cell);
        QFETCH(QString, tipus);
        QCOMPARE(invoices::PartnerTipusCellabol(cell), tipus);
    }

    // New partners: a name that exists is a warning and a second partner; cuts are logged.
    void newPartners()
    {
        const int old = m_f->addPartner(u"Kovács és Társa Kft."_s);
        const QString path =
            sheet(u"uj.xlsx"_s,
                  {{u"kovács és társa kft."_s, u"123456789012"_s, u"Győr"_s, u"vevő"_s, u"első sor\nmásodik sor"_s},
                   {u"Szállító Zrt."_s, 9021, u"Győr"_s, u"SZÁLLÍTÓ"_s},
                   {u"Általános Bt."_s, QVariant(), QVariant(), u"Általános"_s},
                   {QVariant(), u"1111"_s, u"Budapest"_s}});
        // Columns count from 1, so 1 is the A of the messages. A field not set here, such as
        // szlaorszag, is not mapped and ends as NULL in the new rows.
        invoices::PartnerImportOszlopok o;
        o.szlanev = 1;
        o.szlairsz = 2;
        o.szlavaros = 3;
        o.tipus = 4;
        o.megjegyzes = 5;
        const auto read = this->read(path, PartnerBeemelesMod::Uj, 5, o);
        QCOMPARE(read.naplo,
                 (QStringList{u"Lehetséges duplikáció (A2): már van ilyen nevű ügyfél!"_s,
                              u"Csonkított cella (B2): 10 betűnél hosszabb irányítószám!"_s,
                              u"Hibás cella (A5): hiányzó/érvénytelen megnevezés!"_s,
                              u"A táblázat 5. sora hiba miatt kihagyva!"_s}));
        // Row 2 stays in spite of its known name and its postal code, cut from 12 characters to
        // 10. Row 5 is lost for want of a name, which leaves rows 2, 3 and 4.
        QCOMPARE(read.sorok.size(), 3);
        QCOMPARE(invoices::PartnerImportalasVeglegesitese(db(), PartnerBeemelesMod::Uj, read.sorok, o), std::nullopt);

        // The imported name is stored in lower case, yet this count finds both partners, so the
        // comparison in the database ignores case.
        QCOMPARE(m_f->count(u"szlanev = 'Kovács és Társa Kft.'"_s), 2);
        QCOMPARE(companyfixture::lines(db(),
                                       u"select szlanev, szlaorszag, szlairsz, szlavaros, megjegyzes, tipus, "
                                       "rejtett, buildno from ugyfel where id <> %1 order by id"_s.arg(old)),
                 (QStringList{u"kovács és társa kft.|NULL|1234567890|Győr|első sor\nmásodik sor|V|NULL|0"_s,
                              u"Szállító Zrt.|NULL|9021|Győr|NULL|S|NULL|0"_s,
                              u"Általános Bt.|NULL|NULL|NULL|NULL|NULL|NULL|0"_s}));
    }

    // Update by code: only the mapped city changes; a code twice wins with its later row.
    void updateByCode()
    {
        const int a = m_f->addPartner(u"Alfa Kft."_s, u"11111111-2-41"_s);
        const int b = m_f->addPartner(u"Béta Bt."_s);
        const QString path = sheet(u"modosit.xlsx"_s,
                                   {{a, u"Szeged"_s},
                                    {b, u"Pécs"_s},
                                    {a, u"Debrecen"_s},
                                    {987654, u"Sehol"_s},
                                    {u"abc"_s, u"Sehol"_s},
                                    {QString::number(b), QString()}});
        invoices::PartnerImportOszlopok o;
        o.azonosito = 1;
        o.szlavaros = 2;
        const auto read = this->read(path, PartnerBeemelesMod::Modositas, 7, o);
        QCOMPARE(read.naplo,
                 (QStringList{u"Hibás cella (A5): nincs ilyen ügyfélkód a rendszerben!"_s,
                              u"A táblázat 5. sora hiba miatt kihagyva!"_s,
                              u"Hibás cella (A6): hiányzó/érvénytelen ügyfélkód!"_s,
                              u"A táblázat 6. sora hiba miatt kihagyva!"_s}));
        // Both rows of a and both rows of b are kept: the reading does not merge repeated codes
        // but leaves it to the save to apply them in order. The last row gives its code as text
        // and is accepted like a number.
        QCOMPARE(read.sorok.size(), 4);
        QCOMPARE(read.sorok[0].szlanev, u"Alfa Kft."_s); // the preview shows the stored name

        // A partner deleted after the reading is skipped without a message.
        const int c = m_f->addPartner(u"Gamma"_s);
        // The reading would refuse an unknown code, so this row is made by hand and its partner
        // deleted just before the save.
        auto rows = read.sorok;
        invoices::ImportPartner gone;
        gone.ugyfelid = c;
        gone.szlanev = u"Gamma"_s;
        gone.szlavaros = u"Sehol"_s;
        rows.append(gone);
        db::exec(db(), u"delete from ugyfel where id = ?"_s, {c});

        QCOMPARE(invoices::PartnerImportalasVeglegesitese(db(), PartnerBeemelesMod::Modositas, rows, o), std::nullopt);
        // buildno is 2 because a was updated twice, first to Szeged and then to Debrecen. Name,
        // postal code, street and tax number are still those of addPartner(), as the city is the
        // one field mapped besides the code.
        QCOMPARE(m_f->row(a), u"Alfa Kft.|NULL|1011|Debrecen|Fő utca 1.|11111111-2-41||NULL|NULL|2"_s);
        // A mapped cell left empty empties the datum.
        QCOMPARE(m_f->row(b), u"Béta Bt.|NULL|1011|NULL|Fő utca 1.|||NULL|NULL|2"_s);
    }

    // A failure stores nothing of the import.
    void failureStoresNothing()
    {
        invoices::PartnerImportOszlopok o;
        o.szlanev = 1;
        o.szlaorszag = 2;
        // These rows skip the reading and go straight to the save, so the error comes from the
        // database itself. The good row stands first, and the count of 0 below shows that it was
        // taken back too.
        QList<invoices::ImportPartner> rows(2);
        rows[0].szlanev = u"Jó Kft."_s;
        rows[1].szlanev = u"Rossz Kft."_s;
        rows[1].szlaorszag = QString(60, u'x'); // longer than the column takes
        db::execText(db(), u"alter table ugyfel add constraint orszag_hossz check (length(szlaorszag) <= 40)"_s);
        const auto failure = invoices::PartnerImportalasVeglegesitese(db(), PartnerBeemelesMod::Uj, rows, o);
        // The constraint is dropped before the checks: a failing QCOMPARE leaves the function at
        // once and would pass the constraint on to later tests.
        db::execText(db(), u"alter table ugyfel drop constraint orszag_hossz"_s);
        QCOMPARE(failure.value_or(QString()), u"Az adatok beemelése során hiba lépett fel, a művelet megszakítva!"_s);
        QCOMPARE(m_f->count(), 0);
        // An empty list is refused with its own message and does not count as a success with
        // nothing to do.
        QCOMPARE(invoices::PartnerImportalasVeglegesitese(db(), PartnerBeemelesMod::Uj, {}, o).value_or(QString()),
                 u"A táblázat egyetlen beemelhető sort sem tartalmaz!"_s);
    }
};

QTEST_GUILESS_MAIN(TestImportPartner)
#include "tst_importpartner.moc"
