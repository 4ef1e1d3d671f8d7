/*
 * Checks the start of the program at two levels. Table-driven tests feed argument lists, data
 * source texts and day numbers to the small core functions and compare the Session fields or the
 * result. The rest run core::ProgramInditas against the database server of a StartupFixture, with
 * StartupHooks lambdas standing in for the windows and ScriptedMessages collecting the messages.
 * Those tests mostly start once to have the system database created, rewrite its tables by SQL,
 * then start again and compare the StartupResult, the hooks called and the messages. The fixture's
 * Session is shared by the starts within one test.
 */
#include "rights.h"
#include "schema/systemschema.h"
#include "scriptedmessages.h"
#include "startup.h"
#include "startupfixture.h"

#include <QTest>

using core::StartupHooks;
using core::StartupResult;

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandLine_data();
    void commandLine();
    void dataSource_data();
    void dataSource();
    void localHostIsComparedWhole();
    void serverAddress();
    void updateDue_data();
    void updateDue();

    void firstStartCreatesSystemDatabase();
    void loginDecision_data();
    void loginDecision();
    void companyDecision_data();
    void companyDecision();
    void narrowPasswordColumnIsWidened();
    void updateCheckOncePerDay();
    void missingWindowsStopWithAMessage();
};

void TestStartup::commandLine_data()
{
    // A row holds the arguments and the four Session fields expected after parsing. A field that
    // the arguments leave alone is expected at its starting value: no reset, user "sa", empty
    // password and source.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("source");

    QTest::newRow("nothing") << QStringList{} << false << "sa"
                             << ""
                             << "";
    // The C++ literal is -S, two blanks, gep\inst and a blank, so the value loses its outer blanks
    // and becomes GEP\INST. The source is the one value expected in upper case.
    QTest::newRow("-S upper-cased and trimmed") << QStringList{"-S  gep\\inst "} << false << "sa"
                                                << ""
                                                << "GEP\\INST";
    // The password must arrive letter for letter, since changing its case would make the login
    // fail. The semicolon belongs to the value and does not end it.
    QTest::newRow("-P keeps its case") << QStringList{"-PTitok;Jel"} << false << "sa"
                                       << "Titok;Jel"
                                       << "";
    // Switch letters match in either case, while the user name after -u keeps the case it was
    // typed in.
    QTest::newRow("switches in any case") << QStringList{"-ukonyvelo", "-reset"} << true << "konyvelo"
                                          << ""
                                          << "";
    // The reset switch is recognised by its beginning, so trailing characters do not turn it off.
    QTest::newRow("-RESETX still resets") << QStringList{"-RESETX"} << true << "sa"
                                          << ""
                                          << "";
    // A repeated switch overwrites the value before it: -Ua then -Ub leaves "b", and -Sx then -Sy
    // leaves "Y" after upper-casing.
    QTest::newRow("later wins") << QStringList{"-Ua", "-Ub", "-Sx", "-Sy"} << false << "b"
                                << ""
                                << "Y";
    // A bare word, a lone "--" and an unknown switch leave the Session at its defaults and raise
    // no error that the caller would have to handle.
    QTest::newRow("other arguments ignored") << QStringList{"valami", "--", "-X"} << false << "sa"
                                             << ""
                                             << "";
}

void TestStartup::commandLine()
{
    QFETCH(QStringList, args);
    // A fresh Session for each row, so a value set by an earlier row cannot pass for a default.
    Session s;
    core::ParancssorErtelmezes(args, s);
    QTEST(s.ResetMod, "reset");
    QTEST(s.SqlFelhasznalo, "user");
    QTEST(s.SqlJelszo, "password");
    QTEST(s.Adatforras, "source");
}

void TestStartup::dataSource_data()
{
    // The source goes in as typed. The other columns are the normalised source and the host and
    // instance it is split into.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("adatforras");
    QTest::addColumn<QString>("szerver");
    QTest::addColumn<QString>("peldany");

    // With nothing but blanks given, the computer's own name becomes the host and KALVORINTA the
    // instance, which gives GEP1\KALVORINTA.
    QTest::newRow("blank") << "  "
                           << "GEP1\\KALVORINTA"
                           << "GEP1"
                           << "KALVORINTA";
    QTest::newRow("host only") << "SZERVER"
                               << "SZERVER\\KALVORINTA"
                               << "SZERVER"
                               << "KALVORINTA";
    QTest::newRow("host and instance") << "H\\I"
                                       << "H\\I"
                                       << "H"
                                       << "I";
    // The literal is H followed by two backslashes. That form asks for the default instance, so
    // the source shrinks to the bare host and the instance stays empty, where a plain "SZERVER"
    // would get KALVORINTA added.
    QTest::newRow("default instance") << "H\\\\"
                                      << "H"
                                      << "H"
                                      << "";
}

void TestStartup::dataSource()
{
    QFETCH(QString, source);
    Session s;
    // The computer name has to be known before the derivation, because a blank source falls back
    // on it.
    s.GepNev = QStringLiteral("GEP1");
    s.Adatforras = source;
    core::AdatforrasLevezetes(s);
    QTEST(s.Adatforras, "adatforras");
    QTEST(s.SzerverGep, "szerver");
    QTEST(s.SqlPeldany, "peldany");
}

void TestStartup::localHostIsComparedWhole()
{
    // The host matches the computer name without regard to case, and "localhost" counts as this
    // computer too. PC1 and PC10 are tried in both orders because a prefix comparison in either
    // direction would take one machine for the other.
    QVERIFY(core::HelyiGep(QStringLiteral("PC1"), QStringLiteral("PC1")));
    QVERIFY(core::HelyiGep(QStringLiteral("pc1"), QStringLiteral("PC1")));
    QVERIFY(core::HelyiGep(QStringLiteral("localhost"), QStringLiteral("PC1")));
    QVERIFY(!core::HelyiGep(QStringLiteral("PC10"), QStringLiteral("PC1")));
    QVERIFY(!core::HelyiGep(QStringLiteral("PC1"), QStringLiteral("PC10")));
}

// One Session is reused for four sources, so the test also shows that flags, address and port are
// set anew and do not linger. AdatforrasLevezetes has to run first each time, since it splits the
// source into the host and instance that SzerverCimBeallitas goes on with.
void TestStartup::serverAddress()
{
    TempSettings temp;
    // The data folder is written before the address is worked out, because a local instance lives
    // below it: /srv/kv plus the instance name KALVORINTA gives /srv/kv/KALVORINTA.
    platform::Settings::write(false, QString(), QStringLiteral("Adatmappa"), QStringLiteral("/srv/kv"));
    Session s;
    s.GepNev = QStringLiteral("GEP1");
    s.Adatforras = QStringLiteral("GEP1\\KALVORINTA");
    core::AdatforrasLevezetes(s);
    core::SzerverCimBeallitas(s);
    QVERIFY(s.HelyiSzerver);
    QVERIFY(s.HelyiPeldany);
    QCOMPARE(s.SzerverCim, QStringLiteral("/srv/kv/KALVORINTA"));

    // This computer with a port: the office's server on this machine, not a new instance.
    s.Adatforras = QStringLiteral("GEP1\\55432");
    core::AdatforrasLevezetes(s);
    core::SzerverCimBeallitas(s);
    // The machine is still local, but the numeric instance 55432 is read as a port. HelyiPeldany
    // must fall back to false, and the address becomes the lower-cased host name instead of a
    // folder.
    QVERIFY(s.HelyiSzerver);
    QVERIFY(!s.HelyiPeldany);
    QCOMPARE(s.SzerverCim, QStringLiteral("gep1"));
    QCOMPARE(s.SzerverPort, 55432);

    // The same numeric rule on another computer: both local flags go off, and 5433 is taken as the
    // port.
    s.Adatforras = QStringLiteral("KONYVELO-SZERVER\\5433");
    core::AdatforrasLevezetes(s);
    core::SzerverCimBeallitas(s);
    QVERIFY(!s.HelyiSzerver);
    QVERIFY(!s.HelyiPeldany);
    QCOMPARE(s.SzerverCim, QStringLiteral("konyvelo-szerver"));
    QCOMPARE(s.SzerverPort, 5433);

    // A named instance on another computer carries no port, so the usual PostgreSQL port 5432
    // applies. The 5433 of the step before must not survive.
    s.Adatforras = QStringLiteral("KONYVELO-SZERVER\\KALVORINTA");
    core::AdatforrasLevezetes(s);
    core::SzerverCimBeallitas(s);
    QCOMPARE(s.SzerverPort, 5432);
}

void TestStartup::updateDue_data()
{
    // Days are plain day numbers. The stored value is text because it comes from the settings, so
    // it may also be something that is no number.
    QTest::addColumn<int>("today");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("due");
    QTest::newRow("never checked") << 46000 << "0" << true;
    QTest::newRow("checked today") << 46000 << "46000" << false;
    QTest::newRow("checked yesterday") << 46000 << "45999" << true;
    // The comparison is not a mere inequality: 46005 is later than 46000, so no check is due
    // although the two days differ.
    QTest::newRow("a day in the future blocks") << 46000 << "46005" << false;
    // Text that cannot be read as a number behaves like the stored "0" of the first row, so a
    // damaged setting leads to a check and does not block it.
    QTest::newRow("not a number counts as never") << 46000 << "tegnap" << true;
}

void TestStartup::updateDue()
{
    QFETCH(int, today);
    QFETCH(QString, stored);
    QTEST(core::FrissitesEsedekes(today, stored), "due");
}

void TestStartup::firstStartCreatesSystemDatabase()
{
    StartupFixture f;
    ScriptedMessages msgs;
    int editorCalls = 0;
    QString seenUser;
    StartupHooks hooks;
    // The name is recorded only if the session's user is the administrator, so the one comparison
    // of seenUser below proves both the identity and the right. Returning 0 means no company was
    // made, which ends the start with Stop.
    hooks.firstCompanyEditor = [&](Session& s) {
        ++editorCalls;
        seenUser = core::isAdministrator(s.FelhasznaloID) ? s.FelhasznaloNev : QString();
        return 0;
    };
    QCOMPARE(core::ProgramInditas({}, f.session(), hooks, nullptr), StartupResult::Stop);
    QCOMPARE(editorCalls, 1);
    QCOMPARE(seenUser, QStringLiteral("Rendszergazda"));
    QVERIFY(msgs.shown().isEmpty());
    QVERIFY(db::databaseExists(testserver::maintenance(), f.rendszerNev()));
    for (const char* t : {"CEGEK", "JOGOSULTSAGOK", "FELHASZNALOK"}) {
        QVERIFY2(db::TablaLetezik(f.rendszer(), QString::fromLatin1(t)), t);
    }
    // Exactly one user may exist after the first start: ID 1 with an empty password. The second
    // next() has to fail, otherwise the creation added somebody else too.
    QSqlQuery q = db::exec(f.rendszer(), QStringLiteral("select ID, LOGINNAME, PASSWORD, FULLNAME from FELHASZNALOK"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("Rendszergazda"));
    QCOMPARE(q.value(2).toString(), QString());
    QVERIFY(!q.next());

    // A second start reuses the database and adds no second administrator.
    QCOMPARE(core::ProgramInditas({}, f.session(), hooks, nullptr), StartupResult::Stop);
    // The counter runs over both starts. With still no company recorded, the second start reaches
    // the editor again.
    QCOMPARE(editorCalls, 2);
    QCOMPARE(db::scalar(f.rendszer(), QStringLiteral("select count(*) from FELHASZNALOK")).toInt(), 1);
}

// The dialog column tells whether the login window is expected, the message column which warning.
// A dialog is skipped only when a single undeleted user without a password is left.
void TestStartup::loginDecision_data()
{
    QTest::addColumn<QStringList>("users"); // "login:password"
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("message");

    QTest::newRow("one user without password") << QStringList{"Rendszergazda:"} << false << "";
    QTest::newRow("one user with password") << QStringList{"Rendszergazda:x"} << true << "";
    QTest::newRow("two users") << QStringList{"Rendszergazda:", "Kata:"} << true << "";
    // The deletion mark is a name prefix and matches in either case. Two such users count as none,
    // so the start stops with the warning and asks for no login.
    QTest::newRow("deleted users only") << QStringList{"-DELETED-1:", "-deleted-2:"} << false
                                        << "A program futtatásához legalább 1 felhasználó rögzítése szükséges!";
    // The deleted user is left out of the count and its password does not matter, so the remaining
    // one still enters without a dialog.
    QTest::newRow("deleted ones do not count") << QStringList{"Rendszergazda:", "-DELETED-2:x"} << false << "";
}

void TestStartup::loginDecision()
{
    QFETCH(QStringList, users);
    QFETCH(bool, dialog);
    QFETCH(QString, message);

    StartupFixture f;
    ScriptedMessages msgs;
    StartupHooks hooks;
    // The first run creates the system database; the test then lays out its users.
    hooks.firstCompanyEditor = [](Session&) { return 0; };
    core::ProgramInditas({}, f.session(), hooks, nullptr);
    // The user made by the first start is removed, so that the rows of the table are the only
    // users and their IDs can begin at 1.
    db::execText(f.rendszer(), QStringLiteral("delete from FELHASZNALOK"));
    int id = 0;
    for (const QString& u : users) {
        // The entry is split at its first colon: "Rendszergazda:x" gives the name Rendszergazda
        // and the password x, and "Kata:" gives an empty password. The login name also serves as
        // the full name.
        db::exec(f.rendszer(),
                 QStringLiteral("insert into FELHASZNALOK (ID, LOGINNAME, PASSWORD, FULLNAME) values (?, ?, ?, ?)"),
                 {++id, u.section(u':', 0, 0), u.section(u':', 1), u.section(u':', 0, 0)});
    }
    int dialogs = 0;
    hooks.loginDialog = [&](Session& s) {
        ++dialogs;
        s.FelhasznaloID = 1;
        s.FelhasznaloNev = QStringLiteral("Rendszergazda");
        return false; // cancel stops
    };
    int editor = 0;
    // The editor hook is replaced after the preparing start, so that the counter sees the second
    // start alone.
    hooks.firstCompanyEditor = [&](Session&) {
        ++editor;
        return 0;
    };
    QCOMPARE(core::ProgramInditas({}, f.session(), hooks, nullptr), StartupResult::Stop);
    QCOMPARE(dialogs, dialog ? 1 : 0);
    if (message.isEmpty()) {
        QVERIFY(msgs.shown().isEmpty());
        // The editor shows how far the start came. Without a dialog the user is signed in and, as
        // no company exists, the editor opens once. A cancelled dialog ends the start before that
        // point.
        QCOMPARE(editor, dialog ? 0 : 1);
        if (!dialog) {
            QCOMPARE(f.session().FelhasznaloID, 1);
        }
    } else {
        QCOMPARE(msgs.texts(), QStringList{message});
        QCOMPARE(msgs.shown().first().caption, QStringLiteral("Figyelmeztetés"));
    }
}

// The outcome is coded as text: "enter:" with the company ID, "choice" for the company window,
// "editor" for the first-company editor, or "message:" with the expected warning. The denied
// column lists company IDs, which follow the order of the companies column from 1.
void TestStartup::companyDecision_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("companies");
    QTest::addColumn<QStringList>("denied");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("one company: entered directly")
        << "Rendszergazda" << QStringList{"Alfa Kft."} << QStringList{} << "enter:1";
    QTest::newRow("several: the choice") << "Rendszergazda" << QStringList{"Alfa Kft.", "Béta Bt."} << QStringList{}
                                         << "choice";
    // Company 1 is denied and one company remains, so it is entered directly as company 2 and no
    // choice is offered.
    QTest::newRow("one left open of two")
        << "Kata" << QStringList{"Alfa Kft.", "Béta Bt."} << QStringList{"1"} << "enter:2";
    QTest::newRow("all denied, not the administrator")
        << "Kata" << QStringList{"Alfa Kft."} << QStringList{"1"} << "message:Nincs jogosultsága belépni a programba!";
    QTest::newRow("no company, administrator: the first-company editor")
        << "Rendszergazda" << QStringList{} << QStringList{} << "editor";
    // The lower-case name still gets user ID 1 in the test below. An administrator shut out of the
    // companies is led to the editor, where another user would get the refusal message.
    QTest::newRow("all denied, administrator: the editor")
        << "rendszergazda" << QStringList{"Alfa Kft."} << QStringList{"1"} << "editor";
}

void TestStartup::companyDecision()
{
    QFETCH(QString, user);
    QFETCH(QStringList, companies);
    QFETCH(QStringList, denied);
    QFETCH(QString, outcome);

    StartupFixture f;
    ScriptedMessages msgs;
    StartupHooks hooks;
    hooks.firstCompanyEditor = [](Session&) { return 0; };
    core::ProgramInditas({}, f.session(), hooks, nullptr);
    const QSqlDatabase r = f.rendszer();
    db::execText(r, QStringLiteral("delete from FELHASZNALOK"));
    // The administrator is the first user.
    const int userId = user.compare(QLatin1String("Rendszergazda"), Qt::CaseInsensitive) == 0 ? 1 : 5;
    // The single user has an empty password, so the start signs in without a dialog and goes
    // straight on to the company decision.
    db::exec(r,
             QStringLiteral("insert into FELHASZNALOK (ID, LOGINNAME, PASSWORD, FULLNAME) values (?, ?, '', ?)"),
             {userId, user, user});
    int id = 0;
    for (const QString& c : companies) {
        ++id;
        db::exec(r,
                 QStringLiteral("insert into CEGEK (ID, CEGNEV, ADATBAZIS) values (?, ?, ?)"),
                 {id, c, QStringLiteral("kv_qv_%1").arg(id)});
    }
    for (const QString& d : denied) {
        db::exec(r,
                 QStringLiteral(
                     "insert into JOGOSULTSAGOK (CEGID, FELHASZNALOID, LETILTOTTFUNKCIO) values (?, ?, 'CEG_BELEPES')"),
                 {d.toInt(), userId});
    }
    // A deny for another user or another function changes nothing.
    db::execText(r,
                 QStringLiteral("insert into JOGOSULTSAGOK (CEGID, FELHASZNALOID, LETILTOTTFUNKCIO) values (2, 9, "
                                "'CEG_BELEPES'), (2, 5, 'KONYVELES')"));

    // Stays empty when no window hook is called, so a start that stops silently fails the
    // comparison with the outcome.
    QString happened;
    hooks.companyDialog = [&](Session&) {
        happened = QStringLiteral("choice");
        return false;
    };
    // Replaces the hook of the preparing start, which did not record anything.
    hooks.firstCompanyEditor = [&](Session&) {
        happened = QStringLiteral("editor");
        return 0;
    };
    hooks.companyEntry = [&](Session& s) {
        happened = QStringLiteral("enter:%1").arg(s.CegID);
        return true;
    };
    const StartupResult result = core::ProgramInditas({}, f.session(), hooks, nullptr);
    if (outcome.startsWith(QLatin1String("message:"))) {
        QCOMPARE(result, StartupResult::Stop);
        // Cuts off the prefix "message:", which is 8 characters long, and leaves the warning text.
        QCOMPARE(msgs.texts(), QStringList{outcome.mid(8)});
    } else {
        QVERIFY(msgs.shown().isEmpty());
        QCOMPARE(happened, outcome);
        // Only an entered company gives Ok. The choice hook returns false as if cancelled, and the
        // editor hook returns 0, so both of these end in Stop.
        QCOMPARE(result, outcome.startsWith(QLatin1String("enter")) ? StartupResult::Ok : StartupResult::Stop);
    }
}

// Rebuilds the user table with a 30-character password column, as an older database may hold it,
// and expects the next start to widen the column to 255 in place. The row count shows that the
// user survives and that no second administrator is added.
void TestStartup::narrowPasswordColumnIsWidened()
{
    StartupFixture f;
    Session& s = f.session();
    StartupHooks hooks;
    hooks.firstCompanyEditor = [](Session&) { return 0; };
    core::ProgramInditas({}, s, hooks, nullptr);
    const QSqlDatabase r = f.rendszer();
    db::execText(r, QStringLiteral("drop table FELHASZNALOK"));
    db::execText(r,
                 QStringLiteral("create table FELHASZNALOK (ID int generated by default as identity primary key, "
                                "LOGINNAME citext not null unique, PASSWORD varchar(30) not null, "
                                "FULLNAME citext not null, BUILDNO int not null default 0)"));
    db::execText(
        r,
        QStringLiteral(
            "insert into FELHASZNALOK (LOGINNAME, PASSWORD, FULLNAME) values ('Rendszergazda', '', 'Rendszergazda')"));
    core::ProgramInditas({}, s, hooks, nullptr);
    QCOMPARE(db::MezoHossz(f.rendszer(), QStringLiteral("FELHASZNALOK"), QStringLiteral("PASSWORD")), 255);
    QCOMPARE(db::scalar(f.rendszer(), QStringLiteral("select count(*) from FELHASZNALOK")).toInt(), 1);
}

// Two starts on the same day may run the update check once. The first stores the day number in the
// settings, and the second finds it there and leaves the check out.
void TestStartup::updateCheckOncePerDay()
{
    StartupFixture f;
    platform::Settings::write(
        true, QStringLiteral("Beállítások"), QStringLiteral("Frissítések keresése"), QStringLiteral("1"));
    StartupHooks hooks;
    hooks.firstCompanyEditor = [](Session&) { return 0; };
    core::ProgramInditas({}, f.session(), hooks, nullptr);
    // With one company recorded, the next starts go past the editor and enter it directly, which
    // the hook below turns into an Ok result.
    db::execText(f.rendszer(), QStringLiteral("insert into CEGEK (CEGNEV, ADATBAZIS) values ('Alfa', 'kv_qv_Alfa')"));
    int checks = 0;
    hooks.companyEntry = [](Session&) { return true; };
    hooks.updateCheck = [&](Session&, bool automatic, bool systemMessages) {
        ++checks;
        // A failing QVERIFY or QCOMPARE in here returns from the lambda only. The test is still
        // marked as failed, but the start carries on.
        QVERIFY(automatic);
        QVERIFY(!systemMessages);
        // The day is stored before the check runs.
        QCOMPARE(platform::Settings::read(
                     true, QStringLiteral("Beállítások"), QStringLiteral("LastTryConnectToKalvorinta"), QString()),
                 QString::number(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
    };
    QCOMPARE(core::ProgramInditas({}, f.session(), hooks, nullptr), StartupResult::Ok);
    QCOMPARE(core::ProgramInditas({}, f.session(), hooks, nullptr), StartupResult::Ok);
    QCOMPARE(checks, 1);
}

void TestStartup::missingWindowsStopWithAMessage()
{
    StartupFixture f;
    ScriptedMessages msgs;
    // No hook is set, so the start comes to a window it cannot open. It has to report this once
    // and return Stop instead of calling an empty function.
    QCOMPARE(core::ProgramInditas({}, f.session(), StartupHooks{}, nullptr), StartupResult::Stop);
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(msgs.shown().first().text.contains(QStringLiteral("a program leáll")));
}

// The tests show no window, so the main function made here creates no GUI application. The moc
// file below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
