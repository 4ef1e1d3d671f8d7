/*
 * Edits which functions one user may use in one company, with a check box per function code. The
 * boxes are built once from the table of functions and kept in m_boxes by code; loading, copying
 * and saving all go through that map. The database side deals in denied functions, so a cleared
 * box is what gets stored. AktualisCegID names the company whose rights are being edited, and
 * Valtozott tells whether the ticks have unsaved changes. SzerkesztettFelhasznaloID and
 * SzerkesztettFelhasznaloNev must be set before the dialog runs.
 */
#include "jogosultsagok.h"

#include "connections.h"
#include "db/db.h"
#include "jogosultsagkodok.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "ui_jogosultsagok.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

// The query must give the id first and the shown text second: the id becomes the item's data,
// which the selections are later read from.
void fillCombo(QComboBox* combo, const QSqlDatabase& db, const QString& sql)
{
    combo->clear();
    QSqlQuery q = db::exec(db, sql);
    while (q.next()) {
        combo->addItem(q.value(1).toString(), q.value(0).toInt());
    }
}

} // namespace

TJogosultsagokForm::TJogosultsagokForm(QWidget* parent)
    : EditorDialog(QStringLiteral("JogosultsagokForm"), parent)
    , m_ui(std::make_unique<Ui::TJogosultsagokForm>())
    , ActTeljesJog(new QAction(QStringLiteral("&Teljes jog"), this))
{
    m_ui->setupUi(body());
    setHelpTopic(QStringLiteral("felhasznalok_jogosultsag.htm"));
    ActTeljesJog->setObjectName(QStringLiteral("ActTeljesJog"));
    ActTeljesJog->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));
    ActTeljesJog->setProperty("keyHint", QStringLiteral("[Alt+T]"));
    insertPanelButton(0, ActTeljesJog);
    connect(ActTeljesJog, &QAction::triggered, this, &TJogosultsagokForm::MindenPipaBekapcs);

    // The boxes come from the one table of functions, grouped as the pages show them.
    QGridLayout* pages[] = {m_ui->Lap0Racs, m_ui->Lap1Racs, m_ui->Lap2Racs};
    QHash<QString, QGroupBox*> groups;
    QHash<QString, int> matrixRows;
    int groupCount[3] = {0, 0, 0};
    // Creates a box and enters it in m_boxes under its code, so codes must be unique. Ticks set
    // while m_loading is true come from the database and do not count as a change by the user.
    const auto box = [this](const QString& code, const QString& caption, QWidget* parentWidget) {
        auto* b = new QCheckBox(caption, parentWidget);
        b->setObjectName(code);
        connect(b, &QCheckBox::toggled, this, [this] {
            if (!m_loading) {
                Valtozott = true;
            }
        });
        m_boxes.insert(code, b);
        return b;
    };
    for (const core::JogosultsagKod& k : core::JogosultsagKodok()) {
        // A negative page marks the company entry right, whose box already exists in the designed
        // form. It is just registered and connected here, and must leave the loop before its page
        // number is used as an index.
        if (k.lap < 0) {
            m_boxes.insert(k.kod, m_ui->CEG_BELEPES);
            connect(m_ui->CEG_BELEPES, &QCheckBox::toggled, this, [this] {
                if (!m_loading) {
                    Valtozott = true;
                }
            });
            continue;
        }
        // A reference into the hash: a group seen for the first time starts as null, and the new
        // box assigned through g is stored for the later functions of that group.
        QGroupBox*& g = groups[k.csoport];
        if (!g) {
            g = new QGroupBox(k.csoport, pages[k.lap]->parentWidget());
            g->setObjectName(QStringLiteral("GB_") + k.csoport);
            g->setLayout(new QGridLayout);
            const int n = groupCount[k.lap]++;
            // Two groups side by side per row of the page.
            pages[k.lap]->addWidget(g, n / 2, n % 2, Qt::AlignTop);
        }
        auto* grid = static_cast<QGridLayout*>(g->layout());
        if (k.sor.isEmpty()) {
            // Row rowCount() lies past the existing rows, so the box gets a row of its own across
            // the three columns.
            grid->addWidget(box(k.kod, k.felirat, g), grid->rowCount(), 0, 1, 3);
            continue;
        }
        // The lists' matrix: a row label, then the two boxes without captions.
        if (!matrixRows.contains(k.sor)) {
            // The column headings are added once, before the first matrix row. Rows are remembered
            // by label alone, so the matrix functions must all belong to one group.
            if (matrixRows.isEmpty()) {
                const int header = grid->rowCount();
                grid->addWidget(new QLabel(QStringLiteral("Megtekintés"), g), header, 1, Qt::AlignHCenter);
                grid->addWidget(new QLabel(QStringLiteral("Nyomtatás"), g), header, 2, Qt::AlignHCenter);
            }
            const int row = grid->rowCount();
            matrixRows.insert(k.sor, row);
            grid->addWidget(new QLabel(k.sor, g), row, 0);
        }
        QCheckBox* b = box(k.kod, QString(), g);
        b->setToolTip(k.sor + QStringLiteral(": ") + k.felirat);
        // Column 0 holds the row label, so oszlop 0 lands in column 1 under "Megtekintés" and
        // oszlop 1 in column 2 under "Nyomtatás".
        grid->addWidget(b, matrixRows.value(k.sor), 1 + k.oszlop, Qt::AlignHCenter);
    }
    for (QGridLayout* page : pages) {
        // The stretch goes to the empty row after the last one, which takes the spare height and
        // keeps the groups at the top.
        page->setRowStretch(page->rowCount(), 1);
    }
    // The three page captions side by side, without the tab bar's scroll arrows.
    setMinimumWidth(860);
    connect(m_ui->CegCombo, &QComboBox::currentIndexChanged, this, [this] { CegComboChange(); });
    connect(m_ui->AtvetButton, &QPushButton::clicked, this, &TJogosultsagokForm::Atvet);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it.
TJogosultsagokForm::~TJogosultsagokForm() = default;

void TJogosultsagokForm::FormShow()
{
    setWindowTitle(QStringLiteral("Jogosultságok (") + SzerkesztettFelhasznaloNev + u')');
    // No company is current yet, so the selection at the end of this method counts as a change and
    // loads the rights; with Valtozott cleared it asks nothing about saving.
    AktualisCegID = 0;
    Valtozott = false;
    const QSqlDatabase sys = dataModule().RendszerConnection();
    const bool read = dbWork([&] {
        // The first item added to an empty combo box becomes current, which would start
        // CegComboChange in the middle of the filling.
        const QSignalBlocker blocker(m_ui->CegCombo);
        const QString companies = QStringLiteral("select id, cegnev from cegek order by cegnev");
        fillCombo(m_ui->CegCombo, sys, companies);
        fillCombo(m_ui->ForrasCegCombo, sys, companies);
        fillCombo(m_ui->ForrasFelhasznaloCombo,
                  sys,
                  QStringLiteral("select id, fullname from felhasznalok where loginname <> 'Rendszergazda' "
                                 "and loginname not like '%-DELETED-%' order by fullname"));
    });
    if (!read) {
        closeAtOnce();
        return;
    }
    // With a single choice the copy source is preset and fixed; with none or more it is open.
    for (QComboBox* source : {m_ui->ForrasFelhasznaloCombo, m_ui->ForrasCegCombo}) {
        const bool single = source->count() == 1;
        source->setEnabled(!single);
        source->setCurrentIndex(single ? 0 : -1);
    }
    // With one user and one company both sources are fixed and there is nothing to choose, so the
    // copy panel is hidden.
    m_ui->GBAtvet->setVisible(m_ui->ForrasFelhasznaloCombo->isEnabled() || m_ui->ForrasCegCombo->isEnabled());
    m_ui->PageControl1->setCurrentIndex(0);
    const int current = m_ui->CegCombo->findData(session().CegID);
    // The filling left the first company current without a signal. Going through -1 makes the next
    // selection a real change; otherwise choosing index 0 again would emit nothing and no rights
    // would load.
    m_ui->CegCombo->setCurrentIndex(-1);
    // A session company missing from the list falls back to the first one; an empty list stays at
    // -1.
    m_ui->CegCombo->setCurrentIndex(current >= 0 ? current : (m_ui->CegCombo->count() > 0 ? 0 : -1));
    m_ui->CegCombo->setFocus();
}

// Runs when the combo box already shows the new company while AktualisCegID still holds the old
// one. The save must therefore come before AktualisCegID is changed, or the ticks would be stored
// for the wrong company. Answering no drops them.
void TJogosultsagokForm::CegComboChange()
{
    const QVariant chosen = m_ui->CegCombo->currentData();
    if (!chosen.isValid() || chosen.toInt() == AktualisCegID) {
        return;
    }
    if (Valtozott) {
        if (platform::messages().yesNo(QStringLiteral("Figyelem, az adatok megváltoztak!"),
                                       QStringLiteral("Szeretné elmenteni az eddig megadott beállításokat?"))) {
            if (!Adatmentes()) {
                // After a failed save the combo box silently returns to the company whose ticks
                // are still on screen.
                const QSignalBlocker blocker(m_ui->CegCombo);
                m_ui->CegCombo->setCurrentIndex(m_ui->CegCombo->findData(AktualisCegID));
                return;
            }
        }
    }
    AktualisCegID = chosen.toInt();
    Adatbetoltes(AktualisCegID, SzerkesztettFelhasznaloID);
}

// The company and user may be the edited pair or the source of a copy, so AktualisCegID is left
// alone here. A function is ticked unless its code is among the denied ones.
void TJogosultsagokForm::Adatbetoltes(int companyId, int userId)
{
    QSet<QString> denied;
    if (!dbWork([&] { denied = core::LetiltottFunkciok(dataModule().RendszerConnection(), companyId, userId); })) {
        return;
    }
    m_loading = true;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        it.value()->setChecked(!denied.contains(it.key()));
    }
    m_loading = false;
    Valtozott = false;
}

void TJogosultsagokForm::MindenPipaBekapcs()
{
    for (QCheckBox* b : std::as_const(m_boxes)) {
        b->setChecked(true);
    }
    // Set explicitly because toggled is not emitted for boxes that were already ticked.
    Valtozott = true;
}

void TJogosultsagokForm::PipaKikapcs(const QString& code)
{
    // Codes are looked up in capitals, and a code without a box is ignored.
    if (QCheckBox* b = m_boxes.value(code.toUpper())) {
        b->setChecked(false);
    }
}

void TJogosultsagokForm::Atvet()
{
    if (!m_ui->ForrasFelhasznaloCombo->currentData().isValid()) {
        m_ui->ForrasFelhasznaloCombo->setFocus();
        platform::messages().warning(QStringLiteral(
            "Kérem, adja meg annak a felhasználónak a nevét, akinek a jogosultságait át szeretné venni!"));
        return;
    }
    if (!m_ui->ForrasCegCombo->currentData().isValid()) {
        m_ui->ForrasCegCombo->setFocus();
        platform::messages().warning(
            QStringLiteral("Kérem, válassza ki azt a céget, melyből a jogosultságokat át szeretné venni!"));
        return;
    }
    Adatbetoltes(m_ui->ForrasCegCombo->currentData().toInt(), m_ui->ForrasFelhasznaloCombo->currentData().toInt());
    // Loading has just cleared the flag, but here the ticks come from another source and are not
    // yet stored for the edited user, so they count as unsaved.
    Valtozott = true;
}

// The reverse of loading: the codes of the cleared boxes, including the company entry box.
QSet<QString> TJogosultsagokForm::letiltottak() const
{
    QSet<QString> denied;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        if (!it.value()->isChecked()) {
            denied.insert(it.key());
        }
    }
    return denied;
}

// Stores the complete set of denied functions for the current company and user. Returns true only
// after a successful save; otherwise Valtozott keeps its value, so a later change of company can
// ask again. Without a current company it returns false and shows no message.
bool TJogosultsagokForm::Adatmentes()
{
    if (AktualisCegID == 0) {
        return false;
    }
    const auto result = core::JogosultsagokMentese(dataModule().RendszerConnection(),
                                                   AktualisCegID,
                                                   SzerkesztettFelhasznaloID,
                                                   letiltottak(),
                                                   session().FelhasznaloID);
    switch (result) {
    case core::JogosultsagMentesEredmeny::Rendben:
        Valtozott = false;
        return true;
    case core::JogosultsagMentesEredmeny::NemRendszergazda:
        platform::messages().warning(core::CsakRendszergazda);
        return false;
    case core::JogosultsagMentesEredmeny::Hiba:
        break;
    }
    platform::messages().warning(
        QStringLiteral("Hiba történt a jogosultságok elmentése közben! A beállítások nem lettek elmentve!"));
    return false;
}

void registerJogosultsagok()
{
    launchers::add(launchers::Jogosultsagok, [](QWidget* parent) {
        TJogosultsagokForm editor(parent);
        if (parent) {
            // Both values travel as dynamic properties of the calling window; a missing one reads
            // as 0 or an empty name. They are set before exec() because the title and the first
            // loading use them.
            editor.SzerkesztettFelhasznaloID = parent->property("SzerkesztettFelhasznaloID").toInt();
            editor.SzerkesztettFelhasznaloNev = parent->property("SzerkesztettFelhasznaloNev").toString();
        }
        editor.exec();
    });
}
