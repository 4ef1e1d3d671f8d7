#include "spreadsheet/xlsxwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>

namespace spreadsheet {

namespace {

// Another program has the file open under a lock (a spreadsheet program holds the workbook
// it shows so): replacing it would let that program write its copy back over the export.
bool heldByAnotherProgram(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    bool held = false;
    struct flock probe
    {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // Record locks (fcntl), of any process and of any other open file in this one.
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
        held = true;
    }
    // Whole-file locks (flock): taking one and giving it back at once changes nothing.
    if (!held) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::flock(fd, LOCK_UN);
        } else {
            held = errno == EWOULDBLOCK;
        }
    }
    ::close(fd);
    return held;
}

} // namespace

struct XlsxWriter::Impl
{
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    QString target;
    QString temporary;
    QByteArray temporaryName; // libxlsxwriter keeps the pointer until close
    QList<QPair<CellStyle, lxw_format*>> formats;
    bool failed = false;
    QString failure;

    lxw_format* format(const CellStyle& style)
    {
        if (style == CellStyle{}) {
            return nullptr;
        }
        for (const auto& [known, f] : formats) {
            if (known == style) {
                return f;
            }
        }
        lxw_format* f = workbook_add_format(workbook);
        if (!style.numberFormat.isEmpty()) {
            format_set_num_format(f, style.numberFormat.toUtf8().constData());
        }
        switch (style.align) {
        case Align::Left:
            format_set_align(f, LXW_ALIGN_LEFT);
            break;
        case Align::Right:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
        case Align::Center:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        case Align::General:
            break;
        }
        if (style.bold) {
            format_set_bold(f);
        }
        if (style.filled) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(style.fillRgb));
        }
        formats.append({style, f});
        return f;
    }

    void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR && !failed) {
            failed = true;
            failure = QString::fromUtf8(lxw_strerror(error));
        }
    }

    void discard()
    {
        if (workbook) {
            // Closing is the only way to free it; the half-written file goes afterwards.
            workbook_close(workbook);
            workbook = nullptr;
        }
        if (!temporary.isEmpty()) {
            QFile::remove(temporary);
        }
    }
};

XlsxWriter::XlsxWriter()
    : d(std::make_unique<Impl>())
{}

XlsxWriter::~XlsxWriter()
{
    d->discard();
}

XlsxWriter::Result XlsxWriter::begin(const QString& path)
{
    d->discard();
    d->target = QFileInfo(path).absoluteFilePath();
    const QFileInfo target(d->target);
    if (target.exists() && (!target.isFile() || !target.isWritable() || heldByAnotherProgram(d->target))) {
        return Result::SaveFailed;
    }
    // A unique name beside the target, so that the final rename stays on one file system.
    QTemporaryFile probe(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    probe.setAutoRemove(false);
    if (!probe.open()) {
        return Result::SaveFailed;
    }
    d->temporary = probe.fileName();
    probe.close();
    d->temporaryName = QFile::encodeName(d->temporary);

    lxw_workbook_options options{};
    // Rows go straight to a temporary file: a year's register is not held in memory twice.
    options.constant_memory = LXW_TRUE;
    d->workbook = workbook_new_opt(d->temporaryName.constData(), &options);
    if (!d->workbook) {
        QFile::remove(d->temporary);
        d->temporary.clear();
        return Result::BuildFailed;
    }
    d->sheet = nullptr;
    d->failed = false;
    d->failure.clear();
    return Result::Ok;
}

XlsxWriter::Result XlsxWriter::begin(const QString& path, const QString& sheetName)
{
    const Result begun = begin(path);
    return begun == Result::Ok ? addSheet(sheetName) : begun;
}

XlsxWriter::Result XlsxWriter::addSheet(const QString& sheetName)
{
    if (!d->workbook) {
        return Result::BuildFailed;
    }
    d->sheet = workbook_add_worksheet(d->workbook, sheetName.toUtf8().constData());
    if (!d->sheet) {
        d->discard();
        d->temporary.clear();
        return Result::BuildFailed;
    }
    return Result::Ok;
}

void XlsxWriter::setColumn(int column, double width, const CellStyle& style)
{
    if (d->sheet) {
        d->check(worksheet_set_column(d->sheet, lxw_col_t(column), lxw_col_t(column), width, d->format(style)));
    }
}

void XlsxWriter::writeText(int row, int column, const QString& text, const CellStyle& style)
{
    if (d->sheet) {
        d->check(worksheet_write_string(
            d->sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), d->format(style)));
    }
}

void XlsxWriter::writeNumber(int row, int column, double value, const CellStyle& style)
{
    if (d->sheet) {
        d->check(worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(column), value, d->format(style)));
    }
}

void XlsxWriter::writeDate(int row, int column, const QDate& date, const CellStyle& style)
{
    if (d->sheet) {
        lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0.0};
        d->check(worksheet_write_datetime(d->sheet, lxw_row_t(row), lxw_col_t(column), &dt, d->format(style)));
    }
}

void XlsxWriter::writeFormula(int row, int column, const QString& formula, double value, const CellStyle& style)
{
    if (d->sheet) {
        d->check(worksheet_write_formula_num(
            d->sheet, lxw_row_t(row), lxw_col_t(column), formula.toUtf8().constData(), d->format(style), value));
    }
}

XlsxWriter::Result XlsxWriter::finish(QString* detail)
{
    if (!d->workbook) {
        return Result::BuildFailed;
    }
    if (d->failed) {
        if (detail) {
            *detail = d->failure;
        }
        d->discard();
        d->temporary.clear();
        return Result::BuildFailed;
    }
    const lxw_error closed = workbook_close(d->workbook);
    d->workbook = nullptr;
    d->sheet = nullptr;
    d->formats.clear();
    if (closed != LXW_NO_ERROR) {
        if (detail) {
            *detail = QString::fromUtf8(lxw_strerror(closed));
        }
        QFile::remove(d->temporary);
        d->temporary.clear();
        // Creating or writing the file is a save failure; the rest is a build failure.
        return closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE
                       || closed == LXW_ERROR_ZIP_FILE_OPERATION || closed == LXW_ERROR_ZIP_FILE_ADD
                       || closed == LXW_ERROR_ZIP_CLOSE
                   ? Result::SaveFailed
                   : Result::BuildFailed;
    }
    QFile::setPermissions(d->temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The target may have been opened by another program while the workbook was written.
    if (heldByAnotherProgram(d->target)) {
        if (detail) {
            *detail = QStringLiteral("locked");
        }
        QFile::remove(d->temporary);
        d->temporary.clear();
        return Result::SaveFailed;
    }
    // rename(2) replaces the target in one step; QFile::rename would refuse an existing one.
    if (std::rename(QFile::encodeName(d->temporary).constData(), QFile::encodeName(d->target).constData()) != 0) {
        if (detail) {
            *detail = QStringLiteral("rename");
        }
        QFile::remove(d->temporary);
        d->temporary.clear();
        return Result::SaveFailed;
    }
    d->temporary.clear();
    return Result::Ok;
}

QString XlsxWriter::columnLetters(int column)
{
    QString letters;
    int n = column + 1;
    while (n > 0) {
        const int r = (n - 1) % 26;
        letters.prepend(QChar(u'A' + r));
        n = (n - 1) / 26;
    }
    return letters;
}

} // namespace spreadsheet
