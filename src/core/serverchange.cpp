/*
 * Normalises a typed server name for storage and detects a data source given on the command line.
 */
#include "serverchange.h"

namespace core {

QString AdatforrasNormalizalas(const QString& typed)
{
    QString text = typed;
    const qsizetype pair = text.indexOf(QLatin1String("\\\\"));
    // Typed \\SRV becomes SRV here and SRV\KALVORINTA below; SRV\5433 keeps its own second part.
    if (pair >= 0) {
        text.remove(pair, 2);
    }
    if (text.trimmed().isEmpty()) {
        return QString();
    }
    if (!text.contains(u'\\')) {
        text += QStringLiteral("\\KALVORINTA");
    }
    return text;
}

bool commandLineDataSource(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].left(2).compare(QLatin1String("-S"), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace core
