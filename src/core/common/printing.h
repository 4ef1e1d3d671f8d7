#pragma once

// The print services every print window shares: the user's printer settings and list font
// applied to a report, the footer of lists, and the PDF export.

#include "printing/printing.h"
#include "report/document.h"
#include "report/report.h"

#include <QColor>
#include <QList>
#include <QPageRanges>
#include <QString>
#include <QStringList>

#include <optional>

namespace common {

// Default margins (mm): top and bottom, and the sides of portrait and of landscape pages.
inline constexpr int alapMargoFelsoAlso = 8;
inline constexpr int alapMargoAllo = 7;
inline constexpr int alapMargoFekvo = 8;

// Applies the per-user printer settings to the report's margins and to the job: copies 1,
// printer, tray, duplex (short edge, the Windows "horizontal"), collation, margins by the
// report's orientation. A stored margin that is not a number counts as its default.
void NyomtatoBeallitasBetoltes(report::Report& report, printing::JobSettings& job, bool isDocument);
// The per-user "Duplex" setting: "2" prints each copy as a job of its own.
bool DuplexPeldanyonkent();

// Sets the report's font override from the settings; a font that is not installed (nor any
// substitute of it) warns and falls back to "Palatino Linotype". Returns the family used.
QString ListaBetutipusBeallitas(report::Report& report, bool isDocument, bool keepDesignFont);

QString ListaLablec();

// The shading colour of list prints: the session's, else the default of its setting.
QColor listShadeColour();

// One option of a print dialog: its value in the per-user section "Nyomtatás" ("1" or
// "0"), the object name of the check box that shows it, and its default.
struct PrintOption
{
    QString key;
    QString box;
    bool defaultValue = false;
};
// The three options every list print offers, under its prefix: "<prefix>_dátum"
// (CBDatum, on), "<prefix>_rácsozás" (CBRacsozas, off), "<prefix>_satírozás"
// (CBSatirozas, on).
QList<PrintOption> listPrintOptions(const QString& prefix);
bool readPrintOption(const PrintOption& option);
void writePrintOption(const PrintOption& option, bool value);
// The fonts of the settings window that can be printed here, in their fixed order.
QStringList BetutipusLista();
QString NyomtatoNevForditas(const QString& name);

// The proposed PDF name of a document: every "." removed, + ".pdf".
QString PdfFajlnevJavaslat(const QString& documentName);
// Where the PDF dialog starts: the folder "PDF path" when it still exists, else the
// user's documents folder (the home folder without one).
QString PdfMappa();
// Remembers the folder of a written PDF for the next dialog.
void PdfMappaMentes(const QString& file);
// The export itself (the dialog is PdfMentes in pdfmentes.h): a failed write keeps an
// earlier file and warns.
bool PdfIras(const report::Document& document, const QString& file);

// The preview's zoom, stored per orientation ("PreviewForm Zoomsetting (ALLO)" and its
// percentage). An unknown mode or a percentage that is not a number between the limits
// reads as 100 %.
enum class ElonezetZoom { EgeszOldal, OldalSzelesseg, Szazszazalek, Szazalek };
struct ElonezetNagyitas
{
    ElonezetZoom mod = ElonezetZoom::Szazszazalek;
    int szazalek = 100;
};
inline constexpr int minNagyitas = 10;
inline constexpr int maxNagyitas = 500;
ElonezetNagyitas ElonezetNagyitasBetoltes(bool landscape);
void ElonezetNagyitasMentes(bool landscape, const ElonezetNagyitas& zoom);

// The pages of a range text: empty = all (empty ranges); "n" = that page; "a-b" = that range
// (either end may be left open), cut to the document. None when the text names no page of it.
std::optional<QPageRanges> OldalTartomanyLapok(const QString& range, int pageCount);

// Margins together above 100 mm ask before the settings dialog accepts them.
bool SzelsosegesMargo(int top, int bottom);

} // namespace common
