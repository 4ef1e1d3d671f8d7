#include "jogcimeknyomt.h"

#include "nyomtpreview.h"
#include "ui_jogcimeknyomt.h"

using namespace Qt::Literals::StringLiterals;

TJogcimeknyomtForm::TJogcimeknyomtForm(postings::JogcimNyomtatasAdatok adatok, QWidget* parent)
    : EditorDialog(u"JogcimeknyomtForm"_s, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::TJogcimeknyomtForm>())
    , m_adatok(std::move(adatok))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Jogcímek lista nyomtatása"_s);
    setHelpTopic(u"jogcimek_nyomtatas.htm"_s);
}

TJogcimeknyomtForm::~TJogcimeknyomtForm() = default;

void TJogcimeknyomtForm::FormShow()
{
    const postings::JogcimNyomtatasBeallitas b = postings::JogcimNyomtatasBeallitasOlvasas();
    m_ui->CBDatum->setChecked(b.datum);
    m_ui->CBRacsozas->setChecked(b.racsozas);
    m_ui->CBSatirozas->setChecked(b.satirozas);
    m_ui->CBDatum->setFocus();
}

bool TJogcimeknyomtForm::Adatmentes()
{
    postings::JogcimNyomtatasBeallitas b;
    b.datum = m_ui->CBDatum->isChecked();
    b.racsozas = m_ui->CBRacsozas->isChecked();
    b.satirozas = m_ui->CBSatirozas->isChecked();
    postings::JogcimNyomtatasBeallitasMentes(b);
    m_adatok.nyomtatasIdeje = QDateTime::currentDateTime();
    // Printed: the dialog closes; a preview closed without printing leaves it open.
    return TPreviewForm::Elonezet(postings::JogcimekListaNyomtatas(m_adatok, b), this);
}
