// Times the partner register's list and mass delete on 20 000 partners, and the two
// spreadsheet imports on 10 000 rows (.xlsx written here, .xls by Debian's python3-xlwt):
// reading with the row checks, and the one-transaction commit (invoices by bank transfer,
// so no settlement postings are made).
#include "benchcompany.h"
#include "connections.h"
#include "db/db.h"
#include "importpartner.h"
#include "importszamla.h"
#include "messages/messages.h"
#include "partnernyilvrules.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stands in for a user: messages are dropped and each question gets Yes, so no timed step waits
// for an answer. main installs it before the company starts.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString&) override {}
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
};

// The verdict uses the unrounded time and a strict comparison, so 999.96 against 1000 prints as
// 1000.0 and still says ok, while exactly 1000 says SLOW. It is only printed; the exit code does
// not depend on it.
void report(QTextStream& out, const QString& what, double ms, double target)
{
    out << what << ": " << QString::number(ms, 'f', 1) << " ms (target < " << target << " ms) "
        << (ms < target ? "ok" : "SLOW") << Qt::endl;
}

// Wall-clock time of one call, nanoseconds turned into milliseconds. An exception from op passes
// straight through and leaves no figure.
double elapsed(const std::function<void()>& op)
{
    QElapsedTimer t;
    t.start();
    op();
    return t.nsecsElapsed() / 1e6;
}

// The library counts rows and columns from 0. Starting at r = 1 leaves the top row empty, so
// invoice r stands in spreadsheet row r + 1 and the last one in row rows + 1, which is the range
// main reads.
void writeInvoicesXlsx(const QString& path, int rows)
{
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one is begun, so the cells have to be written row
    // by row from the top.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* date = workbook_add_format(book);
    // A date cell is a plain number; only this format marks it as a date.
    format_set_num_format(date, "yyyy.mm.dd");
    for (int r = 1; r <= rows; ++r) {
        // The temporary UTF-8 array lives until the end of the statement, which is long enough for
        // the call that takes its pointer.
        worksheet_write_string(sheet, r, 0, u"X-%1"_s.arg(r).toUtf8().constData(), nullptr);
        // The remainder gives 500 different partner names, 0 to 499, so with 10 000 rows each name
        // gets 20 invoices.
        worksheet_write_string(sheet, r, 1, u"Import vevő %1"_s.arg(r % 500).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 2, "átutalás", nullptr);
        // The three date columns of a row hold the same day; over the rows the value runs from
        // 45366 to 45565 and starts again.
        for (int c = 3; c <= 5; ++c) {
            worksheet_write_number(sheet, r, lxw_col_t(c), 45366 + r % 200, date);
        }
        worksheet_write_number(sheet, r, 6, 10000 + r, nullptr);
        // Integer division drops the fraction: row 1 has 10001 net, and 270027 / 100 gives 2700.
        // The Python script uses // to arrive at the same whole amounts.
        worksheet_write_number(sheet, r, 7, (10000 + r) * 27 / 100, nullptr);
    }
    // Closing is what writes the file, and it also frees the workbook with its sheet and format.
    workbook_close(book);
}

// Same layout as the .xlsx file, but the numbers start with L- instead of X-, because both files
// are imported into one database and their invoices must stay distinct.
bool writeInvoicesXls(const QString& path, int rows)
{
    // The script's lines start at the left margin because Python would take leading spaces inside
    // the raw string as indentation.
    const QString script = uR"(
import sys, xlwt
path, rows = sys.argv[1], int(sys.argv[2])
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Szamlak')
date = xlwt.easyxf(num_format_str='yyyy.mm.dd')
for r in range(1, rows + 1):
    sheet.write(r, 0, 'L-%d' % r)
    sheet.write(r, 1, 'Import vevő %d' % (r % 500))
    sheet.write(r, 2, 'átutalás')
    for c in (3, 4, 5):
        sheet.write(r, c, 45366 + r % 200, date)
    sheet.write(r, 6, 10000 + r)
    sheet.write(r, 7, (10000 + r) * 27 // 100)
book.save(path)
)"_s;
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {u"-c"_s, script, path, QString::number(rows)});
    // The wait comes first because the exit code means something only after the process has ended.
    // A failed start or two minutes without an end gives false.
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// Each row has a partner name of its own, and the type alternates: odd rows are vevő, even rows
// Általános.
void writePartnersXlsx(const QString& path, int rows)
{
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 1; r <= rows; ++r) {
        worksheet_write_string(sheet, r, 0, u"Beemelt partner %1"_s.arg(r).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 1, "1111", nullptr);
        worksheet_write_string(sheet, r, 2, "Budapest", nullptr);
        worksheet_write_string(sheet, r, 3, r % 2 ? "vevő" : "Általános", nullptr);
    }
    workbook_close(book);
}

// These numbers count from 1, the writers' from 0: the net amount written to column 6 is 7 here. A
// column moved in either writer has to be moved here too.
invoices::SzamlaImportOszlopok invoiceColumns()
{
    invoices::SzamlaImportOszlopok o;
    o.bizonylatszam = 1;
    o.partner = 2;
    o.fizmod = 3;
    o.kelt = 4;
    o.teljesites = 5;
    o.esedekesseg = 6;
    o.netto = 7;
    o.afa = 8;
    return o;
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
        // Padding to six digits makes name order equal number order. Row 7 becomes Partner 000007
        // with type S, as 7 % 3 is 1; a remainder of 2 matches no branch and leaves the type null.
        // The analyze gives the planner statistics on the new rows.
        db::execText(c,
                     u"insert into ugyfel (szlanev, szlaorszag, szlairsz, szlavaros, szlacim, adoszam, tipus) "
                     "select 'Partner ' || lpad(g::text, 6, '0'), 'Magyarország', '1011', 'Budapest', "
                     "'Fő utca ' || g, '1234567' || (g % 10) || '-2-41', case g % 3 when 0 then 'V' when 1 then "
                     "'S' end from generate_series(1, 20000) g; analyze ugyfel"_s);
        out << "20 000 partners" << Qt::endl;

        // The register's list against the bare statement over the same columns.
        invoices::PartnerSzures szures;
        szures.statusz = invoices::PartnerSzures::CsakAktiv;
        // The best of five runs counts, so a slow first run on cold caches drops out. The start
        // value is high enough for the first run to replace it.
        double bare = 1e9, list = 1e9;
        int listed = 0;
        for (int run = 0; run < 5; ++run) {
            bare = std::min(bare, elapsed([&] {
                                QSqlQuery q = db::exec(
                                    c,
                                    u"select id, szlanev, adoszam, euadoszam, szlaorszag, szlairsz, szlavaros, "
                                    "szlacim, tipus, rejtett, buildno from ugyfel where id > 0 and rejtett is "
                                    "null order by szlanev, id"_s);
                                // Every value read once, as the register does.
                                while (q.next()) {
                                    // 11 is the number of columns in the select above; a column
                                    // added there needs a higher limit here.
                                    for (int i = 0; i < 11; ++i) {
                                        q.value(i);
                                    }
                                }
                            }));
            list =
                std::min(list, elapsed([&] { listed = int(invoices::PartnerNyilvantartas(c, szures, false).size()); }));
        }
        out << "bare SELECT: " << QString::number(bare, 'f', 1) << " ms; register list of " << listed << ": "
            << QString::number(list, 'f', 1) << " ms (ratio " << QString::number(list / bare, 'f', 2)
            << ", target <= 1.3)" << Qt::endl;
        report(out, u"register rows ready (whole list in memory)"_s, list, 150);

        // The ids are collected before the clock starts, so only the delete itself is measured. It
        // comes after the list runs, which therefore see the full register.
        QList<int> ids;
        QSqlQuery q = db::exec(c, u"select id from ugyfel order by id limit 2000"_s);
        while (q.next()) {
            ids << q.value(0).toInt();
        }
        invoices::TomegesEredmeny mass;
        report(out, u"mass delete of 2 000"_s, elapsed([&] { mass = invoices::PartnerTomegesTorles(c, ids); }), 1000);

        // The invoice import, .xlsx and .xls.
        db::execText(c,
                     u"insert into jogcimek (megnevezes, bvagyk, oszlopid, afakod) values "
                     "('Import 27', 'B', 1, 1)"_s);
        // The insert hands back no id, so it is looked up by name; the import below books each VAT
        // group under it.
        const int title = db::scalar(c, u"select id from jogcimek where megnevezes = 'Import 27'"_s).toInt();
        const int rows = 10000;
        const QString xlsx = dir.filePath(u"szamlak.xlsx"_s);
        const QString xls = dir.filePath(u"szamlak.xls"_s);
        writeInvoicesXlsx(xlsx, rows);
        if (!writeInvoicesXls(xls, rows)) {
            out << "the .xls could not be written" << Qt::endl;
        }
        for (const QString& path : {xlsx, xls}) {
            invoices::SzamlaBeolvasas read;
            const double ms = elapsed([&] {
                // Opening the file is part of the reading time. If it does not open, read stays
                // empty and the report shows 0 rows.
                const auto opened = spreadsheet::openWorkbook(path, {2, rows + 1});
                if (opened.workbook) {
                    read = invoices::TablazatBeolvasasa(c, *opened.workbook, 2, rows + 1, invoiceColumns());
                }
            });
            report(out,
                   u"invoice import reading of %1 rows (%2)"_s.arg(read.sorok.size()).arg(QFileInfo(path).suffix()),
                   ms,
                   1000);
            // These steps between reading and commit are not timed. The title has to be filled in
            // before the check and the commit, as both are given the groups.
            QList<invoices::KulcsBontas> bontas = invoices::AfakulcsokDetektalasa(c, read.sorok);
            for (auto& k : bontas) {
                k.jogcimkod = title;
            }
            invoices::AfaszazalekEllenorzesOk(c, bontas, read.sorok);
            invoices::ElonezetSorrend(read.sorok);
            invoices::SzamlaImportEredmeny result;
            // The import runs while the arguments are evaluated, so result is already set when it
            // is tested below.
            report(out,
                   u"invoice import commit (%1)"_s.arg(QFileInfo(path).suffix()),
                   elapsed([&] { result = invoices::ImportalasVeglegesitese(c, read.sorok, bontas); }),
                   3000);
            if (!result.sikeres) {
                out << "  failed: " << result.hiba << Qt::endl;
            }
        }

        const QString partners = dir.filePath(u"partnerek.xlsx"_s);
        writePartnersXlsx(partners, rows);
        // Only the four columns that writePartnersXlsx fills are assigned, again counted from 1.
        invoices::PartnerImportOszlopok o;
        o.szlanev = 1;
        o.szlairsz = 2;
        o.szlavaros = 3;
        o.tipus = 4;
        std::optional<QString> failure;
        const double ms = elapsed([&] {
            const auto opened = spreadsheet::openWorkbook(partners, {2, rows + 1});
            const auto read = invoices::PartnerTablazatBeolvasasa(
                c, *opened.workbook, invoices::PartnerBeemelesMod::Uj, 2, rows + 1, o);
            failure = invoices::PartnerImportalasVeglegesitese(c, invoices::PartnerBeemelesMod::Uj, read.sorok, o);
        });
        // The 10 000 in the label is fixed text and does not follow rows.
        report(out, u"partner import of 10 000 rows (read and commit)"_s, ms, 2000);
        // An empty optional means the import went through.
        if (failure) {
            out << "  failed: " << *failure << Qt::endl;
        }
    } catch (const db::DbError& e) {
        out << "database error: " << e.text() << Qt::endl;
        rc = 1;
    }
    // The service is put back while messages still exists. Connections are closed before the
    // server stops, and the temporary directory goes last, when main returns.
    platform::setMessageService(previous);
    dm.closeAll();
    bench::stopInstance(dir.path());
    return rc;
}
