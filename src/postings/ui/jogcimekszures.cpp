#include "jogcimekszures.h"

#include "common/settings.h"
#include "filterlists.h"
#include "ui_jogcimekszures.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

TJogcimekSzuresForm::TJogcimekSzuresForm(postings::JogcimSzuresFeltetelek& feltetelek, QWidget* parent)
    : EditorDialog(u"JogcimekSzuresForm"_s, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::TJogcimekSzuresForm>())
    , m_c(feltetelek)
    , SzuresKiAct(new QAction(u"Szűrés KI"_s, this))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Jogcímek szűrése"_s);
    setHelpTopic(u"altalanos_kezeles.htm#szűrés"_s);
    SzuresKiAct->setObjectName(u"SzuresKiAct"_s);
    SzuresKiAct->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    addPanelButton(SzuresKiAct);
    connect(SzuresKiAct, &QAction::triggered, this, &TJogcimekSzuresForm::SzuresTorlese);
    auto all = [](QListWidget* l) {
        for (int i = 0; i < l->count(); ++i) {
            l->item(i)->setCheckState(Qt::Checked);
        }
    };
    auto invert = [](QListWidget* l) {
        for (int i = 0; i < l->count(); ++i) {
            QListWidgetItem* it = l->item(i);
            it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    };
    connect(m_ui->OszlopokMindBtn, &QPushButton::clicked, this, [=, this] { all(m_ui->OszlopokCLB); });
    connect(m_ui->OszlopokInverzBtn, &QPushButton::clicked, this, [=, this] { invert(m_ui->OszlopokCLB); });
    connect(m_ui->AfakulcsMindBtn, &QPushButton::clicked, this, [=, this] { all(m_ui->AfakulcsCLB); });
    connect(m_ui->AfakulcsInverzBtn, &QPushButton::clicked, this, [=, this] { invert(m_ui->AfakulcsCLB); });
}

TJogcimekSzuresForm::~TJogcimekSzuresForm() = default;

void TJogcimekSzuresForm::FormShow()
{
    // The check lists are read once per criteria value.
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        if (m_c.OszlopokCsop.isEmpty()) {
            m_c.OszlopokCsop = postings::JogcimOszlopCsoport(db);
        }
        if (m_c.AfakulcsCsop.isEmpty()) {
            m_c.AfakulcsCsop = postings::JogcimAfakulcsCsoport(db);
        }
    });
    showCriteria();
    const bool gyorskod =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Jogcímnél gyorskód preferálása"_s, u"1"_s) == u"1"_s;
    (gyorskod ? m_ui->gyorskod : m_ui->megnevezes)->setFocus();
}

void TJogcimekSzuresForm::fill(QListWidget* list, const common::TSzuresCsopArray& groups)
{
    list->clear();
    for (const common::TSzuresCsopRecord& r : groups) {
        auto* item = new QListWidgetItem(r.Nev, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(r.Kijelolt ? Qt::Checked : Qt::Unchecked);
    }
}

void TJogcimekSzuresForm::read(QListWidget* list, common::TSzuresCsopArray& groups)
{
    for (int i = 0; i < groups.size() && i < list->count(); ++i) {
        groups[i].Kijelolt = list->item(i)->checkState() == Qt::Checked;
    }
}

void TJogcimekSzuresForm::showCriteria()
{
    m_ui->gyorskod->setText(m_c.gyorskod);
    m_ui->gyorskodszurmod->setCurrentIndex(m_c.gyorskodszurmod);
    m_ui->megnevezes->setText(m_c.megnevezes);
    m_ui->megnevezesszurmod->setCurrentIndex(m_c.megnevezesszurmod);
    m_ui->PenzmozgasCombo->setCurrentIndex(m_c.penzmozgas);
    m_ui->StatuszCombo->setCurrentIndex(m_c.statusz);
    fill(m_ui->OszlopokCLB, m_c.OszlopokCsop);
    fill(m_ui->AfakulcsCLB, m_c.AfakulcsCsop);
}

void TJogcimekSzuresForm::readTexts()
{
    m_c.gyorskod = m_ui->gyorskod->text();
    m_c.gyorskodszurmod = m_ui->gyorskodszurmod->currentIndex();
    m_c.megnevezes = m_ui->megnevezes->text();
    m_c.megnevezesszurmod = m_ui->megnevezesszurmod->currentIndex();
    m_c.penzmozgas = m_ui->PenzmozgasCombo->currentIndex();
    m_c.statusz = m_ui->StatuszCombo->currentIndex();
}

void TJogcimekSzuresForm::SzuresTorlese()
{
    m_c.SzuresTorlese();
    showCriteria();
}

bool TJogcimekSzuresForm::Adatmentes()
{
    if (!common::SzuresSzovegekEllenorzese(this)) {
        return false;
    }
    readTexts();
    read(m_ui->OszlopokCLB, m_c.OszlopokCsop);
    read(m_ui->AfakulcsCLB, m_c.AfakulcsCsop);
    return true;
}

void TJogcimekSzuresForm::reject()
{
    if (!common::SzuresSzovegekEllenorzese(this)) {
        return;
    }
    // The texts and choices count at the register's next reading; the ticks do not.
    readTexts();
    EditorDialog::reject();
}
