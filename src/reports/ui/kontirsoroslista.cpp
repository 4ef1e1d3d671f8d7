/*
 * Shows posting lines in a streamed grid with totals, print and export. A rebuild turns the
 * criteria into m_epites, from which both the row statement and the totals query are made; the
 * rows flow into m_rows and the totals arrive through osszesenOlvasva. The caption, footer, print
 * and export then use m_osszesen and m_epites, not the live criteria, so they match the last
 * build. Code that needs the whole list has to complete the stream first.
 */
#include "kontirsoroslista.h"

#include "common/amounts.h"
#include "common/lookups.h"
#include "common/settings.h"
#include "connections.h"
#include "kontirsoroslistanyomt.h"
#include "konyvelesszuresform.h"
#include "launchers.h"
#include "messages/messages.h"
#include "session.h"
#include "ui_kontirsoroslista.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;
using reports::KontirSor;

namespace {

// Serves as the header caption, as the heading until the count is known and as the export's file
// name, so it has to stay valid as a file name.
const QString cim = u"Kontírsorok listája"_s;

// Pairs each column with the getter of its value. The field names are also looked up by
// fieldColumn, the footer, the export totals and the sort, so renaming one means changing those
// places too.
KontirSorok* kontirModel()
{
    using Column = KontirSorok::Column;
    const auto centred = Qt::AlignCenter;
    BrowseColumn mennyiseg{u"MENNYISEG"_s, u"Mennyiség"_s, 14, true, false, Qt::AlignRight | Qt::AlignVCenter};
    mennyiseg.format = BrowseFormat::Quantity;
    QList<Column> columns = {
        {{u"FEJID"_s, u"Iktatószám"_s, 9, true, false, Qt::AlignRight | Qt::AlignVCenter},
         [](const KontirSor& s) { return QVariant(s.fejid); }},
        {{u"DATUM"_s, u"Dátum"_s, 12, true, false, centred}, [](const KontirSor& s) { return QVariant(s.datum); }},
        {{u"BIZONYLATSZAM"_s, u"Bizonylatszám"_s, 14}, [](const KontirSor& s) { return QVariant(s.bizonylatszam); }},
        {{u"UGYFELNEV"_s, u"Partner neve"_s, 31}, [](const KontirSor& s) { return QVariant(s.ugyfelnev); }},
        {{u"CALCJOGCIM"_s, u"Jogcím"_s, 30}, [](const KontirSor& s) { return QVariant(s.jogcim); }},
        {{u"CALCOSZLOP"_s, u"Stelvarodnik oszlopa"_s, 32}, [](const KontirSor& s) { return QVariant(s.oszlop); }},
        {{u"CALCAFANEV"_s, u"ÁFA%"_s, 6, true, false, centred}, [](const KontirSor& s) { return QVariant(s.afanev); }},
        {BrowseColumn::forint(u"NETTO"_s, u"Nettó"_s, 14),
         [](const KontirSor& s) { return QVariant::fromValue(s.netto); }},
        {BrowseColumn::forint(u"AFA"_s, u"ÁFA"_s, 14), [](const KontirSor& s) { return QVariant::fromValue(s.afa); }},
        {BrowseColumn::forint(u"BRUTTO"_s, u"Bruttó"_s, 14),
         [](const KontirSor& s) { return QVariant::fromValue(s.brutto); }},
        {{u"MEGJEGYZES"_s, u"Megjegyzés"_s, 50}, [](const KontirSor& s) { return QVariant(s.megjegyzes); }},
        {{u"CALCCSOPORT"_s, u"Csoport"_s, 20}, [](const KontirSor& s) { return QVariant(s.csoport); }},
        {{u"VTSZ"_s, u"VTSZ"_s, 15}, [](const KontirSor& s) { return QVariant(s.vtsz); }},
        {mennyiseg,
         [](const KontirSor& s) {
             // A missing quantity becomes a null value of type double, which keeps it distinct
             // from a real 0 without changing the column's type.
             return s.mennyiseg ? QVariant(*s.mennyiseg) : QVariant(QMetaType::fromType<double>());
         }},
        {{u"CALCMEE"_s, u"Mee."_s, 5, true, true},
         [](const KontirSor& s) { return QVariant(common::VtszMertekegyseg(s.vtsz)); }},
        {BrowseColumn::hidden(u"ID"_s), [](const KontirSor& s) { return QVariant(s.id); }},
        {BrowseColumn::hidden(u"UGYFELID"_s), [](const KontirSor& s) { return QVariant(s.ugyfelid); }},
        {BrowseColumn::hidden(u"SORREND"_s), [](const KontirSor& s) { return QVariant(s.sorrend); }},
        {BrowseColumn::hidden(u"BVAGYK"_s), [](const KontirSor& s) { return QVariant(s.bvagyk); }},
    };
    // The row key is the line's own id, not fejid, because several lines can belong to one
    // posting.
    return new KontirSorok(
        columns, [](const KontirSor& s) { return qint64(s.id); }, [](const KontirSor& s) { return s.id; });
}

} // namespace

// The base receives the model from kontirModel(), and rows() gives it back for the cast. m_rows
// must be declared before m_stream in the class, since members initialise in declaration order and
// the stream is built on m_rows.
TKontirsoroslistaForm::TKontirsoroslistaForm(Kriteriumok& criteria, QWidget* parent)
    : KimutatasAblak(FormNev, u"KontirsorGrid"_s, kontirModel(), u"Kontirsorok listaja"_s, parent)
    , m_criteria(criteria)
    , m_ui(std::make_unique<Ui::TKontirsoroslistaForm>())
    , m_rows(static_cast<KontirSorok*>(rows()))
    , m_stream(new StreamedRows<KontirSor>(m_rows, reports::kontirSorOlvasas, this))
{
    m_ui->setupUi(this);
    szuro<TKonyvelesSzuresForm>(m_criteria);
    setHelpTopic(u"kontirsoroslista.htm"_s);
    Jellemzok j;
    j.cim = cim;
    j.jog = u"KONTIRSOROSLISTA_LISTANYOMTATAS"_s;
    j.nyomtatoAblak = TKontirsoroslistanyomtForm::FormNev;
    j.minimumSzelesseg = 1024;
    j.megtekintes = true;
    j.partner = true;
    j.egyeb = true;
    keret(j);
    setMinimumHeight(600);
    setStream(m_stream);
    m_stream->finished = [this] {
        // The statement's order is the grid's sort: the search may rely on it.
        m_rows->setSortedBy(m_rows->fieldColumn(browse()->RendezesMezo),
                            browse()->RendezesIrany == u"DESC"_s ? Qt::DescendingOrder : Qt::AscendingOrder);
    };
    footer();

    QAction* megtekint = action(u"MegtekintAct"_s);
    // Tested once, here: the posting editor's launcher has to be registered before this window is
    // constructed, or the action stays disabled.
    megtekint->setEnabled(bool(launchers::konyvelesRogzit()));
    QAction* partner = action(u"PartnerAct"_s);
    egyebMenu()->addAction(partner);
    QAction* modosit = new QAction(u"Könyvelési tétel megtekintése (módosítása)"_s, this);
    // Forwarding to megtekint keeps a single handler behind the key and the right-click entry.
    connect(modosit, &QAction::triggered, megtekint, &QAction::trigger);
    racsMenu()->addAction(modosit);
    racsMenu()->addSeparator();
    racsMenu()->addAction(partner);
}

TKontirsoroslistaForm::~TKontirsoroslistaForm() = default;

// Replaces the reset dates with the session's posting period. The filter dialog works on the same
// criteria object, so it opens with these dates.
void TKontirsoroslistaForm::InduloElsoalaphelyzet()
{
    m_criteria.datumtol = session().KonyvelesIdoszakTol;
    m_criteria.datumig = session().KonyvelesIdoszakIg;
}

void TKontirsoroslistaForm::FormShow()
{
    // The sort has to be set before Frissites(), because GenerateQuery writes it into the
    // statement.
    browse()->RendezesMezo = u"DATUM"_s;
    browse()->RendezesIrany = u"ASC"_s;
    PozicionalandoID = 0;
    m_osszesen = {};
    // If the read fails, m_vtsz keeps the value it had, and the columns below follow that.
    olvasas([&] {
        m_vtsz = common::CegBeallitasOlvas(dataModule().MainConnection(), u"VTSZ adatok rogzitese"_s, u"0"_s) == u"1"_s;
    });
    // The unit in CALCMEE is worked out from the VTSZ code, so the three columns are shown or
    // hidden together.
    for (const QString& f : {u"VTSZ"_s, u"MENNYISEG"_s, u"CALCMEE"_s}) {
        browse()->setFieldHidden(f, !m_vtsz);
    }
    Frissites();
    grid()->setFocus();
}

// Stops the earlier read before replacing m_epites and m_osszesen, so that its results do not mix
// with the new build. The heading goes back to the plain caption and the footer is emptied until
// the new totals arrive.
void TKontirsoroslistaForm::GenerateQuery()
{
    m_stream->cancel();
    m_epites = reports::kontirsorLekerdezes(m_criteria);
    m_osszesen = {};
    szuresJelzes(m_epites.szurt, m_epites.leiras);
    fejlecSzoveg(cim);
    footer()->clear();
    // The query lambda owns a copy of m_epites and uses the connection handed to it, so a later
    // rebuild cannot alter its conditions. Only the second lambda touches the window.
    m_stream->setTotals<reports::KontirOsszesen>(
        [e = m_epites](const QSqlDatabase& d) { return reports::kontirOsszesites(d, e); },
        [this](const reports::KontirOsszesen& o) { osszesenOlvasva(o); });
    m_stream->start(dataModule().mainName(),
                    u"_Kontirsoroslista"_s,
                    reports::kontirsorSql(m_epites, browse()->RendezesMezo, browse()->RendezesIrany),
                    m_epites.values);
}

// The one place where totals enter the window: m_osszesen, the count in the heading and the footer
// change together, which keeps print and export in step with what is shown.
void TKontirsoroslistaForm::osszesenOlvasva(const reports::KontirOsszesen& o)
{
    m_osszesen = o;
    fejlecSzoveg(reports::kontirsorFejlec(o.count));
    BrowseFooter* f = footer();
    f->clear();
    f->setText(m_rows->fieldColumn(u"NETTO"_s), reports::Ft(o.netto));
    f->setText(m_rows->fieldColumn(u"AFA"_s), reports::Ft(o.afa));
    f->setText(m_rows->fieldColumn(u"BRUTTO"_s), reports::Ft(o.brutto));
    f->setText(m_rows->fieldColumn(u"MENNYISEG"_s), common::OsszegFormazas(6, o.mennyiseg));
}

void TKontirsoroslistaForm::sikertelenEpites()
{
    // Empty totals take the same path as real ones, so a failed build leaves no old sums behind.
    osszesenOlvasva({});
}

QList<KontirSor> TKontirsoroslistaForm::sorokSorrendben()
{
    // The stream may have delivered only its first rows so far; without this the print would get a
    // partial list.
    m_stream->complete();
    return m_rows->rowsInOrder();
}

// The pointer leads into the model's own row, so it must not be used after a rebuild.
const KontirSor* TKontirsoroslistaForm::aktualis() const
{
    return aktualisSor(m_rows);
}

void TKontirsoroslistaForm::Megtekintes()
{
    const auto& entry = launchers::konyvelesRogzit();
    const KontirSor* s = aktualis();
    // The right is checked last, so it is asked about only when there is an editor and a row to
    // open.
    if (!entry || !s || !core::Jogosultsag(u"KONYVELES_MEGTEKINT"_s)) {
        return;
    }
    const int saved = entry(s->fejid, 0, QString(), FormNev);
    // Zero means nothing was saved, so the list and the cursor stay as they are.
    if (saved == 0) {
        return;
    }
    // After the rebuild the cursor stands on the saved posting's first line in the list's order.
    PozicionalandoID = 0;
    Frissites();
    // The saved posting may lie beyond the rows read so far, so the rest is loaded before the
    // search.
    m_stream->complete();
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        if (m_rows->rowAt(r).fejid == saved) {
            browse()->setCurrentKey(m_rows->keyAt(r));
            grid()->scrollTo(grid()->currentIndex());
            break;
        }
    }
}

void TKontirsoroslistaForm::PartnerAdatlap()
{
    const KontirSor* s = aktualis();
    partnerAdatlapMegnyitas(s ? &s->ugyfelid : nullptr);
}

std::unique_ptr<QDialog> TKontirsoroslistaForm::nyomtatasAblak()
{
    reports::KontirNyomtatasAdatok a;
    // Fetched first because completing the stream can still bring in totals, which the next line
    // copies.
    a.sorok = sorokSorrendben();
    a.osszesen = m_osszesen;
    a.bevetel = m_epites.bevetel;
    a.kiadas = m_epites.kiadas;
    a.szurt = szurt();
    a.leiras = SzuresLeiras();
    return std::make_unique<TKontirsoroslistanyomtForm>(std::move(a), this);
}

// Reads m_osszesen as it stands, so the totals must have arrived before the export asks for them.
core::ExportOsszeg TKontirsoroslistaForm::exportOsszesen(const QString& field)
{
    // The footer's signed totals as values, not the rows' plain sums; nothing elsewhere.
    return exportErtekek(field,
                         {{u"NETTO"_s, QVariant::fromValue(m_osszesen.netto)},
                          {u"AFA"_s, QVariant::fromValue(m_osszesen.afa)},
                          {u"BRUTTO"_s, QVariant::fromValue(m_osszesen.brutto)},
                          {u"MENNYISEG"_s, m_osszesen.mennyiseg}});
}

QString TKontirsoroslistaForm::exportFajlnev()
{
    return cim;
}
