#include "konyvelesrogzit.h"

#include "browse.h"
#include "common/amounts.h"
#include "common/lookups.h"
#include "common/settings.h"
#include "connections.h"
#include "konyvelestetel.h"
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
#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

const QString formName = u"KonyvelesRogzitForm"_s;
const QString gridKey = u"Konyveles_rogzites_tetelek"_s;
const QString torlesKerdes = u"Biztos benne, hogy törölni szeretné ezt a sort?"_s;
const QString kilepesKerdes = u"Biztos benne, hogy nem menti el az adatokat?"_s;
const QString parositvaUzenet = u"Ez a funkció nem használható, mert a tételt már hozzárendelte egy számlához és\n"
                                "a kiegyenlítés kontírozása meg kell egyezzen a számla kontírozásával!"_s;

// The grid's columns; the first, hidden, is the line's place in the buffer (from 1), which
// marks the row last worked on even before the line has an ID.
QList<BrowseColumn> lineColumns(bool vtsz)
{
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

QHash<int, QString> names(const QSqlDatabase& db, const QString& sql)
{
    QHash<int, QString> r;
    QSqlQuery q(db);
    q.prepare(sql);
    db::execOrThrow(q);
    while (q.next()) {
        r.insert(q.value(0).toInt(), q.value(1).toString());
    }
    return r;
}

QString forint(Money m)
{
    return common::OsszegFormazas(0, m) + u" Ft"_s;
}

} // namespace

TKonyvelesRogzitForm::TKonyvelesRogzitForm(QWidget* parent)
    : EditorDialog(formName, parent, u"&Mentés"_s, Kind::Resizable)
    , m_ui(std::make_unique<Ui::TKonyvelesRogzitForm>())
{
    setWindowTitle(u"Könyvelés"_s);
    m_ui->setupUi(body());
    setHelpTopic(u"konyveles.htm"_s);
    setMinimumWidth(776 * logicalDpiX() / 96);

    auto action = [this](const QString& name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        addAction(a);
        return a;
    };
    ActUjPartner = action(u"ActUjPartner"_s, u"Új partner felvitele [F2]"_s, Qt::Key_F2);
    ActPartnerKereses = action(u"ActPartnerKereses"_s, u"Keresés [F3]"_s, Qt::Key_F3);
    ActUjTetel = action(u"ActUjTetel"_s, u"Új tétel"_s, Qt::Key_Insert);
    ActModositas = action(u"ActModositas"_s, u"Módosítás"_s, {});
    ActMasolas = action(u"ActMasolas"_s, u"Másolás"_s, QKeySequence(Qt::CTRL | Qt::Key_Insert));
    ActTorles = action(u"ActTorles"_s, u"Törlés"_s, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    ActAutoKitoltes = action(u"ActAutoKitoltes"_s, u"Kitöltés az utolsó ilyen esemény alapján [F4]"_s, Qt::Key_F4);
    ActAutoKitoltesOsszegNelkul = action(u"ActAutoKitoltesOsszegNelkul"_s,
                                         u"Kitöltés az utolsó ilyen esemény alapján, összegek nélkül"_s,
                                         QKeySequence(Qt::CTRL | Qt::Key_F4));
    ActSzamlaParositas = action(u"ActSzamlaParositas"_s, u"Számla keresése [F6]"_s, Qt::Key_F6);
    // The partner register picks when its subsystem registered it.
    ActPartnerKereses->setEnabled(static_cast<bool>(launchers::partnerValaszto()));
    if (session().EnterNavigacio) {
        ActModositas->setProperty("keyHint", u"[ Enter ]"_s);
    } else {
        ActModositas->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
        ActModositas->setProperty("keyHint", u"[ Alt+D ]"_s);
    }
    ActUjTetel->setProperty("keyHint", u"[ Ins ]"_s);
    ActMasolas->setProperty("keyHint", u"[ Ctrl+Ins ]"_s);
    ActTorles->setProperty("keyHint", u"[ Ctrl+Del ]"_s);

    // The line buttons stand left of the save.
    QToolButton* first = addPanelButton(ActUjTetel);
    addPanelButton(ActModositas);
    addPanelButton(ActMasolas);
    addPanelButton(ActTorles);
    if (auto* panel = first->parentWidget(); panel && panel->layout()) {
        auto* l = qobject_cast<QBoxLayout*>(panel->layout());
        for (int i = 0; l && i < 4; ++i) {
            QLayoutItem* item = l->takeAt(l->count() - 1);
            l->insertItem(0, item);
        }
    }
    m_ui->BtnUjPartner->setDefaultAction(ActUjPartner);
    m_ui->BtnPartnerKereses->setDefaultAction(ActPartnerKereses);
    m_ui->BtnAutoKitoltes->setDefaultAction(ActAutoKitoltes);
    m_ui->BtnSzamlaKereses->setDefaultAction(ActSzamlaParositas);
    if (session().EnterNavigacio) {
        for (QToolButton* b :
             {m_ui->BtnUjPartner, m_ui->BtnPartnerKereses, m_ui->BtnAutoKitoltes, m_ui->BtnSzamlaKereses}) {
            b->setFocusPolicy(Qt::NoFocus);
        }
    }

    m_ui->TipusCombo->addItems(
        {u"Egyéb tétel könyvelése"_s, u"Kimenő számla kiegyenlítése"_s, u"Bejövő számla kiegyenlítése"_s});
    m_ui->BevetelKiadasCombo->addItems({u"Bevétel:"_s, u"Kiadás:"_s});
    m_ui->KontrollBrutto->setDecimals(0);
    m_ui->DBFordafaesed->hide();
    m_ui->LabelFordafaesed->hide();

    m_partners = new QStandardItemModel(this);
    m_events = new QStandardItemModel(this);
    m_ui->KiirUgyfelnev->setLookupModel(m_partners, 1, 0);
    m_ui->EditMegnevezes->setLookupModel(m_events, 0, 0);
    const auto mode = platform::LookupEdit::searchModeFromSetting(
        platform::Settings::read(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"AUTO+POPUP"_s));
    m_ui->KiirUgyfelnev->setSearchMode(mode);
    m_ui->EditMegnevezes->setSearchMode(mode);

    m_lines = new BrowseModel(lineColumns(false), this);
    m_ui->TetelGrid->setModel(m_lines);
    m_ui->TetelGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->TetelGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui->TetelGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->TetelGrid->setSortingEnabled(false);
    m_ui->TetelGrid->installEventFilter(this);
    RacsOszlopokFigyelese(m_ui->TetelGrid, gridKey, [this] { return !m_loading; });
    connect(m_ui->TetelGrid, &QAbstractItemView::doubleClicked, ActModositas, &QAction::trigger);

    connect(ActUjTetel, &QAction::triggered, this, [this] {
        leaveFocusedField();
        if (!nincsSzamlaHozzarendeles()) {
            TetelMeghivas(true, false);
        }
    });
    connect(ActMasolas, &QAction::triggered, this, [this] {
        leaveFocusedField();
        if (currentLine() >= 0 && !nincsSzamlaHozzarendeles()) {
            TetelMeghivas(true, true);
        }
    });
    connect(ActModositas, &QAction::triggered, this, [this] {
        leaveFocusedField();
        TetelMeghivas(currentLine() < 0, false);
    });
    connect(ActTorles, &QAction::triggered, this, [this] {
        leaveFocusedField();
        if (!nincsSzamlaHozzarendeles()) {
            tetelTorles();
        }
    });
    connect(ActUjPartner, &QAction::triggered, this, &TKonyvelesRogzitForm::ujPartner);
    connect(ActPartnerKereses, &QAction::triggered, this, &TKonyvelesRogzitForm::partnerKereses);
    connect(ActAutoKitoltes, &QAction::triggered, this, [this] { AutoKitoltes(true); });
    connect(ActAutoKitoltesOsszegNelkul, &QAction::triggered, this, [this] { AutoKitoltes(false); });
    connect(ActSzamlaParositas, &QAction::triggered, this, [this] {
        if (m_doc.fej.szamlaid > 0) {
            postings::unpairInvoice(m_doc);
            SzamlaParositasEsemenyei();
        } else {
            szamlaKereses();
        }
    });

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
    connect(m_ui->DBAFAesed, &platform::DateEdit::leftChangedOrEmpty, this, [this] {
        m_doc.fej.datum = m_ui->DBDatum->date();
        m_doc.fej.afaesed = m_ui->DBAFAesed->date();
        if (postings::DatumOnExitFigyelo(
                m_doc, postings::DateField::Afaesed, m_ui->DBAFAesed->dateOnEntry(), QDate::currentDate())) {
            m_ui->DBAFAesed->setDate(m_doc.fej.afaesed);
            m_ui->DBFordafaesed->setDate(m_doc.fej.fordafaesed);
        }
    });
    connect(m_ui->KontrollBrutto, &platform::ForintEdit::leftChanged, this, [this] {
        const Money atEntry = Money::fromDecimalText(m_ui->KontrollBrutto->decimalTextOnEntry());
        m_doc.kontrollBrutto = Money::fromDecimalText(m_ui->KontrollBrutto->decimalText());
        bool fitted = false;
        dbWork([&] { fitted = postings::kontrollBruttoKilepes(database(Database::Company), m_doc, atEntry); });
        if (fitted) {
            TeteladatokFrissitese(currentLine());
        }
        EgyenlegKijelzes(true);
    });
    connect(m_ui->KiirUgyfelnev, &platform::LookupEdit::picked, this, [this](int id) {
        if (!m_loading) {
            UgyfelAdatokBeallitasa(id);
        }
    });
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
    m_ui->DBAFAesed->installEventFilter(this);
}

TKonyvelesRogzitForm::~TKonyvelesRogzitForm() = default;

void TKonyvelesRogzitForm::FormShow()
{
    MentettID = 0;
    if (!dbWork([&] {
            m_defaults = postings::initialDefaults(database(Database::Company));
            m_vtszKapcsolo =
                common::CegBeallitasOlvas(database(Database::Company), postings::VtszAdatokRogzitese, u"0"_s) == u"1"_s;
        })) {
        closeAtOnce();
        return;
    }
    m_loading = true;
    m_lines->deleteLater();
    m_lines = new BrowseModel(lineColumns(m_vtszKapcsolo), this);
    m_ui->TetelGrid->setModel(m_lines);
    const auto& cols = m_lines->columns();
    for (int c = 0; c < cols.size(); ++c) {
        m_ui->TetelGrid->setColumnHidden(c, !cols[c].visible);
        m_ui->TetelGrid->horizontalHeader()->resizeSection(c,
                                                           defaultColumnWidth(m_ui->TetelGrid, c, cols[c].widthChars));
    }
    RacsOszlopokBetoltese(m_ui->TetelGrid, gridKey);
    m_loading = false;
    BizonylatAdatokBetoltese();
}

QString TKonyvelesRogzitForm::tipus() const
{
    static const QStringList types{u"E"_s, u"K"_s, u"B"_s};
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
    m_settingPlace = true;
    m_ui->DBPenzintezetCombo->clear();
    while (q.next()) {
        m_ui->DBPenzintezetCombo->addItem(q.value(1).toString(), q.value(0).toInt());
        m_ui->DBPenzintezetCombo->setItemData(
            m_ui->DBPenzintezetCombo->count() - 1, q.value(2).toString(), Qt::UserRole + 1);
    }
    m_settingPlace = false;
}

void TKonyvelesRogzitForm::setMoneyPlace(int id)
{
    m_settingPlace = true;
    m_ui->DBPenzintezetCombo->setCurrentIndex(m_ui->DBPenzintezetCombo->findData(id));
    m_settingPlace = false;
}

void TKonyvelesRogzitForm::loadPartners()
{
    const QString t = m_doc.fej.tipus;
    const QString kind = t == u"K"_s ? u"V"_s : t == u"B"_s ? u"S"_s : QString();
    QSqlQuery q(database(Database::Company));
    QString sql = u"select id, szlanev, (szlairsz || ' ' || szlavaros || ' ' || szlacim) as calccim from ugyfel "
                  "where rejtett is null "_s;
    if (!kind.isEmpty()) {
        sql += u"and (tipus = ? or tipus is null) "_s;
    }
    q.prepare(sql + u"order by szlanev"_s);
    if (!kind.isEmpty()) {
        q.addBindValue(kind);
    }
    db::execOrThrow(q);
    m_partners->clear();
    m_partners->setColumnCount(3);
    while (q.next()) {
        auto* id = new QStandardItem;
        id->setData(q.value(0).toInt(), Qt::DisplayRole);
        m_partners->appendRow({id, new QStandardItem(q.value(1).toString()), new QStandardItem(q.value(2).toString())});
    }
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
        m_doc = r.doc;
        loadPartners();
    });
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
    TeteladatokFrissitese(m_doc.tetelek.isEmpty() ? -1 : 0);
    m_ui->LabelEgyenleg->setText(r.egyenlegFelirat);
    m_loaded = true;
    m_parositasUzenet = true;
    if (!r.figyelmeztetes.isEmpty()) {
        platform::messages().warning(r.figyelmeztetes);
    }
    focus(r.focus);
}

void TKonyvelesRogzitForm::showDocument()
{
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
    f.megjegyzes = m_ui->DBMegjegyzes->text().isEmpty() ? QString() : m_ui->DBMegjegyzes->text();
    f.penzintezetid = m_ui->DBPenzintezetCombo->currentData().toInt();
    f.tipus = tipus();
    f.bvagyk = irany();
    m_doc.kontrollBrutto = Money::fromDecimalText(m_ui->KontrollBrutto->decimalText());
    if (m_ui->KiirUgyfelnev->text() != m_doc.ugyfelnev) {
        UgyfelOnExitFigyelo();
    }
}

void TKonyvelesRogzitForm::UgyfelOnExitFigyelo()
{
    const QString text = m_ui->KiirUgyfelnev->text().trimmed();
    if (text != m_ui->KiirUgyfelnev->text()) {
        m_ui->KiirUgyfelnev->setText(text);
    }
    if (m_doc.fej.ugyfelid > 0 && text == m_doc.ugyfelnev) {
        return;
    }
    const int id = m_ui->KiirUgyfelnev->idOfText(text);
    if (id > 0) {
        m_doc.fej.ugyfelid = id;
        m_doc.ugyfelnev = text;
    } else {
        m_doc.fej.ugyfelid = 0;
        m_doc.ugyfelnev = text;
    }
}

void TKonyvelesRogzitForm::UgyfelAdatokBeallitasa(int id)
{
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
        if (m_doc.fej.penzintezetid == 0) {
            m_doc.fej.penzintezetid = m_ui->DBPenzintezetCombo->currentData().toInt();
        }
        if (refreshReverseCharge) {
            postings::FordAfaEsedOnOff(database(Database::Company), m_doc);
        }
    });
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
    readHeader();
    QString label;
    if (dbWork([&] {
            label = postings::EgyenlegKijelzes(
                database(Database::Company), m_doc, ModositandoID, keepBalance, m_napiEgyenleg);
        })) {
        m_ui->LabelEgyenleg->setText(label);
    }
}

void TKonyvelesRogzitForm::TeteladatokFrissitese(int keepRow)
{
    QList<QVariantList> rows;
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        const auto jogcimek = names(db, u"select id, megnevezes from jogcimek"_s);
        const auto oszlopok = names(db, u"select id, megnevezes from oszlopok"_s);
        const auto afak = names(db, u"select id, rovidnev from afakulcs"_s);
        const auto csoportok = names(db, u"select id, megnevezes from csoportok"_s);
        for (int i = 0; i < m_doc.tetelek.size(); ++i) {
            const postings::PostingLine& l = m_doc.tetelek[i];
            rows.append({i + 1,
                         jogcimek.value(l.jogcimkod),
                         oszlopok.value(l.oszlopid),
                         afak.value(l.afakod),
                         forint(l.netto),
                         forint(l.afa),
                         forint(l.brutto),
                         l.megjegyzes,
                         csoportok.value(l.csoport1),
                         l.vtsz,
                         l.mennyiseg ? common::OsszegFormazas(6, *l.mennyiseg) : QString(),
                         l.vtsz.isEmpty() ? QString() : common::VtszMertekegyseg(l.vtsz)});
        }
    });
    m_lines->setRows(rows);
    const int row = qBound(-1, keepRow, int(rows.size()) - 1);
    m_lines->setMarkedId(row + 1);
    if (row >= 0) {
        m_ui->TetelGrid->setCurrentIndex(m_lines->index(row, 1));
    }
    CalcOsszesen();
    BevetelKiadasValtasEngedelyezesONOFF();
}

int TKonyvelesRogzitForm::currentLine() const
{
    const QModelIndex i = m_ui->TetelGrid->currentIndex();
    return i.isValid() && i.row() < m_doc.tetelek.size() ? i.row() : -1;
}

bool TKonyvelesRogzitForm::nincsSzamlaHozzarendeles()
{
    if (m_doc.fej.szamlaid > 0) {
        platform::messages().warning(parositvaUzenet);
        return true;
    }
    return false;
}

void TKonyvelesRogzitForm::TetelMeghivas(bool newLine, bool copy)
{
    readHeader();
    int row = currentLine();
    bool ok = false;
    // A new line that leaves a remainder of the control gross is followed by a further new
    // line offering that remainder, until it is used up or the user stops with Esc.
    for (bool again = true; again;) {
        ok = tetelDialogus(row, newLine, copy);
        TeteladatokFrissitese(row);
        again = ok && newLine && !copy && postings::maradekBrutto(m_doc).units() / 100 != 0;
    }
    TipusValtozas(true);
    if (ok && postings::osszegEgyezik(m_doc)) {
        saveButton()->setFocus();
    } else {
        m_ui->TetelGrid->setFocus();
    }
}

bool TKonyvelesRogzitForm::tetelDialogus(int& row, bool newLine, bool copy)
{
    TKonyvelesTetelForm d(this);
    d.UjTetel = newLine;
    d.Masolat = copy;
    if (row >= 0 && (!newLine || copy)) {
        d.Tetel = m_doc.tetelek[row];
    }
    d.Irany = irany();
    d.MaradekBrutto = postings::maradekBrutto(m_doc);
    d.NullaOsszegEngedett = m_doc.fej.szamlaid > 0 && m_doc.tetelek.size() > 1;
    d.AfaEv = (m_doc.fej.afaesed.isValid() ? m_doc.fej.afaesed : m_doc.fej.datum).year();
    if (d.exec() != QDialog::Accepted) {
        return false;
    }
    postings::PostingLine line = d.Tetel;
    if (newLine) {
        line.id = 0;
        line.fejid = 0;
        m_doc.tetelek.append(line);
        row = int(m_doc.tetelek.size()) - 1;
    } else {
        line.id = m_doc.tetelek[row].id;
        line.fejid = m_doc.tetelek[row].fejid;
        m_doc.tetelek[row] = line;
    }
    return true;
}

void TKonyvelesRogzitForm::tetelTorles()
{
    const int row = currentLine();
    if (row < 0) {
        return;
    }
    const QString title = m_lines->value(row, u"CALCJOGCIM"_s).toString();
    if (!platform::messages().yesNo(u"Törlés ("_s + title + u")"_s, torlesKerdes)) {
        return;
    }
    m_doc.tetelek.removeAt(row);
    TeteladatokFrissitese(qMin(row, int(m_doc.tetelek.size()) - 1));
    TipusValtozas(true);
}

void TKonyvelesRogzitForm::ujPartner()
{
    UgyfelOnExitFigyelo();
    const auto& editor = launchers::partnerSzerk();
    if (!editor || !core::Jogosultsag(u"PARTNER_UJ"_s)) {
        return;
    }
    launchers::PartnerSzerkMezok m;
    m.HivoForm = formName;
    const QString t = tipus();
    m.konyvelesPartnerTipus = t == u"K"_s ? u"V"_s : t == u"B"_s ? u"S"_s : QString();
    if (m_doc.fej.ugyfelid == 0) {
        m.partnerSzoveg = m_ui->KiirUgyfelnev->text();
    }
    const int id = editor(m, this);
    if (id > 0 && dbWork([&] { loadPartners(); })) {
        UgyfelAdatokBeallitasa(id);
    }
}

void TKonyvelesRogzitForm::partnerKereses()
{
    UgyfelOnExitFigyelo();
    const auto& picker = launchers::partnerValaszto();
    if (!picker) {
        return;
    }
    launchers::PartnerValasztoMezok m;
    m.HivoForm = formName;
    m.KivalasztandoID = m_doc.fej.ugyfelid;
    if (m_doc.fej.ugyfelid == 0) {
        m.KeresettNev = m_ui->KiirUgyfelnev->text();
    }
    // A settlement offers the partners of its invoice's side besides the general ones.
    const QString t = tipus();
    m.szallito = t != u"K"_s;
    m.vevo = t != u"B"_s;
    const auto chosen = picker(m, this);
    const int id = chosen ? chosen->id : 0;
    if (id > 0 && dbWork([&] { loadPartners(); })) {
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
    if (!r.figyelmeztetes.isEmpty()) {
        focus(r.focus);
        platform::messages().warning(r.figyelmeztetes);
        return;
    }
    showDocument();
    TeteladatokFrissitese(0);
    EgyenlegKijelzes(false);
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
    if (w && w->isVisible()) {
        w->setFocus();
    }
}

bool TKonyvelesRogzitForm::Adatmentes()
{
    leaveFocusedField();
    readHeader();
    if (ModositandoID > 0 && !core::Jogosultsag(u"KONYVELES_MODOSIT"_s)) {
        return false;
    }
    postings::KonyvelesMentesKornyezet ctx;
    ctx.db = database(Database::Company);
    ctx.ModositandoID = ModositandoID;
    ctx.UtolsoKonyvelesDatum = session().UtolsoKonyvelesDatum;
    ctx.FolyamatosRogzites = FolyamatosRogzites;
    ctx.penzintezetTipus = m_ui->DBPenzintezetCombo->currentData(Qt::UserRole + 1).toString();
    ctx.elozetesIktatoszam = ModositandoID == 0 ? m_iktatoszam : 0;
    std::optional<postings::KonyvelesFailure> failure;
    postings::KonyvelesMentesEredmeny r;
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
    if (failure) {
        focus(failure->field);
        if (!failure->text.isEmpty()) {
            platform::messages().warning(failure->text);
        }
        return false;
    }
    session().UtolsoKonyvelesDatum = ctx.UtolsoKonyvelesDatum;
    postings::carryDefaultsAfterSave(m_doc.fej, ModositandoID, m_defaults, session().UtolsoKonyvelesDatum);
    postings::MentesUtaniUzenetek(ctx, r.id);
    MentettID = r.id;
    if (FolyamatosRogzites && ModositandoID == 0) {
        // The next posting starts in the same window.
        BetoltendoID = 0;
        RogzitesMod.clear();
        BizonylatAdatokBetoltese();
        return false;
    }
    m_loaded = false;
    return true;
}

void TKonyvelesRogzitForm::reject()
{
    if (m_loaded && ModositandoID == 0 && !platform::messages().yesNo(u"Kérdés"_s, kilepesKerdes)) {
        return;
    }
    m_loaded = false;
    EditorDialog::reject();
}

bool TKonyvelesRogzitForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->TetelGrid) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
                const int rows = m_lines->rowCount();
                if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                    ActModositas->trigger();
                    return true;
                }
                if ((k->key() == Qt::Key_Home || k->key() == Qt::Key_End) && rows > 0) {
                    const int row = k->key() == Qt::Key_Home ? 0 : rows - 1;
                    m_ui->TetelGrid->setCurrentIndex(m_lines->index(row, m_ui->TetelGrid->currentIndex().column()));
                    return true;
                }
            }
        } else if (event->type() == QEvent::FocusIn && m_lines->rowCount() == 0 && !m_loading
                   && static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) {
            // Tabbing into the empty grid starts the first line, once the focus change is over.
            QTimer::singleShot(0, this, [this] {
                QWidget* modal = QApplication::activeModalWidget();
                if (m_lines->rowCount() == 0 && m_ui->TetelGrid->hasFocus() && (!modal || modal == this)) {
                    ActUjTetel->trigger();
                }
            });
        }
    } else if (watched == m_ui->DBAFAesed && event->type() == QEvent::FocusIn && !m_loading && m_parositasUzenet
               && tipus() != u"E"_s && m_doc.fej.szamlaid == 0 && m_ui->DBSzamlaszam->text().trimmed().isEmpty()
               && launchers::szamlaTallozo() && !openWindow(u"SzamlanyilvForm"_s)
               && !openWindow(u"SzamlaSzuresForm"_s)) {
        // Once per load: a settlement without voucher number is best started from its invoice.
        m_parositasUzenet = false;
        QTimer::singleShot(0, this, &TKonyvelesRogzitForm::szamlaParositasUzenet);
    }
    return EditorDialog::eventFilter(watched, event);
}

void TKonyvelesRogzitForm::szamlaKereses()
{
    leaveFocusedField();
    readHeader();
    const QString t = tipus();
    if (m_doc.fej.szamlaid > 0 || t == u"E"_s || !launchers::szamlaTallozo()) {
        return;
    }
    m_ui->BtnSzamlaKereses->setFocus();
    const int id = launchers::szamlaTallozo()(this, {t, m_doc.fej.bizonylatszam, m_ui->KiirUgyfelnev->text(), 0});
    if (id <= 0) {
        return;
    }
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
    showDocument();
    TeteladatokFrissitese(0);
    TipusValtozas(true);
    EgyenlegKijelzes(false);
    m_ui->KontrollBrutto->setFocus();
}

void TKonyvelesRogzitForm::szamlaParositasUzenet()
{
    const QString key = u"Kiegyenlítés számla párosítás üzenet"_s;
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
    form.BetoltendoID = id != 0 ? id : source;
    form.RogzitesMod = mode;
    form.FolyamatosRogzites = caller == u"MainForm"_s;
    return form.exec() == QDialog::Accepted ? form.MentettID : 0;
}

void registerKonyvelesRogzit()
{
    launchers::setKonyvelesRogzit(&KonyvelesRogzitMeghiv);
}
