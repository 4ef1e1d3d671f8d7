#include "navunit.h"

#include "common/settings.h"
#include "db/db.h"
#include "messages/messages.h"
#include "navanswer.h"
#include "navcrypto.h"
#include "navimport.h"
#include "navsecrets.h"
#include "process/process.h"
#include "session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

namespace {

const QString communicationError = u"COMMUNICATION_ERROR"_s;
// An answer came but cannot be used.
const QString generalFailure = u"Általános kommunikációs hiba"_s;
const QString fileSection = u"NAVONLINESZAMLA"_s;

QString readCompanySettingFromDatabase(const QString& key, const QString& defaultValue)
{
    try {
        return common::CegBeallitasOlvas(key, defaultValue);
    } catch (const db::DbError&) {
        return defaultValue;
    }
}

// Blanks and control characters off both ends.
QString trimControl(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b).unicode() <= 32) {
        ++b;
    }
    while (e > b && text.at(e - 1).unicode() <= 32) {
        --e;
    }
    return text.mid(b, e - b);
}

bool writePrivateFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return false;
    }
    // Owner only before a byte is written: the file holds the password hash.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.close();
        QFile::remove(path);
        return false;
    }
    f.close();
    return true;
}

// taxpost writes its answer as "<answer>.<8 hex digits>.tmp" before renaming it; a run
// stopped at the bound leaves that behind.
void removePartialAnswers(const QString& answerPath)
{
    const QFileInfo answer(answerPath);
    const QRegularExpression partial(u"^"_s + QRegularExpression::escape(answer.fileName())
                                     + u"\\.[0-9a-f]{8}\\.tmp$"_s);
    const QDir folder = answer.dir();
    for (const QString& name : folder.entryList({answer.fileName() + u".*.tmp"_s}, QDir::Files | QDir::System)) {
        if (partial.match(name).hasMatch()) {
            QFile::remove(folder.filePath(name));
        }
    }
}

// The names the client gives its files: "<requestId>.xml" for a request and
// "<requestId>-ok.xml" for its answer; taxpost's partial answer adds ".<8 hex digits>.tmp".
const QRegularExpression requestFileName(u"^((?:TOK|TAX|QIG|QID)[0-9][0-9A-Z]{0,26})\\.xml$"_s);
const QRegularExpression
    partialAnswerFileName(u"^((?:TOK|TAX|QIG|QID)[0-9][0-9A-Z]{0,26})-ok\\.xml\\.[0-9a-f]{8}\\.tmp$"_s);

// A request under way keeps its file locked, so that another instance of the program,
// clearing what a run cut short left behind, passes it over. The lock goes with the
// process, however it ends.
class RequestLock
{
public:
    RequestLock() = default;
    ~RequestLock()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    RequestLock(const RequestLock&) = delete;
    RequestLock& operator=(const RequestLock&) = delete;

    // False when the file is locked already, or is no regular file (a link is not followed).
    bool tryLock(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st = {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        return false;
    }

private:
    int m_fd = -1;
};

// Blanks what stands for the password and the signing key; false when nothing was left to
// blank (the file was masked already, or holds neither).
bool maskSecrets(QByteArray& text)
{
    bool masked = false;
    for (const QByteArray& tag :
         {QByteArrayLiteral("common:passwordHash"), QByteArrayLiteral("common:requestSignature")}) {
        const qsizetype open = text.indexOf('<' + tag);
        const qsizetype start = open < 0 ? -1 : text.indexOf('>', open) + 1;
        const qsizetype end = start <= 0 ? -1 : text.indexOf("</" + tag, start);
        for (qsizetype i = start; i < end; ++i) {
            if (text.at(i) != '*') {
                text[i] = '*';
                masked = true;
            }
        }
    }
    return masked;
}

std::unique_ptr<TNavUnit> g_owned;
TNavUnit* g_current = nullptr;

} // namespace

TNavUnit::TNavUnit()
    : m_settings(readCompanySettingFromDatabase)
{}

void TNavUnit::setCompanySettingsReader(std::function<QString(const QString&, const QString&)> reader)
{
    m_settings = reader ? std::move(reader) : readCompanySettingFromDatabase;
}

QString TNavUnit::serviceHost()
{
    return common::RegBeallitasOlvas(false, fileSection, u"API host"_s, u"api.onlineszamla.nav.gov.hu"_s).trimmed();
}

QString TNavUnit::defaultXmlFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/KALVORINTA/Stelvarodnik/NAV"_s;
}

QString TNavUnit::taxpostProgram() const
{
    return m_taxpost.isEmpty() ? platform::transferProgramPath(session().ProgramUtvonal, u"taxpost"_s) : m_taxpost;
}

QString TNavUnit::programVersion() const
{
    return m_programVersion.isEmpty() ? session().ProgramVerzio : m_programVersion;
}

void TNavUnit::loadFileSettings()
{
    XmlHelye = common::RegBeallitasOlvas(true, fileSection, u"XML helye"_s, defaultXmlFolder());
    XmlTorles = common::RegBeallitasOlvas(true, fileSection, u"XML delete"_s, u"1"_s) == u"1"_s;
}

bool TNavUnit::FuncTAXPOSTInit(bool silent)
{
    TechFelhasznalo = decodeNavLogin(m_settings(u"NAVONLINE-USER"_s, QString()));
    bool passwordOk = false;
    bool signingOk = false;
    bool exchangeOk = false;
    if (!TechFelhasznalo.isEmpty()) {
        CegAdoszam = m_settings(u"CEG_ADOSZAM"_s, QString());
        TechJelszo = unprotectNavSecret(m_settings(u"NAVONLINE-PASSWORD"_s, QString()), &passwordOk);
        XmlAlairoKulcs = unprotectNavSecret(m_settings(u"NAVONLINE-XMLALAIRO"_s, QString()), &signingOk);
        XmlCsereKulcs = unprotectNavSecret(m_settings(u"NAVONLINE-XMLCSERE"_s, QString()), &exchangeOk);
        loadFileSettings();
    }
    // Secrets that this installation cannot open would only bring the service's refusal;
    // the user has to enter them again in the settings.
    if (TechFelhasznalo.isEmpty() || !passwordOk || !signingOk || !exchangeOk) {
        TechJelszo.clear();
        XmlAlairoKulcs.clear();
        XmlCsereKulcs.clear();
        if (!silent) {
            platform::messages().warning(
                u"A Beállításoknál nem adta meg a NAV Online számla rendszer kapcsolódáshoz szükséges adatokat!"_s);
        }
        return false;
    }
    return true;
}

QDateTime TNavUnit::nextInstant()
{
    QDateTime now = m_clock ? m_clock().toUTC() : QDateTime::currentDateTimeUtc();
    // Two requests in one millisecond would share their identifier.
    if (m_lastInstant.isValid() && now <= m_lastInstant) {
        now = m_lastInstant.addMSecs(1);
    }
    m_lastInstant = now;
    return now;
}

QString
TNavUnit::FuncTAXPOST(const QString& operation, const QString& data, const QString& context, int page, bool silent)
{
    m_message.clear();
    if (m_busy) {
        // The wait keeps the event loop turning; a second request must not start meanwhile.
        return communicationError;
    }
    m_busy = true;
    // A handler's error (the company connection lost while an answer is stored) passes
    // through to the caller, but the client stays usable and no request file stays behind.
    bool requestWritten = false;
    QString requestPath;
    QString answerPath;
    struct Finish
    {
        TNavUnit& unit;
        const bool& written;
        const QString& request;
        const QString& answer;
        bool done = false;
        ~Finish()
        {
            if (!done && written) {
                unit.removeOrMask(request, answer);
            }
            unit.m_busy = false;
        }
    } finish{*this, requestWritten, requestPath, answerPath};
    QString result;
    bool ok = true;

    NavRequestInput input;
    input.operation = operation;
    input.data = data;
    input.context = context;
    input.page = page;
    input.utcNow = nextInstant();
    input.zone = m_zone;
    const NavOperation op = navOperationOf(operation);
    if (op == NavOperation::QueryInvoiceData && context == u"BEJSZLAIMP"_s) {
        if (!m_handler || !m_handler->currentImportRow(&input.rowInvoiceNumber, &input.rowSupplierTaxNumber)) {
            input.rowInvoiceNumber = data;
        }
    }
    if (op == NavOperation::QueryInvoiceData && (context == u"BEJSZLAIMP"_s || context == u"KIMSZLAIMP"_s)
        && m_handler) {
        input.batchIndex = m_handler->currentBatchIndex();
    }
    const NavCredentials credentials{CegAdoszam, TechFelhasznalo, TechJelszo, XmlAlairoKulcs, XmlCsereKulcs};
    const NavRequest request = composeRequest(input, credentials, NavSoftware::ofThisBuild(programVersion()));
    m_lastRequestId = request.requestId;

    if (XmlHelye == defaultXmlFolder()) {
        QDir().mkpath(XmlHelye);
        QFile::setPermissions(XmlHelye, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    requestPath = XmlHelye + u'/' + request.requestId + u".xml"_s;
    answerPath = XmlHelye + u'/' + request.requestId + u"-ok.xml"_s;
    const QString url = u"https://"_s + serviceHost() + u"/invoiceService/v3/"_s + operation;

    RequestLock lock;
    if (!writePrivateFile(requestPath, request.bytes())) {
        result = communicationError;
        ok = false;
        m_message = u"Fájl létrehozása nem sikerült: "_s + requestPath;
    } else {
        requestWritten = true;
        lock.tryLock(requestPath);
    }

    TaxpostAnswer answer;
    if (ok) {
        QFile::remove(answerPath); // an old answer must not pass for this one
        const platform::ProcessResult run =
            platform::processRunner().run(taxpostProgram(),
                                          {u"charset:UTF-8"_s, u"file:"_s + requestPath, u"url:"_s + url},
                                          std::chrono::milliseconds(m_waitLimitMs));
        using Outcome = platform::ProcessResult::Outcome;
        // A program that is not there simply does not run; the missing answer tells.
        if (run.outcome == Outcome::FailedToStart && QFileInfo::exists(taxpostProgram())) {
            result = communicationError;
            ok = false;
            m_message = u"taxpost alkalmazás indítása nem sikerült"_s;
        } else {
            QFile f(answerPath);
            // A run stopped at the bound or by the program's quit brought no answer, even
            // when a file is there.
            const bool stopped = run.outcome == Outcome::TimedOut || run.outcome == Outcome::Interrupted;
            if (stopped || !f.open(QIODevice::ReadOnly)) {
                result = communicationError;
                ok = false;
                m_message = u"Fájl megnyitása nem sikerült: "_s + answerPath + u"\n\n"_s
                            + u"Ellenőrizze az internetkapcsolatot, valamint, hogy nincs-e kihirdetve NAV üzemszünet:"_s
                            + u"\n"_s + makerWebPage();
            } else {
                const QByteArray bytes = f.size() > maxAnswerFileSize ? QByteArray() : f.read(maxAnswerFileSize + 1);
                if (f.size() > maxAnswerFileSize || bytes.size() > maxAnswerFileSize) {
                    ok = false;
                    m_message = generalFailure;
                } else {
                    answer = parseTaxpostAnswer(bytes);
                }
            }
        }
    }

    if (ok) {
        NavXml xml;
        const bool wellFormed = xml.parse(answer.xml());
        if (!answer.isOk()) {
            ok = false;
            if (xml.text(u"funcCode"_s).trimmed().compare(u"ERROR"_s, Qt::CaseInsensitive) == 0) {
                m_message = navErrorMessage(xml.text(u"errorCode"_s).trimmed());
            } else {
                m_message = generalFailure;
            }
        } else if (!wellFormed) {
            // A success status with an unreadable body is a failed exchange, not an empty answer.
            ok = false;
            m_message = generalFailure;
        } else {
            if (xml.text(u"funcCode"_s).trimmed().compare(u"OK"_s, Qt::CaseInsensitive) == 0) {
                switch (op) {
                case NavOperation::TokenExchange: {
                    const QString encoded = xml.text(u"encodedExchangeToken"_s).trimmed();
                    if (!encoded.isEmpty()) {
                        result = trimControl(DecodeToken(encoded, XmlCsereKulcs));
                    }
                    break;
                }
                case NavOperation::QueryTaxpayer:
                    result = m_handler ? m_handler->taxpayerResult(xml) : QString();
                    break;
                case NavOperation::QueryInvoiceDigest: {
                    const QString pages = xml.text(u"availablePage"_s).trimmed();
                    result = u"availablePage:"_s + pages;
                    if (pages != u"0"_s && !(m_handler && m_handler->storeDigests(xml, context))) {
                        result = u"POSTERROR"_s;
                    }
                    break;
                }
                case NavOperation::QueryInvoiceData: {
                    const QString version = xml.text(u"originalRequestVersion"_s).trimmed();
                    if (!version.isEmpty()) {
                        result = u"1"_s;
                        QByteArray invoice;
                        base64DecodeStrict(xml.text(u"invoiceData"_s).toLatin1(), &invoice);
                        const QString compressed = xml.text(u"compressedContentIndicator"_s).trimmed();
                        if (!(m_handler
                              && m_handler->SzamlaFeldolgozas(invoice, version, compressed, context.left(1)))) {
                            result.clear();
                        }
                    }
                    break;
                }
                }
            }
            if (op == NavOperation::TokenExchange && result.isEmpty()) {
                ok = false;
                m_message = u"Hiányzó encodedExchangeToken bejegyzés!"_s;
            }
        }
    }

    if (requestWritten) {
        removeOrMask(requestPath, answerPath);
    }
    finish.done = true;
    if (!ok && !silent) {
        platform::messages().warning(u"NAV ONLINE SZÁMLA KAPCSOLAT HIBA ("_s + operation + u"):"_s + u"\n"_s
                                     + m_message);
    }
    return result;
}

void TNavUnit::removeOrMask(const QString& requestPath, const QString& answerPath) const
{
    removePartialAnswers(answerPath);
    if (XmlTorles) {
        QFile::remove(requestPath);
        QFile::remove(answerPath);
        return;
    }
    // A kept request file loses what stands for the password and the signing key.
    QFile f(requestPath);
    if (!f.open(QIODevice::ReadOnly)) {
        return;
    }
    QByteArray text = f.readAll();
    f.close();
    maskSecrets(text);
    QFile::remove(requestPath);
    writePrivateFile(requestPath, text);
}

void TNavUnit::removeLeftoverFiles() const
{
    // A run cut short (the program ended during a request) left its request file with the
    // password hash and the signature in it. Only the client's own names are looked at,
    // and a request of a run still under way elsewhere is locked and passed over.
    const QDir folder(XmlHelye);
    const QStringList names = folder.entryList(QDir::Files | QDir::System);
    QSet<QString> underWay;
    for (const QString& name : names) {
        const QRegularExpressionMatch request = requestFileName.match(name);
        if (!request.hasMatch()) {
            continue;
        }
        const QString requestPath = folder.filePath(name);
        RequestLock lock;
        if (!lock.tryLock(requestPath)) {
            underWay.insert(request.captured(1));
            continue;
        }
        QFile f(requestPath);
        QByteArray text = f.open(QIODevice::ReadOnly) ? f.read(1024 * 1024) : QByteArray();
        f.close();
        if (maskSecrets(text)) {
            // As the run would have ended: both files removed, or the request masked.
            removeOrMask(requestPath, folder.filePath(request.captured(1) + u"-ok.xml"_s));
        }
    }
    for (const QString& name : names) {
        const QRegularExpressionMatch partial = partialAnswerFileName.match(name);
        if (partial.hasMatch() && !underWay.contains(partial.captured(1))) {
            QFile::remove(folder.filePath(name));
        }
    }
}

QString TNavUnit::DecodeToken(const QString& encodedToken, const QString& exchangeKey, bool* paddingOk)
{
    if (paddingOk) {
        *paddingOk = false;
    }
    if (encodedToken.isEmpty() || exchangeKey.isEmpty()) {
        return {};
    }
    QByteArray cipher;
    if (!base64DecodeStrict(encodedToken.toLatin1(), &cipher)) {
        return {};
    }
    QByteArray plain;
    if (aes128EcbDecrypt(cipher, exchangeKey.toUtf8(), &plain)) {
        if (paddingOk) {
            *paddingOk = true;
        }
        return QString::fromLatin1(plain);
    }
    // A key that does not fit leaves no valid padding. The blocks as that key deciphers
    // them are returned, so that the caller sees an impossible token rather than none.
    cipher.truncate(cipher.size() - cipher.size() % 16);
    aes128EcbDecryptNoPadding(cipher, exchangeKey.toUtf8(), &plain);
    return QString::fromLatin1(plain);
}

QString TNavUnit::CalcSHA3_512(const QByteArray& bytes)
{
    return sha3_512Hex(bytes, false);
}

QString TNavUnit::CalcrequestSignature(const QString& requestId,
                                       const QString& timestamp,
                                       const QString& signingKey,
                                       const QString& extra)
{
    return onlineinvoice::CalcrequestSignature(requestId, timestamp, signingKey, extra);
}

QString TNavUnit::GenerateSoftwareId() const
{
    return onlineinvoice::GenerateSoftwareId(NavSoftware::ofThisBuild(programVersion()));
}

QString TNavUnit::GetTimeStampStr() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    return onlineinvoice::GetTimeStampStr(now.toTimeZone(m_zone));
}

int TNavUnit::GetUTCKorr() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    return onlineinvoice::GetUTCKorr(now, m_zone);
}

QDateTime TNavUnit::GetUTCTimestamp(int minutes, const QDateTime& localTime)
{
    return onlineinvoice::GetUTCTimestamp(minutes, localTime);
}

TNavUnit* createNavUnit()
{
    if (!g_owned) {
        g_owned = std::make_unique<TNavUnit>();
        g_owned->setAnswerHandler(&navImportStore());
        g_owned->loadFileSettings();
        g_owned->removeLeftoverFiles();
    }
    return g_owned.get();
}

TNavUnit& navUnit()
{
    if (g_current) {
        return *g_current;
    }
    return *createNavUnit();
}

void setNavUnit(TNavUnit* unit)
{
    g_current = unit;
}
