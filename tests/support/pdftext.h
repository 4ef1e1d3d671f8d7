#pragma once

// A PDF read as its readers would: poppler's pdftotext and pdffonts.

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace testsupport {

int pdfPageCount(const QString& pdf);
// The text of one page (1-based), in reading layout (-layout keeps columns on their lines).
QString pdfPageText(const QString& pdf, int page, bool layout = true);
// The size of every page in points, as pdfinfo reads it.
QList<QSizeF> pdfPageSizes(const QString& pdf);
// Every page of the PDF, the pages separated by form feeds, as pdftotext writes them.
QString pdfText(const QString& pdf, bool layout = true);
// Compares text with the recorded pages tests/data/prints/<name>.txt. A missing record is
// written there from text for review, and the comparison fails.
bool matchesRecordedPages(const QString& text, const QString& name, QString* why);
// Font names that pdffonts lists (subset prefixes removed).
QStringList pdfFonts(const QString& pdf);

struct PdfWord
{
    QString text;
    QRectF box; // points from the page's top-left corner
};
// The words of one page with their boxes (pdftotext -bbox).
QList<PdfWord> pdfWords(const QString& pdf, int page);

} // namespace testsupport
