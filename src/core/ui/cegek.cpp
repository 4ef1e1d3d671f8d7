/*
 * Runs the window that lists companies and lets an administrator add, edit, delete, back up and
 * restore them. The constructor wires the actions and the query, but rows are loaded only from
 * FormShow on, through GenerateQuery. Adding, editing and deleting end in GenerateQuery too, which
 * reloads the list, picks the row to stand on and announces the new count. Backup and restore are
 * delegated to commands looked up by key in launchers. The session's current company gets special
 * care: it cannot be deleted here, and an accepted edit of it is signalled.
 */
#include "cegek.h"

#include "cegekmod.h"
#include "companies.h"
#include "companywindowrules.h"
#include "connections.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "ui_cegek.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableView>

TCegekForm::TCegekForm(QWidget* parent)
    : RegisterDialog(QStringLiteral("CegekForm"),
                     QStringLiteral("wwDBGrid1"),
                     {
                         BrowseColumn::hidden(QStringLiteral("ID")),
                         {QStringLiteral("CEGNEV"), QStringLiteral("Cég neve"), 48},
                         {QStringLiteral("UTOLSOMENTES"), QStringLiteral("Utolsó mentés dátuma"), 23},
                         BrowseColumn::hidden(QStringLiteral("ADATBAZIS")),
                         BrowseColumn::hidden(QStringLiteral("BUILDNO")),
                     },
                     QStringLiteral("Cégek karbantartása V2"),
                     parent)
    , CegekQ(model())
    , m_ui(std::make_unique<Ui::TCegekForm>())
{
    m_ui->setupUi(this);
    setHelpTopic(QStringLiteral("cegek.htm"));
    setActions({m_ui->UjAct, m_ui->ModositAct, m_ui->TorlesAct, m_ui->MentAct, m_ui->VisszatoltesAct, m_ui->FrissitAct},
               m_ui->ModositAct,
               m_ui->BezarasAct);

    MentMenu = new QMenu(this);
    MentMenu->addAction(m_ui->Kivlasztottcgmentse1);
    MentMenu->addAction(m_ui->Teljesrendszersszescgmentse1);
    MentMenu->setDefaultAction(m_ui->Kivlasztottcgmentse1);
    ToltMenu = new QMenu(this);
    ToltMenu->addAction(m_ui->Kivlasztottcgvisszatltse1);
    ToltMenu->addAction(m_ui->Teljesrendszervisszatltse1);
    ToltMenu->setDefaultAction(m_ui->Kivlasztottcgvisszatltse1);
    // The backup and restore commands come from their own subsystem; unregistered ones stay disabled.
    const std::pair<QAction*, QString> commands[] = {
        {m_ui->Kivlasztottcgmentse1, launchers::CegMentes},
        {m_ui->Teljesrendszersszescgmentse1, launchers::RendszerMentes},
        {m_ui->Kivlasztottcgvisszatltse1, launchers::CegVisszatoltes},
        {m_ui->Teljesrendszervisszatltse1, launchers::RendszerVisszatoltes},
    };
    for (const auto& [action, key] : commands) {
        // Availability is tested once, while the window is built; a command registered later stays
        // disabled until the window is created again.
        action->setEnabled(launchers::has(key));
        // The key is copied into the lambda because the commands array ends with the constructor.
        connect(action, &QAction::triggered, this, [this, key] { launchers::run(key, this); });
    }
    // The toolbar action opens a menu of two commands, so one registered command is enough to
    // enable it.
    m_ui->MentAct->setEnabled(launchers::has(launchers::CegMentes) || launchers::has(launchers::RendszerMentes));
    m_ui->VisszatoltesAct->setEnabled(launchers::has(launchers::CegVisszatoltes)
                                      || launchers::has(launchers::RendszerVisszatoltes));

    setQuery(Database::System,
             QStringLiteral("select id, cegnev, utolsomentes, adatbazis, buildno from cegek"),
             QStringLiteral("CEGNEV"));

    connect(m_ui->UjAct, &QAction::triggered, this, &TCegekForm::UjAct);
    connect(m_ui->ModositAct, &QAction::triggered, this, &TCegekForm::ModositAct);
    connect(m_ui->TorlesAct, &QAction::triggered, this, &TCegekForm::TorlesAct);
    connect(m_ui->MentAct, &QAction::triggered, this, &TCegekForm::MentAct);
    connect(m_ui->VisszatoltesAct, &QAction::triggered, this, &TCegekForm::VisszatoltesAct);
    connect(m_ui->FrissitAct, &QAction::triggered, this, &TCegekForm::FrissitAct);
}

// Defined here, where ui_cegek.h makes Ui::TCegekForm a complete type, as deleting m_ui requires.
TCegekForm::~TCegekForm() = default;

void TCegekForm::FormShow()
{
    // The check yields an empty text for an administrator and the refusal message for others. When
    // mayOpen refuses, the function returns before any company is read.
    if (!mayOpen([] { return core::isAdministrator(session().FelhasznaloID) ? QString() : core::CsakRendszergazda; })) {
        return;
    }
    GenerateQuery(session().CegID);
    grid()->setFocus();
}

void TCegekForm::GenerateQuery(int positionId)
{
    browse()->open(positionId);
    // The count is read after open, so that listeners get the size of the new list, not the old
    // one.
    emit companyCountChanged(CegekQ->rowCount());
}

void TCegekForm::FrissitAct()
{
    GenerateQuery(browse()->currentId());
}

void TCegekForm::UjAct()
{
    TCegekModForm editor(this);
    // Id 0 tells the editor to create a company. After acceptance MentettID holds the saved id,
    // and the list reopens on it.
    editor.ModositandoID = 0;
    if (editor.exec() == QDialog::Accepted) {
        GenerateQuery(editor.MentettID);
    }
}

void TCegekForm::ModositAct()
{
    // With no row to edit, the command falls back to adding the first company.
    if (CegekQ->rowCount() == 0) {
        UjAct();
        return;
    }
    TCegekModForm editor(this);
    editor.ModositandoID = browse()->currentId();
    grid()->setEnabled(false);
    const int result = editor.exec();
    grid()->setEnabled(true);
    // A disabled widget loses keyboard focus, so the grid needs it back after being enabled again,
    // whether the edit was saved or cancelled.
    grid()->setFocus();
    if (result != QDialog::Accepted) {
        return;
    }
    GenerateQuery(editor.MentettID);
    // Comes after the reload because the name is taken from the fresh rows. The signal is sent for
    // each accepted edit of the current company, even if its name stayed the same.
    if (editor.MentettID == session().CegID) {
        emit currentCompanyRenamed(
            CegekQ->value(CegekQ->rowOfId(editor.MentettID), QStringLiteral("CEGNEV")).toString());
    }
}

void TCegekForm::TorlesAct()
{
    if (CegekQ->rowCount() == 0) {
        return;
    }
    const int id = browse()->currentId();
    // Tested before the question, so the user is not asked to confirm a deletion that would be
    // refused.
    if (id == session().CegID) {
        platform::messages().warning(core::CegHasznalatban);
        return;
    }
    if (!platform::messages().yesNo(QStringLiteral("Törlés"),
                                    QStringLiteral("FIGYELEM! A CÉG TÖRLÉSÉVEL A CÉG ÖSSZES ADATA EL FOG VESZNI!\r"
                                                   "Biztos benne, hogy véglegesen törölni szeretné ezt a céget?"))) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString failure = core::CegTorles(session(), dataModule().RendszerConnection(), id, session().FelhasznaloID);
    // The wait cursor is removed before the warning, which would otherwise appear under it.
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        platform::messages().warning(failure);
    }
    // Reloads after failure as well as success, so the list shows what the database now holds. Id
    // 0 asks for no particular row, as the deleted one may be gone.
    GenerateQuery(0);
}

// pg_dump and pg_restore reach the server over the program's own connection and the file
// lies where the user picks it, so both work from every workstation.
void TCegekForm::MentAct()
{
    // With exactly one company listed there is no menu, and the full system backup starts
    // directly.
    if (CegekQ->rowCount() == 1) {
        launchers::run(launchers::RendszerMentes, this);
        return;
    }
    MentMenu->popup(QCursor::pos());
}

void TCegekForm::VisszatoltesAct()
{
    // popup returns at once; the restore itself starts from the triggered connections made in the
    // constructor.
    ToltMenu->popup(QCursor::pos());
}
