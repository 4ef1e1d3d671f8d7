/*
 * Shows typed rows in an order of their own without moving them: m_order maps each shown row to
 * its stored row, and reads by shown row go through it. Sorting rearranges only that vector,
 * working on keys computed beforehand, while the inverse map is rebuilt when a key is looked up.
 * Code that changes m_order must therefore clear m_rowOfStoredValid. Prefix search reuses the
 * recorded sort column and direction, so these have to match the order really shown.
 */
#include "typedrowmodel.h"

#include "common/money.h"
#include "excelmentes.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

// Sorting and the binary search in findPrefix both take their collator here; with different
// settings the search would look in the wrong half. With numeric mode off, digits compare one by
// one, so "10" comes before "9".
QCollator browseCollator()
{
    QCollator c(QLocale(QLocale::Hungarian, QLocale::Hungary));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    return c;
}

namespace {

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Turns a non-text value into one integer that keeps its order. An empty value gets the smallest
// qint64, so it comes first ascending and last descending.
qint64 numberKey(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) {
        return std::numeric_limits<qint64>::min();
    }
    if (v.metaType() == QMetaType::fromType<common::Money>()) {
        return v.value<common::Money>().units();
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toJulianDay();
    case QMetaType::QDateTime:
        return v.toDateTime().toMSecsSinceEpoch();
    // For example 1.25 becomes 1250000, and 0.1 + 0.2 ties with 0.3 at 300000 despite the binary
    // rounding error.
    case QMetaType::Double:
        // Quantities sort by their shown six decimals.
        return qint64(std::llround(v.toDouble() * 1e6));
    default:
        return v.toLongLong();
    }
}

// The keys of one column for every stored row: numbers, or collation keys of texts.
struct ColumnKeys
{
    // Selects which vector is filled; the other stays empty. Both are indexed by stored row, not
    // shown row.
    bool text = false;
    std::vector<qint64> numbers;
    std::vector<QCollatorSortKey> texts;

    int compare(int a, int b) const
    {
        if (text) {
            return texts[size_t(a)].compare(texts[size_t(b)]);
        }
        const qint64 x = numbers[size_t(a)];
        const qint64 y = numbers[size_t(b)];
        // Compared rather than subtracted, because a difference with the smallest qint64 of an
        // empty value could overflow.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
};

} // namespace

int TypedRowsBase::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

QVariant TypedRowsBase::valueAt(int row, int column) const
{
    if (row < 0 || row >= int(m_order.size()) || column < 0 || column >= columnCount()) {
        return {};
    }
    return storedValue(m_order[size_t(row)], column);
}

QVariant TypedRowsBase::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_order.size())) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(valueAt(index.row(), index.column()), columns()[index.column()].format);
    case Qt::EditRole:
        return valueAt(index.row(), index.column());
    case core::ExportErtekRole:
        return exportValue(valueAt(index.row(), index.column()), columns()[index.column()].format);
    default:
        return styleData(index, role);
    }
}

qint64 TypedRowsBase::keyAt(int row) const
{
    // A row out of range gives 0, which a caller can't tell from a row whose key is 0.
    if (row < 0 || row >= int(m_order.size())) {
        return 0;
    }
    return storedKey(m_order[size_t(row)]);
}

int TypedRowsBase::idAt(int row) const
{
    if (row < 0 || row >= int(m_order.size())) {
        return 0;
    }
    return storedId(m_order[size_t(row)]);
}

int TypedRowsBase::rowOfKey(qint64 key) const
{
    // Inverts m_order: {2, 0, 1} gives {1, 2, 0}, so stored row 0 is shown at row 1.
    if (!m_rowOfStoredValid) {
        m_rowOfStored.assign(size_t(storedCount()), -1);
        for (size_t r = 0; r < m_order.size(); ++r) {
            m_rowOfStored[size_t(m_order[r])] = int(r);
        }
        m_rowOfStoredValid = true;
    }
    // A linear scan in stored order; with duplicate keys the first stored row wins.
    for (int s = 0; s < storedCount(); ++s) {
        if (storedKey(s) == key) {
            return m_rowOfStored[size_t(s)];
        }
    }
    return -1;
}

// Must run between beginResetModel and endResetModel, as setRows does, since it emits no signals
// itself. Starting from the stored order lets equal rows keep the order they were given in.
void TypedRowsBase::resetOrder()
{
    m_order.resize(size_t(storedCount()));
    std::iota(m_order.begin(), m_order.end(), 0);
    m_rowOfStoredValid = false;
    if (m_sortColumn >= 0) {
        sortOrderVector();
    }
}

void TypedRowsBase::showNewRows(int first, int count, bool atTop)
{
    const int at = atTop ? 0 : int(m_order.size());
    // The new rows are already stored, but rowCount counts m_order, so the view sees the old count
    // until the insert below. The count must be at least 1. With m_order {0, 1}, first 2 and count
    // 2, the top case gives {2, 3, 0, 1}.
    beginInsertRows({}, at, at + count - 1);
    std::vector<int> added(static_cast<size_t>(count));
    std::iota(added.begin(), added.end(), first);
    m_order.insert(m_order.begin() + at, added.begin(), added.end());
    m_rowOfStoredValid = false;
    endInsertRows();
}

void TypedRowsBase::sortOrderVector()
{
    QList<int> keyColumns{m_sortColumn};
    if (tieBreaks) {
        keyColumns.append(tieBreaks(m_sortColumn));
    }
    const int n = storedCount();
    const QCollator collator = browseCollator();
    std::vector<ColumnKeys> keys;
    for (int c : keyColumns) {
        if (c < 0 || c >= columnCount()) {
            continue;
        }
        // Keys are computed once per stored row, so the comparisons don't call the column readers
        // again.
        ColumnKeys k;
        // A column is text when its first non-empty value is.
        for (int s = 0; s < n; ++s) {
            const QVariant v = storedValue(s, c);
            // A column with no values at all stays numeric, and its rows all tie.
            if (!v.isNull()) {
                k.text = isText(v);
                break;
            }
        }
        if (k.text) {
            k.texts.reserve(size_t(n));
            for (int s = 0; s < n; ++s) {
                k.texts.push_back(collator.sortKey(storedValue(s, c).toString()));
            }
        } else {
            k.numbers.reserve(size_t(n));
            for (int s = 0; s < n; ++s) {
                k.numbers.push_back(numberKey(storedValue(s, c)));
            }
        }
        keys.push_back(std::move(k));
    }
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Later keys decide only when earlier ones tie, and descending reverses them too. Rows equal
    // in all keys keep their previous relative order.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const ColumnKeys& k : keys) {
            const int c = k.compare(a, b);
            if (c != 0) {
                return descending ? c > 0 : c < 0;
            }
        }
        return false;
    });
    m_rowOfStoredValid = false;
}

bool TypedRowsBase::sortRows(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount() || columns()[column].calculated) {
        return false;
    }
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    sortOrderVector();
    endResetModel();
    return true;
}

void TypedRowsBase::setSortedBy(int column, Qt::SortOrder order)
{
    // Moves no rows, but a later resetOrder will sort by this column.
    m_sortColumn = column;
    m_sortOrder = order;
}

int TypedRowsBase::findPrefix(int column, const QString& text) const
{
    if (column < 0 || column >= columnCount() || text.isEmpty()) {
        return -1;
    }
    const int n = rowCount();
    // On a text column sorted ascending, the rows that start with the text stand together
    // from the first one not before it.
    if (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder && n > 0 && isText(valueAt(0, column))) {
        const QCollator collator = browseCollator();
        int lo = 0;
        int hi = n;
        // Finds the first row not before the text: in Alma, Barack, Körte, "ba" narrows 0..3 to
        // 0..1 and then to row 1. A miss falls through to the scan below.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (collator.compare(valueAt(mid, column).toString(), text) < 0) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        if (lo < n && valueAt(lo, column).toString().startsWith(text, Qt::CaseInsensitive)) {
            return lo;
        }
    }
    // The scan matches the formatted text the user sees, so dates and amounts are found as
    // displayed.
    const BrowseFormat format = columns()[column].format;
    for (int r = 0; r < n; ++r) {
        if (displayText(valueAt(r, column), format).startsWith(text, Qt::CaseInsensitive)) {
            return r;
        }
    }
    return -1;
}
