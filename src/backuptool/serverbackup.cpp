/*
 * Reads the switches into a Parameterek and runs the backup job with them. Job::run takes the
 * product table row by row; a row reads its settings, builds a session, checks that it runs on the
 * database server, connects, and then saves the system database and the companies one after the
 * other. Problems go through Job::log, which counts failures, and that count alone decides the
 * result of run. A failed company does not hold up the next one, while a refused password file
 * ends the whole run. File naming, pruning and the backup itself come from the core functions the
 * main program uses too.
 */
#include "serverbackup.h"

#include "automatamentes.h"
#include "backup.h"
#include "backuppaths.h"
#include "common/dates.h"
#include "common/settings.h"
#include "connections.h"
#include "dbcreate.h"
#include "leftovers.h"
#include "session.h"
#include "startup.h"
#include "versioninfo/versioninfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextStream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace backuptool {

namespace {

const QString Beallitasok = QStringLiteral("Beállítások");

// The same flag and section as setting() in automatamentes.cpp, so that the mode, folder and kept
// count have the same names here as in the main program. A change on one side must be made on the
// other.
QString userSetting(const QString& name, const QString& defaultValue)
{
    return common::RegBeallitasOlvas(true, Beallitasok, name, defaultValue);
}

// The connection data and the program folder are read through here, without a section; the backup
// preferences go through userSetting.
QString machineSetting(const QString& name, const QString& defaultValue)
{
    return common::RegBeallitasOlvas(false, QString(), name, defaultValue);
}

// The password of a file that only its owner may read: the first line of a regular file
// that nobody else may read or write. Anything else is refused with its reason, and before
// it is read: a FIFO or a device opens without waiting and is refused by what it is.
std::optional<QString> passwordFromFile(const QString& path, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the open password file from child programs, and O_NOCTTY keeps a terminal
    // given as the path from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *reason = QStringLiteral("nem olvasható");
        return std::nullopt;
    }
    // Closes the descriptor on each of the returns below, the refusals included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st
    {};
    // The open descriptor is asked and not the path, so the file that is checked is the file that
    // is read, even if the path is replaced in between.
    if (::fstat(fd, &st) != 0) {
        *reason = QStringLiteral("nem olvasható");
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = QStringLiteral("nem közönséges fájl");
        return std::nullopt;
    }
    // One group or other bit is enough to refuse. Mode 0600 gives 0 under the mask and passes;
    // 0640 leaves 0040 and is refused.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *reason = QStringLiteral("a tulajdonosán kívül más is olvashatja vagy írhatja");
        return std::nullopt;
    }
    // A regular file reads without blocking; only its first line counts.
    QByteArray bytes;
    char buf[512];
    // Ends at the first line break, at the end of the file, or once 4096 bytes are in. The last
    // read can go past that limit by less than one buffer, so memory stays bounded whatever the
    // size of the file.
    while (bytes.size() < 4096 && !bytes.contains('\n')) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt the read before any byte arrives; that is no error, and the read
        // is repeated.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *reason = QStringLiteral("nem olvasható");
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buf, n);
    }
    // Cut as bytes first and decoded after, so bytes beyond the first line never reach the
    // decoder. A file without a line break counts as one line.
    QString line = QString::fromUtf8(bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n')));
    // A file with CR LF line ends would otherwise add a CR to the password. Spaces are left as
    // they are, since they may belong to it.
    while (line.endsWith(u'\r')) {
        line.chop(1);
    }
    return line;
}

// A connection of the job, removed when it goes out of scope.
class Connection
{
public:
    // The name must not be in use by another connection of the process. A failed open does not
    // throw; the caller asks ok() before it uses db().
    Connection(const QString& name, const db::ConnectionParams& p)
        : m_name(name)
    {
        m_ok = db::openConnection(name, p);
    }
    ~Connection() { db::removeConnection(m_name); }
    bool ok() const { return m_ok; }
    // The handle is looked up by name on each call. It must not be kept beyond the life of this
    // object, as Qt expects no handle in use when a connection is removed.
    QSqlDatabase db() const { return db::connection(m_name); }

private:
    QString m_name;
    bool m_ok = false;
};

} // namespace

// Built at the first call and shared afterwards. The fields of Termek are all strings, so the
// compiler does not notice two values in the wrong order: keep to the order of the declaration.
const QList<Termek>& termekTabla()
{
    static const QList<Termek> table{
        {QStringLiteral("Stelvarodnik"),
         QStringLiteral("kv_qv"),
         QStringLiteral("stelvarodnik"),
         QStringLiteral("QV"),
         QStringLiteral("Stelvarodnik")},
    };
    return table;
}

// A switch repeated later in the list overwrites the earlier one, and their order does not matter
// otherwise.
Parameterek parseArguments(const QStringList& arguments)
{
    Parameterek p;
    for (const QString& a : arguments) {
        // Names are compared in the upper-cased copy while values are cut from the original text.
        // "-sqluser:Kata:x" has its first colon at 8, so the name is "-SQLUSER" and the value
        // "Kata:x".
        const QString u = a.toUpper();
        const qsizetype colon = a.indexOf(u':');
        const QString name = colon < 0 ? QString() : u.left(colon);
        const QString value = colon < 0 ? QString() : a.mid(colon + 1);
        if (u == QLatin1String("-START")) {
            p.start = true;
        } else if (u == QLatin1String("-SKIP")) {
            p.skip = true;
        } else if (u == QLatin1String("-ERRORLOG")) {
            p.errorLog = true;
        } else if (name == QLatin1String("-SQLUSER")) {
            p.sqlUser = value;
        } else if (name == QLatin1String("-SQLPASS")) {
            // Recorded apart from the value, so that the warning about the process list also comes
            // when the switch is given with nothing after the colon.
            p.sqlPass = value;
            p.sqlPassGiven = true;
        } else if (name == QLatin1String("-SQLPASSFILE")) {
            p.sqlPassFile = value;
        }
    }
    return p;
}

QString usageText()
{
    return QStringLiteral(
        "Ezt az alkalmazást csak olyan kiszolgálógépen szükséges futtatni, ahol hálózatosan használják a programot és "
        "a kiszolgálógépen nem lépnek be a programba, így nem készülnek automatikus biztonsági mentések!\n\n"
        "Ez az alkalmazás csak paraméterezéssel futtatható! Lehetséges paraméterek:\n\n"
        "-START (adatbázis mentés indítása)\n"
        "-SKIP (szerver/munkaállomás detektálás kihagyása)\n"
        "-ERRORLOG (hibanaplófájl készítése)\n"
        "-SQLUSER: (csak akkor szükséges megadni, ha eltér a gyári értéktől és a rendszerbeállításokból nem "
        "kiolvasható)\n"
        "-SQLPASS: (csak akkor szükséges megadni, ha eltér a gyári értéktől és a rendszerbeállításokból nem "
        "kiolvasható)\n"
        "-SQLPASSFILE: (a jelszót tartalmazó, csak a tulajdonosa által olvasható fájl; a -SQLPASS: helyett, mert "
        "azt a folyamatlistában mások is láthatják)\n\n"
        "A mentés helye, gyakorisága és megtartandó mentések száma a KALVORINTA programon belül a Kezelési "
        "beállításoknál adható meg a kiszolgálógépen!");
}

Job::Job(const Parameterek& p)
    : m_p(p)
{}

// The line always goes to stderr and is kept in m_log under -ERRORLOG alone. Notices pass false
// for failure and leave the exit code untouched.
void Job::log(const Termek& t, const QString& message, bool failure)
{
    if (failure) {
        ++m_failures;
    }
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd. H:mm:ss")) + u' '
                         + t.displayName + QStringLiteral(": ") + message;
    // Also without -ERRORLOG the run's output tells what went wrong.
    QTextStream(stderr) << line << Qt::endl;
    if (m_p.errorLog) {
        m_log << line;
    }
}

bool Job::run()
{
    for (const Termek& t : termekTabla()) {
        row(t);
        // Set by a refusal that would hold for the remaining rows too, so they are not tried.
        if (m_stopped) {
            break;
        }
    }
    return m_failures == 0;
}

// Backs up one product. The steps build on each other: settings, session, server check, folder,
// program version, connections, company list, then the backups. A return before the backups leaves
// the existing files alone.
void Job::row(const Termek& t)
{
    const QString programFolder = machineSetting(QStringLiteral("Program útvonala"), QString());
    // Without a program folder the product is not installed here, which is no failure.
    if (programFolder.trimmed().isEmpty()) {
        return;
    }
    const QString modeText = userSetting(QStringLiteral("Automatamentés programból"), QStringLiteral("1"));
    const int mode = core::egeszBeallitas(modeText, 1);
    // Parsing twice with different defaults shows whether the text was a number. "abc" gives 1 and
    // -1, which differ, so the notice is logged; "2" gives 2 both times. Even "-1" counts as a
    // number, as both calls return it.
    if (core::egeszBeallitas(modeText, -1) != mode) {
        log(t,
            QStringLiteral("Az \"Automatamentés programból\" beállítás értéke (") + modeText
                + QStringLiteral(") nem egész szám, helyette az alapértelmezés (1) érvényes!"),
            false);
    }
    if (mode == 0) {
        return;
    }
    // Tests name a system database of their own; the program's is prefix + "_rendszer".
    const QString envSystem = qEnvironmentVariable("STELVARODNIK_RENDSZER_DB");
    const QString rendszerNev = envSystem.isEmpty() ? t.prefix + QStringLiteral("_rendszer") : envSystem;

    Session s;
    s.GepNev = QSysInfo::machineHostName().toUpper();
    // The stored setting is asked for first; the name from -SQLUSER, or "sa" when that is blank,
    // is passed as its default.
    s.SqlFelhasznalo =
        machineSetting(QStringLiteral("SQLUSER"), m_p.sqlUser.trimmed().isEmpty() ? QStringLiteral("sa") : m_p.sqlUser);
    QString password = m_p.sqlPass;
    if (m_p.sqlPassGiven) {
        log(t,
            QStringLiteral("Figyelem: a -SQLPASS: kapcsolóval megadott jelszót a folyamatlistában mások is láthatják, "
                           "használja helyette a -SQLPASSFILE: kapcsolót!"),
            false);
    }
    if (!m_p.sqlPassFile.isEmpty()) {
        // A file given and refused ends the run: it must not go on with another password.
        QString reason;
        const std::optional<QString> fromFile = passwordFromFile(m_p.sqlPassFile, &reason);
        if (!fromFile) {
            log(t,
                QStringLiteral("A jelszófájl (") + m_p.sqlPassFile + QStringLiteral(") ") + reason
                    + QStringLiteral(", ezért a mentés nem indult el!"));
            // Besides counting as a failure, this makes run() leave its loop.
            m_stopped = true;
            return;
        }
        password = *fromFile;
    }
    if (password.trimmed().isEmpty()) {
        const bool tartalek = machineSetting(QStringLiteral("OLDSQLPASS"), QString()).trimmed() == u"1";
        password = tartalek ? core::TartalekJelszo() : core::AlapJelszo();
    }
    s.SqlJelszo = common::RegTitokOlvas(false, QString(), QStringLiteral("SQLPASS"), password);
    s.Adatforras = machineSetting(QStringLiteral("Adatforrás"), QString()).toUpper();
    s.SqlGyokerTanusitvany = machineSetting(core::GyokerTanusitvanyBeallitas, QString()).trimmed();
    // Has to stand between the two neighbours: it needs the data source set just above, and the
    // check below reads SzerverGep, which no other line here fills.
    core::AdatforrasLevezetes(s);
    // On a workstation the row ends here and counts as a failure. -SKIP passes over the comparison
    // for a server whose name differs from its data source.
    if (!core::KiszolgaloGepen(s.GepNev, s.SzerverGep) && !m_p.skip) {
        log(t,
            QStringLiteral("Az adatforrás (") + s.Adatforras
                + QStringLiteral(") kiszolgálója nem ez a gép, ezért a mentés kimaradt!"));
        return;
    }
    core::SzerverCimBeallitas(s);

    const QString folderSetting = userSetting(QStringLiteral("Automatamentés útvonal"), QString());
    const QString keptText = userSetting(QStringLiteral("Automatamentés max fájlok"), QStringLiteral("5"));
    const int kept = core::egeszBeallitas(keptText, 5);
    // The same double parsing as for the mode, here with 5 and -1.
    if (core::egeszBeallitas(keptText, -1) != kept) {
        log(t,
            QStringLiteral("Az \"Automatamentés max fájlok\" beállítás értéke (") + keptText
                + QStringLiteral(") nem egész szám, helyette az alapértelmezés (5) érvényes!"),
            false);
    }
    const QString folder = core::automatamentesMappa(folderSetting);
    // An empty result means there is no usable folder. The message names the default path when the
    // setting is blank, so that the user sees which folder was meant.
    if (folder.isEmpty()) {
        log(t,
            QStringLiteral("A mentés helyeként megadott mappa (")
                + (folderSetting.trimmed().isEmpty() ? core::automatamentesAlapUtvonal() : folderSetting)
                + QStringLiteral(") nem létezik!"));
        return;
    }
    const QString programPath = QDir(programFolder).filePath(t.programFile);
    TGetVersionInfoFromFile versionInfo;
    versionInfo.setFileName(programPath);
    core::MentesProgram program;
    program.tipus = t.programType;
    program.neve = QStringLiteral("KALVORINTA ") + t.displayName;
    program.verzio = versionInfo.VersionStringOlvas(QStringLiteral("FileVersion"));
    // The version goes into the information file, and a restore compares it with the running
    // program to refuse backups of a newer one. Without a version that check would have nothing to
    // go by, so no backup is made.
    if (program.verzio.trimmed().isEmpty()) {
        log(t,
            QStringLiteral("A program (") + programPath
                + QStringLiteral(") verziószámának megállapítása nem sikerült!"));
        return;
    }

    const db::ConnectionParams server = TDataModule1::paramsFor(s, QStringLiteral("postgres"), s.SqlJelszo);
    auto noConnection = [&](const QString& database) {
        log(t,
            QStringLiteral("Nem sikerült a kapcsolódás az SQL szerverhez (kiszolgáló: ") + s.Adatforras
                + QStringLiteral(" adatbázis: ") + database + QStringLiteral(")!"));
    };
    Connection szerver(QStringLiteral("kvserverbackup_szerver"), server);
    if (!szerver.ok()) {
        noConnection(QStringLiteral("postgres"));
        return;
    }
    // What a backup, restore or take-over that was killed left on the server goes first.
    core::dropLeftoverWorkDatabases(szerver.db());
    Connection rendszer(QStringLiteral("kvserverbackup_rendszer"),
                        TDataModule1::paramsFor(s, rendszerNev, s.SqlJelszo));
    if (!rendszer.ok()) {
        noConnection(rendszerNev);
        return;
    }
    QList<core::MentendoCeg> cegek;
    try {
        cegek = core::mentendoCegek(rendszer.db());
    } catch (const db::DbError&) {
        log(t, QStringLiteral("Nem találhatók cégek a rendszerben!"));
        return;
    }
    if (cegek.isEmpty()) {
        return;
    }
    const QDate today = QDate::currentDate();
    const QString stamp = common::DatumBelyeg(today);
    // Worked out once from the full list, because a name shared by two companies gets its id
    // added. The list in the system backup and the company files below must use the same parts.
    const QHash<int, QString> reszek = core::cegFajlnevReszek(cegek);

    core::MentesFeladat system;
    system.rendszer = true;
    system.adatbazis = rendszerNev;
    system.fajl = core::automataMentesFajl(folder, t.prefix, QStringLiteral("rendszer"), today, QStringLiteral(".grs"));
    for (const core::MentendoCeg& c : cegek) {
        // The names are listed before the files exist. They go without a folder, as a restore
        // looks for them beside the system file, so the set can be moved as a whole.
        system.fajlok << QFileInfo(core::automataMentesFajl(
                                       folder, t.prefix, reszek.value(c.id), today, QStringLiteral(".grm")))
                             .fileName();
    }
    // A file with today's date means the day's backup is done. Mode 2 makes it again on every run.
    if (!QFileInfo::exists(system.fajl) || mode == 2) {
        const core::MentesEredmeny r = core::egyAdatbazisMentese(server, rendszer.db(), program, system, false);
        // Old backups are deleted after a successful new one, so a run of failures does not eat up
        // the good ones.
        if (r.ok) {
            core::RegiMentesekTorlese(
                folder, t.prefix, QStringLiteral("rendszer"), QStringLiteral(".grs"), today, kept);
        } else {
            log(t, r.hiba);
        }
    }
    for (const core::MentendoCeg& c : cegek) {
        core::MentesFeladat f;
        f.ceg = c;
        f.adatbazis = c.adatbazis;
        f.fajl = core::automataMentesFajl(folder, t.prefix, reszek.value(c.id), today, QStringLiteral(".grm"));
        if (QFileInfo::exists(f.fajl) && mode != 2) {
            continue;
        }
        const core::MentesEredmeny r = core::egyAdatbazisMentese(server, rendszer.db(), program, f, false);
        if (!r.ok) {
            log(t, r.hiba);
            // The failure is logged and counted, and the next company still gets its backup.
            continue;
        }
        // The backup file is good here; it was its time that could not be stored. This counts as a
        // failure, yet the pruning below still runs.
        if (!r.utolagosHiba.isEmpty()) {
            log(t, r.utolagosHiba);
        }
        core::RegiMentesekTorlese(folder, t.prefix, reszek.value(c.id), QStringLiteral(".grm"), today, kept);
    }
}

void Job::writeErrorLog(const QDateTime& now) const
{
    // Without -ERRORLOG, or with nothing to report, no file is made.
    if (m_log.isEmpty()) {
        return;
    }
    QFile f(QStringLiteral("kvserverbackup_errorlog_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss"))
            + QStringLiteral(".txt"));
    // Given up quietly if the working folder cannot be written: log() has already sent the same
    // lines to stderr.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    for (const QString& line : m_log) {
        f.write(line.toUtf8() + "\r\n");
    }
}

} // namespace backuptool
