// Times the A60 statement over a generated year (benchcompany.h) whose titles sit on 2024
// return lines: every tenth outgoing invoice a supply of goods to the EU (line 02), every
// fiftieth incoming one an acquisition (line 14, reverse charge), every thirtieth posting
// of the other items a service supplied (92) and every fortieth one received (18); nearly
// every partner has an EU tax number, one in 97 a broken one. Figure: a quarter from
// "&Tovább" of the period dialog, through the launcher's question query, the engine and the
// builder, to the preview window painted, beside the engine's run for the quarter alone.
#include "a60elonezet.h"
#include "a60idoszak.h"
#include "afakimutatasmeghiv.h"
#include "benchcompany.h"
#include "bevallasosszeallitas.h"
#include "common/dates.h"
#include "common/settings.h"
#include "connections.h"
#include "db/db.h"
#include "messages/messages.h"
#include "report/fonts.h"
#include "session.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Answers every question with Yes and keeps message texts instead of showing them, so no box can
// take the modal place that the poll in launcherToPainted watches. Only the number of texts is
// printed at the end.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString& text) override { warnings << text; }
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
    QStringList warnings;
};

// Takes its list by value, so sorting leaves the caller's order alone. Five runs give index 2, the
// third smallest; an empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString ms(double v)
{
    return QString::number(v, 'f', 1) + u" ms"_s;
}

// Return lines are linked by row id, not by their printed code, so the code is looked up among the
// 2024 rows first.
int line(const QSqlDatabase& c, const char* sor)
{
    return db::scalar(
               c, u"select id from abevafa where verzio = '2024' and bevallsor = ?"_s, {QString::fromLatin1(sor)})
        .toInt();
}

// Adds a title and ties it to a 2024 return line in a second row. The returned id is what
// prepareBooks later writes into the items and postings.
int title(const QSqlDatabase& c, const QString& name, const char* bvagyk, int abevsor)
{
    const int id = db::scalar(c,
                              u"insert into jogcimek (megnevezes, bvagyk, oszlopid, afakod) "
                              "values (?, ?, 5, 7) returning id"_s,
                              {name, QString::fromLatin1(bvagyk)})
                       .toInt();
    db::exec(c, u"insert into jogcimekbevallas (jogcimkod, verzio, abevsorid) values (?, '2024', ?)"_s, {id, abevsor});
    return id;
}

// The order matters: titles already there get their lines first, then the four EU titles are made,
// then every invoice gets an ordinary item, and only then are some items and postings moved to the
// EU titles.
void prepareBooks(const QSqlDatabase& c, QTextStream& out)
{
    QElapsedTimer t;
    t.start();
    const int l07 = line(c, "07");
    const int l66 = line(c, "66");
    db::exec(c,
             u"insert into jogcimekbevallas (jogcimkod, verzio, abevsorid) select j.id, '2024', "
             "case when j.bvagyk = 'B' then ?::integer else ?::integer end from jogcimek j where not exists "
             "(select 1 from jogcimekbevallas jb where jb.jogcimkod = j.id and jb.verzio = '2024')"_s,
             {l07, l66});
    const int supply = title(c, u"Közösségi termékértékesítés"_s, "B", line(c, "02"));
    const int acquisition = title(c, u"Közösségi termékbeszerzés"_s, "K", line(c, "14"));
    const int serviceOut = title(c, u"Szolgáltatásnyújtás EU-ba"_s, "B", line(c, "92"));
    const int serviceIn = title(c, u"Szolgáltatás igénybevétel EU-ból"_s, "K", line(c, "18"));
    // One item per invoice, carrying the invoice's own net, VAT and gross amounts.
    db::execText(c,
                 u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
                 "select s.id, case when s.tipus = 'K' then 6 else 13 end, case when s.tipus = 'K' then 1 else 5 end, "
                 "1, s.netto, s.afa, s.brutto from szamla s order by s.id"_s);
    // Outgoing invoice 20 becomes a supply (20 % 10 = 0) and incoming invoice 51 an acquisition
    // (51 % 50 = 1). Outgoing invoices have tipus 'K' but take a title whose bvagyk is 'B', and
    // incoming ones the reverse.
    db::exec(c,
             u"update szamlatetel t set jogcimkod = case when s.tipus = 'K' then ?::integer else ?::integer end, "
             "afakod = 7, afa = 0 from szamla s where s.id = t.fejid and "
             "((s.tipus = 'K' and s.id % 10 = 0) or (s.tipus = 'B' and s.id % 50 = 1))"_s,
             {supply, acquisition});
    // Must pick the same incoming invoices as the update above, so that the acquisitions are the
    // ones with a reverse charge date.
    db::execText(c, u"update szamla set fordafaesed = afaesed where tipus = 'B' and id % 50 = 1"_s);
    // The first branch wins where both divisors fit: posting 120 is a service supplied, posting 40
    // one received. Postings that belong to an invoice (szamlaid not 0) are left alone.
    db::exec(c,
             u"update konyvelestetel t set jogcimkod = case when k.id % 30 = 0 then ?::integer else ?::integer end "
             "from konyveles k where k.id = t.fejid and k.szamlaid = 0 and (k.id % 30 = 0 or k.id % 40 = 0)"_s,
             {serviceOut, serviceIn});
    // PostgreSQL arrays start at 1, hence the 1 + id % 6: partner 8 gets index 3 and so
    // FR000000008. Partner 97 gets a bare 'D', which the length test in the count below leaves
    // out.
    db::execText(c,
                 u"update ugyfel set euadoszam = case when id % 97 = 0 then 'D' else "
                 "(array['DE','AT','FR','IT','CZ','SK'])[1 + id % 6] || lpad(id::text, 9, '0') end"_s);
    // Refreshes the planner's statistics after the mass changes. VACUUM cannot run inside a
    // transaction block, so none may be open here.
    db::execText(c, u"vacuum analyze"_s);
    out << "EU titles on lines 02, 14, 92 and 18; partners with an EU number "
        << db::scalar(c, u"select count(*) from ugyfel where length(euadoszam) > 2"_s).toInt() << ", prepared in "
        << t.elapsed() << " ms" << Qt::endl;
}

struct Run
{
    double ms = 0;
    int rows = 0;
};

// "&Tovább" pressed in the period dialog the launcher shows; the clock stops when the
// preview window has been painted once.
Run launcherToPainted()
{
    Run r;
    QElapsedTimer t;
    bool pressed = false;
    QTimer poll;
    // An interval of 0 fires whenever the event loop has nothing else to do, so a window is
    // noticed with little delay added to the figure.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!pressed) {
            if (auto* d = qobject_cast<Ta60idoszakForm*>(w); d && d->isVisible()) {
                pressed = true;
                // Started just before the action is triggered, so the time the period dialog takes
                // to open is not counted.
                t.start();
                d->findChild<QAction*>(u"ActMentes"_s)->trigger();
            }
            return;
        }
        if (auto* p = qobject_cast<Ta60elonezetForm*>(w); p && p->isVisible()) {
            // grab() renders the window into a pixmap before it returns, so the painting is
            // finished when the clock is read.
            p->grab();
            r.ms = t.nsecsElapsed() / 1e6;
            // Adds up the counts of types 1 to 4; slot 0 is not part of the sum.
            for (int i = 1; i <= 4; ++i) {
                r.rows += p->TipusDarab[size_t(i)];
            }
            poll.stop();
            p->reject();
        }
    });
    // The poll has to run before the launcher is called, because both dialogs open and close
    // within that call and nothing else would press or close them.
    poll.start();
    AFAKimutatasMeghiv(nullptr, u"A60"_s);
    return r;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt reads the platform when the application object is built, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    report::installFontSubstitutions();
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
        s.AktualisSorSzin = Qt::white;
        // A fixed day after the quarter's end keeps the run independent of the real date.
        common::setToday(QDate(2024, 8, 10));
        // The poll presses the button without filling in anything, so the period has to come from
        // these stored settings. It is the same quarter that the engine is given directly below.
        common::CegBeallitasokIr(c,
                                 {{u"A60 bevallás év"_s, u"2024"_s},
                                  {u"A60 bevallás gyakoriság"_s, u"Negyedéves"_s},
                                  {u"A60 bevallás idoszak"_s, u"2. negyedév"_s}});

        QList<double> engine;
        for (int i = 0; i < 6; ++i) {
            taxreturns::NullProgress p;
            QElapsedTimer t;
            t.start();
            taxreturns::BevallasOsszeallitas(
                c, u"A60"_s, u"2024"_s, 0, QDate(2024, 4, 1), QDate(2024, 6, 30), false, p);
            // The first of the six runs only warms up, which leaves five for the median.
            if (i > 0) {
                engine << t.nsecsElapsed() / 1e6;
            }
        }
        // Counted before the launcher runs, so it belongs to the last of the engine's own runs.
        const int items = db::scalar(c, u"select count(*) from tempabevgyujto"_s).toInt();

        launcherToPainted(); // warms the caches
        QList<double> runs;
        int rows = 0;
        for (int i = 0; i < 5; ++i) {
            const Run r = launcherToPainted();
            runs << r.ms;
            rows = r.rows;
        }
        const double m = median(runs);
        out << "A60 of the second quarter, from \"&Tovább\" to the preview painted: median " << ms(m) << ", worst "
            << ms(*std::max_element(runs.begin(), runs.end())) << " (target < 1000 ms) " << (m < 1000 ? "ok" : "SLOW")
            << "; " << rows << " statement rows; the engine's run alone " << ms(median(engine)) << " over " << items
            << " items; " << messages.warnings.size() << " warnings shown" << Qt::endl;
    } catch (const taxreturns::BevallasHiba& e) {
        // Both handlers only set the exit code and fall through, so the clean-up below still runs
        // after an error.
        out << "engine refused: " << e.text() << Qt::endl;
        rc = 1;
    } catch (const db::DbError& e) {
        out << "database error: " << e.text() << " / " << e.statement() << Qt::endl;
        rc = 1;
    }
    // The local message service is taken out before it goes out of scope, and the connections are
    // closed before their server is stopped.
    platform::setMessageService(previous);
    dm.closeAll();
    bench::stopInstance(dir.path());
    return rc;
}
