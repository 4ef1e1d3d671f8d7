/*
 * Leads a laid-out document from the file dialog to a PDF on disk, leaving early on a cancelled
 * dialog or a failed write.
 */
#include "pdfmentes.h"

#include "common/printing.h"
#include "messages/messages.h"
#include "widgets/desktop.h"

#include <QDir>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace common {

bool PdfMentes(const report::Document& document, const QString& documentName, QWidget* parent)
{
    const QString start = QDir(PdfMappa()).filePath(PdfFajlnevJavaslat(documentName));
    const QString file = platform::desktop().saveFileName(
        parent, u"PDF fájl nevének megadása"_s, start, u"PDF fájlok (*.pdf);;Minden fájl (*)"_s, u"pdf"_s);
    if (file.isEmpty()) {
        return false;
    }
    // Called before the write, so the choice is passed on even when writing then fails.
    PdfMappaMentes(file);
    if (!PdfIras(document, file)) {
        return false;
    }
    if (platform::messages().yesNo(u"Kérdés"_s, u"Szeretné most megnyitni a PDF dokumentumot?"_s)) {
        platform::desktop().openUrl(QUrl::fromLocalFile(file));
    }
    return true;
}

} // namespace common
