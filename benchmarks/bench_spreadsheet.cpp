// Times the .xlsx reader of the spreadsheet imports: a legitimate 100 000 x 20 sheet
// (texts, numbers, dates, written by libxlsxwriter with shared strings and, as streaming
// writers do, with inline strings) beside the bare unpacking of its sheet part, and hostile
// files that must be refused quickly with little memory: a directory claiming 4 GB sizes,
// a 1 MB zip bomb in the sheet, in the shared strings and in a part the reader never uses,
// sheet references that are missing or point outside. Each opening runs in a fresh process
// of its own (this program started again), so its peak memory is its own.
#include "spreadsheet/workbookreader.h"
#include "spreadsheet/ziparchive.h"
#include "zipbuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

extern char** environ;

using namespace Qt::Literals::StringLiterals;
using spreadsheet::OpenFailure;

namespace {

constexpr int Rows = 100000;
constexpr int Columns = 20;

void writeSheet(const QString& path, bool inlineStrings)
{
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Adatok");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy.mm.dd");
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const auto col = lxw_col_t(c);
            switch (c % 5) {
            case 0:
                worksheet_write_string(sheet, r, col, u"BIZ-%1-%2"_s.arg(r).arg(c).toUtf8().constData(), nullptr);
                break;
            case 1:
                worksheet_write_string(sheet, r, col, u"Partner %1 Kft."_s.arg(r % 2000).toUtf8().constData(), nullptr);
                break;
            case 2:
                worksheet_write_number(sheet, r, col, 45366 + r % 366, date);
                break;
            default:
                worksheet_write_number(sheet, r, col, (r * 31 + c) * 1.25, nullptr);
                break;
            }
        }
    }
    workbook_close(book);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The peak resident memory of this process, in MiB (its own: not what its parent had
// before the exec, which the parent's rusage would count).
long peakMiB()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
        }
    }
    return -1;
}

// The child's side: open the file, and say what came of it.
int openOnce(const QString& path)
{
    QElapsedTimer t;
    t.start();
    const auto opened = spreadsheet::openWorkbook(path, {1, Rows});
    const qint64 ms = t.elapsed();
    QTextStream(stdout) << int(opened.failure) << ' ' << (opened.workbook ? opened.workbook->lastRow() : 0) << ' '
                        << (opened.workbook ? opened.workbook->cell(1, Rows).text : QString()) << ' ' << ms << ' '
                        << peakMiB() << Qt::endl;
    return 0;
}

// The bare unpacking of one part, nothing done with its bytes.
int unpackOnce(const QString& path, const QString& part)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const uchar* data = f.map(0, f.size());
    spreadsheet::ZipArchive zip;
    if (!data || zip.open(data, f.size()) != spreadsheet::ZipArchive::Status::Ok) {
        return 1;
    }
    const auto s = zip.read(part.toStdString(), [](std::string_view) { return true; });
    QTextStream(stdout) << peakMiB() << Qt::endl;
    return s == spreadsheet::ZipArchive::Status::Ok ? 0 : 1;
}

struct Outcome
{
    double ms = 0;
    long peakMiB = -1; // as the child measured it
    QString output;
    bool ok = false;
};

// This program again with the arguments, in a process of its own.
Outcome run(const QStringList& arguments)
{
    Outcome o;
    int fds[2];
    if (pipe(fds) != 0) {
        return o;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    QList<QByteArray> args{program};
    for (const QString& a : arguments) {
        args.append(a.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    QByteArray output;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, n);
    }
    close(fds[0]);
    if (rc != 0) {
        return o;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    o.ms = t.nsecsElapsed() / 1e6;
    o.output = QString::fromUtf8(output).trimmed();
    o.peakMiB = o.output.split(u' ').constLast().toLong();
    o.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == u"open") {
        return openOnce(args.at(2));
    }
    if (args.size() == 4 && args.at(1) == u"unpack") {
        return unpackOnce(args.at(2), args.at(3));
    }
    QTextStream out(stdout);
    QTemporaryDir dir(u"/tmp/stelvarodnik-bench-XXXXXX"_s);
    int rc = 0;

    // The legitimate sheet, beside the bare unpacking of its sheet part.
    for (const bool inlineStrings : {false, true}) {
        const QString path = dir.filePath(inlineStrings ? u"inline.xlsx"_s : u"shared.xlsx"_s);
        writeSheet(path, inlineStrings);
        const QString kind = inlineStrings ? u"inline strings"_s : u"shared strings"_s;
        for (int round = 1; round <= 3; ++round) {
            const Outcome o = run({u"open"_s, path});
            const QStringList f = o.output.split(u' ');
            const bool read = o.ok && f.value(0) == u"0" && f.value(1) == QString::number(Rows)
                              && f.value(2) == u"BIZ-%1-0"_s.arg(Rows - 1);
            out << kind << ", " << Rows << " x " << Columns << " sheet (" << QFileInfo(path).size() / 1024
                << " KiB), run " << round << ": " << QString::number(o.ms, 'f', 0) << " ms (reading " << f.value(3)
                << " ms), peak " << o.peakMiB << " MiB (target < 3000 ms) "
                << (!read         ? "FAILED"
                    : o.ms < 3000 ? "ok"
                                  : "SLOW")
                << Qt::endl;
            rc |= read && o.ms < 3000 ? 0 : 1;
        }
        const Outcome bare = run({u"unpack"_s, path, u"xl/worksheets/sheet1.xml"_s});
        out << kind << ", bare unpacking of the sheet part: " << QString::number(bare.ms, 'f', 0) << " ms, peak "
            << bare.peakMiB << " MiB" << (bare.ok ? "" : " FAILED") << Qt::endl;
    }

    // Hostile files: refused, each with its reason, quickly and with little memory.
    struct Hostile
    {
        QString name;
        QByteArray package;
        OpenFailure expected;
    };
    QList<Hostile> cases;
    {
        QList<ZipPart> parts = WorkbookParts().parts();
        for (ZipPart& p : parts) {
            p.claimedSize = 0xFFFFFFF0u;
        }
        cases.append({u"directory claiming 4 GB sizes"_s, zipPackage(parts), OpenFailure::Damaged});
    }
    {
        WorkbookParts w;
        w.sheet = zipBomb(w.sheet.name, "<worksheet><sheetData>", "</sheetData></worksheet>");
        cases.append({u"zip bomb in the sheet"_s, w.package(), OpenFailure::TooLarge});
    }
    {
        WorkbookParts w;
        w.sharedStrings = zipBomb(w.sharedStrings.name, "<sst><si><t>", "</t></si></sst>");
        cases.append({u"zip bomb in the shared strings"_s, w.package(), OpenFailure::TooLarge});
    }
    {
        WorkbookParts w;
        w.extra = {zipBomb(u"xl/media/image1.xml"_s, "<a>", "</a>")};
        cases.append({u"zip bomb in a part never read (opens)"_s, w.package(), OpenFailure::None});
    }
    {
        WorkbookParts w;
        w.sheets = "<sheets/>";
        cases.append({u"no sheet reference"_s, w.package(), OpenFailure::Damaged});
    }
    {
        WorkbookParts w;
        w.relationships.replace("worksheets/sheet1.xml", "../../../../etc/passwd");
        cases.append({u"sheet reference outside the package"_s, w.package(), OpenFailure::Damaged});
    }
    for (const Hostile& h : cases) {
        const QString path = dir.filePath(u"hostile.xlsx"_s);
        if (!writeFile(path, h.package)) {
            out << "cannot write " << path << Qt::endl;
            return 1;
        }
        const Outcome o = run({u"open"_s, path});
        const bool refused = o.ok && o.output.split(u' ').value(0) == QString::number(int(h.expected));
        const bool fine = refused && o.ms < 1000 && o.peakMiB >= 0 && o.peakMiB < 100;
        out << h.name << " (" << QString::number(h.package.size() / 1024.0, 'f', 1)
            << " KiB): " << QString::number(o.ms, 'f', 0) << " ms, peak " << o.peakMiB
            << " MiB (target < 1000 ms, < 100 MiB) "
            << (!refused ? "WRONG RESULT"
                : fine   ? "ok"
                         : "SLOW")
            << Qt::endl;
        rc |= fine ? 0 : 1;
    }
    return rc;
}
