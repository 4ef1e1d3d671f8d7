/*
 * Shows the master data one category at a time. The constructor makes a tree item, a page of the
 * stack and a Page entry for each category in the order of core::torzsKategoriak(), so one index
 * fits them all, and the stack must have no pages of its own before that. Choosing a tree item
 * switches the stack; kategoria() and page() follow the stack's index, which is how the actions
 * find the visible grid. After an accepted edit or a deletion the grid is opened again on the ID
 * it should stand on.
 */
#include "torzsfo.h"

#include "common/amounts.h"
#include "formstyle.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "singleinstance.h"
#include "torzsmod.h"
#include "ui_torzsfo.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by the form and by registerTorzsadatok(), which needs the name before a form exists.
const QString formName = u"TorzsfoForm"_s;

// The display formats of the rate ("27,00%") and of the due days ("15 nap").
class TorzsDelegate final : public QStyledItemDelegate
{
public:
    TorzsDelegate(BrowseModel* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the whole option first and the branches below replace only its
        // text, so the style that comes from the model stays.
        QStyledItemDelegate::initStyleOption(option, index);
        const QString field = m_model->columns().value(index.column()).field;
        const QVariant v = m_model->data(index, Qt::EditRole);
        // A null value keeps the text of the base class; without the check it would convert to 0
        // and show as a real rate or number of days.
        if (field == u"KULCS"_s && !v.isNull()) {
            option->text = common::OsszegFormazas(2, v.toDouble()) + u'%';
        } else if (field == u"ESEDEKESSEG"_s && !v.isNull()) {
            option->text = common::OsszegFormazas(0, v.toDouble()) + u" nap"_s;
        }
    }

private:
    BrowseModel* m_model;
};

QList<BrowseColumn> columnsOf(const core::TorzsKategoria& k)
{
    QList<BrowseColumn> columns{BrowseColumn::hidden(u"ID"_s)};
    for (const core::TorzsOszlop& c : k.columns) {
        BrowseColumn column{c.field, c.title, c.widthChars};
        if (c.field == u"KULCS"_s || c.field == u"ESEDEKESSEG"_s) {
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        columns.append(column);
    }
    // Hidden columns carry what the grid doesn't display but the code needs: ALAPERTELMEZETT is
    // read by the cellStyle of the constructor to make default rows bold.
    columns << BrowseColumn::hidden(u"ALAPERTELMEZETT"_s) << BrowseColumn::hidden(u"BUILDNO"_s);
    return columns;
}

} // namespace

TTorzsfoForm::TTorzsfoForm(QWidget* parent)
    : BaseDialog(formName, Kind::Resizable, parent)
    , m_ui(std::make_unique<Ui::TTorzsfoForm>())
{
    m_ui->setupUi(body());
    setWindowTitle(body()->windowTitle());
    setHelpTopic(u"torzsadatok.htm"_s);
    for (QAction* a : {m_ui->UjAct, m_ui->ModositAct, m_ui->TorlesAct, m_ui->FrissitAct}) {
        addPanelButton(a);
    }
    addPanelStretch();
    addPanelButton(m_ui->BezarasAct);
    connect(m_ui->BezarasAct, &QAction::triggered, this, &QDialog::reject);
    connect(m_ui->UjAct, &QAction::triggered, this, &TTorzsfoForm::UjActExecute);
    connect(m_ui->ModositAct, &QAction::triggered, this, &TTorzsfoForm::ModositActExecute);
    connect(m_ui->TorlesAct, &QAction::triggered, this, &TTorzsfoForm::TorlesActExecute);
    connect(m_ui->FrissitAct, &QAction::triggered, this, &TTorzsfoForm::FrissitActExecute);

    m_popup = new QMenu(this);
    QAction* title = m_popup->addAction(u"Tételhez kapcsolódó műveletek:"_s);
    title->setEnabled(false);
    m_popup->addSeparator();
    // The menu holds the same actions as the panel buttons, so both ways go through the same slots
    // and their checks of rights.
    m_popup->addAction(m_ui->ModositAct);
    m_popup->addAction(m_ui->TorlesAct);

    const QList<core::TorzsKategoria>& list = core::torzsKategoriak();
    for (int i = 0; i < list.size(); ++i) {
        const core::TorzsKategoria& k = list[i];
        auto* item = new QTreeWidgetItem(m_ui->fcTreeView1, {k.caption});
        Q_UNUSED(item);
        auto* w = new QWidget(m_ui->racsok);
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* grid = new QTableView(w);
        grid->setObjectName(u"wwDBGrid"_s + QString::number(i + 1));
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& p) {
            // The position of the request is relative to the viewport and not to the whole table
            // with its headers, so it is mapped from there.
            m_popup->popup(grid->viewport()->mapToGlobal(p));
        });
        layout->addWidget(grid, 1);
        auto* searchRow = new QHBoxLayout;
        auto* search = new QLineEdit(w);
        search->setObjectName(u"KeresoMezo"_s);
        auto* hint = new QLabel(w);
        hint->setObjectName(u"KeresesInfoLabel"_s);
        searchRow->addWidget(search);
        searchRow->addWidget(hint, 1);
        layout->addLayout(searchRow);
        m_ui->racsok->addWidget(w);

        auto* model = new BrowseModel(columnsOf(k), this);
        auto* browse = new BrowseController(this, grid, model, search, hint, u"Torzsadatok_"_s + k.queryName);
        // A view doesn't own its delegate; the grid is given as parent so that the two are deleted
        // together.
        grid->setItemDelegate(new TorzsDelegate(model, grid));
        // Default rows in bold.
        model->cellStyle = [model](int row, int, BrowseCellStyle& style) {
            style.bold = model->value(row, u"ALAPERTELMEZETT"_s).toString().trimmed() == u"T"_s;
        };
        browse->setModifyAction(m_ui->ModositAct);
        // The starting order comes from the category. It is set before any reload, since reload
        // builds its "order by" through browse.
        browse->RendezesMezo = k.sortField;
        browse->RendezesIrany = k.descending ? u"DESC"_s : u"ASC"_s;
        // k is captured as a reference to the element of the shared list, so that list must stay
        // in place and unchanged as long as this window lives.
        browse->reload = [this, model, browse, &k] {
            dbWork([&] {
                model->load(database(Database::Company), k.select() + u" order by "_s + browse->orderBy(k.sortField));
            });
        };
        // Appended in the same order as the tree items and the stack's pages; page() relies on it.
        m_pages.append({grid, model, browse});
    }
    // Connected only when all the pages exist, because the slot looks up m_pages by the chosen
    // index.
    connect(m_ui->fcTreeView1, &QTreeWidget::currentItemChanged, this, &TTorzsfoForm::fcTreeView1Change);
    // 673 pixels at 96 dpi.
    setMinimumWidth(673 * logicalDpiX() / 96);
}

TTorzsfoForm::~TTorzsfoForm() = default;

void TTorzsfoForm::FormShow()
{
    // Making the first item current fires currentItemChanged, so fcTreeView1Change() opens the
    // first grid without a call from here.
    m_ui->fcTreeView1->setCurrentItem(m_ui->fcTreeView1->topLevelItem(0));
    m_ui->fcTreeView1->setFocus();
}

const core::TorzsKategoria& TTorzsfoForm::kategoria() const
{
    // A stack with no current page has the index -1, which is raised to 0 here and in page().
    // There must be at least one category.
    return core::torzsKategoriak().at(qMax(0, m_ui->racsok->currentIndex()));
}

TTorzsfoForm::Page& TTorzsfoForm::page()
{
    return m_pages[qMax(0, m_ui->racsok->currentIndex())];
}

const TTorzsfoForm::Page& TTorzsfoForm::page() const
{
    return m_pages[qMax(0, m_ui->racsok->currentIndex())];
}

QTableView* TTorzsfoForm::currentGrid() const
{
    return page().grid;
}

BrowseModel* TTorzsfoForm::currentModel() const
{
    return page().model;
}

BrowseController* TTorzsfoForm::currentBrowse() const
{
    return page().browse;
}

void TTorzsfoForm::fcTreeView1Change()
{
    const int index = m_ui->fcTreeView1->indexOfTopLevelItem(m_ui->fcTreeView1->currentItem());
    // Without a current item the index is -1, and the page shown so far stays.
    if (index < 0) {
        return;
    }
    m_ui->racsok->setCurrentIndex(index);
    // Put together from the window title each time, so the captions of earlier categories don't
    // pile up.
    setHeaderText(windowTitle() + u" ("_s + kategoria().caption + u')');
    Page& p = page();
    RacsBetutipus(p.grid);
    // Each page has its own controller, so coming back to a category asks for the row that was
    // current there.
    p.browse->open(p.browse->currentId());
}

// Runs the editor for one record, where an id of 0 means a new one. While an existing row is
// edited the grid is disabled, and it is enabled again whatever the result. An accepted edit marks
// the saved record and moves to it; a cancelled new record leaves the grid as it was.
void TTorzsfoForm::edit(int id)
{
    TTorzsModForm editor(kategoria(), this);
    editor.ModositandoID = id;
    QTableView* grid = currentGrid();
    grid->setEnabled(id == 0);
    const int result = editor.exec();
    grid->setEnabled(true);
    grid->setFocus();
    if (result == QDialog::Accepted) {
        currentModel()->setMarkedId(editor.MentettID);
        currentBrowse()->open(editor.MentettID);
    } else if (id > 0) {
        // A row another user deleted meanwhile leaves the grid.
        currentBrowse()->open(id);
    }
}

void TTorzsfoForm::UjActExecute()
{
    // Rights are separate for each category and operation: the name is the category's jogNev()
    // with _UJ here, _MODOSIT for editing and _TOROL for deleting.
    if (!core::Jogosultsag(kategoria().jogNev() + u"_UJ"_s)) {
        return;
    }
    edit(0);
}

void TTorzsfoForm::ModositActExecute()
{
    if (!core::Jogosultsag(kategoria().jogNev() + u"_MODOSIT"_s)) {
        return;
    }
    // An empty grid has no row to modify, so the editor opens for a new record.
    edit(currentModel()->rowCount() == 0 ? 0 : currentBrowse()->currentId());
}

// Deletes the current row in two rounds: a first check can refuse before the user is asked, and
// the deletion itself can still refuse afterwards. An empty refusal text means that the round went
// through. The ID and the row number are noted at the start, because both are needed after the
// dialogs.
void TTorzsfoForm::TorlesActExecute()
{
    BrowseModel* model = currentModel();
    if (model->rowCount() == 0 || !core::Jogosultsag(kategoria().jogNev() + u"_TOROL"_s)) {
        return;
    }
    const int id = currentBrowse()->currentId();
    const int row = currentBrowse()->currentRow();
    const QSqlDatabase db = database(Database::Company);
    QString refusal;
    // When dbWork() reports failure the text says nothing about the record, so the action ends
    // here.
    if (!dbWork([&] { refusal = core::TorzsTorlesElozetes(db, kategoria(), id); })) {
        return;
    }
    if (!refusal.isEmpty()) {
        platform::messages().warning(refusal);
        currentBrowse()->open(id);
        return;
    }
    if (!platform::messages().yesNo(u"Törlés"_s, core::TorzsTorlesKerdes)) {
        return;
    }
    if (!dbWork([&] { refusal = core::TorzsTorles(db, kategoria(), id); })) {
        return;
    }
    if (!refusal.isEmpty()) {
        platform::messages().warning(refusal);
    }
    // The grid stays where it was: on the next row, or the last one.
    const int next = model->idAt(row + 1) ? model->idAt(row + 1) : model->idAt(row - 1);
    // The model hasn't been reloaded yet, so row + 1 is still the row after the deleted one. With
    // rows 0 to 4 and row 4 deleted, nothing is found at 5 and the ID of row 3 is used. After a
    // refusal the grid returns to the same record.
    currentBrowse()->open(refusal.isEmpty() ? next : id);
}

void TTorzsfoForm::FrissitActExecute()
{
    currentBrowse()->refresh();
}

void registerTorzsadatok()
{
    launchers::add(launchers::Torzsadatok, [](QWidget* parent) {
        // Asked before the form is built, so a refusal costs no window and no queries.
        if (!windowMayOpen(formName)) {
            return;
        }
        TTorzsfoForm form(parent);
        form.exec();
    });
}
