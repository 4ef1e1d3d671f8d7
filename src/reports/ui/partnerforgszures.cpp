/*
 * Lets the user narrow the invoices behind the partner turnover list. The constructor ties each
 * input widget to a member of the criteria object and hands the base two callbacks, one that may
 * refuse the criteria and one that fills their lists from the database. Captions depend on the
 * invoice type, while the offered date kind, a stored setting, decides which memo button shows and
 * can decide where the focus starts. A partner picked from the register is remembered by id beside
 * the typed name.
 */
#include "partnerforgszures.h"

#include "kimutatasszures.h"
#include "launchers.h"
#include "session.h"
#include "settings/settings.h"
#include "ui_partnerforgszures.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using reports::PartnerForgKriteriumok;

namespace {

// FormShow and showFocus both ask here, so the visible memo button and the first date box follow
// the same setting. It is read on every call, so a changed setting counts at the next showing.
QString felajanlottDatum()
{
    return platform::Settings::read(true, u"Beállítások"_s, u"Számla szűrés felajánlott dátum"_s, u"TELJESITES"_s);
}

} // namespace

TPartnerForgSzuresForm::TPartnerForgSzuresForm(PartnerForgKriteriumok& criteria, QWidget* parent)
    : FilterDialog(FormNev, criteria, parent)
    , m_ui(std::make_unique<Ui::TPartnerForgSzuresForm>())
{
    using C = PartnerForgKriteriumok;
    m_ui->setupUi(body());
    setWindowTitle(u"Számlák szűrése"_s);
    QFont bold = m_ui->FejlecLabel->font();
    bold.setBold(true);
    m_ui->FejlecLabel->setFont(bold);

    m_ui->bizonylatszamszurmod->addItems(reports::szovegModok());
    m_ui->megjegyzesszurmod->addItems(reports::szovegModok());
    m_ui->ugyfelnevszurmod->addItems(reports::partnerModok());
    m_ui->PenzforgalmiCombo->addItems({u"csak pénzforgalmi elszámolású számlák"_s,
                                       u"csak a nem pénzforgalmi elszámolású számlák"_s,
                                       u"minden számla megjelenítése"_s});
    // The braced list needs elements of one type; the casts give QLineEdit* whichever subclass a
    // box has.
    for (QLineEdit* e : {static_cast<QLineEdit*>(m_ui->nettoartol),
                         static_cast<QLineEdit*>(m_ui->nettoarig),
                         static_cast<QLineEdit*>(m_ui->afatol),
                         static_cast<QLineEdit*>(m_ui->afaig),
                         static_cast<QLineEdit*>(m_ui->bruttoartol),
                         static_cast<QLineEdit*>(m_ui->bruttoarig),
                         static_cast<QLineEdit*>(m_ui->tartozastol),
                         static_cast<QLineEdit*>(m_ui->tartozasig)}) {
        reports::osszegMezo(e);
    }

    bindText(m_ui->bizonylatszam, m_ui->bizonylatszamszurmod, &C::bizonylatszam, &C::bizonylatszamszurmod);
    bindText(m_ui->ugyfelnev, m_ui->ugyfelnevszurmod, &C::ugyfelnev, &C::ugyfelnevszurmod);
    bindDates(m_ui->kelttol, m_ui->keltig, &C::kelttol, &C::keltig);
    bindDates(m_ui->teljesitestol, m_ui->teljesitesig, &C::teljesitestol, &C::teljesitesig);
    bindDates(m_ui->esedekessegtol, m_ui->esedekessegig, &C::esedekessegtol, &C::esedekessegig);
    bindDates(m_ui->kiegyenlitestol, m_ui->kiegyenlitesig, &C::kiegyenlitestol, &C::kiegyenlitesig);
    bindDates(m_ui->afaesedtol, m_ui->afaesedig, &C::afaesedtol, &C::afaesedig);
    bindText(m_ui->megjegyzes, m_ui->megjegyzesszurmod, &C::megjegyzes, &C::megjegyzesszurmod);
    bindCheckList(m_ui->FizmodCLB, &C::FizmodCsop, m_ui->FizmodMindButton, m_ui->FizmodInverzButton);
    bindChoice(m_ui->PenzforgalmiCombo, &C::PenzforgalmiCombo);
    bindCheck(m_ui->CBKiegyenlitett, &C::CBKiegyenlitett);
    bindCheck(m_ui->CBKeskiegyenlitett, &C::CBKeskiegyenlitett);
    bindCheck(m_ui->CBKintlevoseg, &C::CBKintlevoseg);
    bindCheck(m_ui->CBLejartKintlevoseg, &C::CBLejartKintlevoseg);
    bindCheck(m_ui->CBTulfizetes, &C::CBTulfizetes);
    bindAmounts(m_ui->nettoartol, m_ui->nettoarig, &C::nettoartol, &C::nettoarig);
    bindAmounts(m_ui->afatol, m_ui->afaig, &C::afatol, &C::afaig);
    bindAmounts(m_ui->bruttoartol, m_ui->bruttoarig, &C::bruttoartol, &C::bruttoarig);
    bindAmounts(m_ui->tartozastol, m_ui->tartozasig, &C::tartozastol, &C::tartozasig);
    // An empty result accepts the criteria. Whatever the warning, the focus target is the first
    // settlement box.
    check = [this](C& c) -> std::optional<FilterRefusal> {
        if (const auto warning = reports::partnerForgEllenorzes(c)) {
            return FilterRefusal{*warning, m_ui->CBKiegyenlitett};
        }
        return std::nullopt;
    };
    lists = [](const QSqlDatabase& db, C& c) { reports::partnerForgListakFeltoltese(db, c); };

    // Shared by F3 and the button. The base method is qualified because this local hides its name,
    // and criteria() needs this-> because the constructor's parameter has the same name.
    auto pickPartner = [this] {
        FilterDialogBase::pickPartner(
            m_ui->ugyfelnev, m_ui->ugyfelnevszurmod, reports::TorzsbolMod, this->criteria().KivalasztottPartnerID);
    };
    QAction* kereses = addWindowAction(this, u"ActKereses"_s, u"Keresés"_s, Qt::Key_F3);
    connect(kereses, &QAction::triggered, this, pickPartner);
    // The id belongs to the picked name. Once the name or its mode changes it is reset to 0, or
    // the filter could keep pointing at a partner no longer shown.
    forgetPartnerOnChange(
        m_ui->ugyfelnev, {m_ui->ugyfelnevszurmod}, [this] { this->criteria().KivalasztottPartnerID = 0; });
    connect(m_ui->PartnerKeresesButton, &QPushButton::clicked, this, pickPartner);

    // Both memo buttons write the same session pair, so the later one replaces the earlier.
    // FormShow leaves just one of them visible.
    const auto store = [](const QDate& from, const QDate& to) {
        session().SzamlaIdoszakTol = from;
        session().SzamlaIdoszakIg = to;
    };
    addMemoButton(m_ui->KeltMemoButton,
                  m_ui->kelttol,
                  m_ui->keltig,
                  store,
                  u"A számla kelténél most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s);
    addMemoButton(m_ui->TeljesitesMemoButton,
                  m_ui->teljesitestol,
                  m_ui->teljesitesig,
                  store,
                  u"A teljesítés dátumánál most megadott dátumok kerülnek felajánlásra a program újraindításáig!"_s);
    addPeriodButton(m_ui->KeltIdoszakButton, m_ui->kelttol, m_ui->keltig);
    addPeriodButton(m_ui->TeljesitesIdoszakButton, m_ui->teljesitestol, m_ui->teljesitesig);
    addPeriodButton(m_ui->EsedekessegIdoszakButton, m_ui->esedekessegtol, m_ui->esedekessegig);
    addPeriodButton(m_ui->KiegyenlitesIdoszakButton, m_ui->kiegyenlitestol, m_ui->kiegyenlitesig);
    addPeriodButton(m_ui->AfaesedIdoszakButton, m_ui->afaesedtol, m_ui->afaesedig);
    Init();
}

TPartnerForgSzuresForm::~TPartnerForgSzuresForm() = default;

// Reads the type from the criteria on each call, so it can be run again after the type changes.
void TPartnerForgSzuresForm::Init()
{
    const QString tipus = criteria().SzamlaTipus;
    m_ui->FejlecLabel->setText(reports::partnerForgSzuresFejlec(tipus));
    m_ui->CBKintlevoseg->setText(reports::tartozasFelirat(tipus));
    m_ui->CBLejartKintlevoseg->setText(reports::lejartFelirat(tipus));
    // Built from the box's caption, so it has to come after the line that sets that caption.
    m_ui->TartozasLabel->setText(m_ui->CBKintlevoseg->text() + u" összesen:"_s);
}

void TPartnerForgSzuresForm::FormShow()
{
    // With Enter navigation on, the button refuses the focus, so stepping through the fields
    // passes over it.
    m_ui->PartnerKeresesButton->setFocusPolicy(session().EnterNavigacio ? Qt::NoFocus : Qt::StrongFocus);
    m_ui->PartnerKeresesButton->setEnabled(bool(launchers::partnerValaszto()));
    // Any value other than TELJESITES counts as the issue date here, so exactly one of the two
    // buttons is shown.
    const bool teljesites = felajanlottDatum() == u"TELJESITES"_s;
    m_ui->TeljesitesMemoButton->setVisible(teljesites);
    m_ui->KeltMemoButton->setVisible(!teljesites);
    FilterDialog::FormShow();
}

// Tries the preferred box first and the issue date last. With DATUM and TELJESITES set, the order
// is teljesitestol, then kelttol; an unknown value leaves kelttol alone. Qt reports a widget as
// visible only once its window is shown, so an earlier call would focus nothing.
void TPartnerForgSzuresForm::showFocus()
{
    QString field = platform::Settings::read(true, u"Beállítások"_s, u"Szűrés felajánlás mező"_s, u"DATUM"_s);
    if (field == u"DATUM"_s) {
        field = felajanlottDatum();
    }
    // A box that cannot take the focus passes it on, down to the issue date.
    QList<QWidget*> order;
    // Both number settings lead to the same box, the document number.
    if (field == u"IKTATOSZAM"_s || field == u"BIZONYLATSZAM"_s) {
        order << m_ui->bizonylatszam;
    }
    if (field == u"UGYFELNEV"_s) {
        order << m_ui->ugyfelnev;
    }
    if (field == u"TELJESITES"_s) {
        order << m_ui->teljesitestol;
    }
    order << m_ui->kelttol;
    for (QWidget* w : order) {
        if (w->isEnabled() && w->isVisible()) {
            w->setFocus();
            return;
        }
    }
}
