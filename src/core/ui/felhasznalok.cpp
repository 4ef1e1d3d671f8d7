/*
 * Shows the user accounts in a grid and starts work on them: new, edit, delete, rights and
 * refresh. The constructor sets up the query and ties the actions to methods; FormShow lets only
 * an administrator in and only then runs the query. Adding and editing both go through openEditor,
 * which reloads the list on the account just saved. Torles and JogosultsagClick act on the current
 * row and turn away the built-in administrator account, which administratorRow recognises by its
 * login.
 */
#include "felhasznalok.h"

#include "connections.h"
#include "felhasznalokmod.h"
#include "launchers.h"
#include "login.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "ui_felhasznalok.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

TFelhasznalokForm::TFelhasznalokForm(QWidget* parent)
    : RegisterDialog(QStringLiteral("FelhasznalokForm"),
                     QStringLiteral("Grid"),
                     {
                         BrowseColumn::hidden(QStringLiteral("ID")),
                         {QStringLiteral("LOGINNAME"), QStringLiteral("Bejelentkezési név"), 30},
                         {QStringLiteral("FULLNAME"), QStringLiteral("Teljes név"), 59},
                         BrowseColumn::hidden(QStringLiteral("BUILDNO")),
                     },
                     QStringLiteral("Felhasználói fiókok karbantartása"),
                     parent)
    , FelhasznalokQ(model())
    , m_ui(std::make_unique<Ui::TFelhasznalokForm>())
{
    m_ui->setupUi(this);
    setHelpTopic(QStringLiteral("felhasznalok.htm"));
    setActions({m_ui->UjAct, m_ui->ModositAct, m_ui->TorlesAct, m_ui->JogosultsagAct, m_ui->FrissitAct},
               m_ui->ModositAct,
               m_ui->BezarasAct);
    // Tested once, at construction: a rights editor that registers later does not enable the
    // action in a window that already exists.
    m_ui->JogosultsagAct->setEnabled(launchers::has(launchers::Jogosultsagok));

    // Deleted accounts are told by their login: one containing -DELETED-, such as
    // "kati-DELETED-7", stays in the table but is left out of the list.
    setQuery(Database::System,
             QStringLiteral("select id, loginname, fullname, buildno from felhasznalok "
                            "where loginname not like '%-DELETED-%'"),
             QStringLiteral("FULLNAME"));

    GridMenu = new QMenu(this);
    // A disabled action serves as the caption of the menu, so it shows but cannot be chosen.
    GridMenu->addAction(QStringLiteral("Felhasználóhoz kapcsolódó műveletek:"))->setEnabled(false);
    GridMenu->addSeparator();
    GridMenu->addActions({m_ui->ModositAct, m_ui->TorlesAct, m_ui->JogosultsagAct});
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // For a scroll area Qt gives this position in viewport coordinates, so it is mapped from
        // the viewport; mapping from the grid would shift the menu by the headers.
        GridMenu->popup(grid()->viewport()->mapToGlobal(p));
    });

    connect(m_ui->UjAct, &QAction::triggered, this, &TFelhasznalokForm::UjFiok);
    connect(m_ui->ModositAct, &QAction::triggered, this, &TFelhasznalokForm::Modositas);
    connect(m_ui->TorlesAct, &QAction::triggered, this, &TFelhasznalokForm::Torles);
    connect(m_ui->JogosultsagAct, &QAction::triggered, this, &TFelhasznalokForm::JogosultsagClick);
    connect(m_ui->FrissitAct, &QAction::triggered, this, &TFelhasznalokForm::Frissites);
}

TFelhasznalokForm::~TFelhasznalokForm() = default;

void TFelhasznalokForm::FormShow()
{
    // The lambda returns an empty text to let the user in and the refusal text otherwise. On
    // refusal the method leaves before the query is opened, so no account is read.
    if (!mayOpen([] { return core::isAdministrator(session().FelhasznaloID) ? QString() : core::CsakRendszergazda; })) {
        return;
    }
    browse()->open(0);
    grid()->setFocus();
}

void TFelhasznalokForm::openEditor(int id)
{
    TFelhasznalokModForm editor(this);
    // Must be set before exec, because the editor takes the account to load from it; 0 means a new
    // account.
    editor.ModositandoID = id;
    grid()->setEnabled(false);
    const int result = editor.exec();
    // The grid has to be enabled again before setFocus, as a disabled widget cannot take the
    // focus.
    grid()->setEnabled(true);
    grid()->setFocus();
    if (result == QDialog::Accepted) {
        // MentettID is filled by the editor's save, so after adding an account the list is
        // reopened with the new id, not with the 0 passed in.
        browse()->open(editor.MentettID);
    }
}

void TFelhasznalokForm::UjFiok()
{
    openEditor(0);
}

void TFelhasznalokForm::Modositas()
{
    // With an empty list there is no current id to edit, so the action adds an account instead.
    if (FelhasznalokQ->rowCount() == 0) {
        UjFiok();
        return;
    }
    openEditor(browse()->currentId());
}

// The comparison ignores case, so "ADMIN" and "admin" would count as the same login.
bool TFelhasznalokForm::administratorRow()
{
    return FelhasznalokQ->value(browse()->currentRow(), QStringLiteral("LOGINNAME"))
               .toString()
               .compare(core::AdminLogin, Qt::CaseInsensitive)
           == 0;
}

void TFelhasznalokForm::Torles()
{
    if (browse()->currentRow() < 0) {
        return;
    }
    if (administratorRow()) {
        platform::messages().warning(QStringLiteral("A Rendszergazda felhasználói fiók nem törölhető!"));
        return;
    }
    if (!platform::messages().yesNo(QStringLiteral("Törlés"),
                                    QStringLiteral("Biztos benne, hogy törölni szeretné ezt a felhasználói fiókot?"))) {
        return;
    }
    // The result is the reason of the failure, empty on success. The acting user's id goes along
    // with the id to be deleted. After a failure the list is not reloaded and the current row
    // stays.
    const QString failure =
        core::FelhasznaloTorles(dataModule().RendszerConnection(), browse()->currentId(), session().FelhasznaloID);
    if (!failure.isEmpty()) {
        platform::messages().warning(failure);
        return;
    }
    browse()->open(0);
}

void TFelhasznalokForm::JogosultsagClick()
{
    const int row = browse()->currentRow();
    if (row < 0) {
        return;
    }
    if (administratorRow()) {
        platform::messages().warning(QStringLiteral("A Rendszergazda jogosultságai nem korlátozhatóak!"));
        return;
    }
    // The rights editor of its own subsystem reads the edited user from its opener.
    setProperty("SzerkesztettFelhasznaloID", browse()->currentId());
    // Both properties must be set before run, which hands this window over as the opener. The name
    // passed is the full name, not the login.
    setProperty("SzerkesztettFelhasznaloNev", FelhasznalokQ->value(row, QStringLiteral("FULLNAME")));
    launchers::run(launchers::Jogosultsagok, this);
}

void TFelhasznalokForm::Frissites()
{
    // The id is taken before the reload, while the current row still belongs to the old result.
    FrissitesUtaniID = browse()->currentId();
    browse()->open(FrissitesUtaniID);
}
