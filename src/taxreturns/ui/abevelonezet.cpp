/*
 * Runs the return engine for one period and shows the resulting lines in a browse window, from
 * which they are printed, exported or handed to a registered export window. AbevElonezetMegnyitas
 * builds the window and calls BevallasKeszites first; exec follows only when that succeeded. The
 * engine leaves its result in two temporary tables on the main connection, which GenerateQuery
 * reads again at each change of view. m_tablak records that those tables exist, and done() drops
 * them when the window closes. The export window is reached through a callback set beforehand, so
 * this code does not depend on it directly.
 */
#include "abevelonezet.h"

#include "abevelonezetnyomt.h"
#include "abevelonezetrules.h"
#include "afaanalnyomt.h"
#include "common/sql.h"
#include "common/text.h"
#include "connections.h"
#include "db/db.h"
#include "hibakezeles.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "statuswindow.h"
#include "ui_abevelonezet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;
using common::Money;

namespace {

const QString Jog = u"AFAANALITIKA_LISTANYOMTATAS"_s;
const QString FeladasJog = u"AFABEVALLAS_FELADAS"_s;
const QString KeresesInfo = u"(A kereséshez csak kezdjen el gépelni!)"_s;

AbevFeladasMegnyito& feladasMegnyito()
{
    // A function-local static is built on first use, so the opener can be registered even while
    // other static objects are still being initialised. It is empty until then, and the callers
    // test it before calling.
    static AbevFeladasMegnyito f;
    return f;
}

// The engine's steps on the shared progress window.
class FolyamatAblak final : public Progress
{
public:
    void start(const QString& text, int steps) override
    {
        m_shown.emplace();
        m_shown->window().setText(text);
        m_steps = steps;
    }
    // Lets the progress window repaint while the engine runs. User input is held back, so no click
    // or key can start another action in the middle of the calculation.
    void step() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    void finish() override { m_shown.reset(); }

private:
    std::optional<StatusWindow::Shown> m_shown;
    int m_steps = 0;
};

AbevSorok* abevModel()
{
    using Column = AbevSorok::Column;
    const Qt::Alignment jobbra = Qt::AlignRight | Qt::AlignVCenter;
    // Hidden columns carry raw fields of the line under their own names without being displayed.
    const auto rejtett = [](const char* field, auto get) {
        return Column{BrowseColumn::hidden(QString::fromLatin1(field)), get};
    };
    // The field names are also lookup keys: FormShow and the fixed search use CALCMEGNEVEZES, and
    // the cell colouring recognises CALCNETTO and CALCAFA. Rename them together.
    QList<Column> columns = {
        {{u"CALCMEGNEVEZES"_s, u"Megnevezés"_s, 104}, [](const AbevSor& s) { return QVariant(s.calcmegnevezes); }},
        {{u"CALCNETTO"_s, u"Adó alapja"_s, 14, true, true, jobbra},
         [](const AbevSor& s) { return QVariant(EzerFormazas(s.calcNetto())); }},
        {{u"CALCAFA"_s, u"Adó összege"_s, 14, true, true, jobbra},
         [](const AbevSor& s) { return QVariant(EzerFormazas(s.calcAfa())); }},
        rejtett("NETTO", [](const AbevSor& s) { return s.netto ? QVariant::fromValue(*s.netto) : QVariant(); }),
        rejtett("AFA", [](const AbevSor& s) { return s.afa ? QVariant::fromValue(*s.afa) : QVariant(); }),
        rejtett("VALASZTHATO", [](const AbevSor& s) { return QVariant(s.valaszthato); }),
        rejtett("ALSOROK", [](const AbevSor& s) { return QVariant(s.alsorok); }),
        rejtett("AFAKULCSOK", [](const AbevSor& s) { return QVariant(s.afakulcsok); }),
        rejtett("PARANCS1", [](const AbevSor& s) { return QVariant(s.parancs1); }),
        rejtett("SORREND", [](const AbevSor& s) { return QVariant(s.sorrend); }),
        rejtett("BEVALLSOR", [](const AbevSor& s) { return QVariant(s.bevallsor); }),
        rejtett("IMPIDNETTO", [](const AbevSor& s) { return QVariant(s.impidnetto); }),
        rejtett("IMPIDAFA", [](const AbevSor& s) { return QVariant(s.impidafa); }),
        rejtett("ID", [](const AbevSor& s) { return QVariant(s.id); }),
    };
    return new AbevSorok(
        columns, [](const AbevSor& s) { return qint64(s.id); }, [](const AbevSor& s) { return s.id; });
}

// A database error after the engine ran: the core's recovery; on a lost connection the
// return is gone with the session.
void adatbazisHiba(const db::DbError& e)
{
    if (!core::ApplicationEvents1Exception(e.text(), &e, session())) {
        // The exit is queued and not called here, so the handler that caught the error can finish
        // its own cleanup and return before the event loop ends.
        QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
    }
}

} // namespace

void setAbevFeladasMegnyito(AbevFeladasMegnyito f)
{
    feladasMegnyito() = std::move(f);
}

const AbevFeladasMegnyito& abevFeladasMegnyito()
{
    return feladasMegnyito();
}

TAbevElonezetForm::TAbevElonezetForm(const AbevIdoszak& idoszak, QWidget* parent)
    : KimutatasAblak(FormNev, u"wwDBGrid1"_s, abevModel(), AbevNezetSzakasz, parent)
    , m_ui(std::make_unique<Ui::TAbevElonezetForm>())
    , m_rows(static_cast<AbevSorok*>(rows()))
    , m_idoszak(idoszak)
    , m_felirat(AbevElonezetFelirat(idoszak.datumtol, idoszak.datumig))
{
    m_ui->setupUi(this);
    setHelpTopic(u"afabevallas.htm"_s);
    Jellemzok j;
    // The period stands in the header; the strip holds the view.
    j.cim = QString();
    j.jog = Jog;
    j.minimumSzelesseg = 800;
    j.szures = false;
    j.frissites = false;
    j.rendezes = false;
    keret(j);
    setHeaderText(m_felirat);
    browse()->setFixedSearch(u"CALCMEGNEVEZES"_s, KeresesInfo);
    action(u"NyomtatasAct"_s)->setText(u"Nyomtatás"_s);

    // "Bevallás" before the print button.
    addAction(m_ui->FeladasAct);
    // The opener is looked at once, here: registering it after the window was built leaves the
    // button disabled in this window.
    m_ui->FeladasAct->setEnabled(bool(feladasMegnyito()));
    insertPanelButton(0, m_ui->FeladasAct);
    connect(m_ui->FeladasAct, &QAction::triggered, this, &TAbevElonezetForm::FeladasActExecute);

    // Both menus are built once and popped up later, the first by ListaNyomtatas and the second by
    // FeladasActExecute.
    m_nyomtatasMenu = new QMenu(this);
    m_nyomtatasMenu->setObjectName(u"NyomtatasMenu"_s);
    m_nyomtatasMenu->addActions({m_ui->OsszesitettAct, m_ui->ReszletesAct});
    connect(m_ui->OsszesitettAct, &QAction::triggered, this, [this] { nyomtatas(false); });
    connect(m_ui->ReszletesAct, &QAction::triggered, this, [this] { nyomtatas(true); });
    m_bevallasMenu = new QMenu(this);
    m_bevallasMenu->setObjectName(u"BevallasMenu"_s);
    m_bevallasMenu->addActions({m_ui->AnykAct, m_ui->EafaAct});
    connect(m_ui->AnykAct, &QAction::triggered, this, [this] { AbevFeladasFormMeghivas(u"Á"_s); });
    connect(m_ui->EafaAct, &QAction::triggered, this, [this] { AbevFeladasFormMeghivas(u"E"_s); });

    // "Nézet:" in the top strip.
    auto* nezetLabel = new QLabel(u"Nézet:"_s, body());
    m_nezet = new QComboBox(body());
    m_nezet->setObjectName(u"ComboNezet"_s);
    m_nezet->addItems(AbevNezetek);
    nezetLabel->setBuddy(m_nezet);
    felsoSav()->addWidget(nezetLabel);
    felsoSav()->addWidget(m_nezet);
    // Connected only after the items are added. Filling an empty combo box moves its index from -1
    // to 0, and with the slot already attached that would overwrite the stored view with 0 and
    // start a refresh.
    connect(m_nezet, &QComboBox::currentIndexChanged, this, &TAbevElonezetForm::ComboNezetChange);
    auto* keresesLabel = new QLabel(u"Keresés:"_s, body());
    searchRow()->insertWidget(0, keresesLabel);

    // The current row's colour first; then the lines without titles and the amounts
    // without a field in the form are grey.
    m_rows->cellStyle = [this](int row, int column, BrowseCellStyle& s) {
        if (s.background.isValid()) {
            return;
        }
        const AbevSor& sor = m_rows->rowAt(row);
        const QString field = m_rows->columns()[column].field;
        // Columns other than the two amounts are judged as the name column, so a line's grey state
        // is decided per cell and not once per row.
        const AbevOszlop o = field == u"CALCNETTO"_s ? AbevOszlop::Netto
                             : field == u"CALCAFA"_s ? AbevOszlop::Afa
                                                     : AbevOszlop::Megnevezes;
        if (AbevSzurkeCella(sor, o)) {
            s.background = QColor(0xC0, 0xC0, 0xC0);
            s.text = QColor(Qt::black);
        }
    };
}

TAbevElonezetForm::~TAbevElonezetForm() = default;

void TAbevElonezetForm::FormShow()
{
    // AbevElonezetMegnyitas has normally run the calculation already; this covers a window shown
    // directly. On failure nothing is loaded and the window closes.
    if (!m_futott && !BevallasKeszites()) {
        closeAtOnce();
        return;
    }
    // The stored view, without rebuilding on its way in.
    m_inicializalas = true;
    m_nezet->setCurrentIndex(AbevNezetOlvasas());
    m_inicializalas = false;
    // Called explicitly because setting the index gives no signal when the stored view equals the
    // current one, and the slot ignores it otherwise. The list is thus built exactly once on
    // opening.
    Frissites();
    grid()->setFocus();
    if (m_rows->rowCount() > 0) {
        grid()->setCurrentIndex(m_rows->index(0, m_rows->fieldColumn(u"CALCMEGNEVEZES"_s)));
    }
}

// Later calls do not calculate again, they only report whether the tables are there. The flag is
// set before the work starts, so a failed run is not repeated either.
bool TAbevElonezetForm::BevallasKeszites()
{
    if (m_futott) {
        return m_tablak;
    }
    m_futott = true;
    const QSqlDatabase db = dataModule().MainConnection();
    std::optional<int> eredmeny;
    {
        FolyamatAblak folyamat;
        eredmeny = BevallasFuttatas(db,
                                    u"ÁFA"_s,
                                    m_idoszak.ev,
                                    m_idoszak.ElozoIdoszak(),
                                    m_idoszak.datumtol,
                                    m_idoszak.datumig,
                                    m_idoszak.ZaroVagyEva(),
                                    folyamat);
    }
    if (!eredmeny) {
        return false;
    }
    // From here the tables belong to this window, and done() drops them as long as this flag is
    // set.
    m_tablak = true;
    m_eredmeny = *eredmeny;
    const QString kerdes = VisszaigenylesKerdes(m_idoszak.gyakorisag, m_eredmeny);
    // An empty question means there is nothing to offer. With a yes the result is replaced by what
    // Visszaigenyles returns; with a no the engine's figure goes on to the period record
    // unchanged.
    if (!kerdes.isEmpty() && platform::messages().yesNo(u"Figyelem"_s, kerdes)) {
        try {
            m_eredmeny = Visszaigenyles(db, m_eredmeny);
        } catch (const db::DbError& e) {
            adatbazisHiba(e);
            // The return may be half altered here, so both tables go and the flag is cleared. The
            // false result keeps the window from opening.
            common::TempTablaTorles(db, u"tempabevgyujto"_s);
            common::TempTablaTorles(db, u"tempabev"_s);
            m_tablak = false;
            return false;
        }
    }
    // A failed record only warns: the computed return is still valid for viewing, so the result
    // stays true.
    if (!BevallasRogzites(db, m_idoszak.datumtol, m_idoszak.datumig, m_eredmeny)) {
        platform::messages().warning(BevallasRogzitesHiba);
    }
    return true;
}

void TAbevElonezetForm::GenerateQuery()
{
    QList<AbevSor> sorok;
    // The rows are read into a local list and reach the model only when the read succeeded. Index
    // 1 of the view list sets the reader's flag, any other index clears it.
    if (olvasas([&] { sorok = AbevSorokOlvasas(dataModule().MainConnection(), m_nezet->currentIndex() == 1); })) {
        m_rows->setRows(sorok);
    }
}

void TAbevElonezetForm::sikertelenEpites()
{
    // Empties the model, so lines of the previous view are not left under the newly chosen one.
    m_rows->setRows({});
}

void TAbevElonezetForm::ComboNezetChange()
{
    if (m_inicializalas) {
        return;
    }
    // The choice is stored before the list is rebuilt, so it is remembered even if the rebuild
    // fails.
    AbevNezetIras(m_nezet->currentIndex());
    PozicionalandoID = 0;
    Frissites();
}

void TAbevElonezetForm::ListaNyomtatas()
{
    // Nothing is printed yet: the chosen menu item calls nyomtatas with false for the summary or
    // true for the detailed list.
    m_nyomtatasMenu->popup(QCursor::pos());
}

void TAbevElonezetForm::nyomtatas(bool reszletes)
{
    const QString nev = reszletes ? TAfaanalNyomtForm::FormNev : TAbevElonezetNyomtForm::FormNev;
    // printList gets a factory, and the dialog built there receives the rows in their present
    // order together with the caption. The list of ids it offers is not used, because the whole
    // view is printed.
    printList(Jog, nev, [this, reszletes](const QList<int>&) -> std::unique_ptr<QDialog> {
        if (reszletes) {
            auto d = std::make_unique<TAfaanalNyomtForm>(m_rows->rowsInOrder(), m_felirat, this);
            connect(d.get(), &TAfaanalNyomtForm::excelMentve, this, [this] {
                if (m_rows->rowCount() > 0) {
                    // Moves to the first row but keeps the column. Without a current cell the
                    // column is -1, which qMax turns into 0 to give a valid index.
                    grid()->setCurrentIndex(m_rows->index(0, qMax(0, grid()->currentIndex().column())));
                }
            });
            return d;
        }
        return std::make_unique<TAbevElonezetNyomtForm>(m_rows->rowsInOrder(), m_felirat, this);
    });
}

core::ExportTabla TAbevElonezetForm::exportTabla()
{
    QList<std::pair<QString, QString>> oszlopok;
    // Follows the grid's column order, so the spreadsheet has its columns as the user arranged
    // them. Each pair holds the field name and the plain title.
    for (int c : columnOrder()) {
        oszlopok.append({m_rows->columns()[c].field, m_rows->columns()[c].plainTitle()});
    }
    return AbevExportTabla(m_rows->rowsInOrder(), oszlopok);
}

QString TAbevElonezetForm::exportFajlnev()
{
    return AbevExcelFajlnev(m_felirat);
}

void TAbevElonezetForm::FeladasActExecute()
{
    if (!feladasMegnyito()) {
        return;
    }
    // The choice between the two targets is offered only when the form identifier comes out as
    // exactly 2665A. With any other identifier the ÁNYK export opens directly.
    if (common::NyomtatvanyAzonosito(m_idoszak.ev, u"65A"_s) == u"2665A"_s) {
        m_bevallasMenu->popup(QCursor::pos());
    } else {
        AbevFeladasFormMeghivas(u"Á"_s);
    }
}

void TAbevElonezetForm::AbevFeladasFormMeghivas(const QString& mod)
{
    // Checked here too because the method is public and is also reached straight from the menu
    // items. An empty list, no registered opener or a missing right ends the call silently.
    if (m_rows->rowCount() == 0 || !feladasMegnyito() || !core::Jogosultsag(FeladasJog)) {
        return;
    }
    feladasMegnyito()(this, {mod, m_felirat, m_idoszak});
}

void TAbevElonezetForm::done(int result)
{
    // The flag is cleared afterwards, so a second call does not try to drop the tables again. A
    // database error here must not stop the window from closing.
    if (m_tablak) {
        // The return lives as long as the window.
        try {
            const QSqlDatabase db = dataModule().MainConnection();
            common::TempTablaTorles(db, u"tempabevgyujto"_s);
            common::TempTablaTorles(db, u"tempabev"_s);
        } catch (const db::DbError&) {
            // A session that is gone took its tables with it.
        }
        m_tablak = false;
    }
    KimutatasAblak::done(result);
}

namespace taxreturns {

void AbevElonezetMegnyitas(QWidget* parent, const AbevIdoszak& idoszak)
{
    TAbevElonezetForm AbevElonezetForm(idoszak, parent);
    // A return that could not be computed opens no window.
    if (AbevElonezetForm.BevallasKeszites()) {
        AbevElonezetForm.exec();
    }
}

} // namespace taxreturns
