/*
 * Turns a postal-code list on disk into rows of IRSZ: the whole file is decoded and split in
 * memory first, then written with ids that go on from the highest one present. A file that cannot
 * be opened gives a warning and false, a database error false alone, so reporting the latter is
 * left to the caller.
 */
#include "schema/postalcodes.h"

#include "db/db.h"
#include "messages/messages.h"
#include "schema/seedwriter.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>

using namespace Qt::Literals::StringLiterals;

namespace schema {

bool IranyitoszamBetoltes(const QSqlDatabase& connection, const QString& fileName, const QString& programUtvonal)
{
    QFile file(QDir(programUtvonal).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        platform::messages().warning(u"Az irányítószámokat tartalmazó fájl ("_s + fileName
                                     + u") megnyitása nem sikerült!"_s);
        return false;
    }
    const QString text = QTextCodec::codecForName("windows-1250")->toUnicode(file.readAll());
    file.close();

    QList<QVariantList> rows;
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast(); // the line break of the last line
    }
    for (QString line : lines) {
        // Splitting at the line feed leaves the carriage return of a Windows line end, which would
        // otherwise become the last character of the town.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        const qsizetype bar = line.indexOf(u'|');
        // A line without "|" gives an empty code and the whole line as the town.
        const QString code = bar < 0 ? QString() : line.left(bar);
        const QString town = bar < 0 ? line : line.mid(bar + 1);
        rows.append({code, town});
    }
    try {
        db::Transaction tx(connection);
        const int first = db::scalar(connection, u"SELECT coalesce(max(id), 0) FROM irsz"_s).toInt();
        for (int i = 0; i < rows.size(); ++i) {
            rows[i].prepend(first + i + 1);
        }
        schema::insertRows(connection, u"IRSZ"_s, {u"id int"_s, u"irsz text"_s, u"varos text"_s}, rows);
        // The ids were written explicitly, and that alone does not advance a sequence; without
        // this a later insert could draw an id already used.
        schema::moveSequencePastIds(connection, u"IRSZ"_s);
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

} // namespace schema
