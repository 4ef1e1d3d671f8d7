// Times the backup engine over a generated year (benchcompany.h) against the bare tools:
// a company backup against pg_dump -Fc alone, a company restore (check, new database,
// pg_restore, kind check, swap; the old one dropped afterwards on a thread of its own)
// against pg_restore into an empty database alone, a whole-system backup with twenty small companies besides, the
// server backup program's job over the same system, and the rights editor's load and save. Runs on a local instance of
// its own and removes it.
#include "backup.h"
#include "benchcompany.h"
#include "companies.h"
#include "connections.h"
#include "db/db.h"
#include "jogosultsagkodok.h"
#include "leftovers.h"
#include "localinstance/localinstance.h"
#include "messages/messages.h"
#include "process/process.h"
#include "serverbackup.h"
#include "session.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drops plain information and keeps every other message for the last line of the output. Questions
// get Yes, so nothing waits for a user.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind kind, const QString&, const QString& text) override
    {
        if (kind != Kind::Information) {
            warnings << text;
        }
    }
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
    QStringList warnings;
};

// Three runs give index 1, the middle one. An empty list gives 0, so a series that failed is
// printed as 0 ms.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Milliseconds of each of runs runs of op; stops at a failed run.
QList<double> time(int runs, const std::function<bool()>& op)
{
    QList<double> out;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!op()) {
            // A failure also discards the runs before it: if the third of three fails, the caller
            // gets an empty list and not two values.
            return {};
        }
        out << t.nsecsElapsed() / 1e6;
    }
    return out;
}

// Runs a PostgreSQL client program from the local instance's own folder with the connection
// options put before args. Success needs both a finished process and exit code 0.
bool bareTool(const QString& tool, const QStringList& args, const db::ConnectionParams& p)
{
    QTemporaryDir dir;
    const QString pass = dir.filePath(u"pgpass"_s);
    QFile f(pass);
    // Readable by the owner only, because libpq ignores a password file that others can read.
    if (!f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return false;
    }
    // The four stars match any host, port, database and user, so the same line serves both the
    // dump and the restore.
    f.write(("*:*:*:*:" + p.password + "\n").toUtf8());
    f.close();
    // With -w the tool never prompts for a password but fails instead; as the run has no time
    // limit, a prompt could hold it up for good.
    QStringList all{u"--host="_s + p.host, u"--port="_s + QString::number(p.port), u"--username="_s + p.user, u"-w"_s};
    all += args;
    const platform::ProcessResult r =
        platform::processRunner().runWithEnvironment(QDir(platform::LocalInstance::serverBinFolder()).filePath(tool),
                                                     all,
                                                     platform::noWaitBound,
                                                     {{u"PGPASSFILE"_s, pass}});
    return r.finished() && r.exitCode == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QuietMessages messages;
    platform::setMessageService(&messages);
    QTemporaryDir dir;
    bench::prepareEnvironment(dir.path());
    Session session;
    TDataModule1 dm;
    setSession(&session);
    setDataModule(&dm);
    if (!bench::startCompany(session, dm)) {
        out << "the program did not start\n";
        return 1;
    }
    bench::generateYear(dm.MainConnection(), out);
    const QSqlDatabase sys = dm.RendszerConnection();
    // The bare tools need the real name of the company's database, which the system database
    // holds.
    const QString adatbazis =
        db::scalar(sys, u"select adatbazis from cegek where id = ?"_s, {session.CegID}).toString();
    // Points at the postgres database, so a connection made from it does not sit in a database
    // that is dropped or replaced below. The bare tools name their own with --dbname.
    const db::ConnectionParams server = TDataModule1::paramsFor(session, u"postgres"_s, session.SqlJelszo);
    const QString folder = dir.filePath(u"mentesek"_s);
    QDir().mkpath(folder);
    out << "company database " << adatbazis << ", "
        << db::scalar(dm.MainConnection(), u"select pg_size_pretty(pg_database_size(current_database()))"_s).toString()
        << Qt::endl;

    // Each run writes the same file again, and the last dump is the input of the bare restores.
    const QString bare = folder + u"/bare.dump"_s;
    const QList<double> dumpBare = time(3, [&] {
        return bareTool(u"pg_dump"_s, {u"--format=custom"_s, u"--file="_s + bare, u"--dbname="_s + adatbazis}, server);
    });
    const QString grm = folder + u"/ceg.grm"_s;
    // Leaves ceg.grm behind, which the company restores below read.
    const QList<double> dumpOurs =
        time(3, [&] { return core::AdatbazisMentes(session, sys, grm, false, QString(), session.CegID, true); });
    out << "company backup: bare pg_dump -Fc " << median(dumpBare) << " ms, ours " << median(dumpOurs) << " ms, ratio "
        << median(dumpOurs) / median(dumpBare) << " (file " << QFileInfo(grm).size() / 1024 << " KiB)" << Qt::endl;

    db::openConnection(u"bench_szerver"_s, server);
    const QSqlDatabase maintenance = db::connection(u"bench_szerver"_s);
    // Each run of either starts on a quiet server: the bare one's empty database is made and
    // the previous one dropped before the clock starts, and ours starts after the drop of the
    // database it replaced last time, which runs on a thread of its own (timed apart).
    QList<double> restoreBare;
    for (int i = 0; i < 3; ++i) {
        try {
            db::dropDatabase(maintenance, u"bench_bare_restore"_s);
            db::createDatabase(maintenance, u"bench_bare_restore"_s);
            // Writes out the pages still dirty from the preparation, so that this disk work does
            // not fall into the timed restore.
            db::execText(maintenance, u"checkpoint"_s);
        } catch (const db::DbError&) {
            // Ends the series but keeps the runs already measured.
            break;
        }
        // One run per call, because the database must be made anew outside the clock each time. A
        // failed run adds nothing to the list.
        restoreBare += time(1, [&] {
            return bareTool(u"pg_restore"_s,
                            {u"--exit-on-error"_s,
                             u"--single-transaction"_s,
                             u"--no-owner"_s,
                             u"--no-privileges"_s,
                             u"--no-comments"_s,
                             u"--dbname=bench_bare_restore"_s,
                             bare},
                            server);
        });
    }
    db::dropDatabase(maintenance, u"bench_bare_restore"_s);
    QList<double> restoreOurs;
    QList<double> laterDrop;
    for (int i = 0; i < 3; ++i) {
        db::execText(maintenance, u"checkpoint"_s);
        restoreOurs += time(1, [&] {
            // The callback closes the program's own connection to the company, since PostgreSQL
            // will not rename or drop a database that has sessions in it. The steps after this use
            // the system connection and the session only.
            return core::CegVisszatoltes(session, sys, grm, session.CegID, [&] { db::closeConnection(dm.mainName()); });
        });
        // Waits for the replaced database to be gone, which gives the drop its own figure and lets
        // the next round start on a quiet server.
        laterDrop += time(1, [] {
            core::waitForLeftoverDrops();
            return true;
        });
    }
    out << "company restore: bare pg_restore " << median(restoreBare) << " ms, ours with check and swap "
        << median(restoreOurs) << " ms, ratio " << median(restoreOurs) / median(restoreBare)
        << " (target <= 1.2); the replaced database's drop afterwards, on its own thread: " << median(laterDrop)
        << " ms" << Qt::endl;

    // Twenty small companies besides the large one.
    QElapsedTimer made;
    made.start();
    for (int i = 1; i <= 20; ++i) {
        core::CompanyEdit e;
        e.name = u"Kis cég %1 Bt."_s.arg(i);
        // The company's record is saved first because its result carries the database name that
        // the creation on the next line needs.
        const core::CompanySaveResult r = core::CegAdatmentes(sys, e, 1);
        core::UjCegLetrehozas(session, sys, e, r.adatbazis, nullptr, u"bench_kis_"_s);
    }
    out << "20 small companies made in " << made.elapsed() << " ms" << Qt::endl;
    const QString grs = folder + u"/rendszer.grs"_s;
    // A single run, so the median printed is simply that run's time.
    const QList<double> whole =
        time(1, [&] { return core::TeljesRendszerMentes(session, sys, grs, u"_20240101"_s, {}, nullptr); });
    out << "whole-system backup (system + 21 companies): " << median(whole) << " ms" << Qt::endl;

    // These settings are written before the job is built and run; its output folder lies within
    // the temporary one.
    platform::Settings::write(false, QString(), u"Program útvonala"_s, QStringLiteral(STELVARODNIK_PROGRAM_FOLDER));
    platform::Settings::write(true, u"Beállítások"_s, u"Automatamentés útvonal"_s, folder + u"/auto"_s);
    platform::Settings::write(true, u"Beállítások"_s, u"Automatamentés programból"_s, u"2"_s);
    backuptool::Parameterek p;
    p.start = true;
    backuptool::Job job(p);
    // A job that returns false leaves the list empty, which the output below uses to add its note
    // on the failure.
    const QList<double> tool = time(1, [&] { return job.run(); });
    out << "server backup job over the same system: " << median(tool) << " ms"
        << (tool.isEmpty() ? " (failed: the job needs the version block of the program file)" : "") << Qt::endl;

    // A user made just for this, so the timed saves do not change the rights of one already there.
    const int user = db::scalar(sys,
                                u"insert into felhasznalok (loginname, password, fullname) values ('meres', '', "
                                "'Mérés') returning id"_s)
                         .toInt();
    QSet<QString> denied{u"KONYVELES_TOROL"_s, u"PARTNER_TOROL"_s, u"CEG_BELEPES"_s, u"AFAANALITIKA_LISTANYOMTATAS"_s};
    // Loading is timed before any save, so these figures are for a user to whom the benchmark has
    // not yet denied anything.
    const QList<double> load = time(50, [&] {
        core::LetiltottFunkciok(sys, session.CegID, user);
        return true;
    });
    // Every save passes the same four denied functions; a result other than Rendben counts as a
    // failed run and ends the series.
    const QList<double> save = time(50, [&] {
        return core::JogosultsagokMentese(sys, session.CegID, user, denied, 1)
               == core::JogosultsagMentesEredmeny::Rendben;
    });
    out << "rights load: median " << median(load) << " ms, worst " << *std::max_element(load.begin(), load.end())
        << " ms; save: median " << median(save) << " ms, worst " << *std::max_element(save.begin(), save.end()) << " ms"
        << Qt::endl;
    // Shown last, so that a figure of 0 ms further up can be matched with the message that went
    // with it.
    if (!messages.warnings.isEmpty()) {
        out << "warnings: " << messages.warnings.join(u" | "_s) << Qt::endl;
    }
    // Connections are closed before the server they lead to is stopped.
    dm.closeAll();
    bench::stopInstance(dir.path());
    return 0;
}
