#pragma once

#include "db/db.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The program's backup files. A ".grm" (one company) or ".grs" (the system database) is
// our own wrapper around a pg_dump custom-format archive: a fixed header (magic, format
// version, archive length, SHA-256 of the archive) and then the archive. Beside it lies the
// ".gri" information file, an INI text in Windows-1250.
namespace core {

// The header: 8 bytes of magic, a 32-bit format version, a 64-bit archive length and the
// 32-byte SHA-256 of the archive, numbers big-endian.
inline constexpr int mentesFejlecHossz = 8 + 4 + 8 + 32;
inline const QByteArray mentesMagic = QByteArrayLiteral("KVQVMENT");
inline constexpr quint32 mentesFormatum = 1;

// The information file of a backup file: ".grm" (any last four characters) becomes ".gri";
// a name whose upper-cased form ends in "_GRM" has its last five replaced by "._gri".
QString informaciosFajlNev(const QString& fajl);
// The information file as it exists on the disk: the derived name, or a file in the same
// folder whose name differs from it only in letter case. The derived name when none exists.
QString informaciosFajlKeresese(const QString& fajl);

// The INI text of a ".gri": sections and keys kept in the order they were first set. Keys
// are compared without regard to letter case, as Windows' profile functions do.
class GriFajl
{
public:
    void set(const QString& section, const QString& key, const QString& value);
    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    // "key=value" lines of a section, in file order.
    QStringList sectionLines(const QString& section) const;
    bool hasSection(const QString& section) const;

    QByteArray toWindows1250() const;
    static GriFajl fromWindows1250(const QByteArray& bytes);

    // Written under a temporary name beside the target and renamed over it, readable by the
    // owner only; an existing file of that name is replaced whole.
    bool write(const QString& path, QString* error = nullptr) const;
    // nullopt when the file is missing or cannot be read.
    static std::optional<GriFajl> read(const QString& path);

private:
    struct Section
    {
        QString name;
        QList<std::pair<QString, QString>> keys;
    };
    QList<Section> m_sections;
};

// Where the PostgreSQL client programs live (the same folder as the server's).
QString pgProgram(const QString& name);

// Runs pg_dump -Fc of the database and writes the archive wrapped into file: first under a
// temporary name in the target folder, renamed over file only when everything succeeded,
// so a failure leaves an earlier file of that name intact and no partial file behind. The
// password reaches pg_dump in a private password file, never on its command line. No
// bound on the wait: a large company takes as long as it takes.
bool BackupParancs(const db::ConnectionParams& server,
                   const QString& database,
                   const QString& file,
                   QString* error = nullptr);

// Header, length and hash of a backup file. A cut, altered, empty or foreign file (a native
// SQL Server backup too) is false.
bool MentesFajlEllenorzes(const QString& file);
// Checks the file as above and writes its archive to archivePath (owner-readable); false
// when the file does not check out, archivePath then removed.
bool mentesKibontas(const QString& file, const QString& archivePath);

// Runs pg_restore of an archive into an existing, empty database, in one transaction that
// stops at the first error; no owners, rights or comments are taken over.
bool pgRestore(const db::ConnectionParams& server,
               const QString& database,
               const QString& archivePath,
               QString* error = nullptr);

// The server's version number (server_version_num) as text; empty when it cannot be read.
QString szerverVerzio(const QSqlDatabase& conn);

// The text of the damaged-file refusal.
QString serultMentesUzenet(const QString& file);

} // namespace core
