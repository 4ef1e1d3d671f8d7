/*
 * Shows the sums of account-assignment lines by posting title or by group, in a window whose mode
 * is fixed at construction. GenerateQuery copies the criteria, builds the query and starts the
 * stream; sorokOlvasva, hooked to the stream's finish, sums the rows and fills the heading and the
 * footer. Opening a row goes through lebontas, which turns the row and the copied criteria into
 * the filter of the line list. Print and export take their totals from m_osszesen, which is filled
 * only after the rows are in.
 */
#include "osszesitolista.h"

#include "connections.h"
#include "kontirsoroslista.h"
#include "konyvelesszures.h"
#include "osszesitolistanyomt.h"
#include "osszesitolistaszures.h"
#include "rights.h"
#include "session.h"
#include "settings/settings.h"
#include "singleinstance.h"
#include "ui_osszesitolista.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;
using reports::OsszesitoMod;
using reports::OsszesitoSor;

namespace {

// The mode's name is part of the key. The window is constructed with the same key that
// osszesitoModel looks up, so the two must not drift apart.
QString layoutKey(OsszesitoMod mod)
{
    return u"Osszesito lista "_s + reports::osszesitoModNev(mod);
}

// Both modes get the same set of columns, so lookups by field name work in either; the constructor
// hides what the group mode does not show.
OsszesitoSorok* osszesitoModel(OsszesitoMod mod)
{
    using Column = OsszesitoSorok::Column;
    // Without a stored layout the group's name takes the room of the code and the direction.
    const bool stored = !platform::Settings::read(true, u"GridParameter"_s, layoutKey(mod), QString()).isEmpty();
    // By group with nothing stored the name is 83 wide; by group with a stored layout, or by
    // title, it is 60.
    const int nameWidth = mod == OsszesitoMod::Csoport && !stored ? 83 : 60;
    QList<Column> columns = {
        {{u"GYORSKOD"_s, u"Gyorskód"_s, 10}, [](const OsszesitoSor& s) { return QVariant(s.gyorskod); }},
        {{u"MEGNEVEZES"_s, reports::osszesitoModNev(mod) + u" neve"_s, nameWidth},
         [](const OsszesitoSor& s) { return QVariant(s.megnevezes); }},
        {{u"CALCBVAGYK"_s, u"Pénzmozgás"_s, 7, true, false, Qt::AlignCenter},
         [](const OsszesitoSor& s) { return QVariant(s.calcBvagyk()); }},
        {BrowseColumn::forint(u"NETTO"_s, u"Nettó"_s, 14),
         [](const OsszesitoSor& s) { return QVariant::fromValue(s.netto); }},
        {BrowseColumn::forint(u"AFA"_s, u"ÁFA"_s, 14),
         [](const OsszesitoSor& s) { return QVariant::fromValue(s.afa); }},
        {BrowseColumn::forint(u"BRUTTO"_s, u"Bruttó"_s, 14),
         [](const OsszesitoSor& s) { return QVariant::fromValue(s.brutto); }},
        {BrowseColumn::hidden(u"ID"_s), [](const OsszesitoSor& s) { return QVariant(s.id); }},
        {BrowseColumn::hidden(u"BVAGYK"_s), [](const OsszesitoSor& s) { return QVariant(s.bvagyk); }},
    };
    // A title and a group are told apart by their id alone; by title the direction keeps
    // two titles of one id apart (there are none).
    return new OsszesitoSorok(
        columns, [](const OsszesitoSor& s) { return qint64(s.id); }, [](const OsszesitoSor& s) { return s.id; });
}

} // namespace

// The base is constructed first with the model made here, which is why rows() can be cast back to
// OsszesitoSorok. The stream takes m_rows, so m_rows has to stay declared before m_stream in the
// class.
TOsszesitolistaForm::TOsszesitolistaForm(Kriteriumok& criteria, QWidget* parent, OsszesitoMod mod)
    : KimutatasAblak(FormNev, u"OsszesitoGrid"_s, osszesitoModel(mod), layoutKey(mod), parent)
    , KimutatasMod(mod)
    , m_criteria(criteria)
    , m_ui(std::make_unique<Ui::TOsszesitolistaForm>())
    , m_rows(static_cast<OsszesitoSorok*>(rows()))
    , m_stream(new StreamedRows<OsszesitoSor>(
          m_rows, [mod](const QSqlQuery& q) { return reports::osszesitoSorOlvasas(q, mod); }, this))
{
    m_ui->setupUi(this);
    szuro<TOsszesitolistaSzuresForm>(m_criteria);
    setWindowTitle(reports::osszesitoCim(mod));
    setHelpTopic(u"osszesitolista.htm"_s);
    Jellemzok j;
    j.cim = reports::osszesitoCim(mod);
    j.jog = u"OSSZESITOLISTA_LISTANYOMTATAS"_s;
    j.nyomtatoAblak = TOsszesitolistaNyomtForm::FormNev;
    j.minimumSzelesseg = 814;
    j.megtekintes = true;
    keret(j);
    setMinimumHeight(600);
    setStream(m_stream);
    // The totals and the final heading depend on this hook; GenerateQuery only starts the reading
    // and returns without them.
    m_stream->finished = [this] { sorokOlvasva(); };
    footer();
    if (mod == OsszesitoMod::Csoport) {
        browse()->setFieldHidden(u"GYORSKOD"_s, true);
        browse()->setFieldHidden(u"CALCBVAGYK"_s, true);
    }
    // The extra menu entry triggers the existing action instead of calling Megtekintes itself, so
    // both take one path.
    QAction* megtekint = action(u"MegtekintAct"_s);
    QAction* erintett = new QAction(u"Érintett kontírsorok megtekintése"_s, this);
    connect(erintett, &QAction::triggered, megtekint, &QAction::trigger);
    racsMenu()->addAction(erintett);
    // Qt emits customContextMenuRequested only under this policy. For a scroll area the point is
    // in viewport coordinates, hence the mapping through viewport() and not through the grid.
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        racsMenu()->popup(grid()->viewport()->mapToGlobal(p));
    });
}

TOsszesitolistaForm::~TOsszesitolistaForm() = default;

// Writes through the reference, so the caller's own criteria change; the fields other than the two
// dates stay as they are.
void TOsszesitolistaForm::InduloElsoalaphelyzet()
{
    m_criteria.datumtol = session().KonyvelesIdoszakTol;
    m_criteria.datumig = session().KonyvelesIdoszakIg;
}

// The sort is set before Frissites because GenerateQuery puts it into the SQL. Setting
// m_elsoEpites again makes the next finished build place the cursor anew.
void TOsszesitolistaForm::FormShow()
{
    browse()->RendezesMezo = u"MEGNEVEZES"_s;
    browse()->RendezesIrany = u"ASC"_s;
    PozicionalandoID = 0;
    m_osszesen = {};
    m_elsoEpites = true;
    Frissites();
    grid()->setFocus();
}

// The running stream is cancelled before m_epites and the totals are replaced, so that old rows
// are not paired with a new build. The totals and the footer stay empty until sorokOlvasva.
void TOsszesitolistaForm::GenerateQuery()
{
    m_stream->cancel();
    // A copy, because m_criteria refers to an object that can change after the build; lebontas
    // works from this copy.
    m_epitesKriteriumai = m_criteria;
    m_epites = reports::osszesitoLekerdezes(m_criteria, KimutatasMod);
    m_osszesen = {};
    szuresJelzes(m_epites.szurt, m_epites.leiras);
    fejlecSzoveg(reports::osszesitoCim(KimutatasMod));
    footer()->clear();
    m_stream->start(dataModule().mainName(),
                    u"_Osszesitolista"_s,
                    reports::osszesitoSql(m_epites, browse()->RendezesMezo, browse()->RendezesIrany),
                    m_epites.values,
                    osszesitettOlvasas());
}

// The rows are few: the totals are summed from them once all are in.
void TOsszesitolistaForm::sorokOlvasva()
{
    // The rows arrive already ordered by the SQL, and this tells the model which order that is.
    // Any direction other than DESC counts as ascending, as with the ASC set in FormShow.
    m_rows->setSortedBy(m_rows->fieldColumn(browse()->RendezesMezo),
                        browse()->RendezesIrany == u"DESC"_s ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_osszesen = reports::osszesitoOsszesites(m_rows->rows(), m_epites);
    fejlecSzoveg(reports::osszesitoFejlec(KimutatasMod, int(m_rows->rows().size())));
    BrowseFooter* f = footer();
    f->clear();
    f->setText(m_rows->fieldColumn(u"NETTO"_s), reports::Ft(m_osszesen.netto));
    f->setText(m_rows->fieldColumn(u"AFA"_s), reports::Ft(m_osszesen.afa));
    f->setText(m_rows->fieldColumn(u"BRUTTO"_s), reports::Ft(m_osszesen.brutto));
    // Only the first finished build by title picks the column, so a later refresh leaves the
    // cursor's column alone. With the setting missing, the default 1 picks GYORSKOD. If there is
    // no current row and currentRow() gives -1, qMax turns it into row 0.
    if (m_elsoEpites && KimutatasMod == OsszesitoMod::Jogcim && m_rows->rowCount() > 0) {
        const bool gyorskod =
            platform::Settings::read(true, u"Beállítások"_s, u"Jogcímnél gyorskód preferálása"_s, u"1"_s) == u"1"_s;
        const int column = m_rows->fieldColumn(gyorskod ? u"GYORSKOD"_s : u"MEGNEVEZES"_s);
        grid()->setCurrentIndex(m_rows->index(qMax(0, browse()->currentRow()), column));
    }
    m_elsoEpites = false;
}

// Leaves the heading with a count of 0 and default amounts in the footer. m_elsoEpites is not
// cleared here, so the first build that does finish still places the cursor.
void TOsszesitolistaForm::sikertelenEpites()
{
    m_osszesen = {};
    fejlecSzoveg(reports::osszesitoFejlec(KimutatasMod, 0));
    footer()->clear();
    for (const QString& f : {u"NETTO"_s, u"AFA"_s, u"BRUTTO"_s}) {
        footer()->setText(m_rows->fieldColumn(f), reports::Ft({}));
    }
}

// The result can be null, so callers test it before use.
const OsszesitoSor* TOsszesitolistaForm::aktualis() const
{
    return aktualisSor(m_rows);
}

// By title the group list stays empty; by group it is read afresh from the database, and
// osszesitoLebontas gets it together with the row.
postings::PostingCriteria TOsszesitolistaForm::lebontas(const OsszesitoSor& row)
{
    common::TSzuresCsopArray csoportok;
    if (KimutatasMod == OsszesitoMod::Csoport) {
        // The posting filter's own entries, so that exactly this group is ticked there.
        postings::PostingCriteria filled;
        olvasas([&] { postings::csoportListakFeltoltese(dataModule().MainConnection(), filled); });
        csoportok = filled.Csoport1Csop;
    }
    return reports::osszesitoLebontas(m_epitesKriteriumai, KimutatasMod, row, csoportok);
}

void TOsszesitolistaForm::Megtekintes()
{
    const OsszesitoSor* s = aktualis();
    if (!s || !core::Jogosultsag(u"KONTIRSOROSLISTA_BELEP"_s)) {
        return;
    }
    // Both names are asked before anything is built: the line list and its posting filter must
    // each be allowed to open.
    if (!windowMayOpen(TKontirsoroslistaForm::FormNev) || !windowMayOpen(u"KonyvelesSzuresForm"_s)) {
        return;
    }
    // The lines of the row as the last build summed them, not as the filter reads now.
    postings::PostingCriteria criteria = lebontas(*s);
    // The line list keeps a reference to criteria, so criteria is declared first and outlives it;
    // exec() holds this method until the list closes.
    TKontirsoroslistaForm lines(criteria, this);
    lines.exec();
}

std::unique_ptr<QDialog> TOsszesitolistaForm::nyomtatasAblak()
{
    // Has to come before the rows and m_osszesen are copied, since both are final only when the
    // stream has finished.
    m_stream->complete();
    reports::OsszesitoNyomtatasAdatok a;
    a.mod = KimutatasMod;
    a.nevFelirat = m_rows->columns()[m_rows->fieldColumn(u"MEGNEVEZES"_s)].plainTitle();
    a.sorok = m_rows->rowsInOrder();
    a.osszesen = m_osszesen;
    a.szurt = szurt();
    a.leiras = SzuresLeiras();
    return std::make_unique<TOsszesitolistaNyomtForm>(std::move(a), this);
}

core::ExportOsszeg TOsszesitolistaForm::exportOsszesen(const QString& field)
{
    // The footer's signed totals as values, not the rows' plain sums; nothing elsewhere.
    return exportErtekek(field,
                         {{u"NETTO"_s, QVariant::fromValue(m_osszesen.netto)},
                          {u"AFA"_s, QVariant::fromValue(m_osszesen.afa)},
                          {u"BRUTTO"_s, QVariant::fromValue(m_osszesen.brutto)}});
}

QString TOsszesitolistaForm::exportFajlnev()
{
    return reports::osszesitoCim(KimutatasMod);
}
