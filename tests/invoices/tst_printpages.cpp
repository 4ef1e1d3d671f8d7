// The pages of the partner list and the invoice list as pdftotext reads them, compared line
// by line with pages recorded from earlier builds, so a change of the layout code that
// moves, drops or reorders a text shows here.

#include "partnerlistanyomtatas.h"
#include "pdftext.h"
#include "report/document.h"
#include "report/fonts.h"
#include "szamlalista.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

// Both page sets carry this text in lablec, so it is part of what is compared: editing it makes
// the recorded pages of the four rows differ.
const QString footer = u"KALVORINTA Stelvarodnik 2.6.0.2650"_s;

// Builds a repeatable name of varying length from the row number. For i = 6 the first word is
// parts[6], "Szolgáltató"; 6 % 4 adds two more, parts[6] again (k = 0) and parts[11 % 9] =
// "Gamma"; being divisible by 6 it gets the long company form instead of "Kft."
QString name(int i)
{
    static const QStringList parts = {u"Alfa"_s,
                                      u"Béta"_s,
                                      u"Gamma"_s,
                                      u"Delta"_s,
                                      u"Épület"_s,
                                      u"Kereskedelmi"_s,
                                      u"Szolgáltató"_s,
                                      u"Fuvarozó"_s,
                                      u"Őrző-védő"_s};
    QString n = parts[i % parts.size()];
    for (int k = 0; k < i % 4; ++k) {
        n += u' ' + parts[(i + k * 5) % parts.size()];
    }
    return n + (i % 6 == 0 ? u" Korlátolt Felelősségű Társaság"_s : u" Kft."_s);
}

// The remainders of i decide which cells stay empty, so changing a divisor changes the recorded
// pages. Row 24, for example, has no adoszam, the euadoszam "HU10000024", the type "V" and the
// town Hódmezővásárhely.
invoices::PartnerNyomtatasAdatok partners(int count, bool filtered)
{
    invoices::PartnerNyomtatasAdatok a;
    for (int i = 1; i <= count; ++i) {
        invoices::PartnerSor p;
        p.id = i;
        p.szlanev = name(i);
        // Rows 7, 14, 21 and so on keep the three address fields empty, which covers a partner
        // without an address.
        if (i % 7 != 0) {
            p.irsz = QString::number(1000 + i * 13);
            p.varos = i % 3 ? u"Budapest"_s : u"Hódmezővásárhely"_s;
            p.cim = i % 5 ? u"Fő utca %1."_s.arg(i) : u"Nagyon hosszú nevű mellékutca %1. II. emelet 4. ajtó"_s.arg(i);
        }
        // The number is padded to seven digits, giving "10000007-2-13" for row 7. An euadoszam
        // comes with multiples of 8, which are multiples of 4 too, so no row has both numbers, and
        // rows such as 4 and 12 have neither.
        p.adoszam = i % 4 ? u"1%1-2-13"_s.arg(i, 7, 10, QChar(u'0')) : QString();
        p.euadoszam = i % 8 == 0 ? u"HU1%1"_s.arg(i, 7, 10, QChar(u'0')) : QString();
        p.tipus = i % 3 == 0 ? u"V"_s : i % 3 == 1 ? u"S"_s : QString();
        a.sorok.append(p);
    }
    if (filtered) {
        a.leiras = {u"a partner neve kezdődik: \"A\","_s, u"csak aktív (nem rejtett) partnerek."_s};
    }
    a.lista1Sor = u"Próba Kft."_s;
    a.lista2Sor = u"1234 Budapest, Fő utca 1."_s;
    // A fixed print time keeps the recorded pages independent of the day the test runs.
    a.nyomtatasIdeje = QDateTime(QDate(2024, 5, 6), QTime(10, 30));
    a.lablec = footer;
    a.satirozasSzin = QColor(224, 224, 224);
    return a;
}

// Fills rows, totals and settlements in one pass, so the totals agree with the rows. Row 9 is
// 90007 net plus 24300 tax, 114307 gross, issued on 2024-01-28, due on 02-05 and settled on 02-02.
invoices::SzamlalistaAdatok invoiceList(const QString& type, int count, bool filtered)
{
    invoices::SzamlalistaAdatok a;
    a.tipus = type;
    for (int i = 1; i <= count; ++i) {
        invoices::SzamlaSor s;
        s.id = i;
        s.tipus = type;
        s.bizonylatszam = i % 8 == 0 ? u"HOSSZU-SZAMLA-%1/2024"_s.arg(i) : u"%1-%2"_s.arg(type).arg(i);
        s.ugyfelnev = name(i);
        s.fizetesimod = i % 2 ? u"Átutalás"_s : u"Készpénz"_s;
        s.kelt = QDate(2024, 1, 1).addDays(i * 3);
        s.teljesites = s.kelt;
        s.esedekesseg = s.kelt.addDays(8);
        s.netto = Money::forint(10000 * i + 7);
        s.afa = Money::forint(2700 * i);
        s.brutto = s.netto + s.afa;
        // A row has either a settlement date or an open amount. Settled rows leave tartozas at its
        // default, and that is what the running total receives from them.
        if (i % 3 == 0) {
            s.kiegyenlites = s.kelt.addDays(5);
        } else {
            s.tartozas = s.brutto;
        }
        s.megjegyzes = i % 4 == 0
                           ? u"megjegyzés a %1. számlához, amely elég hosszú ahhoz, hogy sok helyet foglaljon"_s.arg(i)
                           : QString();
        a.sorok.append(s);
        a.osszesen.netto += s.netto;
        a.osszesen.afa += s.afa;
        a.osszesen.brutto += s.brutto;
        a.osszesen.tartozas += s.tartozas;
        if (i % 3 == 0) {
            // Settlements are keyed by invoice id. Multiples of 9 are also multiples of 3, so the
            // list appended to below already exists. With up to 60 rows the ids 100 + i end at 160
            // and stay apart from the corrections, which start at 209.
            a.kiegyenlitesek[i] = {{100 + i, s.kiegyenlites, s.brutto, u"Kiegyenlítés %1"_s.arg(i)}};
            if (i % 9 == 0) {
                a.kiegyenlitesek[i].append({200 + i, s.kiegyenlites.addDays(1), Money::forint(-100), u"Javítás"_s});
            }
        }
    }
    a.szurt = filtered;
    if (filtered) {
        a.leiras = {u"a számla kelte 2024.01.01. - 2024.12.31.,"_s, u"a fizetési mód: Átutalás, Készpénz."_s};
    }
    a.lista1Sor = u"Próba Kft."_s;
    a.lista2Sor = u"1234 Budapest, Fő utca 1."_s;
    a.lablec = footer;
    a.satirSzin = QColor(224, 224, 224);
    a.nyomtatas = QDateTime(QDate(2024, 5, 1), QTime(10, 30));
    return a;
}

} // namespace

using BuildReport = std::function<report::Report()>;
// Lets the test table hold a builder function as a column value and QFETCH read it back.
Q_DECLARE_METATYPE(BuildReport)

class TestPrintPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();

private:
    QTemporaryDir m_dir;
};

// Runs once before the table rows, so the font substitutions are in place before a report is laid
// out.
void TestPrintPages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    report::installFontSubstitutions();
}

// The "name" column serves twice: as the PDF's file name and as the key of the recorded pages, so
// it has to be unique and match the recording. The second column holds a function, not a report,
// so a report is built when its own row runs.
void TestPrintPages::pages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<BuildReport>("build");
    using Build = BuildReport;

    QTest::newRow("partners, filtered, every option") << u"partnerek-szurt"_s << Build([] {
        return invoices::PartnerListaNyomtatas(partners(75, true), {true, true, true});
    });
    QTest::newRow("partners, whole list, no date") << u"partnerek-teljes"_s << Build([] {
        return invoices::PartnerListaNyomtatas(partners(9, false), {false, false, true});
    });
    // With 45 rows there are 15 settled invoices, five of them with a second, correcting entry,
    // and 11 rows with a long note.
    QTest::newRow("incoming invoices, filtered, notes and settlements") << u"szamlak-bejovo"_s << Build([] {
        auto a = invoiceList(u"B"_s, 45, true);
        a.beallitasok.megjegyzes = true;
        a.beallitasok.kiegy = true;
        a.beallitasok.racsozas = true;
        return invoices::SzamlalistaReport(a);
    });
    QTest::newRow("outgoing invoices, whole list, no date") << u"szamlak-kimeno"_s << Build([] {
        auto a = invoiceList(u"K"_s, 60, false);
        a.beallitasok.datum = false;
        return invoices::SzamlalistaReport(a);
    });
}

void TestPrintPages::pages()
{
    QFETCH(QString, name);
    QFETCH(BuildReport, build);
    const QString pdf = m_dir.filePath(name + u".pdf"_s);
    QVERIFY(report::layout(build()).writePdf(pdf));
    QString why;
    QVERIFY2(testsupport::matchesRecordedPages(testsupport::pdfText(pdf), name, &why), qPrintable(why));
}

// Laying out text needs Qt's font classes, which require a GUI application object, hence not the
// guiless main.
QTEST_MAIN(TestPrintPages)
#include "tst_printpages.moc"
