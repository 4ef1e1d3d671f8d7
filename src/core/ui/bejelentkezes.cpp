#include "bejelentkezes.h"

#include "common/settings.h"
#include "connections.h"
#include "dbservices.h"
#include "formstyle.h"
#include "login.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString beallitasok = QStringLiteral("Beállítások");
}

TBejelentkezesForm::TBejelentkezesForm(QWidget* parent)
    : BaseDialog(QStringLiteral("BejelentkezesForm"), Kind::Dialog, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = ablakFejlec(this, layout, QString()).caption;

    JelszoPanel = new QWidget(this);
    auto* form = new QFormLayout(JelszoPanel);
    form->setContentsMargins(24, 16, 24, 8);
    EditLogin = new QLineEdit(JelszoPanel);
    EditLogin->setObjectName(QStringLiteral("EditLogin"));
    EditLogin->setMaxLength(30);
    EditPassword = new QLineEdit(JelszoPanel);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setMaxLength(30);
    EditPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Felhasználónév:"), EditLogin);
    form->addRow(QStringLiteral("Jelszó:"), EditPassword);
    layout->addWidget(JelszoPanel);

    CegvalPanel = new QWidget(this);
    auto* cegLayout = new QVBoxLayout(CegvalPanel);
    cegLayout->setContentsMargins(24, 16, 24, 8);
    cegLayout->addWidget(new QLabel(QStringLiteral("Cégek listája:"), CegvalPanel));
    CegekLista = new QListWidget(CegvalPanel);
    CegekLista->setObjectName(QStringLiteral("CegekLista"));
    CegekLista->setMinimumHeight(180);
    cegLayout->addWidget(CegekLista);
    layout->addWidget(CegvalPanel);

    QFrame* panel = gombPanel(this, layout);
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    RendbenBtn = panelGomb(panel, QStringLiteral("&Rendben"), QStringLiteral("[F10]"));
    RendbenBtn->setObjectName(QStringLiteral("RendbenBtn"));
    MegseBtn = panelGomb(panel, QStringLiteral("Mégse"), QStringLiteral("[Esc]"));
    MegseBtn->setObjectName(QStringLiteral("MegseBtn"));
    buttons->addWidget(RendbenBtn);
    buttons->addWidget(MegseBtn);

    connect(RendbenBtn, &QToolButton::clicked, this, &TBejelentkezesForm::RendbenClick);
    connect(MegseBtn, &QToolButton::clicked, this, &QDialog::reject);
    connect(CegekLista, &QListWidget::itemDoubleClicked, this, &TBejelentkezesForm::RendbenClick);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, &TBejelentkezesForm::RendbenClick);
    setMinimumWidth(380);
}

void TBejelentkezesForm::FormShow()
{
    const Session& s = session();
    if (!s.EnterNavigacio) {
        RendbenBtn->setFocusPolicy(Qt::StrongFocus);
    }
    if (loginMode()) {
        setWindowTitle(QStringLiteral("Bejelentkezés"));
        CegvalPanel->hide();
        JelszoPanel->show();
        EditLogin->setText(common::RegBeallitasOlvas(
            true, beallitasok, QStringLiteral("Legutolsó felhasználó"), QStringLiteral("Rendszergazda")));
        EditPassword->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Cég kiválasztása"));
        JelszoPanel->hide();
        CegvalPanel->show();
        CegekLista->clear();
        const int last =
            common::RegBeallitasOlvas(true, beallitasok, QStringLiteral("Legutolsó cég"), QStringLiteral("0")).toInt();
        for (const core::CompanyChoice& c : core::belephetoCegek(dataModule().RendszerConnection(), s.FelhasznaloID)) {
            auto* item = new QListWidgetItem(c.name, CegekLista);
            item->setData(Qt::UserRole, c.id);
            if (c.id == last) {
                CegekLista->setCurrentItem(item);
            }
        }
        CegekLista->setFocus();
    }
    m_header->setText(windowTitle());
    adjustSize();
    if (s.EnterNavigacio) {
        enterNavigacio();
    }
}

void TBejelentkezesForm::RendbenClick()
{
    Session& s = session();
    if (!loginMode()) {
        QListWidgetItem* item = CegekLista->currentItem();
        if (!item || !item->isSelected()) {
            platform::messages().warning(QStringLiteral("Kérem, válasszon ki egy céget!"));
            return;
        }
        const int id = item->data(Qt::UserRole).toInt();
        if (!core::JogosultsagCsendes(QStringLiteral("CEG_BELEPES"), id, s.FelhasznaloID, false)) {
            return;
        }
        s.CegID = id;
        common::RegBeallitasIr(true, beallitasok, QStringLiteral("Legutolsó cég"), QString::number(id));
        accept();
        return;
    }
    std::optional<core::LoggedInUser> user;
    try {
        user = core::Bejelentkezes(dataModule().RendszerConnection(), EditLogin->text(), EditPassword->text());
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
        return;
    }
    if (!user) {
        EditLogin->setFocus();
        platform::messages().warning(core::BejelentkezesHiba);
        return;
    }
    s.FelhasznaloID = user->id;
    s.FelhasznaloNev = user->fullName;
    common::RegBeallitasIr(true, beallitasok, QStringLiteral("Legutolsó felhasználó"), EditLogin->text());
    accept();
}
