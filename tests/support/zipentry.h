#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a workbook or other zip package back as its readers would: the names of its
// entries and the inflated content of one. An unknown entry or a damaged file gives an
// empty result and ok false.
QStringList zipEntries(const QString& path, bool* ok = nullptr);
QByteArray zipEntry(const QString& path, const QString& entry, bool* ok = nullptr);
