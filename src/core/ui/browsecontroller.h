#pragma once

#include "browserows.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QWidget;

// The grid behaviour that every register shares: a sortable grid (a title click sorts
// ascending, a second click on it reverses), incremental search in the column being typed
// in (which becomes the sort column), Enter and a double click modify, Home and End go to
// the first and last row, and the column layout is kept per user. The other keys of a
// register are the shortcuts of its actions.
//
// Options for the registers: the sort caption with its menu (setSortCaption), the filter
// mark "( Szűrt lista! )" with its "Szűrés kikapcsolása" link (setFilterMark), the start on
// the last row (setStartRow) and the register's key rule for the search (setSearchKeys).
class BrowseController : public QObject
{
    Q_OBJECT
public:
    BrowseController(QWidget* window,
                     QTableView* grid,
                     BrowseRows* model,
                     QLineEdit* search,
                     QLabel* info,
                     const QString& layoutKey);

    // What Enter and a double click in the grid trigger.
    void setModifyAction(QAction* action) { m_modify = action; }
    // Rebuilds and reopens the window's query with RendezesMezo and RendezesIrany.
    std::function<void()> reload;
    // Called before a sort or a search, which need every row: a register that reads its
    // rows in the background reads the rest here.
    std::function<void()> completeRows;

    QString RendezesMezo;
    QString RendezesIrany = QStringLiteral("ASC");

    // Which typed keys start the search. WithBlank: the printable ASCII characters with the
    // blank, and the accented capitals (companies, users). Register: after upper-casing the
    // codes 33 to 96, "{", "|", "}" and Á É Í Ó Ő Ö Ú Ű Ü; not the blank. None: a list
    // without search, where typing in the grid does nothing special.
    enum class SearchKeys { WithBlank, Register, None };
    void setSearchKeys(SearchKeys keys) { m_searchKeys = keys; }
    bool startsSearch(const QString& typed) const;

    // A list in a fixed order: title clicks do nothing and no sort is shown.
    void setSortable(bool sortable);
    // The search always goes down the one column (without re-sorting the list) and the
    // hint under the grid always reads info; a key typed in a calculated column leaves
    // the box read-only and empty.
    void setFixedSearch(const QString& field, const QString& info);

    // Where the cursor goes when the position asked for is not in the list.
    enum class StartRow { First, Last };
    void setStartRow(StartRow start) { m_startRow = start; }
    StartRow startRow() const { return m_startRow; }

    // A column the window does not show in its present use (the incoming invoices' column in
    // the outgoing register), whatever its definition says.
    void setFieldHidden(const QString& field, bool hidden);

    // Reopens the query, positioned on the row of positionKey (the start row when it is
    // gone), keeping the focused column; the layout is restored after each opening.
    void open(qint64 positionKey = 0);
    // F5: re-read, positioned on the current row.
    void refresh();
    qint64 currentKey() const;
    int currentId() const;
    int currentRow() const;
    void setCurrentId(int id);
    void setCurrentKey(qint64 key);

    // The order of the query: RendezesMezo when it is a column of the grid (so that only
    // the grid's fixed field names reach the statement), else fallback; then the direction.
    QString orderBy(const QString& fallback) const;

    // The sort field of a click on a column title; false for a calculated column.
    bool sortBy(int column);
    // Sorts by the field and direction ("ASC", "DESC"): in memory when the rows can, else by
    // reopening the query; stays on the current row.
    void applySort(const QString& field, const QString& direction);

    // The sort caption ("SorrendFelirat"): "<title> szerint növekvő|csökkenő"; a click on
    // it opens the sort menu of every sortable column in both directions.
    void setSortCaption(QLabel* caption);
    QString sortCaptionText() const;
    QMenu* sortMenu() const { return m_sortMenu; }

    // The mark "( Szűrt lista! )" and the link "Szűrés kikapcsolása" (which triggers
    // filterOff); both show exactly when the list is filtered, the mark's hint lists the
    // criteria.
    void setFilterMark(QLabel* mark, QLabel* offLink, QAction* filterOff);
    void showFilterMark(bool filtered, const QStringList& description);

    static const QString searchHint;
    static const QString filteredText;

signals:
    // The sort field or direction changed (by a title click, the menu or the search).
    void sortChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The columns as defined, then as the user left them.
    void applyLayout();
    QSet<QString> m_hiddenFields;
    void startSearch(const QString& firstText);
    void search(const QString& text);
    void leaveSearch();
    void updateSortIndicator();
    void positionOn(qint64 key, int column);
    void popupSortMenu();

    void modify();

    QWidget* m_window;
    QPointer<QAction> m_modify;
    QTableView* m_grid;
    BrowseRows* m_model;
    QLineEdit* m_search;
    QLabel* m_info;
    QString m_layoutKey;
    int m_searchColumn = -1;
    QPointer<QItemSelectionModel> m_watchedSelection;
    bool m_restoring = false;
    SearchKeys m_searchKeys = SearchKeys::WithBlank;
    bool m_sortable = true;
    QString m_fixedSearchField;
    QString m_fixedInfo;
    StartRow m_startRow = StartRow::First;
    QLabel* m_sortCaption = nullptr;
    QMenu* m_sortMenu = nullptr;
    QLabel* m_filterMark = nullptr;
    QLabel* m_filterOffLink = nullptr;
    QPointer<QAction> m_filterOff;
};
