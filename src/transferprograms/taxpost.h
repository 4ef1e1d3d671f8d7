#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace transferprograms {

// The largest answer file taxpost writes, its status lines included; the Online Invoice
// client reads none larger.
inline constexpr qint64 maxAnswerFileSize = 64 * 1024 * 1024;
// The largest request file it sends: the service's requests take a few kilobytes.
inline constexpr qint64 maxRequestFileSize = 16 * 1024 * 1024;

// taxpost: posts one request file (FILE) to one https address (URL) and writes the answer
// file beside it. `arguments` excludes the program name; `caFile` replaces the system's
// trusted roots when not empty (test builds only). Returns the exit code.
//
// The answer is written to a new file of the owner's only, "<answer>.<8 hex digits>.tmp"
// in the answer's folder, and renamed to the answer's name once whole; a run that is
// killed may leave that file behind.
int runTaxpost(const QStringList& arguments, const QString& caFile);

// What the answer file holds around the body of one finished exchange.
struct AnswerFrame
{
    QByteArray head; // the status lines before the body
    QByteArray tail; // what follows the body
};
AnswerFrame taxpostAnswerFrame(long responseCode, const QByteArray& statusLine);

} // namespace transferprograms
