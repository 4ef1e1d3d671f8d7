/*
 * Measures how fast the pages of a laid-out document can be painted into a PDF. The page contents
 * are copied out first and only then drawn, so the clock covers the painting and writing alone.
 */
#include "benchprint.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>

namespace bench {

PrintedPages collectPages(const report::Document& document)
{
    PrintedPages p;
    for (int i = 0; i < document.pageCount(); ++i) {
        p.pages.push_back(document.pageContent(i));
    }
    return p;
}

qint64 paintingLimitMs(const PrintedPages& p, const QString& file)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(file);
    writer.setResolution(report::referenceDpi);
    // Page contents are in millimetres and the painter works in dots: 25.4 mm make referenceDpi
    // dots.
    const double k = report::referenceDpi / 25.4;
    auto px = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    QPainter painter;
    for (size_t i = 0; i < p.pages.size(); ++i) {
        const report::PageContent& c = p.pages[i];
        // The layout is set before the page is begun, by begin() for the first and newPage() for
        // the rest, so each page gets its own orientation.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), c.orientation, {}, QPageLayout::Millimeter));
        if (i == 0) {
            painter.begin(&writer);
        } else {
            writer.newPage();
        }
        painter.setPen(Qt::NoPen);
        for (const auto& s : c.shades) {
            painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(px(s.rect));
        }
        painter.setBrush(Qt::NoBrush);
        for (const auto& r : c.rules) {
            painter.setPen(QPen(r.color, r.widthMm * k));
            painter.drawLine(QLineF(r.line.p1() * k, r.line.p2() * k));
        }
        for (const auto& text : c.texts) {
            painter.setFont(text.font);
            painter.setPen(text.color);
            // Only the horizontal alignment is kept, as y already places each line.
            const int flags = int(text.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            double y = text.rect.top();
            for (const QString& line : text.lines) {
                painter.drawText(px(QRectF(text.rect.left(), y, text.rect.width(), text.lineMm)), flags, line);
                y += text.lineMm;
            }
        }
    }
    // Ending the painter completes the PDF, so this belongs inside the measured time.
    painter.end();
    return t.elapsed();
}

} // namespace bench
