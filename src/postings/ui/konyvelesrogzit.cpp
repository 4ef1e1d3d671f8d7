/*
 * Runs the entry dialog for one posting, where the header boxes, the line grid and the balance
 * label all work on one document buffer, m_doc. FormShow reads the defaults and loads the buffer,
 * showDocument copies it into the boxes, and readHeader copies the boxes back before a rule or the
 * save relies on them. Database work goes through dbWork, which reports failure with false. While
 * m_loading is set the box handlers stay silent, because filling a box from code emits the same
 * signals as the user. Adatmentes saves the buffer, and KonyvelesRogzitMeghiv returns the saved id
 * or 0.
 */
#include "konyvelesrogzit.h"

#include "browse.h"
#include "common/amounts.h"
#include "common/lookups.h"
#include "common/settings.h"
#include "connections.h"
#include "konyvelestetelrules.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "settings/settings.h"
#include "singleinstance.h"
#include "ui_konyvelesrogzit.h"
#include "windowgeometry.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

// The same string names the dialog to its base class, to windowMayOpen and, as HivoForm, to the
// partner windows, so it must not differ between them.
const QString formName = u"KonyvelesRogzitForm"_s;
const QString gridKey = u"Konyveles_rogzites_tetelek"_s;
// Shown by linesLocked while the posting is paired with an invoice.
const QString parositvaUzenet = u"Ez a funkció nem használható, mert a tételt már hozzárendelte egy számlához és\n"
                                "a kiegyenlítés kontírozása meg kell egyezzen a számla kontírozásával!"_s;

// The line grid's columns; the first, hidden, is the line's place in the buffer.
QList<BrowseColumn> lineColumns(bool vtsz)
{
    // vtsz switches only the VTSZ and MENNYISEG columns; CALCMEE has false in that place either
    // way. The constructor asks for the short form, and FormShow sets the columns again once the
    // company setting is read.
    return {BrowseColumn::hidden(u"ID"_s),
            {u"CALCJOGCIM"_s, u"Jogcím"_s, 30, true, true},
            {u"CALCOSZLOP"_s, u"Stelvarodnik oszlopa"_s, 32, true, true},
            {u"CALCAFANEV"_s, u"ÁFA%"_s, 3, true, true},
            {u"NETTO"_s, u"Nettó"_s, 14, true, true},
            {u"AFA"_s, u"ÁFA"_s, 14, true, true},
            {u"BRUTTO"_s, u"Bruttó"_s, 14, true, true},
            {u"MEGJEGYZES"_s, u"Megjegyzés"_s, 50, true, true},
            {u"CALCCSOPORT"_s, u"Csoport"_s, 20, true, true},
            {u"VTSZ"_s, u"VTSZ"_s, 15, vtsz, true},
            {u"MENNYISEG"_s, u"Mennyiség"_s, 14, vtsz, true},
            {u"CALCMEE"_s, u"Mee."_s, 6, false, true}};
}

} // namespace

// Builds and connects the widgets but loads no posting. The caller sets ModositandoID,
// BetoltendoID and RogzitesMod after construction, so loading has to wait for FormShow, which can
// also close the dialog when a read fails.
TKonyvelesRogzitForm::TKonyvelesRogzitForm(QWidget* parent)
    : EntryDialog(formName, parent, u"&Mentés"_s, Kind::Resizable)
    , m_ui(std::make_unique<Ui::TKonyvelesRogzitForm>())
{
    setWindowTitle(u"Könyvelés"_s);
    m_ui->setupUi(body());
    setHelpTopic(u"konyveles.htm"_s);
    // The width is given for 96 dpi and scaled: at 120 dpi it is 776 * 120 / 96 = 970 pixels.
    // Multiplying before dividing keeps the integer division from dropping the scale.
    setMinimumWidth(776 * logicalDpiX() / 96);

    ActUjPartner = addWindowAction(this, u"ActUjPartner"_s, u"Új partner felvitele [F2]"_s, Qt::Key_F2);
    ActPartnerKereses = addWindowAction(this, u"ActPartnerKereses"_s, u"Keresés [F3]"_s, Qt::Key_F3);
    ActAutoKitoltes =
        addWindowAction(this, u"ActAutoKitoltes"_s, u"Kitöltés az utolsó ilyen esemény alapján [F4]"_s, Qt::Key_F4);
    // This variant gets no tool button below. SzamlaParositasEsemenyei enables and disables it
    // together with the F4 action.
    ActAutoKitoltesOsszegNelkul = addWindowAction(this,
                                                  u"ActAutoKitoltesOsszegNelkul"_s,
                                                  u"Kitöltés az utolsó ilyen esemény alapján, összegek nélkül"_s,
                                                  QKeySequence(Qt::CTRL | Qt::Key_F4));
    ActSzamlaParositas = addWindowAction(this, u"ActSzamlaParositas"_s, u"Számla keresése [F6]"_s, Qt::Key_F6);
    // The partner register picks when its subsystem registered it.
    ActPartnerKereses->setEnabled(static_cast<bool>(launchers::partnerValaszto()));

    // The grid holds a pointer to m_doc.tetelek. Assigning a new document to m_doc keeps that
    // pointer valid, but the grid has to be told afterwards with TeteladatokFrissitese.
    m_lines =
        new EntryLineGrid(*this, this, m_ui->TetelGrid, saveButton(), gridKey, &m_doc.tetelek, lineColumns(false));
    addLineButtons(m_lines->actions());
    m_ui->BtnUjPartner->setDefaultAction(ActUjPartner);
    m_ui->BtnPartnerKereses->setDefaultAction(ActPartnerKereses);
    m_ui->BtnAutoKitoltes->setDefaultAction(ActAutoKitoltes);
    m_ui->BtnSzamlaKereses->setDefaultAction(ActSzamlaParositas);
    // With Enter navigation the buttons stay out of the focus order. A click on them then leaves
    // the focus in the edited box, so its leave signal has not fired when the action starts; see
    // leaveFocusedField.
    if (session().EnterNavigacio) {
        for (QToolButton* b :
             {m_ui->BtnUjPartner, m_ui->BtnPartnerKereses, m_ui->BtnAutoKitoltes, m_ui->BtnSzamlaKereses}) {
            b->setFocusPolicy(Qt::NoFocus);
        }
    }

    // The order of the items is fixed: tipus(), showDocument and the tooltips in TipusValtozas all
    // go by the index, 0 for E, 1 for K and 2 for B.
    m_ui->TipusCombo->addItems(
        {u"Egyéb tétel könyvelése"_s, u"Kimenő számla kiegyenlítése"_s, u"Bejövő számla kiegyenlítése"_s});
    // Index 0 is B, income, and index 1 is K, expense. These letters are separate from the K and B
    // of the type box, where they stand for outgoing and incoming invoices.
    m_ui->BevetelKiadasCombo->addItems({u"Bevétel:"_s, u"Kiadás:"_s});
    m_ui->KontrollBrutto->setDecimals(0);
    // The reverse charge date stays hidden until the document's fordAfaEsedLathato flag asks for
    // it.
    m_ui->DBFordafaesed->hide();
    m_ui->LabelFordafaesed->hide();

    m_partner = new EntryPartnerBox(m_ui->KiirUgyfelnev, this);
    m_events = new QStandardItemModel(this);
    m_ui->EditMegnevezes->setLookupModel(m_events, 0, 0);
    m_ui->EditMegnevezes->setSearchMode(platform::LookupEdit::searchModeFromSetting(
        platform::Settings::read(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"AUTO+POPUP"_s)));

    connect(ActUjPartner, &QAction::triggered, this, &TKonyvelesRogzitForm::ujPartner);
    connect(ActPartnerKereses, &QAction::triggered, this, &TKonyvelesRogzitForm::partnerKereses);
    connect(ActAutoKitoltes, &QAction::triggered, this, [this] { AutoKitoltes(true); });
    connect(ActAutoKitoltesOsszegNelkul, &QAction::triggered, this, [this] { AutoKitoltes(false); });
    // One action does both jobs: on a paired posting it unpairs, otherwise it starts the invoice
    // search. Unpairing changes only the buffer, so the buttons and the type box are refreshed
    // right after it.
    connect(ActSzamlaParositas, &QAction::triggered, this, [this] {
        if (m_doc.fej.szamlaid > 0) {
            postings::unpairInvoice(m_doc);
            SzamlaParositasEsemenyei();
        } else {
            szamlaKereses();
        }
    });

    // The rule gets the date the box held on entry and may move the two dependent dates. When it
    // returns true all three boxes are filled again, and the balance is worked out anew because it
    // belongs to the posting date.
    connect(m_ui->DBDatum, &platform::DateEdit::leftChangedOrEmpty, this, [this] {
        m_doc.fej.datum = m_ui->DBDatum->date();
        if (postings::DatumOnExitFigyelo(
                m_doc, postings::DateField::Datum, m_ui->DBDatum->dateOnEntry(), QDate::currentDate())) {
            m_ui->DBDatum->setDate(m_doc.fej.datum);
            m_ui->DBAFAesed->setDate(m_doc.fej.afaesed);
            m_ui->DBFordafaesed->setDate(m_doc.fej.fordafaesed);
            EgyenlegKijelzes(false);
        }
    });
    // The posting date is taken over as well, so that the rule works with both dates as the boxes
    // show them. The posting date box and the balance are left alone here.
    connect(m_ui->DBAFAesed, &platform::DateEdit::leftChangedOrEmpty, this, [this] {
        m_doc.fej.datum = m_ui->DBDatum->date();
        m_doc.fej.afaesed = m_ui->DBAFAesed->date();
        if (postings::DatumOnExitFigyelo(
                m_doc, postings::DateField::Afaesed, m_ui->DBAFAesed->dateOnEntry(), QDate::currentDate())) {
            m_ui->DBAFAesed->setDate(m_doc.fej.afaesed);
            m_ui->DBFordafaesed->setDate(m_doc.fej.fordafaesed);
        }
    });
    // The rule sees both the old and the new control gross and may fit a line to it; only then is
    // the current grid line redrawn. If the database work fails, fitted stays false.
    connect(m_ui->KontrollBrutto, &platform::ForintEdit::leftChanged, this, [this] {
        const Money atEntry = Money::fromDecimalText(m_ui->KontrollBrutto->decimalTextOnEntry());
        m_doc.kontrollBrutto = Money::fromDecimalText(m_ui->KontrollBrutto->decimalText());
        bool fitted = false;
        dbWork([&] { fitted = postings::kontrollBruttoKilepes(database(Database::Company), m_doc, atEntry); });
        if (fitted) {
            m_lines->TeteladatokFrissitese(m_lines->currentLine());
        }
        EgyenlegKijelzes(true);
    });
    connect(m_ui->KiirUgyfelnev, &platform::LookupEdit::picked, this, [this](int id) {
        if (!m_loading) {
            UgyfelAdatokBeallitasa(id);
        }
    });
    // setCurrentIndex from code emits this signal too. Without the m_loading test, showDocument
    // would start the type change rules in the middle of filling the boxes.
    connect(m_ui->TipusCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) {
            m_doc.fej.tipus = tipus();
            TipusValtozas(true);
        }
    });
    connect(m_ui->BevetelKiadasCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) {
            m_doc.fej.bvagyk = irany();
            EgyenlegKijelzes(true);
        }
    });
    // m_settingPlace mutes this handler while code fills or sets the box. Clearing the box would
    // otherwise write 0 into the posting, and the first item added would write its own id.
    connect(m_ui->DBPenzintezetCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading && !m_settingPlace) {
            m_doc.fej.penzintezetid = m_ui->DBPenzintezetCombo->currentData().toInt();
            EgyenlegKijelzes(false);
        }
    });
    connect(m_ui->KiirUgyfelnev, &platform::LookupEdit::left, this, [this] {
        if (!m_loading) {
            UgyfelOnExitFigyelo();
        }
    });
    // eventFilter watches the VAT date for the focus that triggers the pairing message.
    m_ui->DBAFAesed->installEventFilter(this);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and
// ui_konyvelesrogzit.h supplies that type in this source.
TKonyvelesRogzitForm::~TKonyvelesRogzitForm() = default;

void TKonyvelesRogzitForm::FormShow()
{
    // Cleared first, so that a dialog closed without a save gives 0 to KonyvelesRogzitMeghiv.
    MentettID = 0;
    if (!dbWork([&] {
            m_defaults = postings::initialDefaults(database(Database::Company));
            m_vtszKapcsolo =
                common::CegBeallitasOlvas(database(Database::Company), postings::VtszAdatokRogzitese, u"0"_s) == u"1"_s;
        })) {
        closeAtOnce();
        return;
    }
    // The columns must be final before the posting is loaded into the grid.
    m_lines->setColumns(lineColumns(m_vtszKapcsolo));
    BizonylatAdatokBetoltese();
}

QString TKonyvelesRogzitForm::tipus() const
{
    static const QStringList types{u"E"_s, u"K"_s, u"B"_s};
    // An index without an item, such as -1 for no selection, falls back to E.
    return types.value(m_ui->TipusCombo->currentIndex(), u"E"_s);
}

QString TKonyvelesRogzitForm::irany() const
{
    return m_ui->BevetelKiadasCombo->currentIndex() == 1 ? u"K"_s : u"B"_s;
}

void TKonyvelesRogzitForm::loadMoneyPlaces()
{
    QSqlQuery q(database(Database::Company));
    q.prepare(u"select id, megnevezes, pvagyb, alapertelmezett from penzintezet order by pvagyb, megnevezes"_s);
    db::execOrThrow(q);
    // The flag is raised only after the query has run, so a query that throws cannot leave the
    // box's handler muted.
    m_settingPlace = true;
    m_ui->DBPenzintezetCombo->clear();
    while (q.next()) {
        m_ui->DBPenzintezetCombo->addItem(q.value(1).toString(), q.value(0).toInt());
        // The item's normal data is the id; the pvagyb value goes one role further, where
        // Adatmentes reads it back as penzintezetTipus.
        m_ui->DBPenzintezetCombo->setItemData(
            m_ui->DBPenzintezetCombo->count() - 1, q.value(2).toString(), Qt::UserRole + 1);
    }
    m_settingPlace = false;
}

void TKonyvelesRogzitForm::setMoneyPlace(int id)
{
    m_settingPlace = true;
    // An id missing from the list gives findData -1 and leaves nothing selected; readHeader then
    // reads the money place as 0.
    m_ui->DBPenzintezetCombo->setCurrentIndex(m_ui->DBPenzintezetCombo->findData(id));
    m_settingPlace = false;
}

void TKonyvelesRogzitForm::loadPartners()
{
    const QString t = m_doc.fej.tipus;
    // The partner list follows the type: K loads V, B loads S, and E passes an empty filter. It
    // reads m_doc, not the box, so fej.tipus must be current before the call.
    m_partner->load(database(Database::Company), t == u"K"_s ? u"V"_s : t == u"B"_s ? u"S"_s : QString());
}

void TKonyvelesRogzitForm::loadEvents()
{
    QSqlQuery q(database(Database::Company));
    postings::EsemenyListaBetoltes(q, QDate::currentDate());
    m_events->clear();
    while (q.next()) {
        m_events->appendRow(new QStandardItem(q.value(0).toString()));
    }
}

void TKonyvelesRogzitForm::BizonylatAdatokBetoltese()
{
    m_loading = true;
    m_iktatoszam = 0;
    m_napiEgyenleg = Money();
    const postings::LoadRequest request{ModositandoID, BetoltendoID, RogzitesMod};
    postings::LoadResult r;
    const bool ok = dbWork([&] {
        loadMoneyPlaces();
        loadEvents();
        r = postings::BizonylatAdatokBetoltese(
            database(Database::Company), request, m_defaults, session().UtolsoKonyvelesDatum, QDate::currentDate());
        // The document has to be in m_doc before loadPartners, which filters by its type.
        m_doc = r.doc;
        loadPartners();
    });
    // The deleted-posting warning is given only when the read itself succeeded; in both cases the
    // dialog closes with m_loaded false.
    if (!ok || r.torolt) {
        m_loading = false;
        if (ok) {
            platform::messages().warning(postings::TetelTorolveUzenet);
        }
        m_loaded = false;
        closeAtOnce();
        return;
    }
    BetoltendoID = r.BetoltendoID;
    m_iktatoszam = r.iktatoszam;
    m_napiEgyenleg = r.napiEgyenleg;
    setWindowTitle(r.caption);
    showDocument();
    m_loading = false;
    m_lines->TeteladatokFrissitese(m_doc.tetelek.isEmpty() ? -1 : 0);
    m_ui->LabelEgyenleg->setText(r.egyenlegFelirat);
    m_loaded = true;
    // Arms the pairing message again for this load; eventFilter disarms it at first use.
    m_parositasUzenet = true;
    if (!r.figyelmeztetes.isEmpty()) {
        platform::messages().warning(r.figyelmeztetes);
    }
    focus(r.focus);
}

void TKonyvelesRogzitForm::showDocument()
{
    // The earlier value is put back at the end instead of false. During a load this method runs
    // with the flag already set, and clearing it here would wake the handlers too early.
    const bool loading = m_loading;
    m_loading = true;
    const postings::KonyvelesFej& f = m_doc.fej;
    m_ui->DBDatum->setDate(f.datum);
    m_ui->DBAFAesed->setDate(f.afaesed);
    m_ui->DBFordafaesed->setDate(f.fordafaesed);
    m_ui->DBFordafaesed->setVisible(m_doc.fordAfaEsedLathato);
    m_ui->LabelFordafaesed->setVisible(m_doc.fordAfaEsedLathato);
    m_ui->DBSzamlaszam->setText(f.bizonylatszam);
    m_ui->KiirUgyfelnev->setText(m_doc.ugyfelnev);
    m_ui->EditMegnevezes->setText(f.megnevezes);
    m_ui->DBMegjegyzes->setText(f.megjegyzes);
    setMoneyPlace(f.penzintezetid);
    m_ui->TipusCombo->setCurrentIndex(f.tipus == u"K"_s ? 1 : f.tipus == u"B"_s ? 2 : 0);
    m_ui->BevetelKiadasCombo->setCurrentIndex(f.bvagyk == u"K"_s ? 1 : 0);
    m_ui->KontrollBrutto->setDecimalText(m_doc.kontrollBrutto.toDecimalText());
    m_ui->IdKijelzes->setText(m_iktatoszam > 0 ? QString::number(m_iktatoszam) : QString());
    m_loading = loading;
    SzamlaParositasEsemenyei();
    BevetelKiadasValtasEngedelyezesONOFF();
}

// What the user typed that the exit rules have not taken yet.
void TKonyvelesRogzitForm::readHeader()
{
    postings::KonyvelesFej& f = m_doc.fej;
    f.datum = m_ui->DBDatum->date();
    f.afaesed = m_ui->DBAFAesed->date();
    f.fordafaesed = m_ui->DBFordafaesed->date();
    f.bizonylatszam = m_ui->DBSzamlaszam->text();
    f.megnevezes = m_ui->EditMegnevezes->text();
    // An empty note becomes a null string rather than an empty one, so code that tells the two
    // apart sees that there is no note.
    f.megjegyzes = m_ui->DBMegjegyzes->text().isEmpty() ? QString() : m_ui->DBMegjegyzes->text();
    f.penzintezetid = m_ui->DBPenzintezetCombo->currentData().toInt();
    f.tipus = tipus();
    f.bvagyk = irany();
    m_doc.kontrollBrutto = Money::fromDecimalText(m_ui->KontrollBrutto->decimalText());
    // A name typed but not yet taken over differs from the buffer's. The partner rule runs now, so
    // that the caller works with the partner the box shows.
    if (m_ui->KiirUgyfelnev->text() != m_doc.ugyfelnev) {
        UgyfelOnExitFigyelo();
    }
}

void TKonyvelesRogzitForm::UgyfelOnExitFigyelo()
{
    m_partner->UgyfelOnExitFigyelo(m_doc.fej.ugyfelid, m_doc.ugyfelnev);
}

void TKonyvelesRogzitForm::UgyfelAdatokBeallitasa(int id)
{
    // On failure the box keeps its text. A real partner moves the entry on to the event name,
    // while id 0 leaves the focus where it is.
    if (!dbWork([&] { postings::UgyfelAdatokBeallitasa(database(Database::Company), m_doc, id); })) {
        return;
    }
    m_ui->KiirUgyfelnev->setText(m_doc.ugyfelnev);
    if (id > 0) {
        m_ui->EditMegnevezes->setFocus();
    }
}

// A date or partner box with the focus hands it over, so that its exit rule runs first.
void TKonyvelesRogzitForm::leaveFocusedField()
{
    // A shortcut such as F4 or F6 starts its action without moving the focus. Passing the focus to
    // the save button makes the date and gross boxes fire their leave signals; the partner box
    // keeps the focus, and its rule is called directly.
    QWidget* w = focusWidget();
    if (w == m_ui->DBDatum || w == m_ui->DBAFAesed || w == m_ui->DBFordafaesed || w == m_ui->KontrollBrutto) {
        saveButton()->setFocus();
    } else if (w == m_ui->KiirUgyfelnev) {
        UgyfelOnExitFigyelo();
    }
}

void TKonyvelesRogzitForm::TipusValtozas(bool refreshReverseCharge)
{
    static const QStringList hints{u"Lista frissítése (Minden partner)"_s,
                                   u"Lista frissítése (Általános és Vevő típusú partnerek)"_s,
                                   u"Lista frissítése (Általános és Szállító típusú partnerek)"_s};
    m_ui->KiirUgyfelnev->setToolTip(hints.value(m_ui->TipusCombo->currentIndex()));
    dbWork([&] {
        loadPartners();
        // A posting without a money place takes the one the box shows, so the buffer and the
        // screen agree.
        if (m_doc.fej.penzintezetid == 0) {
            m_doc.fej.penzintezetid = m_ui->DBPenzintezetCombo->currentData().toInt();
        }
        if (refreshReverseCharge) {
            postings::FordAfaEsedOnOff(database(Database::Company), m_doc);
        }
    });
    // Read only after the database work, since FordAfaEsedOnOff may have changed the flag.
    m_ui->DBFordafaesed->setVisible(m_doc.fordAfaEsedLathato);
    m_ui->LabelFordafaesed->setVisible(m_doc.fordAfaEsedLathato);
    SzamlaParositasEsemenyei();
}

void TKonyvelesRogzitForm::SzamlaParositasEsemenyei()
{
    const postings::PairingState s = postings::SzamlaParositasEsemenyei(m_doc);
    ActSzamlaParositas->setText(s.buttonCaption);
    ActSzamlaParositas->setShortcut(s.f6Shortcut ? QKeySequence(Qt::Key_F6) : QKeySequence());
    ActSzamlaParositas->setVisible(s.buttonVisible);
    // Unpairing needs no invoice browser, so a paired posting always has the action enabled.
    // Pairing needs both a visible button and a registered szamlaTallozo.
    ActSzamlaParositas->setEnabled(s.paired || (s.buttonVisible && launchers::szamlaTallozo()));
    ActAutoKitoltes->setVisible(s.autoFillEnabled);
    ActAutoKitoltes->setEnabled(s.autoFillEnabled);
    ActAutoKitoltesOsszegNelkul->setEnabled(s.autoFillEnabled);
    m_ui->TipusCombo->setEnabled(s.typeBoxEnabled);
}

void TKonyvelesRogzitForm::BevetelKiadasValtasEngedelyezesONOFF()
{
    m_ui->BevetelKiadasCombo->setEnabled(postings::BevetelKiadasValtasEngedelyezesONOFF(m_doc));
}

void TKonyvelesRogzitForm::CalcOsszesen()
{
    // Skipped during a load, when buffer and boxes may not match yet; the grid refresh after the
    // load brings the totals.
    if (m_loading) {
        return;
    }
    const postings::Totals t = postings::CalcOsszesen(m_doc);
    m_ui->LabelNetto->setText(t.nettoSzoveg);
    m_ui->LabelAfa->setText(t.afaSzoveg);
    m_ui->LabelOsszesen->setText(t.osszesenSzoveg);
    m_ui->LabelMennyiseg->setText(t.mennyisegSzoveg);
    m_ui->LabelMennyiseg->setVisible(m_vtszKapcsolo);
}

void TKonyvelesRogzitForm::EgyenlegKijelzes(bool keepBalance)
{
    // The boxes are read first, so the label reflects what is on screen. keepBalance is true after
    // a change of amount or direction and false after a change of date or money place, which
    // select another balance to start from. On failure the old label stays.
    readHeader();
    QString label;
    if (dbWork([&] {
            label = postings::EgyenlegKijelzes(
                database(Database::Company), m_doc, ModositandoID, keepBalance, m_napiEgyenleg);
        })) {
        m_ui->LabelEgyenleg->setText(label);
    }
}

bool TKonyvelesRogzitForm::linesLocked()
{
    // A true answer means the lines must not be changed. Asking is not silent: the warning is
    // shown from here.
    if (m_doc.fej.szamlaid > 0) {
        platform::messages().warning(parositvaUzenet);
        return true;
    }
    return false;
}

EntryLineGrid::DialogSettings TKonyvelesRogzitForm::lineDialogSettings()
{
    // maradekBrutto depends on the control gross, so the box is read first. The third value is
    // true only for a paired posting with more than one line. The year is that of the VAT date, or
    // of the posting date when there is none: a December posting with a VAT date in January gives
    // the new year.
    readHeader();
    return {irany(),
            postings::maradekBrutto(m_doc),
            m_doc.fej.szamlaid > 0 && m_doc.tetelek.size() > 1,
            (m_doc.fej.afaesed.isValid() ? m_doc.fej.afaesed : m_doc.fej.datum).year()};
}

void TKonyvelesRogzitForm::linesShown()
{
    CalcOsszesen();
    BevetelKiadasValtasEngedelyezesONOFF();
}

void TKonyvelesRogzitForm::linesChanged()
{
    // Changed lines can alter whether the reverse charge date is needed, which TipusValtozas(true)
    // works out again.
    TipusValtozas(true);
}

bool TKonyvelesRogzitForm::linesMatchControlGross()
{
    return postings::osszegEgyezik(m_doc);
}

void TKonyvelesRogzitForm::ujPartner()
{
    // The typed name is settled first, so that create gets the partner id belonging to the text in
    // the box.
    UgyfelOnExitFigyelo();
    launchers::PartnerSzerkMezok m;
    m.HivoForm = formName;
    const QString t = tipus();
    m.konyvelesPartnerTipus = t == u"K"_s ? u"V"_s : t == u"B"_s ? u"S"_s : QString();
    if (const int id = m_partner->create(m, m_doc.fej.ugyfelid); id > 0) {
        UgyfelAdatokBeallitasa(id);
    }
}

void TKonyvelesRogzitForm::partnerKereses()
{
    UgyfelOnExitFigyelo();
    launchers::PartnerValasztoMezok m;
    m.HivoForm = formName;
    // A settlement offers the partners of its invoice's side besides the general ones.
    const QString t = tipus();
    // E sets both flags, K only vevo and B only szallito.
    m.szallito = t != u"K"_s;
    m.vevo = t != u"B"_s;
    if (const int id = m_partner->pick(m, m_doc.fej.ugyfelid); id > 0) {
        UgyfelAdatokBeallitasa(id);
    }
}

void TKonyvelesRogzitForm::AutoKitoltes(bool withAmounts)
{
    leaveFocusedField();
    readHeader();
    postings::AutoFillResult r;
    if (!dbWork([&] { r = postings::AutoKitoltes(database(Database::Company), m_doc, withAmounts); })) {
        return;
    }
    // On a warning the boxes and the grid are not redrawn. The focus is set before the message, so
    // it is on the right field when the message closes.
    if (!r.figyelmeztetes.isEmpty()) {
        focus(r.focus);
        platform::messages().warning(r.figyelmeztetes);
        return;
    }
    showDocument();
    m_lines->TeteladatokFrissitese(0);
    EgyenlegKijelzes(false);
    // When the rule names no field, entry goes on at the control gross.
    focus(r.focus == postings::EntryFocus::None ? postings::EntryFocus::ControlGross : r.focus);
}

void TKonyvelesRogzitForm::focus(postings::EntryFocus field)
{
    switch (field) {
    case postings::EntryFocus::Date:
        m_ui->DBDatum->setFocus();
        break;
    case postings::EntryFocus::EventName:
        m_ui->EditMegnevezes->setFocus();
        break;
    case postings::EntryFocus::ControlGross:
        m_ui->KontrollBrutto->setFocus();
        break;
    case postings::EntryFocus::None:
        break;
    }
}

void TKonyvelesRogzitForm::focus(postings::KonyvelesField field)
{
    using F = postings::KonyvelesField;
    QWidget* w = nullptr;
    switch (field) {
    case F::None:
        return;
    case F::Mentes:
        w = saveButton();
        break;
    case F::Datum:
        w = m_ui->DBDatum;
        break;
    case F::AfaEsed:
        w = m_ui->DBAFAesed;
        break;
    case F::FordAfaEsed:
        w = m_ui->DBFordafaesed;
        break;
    case F::Bizonylatszam:
        w = m_ui->DBSzamlaszam;
        break;
    case F::Ugyfel:
        w = m_ui->KiirUgyfelnev;
        break;
    case F::Esemeny:
        w = m_ui->EditMegnevezes;
        break;
    case F::Tetelek:
        w = m_ui->TetelGrid;
        break;
    case F::KontrollBrutto:
        w = m_ui->KontrollBrutto;
        break;
    case F::Penzintezet:
        w = m_ui->DBPenzintezetCombo;
        break;
    }
    // A field that is not shown, such as the reverse charge date when it is not needed, cannot
    // take the focus and is passed over.
    if (w && w->isVisible()) {
        w->setFocus();
    }
}

bool TKonyvelesRogzitForm::Adatmentes()
{
    // The focused box must run its exit rule before the header is read, because that rule may
    // still change dates, lines or the partner.
    leaveFocusedField();
    readHeader();
    // The right is checked only when an existing posting is modified; a new one passes here.
    if (ModositandoID > 0 && !core::Jogosultsag(u"KONYVELES_MODOSIT"_s)) {
        return false;
    }
    postings::KonyvelesMentesKornyezet ctx;
    ctx.db = database(Database::Company);
    ctx.ModositandoID = ModositandoID;
    ctx.UtolsoKonyvelesDatum = session().UtolsoKonyvelesDatum;
    ctx.FolyamatosRogzites = FolyamatosRogzites;
    ctx.penzintezetTipus = m_ui->DBPenzintezetCombo->currentData(Qt::UserRole + 1).toString();
    // The previewed number goes along only for a new posting; a modified one sends 0.
    ctx.elozetesIktatoszam = ModositandoID == 0 ? m_iktatoszam : 0;
    std::optional<postings::KonyvelesFailure> failure;
    postings::KonyvelesMentesEredmeny r;
    // The preparation and the final save run in one dbWork, and the save starts only if the
    // preparation found no failure. Either failure lands in the same variable and is handled once
    // below.
    if (!dbWork([&] {
            failure = postings::AdatmentesElokeszitese(m_doc, ctx);
            if (!failure) {
                r = postings::VeglegesMentes(m_doc, ctx);
                failure = r.failure;
            }
        })) {
        return false;
    }
    // The first pass completes dates and texts; the boxes show what it made of them.
    showDocument();
    if (!accepted(failure, [this](postings::KonyvelesField f) { focus(f); })) {
        return false;
    }
    // The session takes the date only after a successful save. It comes before
    // carryDefaultsAfterSave, which is given the session's date for the next posting.
    session().UtolsoKonyvelesDatum = ctx.UtolsoKonyvelesDatum;
    postings::carryDefaultsAfterSave(m_doc.fej, ModositandoID, m_defaults, session().UtolsoKonyvelesDatum);
    postings::MentesUtaniUzenetek(ctx, r.id);
    // A next posting of continuous entry is a new empty one.
    RogzitesMod.clear();
    return afterSave(r.id);
}

bool TKonyvelesRogzitForm::eventFilter(QObject* watched, QEvent* event)
{
    // The grid has first claim on the event; the rest applies only to what it did not handle.
    if (m_lines->gridEvent(watched, event)) {
        return true;
    }
    if (watched == m_ui->DBAFAesed && event->type() == QEvent::FocusIn && !m_loading && m_parositasUzenet
        && tipus() != u"E"_s && m_doc.fej.szamlaid == 0 && m_ui->DBSzamlaszam->text().trimmed().isEmpty()
        && launchers::szamlaTallozo() && !openWindow(u"SzamlanyilvForm"_s) && !openWindow(u"SzamlaSzuresForm"_s)) {
        // Once per load: a settlement without voucher number is best started from its invoice.
        m_parositasUzenet = false;
        // The zero timer lets the focus change finish before a modal window opens. The flag is
        // already down by then, so the focus coming back to the VAT date does not start the search
        // again.
        QTimer::singleShot(0, this, &TKonyvelesRogzitForm::szamlaParositasUzenet);
    }
    return EntryDialog::eventFilter(watched, event);
}

void TKonyvelesRogzitForm::szamlaKereses()
{
    leaveFocusedField();
    readHeader();
    const QString t = tipus();
    // Tested again here because the call can also come from the timer, not only from the action.
    if (m_doc.fej.szamlaid > 0 || t == u"E"_s || !launchers::szamlaTallozo()) {
        return;
    }
    m_ui->BtnSzamlaKereses->setFocus();
    const int id = launchers::szamlaTallozo()(this, {t, m_doc.fej.bizonylatszam, m_ui->KiirUgyfelnev->text(), 0});
    if (id <= 0) {
        return;
    }
    // Stays false both when the database work fails and when the chosen invoice has no row; in
    // either case the boxes are left as they were.
    bool paired = false;
    if (!dbWork([&] {
            const QSqlDatabase db = database(Database::Company);
            if (const auto row = postings::loadInvoiceRow(db, id)) {
                postings::SzamlaAdatokBetoltese(db, m_doc, *row);
                paired = true;
            }
        })
        || !paired) {
        return;
    }
    // The invoice has rewritten the buffer, so the boxes and the grid are filled first. Then come
    // the partner list and reverse charge for the type, and last the balance, which reads the
    // boxes back.
    showDocument();
    m_lines->TeteladatokFrissitese(0);
    TipusValtozas(true);
    EgyenlegKijelzes(false);
    m_ui->KontrollBrutto->setFocus();
}

void TKonyvelesRogzitForm::szamlaParositasUzenet()
{
    const QString key = u"Kiegyenlítés számla párosítás üzenet"_s;
    // The setting counts as 1 when absent and is set to 0 before the message appears, so the
    // explanation comes only once. The invoice search below opens either way.
    if (common::RegBeallitasOlvas(true, u"Beállítások"_s, key, u"1"_s) == u"1"_s) {
        common::RegBeallitasIr(true, u"Beállítások"_s, key, u"0"_s);
        platform::messages().information(u"A most megjelenő ablakban válassza ki a kiegyenlítéshez tartozó "
                                         "számlát!\n(Ez az információs üzenet legközelebb már nem fog megjelenni!)"_s);
    }
    szamlaKereses();
}

int KonyvelesRogzitMeghiv(int id, int source, const QString& mode, const QString& caller)
{
    if (!windowMayOpen(formName)) {
        return 0;
    }
    TKonyvelesRogzitForm form(QApplication::activeWindow());
    form.ModositandoID = id;
    // A modified posting loads itself, otherwise the source is loaded: id 57 gives 57 in both
    // fields, while id 0 with source 57 gives a new posting filled from 57. With both 0 there is
    // nothing to copy.
    form.BetoltendoID = id != 0 ? id : source;
    form.RogzitesMod = mode;
    // Continuous entry is on only when the main window is the caller.
    form.FolyamatosRogzites = caller == u"MainForm"_s;
    // 0 means that nothing was saved, just as when windowMayOpen refuses the window.
    return form.exec() == QDialog::Accepted ? form.MentettID : 0;
}

void registerKonyvelesRogzit()
{
    // Other subsystems open this dialog through the launcher, so this must run before they ask for
    // it.
    launchers::setKonyvelesRogzit(&KonyvelesRogzitMeghiv);
}
