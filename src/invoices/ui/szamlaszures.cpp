#include "szamlaszures.h"

#include "browsemenus.h"
#include "common/filters.h"
#include "common/settings.h"
#include "filterlists.h"
#include "konyvelesszures.h"
#include "konyvelestetel.h"
#include "konyvelestetelrules.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "ui_szamlaszures.h"

#include <QAction>
#include <QCursor>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

const QString formName = u"SzamlaSzuresForm"_s;

void textModes(QComboBox* c, bool withRegister)
{
    c->addItems({u"kezdődik:"_s, u"pontosan:"_s, u"tartalmazza:"_s});
    if (withRegister) {
        c->addItem(u"törzsből:"_s);
    }
}

Money money(const platform::ForintEdit* e)
{
    return Money::fromDecimalText(e->decimalText());
}

} // namespace

TSzamlaSzuresForm::TSzamlaSzuresForm(QWidget* parent)
    : EditorDialog(formName, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::TSzamlaSzuresForm>())
{
    setWindowTitle(u"Számlák szűrése"_s);
    setHeaderText(u"Számlák szűrése"_s);
    m_ui->setupUi(body());
    setHelpTopic(u"altalanos_kezeles.htm#szűrés"_s);
    for (QComboBox* c : {m_ui->bizonylatszamszurmod,
                         m_ui->megjegyzesszurmod,
                         m_ui->gyorskodszurmod,
                         m_ui->jogcimneveszurmod,
                         m_ui->tetelmegjegyzesszurmod,
                         m_ui->vtszszurmod}) {
        textModes(c, false);
    }
    textModes(m_ui->ugyfelnevszurmod, true);
    m_ui->PenzforgalmiCombo->addItems({u"csak pénzforgalmi elszámolású számlák"_s,
                                       u"csak a nem pénzforgalmi elszámolású számlák"_s,
                                       u"minden számla megjelenítése"_s});
    m_ui->elozmenyszlaszurmod->addItems({u"van:"_s, u"nincs"_s, u"mindegy"_s});
    for (platform::ForintEdit* e : {m_ui->nettoartol,
                                    m_ui->nettoarig,
                                    m_ui->afatol,
                                    m_ui->afaig,
                                    m_ui->bruttoartol,
                                    m_ui->bruttoarig,
                                    m_ui->tartozastol,
                                    m_ui->tartozasig}) {
        e->setDecimals(0);
        e->setZeroShownEmpty(true);
    }
    // F3 opens the partner or the title register as picker, by the page in front; each
    // works once its register has plugged in.
    m_ui->PartnerKeresesBtn->setText(u"Keresés [F3]"_s);
    m_ui->PartnerKeresesBtn->setEnabled(bool(launchers::partnerValaszto()));
    m_ui->JogcimKeresesBtn->setText(u"Keresés [F3]"_s);
    m_ui->JogcimKeresesBtn->setEnabled(bool(launchers::jogcimTallozo()));
    connect(m_ui->PartnerKeresesBtn, &QToolButton::clicked, this, &TSzamlaSzuresForm::partnerKereses);
    connect(m_ui->JogcimKeresesBtn, &QToolButton::clicked, this, &TSzamlaSzuresForm::jogcimKereses);
    auto* kereses = new QAction(this);
    kereses->setObjectName(u"ActKereses"_s);
    kereses->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(kereses);
    connect(kereses, &QAction::triggered, this, [this] {
        if (m_ui->PageControl->currentIndex() == 0) {
            partnerKereses();
        } else {
            jogcimKereses();
        }
    });

    auto* off = new QAction(u"Szűrés KI"_s, this);
    off->setObjectName(u"ActSzuresKi"_s);
    off->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    off->setProperty("keyHint", u"[ Shift+F4 ]"_s);
    addAction(off);
    addPanelButton(off);
    connect(off, &QAction::triggered, this, [this] {
        SzuresTorlese();
        arrayToList(m_k.FizmodCsop, m_ui->FizmodCLB);
        arrayToList(m_k.AfakulcsCsop, m_ui->AfakulcsCLB);
        arrayToList(m_k.Csoport1Csop, m_ui->Csoport1CLB);
    });

    connect(m_ui->ugyfelnev, &QLineEdit::textEdited, this, [this] { KivalasztottPartnerID = 0; });
    connect(m_ui->ugyfelnevszurmod, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_setting) {
            KivalasztottPartnerID = 0;
        }
    });
    connect(m_ui->elozmenyszlaszurmod, &QComboBox::currentIndexChanged, this, &TSzamlaSzuresForm::elozmenyModValtas);
    const QList<QToolButton*> periods{
        m_ui->IdoszakBtn1, m_ui->IdoszakBtn2, m_ui->IdoszakBtn3, m_ui->IdoszakBtn4, m_ui->IdoszakBtn5};
    for (int i = 0; i < periods.size(); ++i) {
        connect(periods[i], &QToolButton::clicked, this, [this, i] { periodMenu(i + 1); });
    }
    connect(m_ui->KeltMemoBtn, &QToolButton::clicked, this, [this] {
        session().SzamlaIdoszakTol = m_ui->kelttol->date();
        session().SzamlaIdoszakIg = m_ui->keltig->date();
        platform::messages().information(
            u"A számla kelténél most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s);
    });
    connect(m_ui->TeljesitesMemoBtn, &QToolButton::clicked, this, [this] {
        session().SzamlaIdoszakTol = m_ui->teljesitestol->date();
        session().SzamlaIdoszakIg = m_ui->teljesitesig->date();
        platform::messages().information(
            u"A teljesítés dátumánál most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s);
    });
    auto listButtons = [](QPushButton* all, QPushButton* inverse, QListWidget* list) {
        connect(all, &QPushButton::clicked, list, [list] {
            for (int i = 0; i < list->count(); ++i) {
                list->item(i)->setCheckState(Qt::Checked);
            }
        });
        connect(inverse, &QPushButton::clicked, list, [list] {
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* it = list->item(i);
                it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
        });
    };
    listButtons(m_ui->FizmodMindBtn, m_ui->FizmodInverzBtn, m_ui->FizmodCLB);
    listButtons(m_ui->AfakulcsMindBtn, m_ui->AfakulcsInverzBtn, m_ui->AfakulcsCLB);
    listButtons(m_ui->CsoportMindBtn, m_ui->CsoportInverzBtn, m_ui->Csoport1CLB);
    SzuresTorlese();
}

TSzamlaSzuresForm::~TSzamlaSzuresForm() = default;

void TSzamlaSzuresForm::Init()
{
    m_k.init = true;
    const bool k = SzamlaTipus == u"K"_s;
    const QString caption = k ? u"Kimenő számlák szűrése"_s : u"Bejövő számlák szűrése"_s;
    setWindowTitle(caption);
    setHeaderText(caption);
    m_ui->CBKintlevoseg->setText(k ? u"Kintlévőség"_s : u"Tartozás"_s);
    m_ui->CBLejartKintlevoseg->setText(k ? u"Lejárt kintlévőség"_s : u"Lejárt tartozás"_s);
    m_ui->LabelTartozas->setText(m_ui->CBKintlevoseg->text() + u":"_s);
}

QString TSzamlaSzuresForm::tartozasFelirat() const
{
    return m_ui->CBKintlevoseg->text();
}

void TSzamlaSzuresForm::SzuresTorlese()
{
    m_k.SzamlaTipus = SzamlaTipus;
    m_k.SzuresTorlese();
    KivalasztottPartnerID = 0;
    show(m_k);
    elozmenyModValtas();
}

void TSzamlaSzuresForm::setKriteriumok(const invoices::SzamlaSzuresKriteriumok& k)
{
    const bool init = m_k.init;
    m_k = k;
    m_k.init = init;
    SzamlaTipus = k.SzamlaTipus;
    show(k);
    KivalasztottPartnerID = k.KivalasztottPartnerID;
    elozmenyModValtas();
}

void TSzamlaSzuresForm::show(const invoices::SzamlaSzuresKriteriumok& k)
{
    m_setting = true;
    m_ui->bizonylatszamszurmod->setCurrentIndex(k.bizonylatszamMod);
    m_ui->bizonylatszam->setText(k.bizonylatszam);
    m_ui->ugyfelnevszurmod->setCurrentIndex(k.ugyfelnevMod);
    m_ui->ugyfelnev->setText(k.ugyfelnev);
    m_ui->kelttol->setDate(k.kelttol);
    m_ui->keltig->setDate(k.keltig);
    m_ui->teljesitestol->setDate(k.teljesitestol);
    m_ui->teljesitesig->setDate(k.teljesitesig);
    m_ui->esedekessegtol->setDate(k.esedekessegtol);
    m_ui->esedekessegig->setDate(k.esedekessegig);
    m_ui->kiegyenlitestol->setDate(k.kiegyenlitestol);
    m_ui->kiegyenlitesig->setDate(k.kiegyenlitesig);
    m_ui->afaesedtol->setDate(k.afaesedtol);
    m_ui->afaesedig->setDate(k.afaesedig);
    m_ui->nettoartol->setDecimalText(k.nettoTol.toDecimalText());
    m_ui->nettoarig->setDecimalText(k.nettoIg.toDecimalText());
    m_ui->afatol->setDecimalText(k.afaTol.toDecimalText());
    m_ui->afaig->setDecimalText(k.afaIg.toDecimalText());
    m_ui->bruttoartol->setDecimalText(k.bruttoTol.toDecimalText());
    m_ui->bruttoarig->setDecimalText(k.bruttoIg.toDecimalText());
    m_ui->tartozastol->setDecimalText(k.tartozasTol.toDecimalText());
    m_ui->tartozasig->setDecimalText(k.tartozasIg.toDecimalText());
    m_ui->megjegyzesszurmod->setCurrentIndex(k.megjegyzesMod);
    m_ui->megjegyzes->setText(k.megjegyzes);
    m_ui->CBKiegyenlitett->setChecked(k.kiegyenlitett);
    m_ui->CBKeskiegyenlitett->setChecked(k.keskiegyenlitett);
    m_ui->CBKintlevoseg->setChecked(k.kintlevoseg);
    m_ui->CBLejartKintlevoseg->setChecked(k.lejartKintlevoseg);
    m_ui->CBTulfizetes->setChecked(k.tulfizetes);
    m_ui->PenzforgalmiCombo->setCurrentIndex(k.penzforgalmi);
    m_ui->elozmenyszlaszurmod->setCurrentIndex(k.elozmenyMod);
    m_ui->elozmenyszla->setText(k.elozmenyszla);
    m_ui->gyorskodszurmod->setCurrentIndex(k.gyorskodMod);
    m_ui->gyorskod->setText(k.gyorskod);
    m_ui->jogcimneveszurmod->setCurrentIndex(k.jogcimneveMod);
    m_ui->jogcimneve->setText(k.jogcimneve);
    m_ui->tetelmegjegyzesszurmod->setCurrentIndex(k.tetelMegjegyzesMod);
    m_ui->tetelmegjegyzes->setText(k.tetelMegjegyzes);
    m_ui->vtszszurmod->setCurrentIndex(k.vtszMod);
    m_ui->vtsz->setText(k.vtsz);
    m_setting = false;
}

invoices::SzamlaSzuresKriteriumok TSzamlaSzuresForm::kriteriumok() const
{
    invoices::SzamlaSzuresKriteriumok k = m_k;
    k.SzamlaTipus = SzamlaTipus;
    k.KivalasztottPartnerID = KivalasztottPartnerID;
    k.bizonylatszamMod = m_ui->bizonylatszamszurmod->currentIndex();
    k.bizonylatszam = m_ui->bizonylatszam->text();
    k.ugyfelnevMod = m_ui->ugyfelnevszurmod->currentIndex();
    k.ugyfelnev = m_ui->ugyfelnev->text();
    k.kelttol = m_ui->kelttol->date();
    k.keltig = m_ui->keltig->date();
    k.teljesitestol = m_ui->teljesitestol->date();
    k.teljesitesig = m_ui->teljesitesig->date();
    k.esedekessegtol = m_ui->esedekessegtol->date();
    k.esedekessegig = m_ui->esedekessegig->date();
    k.kiegyenlitestol = m_ui->kiegyenlitestol->date();
    k.kiegyenlitesig = m_ui->kiegyenlitesig->date();
    k.afaesedtol = m_ui->afaesedtol->date();
    k.afaesedig = m_ui->afaesedig->date();
    k.nettoTol = money(m_ui->nettoartol);
    k.nettoIg = money(m_ui->nettoarig);
    k.afaTol = money(m_ui->afatol);
    k.afaIg = money(m_ui->afaig);
    k.bruttoTol = money(m_ui->bruttoartol);
    k.bruttoIg = money(m_ui->bruttoarig);
    k.tartozasTol = money(m_ui->tartozastol);
    k.tartozasIg = money(m_ui->tartozasig);
    k.megjegyzesMod = m_ui->megjegyzesszurmod->currentIndex();
    k.megjegyzes = m_ui->megjegyzes->text();
    k.kiegyenlitett = m_ui->CBKiegyenlitett->isChecked();
    k.keskiegyenlitett = m_ui->CBKeskiegyenlitett->isChecked();
    k.kintlevoseg = m_ui->CBKintlevoseg->isChecked();
    k.lejartKintlevoseg = m_ui->CBLejartKintlevoseg->isChecked();
    k.tulfizetes = m_ui->CBTulfizetes->isChecked();
    k.penzforgalmi = m_ui->PenzforgalmiCombo->currentIndex();
    k.elozmenyMod = m_ui->elozmenyszlaszurmod->currentIndex();
    k.elozmenyszla = m_ui->elozmenyszla->text();
    k.gyorskodMod = m_ui->gyorskodszurmod->currentIndex();
    k.gyorskod = m_ui->gyorskod->text();
    k.jogcimneveMod = m_ui->jogcimneveszurmod->currentIndex();
    k.jogcimneve = m_ui->jogcimneve->text();
    k.tetelMegjegyzesMod = m_ui->tetelmegjegyzesszurmod->currentIndex();
    k.tetelMegjegyzes = m_ui->tetelmegjegyzes->text();
    k.vtszMod = m_ui->vtszszurmod->currentIndex();
    k.vtsz = m_ui->vtsz->text();
    return k;
}

void TSzamlaSzuresForm::elozmenyModValtas()
{
    const bool b = SzamlaTipus == u"B"_s;
    m_ui->LabelElozmeny->setVisible(b);
    m_ui->elozmenyszlaszurmod->setVisible(b);
    m_ui->elozmenyszla->setVisible(b && m_ui->elozmenyszlaszurmod->currentIndex() == 0);
}

void TSzamlaSzuresForm::fillLists()
{
    if (m_listsFilled) {
        return;
    }
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        if (m_k.FizmodCsop.isEmpty()) {
            m_k.FizmodCsop = common::CsoportListaFeltoltes(
                db, u"fizmod"_s, QString(), u"megnevezes"_s, u"id"_s, u"megnevezes"_s, false);
        }
        if (m_k.AfakulcsCsop.isEmpty()) {
            m_k.AfakulcsCsop = common::CsoportListaFeltoltes(
                db, u"afakulcs"_s, QString(), u"kulcs desc, hosszunev"_s, u"id"_s, u"hosszunev"_s, true);
        }
        if (m_k.Csoport1Csop.isEmpty()) {
            m_k.Csoport1Csop = common::CsoportListaFeltoltes(
                db, u"csoportok"_s, u"tipus = 'C1'"_s, u"megnevezes"_s, u"id"_s, u"megnevezes"_s, true);
        }
    });
    m_listsFilled = true;
}

void TSzamlaSzuresForm::arrayToList(const common::TSzuresCsopArray& array, QListWidget* list)
{
    list->clear();
    for (const common::TSzuresCsopRecord& r : array) {
        auto* it = new QListWidgetItem(r.Nev, list);
        it->setData(Qt::UserRole, r.Kod);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(r.Kijelolt ? Qt::Checked : Qt::Unchecked);
    }
}

void TSzamlaSzuresForm::listToArray(QListWidget* list, common::TSzuresCsopArray& array) const
{
    for (int i = 0; i < list->count() && i < array.size(); ++i) {
        array[i].Kijelolt = list->item(i)->checkState() == Qt::Checked;
    }
}

void TSzamlaSzuresForm::FormShow()
{
    m_ui->PageControl->setCurrentIndex(0);
    fillLists();
    arrayToList(m_k.FizmodCsop, m_ui->FizmodCLB);
    arrayToList(m_k.AfakulcsCsop, m_ui->AfakulcsCLB);
    arrayToList(m_k.Csoport1Csop, m_ui->Csoport1CLB);
    elozmenyModValtas();
    bool vtsz = false;
    dbWork([&] {
        vtsz = common::CegBeallitasOlvas(database(Database::Company), u"VTSZ adatok rogzitese"_s, u"0"_s) == u"1"_s;
    });
    m_ui->LabelVtsz->setVisible(vtsz);
    m_ui->vtszszurmod->setVisible(vtsz);
    m_ui->vtsz->setVisible(vtsz);
    const QString offered =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Számla szűrés felajánlott dátum"_s, u"TELJESITES"_s);
    m_ui->TeljesitesMemoBtn->setVisible(offered == u"TELJESITES"_s);
    m_ui->KeltMemoBtn->setVisible(offered != u"TELJESITES"_s);
    QString field = common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Szűrés felajánlás mező"_s, u"DATUM"_s);
    if (field == u"DATUM"_s) {
        field = offered;
    }
    if (field == u"IKTATOSZAM"_s || field == u"BIZONYLATSZAM"_s) {
        m_ui->bizonylatszam->setFocus();
    } else if (field == u"UGYFELNEV"_s) {
        m_ui->ugyfelnev->setFocus();
    } else if (field == u"TELJESITES"_s) {
        m_ui->teljesitestol->setFocus();
    } else {
        m_ui->kelttol->setFocus();
    }
}

void TSzamlaSzuresForm::periodMenu(int tag)
{
    QList<std::pair<platform::DateEdit*, platform::DateEdit*>> pairs{{m_ui->kelttol, m_ui->keltig},
                                                                     {m_ui->teljesitestol, m_ui->teljesitesig},
                                                                     {m_ui->esedekessegtol, m_ui->esedekessegig},
                                                                     {m_ui->kiegyenlitestol, m_ui->kiegyenlitesig},
                                                                     {m_ui->afaesedtol, m_ui->afaesedig}};
    const auto [from, to] = pairs.value(tag - 1);
    QMenu* menu = common::idoszakMenu(
        this, [from = from, to = to](const QString& item) { common::IdoszakBeallitas(from, to, item); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}

bool TSzamlaSzuresForm::Adatmentes()
{
    if (!common::SzuresSzovegekEllenorzese(this)) {
        return false;
    }
    const invoices::SzamlaSzuresKriteriumok k = kriteriumok();
    if (!invoices::kiegyenlitesJellegMegadva(k)) {
        platform::messages().warning(invoices::SzuresMezoHiba);
        return false;
    }
    listToArray(m_ui->FizmodCLB, m_k.FizmodCsop);
    listToArray(m_ui->AfakulcsCLB, m_k.AfakulcsCsop);
    listToArray(m_ui->Csoport1CLB, m_k.Csoport1Csop);
    return true;
}

void TSzamlaSzuresForm::reject()
{
    if (!common::SzuresSzovegekEllenorzese(this)) {
        return;
    }
    if (!invoices::kiegyenlitesJellegMegadva(kriteriumok())) {
        platform::messages().warning(invoices::SzuresMezoHiba);
        return;
    }
    EditorDialog::reject();
}

void TSzamlaSzuresForm::partnerKereses()
{
    const auto& picker = launchers::partnerValaszto();
    if (!picker) {
        return;
    }
    launchers::PartnerValasztoMezok m;
    m.HivoForm = objectName();
    m.KivalasztandoID = KivalasztottPartnerID;
    m.KeresettNev = KivalasztottPartnerID == 0 ? m_ui->ugyfelnev->text() : QString();
    const auto chosen = picker(m, this);
    if (!chosen) {
        return;
    }
    m_setting = true;
    m_ui->ugyfelnev->setText(chosen->szlanev);
    m_ui->ugyfelnevszurmod->setCurrentIndex(invoices::TorzsbolMod);
    m_setting = false;
    KivalasztottPartnerID = chosen->id;
}

void TSzamlaSzuresForm::jogcimKereses()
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
