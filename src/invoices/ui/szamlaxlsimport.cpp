/*
 * Leads the user from a spreadsheet to stored outgoing invoices. nextPage() drives the steps: it
 * reads the rows into m_beolvasas, derives the VAT rates with their titles into m_bontas, has
 * these checked, shows the preview and finally commits. Each step builds on what the one before
 * left in these two members, so the order cannot be changed. A step that fails or is declined
 * returns without moving on, and the user can correct the input and try again.
 */
#include "szamlaxlsimport.h"

#include "common/settings.h"
#include "jogcimek.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "singleinstance.h"
#include "statuswindow.h"
#include "szamlaimportelonezet.h"
#include "ui_szamlaxlsimport.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString nincsSor = u"A táblázat egyetlen beemelhető sort sem tartalmaz!"_s;

} // namespace

TSzamlaImportForm::TSzamlaImportForm(QWidget* parent)
    : ImportWizard(u"SzamlaImportForm"_s, u"KSzamlaImport"_s, parent)
    , m_ui(std::make_unique<Ui::TSzamlaImportForm>())
{
    m_ui->setupUi(body());
    setWindowTitle(u"Kimenő számlák beemelése Excel-ből"_s);
    setHelpTopic(u"szamlaimport.htm"_s);
    // The width follows the screen's logical DPI: 555 at 96, and 694 at 120 (693.75 rounded). The
    // height is a fixed 623.
    setMinimumSize(qRound(555 * logicalDpiX() / 96.0), 623);
    setupPages(pagesOf(*m_ui), m_ui->OszlopBizonylatszam);
    m_ui->KulcsRacs->setColumnCount(2);
    m_ui->KulcsRacs->setHorizontalHeaderLabels({u"ÁFA kulcs"_s, u"Jogcím"_s});
    m_ui->KulcsRacs->horizontalHeader()->setStretchLastSection(true);
    m_ui->KulcsRacs->verticalHeader()->hide();
    // Lets eventFilter() see the Enter key before the grid handles it.
    m_ui->KulcsRacs->installEventFilter(this);
    m_ui->Elonezet->verticalHeader()->hide();
    connect(m_ui->KulcsRacs, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { JogcimValasztas(row); });
    // When the box declares that cash accounting applies to every invoice, a column for it has no
    // meaning: the combo is locked and set back to its first entry.
    connect(m_ui->CBPenzforgalmiAfas, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->OszlopPenzforgalmiAfas->setEnabled(!on);
        if (on) {
            m_ui->OszlopPenzforgalmiAfas->setCurrentIndex(0);
        }
    });
}

TSzamlaImportForm::~TSzamlaImportForm() = default;

void TSzamlaImportForm::FormShow()
{
    restorePages();
    m_ui->CBPenzforgalmiAfas->setChecked(reg(u"CBPenzforgalmiAfas"_s, u"0"_s) == u"1"_s);
    // Repeats by hand what the toggled handler does. That signal is sent only when the state
    // changes, so a box that already has the stored state would leave the combo unadjusted.
    m_ui->OszlopPenzforgalmiAfas->setEnabled(!m_ui->CBPenzforgalmiAfas->isChecked());
    if (m_ui->CBPenzforgalmiAfas->isChecked()) {
        m_ui->OszlopPenzforgalmiAfas->setCurrentIndex(0);
    }
}

// Enter in the rate grid opens the title picker for the current row, as a double click does.
// Returning true consumes the key, so it does not go on to the grid. currentRow() is -1 when no
// cell is current, and the key then takes its normal way.
bool TSzamlaImportForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->KulcsRacs && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_ui->KulcsRacs->currentRow() >= 0) {
            JogcimValasztas(m_ui->KulcsRacs->currentRow());
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

// The columns without which the first step does not go on. The cash accounting column is missing
// on purpose: it is optional, and nextPage() stores it separately.
QList<QComboBox*> TSzamlaImportForm::kotelezoOszlopok() const
{
    return {m_ui->OszlopBizonylatszam,
            m_ui->OszlopPartner,
            m_ui->OszlopFizmod,
            m_ui->OszlopKelt,
            m_ui->OszlopTeljesites,
            m_ui->OszlopEsedekesseg,
            m_ui->OszlopNetto,
            m_ui->OszlopAFA};
}

// Collects the column choices for the reader. Zero in penzforgalmi means that no column was given;
// a ticked box forces it to zero, so the box and a column never apply together.
invoices::SzamlaImportOszlopok TSzamlaImportForm::oszlopok() const
{
    invoices::SzamlaImportOszlopok o;
    o.bizonylatszam = column(m_ui->OszlopBizonylatszam);
    o.partner = column(m_ui->OszlopPartner);
    o.fizmod = column(m_ui->OszlopFizmod);
    o.kelt = column(m_ui->OszlopKelt);
    o.teljesites = column(m_ui->OszlopTeljesites);
    o.esedekesseg = column(m_ui->OszlopEsedekesseg);
    o.netto = column(m_ui->OszlopNetto);
    o.afa = column(m_ui->OszlopAFA);
    o.mindenPenzforgalmi = m_ui->CBPenzforgalmiAfas->isChecked();
    o.penzforgalmi = o.mindenPenzforgalmi ? 0 : column(m_ui->OszlopPenzforgalmiAfas);
    return o;
}

void TSzamlaImportForm::readSheet()
{
    ImportWizard::readSheet(
        [this](const spreadsheet::Workbook& workbook, int first, int last, const invoices::SorHaladas& progress) {
            // Emptied before the read, so that a read broken off by an exception leaves no rows of
            // an earlier sheet behind for the next step to accept.
            m_beolvasas = {};
            m_beolvasas =
                invoices::TablazatBeolvasasa(database(Database::Company), workbook, first, last, oszlopok(), progress);
            return SheetRead{m_beolvasas.sorok.size(), m_beolvasas.naplo};
        });
}

// Rebuilds the grid so that row r shows m_bontas[r]; JogcimValasztas() relies on this match. The
// table owns its items and deletes the old ones when setItem() replaces them.
void TSzamlaImportForm::showRates()
{
    QTableWidget* t = m_ui->KulcsRacs;
    t->setRowCount(int(m_bontas.size()));
    for (int r = 0; r < m_bontas.size(); ++r) {
        auto* rate = new QTableWidgetItem(invoices::SzamlaImportKulcsSzoveg(m_bontas[r].afaszazalek));
        rate->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(r, 0, rate);
        t->setItem(r, 1, new QTableWidgetItem(m_bontas[r].jogcimNev));
    }
}

void TSzamlaImportForm::showPreview()
{
    QTableWidget* t = m_ui->Elonezet;
    const QStringList& headers = invoices::SzamlaImportElonezetFejlec();
    QList<QStringList> lines;
    // If this fails, lines stays empty and the label below says that there is no row to import.
    dbWork([&] { lines = invoices::SzamlaImportElonezet(database(Database::Company), m_beolvasas.sorok, m_bontas); });
    t->clear();
    // The column count has to come before the labels, since labels for columns that do not exist
    // are ignored.
    t->setColumnCount(int(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        for (int c = 0; c < lines[r].size(); ++c) {
            auto* item = new QTableWidgetItem(lines[r][c]);
            if (c >= 7 && c <= 9) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            t->setItem(r, c, item);
        }
    }
    const auto o = oszlopok();
    // The last column is shown only if the box or a chosen column supplies cash accounting data.
    // It is set in both directions, so it returns when the user goes back and picks a column.
    t->setColumnHidden(int(headers.size()) - 1, !o.mindenPenzforgalmi && o.penzforgalmi == 0);
    m_ui->SzamlaloLabel->setText(lines.isEmpty() ? nincsSor : u"%1 sor megtekintése:"_s.arg(lines.size()));
}

// Lets the user choose the title for one rate. Rows outside the list and calls during running work
// are ignored.
void TSzamlaImportForm::JogcimValasztas(int row)
{
    if (row < 0 || row >= m_bontas.size() || busy()) {
        return;
    }
    // A reference into the list, so the choice is what the later check and the commit receive. A
    // cancelled picker leaves it unchanged.
    invoices::KulcsBontas& k = m_bontas[row];
    JogcimTallozasBeallitas b;
    b.KivalasztandoID = k.jogcimkod;
    b.penzmozgas = 0; // "csak bevételek"
    // The rate is held in hundredths: 2700 makes the picker filter for 27.0.
    b.AfaSzazalekSzures = k.afaszazalek / 100.0;
    if (const auto sor = JogcimTallozas(this, b)) {
        k.jogcimkod = sor->ID;
        k.jogcimNev = sor->MEGNEVEZES;
        showRates();
    }
    m_ui->KulcsRacs->setCurrentCell(row, 1);
    m_ui->KulcsRacs->setFocus();
}

// Receives the index of the page being left, counted from zero, so showPage(3) brings up the
// fourth page. The last branch takes every number other than 1, 2 and 3 and commits.
void TSzamlaImportForm::nextPage(int page)
{
    auto& msg = platform::messages();
    if (page == 1) {
        if (!columnsGiven(kotelezoOszlopok())) {
            return;
        }
        storeColumns(kotelezoOszlopok());
        // With the box ticked the combo was set back to its first entry; storing that would
        // overwrite the column remembered from an earlier import.
        if (!m_ui->CBPenzforgalmiAfas->isChecked()) {
            storeColumns({m_ui->OszlopPenzforgalmiAfas});
        }
        setReg(u"CBPenzforgalmiAfas"_s, m_ui->CBPenzforgalmiAfas->isChecked() ? u"1"_s : u"0"_s);
        readSheet();
    } else if (page == 2) {
        if (m_beolvasas.sorok.isEmpty()) {
            msg.warning(nincsSor);
            return;
        }
        if (!m_beolvasas.naplo.isEmpty()
            && !msg.yesNo(u"Kérdés"_s,
                          u"A feltárt hibák ellenére biztos benne, hogy folytatja az adatok beemelését?\n"
                          "(Ez hiányos importálást eredményezhet!)"_s)) {
            return;
        }
        // Replaces the whole list, including titles picked on an earlier pass through this page.
        if (!dbWork(
                [&] { m_bontas = invoices::AfakulcsokDetektalasa(database(Database::Company), m_beolvasas.sorok); })) {
            return;
        }
        showRates();
        showPage(3);
        m_ui->KulcsRacs->setCurrentCell(0, 1);
        m_ui->KulcsRacs->setFocus();
    } else if (page == 3) {
        std::optional<QString> failure;
        const QSqlDatabase db = database(Database::Company);
        {
            // The inner block ends the busy state before a warning is shown.
            Busy b(*this);
            failure = invoices::AfaszazalekEllenorzesOk(db, m_bontas, m_beolvasas.sorok);
        }
        if (failure) {
            msg.warning(*failure);
            m_ui->KulcsRacs->setFocus();
            return;
        }
        // Sorts the rows themselves rather than a copy, so the preview and the commit see the same
        // order.
        invoices::ElonezetSorrend(m_beolvasas.sorok);
        showPreview();
        // Titles are remembered only after the check has accepted them, one setting for each rate.
        for (const invoices::KulcsBontas& k : m_bontas) {
            // A setting that cannot be written only loses the remembered title.
            common::CegBeallitasIr(
                db, invoices::SzamlaImportJogcimBeallitas(k.afaszazalek), QString::number(k.jogcimkod));
        }
        showPage(4);
        m_ui->Elonezet->setFocus();
    } else {
        ImportalasVeglegesitese();
    }
}

// Asks the final question and stores the invoices. Success closes the wizard; failure shows the
// reason and stays on the preview.
void TSzamlaImportForm::ImportalasVeglegesitese()
{
    auto& msg = platform::messages();
    if (m_beolvasas.sorok.isEmpty()) {
        msg.warning(nincsSor);
        return;
    }
    if (!msg.yesNo(u"Kérdés"_s,
                   u"Biztos benne, hogy a táblázatban szereplő kimenő számlákat szeretné beemelni a programba?\n"
                   "(Figyelem: A művelet nem visszavonható!)"_s)) {
        return;
    }
    // The save fills in partners and rounding on its own copy: a failed attempt leaves the
    // previewed rows as they were for another try.
    QList<invoices::ImportSzamla> sorok = m_beolvasas.sorok;
    invoices::SzamlaImportEredmeny eredmeny;
    {
        Busy b(*this);
        m_ui->Elonezet->setEnabled(false);
        StatusWindow::Shown progress;
        // The first callback reports the invoices one by one, the second announces the settlements
        // that are recorded as a separate phase.
        eredmeny = invoices::ImportalasVeglegesitese(
            database(Database::Company),
            sorok,
            m_bontas,
            [&](int i, int n) { progress.window().setText(u"Számlák rögzítése folyamatban (%1/%2)"_s.arg(i).arg(n)); },
            [&] { progress.window().setText(u"Számla kiegyenlítések rögzítése folyamatban..."_s); });
        m_ui->Elonezet->setEnabled(true);
    }
    if (!eredmeny.sikeres) {
        msg.warning(eredmeny.hiba);
        m_ui->SzamlaloLabel->setText(u"%1 sor megtekintése:"_s.arg(m_beolvasas.sorok.size()));
        return;
    }
    m_ui->SzamlaloLabel->setText(u"A számlák beemelése befejeződött!"_s);
    msg.information(invoices::SzamlaImportZaroUzenet(eredmeny));
    accept();
}

void registerSzamlaImport()
{
    launchers::add(launchers::KimenoSzamlaXlsImport, [](QWidget* parent) {
        // The right is tested first; without it the single-instance check is not made at all.
        if (!core::Jogosultsag(u"KSZAMLA_XLS_IMPORT"_s) || !windowMayOpen(u"SzamlaImportForm"_s)) {
            return;
        }
        TSzamlaImportForm form(parent);
        form.exec();
    });
}
