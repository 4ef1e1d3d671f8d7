/*
 * Tests the creation of a company, with or without a take-over of another company's data, against
 * a real PostgreSQL server. One seeded source company serves the whole run, and a full copy of it
 * is made once and shared by the tests that only look at a finished take-over. Failures are
 * provoked from inside the process, by acting when a status text is announced, or from outside, by
 * starting this same program in a child mode and killing it while a lock or a status step holds
 * it. Results are read back from the system database, the new database and the recorded messages.
 */
#include "common/settings.h"
#include "companies.h"
#include "companyentry.h"
#include "connections.h"
#include "db/db.h"
#include "dbcreate.h"
#include "dbservices.h"
#include "hooks.h"
#include "leftovers.h"
#include "schema/systemschema.h"
#include "scriptedmessages.h"
#include "session.h"
#include "startup.h"
#include "startupfixture.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The hooks are state of the process, so the test run and both child modes each register them
// before any company code runs.
void standIns()
{
    core::setSzamlaKiegyenlitesFrissites([](const QSqlDatabase&, const QString&, int, bool) { return true; });
    core::setGetAfaCaseReasonID([](const QString&, const QString&) { return 0; });
}

// The session of this computer against the test server, on the repository's program files.
void prepareSession(Session& s)
{
    // The program path and the user are assigned after these three calls, so they stand whatever
    // the calls have put into the session.
    core::BeallitasokOlvasasa(s);
    core::AdatforrasLevezetes(s);
    core::SzerverCimBeallitas(s);
    s.ProgramUtvonal = QDir(testserver::sourceDir()).filePath(u"data"_s);
    s.FelhasznaloID = 1;
    s.FelhasznaloNev = u"Rendszergazda"_s;
}

// Asks for a take-over of all groups from the given company. The flags are set by position, so a
// member added behind these nine would stay at its default and not be asked for here.
core::CompanyEdit everything(int forrasCegId)
{
    core::CompanyEdit e;
    e.atvet = true;
    e.forrasCegId = forrasCegId;
    e.csoportok = {true, true, true, true, true, true, true, true, true};
    return e;
}

// A status line that lets the test act at the moment a step is announced.
class Hook final : public platform::StatusLine
{
public:
    // Runs on the caller's stack: the take-over stands still at the announced step until the
    // action returns. That is what makes the moment of interference exact.
    void setText(const QString& text) override
    {
        texts << text;
        if (text == m_when && m_action) {
            // The action is moved out before it is called, so it runs once even if the same text
            // is announced again or the action itself leads back here.
            auto action = std::exchange(m_action, nullptr);
            action();
        }
    }
    // Holds one pending action; a second call replaces the first. The text must equal the
    // announced step exactly, or the action does not run.
    void when(const QString& text, std::function<void()> action)
    {
        m_when = text;
        m_action = std::move(action);
    }
    QStringList texts;

private:
    QString m_when;
    std::function<void()> m_action;
};

// The settings of the source company and whether a new company takes each over.
struct SettingCase
{
    const char* key;
    const char* value;
    bool copied;
};

// One list both seeds the source in initTestCase and supplies the expected results, so a case
// added here is written and checked without further code. A refused case tests more when its value
// differs from every copied one, because its value is then searched for as well.
const QList<SettingCase>& settingCases()
{
    static const QList<SettingCase> cases = {
        {"Bizonylat font name", "Garamond", true},
        {"VTSZ adatok rogzitese", "1", true},
        {"Pénztár kerekítés módja", "AUTO", true},
        {"SZLAIMPAFA_2700", "3", true},
        {"ÁFA bevallás ugyintezo", "Kovács Anna", true},
        {"CEGTIPUS", "EGYEB", true},
        {"CEG_VAROS", "Szeged", true},
        {"CEG_POSKOZTERULET", "Tisza Lajos", true},
        {"MOUSEWHEELROUTINGCHECK", "0", true},
        {"NAVONLINE-USER", "dGVjaG5pa2Fp", false},
        {"NAVONLINE-PASSWORD", "titok", false},
        {"navonline-xmlalairo", "alairokulcs", false},
        {"NAVONLINE-XMLCSERE", "cserekulcs", false},
        {"NAVONLINE-VEVOTAXCHECKINV", "0", false},
        {"Legnagyobb törölt KONYVELES ID", "812", false},
        {"Synchron ticketid 1", "A-1", false},
        {"Synchron ticketid 2", "B-2", false},
        {"Index last check", "45000.5", false},
        {"Index rebuild now", "45000.6", false},
        {"Elso indulas figyelmeztetes", "0", false},
        {"Adatatvetel folyamatban", "kv_qv_regi", false},
        {"CEG_ADOSZAM", "12345676-2-06", false},
        {"CEG_EUADOSZAM", "HU12345676", false},
        {"CEG_ADOAZONOSITO", "8123456789", false},
        {"CEG_VAMAZONOSITO", "HU0000123456", false},
        {"CEG_VEZETEKNEV", "Forrás", false},
        {"CEG_KERESZTNEV", "Ferenc", false},
        {"Lista 1.sor", "Forrás Kft.", false},
        {"Lista 2.sor", "Adószám: 12345676-2-06", false},
        // Keys of an imported or hand-edited database, with blanks around them.
        {" NAVONLINE-SIGNKEY", "aláírókulcs", false},
        {"NAVONLINE-LOGIN ", "login", false},
        {"\u00a0NAVONLINE-TECHUSER", "technikai", false},
        {"\tNAVONLINE-CHANGEKEY", "kulcs", false},
        {"NAVONLINE-SECRET\n", "titok2", false},
        {"\u2003navonline-pass\u202f", "titok3", false},
        {"\u200bNAVONLINE-ZWSP", "titok4", false},
        {"CEG_ADOSZAM\u00a0", "12345676-2-07", false},
        {"\r\nCEG_EUADOSZAM\t", "HU12345677", false},
        {"\u3000Lista 1.sor", "Forrás Kft. másodszor", false},
        {"\tBuild ", "150", false},
        {"Szöveg NAVONLINE-USER", "nem titok", true},
    };
    return cases;
}

// Turns each record into one string, for example "1|Partner 1|Szeged", so that two tables can be
// compared as lists. The query needs an order by, and a null cell looks the same as an empty one.
QStringList rows(const QSqlDatabase& d, const QString& sql)
{
    QStringList out;
    QSqlQuery q = db::exec(d, sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            cells << q.value(i).toString();
        }
        out << cells.join(u'|');
    }
    return out;
}

// A result that is null or not a number comes back as 0, so a 0 alone does not prove that the
// query met any rows.
int count(const QSqlDatabase& d, const QString& sql, const QVariantList& values = {})
{
    return db::scalar(d, sql, values).toInt();
}

} // namespace

// Creating a company with the code tables of another: what is copied, what never is, and
// that a take-over ends in a company filled as asked or in a warning at its entry.
class TestCompanies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this after each test function and, for data-driven ones, after each data row.
    void cleanup();

    void nameRefusesControlCharacters_data();
    void nameRefusesControlCharacters();
    void simultaneousSavesGetTheirOwnDatabases();
    // Before the copy's first entry, which writes settings of its own.
    void settingsWithoutSecretsAndIdentity_data();
    void settingsWithoutSecretsAndIdentity();
    void takeOverFillsTheCompanyAsAsked();
    void failedBalanceResetKeepsNoCopiedBank();
    void unreachableSourceTakesTheCompanyBack();
    void connectionLostMidCopyTakesTheCompanyBack();
    void killedCopyWarnsAtEntry();
    void takeOverKilledAfterItsRowWarnsAtEntry();
    void takeOverKilledBeforeItsRowLeavesNoCompany();
    void namesInTheCopyArePlainNames();

private:
    QSqlDatabase sys() { return m_f->rendszer(); }
    Session& session() { return m_f->session(); }
    // A row and a database of the company; with a source, a take-over of the groups asked.
    core::CompanySaveResult
    newCompany(const QString& name, const core::CompanyEdit& base = {}, platform::StatusLine* label = nullptr);
    QSqlDatabase open(const QString& database);
    // The process id keeps runs that share a server at the same time from meeting each other's
    // names.
    QString unique(const QString& name) const { return name + QString::number(QCoreApplication::applicationPid()); }
    // Made at the first call and then shared; tests that use it must not depend on which of them
    // came first.
    const core::CompanySaveResult& fullCopy();

    std::unique_ptr<StartupFixture> m_f;
    // The row id and database name of the source, set in initTestCase and only read by the tests.
    core::CompanySaveResult m_source;
    std::optional<core::CompanySaveResult> m_fullCopy;
    // Databases to drop at the end. An entry may name one that a failed take-over has already
    // removed.
    QStringList m_databases;
    // Connections to close before the databases are dropped, since PostgreSQL refuses to drop a
    // database that still has sessions.
    QStringList m_connections;
};

void TestCompanies::initTestCase()
{
    standIns();
    m_f = std::make_unique<StartupFixture>();
    prepareSession(session());
    QVERIFY(core::AdatbazisMegnyitasVagyLetrehozas(m_f->dm().rendszerName(), m_f->rendszerNev(), nullptr, session()));
    // The tables come before the administrator script, which runs on the finished schema.
    for (const schema::SystemTable& t : schema::systemTables()) {
        QVERIFY(db::ScriptFuttatas(sys(), t.script, true));
    }
    QVERIFY(db::ScriptFuttatas(sys(), schema::administratorScript(), true));

    // The source: seeded code tables with a gap in the VAT keys, banks with opening
    // balances, partners with gaps in their ids, and settings of every kind.
    ScriptedMessages msgs;
    m_source = newCompany(unique(u"Forras"_s));
    QVERIFY2(m_source.mentettId > 0, qPrintable(m_source.message));
    QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    const QSqlDatabase src = open(m_source.adatbazis);
    // VAT key 5 goes only if no row of jogcimek points to it, so the source stays consistent in
    // itself while its ids get a gap.
    db::execText(src, u"delete from afakulcs where id = 5 and not exists (select 1 from jogcimek where afakod = 5)"_s);
    db::execText(src, u"update penzintezet set nyitoegyenleg = 1000"_s);
    db::execText(src, u"insert into penzintezet (id, megnevezes, pvagyb, nyitoegyenleg) values (9, 'OTP', 'B', 250)"_s);
    // The jump from 2 to 7 shows whether ids are carried over or numbered anew, and build number 4
    // shows whether the copy resets it to 0.
    for (int id : {1, 2, 7}) {
        db::exec(src,
                 u"insert into ugyfel (id, szlanev, szlavaros, buildno) values (?, ?, 'Szeged', 4)"_s,
                 {id, u"Partner %1"_s.arg(id)});
    }
    for (const SettingCase& c : settingCases()) {
        // Keys and values hold accented letters and special blanks as UTF-8 bytes, so they are
        // decoded with fromUtf8 rather than as Latin-1.
        QVERIFY(common::CegBeallitasIr(src, QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
    }
}

void TestCompanies::cleanupTestCase()
{
    for (const QString& c : m_connections) {
        db::removeConnection(c);
    }
    db::removeConnection(m_f->dm().mainName());
    for (const QString& d : m_databases) {
        // An error at one database is swallowed so that the rest are still dropped.
        try {
            db::dropDatabase(testserver::maintenance(), d);
        } catch (const db::DbError&) {
        }
    }
    // Released last, because the connection name above still comes from the fixture.
    m_f.reset();
}

void TestCompanies::cleanup()
{
    // Entering a company works on the session's main connection; removing it here keeps one test's
    // connection from reaching the next.
    db::removeConnection(m_f->dm().mainName());
}

// Does what a user's save does, in two stages: CegAdatmentes stores the row, then UjCegLetrehozas
// fills the database. The result is that of the first stage, so mentettId stays above 0 even when
// the second stage takes the company back. Callers have to look at the cegek table or the messages
// to learn how the filling ended.
core::CompanySaveResult
TestCompanies::newCompany(const QString& name, const core::CompanyEdit& base, platform::StatusLine* label)
{
    core::CompanyEdit e = base;
    e.name = name;
    const core::CompanySaveResult r = core::CegAdatmentes(sys(), e, 1);
    // A refused save has no database to fill or to drop later.
    if (r.mentettId > 0) {
        m_databases << r.adatbazis;
        core::UjCegLetrehozas(session(), sys(), e, r.adatbazis, label, u"teszt_"_s);
    }
    return r;
}

QSqlDatabase TestCompanies::open(const QString& database)
{
    // The connection name follows from the database name, so repeated calls share one connection.
    // It is listed for closing once, and opened again if a test has closed it in between.
    const QString name = u"ceg_"_s + database;
    if (!m_connections.contains(name)) {
        m_connections << name;
    }
    if (!db::connection(name).isOpen()) {
        db::openConnection(name, testserver::params(database));
    }
    return db::connection(name);
}

const core::CompanySaveResult& TestCompanies::fullCopy()
{
    if (!m_fullCopy) {
        ScriptedMessages msgs;
        m_fullCopy = newCompany(unique(u"Masolat"_s), everything(m_source.mentettId));
        // Messages are only logged here, because this runs inside whichever test asks first; the
        // tests judge the copy by its contents.
        if (!msgs.shown().isEmpty()) {
            qWarning("%s", qPrintable(msgs.texts().join(u'|')));
        }
    }
    return *m_fullCopy;
}

void TestCompanies::nameRefusesControlCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // A QString carries its length, so the NUL is an ordinary character in the middle of the name
    // and does not end it.
    const QString nul(QChar(0));
    QTest::newRow("NUL inside") << (u"Alfa"_s + nul + u" Kft."_s) << core::CegnevVezerlokarakter;
    QTest::newRow("escape inside") << u"Alfa\x1b Kft."_s << core::CegnevVezerlokarakter;
    QTest::newRow("tab inside") << u"Alfa\tKft."_s << core::CegnevVezerlokarakter;
    QTest::newRow("C1 control inside") << u"Alfa\u0085Kft."_s << core::CegnevVezerlokarakter;
    // Controls at the ends are cut before the check, which leaves nothing of this name; the
    // message is therefore the one for a missing name, not the one for control characters.
    QTest::newRow("only controls: empty") << (nul + u"\t\x01"_s) << u"Kérem, adja meg a cég nevét!"_s;
    // An empty message stands for an accepted name: the bell, the blanks, the tab and the NUL all
    // lie outside "Béta Bt.".
    QTest::newRow("around the name: cut off") << (u"\x07 Béta Bt.\t"_s + nul) << QString();
}

void TestCompanies::nameRefusesControlCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    core::CompanyEdit e;
    e.name = name;
    const core::CompanyRule f = core::CegEllenorzes(sys(), e);
    QCOMPARE(f.text, message);
    // The field tells the editor where the fault is, so it has to be None exactly when there is no
    // message.
    QCOMPARE(f.field, message.isEmpty() ? core::CompanyField::None : core::CompanyField::Name);
    if (!message.isEmpty()) {
        // The save refuses the same way, before the server sees the name.
        const core::CompanySaveResult r = core::CegAdatmentes(sys(), e, 1);
        QCOMPARE(r.mentettId, 0);
        QCOMPARE(r.message, message);
    }
}

void TestCompanies::simultaneousSavesGetTheirOwnDatabases()
{
    const QString name = unique(u"Egyidejű"_s);
    // Asked for before the other save starts, so both sides work from the same free name.
    const QString offered = core::AdatbazisNevGeneralas(sys(), name);
    // Another workstation saves a company of another name that was offered the same
    // database name, and commits while this save waits for it.
    std::atomic<bool> inserted{false};
    std::atomic<bool> failed{false};
    // A Qt SQL connection may be used only in the thread that opened it, so this thread opens its
    // own. It inserts the row, holds the transaction open, and commits while the main thread is
    // inside CegAdatmentes.
    std::thread other([&] {
        {
            const QString c = u"masik_mento"_s;
            if (!db::openConnection(c, testserver::params(m_f->rendszerNev()))) {
                failed = true;
                // Set on failure too; otherwise the main thread would wait for an insert that
                // never comes.
                inserted = true;
                return;
            }
            try {
                db::Transaction tx(db::connection(c));
                db::exec(db::connection(c),
                         u"insert into cegek (cegnev, adatbazis, buildno) values (?, ?, 0)"_s,
                         {unique(u"Másik"_s), offered});
                inserted = true;
                // Keeps the row uncommitted for 700 ms, time for the main thread to start its save
                // and run into it.
                QThread::msleep(700);
                tx.commit();
            } catch (const db::DbError&) {
                failed = true;
                inserted = true;
            }
        }
        // Stands outside the inner block, so the transaction has ended before its connection is
        // removed.
        db::removeConnection(u"masik_mento"_s);
    });
    QTRY_VERIFY(inserted.load());
    core::CompanyEdit e;
    e.name = name;
    const core::CompanySaveResult r = core::CegAdatmentes(sys(), e, 1);
    // The join comes before the flag is read, so a failure at the commit is seen as well.
    other.join();
    QVERIFY(!failed.load());
    QCOMPARE(r.message, QString());
    QVERIFY(r.mentettId > 0);
    // The loser of the race gets the next free name: if both were offered "x", the other company
    // keeps "x" and this one is stored with "x2".
    QCOMPARE(r.adatbazis, offered + u"2"_s);
    QCOMPARE(db::scalar(sys(), u"select cegnev from cegek where adatbazis = ?"_s, {offered}).toString(),
             unique(u"Másik"_s));
    QCOMPARE(db::scalar(sys(), u"select cegnev from cegek where adatbazis = ?"_s, {r.adatbazis}).toString(), name);
    // Neither company was filled, so their rows must not stay in the list for later tests.
    db::exec(sys(), u"delete from cegek where adatbazis in (?, ?)"_s, {offered, r.adatbazis});
}

void TestCompanies::takeOverFillsTheCompanyAsAsked()
{
    const core::CompanySaveResult& copy = fullCopy();
    QVERIFY(copy.mentettId > 0);
    const QSqlDatabase src = open(m_source.adatbazis);
    const QSqlDatabase dst = open(copy.adatbazis);
    for (const char* sql : {"select id, rovidnev, kulcs from afakulcs order by id",
                            "select id, megnevezes, afakod from jogcimek order by id",
                            "select id, szlanev, szlavaros from ugyfel order by id"}) {
        QCOMPARE(rows(dst, QString::fromLatin1(sql)), rows(src, QString::fromLatin1(sql)));
    }
    // Spelled out as well, since the comparison above would also hold if both tables were empty.
    QCOMPARE(rows(dst, u"select id from ugyfel order by id"_s), (QStringList{u"1"_s, u"2"_s, u"7"_s}));
    QCOMPARE(count(dst, u"select count(*) from ugyfel where buildno <> 0"_s), 0);
    // Banks and cash desks with their ids, every opening balance 0.
    QCOMPARE(rows(dst, u"select id, megnevezes from penzintezet order by id"_s),
             rows(src, u"select id, megnevezes from penzintezet order by id"_s));
    QCOMPARE(count(dst, u"select count(*) from penzintezet where nyitoegyenleg <> 0"_s), 0);
    // Finished: no mark, and the entry says nothing of a broken take-over.
    QCOMPARE(common::CegBeallitasOlvas(dst, core::AtvetelFolyamatban, u"-"_s), u"-"_s);
    ScriptedMessages msgs;
    // Cegbelepes enters the company whose id is in the session, so this has to be set first.
    session().CegID = copy.mentettId;
    QVERIFY(core::Cegbelepes(session(), nullptr));
    QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    // Counted again after the entry, which must leave the copied partners as they are.
    QCOMPARE(count(open(copy.adatbazis), u"select count(*) from ugyfel"_s), 3);
}

void TestCompanies::settingsWithoutSecretsAndIdentity_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("copied");
    for (const SettingCase& c : settingCases()) {
        QTest::newRow(c.key) << QString::fromUtf8(c.key) << QString::fromUtf8(c.value) << c.copied;
    }
    // Added by hand because initTestCase does not write this key; it comes from the source's own
    // creation.
    QTest::newRow("the source's schema build") << u"Build"_s << QString() << false;
}

void TestCompanies::settingsWithoutSecretsAndIdentity()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, copied);
    const QSqlDatabase dst = open(fullCopy().adatbazis);
    // Looks for the key exactly as the source holds it, blanks included.
    QCOMPARE(count(dst, u"select count(*) from beallitasok where cim = ?"_s, {key}), copied ? 1 : 0);
    if (copied) {
        // The value is searched for only when no copied setting shares it.
        // NAVONLINE-VEVOTAXCHECKINV has "0", which MOUSEWHEELROUTINGCHECK rightly brings along, so
        // that case stops at the key check.
        QCOMPARE(common::CegBeallitasOlvas(dst, key, QString()), value);
    } else if (std::none_of(settingCases().begin(), settingCases().end(), [&](const SettingCase& c) {
                   return c.copied && QString::fromUtf8(c.value) == value;
               })) {
        // Under no key at all.
        QCOMPARE(count(dst, u"select count(*) from beallitasok where ertek = ?"_s, {value}), 0);
    }
}

void TestCompanies::failedBalanceResetKeepsNoCopiedBank()
{
    core::CompanyEdit e = everything(m_source.mentettId);
    // Clears all the groups first, so just the banks and, after them, the partners are taken over.
    e.csoportok = {};
    e.csoportok.bankok = true;
    e.csoportok.partnerek = true;
    const QString name = unique(u"Nullazas"_s);
    // Just as the banks are about to be copied, the new database stops every update of them.
    Hook hook;
    hook.when(u"Bankok átvétele"_s, [&] {
        // newCompany has not returned yet, so the database name is read from the stored row. The
        // lambda holds its locals by reference, which works because it runs within this function.
        const QString target = db::scalar(sys(), u"select adatbazis from cegek where cegnev = ?"_s, {name}).toString();
        const QSqlDatabase d = open(target);
        db::execText(d,
                     u"create function nincs_nullazas() returns trigger language plpgsql as "
                     "$$ begin raise exception 'nincs nullázás'; end $$"_s);
        // A statement trigger fires even for an update that meets no row, so the reset of the
        // balances fails in any case while plain inserts still succeed.
        db::execText(d,
                     u"create trigger nincs_nullazas before update on penzintezet "
                     "for each statement execute function nincs_nullazas()"_s);
    });
    ScriptedMessages msgs;
    const core::CompanySaveResult r = newCompany(name, e, &hook);
    QVERIFY(r.mentettId > 0);
    // Exactly one message: a failed group is reported by its own name and does not end the
    // take-over.
    QCOMPARE(msgs.texts(), QStringList{u"A(z) Bankok átvétele során hiba lépett fel!"_s});
    const QSqlDatabase dst = open(r.adatbazis);
    // No bank with the source's opening balance: the group is empty, to be seeded at entry.
    QCOMPARE(count(dst, u"select count(*) from penzintezet"_s), 0);
    // The later groups still copied, and the company is finished.
    QCOMPARE(count(dst, u"select count(*) from ugyfel"_s), 3);
    QCOMPARE(common::CegBeallitasOlvas(dst, core::AtvetelFolyamatban, u"-"_s), u"-"_s);
}

void TestCompanies::unreachableSourceTakesTheCompanyBack()
{
    // A company in the list whose database was never made, so the source can be chosen but not
    // connected to.
    const int gone = db::scalar(sys(),
                                u"insert into cegek (cegnev, adatbazis) values (?, ?) returning id"_s,
                                {unique(u"Eltunt"_s), unique(u"kv_qv_nincs"_s)})
                         .toInt();
    ScriptedMessages msgs;
    const QString name = unique(u"Arva"_s);
    const core::CompanySaveResult r = newCompany(name, everything(gone));
    // The save itself succeeded; the company is taken back only while it is being filled, which
    // the checks below show.
    QVERIFY(r.mentettId > 0);
    // Order matters here: first the cause, then the notice that the company was not created.
    QCOMPARE(msgs.texts(),
             (QStringList{u"Nem sikerült a kapcsolódás az adatbázishoz ("_s + unique(u"kv_qv_nincs"_s) + u")!"_s,
                          core::CegNemJottLetre}));
    QCOMPARE(count(sys(), u"select count(*) from cegek where id = ?"_s, {r.mentettId}), 0);
    QVERIFY(!db::databaseExists(testserver::maintenance(), r.adatbazis));
}

void TestCompanies::connectionLostMidCopyTakesTheCompanyBack()
{
    const QString name = unique(u"Szakadt"_s);
    // The new database's session is ended as the partners are about to be copied.
    Hook hook;
    hook.when(u"Partnerek átvétele"_s, [&] {
        const QString target = db::scalar(sys(), u"select adatbazis from cegek where cegnev = ?"_s, {name}).toString();
        // Waits until the session is really gone.
        db::exec(testserver::maintenance(),
                 u"select pg_terminate_backend(pid, 60000) from pg_stat_activity where datname = ?"_s,
                 {target});
    });
    ScriptedMessages msgs;
    const core::CompanySaveResult r = newCompany(name, everything(m_source.mentettId), &hook);
    QVERIFY(r.mentettId > 0);
    // Unlike a failed group, a lost connection ends the whole take-over: the second message
    // appears, and both row and database go.
    QCOMPARE(msgs.texts(), (QStringList{u"A(z) Partnerek átvétele során hiba lépett fel!"_s, core::CegNemJottLetre}));
    QCOMPARE(count(sys(), u"select count(*) from cegek where id = ?"_s, {r.mentettId}), 0);
    QVERIFY(!db::databaseExists(testserver::maintenance(), r.adatbazis));
}

void TestCompanies::killedCopyWarnsAtEntry()
{
    core::CompanyEdit e = everything(m_source.mentettId);
    e.name = unique(u"Megolt"_s);
    // Only the row is saved here; the filling is left to the child process, which can be killed
    // without ending the test.
    const core::CompanySaveResult r = core::CegAdatmentes(sys(), e, 1);
    QVERIFY(r.mentettId > 0);
    m_databases << r.adatbazis;

    // Another session holds the source's partners, so the copy stops there with the banks,
    // VAT keys, groups, payment methods and postal codes taken over but not committed.
    const QString holder = u"atvetel_tarto"_s;
    QVERIFY(db::openConnection(holder, testserver::params(m_source.adatbazis)));
    m_connections << holder;
    // Kept on the heap so that the lock, which lasts as long as its transaction, can be released
    // in mid-test by reset.
    auto tx = std::make_unique<db::Transaction>(db::connection(holder));
    // This mode conflicts even with a plain select, so the copier already stops when it reads the
    // partners.
    db::execText(db::connection(holder), u"lock table ugyfel in access exclusive mode"_s);

    QProcess copier;
    copier.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same program; main sees the option and runs copierProcess in place of the tests.
    copier.start(QCoreApplication::applicationFilePath(),
                 {u"--atvetel"_s, m_f->rendszerNev(), r.adatbazis, QString::number(m_source.mentettId)});
    QVERIFY(copier.waitForStarted());
    // Ends when the copier waits for a lock in the source or has exited early. The check after it
    // tells the two apart, so a copier that failed at once does not pass for a blocked one.
    QTRY_VERIFY_WITH_TIMEOUT(copier.state() != QProcess::Running
                                 || count(testserver::maintenance(),
                                          u"select count(*) from pg_stat_activity where datname = ? "
                                          "and wait_event_type = 'Lock'"_s,
                                          {m_source.adatbazis})
                                        > 0,
                             120000);
    QCOMPARE(copier.state(), QProcess::Running);
    // The process gets no chance to clean up or roll back; undoing the open transaction is left to
    // the server.
    copier.kill();
    QVERIFY(copier.waitForFinished());
    // Lets go of the partners, so the dead copier's session in the source no longer waits for the
    // lock and can end.
    tx.reset();
    // The server notices a vanished client with some delay, so the new database is looked at only
    // after its last session has gone.
    QTRY_VERIFY_WITH_TIMEOUT(
        count(testserver::maintenance(), u"select count(*) from pg_stat_activity where datname = ?"_s, {r.adatbazis})
            == 0,
        60000);

    // Nothing of the copy stayed; the mark did.
    {
        const QSqlDatabase dst = open(r.adatbazis);
        for (const char* t : {"penzintezet", "afakulcs", "csoportok", "fizmod", "irsz", "ugyfel"}) {
            QVERIFY2(count(dst, u"select count(*) from "_s + QString::fromLatin1(t)) == 0, t);
        }
        // The mark holds the source's database name and was committed before the copy began, which
        // is why it outlives the rollback.
        QCOMPARE(common::CegBeallitasOlvas(dst, core::AtvetelFolyamatban, QString()), m_source.adatbazis);
    }
    db::closeConnection(u"ceg_"_s + r.adatbazis);

    // Its entry says so, every time, and still opens the company.
    session().CegID = r.mentettId;
    // Two entries, because the first warning must not clear the mark.
    for (int entry = 0; entry < 2; ++entry) {
        ScriptedMessages msgs;
        QVERIFY(core::Cegbelepes(session(), nullptr));
        QCOMPARE(msgs.texts(), QStringList{core::FelbeszakadtAtvetel});
        QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
    }
}

void TestCompanies::takeOverKilledAfterItsRowWarnsAtEntry()
{
    // The workstation is killed the moment its new company's row is stored, before
    // anything is copied.
    const QString name = unique(u"Korai"_s);
    QProcess creator;
    creator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The last argument names the step at which the child announces itself and then waits. That
    // step follows the save, so the row is certain to exist once the text arrives.
    creator.start(QCoreApplication::applicationFilePath(),
                  {u"--uj-atvetel"_s,
                   m_f->rendszerNev(),
                   name,
                   QString::number(m_source.mentettId),
                   u"Kapcsolódás a kiszolgálóhoz"_s});
    QVERIFY(creator.waitForStarted());
    QByteArray out;
    // Output may arrive in pieces, so it is gathered over the retries and searched as a whole.
    QTRY_VERIFY_WITH_TIMEOUT((out += creator.readAllStandardOutput()).contains("Kapcsolódás a kiszolgálóhoz"), 60000);
    creator.kill();
    QVERIFY(creator.waitForFinished());
    // The child cannot hand back its result, so the name of its database is taken from the row.
    const QString adatbazis = db::scalar(sys(), u"select adatbazis from cegek where cegnev = ?"_s, {name}).toString();
    QVERIFY(!adatbazis.isEmpty());
    m_databases << adatbazis;

    // Its entry tells of the broken take-over instead of filling it with defaults unsaid.
    session().CegID = db::scalar(sys(), u"select id from cegek where cegnev = ?"_s, {name}).toInt();
    ScriptedMessages msgs;
    QVERIFY(core::Cegbelepes(session(), nullptr));
    QCOMPARE(msgs.texts(), QStringList{core::FelbeszakadtAtvetel});
}

void TestCompanies::takeOverKilledBeforeItsRowLeavesNoCompany()
{
    // The list of companies is held, so the workstation stops at the row of its new company
    // with the company's database made; it is killed there.
    const QString name = unique(u"Elakadt"_s);
    // Asked for before the table is locked, to know which database name the child will aim at.
    const QString offered = core::AdatbazisNevGeneralas(sys(), name);
    const QString holder = u"cegek_tarto"_s;
    QVERIFY(db::openConnection(holder, testserver::params(m_f->rendszerNev())));
    m_connections << holder;
    auto tx = std::make_unique<db::Transaction>(db::connection(holder));
    // Exclusive mode still allows plain reads but blocks inserts, so the child can check names and
    // prepare its database and stops just at storing the row.
    db::execText(db::connection(holder), u"lock table cegek in exclusive mode"_s);
    QProcess creator;
    creator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The empty last argument means no stop at a status step; here the table lock does the
    // holding.
    creator.start(QCoreApplication::applicationFilePath(),
                  {u"--uj-atvetel"_s, m_f->rendszerNev(), name, QString::number(m_source.mentettId), QString()});
    QVERIFY(creator.waitForStarted());
    // The child waits in the system database this time, so that is where a session waiting for a
    // lock is looked for.
    QTRY_VERIFY_WITH_TIMEOUT(creator.state() != QProcess::Running
                                 || count(testserver::maintenance(),
                                          u"select count(*) from pg_stat_activity where datname = ? "
                                          "and wait_event_type = 'Lock'"_s,
                                          {m_f->rendszerNev()})
                                        > 0,
                             120000);
    QCOMPARE(creator.state(), QProcess::Running);
    creator.kill();
    QVERIFY(creator.waitForFinished());
    tx.reset();

    // No company, and no database under its name that a later one would take over.
    QCOMPARE(count(sys(), u"select count(*) from cegek where cegnev = ?"_s, {name}), 0);
    QVERIFY(!db::databaseExists(testserver::maintenance(), offered));
    // The next start removes the database it was making.
    core::dropLeftoverWorkDatabasesLater(testserver::params());
    // The drops run in the background; counting without this wait could still find the database.
    core::waitForLeftoverDrops();
    QCOMPARE(count(testserver::maintenance(),
                   u"select count(*) from pg_database where datname like ?"_s,
                   {offered.left(48) + u"\\_atvetel%"_s}),
             0);
    // A company of the same name is made whole, without any warning.
    ScriptedMessages msgs;
    const core::CompanySaveResult r = newCompany(name, everything(m_source.mentettId));
    QVERIFY2(r.mentettId > 0, qPrintable(r.message));
    QCOMPARE(msgs.texts(), QStringList());
    session().CegID = r.mentettId;
    QVERIFY(core::Cegbelepes(session(), nullptr));
    // The same recorder has run since before the creation, so this covers the making of the
    // company and its entry together.
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(count(open(r.adatbazis), u"select count(*) from ugyfel"_s), 3);
}

void TestCompanies::namesInTheCopyArePlainNames()
{
    TestDatabase a(u"forras"_s);
    TestDatabase b(u"cel"_s);
    const QSqlDatabase src = a.connect(u"nevek_forras"_s);
    const QSqlDatabase dst = b.connect(u"nevek_cel"_s);
    for (const QSqlDatabase& d : {src, dst}) {
        // Both sides get a column whose name holds a semicolon, a blank and an accented letter,
        // which is valid in PostgreSQL only when quoted.
        db::execText(d,
                     u"create table csoportok (id integer generated by default as identity primary key, "
                     "megnevezes text, \"Rossz; Név\" integer)"_s);
    }
    db::execText(src, u"insert into csoportok (megnevezes, \"Rossz; Név\") values ('A', 1)"_s);
    {
        ScriptedMessages msgs;
        // The whole text is taken as the name of a table. None is called that, so opening fails
        // and the drop inside it is not run.
        QVERIFY(!core::CopySQLTable(src, dst, u"ID"_s, u"csoportok; drop table csoportok"_s, u"Csoportok"_s));
        QCOMPARE(msgs.texts(),
                 QStringList{u"Az átvenni kívánt csoportok; drop table csoportok tábla megnyitása nem sikerült!"_s});
    }
    {
        ScriptedMessages msgs;
        // Here the table is found in spite of the capitals, and the failure comes later, in the
        // copying, as the different message shows.
        QVERIFY(!core::CopySQLTable(src, dst, u"ID"_s, u"CSOPORTOK"_s, u"Csoportok"_s));
        QCOMPARE(msgs.texts(), QStringList{u"A(z) Csoportok átvétele során hiba lépett fel!"_s});
    }
    // The table still being there with its one row proves that nothing hidden in a name was
    // executed.
    QCOMPARE(count(src, u"select count(*) from csoportok"_s), 1);
    QCOMPARE(count(dst, u"select count(*) from csoportok"_s), 0);
}

namespace {

// The copier of killedCopyWarnsAtEntry: a workstation creating a company with a take-over,
// stopped from outside while it copies.
int copierProcess(const QStringList& args)
{
    // Expects the system database, the new company's database and the source's id. Exit code 2
    // means wrong arguments and 3 no connection; the test sees either as a copier that is no
    // longer running.
    if (args.size() != 3) {
        return 2;
    }
    standIns();
    Session s;
    prepareSession(s);
    // The global pointers refer to locals of this function, so all work that needs the session or
    // the data module has to end before it returns.
    setSession(&s);
    TDataModule1 dm(u"seged_"_s);
    setDataModule(&dm);
    setRendszerAdatbazisNev(args.at(0));
    if (!db::openConnection(dm.rendszerName(), TDataModule1::paramsFor(s, args.at(0), s.SqlJelszo))) {
        return 3;
    }
    core::CompanyEdit e = everything(args.at(2).toInt());
    // No CegAdatmentes here: the test has already stored the row and passes on the name of its
    // database.
    core::UjCegLetrehozas(s, dm.RendszerConnection(), e, args.at(1), nullptr, u"seged_"_s);
    return 0;
}

// Tells each step of the new company on its output; at the step named it waits there until
// it is killed.
class StoppingLabel final : public platform::StatusLine
{
public:
    explicit StoppingLabel(QString stopAt)
        : m_stopAt(std::move(stopAt))
    {}
    void setText(const QString& text) override
    {
        // std::endl flushes; without that the text could sit in the buffer of the pipe, and the
        // test would wait for a step already reached.
        std::cout << text.toStdString() << std::endl;
        if (!m_stopAt.isEmpty() && text == m_stopAt) {
            std::string line;
            // Nothing is written to the child's input, so this blocks until the kill.
            std::getline(std::cin, line);
        }
    }

private:
    QString m_stopAt;
};

// A workstation saving a new company that takes over another's data (the editor's OK):
// <system database> <name> <source id> <step to stop at>.
int newCompanyProcess(const QStringList& args)
{
    if (args.size() != 4) {
        return 2;
    }
    standIns();
    Session s;
    prepareSession(s);
    setSession(&s);
    TDataModule1 dm(u"seged_"_s);
    setDataModule(&dm);
    setRendszerAdatbazisNev(args.at(0));
    if (!db::openConnection(dm.rendszerName(), TDataModule1::paramsFor(s, args.at(0), s.SqlJelszo))) {
        return 3;
    }
    core::CompanyEdit e = everything(args.at(2).toInt());
    e.name = args.at(1);
    const core::CompanySaveResult r = core::CegAdatmentes(dm.RendszerConnection(), e, 1);
    // Code 4 marks a refused save; there is then no database to fill.
    if (r.mentettId == 0) {
        return 4;
    }
    StoppingLabel label(args.at(3));
    core::UjCegLetrehozas(s, dm.RendszerConnection(), e, r.adatbazis, &label, u"seged_"_s);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The child modes are decided before the test object exists, so a child never runs the tests
    // itself.
    if (argc > 1 && qstrcmp(argv[1], "--atvetel") == 0) {
        // Drops the program path and the option. The arguments come from Qt as QString, so
        // accented company names arrive decoded.
        return copierProcess(app.arguments().mid(2));
    }
    if (argc > 1 && qstrcmp(argv[1], "--uj-atvetel") == 0) {
        return newCompanyProcess(app.arguments().mid(2));
    }
    TestCompanies t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_companies.moc"
