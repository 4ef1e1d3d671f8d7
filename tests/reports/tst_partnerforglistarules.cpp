/*
 * Checks the partner turnover below its windows: how criteria become a query, rows, totals and a
 * description in words, and how a row becomes the criteria of the invoice register. One company
 * database is opened and seeded once, and the test functions share it, so a test that adds rows
 * has to remove them. Most tests take reset criteria from fresh(), change a few fields, build the
 * query for the fixed day f2Today and run it through read(). The expected figures are compact
 * texts made by describe(). The drill-down is checked twice, by its sums against the database and
 * field by field.
 */
#include "db/db.h"
#include "partnerforglistarules.h"
#include "reportbooks.h"
#include "szamlanyilvrules.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using reports::PartnerForgKriteriumok;
using reports::PartnerForgSor;

using Preset = std::function<void(PartnerForgKriteriumok&)>;
// Lets a data column hold a function. Each data row then states just what it changes on reset
// criteria, instead of a full set of fields.
Q_DECLARE_METATYPE(Preset)

class TestPartnerforglistaRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void resetAndCaptions();
    void turnover_data();
    void turnover();
    void order();
    void eachPartnerEqualsItsInvoices_data();
    void eachPartnerEqualsItsInvoices();
    void drillDownCarriesTheCriteria();
    void namePatterns_data();
    void namePatterns();

private:
    // Gross descending is the default order, so the expected texts of turnover_data list the
    // partners that way.
    QList<PartnerForgSor>
    read(const reports::PartnerForgLekerdezes& l, const QString& field = u"BRUTTO"_s, const QString& dir = u"DESC"_s);
    PartnerForgKriteriumok fresh(const QString& tipus = u"K"_s);
    // Owns the database; m_db is only a handle to its connection.
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
};

void TestPartnerforglistaRules::initTestCase()
{
    QVERIFY(reportbooks::openCompany(m_company, m_db));
    reportbooks::seedF2(m_db);
}

// The handle is let go before the database object, since Qt expects no copy of a connection to be
// in use when the connection is removed.
void TestPartnerforglistaRules::cleanupTestCase()
{
    m_db = QSqlDatabase();
    m_company.reset();
}

// The payment methods are loaded before the reset, which unticks them but keeps the list. Tests
// may therefore index FizmodCsop straight away.
PartnerForgKriteriumok TestPartnerforglistaRules::fresh(const QString& tipus)
{
    PartnerForgKriteriumok k;
    k.SzamlaTipus = tipus;
    reports::partnerForgListakFeltoltese(m_db, k);
    k.SzuresTorlese();
    return k;
}

// Runs the query as the list would: the field and direction shape the SQL text, while the criteria
// travel separately as bound values. The rows keep the order the database returned.
QList<PartnerForgSor>
TestPartnerforglistaRules::read(const reports::PartnerForgLekerdezes& l, const QString& field, const QString& dir)
{
    QList<PartnerForgSor> rows;
    QSqlQuery q = db::exec(m_db, reports::partnerForgSql(l, field, dir), l.values);
    while (q.next()) {
        rows << reports::partnerForgSorOlvasas(q);
    }
    return rows;
}

namespace {

// Writes each row as name net/VAT/gross/open, for example "Béta 20000/2700/22700/7700". No rows
// give an empty text, which is what the data rows expecting an empty list compare with.
QString describe(const QList<PartnerForgSor>& rows)
{
    QStringList out;
    for (const PartnerForgSor& r : rows) {
        out << u"%1 %2/%3/%4/%5"_s.arg(r.ugyfelnev,
                                       r.netto.toDecimalText(),
                                       r.afa.toDecimalText(),
                                       r.brutto.toDecimalText(),
                                       r.tartozas.toDecimalText());
    }
    return out.join(u"; "_s);
}

// Sets all five states at once, so nothing is left over from the reset. The order of the arguments
// is settled on time, settled late, open within the due date, overdue, overpaid.
void settled(PartnerForgKriteriumok& k, bool onTime, bool late, bool open, bool overdue, bool overpaid)
{
    k.CBKiegyenlitett = onTime;
    k.CBKeskiegyenlitett = late;
    k.CBKintlevoseg = open;
    k.CBLejartKintlevoseg = overdue;
    k.CBTulfizetes = overpaid;
}

} // namespace

void TestPartnerforglistaRules::resetAndCaptions()
{
    // Incoming, because the reset must keep the type and "B" differs from what fresh() uses by
    // default.
    PartnerForgKriteriumok k = fresh(u"B"_s);
    QCOMPARE(k.FizmodCsop.size(), 7);
    QCOMPARE(k.FizmodCsop.first().Nev, u"átutalás"_s); // by name
    // One or more fields of each kind are changed before the reset: text, mode, partner, dates,
    // payment method, combo, boxes and amount.
    k.bizonylatszam = u"x"_s;
    k.ugyfelnevszurmod = common::Pontosan;
    k.KivalasztottPartnerID = 3;
    k.kelttol = QDate(2024, 1, 1);
    k.afaesedig = QDate(2024, 1, 1);
    k.FizmodCsop[0].Kijelolt = true;
    k.PenzforgalmiCombo = 0;
    settled(k, false, false, false, false, true);
    k.tartozasig = Money::forint(5);
    k.SzuresTorlese();
    QCOMPARE(k.SzamlaTipus, u"B"_s);
    // The modes do not all return to the same value: number and name go back to "begins with", the
    // note to "contains".
    QCOMPARE(k.bizonylatszamszurmod, int(common::Kezdodik));
    QCOMPARE(k.ugyfelnevszurmod, int(common::Kezdodik));
    QCOMPARE(k.megjegyzesszurmod, int(common::Tartalmazza));
    QVERIFY(k.bizonylatszam.isEmpty() && k.KivalasztottPartnerID == 0);
    QVERIFY(k.kelttol.isNull() && k.afaesedig.isNull());
    // The list of payment methods survives the reset; only its ticks are gone.
    QCOMPARE(k.FizmodCsop.size(), 7);
    QVERIFY(common::SemmiNincsKijelolve(k.FizmodCsop));
    // 2 stands for no restriction by cash accounting. Further down, 0 keeps the cash accounting
    // invoices only.
    QCOMPARE(k.PenzforgalmiCombo, 2);
    QVERIFY(k.CBKiegyenlitett && k.CBKeskiegyenlitett && k.CBKintlevoseg && k.CBLejartKintlevoseg && k.CBTulfizetes);
    QVERIFY(k.tartozasig.isZero());
    // An empty result means the criteria can be used; otherwise it holds the message for the user.
    QVERIFY(!reports::partnerForgEllenorzes(k));
    settled(k, false, false, false, false, false);
    QCOMPARE(reports::partnerForgEllenorzes(k).value_or(QString()),
             u"Kérem, határozza meg a kiegyenlítés jellegét legalább 1 szempont szerint!"_s);

    QCOMPARE(reports::tartozasFelirat(u"K"_s), u"Kintlévőség"_s);
    QCOMPARE(reports::tartozasFelirat(u"B"_s), u"Tartozás"_s);
    QCOMPARE(reports::lejartFelirat(u"K"_s), u"Lejárt kintlévőség"_s);
    QCOMPARE(reports::lejartFelirat(u"B"_s), u"Lejárt tartozás"_s);
    QCOMPARE(reports::partnerForgSzuresFejlec(u"K"_s), u"Kimenő számlák szűrése"_s);
    QCOMPARE(reports::partnerForgSzuresFejlec(u"B"_s), u"Bejövő számlák szűrése"_s);
    QCOMPARE(reports::partnerForgFejlec(u"B"_s, 3), u"Partnerforgalom - bejövő számlák (3 partner)"_s);
    QCOMPARE(reports::partnerForgFajlnev(u"K"_s), u"Partnerforgalom - Kimenő számlák"_s);
}

// The expected rows are in the form of describe(), the totals are net/VAT/gross/open over those
// rows, and leiras is the filter in words. An empty leiras also means that the query must not
// count as filtered.
void TestPartnerforglistaRules::turnover_data()
{
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("totals");
    QTest::addColumn<QStringList>("leiras");

    // The base for the other rows: gross 444500 + 22700 - 12700 = 454500, open 154000 + 7700 -
    // 12700 = 149000.
    QTest::newRow("every settlement state") << u"K"_s << Preset([](PartnerForgKriteriumok&) {})
                                            << u"Alfa 350000/94500/444500/154000; Béta 20000/2700/22700/7700; "
                                               "Gamma -10000/-2700/-12700/-12700"_s
                                            << u"360000/94500/454500/149000"_s << QStringList{};
    // Béta appears with its open invoice alone. The overpaid one is left out, so the open amount
    // is 12700 and not the balance of 7700. Ticking both open states gives one common word in the
    // description.
    QTest::newRow("the two open states") << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
        settled(k, false, false, true, true, false);
    }) << u"Alfa 200000/54000/254000/154000; Béta 10000/2700/12700/12700"_s
                                         << u"210000/56700/266700/166700"_s
                                         << QStringList{u"kiegyenlítés szerint: kintlévőség."_s};
    // The same choice as above, but the description uses the word for incoming invoices.
    QTest::newRow("the two open states, incoming")
        << u"B"_s << Preset([](PartnerForgKriteriumok& k) { settled(k, false, false, true, true, false); })
        << u"Béta 50000/0/50000/50000"_s << u"50000/0/50000/50000"_s
        << QStringList{u"kiegyenlítés szerint: tartozás."_s};
    // A credit note with nothing settled counts as overpaid, not as open.
    QTest::newRow("overpaid alone") << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
        settled(k, false, false, false, false, true);
    }) << u"Béta 10000/0/10000/-5000; Gamma -10000/-2700/-12700/-12700"_s
                                    << u"0/-2700/-2700/-17700"_s << QStringList{u"kiegyenlítés szerint: túlfizetés."_s};
    // One state from each pair, so the description has to name both exactly instead of using the
    // common word of a complete pair.
    QTest::newRow("settled on time and within the due date")
        << u"K"_s << Preset([](PartnerForgKriteriumok& k) { settled(k, true, false, true, false, false); })
        << u"Alfa 100000/27000/127000/0; Béta 10000/2700/12700/12700"_s << u"110000/29700/139700/12700"_s
        << QStringList{u"kiegyenlítés szerint: határidőn belül "
                       "kiegyenlített, határidőn belüli "
                       "kintlévőség."_s};
    // 127000 settled on time and 63500 settled late make 190500, with nothing open.
    QTest::newRow("both settled") << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
        settled(k, true, true, false, false, false);
    }) << u"Alfa 150000/40500/190500/0"_s
                                  << u"150000/40500/190500/0"_s
                                  << QStringList{u"kiegyenlítés szerint: kiegyenlített."_s};
    // No partner's sum reaches the limit. The totals are then zeros, not missing values.
    QTest::newRow("a gross from 1 000 000")
        << u"K"_s << Preset([](PartnerForgKriteriumok& k) { k.bruttoartol = Money::forint(1000000); }) << QString()
        << u"0/0/0/0"_s << QStringList{u"a számla bruttó végösszeg nagyobb egyenlő, mint 1 000 000 Ft."_s};
    QTest::newRow("a gross from 100 000")
        << u"K"_s << Preset([](PartnerForgKriteriumok& k) { k.bruttoartol = Money::forint(100000); })
        << u"Alfa 350000/94500/444500/154000"_s << u"350000/94500/444500/154000"_s
        << QStringList{u"a számla bruttó végösszeg nagyobb egyenlő, mint 100 000 Ft."_s};
    // Limits may be negative. Béta's 7700 and Gamma's -12700 lie between -20000 and 10000, Alfa's
    // 154000 does not.
    QTest::newRow("an open amount range") << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
        k.tartozastol = Money::forint(-20000);
        k.tartozasig = Money::forint(10000);
    }) << u"Béta 20000/2700/22700/7700; Gamma -10000/-2700/-12700/-12700"_s
                                          << u"10000/0/10000/-5000"_s
                                          << QStringList{u"a kintlévőség összege -20 000 Ft - 10 000 Ft."_s};
    QTest::newRow("cash accounting") << u"K"_s << Preset([](PartnerForgKriteriumok& k) { k.PenzforgalmiCombo = 0; })
                                     << u"Alfa 200000/54000/254000/154000"_s << u"200000/54000/254000/154000"_s
                                     << QStringList{u"csak pénzforgalmi elszámolású számlák."_s};
    // The two criteria narrow each other: of Béta's two invoices only the 10000 one remains. In
    // the description the first part ends with a comma and the last with a full stop.
    QTest::newRow("a picked partner and a payment method")
        << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
               k.ugyfelnevszurmod = reports::TorzsbolMod;
               k.ugyfelnev = u"Béta"_s;
               // In this mode the id selects the partner, and the description names the id as
               // well.
               k.KivalasztottPartnerID = reportbooks::Beta;
               for (auto& g : k.FizmodCsop) {
                   g.Kijelolt = g.Kod == u"1"_s;
               }
           })
        << u"Béta 10000/0/10000/-5000"_s << u"10000/0/10000/-5000"_s
        << QStringList{u"partner kódja: 2,"_s, u"a fizetési mód \"készpénz\"."_s};
    // Without a chosen id the typed name is ignored: the result is the full list, and it does not
    // count as filtered.
    QTest::newRow("partner mode without a partner") << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
        k.ugyfelnevszurmod = reports::TorzsbolMod;
        k.ugyfelnev = u"Bét"_s;
    })
                                                    << u"Alfa 350000/94500/444500/154000; Béta 20000/2700/22700/7700; "
                                                       "Gamma -10000/-2700/-12700/-12700"_s
                                                    << u"360000/94500/454500/149000"_s << QStringList{};
    // Both conditions have to hold for the same invoice, which leaves Alfa's late one, 63500 with
    // nothing open.
    QTest::newRow("the due dates and a note") << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
        k.esedekessegtol = QDate(2024, 2, 1);
        k.esedekessegig = QDate(2024, 2, 29);
        k.megjegyzes = u"SÜRG"_s;
    }) << u"Alfa 50000/13500/63500/0"_s << u"50000/13500/63500/0"_s
                                              << QStringList{u"a fizetési határidő 2024.02.01. - 2024.02.29.,"_s,
                                                             u"a számlához fűzött megjegyzés \"SÜRG\" részletet "
                                                             "tartalmazza."_s};
    // The two dates are not swapped: the range is taken as given, matches no invoice and is
    // described in the order entered.
    QTest::newRow("an inverted range lists nothing") << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
        k.teljesitestol = QDate(2024, 3, 1);
        k.teljesitesig = QDate(2024, 2, 1);
    }) << QString() << u"0/0/0/0"_s << QStringList{u"a teljesítés dátuma 2024.03.01. - 2024.02.01."_s};
}

void TestPartnerforglistaRules::turnover()
{
    QFETCH(QString, tipus);
    QFETCH(Preset, preset);
    QFETCH(QString, rows);
    QFETCH(QString, totals);
    QFETCH(QStringList, leiras);

    PartnerForgKriteriumok k = fresh(tipus);
    preset(k);
    const reports::PartnerForgLekerdezes l = reports::partnerForgLekerdezes(k, reportbooks::f2Today);
    const QList<PartnerForgSor> got = read(l);
    QCOMPARE(describe(got), rows);
    // Totals are added up from the rows already read, so they follow the list and need no second
    // query.
    const reports::PartnerForgOsszesen o = reports::partnerForgOsszesites(got);
    QCOMPARE(o.netto.toDecimalText() + u'/' + o.afa.toDecimalText() + u'/' + o.brutto.toDecimalText() + u'/'
                 + o.tartozas.toDecimalText(),
             totals);
    QCOMPARE(l.leiras, leiras);
    // The flag and the description must agree, since the list marks itself as filtered by one and
    // explains the filter by the other.
    QCOMPARE(l.szurt, !leiras.isEmpty());
}

void TestPartnerforglistaRules::order()
{
    // One query object serves all the reads below; only the order passed to read() changes.
    const reports::PartnerForgLekerdezes l = reports::partnerForgLekerdezes(fresh(), reportbooks::f2Today);
    const auto names = [](const QList<PartnerForgSor>& rows) {
        QStringList n;
        for (const PartnerForgSor& r : rows) {
            n << r.ugyfelnev;
        }
        return n;
    };
    QCOMPARE(names(read(l)), (QStringList{u"Alfa"_s, u"Béta"_s, u"Gamma"_s}));
    // By open amount: -12700, 7700, 154000. This is also the order by gross ascending, so only the
    // name order below sets the columns apart.
    QCOMPARE(names(read(l, u"TARTOZAS"_s, u"ASC"_s)), (QStringList{u"Gamma"_s, u"Béta"_s, u"Alfa"_s}));
    QCOMPARE(names(read(l, u"UGYFELNEV"_s, u"DESC"_s)), (QStringList{u"Gamma"_s, u"Béta"_s, u"Alfa"_s}));
    // A text that is no known field is not used as one. The rows come back by amount ascending,
    // Gamma's -12700 first; ordering by name would put Alfa first.
    QCOMPARE(names(read(l, u"1; drop table szamla"_s, u"ASC"_s)), (QStringList{u"Gamma"_s, u"Béta"_s, u"Alfa"_s}));
}

// Each preset has to leave at least one partner, because the test refuses an empty list.
void TestPartnerforglistaRules::eachPartnerEqualsItsInvoices_data()
{
    QTest::addColumn<QString>("tipus");
    QTest::addColumn<Preset>("preset");

    QTest::newRow("everything") << u"K"_s << Preset([](PartnerForgKriteriumok&) {});
    QTest::newRow("incoming") << u"B"_s << Preset([](PartnerForgKriteriumok&) {});
    QTest::newRow("open states") << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
        settled(k, false, false, true, true, false);
    });
    // The range from 1 Ft applies to a partner's sum and is not passed on to the register. The
    // sums still have to agree, since it picks partners and removes none of their invoices.
    QTest::newRow("late or overpaid, transfers, a gross range") << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
        settled(k, false, true, false, false, true);
        k.bruttoartol = Money::forint(1);
        for (auto& g : k.FizmodCsop) {
            g.Kijelolt = g.Kod == u"1"_s || g.Kod == u"2"_s;
        }
    });
    // Closed and one-sided date ranges together: kiegyenlitesig has only an end, teljesitestol and
    // afaesedtol only a start.
    QTest::newRow("dates, number and note") << u"K"_s << Preset([](PartnerForgKriteriumok& k) {
        k.kelttol = QDate(2024, 1, 1);
        k.keltig = QDate(2024, 2, 28);
        k.teljesitestol = QDate(2024, 1, 1);
        k.kiegyenlitesig = QDate(2024, 12, 31);
        k.afaesedtol = QDate(2024, 1, 1);
        k.bizonylatszam = u"K-?"_s;
        k.megjegyzes = u"ü"_s;
        k.PenzforgalmiCombo = 1;
    });
}

// The invoice register opened on a partner lists exactly the invoices summed in its row.
void TestPartnerforglistaRules::eachPartnerEqualsItsInvoices()
{
    QFETCH(QString, tipus);
    QFETCH(Preset, preset);

    PartnerForgKriteriumok k = fresh(tipus);
    preset(k);
    const QList<PartnerForgSor> rows = read(reports::partnerForgLekerdezes(k, reportbooks::f2Today));
    // Without rows the loop would compare nothing and the test would pass.
    QVERIFY(!rows.isEmpty());
    for (const PartnerForgSor& r : rows) {
        // A new target for each partner, so nothing carries over from the one before.
        invoices::SzamlaSzuresKriteriumok target;
        // The drill-down does not supply the type, so it has to be set on the target beforehand.
        target.SzamlaTipus = tipus;
        reports::partnerForgLebontas(k, r, target);
        const invoices::SzamlaLekerdezes q = invoices::GenerateQuery(target, reportbooks::f2Today);
        // The register's own query and totals are used, so the two sides reach the same sums by
        // separate code: for Alfa, with no filter, a gross of 444500 on both.
        const invoices::SzamlaOsszesen o = invoices::szamlaOsszesites(m_db, q);
        QVERIFY(o.count > 0);
        QCOMPARE(o.netto, r.netto);
        QCOMPARE(o.afa, r.afa);
        QCOMPARE(o.brutto, r.brutto);
        QCOMPARE(o.tartozas, r.tartozas);
    }
}

// Field by field, where the sums could not show a mistake. Every date is a different day, so two
// fields exchanged by the copying would be noticed.
void TestPartnerforglistaRules::drillDownCarriesTheCriteria()
{
    PartnerForgKriteriumok k = fresh(u"B"_s);
    k.bizonylatszamszurmod = common::Tartalmazza;
    k.bizonylatszam = u"7"_s;
    // Must not arrive in the register: the name there comes from the chosen row.
    k.ugyfelnev = u"x"_s;
    k.kelttol = QDate(2024, 1, 1);
    k.keltig = QDate(2024, 1, 2);
    k.teljesitestol = QDate(2024, 1, 3);
    k.teljesitesig = QDate(2024, 1, 4);
    k.esedekessegtol = QDate(2024, 1, 5);
    k.esedekessegig = QDate(2024, 1, 6);
    k.kiegyenlitestol = QDate(2024, 1, 7);
    k.kiegyenlitesig = QDate(2024, 1, 8);
    k.afaesedtol = QDate(2024, 1, 9);
    k.afaesedig = QDate(2024, 1, 10);
    k.megjegyzesszurmod = common::Pontosan;
    k.megjegyzes = u"m"_s;
    // Index 2 exists because fresh() has loaded the seven payment methods.
    k.FizmodCsop[2].Kijelolt = true;
    k.PenzforgalmiCombo = 1;
    // Late and overdue only, a mix that differs from the reset state in three boxes.
    settled(k, false, true, false, true, false);
    k.nettoartol = Money::forint(1);
    k.bruttoarig = Money::forint(2);
    k.tartozastol = Money::forint(3);
    PartnerForgSor row;
    row.ugyfelid = reportbooks::Beta;
    row.ugyfelnev = u"Béta"_s;

    invoices::SzamlaSzuresKriteriumok t;
    t.SzamlaTipus = u"B"_s;
    // A field the partner criteria do not set, filled to see that the register's earlier filter is
    // cleared first.
    t.gyorskod = u"left over"_s;
    reports::partnerForgLebontas(k, row, t);
    QCOMPARE(t.SzamlaTipus, u"B"_s);
    // The register is tied to the partner by id, whatever mode the name had in the list's own
    // filter.
    QCOMPARE(t.ugyfelnevMod, invoices::TorzsbolMod);
    QCOMPARE(t.ugyfelnev, u"Béta"_s);
    QCOMPARE(t.KivalasztottPartnerID, int(reportbooks::Beta));
    QCOMPARE(t.bizonylatszamMod, int(common::Tartalmazza));
    QCOMPARE(t.bizonylatszam, u"7"_s);
    QCOMPARE(t.kelttol, k.kelttol);
    QCOMPARE(t.keltig, k.keltig);
    QCOMPARE(t.teljesitestol, k.teljesitestol);
    QCOMPARE(t.teljesitesig, k.teljesitesig);
    QCOMPARE(t.esedekessegtol, k.esedekessegtol);
    QCOMPARE(t.esedekessegig, k.esedekessegig);
    QCOMPARE(t.kiegyenlitestol, k.kiegyenlitestol);
    QCOMPARE(t.kiegyenlitesig, k.kiegyenlitesig);
    QCOMPARE(t.afaesedtol, k.afaesedtol);
    QCOMPARE(t.afaesedig, k.afaesedig);
    QCOMPARE(t.megjegyzesMod, int(common::Pontosan));
    QCOMPARE(t.megjegyzes, u"m"_s);
    QCOMPARE(t.FizmodCsop, k.FizmodCsop);
    QCOMPARE(t.penzforgalmi, 1);
    QVERIFY(!t.kiegyenlitett && t.keskiegyenlitett && !t.kintlevoseg && t.lejartKintlevoseg && !t.tulfizetes);
    // The ranges of the sums are the list's alone; what the filter held before is reset.
    QVERIFY(t.nettoTol.isZero() && t.bruttoIg.isZero() && t.tartozasTol.isZero());
    QVERIFY(t.gyorskod.isEmpty());
}

void TestPartnerforglistaRules::namePatterns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("partners");

    QTest::newRow("begins, any case and accent of the case")
        << u"bÉ"_s << int(common::Kezdodik) << QStringList{u"Béta"_s};
    // Case is ignored but accents are not: "bÉ" finds Béta, "Be" does not.
    QTest::newRow("an accent is a letter of its own") << u"Be"_s << int(common::Kezdodik) << QStringList{};
    // The star stands for any run of characters, so even in "begins with" mode the pattern can
    // match the end of Gamma.
    QTest::newRow("a star") << u"*ma"_s << int(common::Kezdodik) << QStringList{u"Gamma"_s};
    QTest::newRow("a percent sign is literal") << u"50%"_s << int(common::Kezdodik) << QStringList{u"50% Kft"_s};
    // If the percent sign worked as a wildcard, this would find "50% Kft".
    QTest::newRow("no wildcard percent") << u"5%"_s << int(common::Kezdodik) << QStringList{};
    // The partner "AXB Zrt" is there for this row: an underscore taken as "any one character"
    // would find it too.
    QTest::newRow("an underscore is literal") << u"A_B"_s << int(common::Tartalmazza) << QStringList{u"A_B Zrt"_s};
    QTest::newRow("a bracket is literal") << u"[HU]"_s << int(common::Tartalmazza) << QStringList{u"Kft [HU]"_s};
    QTest::newRow("an apostrophe") << u"O'B"_s << int(common::Kezdodik) << QStringList{u"O'Brien Kft"_s};
    // An exact match still ignores case.
    QTest::newRow("equals") << u"gamma"_s << int(common::Pontosan) << QStringList{u"Gamma"_s};
}

void TestPartnerforglistaRules::namePatterns()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(QStringList, partners);

    // The list is built from invoices, so each added partner needs one to appear at all. Invoice
    // ids are 100 plus the partner's id, 111 to 115. Rows that already exist are skipped, so the
    // insert can be repeated.
    db::execText(m_db,
                 u"insert into ugyfel (id, szlanev) values (11, '50% Kft'), (12, 'A_B Zrt'), (13, 'Kft [HU]'), "
                 "(14, 'O''Brien Kft'), (15, 'AXB Zrt') on conflict (id) do nothing; "
                 "insert into szamla (id, tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod, "
                 "netto, brutto) select 100 + u.id, 'K', u.id, 'N-1', '2024-01-01', '2024-01-01', '2024-01-01', 2, "
                 "1, 1 from ugyfel u where u.id between 11 and 15 on conflict (id) do nothing"_s);
    PartnerForgKriteriumok k = fresh();
    k.ugyfelnev = name;
    k.ugyfelnevszurmod = mode;
    QStringList got;
    for (const PartnerForgSor& r :
         read(reports::partnerForgLekerdezes(k, reportbooks::f2Today), u"UGYFELNEV"_s, u"ASC"_s)) {
        got << r.ugyfelnev;
    }
    // Removed before the comparison, because a failing QCOMPARE leaves the function at once and
    // the rows would stay in the shared database. The invoices go first, as they refer to the
    // partners.
    db::execText(m_db,
                 u"delete from szamla where id between 111 and 115; delete from ugyfel where id between 11 and 15"_s);
    QCOMPARE(got, partners);
}

// No window is created here, so the test runs without a graphical application object.
QTEST_GUILESS_MAIN(TestPartnerforglistaRules)
#include "tst_partnerforglistarules.moc"
