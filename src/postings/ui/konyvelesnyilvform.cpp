/*
 * Shows postings in a grid that fills while its rows are still being read. GenerateQuery turns the
 * criteria into a selection and starts a row stream with the totals beside it; headRead and
 * rowsRead come separately, and both end in placeYearlyRows, which adds the yearly opening and
 * closing rows once their end of the list is settled. Actions on a row check a right first, and
 * those that change the list reopen it with FrissitesUtaniKey naming the row to stand on, or 0 for
 * the default start. Code that needs the whole list has the stream completed first.
 */
#include "konyvelesnyilvform.h"

#include "common/amounts.h"
#include "common/sql.h"
#include "connections.h"
#include "excelmentes.h"
#include "formstyle.h"
#include "hibakezeles.h"
#include "konyveles.h"
#include "konyvelesszuresform.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "settings/settings.h"
#include "singleinstance.h"
#include "statuswindow.h"
#include "ui_konyvelesnyilvform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using postings::PostingRegisterRow;
using postings::RowKind;

namespace {

const QString formName = u"KonyvelesnyilvForm"_s;
const QString beallitasok = u"Beállítások"_s;
const QString nyitoZaroKulcs = u"Könyvelés nyito-zaro mutat"_s;
// A small first batch fills the screen, larger ones follow: 10,300 rows come as 300, 5,000 and
// 5,000.
constexpr int firstBatch = 300;
constexpr int batch = 5000;

// A static inside the function exists from its first use, whatever the order in which other static
// objects are set up. It is shared by all windows and stays empty until setNyomtatas fills it.
TKonyvelesnyilvForm::Nyomtatas& stelvarodnikHook()
{
    static TKonyvelesnyilvForm::Nyomtatas h;
    return h;
}

TKonyvelesnyilvForm::Nyomtatas& listaHook()
{
    static TKonyvelesnyilvForm::Nyomtatas h;
    return h;
}

using Column = PostingRegisterModel::Column;

// The cell's value is taken from the row's money array at the enum's position, so the field name
// and the enum value must be given as a matching pair, such as BEVAFA with Bevafa.
Column moneyColumn(const QString& field, const QString& title, postings::MoneyColumn which)
{
    return {BrowseColumn::forint(field, title, 17),
            [which](const PostingRegisterRow& r) { return QVariant::fromValue(r.money[size_t(which)]); }};
}

// Field names serve as keys: the tie breaks, the footer and the placing of the yearly rows look
// columns up by them, so a renamed field must be changed there too. SORREND is hidden but still
// needed for the tie breaks. An invalid ÁFA date gives an empty cell value.
QList<Column> registerColumns()
{
    using namespace postings;
    const auto centred = Qt::AlignCenter;
    return {
        {{u"ID"_s, u"Iktatószám"_s, 1, true, false, Qt::AlignLeft | Qt::AlignVCenter, BrowseFormat::Integer},
         [](const PostingRegisterRow& r) { return QVariant(r.id); }},
        {{u"DATUM"_s, u"Dátum"_s, 12, true, false, centred, BrowseFormat::Date},
         [](const PostingRegisterRow& r) { return QVariant(r.datum); }},
        {{u"BIZONYLATSZAM"_s, u"Bizonylatszám"_s, 14},
         [](const PostingRegisterRow& r) { return QVariant(r.bizonylatszam); }},
        {{u"UGYFELNEV"_s, u"Partner neve"_s, 31}, [](const PostingRegisterRow& r) { return QVariant(r.ugyfelnev); }},
        {{u"MEGNEVEZES"_s, u"Gazdasági esemény"_s, 35},
         [](const PostingRegisterRow& r) { return QVariant(r.megnevezes); }},
        moneyColumn(u"BEVERT"_s, u"Értékesítés~árbevétele"_s, Bevert),
        moneyColumn(u"BEVEGYEB1"_s, u"Egyéb, adóalapot~érintő bevétel"_s, Bevegyeb1),
        moneyColumn(u"BEVEGYEB2"_s, u"Adóalapot nem~érintő bevétel"_s, Bevegyeb2),
        moneyColumn(u"BEVAFA"_s, u"Fizetendő~ÁFA"_s, Bevafa),
        moneyColumn(u"BEVETEL"_s, u"ÖSSZESEN~BEVÉTEL"_s, Bevetel),
        moneyColumn(u"KIAANYAG"_s, u"Anyag- és~árubeszerzés"_s, Kiaanyag),
        moneyColumn(u"KIASZOLG"_s, u"Közvetített~szolg. értéke"_s, Kiaszolg),
        moneyColumn(u"KIABER"_s, u"Alkalmazottak~bére és közterhei"_s, Kiaber),
        moneyColumn(u"KIAVALLKIV"_s, u"Vállalkozói~kivét"_s, Kiavallkiv),
        moneyColumn(u"KIAEGYEB1"_s, u"Egyéb kiadások~(költség)"_s, Kiaegyeb1),
        moneyColumn(u"KIABERUH"_s, u"Beruházási~költség"_s, Kiaberuh),
        moneyColumn(u"KIAEGYEB2"_s, u"Egyéb kiadások~(nem költség)"_s, Kiaegyeb2),
        moneyColumn(u"KIAAFA"_s, u"Levonható~ÁFA"_s, Kiaafa),
        moneyColumn(u"KIADAS"_s, u"ÖSSZESEN~KIADÁS"_s, Kiadas),
        {{u"MEGJEGYZES"_s, u"Megjegyzés"_s, 50}, [](const PostingRegisterRow& r) { return QVariant(r.megjegyzes); }},
        {{u"AFAESED"_s, u"ÁFA esed."_s, 12, true, false, centred, BrowseFormat::Date},
         [](const PostingRegisterRow& r) { return r.afaesed.isValid() ? QVariant(r.afaesed) : QVariant(); }},
        {BrowseColumn::hidden(u"UGYFELID"_s), [](const PostingRegisterRow& r) { return QVariant(r.ugyfelid); }},
        {BrowseColumn::hidden(u"PVAGYB"_s), [](const PostingRegisterRow& r) { return QVariant(QString(r.pvagyb)); }},
        {BrowseColumn::hidden(u"BVAGYK"_s), [](const PostingRegisterRow& r) { return QVariant(QString(r.bvagyk)); }},
        {BrowseColumn::hidden(u"BUILDNO"_s), [](const PostingRegisterRow& r) { return QVariant(r.buildno); }},
        {BrowseColumn::hidden(u"TIPUS"_s), [](const PostingRegisterRow& r) { return QVariant(QString(r.tipus)); }},
        {BrowseColumn::hidden(u"SORREND"_s), [](const PostingRegisterRow& r) { return QVariant(r.sorrend); }},
    };
}

PostingRegisterModel* registerModel()
{
    auto* m = new PostingRegisterModel(
        registerColumns(),
        [](const PostingRegisterRow& r) { return postings::rowKey(r); },
        [](const PostingRegisterRow& r) { return r.id; });
    // Further sort columns for rows with equal values. Sorting by UGYFELNEV goes on with DATUM,
    // SORREND and ID, sorting by DATUM with SORREND and ID, and sorting by ID with none. The
    // function is kept in the model it captures, so the pointer is good whenever it is called.
    m->tieBreaks = [m](int column) {
        QList<int> t;
        const int id = m->fieldColumn(u"ID"_s);
        const int datum = m->fieldColumn(u"DATUM"_s);
        if (column == id) {
            return t;
        }
        if (column != datum) {
            t << datum;
        }
        t << m->fieldColumn(u"SORREND"_s) << id;
        return t;
    };
    return m;
}

} // namespace

// Call this before a window is built: the constructor enables the print actions once, by whether
// the hooks are filled. An empty function leaves its print switched off.
void TKonyvelesnyilvForm::setNyomtatas(Nyomtatas stelvarodnik, Nyomtatas tetelLista)
{
    stelvarodnikHook() = std::move(stelvarodnik);
    listaHook() = std::move(tetelLista);
}

// The cast holds because this constructor itself hands registerModel() to the base. The stream is
// built on m_rows, so m_rows must be declared ahead of m_stream in the class.
TKonyvelesnyilvForm::TKonyvelesnyilvForm(postings::PostingCriteria& criteria, QWidget* parent)
    : RegisterDialog(formName, u"KonyvelesGrid"_s, registerModel(), u"Könyvelés"_s, parent)
    , m_criteria(criteria)
    , m_ui(std::make_unique<Ui::TKonyvelesnyilvForm>())
    , m_rows(static_cast<PostingRegisterModel*>(RegisterDialog::rows()))
    , m_stream(new StreamedRows<PostingRegisterRow>(m_rows, postings::readRegisterRow, this))
{
    m_ui->setupUi(this);
    setHelpTopic(u"konyveleslista.htm"_s);
    setActions({m_ui->UjAct,
                m_ui->ModositAct,
                m_ui->MasolasAct,
                m_ui->TorlesAct,
                m_ui->SzuresAct,
                m_ui->FrissitesAct,
                m_ui->NyomtatasAct,
                m_ui->ExcelAct,
                m_ui->EgyebAct},
               m_ui->ModositAct,
               m_ui->BezarasAct);
    // Added to the window itself, so that a shortcut set on them can work here although they are
    // not among the actions given to setActions.
    for (QAction* a : {m_ui->SzuresKiAct, m_ui->KorabbiAct, m_ui->KesobbiAct, m_ui->PartnerAct}) {
        addAction(a);
    }
    browse()->setSearchKeys(BrowseController::SearchKeys::Register);
    browse()->RendezesMezo = u"DATUM"_s;
    browse()->RendezesIrany = u"ASC"_s;
    // Nothing here calls GenerateQuery directly: a new reading is asked for with the controller's
    // open(), and this callback does the work.
    browse()->reload = [this] { GenerateQuery(); };
    browse()->completeRows = [this] { completeRows(); };
    buildTopStrip();
    grid()->setWordWrap(true);

    m_stream->finished = [this] { rowsRead(); };
    m_stream->failedReading = [this] { lostWhileReading(); };
    m_stream->batchShown = [this] {
        if (m_reversed && grid()->currentIndex().isValid()) {
            grid()->scrollTo(grid()->currentIndex()); // rows put above: the cursor's row stays in sight
        }
    };

    // The yearly rows' filing number is not seen: its text takes the cell's background.
    m_rows->cellStyle = [this](int row, int column, BrowseCellStyle& s) {
        // A cell without a background of its own shows the palette's base colour, so the text
        // takes that one then.
        if (column == m_rows->fieldColumn(u"ID"_s) && m_rows->rowAt(row).isYearly()) {
            s.text = s.background.isValid() ? s.background : grid()->palette().color(QPalette::Base);
        }
    };
    m_rows->headerStyle = [this](int column, BrowseCellStyle& s) {
        bevetelKiadasFejlec(m_rows->columns()[column].field, s);
    };

    connect(m_ui->UjAct, &QAction::triggered, this, &TKonyvelesnyilvForm::UjTetel);
    connect(m_ui->ModositAct, &QAction::triggered, this, &TKonyvelesnyilvForm::Modositas);
    connect(m_ui->MasolasAct, &QAction::triggered, this, &TKonyvelesnyilvForm::Masolas);
    connect(m_ui->TorlesAct, &QAction::triggered, this, &TKonyvelesnyilvForm::Torles);
    connect(m_ui->SzuresAct, &QAction::triggered, this, &TKonyvelesnyilvForm::Szures);
    connect(m_ui->SzuresKiAct, &QAction::triggered, this, &TKonyvelesnyilvForm::SzuresKikapcsolas);
    connect(m_ui->FrissitesAct, &QAction::triggered, this, [this] {
        FrissitesUtaniKey = browse()->currentKey();
        Frissites();
    });
    connect(m_ui->KorabbiAct, &QAction::triggered, this, [this] { NaponBeluliAtrendezesMeghivasa(u"FEL"_s); });
    connect(m_ui->KesobbiAct, &QAction::triggered, this, [this] { NaponBeluliAtrendezesMeghivasa(u"LE"_s); });
    connect(m_ui->PartnerAct, &QAction::triggered, this, &TKonyvelesnyilvForm::PartnerAdatlap);
    connect(m_ui->StelvarodnikNyomtatasAct, &QAction::triggered, this, [this] { NyomtatasMeghivas(true); });
    connect(m_ui->TetelListaAct, &QAction::triggered, this, [this] { NyomtatasMeghivas(false); });

    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(u"NyomtatasPopup"_s);
    m_printMenu->addActions({m_ui->StelvarodnikNyomtatasAct, m_ui->TetelListaAct});
    connect(m_ui->NyomtatasAct, &QAction::triggered, this, [this] { m_printMenu->popup(QCursor::pos()); });
    m_ui->NyomtatasAct->setEnabled(bool(stelvarodnikHook()) || bool(listaHook()));
    m_ui->StelvarodnikNyomtatasAct->setEnabled(bool(stelvarodnikHook()));
    m_ui->TetelListaAct->setEnabled(bool(listaHook()));
    connect(m_ui->ExcelAct, &QAction::triggered, this, &TKonyvelesnyilvForm::ExcelbeMentes);
    m_ui->PartnerAct->setEnabled(bool(launchers::partnerSzerk()));

    // One submenu object serves both the Egyéb menu and the grid's menu. addMenu takes no
    // ownership, so the window is its parent and deletes it.
    auto* sorrend = new QMenu(u"Napon belüli sorrend állítása"_s, this);
    sorrend->addActions({m_ui->KorabbiAct, m_ui->KesobbiAct});
    m_egyebMenu = new QMenu(this);
    m_egyebMenu->setObjectName(u"EgyebPopup"_s);
    m_egyebMenu->addAction(u"Egyéb funkciók:"_s)->setEnabled(false);
    m_egyebMenu->addMenu(sorrend);
    m_egyebMenu->addAction(m_ui->PartnerAct);
    connect(m_ui->EgyebAct, &QAction::triggered, this, [this] { m_egyebMenu->popup(QCursor::pos()); });
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(u"GridPopup"_s);
    m_gridMenu->addAction(u"Tételhez kapcsolódó műveletek:"_s)->setEnabled(false);
    m_gridMenu->addActions({m_ui->ModositAct, m_ui->MasolasAct, m_ui->TorlesAct});
    m_gridMenu->addSeparator();
    m_gridMenu->addMenu(sorrend);
    m_gridMenu->addAction(m_ui->PartnerAct);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt gives this position in the viewport's coordinates for a scroll area. Mapping it through
    // the grid would shift the menu by the size of the headers.
    connect(grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        m_gridMenu->popup(grid()->viewport()->mapToGlobal(p));
    });
}

TKonyvelesnyilvForm::~TKonyvelesnyilvForm() = default;

void TKonyvelesnyilvForm::buildTopStrip()
{
    auto* strip = new QHBoxLayout;
    m_headerLabel = new QLabel(body());
    m_headerLabel->setObjectName(u"FejlecLabel"_s);
    QFont f = m_headerLabel->font();
    f.setBold(true);
    m_headerLabel->setFont(f);
    auto* sorrendLabel = new QLabel(u"Sorrend:"_s, body());
    sorrendLabel->setObjectName(u"SorrendLabel"_s);
    m_sortCaption = new QLabel(body());
    m_sortCaption->setObjectName(u"SorrendFelirat"_s);
    m_filterMark = new QLabel(body());
    m_filterMark->setObjectName(u"szurtlistajelzo"_s);
    m_filterOff = new QLabel(body());
    m_filterOff->setObjectName(u"SzuresKikapcsolasLink"_s);
    m_nyitoZaro = new QCheckBox(u"Éves nyitás-zárás mutatása"_s, body());
    m_nyitoZaro->setObjectName(u"CBMutatNyitoZaro"_s);
    strip->addWidget(m_headerLabel);
    strip->addSpacing(12);
    strip->addWidget(m_filterMark);
    strip->addWidget(m_filterOff);
    strip->addStretch(1);
    strip->addWidget(sorrendLabel);
    strip->addSpacing(5);
    strip->addWidget(m_sortCaption);
    strip->addSpacing(12);
    strip->addWidget(m_nyitoZaro);
    // The cast needs body() to have a vertical box layout; index 0 puts the strip above the grid.
    static_cast<QVBoxLayout*>(body()->layout())->insertLayout(0, strip);
    browse()->setSortCaption(m_sortCaption);
    browse()->setFilterMark(m_filterMark, m_filterOff, m_ui->SzuresKiAct);
    // The clicked signal comes from the user only, not from setChecked, so ticks set by code never
    // reach NyitoZaroClick and never change the stored setting.
    connect(m_nyitoZaro, &QCheckBox::clicked, this, &TKonyvelesnyilvForm::NyitoZaroClick);
    footer();
}

// Must run before the filter window is built in showRegister, so that the filter starts from the
// session's posting period.
void TKonyvelesnyilvForm::InduloElsoalaphelyzet()
{
    m_criteria.datumtol = session().KonyvelesIdoszakTol;
    m_criteria.datumig = session().KonyvelesIdoszakIg;
}

void TKonyvelesnyilvForm::FormShow()
{
    setMinimumSize(1024, 600);
    // The sort, the key and the tick are all set before open(0), because GenerateQuery reads them.
    browse()->RendezesMezo = u"DATUM"_s;
    browse()->RendezesIrany = u"ASC"_s;
    FrissitesUtaniKey = 0;
    CsakDatumSzures = true;
    const QSignalBlocker block(m_nyitoZaro);
    m_nyitoZaro->setChecked(platform::Settings::read(true, beallitasok, nyitoZaroKulcs, u"0"_s) == u"1"_s);
    browse()->open(0);
    grid()->setFocus();
}

// Accepting and rejecting a dialog both pass through done, so this one place stops a reading still
// under way before the window closes.
void TKonyvelesnyilvForm::done(int result)
{
    m_stream->cancel();
    RegisterDialog::done(result);
}

void TKonyvelesnyilvForm::GenerateQuery()
{
    // The restore call at the end belongs to this one; an early return added between them would
    // leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The earlier reading is stopped before the fields its callbacks write are reset below.
    m_stream->cancel();
    m_selection = postings::konyvelesFeltetel(m_criteria);
    CsakDatumSzures = m_selection.csakDatumSzures;
    // The tick goes when the criteria do not allow the yearly rows. The stored setting is left as
    // it was, so the next FormShow starts from the user's own choice again.
    if (!postings::NyitoZaroMutathato(m_criteria, CsakDatumSzures, true)) {
        const QSignalBlocker block(m_nyitoZaro);
        m_nyitoZaro->setChecked(false);
    }
    const bool yearly = m_nyitoZaro->isChecked();
    const bool toFirst =
        platform::Settings::read(true, beallitasok, u"Számlák áttekintésénél ugrás az elejére"_s, u"0"_s) == u"1"_s;
    // With the setting at "1" the list starts at its first row and is read forwards; any other
    // value starts it at the last row and reads from the end.
    browse()->setStartRow(toFirst ? BrowseController::StartRow::First : BrowseController::StartRow::Last);
    // The default start is the last row: those rows are read first and shown from the bottom up.
    m_reversed = !toFirst;
    // placeYearlyRows decides by these fields. A placed flag left over from the earlier reading
    // would keep the yearly rows out of the new list.
    m_head = {};
    m_headRead = false;
    m_rowsIn = false;
    m_topPlaced = false;
    m_bottomPlaced = false;
    // The count and the footer come with the totals, which never hold up the first rows.
    m_headerLabel->setText(u"Stelvarodnik áttekintése"_s);
    footer()->clear();
    browse()->showFilterMark(m_selection.szurt, m_selection.leiras);
    // The criteria, the selection and the yearly choice are captured by value, so the totals
    // belong to the reading started here even if the filter changes the criteria meanwhile.
    m_stream->setTotals<postings::RegisterHead>(
        [c = m_criteria, s = m_selection, yearly](const QSqlDatabase& d) {
            return postings::registerHead(d, c, s, yearly);
        },
        [this](const postings::RegisterHead& head) { headRead(head); });
    StreamedRowsBase::Options options;
    options.firstRows = firstBatch;
    options.batch = batch;
    options.fromEnd = m_reversed;
    // The statement's reversed flag and the fromEnd option must agree: the rows then come last
    // first and are put above those already shown.
    m_stream->start(dataModule().mainName(),
                    u"_Konyvelesnyilv"_s,
                    postings::registerRowsSql(m_selection, browse()->RendezesMezo, browse()->RendezesIrany, m_reversed),
                    m_selection.values,
                    options);
    // With key 0 the cursor goes to the start row, which the first batch brings, so the list can
    // go on filling after the window is usable.
    if (FrissitesUtaniKey != 0) {
        completeRows(); // the row to stand on may be among those not read yet
    }
    QApplication::restoreOverrideCursor();
}

// May come before or after rowsRead. The number in the heading is taken from the totals, because
// the grid may still be filling.
void TKonyvelesnyilvForm::headRead(const postings::RegisterHead& head)
{
    m_head = head;
    m_headRead = true;
    m_headerLabel->setText(u"Stelvarodnik áttekintése ("_s + QString::number(m_head.rowCount()) + u" tétel)"_s);
    showFooter();
    placeYearlyRows();
}

void TKonyvelesnyilvForm::rowsRead()
{
    // Set before placeYearlyRows is called, as that holds back one end of the list until this flag
    // is on.
    m_rowsIn = true;
    // The statement's order is the grid's sort: the search may rely on it.
    m_rows->setSortedBy(m_rows->fieldColumn(browse()->RendezesMezo),
                        browse()->RendezesIrany == u"DESC"_s ? Qt::DescendingOrder : Qt::AscendingOrder);
    placeYearlyRows();
}

// The yearly rows: by date the opening rows stand first and the closing rows last, any other
// order sorts them in. Rows go to the end the reading does not add to at once, to the other
// end once every row is in; a cursor left at the list's start end stays there.
void TKonyvelesnyilvForm::placeYearlyRows()
{
    // An empty opening list is taken to mean that no yearly rows are shown, as in state(). Called
    // with the totals still missing, this does nothing and relies on the call from headRead.
    if (!m_headRead || m_head.opening.isEmpty() || m_stream->failed()) {
        return;
    }
    const bool byDate = browse()->RendezesMezo == u"DATUM"_s;
    const bool descending = browse()->RendezesIrany == u"DESC"_s;
    // Worked out before any row is added, since adding moves the ends. With 300 rows read from the
    // end the start row is 299; read forwards it is 0.
    const int startRow = m_reversed ? m_rows->rowCount() - 1 : 0;
    const bool atStart = browse()->currentRow() == startRow;
    if (!byDate) {
        if (m_rowsIn && !m_topPlaced) {
            // In another order the yearly rows belong among the postings, so they are added in one
            // go when all rows are in. Both flags are set to keep a later call from adding them
            // twice.
            m_topPlaced = m_bottomPlaced = true;
            // Sorting changes the row numbers, so the cursor is kept by key and put back
            // afterwards.
            const qint64 key = browse()->currentKey();
            m_rows->addRows(m_head.opening + m_head.closing, false);
            m_rows->sortRows(m_rows->fieldColumn(browse()->RendezesMezo),
                             descending ? Qt::DescendingOrder : Qt::AscendingOrder);
            browse()->setCurrentKey(key);
        }
        return;
    }
    // In descending order the two groups change places: closing rows on top, opening rows at the
    // bottom.
    const auto& top = descending ? m_head.closing : m_head.opening;
    const auto& bottom = descending ? m_head.opening : m_head.closing;
    // By ascending date and read from the end, the closing rows go below the postings as soon as
    // the totals are in, since batches are only added above. The opening rows wait for m_rowsIn;
    // put in earlier, they would end up under the next batch.
    if (!m_bottomPlaced && (m_reversed || m_rowsIn)) {
        m_bottomPlaced = true;
        m_rows->addRows(bottom, false);
    }
    if (!m_topPlaced && (!m_reversed || m_rowsIn)) {
        m_topPlaced = true;
        m_rows->addRows(top, true);
    }
    // The row count is read again because it may have grown. With 300 postings and two closing
    // rows added below, a cursor on row 299 moves to row 301; a cursor the user has moved
    // elsewhere is left alone.
    if (atStart && m_rows->rowCount() > 0) {
        const int row = m_reversed ? m_rows->rowCount() - 1 : 0;
        browse()->setCurrentKey(m_rows->keyAt(row));
        grid()->scrollTo(grid()->currentIndex());
    }
}

// The stream's result is dropped here. Where a failed reading has to stop the work, use
// rowsComplete or ask the stream itself, as ExcelbeMentes does.
void TKonyvelesnyilvForm::completeRows()
{
    m_stream->complete();
}

void TKonyvelesnyilvForm::lostWhileReading()
{
    // The list is empty and its totals zero; F5 reads it again.
    m_headRead = true;
    m_headerLabel->setText(u"Stelvarodnik áttekintése (0 tétel)"_s);
    showFooter();
}

void TKonyvelesnyilvForm::showFooter()
{
    BrowseFooter* f = footer();
    f->clear();
    const auto sums = m_head.footer();
    const QStringList& names = postings::moneyColumnNames();
    // The sums and the column names share the order of the MoneyColumn values, so one index finds
    // both the sum and the column it stands under.
    for (int i = 0; i < postings::MoneyColumnCount; ++i) {
        f->setText(m_rows->fieldColumn(names[i]), common::OsszegFormazas(0, sums[size_t(i)]) + u" Ft"_s);
    }
}

// Set FrissitesUtaniKey before calling: it tells open() where to stand, and GenerateQuery reads
// all the rows when it is not 0.
void TKonyvelesnyilvForm::Frissites()
{
    browse()->open(FrissitesUtaniKey);
}

// Waits for the rest of the rows, then gives them in the order of the list, yearly rows included
// when they are shown.
QList<PostingRegisterRow> TKonyvelesnyilvForm::rows()
{
    completeRows();
    return m_rows->rowsInOrder();
}

postings::PostingRegisterState TKonyvelesnyilvForm::state() const
{
    postings::PostingRegisterState s;
    s.datumtol = m_criteria.datumtol;
    s.datumig = m_criteria.datumig;
    s.csakDatumSzures = CsakDatumSzures;
    s.nyitoZaroMutat = !m_head.opening.isEmpty();
    s.szurt = m_selection.szurt;
    if (s.nyitoZaroMutat) {
        // A filled opening list must hold at least two rows, the cash desk first and the bank
        // second; each opening amount is its row's BEVETEL value.
        s.nyitoPenztar = m_head.opening[0][postings::Bevetel];
        s.nyitoBank = m_head.opening[1][postings::Bevetel];
    }
    return s;
}

// Null when there is no current row. The pointer leads into the model and is good only until the
// rows change, so the actions copy the row before they open a window or reload the list.
const PostingRegisterRow* TKonyvelesnyilvForm::currentRow() const
{
    const int r = browse()->currentRow();
    return r >= 0 && r < m_rows->rowCount() ? &m_rows->rowAt(r) : nullptr;
}

// True also means that currentRow() is not null, which is why callers dereference it straight
// after this check.
bool TKonyvelesnyilvForm::rowAction(const QString& right)
{
    if (!core::Jogosultsag(right)) {
        return false;
    }
    return currentRow() != nullptr;
}

// Zeros in both arguments open a new posting, editId alone changes one and copyId alone copies
// one. The editor returns a plain id, while the cursor is placed by key, so rowKey converts it. An
// id of 0 or less leaves the list as it is.
void TKonyvelesnyilvForm::KiallitMeghiv(int editId, int copyId)
{
    const auto& entry = launchers::konyvelesRogzit();
    if (!entry) {
        return;
    }
    const int id = entry(editId, copyId, QString(), formName);
    if (id > 0) {
        FrissitesUtaniKey = postings::rowKey(RowKind::Posting, id);
        Frissites();
    }
}

void TKonyvelesnyilvForm::UjTetel()
{
    if (core::Jogosultsag(u"KONYVELES_UJ"_s)) {
        KiallitMeghiv(0, 0);
    }
}

void TKonyvelesnyilvForm::Modositas()
{
    if (!rowAction(u"KONYVELES_MEGTEKINT"_s)) {
        return;
    }
    const PostingRegisterRow row = *currentRow();
    std::optional<QString> refusal;
    // A failed database call must end the action here: refusal would still be unset, and that
    // reads as permission below.
    if (!dbWork([&] { refusal = postings::modositasTiltas(database(Database::Company), row); })) {
        return;
    }
    if (refusal) {
        platform::messages().warning(*refusal);
        return;
    }
    KiallitMeghiv(row.id, 0);
}

void TKonyvelesnyilvForm::Masolas()
{
    // A copy becomes a new posting, so it needs the right for new ones, not the one for viewing.
    if (!rowAction(u"KONYVELES_UJ"_s)) {
        return;
    }
    const PostingRegisterRow row = *currentRow();
    if (const auto refusal = postings::masolasTiltas(row)) {
        platform::messages().warning(*refusal);
        return;
    }
    KiallitMeghiv(0, row.id);
}

void TKonyvelesnyilvForm::Torles()
{
    if (!rowAction(u"KONYVELES_TOROL"_s)) {
        return;
    }
    const PostingRegisterRow row = *currentRow();
    if (const auto refusal = postings::torlesTiltas(row)) {
        platform::messages().warning(*refusal);
        return;
    }
    bool deleted = false;
    bool gone = false;
    if (!dbWork([&] {
            const QSqlDatabase db = database(Database::Company);
            deleted = postings::KonyvelesTorles(db, row.id);
            // When nothing was deleted, the count tells a posting that no longer exists (0, the
            // list is read again) from one still there (1, the list stays as it is).
            gone = !deleted && common::RekordSzam(db, u"id"_s, u"konyveles"_s, u"id = ?"_s, {row.id}) == 0;
        })) {
        return;
    }
    if (deleted || gone) {
        // The deleted posting is gone, so the cursor goes where a rebuild puts it.
        FrissitesUtaniKey = 0;
        browse()->open(0);
    }
}

void TKonyvelesnyilvForm::Szures()
{
    // The inner block destroys the filter window before the list is read again.
    bool ok = false;
    {
        TKonyvelesSzuresForm filter(m_criteria, this);
        ok = filter.exec() == QDialog::Accepted;
    }
    if (ok) {
        FrissitesUtaniKey = 0;
        browse()->open(0);
        grid()->setFocus();
    }
}

void TKonyvelesnyilvForm::SzuresKikapcsolas()
{
    m_criteria.SzuresTorlese();
    FrissitesUtaniKey = 0;
    browse()->open(0);
}

// The direction is "FEL" for the earlier and "LE" for the later place within the day.
void TKonyvelesnyilvForm::NaponBeluliAtrendezesMeghivasa(const QString& direction)
{
    if (!rowAction(u"KONYVELES_MODOSIT"_s)) {
        return;
    }
    const PostingRegisterRow row = *currentRow();
    if (const auto refusal = postings::atrendezesTiltas(CsakDatumSzures, row)) {
        platform::messages().warning(*refusal);
        return;
    }
    bool moved = false;
    bool gone = false;
    if (!dbWork([&] {
            const QSqlDatabase db = database(Database::Company);
            moved = postings::NaponBeluliAtrendezes(db, direction, row.id, row.datum);
            gone = !moved && common::RekordSzam(db, u"id"_s, u"konyveles"_s, u"id = ?"_s, {row.id}) == 0;
        })) {
        return;
    }
    if (moved) {
        // The moved posting keeps its key, so the cursor follows it to its new place.
        FrissitesUtaniKey = postings::rowKey(row);
        Frissites();
    } else if (gone) {
        FrissitesUtaniKey = 0;
        browse()->open(0);
    }
}

void TKonyvelesnyilvForm::PartnerAdatlap()
{
    const auto& editor = launchers::partnerSzerk();
    if (!editor || !rowAction(u"PARTNER_MEGTEKINT"_s)) {
        return;
    }
    const PostingRegisterRow row = *currentRow();
    // An id of 0 or less means the row has no partner to open.
    if (row.ugyfelid <= 0) {
        platform::messages().warning(u"Ehhez a tételhez nem tartozik partner!"_s);
        return;
    }
    launchers::PartnerSzerkMezok fields;
    fields.HivoForm = formName;
    fields.ModositandoID = row.ugyfelid;
    editor(fields, this);
}

void TKonyvelesnyilvForm::NyomtatasMeghivas(bool hivatalos)
{
    const Nyomtatas& hook = hivatalos ? stelvarodnikHook() : listaHook();
    if (!hook) {
        return;
    }
    const QString dialog = hivatalos ? u"StelvarodniknyomtForm"_s : u"KonyveleslistanyomtForm"_s;
    // The window is built in a callback, so the check on the criteria runs only when printList
    // asks for the window. A null pointer stands for no window.
    printList(u"KONYVELES_LISTANYOMTATAS"_s, dialog, [&](const QList<int>&) -> std::unique_ptr<QDialog> {
        if (hivatalos && !postings::StelvarodnikNyomtathato(m_criteria, CsakDatumSzures)) {
            return nullptr;
        }
        return hook(*this);
    });
}

bool TKonyvelesnyilvForm::rowsComplete()
{
    return m_stream->complete();
}

core::ExportTabla TKonyvelesnyilvForm::exportTabla()
{
    completeRows();
    core::ExportTabla t = core::ExportTablaRacsbol(m_rows, grid()->horizontalHeader());
    // The grid's position of the ID among the written columns.
    int idAt = -1;
    const QHeaderView* h = grid()->horizontalHeader();
    // Counts the visible columns in screen order, which is how the exported table numbers them. If
    // the user moved ID to the third place and the second column is hidden, idAt is 1. With ID
    // hidden it stays -1 and matches no column.
    for (int visual = 0, written = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical < 0 || h->isSectionHidden(logical)) {
            continue;
        }
        if (logical == m_rows->fieldColumn(u"ID"_s)) {
            idAt = written;
        }
        ++written;
    }
    for (core::ExportOszlop& o : t.oszlopok) {
        o.felirat.replace(u'\n', u' ');
    }
    // The yearly rows' numbers are not shown, so they are not written either.
    const auto value = t.ertek;
    // Wraps the getter saved in value; calling t.ertek from inside would make the function call
    // itself. It captures this window, so the table must not be used after the window is gone.
    t.ertek = [this, value, idAt](int sor, int oszlop) {
        if (oszlop == idAt && m_rows->rowAt(sor).isYearly()) {
            return QVariant();
        }
        return value(sor, oszlop);
    };
    t.osszesenSor = true;
    t.hullamjelSzokozre = true;
    return t;
}

void TKonyvelesnyilvForm::ExcelbeMentes()
{
    if (m_rows->rowCount() == 0) {
        return;
    }
    // A reading that could not be completed stops here, so a partial list is never written.
    if (!m_stream->complete()) {
        return;
    }
    const core::ExportTabla t = exportTabla();
    // Disabling a widget takes the focus from it, hence the setFocus at the end.
    grid()->setEnabled(false);
    core::ExcelbeMentes(this, t, u"Könyvelt tételek listája"_s, u"KONYVELES_LISTANYOMTATAS"_s);
    grid()->setEnabled(true);
    if (m_rows->rowCount() > 0) {
        // Without a current cell the column is -1, which qMax turns into 0.
        grid()->setCurrentIndex(m_rows->index(0, qMax(0, grid()->currentIndex().column())));
    }
    grid()->setFocus();
}

void TKonyvelesnyilvForm::NyitoZaroClick()
{
    // A click the criteria do not allow is undone and not stored, so the setting keeps its last
    // permitted value.
    if (!postings::NyitoZaroMutathato(m_criteria, CsakDatumSzures, false)) {
        const QSignalBlocker block(m_nyitoZaro);
        m_nyitoZaro->setChecked(false);
        return;
    }
    platform::Settings::write(true, beallitasok, nyitoZaroKulcs, m_nyitoZaro->isChecked() ? u"1"_s : u"0"_s);
    FrissitesUtaniKey = browse()->currentKey();
    Frissites();
}

namespace postings {

// The presets run on criteria just cleared by SzuresTorlese, so they set only what differs from an
// empty filter. The match mode is set together with the text it applies to.
void presetJogcim(PostingCriteria& c, const QString& jogcimNeve)
{
    c.jogcimneve = jogcimNeve;
    c.jogcimneveszurmod = common::Pontosan;
}

void presetPartner(PostingCriteria& c, int partnerId, const QString& szlanev)
{
    // The name, its mode and the partner's id belong together; set all three.
    c.ugyfelnev = szlanev;
    c.ugyfelnevszurmod = TorzsbolMod;
    c.KivalasztottPartnerID = partnerId;
}

void presetAfaElokeszites(PostingCriteria& c, const QDate& afaesedTol, const QDate& afaesedIg)
{
    c.CBFotipusE = false;
    c.SzamlaParCombo = 0;
    c.afaesedtol = afaesedTol;
    c.afaesedig = afaesedIg;
}

} // namespace postings

namespace {

void showRegister(QWidget* parent, postings::PostingCriteria& criteria, bool fromMainWindow)
{
    // The window is built first but shown last: it has to put the session's period into the
    // criteria before the filter opens on them. If the filter is not accepted, the window is never
    // shown.
    TKonyvelesnyilvForm w(criteria, parent);
    if (fromMainWindow) {
        w.InduloElsoalaphelyzet();
        if (platform::Settings::read(true, beallitasok, u"Kimutatások előtt mindig legyen szűrés"_s, u"0"_s)
            != u"0"_s) {
            TKonyvelesSzuresForm filter(criteria, parent);
            if (filter.exec() != QDialog::Accepted) {
                return;
            }
        }
    }
    w.exec();
}

} // namespace

void KonyvelesnyilvMegnyitas(QWidget* parent, const std::function<void(postings::PostingCriteria&)>& preset)
{
    // The filter's name is checked as well, because the register can open that window too.
    if (!core::Jogosultsag(u"KONYVELES_BELEP"_s) || !windowMayOpen(formName)
        || !windowMayOpen(u"KonyvelesSzuresForm"_s)) {
        return;
    }
    // A local object is enough, as showRegister returns only after the modal window has closed.
    postings::PostingCriteria criteria;
    criteria.SzuresTorlese();
    if (preset) {
        preset(criteria);
    }
    showRegister(parent, criteria, false);
}

void registerKonyvelesAttekintes()
{
    launchers::add(launchers::KonyvelesAttekintes, [](QWidget* parent) {
        if (!windowMayOpen(formName) || !windowMayOpen(u"KonyvelesSzuresForm"_s)) {
            return;
        }
        // New criteria for each opening, so no filter is carried over from the last one.
        postings::PostingCriteria criteria;
        criteria.SzuresTorlese();
        showRegister(parent, criteria, true);
    });
}
