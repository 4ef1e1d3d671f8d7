/*
 * Reads PDFs by running poppler's command line tools and parsing what they print, so that tests
 * can check page counts, sizes, text, fonts and word positions. The readers share run() and keep
 * no state between calls. matchesRecordedPages() runs no tool: it compares text the caller already
 * has with a file in the source tree.
 */
#include "pdftext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace testsupport {

namespace {

// The exit code is not looked at and error output is not returned: a tool that cannot be started
// yields an empty string, which pdfPageCount() turns into -1.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

int pdfPageCount(const QString& pdf)
{
    const QString info = run(u"pdfinfo"_s, {pdf});
    const auto m = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfPageText(const QString& pdf, int page, bool layout)
{
    QStringList args{u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), u"-enc"_s, u"UTF-8"_s};
    if (layout) {
        args << u"-layout"_s;
    }
    args << pdf << u"-"_s;
    return run(u"pdftotext"_s, args);
}

QList<QSizeF> pdfPageSizes(const QString& pdf)
{
    const int n = pdfPageCount(pdf);
    // Given a page range, pdfinfo prints one numbered line per page, which the pattern below
    // relies on. "Page    1 size: 595.28 x 841.89 pts (A4)" gives a size of 595.28 by 841.89.
    const QString info = run(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, QString::number(n), pdf});
    QList<QSizeF> sizes;
    auto it = QRegularExpression(u"Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"_s).globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return sizes;
}

QString pdfText(const QString& pdf, bool layout)
{
    QStringList args{u"-enc"_s, u"UTF-8"_s};
    if (layout) {
        args << u"-layout"_s;
    }
    args << pdf << u"-"_s;
    return run(u"pdftotext"_s, args);
}

// The record is looked up below the folder named by STELVARODNIK_TEST_SOURCE_DIR. why must not be
// null, as it is written on each failure; on success it is left alone.
bool matchesRecordedPages(const QString& text, const QString& name, QString* why)
{
    const QString path =
        QDir(qEnvironmentVariable("STELVARODNIK_TEST_SOURCE_DIR")).filePath(u"tests/data/prints/"_s + name + u".txt"_s);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(text.toUtf8());
        }
        *why = u"no recorded pages; written to "_s + path;
        return false;
    }
    const QStringList want = QString::fromUtf8(f.readAll()).split(u'\n');
    const QStringList got = text.split(u'\n');
    // Runs to the end of the longer text. value() gives an empty string past the end of a list, so
    // texts that differ only in empty lines at the end count as equal.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (want.value(i) != got.value(i)) {
            *why = u"line %1 differs:\n recorded: %2\n printed:  %3"_s.arg(i + 1).arg(want.value(i), got.value(i));
            return false;
        }
    }
    return true;
}

QStringList pdfFonts(const QString& pdf)
{
    const QStringList lines = run(u"pdffonts"_s, {pdf}).split(u'\n');
    QStringList out;
    // The first two lines are the table's heading and its row of dashes.
    for (int i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(u' ', 0, 0);
        if (name.isEmpty()) {
            continue;
        }
        const int plus = name.indexOf(u'+');
        // A subset font carries six letters and a plus sign before its name: ABCDEF+DejaVuSans
        // becomes DejaVuSans.
        if (plus == 6) {
            name = name.mid(plus + 1);
        }
        out.append(name);
    }
    return out;
}

QList<PdfWord> pdfWords(const QString& pdf, int page)
{
    const QString xml = run(u"pdftotext"_s,
                            {u"-bbox"_s,
                             u"-f"_s,
                             QString::number(page),
                             u"-l"_s,
                             QString::number(page),
                             u"-enc"_s,
                             u"UTF-8"_s,
                             pdf,
                             u"-"_s});
    QList<PdfWord> words;
    QXmlStreamReader r(xml);
    // atEnd() also turns true on an XML error, so broken output ends the loop and the words found
    // so far are returned.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"word"_s) {
            // The attributes are taken first because readElementText() moves the reader on to the
            // end of the element. Corners (10, 20) and (40, 32) make a box 30 wide and 12 high.
            const auto a = r.attributes();
            const double x1 = a.value(u"xMin"_s).toDouble();
            const double y1 = a.value(u"yMin"_s).toDouble();
            const double x2 = a.value(u"xMax"_s).toDouble();
            const double y2 = a.value(u"yMax"_s).toDouble();
            words.append({r.readElementText(), QRectF(QPointF(x1, y1), QPointF(x2, y2))});
        }
    }
    return words;
}

} // namespace testsupport
