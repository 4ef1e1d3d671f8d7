#include "felhasznalok.h"

#include "browse.h"
#include "connections.h"
#include "felhasznalokmod.h"
#include "formstyle.h"
#include "launchers.h"
#include "login.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "sugo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TFelhasznalokForm::TFelhasznalokForm(QWidget* parent)
    : BaseDialog(QStringLiteral("FelhasznalokForm"), Kind::Resizable, parent)
{
    setWindowTitle(QStringLiteral("Felhasználói fiókok karbantartása"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ablakFejlec(this, layout, windowTitle());

    const RegisterBody torzs = nyilvantartasTorzs(this, layout, QStringLiteral("Grid"));
    Grid = torzs.grid;
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    KeresoMezo = torzs.kereso;
    KeresesInfoLabel = torzs.info;

    QFrame* panel = gombPanel(this, layout);
    auto* buttons = new QHBoxLayout(panel);
    UjBtn = panelGomb(panel, QStringLiteral("Új fiók"), QStringLiteral("[Ins]"));
    ModositBtn = panelGomb(panel, QStringLiteral("Módosítás"), QStringLiteral("[Enter]"));
    TorlesBtn = panelGomb(panel, QStringLiteral("Törlés"), QStringLiteral("[Ctrl+Del]"));
    JogosultsagBtn = panelGomb(panel, QStringLiteral("Jogosultság"), QStringLiteral("[Alt+J]"));
    FrissitesBtn = panelGomb(panel, QStringLiteral("Frissítés"), QStringLiteral("[F5]"));
    BezarasBtn = panelGomb(panel, QStringLiteral("Bezárás"), QStringLiteral("[Esc]"));
    for (QToolButton* b : {UjBtn, ModositBtn, TorlesBtn, JogosultsagBtn, FrissitesBtn}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(BezarasBtn);
    JogosultsagBtn->setEnabled(launchers::van(launchers::Jogosultsagok));

    FelhasznalokQ = new BrowseModel(
        {
            {QStringLiteral("ID"), QStringLiteral("ID"), 6, false},
            {QStringLiteral("LOGINNAME"), QStringLiteral("Bejelentkezési név"), 30},
            {QStringLiteral("FULLNAME"), QStringLiteral("Teljes név"), 59},
            {QStringLiteral("BUILDNO"), QStringLiteral("BUILDNO"), 6, false},
        },
        this);
    m_browse = new BrowseController(this, Grid, FelhasznalokQ, KeresoMezo, KeresesInfoLabel, windowTitle());
    m_browse->RendezesMezo = QStringLiteral("FULLNAME");
    m_browse->reload = [this] {
        // Sort column and direction come from the grid's fixed columns only.
        const QString field = FelhasznalokQ->fieldColumn(m_browse->RendezesMezo) >= 0 ? m_browse->RendezesMezo
                                                                                      : QStringLiteral("FULLNAME");
        const QString dir =
            m_browse->RendezesIrany == QLatin1String("DESC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
        try {
            FelhasznalokQ->load(dataModule().RendszerConnection(),
                                QStringLiteral("select id, loginname, fullname, buildno from felhasznalok "
                                               "where loginname not like '%-DELETED-%' order by ")
                                    + field + u' ' + dir);
        } catch (const db::DbError& e) {
            platform::messages().error(e.text());
        }
    };
    m_browse->onNew = [this] { UjFiok(); };
    m_browse->onModify = [this] { Modositas(); };
    m_browse->onDelete = [this] { Torles(); };
    m_browse->onHelp = [] { ShowHelpTopic(QStringLiteral("felhasznalok.htm")); };

    GridMenu = new QMenu(this);
    QAction* heading = GridMenu->addAction(QStringLiteral("Felhasználóhoz kapcsolódó műveletek:"));
    heading->setEnabled(false);
    GridMenu->addSeparator();
    GridMenu->addAction(QStringLiteral("Módosítás"), this, &TFelhasznalokForm::Modositas);
    GridMenu->addAction(QStringLiteral("Törlés"), this, &TFelhasznalokForm::Torles);
    QAction* rights = GridMenu->addAction(QStringLiteral("Jogosultság"), this, &TFelhasznalokForm::JogosultsagClick);
    rights->setEnabled(JogosultsagBtn->isEnabled());
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        GridMenu->popup(Grid->viewport()->mapToGlobal(p));
    });

    connect(UjBtn, &QToolButton::clicked, this, &TFelhasznalokForm::UjFiok);
    connect(ModositBtn, &QToolButton::clicked, this, &TFelhasznalokForm::Modositas);
    connect(TorlesBtn, &QToolButton::clicked, this, &TFelhasznalokForm::Torles);
    connect(JogosultsagBtn, &QToolButton::clicked, this, &TFelhasznalokForm::JogosultsagClick);
    connect(FrissitesBtn, &QToolButton::clicked, this, &TFelhasznalokForm::Frissites);
    connect(BezarasBtn, &QToolButton::clicked, this, &QDialog::reject);
    auto* altJ = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_J), this);
    connect(altJ, &QShortcut::activated, this, [this] {
        if (JogosultsagBtn->isEnabled()) {
            JogosultsagClick();
        }
    });
    setMinimumWidth(601);
    resize(720, 480);
}

void TFelhasznalokForm::FormShow()
{
    if (!core::isAdministrator(session().FelhasznaloID)) {
        platform::messages().warning(core::CsakRendszergazda);
        QTimer::singleShot(1, this, &QDialog::reject);
        return;
    }
    m_browse->open(0);
    Grid->setFocus();
}

void TFelhasznalokForm::openEditor(int id)
{
    TFelhasznalokModForm editor(this);
    editor.ModositandoID = id;
    Grid->setEnabled(false);
    const int result = editor.exec();
    Grid->setEnabled(true);
    Grid->setFocus();
    if (result == QDialog::Accepted) {
        m_browse->open(editor.MentettID);
    }
}

void TFelhasznalokForm::UjFiok()
{
    openEditor(0);
}

void TFelhasznalokForm::Modositas()
{
    if (FelhasznalokQ->rowCount() == 0) {
        UjFiok();
        return;
    }
    openEditor(m_browse->currentId());
}

void TFelhasznalokForm::Torles()
{
    const int row = m_browse->currentRow();
    if (row < 0) {
        return;
    }
    if (FelhasznalokQ->value(row, QStringLiteral("LOGINNAME")).toString().compare(core::AdminLogin, Qt::CaseInsensitive)
        == 0) {
        platform::messages().warning(QStringLiteral("A Rendszergazda felhasználói fiók nem törölhető!"));
        return;
    }
    if (!platform::messages().yesNo(QStringLiteral("Törlés"),
                                    QStringLiteral("Biztos benne, hogy törölni szeretné ezt a felhasználói fiókot?"))) {
        return;
    }
    const QString failure =
        core::FelhasznaloTorles(dataModule().RendszerConnection(), m_browse->currentId(), session().FelhasznaloID);
    if (!failure.isEmpty()) {
        platform::messages().warning(failure);
        return;
    }
    m_browse->open(0);
}

void TFelhasznalokForm::JogosultsagClick()
{
    const int row = m_browse->currentRow();
    if (row < 0) {
        return;
    }
    if (FelhasznalokQ->value(row, QStringLiteral("LOGINNAME")).toString().compare(core::AdminLogin, Qt::CaseInsensitive)
        == 0) {
        platform::messages().warning(QStringLiteral("A Rendszergazda jogosultságai nem korlátozhatóak!"));
        return;
    }
    setProperty("SzerkesztettFelhasznaloID", m_browse->currentId());
    setProperty("SzerkesztettFelhasznaloNev", FelhasznalokQ->value(row, QStringLiteral("FULLNAME")));
    launchers::indit(launchers::Jogosultsagok, this);
}

void TFelhasznalokForm::Frissites()
{
    FrissitesUtaniID = m_browse->currentId();
    m_browse->open(FrissitesUtaniID);
}
