/*
 * Shows a report page by page in a modal window, from which it can be printed or saved as a PDF.
 * The report enters through setReport; relayout lays out the first page, and stepLayout adds the
 * rest from a timer while the window keeps answering. Printing, the PDF and the jump to the last
 * page call finishLayout first, because they need the full page count. Changes of page, zoom and
 * margins meet in render, which paints m_page at the scale from dotsPerMm and refreshes the label
 * and buttons. The settings dialog feeds m_job, the page range and the report's margins.
 */
#include "nyomtpreview.h"

#include "common/settings.h"
#include "common/text.h"
#include "common/windowmemory.h"
#include "messages/messages.h"
#include "nyomtbeall.h"
#include "pdfmentes.h"
#include "statuswindow.h"
#include "sugo.h"
#include "ui_nyomtpreview.h"
#include "windowgeometry.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString nincsNyomtato = u"Ez a funkció jelenleg nem használható, mert nincs nyomtató telepítve!"_s;

} // namespace

TPreviewForm::TPreviewForm(QWidget* parent)
    : BaseDialog(u"PreviewForm"_s, Kind::Resizable, parent)
    , m_ui(std::make_unique<Ui::TPreviewForm>())
    , m_layoutTimer(new QTimer(this))
{
    // Single shot: stepLayout starts the timer again itself while pages are missing, so a finished
    // layout leaves no timer running.
    m_layoutTimer->setSingleShot(true);
    connect(m_layoutTimer, &QTimer::timeout, this, &TPreviewForm::stepLayout);
    m_ui->setupUi(body());
    setWindowTitle(u"Nyomtatási előkép"_s);
    setHelpTopic(u"nyomtatasielokep.htm"_s);
    m_ui->NagyitasAct->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)});
    m_ui->KicsinyitesAct->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)});
    // The Alt keys are the actions' shortcuts; a mnemonic in the button texts beside them
    // would make both ambiguous, so the texts carry none.
    for (QAction* a : {m_ui->ElsoOldalAct,
                       m_ui->ElozoOldalAct,
                       m_ui->KovetkezoOldalAct,
                       m_ui->UtolsoOldalAct,
                       m_ui->IgazitHosszAct,
                       m_ui->IgazitSzelAct,
                       m_ui->NagyitasAct,
                       m_ui->KicsinyitesAct,
                       m_ui->BeallitasokAct,
                       m_ui->PdfAct}) {
        addPanelButton(a);
    }
    addPanelStretch();
    addPanelButton(m_ui->NyomtatasAct)->setProperty("defaultButton", true);
    addPanelButton(m_ui->BezarasAct);
    // Twelve buttons fill a 1024-pixel screen with their whole texts only when they stand
    // close; the help button goes up to the header, as in the main window.
    setPanelSpacing(2);
    addHeaderButton(m_ui->SugoAct);

    connect(m_ui->ElsoOldalAct, &QAction::triggered, this, [this] { showPage(0); });
    // The neighbours need no bounds check here, because showPage clamps: -1 from the first page
    // becomes 0 and changes nothing.
    connect(m_ui->ElozoOldalAct, &QAction::triggered, this, [this] { showPage(m_page - 1); });
    connect(m_ui->KovetkezoOldalAct, &QAction::triggered, this, [this] { showPage(m_page + 1); });
    connect(m_ui->UtolsoOldalAct, &QAction::triggered, this, [this] {
        // The last index is known only when the layout is complete, so pageCount is read after
        // this call.
        finishLayout();
        showPage(m_doc.pageCount() - 1);
    });
    connect(m_ui->IgazitHosszAct, &QAction::triggered, this, [this] {
        // The percentage is handed on unchanged, so a later plus or minus steps from the last
        // percentage, not from the fitted scale.
        setZoom(common::ElonezetZoom::EgeszOldal, m_zoom.szazalek);
    });
    connect(m_ui->IgazitSzelAct, &QAction::triggered, this, [this] {
        setZoom(common::ElonezetZoom::OldalSzelesseg, m_zoom.szazalek);
    });
    connect(m_ui->NagyitasAct, &QAction::triggered, this, &TPreviewForm::Nagyitas);
    connect(m_ui->KicsinyitesAct, &QAction::triggered, this, &TPreviewForm::Kicsinyites);
    connect(m_ui->BeallitasokAct, &QAction::triggered, this, &TPreviewForm::BeallitasokActExecute);
    connect(m_ui->PdfAct, &QAction::triggered, this, &TPreviewForm::PdfActExecute);
    connect(m_ui->NyomtatasAct, &QAction::triggered, this, &TPreviewForm::NyomtatasActExecute);
    connect(m_ui->BezarasAct, &QAction::triggered, this, &QDialog::reject);
    connect(m_ui->SugoAct, &QAction::triggered, this, [] { ShowHelpTopic(u"nyomtatasielokep.htm"_s); });
    // The first preview opens maximized: the size memory is told so before it reads.
    if (common::RegBeallitasOlvas(true, u"AblakMeret"_s, objectName(), QString()).isEmpty()) {
        common::RegBeallitasIr(true, u"AblakMeret"_s, objectName(), u"MAX"_s);
    }
    // Wheel events arrive at the viewport, not at the scroll area around it, so the filter has to
    // sit there.
    m_ui->ppViewer1->viewport()->installEventFilter(this);
    m_ui->ppViewer1->setBackgroundRole(QPalette::Dark);
}

TPreviewForm::~TPreviewForm() = default;

bool TPreviewForm::Elonezet(report::Report report,
                            QWidget* parent,
                            const std::function<void(printing::JobSettings&)>& adjustJob)
{
    // Fonts and printer settings go onto the report before setReport, which lays out page 1 at
    // once with whatever the report then holds.
    common::ListaBetutipusBeallitas(report, false, true);
    printing::JobSettings job;
    common::NyomtatoBeallitasBetoltes(report, job, false);
    // Runs after the settings are loaded, so its changes win over them.
    if (adjustJob) {
        adjustJob(job);
    }
    TPreviewForm preview(parent);
    preview.ElonezetMod = 0;
    preview.setJobSettings(job);
    preview.setReport(std::move(report));
    // NyomtatasActExecute accepts after a successful print and the close button rejects, so saving
    // a PDF alone gives false.
    return preview.exec() == QDialog::Accepted;
}

void TPreviewForm::setReport(report::Report report)
{
    m_report = std::move(report);
    relayout();
}

void TPreviewForm::relayout()
{
    // Drops a tick left from the earlier layout; the timer starts again below only if the new
    // document still lacks pages.
    m_layoutTimer->stop();
    m_doc = report::startLayout(m_report);
    m_doc.layoutPages(1);
    // Keeps the reader's place after a margin change: with m_page at 4, layout goes on until five
    // pages exist or the document ends. If only three come out, the clamp moves m_page to 2; with
    // none it gives 0.
    layoutUpTo(m_page);
    m_page = std::clamp(m_page, 0, std::max(0, m_doc.pageCount() - 1));
    if (!m_doc.isComplete()) {
        m_layoutTimer->start(0);
    }
    // Before the first showing the viewport has no final size to fit a page to, so that painting
    // is left to FormShow.
    if (isVisible()) {
        render();
    }
}

void TPreviewForm::stepLayout()
{
    // Pages in slices short enough that keys and scrolling keep answering meanwhile.
    QElapsedTimer slice;
    slice.start();
    // The clock is read between batches of four pages, so a slice can overrun 25 ms by the length
    // of one batch.
    while (!m_doc.isComplete() && slice.elapsed() < 25) {
        m_doc.layoutPages(4);
    }
    if (m_doc.isComplete()) {
        // The page shown carries the page count now.
        render();
        return;
    }
    // The shown page is not painted again for each slice. Starting the timer at zero returns to
    // the event loop, so waiting input is handled before the next batch.
    updateLabel();
    m_layoutTimer->start(0);
}

void TPreviewForm::finishLayout()
{
    if (m_doc.isComplete()) {
        return;
    }
    // The callback below processes events, which include timers; a tick of stepLayout must not
    // enter the document while its layout is running.
    m_layoutTimer->stop();
    {
        const StatusWindow::Shown progress;
        // Repaints go through, but keys and clicks stay queued until the layout ends, so no button
        // can start another action halfway.
        m_doc.finishLayout([](double) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    }
    render();
}

void TPreviewForm::layoutUpTo(int page)
{
    // With three pages ready, page 9 asks for 10 - 3 = 7 more. The loop also ends when the
    // document does, so the page may still not exist afterwards and callers clamp their index.
    while (!m_doc.isComplete() && m_doc.pageCount() <= page) {
        m_doc.layoutPages(page + 1 - m_doc.pageCount());
    }
}

bool TPreviewForm::landscape() const
{
    return m_report.page.orientation == QPageLayout::Landscape;
}

void TPreviewForm::FormShow()
{
    const QScreen* screen = this->screen();
    const double scale = screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
    // The width is 1024 pixels at 96 DPI and grows with the screen: 144 DPI gives 1536.
    setMinimumSize(qRound(1024 * scale), 500);
    m_zoom = common::ElonezetNagyitasBetoltes(landscape());
    OldalTartomanyBeallitas(QString());
    render();
    m_ui->NyomtatasAct->setEnabled(true);
    if (auto* b = findChild<QToolButton*>(u"NyomtatasBtn"_s)) {
        b->setFocus();
    }
}

// Accepting and rejecting both pass through here, so the zoom is saved after a print as well as
// after a plain close.
void TPreviewForm::done(int result)
{
    // Nothing lays out for a closed preview.
    m_layoutTimer->stop();
    common::ElonezetNagyitasMentes(landscape(), m_zoom);
    BaseDialog::done(result);
}

void TPreviewForm::OldalTartomanyBeallitas(const QString& range)
{
    // The range belongs to this showing; the job gets it when it prints.
    OldalTartomany = range;
}

void TPreviewForm::showPage(int page)
{
    layoutUpTo(page);
    if (m_doc.pageCount() == 0) {
        return;
    }
    const int p = std::clamp(page, 0, m_doc.pageCount() - 1);
    // Asking for index 5 of five pages clamps to 4; if that page is already shown, nothing is
    // painted. An empty pixmap means nothing has been painted yet, so then even the same page is
    // rendered.
    if (p == m_page && !m_ui->pageLabel->pixmap().isNull()) {
        return;
    }
    m_page = p;
    render();
}

double TPreviewForm::dotsPerMm() const
{
    const double screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    if (m_doc.pageCount() == 0) {
        return screenDpi / 25.4;
    }
    const QSizeF mm = m_doc.pageSizeMm(m_page);
    const QSize view = m_ui->ppViewer1->viewport()->size() - QSize(8, 8);
    switch (m_zoom.mod) {
    case common::ElonezetZoom::EgeszOldal:
        // The smaller ratio makes both sides fit: 210 x 297 mm in a view of 840 x 891 pixels gives
        // min(4, 3) = 3 dots per mm. The floor of 0.5 keeps a tiny view from giving a zero or
        // negative scale.
        return std::max(0.5, std::min(view.width() / mm.width(), view.height() / mm.height()));
    case common::ElonezetZoom::OldalSzelesseg:
        // Room for the vertical scroll bar is taken off, since a page fitted to the width is often
        // taller than the view.
        return std::max(0.5, (view.width() - m_ui->ppViewer1->verticalScrollBar()->sizeHint().width()) / mm.width());
    case common::ElonezetZoom::Szazszazalek:
        return screenDpi / 25.4;
    case common::ElonezetZoom::Szazalek:
        break;
    }
    // At 96 DPI and 150 percent this is 96 / 25.4 * 1.5, about 5.67 dots per mm.
    return screenDpi / 25.4 * m_zoom.szazalek / 100.0;
}

void TPreviewForm::render()
{
    if (m_doc.pageCount() == 0) {
        m_ui->pageLabel->clear();
        m_ui->oldalLabel->clear();
        return;
    }
    const double dpm = dotsPerMm();
    // Times 25.4 turns dots per millimetre into dots per inch.
    QImage img = m_doc.pageImage(m_page, dpm * 25.4);
    m_ui->pageLabel->setPixmap(QPixmap::fromImage(img));
    m_ui->pageLabel->resize(img.size());
    updateLabel();
}

void TPreviewForm::updateLabel()
{
    if (m_doc.pageCount() == 0) {
        return;
    }
    // While layout runs, more pages may follow the last one known, so Next and Last stay enabled
    // there too; showPage lays out what is asked for.
    const bool more = !m_doc.isComplete() || m_page < m_doc.pageCount() - 1;
    m_ui->oldalLabel->setText(m_doc.isComplete() ? u"%1. oldal / %2"_s.arg(m_page + 1).arg(m_doc.pageCount())
                                                 : u"%1. oldal / …"_s.arg(m_page + 1));
    m_ui->ElsoOldalAct->setEnabled(m_page > 0);
    m_ui->ElozoOldalAct->setEnabled(m_page > 0);
    m_ui->KovetkezoOldalAct->setEnabled(more);
    m_ui->UtolsoOldalAct->setEnabled(more);
}

void TPreviewForm::setZoom(common::ElonezetZoom mode, int percent)
{
    m_zoom.mod = mode;
    // The clamp lets callers step past a limit: 5 below the maximum, a step of 10 lands on the
    // maximum.
    m_zoom.szazalek = std::clamp(percent, common::minNagyitas, common::maxNagyitas);
    render();
}

void TPreviewForm::Nagyitas()
{
    if (m_zoom.szazalek < common::maxNagyitas) {
        setZoom(common::ElonezetZoom::Szazalek, m_zoom.szazalek + 10);
    }
}

void TPreviewForm::Kicsinyites()
{
    if (m_zoom.szazalek > common::minNagyitas) {
        setZoom(common::ElonezetZoom::Szazalek, m_zoom.szazalek - 10);
    }
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->ppViewer1->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int dy = wheel->angleDelta().y();
        if (dy == 0) {
            // A purely horizontal wheel movement is left to the viewport's own handling.
            return false;
        }
        if (wheel->modifiers() & Qt::ControlModifier) {
            dy > 0 ? Nagyitas() : Kicsinyites();
        } else {
            QScrollBar* bar = m_ui->ppViewer1->verticalScrollBar();
            bar->setValue(bar->value() + (dy > 0 ? -20 : 20));
        }
        // Consumes the event, otherwise the viewport would scroll a second time by itself.
        return true;
    }
    return BaseDialog::eventFilter(watched, event);
}

void TPreviewForm::resizeEvent(QResizeEvent* event)
{
    BaseDialog::resizeEvent(event);
    // Only the two fitted modes depend on the window's size; a fixed percentage keeps its image.
    if (isVisible() && m_zoom.mod != common::ElonezetZoom::Szazalek
        && m_zoom.mod != common::ElonezetZoom::Szazszazalek) {
        render();
    }
}

void TPreviewForm::NyomtatasActExecute()
{
    if (!m_ui->NyomtatasAct->isEnabled()) {
        return;
    }
    if (!printing::printers().hasPrinter()) {
        platform::messages().warning(nincsNyomtato);
        return;
    }
    // The range can be checked only against the final page count.
    finishLayout();
    const auto pages = common::OldalTartomanyLapok(OldalTartomany, m_doc.pageCount());
    if (!pages) {
        platform::messages().warning(u"A megadott oldalak nem szerepelnek a listában!"_s);
        return;
    }
    m_ui->NyomtatasAct->setEnabled(false);
    // Works on a copy: the page list and the single-copy setting below must not stay in m_job,
    // which a second try after a failure starts from.
    printing::JobSettings job = m_job;
    job.pages = *pages;
    bool ok = true;
    if (job.copies > 1 && job.duplex != QPrinter::DuplexNone && common::DuplexPeldanyonkent()) {
        // Each copy a duplex job of its own, so two-sided copies never share a sheet.
        const int copies = job.copies;
        job.copies = 1;
        // Three copies become three jobs; the first failure ends the loop, with the earlier copies
        // already sent.
        for (int i = 0; i < copies && ok; ++i) {
            ok = printing::printers().print(m_doc, job);
        }
    } else {
        ok = printing::printers().print(m_doc, job);
    }
    if (!ok) {
        platform::messages().warning(u"A nyomtatás nem sikerült!"_s);
        m_ui->NyomtatasAct->setEnabled(true);
        return;
    }
    accept();
}

void TPreviewForm::PdfActExecute()
{
    finishLayout();
    // The whole document is handed over: the page range and the copies apply to paper only.
    common::PdfMentes(m_doc, common::FajlnevTisztitas(m_doc.documentName()), this);
}

void TPreviewForm::BeallitasokActExecute()
{
    TNyomtBeallForm dialog(this);
    dialog.setValues(m_job, m_report.page.marginsMm, OldalTartomany);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const TNyomtBeallForm::Values v = dialog.values();
    m_job.copies = v.copies;
    m_job.printerName = common::NyomtatoNevForditas(v.printer);
    m_job.tray = common::NyomtatoNevForditas(v.tray);
    m_job.duplex = v.duplex ? QPrinter::DuplexShortSide : QPrinter::DuplexNone;
    m_job.collate = true;
    switch (v.pages) {
    case TNyomtBeallForm::Pages::All:
        OldalTartomanyBeallitas(QString());
        break;
    case TNyomtBeallForm::Pages::Current:
        // m_page counts from 0 and the range from 1, so index 2 is stored as "3".
        OldalTartomanyBeallitas(QString::number(m_page + 1));
        break;
    case TNyomtBeallForm::Pages::Part:
        finishLayout();
        OldalTartomanyBeallitas(v.from + u"-"_s + v.to);
        break;
    }
    QMarginsF& m = m_report.page.marginsMm;
    // Margins move the page breaks, so a change needs a new layout from the start; equal values
    // spare it.
    if (v.top != m.top() || v.bottom != m.bottom()) {
        m.setTop(v.top);
        m.setBottom(v.bottom);
        relayout();
    }
}
