/*
 * Builds the body shared by list windows: a table, a strip for totals and a search row, tied
 * together by a BrowseController. One constructor creates a BrowseModel, which setQuery supplies
 * with rows; the other takes the caller's rows and leaves m_model null. setQuery reads nothing
 * itself but stores the reading in m_browse->reload. printList passes the visible columns to a
 * builder and runs the dialog it returns.
 */
#include "registerdialog.h"

#include "rights.h"
#include "singleinstance.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct RegisterBody
{
    QTableView* grid;
    BrowseFooter* footer;
    QLineEdit* search;
    QLabel* hint;
    QHBoxLayout* searchRow;
};

// The widgets get body as their parent, which deletes them, so the struct can carry plain pointers
// and be thrown away after the constructor has copied them.
RegisterBody registerBody(QWidget* body, const QString& gridName)
{
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(8, 8, 8, 8);
    RegisterBody r;
    r.grid = new QTableView(body);
    r.grid->setObjectName(gridName);
    layout->addWidget(r.grid, 1);
    r.footer = new BrowseFooter(r.grid, body);
    r.footer->hide();
    layout->addWidget(r.footer);
    auto* searchRow = new QHBoxLayout;
    r.search = new QLineEdit(body);
    r.search->setObjectName(QStringLiteral("KeresoMezo"));
    r.hint = new QLabel(body);
    r.hint->setObjectName(QStringLiteral("KeresesInfoLabel"));
    searchRow->addWidget(r.search);
    searchRow->addWidget(r.hint, 1);
    layout->addLayout(searchRow);
    r.searchRow = searchRow;
    return r;
}

} // namespace

RegisterDialog::RegisterDialog(const QString& formName,
                               const QString& gridName,
                               QList<BrowseColumn> columns,
                               const QString& layoutKey,
                               QWidget* parent)
    : BaseDialog(formName, Kind::Resizable, parent)
{
    const RegisterBody r = registerBody(body(), gridName);
    m_grid = r.grid;
    m_footer = r.footer;
    m_searchRow = r.searchRow;
    m_model = new BrowseModel(std::move(columns), this);
    // Both constructors fill m_rows, so printList can count rows without knowing which kind of
    // register it serves.
    m_rows = m_model;
    m_browse = new BrowseController(this, r.grid, m_model, r.search, r.hint, layoutKey);
}

RegisterDialog::RegisterDialog(
    const QString& formName, const QString& gridName, BrowseRows* rows, const QString& layoutKey, QWidget* parent)
    : BaseDialog(formName, Kind::Resizable, parent)
{
    const RegisterBody r = registerBody(body(), gridName);
    m_grid = r.grid;
    m_footer = r.footer;
    m_searchRow = r.searchRow;
    m_rows = rows;
    rows->setParent(this);
    m_browse = new BrowseController(this, r.grid, rows, r.search, r.hint, layoutKey);
}

BrowseFooter* RegisterDialog::footer()
{
    m_footer->show();
    return m_footer;
}

void RegisterDialog::setQuery(Database database, const QString& select, const QString& sortField)
{
    m_browse->RendezesMezo = sortField;
    // The lambda runs after this call has returned, so it keeps its own copies of the arguments.
    // The order is asked for at each reload, which is why select must not bring an "order by" of
    // its own.
    m_browse->reload = [this, database, select, sortField] {
        if (!m_model) {
            return;
        }
        dbWork([&] {
            m_model->load(BaseDialog::database(database),
                          select + QStringLiteral(" order by ") + m_browse->orderBy(sortField));
        });
    };
}

void RegisterDialog::setActions(const QList<QAction*>& actions, QAction* modify, QAction* close)
{
    for (QAction* a : actions) {
        addPanelButton(a);
    }
    addPanelStretch();
    addPanelButton(close);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    m_browse->setModifyAction(modify);
}

QList<int> RegisterDialog::columnOrder() const
{
    QList<int> order;
    const QHeaderView* h = m_grid->horizontalHeader();
    // Walks the columns as they stand on screen: logical columns shown as 2, 0, 1 with 0 hidden
    // give the list 2, 1.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical >= 0 && !h->isSectionHidden(logical)) {
            order.append(logical);
        }
    }
    return order;
}

void RegisterDialog::printList(const QString& right, const QString& dialogName, const PrintDialogBuilder& build)
{
    // The row count comes first, so an empty list returns before the right is looked at.
    if (m_rows->rowCount() == 0 || !core::Jogosultsag(right)) {
        return;
    }
    // A read that broke off leaves the list empty.
    if (!rowsComplete() || m_rows->rowCount() == 0 || !windowMayOpen(dialogName)) {
        return;
    }
    std::unique_ptr<QDialog> dialog = build(columnOrder());
    if (!dialog) {
        return;
    }
    m_grid->setEnabled(false);
    dialog->exec();
    // Destroys the dialog before the grid is enabled and takes the focus back.
    dialog.reset();
    m_grid->setEnabled(true);
    m_grid->setFocus();
}
