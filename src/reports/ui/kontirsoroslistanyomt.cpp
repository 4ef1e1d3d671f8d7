/*
 * Holds the line list's data for printing and, when a report is asked for, adds the group option
 * and passes it on with the dialog's heading.
 */
#include "kontirsoroslistanyomt.h"

#include "ui_kontirsoroslistanyomt.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kontirPrefix = u"Kontirsoroslista"_s;
// Has to stay below kontirPrefix, which is initialised first and gives the key
// Kontirsoroslista_csoport.
const common::PrintOption csoport{kontirPrefix + u"_csoport"_s, u"CBCsoport"_s, false};

} // namespace

TKontirsoroslistanyomtForm::TKontirsoroslistanyomtForm(reports::KontirNyomtatasAdatok adatok, QWidget* parent)
    : KimutatasNyomtAblak(FormNev, kontirPrefix, {csoport}, parent)
    , m_ui(std::make_unique<Ui::TKontirsoroslistanyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Kontírsorok lista nyomtatása"_s);
    setHelpTopic(u"kontirsoroslista_listanyomtatas.htm"_s);
}

TKontirsoroslistanyomtForm::~TKontirsoroslistanyomtForm() = default;

report::Report TKontirsoroslistanyomtForm::buildReport()
{
    // Read at each build, so the report follows the option's current state.
    m_adatok.csoport = option(csoport.key);
    return reports::KontirsorokNyomtatas(m_adatok, fejlec());
}
