/*
 * Completes the partner data handed over at construction with what the dialog holds at each build,
 * namely the two list lines, the print time, the footer and the shading colour, and turns it into
 * the list report.
 */
#include "partnernyomt.h"

#include "ui_partnernyomt.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the constructor and buildReport(), so both address the same list options.
const QString prefix = u"Partnernyilvántartás"_s;

} // namespace

TPartnernyomtForm::TPartnernyomtForm(invoices::PartnerNyomtatasAdatok adatok, QWidget* parent)
    : ListPrintDialog(u"PartnernyomtForm"_s, common::listPrintOptions(prefix), parent)
    , m_ui(std::make_unique<Ui::TPartnernyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Partnernyilvántartás nyomtatása"_s);
    setHelpTopic(u"partner_nyomtatas.htm"_s);
}

TPartnernyomtForm::~TPartnernyomtForm() = default;

report::Report TPartnernyomtForm::buildReport()
{
    const ListLines lines = listLines();
    m_adatok.lista1Sor = lines.first;
    m_adatok.lista2Sor = lines.second;
    m_adatok.nyomtatasIdeje = QDateTime::currentDateTime();
    m_adatok.lablec = common::ListaLablec();
    const report::ListOptions o = listOptions(prefix);
    m_adatok.satirozasSzin = o.shade;
    return invoices::PartnerListaNyomtatas(m_adatok, {o.date, o.gridLines, o.shading});
}
