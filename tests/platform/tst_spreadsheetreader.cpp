/*
 * Checks the reader of .xls and .xlsx workbooks: cell kinds, dates, formats, row ranges, and its
 * answers to damaged or hostile files. Workbooks come from four sources: committed fixtures,
 * libxlsxwriter, Python's zipfile, and the parts of zipbuilder.h for packages no ordinary writer
 * would make. The usual path is to write a file into the shared temporary folder, open it with
 * openWorkbook(), and compare the cells or the failure. Files that might exhaust memory are opened
 * by openInChild(), in a process with a bounded address space. Writer calls take row and column
 * from 0, while the reader's cell() takes column and row from 1.
 */
#include "spreadsheet/workbookreader.h"
#include "spreadsheet/ziparchive.h"
#include "zipbuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <new>

using namespace Qt::Literals::StringLiterals;
using spreadsheet::Cell;
using spreadsheet::DateOrigin;
using spreadsheet::OpenFailure;

namespace {

// The fixtures stay in the source tree, so the environment variable must name its root. Without it
// the path would be taken relative to the working directory.
QString dataFile(const QString& name)
{
    return QDir(qEnvironmentVariable("STELVARODNIK_TEST_SOURCE_DIR")).filePath(u"tests/data/spreadsheet/"_s + name);
}

// A file that cannot be opened gives an empty array and no failure of its own, so callers have to
// check the size of what they get.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncation matters where one path is written again and again, as in damagedCopies(): a
    // shorter copy must not keep the tail of a longer one.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs a Python snippet with path as its argument (zipfile is in the standard library).
bool python(const QString& script, const QString& path)
{
    // The script sees the path as sys.argv[1]. A Python that cannot start, takes over 60 seconds,
    // crashes or raises an exception gives false.
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {u"-c"_s, script, path});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The same cells as the committed .xls fixture (tests/data/spreadsheet/make_xls.py).
void writeCellKinds(const QString& path, bool date1904)
{
    // The flag date1904 changes just the serials written here. The workbook itself is marked by
    // setDate1904() afterwards, and the two have to go together for the dates to come out right.
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Adatok");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy.mm.dd");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "yyyy.mm.dd hh:mm");
    worksheet_write_string(sheet, 0, 0, "Árvíztűrő tükörfúrógép", nullptr);
    worksheet_write_number(sheet, 0, 1, 12345, nullptr);
    worksheet_write_number(sheet, 0, 2, 1234.5, nullptr);
    // The serials of 2024-03-15 in the workbook's own date system.
    const double day = date1904 ? 43904 : 45366;
    // The two serials lie 1462 days apart, the distance between the starting points of the date
    // systems: 45366 - 1462 = 43904.
    worksheet_write_number(sheet, 0, 3, day, date);
    // The time is a fraction of a day: 13:45 is 825 minutes, and 825 / 1440 is about 0.573.
    worksheet_write_number(sheet, 0, 4, day + (13 * 60 + 45) / 1440.0, dateTime);
    worksheet_write_string(sheet, 0, 5, "első\nmásodik", nullptr);
    // A date written as text. It must stay text when read, however much it looks like a date.
    worksheet_write_string(sheet, 0, 6, "2024. 03. 15.", nullptr);
    worksheet_write_number(sheet, 0, 7, -250000, nullptr);
    // Row 2 and column 7 from 0 are cell(8, 3) for the reader. This lone cell stretches the used
    // range to three rows and leaves the second one empty.
    worksheet_write_string(sheet, 2, 7, "vége", nullptr);
    // A second sheet with other content in its first cell, so that a reader taking the wrong sheet
    // is found out.
    lxw_worksheet* other = workbook_add_worksheet(book, "Masik");
    worksheet_write_string(other, 0, 0, "nem ez", nullptr);
    // workbook_close() writes the file and frees the workbook with its sheets and formats. Nothing
    // can be read from the path before it, and none of the pointers may be used after it.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// A workbook of the 1904 date system: the same file with the flag set in workbook.xml.
void setDate1904(const QString& path)
{
    // An archive member cannot be changed in place, so the script copies the members into a second
    // archive and moves that over the first. The attribute is put in right after the element's
    // name, which keeps the attributes already there.
    const QString script = uR"(
import sys, zipfile, shutil
src = sys.argv[1]
tmp = src + '.tmp'
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == 'xl/workbook.xml':
            data = data.replace(b'<workbookPr', b'<workbookPr date1904="1"')
        zout.writestr(item, data)
shutil.move(tmp, src)
)"_s;
    QVERIFY(python(script, path));
}

// What /proc says of this process, in KiB: its resident and its virtual size.
qint64 statusKiB(const QByteArray& field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            // A line has the form "VmRSS:    5120 kB". Skipping the name and its colon, trimming,
            // and taking the text before the next blank leaves 5120.
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// The values that start at -1 cannot come from a child that reported properly, so a test comparing
// them fails if the child was stopped.
struct ChildOpen
{
    int failure = -1;      // the OpenFailure, or -1 when the child did not end normally
    qint64 growthKiB = -1; // how far its resident memory rose above ours
    int lastRow = 0;
    QString a1;
};

// Opens the file in a child process whose address space may grow by 256 MiB at most, and
// tells what it found and how much memory it took. A reader that trusted the file's sizes
// is stopped there instead of taking the machine's memory, and its refused allocation
// ends the child: a reader that asks for more than the bound fails even if it would
// have caught the refusal.
ChildOpen openInChild(const QString& path)
{
    ChildOpen r;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return r;
    }
    // Both sizes are taken before the fork. The child starts out with the parent's memory, so its
    // use has to be measured against this level and not against zero.
    const qint64 residentBefore = statusKiB("VmRSS");
    const qint64 virtualBefore = statusKiB("VmSize");
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        // The sizes are in KiB: 256 * 1024 KiB are 256 MiB, and the last factor turns the sum into
        // the bytes setrlimit() expects. The bound is relative because the test process already
        // occupies address space.
        const rlim_t bound = rlim_t(virtualBefore + 256 * 1024) * 1024;
        const rlimit limit{bound, bound};
        setrlimit(RLIMIT_AS, &limit);
        // Set after the limit and before the file is opened. The handler runs inside the failing
        // operator new, before any bad_alloc could be thrown and caught.
        std::set_new_handler([] { _exit(3); });
        const auto opened = spreadsheet::openWorkbook(path);
        // The report is the failure, and for an opened workbook also the last row and the first
        // cell's text, parted by blanks. Base64 contains no blank, so a text such as "fél kész"
        // cannot upset the split in the parent.
        QByteArray report = QByteArray::number(int(opened.failure));
        if (opened.workbook) {
            report += ' ' + QByteArray::number(opened.workbook->lastRow()) + ' '
                      + opened.workbook->cell(1, 1).text.toUtf8().toBase64();
        }
        if (write(pipeFds[1], report.constData(), size_t(report.size())) < 0) {
            _exit(2);
        }
        _exit(0);
    }
    // The parent's write end has to be closed, or the loop below would wait forever for an end of
    // data that cannot come.
    close(pipeFds[1]);
    QByteArray report;
    char buffer[256];
    // The pipe is read to its end before the child is waited for, so the child cannot hang on a
    // full pipe.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, n);
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // wait4() gives the resource usage of this one child, where getrusage() would mix in children
    // that ended earlier. A signal or an exit code other than 0, such as the handler's 3, leaves
    // the result at its starting values.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return r;
    }
    const QList<QByteArray> fields = report.split(' ');
    // value() answers an empty array for a missing field, so a report with the failure alone gives
    // row 0 and an empty text.
    r.failure = fields.value(0).toInt();
    r.lastRow = fields.value(1).toInt();
    r.a1 = QString::fromUtf8(QByteArray::fromBase64(fields.value(2)));
    // On Linux ru_maxrss is the peak in KiB, the same unit as the level taken before. The peak
    // counts, so memory that was taken and given back again is seen too. A peak below the parent's
    // level counts as no growth.
    r.growthKiB = std::max<qint64>(0, usage.ru_maxrss - residentBefore);
    return r;
}

} // namespace

class TestSpreadsheetReader : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and removes its content at the end, so the files made by
    // the tests need no cleaning up.
    QTemporaryDir m_dir;
    QString m_xlsx;
    QString m_xlsx1904;

    QString tempPath(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs this once before the other tests and skips them if it fails. The two workbooks
    // made here are shared, so a test that wants to damage one must work on a copy.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_xlsx = tempPath(u"cellakinds.xlsx"_s);
        writeCellKinds(m_xlsx, false);
        m_xlsx1904 = tempPath(u"cellakinds1904.xlsx"_s);
        writeCellKinds(m_xlsx1904, true);
        // Has to follow writeCellKinds(), since it rewrites the finished archive.
        setDate1904(m_xlsx1904);
    }

    // Every kind of cell reads the same from both formats and both date systems.
    void cellKinds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("origin");
        QTest::newRow("xls") << dataFile(u"cellakinds.xls"_s) << int(DateOrigin::Excel1900);
        QTest::newRow("xls 1904") << dataFile(u"cellakinds1904.xls"_s) << int(DateOrigin::Excel1904);
        // The bare words xlsx and xlsx1904 are marks and not paths: cellKinds() replaces them with
        // the files made in initTestCase().
        QTest::newRow("xlsx") << u"xlsx"_s << int(DateOrigin::Excel1900);
        QTest::newRow("xlsx 1904") << u"xlsx1904"_s << int(DateOrigin::Excel1904);
    }
    void cellKinds()
    {
        QFETCH(QString, file);
        QFETCH(int, origin);
        if (file == u"xlsx") {
            file = m_xlsx;
        } else if (file == u"xlsx1904") {
            file = m_xlsx1904;
        }
        const auto opened = spreadsheet::openWorkbook(file);
        QCOMPARE(opened.failure, OpenFailure::None);
        QVERIFY(opened.workbook);
        const auto& wb = *opened.workbook;
        QCOMPARE(int(wb.dateOrigin()), origin);
        // Row 3 and column 8 come from the single cell at the far corner. The empty second row
        // does not end the used range.
        QCOMPARE(wb.lastRow(), 3);
        QCOMPARE(wb.lastColumn(), 8);

        // The column comes first and the row second, so cell(2, 1) is B1.
        QCOMPARE(wb.cell(1, 1).kind, Cell::Kind::Text);
        QCOMPARE(wb.cell(1, 1).text, u"Árvíztűrő tükörfúrógép"_s);
        QCOMPARE(wb.cell(2, 1).kind, Cell::Kind::Number);
        QCOMPARE(wb.cell(2, 1).number, 12345.0);
        QCOMPARE(wb.cell(3, 1).number, 1234.5);
        QCOMPARE(wb.cell(4, 1).kind, Cell::Kind::Date);
        QCOMPARE(wb.cell(4, 1).dateTime, QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
        QCOMPARE(wb.cell(5, 1).kind, Cell::Kind::Date);
        QCOMPARE(wb.cell(5, 1).dateTime, QDateTime(QDate(2024, 3, 15), QTime(13, 45)));
        // The serial of a date follows the workbook's date system.
        QCOMPARE(spreadsheet::serialToDateTime(wb.cell(5, 1).number, wb.dateOrigin()),
                 QDateTime(QDate(2024, 3, 15), QTime(13, 45)));
        QCOMPARE(wb.cell(6, 1).text, u"első\nmásodik"_s);
        // The text "2024. 03. 15." remains text: a cell becomes a date through its number format
        // and not through its look.
        QCOMPARE(wb.cell(7, 1).kind, Cell::Kind::Text);
        QCOMPARE(wb.cell(8, 1).number, -250000.0);
        // Lies inside the used range, but nothing was written there. Gaps read like cells outside
        // the range.
        QCOMPARE(wb.cell(7, 2).kind, Cell::Kind::Empty);
        QCOMPARE(wb.cell(8, 3).text, u"vége"_s);
        // Past the used range, and nonsense addresses.
        QCOMPARE(wb.cell(9, 1).kind, Cell::Kind::Empty);
        QCOMPARE(wb.cell(1, 4).kind, Cell::Kind::Empty);
        QCOMPARE(wb.cell(256, 65000).kind, Cell::Kind::Empty);
        // Addresses count from 1, so 0 and negative numbers lie outside. They must give an empty
        // cell, the same as an address past the end.
        QCOMPARE(wb.cell(0, 1).kind, Cell::Kind::Empty);
        QCOMPARE(wb.cell(1, 0).kind, Cell::Kind::Empty);
        QCOMPARE(wb.cell(-3, -3).kind, Cell::Kind::Empty);
    }

    // Only the rows asked for are kept; the used range still tells the sheet's size.
    void rowRange_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << dataFile(u"cellakinds.xls"_s);
        QTest::newRow("xlsx") << u"xlsx"_s;
    }
    void rowRange()
    {
        QFETCH(QString, file);
        if (file == u"xlsx") {
            file = m_xlsx;
        }
        // The range names the first and the last row to keep, both included: row 3 is still there,
        // while row 1 reads as empty although the file has data in it.
        const auto opened = spreadsheet::openWorkbook(file, {2, 3});
        QVERIFY(opened.workbook);
        QCOMPARE(opened.workbook->cell(1, 1).kind, Cell::Kind::Empty);
        QCOMPARE(opened.workbook->cell(8, 3).text, u"vége"_s);
        QCOMPARE(opened.workbook->lastRow(), 3);
    }

    // A formula reads as its stored result; a custom and a built-in date format both give dates.
    void xlsxFormulasAndFormats()
    {
        const QString path = tempPath(u"formulas.xlsx"_s);
        lxw_workbook* book = workbook_new(path.toUtf8().constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* builtin = workbook_add_format(book);
        // Index 14 is Excel's built-in short date. Such a format is stored as a number without any
        // pattern, so the reader has to know it as a date by itself.
        format_set_num_format_index(builtin, 14);
        lxw_format* money = workbook_add_format(book);
        format_set_num_format(money, "#,##0\" Ft\"");
        // libxlsxwriter does not calculate. The last argument is the result stored beside the
        // formula, and that is what the reader must return: 6 for =2*3.
        worksheet_write_formula_num(sheet, 0, 0, "=2*3", nullptr, 6);
        worksheet_write_formula_str(sheet, 0, 1, "=\"a\"&\"b\"", nullptr, "ab");
        worksheet_write_number(sheet, 0, 2, 45366, builtin);
        worksheet_write_number(sheet, 0, 3, 45366, money);
        worksheet_write_boolean(sheet, 0, 4, 1, nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        const auto opened = spreadsheet::openWorkbook(path);
        QVERIFY(opened.workbook);
        const auto& wb = *opened.workbook;
        QCOMPARE(wb.cell(1, 1).kind, Cell::Kind::Number);
        QCOMPARE(wb.cell(1, 1).number, 6.0);
        QCOMPARE(wb.cell(2, 1).text, u"ab"_s);
        QCOMPARE(wb.cell(3, 1).kind, Cell::Kind::Date);
        QCOMPARE(wb.cell(3, 1).dateTime.date(), QDate(2024, 3, 15));
        // Quoted letters in a number format are no date.
        QCOMPARE(wb.cell(4, 1).kind, Cell::Kind::Number);
        // A boolean cell reads as the number 1 or 0; here it was written as true.
        QCOMPARE(wb.cell(5, 1).number, 1.0);
    }

    // The content decides the reader, not the file's ending.
    void formatUnderTheOthersName()
    {
        const QString xlsAsXlsx = tempPath(u"valojaban.xlsx"_s);
        // QFile::copy() refuses to overwrite, so a file already at the target path is removed
        // first.
        QFile::remove(xlsAsXlsx);
        QVERIFY(QFile::copy(dataFile(u"cellakinds.xls"_s), xlsAsXlsx));
        const QString xlsxAsXls = tempPath(u"valojaban.xls"_s);
        QFile::remove(xlsxAsXls);
        QVERIFY(QFile::copy(m_xlsx, xlsxAsXls));
        for (const QString& path : {xlsAsXlsx, xlsxAsXls}) {
            const auto opened = spreadsheet::openWorkbook(path);
            QVERIFY2(opened.workbook, qPrintable(path));
            // One cell with a known number is enough here: 12345 can come out only if the reader
            // chosen matches the content.
            QCOMPARE(opened.workbook->cell(2, 1).number, 12345.0);
        }
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("failure");
        QTest::newRow("empty") << u"ures.xls"_s << QByteArray() << int(OpenFailure::NotWorkbook);
        QTest::newRow("text") << u"szoveg.xlsx"_s << QByteArray("Bizonylat;Partner\n1;Kft\n")
                              << int(OpenFailure::NotWorkbook);
        // Built like an encrypted workbook: an eight-byte signature and 504 zero bytes fill a
        // header of 512 bytes, and the stream name follows at once. Its 16 characters take 32
        // bytes in UTF-16, hence the length given.
        QByteArray encrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        encrypted.append(QByteArray(504, '\0'));
        encrypted.append(reinterpret_cast<const char*>(u"EncryptedPackage"), 32);
        encrypted.append(QByteArray(512, '\0'));
        QTest::newRow("password") << u"jelszo.xlsx"_s << encrypted << int(OpenFailure::PasswordProtected);
        // The signature is right and the rest is nonsense. The file therefore counts as a damaged
        // workbook, where plain text without the signature is no workbook at all.
        QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        ole2.append(QByteArray(2000, '\x01'));
        QTest::newRow("broken ole2") << u"torott.xls"_s << ole2 << int(OpenFailure::Damaged);
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, failure);
        const QString path = tempPath(name);
        writeAll(path, content);
        const auto opened = spreadsheet::openWorkbook(path);
        QCOMPARE(int(opened.failure), failure);
        // A failure and a workbook exclude each other, so callers may test either of them.
        QVERIFY(!opened.workbook);
        // The message must tell the user which file it is about.
        QVERIFY(spreadsheet::openFailureText(opened.failure, path).contains(name));
    }

    void missingFile()
    {
        const auto opened = spreadsheet::openWorkbook(tempPath(u"nincs.xls"_s));
        QCOMPARE(opened.failure, OpenFailure::NotFound);
        // An empty path and a folder are answered like a missing file, so a caller needs no check
        // of its own before opening.
        QCOMPARE(spreadsheet::openWorkbook(QString()).failure, OpenFailure::NotFound);
        QCOMPARE(spreadsheet::openWorkbook(m_dir.path()).failure, OpenFailure::NotFound);
    }

    // ZIP files that are no workbook: a plain archive and an OpenDocument spreadsheet.
    void zipsThatAreNoWorkbook()
    {
        const QString plain = tempPath(u"archiv.xlsx"_s);
        QVERIFY(python(uR"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('readme.txt', 'nem munkafuzet')
)"_s,
                       plain));
        // A valid ZIP archive is not enough: without the parts of a workbook it is refused as
        // none, whatever its ending says.
        QCOMPARE(spreadsheet::openWorkbook(plain).failure, OpenFailure::NotWorkbook);

        const QString ods = tempPath(u"tablazat.xlsx"_s);
        QVERIFY(python(uR"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('content.xml', '<office:document-content/>')
)"_s,
                       ods));
        // An OpenDocument table is a spreadsheet, though not one this reader handles, so it gets
        // an answer of its own and the user can be told the difference.
        QCOMPARE(spreadsheet::openWorkbook(ods).failure, OpenFailure::Unsupported);
    }

    // Cut and bit-flipped copies give a reason or a workbook, never a crash or an exception.
    void damagedCopies_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << dataFile(u"cellakinds.xls"_s);
        QTest::newRow("xlsx") << u"xlsx"_s;
    }
    void damagedCopies()
    {
        QFETCH(QString, file);
        if (file == u"xlsx") {
            file = m_xlsx;
        }
        const QByteArray original = readAll(file);
        // Guards against a fixture that could not be read, which would arrive here empty, and
        // makes sure that the fixed cuts below really shorten the file.
        QVERIFY(original.size() > 1000);
        const QString path = tempPath(u"serult"_s + QFileInfo(file).suffix());
        // The cuts run from the bare first 8 bytes to half the file. With so much missing, a
        // workbook must not come back as if it were whole.
        for (const int keep : {8, 100, 512, int(original.size()) / 3, int(original.size()) / 2}) {
            writeAll(path, original.left(keep));
            const auto opened = spreadsheet::openWorkbook(path);
            QVERIFY2(opened.failure != OpenFailure::None, qPrintable(QString::number(keep)));
        }
        // The fixed seed makes the same 200 copies in each run, so a failure can be repeated.
        QRandomGenerator random(20240315);
        for (int round = 0; round < 200; ++round) {
            QByteArray copy = original;
            // The number of flips goes from 1 to 8 and starts again: round 0 makes one, round 7
            // eight, round 8 one.
            for (int flips = 0; flips < 1 + round % 8; ++flips) {
                const int at = random.bounded(int(copy.size()));
                // The exclusive or turns over exactly one bit of the byte. Two flips may hit the
                // same bit and cancel out, so a copy can also equal the original.
                copy[at] = char(copy[at] ^ (1 << random.bounded(8)));
            }
            writeAll(path, copy);
            const auto opened = spreadsheet::openWorkbook(path);
            // A flip may hit data that does not matter, so an opened workbook is as good an
            // outcome as a refusal.
            if (opened.workbook) {
                // Whatever survived reads without harm.
                for (int row = 1; row <= 4; ++row) {
                    // Four rows and nine columns go one step past the original range of three by
                    // eight. The values may be wrong after a flip, so they are read and not
                    // compared.
                    for (int column = 1; column <= 9; ++column) {
                        opened.workbook->cell(column, row);
                    }
                }
            } else {
                QVERIFY(opened.failure != OpenFailure::None);
            }
        }
    }

    // What other spreadsheet programs write: prefixed names, cells without addresses, rich
    // and phonetic runs, references and CDATA, typed cells, cells out of order.
    void handWrittenWorkbook()
    {
        // The default parts form a complete workbook; the test replaces the sheet, the shared
        // strings and the styles and keeps the rest.
        WorkbookParts w;
        // A cell without an address follows the one before it, and a row without a number follows
        // the last row. After A2 come B2 and C2, and the unnumbered row becomes row 3 with A3 to
        // E3. In row 5 the addresses go back from C to A and to C again. The formula text in C2
        // must not mix with its value, and the blanks around -1.5E3 belong to the number's
        // notation.
        w.sheet.head =
            R"(<?xml version="1.0" encoding="UTF-8"?>)"
            R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
            R"(<x:row r="2"><x:c r="A2" t="s"><x:v>1</x:v></x:c><x:c t="inlineStr"><x:is><x:r><x:t>fél</x:t>)"
            R"(</x:r><x:r><x:t xml:space="preserve"> kész</x:t></x:r></x:is></x:c><x:c t="str"><x:f>A1</x:f>)"
            R"(<x:v>a &amp; b &#x151;&#337;</x:v></x:c></x:row>)"
            "\r\n"
            R"(<x:row><x:c t="b"><x:v>1</x:v></x:c><x:c s="1"><x:v>45366.5</x:v></x:c><x:c t="d">)"
            R"(<x:v>2024-03-15T13:45:00</x:v></x:c><x:c s="1"/><x:c t="e"><x:v>#N/A</x:v></x:c></x:row>)"
            R"(<x:row r="5"><x:c r="C5"><x:v> -1.5E3 </x:v></x:c><x:c r="A5" t="inlineStr"><x:is><x:t>)"
            R"(<![CDATA[<nem jel> & ]]></x:t></x:is></x:c><x:c r="C5"><x:v>7</x:v></x:c></x:row>)"
            R"(</x:sheetData></x:worksheet>)";
        // The first string has a CR LF, which has to read as a plain LF. The second is made of two
        // runs that are joined; its phonetic text in rPh is a reading aid and must be left out.
        w.sharedStrings.head = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                               "<si><t>első\r\nmásodik</t></si><si><r><t>Szia</t></r><r><rPr><b/></rPr><t>, világ</t>"
                               "</r><rPh sb=\"0\" eb=\"1\"><t>FONETIKUS</t></rPh></si></sst>";
        // A format of the differential styles must not turn plain numbers into dates.
        w.styles.head = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                        R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\.mm\.dd"/></numFmts>)"
                        R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
                        R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs>)"
                        R"(<dxfs count="1"><dxf><numFmt numFmtId="0" formatCode="yyyy"/></dxf></dxfs></styleSheet>)";
        const QString path = tempPath(u"kezzel.xlsx"_s);
        writeAll(path, w.package());
        const auto opened = spreadsheet::openWorkbook(path);
        QCOMPARE(opened.failure, OpenFailure::None);
        const auto& wb = *opened.workbook;
        // The cell holds the index 1, which counts from 0 and so means the second shared string.
        QCOMPARE(wb.cell(1, 2).text, u"Szia, világ"_s);
        QCOMPARE(wb.cell(2, 2).text, u"fél kész"_s);
        // The references &#x151; and &#337; are the same character, once in hexadecimal and once
        // in decimal: 0x151 = 337.
        QCOMPARE(wb.cell(3, 2).text, u"a & b őő"_s);
        QCOMPARE(wb.cell(1, 3).kind, Cell::Kind::Number);
        QCOMPARE(wb.cell(1, 3).number, 1.0);
        QCOMPARE(wb.cell(2, 3).kind, Cell::Kind::Date);
        // Style 1 is the second entry of cellXfs, with format 164 and so a date pattern. The half
        // day in 45366.5 gives 12:00.
        QCOMPARE(wb.cell(2, 3).dateTime, QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
        // A cell of type d carries its date as ISO text, so it becomes a date without any date
        // style.
        QCOMPARE(wb.cell(3, 3).dateTime, QDateTime(QDate(2024, 3, 15), QTime(13, 45)));
        // The cell has a date style but no value. A style alone must not produce a date, say that
        // of serial 0.
        QCOMPARE(wb.cell(4, 3).kind, Cell::Kind::Empty);
        // An error value is passed on as the text shown in the sheet.
        QCOMPARE(wb.cell(5, 3).text, u"#N/A"_s);
        // Inside CDATA the angle brackets and the ampersand are plain characters, and the blank at
        // the end is kept.
        QCOMPARE(wb.cell(1, 5).text, u"<nem jel> & "_s);
        QCOMPARE(wb.cell(3, 5).number, 7.0); // the later of two cells at one address
        QCOMPARE(wb.lastRow(), 5);
        // The fifth column comes from the error cell E3; row 5 itself reaches no further than C.
        QCOMPARE(wb.lastColumn(), 5);

        // The shared string with a line break read as LF; a plain number stays a number.
        w.sheet.head = R"(<worksheet><sheetData><row><c t="s"><v>0</v></c><c s="0"><v>45366</v></c>)"
                       R"(<c t="s"><v>9</v></c></row></sheetData></worksheet>)";
        // The sheet now has no namespace and no addresses at all, so its cells land in A1, B1 and
        // C1. The shared strings and styles set above stay in use.
        writeAll(path, w.package());
        const auto again = spreadsheet::openWorkbook(path);
        QVERIFY(again.workbook);
        QCOMPARE(again.workbook->cell(1, 1).text, u"első\nmásodik"_s);
        // Style 0 uses format 0, which the differential styles redefine as "yyyy". Had the reader
        // taken that entry, 45366 would have turned into a date.
        QCOMPARE(again.workbook->cell(2, 1).kind, Cell::Kind::Number);
        QCOMPARE(again.workbook->cell(3, 1).kind, Cell::Kind::Empty); // no such shared string
    }

    // Hostile packages are refused with their reason, and the reader's memory stays within
    // bounds whatever the file claims.
    void hostilePackages_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<int>("failure");
        const int damaged = int(OpenFailure::Damaged);
        const int tooLarge = int(OpenFailure::TooLarge);

        WorkbookParts forged;
        for (ZipPart* p : {&forged.sheet, &forged.styles, &forged.sharedStrings}) {
            // 0xFFFFFFF0 is 4294967280, just under 4 GiB. Memory reserved by this claim instead of
            // by the data found would run into the child's limit.
            p->claimedSize = 0xFFFFFFF0u;
        }
        QList<ZipPart> parts = forged.parts();
        // Goes over the complete list, so the parts that have no member of their own here make the
        // same claim.
        for (ZipPart& p : parts) {
            p.claimedSize = 0xFFFFFFF0u;
        }
        QTest::newRow("directory claims 4 GB") << zipPackage(parts) << damaged;
        WorkbookParts small;
        // The real sheet is longer than 40 bytes. Unpacking has to stop at the contradiction and
        // neither cut the sheet short nor write past a buffer of the announced size.
        small.sheet.claimedSize = 40;
        QTest::newRow("directory claims too little") << small.package() << damaged;
        WorkbookParts sheetBomb;
        // The content is framed by valid tags, so the size and not broken XML has to be the reason
        // for the refusal.
        sheetBomb.sheet = zipBomb(sheetBomb.sheet.name, "<worksheet><sheetData>", "</sheetData></worksheet>");
        QTest::newRow("zip bomb sheet") << sheetBomb.package() << tooLarge;
        WorkbookParts stringBomb;
        stringBomb.sharedStrings = zipBomb(stringBomb.sharedStrings.name, "<sst><si><t>", "</t></si></sst>");
        QTest::newRow("zip bomb shared strings") << stringBomb.package() << tooLarge;
        WorkbookParts hiddenBomb;
        hiddenBomb.sheet = zipBomb(hiddenBomb.sheet.name, "<worksheet><sheetData>", "</sheetData></worksheet>");
        // The same kind of bomb, now announced as 5000 bytes. The expected answer changes from too
        // large to damaged, because the content contradicts its directory entry.
        hiddenBomb.sheet.claimedSize = 5000;
        QTest::newRow("zip bomb claiming a small size") << hiddenBomb.package() << damaged;

        WorkbookParts noSheets;
        noSheets.sheets = "<sheets/>";
        QTest::newRow("no sheet") << noSheets.package() << damaged;
        WorkbookParts unknownId;
        // The sheet refers to rId9, which has no relationship to lead to a part.
        unknownId.sheets = R"(<sheets><sheet name="A" sheetId="1" r:id="rId9"/></sheets>)";
        QTest::newRow("sheet id without relationship") << unknownId.package() << damaged;
        // Makes a workbook whose one relationship, rId1, leads to the given target, so that the
        // rows below differ in nothing but that path.
        const auto target = [](const QByteArray& t) {
            WorkbookParts w;
            w.relationships = R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/)"
                              R"(officeDocument/2006/relationships/worksheet" Target=")"
                              + t + "\"/>";
            return w;
        };
        // The target climbs out of the package. It may be looked up among the archive's parts
        // only, so there is nothing to find and the file on disk is not touched.
        QTest::newRow("sheet outside the package") << target("../../../../etc/passwd").package() << damaged;
        QTest::newRow("sheet part missing") << target("worksheets/nincs.xml").package() << damaged;
        QTest::newRow("sheet on the network") << target("http://example.com/sheet1.xml").package() << damaged;
        WorkbookParts external = target("file:///etc/passwd");
        // The relationship text contains "/>" once, at its end, so the replacement adds the
        // attribute in exactly one place.
        external.relationships.replace("/>", " TargetMode=\"External\"/>");
        QTest::newRow("external sheet") << external.package() << damaged;
        WorkbookParts noRels;
        noRels.relationships.clear();
        QList<ZipPart> withoutRels = noRels.parts();
        // Clearing the text would leave a part without entries; here the part itself is taken out
        // of the archive as well.
        withoutRels.removeIf([](const ZipPart& p) { return p.name == u"xl/_rels/workbook.xml.rels"; });
        QTest::newRow("no relationships") << zipPackage(withoutRels) << damaged;

        WorkbookParts entities;
        // The second entity is made of two of the first. With more such levels a few bytes would
        // grow without bound, so a document that relies on its own entities is refused.
        entities.sheet.head = R"(<?xml version="1.0"?><!DOCTYPE lol [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;">]>)"
                              R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>&lol2;</t></is></c></row>)"
                              R"(</sheetData></worksheet>)";
        QTest::newRow("entity expansion") << entities.package() << damaged;
        WorkbookParts crossed;
        // The row is closed before the cell inside it. The numbers could still be picked out, but
        // XML that is not well formed must not be half read.
        crossed.sheet.head = "<worksheet><sheetData><row><c><v>1</v></row></c></sheetData></worksheet>";
        QTest::newRow("crossed tags") << crossed.package() << damaged;
        WorkbookParts control;
        // XML 1.0 allows no characters below the blank except tab, line feed and carriage return.
        control.sheet.head = "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>a\x01</t></is></c></row>"
                             "</sheetData></worksheet>";
        QTest::newRow("control character") << control.package() << damaged;
        WorkbookParts badAddress;
        // A sheet ends at row 1048576, so this address lies one row below the last possible one.
        badAddress.sheet.head =
            R"(<worksheet><sheetData><row><c r="A1048577"><v>1</v></c></row></sheetData></worksheet>)";
        QTest::newRow("cell below the last row") << badAddress.package() << damaged;
        WorkbookParts longName;
        longName.sheet.head = "<worksheet><sheetData><" + QByteArray(2000, 'n') + "/></sheetData></worksheet>";
        QTest::newRow("element name of 2000 bytes") << longName.package() << damaged;
    }
    void hostilePackages()
    {
        QFETCH(QByteArray, package);
        QFETCH(int, failure);
        const QString path = tempPath(u"rosszindulatu.xlsx"_s);
        writeAll(path, package);
        // Opened in the child, so that a crash or a refused allocation becomes the failure -1 in
        // this row and does not end the whole test run.
        const ChildOpen r = openInChild(path);
        QCOMPARE(r.failure, failure);
        // The bound is 100 MiB, well under the 256 MiB at which the child would be stopped. The
        // lower bound rejects the -1 of a child that did not report.
        QVERIFY2(r.growthKiB >= 0 && r.growthKiB < 100 * 1024, qPrintable(QString::number(r.growthKiB)));
        const QString text = spreadsheet::openFailureText(OpenFailure(failure), path);
        // The whole text is compared and not just the name in it: the message gives the file name
        // without its folder, and it differs between too large and damaged.
        QCOMPARE(text,
                 failure == int(OpenFailure::TooLarge)
                     ? u"A(z) \"rosszindulatu.xlsx\" Excel fájl kibontott tartalma túl nagy, nem olvasható be!"_s
                     : u"A(z) \"rosszindulatu.xlsx\" Excel fájl sérült, nem olvasható be!"_s);
    }

    // Parts the reader does not use are never unpacked: a bomb or broken XML there harms nothing.
    void unusedPartsStayPacked()
    {
        WorkbookParts w;
        // Besides a bomb, a part with an unclosed tag and one that is no XML. If any of them were
        // unpacked or parsed, the workbook could not open without a failure.
        w.extra = {zipBomb(u"xl/media/image1.xml"_s, "<a>", "</a>"),
                   {u"docProps/app.xml"_s, "<Properties><nem zárt>"},
                   {u"xl/theme/theme1.xml"_s, "\x01\x02 nem XML"}};
        const QString path = tempPath(u"mellekes.xlsx"_s);
        writeAll(path, w.package());
        const ChildOpen r = openInChild(path);
        QCOMPARE(r.failure, int(OpenFailure::None));
        QCOMPARE(r.a1, u"Árvíztűrő"_s);
        QCOMPARE(r.lastRow, 1);
        QVERIFY2(r.growthKiB >= 0 && r.growthKiB < 100 * 1024, qPrintable(QString::number(r.growthKiB)));
    }

    // The archive's own bounds: one part, all parts together, and what the directory announced.
    void archiveBounds()
    {
        const QByteArray text(3000, 'x');
        // Three parts of 3000 bytes each; the last one is stored without compression, so that both
        // ways of reading are covered.
        const QByteArray package = zipPackage({{u"a.xml"_s, text}, {u"b.xml"_s, text}, {u"c.xml"_s, text, true}});
        const auto bytes = reinterpret_cast<const unsigned char*>(package.constData());
        std::string out;

        spreadsheet::ZipLimits onePart;
        // Below the 3000 bytes of a part. Opening still succeeds, because the bound applies when a
        // part is read, and the other parts may be small enough.
        onePart.partBytes = 2000;
        spreadsheet::ZipArchive narrow(onePart);
        QCOMPARE(narrow.open(bytes, package.size()), spreadsheet::ZipArchive::Status::Ok);
        // The last argument is the caller's own bound, here 1 MiB. It lies far above the part's
        // size, so the refusal can come only from the limits given to the archive.
        QCOMPARE(narrow.readAll("a.xml", &out, 1 << 20), spreadsheet::ZipArchive::Status::TooLarge);
        QCOMPARE(narrow.readAll("c.xml", &out, 1 << 20), spreadsheet::ZipArchive::Status::TooLarge);

        spreadsheet::ZipLimits together;
        // One part fits and a second one does not: 3000 is within 5000, 3000 + 3000 is not.
        together.totalBytes = 5000;
        spreadsheet::ZipArchive zip(together);
        QCOMPARE(zip.open(bytes, package.size()), spreadsheet::ZipArchive::Status::Ok);
        // Asked for in capitals on purpose: part names are found without regard to case.
        QCOMPARE(zip.readAll("A.XML", &out, 1 << 20), spreadsheet::ZipArchive::Status::Ok);
        QCOMPARE(QByteArray::fromStdString(out), text);
        QCOMPARE(zip.readAll("b.xml", &out, 1 << 20), spreadsheet::ZipArchive::Status::TooLarge);
        // The refused part is not counted, so the total stays at the 3000 bytes of the first.
        QCOMPARE(zip.unpackedBytes(), 3000);
        QCOMPARE(zip.readAll("nincs.xml", &out, 1 << 20), spreadsheet::ZipArchive::Status::Damaged);

        // A stored part that says it is longer than it is, and one whose data runs past the directory.
        ZipPart longer(u"c.xml"_s, text, true);
        // The part holds 3000 bytes and claims 4000. Opening accepts the entry, and reading it
        // must notice that the data ends too early.
        longer.claimedSize = 4000;
        const QByteArray lying = zipPackage({longer});
        spreadsheet::ZipArchive liar;
        QCOMPARE(liar.open(reinterpret_cast<const unsigned char*>(lying.constData()), lying.size()),
                 spreadsheet::ZipArchive::Status::Ok);
        QCOMPARE(liar.readAll("c.xml", &out, 1 << 20), spreadsheet::ZipArchive::Status::Damaged);
        // The first 100 bytes end within the part's data. The directory stands at the end of an
        // archive, so without it this is no ZIP file. The same object is opened a second time and
        // must not answer from the archive it held before.
        QCOMPARE(liar.open(reinterpret_cast<const unsigned char*>(lying.constData()), 100),
                 spreadsheet::ZipArchive::Status::NotZip);
    }

    // Streaming writers put texts inline in the sheet instead of the shared strings.
    void xlsxInlineStrings()
    {
        const QString path = tempPath(u"inline.xlsx"_s);
        lxw_workbook_options options{};
        // In this mode libxlsxwriter holds one row in memory at a time and so writes the texts
        // into the sheet itself. Rows have to be written from top to bottom, as a finished row
        // cannot be changed.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        worksheet_write_string(sheet, 1, 0, "Szöveg & <jel>", nullptr);
        worksheet_write_number(sheet, 1, 1, 7, nullptr);
        worksheet_write_string(sheet, 4, 2, "később", nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
        // Row 5 is outside the range of 1 to 4, so its text is dropped below, while lastRow()
        // still counts it.
        const auto opened = spreadsheet::openWorkbook(path, {1, 4});
        QVERIFY(opened.workbook);
        QCOMPARE(opened.workbook->cell(1, 2).text, u"Szöveg & <jel>"_s);
        QCOMPARE(opened.workbook->cell(2, 2).number, 7.0);
        // Outside the rows asked for.
        QCOMPARE(opened.workbook->cell(3, 5).kind, Cell::Kind::Empty);
        QCOMPARE(opened.workbook->lastRow(), 5);
    }

    // A million-row sheet opens, and only the rows asked for are held.
    void millionRows()
    {
        const QString path = tempPath(u"millio.xlsx"_s);
        lxw_workbook_options options{};
        // Keeps the writer from holding the million rows itself while it makes the file.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        // 1048576 is the highest number of rows in an .xlsx sheet. Each cell holds its own row
        // number counted from 1, so a shift by one row would show in the value.
        for (lxw_row_t row = 0; row < 1048576; ++row) {
            worksheet_write_number(sheet, row, 0, row + 1, nullptr);
        }
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
        // Keeps the last seven rows, at the very end of the file: the reader has to go through the
        // rows before them without holding on to them.
        const auto opened = spreadsheet::openWorkbook(path, {1048570, 1048576});
        QVERIFY(opened.workbook);
        QCOMPARE(opened.workbook->lastRow(), 1048576);
        QCOMPARE(opened.workbook->cell(1, 5).kind, Cell::Kind::Empty);
        QCOMPARE(opened.workbook->cell(1, 1048576).number, 1048576.0);
    }

    // Letters count in base 26 with digits from 1 to 26 and no zero. AZ is 1 * 26 + 26 = 52, IV is
    // 9 * 26 + 22 = 256, and XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column of an .xlsx
    // sheet.
    void columnLetters_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("index");
        QTest::newRow("A") << u"A"_s << 1;
        QTest::newRow("Z") << u"Z"_s << 26;
        QTest::newRow("AA") << u"AA"_s << 27;
        QTest::newRow("AZ") << u"AZ"_s << 52;
        QTest::newRow("IV") << u"IV"_s << 256;
        QTest::newRow("XFD") << u"XFD"_s << 16384;
    }
    void columnLetters()
    {
        QFETCH(QString, letters);
        QFETCH(int, index);
        QCOMPARE(spreadsheet::columnIndex(letters), index);
        QCOMPARE(spreadsheet::columnIndex(letters.toLower()), index);
        // The way back has to give the same letters, always capitals, even though small ones are
        // accepted.
        QCOMPARE(spreadsheet::columnLetters(index), letters);
    }
    void columnLettersInvalid()
    {
        // Columns count from 1, so 0 is free to mean that the text is no column. Digits, letters
        // outside A to Z and more than three letters are refused as a whole.
        QCOMPARE(spreadsheet::columnIndex(u""), 0);
        QCOMPARE(spreadsheet::columnIndex(u"A1"), 0);
        QCOMPARE(spreadsheet::columnIndex(u"ABCD"), 0);
        QCOMPARE(spreadsheet::columnIndex(u"É"), 0);
        QCOMPARE(spreadsheet::columnLetters(0), QString());
    }

    void serials_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<int>("origin");
        QTest::addColumn<QDateTime>("expected");
        const int e1900 = int(DateOrigin::Excel1900);
        const int e1904 = int(DateOrigin::Excel1904);
        QTest::newRow("1900 day 1") << 1.0 << e1900 << QDateTime(QDate(1900, 1, 1), QTime(0, 0));
        QTest::newRow("1900-02-28") << 59.0 << e1900 << QDateTime(QDate(1900, 2, 28), QTime(0, 0));
        // Excel counts 1900 as a leap year, so its serial 60 is a day that never was and has no
        // date. Serial 59 is 28 February and 61 is 1 March, which shifts the count by one from
        // there on.
        QTest::newRow("phantom 1900-02-29") << 60.0 << e1900 << QDateTime();
        QTest::newRow("1900-03-01") << 61.0 << e1900 << QDateTime(QDate(1900, 3, 1), QTime(0, 0));
        QTest::newRow("2024-03-15") << 45366.0 << e1900 << QDateTime(QDate(2024, 3, 15), QTime(0, 0));
        // Three quarters of a day are 18 hours.
        QTest::newRow("time part") << 45366.75 << e1900 << QDateTime(QDate(2024, 3, 15), QTime(18, 0));
        // The serial lies about 9 milliseconds before midnight, a trace of rounding in a double.
        // It has to become the next day's 0:00 and not 23:59:59 of the day before.
        QTest::newRow("almost midnight") << 45366.9999999 << e1900 << QDateTime(QDate(2024, 3, 16), QTime(0, 0));
        // The 1904 system counts from 0, so serial 0 is a real date there, while the 1900 system
        // begins with 1.
        QTest::newRow("1904 day 0") << 0.0 << e1904 << QDateTime(QDate(1904, 1, 1), QTime(0, 0));
        QTest::newRow("1904 2024-03-15") << 43904.0 << e1904 << QDateTime(QDate(2024, 3, 15), QTime(0, 0));
        QTest::newRow("negative") << -1.0 << e1900 << QDateTime();
        // So large a number has to be refused before it is turned into days or milliseconds, where
        // it could overflow or give a nonsense date.
        QTest::newRow("huge") << 1e12 << e1900 << QDateTime();
    }
    void serials()
    {
        QFETCH(double, serial);
        QFETCH(int, origin);
        QFETCH(QDateTime, expected);
        QCOMPARE(spreadsheet::serialToDateTime(serial, DateOrigin(origin)), expected);
    }

    void textDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("dotted") << u"2024.03.15."_s << QDate(2024, 3, 15);
        QTest::newRow("spaced") << u"2024. 03. 15."_s << QDate(2024, 3, 15);
        QTest::newRow("no final dot") << u"2024.3.5"_s << QDate(2024, 3, 5);
        QTest::newRow("iso") << u"2024-03-15"_s << QDate(2024, 3, 15);
        // A time after the date is accepted and left out of the result, which is a plain date.
        QTest::newRow("with time") << u"2024.03.15. 10:30"_s << QDate(2024, 3, 15);
        QTest::newRow("iso with time") << u"2024-03-15 10:30:00"_s << QDate(2024, 3, 15);
        QTest::newRow("blanks around") << u"  2024.03.15.  "_s << QDate(2024, 3, 15);
        // The form is right but the day does not exist. It must give no date and not roll over to
        // 1 March.
        QTest::newRow("no such day") << u"2024.02.30."_s << QDate();
        QTest::newRow("american") << u"03/15/2024"_s << QDate();
        // Only the order year, month, day is taken. Guessing at others would read a text like
        // 03/04/2024 in two ways.
        QTest::newRow("day first") << u"15.03.2024"_s << QDate();
        QTest::newRow("mixed separators") << u"2024-03.15"_s << QDate();
        QTest::newRow("words") << u"tegnap"_s << QDate();
        QTest::newRow("empty") << QString() << QDate();
    }
    void textDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // A text that is no date gives no value, which value_or() turns into the invalid QDate()
        // that the rows expect.
        QCOMPARE(spreadsheet::textToDate(text).value_or(QDate()), expected);
    }
};

// Runs the tests with a QCoreApplication and no GUI. The moc output is included below because the
// class with Q_OBJECT is declared in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestSpreadsheetReader)
#include "tst_spreadsheetreader.moc"
