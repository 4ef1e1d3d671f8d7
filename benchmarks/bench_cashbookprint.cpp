// Times the two posting printouts over the generated year (100 000 postings), each figure
// beside its bare counterpart measured in the same run: the register's rows read by a
// plain SELECT; the cash book's layout, its first preview page (the first page laid out
// and painted, as the preview shows it) for a one-page and a whole year, each side written
// to PDF beside the painting limit (the same pages' texts, rules and shades drawn by a
// plain QPdfWriter loop with no layout); the list of postings likewise; and the memory a
// print takes over what the rows hold, for 10 000 and 300 000 postings.
#include "benchcompany.h"
#include "benchprint.h"
#include "common/money.h"
#include "connections.h"
#include "db/db.h"
#include "konyveleslista.h"
#include "messages/messages.h"
#include "report/document.h"
#include "report/fonts.h"
#include "session.h"
#include "stelvarodniknyomtatas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString&) override {}
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
};

long peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

postings::PostingRegisterRows readRows(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    static const char* const fields[] = {"bevetel",
                                         "bevert",
                                         "bevegyeb1",
                                         "bevegyeb2",
                                         "bevafa",
                                         "kiadas",
                                         "kiaanyag",
                                         "kiaszolg",
                                         "kiaber",
                                         "kiavallkiv",
                                         "kiaegyeb1",
                                         "kiaberuh",
                                         "kiaegyeb2",
                                         "kiaafa"};
    QString sql = u"select k.id, k.tipus, k.datum, k.sorrend, k.bizonylatszam, k.megnevezes, k.megjegyzes, "
                  u"k.pvagyb, k.bvagyk, u.szlanev"_s;
    for (const char* f : fields) {
        sql += u", k."_s + QLatin1String(f);
    }
    sql += u" from konyveles k left outer join ugyfel u on k.ugyfelid = u.id "
           u"where k.id > 0 and k.datum between ? and ? order by k.datum, k.sorrend, k.id"_s;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    q.addBindValue(from);
    q.addBindValue(to);
    db::execOrThrow(q);
    postings::PostingRegisterRows rows;
    while (q.next()) {
        postings::PostingRegisterRow r;
        r.id = q.value(0).toInt();
        r.tipus = q.value(1).toString().at(0);
        r.datum = q.value(2).toDate();
        r.sorrend = q.value(3).toInt();
        r.bizonylatszam = q.value(4).toString();
        r.megnevezes = q.value(5).toString();
        r.megjegyzes = q.value(6).toString();
        r.pvagyb = q.value(7).toString().at(0);
        r.bvagyk = q.value(8).toString().at(0);
        r.ugyfelnev = q.value(9).toString();
        for (int i = 0; i < postings::MoneyColumnCount; ++i) {
            r.money[i] = Money::fromDecimalText(q.value(10 + i).toString());
        }
        rows.append(r);
    }
    return rows;
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Wall time of f; the machine may be shared, so the processor time of this thread is kept
// beside it (lastCpu) and printed with every figure.
double lastCpu = 0;
template <typename F>
qint64 timed(F&& f)
{
    QElapsedTimer t;
    const double c0 = cpuMs();
    t.start();
    f();
    lastCpu = cpuMs() - c0;
    return t.elapsed();
}

QString cpu()
{
    return u" (cpu %1 ms)"_s.arg(qRound(lastCpu));
}

QString verdict(bool met)
{
    return met ? u"met"_s : u"NOT met"_s;
}

// The peak of the resident memory since the last reset, and the resident memory now (KiB).
long statusKiB(const char* field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}
void resetPeak()
{
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly)) {
        f.write("5");
    }
}

// The memory f needs over what is resident before it (MiB).
template <typename F>
long extraMiB(F&& f)
{
    malloc_trim(0); // what was freed before goes back, so it does not hide what f takes
    resetPeak();
    const long before = statusKiB("VmRSS:");
    f();
    return (statusKiB("VmHWM:") - before) / 1024;
}

// n copies of every row, each copy a posting of its own, so a year of any size keeps the
// shape of the generated one.
postings::PostingRegisterRows scaled(const postings::PostingRegisterRows& rows, int count)
{
    postings::PostingRegisterRows out;
    out.reserve(count);
    int id = 1;
    for (int copy = 0; int(out.size()) < count; ++copy) {
        for (const auto& r : rows) {
            if (int(out.size()) == count) {
                break;
            }
            out.append(r);
            out.back().id = id++;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.datum < b.datum; });
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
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
        const QString footer = u"KALVORINTA Stelvarodnik 2.6.0.2650"_s;
        const QColor shade(224, 224, 224);
        const QDate from(2024, 1, 1);
        const QDate to(2024, 12, 31);

        postings::PostingRegisterRows year;
        const qint64 readMs = timed([&] { year = readRows(c, from, to); });
        out << "register rows: " << year.size() << " read by a plain SELECT in " << readMs << " ms" << cpu()
            << " (the bare counterpart of every print below)" << Qt::endl;

        postings::PostingRegisterState st;
        st.datumtol = from;
        st.datumig = to;
        auto prepare = [&](const postings::PostingRegisterRows& rows) {
            postings::StelvarodnikNyomtatas n = postings::StelvarodnikElokeszites(c, st, rows, u"Mérés Kft."_s);
            postings::HonapSorokBeszurasa(n);
            return n;
        };
        auto sideA = [&](const postings::StelvarodnikNyomtatas& n, bool options) {
            postings::StelvarodnikBeallitas b;
            b.iktatoszam = options;
            b.partner = options;
            return postings::StelvarodnikAOldal(n, b, shade, footer);
        };

        // The list of postings as the register hands it over.
        postings::KonyvelesListaBemenet in;
        in.rows = year;
        for (const auto& r : year) {
            for (int i = 0; i < postings::MoneyColumnCount; ++i) {
                in.osszegek[i] += r.money[i];
            }
        }
        in.szurt = true;
        in.szuresLeiras = {u"a könyvelés dátuma 2024.01.01. - 2024.12.31.,"_s};
        postings::KonyvelesListaFejlec fej;
        fej.sor1 = u"Mérés Kft."_s;
        fej.nyomtatva = QDateTime::currentDateTime();
        fej.satirozas = shade;
        fej.lablec = footer;
        // Memory first, while the heap is fresh: what a print takes over the rows it prints,
        // at 10 000 and 300 000 postings.
        std::vector<long> printMiB;
        for (const int count : {10000, 300000}) {
            const postings::PostingRegisterRows rows = count <= year.size() ? year.mid(0, count) : scaled(year, count);
            const postings::StelvarodnikNyomtatas n = prepare(rows);
            const QString pdf = dir.filePath(u"memoria.pdf"_s);
            int pages = 0;
            const long pdfMiB = extraMiB([&] {
                report::Document doc = report::startLayout(sideA(n, false));
                doc.writePdf(pdf);
                pages = doc.pageCount();
            });
            report::Document kept;
            const long previewMiB = extraMiB([&] {
                kept = report::startLayout(sideA(n, false));
                kept.finishLayout();
            });
            in.rows = rows;
            malloc_trim(0);
            const long listMiB = extraMiB([&] {
                report::Document doc = report::startLayout(postings::KonyvelesListaNyomtatas(in, {}, fej));
                doc.writePdf(pdf);
            });
            printMiB.push_back(pdfMiB);
            out << "[" << count << " postings] cash book side A, " << pages << " pages: printing to PDF takes "
                << pdfMiB << " MiB over the rows, the laid-out document a preview keeps " << previewMiB
                << " MiB; the list of postings to PDF " << listMiB << " MiB; peak RSS of the run " << peakRssMiB()
                << " MiB" << Qt::endl;
        }
        const double growth = double(printMiB[1]) / std::max<long>(1, printMiB[0]);
        out << "print memory, 300 000 against 10 000 postings: x" << QString::number(growth, 'f', 2)
            << ", target within 20 %: " << verdict(growth <= 1.2) << Qt::endl;
        in.rows = year;

        // The first preview page: the report made, its first page laid out and painted, the
        // median of eleven. A print of one full page against the whole year, once with the
        // default options and once with filing numbers and partners (rows of two lines).
        auto firstPage = [&](const postings::PostingRegisterRows& rows, bool options, const QString& name) {
            postings::StelvarodnikNyomtatas n;
            const qint64 monthMs = timed([&] { n = prepare(rows); });
            std::vector<double> runs;
            report::Document doc;
            for (int i = 0; i < 12; ++i) {
                QElapsedTimer t;
                t.start();
                doc = report::startLayout(sideA(n, options));
                doc.layoutPages(1);
                doc.pageImage(0, 96);
                if (i > 0) {
                    runs.push_back(t.nsecsElapsed() / 1e6);
                }
            }
            std::sort(runs.begin(), runs.end());
            const double first = runs[runs.size() / 2];
            const qint64 restMs = timed([&] { doc.finishLayout(); });
            out << "[cash book side A, " << name << (options ? ", filing numbers and partners" : "") << "] "
                << doc.pageCount() << " pages; first preview page " << QString::number(first, 'f', 1)
                << " ms (the printed rows prepared before it in " << monthMs << " ms); the rest laid out in " << restMs
                << " ms" << cpu() << Qt::endl;
            return std::pair{first, doc.pageCount()};
        };
        for (const bool options : {false, true}) {
            // The most rows that still make one page.
            int fit = 60;
            for (; fit > 1; --fit) {
                if (report::layout(sideA(prepare(year.mid(0, fit)), options)).pageCount() == 1) {
                    break;
                }
            }
            firstPage(year.mid(0, fit), options, u"warming up"_s);
            const auto one = firstPage(year.mid(0, fit), options, u"one full page (%1 postings)"_s.arg(fit));
            const auto all = firstPage(year, options, u"the whole year"_s);
            const double spread = all.first / std::max(0.001, one.first);
            out << "first preview page" << (options ? " with filing numbers and partners" : "") << ", " << all.second
                << " pages against one: x" << QString::number(spread, 'f', 2)
                << ", target within 20 %: " << verdict(spread <= 1.2) << "; at 100 000 postings "
                << QString::number(all.first, 'f', 1) << " ms, target < 500 ms: " << verdict(all.first < 500)
                << Qt::endl;
        }

        // Each side to PDF (the layout included) beside the painting limit.
        const postings::StelvarodnikNyomtatas whole = prepare(year);
        for (const bool a : {true, false}) {
            const report::Report r = a ? sideA(whole, false) : postings::StelvarodnikBOldal(whole, {}, shade, footer);
            const QString pdf = dir.filePath(u"oldal.pdf"_s);
            bool written = false;
            report::Document doc = report::startLayout(r);
            const qint64 pdfMs = timed([&] { written = doc.writePdf(pdf); });
            const QString pdfCpu = cpu();
            const bench::PrintedPages pages = bench::collectPages(doc);
            qint64 limitMs = 0;
            timed([&] { limitMs = bench::paintingLimitMs(pages, dir.filePath(u"hatar.pdf"_s)); });
            out << "[cash book side " << (a ? "A" : "B") << "] " << doc.pageCount() << " pages to PDF in " << pdfMs
                << " ms" << pdfCpu << " (" << QFileInfo(pdf).size() / 1024 << " KiB" << (written ? "" : ", FAILED")
                << "); painting limit " << limitMs << " ms" << cpu() << "; x"
                << QString::number(double(pdfMs) / std::max<qint64>(1, limitMs), 'f', 2)
                << ", target within 2x: " << verdict(pdfMs <= 2 * limitMs) << Qt::endl;
            rc = written ? rc : 1;
        }

        // The list of postings likewise.
        {
            report::Document doc = report::startLayout(postings::KonyvelesListaNyomtatas(in, {}, fej));
            const QString pdf = dir.filePath(u"lista.pdf"_s);
            bool written = false;
            const qint64 pdfMs = timed([&] { written = doc.writePdf(pdf); });
            const QString pdfCpu = cpu();
            const bench::PrintedPages pages = bench::collectPages(doc);
            qint64 limitMs = 0;
            timed([&] { limitMs = bench::paintingLimitMs(pages, dir.filePath(u"hatar.pdf"_s)); });
            out << "[list of postings] " << doc.pageCount() << " pages to PDF in " << pdfMs << " ms" << pdfCpu
                << (written ? "" : " FAILED") << "; painting limit " << limitMs << " ms" << cpu() << "; x"
                << QString::number(double(pdfMs) / std::max<qint64>(1, limitMs), 'f', 2)
                << ", target within 2x: " << verdict(pdfMs <= 2 * limitMs) << Qt::endl;
            rc = written ? rc : 1;
        }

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
