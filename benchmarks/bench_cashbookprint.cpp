// Times the two posting printouts over the generated year (100 000 postings): the printed
// rows of the cash book (carry-in, yearly and month rows), the layout of each side, the
// first preview page (layout plus painting page 1), each side written to PDF, and the list
// of postings to PDF. The register's rows are read once up front with a plain query, so
// the figures are the printouts' own.
#include "benchcompany.h"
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
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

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

QString verdict(qint64 ms, qint64 target)
{
    return ms < target ? u"met"_s : u"NOT met"_s;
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

        struct Period
        {
            QString name;
            QDate from;
            QDate to;
        };
        for (const Period& p : {Period{u"whole year"_s, QDate(2024, 1, 1), QDate(2024, 12, 31)},
                                Period{u"1 April - 31 December"_s, QDate(2024, 4, 1), QDate(2024, 12, 31)}}) {
            postings::PostingRegisterRows rows;
            const qint64 readMs = timed([&] { rows = readRows(c, p.from, p.to); });
            postings::PostingRegisterState st;
            st.datumtol = p.from;
            st.datumig = p.to;
            postings::StelvarodnikNyomtatas n;
            const qint64 prepMs = timed([&] { n = postings::StelvarodnikElokeszites(c, st, rows, u"Mérés Kft."_s); });
            const qint64 monthMs = timed([&] { postings::HonapSorokBeszurasa(n); });
            out << "[" << p.name << "] " << rows.size() << " register rows read in " << readMs
                << " ms (not part of the printout); printed rows with carry-in and yearly rows " << prepMs
                << " ms; month rows " << monthMs << " ms; " << n.sorok.size() << " printed rows" << Qt::endl;

            // The default options first (one line per posting where the texts fit), then with the
            // filing numbers and partner names, which make most rows two lines high.
            for (const bool options : {false, true}) {
                postings::StelvarodnikBeallitas b;
                b.iktatoszam = options;
                b.partner = options;
                const QString tag = options ? u", filing numbers and partners"_s : QString();
                for (const bool sideA : {true, false}) {
                    const QString side = sideA ? u"A"_s : u"B"_s;
                    report::Document doc;
                    QImage first;
                    const qint64 layoutMs = timed([&] {
                        doc = report::layout(sideA ? postings::StelvarodnikAOldal(n, b, shade, footer)
                                                   : postings::StelvarodnikBOldal(n, b, shade, footer));
                    });
                    const QString layoutCpu = cpu();
                    const qint64 paintMs = timed([&] { first = doc.pageImage(0, 96); });
                    const QString pdf = dir.filePath(u"oldal_%1.pdf"_s.arg(side));
                    bool written = false;
                    const qint64 pdfMs = timed([&] { written = doc.writePdf(pdf); });
                    const QString pdfCpu = cpu();
                    out << "[" << p.name << tag << "] side " << side << ": " << doc.pageCount() << " pages; layout "
                        << layoutMs << " ms" << layoutCpu << "; first preview page (layout + paint) "
                        << layoutMs + paintMs << " ms, target < 1000 ms: " << verdict(layoutMs + paintMs, 1000)
                        << "; PDF " << pdfMs << " ms" << pdfCpu << " (" << QFileInfo(pdf).size() / 1024 << " KiB"
                        << (written ? "" : ", FAILED") << "), target < 5000 ms: " << verdict(pdfMs, 5000)
                        << "; peak RSS " << peakRssMiB() << " MiB" << Qt::endl;
                    if (!written) {
                        rc = 1;
                    }
                }
            }
            if (p.from.month() == 1) {
                postings::KonyvelesListaBemenet in;
                in.rows = rows;
                for (const auto& r : rows) {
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
                report::Document doc;
                const qint64 layoutMs =
                    timed([&] { doc = report::layout(postings::KonyvelesListaNyomtatas(in, {}, fej)); });
                const QString layoutCpu = cpu();
                const QString pdf = dir.filePath(u"lista.pdf"_s);
                bool written = false;
                const qint64 pdfMs = timed([&] { written = doc.writePdf(pdf); });
                const QString pdfCpu = cpu();
                out << "[" << p.name << "] list of postings: " << doc.pageCount() << " pages; layout " << layoutMs
                    << " ms" << layoutCpu << "; PDF " << pdfMs << " ms" << pdfCpu << "; to PDF " << layoutMs + pdfMs
                    << " ms with the layout, target < 10000 ms: " << verdict(layoutMs + pdfMs, 10000) << "; peak RSS "
                    << peakRssMiB() << " MiB" << Qt::endl;
                if (!written) {
                    rc = 1;
                }
            }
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
