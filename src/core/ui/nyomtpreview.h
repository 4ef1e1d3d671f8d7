#pragma once

#include "basedialog.h"
#include "common/printing.h"
#include "printing/printing.h"
#include "report/document.h"
#include "report/report.h"

#include <functional>
#include <memory>

class QTimer;

namespace Ui {
class TPreviewForm;
}

// The one preview of every print: pages painted only when shown, zoom remembered per
// orientation, the printer dialog, PDF and print. A print window lends it its report for
// one modal showing. Page 1 shows as soon as it is laid out; the rest is laid out from the
// event loop while the user looks and pages on ("1. oldal / …" until the count is known),
// and finished under the progress window before anything needs the whole count: printing,
// PDF, the last page, a page range.
class TPreviewForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);
    ~TPreviewForm() override;

    // The protocol of every print window: the list font and the user's printer settings on
    // the report, then the preview modally. True when the report was printed (the print
    // window then closes itself). adjustJob changes the loaded job settings of this print
    // only (the cash book prints without duplex).
    static bool Elonezet(report::Report report,
                         QWidget* parent = nullptr,
                         const std::function<void(printing::JobSettings&)>& adjustJob = {});

    // Lends the report for this showing; its first page is laid out at once with the
    // current margins, the others from the event loop.
    void setReport(report::Report report);
    void setJobSettings(const printing::JobSettings& job) { m_job = job; }
    const printing::JobSettings& jobSettings() const { return m_job; }
    const report::Report& reportDescription() const { return m_report; }
    const report::Document& document() const { return m_doc; }

    quint8 ElonezetMod = 0;
    QString OldalTartomany;
    void OldalTartomanyBeallitas(const QString& range);

    int currentPage() const { return m_page; } // 0-based
    void showPage(int page);
    common::ElonezetNagyitas zoom() const { return m_zoom; }
    // The scale the page is painted at, in device pixels per millimetre.
    double dotsPerMm() const;

    void NyomtatasActExecute();
    void PdfActExecute();
    void BeallitasokActExecute();
    void Nagyitas();
    void Kicsinyites();

protected:
    void FormShow() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool landscape() const;
    void setZoom(common::ElonezetZoom mode, int percent);
    void relayout();
    void render();
    void stepLayout();
    // The layout to the end, under the progress window; and up to page (0-based).
    void finishLayout();
    void layoutUpTo(int page);
    void updateLabel();

    std::unique_ptr<Ui::TPreviewForm> m_ui;
    report::Report m_report;
    report::Document m_doc;
    printing::JobSettings m_job;
    common::ElonezetNagyitas m_zoom;
    int m_page = 0;
    QTimer* m_layoutTimer;
};
