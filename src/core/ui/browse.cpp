/*
 * Supplies rows to the list grids and handles their sorting, type-ahead search, current-row mark
 * and footer. BrowseRows holds the columns and the formatting; BrowseModel keeps its rows as the
 * query gave them and leaves sorting to a reload, while TypedRowsBase sorts a vector of indexes
 * over its stored rows. BrowseController joins a model to a grid and a search box and keeps the
 * sort field and direction. It notes the current row's key before the rows change and looks it up
 * again afterwards. The reload callback must be set before open is called if open is to fetch
 * rows.
 */
#include "browse.h"

#include "browsemenus.h"
#include "common/amounts.h"
#include "db/db.h"
#include "session.h"
#include "windowgeometry.h"

#include <QAction>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTableView>

#include <limits>

const QString BrowseController::searchHint =
    QStringLiteral("(A kereséshez kezdjen el gépelni a táblázat kívánt oszlopában!)");
const QString BrowseController::filteredText = QStringLiteral("( Szűrt lista! )");

// ---- BrowseRows

BrowseRows::BrowseRows(QList<BrowseColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{}

// Case is ignored, so id and ID are the same field. An unknown name gives -1, which callers test
// to skip the column or fall back.
int BrowseRows::fieldColumn(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// A plain scan over the shown rows; if two rows share a key, the first one wins.
int BrowseRows::rowOfKey(qint64 key) const
{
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

// This class cannot reorder its rows. The false tells BrowseController::applySort to call open,
// which reloads them in the new order.
bool BrowseRows::sortRows(int, Qt::SortOrder)
{
    return false;
}

// Compares with the displayed text, not the raw value, so a date is found by typing it as shown,
// dots included. An empty text would match the first row; BrowseController::search stops it
// earlier.
int BrowseRows::findPrefix(int column, const QString& text) const
{
    for (int r = 0; r < rowCount(); ++r) {
        if (data(index(r, column), Qt::DisplayRole).toString().startsWith(text, Qt::CaseInsensitive)) {
            return r;
        }
    }
    return -1;
}

// Only the row losing the mark and the row gaining it are repainted. The old row must be looked up
// before m_markedKey is overwritten. Key 0 means no mark, and a key that is no longer in the list
// gives -1 and is skipped.
void BrowseRows::setMarkedKey(qint64 key)
{
    if (key == m_markedKey) {
        return;
    }
    const int before = m_markedKey != 0 ? rowOfKey(m_markedKey) : -1;
    m_markedKey = key;
    const int after = key != 0 ? rowOfKey(key) : -1;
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
    // Null becomes an empty cell rather than a zero or a default date.
    if (v.isNull() || !v.isValid()) {
        return QString();
    }
    // Money is not a built-in type with a constant id, so it cannot be a case label in the switch
    // below and is tested first.
    if (v.metaType() == QMetaType::fromType<common::Money>()) {
        const auto m = v.value<common::Money>();
        return format == BrowseFormat::Forint || format == BrowseFormat::Auto ? common::ForintFormazas(m)
                                                                              : common::OsszegFormazas(0, m);
    }
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        if (format == BrowseFormat::Date) {
            return v.toDateTime().date().toString(QStringLiteral("yyyy.MM.dd."));
        }
        return v.toDateTime().toString(QStringLiteral("yyyy.MM.dd. HH:mm"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd."));
    default:
        // A value that did not arrive as Money is parsed from its text, so it looks the same as
        // the Money values of other Forint columns.
        if (format == BrowseFormat::Forint) {
            return common::ForintFormazas(common::Money::fromDecimalText(v.toString()));
        }
        return v.toString();
    }
}

// Both models send the roles they do not handle here. The current-row mark is put into the style
// first and the cellStyle callback runs after it, so the callback has the last word and can keep
// or replace the mark's colours.
QVariant BrowseRows::styleData(const QModelIndex& index, int role) const
{
    const BrowseColumn& col = m_columns[index.column()];
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(col.alignment);
    }
    // Leaves early for other roles, so the callback runs only when a colour or font is asked for.
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::FontRole) {
        return {};
    }
    BrowseCellStyle style;
    const QColor mark = session().AktualisSorSzin;
    // An invalid or white mark colour in the session turns the marking off. Otherwise the text is
    // forced to black along with the background.
    if (m_markedKey != 0 && mark.isValid() && mark != QColor(Qt::white) && keyAt(index.row()) == m_markedKey) {
        style.background = mark;
        style.text = QColor(Qt::black);
    }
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
        // Only the weight is set; the standard item delegate takes the other font attributes from
        // the grid.
        QFont f;
        f.setBold(true);
        return f;
    }
}

QVariant BrowseRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const BrowseColumn& col = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        // A tilde in a title is a line break, so Net~amount takes two header lines. The copy is
        // needed because replace changes the string in place.
        return QString(col.title).replace(u'~', u'\n');
    case FieldNameRole:
        return col.field;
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

// ---- BrowseModel

BrowseModel::BrowseModel(QList<BrowseColumn> columns, QObject* parent)
    : BrowseRows(std::move(columns), parent)
{
    // Looked up once, because idAt is called row by row in searches. Without an ID column this is
    // -1 and idAt gives 0 for each row.
    m_idColumn = fieldColumn(QStringLiteral("ID"));
}

// Columns are matched to the query by name, not by position: columns ID, NEV over a query
// returning nev, id give positions 1, 0. A column the query lacks gets -1 and shows as empty
// cells.
void BrowseModel::load(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = db::exec(db, sql, values);
    const QSqlRecord rec = q.record();
    QList<int> positions;
    for (const BrowseColumn& c : columns()) {
        positions.append(rec.indexOf(c.field.toLower()));
    }
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(positions.size());
        for (int p : positions) {
            row.append(p >= 0 ? q.value(p) : QVariant());
        }
        rows.append(row);
    }
    setRows(std::move(rows));
}

void BrowseModel::setRows(QList<QVariantList> rows)
{
    // The reset makes the view drop its current index, so the caller has to restore the position
    // afterwards, as BrowseController::open does.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The controller passes -1 when no row is current; that and any other row out of range give 0.
int BrowseModel::idAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_idColumn < 0) {
        return 0;
    }
    // value() instead of [] allows a row handed to setRows to be shorter than the column list.
    return m_rows[row].value(m_idColumn).toInt();
}

QVariant BrowseModel::value(int row, const QString& field) const
{
    const int c = fieldColumn(field);
    if (row < 0 || row >= m_rows.size() || c < 0) {
        return {};
    }
    return m_rows[row].value(c);
}

int BrowseModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(m_rows[index.row()].value(index.column()), columns()[index.column()].format);
    case Qt::EditRole:
        return m_rows[index.row()].value(index.column());
    default:
        return styleData(index, role);
    }
}

// ---- TypedRowsBase

QCollator browseCollator()
{
    // The sort keys and the binary search in TypedRowsBase::findPrefix must use the same collator,
    // or the search would turn to the wrong half. With numeric mode off, 10 sorts before 9.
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

// Turns a value that is not text into one integer, so that a column can be compared without
// touching variants again. Null gets the smallest value: empty cells come first in ascending order
// and last in descending order.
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
    default:
        return v.toLongLong();
    }
}

// The keys of one column for every stored row: numbers, or collation keys of texts.
struct ColumnKeys
{
    bool text = false;
    std::vector<qint64> numbers;
    std::vector<QCollatorSortKey> texts;

    // a and b are stored row numbers, not positions in the grid.
    int compare(int a, int b) const
    {
        if (text) {
            return texts[size_t(a)].compare(texts[size_t(b)]);
        }
        const qint64 x = numbers[size_t(a)];
        const qint64 y = numbers[size_t(b)];
        // Compared rather than subtracted, since the key of an empty value is the smallest integer
        // and a difference could overflow.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
};

} // namespace

// The shown rows are the entries of m_order, so rows just added to the store stay unseen until
// resetOrder or showNewRows runs.
int TypedRowsBase::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

// Translates a shown row to a stored one: with m_order 2, 0, 1 the top row of the grid is stored
// row 2.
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
    default:
        return styleData(index, role);
    }
}

qint64 TypedRowsBase::keyAt(int row) const
{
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

// Needs the reverse of m_order, built on first use and kept until the order changes: m_order 2, 0,
// 1 gives 1, 2, 0. The stored rows are scanned for the key and the table tells where that row is
// shown; a stored row not in the order gives -1.
int TypedRowsBase::rowOfKey(qint64 key) const
{
    if (!m_rowOfStoredValid) {
        m_rowOfStored.assign(size_t(storedCount()), -1);
        for (size_t r = 0; r < m_order.size(); ++r) {
            m_rowOfStored[size_t(m_order[r])] = int(r);
        }
        m_rowOfStoredValid = true;
    }
    for (int s = 0; s < storedCount(); ++s) {
        if (storedKey(s) == key) {
            return m_rowOfStored[size_t(s)];
        }
    }
    return -1;
}

// Starts again from the stored order and then applies the remembered sort, so a reload keeps it.
// No model signals are sent here, so the caller must do the reset around it.
void TypedRowsBase::resetOrder()
{
    m_order.resize(size_t(storedCount()));
    std::iota(m_order.begin(), m_order.end(), 0);
    m_rowOfStoredValid = false;
    if (m_sortColumn >= 0) {
        sortOrderVector();
    }
}

// The rows from first on must already be in the store, and count must be at least 1, because an
// insert range may not be empty. They go to the top or bottom without being sorted in: with 5 rows
// shown, first 5 and count 2, they become rows 5 and 6.
void TypedRowsBase::showNewRows(int first, int count, bool atTop)
{
    const int at = atTop ? 0 : int(m_order.size());
    beginInsertRows({}, at, at + count - 1);
    std::vector<int> added(static_cast<size_t>(count));
    std::iota(added.begin(), added.end(), first);
    m_order.insert(m_order.begin() + at, added.begin(), added.end());
    m_rowOfStoredValid = false;
    endInsertRows();
}

// The keys are taken once per stored row before sorting, because fetching values and collating
// text inside each comparison would repeat that work many times. Columns from tieBreaks follow the
// main one and decide only between rows equal so far.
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
        ColumnKeys k;
        // A column is text when its first non-empty value is.
        for (int s = 0; s < n; ++s) {
            const QVariant v = storedValue(s, c);
            // If the whole column is empty, it stays a number column with equal keys, and the next
            // key column decides.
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
    // The stable sort keeps rows with equal keys in their previous relative order. A descending
    // sort reverses the tie-break columns too.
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

// A calculated or unknown column is refused without touching the rows. The reset drops the view's
// current index, so applySort notes the key beforehand.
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

// Only records the sort and moves no rows. The next resetOrder applies it, while findPrefix relies
// on it at once.
void TypedRowsBase::setSortedBy(int column, Qt::SortOrder order)
{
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
        // Rows before lo sort before the text, and rows from hi on do not. With Alma, Barack, Bors
        // and the text b: mid 1 is not before b, so hi becomes 1; mid 0 is, so lo becomes 1, and
        // Barack is found.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (collator.compare(valueAt(mid, column).toString(), text) < 0) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        // Collation and startsWith do not treat all letters alike, so the row found may not begin
        // with the text. The full scan below then decides.
        if (lo < n && valueAt(lo, column).toString().startsWith(text, Qt::CaseInsensitive)) {
            return lo;
        }
    }
    // The scan uses the formatted text, so dates and amounts match as they are shown.
    const BrowseFormat format = columns()[column].format;
    for (int r = 0; r < n; ++r) {
        if (displayText(valueAt(r, column), format).startsWith(text, Qt::CaseInsensitive)) {
            return r;
        }
    }
    return -1;
}

// ---- BrowseFooter

BrowseFooter::BrowseFooter(QTableView* grid, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("Footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QHeaderView* h = grid->horizontalHeader();
    // Cells are computed from the header while painting, so a resize, move or scroll needs nothing
    // but a repaint. Without these connections the texts would stay behind under the wrong
    // columns.
    auto repaint = [this] { update(); };
    connect(h, &QHeaderView::sectionResized, this, repaint);
    connect(h, &QHeaderView::sectionMoved, this, repaint);
    connect(h, &QHeaderView::geometriesChanged, this, repaint);
    connect(h, &QHeaderView::sectionCountChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

// The key is the model's column number, not its place on screen, so a text follows its column when
// the user moves it.
void BrowseFooter::setText(int column, const QString& text)
{
    m_texts.insert(column, text);
    update();
}

void BrowseFooter::clear()
{
    m_texts.clear();
    update();
}

QSize BrowseFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

QRect BrowseFooter::cellRect(int column) const
{
    const QHeaderView* h = m_grid->horizontalHeader();
    if (column < 0 || column >= h->count() || h->isSectionHidden(column)) {
        return {};
    }
    // Column positions are in the grid's viewport; the footer sits under the grid.
    const QPoint origin = mapFromGlobal(m_grid->viewport()->mapToGlobal(QPoint(0, 0)));
    // Leaves 2 pixels free on each side: origin 1, section position 50 and width 100 give left 53
    // and width 96. A section of 4 pixels or less gives an empty rectangle, which paintEvent
    // skips.
    return {origin.x() + h->sectionViewportPosition(column) + 2, 0, h->sectionSize(column) - 4, height()};
}

void BrowseFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // Null if the grid has some other kind of model; the texts are then left-aligned.
    const auto* rows = qobject_cast<const BrowseRows*>(m_grid->model());
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QRect cell = cellRect(it.key());
        if (cell.isEmpty()) {
            continue;
        }
        const int c = it.key();
        const Qt::Alignment align =
            rows && c < rows->columns().size() ? rows->columns()[c].alignment : Qt::Alignment(Qt::AlignLeft);
        p.drawText(cell, int((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), it.value());
    }
}

// ---- BrowseController

BrowseController::BrowseController(
    QWidget* window, QTableView* grid, BrowseRows* model, QLineEdit* search, QLabel* info, const QString& layoutKey)
    : QObject(window)
    , m_window(window)
    , m_grid(grid)
    , m_model(model)
    , m_search(search)
    , m_info(info)
    , m_layoutKey(layoutKey)
{
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setAlternatingRowColors(false);
    QHeaderView* h = m_grid->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSectionsMovable(true);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    h->setSortIndicatorShown(true);
    m_search->setMaxLength(50);
    m_info->setText(searchHint);

    m_grid->installEventFilter(this);
    m_search->installEventFilter(this);

    connect(h, &QHeaderView::sectionClicked, this, [this](int column) {
        const QString before = RendezesMezo;
        const QString beforeDir = RendezesIrany;
        if (!sortBy(column)) {
            return;
        }
        const QString field = RendezesMezo;
        const QString dir = RendezesIrany;
        // sortBy has already changed the members, so they are put back before applySort sets them
        // for good. This way the completeRows callback, which applySort runs first, still sees the
        // sort the present rows were loaded with.
        RendezesMezo = before;
        RendezesIrany = beforeDir;
        applySort(field, dir);
    });
    // While open sets widths and order itself, m_restoring blocks saving; otherwise the default
    // widths would overwrite the stored layout before it is read.
    auto saveLayout = [this] {
        if (!m_restoring && !m_layoutKey.isEmpty()) {
            RacsOszlopokMentese(m_grid, m_layoutKey);
        }
    };
    connect(h, &QHeaderView::sectionMoved, this, saveLayout);
    connect(h, &QHeaderView::sectionResized, this, saveLayout);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &BrowseController::modify);
    // textEdited comes only from typing, not from setText, which is why startSearch calls search
    // itself.
    connect(m_search, &QLineEdit::textEdited, this, &BrowseController::search);
}

void BrowseController::modify()
{
    if (m_modify && m_modify->isEnabled()) {
        m_modify->trigger();
    }
}

// A calculated column cannot be used in the query's ordering, so it gives way to the fallback, as
// an unknown field does. The direction applies to the fallback too: sorting NEV downwards gives
// NEV DESC.
QString BrowseController::orderBy(const QString& fallback) const
{
    const int c = m_model->fieldColumn(RendezesMezo);
    const QString field = c >= 0 && !m_model->columns()[c].calculated ? m_model->columns()[c].field : fallback;
    return field + (RendezesIrany == QLatin1String("DESC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

// Changes only the remembered sort, not the rows: the same field again flips the direction, a new
// field starts ascending.
bool BrowseController::sortBy(int column)
{
    if (column < 0 || column >= m_model->columns().size() || m_model->columns()[column].calculated) {
        return false;
    }
    const QString field = m_model->columns()[column].field;
    if (field.compare(RendezesMezo, Qt::CaseInsensitive) == 0) {
        RendezesIrany = RendezesIrany == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    } else {
        RendezesMezo = field;
        RendezesIrany = QStringLiteral("ASC");
    }
    return true;
}

void BrowseController::applySort(const QString& field, const QString& direction)
{
    const int column = m_model->fieldColumn(field);
    if (column < 0 || m_model->columns()[column].calculated) {
        return;
    }
    // Runs before the key is read and the rows are sorted, so any rows it adds take part in both
    // the sort and the lookup.
    if (completeRows) {
        completeRows();
    }
    // Key and column are noted now, because both the sort and the reload reset the model and lose
    // the current index.
    const qint64 key = currentKey();
    const int focused = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    RendezesMezo = m_model->columns()[column].field;
    RendezesIrany = direction == QLatin1String("DESC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    if (m_model->sortRows(column, RendezesIrany == QLatin1String("DESC") ? Qt::DescendingOrder : Qt::AscendingOrder)) {
        updateSortIndicator();
        positionOn(key, focused);
    } else {
        // The model could not sort in place. The new field and direction are already set, so a
        // reload that builds its query with orderBy uses them; open also updates the indicator and
        // the position.
        open(key);
    }
    emit sortChanged();
}

void BrowseController::updateSortIndicator()
{
    const int c = m_model->fieldColumn(RendezesMezo);
    QHeaderView* h = m_grid->horizontalHeader();
    {
        // Keeps the header from announcing the new indicator as a sort change. An unknown field
        // passes -1, which clears the arrow.
        const QSignalBlocker block(h);
        h->setSortIndicator(c, RendezesIrany == QLatin1String("DESC") ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (m_sortCaption) {
        m_sortCaption->setText(sortCaptionText());
    }
}

QString BrowseController::sortCaptionText() const
{
    const int c = m_model->fieldColumn(RendezesMezo);
    if (c < 0) {
        return QString();
    }
    return m_model->columns()[c].plainTitle() + QStringLiteral(" szerint ")
           + (RendezesIrany == QLatin1String("DESC") ? QStringLiteral("csökkenő") : QStringLiteral("növekvő"));
}

void BrowseController::setSortCaption(QLabel* caption)
{
    m_sortCaption = caption;
    m_sortMenu = new QMenu(m_window);
    m_sortMenu->setObjectName(QStringLiteral("RendezesPopup"));
    caption->setCursor(Qt::PointingHandCursor);
    caption->installEventFilter(this);
    caption->setText(sortCaptionText());
}

void BrowseController::popupSortMenu()
{
    // Filled again at each popup, so it reflects the sort in force at that moment.
    common::RendezesMenuFeltoltes(
        m_sortMenu, m_model->columns(), RendezesMezo, RendezesIrany, [this](const QString& f, const QString& d) {
            applySort(f, d);
        });
    m_sortMenu->popup(QCursor::pos());
}

// The mark is required, while the link and the action may be null. Mark and link stay hidden until
// showFilterMark reports a filter.
void BrowseController::setFilterMark(QLabel* mark, QLabel* offLink, QAction* filterOff)
{
    m_filterMark = mark;
    m_filterOffLink = offLink;
    m_filterOff = filterOff;
    mark->setText(filteredText);
    mark->hide();
    if (offLink) {
        offLink->setText(QStringLiteral("Szűrés kikapcsolása"));
        offLink->setCursor(Qt::PointingHandCursor);
        offLink->installEventFilter(this);
        offLink->hide();
    }
}

void BrowseController::showFilterMark(bool filtered, const QStringList& description)
{
    if (!m_filterMark) {
        return;
    }
    m_filterMark->setVisible(filtered);
    m_filterMark->setToolTip(filtered ? QStringLiteral("Szűrőfeltételek:\r") + description.join(u'\n') : QString());
    if (m_filterOffLink) {
        m_filterOffLink->setVisible(filtered);
    }
}

// The order matters: the column is read before the reload loses it, default widths are set before
// the stored layout goes over them, and the position comes last, when the rows and hidden columns
// are settled.
void BrowseController::open(qint64 positionKey)
{
    const int focusedColumn = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    if (reload) {
        reload();
    }
    const auto& cols = m_model->columns();
    m_restoring = true;
    for (int c = 0; c < cols.size(); ++c) {
        m_grid->setColumnHidden(c, !cols[c].visible);
        m_grid->horizontalHeader()->resizeSection(c, widthInPixels(m_grid, cols[c].widthChars));
    }
    if (!m_layoutKey.isEmpty()) {
        RacsOszlopokBetoltese(m_grid, m_layoutKey);
    }
    m_restoring = false;
    updateSortIndicator();
    positionOn(positionKey, focusedColumn);
    // One connection per selection model is enough; without this test each open would add another
    // and the mark would be set several times per move.
    if (m_watchedSelection != m_grid->selectionModel()) {
        m_watchedSelection = m_grid->selectionModel();
        connect(m_watchedSelection.data(), &QItemSelectionModel::currentRowChanged, this, [this] {
            m_model->setMarkedKey(currentKey());
        });
    }
}

// Key 0 or a key no longer in the list falls back to the last or the first row, depending on
// m_startRow. A missing or hidden column is replaced by the first visible one, as a hidden cell
// would be a poor place for the cursor and the search.
void BrowseController::positionOn(qint64 key, int column)
{
    const int found = key != 0 ? m_model->rowOfKey(key) : -1;
    int row = found;
    if (row < 0 && m_model->rowCount() > 0) {
        row = m_startRow == StartRow::Last ? m_model->rowCount() - 1 : 0;
    }
    if (row >= 0) {
        if (column < 0 || m_grid->isColumnHidden(column)) {
            column = 0;
            while (column < m_model->columnCount() && m_grid->isColumnHidden(column)) {
                ++column;
            }
        }
        m_grid->setCurrentIndex(m_model->index(row, column));
        m_grid->scrollTo(m_grid->currentIndex());
    }
    // Set directly, because a sort can put another record at the same row number, and then the
    // row-change signal need not come.
    m_model->setMarkedKey(currentKey());
}

void BrowseController::refresh()
{
    open(currentKey());
}

int BrowseController::currentRow() const
{
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

qint64 BrowseController::currentKey() const
{
    return m_model->keyAt(currentRow());
}

int BrowseController::currentId() const
{
    return m_model->idAt(currentRow());
}

void BrowseController::setCurrentKey(qint64 key)
{
    // An unknown key leaves the position alone; positionOn would jump to the start row.
    if (m_model->rowOfKey(key) < 0) {
        return;
    }
    positionOn(key, m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1);
}

void BrowseController::setCurrentId(int id)
{
    const int row = m_model->rowOfId(id);
    if (row < 0) {
        return;
    }
    setCurrentKey(m_model->keyAt(row));
}

bool BrowseController::startsSearch(const QString& typed) const
{
    if (typed.size() != 1) {
        return false;
    }
    // Upper case first, so the range below needs no small letters: a becomes A, code 65. Braces
    // and the bar lie above that range and are listed separately. A blank, code 32, starts a
    // search only with WithBlank.
    const QChar c = typed.at(0).toUpper();
    if (QStringLiteral("ÁÉÍÓÖŐÚÜŰ").contains(c)) {
        return true;
    }
    if (m_searchKeys == SearchKeys::WithBlank) {
        return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
    }
    return (c.unicode() >= 33 && c.unicode() <= 96) || c == u'{' || c == u'|' || c == u'}';
}

void BrowseController::startSearch(const QString& firstText)
{
    if (completeRows) {
        completeRows();
    }
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    // The column stays fixed for the whole search, until leaveSearch sets it back to -1.
    m_searchColumn = column;
    m_search->setFocus();
    if (column < 0) {
        return;
    }
    const BrowseColumn& col = m_model->columns()[column];
    if (col.calculated) {
        m_info->setText(QStringLiteral("(FIGYELEM! A(z) ") + col.plainTitle()
                        + QStringLiteral(" oszlopban a keresés funkció nem használható!)"));
        // The box still takes the focus, but read-only makes search ignore it. leaveSearch lifts
        // this.
        m_search->setReadOnly(true);
        m_search->clear();
        return;
    }
    m_search->setReadOnly(false);
    m_info->setText(QStringLiteral("(Keresés ") + col.plainTitle() + QStringLiteral(" szerint.)"));
    // The search wants its column in ascending order, so that matches stand together and typed
    // rows can use the binary search.
    if (col.field.compare(RendezesMezo, Qt::CaseInsensitive) != 0 || RendezesIrany != QLatin1String("ASC")) {
        applySort(col.field, QStringLiteral("ASC"));
        // Returns to the searched column after the sort. With no current row, -1 becomes 0.
        m_grid->setCurrentIndex(m_model->index(qMax(0, currentRow()), column));
    }
    // The grid received the first key, so it is put into the box by hand.
    m_search->setText(firstText);
    search(firstText);
}

void BrowseController::search(const QString& text)
{
    // Deleting the whole text keeps the row found last instead of jumping to the top.
    if (m_searchColumn < 0 || m_search->isReadOnly() || text.isEmpty()) {
        return;
    }
    const int r = m_model->findPrefix(m_searchColumn, text);
    if (r >= 0) {
        m_grid->setCurrentIndex(m_model->index(r, m_searchColumn));
        m_grid->scrollTo(m_grid->currentIndex());
    }
}

void BrowseController::leaveSearch()
{
    m_search->clear();
    m_search->setReadOnly(false);
    m_info->setText(searchHint);
    m_searchColumn = -1;
}

// One filter serves the grid, the search box and the two clickable labels. True means the event is
// used up here; false lets the widget handle it as usual.
bool BrowseController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_sortCaption || watched == m_filterOffLink)) {
        if (watched == m_sortCaption) {
            popupSortMenu();
        } else if (m_filterOff && m_filterOff->isEnabled()) {
            m_filterOff->trigger();
        }
        return true;
    }
    if (watched == m_search && event->type() == QEvent::FocusOut) {
        leaveSearch();
        return false;
    }
    // Accepting the override makes Qt send the key as an ordinary key press instead of firing a
    // shortcut, and that press arrives in the search branch below.
    if (watched == m_search && event->type() == QEvent::ShortcutOverride) {
        // Enter and Esc belong to the search box, not to the window's actions.
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries this modifier; without removing it, that key would not
    // count as unmodified.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (watched == m_search) {
        // Giving the focus back to the grid causes the box's FocusOut, which runs leaveSearch. The
        // row found stays current.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            // While the search box has the focus, Esc does not close the window.
            m_grid->setFocus();
            return true;
        }
        return false;
    }
    if (watched != m_grid) {
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier) {
            modify();
            return true;
        }
        return false;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Jumps to the first or last row in the same column, where the table's own handling would
        // move along the row.
        if (mods == Qt::NoModifier && m_model->rowCount() > 0) {
            const int row = key->key() == Qt::Key_Home ? 0 : m_model->rowCount() - 1;
            const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
            m_grid->setCurrentIndex(m_model->index(row, column));
            return true;
        }
        return false;
    default:
        break;
    }
    // Shift is allowed, since capitals need it. Ctrl, Alt and Meta combinations are left for
    // shortcuts.
    if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 && startsSearch(key->text())) {
        startSearch(key->text());
        return true;
    }
    return false;
}
