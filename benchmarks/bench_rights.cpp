// Times the rights editor's load and save of one user's rights in one company, with the
// deny lists of 50 users over 20 companies in the system database. Runs on a local
// instance of its own (PostgreSQL's durable defaults) and removes it.
#include "benchcompany.h"
#include "connections.h"
#include "db/db.h"
#include "jogosultsagkodok.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Texts go to stderr, so they do not mix with the figures on stdout, and a question gets its
// default answer without waiting.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString& text) override { QTextStream(stderr) << text << Qt::endl; }
    Answer ask(const QString&, const QString&, Answer defaultAnswer) override { return defaultAnswer; }
};

// Sorts its own copy, so the last value is the worst. With 200 values the median is the one at
// index 100, the upper of the two in the middle.
void report(QTextStream& out, const QString& what, QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    out << what << ": median " << QString::number(ms[ms.size() / 2], 'f', 2) << " ms, worst "
        << QString::number(ms.last(), 'f', 2) << " ms over " << ms.size() << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(u"/tmp/stelvarodnik-bench-XXXXXX"_s);
    bench::prepareEnvironment(dir.path());
    Session s;
    setSession(&s);
    TDataModule1 dm(u"bench_"_s);
    setDataModule(&dm);
    QTextStream out(stdout);
    QuietMessages messages;
    platform::setMessageService(&messages);
    if (!bench::startCompany(s, dm)) {
        out << "start-up failed" << Qt::endl;
        return 1;
    }
    int rc = 0;
    try {
        const QSqlDatabase sys = dm.RendszerConnection();
        QList<int> companies;
        for (int c = 0; c < 20; ++c) {
            // The ids are taken from the inserts and not assumed to run from 1, since the table
            // may already hold companies. The same goes for the users below.
            companies << db::scalar(sys,
                                    u"insert into cegek (cegnev, adatbazis) values (?, ?) returning id"_s,
                                    {u"Cég %1"_s.arg(c), u"kv_bench_rights_%1"_s.arg(c)})
                             .toInt();
        }
        QList<int> users;
        for (int u = 0; u < 50; ++u) {
            users << db::scalar(sys,
                                u"insert into felhasznalok (loginname, password, fullname) values (?, '', ?) "
                                "returning id"_s,
                                {u"user%1"_s.arg(u), u"Felhasználó %1"_s.arg(u)})
                         .toInt();
        }
        // A fixed seed gives the same deny lists on each start, so the figures of two runs can be
        // compared.
        QRandomGenerator rnd(7);
        const auto& codes = core::JogosultsagKodok();
        {
            // One transaction for all the rows: with durable settings each insert would otherwise
            // wait for its own flush to disk.
            db::Transaction t(sys);
            for (int u : users) {
                for (int c : companies) {
                    for (const auto& k : codes) {
                        // About a third of the codes are denied for each of the 1000 pairs of user
                        // and company.
                        if (rnd.bounded(3) == 0) {
                            db::exec(sys,
                                     u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) "
                                     "values (?, ?, ?)"_s,
                                     {c, u, k.kod});
                        }
                    }
                }
            }
            t.commit();
        }
        out << "rights rows: " << db::scalar(sys, u"select count(*) from jogosultsagok"_s).toInt() << Qt::endl;
        QList<double> load, save;
        for (int i = 0; i < 200; ++i) {
            // The two indexes wrap at 50 and 20, so a pair comes back after 100 steps: step 57
            // takes user 7 and company 17, and so does step 157. The second visit loads what the
            // first one saved.
            const int u = users[i % users.size()];
            const int c = companies[i % companies.size()];
            QElapsedTimer t;
            t.start();
            QSet<QString> denied = core::LetiltottFunkciok(sys, c, u);
            load << t.nsecsElapsed() / 1e6;
            // Adds one more denied code between the two timed parts, a different one at each step
            // until the codes run out. If it is already denied, the set stays as loaded and the
            // save gets an unchanged list.
            denied.insert(codes[i % codes.size()].kod);
            // Restarted so that the save's time includes neither the load nor the change to the
            // set.
            t.restart();
            if (core::JogosultsagokMentese(sys, c, u, denied, core::AdministratorId)
                != core::JogosultsagMentesEredmeny::Rendben) {
                out << "save failed" << Qt::endl;
                rc = 1;
                break;
            }
            save << t.nsecsElapsed() / 1e6;
        }
        report(out, u"load"_s, load);
        report(out, u"save"_s, save);
    } catch (const db::DbError& e) {
        out << "database error: " << e.text() << Qt::endl;
        rc = 1;
    }
    // Connections are closed before the server is stopped, and the server is stopped before the
    // temporary folder is removed at the end of main.
    dm.closeAll();
    bench::stopInstance(dir.path());
    return rc;
}
