#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The data source as the about box stores it: the first pair of backslashes (a name typed
// in network form) goes, and a host without an instance gets the program's default
// instance. An empty result means nothing usable was typed.
QString AdatforrasNormalizalas(const QString& typed);

// The program was started with a data source on its command line ("-S..."): that one
// wins over the stored value, so the stored one must not be changed.
bool commandLineDataSource(const QStringList& arguments);

} // namespace core
