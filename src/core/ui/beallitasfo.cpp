/*
 * Shows and saves the program's settings in one window, whose panels lie in a stack: a main panel
 * with buttons and six setting panels. A button's handler passes the rights check in panelNyitas,
 * which shows the panel, and then fills the fields from the database, the session or the stored
 * keys. Saving dispatches on the panel in view; a save that returns true leads back to the main
 * panel, and one that returns false leaves the user where he was. Between opening and saving,
 * m_stored holds the raw stored values, m_colours the colours chosen and m_nyito the opening
 * balances, while m_loading silences the change handlers when code fills the fields.
 */
#include "beallitasfo.h"

#include "common/amounts.h"
#include "common/colors.h"
#include "common/colorscheme.h"
#include "common/lookups.h"
#include "common/printing.h"
#include "common/settings.h"
#include "common/text.h"
#include "connections.h"
#include "dbservices.h"
#include "formstyle.h"
#include "hooks.h"
#include "launchers.h"
#include "messages/messages.h"
#include "printing/printing.h"
#include "rights.h"
#include "session.h"
#include "singleinstance.h"
#include "sugo.h"
#include "ui_beallitasfo.h"
#include "windowgeometry.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The constructor gives this name to the base class and registerBeallitasok asks windowMayOpen
// with it, so both must keep using the one constant.
const QString formName = u"BeallitasFoForm"_s;

// The printers of the printer panel: "Default" (the system's default printer) first, then
// the installed queues of the print layer.
QStringList nyomtatoNevek()
{
    QStringList names = printing::printers().printerNames();
    names.removeAll(u"Screen"_s);
    // Taken out before it is put in front, so that the default stands in the list once, even when
    // the print layer names it too.
    names.removeAll(printing::defaultName);
    names.prepend(printing::defaultName);
    return names;
}

// The session colour each swatch shows and sets.
const QList<QPair<QString, QColor Session::*>>& swatchColours()
{
    // Each name must be the object name of a push button in the Designer form, because the
    // constructor finds the button by it. The second half is a pointer to a Session member, read
    // as session().*member. CO_listasatir is on the printer panel and is painted there; the others
    // are painted by SzinBeallBtnClick.
    static const QList<QPair<QString, QColor Session::*>> list = {
        {u"CO_aktsor"_s, &Session::AktualisSorSzin},
        {u"CO_rejtett"_s, &Session::RejtettSorSzin},
        {u"CO_kint"_s, &Session::SzamlaKintlevosegSzin},
        {u"CO_lejartkint"_s, &Session::SzamlaLejartKintlevosegSzin},
        {u"CO_kiegy"_s, &Session::SzamlaNormalSzin},
        {u"CO_lejartkiegy"_s, &Session::SzamlaKesedelmesFizetoSzin},
        {u"CO_bevoszlopfej"_s, &Session::BevetelOszlopSzin},
        {u"CO_kiaoszlopfej"_s, &Session::KiadasOszlopSzin},
        {u"CO_negativhp"_s, &Session::NegativEgyenlegSzin},
        {u"CO_listasatir"_s, &Session::ListaNyomtatasSzin},
    };
    return list;
}

// The opening balance cells: digits and a sign only; what cannot be stored is refused.
class NyitoDelegate final : public QStyledItemDelegate
{
public:
    // The next callback moves the grid's current cell. It is handed in because a delegate serves
    // the view without knowing which row follows.
    NyitoDelegate(QObject* parent, std::function<void()> next)
        : QStyledItemDelegate(parent)
        , m_next(std::move(next))
    {}

    // Enter posts the row at once and moves to the next one.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (auto* editor = qobject_cast<QWidget*>(object); editor && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
                // The order matters: the commit makes the view call setModelData while the editor
                // still exists, then the editor is closed, and then the current cell moves.
                // Returning true keeps the base class from handling the same Enter a second time.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_next();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        // An empty text and a lone minus sign also match this pattern, so the final word on the
        // value belongs to NyitoEgyenlegErtek in setModelData.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"-?[0-9]*"_s), e));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The editor starts from the exact amount in UserRole, not from the formatted text of the
        // cell. Zero opens as an empty field, ready for typing, and other amounts are rounded to
        // whole units because the validator admits no decimal separator.
        const auto m = common::Money::fromDecimalText(index.data(Qt::UserRole).toString());
        static_cast<QLineEdit*>(editor)->setText(m.isZero() ? QString() : m.rounded(0).toDecimalText());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QString refusal;
        // A refused text leaves the model untouched, so the cell keeps its earlier amount after
        // the warning.
        const auto m = core::NyitoEgyenlegErtek(static_cast<QLineEdit*>(editor)->text(), &refusal);
        if (!m) {
            platform::messages().warning(refusal);
            return;
        }
        // A write that changes the item fires itemChanged, whose handler in the constructor reads
        // UserRole. With the amount written before the display text, the handler sees the new
        // value from the first signal on.
        model->setData(index, m->toDecimalText(), Qt::UserRole);
        model->setData(index, common::ForintFormazas(*m), Qt::DisplayRole);
    }

private:
    std::function<void()> m_next;
};

} // namespace

// Sets up what stays the same for the window's life: actions, connections, validators, the street
// type lists and the grid's behaviour. Values are left to the panels' openings, so a panel opened
// twice shows fresh data each time.
TBeallitasFoForm::TBeallitasFoForm(QWidget* parent)
    : EditorDialog(formName, parent)
    , m_ui(std::make_unique<Ui::TBeallitasFoForm>())
    , NavFeladasAct(new QAction(u"NAV bekötés"_s, this))
    , m_help(new QAction(this))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Beállítások"_s);
    // Alt+N is the action's shortcut; a mnemonic in the caption as well would make it ambiguous.
    NavFeladasAct->setObjectName(u"NavFeladasAct"_s);
    NavFeladasAct->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    NavFeladasAct->setProperty("keyHint", u"[ Alt+N ]"_s);
    addPanelButton(NavFeladasAct);
    ActMentes->setProperty("keyHint", u"[ F10 ]"_s);
    connect(NavFeladasAct, &QAction::triggered, this, &TBeallitasFoForm::NavFeladasBtnClick);
    // One help action whose topic follows the panel shown.
    m_help->setShortcut(QKeySequence(Qt::Key_F1));
    m_help->setShortcutContext(Qt::WindowShortcut);
    connect(m_help, &QAction::triggered, this, [this] { ShowHelpTopic(m_helpTopic); });
    // A shortcut works only when its action belongs to a widget. This action gets no panel button
    // here, so it is added to the window itself.
    addAction(m_help);

    // Each entry holds the header caption, the right asked for by panelNyitas and the help topic.
    // The main panel is shown by PanelMegjelenit directly, without that check, so it names no
    // right.
    m_panels = {
        {m_ui->FoPanel, {u"Beállítások"_s, QString(), u"beallitasok.htm"_s}},
        {m_ui->CimadatokPanel, {u"Céges címadatok"_s, u"BEALLIT_CEGESCIMADATOK"_s, u"beallitasok_cimadatok.htm"_s}},
        {m_ui->AltBeallPanel, {u"Általános beállítások"_s, u"BEALLIT_ALTALANOS"_s, u"beallitasok_altalanos.htm"_s}},
        {m_ui->NyitoEgyenlegPanel,
         {u"Nyitó egyenleg"_s, u"BEALLIT_NYITOEGYENLEG"_s, u"beallitasok_nyitoegyenleg.htm"_s}},
        {m_ui->KezelesPanel, {u"Kezelési beállítások"_s, u"BEALLIT_KEZELES"_s, u"beallitasok_kezeles.htm"_s}},
        {m_ui->NyomtPanel, {u"Nyomtató beállítások"_s, u"BEALLIT_NYOMTATO"_s, u"beallitasok_nyomtato.htm"_s}},
        {m_ui->SzinPanel, {u"Színek testre szabása"_s, u"BEALLIT_SZINEK"_s, u"beallitasok_szinek.htm"_s}},
    };
    connect(m_ui->CegesBeallBtn, &QPushButton::clicked, this, &TBeallitasFoForm::CegesBeallBtnClick);
    connect(m_ui->AltBeallBtn, &QPushButton::clicked, this, &TBeallitasFoForm::AltBeallBtnClick);
    connect(m_ui->NyitoEgyenlegBtn, &QPushButton::clicked, this, &TBeallitasFoForm::NyitoEgyenlegBtnClick);
    connect(m_ui->KezelesBeallBtn, &QPushButton::clicked, this, &TBeallitasFoForm::KezelesBeallBtnClick);
    connect(m_ui->NyomtBeallBtn, &QPushButton::clicked, this, &TBeallitasFoForm::NyomtBeallBtnClick);
    connect(m_ui->SzinBeallBtn, &QPushButton::clicked, this, &TBeallitasFoForm::SzinBeallBtnClick);

    // The address panel.
    m_ui->EditCegKozteruletJelleg->addItems(core::kozteruletJellegek());
    // Both street type lists get the same items in the same order; CBPoscimClick relies on this
    // when it copies the seat's choice by index.
    m_ui->EditPosKozteruletJelleg->addItems(core::kozteruletJellegek());
    connect(m_ui->ComboTipus, &QComboBox::currentIndexChanged, this, &TBeallitasFoForm::ComboTipusChange);
    // The clicked signal comes from the user and not from setChecked, which is why
    // CegesBeallBtnClick has to call CBPoscimClick itself after loading.
    connect(m_ui->CBPoscim, &QCheckBox::clicked, this, &TBeallitasFoForm::CBPoscimClick);
    for (QLineEdit* f : seatFields()) {
        connect(f, &QLineEdit::textChanged, this, &TBeallitasFoForm::mirror);
    }
    connect(m_ui->EditCegKozteruletJelleg, &QComboBox::currentIndexChanged, this, &TBeallitasFoForm::mirror);
    for (QLineEdit* f : {m_ui->EditCegIrsz, m_ui->EditPosIrsz, m_ui->EditCegVaros, m_ui->EditPosVaros}) {
        // The focus events of these four fields reach eventFilter, which looks up the town from
        // the postcode and the postcode from the town.
        f->installEventFilter(this);
    }

    // The handling, printer and colour panels.
    connect(m_ui->ComboAutMentes, &QComboBox::currentIndexChanged, this, [this](int i) {
        // While the combo is empty, i is -1 and counts as switched on here. KezelesBeallBtnClick
        // therefore sets both fields once more from the index that was finally selected.
        m_ui->ComboAutMentesFajlok->setEnabled(i != 0);
        m_ui->EditAutMentesHelye->setEnabled(i != 0);
    });
    m_ui->EditAutMentesHelye->installEventFilter(this);
    // The activated signal comes from the user's choice alone, so filling the combo from code does
    // not rebuild the trays. The tray's text is saved before fillTrays clears the list. If the new
    // printer has no such tray, findText gives -1 and qMax turns it into 0, the default tray.
    connect(m_ui->NyomtatoCombo, &QComboBox::activated, this, [this] {
        const QString tray = m_ui->TalcaCombo->currentText();
        fillTrays();
        m_ui->TalcaCombo->setCurrentIndex(qMax(0, m_ui->TalcaCombo->findText(tray)));
    });
    for (QLineEdit* e : {m_ui->EditListaFelsoMargo, m_ui->EditListaAlsoMargo, m_ui->EditTablazatBetuMeret}) {
        // Up to two digits, so 0 to 99, and the field may be empty; toInt reads an empty field as
        // 0 when the panel is saved.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,2}"_s), e));
    }
    // An emptied size becomes a visible 0, which SzinMentes then refuses as smaller than 7.
    connect(m_ui->EditTablazatBetuMeret, &QLineEdit::editingFinished, this, [this] {
        if (m_ui->EditTablazatBetuMeret->text().isEmpty()) {
            m_ui->EditTablazatBetuMeret->setText(u"0"_s);
        }
    });
    for (const auto& [name, member] : swatchColours()) {
        auto* swatch = body()->findChild<QPushButton*>(name);
        connect(swatch, &QPushButton::clicked, this, [this, swatch] { chooseColour(swatch); });
    }

    // The opening balances.
    QTableWidget* racs = m_ui->NyitoRacs;
    // The step stops at the last row: with five rows, Enter in row 4 gives min(5, 4) = 4 and the
    // cell stays. The grid is the delegate's parent, because setItemDelegateForColumn does not
    // take ownership.
    racs->setItemDelegateForColumn(1, new NyitoDelegate(racs, [racs] {
                                       racs->setCurrentCell(qMin(racs->currentRow() + 1, racs->rowCount() - 1), 1);
                                   }));
    racs->setSelectionBehavior(QAbstractItemView::SelectRows);
    racs->setSelectionMode(QAbstractItemView::SingleSelection);
    racs->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::DoubleClicked);
    const int charWidth = racs->fontMetrics().averageCharWidth();
    racs->setColumnWidth(0, 68 * charWidth);
    racs->setColumnWidth(1, 16 * charWidth);
    // The row worked on in the current-row colour, as in the registers.
    connect(racs, &QTableWidget::currentCellChanged, this, [this, racs](int row) {
        // With no valid colour, or with white, the rows are left as they are.
        const QColor marked = session().AktualisSorSzin;
        if (!marked.isValid() || marked == Qt::white) {
            return;
        }
        // Setting a background fires itemChanged, which must not be taken for an edited balance.
        // The earlier value is put back instead of false, because this handler can also run inside
        // fillNyitoRacs, where loading has to stay on until the grid is full.
        const bool loading = m_loading;
        m_loading = true;
        for (int r = 0; r < racs->rowCount(); ++r) {
            for (int c = 0; c < racs->columnCount(); ++c) {
                if (QTableWidgetItem* item = racs->item(r, c)) {
                    item->setBackground(r == row ? QBrush(marked) : QBrush());
                }
            }
        }
        m_loading = loading;
    });
    connect(racs, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Grid row r stands for entry r of m_nyito, and saving reads m_nyito, not the cells, so
        // each edit has to be carried over here. The row check covers a grid that is longer than
        // the list.
        if (!m_loading && item->column() == 1 && item->row() < m_nyito.size()) {
            m_nyito[item->row()].bevetel = common::Money::fromDecimalText(item->data(Qt::UserRole).toString());
            calcOsszesen();
        }
    });
}

// Defined here because std::unique_ptr needs the complete Ui type to delete it, and that type
// comes from ui_beallitasfo.h.
TBeallitasFoForm::~TBeallitasFoForm() = default;

QWidget* TBeallitasFoForm::currentPanel() const
{
    return m_ui->panels->currentWidget();
}

QWidget* TBeallitasFoForm::foPanel() const
{
    return m_ui->FoPanel;
}

void TBeallitasFoForm::FormShow()
{
    PanelMegjelenit(m_ui->FoPanel);
    // Over the main window at the main panel's own size; a remembered place wins on activation.
    AblakKozepre(this);
    // Set after the first placing. From now on PanelMegjelenit keeps the frame's centre where it
    // is, wherever the user has moved the window.
    m_elhelyezve = true;
    m_ui->CegesBeallBtn->setFocus();
}

// Switches the stack to the panel and brings the header, help topic, actions and window size in
// line with it. It loads no values and checks no right; that is the work of panelNyitas and the
// openers.
void TBeallitasFoForm::PanelMegjelenit(QWidget* panel)
{
    // The frame's centre: the client area's would move the window down by its title bar at
    // every change.
    const QPoint centre = frameGeometry().center();
    // What the title bar and borders add to the client area. With a frame of 408 x 338 around a
    // client area of 400 x 300 this is 8 x 38, so a client area of 600 x 400 will later need a
    // frame of 608 x 438.
    const QSize extra = frameGeometry().size() - geometry().size();
    m_ui->panels->setCurrentWidget(panel);
    for (int i = 0; i < m_ui->panels->count(); ++i) {
        QWidget* p = m_ui->panels->widget(i);
        // A stacked widget asks for the size of its largest page. Pages with the Ignored policy
        // drop out of that sum, so the window fits the panel shown and not the biggest of them
        // all.
        const auto policy = p == panel ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        p->setSizePolicy(policy, policy);
    }
    const bool fo = panel == m_ui->FoPanel;
    const PanelInfo info = m_panels.value(panel);
    setHeaderText(info.caption);
    m_helpTopic = info.help;
    // There is nothing to save on the main panel, and cancelling there closes the window instead
    // of stepping back, so the actions' state and text follow the two cases of reject.
    ActMentes->setEnabled(!fo);
    ActMentes->setVisible(!fo);
    ActMegse->setText(fo ? u"Bezárás"_s : u"Mégse"_s);
    NavFeladasAct->setVisible(panel == m_ui->CimadatokPanel);
    // The button shows on the address panel, but it can be pressed only when a handler has been
    // registered with the launchers.
    NavFeladasAct->setEnabled(panel == m_ui->CimadatokPanel && bool(launchers::navBekotesBeallitas()));
    // The minimum size of the panel shown last goes with it, so the window can shrink; the
    // size is set at once, so that the centre is kept for the size the window really gets.
    for (QWidget* w = m_ui->panels; w && w != this; w = w->parentWidget()) {
        w->updateGeometry();
    }
    layout()->invalidate();
    layout()->activate();
    resize(sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize()));
    if (m_elhelyezve) {
        // Once more when the layout has settled: word-wrapped notes decide the last size later.
        auto centred = [this, centre, extra] {
            // The size is read when the lambda runs, so the delayed second run uses the settled
            // size, while centre and extra are copies taken before the change. The timer has the
            // window as its context and does not fire once the window is gone.
            QRect frame(QPoint(), size() + extra);
            frame.moveCenter(centre);
            move(frame.topLeft());
            AblakKepernyonTartas(this);
        };
        centred();
        QTimer::singleShot(0, this, centred);
    }
}

// The gate of every setting panel. An opener must call it first and stop on false, and must load
// its values afterwards, because m_stored is emptied here so that nothing remains from the panel
// opened before.
bool TBeallitasFoForm::panelNyitas(QWidget* panel)
{
    if (!core::Jogosultsag(m_panels.value(panel).right)) {
        return false;
    }
    m_stored.clear();
    PanelMegjelenit(panel);
    return true;
}

// Puts the raw value of each of the panel's keys into m_stored and sets the list and check box
// controls from it. Text and colour keys are only stored; the opener has to show those itself.
void TBeallitasFoForm::loadLists(const QString& panel)
{
    const QSqlDatabase db = database(Database::Company);
    for (const core::BeallitasKulcs& k : core::panelKulcsai(panel)) {
        QString stored;
        if (!dbWork([&] { stored = core::BeallitasOlvasas(db, k); })) {
            // After a failed read the key's default stands in, so the control still gets a value
            // and the loop goes on with the next key.
            stored = k.defaultValue;
        }
        m_stored.insert(k.control, stored);
        if (k.tipus == core::BeallitasTipus::Lista) {
            auto* combo = body()->findChild<QComboBox*>(k.control);
            // The panel can be opened many times, and without this the items would pile up.
            combo->clear();
            combo->addItems(k.items);
            combo->setCurrentIndex(core::BeallitasIndex(k, stored));
        } else if (k.tipus == core::BeallitasTipus::Jelolo) {
            body()->findChild<QCheckBox*>(k.control)->setChecked(core::BeallitasIndex(k, stored) == 1);
        }
    }
}

// Looks up each control as a combo box, so it suits only a panel whose keys are all lists.
// AltBeall is saved through it; the panels with mixed controls go through userValues.
QList<QPair<QString, QString>> TBeallitasFoForm::listValues(const QString& panel) const
{
    QList<QPair<QString, QString>> values;
    for (const core::BeallitasKulcs& k : core::panelKulcsai(panel)) {
        const int index = body()->findChild<QComboBox*>(k.control)->currentIndex();
        // A stored value that selects no item stays as it was.
        values.append({k.key, index < 0 ? m_stored.value(k.control) : core::BeallitasKod(k, index)});
    }
    return values;
}

// Turns the panel's controls back into the texts to be stored, in a way that depends on the key's
// type. Where a combo has nothing selected, the value read at opening is written back unchanged.
QList<core::FelhasznaloiErtek> TBeallitasFoForm::userValues(const QString& panel) const
{
    QList<core::FelhasznaloiErtek> values;
    for (const core::BeallitasKulcs& k : core::panelKulcsai(panel)) {
        QString v;
        switch (k.tipus) {
        case core::BeallitasTipus::Lista: {
            const int index = body()->findChild<QComboBox*>(k.control)->currentIndex();
            v = index < 0 ? m_stored.value(k.control) : core::BeallitasKod(k, index);
            // The count of a keep-count item is the text between its first and second blank.
            break;
        }
        case core::BeallitasTipus::Jelolo:
            v = common::LogikaiSzoveg(body()->findChild<QCheckBox*>(k.control)->isChecked());
            break;
        case core::BeallitasTipus::Szin:
            // The colour comes from m_colours and not from the button, so every swatch of the
            // panel must have been through paintSwatch before saving.
            v = QString::number(common::SzinSzam(m_colours.value(body()->findChild<QPushButton*>(k.control))));
            break;
        case core::BeallitasTipus::Szoveg:
            v = m_stored.value(k.control);
            if (auto* e = body()->findChild<QLineEdit*>(k.control)) {
                // An emptied number field is stored as 0, while an empty backup folder stays
                // empty.
                v = e->text().isEmpty() && k.control != u"EditAutMentesHelye"_s ? u"0"_s : e->text();
            } else if (auto* c = body()->findChild<QComboBox*>(k.control); c && c->currentIndex() >= 0) {
                // The same translation that made the shown names turns them back into the stored
                // ones. For a stored printer that is no longer installed the combo has no
                // selection, so v keeps the stored name.
                v = common::NyomtatoNevForditas(c->currentText());
            }
            break;
        }
        values.append({k.section, k.key, v});
    }
    return values;
}

// --- the panels' openings

void TBeallitasFoForm::CegesBeallBtnClick()
{
    if (!panelNyitas(m_ui->CimadatokPanel)) {
        return;
    }
    // The setText calls below fire textChanged on the seat fields. If the check box were still
    // ticked from an earlier opening, mirror would react to each of them with half-loaded data.
    m_loading = true;
    core::CimAdatok a;
    // If the read fails, a stays empty and so do the fields; value(i) below gives an empty text
    // where the address lists are too short.
    dbWork([&] { a = core::CimAdatokOlvasas(database(Database::Company), core::CegAdatOlvas(session().CegID)); });
    m_ui->EditCegNev->setText(a.CEGNEV);
    // An unknown type gives -1 and leaves the combo without a selection. The visibility is then
    // set by an explicit call, since the combo sends no signal when its index stays the same.
    m_ui->ComboTipus->setCurrentIndex(int(core::cegTipusok.indexOf(a.CEGTIPUS)));
    ComboTipusChange();
    m_ui->EditAdoszam->setText(a.CEG_ADOSZAM);
    // The number as it is stored now; CimadatokMentes gets it beside the edited one.
    MentettAdoszam = a.CEG_ADOSZAM;
    m_ui->EditEUAdoszam->setText(a.CEG_EUADOSZAM);
    m_ui->EditAdoazonosito->setText(a.CEG_ADOAZONOSITO);
    m_ui->EditVamazonosito->setText(a.CEG_VAMAZONOSITO);
    m_ui->EditVezeteknev->setText(a.CEG_VEZETEKNEV);
    m_ui->EditKeresztnev->setText(a.CEG_KERESZTNEV);
    const QList<QLineEdit*> seat = seatFields();
    const QList<QLineEdit*> mail = mailFields();
    // Here i counts the address keys and f the line edits. Key 4 is the street type, which has a
    // combo instead, so f falls one behind: key 3 goes to field 3, key 4 to the combo, key 5 to
    // field 4 (the EditCegHsz box). The nine line edits and the combo together cover ten keys.
    for (int i = 0, f = 0; i < core::szekhelyKulcsok().size(); ++i) {
        if (i == 4) {
            m_ui->EditCegKozteruletJelleg->setCurrentIndex(
                m_ui->EditCegKozteruletJelleg->findText(a.szekhely.value(i)));
            m_ui->EditPosKozteruletJelleg->setCurrentIndex(
                m_ui->EditPosKozteruletJelleg->findText(a.levelezesi.value(i)));
            continue;
        }
        seat[f]->setText(a.szekhely.value(i));
        mail[f]->setText(a.levelezesi.value(i));
        ++f;
    }
    m_ui->CBPoscim->setChecked(a.levelezesiAzonos);
    m_ui->EditListaSor1->setText(a.lista1);
    m_ui->EditListaSor2->setText(a.lista2);
    m_loading = false;
    // Applies the check box to the loaded address in one go, copying and disabling the mailing
    // fields if it is ticked.
    CBPoscimClick();
    m_ui->ComboTipus->setFocus();
}

void TBeallitasFoForm::AltBeallBtnClick()
{
    if (!panelNyitas(m_ui->AltBeallPanel)) {
        return;
    }
    loadLists(u"AltBeall"_s);
    m_ui->BPCombo->setFocus();
}

void TBeallitasFoForm::NyitoEgyenlegBtnClick()
{
    if (!panelNyitas(m_ui->NyitoEgyenlegPanel)) {
        return;
    }
    // Emptied first, so that a failed read leaves an empty grid and not the rows of an earlier
    // opening.
    m_nyito.clear();
    dbWork([&] { m_nyito = core::NyitoEgyenlegOlvasas(database(Database::Company)); });
    fillNyitoRacs();
    m_ui->NyitoRacs->setCurrentCell(0, 1);
    m_ui->NyitoRacs->setFocus();
}

void TBeallitasFoForm::KezelesBeallBtnClick()
{
    if (!panelNyitas(m_ui->KezelesPanel)) {
        return;
    }
    m_ui->CBENTERKELL->setChecked(session().EnterNavigacio);
    m_ui->CBENTERNEMKELL->setChecked(!session().EnterNavigacio);
    loadLists(u"Kezeles"_s);
    // loadLists has only stored this text key, so it is shown here.
    m_ui->EditAutMentesHelye->setText(m_stored.value(u"EditAutMentesHelye"_s));
    const bool on = m_ui->ComboAutMentes->currentIndex() != 0;
    m_ui->ComboAutMentesFajlok->setEnabled(on);
    m_ui->EditAutMentesHelye->setEnabled(on);
    (session().EnterNavigacio ? m_ui->CBENTERKELL : m_ui->CBENTERNEMKELL)->setFocus();
}

void TBeallitasFoForm::NyomtBeallBtnClick()
{
    if (!panelNyitas(m_ui->NyomtPanel)) {
        return;
    }
    loadLists(u"Nyomt"_s);
    m_colours.clear();
    paintSwatch(m_ui->CO_listasatir, session().ListaNyomtatasSzin);

    m_ui->BetutipusLista->clear();
    const QStringList fonts = common::BetutipusLista();
    m_ui->BetutipusLista->addItems(fonts);
    // Three steps: the stored font, else Palatino Linotype, else the first font of the list. With
    // an empty list the index stays -1.
    int font = int(fonts.indexOf(m_stored.value(u"BetutipusLista"_s)));
    if (font < 0) {
        font = int(fonts.indexOf(u"Palatino Linotype"_s));
    }
    m_ui->BetutipusLista->setCurrentIndex(font < 0 && !fonts.isEmpty() ? 0 : font);

    m_ui->NyomtatoCombo->clear();
    for (const QString& p : nyomtatoNevek()) {
        m_ui->NyomtatoCombo->addItem(common::NyomtatoNevForditas(p));
    }
    m_ui->NyomtatoCombo->setCurrentIndex(
        m_ui->NyomtatoCombo->findText(common::NyomtatoNevForditas(m_stored.value(u"NyomtatoCombo"_s))));
    // The printer must be selected by now, because fillTrays reads it from the combo, and the tray
    // can be selected only afterwards, because fillTrays clears the tray list. A stored tray that
    // is not found stays unselected, and so userValues writes it back as it was.
    fillTrays();
    m_ui->TalcaCombo->setCurrentIndex(
        m_ui->TalcaCombo->findText(common::NyomtatoNevForditas(m_stored.value(u"TalcaCombo"_s))));
    m_ui->EditListaFelsoMargo->setText(m_stored.value(u"EditListaFelsoMargo"_s));
    m_ui->EditListaAlsoMargo->setText(m_stored.value(u"EditListaAlsoMargo"_s));
    m_ui->NyomtatoCombo->setFocus();
}

void TBeallitasFoForm::fillTrays()
{
    // The trays of the chosen printer (of the default one while none is chosen).
    const QString chosen = m_ui->NyomtatoCombo->currentIndex() < 0
                               ? printing::defaultName
                               : common::NyomtatoNevForditas(m_ui->NyomtatoCombo->currentText());
    QStringList trays = printing::printers().trays(printing::printers().resolve(chosen));
    // Puts the default tray at index 0, where the printer combo's handler falls back to when a
    // tray is missing.
    trays.removeAll(printing::defaultName);
    trays.prepend(printing::defaultName);
    m_ui->TalcaCombo->clear();
    for (const QString& t : trays) {
        m_ui->TalcaCombo->addItem(common::NyomtatoNevForditas(t));
    }
}

void TBeallitasFoForm::SzinBeallBtnClick()
{
    if (!panelNyitas(m_ui->SzinPanel)) {
        return;
    }
    m_colours.clear();
    for (const auto& [name, member] : swatchColours()) {
        if (name != u"CO_listasatir"_s) {
            paintSwatch(body()->findChild<QPushButton*>(name), session().*member);
        }
    }
    m_ui->EditTablazatBetuMeret->setText(QString::number(session().RacsBetumeret));
    m_ui->EditTablazatBetuMeret->setFocus();
}

// --- saving

void TBeallitasFoForm::ActMentesExecute()
{
    // The value being typed (a balance in the grid too) is taken over first.
    saveButton()->setFocus();
    QWidget* panel = currentPanel();
    bool saved = false;
    if (panel == m_ui->CimadatokPanel) {
        saved = CimadatokMentes();
    } else if (panel == m_ui->AltBeallPanel) {
        saved = AltBeallMentes();
    } else if (panel == m_ui->NyitoEgyenlegPanel) {
        saved = NyitoEgyenlegMentes();
    } else if (panel == m_ui->KezelesPanel) {
        saved = KezelesMentes();
    } else if (panel == m_ui->NyomtPanel) {
        saved = NyomtMentes();
    } else if (panel == m_ui->SzinPanel) {
        saved = SzinMentes();
        if (saved) {
            SzinekBeallitasa(this);
        }
    }
    // After a failed save the panel stays open, so the user can correct the input and try again.
    if (saved) {
        PanelMegjelenit(m_ui->FoPanel);
        m_ui->CegesBeallBtn->setFocus();
    }
}

bool TBeallitasFoForm::CimadatokMentes()
{
    core::CimAdatok a;
    a.CEGNEV = m_ui->EditCegNev->text();
    // With no selection the index is -1, and value then gives the second argument.
    a.CEGTIPUS = core::cegTipusok.value(m_ui->ComboTipus->currentIndex(), u"EGYEB"_s);
    a.CEG_ADOSZAM = m_ui->EditAdoszam->text();
    a.CEG_EUADOSZAM = m_ui->EditEUAdoszam->text();
    a.CEG_ADOAZONOSITO = m_ui->EditAdoazonosito->text();
    a.CEG_VAMAZONOSITO = m_ui->EditVamazonosito->text();
    a.CEG_VEZETEKNEV = m_ui->EditVezeteknev->text();
    a.CEG_KERESZTNEV = m_ui->EditKeresztnev->text();
    const QList<QLineEdit*> seat = seatFields();
    const QList<QLineEdit*> mail = mailFields();
    // The same walk as in CegesBeallBtnClick, in reverse: the lists are built in key order, with
    // the street type put in at place 4. Both loops must change together.
    for (int i = 0, f = 0; i < core::szekhelyKulcsok().size(); ++i) {
        if (i == 4) {
            a.szekhely << m_ui->EditCegKozteruletJelleg->currentText();
            a.levelezesi << m_ui->EditPosKozteruletJelleg->currentText();
            continue;
        }
        a.szekhely << seat[f]->text();
        a.levelezesi << mail[f]->text();
        ++f;
    }
    a.levelezesiAzonos = m_ui->CBPoscim->isChecked();
    a.lista1 = m_ui->EditListaSor1->text();
    a.lista2 = m_ui->EditListaSor2->text();
    // An empty optional means success. A failure may come without a text, and then nothing is
    // shown here; the focus moves only when the failure names one of the three number fields.
    const auto failure = core::CimadatokMentes(database(Database::Company), a, MentettAdoszam);
    if (failure) {
        if (!failure->text.isEmpty()) {
            platform::messages().warning(failure->text);
        }
        QLineEdit* field = failure->field == core::CimMezo::Adoszam        ? m_ui->EditAdoszam
                           : failure->field == core::CimMezo::Adoazonosito ? m_ui->EditAdoazonosito
                           : failure->field == core::CimMezo::Vamazonosito ? m_ui->EditVamazonosito
                                                                           : nullptr;
        if (field) {
            field->setFocus();
        }
        return false;
    }
    return true;
}

bool TBeallitasFoForm::AltBeallMentes()
{
    return core::CegBeallitasokIrasa(database(Database::Company), listValues(u"AltBeall"_s));
}

bool TBeallitasFoForm::NyitoEgyenlegMentes()
{
    const core::NyitoMentesResult r = core::NyitoEgyenlegMentes(database(Database::Company), m_nyito);
    if (r.saved) {
        return true;
    }
    // A failed save also returns rows. If their number differs, the grid is rebuilt so that row r
    // matches entry r again; with the same number the cells are left alone. A negative focusRow
    // means that no row is singled out.
    if (r.rows.size() != m_nyito.size()) {
        m_nyito = r.rows;
        fillNyitoRacs();
    } else {
        m_nyito = r.rows;
    }
    if (r.focusRow >= 0) {
        m_ui->NyitoRacs->setCurrentCell(r.focusRow, 1);
    }
    m_ui->NyitoRacs->setFocus();
    return false;
}

bool TBeallitasFoForm::KezelesMentes()
{
    const bool enter = m_ui->CBENTERKELL->isChecked();
    QList<core::FelhasznaloiErtek> values{{u"Beállítások"_s, u"Navigálás"_s, enter ? u"Enter"_s : u"Tab"_s}};
    values += userValues(u"Kezeles"_s);
    if (!core::FelhasznaloiBeallitasokIrasa(values)) {
        return false;
    }
    // The session follows only after the write has succeeded, so a failed save does not change how
    // Enter works in the running program.
    session().EnterNavigacio = enter;
    return true;
}

bool TBeallitasFoForm::NyomtMentes()
{
    const int margins = m_ui->EditListaFelsoMargo->text().toInt() + m_ui->EditListaAlsoMargo->text().toInt();
    // The question comes from a sum of 101 upwards: 60 and 40 pass without it, 60 and 41 do not.
    // Answering no keeps the panel open with nothing written.
    if (margins >= 101
        && !platform::messages().yesNo(u"Figyelmeztetés"_s,
                                       u"A szélsőséges margó beállítás hibás nyomtatáshoz vezethet! Biztos benne, "
                                       u"hogy elmenti a megadott margó beállításokat?"_s)) {
        return false;
    }
    if (!core::FelhasznaloiBeallitasokIrasa(userValues(u"Nyomt"_s))) {
        return false;
    }
    session().ListaNyomtatasSzin = m_colours.value(m_ui->CO_listasatir);
    return true;
}

bool TBeallitasFoForm::SzinMentes()
{
    const int size = m_ui->EditTablazatBetuMeret->text().toInt();
    // Both limits are allowed sizes. An empty field counts as 0 and is refused too.
    if (size < 7 || size > 14) {
        m_ui->EditTablazatBetuMeret->setFocus();
        platform::messages().warning(u"A táblázat betűméretének 7 és 14 között kell lennie!"_s);
        return false;
    }
    if (!core::FelhasznaloiBeallitasokIrasa(userValues(u"Szin"_s))) {
        return false;
    }
    session().RacsBetumeret = size;
    // The colours are not copied from m_colours as in NyomtMentes but loaded into the session by
    // this call, so it belongs after the write. ActMentesExecute then repaints the window.
    common::SzinekBetoltese(session());
    return true;
}

// --- leaving

void TBeallitasFoForm::reject()
{
    // On a setting panel, cancelling goes back one step and drops what was typed, since the next
    // opening loads the values afresh. Only on the main panel does it reach the base class and
    // close the window.
    if (currentPanel() != m_ui->FoPanel) {
        // A colour tried on the panel is undone with the window's own colours.
        SzinekBeallitasa(this);
        PanelMegjelenit(m_ui->FoPanel);
        m_ui->CegesBeallBtn->setFocus();
        return;
    }
    EditorDialog::reject();
}

// --- the address panel's helpers

QList<QLineEdit*> TBeallitasFoForm::seatFields() const
{
    // The order is that of the address keys without the street type, and it must match mailFields
    // place by place: loading, saving and copying the address all pair the fields by index.
    return {m_ui->EditCegOrszag,
            m_ui->EditCegIrsz,
            m_ui->EditCegVaros,
            m_ui->EditCegKozterulet,
            m_ui->EditCegHsz,
            m_ui->EditCegEp,
            m_ui->EditCegLh,
            m_ui->EditCegEm,
            m_ui->EditCegAjto};
}

QList<QLineEdit*> TBeallitasFoForm::mailFields() const
{
    return {m_ui->EditPosOrszag,
            m_ui->EditPosIrsz,
            m_ui->EditPosVaros,
            m_ui->EditPosKozterulet,
            m_ui->EditPosHsz,
            m_ui->EditPosEp,
            m_ui->EditPosLh,
            m_ui->EditPosEm,
            m_ui->EditPosAjto};
}

void TBeallitasFoForm::ComboTipusChange()
{
    // The type at index 2 hides the personal fields; no selection shows them. Hidden fields keep
    // their text, and CimadatokMentes still reads it.
    const bool shown = m_ui->ComboTipus->currentIndex() != 2;
    for (QWidget* w : {static_cast<QWidget*>(m_ui->EditAdoazonosito),
                       static_cast<QWidget*>(m_ui->AdoazonositoLabel),
                       static_cast<QWidget*>(m_ui->EditVezeteknev),
                       static_cast<QWidget*>(m_ui->VezeteknevLabel),
                       static_cast<QWidget*>(m_ui->EditKeresztnev),
                       static_cast<QWidget*>(m_ui->KeresztnevLabel)}) {
        w->setVisible(shown);
    }
}

void TBeallitasFoForm::mirror()
{
    // Called at each change of a seat field, including those made by code, hence the check for
    // loading.
    if (!m_loading) {
        CBPoscimClick();
    }
}

void TBeallitasFoForm::CBPoscimClick()
{
    const bool same = m_ui->CBPoscim->isChecked();
    const QList<QLineEdit*> seat = seatFields();
    const QList<QLineEdit*> mail = mailFields();
    for (int i = 0; i < seat.size(); ++i) {
        if (same) {
            // Writing the mailing fields cannot start a loop, because only the seat fields are
            // connected to mirror. When the box is unticked the copied text stays and becomes
            // editable.
            mail[i]->setText(seat[i]->text());
        }
        mail[i]->setEnabled(!same);
    }
    if (same) {
        m_ui->EditPosKozteruletJelleg->setCurrentIndex(m_ui->EditCegKozteruletJelleg->currentIndex());
    }
    m_ui->EditPosKozteruletJelleg->setEnabled(!same);
}

void TBeallitasFoForm::irszKilepes(QLineEdit* irsz, QLineEdit* varos, QLineEdit* orszag, const QString& remembered)
{
    const QString code = irsz->text().trimmed();
    // A postcode that was merely passed through is not looked up, so a town corrected by hand
    // survives tabbing across the field. Foreign addresses are skipped as well. A found town
    // replaces the one in the field; after a failed or empty lookup the field is unchanged.
    if (code.isEmpty() || code == remembered || !common::BelfoldiOrszag(orszag->text())) {
        return;
    }
    QString town;
    dbWork([&] { town = common::VarosIranyitoszambol(code, database(Database::Company)); });
    if (!town.isEmpty()) {
        varos->setText(town);
    }
}

void TBeallitasFoForm::varosKilepes(QLineEdit* varos, QLineEdit* irsz)
{
    const QString town = varos->text().trimmed();
    // Unlike the lookup in the other direction, this one fills only an empty postcode and does not
    // replace one that was typed.
    if (town.isEmpty() || !irsz->text().trimmed().isEmpty()) {
        return;
    }
    QString code;
    dbWork([&] { code = common::IranyitoszamVarosbol(town, database(Database::Company)); });
    if (!code.isEmpty()) {
        irsz->setText(code);
    }
}

void TBeallitasFoForm::NavFeladasBtnClick()
{
    if (!core::Jogosultsag(u"NAVBEKOTES"_s)) {
        return;
    }
    const auto& bekotes = launchers::navBekotesBeallitas();
    if (!bekotes) {
        return;
    }
    const QString adoszam = m_ui->EditAdoszam->text().trimmed();
    // The trimmed number is written back, so the number checked and passed on is the one the user
    // sees.
    m_ui->EditAdoszam->setText(adoszam);
    const auto& check = core::valosAdoszamEllenorzes();
    if (check && !check(adoszam, false, true, false)) {
        m_ui->EditAdoszam->setFocus();
        platform::messages().warning(u"A NAV Online Számla fiók beállítása előtt adja meg valós adószámát!"_s);
        return;
    }
    // A returned number is taken as the stored one, so MentettAdoszam moves with it and a later
    // save of the panel starts from the right old value. Without a result both stay as they were.
    if (const std::optional<QString> saved = bekotes(adoszam, this)) {
        MentettAdoszam = *saved;
        m_ui->EditAdoszam->setText(*saved);
    }
}

// --- the other panels' helpers

void TBeallitasFoForm::paintSwatch(QPushButton* swatch, const QColor& c)
{
    // m_colours is what saving reads; the style sheet only shows the colour. The session is not
    // touched, so a chosen colour takes effect only after a save.
    m_colours.insert(swatch, c);
    swatch->setStyleSheet(u"background-color: "_s + c.name() + u';');
}

void TBeallitasFoForm::chooseColour(QPushButton* swatch)
{
    QColorDialog dialog(m_colours.value(swatch), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted) {
        paintSwatch(swatch, dialog.currentColor());
    }
}

void TBeallitasFoForm::chooseBackupFolder()
{
    platform::messages().information(
        u"A hely megváltoztatásához a megnyíló ablakban jelölje ki az automatikus mentések új helyét, majd "
        u"kattintson a Megnyitás gombra!"_s);
    // A folder not made yet (the default before the first backup) opens on its nearest parent.
    QString start = m_ui->EditAutMentesHelye->text();
    // Climbs one level at a time: if /home/a/backup/new and /home/a/backup do not exist, the
    // dialog opens in /home/a. The last condition ends the loop at a root, whose path is itself.
    while (!start.isEmpty() && !QDir(start).exists() && QFileInfo(start).path() != start) {
        start = QFileInfo(start).path();
    }
    QFileDialog dialog(this, QString(), QDir(start).exists() ? start : QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The hint above names the button.
    dialog.setLabelText(QFileDialog::Accept, u"Megnyitás"_s);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        QString folder = dialog.selectedFiles().first();
        while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) {
            folder.chop(1);
        }
        m_ui->EditAutMentesHelye->setText(folder);
    }
}

void TBeallitasFoForm::fillNyitoRacs()
{
    // Filling the cells must not pass for editing, or each row would be written back to m_nyito
    // and summed again. The total is worked out once at the end. The table owns its items, so
    // setItem also frees those of an earlier filling.
    m_loading = true;
    QTableWidget* racs = m_ui->NyitoRacs;
    racs->setRowCount(int(m_nyito.size()));
    for (int r = 0; r < m_nyito.size(); ++r) {
        auto* name = new QTableWidgetItem(m_nyito[r].megnevezes);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        racs->setItem(r, 0, name);
        auto* balance = new QTableWidgetItem(common::ForintFormazas(m_nyito[r].bevetel));
        // The cell shows the formatted amount, while UserRole carries the exact one that the
        // delegate and the itemChanged handler work with.
        balance->setData(Qt::UserRole, m_nyito[r].bevetel.toDecimalText());
        balance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        racs->setItem(r, 1, balance);
    }
    m_loading = false;
    calcOsszesen();
}

void TBeallitasFoForm::calcOsszesen()
{
    m_ui->NyitoOsszesenLabel->setText(common::ForintFormazas(core::NyitoEgyenlegOsszeg(m_nyito)));
}

bool TBeallitasFoForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another program or opening a popup menu also moves the focus, but the user
        // has not left the field, so neither starts a lookup nor changes the remembered postcode.
        if (!m_loading && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (event->type() == QEvent::FocusIn) {
                if (watched == m_ui->EditCegIrsz || watched == m_ui->EditPosIrsz) {
                    m_irszBelepeskor = static_cast<QLineEdit*>(watched)->text().trimmed();
                }
            } else if (watched == m_ui->EditCegIrsz) {
                irszKilepes(m_ui->EditCegIrsz, m_ui->EditCegVaros, m_ui->EditCegOrszag, m_irszBelepeskor);
            } else if (watched == m_ui->EditPosIrsz) {
                irszKilepes(m_ui->EditPosIrsz, m_ui->EditPosVaros, m_ui->EditPosOrszag, m_irszBelepeskor);
            } else if (watched == m_ui->EditCegVaros) {
                varosKilepes(m_ui->EditCegVaros, m_ui->EditCegIrsz);
            } else if (watched == m_ui->EditPosVaros) {
                varosKilepes(m_ui->EditPosVaros, m_ui->EditPosIrsz);
            }
        }
    }
    if (watched == m_ui->EditAutMentesHelye) {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        bool key = false;
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            // The folder is picked and not typed: a click or nearly any key opens the chooser, and
            // returning true swallows the key. The keys left out have to go on working for moving
            // between fields, cancelling and saving.
            key = k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Escape && k != Qt::Key_F10
                  && !((k == Qt::Key_Return || k == Qt::Key_Enter) && session().EnterNavigacio);
        }
        if ((click || key) && m_ui->EditAutMentesHelye->isEnabled()) {
            chooseBackupFolder();
            return true;
        }
    }
    if (watched == m_ui->NyitoRacs && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // This is for Enter on the grid while no cell is being edited; during editing the key goes
        // to the editor, and NyitoDelegate makes the same step to the next row.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && session().EnterNavigacio) {
            const int next = qMin(m_ui->NyitoRacs->currentRow() + 1, m_ui->NyitoRacs->rowCount() - 1);
            m_ui->NyitoRacs->setCurrentCell(next, 1);
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

void registerBeallitasok()
{
    launchers::add(launchers::Beallitasok, [](QWidget* parent) {
        // Asked before the form is built, so a refused opening costs nothing. The form lives on
        // the stack and exec returns when it closes, so each opening starts with a new window.
        if (!windowMayOpen(formName)) {
            return;
        }
        TBeallitasFoForm form(parent);
        form.exec();
    });
}
