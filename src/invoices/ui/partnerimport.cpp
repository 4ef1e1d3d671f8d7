/*
 * Takes partners from a spreadsheet in two modes, 'U' for new ones and 'M' for updating existing
 * ones. The base wizard handles the file page and the reading; nextPage here decides what follows
 * the column page (1), the reading page (2) and the preview (3). readSheet leaves the accepted
 * rows and the check log in m_beolvasas, which the preview shows and the final commit writes. The
 * column choices are not stored in a member: oszlopok() reads them from the boxes whenever they
 * are needed.
 */
#include "partnerimport.h"

#include "messages/messages.h"
#include "statuswindow.h"
#include "ui_partnerimport.h"

#include <QAction>
#include <QComboBox>
#include <QTableWidget>

using namespace Qt::Literals::StringLiterals;

// Both modes use the same registry section, so column letters stored in one are offered in the
// other.
TPartnerImportForm::TPartnerImportForm(QChar beemelesMod, QWidget* parent)
    : ImportWizard(u"PartnerImportForm"_s, u"Partnerimport"_s, parent)
    , BeemelesMod(beemelesMod)
    , m_ui(std::make_unique<Ui::TPartnerImportForm>())
{
    m_ui->setupUi(body());
    const bool uj = BeemelesMod == u'U';
    setWindowTitle(uj ? u"Új partnerek beemelése"_s : u"Meglévő partnerek adatainak frissítése"_s);
    setHelpTopic(u"partner_import.htm"_s);
    m_ui->OszlopSzlaNevLabel->setText(uj ? u"Név*:"_s : u"Név:"_s);
    m_ui->KotelezoLabel->setText(uj ? u"(A kötelezően megadandó mező *-al jelölve!) "_s
                                    : u"(Kizárólag csak azokat az adatokat adja meg, melyeket frissíteni kíván!) "_s);
    m_ui->AzoLabel->setVisible(!uj);
    m_ui->OszlopAzo->setVisible(!uj);
    // Filled separately because setupPages fills only the boxes found on Lap2, while this one
    // belongs to the file page.
    m_ui->OszlopAzo->addItems(columnLetters());
    setupPages(pagesOf(*m_ui), m_ui->OszlopSzlaNev);
}

TPartnerImportForm::~TPartnerImportForm() = default;

void TPartnerImportForm::FormShow()
{
    // restorePages does not cover this box, so it is restored here under its own key, with column
    // "A" when nothing is stored.
    if (BeemelesMod == u'M') {
        m_ui->OszlopAzo->setCurrentText(reg(u"OszlopAzo"_s, u"A"_s));
    }
    restorePages();
}

invoices::PartnerBeemelesMod TPartnerImportForm::mod() const
{
    return BeemelesMod == u'M' ? invoices::PartnerBeemelesMod::Modositas : invoices::PartnerBeemelesMod::Uj;
}

// Turns the chosen letters into column numbers, where 0 means that the field is not in the sheet.
// The code column is set in update mode only, as its box is hidden otherwise.
invoices::PartnerImportOszlopok TPartnerImportForm::oszlopok() const
{
    invoices::PartnerImportOszlopok o;
    if (BeemelesMod == u'M') {
        o.azonosito = column(m_ui->OszlopAzo);
    }
    o.szlanev = column(m_ui->OszlopSzlaNev);
    o.szlaorszag = column(m_ui->OszlopSzlaOrszag);
    o.szlairsz = column(m_ui->OszlopSzlaIrsz);
    o.szlavaros = column(m_ui->OszlopSzlaVaros);
    o.szlacim = column(m_ui->OszlopSzlaCim);
    o.adoszam = column(m_ui->OszlopAdoszam);
    o.euadoszam = column(m_ui->OszlopEUAdoszam);
    o.megjegyzes = column(m_ui->OszlopMegjegyzes);
    o.tipus = column(m_ui->OszlopTipus);
    return o;
}

void TPartnerImportForm::readSheet()
{
    // The base class name is needed, as the method without parameters declared here hides the
    // inherited one.
    ImportWizard::readSheet(
        [this](const spreadsheet::Workbook& workbook, int first, int last, const invoices::SorHaladas& progress) {
            // Emptied first, so a read that ends in an exception does not leave the rows and log
            // of an earlier attempt behind.
            m_beolvasas = {};
            m_beolvasas = invoices::PartnerTablazatBeolvasasa(
                database(Database::Company), workbook, mod(), first, last, oszlopok(), progress);
            return SheetRead{m_beolvasas.sorok.size(), m_beolvasas.naplo};
        });
}

void TPartnerImportForm::showPreview()
{
    const auto o = oszlopok();
    QTableWidget* t = m_ui->Elonezet;
    // QTableWidget::clear() removes the header texts along with the cells, so the headers have to
    // be set again on each visit.
    t->clear();
    t->setColumnCount(9);
    t->setHorizontalHeaderLabels({u"Név"_s,
                                  u"Ország"_s,
                                  u"Irsz."_s,
                                  u"Város"_s,
                                  u"Cím"_s,
                                  u"Adószám"_s,
                                  u"EU adószám"_s,
                                  u"Megjegyzés"_s,
                                  u"Típus"_s});
    t->setRowCount(int(m_beolvasas.sorok.size()));
    for (int r = 0; r < m_beolvasas.sorok.size(); ++r) {
        const auto& p = m_beolvasas.sorok[r];
        // The order must match the headers above and the mapped array below. The note is cut to
        // 255 characters for display only; the row that is later committed keeps its full text.
        const QStringList values{p.szlanev,
                                 p.szlaorszag,
                                 p.szlairsz,
                                 p.szlavaros,
                                 p.szlacim,
                                 p.adoszam,
                                 p.euadoszam,
                                 p.megjegyzes.left(255).trimmed(),
                                 invoices::PartnerTipusNev(p.tipus)};
        for (int c = 0; c < values.size(); ++c) {
            t->setItem(r, c, new QTableWidgetItem(values[c]));
        }
    }
    // A column without a letter is hidden. The name has a fixed 1 and so stays visible even in an
    // update that does not touch it. If only the tax number was given, columns 0 and 5 remain.
    // Passing false as well brings back columns hidden by an earlier preview.
    const int mapped[] = {
        1, o.szlaorszag, o.szlairsz, o.szlavaros, o.szlacim, o.adoszam, o.euadoszam, o.megjegyzes, o.tipus};
    for (int c = 0; c < 9; ++c) {
        t->setColumnHidden(c, mapped[c] == 0);
    }
    m_ui->SzamlaloLabel->setText(m_beolvasas.sorok.isEmpty() ? u"A táblázat egyetlen beemelhető sort sem tartalmaz!"_s
                                                             : u"%1 sor megtekintése:"_s.arg(m_beolvasas.sorok.size()));
}

bool TPartnerImportForm::filePageAccepted()
{
    if (BeemelesMod != u'M') {
        return true;
    }
    if (!columnsGiven({m_ui->OszlopAzo})) {
        return false;
    }
    // Stored here because storeColumns is called for the boxes of Lap2 only.
    setReg(u"OszlopAzo"_s, m_ui->OszlopAzo->currentText());
    return true;
}

void TPartnerImportForm::nextPage(int page)
{
    auto& msg = platform::messages();
    if (page == 1) {
        // The name is mandatory for new partners; an update may leave it out.
        if (BeemelesMod == u'U' && !columnsGiven({m_ui->OszlopSzlaNev})) {
            return;
        }
        storeColumns(m_ui->Lap2->findChildren<QComboBox*>());
        readSheet();
    } else if (page == 2) {
        // With an empty log the base wizard comes here by itself right after reading, and no
        // question is asked.
        if (!m_beolvasas.naplo.isEmpty()
            && !msg.yesNo(u"Kérdés"_s,
                          u"A feltárt hibák ellenére biztos benne, hogy folytatja az adatok beemelését?"_s)) {
            return;
        }
        showPreview();
        showPage(3);
    } else {
        // An empty preview can be looked at, but not committed.
        if (m_beolvasas.sorok.isEmpty()) {
            msg.warning(u"A táblázat egyetlen beemelhető sort sem tartalmaz!"_s);
            return;
        }
        if (!msg.yesNo(u"Kérdés"_s,
                       u"Biztos benne, hogy a táblázatban szereplő adatokat szeretné beemelni a "
                       "partnernyilvántartásba?\n(Figyelem: A művelet nem visszavonható!)"_s)) {
            return;
        }
        // Empty means success; otherwise it holds the text to show, and the wizard stays on the
        // preview so that the user can try again or go back.
        std::optional<QString> failure;
        {
            // The block has to close before accept() below, since done() ignores calls while the
            // wizard is busy. It also restores the cursor before a message appears.
            Busy b(*this);
            StatusWindow::Shown progress;
            failure = invoices::PartnerImportalasVeglegesitese(
                database(Database::Company), mod(), m_beolvasas.sorok, oszlopok(), [&](int i, int n) {
                    progress.window().setText(u"Adatok rögzítése folyamatban (%1/%2)"_s.arg(i).arg(n));
                });
        }
        if (failure) {
            msg.warning(*failure);
            return;
        }
        msg.information(u"Az adatok beemelése befejeződött!"_s);
        accept();
    }
}
