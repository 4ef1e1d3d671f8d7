// Times the return files over a generated year (benchcompany.h) whose posting titles sit on
// the sale and purchase lines and whose invoices have their lines: the form-filler's 2024
// XML with its M sheets (one per supplier, every incoming invoice on it) for the year and
// for a quarter, and, with the same books moved to 2026, the eÁFA analytics package of a
// quarter and of the year with the peak memory of its run. The engine's run comes first
// and is not counted; each file is built in memory as the export does before its save.
#include "anykimport.h"
#include "benchcompany.h"
#include "bevallasosszeallitas.h"
#include "connections.h"
#include "db/db.h"
#include "eafaimport.h"
#include "messages/messages.h"
#include "mezoazon.h"
#include "session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the run unattended: texts are collected in the list instead of being shown, and a question
// gets Yes at once, so nothing waits for a person in the middle of a measurement.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind, const QString&, const QString& text) override { warnings << text; }
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
    QStringList warnings;
};

// Sorts its own copy, so the caller's list keeps the order of the runs. The middle index is size /
// 2: 5 runs give the third smallest time, 3 runs the second. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString ms(double v)
{
    return QString::number(v, 'f', 1) + u" ms"_s;
}

// The largest resident size since the last reset, in kB (Linux).
qint64 peakKb()
{
    // Files under /proc report a size of zero, so the text is read in one go and split, rather
    // than read in a loop that relies on the size.
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // The label is six characters long and is followed by blanks, the number and its unit:
            // "VmHWM:   204800 kB" becomes "204800 kB" after the trim, and its first word gives
            // 204800.
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Writing 5 to clear_refs makes Linux set the process's peak resident size back to its current
// size. If the file cannot be opened the old peak stays, and a later peakKb() still includes the
// steps before.
void resetPeak()
{
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly)) {
        f.write("5");
    }
}

// The year comes from the first day alone, so both dates must lie in the same year. It also serves
// as the form version: runEngine gets it as such, and anyk derives the form's name from it.
taxreturns::AbevIdoszak period(const QString& gyakorisag, const QDate& tol, const QDate& ig)
{
    taxreturns::AbevIdoszak p;
    p.ev = QString::number(tol.year());
    p.gyakorisag = gyakorisag;
    p.datumtol = tol;
    p.datumig = ig;
    return p;
}

taxreturns::FeladasAdatok adatok(const taxreturns::AbevIdoszak& p)
{
    taxreturns::FeladasAdatok a;
    a.idoszak = p;
    a.cegnev = u"Mérés Kft."_s;
    a.ugyintezo = u"Kiss Anna"_s;
    // Dated from the period and not from today, so repeated runs build from the same input: a
    // quarter ending on 2024-06-30 is dated 2024-07-10.
    a.kelte = p.datumig.addDays(10);
    return a;
}

// Every title on the year's sale or purchase line by its direction, and the invoices'
// lines on the titles of their kind.
void titlesOnLines(const QSqlDatabase& c, const QString& verzio)
{
    // A line of the form can have several rows in a version; the one with the lowest sorrend is
    // taken, so the choice is the same on every call.
    const auto line = [&](const char* sor) {
        return db::scalar(c,
                          u"select id from abevafa where verzio = ? and bevallsor = ? order by sorrend limit 1"_s,
                          {verzio, QString::fromLatin1(sor)})
            .toInt();
    };
    // The version's old rows go first, so a title is not left on two lines. Rows of other versions
    // stay, which lets main call this for 2024 and later for 2026.
    db::exec(c, u"delete from jogcimekbevallas where verzio = ?"_s, {verzio});
    db::exec(c,
             u"insert into jogcimekbevallas (jogcimkod, verzio, abevsorid) select j.id, ?, "
             "case when j.bvagyk = 'B' then ?::integer else ?::integer end from jogcimek j"_s,
             {verzio, line("07"), line("66")});
}

// A map of the form with a made-up code for every field id the writer can write.
bool writeMap(const QSqlDatabase& c, const QString& folder, const QString& verzio, QTextStream& out)
{
    // The last two digits of the year and a fixed ending: "2024" gives "2465A". anyk builds the
    // name in the same way, and the two must agree for the map to be found.
    const QString form = verzio.mid(2) + u"65A"_s;
    QStringList ids;
    for (int i :
         {23953, 23954, 28144, 7662,  23963, 23335, 23336, 23339, 23986, 23987, 24007, 24008, 24009, 24010, 24011,
          24012, 24013, 24014, 29020, 29021, 29022, 24005, 29027, 29023, 29024, 29025, 29026, 8869,  8870}) {
        ids << QString::number(i);
    }
    for (int i = 23988; i <= 24001; ++i) {
        ids << QString::number(i);
    }
    // The form's own amount fields are added from the database, net and tax alike; ids of zero or
    // below are left out.
    QSqlQuery q = db::exec(c,
                           u"select impidnetto from abevafa where verzio = ? and impidnetto > 0 "
                           "union select impidafa from abevafa where verzio = ? and impidafa > 0"_s,
                           {verzio, verzio});
    while (q.next()) {
        ids << q.value(0).toString();
    }
    // An id from the table can also be in the fixed list above, and each field should have one
    // line in the map.
    ids.removeDuplicates();
    QString text;
    for (const QString& id : ids) {
        // For id 23953 of the 2024 form the line is "2465A,23953,,,,,,,F,T23953". The code is T
        // and the id, so no two fields share one.
        text += form + u',' + id + u",,,,,,,F,T"_s + id + u'\n';
    }
    QFile f(QDir(folder).filePath(taxreturns::MezoTerkepNev(form) + u".txt"_s));
    if (!f.open(QIODevice::WriteOnly)) {
        out << "cannot write the map" << Qt::endl;
        return false;
    }
    f.write(text.toUtf8());
    return true;
}

// Fills the collected items for one period and prints their number. anyk and eafa call it before
// their own timers start, so its time is shown apart and stays out of their medians.
void runEngine(const QSqlDatabase& c, const QString& verzio, const QDate& tol, const QDate& ig, QTextStream& out)
{
    QElapsedTimer t;
    t.start();
    taxreturns::NullProgress p;
    taxreturns::BevallasOsszeallitas(c, u"ÁFA"_s, verzio, 0, tol, ig, false, p);
    out << "  engine " << ms(t.nsecsElapsed() / 1e6) << ", "
        << db::scalar(c, u"select count(*) from tempabevgyujto"_s).toInt() << " items" << Qt::endl;
}

void anyk(const QSqlDatabase& c,
          const QString& what,
          const taxreturns::AbevIdoszak& p,
          const QString& mapFolder,
          int runs,
          double target,
          QTextStream& out)
{
    runEngine(c, p.ev, p.datumtol, p.datumig, out);
    const QString form = p.ev.mid(2) + u"65A"_s;
    QList<double> times;
    taxreturns::FajlTartalom file;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // The map is read anew in each run, inside the timed part, so the figure covers reading
        // it, listing the fields and building the XML.
        taxreturns::MezoTerkep map;
        QString error;
        if (!taxreturns::MezoTerkepOlvasas(mapFolder, taxreturns::MezoTerkepNev(form), map, error)) {
            out << "map: " << error << Qt::endl;
            return;
        }
        const taxreturns::MezoLista list = taxreturns::AnykMezoLista(c, adatok(p));
        file = taxreturns::AnykXml(c, adatok(p), list, map);
        times << t.nsecsElapsed() / 1e6;
    }
    // The result of the last run is checked and measured here; the earlier ones were overwritten.
    if (!file.ok()) {
        out << what << " refused: " << file.hiba << Qt::endl;
        return;
    }
    const double m = median(times);
    // Needs at least one run, since the largest time is read through the iterator. One form in the
    // XML is the main one, hence the minus one for the M sheets. The blank in "<mezo " keeps
    // longer tag names out of the cell count.
    out << what << ": median " << ms(m) << ", worst " << ms(*std::max_element(times.begin(), times.end()))
        << " (target < " << target << " ms) " << (m < target ? "ok" : "SLOW") << "; "
        << file.bajtok.count("<nyomtatvany>") - 1 << " M sheets, " << file.bajtok.count("<mezo ") << " cells, "
        << file.bajtok.size() / 1024 << " kB" << Qt::endl;
}

void eafa(const QSqlDatabase& c,
          const QString& what,
          const taxreturns::AbevIdoszak& p,
          int runs,
          double target,
          QTextStream& out)
{
    runEngine(c, p.ev, p.datumtol, p.datumig, out);
    QList<double> times;
    taxreturns::EafaCsomag package;
    // The order matters: the old peak is read before the reset wipes it, and the base after it. As
    // the engine has already run, its memory use does not count as a new peak, though what it
    // still holds is in the base.
    const qint64 before = peakKb();
    resetPeak();
    const qint64 base = peakKb();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        package = taxreturns::EafaCsomagolas(c, adatok(p), u"x.xml"_s);
        times << t.nsecsElapsed() / 1e6;
    }
    // One peak for all the runs together. From the second run on, the previous package is still
    // held while the next one is built, so the peak can include both.
    const qint64 peak = peakKb();
    if (!package.ok()) {
        out << what << " refused: " << package.hiba << Qt::endl;
        return;
    }
    const double m = median(times);
    out << what << ": median " << ms(m) << ", worst " << ms(*std::max_element(times.begin(), times.end()));
    // A target of 0 means that the time is printed without a verdict, as for the year's package.
    if (target > 0) {
        out << " (target < " << target << " ms) " << (m < target ? "ok" : "SLOW");
    }
    out << "; " << package.xml.count("<n0:vatAnalyticsItem>") << " items, XML " << package.xml.size() / 1024
        << " kB, package " << package.gzip.size() / 1024 << " kB; peak resident " << peak / 1024 << " MB (at the start "
        << base / 1024 << " MB, the process's peak before " << before / 1024 << " MB)" << Qt::endl;
}

} // namespace

// Sets up a server of its own in a temporary folder, fills it with the year, measures the 2024
// files, moves the books and measures 2026. The folder object has to outlive the server, as its
// destructor removes the folder.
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
        bench::generateYear(c, out);
        db::exec(c, u"insert into beallitasok (cim, ertek) values ('CEG_ADOSZAM', '12345678-2-42')"_s);
        // Each invoice gets one line with its full net, tax and gross, so the lines add up to the
        // invoice. Type 'K' gets title 6 and column 1, the others title 13 and column 5.
        db::execText(c,
                     u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
                     "select s.id, case when s.tipus = 'K' then 6 else 13 end, case when s.tipus = 'K' then 1 "
                     "else 5 end, 1, s.netto, s.afa, s.brutto from szamla s order by s.id"_s);
        db::execText(c, u"update szamla set mnetto = netto where mnetto = 0"_s);
        titlesOnLines(c, u"2024"_s);
        // Refreshes the planner's statistics after the bulk inserts, so the queries are not
        // planned on outdated row counts. PostgreSQL refuses vacuum inside a transaction block, so
        // none may be open here.
        db::execText(c, u"vacuum analyze"_s);
        out << "incoming invoices " << db::scalar(c, u"select count(*) from szamla where tipus = 'B'"_s).toInt()
            << " of " << db::scalar(c, u"select count(*) from szamla"_s).toInt() << " from "
            << db::scalar(c, u"select count(distinct ugyfelid) from szamla where tipus = 'B'"_s).toInt() << " suppliers"
            << Qt::endl;

        const QString maps = dir.filePath(u"mezoazon"_s);
        QDir().mkpath(maps);
        if (!writeMap(c, maps, u"2024"_s, out) || !writeMap(c, maps, u"2026"_s, out)) {
            return 1;
        }
        anyk(c,
             u"2024 XML with M sheets, a quarter"_s,
             period(u"Negyedéves"_s, QDate(2024, 4, 1), QDate(2024, 6, 30)),
             maps,
             5,
             3000,
             out);
        anyk(c,
             u"2024 XML with M sheets, the year"_s,
             period(u"Éves"_s, QDate(2024, 1, 1), QDate(2024, 12, 31)),
             maps,
             3,
             3000,
             out);

        // The same books two years on, for the 2026 return and its eÁFA package.
        QElapsedTimer t;
        t.start();
        // All dates of a row move together, so their distances are kept but for leap days:
        // 2024-02-29 becomes 2026-02-28. Empty dates stay empty.
        db::execText(c,
                     u"update konyveles set datum = datum + interval '2 years', afaesed = afaesed + interval "
                     "'2 years', fordafaesed = fordafaesed + interval '2 years'"_s);
        db::execText(c,
                     u"update szamla set kelt = kelt + interval '2 years', teljesites = teljesites + interval "
                     "'2 years', esedekesseg = esedekesseg + interval '2 years', afaesed = afaesed + interval "
                     "'2 years', fordafaesed = fordafaesed + interval '2 years'"_s);
        titlesOnLines(c, u"2026"_s);
        // The two updates left a dead version of each moved row behind; without this the 2026
        // figures would include the cost of reading past them.
        db::execText(c, u"vacuum analyze"_s);
        out << "moved to 2026 in " << t.elapsed() << " ms" << Qt::endl;
        eafa(c,
             u"2026 eÁFA package, a quarter"_s,
             period(u"Negyedéves"_s, QDate(2026, 4, 1), QDate(2026, 6, 30)),
             5,
             3000,
             out);
        eafa(c, u"2026 eÁFA package, the year"_s, period(u"Éves"_s, QDate(2026, 1, 1), QDate(2026, 12, 31)), 3, 0, out);
        anyk(c,
             u"2026 XML with M sheets, the year"_s,
             period(u"Éves"_s, QDate(2026, 1, 1), QDate(2026, 12, 31)),
             maps,
             3,
             3000,
             out);
    } catch (const taxreturns::BevallasHiba& e) {
        out << "engine refused: " << e.text() << Qt::endl;
        rc = 1;
    } catch (const db::DbError& e) {
        out << "database error: " << e.text() << " / " << e.statement() << Qt::endl;
        rc = 1;
    }
    // The local message service is about to go out of scope, so the earlier one is put back first.
    // Then the connections are closed, and only after that is the server stopped.
    platform::setMessageService(previous);
    dm.closeAll();
    bench::stopInstance(dir.path());
    return rc;
}
