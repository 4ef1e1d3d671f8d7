/*
 * Print window of the cash flow list: it owns the data handed over and builds the report from it,
 * honouring the partner option.
 */
#include "penzforglistanyomt.h"

#include "ui_penzforglistanyomt.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Registering and reading the option both build their key from this prefix, so the two must stay
// identical.
const QString elotag = u"Pénzforgalmilista"_s;

} // namespace

TPenzforglistanyomtForm::TPenzforglistanyomtForm(reports::PenzforgNyomtatasAdatok adatok, QWidget* parent)
    : KimutatasNyomtAblak(FormNev, elotag, {{elotag + u"_partner"_s, u"CBPartner"_s, false}}, parent)
    , m_ui(std::make_unique<Ui::TPenzforglistanyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Pénzforgalmi lista nyomtatása"_s);
    setHelpTopic(u"penzforglista_nyomtatas.htm"_s);
}

TPenzforglistanyomtForm::~TPenzforglistanyomtForm() = default;

report::Report TPenzforglistanyomtForm::buildReport()
{
    return reports::PenzforgListaNyomtatas(m_adatok, fejlec(), option(elotag + u"_partner"_s));
}
