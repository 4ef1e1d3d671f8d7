/*
 * Each check comes as a pair: one function queries the database and a second turns its result into
 * the Hungarian question. Nothing is kept between calls. The text functions do not test for an
 * empty list or a zero count, so the caller decides whether there is anything to ask.
 */
#include "afakimutatas.h"

#include "db/db.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

QStringList BevallasSorNelkuliJogcimek(const QSqlDatabase& db, const QString& verzio, const QDate& tol, const QDate& ig)
{
    QStringList nevek;
    // Both table pairs use the aliases b and bt, so one SQL text serves invoices and postings
    // alike.
    for (const QString& tablak : {u"szamla b join szamlatetel bt"_s, u"konyveles b join konyvelestetel bt"_s}) {
        // The upper bound is the day after ig with a strict comparison: for a period ending 31
        // January it is below 1 February, so a time of day on the last day still counts. Grouping
        // by id keeps two titles of the same name as two entries.
        QSqlQuery q = db::exec(db,
                               u"select j.id, j.megnevezes from "_s + tablak
                                   + u" on bt.fejid = b.id join jogcimek j on j.id = bt.jogcimkod "
                                     "where bt.afakod > 0 and ((b.afaesed >= ? and b.afaesed < ?) "
                                     "or (b.fordafaesed >= ? and b.fordafaesed < ?)) and bt.jogcimkod not in "
                                     "(select jb.jogcimkod from jogcimekbevallas jb where jb.verzio = ?) "
                                     "group by j.id, j.megnevezes order by j.megnevezes, j.id"_s,
                               {tol, ig.addDays(1), tol, ig.addDays(1), verzio.trimmed()});
        while (q.next()) {
            nevek << q.value(1).toString();
        }
        if (!nevek.isEmpty()) {
            break;
        }
    }
    return nevek;
}

QString BevallasSorNelkuliKerdes(const QString& verzio, const QStringList& jogcimek)
{
    QString sorok;
    for (const QString& j : jogcimek) {
        sorok += u"- "_s + j + u'\r';
    }
    return verzio.trimmed()
           + u". évre az alábbi jogcímekhez még nem rendelt bevallás sort (így nem érintik a bevallást sem) a "
             "Jogcímek menüpontban:\r\r"_s
           + sorok + u"\rBiztosan folytatja ?"_s;
}

int ParositatlanKiegyenlitesek(const QSqlDatabase& db, const QDate& tol, const QDate& ig)
{
    return db::scalar(db,
                      u"select count(*) from konyveles where (tipus = 'B' or tipus = 'K') and szamlaid = 0 "
                      "and afaesed >= ? and afaesed < ?"_s,
                      {tol, ig.addDays(1)})
        .toInt();
}

QString ParositatlanKerdes(int darab)
{
    // One item needs singular wording throughout, not just another number.
    if (darab == 1) {
        return u"A megadott ÁFA időszakban 1 db kiegyenlítéshez még nem párosított számlát, így ez a tétel (számla "
               "hiányában) nem kerülhet a bevallásba!\r\rKívánja megtekinteni ezt a tételt?"_s;
    }
    return u"A megadott ÁFA időszakban "_s + QString::number(darab)
           + u" db kiegyenlítéshez még nem párosított számlát, így ezek a tételek (számla hiányában) nem "
             "kerülhetnek a bevallásba!\r\rKívánja megtekinteni ezeket a tételeket?"_s;
}

} // namespace taxreturns
