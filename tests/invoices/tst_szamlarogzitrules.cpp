/*
 * Tests the rules behind the invoice entry without opening a window: offered dates, stepping of
 * invoice numbers, partial VAT, loading, the checks before a save and cash rounding. The functions
 * work on an invoice document together with a settings or save context, and the tests build both
 * by hand. Most tests are tables, where a data function lists inputs with expected results and the
 * test of the same name runs once per row. The checks return an empty result when the document may
 * be saved, otherwise the message text and the field to go to. One company database is opened for
 * the whole run and seeded again before each row.
 */
#include "../postings/postingscompany.h"
#include "invoicecompany.h"
#include "scriptedmessages.h"
#include "szamlamentes.h"
#include "szamlarogzitrules.h"
#include "tempsettings.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace invoicefixture;
using common::Money;
using invoices::SzamlaDokumentum;
using invoices::SzamlaKornyezet;
using invoices::SzamlaMezo;

// Makes the enum known to Qt's meta type system, which test data columns of this type go through.
Q_DECLARE_METATYPE(invoices::SzamlaMezo)

namespace {

// Expects the form yyyy-MM-dd. Other text gives an invalid date without any warning.
QDate d(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// An invalid date becomes an empty string, so the tables can write an empty text where no date is
// expected.
QString iso(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// Context for the date rules, built without the database. The mode chooses which date the
// performance date follows, and afa45 switches on the 45 days for the VAT date.
SzamlaKornyezet kornyezet(const QString& mode, bool afa45)
{
    SzamlaKornyezet k;
    k.beallitasok.teljesitesFelajanlas = mode;
    k.beallitasok.afa45 = afa45;
    // The date tests rest on the days to pay given here: 8 for transfer and 0 for cash.
    k.fizmodok = {{Atutalas, u"átutalás"_s, 8, false, false, true}, {Keszpenz, u"készpénz"_s, 0, true, true, false}};
    return k;
}

} // namespace

// The database handle is declared after the database, so it is destroyed first.
class TestSzamlaRogzitRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Called once before all tests, unlike init, which runs before every row.
    void initTestCase();
    void init();

    void dueDateOffers_data();
    void dueDateOffers();
    void dateExits_data();
    void dateExits();
    void numberStepping_data();
    void numberStepping();
    void controlGrossRewritesASingleLine();
    void partialVatProposal();
    void reverseChargeDateShownForIncomingOnly();
    void newInvoiceOffers();
    void copyStartsUnsettled();
    void rulesInOrder_data();
    void rulesInOrder();
    void questionsRefused_data();
    void questionsRefused();
    void partialVatRange_data();
    void partialVatRange();
    void cashRounding_data();
    void cashRounding();

private:
    // Gives a document that passes every check, so a test has to spoil just the one thing it is
    // about.
    SzamlaDokumentum valid(const QString& tipus) const;
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
    // Fresh settings for each row keep a value written in one from reaching the next.
    std::unique_ptr<TempSettings> m_settings;
};

void TestSzamlaRogzitRules::initTestCase()
{
    QVERIFY(openPostingsCompany(m_company, m_db));
}

void TestSzamlaRogzitRules::init()
{
    m_settings = std::make_unique<TempSettings>();
    // Several tests insert the same invoice numbers for each of their rows, such as E-0 in
    // partialVatRange, and rely on this seeding for their starting state.
    seedInvoices(m_db);
}

void TestSzamlaRogzitRules::dueDateOffers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("teljesitesFilled");
    QTest::addColumn<bool>("afa45");
    QTest::addColumn<bool>("cash");
    QTest::addColumn<QString>("esedekesseg");
    QTest::addColumn<QString>("teljesites");
    QTest::addColumn<QString>("afaesed");

    // Issued 2024-03-01 with 8 days to pay; a filled performance date is 2024-02-20.
    // Cash accounting leaves the VAT date as it was (empty); the 45 days add to it.
    struct Row
    {
        const char* mode;
        bool filled;
        const char* esed;
        const char* telj;
        // Expected VAT date without the 45 days. It equals the performance date, except in the
        // mode that counts from that date, where it stays empty.
        const char* afa;
        // The VAT date with 45 days added, for example 2024-02-20 to 2024-04-05, since February
        // has 29 days in 2024.
        const char* afa45;
    };
    // The first two modes overwrite even a filled performance date, with the due date or the issue
    // date. The blank mode fills it with the issue date only when it is empty.
    const Row rows[] = {
        {"ESEDEKESSEG", false, "2024-03-09", "2024-03-09", "2024-03-09", "2024-04-23"},
        {"ESEDEKESSEG", true, "2024-03-09", "2024-03-09", "2024-03-09", "2024-04-23"},
        {"KELT", false, "2024-03-09", "2024-03-01", "2024-03-01", "2024-04-15"},
        {"KELT", true, "2024-03-09", "2024-03-01", "2024-03-01", "2024-04-15"},
        {"", false, "2024-03-09", "2024-03-01", "2024-03-01", "2024-04-15"},
        {"", true, "2024-03-09", "2024-02-20", "2024-02-20", "2024-04-05"},
        // Counted from the performance date, which the offer itself does not touch.
        {"TELJBOLFIZHAT", false, "", "", "", ""},
        {"TELJBOLFIZHAT", true, "2024-02-28", "2024-02-20", "", ""},
    };
    for (const Row& r : rows) {
        // Each of the eight rows is run with and without the 45 days and with and without cash
        // accounting, which makes 32 cases.
        for (bool afa45 : {false, true}) {
            for (bool cash : {false, true}) {
                // The blank mode gets a visible name, and the suffixes keep every row name
                // different, so a failing case can be told from its name.
                const QString name = u"%1 %2%3%4"_s.arg(*r.mode ? QString::fromLatin1(r.mode) : u"(blank)"_s,
                                                        r.filled ? u"filled"_s : u"empty"_s,
                                                        afa45 ? u" 45 days"_s : QString(),
                                                        cash ? u" cash"_s : QString());
                // Cash accounting wins over both VAT columns: the expected date is then empty
                // whatever the 45 days say.
                QTest::newRow(qPrintable(name))
                    << QString::fromLatin1(r.mode) << r.filled << afa45 << cash << QString::fromLatin1(r.esed)
                    << QString::fromLatin1(r.telj) << (cash ? QString() : QString::fromLatin1(afa45 ? r.afa45 : r.afa));
            }
        }
    }
}

void TestSzamlaRogzitRules::dueDateOffers()
{
    QFETCH(QString, mode);
    QFETCH(bool, teljesitesFilled);
    QFETCH(bool, afa45);
    QFETCH(bool, cash);
    SzamlaDokumentum doc;
    doc.fej.tipus = u"K"_s;
    doc.fej.kelt = d("2024-03-01");
    doc.fej.fizmodkod = Atutalas;
    doc.fej.teljesites = teljesitesFilled ? d("2024-02-20") : QDate();
    // This flag is cash accounting for VAT. The payment method stays transfer, so the 8 days to
    // pay apply in these rows too.
    doc.fej.penzforgalmiafas = cash;
    invoices::EsedekessegAllitas(doc, kornyezet(mode, afa45));
    QTEST(iso(doc.fej.esedekesseg), "esedekesseg");
    QTEST(iso(doc.fej.teljesites), "teljesites");
    QTEST(iso(doc.fej.afaesed), "afaesed");
    // The reverse charge date follows the VAT date in every row, including those where both stay
    // empty.
    QCOMPARE(doc.fej.fordafaesed, doc.fej.afaesed);

    // An incoming invoice never gets the 45 days; the take-over never recomputes.
    SzamlaDokumentum b = doc;
    b.fej.tipus = u"B"_s;
    // Cleared because the copy still carries the date computed for the outgoing invoice, which
    // could pass for a result of the second call.
    b.fej.afaesed = QDate();
    invoices::EsedekessegAllitas(b, kornyezet(mode, afa45));
    // Two cases are left out because no VAT date is set in them: cash accounting and the mode that
    // counts from the performance date.
    if (!cash && mode != u"TELJBOLFIZHAT"_s) {
        QCOMPARE(b.fej.afaesed, b.fej.teljesites);
    }
    SzamlaDokumentum imported;
    imported.fej = {};
    imported.fej.kelt = d("2024-03-01");
    SzamlaKornyezet k = kornyezet(mode, afa45);
    k.importMod = true;
    invoices::EsedekessegAllitas(imported, k);
    // Only the issue date was filled, so a due date here would mean that the rule ran in spite of
    // the import mode.
    QVERIFY(imported.fej.esedekesseg.isNull());
}

void TestSzamlaRogzitRules::dateExits_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("kelt");
    QTest::addColumn<QString>("teljesites");
    QTest::addColumn<QString>("esedekesseg");
    QTest::addColumn<QString>("wantKelt");
    QTest::addColumn<QString>("wantTeljesites");
    QTest::addColumn<QString>("wantEsedekesseg");

    // The field travels through the table as an int and is cast back in the test, so this enum
    // needs no meta type of its own.
    const int kelt = int(invoices::DatumMezo::Kelt);
    const int telj = int(invoices::DatumMezo::Teljesites);
    const int esed = int(invoices::DatumMezo::Esedekesseg);
    // "today" is 2024-05-10.
    QTest::newRow("empty issue date becomes today")
        << u"ESEDEKESSEG"_s << kelt << QString() << u"2024-01-01"_s << QString() << u"2024-05-10"_s << u"2024-05-18"_s
        << u"2024-05-18"_s;
    // Here the due date depends on the performance date, so a new issue date changes neither of
    // them: 2024-01-01 plus 8 days is still 2024-01-09.
    QTest::newRow("issue date from performance mode keeps the due date")
        << u"TELJBOLFIZHAT"_s << kelt << QString() << u"2024-01-01"_s << u"2024-01-09"_s << u"2024-05-10"_s
        << u"2024-01-01"_s << u"2024-01-09"_s;
    QTest::newRow("empty performance date takes the due date")
        << u"ESEDEKESSEG"_s << telj << u"2024-03-01"_s << QString() << u"2024-03-09"_s << u"2024-03-01"_s
        << u"2024-03-09"_s << u"2024-03-09"_s;
    QTest::newRow("empty performance date takes the issue date")
        << u"KELT"_s << telj << u"2024-03-01"_s << QString() << u"2024-03-09"_s << u"2024-03-01"_s << u"2024-03-01"_s
        << u"2024-03-09"_s;
    // 2024-03-05 plus 8 days gives 2024-03-13, which replaces the due date already filled in.
    QTest::newRow("performance date recounts the due date")
        << u"TELJBOLFIZHAT"_s << telj << u"2024-03-01"_s << u"2024-03-05"_s << u"2024-03-09"_s << u"2024-03-01"_s
        << u"2024-03-05"_s << u"2024-03-13"_s;
    QTest::newRow("empty due date from the issue date")
        << u"KELT"_s << esed << u"2024-03-01"_s << u"2024-03-01"_s << QString() << u"2024-03-01"_s << u"2024-03-01"_s
        << u"2024-03-09"_s;
    // The due date is counted from the issue date in this mode. Without one there is nothing to
    // count from, and today is not used instead.
    QTest::newRow("empty due date without issue date stays empty")
        << u"KELT"_s << esed << QString() << u"2024-03-01"_s << QString() << QString() << u"2024-03-01"_s << QString();
    // The base is the performance date in this mode, so the filled issue date does not help.
    QTest::newRow("empty due date without performance date stays empty")
        << u"TELJBOLFIZHAT"_s << esed << u"2024-03-01"_s << QString() << QString() << u"2024-03-01"_s << QString()
        << QString();
}

void TestSzamlaRogzitRules::dateExits()
{
    QFETCH(QString, mode);
    QFETCH(int, field);
    QFETCH(QString, kelt);
    QFETCH(QString, teljesites);
    QFETCH(QString, esedekesseg);
    SzamlaDokumentum doc;
    doc.fej.tipus = u"K"_s;
    doc.fej.fizmodkod = Atutalas;
    doc.fej.kelt = QDate::fromString(kelt, Qt::ISODate);
    doc.fej.teljesites = QDate::fromString(teljesites, Qt::ISODate);
    doc.fej.esedekesseg = QDate::fromString(esedekesseg, Qt::ISODate);
    // The old value 2000-01-01 differs from every date in the table, so each row counts as a
    // change. The last argument is the "today" used for an empty issue date.
    QVERIFY(invoices::DatumOnExitFigyelo(
        doc, kornyezet(mode, false), invoices::DatumMezo(field), d("2000-01-01"), d("2024-05-10")));
    QTEST(iso(doc.fej.kelt), "wantKelt");
    QTEST(iso(doc.fej.teljesites), "wantTeljesites");
    QTEST(iso(doc.fej.esedekesseg), "wantEsedekesseg");

    // Leaving a box unchanged runs nothing.
    SzamlaDokumentum same;
    same.fej.kelt = d("2024-03-01");
    // The old value equals the present one, so the function reports that it did nothing and the
    // due date stays empty.
    QVERIFY(!invoices::DatumOnExitFigyelo(
        same, kornyezet(mode, false), invoices::DatumMezo::Kelt, d("2024-03-01"), d("2024-05-10")));
    QVERIFY(same.fej.esedekesseg.isNull());
}

void TestSzamlaRogzitRules::numberStepping_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("expected");

    // 99 + 1 = 100 is padded back to the four digits of 0099. The row after next shows that the
    // width may still grow when the digits run out.
    QTest::newRow("trailing carry keeps the width") << u"HATUL"_s << u"SZ-2023/0099"_s << true << u"SZ-2023/0100"_s;
    QTest::newRow("trailing down keeps the width") << u"HATUL"_s << u"SZ-2023/0100"_s << false << u"SZ-2023/0099"_s;
    QTest::newRow("trailing grows") << u"HATUL"_s << u"999"_s << true << u"1000"_s;
    // A step down from 1 would give 0, so the number is returned as it was.
    QTest::newRow("not below 1") << u"HATUL"_s << u"A-1"_s << false << u"A-1"_s;
    QTest::newRow("no trailing digit") << u"HATUL"_s << u"12/A"_s << true << u"12/A"_s;
    QTest::newRow("any other mode is trailing") << u"xyz"_s << u"B7"_s << true << u"B8"_s;
    // Spaces around a number are dropped from the result, but a text of spaces alone comes back
    // untouched, as the next row shows.
    QTest::newRow("trimmed") << u"HATUL"_s << u"  K5 "_s << true << u"K6"_s;
    QTest::newRow("empty") << u"HATUL"_s << u"   "_s << true << u"   "_s;
    // This mode steps the first group of digits and keeps what stands before and after it, so
    // SZ09-X becomes SZ10-X with its two digits.
    QTest::newRow("leading") << u"ELOL"_s << u"12/A"_s << true << u"13/A"_s;
    QTest::newRow("leading after a prefix") << u"ELOL"_s << u"SZ09-X"_s << true << u"SZ10-X"_s;
    // Digits at the very end do not count as leading, so nothing is stepped.
    QTest::newRow("leading: only digit last") << u"ELOL"_s << u"A5"_s << true << u"A5"_s;
    QTest::newRow("leading: no digit") << u"ELOL"_s << u"ABC"_s << true << u"ABC"_s;
    // The number is handled as a 32-bit integer. Its largest value can go down but not up, and one
    // digit group beyond it is left alone in either case rather than wrapping round.
    QTest::newRow("largest integer steps down") << u"HATUL"_s << u"X2147483647"_s << false << u"X2147483646"_s;
    QTest::newRow("largest integer does not overflow") << u"HATUL"_s << u"X2147483647"_s << true << u"X2147483647"_s;
    QTest::newRow("too long for an integer") << u"HATUL"_s << u"X2147483648"_s << true << u"X2147483648"_s;
}

void TestSzamlaRogzitRules::numberStepping()
{
    QFETCH(QString, mode);
    QFETCH(QString, number);
    QFETCH(bool, up);
    QTEST(invoices::UpDown1Click(number, up, mode), "expected");
}

void TestSzamlaRogzitRules::controlGrossRewritesASingleLine()
{
    SzamlaDokumentum doc;
    doc.tetelek = {aru(1000)};
    doc.kontrollBrutto = Money::forint(12700);
    // The last argument is the control gross before the change. The single line is rewritten from
    // the new one: 12 700 / 1.27 = 10 000 net and 2 700 VAT.
    QVERIFY(invoices::kontrollBruttoKilepes(m_db, doc, Money::forint(1270)));
    QCOMPARE(doc.tetelek[0].brutto, Money::forint(12700));
    QCOMPARE(doc.tetelek[0].netto, Money::forint(10000));
    QCOMPARE(doc.tetelek[0].afa, Money::forint(2700));
    // Unchanged, zero, or more than one line: the lines stay.
    QVERIFY(!invoices::kontrollBruttoKilepes(m_db, doc, Money::forint(12700)));
    doc.kontrollBrutto = Money();
    QVERIFY(!invoices::kontrollBruttoKilepes(m_db, doc, Money::forint(12700)));
    // With two lines it cannot be told which of them should take the new gross, so even a changed
    // amount leaves both as they are.
    doc.tetelek.append(aru(10));
    doc.kontrollBrutto = Money::forint(5000);
    QVERIFY(!invoices::kontrollBruttoKilepes(m_db, doc, Money::forint(12700)));
    QCOMPARE(doc.tetelek[0].brutto, Money::forint(12700));
}

void TestSzamlaRogzitRules::partialVatProposal()
{
    SzamlaDokumentum doc;
    doc.fej.tipus = u"B"_s;
    doc.tetelek = {anyag(100000), line(110, 5, 63500, 0, 0)};
    // The line without VAT key is read as a gross at the rate of the other: 63 500 / 1.27 = 50
    // 000, plus 100 000 makes 150 000.
    QCOMPARE(invoices::reszlegesAfaJavaslat(m_db, doc), std::optional(Money::forint(150000)));
    doc.tetelek = {line(110, 5, 63500, 0, 0), line(Anyag, 5, 100000, 5000, Afa5)};
    // The order of the two lines does not matter. At 5 % it is 63 500 / 1.05 = 60 476.19, rounded
    // to 60 476, plus 100 000.
    QCOMPARE(invoices::reszlegesAfaJavaslat(m_db, doc), std::optional(Money::forint(160476)));
    // A 0 % key is not a rate; a third line makes no proposal.
    doc.tetelek = {line(Anyag, 5, 100000, 0, Afa0), line(110, 5, 63500, 0, 0)};
    QVERIFY(!invoices::reszlegesAfaJavaslat(m_db, doc));
    doc.tetelek = {anyag(100000), line(110, 5, 63500, 0, 0), anyag(1)};
    QVERIFY(!invoices::reszlegesAfaJavaslat(m_db, doc));
}

void TestSzamlaRogzitRules::reverseChargeDateShownForIncomingOnly()
{
    SzamlaDokumentum doc;
    doc.fej.tipus = u"B"_s;
    doc.tetelek = {anyag(100), line(Vetomag, 5, 100, 0, Ford27)};
    // The answer is returned and also kept in the document, where the checks before the save look
    // at it.
    QVERIFY(invoices::FordAfaEsedOnOff(m_db, doc));
    QVERIFY(doc.fordAfaEsedLathato);
    doc.tetelek.removeLast();
    QVERIFY(!invoices::FordAfaEsedOnOff(m_db, doc));
    doc.fej.tipus = u"K"_s;
    doc.tetelek = {line(Vetomag, 5, 100, 0, Ford27)};
    // The same reverse charge line gives no date on an outgoing invoice, so the type decides as
    // well as the line.
    QVERIFY(!invoices::FordAfaEsedOnOff(m_db, doc));
}

void TestSzamlaRogzitRules::newInvoiceOffers()
{
    SzamlaKornyezet k;
    k.fizmodok = invoices::fizmodLista(m_db);
    k.beallitasok.afa45 = true;
    invoices::SzamlaBetoltesKeres r;
    r.SzamlaTipus = u"K"_s;
    // The offered dates start from the last issue date and not from today: 2024-03-01 plus 8 days
    // is 2024-03-09, and 45 more days give 2024-04-23.
    r.utolsoKelt = d("2024-03-01");
    r.today = d("2024-05-10");
    invoices::SzamlaBetoltes b = invoices::BizonylatAdatokBetoltese(m_db, r, k);
    QCOMPARE(b.caption, u"Új kimenő számla rögzítése"_s);
    QCOMPARE(b.doc.fej.fizmodkod, int(Atutalas));
    QCOMPARE(iso(b.doc.fej.esedekesseg), u"2024-03-09"_s);
    QCOMPARE(iso(b.doc.fej.teljesites), u"2024-03-09"_s);
    QCOMPARE(iso(b.doc.fej.afaesed), u"2024-04-23"_s);
    QVERIFY(b.autoKitoltesElerheto);

    // The latest outgoing invoice under cash accounting makes the next one so, without VAT date.
    db::exec(m_db,
             u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod, "
             "penzforgalmiafas) values ('K', 301, 'P1', '2024-02-01', '2024-02-01', '2024-02-01', 2, 'T')"_s);
    b = invoices::BizonylatAdatokBetoltese(m_db, r, k);
    QVERIFY(b.doc.fej.penzforgalmiafas);
    QVERIFY(b.doc.fej.afaesed.isNull());
}

void TestSzamlaRogzitRules::copyStartsUnsettled()
{
    // Settlement date, settled amount and buildno are all filled here, so that a copy which kept
    // one of them would be noticed.
    const int id = db::scalar(m_db,
                              u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, "
                              "kiegyenlites, fizmodkod, netto, mnetto, afa, brutto, kiegyenlitve, buildno) values "
                              "('K', 301, 'M1', '2024-02-01', '2024-02-02', '2024-02-03', '2024-02-04', 2, 100, 100, "
                              "27, 127, 127, 4) returning id"_s)
                       .toInt();
    db::exec(m_db,
             u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) values "
             "(?, 101, 1, 1, 100, 27, 127)"_s,
             {id});
    SzamlaKornyezet k;
    k.fizmodok = invoices::fizmodLista(m_db);
    // Nothing to modify but an id to load: this combination makes a copy. Equal ids would open the
    // invoice itself.
    invoices::SzamlaBetoltesKeres r{0, id, u"K"_s, d("2024-03-01"), d("2024-05-10")};
    invoices::SzamlaBetoltes b = invoices::BizonylatAdatokBetoltese(m_db, r, k);
    // The copy keeps number, partner and lines but not the identity: id, buildno and settlement
    // start empty, and the lines no longer point to the source.
    QCOMPARE(b.doc.fej.id, 0);
    QCOMPARE(b.doc.fej.bizonylatszam, u"M1"_s);
    QCOMPARE(b.doc.fej.buildno, 0);
    QVERIFY(b.doc.fej.kiegyenlites.isNull());
    QCOMPARE(b.doc.fej.kiegyenlitve, Money());
    QCOMPARE(b.doc.ugyfelnev, u"Vevő Kft."_s);
    QCOMPARE(b.doc.tetelek.size(), 1);
    QCOMPARE(b.doc.tetelek[0].fejid, 0);
    // The control gross is taken from the stored invoice, 100 + 27, so the copy agrees with its
    // lines from the start.
    QCOMPARE(b.doc.kontrollBrutto, Money::forint(127));
    QVERIFY(!b.autoKitoltesElerheto);

    db::exec(m_db, u"delete from szamla where id = ?"_s, {id});
    // When the source is gone, loading falls back to an empty new invoice and clears the id,
    // instead of failing.
    b = invoices::BizonylatAdatokBetoltese(m_db, r, k);
    QCOMPARE(b.BetoltendoID, 0);
    QVERIFY(b.doc.fej.bizonylatszam.isEmpty());
}

SzamlaDokumentum TestSzamlaRogzitRules::valid(const QString& tipus) const
{
    SzamlaDokumentum doc;
    doc.fej.tipus = tipus;
    doc.fej.ugyfelid = tipus == u"K"_s ? Vevo : Szallito;
    doc.fej.bizonylatszam = u"SZ-1"_s;
    doc.fej.kelt = d("2024-03-01");
    doc.fej.teljesites = d("2024-03-01");
    doc.fej.esedekesseg = d("2024-03-09");
    doc.fej.afaesed = d("2024-03-01");
    doc.fej.fizmodkod = Atutalas;
    // One line of 1 000 net at 27 %, which makes the control gross of 1 270 below agree to the
    // forint. Tests that change the lines have to change that amount too.
    doc.tetelek = {tipus == u"K"_s ? aru(1000) : anyag(1000)};
    doc.kontrollBrutto = Money::forint(1270);
    return doc;
}

// The change column holds words separated by spaces, each of which spoils one thing in the valid
// document. Text and field are what the first broken rule has to return.
void TestSzamlaRogzitRules::rulesInOrder_data()
{
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<SzamlaMezo>("field");

    // Tail shared by the messages about partial deduction.
    const QString partial =
        u"\n(Konkrét példát az ÁFA részleges levonásának könyveléséhez a jobb felső sarokban található Segítség "
        "gombra kattintva olvashat!)"_s;
    QTest::newRow("valid outgoing") << u"K"_s << QString() << QString() << SzamlaMezo::None;
    QTest::newRow("valid incoming") << u"B"_s << QString() << QString() << SzamlaMezo::None;
    QTest::newRow("no partner") << u"K"_s << u"nopartner"_s << u"Kérem, válasszon ki egy partnert!"_s
                                << SzamlaMezo::Ugyfel;
    QTest::newRow("name of two partners")
        << u"K"_s << u"twice"_s
        << u"Ilyen néven 2 ügyfél is szerepel a törzsben!\nVálassza ki az ügyfelet a partnernyilvántartásból vagy "
           "rögzítse fel új ügyfélként!"_s
        << SzamlaMezo::Ugyfel;
    // Both number and partner are missing, and the partner is the one reported. This fixes the
    // order of the two checks.
    QTest::newRow("no number, partner checked first")
        << u"K"_s << u"nonumber nopartner"_s << u"Kérem, válasszon ki egy partnert!"_s << SzamlaMezo::Ugyfel;
    QTest::newRow("no number") << u"K"_s << u"nonumber"_s << u"Kérem, adja meg a bizonylatszámot!"_s
                               << SzamlaMezo::Bizonylatszam;
    QTest::newRow("no VAT date") << u"K"_s << u"novat"_s << u"Kérem, határozza meg az ÁFA esedékesség időpontját!"_s
                                 << SzamlaMezo::Afaesed;
    QTest::newRow("reverse charge before the VAT date")
        << u"B"_s << u"reverse early"_s
        << u"A fordított ÁFA levonásba helyezése nem lehet korábbi, mint az ÁFA esedékesség!"_s
        << SzamlaMezo::Fordafaesed;
    QTest::newRow("reverse charge without VAT date")
        << u"B"_s << u"reverse cash"_s
        << u"A fordított ÁFA levonásba helyezésének dátuma nem lehet kitöltve, ha az ÁFA esedékesség mező is üres!"_s
        << SzamlaMezo::Fordafaesed;
    QTest::newRow("partial with one line")
        << u"B"_s << u"partial"_s << u"Kérem, rögzítsen legalább két sort a számlához!"_s + partial
        << SzamlaMezo::Tetelek;
    // The original net of 1 500 equals the lines, 1 000 + 500, which would mean that there is
    // nothing partial about the deduction.
    QTest::newRow("partial equal to the lines")
        << u"B"_s << u"partial twolines equal"_s
        << u"Kérem, adja meg a számláról leolvasható eredeti nettó összeget, ami részleges ÁFA levonás esetén "
           "matematikailag nem lehet azonos a kontírsorok összesen nettó összegével!"_s
               + partial
        << SzamlaMezo::EredetiNetto;
    // Both lines carry a VAT key here, while a partial deduction needs one line without.
    QTest::newRow("partial without keyless line")
        << u"B"_s << u"partial twokeyed"_s << u"A részleges ÁFA levonás nem megfelelően van kontírozva!"_s + partial
        << SzamlaMezo::None;
    QTest::newRow("no line") << u"K"_s << u"nolines"_s << u"Kérem, rögzítsen legalább egy sort a számlához!"_s
                             << SzamlaMezo::Tetelek;
    QTest::newRow("too large") << u"K"_s << u"huge"_s << u"A bruttó végösszeg túl nagy!"_s << SzamlaMezo::Tetelek;
    QTest::newRow("control gross 1 Ft off")
        << u"K"_s << u"control"_s << u"A megadott bruttó végösszeg nem egyezik a kontírsorok végösszegével!"_s
        << SzamlaMezo::KontrollBrutto;
    QTest::newRow("predecessor is the invoice itself")
        << u"B"_s << u"selfpredecessor"_s
        << u"Az előzmény számla sorszáma nem egyezhet meg a rögzíteni kívánt számla bizonylatszámával!"_s
        << SzamlaMezo::Elozmeny;
    // The named E-9 has a predecessor of its own, E-7, so it is a correction and not the original
    // invoice.
    QTest::newRow("predecessor is a correction")
        << u"B"_s << u"correction"_s
        << u"Az előzmény számla nem mutathat egy másik számla stornó/módosító számlájára!\nAz eredeti (kiinduló) "
           "számla bizonylatszámát szükséges itt megadni!"_s
        << SzamlaMezo::Elozmeny;
    // The named E-8 is an original, but E-9 already refers to SZ-1, the number being recorded, and
    // that would close a circle.
    QTest::newRow("predecessor chain")
        << u"B"_s << u"chain"_s
        << u"Az előzmény számla kitöltése során a program körbehivatkozást észlelt!\nA jelenleg rögzíteni kívánt "
           "SZ-1 bizonylatszámra már történik hivatkozás előzmény számlaként ennél a számlánál: E-9"_s
        << SzamlaMezo::Elozmeny;
    QTest::newRow("no payment method") << u"K"_s << u"nopayment"_s << u"Kérem, adja meg a fizetési módot!"_s
                                       << SzamlaMezo::Fizmod;
}

void TestSzamlaRogzitRules::rulesInOrder()
{
    QFETCH(QString, tipus);
    QFETCH(QString, change);
    QFETCH(QString, text);
    QFETCH(SzamlaMezo, field);
    // Splitting into a list makes contains compare whole words instead of parts of the text.
    const QStringList c = change.split(u' ', Qt::SkipEmptyParts);
    SzamlaDokumentum doc = valid(tipus);
    if (c.contains(u"nopartner"_s)) {
        doc.fej.ugyfelid = 0;
    }
    if (c.contains(u"twice"_s)) {
        doc.fej.ugyfelid = 0;
        // The id is cleared so that the partner is searched by name, and the spaces and line break
        // around the name must not hide the two matches.
        doc.ugyfelnev = u" Kettős\n"_s;
    }
    if (c.contains(u"nonumber"_s)) {
        // A number made of blanks and line breaks has to count as missing.
        doc.fej.bizonylatszam = u" \r\n "_s;
    }
    if (c.contains(u"novat"_s)) {
        doc.fej.afaesed = QDate();
    }
    if (c.contains(u"reverse"_s)) {
        doc.tetelek = {line(Vetomag, 5, 1000, 270, Ford27)};
        // Set by hand, because the function that works out this flag from the lines is not called
        // in this test. The date below is two days before the VAT date.
        doc.fordAfaEsedLathato = true;
        doc.fej.fordafaesed = d("2024-02-28");
    }
    if (c.contains(u"cash"_s)) {
        doc.fej.penzforgalmiafas = true;
        // The VAT date is cleared but the reverse charge date set above stays, and this pair is
        // what the rule refuses.
        doc.fej.afaesed = QDate();
    }
    if (c.contains(u"partial"_s)) {
        doc.reszlegesAfa = true;
        doc.eredetiNetto = Money::forint(1500);
    }
    if (c.contains(u"twolines"_s) || c.contains(u"twokeyed"_s)) {
        doc.tetelek = {anyag(1000), c.contains(u"twokeyed"_s) ? anyag(500) : line(110, 5, 500, 0, 0)};
        // The control gross follows the second line, 1 270 + 500 = 1 770 or 1 270 + 635 = 1 905,
        // so that its own check does not interfere.
        doc.kontrollBrutto = Money::forint(1270 + (c.contains(u"twokeyed"_s) ? 635 : 500));
    }
    if (c.contains(u"twokeyed"_s)) {
        // The lines add up to 1 500 net, so 1 400 gets past the rule about equal nets and reaches
        // the one about the VAT keys.
        doc.eredetiNetto = Money::forint(1400);
    }
    if (c.contains(u"nolines"_s)) {
        doc.tetelek.clear();
    }
    if (c.contains(u"huge"_s)) {
        // The control gross is left at 1 270, so this row also shows that the size is checked
        // before the two totals are compared.
        doc.tetelek = {line(Aru, 1, 100'000'000'000, 0, 0)};
    }
    if (c.contains(u"control"_s)) {
        doc.kontrollBrutto = Money::forint(1271);
    }
    if (c.contains(u"selfpredecessor"_s)) {
        // Written in small letters on purpose: the comparison with SZ-1 has to ignore case.
        doc.fej.elozmenyszla = u"sz-1"_s;
    }
    if (c.contains(u"correction"_s) || c.contains(u"chain"_s)) {
        db::exec(m_db,
                 u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod, "
                 "elozmenyszla) values ('B', 302, 'E-9', '2024-01-01', '2024-01-01', '2024-01-01', 2, ?), "
                 "('B', 302, 'E-8', '2024-01-01', '2024-01-01', '2024-01-01', 2, null)"_s,
                 {c.contains(u"chain"_s) ? u"SZ-1"_s : u"E-7"_s});
        // Both invoices are inserted in either case. A chain names the clean original E-8, a
        // correction names E-9, which refers to another one.
        doc.fej.elozmenyszla = c.contains(u"chain"_s) ? u"E-8"_s : u"E-9"_s;
    }
    if (c.contains(u"nopayment"_s)) {
        // An id that is not in the list of payment methods counts as none chosen.
        doc.fej.fizmodkod = 99;
    }
    ScriptedMessages msgs;
    invoices::SzamlaMentesKornyezet ctx;
    ctx.db = m_db;
    ctx.rogzites.fizmodok = invoices::fizmodLista(m_db);
    const auto h = invoices::Ellenorzesok(0, doc, ctx);
    QCOMPARE(h ? h->text : QString(), text);
    QCOMPARE(h ? h->mezo : SzamlaMezo::None, field);
    // A refusal is handed back to the caller and not shown here, so no message may have appeared.
    QCOMPARE(msgs.texts(), QStringList());
    if (!h) {
        QVERIFY(!invoices::Ellenorzesok(1, doc, ctx));
    }
}

// Each row makes an invoice that is unusual but allowed, so the check asks the user instead of
// refusing outright.
void TestSzamlaRogzitRules::questionsRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("question");
    QTest::addColumn<SzamlaMezo>("field");

    QTest::newRow("issue year") << u"year"_s
                                << u"Biztos benne, hogy ebben a tárgyévben kiállított számlát kíván rögzíteni: 2024?"_s
                                << SzamlaMezo::Kelt;
    QTest::newRow("VAT date under cash accounting")
        << u"cash"_s
        << u"Pénzforgalmi elszámolás esetén csak speciális esetben (lásd Súgó) van szükség az ÁFA esedékesség "
           "megadására!\nBiztos benne, hogy ebben az esetben speciális eset áll fent?"_s
        << SzamlaMezo::Afaesed;
    QTest::newRow("VAT date before performance")
        << u"early"_s << u"Biztos benne, hogy az ÁFA esedékesség időpontja korábbi, mint a teljesítés?"_s
        << SzamlaMezo::Afaesed;
    QTest::newRow("credit note without predecessor")
        << u"credit"_s
        << u"FIGYELEM!\n\nNem adta meg az előzmény számla sorszámát, így ez a számla nem fog rákerülni az M-es "
           "nyomtatványra!\nBiztosan folytatja?"_s
        << SzamlaMezo::Elozmeny;
    // The apostrophe in the number checks that it reaches the search and the message unchanged.
    QTest::newRow("predecessor not found")
        << u"unknown"_s
        << u"FIGYELEM!\n\nA(z) X'1 sorszámú előzmény számla nem található ennél az ügyfélnél (ügyfélkód: 302), így "
           "az M-02-K lap kitöltése hiányos lehet!\nBiztosan folytatja?"_s
        << SzamlaMezo::Elozmeny;
}

void TestSzamlaRogzitRules::questionsRefused()
{
    QFETCH(QString, change);
    QFETCH(QString, question);
    SzamlaDokumentum doc = valid(u"B"_s);
    invoices::SzamlaMentesKornyezet ctx;
    ctx.db = m_db;
    ctx.rogzites.fizmodok = invoices::fizmodLista(m_db);
    if (change == u"year"_s) {
        // The last issue date is in 2023 and the invoice is of 2024, which is what raises the
        // question about the year.
        ctx.utolsoKelt = d("2023-12-31");
    } else if (change == u"cash"_s) {
        doc.fej.penzforgalmiafas = true;
    } else if (change == u"early"_s) {
        doc.fej.afaesed = d("2024-02-29");
    } else if (change == u"credit"_s) {
        doc.tetelek = {anyag(-1000)};
        doc.kontrollBrutto = Money::forint(-1270);
    } else if (change == u"unknown"_s) {
        doc.fej.elozmenyszla = u"X'1"_s;
    }
    ScriptedMessages msgs;
    // Answering no stops the save. The returned text is empty because the user has already seen
    // the question, and only the field to go to remains.
    msgs.answerNo();
    const auto h = invoices::Ellenorzesok(0, doc, ctx);
    QVERIFY(h);
    QCOMPARE(h->text, QString());
    QTEST(h->mezo, "field");
    QCOMPARE(msgs.texts(), QStringList{question});
    msgs.clear();
    msgs.answerYes();
    // The same document passes after a yes, and the single question in the list proves that
    // nothing else was asked on the way.
    QVERIFY(!invoices::Ellenorzesok(0, doc, ctx));
    QCOMPARE(msgs.texts(), QStringList{question});
}

// The original net must lie between A, the deductible net, and S, the sum of the lines, with 2 Ft
// allowed on both sides: 149 998 to 163 502.
void TestSzamlaRogzitRules::partialVatRange_data()
{
    QTest::addColumn<int>("sign");
    QTest::addColumn<qint64>("original");
    QTest::addColumn<bool>("passes");

    // Lines of 100 000 at 27 % and 63 500 without key: A = 150 000, S = 163 500.
    QTest::newRow("the deductible net") << 1 << qint64(150000) << true;
    QTest::newRow("2 Ft under the bound") << 1 << qint64(149998) << true;
    QTest::newRow("3 Ft under") << 1 << qint64(149997) << false;
    QTest::newRow("2 Ft over the whole net") << 1 << qint64(163502) << true;
    QTest::newRow("3 Ft over") << 1 << qint64(163503) << false;
    QTest::newRow("wrong sign") << 1 << qint64(-150000) << false;
    // With a negative invoice the range is mirrored, so -149 997 is 3 Ft too close to zero and
    // fails.
    QTest::newRow("negative deductible net") << -1 << qint64(-150000) << true;
    QTest::newRow("negative whole net") << -1 << qint64(-163502) << true;
    QTest::newRow("negative 3 Ft under") << -1 << qint64(-149997) << false;
}

void TestSzamlaRogzitRules::partialVatRange()
{
    QFETCH(int, sign);
    QFETCH(qint64, original);
    QFETCH(bool, passes);
    SzamlaDokumentum doc = valid(u"B"_s);
    doc.tetelek = {anyag(sign * 100000), line(110, 5, sign * 63500, 0, 0)};
    // 127 000 for the first line with its VAT plus 63 500 for the second, with the sign of the
    // row.
    doc.kontrollBrutto = Money::forint(sign * 190500);
    doc.reszlegesAfa = true;
    doc.eredetiNetto = Money::forint(original);
    // The predecessor is named and inserted below, so neither question about it comes up, not even
    // for the negative rows.
    doc.fej.elozmenyszla = u"E-0"_s;
    db::exec(m_db,
             u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod) values "
             "('B', 302, 'E-0', '2024-01-01', '2024-01-01', '2024-01-01', 2)"_s);
    invoices::SzamlaMentesKornyezet ctx;
    ctx.db = m_db;
    ctx.rogzites.fizmodok = invoices::fizmodLista(m_db);
    ScriptedMessages msgs;
    const auto h = invoices::Ellenorzesok(0, doc, ctx);
    QCOMPARE(!h, passes);
    if (h) {
        QVERIFY(h->text.startsWith(u"A megadott nettó összeg nem helyes"_s));
        QCOMPARE(h->mezo, SzamlaMezo::EredetiNetto);
    } else {
        // After the preparation the two nets are kept apart: the one given by the user goes to
        // mnetto, the sum of the lines to netto.
        QVERIFY(!invoices::AdatmentesElokeszitese(doc, ctx));
        QCOMPARE(doc.fej.mnetto, Money::forint(original));
        QCOMPARE(doc.fej.netto, Money::forint(sign * 163500));
    }
}

// Cash amounts go to the nearest 5 Ft: 1 002 loses 2 and 1 003 gains 2. Only a new cash invoice is
// rounded, either by itself or after a yes, depending on the mode.
void TestSzamlaRogzitRules::cashRounding_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("fizmod");
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<qint64>("rounding"); // 0: no line
    QTest::addColumn<qint64>("control");

    QTest::newRow("1 002 down") << u"AUTO"_s << int(Keszpenz) << qint64(1002) << false << qint64(-2) << qint64(1000);
    QTest::newRow("1 003 up") << u"AUTO"_s << int(Keszpenz) << qint64(1003) << false << qint64(2) << qint64(1005);
    QTest::newRow("already round") << u"AUTO"_s << int(Keszpenz) << qint64(1005) << false << qint64(0) << qint64(1005);
    QTest::newRow("modify never rounds") << u"AUTO"_s << int(Keszpenz) << qint64(1002) << true << qint64(0)
                                         << qint64(1002);
    QTest::newRow("manual") << u"KÉZI"_s << int(Keszpenz) << qint64(1002) << false << qint64(0) << qint64(1002);
    QTest::newRow("not cash") << u"AUTO"_s << int(Atutalas) << qint64(1002) << false << qint64(0) << qint64(1002);
    QTest::newRow("asked, yes") << u"KÉRDÉSKELL"_s << int(Keszpenz) << qint64(1002) << false << qint64(-2)
                                << qint64(1000);
}

void TestSzamlaRogzitRules::cashRounding()
{
    QFETCH(QString, mode);
    QFETCH(int, fizmod);
    QFETCH(qint64, gross);
    QFETCH(bool, modify);
    QFETCH(qint64, rounding);
    QFETCH(qint64, control);
    for (const QString tipus : {u"K"_s, u"B"_s}) {
        SzamlaDokumentum doc = valid(tipus);
        // The line has no VAT key, so its net is also its gross and the amount in the table is the
        // total of the invoice.
        doc.tetelek = {line(tipus == u"K"_s ? Aru : Anyag, tipus == u"K"_s ? 1 : 5, gross, 0, 0)};
        doc.kontrollBrutto = Money::forint(gross);
        doc.fej.fizmodkod = fizmod;
        invoices::SzamlaMentesKornyezet ctx;
        ctx.db = m_db;
        ctx.rogzites.fizmodok = invoices::fizmodLista(m_db);
        ctx.rogzites.beallitasok.kerekitesMod = mode;
        // A value other than 0 marks the save as a modification, which keeps its amounts as they
        // are.
        ctx.ModositandoID = modify ? 1 : 0;
        ScriptedMessages msgs;
        // The answer is scripted only for the mode that asks, and the last check of the loop makes
        // sure that the other modes stay silent.
        if (mode == u"KÉRDÉSKELL"_s) {
            msgs.answerYes();
        }
        QVERIFY(!invoices::AdatmentesElokeszitese(doc, ctx));
        QCOMPARE(doc.tetelek.size(), rounding ? 2 : 1);
        if (rounding) {
            const postings::PostingLine& l = doc.tetelek.last();
            // The rounding line is the last one, with a title and column of its own for each
            // invoice type.
            QCOMPARE(l.jogcimkod, tipus == u"K"_s ? 1 : 2);
            QCOMPARE(l.oszlopid, tipus == u"K"_s ? 2 : 9);
            QCOMPARE(l.netto, Money::forint(rounding));
            QCOMPARE(l.brutto, Money::forint(rounding));
            QCOMPARE(l.megjegyzes, u"készpénzes fizetés miatti kerekítés"_s);
        }
        // The control gross moves together with the added line, otherwise the rounded invoice
        // would no longer agree with the amount typed.
        QCOMPARE(doc.kontrollBrutto, Money::forint(control));
        QCOMPARE(doc.fej.brutto, Money::forint(control));
        QCOMPARE(msgs.texts().size(), mode == u"KÉRDÉSKELL"_s ? 1 : 0);
    }
}

// No widget is created by these tests, so they run with a plain core application and need no
// display.
QTEST_GUILESS_MAIN(TestSzamlaRogzitRules)
#include "tst_szamlarogzitrules.moc"
