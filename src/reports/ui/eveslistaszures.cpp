/*
 * Filter dialog for the yearly summary list. The constructor ties each widget to a member of the
 * criteria object and supplies the base class with two callbacks, one that checks the criteria and
 * one that fills their group lists from the database. The partner can be typed as text or picked
 * from the partner list; a picked partner's ID is kept in the criteria beside the name, so it must
 * be dropped when the name no longer stands for that pick.
 */
#include "eveslistaszures.h"

#include "kimutatas.h"
#include "kimutatasszures.h"
#include "launchers.h"
#include "session.h"
#include "ui_eveslistaszures.h"

#include <QPushButton>
#include <QStandardItemModel>

using namespace Qt::Literals::StringLiterals;
using reports::EvesListaKriteriumok;

TEvesListaSzuresForm::TEvesListaSzuresForm(EvesListaKriteriumok& criteria, QWidget* parent)
    : FilterDialog(FormNev, criteria, parent)
    , m_ui(std::make_unique<Ui::TEvesListaSzuresForm>())
    , m_events(new QStandardItemModel(this))
{
    using C = EvesListaKriteriumok;
    m_ui->setupUi(body());
    setWindowTitle(u"Éves összesítő lista szűrése"_s);
    // The mode boxes get their items before bindText() ties them to the criteria. The partner name
    // has its own mode list, which differs from that of the event and the note.
    for (QComboBox* c : {m_ui->esemenyszurmod, m_ui->megjegyzesszurmod}) {
        c->addItems(reports::szovegModok());
    }
    m_ui->ugyfelnevszurmod->addItems(reports::partnerModok());

    bindText(m_ui->ugyfelnev, m_ui->ugyfelnevszurmod, &C::ugyfelnev, &C::ugyfelnevszurmod);
    bindText(m_ui->esemeny, m_ui->esemenyszurmod, &C::esemeny, &C::esemenyszurmod);
    bindText(m_ui->megjegyzes, m_ui->megjegyzesszurmod, &C::megjegyzes, &C::megjegyzesszurmod);
    bindCheck(m_ui->CBBevetel, &C::CBBevetel);
    bindCheck(m_ui->CBKiadas, &C::CBKiadas);
    bindCheck(m_ui->CBFotipusK, &C::CBFotipusK);
    bindCheck(m_ui->CBFotipusB, &C::CBFotipusB);
    bindCheck(m_ui->CBFotipusE, &C::CBFotipusE);
    bindCheckList(
        m_ui->PenzintezetCLB, &C::PenzintezetCsop, m_ui->PenzintezetMindButton, m_ui->PenzintezetInverzButton);
    // A warning text from EllenorzesOk() becomes a refusal; nullopt means the criteria are
    // accepted.
    check = [](C& c) -> std::optional<FilterRefusal> {
        if (const auto warning = reports::EllenorzesOk(c)) {
            return FilterRefusal{*warning};
        }
        return std::nullopt;
    };
    lists = [](const QSqlDatabase& db, C& c) { reports::csoportListakFeltoltese(db, c); };

    // F3 and the button share this function. It runs after the constructor has returned, so it
    // reaches the criteria through this->criteria() and not through the constructor's parameter of
    // the same name.
    auto pickPartner = [this] {
        FilterDialogBase::pickPartner(
            m_ui->ugyfelnev, m_ui->ugyfelnevszurmod, reports::TorzsbolMod, this->criteria().KivalasztottPartnerID);
    };
    QAction* kereses = addWindowAction(this, u"ActKereses"_s, u"Keresés"_s, Qt::Key_F3);
    connect(kereses, &QAction::triggered, this, pickPartner);
    connect(m_ui->PartnerKeresesButton, &QPushButton::clicked, this, pickPartner);
    // The ID 0 stands for no picked partner.
    forgetPartnerOnChange(m_ui->ugyfelnev, {m_ui->ugyfelnevszurmod, m_ui->esemenyszurmod}, [this] {
        this->criteria().KivalasztottPartnerID = 0;
    });
}

TEvesListaSzuresForm::~TEvesListaSzuresForm() = default;

void TEvesListaSzuresForm::FormShow()
{
    // With Enter navigation on, the button takes no focus, so moving from field to field passes
    // over it; it can still be clicked.
    m_ui->PartnerKeresesButton->setFocusPolicy(session().EnterNavigacio ? Qt::NoFocus : Qt::StrongFocus);
    // The button is usable only when a partner chooser has been registered with the launchers.
    m_ui->PartnerKeresesButton->setEnabled(bool(launchers::partnerValaszto()));
    // The events are read at each showing and not in the constructor, so the choice follows the
    // database.
    dbWork([&] { reports::esemenyLista(m_ui->esemeny, m_events); });
    FilterDialog::FormShow();
}

void TEvesListaSzuresForm::showFocus()
{
    m_ui->ugyfelnev->setFocus();
}
