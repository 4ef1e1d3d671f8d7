// Times company entry (open, schema check at the current build, index maintenance not
// due) for a company of 100 000 postings with 250 000 lines and 20 000 invoices. Runs on
// a local instance of its own in a temporary folder and removes it at the end.
#include "common/settings.h"
#include "companies.h"
#include "companyentry.h"
#include "connections.h"
#include "db/db.h"
#include "localinstance/localinstance.h"
#include "session.h"
#include "settings/settings.h"
#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("/tmp/stelvarodnik-bench-XXXXXX"));
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    qputenv("STELVARODNIK_MACHINE_INI", (dir.path() + QStringLiteral("/gep.ini")).toLocal8Bit());
    qputenv("STELVARODNIK_USER_INI", (dir.path() + QStringLiteral("/felhasznalo.ini")).toLocal8Bit());
    platform::Settings::write(false, QString(), QStringLiteral("Adatmappa"), dir.path() + QStringLiteral("/adat"));
    platform::Settings::write(
        true, QStringLiteral("Beállítások"), QStringLiteral("Frissítések keresése"), QStringLiteral("0"));
    platform::Settings::write(
        true, QStringLiteral("Rendszeruzenet"), QStringLiteral("Rendszeruzenetek engedelyezese"), QStringLiteral("0"));
    // The repository's data folder stands for the program folder ("irsz.dat").
    platform::Settings::write(
        false, QString(), QStringLiteral("Program útvonala"), QStringLiteral(STELVARODNIK_SOURCE_DIR "/data"));
    QDir().mkpath(dir.path() + QStringLiteral("/adat"));
    QFile::setPermissions(dir.path() + QStringLiteral("/adat"), QFile::permissions(dir.path()));

    Session s;
    setSession(&s);
    TDataModule1 dm(QStringLiteral("bench_"));
    setDataModule(&dm);
    QTextStream out(stdout);

    core::StartupHooks hooks;
    hooks.firstCompanyEditor = [&](Session& session) {
        core::CompanyEdit e;
        e.name = QStringLiteral("Mérés Kft.");
        const core::CompanySaveResult r = core::CegAdatmentes(dm.RendszerConnection(), e, session.FelhasznaloID);
        core::UjCegLetrehozas(session, dm.RendszerConnection(), e, r.adatbazis, nullptr, QStringLiteral("bench_uj_"));
        return r.mentettId;
    };
    hooks.companyEntry = [](Session& session) { return core::Cegbelepes(session, nullptr); };
    if (core::ProgramInditas({}, s, hooks, nullptr) != core::StartupResult::Ok) {
        out << "start-up failed" << Qt::endl;
        return 1;
    }

    const QSqlDatabase c = dm.MainConnection();
    QElapsedTimer fill;
    fill.start();
    db::execText(
        c,
        QStringLiteral("insert into konyveles (tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, "
                       "bvagyk, netto, afa, brutto, bevetel, bevert) "
                       "select 'E', date '2024-01-01' + (g % 366), 'P-' || g, 'Tétel ' || g, 1, 'P', "
                       "case when g % 2 = 0 then 'B' else 'K' end, 1000, 270, 1270, 1270, 1000 "
                       "from generate_series(1, 100000) g"));
    db::execText(c,
                 QStringLiteral("insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
                                "select 1 + (g % 100000), 1, 1 + (g % 12), 1, 400, 108, 508 "
                                "from generate_series(1, 250000) g"));
    db::execText(c,
                 QStringLiteral("insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, "
                                "fizmodkod, netto, afa, brutto) "
                                "select case when g % 2 = 0 then 'K' else 'B' end, 0, 'SZ-' || g, "
                                "date '2024-01-01' + (g % 366), date '2024-01-01' + (g % 366), "
                                "date '2024-01-09' + (g % 366), 1, 1000, 270, 1270 from generate_series(1, 20000) g"));
    db::execText(c, QStringLiteral("analyze"));
    out << "generated 100 000 postings, 250 000 lines, 20 000 invoices in " << fill.elapsed() << " ms" << Qt::endl;

    // The index check is not due: it ran at the first entry.
    QList<qint64> times;
    for (int i = 0; i < 7; ++i) {
        db::closeConnection(dm.mainName());
        QElapsedTimer t;
        t.start();
        if (!core::Cegbelepes(s, nullptr)) {
            out << "company entry failed" << Qt::endl;
            return 1;
        }
        times << t.elapsed();
    }
    std::sort(times.begin(), times.end());
    out << "company entry (schema check, index maintenance not due), 7 runs: min " << times.first() << " ms, median "
        << times.at(times.size() / 2) << " ms, max " << times.last() << " ms" << Qt::endl;

    dm.closeAll();
    setDataModule(nullptr);
    setSession(nullptr);
    platform::LocalInstance li(dir.path() + QStringLiteral("/adat"), QStringLiteral("KALVORINTA"));
    li.stop();
    return 0;
}
