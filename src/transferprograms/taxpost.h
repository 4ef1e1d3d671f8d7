#pragma once

#include <QString>
#include <QStringList>

namespace transferprograms {

// taxpost: posts one request file (FILE) to one https address (URL) and writes the answer
// file beside it. `arguments` excludes the program name; `caFile` replaces the system's
// trusted roots when not empty (test builds only). Returns the exit code.
int runTaxpost(const QStringList& arguments, const QString& caFile);

// The answer file's bytes for one finished exchange.
QByteArray taxpostAnswer(long responseCode, const QByteArray& statusLine, const QByteArray& body);

} // namespace transferprograms
