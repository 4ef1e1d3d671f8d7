#include "cegek.h"

#include "browse.h"
#include "cegekmod.h"
#include "companies.h"
#include "companywindowrules.h"
#include "connections.h"
#include "formstyle.h"
#include "launchers.h"
#include "login.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "sugo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TCegekForm::TCegekForm(QWidget* parent)
    : BaseDialog(QStringLiteral("CegekForm"), Kind::Resizable, parent)
{
    setWindowTitle(QStringLiteral("Cégek karbantartása"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ablakFejlec(this, layout, windowTitle());

    const RegisterBody torzs = nyilvantartasTorzs(this, layout, QStringLiteral("wwDBGrid1"));
    wwDBGrid1 = torzs.grid;
    KeresoMezo = torzs.kereso;
    KeresesInfoLabel = torzs.info;

    QFrame* panel = gombPanel(this, layout);
    auto* buttons = new QHBoxLayout(panel);
    UjBtn = panelGomb(panel, QStringLiteral("Új cég"), QStringLiteral("[Ins]"));
    ModositBtn = panelGomb(panel, QStringLiteral("Módosítás"), QStringLiteral("[Enter]"));
    TorlesBtn = panelGomb(panel, QStringLiteral("Törlés"), QStringLiteral("[Ctrl+Del]"));
    MentBtn = panelGomb(panel, QStringLiteral("Mentés"), QStringLiteral("[Alt+M]"));
    VisszatoltesBtn = panelGomb(panel, QStringLiteral("Visszatöltés"), QStringLiteral("[Alt+V]"));
    FrissitBtn = panelGomb(panel, QStringLiteral("Frissítés"), QStringLiteral("[F5]"));
    BezarasBtn = panelGomb(panel, QStringLiteral("Bezárás"), QStringLiteral("[Esc]"));
    for (QToolButton* b : {UjBtn, ModositBtn, TorlesBtn, MentBtn, VisszatoltesBtn, FrissitBtn}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(BezarasBtn);

    MentMenu = new QMenu(this);
    QAction* ment1 = MentMenu->addAction(QStringLiteral("Kiválasztott cég adatainak elmentése"), this, [this] {
        launchers::indit(launchers::CegMentes, this);
    });
    QAction* ment2 = MentMenu->addAction(QStringLiteral("Aktuális rendszerállapot (összes cég) elmentése"),
                                         this,
                                         [this] { launchers::indit(launchers::RendszerMentes, this); });
    MentMenu->setDefaultAction(ment1);
    ToltMenu = new QMenu(this);
    QAction* tolt1 = ToltMenu->addAction(QStringLiteral("Kiválasztott cég adatainak visszatöltése"), this, [this] {
        launchers::indit(launchers::CegVisszatoltes, this);
    });
    QAction* tolt2 = ToltMenu->addAction(QStringLiteral("Korábbi rendszerállapot (összes cég) helyreállítása"),
                                         this,
                                         [this] { launchers::indit(launchers::RendszerVisszatoltes, this); });
    ToltMenu->setDefaultAction(tolt1);
    ment1->setEnabled(launchers::van(launchers::CegMentes));
    ment2->setEnabled(launchers::van(launchers::RendszerMentes));
    tolt1->setEnabled(launchers::van(launchers::CegVisszatoltes));
    tolt2->setEnabled(launchers::van(launchers::RendszerVisszatoltes));
    MentBtn->setEnabled(ment1->isEnabled() || ment2->isEnabled());
    VisszatoltesBtn->setEnabled(tolt1->isEnabled() || tolt2->isEnabled());

    CegekQ = new BrowseModel(
        {
            {QStringLiteral("ID"), QStringLiteral("ID"), 6, false},
            {QStringLiteral("CEGNEV"), QStringLiteral("Cég neve"), 48},
            {QStringLiteral("UTOLSOMENTES"), QStringLiteral("Utolsó mentés dátuma"), 23},
            {QStringLiteral("ADATBAZIS"), QStringLiteral("ADATBAZIS"), 20, false},
            {QStringLiteral("BUILDNO"), QStringLiteral("BUILDNO"), 6, false},
        },
        this);
    m_browse = new BrowseController(
        this, wwDBGrid1, CegekQ, KeresoMezo, KeresesInfoLabel, QStringLiteral("Cégek karbantartása V2"));
    m_browse->RendezesMezo = QStringLiteral("CEGNEV");
    m_browse->reload = [this] {
        const QString field =
            CegekQ->fieldColumn(m_browse->RendezesMezo) >= 0 ? m_browse->RendezesMezo : QStringLiteral("CEGNEV");
        const QString dir =
            m_browse->RendezesIrany == QLatin1String("DESC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
        try {
            CegekQ->load(dataModule().RendszerConnection(),
                         QStringLiteral("select id, cegnev, utolsomentes, adatbazis, buildno from cegek order by ")
                             + field + u' ' + dir);
        } catch (const db::DbError& e) {
            platform::messages().error(e.text());
        }
        if (cegekSzama) {
            cegekSzama(CegekQ->rowCount());
        }
    };
    m_browse->onNew = [this] { UjAct(); };
    m_browse->onModify = [this] { ModositAct(); };
    m_browse->onDelete = [this] { TorlesAct(); };
    m_browse->onHelp = [] { ShowHelpTopic(QStringLiteral("cegek.htm")); };

    connect(UjBtn, &QToolButton::clicked, this, &TCegekForm::UjAct);
    connect(ModositBtn, &QToolButton::clicked, this, &TCegekForm::ModositAct);
    connect(TorlesBtn, &QToolButton::clicked, this, &TCegekForm::TorlesAct);
    connect(MentBtn, &QToolButton::clicked, this, &TCegekForm::MentAct);
    connect(VisszatoltesBtn, &QToolButton::clicked, this, &TCegekForm::VisszatoltesAct);
    connect(FrissitBtn, &QToolButton::clicked, this, &TCegekForm::FrissitAct);
    connect(BezarasBtn, &QToolButton::clicked, this, &QDialog::reject);
    for (auto [key, button] : {std::pair{Qt::Key_M, MentBtn}, std::pair{Qt::Key_V, VisszatoltesBtn}}) {
        auto* s = new QShortcut(QKeySequence(Qt::ALT | key), this);
        connect(s, &QShortcut::activated, button, [button] {
            if (button->isEnabled()) {
                button->click();
            }
        });
    }
    setMinimumSize(661, 510);
    resize(720, 540);
}

void TCegekForm::FormShow()
{
    if (!core::isAdministrator(session().FelhasznaloID)) {
        platform::messages().warning(core::CsakRendszergazda);
        QTimer::singleShot(1, this, &QDialog::reject);
        return;
    }
    GenerateQuery(session().CegID);
    wwDBGrid1->setFocus();
}

void TCegekForm::GenerateQuery(int positionId)
{
    m_browse->open(positionId);
}

void TCegekForm::FrissitAct()
{
    GenerateQuery(m_browse->currentId());
}

void TCegekForm::UjAct()
{
    TCegekModForm editor(this);
    editor.ModositandoID = 0;
    if (editor.exec() == QDialog::Accepted) {
        GenerateQuery(editor.MentettID);
    }
}

void TCegekForm::ModositAct()
{
    if (CegekQ->rowCount() == 0) {
        UjAct();
        return;
    }
    TCegekModForm editor(this);
    editor.ModositandoID = m_browse->currentId();
    wwDBGrid1->setEnabled(false);
    const int result = editor.exec();
    wwDBGrid1->setEnabled(true);
    wwDBGrid1->setFocus();
    if (result != QDialog::Accepted) {
        return;
    }
    GenerateQuery(editor.MentettID);
    if (editor.MentettID == session().CegID && aktualisCegAtnevezve) {
        aktualisCegAtnevezve(CegekQ->value(CegekQ->rowOfId(editor.MentettID), QStringLiteral("CEGNEV")).toString());
    }
}

void TCegekForm::TorlesAct()
{
    if (CegekQ->rowCount() == 0) {
        return;
    }
    const int id = m_browse->currentId();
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
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        platform::messages().warning(failure);
    }
    GenerateQuery(0);
}

bool TCegekForm::szerverGepen(const QString& function)
{
    const QString refusal = core::serverMachineRefusal(session().GepNev, session().SzerverGep, function);
    if (!refusal.isEmpty()) {
        platform::messages().warning(refusal);
    }
    return refusal.isEmpty();
}

void TCegekForm::MentAct()
{
    if (!szerverGepen(QStringLiteral("Mentés"))) {
        return;
    }
    if (CegekQ->rowCount() == 1) {
        launchers::indit(launchers::RendszerMentes, this);
        return;
    }
    MentMenu->popup(QCursor::pos());
}

void TCegekForm::VisszatoltesAct()
{
    if (!szerverGepen(QStringLiteral("Visszatöltés"))) {
        return;
    }
    ToltMenu->popup(QCursor::pos());
}
