// Times the VAT return engine over a generated year (benchcompany.h) whose every posting
// title sits on a 2024 return line and whose invoices have their lines: a third of the
// invoices get their VAT date ten days after their settlement (a settlement before the
// VAT date, a part invoice and its correction) and every fiftieth incoming invoice is an
// intra-Community acquisition with reverse charge, so that every kind of item is collected.
// Figures: the yearly return ("Éves") with the time of each of its steps, beside the
// engine's collecting statements run bare in psql; a month (June, with the busy day).
#include "benchcompany.h"
#include "benchvat.h"
#include "bevallasosszeallitas.h"
#include "connections.h"
#include "db/db.h"
#include "messages/messages.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString& text) override { warnings << text; }
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
    QStringList warnings;
};

// The time of each step of a run, in milliseconds.
class StepClock final : public taxreturns::Progress
{
public:
    void start(const QString&, int) override
    {
        m_clock.start();
        m_last = 0;
        steps.clear();
    }
    void step() override
    {
        const qint64 now = m_clock.nsecsElapsed();
        steps << (now - m_last) / 1e6;
        m_last = now;
    }
    void finish() override {}

    QList<double> steps;

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString ms(double v)
{
    return QString::number(v, 'f', 1) + u" ms"_s;
}

struct Run
{
    QList<double> totals;
    QList<QList<double>> steps;
    int eredmeny = 0;
    int items = 0;
};

Run runEngine(const QSqlDatabase& c, const QDate& tol, const QDate& ig, int runs)
{
    Run r;
    for (int i = 0; i < runs; ++i) {
        StepClock clock;
        QElapsedTimer t;
        t.start();
        r.eredmeny = taxreturns::BevallasOsszeallitas(c, u"ÁFA"_s, u"2024"_s, 0, tol, ig, false, clock);
        r.totals << t.nsecsElapsed() / 1e6;
        r.steps << clock.steps;
    }
    r.items = db::scalar(c, u"select count(*) from tempabevgyujto"_s).toInt();
    return r;
}

// The engine and its bare statements by turns, so that both meet the same load.
Run compare(const QSqlDatabase& c,
            const QDate& tol,
            const QDate& ig,
            int runs,
            const QString& folder,
            QTextStream& out,
            QList<double>& bare)
{
    Run r;
    for (int i = 0; i < runs; ++i) {
        const Run one = runEngine(c, tol, ig, 1);
        r.totals += one.totals;
        r.steps += one.steps;
        r.eredmeny = one.eredmeny;
        r.items = one.items;
        bare << bench::vatCollectingBareMs(c, tol, ig, folder, out);
    }
    return r;
}

void report(QTextStream& out, const QString& what, const Run& r, double target)
{
    const double m = median(r.totals);
    out << what << ": median " << ms(m) << ", worst " << ms(*std::max_element(r.totals.begin(), r.totals.end()))
        << " (target < " << target << " ms) " << (m < target ? "ok" : "SLOW") << "; " << r.items << " items, carried "
        << r.eredmeny << Qt::endl;
    static const char* const names[] = {"2 return lines",
                                        "3 item table",
                                        "4 reverse-charge check",
                                        "5 SIMA",
                                        "6 KIEGY",
                                        "7-8 FULLSZLA and RESZSZLA",
                                        "(8, with 7)",
                                        "9 KORR",
                                        "11 decreasing correction",
                                        "12-14 taxes and pairs",
                                        "15 line sums",
                                        "16 thousands",
                                        "17 detail lines",
                                        "18 EVA",
                                        "19 sum lines",
                                        "20 closing lines"};
    for (int s = 0; s < taxreturns::BevallasLepesek; ++s) {
        QList<double> v;
        for (const QList<double>& run : r.steps) {
            v << run.value(s);
        }
        out << "    " << names[s] << ": " << ms(median(v)) << Qt::endl;
    }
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
    platform::MessageService* previous = platform::setMessageService(&messages);
    if (!bench::startCompany(s, dm)) {
        out << "start-up failed" << Qt::endl;
        return 1;
    }
    int rc = 0;
    try {
        const QSqlDatabase c = dm.MainConnection();
        bench::generateYear(c, out);
        bench::prepareVatBooks(c, out);

        const QDate jan1(2024, 1, 1);
        const QDate dec31(2024, 12, 31);
        runEngine(c, jan1, dec31, 1); // warms the caches
        QList<double> bareYear;
        const Run year = compare(c, jan1, dec31, 7, dir.path(), out, bareYear);
        report(out, u"yearly return, engine"_s, year, 1000);
        const double bare = median(bareYear);
        const double ratio = bare > 0 ? median(year.totals) / bare : 0;
        out << "yearly return, the collecting statements bare in psql: " << ms(bare) << "; engine / bare "
            << QString::number(ratio, 'f', 2) << " (target <= 1.5) " << (ratio > 0 && ratio <= 1.5 ? "ok" : "SLOW")
            << Qt::endl;

        QList<double> bareJune;
        const Run month = compare(c, QDate(2024, 6, 1), QDate(2024, 6, 30), 11, dir.path(), out, bareJune);
        report(out, u"June return, engine"_s, month, 200);
        out << "June return, the collecting statements bare in psql: " << ms(median(bareJune)) << Qt::endl;
    } catch (const taxreturns::BevallasHiba& e) {
        out << "engine refused: " << e.text() << Qt::endl;
        rc = 1;
    } catch (const db::DbError& e) {
        out << "database error: " << e.text() << " / " << e.statement() << Qt::endl;
        rc = 1;
    }
    platform::setMessageService(previous);
    dm.closeAll();
    bench::stopInstance(dir.path());
    return rc;
}
