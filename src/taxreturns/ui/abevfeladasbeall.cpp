/*
 * Loads the supplementary data of the VAT return from company settings into a tabbed dialog and
 * writes it back on saving. FormShow reads one AbevFeladasBeall and mutat spreads it over the
 * fields; ertek gathers the fields into the same struct again for the enabling rule, the checks
 * and the write. Text fields are reached by their FeladasMezo value, which mezoNev turns into a
 * widget name. The chosen radio button decides which refund fields are open, and the ComboEljaro
 * index does so for the representative's two. Leaving the postal code, town or SWIFT field can
 * fill in a related one.
 */
#include "abevfeladasbeall.h"

#include "common/lookups.h"
#include "messages/messages.h"
#include "session.h"
#include "ui_abevfeladasbeall.h"

#include <QAction>
#include <QFocusEvent>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

namespace {

// The line edits whose enabled state BankszamlaValasztoOnOff works out again. CBIban follows the
// same rule but is a check box, so it is handled there on its own.
const FeladasMezo visszaigenylesMezok[] = {
    FeladasMezo::EditBankszla,
    FeladasMezo::EditBank,
    FeladasMezo::EditIrsz,
    FeladasMezo::EditVaros,
    FeladasMezo::EditCim,
    FeladasMezo::EditKulfTulaj,
    FeladasMezo::EditKulfBankszla,
    FeladasMezo::EditKulfBank,
    FeladasMezo::EditKulfBankCim,
    FeladasMezo::EditSwift,
    FeladasMezo::EditOrszagkod,
    FeladasMezo::EditDevizanem,
};

// The text fields that ertek reads, mutat fills and EllenorzesOk trims. A new line edit has to be
// listed here to be shown, checked and saved.
const FeladasMezo szovegMezok[] = {
    FeladasMezo::EditBankszla,
    FeladasMezo::EditBank,
    FeladasMezo::EditIrsz,
    FeladasMezo::EditVaros,
    FeladasMezo::EditCim,
    FeladasMezo::EditKulfTulaj,
    FeladasMezo::EditKulfBankszla,
    FeladasMezo::EditKulfBank,
    FeladasMezo::EditKulfBankCim,
    FeladasMezo::EditSwift,
    FeladasMezo::EditOrszagkod,
    FeladasMezo::EditDevizanem,
    FeladasMezo::EditTanacsado,
    FeladasMezo::EditTanacsadoAdoszam,
    FeladasMezo::EditTanacsadoIgazolvany,
    FeladasMezo::EditMeghatalmazott,
    FeladasMezo::EditMeghatalmazottAdoazonosito,
};

// The cast needs a focus event, so the caller tests for FocusOut before it asks.
bool leaving(const QEvent* event)
{
    // Another window coming up is no leaving of the field.
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TAbevFeladasBeallForm::TAbevFeladasBeallForm(QWidget* parent)
    : EditorDialog(u"AbevFeladasBeallForm"_s, parent)
    , m_ui(std::make_unique<Ui::TAbevFeladasBeallForm>())
{
    // The widgets must exist before anything below runs, because edit() searches for them by name
    // under body().
    m_ui->setupUi(body());
    setWindowTitle(u"ÁFA bevallás kiegészítő adatai"_s);
    setHelpTopic(u"abevfeladasbeall.htm"_s);
    if (auto* help = findChild<QAction*>(u"ActSugo"_s)) {
        help->setText(u"Segítség"_s);
        addPanelButton(help)->setObjectName(u"HelpBtn"_s);
    }
    saveButton()->setObjectName(u"OKBtn"_s);
    ActMentes->setObjectName(u"RendbenAct"_s);
    // clicked comes from the user only, not from setChecked, so mutat has to call
    // BankszamlaValasztoOnOff itself.
    for (QRadioButton* r : {m_ui->RBBelfoldiBank, m_ui->RBPostaiUtalas, m_ui->RBKulfoldiBank}) {
        connect(r, &QRadioButton::clicked, this, &TAbevFeladasBeallForm::BankszamlaValasztoOnOff);
    }
    connect(m_ui->ComboEljaro, &QComboBox::currentIndexChanged, this, &TAbevFeladasBeallForm::ComboEljaroChange);
    for (FeladasMezo m : {FeladasMezo::EditIrsz, FeladasMezo::EditVaros, FeladasMezo::EditSwift}) {
        edit(m)->installEventFilter(this);
    }
}

TAbevFeladasBeallForm::~TAbevFeladasBeallForm() = default;

// Callers use the result without a null test, so the form must hold a line edit named mezoNev(m).
// CBIban is no line edit and goes through mezo() instead.
QLineEdit* TAbevFeladasBeallForm::edit(FeladasMezo m) const
{
    return body()->findChild<QLineEdit*>(mezoNev(m));
}

QWidget* TAbevFeladasBeallForm::mezo(FeladasMezo m) const
{
    return m == FeladasMezo::CBIban ? static_cast<QWidget*>(m_ui->CBIban) : edit(m);
}

AbevFeladasBeall TAbevFeladasBeallForm::ertek() const
{
    AbevFeladasBeall b;
    // With no button checked the group is an empty string.
    b.csoport = m_ui->RBBelfoldiBank->isChecked()   ? BelfoldBank
                : m_ui->RBPostaiUtalas->isChecked() ? Postai
                : m_ui->RBKulfoldiBank->isChecked() ? KulfoldBank
                                                    : QString();
    for (FeladasMezo m : szovegMezok) {
        b.szoveg(m) = edit(m)->text();
    }
    b.iban = m_ui->CBIban->isChecked();
    // Both choices travel as list indexes, so reordering the entries in the form would change what
    // existing values mean.
    b.mentes = m_ui->ComboMentes->currentIndex();
    b.eljaro = m_ui->ComboEljaro->currentIndex();
    return b;
}

void TAbevFeladasBeallForm::mutat(const AbevFeladasBeall& b)
{
    m_ui->RBBelfoldiBank->setChecked(b.csoport == BelfoldBank);
    m_ui->RBPostaiUtalas->setChecked(b.csoport == Postai);
    m_ui->RBKulfoldiBank->setChecked(b.csoport == KulfoldBank);
    BankszamlaValasztoOnOff();
    for (FeladasMezo m : szovegMezok) {
        edit(m)->setText(b.szoveg(m));
    }
    m_ui->CBIban->setChecked(b.iban);
    m_ui->ComboMentes->setCurrentIndex(b.mentes);
    {
        // The signal is held back so that ComboEljaroChange runs once, by the call below, even
        // when the index stays the same.
        const QSignalBlocker block(m_ui->ComboEljaro);
        m_ui->ComboEljaro->setCurrentIndex(b.eljaro);
    }
    ComboEljaroChange();
    // At index 0 or below ComboEljaroChange has just emptied these two, so the loaded values are
    // put in again, then standing in disabled fields.
    edit(FeladasMezo::EditMeghatalmazott)->setText(b.meghatalmazott);
    edit(FeladasMezo::EditMeghatalmazottAdoazonosito)->setText(b.meghatalmazottAdoazonosito);
}

void TAbevFeladasBeallForm::FormShow()
{
    m_ui->PageControl1->setCurrentWidget(m_ui->TabSheetBank);
    AbevFeladasBeall b;
    // When the settings cannot be read the dialog closes, so blank fields cannot be saved over the
    // stored ones.
    if (!dbWork([&] { b = FeladasBeallitasOlvasas(database(Database::Company)); })) {
        closeAtOnce();
        return;
    }
    mutat(b);
    for (QRadioButton* r : {m_ui->RBBelfoldiBank, m_ui->RBPostaiUtalas, m_ui->RBKulfoldiBank}) {
        if (r->isChecked() && r->isEnabled()) {
            r->setFocus();
        }
    }
}

void TAbevFeladasBeallForm::MezoEngedelyezes(QWidget* field, bool enabled)
{
    // The disabled look comes with the disabled state.
    field->setEnabled(enabled);
}

void TAbevFeladasBeallForm::BankszamlaValasztoOnOff()
{
    // The rule is asked about what is on the screen now, not about the stored settings.
    const AbevFeladasBeall b = ertek();
    for (FeladasMezo m : visszaigenylesMezok) {
        MezoEngedelyezes(mezo(m), MezoEngedelyezett(b, m));
    }
    MezoEngedelyezes(m_ui->CBIban, MezoEngedelyezett(b, FeladasMezo::CBIban));
}

void TAbevFeladasBeallForm::ComboEljaroChange()
{
    QLineEdit* nev = edit(FeladasMezo::EditMeghatalmazott);
    QLineEdit* azonosito = edit(FeladasMezo::EditMeghatalmazottAdoazonosito);
    // No selection (-1) and the first entry (0) both empty the fields, so a typed name is gone
    // when the user switches back.
    if (m_ui->ComboEljaro->currentIndex() <= 0) {
        nev->clear();
        azonosito->clear();
    }
    const bool on = m_ui->ComboEljaro->currentIndex() > 0;
    MezoEngedelyezes(nev, on);
    MezoEngedelyezes(azonosito, nev->isEnabled());
}

bool TAbevFeladasBeallForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == edit(FeladasMezo::EditIrsz)) {
        m_irszBelepeskor = edit(FeladasMezo::EditIrsz)->text().trimmed();
    } else if (event->type() == QEvent::FocusOut && leaving(event)) {
        if (watched == edit(FeladasMezo::EditIrsz)) {
            irszElhagyva();
        } else if (watched == edit(FeladasMezo::EditVaros)) {
            varosElhagyva();
        } else if (watched == edit(FeladasMezo::EditSwift)) {
            swiftElhagyva();
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

void TAbevFeladasBeallForm::irszElhagyva()
{
    const QString irsz = edit(FeladasMezo::EditIrsz)->text().trimmed();
    // A code that was only passed through is not looked up, so a town corrected by hand survives.
    // An unknown code leaves the town alone as well.
    if (irsz.isEmpty() || irsz == m_irszBelepeskor) {
        return;
    }
    QString varos;
    dbWork([&] { varos = common::VarosIranyitoszambol(irsz, database(Database::Company)); });
    if (!varos.isEmpty()) {
        edit(FeladasMezo::EditVaros)->setText(varos);
    }
}

void TAbevFeladasBeallForm::varosElhagyva()
{
    const QString varos = edit(FeladasMezo::EditVaros)->text().trimmed();
    // The town fills in only an empty postal code and never replaces one already typed.
    if (varos.isEmpty() || !edit(FeladasMezo::EditIrsz)->text().trimmed().isEmpty()) {
        return;
    }
    QString irsz;
    dbWork([&] { irsz = common::IranyitoszamVarosbol(varos, database(Database::Company)); });
    edit(FeladasMezo::EditIrsz)->setText(irsz);
}

void TAbevFeladasBeallForm::swiftElhagyva()
{
    const QString swift = edit(FeladasMezo::EditSwift)->text().trimmed();
    // The country code is the fifth and sixth character: "ABCDHUXX" gives "HU". At least six
    // characters are required, so that both exist.
    if (swift.size() > 5) {
        edit(FeladasMezo::EditOrszagkod)->setText(swift.mid(4, 2));
    }
}

bool TAbevFeladasBeallForm::BeallHibaJelzes(QWidget* field, bool failed, QWidget* page, const QString& message)
{
    if (!failed) {
        return true;
    }
    // The page comes to the front first, as a field on a hidden page is not visible and would get
    // no focus.
    m_ui->PageControl1->setCurrentWidget(page);
    if (field->isEnabled() && field->isVisible()) {
        field->setFocus();
    }
    platform::messages().warning(message);
    return false;
}

bool TAbevFeladasBeallForm::EllenorzesOk()
{
    // The trimmed text goes back into the fields, so the checks here and the later write in
    // Adatmentes read the same values.
    for (FeladasMezo m : szovegMezok) {
        edit(m)->setText(edit(m)->text().trimmed());
    }
    const auto hiba = FeladasEllenorzes(ertek());
    if (!hiba) {
        return true;
    }
    QWidget* page = hiba->oldal == FeladasOldal::Bank ? m_ui->TabSheetBank : m_ui->TabSheetEgzeb;
    return BeallHibaJelzes(mezo(hiba->mezo), true, page, hiba->text);
}

bool TAbevFeladasBeallForm::Adatmentes()
{
    if (!EllenorzesOk()) {
        return false;
    }
    // Stays false when the database work fails before the write returns, so a failure counts as
    // not saved.
    bool ok = false;
    dbWork([&] { ok = FeladasBeallitasIras(database(Database::Company), ertek()); });
    return ok;
}
