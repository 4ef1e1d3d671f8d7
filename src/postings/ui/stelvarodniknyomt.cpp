#include "stelvarodniknyomt.h"

#include "common/printing.h"
#include "common/settings.h"
#include "common/text.h"
#include "dbservices.h"
#include "messages/messages.h"
#include "nyomtpreview.h"
#include "session.h"
#include "ui_stelvarodniknyomt.h"

#include <QCheckBox>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString nyomtatasSzakasz = u"Nyomtatás"_s;

bool option(const QString& name, const QString& defaultValue)
{
    return common::RegBeallitasOlvas(true, nyomtatasSzakasz, name, defaultValue) == u"1"_s;
}

} // namespace

TStelvarodniknyomtForm::TStelvarodniknyomtForm(const postings::PostingRegisterState& state,
                                               const postings::PostingRegisterRows& rows,
                                               QWidget* parent)
    : EditorDialog(u"StelvarodniknyomtForm"_s, parent, u"&Rendben"_s)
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
    m_ui->CBiktatoszam->setChecked(option(u"Stelvarodnik_iktatoszam"_s, u"0"_s));
    m_ui->CBPartner->setChecked(option(u"Stelvarodnik_partner"_s, u"0"_s));
    m_ui->CBOldalA->setChecked(option(u"Stelvarodnik_Aoldal"_s, u"1"_s));
    m_ui->CBOldalB->setChecked(option(u"Stelvarodnik_Boldal"_s, u"1"_s));
    mayOpen([this] {
        const QSqlDatabase db = database(Database::Company);
        m_nyomtatas = postings::StelvarodnikElokeszites(db, m_state, m_rows, core::CegAdatOlvas(session().CegID));
        return QString();
    });
    saveButton()->setFocus();
}

bool TStelvarodniknyomtForm::Adatmentes()
{
    if (!m_ui->CBOldalA->isChecked() && !m_ui->CBOldalB->isChecked()) {
        m_ui->CBOldalA->setFocus();
        platform::messages().warning(u"Kérem, adja meg a nyomtatni kívánt oldal típusát!"_s);
        return false;
    }
    common::RegBeallitasIr(
        true, nyomtatasSzakasz, u"Stelvarodnik_iktatoszam"_s, common::LogikaiSzoveg(m_ui->CBiktatoszam->isChecked()));
    common::RegBeallitasIr(
        true, nyomtatasSzakasz, u"Stelvarodnik_partner"_s, common::LogikaiSzoveg(m_ui->CBPartner->isChecked()));
    common::RegBeallitasIr(
        true, nyomtatasSzakasz, u"Stelvarodnik_Aoldal"_s, common::LogikaiSzoveg(m_ui->CBOldalA->isChecked()));
    common::RegBeallitasIr(
        true, nyomtatasSzakasz, u"Stelvarodnik_Boldal"_s, common::LogikaiSzoveg(m_ui->CBOldalB->isChecked()));
    postings::HonapSorokBeszurasa(m_nyomtatas);

    postings::StelvarodnikBeallitas b;
    b.iktatoszam = m_ui->CBiktatoszam->isChecked();
    b.partner = m_ui->CBPartner->isChecked();
    const QColor shade = session().ListaNyomtatasSzin.isValid() ? session().ListaNyomtatasSzin : QColor(224, 224, 224);
    const QString lablec = common::ListaLablec();
    auto noDuplex = [](printing::JobSettings& job) { job.duplex = QPrinter::DuplexNone; };
    bool printed = false;
    if (m_ui->CBOldalA->isChecked()) {
        printed = TPreviewForm::Elonezet(postings::StelvarodnikAOldal(m_nyomtatas, b, shade, lablec), this, noDuplex);
    }
    if (m_ui->CBOldalB->isChecked()) {
        printed = TPreviewForm::Elonezet(postings::StelvarodnikBOldal(m_nyomtatas, b, shade, lablec), this, noDuplex);
    }
    return printed;
}
