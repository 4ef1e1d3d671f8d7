/*
 * Runs the register of titles as a streamed list with filter, editing, deletion, print and export,
 * and lets other windows use it as a picker. Refreshes started here go through Frissites, which
 * has the browse controller open the list; its reload callback, readList, builds the query from
 * the filter conditions and starts the stream, while the total arrives on its own and updates the
 * header. Rows come in gradually, so work that needs the whole list completes the stream first.
 */
#include "jogcimek.h"

#include "common/settings.h"
#include "db/db.h"
#include "excelmentes.h"
#include "jogcimeknyomt.h"
#include "jogcimekszerk.h"
#include "jogcimekszerkrules.h"
#include "jogcimekszures.h"
#include "konyvelesnyilvform.h"
#include "konyvelestetel.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "singleinstance.h"
#include "ui_jogcimek.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using postings::JogcimListaSor;

namespace {
const QString formName = u"JogcimekForm"_s;

// Pairs each column with the getter that reads it from a list row. Other code finds columns by
// field name, but the tie-break below counts on ID being column 0.
TypedRowModel<JogcimListaSor>* makeRows()
{
    using Rows = TypedRowModel<JogcimListaSor>;
    QList<Rows::Column> c = {
        {BrowseColumn::hidden(u"ID"_s), [](const JogcimListaSor& s) { return QVariant(s.ID); }},
        {{u"GYORSKOD"_s, u"Gyorskód"_s, 10}, [](const JogcimListaSor& s) { return QVariant(s.GYORSKOD); }},
        {{u"MEGNEVEZES"_s, u"Megnevezés"_s, 60}, [](const JogcimListaSor& s) { return QVariant(s.MEGNEVEZES); }},
        {{u"CALCBVAGYK"_s, u"Pénzmozgás"_s, 11, true, false, Qt::AlignHCenter | Qt::AlignVCenter},
         [](const JogcimListaSor& s) { return QVariant(s.CALCBVAGYK); }},
        {{u"OSZLOPNEV"_s, u"Stelvarodnik oszlopa"_s, 40},
         [](const JogcimListaSor& s) { return QVariant(s.OSZLOPNEV); }},
        {{u"CALCAFAKULCSNEV"_s, u"ÁFA kulcs neve"_s, 24},
         [](const JogcimListaSor& s) { return QVariant(s.CALCAFAKULCSNEV); }},
        {BrowseColumn::hidden(u"BVAGYK"_s), [](const JogcimListaSor& s) { return QVariant(s.BVAGYK); }},
        {BrowseColumn::hidden(u"OSZLOPID"_s), [](const JogcimListaSor& s) { return QVariant(s.OSZLOPID); }},
        {{u"REJTETT"_s, u"Rejtett"_s, 6, false},
         [](const JogcimListaSor& s) { return QVariant(s.REJTETT ? u"T"_s : QString()); }},
        {BrowseColumn::hidden(u"AFAKOD"_s), [](const JogcimListaSor& s) { return QVariant(s.AFAKOD); }},
    };
    auto* rows = new Rows(
        c, [](const JogcimListaSor& s) { return qint64(s.ID); }, [](const JogcimListaSor& s) { return s.ID; });
    // Rows equal in the sorted column are ordered by column 0, the ID, which gives titles of the
    // same name a fixed order.
    rows->tieBreaks = [](int) { return QList<int>{0}; };
    return rows;
}

// The register's rows as the editor walks them with "Előző" and "Következő".
class GridRows final : public RegisterRows
{
public:
    // Keeps a bare pointer, so the form has to outlive this object; SzerkesztesMeghivasa creates
    // it on the stack for one editor call.
    explicit GridRows(TJogcimekForm* f)
        : m_f(f)
    {}
    std::optional<int> previous() override { return step(-1); }
    std::optional<int> next() override { return step(1); }

private:
    // Moves the register's cursor along with the editor and returns the id it lands on. At either
    // end the cursor stays: from row 0 a step of -1 gives row -1 and the result is nullopt.
    std::optional<int> step(int by)
    {
        BrowseController* b = m_f->browse();
        const int row = b->currentRow() + by;
        // The unchecked cast relies on the grid showing the model that makeRows built.
        const auto* rows = static_cast<const TypedRowModel<JogcimListaSor>*>(m_f->findChild<QTableView*>()->model());
        if (row < 0 || row >= rows->rowCount()) {
            return std::nullopt;
        }
        const int id = rows->idAt(row);
        b->setCurrentId(id);
        return id;
    }
    TJogcimekForm* m_f;
};
} // namespace

TJogcimekForm::TJogcimekForm(postings::JogcimSzuresFeltetelek& feltetelek, QWidget* parent)
    : RegisterDialog(formName, u"wwDBGrid1"_s, makeRows(), u"Jogcimek"_s, parent)
    , m_rows(static_cast<Rows*>(rows()))
    , m_stream(new StreamedRows<JogcimListaSor>(m_rows, postings::jogcimListaSorOlvasas, this))
    , m_ui(std::make_unique<Ui::TJogcimekForm>())
    , m_c(feltetelek)
    , m_sortCaption(new QLabel(this))
    , m_mark(new QLabel(this))
    , m_offLink(new QLabel(this))
    , m_header(nullptr)
    , m_sajatMenu(new QMenu(this))
    , m_egyebMenu(new QMenu(this))
{
    // Creates the actions that the rest of the constructor wires up, so it has to come before
    // them.
    m_ui->setupUi(this);
    setHelpTopic(u"jogcimek.htm"_s);
    m_sortCaption->setObjectName(u"SorrendFelirat"_s);
    m_mark->setObjectName(u"szurtlistajelzo"_s);
    m_offLink->setObjectName(u"labelszureskikapcs"_s);
    auto* top = new QHBoxLayout;
    top->addWidget(m_sortCaption);
    top->addStretch(1);
    top->addWidget(m_mark);
    top->addWidget(m_offLink);
    static_cast<QVBoxLayout*>(body()->layout())->insertLayout(0, top);
    browse()->setSortCaption(m_sortCaption);
    browse()->setFilterMark(m_mark, m_offLink, m_ui->SzuresKiAct);
    browse()->setSearchKeys(BrowseController::SearchKeys::Register);
    browse()->RendezesMezo = u"MEGNEVEZES"_s;
    browse()->RendezesIrany = u"ASC"_s;
    // The controller gets its data through these two callbacks: reload starts the query anew,
    // completeRows fetches what the stream has not delivered yet.
    browse()->reload = [this] { readList(); };
    browse()->completeRows = [this] { m_stream->complete(); };
    m_rows->cellStyle = [this](int row, int, BrowseCellStyle& style) {
        // The current row is left out so that the colour of hidden titles does not cover the
        // cursor.
        if (m_rows->rowAt(row).REJTETT && row != browse()->currentRow()) {
            style.text = Qt::black;
            style.background = session().RejtettSorSzin;
        }
    };

    setActions({m_ui->UjAction,
                m_ui->ModositAct,
                m_ui->MasolasAct,
                m_ui->ToroltAct,
                m_ui->SzuresAct,
                m_ui->NyomtatasAct,
                m_ui->ExcelAct,
                m_ui->EgyebAct,
                m_ui->FrissitAct,
                m_ui->KivalasztAct},
               m_ui->ModositAct,
               m_ui->BezarasAct);
    addAction(m_ui->SzuresKiAct);

    // One submenu object hangs in both popup menus; the form owns it.
    QMenu* hivatkozasok = new QMenu(u"Jogcím hivatkozások áttekintése"_s, this);
    hivatkozasok->addAction(m_ui->KimenoSzamlakAct);
    hivatkozasok->addAction(m_ui->BejovoSzamlakAct);
    hivatkozasok->addAction(m_ui->KonyvelesListaAct);
    m_sajatMenu->addSection(u"Jogcímhez kapcsolódó műveletek:"_s);
    m_sajatMenu->addAction(m_ui->ModositAct);
    m_sajatMenu->addAction(m_ui->MasolasAct);
    m_sajatMenu->addAction(m_ui->ToroltAct);
    m_sajatMenu->addMenu(hivatkozasok);
    m_sajatMenu->addAction(m_ui->ToroltVisszaAct);
    m_egyebMenu->addSection(u"Egyéb funkciók:"_s);
    m_egyebMenu->addMenu(hivatkozasok);
    m_egyebMenu->addAction(m_ui->ToroltVisszaAct);
    // The postings and invoices of a title open their registers preset on its name. The
    // invoice register lives above the postings and is reached through its launcher.
    connect(m_ui->KonyvelesListaAct, &QAction::triggered, this, [this] {
        if (const auto sor = kivalasztott()) {
            const QString name = sor->MEGNEVEZES;
            // The name is captured by value, so the callback does not depend on the list row.
            KonyvelesnyilvMegnyitas(this, [name](postings::PostingCriteria& c) { postings::presetJogcim(c, name); });
        }
    });
    for (const auto& [action, tipus] :
         {std::pair{m_ui->KimenoSzamlakAct, u"K"_s}, std::pair{m_ui->BejovoSzamlakAct, u"B"_s}}) {
        // Decided once, while the form is built: the launcher has to be registered before that for
        // these entries to be usable.
        action->setEnabled(bool(launchers::szamlakJogcimre()));
        connect(action, &QAction::triggered, this, [this, tipus] {
            const auto sor = kivalasztott();
            if (sor && launchers::szamlakJogcimre()) {
                // The type letter forms the name of the right: "K" asks for KSZAMLA_BELEP, "B" for
                // BSZAMLA_BELEP.
                const QString jog = tipus + u"SZAMLA_BELEP"_s;
                if (core::Jogosultsag(jog)) {
                    launchers::szamlakJogcimre()(this, tipus, sor->MEGNEVEZES);
                }
            }
        });
    }

    connect(m_ui->UjAction, &QAction::triggered, this, &TJogcimekForm::UjActionExecute);
    connect(m_ui->ModositAct, &QAction::triggered, this, &TJogcimekForm::ModositActExecute);
    connect(m_ui->MasolasAct, &QAction::triggered, this, &TJogcimekForm::MasolasActExecute);
    connect(m_ui->ToroltAct, &QAction::triggered, this, &TJogcimekForm::ToroltActExecute);
    connect(m_ui->ToroltVisszaAct, &QAction::triggered, this, &TJogcimekForm::ToroltVisszaActExecute);
    connect(m_ui->SzuresAct, &QAction::triggered, this, &TJogcimekForm::SzuresActExecute);
    connect(m_ui->SzuresKiAct, &QAction::triggered, this, &TJogcimekForm::SzuresKiActExecute);
    connect(m_ui->FrissitAct, &QAction::triggered, this, [this] { Frissites(browse()->currentId()); });
    connect(m_ui->ExcelAct, &QAction::triggered, this, &TJogcimekForm::ExcelActExecute);
    connect(m_ui->NyomtatasAct, &QAction::triggered, this, &TJogcimekForm::NyomtatasActExecute);
    connect(m_ui->EgyebAct, &QAction::triggered, this, [this] {
        // The restore entry depends on the current row, so it is brought up to date each time
        // before the menu opens.
        updateHiddenActions();
        m_egyebMenu->popup(QCursor::pos());
    });
    connect(m_ui->KivalasztAct, &QAction::triggered, this, [this] {
        // An empty list offers nothing to choose, so the window stays open.
        if (!uresLista()) {
            accept();
        }
    });
}

// Defined in this file because destroying the unique_ptr in m_ui needs the complete Ui type.
TJogcimekForm::~TJogcimekForm() = default;

bool TJogcimekForm::uresLista() const
{
    return m_rows->rowCount() == 0;
}

// Returns a copy of the row, so callers can go on using it while the list is read again.
std::optional<JogcimListaSor> TJogcimekForm::kivalasztott() const
{
    const int row = browse()->currentRow();
    if (row < 0 || row >= m_rows->rowCount()) {
        return std::nullopt;
    }
    return m_rows->rowAt(row);
}

QList<JogcimListaSor> TJogcimekForm::sorok() const
{
    // Without this, print and export would get only the rows read so far.
    m_stream->complete();
    return m_rows->rowsInOrder();
}

// Prepares the picker mode, reads the list and only then places the cursor and starts a preset
// search, since both need the rows.
void TJogcimekForm::FormShow()
{
    // The width is meant for 96 dpi and scaled to the screen: at 144 dpi it becomes 945 * 144 / 96
    // = 1417 pixels.
    setMinimumWidth(945 * logicalDpiX() / 96);
    m_ui->KivalasztAct->setVisible(pickerMode());
    if (pickerMode()) {
        // In picker mode the controller's modify action becomes the choice, so modifying needs a
        // key of its own.
        m_ui->ModositAct->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
        m_ui->ModositAct->setProperty("keyHint", u"[ Alt+D ]"_s);
        browse()->setModifyAction(m_ui->KivalasztAct);
    }
    // Zero and negative values, such as the -1 from registerJogcimek, both mean that no particular
    // title is wanted.
    Frissites(KivalasztandoID > 0 ? KivalasztandoID : 0);
    QString mezo = KeresoMezoNev;
    if (mezo.isEmpty()) {
        // Applies only when the opener named no search field. A setting that was never stored
        // counts as "1" and selects GYORSKOD.
        mezo = common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Jogcímnél gyorskód preferálása"_s, u"1"_s) == u"1"_s
                   ? u"GYORSKOD"_s
                   : u"MEGNEVEZES"_s;
    }
    const int column = m_rows->fieldColumn(mezo);
    grid()->setFocus();
    if (m_rows->rowCount() > 0) {
        // Without a current row the cursor goes to the first one.
        grid()->setCurrentIndex(m_rows->index(std::max(0, browse()->currentRow()), column));
    }
    if (pickerMode() && !KeresoSzoveg.trimmed().isEmpty()) {
        // Typed as the user would: the first character starts the search in the grid's column.
        const QString text = KeresoSzoveg.trimmed();
        QKeyEvent first(QEvent::KeyPress, 0, Qt::NoModifier, text.left(1));
        QApplication::sendEvent(grid(), &first);
        // For the text "abc" the grid has received a, and b and c go to the search field itself,
        // which is looked up only after that first key.
        auto* box = findChild<QLineEdit*>(u"KeresoMezo"_s);
        for (const QChar ch : text.mid(1)) {
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &k);
        }
    }
}

void TJogcimekForm::GenerateQuery()
{
    Frissites(0);
}

// Reads the list again and stands on the title with this id; 0 asks for no particular title.
void TJogcimekForm::Frissites(int id)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // readList looks at this while open runs. It is reset afterwards, so that a later reload from
    // the controller does not read the whole list for the sake of an old id.
    m_positionId = id;
    browse()->open(id);
    m_positionId = 0;
    showCount();
    // m_leiras is set by readList, so the mark can be brought up to date only after open.
    browse()->showFilterMark(!m_leiras.isEmpty(), m_leiras);
    QApplication::restoreOverrideCursor();
}

void TJogcimekForm::readList()
{
    const common::FilterConditions f = postings::JogcimSzures(m_c);
    m_leiras = f.leiras;
    common::SzuresLeirasLezaras(m_leiras);
    // Stands for a total not yet known, so the count of the previous filter does not remain in the
    // header.
    m_count = -1;
    // The count works on its own copy of the conditions, which a later change of the filter does
    // not reach.
    m_stream->setTotals<int>([c = m_c](const QSqlDatabase& d) { return postings::jogcimDarab(d, c); },
                             [this](const int& n) {
                                 m_count = n;
                                 showCount();
                             });
    m_stream->start(database(Database::Company).connectionName(),
                    u"_Jogcimek"_s,
                    postings::JogcimListaAlap() + f.sqlText()
                        + postings::JogcimListaRendezes(browse()->RendezesMezo, browse()->RendezesIrany),
                    f.values);
    if (m_positionId != 0) {
        m_stream->complete(); // the title to stand on may be among those not read yet
    }
}

void TJogcimekForm::showCount()
{
    // With 12 titles the header reads "Jogcímek (12 db)"; while the total is unknown it is just
    // "Jogcímek".
    setHeaderText(m_count < 0 ? u"Jogcímek"_s : u"Jogcímek ("_s + QString::number(m_count) + u" db)"_s);
}

void TJogcimekForm::done(int result)
{
    // Accepting and rejecting a dialog both end in done, so stopping the stream here covers either
    // way of closing.
    m_stream->cancel();
    RegisterDialog::done(result);
}

// id above 0 edits that title; id 0 creates one, from masolando if that is given. So (12, 0) edits
// title 12 and (0, 12) opens a new title copied from it. The result is the saved title's id, and
// the list is read again only if there is one.
void TJogcimekForm::SzerkesztesMeghivasa(int id, int masolando)
{
    GridRows rows(this);
    // Blocks input to the list while the editor is open; GridRows can still move the cursor, as it
    // does so from code.
    grid()->setEnabled(false);
    const int mentett = JogcimSzerkesztes(this, postings::JogcimekForm, id, id == 0 ? masolando : 0, QString(), &rows);
    grid()->setEnabled(true);
    // Has to follow the enabling, since a disabled widget does not accept the focus.
    grid()->setFocus();
    if (mentett > 0) {
        Frissites(mentett);
    }
}

void TJogcimekForm::ModositActExecute()
{
    // With nothing to modify, the key starts a new title instead.
    if (uresLista()) {
        UjActionExecute();
        return;
    }
    SzerkesztesMeghivasa(browse()->currentId(), 0);
}

void TJogcimekForm::MasolasActExecute()
{
    if (!uresLista()) {
        SzerkesztesMeghivasa(0, browse()->currentId());
    }
}

void TJogcimekForm::ToroltActExecute()
{
    if (uresLista() || !core::Jogosultsag(u"JOGCIMEK_TOROL"_s)) {
        return;
    }
    const auto sor = kivalasztott();
    if (!sor) {
        return;
    }
    // Refused before the question is asked, whatever rights the user has.
    if (sor->ID == 1 || sor->ID == 2) {
        platform::messages().warning(u"A kerekítésre vonatkozó technikai jogcím nem törölhető!"_s);
        return;
    }
    if (!platform::messages().yesNo(u"Törlés ("_s + sor->MEGNEVEZES + u")"_s,
                                    u"Biztos benne, hogy véglegesen törölni szeretné ezt a jogcímet?"_s)) {
        return;
    }
    try {
        // A title that is referred to elsewhere is hidden instead of deleted, and the result tells
        // which of the two happened.
        const auto r = postings::JogcimTorlesVagyRejtes(database(Database::Company), sor->ID);
        if (r == postings::JogcimTorlesEredmeny::Rejtve) {
            platform::messages().warning(
                u"Ez a jogcím véglegesen nem törölhető, mert a rendszerben hivatkozás történik rá!\n"
                "A jogcím státusza rejtettre állítva, így alapesetben nem lesz látható!"_s);
        }
    } catch (const db::DbError&) {
        platform::messages().warning(u"A jogcím törlése nem sikerült! Próbálja újra!"_s);
    }
    // The list is read again after a failure too. The id is still passed, because a title that was
    // merely hidden may remain in the list.
    Frissites(sor->ID);
}

void TJogcimekForm::ToroltVisszaActExecute()
{
    const auto sor = kivalasztott();
    // Restoring needs the same right as deleting, and does nothing on a title that is not hidden.
    if (!sor || !sor->REJTETT || !core::Jogosultsag(u"JOGCIMEK_TOROL"_s)) {
        return;
    }
    dbWork([&] { postings::JogcimRejtettVisszavonas(database(Database::Company), sor->ID); });
    Frissites(sor->ID);
}

void TJogcimekForm::SzuresActExecute()
{
    if (!windowMayOpen(u"JogcimekSzuresForm"_s)) {
        return;
    }
    TJogcimekSzuresForm filter(m_c, this);
    if (filter.exec() == QDialog::Accepted) {
        // No title is asked for, since the former one may not meet the new conditions.
        Frissites(0);
    }
}

void TJogcimekForm::SzuresKiActExecute()
{
    m_c.SzuresTorlese();
    Frissites(0);
}

void TJogcimekForm::ExcelActExecute()
{
    // An export starts only when the stream could be read to its end, so a partial list is not
    // saved.
    if (uresLista() || !m_stream->complete()) {
        return;
    }
    core::ExcelbeMentes(this, JogcimExportTabla(*this), u"Jogcímek listája"_s, u"JOGCIMEKLISTA_NYOMTATAS"_s);
}

void TJogcimekForm::NyomtatasActExecute()
{
    // The list passed to the callback is ignored: the print gets every title under the current
    // filter, with the description of that filter.
    printList(u"JOGCIMEKLISTA_NYOMTATAS"_s, u"JogcimeknyomtForm"_s, [this](const QList<int>&) {
        postings::JogcimNyomtatasAdatok a;
        a.sorok = sorok();
        a.leiras = m_leiras;
        return std::make_unique<TJogcimeknyomtForm>(a, this);
    });
}

void TJogcimekForm::updateHiddenActions()
{
    const auto sor = kivalasztott();
    m_ui->ToroltVisszaAct->setVisible(sor && sor->REJTETT);
}

void TJogcimekForm::contextMenuEvent(QContextMenuEvent* event)
{
    updateHiddenActions();
    m_sajatMenu->popup(event->globalPos());
}

// Takes the grid's own export table and adds a "Rejtett" column with the row colour of hidden
// titles.
core::ExportTabla JogcimExportTabla(const TJogcimekForm& f)
{
    const auto* grid = f.findChild<QTableView*>(u"wwDBGrid1"_s);
    core::ExportTabla t = core::ExportTablaRacsbol(grid->model(), grid->horizontalHeader());
    const QList<JogcimListaSor> sorok = f.sorok();
    // Saved before t.ertek is replaced, because the new function passes the grid's columns on to
    // it.
    const auto ertek = t.ertek;
    // Taken before the column is appended, so it is also the index of the new one: with 5 grid
    // columns, 0 to 4 go to the original getter and 5 answers "Igen" or an empty text.
    const int n = int(t.oszlopok.size());
    t.oszlopok.append(core::ExportOszlop{u"Rejtett"_s});
    t.ertek = [=](int sor, int oszlop) {
        return oszlop < n ? ertek(sor, oszlop) : QVariant(sorok[sor].REJTETT ? u"Igen"_s : QString());
    };
    // Like the getter above, this captures sorok by value, so the table does not depend on the
    // form's rows once it is built.
    t.sorStilus = [=, fill = session().RejtettSorSzin](int sor) {
        return sorok[sor].REJTETT ? core::ExportSorStilus{false, fill} : core::ExportSorStilus{};
    };
    return t;
}

// Opens the register as a modal picker. The result is empty when the right is missing, a window
// may not open or the user cancels; otherwise it is the row under the cursor.
std::optional<JogcimListaSor> JogcimTallozas(QWidget* parent, const JogcimTallozasBeallitas& b)
{
    if (!core::Jogosultsag(u"JOGCIMEK_BELEP"_s) || !windowMayOpen(formName)
        || !windowMayOpen(u"JogcimekSzuresForm"_s)) {
        return std::nullopt;
    }
    postings::JogcimSzuresFeltetelek c;
    c.SzuresTorlese();
    // These come after SzuresTorlese, so that clearing the conditions cannot overwrite them.
    c.statusz = 0;
    c.penzmozgas = b.penzmozgas;
    c.AfaSzazalekSzures = b.AfaSzazalekSzures;
    TJogcimekForm f(c, parent);
    f.KivalasztandoID = std::max(0, b.KivalasztandoID);
    f.KeresoMezoNev = b.KeresoMezoNev;
    f.KeresoSzoveg = b.KeresoSzoveg;
    if (f.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Read while f still exists; the returned row is a copy that outlives the form.
    return f.kivalasztott();
}

void registerJogcimek()
{
    launchers::add(launchers::Jogcimek, [](QWidget* parent) {
        if (!windowMayOpen(formName) || !windowMayOpen(u"JogcimekSzuresForm"_s)) {
            return;
        }
        postings::JogcimSzuresFeltetelek c;
        c.SzuresTorlese();
        c.statusz = 0;
        TJogcimekForm f(c, parent);
        // FormShow turns any value not above 0 into no particular title.
        f.KivalasztandoID = -1;
        f.exec();
    });
    launchers::setJogcimTallozo([](QWidget* parent, const launchers::JogcimTallozasKeres& k) {
        JogcimTallozasBeallitas b;
        b.KivalasztandoID = k.kivalasztandoId;
        b.KeresoMezoNev = k.keresoMezo;
        b.KeresoSzoveg = k.keresoSzoveg;
        // "B" gives 0, "K" gives 1, and any other direction, an empty one included, gives 2.
        b.penzmozgas = k.irany == u"B"_s ? 0 : k.irany == u"K"_s ? 1 : 2;
        const auto sor = JogcimTallozas(parent, b);
        // The launcher hands back a plain id, with 0 for no choice.
        return sor ? sor->ID : 0;
    });
}
