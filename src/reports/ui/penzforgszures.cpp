/*
 * Edits the criteria of the cash flow list. The constructor binds the widgets to the criteria,
 * installs the validation and list-filling callbacks, and passes its widgets, partner id and focus
 * routine to the posting pages shared through the base. On each showing the pages are prepared,
 * the event list is read, and then the base's own show step runs.
 */
#include "penzforgszures.h"

#include "kimutatasszures.h"
#include "konyvelestetel.h"
#include "launchers.h"
#include "session.h"
#include "settings/settings.h"
#include "ui_penzforgszures.h"

#include <QAction>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using reports::PenzforgKriteriumok;

// The criteria object is edited through a reference, so it must outlive the window. The event
// model is a child of the window and is deleted with it.
TPenzforgSzuresForm::TPenzforgSzuresForm(PenzforgKriteriumok& criteria, QWidget* parent)
    : FilterDialog(FormNev, criteria, parent)
    , m_ui(std::make_unique<Ui::TPenzforgSzuresForm>())
    , m_events(new QStandardItemModel(this))
{
    using C = PenzforgKriteriumok;
    m_ui->setupUi(body());
    setWindowTitle(u"Pénzforgalmi lista szűrése"_s);

    for (QComboBox* c : {m_ui->bizonylatszamszurmod,
                         m_ui->esemenyszurmod,
                         m_ui->megjegyzesszurmod,
                         m_ui->gyorskodszurmod,
                         m_ui->jogcimneveszurmod,
                         m_ui->tetelmegjegyzesszurmod}) {
        c->addItems(reports::szovegModok());
    }
    m_ui->ugyfelnevszurmod->addItems(reports::partnerModok());
    reports::iktatoszamMezo(m_ui->iktatoszamtol);
    reports::iktatoszamMezo(m_ui->iktatoszamig);
    reports::osszegMezo(m_ui->bruttoartol);
    reports::osszegMezo(m_ui->bruttoarig);

    bindText(m_ui->iktatoszamtol, &C::iktatoszamtol);
    bindText(m_ui->iktatoszamig, &C::iktatoszamig);
    bindDates(m_ui->datumtol, m_ui->datumig, &C::datumtol, &C::datumig);
    bindText(m_ui->bizonylatszam, m_ui->bizonylatszamszurmod, &C::bizonylatszam, &C::bizonylatszamszurmod);
    bindText(m_ui->ugyfelnev, m_ui->ugyfelnevszurmod, &C::ugyfelnev, &C::ugyfelnevszurmod);
    bindText(m_ui->esemeny, m_ui->esemenyszurmod, &C::esemeny, &C::esemenyszurmod);
    bindText(m_ui->megjegyzes, m_ui->megjegyzesszurmod, &C::megjegyzes, &C::megjegyzesszurmod);
    bindAmounts(m_ui->bruttoartol, m_ui->bruttoarig, &C::bruttoartol, &C::bruttoarig);
    bindCheck(m_ui->CBBevetel, &C::CBBevetel);
    bindCheck(m_ui->CBKiadas, &C::CBKiadas);
    bindCheck(m_ui->CBFotipusK, &C::CBFotipusK);
    bindCheck(m_ui->CBFotipusB, &C::CBFotipusB);
    bindCheck(m_ui->CBFotipusE, &C::CBFotipusE);
    bindText(m_ui->gyorskod, m_ui->gyorskodszurmod, &C::gyorskod, &C::gyorskodszurmod);
    bindText(m_ui->jogcimneve, m_ui->jogcimneveszurmod, &C::jogcimneve, &C::jogcimneveszurmod);
    bindText(m_ui->tetelmegjegyzes, m_ui->tetelmegjegyzesszurmod, &C::tetelmegjegyzes, &C::tetelmegjegyzesszurmod);
    bindCheckList(m_ui->Csoport1CLB, &C::Csoport1Csop, m_ui->Csoport1MindButton, m_ui->Csoport1InverzButton);
    bindCheckList(m_ui->AfakulcsCLB, &C::AfakulcsCsop, m_ui->AfakulcsMindButton, m_ui->AfakulcsInverzButton);
    // Returns a refusal with its warning, or nothing when the criteria are accepted. Only the
    // registry number warning names a box to focus; others carry a null one.
    check = [this](C& c) -> std::optional<FilterRefusal> {
        if (const auto warning = reports::EllenorzesOk(c)) {
            QWidget* focus = nullptr;
            if (*warning == reports::IktatoszamHiba) {
                // The number boxes are on the first page, which must be in front before one of
                // them can take the focus.
                m_ui->PageControl1->setCurrentIndex(0);
                // The lower bound is tested first: if the check reports it, it gets the focus,
                // otherwise the upper one does.
                focus = reports::iktatoszamEllenorzes(c.iktatoszamtol) ? m_ui->iktatoszamtol : m_ui->iktatoszamig;
            }
            return FilterRefusal{*warning, focus};
        }
        return std::nullopt;
    };
    lists = [](const QSqlDatabase& db, C& c) { reports::csoportListakFeltoltese(db, c); };

    // Here this-> is needed because the constructor's parameter hides the criteria() method.
    setPostingPages(postingPages(
        *m_ui,
        reports::TorzsbolMod,
        this->criteria().KivalasztottPartnerID,
        [this] { SetFokuszTab1(); },
        JogcimValasztasSzureshez));
}

TPenzforgSzuresForm::~TPenzforgSzuresForm() = default;

// The event list is read again at each showing, so postings' events added since then can appear.
void TPenzforgSzuresForm::FormShow()
{
    showPostingPages();
    dbWork([&] { reports::esemenyLista(m_ui->esemeny, m_events); });
    FilterDialog::FormShow();
}

// The result is used without a test, so felajanlottMezo must return one of the four boxes and not
// null.
void TPenzforgSzuresForm::SetFokuszTab1()
{
    reports::felajanlottMezo(m_ui->iktatoszamtol, m_ui->bizonylatszam, m_ui->ugyfelnev, m_ui->datumtol)->setFocus();
}
