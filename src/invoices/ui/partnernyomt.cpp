#include "partnernyomt.h"

#include "nyomtpreview.h"
#include "ui_partnernyomt.h"

using namespace Qt::Literals::StringLiterals;

TPartnernyomtForm::TPartnernyomtForm(invoices::PartnerNyomtatasAdatok adatok, QWidget* parent)
    : EditorDialog(u"PartnernyomtForm"_s, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::TPartnernyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Partnernyilvántartás nyomtatása"_s);
    setHelpTopic(u"partner_nyomtatas.htm"_s);
}

TPartnernyomtForm::~TPartnernyomtForm() = default;

void TPartnernyomtForm::FormShow()
{
    const invoices::PartnerNyomtatasBeallitas b = invoices::PartnerNyomtatasBeallitasOlvasas();
    m_ui->CBDatum->setChecked(b.datum);
    m_ui->CBRacsozas->setChecked(b.racsozas);
    m_ui->CBSatirozas->setChecked(b.satirozas);
    m_ui->CBDatum->setFocus();
}

bool TPartnernyomtForm::Adatmentes()
{
    invoices::PartnerNyomtatasBeallitas b;
    b.datum = m_ui->CBDatum->isChecked();
    b.racsozas = m_ui->CBRacsozas->isChecked();
    b.satirozas = m_ui->CBSatirozas->isChecked();
    invoices::PartnerNyomtatasBeallitasMentes(b);
    m_adatok.nyomtatasIdeje = QDateTime::currentDateTime();
    return TPreviewForm::Elonezet(invoices::PartnerListaNyomtatas(m_adatok, b), this);
}
