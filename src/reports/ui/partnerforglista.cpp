/*
 * Shows each partner's invoice sums and open amount for one invoice type. The constructor settles
 * the type and writes it into the caller's criteria; GenerateQuery copies those criteria, builds
 * the query and starts the stream. When the stream finishes, sorokOlvasva sums the rows, and
 * lablec writes the totals under the grid. Opening a partner's invoices uses the copied criteria
 * and the built type, so it matches the figures on screen.
 */
#include "partnerforglista.h"

#include "clock/clock.h"
#include "connections.h"
#include "launchers.h"
#include "messages/messages.h"
#include "partnerforglistanyomt.h"
#include "partnerforgszures.h"
#include "rights.h"
#include "session.h"
#include "settings/settings.h"
#include "szamlanyilv.h"
#include "ui_partnerforglista.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;
using reports::PartnerForgSor;

namespace {

// The type matters only for the heading of the TARTOZAS column; the fields are the same for both
// types. The partner's id serves as the row's key.
PartnerForgSorok* partnerModel(const QString& tipus)
{
    using Column = PartnerForgSorok::Column;
    QList<Column> columns = {
        {{u"UGYFELID"_s, u"Kód"_s, 6, true, false, Qt::AlignRight | Qt::AlignVCenter},
         [](const PartnerForgSor& s) { return QVariant(s.ugyfelid); }},
        {{u"UGYFELNEV"_s, u"Partner neve"_s, 55}, [](const PartnerForgSor& s) { return QVariant(s.ugyfelnev); }},
        {BrowseColumn::forint(u"NETTO"_s, u"Nettó"_s, 15),
         [](const PartnerForgSor& s) { return QVariant::fromValue(s.netto); }},
        {BrowseColumn::forint(u"AFA"_s, u"ÁFA"_s, 15),
         [](const PartnerForgSor& s) { return QVariant::fromValue(s.afa); }},
        {BrowseColumn::forint(u"BRUTTO"_s, u"Bruttó"_s, 15),
         [](const PartnerForgSor& s) { return QVariant::fromValue(s.brutto); }},
        {BrowseColumn::forint(u"TARTOZAS"_s, reports::tartozasFelirat(tipus), 15),
         [](const PartnerForgSor& s) { return QVariant::fromValue(s.tartozas); }},
    };
    return new PartnerForgSorok(
        columns,
        [](const PartnerForgSor& s) { return qint64(s.ugyfelid); },
        [](const PartnerForgSor& s) { return s.ugyfelid; });
}

// Reduces any input to one of two types: B stays B, while everything else, an empty string or a
// small b included, becomes K.
QString tipusOf(const QString& t)
{
    return t == u"B"_s ? u"B"_s : u"K"_s;
}

} // namespace

// The base is constructed before the body can set the criteria's type, so the initialisers call
// tipusOf themselves. The layout key is thus B_SzamlaForg or K_SzamlaForg, which keeps the two
// layouts apart.
TPartnerForgListaForm::TPartnerForgListaForm(Kriteriumok& criteria, QWidget* parent, const QString& SzamlaTipus)
    : KimutatasAblak(FormNev,
                     u"PartnerForgGrid"_s,
                     partnerModel(tipusOf(SzamlaTipus)),
                     tipusOf(SzamlaTipus) + u"_SzamlaForg"_s,
                     parent)
    , m_criteria(criteria)
    , m_ui(std::make_unique<Ui::TPartnerForgListaForm>())
    , m_rows(static_cast<PartnerForgSorok*>(rows()))
    , m_stream(new StreamedRows<PartnerForgSor>(m_rows, reports::partnerForgSorOlvasas, this))
{
    // Set before the title is made and the filter is attached, as both work from m_criteria.
    m_criteria.SzamlaTipus = tipusOf(SzamlaTipus);
    m_ui->setupUi(this);
    szuro<TPartnerForgSzuresForm>(m_criteria);
    const QString cim = reports::partnerForgCim(m_criteria.SzamlaTipus);
    setWindowTitle(cim);
    setHelpTopic(u"partnerforglista.htm"_s);
    Jellemzok j;
    j.cim = cim;
    j.jog = u"PARTNERFORGLISTA_LISTANYOMTATAS"_s;
    j.nyomtatoAblak = TPartnerForgListanyomtForm::FormNev;
    j.minimumSzelesseg = 800;
    j.megtekintes = true;
    j.partner = true;
    j.egyeb = true;
    keret(j);
    setMinimumHeight(600);
    setStream(m_stream);
    // Without this hook the rows would appear with no totals and no count in the heading.
    m_stream->finished = [this] { sorokOlvasva(); };
    footer();

    QAction* partner = action(u"PartnerAct"_s);
    // One action object sits in both menus, so its state and its effect are the same in each.
    egyebMenu()->addAction(partner);
    // Renames the entry that is already first in the grid's menu, so the menu must not be empty at
    // this point.
    racsMenu()->actions().constFirst()->setText(u"Kapcsolódó műveletek:"_s);
    racsMenu()->addAction(partner);
}

TPartnerForgListaForm::~TPartnerForgListaForm() = default;

void TPartnerForgListaForm::InduloElsoalaphelyzet()
{
    // A missing setting counts as TELJESITES; any other value fills the issue dates. The pair that
    // is not chosen keeps what it held.
    const QString offered =
        platform::Settings::read(true, u"Beállítások"_s, u"Számla szűrés felajánlott dátum"_s, u"TELJESITES"_s);
    if (offered == u"TELJESITES"_s) {
        m_criteria.teljesitestol = session().SzamlaIdoszakTol;
        m_criteria.teljesitesig = session().SzamlaIdoszakIg;
    } else {
        m_criteria.kelttol = session().SzamlaIdoszakTol;
        m_criteria.keltig = session().SzamlaIdoszakIg;
    }
}

// Starts with the largest gross sum on top. The sort must be in place before Frissites, because
// GenerateQuery puts it into the SQL.
void TPartnerForgListaForm::FormShow()
{
    TartozasFelirat = reports::tartozasFelirat(m_criteria.SzamlaTipus);
    browse()->RendezesMezo = u"BRUTTO"_s;
    browse()->RendezesIrany = u"DESC"_s;
    PozicionalandoID = 0;
    m_osszesen = {};
    Frissites();
    grid()->setFocus();
}

// Cancels the old stream before replacing the build it belongs to, and empties the totals so that
// they are not shown against new rows.
void TPartnerForgListaForm::GenerateQuery()
{
    m_stream->cancel();
    // Kept by value: Megtekintes needs the criteria of this build even after the filter has been
    // edited.
    m_epitesKriteriumai = m_criteria;
    // The current day is passed in here, so a list left open keeps the day of its last build until
    // it is refreshed.
    m_epites = reports::partnerForgLekerdezes(m_criteria, platform::today());
    m_osszesen = {};
    szuresJelzes(m_epites.szurt, m_epites.leiras);
    fejlecSzoveg(reports::partnerForgCim(m_epites.tipus));
    footer()->clear();
    m_stream->start(dataModule().mainName(),
                    u"_PartnerForgLista"_s,
                    reports::partnerForgSql(m_epites, browse()->RendezesMezo, browse()->RendezesIrany),
                    m_epites.values,
                    osszesitettOlvasas());
}

// The rows are one per partner: the totals are summed from them once all are in.
void TPartnerForgListaForm::sorokOlvasva()
{
    // Tells the model the order the SQL has already applied; after FormShow that is BRUTTO,
    // descending.
    m_rows->setSortedBy(m_rows->fieldColumn(browse()->RendezesMezo),
                        browse()->RendezesIrany == u"DESC"_s ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Has to precede lablec, which reads m_osszesen and takes no arguments.
    m_osszesen = reports::partnerForgOsszesites(m_rows->rows());
    fejlecSzoveg(reports::partnerForgFejlec(m_epites.tipus, int(m_rows->rows().size())));
    lablec();
}

// Shared by the finished and the failed build, so both fill the same four columns; the caller sets
// m_osszesen first.
void TPartnerForgListaForm::lablec()
{
    BrowseFooter* f = footer();
    f->clear();
    f->setText(m_rows->fieldColumn(u"NETTO"_s), reports::Ft(m_osszesen.netto));
    f->setText(m_rows->fieldColumn(u"AFA"_s), reports::Ft(m_osszesen.afa));
    f->setText(m_rows->fieldColumn(u"BRUTTO"_s), reports::Ft(m_osszesen.brutto));
    f->setText(m_rows->fieldColumn(u"TARTOZAS"_s), reports::Ft(m_osszesen.tartozas));
}

// Resets the totals and then writes them out, so the footer shows default amounts and not those of
// an earlier build.
void TPartnerForgListaForm::sikertelenEpites()
{
    m_osszesen = {};
    fejlecSzoveg(reports::partnerForgFejlec(m_epites.tipus, 0));
    lablec();
}

// Can be null; Megtekintes and PartnerAdatlap each handle that case.
const PartnerForgSor* TPartnerForgListaForm::aktualis() const
{
    return aktualisSor(m_rows);
}

void TPartnerForgListaForm::Megtekintes()
{
    const PartnerForgSor* s = aktualis();
    if (!s) {
        return;
    }
    // The partner's invoices as the last build summed them, not as the filter reads now.
    const PartnerForgSor row = *s;
    // The lambda below captures this copy and row by reference, so it has to run before this
    // method returns. The copies keep it independent of the model's rows and of later builds.
    const Kriteriumok built = m_epitesKriteriumai;
    SzamlanyilvMegnyitas(this, m_epites.tipus, -1, false, [&](invoices::SzamlaSzuresKriteriumok& k) {
        reports::partnerForgLebontas(built, row, k);
    });
}

// With no current row a null pointer is passed on in place of an id, so the opener is called in
// either case.
void TPartnerForgListaForm::PartnerAdatlap()
{
    const PartnerForgSor* s = aktualis();
    partnerAdatlapMegnyitas(s ? &s->ugyfelid : nullptr, false);
}

std::unique_ptr<QDialog> TPartnerForgListaForm::nyomtatasAblak()
{
    // Finishes the reading first: rowsInOrder would otherwise give a partial list, and m_osszesen
    // is set only at the end of the stream.
    m_stream->complete();
    reports::PartnerForgNyomtatasAdatok a;
    // Taken from the build and not from the criteria, so the type belongs to the rows being
    // printed.
    a.tipus = m_epites.tipus;
    a.sorok = m_rows->rowsInOrder();
    a.osszesen = m_osszesen;
    a.szurt = szurt();
    a.leiras = SzuresLeiras();
    return std::make_unique<TPartnerForgListanyomtForm>(std::move(a), this);
}

// The name follows the type of the last build, like the heading and the print.
QString TPartnerForgListaForm::exportFajlnev()
{
    return reports::partnerForgFajlnev(m_epites.tipus);
}
