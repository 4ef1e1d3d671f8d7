/*
 * Checks what common/printing reads from the stored settings (margins, duplex, printer, list font,
 * preview zoom) and how it cuts page ranges and saves a document as PDF. A test stores the
 * settings it needs, calls the function and compares the result. Qt Test runs init and cleanup
 * around each data row, so every row starts from fresh TempSettings. Where a function may show
 * messages or dialogs, ScriptedMessages and ScriptedDesktop are created before the call; they
 * supply the answers and record what was asked.
 */
#include "common/printing.h"
#include "common/settings.h"
#include "pdfmentes.h"
#include "pdftext.h"
#include "report/document.h"
#include "samplereport.h"
#include "scripteddesktop.h"
#include "scriptedmessages.h"
#include "tempsettings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The section that set() writes to. The list font lives in another one, so its test writes the
// setting directly.
const QString b = u"Beállítások"_s;

// Stores one text value in that section. It relies on init() having made the temporary settings,
// so call it only from within a test.
void set(const QString& name, const QString& value)
{
    common::RegBeallitasIr(true, b, name, value);
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT

private slots:
    // Without new settings for each row, the margins stored by one row would still be there when a
    // later row expects the defaults.
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void printerSettingsApplied_data();
    void printerSettingsApplied();
    void listFontWarnsAndFallsBack_data();
    void listFontWarnsAndFallsBack();
    void fontListOffersWhatPrints();
    void printerNameTranslation();
    void pageRanges_data();
    void pageRanges();
    void zoomMemory_data();
    void zoomMemory();
    void pdfSaveStartsInDocumentsAndRemembersFolder();
    void pdfSaveFailureKeepsTheOldFile();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void TestPrinting::printerSettingsApplied_data()
{
    QTest::addColumn<QStringList>("settings"); // name=value pairs
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<int>("duplex");

    // QMarginsF takes left, top, right, bottom. By default the sides are 7 mm in portrait and 8 mm
    // in landscape; top and bottom are 8 mm in both.
    QTest::newRow("defaults, portrait") << QStringList{} << false << QMarginsF(7, 8, 7, 8) << int(QPrinter::DuplexNone);
    QTest::newRow("defaults, landscape") << QStringList{} << true << QMarginsF(8, 8, 8, 8) << int(QPrinter::DuplexNone);
    // Four different numbers, so that a mixed-up side shows: left 20, top 12, right 5, bottom 15.
    QTest::newRow("stored margins") << QStringList{u"Margó felső=12"_s,
                                                   u"Margó alsó=15"_s,
                                                   u"Margó bal (ALLO)=20"_s,
                                                   u"Margó jobb (ALLO)=5"_s}
                                    << false << QMarginsF(20, 12, 5, 15) << int(QPrinter::DuplexNone);
    // The side margins are stored per orientation. In landscape the 20 under ALLO is ignored and
    // the 11 under FEKVO becomes the left margin, while the right one, not stored, stays at 8.
    QTest::newRow("landscape sides are their own") << QStringList{u"Margó bal (ALLO)=20"_s, u"Margó bal (FEKVO)=11"_s}
                                                   << true << QMarginsF(11, 8, 8, 8) << int(QPrinter::DuplexNone);
    // Written by hand or by an old version: a margin that is no number means its default.
    QTest::newRow("garbage margins mean the defaults")
        << QStringList{u"Margó felső=abc"_s, u"Margó alsó="_s, u"Margó jobb (ALLO)=-3"_s} << false
        << QMarginsF(7, 8, 7, 8) << int(QPrinter::DuplexNone);
    // Stored 1 and 2 both lead to the short edge; with nothing stored, the rows above expect no
    // duplex.
    QTest::newRow("duplex 1 is short edge")
        << QStringList{u"Duplex=1"_s} << false << QMarginsF(7, 8, 7, 8) << int(QPrinter::DuplexShortSide);
    QTest::newRow("duplex 2 too") << QStringList{u"Duplex=2"_s} << false << QMarginsF(7, 8, 7, 8)
                                  << int(QPrinter::DuplexShortSide);
}

void TestPrinting::printerSettingsApplied()
{
    QFETCH(QStringList, settings);
    QFETCH(bool, landscape);
    QFETCH(QMarginsF, margins);
    QFETCH(int, duplex);
    // Splits at the first equals sign: the name comes before it, and the rest is the value. "Margó
    // alsó=" therefore stores an empty text, which is not the same as storing nothing.
    for (const QString& s : settings) {
        set(s.section(u'=', 0, 0), s.section(u'=', 1));
    }
    set(u"Nyomtató"_s, u"Irodai"_s);
    report::Report r = sampleReport(1);
    r.page.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    printing::JobSettings job;
    // Deliberately not the expected values: loading has to set the job back to one collated copy.
    job.copies = 4;
    job.collate = false;
    common::NyomtatoBeallitasBetoltes(r, job, false);
    QCOMPARE(r.page.marginsMm, margins);
    QCOMPARE(int(job.duplex), duplex);
    QCOMPARE(job.copies, 1);
    QVERIFY(job.collate);
    QCOMPARE(job.printerName, u"Irodai"_s);
    // No tray is stored by any row, so this is the default.
    QCOMPARE(job.tray, u"Default"_s);
}

void TestPrinting::listFontWarnsAndFallsBack_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("keepDesignFont");
    QTest::addColumn<QString>("override");
    // Empty when no message may appear.
    QTest::addColumn<QString>("warning");

    // An empty override leaves the report with the fonts of its design.
    QTest::newRow("default keeps the design") << QString() << true << QString() << QString();
    QTest::newRow("Palatino without keeping") << u"Palatino Linotype"_s << false << u"Palatino Linotype"_s << QString();
    // Calibri is not installed by that name, but its substitute is: no warning.
    QTest::newRow("substitute counts as installed") << u"Calibri"_s << true << u"Calibri"_s << QString();
    // The missing font is not put into the report: the override stays empty, and the message names
    // the font that will be used instead.
    QTest::newRow("missing font warns")
        << u"Comic Sans MS"_s << true << QString()
        << u"A beállításokban megadott Comic Sans MS betűtípus nincs telepítve ezen a gépen!\r"
           u"A nyomtatáshoz használt helyettesítő betűtípus: Palatino Linotype"_s;
}

void TestPrinting::listFontWarnsAndFallsBack()
{
    QFETCH(QString, stored);
    QFETCH(bool, keepDesignFont);
    QFETCH(QString, override);
    QFETCH(QString, warning);
    // An empty column means that the setting does not exist at all, which is the default case.
    if (!stored.isEmpty()) {
        common::RegBeallitasIr(true, u"Nyomtatás"_s, u"Lista font name"_s, stored);
    }
    ScriptedMessages msgs;
    report::Report r = sampleReport(1);
    common::ListaBetutipusBeallitas(r, false, keepDesignFont);
    QCOMPARE(r.fontOverride, override);
    // Compares the whole list, so an unexpected message fails the row just as a missing one does.
    QCOMPARE(msgs.texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
    if (!warning.isEmpty()) {
        QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
    }
}

// The list is compared whole and in order. The result depends on the fonts of the machine that
// runs the test.
void TestPrinting::fontListOffersWhatPrints()
{
    // Every name of the settings window has a metric twin installed by the setup.
    QCOMPARE(common::BetutipusLista(),
             (QStringList{u"Arial Narrow"_s,
                          u"Book Antiqua"_s,
                          u"Calibri"_s,
                          u"Garamond"_s,
                          u"Helvetica Narrow"_s,
                          u"Palatino Linotype"_s,
                          u"Times New Roman"_s}));
}

// One function translates both ways, so applying it twice gives the original back; a real
// printer's name passes through unchanged.
void TestPrinting::printerNameTranslation()
{
    QCOMPARE(common::NyomtatoNevForditas(u"Default"_s), u"Alapértelmezett"_s);
    QCOMPARE(common::NyomtatoNevForditas(u"Alapértelmezett"_s), u"Default"_s);
    QCOMPARE(common::NyomtatoNevForditas(u"HP LaserJet"_s), u"HP LaserJet"_s);
}

void TestPrinting::pageRanges_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("pages"); // QPageRanges::toString, "none" for no page
    // An empty QPageRanges stands for the whole document and prints as an empty text. That is
    // different from "none", where there is no range at all.
    QTest::newRow("empty is all") << QString() << QString();
    QTest::newRow("one page") << u"3"_s << u"3"_s;
    QTest::newRow("a range") << u"2-3"_s << u"2-3"_s;
    QTest::newRow("blanks around") << u" 2 - 4 "_s << u"2-4"_s;
    // The rows from here on count on the five pages that pageRanges() passes: the open end becomes
    // 5, and 99 is cut to 5.
    QTest::newRow("open end") << u"4-"_s << u"4-5"_s;
    QTest::newRow("open start") << u"-2"_s << u"1-2"_s;
    QTest::newRow("cut to the document") << u"4-99"_s << u"4-5"_s;
    // Nothing is left after cutting to five pages, so the answer is no range, not an empty one
    // that would mean every page.
    QTest::newRow("past the end") << u"7"_s << u"none"_s;
    // The ends are not swapped.
    QTest::newRow("reversed") << u"4-2"_s << u"none"_s;
    QTest::newRow("letters") << u"x"_s << u"none"_s;
}

void TestPrinting::pageRanges()
{
    QFETCH(QString, range);
    QFETCH(QString, pages);
    const auto r = common::OldalTartomanyLapok(range, 5);
    // Tests the result itself first, because an empty range and a missing one must not look alike.
    QCOMPARE(r ? r->toString() : u"none"_s, pages);
}

void TestPrinting::zoomMemory_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<int>("expectedPercent");
    QTest::newRow("none stored") << QString() << QString() << int(common::ElonezetZoom::Szazszazalek) << 100;
    QTest::newRow("130 %") << u"zsPercentage"_s << u"130"_s << int(common::ElonezetZoom::Szazalek) << 130;
    // The stored 130 counts only in percentage mode; here the percentage stays at 100.
    QTest::newRow("whole page") << u"zsWholePage"_s << u"130"_s << int(common::ElonezetZoom::EgeszOldal) << 100;
    QTest::newRow("page width") << u"zsPageWidth"_s << QString() << int(common::ElonezetZoom::OldalSzelesseg) << 100;
    QTest::newRow("garbage percentage") << u"zsPercentage"_s << u"sok"_s << int(common::ElonezetZoom::Szazalek) << 100;
    // A value out of range falls back to 100 and is not cut to 500.
    QTest::newRow("beyond 500") << u"zsPercentage"_s << u"900"_s << int(common::ElonezetZoom::Szazalek) << 100;
    QTest::newRow("unknown mode") << u"zsValami"_s << QString() << int(common::ElonezetZoom::Szazszazalek) << 100;
}

void TestPrinting::zoomMemory()
{
    QFETCH(QString, mode);
    QFETCH(QString, percent);
    QFETCH(int, expectedMode);
    QFETCH(int, expectedPercent);
    // An empty column leaves the setting unwritten, so the row tests a missing value and not an
    // empty one.
    if (!mode.isEmpty()) {
        set(u"PreviewForm Zoomsetting (ALLO)"_s, mode);
    }
    if (!percent.isEmpty()) {
        set(u"PreviewForm ZoomPercentage (ALLO)"_s, percent);
    }
    // false reads the portrait settings, the ones stored above under ALLO.
    const auto z = common::ElonezetNagyitasBetoltes(false);
    QCOMPARE(int(z.mod), expectedMode);
    QCOMPARE(z.szazalek, expectedPercent);
    // The other orientation keeps its own.
    QCOMPARE(int(common::ElonezetNagyitasBetoltes(true).mod), int(common::ElonezetZoom::Szazszazalek));
    // Saving 70 for landscape must leave the portrait percentage of this row as it was.
    common::ElonezetNagyitasMentes(true, {common::ElonezetZoom::Szazalek, 70});
    QCOMPARE(common::ElonezetNagyitasBetoltes(true).szazalek, 70);
    QCOMPARE(common::ElonezetNagyitasBetoltes(false).szazalek, expectedPercent);
}

void TestPrinting::pdfSaveStartsInDocumentsAndRemembersFolder()
{
    QTemporaryDir dir;
    ScriptedDesktop desktop;
    ScriptedMessages msgs;
    // Long enough to need more than one page, since the text of page 2 is checked below.
    const report::Document doc = report::layout(sampleReport(70));
    // Cancel writes nothing and asks nothing.
    QVERIFY(!common::PdfMentes(doc, u"Pénzforgalmi lista 2024.01.01."_s));
    // No answer was queued, so the scripted dialog acts as if cancelled, but it still records what
    // it was asked.
    QCOMPARE(desktop.dialogs().size(), 1);
    const ScriptedDesktop::Dialog first = desktop.dialogs().first();
    QCOMPARE(first.caption, u"PDF fájl nevének megadása"_s);
    QCOMPARE(first.filter, u"PDF fájlok (*.pdf);;Minden fájl (*)"_s);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The Documents folder may not exist on the machine running the test; the dialog is then
    // expected to start in the home folder.
    const QString folder = QFileInfo(docs).isDir() ? docs : QDir::homePath();
    // The suggested name is the title without its dots plus the extension: "2024.01.01." becomes
    // "20240101" before ".pdf".
    QCOMPARE(first.startPath, QDir(folder).filePath(u"Pénzforgalmi lista 20240101.pdf"_s));
    QVERIFY(msgs.texts().isEmpty());

    const QString file = dir.filePath(u"lista.pdf"_s);
    // Both answers have to be queued before the call: the file for the dialog, then yes to the
    // question about opening it.
    desktop.answerNext(file);
    msgs.answerYes();
    QVERIFY(common::PdfMentes(doc, u"Próba"_s));
    QCOMPARE(msgs.texts(), QStringList{u"Szeretné most megnyitni a PDF dokumentumot?"_s});
    QCOMPARE(msgs.shown().first().caption, u"Kérdés"_s);
    QCOMPARE(desktop.opened(), QList<QUrl>{QUrl::fromLocalFile(file)});
    // Reads the written file back, so the page count comes from the PDF itself and not from the
    // layout.
    QCOMPARE(testsupport::pdfPageCount(file), doc.pageCount());
    QVERIFY(testsupport::pdfPageText(file, 2).contains(u"Oldal: 2/%1"_s.arg(doc.pageCount())));
    // The next dialog starts where the last file went.
    QVERIFY(!common::PdfMentes(doc, u"Próba"_s));
    // This dialog is cancelled again. Its folder comes from the file saved before, but its file
    // name from the new title, so Próba.pdf is offered and not lista.pdf.
    QCOMPARE(desktop.dialogs().last().startPath, dir.filePath(u"Próba.pdf"_s));
}

void TestPrinting::pdfSaveFailureKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"regi.pdf"_s);
    {
        // The inner block closes the file before any saving starts, so its content is on disk and
        // nothing here holds it open.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("régi tartalom");
    }
    // The same text is expected for both kinds of failure below.
    const QString failure = u"A PDF fájl mentése nem sikerült! Valószínűleg egy másik alkalmazás is kapcsolódik a "
                            u"fájlhoz, vagy nincs jogosultsága a mentéshez!"_s;
    ScriptedDesktop dialogs;
    ScriptedMessages msgs;
    const report::Document doc = report::layout(sampleReport(3));

    // A folder that has gone meanwhile.
    dialogs.answerNext(dir.filePath(u"elveszett/lista.pdf"_s));
    QVERIFY(!common::PdfMentes(doc, u"Próba"_s));
    QCOMPARE(msgs.texts(), QStringList{failure});

    // A folder without write permission (root writes anyway, so there only the first case runs).
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Tries to create a file to find out whether the permissions hold for this user. For root the
    // open succeeds and the second case is skipped.
    const bool rootWrites = QFile(dir.filePath(u"probe"_s)).open(QIODevice::WriteOnly);
    if (!rootWrites) {
        // The first failure left its message behind, and the comparison below expects exactly one.
        msgs.clear();
        dialogs.answerNext(file);
        QVERIFY(!common::PdfMentes(doc, u"Próba"_s));
        QCOMPARE(msgs.texts(), QStringList{failure});
    }
    // Write permission has to come back, or QTemporaryDir could not delete the folder's content at
    // the end.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), u"régi tartalom"_s);
    // A PDF that was not saved must not be offered to the viewer either.
    QVERIFY(dialogs.opened().isEmpty());
}

// Layout and fonts need a GUI application, so the guiless main of the other tests would not do.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
