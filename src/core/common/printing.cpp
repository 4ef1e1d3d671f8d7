/*
 * Turns stored settings into what a print job, a report and the preview need, and writes the
 * user's choices back. Most values are text in the per-user store, reached through
 * RegBeallitasOlvas and RegBeallitasIr; only the font of documents comes from the company
 * database. Each reader checks the text it gets and falls back to a usable value, so an edited or
 * damaged setting does not stop printing. Readers and writers share no state except the stored
 * keys, so the key texts on both sides must stay identical.
 */
#include "printing.h"

#include "common/settings.h"
#include "messages/messages.h"
#include "report/fonts.h"
#include "session.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace common {

namespace {

// Section of the printer, margin, PDF and zoom values. The list font and the print options are
// kept in "Nyomtatás" instead, so the two must not be merged without moving stored values.
const QString beallitasok = u"Beállítások"_s;
const QString palatino = u"Palatino Linotype"_s;

// The default is passed on as text, so a missing value takes the same path as a stored one. Zero
// is a valid margin; "-3", "7.5" and an empty text all give defaultValue.
int margo(const QString& name, int defaultValue)
{
    bool ok = false;
    const int v = RegBeallitasOlvas(true, beallitasok, name, QString::number(defaultValue)).trimmed().toInt(&ok);
    return ok && v >= 0 ? v : defaultValue;
}

} // namespace

void NyomtatoBeallitasBetoltes(report::Report& report, printing::JobSettings& job, bool isDocument)
{
    job.copies = 1;
    job.printerName = RegBeallitasOlvas(true, beallitasok, u"Nyomtató"_s, printing::defaultName);
    job.tray = RegBeallitasOlvas(true, beallitasok, u"Tálca"_s, printing::defaultName);
    // Any value but "0" switches duplex on, so the "2" that DuplexPeldanyonkent looks for prints
    // on both sides as well.
    job.duplex = RegBeallitasOlvas(true, beallitasok, u"Duplex"_s, u"0"_s) != u"0"_s ? QPrinter::DuplexShortSide
                                                                                     : QPrinter::DuplexNone;
    job.collate = true;
    // The prefix separates only the top and bottom margins of documents from those of lists. The
    // side margins have one set of keys for both, split by orientation instead.
    const QString prefix = isDocument ? u"BIZONYLAT "_s : QString();
    const int top = margo(prefix + u"Margó felső"_s, alapMargoFelsoAlso);
    const int bottom = margo(prefix + u"Margó alsó"_s, alapMargoFelsoAlso);
    // The report's orientation must be final before this call: it picks both the keys and the
    // default of the sides, 8 mm for landscape and 7 mm for portrait.
    const bool landscape = report.page.orientation == QPageLayout::Landscape;
    const QString suffix = landscape ? u" (FEKVO)"_s : u" (ALLO)"_s;
    const int side = landscape ? alapMargoFekvo : alapMargoAllo;
    // QMarginsF takes left, top, right, bottom, in that order.
    report.page.marginsMm =
        QMarginsF(margo(u"Margó bal"_s + suffix, side), top, margo(u"Margó jobb"_s + suffix, side), bottom);
}

bool DuplexPeldanyonkent()
{
    return RegBeallitasOlvas(true, beallitasok, u"Duplex"_s, u"0"_s) == u"2"_s;
}

QString ListaBetutipusBeallitas(report::Report& report, bool isDocument, bool keepDesignFont)
{
    // Documents take their font from the company database, so all its users share it; lists take
    // the user's own.
    QString name = isDocument ? CegBeallitasOlvas(u"Bizonylat font name"_s, palatino)
                              : RegBeallitasOlvas(true, u"Nyomtatás"_s, u"Lista font name"_s, palatino);
    // The fallback family itself is not looked up, so a setting of "Palatino Linotype" never
    // brings up the warning.
    if (name != palatino && !report::isFontAvailable(name)) {
        platform::messages().warning(u"A beállításokban megadott "_s + name
                                     + u" betűtípus nincs telepítve ezen a gépen!\r"
                                       u"A nyomtatáshoz használt helyettesítő betűtípus: Palatino Linotype"_s);
        // Has to come before the override is set: with keepDesignFont a font that was just
        // replaced must also count as Palatino and clear the override.
        name = palatino;
    }
    // With keepDesignFont, Palatino means that no other font was chosen, and the override is
    // emptied. The return value still names Palatino then, so it can differ from
    // report.fontOverride.
    report.fontOverride = keepDesignFont && name == palatino ? QString() : name;
    return name;
}

QString ListaLablec()
{
    return u"KALVORINTA Stelvarodnik "_s + session().ProgramVerzio;
}

QColor listShadeColour()
{
    // "Lista nyomtatás brush" is 14474460 when the user has set none.
    const QColor c = session().ListaNyomtatasSzin;
    // The same grey as the setting's default: 14474460 is 0xDCDCDC, 220 in each of the three
    // channels.
    return c.isValid() ? c : QColor(220, 220, 220);
}

QList<PrintOption> listPrintOptions(const QString& prefix)
{
    return {{prefix + u"_dátum"_s, u"CBDatum"_s, true},
            {prefix + u"_rácsozás"_s, u"CBRacsozas"_s, false},
            {prefix + u"_satírozás"_s, u"CBSatirozas"_s, true}};
}

bool readPrintOption(const PrintOption& option)
{
    // The default applies only when the key is missing. A stored text other than "1" reads as off,
    // even for an option that is on by default.
    return RegBeallitasOlvas(true, u"Nyomtatás"_s, option.key, option.defaultValue ? u"1"_s : u"0"_s) == u"1"_s;
}

void writePrintOption(const PrintOption& option, bool value)
{
    RegBeallitasIr(true, u"Nyomtatás"_s, option.key, value ? u"1"_s : u"0"_s);
}

QStringList BetutipusLista()
{
    QStringList out;
    // palatino is the same constant ListaBetutipusBeallitas compares with, so choosing it from
    // this list is recognised there. The result is empty when none of the seven is available.
    for (const QString& f : {u"Arial Narrow"_s,
                             u"Book Antiqua"_s,
                             u"Calibri"_s,
                             u"Garamond"_s,
                             u"Helvetica Narrow"_s,
                             palatino,
                             u"Times New Roman"_s}) {
        if (report::isFontAvailable(f)) {
            out.append(f);
        }
    }
    return out;
}

// Translates in both directions, so a name shown to the user can be passed through again to get
// the stored one. Other printer names come back unchanged; the comparison is case-sensitive.
QString NyomtatoNevForditas(const QString& name)
{
    if (name == u"Default"_s) {
        return u"Alapértelmezett"_s;
    }
    if (name == u"Alapértelmezett"_s) {
        return u"Default"_s;
    }
    return name;
}

QString PdfFajlnevJavaslat(const QString& documentName)
{
    QString name = documentName;
    // Done before the extension is added, which would otherwise lose its own dot: "A.12.3" becomes
    // "A123.pdf".
    name.remove(u'.');
    return name + u".pdf"_s;
}

QString PdfMappa()
{
    const QString stored = RegBeallitasOlvas(true, beallitasok, u"PDF path"_s, QString());
    // The folder may have been deleted or unmounted since it was saved, so it is checked at each
    // call. A path saved by PdfMappaMentes ends in "/", while the fallback folders normally do
    // not.
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) {
        return stored;
    }
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

void PdfMappaMentes(const QString& file)
{
    // absolutePath drops the file name and resolves a relative path against the current folder, so
    // the stored text does not depend on where the program is started next time.
    RegBeallitasIr(true, beallitasok, u"PDF path"_s, QFileInfo(file).absolutePath() + u"/"_s);
}

bool PdfIras(const report::Document& document, const QString& file)
{
    // The user has already been told when this returns false, so a caller needs no message of its
    // own.
    if (!document.writePdf(file)) {
        platform::messages().warning(u"A PDF fájl mentése nem sikerült! Valószínűleg egy másik alkalmazás is "
                                     u"kapcsolódik a fájlhoz, vagy nincs jogosultsága a mentéshez!"_s);
        return false;
    }
    return true;
}

ElonezetNagyitas ElonezetNagyitasBetoltes(bool landscape)
{
    const QString suffix = landscape ? u"(FEKVO)"_s : u"(ALLO)"_s;
    const QString mode =
        RegBeallitasOlvas(true, beallitasok, u"PreviewForm Zoomsetting "_s + suffix, u"zs100Percent"_s);
    // Starts as 100 %, which is also the result for "zs100Percent" and for an unknown mode, as no
    // branch below changes it.
    ElonezetNagyitas z;
    if (mode == u"zsPercentage"_s) {
        bool ok = false;
        const int p = RegBeallitasOlvas(true, beallitasok, u"PreviewForm ZoomPercentage "_s + suffix, u"100"_s)
                          .trimmed()
                          .toInt(&ok);
        z.mod = ElonezetZoom::Szazalek;
        // A value outside the limits is not cut to the nearest one: 600 gives 100, not 500.
        z.szazalek = ok && p >= minNagyitas && p <= maxNagyitas ? p : 100;
    } else if (mode == u"zsWholePage"_s) {
        z.mod = ElonezetZoom::EgeszOldal;
    } else if (mode == u"zsPageWidth"_s) {
        z.mod = ElonezetZoom::OldalSzelesseg;
    }
    return z;
}

void ElonezetNagyitasMentes(bool landscape, const ElonezetNagyitas& zoom)
{
    const QString suffix = landscape ? u"(FEKVO)"_s : u"(ALLO)"_s;
    QString mode = u"zs100Percent"_s;
    switch (zoom.mod) {
    case ElonezetZoom::EgeszOldal:
        mode = u"zsWholePage"_s;
        break;
    case ElonezetZoom::OldalSzelesseg:
        mode = u"zsPageWidth"_s;
        break;
    case ElonezetZoom::Szazszazalek:
        break;
    case ElonezetZoom::Szazalek:
        mode = u"zsPercentage"_s;
        break;
    }
    RegBeallitasIr(true, beallitasok, u"PreviewForm Zoomsetting "_s + suffix, mode);
    // The percentage is written only in its own mode; in the others the last stored one stays
    // untouched.
    if (zoom.mod == ElonezetZoom::Szazalek) {
        RegBeallitasIr(true, beallitasok, u"PreviewForm ZoomPercentage "_s + suffix, QString::number(zoom.szazalek));
    }
}

// The two empty-looking results differ: QPageRanges() means the whole document, nullopt means the
// text is unusable. With 8 pages "3-20" gives 3 to 8, "5-" gives 5 to 8 and "-3" gives 1 to 3,
// while "7-2", "9", "0" and "1-2-3" give nullopt.
std::optional<QPageRanges> OldalTartomanyLapok(const QString& range, int pageCount)
{
    const QString t = range.trimmed();
    if (t.isEmpty()) {
        return QPageRanges();
    }
    bool okFrom = false;
    bool okTo = false;
    int from = 0;
    int to = 0;
    if (t.contains(u'-')) {
        const QString a = t.section(u'-', 0, 0).trimmed();
        // Takes everything after the first hyphen, so a second hyphen stays in the text and makes
        // toInt fail.
        const QString b = t.section(u'-', 1).trimmed();
        from = a.isEmpty() ? 1 : a.toInt(&okFrom);
        to = b.isEmpty() ? pageCount : b.toInt(&okTo);
        // toInt did not run for an open end and its flag is still false, so an empty side is
        // accepted here.
        okFrom = okFrom || a.isEmpty();
        okTo = okTo || b.isEmpty();
    } else {
        from = to = t.toInt(&okFrom);
        okTo = okFrom;
    }
    // Cutting before the comparison lets one test reject pages outside the document: "9" of 8
    // pages becomes 9 to 8, and "0" becomes 1 to 0. It also keeps addRange from getting a page
    // below 1.
    from = std::max(1, from);
    to = std::min(pageCount, to);
    if (!okFrom || !okTo || from > to) {
        return std::nullopt;
    }
    QPageRanges pages;
    pages.addRange(from, to);
    return pages;
}

bool SzelsosegesMargo(int top, int bottom)
{
    return top + bottom > 100;
}

} // namespace common
