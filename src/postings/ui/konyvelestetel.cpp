/*
 * Edits one posting line held in Tetel, which is both the input and the result of the window.
 * FormShow reads the lists and Adatokbetoltese brings Tetel and the boxes to their starting state.
 * A title, whether typed, picked or newly created, goes through JogcimAdatokBeallitasa, which also
 * sets the VAT key and so the rate for the amounts. Amounts travel from the boxes into Tetel,
 * through a rule of the postings library, and back. Saving runs Ellenorzesok, then the library's
 * save, and lowers the remainder last. The closing function offers the same title picker to filter
 * windows.
 */
#include "konyvelestetel.h"

#include "common/settings.h"
#include "connections.h"
#include "db/db.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "ui_konyvelestetel.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

// The returned function may be empty, so each caller tests it before calling.
const launchers::JogcimTallozo& tallozo()
{
    return launchers::jogcimTallozo();
}

const launchers::UjJogcimSzerkeszto& szerkeszto()
{
    return launchers::ujJogcimSzerkeszto();
}

// Takes the amount as decimal text, so no floating-point value comes between the box and Money.
Money amountOf(const platform::ForintEdit* edit)
{
    return Money::fromDecimalText(edit->decimalText());
}

} // namespace

TKonyvelesTetelForm::TKonyvelesTetelForm(QWidget* parent)
    : EditorDialog(u"KonyvelesTetelForm"_s, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::TKonyvelesTetelForm>())
    , ActJogcimKereses(new QAction(u"Keresés [F3]"_s, this))
    , ActUjJogcim(new QAction(u"Új jogcím felvitele [F2]"_s, this))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Kontírozás"_s);
    setHelpTopic(u"kontirozas.htm"_s);

    // The title picker and the title editor come with their own windows; until they are
    // registered their keys stay off.
    ActJogcimKereses->setObjectName(u"ActJogcimKereses"_s);
    ActJogcimKereses->setShortcut(QKeySequence(Qt::Key_F3));
    ActUjJogcim->setObjectName(u"ActUjJogcim"_s);
    ActUjJogcim->setShortcut(QKeySequence(Qt::Key_F2));
    // A shortcut works only once its action belongs to a widget; with the window context it then
    // answers whichever box has the focus.
    for (QAction* a : {ActJogcimKereses, ActUjJogcim}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    ActJogcimKereses->setEnabled(bool(tallozo()));
    ActUjJogcim->setEnabled(bool(szerkeszto()));
    // The column is asked for when the action fires, so F3 searches by the box that has the focus
    // at that moment.
    connect(ActJogcimKereses, &QAction::triggered, this, [this] { JogcimTallozas(QString(), keresoMezo()); });
    connect(ActUjJogcim, &QAction::triggered, this, &TKonyvelesTetelForm::UjJogcimFelvitel);
    m_ui->JogcimKeresesBtn->setDefaultAction(ActJogcimKereses);
    m_ui->UjJogcimBtn->setDefaultAction(ActUjJogcim);

    m_ui->EditGyorskod->installEventFilter(this);
    m_ui->EditJogcimMegnevezes->installEventFilter(this);
    // Raised by typing only. Texts set by the program leave the flag alone, so leaving an
    // untouched box looks nothing up.
    connect(m_ui->EditGyorskod, &QLineEdit::textEdited, this, [this] { m_gyorskodGepelve = true; });
    connect(m_ui->EditNetto, &platform::ForintEdit::leftChanged, this, &TKonyvelesTetelForm::SzamitasNettobol);
    // Unlike the net and gross rules, this one gets no rate: it works from the amounts in the line
    // alone.
    connect(m_ui->EditAFA, &platform::ForintEdit::leftChanged, this, [this] {
        readAmounts();
        postings::SzamitasAfabol(Tetel);
        showAmounts();
    });
    connect(m_ui->EditBrutto, &platform::ForintEdit::leftChanged, this, &TKonyvelesTetelForm::SzamitasBruttobol);
    // Ticking sets the quantity to 0 before the box is disabled. Unticking only enables the box
    // again; the earlier quantity does not return.
    connect(m_ui->CBHibridVetomag, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_ui->EditSuly->setValue(0);
        }
        SulyEnabledOnOff();
    });
    connect(m_ui->Csop1TorlesBtn, &QToolButton::clicked, this, [this] {
        // Finds the empty entry that showGroup adds with the value 0.
        m_ui->DBCsop1Combo->setCurrentIndex(m_ui->DBCsop1Combo->findData(0));
    });
    // With no current entry the combo's data is empty, so Ellenorzesok reads an empty tariff
    // number.
    connect(m_ui->VtszTorlesBtn, &QToolButton::clicked, this, [this] { m_ui->ComboVTSZ->setCurrentIndex(-1); });

    m_ui->EditSuly->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    m_ui->EditSuly->setGroupSeparatorShown(true);
    setMinimumWidth(520);
}

TKonyvelesTetelForm::~TKonyvelesTetelForm() = default;

void TKonyvelesTetelForm::FormShow()
{
    const QSqlDatabase db = database(Database::Company);
    // The first reads decide whether the window can open at all.
    if (!mayOpen([&] {
            m_vtszKapcsolo = common::CegBeallitasOlvas(db, postings::VtszAdatokRogzitese, u"0"_s) == u"1"_s;
            m_afakulcsok = postings::AfakulcsLista(db);
            m_csoportok = postings::Csoport1Lista(db);
            return QString();
        })) {
        return;
    }
    // Tells the call below that both lists are fresh, which saves reading them twice on opening.
    m_listakFrissek = true;
    Adatokbetoltese();
}

void TKonyvelesTetelForm::Adatokbetoltese()
{
    // While this is set, leaving the quick-code box does not start a title lookup.
    m_betoltes = true;
    const QSqlDatabase db = database(Database::Company);
    if (!m_listakFrissek) {
        dbWork([&] {
            m_afakulcsok = postings::AfakulcsLista(db);
            m_csoportok = postings::Csoport1Lista(db);
        });
    }
    // Good for one load only: a later direct call of this method reads the lists again.
    m_listakFrissek = false;
    if (UjTetel) {
        setWindowTitle(u"Új kontírsor rögzítése"_s);
        // A copy keeps title, amounts and note but drops both ids, so it no longer refers to the
        // line it came from. Tariff number and quantity survive only when the company records
        // them.
        if (Masolat) {
            Tetel.id = 0;
            Tetel.fejid = 0;
            if (!m_vtszKapcsolo) {
                Tetel.vtsz = QString();
                Tetel.mennyiseg.reset();
            }
        } else {
            Tetel = postings::PostingLine{};
            Tetel.csoport1 = postings::alapertelmezettCsoport(m_csoportok);
        }
    } else {
        setWindowTitle(u"Kontírsor módosítása"_s);
    }
    // The order matters: the VAT key controls use the lists read above, and VTSZMezoOnOff must
    // fill m_vtsz before the quantity is shown and enabled below.
    showGroup();
    m_ui->DBMegjegyzes->setText(Tetel.megjegyzes);
    JogcimKiiras();
    AFAMezoOnOff();
    VTSZMezoOnOff();
    showAmounts();
    if (m_vtszKapcsolo) {
        // isVisibleTo asks whether the box would show with its window, which also works while the
        // window itself is still hidden. A quantity of 0 or none is taken as a hybrid line, but
        // only where the box is offered.
        m_ui->CBHibridVetomag->setChecked(m_ui->CBHibridVetomag->isVisibleTo(this) && Tetel.mennyiseg.value_or(0) == 0);
        m_ui->EditSuly->setValue(Tetel.mennyiseg.value_or(0));
        SulyEnabledOnOff();
    }
    // A fresh line proposes the whole remainder as its gross. A copied or changed line keeps its
    // own amounts.
    if (UjTetel && !Masolat && !MaradekBrutto.isZero()) {
        m_ui->EditBrutto->setDecimalText(MaradekBrutto.toDecimalText());
        SzamitasBruttobol();
    }
    JogcimFokusz();
    m_betoltes = false;
}

void TKonyvelesTetelForm::showGroup()
{
    QComboBox* c = m_ui->DBCsop1Combo;
    c->clear();
    c->addItem(QString(), 0);
    for (const postings::Csoport& g : m_csoportok) {
        c->addItem(g.megnevezes, g.id);
    }
    // A group that is no longer listed still shows as none.
    c->setCurrentIndex(std::max(0, c->findData(Tetel.csoport1)));
}

void TKonyvelesTetelForm::JogcimKiiras()
{
    // Cleared first, so a line without a title, or one whose title cannot be read, shows the
    // prompt and not the previous title.
    m_ui->EditGyorskod->clear();
    m_ui->EditJogcimMegnevezes->clear();
    m_ui->LabelOszlopnev->setText(u"<Válasszon ki egy jogcímet!>"_s);
    m_gyorskodGepelve = false;
    if (Tetel.jogcimkod == 0) {
        return;
    }
    std::optional<postings::Jogcim> j;
    dbWork([&] { j = postings::JogcimOlvasas(database(Database::Company), Tetel.jogcimkod); });
    if (j) {
        m_ui->EditGyorskod->setText(j->gyorskod);
        m_ui->EditJogcimMegnevezes->setText(j->megnevezes);
        m_ui->LabelOszlopnev->setText(j->oszlopnev);
    }
}

void TKonyvelesTetelForm::JogcimFokusz()
{
    // Without a stored setting the quick code is preferred; the name box is the fallback when the
    // quick-code box is disabled.
    const bool gyorskod =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Jogcímnél gyorskód preferálása"_s, u"1"_s) == u"1"_s;
    if (gyorskod && m_ui->EditGyorskod->isEnabled()) {
        m_ui->EditGyorskod->setFocus();
    } else {
        m_ui->EditJogcimMegnevezes->setFocus();
    }
}

// Takes a title either by id, from the picker or the editor, or by the typed quick code, where
// callers pass id 0. Without a title found, Tetel stays as it was. Irany goes along to the rule,
// so the direction counts on both ways.
void TKonyvelesTetelForm::JogcimAdatokBeallitasa(int id, bool byQuickCode)
{
    if (!byQuickCode && id == 0) {
        return;
    }
    const QSqlDatabase db = database(Database::Company);
    postings::JogcimValasztas v;
    const QString gyorskod = m_ui->EditGyorskod->text().trimmed();
    if (!dbWork([&] { v = postings::JogcimAdatokBeallitasa(db, id, gyorskod, byQuickCode, Irany); })) {
        return;
    }
    if (v.jogcim) {
        const postings::Jogcim& j = *v.jogcim;
        Tetel.jogcimkod = j.id;
        Tetel.oszlopid = j.oszlopid;
        m_ui->EditGyorskod->setText(j.gyorskod);
        m_ui->EditJogcimMegnevezes->setText(j.megnevezes);
        m_ui->LabelOszlopnev->setText(j.oszlopnev);
        if (j.afakod > 0 && !postings::afaKulcsById(m_afakulcsok, j.afakod)) {
            dbWork([&] { m_afakulcsok = postings::AfakulcsLista(db); }); // a key added meanwhile
        }
        // Must precede the calculation and the two switches below, which all look the key up
        // through Tetel.afakod. The calculation starts from the gross, so a proposed remainder
        // stays the basis when the title brings another rate.
        Tetel.afakod = j.afakod;
        SzamitasBruttobol();
        AFAMezoOnOff();
        VTSZMezoOnOff();
        focusLater(m_ui->EditNetto);
        return;
    }
    if (!v.figyelmeztetes.isEmpty()) {
        platform::messages().warning(v.figyelmeztetes);
    }
    if (byQuickCode) {
        // Ellenorzesok reads this flag after forcing the focus out of the box; it is how a refused
        // code stops the save.
        m_jogcimHiba = true;
        m_ui->EditGyorskod->clear();
        focusLater(m_ui->EditGyorskod);
    }
}

// An empty result means neither title box has the focus, so the picker gets no preferred column.
QString TKonyvelesTetelForm::keresoMezo() const
{
    if (m_ui->EditGyorskod->hasFocus()) {
        return u"GYORSKOD"_s;
    }
    if (m_ui->EditJogcimMegnevezes->hasFocus()) {
        return u"MEGNEVEZES"_s;
    }
    return {};
}

void TKonyvelesTetelForm::JogcimTallozas(const QString& keresoSzoveg, const QString& keresoMezo)
{
    if (!tallozo()) {
        return;
    }
    // The current title and the direction go along with the search. An id of 0 means nothing was
    // chosen and leaves the line unchanged.
    const int id = tallozo()(this, {keresoMezo, keresoSzoveg, Tetel.jogcimkod, Irany});
    if (id != 0) {
        JogcimAdatokBeallitasa(id, false);
    }
}

void TKonyvelesTetelForm::UjJogcimFelvitel()
{
    if (!szerkeszto()) {
        return;
    }
    const int id = szerkeszto()(this, Irany);
    if (id != 0) {
        JogcimAdatokBeallitasa(id, false);
    }
}

void TKonyvelesTetelForm::focusLater(QWidget* w)
{
    // Set once the focus change that ran the exit rule is over, so that it is not undone.
    QTimer::singleShot(0, w, [w] { w->setFocus(); });
}

// Empty when the line's key is not in the list, which includes a line without VAT as long as no
// listed key has the id 0.
std::optional<postings::AfaKulcs> TKonyvelesTetelForm::afaKulcs() const
{
    return postings::afaKulcsById(m_afakulcsok, Tetel.afakod);
}

double TKonyvelesTetelForm::GetAfakulcsFromAfaCombo() const
{
    return postings::GetAfakulcsFromAfaCombo(afaKulcs());
}

void TKonyvelesTetelForm::AFAMezoOnOff()
{
    const std::optional<postings::AfaKulcs> key = afaKulcs();
    // Three cases: key 0 shows the fixed text, a listed key its short name, and a key missing from
    // the list an empty label.
    m_ui->DBAfakod->setText(Tetel.afakod == 0 ? u"<Nem ÁFA-s>"_s : key ? key->rovidnev : QString());
    const bool on = postings::afaMezoEngedelyezett(key);
    m_ui->EditAFA->setEnabled(on);
    // When VAT cannot be entered, Tab skips the gross box too, though a click still reaches it.
    m_ui->EditBrutto->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void TKonyvelesTetelForm::VTSZMezoOnOff()
{
    // Filled locally and then assigned whole, so after a failed read the block is in its default
    // state and not that of the previous title.
    postings::VtszBlokk b;
    dbWork([&] {
        b = postings::VTSZMezoOnOff(database(Database::Company), m_vtszKapcsolo, afaKulcs(), Tetel.jogcimkod, AfaEv);
    });
    m_vtsz = b;
    QComboBox* c = m_ui->ComboVTSZ;
    c->clear();
    for (const postings::VtszSor& s : m_vtsz.lista) {
        // The visible text joins number and name, while the item data holds the number alone.
        // Selection and saving both use the data.
        c->addItem(s.vtsz + u" - "_s + s.megnevezes, s.vtsz);
    }
    c->setCurrentIndex(Tetel.vtsz.isEmpty() ? -1 : c->findData(Tetel.vtsz.trimmed()));
    m_ui->GBVtsz->setVisible(m_vtsz.shown);
    m_ui->CBHibridVetomag->setVisible(m_vtsz.hibrid);
    SetSulyFormat(m_vtsz.unit);
    SulyEnabledOnOff();
    adjustSize();
}

void TKonyvelesTetelForm::SulyEnabledOnOff()
{
    // The tick counts only while the hybrid box is offered; a tick left on the hidden box does not
    // lock the quantity.
    m_ui->EditSuly->setEnabled(!(m_vtsz.hibrid && m_ui->CBHibridVetomag->isChecked()));
}

void TKonyvelesTetelForm::SetSulyFormat(const QString& unit)
{
    // A spin box rounds its value to its decimals, so this has to be set before a quantity is
    // loaded. Adatokbetoltese keeps to that by calling VTSZMezoOnOff first.
    m_ui->EditSuly->setDecimals(6);
    m_ui->EditSuly->setSuffix(u' ' + unit);
}

void TKonyvelesTetelForm::readAmounts()
{
    // All three boxes are read, not just the edited one, because the rules take the whole line and
    // showAmounts then rewrites all three.
    Tetel.netto = amountOf(m_ui->EditNetto);
    Tetel.afa = amountOf(m_ui->EditAFA);
    Tetel.brutto = amountOf(m_ui->EditBrutto);
}

void TKonyvelesTetelForm::showAmounts()
{
    m_ui->EditNetto->setDecimalText(Tetel.netto.toDecimalText());
    m_ui->EditAFA->setDecimalText(Tetel.afa.toDecimalText());
    m_ui->EditBrutto->setDecimalText(Tetel.brutto.toDecimalText());
}

void TKonyvelesTetelForm::SzamitasNettobol()
{
    readAmounts();
    postings::SzamitasNettobol(Tetel, GetAfakulcsFromAfaCombo());
    showAmounts();
}

void TKonyvelesTetelForm::SzamitasBruttobol()
{
    readAmounts();
    postings::SzamitasBruttobol(Tetel, GetAfakulcsFromAfaCombo());
    showAmounts();
}

// Collects what the rules need but the line does not hold. Visibility comes from m_vtsz, the state
// last worked out for the title, and the same set is built for the check and for the save.
postings::TetelEllenorzes TKonyvelesTetelForm::ellenorzes() const
{
    postings::TetelEllenorzes e;
    e.nullaOsszegEngedett = NullaOsszegEngedett;
    e.rate = GetAfakulcsFromAfaCombo();
    e.vtszLathato = m_vtsz.shown;
    e.hibridLathato = m_vtsz.hibrid;
    e.hibridBejelolve = m_ui->CBHibridVetomag->isChecked();
    return e;
}

void TKonyvelesTetelForm::focus(postings::TetelMezo field)
{
    switch (field) {
    case postings::TetelMezo::Jogcim:
        JogcimFokusz();
        break;
    case postings::TetelMezo::Netto:
        m_ui->EditNetto->setFocus();
        break;
    case postings::TetelMezo::Afa:
        // With the VAT box disabled the focus stays where it is.
        if (m_ui->EditAFA->isEnabled()) {
            m_ui->EditAFA->setFocus();
        }
        break;
    case postings::TetelMezo::Brutto:
        m_ui->EditBrutto->setFocus();
        break;
    case postings::TetelMezo::Vtsz:
        m_ui->ComboVTSZ->setFocus();
        break;
    case postings::TetelMezo::Mennyiseg:
        m_ui->EditSuly->setFocus();
        break;
    case postings::TetelMezo::Csoport:
        m_ui->DBCsop1Combo->setFocus();
        break;
    case postings::TetelMezo::None:
        break;
    }
}

bool TKonyvelesTetelForm::Ellenorzesok()
{
    // The edited box's exit rule (a typed quick code, a changed amount) runs first.
    m_jogcimHiba = false;
    // Moving the focus sends the focus-out event at once, so eventFilter and any quick-code lookup
    // finish before the next line. Saving by key would otherwise skip them. The flag must
    // therefore be reset before this call and tested after it.
    saveButton()->setFocus();
    if (m_jogcimHiba) {
        return false; // the typed quick code was refused and said so
    }
    // Read only now, because the exit rules just run may have changed the amounts.
    readAmounts();
    const QString note = m_ui->DBMegjegyzes->text();
    // Qt tells a null string from an empty one; an empty note is passed on as null.
    Tetel.megjegyzes = note.isEmpty() ? QString() : note;
    Tetel.csoport1 = m_ui->DBCsop1Combo->currentData().toInt();
    // With the block hidden, tariff number and quantity are emptied, so values entered under an
    // earlier title do not stay on the line.
    Tetel.vtsz = m_vtsz.shown ? m_ui->ComboVTSZ->currentData().toString() : QString();
    Tetel.mennyiseg = m_vtsz.shown ? std::optional<double>(m_ui->EditSuly->value()) : std::nullopt;
    std::optional<postings::TetelHiba> f;
    if (!dbWork([&] { f = postings::Ellenorzesok(database(Database::Company), Tetel, ellenorzes()); })) {
        return false;
    }
    // The boxes are set from Tetel again, so they show what the check left in it.
    m_ui->DBMegjegyzes->setText(Tetel.megjegyzes);
    if (m_vtsz.shown) {
        m_ui->EditSuly->setValue(Tetel.mennyiseg.value_or(0));
    }
    if (f) {
        // The focus moves before the message, so the user is back in the box concerned once the
        // message closes.
        focus(f->field);
        platform::messages().warning(f->text);
        return false;
    }
    return true;
}

bool TKonyvelesTetelForm::Adatmentes()
{
    if (!Ellenorzesok()) {
        return false;
    }
    std::optional<postings::TetelHiba> f;
    // A failed database call and a fault returned by the rule end alike: one general message, and
    // the window stays open with the remainder untouched.
    if (!dbWork([&] { f = postings::Adatmentes(database(Database::Company), Tetel, ellenorzes()); }) || f) {
        platform::messages().warning(u"Az adatok mentése során hiba lépett fel, így az adatok nem lettek elmentve!"_s);
        return false;
    }
    // Zero means there is no remainder to track. With 10000 left and a gross of 6000, 4000 remains
    // and is proposed for the next new line; a gross of 12000 would leave -2000.
    if (!MaradekBrutto.isZero()) {
        MaradekBrutto -= Tetel.brutto;
    }
    return true;
}

bool TKonyvelesTetelForm::eventFilter(QObject* watched, QEvent* event)
{
    // A message box taking the focus for a moment is no leaving of the box.
    if (watched == m_ui->EditGyorskod && event->type() == QEvent::FocusOut && m_gyorskodGepelve && !m_betoltes
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Reset before the lookup, because a warning shown there moves the focus again and must
        // not start a second lookup. The event itself is not consumed, so the box still handles
        // losing the focus.
        m_gyorskodGepelve = false;
        if (!m_ui->EditGyorskod->text().trimmed().isEmpty()) {
            JogcimAdatokBeallitasa(0, true);
        }
    }
    const bool nev = watched == m_ui->EditJogcimMegnevezes;
    // Consumed when a picker exists; otherwise the double click does what it normally does in a
    // text box.
    if ((nev || watched == m_ui->EditGyorskod) && event->type() == QEvent::MouseButtonDblClick && tallozo()) {
        JogcimTallozas(QString(), nev ? u"MEGNEVEZES"_s : u"GYORSKOD"_s);
        return true;
    }
    // The name is not typed: a character typed into it searches the titles by name.
    if (nev && event->type() == QEvent::KeyPress && tallozo()) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Tab keys, Ctrl or Alt combinations and keys without a printable character, such as
        // Backspace, go on to normal handling. A plain letter opens the picker with that letter as
        // the search text.
        if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab && !k->text().isEmpty() && k->text()[0].isPrint()
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            JogcimTallozas(k->text(), u"MEGNEVEZES"_s);
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

std::optional<PickedTitle> JogcimValasztasSzureshez(QWidget* parent, bool gyorskodFokusz, bool nevFokusz)
{
    const auto& picker = tallozo();
    // A missing picker and a missing right look the same to the filter: an empty result without a
    // message.
    if (!picker || !core::Jogosultsag(QStringLiteral("JOGCIMEK_BELEP"))) {
        return std::nullopt;
    }
    launchers::JogcimTallozasKeres keres;
    // Only the search column is filled in. The quick code wins if both flags are set, and with
    // neither no column is preferred.
    keres.keresoMezo = gyorskodFokusz ? QStringLiteral("GYORSKOD")
                       : nevFokusz    ? QStringLiteral("MEGNEVEZES")
                                      : QString();
    const int id = picker(parent, keres);
    if (id <= 0) {
        return std::nullopt;
    }
    // This function stands outside the dialog and has no dbWork around it, so it reports a
    // database error itself and returns nothing.
    try {
        if (const std::optional<postings::Jogcim> chosen = postings::JogcimOlvasas(dataModule().MainConnection(), id)) {
            return PickedTitle{chosen->gyorskod, chosen->megnevezes};
        }
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
    }
    return std::nullopt;
}
