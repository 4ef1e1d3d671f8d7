/*
 * Edits one posting title, with its direction, column, VAT key and one return-row link per year,
 * and saves it through the postings functions. JogcimSzerkesztes checks the right and the single
 * window, sets the ids and then runs the dialog; FormShow loads the record from those ids. While
 * loading, m_betoltes keeps the change handlers from marking the form changed or dropping links.
 * Afterwards a change of direction or VAT key clears the links, since they are picked for that
 * pair. Links live in m_linkek, and the year boxes only show them; m_valtozott feeds the questions
 * on leaving.
 */
#include "jogcimekszerk.h"

#include "connections.h"
#include "jogcimbevallas.h"
#include "konyvelestetel.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "singleinstance.h"
#include "statuswindow.h"
#include "ui_jogcimekszerk.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString formName = u"JogcimekszerkForm"_s;
const QString nincsAfakulcs = u"<Ehhez a jogcímhez nem tartozik ÁFA kulcs>"_s;
} // namespace

TJogcimekszerkForm::TJogcimekszerkForm(QWidget* parent)
    : EditorDialog(formName, parent)
    , m_ui(std::make_unique<Ui::TJogcimekszerkForm>())
{
    m_ui->setupUi(body());
    setHelpTopic(u"jogcimek_rogzites.htm"_s);
    // Stepping through the register reuses this form: Adatokbetoltese runs again on the same
    // widgets, so it has to reset all state itself.
    m_steps = addRegisterSteps(
        postings::JogcimValtozasKerdes, [this] { return m_valtozott; }, [this] { Adatokbetoltese(); });

    int row = 0;
    for (const QString& year : postings::BevallasEvek()) {
        auto* label = new QLabel(year + u":"_s, m_ui->BevallasGroup);
        auto* box = new QLineEdit(m_ui->BevallasGroup);
        box->setObjectName(u"EditAbevSor"_s + year);
        box->setReadOnly(true);
        box->setText(postings::NincsMegadva);
        // The box is read-only, so its keys and double clicks are handled in eventFilter, which
        // finds the year through m_evBoxok.
        box->installEventFilter(this);
        auto* clear = new QToolButton(m_ui->BevallasGroup);
        clear->setObjectName(u"ClearBtn"_s + year);
        clear->setText(u"X"_s);
        clear->setToolTip(u"Kiválasztás törlése"_s);
        // Without focus the button leaves the keyboard focus in the box the user was in.
        clear->setFocusPolicy(Qt::NoFocus);
        connect(clear, &QToolButton::clicked, this, [this, year] { ClearBtnEljaras(year); });
        m_ui->evekLayout->addWidget(label, row, 0);
        m_ui->evekLayout->addWidget(box, row, 1);
        m_ui->evekLayout->addWidget(clear, row, 2);
        m_evBoxok.insert(year, box);
        m_evTorlesek.insert(year, clear);
        ++row;
    }

    for (QLineEdit* box : {m_ui->DBEditGYORSKOD, m_ui->DBEditMEGNEVEZES}) {
        // textEdited comes only from typing, not from setText, so filling the boxes during a load
        // does not count as a change.
        connect(box, &QLineEdit::textEdited, this, [this] { m_valtozott = true; });
    }
    // Switching the direction toggles both radio buttons; acting only on the one turned on runs
    // iranyValtas once per switch.
    connect(m_ui->BevetelRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            iranyValtas();
        }
    });
    connect(m_ui->KiadasRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            iranyValtas();
        }
    });
    connect(m_ui->OszlopCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_betoltes) {
            m_valtozott = true;
        }
    });
    connect(m_ui->AfakulcsCombo, &QComboBox::currentIndexChanged, this, [this] { afakulcsValtas(); });
    // Item 0 is the "no key" entry with data 0. Selecting it goes through currentIndexChanged, so
    // afakulcsValtas also clears the links and disables the year boxes.
    connect(m_ui->AfakulcsTorlesBtn, &QToolButton::clicked, this, [this] { m_ui->AfakulcsCombo->setCurrentIndex(0); });
    m_ui->AfakulcsTorlesBtn->setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(640);
}

TJogcimekszerkForm::~TJogcimekszerkForm() = default;

void TJogcimekszerkForm::FormShow()
{
    Adatokbetoltese();
    adjustSize();
}

// Refills the column list for one direction. Signals are blocked because clearing and adding items
// move the current index, which would otherwise look like a user's choice; the caller picks the
// index afterwards.
void TJogcimekszerkForm::fillColumns(const QString& irany)
{
    const bool was = m_ui->OszlopCombo->blockSignals(true);
    m_ui->OszlopCombo->clear();
    dbWork([&] {
        for (const postings::JogcimOszlop& o : postings::JogcimOszlopLista(database(Database::Company), irany)) {
            m_ui->OszlopCombo->addItem(o.MEGNEVEZES, o.ID);
        }
    });
    m_ui->OszlopCombo->blockSignals(was);
}

void TJogcimekszerkForm::Adatokbetoltese()
{
    // Stays false if the load is refused, so closeQuestion lets the form close without asking.
    m_loaded = false;
    m_betoltes = true;
    m_ui->InaktivLabel->hide();
    postings::JogcimSzerkStart start;
    const QSqlDatabase company = database(Database::Company);
    // The title and the VAT keys are read in one step; if opening is refused, the widgets below
    // are left unfilled.
    if (!mayOpen(start, [&] {
            auto s = postings::jogcimSzerkStart(company, ModositandoID, MasolandoID, HivoForm, HivoIrany);
            m_afakulcsok = postings::JogcimAfakulcsLista(company);
            return s;
        })) {
        m_betoltes = false;
        return;
    }
    setWindowTitle(start.caption);
    MasolandoID = start.MasolandoID;
    m_linkek = start.linkek;
    m_buildNo = start.adatok.BUILDNO;
    m_rejtett = start.adatok.rejtett;
    m_allapot = {};
    m_allapot.ModositandoID = ModositandoID;
    // The loaded key and column are kept for the save to compare with. They are 0 for a new title,
    // also when it is a copy whose boxes are filled from another title.
    m_allapot.betoltottAfakod = ModositandoID ? start.adatok.AFAKOD : 0;
    m_allapot.betoltottOszlopid = ModositandoID ? start.adatok.OSZLOPID : 0;
    m_allapot.afakulcsok = m_afakulcsok;
    const bool letezo = ModositandoID != 0;
    m_ui->InaktivLabel->setVisible(letezo && m_rejtett);
    if (session().RejtettSorSzin.isValid()) {
        m_ui->InaktivLabel->setStyleSheet(u"background-color: %1;"_s.arg(session().RejtettSorSzin.name()));
    }

    m_ui->DBEditGYORSKOD->setText(start.adatok.GYORSKOD);
    m_ui->DBEditMEGNEVEZES->setText(start.adatok.MEGNEVEZES);
    // Only "K" selects expense; any other value, an empty one included, counts as income.
    const bool bevetel = start.adatok.BVAGYK != u"K"_s;
    (bevetel ? m_ui->BevetelRadio : m_ui->KiadasRadio)->setChecked(true);
    // The direction can be chosen only for a new title; an existing one keeps it.
    m_ui->BevetelRadio->setEnabled(!letezo);
    m_ui->KiadasRadio->setEnabled(!letezo);
    // Needed even though a toggled radio already fills the list: when the right button was checked
    // before, no signal comes.
    fillColumns(start.adatok.BVAGYK);
    // findData gives -1 for an id not in the list, which the maximum turns into 0, the first
    // column.
    m_ui->OszlopCombo->setCurrentIndex(std::max(0, m_ui->OszlopCombo->findData(start.adatok.OSZLOPID)));

    // Blocked so that afakulcsValtas does not run for each item; it is called once below, when the
    // list is complete.
    const bool was = m_ui->AfakulcsCombo->blockSignals(true);
    m_ui->AfakulcsCombo->clear();
    m_ui->AfakulcsCombo->addItem(nincsAfakulcs, 0);
    for (const postings::JogcimAfakulcs& k : m_afakulcsok) {
        m_ui->AfakulcsCombo->addItem(k.HOSSZUNEV, k.ID);
    }
    m_ui->AfakulcsCombo->setCurrentIndex(std::max(0, m_ui->AfakulcsCombo->findData(start.adatok.AFAKOD)));
    m_ui->AfakulcsCombo->blockSignals(was);
    // Titles 1 and 2 have a fixed column and VAT key, so both boxes and the clear button are
    // locked.
    const bool kerekites = ModositandoID == 1 || ModositandoID == 2;
    m_ui->OszlopCombo->setEnabled(!kerekites);
    m_ui->AfakulcsCombo->setEnabled(!kerekites);
    m_ui->AfakulcsTorlesBtn->setEnabled(!kerekites);

    // Runs while m_betoltes is still true, so it only enables or disables the year boxes and the
    // links just loaded survive.
    afakulcsValtas();
    for (const QString& year : postings::BevallasEvek()) {
        SetEditAbevSor(year);
    }
    m_steps->show(HivoForm == postings::JogcimekForm);
    m_ui->DBEditMEGNEVEZES->setFocus();
    // Reset only after all widgets are filled; from here on the handlers treat changes as the
    // user's.
    m_valtozott = false;
    m_betoltes = false;
    m_loaded = true;
}

// The columns depend on the direction, so the list is always refilled. On a user's switch the
// first column is chosen and the links are dropped; during a load both are left to
// Adatokbetoltese.
void TJogcimekszerkForm::iranyValtas()
{
    fillColumns(irany());
    if (!m_betoltes) {
        m_ui->OszlopCombo->setCurrentIndex(0);
        clearAllLinks();
        m_valtozott = true;
    }
}

// Year links need a VAT key: with key 0 the year boxes and their clear buttons are disabled. A
// user's change of key also drops the links chosen for the former one.
void TJogcimekszerkForm::afakulcsValtas()
{
    const bool van = afakod() > 0;
    for (const QString& year : postings::BevallasEvek()) {
        m_evBoxok[year]->setEnabled(van);
        m_evTorlesek[year]->setEnabled(van);
    }
    if (!m_betoltes) {
        clearAllLinks();
        m_valtozott = true;
    }
}

void TJogcimekszerkForm::clearAllLinks()
{
    m_linkek.clear();
    for (const QString& year : postings::BevallasEvek()) {
        SetEditAbevSor(year);
    }
}

void TJogcimekszerkForm::SetEditAbevSor(const QString& year)
{
    // This text stays in the box if the database read fails.
    QString text = postings::NincsMegadva;
    const std::optional<postings::JogcimLink> link =
        m_linkek.contains(year) ? std::optional(m_linkek.value(year)) : std::nullopt;
    dbWork([&] { text = postings::AbevSorSzoveg(database(Database::Company), link); });
    m_evBoxok[year]->setText(text);
    // A long text is shown from its beginning, not from its end.
    m_evBoxok[year]->setCursorPosition(0);
}

void TJogcimekszerkForm::ClearBtnEljaras(const QString& year)
{
    // remove returns the number of entries taken out, so clearing a year without a link does not
    // mark the form changed.
    if (m_linkek.remove(year) > 0) {
        m_valtozott = true;
    }
    SetEditAbevSor(year);
}

int TJogcimekszerkForm::afakod() const
{
    return m_ui->AfakulcsCombo->currentData().toInt();
}

QString TJogcimekszerkForm::irany() const
{
    return m_ui->BevetelRadio->isChecked() ? u"B"_s : u"K"_s;
}

// Opens the return-row picker for one year, narrowed by the current VAT key and direction, with
// keresoSzoveg as the starting search. It does nothing while no picker is registered; cancelling
// it keeps the existing link.
void TJogcimekszerkForm::Abevsortalloz(const QString& year, const QString& keresoSzoveg)
{
    const launchers::AbevsorTallozo& tallozo = launchers::abevsorTallozo();
    if (!tallozo) {
        return;
    }
    launchers::AbevsorTallozasKeres k;
    k.AbevVerzio = year;
    k.KeresoSzoveg = keresoSzoveg;
    k.AfakulcsID = afakod();
    for (const postings::JogcimAfakulcs& a : m_afakulcsok) {
        if (a.ID == k.AfakulcsID) {
            // Up to 15 significant digits without trailing zeros: 27.0 becomes "27" and 5.5 stays
            // "5.5". With no key chosen the text remains empty.
            k.KulcsSzoveg = QString::number(a.KULCS, 'g', 15);
        }
    }
    k.Irany = irany();
    // The picker stands on the present row only if the year has a link and its box shows a real
    // text.
    if (m_linkek.contains(year) && m_evBoxok[year]->text() != postings::NincsMegadva) {
        k.ValasztottAbevsorID = m_linkek[year].ABEVSORID;
        k.ValasztottAbevsorIDExtra = m_linkek[year].ABEVSORIDEXTRA;
    }
    const std::optional<launchers::AbevsorValasztas> v = tallozo(this, k);
    if (v) {
        // Replaces an earlier link of the same year, as the map holds one per year.
        m_linkek.insert(year, {v->ValasztottAbevsorID, v->ValasztottAbevsorIDExtra});
        m_valtozott = true;
        SetEditAbevSor(year);
    }
}

// Works out the code from the 2026 link, the direction and the VAT key as they stand in the form,
// saved or not. Empty if no code function is set or 2026 has no link.
QString TJogcimekszerkForm::EAFAKod2026() const
{
    const postings::EAFAAdokodFn& f = postings::eafaAdokod();
    if (!f || !m_linkek.contains(u"2026"_s)) {
        return QString();
    }
    const postings::JogcimLink l = m_linkek.value(u"2026"_s);
    QString sor;
    QString extra;
    double kulcs = 0;
    bool fordafa = false;
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        sor = db::scalar(db, u"select bevallsor from abevafa where id = ?"_s, {l.ABEVSORID}).toString();
        extra = db::scalar(db, u"select bevallsor from abevafa where id = ?"_s, {l.ABEVSORIDEXTRA}).toString();
        QSqlQuery q = db::exec(db, u"select kulcs, fordafa from afakulcs where id = ?"_s, {afakod()});
        if (q.next()) {
            kulcs = q.value(0).toDouble();
            fordafa = q.value(1).toString().trimmed() == u"T"_s;
        }
    });
    return f(u"2026"_s, irany(), sor, extra, u"NOT_AVAILABLE"_s, kulcs, fordafa);
}

// Collects the record from the widgets; the hidden flag and BUILDNO have no widget and are passed
// on as loaded.
postings::JogcimAdatok TJogcimekszerkForm::adatok() const
{
    postings::JogcimAdatok a;
    a.GYORSKOD = m_ui->DBEditGYORSKOD->text();
    a.MEGNEVEZES = m_ui->DBEditMEGNEVEZES->text();
    a.BVAGYK = irany();
    a.OSZLOPID = m_ui->OszlopCombo->currentData().toInt();
    a.AFAKOD = afakod();
    a.rejtett = m_rejtett;
    a.BUILDNO = m_buildNo;
    return a;
}

void TJogcimekszerkForm::focus(postings::JogcimMezo f)
{
    switch (f) {
    case postings::JogcimMezo::Megnevezes:
        m_ui->DBEditMEGNEVEZES->setFocus();
        break;
    case postings::JogcimMezo::Gyorskod:
        m_ui->DBEditGYORSKOD->setFocus();
        break;
    case postings::JogcimMezo::Afakulcs:
        m_ui->AfakulcsCombo->setFocus();
        break;
    case postings::JogcimMezo::Oszlop:
        m_ui->OszlopCombo->setFocus();
        break;
    case postings::JogcimMezo::None:
        break;
    }
}

bool TJogcimekszerkForm::Adatmentes()
{
    // Takes the focus out of the box being edited before its text is read.
    saveButton()->setFocus();
    postings::JogcimAdatok a = adatok();
    m_allapot.ujOszlopNev = m_ui->OszlopCombo->currentText();
    postings::JogcimMentesEredmeny r;
    std::unique_ptr<StatusWindow::Shown> progress;
    const bool ok = dbWork([&] {
        r = postings::JogcimAdatmentes(database(Database::Company), a, m_linkek, m_allapot, [&](int done, int total) {
            // The progress window is made at the first progress call, so a save that reports no
            // progress shows none.
            if (!progress) {
                // The move runs: the editor takes no input until it is over.
                setEnabled(false);
                progress = std::make_unique<StatusWindow::Shown>();
                progress->window().setText(u"Oszlop áthelyezése folyamatban..."_s);
            }
            platform::Progress& bar = progress->window();
            // A total of 0 still gives the range 0 to 1 instead of an empty one.
            bar.setRange(0, std::max(1, total));
            bar.setValue(done);
            // Lets the windows repaint during the long move while keeping back keys and clicks.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    // Done before any of the failure returns, so the progress window goes and the editor is usable
    // again however the save ended.
    progress.reset();
    setEnabled(true);
    // The boxes show the texts as the checks cleaned them.
    const bool changed = m_valtozott;
    m_ui->DBEditMEGNEVEZES->setText(a.MEGNEVEZES);
    m_ui->DBEditGYORSKOD->setText(a.GYORSKOD);
    // After a failed save the form still counts as changed, so leaving it asks.
    m_valtozott = changed;
    if (!ok) {
        return false;
    }
    if (!accepted(r.failure, [this](postings::JogcimMezo f) { focus(f); })) {
        return false;
    }
    MentettID = r.mentettId;
    // The save may have altered BUILDNO in the record; a later save from this form has to send
    // that value.
    m_buildNo = a.BUILDNO;
    m_valtozott = false;
    return true;
}

QString TJogcimekszerkForm::closeQuestion() const
{
    // An existing title asks once something changed; a new one asks as soon as its name is not
    // blank, so a copy with a filled name asks even untouched.
    const bool ask = ModositandoID != 0 ? m_valtozott : !m_ui->DBEditMEGNEVEZES->text().trimmed().isEmpty();
    return m_loaded && ask ? postings::JogcimKilepesKerdes : QString();
}

// Makes the read-only year boxes work like pickers: double click opens the list, Backspace clears
// the link, Enter opens the list on an empty box and moves on from a filled one. Other events go
// to the base class.
bool TJogcimekszerkForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonDblClick) {
        for (auto i = m_evBoxok.constBegin(); i != m_evBoxok.constEnd(); ++i) {
            if (watched != i.value()) {
                continue;
            }
            const QString year = i.key();
            if (event->type() == QEvent::MouseButtonDblClick) {
                Abevsortalloz(year, QString());
                return true;
            }
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Backspace) {
                ClearBtnEljaras(year);
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (i.value()->text() != postings::NincsMegadva) {
                    focusNextChild();
                } else {
                    Abevsortalloz(year, QString());
                }
                return true;
            }
            const QString text = k->text();
            // A printable character starts the picker with it as the search text: typing "a"
            // searches for "a", while a space is trimmed to an empty search. Combinations with
            // Ctrl or Alt pass through.
            if (text.size() == 1 && text.at(0).isPrint() && (k->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
                Abevsortalloz(year, text.trimmed());
                return true;
            }
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

// Returns the saved title's id, or 0 when the right is missing, the window may not open or the
// user cancels. A copy is a new title and needs the right for new ones.
int JogcimSzerkesztes(QWidget* parent,
                      const QString& hivoForm,
                      int modositandoId,
                      int masolandoId,
                      const QString& hivoIrany,
                      RegisterRows* rows)
{
    if (!core::Jogosultsag(modositandoId ? u"JOGCIMEK_MODOSIT"_s : u"JOGCIMEK_UJ"_s)) {
        return 0;
    }
    if (!windowMayOpen(formName)) {
        return 0;
    }
    TJogcimekszerkForm form(parent);
    form.HivoForm = hivoForm;
    form.ModositandoID = modositandoId;
    // Modifying wins over copying if both ids are given.
    form.MasolandoID = modositandoId ? 0 : masolandoId;
    form.HivoIrany = hivoIrany;
    form.setRegisterRows(rows);
    return form.exec() == QDialog::Accepted ? form.MentettID : 0;
}

// Lets other windows create a title through the launcher without including this editor; irany
// presets the direction, and the result is the new id or 0.
void registerJogcimSzerkeszto()
{
    launchers::setUjJogcimSzerkeszto([](QWidget* parent, const QString& irany) {
        return JogcimSzerkesztes(parent, postings::KonyvelesTetelForm, 0, 0, irany);
    });
}
