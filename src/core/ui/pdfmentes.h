#pragma once

#include "report/document.h"

#include <QString>

class QWidget;

namespace common {

// "PDF fájl nevének megadása": asks for the file (starting in "PDF path", else the documents
// folder), writes the document there and offers to open it. A failed write keeps an earlier
// file and warns. True when the PDF was written.
bool PdfMentes(const report::Document& document, const QString& documentName, QWidget* parent = nullptr);

} // namespace common
