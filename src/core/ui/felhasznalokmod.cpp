/*
 * Loads one account into the editor's boxes and saves it back through core::FelhasznaloMentes. The
 * caller sets ModositandoID before showing the window; FormShow fills the boxes and decides
 * whether the names may be changed, Adatmentes gathers them and reports the outcome. Between the
 * two, m_buildNo carries the number read with the row and m_passwordEdited tells a typed password
 * from the placeholder. After a successful save MentettID holds the account's id.
 */
#include "felhasznalokmod.h"

#include "connections.h"
#include "db/db.h"
#include "login.h"
#include "messages/messages.h"
#include "session.h"
#include "ui_felhasznalokmod.h"
#include "userwindowrules.h"

namespace {
// Stands for a stored password in both boxes; the stored form is never shown.
const QString placeholder = QStringLiteral("********");
} // namespace

TFelhasznalokModForm::TFelhasznalokModForm(QWidget* parent)
    : EditorDialog(QStringLiteral("FelhasznalokModForm"), parent)
    , m_ui(std::make_unique<Ui::TFelhasznalokModForm>())
{
    m_ui->setupUi(body());
    setHelpTopic(QStringLiteral("felhasznalok_rogzites.htm"));
    for (QLineEdit* box : {m_ui->DBPassword, m_ui->IsmetPassword}) {
        // textEdited fires for the user's typing but not for setText, so filling the boxes with
        // the placeholder does not count as a password change.
        connect(box, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });
    }
    setMinimumWidth(460);
}

TFelhasznalokModForm::~TFelhasznalokModForm() = default;

void TFelhasznalokModForm::FormShow()
{
    // Cleared on every show, so typing from an earlier showing is not taken for a change now.
    m_passwordEdited = false;
    const std::optional<core::UserEditorStart> start = openRow(&core::userEditorStart);
    if (!start) {
        return;
    }
    m_ui->DBLoginname->setText(start->login);
    m_ui->DBFullname->setText(start->fullName);
    m_ui->DBPassword->setText(start->hasPassword ? placeholder : QString());
    m_ui->IsmetPassword->setText(start->hasPassword ? placeholder : QString());
    m_buildNo = start->buildNo;
    m_ui->CBJelszoMod->setChecked(start->jelszoMod);
    // Without the right to edit names only the password can be changed: both name boxes are
    // locked, the checkbox is hidden and the focus starts in the password box.
    const bool names = start->namesEditable;
    for (QLineEdit* field : {m_ui->DBLoginname, m_ui->DBFullname}) {
        field->setReadOnly(!names);
        field->setEnabled(names);
    }
    m_ui->CBJelszoMod->setVisible(names);
    if (names) {
        m_ui->DBLoginname->setFocus();
    } else {
        m_ui->DBPassword->setFocus();
    }
    adjustSize();
}

bool TFelhasznalokModForm::Adatmentes()
{
    core::UserEdit u;
    u.id = ModositandoID;
    u.login = m_ui->DBLoginname->text();
    u.fullName = m_ui->DBFullname->text();
    u.buildNo = m_buildNo;
    // A new account has no stored password to keep, so its password always counts as edited. For
    // an existing one with untouched boxes, u.password holds the eight asterisks and only this
    // flag shows that they are no password.
    u.passwordEdited = ModositandoID == 0 || m_passwordEdited;
    u.password = m_ui->DBPassword->text();
    u.passwordRepeat = m_ui->IsmetPassword->text();
    // isVisible is true only while the dialog itself is on screen, so this has to be read before
    // the window closes.
    u.jelszoModVisible = m_ui->CBJelszoMod->isVisible();
    u.jelszoMod = m_ui->CBJelszoMod->isChecked();
    core::UserSaveResult r;
    try {
        r = core::FelhasznaloMentes(dataModule().RendszerConnection(), u, session().FelhasznaloID);
    } catch (const db::DbError&) {
        platform::messages().warning(
            QStringLiteral("Az adatok mentése során hiba lépett fel, így az adatok nem lettek elmentve!"));
        return false;
    }
    // An id of 0 means the save was refused: r.field names the box to correct and r.message gives
    // the reason. Returning false reports that nothing was saved.
    if (r.mentettId == 0) {
        const std::pair<core::UserField, QLineEdit*> fields[] = {
            {core::UserField::Login, m_ui->DBLoginname},
            {core::UserField::FullName, m_ui->DBFullname},
            {core::UserField::Password, m_ui->DBPassword},
            {core::UserField::PasswordRepeat, m_ui->IsmetPassword}};
        for (const auto& [field, edit] : fields) {
            if (field == r.field) {
                edit->setFocus();
            }
        }
        platform::messages().warning(r.message);
        return false;
    }
    MentettID = r.mentettId;
    // A message can also come with a successful save; it is shown, and the method still returns
    // true.
    if (!r.message.isEmpty()) {
        platform::messages().warning(r.message);
    }
    return true;
}
