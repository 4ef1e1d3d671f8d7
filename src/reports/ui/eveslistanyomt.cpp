/*
 * Print window that puts its options into the shared body() and builds the report in buildReport()
 * from its own data, moved in at construction, and the header settings from fejlec().
 */
#include "eveslistanyomt.h"

#include "ui_eveslistanyomt.h"

using namespace Qt::Literals::StringLiterals;

TEveslistanyomtForm::TEveslistanyomtForm(reports::EvesNyomtatasAdatok adatok, QWidget* parent)
    : KimutatasNyomtAblak(FormNev, u"Eveslista"_s, {}, parent)
    , m_ui(std::make_unique<Ui::TEveslistanyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Éves összesítő lista nyomtatása"_s);
    setHelpTopic(u"eveslista_nyomtatas.htm"_s);
}

TEveslistanyomtForm::~TEveslistanyomtForm() = default;

report::Report TEveslistanyomtForm::buildReport()
{
    return reports::EvesListaNyomtatas(m_adatok, fejlec());
}
