/*
 * Lets the user choose which sides of the cash book to print and which optional details they show,
 * then sends each chosen side to the preview. FormShow fills m_nyomtatas from the database,
 * optionsAccepted refuses an empty choice, and preview builds the pages from m_nyomtatas, so the
 * loading has to come first.
 */
#include "stelvarodniknyomt.h"

#include "dbservices.h"
#include "messages/messages.h"
#include "nyomtpreview.h"
#include "session.h"
#include "ui_stelvarodniknyomt.h"

#include <QCheckBox>

using namespace Qt::Literals::StringLiterals;

namespace {

// The second text of each entry is the name of a check box that the methods below read, so a box
// renamed in the form has to be renamed here too.
const QList<common::PrintOption> options = {
    {u"Stelvarodnik_iktatoszam"_s, u"CBiktatoszam"_s, false},
    {u"Stelvarodnik_partner"_s, u"CBPartner"_s, false},
    {u"Stelvarodnik_Aoldal"_s, u"CBOldalA"_s, true},
    {u"Stelvarodnik_Boldal"_s, u"CBOldalB"_s, true},
};

} // namespace

TStelvarodniknyomtForm::TStelvarodniknyomtForm(const postings::PostingRegisterState& state,
                                               const postings::PostingRegisterRows& rows,
                                               QWidget* parent)
    : ListPrintDialog(u"StelvarodniknyomtForm"_s, options, parent)
    , m_ui(std::make_unique<Ui::TStelvarodniknyomtForm>())
    , m_state(state)
    , m_rows(rows)
{
    m_ui->setupUi(body());
    setWindowTitle(u"Stelvarodnik nyomtatása"_s);
    setHelpTopic(u"stelvarodnik_nyomtatas.htm"_s);
}

TStelvarodniknyomtForm::~TStelvarodniknyomtForm() = default;

void TStelvarodniknyomtForm::FormShow()
{
    ListPrintDialog::FormShow();
    mayOpen([this] {
        const QSqlDatabase db = database(Database::Company);
        m_nyomtatas = postings::StelvarodnikElokeszites(db, m_state, m_rows, core::CegAdatOlvas(session().CegID));
        return QString();
    });
}

bool TStelvarodniknyomtForm::optionsAccepted()
{
    // With neither side ticked, preview would show nothing and return false, so the choice is
    // stopped here with a message.
    if (!m_ui->CBOldalA->isChecked() && !m_ui->CBOldalB->isChecked()) {
        m_ui->CBOldalA->setFocus();
        platform::messages().warning(u"Kérem, adja meg a nyomtatni kívánt oldal típusát!"_s);
        return false;
    }
    return true;
}

bool TStelvarodniknyomtForm::preview()
{
    // The month rows go in before either side is built, because both sides read the same
    // m_nyomtatas.
    postings::HonapSorokBeszurasa(m_nyomtatas);
    postings::StelvarodnikBeallitas b;
    b.iktatoszam = m_ui->CBiktatoszam->isChecked();
    b.partner = m_ui->CBPartner->isChecked();
    const QColor shade = common::listShadeColour();
    const QString lablec = common::ListaLablec();
    auto noDuplex = [](printing::JobSettings& job) { job.duplex = QPrinter::DuplexNone; };
    // Holds the answer of the last side shown: with both ticked, a printed A side followed by an
    // unprinted B side gives false.
    bool printed = false;
    if (m_ui->CBOldalA->isChecked()) {
        printed = TPreviewForm::Elonezet(postings::StelvarodnikAOldal(m_nyomtatas, b, shade, lablec), this, noDuplex);
    }
    if (m_ui->CBOldalB->isChecked()) {
        printed = TPreviewForm::Elonezet(postings::StelvarodnikBOldal(m_nyomtatas, b, shade, lablec), this, noDuplex);
    }
    return printed;
}
