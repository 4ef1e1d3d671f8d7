/*
 * Finds VAT return lines by number or by name, reads the case number of a VAT key, and turns row
 * lists with command words into plain comma-separated numbers. The lookups share one convention: a
 * result without a row converts to 0, which callers can test as "none". The list functions work on
 * text alone and do not touch the database.
 */
#include "abevsorok.h"

#include "common/sql.h"
#include "common/text.h"
#include "db/db.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

SorlistaHiba::SorlistaHiba(const QString& list)
    : std::runtime_error(("not a row list: " + list).toStdString())
{}

int AbevSorIdSorszambol(const QSqlDatabase& db, const QString& verzio, const QString& bevallsor)
{
    // VERZIO is char(5): the comparison ignores the trailing blank either way.
    return db::scalar(db,
                      u"select id from abevafa where verzio = ? and bevallsor = ? order by sorrend, id limit 1"_s,
                      {verzio.trimmed(), bevallsor})
        .toInt();
}

int AbevSorIdMegnevezesbol(const QSqlDatabase& db, const QString& text, const QString& verzio, bool valaszthato)
{
    QString pattern = text;
    // The backslash is doubled first; done last, it would also double the ones just put before "%"
    // and "_". "5%" becomes "5\%".
    pattern.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
    // Headings are the rows whose valaszthato is null, so a row holding any value other than 'T'
    // is found by neither variant.
    return db::scalar(db,
                      u"select id from abevafa where verzio = ? and megnevezes like ? and "_s
                          + (valaszthato ? u"valaszthato = 'T'"_s : u"valaszthato is null"_s)
                          + u" order by id limit 1"_s,
                      {verzio.trimmed(), u"%"_s + pattern + u"%"_s})
        .toInt();
}

int AfakulcsNavCaseId(const QSqlDatabase& db, int afakulcsId)
{
    return db::scalar(db, u"select navcaseid from afakulcs where navcaseid > 0 and id = ?"_s, {afakulcsId}).toInt();
}

QString AbevSorlistaKifejtes(const QString& text)
{
    QString first;
    QString rest;
    if (!text.contains(u',')) {
        first = text.trimmed();
    } else {
        first = common::KarakterElott(text, u',').trimmed();
        // Only the part before the first comma can hold a range; the rest is appended as it was
        // written.
        rest = common::KarakterUtan(text, u',').trimmed();
    }
    const QStringList words = {u"SUM"_s, u"EVA"_s, u"PARJA"_s};
    bool hasWord = false;
    for (const QString& w : words) {
        hasWord = hasWord || first.contains(w, Qt::CaseInsensitive);
    }
    if (hasWord) {
        for (const QString& w : words) {
            // Each word is taken out once, wherever it stands: "SUM PARJA 01-03" leaves "01-03"
            // with leading blanks, which the trimming below drops.
            const int at = int(first.indexOf(w, 0, Qt::CaseInsensitive));
            if (at >= 0) {
                first.remove(at, w.size());
            }
        }
        const int dash = int(first.indexOf(u'-'));
        bool okA = false;
        bool okB = false;
        // Without a dash both flags stay false, so "SUM110" throws instead of passing as a single
        // row.
        const int a = dash < 0 ? 0 : first.left(dash).trimmed().toInt(&okA);
        const int b = dash < 0 ? 0 : first.mid(dash + 1).trimmed().toInt(&okB);
        if (!okA || !okB) {
            throw SorlistaHiba(text);
        }
        QStringList numbers;
        // Both ends are included, and numbers below ten get a leading zero: "SUM08-11" gives 08,
        // 09, 10, 11. A range whose end is below its start gives no numbers.
        for (int n = a; n <= b; ++n) {
            numbers << (n < 10 ? u"0"_s + QString::number(n) : QString::number(n));
        }
        first = numbers.join(u',');
    }
    if (!rest.isEmpty()) {
        return first.isEmpty() ? rest : first + u',' + rest;
    }
    return first;
}

QString ListaElemIdezes(const QString& text)
{
    // Without this an empty list would come back as a pair of quotes, that is, as one empty
    // element.
    if (text.trimmed().isEmpty()) {
        return QString();
    }
    return u"'"_s + QString(text).replace(u","_s, u"','"_s) + u"'"_s;
}

} // namespace taxreturns
