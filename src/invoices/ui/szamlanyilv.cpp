/*
 * Shows the outgoing (K) or incoming (B) invoices in a grid and starts the operations on them; it
 * also serves as a picker that hands one invoice back. The criteria live in the filter window,
 * which the register only points to. GenerateQuery turns them into m_query, and readList streams
 * the rows in while the totals come from a query of their own. Since rows arrive gradually,
 * whatever needs the whole list calls complete() on the stream first. Operations that change data
 * end in Frissites, which runs the query again and can stand on a given invoice.
 */
#include "szamlanyilv.h"

#include "browsemenus.h"
#include "common/amounts.h"
#include "common/settings.h"
#include "excelmentes.h"
#include "kiegyenlit.h"
#include "konyvelesrogzit.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "singleinstance.h"
#include "szamlalistanyomt.h"
#include "szamlaszures.h"
#include "ui_szamlanyilv.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using invoices::SzamlaSor;

namespace {

const QString formName = u"SzamlanyilvForm"_s;
const QString szuresFormName = u"SzamlaSzuresForm"_s;

QVariant m(Money v)
{
    return QVariant::fromValue(v);
}

// The first text of each column is its field name, by which the rest of the code finds it: the
// tie-breaks, the footer sums and the hiding of ELOZMENYSZLA. A renamed field has to be changed
// there too. The direction of the invoices changes just one thing here, the caption of TARTOZAS.
QList<SzamlaRows::Column> columns(bool kimeno)
{
    auto center = Qt::AlignCenter;
    return {
        {BrowseColumn::hidden(u"ID"_s), [](const SzamlaSor& s) { return QVariant(s.id); }},
        {{u"BIZONYLATSZAM"_s, u"Bizonylatszám"_s, 14}, [](const SzamlaSor& s) { return QVariant(s.bizonylatszam); }},
        {{u"UGYFELNEV"_s, u"Partner neve"_s, 29}, [](const SzamlaSor& s) { return QVariant(s.ugyfelnev); }},
        {{u"FIZETESIMOD"_s, u"Fizetési mód"_s, 15}, [](const SzamlaSor& s) { return QVariant(s.fizetesimod); }},
        {{u"KELT"_s, u"Kelt"_s, 12, true, false, center, BrowseFormat::Date},
         [](const SzamlaSor& s) { return QVariant(s.kelt); }},
        {{u"TELJESITES"_s, u"Teljesítés"_s, 12, true, false, center, BrowseFormat::Date},
         [](const SzamlaSor& s) { return QVariant(s.teljesites); }},
        {{u"ESEDEKESSEG"_s, u"Fiz. határidő"_s, 12, true, false, center, BrowseFormat::Date},
         [](const SzamlaSor& s) { return QVariant(s.esedekesseg); }},
        {{u"KIEGYENLITES"_s, u"Kiegyenlítés"_s, 12, true, false, center, BrowseFormat::Date},
         [](const SzamlaSor& s) { return QVariant(s.kiegyenlites); }},
        {{u"AFAESED"_s, u"ÁFA esed."_s, 12, true, false, center, BrowseFormat::Date},
         [](const SzamlaSor& s) { return QVariant(s.afaesed); }},
        {BrowseColumn::forint(u"NETTO"_s, u"Nettó"_s, 12), [](const SzamlaSor& s) { return m(s.netto); }},
        {BrowseColumn::forint(u"AFA"_s, u"ÁFA"_s, 12), [](const SzamlaSor& s) { return m(s.afa); }},
        {BrowseColumn::forint(u"BRUTTO"_s, u"Bruttó"_s, 12), [](const SzamlaSor& s) { return m(s.brutto); }},
        {BrowseColumn::forint(u"TARTOZAS"_s, kimeno ? u"Kintlévőség"_s : u"Tartozás"_s, 12),
         [](const SzamlaSor& s) { return m(s.tartozas); }},
        {{u"MEGJEGYZES"_s, u"Megjegyzés"_s, 50}, [](const SzamlaSor& s) { return QVariant(s.megjegyzes); }},
        {{u"CALCPENZFORGALMIAFAS"_s, u"Pénzforg. elszám."_s, 4, true, true},
         [](const SzamlaSor& s) { return QVariant(s.penzforgalmiafas ? u"Igen"_s : QString()); }},
        {{u"ELOZMENYSZLA"_s, u"Előzmény számla"_s, 14}, [](const SzamlaSor& s) { return QVariant(s.elozmenyszla); }},
        {BrowseColumn::hidden(u"UGYFELID"_s), [](const SzamlaSor& s) { return QVariant(s.ugyfelid); }},
        {BrowseColumn::hidden(u"BUILDNO"_s), [](const SzamlaSor& s) { return QVariant(s.buildno); }},
        {BrowseColumn::hidden(u"FIZMODKOD"_s), [](const SzamlaSor& s) { return QVariant(s.fizmodkod); }},
    };
}

// Builds the row model with its columns and the two ways of getting a row's ID. It is a free
// function because the constructor needs the model for its base class, before any member of the
// form exists.
SzamlaRows* makeRows(bool kimeno)
{
    auto* rows = new SzamlaRows(
        columns(kimeno), [](const SzamlaSor& s) { return qint64(s.id); }, [](const SzamlaSor& s) { return s.id; });
    // After the sort column: the issue date and the number, in the sort's direction.
    rows->tieBreaks = [rows](int column) {
        // Leaves out the column already sorted by. Sorting by UGYFELNEV gives KELT, then
        // BIZONYLATSZAM; sorting by KELT gives BIZONYLATSZAM alone.
        QList<int> t;
        const int kelt = rows->fieldColumn(u"KELT"_s);
        const int szam = rows->fieldColumn(u"BIZONYLATSZAM"_s);
        if (column != kelt) {
            t << kelt;
        }
        if (column != szam) {
            t << szam;
        }
        return t;
    };
    return rows;
}

// The colours are read from the session at each call. Normal leaves the switch and shares the last
// return with any value that has no case; without a default branch the compiler can warn when a
// new state is added.
QColor stateColour(invoices::SzamlaAllapot a)
{
    const Session& s = session();
    switch (a) {
    case invoices::SzamlaAllapot::LejartKintlevoseg:
        return s.SzamlaLejartKintlevosegSzin;
    case invoices::SzamlaAllapot::Kintlevoseg:
        return s.SzamlaKintlevosegSzin;
    case invoices::SzamlaAllapot::Kesedelmes:
        return s.SzamlaKesedelmesFizetoSzin;
    case invoices::SzamlaAllapot::Normal:
        break;
    }
    return s.SzamlaNormalSzin;
}

} // namespace

// SzamlaTipus of the filter window is read in the initializer list, so it must be set before this
// form is constructed. The form keeps the pointer without owning it, and the filter window has to
// outlive it.
TSzamlanyilvForm::TSzamlanyilvForm(TSzamlaSzuresForm* szures, QWidget* parent)
    : RegisterDialog(
        formName, u"wwDBGrid1"_s, makeRows(szures->SzamlaTipus == u"K"_s), szures->SzamlaTipus + u"_Számlák"_s, parent)
    , m_ui(std::make_unique<Ui::TSzamlanyilvForm>())
    , m_szures(szures)
{
    // The cast holds because the model given to the base above was made by makeRows.
    m_rows = static_cast<SzamlaRows*>(rows());
    m_stream = new StreamedRows<SzamlaSor>(m_rows, invoices::szamlaSorOlvasas, this);
    m_ui->setupUi(this);
    setWindowTitle(u"Számlák áttekintése"_s);
    // The width follows the screen's resolution: 1024 pixels at 96 dpi, 1536 at 144 dpi. The
    // height stays 600.
    setMinimumSize(qRound(1024.0 * logicalDpiX() / 96), 600);

    // The sort caption and the filter mark above the grid.
    auto* bar = new QHBoxLayout;
    auto* sorrend = new QLabel(u"Sorrend:"_s, body());
    m_sortCaption = new QLabel(body());
    m_sortCaption->setObjectName(u"SorrendFelirat"_s);
    m_filterMark = new QLabel(body());
    m_filterMark->setObjectName(u"SzurtListaLabel"_s);
    m_filterOff = new QLabel(body());
    m_filterOff->setObjectName(u"SzuresKikapcsolasaLabel"_s);
    bar->addWidget(sorrend);
    bar->addSpacing(5);
    bar->addWidget(m_sortCaption);
    bar->addStretch();
    bar->addWidget(m_filterMark);
    bar->addWidget(m_filterOff);
    if (auto* l = qobject_cast<QBoxLayout*>(body()->layout())) {
        l->insertLayout(0, bar);
    }
    browse()->setSortCaption(m_sortCaption);
    browse()->setFilterMark(m_filterMark, m_filterOff, m_ui->SzuresKiAct);
    browse()->setSearchKeys(BrowseController::SearchKeys::Register);
    // The form's own code does not call readList directly; this hook is the one way to it. It
    // works from m_query, which therefore has to be filled before the browse opens.
    browse()->reload = [this] { readList(); };
    browse()->completeRows = [this] { m_stream->complete(); };

    m_rows->cellStyle = [this](int row, int, BrowseCellStyle& style) {
        // The state is worked out each time a cell is styled, against the current date, so it is
        // not stored with the row.
        style.background = stateColour(invoices::sorAllapot(m_rows->rowAt(row), QDate::currentDate()));
        style.text = Qt::black;
    };

    connect(m_ui->UjAct, &QAction::triggered, this, [this] {
        if (core::Jogosultsag(SzamlaTipus() + u"SZAMLA_UJ"_s)) {
            KiallitMeghiv(0, 0);
        }
    });
    connect(m_ui->ModositAct, &QAction::triggered, this, [this] {
        if (m_rows->rowCount() > 0 && core::Jogosultsag(SzamlaTipus() + u"SZAMLA_MEGTEKINT"_s)) {
            KiallitMeghiv(browse()->currentId(), 0);
        }
    });
    connect(m_ui->MasolasAct, &QAction::triggered, this, [this] {
        if (m_rows->rowCount() > 0 && core::Jogosultsag(SzamlaTipus() + u"SZAMLA_UJ"_s)) {
            KiallitMeghiv(0, browse()->currentId());
        }
    });
    connect(m_ui->TorlesAct, &QAction::triggered, this, &TSzamlanyilvForm::torles);
    connect(m_ui->KiegyenlitesAct, &QAction::triggered, this, &TSzamlanyilvForm::kiegyenlites);
    connect(m_ui->SzuresAct, &QAction::triggered, this, &TSzamlanyilvForm::szures);
    connect(m_ui->SzuresKiAct, &QAction::triggered, this, &TSzamlanyilvForm::szuresKi);
    connect(m_ui->NyomtatasAct, &QAction::triggered, this, &TSzamlanyilvForm::nyomtatas);
    connect(m_ui->ExcelAct, &QAction::triggered, this, &TSzamlanyilvForm::excel);
    connect(m_ui->EgyebAct, &QAction::triggered, this, &TSzamlanyilvForm::egyeb);
    connect(m_ui->PartnerAdatlapAct, &QAction::triggered, this, &TSzamlanyilvForm::partnerAdatlap);
    connect(m_ui->OnlineImportAct, &QAction::triggered, this, &TSzamlanyilvForm::onlineImport);
    connect(m_ui->XlsImportAct, &QAction::triggered, this, [this] { import(launchers::KimenoSzamlaXlsImport); });
    connect(m_ui->FrissitesAct, &QAction::triggered, this, [this] { Frissites(browse()->currentId()); });
    connect(m_ui->KivalasztasAct, &QAction::triggered, this, [this] {
        if (m_rows->rowCount() > 0) {
            accept();
        }
    });
    // A shortcut works only if its action belongs to a widget. These four are not among the
    // actions FormShow gives to setActions, so they are added to the window itself.
    for (QAction* a : {m_ui->SzuresKiAct, m_ui->OnlineImportAct, m_ui->XlsImportAct, m_ui->PartnerAdatlapAct}) {
        addAction(a);
    }
    // The right-click menu of the list: the current invoice's own operations.
    auto* sajat = new QMenu(this);
    sajat->setObjectName(u"SzamlaMenu"_s);
    sajat->addSection(u"Számlához kapcsolódó műveletek:"_s);
    sajat->addAction(m_ui->ModositAct);
    sajat->addAction(m_ui->MasolasAct);
    sajat->addAction(m_ui->TorlesAct);
    sajat->addSeparator();
    // Its own item: a mnemonic on the panel's action would clash with the action's Alt+K.
    QAction* kiegyenlites = sajat->addAction(u"&Kiegyenlítés"_s);
    connect(kiegyenlites, &QAction::triggered, m_ui->KiegyenlitesAct, &QAction::trigger);
    sajat->addSeparator();
    sajat->addAction(m_ui->PartnerAdatlapAct);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal's position is relative to the widget, while popup wants screen coordinates; the
    // cursor's position is already in those.
    connect(grid(), &QWidget::customContextMenuRequested, this, [sajat] { sajat->popup(QCursor::pos()); });
}

TSzamlanyilvForm::~TSzamlanyilvForm() = default;

QString TSzamlanyilvForm::SzamlaTipus() const
{
    return m_szures->SzamlaTipus;
}

// Puts the session's period into the filter as its starting range. The setting decides which date
// it limits: TELJESITES means the fulfilment date, any other value the issue date. The remaining
// criteria are kept, since the current ones are fetched, changed and written back. It does not
// refresh the list, so it belongs before the window is shown.
void TSzamlanyilvForm::InduloElsoalaphelyzet()
{
    invoices::SzamlaSzuresKriteriumok k = m_szures->kriteriumok();
    const QString offered =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Számla szűrés felajánlott dátum"_s, u"TELJESITES"_s);
    if (offered == u"TELJESITES"_s) {
        k.teljesitestol = session().SzamlaIdoszakTol;
        k.teljesitesig = session().SzamlaIdoszakIg;
    } else {
        k.kelttol = session().SzamlaIdoszakTol;
        k.keltig = session().SzamlaIdoszakIg;
    }
    m_szures->setKriteriumok(k);
}

void TSzamlanyilvForm::FormShow()
{
    // KivalasztandoID carries the mode: -1 is plain browsing, 0 is picking with no invoice to
    // stand on, and a positive value is picking that starts on that invoice.
    const bool picker = KivalasztandoID >= 0;
    const bool kimeno = SzamlaTipus() == u"K"_s;
    setHelpTopic(kimeno ? u"szamlaklista.htm"_s : u"bejovo_szamlaklista.htm"_s);
    QList<QAction*> actions{m_ui->UjAct,
                            m_ui->ModositAct,
                            m_ui->MasolasAct,
                            m_ui->TorlesAct,
                            m_ui->KiegyenlitesAct,
                            m_ui->SzuresAct,
                            m_ui->NyomtatasAct,
                            m_ui->ExcelAct,
                            m_ui->EgyebAct};
    // When picking, KivalasztasAct becomes the main action handed to setActions, so opening the
    // invoice gets Alt+D in place of the Enter hint. Refresh is then left out of the listed
    // actions but added to the window, which keeps its shortcut alive.
    if (picker) {
        m_ui->ModositAct->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
        m_ui->ModositAct->setProperty("keyHint", u"[ Alt+D ]"_s);
        actions.prepend(m_ui->KivalasztasAct);
        addAction(m_ui->FrissitesAct);
    } else {
        m_ui->ModositAct->setProperty("keyHint", u"[ Enter ]"_s);
        actions.append(m_ui->FrissitesAct);
    }
    setActions(actions, picker ? m_ui->KivalasztasAct : m_ui->ModositAct, m_ui->BezarasAct);
    m_ui->XlsImportAct->setEnabled(kimeno);
    // The setting that chooses the date for the starting period also names the sort field, so the
    // list is ordered by the date it was limited on.
    browse()->RendezesMezo =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Számla szűrés felajánlott dátum"_s, u"TELJESITES"_s);
    browse()->RendezesIrany = u"ASC"_s;
    browse()->setStartRow(
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Számlák áttekintésénél ugrás az elejére"_s, u"0"_s)
                == u"1"_s
            ? BrowseController::StartRow::First
            : BrowseController::StartRow::Last);
    browse()->setFieldHidden(u"ELOZMENYSZLA"_s, kimeno);
    GenerateQuery();
    // The wanted invoice may not have been read yet, so the rest of the rows are fetched first. If
    // that does not succeed, the position is left as it is.
    if (KivalasztandoID > 0 && m_stream->complete()) {
        browse()->setCurrentId(KivalasztandoID);
    }
    grid()->setFocus();
}

// Reads the criteria anew, so it always follows the filter window's present state. m_query has to
// be replaced before open(), because readList takes both the SQL and its values from it.
// m_frissitesUtaniID tells open() which row to stand on, 0 meaning none in particular.
void TSzamlanyilvForm::GenerateQuery()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const invoices::SzamlaSzuresKriteriumok k = m_szures->kriteriumok();
    m_query = invoices::GenerateQuery(k, QDate::currentDate());
    m_leiras = m_query.leiras;
    common::SzuresLeirasLezaras(m_leiras);
    m_szurt = m_query.szurt;
    browse()->open(m_frissitesUtaniID);
    browse()->showFilterMark(m_szurt, m_leiras);
    updateCaption();
    QApplication::restoreOverrideCursor();
}

// Starts reading the rows and totals of m_query. The old sums are dropped first, so the footer and
// the caption do not show figures of the previous list while the new ones are on their way.
void TSzamlanyilvForm::readList()
{
    m_osszesen = {};
    m_osszesenRead = false;
    footer()->clear();
    // The query is captured by value: a later GenerateQuery may replace m_query without touching
    // the one being summed. The second function receives the result and brings the footer and the
    // caption up to date.
    m_stream->setTotals<invoices::SzamlaOsszesen>(
        [q = m_query](const QSqlDatabase& d) { return invoices::szamlaOsszesites(d, q); },
        [this](const invoices::SzamlaOsszesen& o) {
            m_osszesen = o;
            m_osszesenRead = true;
            CalcOsszesen();
            updateCaption();
        });
    // A list that starts on its last row reads from its end, so the rows in sight come first.
    StreamedRowsBase::Options options;
    options.fromEnd = browse()->startRow() == BrowseController::StartRow::Last;
    const bool descending = browse()->RendezesIrany == u"DESC"_s;
    // Reading from the end needs the opposite order in SQL. With RendezesIrany ASC and a start on
    // the last row, false != true gives DESC; with DESC and the last row, true != true gives ASC.
    // With a start on the first row the direction is unchanged.
    const QString direction = descending != options.fromEnd ? u"DESC"_s : u"ASC"_s;
    m_stream->start(database(Database::Company).connectionName(),
                    u"_Szamlanyilv"_s,
                    m_query.sql + u"\n"_s + invoices::rendezes(browse()->RendezesMezo, direction),
                    m_query.values,
                    options);
    if (m_frissitesUtaniID != 0) {
        m_stream->complete(); // the row to stand on may be among those not read yet
    }
}

// QDialog's accept and reject both end here, so the reading is stopped however the window is
// closed through them. Rows already read stay in the model, where aktualisSor can still find the
// chosen one.
void TSzamlanyilvForm::done(int result)
{
    m_stream->cancel();
    RegisterDialog::done(result);
}

// The number of invoices comes from the totals query and not from the model, whose row count keeps
// growing during the read. Until the totals are in, the caption stands without a number.
void TSzamlanyilvForm::updateCaption()
{
    const bool kimeno = SzamlaTipus() == u"K"_s;
    const QString caption = kimeno ? u"Kimenő számlák áttekintése"_s : u"Bejövő számlák áttekintése"_s;
    setWindowTitle(caption);
    setHeaderText(m_osszesenRead ? caption + u" (%1 számla)"_s.arg(m_osszesen.count) : caption);
}

// Writes the sums of the totals query into the footer, so they cover the whole list even while
// rows are still arriving. The columns are looked up by field name, not by a fixed position.
void TSzamlanyilvForm::CalcOsszesen()
{
    auto text = [](Money v) { return common::OsszegFormazas(0, v) + u" Ft"_s; };
    BrowseFooter* f = footer();
    f->setText(m_rows->fieldColumn(u"NETTO"_s), text(m_osszesen.netto));
    f->setText(m_rows->fieldColumn(u"AFA"_s), text(m_osszesen.afa));
    f->setText(m_rows->fieldColumn(u"BRUTTO"_s), text(m_osszesen.brutto));
    f->setText(m_rows->fieldColumn(u"TARTOZAS"_s), text(m_osszesen.tartozas));
}

// Runs the query again and stands on the invoice positionId; 0 asks for no particular row. The ID
// is held in the member just for this one call, since readList reads the whole list at once when
// it is not 0, and later reloads should go back to gradual reading.
void TSzamlanyilvForm::Frissites(int positionId)
{
    m_frissitesUtaniID = positionId;
    GenerateQuery();
    m_frissitesUtaniID = 0;
}

// Waits for the rows still to be read, so the caller gets more than what happened to be loaded.
// The call may therefore take a while on a long list.
QList<SzamlaSor> TSzamlanyilvForm::sorok()
{
    m_stream->complete();
    return m_rows->rowsInOrder();
}

// Completes the reading before giving out the sums. The reference points to the member that
// readList resets, so a caller that needs the values after a refresh must copy them.
const invoices::SzamlaOsszesen& TSzamlanyilvForm::osszesen()
{
    m_stream->complete();
    return m_osszesen;
}

// Gives a copy of the row, so its ID stays usable after Frissites has reloaded the model. It is
// empty when no row is current, as in an empty list, and callers have to test for that.
std::optional<SzamlaSor> TSzamlanyilvForm::aktualisSor() const
{
    const int r = browse()->currentRow();
    if (r < 0 || r >= m_rows->rowCount()) {
        return std::nullopt;
    }
    return m_rows->rowAt(r);
}

// The two IDs choose the operation: (0, 0) starts a new invoice, (57, 0) opens invoice 57, and (0,
// 57) starts a new one copied from it. The rights are checked by the callers. A positive return
// value is the invoice to stand on after a refresh; otherwise the list is left alone.
void TSzamlanyilvForm::KiallitMeghiv(int editId, int copyId)
{
    const auto& entry = launchers::szamlaRogzit();
    if (!entry) {
        return;
    }
    const int id = entry(editId, copyId, SzamlaTipus(), formName);
    if (KivalasztandoID >= 0) {
        grid()->setFocus();
    }
    if (id > 0) {
        Frissites(id);
    }
}

void TSzamlanyilvForm::torles()
{
    const auto row = aktualisSor();
    if (!row || !core::Jogosultsag(SzamlaTipus() + u"SZAMLA_TOROL"_s)) {
        return;
    }
    if (!platform::messages().yesNo(u"Bizonylatszám (%1)"_s.arg(row->bizonylatszam),
                                    u"Biztos benne, hogy törölni szeretné ezt a számlát?"_s)) {
        return;
    }
    // Starts from the failure value, so that only an answer from SzamlaTorles can turn it into
    // anything else.
    invoices::SzamlaTorlesEredmeny r = invoices::SzamlaTorlesEredmeny::Hiba;
    if (!dbWork([&] { r = invoices::SzamlaTorles(database(Database::Company), row->id); })) {
        return;
    }
    // An invoice with settlements is refused, and the list needs no reload. After Hiba the code
    // goes on to the refresh, so the grid shows what the database holds.
    if (r == invoices::SzamlaTorlesEredmeny::VanKiegyenlites) {
        platform::messages().warning(invoices::SzamlaTorlesKiegyenlitesUzenet);
        return;
    }
    if (r == invoices::SzamlaTorlesEredmeny::Hiba) {
        platform::messages().warning(invoices::SzamlaTorlesHiba);
    }
    Frissites(row->id);
}

void TSzamlanyilvForm::kiegyenlites()
{
    const auto row = aktualisSor();
    if (!row) {
        return;
    }
    TKiegyenlitForm k(this);
    k.KiegyenlitendoSzamlaID = row->id;
    k.exec();
    // The refresh depends on Valtozott and not on how the window was closed, so exec's result is
    // not used.
    if (k.Valtozott) {
        Frissites(row->id);
    }
}

void TSzamlanyilvForm::szures()
{
    // The filter window keeps the accepted criteria itself; nothing is passed over here, as
    // GenerateQuery asks it for them.
    if (m_szures->exec() == QDialog::Accepted) {
        Frissites(0);
    }
    grid()->setFocus();
}

void TSzamlanyilvForm::szuresKi()
{
    m_szures->SzuresTorlese();
    Frissites(0);
}

void TSzamlanyilvForm::nyomtatas()
{
    // The list is put together inside the callback, so the wait for unread rows comes when
    // printList asks for the dialog. The dialog gets its own copy of the rows, totals and filter
    // description.
    printList(SzamlaTipus() + u"SZAMLA_LISTANYOMTATAS"_s, u"SzamlalistanyomtForm"_s, [this](const QList<int>&) {
        invoices::SzamlalistaAdatok a;
        a.tipus = SzamlaTipus();
        a.sorok = sorok();
        a.osszesen = osszesen();
        a.leiras = SzuresLeiras();
        a.szurt = szurt();
        return std::make_unique<TSzamlalistanyomtForm>(a, this);
    });
}

void TSzamlanyilvForm::excel()
{
    // An export of a half-read list would lack rows, so it goes ahead only once everything has
    // been read.
    if (m_rows->rowCount() == 0 || !m_stream->complete()) {
        return;
    }
    // The grid takes no input during the export. A disabled widget loses the focus, which is why
    // it is given back after enabling.
    grid()->setEnabled(false);
    core::ExportTabla tabla = core::ExportTablaRacsbol(m_rows, grid()->horizontalHeader());
    tabla.osszesenSor = true;
    core::ExcelbeMentes(this,
                        tabla,
                        SzamlaTipus() == u"K"_s ? u"Kimenő számlák listája"_s : u"Bejövő számlák listája"_s,
                        SzamlaTipus() + u"SZAMLA_LISTANYOMTATAS"_s);
    grid()->setEnabled(true);
    grid()->setFocus();
}

void TSzamlanyilvForm::egyeb()
{
    QMenu menu(this);
    QAction* header = menu.addAction(u"Egyéb funkciók:"_s);
    header->setEnabled(false);
    // One action serves both directions, so its text is set before each opening of the menu. The
    // XLS import is offered for outgoing invoices only, in line with its enabling in FormShow.
    m_ui->OnlineImportAct->setText(SzamlaTipus() == u"K"_s ? u"Kimenő számlák online importálása"_s
                                                           : u"Bejövő számlák online importálása"_s);
    menu.addAction(m_ui->OnlineImportAct);
    if (SzamlaTipus() == u"K"_s) {
        menu.addAction(m_ui->XlsImportAct);
        menu.addSeparator();
    }
    menu.addAction(m_ui->PartnerAdatlapAct);
    menu.exec(QCursor::pos());
}

void TSzamlanyilvForm::partnerAdatlap()
{
    const auto row = aktualisSor();
    const auto& editor = launchers::partnerSzerk();
    // The rights come last in the condition, so they are not asked about when there is no row or
    // no registered editor.
    if (!row || !editor || !core::Jogosultsag(u"PARTNER_MEGTEKINT"_s)) {
        return;
    }
    launchers::PartnerSzerkMezok f;
    f.HivoForm = formName;
    f.ModositandoID = row->ugyfelid;
    editor(f, this);
}

void TSzamlanyilvForm::onlineImport()
{
    if (KivalasztandoID >= 0) {
        platform::messages().warning(u"Ez a funkció a számla kiválasztás üzemmódban nem elérhető!"_s);
        return;
    }
    const auto& run = launchers::szamlaOnlineImport();
    if (!run || !core::Jogosultsag(SzamlaTipus() + u"SZAMLA_UJ"_s)
        || !core::Jogosultsag(SzamlaTipus() + u"SZAMLA_ONLINEIMPORT"_s)) {
        return;
    }
    // Stays empty both when the setting is absent and when it could not be read, and either way
    // the import stops with the message below.
    QString user;
    dbWork([&] { user = common::CegBeallitasOlvas(database(Database::Company), u"NAVONLINE-USER"_s, QString()); });
    if (user.trimmed().isEmpty()) {
        platform::messages().warning(u"Ez a funkció csak NAV bekötés esetén használható!\nA Beállítások\\Céges "
                                     "címadatok ablak NAV bekötés funkcióján keresztül végezze el az összekötést!"_s);
        return;
    }
    if (!windowMayOpen(u"SzamlaOnlineImportForm"_s)) {
        return;
    }
    // A false result leaves the list and its position untouched.
    if (run(SzamlaTipus(), this)) {
        Frissites(browse()->currentId());
    }
}

// Runs a registered import by its key, and does nothing if none is registered. launchers::run
// gives no result that is used here, so the list is refreshed after each run, keeping the current
// invoice.
void TSzamlanyilvForm::import(const QString& key)
{
    if (KivalasztandoID >= 0) {
        platform::messages().warning(u"Ez a funkció a számla kiválasztás üzemmódban nem elérhető!"_s);
        return;
    }
    if (!launchers::has(key)) {
        return;
    }
    launchers::run(key, this);
    Frissites(browse()->currentId());
}

// Opens the register and returns the chosen invoice, or nothing when browsing, when cancelled or
// when opening is refused. The order matters: the type goes into the filter window before the
// register is built from it, and all criteria are in place before exec shows the list. With init
// the session's period is applied and the filter window may come first; without it the caller's
// preset alone shapes the cleared filter.
std::optional<SzamlaSor> SzamlanyilvMegnyitas(QWidget* parent,
                                              const QString& tipus,
                                              int kivalasztando,
                                              bool init,
                                              const std::function<void(invoices::SzamlaSzuresKriteriumok&)>& preset)
{
    if (!core::Jogosultsag(tipus + u"SZAMLA_BELEP"_s) || !windowMayOpen(formName) || !windowMayOpen(szuresFormName)) {
        return std::nullopt;
    }
    TSzamlaSzuresForm szures(parent);
    szures.SzamlaTipus = tipus;
    if (init) {
        szures.Init();
    }
    szures.SzuresTorlese();
    // Declared after szures, so it is destroyed before it and its pointer to the filter window
    // stays valid throughout.
    TSzamlanyilvForm nyilv(&szures, parent);
    nyilv.KivalasztandoID = kivalasztando;
    if (init) {
        nyilv.InduloElsoalaphelyzet();
    }
    // Applied after the starting period, so where both set the same criterion the caller's value
    // wins.
    if (preset) {
        invoices::SzamlaSzuresKriteriumok k = szures.kriteriumok();
        preset(k);
        szures.setKriteriumok(k);
    }
    if (init
        && common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Kimutatások előtt mindig legyen szűrés"_s, u"0"_s)
               != u"0"_s) {
        // Cancelling the filter here means the register does not open at all.
        if (szures.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
    }
    const bool chosen = nyilv.exec() == QDialog::Accepted;
    if (kivalasztando >= 0 && chosen) {
        // The window is closed but the object still lives, so its current row can be read.
        return nyilv.aktualisSor();
    }
    return std::nullopt;
}

// Makes the register reachable from other modules through launchers. The two menu entries browse
// with -1 and the starting period. The entry by title passes init as false, so no period narrows
// it, and asks for an exact match on the name.
void registerSzamlanyilv()
{
    launchers::add(launchers::KimenoSzamlak, [](QWidget* parent) { SzamlanyilvMegnyitas(parent, u"K"_s, -1, true); });
    launchers::add(launchers::BejovoSzamlak, [](QWidget* parent) { SzamlanyilvMegnyitas(parent, u"B"_s, -1, true); });
    launchers::setSzamlakJogcimre([](QWidget* parent, const QString& tipus, const QString& jogcimNeve) {
        SzamlanyilvMegnyitas(parent, tipus, -1, false, [&](auto& k) {
            k.jogcimneve = jogcimNeve;
            k.jogcimneveMod = common::Pontosan;
        });
    });
    // The picker's entry: it limits the list to invoices whose two settlement flags are false, and
    // narrows by number or partner name only where the request has more than blanks. The answer is
    // the chosen invoice's ID, or 0 if none was chosen.
    launchers::setSzamlaTallozo([](QWidget* parent, const launchers::SzamlaTallozasKeres& keres) {
        const auto row = SzamlanyilvMegnyitas(parent, keres.tipus, keres.kivalasztandoId, false, [&](auto& k) {
            k.kiegyenlitett = false;
            k.keskiegyenlitett = false;
            if (!keres.bizonylatszam.trimmed().isEmpty()) {
                k.bizonylatszam = keres.bizonylatszam;
            }
            if (!keres.ugyfelnev.trimmed().isEmpty()) {
                k.ugyfelnev = keres.ugyfelnev;
            }
        });
        return row ? row->id : 0;
    });
}
