/*
 * Lets the user choose printer, tray, copies, duplex, margins and page range for a print preview.
 * The caller fills the dialog with setValues and reads the result with values(); the dialog itself
 * stores nothing. The tray list depends on the printer and is rebuilt when that changes, and
 * editing a margin takes away the page choices that relied on the old page breaks. Adatmentes
 * tidies the range on OK and can refuse extreme margins.
 */
#include "nyomtbeall.h"

#include "common/printing.h"
#include "messages/messages.h"
#include "ui_nyomtbeall.h"

#include <QRegularExpressionValidator>

using namespace Qt::Literals::StringLiterals;

namespace {

// The first entry of both lists, so index 0 is the default and a name that is not found can fall
// back to it.
const QString alapertelmezett = u"Alapértelmezett"_s;

// False for empty text and for numbers too large for an int, since toInt reports failure for both.
// The conversion stands first because it fills ok.
bool positive(const QString& text)
{
    bool ok = false;
    return text.toInt(&ok) > 0 && ok;
}

} // namespace

TNyomtBeallForm::TNyomtBeallForm(QWidget* parent)
    : EditorDialog(u"NyomtBeallForm"_s, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::TNyomtBeallForm>())
{
    m_ui->setupUi(body());
    setWindowTitle(u"Nyomtató beállítások"_s);
    setHelpTopic(u"nyomtatasielokep_beallitasok.htm"_s);
    // Allows digits or nothing at all, so a minus sign cannot be typed. Empty and overlong input
    // still passes and is handled when editing finishes.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), this);
    for (QLineEdit* e :
         {m_ui->EditPeldanyszam, m_ui->EditOldaltol, m_ui->EditOldalig, m_ui->FelsoMargo, m_ui->Alsomargo}) {
        e->setValidator(digits);
    }
    // Trays belong to one printer, so the empty name drops the old choice and selects the default.
    connect(m_ui->NyomtatoCombo, &QComboBox::currentTextChanged, this, [this] { fillTrays(QString()); });
    connect(m_ui->EditPeldanyszam, &QLineEdit::editingFinished, this, [this] {
        if (!positive(m_ui->EditPeldanyszam->text())) {
            m_ui->EditPeldanyszam->setText(u"1"_s);
        }
    });
    for (QLineEdit* e : {m_ui->FelsoMargo, m_ui->Alsomargo}) {
        connect(e, &QLineEdit::editingFinished, this, [e] {
            bool ok = false;
            // Zero is a valid margin, unlike a copy count; empty or oversized text becomes "0".
            if (e->text().toInt(&ok) < 0 || !ok) {
                e->setText(u"0"_s);
            }
        });
        // textEdited reports typing but not setText, so filling the form in setValues or the
        // correction above does not reset the page choice.
        connect(e, &QLineEdit::textEdited, this, &TNyomtBeallForm::marginEdited);
    }
    for (QLineEdit* e : {m_ui->EditOldaltol, m_ui->EditOldalig}) {
        connect(e, &QLineEdit::editingFinished, this, [e] {
            // An empty page field is allowed and stays empty; "0" becomes "1".
            if (!e->text().isEmpty() && !positive(e->text())) {
                e->setText(u"1"_s);
            }
        });
    }
    for (QRadioButton* rb : {m_ui->RBOsszes, m_ui->RBAktualis, m_ui->RBResz}) {
        connect(rb, &QRadioButton::toggled, this, &TNyomtBeallForm::pageChoiceChanged);
    }
}

TNyomtBeallForm::~TNyomtBeallForm() = default;

void TNyomtBeallForm::setValues(const printing::JobSettings& job, const QMarginsF& margins, const QString& range)
{
    // Without the blocker each change of the list would refill the trays; here they are filled
    // once, after the printer is selected, with the saved tray.
    const QSignalBlocker block(m_ui->NyomtatoCombo);
    m_ui->NyomtatoCombo->clear();
    m_ui->NyomtatoCombo->addItem(alapertelmezett);
    m_ui->NyomtatoCombo->addItems(printing::printers().printerNames());
    // A printer that has gone since the settings were saved shows as the default.
    const int p = m_ui->NyomtatoCombo->findText(common::NyomtatoNevForditas(job.printerName));
    m_ui->NyomtatoCombo->setCurrentIndex(std::max(0, p));
    fillTrays(common::NyomtatoNevForditas(job.tray));
    m_ui->EditPeldanyszam->setText(QString::number(std::max(1, job.copies)));
    m_ui->ComboDuplex->setCurrentIndex(job.duplex != QPrinter::DuplexNone ? 1 : 0);
    m_ui->FelsoMargo->setText(QString::number(qRound(margins.top())));
    m_ui->Alsomargo->setText(QString::number(qRound(margins.bottom())));
    // Undoes what marginEdited disabled if the dialog is filled a second time.
    for (QRadioButton* rb : {m_ui->RBOsszes, m_ui->RBAktualis, m_ui->RBResz}) {
        rb->setEnabled(true);
    }
    m_ui->EditOldaltol->clear();
    m_ui->EditOldalig->clear();
    // "3-7" selects a part from 3 to 7, "-7" leaves the first field empty, "5" means the current
    // page and an empty range means all pages.
    if (range.contains(u'-')) {
        m_ui->RBResz->setChecked(true);
        m_ui->EditOldaltol->setText(range.section(u'-', 0, 0).trimmed());
        m_ui->EditOldalig->setText(range.section(u'-', 1).trimmed());
    } else if (!range.isEmpty()) {
        m_ui->RBAktualis->setChecked(true);
    } else {
        m_ui->RBOsszes->setChecked(true);
    }
    // Called directly because toggled is not sent when the right button was already checked.
    pageChoiceChanged();
}

// Empty or unreadable numbers turn into 0 for the margins and 1 for the copies. The page limits
// are returned as text, possibly empty, and matter when pages is Part.
TNyomtBeallForm::Values TNyomtBeallForm::values() const
{
    Values v;
    v.printer = m_ui->NyomtatoCombo->currentText();
    v.tray = m_ui->TalcaCombo->currentText();
    v.copies = std::max(1, m_ui->EditPeldanyszam->text().toInt());
    v.pages = m_ui->RBResz->isChecked() ? Pages::Part : m_ui->RBAktualis->isChecked() ? Pages::Current : Pages::All;
    v.from = m_ui->EditOldaltol->text();
    v.to = m_ui->EditOldalig->text();
    v.top = m_ui->FelsoMargo->text().toInt();
    v.bottom = m_ui->Alsomargo->text().toInt();
    v.duplex = m_ui->ComboDuplex->currentIndex() == 1;
    return v;
}

void TNyomtBeallForm::FormShow()
{
    m_ui->NyomtatoCombo->setFocus();
}

void TNyomtBeallForm::fillTrays(const QString& current)
{
    m_ui->TalcaCombo->clear();
    m_ui->TalcaCombo->addItem(alapertelmezett);
    m_ui->TalcaCombo->addItems(
        printing::printers().trays(common::NyomtatoNevForditas(m_ui->NyomtatoCombo->currentText())));
    // findText gives -1 for a tray this printer lacks, which max turns into the default entry.
    m_ui->TalcaCombo->setCurrentIndex(std::max(0, m_ui->TalcaCombo->findText(current)));
}

void TNyomtBeallForm::pageChoiceChanged()
{
    const bool part = m_ui->RBResz->isChecked();
    m_ui->EditOldaltol->setEnabled(part);
    m_ui->EditOldalig->setEnabled(part);
}

void TNyomtBeallForm::marginEdited()
{
    // Other margins move the page breaks, so page numbers chosen before no longer hold.
    m_ui->RBOsszes->setChecked(true);
    // Both stay disabled until setValues runs again, even if the old margin is typed back.
    m_ui->RBAktualis->setEnabled(false);
    m_ui->RBResz->setEnabled(false);
}

bool TNyomtBeallForm::Adatmentes()
{
    // Page 0 counts as not given. The clearing comes before the next test, so a part from "0" to
    // "0" ends up as all pages.
    for (QLineEdit* e : {m_ui->EditOldaltol, m_ui->EditOldalig}) {
        if (e->text() == u"0"_s) {
            e->clear();
        }
    }
    if (m_ui->RBResz->isChecked() && m_ui->EditOldaltol->text().isEmpty() && m_ui->EditOldalig->text().isEmpty()) {
        m_ui->RBOsszes->setChecked(true);
    }
    // The question is asked only for extreme margins; answering no returns false, so the settings
    // are not accepted.
    if (common::SzelsosegesMargo(m_ui->FelsoMargo->text().toInt(), m_ui->Alsomargo->text().toInt())
        && !platform::messages().yesNo(u"Figyelmeztetés"_s,
                                       u"A szélsőséges margó beállítás hibás nyomtatáshoz vezethet! Biztos benne, "
                                       u"hogy elfogadja a beállításokat?"_s,
                                       false)) {
        return false;
    }
    return true;
}
