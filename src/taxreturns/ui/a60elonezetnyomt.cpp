/*
 * Offers the options of the A60 print and builds its report. The caller's totals and captions stay
 * in m_adatok; each build adds the heading lines, the time, the footer and newly read rows, then
 * passes all of it on with the chosen options.
 */
#include "a60elonezetnyomt.h"

#include "common/printing.h"
#include "ui_a60elonezetnyomt.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// These texts both declare the options to the base dialog and ask for their state in buildReport,
// so the two places must share one constant.
const QString Datum = u"A60 bevallás listadátum"_s;
const QString Racsozas = u"A60 bevallás listarácsozás"_s;
const QString Satirozas = u"A60 bevallás listasatírozás"_s;

} // namespace

Ta60elonezetnyomtForm::Ta60elonezetnyomtForm(taxreturns::A60NyomtatasAdatok adatok, QWidget* parent)
    : ListPrintDialog(
        u"A60elonezetnyomtForm"_s,
        {{Datum, u"CBDatum"_s, true}, {Racsozas, u"CBRacsozas"_s, false}, {Satirozas, u"CBSatirozas"_s, true}},
        parent)
    , m_ui(std::make_unique<Ui::Ta60elonezetnyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(u"A60-as összesítő nyilatkozat"_s);
    setHelpTopic(u"a60bevallas_nyomtatas.htm"_s);
}

Ta60elonezetnyomtForm::~Ta60elonezetnyomtForm() = default;

report::Report Ta60elonezetnyomtForm::buildReport()
{
    const ListLines lines = listLines();
    m_adatok.lista1Sor = lines.first;
    m_adatok.lista2Sor = lines.second;
    m_adatok.nyomtatasIdeje = QDateTime::currentDateTime();
    m_adatok.lablec = common::ListaLablec();
    dbWork([&] { m_adatok.sorok = taxreturns::A60NyomtatasiSorok(database(Database::Company)); });
    report::ListOptions o;
    o.date = option(Datum);
    o.gridLines = option(Racsozas);
    o.shading = option(Satirozas);
    o.shade = common::listShadeColour();
    return taxreturns::A60Nyomtatas(m_adatok, o);
}
