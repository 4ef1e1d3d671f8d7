/*
 * Checks the rules by which a tax return line is offered, filtered and accepted: expanding row
 * lists, testing a VAT rate against a line, listing the lines of a year, and offering special
 * cases. The tests share one company database, set up once in initTestCase and read through m_db.
 * Most of them pass literal texts or known line ids straight to the taxreturns functions and
 * compare the answer; line() fetches a full row when a function wants one. Questions to the user
 * are answered by a ScriptedMessages object, which has to exist before the call that asks.
 */
#include "abevsorok.h"
#include "abevsortallozrules.h"
#include "companyfixture.h"
#include "scriptedmessages.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace companyfixture;
using taxreturns::AbevsorSor;

namespace {
// Shared by two expected refusals: one names it as the reason why a plain "0" line is closed to
// case 19, the other as the exemption that a "0!" line demands.
const QString case19Name = u"ÁFA tv. 3/B melléklete szerint"_s;

// Keeps the order of the list, so the result serves both for membership checks and for checking
// the order.
QList<int> ids(const taxreturns::AbevsorLista& l)
{
    QList<int> out;
    for (const AbevsorSor& s : l.sorok) {
        out << s.ID;
    }
    return out;
}
} // namespace

class TestAbevsorTallozRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void rowLists_data();
    void rowLists();
    void aBrokenRowListIsRefused();
    void quotedLists();
    void lookups();
    void rateText();

    void rateCheck_data();
    void rateCheck();
    void lineList_data();
    void lineList();
    void theListWithoutRateFilterKeepsTheSide();
    void yearsWithoutLinesOrWithoutHeadings();
    void specialCases();
    void checksOfAChoice();

private:
    AbevsorSor line(int id);
    // Owns the database that m_db refers to, so it has to outlive that handle.
    std::unique_ptr<CheckedCompany> m_company;
    QSqlDatabase m_db;
};

// The messages object is in place before check() runs, so that anything the check shows meets the
// script. If the check fails, QVERIFY fails the setup and Qt Test runs none of the tests.
void TestAbevsorTallozRules::initTestCase()
{
    m_company = std::make_unique<CheckedCompany>();
    m_db = m_company->db();
    ScriptedMessages msgs;
    QVERIFY(m_company->check());
}

void TestAbevsorTallozRules::cleanupTestCase()
{
    // A QSqlDatabase is a shared handle, and Qt wants no copies left when a connection is removed.
    // The member is therefore emptied before the company goes.
    m_db = QSqlDatabase();
    m_company.reset();
}

// Finds the year of the id first, then lists that year with no rate and no side, so that headings
// and computed lines are found as well as selectable ones. An unknown id gives a default row
// instead of a failure, so callers should pass ids that exist.
AbevsorSor TestAbevsorTallozRules::line(int id)
{
    const QString verzio = db::scalar(m_db, u"select verzio from abevafa where id = ?"_s, {id}).toString();
    for (const AbevsorSor& s : taxreturns::GenerateQuery(m_db, {verzio, QString(), 0, QString()}).sorok) {
        if (s.ID == id) {
            return s;
        }
    }
    return {};
}

void TestAbevsorTallozRules::rowLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("list");
    // Builds "01" to "35", with the leading zero below 10 that the expansion is expected to
    // produce.
    QStringList to35;
    for (int i = 1; i <= 35; ++i) {
        to35 << (i < 10 ? u"0"_s : QString()) + QString::number(i);
    }
    QStringList from63;
    for (int i = 63; i <= 75; ++i) {
        from63 << QString::number(i);
    }
    // A range is inclusive at both ends: SUM01-35 gives 35 entries, and PARJA63-75 below gives 13.
    QTest::newRow("SUM01-35") << u"SUM01-35"_s << to35.join(u',');
    QTest::newRow("with single lines") << u"SUM01-35,110,112,113,114"_s << to35.join(u',') + u",110,112,113,114"_s;
    QTest::newRow("PARJA") << u"PARJA63-75,111"_s << from63.join(u',') + u",111"_s;
    // Equal ends give one entry, and the single digit 5 comes out padded as "05".
    QTest::newRow("5-5") << u"SUM5-5"_s << u"05"_s;
    // A reversed range is no error: it adds nothing. In the next row only the 12 after it remains,
    // without the comma or the blank before it.
    QTest::newRow("end below start") << u"EVA10-9"_s << QString();
    QTest::newRow("end below start, then lines") << u"EVA10-9, 12"_s << u"12"_s;
    // Without a range word the text comes back as it was, so an already expanded list can be
    // passed again.
    QTest::newRow("plain list unchanged") << u"01,02"_s << u"01,02"_s;
    // The word is removed wherever it stands: "12SUM-14" is read as 12-14 and gives 12, 13, 14.
    QTest::newRow("word not at the start") << u"12SUM-14"_s << u"12,13,14"_s;
    QTest::newRow("above 100 unpadded") << u"SUM110-112"_s << u"110,111,112"_s;
}

void TestAbevsorTallozRules::rowLists()
{
    QFETCH(QString, text);
    QFETCH(QString, list);
    QCOMPARE(taxreturns::AbevSorlistaKifejtes(text), list);
}

// A range word needs two numeric ends. "SUM01" has no second one and "PARJAa-b" has no numbers,
// and both throw instead of giving an empty list, which would look like a reversed range.
void TestAbevsorTallozRules::aBrokenRowListIsRefused()
{
    QVERIFY_THROWS_EXCEPTION(taxreturns::SorlistaHiba, taxreturns::AbevSorlistaKifejtes(u"SUM01"_s));
    QVERIFY_THROWS_EXCEPTION(taxreturns::SorlistaHiba, taxreturns::AbevSorlistaKifejtes(u"PARJAa-b"_s));
}

void TestAbevsorTallozRules::quotedLists()
{
    // A blank list gives an empty string, not a pair of quotes.
    QCOMPARE(taxreturns::ListaElemIdezes(u"  "_s), QString());
    QCOMPARE(taxreturns::ListaElemIdezes(u"37,46a"_s), u"'37','46a'"_s);
    // Elements are split at the comma and not trimmed: the blank before 02 ends up inside its
    // quotes, so such an element would not equal a stored "02".
    QCOMPARE(taxreturns::ListaElemIdezes(u"01, 02"_s), u"'01',' 02'"_s);
}

void TestAbevsorTallozRules::lookups()
{
    QCOMPARE(taxreturns::AbevSorIdSorszambol(m_db, u"2013"_s, u"83"_s), 90);
    // Line "110" exists in 2024 but not in 2013, and a missing line gives 0. The next check also
    // shows that a trailing blank after the year does no harm.
    QCOMPARE(taxreturns::AbevSorIdSorszambol(m_db, u"2013"_s, u"110"_s), 0);
    QCOMPARE(taxreturns::AbevSorIdSorszambol(m_db, u"2024 "_s, u"110"_s), 11111);
    QCOMPARE(taxreturns::AbevSorIdMegnevezesbol(m_db, u"LEVONHATÓ ÁLTALÁNOS FORGALMI ADÓ"_s, u"2013"_s, false), 66);
    // Part of a name in lower case is enough to find the line here.
    QCOMPARE(taxreturns::AbevSorIdMegnevezesbol(m_db, u"levonható általános"_s, u"2026"_s, false), 13066);
    // The same name gave 66 with the last argument false. With true it gives 0, while the rate
    // line below is still found.
    QCOMPARE(taxreturns::AbevSorIdMegnevezesbol(m_db, u"LEVONHATÓ ÁLTALÁNOS FORGALMI ADÓ"_s, u"2013"_s, true), 0);
    QCOMPARE(taxreturns::AbevSorIdMegnevezesbol(m_db, u"5 %-os kulcs"_s, u"2013"_s, true), 6);
    // "%" and "_" are the text's own characters, no wildcards.
    QCOMPARE(taxreturns::AbevSorIdMegnevezesbol(m_db, u"5 _-os kulcs"_s, u"2013"_s, true), 0);
    // Zero is the answer for the unknown id 999 as well as for id 1, so a caller can't tell the
    // two apart by the result.
    QCOMPARE(taxreturns::AfakulcsNavCaseId(m_db, 4), 2);
    QCOMPARE(taxreturns::AfakulcsNavCaseId(m_db, 1), 0);
    QCOMPARE(taxreturns::AfakulcsNavCaseId(m_db, 999), 0);
}

// Whole rates carry no decimals and fractions use a point. The texts are matched against
// comma-separated rate lists, where a decimal comma would read as a separator.
void TestAbevsorTallozRules::rateText()
{
    QCOMPARE(taxreturns::KulcsSzoveg(27.0), u"27"_s);
    QCOMPARE(taxreturns::KulcsSzoveg(0.0), u"0"_s);
    QCOMPARE(taxreturns::KulcsSzoveg(5.5), u"5.5"_s);
}

void TestAbevsorTallozRules::rateCheck_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("kulcs");
    QTest::addColumn<int>("navCase");
    QTest::addColumn<int>("answer"); // 0 none asked, 1 yes, 2 no
    QTest::addColumn<QString>("refusal");

    QTest::newRow("27 in 5,18,27") << u"5,18,27"_s << u"27"_s << 0 << 0 << QString();
    QTest::newRow("18 in the middle") << u"0,5,18,27"_s << u"18"_s << 0 << 0 << QString();
    QTest::newRow("27 not in 5,18") << u"5,18"_s << u"27"_s << 0 << 0
                                    << u"A megadott sor 27%-os ÁFA kulcs esetén nem választható ki!"_s;
    // Rates are compared as whole elements: "2" is part of the text "27" but must not match it.
    QTest::newRow("2 is not 27") << u"27"_s << u"2"_s << 0 << 0
                                 << u"A megadott sor 2%-os ÁFA kulcs esetén nem választható ki!"_s;
    // A blank list sets no limit, so any rate passes.
    QTest::newRow("empty list") << u" "_s << u"27"_s << 0 << 0 << QString();
    // The exclamation mark splits the zero rates: "0!" takes case 19 and refuses case 2, while
    // plain "0" refuses case 19. A list without any zero refuses with yet another text.
    QTest::newRow("case 19 on 0!") << u"0!"_s << u"0"_s << 19 << 0 << QString();
    QTest::newRow("case 19 on 0") << u"0"_s << u"0"_s << 19 << 0
                                  << u"A megadott sor csak adómentes ÁFA kulcs esetén választható ki, 0%-os kulcs ("_s
                                         + case19Name + u") esetén nem!"_s;
    QTest::newRow("exempt on 0!") << u"0!"_s << u"0"_s << 2 << 0
                                  << u"A megadott sor csak olyan 0%-os ÁFA kulcs esetén választható ki, melynek "
                                     "adómentességi oka: "_s
                                         + case19Name;
    QTest::newRow("0 on 5,27") << u"5,27"_s << u"0"_s << 2 << 0
                               << u"A megadott sor 0%-os, adómentes ÁFA kulcs esetén nem választható ki!"_s;
    // A rate missing from a list with NH leads to a question, whether it is in force in the year.
    // "No" lets 5 through, "Yes" refuses it. The line's own 27 passes without a question.
    QTest::newRow("NH answered No") << u"NH,27"_s << u"5"_s << 0 << 2 << QString();
    QTest::newRow("NH answered Yes")
        << u"NH,27"_s << u"5"_s << 0 << 1
        << u"Az Ön által megadott ÁFA kulcs csak akkor szerepeltethető ebben a sorban, ha tárgyévben nem hatályos!"_s;
    QTest::newRow("NH with its own rate") << u"NH,27"_s << u"27"_s << 0 << 0 << QString();
}

void TestAbevsorTallozRules::rateCheck()
{
    QFETCH(QString, lista);
    QFETCH(QString, kulcs);
    QFETCH(int, navCase);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    ScriptedMessages msgs;
    // The answer has to be queued before the check runs, because the question is asked inside it.
    if (answer == 1) {
        msgs.answerYes();
    } else if (answer == 2) {
        msgs.answerNo();
    }
    const std::optional<QString> r = taxreturns::AfakulcsEllenorzes(lista, kulcs, navCase);
    QCOMPARE(r.value_or(QString()), refusal);
    // The comparison above treats a missing refusal and an empty one alike. This one tells them
    // apart: a value may be present only where a text is expected.
    QCOMPARE(r.has_value(), !refusal.isEmpty());
    if (answer != 0) {
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown()[0].caption, u"Kérdés"_s);
        QCOMPARE(msgs.shown()[0].text, u"A megadni kívánt "_s + kulcs + u"%-os ÁFA kulcs a tárgyévben hatályos?"_s);
    } else {
        // Rates settled by the list alone must not bother the user with a question.
        QVERIFY(msgs.shown().isEmpty());
    }
}

// Each row names lines that must appear and lines that must not, instead of the full list. The two
// 2024 rows swap the same pair of lines by the exemption case alone, although both ask for rate 0.
void TestAbevsorTallozRules::lineList_data()
{
    QTest::addColumn<QString>("verzio");
    QTest::addColumn<QString>("kulcs");
    QTest::addColumn<int>("navCase");
    QTest::addColumn<QString>("irany");
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<QList<int>>("notListed");
    QTest::addColumn<QStringList>("leiras");

    const QString payable = u"Fizetendő ÁFA és részletező adatsorok."_s;
    const QString deductible = u"Levonható ÁFA és részletező adatsorok."_s;
    // 2013: 8 = "07" (27), 6 = "05" (5), 19 = "18" (NH,27), 10 = "09" (any), 1 heading, 71 = "66" (27),
    // 15 = "14" (27, an EU purchase), 98 = "90" (details, any rate).
    QTest::newRow("2013 income at 27") << u"2013"_s << u"27"_s << 0 << u"B"_s << QList<int>{8, 19, 10, 98}
                                       << QList<int>{6, 1, 71, 66, 94}
                                       << QStringList{u"27%-os ÁFA kulcshoz felajánlott sorok,"_s, payable};
    QTest::newRow("2013 expense at 27") << u"2013"_s << u"27"_s << 0 << u"K"_s << QList<int>{15, 71, 98}
                                        << QList<int>{8, 6, 10}
                                        << QStringList{u"27%-os ÁFA kulcshoz felajánlott sorok,"_s, deductible};
    // 2024: 11111 = "110" (0!), 11009 = "08" (0).
    QTest::newRow("2024 case 19 rate") << u"2024"_s << u"0"_s << 19 << u"B"_s << QList<int>{11111} << QList<int>{11009}
                                       << QStringList{u"0%-os ÁFA kulcshoz felajánlott sorok,"_s, payable};
    QTest::newRow("2024 exempt rate") << u"2024"_s << u"0"_s << 2 << u"B"_s << QList<int>{11009} << QList<int>{11111}
                                      << QStringList{u"0%-os ÁFA kulcshoz felajánlott sorok,"_s, payable};
    // 2026: 13070 = "66" (27), 13008 = "07".
    QTest::newRow("2026 expense at 27") << u"2026"_s << u"27"_s << 0 << u"K"_s << QList<int>{13070, 13015}
                                        << QList<int>{13008, 13066}
                                        << QStringList{u"27%-os ÁFA kulcshoz felajánlott sorok,"_s, deductible};
}

void TestAbevsorTallozRules::lineList()
{
    QFETCH(QString, verzio);
    QFETCH(QString, kulcs);
    QFETCH(int, navCase);
    QFETCH(QString, irany);
    QFETCH(QList<int>, listed);
    QFETCH(QList<int>, notListed);
    QFETCH(QStringList, leiras);
    const taxreturns::AbevsorLista l = taxreturns::GenerateQuery(m_db, {verzio, kulcs, navCase, irany});
    const QList<int> got = ids(l);
    for (int id : listed) {
        QVERIFY2(got.contains(id), qPrintable(QString::number(id)));
    }
    for (int id : notListed) {
        QVERIFY2(!got.contains(id), qPrintable(QString::number(id)));
    }
    for (const AbevsorSor& s : l.sorok) {
        QVERIFY(s.VALASZTHATO); // a rate filter lists selectable lines only
    }
    leiras.last().chop(1);
    leiras.last() += u'.';
    QCOMPARE(l.leiras, leiras);
    // In the year's own order.
    QList<int> sorrend;
    // The position is read back from the table for each listed id. Comparing the ids themselves
    // would prove less, since nothing ties their size to the year's order.
    for (int id : got) {
        sorrend << db::scalar(m_db, u"select sorrend from abevafa where id = ?"_s, {id}).toInt();
    }
    QVERIFY(std::is_sorted(sorrend.begin(), sorrend.end()));
}

// Without a rate, headings and computed lines stay in the list and only the side decides. For 2013
// the other side is ids 66 to 94, so both of its ends must be missing and 95 must be back.
void TestAbevsorTallozRules::theListWithoutRateFilterKeepsTheSide()
{
    const taxreturns::AbevsorLista l = taxreturns::GenerateQuery(m_db, {u"2013"_s, QString(), 0, u"B"_s});
    const QList<int> got = ids(l);
    QVERIFY(got.contains(1));  // a heading
    QVERIFY(got.contains(37)); // "36", computed
    QVERIFY(!got.contains(66));
    QVERIFY(!got.contains(71));
    QVERIFY(!got.contains(94));
    QVERIFY(got.contains(95));
    // The row count shows that nothing else was dropped from the payable side, which the single
    // ids above can't prove.
    QCOMPARE(got.size(), count(m_db, u"select count(*) from abevafa where verzio = '2013' and (id < 66 or id > 94)"_s));
    // With no rate given, the description has no sentence about the rate and keeps only the one
    // about the side.
    QCOMPARE(l.leiras, QStringList{u"Fizetendő ÁFA és részletező adatsorok."_s});
    // A heading's caption is its bare name, while a numbered line gets its number in front, as
    // "01. ".
    QCOMPARE(l.sorok.first().CALCMEGNEVEZES, u"FIZETENDŐ ÁLTALÁNOS FORGALMI ADÓ"_s);
    QVERIFY(l.sorok[1].CALCMEGNEVEZES.startsWith(u"01. Közösség területén kívülre"_s));
}

void TestAbevsorTallozRules::yearsWithoutLinesOrWithoutHeadings()
{
    QVERIFY(taxreturns::GenerateQuery(m_db, {u"2012"_s, u"27"_s, 0, u"B"_s}).sorok.isEmpty());
    // Adds a year with two plain lines and no heading. The side can't be told there, so asking for
    // "K" returns both lines and no description.
    db::execText(m_db,
                 u"insert into abevafa (id, sorrend, bevallsor, megnevezes, valaszthato, verzio) values "
                 "(990001, 1, '01', 'Első', 'T', '2099'), (990002, 2, '63', 'Második', 'T', '2099')"_s);
    const taxreturns::AbevsorLista l = taxreturns::GenerateQuery(m_db, {u"2099"_s, QString(), 0, u"K"_s});
    QCOMPARE(ids(l), (QList<int>{990001, 990002}));
    QVERIFY(l.leiras.isEmpty());
    // The company is shared by all the tests, so the extra year is taken out again.
    db::execText(m_db, u"delete from abevafa where verzio = '2099'"_s);
}

void TestAbevsorTallozRules::specialCases()
{
    // "01" of 2013 names 37 and 46a.
    QList<taxreturns::SpecialisEset> e = taxreturns::SpecialisEsetek(m_db, u"2013"_s, line(2), QString(), 0);
    // Three entries: the "no special case" choice with id 0, then the two named lines, "37" as id
    // 38 and "46a" as id 48.
    QCOMPARE(e.size(), 3);
    QCOMPARE(e[0].nev, u"<Nincs speciális eset>"_s);
    QCOMPARE(e[0].id, 0);
    QCOMPARE(e[1].id, 38);
    QVERIFY(e[1].nev.startsWith(u"37. "_s));
    QCOMPARE(e[2].id, 48);
    // "43" pairs with 01-35: under the 27 % filter the lines that take 27, then their own cases.
    e = taxreturns::SpecialisEsetek(m_db, u"2013"_s, line(44), u"27"_s, 0);
    // Only the ids are kept, since the checks below are about membership and relative order.
    QList<int> got;
    for (const auto& s : e) {
        got << s.id;
    }
    QCOMPARE(got.first(), 0);
    QVERIFY(got.contains(8));                   // "07"
    QVERIFY(!got.contains(6));                  // "05", 5 %
    QVERIFY(got.contains(39));                  // "38", a case of "07"
    QVERIFY(got.indexOf(39) > got.indexOf(36)); // the cases after the paired lines ("35")
    // Without a filter every selectable line of 01-35.
    e = taxreturns::SpecialisEsetek(m_db, u"2013"_s, line(44), QString(), 0);
    // The "no special case" entry counts too, so 35 paired lines make at least 36 entries.
    QVERIFY(e.size() > 35);
    // A line without cases.
    QCOMPARE(taxreturns::SpecialisEsetek(m_db, u"2013"_s, line(9), QString(), 0).size(), 1);
}

void TestAbevsorTallozRules::checksOfAChoice()
{
    ScriptedMessages msgs;
    // Turns an accepted choice into an empty string, so acceptance and refusal can be compared in
    // the same way. It passes no exemption case.
    auto refusal = [&](int id, int eset, const QString& kulcs) {
        const auto r = taxreturns::EllenorzesOk(m_db, line(id), eset, kulcs, 0);
        return r ? r->text : QString();
    };
    const auto heading = taxreturns::EllenorzesOk(m_db, line(1), 0, u"27"_s, 0);
    QVERIFY(heading);
    QCOMPARE(heading->text,
             u"A megadott sor nem választható ki, mivel annak tartalmát a program/bevallás automatikusan tölti ki!"_s);
    // Besides the text, a refusal tells whether the focus belongs back in the grid, here and for
    // the missing case below.
    QVERIFY(heading->racsFokusz);
    QCOMPARE(refusal(6, 0, u"27"_s), u"A megadott sor 27%-os ÁFA kulcs esetén nem választható ki!"_s);
    // A line that pairs with others can't stand alone: case 0 is refused although the rate itself
    // is not the problem.
    const auto pair = taxreturns::EllenorzesOk(m_db, line(44), 0, u"27"_s, 0);
    QVERIFY(pair);
    QCOMPARE(pair->text, u"A megadott sor esetén kötelező kiválasztani egy esetet a táblázat alatti felsorolásból!"_s);
    QVERIFY(pair->racsFokusz);
    QCOMPARE(refusal(44, 8, u"27"_s), QString());
    QCOMPARE(refusal(44, 6, u"27"_s), u"A megadott sor 27%-os ÁFA kulcs esetén nem választható ki!"_s);
    QCOMPARE(refusal(8, 999999, u"27"_s), u"A kiválasztott ÁFA sor nem található!"_s);
    // Refusals are returned to the caller and not shown, and none of these choices needed a
    // question.
    QVERIFY(msgs.shown().isEmpty());

    // For a paired line the chosen case becomes the main id and the line itself moves to the extra
    // one: 44 with 8 gives 8 and 44. An ordinary line is simply replaced by its case, 8 with 39
    // giving 39 and 0. Without a case it stays itself.
    const taxreturns::Valasztas paired = taxreturns::Kivalasztas(line(44), 8);
    QCOMPARE(paired.ValasztottAbevsorID, 8);
    QCOMPARE(paired.ValasztottAbevsorIDExtra, 44);
    const taxreturns::Valasztas withCase = taxreturns::Kivalasztas(line(8), 39);
    QCOMPARE(withCase.ValasztottAbevsorID, 39);
    QCOMPARE(withCase.ValasztottAbevsorIDExtra, 0);
    const taxreturns::Valasztas alone = taxreturns::Kivalasztas(line(8), 0);
    QCOMPARE(alone.ValasztottAbevsorID, 8);
    QCOMPARE(alone.ValasztottAbevsorIDExtra, 0);
}

// No windows or fonts are needed here, so the test runs on a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestAbevsorTallozRules)
#include "tst_abevsortallozrules.moc"
