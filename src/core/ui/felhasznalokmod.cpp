#include "felhasznalokmod.h"

#include "connections.h"
#include "db/db.h"
#include "dbservices.h"
#include "formstyle.h"
#include "login.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "sugo.h"
#include "userwindowrules.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Stands for a stored password in both boxes; the stored form is never shown.
const QString placeholder = QStringLiteral("********");
} // namespace

TFelhasznalokModForm::TFelhasznalokModForm(QWidget* parent)
    : BaseDialog(QStringLiteral("FelhasznalokModForm"), Kind::Dialog, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = ablakFejlec(this, layout, QString()).caption;

    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(24, 16, 24, 8);
    DBLoginname = new QLineEdit(body);
    DBLoginname->setObjectName(QStringLiteral("DBLoginname"));
    DBLoginname->setMaxLength(30);
    DBFullname = new QLineEdit(body);
    DBFullname->setObjectName(QStringLiteral("DBFullname"));
    DBFullname->setMaxLength(50);
    DBPassword = new QLineEdit(body);
    DBPassword->setObjectName(QStringLiteral("DBPassword"));
    DBPassword->setMaxLength(30);
    DBPassword->setEchoMode(QLineEdit::Password);
    IsmetPassword = new QLineEdit(body);
    IsmetPassword->setObjectName(QStringLiteral("IsmetPassword"));
    IsmetPassword->setMaxLength(30);
    IsmetPassword->setEchoMode(QLineEdit::Password);
    CBJelszoMod = new QCheckBox(QStringLiteral("A jelszót a felhasználó szabadon módosíthatja"), body);
    CBJelszoMod->setObjectName(QStringLiteral("CBJelszoMod"));
    form->addRow(QStringLiteral("Felhasználónév:"), DBLoginname);
    form->addRow(QStringLiteral("Teljes név:"), DBFullname);
    form->addRow(QStringLiteral("Jelszó:"), DBPassword);
    form->addRow(QStringLiteral("Jelszó ismételt megadása:"), IsmetPassword);
    form->addRow(QString(), CBJelszoMod);
    layout->addWidget(body);

    QFrame* panel = gombPanel(this, layout);
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    MentesBtn = panelGomb(panel, QStringLiteral("&Mentés"), QStringLiteral("[F10]"));
    MentesBtn->setObjectName(QStringLiteral("MentesBtn"));
    MegseBtn = panelGomb(panel, QStringLiteral("Mégse"), QStringLiteral("[Esc]"));
    MegseBtn->setObjectName(QStringLiteral("MegseBtn"));
    buttons->addWidget(MentesBtn);
    buttons->addWidget(MegseBtn);

    connect(MentesBtn, &QToolButton::clicked, this, [this] {
        if (Adatmentes()) {
            accept();
        }
    });
    connect(MegseBtn, &QToolButton::clicked, this, &QDialog::reject);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, MentesBtn, &QToolButton::click);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelpTopic(QStringLiteral("felhasznalok_rogzites.htm")); });
    for (QLineEdit* box : {DBPassword, IsmetPassword}) {
        connect(box, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });
    }
    setMinimumWidth(460);
}

void TFelhasznalokModForm::closeAtOnce()
{
    QTimer::singleShot(1, this, &QDialog::reject);
}

void TFelhasznalokModForm::FormShow()
{
    const Session& s = session();
    MentettID = 0;
    m_passwordEdited = false;
    core::UserEditorStart start;
    try {
        start = core::userEditorStart(dataModule().RendszerConnection(), ModositandoID, s.FelhasznaloID);
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
        closeAtOnce();
        return;
    }
    if (!start.refusal.isEmpty()) {
        platform::messages().warning(start.refusal);
        closeAtOnce();
        return;
    }
    setWindowTitle(start.caption);
    DBLoginname->setText(start.login);
    DBFullname->setText(start.fullName);
    DBPassword->setText(start.hasPassword ? placeholder : QString());
    IsmetPassword->setText(start.hasPassword ? placeholder : QString());
    m_buildNo = start.buildNo;
    CBJelszoMod->setChecked(start.jelszoMod);
    const bool names = start.namesEditable;
    DBLoginname->setReadOnly(!names);
    DBFullname->setReadOnly(!names);
    DBLoginname->setEnabled(names);
    DBFullname->setEnabled(names);
    CBJelszoMod->setVisible(names);
    m_header->setText(windowTitle());
    if (names) {
        DBLoginname->setFocus();
    } else {
        DBPassword->setFocus();
    }
    if (!s.EnterNavigacio) {
        MentesBtn->setFocusPolicy(Qt::StrongFocus);
    }
    adjustSize();
    if (s.EnterNavigacio) {
        enterNavigacio();
    }
}

bool TFelhasznalokModForm::Adatmentes()
{
    core::UserEdit u;
    u.id = ModositandoID;
    u.login = DBLoginname->text();
    u.fullName = DBFullname->text();
    u.buildNo = m_buildNo;
    u.passwordEdited = ModositandoID == 0 || m_passwordEdited;
    u.password = DBPassword->text();
    u.passwordRepeat = IsmetPassword->text();
    u.jelszoModVisible = CBJelszoMod->isVisible();
    u.jelszoMod = CBJelszoMod->isChecked();
    core::UserSaveResult r;
    try {
        r = core::FelhasznaloMentes(dataModule().RendszerConnection(), u, session().FelhasznaloID);
    } catch (const db::DbError& e) {
        platform::messages().warning(
            QStringLiteral("Az adatok mentése során hiba lépett fel, így az adatok nem lettek elmentve!"));
        return false;
    }
    if (r.mentettId == 0) {
        switch (r.field) {
        case core::UserField::Login:
            DBLoginname->setFocus();
            break;
        case core::UserField::FullName:
            DBFullname->setFocus();
            break;
        case core::UserField::Password:
            DBPassword->setFocus();
            break;
        case core::UserField::PasswordRepeat:
            IsmetPassword->setFocus();
            break;
        case core::UserField::None:
            break;
        }
        platform::messages().warning(r.message);
        return false;
    }
    MentettID = r.mentettId;
    if (!r.message.isEmpty()) {
        platform::messages().warning(r.message);
    }
    return true;
}
