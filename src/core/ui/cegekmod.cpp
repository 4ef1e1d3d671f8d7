#include "cegekmod.h"

#include "companywindowrules.h"
#include "connections.h"
#include "db/db.h"
#include "folyamatban.h"
#include "formstyle.h"
#include "login.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "windowgeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TCegekModForm::TCegekModForm(QWidget* parent)
    : BaseDialog(QStringLiteral("CegekModForm"), Kind::Dialog, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = ablakFejlec(this, layout, QString()).caption;

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(20, 14, 20, 10);
    auto* form = new QFormLayout;
    DBCegekCegnev = new QLineEdit(body);
    DBCegekCegnev->setObjectName(QStringLiteral("DBCegekCegnev"));
    DBCegekCegnev->setMaxLength(100);
    form->addRow(QStringLiteral("Cég neve:"), DBCegekCegnev);
    bodyLayout->addLayout(form);

    GBAdatatvet = new QGroupBox(body);
    GBAdatatvet->setObjectName(QStringLiteral("GBAdatatvet"));
    auto* group = new QGridLayout(GBAdatatvet);
    CBAtvet = new QCheckBox(QStringLiteral("Adatok átvétele másik cégből"), GBAdatatvet);
    CBAtvet->setObjectName(QStringLiteral("CBAtvet"));
    ForrasCegCombo = new QComboBox(GBAdatatvet);
    ForrasCegCombo->setObjectName(QStringLiteral("ForrasCegCombo"));
    ForrasCegCombo->setMaxVisibleItems(8);
    group->addWidget(CBAtvet, 0, 0, 1, 3);
    group->addWidget(ForrasCegCombo, 1, 0, 1, 3);
    auto box = [this](const QString& name, const QString& caption) {
        auto* c = new QCheckBox(caption, GBAdatatvet);
        c->setObjectName(name);
        return c;
    };
    CBBANKOK = box(QStringLiteral("CBBANKOK"), QStringLiteral("Bankok"));
    CBPENZTARAK = box(QStringLiteral("CBPENZTARAK"), QStringLiteral("Pénztárak"));
    CBTablaAFAKULCS = box(QStringLiteral("CBTablaAFAKULCS"), QStringLiteral("ÁFA kulcsok"));
    CBTablaCSOPORTOK = box(QStringLiteral("CBTablaCSOPORTOK"), QStringLiteral("Csoportok"));
    CBTablaFIZMOD = box(QStringLiteral("CBTablaFIZMOD"), QStringLiteral("Fizetési módok"));
    CBTablaIRSZ = box(QStringLiteral("CBTablaIRSZ"), QStringLiteral("Irányítószámok"));
    CBTablaUGYFEL = box(QStringLiteral("CBTablaUGYFEL"), QStringLiteral("Partnerek"));
    CBTablaJOGCIMEK = box(QStringLiteral("CBTablaJOGCIMEK"), QStringLiteral("Jogcímek"));
    CBTablaBEALLITASOK = box(QStringLiteral("CBTablaBEALLITASOK"), QStringLiteral("Beállítások"));
    const QList<QCheckBox*> boxes = {CBBANKOK,
                                     CBPENZTARAK,
                                     CBTablaAFAKULCS,
                                     CBTablaCSOPORTOK,
                                     CBTablaFIZMOD,
                                     CBTablaIRSZ,
                                     CBTablaUGYFEL,
                                     CBTablaJOGCIMEK,
                                     CBTablaBEALLITASOK};
    for (int i = 0; i < boxes.size(); ++i) {
        group->addWidget(boxes[i], 2 + i / 3, i % 3);
    }
    bodyLayout->addWidget(GBAdatatvet);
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

    connect(MentesBtn, &QToolButton::clicked, this, &TCegekModForm::MentesActExecute);
    connect(MegseBtn, &QToolButton::clicked, this, &QDialog::reject);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, &TCegekModForm::MentesActExecute);
    connect(CBAtvet, &QCheckBox::toggled, this, &TCegekModForm::CBAllapotAllitas);
    setMinimumWidth(480);
}

void TCegekModForm::CBAllapotAllitas(bool enabled)
{
    for (QCheckBox* c : GBAdatatvet->findChildren<QCheckBox*>()) {
        if (c != CBAtvet) {
            c->setEnabled(enabled);
        }
    }
    ForrasCegCombo->setEnabled(enabled);
}

void TCegekModForm::FormShow()
{
    const Session& s = session();
    MentettID = 0;
    GBAdatatvet->hide();
    CBAtvet->setChecked(false);
    for (QCheckBox* c : GBAdatatvet->findChildren<QCheckBox*>()) {
        c->setChecked(false);
    }
    CBAllapotAllitas(false);
    core::CompanyEditorStart start;
    try {
        start = core::companyEditorStart(dataModule().RendszerConnection(), ModositandoID, s.FelhasznaloID);
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
        QTimer::singleShot(1, this, &QDialog::reject);
        return;
    }
    if (!start.refusal.isEmpty()) {
        platform::messages().warning(start.refusal);
        QTimer::singleShot(1, this, &QDialog::reject);
        return;
    }
    setWindowTitle(start.caption);
    DBCegekCegnev->setText(start.name);
    m_buildNo = start.buildNo;
    m_adatbazis = start.adatbazis;
    ForrasCegCombo->clear();
    for (const core::CompanyChoice& c : start.sources) {
        ForrasCegCombo->addItem(c.name, c.id);
    }
    if (ForrasCegCombo->count() > 0) {
        ForrasCegCombo->setCurrentIndex(0);
        GBAdatatvet->show();
    }
    m_header->setText(windowTitle());
    adjustSize();
    AblakKozepre(this, parentWidget() ? parentWidget()->window() : nullptr);
    DBCegekCegnev->setFocus();
    if (!s.EnterNavigacio) {
        MentesBtn->setFocusPolicy(Qt::StrongFocus);
    }
    if (s.EnterNavigacio) {
        enterNavigacio();
    }
}

core::CompanyEdit TCegekModForm::edit() const
{
    core::CompanyEdit e;
    e.id = ModositandoID;
    e.name = DBCegekCegnev->text();
    e.buildNo = m_buildNo;
    e.atvet = GBAdatatvet->isVisible() && CBAtvet->isChecked();
    e.forrasCegId = ForrasCegCombo->currentData().toInt();
    e.csoportok.bankok = CBBANKOK->isChecked();
    e.csoportok.penztarak = CBPENZTARAK->isChecked();
    e.csoportok.afaKulcsok = CBTablaAFAKULCS->isChecked();
    e.csoportok.csoportok = CBTablaCSOPORTOK->isChecked();
    e.csoportok.fizetesiModok = CBTablaFIZMOD->isChecked();
    e.csoportok.iranyitoszamok = CBTablaIRSZ->isChecked();
    e.csoportok.partnerek = CBTablaUGYFEL->isChecked();
    e.csoportok.jogcimek = CBTablaJOGCIMEK->isChecked();
    e.csoportok.beallitasok = CBTablaBEALLITASOK->isChecked();
    return e;
}

void TCegekModForm::focus(core::CompanyField f)
{
    if (f == core::CompanyField::Name) {
        DBCegekCegnev->setFocus();
    } else if (f == core::CompanyField::Groups) {
        CBTablaJOGCIMEK->setFocus();
    }
}

bool TCegekModForm::EllenorzesOK()
{
    MentesBtn->setFocus();
    DBCegekCegnev->setText(core::cegnevTisztitas(DBCegekCegnev->text()));
    core::CompanyRule f;
    try {
        f = core::CegEllenorzes(dataModule().RendszerConnection(), edit());
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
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
    if (!isEnabled() || !Adatmentes()) {
        return;
    }
    if (ModositandoID != 0) {
        accept();
        return;
    }
    setEnabled(false);
    TFolyamatbanForm& progress = TFolyamatbanForm::instance();
    progress.Megjelenit();
    core::UjCegLetrehozas(session(),
                          dataModule().RendszerConnection(),
                          edit(),
                          m_adatbazis,
                          &progress,
                          dataModule().rendszerName() + QStringLiteral("_UjCeg_"));
    progress.Bezar();
    setEnabled(true);
    // The row stays even when its database could not be made: its first entry completes it.
    accept();
}
