/*
 * Connects the controls of the posting filter to the fields of the criteria object passed in, so
 * the window keeps no filter values of its own. The constructor does the one-time work: it fills
 * the combos, binds the controls, and gives the base class the closing check and the loader of the
 * tick lists. Each showing then runs FormShow, which refreshes what depends on the company
 * database and the settings before the base class takes over. The starting field is chosen by
 * SetFokuszTab1, which serves both the base class and the posting pages.
 */
#include "konyvelesszuresform.h"

#include "browsemenus.h"
#include "common/settings.h"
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
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

// Shared by eight combos. The partner name appends its own entry after these, so a new text added
// here would shift that entry's index.
const QStringList haromMod = {u"kezdődik:"_s, u"pontosan:"_s, u"tartalmazza:"_s};

} // namespace

TKonyvelesSzuresForm::TKonyvelesSzuresForm(postings::PostingCriteria& criteria, QWidget* parent)
    : FilterDialog(u"KonyvelesSzuresForm"_s, criteria, parent)
    , m_ui(std::make_unique<Ui::TKonyvelesSzuresForm>())
{
    using C = postings::PostingCriteria;
    // Creates the widgets. Everything below takes its pointers from m_ui, so nothing may be bound
    // before this call.
    m_ui->setupUi(body());
    setWindowTitle(u"Könyvelt tételek szűrése"_s);

    for (QComboBox* c : {m_ui->bizonylatszamszurmod,
                         m_ui->esemenyszurmod,
                         m_ui->megjegyzesszurmod,
                         m_ui->tetelmegjegyzesszurmod,
                         m_ui->gyorskodszurmod,
                         m_ui->jogcimneveszurmod,
                         m_ui->vtszszurmod}) {
        c->addItems(haromMod);
    }
    // Only the partner name gets a fourth entry, at index 3, behind the three common ones.
    m_ui->ugyfelnevszurmod->addItems(haromMod + QStringList{u"törzsből:"_s});
    m_ui->SzamlaParCombo->addItems(postings::szamlaParSzovegek());
    for (QLineEdit* e : {m_ui->iktatoszamtol, m_ui->iktatoszamig}) {
        // Digits only; what else is typed is dropped.
        connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
            // textEdited reports typing only, not setText, so the correction below does not call
            // this handler again. The bindings of the two boxes use the same conversion.
            const QString digits = postings::iktatoszamSzoveg(t);
            if (digits != t) {
                e->setText(digits);
            }
        });
    }

    bindText(m_ui->iktatoszamtol, &C::iktatoszamtol, postings::iktatoszamSzoveg);
    bindText(m_ui->iktatoszamig, &C::iktatoszamig, postings::iktatoszamSzoveg);
    bindDates(m_ui->datumtol, m_ui->datumig, &C::datumtol, &C::datumig);
    bindDates(m_ui->afaesedtol, m_ui->afaesedig, &C::afaesedtol, &C::afaesedig);
    bindText(m_ui->bizonylatszam, m_ui->bizonylatszamszurmod, &C::bizonylatszam, &C::bizonylatszamszurmod);
    bindText(m_ui->ugyfelnev, m_ui->ugyfelnevszurmod, &C::ugyfelnev, &C::ugyfelnevszurmod);
    bindText(m_ui->esemeny, m_ui->esemenyszurmod, &C::esemeny, &C::esemenyszurmod);
    bindAmounts(m_ui->nettoartol, m_ui->nettoarig, &C::nettoartol, &C::nettoarig);
    bindAmounts(m_ui->afatol, m_ui->afaig, &C::afatol, &C::afaig);
    bindAmounts(m_ui->bruttoartol, m_ui->bruttoarig, &C::bruttoartol, &C::bruttoarig);
    bindText(m_ui->megjegyzes, m_ui->megjegyzesszurmod, &C::megjegyzes, &C::megjegyzesszurmod);
    bindCheck(m_ui->CBBevetel, &C::CBBevetel);
    bindCheck(m_ui->CBKiadas, &C::CBKiadas);
    bindCheck(m_ui->CBFotipusK, &C::CBFotipusK);
    bindCheck(m_ui->CBFotipusB, &C::CBFotipusB);
    bindCheck(m_ui->CBFotipusE, &C::CBFotipusE);
    bindChoice(m_ui->SzamlaParCombo, &C::SzamlaParCombo);
    bindText(m_ui->tetelmegjegyzes, m_ui->tetelmegjegyzesszurmod, &C::tetelmegjegyzes, &C::tetelmegjegyzesszurmod);
    bindText(m_ui->gyorskod, m_ui->gyorskodszurmod, &C::gyorskod, &C::gyorskodszurmod);
    bindText(m_ui->jogcimneve, m_ui->jogcimneveszurmod, &C::jogcimneve, &C::jogcimneveszurmod);
    bindText(m_ui->vtsz, m_ui->vtszszurmod, &C::vtsz, &C::vtszszurmod);
    bindCheckList(
        m_ui->PenzintezetCLB, &C::PenzintezetCsop, m_ui->PenzintezetMindButton, m_ui->PenzintezetInverzButton);
    bindCheckList(m_ui->Csoport1CLB, &C::Csoport1Csop, m_ui->Csoport1MindButton, m_ui->Csoport1InverzButton);
    bindCheckList(m_ui->AfakulcsCLB, &C::AfakulcsCsop, m_ui->AfakulcsMindButton, m_ui->AfakulcsInverzButton);
    // A warning from the rule becomes a refusal that carries its text; an empty result raises no
    // objection.
    check = [](C& c) -> std::optional<FilterRefusal> {
        if (const auto warning = postings::EllenorzesOk(c)) {
            return FilterRefusal{*warning};
        }
        return std::nullopt;
    };
    lists = [](const QSqlDatabase& db, C& c) { postings::csoportListakFeltoltese(db, c); };

    // The parameter named criteria hides the method of the same name here, hence the explicit
    // this->.
    setPostingPages(postingPages(
        *m_ui,
        postings::TorzsbolMod,
        this->criteria().KivalasztottPartnerID,
        [this] { SetFokuszTab1(); },
        JogcimValasztasSzureshez));
    addPeriodButton(m_ui->AfaesedIdoszakButton, m_ui->afaesedtol, m_ui->afaesedig);

    // Starts empty and belongs to the window. FormShow fills column 0, which the lookup is told to
    // use.
    m_events = new QStandardItemModel(this);
    m_ui->esemeny->setLookupModel(m_events, 0, 0);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TKonyvelesSzuresForm::~TKonyvelesSzuresForm() = default;

void TKonyvelesSzuresForm::FormShow()
{
    showPostingPages();
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        QSqlQuery q(db);
        postings::EsemenyListaBetoltes(q, QDate::currentDate());
        // The window can be shown repeatedly; without clearing, each showing would append the
        // events again.
        m_events->clear();
        while (q.next()) {
            m_events->appendRow(new QStandardItem(q.value(0).toString()));
        }
        // A company without this setting counts as "0", so the label, the mode combo and the text
        // box are hidden together.
        const bool vtsz = common::CegBeallitasOlvas(db, postings::VtszAdatokRogzitese, u"0"_s) == u"1"_s;
        for (QWidget* w : {static_cast<QWidget*>(m_ui->VtszLabel),
                           static_cast<QWidget*>(m_ui->vtszszurmod),
                           static_cast<QWidget*>(m_ui->vtsz)}) {
            w->setVisible(vtsz);
        }
    });
    m_ui->esemeny->setSearchMode(platform::LookupEdit::searchModeFromSetting(
        platform::Settings::read(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"AUTO+POPUP"_s)));
    // Comes last, so the suggestions and the visible fields are already settled when the base
    // class shows the window.
    FilterDialog::FormShow();
}

void TKonyvelesSzuresForm::SetFokuszTab1()
{
    const QString field = platform::Settings::read(true, u"Beállítások"_s, u"Szűrés felajánlás mező"_s, u"DATUM"_s);
    // The date is the start for "DATUM" and equally for a setting value that none of the branches
    // knows.
    QWidget* target = m_ui->datumtol;
    if (field == u"IKTATOSZAM"_s) {
        target = m_ui->iktatoszamtol;
    } else if (field == u"BIZONYLATSZAM"_s) {
        target = m_ui->bizonylatszam;
    } else if (field == u"UGYFELNEV"_s) {
        target = m_ui->ugyfelnev;
    }
    // A disabled widget cannot take the focus, so the date stands in for it.
    if (!target->isEnabled()) {
        target = m_ui->datumtol;
    }
    target->setFocus();
}
