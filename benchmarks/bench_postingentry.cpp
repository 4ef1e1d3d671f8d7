// Times the posting entry rules without widgets over a generated year (benchcompany.h):
// opening an empty new posting, the next one after a save, two-line saves, the balance
// label, F4, a delete and a move within a busy day. Each figure is measured without an
// extra index and with each candidate index made in the benchmark's own database only.
// Runs on a local instance of its own (PostgreSQL's durable defaults) and removes it.
#include "benchcompany.h"
#include "connections.h"
#include "db/db.h"
#include "konyveles.h"
#include "konyvelesbetoltes.h"
#include "konyvelesmentes.h"
#include "messages/messages.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using namespace postings;

namespace {

// Says Yes to every question (the delete's) and keeps the warnings, which mean a failure here.
class QuietMessages final : public platform::MessageService
{
public:
    void show(Kind kind, const QString&, const QString& text) override
    {
        if (kind != Kind::Information) {
            m_warnings << text;
        }
    }
    Answer ask(const QString&, const QString&, Answer) override { return Answer::Yes; }
    QStringList takeWarnings() { return std::exchange(m_warnings, {}); }

private:
    QStringList m_warnings;
};

const QDate lastDay(2024, 12, 20); // where the saves go: the balance sums nearly the whole year
const QDate busyDay = QDate(2024, 1, 1).addDays(bench::busyDayOfYear);

struct Candidate
{
    QString label;
    QStringList indexes; // CREATE INDEX statements, fixed here
};

class PostingEntryBench
{
public:
    PostingEntryBench(const QSqlDatabase& db, QTextStream& out, QuietMessages& messages)
        : m_db(db)
        , m_out(out)
        , m_messages(messages)
    {}

    bool run(const Candidate& c, int round);

private:
    // Times op runs times; false when an op failed.
    QList<double> time(int runs, const std::function<bool(int)>& op);
    void report(const QString& what, QList<double> samples, double medianTarget, double worstTarget);
    bool failed(const QString& what);
    void plan(const QString& what, const QString& sql, const QVariantList& values);

    LoadResult openNew(const NewPostingDefaults& defaults, const QDate& date)
    {
        return BizonylatAdatokBetoltese(m_db, LoadRequest{}, defaults, date, lastDay);
    }

    QSqlDatabase m_db;
    QTextStream& m_out;
    QuietMessages& m_messages;
    QString m_label;
};

QList<double> PostingEntryBench::time(int runs, const std::function<bool(int)>& op)
{
    QList<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const bool ok = op(i);
        samples << double(t.nsecsElapsed()) / 1e6;
        if (!ok) {
            return {};
        }
    }
    return samples;
}

// A target of 0 is not checked.
void PostingEntryBench::report(const QString& what, QList<double> samples, double medianTarget, double worstTarget)
{
    std::sort(samples.begin(), samples.end());
    const double median = samples.at(samples.size() / 2);
    const double worst = samples.last();
    QString verdict;
    if (medianTarget > 0) {
        verdict +=
            u"; median target < %1 ms: %2"_s.arg(medianTarget).arg(median < medianTarget ? u"met"_s : u"NOT met"_s);
    }
    if (worstTarget > 0) {
        verdict += u"; worst target < %1 ms: %2"_s.arg(worstTarget).arg(worst < worstTarget ? u"met"_s : u"NOT met"_s);
    }
    m_out << "[" << m_label << "] " << what << ", " << samples.size() << " runs: median "
          << QString::number(median, 'f', 2) << " ms, worst " << QString::number(worst, 'f', 2) << " ms" << verdict
          << Qt::endl;
}

bool PostingEntryBench::failed(const QString& what)
{
    m_out << "[" << m_label << "] " << what << " failed: " << m_messages.takeWarnings().join(u" | "_s) << Qt::endl;
    return false;
}

// The scans of the statement's plan in one line, to tell which index a figure used.
void PostingEntryBench::plan(const QString& what, const QString& sql, const QVariantList& values)
{
    // EXPLAIN cannot be prepared: the driver quotes the values as it does for bound ones.
    QString text = sql;
    for (const QVariant& v : values) {
        QSqlField field(QString(), v.metaType());
        field.setValue(v);
        text.replace(text.indexOf(u'?'), 1, m_db.driver()->formatValue(field));
    }
    QSqlQuery q(m_db);
    if (!q.exec(u"explain analyze "_s + text)) {
        m_out << "[" << m_label << "] plan of " << what << " failed" << Qt::endl;
        return;
    }
    QStringList nodes;
    while (q.next()) {
        const QString line = q.value(0).toString().trimmed().remove(QRegularExpression(u"^-> *"_s));
        if (line.contains(u"Scan"_s) || line.startsWith(u"Sort"_s) || line.startsWith(u"Execution Time"_s)) {
            nodes << line.section(u"  "_s, 0, 0).section(u" (cost"_s, 0, 0);
        }
    }
    m_out << "[" << m_label << "] plan of " << what << ": " << nodes.join(u" | "_s) << Qt::endl;
}

bool PostingEntryBench::run(const Candidate& c, int round)
{
    m_label = c.label;
    for (const QString& sql : c.indexes) {
        db::execText(m_db, sql);
    }
    db::execText(m_db, u"analyze konyveles"_s);

    // Posting entry open: the window's defaults and the empty new posting.
    QList<double> samples = time(20, [&](int) {
        const NewPostingDefaults defaults = initialDefaults(m_db);
        return !openNew(defaults, lastDay).doc.fej.datum.isNull();
    });
    report(u"open: empty new posting (initialDefaults + BizonylatAdatokBetoltese)"_s, samples, 0, 300);
    // The event name list the window offers (every year by default), read to the end.
    samples = time(20, [&](int) {
        QSqlQuery q(m_db);
        EsemenyListaBetoltes(q, lastDay);
        int n = 0;
        while (q.next()) {
            ++n;
        }
        return n > 0;
    });
    report(u"open: event name list (EsemenyListaBetoltes, all rows read)"_s, samples, 0, 0);

    // 1 000 two-line saves in continuous entry, each followed by the next empty posting.
    NewPostingDefaults defaults = initialDefaults(m_db);
    QDate date = lastDay;
    LoadResult loaded = openNew(defaults, date);
    QList<double> saves;
    QList<double> nexts;
    for (int i = 0; i < 1000; ++i) {
        KonyvelesDokumentum doc = loaded.doc;
        doc.fej.bizonylatszam = u"M-%1-%2"_s.arg(round).arg(i);
        doc.fej.megnevezes = u"Esemény %1"_s.arg(i % 400, 3, 10, QChar(u'0'));
        for (int l = 0; l < 2; ++l) {
            PostingLine line;
            line.jogcimkod = 6;
            line.oszlopid = 1;
            line.afakod = 1;
            line.netto = Money::forint(400 + l);
            line.afa = Money::fromDecimalText(l == 0 ? u"108"_s : u"108.27"_s);
            line.brutto = line.netto + line.afa;
            doc.tetelek << line;
        }
        doc.kontrollBrutto = CalcOsszesen(doc).osszesen;
        KonyvelesMentesKornyezet ctx;
        ctx.db = m_db;
        ctx.UtolsoKonyvelesDatum = date;
        ctx.FolyamatosRogzites = true;
        ctx.elozetesIktatoszam = loaded.iktatoszam;
        QElapsedTimer t;
        t.start();
        if (const auto failure = AdatmentesElokeszitese(doc, ctx)) {
            return failed(u"save preparation: "_s + failure->text);
        }
        const KonyvelesMentesEredmeny saved = VeglegesMentes(doc, ctx);
        saves << double(t.nsecsElapsed()) / 1e6;
        if (saved.id == 0) {
            return failed(u"save: "_s + (saved.failure ? saved.failure->text : QString()));
        }
        t.restart();
        carryDefaultsAfterSave(doc.fej, 0, defaults, date);
        loaded = openNew(defaults, date);
        nexts << double(t.nsecsElapsed()) / 1e6;
    }
    report(u"next empty posting after a save (carryDefaultsAfterSave + BizonylatAdatokBetoltese)"_s, nexts, 0, 150);
    report(u"two-line save (AdatmentesElokeszitese + VeglegesMentes)"_s, saves, 20, 100);

    // The balance label of a posting on the last day at the cash desk and at the bank.
    KonyvelesDokumentum doc = loaded.doc;
    doc.kontrollBrutto = Money::forint(1270);
    for (const int place : {1, 2}) {
        doc.fej.penzintezetid = place;
        samples = time(50, [&](int) {
            Money balance;
            return !EgyenlegKijelzes(m_db, doc, 0, false, balance).isEmpty();
        });
        report(u"balance label (EgyenlegKijelzes), %1"_s.arg(place == 1 ? u"cash desk"_s : u"bank"_s), samples, 0, 30);
    }

    // F4 with an event name about 250 postings have, and with one nobody has.
    samples = time(50, [&](int i) {
        KonyvelesDokumentum d = loaded.doc;
        d.fej.megnevezes = u"esemény %1"_s.arg(i * 7 % 400, 3, 10, QChar(u'0'));
        return AutoKitoltes(m_db, d, true).figyelmeztetes.isEmpty() && !d.tetelek.isEmpty();
    });
    report(u"F4 (AutoKitoltes), known event name"_s, samples, 0, 30);
    samples = time(50, [&](int) {
        KonyvelesDokumentum d = loaded.doc;
        d.fej.megnevezes = u"Nincs ilyen esemény"_s;
        return AutoKitoltes(m_db, d, true).figyelmeztetes == IsmeretlenEsemenyUzenet;
    });
    report(u"F4 (AutoKitoltes), unknown event name"_s, samples, 0, 30);
    const QString f4 = u"select id, penzintezetid, pvagyb, bvagyk, brutto, megjegyzes from konyveles where "
                       "megnevezes = ? order by datum desc, sorrend desc, id desc limit 1"_s;
    plan(u"F4, known name"_s, f4, {u"Esemény 123"_s});
    plan(u"F4, unknown name"_s, f4, {u"Nincs ilyen esemény"_s});
    // A name only a few of the saves above have: the statistics do not know it.
    plan(u"F4, rare name"_s, f4, {u"Esemény 005"_s});
    plan(u"balance, cash desk"_s,
         u"select sum(bevetel - kiadas) from konyveles where datum < ? and penzintezetid = ?"_s,
         {lastDay.addDays(1), 1});

    // Deletes of generated postings round the year; every other one settled an invoice.
    const qint64 first = db::scalar(m_db, u"select min(id) from konyveles where bizonylatszam = 'P-1'"_s).toLongLong();
    samples = time(20, [&](int i) {
        const int g = 2000 + i * 4900 + round * 10 + (i % 2 == 0 ? 0 : 1);
        return KonyvelesTorles(m_db, int(first - 1 + g));
    });
    if (samples.isEmpty()) {
        return failed(u"delete"_s);
    }
    report(u"delete (KonyvelesTorles), half of them settling an invoice"_s, samples, 0, 50);

    // Moves of a posting in the middle of the busy day, up and down in turn.
    QList<int> day;
    QSqlQuery q = db::exec(m_db,
                           u"select id from konyveles where datum >= ? and datum < ? order by sorrend, id"_s,
                           {busyDay, busyDay.addDays(1)});
    while (q.next()) {
        day << q.value(0).toInt();
    }
    const int moved = day.at(day.size() / 2);
    samples =
        time(20, [&](int i) { return NaponBeluliAtrendezes(m_db, i % 2 == 0 ? u"FEL"_s : u"LE"_s, moved, busyDay); });
    if (samples.isEmpty()) {
        return failed(u"move"_s);
    }
    report(u"move within a day of %1 postings (NaponBeluliAtrendezes)"_s.arg(day.size()), samples, 0, 50);

    // The next candidate starts from the same year: the saved postings go, the indexes too.
    db::execText(m_db,
                 u"delete from konyvelestetel where fejid in (select id from konyveles where bizonylatszam like "
                 "'M-%')"_s);
    db::execText(m_db, u"delete from konyveles where bizonylatszam like 'M-%'"_s);
    for (const QString& name : {u"bench_ix_datum_sorrend"_s,
                                u"bench_ix_penzintezet_datum"_s,
                                u"bench_ix_megnevezes"_s,
                                u"bench_ix_megnevezes_datum"_s,
                                u"bench_ix_penzintezet_datum_osszeg"_s}) {
        db::execText(m_db, u"drop index if exists "_s + name);
    }
    db::execText(m_db, u"vacuum analyze konyveles"_s);
    db::execText(m_db, u"vacuum analyze konyvelestetel"_s);
    return true;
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
    // A failed statement still stops the instance.
    try {
        const QSqlDatabase c = dm.MainConnection();
        out << "server: fsync " << db::scalar(c, u"select current_setting('fsync')"_s).toString()
            << ", synchronous_commit " << db::scalar(c, u"select current_setting('synchronous_commit')"_s).toString()
            << Qt::endl;
        bench::generateYear(c, out);

        const QString datumSorrend = u"create index bench_ix_datum_sorrend on konyveles (datum, sorrend, id)"_s;
        const QString penzintezetDatum =
            u"create index bench_ix_penzintezet_datum on konyveles (penzintezetid, datum)"_s;
        const QString megnevezes = u"create index bench_ix_megnevezes on konyveles (megnevezes)"_s;
        const QList<Candidate> candidates = {
            {u"no extra index"_s, {}},
            {u"+ konyveles (datum, sorrend, id)"_s, {datumSorrend}},
            {u"+ konyveles (penzintezetid, datum)"_s, {penzintezetDatum}},
            {u"+ konyveles (megnevezes)"_s, {megnevezes}},
            {u"+ all three"_s, {datumSorrend, penzintezetDatum, megnevezes}},
            {u"+ konyveles (megnevezes, datum, sorrend, id)"_s,
             {u"create index bench_ix_megnevezes_datum on konyveles (megnevezes, datum, sorrend, id)"_s}},
            {u"+ konyveles (penzintezetid, datum) include (bevetel, kiadas)"_s,
             {u"create index bench_ix_penzintezet_datum_osszeg on konyveles (penzintezetid, datum) "
              "include (bevetel, kiadas)"_s}},
            {u"no extra index, again"_s, {}},
        };
        PostingEntryBench b(c, out, messages);
        for (int i = 0; i < candidates.size(); ++i) {
            if (!b.run(candidates.at(i), i)) {
                rc = 1;
                break;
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
