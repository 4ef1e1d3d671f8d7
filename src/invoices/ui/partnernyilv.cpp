/*
 * Runs the partner register, both as a window of its own and as a picker that returns one partner.
 * Most commands end in GenerateQuery, which reopens the list through readList under the filter in
 * m_szures and stands on a given partner. The rows arrive as a stream, so operations that need the
 * whole list call m_stream->complete() first and stop if it fails. The total count comes
 * separately and updates the window's header. registerPartnerRegister makes both forms available
 * to the rest of the program through the launchers.
 */
#include "partnernyilv.h"

#include "common/settings.h"
#include "db/db.h"
#include "excelmentes.h"
#include "konyvelesnyilvform.h"
#include "konyvelesszures.h"
#include "launchers.h"
#include "messages/messages.h"
#include "partnerimport.h"
#include "partnernyomt.h"
#include "partnerszerk.h"
#include "partnerszures.h"
#include "rights.h"
#include "session.h"
#include "singleinstance.h"
#include "statuswindow.h"
#include "szamlanyilv.h"
#include "ui_partnernyilv.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using invoices::PartnerSor;

namespace {

const QString formName = u"PartnernyilvForm"_s;

using Rows = TypedRowModel<PartnerSor>;

// Each column pairs its caption and layout with a function that takes the value out of a
// PartnerSor. The type and the hidden mark are worked out from the row. The field names are used
// elsewhere as well: SZLANEV is the starting sort field and the column searched by name.
Rows* partnerRows()
{
    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    QList<Rows::Column> columns{
        {{u"ID"_s, u"Kód"_s, 6, true, false, Qt::AlignRight | Qt::AlignVCenter, BrowseFormat::Integer},
         [](const PartnerSor& p) { return p.id; }},
        {{u"SZLANEV"_s, u"Név"_s, 40}, [](const PartnerSor& p) { return p.szlanev; }},
        {{u"ADOSZAM"_s, u"Adószám"_s, 13}, [](const PartnerSor& p) { return p.adoszam; }},
        {{u"EUADOSZAM"_s, u"EU Adószám"_s, 13}, [](const PartnerSor& p) { return p.euadoszam; }},
        {{u"SZLAORSZAG"_s, u"Ország"_s, 14}, [](const PartnerSor& p) { return p.orszag; }},
        {{u"SZLAIRSZ"_s, u"Irsz."_s, 6, true, false, centred}, [](const PartnerSor& p) { return p.irsz; }},
        {{u"SZLAVAROS"_s, u"Város"_s, 20}, [](const PartnerSor& p) { return p.varos; }},
        {{u"SZLACIM"_s, u"Cím"_s, 35}, [](const PartnerSor& p) { return p.cim; }},
        {{u"CALCTIPUS"_s, u"Típus"_s, 9, true, false, centred},
         [](const PartnerSor& p) { return invoices::PartnerSorTipus(p); }},
        {{u"REJTETT"_s, u"Rejtett"_s, 6, false, false, left},
         [](const PartnerSor& p) { return p.rejtett ? u"T"_s : QString(); }},
    };
    return new Rows(
        columns, [](const PartnerSor& p) { return qint64(p.id); }, [](const PartnerSor& p) { return p.id; });
}

QString adminOnly()
{
    return u"Ez a művelet csak Rendszergazda jogosultsággal érhető el!\nA funkció eléréséhez jelentkezzen be a "
           "programba Rendszergazda fiókkal!"_s;
}

} // namespace

// The model made by partnerRows() goes to the base class and comes back through rows(); its real
// type is known here, which is what makes the static_cast valid. The stream fills this same model.
TPartnernyilvForm::TPartnernyilvForm(invoices::PartnerSzures& szures, QWidget* parent)
    : RegisterDialog(formName, u"PartnerGrid"_s, partnerRows(), u"Partnernyilvantartas"_s, parent)
    , UgyfelQ(static_cast<Rows*>(rows()))
    , m_szures(szures)
    , m_ui(std::make_unique<Ui::TPartnernyilvForm>())
    , m_stream(new StreamedRows<PartnerSor>(UgyfelQ, invoices::partnerSorOlvasas, this))
{
    m_ui->setupUi(this);
    setHelpTopic(u"partnernyilvantartas.htm"_s);
    setMinimumWidth(1024);
    browse()->setSearchKeys(BrowseController::SearchKeys::Register);
    browse()->RendezesMezo = u"SZLANEV"_s;
    // Opening the list only starts the read; completeRows is how the browse controller can ask for
    // the remaining rows when it needs them.
    browse()->reload = [this] { readList(); };
    browse()->completeRows = [this] { m_stream->complete(); };
    // The colour is looked up at each call, so a changed session setting shows at the next
    // repaint.
    UgyfelQ->cellStyle = [this](int row, int, BrowseCellStyle& style) {
        if (UgyfelQ->rowAt(row).rejtett) {
            style.background = session().RejtettSorSzin;
        }
    };

    // Above the grid: the sort caption, and the filter mark with its switch-off link.
    auto* top = new QHBoxLayout;
    auto* sortCaption = new QLabel(body());
    sortCaption->setObjectName(u"SorrendFelirat"_s);
    auto* mark = new QLabel(BrowseController::filteredText, body());
    mark->setObjectName(u"SzurtListaFelirat"_s);
    auto* offLink = new QLabel(u"<a href=\"#\">Szűrés kikapcsolása</a>"_s, body());
    offLink->setObjectName(u"SzuresKikapcsolasaLink"_s);
    top->addWidget(sortCaption);
    top->addStretch(1);
    top->addWidget(mark);
    top->addWidget(offLink);
    if (auto* layout = qobject_cast<QVBoxLayout*>(body()->layout())) {
        layout->insertLayout(0, top);
    }
    browse()->setSortCaption(sortCaption);
    browse()->setFilterMark(mark, offLink, m_ui->SzuresKiAct);

    m_excelMenu = new QMenu(u"Excelbe menteni kívánt oszlopok:"_s, this);
    m_excelMenu->addAction(m_ui->ExcelOszlopokAct);
    m_excelMenu->addAction(m_ui->ExcelMegjegyzesselAct);
    connect(m_ui->ExcelAct, &QAction::triggered, this, [this] { m_excelMenu->popup(QCursor::pos()); });
    connect(m_ui->ExcelOszlopokAct, &QAction::triggered, this, [this] { ExcelExport(false); });
    connect(m_ui->ExcelMegjegyzesselAct, &QAction::triggered, this, [this] { ExcelExport(true); });

    m_torlesMenu = new QMenu(this);
    m_torlesMenu->addAction(m_ui->ToroltAct);
    m_torlesMenu->addAction(m_ui->TomegesTorlesAct);
    m_egyebMenu = new QMenu(u"Egyéb funkciók:"_s, this);
    QMenu* beemeles = m_egyebMenu->addMenu(u"Adatok beemelése Excel-ből"_s);
    for (const auto& [text, mode] :
         {std::pair{u"Új partnerek beemelése"_s, u'U'}, std::pair{u"Meglévő partnerek adatainak frissítése"_s, u'M'}}) {
        QAction* a = beemeles->addAction(text);
        a->setObjectName(mode == u'U' ? u"UjPartnerekBeemeleseAct"_s : u"PartnerekFrissiteseAct"_s);
        // Copied into a plain variable for the lambda, because mode is a structured binding into
        // the loop's temporary list and the action fires long after that list is gone. The
        // variable t below serves the same purpose.
        const QChar m = mode;
        connect(a, &QAction::triggered, this, [this, m] { PartnerImportMeghivas(m); });
    }
    // The partner's invoices and postings, in their registers preset on the partner.
    auto* hivatkozasok = new QMenu(u"Partner hivatkozások áttekintése"_s, this);
    hivatkozasok->setObjectName(u"HivatkozasokMenu"_s);
    for (const auto& [text, tipus] : {std::pair{u"Kimenő számlák"_s, u"K"_s}, std::pair{u"Bejövő számlák"_s, u"B"_s}}) {
        QAction* a = hivatkozasok->addAction(text);
        a->setObjectName(tipus == u"K"_s ? u"KimenoSzamlakAct"_s : u"BejovoSzamlakAct"_s);
        const QString t = tipus;
        connect(a, &QAction::triggered, this, [this, t] { SzamlakMegtekintesePro(t); });
    }
    hivatkozasok->addSeparator();
    QAction* konyvelesek = hivatkozasok->addAction(u"Stelvarodnik"_s);
    konyvelesek->setObjectName(u"KonyvelesListaAct"_s);
    connect(konyvelesek, &QAction::triggered, this, &TPartnernyilvForm::KonyvelesekMegtekintese);
    m_egyebMenu->addMenu(hivatkozasok);
    // The right-click menu of the list: the current partner's own operations.
    auto* sajat = new QMenu(this);
    sajat->setObjectName(u"PartnerMenu"_s);
    sajat->addSection(u"Partnerhez kapcsolódó műveletek:"_s);
    sajat->addAction(m_ui->ModositAct);
    sajat->addAction(m_ui->MasolasAct);
    sajat->addAction(m_ui->TorlesAct);
    // The same submenu hangs in both this menu and the one for other functions. That works because
    // addMenu does not take ownership of a menu passed to it; the form is its parent.
    sajat->addMenu(hivatkozasok);
    sajat->addAction(m_ui->ToroltVisszaAct);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this, [this, sajat] {
        // Needed before the popup, since this menu has no aboutToShow connection of its own to
        // bring the unhide command up to date.
        updateHiddenActions();
        sajat->popup(QCursor::pos());
    });
    QMenu* vissza = m_egyebMenu->addMenu(u"Rejtett állapot visszavonása"_s);
    vissza->setObjectName(u"RejtettVisszaMenu"_s);
    vissza->addAction(m_ui->ToroltVisszaAct);
    vissza->addAction(m_ui->TomegesVisszaAct);
    // The unhide commands exist for a hidden current row only.
    connect(m_egyebMenu, &QMenu::aboutToShow, this, &TPartnernyilvForm::updateHiddenActions);

    // These actions are added to the window itself, so that a shortcut on them works while no menu
    // is open.
    for (QAction* a : {m_ui->ToroltAct,
                       m_ui->TomegesTorlesAct,
                       m_ui->ToroltVisszaAct,
                       m_ui->TomegesVisszaAct,
                       m_ui->SzuresKiAct,
                       m_ui->FrissitAct}) {
        addAction(a);
    }
    connect(m_ui->UjAction, &QAction::triggered, this, &TPartnernyilvForm::UjAction);
    connect(m_ui->ModositAct, &QAction::triggered, this, &TPartnernyilvForm::ModositAct);
    connect(m_ui->MasolasAct, &QAction::triggered, this, &TPartnernyilvForm::MasolasAct);
    connect(m_ui->TorlesAct, &QAction::triggered, this, &TPartnernyilvForm::TorlesAct);
    connect(m_ui->ToroltAct, &QAction::triggered, this, &TPartnernyilvForm::ToroltAct);
    connect(m_ui->TomegesTorlesAct, &QAction::triggered, this, &TPartnernyilvForm::TomegesTorles);
    connect(m_ui->ToroltVisszaAct, &QAction::triggered, this, &TPartnernyilvForm::ToroltVisszaAct);
    connect(m_ui->TomegesVisszaAct, &QAction::triggered, this, &TPartnernyilvForm::TomegesVissza);
    connect(m_ui->SzuresKiAct, &QAction::triggered, this, &TPartnernyilvForm::SzuresKiAct);
    connect(m_ui->SzuresAct, &QAction::triggered, this, &TPartnernyilvForm::SzuresAct);
    connect(m_ui->FrissitAct, &QAction::triggered, this, &TPartnernyilvForm::Frissites);
    connect(m_ui->EgyebAct, &QAction::triggered, this, &TPartnernyilvForm::EgyebAct);
    connect(m_ui->NyomtatasAct, &QAction::triggered, this, &TPartnernyilvForm::NyomtatasAct);
    connect(m_ui->KivalasztasAct, &QAction::triggered, this, [this] {
        if (UgyfelQ->rowCount() == 0) {
            return;
        }
        // The picker's caller reads these two members after exec() returns, so they are set before
        // accept(). With an empty list there is nothing to choose and the window stays open.
        UgyfelQID = browse()->currentId();
        UgyfelQSZLANEV = UgyfelQ->rowAt(browse()->currentRow()).szlanev;
        accept();
    });
}

TPartnernyilvForm::~TPartnernyilvForm() = default;

void TPartnernyilvForm::FormShow()
{
    QList<QAction*> actions{m_ui->UjAction,
                            m_ui->ModositAct,
                            m_ui->MasolasAct,
                            m_ui->TorlesAct,
                            m_ui->SzuresAct,
                            m_ui->SzuresKiAct,
                            m_ui->NyomtatasAct,
                            m_ui->ExcelAct,
                            m_ui->FrissitAct,
                            m_ui->EgyebAct};
    if (pickerMode()) {
        // Enter chooses; the change moves to Alt+D.
        m_ui->ModositAct->setShortcut(QKeySequence(u"Alt+D"_s));
        // An invalid QVariant removes the dynamic property, so no hint for the former key remains
        // on the action.
        m_ui->ModositAct->setProperty("keyHint", QVariant());
        actions.prepend(m_ui->KivalasztasAct);
        setActions(actions, m_ui->KivalasztasAct, m_ui->BezarasAct);
    } else {
        m_ui->KivalasztasAct->setVisible(false);
        setActions(actions, m_ui->ModositAct, m_ui->BezarasAct);
    }
    // The editor is a registered function and may be absent; the commands that depend on it are
    // then disabled. openEditor makes the same test for calls that come another way.
    m_ui->UjAction->setEnabled(static_cast<bool>(launchers::partnerSzerk()));
    m_ui->ModositAct->setEnabled(static_cast<bool>(launchers::partnerSzerk()));
    m_ui->MasolasAct->setEnabled(static_cast<bool>(launchers::partnerSzerk()));
    GenerateQuery(KivalasztandoID > 0 ? KivalasztandoID : 0);
    // The name is searched only when no id was given. The list must be complete first, as a match
    // among rows not yet read would be missed; complete() stands last in the condition so that
    // this wait happens only when there is a name to find.
    if (KivalasztandoID == 0 && !KeresettNev.trimmed().isEmpty() && m_stream->complete()) {
        const int row = UgyfelQ->findPrefix(UgyfelQ->fieldColumn(u"SZLANEV"_s), KeresettNev.trimmed());
        if (row >= 0) {
            browse()->setCurrentId(UgyfelQ->idAt(row));
        }
    }
    grid()->setFocus();
}

void TPartnernyilvForm::GenerateQuery(int positionId)
{
    // The reload function takes no arguments, so the wanted id reaches readList through this
    // member. It is reset right after open(), otherwise a later reload from elsewhere would also
    // wait for the whole list.
    m_positionId = positionId;
    browse()->open(positionId);
    m_positionId = 0;
    const common::FilterConditions f = invoices::PartnerSzuresFeltetel(m_szures);
    // An empty description means that the filter has nothing to report, and the mark and its link
    // are not shown.
    browse()->showFilterMark(!f.leiras.isEmpty(), f.leiras);
    showCount();
}

void TPartnernyilvForm::readList()
{
    // -1 means that the count is not known yet; the header shows no number until the total
    // arrives.
    m_count = -1;
    // The filter is captured by value, so the count belongs to the filter this read started with,
    // even if m_szures changes before it runs. The query uses the connection it is handed.
    m_stream->setTotals<int>([s = m_szures](const QSqlDatabase& d) { return invoices::partnerDarab(d, s); },
                             [this](const int& n) {
                                 m_count = n;
                                 showCount();
                             });
    // The sort field and direction come from the browse controller, so the rows arrive from the
    // database already in the order the grid shows.
    const invoices::PartnerLekerdezes l =
        invoices::partnerLekerdezes(m_szures, false, browse()->RendezesMezo, browse()->RendezesIrany);
    m_stream->start(database(Database::Company).connectionName(), u"_Partnernyilv"_s, l.sql, l.values);
    if (m_positionId != 0) {
        m_stream->complete(); // the partner to stand on may be among those not read yet
    }
}

void TPartnernyilvForm::showCount()
{
    // An empty list still shows its number, "(0 partner)", because only a negative count means
    // unknown.
    setHeaderText(m_count < 0 ? u"Partnernyilvántartás"_s : u"Partnernyilvántartás (%1 partner)"_s.arg(m_count));
}

void TPartnernyilvForm::done(int result)
{
    // Stops a read still under way before the dialog closes, whichever result it closes with.
    m_stream->cancel();
    RegisterDialog::done(result);
}

void TPartnernyilvForm::Frissites()
{
    // Passing the current id keeps the user's place, at the price of reading the whole list, since
    // readList completes the stream whenever it has a partner to stand on.
    GenerateQuery(browse()->currentId());
}

// At most one of the two ids is set: modify for changing that partner, copy for a new one based on
// it, and both 0 for an empty new one.
void TPartnernyilvForm::openEditor(int modify, int copy)
{
    const auto& editor = launchers::partnerSzerk();
    if (!editor) {
        return;
    }
    launchers::PartnerSzerkMezok m;
    m.HivoForm = formName;
    m.ModositandoID = modify;
    m.MasolandoID = copy;
    // Gives the editor access to this list, whose previous() and next() move the current row and
    // return the neighbour's id.
    m.rows = this;
    m.vevoSzures = m_szures.vevo;
    m.szallitoSzures = m_szures.szallito;
    const int saved = editor(m, this);
    // A positive result is the saved partner's id. Otherwise the list is left as it is, without a
    // new read.
    if (saved > 0) {
        grid()->setFocus();
        GenerateQuery(saved);
    }
}

void TPartnernyilvForm::UjAction()
{
    if (core::Jogosultsag(u"PARTNER_UJ"_s)) {
        openEditor(0, 0);
    }
}

void TPartnernyilvForm::ModositAct()
{
    // With no row to change, the command becomes a new entry and asks for that right instead.
    if (UgyfelQ->rowCount() == 0) {
        UjAction();
        return;
    }
    if (core::Jogosultsag(u"PARTNER_MEGTEKINT"_s)) {
        openEditor(browse()->currentId(), 0);
    }
}

void TPartnernyilvForm::MasolasAct()
{
    // Copying creates a partner, so it needs the right for new ones and not the one for viewing.
    if (UgyfelQ->rowCount() > 0 && core::Jogosultsag(u"PARTNER_UJ"_s)) {
        openEditor(0, browse()->currentId());
    }
}

void TPartnernyilvForm::TorlesAct()
{
    // Bulk deletion makes sense from two rows up. Below that the single delete runs without a
    // menu, and it does nothing on an empty list.
    if (UgyfelQ->rowCount() < 2) {
        ToroltAct();
        return;
    }
    m_torlesMenu->popup(QCursor::pos());
}

void TPartnernyilvForm::ToroltAct()
{
    if (UgyfelQ->rowCount() == 0 || !core::Jogosultsag(u"PARTNER_TOROL"_s)) {
        return;
    }
    // Taken once before the question, so the name the user confirms and the id that is deleted
    // belong to the same partner.
    const int id = browse()->currentId();
    const QString name = UgyfelQ->rowAt(browse()->currentRow()).szlanev;
    if (!platform::messages().yesNo(u"Törlés (%1)"_s.arg(name),
                                    u"Biztos benne, hogy véglegesen törölni szeretné ezt a partnert?"_s)) {
        return;
    }
    invoices::PartnerTorlesEredmeny r = invoices::PartnerTorlesEredmeny::Nincs;
    if (!dbWork([&] { r = invoices::PartnerTorles(database(Database::Company), id); })) {
        return;
    }
    // A partner that other records refer to is hidden instead of deleted, and the user is told why
    // it may vanish from the list.
    if (r == invoices::PartnerTorlesEredmeny::Elrejtve) {
        platform::messages().warning(u"Ez a partner véglegesen nem törölhető, mert a rendszerben hivatkozás történik "
                                     "rá!\nA partner státusza rejtettre állítva, így alapesetben nem lesz látható!"_s);
    }
    // Read again after either outcome. A hidden partner can be found again only if the status
    // filter lets hidden ones through.
    GenerateQuery(id);
}

void TPartnernyilvForm::TomegesTorles()
{
    if (!invoices::PartnerAdminisztrator(session().FelhasznaloID)) {
        platform::messages().warning(adminOnly());
        return;
    }
    // Both the number in the question and the ids below come from the rows in memory, so a list
    // read only in part would understate what is to be deleted.
    if (!m_stream->complete()) {
        return;
    }
    const QString caption = u"Tömeges törlés"_s;
    auto& m = platform::messages();
    // The questions are joined with ||, so the first "no" ends the operation and the later ones
    // are not asked.
    if (!m.yesNo(caption,
                 u"Biztos benne, hogy véglegesen törölni szeretné a táblázatban látható %1 partnert?"_s.arg(
                     UgyfelQ->rowCount()))
        || !m.yesNo(caption,
                    u"FONTOS! Ezt a műveletet akkor javasolt elvégezni, ha senki más nincs belépve a "
                    "programba!\nBiztos benne, hogy jelenleg csak és kizárólag Ön használja a rendszert?"_s)
        || !m.yesNo(caption,
                    u"Azok a partnerek, amelyekre nem történt hivatkozás véglegesen törlésre kerülnek! A "
                    "hivatkozással rendelkező partnerek státuszai rejtettre lesznek állítva és nem törlődnek a "
                    "rendszerből!\nBiztos benne, hogy elindítja a tömeges törlés folyamatot?"_s)) {
        return;
    }
    // The filtered list decides what is deleted: partners that the current filter leaves out are
    // not touched.
    QList<int> ids;
    for (const PartnerSor& p : UgyfelQ->rows()) {
        ids.append(p.id);
    }
    // Keeps the register from taking input while the deletion runs; it is enabled again before the
    // result is reported.
    setEnabled(false);
    bool ok = false;
    {
        StatusWindow::Shown progress;
        progress.window().setText(u"Partnerek törlése folyamatban..."_s);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Caught here and not through dbWork, so the cursor and the window are restored first and
        // the user gets advice that fits a bulk deletion.
        try {
            invoices::PartnerTomegesTorles(database(Database::Company), ids);
            ok = true;
        } catch (const db::DbError&) {
            ok = false;
        }
        QApplication::restoreOverrideCursor();
    }
    setEnabled(true);
    if (!ok) {
        m.warning(u"A tömeges törlés művelet nem sikerült!\nPróbálja meg ismét a folyamatot, illetve a Szűrés "
                  "funkció használatával szükség esetén több lépcsőben végezze el a tömeges törlést!"_s);
    } else {
        m.information(u"A tömeges törlés művelet sikeresen befejeződött!"_s);
        // The hidden partners stay in view.
        m_szures.statusz = invoices::PartnerSzures::Mind;
    }
    // Also done after a failure, so the list shows what the database holds now.
    GenerateQuery(0);
}

void TPartnernyilvForm::ToroltVisszaAct()
{
    if (UgyfelQ->rowCount() == 0 || !core::Jogosultsag(u"PARTNER_TOROL"_s)) {
        return;
    }
    const int id = browse()->currentId();
    // The list is read again only on success; a failed call leaves the view unchanged.
    if (dbWork([&] { invoices::PartnerFelfedes(database(Database::Company), {id}); })) {
        GenerateQuery(id);
    }
}

void TPartnernyilvForm::TomegesVissza()
{
    // The ids are collected from the rows in memory, so the rest of the list has to be read before
    // they can stand for everything the filter shows.
    if (UgyfelQ->rowCount() == 0 || !m_stream->complete()) {
        return;
    }
    if (!invoices::PartnerAdminisztrator(session().FelhasznaloID)) {
        platform::messages().warning(adminOnly());
        return;
    }
    if (!platform::messages().yesNo(
            u"Tömeges visszaaktíválás"_s,
            u"Biztos benne, hogy a táblázatban látható összes rejtett partner állapotát aktívra állítja?"_s)) {
        return;
    }
    // Partners that are already active are passed along with the hidden ones; no selection by
    // state is made here.
    QList<int> ids;
    for (const PartnerSor& p : UgyfelQ->rows()) {
        ids.append(p.id);
    }
    try {
        invoices::PartnerFelfedes(database(Database::Company), ids);
        platform::messages().information(u"A tömeges visszaállítás művelet sikeresen befejeződött!"_s);
    } catch (const db::DbError&) {
        platform::messages().warning(u"A tömeges visszaállítás művelet nem sikerült!"_s);
    }
    GenerateQuery(0);
}

void TPartnernyilvForm::SzuresAct()
{
    TPartnerSzuresForm filter(m_szures, this);
    if (filter.exec() == QDialog::Accepted) {
        // The position is given up, because the partner that was current may not match the new
        // filter.
        GenerateQuery(0);
    }
}

void TPartnernyilvForm::SzuresKiAct()
{
    m_szures.SzuresTorlese();
    GenerateQuery(0);
}

void TPartnernyilvForm::ExcelExport(bool megjegyzessel)
{
    if (UgyfelQ->rowCount() == 0 || !m_stream->complete()) {
        return;
    }
    // The notes are read for the export only and not kept in the list.
    QHash<int, QString> notes;
    // The list is queried a second time with the notes included and under the same filter. They
    // are kept by partner id, so the order of this result does not have to match the grid. Line
    // ends are reduced to a single "\n".
    if (megjegyzessel && !dbWork([&] {
            for (const PartnerSor& p : invoices::PartnerNyilvantartas(database(Database::Company), m_szures, true)) {
                notes.insert(p.id, QString(p.megjegyzes).replace(u"\r\n"_s, u"\n"_s));
            }
        })) {
        return;
    }
    core::ExportTabla tabla = core::ExportTablaRacsbol(UgyfelQ, grid()->horizontalHeader());
    // The number of columns taken from the grid, noted before any are added. With 9 of them,
    // indexes 0 to 8 are the grid's, 9 is the hidden mark and 10 the note.
    const int shown = int(tabla.oszlopok.size());
    tabla.oszlopok.append({u"Rejtett"_s});
    if (megjegyzessel) {
        tabla.oszlopok.append({u"Megjegyzés"_s});
    }
    // The original function is kept as a copy because tabla.ertek is replaced next; calling it
    // through tabla inside the new function would recurse without end.
    const auto base = tabla.ertek;
    tabla.ertek = [this, base, shown, notes](int sor, int oszlop) -> QVariant {
        if (oszlop < shown) {
            return base(sor, oszlop);
        }
        const PartnerSor& p = UgyfelQ->rowAt(sor);
        if (oszlop == shown) {
            return p.rejtett ? u"Igen"_s : QString();
        }
        // A partner without an entry in the hash gives an empty text.
        return notes.value(p.id);
    };
    // Gives hidden partners the same background as in the grid. The colour is fixed at this
    // moment, while the grid looks it up again at each call.
    tabla.sorStilus = [this, fill = session().RejtettSorSzin](int sor) {
        return UgyfelQ->rowAt(sor).rejtett ? core::ExportSorStilus{false, fill} : core::ExportSorStilus{};
    };
    core::ExcelbeMentes(this, tabla, u"Partnerek"_s, u"PARTNERLISTA_NYOMTATAS"_s);
}

void TPartnernyilvForm::NyomtatasAct()
{
    // The ids offered by printList are not used: the printout takes all loaded rows in their
    // displayed order, together with the description of the filter.
    printList(u"PARTNERLISTA_NYOMTATAS"_s, u"PartnernyomtForm"_s, [this](const QList<int>&) {
        invoices::PartnerNyomtatasAdatok a;
        a.sorok = UgyfelQ->rowsInOrder();
        a.leiras = invoices::PartnerSzuresFeltetel(m_szures).leiras;
        return std::make_unique<TPartnernyomtForm>(a, this);
    });
}

void TPartnernyilvForm::PartnerImportMeghivas(QChar mode)
{
    if (!core::Jogosultsag(u"PARTNER_XLS_IMPORT"_s) || !windowMayOpen(u"PartnerImportForm"_s)) {
        return;
    }
    TPartnerImportForm import(mode, this);
    // The wizard accepts only after its commit has succeeded, so a cancelled import does not cause
    // a new read.
    if (import.exec() == QDialog::Accepted) {
        GenerateQuery(0);
        grid()->setFocus();
    }
}

void TPartnernyilvForm::updateHiddenActions()
{
    // The row count is tested first, as an empty list has no current row to look up. The bulk
    // command also depends on the current row: with an active partner selected it is not offered,
    // even if hidden ones are in the list.
    const bool hidden = UgyfelQ->rowCount() > 0 && UgyfelQ->rowAt(browse()->currentRow()).rejtett;
    m_ui->ToroltVisszaAct->setVisible(hidden);
    m_ui->TomegesVisszaAct->setVisible(hidden);
    m_ui->ToroltVisszaAct->setEnabled(hidden);
    m_ui->TomegesVisszaAct->setEnabled(hidden);
}

void TPartnernyilvForm::EgyebAct()
{
    updateHiddenActions();
    m_egyebMenu->popup(QCursor::pos());
}

std::optional<int> TPartnernyilvForm::previous()
{
    const int row = browse()->currentRow();
    // Covers both the first row and no current row at all. From row 3 the selection moves to row
    // 2, whose id is returned.
    if (row <= 0) {
        return std::nullopt;
    }
    browse()->setCurrentId(UgyfelQ->idAt(row - 1));
    return UgyfelQ->idAt(row - 1);
}

std::optional<int> TPartnernyilvForm::next()
{
    const int row = browse()->currentRow();
    // The limit is the number of rows loaded so far. With 5 rows, row 4 is the last, since 4 + 1
    // >= 5.
    if (row < 0 || row + 1 >= UgyfelQ->rowCount()) {
        return std::nullopt;
    }
    browse()->setCurrentId(UgyfelQ->idAt(row + 1));
    return UgyfelQ->idAt(row + 1);
}

// Registers two ways in. The plain launcher opens the register for browsing; the picker presets
// customers or suppliers in the filter and returns the chosen partner, or nothing. Both start with
// active partners only.
void registerPartnerRegister()
{
    launchers::add(launchers::Partnerek, [](QWidget* parent) {
        if (!windowMayOpen(formName)) {
            return;
        }
        invoices::PartnerSzures szures;
        szures.statusz = invoices::PartnerSzures::CsakAktiv;
        // exec() blocks until the window closes, so the local filter outlives the form that was
        // given it.
        TPartnernyilvForm form(szures, parent);
        form.exec();
    });
    launchers::setPartnerValaszto(
        [](const launchers::PartnerValasztoMezok& m, QWidget* parent) -> std::optional<launchers::PartnerValasztas> {
            if (!core::Jogosultsag(u"PARTNERNYILV_BELEP"_s) || !windowMayOpen(formName)) {
                return std::nullopt;
            }
            invoices::PartnerSzures szures;
            szures.statusz = invoices::PartnerSzures::CsakAktiv;
            szures.vevo = m.vevo;
            szures.szallito = m.szallito;
            TPartnernyilvForm form(szures, parent);
            // The form's fields have to be set before exec(), because FormShow reads them. A
            // negative id is brought to 0, since FormShow searches by name only when the id is
            // exactly 0.
            form.KivalasztandoID = std::max(0, m.KivalasztandoID);
            form.KeresoSzoveg = m.KeresoSzoveg;
            // A known id takes precedence, so the name is dropped when there is one.
            form.KeresettNev = m.KivalasztandoID > 0 ? QString() : m.KeresettNev;
            // A partner is returned only when the window was accepted and an id was stored by the
            // choose command; closing the window gives no result.
            if (form.exec() != QDialog::Accepted || form.UgyfelQID <= 0) {
                return std::nullopt;
            }
            return launchers::PartnerValasztas{form.UgyfelQID, form.UgyfelQSZLANEV};
        });
}

void TPartnernyilvForm::SzamlakMegtekintesePro(const QString& tipus)
{
    if (UgyfelQ->rowCount() == 0) {
        return;
    }
    // Copied and not referenced, so the values hold even if the list changes while the other
    // register is being opened.
    const invoices::PartnerSor p = UgyfelQ->rowAt(browse()->currentRow());
    SzamlanyilvMegnyitas(this, tipus, -1, false, [&](auto& k) {
        // Both the name and the id are preset: the name fills the filter's text, and the id ties
        // it to this one partner.
        k.ugyfelnev = p.szlanev;
        k.ugyfelnevMod = invoices::TorzsbolMod;
        k.KivalasztottPartnerID = p.id;
    });
}

void TPartnernyilvForm::KonyvelesekMegtekintese()
{
    if (UgyfelQ->rowCount() == 0) {
        return;
    }
    const invoices::PartnerSor p = UgyfelQ->rowAt(browse()->currentRow());
    // The callback presets the criteria with this partner's id and name, the counterpart of what
    // SzamlakMegtekintesePro does for invoices.
    KonyvelesnyilvMegnyitas(this, [&](postings::PostingCriteria& c) { postings::presetPartner(c, p.id, p.szlanev); });
}
