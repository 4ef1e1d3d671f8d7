/*
 * Runs the rules that follow the VAT return engine, and the engine itself, against temporary
 * databases on a test server. initTestCase builds one system database, one company database, a
 * data module and a session, and registers them globally; the tests share them, and init empties
 * the books before each one. A test fills the books or passes a carried amount, calls the rule or
 * a whole run, then reads the result back through Books or plain SQL. cleanupTestCase takes the
 * global registrations back before the databases are released.
 */
#include "abevelonezetrules.h"
#include "abevidoszakrules.h"
#include "booksfixture.h"
#include "companyfixture.h"
#include "connections.h"
#include "scriptedmessages.h"
#include "session.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

// The analytics window's rules after the engine ran, and the engine run as a window runs it.
class TestAbevElonezetRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void refundThresholds_data();
    void refundThresholds();
    void refundMovesTheCarriedAmount();
    void periodRecordReplacesItsRowOrNothing();
    void aFailedRunShowsItsErrorAndLeavesNothing();
    void lostConnectionIsRecovered();

private:
    // Asked from the data module at each call instead of being kept, so a test goes on with the
    // module's present connection, also after a lost one was restored.
    QSqlDatabase company() { return m_dm->MainConnection(); }

    std::unique_ptr<TestDatabase> m_rendszer;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<Books> m_books;
    // Registered by address with setSession, so it must be unregistered before this object goes.
    Session m_session;
};

void TestAbevElonezetRules::initTestCase()
{
    m_rendszer = std::make_unique<TestDatabase>(u"rendszer"_s);
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    m_dm = std::make_unique<TDataModule1>(u"ae_"_s);
    setDataModule(m_dm.get());
    setRendszerAdatbazisNev(m_rendszer->name());
    const db::ConnectionParams p = testserver::params();
    m_session.SzerverCim = p.host;
    m_session.SzerverPort = p.port;
    m_session.SqlFelhasznalo = p.user;
    m_session.SqlJelszo = p.password;
    m_session.Adatforras = u"GEP\\KALVORINTA"_s;
    m_session.GepNev = u"GEP"_s;
    m_session.HelyiSzerver = true;
    setSession(&m_session);
    // Both connections are opened under the data module's own names, because company() finds its
    // connection through the module. The schema check and Books below depend on it.
    QVERIFY(db::openConnection(m_dm->rendszerName(), m_rendszer->params()));
    QVERIFY(db::openConnection(m_dm->mainName(), m_company->params()));
    // Two hooks of the core get fixed answers: the payment update reports success and the reason
    // lookup gives 0.
    core::setSzamlaKiegyenlitesFrissites([](const QSqlDatabase&, const QString&, int, bool) { return true; });
    core::setGetAfaCaseReasonID([](const QString&, const QString&) { return 0; });
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company(), false));
    m_books = std::make_unique<Books>(company());
}

void TestAbevElonezetRules::init()
{
    m_books->clear();
}

void TestAbevElonezetRules::cleanupTestCase()
{
    // Books holds the company connection, so it goes before that connection is removed; the
    // databases themselves go last, once nothing is connected under these names.
    m_books.reset();
    db::removeConnection(m_dm->mainName());
    db::removeConnection(m_dm->rendszerName());
    setSession(nullptr);
    setDataModule(nullptr);
    setRendszerAdatbazisNev(u"kv_qv_rendszer"_s);
    m_company.reset();
    m_rendszer.reset();
}

// Each frequency has a pair of rows on the two sides of its limit: 1000 for monthly, 250 for
// quarterly and 50 for yearly returns, in thousands of forints. The limit itself already brings
// the question.
void TestAbevElonezetRules::refundThresholds_data()
{
    QTest::addColumn<QString>("gyakorisag");
    QTest::addColumn<int>("osszeg");
    QTest::addColumn<bool>("kerdez");
    QTest::newRow("monthly 999") << u"Havi"_s << 999 << false;
    QTest::newRow("monthly 1000") << u"Havi"_s << 1000 << true;
    QTest::newRow("quarterly 249") << u"Negyedéves"_s << 249 << false;
    QTest::newRow("quarterly 250") << u"Negyedéves"_s << 250 << true;
    QTest::newRow("yearly 49") << u"Éves"_s << 49 << false;
    QTest::newRow("yearly 50") << u"Éves"_s << 50 << true;
    QTest::newRow("nothing carried") << u"Éves"_s << 0 << false;
}

void TestAbevElonezetRules::refundThresholds()
{
    QFETCH(QString, gyakorisag);
    QFETCH(int, osszeg);
    QFETCH(bool, kerdez);
    const QString kerdes = VisszaigenylesKerdes(gyakorisag, osszeg);
    // An empty text means there is nothing to ask the user.
    QCOMPARE(!kerdes.isEmpty(), kerdez);
    // The full wording is compared for one amount, chosen because 1000 also shows the grouping of
    // thousands.
    if (kerdez && osszeg == 1000) {
        QCOMPARE(kerdes,
                 u"A visszaigényelhető ÁFA összege: 1 000 ezer Ft\r\rSzeretné ezt az összeget a mostani bevallásban "
                 "visszaigényelni?"_s);
    }
}

void TestAbevElonezetRules::refundMovesTheCarriedAmount()
{
    taxreturns::NullProgress p;
    const int eredmeny =
        BevallasOsszeallitas(company(), u"ÁFA"_s, u"2013"_s, 1000, QDate(2013, 3, 1), QDate(2013, 3, 31), false, p);
    // The books are empty, so the 1000 brought in from the previous period comes out unchanged as
    // the amount to carry on.
    QCOMPARE(eredmeny, 1000);
    QCOMPARE(m_books->zaroSor(u"CALCVEGATVIHETO"_s), u"1000"_s);
    // Taking the refund leaves 0 to carry: the 1000 moves from the carried closing row to the
    // refundable one, and row 83 shows it as -1000.
    QCOMPARE(Visszaigenyles(company(), eredmeny), 0);
    QCOMPARE(m_books->zaroSor(u"CALCVEGATVIHETO"_s), u"NULL"_s);
    QCOMPARE(m_books->zaroSor(u"CALCVEGVISSZAIGENYELHETO"_s), u"1000"_s);
    QCOMPARE(m_books->sor(u"83"_s), u"NULL|-1000"_s);
}

void TestAbevElonezetRules::periodRecordReplacesItsRowOrNothing()
{
    const QDate tol(2024, 1, 1);
    const QDate ig(2024, 3, 31);
    QVERIFY(BevallasRogzites(company(), tol, ig, 320));
    // The same period recorded twice keeps one row with the later amount, 250 in place of 320.
    QVERIFY(BevallasRogzites(company(), tol, ig, 250));
    QCOMPARE(companyfixture::count(company(), u"select count(*) from bevallasok"_s), 1);
    // The previous period is found by its last day: a return starting on 1 April follows the one
    // ending on 31 March, while a start on 2 April has no direct predecessor and gets 0.
    QCOMPARE(CalcElozoIdoszakOsszege(company(), QDate(2024, 4, 1)), 250);
    QCOMPARE(CalcElozoIdoszakOsszege(company(), QDate(2024, 4, 2)), 0);
    // A refund taken stores 0: the next period offers nothing.
    QVERIFY(BevallasRogzites(company(), tol, ig, 0));
    QCOMPARE(CalcElozoIdoszakOsszege(company(), QDate(2024, 4, 1)), 0);

    // An insert that fails takes the delete back with it.
    QVERIFY(BevallasRogzites(company(), tol, ig, 40));
    // The temporary constraint lets the stored 40 stand but rejects 2000000, so the insert fails
    // after the old row was deleted. Reading 40 afterwards shows that both steps share one
    // transaction.
    db::execText(company(), u"alter table bevallasok add constraint proba check (elozoidoszak < 1000000)"_s);
    QVERIFY(!BevallasRogzites(company(), tol, ig, 2000000));
    // The company database serves the later tests too, so the constraint must not stay in it.
    db::execText(company(), u"alter table bevallasok drop constraint proba"_s);
    QCOMPARE(CalcElozoIdoszakOsszege(company(), QDate(2024, 4, 1)), 40);
}

void TestAbevElonezetRules::aFailedRunShowsItsErrorAndLeavesNothing()
{
    // A gross-type rate of 0% makes the tax base impossible to work out. The booking that uses it
    // is dated 8 March 2013, so the March run meets it and the April run does not.
    const int rossz = m_books->kulcs(u"Nulla bruttó"_s, 0, false, true);
    const int e = m_books->konyveles(u"E"_s, QDate(2013, 3, 8), 0, QDate(), u"P-9"_s);
    m_books->konyvelesTetel(e, m_books->jogcim(u"2013"_s, u"07"_s), rossz, u"1000"_s, u"0"_s);
    ScriptedMessages msgs;
    taxreturns::NullProgress p;
    QCOMPARE(BevallasFuttatas(company(), u"ÁFA"_s, u"2013"_s, 0, QDate(2013, 3, 1), QDate(2013, 3, 31), false, p),
             std::nullopt);
    QCOMPARE(msgs.texts(),
             QStringList{u"A(z) „Nulla bruttó” ÁFA kulcs bruttósító, de mértéke 0%, ezért a(z) „P-9” bizonylatszámú "
                         "könyvelés tételének adóalapja nem számítható ki, a bevallás nem állítható össze!"_s});
    QCOMPARE(msgs.shown().first().kind, platform::MessageService::Kind::Error);
    QVERIFY(!m_books->tablakVannak());
    // A successful run with nothing to carry gives 0, which must stay distinct from the nullopt of
    // a failed run.
    QCOMPARE(BevallasFuttatas(company(), u"ÁFA"_s, u"2013"_s, 0, QDate(2013, 4, 1), QDate(2013, 4, 30), false, p),
             std::optional<int>(0));
    QVERIFY(m_books->tablakVannak());
}

void TestAbevElonezetRules::lostConnectionIsRecovered()
{
    taxreturns::NullProgress p;
    // The optional is tested for holding a value, so a carried amount of 0 passes here.
    QVERIFY(BevallasFuttatas(company(), u"ÁFA"_s, u"2013"_s, 0, QDate(2013, 3, 1), QDate(2013, 3, 31), false, p));
    // The server ends the sessions of both databases from a separate connection, so the next run
    // meets the loss without warning.
    for (const QString& d : {m_rendszer->name(), m_company->name()}) {
        db::AdatbazisKapcsolatokBontasa(testserver::maintenance(), d);
    }
    ScriptedMessages msgs;
    // The run that finds the connection broken restores it but gives no result; the user has to
    // start it again.
    QCOMPARE(BevallasFuttatas(company(), u"ÁFA"_s, u"2013"_s, 0, QDate(2013, 3, 1), QDate(2013, 3, 31), false, p),
             std::nullopt);
    QCOMPARE(msgs.shown().size(), 3);
    QVERIFY(msgs.shown().at(0).text.startsWith(u"FIGYELEM! Megszakadt a hálózati kapcsolat a kiszolgálóval"_s));
    QCOMPARE(msgs.shown().at(1).text, u"A hálózati kapcsolat helyreállítása sikeresen befejeződött!"_s);
    // The new session has no half-built return; the next run works on it.
    QCOMPARE(db::scalar(company(), u"select current_database()"_s).toString(), m_company->name());
    QVERIFY(!m_books->tablakVannak());
    QCOMPARE(BevallasFuttatas(company(), u"ÁFA"_s, u"2013"_s, 0, QDate(2013, 3, 1), QDate(2013, 3, 31), false, p),
             std::optional<int>(0));
}

QTEST_GUILESS_MAIN(TestAbevElonezetRules)
#include "tst_abevelonezetrules.moc"
