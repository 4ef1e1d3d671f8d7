/*
 * Prints a summary list from the data handed over at construction: the mode in that data gives the
 * window title, and the report is built from it with the dialog's heading.
 */
#include "osszesitolistanyomt.h"

#include "ui_osszesitolistanyomt.h"

using namespace Qt::Literals::StringLiterals;

TOsszesitolistaNyomtForm::TOsszesitolistaNyomtForm(reports::OsszesitoNyomtatasAdatok adatok, QWidget* parent)
    : KimutatasNyomtAblak(FormNev, u"Jogcimosszesito"_s, {}, parent)
    , m_ui(std::make_unique<Ui::TOsszesitolistaNyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(reports::osszesitoCim(m_adatok.mod) + u" nyomtatása"_s);
    setHelpTopic(u"osszesitolista_nyomtatas.htm"_s);
}

TOsszesitolistaNyomtForm::~TOsszesitolistaNyomtForm() = default;

// m_adatok is passed on unchanged, as this dialog adds no option of its own.
report::Report TOsszesitolistaNyomtForm::buildReport()
{
    return reports::OsszesitoNyomtatas(m_adatok, fejlec());
}
