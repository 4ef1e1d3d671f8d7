/*
 * Runs the ANYK export against a real test company: a test books invoices and settings, has
 * futtat() compute the period, then examines what comes out. That is either the field list in
 * memory, from AnykMezoLista, or the file written by ANYKImportFajlElkeszitese as IMP lines or as
 * XML, which is checked by the schema and parsed back. The order matters, since the export reads
 * what futtat() left in the database. The company and its books live for the whole run, while
 * init() resets the contents, the temporary folder and the 27 % rate between tests. The expected
 * values are mostly in thousands of forints, and in whole forints on the 2026 M sheets.
 */
#include "abevelonezetrules.h"
#include "anykimport.h"
#include "common/text.h"
#include "companyfixture.h"
#include "feladasfajl.h"
#include "feladasfixture.h"
#include "scriptedmessages.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

namespace {

// Fills the four basic fields and leaves the flags utbevallas and eva at their defaults;
// fieldList() sets those itself for the refund rows that need them.
AbevIdoszak idoszak(const QString& ev, const QString& gyakorisag, const QDate& tol, const QDate& ig)
{
    AbevIdoszak p;
    p.ev = ev;
    p.gyakorisag = gyakorisag;
    p.datumtol = tol;
    p.datumig = ig;
    return p;
}

// Flattens the list to "id=value" strings in list order, so comparing two results checks the
// sequence of the fields as well as their contents.
QStringList sorok(const MezoLista& l)
{
    QStringList out;
    for (const MezoSor& m : l.sorok) {
        out << m.azon + u'=' + m.ertek;
    }
    return out;
}

// Opens without text translation, so the \r\n pairs and the code page bytes reach the comparison
// unchanged. A file that cannot be opened gives the same empty result as an empty file.
QByteArray olvas(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first seven digits weighted by 9, 7, 3, 1, 9, 7, 3 add up to 144, and 10 - 4 gives the
// eighth digit, 6. The M sheets are expected to show just these eight digits, the reverse-charge
// sheets the whole number with its dashes.
const QString hazai = u"12345676-2-13"_s; // a Hungarian tax number with a valid check digit

} // namespace

// Two lifetimes meet in this fixture: m_company and m_k are made once for the run, m_dir and
// m_kulcs27 anew before every test function and data row. A test may therefore leave invoices and
// settings behind, but must not count on finding those of another.
class TestAnykImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these three by name: initTestCase() runs once at the start, init() before
    // every test function and again before every data row, cleanupTestCase() once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once per row.
    void fieldList_data();
    void fieldList();
    void returnLinesAndTheirTotals();
    void imp2016ByteForByte();
    void impValuesStayOnTheirLine();
    void mSheetThreshold_data();
    void mSheetThreshold();
    void fortyInvoicesOnTwoPages();
    void earlierSettledSupplierHasNoSheet();
    void chains_data();
    void chains();
    void advanceDeduction();
    void ratesAndTheCorrectionOf2026();
    void reverseChargeSheets();
    void escapingAndTheCodePage();
    void refusals_data();
    void refusals();

private:
    QSqlDatabase db() const { return m_company->db(); }
    // Dereferences m_k without a check, so it may be used only between initTestCase() and
    // cleanupTestCase().
    FeladasKonyvek& k() { return *m_k; }
    // Supplies the company and contact data that the expected lists repeat; tests change single
    // members of the copy they get.
    FeladasAdatok adatok(const AbevIdoszak& p) const
    {
        FeladasAdatok a;
        a.idoszak = p;
        a.cegnev = u"Minta Kft."_s;
        a.ugyintezo = u"Kiss Anna"_s;
        a.telefon = u"06-1-234-5678"_s;
        a.helyseg = u"Budapest"_s;
        // The date of signing is ten days after the end of the period: 2014-01-31 gives
        // 24008=20140210, and 2018-12-31 runs over into 20190110.
        a.kelte = p.datumig.addDays(10);
        return a;
    }
    // The XML of the period through a map made for the test, checked by the schema.
    QList<Nyomtatvany> xml(const FeladasAdatok& a, QByteArray* bytes = nullptr)
    {
        // The form name follows the year, so 2024 gives 2465A, and it names both the map and the
        // output file.
        const QString nyomtatvany = common::NyomtatvanyAzonosito(a.idoszak.ev, u"65A"_s);
        // The map has to exist before the export, which gets the same folder as its last argument.
        k().terkep(m_dir->path(), MezoTerkepNev(nyomtatvany), nyomtatvany, a.idoszak.ev);
        const QString path = m_dir->filePath(nyomtatvany + u".xml"_s);
        // Removes an earlier result of the same name, so that what is parsed below can only come
        // from this export.
        QFile::remove(path);
        ScriptedMessages msgs;
        if (!ANYKImportFajlElkeszitese(db(), a, path, u"XML"_s, m_dir->path())) {
            // value(0) gives an empty message when nothing was shown, so a silent failure does not
            // index past the end of the list.
            qWarning("%s", qPrintable(msgs.shown().value(0).text));
            return {};
        }
        // An empty text means that the schema accepts the file. Otherwise the errors go to the
        // test log and the caller gets an empty list, which is why callers check the size before
        // they use first() or at(1).
        const QString hibak = xmllintHibak(path, tesztAdat(u"evat/nyomtatvanyok.xsd"_s));
        if (!hibak.isEmpty()) {
            qWarning("%s", qPrintable(hibak));
            return {};
        }
        const QByteArray b = olvas(path);
        // The raw bytes are handed over only after both the export and the schema check succeeded;
        // on a failure the caller's array stays as it was.
        if (bytes) {
            *bytes = b;
        }
        return nyomtatvanyok(b);
    }
    // Title ids are looked up by year, so an invoice must use the id of the year whose return is
    // being made.
    int cim66(const QString& ev) { return k().jogcim(ev, u"66"_s); }

    // Declared before m_k because m_k works on this company's database; members are destroyed in
    // reverse order, so the books go first here too.
    std::unique_ptr<companyfixture::CheckedCompany> m_company;
    std::unique_ptr<FeladasKonyvek> m_k;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Id of the 27 % rate in the database, not the percentage; it is 0 until init() sets it.
    int m_kulcs27 = 0;
};

void TestAnykImport::initTestCase()
{
    m_company = std::make_unique<companyfixture::CheckedCompany>();
    ScriptedMessages msgs;
    // When this fails the function returns before m_k is made. Qt Test then skips the test
    // functions, so k() is not reached with a null pointer.
    QVERIFY(companyfixture::check(db(), false));
    m_k = std::make_unique<FeladasKonyvek>(db());
}

void TestAnykImport::init()
{
    // Has to come first, as the rate and the tax number below are set for the coming test. The
    // tests reuse invoice numbers such as K-1 and B-1, and the rows of fieldList() expect settings
    // of the row before to be gone: the second has no 23954 although the first sets
    // CEG_ADOAZONOSITO.
    k().torles();
    // Replacing the pointer destroys the previous QTemporaryDir, which deletes its folder, so maps
    // and output files do not carry over.
    m_dir = std::make_unique<QTemporaryDir>();
    m_kulcs27 = k().kulcs(u"27%"_s, 27);
    // The valid default. One row of refusals() overwrites it with seven digits, so it must be set
    // again before the next test.
    k().beallitas(u"CEG_ADOSZAM"_s, u"12345678-2-42"_s);
}

void TestAnykImport::cleanupTestCase()
{
    // The books go before the company whose database they use.
    m_k.reset();
    m_company.reset();
}

// A row gives the period, the settings to store as "key=value" and the complete expected list.
// Because the list is compared as a whole, a new field in the export means a change in each row
// whose period and settings bring it up.
void TestAnykImport::fieldList_data()
{
    QTest::addColumn<QString>("ev");
    QTest::addColumn<QString>("gyakorisag");
    QTest::addColumn<QStringList>("beallitasok");
    QTest::addColumn<QString>("visszaigenyles"); // "", "utolsó", "EVA" or "igen"
    QTest::addColumn<QStringList>("vart");

    // Common beginning of the refund settings. The space at the end belongs to the key: v +
    // "iban=1" stores 1 under "ÁFA bevallás visszaig. iban".
    const QString v = u"ÁFA bevallás visszaig. "_s;
    // Group 2 of the exemption gives both 3078=2 and 7662=X, and the EU number gives 3077=X. The
    // tax number loses its dashes, and address parts without a setting leave gaps in the ids, such
    // as 23969 between the street and the house number.
    QTest::newRow("1465A: seat abroad, postal address at home, exempt")
        << u"2014"_s << Havi
        << QStringList{u"CEG_EUADOSZAM=HU12345678"_s,
                       u"CEG_ADOAZONOSITO=8123456789"_s,
                       u"ÁFA bevallás adómentes csoport=2"_s,
                       u"CEG_ORSZAG=Ausztria"_s,
                       u"CEG_IRSZ=1010"_s,
                       u"CEG_VAROS=Wien"_s,
                       u"CEG_KOZTERULET=Ring"_s,
                       u"CEG_HAZSZAM=1"_s,
                       u"CEG_POSIRSZ=1111"_s,
                       u"CEG_POSVAROS=Budapest"_s,
                       u"CEG_POSKOZTERULET=Fő"_s,
                       u"CEG_POSKOZTERULETJELLEG=utca"_s,
                       u"CEG_POSAJTO=3"_s}
        << QString()
        << QStringList{u"23953=12345678242"_s,
                       u"23954=8123456789"_s,
                       u"3077=X"_s,
                       u"3078=2"_s,
                       u"7662=X"_s,
                       u"23963=Minta Kft."_s,
                       u"23964=X"_s,
                       u"23965=Ausztria"_s,
                       u"23966=1010"_s,
                       u"23967=Wien"_s,
                       u"23968=Ring"_s,
                       u"23970=1"_s,
                       u"23977=1111"_s,
                       u"23978=Budapest"_s,
                       u"23979=Fő"_s,
                       u"23980=utca"_s,
                       u"23985=3"_s,
                       u"23335=20140101"_s,
                       u"23336=20140131"_s,
                       u"23339=H"_s,
                       u"23986=Kiss Anna"_s,
                       u"23987=06-1-234-5678"_s,
                       u"24007=Budapest"_s,
                       u"24008=20140210"_s};
    // The same EU number as in the 2014 row yields no 3077 here, and the exemption yields 7662
    // without 3078. The contrast shows that these fields depend on the form of the year.
    QTest::newRow("1865A: no address, no EU flag, exempt only as 7662")
        << u"2018"_s << Eves << QStringList{u"CEG_EUADOSZAM=HU12345678"_s, u"ÁFA bevallás adómentes csoport=1"_s}
        << QString()
        << QStringList{u"23953=12345678242"_s,
                       u"7662=X"_s,
                       u"23963=Minta Kft."_s,
                       u"23335=20180101"_s,
                       u"23336=20181231"_s,
                       u"23339=E"_s,
                       u"23986=Kiss Anna"_s,
                       u"23987=06-1-234-5678"_s,
                       u"24007=Budapest"_s,
                       u"24008=20190110"_s};
    // Acting index 4 is marked in 29020, outside the run of ids that the loop below computes for 1
    // to 3. The adviser's tax number is written without dashes, 87654321-1-41 as 87654321141.
    QTest::newRow("2665A: customs id, adviser, legal representative")
        << u"2026"_s << Negyedeves
        << QStringList{u"CEG_VAMAZONOSITO=HU0012345678"_s,
                       u"ÁFA bevallás adótanácsadó=Tanácsadó Tibor"_s,
                       u"ÁFA bevallás adótanácsadó adószám=87654321-1-41"_s,
                       u"ÁFA bevallás adótanácsadó igazolvány=TA-123"_s,
                       u"ÁFA bevallás eljáró=4"_s,
                       u"ÁFA bevallás meghatalmazott=Nagy Péter"_s,
                       u"ÁFA bevallás meghatalmazott adóazonosító=8234567890"_s}
        << QString()
        << QStringList{u"23953=12345678242"_s,
                       u"28144=HU0012345678"_s,
                       u"23963=Minta Kft."_s,
                       u"23335=20260101"_s,
                       u"23336=20260331"_s,
                       u"23339=N"_s,
                       u"23986=Kiss Anna"_s,
                       u"23987=06-1-234-5678"_s,
                       u"24007=Budapest"_s,
                       u"24008=20260410"_s,
                       u"24009=Tanácsadó Tibor"_s,
                       u"24010=87654321141"_s,
                       u"24011=TA-123"_s,
                       u"29020=X"_s,
                       u"29021=Nagy Péter"_s,
                       u"29022=8234567890"_s};
    // Indexes 1, 2 and 3 map to 24012, 24013 and 24014, that is 24011 plus the index. No tax
    // identifier is set for the representative, so 29021 is expected without 29022.
    for (int eljaro = 1; eljaro <= 3; ++eljaro) {
        QTest::addRow("2565A: acting index %d", eljaro)
            << u"2025"_s << Havi
            << QStringList{u"ÁFA bevallás eljáró="_s + QString::number(eljaro),
                           u"ÁFA bevallás meghatalmazott=Nagy Péter"_s}
            << QString()
            << QStringList{u"23953=12345678242"_s,
                           u"23963=Minta Kft."_s,
                           u"23335=20250101"_s,
                           u"23336=20250131"_s,
                           u"23339=H"_s,
                           u"23986=Kiss Anna"_s,
                           u"23987=06-1-234-5678"_s,
                           u"24007=Budapest"_s,
                           u"24008=20250210"_s,
                           QString::number(24011 + eljaro) + u"=X"_s,
                           u"29021=Nagy Péter"_s};
    }
    // The representative is set just as in the 2025 rows, yet 29021 must not appear: the 2024 form
    // still has the acting index but not the representative.
    QTest::newRow("2465A: acting index 1, no representative fields")
        << u"2024"_s << Havi << QStringList{u"ÁFA bevallás eljáró=1"_s, u"ÁFA bevallás meghatalmazott=Nagy Péter"_s}
        << QString()
        << QStringList{u"23953=12345678242"_s,
                       u"23963=Minta Kft."_s,
                       u"23335=20240101"_s,
                       u"23336=20240131"_s,
                       u"23339=H"_s,
                       u"23986=Kiss Anna"_s,
                       u"23987=06-1-234-5678"_s,
                       u"24007=Budapest"_s,
                       u"24008=20240210"_s,
                       u"24012=X"_s};

    // The parts that the refund rows share. The lambda below captures them by reference, which
    // holds because it is called only inside this function.
    const QStringList fej = {u"23953=12345678242"_s, u"23963=Minta Kft."_s};
    const QStringList kozep = {u"23986=Kiss Anna"_s, u"23987=06-1-234-5678"_s, u"24007=Budapest"_s};
    // Puts a refund row together in the order of the export: head, period, contact, date, the code
    // of the refund in 24005, the fields of that way of payment, and the amount last. The codes
    // used are A for a domestic account, B for post, C for abroad, D for the final return and E
    // for EVA.
    auto refund = [&](const QString& ev,
                      const QString& gy,
                      const QString& ig,
                      const QString& kelt,
                      const QString& ok,
                      const QStringList& mezok) {
        // The monthly and quarterly names give their own first letter, H or N; the yearly one is
        // written out as E.
        const QString betu = gy == Eves ? u"E"_s : gy.left(1);
        return fej + QStringList{u"23335="_s + ev + u"0101"_s, u"23336="_s + ev + ig, u"23339="_s + betu} + kozep
               + QStringList{u"24008="_s + kelt, u"24005="_s + ok} + mezok + QStringList{u"8273=5"_s};
    };
    // The account number is split after its first eight digits: 12345678 goes to 23988 and the
    // other sixteen digits, without dashes, to 23989.
    QTest::newRow("refund to a domestic account with dashes")
        << u"2024"_s << Havi
        << QStringList{u"ÁFA bevallás visszautalás csoport=BELFOLDBANK"_s,
                       v + u"bankszla=12345678-12345678-12345678"_s,
                       v + u"bank=OTP Bank"_s}
        << u"igen"_s
        << refund(u"2024"_s,
                  Havi,
                  u"0131"_s,
                  u"20240210"_s,
                  u"A"_s,
                  {u"23988=12345678"_s, u"23989=1234567812345678"_s, u"23990=OTP Bank"_s});
    // Without a refund group setting the code is still A, so the domestic account is the default.
    // No bank name is set, and 23990 is left out rather than written empty.
    QTest::newRow("refund to a domestic account of 24 digits")
        << u"2024"_s << Havi << QStringList{v + u"bankszla=123456781234567812345678"_s} << u"igen"_s
        << refund(
               u"2024"_s, Havi, u"0131"_s, u"20240210"_s, u"A"_s, {u"23988=12345678"_s, u"23989=1234567812345678"_s});
    // The postal way has fields of its own, 23991 to 23993, and none of the account fields.
    QTest::newRow("refund by post, quarterly") << u"2024"_s << Negyedeves
                                               << QStringList{u"ÁFA bevallás visszautalás csoport=POSTAI"_s,
                                                              v + u"irsz=1111"_s,
                                                              v + u"város=Budapest"_s,
                                                              v + u"cím=Fő utca 1."_s}
                                               << u"igen"_s
                                               << refund(u"2024"_s,
                                                         Negyedeves,
                                                         u"0331"_s,
                                                         u"20240410"_s,
                                                         u"B"_s,
                                                         {u"23991=1111"_s, u"23992=Budapest"_s, u"23993=Fő utca 1."_s});
    // The iban setting is a switch: 1 turns into 23995=X, while the account number itself comes
    // from its own setting and goes to 23997.
    QTest::newRow("refund abroad, yearly") << u"2024"_s << Eves
                                           << QStringList{u"ÁFA bevallás visszautalás csoport=KULFOLDBANK"_s,
                                                          v + u"külf. tulaj=Hans Huber"_s,
                                                          v + u"iban=1"_s,
                                                          v + u"swift=DEUTDEFF"_s,
                                                          v + u"külf. bankszla=DE89370400440532013000"_s,
                                                          v + u"országkód=DE"_s,
                                                          v + u"devizanem=EUR"_s,
                                                          v + u"külf. bank=Deutsche Bank"_s,
                                                          v + u"külf. bank cím=Frankfurt"_s}
                                           << u"igen"_s
                                           << refund(u"2024"_s,
                                                     Eves,
                                                     u"1231"_s,
                                                     u"20250110"_s,
                                                     u"C"_s,
                                                     {u"23994=Hans Huber"_s,
                                                      u"23995=X"_s,
                                                      u"23996=DEUTDEFF"_s,
                                                      u"23997=DE89370400440532013000"_s,
                                                      u"23998=DE"_s,
                                                      u"23999=EUR"_s,
                                                      u"24000=Deutsche Bank"_s,
                                                      u"24001=Frankfurt"_s});
    // Code D comes from the flag of the period, not from a setting, and brings no payment fields
    // with it.
    QTest::newRow("refund in the final return") << u"2024"_s << Havi << QStringList{} << u"utolsó"_s
                                                << refund(u"2024"_s, Havi, u"0131"_s, u"20240210"_s, u"D"_s, {});
    // Code E likewise comes from a flag of the period. The signing date falls in the next year,
    // 20170110, while the form stays that of 2016.
    QTest::newRow("refund when choosing EVA (2016)") << u"2016"_s << Eves << QStringList{} << u"EVA"_s
                                                     << refund(u"2016"_s, Eves, u"1231"_s, u"20170110"_s, u"E"_s, {});
}

// Checks the list before it is written to a file, so a failure here points to the choice and order
// of the fields and not to the file formats.
void TestAnykImport::fieldList()
{
    QFETCH(QString, ev);
    QFETCH(QString, gyakorisag);
    QFETCH(QStringList, beallitasok);
    QFETCH(QString, visszaigenyles);
    QFETCH(QStringList, vart);

    for (const QString& b : beallitasok) {
        // Splits at the first equals sign only: the second call takes everything after it, so a
        // value may itself contain one.
        k().beallitas(b.section(u'=', 0, 0), b.section(u'=', 1));
    }
    const int y = ev.toInt();
    const QDate tol(y, 1, 1);
    // The period starts on 1 January in every row, so only its last day depends on the frequency:
    // 31 January, 31 March or 31 December.
    const QDate ig = gyakorisag == Havi         ? QDate(y, 1, 31)
                     : gyakorisag == Negyedeves ? QDate(y, 3, 31)
                                                : QDate(y, 12, 31);
    AbevIdoszak p = idoszak(ev, gyakorisag, tol, ig);
    // For "igen" both flags stay false, and the way of payment then has to come from the stored
    // settings.
    p.utbevallas = visszaigenyles == u"utolsó"_s;
    p.eva = visszaigenyles == u"EVA"_s;
    if (visszaigenyles.isEmpty()) {
        // No invoice is booked in this test, so the list consists of header fields, plus the
        // refund fields in the rows that take the other branch.
        k().futtat(ev, tol, ig);
    } else {
        // A carried claim of 5 thousand that the user asks back.
        QCOMPARE(k().futtat(ev, tol, ig, 5), 5);
        // Comes after futtat(), which has just reported the 5 thousand. The rows that skip this
        // branch expect neither 24005 nor 8273.
        Visszaigenyles(db(), 5);
    }
    const MezoLista l = AnykMezoLista(db(), adatok(p));
    // The form name is the last two digits of the year and 65A, for example 1465A for 2014.
    QCOMPARE(l.nyomtatvany, ev.mid(2) + u"65A"_s);
    QCOMPARE(sorok(l), vart);
}

void TestAnykImport::returnLinesAndTheirTotals()
{
    // 2026: a sale, a base without tax, two farmers' invoices behind the 7 % premium, a
    // deduction correction and a reverse-charge purchase.
    const QDate tol(2026, 1, 1);
    const QDate ig(2026, 1, 31);
    const QDate nap(2026, 1, 15);
    const int vevo = k().partner(u"Vevő Kft."_s, hazai);
    const int szallito = k().partner(u"Szállító Kft."_s, u"23456785-2-41"_s);
    const int eladas = k().szamla2(u"K"_s, vevo, u"K-1"_s, nap);
    // 1 000 000 and 270 000 forints appear below in thousands, as 24062=1000 and 24063=270.
    k().szamlaSor(eladas, k().jogcim(u"2026"_s, u"07"_s), m_kulcs27, u"1000000"_s, u"270000"_s);
    const int otszazalek = k().kulcs(u"5%"_s, 5);
    const int alap = k().szamla2(u"K"_s, vevo, u"K-2"_s, nap);
    // A base of 10 000 with no tax must still give both lines, 24058=10 and 24059=0, so a zero is
    // written when its pair has a value.
    k().szamlaSor(alap, k().jogcim(u"2026"_s, u"05"_s), otszazalek, u"10000"_s, u"0"_s);
    const int felar = k().kulcs(u"7% felár"_s, 7);
    const int cimFelar = k().jogcim(u"2026"_s, u"72"_s);
    // Two invoices rather than one, because 8869 counts them: 2 pieces, with 2 x 100 000 as
    // 7979=200 and 2 x 7 000 as 7980=14.
    for (const char* szam : {"F-1", "F-2"}) {
        const int f = k().szamla2(u"B"_s, szallito, QString::fromLatin1(szam), nap);
        k().szamlaSor(f, cimFelar, felar, u"100000"_s, u"7000"_s);
    }
    const int korr = k().szamla2(u"K"_s, vevo, u"K-3"_s, nap);
    // 4 000 and 1 080 give 24105=4 and 24106=1, the tax rounded to thousands. A line under this
    // title also makes the list ask for the correction field 29027.
    k().szamlaSor(korr, k().jogcim(u"2026"_s, u"31"_s), m_kulcs27, u"4000"_s, u"1080"_s);
    const int ford = k().kulcs(u"FAD 27%"_s, 27, true);
    const int fad = k().szamla2(u"B"_s, szallito, u"FAD-1"_s, nap);
    // The supplier's invoice carries no tax, so the 54 has to be computed: 27 % of 200 000 is 54
    // 000. It is expected on the payable side, on the deductible side and in the total, 29025.
    k().szamlaSor(fad, k().jogcim(u"2026"_s, u"101a"_s), ford, u"200000"_s, u"0"_s, {}, u"7217"_s, 10);
    k().forditottAfaesed(fad, nap);
    k().futtat(u"2026"_s, tol, ig);

    const MezoLista l = AnykMezoLista(db(), adatok(idoszak(u"2026"_s, Havi, tol, ig)));
    // The flag goes with the marker text that stands in 29027 in the list. The list does not yet
    // know the amount; the XML export puts a number in its place, as the end of this test shows.
    QVERIFY(l.levonasKorrekcio);
    const QStringList s = sorok(l);
    // Looks for single lines instead of comparing the whole list, so header fields may change
    // without touching this test. The message prints the full list when a line is not found.
    for (const QString& line : {u"24058=10"_s,
                                u"24059=0"_s,
                                u"24062=1000"_s,
                                u"24063=270"_s,
                                u"24105=4"_s,
                                u"24106=1"_s,
                                u"29027=*KTGYUJTKELL_LEVAFAMINKORREKCIO*"_s,
                                u"7979=200"_s,
                                u"7980=14"_s,
                                u"8869=2"_s,
                                u"25716=200"_s,
                                u"25717=54"_s,
                                u"17123=200"_s,
                                u"17124=54"_s,
                                u"29025=54"_s}) {
        QVERIFY2(s.contains(line), qPrintable(line + u" not in "_s + s.join(u' ')));
    }
    // The totals line of the reverse-charge VAT comes last.
    QCOMPARE(s.last(), u"29025=54"_s);
    // The order follows the form and not the booking: K-2 with 24058 was entered after K-1 with
    // 24062.
    QVERIFY(s.indexOf(u"24058=10"_s) < s.indexOf(u"24062=1000"_s));

    // The XML: every field through the map, the correction with nothing to correct is 0.
    const QList<Nyomtatvany> f = xml(adatok(idoszak(u"2026"_s, Havi, tol, ig)));
    // Guards first() below, since xml() returns an empty list on a failure.
    QVERIFY(!f.isEmpty());
    QCOMPARE(f.first().azonosito, u"2665A"_s);
    // In the XML the field ids of the list have a T in front, so 24062 is looked up as T24062.
    QCOMPARE(f.first().mezo(u"T24062"_s), u"1000"_s);
    QCOMPARE(f.first().mezo(u"T29027"_s), u"0"_s);
    QCOMPARE(f.first().mezo(u"T29025"_s), u"54"_s);
}

// Fixes the line format to the byte: the four header lines, the \r\n endings, the order and the
// code page.
void TestAnykImport::imp2016ByteForByte()
{
    k().beallitas(u"CEG_ADOAZONOSITO"_s, u"8123456789"_s);
    const QDate tol(2016, 1, 1);
    const QDate ig(2016, 3, 31);
    const int vevo = k().partner(u"Vevő Kft."_s, hazai);
    const int sz = k().szamla2(u"K"_s, vevo, u"K-1"_s, QDate(2016, 2, 1));
    k().szamlaSor(sz, k().jogcim(u"2016"_s, u"07"_s), m_kulcs27, u"1000000"_s, u"270000"_s);
    k().futtat(u"2016"_s, tol, ig);
    FeladasAdatok a = adatok(idoszak(u"2016"_s, Negyedeves, tol, ig));
    // An empty phone number must drop the 23987 line altogether, which also lowers the line count
    // in the header.
    a.telefon.clear();
    // The ő is there to test the code page: Windows-1250 has it as the byte F5, while Latin-1 has
    // no ő.
    a.helyseg = u"Győr"_s;
    a.kelte = QDate(2016, 4, 12);
    const QString path = m_dir->filePath(u"MintaKft.imp"_s);
    ScriptedMessages msgs;
    QVERIFY(ANYKImportFajlElkeszitese(db(), a, path, u"IMP"_s, m_dir->path()));
    QVERIFY(msgs.shown().isEmpty());
    // The count of 15 includes the header itself: 4 lines starting with a dollar sign and 11 field
    // lines. Adding a field to the expected text means raising this number too.
    QCOMPARE(olvas(path),
             QByteArray("$ny_azon=1665A\r\n"
                        "$sorok_sz\xe1ma=15\r\n"
                        "$d_lapok_sz\xe1ma=0\r\n"
                        "$info=\r\n"
                        "23953=12345678242\r\n"
                        "23954=8123456789\r\n"
                        "23963=Minta Kft.\r\n"
                        "23335=20160101\r\n"
                        "23336=20160331\r\n"
                        "23339=N\r\n"
                        "23986=Kiss Anna\r\n"
                        "24007=Gy\xf5r\r\n"
                        "24008=20160412\r\n"
                        "24062=1000\r\n"
                        "24063=270\r\n"));
}

// The format has one field per line, so a line break inside a value would start a line that reads
// like another field. The export is expected to turn a break into a space, and \r\n together into
// a single one.
void TestAnykImport::impValuesStayOnTheirLine()
{
    const QDate tol(2017, 1, 1);
    const QDate ig(2017, 1, 31);
    k().futtat(u"2017"_s, tol, ig);
    FeladasAdatok a = adatok(idoszak(u"2017"_s, Havi, tol, ig));
    // The text after the break has the form of a real field line, with the id that
    // fieldList_data() expects for the adviser's tax number.
    a.ugyintezo = u"Kiss Anna\r\n24010=12345678"_s;
    a.cegnev = u"Minta\nKft."_s;
    const QString path = m_dir->filePath(u"x.imp"_s);
    ScriptedMessages msgs;
    QVERIFY(ANYKImportFajlElkeszitese(db(), a, path, u"IMP"_s, m_dir->path()));
    // Splitting at \n leaves the \r at the end of each piece, which is why the expected lines
    // below end in it.
    const QList<QByteArray> lines = olvas(path).split('\n');
    QVERIFY(lines.contains("23986=Kiss Anna 24010=12345678\r"));
    QVERIFY(lines.contains("23963=Minta Kft.\r"));
    // The text may stay inside the value of 23986, but must not stand at the beginning of a line.
    for (const QByteArray& line : lines) {
        QVERIFY(!line.startsWith("24010="));
    }
}

// Pairs of amounts on the two sides of the limit. With a positive limit the amount equal to it is
// listed, so 100 000 is in and 99 999 is out; with a limit of 0 the tax has to be above it, so 0
// is out and 1 is in.
void TestAnykImport::mSheetThreshold_data()
{
    QTest::addColumn<QString>("gyakorisag");
    QTest::addColumn<QDate>("tol");
    QTest::addColumn<QDate>("ig");
    QTest::addColumn<QStringList>("afa"); // the VAT of one invoice each, dated in the period
    QTest::addColumn<int>("kuszob");
    QTest::addColumn<QStringList>("mLapon");

    // A period covering the whole year keeps the limit of 100 000, although July 2020 taken alone
    // has 0.
    QTest::newRow("2020 as a whole: 100 000")
        << Eves << QDate(2020, 1, 1) << QDate(2020, 12, 31) << QStringList{u"99999"_s, u"100000"_s} << 100000
        << QStringList{u"SZ-100000"_s};
    QTest::newRow("July 2020: any VAT above 0") << Havi << QDate(2020, 7, 1) << QDate(2020, 7, 31)
                                                << QStringList{u"0"_s, u"1"_s} << 0 << QStringList{u"SZ-1"_s};
    QTest::newRow("June 2020: 100 000") << Havi << QDate(2020, 6, 1) << QDate(2020, 6, 30)
                                        << QStringList{u"99999"_s, u"100000"_s} << 100000
                                        << QStringList{u"SZ-100000"_s};
    QTest::newRow("June 2018: 1 000 000")
        << Havi << QDate(2018, 6, 1) << QDate(2018, 6, 30) << QStringList{u"999999"_s, u"1000000"_s} << 1000000
        << QStringList{u"SZ-1000000"_s};
}

void TestAnykImport::mSheetThreshold()
{
    QFETCH(QString, gyakorisag);
    QFETCH(QDate, tol);
    QFETCH(QDate, ig);
    QFETCH(QStringList, afa);
    QFETCH(int, kuszob);
    QFETCH(QStringList, mLapon);

    const QString ev = QString::number(tol.year());
    // Checks the rule by itself first, so a wrong limit can be told apart from a wrong use of it
    // on the sheet.
    QCOMPARE(MSzamlaKuszob(tol, ig), kuszob);
    const int szallito = k().partner(u"Szállító Kft."_s, hazai);
    const int cim = cim66(ev);
    // Both invoices go to one supplier and are judged one by one: 99 999 and 100 000 together are
    // far above the limit, yet only the second may be listed.
    for (const QString& v : afa) {
        // The number contains the tax, so the expected list reads as SZ-100000. Five days after
        // the start is inside even the monthly periods.
        const int sz = k().szamla2(u"B"_s, szallito, u"SZ-"_s + v, tol.addDays(5));
        k().szamlaSor(sz, cim, m_kulcs27, u"1000000"_s, v);
    }
    k().futtat(ev, tol, ig);
    const QList<Nyomtatvany> f = xml(adatok(idoszak(ev, gyakorisag, tol, ig)));
    // One A form and one M form for the single supplier; at(1) below relies on this count.
    QCOMPARE(f.size(), 2);
    const Nyomtatvany& m = f.at(1);
    QCOMPARE(m.azonosito, ev.mid(2) + u"65M"_s);
    // The sheet that lists the invoices is 0D on the 2018 form and 0B on the 2020 one.
    const QString lap = ev == u"2018"_s ? u"0D"_s : u"0B"_s;
    QStringList szamok;
    for (const QString& kod : m.kodok(lap)) {
        // Codes ending in AA hold the invoice number, one per row, so picking them out gives the
        // listed invoices in the order of the sheet.
        if (kod.endsWith(u"AA"_s)) {
            szamok << m.mezo(kod);
        }
    }
    QCOMPARE(szamok, mLapon);
}

// A page of sheet 0B holds 36 rows, so 40 invoices fill the first page and put 4 rows on the
// second.
void TestAnykImport::fortyInvoicesOnTwoPages()
{
    const QDate tol(2024, 1, 1);
    const QDate ig(2024, 1, 31);
    const int szallito = k().partner(u"Szállító Kft."_s, hazai);
    const int cim = cim66(u"2024"_s);
    for (int i = 1; i <= 40; ++i) {
        // The number is padded to three digits, B-001 to B-040, so that sorting by text and by
        // number gives the same order and the last row must be B-040.
        const int sz = k().szamla2(u"B"_s, szallito, u"B-%1"_s.arg(i, 3, 10, QChar(u'0')), QDate(2024, 1, 10));
        // 10 000 and 2 700 come out as 10 and 3 in thousands. A tax this small is still listed
        // here, unlike under the limits in mSheetThreshold().
        k().szamlaSor(sz, cim, m_kulcs27, u"10000"_s, u"2700"_s);
    }
    k().futtat(u"2024"_s, tol, ig);
    const QList<Nyomtatvany> f = xml(adatok(idoszak(u"2024"_s, Havi, tol, ig)));
    QCOMPARE(f.size(), 2);
    const Nyomtatvany& m = f.at(1);
    QCOMPARE(m.fej.value(u"megnevezes"_s), u"Szállító Kft."_s);
    QCOMPARE(m.fej.value(u"azonosito"_s), u"12345676"_s);
    // The company's own number has all its 11 digits without dashes, whereas the supplier is
    // identified by the first 8 digits alone.
    QCOMPARE(m.mezo(u"0A0001C001A"_s), u"12345678242"_s);
    QCOMPARE(m.mezo(u"0A0001C004A"_s), u"Minta Kft."_s);
    QCOMPARE(m.mezo(u"0A0001C005A"_s), u"12345676"_s);
    QCOMPARE(m.mezo(u"0A0001C006A"_s), u"Szállító Kft."_s);
    QCOMPARE(m.mezo(u"0A0001D001A"_s), u"20240101"_s);
    QCOMPARE(m.mezo(u"0A0001D002A"_s), u"20240131"_s);
    // A lambda called on the spot, so that the collected codes can be a const list.
    const QStringList aa = [&] {
        QStringList out;
        for (const QString& kod : m.kodok(u"0B"_s)) {
            if (kod.endsWith(u"AA"_s)) {
                out << kod;
            }
        }
        return out;
    }();
    QCOMPARE(aa.size(), 40);
    QCOMPARE(aa.first(), u"0B0001C0001AA"_s);
    // Indexes count from 0: 35 is the thirty-sixth row and closes page 0001, and 36 opens page
    // 0002, where the row number starts again from 0001.
    QCOMPARE(aa.at(35), u"0B0001C0036AA"_s);
    QCOMPARE(aa.at(36), u"0B0002C0001AA"_s);
    QCOMPARE(aa.last(), u"0B0002C0004AA"_s);
    QCOMPARE(m.mezo(u"0B0002C0004AA"_s), u"B-040"_s);
    QCOMPARE(m.mezo(u"0B0002C0004BA"_s), u"20240110"_s);
    QCOMPARE(m.mezo(u"0B0002C0004CA"_s), u"10"_s);
    QCOMPARE(m.mezo(u"0B0002C0004DA"_s), u"3"_s);
}

// Two suppliers have invoices with the same date and amounts; they differ in the payment, so the
// missing M form can be traced to that.
void TestAnykImport::earlierSettledSupplierHasNoSheet()
{
    const QDate tol(2024, 3, 1);
    const QDate ig(2024, 3, 31);
    const int cim = cim66(u"2024"_s);
    const int korabbi = k().partner(u"Korábban fizetett Kft."_s, hazai);
    const int sz = k().szamla2(u"B"_s, korabbi, u"KF-1"_s, QDate(2024, 3, 5));
    k().szamlaSor(sz, cim, m_kulcs27, u"100000"_s, u"27000"_s);
    // Paid on 10 February, before the March period begins, although the invoice is dated 5 March.
    k().kiegyenlites(sz, QDate(2024, 2, 10));
    const int masik = k().partner(u"Másik Kft."_s, u"23456785-2-41"_s);
    const int sz2 = k().szamla2(u"B"_s, masik, u"MK-1"_s, QDate(2024, 3, 5));
    k().szamlaSor(sz2, cim, m_kulcs27, u"100000"_s, u"27000"_s);
    k().futtat(u"2024"_s, tol, ig);
    const QList<Nyomtatvany> f = xml(adatok(idoszak(u"2024"_s, Havi, tol, ig)));
    // The A form and one M form. Should the first supplier get one as well, the size would be 3.
    QCOMPARE(f.size(), 2);
    QCOMPARE(f.at(1).fej.value(u"megnevezes"_s), u"Másik Kft."_s);
    QCOMPARE(f.at(1).mezo(u"0B0001C0001AA"_s), u"MK-1"_s);
}

void TestAnykImport::chains_data()
{
    QTest::addColumn<QString>("ev");
    // The parts are the invoice number, its kind and the number of the preceding invoice. The text
    // <nincs> is what mezo() gives for a field that is not in the file.
    QTest::addColumn<QStringList>("sorok"); // "row:AA|BA|CA" of sheet 0C

    // M-2 was issued before the period and takes a row of kind K here. On the 2024 form it is left
    // out, and M-1 moves up from row 3 to row 2.
    QTest::newRow("2065A writes the other one as K")
        << u"2020"_s << QStringList{u"1:E-1|E|<nincs>"_s, u"2:M-2|K|E-1"_s, u"3:M-1|KT|E-1"_s};
    QTest::newRow("2465A writes no row for it") << u"2024"_s << QStringList{u"1:E-1|E|<nincs>"_s, u"2:M-1|KT|E-1"_s};
}

void TestAnykImport::chains()
{
    QFETCH(QString, ev);
    // This local list hides the helper function sorok() for the rest of the function.
    QFETCH(QStringList, sorok);

    // A modifying invoice of this period whose predecessor is not in the books, and an
    // earlier modifying invoice of the same predecessor.
    const int y = ev.toInt();
    const QDate tol(y, 7, 1);
    const QDate ig(y, 7, 31);
    const int szallito = k().partner(u"Szállító Kft."_s, hazai);
    const int cim = cim66(ev);
    // Dated in May, outside the July period. E-1 is named as the predecessor but is not booked;
    // the sheet must still open the chain with it, as a row of kind E.
    const int m2 = k().szamla2(u"B"_s, szallito, u"M-2"_s, QDate(y, 5, 20), QDate(y, 5, 20), u"E-1"_s);
    k().szamlaSor(m2, cim, m_kulcs27, u"-5000"_s, u"-1350"_s);
    // The dates differ on purpose, so that a swap of the columns would show: DA expects the 10th
    // and EA the 8th of July.
    const int m1 = k().szamla2(u"B"_s, szallito, u"M-1"_s, QDate(y, 7, 10), QDate(y, 7, 8), u"E-1"_s, QDate(y, 7, 10));
    k().szamlaSor(m1, cim, m_kulcs27, u"-10000"_s, u"-2700"_s);
    k().futtat(ev, tol, ig);
    const QList<Nyomtatvany> f = xml(adatok(idoszak(ev, Havi, tol, ig)));
    QCOMPARE(f.size(), 2);
    const Nyomtatvany& m = f.at(1);
    QStringList volt;
    // Tries four rows, one more than the longest expected chain, so a surplus row at the end is
    // noticed too.
    for (int sor = 1; sor <= 4; ++sor) {
        const QString c = u"0C0001C"_s + NegyjegyuSorszam(sor);
        if (m.mezo(c + u"AA"_s) != u"<nincs>"_s) {
            volt << QString::number(sor) + u':' + m.mezo(c + u"AA"_s) + u'|' + m.mezo(c + u"BA"_s) + u'|'
                        + m.mezo(c + u"CA"_s);
        }
    }
    QCOMPARE(volt, sorok);
    // The modifying invoice of the period closes the chain, so the number of expected rows is also
    // its row number: 3 in 2020 and 2 in 2024.
    const QString kt = u"0C0001C"_s + NegyjegyuSorszam(int(sorok.size()));
    QCOMPARE(m.mezo(kt + u"DA"_s), QString::number(y) + u"0710"_s);
    QCOMPARE(m.mezo(kt + u"EA"_s), QString::number(y) + u"0708"_s);
    // The signs are kept in thousands: -10 000 gives -10, and -2 700 is rounded to -3.
    QCOMPARE(m.mezo(kt + u"FA"_s), u"-10"_s);
    QCOMPARE(m.mezo(kt + u"GA"_s), u"-3"_s);
    // A modifying invoice belongs to the chain sheet alone and must not be listed among the
    // ordinary invoices as well.
    QVERIFY(m.kodok(u"0B"_s).isEmpty());
}

// An invoice with an advance deducted takes two rows under the same number, first the net amounts
// and then the amounts before the deduction.
void TestAnykImport::advanceDeduction()
{
    const QDate tol(2024, 1, 1);
    const QDate ig(2024, 1, 31);
    const int szallito = k().partner(u"Szállító Kft."_s, hazai);
    const int cim = cim66(u"2024"_s);
    const int sz = k().szamla2(u"B"_s, szallito, u"V-1"_s, QDate(2024, 1, 12));
    k().szamlaSor(sz, cim, m_kulcs27, u"100000"_s, u"27000"_s);
    // The negative line brings the invoice down to 80 000 and 21 600, written as 80 and 22 in the
    // first row. The second row keeps the 100 and 27 of the positive line.
    k().szamlaSor(sz, cim, m_kulcs27, u"-20000"_s, u"-5400"_s, u"előleg levonása"_s);
    k().futtat(u"2024"_s, tol, ig);
    const QList<Nyomtatvany> f = xml(adatok(idoszak(u"2024"_s, Havi, tol, ig)));
    QCOMPARE(f.size(), 2);
    const Nyomtatvany& m = f.at(1);
    QCOMPARE(m.mezo(u"0B0001C0001AA"_s), u"V-1"_s);
    QCOMPARE(m.mezo(u"0B0001C0001CA"_s), u"80"_s);
    QCOMPARE(m.mezo(u"0B0001C0001DA"_s), u"22"_s);
    // This column tells the two rows apart: KÜL stands on the reduced row and V on the one with
    // the full amounts.
    QCOMPARE(m.mezo(u"0B0001C0001EA"_s), u"KÜL"_s);
    QCOMPARE(m.mezo(u"0B0001C0002AA"_s), u"V-1"_s);
    QCOMPARE(m.mezo(u"0B0001C0002BA"_s), u"20240112"_s);
    QCOMPARE(m.mezo(u"0B0001C0002CA"_s), u"100"_s);
    QCOMPARE(m.mezo(u"0B0001C0002DA"_s), u"27"_s);
    QCOMPARE(m.mezo(u"0B0001C0002EA"_s), u"V"_s);
}

void TestAnykImport::ratesAndTheCorrectionOf2026()
{
    // 2665A writes forints, the VAT by rate, and the correction of the modifying invoices.
    const QDate tol(2026, 2, 1);
    const QDate ig(2026, 2, 28);
    const int szallito = k().partner(u"Szállító Kft."_s, hazai);
    const int cim = cim66(u"2026"_s);
    const int kulcs5 = k().kulcs(u"5%"_s, 5);
    const int sz = k().szamla2(u"B"_s, szallito, u"R-1"_s, QDate(2026, 2, 3));
    // Two rates on one invoice: the sums are 110 000 and 27 500, while FA and HA keep the 500 of
    // the 5 % rate apart from the 27 000 of the 27 % rate.
    k().szamlaSor(sz, cim, kulcs5, u"10000"_s, u"500"_s);
    k().szamlaSor(sz, cim, m_kulcs27, u"100000"_s, u"27000"_s);
    // Its predecessor R-1 is in the books here, unlike in chains(), so the E row of the chain can
    // show the tax amounts of R-1.
    const int m1 = k().szamla2(u"B"_s, szallito, u"M-1"_s, QDate(2026, 2, 10), QDate(2026, 2, 10), u"R-1"_s);
    k().szamlaSor(m1, cim, m_kulcs27, u"-10000"_s, u"-2700"_s);
    const int vevo = k().partner(u"Vevő Kft."_s, u"23456785-2-41"_s);
    const int korr = k().szamla2(u"K"_s, vevo, u"K-1"_s, QDate(2026, 2, 3));
    // Brings the correction line into the return, so that 29027 is there to be filled in.
    k().szamlaSor(korr, k().jogcim(u"2026"_s, u"31"_s), m_kulcs27, u"4000"_s, u"1080"_s);
    k().futtat(u"2026"_s, tol, ig);
    const QList<Nyomtatvany> f = xml(adatok(idoszak(u"2026"_s, Havi, tol, ig)));
    QCOMPARE(f.size(), 2);
    // Comes from the -2 700 of M-1, in thousands and without its sign. returnLinesAndTheirTotals()
    // has no modifying invoice and gets 0 in the same field.
    QCOMPARE(f.first().mezo(u"T29027"_s), u"3"_s);
    const Nyomtatvany& m = f.at(1);
    QCOMPARE(m.mezo(u"0B0001C0001CA"_s), u"110000"_s);
    QCOMPARE(m.mezo(u"0B0001C0001DA"_s), u"27500"_s);
    QCOMPARE(m.mezo(u"0B0001C0001FA"_s), u"500"_s);
    // No line of the invoice uses the rate of this column, so the field is left out instead of
    // holding a 0.
    QCOMPARE(m.mezo(u"0B0001C0001GA"_s), u"<nincs>"_s);
    QCOMPARE(m.mezo(u"0B0001C0001HA"_s), u"27000"_s);
    // The chain: the predecessor from the books ("E"), then the modifying invoice ("KT").
    QCOMPARE(m.mezo(u"0C0001C0001AA"_s), u"R-1"_s);
    QCOMPARE(m.mezo(u"0C0001C0001BA"_s), u"E"_s);
    QCOMPARE(m.mezo(u"0C0001C0001CA"_s), u"<nincs>"_s);
    QCOMPARE(m.mezo(u"0C0001C0001HA"_s), u"500"_s);
    QCOMPARE(m.mezo(u"0C0001C0001JA"_s), u"27000"_s);
    QCOMPARE(m.mezo(u"0C0001C0002AA"_s), u"M-1"_s);
    QCOMPARE(m.mezo(u"0C0001C0002BA"_s), u"KT"_s);
    // The 2026 chain is in whole forints; chains() expects -3 in the same column for the same
    // amount.
    QCOMPARE(m.mezo(u"0C0001C0002GA"_s), u"-2700"_s);
    QCOMPARE(m.mezo(u"0C0001C0002JA"_s), u"-2700"_s);
}

// Sales under reverse charge go to sheet 0L of the A form and purchases to 0M, one row for each
// invoice here.
void TestAnykImport::reverseChargeSheets()
{
    const QDate tol(2024, 4, 1);
    const QDate ig(2024, 4, 30);
    // The product codes are entered with their names first, because the invoice lines below refer
    // to them and the sheet shows the name.
    k().vtsz(u"1001"_s, u"Búza és kétszeres"_s);
    k().vtsz(u"GÁZ"_s, u"Földgáz"_s);
    const int nulla = k().kulcs(u"FAD 0%"_s, 0);
    const int ford = k().kulcs(u"FAD 27%"_s, 27, true);
    const int vevo = k().partner(u"Vevő Kft."_s, hazai);
    const int kulfoldi = k().partner(u"Ausland GmbH"_s, u"ATU12345678"_s, u"Ausztria"_s);
    const int cim100 = k().jogcim(u"2024"_s, u"100a"_s);
    const int buza = k().szamla2(u"K"_s, vevo, u"K-1"_s, QDate(2024, 4, 3));
    // The quantity 12.5 is expected as 13, rounded up from the half, and 500 000 forints as 500.
    k().szamlaSor(buza, cim100, nulla, u"500000"_s, u"0"_s, {}, u"1001"_s, 12.5);
    const int gaz = k().szamla2(u"K"_s, vevo, u"K-2"_s, QDate(2024, 4, 4));
    // 1 499 forints round down to 1. With this tiny quantity the row is expected to have the text
    // NY in place of a number.
    k().szamlaSor(gaz, cim100, nulla, u"1499"_s, u"0"_s, {}, u"GÁZ"_s, 0.0000001);
    const int kulf = k().szamla2(u"K"_s, kulfoldi, u"K-3"_s, QDate(2024, 4, 5));
    // A buyer with a foreign tax number must not get a row, although the title and the product are
    // the same as for K-1.
    k().szamlaSor(kulf, cim100, nulla, u"1000"_s, u"0"_s, {}, u"1001"_s, 1);
    const int be = k().szamla2(u"B"_s, vevo, u"B-1"_s, QDate(2024, 4, 6));
    // The same partner is now the supplier, so it is the direction of the invoice that sends it to
    // the other sheet.
    k().szamlaSor(be, k().jogcim(u"2024"_s, u"101a"_s), ford, u"300000"_s, u"0"_s, {}, u"1001"_s, 3);
    k().futtat(u"2024"_s, tol, ig);
    const QList<Nyomtatvany> f = xml(adatok(idoszak(u"2024"_s, Havi, tol, ig)));
    QVERIFY(!f.isEmpty());
    const Nyomtatvany& a = f.first();
    // Compares the full set of codes, so a row for K-3 would fail the test. The second row has no
    // DA field: the code GÁZ is not written there as 1001 is in the first.
    QCOMPARE(a.kodok(u"0L"_s),
             (QStringList{u"0L0001C0001AA"_s,
                          u"0L0001C0001BA"_s,
                          u"0L0001C0001CA"_s,
                          u"0L0001C0001DA"_s,
                          u"0L0001C0001EA"_s,
                          u"0L0001C0001FA"_s,
                          u"0L0001C0002AA"_s,
                          u"0L0001C0002BA"_s,
                          u"0L0001C0002CA"_s,
                          u"0L0001C0002EA"_s,
                          u"0L0001C0002FA"_s}));
    QCOMPARE(a.mezo(u"0L0001C0001AA"_s), hazai);
    QCOMPARE(a.mezo(u"0L0001C0001BA"_s), u"20240403"_s);
    QCOMPARE(a.mezo(u"0L0001C0001CA"_s), k().xmlMegnevezes(u"1001"_s));
    QCOMPARE(a.mezo(u"0L0001C0001DA"_s), u"1001"_s);
    QCOMPARE(a.mezo(u"0L0001C0001EA"_s), u"13"_s);
    QCOMPARE(a.mezo(u"0L0001C0001FA"_s), u"500"_s);
    QCOMPARE(a.mezo(u"0L0001C0002EA"_s), u"NY"_s);
    QCOMPARE(a.mezo(u"0L0001C0002FA"_s), u"1"_s);
    QCOMPARE(a.mezo(u"0M0001C0001AA"_s), hazai);
    QCOMPARE(a.mezo(u"0M0001C0001EA"_s), u"3"_s);
    QCOMPARE(a.mezo(u"0M0001C0001FA"_s), u"300"_s);
    // Six codes are one complete row, AA to FA, so the single purchase gave one row and the sales
    // did not get in.
    QCOMPARE(a.kodok(u"0M"_s).size(), 6);
}

// Checks the special characters twice: as raw bytes, to see how they were written, and after
// parsing, to see that the original text comes back.
void TestAnykImport::escapingAndTheCodePage()
{
    const QDate tol(2024, 1, 1);
    const QDate ig(2024, 1, 31);
    // The name has the markup characters, an á that Windows-1250 can hold and a Chinese character
    // that it cannot.
    const int szallito = k().partner(u"Kovács & <Társa> 中 Kft."_s, hazai);
    const int sz = k().szamla2(u"B"_s, szallito, u"A&B<1>"_s, QDate(2024, 1, 10));
    k().szamlaSor(sz, cim66(u"2024"_s), m_kulcs27, u"10000"_s, u"2700"_s);
    k().futtat(u"2024"_s, tol, ig);
    FeladasAdatok a = adatok(idoszak(u"2024"_s, Havi, tol, ig));
    a.cegnev = u"Minta & Fia <Bt>"_s;
    QByteArray bytes;
    const QList<Nyomtatvany> f = xml(a, &bytes);
    QCOMPARE(f.size(), 2);
    QVERIFY(bytes.contains("<nev>Minta &amp; Fia &lt;Bt&gt;</nev>"));
    // The literal is cut after \xe1 because the c that follows is a hexadecimal digit and would be
    // read as part of the escape. The Chinese character is expected as a numeric reference.
    QVERIFY(bytes.contains("Kov\xe1"
                           "cs &amp; &lt;T\xe1rsa&gt; &#x4E2D; Kft."));
    QCOMPARE(f.first().fej.value(u"nev"_s), a.cegnev);
    QCOMPARE(f.at(1).fej.value(u"megnevezes"_s), u"Kovács & <Társa> 中 Kft."_s);
    QCOMPARE(f.at(1).mezo(u"0B0001C0001AA"_s), u"A&B<1>"_s);

    // The line format writes them as they are.
    const QString path = m_dir->filePath(u"x.imp"_s);
    FeladasAdatok r = adatok(idoszak(u"2017"_s, Havi, QDate(2017, 1, 1), QDate(2017, 1, 31)));
    r.cegnev = a.cegnev;
    // The 2017 period needs a run of its own; the one above covered January 2024.
    k().futtat(u"2017"_s, r.idoszak.datumtol, r.idoszak.datumig);
    ScriptedMessages msgs;
    QVERIFY(ANYKImportFajlElkeszitese(db(), r, path, u"IMP"_s, m_dir->path()));
    // The leading \r\n shows that the field begins a line. The & and the angle brackets have no
    // meaning in this format, so escaping them would change the name.
    QVERIFY(olvas(path).contains("\r\n23963=Minta & Fia <Bt>\r\n"));
}

// The column eset picks a change that the test makes to its data or files, and is empty where the
// settings alone cause the refusal. The message is compared word for word, including the \r
// between its sentences.
void TestAnykImport::refusals_data()
{
    QTest::addColumn<QString>("ev");
    QTest::addColumn<QString>("kiterjesztes");
    QTest::addColumn<QStringList>("beallitasok");
    QTest::addColumn<QString>("eset");
    QTest::addColumn<QString>("uzenet");

    QTest::newRow("a tax number of 7 digits")
        << u"2024"_s << u"XML"_s << QStringList{u"CEG_ADOSZAM=1234567"_s} << QString()
        << u"A cég adószáma („1234567”) nem 8 vagy 11 számjegyből áll, így nem írható az ÁNYK import fájlba!\r"
           "Javítsa a Beállítások ablak Cég adószáma és címe részén (Adószám), majd készítse el újra a feladás "
           "fájlt!"_s;
    QTest::newRow("a tax identifier of 5 digits")
        << u"2024"_s << u"XML"_s << QStringList{u"CEG_ADOAZONOSITO=12345"_s} << QString()
        << u"A cég adóazonosító jele („12345”) nem 10 számjegyből áll, így nem írható az ÁNYK import fájlba!\r"
           "Javítsa a Beállítások ablak Cég adószáma és címe részén (Adóazonosító jel), majd készítse el újra a "
           "feladás fájlt!"_s;
    // The message quotes the first 60 characters of the name and then an ellipsis, while the limit
    // being tested is 150.
    QTest::newRow("a partner name too long") << u"2024"_s << u"XML"_s << QStringList{} << u"hosszú név"_s
                                             << u"A(z) „"_s + QString(60, u'N')
                                                    + u"…” partner neve 150 karakternél "
                                                      "hosszabb, így nem írható az ÁNYK import fájl M lapjára (H-1 "
                                                      "bizonylatszámú bejövő számla)!\rRövidítse a partner nevét, majd "
                                                      "készítse el újra a feladás fájlt!"_s;
    // The message stays empty here and in the next row, because it contains the path of the
    // temporary map file; refusals() builds it.
    QTest::newRow("a field the map lacks")
        << u"2024"_s << u"XML"_s << QStringList{} << u"hiányos térkép"_s << QString();
    QTest::newRow("a malformed map") << u"2024"_s << u"XML"_s << QStringList{} << u"hibás térkép"_s << QString();
    // The XML writes the same character as a numeric reference, but the line format has no such
    // means, so the export must refuse it and name the field.
    QTest::newRow("a character the line format cannot hold")
        << u"2017"_s << u"IMP"_s << QStringList{} << u"kínai ügyintéző"_s
        << u"Az ÁNYK import fájl 23986 mezőjébe kerülő „Li 中” érték (Ügyintéző) olyan karaktert („中”) tartalmaz, "
           "amely az import fájl kódlapján (Windows-1250) nem írható le!\rJavítsa az adatot, majd készítse el újra "
           "a feladás fájlt!"_s;
    QTest::newRow("a folder that is not there")
        << u"2024"_s << u"XML"_s << QStringList{} << u"nincs mappa"_s
        << u"A fájl létrehozása nem sikerült!\rEllenőrizze, hogy van-e írási jogosultsága a megadott mappában!"_s;
}

void TestAnykImport::refusals()
{
    QFETCH(QString, ev);
    QFETCH(QString, kiterjesztes);
    QFETCH(QStringList, beallitasok);
    QFETCH(QString, eset);
    QFETCH(QString, uzenet);

    for (const QString& b : beallitasok) {
        k().beallitas(b.section(u'=', 0, 0), b.section(u'=', 1));
    }
    const int y = ev.toInt();
    const QDate tol(y, 1, 1);
    const QDate ig(y, 1, 31);
    // 151 characters, one more than the longest name allowed.
    const int szallito = k().partner(eset == u"hosszú név"_s ? QString(151, u'N') : u"Szállító Kft."_s, hazai);
    const int sz = k().szamla2(u"B"_s, szallito, u"H-1"_s, QDate(y, 1, 10));
    k().szamlaSor(sz, cim66(ev), m_kulcs27, u"10000"_s, u"2700"_s);
    k().futtat(ev, tol, ig);
    FeladasAdatok a = adatok(idoszak(ev, Havi, tol, ig));
    if (eset == u"kínai ügyintéző"_s) {
        a.ugyintezo = u"Li 中"_s;
    }
    const QString nyomtatvany = ev.mid(2) + u"65A"_s;
    const QString terkepNev = MezoTerkepNev(nyomtatvany);
    const QString mappa = m_dir->filePath(u"terkep"_s);
    // A form with no map name gets no map file.
    if (!terkepNev.isEmpty()) {
        k().terkep(mappa,
                   terkepNev,
                   nyomtatvany,
                   ev,
                   eset == u"hiányos térkép"_s ? QStringList{u"17124"_s, u"23963"_s} : QStringList{});
    }
    const QString terkepFajl = QDir(mappa).filePath(terkepNev + u".txt"_s);
    if (eset == u"hibás térkép"_s) {
        // The file object goes out of scope at the end of this block, which flushes and closes it,
        // so the export and olvas() see the added line.
        QFile f(terkepFajl);
        QVERIFY(f.open(QIODevice::Append));
        // Three fields where the map needs ten. The line is otherwise separate from the valid
        // ones, as it is added at the end.
        f.write("2465A,9999,x\n");
    }
    if (eset == u"hiányos térkép"_s) {
        uzenet = u"A(z) 2465A nyomtatvány mezőazonosítóit tartalmazó fájl ("_s + terkepFajl
                 + u") nem tartalmazza a bevallásba kerülő következő mezők kódját: 23963, 17124.\rEgészítse ki a "
                   "fájlt az ÁNYK nyomtatvány mezőleírása alapján, majd készítse el újra a feladás fájlt!"_s;
    }
    if (eset == u"hibás térkép"_s) {
        // The bad line is the last and ends in a newline, so the number of newlines in the file is
        // also its line number.
        const int sorszam = int(olvas(terkepFajl).count('\n'));
        uzenet = u"Az ÁNYK mezőazonosítókat tartalmazó fájl ("_s + terkepFajl + u") "_s + QString::number(sorszam)
                 + u". sora hibás: tíz vesszővel elválasztott mező helyett 3 mezőt tartalmaz!"_s;
    }
    // An earlier file of the name stays as it was; in a missing folder none appears.
    const QString path = eset == u"nincs mappa"_s ? m_dir->filePath(u"nincs/x."_s + kiterjesztes.toLower())
                                                  : m_dir->filePath(u"x."_s + kiterjesztes.toLower());
    if (eset != u"nincs mappa"_s) {
        QVERIFY(FajlMentes(path, "korábbi"));
    }
    // Created after the preparations, so the messages counted below are those of the export.
    ScriptedMessages msgs;
    QVERIFY(!ANYKImportFajlElkeszitese(db(), a, path, kiterjesztes, mappa));
    // One message exactly: a refusal must not be silent, nor be followed by a second warning. It
    // also makes first() below valid.
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
    QCOMPARE(msgs.shown().first().text, uzenet);
    if (eset == u"nincs mappa"_s) {
        QVERIFY(!QFile::exists(path));
    } else {
        QCOMPARE(olvas(path), QByteArray("korábbi"));
    }
}

// The moc output is included after this because the class with Q_OBJECT is defined in a .cpp file
// and not in a header.
QTEST_MAIN(TestAnykImport)
#include "tst_anykimport.moc"
