#pragma once

#include <QString>
#include <QStringList>

namespace transferprograms {

// pullvane: downloads one address (URL) into one file (FILE). The file is replaced only
// by a whole 2xx answer with a body; any failure leaves an earlier file as it was.
// `arguments` excludes the program name; `environmentAuth` is the AUTH value taken from
// the environment (PULLVANE_AUTH), used when no AUTH argument is given; `caFile`
// replaces the system's trusted roots when not empty (test builds only).
// The largest download it keeps: generous for an installer. A bigger one is dropped, and
// an earlier file of that name stays as it was.
inline constexpr qint64 maxDownloadSize = qint64(512) * 1024 * 1024;

int runPullvane(const QStringList& arguments, const QString& environmentAuth, const QString& caFile);

enum class TlsChoice { Tls10, Tls11, Tls12 };
// The TLS parameter: "1.0"/"1_0" and "1.1"/"1_1" name the old versions, anything else 1.2.
TlsChoice tlsChoice(const QString& value);

} // namespace transferprograms
