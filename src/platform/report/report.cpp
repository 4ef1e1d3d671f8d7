/*
 * A bounds-checked cell lookup for plain table rows, the two page markers, and a binding that
 * turns a column's value into text.
 */
#include "report.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace report {

QVariant TableSource::value(int row, int column) const
{
    // Rows may differ in length, so the column is checked against its own row, once the row index
    // is known good.
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= int(m_rows[row].size())) {
        return {};
    }
    return m_rows[row][column];
}

QString pageNumberMarker()
{
    return QString(QChar(0xE000));
}

QString pageCountMarker()
{
    return QString(QChar(0xE001));
}

TextFn Text::field(int column)
{
    return [column](const Context& ctx) {
        const QVariant v = ctx.source().value(ctx.row(), column);
        if (v.typeId() == QMetaType::QDate) {
            return v.toDate().toString(u"yyyy.MM.dd."_s);
        }
        return v.toString();
    };
}

} // namespace report
