#include "jogosultsagok.h"

#include "connections.h"
#include "jogosultsagokrules.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "ui_jogosultsagok.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

TJogosultsagokForm::TJogosultsagokForm(QWidget* parent)
    : EditorDialog(QStringLiteral("JogosultsagokForm"), parent)
    , m_ui(std::make_unique<Ui::TJogosultsagokForm>())
{
    m_ui->setupUi(body());
    setHelpTopic(QStringLiteral("felhasznalok_jogosultsag.htm"));
    buildBoxes();
    connect(m_ui->CegCombo, &QComboBox::activated, this, &TJogosultsagokForm::CegComboChange);
    connect(m_ui->AtvetButton, &QPushButton::clicked, this, &TJogosultsagokForm::AtvetClick);
    connect(m_ui->TeljesJogButton, &QPushButton::clicked, this, &TJogosultsagokForm::MindenPipaBekapcs);
}

TJogosultsagokForm::~TJogosultsagokForm() = default;

void TJogosultsagokForm::buildBoxes()
{
    const QHash<QString, QGridLayout*> pages{
        {m_ui->Lapok->tabText(0), m_ui->konyvelesLayout},
        {m_ui->Lapok->tabText(1), m_ui->egyebLayout},
        {m_ui->Lapok->tabText(2), m_ui->beallitasokLayout},
    };
    QHash<QString, QGroupBox*> groups;
    QHash<QGridLayout*, int> groupsOnPage;
    for (const core::JogosultsagKod& k : core::JogosultsagKodok()) {
        auto* box = new QCheckBox(k.oszlop.isEmpty() ? k.felirat : QString());
        box->setObjectName(k.kod);
        m_boxes << box;
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_loading) {
                Valtozott = true;
            }
        });
        if (k.lap.isEmpty()) {
            m_ui->cegLayout->addWidget(box);
            continue;
        }
        QGroupBox*& group = groups[k.csoport];
        if (!group) {
            QGridLayout* page = pages.value(k.lap);
            group = new QGroupBox(k.csoport);
            group->setLayout(new QGridLayout);
            const int n = groupsOnPage[page]++;
            page->addWidget(group, n / 2, n % 2, Qt::AlignTop);
        }
        auto* grid = static_cast<QGridLayout*>(group->layout());
        if (k.oszlop.isEmpty()) {
            grid->addWidget(box, grid->rowCount(), 0, 1, 3);
            continue;
        }
        // The lists' matrix: a row label, then "Megtekintés" and "Nyomtatás".
        if (!group->findChild<QLabel*>(QStringLiteral("megtekintesFejlec"))) {
            const int row = grid->rowCount();
            auto* view = new QLabel(QStringLiteral("Megtekintés"));
            view->setObjectName(QStringLiteral("megtekintesFejlec"));
            grid->addWidget(view, row, 1);
            grid->addWidget(new QLabel(QStringLiteral("Nyomtatás")), row, 2);
        }
        box->setToolTip(k.felirat + QStringLiteral(" - ") + k.oszlop);
        if (k.oszlop == QLatin1String("Megtekintés")) {
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(k.felirat), row, 0);
            grid->addWidget(box, row, 1, Qt::AlignHCenter);
        } else {
            grid->addWidget(box, grid->rowCount() - 1, 2, Qt::AlignHCenter);
        }
    }
}

void TJogosultsagokForm::FormShow()
{
    if (!mayOpen([] { return core::isAdministrator(session().FelhasznaloID) ? QString() : core::CsakRendszergazda; })) {
        return;
    }
    setHeaderText(QStringLiteral("Jogosultságok (") + SzerkesztettFelhasznaloNev + u')');
    AktualisCegID = 0;
    Valtozott = false;
    const QSqlDatabase sys = dataModule().RendszerConnection();
    QList<core::Valasztek> cegek;
    QList<core::Valasztek> felhasznalok;
    if (!dbWork([&] {
            cegek = core::jogosultsagCegek(sys);
            felhasznalok = core::jogosultsagForrasFelhasznalok(sys);
        })) {
        closeAtOnce();
        return;
    }
    m_ui->CegCombo->clear();
    m_ui->ForrasCegCombo->clear();
    for (const core::Valasztek& c : cegek) {
        m_ui->CegCombo->addItem(c.nev, c.id);
        m_ui->ForrasCegCombo->addItem(c.nev, c.id);
    }
    m_ui->ForrasFelhasznaloCombo->clear();
    for (const core::Valasztek& f : felhasznalok) {
        m_ui->ForrasFelhasznaloCombo->addItem(f.nev, f.id);
    }
    // A single choice is made for the user and cannot be changed.
    for (QComboBox* c : {m_ui->ForrasCegCombo, m_ui->ForrasFelhasznaloCombo}) {
        c->setEnabled(c->count() != 1);
        c->setCurrentIndex(c->count() == 1 ? 0 : -1);
    }
    m_ui->GBAtvet->setVisible(m_ui->ForrasCegCombo->isEnabled() || m_ui->ForrasFelhasznaloCombo->isEnabled());
    const int current = m_ui->CegCombo->findData(session().CegID);
    m_ui->CegCombo->setCurrentIndex(current >= 0 ? current : 0);
    CegComboChange();
    m_ui->Lapok->setCurrentIndex(0);
    m_ui->CegCombo->setFocus();
}

void TJogosultsagokForm::CegComboChange()
{
    const int chosen = m_ui->CegCombo->currentData().toInt();
    if (chosen <= 0 || chosen == AktualisCegID) {
        return;
    }
    if (Valtozott && AktualisCegID > 0
        && platform::messages().yesNo(QStringLiteral("Figyelem, az adatok megváltoztak!"),
                                      QStringLiteral("Szeretné elmenteni az eddig megadott beállításokat?"))) {
        if (!Adatmentes()) {
            m_ui->CegCombo->setCurrentIndex(m_ui->CegCombo->findData(AktualisCegID));
            return;
        }
    }
    AktualisCegID = chosen;
    Adatbetoltes(AktualisCegID, SzerkesztettFelhasznaloID);
}

void TJogosultsagokForm::Adatbetoltes(int companyId, int userId)
{
    QSet<QString> denied;
    dbWork([&] { denied = core::Adatbetoltes(dataModule().RendszerConnection(), companyId, userId); });
    m_loading = true;
    for (QCheckBox* b : m_boxes) {
        b->setChecked(!denied.contains(b->objectName()));
    }
    m_loading = false;
    Valtozott = false;
}

void TJogosultsagokForm::MindenPipaBekapcs()
{
    for (QCheckBox* b : m_boxes) {
        b->setChecked(true);
    }
    Valtozott = true;
}

void TJogosultsagokForm::PipaKikapcs(const QString& code)
{
    for (QCheckBox* b : m_boxes) {
        if (b->objectName() == code) {
            b->setChecked(false);
            return;
        }
    }
}

void TJogosultsagokForm::AtvetClick()
{
    if (m_ui->ForrasFelhasznaloCombo->currentIndex() < 0) {
        m_ui->ForrasFelhasznaloCombo->setFocus();
        platform::messages().warning(QStringLiteral(
            "Kérem, adja meg annak a felhasználónak a nevét, akinek a jogosultságait át szeretné venni!"));
        return;
    }
    if (m_ui->ForrasCegCombo->currentIndex() < 0) {
        m_ui->ForrasCegCombo->setFocus();
        platform::messages().warning(
            QStringLiteral("Kérem, válassza ki azt a céget, melyből a jogosultságokat át szeretné venni!"));
        return;
    }
    Adatbetoltes(m_ui->ForrasCegCombo->currentData().toInt(), m_ui->ForrasFelhasznaloCombo->currentData().toInt());
    Valtozott = true;
}

bool TJogosultsagokForm::Adatmentes()
{
    QSet<QString> denied;
    for (QCheckBox* b : m_boxes) {
        if (!b->isChecked()) {
            denied.insert(b->objectName());
        }
    }
    const QString failure = core::Adatmentes(
        dataModule().RendszerConnection(), AktualisCegID, SzerkesztettFelhasznaloID, denied, session().FelhasznaloID);
    if (!failure.isEmpty()) {
        platform::messages().warning(failure);
        return false;
    }
    Valtozott = false;
    return true;
}

void TJogosultsagokForm::registerLauncher()
{
    launchers::add(launchers::Jogosultsagok, [](QWidget* parent) {
        TJogosultsagokForm form(parent);
        form.SzerkesztettFelhasznaloID = parent->property("SzerkesztettFelhasznaloID").toInt();
        form.SzerkesztettFelhasznaloNev = parent->property("SzerkesztettFelhasznaloNev").toString();
        form.exec();
    });
}
