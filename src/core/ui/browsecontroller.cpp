/*
 * Drives a table grid from the outside: event filters on the grid, the search box and the
 * clickable labels turn keys and clicks into sorting, searching and cursor moves. RendezesMezo and
 * RendezesIrany hold the current order; applySort sets them, then either sorts the rows in memory
 * or goes through open, which calls reload, restores the columns and puts the cursor back by row
 * key. A typed character travels from eventFilter to startSearch, which may re-sort, and on to
 * search. m_restoring marks column changes made by the code, so that they are not taken for the
 * user's. The reload and completeRows callbacks may stay empty.
 */
#include "browsecontroller.h"

#include "browsemenus.h"
#include "windowgeometry.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

const QString BrowseController::searchHint =
    QStringLiteral("(A kereséshez kezdjen el gépelni a táblázat kívánt oszlopában!)");
const QString BrowseController::filteredText = QStringLiteral("( Szűrt lista! )");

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

    // sortBy works out the new order by writing it into the two sort fields, so the old values are
    // put back before applySort runs. That way completeRows, called inside applySort, still sees
    // the order the present rows were read in.
    connect(h, &QHeaderView::sectionClicked, this, [this](int column) {
        if (!m_sortable) {
            return;
        }
        const QString before = RendezesMezo;
        const QString beforeDir = RendezesIrany;
        if (!sortBy(column)) {
            return;
        }
        const QString field = RendezesMezo;
        const QString dir = RendezesIrany;
        RendezesMezo = before;
        RendezesIrany = beforeDir;
        applySort(field, dir);
    });
    // The predicate turns false while m_restoring is set, which keeps widths and hiding set by the
    // code apart from what the user does.
    if (!m_layoutKey.isEmpty()) {
        RacsOszlopokFigyelese(m_grid, m_layoutKey, [this] { return !m_restoring; });
    }
    // A reset of the rows resets the columns too: that is no change of the user's to store,
    // and the layout is put back afterwards.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_restoring = true; });
    // Connected after setModel, so the view and its header handle the reset first and applyLayout
    // finds the new columns in place.
    connect(m_model, &QAbstractItemModel::modelReset, this, &BrowseController::applyLayout);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &BrowseController::modify);
    // textEdited reports typing but not setText or clear, so startSearch has to call search
    // itself, and clearing the box moves nothing.
    connect(m_search, &QLineEdit::textEdited, this, &BrowseController::search);
}

void BrowseController::modify()
{
    if (m_modify && m_modify->isEnabled()) {
        m_modify->trigger();
    }
}

// The direction is added to the fallback too: with an unknown RendezesMezo, fallback "Nev" and
// RendezesIrany "DESC" the result is "Nev DESC". Any direction other than exactly "DESC" counts as
// ascending.
QString BrowseController::orderBy(const QString& fallback) const
{
    const int c = m_model->fieldColumn(RendezesMezo);
    const QString field = c >= 0 && !m_model->columns()[c].calculated ? m_model->columns()[c].field : fallback;
    return field + (RendezesIrany == QLatin1String("DESC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

// Changes the sort fields but neither sorts nor repaints; the caller does that. On false both
// fields are untouched.
bool BrowseController::sortBy(int column)
{
    if (column < 0 || column >= m_model->columns().size()) {
        return false;
    }
    const BrowseColumn& c = m_model->columns()[column];
    // A calculated column can still be clicked if its sortAs names a column of the grid; the order
    // is then stored under that column's field.
    if (c.calculated && (c.sortAs.isEmpty() || m_model->fieldColumn(c.sortAs) < 0)) {
        return false;
    }
    const QString field = c.calculated ? m_model->columns()[m_model->fieldColumn(c.sortAs)].field : c.field;
    // A click on the present sort column turns ASC into DESC and anything else into ASC; another
    // column starts at ASC.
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
    if (completeRows) {
        completeRows();
    }
    // The cursor is remembered by key, not by row number, because sorting moves the rows. It is
    // read after completeRows and before the order changes.
    const qint64 key = currentKey();
    const int focused = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    RendezesMezo = m_model->columns()[column].field;
    RendezesIrany = direction == QLatin1String("DESC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // When sortRows returns false the query is reopened instead. The sort fields must already hold
    // the new order by then, since reload builds its query from them.
    if (m_model->sortRows(column, RendezesIrany == QLatin1String("DESC") ? Qt::DescendingOrder : Qt::AscendingOrder)) {
        updateSortIndicator();
        positionOn(key, focused);
    } else {
        open(key);
    }
    emit sortChanged();
}

void BrowseController::setSortable(bool sortable)
{
    m_sortable = sortable;
    m_grid->horizontalHeader()->setSortIndicatorShown(sortable);
}

void BrowseController::setFixedSearch(const QString& field, const QString& info)
{
    m_fixedSearchField = field;
    m_fixedInfo = info;
    m_info->setText(info);
}

void BrowseController::updateSortIndicator()
{
    const int c = m_model->fieldColumn(RendezesMezo);
    QHeaderView* h = m_grid->horizontalHeader();
    {
        // Setting the indicator would emit sortIndicatorChanged; the blocker keeps this repaint
        // from looking like a user's sort. A column of -1 shows no indicator.
        const QSignalBlocker block(h);
        h->setSortIndicator(c, RendezesIrany == QLatin1String("DESC") ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (m_sortCaption) {
        m_sortCaption->setText(sortCaptionText());
    }
}

QString BrowseController::sortCaptionText() const
{
    // For a column titled "Név" with DESC this gives "Név szerint csökkenő"; a sort field that is
    // not in the grid gives an empty caption.
    const int c = m_model->fieldColumn(RendezesMezo);
    if (c < 0) {
        return QString();
    }
    return m_model->columns()[c].plainTitle() + QStringLiteral(" szerint ")
           + (RendezesIrany == QLatin1String("DESC") ? QStringLiteral("csökkenő") : QStringLiteral("növekvő"));
}

void BrowseController::setSortCaption(QLabel* caption)
{
    // The label is kept as a plain pointer and written to at each sort, so it must live as long as
    // the controller. The menu belongs to the window.
    m_sortCaption = caption;
    m_sortMenu = new QMenu(m_window);
    m_sortMenu->setObjectName(QStringLiteral("RendezesPopup"));
    caption->setCursor(Qt::PointingHandCursor);
    caption->installEventFilter(this);
    caption->setText(sortCaptionText());
}

void BrowseController::popupSortMenu()
{
    common::RendezesMenuFeltoltes(
        m_sortMenu, m_model->columns(), RendezesMezo, RendezesIrany, [this](const QString& f, const QString& d) {
            applySort(f, d);
        });
    // popup returns at once; the choice arrives later through the callback above, which runs
    // applySort.
    m_sortMenu->popup(QCursor::pos());
}

void BrowseController::setFilterMark(QLabel* mark, QLabel* offLink, QAction* filterOff)
{
    m_filterMark = mark;
    m_filterOffLink = offLink;
    m_filterOff = filterOff;
    // Both labels start hidden and wait for showFilterMark. The mark is required, while offLink
    // may be null.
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

void BrowseController::setFieldHidden(const QString& field, bool hidden)
{
    // The name is remembered so that applyLayout can hide the column again after a reset. It is
    // matched there with its letter case, so it must be spelled as in the column definition.
    if (hidden) {
        m_hiddenFields.insert(field);
    } else {
        m_hiddenFields.remove(field);
    }
    const int c = m_model->fieldColumn(field);
    if (c >= 0) {
        // The earlier value is put back, not plain false, so a call made in the middle of a reset
        // does not end the restoring state early.
        const bool restoring = m_restoring;
        m_restoring = true;
        // Lifting the hiding does not reveal a column whose own definition is not visible.
        m_grid->setColumnHidden(c, hidden || !m_model->columns()[c].visible);
        m_restoring = restoring;
    }
}

void BrowseController::open(qint64 positionKey)
{
    // Read before reload, because a model reset clears the current index.
    const int focusedColumn = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    m_restoring = true;
    if (reload) {
        reload();
    }
    // Called even though a model reset already triggers it: this covers a reload without a reset
    // and clears m_restoring. It must come before positionOn, which needs to know which columns
    // are hidden.
    applyLayout();
    updateSortIndicator();
    positionOn(positionKey, focusedColumn);
    // The connection is made once for a selection model, not at each opening, or the handler would
    // run several times for one move.
    if (m_watchedSelection != m_grid->selectionModel()) {
        m_watchedSelection = m_grid->selectionModel();
        connect(m_watchedSelection.data(), &QItemSelectionModel::currentRowChanged, this, [this] {
            m_model->setMarkedKey(currentKey());
        });
    }
}

void BrowseController::applyLayout()
{
    const auto& cols = m_model->columns();
    m_restoring = true;
    for (int c = 0; c < cols.size(); ++c) {
        m_grid->setColumnHidden(c, !cols[c].visible || m_hiddenFields.contains(cols[c].field));
        // Default widths go in first and the stored layout is loaded after them, so what it sets
        // stands.
        m_grid->horizontalHeader()->resizeSection(c, defaultColumnWidth(m_grid, c, cols[c].widthChars));
    }
    if (!m_layoutKey.isEmpty()) {
        RacsOszlopokBetoltese(m_grid, m_layoutKey);
    }
    m_restoring = false;
}

void BrowseController::positionOn(qint64 key, int column)
{
    // Key 0 means no position asked for. If key 42 is gone from a list of 10 rows, the cursor
    // lands on row 9 with StartRow::Last and on row 0 with First; an empty list gets no cursor.
    const int found = key != 0 ? m_model->rowOfKey(key) : -1;
    int row = found;
    if (row < 0 && m_model->rowCount() > 0) {
        row = m_startRow == StartRow::Last ? m_model->rowCount() - 1 : 0;
    }
    if (row >= 0) {
        // The focus has to sit on a visible column, since startSearch takes the focused column as
        // the one to search. The first one not hidden, in model order, is chosen.
        if (column < 0 || m_grid->isColumnHidden(column)) {
            column = 0;
            while (column < m_model->columnCount() && m_grid->isColumnHidden(column)) {
                ++column;
            }
        }
        m_grid->setCurrentIndex(m_model->index(row, column));
        m_grid->scrollTo(m_grid->currentIndex());
    }
    // Marked by hand because currentRowChanged stays silent when the row number is the same, and
    // is not yet connected during the first open.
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
    // With no current row this passes -1, which keyAt has to accept; idAt below gets the same.
    return m_model->keyAt(currentRow());
}

int BrowseController::currentId() const
{
    return m_model->idAt(currentRow());
}

void BrowseController::setCurrentKey(qint64 key)
{
    // An unknown key leaves the cursor where it is, whereas positionOn would fall back to the
    // start row.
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
    // Arrow and function keys carry no text and stop here.
    if (typed.size() != 1) {
        return false;
    }
    const QChar c = typed.at(0).toUpper();
    if (QStringLiteral("ÁÉÍÓÖŐÚÜŰ").contains(c)) {
        return true;
    }
    if (m_searchKeys == SearchKeys::None) {
        return false;
    }
    if (m_searchKeys == SearchKeys::WithBlank) {
        return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
    }
    // Upper-casing brings "a" (97) to "A" (65), inside the range; the blank (32) and "~" (126)
    // fall outside.
    return (c.unicode() >= 33 && c.unicode() <= 96) || c == u'{' || c == u'|' || c == u'}';
}

void BrowseController::startSearch(const QString& firstText)
{
    if (completeRows) {
        completeRows();
    }
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    m_searchColumn = column;
    m_search->setFocus();
    if (column < 0) {
        return;
    }
    const BrowseColumn& col = m_model->columns()[column];
    // A read-only box swallows further typing until leaveSearch unlocks it. With a fixed search
    // the hint text is left alone.
    if (col.calculated || !col.searchable) {
        if (m_fixedSearchField.isEmpty()) {
            m_info->setText(QStringLiteral("(FIGYELEM! A(z) ") + col.plainTitle()
                            + QStringLiteral(" oszlopban a keresés funkció nem használható!)"));
        }
        m_search->setReadOnly(true);
        m_search->clear();
        return;
    }
    m_search->setReadOnly(false);
    if (!m_fixedSearchField.isEmpty()) {
        m_searchColumn = m_model->fieldColumn(m_fixedSearchField);
        m_search->setText(firstText);
        search(firstText);
        return;
    }
    m_info->setText(QStringLiteral("(Keresés ") + col.plainTitle() + QStringLiteral(" szerint.)"));
    // The list must run ascending by the searched column. applySort may leave no current row, so
    // qMax falls back to row 0 when the cursor is set in the search column again.
    if (col.field.compare(RendezesMezo, Qt::CaseInsensitive) != 0 || RendezesIrany != QLatin1String("ASC")) {
        applySort(col.field, QStringLiteral("ASC"));
        m_grid->setCurrentIndex(m_model->index(qMax(0, currentRow()), column));
    }
    m_search->setText(firstText);
    search(firstText);
}

void BrowseController::search(const QString& text)
{
    // Deleting the text, or a prefix without a match, leaves the cursor on the last row found.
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
    m_info->setText(m_fixedSearchField.isEmpty() ? searchHint : m_fixedInfo);
    // From here search ignores typing until startSearch picks a column again.
    m_searchColumn = -1;
}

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
        // Returning false lets the line edit handle its own loss of focus.
        return false;
    }
    if (watched == m_search && event->type() == QEvent::ShortcutOverride) {
        // Enter and Esc belong to the search box, not to the window's actions.
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which the
            // search box branch below then handles.
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries KeypadModifier; without removing it, the NoModifier
    // tests below would fail for that key.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (watched == m_search) {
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
        // Replaces the table's own Home and End, which move within the row; the focused column is
        // kept.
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
    // Shift is allowed, as capitals need it. Consuming the key keeps the view's built-in keyboard
    // search from running as well.
    if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 && startsSearch(key->text())) {
        startSearch(key->text());
        return true;
    }
    return false;
}
