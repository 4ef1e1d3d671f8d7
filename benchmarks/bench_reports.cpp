// Times the report windows (the cash-flow list, the annual summary, the income statement,
// the account-assignment lines, the two summary lists and the partner turnover) over
// generated years of 10 000, 100 000 and 300 000 postings (benchcompany.h; the lines and
// the invoices stay those of the 100 000), on the program's own local instance (durable
// settings), each figure beside its bare counterpart measured in the same run: the window
// from show to its first rows and to its whole list, against the list's own SELECT run bare
// (forward-only, every value read once); the year's cash flow and a month of lines written
// to PDF beside the painting limit (the same pages drawn by a plain QPdfWriter loop) and
// their first preview pages beside a one-page list's; the 250 000 lines re-sorted by name
// beside a plain stable sort of the same keys, and exported beside libxlsxwriter writing
// the same cells alone; and the plans of the statements.
#include "benchcompany.h"
#include "benchprint.h"
#include "connections.h"
#include "db/db.h"
#include "eredmeny.h"
#include "eredmenykimutatas.h"
#include "eveslista.h"
#include "evesosszesito.h"
#include "excelmentes.h"
#include "kimutatasexcel.h"
#include "kimutatasnyomtatas.h"
#include "kontirsoroslista.h"
#include "messages/messages.h"
#include "osszesitolista.h"
#include "partnerforglista.h"
#include "penzforgalom.h"
#include "penzforglista.h"
#include "report/document.h"
#include "report/fonts.h"
#include "session.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <exception>
#include <numeric>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

// Thrown to leave the measuring early and still pass through the clean-up in main. It is not a
// std::exception, so it gets a handler of its own and the exit code stays 0.
struct Done
{};

// Keeps the windows from waiting for an answer: messages vanish and each question gets Yes,
// whatever its default.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString&) override {}
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
};

// Works on its own copy of the list. The five runs of measure give the third value in order, the
// eleven kept preview runs the sixth; an empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString ms(double v)
{
    return QString::number(v, 'f', 1) + u" ms"_s;
}

// Wording for the printout only; a missed target does not make the program fail.
QString verdict(bool ok)
{
    return ok ? u"met"_s : u"MISSED"_s;
}

// The statement run bare on a connection of its own: forward-only, every value read once.
double bare(const QSqlDatabase& main, const QString& sql, const QVariantList& values, int* rows)
{
    // The fixed connection name is free again when the function returns, which lets the next
    // measurement use it.
    db::openCopy(main.connectionName(), u"bench_bare"_s);
    double took = 0;
    {
        // The handle and the query live in this block alone, because removeDatabase below must
        // find neither in use. The query is declared later and so is destroyed first.
        QSqlDatabase d = QSqlDatabase::database(u"bench_bare"_s, false);
        QElapsedTimer t;
        // Connecting is already done here, so the figure holds preparing, executing and reading,
        // not the login.
        t.start();
        QSqlQuery q(d);
        q.setForwardOnly(true);
        // Has the driver hand over numeric columns as text instead of rounding them to double, so
        // exact amounts keep their digits.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(sql);
        for (const QVariant& v : values) {
            q.addBindValue(v);
        }
        db::execOrThrow(q);
        const int columns = q.record().count();
        int n = 0;
        while (q.next()) {
            // Fetching each field charges the bare run with the conversion to QVariant; without it
            // the ratio would compare the window with less work.
            for (int i = 0; i < columns; ++i) {
                (void)q.value(i);
            }
            ++n;
        }
        *rows = n;
        took = t.nsecsElapsed() / 1e6;
    }
    QSqlDatabase::removeDatabase(u"bench_bare"_s);
    return took;
}

// EXPLAIN takes no bound values: the benchmark's own fixed values are written into the text.
QString withLiterals(const QString& sql, const QVariantList& values)
{
    QString text;
    int next = 0;
    // Places the values one after the other where question marks stand: "datum < ? and pvagyb = ?"
    // with 1 July 2024 and P becomes "datum < '2024-07-01'::date and pvagyb = 'P'". A question
    // mark inside a quoted literal would be taken for a placeholder too; those left over when the
    // values run out are copied as they are.
    for (const QChar ch : sql) {
        if (ch != u'?' || next >= values.size()) {
            text += ch;
            continue;
        }
        const QVariant& v = values.at(next++);
        if (v.typeId() == QMetaType::QDate) {
            // The cast gives the literal the type that the bound date would have had, so the
            // planner compares dates.
            text += u'\'' + v.toDate().toString(Qt::ISODate) + u"'::date"_s;
        } else if (v.typeId() == QMetaType::QString) {
            // Doubling the quotes keeps a text such as O'Neil inside its literal.
            text += u'\'' + v.toString().replace(u'\'', u"''"_s) + u'\'';
        } else {
            text += v.toString();
        }
    }
    return text;
}

// With "analyze" the server really executes the statement, so the plan shows actual row counts,
// and a statement that writes would change the data. Costs and timings are switched off, which
// leaves the shape of the plan, the rows and the buffers.
QStringList plan(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    const QString text = withLiterals(sql, values);
    QSqlQuery q(db);
    if (!q.exec(u"explain (analyze, buffers, costs off, timing off) "_s + text)) {
        throw std::runtime_error(q.lastError().text().toStdString());
    }
    QStringList lines;
    while (q.next()) {
        lines << u"    "_s + q.value(0).toString();
    }
    return lines;
}

// The heap this process has in use, in kB (freed memory that the heap keeps does not count).
long heapInUseKb()
{
    // mallinfo2 belongs to glibc; its fields are size_t, so the byte count does not wrap at 2 GB
    // as the int fields of the older mallinfo do.
    return long(mallinfo2().uordblks / 1024);
}

// The peak resident memory of psql holding the statement's whole result, in kB, as
// /usr/bin/time tells it of that one process.
long psqlPeakKb(const QSqlDatabase& c, const QString& sql)
{
    // Looked up on the PATH first, with the usual place of a Debian package as the fallback.
    QString psql = QStandardPaths::findExecutable(u"psql"_s);
    if (psql.isEmpty()) {
        psql = u"/usr/lib/postgresql/15/bin/psql"_s;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Handed over in the environment, so psql does not stop to ask for it and it does not appear
    // among the arguments.
    env.insert(u"PGPASSWORD"_s, c.password());
    p.setProcessEnvironment(env);
    // The printed rows are thrown away; what counts is the memory psql needs to hold the result
    // before printing it.
    p.setStandardOutputFile(QProcess::nullDevice());
    // "%M" makes time report the peak resident size in kB. For psql, -X skips the user's start-up
    // file, -q, -A and -t leave bare rows without alignment or headings, so personal settings and
    // formatting do not colour the figure.
    QStringList args{u"-f"_s,
                     u"%M"_s,
                     psql,
                     u"-X"_s,
                     u"-q"_s,
                     u"-A"_s,
                     u"-t"_s,
                     u"-h"_s,
                     c.hostName(),
                     u"-U"_s,
                     c.userName(),
                     u"-d"_s,
                     c.databaseName(),
                     u"-c"_s,
                     sql};
    // Qt gives -1 when no port was set; psql then falls back on its own default.
    if (c.port() > 0) {
        args << u"-p"_s << QString::number(c.port());
    }
    p.start(u"/usr/bin/time"_s, args);
    // Waits up to ten minutes. time passes on the exit status of the program it ran, so a failed
    // statement shows up here as well.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        throw std::runtime_error("psql failed: " + p.readAllStandardError().toStdString());
    }
    // time writes to the same error stream after psql has ended, so its number is the last line
    // even when psql printed notices before it.
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().split(u'\n');
    return lines.isEmpty() ? 0 : lines.last().trimmed().toLong();
}

// One run of one window: first and whole are milliseconds from the same start, bare is the time of
// the plain statement, and rows is what the list held at the end.
struct Figures
{
    double first = 0;
    double whole = 0;
    double bare = 0;
    int rows = 0;
};

// Needs at least one run, since the row count is taken from the first. The ratio divides the
// medians, with a floor of 0.001 ms against division by zero.
void report(QTextStream& out, const QString& label, const QList<Figures>& runs)
{
    QList<double> first, whole, bareRuns;
    for (const Figures& f : runs) {
        first << f.first;
        whole << f.whole;
        bareRuns << f.bare;
    }
    const double ratio = median(whole) / std::max(0.001, median(bareRuns));
    out << "  " << label << ": " << runs.first().rows << " rows; from show to the first rows " << ms(median(first))
        << " (target < 150 ms: " << verdict(median(first) < 150) << "); whole list " << ms(median(whole))
        << ", the same SELECT bare " << ms(median(bareRuns)) << ", ratio " << QString::number(ratio, 'f', 2)
        << " (target <= 1.3: " << verdict(ratio <= 1.3) << ")" << Qt::endl;
}

// Measures one opening of the cash-flow window over 2024. The window is constructed before the
// clock starts, so its construction is not in the figure; the bare statement is then built from
// the same criteria and the place that the window itself uses.
Figures cashFlow(const QSqlDatabase& c)
{
    Figures f;
    reports::PenzforgKriteriumok k;
    k.SzuresTorlese();
    k.datumtol = QDate(2024, 1, 1);
    k.datumig = QDate(2024, 12, 31);
    TPenzforgListaForm w(k);
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    w.show(); // the first rows are in when it returns
    f.first = t.nsecsElapsed() / 1e6;
    // The rest of the list arrives through the event loop, which sleeps between events instead of
    // polling.
    while (!w.teljesLista()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    f.whole = t.nsecsElapsed() / 1e6;
    f.rows = w.sorok()->rowCount();
    int bareRows = 0;
    const reports::PenzforgEpites e = reports::PenzforgLekerdezes(k, w.hely(), u"DATUM"_s, u"ASC"_s);
    f.bare = bare(c, e.rowsSql, e.values, &bareRows);
    // The rows in the model and the count in the totals must both agree with the bare statement;
    // otherwise the ratio would compare different work.
    if (bareRows != f.rows || w.osszesen().darab != f.rows) {
        throw std::runtime_error("the cash flow read other rows");
    }
    w.close();
    return f;
}

// This window is not streamed: its list is complete when show() returns, so the first rows and the
// whole list share one time. Init is inside the measured stretch, unlike the construction.
Figures annual(const QSqlDatabase& c)
{
    Figures f;
    reports::EvesListaKriteriumok k;
    k.SzuresTorlese();
    TEvesListaForm w(k);
    QElapsedTimer t;
    t.start();
    w.Init();
    w.show();
    f.first = f.whole = t.nsecsElapsed() / 1e6;
    f.rows = w.sorok()->rowCount();
    int bareRows = 0;
    QVariantList values{QDate(2024, 1, 1), QDate(2025, 1, 1)};
    f.bare = bare(c, reports::EvesHonapokSql(reports::EvesListaFeltetel(k)), values, &bareRows);
    w.close();
    return f;
}

// Measured like the annual summary, with Init and show() as a single step and one figure for both
// times.
Figures income(const QSqlDatabase& c)
{
    Figures f;
    TEredmenykimutatasForm w;
    QElapsedTimer t;
    t.start();
    w.Init();
    w.show();
    f.first = f.whole = t.nsecsElapsed() / 1e6;
    f.rows = w.sorok()->rowCount();
    int bareRows = 0;
    f.bare = bare(c, reports::EredmenySql(), {QDate(2024, 1, 1), QDate(2025, 1, 1)}, &bareRows);
    w.close();
    return f;
}

// Without arguments this covers the whole of 2024; linesPrint narrows it to January. The dates are
// set after SzuresTorlese, so the reset cannot undo them.
postings::PostingCriteria yearOfLines(const QDate& from = QDate(2024, 1, 1), const QDate& to = QDate(2024, 12, 31))
{
    postings::PostingCriteria k;
    k.SzuresTorlese();
    k.datumtol = from;
    k.datumig = to;
    return k;
}

// A streamed list from show to its first rows and to its end.
template <class W>
void shown(W& w, Figures& f)
{
    QEventLoop loop;
    QElapsedTimer t;
    // The caller has already constructed the window, so the clock covers showing and loading. The
    // type passed in needs show(), teljesLista() and sorok(), which the three streamed lists
    // measured through here have in common.
    t.start();
    w.show();
    f.first = t.nsecsElapsed() / 1e6;
    while (!w.teljesLista()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    f.whole = t.nsecsElapsed() / 1e6;
    f.rows = w.sorok()->rowCount();
}

Figures lines(const QSqlDatabase& c)
{
    Figures f;
    postings::PostingCriteria k = yearOfLines();
    TKontirsoroslistaForm w(k);
    shown(w, f);
    int bareRows = 0;
    // Built from the window's own epites(), so the filter and its values are those the window
    // used; only the ordering is named here and has to match the window's.
    f.bare = bare(c, reports::kontirsorSql(w.epites(), u"DATUM"_s, u"ASC"_s), w.epites().values, &bareRows);
    if (bareRows != f.rows || w.osszesen().count != f.rows) {
        throw std::runtime_error("the lines read other rows");
    }
    w.close();
    return f;
}

// Serves both summary lists; mod decides whether the lines are summed by title or by group, and
// the statement taken from the window follows it.
Figures summary(const QSqlDatabase& c, reports::OsszesitoMod mod)
{
    Figures f;
    reports::OsszesitoKriteriumok k;
    k.SzuresTorlese();
    k.datumtol = QDate(2024, 1, 1);
    k.datumig = QDate(2024, 12, 31);
    TOsszesitolistaForm w(k, nullptr, mod);
    shown(w, f);
    int bareRows = 0;
    f.bare = bare(c, reports::osszesitoSql(w.epites(), u"MEGNEVEZES"_s, u"ASC"_s), w.epites().values, &bareRows);
    if (bareRows != f.rows) {
        throw std::runtime_error("the summary read other rows");
    }
    w.close();
    return f;
}

// Outgoing invoices, largest gross amount first. The type is given twice, in the criteria and to
// the window, and the two have to agree.
Figures partners(const QSqlDatabase& c)
{
    Figures f;
    reports::PartnerForgKriteriumok k;
    k.SzamlaTipus = u"K"_s;
    k.SzuresTorlese();
    TPartnerForgListaForm w(k, nullptr, u"K"_s);
    shown(w, f);
    int bareRows = 0;
    f.bare = bare(c, reports::partnerForgSql(w.epites(), u"BRUTTO"_s, u"DESC"_s), w.epites().values, &bareRows);
    if (bareRows != f.rows) {
        throw std::runtime_error("the partner turnover read other rows");
    }
    w.close();
    return f;
}

// Each of the five rounds goes through all the windows, so a slow spell of the machine spreads
// over them instead of falling on one. No round is dropped as a warm-up; the median of five sets a
// single cold one aside.
void measure(QTextStream& out, const QSqlDatabase& c, const QString& size)
{
    out << "\n" << size << " postings in the year\n";
    QList<Figures> cash, year, result, kontir, byTitle, byGroup, turnover;
    for (int run = 0; run < 5; ++run) {
        cash << cashFlow(c);
        year << annual(c);
        result << income(c);
        kontir << lines(c);
        byTitle << summary(c, reports::OsszesitoMod::Jogcim);
        byGroup << summary(c, reports::OsszesitoMod::Csoport);
        turnover << partners(c);
    }
    report(out, u"cash flow (Minden pénztár, the year)"_s, cash);
    report(out, u"annual summary (yearly rows on)"_s, year);
    report(out, u"income statement"_s, result);
    report(out, u"account-assignment lines (the year)"_s, kontir);
    report(out, u"summary by title (the year)"_s, byTitle);
    report(out, u"summary by group (the year)"_s, byGroup);
    report(out, u"partner turnover (outgoing invoices)"_s, turnover);
}

// The year's cash flow to PDF beside the painting limit; the first preview page beside a
// one-page list's.
void prints(QTextStream& out, const QSqlDatabase& c, const QString& folder)
{
    reports::PenzforgKriteriumok k;
    k.SzuresTorlese();
    k.datumtol = QDate(2024, 1, 1);
    k.datumig = QDate(2024, 12, 31);
    const QList<reports::PenzHely> helyek = reports::PenzHelyek(c);
    // Takes the first place in the list, whereas the plan printed in main is made for the third,
    // so this printout covers another selection.
    const reports::PenzforgEpites e = reports::PenzforgLekerdezes(k, helyek.at(0), u"DATUM"_s, u"ASC"_s);
    reports::PenzforgNyomtatasAdatok a;
    // The rows and the totals are read before the clock starts: the print figure holds layout and
    // PDF writing but no database time.
    QSqlQuery q = db::exec(c, e.rowsSql, e.values);
    while (q.next()) {
        a.sorok << reports::readPenzforgSor(q);
    }
    a.osszesen = reports::PenzforgOsszesites(c, e);
    a.szurt = e.szurt;
    a.leiras = e.leiras;
    reports::NyomtatasFejlec f;
    f.lista1Sor = u"Mérés Kft."_s;
    f.nyomtatasIdeje = QDateTime::currentDateTime();
    f.lablec = u"Készült a Stelvarodnik programmal"_s;
    f.satirozasSzin = QColor(220, 220, 220);

    const QString pdf = folder + u"/penzforgalom.pdf"_s;
    QElapsedTimer t;
    t.start();
    report::Document doc = report::startLayout(reports::PenzforgListaNyomtatas(a, f, false));
    doc.writePdf(pdf);
    const double write = t.nsecsElapsed() / 1e6;
    // Gathered after the time is taken, so collecting the pages does not count as printing. The
    // limit then draws these same pages, which makes the ratio show what the layout adds to the
    // drawing.
    const bench::PrintedPages pages = bench::collectPages(doc);
    const double limit = double(bench::paintingLimitMs(pages, folder + u"/limit.pdf"_s));
    const double ratio = write / std::max(1.0, limit);
    out << "\n[cash flow print] " << a.sorok.size() << " rows, " << doc.pageCount()
        << " pages: made and written to PDF in " << ms(write) << ", painting limit " << ms(limit) << ", ratio "
        << QString::number(ratio, 'f', 2) << " (target <= 2: " << verdict(ratio <= 2) << ")" << Qt::endl;

    // Times layout and drawing of the first page alone, twelve times with the first left out, and
    // gives the median of the other eleven. A new document each time prevents a page laid out
    // earlier from being reused.
    auto firstPage = [&](const reports::PenzforgNyomtatasAdatok& in) {
        QList<double> runs;
        for (int i = 0; i < 12; ++i) {
            QElapsedTimer p;
            p.start();
            report::Document d = report::startLayout(reports::PenzforgListaNyomtatas(in, f, false));
            // Asking for one page is the point of the comparison: if a long list had to be laid
            // out to its end first, its time would grow with its length.
            d.layoutPages(1);
            d.pageImage(0, 96);
            if (i > 0) {
                runs << p.nsecsElapsed() / 1e6;
            }
        }
        return median(runs);
    };
    reports::PenzforgNyomtatasAdatok one = a;
    // The first 40 rows stand for a list of one page; the totals and the description remain those
    // of the whole year. A shorter list would simply give the rows it has.
    one.sorok = a.sorok.mid(0, 40);
    // The result is dropped on purpose: what this call leaves warm then helps both lists measured
    // below, not only the second.
    firstPage(one);
    const double onePage = firstPage(one);
    const double whole = firstPage(a);
    out << "[cash flow print] first preview page of the whole year " << ms(whole) << ", of a one-page list "
        << ms(onePage) << ", ratio " << QString::number(whole / std::max(0.001, onePage), 'f', 2)
        << " (target: as fast, within 20 %: " << verdict(whole <= onePage * 1.2) << ")" << Qt::endl;
}

// The year's lines: re-sorted by the partner's name beside a plain stable sort of the same
// collation keys, and exported beside libxlsxwriter writing the same cells alone.
void linesInMemory(QTextStream& out, const QSqlDatabase& c, const QString& folder)
{
    postings::PostingCriteria k = yearOfLines();
    // Read before the window is made, so the difference covers the window together with its rows.
    const long heapBefore = heapInUseKb();
    TKontirsoroslistaForm w(k);
    Figures f;
    shown(w, f);
    const long listKb = heapInUseKb() - heapBefore;
    // psql's own size first, so that only the rows it holds are counted.
    const long psqlEmpty = psqlPeakKb(c, u"select 1"_s);
    // The statement goes to psql on the command line, which carries no bound values, so they are
    // written into the text.
    const long psqlRows =
        psqlPeakKb(c, withLiterals(reports::kontirsorSql(w.epites(), u"DATUM"_s, u"ASC"_s), w.epites().values));
    // psql's size with a one-row result is taken off its size with the whole list. If the list
    // takes 90 MB and psql grows from 10 to 70 MB, the ratio is 90 / 60 = 1.5, just within the
    // target. The floor of 1 kB guards the division.
    const double mratio = double(listKb) / std::max(1.0, double(psqlRows - psqlEmpty));
    out << "\n[lines] " << f.rows << " lines held by the list: " << listKb / 1024 << " MB more heap in use; psql "
        << "holding the same rows " << (psqlRows - psqlEmpty) / 1024 << " MB over its own " << psqlEmpty / 1024
        << " MB, ratio " << QString::number(mratio, 'f', 2) << " (target <= 1.5: " << verdict(mratio <= 1.5) << ")"
        << Qt::endl;
    KontirSorok* m = w.sorok();
    const int name = m->fieldColumn(u"UGYFELNEV"_s);
    QList<double> model, plain;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        // The direction changes from run to run (even runs ascending, odd ones descending), so no
        // run merely sorts a list that is already in the wanted order.
        m->sortRows(name, run % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        model << t.nsecsElapsed() / 1e6;

        t.restart();
        // Making the collator and the keys is inside the measured time, since a plain sort by name
        // could not do without them.
        const QCollator collator = browseCollator();
        const QList<reports::KontirSor>& rows = m->rows();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(rows.size()));
        for (const reports::KontirSor& r : rows) {
            keys.push_back(collator.sortKey(r.ugyfelnev));
        }
        // Only the row numbers are sorted, not the rows, so moving whole records does not weigh on
        // the comparison.
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        const bool desc = run % 2;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int cmp = keys[size_t(a)].compare(keys[size_t(b)]);
            // Descending turns the comparison round instead of reversing the result, so lines with
            // the same name keep their order in both directions. Both forms are strict, as
            // stable_sort requires.
            return desc ? cmp > 0 : cmp < 0;
        });
        plain << t.nsecsElapsed() / 1e6;
    }
    const double ratio = median(model) / std::max(0.001, median(plain));
    out << "[lines] " << f.rows << " lines re-sorted by partner name in " << ms(median(model))
        << ", a plain stable sort of the same keys " << ms(median(plain)) << ", ratio "
        << QString::number(ratio, 'f', 2) << " (target <= 2: " << verdict(ratio <= 2) << ")" << Qt::endl;

    // The export as Alt+X writes it, and the same cells through libxlsxwriter alone.
    const core::ExportTabla t =
        core::ExportTablaRacsbol(m, w.findChild<QTableView*>(u"KontirsorGrid"_s)->horizontalHeader());
    using Cell = std::variant<std::monostate, double, std::string>;
    // The cells are converted before any clock starts, row by row, so the library's figure holds
    // writing alone.
    std::vector<Cell> cells;
    const int columns = int(t.oszlopok.size());
    cells.reserve(size_t(t.sorok) * size_t(columns));
    for (int r = 0; r < t.sorok; ++r) {
        for (int col = 0; col < columns; ++col) {
            const QVariant v = t.ertek(r, col);
            if (v.isNull()) {
                // An empty variant marks a null; the writing loop passes over it and leaves the
                // cell blank.
                cells.emplace_back();
            } else if (v.canConvert<common::Money>() && v.metaType() == QMetaType::fromType<common::Money>()) {
                // Money counts in ten-thousandths here: 12 500 000 units are written as 1250.
                cells.emplace_back(double(v.value<common::Money>().units()) / 10000.0);
            } else if (v.metaType() == QMetaType::fromType<QDate>()) {
                // Excel stores a date as the number of days from 30 December 1899, so 1 January
                // 2024 becomes 45292.
                cells.emplace_back(double(QDate(1899, 12, 30).daysTo(v.toDate())));
            } else if (v.metaType() == QMetaType::fromType<int>() || v.metaType() == QMetaType::fromType<double>()) {
                cells.emplace_back(v.toDouble());
            } else {
                // toStdString gives UTF-8, which is the encoding libxlsxwriter expects.
                cells.emplace_back(v.toString().toStdString());
            }
        }
    }
    QList<double> ours, lib;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer e;
        e.start();
        // Any outcome other than Rendben ends the benchmark, so the time of a failed export never
        // enters the median.
        if (core::KimutatasExcelbeMentese(t, folder + u"/kontir.xlsx"_s) != core::ExportEredmeny::Rendben) {
            throw std::runtime_error("the lines' export failed");
        }
        ours << e.nsecsElapsed() / 1e6;

        e.restart();
        lxw_workbook_options options{};
        // The library then writes each row out when the next one begins instead of holding the
        // sheet in memory. This needs the cells in row order, which the loops below keep to.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt((folder + u"/kontir-lxw.xlsx"_s).toLocal8Bit().constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Munka1");
        // The headings take row 0, which is why the data rows are shifted by one below.
        for (int col = 0; col < columns; ++col) {
            worksheet_write_string(sheet, 0, lxw_col_t(col), t.oszlopok[col].felirat.toStdString().c_str(), nullptr);
        }
        size_t i = 0;
        for (int r = 0; r < t.sorok; ++r) {
            // i moves on with each column, blank cells included; if it advanced only on a write,
            // the values after the first null would land in the wrong cells.
            for (int col = 0; col < columns; ++col, ++i) {
                const Cell& cell = cells[i];
                if (const double* d = std::get_if<double>(&cell)) {
                    worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(col), *d, nullptr);
                } else if (const std::string* text = std::get_if<std::string>(&cell)) {
                    worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(col), text->c_str(), nullptr);
                }
            }
        }
        // The file is put together and packed here, and the book is freed, so the clock has to
        // stop after this call and not before.
        workbook_close(book);
        lib << e.nsecsElapsed() / 1e6;
    }
    const double xratio = median(ours) / std::max(0.001, median(lib));
    out << "[lines] " << t.sorok << " lines to .xlsx in " << ms(median(ours)) << ", libxlsxwriter alone "
        << ms(median(lib)) << ", ratio " << QString::number(xratio, 'f', 2)
        << " (target <= 1.3: " << verdict(xratio <= 1.3) << ")" << Qt::endl;
    w.close();
}

// A month of lines (landscape, two rows a line) to PDF beside the painting limit; the first
// preview page beside a one-page list's.
void linesPrint(QTextStream& out, const QSqlDatabase& c, const QString& folder)
{
    // One month is enough for a long document, as each line takes two rows on the page.
    const reports::KontirsorLekerdezes e =
        reports::kontirsorLekerdezes(yearOfLines(QDate(2024, 1, 1), QDate(2024, 1, 31)));
    reports::KontirNyomtatasAdatok a;
    QSqlQuery q(c);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(reports::kontirsorSql(e, u"DATUM"_s, u"ASC"_s));
    for (const QVariant& v : e.values) {
        q.addBindValue(v);
    }
    db::execOrThrow(q);
    // Read to the end before the clock starts, so the print time below contains no waiting for the
    // server.
    while (q.next()) {
        a.sorok << reports::kontirSorOlvasas(q);
    }
    a.osszesen = reports::kontirOsszesites(c, e);
    a.szurt = e.szurt;
    a.leiras = e.leiras;
    a.csoport = true;
    reports::NyomtatasFejlec f;
    f.lista1Sor = u"Mérés Kft."_s;
    f.nyomtatasIdeje = QDateTime::currentDateTime();
    f.lablec = u"Készült a Stelvarodnik programmal"_s;
    f.satirozasSzin = QColor(220, 220, 220);

    QElapsedTimer t;
    t.start();
    // Timed from the start of the layout to the finished file, then compared with drawing the same
    // pages alone, as for the cash flow.
    report::Document doc = report::startLayout(reports::KontirsorokNyomtatas(a, f));
    doc.writePdf(folder + u"/kontirsorok.pdf"_s);
    const double write = t.nsecsElapsed() / 1e6;
    const bench::PrintedPages pages = bench::collectPages(doc);
    const double limit = double(bench::paintingLimitMs(pages, folder + u"/kontir-limit.pdf"_s));
    const double ratio = write / std::max(1.0, limit);
    out << "\n[lines print] " << a.sorok.size() << " lines of January, " << doc.pageCount()
        << " pages: made and written to PDF in " << ms(write) << ", painting limit " << ms(limit) << ", ratio "
        << QString::number(ratio, 'f', 2) << " (target <= 2: " << verdict(ratio <= 2) << ")" << Qt::endl;

    // The same measure as for the cash flow: one page laid out and drawn in a new document, first
    // run dropped, median of eleven.
    auto firstPage = [&](const reports::KontirNyomtatasAdatok& in) {
        QList<double> runs;
        for (int i = 0; i < 12; ++i) {
            QElapsedTimer p;
            p.start();
            report::Document d = report::startLayout(reports::KontirsorokNyomtatas(in, f));
            d.layoutPages(1);
            d.pageImage(0, 96);
            if (i > 0) {
                runs << p.nsecsElapsed() / 1e6;
            }
        }
        return median(runs);
    };
    reports::KontirNyomtatasAdatok one = a;
    // Fifteen lines are used here against 40 in the cash flow, because a line takes two rows on a
    // landscape page.
    one.sorok = a.sorok.mid(0, 15);
    // An unrecorded round, so that the short list, measured first, does not bear the warming up
    // alone.
    firstPage(one);
    const double onePage = firstPage(one);
    const double whole = firstPage(a);
    out << "[lines print] first preview page of the month " << ms(whole) << ", of a one-page list " << ms(onePage)
        << ", ratio " << QString::number(whole / std::max(0.001, onePage), 'f', 2)
        << " (target: as fast, within 20 %: " << verdict(whole <= onePage * 1.2) << ")" << Qt::endl;
}

// The generated lines have no group: five of every six lines get one of five groups.
void spreadGroups(const QSqlDatabase& c)
{
    // Makes the groups 901 to 905, the ids that the update below hands out.
    db::execText(c,
                 u"insert into csoportok (id, tipus, megnevezes) select 900 + g, 'C1', 'Mérési csoport ' || g from "
                 "generate_series(1, 5) g"_s);
    db::execText(c, u"update konyvelestetel set csoport1 = 900 + id % 6 where id % 6 <> 0"_s);
    // The update left an old version of each changed row; clearing them and renewing the
    // statistics keeps that from slowing or misleading the measured statements.
    db::execText(c, u"vacuum analyze konyvelestetel"_s);
}

// The generated invoices are all settled on time; spread them over every settlement state.
void spreadSettlements(const QSqlDatabase& c)
{
    // Both parities: the outgoing and the incoming invoices alternate by id.
    for (const QString& sql :
         {u"update szamla set kiegyenlites = null, kiegyenlitve = 0 where id % 12 in (1, 2)"_s,
          u"update szamla set kiegyenlites = null, kiegyenlitve = round(brutto / 2), esedekesseg = date "
          "'2099-12-31' where id % 12 in (3, 4)"_s,
          u"update szamla set kiegyenlites = esedekesseg + interval '5 days' where id % 12 in (5, 6)"_s,
          u"update szamla set kiegyenlites = null, kiegyenlitve = brutto + 100 where id % 12 in (7, 8)"_s,
          u"vacuum analyze szamla"_s}) {
        // One statement per call, because VACUUM cannot run in the implicit transaction of a
        // longer string. By the remainder of 12, 1 and 2 become unpaid, 3 and 4 half paid and due
        // in 2099, 5 and 6 paid five days late, 7 and 8 overpaid by 100 without a settlement date;
        // 0 and 9 to 11 stay as generated. Invoice 15 has remainder 3 and is therefore half paid.
        db::execText(c, sql);
    }
}

// Copies the year's postings into more of the same year (the lists read no lines).
void growYear(const QSqlDatabase& c, int copies)
{
    // Read from the catalogue so that each column but the id is copied, dates included, which
    // keeps the copies in the same year.
    const QString columns = db::scalar(c,
                                       u"select string_agg(column_name, ', ' order by ordinal_position) from "
                                       "information_schema.columns where table_name = 'konyveles' and column_name "
                                       "<> 'id' and table_schema = current_schema()"_s)
                                .toString();
    const int top = db::scalar(c, u"select max(id) from konyveles"_s).toInt();
    for (int k = 1; k <= copies; ++k) {
        // With top 100 000, posting 5 returns as 100 005 and 200 005. The condition on id limits
        // each round to the originals, so the table grows by the same amount each time and does
        // not double.
        db::execText(c,
                     u"insert into konyveles (id, %1) select id + %2, %1 from konyveles where id <= %3"_s.arg(columns)
                         .arg(k * top)
                         .arg(top));
    }
    db::execText(c, u"vacuum analyze konyveles"_s);
}

} // namespace

int main(int argc, char* argv[])
{
    // Must precede the application object, which picks its platform plugin from it; no screen is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    report::installFontSubstitutions();
    // Removed with everything in it when main returns, so the server has to be stopped before
    // that.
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
        // The session's posting period is set to the generated year before any window is made.
        s.KonyvelesIdoszakTol = QDate(2024, 1, 1);
        s.KonyvelesIdoszakIg = QDate(2024, 12, 31);
        s.AktualisSorSzin = Qt::white;

        reports::PenzforgKriteriumok k;
        k.SzuresTorlese();
        k.datumtol = QDate(2024, 1, 1);
        k.datumig = QDate(2024, 12, 31);
        const QList<reports::PenzHely> helyek = reports::PenzHelyek(c);
        // The third place is the one printed as "Minden pénztár"; the list must have at least
        // three entries for this.
        const reports::PenzforgEpites e = reports::PenzforgLekerdezes(k, helyek.at(2), u"DATUM"_s, u"ASC"_s);
        // Limited to 300 rows, so the plan is the one for filling the top of the list and can
        // differ from that of the full statement.
        out << "\nplan of the cash flow's first rows (Minden pénztár):\n"
            << plan(c, e.rowsSql + u" limit 300"_s, e.values).join(u'\n') << Qt::endl;
        out << "plan of its totals:\n"
            << plan(c,
                    u"select count(*), sum(k.bevetel), sum(k.kiadas) from "_s + e.from + u" where "_s + e.where,
                    e.values)
                   .join(u'\n')
            << Qt::endl;
        // Sums what came before 1 July, about half of the generated year, so the plan shows the
        // cost of a balance carried forward from the middle of it.
        out << "plan of the opening balance of the cash desks:\n"
            << plan(c,
                    u"select sum(bevetel - kiadas) from konyveles where datum < ? and pvagyb = ?"_s,
                    {QDate(2024, 7, 1), u"P"_s})
                   .join(u'\n')
            << Qt::endl;
        reports::EvesListaKriteriumok ek;
        ek.SzuresTorlese();
        out << "plan of the annual summary's months:\n"
            << plan(c, reports::EvesHonapokSql(reports::EvesListaFeltetel(ek)), {QDate(2024, 1, 1), QDate(2025, 1, 1)})
                   .join(u'\n')
            << Qt::endl;

        // Done before the remaining plans and the timings, so those see invoices in each
        // settlement state and lines in several groups; the cash-flow and annual plans above do
        // not.
        spreadSettlements(c);
        spreadGroups(c);
        {
            const reports::KontirsorLekerdezes kl = reports::kontirsorLekerdezes(yearOfLines());
            out << "plan of the lines' first rows:\n"
                << plan(c, reports::kontirsorSql(kl, u"DATUM"_s, u"ASC"_s) + u" limit 300"_s, kl.values).join(u'\n')
                << Qt::endl;
            reports::OsszesitoKriteriumok ok;
            ok.SzuresTorlese();
            ok.datumtol = QDate(2024, 1, 1);
            ok.datumig = QDate(2024, 12, 31);
            const reports::OsszesitoLekerdezes ol = reports::osszesitoLekerdezes(ok, reports::OsszesitoMod::Jogcim);
            out << "plan of the summary by title:\n"
                << plan(c, reports::osszesitoSql(ol, u"MEGNEVEZES"_s, u"ASC"_s), ol.values).join(u'\n') << Qt::endl;
            reports::PartnerForgKriteriumok pk;
            pk.SzamlaTipus = u"K"_s;
            pk.SzuresTorlese();
            // Switched off after the reset, which would otherwise have the last word on it.
            pk.CBKiegyenlitett = false;
            const reports::PartnerForgLekerdezes pl = reports::partnerForgLekerdezes(pk, QDate(2024, 12, 31));
            out << "plan of the partner turnover (not the invoices settled on time):\n"
                << plan(c, reports::partnerForgSql(pl, u"BRUTTO"_s, u"DESC"_s), pl.values).join(u'\n') << Qt::endl;
        }

        // The generated size comes first because the two others are made from it, and the prints
        // and the in-memory tests also run on this data.
        measure(out, c, u"100 000"_s);
        // "lists": the lists of the 100 000 alone, e.g. under a profiler.
        if (app.arguments().contains(u"lists"_s)) {
            // Leaves the try block for the handler that does nothing, so the server is still
            // stopped and the connections closed.
            throw Done();
        }
        prints(out, c, dir.path());
        linesPrint(out, c, dir.path());
        linesInMemory(out, c, dir.path());
        // Two copies beside the original postings give three times 100 000.
        growYear(c, 2);
        measure(out, c, u"300 000"_s);
        // Keeps each thirtieth posting, 10 000 of the 300 000, picked evenly along the ids and not
        // as one stretch of them.
        db::execText(c, u"delete from konyveles where id % 30 <> 0"_s);
        // Deleted rows stay in the table's pages until they are vacuumed; without this the small
        // size would be measured with the dead rows of the large one still in the way.
        db::execText(c, u"vacuum analyze konyveles"_s);
        measure(out, c, u"10 000"_s);
    } catch (const Done&) {
    } catch (const std::exception& ex) {
        out << "failed: " << ex.what() << Qt::endl;
        rc = 1;
    }
    // Undone in the order of dependence: the global pointers must not outlive the local objects
    // behind them, and the connections are closed before the server they lead to is stopped.
    platform::setMessageService(previous);
    dm.closeAll();
    setDataModule(nullptr);
    setSession(nullptr);
    bench::stopInstance(dir.path());
    return rc;
}
