/*
 * Runs one dialog in two modes: checking a user's name and password, or letting the user pick a
 * company. FormShow shows and fills the panel for the mode, and the save action, from the button
 * or a double click in the list, goes on to logIn or chooseCompany. Both write their result into
 * the shared session and accept the dialog only on success; otherwise it stays open. The company
 * mode takes the user id from the session, so it must be set by then.
 */
#include "bejelentkezes.h"

#include "common/settings.h"
#include "connections.h"
#include "login.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "ui_bejelentkezes.h"

#include <QAction>
#include <QToolButton>

namespace {
const QString beallitasok = QStringLiteral("Beállítások");
}

TBejelentkezesForm::TBejelentkezesForm(QWidget* parent)
    : EditorDialog(QStringLiteral("BejelentkezesForm"), parent, QStringLiteral("&Rendben"))
    , m_ui(std::make_unique<Ui::TBejelentkezesForm>())
{
    m_ui->setupUi(body());
    saveButton()->setObjectName(QStringLiteral("RendbenBtn"));
    connect(m_ui->CegekLista, &QListWidget::itemDoubleClicked, ActMentes, &QAction::trigger);
    setMinimumWidth(380);
}

TBejelentkezesForm::~TBejelentkezesForm() = default;

void TBejelentkezesForm::FormShow()
{
    const Session& s = session();
    if (loginMode()) {
        setWindowTitle(QStringLiteral("Bejelentkezés"));
        m_ui->CegvalPanel->hide();
        m_ui->JelszoPanel->show();
        m_ui->EditLogin->setText(common::RegBeallitasOlvas(
            true, beallitasok, QStringLiteral("Legutolsó felhasználó"), QStringLiteral("Rendszergazda")));
        m_ui->EditPassword->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Cég kiválasztása"));
        m_ui->JelszoPanel->hide();
        m_ui->CegvalPanel->show();
        m_ui->CegekLista->clear();
        // Text that is not a number turns into 0 here, which preselects nothing unless a company
        // has that id.
        const int last =
            common::RegBeallitasOlvas(true, beallitasok, QStringLiteral("Legutolsó cég"), QStringLiteral("0")).toInt();
        QList<core::CompanyChoice> companies;
        dbWork([&] { companies = core::enterableCompanies(dataModule().RendszerConnection(), s.FelhasznaloID); });
        for (const core::CompanyChoice& c : companies) {
            auto* item = new QListWidgetItem(c.name, m_ui->CegekLista);
            item->setData(Qt::UserRole, c.id);
            if (c.id == last) {
                m_ui->CegekLista->setCurrentItem(item);
            }
        }
        m_ui->CegekLista->setFocus();
    }
    adjustSize();
}

void TBejelentkezesForm::ActMentesExecute()
{
    if (loginMode()) {
        logIn();
    } else {
        chooseCompany();
    }
}

void TBejelentkezesForm::chooseCompany()
{
    Session& s = session();
    QListWidgetItem* item = m_ui->CegekLista->currentItem();
    // An item can be current without being selected, so both are tested.
    if (!item || !item->isSelected()) {
        platform::messages().warning(QStringLiteral("Kérem, válasszon ki egy céget!"));
        return;
    }
    const int id = item->data(Qt::UserRole).toInt();
    // The right is asked again for the chosen company before the session changes; a refusal leaves
    // the dialog open.
    if (!core::JogosultsagCsendes(QStringLiteral("CEG_BELEPES"), id, s.FelhasznaloID, false)) {
        return;
    }
    s.CegID = id;
    common::RegBeallitasIr(true, beallitasok, QStringLiteral("Legutolsó cég"), QString::number(id));
    accept();
}

void TBejelentkezesForm::logIn()
{
    Session& s = session();
    // These rules run before the database is used, and the focus goes to the field that failed.
    if (const core::RuleFailure f =
            core::BejelentkezesEllenorzes(m_ui->EditLogin->text(), m_ui->EditPassword->text())) {
        (f.field == core::UserField::Password ? m_ui->EditPassword : m_ui->EditLogin)->setFocus();
        platform::messages().warning(f.text);
        return;
    }
    std::optional<core::LoggedInUser> user;
    try {
        if (!dbWork([&] {
                user = core::Bejelentkezes(
                    dataModule().RendszerConnection(), m_ui->EditLogin->text(), m_ui->EditPassword->text());
            })) {
            return;
        }
    } catch (const core::PasswordCryptoError& e) {
        // Not a wrong password: the machine could not compute the check.
        platform::messages().error(e.text());
        return;
    }
    // The query ran but gave no user. The name field gets the focus, whichever of the two was
    // wrong.
    if (!user) {
        m_ui->EditLogin->setFocus();
        platform::messages().warning(core::BejelentkezesHiba);
        return;
    }
    s.FelhasznaloID = user->id;
    s.FelhasznaloNev = user->fullName;
    // Stored only after success, so a mistyped name is not offered next time.
    common::RegBeallitasIr(true, beallitasok, QStringLiteral("Legutolsó felhasználó"), m_ui->EditLogin->text());
    accept();
}
