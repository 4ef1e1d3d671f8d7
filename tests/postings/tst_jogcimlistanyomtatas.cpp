/*
 * Prints the list of titles to a PDF and reads the pages back as text, so the checks cover what a
 * reader would see rather than the layout's inner state. Rows come either from a filtered query or
 * from a loop in memory, and both go through print(), which lays out, writes and extracts. The
 * last test leaves printing aside and checks that the print options survive a save and a load.
 */
#include "common/settings.h"
#include "companyfixture.h"
#include "jogcimlistanyomtatas.h"
#include "pdftext.h"
#include "report/document.h"
#include "scriptedmessages.h"
#include "tempsettings.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;

class TestJogcimListaNyomtatas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void aFilteredListOnOnePage();
    void aLongListRepeatsItsColumnTitles();
    void theOptionsAreKeptPerUser();

private:
    // Returns a null string and leaves the page count untouched if the PDF can't be written, so
    // callers start the count at 0 to make a failed write show up.
    QString print(const postings::JogcimNyomtatasAdatok& a, const postings::JogcimNyomtatasBeallitas& b, int* pages);
    std::unique_ptr<CheckedCompany> m_company;
    QSqlDatabase m_db;
    // Holds the PDF, which each print() overwrites under the same name; the directory is deleted
    // with the test object.
    QTemporaryDir m_dir;
};

void TestJogcimListaNyomtatas::initTestCase()
{
    m_company = std::make_unique<CheckedCompany>();
    m_db = m_company->db();
    ScriptedMessages msgs;
    QVERIFY(m_company->check());
}

void TestJogcimListaNyomtatas::cleanupTestCase()
{
    m_db = QSqlDatabase();
    m_company.reset();
}

QString TestJogcimListaNyomtatas::print(const postings::JogcimNyomtatasAdatok& a,
                                        const postings::JogcimNyomtatasBeallitas& b,
                                        int* pages)
{
    const QString file = m_dir.filePath(u"jogcimek.pdf"_s);
    const report::Document doc = report::layout(postings::JogcimekListaNyomtatas(a, b));
    if (!doc.writePdf(file)) {
        return QString();
    }
    *pages = testsupport::pdfPageCount(file);
    QString all;
    for (int p = 1; p <= *pages; ++p) {
        // A form feed closes each page, the last one too: two pages give "one\ftwo\f". The long
        // list test splits on it and has to skip the empty part at the end.
        all += testsupport::pdfPageText(file, p, false) + u"\f"_s;
    }
    return all;
}

void TestJogcimListaNyomtatas::aFilteredListOnOnePage()
{
    postings::JogcimSzuresFeltetelek c;
    // Clears the criteria first; the three set below are then the only ones in force.
    c.SzuresTorlese();
    c.gyorskod = u"b"_s;
    c.gyorskodszurmod = common::Kezdodik;
    c.penzmozgas = 1;
    const postings::JogcimLista l = postings::JogcimListaOlvasas(m_db, c);
    QCOMPARE(l.sorok.size(), 8); // b0, b5, b18, b27, bank, bank-, bér, beru
    postings::JogcimNyomtatasAdatok a;
    a.sorok = l.sorok;
    a.leiras = l.leiras;
    a.lista1Sor = u"Próba Kft."_s;
    a.lista2Sor = u"1234 Budapest, Fő utca 1."_s;
    // A fixed time, so that the printed "2024.05.06. 10:30" can be compared.
    a.nyomtatasIdeje = QDateTime(QDate(2024, 5, 6), QTime(10, 30));
    a.lablec = u"Készült a Stelvarodnik programmal"_s;
    a.satirozasSzin = QColor(230, 230, 230);
    int pages = 0;
    // The default options print the date, which the second print below turns off.
    const QString text = print(a, {}, &pages);
    QCOMPARE(pages, 1);
    for (const QString& expected : {u"Jogcímek listája"_s,
                                    u"Próba Kft."_s,
                                    u"1234 Budapest, Fő utca 1."_s,
                                    u"2024.05.06. 10:30"_s,
                                    u"( 8 db )"_s,
                                    u"Szűrőfeltételek:"_s,
                                    u"a gyorskód \"b\" részlettel kezdődik,"_s,
                                    u"csak kiadások."_s,
                                    u"Gyorskód"_s,
                                    u"Stelvarodnik oszlopa"_s,
                                    u"ÁFA kulcs neve"_s,
                                    u"Pénzmozgás"_s,
                                    u"Alkalmazottak bére és közterhei"_s,
                                    u"Kiadás"_s,
                                    u"Készült a Stelvarodnik programmal"_s,
                                    u"1/1 oldal"_s}) {
        // Looks for each text on its own, since the order of extracted text depends on where it
        // stands on the page. A failure shows the whole text.
        QVERIFY2(text.contains(expected), qPrintable(expected + u" in\n"_s + text));
    }
    // Without the date option and unfiltered: neither the date nor the filter lines.
    a.leiras.clear();
    postings::JogcimNyomtatasBeallitas b;
    b.datum = false;
    b.racsozas = true;
    b.satirozas = false;
    // Same rows as before, so "( 8 db )" has to stay while the date and the filter block go.
    const QString plain = print(a, b, &pages);
    QVERIFY(!plain.contains(u"2024.05.06."_s));
    QVERIFY(!plain.contains(u"Szűrőfeltételek:"_s));
    QVERIFY(plain.contains(u"( 8 db )"_s));
}

void TestJogcimListaNyomtatas::aLongListRepeatsItsColumnTitles()
{
    QList<postings::JogcimListaSor> sorok;
    // 150 rows with names too long for one line are enough to fill at least three pages, which
    // gives a first, a middle and a last page to check.
    for (int i = 1; i <= 150; ++i) {
        postings::JogcimListaSor s;
        s.ID = i;
        s.GYORSKOD = u"k"_s + QString::number(i);
        s.MEGNEVEZES = u"Jogcím %1 egy olyan hosszú névvel, hogy két sorba kell törnie a listán"_s.arg(i);
        s.OSZLOPNEV = u"Egyéb költségként elszámolható kiadás"_s;
        s.CALCBVAGYK = u"Kiadás"_s;
        sorok << s;
    }
    postings::JogcimNyomtatasAdatok a;
    a.sorok = sorok;
    a.nyomtatasIdeje = QDateTime::currentDateTime();
    int pages = 0;
    const QString text = print(a, {}, &pages);
    QVERIFY(pages >= 3);
    const QStringList perPage = text.split(u'\f', Qt::SkipEmptyParts);
    // A page without any text would be skipped by the split and make the two counts differ.
    QCOMPARE(perPage.size(), pages);
    for (int p = 0; p < pages; ++p) {
        QVERIFY(perPage[p].contains(u"Megnevezés"_s));
        // The index starts at 0 and the printed number at 1: with three pages, p = 2 expects "3/3
        // oldal".
        QVERIFY(perPage[p].contains(u"%1/%2 oldal"_s.arg(p + 1).arg(pages)));
    }
    QCOMPARE(perPage.first().count(u"Jogcímek listája"_s), 1);
    // The column titles repeat on each page, but the list's own title stands on the first page
    // only.
    QVERIFY(!perPage.last().contains(u"Jogcímek listája"_s));
    QVERIFY(text.contains(u"k150"_s));
    QVERIFY(text.contains(u"( 150 db )"_s));
}

void TestJogcimListaNyomtatas::theOptionsAreKeptPerUser()
{
    // Has to exist before the first read, which expects the default options and not saved ones.
    TempSettings settings;
    const postings::JogcimNyomtatasBeallitas d = postings::JogcimNyomtatasBeallitasOlvasas();
    QVERIFY(d.datum);
    QVERIFY(!d.racsozas);
    QVERIFY(d.satirozas);
    // Each flag is the opposite of its default, so one that isn't saved or loaded fails its check
    // below.
    postings::JogcimNyomtatasBeallitasMentes({false, true, false});
    const postings::JogcimNyomtatasBeallitas r = postings::JogcimNyomtatasBeallitasOlvasas();
    QVERIFY(!r.datum);
    QVERIFY(r.racsozas);
    QVERIFY(!r.satirozas);
    // Reads the stored entry itself, to fix its name and the form "1" for true. The default is a
    // null string, so a missing entry fails.
    QCOMPARE(common::RegBeallitasOlvas(true, u"Nyomtatás"_s, u"Jogcímek_rácsozás"_s, QString()), u"1"_s);
}

QTEST_MAIN(TestJogcimListaNyomtatas)
#include "tst_jogcimlistanyomtatas.moc"
