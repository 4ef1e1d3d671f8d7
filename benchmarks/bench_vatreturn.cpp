// Times the VAT return engine over a generated year (benchcompany.h) whose every posting
// title sits on a 2024 return line and whose invoices have their lines: a third of the
// invoices get their VAT date ten days after their settlement (a settlement before the
// VAT date, a part invoice and its correction) and every fiftieth incoming invoice is an
// intra-Community acquisition with reverse charge, so that every kind of item is collected.
// Figures: the yearly return ("Éves") with the time of each of its steps, beside the
// engine's collecting statements run bare in psql; a month (June, with the busy day).
#include "benchcompany.h"
#include "bevallasosszeallitas.h"
#include "connections.h"
#include "db/db.h"
#include "messages/messages.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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

// A bound value written as SQL text for psql.
QString literal(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) {
        return u"'"_s + v.toDate().toString(Qt::ISODate) + u"'"_s;
    }
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        return v.toString();
    }
    return u"'"_s + v.toString().replace(u"'"_s, u"''"_s) + u"'"_s;
}

QString statementText(const taxreturns::Utasitas& u)
{
    QString out;
    qsizetype next = 0;
    for (const QChar c : u.sql) {
        out += c == u'?' ? literal(u.values.value(next++)) : QString(c);
    }
    return out + u";\n"_s;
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

// The engine's table and collecting statements as one psql script, each timed by psql;
// the sum of their times.
double bareInPsql(const QSqlDatabase& c, const QDate& tol, const QDate& ig, const QString& folder, QTextStream& out)
{
    QString script = u"\\timing on\n"_s;
    QList<taxreturns::Utasitas> all = taxreturns::AbevTablaUtasitasok(u"2024"_s);
    all += taxreturns::GyujtoTablaUtasitasok();
    for (const QList<taxreturns::Utasitas>& lepes : taxreturns::GyujtoUtasitasok(c, u"2024"_s, tol, ig)) {
        all += lepes;
    }
    for (const taxreturns::Utasitas& u : all) {
        script += statementText(u);
    }
    const QString path = folder + u"/bare.sql"_s;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return -1;
    }
    f.write(script.toUtf8());
    f.close();
    const QString psql = QStandardPaths::findExecutable(u"psql"_s);
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PGPASSWORD"_s, c.password());
        p.setProcessEnvironment(env);
        p.start(psql,
                {u"-X"_s,
                 u"-q"_s,
                 u"-v"_s,
                 u"ON_ERROR_STOP=1"_s,
                 u"-h"_s,
                 c.hostName(),
                 u"-p"_s,
                 QString::number(c.port()),
                 u"-U"_s,
                 c.userName(),
                 u"-d"_s,
                 c.databaseName(),
                 u"-f"_s,
                 path});
        p.waitForFinished(120000);
        if (p.exitCode() != 0) {
            out << "psql failed: " << p.readAllStandardError() << Qt::endl;
            return -1;
        }
        double sum = 0;
        static const QRegularExpression time(u"Time: ([0-9.]+) ms"_s);
        auto it = time.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
        while (it.hasNext()) {
            sum += it.next().captured(1).toDouble();
        }
        return sum;
    }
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
        bare << bareInPsql(c, tol, ig, folder, out);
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

// Every title on a 2024 line by its direction, invoice lines, and the instalment and
// reverse-charge patterns.
void prepareBooks(const QSqlDatabase& c, QTextStream& out)
{
    QElapsedTimer t;
    t.start();
    const auto line = [&](const char* sor) {
        return db::scalar(
                   c, u"select id from abevafa where verzio = '2024' and bevallsor = ?"_s, {QString::fromLatin1(sor)})
            .toInt();
    };
    const int l07 = line("07");
    const int l66 = line("66");
    const int l14 = line("14");
    db::exec(c,
             u"update jogcimekbevallas jb set abevsorid = case when j.bvagyk = 'B' then ?::integer else ?::integer end "
             "from jogcimek j where j.id = jb.jogcimkod and jb.verzio = '2024' and jb.abevsorid = 0"_s,
             {l07, l66});
    db::exec(c,
             u"insert into jogcimekbevallas (jogcimkod, verzio, abevsorid) select j.id, '2024', "
             "case when j.bvagyk = 'B' then ?::integer else ?::integer end from jogcimek j where not exists "
             "(select 1 from jogcimekbevallas jb where jb.jogcimkod = j.id and jb.verzio = '2024')"_s,
             {l07, l66});
    const int kozossegi = db::scalar(c,
                                     u"insert into jogcimek (megnevezes, bvagyk, oszlopid, afakod) "
                                     "values ('Közösségi termékbeszerzés', 'K', 5, 7) returning id"_s)
                              .toInt();
    db::exec(
        c, u"insert into jogcimekbevallas (jogcimkod, verzio, abevsorid) values (?, '2024', ?)"_s, {kozossegi, l14});
    db::execText(c,
                 u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
                 "select s.id, case when s.tipus = 'K' then 6 else 13 end, case when s.tipus = 'K' then 1 else 5 end, "
                 "1, s.netto, s.afa, s.brutto from szamla s order by s.id"_s);
    db::execText(c, u"update szamla set afaesed = afaesed + interval '10 days' where id % 3 = 0"_s);
    db::exec(c,
             u"update szamlatetel t set jogcimkod = ?, afakod = 7, afa = 0 from szamla s "
             "where s.id = t.fejid and s.tipus = 'B' and s.id % 50 = 1"_s,
             {kozossegi});
    db::execText(c, u"update szamla set fordafaesed = afaesed where tipus = 'B' and id % 50 = 1"_s);
    db::execText(c, u"vacuum analyze"_s);
    out << "titles on a 2024 line: "
        << db::scalar(c,
                      u"select count(*) from jogcimek j join jogcimekbevallas jb on jb.jogcimkod = j.id "
                      "and jb.verzio = '2024' and jb.abevsorid > 0"_s)
               .toInt()
        << " of " << db::scalar(c, u"select count(*) from jogcimek"_s).toInt() << ", invoice lines "
        << db::scalar(c, u"select count(*) from szamlatetel"_s).toInt() << ", prepared in " << t.elapsed() << " ms"
        << Qt::endl;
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
        prepareBooks(c, out);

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
