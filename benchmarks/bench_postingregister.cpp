// Times the posting register over a generated year (benchcompany.h): the first rows of the
// default last-row start, the whole list against the same SELECT run bare (forward-only,
// every value read once), the memory of the rows, a line criterion, an in-memory re-sort
// by partner and a search key. Each figure is measured without the candidate index and
// with it. Runs on a local instance of its own and removes it.
#include "benchcompany.h"
#include "browse.h"
#include "connections.h"
#include "db/db.h"
#include "konyvelesnyilv.h"
#include "konyvelesszures.h"
#include "messages/messages.h"
#include "session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;
using namespace postings;

namespace {

class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString&) override {}
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
};

using Model = TypedRowModel<PostingRegisterRow>;

Model* model()
{
    return new Model(
        {
            {{u"ID"_s, u"Iktatószám"_s, 1}, [](const PostingRegisterRow& r) { return QVariant(r.id); }},
            {{u"DATUM"_s, u"Dátum"_s, 12}, [](const PostingRegisterRow& r) { return QVariant(r.datum); }},
            {{u"UGYFELNEV"_s, u"Partner neve"_s, 31},
             [](const PostingRegisterRow& r) { return QVariant(r.ugyfelnev); }},
            {BrowseColumn::forint(u"BEVETEL"_s, u"Bevétel"_s, 17),
             [](const PostingRegisterRow& r) { return QVariant::fromValue(r.money[Bevetel]); }},
            {BrowseColumn::hidden(u"SORREND"_s), [](const PostingRegisterRow& r) { return QVariant(r.sorrend); }},
        },
        [](const PostingRegisterRow& r) { return rowKey(r); },
        [](const PostingRegisterRow& r) { return r.id; });
}

double residentMb()
{
    QFile f(u"/proc/self/statm"_s);
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

struct Figures
{
    double firstRows = 0;
    double whole = 0;
    double bare = 0;
    double aggregate = 0;
    double start = 0;
    int rows = 0;
};

// The bare statement: the register's own SELECT, forward-only, each value read once.
double bareSelect(const QSqlDatabase& main, const PostingSelection& s, int* count)
{
    QSqlDatabase d = QSqlDatabase::cloneDatabase(main, u"bare"_s);
    d.open();
    QElapsedTimer t;
    t.start();
    {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(registerRowsSql(s, u"DATUM"_s, u"ASC"_s, true));
        for (const QVariant& v : s.values) {
            q.addBindValue(v);
        }
        db::execOrThrow(q);
        int n = 0;
        const int columns = 18 + 14;
        while (q.next()) {
            for (int i = 0; i < columns; ++i) {
                (void)q.value(i);
            }
            ++n;
        }
        *count = n;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    d.close();
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"bare"_s);
    return ms;
}

Figures registerRun(const QSqlDatabase& main, const PostingCriteria& c, Model* m)
{
    Figures f;
    const PostingSelection s = konyvelesFeltetel(c);
    PostingRegisterReader reader(main, u"bench_read"_s);
    m->setRows({});
    QElapsedTimer t;
    t.start();
    const RegisterHead head = reader.start(c, s, false, u"DATUM"_s, u"ASC"_s, true);
    f.start = t.nsecsElapsed() / 1e6;
    QList<PostingRegisterRow> first = reader.fetch(300);
    std::reverse(first.begin(), first.end());
    m->addRows(first, true);
    f.firstRows = t.nsecsElapsed() / 1e6;
    while (!reader.done()) {
        QList<PostingRegisterRow> rows = reader.fetch(5000);
        std::reverse(rows.begin(), rows.end());
        m->addRows(rows, true);
    }
    f.whole = t.nsecsElapsed() / 1e6;
    f.rows = m->rowCount();
    if (f.rows != head.summary.count) {
        throw std::runtime_error("the count and the rows differ");
    }
    f.bare = bareSelect(main, s, &f.rows);
    // The aggregate alone, on the main connection.
    QElapsedTimer a;
    a.start();
    db::exec(main,
             u"select count(*), sum(k.bevetel), sum(k.kiadas), max(k.id) from konyveles k left outer join ugyfel u "
             "on k.ugyfelid=u.id where "_s
                 + s.where,
             s.values);
    f.aggregate = a.nsecsElapsed() / 1e6;
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
        db::execText(c, u"analyze"_s);
        PostingCriteria year;
        year.SzuresTorlese();
        year.datumtol = QDate(2024, 1, 1);
        year.datumig = QDate(2024, 12, 31);
        PostingCriteria line = year;
        line.gyorskod = db::scalar(c,
                                   u"select j.gyorskod from konyvelestetel kt join jogcimek j on j.id = kt.jogcimkod "
                                   "where coalesce(j.gyorskod, '') <> '' group by j.gyorskod order by count(*) desc "
                                   "limit 1"_s)
                            .toString();
        line.gyorskodszurmod = common::Pontosan;

        for (const bool withIndex : {false, true}) {
            // The schema has the index; the first round measures without it.
            if (withIndex) {
                db::execText(c, u"create index ix_konyveles_datum_sorrend on konyveles (datum, sorrend, id)"_s);
            } else {
                db::execText(c, u"drop index if exists ix_konyveles_datum_sorrend"_s);
            }
            db::execText(c, u"analyze konyveles"_s);
            out << (withIndex ? "\nwith konyveles (datum, sorrend, id), as the schema has it\n"
                              : "\nwithout konyveles (datum, sorrend, id)\n");
            for (const auto& [label, criteria] :
                 {std::pair{u"the year"_s, year}, std::pair{u"line criterion gyorskod = "_s + line.gyorskod, line}}) {
                QList<double> first, whole, bare, aggregate, start;
                int rows = 0;
                double memory = 0;
                for (int run = 0; run < 5; ++run) {
                    std::unique_ptr<Model> m(model());
                    const double before = residentMb();
                    const Figures f = registerRun(c, criteria, m.get());
                    memory = residentMb() - before;
                    first << f.firstRows;
                    whole << f.whole;
                    bare << f.bare;
                    aggregate << f.aggregate;
                    start << f.start;
                    rows = f.rows;
                }
                out << "  " << label << ": " << rows << " rows; first rows (aggregate + 300) median " << median(first)
                    << " ms (target < 150); whole list median " << median(whole) << " ms, bare SELECT median "
                    << median(bare) << " ms, ratio " << median(whole) / median(bare)
                    << " (target <= 1.3); rows' memory about " << memory << " MB; connection, transaction and "
                    << "aggregate " << median(start) << " ms; a four-column aggregate alone " << median(aggregate)
                    << " ms" << Qt::endl;
            }
        }

        // In memory: a re-sort by partner and a search key, over the year's rows.
        std::unique_ptr<Model> m(model());
        registerRun(c, year, m.get());
        m->tieBreaks = [](int column) {
            QList<int> t;
            if (column != 1) {
                t << 1;
            }
            t << 4 << 0;
            return t;
        };
        QList<double> sorts, searches, moneySearches;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            m->sortRows(2, Qt::AscendingOrder);
            sorts << t.nsecsElapsed() / 1e6;
            t.restart();
            int probe = m->rowCount() / 2;
            while (probe < m->rowCount() - 1 && m->rowAt(probe).ugyfelnev.isEmpty()) {
                ++probe;
            }
            const int r = m->findPrefix(2, m->rowAt(probe).ugyfelnev.left(2));
            searches << t.nsecsElapsed() / 1e6;
            if (r < 0) {
                throw std::runtime_error("no partner found by its first letter");
            }
            t.restart();
            m->findPrefix(3, u"99"_s);
            moneySearches << t.nsecsElapsed() / 1e6;
            m->sortRows(1, Qt::AscendingOrder);
        }
        out << "\nre-sort by partner in memory median " << median(sorts) << " ms; search key on the sorted partner "
            << "column median " << median(searches) << " ms; search key on an amount column (linear) median "
            << median(moneySearches) << " ms" << Qt::endl;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        rc = 1;
    }
    platform::setMessageService(previous);
    dm.closeAll();
    setDataModule(nullptr);
    setSession(nullptr);
    bench::stopInstance(dir.path());
    return rc;
}
