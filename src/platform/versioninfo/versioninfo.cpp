/*
 * Loads a program file whole, finds the marker in its bytes and splits the zero-terminated texts
 * after it into names and values. The known names that have a value go into two parallel lists,
 * which the lookup then searches. Each setting of the file name starts the loading afresh.
 */
#include "versioninfo.h"

#include <QFile>
#include <QFileInfo>

QByteArray TGetVersionInfoFromFile::marker()
{
    return QByteArray(STELVARODNIK_VERSION_MARKER);
}

void TGetVersionInfoFromFile::setFileName(const QString& fileName)
{
    m_fileName = fileName;
    VersionInfoBetoltes();
}

void TGetVersionInfoFromFile::VersionInfoBetoltes()
{
    // Cleared first, so every early return leaves both lists empty.
    VersionStrings.clear();
    VersionCategories.clear();
    if (!QFileInfo::exists(m_fileName)) {
        m_fileName.clear();
        return;
    }
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        // Unlike a missing file, one that cannot be opened keeps its name.
        return;
    }
    const QByteArray data = f.readAll();
    const int at = data.indexOf(marker());
    if (at < 0) {
        return;
    }
    int pos = at + marker().size();
    QList<QPair<QByteArray, QByteArray>> entries;
    while (pos < data.size()) {
        const int end = data.indexOf('\0', pos);
        // An empty text closes the block; without a terminating zero the last text is not taken.
        if (end < 0 || end == pos) {
            break;
        }
        const QByteArray entry = data.mid(pos, end - pos);
        // Only the first "=" separates, so a value may contain more of them.
        const int eq = entry.indexOf('=');
        if (eq <= 0) {
            break;
        }
        entries.append({entry.left(eq), entry.mid(eq + 1)});
        pos = end + 1;
    }
    // The names are read in this order; the first one missing ends the reading.
    for (const char* name : {"CompanyName",
                             "FileDescription",
                             "FileVersion",
                             "InternalName",
                             "LegalCopyright",
                             "OriginalFilename",
                             "ProductName",
                             "ProductVersion"}) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
        if (it == entries.end()) {
            break;
        }
        // An empty value is left out but, unlike a missing name, does not end the reading.
        if (!it->second.isEmpty()) {
            VersionCategories << QString::fromLatin1(name);
            VersionStrings << QString::fromUtf8(it->second);
        }
    }
}

QString TGetVersionInfoFromFile::VersionStringOlvas(const QString& name) const
{
    // Equal positions in the two lists belong together, so they must be changed together.
    for (int i = 0; i < VersionCategories.size(); ++i) {
        if (VersionCategories[i].compare(name, Qt::CaseInsensitive) == 0) {
            return VersionStrings[i];
        }
    }
    return {};
}
