/*
 * Print window that places its option widgets in the shared body() and, in buildReport(), turns
 * the data moved in at construction, together with fejlec(), into the report, so it reads nothing
 * from the list window.
 */
#include "eredmenykimutatasnyomt.h"

#include "ui_eredmenykimutatasnyomt.h"

using namespace Qt::Literals::StringLiterals;

TEredmenykimutatasNyomtForm::TEredmenykimutatasNyomtForm(reports::EredmenyNyomtatasAdatok adatok, QWidget* parent)
    : KimutatasNyomtAblak(FormNev, u"Eredmenykimutatas"_s, {}, parent)
    , m_ui(std::make_unique<Ui::TEredmenykimutatasNyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Eredménykimutatás nyomtatása"_s);
    setHelpTopic(u"eredmenykimutatas_nyomtatas.htm"_s);
}

TEredmenykimutatasNyomtForm::~TEredmenykimutatasNyomtForm() = default;

report::Report TEredmenykimutatasNyomtForm::buildReport()
{
    return reports::EredmenykimutatasNyomtatas(m_adatok, fejlec());
}
