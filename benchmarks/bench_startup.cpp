// Times start-up to the login/company step: a first start that creates the local
// instance, a cold start (instance created but stopped) and a warm start (running).
// Run it as it is; it works in a temporary folder and removes it at the end.
#include "connections.h"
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

namespace {

// Session and data module are built anew on each call, so the difference between the figures comes
// from what the earlier calls left outside them, in the data folder and the instance.
qint64 timedStart()
{
    Session s;
    setSession(&s);
    TDataModule1 dm(QStringLiteral("bench_"));
    setDataModule(&dm);
    core::StartupHooks hooks;
    // Answers in place of the first company editor, so that no start waits for somebody to fill in
    // a form.
    hooks.firstCompanyEditor = [](Session&) { return 0; };
    QElapsedTimer t;
    t.start();
    core::ProgramInditas({}, s, hooks, nullptr);
    // Read before closeAll, so that closing the connections is not counted.
    const qint64 ms = t.elapsed();
    dm.closeAll();
    // Both objects are locals that end with this call, so the global pointers are cleared first.
    setDataModule(nullptr);
    setSession(nullptr);
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("/tmp/stelvarodnik-bench-XXXXXX"));
    // QTemporaryDir gives the folder to its owner alone; this lets group and others read and enter
    // it too (0755).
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
    QDir().mkpath(dir.path() + QStringLiteral("/adat"));
    // mkpath leaves the mode to the umask, so the data folder takes over the mode set on its
    // parent.
    QFile::setPermissions(dir.path() + QStringLiteral("/adat"), QFile::permissions(dir.path()));

    QTextStream out(stdout);
    const qint64 first = timedStart();
    out << "first start (creates the local instance and the system database): " << first << " ms" << Qt::endl;
    // The same folder as written under "Adatmappa" above, so stop() acts on the instance the first
    // start made. The three figures depend on this order: created, stopped, then left running by
    // the cold start.
    platform::LocalInstance li(dir.path() + QStringLiteral("/adat"), QStringLiteral("KALVORINTA"));
    li.stop();
    const qint64 cold = timedStart();
    out << "cold start (instance stopped): " << cold << " ms" << Qt::endl;
    const qint64 warm = timedStart();
    out << "warm start (instance running): " << warm << " ms" << Qt::endl;
    // Stopped before the return, where the destructor of dir deletes the data folder.
    li.stop();
    return 0;
}
