// Times the posting-title rules without widgets over a generated year (benchcompany.h)
// with 2 000 titles: the title list statement, the editor's opening and a save without a
// move, the delete-or-hide check, the move of a title used by 100 000 lines in 50 000
// postings, and the 2026 return-line list of the picker.
#include "abevsortallozrules.h"
#include "benchcompany.h"
#include "connections.h"
#include "db/db.h"
#include "jogcimekszerkrules.h"
#include "jogcimlista.h"
#include "jogcimlistanyomtatas.h"
#include "messages/messages.h"
#include "report/document.h"
#include "session.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the rules from waiting on a dialog. Texts shown are collected and printed at the end of
// main, and every question gets Yes, which the move of the title to another column counts on.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString& text) override { warnings << text; }
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
    QStringList warnings;
};

// Takes the list by value, so sorting leaves the caller's samples in their order. With an even
// count it gives the upper of the two middle values: of 20 samples the one at index 10, the
// eleventh smallest. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Runs the operation the given number of times and returns each run in milliseconds, fractions
// kept. The operation receives the run's index, which the save uses to write a different name each
// time. An exception is not caught here: it drops the samples taken so far and ends up in the
// handler of main.
QList<double> time(int runs, const std::function<void(int)>& op)
{
    QList<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        op(i);
        samples << t.nsecsElapsed() / 1e6;
    }
    return samples;
}

// The verdict comes from the median alone; the worst run is only printed. The list must hold at
// least one sample, because the result of max_element is dereferenced. SLOW is a printed word and
// does not reach the exit code.
void reportFigure(QTextStream& out, const QString& what, const QList<double>& s, double target)
{
    const double m = median(s);
    out << what << ": median " << QString::number(m, 'f', 2) << " ms, worst "
        << QString::number(*std::max_element(s.begin(), s.end()), 'f', 2) << " ms (target < " << target << " ms) "
        << (m < target ? "ok" : "SLOW") << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    // The print lays out text, which needs the GUI side of Qt; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Set before the application object is constructed, since Qt picks its platform plugin
        // there. A platform chosen by the caller is left as it is.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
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
        // Even numbers become kind 'B' in column 1, odd ones kind 'K' in column 5; the VAT code
        // runs from 1 to 9, and every tenth title gets rejtett 'T', 195 in all. Title 999, for
        // example, is 'K', column 5, VAT code 1 + 999 % 9 = 1, and not hidden. The second insert
        // ties the titles above id 51 to a 2026 return line, and analyze gives the planner figures
        // that match the filled tables.
        db::execText(c,
                     u"insert into jogcimek (gyorskod, megnevezes, bvagyk, oszlopid, afakod, rejtett) "
                     "select 'g' || g, 'Mért jogcím ' || g, case when g % 2 = 0 then 'B' else 'K' end, "
                     "case when g % 2 = 0 then 1 else 5 end, 1 + g % 9, case when g % 10 = 0 then 'T' end "
                     "from generate_series(1, 1950) g; "
                     "insert into jogcimekbevallas (jogcimkod, verzio, abevsorid) "
                     "select id, '2026', 13070 from jogcimek where id > 51; analyze"_s);
        out << "titles: " << db::scalar(c, u"select count(*) from jogcimek"_s).toInt() << Qt::endl;

        postings::JogcimSzuresFeltetelek crit;
        crit.OszlopokCsop = postings::JogcimOszlopCsoport(c);
        crit.AfakulcsCsop = postings::JogcimAfakulcsCsoport(c);
        crit.SzuresTorlese();
        // As the figures below use it, 0 lists the active titles and 2 lists them all.
        crit.statusz = 0;
        const common::FilterConditions f = postings::JogcimSzures(crit);
        reportFigure(out,
                     u"title list statement (active titles, by name)"_s,
                     time(20,
                          [&](int) {
                              QSqlQuery q = db::exec(c,
                                                     postings::JogcimListaAlap() + f.sqlText()
                                                         + postings::JogcimListaRendezes(u"MEGNEVEZES"_s, u"ASC"_s),
                                                     f.values);
                              // Steps through the whole result, so that the figure covers every
                              // row and not only the running of the statement.
                              while (q.next()) {
                              }
                          }),
                     150);

        // The picker of an expense line on a title in the middle of the list: the rows and the row to stand on.
        postings::JogcimSzuresFeltetelek picker = crit;
        // Narrows the copy to expense titles. Title 999 has an odd number, so it is of kind 'K'
        // and not hidden, and has to be found in this list.
        picker.penzmozgas = 1;
        const int middle = db::scalar(c, u"select id from jogcimek where megnevezes = 'Mért jogcím 999'"_s).toInt();
        reportFigure(out,
                     u"positioned picker rows (expense titles, standing on one)"_s,
                     time(20,
                          [&](int) {
                              // Reads the full list and then searches it by ID from the front, so
                              // the figure holds both the query and the positioning. A missing
                              // title throws, because a short time over a wrong list would mean
                              // nothing.
                              const postings::JogcimLista l = postings::JogcimListaOlvasas(c, picker);
                              const auto at = std::find_if(
                                  l.sorok.begin(), l.sorok.end(), [&](const auto& r) { return r.ID == middle; });
                              if (at == l.sorok.end()) {
                                  throw db::DbError(u"the title to stand on is not listed"_s, QString());
                              }
                          }),
                     150);

        // Copied from crit and not from picker, so the restriction to expense titles does not
        // carry over.
        postings::JogcimSzuresFeltetelek all = crit;
        all.statusz = 2;
        reportFigure(out,
                     u"every title printed to PDF"_s,
                     time(3,
                          [&](int) {
                              // Reading the list, laying it out and writing the file all fall
                              // within the timed run.
                              postings::JogcimNyomtatasAdatok a;
                              const postings::JogcimLista l = postings::JogcimListaOlvasas(c, all);
                              a.sorok = l.sorok;
                              a.leiras = l.leiras;
                              a.nyomtatasIdeje = QDateTime::currentDateTime();
                              a.satirozasSzin = QColor(230, 230, 230);
                              const report::Document doc = report::layout(postings::JogcimekListaNyomtatas(a, {}));
                              if (!doc.writePdf(dir.filePath(u"jogcimek.pdf"_s))) {
                                  throw db::DbError(u"the PDF could not be written"_s, QString());
                              }
                              // 2001 is the 1950 titles inserted above and 51 others in the table;
                              // whoever changes the number generated has to change it here too.
                              if (l.sorok.size() != 2001) {
                                  throw db::DbError(u"not every title was printed"_s, QString());
                              }
                          }),
                     3000);

        // An odd number, so a 'K' title in column 5; that is why the column list below is asked
        // for "K".
        const int title = db::scalar(c, u"select id from jogcimek where megnevezes = 'Mért jogcím 1001'"_s).toInt();
        reportFigure(out,
                     u"editor load"_s,
                     time(30,
                          [&](int) {
                              postings::jogcimSzerkStart(c, title, 0, postings::JogcimekForm, QString());
                              postings::JogcimAfakulcsLista(c);
                              postings::JogcimOszlopLista(c, u"K"_s);
                          }),
                     50);

        reportFigure(out,
                     u"save without move"_s,
                     time(30,
                          [&](int i) {
                              // The title is loaded again in each run, so the figure includes one
                              // editor load besides the save.
                              auto st = postings::jogcimSzerkStart(c, title, 0, postings::JogcimekForm, QString());
                              postings::JogcimSzerkAllapot a;
                              a.ModositandoID = title;
                              // The loaded VAT code and column are handed over unchanged beside
                              // the data to be saved. As they equal the values in st.adatok, the
                              // save sees no move and leaves the posted lines where they are.
                              a.betoltottAfakod = st.adatok.AFAKOD;
                              a.betoltottOszlopid = st.adatok.OSZLOPID;
                              // The run number makes the name differ from the one saved before, so
                              // each run has a real change to write.
                              st.adatok.MEGNEVEZES = u"Mért jogcím 1001 "_s + QString::number(i);
                              if (postings::JogcimAdatmentes(c, st.adatok, st.linkek, a).failure) {
                                  throw db::DbError(u"save failed"_s, QString());
                              }
                          }),
                     20);

        // A title used by 100 000 lines in 50 000 postings: two lines of each of the first postings.
        const int used = db::scalar(c, u"select id from jogcimek where megnevezes = 'Mért jogcím 1003'"_s).toInt();
        // The inner query numbers the lines of each posting by id and keeps the first two. Only
        // postings with at least two lines are taken, 50 000 at most, which gives 2 x 50 000 = 100
        // 000 lines. Column 5 is the column title 1003 itself has, being odd, so lines and title
        // agree before the move.
        db::exec(
            c,
            u"update konyvelestetel set jogcimkod = ?, oszlopid = 5 where id in (select id from (select id, fejid, "
            "row_number() over (partition by fejid order by id) rn from konyvelestetel) x where rn <= 2 and "
            "fejid in (select fejid from konyvelestetel group by fejid having count(*) >= 2 order by fejid "
            "limit 50000))"_s,
            {used});
        // Up to 100 000 lines have just changed their title; without new statistics the planner
        // would estimate the following statements from the old spread.
        db::execText(c, u"analyze konyvelestetel"_s);
        // Printed because the update takes fewer lines without complaint if the generated year has
        // too few postings with two lines.
        out << "lines of the moved title: "
            << db::scalar(c, u"select count(*) from konyvelestetel where jogcimkod = ?"_s, {used}).toInt()
            << " in postings: "
            << db::scalar(c, u"select count(distinct fejid) from konyvelestetel where jogcimkod = ?"_s, {used}).toInt()
            << Qt::endl;
        reportFigure(out,
                     u"delete-or-hide check (used title)"_s,
                     time(10,
                          [&](int) {
                              // The row lock taken by "for update" lasts until its transaction
                              // ends, so each run opens one of its own. Nothing is changed in it.
                              // Each exists needs just one matching line, however many lines use
                              // the title.
                              db::Transaction tx(c);
                              db::scalar(c, u"select id from jogcimek where id = ? for update"_s, {used});
                              db::scalar(c,
                                         u"select exists (select 1 from konyvelestetel where jogcimkod = ?) "
                                         "or exists (select 1 from szamlatetel where jogcimkod = ?)"_s,
                                         {used, used});
                          }),
                     20);

        // Timed only once: after it the title stands in column 6, and a second run would find
        // nothing to move.
        reportFigure(out,
                     u"move of the title to another column (two Yes)"_s,
                     time(1,
                          [&](int) {
                              auto st = postings::jogcimSzerkStart(c, used, 0, postings::JogcimekForm, QString());
                              postings::JogcimSzerkAllapot a;
                              a.ModositandoID = used;
                              a.betoltottAfakod = st.adatok.AFAKOD;
                              a.betoltottOszlopid = st.adatok.OSZLOPID;
                              // The loaded column, 5, stays in a.betoltottOszlopid while the data
                              // now say 6; this difference is what makes the save a move.
                              st.adatok.OSZLOPID = 6;
                              const auto r = postings::JogcimAdatmentes(c, st.adatok, st.linkek, a);
                              if (r.failure) {
                                  throw db::DbError(r.failure->text, QString());
                              }
                          }),
                     5000);

        reportFigure(out,
                     u"2026 return-line picker list and special cases"_s,
                     time(20,
                          [&](int) {
                              // The special cases are asked for the first line of the list just
                              // generated, so the two calls belong together and are timed as one.
                              const auto l = taxreturns::GenerateQuery(c, {u"2026"_s, u"27"_s, 0, u"K"_s});
                              taxreturns::SpecialisEsetek(c, u"2026"_s, l.sorok.first(), u"27"_s, 0);
                          }),
                     100);
        if (!messages.warnings.isEmpty()) {
            out << "warnings: " << messages.warnings.join(u" | "_s) << Qt::endl;
        }
    } catch (const db::DbError& e) {
        // A failure skips the figures still to come, but the clean-up below runs all the same.
        // This is what sets the exit code to 1 once the start-up has succeeded; a missed target
        // does not.
        out << "failed: " << e.text() << Qt::endl;
        rc = 1;
    }
    // The previous service comes back before messages goes out of scope. The connections are
    // closed before the instance is stopped, and the temporary folder is deleted last, when main
    // returns.
    platform::setMessageService(previous);
    dm.closeAll();
    bench::stopInstance(dir.path());
    return rc;
}
