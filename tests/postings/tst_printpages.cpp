// The pages of the title list, the list of postings and the two sides of the cash book as
// pdftotext reads them, compared line by line with pages recorded from earlier builds, so a
// change of the layout code that moves, drops or reorders a text shows here.

#include "jogcimlistanyomtatas.h"
#include "konyveleslista.h"
#include "pdftext.h"
#include "report/document.h"
#include "report/fonts.h"
#include "stelvarodniknyomtatas.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

// A fixed text, not the version being built: it is part of the recorded pages, so changing it
// means recording them again.
const QString footer = u"KALVORINTA Stelvarodnik 2.6.0.2650"_s;

// Words that make texts of every length, so some wrap and some do not.
QString words(int seed, int count)
{
    static const QStringList pool = {u"anyag"_s,
                                     u"szolgáltatás"_s,
                                     u"bérleti"_s,
                                     u"díj"_s,
                                     u"árubeszerzés"_s,
                                     u"javítás"_s,
                                     u"őrzés"_s,
                                     u"közüzemi"_s,
                                     u"számla"_s,
                                     u"előleg"_s,
                                     u"tüzelőolaj"_s,
                                     u"irodaszer"_s};
    QStringList out;
    for (int i = 0; i < count; ++i) {
        // The step of 5 shares no factor with the 12 words, so a word returns only after twelve
        // others. Seed 1 with three words picks 7, 0 and 5: "közüzemi anyag javítás". Nothing is
        // random, as the pages must be the same in each run.
        out.append(pool[(seed * 7 + i * 5) % pool.size()]);
    }
    return out.join(u' ');
}

postings::JogcimNyomtatasAdatok titles(int count, bool filtered)
{
    postings::JogcimNyomtatasAdatok a;
    for (int i = 1; i <= count; ++i) {
        postings::JogcimListaSor s;
        s.ID = i;
        s.GYORSKOD = u"J%1"_s.arg(i, 2, 10, QChar(u'0'));
        // Each seventh title gets 14 words to force a wrap; the others have two to five.
        s.MEGNEVEZES = words(i, i % 7 == 0 ? 14 : 2 + i % 4);
        s.OSZLOPNEV = i % 5 == 0 ? u"Adóalapot nem érintő bevételek és egyéb tételek"_s : u"Anyag- és árubeszerzés"_s;
        s.CALCAFAKULCSNEV = i % 3 == 0 ? u"27%-os"_s : u"Adómentes"_s;
        s.CALCBVAGYK = i % 2 ? u"Kiadás"_s : u"Bevétel"_s;
        a.sorok.append(s);
    }
    // The filter texts are just printed in the heading. They do not select rows here, so both
    // expense and income titles remain in the list.
    if (filtered) {
        a.leiras = {u"a jogcím gyorskódja kezdődik: J,"_s, u"pénzmozgás: csak kiadások."_s};
    }
    a.lista1Sor = u"Próba Kft."_s;
    a.lista2Sor = u"1234 Budapest, Fő utca 1."_s;
    // A fixed print time; the current time would make the page differ from its recording.
    a.nyomtatasIdeje = QDateTime(QDate(2024, 5, 6), QTime(10, 30));
    a.lablec = footer;
    a.satirozasSzin = QColor(224, 224, 224);
    return a;
}

// Makes a posting whose contents depend on nothing but id and day. The remainders of id mix the
// cases: each third is an expense without a VAT date, each fourth has no partner, each fifth has a
// long note, each sixth a long name and each ninth a long document number. Changing one of them
// changes the recorded pages.
postings::PostingRegisterRow posting(int id, int day)
{
    postings::PostingRegisterRow r;
    r.id = id;
    r.tipus = u'E';
    r.datum = QDate(2024, 1, 1).addDays(day);
    r.afaesed = id % 3 ? r.datum : QDate();
    r.sorrend = id;
    r.bizonylatszam = id % 9 == 0 ? u"HOSSZÚ-BIZONYLAT-%1/2024"_s.arg(id) : u"B-%1"_s.arg(id);
    r.ugyfelnev = id % 4 ? u"Partner %1 Kft."_s.arg(id % 13) : QString();
    r.megnevezes = words(id, id % 6 == 0 ? 12 : 3);
    r.megjegyzes = id % 5 == 0 ? words(id + 3, 16) : QString();
    r.pvagyb = id % 2 ? u'P' : u'B';
    r.bvagyk = id % 3 ? u'B' : u'K';
    // The total column is the sum of its parts, as in a real posting: id 1 gives 1017 + 270 = 1287
    // income, id 3 gives 2400 + 648 = 3048 expense.
    if (r.bvagyk == u'B') {
        r.money[postings::Bevert] = Money::forint(1000 * id + 17);
        r.money[postings::Bevafa] = Money::forint(270 * id);
        r.money[postings::Bevetel] = r.money[postings::Bevert] + r.money[postings::Bevafa];
    } else {
        r.money[postings::Kiaanyag] = Money::forint(800 * id);
        r.money[postings::Kiaafa] = Money::forint(216 * id);
        r.money[postings::Kiadas] = r.money[postings::Kiaanyag] + r.money[postings::Kiaafa];
    }
    return r;
}

// Builds the opening or closing balance of one place of money. An opening balance stands in the
// income column on 1 January, a closing one in the expense column on 31 December; any kind other
// than Opening is treated as closing.
postings::PostingRegisterRow yearly(postings::RowKind kind, int id, QChar place, int amount)
{
    postings::PostingRegisterRow r;
    r.kind = kind;
    r.id = id;
    r.tipus = kind == postings::RowKind::Opening ? u'N' : u'Z';
    r.datum = kind == postings::RowKind::Opening ? QDate(2024, 1, 1) : QDate(2024, 12, 31);
    r.bizonylatszam = kind == postings::RowKind::Opening ? u"Nyitás"_s : u"Zárás"_s;
    r.megnevezes = (kind == postings::RowKind::Opening ? u"Nyitó pénzkészlet ("_s : u"Záró pénzkészlet ("_s)
                   + (place == u'P' ? u"Pénztár)"_s : u"Bank)"_s);
    r.pvagyb = place;
    r.money[kind == postings::RowKind::Opening ? postings::Bevetel : postings::Kiadas] = Money::forint(amount);
    return r;
}

// The postings lie three days apart, so up to 121 of them stay within 2024; the 122nd would fall
// on 1 January 2025. The two balance rows take the ids after the last posting and so do not
// collide with it.
postings::KonyvelesListaBemenet postingList(int count)
{
    postings::KonyvelesListaBemenet in;
    in.rows << yearly(postings::RowKind::Opening, count + 1, u'P', 150000);
    for (int i = 1; i <= count; ++i) {
        in.rows << posting(i, i * 3);
    }
    in.rows << yearly(postings::RowKind::Closing, count + 2, u'P', 98000);
    // The list receives its totals ready-made. The opening and closing rows are counted in, so
    // this must run after the last row is added.
    for (const auto& r : in.rows) {
        for (int c = 0; c < postings::MoneyColumnCount; ++c) {
            in.osszegek[c] += r.money[c];
        }
    }
    return in;
}

postings::KonyvelesListaFejlec postingHeader()
{
    postings::KonyvelesListaFejlec fej;
    fej.sor1 = u"Próba Kft."_s;
    fej.sor2 = u"1234 Budapest, Fő utca 1."_s;
    fej.nyomtatva = QDateTime(QDate(2024, 5, 6), QTime(7, 8));
    fej.satirozas = QColor(224, 224, 224);
    fej.lablec = footer;
    return fej;
}

// Prepares the cash book in two forms: from January with opening balances as rows, or from April
// with the sums carried over in athozat. Rows are added in the order they are to be printed:
// opening, postings, closing.
postings::StelvarodnikNyomtatas cashBook(int count, bool fromJanuary)
{
    postings::StelvarodnikNyomtatas n;
    n.datumtol = fromJanuary ? QDate(2024, 1, 1) : QDate(2024, 4, 1);
    n.datumig = QDate(2024, 12, 31);
    n.evElejetol = fromJanuary;
    n.evVegeig = true;
    n.cegnev = u"Próba Kft."_s;
    if (!fromJanuary) {
        n.athozat[postings::Bevetel] = Money::forint(412000);
        n.athozat[postings::Bevert] = Money::forint(300000);
        n.athozat[postings::Kiadas] = Money::forint(199000);
        n.athozat[postings::Kiaanyag] = Money::forint(150000);
    }
    auto printed = [](const postings::PostingRegisterRow& r, postings::NyomtatottSorFajta kind) {
        postings::NyomtatottSor s;
        s.fajta = kind;
        s.id = r.id;
        s.datum = r.datum;
        // Opening rows get a number below the postings and closing rows one far above, so ordering
        // by it within a day keeps them at the two ends.
        s.sorrend = kind == postings::NyomtatottSorFajta::Nyito  ? -1
                    : kind == postings::NyomtatottSorFajta::Zaro ? 100000000
                                                                 : r.sorrend;
        s.bizonylatszam = r.bizonylatszam;
        s.megnevezes = r.megnevezes;
        s.ugyfelnev = r.ugyfelnev;
        s.pvagyb = r.pvagyb;
        s.money = r.money;
        return s;
    };
    if (fromJanuary) {
        n.sorok << printed(yearly(postings::RowKind::Opening, 0, u'P', 150000), postings::NyomtatottSorFajta::Nyito);
        n.sorok << printed(yearly(postings::RowKind::Opening, 0, u'B', 2500000), postings::NyomtatottSorFajta::Nyito);
    }
    for (int i = 1; i <= count; ++i) {
        // Spreads the postings over 270 days, whatever their count. Multiplying first keeps the
        // whole-number division from losing the step: with 70 rows the first is 270 / 70 = 3 days
        // after 1 April and the last falls on 27 December. Day 91 counted from 1 January is 1
        // April in 2024.
        postings::PostingRegisterRow r = posting(i, (fromJanuary ? 0 : 91) + i * 270 / count);
        n.sorok << printed(r, postings::NyomtatottSorFajta::Tetel);
    }
    n.sorok << printed(yearly(postings::RowKind::Closing, 0, u'P', 98000), postings::NyomtatottSorFajta::Zaro);
    n.sorok << printed(yearly(postings::RowKind::Closing, 0, u'B', 2400000), postings::NyomtatottSorFajta::Zaro);
    // Called last because it inserts month rows among those already in the list; a posting added
    // afterwards would not be taken into account.
    postings::HonapSorokBeszurasa(n);
    return n;
}

} // namespace

using BuildReport = std::function<report::Report()>;
// Qt Test keeps column values by their meta type, so the function type has to be declared before
// it can be a column.
Q_DECLARE_METATYPE(BuildReport)

class TestPrintPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();

private:
    // Holds the PDF files and removes them when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestPrintPages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must come before any layout: the widths of the letters decide where lines wrap, so other
    // fonts would give other pages.
    report::installFontSubstitutions();
}

// Each row holds a function that builds the report, not the report itself, so the work is done
// when its row runs. The name serves as the PDF file name and as the key of the recorded page, so
// it must be unique, and renaming it needs the recording renamed too.
void TestPrintPages::pages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<BuildReport>("build");
    using Build = BuildReport;

    QTest::newRow("titles, filtered, every option") << u"jogcimek-szurt"_s << Build([] {
        return postings::JogcimekListaNyomtatas(titles(90, true), {true, true, true});
    });
    QTest::newRow("titles, whole list, no date") << u"jogcimek-teljes"_s << Build([] {
        return postings::JogcimekListaNyomtatas(titles(12, false), {false, false, true});
    });

    // An empty settings object means the defaults; the notes are part of these, since the narrow
    // variant below has to switch them off.
    QTest::newRow("postings, filtered, note") << u"tetelek-megjegyzes"_s << Build([] {
        auto in = postingList(70);
        in.szurt = true;
        in.szuresLeiras = {u"a könyvelés dátuma 2024.01.01. - 2024.12.31.,"_s, u"a partner neve: \"Kft\" ."_s};
        return postings::KonyvelesListaNyomtatas(in, {}, postingHeader());
    });
    QTest::newRow("postings, note and VAT date, grid") << u"tetelek-afaesed"_s << Build([] {
        postings::KonyvelesListaBeallitas b;
        b.afaesed = true;
        b.racsozas = true;
        return postings::KonyvelesListaNyomtatas(postingList(40), b, postingHeader());
    });
    QTest::newRow("postings, neither note nor VAT date") << u"tetelek-szuk"_s << Build([] {
        postings::KonyvelesListaBeallitas b;
        b.megjegyzes = false;
        b.datum = false;
        return postings::KonyvelesListaNyomtatas(postingList(40), b, postingHeader());
    });

    // Both sides are printed from the same data. The builders capture the side by value, because
    // the loop variable no longer exists when they run.
    for (const bool a : {true, false}) {
        const QString side = a ? u"A"_s : u"B"_s;
        QTest::addRow("cash book side %s, whole year", qPrintable(side))
            << u"stelvarodnik-%1-ev"_s.arg(side) << Build([a] {
                   const auto n = cashBook(90, true);
                   return a ? postings::StelvarodnikAOldal(n, {}, QColor(220, 220, 220), footer)
                            : postings::StelvarodnikBOldal(n, {}, QColor(220, 220, 220), footer);
               });
        QTest::addRow("cash book side %s, from April, filing numbers and partners", qPrintable(side))
            << u"stelvarodnik-%1-aprilistol"_s.arg(side) << Build([a] {
                   const auto n = cashBook(70, false);
                   return a ? postings::StelvarodnikAOldal(n, {true, true}, QColor(220, 220, 220), footer)
                            : postings::StelvarodnikBOldal(n, {true, true}, QColor(220, 220, 220), footer);
               });
    }
}

// Goes the whole way from report through layout and PDF to the text read back, so a fault in any
// of these stages shows up. On a mismatch, why carries the explanation into the test log.
void TestPrintPages::pages()
{
    QFETCH(QString, name);
    QFETCH(BuildReport, build);
    const QString pdf = m_dir.filePath(name + u".pdf"_s);
    QVERIFY(report::layout(build()).writePdf(pdf));
    QString why;
    QVERIFY2(testsupport::matchesRecordedPages(testsupport::pdfText(pdf), name, &why), qPrintable(why));
}

// Needs the variant with a GUI application, since fonts are not available without one.
QTEST_MAIN(TestPrintPages)
#include "tst_printpages.moc"
