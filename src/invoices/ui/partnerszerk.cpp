/*
 * Edits one partner in a window that a launcher fills, runs and reads the saved ID from. Loading,
 * saving and the tax number rule pass the data as one PartnerAdatok, which showPartner() writes
 * into the boxes and adatok() reads back. Two flags steer the rest: m_loaded keeps the focus rules
 * and the closing question quiet until a load has succeeded, and m_valtozott records edits. Since
 * filling the boxes from code also sets m_valtozott, loading and saving put it right afterwards.
 */
#include "partnerszerk.h"

#include "connections.h"
#include "launchers.h"
#include "messages/messages.h"
#include "session.h"
#include "singleinstance.h"
#include "ui_partnerszerk.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
const QString formName = u"PartnerszerkForm"_s;

// The positions pair with the list in adatok(): "V" is 0, "S" is 1 and anything else 2, which is
// read back as an empty text. Both places and the order of the combo's items must change together.
int tipusIndex(const QString& tipus)
{
    return tipus == u"V"_s ? 0 : tipus == u"S"_s ? 1 : 2;
}
} // namespace

TPartnerszerkForm::TPartnerszerkForm(QWidget* parent)
    : EditorDialog(formName, parent)
    , m_ui(std::make_unique<Ui::TPartnerszerkForm>())
{
    m_ui->setupUi(body());
    setHelpTopic(u"partner_rogzites.htm"_s);
    // Stepping reloads through the same method as the first showing, so the baselines and flags
    // are reset for each partner.
    m_steps = addRegisterSteps(
        invoices::ValtozasKerdes, [this] { return m_valtozott; }, [this] { UgyfelAdatokbetoltese(); });

    // textChanged also fires on setText(), unlike textEdited, so texts filled in by the exit rules
    // count as changes too.
    for (QLineEdit* box : body()->findChildren<QLineEdit*>()) {
        connect(box, &QLineEdit::textChanged, this, [this] { m_valtozott = true; });
    }
    connect(m_ui->DBMemoMEGJEGYZES, &QPlainTextEdit::textChanged, this, [this] { m_valtozott = true; });
    connect(m_ui->ComboTipus, &QComboBox::currentIndexChanged, this, [this] { m_valtozott = true; });
    // Only these three boxes have an exit rule in mezoKilepes(); a new rule there needs its box
    // added here.
    for (QWidget* box : {m_ui->DBEditSZLAIRSZ, m_ui->DBEditSZLAVAROS, m_ui->DBEditADOSZAM}) {
        box->installEventFilter(this);
    }
    setMinimumWidth(520);
}

TPartnerszerkForm::~TPartnerszerkForm() = default;

void TPartnerszerkForm::FormShow()
{
    // The note is left by Tab; with Enter navigation it is reached only by the mouse.
    m_ui->DBMemoMEGJEGYZES->setFocusPolicy(session().EnterNavigacio ? Qt::ClickFocus : Qt::StrongFocus);
    UgyfelAdatokbetoltese();
    adjustSize();
}

void TPartnerszerkForm::UgyfelAdatokbetoltese()
{
    // Stays false when the load is refused below, so a window without data closes without a
    // question.
    m_loaded = false;
    m_ui->InaktivLabel->hide();
    // HivoForm goes into a copy, and Hivo itself stays as the launcher filled it for the next
    // reload.
    invoices::PartnerHivo hivo = Hivo;
    hivo.HivoForm = HivoForm;
    invoices::PartnerEditorStart start;
    if (!mayOpen(start, [&] {
            return invoices::partnerEditorStart(database(Database::Company), ModositandoID, MasolandoID, hivo);
        })) {
        return;
    }
    setWindowTitle(start.caption);
    // Taken back from the start data, so a later reload works with the value returned here.
    MasolandoID = start.MasolandoID;
    // These two have no box of their own; they are kept so that adatok() can hand them back on
    // saving.
    m_buildNo = start.adatok.BUILDNO;
    m_rejtett = start.adatok.rejtett;
    showPartner(start.adatok);

    const bool existing = ModositandoID > 0;
    m_ui->UgyfelkodLabel->setVisible(existing);
    m_ui->DBTextID->setVisible(existing);
    m_ui->DBTextID->setText(existing ? QString::number(ModositandoID) : QString());
    m_ui->InaktivLabel->setVisible(existing && m_rejtett);
    m_steps->show(HivoForm == invoices::PartnernyilvForm);
    if (existing) {
        m_ui->DBEditSZLANEV->setFocus();
    } else {
        m_ui->DBEditADOSZAM->setFocus();
    }
    // A prefilled name is left unselected with the cursor at its end, so typing continues it
    // instead of replacing it.
    if (start.elotoltes.nevElotoltve) {
        m_ui->DBEditSZLANEV->deselect();
        m_ui->DBEditSZLANEV->end(false);
    }
    // The filter ignores focus changes while m_loaded is false, so the entry values of the focused
    // box must be taken here.
    m_adoszamBelepeskor = m_ui->DBEditADOSZAM->text();
    m_irszBelepeskor = m_ui->DBEditSZLAIRSZ->text();
    // Cleared only after the boxes are filled, because filling them has set it.
    m_valtozott = false;
    m_loaded = true;
}

void TPartnerszerkForm::showPartner(const invoices::PartnerAdatok& p)
{
    m_ui->DBEditSZLANEV->setText(p.SZLANEV);
    m_ui->DBEditSZLAORSZAG->setText(p.SZLAORSZAG);
    m_ui->DBEditSZLAIRSZ->setText(p.SZLAIRSZ);
    m_ui->DBEditSZLAVAROS->setText(p.SZLAVAROS);
    m_ui->DBEditSZLACIM->setText(p.SZLACIM);
    m_ui->DBEditADOSZAM->setText(p.ADOSZAM);
    m_ui->DBEditEUADOSZAM->setText(p.EUADOSZAM);
    // setPlainText() resets the cursor and the undo history, so an unchanged note is left alone
    // when a save shows the data again.
    if (m_ui->DBMemoMEGJEGYZES->toPlainText() != p.MEGJEGYZES) {
        m_ui->DBMemoMEGJEGYZES->setPlainText(p.MEGJEGYZES);
    }
    m_ui->ComboTipus->setCurrentIndex(tipusIndex(p.TIPUS));
}

invoices::PartnerAdatok TPartnerszerkForm::adatok() const
{
    invoices::PartnerAdatok p;
    p.SZLANEV = m_ui->DBEditSZLANEV->text();
    p.SZLAORSZAG = m_ui->DBEditSZLAORSZAG->text();
    p.SZLAIRSZ = m_ui->DBEditSZLAIRSZ->text();
    p.SZLAVAROS = m_ui->DBEditSZLAVAROS->text();
    p.SZLACIM = m_ui->DBEditSZLACIM->text();
    p.ADOSZAM = m_ui->DBEditADOSZAM->text();
    p.EUADOSZAM = m_ui->DBEditEUADOSZAM->text();
    p.MEGJEGYZES = m_ui->DBMemoMEGJEGYZES->toPlainText();
    // With nothing selected the index is -1, and value() then gives an empty text, the same as the
    // third entry.
    p.TIPUS = QStringList{u"V"_s, u"S"_s, QString()}.value(m_ui->ComboTipus->currentIndex());
    p.rejtett = m_rejtett;
    p.BUILDNO = m_buildNo;
    return p;
}

// Passed to the saving and to accepted() as their way to point at a box; None leaves the focus
// where it is.
void TPartnerszerkForm::focus(invoices::PartnerField f)
{
    switch (f) {
    case invoices::PartnerField::Nev:
        m_ui->DBEditSZLANEV->setFocus();
        break;
    case invoices::PartnerField::Adoszam:
        m_ui->DBEditADOSZAM->setFocus();
        break;
    case invoices::PartnerField::EuAdoszam:
        m_ui->DBEditEUADOSZAM->setFocus();
        break;
    case invoices::PartnerField::None:
        break;
    }
}

bool TPartnerszerkForm::Adatmentes()
{
    // The edited box's exit rule runs before the checks.
    saveButton()->setFocus();
    invoices::PartnerAdatok p = adatok();
    const invoices::PartnerSaveResult r =
        invoices::PartnerAdatmentes(database(Database::Company),
                                    p,
                                    ModositandoID,
                                    {dataModule().RendszerConnection(), session().CegID, session().FelhasznaloID},
                                    [this](invoices::PartnerField f) { focus(f); });
    // The boxes show the texts as the checks cleaned them.
    const bool changed = m_valtozott;
    showPartner(p);
    // Showing the cleaned texts may have set the flag; the earlier value returns, so a refused
    // save still counts typed edits as unsaved and adds none of its own.
    m_valtozott = changed;
    if (!accepted(r.failure, [this](invoices::PartnerField f) { focus(f); })) {
        return false;
    }
    MentettID = r.mentettId;
    // The number left in p by the saving replaces the loaded one, so adatok() sends the current
    // value next time.
    m_buildNo = p.BUILDNO;
    m_valtozott = false;
    return true;
}

QString TPartnerszerkForm::closeQuestion() const
{
    // An existing partner asks after any change, a new one as soon as its name holds more than
    // spaces. A prefilled name therefore asks even when nothing was typed.
    const bool ask = ModositandoID > 0 ? m_valtozott : !m_ui->DBEditSZLANEV->text().trimmed().isEmpty();
    return m_loaded && ask ? invoices::KilepesKerdes : QString();
}

void TPartnerszerkForm::focusLater(QWidget* w)
{
    // Set once the focus change that ran the exit rule is over, so that it is not undone.
    QTimer::singleShot(0, w, [w] { w->setFocus(); });
}

// Runs the rule of the box just left. A postcode box entered with 1011 and left with 6720 hands
// both values to the town lookup.
void TPartnerszerkForm::mezoKilepes(QObject* box)
{
    const QSqlDatabase company = database(Database::Company);
    if (box == m_ui->DBEditSZLAIRSZ) {
        std::optional<QString> town;
        // The town is replaced only when the database work succeeded and a value was found;
        // otherwise it stays as typed.
        if (dbWork([&] {
                town = invoices::VarosIrszAlapjan(
                    company, m_ui->DBEditSZLAIRSZ->text(), m_irszBelepeskor, m_ui->DBEditSZLAORSZAG->text());
            })
            && town) {
            m_ui->DBEditSZLAVAROS->setText(*town);
        }
    } else if (box == m_ui->DBEditSZLAVAROS) {
        std::optional<QString> code;
        if (dbWork([&] {
                code = invoices::IrszVarosAlapjan(company, m_ui->DBEditSZLAVAROS->text(), m_ui->DBEditSZLAIRSZ->text());
            })
            && code) {
            m_ui->DBEditSZLAIRSZ->setText(*code);
        }
    } else if (box == m_ui->DBEditADOSZAM) {
        // The rule works on a copy of all the boxes, and only when it returns true are the tax
        // number, name and address written back.
        invoices::PartnerAdatok p = adatok();
        if (invoices::AdoszamKilepes(p, m_adoszamBelepeskor)) {
            m_ui->DBEditADOSZAM->setText(p.ADOSZAM);
            m_ui->DBEditSZLANEV->setText(p.SZLANEV);
            m_ui->DBEditSZLAORSZAG->setText(p.SZLAORSZAG);
            m_ui->DBEditSZLAIRSZ->setText(p.SZLAIRSZ);
            m_ui->DBEditSZLAVAROS->setText(p.SZLAVAROS);
            m_ui->DBEditSZLACIM->setText(p.SZLACIM);
            focusLater(m_ui->DBEditSZLANEV);
        }
    }
}

// Entering a box stores its text as the baseline and leaving it runs the rule against that. The
// event always goes on to the base class, so the box handles its focus as usual.
bool TPartnerszerkForm::eventFilter(QObject* watched, QEvent* event)
{
    if (m_loaded && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A message box or a drop-down list taking the focus for a moment is no entering
        // or leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (event->type() == QEvent::FocusIn) {
                if (watched == m_ui->DBEditADOSZAM) {
                    m_adoszamBelepeskor = m_ui->DBEditADOSZAM->text();
                } else if (watched == m_ui->DBEditSZLAIRSZ) {
                    m_irszBelepeskor = m_ui->DBEditSZLAIRSZ->text();
                }
            } else {
                mezoKilepes(watched);
            }
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

void registerPartnerEditor()
{
    launchers::setPartnerSzerk([](const launchers::PartnerSzerkMezok& m, QWidget* parent) {
        // The caller gets 0 when the window may not open, just as when it is closed without being
        // accepted.
        if (!windowMayOpen(formName)) {
            return 0;
        }
        TPartnerszerkForm form(parent);
        // All of these must be set before exec(), since the load at showing reads them.
        form.HivoForm = m.HivoForm;
        form.ModositandoID = m.ModositandoID;
        form.MasolandoID = m.MasolandoID;
        form.setRegisterRows(m.rows);
        invoices::PartnerHivo& h = form.Hivo;
        h.vevoSzures = m.vevoSzures;
        h.szallitoSzures = m.szallitoSzures;
        h.keresoSzoveg = m.keresoSzoveg;
        h.SzamlaTipus = m.SzamlaTipus;
        h.konyvelesPartnerTipus = m.konyvelesPartnerTipus;
        h.partnerSzoveg = m.partnerSzoveg;
        // Filled by position, so the order here must follow the order of the members.
        h.letoltott = {m.letoltottVatStatus,
                       m.letoltottAdoszam,
                       m.letoltottOrszag,
                       m.letoltottIrsz,
                       m.letoltottVaros,
                       m.letoltottCim};
        return form.exec() == QDialog::Accepted ? form.MentettID : 0;
    });
}
