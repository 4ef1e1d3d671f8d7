/*
 * Saves databases into backup files with an information file beside each, and restores them. A
 * backup goes through egyAdatbazisMentese, which AdatbazisMentes and TeljesRendszerMentes wrap
 * with the session's data and message boxes. A restore first passes VisszatoltesEllenorzes, which
 * checks the information file against the program, and then visszatoltesKeszlet, which fills new
 * databases under work names and swaps them in by renaming once all are ready. Until that swap the
 * databases in use stay as they are. The texts written into the information file on one side are
 * the ones the other side looks for.
 */
#include "backup.h"

#include "common/text.h"
#include "connections.h"
#include "leftovers.h"
#include "session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <vector>

namespace core {

namespace {

// Section names of the information file, shared by the writing and the reading side. With other
// names here, backups already made would be refused on restore as having no valid information
// file.
const QString Info = QStringLiteral("Mentés információ");
const QString Cegek = QStringLiteral("Cégek");
const QString SqlVersion = QStringLiteral("SQL Version");

platform::MessageService& msg()
{
    return platform::messages();
}

QString griHibaUzenet(const QString& gri, bool interactive)
{
    QString t =
        QStringLiteral("Hiba történt a mentés információs fájl (") + gri + QStringLiteral(") létrehozása közben!");
    // The hint to check the folder's rights is for a user at the screen; the unattended caller
    // gets the bare sentence.
    if (interactive) {
        t += QStringLiteral("\rEllenőrizze, hogy valóban van-e írási jogosultsága a megadott könyvtárban!");
    }
    return t;
}

// f.rendszer, and for a company f.ceg, must be filled before the call, as they choose the wording.
// The form without reasons ends up in a log line or after the caller's own sentence.
QString mentesHibaUzenet(const MentesFeladat& f, bool interactive)
{
    QString t = f.rendszer ? QStringLiteral("A rendszerállomány mentése során hiba lépett fel, a mentés nem sikerült!")
                           : QStringLiteral("A ") + f.ceg.cegnev
                                 + QStringLiteral(" adatainak mentése során hiba lépett fel, a mentés nem sikerült!");
    if (interactive) {
        t += QStringLiteral("\r\rLehetséges okok:\r- korlátozott jogosultságú rendszermappákba (pl. /usr, /opt) és más "
                            "felhasználók mappáiba nem lehet mentést készíteni");
    }
    return t;
}

// A connection of the engine's own to the maintenance database.
class ServerConnection
{
public:
    // The object's address makes the connection name, so two of them alive at once do not share a
    // connection. The database given is replaced by "postgres", because PostgreSQL refuses to
    // rename or drop the database a session is connected to.
    explicit ServerConnection(const db::ConnectionParams& server)
        : m_name(QStringLiteral("kvmentes_szerver_") + QString::number(quintptr(this), 16))
    {
        db::ConnectionParams p = server;
        p.database = QStringLiteral("postgres");
        m_ok = db::openConnection(m_name, p);
    }
    ~ServerConnection() { db::removeConnection(m_name); }
    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return db::connection(m_name); }

private:
    QString m_name;
    bool m_ok = false;
};

// Ends the other sessions of a database and waits (a bounded while) until they are gone,
// since a rename refuses a database somebody is still in.
void endSessions(const QSqlDatabase& srv, const QString& database)
{
    db::AdatbazisKapcsolatokBontasa(srv, database);
    // At most 100 rounds of 50 ms, so about 5 seconds. If a session is still there after that, the
    // function returns all the same, and the rename that follows reports the error.
    for (int i = 0; i < 100; ++i) {
        const int left = db::scalar(srv,
                                    QStringLiteral("select count(*) from pg_stat_activity where datname = ? "
                                                   "and pid <> pg_backend_pid()"),
                                    {database})
                             .toInt();
        if (left == 0) {
            return;
        }
        QThread::msleep(50);
    }
}

// Tells by its tables whether a restored database is of the expected kind, since a backup file can
// hold anything whatever its information file says. It connects to the new database itself under a
// fixed name, so two checks must not run at the same time.
bool kindCheck(const db::ConnectionParams& server, const QString& database, bool rendszer)
{
    const QString name = QStringLiteral("kvmentes_ellenorzes");
    db::ConnectionParams p = server;
    p.database = database;
    bool ok = false;
    if (db::openConnection(name, p)) {
        try {
            // The handle lives inside the try block, so it is gone before removeConnection below.
            const QSqlDatabase c = db::connection(name);
            if (rendszer) {
                // to_regclass gives null for a missing table where a direct select would raise an
                // error.
                ok =
                    db::scalar(c,
                               QStringLiteral("select to_regclass('cegek') is not null and to_regclass('felhasznalok') "
                                              "is not null and to_regclass('jogosultsagok') is not null"))
                        .toBool();
            } else {
                // A company database needs the two tables and a 'Build' row as well. The count
                // runs only when the first query was true, so it never meets a missing table.
                ok = db::scalar(c,
                                QStringLiteral("select to_regclass('beallitasok') is not null and "
                                               "to_regclass('konyveles') is not null"))
                         .toBool()
                     && db::scalar(c, QStringLiteral("select count(*) from beallitasok where cim = 'Build'")).toInt()
                            > 0;
            }
        } catch (const db::DbError&) {
            ok = false;
        }
    }
    // The check must leave no session behind: the database is renamed or dropped next, and
    // PostgreSQL refuses both while somebody is connected.
    db::removeConnection(name);
    return ok;
}

// Gives the version line of the list of possible reasons. If either version is missing or not a
// number, the general sentence is used, because this reason cannot be ruled out.
QString verzioSor(const QString& mentett, const QString& jelenlegi)
{
    const QString alap = QStringLiteral("- a mentésállomány SQL verziója újabb, mint a jelenleg használt SQL szerver "
                                        "verziója");
    if (mentett.trimmed().isEmpty() || jelenlegi.isEmpty()) {
        return alap;
    }
    bool ok1 = false;
    bool ok2 = false;
    const qint64 m = mentett.trimmed().toLongLong(&ok1);
    const qint64 j = jelenlegi.toLongLong(&ok2);
    if (!ok1 || !ok2) {
        return alap;
    }
    // A saved 160002 against a running 150006 names both numbers. With equal versions or a newer
    // server the result is empty, and the message leaves this reason out.
    if (j < m) {
        return QStringLiteral("- a mentésállomány SQL verziója újabb (") + mentett.trimmed()
               + QStringLiteral("), mint a jelenleg használt SQL szerver verziója (") + jelenlegi + u')';
    }
    return QString();
}

QString visszatoltesHibaUzenet(const QString& fajl, const QString& versionLine)
{
    return QStringLiteral("A fájl (") + fajl
           + QStringLiteral(") visszatöltése során hiba lépett fel!\r\rLehetséges okok:\r- más felhasználó is "
                            "használja a felülírni kívánt adatbázist\r- a mentésállomány megsérült\r")
           + versionLine;
}

// Names from the information file are joined to the folder of the system backup. One such as
// "../x.grm" would lead out of that folder, so any separator, "." or ".." and an embedded null
// character are refused.
bool plainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".")
           && name != QLatin1String("..") && !name.contains(QChar(0));
}

} // namespace

// A csakId above 0 asks for one company, which may give an empty list; 0 or less asks for all.
// Query errors come out as db::DbError for the caller to catch.
QList<MentendoCeg> mentendoCegek(const QSqlDatabase& sys, int csakId)
{
    QList<MentendoCeg> out;
    QSqlQuery q = csakId > 0
                      ? db::exec(sys, QStringLiteral("select id, cegnev, adatbazis from cegek where id = ?"), {csakId})
                      : db::exec(sys, QStringLiteral("select id, cegnev, adatbazis from cegek order by cegnev, id"));
    while (q.next()) {
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    }
    return out;
}

// Gives each company id the part of the file name that stands for it. Companies "Alfa" (id 3) and
// "ALFA" (id 7) both count under "alfa", so they become "Alfa_3" and "ALFA_7"; a name that occurs
// once stays without a number.
QHash<int, QString> cegFajlnevReszek(const QList<MentendoCeg>& cegek)
{
    QHash<int, QString> reszek;
    QHash<QString, int> hanyszor;
    for (const MentendoCeg& c : cegek) {
        // The cut to 50 characters comes before the counting, so two long names that differ only
        // later are also seen as the same and get their ids.
        const QString r = common::FajlnevTisztitas(c.cegnev.left(50));
        reszek.insert(c.id, r);
        // Counted in lower case, since a file system that ignores case would let one company's
        // backup overwrite the other's.
        hanyszor[r.toLower()] += 1;
    }
    for (const MentendoCeg& c : cegek) {
        if (hanyszor.value(reszek.value(c.id).toLower()) > 1) {
            reszek[c.id] += u'_' + QString::number(c.id);
        }
    }
    return reszek;
}

// "Alfa" with the suffix "_1" gives "mentés_kv_qv_Alfa_1.grm". Both the list in the system backup
// and the files themselves are named here, so a restore finds what the list promises.
QString rendszerMentesCegFajl(const QString& cegnevResz, const QString& CegFajlUtotag)
{
    return QStringLiteral("mentés_kv_qv_") + cegnevResz + CegFajlUtotag + QStringLiteral(".grm");
}

// Writes one database and its information file and returns the outcome without showing anything.
// server says where to connect, while sys is the open system database, used for the server version
// and for the company's row. interactive changes only the wording of the errors.
MentesEredmeny egyAdatbazisMentese(const db::ConnectionParams& server,
                                   const QSqlDatabase& sys,
                                   const MentesProgram& program,
                                   const MentesFeladat& f,
                                   bool interactive)
{
    MentesEredmeny r;
    const QString gri = informaciosFajlNev(f.fajl);

    GriFajl info;
    info.set(Info, QStringLiteral("Program típus"), program.tipus);
    info.set(Info, QStringLiteral("Program neve"), program.neve);
    info.set(Info, QStringLiteral("Program verzió"), program.verzio);
    if (f.rendszer) {
        // This mark or the company name tells the two kinds apart; a later restore compares the
        // name with the company the user picked.
        info.set(Info, QStringLiteral("Rendszeradatbázis"), QStringLiteral("1"));
    } else {
        info.set(Info, QStringLiteral("Mentett cég neve"), f.ceg.cegnev);
    }
    info.set(Info, QStringLiteral("Adatbázis eredeti neve"), f.adatbazis);
    info.set(Info,
             QStringLiteral("Mentés dátuma"),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd. H:mm:ss")));
    if (f.rendszer) {
        for (int i = 0; i < f.fajlok.size(); ++i) {
            // The keys count from 1: Fajl1, Fajl2 and so on. The restore takes what follows the
            // equals sign.
            info.set(Cegek, QStringLiteral("Fajl") + QString::number(i + 1), f.fajlok[i]);
        }
        info.set(Info, QStringLiteral("Cégek száma"), QString::number(f.fajlok.size()));
    }
    const QString version = szerverVerzio(sys);
    info.set(SqlVersion, QStringLiteral("Master db version"), version);
    info.set(SqlVersion, QStringLiteral("DB version"), version);

    // The information file is prepared beside its final place and renamed there only
    // after the backup file: a failed backup leaves neither a new nor a half-written pair.
    // Its work folder is the program's, so that what a killed backup left is recognised.
    const QFileInfo griInfo(gri);
    const WorkFolder griWork(griInfo.absolutePath(), BackupWork);
    const QString griUj = griWork.filePath(griInfo.fileName());
    // Checked before the database is touched: where the small information file cannot be written,
    // the long backup is not started.
    if (!griWork.isValid() || !info.write(griUj)) {
        QFile::remove(griUj);
        r.hiba = griHibaUzenet(gri, interactive);
        return r;
    }
    QString reason;
    if (!BackupParancs(server, f.adatbazis, f.fajl, &reason)) {
        QFile::remove(griUj);
        // The technical reason goes to the program's log output; the user gets the general
        // message.
        qWarning("backup of %s failed: %s", qPrintable(f.adatbazis), qPrintable(reason));
        r.hiba = mentesHibaUzenet(f, interactive);
        return r;
    }
    // std::rename replaces an information file that is already there, which QFile::rename would
    // refuse. Repeating a backup under the same name depends on it. The work folder lies in the
    // same folder as the target, so the move stays within one file system.
    if (std::rename(QFile::encodeName(griUj).constData(), QFile::encodeName(gri).constData()) != 0) {
        QFile::remove(griUj);
        r.hiba = griHibaUzenet(gri, interactive);
        return r;
    }
    r.ok = true;
    // From here the backup counts as made. A failed update is reported apart in utolagosHiba and
    // does not take ok back.
    if (!f.rendszer) {
        try {
            // The time is the server's, in whole seconds. mentesEmlekezteto reads this column to
            // decide whether a backup is overdue.
            db::exec(sys,
                     QStringLiteral("update cegek set buildno = buildno + 1, utolsomentes = localtimestamp(0) "
                                    "where id = ?"),
                     {f.ceg.id});
        } catch (const db::DbError&) {
            r.utolagosHiba = QStringLiteral("A mentés időpontjának elmentése nem sikerült!");
        }
    }
    return r;
}

// Builds the task from the session and the system database and hands it to egyAdatbazisMentese.
// For a system backup cegId is not used and the expected company file names are listed; for a
// company backup CegFajlUtotag is not used. With silent set no box appears and the reason is
// returned through hiba, which may be null.
bool AdatbazisMentes(const Session& s,
                     const QSqlDatabase& sys,
                     const QString& FajlNev,
                     bool Rendszer,
                     const QString& CegFajlUtotag,
                     int cegId,
                     bool silent,
                     QString* hiba)
{
    MentesFeladat f;
    f.fajl = FajlNev;
    f.rendszer = Rendszer;
    try {
        if (Rendszer) {
            f.adatbazis = RendszerAdatbazisNev();
            const QList<MentendoCeg> cegek = mentendoCegek(sys);
            const QHash<int, QString> reszek = cegFajlnevReszek(cegek);
            for (const MentendoCeg& c : cegek) {
                // Only names are collected here; the company files are made by
                // TeljesRendszerMentes afterwards.
                f.fajlok << rendszerMentesCegFajl(reszek.value(c.id), CegFajlUtotag);
            }
        } else {
            const QList<MentendoCeg> cegek = mentendoCegek(sys, cegId);
            if (cegek.isEmpty()) {
                if (hiba) {
                    *hiba = mentesHibaUzenet(f, false);
                }
                return false;
            }
            f.ceg = cegek.first();
            f.adatbazis = f.ceg.adatbazis;
        }
    } catch (const db::DbError&) {
        if (!silent) {
            msg().warning(mentesHibaUzenet(f, true));
        }
        if (hiba) {
            *hiba = mentesHibaUzenet(f, false);
        }
        return false;
    }
    MentesProgram program;
    // Only the version is filled in; type and name keep the defaults of MentesProgram, while the
    // server tool sets all three itself.
    program.verzio = s.ProgramVerzio;
    dropLeftoverWorkDatabasesLater(TDataModule1::paramsFor(s, QString(), s.SqlJelszo));
    const MentesEredmeny r =
        egyAdatbazisMentese(TDataModule1::paramsFor(s, QString(), s.SqlJelszo), sys, program, f, !silent);
    if (hiba) {
        *hiba = r.hiba;
    }
    if (!silent) {
        if (!r.hiba.isEmpty()) {
            msg().warning(r.hiba);
        }
        // Shown even though the backup succeeded, so the user can see this box and still get true
        // as the result.
        if (!r.utolagosHiba.isEmpty()) {
            msg().warning(r.utolagosHiba);
        }
    }
    return r.ok;
}

// Saves the system database first and then the companies in name order, and stops at the first
// failure; files made until then stay. A false result with *rendszerKesz true therefore means that
// the system file is there but the set of companies is not complete.
bool TeljesRendszerMentes(const Session& s,
                          const QSqlDatabase& sys,
                          const QString& FajlNev,
                          const QString& CegFajlUtotag,
                          const std::function<void(int done, int count)>& progress,
                          bool* rendszerKesz)
{
    if (rendszerKesz) {
        *rendszerKesz = false;
    }
    QList<MentendoCeg> cegek;
    try {
        cegek = mentendoCegek(sys);
    } catch (const db::DbError&) {
        return false;
    }
    // The names are fixed before the system file lists them, so list and files agree.
    const QHash<int, QString> reszek = cegFajlnevReszek(cegek);
    if (!AdatbazisMentes(s, sys, FajlNev, true, CegFajlUtotag, 0, false)) {
        return false;
    }
    if (rendszerKesz) {
        *rendszerKesz = true;
    }
    // Names are added to this text directly, so FajlUtvonal has to keep the closing separator.
    const QString folder = common::FajlUtvonal(FajlNev);
    for (int i = 0; i < cegek.size(); ++i) {
        if (progress) {
            // Called before the company's backup and not after it: with three companies the calls
            // are (1, 3), (2, 3) and (3, 3), the last while the third is still to be made.
            progress(i + 1, int(cegek.size()));
        }
        const QString fajl = folder + rendszerMentesCegFajl(reszek.value(cegek[i].id), CegFajlUtotag);
        if (!AdatbazisMentes(s, sys, fajl, false, QString(), cegek[i].id, false)) {
            return false;
        }
    }
    return true;
}

// "kv_qv_alfa12" passes; "kv_qv_" has nothing after the prefix and "kv_qv_a-b" has a character
// outside the set, so both fail. "kv_qv_rendszer" fits as well, which is why a restore also
// compares the name with the system database.
bool cegAdatbazisNev(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^kv_qv_[A-Za-z0-9]{1,15}[0-9]*$"));
    return re.match(name).hasMatch();
}

// Decides from the information file whether a backup may be restored, and into which database.
// Rendszer stands for the system file of a full set, RendszerbolCeg for a company file of that
// set; with neither, the company is the one the user picked. No database is touched, and ok is set
// at the very end, so each early return is a refusal.
VisszatoltesAdatok VisszatoltesEllenorzes(const QString& FajlNev,
                                          bool Rendszer,
                                          bool RendszerbolCeg,
                                          const QString& programVerzio,
                                          const QString& kivalasztottCegnev,
                                          const QString& kivalasztottAdatbazis)
{
    VisszatoltesAdatok out;
    out.fajl = FajlNev;
    const QString gri = informaciosFajlKeresese(FajlNev);
    std::optional<GriFajl> info;
    // A missing information file and one that cannot be read get different messages. The missing
    // one goes on as an empty GriFajl and is refused below for its blank program type.
    if (QFileInfo::exists(gri)) {
        info = GriFajl::read(gri);
        if (!info) {
            msg().warning(QStringLiteral("Hiba történt a mentés információs fájl (") + gri
                          + QStringLiteral(") beolvasása közben!\rEllenőrizze, hogy valóban van-e olvasási "
                                           "jogosultsága a megadott fájlhoz!"));
            return out;
        }
    } else {
        info = GriFajl();
    }
    // Kept for the later error message; a newer server version does not refuse the restore at this
    // point.
    out.masterVerzio = info->value(SqlVersion, QStringLiteral("Master db version"));
    const QString tipus = info->value(Info, QStringLiteral("Program típus"));
    if (tipus.trimmed().isEmpty()) {
        msg().warning(QStringLiteral("A mentésállományt kísérő GRI kiterjesztésű információs fájl hiányzik vagy "
                                     "érvénytelen!\r(")
                      + gri + u')');
        return out;
    }
    // Must match the program type that the backup writes, here and in the server tool's product
    // table.
    if (tipus != QLatin1String("QV")) {
        msg().warning(QStringLiteral("A mentésállomány (") + FajlNev
                      + QStringLiteral(") nem kompatilibis ezzel a programmal!"));
        return out;
    }
    if (common::VerzioBuildSzam(info->value(Info, QStringLiteral("Program verzió"), QStringLiteral("0.0.0.0")))
        > common::VerzioBuildSzam(programVerzio)) {
        msg().warning(QStringLiteral("A mentésállomány (") + FajlNev
                      + QStringLiteral(") nem tölthető be, mert a program egy frissebb verziójával készült!"));
        return out;
    }
    if (Rendszer || RendszerbolCeg) {
        const QString eredeti = info->value(Info, QStringLiteral("Adatbázis eredeti neve")).trimmed();
        // A name the file gives becomes a database name: only the system's own or one of
        // the program's company pattern is taken.
        const bool elfogadhato =
            Rendszer ? eredeti == RendszerAdatbazisNev()
                     : cegAdatbazisNev(eredeti) && eredeti.compare(RendszerAdatbazisNev(), Qt::CaseInsensitive) != 0;
        if (!elfogadhato) {
            msg().warning(QStringLiteral("A mentésállomány (") + FajlNev
                          + QStringLiteral(") nem tölthető be, mert az adatbázis eredeti nevét tároló bejegyzés "
                                           "hiányos!"));
            return out;
        }
        out.celAdatbazis = eredeti;
    } else {
        // The target is the database of the chosen company, whatever name the file gives. So one
        // company's backup can go into another, but only after the user agrees to the question
        // below.
        out.celAdatbazis = kivalasztottAdatbazis;
        const QString mentett = info->value(Info, QStringLiteral("Mentett cég neve"));
        if (mentett != kivalasztottCegnev) {
            if (!msg().yesNo(QStringLiteral("Figyelem"),
                             QStringLiteral("Figyelem! A mentésállomány \"") + mentett
                                 + QStringLiteral("\" adatait tartalmazza!\rBiztos folytatni kívánja az adatok "
                                                  "visszatöltését?"))) {
                // The user said no, so the refusal comes without a further message.
                return out;
            }
        }
    }
    if (Rendszer) {
        out.cegSorok = info->sectionLines(Cegek);
        // A line looks like "Fajl1=mentés_kv_qv_Alfa.grm", and the part after the equals sign is
        // tested. One bad name, or an empty list, refuses the whole set.
        const bool plain = std::all_of(out.cegSorok.begin(), out.cegSorok.end(), [](const QString& line) {
            return plainFileName(common::KarakterUtan(line, u'='));
        });
        if (out.cegSorok.isEmpty() || !plain) {
            msg().warning(QStringLiteral("A mentésállomány (") + FajlNev
                          + QStringLiteral(") nem tölthető be, mert a cégmentés fájlneveinek felsorolására "
                                           "vonatkozó bejegyzés hiányos!"));
            return out;
        }
    }
    out.ok = true;
    return out;
}

// Restores all the elements or none. First the files are checked, then each goes into a new
// database under a work name, and at the end one transaction renames the old ones aside and the
// new ones into place. A failure before that commit drops the new databases. Databases in
// visszavonando are set aside without a successor. label and beforeSwap may be empty.
bool visszatoltesKeszlet(const db::ConnectionParams& server,
                         const QList<VisszatoltesElem>& elemek,
                         const QStringList& visszavonando,
                         const std::function<void()>& beforeSwap,
                         platform::StatusLine* label)
{
    // Stands in when the caller gave no label, so the code below can set its text without asking.
    platform::NullStatusLine none;
    platform::StatusLine* l = label ? label : &none;
    // What a restore that was killed left: its unpacked archive here, its half-made
    // database on the server (dropped aside, under its lock).
    removeLeftoverWorkFolders(QDir::tempPath(), RestoreWork);
    dropLeftoverWorkDatabasesLater(server);
    // Every file first: a set with one bad member changes nothing.
    for (const VisszatoltesElem& e : elemek) {
        if (!MentesFajlEllenorzes(e.fajl)) {
            msg().warning(serultMentesUzenet(e.fajl));
            return false;
        }
    }
    ServerConnection srv(server);
    if (!srv.ok()) {
        msg().warning(visszatoltesHibaUzenet(elemek.value(0).fajl, QString()));
        return false;
    }
    const QString current = szerverVerzio(srv.db());
    // Each new database is made and filled under its lock, so that no other program takes
    // it for a leftover; the locks go when the new ones have their names or are dropped.
    QStringList created;
    std::vector<db::AdvisoryLock> locks;
    // Used on each failure after the first database is made. An error on one drop does not keep
    // the others from being dropped.
    auto dropCreated = [&] {
        for (const QString& d : created) {
            try {
                db::dropDatabase(srv.db(), d);
            } catch (const db::DbError&) {
            }
        }
    };
    for (const VisszatoltesElem& e : elemek) {
        l->setText(e.rendszer ? QStringLiteral("Rendszeradatbázis visszatöltése")
                              : QStringLiteral("Cégadatok visszatöltése..."));
        QString reason;
        bool ok = false;
        try {
            WorkDatabase uj;
            std::optional<db::AdvisoryLock> lock;
            // Tries names until one is both locked and free. The lock is taken before the
            // existence check, so no other program using these locks can claim the number in
            // between.
            for (;;) {
                uj = newWorkDatabase(e.celAdatbazis, QStringLiteral("vt"));
                lock.emplace(db::AdvisoryLock::tryLock(srv.db(), workDatabaseLock(uj.number)));
                if (lock->held() && !db::databaseExists(srv.db(), uj.name)) {
                    break;
                }
                lock.reset();
            }
            db::createDatabase(srv.db(), uj.name);
            // Noted as soon as it exists, so that a failure in any later step drops it too.
            created << uj.name;
            // Moved out of the loop's own variable, which would release the lock at the end of
            // this round, while the database must stay protected until the swap.
            locks.push_back(std::move(*lock));
            const WorkFolder work(QDir::tempPath(), RestoreWork);
            const QString archive = work.filePath(QStringLiteral("archivum"));
            // The first step that fails stops the chain. reason is filled by pgRestore or by the
            // exception's text; with the other failures it stays empty, and the log line shows
            // that.
            ok = work.isValid() && mentesKibontas(e.fajl, archive) && pgRestore(server, uj.name, archive, &reason);
        } catch (const db::DbError& err) {
            reason = err.text();
        }
        // ok can be true only if this round made its database, so created.last() is the one of
        // this element.
        if (ok && !kindCheck(server, created.last(), e.rendszer)) {
            dropCreated();
            msg().warning(QStringLiteral("A mentésállomány (") + e.fajl
                          + QStringLiteral(") nem kompatilibis ezzel a programmal!"));
            return false;
        }
        if (!ok) {
            qWarning("restore of %s failed: %s", qPrintable(e.fajl), qPrintable(reason));
            dropCreated();
            msg().warning(visszatoltesHibaUzenet(e.fajl, verzioSor(e.masterVerzio, current)));
            return false;
        }
    }

    // Runs once all the new databases are filled and checked. A restore that fails earlier never
    // gets here, so the caller can go on with what it had open.
    if (beforeSwap) {
        beforeSwap();
    }
    try {
        QStringList targets;
        for (const VisszatoltesElem& e : elemek) {
            targets << e.celAdatbazis;
            // Without this flag the users are left alone, and the rename then fails if somebody is
            // still in the database.
            if (e.masokKileptetese) {
                endSessions(srv.db(), e.celAdatbazis);
            }
        }
        for (const QString& v : visszavonando) {
            // A database that gets a successor is already in targets. Adding it twice, even in
            // another case, would try to rename it twice.
            if (!targets.contains(v, Qt::CaseInsensitive)) {
                targets << v;
                endSessions(srv.db(), v);
            }
        }
        // The replaced databases are only renamed aside and closed to connections here:
        // their drop makes the server write out everything the restore left in its memory,
        // which takes most of a restore's time, and it is done later, on a thread of its own.
        db::Transaction tx(srv.db());
        for (const QString& t : targets) {
            // A target need not exist: a company in the backup may have been deleted since. Then
            // there is nothing to set aside.
            if (db::databaseExists(srv.db(), t)) {
                const QString regi = newWorkDatabase(t, QStringLiteral("regi")).name;
                db::execText(srv.db(),
                             QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                 .arg(db::quoteIdentifier(t), db::quoteIdentifier(regi)));
                db::execText(
                    srv.db(),
                    QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(db::quoteIdentifier(regi)));
            }
        }
        // created[i] belongs to elemek[i], as each round of the loop above either added one name
        // or left the function. The old names are free by now, so this must come after the loop
        // before it.
        for (int i = 0; i < elemek.size(); ++i) {
            db::execText(srv.db(),
                         QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                             .arg(db::quoteIdentifier(created[i]), db::quoteIdentifier(elemek[i].celAdatbazis)));
        }
        tx.commit();
    } catch (const db::DbError& err) {
        qWarning("restore swap failed: %s", qPrintable(err.text()));
        // The new databases are looked for by their work names, which they have again once the
        // failed transaction is undone.
        dropCreated();
        msg().warning(visszatoltesHibaUzenet(elemek.value(0).fajl, QString()));
        return false;
    }
    // The new databases now have their final names and are no longer work databases; the call
    // below sees to the ones set aside.
    locks.clear();
    dropLeftoverWorkDatabasesLater(server);
    return true;
}

// Restores one company from its own backup file into its present database. A company that is not
// found, or a system database that cannot be read, gives false without a message.
bool CegVisszatoltes(const Session& s,
                     const QSqlDatabase& sys,
                     const QString& FajlNev,
                     int cegId,
                     const std::function<void()>& beforeSwap)
{
    QList<MentendoCeg> cegek;
    try {
        cegek = mentendoCegek(sys, cegId);
    } catch (const db::DbError&) {
    }
    if (cegek.isEmpty()) {
        return false;
    }
    const VisszatoltesAdatok v =
        VisszatoltesEllenorzes(FajlNev, false, false, s.ProgramVerzio, cegek.first().cegnev, cegek.first().adatbazis);
    if (!v.ok) {
        return false;
    }
    // Only the program's own company is taken from under its other users; another company
    // in use refuses the restore.
    const bool current = cegId == s.CegID;
    return visszatoltesKeszlet(TDataModule1::paramsFor(s, QString(), s.SqlJelszo),
                               {{FajlNev, v.celAdatbazis, false, v.masterVerzio, current}},
                               {},
                               beforeSwap,
                               nullptr);
}

// Restores a full set from the system file and the company files beside it. The information file
// of each member is checked before anything is changed, and one refusal stops it all. The system
// database is element 0, and general errors name the file of that element.
bool TeljesRendszerVisszatoltes(const Session& s,
                                const QSqlDatabase& sys,
                                const QString& FajlNev,
                                const std::function<void()>& beforeSwap,
                                platform::StatusLine* label)
{
    const VisszatoltesAdatok rendszer = VisszatoltesEllenorzes(FajlNev, true, false, s.ProgramVerzio, {}, {});
    if (!rendszer.ok) {
        return false;
    }
    QList<VisszatoltesElem> elemek{{FajlNev, rendszer.celAdatbazis, true, rendszer.masterVerzio}};
    const QString folder = common::FajlUtvonal(FajlNev);
    for (const QString& line : rendszer.cegSorok) {
        const QString fajl = folder + common::KarakterUtan(line, u'=');
        const VisszatoltesAdatok c = VisszatoltesEllenorzes(fajl, false, true, s.ProgramVerzio, {}, {});
        if (!c.ok) {
            return false;
        }
        // Two files for the same database would collide at the final rename. The comparison
        // ignores case and includes the system database already in the list.
        const bool twice = std::any_of(elemek.begin(), elemek.end(), [&](const VisszatoltesElem& e) {
            return e.celAdatbazis.compare(c.celAdatbazis, Qt::CaseInsensitive) == 0;
        });
        if (twice) {
            msg().warning(QStringLiteral("A mentésállomány (") + fajl
                          + QStringLiteral(") nem tölthető be, mert az adatbázis eredeti nevét tároló bejegyzés "
                                           "hiányos!"));
            return false;
        }
        elemek.append({fajl, c.celAdatbazis, false, c.masterVerzio});
    }
    // The companies of today. Those missing from the backup are set aside in the swap, since the
    // restored system database will not list them. If the list cannot be read it stays empty, and
    // only the databases named in the backup are replaced.
    QStringList jelenlegi;
    try {
        for (const MentendoCeg& c : mentendoCegek(sys)) {
            jelenlegi << c.adatbazis;
        }
    } catch (const db::DbError&) {
    }
    return visszatoltesKeszlet(
        TDataModule1::paramsFor(s, QString(), s.SqlJelszo), elemek, jelenlegi, beforeSwap, label);
}

} // namespace core
