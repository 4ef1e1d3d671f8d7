#pragma once

#include "basedialog.h"
#include "browse.h"

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableView;

// The base of every register: the frame of BaseDialog, resizable, with the register body
// (the grid, and under it the incremental search box "KeresoMezo" with its hint
// "KeresesInfoLabel") driven by a BrowseController. A derived register sets up its form on
// the window itself (m_ui->setupUi(this)): the form holds the caption, the sizes and the
// actions with their keys; the register puts the actions on the button panel. A register
// over typed rows (TypedRowModel) sorts and searches in memory and may show totals in its
// footer strip.
class RegisterDialog : public BaseDialog
{
    Q_OBJECT
public:
    BrowseController* browse() const { return m_browse; }

protected:
    RegisterDialog(const QString& formName,
                   const QString& gridName,
                   QList<BrowseColumn> columns,
                   const QString& layoutKey,
                   QWidget* parent);
    // A register over rows of its own (a TypedRowModel, which the window then owns).
    RegisterDialog(
        const QString& formName, const QString& gridName, BrowseRows* rows, const QString& layoutKey, QWidget* parent);

    QTableView* grid() const { return m_grid; }
    // The query model of the first constructor; null for a register over rows of its own.
    BrowseModel* model() const { return m_model; }
    BrowseRows* rows() const { return m_rows; }
    // The strip of totals under the grid ("Footer"), shown from the first call on.
    BrowseFooter* footer();
    // The row of the search box and its hint under the grid, for a list's own controls.
    QHBoxLayout* searchRow() const { return m_searchRow; }

    // The panel: the action buttons, then at the right end the close button, whose action
    // closes the window. modify is what Enter and a double click in the grid trigger.
    void setActions(const QList<QAction*>& actions, QAction* modify, QAction* close);

    // The register's rows: the statement without its order, which follows the grid's sort
    // (sortField at first). A database error is shown and keeps the rows shown.
    void setQuery(Database database, const QString& select, const QString& sortField);

    // F9: the print dialog of the list (a ListPrintDialog). Nothing happens on an empty list
    // or when right is refused; a dialog of that name open behind says so. The grid stays
    // as it is while the dialog and its preview are open. No printer is asked for here: the
    // preview and the PDF need none, and printing on paper says when none is installed.
    // build makes the dialog from the register's rows (in the grid's order) and the grid's
    // visible columns in their order; it may give none (a print the list does not allow).
    using PrintDialogBuilder = std::function<std::unique_ptr<QDialog>(const QList<int>& columns)>;
    void printList(const QString& right, const QString& dialogName, const PrintDialogBuilder& build);
    // The grid's visible columns (model columns) in the order they are shown.
    QList<int> columnOrder() const;
    // A register whose rows still come in reads the rest before a print or an export;
    // false when they did not come.
    virtual bool rowsComplete() { return true; }

private:
    QTableView* m_grid;
    BrowseFooter* m_footer;
    QHBoxLayout* m_searchRow;
    BrowseModel* m_model = nullptr;
    BrowseRows* m_rows;
    BrowseController* m_browse;
};
