#pragma once

// Windows font names in stored settings and designs mapped to metric-compatible fonts
// that Debian ships, so a list designed in "Palatino Linotype" breaks its lines as it did.

#include <QFont>
#include <QString>
#include <QStringList>

namespace report {

// The families installed for a Windows name: "Palatino Linotype" -> P052, "Arial Narrow"
// -> Nimbus Sans Narrow, "Times New Roman" -> Liberation Serif, "Calibri" -> Carlito,
// "Garamond" -> EB Garamond ("Book Antiqua" and "Helvetica Narrow" likewise). Empty for
// other names.
QStringList substitutesFor(const QString& windowsName);
// Registers the mapping with QFont once (safe to call again); the program calls it at start,
// the engine before every layout.
void installFontSubstitutions();
// True when the family itself or one of its substitutes is installed.
bool isFontAvailable(const QString& family);
// The family to draw with: the name itself when installed, else its first installed
// substitute, else the name (Qt then falls back).
QString resolvedFamily(const QString& family);
// A font of the family (resolved) with size and style of base.
QFont withFamily(const QFont& base, const QString& family);

} // namespace report
