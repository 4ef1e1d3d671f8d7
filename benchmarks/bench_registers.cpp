// Times the invoice, partner and title registers (the windows, as the user opens them and
// as F5 reads them again) at a smaller and a larger size: the first rows shown (when the
// window is shown, before its count or totals), the count and footer, and the whole list
// read from the event loop, each beside the register's own statement run bare on a
// connection of its own (forward-only, every value read once) in the same run. The
// posting register has a benchmark of its own. Runs on a local instance of its own and
// removes it.
#include "benchcompany.h"
#include "connections.h"
#include "db/db.h"
#include "jogcimek.h"
#include "jogcimlista.h"
#include "messages/messages.h"
#include "partnernyilv.h"
#include "partnernyilvrules.h"
#include "session.h"
#include "szamlanyilv.h"
#include "szamlanyilvrules.h"
#include "szamlaszures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drops messages and answers each question with Yes, whatever default is passed in, so a window
// that asks something cannot hold up a run that nobody is watching.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString&) override {}
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
};

// Takes the list by value, so sorting leaves the caller's order alone. With an even number of
// values it gives the upper of the two middle ones (of 4 values, the third), and an empty list
// gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// The values belong to the positional placeholders of sql and are bound in list order, so both
// must come from the same build of the query.
struct Statement
{
    QString sql;
    QVariantList values;
};

// The bare statement on a connection of its own: forward-only, every value read once.
double bareSelect(const QSqlDatabase& main, const Statement& s, int* count)
{
    // The copy is registered under a fixed name, so it has to be removed again before the next
    // call can open its own.
    db::openCopy(main.connectionName(), u"bare"_s);
    // With false, database() only hands back the connection and does not try to open it; it has to
    // be open from openCopy already.
    QSqlDatabase d = QSqlDatabase::database(u"bare"_s, false);
    QElapsedTimer t;
    // The clock starts after connecting, so the cost of a new connection stays out of the figure.
    t.start();
    {
        // The block ends the query's life before the connection is closed and removed below.
        QSqlQuery q(d);
        // Has to be set before the statement is executed; the driver then need not keep rows for
        // moving backwards.
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(s.sql);
        for (const QVariant& v : s.values) {
            q.addBindValue(v);
        }
        db::execOrThrow(q);
        const int columns = q.record().count();
        int n = 0;
        while (q.next()) {
            // Reading each value makes the driver convert it, which a list window has to pay for
            // as well; stepping over the rows alone would look too fast.
            for (int i = 0; i < columns; ++i) {
                (void)q.value(i);
            }
            ++n;
        }
        *count = n;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    d.close();
    // removeDatabase wants no handle left on the connection, so the local one is emptied first.
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"bare"_s);
    return ms;
}

// Times are in milliseconds from one common start, so they are cumulative: whole includes totals
// and firstRows rather than following them.
struct Figures
{
    double firstRows = 0;
    double totals = 0;
    double whole = 0;
    int rows = 0;
};

// Waits from the event loop until the count is in the window's header ("(n ...)") and the
// grid holds that many rows; the times are taken on t.
void waitForTheRest(QElapsedTimer& t, QTableView* grid, QLabel* header, Figures& f)
{
    QEventLoop loop;
    // Reads the count out of the header text, or gives -1 while there is none. The last bracket is
    // used, so one earlier in the title does no harm. From "List (1234 rows)" the part after the
    // bracket is "1234 rows)", its piece before the first space is "1234", and the result is 1234.
    // "(1234)" without a space would not parse and gives -1.
    const auto count = [&]() -> int {
        const QString text = header->text();
        const qsizetype open = text.lastIndexOf(u'(');
        if (open < 0) {
            return -1;
        }
        bool ok = false;
        const int n = text.mid(open + 1).section(u' ', 0, 0).toInt(&ok);
        return ok ? n : -1;
    };
    int shown = count();
    // A count that is already there when the first rows are in gets their time; otherwise 0 stands
    // here until the loop sees it.
    f.totals = shown >= 0 ? f.firstRows : 0;
    // WaitForMoreEvents sleeps until something arrives, so the wait does not spin and takes no
    // processor time from the loading it measures. Once found, the count is not read again and
    // stays the goal for the rows.
    while (shown < 0 || grid->model()->rowCount() < shown) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
        if (shown < 0) {
            shown = count();
            if (shown >= 0) {
                f.totals = t.nsecsElapsed() / 1e6;
            }
        }
    }
    f.whole = t.nsecsElapsed() / 1e6;
    f.rows = grid->model()->rowCount();
    // The loop ends with at least as many rows as the count, so a difference here means that the
    // grid holds more rows than the header announced.
    if (f.rows != shown) {
        throw std::runtime_error("the count and the rows differ");
    }
}

// What measure needs to know of a window, so that one procedure serves the three registers. The
// functions hold references to criteria local to the caller, which works because measure is
// finished with them before the caller returns. The statement is asked from the live window
// because the sort order is taken from its grid.
struct Register
{
    // Makes the window, not yet shown; showing it reads the list.
    std::function<std::unique_ptr<QWidget>()> make;
    // F5: the list read again (the rows shown before are dropped first).
    std::function<void(QWidget*)> refresh;
    std::function<Statement(QWidget*)> statement;
};

// The ratio is taken between the two medians, not run by run, and the floor of 0.001 ms keeps it
// from dividing by zero. The targets are only printed: missing one changes neither the flow nor
// the exit code.
void report(QTextStream& out, const QString& label, const QList<Figures>& runs, const QList<double>& bare)
{
    QList<double> first, totals, whole;
    for (const Figures& f : runs) {
        first << f.firstRows;
        totals << f.totals;
        whole << f.whole;
    }
    const double ratio = median(whole) / std::max(0.001, median(bare));
    out << "  " << label << ": " << runs.value(0).rows << " rows; first rows median "
        << QString::number(median(first), 'f', 1) << " ms (target < 150, the same whatever the size); count and "
        << "footer median " << QString::number(median(totals), 'f', 1) << " ms; whole list median "
        << QString::number(median(whole), 'f', 1) << " ms, bare SELECT median " << QString::number(median(bare), 'f', 1)
        << " ms, ratio " << QString::number(ratio, 'f', 2) << " (target <= 1.3)" << Qt::endl;
}

// Each run makes a new window, times its opening, times F5 on that same window and then runs the
// bare statement, so the figures compared come from moments close together. Six runs with the
// first left out leave five, and the median is the third of them in order.
void measure(QTextStream& out, const QSqlDatabase& c, const QString& label, const Register& reg)
{
    QList<Figures> opened, refreshed;
    QList<double> bare;
    for (int run = 0; run < 6; ++run) {
        std::unique_ptr<QWidget> w = reg.make();
        auto* grid = w->findChild<QTableView*>();
        // The header is looked up by its object name, since a window may hold other labels;
        // renaming it there stops the benchmark with the error below.
        auto* header = w->findChild<QLabel*>(u"AblakFejFelirat"_s);
        if (!grid || !header) {
            throw std::runtime_error("the register has no grid or header");
        }
        Figures open;
        QElapsedTimer t;
        t.start();
        w->show();
        // Taken before the event loop runs again, so it covers just what show() does itself.
        open.firstRows = t.nsecsElapsed() / 1e6;
        waitForTheRest(t, grid, header, open);
        Figures again;
        // F5 gets a start of its own; without the restart its figures would include the opening.
        t.restart();
        reg.refresh(w.get());
        again.firstRows = t.nsecsElapsed() / 1e6;
        waitForTheRest(t, grid, header, again);
        int bareRows = 0;
        const double bareMs = bareSelect(c, reg.statement(w.get()), &bareRows);
        // The ratio means something only when both sides read the same list, so a differing row
        // count ends the benchmark instead of being reported.
        if (bareRows != open.rows || bareRows != again.rows) {
            throw std::runtime_error("the bare statement read other rows");
        }
        if (run > 0) { // the first run warms up
            opened << open;
            refreshed << again;
            bare << bareMs;
        }
    }
    report(out, label + u", opened"_s, opened, bare);
    report(out, label + u", F5 (the shown list dropped first)"_s, refreshed, bare);
}

// The filter form is never shown; it supplies the criteria both to the window and to the bare
// statement, so the two cannot drift apart. The ordering is added from the window's grid, because
// the generated query comes without it.
void invoiceRegister(QTextStream& out, const QSqlDatabase& c, const QString& size)
{
    TSzamlaSzuresForm szures;
    szures.SzamlaTipus = u"K"_s;
    szures.Init();
    szures.SzuresTorlese();
    measure(
        out,
        c,
        u"outgoing invoices, "_s + size,
        {[&] { return std::make_unique<TSzamlanyilvForm>(&szures); },
         [](QWidget* w) { static_cast<TSzamlanyilvForm*>(w)->GenerateQuery(); },
         [&](QWidget* w) {
             const auto* f = static_cast<TSzamlanyilvForm*>(w);
             const invoices::SzamlaLekerdezes q = invoices::GenerateQuery(szures.kriteriumok(), QDate::currentDate());
             return Statement{
                 q.sql + u"\n"_s + invoices::rendezes(f->browse()->RendezesMezo, f->browse()->RendezesIrany), q.values};
         }});
}

void partnerRegister(QTextStream& out, const QSqlDatabase& c, const QString& size)
{
    invoices::PartnerSzures szures;
    // The same criteria object goes to the window and to the statement, so the active-only filter
    // holds on both sides.
    szures.statusz = invoices::PartnerSzures::CsakAktiv;
    measure(out,
            c,
            u"partners, "_s + size,
            {[&] { return std::make_unique<TPartnernyilvForm>(szures); },
             [](QWidget* w) { static_cast<TPartnernyilvForm*>(w)->GenerateQuery(0); },
             [&](QWidget* w) {
                 const auto* f = static_cast<TPartnernyilvForm*>(w);
                 const invoices::PartnerLekerdezes l =
                     invoices::partnerLekerdezes(szures, false, f->browse()->RendezesMezo, f->browse()->RendezesIrany);
                 return Statement{l.sql, l.values};
             }});
}

void titleRegister(QTextStream& out, const QSqlDatabase& c, const QString& size)
{
    postings::JogcimSzuresFeltetelek crit;
    crit.OszlopokCsop = postings::JogcimOszlopCsoport(c);
    crit.AfakulcsCsop = postings::JogcimAfakulcsCsoport(c);
    crit.SzuresTorlese();
    // Set after SzuresTorlese, so the reset cannot overwrite it.
    crit.statusz = 0;
    measure(out,
            c,
            u"titles, "_s + size,
            {[&] { return std::make_unique<TJogcimekForm>(crit); },
             [](QWidget* w) { static_cast<TJogcimekForm*>(w)->GenerateQuery(); },
             [&](QWidget* w) {
                 const auto* f = static_cast<TJogcimekForm*>(w);
                 const common::FilterConditions fc = postings::JogcimSzures(crit);
                 return Statement{
                     postings::JogcimListaAlap() + fc.sqlText()
                         + postings::JogcimListaRendezes(f->browse()->RendezesMezo, f->browse()->RendezesIrany),
                     fc.values};
             }});
}

// Adds the partners numbered from to to, both ends included. Number 42 becomes "Mért partner
// 0000042" with tax number 12345672-2-41; the padding makes the names sort like the numbers. The
// type is V, S or null by the remainder of 3. The space after each modulo sign matters: arg()
// would take "%10" for a place marker.
void addPartners(const QSqlDatabase& c, int from, int to)
{
    db::execText(c,
                 u"insert into ugyfel (szlanev, szlaorszag, szlairsz, szlavaros, szlacim, adoszam, tipus) "
                 "select 'Mért partner ' || lpad(g::text, 7, '0'), 'Magyarország', '1011', 'Budapest', "
                 "'Fő utca ' || g, '1234567' || (g % 10) || '-2-41', case g % 3 when 0 then 'V' when 1 then "
                 "'S' end from generate_series(%1, %2) g; analyze ugyfel"_s.arg(from)
                     .arg(to));
}

// Even numbers become B titles in column 1, odd ones K titles in column 5; the VAT code runs from
// 1 to 9 and each tenth title is hidden. Title 10 is thus B, column 1, code 2 and hidden.
void addTitles(const QSqlDatabase& c, int from, int to)
{
    db::execText(c,
                 u"insert into jogcimek (gyorskod, megnevezes, bvagyk, oszlopid, afakod, rejtett) "
                 "select 'g' || g, 'Mért jogcím ' || g, case when g % 2 = 0 then 'B' else 'K' end, "
                 "case when g % 2 = 0 then 1 else 5 end, 1 + g % 9, case when g % 10 = 0 then 'T' end "
                 "from generate_series(%1, %2) g; analyze jogcimek"_s.arg(from)
                     .arg(to));
}

// Copies every invoice (without lines) copies more times, under numbers of their own.
void growInvoices(const QSqlDatabase& c, int copies)
{
    // The column list comes from the catalogue, so the copy follows the table as it is. The id and
    // the invoice number are left out because the copies get new ones.
    const QString columns = db::scalar(c,
                                       u"select string_agg(column_name, ', ' order by ordinal_position) from "
                                       "information_schema.columns where table_name = 'szamla' and column_name "
                                       "not in ('id', 'bizonylatszam') and table_schema = current_schema()"_s)
                                .toString();
    const int top = db::scalar(c, u"select max(id) from szamla"_s).toInt();
    for (int k = 1; k <= copies; ++k) {
        // Shifting by k * top keeps the ids apart: with top 1000, the second copy of invoice 7
        // gets id 2007 and its number ends in "/2". The limit on id selects the originals, so
        // earlier copies are not copied again.
        db::execText(c,
                     u"insert into szamla (id, bizonylatszam, %1) select id + %2, bizonylatszam || '/%3', %1 "
                     "from szamla where id between 1 and %4"_s.arg(columns)
                         .arg(k * top)
                         .arg(k)
                         .arg(top));
    }
    // The ids above were given explicitly and did not move the sequence; without this a later
    // insert would be handed an id already in use.
    db::execText(c, u"select setval(pg_get_serial_sequence('szamla', 'id'), (select max(id) from szamla))"_s);
    // Sent on its own, since PostgreSQL refuses VACUUM inside a transaction block, and several
    // statements in one string would count as one.
    db::execText(c, u"vacuum analyze szamla"_s);
}

int count(const QSqlDatabase& c, const QString& sql)
{
    return db::scalar(c, sql).toInt();
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt reads this when the application object is made, so it has to come first; the windows then
    // need no display.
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
        addPartners(c, 1, 18000);
        addTitles(c, 1, 1950);
        db::execText(c, u"analyze"_s);
        // Counts when called, so the same lambda describes the data before and after the growth.
        // The size names passed to the registers are rounded; these are the real numbers.
        const auto sizes = [&] {
            return u"%1 outgoing invoices, %2 partners, %3 titles"_s
                .arg(count(c, u"select count(*) from szamla where tipus = 'K'"_s))
                .arg(count(c, u"select count(*) from ugyfel"_s))
                .arg(count(c, u"select count(*) from jogcimek"_s));
        };
        out << "\n" << sizes() << Qt::endl;
        invoiceRegister(out, c, u"the generated year"_s);
        partnerRegister(out, c, u"20 000"_s);
        titleRegister(out, c, u"2 000"_s);

        // Nine copies beside the originals make ten times the invoices. The partner and title
        // ranges go on where the first calls stopped, which keeps their numbers distinct.
        growInvoices(c, 9);
        addPartners(c, 18001, 198000);
        addTitles(c, 1951, 19950);
        db::execText(c, u"analyze"_s);
        out << "\n" << sizes() << Qt::endl;
        invoiceRegister(out, c, u"ten times the year"_s);
        partnerRegister(out, c, u"200 000"_s);
        titleRegister(out, c, u"20 000"_s);
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        rc = 1;
    }
    // The local message service, data module and session are about to go out of scope, so the
    // global pointers to them are reset first. The connections are closed before the server is
    // stopped, and the server before its temporary directory is deleted.
    platform::setMessageService(previous);
    dm.closeAll();
    setDataModule(nullptr);
    setSession(nullptr);
    bench::stopInstance(dir.path());
    return rc;
}
