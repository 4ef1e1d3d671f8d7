// Times the posting register window over generated years of 10 000, 100 000 and 300 000
// postings (benchcompany.h): its first rows with the default last-row start, its count and
// footer (read beside the rows), and the whole list, each beside the same SELECT run bare
// (forward-only, every value read once) in the same run; then a line criterion, and an
// in-memory re-sort by partner and a search key. Runs on a local instance of its own and
// removes it.
#include "benchcompany.h"
#include "browse.h"
#include "connections.h"
#include "db/db.h"
#include "db/rowstream.h"
#include "konyvelesnyilv.h"
#include "konyvelesnyilvform.h"
#include "konyvelesszures.h"
#include "messages/messages.h"
#include "session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;
using namespace postings;

namespace {

// Warnings are dropped here, so a wrong result has to show itself through the exceptions that
// registerRun and main throw.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString&) override {}
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
};

using Model = TypedRowModel<PostingRegisterRow>;

// The caller owns the returned model. Columns are addressed by position in main: 1 is the date, 2
// the partner, 3 the amount, 4 the hidden order within the day and 0 the id. Changing the order
// here changes what is sorted and searched there.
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

// The second field of statm is the number of resident pages. The factor takes pages of 4096 bytes,
// so 25600 pages give 100 MB. An unreadable file gives 0.
double residentMb()
{
    QFile f(u"/proc/self/statm"_s);
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Sorts its own copy, so the caller's samples keep their order. Of five values it takes the third;
// of an even number, the upper of the two middle ones.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Milliseconds. The first three are read off one clock started before GenerateQuery, so they
// include each other; bare and streamAlone have clocks of their own.
struct Figures
{
    double firstRows = 0;
    double totals = 0;
    double whole = 0;
    double bare = 0;
    double streamAlone = 0;
    int rows = 0;
};

// The bare statement: the register's own SELECT, forward-only, each value read once.
double bareSelect(const QSqlDatabase& main, const PostingSelection& s, int* count)
{
    // A second connection of its own, opened before the clock starts, so connecting is not counted
    // in the bare time.
    db::openCopy(main.connectionName(), u"bare"_s);
    QSqlDatabase d = QSqlDatabase::database(u"bare"_s, false);
    QElapsedTimer t;
    t.start();
    {
        // The query lives in an inner block because it has to be gone before its connection is
        // removed below.
        QSqlQuery q(d);
        q.setForwardOnly(true);
        // Numeric values then arrive as text without passing through a double. Like forward-only,
        // this has to be set before the statement runs.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(registerRowsSql(s, u"DATUM"_s, u"ASC"_s, true));
        // Placeholders are filled by position, so the values go in the order the selection lists
        // them.
        for (const QVariant& v : s.values) {
            q.addBindValue(v);
        }
        db::execOrThrow(q);
        int n = 0;
        // Has to equal the number of columns registerRowsSql selects, 32, or the comparison reads
        // too little or too much per row.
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
    // The handle must let go of the connection too, otherwise removeDatabase finds it still in
    // use. Removing the name lets the next run open it afresh.
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"bare"_s);
    return ms;
}

// The window itself: GenerateQuery returns with the first rows shown; the count and the
// footer come when the totals beside them are read, the rest from the event loop.
Figures registerRun(const QSqlDatabase& main, PostingCriteria& c)
{
    Figures f;
    TKonyvelesnyilvForm w(c);
    // Found by object name; its text is the only sign used here that the count has arrived.
    auto* header = w.findChild<QLabel*>(u"FejlecLabel"_s);
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    w.GenerateQuery();
    f.firstRows = t.nsecsElapsed() / 1e6;
    // Each pass sleeps until an event comes and then looks at the label again, so the totals time
    // is exact only to one round of events.
    while (!w.teljesLista()) {
        if (f.totals == 0 && header->text().endsWith(u"tétel)"_s)) {
            f.totals = t.nsecsElapsed() / 1e6;
        }
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    f.whole = t.nsecsElapsed() / 1e6;
    // The label may get its count in the same round that completes the list; the loop then ends
    // without looking, and the whole time stands for both.
    if (f.totals == 0) {
        f.totals = f.whole;
    }
    f.rows = w.registerRows()->rowCount();
    // QString::number writes 100000 without separators, so the label has to show the count in that
    // form for this check to pass.
    if (!header->text().contains(QString::number(f.rows))) {
        throw std::runtime_error("the count and the rows differ");
    }
    int bareRows = 0;
    const PostingSelection sel = konyvelesFeltetel(c);
    // Runs after the window has its whole list, so the two reads do not compete, and uses the same
    // criteria so that the row counts can be compared.
    f.bare = bareSelect(main, sel, &bareRows);
    {
        // The reader and the typed rows without the window.
        QElapsedTimer a;
        // Creating and starting the stream falls inside this time, whereas bareSelect starts its
        // clock after the connection is made.
        a.start();
        db::RowStream stream(main.connectionName(), u"bench_alone"_s);
        stream.start(registerRowsSql(sel, u"DATUM"_s, u"ASC"_s, true), sel.values);
        QList<PostingRegisterRow> rows;
        while (!stream.done()) {
            // Rows are turned into typed rows as they are fetched, 5000 asked for at a time, so
            // the figure covers the conversion as well as the transfer.
            stream.fetch(5000, [&](const QSqlQuery& q) { rows.append(readRegisterRow(q)); });
        }
        f.streamAlone = a.nsecsElapsed() / 1e6;
    }
    if (bareRows != f.rows) {
        throw std::runtime_error("the bare statement read other rows");
    }
    return f;
}

// Takes the criteria by value because registerRun wants a reference it may change; the caller's
// copy stays as it was for later measurements.
void measure(QTextStream& out, const QSqlDatabase& c, const QString& label, PostingCriteria criteria)
{
    QList<double> first, totals, whole, bare, alone;
    int rows = 0;
    double memory = 0;
    for (int run = 0; run < 5; ++run) {
        const double before = residentMb();
        const Figures f = registerRun(c, criteria);
        // Taken after the run's window is gone, so it shows what the process kept, not its peak. A
        // run that shrinks the process gives a negative difference, which the maximum ignores.
        memory = std::max(memory, residentMb() - before);
        first << f.firstRows;
        totals << f.totals;
        whole << f.whole;
        bare << f.bare;
        alone << f.streamAlone;
        rows = f.rows;
    }
    // The ratio divides the two medians; it is not the median of the five single ratios.
    out << "  " << label << ": " << rows << " rows; first rows median " << median(first)
        << " ms (target < 150, the same whatever the size); count and footer median " << median(totals)
        << " ms; whole list median " << median(whole) << " ms, bare SELECT median " << median(bare) << " ms, ratio "
        << median(whole) / median(bare) << " (target <= 1.3); the reader and its typed rows alone median "
        << median(alone) << " ms; memory grown by up to " << memory << " MB" << Qt::endl;
}

// Copies the year's postings into more of the same year (the register reads no lines).
void growYear(const QSqlDatabase& c, int copies)
{
    // All columns but the id, read from the catalogue, so the copy keeps working when the table
    // gains a column. The same list serves the insert and the select.
    const QString columns = db::scalar(c,
                                       u"select string_agg(column_name, ', ' order by ordinal_position) from "
                                       "information_schema.columns where table_name = 'konyveles' and column_name "
                                       "<> 'id' and table_schema = current_schema()"_s)
                                .toString();
    // Copy k shifts the ids by k times the highest one: with a top of 100000, posting 7 becomes
    // 100007 and then 200007, so no two ids meet. The limit on the source ids keeps the second
    // round from copying the first.
    const int top = db::scalar(c, u"select max(id) from konyveles"_s).toInt();
    for (int k = 1; k <= copies; ++k) {
        db::execText(c,
                     u"insert into konyveles (id, %1) select id + %2, %1 from konyveles where id <= %3"_s.arg(columns)
                         .arg(k * top)
                         .arg(top));
    }
    // PostgreSQL refuses vacuum inside a transaction, so this function must not be called within
    // one.
    db::execText(c, u"vacuum analyze konyveles"_s);
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to be set before QApplication is built, which picks its platform then; the window runs
    // without a display.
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
        // The dates are set after this call so that clearing the filter cannot take them away
        // again.
        year.SzuresTorlese();
        year.datumtol = QDate(2024, 1, 1);
        year.datumig = QDate(2024, 12, 31);
        PostingCriteria line = year;
        // Picks the code used by the most posting lines, so the criterion selects many rows rather
        // than a handful. Lines without a code are left out.
        line.gyorskod = db::scalar(c,
                                   u"select j.gyorskod from konyvelestetel kt join jogcimek j on j.id = kt.jogcimkod "
                                   "where coalesce(j.gyorskod, '') <> '' group by j.gyorskod order by count(*) desc "
                                   "limit 1"_s)
                            .toString();
        line.gyorskodszurmod = common::Pontosan;

        out << "\n100 000 postings in the year\n";
        measure(out, c, u"the year"_s, year);
        measure(out, c, u"line criterion gyorskod = "_s + line.gyorskod, line);
        // In memory: a re-sort by partner and a search key, over the year's rows.
        std::unique_ptr<Model> m(model());
        {
            const PostingSelection sel = konyvelesFeltetel(year);
            db::RowStream stream(c.connectionName(), u"bench_read"_s);
            stream.start(registerRowsSql(sel, u"DATUM"_s, u"ASC"_s, false), sel.values);
            QList<PostingRegisterRow> rows;
            while (!stream.done()) {
                stream.fetch(5000, [&](const QSqlQuery& q) { rows.append(readRegisterRow(q)); });
            }
            m->setRows(rows);
        }
        // Gives the columns that decide between equal values: a sort by partner goes on with 1, 4,
        // 0, a sort by date with 4, 0. Ending on the id makes the order the same on each run.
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
            // Starts in the middle and steps over empty names, stopping at the last row at the
            // latest. The stepping is inside the measured time.
            int probe = m->rowCount() / 2;
            while (probe < m->rowCount() - 1 && m->rowAt(probe).ugyfelnev.isEmpty()) {
                ++probe;
            }
            const int r = m->findPrefix(2, m->rowAt(probe).ugyfelnev.left(2));
            searches << t.nsecsElapsed() / 1e6;
            // The prefix was taken from a row of this very model, so not finding it means the
            // search is broken and the run stops.
            if (r < 0) {
                throw std::runtime_error("no partner found by its first letter");
            }
            t.restart();
            m->findPrefix(3, u"99"_s);
            moneySearches << t.nsecsElapsed() / 1e6;
            // Back to date order, outside the measured times, so that each partner sort starts
            // from the same arrangement instead of an already sorted one.
            m->sortRows(1, Qt::AscendingOrder);
        }
        out << "\nre-sort by partner in memory median " << median(sorts) << " ms; search key on the sorted partner "
            << "column median " << median(searches) << " ms; search key on an amount column (linear) median "
            << median(moneySearches) << " ms" << Qt::endl;
        // Two copies beside the original make three times the rows, 100 000 to 300 000.
        growYear(c, 2);
        out << "\n300 000 postings in the year\n";
        measure(out, c, u"the year"_s, year);
        // Keeps one id in thirty, which brings 300 000 down to about 10 000.
        db::execText(c, u"delete from konyveles where id % 30 <> 0"_s);
        // Refreshes the statistics; otherwise the planner would still reckon with the large table.
        db::execText(c, u"vacuum analyze konyveles"_s);
        out << "\n10 000 postings in the year\n";
        measure(out, c, u"the year"_s, year);
    } catch (const std::exception& e) {
        // Also catches the row count mismatches thrown above, and the shutdown below still runs.
        out << "failed: " << e.what() << Qt::endl;
        rc = 1;
    }
    platform::setMessageService(previous);
    dm.closeAll();
    // The global pointers are cleared while dm and s still exist, so nothing reaches them through
    // the globals once they are destroyed.
    setDataModule(nullptr);
    setSession(nullptr);
    bench::stopInstance(dir.path());
    return rc;
}
