/*
 * Makes and restores backups of real PostgreSQL databases and checks what remains when a step
 * fails, is refused or is killed. initTestCase() creates a system database, the companies A and B
 * and one backup of A, which later tests copy, damage or restore into B. Data snapshots taken
 * before and after show whether a company changed, and leftoverDatabases() shows whether temporary
 * databases remain. The kill tests start this same executable with --mentes or --visszatoltes, for
 * which main() turns to helperProgram(). Company connections must be closed before a restore,
 * because a database in use is not replaced.
 */
#include "backup.h"
#include "common/settings.h"
#include "companies.h"
#include "companyfixture.h"
#include "connections.h"
#include "dbcreate.h"
#include "leftovers.h"
#include "process/process.h"
#include "schema/systemschema.h"
#include "scriptedmessages.h"
#include "session.h"
#include "startup.h"
#include "startupfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Shared by the test class and helperProgram(), so that both processes work with the same
// settings, data folder, version and user 1.
void prepareSession(Session& s)
{
    core::BeallitasokOlvasasa(s);
    core::AdatforrasLevezetes(s);
    core::SzerverCimBeallitas(s);
    s.ProgramUtvonal = QDir(testserver::sourceDir()).filePath(u"data"_s);
    s.ProgramVerzio = QStringLiteral(STELVARODNIK_VERSION);
    s.FelhasznaloID = 1;
}

// An unreadable file gives the same empty result as an empty one. childrenNamed() and alive() rely
// on this when a process ends while they look at it.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs the real tools, but pg_restore is killed as soon as it runs (the real runner kills
// it at once with a bound of a millisecond); should it have finished even so, it is
// reported killed all the same.
class KilledRestore final : public platform::ProcessRunner
{
public:
    // Goes the same way as runInheriting(), with no extra environment or descriptors, so a
    // pg_restore started through either call is cut off.
    platform::ProcessResult
    run(const QString& program, const QStringList& arguments, std::chrono::milliseconds bound) override
    {
        return runInheriting(program, arguments, bound, {}, {});
    }
    platform::ProcessResult runInheriting(const QString& program,
                                          const QStringList& arguments,
                                          std::chrono::milliseconds bound,
                                          const QList<std::pair<QString, QString>>& environment,
                                          const QList<int>& descriptors) override
    {
        // Taking this runner out brings back the real one for processRunner() below; otherwise the
        // call would come straight back here without end. It is put in again right after the call,
        // for the tools that follow.
        platform::ProcessRunner* self = platform::setProcessRunner(nullptr);
        // Comparing the end of the name matches the tool with or without a folder in front of it.
        const bool restore = program.endsWith(u"pg_restore"_s);
        platform::ProcessResult r = platform::processRunner().runInheriting(
            program, arguments, restore ? std::chrono::milliseconds(1) : bound, environment, descriptors);
        platform::setProcessRunner(self);
        if (restore && r.finished()) {
            r.outcome = platform::ProcessResult::Outcome::Crashed;
        }
        return r;
    }
};

// The files under folder (hidden ones and those in sub-folders too) that hold text.
QStringList filesHolding(const QString& folder, const QByteArray& text)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (QFileInfo(f).isFile() && readAll(f).contains(text)) {
            out << f;
        }
    }
    return out;
}

// The processes whose parent is pid, by their command name.
QList<qint64> childrenNamed(qint64 pid, const QByteArray& name)
{
    QList<qint64> out;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 child = entry.toLongLong(&ok);
        // Entries of /proc that are not numbers, such as "meminfo" or "sys", are no processes.
        if (!ok) {
            continue;
        }
        const QByteArray stat = readAll(u"/proc/%1/stat"_s.arg(child));
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        // The process ended between the listing and the reading, so its stat came back empty.
        if (open < 0 || close < open) {
            continue;
        }
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (stat.mid(open + 1, close - open - 1) == name && rest.size() > 1 && rest[1].toLongLong() == pid) {
            out << child;
        }
    }
    return out;
}

// A process in state Z has ended and merely waits to be collected by its parent, so it counts as
// gone, as does one whose stat cannot be read any more.
bool alive(qint64 pid)
{
    const QByteArray stat = readAll(u"/proc/%1/stat"_s.arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) != "Z";
}

// A folder of this test's own to serve as the temporary folder of it and its helpers.
class OwnTempFolder
{
public:
    // m_dir is declared first and so is created while TMPDIR still has its old value. From here
    // on, child processes inherit the new folder through the environment.
    OwnTempFolder()
        : m_before(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    // The old value is back before m_dir is destroyed and its folder removed, so TMPDIR does not
    // point at a deleted folder.
    ~OwnTempFolder() { qputenv("TMPDIR", m_before); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_before;
};

} // namespace

// Backups of the system and of companies, and their restore: files written whole or not
// at all, damaged or foreign files refused with nothing changed, a set restored as one.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void informationFileName_data();
    void informationFileName();
    void griIsWindows1250InKeyOrder();
    void collidingNamesGetTheirId();

    void companyRoundTripIntoAnotherCompany();
    void otherCompanysBackupAnsweredNoChangesNothing();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void informationFileChecks_data();
    void informationFileChecks();
    void namesFromTheFileAreChecked_data();
    void namesFromTheFileAreChecked();
    void failedBackupKeepsTheEarlierFiles();
    void killedRestoreLeavesTheOldDatabase();
    void killedBackupLeavesNoPasswordAndItsFolderGoes();
    void killedRestoreLeavesNoPasswordAndItsLeftoversGo();
    void replacedDatabaseIsClosedUntilItsDrop();
    void companyInUseByAnotherIsNotReplaced();
    void systemBackupIsNoCompany();

    void wholeSystemBackupAndRestore();
    void wholeSystemSetMissingACompanyChangesNothing();

private:
    QSqlDatabase sys() { return m_f->rendszer(); }
    Session& session() { return m_f->session(); }
    // Also notes the database in m_databases, so that cleanupTestCase() drops it.
    core::CompanySaveResult newCompany(const QString& name);
    QSqlDatabase open(const QString& database);
    void closeCompanies();
    QString unique(const QString& name) const { return name + QString::number(QCoreApplication::applicationPid()); }
    QString companyFile(const QString& name) const { return m_dir->filePath(name); }
    QStringList leftoverDatabases();
    void reconnectSystem();

    std::unique_ptr<StartupFixture> m_f;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Source of the shared backup; its accented name also serves the encoding checks.
    core::CompanySaveResult m_a;
    // Target of the restores. Its content differs from test to test, so a test that needs the old
    // state takes a snapshot first.
    core::CompanySaveResult m_b;
    QString m_backupOfA;
    // Databases of the companies made by newCompany(), dropped at the very end.
    QStringList m_databases;
    // Names of the connections opened through open(), which closeCompanies() removes together.
    QStringList m_connections;
};

void TestBackup::initTestCase()
{
    core::setSzamlaKiegyenlitesFrissites([](const QSqlDatabase&, const QString&, int, bool) { return true; });
    core::setGetAfaCaseReasonID([](const QString&, const QString&) { return 0; });
    m_f = std::make_unique<StartupFixture>();
    prepareSession(session());
    QVERIFY(core::AdatbazisMegnyitasVagyLetrehozas(m_f->dm().rendszerName(), m_f->rendszerNev(), nullptr, session()));
    // The tables are made before the administrator script runs on them.
    for (const schema::SystemTable& t : schema::systemTables()) {
        QVERIFY(db::ScriptFuttatas(sys(), t.script, true));
    }
    QVERIFY(db::ScriptFuttatas(sys(), schema::administratorScript(), true));

    ScriptedMessages msgs;
    m_a = newCompany(unique(u"Árvíztűrő"_s));
    m_b = newCompany(unique(u"Bükk"_s));
    QVERIFY(m_a.mentettId > 0 && m_b.mentettId > 0);
    // Rows with gaps in their ids and accented text.
    {
        // The block lets go of this handle before closeCompanies() removes its connection; Qt
        // wants no copy of a connection in use at that point.
        const QSqlDatabase a = open(m_a.adatbazis);
        for (int id : {1, 2, 7, 40}) {
            db::exec(a,
                     u"insert into ugyfel (id, szlanev, szlavaros, buildno) values (?, ?, 'Győr', 3)"_s,
                     {id, u"Ügyfél %1 ő"_s.arg(id)});
        }
        // The ids were given by hand, so the counter has to be moved along. After 40 the next
        // generated id is 41, which companyRoundTripIntoAnotherCompany() expects in the restored
        // copy.
        db::execText(a, u"select setval(pg_get_serial_sequence('ugyfel', 'id'), 40)"_s);
        // Takes out a row if nothing refers to it, so that a restore over a company that has the
        // row must make it disappear there too.
        db::execText(a,
                     u"delete from afakulcs where id = 5 and not exists (select 1 from jogcimek where afakod = 5)"_s);
        QVERIFY(common::CegBeallitasIr(a, u"CEG_VAROS"_s, u"Győr"_s));
    }
    closeCompanies();

    m_dir = std::make_unique<QTemporaryDir>();
    m_backupOfA = m_dir->filePath(u"a_mentés.grm"_s);
    QVERIFY(core::AdatbazisMentes(session(), sys(), m_backupOfA, false, QString(), m_a.mentettId, false));
    // A backup that succeeds shows nothing; should there be messages, their texts become the
    // failure text.
    QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
}

// The connections go first, since PostgreSQL does not drop a database that still has sessions. A
// failed drop is passed over so that the remaining databases still get their turn, and the fixture
// goes last.
void TestBackup::cleanupTestCase()
{
    closeCompanies();
    for (const QString& d : m_databases) {
        try {
            db::dropDatabase(testserver::maintenance(), d);
        } catch (const db::DbError&) {
        }
    }
    m_f.reset();
}

void TestBackup::init()
{
    // The whole-system restore closes the system connection. If such a test fails before reopening
    // it, the next one still starts with a working connection.
    reconnectSystem();
}

void TestBackup::cleanup()
{
    closeCompanies();
    // A test's runner lives on its stack. A failing check leaves the test early, and this keeps
    // the global pointer from outliving the runner.
    platform::setProcessRunner(nullptr);
}

void TestBackup::reconnectSystem()
{
    if (!sys().isOpen()) {
        db::openConnection(m_f->dm().rendszerName(), testserver::params(m_f->rendszerNev()));
    }
}

core::CompanySaveResult TestBackup::newCompany(const QString& name)
{
    core::CompanyEdit e;
    e.name = name;
    const core::CompanySaveResult r = core::CegAdatmentes(sys(), e, 1);
    // An id of 0 or less means that the record was not saved, so there is no database to create.
    // The name is noted before the creation, so that a half-made database is dropped as well.
    if (r.mentettId > 0) {
        m_databases << r.adatbazis;
        core::UjCegLetrehozas(session(), sys(), e, r.adatbazis, nullptr, u"mentesteszt_"_s);
    }
    return r;
}

// One named connection per database, reused while it is open and opened again after
// closeCompanies(). Connections that must outlive closeCompanies() are opened under their own
// names instead.
QSqlDatabase TestBackup::open(const QString& database)
{
    const QString name = u"ceg_"_s + database;
    if (!m_connections.contains(name)) {
        m_connections << name;
    }
    if (!db::connection(name).isOpen()) {
        db::openConnection(name, testserver::params(database));
    }
    return db::connection(name);
}

// Called before a restore, because the test's own open session would otherwise count as another
// user of the database.
void TestBackup::closeCompanies()
{
    for (const QString& c : m_connections) {
        db::removeConnection(c);
    }
    m_connections.clear();
}

// What a restore of this test's databases left behind (other tests run beside it).
QStringList TestBackup::leftoverDatabases()
{
    // The replaced databases are dropped on a thread of their own, soon after the restore.
    core::waitForLeftoverDrops();
    QStringList left;
    // The system database is included because the whole-system restore replaces it too.
    const QStringList own = m_databases + QStringList(m_f->rendszerNev());
    for (const QString& name :
         companyfixture::lines(testserver::maintenance(),
                               u"select datname from pg_database where datname ~ '_(vt|regi)[0-9]{6}$' order by 1"_s)) {
        // A temporary name is made of the first 48 characters of the original, then "_vt" or
        // "_regi", then six digits. The underscore in the comparison keeps a name ending in 12
        // from matching one that ends in 123.
        if (std::any_of(own.begin(), own.end(), [&](const QString& o) { return name.startsWith(o.left(48) + u'_'); })) {
            left << name;
        }
    }
    return left;
}

void TestBackup::informationFileName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("gri");
    QTest::newRow("company") << u"/m/a.grm"_s << u"/m/a.gri"_s;
    QTest::newRow("system") << u"/m/rendszer.grs"_s << u"/m/rendszer.gri"_s;
    // Whatever the ending of four characters is, ".gri" takes its place. The longer "._grm" keeps
    // its underscore instead, and the new ending is in lower case even if the old one was not.
    QTest::newRow("any ending of four") << u"/m/mentés.bak"_s << u"/m/mentés.gri"_s;
    QTest::newRow("._grm") << u"/m/a._grm"_s << u"/m/a._gri"_s;
    QTest::newRow("._GRM upper case") << u"/m/a._GRM"_s << u"/m/a._gri"_s;
}

void TestBackup::informationFileName()
{
    QFETCH(QString, file);
    QFETCH(QString, gri);
    QCOMPARE(core::informaciosFajlNev(file), gri);
}

void TestBackup::griIsWindows1250InKeyOrder()
{
    const QString gri = companyFile(u"a_mentés.gri"_s);
    const QByteArray bytes = readAll(gri);
    QVERIFY(!bytes.isEmpty());
    // The literal is split after \xE1 because a hexadecimal escape takes in as many hex digits as
    // follow, and the "c" of "ci" is one.
    QVERIFY(bytes.startsWith("[Ment\xE9s inform\xE1"
                             "ci\xF3]\r\nProgram t\xEDpus=QV\r\n"));
    // "ő" and "Ű" are single bytes in Windows-1250.
    QVERIFY(bytes.contains("\xC1rv\xEDzt\xFBr\xF5"));
    const auto read = core::GriFajl::read(gri);
    QVERIFY(read);
    QCOMPARE(read->value(u"Mentés információ"_s, u"Mentett cég neve"_s), unique(u"Árvíztűrő"_s));
    // Section and key are found whatever their letter case, accented letters included.
    QCOMPARE(read->value(u"mentés INFORMÁCIÓ"_s, u"adatbázis eredeti neve"_s), m_a.adatbazis);
    QCOMPARE(read->value(u"SQL Version"_s, u"Master db version"_s), core::szerverVerzio(sys()));
    QStringList keys;
    for (const QString& line : read->sectionLines(u"Mentés információ"_s)) {
        keys << line.section(u'=', 0, 0);
    }
    // QCOMPARE on lists also checks the order, so the keys have to stand in the file exactly as
    // listed here.
    QCOMPARE(keys,
             QStringList({u"Program típus"_s,
                          u"Program neve"_s,
                          u"Program verzió"_s,
                          u"Mentett cég neve"_s,
                          u"Adatbázis eredeti neve"_s,
                          u"Mentés dátuma"_s}));
    // Owner-readable only: the backup holds password hashes and secrets.
    QCOMPARE(QFile(m_backupOfA).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(QFile(gri).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void TestBackup::collidingNamesGetTheirId()
{
    const QString longName = QString(60, u'x');
    // "A/B" and "A>B" both turn into "A_B", so each gets its id: "A_B_3" and "A_B_8". A name of 60
    // characters is cut to 50, and "C:D*" becomes "C_D_"; these two collide with nothing and stay
    // without an id.
    const QHash<int, QString> r =
        core::cegFajlnevReszek({{3, u"A/B"_s, {}}, {8, u"A>B"_s, {}}, {9, longName, {}}, {11, u"C:D*"_s, {}}});
    QCOMPARE(r.value(3), u"A_B_3"_s);
    QCOMPARE(r.value(8), u"A_B_8"_s);
    QCOMPARE(r.value(9), QString(50, u'x'));
    QCOMPARE(r.value(11), u"C_D_"_s);
}

void TestBackup::companyRoundTripIntoAnotherCompany()
{
    // A's present data stands for the content of the backup, which holds only while no earlier
    // test has left A changed.
    const QStringList expected = companyfixture::dataSnapshot(open(m_a.adatbazis));
    const int buildBefore = db::scalar(sys(), u"select buildno from cegek where id = ?"_s, {m_a.mentettId}).toInt();
    // The backup recorded its moment (made in initTestCase, buildno raised by one).
    QVERIFY(!db::scalar(sys(), u"select utolsomentes from cegek where id = ?"_s, {m_a.mentettId}).isNull());
    QVERIFY(buildBefore >= 1);
    closeCompanies();

    ScriptedMessages msgs;
    msgs.answerYes();
    // The backup names A but goes into B, hence the question; the single message shows that
    // nothing else came up.
    QVERIFY(core::CegVisszatoltes(session(), sys(), m_backupOfA, m_b.mentettId, {}));
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].text,
             u"Figyelem! A mentésállomány \"%1\" adatait tartalmazza!\rBiztos folytatni kívánja az adatok "
             "visszatöltését?"_s.arg(unique(u"Árvíztűrő"_s)));

    const QSqlDatabase b = open(m_b.adatbazis);
    QCOMPARE(companyfixture::dataSnapshot(b), expected);
    // The identity counters continue after the restored rows.
    QCOMPARE(db::scalar(b, u"insert into ugyfel (szlanev) values ('Új') returning id"_s).toInt(), 41);
    QCOMPARE(leftoverDatabases(), QStringList());
}

void TestBackup::otherCompanysBackupAnsweredNoChangesNothing()
{
    // A company of its own keeps this test independent of what other tests did to B.
    const QString c = unique(u"Csend"_s);
    const core::CompanySaveResult cr = newCompany(c);
    const QStringList before = companyfixture::dataSnapshot(open(cr.adatbazis));
    closeCompanies();
    ScriptedMessages msgs;
    msgs.answerNo();
    // Declining is a result of false without a further message, and the company stays as it was.
    QVERIFY(!core::CegVisszatoltes(session(), sys(), m_backupOfA, cr.mentettId, {}));
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(companyfixture::dataSnapshot(open(cr.adatbazis)), before);
}

void TestBackup::damagedFileIsRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("one byte cut") << u"cut"_s;
    QTest::newRow("header byte flipped") << u"header"_s;
    QTest::newRow("table of contents byte flipped") << u"toc"_s;
    QTest::newRow("data byte flipped") << u"data"_s;
    QTest::newRow("empty") << u"empty"_s;
    QTest::newRow("native SQL Server backup") << u"tape"_s;
    QTest::newRow("bare pg_dump archive") << u"bare"_s;
}

void TestBackup::damagedFileIsRefused()
{
    QFETCH(QString, damage);
    QByteArray bytes = readAll(m_backupOfA);
    // Makes sure that the offsets used below lie inside the file. The file is a header of
    // mentesFejlecHossz bytes followed by the pg_dump archive.
    QVERIFY(bytes.size() > core::mentesFejlecHossz + 200);
    if (damage == u"cut"_s) {
        bytes.chop(1);
    } else if (damage == u"header"_s) {
        // XOR with 0x01 flips a single bit and leaves the length alone, so a comparison of sizes
        // could not notice it. The "toc" and "data" cases work the same way further into the file.
        bytes[14] = char(bytes[14] ^ 0x01);
    } else if (damage == u"toc"_s) {
        bytes[core::mentesFejlecHossz + 40] = char(bytes[core::mentesFejlecHossz + 40] ^ 0x20);
    } else if (damage == u"data"_s) {
        bytes[bytes.size() / 2 + 30] = char(bytes[bytes.size() / 2 + 30] ^ 0x01);
    } else if (damage == u"empty"_s) {
        bytes.clear();
    } else if (damage == u"tape"_s) {
        bytes = "TAPE" + QByteArray(2000, '\x01');
    } else if (damage == u"bare"_s) {
        // Without the header just the pg_dump archive is left: sound in itself, but not accepted
        // as a backup of this program.
        bytes = bytes.mid(core::mentesFejlecHossz);
    }
    const QString file = companyFile(u"serult._grm"_s);
    writeAll(file, bytes);
    // QFile::copy() does not overwrite, so the copy from the previous row has to go first. The
    // information file itself is sound, which leaves the damaged archive as the one reason for
    // refusal.
    QFile::remove(companyFile(u"serult._gri"_s));
    QVERIFY(QFile::copy(core::informaciosFajlNev(m_backupOfA), companyFile(u"serult._gri"_s)));
    QVERIFY(!core::MentesFajlEllenorzes(file));

    const QStringList before = companyfixture::dataSnapshot(open(m_a.adatbazis));
    closeCompanies();
    ScriptedMessages msgs;
    // The file goes back into A, whose name it carries, so no question about another company comes
    // before the refusal.
    QVERIFY(!core::CegVisszatoltes(session(), sys(), file, m_a.mentettId, {}));
    QCOMPARE(msgs.texts(),
             QStringList(u"A mentésállomány (%1) sérült, hiányos vagy nem ezzel a programmal készült, nem tölthető "
                         "vissza!"_s.arg(file)));
    QCOMPARE(companyfixture::dataSnapshot(open(m_a.adatbazis)), before);
    QCOMPARE(leftoverDatabases(), QStringList());
}

void TestBackup::informationFileChecks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: accepted
    // An empty key makes the test write no information file at all; the next row shows that a type
    // of blanks is treated the same way.
    QTest::newRow("missing") << QString() << QString()
                             << u"A mentésállományt kísérő GRI kiterjesztésű információs fájl hiányzik vagy "
                                "érvénytelen!\r(<gri>)"_s;
    QTest::newRow("type empty") << u"Program típus"_s << u"  "_s
                                << u"A mentésállományt kísérő GRI kiterjesztésű információs fájl hiányzik vagy "
                                   "érvénytelen!\r(<gri>)"_s;
    // The type is compared with regard to letter case, unlike the names of sections and keys.
    QTest::newRow("qv in lower case") << u"Program típus"_s << u"qv"_s
                                      << u"A mentésállomány (<file>) nem kompatilibis ezzel a programmal!"_s;
    QTest::newRow("newer build")
        << u"Program verzió"_s << u"1.0.0.999999"_s
        << u"A mentésállomány (<file>) nem tölthető be, mert a program egy frissebb verziójával "
           "készült!"_s;
    // An older version, or none at all, is accepted; just a newer one than the running program is
    // refused.
    QTest::newRow("older build") << u"Program verzió"_s << u"1.0.0.1"_s << QString();
    QTest::newRow("no version at all") << u"Program verzió"_s << QString() << QString();
}

void TestBackup::informationFileChecks()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    const QString file = companyFile(u"ellenorzes.grm"_s);
    const QString gri = companyFile(u"ellenorzes.gri"_s);
    QFile::remove(file);
    QFile::remove(gri);
    QVERIFY(QFile::copy(m_backupOfA, file));
    // One value of the sound information file is changed and the rest kept, so the outcome depends
    // on that value alone.
    if (!key.isEmpty()) {
        auto info = core::GriFajl::read(core::informaciosFajlNev(m_backupOfA));
        QVERIFY(info);
        info->set(u"Mentés információ"_s, key, value);
        QVERIFY(info->write(gri));
    }
    ScriptedMessages msgs;
    // Name and database of A match the file, so an accepted row runs through without a question.
    const core::VisszatoltesAdatok v = core::VisszatoltesEllenorzes(
        file, false, false, session().ProgramVerzio, unique(u"Árvíztűrő"_s), m_a.adatbazis);
    QCOMPARE(v.ok, message.isEmpty());
    QCOMPARE(msgs.texts(),
             message.isEmpty() ? QStringList()
                               : QStringList(QString(message).replace(u"<gri>"_s, gri).replace(u"<file>"_s, file)));
}

void TestBackup::namesFromTheFileAreChecked_data()
{
    QTest::addColumn<bool>("rendszer");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString hianyos = u"A mentésállomány (<file>) nem tölthető be, mert az adatbázis eredeti nevét tároló "
                            "bejegyzés hiányos!"_s;
    const QString lista = u"A mentésállomány (<file>) nem tölthető be, mert a cégmentés fájlneveinek felsorolására "
                          "vonatkozó bejegyzés hiányos!"_s;
    const QString info = u"Mentés információ"_s;
    // The name has to follow the pattern of company databases and may not be that of a system
    // database: "kv_qv_Bolt2" passes, while "kv_qv_rendszer_x" is refused although it begins in
    // the same way.
    QTest::newRow("company of the pattern")
        << false << info << u"Adatbázis eredeti neve"_s << u"kv_qv_Bolt2"_s << QString();
    QTest::newRow("company named postgres") << false << info << u"Adatbázis eredeti neve"_s << u"postgres"_s << hianyos;
    QTest::newRow("company named the system")
        << false << info << u"Adatbázis eredeti neve"_s << u"kv_qv_rendszer_x"_s << hianyos;
    QTest::newRow("company name with a quote")
        << false << info << u"Adatbázis eredeti neve"_s << u"kv_qv_a\"b"_s << hianyos;
    QTest::newRow("company name empty") << false << info << u"Adatbázis eredeti neve"_s << u" "_s << hianyos;
    // The rule also works the other way round: a system backup may not carry a company's name.
    QTest::newRow("system under another name")
        << true << info << u"Adatbázis eredeti neve"_s << u"kv_qv_Bolt"_s << hianyos;
    // An entry of the list has to be a bare file name, so that it stays in the folder of the set;
    // "../x.grm" and "/etc/x.grm" would lead out of it.
    QTest::newRow("list entry with a folder") << true << u"Cégek"_s << u"Fajl1"_s << u"../x.grm"_s << lista;
    QTest::newRow("list entry absolute") << true << u"Cégek"_s << u"Fajl1"_s << u"/etc/x.grm"_s << lista;
    QTest::newRow("list entry empty") << true << u"Cégek"_s << u"Fajl1"_s << QString() << lista;
}

void TestBackup::namesFromTheFileAreChecked()
{
    QFETCH(bool, rendszer);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // No backup is written under this name, only its information file, so the outcome rests on the
    // entries alone.
    const QString file = companyFile(u"nevek.grm"_s);
    core::GriFajl info;
    info.set(u"Mentés információ"_s, u"Program típus"_s, u"QV"_s);
    info.set(u"Mentés információ"_s, u"Program verzió"_s, session().ProgramVerzio);
    // Sound values come first, and the row's own value then replaces one of them or adds a key.
    info.set(u"Mentés információ"_s, u"Adatbázis eredeti neve"_s, rendszer ? m_f->rendszerNev() : u"kv_qv_Bolt"_s);
    if (rendszer) {
        info.set(u"Cégek"_s, u"Fajl1"_s, u"a.grm"_s);
    }
    info.set(section, key, value);
    QVERIFY(info.write(core::informaciosFajlNev(file)));
    ScriptedMessages msgs;
    const core::VisszatoltesAdatok v =
        core::VisszatoltesEllenorzes(file, rendszer, !rendszer, session().ProgramVerzio, QString(), QString());
    QCOMPARE(v.ok, message.isEmpty());
    QCOMPARE(msgs.texts(),
             message.isEmpty() ? QStringList() : QStringList(QString(message).replace(u"<file>"_s, file)));
}

void TestBackup::failedBackupKeepsTheEarlierFiles()
{
    const QString file = companyFile(u"korabbi.grm"_s);
    const QString gri = companyFile(u"korabbi.gri"_s);
    writeAll(file, "earlier backup");
    writeAll(gri, "[Mentés információ]\r\nRégi kulcs=1\r\n");
    // Hidden entries are listed too, so a work folder left behind by the failed backup would show
    // up in the comparison below.
    const QStringList filesBefore =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // pg_dump missing: the tools' folder is empty.
    QTemporaryDir empty;
    qputenv("STELVARODNIK_PG_BINDIR", QFile::encodeName(empty.path()));
    ScriptedMessages msgs;
    const bool ok = core::AdatbazisMentes(session(), sys(), file, false, QString(), m_a.mentettId, false);
    // Taken back before the result is checked, because a failing QVERIFY returns at once and later
    // tests would find no tools.
    qunsetenv("STELVARODNIK_PG_BINDIR");
    QVERIFY(!ok);
    QCOMPARE(msgs.texts(),
             QStringList(u"A %1 adatainak mentése során hiba lépett fel, a mentés nem sikerült!\r\rLehetséges "
                         "okok:\r- korlátozott jogosultságú rendszermappákba (pl. /usr, /opt) és más felhasználók "
                         "mappáiba nem lehet mentést készíteni"_s.arg(unique(u"Árvíztűrő"_s))));
    QCOMPARE(readAll(file), "earlier backup"_ba);
    // The information file must survive as well: a new one beside the old backup would describe
    // the wrong content.
    QVERIFY(readAll(gri).contains("kulcs=1"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), filesBefore);

    // A folder that does not exist: the information file cannot be written.
    msgs.clear();
    const QString nowhere = m_dir->filePath(u"nincs/ilyen/x.grm"_s);
    QVERIFY(!core::AdatbazisMentes(session(), sys(), nowhere, false, QString(), m_a.mentettId, false));
    QCOMPARE(msgs.texts(),
             QStringList(u"Hiba történt a mentés információs fájl (%1) létrehozása közben!\rEllenőrizze, hogy "
                         "valóban van-e írási jogosultsága a megadott könyvtárban!"_s.arg(
                             m_dir->filePath(u"nincs/ilyen/x.gri"_s))));

    // Silent: nothing shown, false all the same.
    msgs.clear();
    QVERIFY(!core::AdatbazisMentes(session(), sys(), nowhere, false, QString(), m_a.mentettId, true));
    QVERIFY(msgs.shown().isEmpty());
}

void TestBackup::killedRestoreLeavesTheOldDatabase()
{
    const QStringList before = companyfixture::dataSnapshot(open(m_b.adatbazis));
    closeCompanies();
    KilledRestore runner;
    platform::setProcessRunner(&runner);
    ScriptedMessages msgs;
    msgs.answerYes();
    QVERIFY(!core::CegVisszatoltes(session(), sys(), m_backupOfA, m_b.mentettId, {}));
    platform::setProcessRunner(nullptr);
    // The first message is the question about A's backup going into B, the second the failure.
    QCOMPARE(msgs.shown().size(), 2);
    QVERIFY(msgs.shown()[1].text.startsWith(u"A fájl (%1) visszatöltése során hiba lépett fel!\r\rLehetséges "
                                            "okok:\r- más felhasználó is használja a felülírni kívánt "
                                            "adatbázist\r- a mentésállomány megsérült\r"_s.arg(m_backupOfA)));
    QCOMPARE(companyfixture::dataSnapshot(open(m_b.adatbazis)), before);
    // The new database that pg_restore was filling has to be gone as well, not merely unused.
    QCOMPARE(leftoverDatabases(), QStringList());
}

void TestBackup::killedBackupLeavesNoPasswordAndItsFolderGoes()
{
    const OwnTempFolder tmp;
    const QByteArray password = testserver::params().password.toUtf8();
    QTemporaryDir target;
    const QString file = target.filePath(u"a.grm"_s);
    closeCompanies();
    // Another session holds a table of A, so that the real pg_dump of the backup waits.
    const QString holder = u"mentes_tarto"_s;
    // Opened under its own name and not through open(), so it does not count among the connections
    // closed by closeCompanies().
    QVERIFY(db::openConnection(holder, testserver::params(m_a.adatbazis)));
    // Kept behind a pointer so that the transaction, and with it the lock, can be ended in the
    // middle of the test.
    auto tx = std::make_unique<db::Transaction>(db::connection(holder));
    // pg_dump asks for a shared lock on each table before it reads, and this mode conflicts even
    // with that one.
    db::execText(db::connection(holder), u"lock table ugyfel in access exclusive mode"_s);

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this very executable again; main() sees --mentes and runs helperProgram() instead of
    // the tests.
    program.start(QCoreApplication::applicationFilePath(),
                  {u"--mentes"_s, m_f->rendszerNev(), QString::number(m_a.mentettId), file});
    QVERIFY(program.waitForStarted());
    QList<qint64> dumps;
    // Waits for both a pg_dump child and one session of A that is held up by a lock. From then on
    // the backup is surely under way, so the searches and the kill below hit it in the middle. The
    // child's id is kept for the check after the kill.
    QTRY_VERIFY_WITH_TIMEOUT(!(dumps = childrenNamed(program.processId(), "pg_dump")).isEmpty()
                                 && companyfixture::lines(testserver::maintenance(),
                                                          u"select count(*) from pg_stat_activity where datname = '%1' "
                                                          "and wait_event_type = 'Lock'"_s.arg(m_a.adatbazis))
                                        == QStringList(u"1"_s),
                             60000);
    // The password is nowhere on a disk, neither beside the backup nor in the temporary folder.
    QCOMPARE(filesHolding(target.path(), password), QStringList());
    QCOMPARE(filesHolding(tmp.path(), password), QStringList());
    // Kills outright, so the helper gets no chance to clean up after itself.
    program.kill();
    QVERIFY(program.waitForFinished());
    // pg_dump ends with the program.
    QTRY_VERIFY_WITH_TIMEOUT(!alive(dumps.first()), 10000);
    tx.reset();
    db::removeConnection(holder);
    // Left: the work folders of the information file and of the dump, nothing under a final name.
    const QStringList left = QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // An empty folder would mean that the kill came too early and that the clean-up below had
    // nothing to do.
    QVERIFY(!left.isEmpty());
    for (const QString& name : left) {
        QVERIFY2(name.startsWith(u".kvmentes-"_s), qPrintable(name));
    }

    // The next backup into the folder removes what the killed one left.
    ScriptedMessages msgs;
    QVERIFY(core::AdatbazisMentes(session(), sys(), file, false, QString(), m_a.mentettId, false));
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{u"a.gri"_s, u"a.grm"_s}));
}

void TestBackup::killedRestoreLeavesNoPasswordAndItsLeftoversGo()
{
    const OwnTempFolder tmp;
    const QByteArray password = testserver::params().password.toUtf8();
    const QStringList before = companyfixture::dataSnapshot(open(m_b.adatbazis));
    closeCompanies();
    // The program is killed while pg_restore fills the new database.
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {u"--visszatoltes"_s, m_f->rendszerNev(), QString::number(m_b.mentettId), m_backupOfA});
    QVERIFY(program.waitForStarted());
    QByteArray out;
    // The word may arrive in pieces, so the output is collected across the reads. The helper
    // prints it when the tool would start and then waits.
    QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).contains("pg_restore"), 60000);
    const QString halfMade = m_b.adatbazis.left(48) + u"_vt"_s;
    // arg() replaces just the %1, so the pattern becomes the name followed by the LIKE wildcard,
    // which covers the six digits at the end.
    const auto halfRestored = [&] {
        return companyfixture::lines(
            testserver::maintenance(),
            u"select datname from pg_database where datname like '%1%' order by 1"_s.arg(halfMade));
    };
    // The new database exists already, half made, at the moment of the kill.
    QCOMPARE(halfRestored().size(), 1);
    QCOMPARE(filesHolding(tmp.path(), password), QStringList());
    program.kill();
    QVERIFY(program.waitForFinished());
    // The unpacked archive is left in the temporary folder; without it the clean-up check below
    // would prove nothing.
    QVERIFY(!QDir(tmp.path()).entryList({u".kvvisszatoltes-*"_s}, QDir::Dirs | QDir::Hidden).isEmpty());

    // The next restore (or start) takes away its unpacked archive and its half-made database.
    ScriptedMessages msgs;
    msgs.answerYes();
    QVERIFY(core::CegVisszatoltes(session(), sys(), m_backupOfA, m_b.mentettId, {}));
    core::waitForLeftoverDrops();
    QCOMPARE(halfRestored(), QStringList());
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(companyfixture::dataSnapshot(open(m_b.adatbazis)), companyfixture::dataSnapshot(open(m_a.adatbazis)));
    // B held something else before, so its equality with A comes from this restore.
    QVERIFY(before != companyfixture::dataSnapshot(open(m_b.adatbazis)) || before.isEmpty());
    QCOMPARE(leftoverDatabases(), QStringList());
}

void TestBackup::replacedDatabaseIsClosedUntilItsDrop()
{
    closeCompanies();
    // Another program of the site is dropping something: the drop of the replaced database waits.
    const QSqlDatabase gate = testserver::maintenance(u"eldobas_sorompo"_s);
    // The thread that drops replaced databases needs the same lock, so the old database stays as
    // long as this object lives. A pointer lets the test release it at a chosen moment.
    auto held = std::make_unique<db::AdvisoryLock>(gate, core::laterDropsLock);
    ScriptedMessages msgs;
    msgs.answerYes();
    QVERIFY(core::CegVisszatoltes(session(), sys(), m_backupOfA, m_b.mentettId, {}));
    const QString base = m_b.adatbazis.left(48) + u"_regi"_s;
    // Returns name and flag in one text, such as "..._regi123456|false"; false means that
    // PostgreSQL accepts no connections to the database.
    const QStringList replaced = companyfixture::lines(
        testserver::maintenance(),
        u"select datname || '|' || datallowconn from pg_database where datname like '%1%'"_s.arg(base));
    QCOMPARE(replaced.size(), 1);
    QVERIFY(replaced.first().endsWith(u"|false"_s));
    // Nobody reaches it meanwhile.
    QSqlError err;
    const QString name = replaced.first().section(u'|', 0, 0);
    QVERIFY(!db::openConnection(u"regi_elerese"_s, testserver::params(name), &err));
    // The failed attempt leaves its connection name registered, so it is removed here.
    db::removeConnection(u"regi_elerese"_s);
    // The restored company is there at once.
    QCOMPARE(companyfixture::dataSnapshot(open(m_b.adatbazis)), companyfixture::dataSnapshot(open(m_a.adatbazis)));
    // The lock has to go before the wait, which would otherwise stand waiting for a drop that this
    // test itself holds up.
    held.reset();
    core::waitForLeftoverDrops();
    QVERIFY(!db::databaseExists(testserver::maintenance(), name));
}

void TestBackup::companyInUseByAnotherIsNotReplaced()
{
    const QStringList before = companyfixture::dataSnapshot(open(m_b.adatbazis));
    closeCompanies();
    // Another workstation works in B, which is not the program's current company.
    const QString other = u"masik_munkaallomas"_s;
    // Not opened through open(), since closeCompanies() must not close it. To the restore it looks
    // like a session of someone else.
    QVERIFY(db::openConnection(other, testserver::params(m_b.adatbazis)));
    QVERIFY(session().CegID != m_b.mentettId);
    ScriptedMessages msgs;
    msgs.answerYes();
    QVERIFY(!core::CegVisszatoltes(session(), sys(), m_backupOfA, m_b.mentettId, {}));
    QCOMPARE(msgs.shown().size(), 2);
    QVERIFY(msgs.shown()[1].text.startsWith(u"A fájl (%1) visszatöltése során hiba lépett fel!\r\rLehetséges "
                                            "okok:\r- más felhasználó is használja a felülírni kívánt "
                                            "adatbázist"_s.arg(m_backupOfA)));
    // The other session goes on undisturbed.
    bool alive = true;
    try {
        db::exec(db::connection(other), u"select count(*) from ugyfel"_s);
    } catch (const db::DbError&) {
        alive = false;
    }
    QVERIFY(alive);
    db::removeConnection(other);
    QCOMPARE(companyfixture::dataSnapshot(open(m_b.adatbazis)), before);
    QCOMPARE(leftoverDatabases(), QStringList());
}

void TestBackup::systemBackupIsNoCompany()
{
    // A system database under a company's name: a sound file of the wrong kind.
    QTemporaryDir dir;
    const QString grs = dir.filePath(u"r.grs"_s);
    // Made silently and with company id 0, since the system database belongs to no company.
    QVERIFY(core::AdatbazisMentes(session(), sys(), grs, true, u"_1"_s, 0, true));
    const QString file = dir.filePath(u"ceg.grm"_s);
    QVERIFY(QFile::copy(grs, file));
    // The matching information file goes along, so the refusal comes from the kind of the content
    // and not from a missing companion.
    QVERIFY(QFile::copy(core::informaciosFajlNev(grs), core::informaciosFajlNev(file)));
    const QStringList before = companyfixture::dataSnapshot(open(m_b.adatbazis));
    closeCompanies();
    ScriptedMessages msgs;
    msgs.answerYes();
    QVERIFY(!core::CegVisszatoltes(session(), sys(), file, m_b.mentettId, {}));
    // Just the last message is compared, so a question asked before it does not matter.
    QCOMPARE(msgs.texts().last(), u"A mentésállomány (%1) nem kompatilibis ezzel a programmal!"_s.arg(file));
    QCOMPARE(companyfixture::dataSnapshot(open(m_b.adatbazis)), before);
    QCOMPARE(leftoverDatabases(), QStringList());
}

void TestBackup::wholeSystemBackupAndRestore()
{
    // Three companies in all? A and B exist; others may have come from earlier tests.
    const QList<core::MentendoCeg> cegek = core::mentendoCegek(sys());
    // A and B come from initTestCase() and a third from
    // otherCompanysBackupAnsweredNoChangesNothing(), so the test counts on running after it.
    QVERIFY(cegek.size() >= 3);
    QTemporaryDir dir;
    const QString grs = dir.filePath(u"KALVORINTA Stelvarodnik rendszerállomány mentés.grs"_s);
    ScriptedMessages msgs;
    QList<int> steps;
    QVERIFY(core::TeljesRendszerMentes(session(), sys(), grs, u"_20240131"_s, [&](int done, int) { steps << done; }));
    QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    const int n = int(cegek.size());
    // The progress function is called once for each company, not for the system database.
    QCOMPARE(int(steps.size()), n);
    const QDir d(dir.path());
    QCOMPARE(int(d.entryList({u"*.grs"_s}, QDir::Files).size()), 1);
    QCOMPARE(int(d.entryList({u"*.gri"_s}, QDir::Files).size()), n + 1);
    QCOMPARE(int(d.entryList({u"*.grm"_s}, QDir::Files).size()), n);
    // One .grs, n .grm and n + 1 .gri files make 2n + 2, eight for three companies. Hidden entries
    // count too, so no work folder may be left.
    QCOMPARE(d.entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2 * n + 2);
    const auto info = core::GriFajl::read(core::informaciosFajlNev(grs));
    QVERIFY(info);
    QCOMPARE(info->value(u"Mentés információ"_s, u"Cégek száma"_s), QString::number(n));
    QCOMPARE(info->value(u"Mentés információ"_s, u"Rendszeradatbázis"_s), u"1"_s);
    const QStringList lines = info->sectionLines(u"Cégek"_s);
    QCOMPARE(int(lines.size()), n);
    for (int i = 0; i < n; ++i) {
        // The numbering starts at 1, and the part after the equals sign is a bare file name in the
        // folder of the set, for instance "Fajl1=mentés_kv_qv_..._20240131.grm".
        QVERIFY(lines[i].startsWith(u"Fajl%1=mentés_kv_qv_"_s.arg(i + 1)));
        QVERIFY2(QFileInfo::exists(dir.filePath(lines[i].section(u'=', 1))), qPrintable(lines[i]));
        QVERIFY(lines[i].endsWith(u"_20240131.grm"_s));
    }

    // Afterwards: a new user, a new company, a changed one.
    const QStringList systemBefore =
        companyfixture::lines(sys(), u"select id, cegnev, adatbazis from cegek order by id"_s);
    const QStringList aBefore = companyfixture::dataSnapshot(open(m_a.adatbazis));
    // Made after the backup, so the set does not know it; the restore has to remove its record and
    // its database.
    const core::CompanySaveResult extra = newCompany(unique(u"Később"_s));
    db::execText(open(m_a.adatbazis), u"delete from ugyfel"_s);
    db::execText(sys(), u"insert into felhasznalok (loginname, password, fullname) values ('uj', '', 'Új')"_s);
    closeCompanies();

    bool swapped = false;
    QVERIFY(core::TeljesRendszerVisszatoltes(
        session(),
        sys(),
        grs,
        [&] {
            // The restore calls this when the system database is about to be replaced; the
            // program's own connections have to be closed by then, as PostgreSQL does not replace
            // a database in use.
            swapped = true;
            m_f->dm().closeAll();
        },
        nullptr));
    QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    QVERIFY(swapped);
    // The old connection went with closeAll(), so the queries below need a new one to the restored
    // database.
    reconnectSystem();
    QCOMPARE(companyfixture::lines(sys(), u"select id, cegnev, adatbazis from cegek order by id"_s), systemBefore);
    QCOMPARE(db::scalar(sys(), u"select count(*) from felhasznalok where loginname = 'uj'"_s).toInt(), 0);
    QCOMPARE(companyfixture::dataSnapshot(open(m_a.adatbazis)), aBefore);
    // The company is gone from the list, and its database must not stay behind without an owner.
    QVERIFY(!db::databaseExists(testserver::maintenance(), extra.adatbazis));
    QCOMPARE(leftoverDatabases(), QStringList());
}

void TestBackup::wholeSystemSetMissingACompanyChangesNothing()
{
    QTemporaryDir dir;
    const QString grs = dir.filePath(u"rendszer.grs"_s);
    ScriptedMessages msgs;
    QVERIFY(core::TeljesRendszerMentes(session(), sys(), grs, u"_1"_s));
    const auto info = core::GriFajl::read(core::informaciosFajlNev(grs));
    QVERIFY(info);
    // The last entry is taken on purpose: a restore that checked the files one by one while
    // replacing would have changed other companies before it noticed the gap.
    const QString missing = dir.filePath(info->sectionLines(u"Cégek"_s).last().section(u'=', 1));
    QVERIFY(QFile::remove(missing));

    const QStringList systemBefore = companyfixture::lines(sys(), u"select * from cegek order by id"_s);
    const QStringList aBefore = companyfixture::dataSnapshot(open(m_a.adatbazis));
    // A now differs from its backup, so even a restore of A alone would be seen. The row stays, so
    // tests that compare A with the shared backup have to run before this one.
    db::execText(open(m_a.adatbazis), u"insert into ugyfel (szlanev) values ('A mentés után')"_s);
    const QStringList aChanged = companyfixture::dataSnapshot(open(m_a.adatbazis));
    QVERIFY(aChanged != aBefore);
    closeCompanies();

    QVERIFY(!core::TeljesRendszerVisszatoltes(
        session(), sys(), grs, [&] { m_f->dm().closeAll(); }, nullptr));
    QCOMPARE(msgs.texts(), QStringList(core::serultMentesUzenet(missing)));
    // Opens the connection only if the restore got as far as closing it.
    reconnectSystem();
    QCOMPARE(companyfixture::lines(sys(), u"select * from cegek order by id"_s), systemBefore);
    QCOMPARE(companyfixture::dataSnapshot(open(m_a.adatbazis)), aChanged);
    QCOMPARE(leftoverDatabases(), QStringList());
}

namespace {

// A pg_restore that announces itself and waits (until the program is killed).
class WaitingRestore final : public platform::ProcessRunner
{
public:
    // std::endl flushes, without which the word could stay in the buffer of the pipe and the test
    // would wait in vain. getline() then blocks, as the test holds the other end of standard input
    // open until it kills the process.
    platform::ProcessResult run(const QString&, const QStringList&, std::chrono::milliseconds) override
    {
        std::cout << "pg_restore" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        return {};
    }
};

class YesMessages final : public platform::MessageService
{
public:
    // Goes to standard error, which the starting test forwards to its own, so a failing helper can
    // be read in the test's output.
    void show(Kind, const QString&, const QString& text) override { std::cerr << text.toStdString() << std::endl; }
    // The kill test restores A's backup into B, so the question about the other company has to be
    // answered with yes.
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
};

// The program of a workstation making a backup (--mentes) or a restore (--visszatoltes) of
// one company: <system database> <company id> <file>. It is killed from outside.
int helperProgram(const QString& mode, const QStringList& args)
{
    if (args.size() != 3) {
        return 2;
    }
    core::setSzamlaKiegyenlitesFrissites([](const QSqlDatabase&, const QString&, int, bool) { return true; });
    core::setGetAfaCaseReasonID([](const QString&, const QString&) { return 0; });
    YesMessages messages;
    platform::setMessageService(&messages);
    Session s;
    prepareSession(s);
    setSession(&s);
    TDataModule1 dm(u"seged_"_s);
    setDataModule(&dm);
    setRendszerAdatbazisNev(args.at(0));
    if (!db::openConnection(dm.rendszerName(), TDataModule1::paramsFor(s, args.at(0), s.SqlJelszo))) {
        return 3;
    }
    const int ceg = args.at(1).toInt();
    if (mode == u"--mentes"_s) {
        // Silent, and with the real tools, since the kill test for backups has to see a true
        // pg_dump waiting.
        return core::AdatbazisMentes(s, dm.RendszerConnection(), args.at(2), false, QString(), ceg, true) ? 0 : 1;
    }
    WaitingRestore waiting;
    // Set for the restore alone, so that the process stops at a known point with the new database
    // already made.
    platform::setProcessRunner(&waiting);
    return core::CegVisszatoltes(s, dm.RendszerConnection(), args.at(2), ceg, {}) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Decided before the test object exists, so a helper run does not touch QTest. mid(2) drops
    // the program's name and the mode, which leaves the three arguments that helperProgram()
    // demands.
    if (argc > 1 && (qstrcmp(argv[1], "--mentes") == 0 || qstrcmp(argv[1], "--visszatoltes") == 0)) {
        return helperProgram(QString::fromLatin1(argv[1]), app.arguments().mid(2));
    }
    TestBackup t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_backup.moc"
