/*
 * Supplies what register models share: lookup of columns and rows, the marked row, text and export
 * conversion, and cell and title styling. Derived models provide the rows and their keys, and pass
 * the roles they do not answer themselves to styleData. The mark is kept as a key, not a row
 * number, so it follows its row through reloads. Display and export convert the same raw value
 * separately, each guided by the column's format.
 */
#include "browserows.h"

#include "common/amounts.h"
#include "common/money.h"
#include "excelmentes.h"
#include "session.h"
#include "windowgeometry.h"

#include <QDate>
#include <QDateTime>
#include <QFont>

BrowseRows::BrowseRows(QList<BrowseColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{}

int BrowseRows::fieldColumn(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int BrowseRows::rowOfKey(qint64 key) const
{
    // A linear scan through the virtual keyAt; with duplicate keys the first shown row wins.
    for (int r = 0; r < rowCount(); ++r) {
        if (keyAt(r) == key) {
            return r;
        }
    }
    return -1;
}

int BrowseRows::rowOfId(int id) const
{
    for (int r = 0; r < rowCount(); ++r) {
        if (idAt(r) == id) {
            return r;
        }
    }
    return -1;
}

bool BrowseRows::sortRows(int, Qt::SortOrder)
{
    // The base class has no access to row storage, so it reports that nothing was sorted.
    return false;
}

int BrowseRows::findPrefix(int column, const QString& text) const
{
    for (int r = 0; r < rowCount(); ++r) {
        // Matches the formatted text, not the stored value: a date is found by typing "2024.03",
        // as the grid shows it.
        if (data(index(r, column), Qt::DisplayRole).toString().startsWith(text, Qt::CaseInsensitive)) {
            return r;
        }
    }
    return -1;
}

void BrowseRows::setMarkedKey(qint64 key)
{
    if (key == m_markedKey) {
        return;
    }
    // Key 0 means no mark and is not looked up, since keyAt also gives 0 for a row without a key
    // and that row would match.
    const int before = m_markedKey != 0 ? rowOfKey(m_markedKey) : -1;
    m_markedKey = key;
    const int after = key != 0 ? rowOfKey(key) : -1;
    // Just the old and the new row are announced, and just for the style roles, so the rest of the
    // view is not redrawn. A key that is not in the list gives -1 and is skipped, but it stays
    // stored.
    for (int r : {before, after}) {
        if (r >= 0) {
            emit dataChanged(
                index(r, 0), index(r, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
        }
    }
}

int BrowseRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString BrowseRows::displayText(const QVariant& v, BrowseFormat format)
{
    // A null shows as blank, so a missing amount cannot be taken for zero.
    if (v.isNull() || !v.isValid()) {
        return QString();
    }
    // Money is a custom meta type that the switch on built-in type ids below would not recognise,
    // so it is handled first.
    if (v.metaType() == QMetaType::fromType<common::Money>()) {
        const auto m = v.value<common::Money>();
        return format == BrowseFormat::Forint || format == BrowseFormat::Auto ? common::ForintFormazas(m)
                                                                              : common::OsszegFormazas(0, m);
    }
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        // For 5 March 2024 14:30 a Date column shows "2024.03.05.", the other formats "2024.03.05.
        // 14:30".
        if (format == BrowseFormat::Date) {
            return v.toDateTime().date().toString(QStringLiteral("yyyy.MM.dd."));
        }
        return v.toDateTime().toString(QStringLiteral("yyyy.MM.dd. HH:mm"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd."));
    default:
        if (format == BrowseFormat::Forint) {
            // A Forint column whose value is not Money, such as a plain number or text, is
            // converted through its decimal text first.
            return common::ForintFormazas(common::Money::fromDecimalText(v.toString()));
        }
        if (format == BrowseFormat::Quantity) {
            return common::OsszegFormazas(6, v.toDouble());
        }
        return v.toString();
    }
}

core::ExportOszlop::Tipus BrowseRows::exportType(BrowseFormat format)
{
    switch (format) {
    case BrowseFormat::Forint:
        return core::ExportOszlop::Tipus::Penz;
    case BrowseFormat::Date:
        return core::ExportOszlop::Tipus::Datum;
    case BrowseFormat::Integer:
    case BrowseFormat::Quantity:
        return core::ExportOszlop::Tipus::Szam;
    case BrowseFormat::Auto:
    case BrowseFormat::Text:
        break;
    }
    return core::ExportOszlop::Tipus::Szoveg;
}

QVariant BrowseRows::exportValue(const QVariant& v, BrowseFormat format)
{
    if (v.isNull() || !v.isValid()) {
        return {};
    }
    // Must agree with exportType: a column announced as Penz gets Money here whatever type the
    // query returned, and a timestamp in a Datum column is cut to its date.
    switch (format) {
    case BrowseFormat::Forint:
        return v.metaType() == QMetaType::fromType<common::Money>()
                   ? v
                   : QVariant::fromValue(common::Money::fromDecimalText(v.toString()));
    case BrowseFormat::Date:
        return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().date()) : v;
    default:
        return v;
    }
}

QVariant BrowseRows::styleData(const QModelIndex& index, int role) const
{
    const BrowseColumn& col = m_columns[index.column()];
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(col.alignment);
    }
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::FontRole) {
        return {};
    }
    BrowseCellStyle style;
    const QColor mark = session().AktualisSorSzin;
    // A white or invalid session colour turns the marking off. These cheap tests come before
    // keyAt, which runs for each painted cell.
    if (m_markedKey != 0 && mark.isValid() && mark != QColor(Qt::white) && keyAt(index.row()) == m_markedKey) {
        style.background = mark;
        style.text = QColor(Qt::black);
    }
    // Runs after the marking, so the callback sees the mark's colours and may override them. It is
    // called separately for the background, text and font roles of a cell, so it should be quick
    // and give the same answer each time.
    if (cellStyle) {
        cellStyle(index.row(), index.column(), style);
    }
    switch (role) {
    case Qt::BackgroundRole:
        return style.background.isValid() ? QVariant(style.background) : QVariant();
    case Qt::ForegroundRole:
        return style.text.isValid() ? QVariant(style.text) : QVariant();
    default:
        if (!style.bold) {
            return {};
        }
        // Bold is the one attribute set, so Qt's styled delegate takes the others from the view's
        // font.
        QFont f;
        f.setBold(true);
        return f;
    }
}

QVariant BrowseRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        // Row headers and sections out of range get Qt's default, which for display is the section
        // number counted from 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const BrowseColumn& col = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return QString(col.title).replace(u'~', u'\n');
    case FieldNameRole:
        return col.field;
    case core::ExportTipusRole:
        return int(exportType(col.format));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (!headerStyle) {
            return {};
        }
        BrowseCellStyle style;
        headerStyle(section, style);
        const QColor c = role == Qt::BackgroundRole ? style.background : style.text;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}
