/*
 * Yearly summary window: the money columns of one year by month, with optional opening and closing
 * rows. GenerateQuery() turns the filter criteria into build conditions, marks the list as
 * filtered or not, and reads the chosen year into m_lista, from which the grid rows, the footer
 * and the print data are taken. The opening and closing checkbox and the filter exclude each
 * other: a filtered build clears the box, and a click on it in a filtered list is refused.
 */
#include "eveslista.h"

#include "connections.h"
#include "eveslistanyomt.h"
#include "eveslistaszures.h"
#include "formstyle.h"
#include "konyveles.h"
#include "messages/messages.h"
#include "session.h"
#include "settings/settings.h"
#include "ui_eveslista.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using reports::EvesSor;

namespace {

const QString beallitasok = u"Beállítások"_s;

// Pairs a money column with its UTF-8 grid title. The oszlopok table drives both evesModel() and
// showFooter(), so an entry added there gets its column and its total together.
struct Oszlop
{
    postings::MoneyColumn c;
    const char* title;
};
// The grid shows the details of income and expense before their totals.
const Oszlop oszlopok[] = {{postings::Bevert, "Értékesítés~árbevétele"},
                           {postings::Bevegyeb1, "Egyéb, adóalapot~érintő bevétel"},
                           {postings::Bevegyeb2, "Adóalapot nem~érintő bevétel"},
                           {postings::Bevafa, "Fizetendő~ÁFA"},
                           {postings::Bevetel, "ÖSSZESEN~BEVÉTEL"},
                           {postings::Kiaanyag, "Anyag- és~árubeszerzés"},
                           {postings::Kiaszolg, "Közvetített~szolg. értéke"},
                           {postings::Kiaber, "Alkalmazottak~bére és közterhei"},
                           {postings::Kiavallkiv, "Vállalkozói~kivét"},
                           {postings::Kiaegyeb1, "Egyéb kiadások~(költség)"},
                           {postings::Kiaberuh, "Beruházási~költség"},
                           {postings::Kiaegyeb2, "Egyéb kiadások~(nem költség)"},
                           {postings::Kiaafa, "Levonható~ÁFA"},
                           {postings::Kiadas, "ÖSSZESEN~KIADÁS"}};

EvesSorok* evesModel(TEvesListaForm* w)
{
    using Column = EvesSorok::Column;
    BrowseColumn honap{u"CALCMEGNEVEZES"_s, u"Hónap"_s, 16, true, true};
    // The month label is text, so sorting goes by the numeric HO in the hidden last column.
    honap.sortAs = u"HO"_s;
    QList<Column> columns{{honap, [w](const EvesSor& s) { return QVariant(reports::HonapFelirat(s.HO, w->ev())); }}};
    for (const Oszlop& o : oszlopok) {
        // The cell function runs long after this loop, so it captures its own copy of the column
        // index. For the first entry it returns s.osszeg[postings::Bevert].
        const postings::MoneyColumn c = o.c;
        columns.append({BrowseColumn::forint(postings::moneyColumnNames().at(c), QString::fromUtf8(o.title), 13),
                        [c](const EvesSor& s) { return QVariant::fromValue(s.osszeg[c]); }});
    }
    BrowseColumn ho = BrowseColumn::hidden(u"HO"_s);
    ho.title = u"Hónap"_s;
    columns.append({ho, [](const EvesSor& s) { return QVariant(s.HO); }});
    // The first function returns HO + 1, so a row with HO 0 yields 1 rather than 0; the second
    // returns HO unchanged.
    return new EvesSorok(
        columns, [](const EvesSor& s) { return qint64(s.HO) + 1; }, [](const EvesSor& s) { return s.HO; });
}

} // namespace

// The criteria are held by reference and must outlive the window; the filter dialog and
// GenerateQuery() work on the same object. As the model is made before the base class, evesModel()
// may only store the window pointer.
TEvesListaForm::TEvesListaForm(Kriteriumok& criteria, QWidget* parent)
    : KimutatasAblak(FormNev, u"EvesGrid"_s, evesModel(this), u"Éves össz. lista"_s, parent)
    , m_criteria(criteria)
    , m_ui(std::make_unique<Ui::TEvesListaForm>())
    , m_rows(static_cast<EvesSorok*>(rows()))
{
    m_ui->setupUi(this);
    szuro<TEvesListaSzuresForm>(m_criteria);
    setHelpTopic(u"eveslista.htm"_s);
    Jellemzok j;
    j.cim = u"Éves összesítő lista"_s;
    j.jog = u"EVESOSSZLISTA_LISTANYOMTATAS"_s;
    j.nyomtatoAblak = u"EveslistanyomtForm"_s;
    j.minimumSzelesseg = 1024;
    j.kereses = false;
    j.pozicio = false;
    keret(j);

    evValasztas();
    m_nyitoZaro = new QCheckBox(u"Éves nyitás-zárás mutatása"_s, body());
    m_nyitoZaro->setObjectName(u"CBMutatNyitoZaro"_s);
    felsoSav()->addSpacing(12);
    felsoSav()->addWidget(m_nyitoZaro);
    // clicked is emitted for the user's action and not for setChecked(), so setting the box from
    // code neither saves the choice nor starts a rebuild.
    connect(m_nyitoZaro, &QCheckBox::clicked, this, &TEvesListaForm::NyitoZaroClick);
    enterNavigacio(m_nyitoZaro);
    footer();

    // The style is chosen by the column's field name, so it does not depend on the order of the
    // oszlopok table.
    m_rows->headerStyle = [this](int column, BrowseCellStyle& s) {
        bevetelKiadasFejlec(m_rows->columns()[column].field, s);
    };
}

TEvesListaForm::~TEvesListaForm() = default;

void TEvesListaForm::FormShow()
{
    // The stored choice is put into the box before the first build, because GenerateQuery() reads
    // the box and not the setting. A missing setting reads as "0", which leaves the box unchecked.
    evesMegjelenites([this] {
        const QSignalBlocker block(m_nyitoZaro);
        m_nyitoZaro->setChecked(platform::Settings::read(true, beallitasok, reports::NyitoZaroKulcs, u"0"_s) == u"1"_s);
    });
}

void TEvesListaForm::GenerateQuery()
{
    const reports::EvesEpites e = reports::EvesListaFeltetel(m_criteria);
    // The marker is set before reading, and the box is cleared before its state goes into the
    // query, so a filtered read gets false for the yearly rows.
    szuresJelzes(e.szurt, e.leiras);
    if (e.szurt) {
        // A filtered list has no yearly rows; the stored choice stays.
        const QSignalBlocker block(m_nyitoZaro);
        m_nyitoZaro->setChecked(false);
    }
    const int evszam = epitendoEv();
    reports::EvesLista lista;
    // The result is first read into a local, so m_lista, rows and footer are replaced together
    // after success; a failure empties all three through sikertelenEpites().
    if (olvasas([&] {
            lista = reports::EvesListaOlvasas(dataModule().MainConnection(), e, evszam, m_nyitoZaro->isChecked());
        })) {
        m_lista = lista;
        m_rows->setRows(m_lista.sorok);
        showFooter();
    }
}

void TEvesListaForm::sikertelenEpites()
{
    m_lista = {};
    m_rows->setRows({});
    showFooter();
}

void TEvesListaForm::showFooter()
{
    BrowseFooter* f = footer();
    f->clear();
    for (const Oszlop& o : oszlopok) {
        f->setText(m_rows->fieldColumn(postings::moneyColumnNames().at(o.c)), reports::Ft(m_lista.osszesen[o.c]));
    }
}

void TEvesListaForm::NyitoZaroClick()
{
    if (!m_nyitoZaro->isEnabled()) {
        return;
    }
    // The click has already toggled the box by now, so after the warning it is set back, and
    // neither the setting nor the list changes.
    if (szurt()) {
        platform::messages().warning(reports::NyitoZaroSzuresTiltas);
        const QSignalBlocker block(m_nyitoZaro);
        m_nyitoZaro->setChecked(false);
        return;
    }
    // FormShow() restores this value at the next opening; the rebuild below takes the state from
    // the box itself.
    platform::Settings::write(true, beallitasok, reports::NyitoZaroKulcs, m_nyitoZaro->isChecked() ? u"1"_s : u"0"_s);
    Frissites();
}

std::unique_ptr<QDialog> TEvesListaForm::nyomtatasAblak()
{
    reports::EvesNyomtatasAdatok a;
    a.lista = m_lista;
    // rowsInOrder() is handed over beside m_lista, so the print has the rows in the grid's order
    // as well as the totals.
    a.sorok = m_rows->rowsInOrder();
    a.ev = ev();
    a.szurt = szurt();
    a.leiras = SzuresLeiras();
    return std::make_unique<TEveslistanyomtForm>(std::move(a), this);
}

core::ExportTabla TEvesListaForm::exportTabla()
{
    // The shared table is used as it is; exportOsszesen() is not overridden here, so each column
    // gets the default total.
    return KimutatasAblak::exportTabla();
}

QString TEvesListaForm::exportFajlnev()
{
    return u"Éves összesítő lista "_s + QString::number(ev());
}
