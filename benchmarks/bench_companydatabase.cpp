// Creating and checking a new company database, and the check of an up-to-date one.
// Run against the throwaway server of scripts/test.sh (STELVARODNIK_TEST_PG* set):
//     bench_companydatabase [rounds]
#include "afacase.h"
#include "db/db.h"
#include "hooks.h"
#include "messages/messages.h"
#include "schema/companyschema.h"
#include "schema/schemaupgrade.h"
#include "session.h"
#include "szamlakiegyenlites.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {
// Takes the list by value, so sorting leaves the caller's samples in run order. An even count
// gives the upper of the two middle values: with four samples it is index 2, the third smallest.
// An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least one round is run: atoi turns text that is no number into 0, and the max lifts that
    // to 1.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    core::setSzamlaKiegyenlitesFrissites(&postings::SzamlaKiegyenlitesFrissites);
    core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
    Session s;
    s.ProgramVerzio = QStringLiteral(STELVARODNIK_VERSION);
    s.ProgramUtvonal = QDir(QStringLiteral(STELVARODNIK_SOURCE_DIR)).filePath(QStringLiteral("data"));
    platform::NullStatusLine label;

    QList<double> create;
    QList<double> check;
    QList<double> noop;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        TestDatabase company(QStringLiteral("bench"), false);
        db::createDatabase(testserver::maintenance(), company.name());
        QSqlDatabase d = company.connect(QStringLiteral("bench"));
        // The time up to here, with the database created and connected. The timer keeps running,
        // so the check's own share is the round's total minus this value.
        const double created = t.nsecsElapsed() / 1e6;
        if (!schema::CegesAdatbazisEllenorzes(d, &label, true, s)) {
            std::fprintf(stderr, "the check failed\n");
            return 1;
        }
        create << t.nsecsElapsed() / 1e6;
        check << create.last() - created;
        // Same connection, same database: the first check has just succeeded on it, so this one
        // finds nothing new to build.
        t.restart();
        if (!schema::CegesAdatbazisEllenorzes(d, &label, true, s)) {
            std::fprintf(stderr, "the second check failed\n");
            return 1;
        }
        noop << t.nsecsElapsed() / 1e6;
    }
    std::printf("rounds: %d\n", rounds);
    std::printf("create database + full check (median): %.1f ms\n", median(create));
    // Each median is taken over its own list, so this figure and the one above may come from
    // different rounds.
    std::printf("  of which the check: %.1f ms\n", median(check));
    std::printf("check of an up-to-date database (median): %.1f ms\n", median(noop));
    return 0;
}
