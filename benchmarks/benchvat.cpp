/*
 * Shapes the generated books so that the VAT return finds every kind of item, and measures the
 * engine's own SQL without the engine around it. For the measurement the statements are fetched
 * from the engine with their bound values, written out as plain text into one script and run by a
 * single psql process, whose reported times are added up. The books have to be prepared once,
 * after the year is generated and before the first measurement.
 */
#include "benchvat.h"

#include "bevallasosszeallitas.h"
#include "db/db.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// A bound value written as SQL text for psql.
QString literal(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) {
        return u"'"_s + v.toDate().toString(Qt::ISODate) + u"'"_s;
    }
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        return v.toString();
    }
    // Any other type goes out as quoted text with its quotes doubled, leaving the conversion to
    // the server: O'Neil becomes 'O''Neil'.
    return u"'"_s + v.toString().replace(u"'"_s, u"''"_s) + u"'"_s;
}

// Replaces the question marks one by one with the values in their order. Each ? in the text counts
// as a placeholder, even one inside a quoted SQL string, so the statements must not contain it
// otherwise.
QString statementText(const taxreturns::Utasitas& u)
{
    QString out;
    qsizetype next = 0;
    for (const QChar c : u.sql) {
        out += c == u'?' ? literal(u.values.value(next++)) : QString(c);
    }
    return out + u";\n"_s;
}

} // namespace

namespace bench {

// Every title on a 2024 line by its direction, invoice lines, and the instalment and
// reverse-charge patterns.
void prepareVatBooks(const QSqlDatabase& c, QTextStream& out)
{
    QElapsedTimer t;
    t.start();
    const auto line = [&](const char* sor) {
        return db::scalar(
                   c, u"select id from abevafa where verzio = '2024' and bevallsor = ?"_s, {QString::fromLatin1(sor)})
            .toInt();
    };
    const int l07 = line("07");
    const int l66 = line("66");
    const int l14 = line("14");
    // Titles with a 2024 row that points nowhere are corrected here, and those with no such row
    // get one in the next statement; a line already assigned stays as it is.
    db::exec(c,
             u"update jogcimekbevallas jb set abevsorid = case when j.bvagyk = 'B' then ?::integer else ?::integer end "
             "from jogcimek j where j.id = jb.jogcimkod and jb.verzio = '2024' and jb.abevsorid = 0"_s,
             {l07, l66});
    db::exec(c,
             u"insert into jogcimekbevallas (jogcimkod, verzio, abevsorid) select j.id, '2024', "
             "case when j.bvagyk = 'B' then ?::integer else ?::integer end from jogcimek j where not exists "
             "(select 1 from jogcimekbevallas jb where jb.jogcimkod = j.id and jb.verzio = '2024')"_s,
             {l07, l66});
    const int kozossegi = db::scalar(c,
                                     u"insert into jogcimek (megnevezes, bvagyk, oszlopid, afakod) "
                                     "values ('Közösségi termékbeszerzés', 'K', 5, 7) returning id"_s)
                              .toInt();
    db::exec(
        c, u"insert into jogcimekbevallas (jogcimkod, verzio, abevsorid) values (?, '2024', ?)"_s, {kozossegi, l14});
    // One line for each invoice, carrying its whole amount, with the same title and column numbers
    // that generateYear gives the posting lines.
    db::execText(c,
                 u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
                 "select s.id, case when s.tipus = 'K' then 6 else 13 end, case when s.tipus = 'K' then 1 else 5 end, "
                 "1, s.netto, s.afa, s.brutto from szamla s order by s.id"_s);
    // The VAT date was the settlement date until now. An invoice settled on 25 June moves to 5
    // July, so its payment falls in an earlier month than its VAT.
    db::execText(c, u"update szamla set afaesed = afaesed + interval '10 days' where id % 3 = 0"_s);
    db::exec(c,
             u"update szamlatetel t set jogcimkod = ?, afakod = 7, afa = 0 from szamla s "
             "where s.id = t.fejid and s.tipus = 'B' and s.id % 50 = 1"_s,
             {kozossegi});
    // Has to follow the ten-day shift to copy the final date: id 51 is divisible by 3 and leaves 1
    // when divided by 50, so it is in both groups.
    db::execText(c, u"update szamla set fordafaesed = afaesed where tipus = 'B' and id % 50 = 1"_s);
    db::execText(c, u"vacuum analyze"_s);
    out << "titles on a 2024 line: "
        << db::scalar(c,
                      u"select count(*) from jogcimek j join jogcimekbevallas jb on jb.jogcimkod = j.id "
                      "and jb.verzio = '2024' and jb.abevsorid > 0"_s)
               .toInt()
        << " of " << db::scalar(c, u"select count(*) from jogcimek"_s).toInt() << ", invoice lines "
        << db::scalar(c, u"select count(*) from szamlatetel"_s).toInt() << ", prepared in " << t.elapsed() << " ms"
        << Qt::endl;
}

// The engine's table and collecting statements as one psql script, each timed by psql;
// the sum of their times.
double
vatCollectingBareMs(const QSqlDatabase& c, const QDate& tol, const QDate& ig, const QString& folder, QTextStream& out)
{
    QString script = u"\\timing on\n"_s;
    // The statements that set up the tables go before the collecting ones, and one script means
    // one session for all of them.
    QList<taxreturns::Utasitas> all = taxreturns::AbevTablaUtasitasok(u"2024"_s);
    all += taxreturns::GyujtoTablaUtasitasok();
    for (const QList<taxreturns::Utasitas>& lepes : taxreturns::GyujtoUtasitasok(c, u"2024"_s, tol, ig)) {
        all += lepes;
    }
    for (const taxreturns::Utasitas& u : all) {
        script += statementText(u);
    }
    const QString path = folder + u"/bare.sql"_s;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return -1;
    }
    f.write(script.toUtf8());
    // Closing flushes the buffered text, so psql reads the whole script.
    f.close();
    const QString psql = QStandardPaths::findExecutable(u"psql"_s);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the password in the environment psql does not prompt for it, and it stays out of the
    // argument list.
    env.insert(u"PGPASSWORD"_s, c.password());
    p.setProcessEnvironment(env);
    // ON_ERROR_STOP makes psql stop at a failing statement with a non-zero exit code, which the
    // check below needs; by default it would carry on and exit with 0. -X keeps a personal psqlrc
    // from changing the output.
    p.start(psql,
            {u"-X"_s,
             u"-q"_s,
             u"-v"_s,
             u"ON_ERROR_STOP=1"_s,
             u"-h"_s,
             c.hostName(),
             u"-p"_s,
             QString::number(c.port()),
             u"-U"_s,
             c.userName(),
             u"-d"_s,
             c.databaseName(),
             u"-f"_s,
             path});
    p.waitForFinished(120000);
    if (p.exitCode() != 0) {
        out << "psql failed: " << p.readAllStandardError() << Qt::endl;
        return -1;
    }
    double sum = 0;
    // From one second up psql adds a readable form, as in "Time: 1500.250 ms (00:01.500)"; the
    // pattern takes just the milliseconds, 1500.250.
    static const QRegularExpression time(u"Time: ([0-9.]+) ms"_s);
    auto it = time.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        sum += it.next().captured(1).toDouble();
    }
    return sum;
}

} // namespace bench
