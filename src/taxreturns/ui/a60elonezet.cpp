/*
 * Shows the A60 statement of one period as a list under four type tabs and hands it on to
 * printing, a workbook or the import file. Showing the window runs the return engine, builds the
 * summary and opens a tab; each tab click then reads the rows of its type from the database.
 * m_tipus holds that type and is read by the row query, the marking captions and the grey cells,
 * so it must be set before a reload. m_epitve holds the row query back until a build succeeded,
 * while NincsTetel, the counts and the totals of the last build guard and feed the exports.
 */
#include "a60elonezet.h"

#include "a60elonezetnyomt.h"
#include "a60feladas.h"
#include "abevelonezetrules.h"
#include "bevallasosszeallitas.h"
#include "common/amounts.h"
#include "common/sql.h"
#include "common/text.h"
#include "db/db.h"
#include "excelmentes.h"
#include "hibakezeles.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "singleinstance.h"
#include "statuswindow.h"
#include "ui_a60elonezet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using taxreturns::A60Sor;

namespace {

const QString NincsTetelSzoveg = u"A megadott időszakra vonatkozóan nincs olyan tétel, ami érintené ezt a bevallást!"_s;
const QString NyomtatasJog = u"AFAANALITIKA_LISTANYOMTATAS"_s;

// These values are used as column numbers of the row model, the grid and the footer, so their
// order must stay that of the column list in makeRows.
enum Oszlop { Orszagkod, Euadoszam, Szlanev, Ertek, Jeloles, CalcJeloles, Tipus };

// The type comes as a pointer because the model is made once while the type changes with the tabs.
// The comment column follows the pointer whenever a cell is asked for, so the string must stay at
// the same address while rows are shown.
TypedRowModel<A60Sor>* makeRows(const QString* tipus)
{
    using Rows = TypedRowModel<A60Sor>;
    BrowseColumn ertek = BrowseColumn::forint(u"ERTEK"_s, u"Nettó érték"_s, 14);
    ertek.searchable = false;
    const Qt::Alignment kozep = Qt::AlignHCenter | Qt::AlignVCenter;
    QList<Rows::Column> c = {
        {{u"ORSZAGKOD"_s, u"Országkód"_s, 2, true, false, kozep},
         [](const A60Sor& s) { return QVariant(s.orszagkod); }},
        {{u"EUADOSZAM"_s, u"Közösségi adószám"_s, 20}, [](const A60Sor& s) { return QVariant(s.euadoszam); }},
        {{u"SZLANEV"_s, u"Cégnév"_s, 57}, [](const A60Sor& s) { return QVariant(s.szlanev); }},
        {ertek, [](const A60Sor& s) { return QVariant::fromValue(s.ertek); }},
        {{u"JELOLES"_s, u"Jelölés"_s, 1, true, false, kozep}, [](const A60Sor& s) { return QVariant(s.jeloles); }},
        // The caption of the marking under the tab's type.
        {{u"CALCJELOLES"_s, u"Megjegyzés"_s, 30, true, true},
         [tipus](const A60Sor& s) { return QVariant(taxreturns::GetJelolesDisplay(*tipus, s.jeloles, false)); }},
        {BrowseColumn::hidden(u"TIPUS"_s), [](const A60Sor& s) { return QVariant(s.tipus); }},
    };
    // The row's key is its five texts (the statement has no row id).
    return new Rows(c, [](const A60Sor& s) { return qint64(qHash(s.kulcs()) | 1u); }, {});
}

} // namespace

// makeRows runs for the base class, before m_tipus is constructed. That works because it only
// stores the address; the text is first read when a row is shown.
Ta60elonezetForm::Ta60elonezetForm(const taxreturns::AbevIdoszak& idoszak, QWidget* parent)
    : RegisterDialog(u"A60ElonezetForm"_s, u"wwDBGrid1"_s, makeRows(&m_tipus), u"A60 bevallás"_s, parent)
    , m_rows(static_cast<Rows*>(rows()))
    , m_ui(std::make_unique<Ui::Ta60elonezetForm>())
    , m_idoszak(idoszak)
{
    m_ui->setupUi(this);
    setHelpTopic(u"a60bevallas.htm"_s);
    static_cast<QVBoxLayout*>(body()->layout())->insertWidget(0, m_ui->PageControl1);
    // The tabs take the whole row; the sort caption stands at the right of the search box.
    searchRow()->addStretch();
    searchRow()->addWidget(m_ui->SorrendLabel);
    searchRow()->addWidget(m_ui->SorrendFelirat);
    QFont bold = m_ui->SorrendLabel->font();
    bold.setBold(true);
    m_ui->SorrendLabel->setFont(bold);
    // The captions start with a count of 0; GenerateQuery writes the real counts once the
    // statement is built.
    for (int t = 1; t <= 4; ++t) {
        QToolButton* b = tab(t);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setText(taxreturns::A60TabFelirat(QString::number(t), 0));
        connect(b, &QToolButton::clicked, this, [this, t] {
            // The type must change before the call, since PageControl1Change loads whatever
            // m_tipus names.
            m_tipus = QString::number(t);
            PageControl1Change();
        });
    }
    szelessegIgazitas();

    browse()->setSortCaption(m_ui->SorrendFelirat);
    browse()->setSearchKeys(BrowseController::SearchKeys::Register);
    browse()->RendezesMezo = u"EUADOSZAM"_s;
    browse()->RendezesIrany = u"ASC"_s;
    // Hooks loadRows in as the reader, so a reload by the browse controller uses the current tab's
    // type and the controller's current sort.
    browse()->reload = [this] { loadRows(); };
    // On the service tabs the marking columns stay empty and grey.
    m_rows->cellStyle = [this](int, int column, BrowseCellStyle& style) {
        // A background that was set before this point is kept; only cells without one turn grey.
        if ((column == Jeloles || column == CalcJeloles) && (m_tipus == u"3"_s || m_tipus == u"4"_s)
            && !style.background.isValid()) {
            style.text = Qt::black;
            style.background = QColor(Qt::lightGray);
        }
    };

    setActions({m_ui->FeladasAct, m_ui->ListaNyomtatasAct, m_ui->ExcelAct}, nullptr, m_ui->BezarasAct);
    connect(m_ui->FeladasAct, &QAction::triggered, this, &Ta60elonezetForm::FeladasActExecute);
    connect(m_ui->ListaNyomtatasAct, &QAction::triggered, this, &Ta60elonezetForm::ListaNyomtatasActExecute);
    connect(m_ui->ExcelAct, &QAction::triggered, this, &Ta60elonezetForm::ExcelActExecute);
}

Ta60elonezetForm::~Ta60elonezetForm() = default;

QToolButton* Ta60elonezetForm::tab(int tipus) const
{
    switch (tipus) {
    case 2:
        return m_ui->TabSheetPage2;
    case 3:
        return m_ui->TabSheetPage3;
    case 4:
        return m_ui->TabSheetPage4;
    default:
        return m_ui->TabSheetPage1;
    }
}

void Ta60elonezetForm::szelessegIgazitas()
{
    // At least 840 pixels at 96 dpi, and wide enough for the four tab captions with their
    // counts, so that none of them is cut.
    const int tabok = layout() ? layout()->totalMinimumSize().width() : 0;
    // At 144 dpi the first figure is 840 * 144 / 96 = 1260 pixels; the larger of the two becomes
    // the minimum.
    setMinimumWidth(qMax(qRound(840.0 * logicalDpiX() / 96.0), tabok));
    if (width() < minimumWidth()) {
        resize(minimumWidth(), height());
    }
}

QString Ta60elonezetForm::aktivTipus() const
{
    return m_tipus;
}

void Ta60elonezetForm::FormShow()
{
    IdoszakTol = m_idoszak.datumtol;
    IdoszakIg = m_idoszak.datumig;
    TipusDarab = {};
    TipusOsszeg = {};
    setWindowTitle(u"A60-as összesítő nyilatkozat ("_s + IdoszakTol.toString(u"yyyy.MM.dd."_s) + u" - "_s
                   + IdoszakIg.toString(u"yyyy.MM.dd."_s) + u')');
    std::optional<int> futott;
    {
        StatusWindow::Shown shown;
        shown.window().setText(taxreturns::BevallasFolyamatban);
        taxreturns::NullProgress progress;
        futott = taxreturns::BevallasFuttatas(
            database(Database::Company), u"A60"_s, m_idoszak.ev, 0, IdoszakTol, IdoszakIg, false, progress);
    }
    // An empty result means there is nothing to summarise: the first tab is opened, and loadRows
    // gives it an empty list without a query.
    m_epitve = futott.has_value();
    if (m_epitve) {
        GenerateQuery();
    } else {
        tab(1)->setChecked(true);
        PageControl1Change();
    }
    const int c = m_rows->fieldColumn(browse()->RendezesMezo);
    grid()->setFocus();
    // With no rows, or a sort field that has no column, no cell is made current.
    if (m_rows->rowCount() > 0 && c >= 0) {
        grid()->setCurrentIndex(m_rows->index(0, c));
    }
}

void Ta60elonezetForm::GenerateQuery()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    taxreturns::A60Osszesites o;
    bool kesz = false;
    try {
        o = taxreturns::A60NyilatkozatEpites(database(Database::Company));
        kesz = true;
    } catch (const db::DbError& e) {
        // The wait cursor is lifted while the error is shown, then set again so that the single
        // restore further down still has its pair.
        QApplication::restoreOverrideCursor();
        core::ApplicationEvents1Exception(e.text(), &e, session());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Must be set before PageControl1Change below, because loadRows queries only when it is true.
    // After a failed build the tab therefore comes up empty.
    m_epitve = kesz;
    TipusDarab = o.TipusDarab;
    TipusOsszeg = o.TipusOsszeg;
    NincsTetel = o.NincsTetel();
    for (int t = 1; t <= 4; ++t) {
        tab(t)->setText(taxreturns::A60TabFelirat(QString::number(t), TipusDarab[size_t(t)]));
    }
    // Captions with counts are longer than the first ones, so the minimum width is measured again.
    szelessegIgazitas();
    // A result below 1 falls back to the first tab, as types run from 1 to 4.
    const int elso = qMax(1, o.elsoTipus());
    m_tipus = QString::number(elso);
    // setChecked does not emit clicked, so the tab's handler does not run; that is why m_tipus is
    // set and PageControl1Change called by hand.
    tab(elso)->setChecked(true);
    PageControl1Change();
    QApplication::restoreOverrideCursor();
    // The warnings wait until the list is filled and the normal cursor is back, so the user reads
    // them over the finished window.
    for (const QString& f : o.figyelmeztetesek()) {
        platform::messages().warning(f);
    }
}

void Ta60elonezetForm::loadRows()
{
    QList<A60Sor> sorok;
    if (m_epitve) {
        dbWork([&] {
            sorok = taxreturns::A60Sorok(
                database(Database::Company), m_tipus, browse()->RendezesMezo, browse()->RendezesIrany);
        });
    }
    // The list is handed over even when nothing was read; otherwise the rows of the previous tab
    // would stay under the new one.
    m_rows->setRows(sorok);
    const int c = m_rows->fieldColumn(browse()->RendezesMezo);
    if (c >= 0) {
        // Only the exact text "DESC" marks the column as descending; any other direction shows as
        // ascending.
        m_rows->setSortedBy(c, browse()->RendezesIrany == u"DESC"_s ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void Ta60elonezetForm::GenerateSzurtQuery(const QString& tipus, bool quiet)
{
    m_tipus = tipus;
    // The quiet way changes the type and the rows only. The other goes through the browse
    // controller and also sets the footer.
    if (quiet) {
        loadRows();
        return;
    }
    browse()->open(0);
    const int t = tipus.toInt();
    // The total is the one computed with the statement, not a sum over the loaded rows. Element 0
    // of the array is unused, and a text that is not 1 to 4 clears the footer.
    footer()->setText(Ertek, t >= 1 && t <= 4 ? common::ForintFormazas(TipusOsszeg[size_t(t)]) : QString());
}

void Ta60elonezetForm::PageControl1Change()
{
    GenerateSzurtQuery(m_tipus, false);
}

// True means stop: the three actions call this first, so on an empty statement the user gets this
// message before any right is checked.
bool Ta60elonezetForm::nincsTetelUzenet()
{
    if (NincsTetel) {
        platform::messages().warning(NincsTetelSzoveg);
    }
    return NincsTetel;
}

void Ta60elonezetForm::ListaNyomtatasActExecute()
{
    if (nincsTetelUzenet() || !core::Jogosultsag(NyomtatasJog) || !windowMayOpen(u"A60elonezetnyomtForm"_s)) {
        return;
    }
    taxreturns::A60NyomtatasAdatok a;
    a.TipusOsszeg = TipusOsszeg;
    a.dokumentumNev = windowTitle();
    // Cuts the prefix off the caption: "A60-as összesítő nyilatkozat (2024.01.01. - 2024.01.31.)"
    // leaves "(2024.01.01. - 2024.01.31.)". The literal must match the one in FormShow in length,
    // or the period is cut at the wrong place.
    a.idoszak = windowTitle().mid(QStringLiteral("A60-as összesítő nyilatkozat ").size());
    Ta60elonezetnyomtForm f(a, this);
    grid()->setEnabled(false);
    f.exec();
    grid()->setEnabled(true);
    grid()->setFocus();
}

void Ta60elonezetForm::ExcelActExecute()
{
    if (nincsTetelUzenet() || !core::Jogosultsag(NyomtatasJog)) {
        return;
    }
    // A sheet a type that has rows, each in the window's sort; the comment column under the
    // sheet's own type.
    std::array<QList<A60Sor>, 5> sorok;
    // All types are read before anything is put together, so a failed read leaves without a
    // partial workbook and with the grid untouched.
    if (!dbWork([&] {
            for (int t = 1; t <= 4; ++t) {
                if (TipusDarab[size_t(t)] > 0) {
                    sorok[size_t(t)] = taxreturns::A60Sorok(database(Database::Company),
                                                            QString::number(t),
                                                            browse()->RendezesMezo,
                                                            browse()->RendezesIrany);
                }
            }
        })) {
        return;
    }
    // The visible fields in their design order.
    QList<int> mezok;
    QList<core::ExportOszlop> oszlopok;
    const QList<BrowseColumn>& cols = m_rows->columns();
    // The range ends at CalcJeloles, which leaves the hidden type column out.
    for (int c = Orszagkod; c <= CalcJeloles; ++c) {
        if (grid()->horizontalHeader()->isSectionHidden(c)) {
            continue;
        }
        core::ExportOszlop o;
        o.felirat = cols[c].plainTitle();
        o.igazitas = cols[c].alignment;
        if (c == Ertek) {
            o.tipus = core::ExportOszlop::Tipus::Penz;
            o.igazitas = Qt::AlignRight;
        }
        // Remembers which model column each sheet column shows. Were column 1 hidden, mezok would
        // be 0, 2, 3, 4, 5 and sheet column 1 would show the company name.
        mezok << c;
        oszlopok << o;
    }
    QList<core::ExportTabla> lapok;
    for (int t = 1; t <= 4; ++t) {
        const QList<A60Sor>& lap = sorok[size_t(t)];
        if (lap.isEmpty()) {
            continue;
        }
        core::ExportTabla tabla;
        tabla.lapNev = u"A60-0"_s + QString::number(t);
        tabla.oszlopok = oszlopok;
        tabla.sorok = int(lap.size());
        tabla.osszesenSor = true; // "=SUM(...)" under the money column
        const QString tipus = QString::number(t);
        // lap refers to an element of sorok, which lives until the save is over, so the rows are
        // not copied. mezok and tipus are captured by value; tipus would otherwise be gone after
        // this turn of the loop.
        tabla.ertek = [&lap, mezok, tipus](int r, int c) -> QVariant {
            const A60Sor& s = lap[r];
            switch (mezok[c]) {
            case Orszagkod:
                return s.orszagkod;
            case Euadoszam:
                return s.euadoszam;
            case Szlanev:
                return s.szlanev;
            case Ertek:
                return QVariant::fromValue(s.ertek);
            case Jeloles:
                return s.jeloles;
            default:
                return taxreturns::GetJelolesDisplay(tipus, s.jeloles, false);
            }
        };
        lapok << tabla;
    }
    QString nev = common::FajlnevTisztitas(windowTitle());
    // The dates in the caption bring dots that could be taken for the start of a file extension;
    // "2024.01.31." becomes "20240131".
    nev.remove(u'.');
    QLineEdit* kereso = findChild<QLineEdit*>(u"KeresoMezo"_s);
    if (kereso) {
        kereso->setEnabled(false);
    }
    grid()->setEnabled(false);
    core::ExcelbeMentes(this, lapok, nev, QString());
    // Loads the current tab again after the save; the code below then puts the current cell back
    // in the first row.
    PageControl1Change();
    grid()->setEnabled(true);
    if (kereso) {
        kereso->setEnabled(true);
    }
    if (m_rows->rowCount() > 0) {
        // Without a current cell the column is -1, which qMax turns into the first column.
        grid()->setCurrentIndex(m_rows->index(0, qMax(0, grid()->currentIndex().column())));
    }
    grid()->setFocus();
}

void Ta60elonezetForm::FeladasActExecute()
{
    if (nincsTetelUzenet() || !core::Jogosultsag(u"AFABEVALLAS_FELADAS"_s)) {
        return;
    }
    // The frequency is passed as its place in the A60 form's list of frequencies; indexOf gives -1
    // when it is not listed.
    Ta60feladasForm f({windowTitle(),
                       IdoszakTol,
                       IdoszakIg,
                       m_idoszak.ev,
                       int(taxreturns::A60Fajta().gyakorisagok.indexOf(m_idoszak.gyakorisag))},
                      this);
    f.exec();
    grid()->setFocus();
}

// Accepting and rejecting a dialog both pass through done, so the tables are dropped either way.
// The result of the database work is not looked at, so a failure there does not stop the window
// from closing.
void Ta60elonezetForm::done(int result)
{
    dbWork([&] { taxreturns::A60TablakTorlese(database(Database::Company)); });
    RegisterDialog::done(result);
}
