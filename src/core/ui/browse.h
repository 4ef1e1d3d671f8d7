#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QItemSelectionModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QWidget;

// One field of a register's row set.
struct BrowseColumn
{
    QString field; // column of the query (compared without regard to letter case)
    QString title;
    int widthChars = 10;
    bool visible = true;
    bool calculated = false; // neither sorted nor searched

    // A field the window reads but the grid does not show (the key, the row version).
    static BrowseColumn hidden(const QString& field) { return {field, field, 6, false}; }
};

// The rows of a register: every field of the query as a column, the hidden ones hidden.
class BrowseModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BrowseModel(QList<BrowseColumn> columns, QObject* parent = nullptr);

    const QList<BrowseColumn>& columns() const { return m_columns; }
    int fieldColumn(const QString& field) const;

    // Runs the query (bound values) and replaces the rows.
    void load(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
    void setRows(QList<QVariantList> rows);

    int idAt(int row) const;
    int rowOfId(int id) const;
    QVariant value(int row, const QString& field) const;

    // The row last worked on, painted in the session's current-row colour.
    void setMarkedId(int id);
    int markedId() const { return m_markedId; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString displayText(const QVariant& v);

private:
    QList<BrowseColumn> m_columns;
    QList<QVariantList> m_rows;
    int m_idColumn = -1;
    int m_markedId = 0;
};

// The grid behaviour that every register shares: a sortable grid (a title click sorts
// ascending, a second click on it reverses), incremental search in the column being typed
// in (which becomes the sort column), Enter and a double click modify, Home and End go to
// the first and last row, and the column layout is kept per user. The other keys of a
// register are the shortcuts of its actions.
class BrowseController : public QObject
{
    Q_OBJECT
public:
    BrowseController(QWidget* window,
                     QTableView* grid,
                     BrowseModel* model,
                     QLineEdit* search,
                     QLabel* info,
                     const QString& layoutKey);

    // What Enter and a double click in the grid trigger.
    void setModifyAction(QAction* action) { m_modify = action; }
    // Rebuilds and reopens the window's query with RendezesMezo and RendezesIrany.
    std::function<void()> reload;

    QString RendezesMezo;
    QString RendezesIrany = QStringLiteral("ASC");

    // Reopens the query, positioned on positionId (first row when it is gone), keeping
    // the focused column; the layout is restored after each opening.
    void open(int positionId = 0);
    // F5: re-read, positioned on the current row.
    void refresh();
    int currentId() const;
    int currentRow() const;
    void setCurrentId(int id);

    // The order of the query: RendezesMezo when it is a column of the grid (so that only
    // the grid's fixed field names reach the statement), else fallback; then the direction.
    QString orderBy(const QString& fallback) const;

    // The sort field of a click on a column title; false for a calculated column.
    bool sortBy(int column);

    static const QString searchHint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startSearch(const QString& firstText);
    void search(const QString& text);
    void leaveSearch();
    void updateSortIndicator();
    bool isPrintable(const QString& text) const;

    void modify();

    QWidget* m_window;
    QPointer<QAction> m_modify;
    QTableView* m_grid;
    BrowseModel* m_model;
    QLineEdit* m_search;
    QLabel* m_info;
    QString m_layoutKey;
    int m_searchColumn = -1;
    QPointer<QItemSelectionModel> m_watchedSelection;
    bool m_restoring = false;
};
