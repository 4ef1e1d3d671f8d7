/*
 * Shows the postings of one money place with a running balance, and starts printing, export,
 * partner sheet and reordering from the same rows. A refresh leads to GenerateQuery, which turns
 * the criteria, the chosen place and the sort into a statement, then starts the row stream with
 * the totals query beside it. Rows can therefore be on screen before the totals; osszesenOlvasva
 * fills in the heading, footer and balances when these arrive. Printing, export and colouring use
 * the place and totals of the last build, not the combo's current state. PozicionalandoID carries
 * the row to return to across a rebuild.
 */
#include "penzforglista.h"

#include "common/sql.h"
#include "connections.h"
#include "konyveles.h"
#include "konyvelesbetoltes.h"
#include "launchers.h"
#include "messages/messages.h"
#include "penzforglistanyomt.h"
#include "penzforgszures.h"
#include "session.h"
#include "ui_penzforglista.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using reports::PenzforgSor;

namespace {

// The layout key and the caption are separate constants though their texts match, so the title can
// change without changing the key given to the base.
const QString layoutKey = u"Pénzforgalmi lista"_s;
const QString cim = u"Pénzforgalmi lista"_s;

// Pairs each column description with a getter for its cell. The field names are also lookup keys:
// the footer, the sort and the export totals find columns by them, so a rename must be made there
// too. The form is still under construction when this runs, so w is only stored in the lambda and
// not used yet.
PenzforgSorok* penzforgModel(TPenzforgListaForm* w)
{
    using Column = PenzforgSorok::Column;
    const auto centred = Qt::AlignCenter;
    QList<Column> columns = {
        {{u"ID"_s, u"Iktatószám"_s, 9, true, false, Qt::AlignRight | Qt::AlignVCenter, BrowseFormat::Integer},
         [](const PenzforgSor& s) { return QVariant(s.id); }},
        {{u"DATUM"_s, u"Dátum"_s, 11, true, false, centred, BrowseFormat::Date},
         [](const PenzforgSor& s) { return QVariant(s.datum); }},
        {{u"BIZONYLATSZAM"_s, u"Bizonylatszám"_s, 14}, [](const PenzforgSor& s) { return QVariant(s.bizonylatszam); }},
        {{u"UGYFELNEV"_s, u"Partner neve"_s, 24}, [](const PenzforgSor& s) { return QVariant(s.ugyfelnev); }},
        {{u"MEGNEVEZES"_s, u"Gazdasági esemény"_s, 26}, [](const PenzforgSor& s) { return QVariant(s.megnevezes); }},
        {BrowseColumn::forint(u"BEVETEL"_s, u"Bevétel"_s, 14),
         [](const PenzforgSor& s) { return QVariant::fromValue(s.bevetel); }},
        {BrowseColumn::forint(u"KIADAS"_s, u"Kiadás"_s, 14),
         [](const PenzforgSor& s) { return QVariant::fromValue(s.kiadas); }},
        // Known once the opening balance came with the totals.
        {BrowseColumn::forint(u"CALCEGYENLEG"_s, u"Egyenleg"_s, 15),
         [w](const PenzforgSor& s) {
             // Under a filter of dates only, the cell stays empty until the totals are read, since
             // a balance without its opening amount would be wrong. With other filters no opening
             // balance is used, so the value can be shown at once.
             return w->osszesen().olvasva || !w->CsakDatumSzures() ? QVariant::fromValue(w->egyenleg(s)) : QVariant();
         }},
        {{u"MEGJEGYZES"_s, u"Megjegyzés"_s, 30}, [](const PenzforgSor& s) { return QVariant(s.megjegyzes); }},
        {BrowseColumn::hidden(u"UGYFELID"_s), [](const PenzforgSor& s) { return QVariant(s.ugyfelid); }},
        {BrowseColumn::hidden(u"PVAGYB"_s), [](const PenzforgSor& s) { return QVariant(s.pvagyb); }},
        {BrowseColumn::hidden(u"BVAGYK"_s), [](const PenzforgSor& s) { return QVariant(s.bvagyk); }},
        {BrowseColumn::hidden(u"BRUTTO"_s), [](const PenzforgSor& s) { return QVariant::fromValue(s.brutto); }},
        {BrowseColumn::hidden(u"SZAMLAID"_s), [](const PenzforgSor& s) { return QVariant(s.szamlaid); }},
        {BrowseColumn::hidden(u"SORREND"_s), [](const PenzforgSor& s) { return QVariant(s.sorrend); }},
    };
    return new PenzforgSorok(
        columns, [](const PenzforgSor& s) { return qint64(s.id); }, [](const PenzforgSor& s) { return s.id; });
}

} // namespace

// The criteria are kept by reference, so the caller's object must outlive the form. The cast of
// rows() holds because penzforgModel creates exactly that type.
TPenzforgListaForm::TPenzforgListaForm(Kriteriumok& criteria, QWidget* parent)
    : KimutatasAblak(FormNev, u"PenzforgGrid"_s, penzforgModel(this), layoutKey, parent)
    , m_criteria(criteria)
    , m_ui(std::make_unique<Ui::TPenzforgListaForm>())
    , m_rows(static_cast<PenzforgSorok*>(rows()))
    , m_stream(new StreamedRows<PenzforgSor>(m_rows, reports::readPenzforgSor, this))
{
    m_ui->setupUi(this);
    szuro<TPenzforgSzuresForm>(m_criteria);
    setHelpTopic(u"penzforglista.htm"_s);
    Jellemzok j;
    j.cim = cim;
    j.jog = u"PENZFORGLISTA_LISTANYOMTATAS"_s;
    j.nyomtatoAblak = u"PenzforglistanyomtForm"_s;
    j.minimumSzelesseg = 952;
    j.megtekintes = true;
    j.partner = true;
    j.egyeb = true;
    keret(j);
    setStream(m_stream);
    // Any direction other than DESC is taken as ascending.
    m_stream->finished = [this] {
        // The statement's order is the grid's sort: the search may rely on it.
        m_rows->setSortedBy(m_rows->fieldColumn(browse()->RendezesMezo),
                            browse()->RendezesIrany == u"DESC"_s ? Qt::DescendingOrder : Qt::AscendingOrder);
    };
    addAction(m_ui->KorabbiAct);
    addAction(m_ui->KesobbiAct);
    connect(m_ui->KorabbiAct, &QAction::triggered, this, [this] { NaponBeluliAtrendezesMeghivasa(u"FEL"_s); });
    connect(m_ui->KesobbiAct, &QAction::triggered, this, [this] { NaponBeluliAtrendezesMeghivasa(u"LE"_s); });

    // The money place, beside the search box.
    auto* helyLabel = new QLabel(u"Pénzmozgás helye:"_s, body());
    m_helyCombo = new QComboBox(body());
    m_helyCombo->setObjectName(u"BPCombo"_s);
    m_helyCombo->setMinimumContentsLength(18);
    // Each insertion goes to position 0, so the order is reversed: the result reads label, combo,
    // gap, then what was there before.
    searchRow()->insertSpacing(0, 12);
    searchRow()->insertWidget(0, m_helyCombo);
    searchRow()->insertWidget(0, helyLabel);
    connect(m_helyCombo, &QComboBox::currentIndexChanged, this, &TPenzforgListaForm::helyValtozas);
    // The period's opening and closing balance.
    m_nyitoCimke = new QLabel(u"Időszak nyitó:"_s, body());
    m_nyito = new QLabel(body());
    m_nyito->setObjectName(u"NyitoLabel"_s);
    m_zaroCimke = new QLabel(u"Időszak záró:"_s, body());
    m_zaro = new QLabel(body());
    m_zaro->setObjectName(u"ZaroLabel"_s);
    // On a row of their own under the totals, so that the search line keeps its room.
    auto* balances = new QHBoxLayout;
    for (QLabel* l : {m_nyitoCimke, m_nyito, m_zaroCimke, m_zaro}) {
        balances->addWidget(l);
    }
    // The four labels stand at 0 to 3, so the gap goes in at 2 and separates the opening pair from
    // the closing pair.
    balances->insertSpacing(balances->indexOf(m_zaroCimke), 24);
    balances->addStretch(1);
    // The cast is unchecked: the body must have a vertical layout, and the footer must be in it
    // for the row to land right below.
    auto* column = static_cast<QVBoxLayout*>(body()->layout());
    column->insertLayout(column->indexOf(footer()) + 1, balances);

    QAction* megtekint = action(u"MegtekintAct"_s);
    megtekint->setEnabled(bool(launchers::konyvelesRogzit()));
    QAction* partner = action(u"PartnerAct"_s);
    // One submenu serves both menus; the form owns it, so neither menu deletes it.
    auto* sorrend = new QMenu(u"Napon belüli sorrend állítása"_s, this);
    sorrend->addActions({m_ui->KorabbiAct, m_ui->KesobbiAct});
    egyebMenu()->addMenu(sorrend);
    egyebMenu()->addAction(partner);
    QAction* modosit = new QAction(u"Könyvelési tétel megtekintése (módosítása)"_s, this);
    connect(modosit, &QAction::triggered, megtekint, &QAction::trigger);
    racsMenu()->addAction(modosit);
    racsMenu()->addMenu(sorrend);
    racsMenu()->addAction(partner);

    // The current row's colour first; then a cash desk's negative balance paints the row.
    m_rows->cellStyle = [this](int row, int, BrowseCellStyle& s) {
        // A marked key of 0 matches no row. A marked row without a valid background falls through
        // and can still get the negative colour.
        if (m_rows->markedKey() != 0 && m_rows->keyAt(row) == m_rows->markedKey() && s.background.isValid()) {
            return;
        }
        if (negativPenztar(m_rows->rowAt(row))) {
            s.background = session().NegativEgyenlegSzin;
            s.text = QColor(Qt::black);
        }
    };
}

TPenzforgListaForm::~TPenzforgListaForm() = default;

// Writes into the caller's criteria and builds nothing, so the dates take effect at the next
// build.
void TPenzforgListaForm::InduloElsoalaphelyzet()
{
    m_criteria.datumtol = session().KonyvelesIdoszakTol;
    m_criteria.datumig = session().KonyvelesIdoszakIg;
}

// Each showing starts again from date order and the default place, then builds once, after the
// places are known.
void TPenzforgListaForm::FormShow()
{
    browse()->RendezesMezo = u"DATUM"_s;
    browse()->RendezesIrany = u"ASC"_s;
    PozicionalandoID = 0;
    {
        // Filling the combo changes its index, which would run helyValtozas and rebuild from a
        // half-filled list.
        const QSignalBlocker block(m_helyCombo);
        m_helyCombo->clear();
        m_helyek.clear();
        int start = 2;
        olvasas([&] {
            m_helyek = reports::PenzHelyek(dataModule().MainConnection());
            start = reports::AlapertelmezettHelyIndex(dataModule().MainConnection());
        });
        // With no places read, a single entry with id 0 and no type keeps the combo usable.
        if (m_helyek.isEmpty()) {
            m_helyek = {{u"Minden hely"_s, 0, QString()}};
            start = 0;
        }
        for (const reports::PenzHely& h : m_helyek) {
            m_helyCombo->addItem(h.nev);
        }
        // Keeps the start inside the list: a start of 2 with two places gives index 1.
        m_helyCombo->setCurrentIndex(qMin(start, int(m_helyek.size()) - 1));
    }
    Frissites();
    grid()->setFocus();
}

// Prepares a build in a fixed order: stop the old stream, replace the place, statement and totals,
// reset the labels, then attach the totals query and start.
void TPenzforgListaForm::GenerateQuery()
{
    // Comes first, so the earlier stream is stopped before the members its callbacks use are
    // replaced.
    m_stream->cancel();
    // An index outside the list, such as -1 for an empty combo, yields a default place instead of
    // failing.
    m_hely = m_helyek.value(m_helyCombo->currentIndex());
    m_epites = reports::PenzforgLekerdezes(m_criteria, m_hely, browse()->RendezesMezo, browse()->RendezesIrany);
    m_osszesen = {};
    m_osszesen.CsakDatumSzures = m_epites.CsakDatumSzures;
    szuresJelzes(m_epites.szurt, m_epites.leiras);
    fejlecSzoveg(cim);
    footer()->clear();
    // Opening and closing balance make sense only when nothing but dates restricts the rows. The
    // old amounts are cleared so they do not stand beside the new rows while the totals are on
    // their way.
    for (QLabel* l : {m_nyitoCimke, m_nyito, m_zaroCimke, m_zaro}) {
        l->setVisible(m_epites.CsakDatumSzures);
        if (l == m_nyito || l == m_zaro) {
            l->clear();
        }
    }
    // The query works on its own copy of the build, so a later change of m_epites cannot alter it.
    m_stream->setTotals<reports::PenzforgOsszesen>(
        [e = m_epites](const QSqlDatabase& d) { return reports::PenzforgOsszesites(d, e); },
        [this](const reports::PenzforgOsszesen& o) { osszesenOlvasva(o); });
    m_stream->start(dataModule().mainName(), u"_Penzforglista"_s, m_epites.rowsSql, m_epites.values);
}

// Takes over the totals of the current build and refreshes what depends on them. With 12 postings
// the heading becomes "Pénzforgalmi lista (12 tétel)".
void TPenzforgListaForm::osszesenOlvasva(const reports::PenzforgOsszesen& o)
{
    m_osszesen = o;
    // The flag is taken from the build again, because the assignment above replaced the whole
    // struct.
    m_osszesen.CsakDatumSzures = m_epites.CsakDatumSzures;
    if (!m_epites.CsakDatumSzures) {
        m_osszesen.IdoszakNyitoEgyenleg = Money();
    }
    fejlecSzoveg(cim + u" ("_s + QString::number(o.darab) + u" tétel)"_s);
    BrowseFooter* f = footer();
    f->clear();
    f->setText(m_rows->fieldColumn(u"MEGNEVEZES"_s), u"Időszak bevétel, kiadás, összesen:"_s);
    f->setText(m_rows->fieldColumn(u"BEVETEL"_s), reports::Ft(o.SumBevetel));
    f->setText(m_rows->fieldColumn(u"KIADAS"_s), reports::Ft(o.SumKiadas));
    f->setText(m_rows->fieldColumn(u"CALCEGYENLEG"_s), reports::Ft(o.egyenleg()));
    if (m_epites.CsakDatumSzures) {
        m_nyito->setText(reports::Ft(m_osszesen.IdoszakNyitoEgyenleg));
        m_zaro->setText(reports::Ft(m_osszesen.zaro()));
    }
    // The balances and their colours follow the opening balance.
    grid()->viewport()->update();
}

// Sends empty totals down the normal path, so heading and footer are reset as well. The flag is
// cleared last; the repaint requested there is only scheduled, so it already sees the cleared
// flag.
void TPenzforgListaForm::sikertelenEpites()
{
    m_osszesen = {};
    m_osszesen.CsakDatumSzures = m_epites.CsakDatumSzures;
    osszesenOlvasva(m_osszesen);
    m_osszesen.olvasva = false;
}

// Applies to places of type P alone, and only when the balance can be known. Exactly zero is not
// negative. Grid colours and export share this test.
bool TPenzforgListaForm::negativPenztar(const PenzforgSor& s) const
{
    return m_hely.tipus == u"P"_s && (m_osszesen.olvasva || !m_epites.CsakDatumSzures) && egyenleg(s) < Money();
}

// Without completing the stream first, the result would hold just the rows that had arrived so
// far.
QList<PenzforgSor> TPenzforgListaForm::sorokSorrendben()
{
    m_stream->complete();
    return m_rows->rowsInOrder();
}

// Null when there is no current row, so callers must test it.
const PenzforgSor* TPenzforgListaForm::aktualis() const
{
    return aktualisSor(m_rows);
}

// Remembers the current posting before the rebuild; with no current row the earlier target stays.
void TPenzforgListaForm::helyValtozas()
{
    if (const PenzforgSor* s = aktualis()) {
        PozicionalandoID = s->id;
    }
    Frissites();
}

// The place combo is left as it is here, so the user gets a message when it stands on anything but
// the first entry.
void TPenzforgListaForm::SzuresKikapcsolasa()
{
    KimutatasAblak::SzuresKikapcsolasa();
    if (m_helyCombo->currentIndex() != 0) {
        platform::messages().information(reports::SzuresKiHelySzoveg);
    }
}

void TPenzforgListaForm::Megtekintes()
{
    const auto& entry = launchers::konyvelesRogzit();
    const PenzforgSor* s = aktualis();
    if (!entry || !s || !core::Jogosultsag(u"KONYVELES_MEGTEKINT"_s)) {
        return;
    }
    // The launcher returns the id to return to; 0 means no rebuild is needed.
    PozicionalandoID = entry(s->id, 0, QString(), FormNev);
    if (PozicionalandoID != 0) {
        Frissites();
    }
}

void TPenzforgListaForm::PartnerAdatlap()
{
    const PenzforgSor* s = aktualis();
    // A null pointer tells "no row" apart from a row whose partner id is 0.
    partnerAdatlapMegnyitas(s ? &s->ugyfelid : nullptr);
}

// Moves the current posting up (FEL) or down (LE) within its day. It needs the modify right and a
// build that atrendezesTiltas accepts; the build's state is checked, not the filter's present
// content.
void TPenzforgListaForm::NaponBeluliAtrendezesMeghivasa(const QString& direction)
{
    const PenzforgSor* current = aktualis();
    if (!current || !core::Jogosultsag(u"KONYVELES_MODOSIT"_s)) {
        return;
    }
    // Copied, so the id and date stay those of the chosen row whatever happens to the model
    // meanwhile.
    const PenzforgSor s = *current;
    switch (reports::atrendezesTiltas(m_epites.CsakDatumSzures, m_hely)) {
    case reports::AtrendezesTiltas::Szures:
        platform::messages().warning(reports::SzuresTiltasSzoveg);
        return;
    case reports::AtrendezesTiltas::Hely:
        m_helyCombo->setFocus();
        platform::messages().warning(reports::HelyTiltasSzoveg);
        return;
    case reports::AtrendezesTiltas::Nincs:
        break;
    }
    bool moved = false;
    bool gone = false;
    if (!olvasas([&] {
            const QSqlDatabase db = dataModule().MainConnection();
            moved = postings::NaponBeluliAtrendezes(db, direction, s.id, s.datum);
            // The count runs only after a failed move and tells a deleted posting from one that
            // could not move. In the latter case the list stays as it is.
            gone = !moved && common::RekordSzam(db, u"id"_s, u"konyveles"_s, u"id = ?"_s, {s.id}) == 0;
        })) {
        return;
    }
    if (moved) {
        PozicionalandoID = s.id;
        Frissites();
    } else if (gone) {
        platform::messages().warning(postings::TetelTorolveUzenet);
        PozicionalandoID = 0;
        Frissites();
    }
}

std::unique_ptr<QDialog> TPenzforgListaForm::nyomtatasAblak()
{
    reports::PenzforgNyomtatasAdatok a;
    // Reads the stream to its end before the totals are copied. The print window then owns its
    // data, so later rebuilds do not change it.
    a.sorok = sorokSorrendben();
    a.osszesen = m_osszesen;
    a.szurt = szurt();
    a.leiras = SzuresLeiras();
    return std::make_unique<TPenzforglistanyomtForm>(std::move(a), this);
}

core::ExportTabla TPenzforgListaForm::exportTabla()
{
    core::ExportTabla t = KimutatasAblak::exportTabla();
    // The colour is fixed when the export table is made, while the balance is tested row by row.
    t.sorStilus = [this, fill = session().NegativEgyenlegSzin](int sor) {
        return negativPenztar(m_rows->rowAt(sor)) ? core::ExportSorStilus{false, fill} : core::ExportSorStilus{};
    };
    return t;
}

core::ExportOsszeg TPenzforgListaForm::exportOsszesen(const QString& field)
{
    // The list's own totals, as the footer shows them, and nothing under the other columns.
    return exportErtekek(field,
                         {{u"BEVETEL"_s, QVariant::fromValue(m_osszesen.SumBevetel)},
                          {u"KIADAS"_s, QVariant::fromValue(m_osszesen.SumKiadas)},
                          {u"CALCEGYENLEG"_s, QVariant::fromValue(m_osszesen.egyenleg())}});
}

QString TPenzforgListaForm::exportFajlnev()
{
    return reports::PenzforgFajlnev(m_hely);
}
