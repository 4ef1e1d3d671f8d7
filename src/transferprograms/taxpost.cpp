#include "taxpost.h"

#include "arguments.h"
#include "report.h"
#include "transfer.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace transferprograms {
namespace {

enum class RequestRead { Read, Unreadable, TooLarge };

// Only a regular file is a request: a FIFO would hold the program, a device feed it
// without end. O_NONBLOCK keeps a FIFO from holding even the open.
RequestRead readRequestFile(const QString& path, QByteArray* content)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return RequestRead::Unreadable;
    }
    struct stat st = {};
    RequestRead outcome = RequestRead::Read;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        outcome = RequestRead::Unreadable;
    } else if (st.st_size > maxRequestFileSize) {
        outcome = RequestRead::TooLarge;
    } else {
        // One byte more than the bound tells a file that grew meanwhile.
        content->resize(qsizetype(maxRequestFileSize) + 1);
        qsizetype got = 0;
        while (got < content->size()) {
            const ssize_t n = ::read(fd, content->data() + got, size_t(content->size() - got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                outcome = RequestRead::Unreadable;
                break;
            }
            if (n == 0) {
                break;
            }
            got += qsizetype(n);
        }
        content->resize(got);
        if (outcome == RequestRead::Read && got > maxRequestFileSize) {
            outcome = RequestRead::TooLarge;
        }
    }
    ::close(fd);
    if (outcome != RequestRead::Read) {
        content->clear();
    }
    return outcome;
}

// Whatever stands at the answer's name is never opened: it is replaced by a rename, which
// is fine for a regular file and for a link (the link itself goes, its target is not
// touched). Anything else there (a folder, a FIFO, a device) keeps the answer from being
// written.
bool answerNameUsable(const QByteArray& path)
{
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0) {
        return errno == ENOENT;
    }
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

// The answer under way: a new file of the owner's only in the answer's folder, renamed to
// the answer's name when whole and removed otherwise.
class AnswerFile
{
public:
    explicit AnswerFile(const QString& path)
        : m_path(QFile::encodeName(path))
    {}
    ~AnswerFile() { discard(); }
    AnswerFile(const AnswerFile&) = delete;
    AnswerFile& operator=(const AnswerFile&) = delete;

    bool create()
    {
        if (!answerNameUsable(m_path)) {
            return false;
        }
        for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
            const QByteArray name =
                m_path + '.' + QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0')
                + ".tmp";
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd >= 0) {
                m_temporary = name;
            } else if (errno != EEXIST) {
                return false;
            }
        }
        // The umask could only take bits away; the mode is set outright all the same.
        if (m_fd < 0 || ::fchmod(m_fd, 0600) != 0) {
            discard();
            return false;
        }
        return true;
    }

    bool write(const char* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            data += n;
            size -= size_t(n);
            m_written += qint64(n);
        }
        return true;
    }
    bool write(const QByteArray& bytes) { return write(bytes.constData(), size_t(bytes.size())); }
    qint64 written() const { return m_written; }

    bool commit()
    {
        const bool synced = ::fsync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!synced || !closed || !answerNameUsable(m_path)
            || ::rename(m_temporary.constData(), m_path.constData()) != 0) {
            discard();
            return false;
        }
        m_temporary.clear();
        return true;
    }

    void discard()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_temporary.isEmpty()) {
            ::unlink(m_temporary.constData());
            m_temporary.clear();
        }
    }

private:
    QByteArray m_path;
    QByteArray m_temporary;
    int m_fd = -1;
    qint64 m_written = 0;
};

} // namespace

AnswerFrame taxpostAnswerFrame(long responseCode, const QByteArray& statusLine)
{
    AnswerFrame frame;
    QByteArray status;
    if (responseCode > 0) {
        status = "Response Code: " + QByteArray::number(qlonglong(responseCode)) + "\r\n";
        status += "Response Text: " + statusLine + "\r\n";
    }
    const QByteArray marker = "<<<<<<<<<<RESPONSE BODY>>>>>>>>>>\r\n";
    if (responseCode > 0 && (responseCode < 200 || responseCode > 299)) {
        // After an error status the body is the error message, and the body part stays empty.
        frame.head = "Errorcode: " + QByteArray::number(qlonglong(responseCode)) + "\r\n";
        frame.head += "Message: " + statusLine + "\r\n";
        frame.head += "ErrorMessage: ";
        frame.tail = "\r\n" + status + marker + "\r\n";
    } else {
        frame.head = status + marker;
        frame.tail = "\r\n";
    }
    return frame;
}

int runTaxpost(const QStringList& arguments, const QString& caFile)
{
    if (arguments.isEmpty()) {
        warnUser(QStringLiteral("Ez az alkalmazás önállóan nem futtatható!"));
        return exitRefused;
    }
    const QHash<QString, QString> values =
        parseArguments(arguments, {QStringLiteral("URL"), QStringLiteral("FILE"), QStringLiteral("CHARSET")});
    const QString url = values.value(QStringLiteral("URL"));
    const QString file = values.value(QStringLiteral("FILE"));
    const QString charset = values.value(QStringLiteral("CHARSET"));
    if (url.trimmed().isEmpty() || file.trimmed().isEmpty()) {
        warnUser(QStringLiteral("Hibás paraméterezés!"));
        return exitRefused;
    }
    // The request carries the password hash and the signature: never in clear.
    if (!url.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        warnUser(QStringLiteral("Az adatok csak titkosított (https) kapcsolaton küldhetők: ") + url);
        return exitRefused;
    }

    QByteArray content;
    switch (readRequestFile(file, &content)) {
    case RequestRead::Read:
        break;
    case RequestRead::Unreadable:
        warnUser(QStringLiteral("Fájl megnyitása nem sikerült: ") + file);
        return exitRefused;
    case RequestRead::TooLarge:
        warnUser(QStringLiteral("A kérésfájl túl nagy (legfeljebb 16 MiB lehet): ") + file);
        return exitRefused;
    }

    // Made before anything is sent: a request whose answer cannot be kept is not sent.
    const QString answerPath = answerFilePath(file);
    AnswerFile answer(answerPath);
    if (!answer.create()) {
        warnUser(QStringLiteral("Fájl létrehozása nem sikerült: ") + answerPath);
        return exitWriteFailed;
    }

    TransferOptions options;
    options.url = url.trimmed().toUtf8();
    options.post = true;
    options.httpsOnly = true;
    options.body = requestBody(content);
    options.headers = {charset.isEmpty() ? QByteArray("Content-Type: application/xml")
                                         : "Content-Type: application/xml; charset=" + charset.toUtf8(),
                       QByteArray("Accept: application/xml")};
    options.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    options.readTimeout = readTimeoutFor(content);
    options.totalTimeout = std::chrono::seconds(120);
    options.proxy = readProxySettings();
    options.caFile = caFile;

    // The body goes straight to the file as it arrives, between the status lines.
    AnswerFrame frame;
    bool framed = false;
    bool tooLarge = false;
    bool writeFailed = false;
    const auto fits = [&](qint64 more) { return answer.written() + more + frame.tail.size() <= maxAnswerFileSize; };
    const auto begin = [&](const TransferResult& status) {
        frame = taxpostAnswerFrame(status.responseCode, status.statusLine);
        framed = true;
        tooLarge = !fits(frame.head.size());
        writeFailed = !tooLarge && !answer.write(frame.head);
        return !tooLarge && !writeFailed;
    };
    options.bodySink = [&](const TransferResult& status, const char* data, size_t size) {
        if (!framed && !begin(status)) {
            return false;
        }
        if (!fits(qint64(size))) {
            tooLarge = true;
            return false;
        }
        writeFailed = !answer.write(data, size);
        return !writeFailed;
    };

    const TransferResult result = transfer(options);
    if (result.completed && !framed) {
        begin(result); // an answer without a body
    }
    if (tooLarge) {
        reportFailure(QStringLiteral("Az adatküldés nem sikerült: a válasz nagyobb 64 MiB-nál."));
        return exitTransferFailed;
    }
    if (writeFailed) {
        warnUser(QStringLiteral("Fájl létrehozása nem sikerült: ") + answerPath);
        return exitWriteFailed;
    }
    if (!result.completed) {
        reportFailure(QStringLiteral("Az adatküldés nem sikerült: ") + result.errorText);
        return exitTransferFailed;
    }
    if (!answer.write(frame.tail) || !answer.commit()) {
        warnUser(QStringLiteral("Fájl létrehozása nem sikerült: ") + answerPath);
        return exitWriteFailed;
    }
    return exitDone;
}

} // namespace transferprograms
