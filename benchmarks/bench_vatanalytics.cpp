// Times the VAT analytics over the generated year prepared as for the engine (benchvat.h):
// from "&Tovább" of the period dialog ("Éves", then June) through the launcher's questions,
// the engine under the progress window, the refund offer and the period record to the
// painted grid, beside the engine's collecting statements run bare in psql; and the
// detailed analytics of June written to PDF beside the painting limit (benchprint.h) and
// to .xlsx beside the same cells written by libxlsxwriter alone.
#include "abevelonezet.h"
#include "abevelonezetsorok.h"
#include "abevidoszak.h"
#include "afaanalnyomtrules.h"
#include "afakimutatas.h"
#include "afakimutatasmeghiv.h"
#include "benchcompany.h"
#include "benchprint.h"
#include "benchvat.h"
#include "bevallasosszeallitas.h"
#include "common/money.h"
#include "connections.h"
#include "db/db.h"
#include "kimutatasexcel.h"
#include "messages/messages.h"
#include "report/document.h"
#include "session.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <xlsxwriter.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

namespace {

// Every question answered No (the refund is left for the next period), except that the
// run goes on over titles without a line.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString& text) override { warnings << text; }
    Answer ask(const QString&, const QString& text, Answer) override
    {
        // The comparison ignores case, so a sentence that begins with "Jogcím" gets Yes as well. A
        // new question that mentions the word would also be answered Yes.
        return text.contains(u"jogcím"_s, Qt::CaseInsensitive) ? Answer::Yes : Answer::No;
    }
    QStringList warnings;
};

// The engine takes a Progress by reference. This one does nothing, so the runs outside the
// launcher measure the engine without a progress window.
class NullProgress final : public Progress
{
public:
    void start(const QString&, int) override {}
    void step() override {}
    void finish() override {}
};

// Sorts its own copy. Of five runs it returns the third smallest, of three the second, so one
// disturbed run does not set the figure; an empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString ms(double v)
{
    return QString::number(v, 'f', 1) + u" ms"_s;
}

// Gives only the printed word; a missed target leaves the exit code at 0.
const char* verdict(bool ok)
{
    return ok ? "ok" : "SLOW";
}

// Stops the clock at the first paint of the analytics grid with its lines, then closes the
// window as Esc would.
class PaintWatch final : public QObject
{
public:
    // Started by launch just before the dialog's action is triggered, not when the watch is
    // created.
    QElapsedTimer clock;
    // Negative until the grid has been seen. It holds the result and also marks it as taken, so
    // later paints neither overwrite the time nor close a window again.
    double painted = -1;
    int lines = 0;

protected:
    // Installed on the whole application, so every event passes through here and the cheap tests
    // come first. A table view paints on its viewport, so the grid is the parent of the watched
    // object. A paint while the model has no rows does not count. The filter runs before the
    // widget gets the event, so the clock stops as the paint arrives.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && painted < 0) {
            auto* grid = qobject_cast<QTableView*>(watched->parent());
            if (grid && grid->objectName() == u"wwDBGrid1"_s && grid->model() && grid->model()->rowCount() > 0) {
                painted = clock.nsecsElapsed() / 1e6;
                lines = grid->model()->rowCount();
                // Closing waits until control is back in the event loop, so the window is not
                // rejected in the middle of its own paint event.
                QTimer::singleShot(0, [] {
                    if (auto* w = qobject_cast<TAbevElonezetForm*>(QApplication::activeModalWidget())) {
                        w->reject();
                    }
                });
            }
        }
        // Nothing is held back: each event goes on to its receiver, the measured paint included.
        return false;
    }
};

// One launch from the main window's entry: the period dialog set to the frequency and
// period, then "&Tovább" starts the clock.
double launch(const QString& gyakorisag, const QString& idoszak, int* lines)
{
    PaintWatch watch;
    // The grid does not exist yet, so the filter goes on the application and not on a widget.
    qApp->installEventFilter(&watch);
    QTimer poll;
    // The launcher below does not return until its windows are closed, so the dialog has to be
    // operated from inside its event loop. The timer is therefore connected and started before
    // that call, and looks every 10 ms until the period dialog is the active modal window and
    // visible.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TAbevIdoszakForm*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) {
            return;
        }
        // Stopped before the action is triggered, because the windows that follow run event loops
        // in which the timer would go on firing.
        poll.stop();
        auto* ev = d->findChild<QComboBox*>(u"ComboEv"_s);
        // Entries are chosen by their text; findText gives -1 for a text that is not listed, which
        // clears the selection. The period is looked up after the frequency is set, in the list as
        // it stands then.
        ev->setCurrentIndex(ev->findText(u"2024"_s));
        auto* gy = d->findChild<QComboBox*>(u"ComboGyakorisag"_s);
        gy->setCurrentIndex(gy->findText(gyakorisag));
        auto* p = d->findChild<QComboBox*>(u"ComboAfaidoszak"_s);
        p->setCurrentIndex(p->findText(idoszak));
        QAction* tovabb = d->findChild<QAction*>(u"ActMentes"_s);
        // Filling in the dialog is not counted; the time begins with the action itself.
        watch.clock.start();
        tovabb->trigger();
    });
    poll.start(10);
    AFAKimutatasMeghiv(nullptr, u"ÁFA"_s);
    qApp->removeEventFilter(&watch);
    *lines = watch.lines;
    // Still -1 if no grid with lines was painted.
    return watch.painted;
}

// The period is given twice: as the texts to pick in the dialog, and as the dates tol and ig for
// the engine and the bare statements. Nothing compares them, so the caller has to pass a matching
// pair, such as "Havi" and "Június" with 2024-06-01 to 2024-06-30.
void window(QTextStream& out,
            const QSqlDatabase& c,
            const QString& folder,
            const QString& what,
            const QString& gyakorisag,
            const QString& idoszak,
            const QDate& tol,
            const QDate& ig,
            double target)
{
    int lines = 0;
    launch(gyakorisag, idoszak, &lines); // warms the caches
    // The window and the bare statements by turns, so that both meet the same load.
    QList<double> runs, bares;
    for (int i = 0; i < 5; ++i) {
        runs << launch(gyakorisag, idoszak, &lines);
        bares << bench::vatCollectingBareMs(c, tol, ig, folder, out);
    }
    // Where the time goes: the launcher's two questions and the engine alone.
    QList<double> questions, engine;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        BevallasSorNelkuliJogcimek(c, u"2024"_s, tol, ig);
        ParositatlanKiegyenlitesek(c, tol, ig);
        questions << t.nsecsElapsed() / 1e6;
        NullProgress progress;
        // The questions have been recorded by now; restarting gives the engine a figure of its
        // own.
        t.restart();
        BevallasOsszeallitas(c, u"ÁFA"_s, u"2024"_s, 0, tol, ig, false, progress);
        engine << t.nsecsElapsed() / 1e6;
        // Dropped after the clock is read, so the clearing is not counted and the next run starts
        // without the two work tables.
        db::execText(c, u"drop table if exists tempabevgyujto"_s);
        db::execText(c, u"drop table if exists tempabev"_s);
    }
    out << what << ": the launcher's questions " << ms(median(questions)) << ", the engine alone " << ms(median(engine))
        << Qt::endl;
    const double m = median(runs);
    const double bare = median(bares);
    // With no usable bare time the ratio is 0, and the test ratio > 0 in the verdict keeps that
    // from passing as a good result. For example, 600 ms beside 500 ms is 1.2 and ok, 900 ms
    // beside 500 ms is 1.8 and SLOW.
    const double ratio = bare > 0 ? m / bare : 0;
    out << what << ": \"&Tovább\" to the painted grid of " << lines << " lines, median " << ms(m) << ", worst "
        << ms(*std::max_element(runs.begin(), runs.end())) << " (target < " << target << " ms: " << verdict(m < target)
        << "); the collecting statements bare in psql " << ms(bare) << ", window / bare "
        << QString::number(ratio, 'f', 2) << " (target <= 1.5: " << verdict(ratio > 0 && ratio <= 1.5) << ")"
        << Qt::endl;
}

// The same cells as ReszletesExportTabla, written straight through libxlsxwriter.
double bareXlsx(const QList<ReszletesSor>& sorok, const QString& file)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps only the current row in memory and writes it out when a
    // later one begins. Cells therefore have to be written row by row downwards; a cell for an
    // earlier row would be lost.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.toUtf8().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Munka1");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy.mm.dd.");
    lxw_format* ft = workbook_add_format(book);
    format_set_num_format(ft, "#,###0 [$Ft]");
    lxw_format* ezer = workbook_add_format(book);
    format_set_num_format(ezer, "#,###0 [$ ezer Ft]");
    // A cell takes a single format, so bold and the number format have to be joined in one of
    // their own.
    lxw_format* ezerBold = workbook_add_format(book);
    format_set_num_format(ezerBold, "#,###0 [$ ezer Ft]");
    format_set_bold(ezerBold);
    worksheet_set_column(sheet, 2, 2, 12, date);
    const char* const captions[] = {"ÁFA bevallás sora",
                                    "Iktatószám",
                                    "ÁFA esed.",
                                    "Bizonylatszám",
                                    "Partner neve",
                                    "Jogcím neve",
                                    "Típus",
                                    "ÁFA%",
                                    "Adó alapja",
                                    "Adó összege",
                                    "Tétel bruttó értéke"};
    // The bound has to match the number of captions above.
    for (int col = 0; col < 11; ++col) {
        worksheet_write_string(sheet, 0, lxw_col_t(col), captions[col], bold);
    }
    // Money counts in ten-thousandths: 12 345 000 units become 1234.5.
    const auto number = [](common::Money m) { return double(m.units()) / 10000.0; };
    lxw_row_t row = 1;
    for (const ReszletesSor& rs : sorok) {
        const bool b = rs.sor.felkover();
        const QByteArray nev = rs.sor.calcmegnevezes.toUtf8();
        worksheet_write_string(sheet, row, 0, nev.constData(), b ? bold : nullptr);
        // An absent amount leaves the cell empty instead of writing a 0.
        if (rs.sor.calcNetto()) {
            worksheet_write_number(sheet, row, 8, number(*rs.sor.calcNetto()), b ? ezerBold : ezer);
        }
        if (rs.sor.calcAfa()) {
            worksheet_write_number(sheet, row, 9, number(*rs.sor.calcAfa()), b ? ezerBold : ezer);
        }
        // The line's own row comes first and its items follow below, with one running row counter
        // for both.
        ++row;
        for (const ReszletesTetel& te : rs.tetelek) {
            worksheet_write_string(sheet, row, 0, nev.constData(), nullptr);
            if (te.konyvelesfejid > 0) {
                worksheet_write_number(sheet, row, 1, te.konyvelesfejid, nullptr);
            }
            // Spreadsheets store a date as a count of days; counted from 1899-12-30, 2024-06-01
            // becomes 45444. The date format makes it show as a date.
            worksheet_write_number(sheet, row, 2, double(QDate(1899, 12, 30).daysTo(te.afaesed)), date);
            worksheet_write_string(sheet, row, 3, te.bizonylatszam.toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 4, te.ugyfelnev.toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 5, te.jogcimnev.toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 6, te.fajta().toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 7, te.rovidnev.toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, row, 8, number(te.netto), ft);
            worksheet_write_number(sheet, row, 9, number(te.afa), ft);
            // Net and VAT are added as Money and converted once, so the sum is not made of two
            // rounded doubles.
            worksheet_write_number(sheet, row, 10, number(te.netto + te.afa), ft);
            ++row;
        }
    }
    // The file is put together and written here, so closing has to stay inside the timed part. The
    // book, its sheet and its formats are freed by it and must not be used afterwards.
    workbook_close(book);
    return t.nsecsElapsed() / 1e6;
}

// The detailed analytics of June: the items read, the print to PDF and the spreadsheet.
void detailed(QTextStream& out, const QSqlDatabase& c, const QString& folder)
{
    NullProgress progress;
    // Fills the work tables that the lines are read from. It runs before the clock starts, so the
    // reading time below does not contain the engine.
    BevallasOsszeallitas(c, u"ÁFA"_s, u"2024"_s, 0, QDate(2024, 6, 1), QDate(2024, 6, 30), false, progress);
    const QString felirat = AbevElonezetFelirat(QDate(2024, 6, 1), QDate(2024, 6, 30));
    QElapsedTimer t;
    t.start();
    const QList<ReszletesSor> sorok = ReszletesAnalitikaOlvasas(c, AbevSorokOlvasas(c, false), ReszletesSorrend::Datum);
    const double read = t.nsecsElapsed() / 1e6;
    int items = 0;
    for (const ReszletesSor& s : sorok) {
        items += int(s.tetelek.size());
    }

    report::ListHeading h;
    h.line1 = u"Mérés Kft."_s;
    h.printedAt = QDateTime::currentDateTime();
    h.footer = u"Készült a Stelvarodnik programmal"_s;
    report::ListOptions o;
    o.shading = true;
    o.shade = QColor(220, 220, 220);
    const QString pdf = folder + u"/reszletes.pdf"_s;
    // The time covers starting the layout and writing the PDF together. The pages are collected
    // for the painting limit only after it has been taken.
    t.restart();
    report::Document doc = report::startLayout(ReszletesAnalitikaNyomtatas(sorok, felirat, h, o));
    doc.writePdf(pdf);
    const double write = t.nsecsElapsed() / 1e6;
    const double limit = double(bench::paintingLimitMs(bench::collectPages(doc), folder + u"/limit.pdf"_s));
    // A limit under one millisecond counts as 1, which avoids a division by zero and a ratio blown
    // up by a tiny divisor.
    const double ratio = write / std::max(1.0, limit);
    out << "June detailed analytics: " << sorok.size() << " lines, " << items << " items read in " << ms(read)
        << "; print of " << doc.pageCount() << " pages made and written to PDF in " << ms(write) << ", painting limit "
        << ms(limit) << ", ratio " << QString::number(ratio, 'f', 2) << " (target <= 2: " << verdict(ratio <= 2) << ")"
        << Qt::endl;

    QList<double> ours, bare;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        // The export table is built anew inside the timed part, so the ratio contains the cost of
        // building it as well as of writing it. The two writers take turns, so a change in load
        // meets both.
        core::KimutatasExcelbeMentese(ReszletesExportTabla(sorok), folder + u"/reszletes.xlsx"_s);
        ours << t.nsecsElapsed() / 1e6;
        bare << bareXlsx(sorok, folder + u"/bare.xlsx"_s);
    }
    const double xr = median(ours) / std::max(0.001, median(bare));
    out << "June detailed analytics to .xlsx (" << QFileInfo(folder + u"/reszletes.xlsx"_s).size() / 1024
        << " KiB): " << ms(median(ours)) << ", libxlsxwriter alone " << ms(median(bare)) << ", ratio "
        << QString::number(xr, 'f', 2) << " (target <= 1.3: " << verdict(xr <= 1.3) << ")" << Qt::endl;
    db::execText(c, u"drop table if exists tempabevgyujto"_s);
    db::execText(c, u"drop table if exists tempabev"_s);
}

} // namespace

int main(int argc, char* argv[])
{
    // Offscreen only when no platform is named, and before the application object, which loads the
    // platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir dir(u"/tmp/stelvarodnik-bench-XXXXXX"_s);
    bench::prepareEnvironment(dir.path());
    Session s;
    setSession(&s);
    TDataModule1 dm(u"bench_"_s);
    setDataModule(&dm);
    QTextStream out(stdout);
    QuietMessages messages;
    // The earlier service is kept, as messages is a local of main and must not stay installed
    // after it.
    platform::MessageService* previous = platform::setMessageService(&messages);
    if (!bench::startCompany(s, dm)) {
        out << "start-up failed" << Qt::endl;
        return 1;
    }
    registerAfaKimutatas();
    int rc = 0;
    try {
        const QSqlDatabase c = dm.MainConnection();
        bench::generateYear(c, out);
        // Works on the year generated in the line before, so the order of the two is fixed.
        bench::prepareVatBooks(c, out);
        window(
            out, c, dir.path(), u"yearly analytics"_s, u"Éves"_s, u"Teljes év"_s, {2024, 1, 1}, {2024, 12, 31}, 1000);
        window(out, c, dir.path(), u"June analytics"_s, u"Havi"_s, u"Június"_s, {2024, 6, 1}, {2024, 6, 30}, 1000);
        detailed(out, c, dir.path());
        if (!messages.warnings.isEmpty()) {
            out << "messages shown: " << messages.warnings.join(u" | "_s) << Qt::endl;
        }
    } catch (const BevallasHiba& e) {
        // Both handlers give up the remaining measurements and set the exit code to 1, then let
        // the clean-up below run.
        out << "engine refused: " << e.text() << Qt::endl;
        rc = 1;
    } catch (const db::DbError& e) {
        out << "database error: " << e.text() << " / " << e.statement() << Qt::endl;
        rc = 1;
    }
    platform::setMessageService(previous);
    // The connections go first and the instance after them; the temporary folder that holds its
    // files is removed when main returns.
    dm.closeAll();
    bench::stopInstance(dir.path());
    return rc;
}
