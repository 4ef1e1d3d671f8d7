/*
 * Yearly income statement window: one row per month with income, expense, monthly and cumulative
 * result. The base class starts a build and calls GenerateQuery(), which fixes the year, reads the
 * rows and derives the totals in m_osszesen from them. Footer, print data and export totals all
 * draw on m_osszesen, so it must be replaced together with the rows, as the success path and
 * sikertelenEpites() both do.
 */
#include "eredmenykimutatas.h"

#include "common/dates.h"
#include "connections.h"
#include "eredmenykimutatasnyomt.h"
#include "ui_eredmenykimutatas.h"

#include <QHBoxLayout>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;
using reports::EredmenySor;

namespace {

EredmenySorok* eredmenyModel(TEredmenykimutatasForm* w)
{
    using Column = EredmenySorok::Column;
    // The month cell shows a text such as "2024. " plus the month name, which would sort
    // alphabetically, so sorting is redirected to the numeric HO held in a hidden column.
    BrowseColumn honap{u"CALCMEGNEVEZES"_s, u"Hónap"_s, 17, true, true};
    honap.sortAs = u"HO"_s;
    BrowseColumn ho = BrowseColumn::hidden(u"HO"_s);
    ho.title = u"Hónap"_s;
    ho.widthChars = 10;
    QList<Column> columns{
        {honap,
         [w](const EredmenySor& s) { return QVariant(QString::number(w->ev()) + u". "_s + common::HonapNev(s.HO)); }},
        {BrowseColumn::forint(u"BEVETEL"_s, u"Bevétel"_s, 17),
         [](const EredmenySor& s) { return QVariant::fromValue(s.BEVETEL); }},
        {BrowseColumn::forint(u"KIADAS"_s, u"Kiadás"_s, 17),
         [](const EredmenySor& s) { return QVariant::fromValue(s.KIADAS); }},
        {BrowseColumn::forint(u"HAVIEREDMENY"_s, u"Havi eredmény"_s, 17),
         [](const EredmenySor& s) { return QVariant::fromValue(s.HAVIEREDMENY); }},
        {BrowseColumn::forint(u"EVESEREDMENY"_s, u"Éves eredmény"_s, 17),
         [](const EredmenySor& s) { return QVariant::fromValue(s.EVESEREDMENY); }},
        {ho, [](const EredmenySor& s) { return QVariant(s.HO); }},
    };
    return new EredmenySorok(
        columns, [](const EredmenySor& s) { return qint64(s.HO); }, [](const EredmenySor& s) { return s.HO; });
}

} // namespace

// eredmenyModel() receives this before the base class is constructed, so it may only store the
// pointer; ev() is first called when a cell is read. The cast of rows() holds because that same
// model went to the base.
TEredmenykimutatasForm::TEredmenykimutatasForm(QWidget* parent)
    : KimutatasAblak(FormNev, u"EredmenyGrid"_s, eredmenyModel(this), u"Eredmenykimutatas"_s, parent)
    , m_ui(std::make_unique<Ui::TEredmenykimutatasForm>())
    , m_rows(static_cast<EredmenySorok*>(rows()))
{
    m_ui->setupUi(this);
    setHelpTopic(u"eredmenykimutatas.htm"_s);
    Jellemzok j;
    j.cim = u"Eredménykimutatás"_s;
    j.jog = u"EREDMENYKIMUTATAS_LISTANYOMTATAS"_s;
    j.nyomtatoAblak = u"EredmenykimutatasNyomtForm"_s;
    j.minimumSzelesseg = 577;
    j.szures = false;
    j.kereses = false;
    j.pozicio = false;
    // keret() creates the top strip into which evValasztas() puts the year box, so it has to come
    // first.
    keret(j);
    evValasztas();
    footer();
}

TEredmenykimutatasForm::~TEredmenykimutatasForm() = default;

void TEredmenykimutatasForm::FormShow()
{
    evesMegjelenites();
}

void TEredmenykimutatasForm::GenerateQuery()
{
    const int evszam = epitendoEv();
    QList<EredmenySor> sorok;
    // On a database error olvasas() has already called sikertelenEpites() and returns false, so
    // rows and totals change here only after a complete read.
    if (olvasas([&] { sorok = reports::EredmenyOlvasas(dataModule().MainConnection(), evszam); })) {
        m_rows->setRows(sorok);
        m_osszesen = reports::EredmenyOsszesites(sorok);
        showFooter();
    }
}

void TEredmenykimutatasForm::sikertelenEpites()
{
    m_rows->setRows({});
    m_osszesen = {};
    showFooter();
}

void TEredmenykimutatasForm::showFooter()
{
    BrowseFooter* f = footer();
    f->clear();
    // The monthly result gets no footer text; the year's result stands under the cumulative
    // column.
    f->setText(m_rows->fieldColumn(u"BEVETEL"_s), reports::Ft(m_osszesen.SUMBEVETEL));
    f->setText(m_rows->fieldColumn(u"KIADAS"_s), reports::Ft(m_osszesen.SUMKIADAS));
    f->setText(m_rows->fieldColumn(u"EVESEREDMENY"_s), reports::Ft(m_osszesen.eves()));
}

std::unique_ptr<QDialog> TEredmenykimutatasForm::nyomtatasAblak()
{
    reports::EredmenyNyomtatasAdatok a;
    a.sorok = m_rows->rowsInOrder();
    a.osszesen = m_osszesen;
    // ev() gives the year the list was built for, which keeps the printed year in step with the
    // rows.
    a.ev = ev();
    return std::make_unique<TEredmenykimutatasNyomtForm>(std::move(a), this);
}

core::ExportOsszeg TEredmenykimutatasForm::exportOsszesen(const QString& field)
{
    // The income and the expense summed by formulas, the year's result as a value.
    if (field == u"HAVIEREDMENY"_s) {
        return {core::ExportOsszeg::Mod::Ures, {}};
    }
    if (field == u"EVESEREDMENY"_s) {
        return {core::ExportOsszeg::Mod::Ertek, QVariant::fromValue(m_osszesen.eves())};
    }
    return {};
}

QString TEredmenykimutatasForm::exportFajlnev()
{
    return u"Eredménykimutatás "_s + QString::number(ev());
}
