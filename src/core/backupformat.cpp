/*
 * Wraps pg_dump archives in a header carrying their length and SHA-256, checks and unwraps such
 * files, and handles the INI text that lies beside them. BackupParancs dumps into a work folder in
 * the target's folder, copies the archive behind a provisional header while hashing it, then
 * completes the header and renames the result. readChecked parses the wrapper both for a plain
 * check and for mentesKibontas, whose output is an archive pgRestore can load. Both PostgreSQL
 * tools start through runTool, and the PasswordFile must stay alive for the whole run because the
 * tool opens it through an inherited descriptor.
 */
#include "backupformat.h"

#include "db/transport.h"
#include "leftovers.h"
#include "localinstance/localinstance.h"
#include "process/process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace core {

QString informaciosFajlNev(const QString& fajl)
{
    // The fifth character from the end is expected to be the dot: "ceg._GRM" loses "._GRM" and
    // becomes "ceg._gri". Only the comparison is upper-cased; the kept part of the name retains
    // its own letter case.
    if (fajl.toUpper().endsWith(QLatin1String("_GRM"))) {
        return fajl.left(fajl.size() - 5) + QStringLiteral("._gri");
    }
    // The clamp matters for names under four characters: QString::left with a negative count
    // returns the whole string, so "a.g" would give "a.g.gri" instead of ".gri".
    return fajl.left(qMax<qsizetype>(0, fajl.size() - 4)) + QStringLiteral(".gri");
}

QString informaciosFajlKeresese(const QString& fajl)
{
    const QString derived = informaciosFajlNev(fajl);
    const QFileInfo info(derived);
    if (info.exists()) {
        return derived;
    }
    const QDir dir = info.absoluteDir();
    // File systems that distinguish letter case need this scan, for example when "CEG.GRI" lies
    // beside "ceg.grm". Hidden entries are included because a name starting with a dot counts as
    // hidden. A match is returned with the absolute folder path, whereas the fallback returns the
    // derived name as it was built.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) {
            return dir.filePath(name);
        }
    }
    return derived;
}

void GriFajl::set(const QString& section, const QString& key, const QString& value)
{
    auto s = std::find_if(m_sections.begin(), m_sections.end(), [&](const Section& x) {
        return x.name.compare(section, Qt::CaseInsensitive) == 0;
    });
    if (s == m_sections.end()) {
        m_sections.append({section, {}});
        // The append may move the list's storage, so the iterator from the search is no longer
        // usable and is taken afresh.
        s = m_sections.end() - 1;
    }
    for (auto& [k, v] : s->keys) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            // Only the value changes. The key keeps its first position and the spelling it was
            // first given.
            v = value;
            return;
        }
    }
    s->keys.append({key, value});
}

QString GriFajl::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    for (const Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
            for (const auto& [k, v] : s.keys) {
                if (k.compare(key, Qt::CaseInsensitive) == 0) {
                    // A key stored with an empty value returns that empty value; the default is
                    // only for a key or section that is not there.
                    return v;
                }
            }
        }
    }
    return defaultValue;
}

QStringList GriFajl::sectionLines(const QString& section) const
{
    QStringList lines;
    for (const Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
            for (const auto& [k, v] : s.keys) {
                lines << k + u'=' + v;
            }
        }
    }
    return lines;
}

bool GriFajl::hasSection(const QString& section) const
{
    return std::any_of(m_sections.begin(), m_sections.end(), [&](const Section& s) {
        return s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
}

QByteArray GriFajl::toWindows1250() const
{
    QString text;
    for (const Section& s : m_sections) {
        text += u'[' + s.name + QStringLiteral("]\r\n");
        for (const auto& [k, v] : s.keys) {
            text += k + u'=' + v + QStringLiteral("\r\n");
        }
    }
    QStringEncoder encoder("windows-1250");
    if (!encoder.isValid()) {
        // Core5Compat registers the codec; without it fall back to Latin-1 rather than UTF-8.
        return text.toLatin1();
    }
    return encoder.encode(text);
}

GriFajl GriFajl::fromWindows1250(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1250");
    const QString text = decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
    GriFajl gri;
    QString section;
    for (QString line : text.split(u'\n')) {
        // Trimming also removes the carriage return that splitting CRLF text at the line feed
        // leaves behind.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) {
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines with no "=", lines with nothing before it, and entries that come before the
        // first section heading.
        if (eq <= 0 || section.isEmpty()) {
            continue;
        }
        // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c". Going through
        // set means that a repeated key keeps its first place and takes the last value.
        gri.set(section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return gri;
}

namespace {

// Writes the bytes under a temporary name in the target's folder and renames it over the
// target: a failure leaves the earlier file as it was.
bool writeReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo info(path);
    // The work folder sits in the target's own folder because rename cannot move a file from one
    // file system to another.
    const WorkFolder dir(info.absolutePath(), BackupWork);
    if (!dir.isValid()) {
        if (error) {
            *error = dir.errorString();
        }
        return false;
    }
    QFile f(dir.filePath(QStringLiteral("ujfajl")));
    // The order counts: flush hands QFile's buffer to the kernel and fsync then pushes it to the
    // disk. Only after both may the rename put the new content under the final name.
    if (!f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0) {
        if (error) {
            *error = f.errorString();
        }
        return false;
    }
    f.close();
    if (std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error) {
            *error = QString::fromLocal8Bit(strerror(errno));
        }
        return false;
    }
    return true;
}

bool plainDatabaseName(const QString& name)
{
    // libpq reads a database name containing "=" or starting like a connection URI as a whole
    // connection string, which could override the host or user. These characters rule that out,
    // and 63 is PostgreSQL's usual limit for identifiers.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,63}$"));
    return re.match(name).hasMatch();
}

// The password reaches the tools in a file that exists in memory only (an anonymous memory
// file the tool inherits and reads as /proc/self/fd/<n>), readable by its owner alone: it
// goes with the program and the tool, whichever way they end, and never reaches a disk, a
// stick or a share.
class PasswordFile
{
public:
    explicit PasswordFile(const QString& password)
    {
        QString escaped = password;
        // Backslashes are doubled first; the other way round, those added before colons would be
        // doubled too. The password a:b\c becomes a\:b\\c.
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u':', QStringLiteral("\\:"));
        // The four stars match any host, port, database and user, so the single line serves
        // whichever connection the tool makes.
        const QByteArray line = (QStringLiteral("*:*:*:*:") + escaped + u'\n').toUtf8();
        m_fd = ::memfd_create("kvmentes-jelszo", MFD_CLOEXEC);
        // libpq ignores a password file that its group or others can access, hence the 0600 mode
        // before the content goes in. A short write also counts as failure, since a cut password
        // would only show up later as a refused login.
        m_ok = m_fd >= 0 && ::fchmod(m_fd, 0600) == 0
               && ::write(m_fd, line.constData(), size_t(line.size())) == line.size();
    }
    ~PasswordFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would hold the same descriptor, and the first destructor to run would close it under
    // the other object.
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;
    bool ok() const { return m_ok; }
    int descriptor() const { return m_fd; }
    QList<std::pair<QString, QString>> environment() const
    {
        // "self" is resolved in the tool's process, so the descriptor must be inherited under the
        // same number. Opening this path starts reading at the beginning, although the write above
        // left the descriptor's own position at the end. The timeout of 10 seconds covers
        // connecting, not the length of the dump or restore.
        return {{QStringLiteral("PGPASSFILE"), QStringLiteral("/proc/self/fd/") + QString::number(m_fd)},
                {QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10")}};
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

QStringList connectionArguments(const db::ConnectionParams& server, const QString& database)
{
    // With --no-password the tool fails when the password file does not satisfy the server,
    // instead of waiting at a prompt.
    return {QStringLiteral("--host=") + server.host,
            QStringLiteral("--port=") + QString::number(server.port),
            QStringLiteral("--username=") + server.user,
            QStringLiteral("--no-password"),
            QStringLiteral("--dbname=") + database};
}

// The tools get the program's protection of the password on the wire (TLS, SCRAM) through
// their environment; a server the program would not give the password is not given it here.
bool runTool(const QString& name,
             const QStringList& arguments,
             const PasswordFile& pass,
             const db::ConnectionParams& server,
             QString* error)
{
    QSqlError refusal;
    auto environment = pass.environment();
    environment += db::clientProgramEnvironment(server, &refusal);
    // A refusal ends the call before the tool is started, so the password file is not handed over
    // at all.
    if (refusal.isValid()) {
        if (error) {
            *error = db::errorText(refusal);
        }
        return false;
    }
    const platform::ProcessResult r = platform::processRunner().runInheriting(
        pgProgram(name), arguments, platform::noWaitBound, environment, {pass.descriptor()});
    if (r.finished() && r.exitCode == 0) {
        return true;
    }
    // A tool that ran explains itself on its standard error; one that did not finish has only the
    // runner's own text.
    if (error) {
        *error = r.finished() ? QString::fromLocal8Bit(r.standardError).trimmed() : r.errorText;
    }
    return false;
}

QByteArray header(quint64 length, const QByteArray& hash)
{
    // The offsets are fixed and readChecked relies on them: magic at 0, format at 8, length at 12,
    // hash at 20, 52 bytes in all. A change here needs the same change there.
    QByteArray h = mentesMagic;
    char buf[8];
    qToBigEndian<quint32>(mentesFormatum, buf);
    h.append(buf, 4);
    qToBigEndian<quint64>(length, buf);
    h.append(buf, 8);
    h.append(hash);
    return h;
}

// Reads and checks the wrapper; with out, the archive goes there as it is read.
bool readChecked(const QString& file, QFile* out)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray h = in.read(mentesFejlecHossz);
    if (h.size() != mentesFejlecHossz || !h.startsWith(mentesMagic)) {
        return false;
    }
    if (qFromBigEndian<quint32>(h.constData() + 8) != mentesFormatum) {
        return false;
    }
    const quint64 length = qFromBigEndian<quint64>(h.constData() + 12);
    // The size must match exactly, so both a cut file and one with bytes added at the end fail
    // before any hashing. An archive of 1000 bytes needs a file of 1052.
    if (quint64(in.size()) != length + mentesFejlecHossz) {
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk;
    chunk.resize(1 << 20);
    quint64 read = 0;
    while (read < length) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n <= 0) {
            return false;
        }
        hash.addData(QByteArrayView(chunk.constData(), n));
        // The bytes go out before the hash is known, so a caller passing out must discard what was
        // written when the result is false, as mentesKibontas does.
        if (out && out->write(chunk.constData(), n) != n) {
            return false;
        }
        read += quint64(n);
    }
    return read == length && hash.result() == h.mid(20, 32);
}

} // namespace

bool GriFajl::write(const QString& path, QString* error) const
{
    return writeReplacing(path, toWindows1250(), error);
}

std::optional<GriFajl> GriFajl::read(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return fromWindows1250(f.readAll());
}

QString pgProgram(const QString& name)
{
    return QDir(platform::LocalInstance::serverBinFolder()).filePath(name);
}

bool BackupParancs(const db::ConnectionParams& server, const QString& database, const QString& file, QString* error)
{
    QString own;
    QString& err = error ? *error : own;
    // The name is checked before the target folder is touched, so a refused name leaves the disk
    // as it was.
    if (!plainDatabaseName(database)) {
        err = QStringLiteral("invalid database name");
        return false;
    }
    const QFileInfo target(file);
    // What a backup into this folder that was killed left: a partial copy of the data.
    removeLeftoverWorkFolders(target.absolutePath(), BackupWork);
    const WorkFolder work(target.absolutePath(), BackupWork);
    if (!work.isValid()) {
        err = work.errorString();
        return false;
    }
    const PasswordFile pass(server.password);
    if (!pass.ok()) {
        err = QStringLiteral("password file");
        return false;
    }
    const QString archive = work.filePath(QStringLiteral("archivum"));
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=") + archive};
    args += connectionArguments(server, database);
    if (!runTool(QStringLiteral("pg_dump"), args, pass, server, &err)) {
        return false;
    }

    QFile in(archive);
    QFile out(work.filePath(QStringLiteral("mentes")));
    if (!in.open(QIODevice::ReadOnly)
        || !out.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        err = in.isOpen() ? out.errorString() : in.errorString();
        return false;
    }
    const quint64 length = quint64(in.size());
    // The hash is known only after the copy, so 32 zero bytes hold its place. If the program stops
    // before the real header is written, the unfinished file fails the hash check.
    if (out.write(header(length, QByteArray(32, '\0'))) != mentesFejlecHossz) {
        err = out.errorString();
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk;
    chunk.resize(1 << 20);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) {
            err = in.errorString();
            return false;
        }
        if (n == 0) {
            break;
        }
        hash.addData(QByteArrayView(chunk.constData(), n));
        if (out.write(chunk.constData(), n) != n) {
            err = out.errorString();
            return false;
        }
    }
    in.close();
    // Until this point the archive and its wrapped copy both exist, so the target folder briefly
    // needs room for about twice the archive.
    QFile::remove(archive);
    // The final header has the same length as the provisional one, so it overwrites exactly those
    // 52 bytes and leaves the archive untouched. Flush and fsync must succeed before the rename
    // replaces an earlier backup.
    if (!out.seek(0) || out.write(header(length, hash.result())) != mentesFejlecHossz || !out.flush()
        || ::fsync(out.handle()) != 0) {
        err = out.errorString();
        return false;
    }
    out.close();
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(file).constData()) != 0) {
        err = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    return true;
}

bool MentesFajlEllenorzes(const QString& file)
{
    return readChecked(file, nullptr);
}

bool mentesKibontas(const QString& file, const QString& archivePath)
{
    QFile out(archivePath);
    if (!out.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return false;
    }
    // The flush belongs to the result because buffered bytes may fail to reach the disk only then,
    // for instance when it is full.
    const bool ok = readChecked(file, &out) && out.flush();
    out.close();
    if (!ok) {
        QFile::remove(archivePath);
    }
    return ok;
}

bool pgRestore(const db::ConnectionParams& server, const QString& database, const QString& archivePath, QString* error)
{
    QString own;
    QString& err = error ? *error : own;
    if (!plainDatabaseName(database)) {
        err = QStringLiteral("invalid database name");
        return false;
    }
    const PasswordFile pass(server.password);
    QStringList args{QStringLiteral("--exit-on-error"),
                     QStringLiteral("--single-transaction"),
                     QStringLiteral("--no-owner"),
                     QStringLiteral("--no-privileges"),
                     QStringLiteral("--no-comments")};
    args += connectionArguments(server, database);
    args << archivePath;
    // The tool is started only when the password file is complete.
    return pass.ok() && runTool(QStringLiteral("pg_restore"), args, pass, server, &err);
}

QString szerverVerzio(const QSqlDatabase& conn)
{
    try {
        return db::scalar(conn, QStringLiteral("select current_setting('server_version_num')")).toString();
    } catch (const db::DbError&) {
        return QString();
    }
}

QString serultMentesUzenet(const QString& file)
{
    return QStringLiteral("A mentésállomány (") + file
           + QStringLiteral(") sérült, hiányos vagy nem ezzel a programmal készült, nem tölthető vissza!");
}

} // namespace core
