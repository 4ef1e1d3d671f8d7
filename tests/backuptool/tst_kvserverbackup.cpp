/*
 * Runs the built backup program as a child process against real databases and checks its exit
 * code, output, log and files. initTestCase sets up a system database with three companies that
 * the tests share; init gives each test a fresh working folder and the same backup settings. A
 * test steers the child through settings, environment variables and switches, and only arguments()
 * calls the parser directly. The last test gives a backup made by the child to the restore
 * function and compares one company's data before and after.
 */
#include "automatamentes.h"
#include "backup.h"
#include "companies.h"
#include "companyfixture.h"
#include "connections.h"
#include "dbcreate.h"
#include "hooks.h"
#include "leftovers.h"
#include "schema/systemschema.h"
#include "scriptedmessages.h"
#include "serverbackup.h"
#include "session.h"
#include "settings/settings.h"
#include "startup.h"
#include "startupfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString B = u"Beállítások"_s;

struct Run
{
    // Stays -1 when the program did not start, ran too long or crashed, so a comparison with 0 or
    // 1 fails.
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// The server backup program as the scheduler starts it: its switches, the files of a run,
// its error log, and its backups restored by the main program.
class TestKvServerBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void arguments_data();
    void arguments();
    void usageWithoutParameters();
    void switchesWithoutStartDoNothing();
    void backsUpEveryDatabaseOnceADay();
    void failuresAreLoggedAndTheRestGoesOn();
    void missingParentFolderIsLogged();
    void anotherHostIsNotBackedUp();
    void oldBackupsArePruned();
    void passwordFromTheCommandLineOrAPrivateFile();
    void refusedPasswordFileStopsTheRun_data();
    void refusedPasswordFileStopsTheRun();
    void defaultFolderIsMadeWithItsParents();
    void leftoverWorkDatabasesGo();
    void itsBackupIsRestoredByTheProgram();

private:
    Run run(const QStringList& arguments);
    // The process id keeps test runs that share a database server from using the same names.
    QString unique(const QString& base) const { return base + QString::number(QCoreApplication::applicationPid()); }
    // init() does not create this folder, so its absence after a run shows that no backup was
    // begun.
    QString folder() const { return m_dir->filePath(u"auto"_s); }
    // The date part of the backup names: eight digits, year first, so that sorting by name is
    // sorting by age.
    QString stamp() const { return QDate::currentDate().toString(u"yyyyMMdd"_s); }

    std::unique_ptr<StartupFixture> m_f;
    std::unique_ptr<QTemporaryDir> m_dir;
    // In the order of creation, which the restore test relies on when it takes index 1, the "Alma"
    // company.
    QList<core::CompanySaveResult> m_cegek;
};

void TestKvServerBackup::initTestCase()
{
    // Both hooks get fixed answers whatever they are asked: true from the first, 0 from the
    // second.
    core::setSzamlaKiegyenlitesFrissites([](const QSqlDatabase&, const QString&, int, bool) { return true; });
    core::setGetAfaCaseReasonID([](const QString&, const QString&) { return 0; });
    m_f = std::make_unique<StartupFixture>();
    Session& s = m_f->session();
    core::BeallitasokOlvasasa(s);
    core::AdatforrasLevezetes(s);
    core::SzerverCimBeallitas(s);
    s.ProgramUtvonal = QDir(testserver::sourceDir()).filePath(u"data"_s);
    s.ProgramVerzio = QStringLiteral(STELVARODNIK_VERSION);
    s.FelhasznaloID = 1;
    QVERIFY(core::AdatbazisMegnyitasVagyLetrehozas(m_f->dm().rendszerName(), m_f->rendszerNev(), nullptr, s));
    // The system tables have to exist before a company can be recorded in them below.
    for (const schema::SystemTable& t : schema::systemTables()) {
        QVERIFY(db::ScriptFuttatas(m_f->rendszer(), t.script, true));
    }
    ScriptedMessages msgs;
    // The names test the file naming: the slash and the colon must become underscores, and 60
    // letters plus the process id must be cut to 50 characters. "Alma" is the plain case.
    for (const QString& name : {unique(u"Bolt/Pest:Kft"_s), unique(u"Alma"_s), unique(QString(60, u'Z'))}) {
        core::CompanyEdit e;
        e.name = name;
        const core::CompanySaveResult r = core::CegAdatmentes(m_f->rendszer(), e, 1);
        QVERIFY(r.mentettId > 0);
        QVERIFY(core::UjCegLetrehozas(s, m_f->rendszer(), e, r.adatbazis, nullptr, u"kvsb_"_s));
        // A failed check above returns first, so the list holds only companies whose database was
        // made, and cleanup drops just those.
        m_cegek << r;
    }
    platform::Settings::write(false, QString(), u"Program útvonala"_s, QStringLiteral(STELVARODNIK_PROGRAM_FOLDER));
    // The child inherits this environment and so learns the name of the test's own system
    // database.
    qputenv("STELVARODNIK_RENDSZER_DB", m_f->rendszerNev().toUtf8());
}

void TestKvServerBackup::cleanupTestCase()
{
    for (const core::CompanySaveResult& c : m_cegek) {
        // One database that cannot be dropped must not keep the rest from being dropped.
        try {
            db::dropDatabase(testserver::maintenance(), c.adatbazis);
        } catch (const db::DbError&) {
        }
    }
    m_f.reset();
}

void TestKvServerBackup::init()
{
    // The assignment destroys the previous test's folder, which removes its files from the disk.
    m_dir = std::make_unique<QTemporaryDir>();
    // Tests may change these four settings freely, since they are put back before the next one. In
    // the second, "1" backs up once a day and "2" at every run.
    platform::Settings::write(true, B, u"Automatamentés útvonal"_s, folder());
    platform::Settings::write(true, B, u"Automatamentés programból"_s, u"1"_s);
    platform::Settings::write(true, B, u"Automatamentés max fájlok"_s, u"5"_s);
    platform::Settings::remove(false, QString(), u"Adatforrás"_s);
}

Run TestKvServerBackup::run(const QStringList& arguments)
{
    QProcess p;
    // The program writes its error log into the working directory, so the tests look for it in
    // m_dir.
    p.setWorkingDirectory(m_dir->path());
    p.start(QStringLiteral(KVSERVERBACKUP), arguments);
    Run r;
    // Waits up to 240 seconds. A failed start makes waitForFinished return false as well, and the
    // caller then gets -1 with empty texts.
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit) {
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestKvServerBackup::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<bool>("errorLog");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    // Switch names match in either case, while a value keeps its own: "Kiss" stays "Kiss".
    QTest::newRow("lower case") << QStringList{u"-start"_s, u"-sqluser:Kiss"_s} << true << false << false << u"Kiss"_s
                                << QString();
    // Only the first colon separates the name from the value, so the password arrives as "a:B:c".
    QTest::newRow("colon kept in password")
        << QStringList{u"-SQLPASS:a:B:c"_s, u"-ERRORLOG"_s} << false << false << true << QString() << u"a:B:c"_s;
    // "START" lacks its dash and "-SQLUSERX" only begins like a known switch, so neither may have
    // an effect: start stays false and the user empty.
    QTest::newRow("others ignored") << QStringList{u"-SKIP"_s, u"START"_s, u"-SQLUSERX:y"_s} << false << true << false
                                    << QString() << QString();
}

void TestKvServerBackup::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(bool, start);
    QFETCH(bool, skip);
    QFETCH(bool, errorLog);
    QFETCH(QString, user);
    QFETCH(QString, pass);
    const backuptool::Parameterek p = backuptool::parseArguments(args);
    QCOMPARE(p.start, start);
    QCOMPARE(p.skip, skip);
    QCOMPARE(p.errorLog, errorLog);
    QCOMPARE(p.sqlUser, user);
    QCOMPARE(p.sqlPass, pass);
}

void TestKvServerBackup::usageWithoutParameters()
{
    const Run r = run({});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith(u"Ezt az alkalmazást csak olyan kiszolgálógépen szükséges futtatni"_s));
    QVERIFY(r.out.contains(u"\n-START (adatbázis mentés indítása)\n"_s));
    QVERIFY(!QFileInfo::exists(folder()));
}

void TestKvServerBackup::switchesWithoutStartDoNothing()
{
    const Run r = run({u"-SKIP"_s, u"-ERRORLOG"_s});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFileInfo::exists(folder()));
    // No log file either, though -ERRORLOG was given: the switch alone must not create an empty
    // one.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void TestKvServerBackup::backsUpEveryDatabaseOnceADay()
{
    Run r = run({u"-START"_s, u"-ERRORLOG"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QDir d(folder());
    QCOMPARE(d.entryList({u"*.grs"_s}), QStringList(u"automata_mentés_kv_qv_rendszer_%1.grs"_s.arg(stamp())));
    // Three companies give three .grm files, and each backup has a .gri beside it, the system's
    // included: 3 + 1 = 4.
    QCOMPARE(d.entryList({u"*.grm"_s}).size(), 3);
    QCOMPARE(d.entryList({u"*.gri"_s}).size(), 4);
    QVERIFY(d.exists(u"automata_mentés_kv_qv_%1_%2.grm"_s.arg(unique(u"Bolt_Pest_Kft"_s), stamp())));
    // The 60 letters fill all 50 places, so the process id is cut off and this name part is
    // nothing but Zs.
    QVERIFY(d.exists(u"automata_mentés_kv_qv_%1_%2.grm"_s.arg(unique(QString(60, u'Z')).left(50), stamp())));
    const auto info = core::GriFajl::read(d.filePath(u"automata_mentés_kv_qv_rendszer_%1.gri"_s.arg(stamp())));
    QVERIFY(info);
    QCOMPARE(info->value(u"Mentés információ"_s, u"Cégek száma"_s), u"3"_s);
    QCOMPARE(info->value(u"Mentés információ"_s, u"Program neve"_s), u"KALVORINTA Stelvarodnik"_s);
    QCOMPARE(info->value(u"Mentés információ"_s, u"Program verzió"_s), QStringLiteral(STELVARODNIK_VERSION));
    // In name order, naming the files of the run.
    const QStringList lines = info->sectionLines(u"Cégek"_s);
    QCOMPARE(lines.size(), 3);
    // "Alma" was created second, so its place at the head shows the sorting by name.
    QCOMPARE(lines[0], u"Fajl1=automata_mentés_kv_qv_%1_%2.grm"_s.arg(unique(u"Alma"_s), stamp()));
    for (const QString& l : lines) {
        QVERIFY(d.exists(l.section(u'=', 1)));
    }
    // A run without failures leaves no log, even with -ERRORLOG.
    QCOMPARE(QDir(m_dir->path()).entryList({u"kvserverbackup_errorlog_*"_s}), QStringList());

    // Once a day: a second run makes nothing new.
    const int builds = db::scalar(m_f->rendszer(), u"select sum(buildno) from cegek"_s).toInt();
    r = run({u"-START"_s});
    QCOMPARE(r.exitCode, 0);
    // Each backup of a company raises its buildno, so an equal sum shows that none was saved
    // again. Counting files would not tell, because a second backup on the same day has the same
    // name.
    QCOMPARE(db::scalar(m_f->rendszer(), u"select sum(buildno) from cegek"_s).toInt(), builds);
    // Mode 2: every database again.
    platform::Settings::write(true, B, u"Automatamentés programból"_s, u"2"_s);
    r = run({u"-START"_s});
    QCOMPARE(r.exitCode, 0);
    // Three companies, each raised by one.
    QCOMPARE(db::scalar(m_f->rendszer(), u"select sum(buildno) from cegek"_s).toInt(), builds + 3);
}

void TestKvServerBackup::failuresAreLoggedAndTheRestGoesOn()
{
    // A company whose database has vanished, and a mode that is not a number.
    const int id = db::scalar(m_f->rendszer(),
                              u"insert into cegek (cegnev, adatbazis) values (?, 'kv_qv_eltunt') returning id"_s,
                              {unique(u"Eltűnt"_s)})
                       .toInt();
    platform::Settings::write(true, B, u"Automatamentés programból"_s, u"egyszer"_s);
    const Run r = run({u"-START"_s, u"-ERRORLOG"_s});
    // Deleted before the first check, because a failing check returns at once and the row would
    // stay for the later tests.
    db::exec(m_f->rendszer(), u"delete from cegek where id = ?"_s, {id});
    // One failed company is enough for exit code 1, even though the others succeed.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(u"Stelvarodnik: A %1 adatainak mentése során hiba lépett fel, a mentés nem sikerült!"_s.arg(
        unique(u"Eltűnt"_s))));
    const QStringList logs = QDir(m_dir->path()).entryList({u"kvserverbackup_errorlog_*.txt"_s});
    // Both failures of the run go into one log file.
    QCOMPARE(logs.size(), 1);
    QFile f(QDir(m_dir->path()).filePath(logs[0]));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The unusable mode is logged with its value but does not stop the run, as the backups counted
    // below show.
    QVERIFY(
        text.contains(u"Stelvarodnik: Az \"Automatamentés programból\" beállítás értéke (egyszer) nem egész szám"_s));
    // Lines of the log end in CR LF.
    QVERIFY(text.contains(u"adatainak mentése során hiba lépett fel, a mentés nem sikerült!\r\n"_s));
    // The others were still backed up, and the set lists the vanished one too.
    QCOMPARE(QDir(folder()).entryList({u"*.grm"_s}).size(), 3);
    QCOMPARE(QDir(folder()).entryList({u"*.grs"_s}).size(), 1);
}

void TestKvServerBackup::missingParentFolderIsLogged()
{
    // The program may create the last folder of a configured path, as it does with folder()
    // elsewhere, but not the parents: here "nincs" is missing, so the run must fail and leave it
    // missing.
    const QString nowhere = m_dir->filePath(u"nincs/auto"_s);
    platform::Settings::write(true, B, u"Automatamentés útvonal"_s, nowhere);
    const Run r = run({u"-START"_s});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(u"A mentés helyeként megadott mappa (%1) nem létezik!"_s.arg(nowhere)));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"nincs"_s)));
}

void TestKvServerBackup::anotherHostIsNotBackedUp()
{
    // The host stands before the backslash. It is not this machine, so the run must stop before it
    // creates the backup folder.
    platform::Settings::write(false, QString(), u"Adatforrás"_s, u"masikgep\\KALVORINTA"_s);
    const Run r = run({u"-START"_s});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(u"kiszolgálója nem ez a gép"_s));
    QVERIFY(!QFileInfo::exists(folder()));
}

void TestKvServerBackup::oldBackupsArePruned()
{
    platform::Settings::write(true, B, u"Automatamentés max fájlok"_s, u"3"_s);
    QVERIFY(QDir().mkdir(folder()));
    const QString part = unique(u"Alma"_s);
    // With today's backup these make five, and the limit is 3: today's and those of one and two
    // days ago stay, those of three and nine days ago go.
    for (int d : {1, 2, 3, 9}) {
        const QString f =
            core::automataMentesFajl(folder(), u"kv_qv"_s, part, QDate::currentDate().addDays(-d), u".grm"_s);
        // All these files are new and empty, so the program can learn their age only from the date
        // in the name.
        QFile(f).open(QIODevice::WriteOnly);
        QFile(core::informaciosFajlNev(f)).open(QIODevice::WriteOnly);
    }
    const Run r = run({u"-START"_s});
    QCOMPARE(r.exitCode, 0);
    QStringList left;
    for (const QString& n : QDir(folder()).entryList({u"automata_mentés_kv_qv_%1_*"_s.arg(part)})) {
        // Keeps what follows the last underscore, that is, the date and the ending.
        left << n.section(u'_', -1);
    }
    const QDate t = QDate::currentDate();
    // entryList sorts by name, so the dates rise and .gri comes before .grm. Both files of a pair
    // must stay or go together.
    QCOMPARE(left,
             QStringList({t.addDays(-2).toString(u"yyyyMMdd.gri"_s),
                          t.addDays(-2).toString(u"yyyyMMdd.grm"_s),
                          t.addDays(-1).toString(u"yyyyMMdd.gri"_s),
                          t.addDays(-1).toString(u"yyyyMMdd.grm"_s),
                          t.toString(u"yyyyMMdd.gri"_s),
                          t.toString(u"yyyyMMdd.grm"_s)}));
}

void TestKvServerBackup::passwordFromTheCommandLineOrAPrivateFile()
{
    // The machine settings hold no password: the switches give it.
    const QString password = testserver::params().password;
    platform::Settings::remove(false, QString(), u"SQLPASS"_s);
    Run r = run({u"-START"_s, u"-SQLPASS:"_s + password});
    QCOMPARE(r.exitCode, 0);
    // The run succeeds but still warns that other users can read the password in the process list.
    QVERIFY(r.err.contains(u"-SQLPASS: kapcsolóval megadott jelszót a folyamatlistában mások is láthatják"_s));
    QCOMPARE(QDir(folder()).entryList({u"*.grs"_s}).size(), 1);

    // A private file gives it too, without it ever showing.
    platform::Settings::write(true, B, u"Automatamentés programból"_s, u"2"_s);
    const QString file = m_dir->filePath(u"jelszo"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The closing line break is not part of the password, and the program has to drop it before
    // connecting.
    f.write(password.toUtf8() + "\n");
    f.close();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // In mode 1 this second run of the day would skip what the first one saved; mode 2 makes it
    // back up everything again with the password from the file.
    r = run({u"-START"_s, u"-SQLPASSFILE:"_s + file});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(!r.err.contains(password));
    // init() does not set SQLPASS, so it is put back here for the tests that follow.
    platform::Settings::write(false, QString(), u"SQLPASS"_s, password);
}

void TestKvServerBackup::refusedPasswordFileStopsTheRun_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << u"missing"_s << u"nem olvasható"_s;
    QTest::newRow("readable by others") << u"others"_s << u"a tulajdonosán kívül más is olvashatja vagy írhatja"_s;
    QTest::newRow("writable by the group") << u"group"_s << u"a tulajdonosán kívül más is olvashatja vagy írhatja"_s;
    QTest::newRow("a FIFO nobody writes") << u"fifo"_s << u"nem közönséges fájl"_s;
    QTest::newRow("a folder") << u"folder"_s << u"nem közönséges fájl"_s;
    QTest::newRow("a device") << u"device"_s << u"nem közönséges fájl"_s;
}

void TestKvServerBackup::refusedPasswordFileStopsTheRun()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // The machine settings hold the right password: a refused file must not let the run
    // go on with it (or with the built-in one).
    QString file = m_dir->filePath(u"jelszo"_s);
    const QByteArray content = testserver::params().password.toUtf8() + "\n";
    auto write = [&](QFileDevice::Permissions perms) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Set outright, since the umask may have withheld the very group or other rights that the
        // case is about.
        QFile::setPermissions(file, perms);
    };
    // "missing" has no branch: the file is simply never made.
    if (kind == u"others"_s) {
        write(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    } else if (kind == u"group"_s) {
        write(QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup);
    } else if (kind == u"fifo"_s) {
        // Mode 0600 passes the ownership rule, so only the kind of the file can be the reason for
        // the refusal.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == u"folder"_s) {
        QVERIFY(QDir().mkdir(file));
        // Owner-only rights here too, so that the folder is refused for what it is.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (kind == u"device"_s) {
        file = u"/dev/null"_s;
    }
    QElapsedTimer t;
    t.start();
    const Run r = run({u"-START"_s, u"-SQLPASSFILE:"_s + file});
    // Opening a FIFO for reading normally blocks until a writer comes. The limit lies well below
    // the 240 seconds of run(), so a blocked child fails here, with this message.
    QVERIFY2(t.elapsed() < 60000, "the run waited on its password file");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"Stelvarodnik: A jelszófájl (%1) %2, ezért a mentés nem indult el!"_s.arg(file, reason)),
             qPrintable(r.err));
    // The refusal must come before any attempt to connect.
    QVERIFY(!r.err.contains(u"Nem sikerült a kapcsolódás"_s));
    QVERIFY(!QFileInfo::exists(folder()));
}

void TestKvServerBackup::defaultFolderIsMadeWithItsParents()
{
    // A new installation: no folder set, and none of the folders above the default exists.
    platform::Settings::remove(true, B, u"Automatamentés útvonal"_s);
    const QString data = m_dir->filePath(u"uj/felhasznalo/adatai"_s);
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    // The child derives its default folder from this variable, so the run stays inside m_dir and
    // away from the user's own data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const Run r = run({u"-START"_s});
    // Put back before the checks, because a failing one would return and leave the variable
    // changed.
    qputenv("XDG_DATA_HOME", before);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString made = data + u"/KALVORINTA Stelvarodnik/Automatikus mentés"_s;
    QCOMPARE(QDir(made).entryList({u"*.grs"_s}).size(), 1);
    // Unlike a configured path, the default one is created with all its missing parents, and the
    // backup then runs in full.
    QCOMPARE(QDir(made).entryList({u"*.grm"_s}).size(), m_cegek.size());
}

void TestKvServerBackup::leftoverWorkDatabasesGo()
{
    // A restore of the main program that was killed left its half-made database.
    const core::WorkDatabase left =
        core::newWorkDatabase(u"kv_qv_Maradek"_s + QString::number(QCoreApplication::applicationPid()), u"vt"_s);
    // newWorkDatabase supplies the name; the database itself is created here and left empty.
    db::createDatabase(testserver::maintenance(), left.name);
    const Run r = run({u"-START"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // An ordinary -START run clears it away, without a switch that asks for it.
    QVERIFY(!db::databaseExists(testserver::maintenance(), left.name));
}

void TestKvServerBackup::itsBackupIsRestoredByTheProgram()
{
    Run r = run({u"-START"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString adatbazis = m_cegek[1].adatbazis;
    const QString conn = u"kvsb_check"_s;
    db::openConnection(conn, testserver::params(adatbazis));
    const QStringList before = companyfixture::dataSnapshot(db::connection(conn));
    // Added after the backup, so the restore must make this row disappear. Without it, a restore
    // that did nothing would pass as well.
    db::execText(db::connection(conn), u"insert into ugyfel (szlanev) values ('Utána')"_s);
    // The test must not hold a connection to a database that the restore is about to replace.
    db::removeConnection(conn);

    ScriptedMessages msgs;
    const QString grs = QDir(folder()).filePath(u"automata_mentés_kv_qv_rendszer_%1.grs"_s.arg(stamp()));
    QVERIFY(core::TeljesRendszerVisszatoltes(
        m_f->session(), m_f->rendszer(), grs, [&] { m_f->dm().closeAll(); }, nullptr));
    // A restore without trouble shows no message; any that came up are printed with the failure.
    QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
    // The callback given to the restore closed the fixture's connections, so the system one is
    // opened again under its old name.
    db::openConnection(m_f->dm().rendszerName(), testserver::params(m_f->rendszerNev()));
    db::openConnection(conn, testserver::params(adatbazis));
    QCOMPARE(companyfixture::dataSnapshot(db::connection(conn)), before);
    db::removeConnection(conn);
}

// Provides a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestKvServerBackup)
#include "tst_kvserverbackup.moc"
