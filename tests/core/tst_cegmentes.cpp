/*
 * Runs the backup and restore commands of TCegekForm against a test server, with scripted answers
 * in place of message boxes and file dialogs. initTestCase() sets the hooks, opens the system
 * database and creates one company that the tests share. A test queues its answers, triggers a
 * menu action, then compares messages, dialog requests and files. Data snapshots taken before a
 * change and after the restore show that the old content is back. The program-end hook counts its
 * calls, so restarts can be checked without ending the test.
 */
#include "backup.h"
#include "browse.h"
#include "cegek.h"
#include "cegmentes.h"
#include "companies.h"
#include "companyfixture.h"
#include "launchers.h"
#include "scriptedmessages.h"
#include "settings/settings.h"
#include "widgets/desktop.h"
#include "windowfixture.h"

#include <QAction>
#include <QQueue>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The file dialogs answer from a script and record what they were asked.
class ScriptedDesktop final : public platform::DesktopService
{
public:
    // Takes the place of the global desktop service for its lifetime. The destructor puts the
    // earlier one back, so such objects have to be destroyed in the reverse order of their
    // creation.
    ScriptedDesktop() { m_previous = platform::setDesktopService(this); }
    ~ScriptedDesktop() override { platform::setDesktopService(m_previous); }

    struct Asked
    {
        QString caption;
        QString startPath;
        QString filter;
    };
    // Used up in order, one per file dialog. When none is left the dialog returns an empty string,
    // which the commands take as cancelled.
    QQueue<QString> answers;
    // Grows over the whole life of the object: after a backup, the dialog of a following restore
    // is at index 1.
    QList<Asked> asked;

    QString
    saveFileName(QWidget*, const QString& caption, const QString& start, const QString& filter, const QString&) override
    {
        asked.append({caption, start, filter});
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
    QString openFileName(QWidget*, const QString& caption, const QString& start, const QString& filter) override
    {
        asked.append({caption, start, filter});
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
    // Folder choices and links get a fixed refusal and are not recorded in asked.
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return QString(); }
    bool openUrl(const QUrl&) override { return false; }

private:
    platform::DesktopService* m_previous = nullptr;
};

} // namespace

// The four backup and restore commands of the companies window, as the administrator
// runs them: questions, file dialogs, the folder remembered, success and restart messages.
class TestCegMentes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void companyBackedUpThenRestored();
    void cancelledCommandsChangeNothing();
    void restoreOfTheCurrentCompanyEndsTheProgram();
    void wholeSystemBackedUpThenRestored();

private:
    // The process ID keeps the names of test runs going on side by side apart.
    QString unique(const QString& base) const { return base + QString::number(QCoreApplication::applicationPid()); }
    void trigger(TCegekForm& w, const char* action);
    QSqlDatabase company();

    std::unique_ptr<WindowFixture> m_f;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Gives the new company's ID, used to select its row, and its database name, used to open it.
    core::CompanySaveResult m_ceg;
    // Calls of the program-end hook in the current test; init() sets it back to 0.
    int m_ended = 0;
};

void TestCegMentes::initTestCase()
{
    // Fixed answers for two hooks of core, set before the company is created.
    core::setSzamlaKiegyenlitesFrissites([](const QSqlDatabase&, const QString&, int, bool) { return true; });
    core::setGetAfaCaseReasonID([](const QString&, const QString&) { return 0; });
    cegmentes::registerCommands();
    // Counting in place of quitting lets the test go on and check that the end was asked for.
    cegmentes::setProgramVege([this] { ++m_ended; });
    m_f = std::make_unique<WindowFixture>();
    QVERIFY(m_f->openSystem());
    m_f->session().ProgramVerzio = QStringLiteral(STELVARODNIK_VERSION);
    ScriptedMessages msgs;
    core::CompanyEdit e;
    // The "/" in the name is deliberate: the file name proposed for the backup has to contain "_"
    // in its place.
    e.name = unique(u"Mentő Kft/1"_s);
    m_ceg = core::CegAdatmentes(m_f->rendszer(), e, 1);
    QVERIFY(m_ceg.mentettId > 0);
    QVERIFY(core::UjCegLetrehozas(m_f->session(), m_f->rendszer(), e, m_ceg.adatbazis, nullptr, u"cm_"_s));
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestCegMentes::cleanupTestCase()
{
    // The test's own connection is removed before the fixture is destroyed.
    db::removeConnection(u"cm_ceg"_s);
    m_f.reset();
}

void TestCegMentes::init()
{
    // A command that ends the program can leave the system connection closed, so it is opened
    // again for the next test.
    if (!m_f->rendszer().isOpen()) {
        db::openConnection(m_f->dm().rendszerName(), testserver::params(m_f->rendszerNev()));
    }
    // Puts the program in no company, since restoring the current one takes a different path.
    m_f->session().CegID = 0;
    m_ended = 0;
}

void TestCegMentes::cleanup()
{
    // Also runs after a failed test, so the next one does not inherit an open connection to the
    // company database.
    db::removeConnection(u"cm_ceg"_s);
}

// Opens the connection on first use and then returns the same one. After removeConnection() the
// next call opens a new one, so a snapshot taken after a restore reads through a fresh connection.
QSqlDatabase TestCegMentes::company()
{
    if (!db::connection(u"cm_ceg"_s).isOpen()) {
        db::openConnection(u"cm_ceg"_s, testserver::params(m_ceg.adatbazis));
    }
    return db::connection(u"cm_ceg"_s);
}

void TestCegMentes::trigger(TCegekForm& w, const char* action)
{
    // The command runs inside trigger(), so the replies and file names have to be queued before
    // this helper is called.
    auto* a = child<QAction>(&w, QString::fromLatin1(action));
    QVERIFY(a->isEnabled());
    a->trigger();
}

void TestCegMentes::companyBackedUpThenRestored()
{
    ScriptedMessages msgs;
    ScriptedDesktop files;
    const QString file = m_dir->filePath(u"ceg.grm"_s);
    TCegekForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The company commands work on the current row, so the shared company is selected first.
    w.browse()->setCurrentId(m_ceg.mentettId);

    msgs.answerYes();
    files.answers.enqueue(file);
    trigger(w, "Kivlasztottcgmentse1");
    QCOMPARE(msgs.texts(),
             QStringList({u"FIGYELEM!\r\rÖn a(z) %1 adatainak elmentésére készül!\r\rBiztos benne, hogy szeretné "
                          "elindítani a mentési folyamatot?"_s.arg(unique(u"Mentő Kft/1"_s)),
                          u"A mentés sikeresen befejeződött!"_s}));
    QCOMPARE(files.asked.size(), 1);
    QCOMPARE(files.asked[0].caption, u"Mentés helye"_s);
    QCOMPARE(files.asked[0].filter, u"Összes cégadat mentés fájl (*.grm)"_s);
    // "Kft/1" has become "Kft_1" here, as a slash would split the path.
    QVERIFY(files.asked[0].startPath.endsWith(u"/mentés_kv_qv_%1.grm"_s.arg(unique(u"Mentő Kft_1"_s))));
    QVERIFY(core::MentesFajlEllenorzes(file));
    QVERIFY(QFile::exists(m_dir->filePath(u"ceg.gri"_s)));
    // The folder is remembered with a closing slash, and the restore dialog below has to start
    // from it.
    QCOMPARE(platform::Settings::read(true, u"Beállítások"_s, u"Mentés path"_s, QString()), m_dir->path() + u'/');
    // The list shows the new moment of the last backup.
    QVERIFY(!w.CegekQ->value(w.CegekQ->rowOfId(m_ceg.mentettId), u"UTOLSOMENTES"_s).isNull());

    // Taken after the backup and before the insert, so the restored data has to equal it without
    // the added row.
    const QStringList before = companyfixture::dataSnapshot(company());
    db::execText(company(), u"insert into ugyfel (szlanev) values ('Mentés után')"_s);
    // Closes the test's connection before the database is restored.
    db::removeConnection(u"cm_ceg"_s);

    msgs.clear();
    msgs.answerYes();
    files.answers.enqueue(file);
    trigger(w, "Kivlasztottcgvisszatltse1");
    QCOMPARE(msgs.texts().size(), 2);
    QVERIFY(msgs.texts()[0].contains(u"adatainak fájlból történő visszatöltésére készül!"_s));
    QCOMPARE(msgs.texts()[1], u"A visszatöltés sikeresen befejeződött!"_s);
    QCOMPARE(files.asked[1].caption, u"Visszatölteni kívánt állomány megadása"_s);
    QCOMPARE(files.asked[1].startPath, m_dir->path() + u'/');
    QCOMPARE(files.asked[1].filter, u"Összes cégadat mentés fájl (*.grm *._grm)"_s);
    QCOMPARE(companyfixture::dataSnapshot(company()), before);
    // The session is in no company, so this restore needs no restart and the window stays usable.
    QCOMPARE(m_ended, 0);
    QVERIFY(w.isEnabled());
}

void TestCegMentes::cancelledCommandsChangeNothing()
{
    ScriptedMessages msgs;
    ScriptedDesktop files;
    TCegekForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.browse()->setCurrentId(m_ceg.mentettId);

    msgs.answerNo();
    trigger(w, "Kivlasztottcgmentse1");
    // No at the question ends the command there: one message and no file dialog.
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(files.asked.isEmpty());

    // With yes to the question but no file name queued, each of the four commands has to stop with
    // a warning as its second message.
    const struct
    {
        const char* action;
        QString cancelled;
    } cases[] = {
        {"Kivlasztottcgmentse1", u"Mentési folyamat megszakítva!"_s},
        {"Teljesrendszersszescgmentse1", u"Mentési folyamat megszakítva!"_s},
        {"Kivlasztottcgvisszatltse1", u"Visszatöltési folyamat megszakítva!"_s},
        {"Teljesrendszervisszatltse1", u"Visszatöltési folyamat megszakítva!"_s},
    };
    for (const auto& c : cases) {
        msgs.clear();
        msgs.answerYes();
        trigger(w, c.action);
        QCOMPARE(msgs.shown().size(), 2);
        QCOMPARE(msgs.shown()[1].kind, platform::MessageService::Kind::Warning);
        QCOMPARE(msgs.shown()[1].text, c.cancelled);
    }
    QCOMPARE(m_ended, 0);
}

void TestCegMentes::restoreOfTheCurrentCompanyEndsTheProgram()
{
    ScriptedMessages msgs;
    ScriptedDesktop files;
    const QString file = m_dir->filePath(u"aktualis.grm"_s);
    // The backup is made directly through core, as this test is about the restore command.
    QVERIFY(core::AdatbazisMentes(m_f->session(), m_f->rendszer(), file, false, QString(), m_ceg.mentettId, true));
    // The program is in this company.
    m_f->session().CegID = m_ceg.mentettId;
    // Session and main connection both point to the company about to be restored, as when the
    // program is working in it.
    QVERIFY(db::openConnection(m_f->dm().mainName(), testserver::params(m_ceg.adatbazis)));

    TCegekForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.browse()->setCurrentId(m_ceg.mentettId);
    msgs.answerYes();
    files.answers.enqueue(file);
    trigger(w, "Kivlasztottcgvisszatltse1");
    // mid(1) leaves out the question, so the success message and the restart message remain, in
    // that order.
    QCOMPARE(msgs.texts().mid(1),
             QStringList({u"A visszatöltés sikeresen befejeződött!"_s,
                          u"A visszatöltés után a program azonnali újraindítása szükséges!"_s}));
    QCOMPARE(m_ended, 1);
    // The main connection has to be closed too, as its database has been replaced.
    QVERIFY(!m_f->dm().MainConnection().isOpen());
}

void TestCegMentes::wholeSystemBackedUpThenRestored()
{
    ScriptedMessages msgs;
    ScriptedDesktop files;
    // A folder of its own, so the count of *.grm files below is not raised by the backups in
    // m_dir.
    QTemporaryDir dir;
    const QString grs = dir.filePath(u"rendszer.grs"_s);
    {
        TCegekForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        msgs.answerYes();
        files.answers.enqueue(grs);
        trigger(w, "Teljesrendszersszescgmentse1");
        QCOMPARE(msgs.texts().size(), 2);
        QVERIFY(msgs.texts()[0].startsWith(u"FIGYELEM!\r\rÖn a teljes rendszer elmentésére készül!"_s));
        QCOMPARE(msgs.texts()[1], u"A mentés sikeresen befejeződött!"_s);
        QVERIFY(files.asked[0].startPath.endsWith(u"/KALVORINTA Stelvarodnik rendszerállomány mentés.grs"_s));
        QCOMPARE(files.asked[0].filter, u"Összes rendszermentés fájl (*.grs)"_s);
    }
    const int companies = db::scalar(m_f->rendszer(), u"select count(*) from cegek"_s).toInt();
    // Next to the .grs file there has to be one .grm file for each row of cegek.
    QCOMPARE(int(QDir(dir.path()).entryList({u"*.grm"_s}).size()), companies);

    const QStringList before = companyfixture::dataSnapshot(company());
    // A deletion and an insertion together show that the restore brings back lost rows and removes
    // later ones.
    db::execText(company(), u"delete from ugyfel"_s);
    db::execText(company(), u"insert into ugyfel (szlanev) values ('Később')"_s);
    db::removeConnection(u"cm_ceg"_s);

    msgs.clear();
    {
        TCegekForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        msgs.answerYes();
        files.answers.enqueue(grs);
        trigger(w, "Teljesrendszervisszatltse1");
    }
    QCOMPARE(msgs.texts().mid(1),
             QStringList({u"A visszatöltés sikeresen befejeződött!"_s,
                          u"A visszatöltés után a program azonnali újraindítása szükséges!"_s}));
    // Unlike the restore of a single company, this one ends the program although the session is in
    // no company.
    QCOMPARE(m_ended, 1);
    QCOMPARE(companyfixture::dataSnapshot(company()), before);
}

QTEST_MAIN(TestCegMentes)
#include "tst_cegmentes.moc"
