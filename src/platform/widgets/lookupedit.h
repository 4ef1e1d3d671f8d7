#pragma once

#include <QLineEdit>

class QAbstractItemModel;
class QCompleter;
class QTreeView;

namespace platform {

// A box for a name that is looked up in a list of rows (id, name, more columns shown
// beside the name in the list): the partner and event boxes of the entry windows. The box
// keeps whatever text is typed; a name that is in no row gives id 0, for the window to
// resolve. The drop-down list (F4, Alt+Down or the arrow) shows every row and stands on
// the first whose name begins with the text.
//
// How typing searches follows the "Törzs keresés módja" setting, passed in by the window:
// Off: typing only locates the row in an open list; Auto: the name is completed in the box
// from the first row that begins with the typed text (the completion selected, so the next
// key replaces it); AutoPopup: as Auto, and the first key typed into the empty box opens
// the list.
class LookupEdit : public QLineEdit
{
    Q_OBJECT

public:
    enum class SearchMode { Off, Auto, AutoPopup };
    Q_ENUM(SearchMode)

    explicit LookupEdit(QWidget* parent = nullptr);

    // The stored setting: "OFF", "AUTO", "AUTO+POPUP"; any other text is Off.
    static SearchMode searchModeFromSetting(const QString& value);
    SearchMode searchMode() const { return m_mode; }
    void setSearchMode(SearchMode mode) { m_mode = mode; }

    // The rows; the model stays the caller's and may be reloaded at any time. Columns other
    // than the id column are shown in the list.
    void setLookupModel(QAbstractItemModel* model, int textColumn, int idColumn = 0);
    QAbstractItemModel* lookupModel() const { return m_model; }

    // The row the box stands on: chosen from the list or completed, while the text is still
    // its name; -1 otherwise.
    int currentRow() const;
    // The id of currentRow(), else of the first row named exactly as the text, else 0.
    int currentId() const;
    // The first row named exactly so, -1 / 0 when none.
    int rowOfText(const QString& text) const;
    int idOfText(const QString& text) const;
    // Shows the name of the row with this id; an id in no row (0) empties the box.
    void setCurrentId(int id);

    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;
    // The list view, for its column widths.
    QTreeView* popupView() const { return m_view; }
    // The list is as wide as the box, or this wide when the box is narrower (name and address).
    void setPopupMinimumWidth(int width) { m_popupMinimumWidth = width; }
    // With Enter navigation the Enter that closes the list goes on to the window as well,
    // so that one Enter takes the row and moves on.
    void setEnterPassesOn(bool on) { m_enterPassesOn = on; }

Q_SIGNALS:
    // A row was chosen from the list (Enter or click).
    void picked(int id);
    // The focus left the box (not for its own list).
    void left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString rowText(int row) const;
    int rowId(int row) const;
    int firstRowStartingWith(const QString& prefix) const;
    void locate(const QString& prefix);
    void take(const QModelIndex& completionIndex);

    QAbstractItemModel* m_model = nullptr;
    QCompleter* m_completer = nullptr;
    QTreeView* m_view = nullptr;
    int m_textColumn = 1;
    int m_idColumn = 0;
    int m_row = -1;
    int m_popupMinimumWidth = 0;
    SearchMode m_mode = SearchMode::Off;
    bool m_enterPassesOn = false;
};

} // namespace platform
