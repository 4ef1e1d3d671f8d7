/*
 * Converts window sizes, dialog positions and grid column layouts to and from the short texts they
 * are stored as. The functions keep no state: each takes the stored text and returns a parsed
 * value or a new text. Numbers are read through one helper that reports failure as an empty
 * optional, so a damaged part stays distinguishable from a real 0.
 */
#include "common/windowmemory.h"

#include <QStringList>

namespace common {
namespace {

std::optional<int> number(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return n;
}

struct Entry
{
    QString name;
    QString value;
};

QList<Entry> entries(const QString& positions)
{
    QList<Entry> list;
    for (const QString& part : positions.split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        // Drops a piece without "=" or with an empty name; a later "=" stays in the value.
        if (eq <= 0) {
            continue;
        }
        list.append({part.left(eq), part.mid(eq + 1)});
    }
    return list;
}

} // namespace

AblakMeretErtek AblakMeretErtelmezes(const QString& stored)
{
    AblakMeretErtek r;
    if (stored.isEmpty()) {
        return r;
    }
    r.empty = false;
    if (stored == QLatin1String("MAX")) {
        r.maximized = true;
        return r;
    }
    const qsizetype x = stored.indexOf(u'x');
    r.width = number(x < 0 ? stored : stored.left(x));
    // Height is read only after a valid width: "800x" gives 800 and no height, "abcx600" gives
    // neither.
    if (r.width && x >= 0) {
        r.height = number(stored.mid(x + 1));
    }
    return r;
}

QString AblakMeretSzoveg(bool maximized, int width, int height)
{
    if (maximized) {
        return QStringLiteral("MAX");
    }
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

QString AblakMeretAlapertek(const QString& formName)
{
    return formName.compare(QLatin1String("MAINFORM"), Qt::CaseInsensitive) == 0 ? QStringLiteral("800x720")
                                                                                 : QString();
}

QString AblakPozicioRogzites(const QString& positions, const QString& formName, int left, int top)
{
    // Rebuilding drops the old entry and any malformed piece: "A=1,2|B=3,4|" with B at 10,20
    // becomes "B=10,20|A=1,2|".
    QString rest;
    for (const Entry& e : entries(positions)) {
        if (e.name != formName) {
            rest += e.name + u'=' + e.value + u'|';
        }
    }
    return formName + QStringLiteral("=%1,%2|").arg(left).arg(top) + rest;
}

std::optional<QPoint> AblakPozicio(const QString& positions, const QString& formName)
{
    for (const Entry& e : entries(positions)) {
        if (e.name != formName) {
            continue;
        }
        const QStringList lt = e.value.split(u',');
        // The first entry of that name decides; a damaged one ends the search.
        if (lt.size() != 2) {
            return std::nullopt;
        }
        const auto l = number(lt[0]);
        const auto t = number(lt[1]);
        if (!l || !t) {
            return std::nullopt;
        }
        return QPoint(*l, *t);
    }
    return std::nullopt;
}

QString RacsOszlopokSzoveg(const QList<RacsOszlop>& columns)
{
    QString s;
    for (const RacsOszlop& c : columns) {
        // A missing width is written as 0, so it reads back as 0, not as absent.
        s += c.field + u'&' + QString::number(c.width.value_or(0)) + u'|';
    }
    return s;
}

QList<RacsOszlop> RacsOszlopokErtelmezes(const QString& stored)
{
    QList<RacsOszlop> list;
    // Every entry counts for the position, also one naming a field the grid no longer has.
    for (const QString& entry : stored.split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype amp = entry.indexOf(u'&');
        RacsOszlop c;
        // Without "&" the whole entry is the field name and the width stays unset.
        c.field = amp < 0 ? entry : entry.left(amp);
        if (amp >= 0) {
            c.width = number(entry.mid(amp + 1));
        }
        list.append(c);
    }
    return list;
}

} // namespace common
