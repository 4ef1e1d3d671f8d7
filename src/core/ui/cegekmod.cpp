/*
 * Loads, checks and saves the company form. FormShow reads the row through openRow and keeps its
 * build number and database name in members; edit() joins those with the controls into one
 * CompanyEdit, and the check, the save and the creation each take a fresh one. MentesActExecute
 * goes through Adatmentes and EllenorzesOK first: an existing row closes there, while a new one
 * goes on to get its database under the name Adatmentes has stored in m_adatbazis.
 */
#include "cegekmod.h"

#include "companywindowrules.h"
#include "connections.h"
#include "messages/messages.h"
#include "session.h"
#include "statuswindow.h"
#include "ui_cegekmod.h"
#include "windowgeometry.h"

#include <QToolButton>

TCegekModForm::TCegekModForm(QWidget* parent)
    : EditorDialog(QStringLiteral("CegekModForm"), parent)
    , m_ui(std::make_unique<Ui::TCegekModForm>())
{
    m_ui->setupUi(body());
    setHelpTopic(QStringLiteral("cegek_rogzites.htm"));
    connect(m_ui->CBAtvet, &QCheckBox::toggled, this, &TCegekModForm::CBAllapotAllitas);
    setMinimumWidth(480);
}

TCegekModForm::~TCegekModForm() = default;

void TCegekModForm::CBAllapotAllitas(bool enabled)
{
    // CBAtvet is left out so that it never disables itself; once off, it could not be clicked on
    // again.
    for (QCheckBox* c : m_ui->GBAdatatvet->findChildren<QCheckBox*>()) {
        if (c != m_ui->CBAtvet) {
            c->setEnabled(enabled);
        }
    }
    m_ui->ForrasCegCombo->setEnabled(enabled);
}

void TCegekModForm::FormShow()
{
    m_ui->GBAdatatvet->hide();
    for (QCheckBox* c : m_ui->GBAdatatvet->findChildren<QCheckBox*>()) {
        c->setChecked(false);
    }
    // setChecked emits toggled only on a change, so with CBAtvet already clear the slot would not
    // run; the direct call makes sure the choices start disabled.
    CBAllapotAllitas(false);
    const std::optional<core::CompanyEditorStart> start = openRow(&core::companyEditorStart);
    if (!start) {
        return;
    }
    m_ui->DBCegekCegnev->setText(start->name);
    m_buildNo = start->buildNo;
    m_adatbazis = start->adatbazis;
    m_ui->ForrasCegCombo->clear();
    for (const core::CompanyChoice& c : start->sources) {
        m_ui->ForrasCegCombo->addItem(c.name, c.id);
    }
    // With no source company the group stays hidden, and edit() then reports no take-over.
    if (m_ui->ForrasCegCombo->count() > 0) {
        m_ui->ForrasCegCombo->setCurrentIndex(0);
        m_ui->GBAdatatvet->show();
    }
    // The needed size depends on whether the group is shown, so fitting comes after that and
    // centring after fitting.
    adjustSize();
    AblakKozepre(this, parentWidget() ? parentWidget()->window() : nullptr);
    m_ui->DBCegekCegnev->setFocus();
}

core::CompanyEdit TCegekModForm::edit() const
{
    core::CompanyEdit e;
    e.id = ModositandoID;
    e.name = m_ui->DBCegekCegnev->text();
    e.buildNo = m_buildNo;
    // isVisible() is also false while the window itself is hidden, so edit() must run before
    // accept() or reject() closes it, or a chosen take-over is lost.
    e.atvet = m_ui->GBAdatatvet->isVisible() && m_ui->CBAtvet->isChecked();
    // An empty combo box gives an invalid value, which becomes id 0.
    e.forrasCegId = m_ui->ForrasCegCombo->currentData().toInt();
    e.csoportok.bankok = m_ui->CBBANKOK->isChecked();
    e.csoportok.penztarak = m_ui->CBPENZTARAK->isChecked();
    e.csoportok.afaKulcsok = m_ui->CBTablaAFAKULCS->isChecked();
    e.csoportok.csoportok = m_ui->CBTablaCSOPORTOK->isChecked();
    e.csoportok.fizetesiModok = m_ui->CBTablaFIZMOD->isChecked();
    e.csoportok.iranyitoszamok = m_ui->CBTablaIRSZ->isChecked();
    e.csoportok.partnerek = m_ui->CBTablaUGYFEL->isChecked();
    e.csoportok.jogcimek = m_ui->CBTablaJOGCIMEK->isChecked();
    e.csoportok.beallitasok = m_ui->CBTablaBEALLITASOK->isChecked();
    return e;
}

void TCegekModForm::focus(core::CompanyField f)
{
    if (f == core::CompanyField::Name) {
        m_ui->DBCegekCegnev->setFocus();
    } else if (f == core::CompanyField::Groups) {
        m_ui->CBTablaJOGCIMEK->setFocus();
    }
}

bool TCegekModForm::EllenorzesOK()
{
    saveButton()->setFocus();
    // The cleaned name goes back into the field because each later edit() reads it from there:
    // check, save and creation all see the same text.
    m_ui->DBCegekCegnev->setText(core::cleanCompanyName(m_ui->DBCegekCegnev->text()));
    core::CompanyRule f;
    if (!dbWork([&] { f = core::CegEllenorzes(dataModule().RendszerConnection(), edit()); })) {
        return false;
    }
    if (f) {
        focus(f.field);
        platform::messages().warning(f.text);
        return false;
    }
    return true;
}

bool TCegekModForm::Adatmentes()
{
    if (!EllenorzesOK()) {
        return false;
    }
    const core::CompanySaveResult r =
        core::CegAdatmentes(dataModule().RendszerConnection(), edit(), session().FelhasznaloID);
    if (r.mentettId == 0) {
        focus(r.field);
        platform::messages().warning(r.message);
        return false;
    }
    MentettID = r.mentettId;
    m_adatbazis = r.adatbazis;
    return true;
}

void TCegekModForm::MentesActExecute()
{
    if (!Adatmentes()) {
        return;
    }
    // Adatmentes sets MentettID for new and existing rows alike but leaves ModositandoID alone, so
    // only the latter still tells them apart here.
    if (ModositandoID != 0) {
        accept();
        return;
    }
    // The base class's save action ignores triggers while the window is disabled, so F10 cannot
    // start a second creation during this one.
    setEnabled(false);
    bool stays = true;
    {
        const StatusWindow::Shown progress;
        stays = core::UjCegLetrehozas(session(),
                                      dataModule().RendszerConnection(),
                                      edit(),
                                      m_adatbazis,
                                      &progress.window(),
                                      dataModule().rendszerName() + QStringLiteral("_UjCeg_"));
    }
    setEnabled(true);
    if (!stays) {
        // A take-over that failed has taken the company back and said so.
        MentettID = 0;
        reject();
        return;
    }
    // Without a take-over the row stays even when its database could not be made: its
    // first entry completes it.
    accept();
}
