// Times the online invoice import without the service: the answer handler fed directly
// with 10 000 digests matched against the generated year (20 000 invoices, 2 000 partners),
// the processing of a 1 000-line invoice, its take-over into invoice entry's value, and the
// default-title query of the take-over. Runs on a local instance of its own and removes it.
#include "benchcompany.h"
#include "connections.h"
#include "db/db.h"
#include "letoltottatvetel.h"
#include "messages/messages.h"
#include "navimport.h"
#include "navxml.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace onlineinvoice;

namespace {

// Answers for the user so that the import code can run unattended. Texts other than Information
// are kept and printed at the end.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind kind, const QString&, const QString& text) override
    {
        if (kind != Kind::Information) {
            warnings << text;
        }
    }
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
    QStringList warnings;
};

// Half the digests are incoming invoices of the year already recorded (their numbers and
// their partners' tax numbers), the other half new ones of the generated partners.
QByteArray digestPage(int page, int perPage, const QList<std::pair<QByteArray, QByteArray>>& recorded)
{
    QByteArray body;
    for (int i = 0; i < perPage; ++i) {
        // A running number across all pages, so new invoice numbers do not repeat between them:
        // page 3 of 100 digests each, position 7, gives 307.
        const int n = page * perPage + i;
        QByteArray number = "NEW-" + QByteArray::number(n);
        // Cycles through 2000 tax numbers, filled up on the left with ones to eight digits: n =
        // 307 gives 308 and so 11111308, n = 1999 gives 11112000.
        QByteArray tax = QByteArray::number(1 + n % 2000).rightJustified(8, '1');
        // Even numbers take a recorded invoice, odd ones stay new. Halving n walks the list
        // without gaps: with 5000 entries, n = 0, 2, ... 9998 uses each of them once. A shorter
        // list is repeated, and an empty one leaves all digests new.
        if (n % 2 == 0 && !recorded.isEmpty()) {
            const auto& r = recorded.at((n / 2) % recorded.size());
            number = r.first;
            tax = r.second;
        }
        // The values are pasted in without escaping, so invoice numbers containing & or < would
        // break the XML.
        body += "<invoiceDigest><invoiceNumber>" + number
                + "</invoiceNumber><invoiceIssueDate>2024-03-01</invoiceIssueDate><supplierTaxNumber>" + tax
                + "</supplierTaxNumber><supplierName>Partner</supplierName><currency>HUF</currency>"
                  "<invoiceNetAmount>1000</invoiceNetAmount><invoiceNetAmountHUF>1000</invoiceNetAmountHUF>"
                  "<invoiceVatAmount>270</invoiceVatAmount><invoiceVatAmountHUF>270</invoiceVatAmountHUF>"
                  "</invoiceDigest>";
    }
    return "<QueryInvoiceDigestResponse><invoiceDigestResult><availablePage>100</availablePage>" + body
           + "</invoiceDigestResult></QueryInvoiceDigestResponse>";
}

// Builds an invoice of the given number of lines as plain text, with one supplier address and HUF
// as its currency. The lines differ only in number, description and VAT rate.
QByteArray bigInvoice(int lines)
{
    static const QByteArray rates[] = {"0.27", "0.18", "0.05", "0"};
    QByteArray l;
    for (int i = 1; i <= lines; ++i) {
        // Lines count from 1, so the first gets 0.18 and the fourth 0.27. A thousand lines give
        // 250 of each rate, which makes the processing deal with all four throughout.
        const QByteArray rate = rates[i % 4];
        l += "<line><lineNumber>" + QByteArray::number(i)
             + "</lineNumber><lineExpressionIndicator>true</lineExpressionIndicator><lineDescription>Tétel "
             + QByteArray::number(i)
             + "</lineDescription><quantity>2</quantity><unitOfMeasure>PIECE</unitOfMeasure><unitPrice>50</unitPrice>"
               "<lineAmountsNormal><lineNetAmountData><lineNetAmount>100.4</lineNetAmount><lineNetAmountHUF>100.4"
               "</lineNetAmountHUF></lineNetAmountData><lineVatRate><vatPercentage>"
             + rate + "</vatPercentage></lineVatRate></lineAmountsNormal></line>";
    }
    return "<InvoiceData><invoiceNumber>NAGY-1</invoiceNumber><invoiceMain><invoice><invoiceHead><supplierInfo>"
           "<supplierAddress><detailedAddress><countryCode>HU</countryCode><postalCode>1111</postalCode><city>"
           "Budapest</city><streetName>Fő</streetName><publicPlaceCategory>utca</publicPlaceCategory><number>1"
           "</number></detailedAddress></supplierAddress></supplierInfo><invoiceDetail><invoiceCategory>NORMAL"
           "</invoiceCategory><currencyCode>HUF</currencyCode></invoiceDetail></invoiceHead><invoiceLines>"
           + l + "</invoiceLines></invoice></invoiceMain></InvoiceData>";
}

// Times a single call. If f throws, no value is returned, so the caller's list gets no sample for
// that round.
double ms(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Sorts its own copy, so the caller's list keeps its round order, which the summing of the
// take-over times relies on. The list must not be empty, as the middle and last elements are read
// unconditionally. The mark for exceeding the target goes by the worst sample, not the median, and
// leaves the exit code alone.
void report(QTextStream& out, const QString& what, QList<double> samples, double target)
{
    std::sort(samples.begin(), samples.end());
    const double median = samples.at(samples.size() / 2);
    out << what << ": median " << QString::number(median, 'f', 1) << " ms, worst "
        << QString::number(samples.constLast(), 'f', 1) << " ms of " << samples.size() << " (target < " << target
        << " ms)" << (samples.constLast() < target ? "" : "  ** over **") << Qt::endl;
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
    // Kept so that it can be restored before messages, a local object, is destroyed.
    platform::MessageService* previous = platform::setMessageService(&messages);
    if (!bench::startCompany(s, dm)) {
        out << "start-up failed" << Qt::endl;
        return 1;
    }
    int rc = 0;
    try {
        const QSqlDatabase c = dm.MainConnection();
        bench::generateYear(c, out);
        // Invoice lines for the title history: two titles of key 1 a type, the second on
        // every third invoice.
        db::execText(c,
                     u"insert into jogcimek (id, megnevezes, bvagyk, oszlopid, afakod) values "
                     "(9001, 'Mérés bevétel A', 'B', 2, 1), (9002, 'Mérés bevétel B', 'B', 2, 1), "
                     "(9003, 'Mérés kiadás A', 'K', 9, 1), (9004, 'Mérés kiadás B', 'K', 9, 1)"_s);
        // The title follows from type and id: outgoing invoices get 9001, others 9003, plus 1 if
        // the id is divisible by 3. Outgoing invoice 6 thus gets 9002 and outgoing invoice 7 gets
        // 9001. The column, 2 or 9, agrees with the one given to these titles above.
        db::execText(c,
                     u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
                     "select s.id, case when s.tipus = 'K' then 9001 else 9003 end + (case when s.id % 3 = 0 then 1 "
                     "else 0 end), case when s.tipus = 'K' then 2 else 9 end, 1, s.netto, s.afa, s.brutto "
                     "from szamla s"_s);
        // Refreshes the planner's statistics after the bulk insert; otherwise the title query
        // could be planned for a table believed to be nearly empty.
        db::execText(c, u"analyze szamlatetel"_s);
        out << "invoice lines: " << db::scalar(c, u"select count(*) from szamlatetel"_s).toInt() << Qt::endl;

        // The store is handed a function that yields the connection, not the connection itself.
        // The lambda keeps its own copy of the handle.
        NavImportStore store([c] { return c; });
        QList<std::pair<QByteArray, QByteArray>> recorded;
        // Up to 5000 incoming invoices, as many as the even half of 10 000 digests needs. Only the
        // first eight digits of the tax number are taken, the same length as those made up in
        // digestPage.
        QSqlQuery r = db::exec(c,
                               u"select s.bizonylatszam, substring(u.adoszam, 1, 8) from szamla s join ugyfel u on "
                               "u.id = s.ugyfelid where s.tipus = 'B' order by s.id limit 5000"_s);
        while (r.next()) {
            recorded.append({r.value(0).toString().toUtf8(), r.value(1).toString().toUtf8()});
        }
        // Parsed before the clock starts, so the digest figure covers storing and matching but not
        // reading the XML. The same parsed pages serve all five rounds.
        std::vector<NavXml> pages(100);
        for (int p = 0; p < 100; ++p) {
            pages[p].parse(digestPage(p, 100, recorded));
        }
        QList<double> digestRuns;
        int left = 0;
        for (int round = 0; round < 5; ++round) {
            // A round covers creating the table, storing all 100 pages, one matching pass after
            // the last page, and the count. The variable left keeps the last round's count.
            digestRuns << ms([&] {
                store.createHeaderTable();
                for (const NavXml& x : pages) {
                    store.storeDigests(x, u"B"_s);
                }
                store.matchRecorded(u"B"_s);
                left = db::scalar(c, u"select count(*) from tempnavszamlafejimport"_s).toInt();
            });
        }
        out << "digests left after matching: " << left << " of 10000" << Qt::endl;
        report(out, u"10 000 digests stored and matched"_s, digestRuns, 3000);

        const QByteArray invoice = bigInvoice(1000);
        // Processing works on a current header row, so one is chosen first: the lowest id
        // remaining from the last digest round. It has no tie to the invoice built above, whose
        // number is NAGY-1.
        store.setCurrentRow(db::scalar(c, u"select min(id) from tempnavszamlafejimport"_s).toInt());
        QList<double> processRuns;
        for (int round = 0; round < 10; ++round) {
            processRuns << ms([&] {
                // A false result becomes an exception, so a quick failure cannot pass for a fast
                // run.
                if (!store.SzamlaFeldolgozas(invoice, u"3.0"_s, u"false"_s, u"B"_s)) {
                    throw std::runtime_error("the invoice was not processed");
                }
            });
        }
        out << "lines processed: " << store.lines().size() << Qt::endl;
        report(out, u"1 000-line invoice processed"_s, processRuns, 200);

        QList<double> readRuns;
        QList<double> takeOverRuns;
        // Declared outside the loops because the last result is printed after them; the title
        // measurement further down reuses it.
        invoices::SzamlaAtvetel a;
        for (int round = 0; round < 10; ++round) {
            core::LetoltottSzamla value;
            // Reading and take-over are timed apart, since the read has a target of its own. The
            // value is new in each round, so nothing carries over from the one before.
            readRuns << ms([&] { value = store.currentInvoice(u"B"_s, false); });
            takeOverRuns << ms([&] { a = invoices::SzamlaImportAtvetel(c, value, QDate(2024, 12, 31)); });
        }
        // QList::value returns a default-made line if the list is empty, where at(0) would be out
        // of range.
        out << "take-over lines: " << a.sorok.size() << ", first title " << a.sorok.value(0).JOGCIMKOD << Qt::endl;
        report(out, u"the downloaded invoice read for invoice entry (its items for the grid)"_s, readRuns, 150);
        QList<double> total;
        for (int i = 0; i < readRuns.size(); ++i) {
            // Added round by round, so the worst total is one that really occurred. Reads of 50
            // and 90 with take-overs of 200 and 120 give 250 and 210, not 90 + 200.
            total << readRuns.at(i) + takeOverRuns.at(i);
        }
        report(out, u"take-over done (read + lines with titles)"_s, total, 500);

        // The default-title query alone: no partner, so the history of the type decides.
        core::LetoltottSzamla small;
        // Only a name is set for the partner, with no tax number. Type K with VAT key 1 fits the
        // titles 9001 and 9002 inserted above, so the query has the whole year's outgoing lines as
        // history.
        small.SzamlaTipus = u"K"_s;
        small.fej.UGYFELNEV = u"Senki"_s;
        small.fej.ARFOLYAM = common::Money::forint(1);
        core::LetoltottSzamlaTetel t;
        t.AFAKOD = 1;
        t.NETTO = common::Money::forint(100);
        t.AFA = common::Money::forint(27);
        small.tetelek = {t};
        QList<double> titleRuns;
        for (int round = 0; round < 10; ++round) {
            titleRuns << ms([&] { a = invoices::SzamlaImportAtvetel(c, small, QDate(2024, 12, 31)); });
        }
        out << "default title: " << a.sorok.value(0).JOGCIMKOD << Qt::endl;
        report(out, u"take-over of a one-key invoice without partner (default-title query)"_s, titleRuns, 100);
        // Warnings are only printed here; the exit code changes on an exception alone.
        if (!messages.warnings.isEmpty()) {
            out << "warnings: " << messages.warnings.join(u" | "_s) << Qt::endl;
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        rc = 1;
    }
    // The message service is restored and the connections closed first, then the globals that
    // point at locals of main are cleared, and the database instance is stopped at the very end. A
    // caught exception takes this path too.
    platform::setMessageService(previous);
    dm.closeAll();
    setDataModule(nullptr);
    setSession(nullptr);
    bench::stopInstance(dir.path());
    return rc;
}
