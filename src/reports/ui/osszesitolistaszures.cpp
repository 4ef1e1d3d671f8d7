/*
 * Edits the criteria of the summary lists by binding each widget to a criteria member through
 * FilterDialog. The constructor fills the mode lists, makes the bindings and installs the check
 * and list-loading callbacks; FormShow then reads the company setting and the event names before
 * it hands over to the base.
 */
#include "osszesitolistaszures.h"

#include "common/settings.h"
#include "kimutatasszures.h"
#include "konyvelestetel.h"
#include "launchers.h"
#include "session.h"
#include "settings/settings.h"
#include "ui_osszesitolistaszures.h"

#include <QAction>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using reports::OsszesitoKriteriumok;

TOsszesitolistaSzuresForm::TOsszesitolistaSzuresForm(OsszesitoKriteriumok& criteria, QWidget* parent)
    : FilterDialog(FormNev, criteria, parent)
    , m_ui(std::make_unique<Ui::TOsszesitolistaSzuresForm>())
    , m_events(new QStandardItemModel(this))
{
    using C = OsszesitoKriteriumok;
    m_ui->setupUi(body());
    setWindowTitle(u"Összesítő lista szűrése"_s);

    // These six fields share one list of modes, while the partner name below has its own, so a
    // mode index of one kind must not be read as the other.
    for (QComboBox* c : {m_ui->esemenyszurmod,
                         m_ui->megjegyzesszurmod,
                         m_ui->tetelmegjegyzesszurmod,
                         m_ui->gyorskodszurmod,
                         m_ui->jogcimneveszurmod,
                         m_ui->vtszszurmod}) {
        c->addItems(reports::szovegModok());
    }
    m_ui->ugyfelnevszurmod->addItems(reports::partnerModok());

    // Each binding pairs widgets with pointers to criteria members; a text field is bound together
    // with its mode, and a new field needs both.
    bindDates(m_ui->datumtol, m_ui->datumig, &C::datumtol, &C::datumig);
    bindText(m_ui->ugyfelnev, m_ui->ugyfelnevszurmod, &C::ugyfelnev, &C::ugyfelnevszurmod);
    bindText(m_ui->esemeny, m_ui->esemenyszurmod, &C::esemeny, &C::esemenyszurmod);
    bindText(m_ui->megjegyzes, m_ui->megjegyzesszurmod, &C::megjegyzes, &C::megjegyzesszurmod);
    bindCheck(m_ui->CBFotipusK, &C::CBFotipusK);
    bindCheck(m_ui->CBFotipusB, &C::CBFotipusB);
    bindCheck(m_ui->CBFotipusE, &C::CBFotipusE);
    bindCheck(m_ui->CBBevetel, &C::CBBevetel);
    bindCheck(m_ui->CBKiadas, &C::CBKiadas);
    bindCheckList(
        m_ui->PenzintezetCLB, &C::PenzintezetCsop, m_ui->PenzintezetMindButton, m_ui->PenzintezetInverzButton);
    bindText(m_ui->tetelmegjegyzes, m_ui->tetelmegjegyzesszurmod, &C::tetelmegjegyzes, &C::tetelmegjegyzesszurmod);
    bindText(m_ui->gyorskod, m_ui->gyorskodszurmod, &C::gyorskod, &C::gyorskodszurmod);
    bindText(m_ui->jogcimneve, m_ui->jogcimneveszurmod, &C::jogcimneve, &C::jogcimneveszurmod);
    bindText(m_ui->vtsz, m_ui->vtszszurmod, &C::vtsz, &C::vtszszurmod);
    bindCheckList(m_ui->Csoport1CLB, &C::Csoport1Csop, m_ui->Csoport1MindButton, m_ui->Csoport1InverzButton);
    bindCheckList(m_ui->AfakulcsCLB, &C::AfakulcsCsop, m_ui->AfakulcsMindButton, m_ui->AfakulcsInverzButton);
    // A warning from osszesitoEllenorzes becomes a refusal, and nullopt means there is nothing to
    // object to.
    check = [](C& c) -> std::optional<FilterRefusal> {
        if (const auto warning = reports::osszesitoEllenorzes(c)) {
            return FilterRefusal{*warning};
        }
        return std::nullopt;
    };
    lists = [](const QSqlDatabase& db, C& c) { reports::osszesitoListakFeltoltese(db, c); };

    // this-> is needed because the constructor's parameter criteria hides the member function of
    // that name.
    setPostingPages(postingPages(
        *m_ui,
        reports::TorzsbolMod,
        this->criteria().KivalasztottPartnerID,
        [this] { SetFokuszTab1(); },
        JogcimValasztasSzureshez));
}

TOsszesitolistaSzuresForm::~TOsszesitolistaSzuresForm() = default;

// vtsz starts as false and the setting defaults to 0, so the tariff number row shows only when the
// setting reads 1.
void TOsszesitolistaSzuresForm::FormShow()
{
    showPostingPages();
    bool vtsz = false;
    dbWork([&] {
        vtsz = common::CegBeallitasOlvas(database(Database::Company), u"VTSZ adatok rogzitese"_s, u"0"_s) == u"1"_s;
        reports::esemenyLista(m_ui->esemeny, m_events);
    });
    // Without the tariff numbers being kept the row is hidden, and so never restricts.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->VtszLabel),
                       static_cast<QWidget*>(m_ui->vtszszurmod),
                       static_cast<QWidget*>(m_ui->vtsz)}) {
        w->setVisible(vtsz);
    }
    // Hiding the widgets alone would leave an earlier value in the criteria, still restricting the
    // list unseen. It is cleared before the base's FormShow runs.
    if (!vtsz) {
        criteria().vtsz.clear();
    }
    FilterDialog::FormShow();
}

// Used both as the dialog's opening focus and as a callback of the posting pages. UGYFELNEV
// selects the partner name; any other value, including the default DATUM, selects the start date.
void TOsszesitolistaSzuresForm::SetFokuszTab1()
{
    const QString field = platform::Settings::read(true, u"Beállítások"_s, u"Szűrés felajánlás mező"_s, u"DATUM"_s);
    (field == u"UGYFELNEV"_s ? static_cast<QWidget*>(m_ui->ugyfelnev) : m_ui->datumtol)->setFocus();
}
