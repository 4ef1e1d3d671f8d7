/*
 * Runs company entry, index maintenance, table copying and company deletion against a live
 * PostgreSQL server and checks the session, the stored rows and the messages shown. A test adds a
 * row to cegek through company(), puts the returned id into the session and calls
 * core::Cegbelepes; after that dm().MainConnection() is the connection to that company's database.
 * The entry therefore has to come before anything that reads or changes company data. Extra named
 * connections, for a second workstation or a copy target, use the session's own parameters and are
 * removed by the test that opened them.
 */
#include "common/amounts.h"
#include "common/settings.h"
#include "companies.h"
#include "companyentry.h"
#include "login.h"
#include "rights.h"
#include "schema/schemaupgrade.h"
#include "scriptedmessages.h"
#include "windowfixture.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

// Company entry and index maintenance against real company databases, and the table copy
// of a new company.
class TestCompanyEntry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entrySetsSessionAndCaption();
    void missingCompanyRow();
    void indexMaintenanceDue_data();
    void indexMaintenanceDue();
    void rebuildByAnotherSessionRefuses();
    void copyKeepsIdentifiers();
    void copyRefusesOtherStructure();
    void deleteOfMissingDatabaseRemovesRows();

private:
    int company(const QString& name);
    WindowFixture* m_f = nullptr;
};

// Qt Test calls this before each test function and each data row, so the rows of
// indexMaintenanceDue do not share a fixture. A failed QVERIFY here keeps the test body from
// running.
void TestCompanyEntry::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
}

void TestCompanyEntry::cleanup()
{
    delete m_f;
    m_f = nullptr;
}

// Adds the cegek row only; the database named in it is not created here. The process id keeps runs
// on one server apart: with process 4711, "Index" gives cegnev "Index4711" and adatbazis
// "kv_qv_Index4711".
int TestCompanyEntry::company(const QString& name)
{
    const QString unique = name + QString::number(QCoreApplication::applicationPid());
    return db::scalar(m_f->rendszer(),
                      u"insert into cegek (cegnev, adatbazis) values (?, ?) returning id"_s,
                      {unique, u"kv_qv_"_s + unique})
        .toInt();
}

void TestCompanyEntry::entrySetsSessionAndCaption()
{
    ScriptedMessages msgs;
    Session& s = m_f->session();
    s.CegID = company(u"Belepes"_s);
    s.FelhasznaloNev = u"Kovács Béla"_s;
    s.FelhasznaloID = 2;
    core::CompanyEntryInfo info;
    QVERIFY(core::Cegbelepes(s, nullptr, &info));
    QCOMPARE(info.felirat, info.cegnev + u" (Kovács Béla)"_s);
    QVERIFY(info.elsoIndulasFigyelmeztetes);
    const QDate today = QDate::currentDate();
    QCOMPARE(s.UtolsoKonyvelesDatum, today);
    QCOMPARE(s.SzamlaIdoszakTol, QDate(today.year(), 1, 1));
    QCOMPARE(s.KonyvelesIdoszakIg, QDate(today.year(), 12, 31));
    const QSqlDatabase c = m_f->dm().MainConnection();
    // The first entry checked the indexes at once: the check is dated by the server.
    const double check = common::ValosSzamOlvasas(common::CegBeallitasOlvas(c, u"Index last check"_s, u"0"_s));
    // These numbers count in days, so 0.01 is 14.4 minutes (0.01 * 1440). Both sides use the
    // server's clock, so a different clock on the test machine does not matter.
    QVERIFY(std::fabs(check - core::dateTimeNumber(core::serverTime(c))) < 0.01);
    QVERIFY(msgs.shown().isEmpty());

    s.FelhasznaloNev = u"Rendszergazda"_s;
    s.FelhasznaloID = core::AdministratorId;
    QVERIFY(core::Cegbelepes(s, nullptr, &info));
    QCOMPARE(info.felirat, info.cegnev);
}

void TestCompanyEntry::missingCompanyRow()
{
    ScriptedMessages msgs;
    m_f->session().CegID = 9999;
    QVERIFY(!core::Cegbelepes(m_f->session(), nullptr));
    QCOMPARE(msgs.texts(), QStringList{u"A céges adatbázis nem található!"_s});
}

// The rows enclose the limits: a check becomes due between 29 and 31 days of distance, in either
// direction of time, and a rebuild mark stops blocking between 4 and 6 minutes. The mark matters
// only when a check is due: the "not due, fresh mark" row enters although its mark is 1 minute
// old.
void TestCompanyEntry::indexMaintenanceDue_data()
{
    QTest::addColumn<double>("lastCheckAge"); // days before the server's now; NaN = "0"
    QTest::addColumn<double>("markAge");      // minutes; NaN = "0"
    QTest::addColumn<bool>("entered");
    QTest::addColumn<bool>("checked"); // "Index last check" rewritten
    // NaN is free to mean "no number" because negative values are real ages here. It has to be
    // tested with std::isnan, since NaN never equals itself.
    const double none = std::nan("");
    QTest::newRow("never checked") << none << none << true << true;
    QTest::newRow("29 days old") << 29.0 << none << true << false;
    QTest::newRow("31 days old") << 31.0 << none << true << true;
    QTest::newRow("31 days in the future") << -31.0 << none << true << true;
    QTest::newRow("due, rebuild 4 minutes ago") << 31.0 << 4.0 << false << false;
    QTest::newRow("due, rebuild 6 minutes ago") << 31.0 << 6.0 << true << true;
    QTest::newRow("not due, fresh mark") << 2.0 << 1.0 << true << false;
    // Same numbers as the first row; only the tag tells them apart, and the test reads it.
    // Renaming the tag would silently turn this into a second "never checked" row.
    QTest::newRow("garbage counts as never") << none << none << true << true;
}

// The first entry already runs a check and dates it, so both settings are overwritten afterwards
// and IndexKarbantartas is then called directly on the prepared state.
void TestCompanyEntry::indexMaintenanceDue()
{
    QFETCH(double, lastCheckAge);
    QFETCH(double, markAge);
    QFETCH(bool, entered);
    QFETCH(bool, checked);
    ScriptedMessages msgs;
    Session& s = m_f->session();
    s.CegID = company(u"Index"_s);
    QVERIFY(core::Cegbelepes(s, nullptr));
    const QSqlDatabase c = m_f->dm().MainConnection();
    const double now = core::dateTimeNumber(core::serverTime(c));
    // The age is subtracted, so -31 gives now + 31, a date in the future. Eight decimals of a day
    // are finer than a millisecond (0.00000001 * 86400 s = 0.000864 s).
    const QString last = std::isnan(lastCheckAge)
                             ? (QByteArray(QTest::currentDataTag()).startsWith("garbage") ? u"tegnap"_s : u"0"_s)
                             : QString::number(now - lastCheckAge, 'f', 8);
    common::CegBeallitasIr(c, u"Index last check"_s, last);
    // markAge is in minutes and the setting in days, hence 1440: 6 minutes are 6 / 1440 =
    // 0.00416667 days.
    common::CegBeallitasIr(
        c, u"Index rebuild now"_s, std::isnan(markAge) ? u"0"_s : QString::number(now - markAge / 1440, 'f', 8));
    QCOMPARE(core::IndexKarbantartas(c, nullptr), entered);
    QCOMPARE(common::CegBeallitasOlvas(c, u"Index last check"_s, u"0"_s) != last, checked);
    QCOMPARE(msgs.texts(), entered ? QStringList() : QStringList{core::MasikOptimalizal});
}

void TestCompanyEntry::rebuildByAnotherSessionRefuses()
{
    ScriptedMessages msgs;
    Session& s = m_f->session();
    s.CegID = company(u"Zar"_s);
    QVERIFY(core::Cegbelepes(s, nullptr));
    const QSqlDatabase c = m_f->dm().MainConnection();
    common::CegBeallitasIr(c, u"Index last check"_s, u"0"_s);
    // Another workstation holds the rebuild lock of this database.
    QVERIFY(db::openConnection(u"other_ws"_s, TDataModule1::paramsFor(s, c.databaseName(), s.SqlJelszo)));
    // PostgreSQL keeps advisory locks per database and per session, so the second connection has
    // to name the same database as c. The lock must really be obtained here, or the refusal below
    // would prove nothing.
    QVERIFY(db::scalar(db::connection(u"other_ws"_s), u"select pg_try_advisory_lock(19286, 2)"_s).toBool());
    QVERIFY(!core::IndexKarbantartas(c, nullptr));
    QCOMPARE(msgs.texts(), QStringList{core::MasikOptimalizal});
    // Released before the connection goes: the server ends a closed session a moment later.
    db::scalar(db::connection(u"other_ws"_s), u"select pg_advisory_unlock(19286, 2)"_s);
    db::removeConnection(u"other_ws"_s);
    msgs.clear();
    QVERIFY(core::IndexKarbantartas(c, nullptr));
    QVERIFY(msgs.shown().isEmpty());
}

void TestCompanyEntry::copyKeepsIdentifiers()
{
    ScriptedMessages msgs;
    Session& s = m_f->session();
    s.CegID = company(u"Forras"_s);
    QVERIFY(core::Cegbelepes(s, nullptr));
    const QSqlDatabase src = m_f->dm().MainConnection();
    db::execText(src, u"delete from csoportok"_s);
    // Ids 1, 2 and 5 leave a gap: a copy that numbered the rows anew would end in 1, 2, 3. The
    // source buildno 7 has to arrive as 0.
    for (int id : {1, 2, 5}) {
        db::exec(src,
                 u"insert into csoportok (id, tipus, megnevezes, buildno) values (?, 'C1', ?, 7)"_s,
                 {id, u"Csoport %1"_s.arg(id)});
    }
    const QString target = u"kv_qv_cel"_s + QString::number(QCoreApplication::applicationPid());
    m_f->alsoDrop(target);
    db::createDatabase(testserver::maintenance(), target);
    QVERIFY(db::openConnection(u"copy_target"_s, TDataModule1::paramsFor(s, target, s.SqlJelszo)));
    const QSqlDatabase dst = db::connection(u"copy_target"_s);
    db::execText(dst, u"create extension if not exists citext"_s);
    QVERIFY(schema::CegesAdatbazisEllenorzes(dst, nullptr, false, s));

    QVERIFY(core::CopySQLTable(src, dst, u"ID"_s, u"CSOPORTOK"_s, u"Csoportok"_s));
    QSqlQuery q = db::exec(dst, u"select id, megnevezes, buildno from csoportok order by id"_s);
    QStringList rows;
    while (q.next()) {
        rows << u"%1 %2 %3"_s.arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toInt());
    }
    QCOMPARE(rows, (QStringList{u"1 Csoport 1 0"_s, u"2 Csoport 2 0"_s, u"5 Csoport 5 0"_s}));
    // The next new row continues after the largest copied key.
    QCOMPARE(db::scalar(dst, u"insert into csoportok (tipus, megnevezes) values ('C1', 'Új') returning id"_s).toInt(),
             6);

    // A copy without a key gives an identity column new values.
    QVERIFY(core::CopySQLTable(src, dst, QString(), u"IRSZ"_s, u"Irányítószámok"_s));
    // Only the number of rows is compared, because the keys given by the target may differ from
    // those of the source.
    QCOMPARE(db::scalar(dst, u"select count(*) from irsz"_s).toInt(),
             db::scalar(src, u"select count(*) from irsz"_s).toInt());
    QVERIFY(msgs.shown().isEmpty());
    db::removeConnection(u"copy_target"_s);
}

void TestCompanyEntry::copyRefusesOtherStructure()
{
    ScriptedMessages msgs;
    Session& s = m_f->session();
    s.CegID = company(u"Szerkezet"_s);
    QVERIFY(core::Cegbelepes(s, nullptr));
    const QSqlDatabase src = m_f->dm().MainConnection();
    // The extra column exists in the source only, so the two fizmod tables differ and the copy
    // must return false without writing a row.
    db::execText(src, u"alter table fizmod add column regi integer"_s);
    const QString target = u"kv_qv_cel2"_s + QString::number(QCoreApplication::applicationPid());
    m_f->alsoDrop(target);
    db::createDatabase(testserver::maintenance(), target);
    QVERIFY(db::openConnection(u"copy_target2"_s, TDataModule1::paramsFor(s, target, s.SqlJelszo)));
    const QSqlDatabase dst = db::connection(u"copy_target2"_s);
    db::execText(dst, u"create extension if not exists citext"_s);
    QVERIFY(schema::CegesAdatbazisEllenorzes(dst, nullptr, true, s));
    QVERIFY(!core::CopySQLTable(src, dst, u"ID"_s, u"FIZMOD"_s, u"Fizetési módok"_s));
    QCOMPARE(msgs.texts(),
             QStringList{u"Az átvenni kívánt FIZMOD tábla adatstruktúrája elavult vagy nem megfelelő, ezért annak "
                         "tartalma nem vehető át!"_s});
    QCOMPARE(db::scalar(dst, u"select count(*) from fizmod"_s).toInt(), 0);
    db::removeConnection(u"copy_target2"_s);
}

void TestCompanyEntry::deleteOfMissingDatabaseRemovesRows()
{
    // Cegbelepes is not called in this test, so the database named in the row is never created;
    // the deletion must still clear the rows.
    const int id = company(u"Hianyzo"_s);
    db::exec(m_f->rendszer(),
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, 2, 'X')"_s,
             {id});
    // The result is the refusal text, empty on success. User 2 is tried first, while the row still
    // exists; user 1 then removes it together with its rights.
    QCOMPARE(core::CegTorles(m_f->session(), m_f->rendszer(), id, 2), core::CsakRendszergazda);
    QCOMPARE(core::CegTorles(m_f->session(), m_f->rendszer(), id, 1), QString());
    QCOMPARE(db::scalar(m_f->rendszer(), u"select count(*) from cegek where id = ?"_s, {id}).toInt(), 0);
    QCOMPARE(db::scalar(m_f->rendszer(), u"select count(*) from jogosultsagok where cegid = ?"_s, {id}).toInt(), 0);
}

QTEST_MAIN(TestCompanyEntry)
#include "tst_companyentry.moc"
