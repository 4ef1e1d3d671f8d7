/*
 * Lists the postings that settle one invoice under a head with its totals, and starts adding,
 * changing and deleting them. The caller sets KiegyenlitendoSzamlaID before the dialog is shown;
 * FormShow then runs GenerateQuery, which reads the invoice first and opens the grid after it,
 * because the grid's query depends on the invoice type. After a successful change the dialog sets
 * Valtozott and calls Frissites, so head and grid are read again together. The caller can look at
 * Valtozott afterwards to learn whether its own figures are out of date.
 */
#include "kiegyenlit.h"

#include "common/amounts.h"
#include "db/db.h"
#include "konyveles.h"
#include "konyvelesrogzit.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "szamlanyilvrules.h"
#include "ui_kiegyenlit.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QTableView>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

const QString formName = u"KiegyenlitForm"_s;

QString forint(Money m)
{
    return common::OsszegFormazas(0, m) + u" Ft"_s;
}

// The switch has no default label, so a compiler can point out a colour added later. Green leaves
// the switch and shares the final return, which also gives the function a result for any other
// value.
QString colourSheet(invoices::KiegyenlitesFelirat::Szin szin)
{
    switch (szin) {
    case invoices::KiegyenlitesFelirat::Szin::Kek:
        return u"color: blue;"_s;
    case invoices::KiegyenlitesFelirat::Szin::Piros:
        return u"color: red;"_s;
    case invoices::KiegyenlitesFelirat::Szin::Zold:
        break;
    }
    return u"color: green;"_s;
}

} // namespace

// The field names given here correspond to the columns and aliases of the select in the reload
// function below; a change to one has to be followed in the other.
TKiegyenlitForm::TKiegyenlitForm(QWidget* parent)
    : RegisterDialog(formName,
                     u"wwDBGrid1"_s,
                     {{u"ID"_s, u"Iktatószám"_s, 10},
                      BrowseColumn::hidden(u"SZAMLAID"_s),
                      {u"DATUM"_s, u"Dátum"_s, 12, true, false, Qt::AlignCenter},
                      BrowseColumn::forint(u"OSSZEG"_s, u"Összeg"_s, 15),
                      {u"MEGNEVEZES"_s, u"Gazdasági esemény"_s, 35},
                      {u"MEGJEGYZES"_s, u"Megjegyzés"_s, 50}},
                     u"Kiegyenlítések"_s,
                     parent)
    , m_ui(std::make_unique<Ui::TKiegyenlitForm>())
{
    m_ui->setupUi(this);
    setWindowTitle(u"Kiegyenlítések áttekintése"_s);
    setHelpTopic(u"kiegyenlites.htm"_s);
    // The width is meant for 96 dpi and grows with the screen: at 120 dpi it is 821 * 120 / 96 =
    // 1026. Multiplying first matters, because 120 / 96 alone would be cut to 1.
    setMinimumWidth(821 * logicalDpiX() / 96);
    setActions({m_ui->UjTetelAct, m_ui->ModositasAct, m_ui->TorlesAct, m_ui->FrissitesAct},
               m_ui->ModositasAct,
               m_ui->BezarasAct);

    auto* head = new QGridLayout;
    // Creates an empty, named label for a value that GenerateQuery fills in on each read.
    auto value = [this](const QString& name) {
        auto* l = new QLabel(body());
        l->setObjectName(name);
        return l;
    };
    m_szamlaszam = value(u"SzamlaszamLabel"_s);
    m_ugyfelnev = value(u"UgyfelnevLabel"_s);
    m_fizetendo = value(u"FizetendoLabel"_s);
    m_kifizetve = value(u"KifizetveLabel"_s);
    // The third pair has no fixed caption: its text, colour and visibility follow from how far the
    // invoice is settled.
    m_harmadikFelirat = value(u"HarmadikFelirat"_s);
    m_harmadikErtek = value(u"HarmadikErtek"_s);
    head->addWidget(new QLabel(u"Számlaszám:"_s, body()), 0, 0);
    head->addWidget(m_szamlaszam, 0, 1);
    head->addWidget(new QLabel(u"Partner neve:"_s, body()), 1, 0);
    head->addWidget(m_ugyfelnev, 1, 1);
    head->addWidget(new QLabel(u"Fizetendő végösszeg:"_s, body()), 0, 2);
    head->addWidget(m_fizetendo, 0, 3);
    head->addWidget(new QLabel(u"Kifizetve:"_s, body()), 1, 2);
    head->addWidget(m_kifizetve, 1, 3);
    head->addWidget(m_harmadikFelirat, 2, 2);
    head->addWidget(m_harmadikErtek, 2, 3);
    head->addWidget(new QLabel(u"Könyvelésben szereplő eddigi kiegyenlítések:"_s, body()), 3, 0, 1, 4);
    // Index 0 puts the head above what the base dialog has already placed in the layout.
    if (auto* l = qobject_cast<QBoxLayout*>(body()->layout())) {
        l->insertLayout(0, head);
    }
    // The sign is chosen so that a settling amount is positive for either invoice type. For type
    // "K", income of 10000 shows as 10000 and an outlay of 2000 as -2000; for other types an
    // outlay of 5000 shows as 5000. m_tipus must therefore be set before the grid is opened. Only
    // this fixed expression is joined into the text, while the invoice id is bound as a parameter.
    browse()->reload = [this] {
        dbWork([&] {
            model()->load(database(Database::Company),
                          u"select id, szamlaid, datum::date as datum, "_s
                              + (m_tipus == u"K"_s ? u"(bevetel - kiadas)"_s : u"(kiadas - bevetel)"_s)
                              + u" as osszeg, megnevezes, megjegyzes from konyveles where szamlaid = ? "
                                "order by datum, sorrend, id"_s,
                          {KiegyenlitendoSzamlaID});
        });
    };
    connect(m_ui->UjTetelAct, &QAction::triggered, this, &TKiegyenlitForm::ujTetel);
    connect(m_ui->ModositasAct, &QAction::triggered, this, &TKiegyenlitForm::modositas);
    connect(m_ui->TorlesAct, &QAction::triggered, this, &TKiegyenlitForm::torles);
    connect(m_ui->FrissitesAct, &QAction::triggered, this, [this] { Frissites(browse()->currentId()); });
}

TKiegyenlitForm::~TKiegyenlitForm() = default;

void TKiegyenlitForm::FormShow()
{
    // Cleared on each show, so the flag speaks only of changes made since the dialog was last
    // opened.
    Valtozott = false;
    if (!GenerateQuery()) {
        return;
    }
    grid()->setFocus();
    // An unsettled invoice without postings leads straight to entering the first one, provided the
    // user has the right to add it.
    if (model()->rowCount() == 0 && m_nyitott
        && core::JogosultsagCsendes(u"KONYVELES_UJ"_s, session().CegID, session().FelhasznaloID, true)) {
        // The zero timer lets the show event finish first, so the entry window opens from the
        // event loop and not from inside FormShow.
        QTimer::singleShot(0, this, &TKiegyenlitForm::ujTetel);
    }
}

bool TKiegyenlitForm::GenerateQuery()
{
    // Stays empty when the query runs but finds no invoice, which separates that case from the
    // database error that makes dbWork return false. Both close the dialog, but only the missing
    // invoice is reported here.
    std::optional<std::tuple<QString, QString, Money, Money, QString>> invoice;
    if (!dbWork([&] {
            QSqlQuery q = db::exec(database(Database::Company),
                                   u"select sz.bizonylatszam, u.szlanev, sz.brutto, sz.kiegyenlitve, sz.tipus "
                                   "from szamla sz join ugyfel u on u.id = sz.ugyfelid where sz.id = ?"_s,
                                   {KiegyenlitendoSzamlaID});
            if (q.next()) {
                // The amounts are taken as decimal text, so they do not pass through a binary
                // floating-point value. The type is trimmed because it is later compared with "K"
                // exactly, and a padded "K " would select the wrong sign.
                invoice = std::make_tuple(q.value(0).toString(),
                                          q.value(1).toString(),
                                          Money::fromDecimalText(q.value(2).toString()),
                                          Money::fromDecimalText(q.value(3).toString()),
                                          q.value(4).toString().trimmed());
            }
        })) {
        closeAtOnce();
        return false;
    }
    if (!invoice) {
        platform::messages().warning(u"A kiválasztott számla nem található!"_s);
        closeAtOnce();
        return false;
    }
    const auto& [szam, nev, brutto, kiegyenlitve, tipus] = *invoice;
    m_tipus = tipus;
    m_szamlaszam->setText(szam);
    m_ugyfelnev->setText(nev);
    m_fizetendo->setText(forint(brutto));
    m_kifizetve->setText(forint(kiegyenlitve));
    const invoices::KiegyenlitesFelirat f = invoices::kiegyenlitesFelirat(tipus, brutto, kiegyenlitve);
    m_harmadikFelirat->setText(f.felirat);
    m_harmadikFelirat->setStyleSheet(colourSheet(f.szin));
    m_harmadikErtek->setStyleSheet(colourSheet(f.szin));
    m_harmadikErtek->setText(forint(f.ertek));
    m_harmadikErtek->setVisible(f.ertekLathato);
    // The third amount is visible just when something is left open, so its visibility also serves
    // as the open flag that FormShow tests.
    m_nyitott = f.ertekLathato;
    // Has to follow the assignment of m_tipus, which the reload function reads when it builds its
    // query.
    browse()->open(0);
    return true;
}

void TKiegyenlitForm::Frissites(int positionId)
{
    // GenerateQuery must come first, since the row can be found only in the fresh list. If it
    // fails, the dialog is already closing and no row is selected.
    if (GenerateQuery() && positionId > 0) {
        browse()->setCurrentId(positionId);
    }
}

void TKiegyenlitForm::ujTetel()
{
    if (!core::Jogosultsag(u"KONYVELES_UJ"_s)) {
        return;
    }
    // A first argument of 0 asks for a new posting, tied to the invoice given next; modositas
    // passes the posting's id there instead. A result above 0 is the saved posting's id.
    const int id = KonyvelesRogzitMeghiv(0, KiegyenlitendoSzamlaID, u"SZAMLA"_s, formName);
    if (id > 0) {
        Valtozott = true;
        Frissites(id);
    }
}

void TKiegyenlitForm::modositas()
{
    if (model()->rowCount() == 0) {
        // With nothing to change, the command acts as a new entry, which makes its own check of
        // the user's rights.
        ujTetel();
        return;
    }
    if (!core::Jogosultsag(u"KONYVELES_MEGTEKINT"_s)) {
        return;
    }
    grid()->setEnabled(false);
    const int id = KonyvelesRogzitMeghiv(browse()->currentId(), 0, QString(), formName);
    // Enabled again before the focus call, because Qt does not give focus to a disabled widget.
    grid()->setEnabled(true);
    grid()->setFocus();
    if (id > 0) {
        Valtozott = true;
        Frissites(id);
    }
}

void TKiegyenlitForm::torles()
{
    if (model()->rowCount() == 0 || !core::Jogosultsag(u"KONYVELES_TOROL"_s)) {
        return;
    }
    // Stays false both when dbWork fails and when KonyvelesTorles reports that nothing was
    // deleted; in either case the list is not read again.
    bool deleted = false;
    dbWork([&] { deleted = postings::KonyvelesTorles(database(Database::Company), browse()->currentId()); });
    if (deleted) {
        Valtozott = true;
        Frissites(0);
    }
}
