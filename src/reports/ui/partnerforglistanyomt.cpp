/*
 * Print window of the partner turnover list: it keeps the data it is handed and turns that into a
 * report, with the base's heading, on request.
 */
#include "partnerforglistanyomt.h"

#include "ui_partnerforglistanyomt.h"

using namespace Qt::Literals::StringLiterals;

// The base takes the type from adatok before m_adatok moves the struct away; bases are initialised
// first.
TPartnerForgListanyomtForm::TPartnerForgListanyomtForm(reports::PartnerForgNyomtatasAdatok adatok, QWidget* parent)
    : KimutatasNyomtAblak(FormNev, adatok.tipus + u"_SzamlaForgLista"_s, {}, parent)
    , m_ui(std::make_unique<Ui::TPartnerForgListanyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Partnerforgalom nyomtatása"_s);
    setHelpTopic(u"partnerforglista_nyomtatas.htm"_s);
}

TPartnerForgListanyomtForm::~TPartnerForgListanyomtForm() = default;

report::Report TPartnerForgListanyomtForm::buildReport()
{
    return reports::PartnerForgNyomtatas(m_adatok, fejlec());
}
