// Times company entry (open, schema check at the current build, index maintenance not
// due) for a company of a generated year (benchcompany.h). Runs on a local instance of its
// own in a temporary folder and removes it at the end.
#include "benchcompany.h"
#include "companyentry.h"
#include "connections.h"
#include "db/db.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("/tmp/stelvarodnik-bench-XXXXXX"));
    bench::prepareEnvironment(dir.path());

    Session s;
    setSession(&s);
    TDataModule1 dm(QStringLiteral("bench_"));
    setDataModule(&dm);
    QTextStream out(stdout);

    if (!bench::startCompany(s, dm)) {
        out << "start-up failed" << Qt::endl;
        return 1;
    }
    bench::generateYear(dm.MainConnection(), out);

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
    bench::stopInstance(dir.path());
    return 0;
}
