/*
 * Brings the program from its stored settings to an entered company, stopping at the first step
 * that fails. Settings, then command line, fill the Session; from its data source the server name,
 * instance and address are derived, and the later steps connect with those. ProgramInditas then
 * opens or creates the system database, completes its tables under a lock, settles the user,
 * settles the company and finally considers the update check. The Session carries the results from
 * step to step, so the order matters: each derivation reads fields that an earlier one wrote.
 * Interactive steps go through StartupHooks, which keeps this code free of windows.
 */
#include "startup.h"

#include "common/amounts.h"
#include "common/dates.h"
#include "common/settings.h"
#include "connections.h"
#include "dbcreate.h"
#include "dbservices.h"
#include "leftovers.h"
#include "localinstance/localinstance.h"
#include "messages/messages.h"
#include "rights.h"
#include "schema/systemschema.h"
#include "session.h"
#include "settings/settings.h"
#include "versioninfo/versioninfo.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QRandomGenerator>
#include <QSysInfo>

namespace core {

namespace {
const QString alapPeldany = QStringLiteral("KALVORINTA");

// Processing events here lets the new text be painted although start-up has not returned to the
// event loop. The events are processed with a null label too.
void label(platform::StatusLine* l, const QString& text)
{
    if (l) {
        l->setText(text);
    }
    QCoreApplication::processEvents();
}

// Returns false in every case, so a caller can report a failure and pass it on in one statement.
// An empty message fails silently.
bool stop(const QString& message)
{
    if (!message.isEmpty()) {
        platform::messages().warning(message);
    }
    return false;
}
} // namespace

void ParancssorErtelmezes(const QStringList& arguments, Session& s)
{
    for (const QString& a : arguments) {
        // Six characters are compared, so -RESET and anything longer starting with it match, in
        // either case.
        if (a.left(6).compare(QLatin1String("-RESET"), Qt::CaseInsensitive) == 0) {
            s.ResetMod = true;
        } else if (a.left(2).compare(QLatin1String("-U"), Qt::CaseInsensitive) == 0) {
            s.SqlFelhasznalo = a.mid(2);
        } else if (a.left(2).compare(QLatin1String("-P"), Qt::CaseInsensitive) == 0) {
            s.SqlJelszo = a.mid(2);
        } else if (a.left(2).compare(QLatin1String("-S"), Qt::CaseInsensitive) == 0) {
            // -ssrv1\5433 gives SRV1\5433. Only this value is changed; login and password are
            // taken exactly as typed, because their case and spaces can matter.
            s.Adatforras = a.mid(2).toUpper().trimmed();
        }
    }
}

void AdatforrasLevezetes(Session& s)
{
    // With GepNev PC1, a blank value becomes PC1\KALVORINTA and SRV becomes SRV\KALVORINTA. After
    // these two branches the value contains at least one backslash, which the split below relies
    // on.
    if (s.Adatforras.trimmed().isEmpty()) {
        s.Adatforras = s.GepNev + u'\\' + alapPeldany;
    } else if (!s.Adatforras.contains(u'\\')) {
        s.Adatforras += u'\\' + alapPeldany;
    }
    if (s.Adatforras.endsWith(QLatin1String("\\\\"))) {
        s.Adatforras.chop(2);
        s.SzerverGep = s.Adatforras;
        s.SqlPeldany.clear();
    } else {
        // SRV\5433 splits into SzerverGep SRV and SqlPeldany 5433.
        const int bs = s.Adatforras.indexOf(u'\\');
        s.SzerverGep = s.Adatforras.left(bs);
        s.SqlPeldany = s.Adatforras.mid(bs + 1);
    }
}

bool HelyiGep(const QString& host, const QString& computerName)
{
    // With the computer name PC1, the hosts pc1 and " PC1 " match, while PC10 and PC1.LAN count as
    // other computers.
    const QString h = host.trimmed().toUpper();
    return h == computerName.trimmed().toUpper() || h == QLatin1String("LOCALHOST") || h == QLatin1String("127.0.0.1")
           || h == QLatin1String(".") || h == QLatin1String("(LOCAL)") || h == QLatin1String("::1");
}

void SzerverCimBeallitas(Session& s)
{
    s.HelyiSzerver = HelyiGep(s.SzerverGep, s.GepNev);
    bool numeric = false;
    const int port = s.SqlPeldany.toInt(&numeric);
    // Only 1 to 65535 is a port. 70000 or 0 parses as a number but is then handled as an instance
    // name, like KALVORINTA.
    numeric = numeric && port > 0 && port < 65536;
    // Needs all three: this computer, a second part, and that part not being a port.
    // PC1\KALVORINTA on PC1 qualifies; PC1\5433 does not and goes over TCP below.
    s.HelyiPeldany = s.HelyiSzerver && !s.SqlPeldany.isEmpty() && !numeric;
    if (s.HelyiSzerver && s.SqlPeldany.isEmpty()) {
        // The computer's own default server, over its socket.
        s.SzerverCim = QStringLiteral("/var/run/postgresql");
        s.SzerverPort = 5432;
        return;
    }
    if (s.HelyiPeldany) {
        platform::LocalInstance li(platform::LocalInstance::defaultBaseFolder(), s.SqlPeldany);
        s.SzerverCim = li.socketFolder();
        s.SzerverPort = li.port();
        return;
    }
    // A server over TCP; on this computer it is a server of its own on that port, reached
    // by this computer's name (which its certificate names), not the program's instance.
    const QString host = s.SzerverGep.trimmed().toLower();
    // "." and "(local)" are notations for this computer that a TCP connection cannot resolve, so
    // they are replaced by localhost. Other names go on in lower case.
    s.SzerverCim = host == u"." || host == u"(local)" ? QStringLiteral("localhost") : host;
    // SRV\5433 is reached at srv, port 5433. SRV\KALVORINTA gives no port, so the standard
    // PostgreSQL port 5432 is used and the instance name plays no part in the address.
    s.SzerverPort = numeric ? port : 5432;
}

bool FrissitesEsedekes(int today, const QString& stored)
{
    bool ok = false;
    // Blank or unreadable text counts as day 0, which makes the check due. A stored day equal to
    // today, or later because the clock was set back, does not.
    const int last = stored.trimmed().toInt(&ok);
    return today > (ok ? last : 0);
}

QString UjJelszo()
{
    // Leaves out l, I, O, 0 and 1, which are easily mistaken for one another when read.
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString p;
    for (int i = 0; i < 20; ++i) {
        // sizeof counts the terminating zero of the array, hence the minus one: bounded(57) gives
        // 0 to 56, the valid indexes. The system generator draws on the operating system's random
        // source, so the result cannot be derived from a seed.
        p += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    }
    return p;
}

void BeallitasokOlvasasa(Session& s)
{
    s.ProgramUtvonal = platform::Settings::programFolder();
    // A loop, since several separators may follow each other: /opt/prog// becomes /opt/prog. A
    // bare / ends up empty.
    while (s.ProgramUtvonal.endsWith(u'/') || s.ProgramUtvonal.endsWith(u'\\')) {
        s.ProgramUtvonal.chop(1);
    }
    // The version block of the running program; a program without one still knows the
    // version it was built as, so that its build never reads as 0 to the schema upgrade.
    TGetVersionInfoFromFile version;
    version.setFileName(QCoreApplication::applicationFilePath());
    s.ProgramVerzio = version.VersionStringOlvas(QStringLiteral("FileVersion"));
    if (s.ProgramVerzio.isEmpty()) {
        s.ProgramVerzio = QStringLiteral(STELVARODNIK_VERSION_TEXT);
    }
    s.GepNev = QSysInfo::machineHostName().toUpper();
    // A password an older installation left in clear is protected before anything else.
    for (const char* secret : {"SQLPASS", "AlapJelszo", "TartalekJelszo"}) {
        common::RegTitokVedelem(false, QString(), QLatin1String(secret));
    }
    s.SqlFelhasznalo = common::RegBeallitasOlvas(false, QString(), QStringLiteral("SQLUSER"), QStringLiteral("sa"));
    // OLDSQLPASS set to 1 selects which of the two built-in defaults is passed along with the
    // SQLPASS read below.
    const bool tartalek =
        common::RegBeallitasOlvas(false, QString(), QStringLiteral("OLDSQLPASS"), QString()).trimmed() == u"1";
    s.SqlJelszo = common::RegTitokOlvas(
        false, QString(), QStringLiteral("SQLPASS"), tartalek ? core::TartalekJelszo() : core::AlapJelszo());
    // Upper case like GepNev and the -S value, so the name has one form whichever way it came in.
    s.Adatforras = common::RegBeallitasOlvas(false, QString(), QStringLiteral("Adatforrás"), QString()).toUpper();
    s.SqlGyokerTanusitvany =
        common::RegBeallitasOlvas(false, QString(), GyokerTanusitvanyBeallitas, QString()).trimmed();
    // Cleared here, which is one reason why the command line has to be applied after this method
    // and not before it.
    s.ResetMod = false;
    s.EnterNavigacio = common::RegBeallitasOlvas(
                           true, QStringLiteral("Beállítások"), QStringLiteral("Navigálás"), QStringLiteral("Enter"))
                       == QLatin1String("Enter");
    bool ok = false;
    const int size = common::RegBeallitasOlvas(
                         true, QStringLiteral("Beállítások"), QStringLiteral("Táblázat betűméret"), QStringLiteral("8"))
                         .trimmed()
                         .toInt(&ok);
    // 7 and 14 are still accepted; 6, 15 or text that is no number gives 8.
    s.RacsBetumeret = ok && size >= 7 && size <= 14 ? size : 8;
}

namespace {

// The local instance: created once with the installation's login and password; a machine
// without a configured password gets a random one, stored protected as "SQLPASS".
void helyiPeldanyInditas(Session& s, platform::StatusLine* l)
{
    // HelyiPeldany comes from SzerverCimBeallitas, so that must have run. For any other server
    // there is nothing to start here.
    if (!s.HelyiPeldany) {
        return;
    }
    // With this user setting at anything but 1 the instance is left alone. Start-up still goes on
    // and tries to connect to it.
    if (common::RegBeallitasOlvas(true, QStringLiteral("Running"), QStringLiteral("SQLAgent"), QStringLiteral("1"))
        != u"1") {
        return;
    }
    platform::LocalInstance li(platform::LocalInstance::defaultBaseFolder(), s.SqlPeldany);
    // A password is generated only while the instance does not exist yet. An existing one already
    // has its password, and storing a new one would not change it there.
    if (!li.exists() && s.SqlJelszo.isEmpty()) {
        const QString pw = UjJelszo();
        if (!common::RegTitokIr(false, QString(), QStringLiteral("SQLPASS"), pw)) {
            // Without a stored password the new instance could never be reached again.
            platform::messages().warning(
                QStringLiteral("A program beállításait tartalmazó fájl (") + platform::Settings::machineIniPath()
                + QStringLiteral(") nem írható, a helyi adatbázis-kiszolgáló nem hozható létre!"));
            return;
        }
        // Taken over only once it is stored, so the session and the settings file hold the same
        // password when the instance is created.
        s.SqlJelszo = pw;
    }
    // For the instance KALVORINTA the service name passed on is MSSQL$KALVORINTA.
    core::SqlSzolgaltatasInditas(s.GepNev, QStringLiteral("MSSQL$") + s.SqlPeldany, l, s);
}

bool rendszerTablakEllenorzese(const QSqlDatabase& rendszer, platform::StatusLine* l)
{
    label(l, QStringLiteral("Rendszeradatbázis tábláinak ellenőrzése"));
    bool all = true;
    for (const schema::SystemTable& t : schema::systemTables()) {
        // The creation script runs only when the table is missing. A failure is remembered but
        // does not end the loop, so the remaining tables are still attempted.
        if (!core::TablaLetezik(rendszer, t.name) && !core::TablaLetrehozas(rendszer, t.name, t.script)) {
            all = false;
        }
    }
    if (!all) {
        return false;
    }
    const int len = core::MezoHossz(rendszer, QStringLiteral("FELHASZNALOK"), QStringLiteral("PASSWORD"));
    // A column of length 50 is widened and one of 255 is left alone. A negative length skips the
    // step instead of failing it.
    if (len >= 0 && len < 255 && !core::ScriptFuttatas(rendszer, schema::widenPasswordColumnScript(), true)) {
        return stop(QStringLiteral("Nem sikerült a FELHASZNALOK tábla létrehozása!"));
    }
    return true;
}

} // namespace

StartupResult
ProgramInditas(const QStringList& arguments, Session& s, const StartupHooks& hooks, platform::StatusLine* l)
{
    TDataModule1& dm = dataModule();
    // The user is cleared before anything can fail, so a start that stops early does not leave an
    // earlier user in the session.
    s.FelhasznaloID = 0;
    s.FelhasznaloNev.clear();

    BeallitasokOlvasasa(s);
    const QString unreadable = platform::Settings::unreadableSystemFile();
    if (!unreadable.isEmpty()) {
        platform::messages().warning(
            QStringLiteral("A számítógép beállításait tartalmazó fájl (") + unreadable
            + QStringLiteral(
                ") ezzel a felhasználóval nem olvasható, ezért a program a felhasználó saját beállításaival "
                "indul!\rHa a kiszolgáló beállításai ebben a fájlban vannak, kérje meg a rendszergazdát, "
                "hogy vegye fel a felhasználót a fájl csoportjába!"));
    }
    // Has to stand between its neighbours. BeallitasokOlvasasa overwrites the login, password and
    // data source that the switches set, and AdatforrasLevezetes splits the data source that -S
    // may have replaced. SzerverCimBeallitas in turn needs the split parts.
    ParancssorErtelmezes(arguments, s);
    AdatforrasLevezetes(s);
    SzerverCimBeallitas(s);
    s.AblakPoziciok.clear();

    label(l, QStringLiteral("Képek és színek betöltése"));
    if (hooks.loadPicturesAndColours) {
        hooks.loadPicturesAndColours(s);
    }

    // Before the first connection, because a local instance has to be running for the system
    // database to open.
    helyiPeldanyInditas(s, l);

    // Tells whether this very start created the system database. dropNewSystem depends on it to
    // leave an existing database untouched.
    bool rendszerUj = false;
    if (!core::AdatbazisMegnyitasVagyLetrehozas(dm.rendszerName(), RendszerAdatbazisNev(), l, s, &rendszerUj)) {
        return StartupResult::Stop;
    }
    const QSqlDatabase rendszer = dm.RendszerConnection();
    // What a backup, restore or take-over that was killed left behind goes now: its files
    // here, its databases on the server aside, without holding the start.
    removeLeftoverWorkFolders(QDir::tempPath(), RestoreWork);
    dropLeftoverWorkDatabasesLater(TDataModule1::paramsFor(s, QStringLiteral("postgres"), s.SqlJelszo));
    // A system database made by this start that did not get its tables goes again, so the
    // next start makes it afresh instead of finding an empty one.
    auto dropNewSystem = [&] {
        if (!rendszerUj) {
            return;
        }
        // PostgreSQL does not drop a database that still has connections, nor the one the command
        // is sent from. So this connection is closed first and the drop is sent from the postgres
        // database.
        db::closeConnection(dm.rendszerName());
        if (core::AdatbazisKapcsolodas(
                dm.szerverName(), s.SqlJelszo, s.SqlFelhasznalo, QStringLiteral("postgres"), s, true)) {
            try {
                // A failed drop is ignored: the start is already stopping, and the cause has been
                // dealt with by the caller.
                db::dropDatabase(dm.SzerverConnection(), RendszerAdatbazisNev());
            } catch (const db::DbError&) {
            }
        }
        db::closeConnection(dm.szerverName());
    };

    // Two workstations starting at once on a new server would race for the tables.
    bool tablesOk = false;
    try {
        // The lock object lives to the end of the try block and so covers both the table check and
        // the first user. It is gone before either call of dropNewSystem, also when an exception
        // leaves the block.
        const db::AdvisoryLock lock(rendszer, systemTablesLock);
        tablesOk = rendszerTablakEllenorzese(rendszer, l);
        // Counted while the lock is held. A workstation that gets the lock second finds the user
        // made by the first and adds no other.
        if (tablesOk && db::scalar(rendszer, QStringLiteral("select count(*) from FELHASZNALOK")).toInt() == 0) {
            label(l, QStringLiteral("Rendszergazda felhasználó rögzítése"));
            if (!core::ScriptFuttatas(rendszer, schema::administratorScript(), true)) {
                tablesOk = stop(QStringLiteral("A Rendszergazda felhasználó rögzítése nem sikerült!"));
            }
        }
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
        dropNewSystem();
        return StartupResult::Stop;
    }
    if (!tablesOk) {
        dropNewSystem();
        return StartupResult::Stop;
    }

    // Login.
    {
        QSqlQuery q = db::exec(rendszer,
                               QStringLiteral("select ID, FULLNAME, PASSWORD from FELHASZNALOK "
                                              "where LOGINNAME not like '%-DELETED-%' order by ID"));
        int count = 0;
        int id = 0;
        QString name;
        bool emptyPassword = false;
        while (q.next()) {
            // The loop runs through all rows because the number of users decides below. Only the
            // first row's data is kept, and it is used only when it is the sole row.
            if (++count == 1) {
                id = q.value(0).toInt();
                name = q.value(1).toString();
                emptyPassword = q.value(2).toString().isEmpty();
            }
        }
        if (count == 0) {
            stop(QStringLiteral("A program futtatásához legalább 1 felhasználó rögzítése szükséges!"));
            return StartupResult::Stop;
        }
        // A single user without a password is logged in directly. Two users, or one with a
        // password, lead to the login dialog, which must itself set FelhasznaloID and
        // FelhasznaloNev.
        if (count == 1 && emptyPassword) {
            s.FelhasznaloID = id;
            s.FelhasznaloNev = name;
        } else {
            if (!hooks.loginDialog) {
                stop(QStringLiteral("A bejelentkező ablak ebben a változatban még nem érhető el, a program leáll!"));
                return StartupResult::Stop;
            }
            if (!hooks.loginDialog(s)) {
                return StartupResult::Stop;
            }
        }
    }

    // Only valid after the login has set FelhasznaloID; it decides about the links and about
    // creating a first company.
    const bool admin = core::isAdministrator(s.FelhasznaloID);
    bool companyChoice = false;
    s.CegID = 0;

    // Companies open to the user.
    {
        // The rights table lists what is forbidden: a company is open unless a CEG_BELEPES row
        // names it for this user. A user without such rows sees all companies.
        QSqlQuery q = db::exec(rendszer,
                               QStringLiteral("select c.ID, c.CEGNEV from CEGEK c where c.ID not in "
                                              "(select j.CEGID from JOGOSULTSAGOK j where j.felhasznaloid = ? "
                                              "and j.LETILTOTTFUNKCIO = 'CEG_BELEPES') order by c.CEGNEV"),
                               {s.FelhasznaloID});
        QList<int> ids;
        while (q.next()) {
            ids << q.value(0).toInt();
        }
        // One open company is entered without asking, several bring up the choice. With none, an
        // administrator may create the first and anyone else is refused.
        if (ids.size() == 1) {
            s.CegID = ids.first();
        } else if (ids.size() > 1) {
            companyChoice = true;
            if (hooks.links) {
                // Called ahead of the dialog so the links are there while the user chooses.
                // companyChoice then keeps the later call from repeating it, so the hook runs once
                // at most per start.
                hooks.links(admin, true);
            }
            if (!hooks.companyDialog) {
                stop(QStringLiteral("A cégválasztó ablak ebben a változatban még nem érhető el, a program leáll!"));
                return StartupResult::Stop;
            }
            if (!hooks.companyDialog(s)) {
                return StartupResult::Stop;
            }
        } else if (!admin) {
            stop(QStringLiteral("Nincs jogosultsága belépni a programba!"));
            return StartupResult::Stop;
        } else {
            label(l, QStringLiteral("Első cég létrehozása"));
            if (!hooks.firstCompanyEditor) {
                stop(QStringLiteral("A cégek rögzítése ebben a változatban még nem érhető el, a program leáll!"));
                return StartupResult::Stop;
            }
            const int id = hooks.firstCompanyEditor(s);
            // Zero or a negative id means that no company was made, and without one the program
            // cannot go on.
            if (id <= 0) {
                return StartupResult::Stop;
            }
            s.CegID = id;
        }
    }
    if (hooks.links && !companyChoice) {
        hooks.links(admin, false);
    }

    label(l, QStringLiteral("Céges adatbázis ellenőrzése"));
    // Unlike the picture, link and update hooks, which are skipped when absent, this one is
    // required.
    if (!hooks.companyEntry) {
        stop(QStringLiteral("A cégbe való belépés ebben a változatban még nem érhető el, a program leáll!"));
        return StartupResult::Stop;
    }
    if (!hooks.companyEntry(s)) {
        return StartupResult::Stop;
    }

    // The update check runs at most once a calendar day; the day is stored before it.
    const bool automatic =
        common::RegBeallitasOlvas(
            true, QStringLiteral("Beállítások"), QStringLiteral("Frissítések keresése"), QStringLiteral("1"))
        == u"1";
    const bool sysmsg = common::RegBeallitasOlvas(true,
                                                  QStringLiteral("Rendszeruzenet"),
                                                  QStringLiteral("Rendszeruzenetek engedelyezese"),
                                                  QStringLiteral("1"))
                        == u"1";
    const int today = common::NapSzam(QDate::currentDate());
    // Either switch is enough for the check to run; the hook receives both and can tell them
    // apart.
    if ((automatic || sysmsg)
        && FrissitesEsedekes(today,
                             common::RegBeallitasOlvas(true,
                                                       QStringLiteral("Beállítások"),
                                                       QStringLiteral("LastTryConnectToKalvorinta"),
                                                       QStringLiteral("0")))) {
        // Written before the attempt, so a check that fails or hangs is not tried again at each
        // start of the same day. The day is used up even when no hook is installed.
        common::RegBeallitasIr(
            true, QStringLiteral("Beállítások"), QStringLiteral("LastTryConnectToKalvorinta"), QString::number(today));
        if (hooks.updateCheck) {
            label(l, QStringLiteral("Kapcsolódás (") + core::GyartoWebhely() + QStringLiteral(")"));
            hooks.updateCheck(s, automatic, sysmsg);
        }
    }
    return StartupResult::Ok;
}

} // namespace core
