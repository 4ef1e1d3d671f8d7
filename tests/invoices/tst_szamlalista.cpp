/*
 * Prints invoice lists from a real company database and looks for the expected texts in the
 * finished PDF. The database is filled once, and both tests read the same three invoices without
 * changing them. A test sets its filter criteria, adatok() turns them into the list's data through
 * the query, totals and settlement functions, the test then adjusts the print options, and pdf()
 * lays out and writes the file whose text is checked.
 */
#include "../postings/postingscompany.h"
#include "invoicecompany.h"
#include "pdftext.h"
#include "report/document.h"
#include "scriptedmessages.h"
#include "szamlalista.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace invoicefixture;
using common::Money;

class TestSzamlaLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void incomingListWithSettlements();
    void unfilteredListWithoutBlock();

private:
    invoices::SzamlalistaAdatok adatok(const invoices::SzamlaSzuresKriteriumok& k);
    QString pdf(const invoices::SzamlalistaAdatok& a);

    // Members are destroyed in reverse order, so the connection handle m_db goes before the
    // database object it was opened from.
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
    QTemporaryDir m_dir;
};

// The inserts come after seedInvoices, because the other invoice tests count on an empty szamla
// table right after it. BE-1 is fully paid through posting 41, BE-2 is open with 500, and KI-1 is
// the one outgoing invoice.
void TestSzamlaLista::initTestCase()
{
    QVERIFY(openPostingsCompany(m_company, m_db));
    seedInvoices(m_db);
    db::execText(m_db,
                 u"insert into szamla (id, tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod, "
                 "netto, afa, brutto, kiegyenlitve, megjegyzes) values "
                 "(1, 'B', 302, 'BE-1', '2024-03-01', '2024-03-01', '2024-03-09', 2, 10000, 2700, 12700, 12700, "
                 "'első megjegyzés'), "
                 "(2, 'B', 303, 'BE-2', '2024-03-05', '2024-03-05', '2024-03-13', 2, 500, 0, 500, 0, null), "
                 "(3, 'K', 301, 'KI-1', '2024-03-05', '2024-03-05', '2024-03-13', 2, 800, 0, 800, 0, null); "
                 "insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, ugyfelid, penzintezetid, "
                 "pvagyb, bvagyk, bevetel, kiadas, szamlaid) values "
                 "(41, 'B', '2024-03-10', 'BE-1', 'Anyag ára', 302, 2, 'B', 'K', 0, 12700, 1)"_s);
}

// Collects what the report needs for one set of criteria. The day is fixed both for the query and
// for the printed time, so the result does not depend on the clock.
invoices::SzamlalistaAdatok TestSzamlaLista::adatok(const invoices::SzamlaSzuresKriteriumok& k)
{
    const invoices::SzamlaLekerdezes q = invoices::GenerateQuery(k, QDate(2024, 5, 1));
    invoices::SzamlalistaAdatok a;
    a.tipus = k.SzamlaTipus;
    a.sorok = invoices::szamlaLista(m_db, q, invoices::rendezes(u"KELT"_s, u"ASC"_s));
    a.osszesen = invoices::CalcOsszesen(a.sorok);
    a.leiras = q.leiras;
    // The query leaves a comma at the end of a filter text; this closes the last one with a full
    // stop, which the incoming test expects after "kezdődik".
    common::SzuresLeirasLezaras(a.leiras);
    a.szurt = q.szurt;
    a.kiegyenlitesek = invoices::kiegyenlitesek(m_db, k.SzamlaTipus);
    a.lista1Sor = u"Próba Kft."_s;
    a.lablec = u"Stelvarodnik lábléc"_s;
    a.nyomtatas = QDateTime(QDate(2024, 5, 1), QTime(10, 30));
    return a;
}

// The path is returned even if writing failed; the warning then explains why the caller's text
// checks fail. The file name is fixed, so a second call overwrites the first PDF.
QString TestSzamlaLista::pdf(const invoices::SzamlalistaAdatok& a)
{
    const QString file = m_dir.filePath(u"lista.pdf"_s);
    const report::Document doc = report::layout(invoices::SzamlalistaReport(a));
    QString error;
    if (!doc.writePdf(file, {}, &error)) {
        qWarning("%s", qPrintable(error));
    }
    return file;
}

void TestSzamlaLista::incomingListWithSettlements()
{
    invoices::SzamlaSzuresKriteriumok k;
    k.SzamlaTipus = u"B"_s;
    k.bizonylatszam = u"BE"_s;
    invoices::SzamlalistaAdatok a = adatok(k);
    a.beallitasok.kiegy = true;
    a.beallitasok.megjegyzes = true;
    // The totals printed are the register's, not sums of the printed rows.
    a.osszesen.brutto = Money::forint(99999);
    const QString file = pdf(a);
    QCOMPARE(testsupport::pdfPageCount(file), 1);
    const QString text = testsupport::pdfPageText(file, 1);
    for (const QString& expected : {u"Bejövő számlák listája"_s,
                                    u"( 2 számla )"_s,
                                    u"Szűrőfeltételek:"_s,
                                    u"a bizonylatszám \"BE\" részlettel kezdődik."_s,
                                    u"Próba Kft."_s,
                                    u"2024.05.01. 10:30"_s,
                                    u"első megjegyzés"_s,
                                    u"Stelvarodnik lábléc"_s,
                                    u"1/1 oldal"_s}) {
        // On failure the message holds the missing text and the whole page, so the difference can
        // be seen without the PDF.
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));
    }
    // The settling payment, an expense, prints positive from the invoice's side.
    QRegularExpression settlement(u"Iktatószám:\\s+41\\s+2024\\.03\\.10\\.\\s+Anyag ára\\s+12 700"_s);
    if (!settlement.match(text).hasMatch()) {
        qWarning().noquote() << text.right(900);
    }
    QVERIFY(settlement.match(text).hasMatch());
    // Net is 10000 + 500, tax 2700 + 0 and the open amount 0 + 500. The rows would give 13 200
    // gross, so 99 999 shows that the overridden total is printed.
    QRegularExpression totals(u"Összesen:\\s+10 500\\s+2 700\\s+99 999\\s+500"_s);
    QVERIFY2(totals.match(text).hasMatch(), qPrintable(text));
    QVERIFY(!text.contains(u"KI-1"_s));
}

// The type alone does not count as a filter, so the block of filter texts must be absent. adatok()
// still sets the print time, and datum = false is what keeps "10:30" off the page.
void TestSzamlaLista::unfilteredListWithoutBlock()
{
    invoices::SzamlaSzuresKriteriumok k;
    k.SzamlaTipus = u"K"_s;
    invoices::SzamlalistaAdatok a = adatok(k);
    a.beallitasok.datum = false;
    const QString text = testsupport::pdfPageText(pdf(a), 1);
    QVERIFY(text.contains(u"Kimenő számlák listája"_s));
    QVERIFY(text.contains(u"( 1 számla )"_s));
    QVERIFY(!text.contains(u"Szűrőfeltételek:"_s));
    QVERIFY(!text.contains(u"10:30"_s));
    QVERIFY(!text.contains(u"Iktatószám:"_s));
}

QTEST_MAIN(TestSzamlaLista)
#include "tst_szamlalista.moc"
