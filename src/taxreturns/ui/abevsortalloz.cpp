/*
 * Lets the user pick a line of the VAT return from a grid and, where the line has any, one of its
 * special cases from a list. GenerateQuery fills m_sorok and the grid's model in the same order,
 * so a grid row is also an index into m_sorok. When the current row changes, sorValtas rebuilds
 * m_esetek and its list, again index for index, with entry 0 standing for no special case. A
 * choice has to pass EllenorzesOk before its ids are stored and the dialog accepts. Typing in the
 * grid starts a search, and registerAbevsorTalloz makes the dialog available through launchers.
 */
#include "abevsortalloz.h"

#include "abevsorok.h"
#include "eafakodok.h"
#include "jogcimbevallas.h"
#include "launchers.h"
#include "messages/messages.h"
#include "session.h"
#include "singleinstance.h"
#include "ui_abevsortalloz.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {
// Shared by the dialog and the windowMayOpen test, so both speak of the same window.
const QString formName = u"AbevsorTallozForm"_s;

// Decides whether a key pressed in the grid starts a search. Upper-casing brings "a" to "A",
// inside the range from "!" to "`", while a space lies just below it and fails. Keys without text,
// such as the arrows, fail on the length.
bool printable(const QString& text)
{
    if (text.size() != 1) {
        return false;
    }
    const QChar c = text.at(0).toUpper();
    if (c.unicode() >= u'!' && c.unicode() <= u'`') {
        return true;
    }
    return QStringLiteral("{|}ÁÉÍÓŐÖÚŰÜ").contains(c) || (c.isLetter());
}
} // namespace

TAbevsorTallozForm::TAbevsorTallozForm(QWidget* parent)
    : BaseDialog(formName, Kind::Resizable, parent)
    , m_ui(std::make_unique<Ui::TAbevsorTallozForm>())
    , m_model(new QStandardItemModel(this))
    , KivalasztAct(new QAction(u"Kiválasztás"_s, this))
    , MegseAct(new QAction(u"Bezárás"_s, this))
    , SzuresKiAct(new QAction(u"Szűrés kikapcsolása"_s, this))
{
    m_ui->setupUi(body());
    setWindowTitle(u"ÁFA bevallás sorai"_s);
    setHelpTopic(u"afabevallassorai.htm"_s);
    KivalasztAct->setObjectName(u"KivalasztAct"_s);
    // Only a hint: the action has no shortcut, and Enter reaches it through eventFilter.
    KivalasztAct->setProperty("keyHint", u"[ Enter ]"_s);
    MegseAct->setObjectName(u"MegseAct"_s);
    MegseAct->setShortcut(QKeySequence(Qt::Key_Escape));
    MegseAct->setProperty("keyHint", u"[ Esc ]"_s);
    SzuresKiAct->setObjectName(u"SzuresKiAct"_s);
    SzuresKiAct->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    // This action has no button, so it must be added to the window for its shortcut to work.
    addAction(SzuresKiAct);
    addPanelStretch();
    addPanelButton(KivalasztAct);
    addPanelButton(MegseAct);
    connect(KivalasztAct, &QAction::triggered, this, &TAbevsorTallozForm::KivalasztActExecute);
    connect(MegseAct, &QAction::triggered, this, &QDialog::reject);
    connect(SzuresKiAct, &QAction::triggered, this, &TAbevsorTallozForm::SzuresKiActExecute);
    connect(m_ui->labelszureskikapcs, &QLabel::linkActivated, this, &TAbevsorTallozForm::SzuresKiActExecute);

    m_model->setHorizontalHeaderLabels({u"Megnevezés"_s});
    m_ui->wwDBGrid1->setModel(m_model);
    m_ui->wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_ui->wwDBGrid1->verticalHeader()->hide();
    // setModel gives the view a new selection model, so this connection has to come after it and
    // be made again if the model is ever replaced.
    connect(m_ui->wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { sorValtas(); });
    connect(m_ui->wwDBGrid1, &QAbstractItemView::doubleClicked, this, &TAbevsorTallozForm::KivalasztActExecute);
    connect(m_ui->AlsorokLista, &QListWidget::itemDoubleClicked, this, [this] {
        // A double click on entry 0 does nothing, whereas Enter in the same list accepts it.
        if (m_ui->AlsorokLista->currentRow() > 0) {
            KivalasztActExecute();
        }
    });
    // textEdited reports only typing by the user. startSearch therefore calls search itself, and
    // clearing the box starts no search.
    connect(m_ui->KeresoMezo, &QLineEdit::textEdited, this, &TAbevsorTallozForm::search);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->wwDBGrid1),
                       static_cast<QWidget*>(m_ui->KeresoMezo),
                       static_cast<QWidget*>(m_ui->AlsorokLista)}) {
        w->installEventFilter(this);
    }
    // The width follows the screen's resolution: 800 at 96 dpi, 1200 at 144 dpi. The height stays
    // at 600.
    setMinimumSize(800 * logicalDpiX() / 96, 600);
}

TAbevsorTallozForm::~TAbevsorTallozForm() = default;

void TAbevsorTallozForm::FormShow()
{
    setSearching(false);
    // The filter works on a copy, so it can be switched off while KulcsSzoveg keeps the key that
    // was asked for.
    SzuroKulcs = KulcsSzoveg;
    if (!mayOpen([this] {
            KulcsNavCaseID =
                KulcsSzoveg == u"0"_s ? taxreturns::AfakulcsNavCaseId(database(Database::Company), AfakulcsID) : 0;
            return QString();
        })) {
        return;
    }
    GenerateQuery();
    position(ValasztottAbevsorIDExtra > 0 ? ValasztottAbevsorIDExtra : ValasztottAbevsorID);
    m_ui->wwDBGrid1->setFocus();
    // position() has already made sorValtas load the cases of the right line. A case that is not
    // among them leaves entry 0 selected.
    if (ValasztottAbevsorIDExtra > 0 && m_esetek.size() > 1) {
        int at = 0;
        for (int i = 0; i < m_esetek.size(); ++i) {
            if (m_esetek[i].id == ValasztottAbevsorID) {
                at = i;
            }
        }
        m_ui->AlsorokLista->setCurrentRow(at);
    }
    // Comes last, because a search moves both the focus and the current row away from the earlier
    // choice.
    if (!KeresoSzoveg.trimmed().isEmpty()) {
        startSearch(KeresoSzoveg);
    }
}

void TAbevsorTallozForm::GenerateQuery()
{
    taxreturns::AbevsorLista lista;
    if (!dbWork([&] {
            lista =
                taxreturns::GenerateQuery(database(Database::Company), {AbevVerzio, SzuroKulcs, KulcsNavCaseID, Irany});
        })) {
        // After a failed query the previous rows stay in place.
        return;
    }
    m_sorok = lista.sorok;
    m_model->removeRows(0, m_model->rowCount());
    const QColor silver(192, 192, 192);
    for (const taxreturns::AbevsorSor& s : m_sorok) {
        auto* item = new QStandardItem(s.CALCMEGNEVEZES);
        item->setData(s.ID, Qt::UserRole);
        item->setToolTip(s.CALCMEGNEVEZES);
        // Such lines remain in the grid, shown in grey, and can still become the current row.
        if (!s.VALASZTHATO) {
            item->setBackground(silver);
            item->setForeground(Qt::black);
        }
        m_model->appendRow(item);
    }
    setWindowTitle(u"ÁFA bevallás sorai ("_s + AbevVerzio.trimmed() + u")"_s);
    // A description of the conditions comes back only when the list is filtered; the marker and
    // the link for switching it off depend on it.
    const bool szurt = !lista.leiras.isEmpty();
    m_ui->szurtlistajelzo->setVisible(szurt);
    m_ui->labelszureskikapcs->setVisible(szurt);
    m_ui->szurtlistajelzo->setToolTip(u"Szűrőfeltételek:\n"_s + lista.leiras.join(u'\n'));
    if (m_model->rowCount() > 0) {
        m_ui->wwDBGrid1->setCurrentIndex(m_model->index(0, 0));
    }
    // Called outright, since an empty result selects no row and the special cases of the old list
    // would otherwise remain.
    sorValtas();
}

int TAbevsorTallozForm::currentRow() const
{
    const QModelIndex i = m_ui->wwDBGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int TAbevsorTallozForm::esetId() const
{
    const int at = m_ui->AlsorokLista->currentRow();
    // Entry 0 and no selection both give 0, meaning no special case.
    return at > 0 && at < m_esetek.size() ? m_esetek[at].id : 0;
}

// An id that is zero, negative or not in the list leaves the current row as it is.
void TAbevsorTallozForm::position(int id)
{
    if (id <= 0) {
        return;
    }
    for (int r = 0; r < m_sorok.size(); ++r) {
        if (m_sorok[r].ID == id) {
            m_ui->wwDBGrid1->setCurrentIndex(m_model->index(r, 0));
            m_ui->wwDBGrid1->scrollTo(m_model->index(r, 0));
            return;
        }
    }
}

void TAbevsorTallozForm::sorValtas()
{
    const int row = currentRow();
    const QColor marked = session().AktualisSorSzin;
    // Without a usable marking colour the rows keep the look GenerateQuery gave them. Otherwise
    // all rows are repainted, as the row just left is not known here.
    if (marked.isValid() && marked != Qt::white) {
        for (int r = 0; r < m_model->rowCount(); ++r) {
            QStandardItem* item = m_model->item(r);
            if (r == row) {
                item->setBackground(marked);
            } else if (!m_sorok[r].VALASZTHATO) {
                item->setBackground(QColor(192, 192, 192));
            } else {
                item->setBackground(QBrush());
            }
        }
    }
    // The list keeps this one entry when there is no current row or the lookup fails.
    m_esetek = {{taxreturns::NincsSpecialisEset, 0}};
    if (row >= 0 && row < m_sorok.size()) {
        AktualisSorID = m_sorok[row].ID;
        dbWork([&] {
            m_esetek = taxreturns::SpecialisEsetek(
                database(Database::Company), AbevVerzio, m_sorok[row], SzuroKulcs, KulcsNavCaseID);
        });
    }
    m_ui->AlsorokLista->clear();
    for (const taxreturns::SpecialisEset& e : m_esetek) {
        m_ui->AlsorokLista->addItem(e.nev);
    }
    m_ui->AlsorokLista->setCurrentRow(0);
}

bool TAbevsorTallozForm::EllenorzesOk()
{
    const int row = currentRow();
    if (row < 0 || row >= m_sorok.size()) {
        // Without a current row the choice is refused silently.
        return false;
    }
    std::optional<taxreturns::Elutasitas> hiba;
    if (!dbWork([&] {
            // The check gets KulcsSzoveg, not SzuroKulcs, so the requested key still counts after
            // the filter has been switched off.
            hiba = taxreturns::EllenorzesOk(
                database(Database::Company), m_sorok[row], esetId(), KulcsSzoveg, KulcsNavCaseID);
        })) {
        return false;
    }
    if (hiba) {
        platform::messages().warning(hiba->text);
        if (hiba->racsFokusz) {
            m_ui->wwDBGrid1->setFocus();
        }
        return false;
    }
    return true;
}

void TAbevsorTallozForm::KivalasztActExecute()
{
    if (!EllenorzesOk()) {
        return;
    }
    // The row is known to be valid because EllenorzesOk has tested it. The ids change only here,
    // so closing without a choice leaves them as they came in.
    const taxreturns::Valasztas v = taxreturns::Kivalasztas(m_sorok[currentRow()], esetId());
    ValasztottAbevsorID = v.ValasztottAbevsorID;
    ValasztottAbevsorIDExtra = v.ValasztottAbevsorIDExtra;
    accept();
}

void TAbevsorTallozForm::SzuresKiActExecute()
{
    // Must be copied first: GenerateQuery makes the first row current, and sorValtas then
    // overwrites AktualisSorID.
    const int id = AktualisSorID;
    SzuroKulcs.clear();
    GenerateQuery();
    position(id);
}

void TAbevsorTallozForm::startSearch(const QString& text)
{
    setSearching(true);
    m_ui->KeresoMezo->setText(text);
    m_ui->KeresoMezo->setFocus();
    // The cursor goes behind the text, so the next key continues the word.
    m_ui->KeresoMezo->setCursorPosition(int(text.trimmed().size()));
    search(text);
}

void TAbevsorTallozForm::search(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return;
    }
    // The line number comes first in the text, so a typed number finds its line.
    int found = -1;
    // A match at the start of a line wins over one further inside: "12" finds the line beginning
    // with 12 even if an earlier line contains it. Without any match the current row stays.
    for (int r = 0; r < m_sorok.size() && found < 0; ++r) {
        if (m_sorok[r].CALCMEGNEVEZES.startsWith(t, Qt::CaseInsensitive)) {
            found = r;
        }
    }
    for (int r = 0; r < m_sorok.size() && found < 0; ++r) {
        if (m_sorok[r].CALCMEGNEVEZES.contains(t, Qt::CaseInsensitive)) {
            found = r;
        }
    }
    if (found >= 0) {
        m_ui->wwDBGrid1->setCurrentIndex(m_model->index(found, 0));
        m_ui->wwDBGrid1->scrollTo(m_model->index(found, 0));
    }
}

void TAbevsorTallozForm::setSearching(bool on)
{
    // While the box has the focus, Esc and Enter belong to it.
    MegseAct->setEnabled(!on);
    m_ui->KeresesInfoLabel->setText(on ? u"(Keresés Megnevezés szerint.)"_s
                                       : u"(A kereséshez csak kezdjen el gépelni!)"_s);
}

bool TAbevsorTallozForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == m_ui->KeresoMezo) {
            // Either key ends the search and returns to the row it found; a second Enter, now in
            // the grid, chooses it. The key is swallowed here, so the dialog does not act on it
            // too.
            if (enter || k->key() == Qt::Key_Escape) {
                m_ui->wwDBGrid1->setFocus();
                return true;
            }
        } else if (watched == m_ui->wwDBGrid1) {
            if (enter) {
                KivalasztActExecute();
                return true;
            }
            // Both keys move by rows and are used up even when the grid is empty.
            if (k->key() == Qt::Key_Home || k->key() == Qt::Key_End) {
                if (m_model->rowCount() > 0) {
                    const int r = k->key() == Qt::Key_Home ? 0 : m_model->rowCount() - 1;
                    m_ui->wwDBGrid1->setCurrentIndex(m_model->index(r, 0));
                }
                return true;
            }
            // Shift and the keypad still count as plain typing; combinations with Ctrl or Alt go
            // on to the normal handling. The key is consumed, so startSearch passes its character
            // on as the first one in the box.
            if ((k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier && k->text() != u"~"_s
                && printable(k->text())) {
                startSearch(k->text());
                return true;
            }
        } else if (watched == m_ui->AlsorokLista && enter) {
            KivalasztActExecute();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_ui->KeresoMezo) {
        // Leaving the box in any way, by mouse as well, ends the search. The row that was found
        // stays current.
        m_ui->KeresoMezo->clear();
        setSearching(false);
    }
    return BaseDialog::eventFilter(watched, event);
}

void TAbevsorTallozForm::closeEvent(QCloseEvent* event)
{
    BaseDialog::closeEvent(event);
}

void registerAbevsorTalloz()
{
    launchers::setAbevsorTallozo(
        [](QWidget* parent, const launchers::AbevsorTallozasKeres& k) -> std::optional<launchers::AbevsorValasztas> {
            // A refusal here and a cancelled dialog both return nullopt, so the caller cannot tell
            // them apart.
            if (!windowMayOpen(formName)) {
                return std::nullopt;
            }
            TAbevsorTallozForm form(parent);
            // The inputs have to be set before exec, because FormShow reads them when the window
            // appears.
            form.AbevVerzio = k.AbevVerzio;
            form.KeresoSzoveg = k.KeresoSzoveg;
            form.KulcsSzoveg = k.KulcsSzoveg;
            form.AfakulcsID = k.AfakulcsID;
            form.Irany = k.Irany;
            form.ValasztottAbevsorID = k.ValasztottAbevsorID;
            form.ValasztottAbevsorIDExtra = k.ValasztottAbevsorIDExtra;
            if (form.exec() != QDialog::Accepted) {
                return std::nullopt;
            }
            return launchers::AbevsorValasztas{form.ValasztottAbevsorID, form.ValasztottAbevsorIDExtra};
        });
    postings::setEAFAAdokod(&taxreturns::GetEAFAAdokod);
}
