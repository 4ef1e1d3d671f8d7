// Times the invoice rules without widgets over a generated year (benchcompany.h): the
// register's rows (against the bare SELECT of the same invoices), also with a line
// criterion, two-line invoice saves with and without their settlement posting, and the
// year's list with its settlements laid out and written to PDF. Runs on a local instance
// of its own and removes it.
#include "benchcompany.h"
#include "benchprint.h"
#include "connections.h"
#include "db/db.h"
#include "messages/messages.h"
#include "report/document.h"
#include "session.h"
#include "szamlalista.h"
#include "szamlamentes.h"
#include "szamlanyilvrules.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

// Stands in for the message windows so that the run cannot stop for input. Texts of any kind other
// than Information are collected, and main turns a non-empty list into exit code 1.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind kind, const QString&, const QString& text) override
    {
        if (kind != Kind::Information) {
            warnings << text;
        }
    }
    // Questions are answered Yes at once; the answer passed in by the caller is ignored.
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
    QStringList warnings;
};

// Works on a copy, so the series stay in run order for their other uses. An empty series gives 0
// instead of reading past the end.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Calls op the given number of times and returns each duration in milliseconds, with fractions, in
// run order. Nothing is caught: an exception from op ends the series and reaches the handler in
// main. Variables that op captures by reference hold the last run's result afterwards.
QList<double> times(int runs, const std::function<void()>& op)
{
    QList<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        op();
        t << e.nsecsElapsed() / 1e6;
    }
    return t;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before the application object, which picks its platform plugin when constructed.
    // The offscreen one needs no display, while fonts and painting for the PDF still work.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir(u"/tmp/stelvarodnik-bench-XXXXXX"_s);
    bench::prepareEnvironment(dir.path());
    Session s;
    setSession(&s);
    TDataModule1 dm(u"bench_"_s);
    setDataModule(&dm);
    QTextStream out(stdout);
    QuietMessages messages;
    // The previous service is kept because messages is local to main; it has to be put back before
    // that object goes away.
    platform::MessageService* previous = platform::setMessageService(&messages);
    if (!bench::startCompany(s, dm)) {
        out << "start-up failed" << Qt::endl;
        return 1;
    }
    int rc = 0;
    // Failures inside are thrown, so any of them ends in the handlers below and still passes
    // through the closing steps at the end.
    try {
        const QSqlDatabase c = dm.MainConnection();
        bench::generateYear(c, out);
        out << "invoices: " << db::scalar(c, u"select count(*) from szamla"_s).toInt() << ", outgoing "
            << db::scalar(c, u"select count(*) from szamla where tipus = 'K'"_s).toInt() << Qt::endl;

        // The register.
        invoices::SzamlaSzuresKriteriumok k;
        k.SzamlaTipus = u"K"_s;
        const QString order = invoices::rendezes(u"TELJESITES"_s, u"ASC"_s);
        int rows = 0;
        // The register's own statement, every value read, without making rows of them.
        const invoices::SzamlaLekerdezes own = invoices::GenerateQuery(k, QDate(2024, 12, 31));
        // Separates the cost of the statement from that of building the rows: same SQL, same
        // order, same values, but the results are dropped.
        const auto readAll = times(7, [&] {
            QSqlQuery q(c);
            // Forward-only spares Qt from caching rows already passed, which would add to the
            // time.
            q.setForwardOnly(true);
            q.prepare(own.sql + u"\n"_s + order);
            for (const QVariant& v : own.values) {
                // Binding is by position, so own.values has to be in the order of the placeholders
                // in own.sql.
                q.addBindValue(v);
            }
            db::execOrThrow(q);
            while (q.next()) {
                // Stepping alone would leave out the conversion of fields to QVariant, so indexes
                // 0 to 20 are read on each row.
                for (int i = 0; i < 21; ++i) {
                    q.value(i);
                }
            }
        });
        const auto bare = times(7, [&] {
            QSqlQuery q(c);
            q.setForwardOnly(true);
            q.prepare(u"select * from szamla where tipus = ? order by teljesites, kelt, bizonylatszam"_s);
            q.addBindValue(u"K"_s);
            db::execOrThrow(q);
            // Reset in each run, or the printed count would be seven times the number of rows.
            rows = 0;
            while (q.next()) {
                ++rows;
            }
        });
        QList<invoices::SzamlaSor> list;
        // GenerateQuery is called inside the timed part, so putting the statement together counts
        // towards the register's figure.
        const auto full =
            times(7, [&] { list = invoices::szamlaLista(c, invoices::GenerateQuery(k, QDate(2024, 12, 31)), order); });
        out << "register, " << list.size() << " rows: median " << median(full) << " ms (target < 150 ms), bare "
            << "SELECT of " << rows << " rows " << median(bare) << " ms, ratio " << median(full) / median(bare)
            << " (target <= 1.3); the register's statement with every value read " << median(readAll) << " ms, ratio "
            << median(full) / median(readAll) << Qt::endl;
        // The generated invoices have no lines: one line each, under a title of its direction.
        db::execText(c,
                     u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
                     "select sz.id, j.id, j.oszlopid, j.afakod, sz.netto, sz.afa, sz.brutto from szamla sz "
                     "join lateral (select id, oszlopid, afakod from jogcimek where bvagyk = "
                     "case when sz.tipus = 'K' then 'B' else 'K' end order by (id + sz.id) % 7, id limit 1) j "
                     "on true; analyze szamlatetel"_s);
        // A line criterion: the VAT key most lines have.
        const QString code =
            db::scalar(c, u"select afakod from szamlatetel group by afakod order by count(*) desc limit 1"_s)
                .toString();
        // A copy of k, so the restriction to outgoing invoices stays and the line criterion is
        // added to it.
        invoices::SzamlaSzuresKriteriumok lk = k;
        lk.AfakulcsCsop = {{code, u"kulcs"_s, true}};
        QList<invoices::SzamlaSor> byLine;
        const auto line = times(
            7, [&] { byLine = invoices::szamlaLista(c, invoices::GenerateQuery(lk, QDate(2024, 12, 31)), order); });
        out << "register with the line VAT key " << code << ", " << byLine.size() << " rows: median " << median(line)
            << " ms, ratio to the bare SELECT " << median(line) / median(bare) << Qt::endl;

        // Two-line saves.
        const int partner = db::scalar(c, u"select min(id) from ugyfel"_s).toInt();
        QSqlQuery t = db::exec(c,
                               u"select id, oszlopid, afakod from jogcimek where bvagyk = 'B' and afakod > 0 "
                               "order by id limit 1"_s);
        t.next();
        const int jogcim = t.value(0).toInt();
        const int oszlop = t.value(1).toInt();
        const int afakod = t.value(2).toInt();
        // The two payment methods differ in autokiegy: null for the plain series, 'T' for the one
        // meant to post a settlement with the save.
        const int transfer =
            db::scalar(c, u"select id from fizmod where autokiegy is null order by id limit 1"_s).toInt();
        const int cash = db::scalar(c, u"select id from fizmod where autokiegy = 'T' order by id limit 1"_s).toInt();
        invoices::SzamlaMentesKornyezet ctx;
        ctx.db = c;
        // Loaded once, ahead of both series, so this query is not part of a save's time.
        ctx.rogzites.fizmodok = invoices::fizmodLista(c);
        // Shared by both series, so no document number repeats: the first takes BENCH-1 to
        // BENCH-21, the second BENCH-22 to BENCH-42.
        int n = 0;
        int settled = 0;
        // Builds one outgoing invoice, runs the preparation and then the final save. Building the
        // value is timed along with them. A refusal at either step throws, so a series never mixes
        // failed saves into its samples.
        auto save = [&](int fizmod) {
            invoices::SzamlaDokumentum d;
            d.fej.tipus = u"K"_s;
            d.fej.ugyfelid = partner;
            d.fej.bizonylatszam = u"BENCH-%1"_s.arg(++n);
            d.fej.kelt = d.fej.teljesites = d.fej.afaesed = QDate(2024, 12, 20);
            d.fej.esedekesseg = QDate(2024, 12, 28);
            d.fej.fizmodkod = fizmod;
            for (int i = 0; i < 2; ++i) {
                postings::PostingLine l;
                l.jogcimkod = jogcim;
                l.oszlopid = oszlop;
                l.afakod = afakod;
                // The net differs by line while the VAT stays at 270: the lines come to 1270 and
                // 1271 gross, 2541 together.
                l.netto = Money::forint(1000 + i);
                l.afa = Money::forint(270);
                l.brutto = l.netto + l.afa;
                d.tetelek << l;
            }
            // The control total is calculated from the lines, so it has to be set after the loop
            // has added them.
            d.kontrollBrutto = invoices::CalcOsszesen(d).osszesen;
            // A true result means refusal here, the opposite of the usual success flag.
            if (invoices::AdatmentesElokeszitese(d, ctx)) {
                throw std::runtime_error("phase 0 refused the invoice");
            }
            const auto r = invoices::VeglegesMentes(d, ctx);
            // An id of 0 marks a failed save. The error is optional, hence the fallback text.
            if (r.id == 0) {
                throw std::runtime_error(r.hiba ? r.hiba->text.toStdString() : "save failed");
            }
            // Counts the saves that produced a posting, over both series. The printed number shows
            // whether the second series really measured settlements.
            settled += r.kiegyenlitesId > 0;
        };
        // With an odd number of runs the median is a true middle sample, the eleventh of 21.
        const auto plain = times(21, [&] { save(transfer); });
        const auto withSettlement = times(21, [&] { save(cash); });
        out << "two-line invoice save: median " << median(plain) << " ms (target < 20 ms), worst "
            << *std::max_element(plain.begin(), plain.end()) << " ms; with its settlement posting: median "
            << median(withSettlement) << " ms (" << settled << " postings)" << Qt::endl;

        // The year's list with its settlements to PDF.
        QElapsedTimer e;
        // One timer runs through all stages, so the three figures add up as they go: with 300 ms
        // read and 900 ms laid out, the layout itself took 600. The PDF figure is thus the whole
        // job from the query on.
        e.start();
        invoices::SzamlalistaAdatok a;
        a.tipus = u"K"_s;
        a.sorok = invoices::szamlaLista(c, invoices::GenerateQuery(k, QDate(2024, 12, 31)), order);
        a.osszesen = invoices::CalcOsszesen(a.sorok);
        a.beallitasok.kiegy = true;
        a.beallitasok.megjegyzes = true;
        a.kiegyenlitesek = invoices::kiegyenlitesek(c, u"K"_s);
        a.nyomtatas = QDateTime::currentDateTime();
        const double read = e.nsecsElapsed() / 1e6;
        const report::Document doc = report::layout(invoices::SzamlalistaReport(a));
        const double laid = e.nsecsElapsed() / 1e6;
        if (!doc.writePdf(dir.filePath(u"lista.pdf"_s))) {
            throw std::runtime_error("the PDF was not written");
        }
        const qint64 written = e.elapsed();
        // Runs after the elapsed time was taken, so the comparison does not add to it, and writes
        // to a file of its own.
        const qint64 limit = bench::paintingLimitMs(bench::collectPages(doc), dir.filePath(u"hatar.pdf"_s));
        out << "list print of " << a.sorok.size() << " invoices with settlements: " << doc.pageCount()
            << " pages, read " << read << " ms, laid out " << laid << " ms, PDF written " << written
            << " ms (target < 20 s); the same pages painted by a plain loop " << limit << " ms" << Qt::endl;
        // A run that finishes without an exception still fails if a warning was raised on the way,
        // since the figures may then describe something other than the intended work.
        if (!messages.warnings.isEmpty()) {
            out << "warnings: " << messages.warnings.join(u"; "_s) << Qt::endl;
            rc = 1;
        }
    } catch (const std::exception& ex) {
        out << "failed: " << ex.what() << Qt::endl;
        rc = 1;
    }
    // The connections are closed while the data module is still registered, then the two globals
    // are cleared because they point at locals of main. The instance is stopped last, when nothing
    // is connected through the module any more.
    platform::setMessageService(previous);
    dm.closeAll();
    setDataModule(nullptr);
    setSession(nullptr);
    bench::stopInstance(dir.path());
    return rc;
}
