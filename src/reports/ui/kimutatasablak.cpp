/*
 * Common base of the report list windows: the frame, filter marker, refresh, year choice, printing
 * and Excel export. A refresh goes from Frissites() to the browse controller's open(), whose
 * reload callback is epites(), and from there to the derived GenerateQuery(). Database reads run
 * inside olvasas(), which reports an error and lets sikertelenEpites() empty the window. A list
 * may hold all its rows at once or read them gradually through m_stream; whatever needs the whole
 * list must complete the stream first. keret() has to run before any method that uses the strip,
 * the menus or m_j.
 */
#include "kimutatasablak.h"

#include "connections.h"
#include "hibakezeles.h"
#include "launchers.h"
#include "messages/messages.h"
#include "session.h"
#include "windowgeometry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// Builds nothing of the frame; the derived constructor calls keret() once its own setupUi() has
// run.
KimutatasAblak::KimutatasAblak(
    const QString& formName, const QString& gridName, BrowseRows* rows, const QString& layoutKey, QWidget* parent)
    : RegisterDialog(formName, gridName, rows, layoutKey, parent)
{}

KimutatasAblak::~KimutatasAblak() = default;

// Builds the strip, actions and menus from the given settings and connects the browse controller.
// The settings are kept in m_j, because the click handlers consult them later.
void KimutatasAblak::keret(const Jellemzok& j)
{
    m_j = j;
    if (j.minimumSzelesseg > 0) {
        setMinimumWidth(j.minimumSzelesseg);
    }
    grid()->setWordWrap(false);

    // The top strip: caption, the report's controls, the marker and its link, the sort.
    auto* strip = new QHBoxLayout;
    m_fejlec = new QLabel(j.cim, body());
    m_fejlec->setObjectName(u"FejlecLabel"_s);
    QFont f = m_fejlec->font();
    f.setBold(true);
    m_fejlec->setFont(f);
    strip->addWidget(m_fejlec);
    strip->addSpacing(12);
    // Left empty here; the derived window adds its own controls through felsoSav(), and they
    // appear between the caption and the filter marker.
    m_felsoSav = new QHBoxLayout;
    strip->addLayout(m_felsoSav);
    auto* mark = new QLabel(body());
    mark->setObjectName(u"szurtlistajelzo"_s);
    auto* off = new QLabel(body());
    off->setObjectName(u"labelszureskikapcs"_s);
    strip->addSpacing(12);
    strip->addWidget(mark);
    strip->addWidget(off);
    strip->addStretch(1);
    auto* sorrend = new QLabel(u"Sorrend:"_s, body());
    sorrend->setObjectName(u"SorrendLabel"_s);
    QFont bold = sorrend->font();
    bold.setBold(true);
    sorrend->setFont(bold);
    auto* caption = new QLabel(body());
    caption->setObjectName(u"SorrendFelirat"_s);
    strip->addWidget(sorrend);
    strip->addSpacing(5);
    strip->addWidget(caption);
    // The cast requires the layout of body() to be a QVBoxLayout; index 0 puts the strip above the
    // grid.
    static_cast<QVBoxLayout*>(body()->layout())->insertLayout(0, strip);

    auto act = [this](const QString& name, const QString& text, const QKeySequence& key) {
        return addWindowAction(this, name, text, key);
    };
    QAction* megtekint = nullptr;
    if (j.megtekintes) {
        megtekint = act(u"MegtekintAct"_s, u"Megtekintés"_s, {});
        megtekint->setProperty("keyHint", u"[Enter]"_s);
        connect(megtekint, &QAction::triggered, this, [this] {
            // The action can be triggered on an empty list, so the derived Megtekintes() is called
            // only when there is a current row.
            if (vanSor()) {
                Megtekintes();
            }
        });
    }
    QAction* szures = act(u"SzuresAct"_s, u"Szűrés"_s, Qt::Key_F4);
    QAction* szuresKi = act(u"SzuresKiAct"_s, u"Szűrés kikapcsolása"_s, QKeySequence(Qt::SHIFT | Qt::Key_F4));
    QAction* frissites = act(u"FrissitesAct"_s, u"Frissítés"_s, Qt::Key_F5);
    QAction* nyomtatas = act(u"NyomtatasAct"_s, u"Lista nyomtatása"_s, Qt::Key_F9);
    QAction* excel = act(u"ExcelAct"_s, u"Excelbe ment"_s, QKeySequence(Qt::ALT | Qt::Key_X));
    QAction* bezaras = act(u"BezarasAct"_s, u"Bezárás"_s, Qt::Key_Escape);
    // The action is created even for a report without a filter, but hidden and disabled, so F4
    // does nothing there and action() still finds it by name.
    szures->setVisible(j.szures);
    szures->setEnabled(j.szures);
    szuresKi->setEnabled(j.szures);
    connect(szures, &QAction::triggered, this, &KimutatasAblak::szuresClick);
    connect(szuresKi, &QAction::triggered, this, [this] { SzuresKikapcsolasa(); });
    frissites->setVisible(j.frissites);
    frissites->setEnabled(j.frissites);
    connect(frissites, &QAction::triggered, this, &KimutatasAblak::frissitesClick);
    connect(nyomtatas, &QAction::triggered, this, &KimutatasAblak::nyomtatasClick);
    connect(excel, &QAction::triggered, this, &KimutatasAblak::excelClick);

    QList<QAction*> panel;
    if (megtekint) {
        panel << megtekint;
    }
    panel << szures;
    if (j.frissites) {
        panel << frissites;
    }
    panel << nyomtatas << excel;
    if (j.partner) {
        QAction* partner =
            act(u"PartnerAct"_s, u"Partner adatlapjának megtekintése"_s, QKeySequence(Qt::CTRL | Qt::Key_P));
        partner->setEnabled(bool(launchers::partnerSzerk()));
        connect(partner, &QAction::triggered, this, [this] {
            if (vanSor()) {
                PartnerAdatlap();
            }
        });
    }
    // Both menus exist even when j.egyeb is false, so derived code can add entries without a null
    // check; they can be opened only when it is true. The first, disabled entry serves as a
    // heading.
    m_egyebMenu = new QMenu(this);
    m_egyebMenu->setObjectName(u"EgyebPopup"_s);
    m_egyebMenu->addAction(u"Egyéb funkciók:"_s)->setEnabled(false);
    m_racsMenu = new QMenu(this);
    m_racsMenu->setObjectName(u"GridPopup"_s);
    m_racsMenu->addAction(u"Tételhez kapcsolódó műveletek:"_s)->setEnabled(false);
    if (j.egyeb) {
        QAction* egyeb = act(u"EgyebAct"_s, u"Egyéb"_s, Qt::Key_F12);
        connect(egyeb, &QAction::triggered, this, [this] { m_egyebMenu->popup(QCursor::pos()); });
        panel << egyeb;
        grid()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            // The position arrives in widget coordinates, while popup() expects screen
            // coordinates.
            m_racsMenu->popup(grid()->viewport()->mapToGlobal(p));
        });
    }
    setActions(panel, megtekint, bezaras);

    if (j.rendezes) {
        browse()->setSortCaption(caption);
    } else {
        browse()->setSortable(false);
        sorrend->hide();
        caption->hide();
    }
    if (j.szures) {
        browse()->setFilterMark(mark, off, szuresKi);
    } else {
        mark->hide();
        off->hide();
    }
    if (j.kereses) {
        browse()->setSearchKeys(BrowseController::SearchKeys::Register);
    } else {
        browse()->setSearchKeys(BrowseController::SearchKeys::None);
        // The search field and its label are looked up by object name and used directly, so they
        // must exist under these names.
        findChild<QLineEdit*>(u"KeresoMezo"_s)->hide();
        findChild<QLabel*>(u"KeresesInfoLabel"_s)->hide();
    }
    // Rebuilding goes through this callback, so the controller's own handling in open() surrounds
    // each build.
    browse()->reload = [this] { epites(); };
    // Without a stream the rows are all present already and there is nothing to complete.
    browse()->completeRows = [this] {
        if (m_stream) {
            m_stream->complete();
        }
    };
}

// Opens the partner's data sheet if an editor is registered, an ID was given and the user has the
// right; otherwise it returns silently. With nelkule set, an ID of 0 or less brings a warning
// instead; without it, such an ID is passed on to the editor.
void KimutatasAblak::partnerAdatlapMegnyitas(const int* ugyfelid, bool nelkule)
{
    const auto& editor = launchers::partnerSzerk();
    if (!editor || !ugyfelid || !core::Jogosultsag(QStringLiteral("PARTNER_MEGTEKINT"))) {
        return;
    }
    if (nelkule && *ugyfelid <= 0) {
        platform::messages().warning(QStringLiteral("Ehhez a tételhez nem tartozik partner!"));
        return;
    }
    launchers::PartnerSzerkMezok fields;
    fields.HivoForm = objectName();
    fields.ModositandoID = *ugyfelid;
    editor(fields, this);
}

// Helper for exportOsszesen() overrides: the first pair with the field's name gives a fixed value,
// and a field not in the list gets an empty total.
core::ExportOsszeg KimutatasAblak::exportErtekek(const QString& field,
                                                 const QList<std::pair<QString, QVariant>>& totals)
{
    for (const auto& [name, value] : totals) {
        if (name == field) {
            return {core::ExportOsszeg::Mod::Ertek, value};
        }
    }
    return {core::ExportOsszeg::Mod::Ures, {}};
}

// Adds the year box to the strip, so keret() must have run. The box starts disabled, and its
// enabled state also tells the change handler whether a new index may start a build.
void KimutatasAblak::evValasztas()
{
    auto* evLabel = new QLabel(QStringLiteral("Év kiválasztása:"), body());
    m_evCombo = new QComboBox(body());
    m_evCombo->setObjectName(QStringLiteral("EvCombo"));
    m_evCombo->setEnabled(false);
    felsoSav()->addWidget(evLabel);
    felsoSav()->addWidget(m_evCombo);
    connect(m_evCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (m_evCombo->isEnabled()) {
            Frissites();
        }
    });
    enterNavigacio(m_evCombo);
}

// Fills the box with signals blocked, so no build starts. If the read fails or finds no year, the
// current year is offered alone. The last entry is selected: with 2022, 2023 and 2024 that is
// index 2, the year 2024. The box stays disabled until evesMegjelenites().
void KimutatasAblak::evekBetoltese()
{
    const QSignalBlocker block(m_evCombo);
    m_evCombo->setEnabled(false);
    m_evCombo->clear();
    QList<int> years;
    olvasas([&] { years = reports::EvLista(dataModule().MainConnection()); });
    if (years.isEmpty()) {
        years << QDate::currentDate().year();
    }
    for (int y : years) {
        m_evCombo->addItem(QString::number(y));
    }
    m_evCombo->setCurrentIndex(m_evCombo->count() - 1);
}

// m_listaEv is 0 until the first build; up to then the year in the box counts, afterwards the year
// last taken for a build.
int KimutatasAblak::ev() const
{
    return m_listaEv != 0 ? m_listaEv : m_evCombo->currentText().toInt();
}

// Called from GenerateQuery() to fix the year, so that titles, file names and print data refer to
// the same year as the query.
int KimutatasAblak::epitendoEv()
{
    m_listaEv = m_evCombo->currentText().toInt();
    return m_listaEv;
}

// First display of a yearly list, sorted by month ascending. The optional elotte runs before the
// build, for settings the query depends on. The year box is enabled only after the build, so that
// an index change before that cannot start another one.
void KimutatasAblak::evesMegjelenites(const std::function<void()>& elotte)
{
    m_evCombo->setEnabled(false);
    browse()->RendezesMezo = QStringLiteral("HO");
    browse()->RendezesIrany = QStringLiteral("ASC");
    if (elotte) {
        elotte();
    }
    Frissites();
    m_evCombo->setEnabled(true);
    grid()->setFocus();
}

// Registers a control for which Enter moves the focus on; eventFilter() checks the session setting
// at each key press.
void KimutatasAblak::enterNavigacio(QWidget* control)
{
    m_enterVezerlok << control;
    control->installEventFilter(this);
}

bool KimutatasAblak::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_enterVezerlok.contains(watched) && session().EnterNavigacio) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter on the numeric pad carries KeypadModifier, so that one is masked out; with Ctrl,
        // Shift or Alt the key goes on to the base class. Returning true keeps the control from
        // handling the key too.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return RegisterDialog::eventFilter(watched, event);
}

// The stream must not be null, as it is used at once. Gradual reading can fail after
// GenerateQuery() has returned, outside olvasas(), so its failure gets the same cleanup here.
void KimutatasAblak::setStream(StreamedRowsBase* stream)
{
    m_stream = stream;
    m_stream->failedReading = [this] { sikertelenEpites(); };
}

// Runs a database step and returns whether it succeeded. Only db::DbError is handled; other
// exceptions pass through to the caller. The cleanup has already run when false is returned, so
// callers just skip storing their result.
bool KimutatasAblak::olvasas(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const db::DbError& e) {
        core::ApplicationEvents1Exception(e.text(), &e, session());
        sikertelenEpites();
        return false;
    }
}

// Returns null when no action has this object name.
QAction* KimutatasAblak::action(const QString& name) const
{
    for (QAction* a : actions()) {
        if (a->objectName() == name) {
            return a;
        }
    }
    return nullptr;
}

bool KimutatasAblak::teljesLista() const
{
    return !m_stream || m_stream->done();
}

// Having rows is not enough; one of them must also be current.
bool KimutatasAblak::vanSor() const
{
    return rows()->rowCount() > 0 && browse()->currentRow() >= 0;
}

void KimutatasAblak::szuresJelzes(bool szurt, const QStringList& leiras)
{
    m_szurt = szurt;
    m_leiras = leiras;
    browse()->showFilterMark(szurt, leiras);
}

void KimutatasAblak::fejlecSzoveg(const QString& text)
{
    m_fejlec->setText(text);
}

void KimutatasAblak::epites()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The marker is cleared first, so a report without a filter need not call szuresJelzes(), and
    // a filter switched off leaves no old description.
    szuresJelzes(false, {});
    GenerateQuery();
    // The row to return to may be among those not read yet.
    if (PozicionalandoID != 0 && m_stream) {
        m_stream->complete();
    }
    QApplication::restoreOverrideCursor();
}

void KimutatasAblak::Frissites()
{
    // A report without positioning always passes 0, which means no row to return to.
    browse()->open(m_j.pozicio ? PozicionalandoID : 0);
}

void KimutatasAblak::frissitesClick()
{
    // The current row is remembered before the rebuild replaces the rows; on an empty list the
    // earlier value stays.
    if (m_j.pozicio && vanSor()) {
        PozicionalandoID = browse()->currentId();
    }
    Frissites();
}

void KimutatasAblak::szuresClick()
{
    // When the filter window returns false, the list and its position stay untouched. After an
    // accepted filter the remembered row is dropped, since it may no longer be in the list.
    if (!m_j.szures || !SzuresAblak()) {
        return;
    }
    PozicionalandoID = 0;
    Frissites();
    grid()->setFocus();
}

void KimutatasAblak::SzuresKikapcsolasa()
{
    SzuresTorlese();
    PozicionalandoID = 0;
    Frissites();
}

void KimutatasAblak::nyomtatasClick()
{
    ListaNyomtatas();
}

void KimutatasAblak::ListaNyomtatas()
{
    // The print window is made by a callback, so printList() decides when nyomtatasAblak() takes
    // its data. The list of IDs it offers is not used.
    printList(m_j.jog, m_j.nyomtatoAblak, [this](const QList<int>&) { return nyomtatasAblak(); });
}

// Builds the export table from the visible columns and asks exportOsszesen() for each column's
// total by field name.
core::ExportTabla KimutatasAblak::exportTabla()
{
    const QHeaderView* header = grid()->horizontalHeader();
    core::ExportTabla t = core::ExportTablaRacsbol(rows(), header);
    // The export's columns are the grid's visible ones in their shown order.
    QStringList fields;
    // Walks the header in shown order so that fields matches t.oszlopok by index. With columns A,
    // B, C, where B is hidden and C was dragged to the front, fields is C, A, and the first
    // exported column gets C's total.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int l = header->logicalIndex(visual);
        if (l >= 0 && !header->isSectionHidden(l)) {
            fields << rows()->headerData(l, Qt::Horizontal, FieldNameRole).toString();
        }
    }
    for (int c = 0; c < t.oszlopok.size(); ++c) {
        core::ExportOszlop& o = t.oszlopok[c];
        // Grid titles may be broken into lines; the export needs them on one.
        o.felirat.replace(u'\n', u' ');
        o.osszesen = exportOsszesen(fields.value(c));
    }
    t.hullamjelSzokozre = true;
    t.osszesenSor = true;
    return t;
}

core::ExportOsszeg KimutatasAblak::exportOsszesen(const QString&)
{
    return {};
}

void KimutatasAblak::excelClick()
{
    // The row count is tested again after rowsComplete(), because a failure while reading the
    // remaining rows can empty the list. The order also avoids completing the stream for a user
    // without the right.
    if (rows()->rowCount() == 0 || !core::Jogosultsag(m_j.jog) || !rowsComplete() || rows()->rowCount() == 0) {
        return;
    }
    const core::ExportTabla t = exportTabla();
    // The grid is disabled while saving, so the user cannot work in it meanwhile.
    grid()->setEnabled(false);
    core::ExcelbeMentes(this, t, exportFajlnev(), QString());
    grid()->setEnabled(true);
    if (rows()->rowCount() > 0) {
        // Goes back to the first row in the same column; without a current cell the column is -1,
        // which qMax turns into 0.
        grid()->setCurrentIndex(rows()->index(0, qMax(0, grid()->currentIndex().column())));
    }
    grid()->setFocus();
}

// Reads the remaining rows if the list is streamed and returns whether all are present;
// teljesLista() only asks and reads nothing.
bool KimutatasAblak::rowsComplete()
{
    return !m_stream || m_stream->complete();
}

void KimutatasAblak::done(int result)
{
    // Reading is cancelled before the base class closes the window, so no more rows are fetched
    // for a closing list.
    if (m_stream) {
        m_stream->cancel();
    }
    RegisterDialog::done(result);
}
