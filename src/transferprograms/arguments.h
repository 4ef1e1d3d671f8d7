#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>

namespace transferprograms {

// The text before the first separator; empty when there is none.
QString Cimresz(const QString& text, QChar separator);
// The text after the first separator; the whole text when there is none.
QString Ertekresz(const QString& text, QChar separator);

// NAME:VALUE arguments. Names are compared upper-cased against `names` (given upper-case);
// other names and arguments without a colon are ignored, a later value wins, and a value
// keeps its case and every further colon. One pair of double quotes enclosing a value is
// dropped: callers put paths and addresses in quotes.
QHash<QString, QString> parseArguments(const QStringList& arguments, const QStringList& names);

// The answer file beside the request: the ".xml" ending of the file name becomes
// "-ok.xml"; a name without it gets "-ok.xml" appended, so the answer never replaces the
// request file, and folder names are never touched.
QString answerFilePath(const QString& requestPath);

// The request body: the file's lines, each followed by CR LF, whatever line breaks the
// file used; the bytes are not re-encoded.
QByteArray requestBody(const QByteArray& fileContent);

// The invoice queries may keep the service busy longer before it answers.
std::chrono::seconds readTimeoutFor(const QByteArray& requestText);

} // namespace transferprograms
