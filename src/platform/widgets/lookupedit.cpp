/*
 * Joins a line edit to a completer list that shows the rows of a table model. A key goes through
 * keyPressEvent(), which may complete the name in the box and move the list with locate(); a
 * choice from the list comes back through take(). m_row remembers which row the text came from,
 * but the text has the last word: once the two differ, the row is dropped and ids are looked up by
 * name.
 */
#include "lookupedit.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QAction>
#include <QCompleter>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace platform {

LookupEdit::LookupEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_completer(new QCompleter(this))
    , m_view(new QTreeView)
{
    // locate() and showPopup() use a source row number directly in the completion model. A
    // filtering mode would break that.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setModelSorting(QCompleter::UnsortedModel);
    m_completer->setMaxVisibleItems(12);
    // Not setCompleter(): the box decides itself when the list opens and what a key completes.
    m_completer->setWidget(this);
    m_view->setHeaderHidden(true);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_completer->setPopup(m_view); // the completer owns the view
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, &LookupEdit::take);

    QAction* arrow = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    arrow->setToolTip(u"Lista megnyitása [F4]"_s);
    connect(arrow, &QAction::triggered, this, [this] {
        if (isPopupVisible()) {
            hidePopup();
        } else {
            setFocus(Qt::MouseFocusReason);
            showPopup();
        }
    });
    // Whatever way the text changes, a row that no longer carries it is left.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_row >= 0 && rowText(m_row) != text) {
            m_row = -1;
        }
    });
}

LookupEdit::SearchMode LookupEdit::searchModeFromSetting(const QString& value)
{
    if (value == u"AUTO"_s) {
        return SearchMode::Auto;
    }
    if (value == u"AUTO+POPUP"_s) {
        return SearchMode::AutoPopup;
    }
    return SearchMode::Off;
}

void LookupEdit::setLookupModel(QAbstractItemModel* model, int textColumn, int idColumn)
{
    // Otherwise a reset of the old model would still clear m_row for the new one.
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
    }
    m_model = model;
    m_textColumn = textColumn;
    m_idColumn = idColumn;
    m_row = -1;
    m_completer->setModel(model);
    m_completer->setCompletionColumn(textColumn);
    if (!model) {
        return;
    }
    // Row numbers do not survive a reload; the name does, and currentId() finds it again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_row = -1; });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_row = -1; });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { m_row = -1; });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { m_row = -1; });
    // Runs at once and again after a reset or new columns, since a model may get its columns only
    // later. An id column outside the model hides nothing.
    auto hideIdColumn = [this] {
        if (m_model && m_idColumn >= 0 && m_idColumn < m_model->columnCount()) {
            m_view->setColumnHidden(m_idColumn, true);
        }
    };
    hideIdColumn();
    connect(model, &QAbstractItemModel::modelReset, this, hideIdColumn);
    connect(model, &QAbstractItemModel::columnsInserted, this, hideIdColumn);
}

QString LookupEdit::rowText(int row) const
{
    return m_model ? m_model->index(row, m_textColumn).data().toString() : QString();
}

int LookupEdit::rowId(int row) const
{
    return m_model ? m_model->index(row, m_idColumn).data().toInt() : 0;
}

int LookupEdit::currentRow() const
{
    // Compared again because a name may be edited in place: dataChanged is not connected, so m_row
    // can still point at a row whose name is now another.
    return m_row >= 0 && rowText(m_row) == text() ? m_row : -1;
}

// Case counts here, unlike in firstRowStartingWith(). Of several rows with the same name the first
// one wins.
int LookupEdit::rowOfText(const QString& name) const
{
    const int n = m_model ? m_model->rowCount() : 0;
    for (int r = 0; r < n; ++r) {
        if (rowText(r) == name) {
            return r;
        }
    }
    return -1;
}

int LookupEdit::idOfText(const QString& name) const
{
    const int r = rowOfText(name);
    return r < 0 ? 0 : rowId(r);
}

int LookupEdit::currentId() const
{
    // The remembered row goes first, so that with two rows of the same name the id is that of the
    // one chosen.
    const int r = currentRow();
    return r >= 0 ? rowId(r) : idOfText(text());
}

void LookupEdit::setCurrentId(int id)
{
    const int n = m_model ? m_model->rowCount() : 0;
    for (int r = 0; r < n; ++r) {
        // Id 0 means no row, even if a row carries it; toInt() also gives 0 for data that is not a
        // number.
        if (rowId(r) == id && id != 0) {
            setText(rowText(r));
            m_row = r;
            return;
        }
    }
    clear();
    m_row = -1;
}

// An empty prefix matches the first row, so an open list stands at the top when the box is empty.
int LookupEdit::firstRowStartingWith(const QString& prefix) const
{
    const int n = m_model ? m_model->rowCount() : 0;
    for (int r = 0; r < n; ++r) {
        if (rowText(r).startsWith(prefix, Qt::CaseInsensitive)) {
            return r;
        }
    }
    return -1;
}

void LookupEdit::locate(const QString& prefix)
{
    if (!m_model || m_model->rowCount() == 0) {
        // An empty list would only cover the fields below the box.
        hidePopup();
        return;
    }
    m_completer->setCompletionPrefix(prefix);
    // The rectangle is in the box's coordinates and gives the list its width: a box of 150 with a
    // minimum of 400 opens a list of 400.
    m_completer->complete(QRect(0, 0, std::max(width(), m_popupMinimumWidth), height()));
    const int r = firstRowStartingWith(prefix);
    if (r >= 0 && m_completer->completionModel()) {
        // Unfiltered, the completion model lists every row in the model's order.
        m_view->setCurrentIndex(m_completer->completionModel()->index(r, m_textColumn));
    }
}

void LookupEdit::showPopup()
{
    if (!m_model) {
        return;
    }
    const int r = currentRow();
    locate(r >= 0 ? rowText(r) : text());
    // locate() stops at the first row with the prefix, which may be another one. With the rows
    // "Alfa Kft" and "Alfa" and the box on the second, it would mark the first, so the mark is
    // moved.
    if (r >= 0 && m_completer->completionModel()) {
        m_view->setCurrentIndex(m_completer->completionModel()->index(r, m_textColumn));
    }
}

void LookupEdit::hidePopup()
{
    m_view->hide();
}

bool LookupEdit::isPopupVisible() const
{
    return m_view->isVisible();
}

// The index belongs to the completion model and is mapped back before its row number is used. Text
// and m_row are both set before picked() goes out, so a slot sees the box on the new row.
void LookupEdit::take(const QModelIndex& completionIndex)
{
    auto* proxy = qobject_cast<QAbstractProxyModel*>(m_completer->completionModel());
    const QModelIndex source = proxy ? proxy->mapToSource(completionIndex) : completionIndex;
    if (!source.isValid()) {
        return;
    }
    setText(rowText(source.row()));
    m_row = source.row();
    Q_EMIT picked(rowId(m_row));
}

void LookupEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        Q_EMIT left();
    }
}

// Enter on an open list and the keys that toggle the list are handled first. Any other key goes to
// QLineEdit, and comparing the text before and after tells whether there is something to search
// for.
void LookupEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isPopupVisible()) {
        // Accepted here, the list does not take the row a second time.
        event->accept();
        const QModelIndex current = m_view->currentIndex();
        hidePopup();
        // With no row marked, the list just closes and the typed text stays.
        if (current.isValid()) {
            take(current);
        }
        // Taking a row may move the focus on by itself (a partner's data filled in).
        if (m_enterPassesOn && hasFocus()) {
            // The list is hidden by now, so the second Enter skips this branch and is treated as a
            // plain one. With the list still open it would come back here.
            QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text());
            QCoreApplication::sendEvent(this, &again);
        }
        return;
    }
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (event->key() == Qt::Key_F4 || (alt && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up))) {
        if (isPopupVisible()) {
            hidePopup();
        } else {
            showPopup();
        }
        return;
    }
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    const QString typed = text();
    const bool printable = !event->text().isEmpty() && event->text().at(0).isPrint();
    // Backspace and Delete end here: completing after them would put the removed letters straight
    // back. They still move an open list.
    if (typed == before || !printable) {
        if (isPopupVisible() && typed != before) {
            locate(typed);
        }
        return;
    }
    const bool atEnd = cursorPosition() == typed.size() && !hasSelectedText();
    if (m_mode != SearchMode::Off && atEnd) {
        const int r = firstRowStartingWith(typed);
        if (r >= 0) {
            const QString name = rowText(r);
            // With "bu" typed and a row "Budapest", the box takes the row's spelling and selects
            // the 6 characters from position 2, "dapest". A fully typed name leaves nothing
            // selected.
            setText(name);
            m_row = r;
            setSelection(int(typed.size()), int(name.size() - typed.size()));
        }
    }
    // before is the text ahead of this key, so the list opens by itself only from an empty box.
    // The prefix is what was typed, not the completed name.
    if (isPopupVisible() || (m_mode == SearchMode::AutoPopup && before.isEmpty())) {
        locate(typed);
    }
}

} // namespace platform
