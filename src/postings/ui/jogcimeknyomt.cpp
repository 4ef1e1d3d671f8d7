/*
 * Turns the rows handed over by the opener into a printable report: the dialog keeps the data and
 * completes it with the chosen options when a report is built.
 */
#include "jogcimeknyomt.h"

#include "ui_jogcimeknyomt.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString prefix = u"Jogcímek"_s;

} // namespace

TJogcimeknyomtForm::TJogcimeknyomtForm(postings::JogcimNyomtatasAdatok adatok, QWidget* parent)
    : ListPrintDialog(u"JogcimeknyomtForm"_s, common::listPrintOptions(prefix), parent)
    , m_ui(std::make_unique<Ui::TJogcimeknyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Jogcímek lista nyomtatása"_s);
    setHelpTopic(u"jogcimek_nyomtatas.htm"_s);
}

TJogcimeknyomtForm::~TJogcimeknyomtForm() = default;

// Writes into the kept m_adatok on each call, so a rebuilt report takes the current option values
// and a new print time while the rows stay as they were handed over.
report::Report TJogcimeknyomtForm::buildReport()
{
    const ListLines lines = listLines();
    m_adatok.lista1Sor = lines.first;
    m_adatok.lista2Sor = lines.second;
    m_adatok.nyomtatasIdeje = QDateTime::currentDateTime();
    m_adatok.lablec = common::ListaLablec();
    const report::ListOptions o = listOptions(prefix);
    m_adatok.satirozasSzin = o.shade;
    return postings::JogcimekListaNyomtatas(m_adatok, {o.date, o.gridLines, o.shading});
}
