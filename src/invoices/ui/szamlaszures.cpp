/*
 * Sets up the invoice filter window by pairing its input fields with members of the invoice
 * criteria, after which the FilterDialog base works on those criteria through the bindings and the
 * check, reset and lists callbacks. Two values live in the window itself, the invoice type and the
 * picked partner's id. setKriteriumok() copies them out of a preset and kriteriumok() writes them
 * back into the copy it hands out. The type also steers the captions and the preceding-invoice
 * fields, so it has to be set before Init() runs.
 */
#include "szamlaszures.h"

#include "browsemenus.h"
#include "common/filters.h"
#include "common/settings.h"
#include "konyvelesszures.h"
#include "konyvelestetel.h"
#include "konyvelestetelrules.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "ui_szamlaszures.h"

#include <QAction>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

const QString formName = u"SzamlaSzuresForm"_s;

// Fills a text-mode combo in a fixed order: index 0 is "kezdődik:", 1 "pontosan:", 2
// "tartalmazza:" and, with withRegister, 3 "törzsből:". A new entry belongs at the end, because
// one inserted earlier would shift the indexes behind it.
void textModes(QComboBox* c, bool withRegister)
{
    c->addItems({u"kezdődik:"_s, u"pontosan:"_s, u"tartalmazza:"_s});
    if (withRegister) {
        c->addItem(u"törzsből:"_s);
    }
}

} // namespace

TSzamlaSzuresForm::TSzamlaSzuresForm(QWidget* parent)
    : FilterDialog(formName, parent)
    , m_ui(std::make_unique<Ui::TSzamlaSzuresForm>())
{
    using K = invoices::SzamlaSzuresKriteriumok;
    setWindowTitle(u"Számlák szűrése"_s);
    setHeaderText(u"Számlák szűrése"_s);
    // The widget pointers in m_ui are set by this call, so nothing may touch them earlier.
    m_ui->setupUi(body());
    for (QComboBox* c : {m_ui->bizonylatszamszurmod,
                         m_ui->megjegyzesszurmod,
                         m_ui->gyorskodszurmod,
                         m_ui->jogcimneveszurmod,
                         m_ui->tetelmegjegyzesszurmod,
                         m_ui->vtszszurmod}) {
        textModes(c, false);
    }
    // The partner name is the one text field that can also be matched by a picked register entry,
    // hence the fourth mode.
    textModes(m_ui->ugyfelnevszurmod, true);
    m_ui->PenzforgalmiCombo->addItems({u"csak pénzforgalmi elszámolású számlák"_s,
                                       u"csak a nem pénzforgalmi elszámolású számlák"_s,
                                       u"minden számla megjelenítése"_s});
    // Index 0, "van:", is the entry elozmenyModValtas() looks for when it decides whether the text
    // field beside the combo is shown.
    m_ui->elozmenyszlaszurmod->addItems({u"van:"_s, u"nincs"_s, u"mindegy"_s});

    // The bindings follow the filling of the combos, since an index can be selected in a combo
    // only once its entry exists.
    bindText(m_ui->bizonylatszam, m_ui->bizonylatszamszurmod, &K::bizonylatszam, &K::bizonylatszamMod);
    bindText(m_ui->ugyfelnev, m_ui->ugyfelnevszurmod, &K::ugyfelnev, &K::ugyfelnevMod);
    bindDates(m_ui->kelttol, m_ui->keltig, &K::kelttol, &K::keltig);
    bindDates(m_ui->teljesitestol, m_ui->teljesitesig, &K::teljesitestol, &K::teljesitesig);
    bindDates(m_ui->esedekessegtol, m_ui->esedekessegig, &K::esedekessegtol, &K::esedekessegig);
    bindDates(m_ui->kiegyenlitestol, m_ui->kiegyenlitesig, &K::kiegyenlitestol, &K::kiegyenlitesig);
    bindDates(m_ui->afaesedtol, m_ui->afaesedig, &K::afaesedtol, &K::afaesedig);
    bindAmounts(m_ui->nettoartol, m_ui->nettoarig, &K::nettoTol, &K::nettoIg);
    bindAmounts(m_ui->afatol, m_ui->afaig, &K::afaTol, &K::afaIg);
    bindAmounts(m_ui->bruttoartol, m_ui->bruttoarig, &K::bruttoTol, &K::bruttoIg);
    bindAmounts(m_ui->tartozastol, m_ui->tartozasig, &K::tartozasTol, &K::tartozasIg);
    bindText(m_ui->megjegyzes, m_ui->megjegyzesszurmod, &K::megjegyzes, &K::megjegyzesMod);
    bindCheckList(m_ui->FizmodCLB, &K::FizmodCsop, m_ui->FizmodMindBtn, m_ui->FizmodInverzBtn);
    bindCheck(m_ui->CBKiegyenlitett, &K::kiegyenlitett);
    bindCheck(m_ui->CBKeskiegyenlitett, &K::keskiegyenlitett);
    bindCheck(m_ui->CBKintlevoseg, &K::kintlevoseg);
    bindCheck(m_ui->CBLejartKintlevoseg, &K::lejartKintlevoseg);
    bindCheck(m_ui->CBTulfizetes, &K::tulfizetes);
    bindChoice(m_ui->PenzforgalmiCombo, &K::penzforgalmi);
    bindText(m_ui->elozmenyszla, m_ui->elozmenyszlaszurmod, &K::elozmenyszla, &K::elozmenyMod);
    bindText(m_ui->gyorskod, m_ui->gyorskodszurmod, &K::gyorskod, &K::gyorskodMod);
    bindText(m_ui->jogcimneve, m_ui->jogcimneveszurmod, &K::jogcimneve, &K::jogcimneveMod);
    bindText(m_ui->tetelmegjegyzes, m_ui->tetelmegjegyzesszurmod, &K::tetelMegjegyzes, &K::tetelMegjegyzesMod);
    bindText(m_ui->vtsz, m_ui->vtszszurmod, &K::vtsz, &K::vtszMod);
    bindCheckList(m_ui->AfakulcsCLB, &K::AfakulcsCsop, m_ui->AfakulcsMindBtn, m_ui->AfakulcsInverzBtn);
    bindCheckList(m_ui->Csoport1CLB, &K::Csoport1Csop, m_ui->CsoportMindBtn, m_ui->CsoportInverzBtn);
    // Returns nullopt when there is no objection to the criteria, otherwise a refusal carrying the
    // message to show. The single rule tested here is kiegyenlitesJellegMegadva().
    check = [this](K& k) -> std::optional<FilterRefusal> {
        if (!invoices::kiegyenlitesJellegMegadva(k)) {
            return FilterRefusal{invoices::SzuresMezoHiba};
        }
        return std::nullopt;
    };
    // The type goes in first, so that the clearing runs on criteria that already carry the
    // window's type. The partner id is a member of the window and has to be zeroed separately, or
    // a cleared filter would still hand out the old partner.
    reset = [this](K& k) {
        k.SzamlaTipus = SzamlaTipus;
        k.SzuresTorlese();
        KivalasztottPartnerID = 0;
    };
    // Loads a check list from the database only while it is empty. A list that already has entries
    // is left untouched, so the state of its entries survives a further call, and a newly added
    // database row does not show up in it either.
    lists = [](const QSqlDatabase& db, K& k) {
        if (k.FizmodCsop.isEmpty()) {
            k.FizmodCsop = common::CsoportListaFeltoltes(
                db, u"fizmod"_s, QString(), u"megnevezes"_s, u"id"_s, u"megnevezes"_s, false);
        }
        if (k.AfakulcsCsop.isEmpty()) {
            k.AfakulcsCsop = common::CsoportListaFeltoltes(
                db, u"afakulcs"_s, QString(), u"kulcs desc, hosszunev"_s, u"id"_s, u"hosszunev"_s, true);
        }
        if (k.Csoport1Csop.isEmpty()) {
            k.Csoport1Csop = common::CsoportListaFeltoltes(
                db, u"csoportok"_s, u"tipus = 'C1'"_s, u"megnevezes"_s, u"id"_s, u"megnevezes"_s, true);
        }
    };

    // F3 opens the partner or the title register as picker, by the page in front; each
    // works once its register has plugged in.
    m_ui->PartnerKeresesBtn->setText(u"Keresés [F3]"_s);
    // Both launchers are tested once, while the window is being built; a register plugged in later
    // takes effect in the next window.
    m_ui->PartnerKeresesBtn->setEnabled(bool(launchers::partnerValaszto()));
    m_ui->JogcimKeresesBtn->setText(u"Keresés [F3]"_s);
    m_ui->JogcimKeresesBtn->setEnabled(bool(launchers::jogcimTallozo()));
    // Kept in a variable because the button and the key of the first page both run it.
    auto partnerKereses = [this] {
        pickPartner(m_ui->ugyfelnev, m_ui->ugyfelnevszurmod, invoices::TorzsbolMod, KivalasztottPartnerID);
    };
    connect(m_ui->PartnerKeresesBtn, &QToolButton::clicked, this, partnerKereses);
    connect(m_ui->JogcimKeresesBtn, &QToolButton::clicked, this, &TSzamlaSzuresForm::jogcimKereses);
    // The entries go by page position: the partner picker serves the first page, the title picker
    // the second. Reordering the pages means reordering this list too.
    setPages(m_ui->PageControl, {{partnerKereses, {}}, {[this] { jogcimKereses(); }, {}}});
    ActSzuresKi->setProperty("keyHint", u"[ Shift+F4 ]"_s);

    // Once the name or its mode is changed, the stored id would stand for a partner that is no
    // longer the one shown, so it is dropped.
    forgetPartnerOnChange(m_ui->ugyfelnev, {m_ui->ugyfelnevszurmod}, [this] { KivalasztottPartnerID = 0; });
    // The signal comes only when the index really changes. criteriaShown() therefore calls the
    // same method, which covers a change of type with the same mode.
    connect(m_ui->elozmenyszlaszurmod, &QComboBox::currentIndexChanged, this, &TSzamlaSzuresForm::elozmenyModValtas);
    addPeriodButton(m_ui->IdoszakBtn1, m_ui->kelttol, m_ui->keltig);
    addPeriodButton(m_ui->IdoszakBtn2, m_ui->teljesitestol, m_ui->teljesitesig);
    addPeriodButton(m_ui->IdoszakBtn3, m_ui->esedekessegtol, m_ui->esedekessegig);
    addPeriodButton(m_ui->IdoszakBtn4, m_ui->kiegyenlitestol, m_ui->kiegyenlitesig);
    addPeriodButton(m_ui->IdoszakBtn5, m_ui->afaesedtol, m_ui->afaesedig);
    // Both memo buttons write to the same pair of session dates, so the later one pressed wins.
    auto store = [](const QDate& from, const QDate& to) {
        session().SzamlaIdoszakTol = from;
        session().SzamlaIdoszakIg = to;
    };
    addMemoButton(m_ui->KeltMemoBtn,
                  m_ui->kelttol,
                  m_ui->keltig,
                  store,
                  u"A számla kelténél most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s);
    addMemoButton(m_ui->TeljesitesMemoBtn,
                  m_ui->teljesitestol,
                  m_ui->teljesitesig,
                  store,
                  u"A teljesítés dátumánál most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s);
    // Runs last, when the bindings and the callbacks are in place. SzamlaTipus still has its
    // default "K" here, because an opener can set it only after construction.
    SzuresTorlese();
}

TSzamlaSzuresForm::~TSzamlaSzuresForm() = default;

// Adapts the captions to SzamlaTipus. Any type other than "K" gets the incoming wording. The
// amount label is built from the check box text set just above it, so for "K" it reads
// "Kintlévőség:", and the order of these lines matters.
void TSzamlaSzuresForm::Init()
{
    criteria().init = true;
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

// Takes over a complete preset, including its type and partner.
void TSzamlaSzuresForm::setKriteriumok(const invoices::SzamlaSzuresKriteriumok& k)
{
    // The assignment below replaces the whole structure, so the init mark made by Init() is put
    // aside and restored; a preset must not change it.
    const bool init = criteria().init;
    criteria() = k;
    criteria().init = init;
    SzamlaTipus = k.SzamlaTipus;
    showAll();
    // Has to follow showAll(): filling in the partner name counts as a change and would zero the
    // id through the handler set in the constructor.
    KivalasztottPartnerID = k.KivalasztottPartnerID;
}

invoices::SzamlaSzuresKriteriumok TSzamlaSzuresForm::kriteriumok() const
{
    invoices::SzamlaSzuresKriteriumok k = criteria();
    k.SzamlaTipus = SzamlaTipus;
    k.KivalasztottPartnerID = KivalasztottPartnerID;
    return k;
}

// The preceding-invoice fields belong to incoming invoices, type "B". The text field also needs
// index 0, "van:", since the other two modes have nothing to search for.
void TSzamlaSzuresForm::elozmenyModValtas()
{
    const bool b = SzamlaTipus == u"B"_s;
    m_ui->LabelElozmeny->setVisible(b);
    m_ui->elozmenyszlaszurmod->setVisible(b);
    m_ui->elozmenyszla->setVisible(b && m_ui->elozmenyszlaszurmod->currentIndex() == 0);
}

void TSzamlaSzuresForm::FormShow()
{
    m_ui->PageControl->setCurrentIndex(0);
    // Stays false if the setting cannot be read, which hides the three fields just as the default
    // "0" does.
    bool vtsz = false;
    dbWork([&] {
        vtsz = common::CegBeallitasOlvas(database(Database::Company), u"VTSZ adatok rogzitese"_s, u"0"_s) == u"1"_s;
    });
    m_ui->LabelVtsz->setVisible(vtsz);
    m_ui->vtszszurmod->setVisible(vtsz);
    m_ui->vtsz->setVisible(vtsz);
    // Decides which of the two date pairs offers its memo button: "TELJESITES", also the default,
    // shows the one at the fulfilment date, any other value the one at the issue date.
    const QString offered =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Számla szűrés felajánlott dátum"_s, u"TELJESITES"_s);
    m_ui->TeljesitesMemoBtn->setVisible(offered == u"TELJESITES"_s);
    m_ui->KeltMemoBtn->setVisible(offered != u"TELJESITES"_s);
    FilterDialog::FormShow();
}

// Picks the first field from two settings. "DATUM" is not a field itself but refers to the offered
// date: with both defaults, DATUM becomes TELJESITES and the cursor lands in teljesitestol. An
// unknown value ends in kelttol.
void TSzamlaSzuresForm::showFocus()
{
    const QString offered =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Számla szűrés felajánlott dátum"_s, u"TELJESITES"_s);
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

// Unlike the partner search, this keeps no id in the window; the picker is given just the code and
// name fields with their mode combos.
void TSzamlaSzuresForm::jogcimKereses()
{
    pickTitle(
        JogcimValasztasSzureshez, m_ui->gyorskod, m_ui->gyorskodszurmod, m_ui->jogcimneve, m_ui->jogcimneveszurmod);
}
