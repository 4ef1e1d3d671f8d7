#include "fonts.h"

#include <QFontDatabase>
#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace report {

namespace {

const QHash<QString, QStringList>& substitutionTable()
{
    // Keys must be lower case, since substitutesFor() lower-cases the name before the lookup. The
    // order of each list is the order of preference: the first installed family wins.
    static const QHash<QString, QStringList> table = {
        {u"palatino linotype"_s, {u"P052"_s, u"TeX Gyre Pagella"_s, u"URW Palladio L"_s}},
        {u"book antiqua"_s, {u"P052"_s, u"TeX Gyre Pagella"_s}},
        {u"arial narrow"_s, {u"Nimbus Sans Narrow"_s, u"Liberation Sans Narrow"_s}},
        {u"helvetica narrow"_s, {u"Nimbus Sans Narrow"_s, u"Liberation Sans Narrow"_s}},
        {u"times new roman"_s, {u"Liberation Serif"_s, u"Nimbus Roman"_s}},
        {u"calibri"_s, {u"Carlito"_s}},
        {u"garamond"_s, {u"EB Garamond"_s}},
    };
    return table;
}

bool installed(const QString& family)
{
    return QFontDatabase::hasFamily(family);
}

} // namespace

QStringList substitutesFor(const QString& windowsName)
{
    return substitutionTable().value(windowsName.trimmed().toLower());
}

void installFontSubstitutions()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    const auto& table = substitutionTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        // QFont matches substitutions case-insensitively by family name.
        QFont::insertSubstitutions(it.key(), it.value());
    }
}

bool isFontAvailable(const QString& family)
{
    if (installed(family)) {
        return true;
    }
    for (const QString& s : substitutesFor(family)) {
        if (installed(s)) {
            return true;
        }
    }
    return false;
}

QString resolvedFamily(const QString& family)
{
    // Asked for every text of a layout: the font database is asked once per name.
    static QHash<QString, QString> resolved;
    // The key is the name exactly as asked, and answers stay for the life of the process. Fonts
    // loaded by the program must therefore be there before their names are first asked for.
    auto it = resolved.constFind(family);
    if (it != resolved.constEnd()) {
        return *it;
    }
    QString result = family;
    // A real font of that name wins: some users do install the Windows fonts.
    if (!installed(family)) {
        for (const QString& s : substitutesFor(family)) {
            if (installed(s)) {
                result = s;
                break;
            }
        }
    }
    resolved.insert(family, result);
    return result;
}

QFont withFamily(const QFont& base, const QString& family)
{
    QFont f = base;
    // Replaces the whole family list, so fallback families set on base are not carried over.
    f.setFamilies({resolvedFamily(family)});
    return f;
}

} // namespace report
