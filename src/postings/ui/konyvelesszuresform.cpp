#include "konyvelesszuresform.h"

#include "browsemenus.h"
#include "common/settings.h"
#include "filterlists.h"
#include "konyveles.h"
#include "konyvelestetel.h"
#include "konyvelestetelrules.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "settings/settings.h"
#include "ui_konyvelesszuresform.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

const QStringList haromMod = {u"kezdődik:"_s, u"pontosan:"_s, u"tartalmazza:"_s};

Money amountOf(const platform::ForintEdit* e)
{
    return Money::fromDecimalText(e->decimalText());
}

void setAmount(platform::ForintEdit* e, Money m)
{
    e->setDecimalText(m.isZero() ? QString() : m.toDecimalText());
}

} // namespace

TKonyvelesSzuresForm::TKonyvelesSzuresForm(postings::PostingCriteria& criteria, QWidget* parent)
    : EditorDialog(u"KonyvelesSzuresForm"_s, parent, u"&Rendben"_s)
    , m_criteria(criteria)
    , m_ui(std::make_unique<Ui::TKonyvelesSzuresForm>())
    , ActSzuresKi(new QAction(u"Szűrés KI"_s, this))
    , ActKereses(new QAction(u"Keresés"_s, this))
    , ActTabAlap(new QAction(this))
    , ActTabKontir(new QAction(this))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Könyvelt tételek szűrése"_s);
    setHelpTopic(u"altalanos_kezeles.htm#szűrés"_s);
    ActSzuresKi->setObjectName(u"ActSzuresKi"_s);
    ActSzuresKi->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    addPanelButton(ActSzuresKi);
    connect(ActSzuresKi, &QAction::triggered, this, &TKonyvelesSzuresForm::SzuresTorlese);

    ActKereses->setObjectName(u"ActKereses"_s);
    ActKereses->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(ActKereses);
    connect(ActKereses, &QAction::triggered, this, [this] {
        if (m_ui->PageControl1->currentIndex() == 0) {
            PartnerKeresesClick();
        } else {
            JogcimKeresesClick();
        }
    });
    ActTabAlap->setObjectName(u"ActTabAlap"_s);
    ActTabAlap->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    ActTabKontir->setObjectName(u"ActTabKontir"_s);
    ActTabKontir->setShortcut(QKeySequence(Qt::ALT | Qt::Key_K));
    addAction(ActTabAlap);
    addAction(ActTabKontir);
    connect(ActTabAlap, &QAction::triggered, this, [this] { m_ui->PageControl1->setCurrentIndex(0); });
    connect(ActTabKontir, &QAction::triggered, this, [this] { m_ui->PageControl1->setCurrentIndex(1); });
    connect(m_ui->PageControl1, &QTabWidget::currentChanged, this, &TKonyvelesSzuresForm::tabChanged);

    for (QComboBox* c : {m_ui->bizonylatszamszurmod,
                         m_ui->esemenyszurmod,
                         m_ui->megjegyzesszurmod,
                         m_ui->tetelmegjegyzesszurmod,
                         m_ui->gyorskodszurmod,
                         m_ui->jogcimneveszurmod,
                         m_ui->vtszszurmod}) {
        c->addItems(haromMod);
    }
    m_ui->ugyfelnevszurmod->addItems(haromMod + QStringList{u"törzsből:"_s});
    m_ui->SzamlaParCombo->addItems(postings::szamlaParSzovegek());
    for (QLineEdit* e : {m_ui->iktatoszamtol, m_ui->iktatoszamig}) {
        // Digits only; what else is typed is dropped.
        connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
            const QString digits = postings::iktatoszamSzoveg(t);
            if (digits != t) {
                e->setText(digits);
            }
        });
    }
    for (platform::ForintEdit* e :
         {m_ui->nettoartol, m_ui->nettoarig, m_ui->afatol, m_ui->afaig, m_ui->bruttoartol, m_ui->bruttoarig}) {
        e->setDecimals(0);
        e->setZeroShownEmpty(true);
    }
    // A change of the partner's name or mode, or of the event's mode, forgets the picked partner.
    connect(m_ui->ugyfelnev, &QLineEdit::textEdited, this, [this] { m_criteria.KivalasztottPartnerID = 0; });
    for (QComboBox* c : {m_ui->ugyfelnevszurmod, m_ui->esemenyszurmod}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading) {
                m_criteria.KivalasztottPartnerID = 0;
            }
        });
    }
    connect(m_ui->PartnerKeresesButton, &QPushButton::clicked, this, &TKonyvelesSzuresForm::PartnerKeresesClick);
    connect(m_ui->JogcimKeresesButton, &QPushButton::clicked, this, &TKonyvelesSzuresForm::JogcimKeresesClick);
    connect(m_ui->DatumMemoButton, &QToolButton::clicked, this, &TKonyvelesSzuresForm::DatumMemoClick);

    QMenu* idoszak = common::idoszakMenu(this, [this](const QString& item) {
        if (m_idoszakTag == 2) {
            common::IdoszakBeallitas(m_ui->afaesedtol, m_ui->afaesedig, item);
        } else {
            common::IdoszakBeallitas(m_ui->datumtol, m_ui->datumig, item);
        }
    });
    connect(m_ui->DatumIdoszakButton, &QToolButton::clicked, this, [this, idoszak] {
        m_idoszakTag = 1;
        idoszak->popup(QCursor::pos());
    });
    connect(m_ui->AfaesedIdoszakButton, &QToolButton::clicked, this, [this, idoszak] {
        m_idoszakTag = 2;
        idoszak->popup(QCursor::pos());
    });

    wireCheckList(m_ui->PenzintezetCLB, m_ui->PenzintezetMindButton, m_ui->PenzintezetInverzButton);
    wireCheckList(m_ui->Csoport1CLB, m_ui->Csoport1MindButton, m_ui->Csoport1InverzButton);
    wireCheckList(m_ui->AfakulcsCLB, m_ui->AfakulcsMindButton, m_ui->AfakulcsInverzButton);

    m_events = new QStandardItemModel(this);
    m_ui->esemeny->setLookupModel(m_events, 0, 0);
}

TKonyvelesSzuresForm::~TKonyvelesSzuresForm() = default;

void TKonyvelesSzuresForm::wireCheckList(QListWidget* list, QWidget* all, QWidget* invert)
{
    connect(static_cast<QPushButton*>(all), &QPushButton::clicked, this, [list] { common::MindenKijelol(list); });
    connect(static_cast<QPushButton*>(invert), &QPushButton::clicked, this, [list] { common::KijelolesFordit(list); });
}

void TKonyvelesSzuresForm::FormShow()
{
    m_ui->PageControl1->setCurrentIndex(0);
    for (QPushButton* b : {m_ui->PartnerKeresesButton, m_ui->JogcimKeresesButton}) {
        b->setFocusPolicy(session().EnterNavigacio ? Qt::NoFocus : Qt::StrongFocus);
    }
    m_ui->PartnerKeresesButton->setEnabled(bool(launchers::partnerValaszto()));
    m_ui->JogcimKeresesButton->setEnabled(bool(launchers::jogcimTallozo()));
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        postings::csoportListakFeltoltese(db, m_criteria);
        QSqlQuery q(db);
        postings::EsemenyListaBetoltes(q, QDate::currentDate());
        m_events->clear();
        while (q.next()) {
            m_events->appendRow(new QStandardItem(q.value(0).toString()));
        }
        const bool vtsz = common::CegBeallitasOlvas(db, postings::VtszAdatokRogzitese, u"0"_s) == u"1"_s;
        for (QWidget* w : {static_cast<QWidget*>(m_ui->VtszLabel),
                           static_cast<QWidget*>(m_ui->vtszszurmod),
                           static_cast<QWidget*>(m_ui->vtsz)}) {
            w->setVisible(vtsz);
        }
    });
    m_ui->esemeny->setSearchMode(platform::LookupEdit::searchModeFromSetting(
        platform::Settings::read(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"AUTO+POPUP"_s)));
    showCriteria();
    SetFokuszTab1();
}

void TKonyvelesSzuresForm::showCriteria()
{
    const postings::PostingCriteria& c = m_criteria;
    m_loading = true;
    m_ui->iktatoszamtol->setText(c.iktatoszamtol);
    m_ui->iktatoszamig->setText(c.iktatoszamig);
    m_ui->datumtol->setDate(c.datumtol);
    m_ui->datumig->setDate(c.datumig);
    m_ui->afaesedtol->setDate(c.afaesedtol);
    m_ui->afaesedig->setDate(c.afaesedig);
    m_ui->bizonylatszamszurmod->setCurrentIndex(c.bizonylatszamszurmod);
    m_ui->bizonylatszam->setText(c.bizonylatszam);
    m_ui->ugyfelnevszurmod->setCurrentIndex(c.ugyfelnevszurmod);
    m_ui->ugyfelnev->setText(c.ugyfelnev);
    m_ui->esemenyszurmod->setCurrentIndex(c.esemenyszurmod);
    m_ui->esemeny->setText(c.esemeny);
    setAmount(m_ui->nettoartol, c.nettoartol);
    setAmount(m_ui->nettoarig, c.nettoarig);
    setAmount(m_ui->afatol, c.afatol);
    setAmount(m_ui->afaig, c.afaig);
    setAmount(m_ui->bruttoartol, c.bruttoartol);
    setAmount(m_ui->bruttoarig, c.bruttoarig);
    m_ui->megjegyzesszurmod->setCurrentIndex(c.megjegyzesszurmod);
    m_ui->megjegyzes->setText(c.megjegyzes);
    m_ui->CBBevetel->setChecked(c.CBBevetel);
    m_ui->CBKiadas->setChecked(c.CBKiadas);
    m_ui->CBFotipusK->setChecked(c.CBFotipusK);
    m_ui->CBFotipusB->setChecked(c.CBFotipusB);
    m_ui->CBFotipusE->setChecked(c.CBFotipusE);
    m_ui->SzamlaParCombo->setCurrentIndex(c.SzamlaParCombo);
    m_ui->tetelmegjegyzesszurmod->setCurrentIndex(c.tetelmegjegyzesszurmod);
    m_ui->tetelmegjegyzes->setText(c.tetelmegjegyzes);
    m_ui->gyorskodszurmod->setCurrentIndex(c.gyorskodszurmod);
    m_ui->gyorskod->setText(c.gyorskod);
    m_ui->jogcimneveszurmod->setCurrentIndex(c.jogcimneveszurmod);
    m_ui->jogcimneve->setText(c.jogcimneve);
    m_ui->vtszszurmod->setCurrentIndex(c.vtszszurmod);
    m_ui->vtsz->setText(c.vtsz);
    common::CsoportListaBeallit(c.PenzintezetCsop, m_ui->PenzintezetCLB);
    common::CsoportListaBeallit(c.Csoport1Csop, m_ui->Csoport1CLB);
    common::CsoportListaBeallit(c.AfakulcsCsop, m_ui->AfakulcsCLB);
    m_loading = false;
}

void TKonyvelesSzuresForm::readCriteria(postings::PostingCriteria& c) const
{
    c.iktatoszamtol = postings::iktatoszamSzoveg(m_ui->iktatoszamtol->text());
    c.iktatoszamig = postings::iktatoszamSzoveg(m_ui->iktatoszamig->text());
    c.datumtol = m_ui->datumtol->date();
    c.datumig = m_ui->datumig->date();
    c.afaesedtol = m_ui->afaesedtol->date();
    c.afaesedig = m_ui->afaesedig->date();
    c.bizonylatszamszurmod = m_ui->bizonylatszamszurmod->currentIndex();
    c.bizonylatszam = m_ui->bizonylatszam->text();
    c.ugyfelnevszurmod = m_ui->ugyfelnevszurmod->currentIndex();
    c.ugyfelnev = m_ui->ugyfelnev->text();
    c.esemenyszurmod = m_ui->esemenyszurmod->currentIndex();
    c.esemeny = m_ui->esemeny->text();
    c.nettoartol = amountOf(m_ui->nettoartol);
    c.nettoarig = amountOf(m_ui->nettoarig);
    c.afatol = amountOf(m_ui->afatol);
    c.afaig = amountOf(m_ui->afaig);
    c.bruttoartol = amountOf(m_ui->bruttoartol);
    c.bruttoarig = amountOf(m_ui->bruttoarig);
    c.megjegyzesszurmod = m_ui->megjegyzesszurmod->currentIndex();
    c.megjegyzes = m_ui->megjegyzes->text();
    c.CBBevetel = m_ui->CBBevetel->isChecked();
    c.CBKiadas = m_ui->CBKiadas->isChecked();
    c.CBFotipusK = m_ui->CBFotipusK->isChecked();
    c.CBFotipusB = m_ui->CBFotipusB->isChecked();
    c.CBFotipusE = m_ui->CBFotipusE->isChecked();
    c.SzamlaParCombo = m_ui->SzamlaParCombo->currentIndex();
    c.tetelmegjegyzesszurmod = m_ui->tetelmegjegyzesszurmod->currentIndex();
    c.tetelmegjegyzes = m_ui->tetelmegjegyzes->text();
    c.gyorskodszurmod = m_ui->gyorskodszurmod->currentIndex();
    c.gyorskod = m_ui->gyorskod->text();
    c.jogcimneveszurmod = m_ui->jogcimneveszurmod->currentIndex();
    c.jogcimneve = m_ui->jogcimneve->text();
    c.vtszszurmod = m_ui->vtszszurmod->currentIndex();
    c.vtsz = m_ui->vtsz->text();
}

// Every closing: the check first; the typed criteria are kept, the ticks of the lists not.
bool TKonyvelesSzuresForm::closingChecked()
{
    if (!common::SzuresSzovegekEllenorzese(this)) {
        return false;
    }
    for (platform::DateEdit* d : body()->findChildren<platform::DateEdit*>()) {
        if (d->hasFocus() && !d->commit()) {
            return false;
        }
    }
    postings::PostingCriteria c = m_criteria;
    readCriteria(c);
    if (const auto warning = postings::EllenorzesOk(c)) {
        m_ui->CBFotipusE->setChecked(c.CBFotipusE);
        platform::messages().warning(*warning);
        return false;
    }
    m_ui->CBFotipusE->setChecked(c.CBFotipusE);
    c.PenzintezetCsop = m_criteria.PenzintezetCsop;
    c.Csoport1Csop = m_criteria.Csoport1Csop;
    c.AfakulcsCsop = m_criteria.AfakulcsCsop;
    c.KivalasztottPartnerID = m_criteria.KivalasztottPartnerID;
    m_criteria = c;
    return true;
}

bool TKonyvelesSzuresForm::Adatmentes()
{
    if (!closingChecked()) {
        return false;
    }
    common::CsoportListaOlvas(m_criteria.PenzintezetCsop, m_ui->PenzintezetCLB);
    common::CsoportListaOlvas(m_criteria.Csoport1Csop, m_ui->Csoport1CLB);
    common::CsoportListaOlvas(m_criteria.AfakulcsCsop, m_ui->AfakulcsCLB);
    return true;
}

void TKonyvelesSzuresForm::reject()
{
    if (!closingChecked()) {
        return;
    }
    EditorDialog::reject();
}

void TKonyvelesSzuresForm::SzuresTorlese()
{
    m_criteria.SzuresTorlese();
    showCriteria();
}

void TKonyvelesSzuresForm::SetFokuszTab1()
{
    const QString field = platform::Settings::read(true, u"Beállítások"_s, u"Szűrés felajánlás mező"_s, u"DATUM"_s);
    QWidget* target = m_ui->datumtol;
    if (field == u"IKTATOSZAM"_s) {
        target = m_ui->iktatoszamtol;
    } else if (field == u"BIZONYLATSZAM"_s) {
        target = m_ui->bizonylatszam;
    } else if (field == u"UGYFELNEV"_s) {
        target = m_ui->ugyfelnev;
    }
    if (!target->isEnabled()) {
        target = m_ui->datumtol;
    }
    target->setFocus();
}

void TKonyvelesSzuresForm::SetFokuszTab2()
{
    const bool gyorskod =
        platform::Settings::read(true, u"Beállítások"_s, u"Jogcímnél gyorskód preferálása"_s, u"1"_s) == u"1"_s;
    (gyorskod ? m_ui->gyorskod : m_ui->jogcimneve)->setFocus();
}

void TKonyvelesSzuresForm::tabChanged()
{
    if (m_ui->PageControl1->currentIndex() == 0) {
        SetFokuszTab1();
    } else {
        SetFokuszTab2();
    }
}

void TKonyvelesSzuresForm::PartnerKeresesClick()
{
    const auto& picker = launchers::partnerValaszto();
    if (!picker) {
        return;
    }
    launchers::PartnerValasztoMezok m;
    m.HivoForm = objectName();
    m.KivalasztandoID = m_criteria.KivalasztottPartnerID;
    m.KeresettNev = m_criteria.KivalasztottPartnerID == 0 ? m_ui->ugyfelnev->text() : QString();
    const auto chosen = picker(m, this);
    if (!chosen) {
        return;
    }
    m_ui->ugyfelnev->setText(chosen->szlanev);
    m_ui->ugyfelnevszurmod->setCurrentIndex(postings::TorzsbolMod);
    m_criteria.KivalasztottPartnerID = chosen->id; // last: the change handlers cleared it
}

void TKonyvelesSzuresForm::JogcimKeresesClick()
{
    const std::optional<postings::Jogcim> chosen =
        JogcimValasztasSzureshez(this, m_ui->gyorskod->hasFocus(), m_ui->jogcimneve->hasFocus());
    if (!chosen) {
        return;
    }
    m_ui->gyorskod->setText(chosen->gyorskod);
    m_ui->jogcimneve->setText(chosen->megnevezes);
    m_ui->gyorskodszurmod->setCurrentIndex(common::Pontosan);
    m_ui->jogcimneveszurmod->setCurrentIndex(common::Pontosan);
}

void TKonyvelesSzuresForm::DatumMemoClick()
{
    session().KonyvelesIdoszakTol = m_ui->datumtol->date();
    session().KonyvelesIdoszakIg = m_ui->datumig->date();
    platform::messages().information(u"A most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s);
}
