/*
 * Edits one record of the category it is given, in the panel that belongs to the category's table.
 * FormShow() loads the record or starts an empty one in m_row, and showRow() puts it into the
 * boxes; Adatmentes() collects it again with readRow() and has the core check and save it.
 * panel(), showRow() and readRow() choose by the same table value, so a new table needs a branch
 * in each. The caller sets ModositandoID before exec() and reads MentettID after an accepted one.
 */
#include "torzsmod.h"

#include "messages/messages.h"
#include "ui_torzsmod.h"

#include <QLocale>
#include <QToolButton>

using namespace Qt::StringLiterals;

TTorzsModForm::TTorzsModForm(const core::TorzsKategoria& kategoria, QWidget* parent)
    : EditorDialog(u"TorzsModForm"_s, parent)
    , m_ui(std::make_unique<Ui::TTorzsModForm>())
    , m_kategoria(kategoria)
{
    m_ui->setupUi(body());
    setHelpTopic(kategoria.helpTopic);
    // The rate is typed and shown with a decimal comma whatever the language of the system.
    m_ui->EditAfakulcs->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // The visibility of the case box depends on the rate and on this check box, so a change of
    // either one works it out again.
    connect(m_ui->EditAfakulcs, &QDoubleSpinBox::valueChanged, this, &TTorzsModForm::NAVCaseComboOnOff);
    connect(m_ui->CBFordAfa, &QCheckBox::toggled, this, &TTorzsModForm::NAVCaseComboOnOff);

    QWidget* shown = panel();
    m_ui->panels->setCurrentWidget(shown);
    // The window takes the size of its own panel only.
    for (int i = 0; i < m_ui->panels->count(); ++i) {
        QWidget* p = m_ui->panels->widget(i);
        // A stacked widget makes room for its largest page, but leaves out the size of pages whose
        // policy is Ignored.
        p->setSizePolicy(p == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                         p == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    setMinimumWidth(440);
}

TTorzsModForm::~TTorzsModForm() = default;

QWidget* TTorzsModForm::panel() const
{
    switch (m_kategoria.tabla) {
    case core::TorzsTabla::Penzintezet:
        return m_ui->PenzintezetPanel;
    case core::TorzsTabla::Afakulcs:
        return m_ui->AfakulcsPanel;
    case core::TorzsTabla::Fizmod:
        return m_ui->FizmodPanel;
    case core::TorzsTabla::Csoportok:
        return m_ui->CsoportokPanel;
    // Leaves the switch for the return below, which also answers a value outside the enum, so
    // there is always a panel.
    case core::TorzsTabla::Irsz:
        break;
    }
    return m_ui->IRSZPanel;
}

void TTorzsModForm::FormShow()
{
    m_ui->PenzintezetNevLabel->setText(m_kategoria.caption + u" neve:"_s);
    m_ui->NAVCaseCombo->clear();
    // The list has to be there before showRow(), which looks up the record's case in it. It is
    // cleared first so that a second showing doesn't double the entries.
    m_ui->NAVCaseCombo->addItems(core::AfaCaseLista());
    if (ModositandoID > 0) {
        std::optional<core::TorzsRekord> row;
        // The lambda gives an empty text when the record was found and a message when it is gone,
        // so row holds a value whenever the window may open. Otherwise m_row stays untouched.
        if (!mayOpen([&] {
                row = core::TorzsRekordOlvasas(database(Database::Company), m_kategoria, ModositandoID);
                return row ? QString() : core::TorzsToroltek;
            })) {
            return;
        }
        m_row = *row;
        setWindowTitle(m_kategoria.caption + u" módosítása"_s);
    } else {
        m_row = core::TorzsRekord();
        setWindowTitle(u"Új "_s + m_kategoria.caption + u" rögzítése"_s);
    }
    // Stays 0 until a save succeeds.
    MentettID = 0;
    showRow(m_row);
    // Called directly because the boxes signal only a change: a record with the values they
    // already hold would leave the visibility as it was.
    NAVCaseComboOnOff();
    // Comes after the case box was shown or hidden, so that the height fits what is visible.
    adjustSize();
    focus(core::TorzsMezo::Nev);
}

void TTorzsModForm::showRow(const core::TorzsRekord& r)
{
    switch (m_kategoria.tabla) {
    case core::TorzsTabla::Penzintezet:
        m_ui->DBPenzintezetMegnevezes->setText(r.MEGNEVEZES);
        m_ui->CBPenzintezetAlapertelmezett->setChecked(r.ALAPERTELMEZETT);
        break;
    case core::TorzsTabla::Afakulcs:
        m_ui->DBAfakulcsHOSSZUNEV->setText(r.HOSSZUNEV);
        m_ui->DBAfakulcsROVIDNEV->setText(r.ROVIDNEV);
        m_ui->EditAfakulcs->setValue(r.KULCS);
        m_ui->CBAfakulcsAlapertelmezett->setChecked(r.ALAPERTELMEZETT);
        m_ui->CBFordAfa->setChecked(r.FORDAFA);
        m_ui->CBBruttositas->setChecked(r.BRUTTOSITAS);
        // findText() gives -1 for a text that isn't in the list, and qMax turns it into the first
        // entry instead of an empty box.
        m_ui->NAVCaseCombo->setCurrentIndex(qMax(0, m_ui->NAVCaseCombo->findText(core::AfaCaseSzoveg(r.NAVCASEID))));
        break;
    case core::TorzsTabla::Fizmod:
        m_ui->DBFizmodMegnevezes->setText(r.MEGNEVEZES);
        m_ui->EditEsedekesseg->setValue(r.ESEDEKESSEG);
        m_ui->CBFizmodAlapertelmezett->setChecked(r.ALAPERTELMEZETT);
        m_ui->CBKpFizmod->setChecked(r.KP);
        m_ui->CBAutokiegyFizmod->setChecked(r.AUTOKIEGY);
        break;
    case core::TorzsTabla::Csoportok:
        m_ui->DBCsoportokMegnevezes->setText(r.MEGNEVEZES);
        m_ui->CBCsoportokAlapertelmezett->setChecked(r.ALAPERTELMEZETT);
        break;
    case core::TorzsTabla::Irsz:
        m_ui->DBIrszVaros->setText(r.VAROS);
        m_ui->DBIrszIrsz->setText(r.IRSZ);
        break;
    }
}

core::TorzsRekord TTorzsModForm::readRow() const
{
    // Starts from the loaded record, so the fields that have no box in this panel keep their
    // values.
    core::TorzsRekord r = m_row;
    switch (m_kategoria.tabla) {
    case core::TorzsTabla::Penzintezet:
        r.MEGNEVEZES = m_ui->DBPenzintezetMegnevezes->text();
        r.ALAPERTELMEZETT = m_ui->CBPenzintezetAlapertelmezett->isChecked();
        break;
    case core::TorzsTabla::Afakulcs:
        r.HOSSZUNEV = m_ui->DBAfakulcsHOSSZUNEV->text();
        r.ROVIDNEV = m_ui->DBAfakulcsROVIDNEV->text();
        r.KULCS = m_ui->EditAfakulcs->value();
        r.ALAPERTELMEZETT = m_ui->CBAfakulcsAlapertelmezett->isChecked();
        r.FORDAFA = m_ui->CBFordAfa->isChecked();
        r.BRUTTOSITAS = m_ui->CBBruttositas->isChecked();
        // The box holds texts and the record an identifier; showRow() converts the other way. The
        // text is read even while the box is hidden.
        r.NAVCASEID = core::AfaCaseAzonosito(m_ui->NAVCaseCombo->currentText());
        break;
    case core::TorzsTabla::Fizmod:
        r.MEGNEVEZES = m_ui->DBFizmodMegnevezes->text();
        r.ESEDEKESSEG = m_ui->EditEsedekesseg->value();
        r.ALAPERTELMEZETT = m_ui->CBFizmodAlapertelmezett->isChecked();
        r.KP = m_ui->CBKpFizmod->isChecked();
        r.AUTOKIEGY = m_ui->CBAutokiegyFizmod->isChecked();
        break;
    case core::TorzsTabla::Csoportok:
        r.MEGNEVEZES = m_ui->DBCsoportokMegnevezes->text();
        r.ALAPERTELMEZETT = m_ui->CBCsoportokAlapertelmezett->isChecked();
        break;
    case core::TorzsTabla::Irsz:
        r.VAROS = m_ui->DBIrszVaros->text();
        r.IRSZ = m_ui->DBIrszIrsz->text();
        break;
    }
    return r;
}

// Shows or hides the label together with its box, by the values in the boxes and not by those in
// m_row, so it follows the user before anything is saved.
void TTorzsModForm::NAVCaseComboOnOff()
{
    const bool shown = core::AfaCaseLathato(m_ui->EditAfakulcs->value(), m_ui->CBFordAfa->isChecked());
    m_ui->NAVCaseCombo->setVisible(shown);
    m_ui->NAVCaseLabel->setVisible(shown);
}

// Finds the box of a field that the checks name. The name field has a different box in each panel,
// so it is chosen by table; the other fields have a single one. None leaves the focus where it is.
void TTorzsModForm::focus(core::TorzsMezo f)
{
    QWidget* w = nullptr;
    switch (f) {
    case core::TorzsMezo::Nev:
        w = m_kategoria.tabla == core::TorzsTabla::Penzintezet ? static_cast<QWidget*>(m_ui->DBPenzintezetMegnevezes)
            : m_kategoria.tabla == core::TorzsTabla::Afakulcs  ? m_ui->DBAfakulcsHOSSZUNEV
            : m_kategoria.tabla == core::TorzsTabla::Fizmod    ? m_ui->DBFizmodMegnevezes
            : m_kategoria.tabla == core::TorzsTabla::Csoportok ? m_ui->DBCsoportokMegnevezes
                                                               : m_ui->DBIrszVaros;
        break;
    case core::TorzsMezo::RovidNev:
        w = m_ui->DBAfakulcsROVIDNEV;
        break;
    case core::TorzsMezo::Kulcs:
        w = m_ui->EditAfakulcs;
        break;
    case core::TorzsMezo::FordAfa:
        w = m_ui->CBFordAfa;
        break;
    case core::TorzsMezo::Bruttositas:
        w = m_ui->CBBruttositas;
        break;
    case core::TorzsMezo::NavCase:
        w = m_ui->NAVCaseCombo;
        break;
    case core::TorzsMezo::Varos:
        w = m_ui->DBIrszVaros;
        break;
    case core::TorzsMezo::Irsz:
        w = m_ui->DBIrszIrsz;
        break;
    case core::TorzsMezo::None:
        break;
    }
    if (w) {
        w->setFocus();
    }
}

// Saves what the boxes hold and tells whether it worked. After a failure m_row and MentettID keep
// their earlier values, so the next attempt starts from the same record.
bool TTorzsModForm::Adatmentes()
{
    // The value being typed is taken over before the checks.
    saveButton()->setFocus();
    core::TorzsRekord r = readRow();
    // r is not constant because the checks write the cleaned texts back into it. The callback lets
    // them move the focus while they are still running.
    const core::TorzsMentesResult res =
        core::TorzsAdatmentes(database(Database::Company), m_kategoria, r, [this](core::TorzsMezo f) { focus(f); });
    // The boxes show the names as the checks cleaned them.
    core::TorzsRekord shown = readRow();
    // Only the texts are taken from the checked record; the rest was just read from the boxes, so
    // showRow() writes back what they already show.
    shown.MEGNEVEZES = r.MEGNEVEZES;
    shown.HOSSZUNEV = r.HOSSZUNEV;
    shown.ROVIDNEV = r.ROVIDNEV;
    shown.VAROS = r.VAROS;
    shown.IRSZ = r.IRSZ;
    showRow(shown);
    if (res.failure) {
        // A failure without a text brings no message here and only moves the focus to its field.
        if (!res.failure->text.isEmpty()) {
            platform::messages().warning(res.failure->text);
        }
        focus(res.failure->field);
        return false;
    }
    // The saved record becomes the base on which a later readRow() builds.
    m_row = r;
    MentettID = res.mentettId;
    return true;
}
