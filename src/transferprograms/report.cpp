/*
 * Sends failure texts to standard error, each flushed at once as a UTF-8 line; warnings go also to
 * the function registered through setWarningBox, and to standard error alone while none is
 * registered.
 */
#include "report.h"

#include <cstdio>

namespace transferprograms {
namespace {

WarningBox g_box = nullptr;

void toStandardError(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void setWarningBox(WarningBox box)
{
    g_box = box;
}

void warnUser(const QString& text)
{
    toStandardError(QStringLiteral("Figyelem: ") + text);
    if (g_box) {
        g_box(QStringLiteral("Figyelem"), text);
    }
}

void reportFailure(const QString& text)
{
    toStandardError(text);
}

} // namespace transferprograms
