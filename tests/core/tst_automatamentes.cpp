/*
 * Runs the automatic company backup, its pruning and the exit sequence of the main window against
 * a test system database and one real company. initTestCase() creates the company once; init()
 * then gives each test a fresh folder, makes the session look like the server machine and puts the
 * settings back to known values, so a test sets just what it changes. The backup tests call
 * core::Automatamentes() directly, while the closing tests go through TMainForm::close() and read
 * the messages shown. todaysFile() gives the path where the day's backup is expected.
 */
#include "automatamentes.h"
#include "backup.h"
#include "backuppaths.h"
#include "cegek.h"
#include "cegmentes.h"
#include "common/dates.h"
#include "companies.h"
#include "hooks.h"
#include "launchers.h"
#include "mainform.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "settings/settings.h"
#include "windowfixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString B = u"Beállítások"_s;

// The value is text even where a number is expected, which lets modes() store "x" as a mode.
void setting(const QString& name, const QString& value)
{
    platform::Settings::write(true, B, name, value);
}

// A failing QVERIFY in here returns from touch() alone: the test is marked failed, but its caller
// goes on. One byte is enough as content, since the pruning these files are made for picks them by
// name.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

// The automatic backup at exit and company switch, the pruning of old ones, and the
// closing of the main window with its question and backup reminder.
class TestAutomataMentes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void serverMachine_data();
    void serverMachine();
    void pruning_data();
    void pruning();
    void pruningDeletesInformationFilesToo();
    void modes();
    void defaultFolderIsMadeWithItsParents();
    void reminder_data();
    void reminder();
    void closingAnsweredNoKeepsTheProgram();
    void closingMakesTheDaysBackupAndSkipsTheReminder();
    void closingSaysWhenTheBackupCouldNotBeMade();
    void reminderQuestionOpensTheCompaniesWindow();

private:
    // The process id keeps test runs that go on side by side from using the same company name.
    QString unique(const QString& base) const { return base + QString::number(QCoreApplication::applicationPid()); }
    QString todaysFile() const;

    std::unique_ptr<WindowFixture> m_f;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Id and database name of the one company, set in initTestCase() and read by init() before
    // each test.
    core::CompanySaveResult m_ceg;
};

void TestAutomataMentes::initTestCase()
{
    // The core calls out through these two hooks; here they answer with plain success and reason
    // 0, so no code behind them is needed.
    core::setSzamlaKiegyenlitesFrissites([](const QSqlDatabase&, const QString&, int, bool) { return true; });
    core::setGetAfaCaseReasonID([](const QString&, const QString&) { return 0; });
    cegmentes::registerCommands();
    m_f = std::make_unique<WindowFixture>();
    QVERIFY(m_f->openSystem());
    m_f->session().ProgramVerzio = QStringLiteral(STELVARODNIK_VERSION);
    ScriptedMessages msgs;
    core::CompanyEdit e;
    e.name = unique(u"Napi Kft."_s);
    // Saving the record comes first: it yields the id and the database name that UjCegLetrehozas()
    // needs to create the database itself.
    m_ceg = core::CegAdatmentes(m_f->rendszer(), e, 1);
    QVERIFY(m_ceg.mentettId > 0);
    QVERIFY(core::UjCegLetrehozas(m_f->session(), m_f->rendszer(), e, m_ceg.adatbazis, nullptr, u"am_"_s));
}

void TestAutomataMentes::cleanupTestCase()
{
    m_f.reset();
}

// Replacing m_dir deletes the previous test's folder, so an earlier backup cannot pass for
// today's. The two machine names are equal, which makes this the server, and the backup path ends
// in a folder that does not exist yet but whose parent does. Mode 1 is once a day, 5 files are
// kept, and both the exit question and the reminder stay off until a test turns them on.
void TestAutomataMentes::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Session& s = m_f->session();
    s.CegID = m_ceg.mentettId;
    s.GepNev = u"SZERVER"_s;
    s.SzerverGep = u"SZERVER"_s;
    s.FelhasznaloID = 1;
    setting(u"Automatamentés útvonal"_s, m_dir->filePath(u"auto"_s));
    setting(u"Automatamentés programból"_s, u"1"_s);
    setting(u"Automatamentés max fájlok"_s, u"5"_s);
    setting(u"Program kilépéskor üzenet"_s, u"0"_s);
    setting(u"Mentés figyelmeztetés nap"_s, u"0"_s);
}

// Holds as long as the path setting is the one init() wrote. The file need not exist: the tests
// use the name both to find a backup and to show that none was made.
QString TestAutomataMentes::todaysFile() const
{
    return core::automataMentesFajl(
        m_dir->filePath(u"auto"_s), u"kv_qv"_s, unique(u"Napi Kft."_s), QDate::currentDate(), u".grm"_s);
}

void TestAutomataMentes::pruning_data()
{
    QTest::addColumn<QList<int>>("daysAgo");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QList<int>>("deleted");
    const QList<int> files{0, 1, 2, 3, 5, 8, 9};
    // Today's file is part of the count: of the seven, K=5 keeps days 0, 1, 2, 3 and 5, so 8 and 9
    // go, and K=3 keeps 0, 1 and 2.
    QTest::newRow("K=5") << files << 5 << QList<int>{8, 9};
    QTest::newRow("K=3") << files << 3 << QList<int>{3, 5, 8, 9};
    // Zero and negative limits switch the pruning off instead of deleting everything.
    QTest::newRow("K=0 keeps all") << files << 0 << QList<int>{};
    QTest::newRow("K=-1 keeps all") << files << -1 << QList<int>{};
    QTest::newRow("K=7 keeps all") << files << 7 << QList<int>{};
    // K=2 keeps days 0 and 1, so 364 and 365 go; 366 and 400 are left alone although they are
    // beyond the limit too.
    QTest::newRow("older than a year never") << QList<int>{0, 1, 364, 365, 366, 400} << 2 << QList<int>{364, 365};
    // Today's place is taken even without a file, so K=2 has room for day 1 only, and 2 and 3 go.
    QTest::newRow("today missing still counts") << QList<int>{1, 2, 3} << 2 << QList<int>{2, 3};
}

void TestAutomataMentes::pruning()
{
    QFETCH(QList<int>, daysAgo);
    QFETCH(int, kept);
    QFETCH(QList<int>, deleted);
    const QDate today(2024, 3, 10);
    // The empty folder together with fileName() leaves the bare name, as a directory listing gives
    // it.
    auto name = [&](const QString& part, int d) {
        return QFileInfo(core::automataMentesFajl(QString(), u"kv_qv"_s, part, today.addDays(-d), u".grm"_s))
            .fileName();
    };
    QStringList listing;
    for (int d : daysAgo) {
        // Another company's backups and the information files are mixed in; neither may turn up in
        // the result, which names just this company's .grm files.
        listing << name(u"Cég"_s, d) << name(u"Másik"_s, d) << name(u"Cég"_s, d).replace(u".grm"_s, u".gri"_s);
    }
    QStringList expected;
    for (int d : deleted) {
        expected << name(u"Cég"_s, d);
    }
    // The lists are compared in order, so the result has to run from the newest file to be deleted
    // to the oldest.
    QCOMPARE(core::RegiMentesekTorlendok(listing, u"kv_qv"_s, u"Cég"_s, u".grm"_s, today, kept), expected);
}

void TestAutomataMentes::pruningDeletesInformationFilesToo()
{
    const QDate today(2024, 3, 10);
    const QString folder = m_dir->path();
    for (int d : {0, 1, 2, 3, 5, 8, 9}) {
        const QString f = core::automataMentesFajl(folder, u"kv_qv"_s, u"Cég"_s, today.addDays(-d), u".grm"_s);
        touch(f);
        touch(core::informaciosFajlNev(f));
    }
    core::RegiMentesekTorlese(folder, u"kv_qv"_s, u"Cég"_s, u".grm"_s, today, 5);
    const QStringList left = QDir(folder).entryList(QDir::Files);
    // Seven pairs make 14 files; with 5 kept, days 8 and 9 go with their information files, 4 in
    // all, and 10 stay. Counted back from 10 March, day 8 is the 2nd, day 9 the 1st, and day 5 the
    // 5th, which stays.
    QCOMPARE(left.size(), 10);
    QVERIFY(!left.contains(u"automata_mentés_kv_qv_Cég_20240302.grm"_s));
    QVERIFY(!left.contains(u"automata_mentés_kv_qv_Cég_20240302.gri"_s));
    QVERIFY(!left.contains(u"automata_mentés_kv_qv_Cég_20240301.gri"_s));
    QVERIFY(left.contains(u"automata_mentés_kv_qv_Cég_20240305.gri"_s));
}

// The order of the steps matters: the once-a-day backup made early on is the file that makes the
// later calls with "x" and "7" return false. The company's buildno serves as a counter, since a
// backup raises it by one.
void TestAutomataMentes::modes()
{
    Session& s = m_f->session();
    const QSqlDatabase sys = m_f->rendszer();
    const QDate today = QDate::currentDate();
    ScriptedMessages msgs;

    setting(u"Automatamentés programból"_s, u"0"_s);
    QVERIFY(!core::Automatamentes(s, sys, s.CegID, today));
    QVERIFY(!QFileInfo::exists(todaysFile()));

    // Not the server machine: nothing.
    setting(u"Automatamentés programból"_s, u"1"_s);
    s.GepNev = u"MUNKAALLOMAS"_s;
    QVERIFY(!core::Automatamentes(s, sys, s.CegID, today));
    s.GepNev = s.SzerverGep;

    // Once a day; the folder is made, one level deep.
    const int build = db::scalar(sys, u"select buildno from cegek where id = ?"_s, {s.CegID}).toInt();
    QVERIFY(core::Automatamentes(s, sys, s.CegID, today));
    QVERIFY(core::MentesFajlEllenorzes(todaysFile()));
    QVERIFY(QFileInfo::exists(core::informaciosFajlNev(todaysFile())));
    QCOMPARE(db::scalar(sys, u"select buildno from cegek where id = ?"_s, {s.CegID}).toInt(), build + 1);
    // Second call on the same day: today's file is there, so nothing is made and buildno stays as
    // it was.
    QVERIFY(!core::Automatamentes(s, sys, s.CegID, today));
    QCOMPARE(db::scalar(sys, u"select buildno from cegek where id = ?"_s, {s.CegID}).toInt(), build + 1);

    // A mode that is not a number acts as once a day.
    setting(u"Automatamentés programból"_s, u"x"_s);
    QVERIFY(!core::Automatamentes(s, sys, s.CegID, today));
    // A number that is no known mode falls back to once a day as well.
    setting(u"Automatamentés programból"_s, u"7"_s);
    QVERIFY(!core::Automatamentes(s, sys, s.CegID, today));

    // Every time, and the old ones pruned after the backup.
    setting(u"Automatamentés programból"_s, u"2"_s);
    const QString folder = m_dir->filePath(u"auto"_s);
    // Day 0 is left out because today's real backup is already there and is made again. That gives
    // seven pairs, of which the limit of 5 from init() leaves ten files.
    for (int d : {1, 2, 3, 5, 8, 9}) {
        const QString f =
            core::automataMentesFajl(folder, u"kv_qv"_s, unique(u"Napi Kft."_s), today.addDays(-d), u".grm"_s);
        touch(f);
        touch(core::informaciosFajlNev(f));
    }
    QVERIFY(core::Automatamentes(s, sys, s.CegID, today));
    QCOMPARE(db::scalar(sys, u"select buildno from cegek where id = ?"_s, {s.CegID}).toInt(), build + 2);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 10);
    // The function shows nothing itself; a failure comes back in the result's hiba, as below, and
    // the caller has to show it.
    QVERIFY(msgs.shown().isEmpty());

    // A folder the user set whose parent is missing is not made, and the result says so.
    setting(u"Automatamentés útvonal"_s, m_dir->filePath(u"nincs/auto"_s));
    const core::AutomataMentesEredmeny r = core::Automatamentes(s, sys, s.CegID, today);
    QVERIFY(!r);
    QCOMPARE(r.hiba,
             u"Az automatikus mentés nem készült el!\rA mentés helyeként megadott mappa (%1) nem létezik, és nem is "
             "hozható létre!"_s.arg(m_dir->filePath(u"nincs/auto"_s)));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"nincs"_s)));
    QVERIFY(msgs.shown().isEmpty());
}

void TestAutomataMentes::defaultFolderIsMadeWithItsParents()
{
    // A new installation: no folder set, and the user's data folder does not exist yet.
    Session& s = m_f->session();
    platform::Settings::remove(true, B, u"Automatamentés útvonal"_s);
    const QString data = m_dir->filePath(u"uj/felhasznalo/adatai"_s);
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    // Asked for while the variable still points into the test's folder, since the default path is
    // derived from it.
    const QString folder = core::automatamentesAlapUtvonal();
    QVERIFY(folder.startsWith(data + u'/'));
    const core::AutomataMentesEredmeny r = core::Automatamentes(s, m_f->rendszer(), s.CegID, QDate::currentDate());
    // Put back before the result is checked, because a failing QVERIFY2 returns at once and later
    // tests would run with the changed folder.
    qputenv("XDG_DATA_HOME", before);
    QVERIFY2(r, qPrintable(r.hiba));
    QVERIFY(core::MentesFajlEllenorzes(
        core::automataMentesFajl(folder, u"kv_qv"_s, unique(u"Napi Kft."_s), QDate::currentDate(), u".grm"_s)));
}

void TestAutomataMentes::closingSaysWhenTheBackupCouldNotBeMade()
{
    setting(u"Program kilépéskor üzenet"_s, u"1"_s);
    const QString nowhere = m_dir->filePath(u"nincs/auto"_s);
    setting(u"Automatamentés útvonal"_s, nowhere);
    ScriptedMessages msgs;
    msgs.answerYes();
    TMainForm main;
    // An empty function in this hook lets the test run go on after the window has closed.
    main.endProgram = [](int) {};
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // A failed backup does not stop the exit: close() still succeeds, and the warning follows the
    // answered question as the second message.
    QVERIFY(main.close());
    QCOMPARE(msgs.shown().size(), 2);
    QCOMPARE(msgs.shown()[1].kind, platform::MessageService::Kind::Warning);
    QCOMPARE(msgs.shown()[1].caption, u"Figyelmeztetés"_s);
    QCOMPARE(msgs.shown()[1].text,
             u"Az automatikus mentés nem készült el!\rA mentés helyeként megadott mappa (%1) nem létezik, és nem is "
             "hozható létre!"_s.arg(nowhere));
}

void TestAutomataMentes::serverMachine_data()
{
    QTest::addColumn<QString>("gepNev");
    QTest::addColumn<QString>("szerverGep");
    QTest::addColumn<bool>("server");
    // Whole names are compared without regard to case, so a common beginning, as in KONYVELO2 and
    // KONYVELO, is not enough.
    QTest::newRow("the server itself") << u"KONYVELO"_s << u"KONYVELO"_s << true;
    QTest::newRow("letter case does not count") << u"KONYVELO"_s << u"konyvelo"_s << true;
    QTest::newRow("a workstation") << u"MUNKA1"_s << u"KONYVELO"_s << false;
    QTest::newRow("a name that only begins alike") << u"KONYVELO2"_s << u"KONYVELO"_s << false;
}

void TestAutomataMentes::serverMachine()
{
    QFETCH(QString, gepNev);
    QFETCH(QString, szerverGep);
    QFETCH(bool, server);
    QCOMPARE(core::KiszolgaloGepen(gepNev, szerverGep), server);
}

void TestAutomataMentes::reminder_data()
{
    QTest::addColumn<int>("daysAgo"); // -1: never backed up
    QTest::addColumn<QString>("n");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("gepNev");
    QTest::addColumn<int>("kind");
    using K = core::MentesEmlekezteto::Kind;
    // The limit is inclusive: with N=7, six days give nothing and seven give the question. A
    // company without a recorded backup counts as overdue.
    QTest::newRow("6 days, N=7: none") << 6 << u"7"_s << true << u"SZERVER"_s << int(K::None);
    QTest::newRow("7 days, N=7: question") << 7 << u"7"_s << true << u"SZERVER"_s << int(K::KerdesAblak);
    QTest::newRow("never backed up") << -1 << u"7"_s << true << u"SZERVER"_s << int(K::KerdesAblak);
    // The backup is made from any workstation's companies window: offered there too.
    QTest::newRow("other machine") << 7 << u"7"_s << true << u"GEP2"_s << int(K::KerdesAblak);
    // The same overdue backup offers an administrator the backup window but merely asks another
    // user to notify one.
    QTest::newRow("other user") << 30 << u"7"_s << false << u"SZERVER"_s << int(K::Rendszergazda);
    QTest::newRow("N=0 off") << 30 << u"0"_s << true << u"SZERVER"_s << int(K::None);
    QTest::newRow("N=1 today: none") << 0 << u"1"_s << true << u"SZERVER"_s << int(K::None);
}

void TestAutomataMentes::reminder()
{
    QFETCH(int, daysAgo);
    QFETCH(QString, n);
    QFETCH(bool, administrator);
    QFETCH(QString, gepNev);
    QFETCH(int, kind);
    Session& s = m_f->session();
    s.GepNev = gepNev;
    setting(u"Mentés figyelmeztetés nap"_s, n);
    const QDate today(2024, 5, 20);
    const QDateTime last(today.addDays(-daysAgo), QTime(14, 5, 9));
    // A null time stands for a company never backed up; with daysAgo -1 the value in last is not
    // used.
    db::exec(m_f->rendszer(),
             u"update cegek set utolsomentes = ? where id = ?"_s,
             {daysAgo < 0 ? QVariant() : QVariant(last), s.CegID});
    const core::MentesEmlekezteto e = core::mentesEmlekezteto(s, m_f->rendszer(), administrator, today);
    QCOMPARE(int(e.kind), kind);
    // Without an earlier backup the text has no date line; for 7 days before 20 May the line ends
    // in "2024.05.13. 14:05:09".
    const QString line =
        daysAgo < 0 ? QString() : u"\r\rAz utolsó mentés dátuma: "_s + last.toString(u"yyyy.MM.dd. H:mm:ss"_s);
    const QString allapot = u"A mentésállomány alapján a jelenlegi állapot a későbbiekben bármikor visszaállítható!"_s;
    using K = core::MentesEmlekezteto::Kind;
    switch (K(kind)) {
    case K::None:
        QVERIFY(e.text.isEmpty());
        break;
    case K::KerdesAblak:
        QCOMPARE(e.text,
                 u"A programból történő kilépés előtt készítsen adatairól biztonsági mentést!\r"_s + allapot + line
                     + u"\r\rKívánja megnyitni a mentés elkészítésére szolgáló ablakot?"_s);
        break;
    case K::Rendszergazda:
        QCOMPARE(e.text,
                 u"Értesítse a Rendszergazdát, hogy készítsen biztonsági mentést a program adatairól!\r"_s + allapot
                     + line);
        break;
    }
}

void TestAutomataMentes::closingAnsweredNoKeepsTheProgram()
{
    setting(u"Program kilépéskor üzenet"_s, u"1"_s);
    ScriptedMessages msgs;
    msgs.answerNo();
    TMainForm main;
    main.endProgram = [](int) {};
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(!main.close());
    QVERIFY(main.isVisible());
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Kilépés"_s);
    QCOMPARE(msgs.shown()[0].text, u"Biztos benne, hogy ki szeretne lépni a programból?"_s);
    // The question comes before the backup, so answering no must leave no file behind.
    QVERIFY(!QFileInfo::exists(todaysFile()));
}

void TestAutomataMentes::closingMakesTheDaysBackupAndSkipsTheReminder()
{
    setting(u"Program kilépéskor üzenet"_s, u"1"_s);
    setting(u"Mentés figyelmeztetés nap"_s, u"7"_s);
    // With no backup on record and N=7 the reminder would be due. Its absence after closing shows
    // that the backup was made and recorded before the reminder was decided.
    db::exec(m_f->rendszer(), u"update cegek set utolsomentes = null where id = ?"_s, {m_ceg.mentettId});
    ScriptedMessages msgs;
    msgs.answerYes();
    TMainForm main;
    main.endProgram = [](int) {};
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(main.close());
    // The backup just made is today's: no reminder.
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(core::MentesFajlEllenorzes(todaysFile()));
}

void TestAutomataMentes::reminderQuestionOpensTheCompaniesWindow()
{
    // Without the automatic backup the reminder stays due, and with the exit question off in
    // init() it is the one message shown.
    setting(u"Automatamentés programból"_s, u"0"_s);
    setting(u"Mentés figyelmeztetés nap"_s, u"7"_s);
    db::exec(m_f->rendszer(), u"update cegek set utolsomentes = null where id = ?"_s, {m_ceg.mentettId});
    ScriptedMessages msgs;
    msgs.answerYes();
    TMainForm main;
    main.endProgram = [](int) {};
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool opened = false;
    // Has to be set up before close(), which does not return until this modal window is gone.
    whenModal<TCegekForm>([&](TCegekForm* w) {
        opened = true;
        w->reject();
    });
    // Choosing to open the backup window calls off the exit, even if that window is then left
    // without making a backup.
    QVERIFY(!main.close());
    QVERIFY(opened);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Kérdés"_s);
    QVERIFY(msgs.shown()[0].text.endsWith(u"Kívánja megnyitni a mentés elkészítésére szolgáló ablakot?"_s));
    QVERIFY(main.isVisible());
    QVERIFY(!QFileInfo::exists(todaysFile()));
}

QTEST_MAIN(TestAutomataMentes)
#include "tst_automatamentes.moc"
