/*
 * Text helpers for the transfer programs: they split the command line into named values, derive
 * the answer file's name, bring the request to CR LF line ends and pick the read timeout. They
 * keep no state and touch no files.
 */
#include "arguments.h"

namespace transferprograms {

QString Cimresz(const QString& text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? QString() : text.left(at);
}

QString Ertekresz(const QString& text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? text : text.mid(at + 1);
}

QHash<QString, QString> parseArguments(const QStringList& arguments, const QStringList& names)
{
    QHash<QString, QString> values;
    for (const QString& argument : arguments) {
        const QString name = Cimresz(argument, u':').toUpper();
        // An argument without a colon has an empty name here, so it drops out unless the list
        // holds an empty name.
        if (!names.contains(name)) {
            continue;
        }
        QString value = Ertekresz(argument, u':');
        // A lone quote both starts and ends the value; the length test keeps it from being taken
        // for a pair.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
            value = value.mid(1, value.size() - 2);
        }
        values.insert(name, value);
    }
    return values;
}

QString answerFilePath(const QString& requestPath)
{
    static const QString xml = QStringLiteral(".xml");
    const qsizetype nameStart = requestPath.lastIndexOf(u'/') + 1;
    // The ending is compared with its case: "a.xml" gives "a-ok.xml", but "a.XML" gives
    // "a.XML-ok.xml".
    if (requestPath.endsWith(xml) && requestPath.size() - xml.size() >= nameStart) {
        return requestPath.left(requestPath.size() - xml.size()) + QStringLiteral("-ok.xml");
    }
    return requestPath + QStringLiteral("-ok.xml");
}

QByteArray requestBody(const QByteArray& fileContent)
{
    QByteArray body;
    // The extra sixteenth leaves room for added CRs; a file of very short lines only makes the
    // array grow again.
    body.reserve(fileContent.size() + fileContent.size() / 16 + 2);
    qsizetype lineStart = 0;
    const qsizetype n = fileContent.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = fileContent.at(i);
        if (c != '\r' && c != '\n') {
            continue;
        }
        body.append(fileContent.constData() + lineStart, i - lineStart);
        body.append("\r\n");
        // CR LF counts as one break, so the LF is skipped. Two LFs in a row stay an empty line:
        // "a\n\nb" becomes "a\r\n\r\nb\r\n".
        if (c == '\r' && i + 1 < n && fileContent.at(i + 1) == '\n') {
            ++i;
        }
        lineStart = i + 1;
    }
    // A last line without a break gets one too; an empty file gives an empty body.
    if (lineStart < n) {
        body.append(fileContent.constData() + lineStart, n - lineStart);
        body.append("\r\n");
    }
    return body;
}

std::chrono::seconds readTimeoutFor(const QByteArray& requestText)
{
    if (requestText.contains("</QueryInvoiceDataRequest>") || requestText.contains("</QueryInvoiceDigestRequest>")) {
        return std::chrono::seconds(60);
    }
    return std::chrono::seconds(15);
}

} // namespace transferprograms
