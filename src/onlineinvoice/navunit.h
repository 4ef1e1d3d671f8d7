#pragma once

#include "navrequest.h"
#include "navxml.h"
#include "process/process.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace onlineinvoice {

// What the windows of the tax-number check and the invoice download do with an answer
// that the service accepted. Without a handler those answers give no result.
class NavAnswerHandler
{
public:
    virtual ~NavAnswerHandler() = default;
    // queryTaxpayer: "1|" with the tagged data, "0|" or "-1|"; empty when unusable.
    virtual QString taxpayerResult(const NavXml& answer) { return {}; }
    // queryInvoiceDigest with pages: stores the digests; false when storing failed.
    virtual bool storeDigests(const NavXml& answer, const QString& direction) { return false; }
    // queryInvoiceData: processes the invoice data (base64-decoded, maybe gzip-packed).
    virtual bool SzamlaFeldolgozas(const QByteArray& invoiceXml,
                                   const QString& version,
                                   const QString& compressed,
                                   const QString& direction)
    {
        return false;
    }
    // The invoice number and supplier tax number of the current row of the header import
    // table, for the request about an incoming invoice.
    virtual bool currentImportRow(QString* invoiceNumber, QString* supplierTaxNumber) { return false; }
    // The batch index of the current row (its element of a document that modifies several
    // invoices), for the request about either direction; 0 for a document of one invoice.
    virtual int currentBatchIndex() { return 0; }
};

// What a long lookup shows while it runs: the shared progress window and the hourglass.
// Headless callers (and tests) leave it out.
class NavBusyIndicator
{
public:
    virtual ~NavBusyIndicator() = default;
    virtual void begin(const QString& text) = 0;
    virtual void end() = 0;
};

} // namespace onlineinvoice

// One check of a tax number: validity first, then what the service knows of the taxpayer.
struct TNAVAdoszambolCim
{
    bool Valos = false;
    QString Vatcode;
    QString Countycode;
    QString AdozoNev;
    QString AdozoOrszag;
    QString AdozoIrsz;
    QString AdozoVaros;
    QString AdozoCim;
};

// The client of the Online Invoice service: one object for the whole run (navUnit()).
class TNavUnit
{
public:
    TNavUnit();
    TNavUnit(const TNavUnit&) = delete;
    TNavUnit& operator=(const TNavUnit&) = delete;

    // The credentials and file settings of the last load. TechJelszo, XmlAlairoKulcs and
    // XmlCsereKulcs are secrets: never logged or shown.
    QString CegAdoszam;
    QString TechFelhasznalo;
    QString TechJelszo;
    QString XmlAlairoKulcs;
    QString XmlCsereKulcs;
    QString XmlHelye;
    bool XmlTorles = true;

    // Loads the technical user from the company settings and the file settings; false when
    // the company has no technical user (or its stored secrets cannot be opened).
    bool FuncTAXPOSTInit(bool silent);
    // Reads "XML helye" and "XML delete" (also used by the connection test).
    void loadFileSettings();
    // Clears what a request cut short by the program's end left in XmlHelye: its request
    // file, which still holds the password hash and the signature, goes as at the end of a
    // run (removed with its answer, or masked when XmlTorles is off), and taxpost's partial
    // answers go too. Files of other names, and those of a request still under way in
    // another instance of the program, are not touched. createNavUnit() runs it.
    void removeLeftoverFiles() const;
    // One request: "COMMUNICATION_ERROR", "" or the operation's result.
    QString FuncTAXPOST(const QString& operation, const QString& data, const QString& context, int page, bool silent);

    // The exchange token in clear; empty for an empty token or key. With a key that does not
    // fit, the padding check fails: paddingOk turns false and the text is the undecipherable
    // block content, as the connection test expects of a wrong key.
    static QString DecodeToken(const QString& encodedToken, const QString& exchangeKey, bool* paddingOk = nullptr);
    // SHA3-512 of the bytes, 128 lower-case hexadecimal digits.
    static QString CalcSHA3_512(const QByteArray& bytes);
    static QString CalcrequestSignature(const QString& requestId,
                                        const QString& timestamp,
                                        const QString& signingKey,
                                        const QString& extra = QString());
    QString GenerateSoftwareId() const;
    QString GetTimeStampStr() const;
    int GetUTCKorr() const;
    static QDateTime GetUTCTimestamp(int minutes, const QDateTime& localTime);

    // Tax-number checks. The offline ones need no service.
    static bool AdoszamCDVEllenorzes(const QString& number);
    static bool IsMagyarAdoszam(const QString& number, const QString& country = QString());
    static QString CegformaReplace(const QString& name, const QString& form);
    // The full check; the messages are warnings shown unless silent.
    void ValosAdoszamEllenorzes(const QString& number, bool online, bool silent, bool stripHU, TNAVAdoszambolCim& cim);
    // Fills a Hungarian partner's missing name or address from the service. result: empty
    // when nothing was attempted, "0" when the number was not confirmed, "1" when it was.
    // Never throws; the busy indicator is ended on every path.
    void AdoszambolCimkitoltes(QString& result,
                               QString& taxNumber,
                               QString& name,
                               QString& country,
                               QString& postalCode,
                               QString& city,
                               QString& address,
                               const QString& caption,
                               bool force);
    // The connection test of the settings dialog with typed credentials, used for this one
    // request only: 0 no answer, 1 a token that the exchange key cannot have given, 2 OK.
    int Tokentesztbeall(const QString& taxNumber,
                        const QString& login,
                        const QString& password,
                        const QString& signingKey,
                        const QString& exchangeKey);

    // The message of the last failed request (also when it ran silent), and its identifier.
    QString lastMessage() const { return m_message; }
    QString lastRequestId() const { return m_lastRequestId; }

    // The host of the service (a machine-wide setting); tests point it at a local server.
    static QString serviceHost();
    // Where request files go unless "XML helye" names another folder: a folder of the
    // user's own that nobody else can read.
    static QString defaultXmlFolder();

    // Seams. taxpost runs through the platform's process service (platform::processRunner()).
    void setCompanySettingsReader(std::function<QString(const QString& key, const QString& defaultValue)> reader);
    void setAnswerHandler(onlineinvoice::NavAnswerHandler* handler) { m_handler = handler; }
    onlineinvoice::NavAnswerHandler* answerHandler() const { return m_handler; }
    void setBusyIndicator(onlineinvoice::NavBusyIndicator* indicator) { m_busyIndicator = indicator; }
    QString companySetting(const QString& key, const QString& defaultValue) const
    {
        return m_settings(key, defaultValue);
    }
    void setClock(std::function<QDateTime()> utcNow) { m_clock = std::move(utcNow); }
    void setTimeZone(const QTimeZone& zone) { m_zone = zone; }
    void setTaxpostProgram(const QString& path) { m_taxpost = path; }
    QString taxpostProgram() const;
    void setWaitLimitMs(int ms) { m_waitLimitMs = ms; }
    void setProgramVersion(const QString& version) { m_programVersion = version; }

private:
    QDateTime nextInstant();
    QString programVersion() const;
    void removeOrMask(const QString& requestPath, const QString& answerPath) const;

    std::function<QString(const QString&, const QString&)> m_settings;
    onlineinvoice::NavAnswerHandler* m_handler = nullptr;
    onlineinvoice::NavBusyIndicator* m_busyIndicator = nullptr;
    std::function<QDateTime()> m_clock;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QString m_taxpost;
    QString m_programVersion;
    // Past taxpost's own limit (120 s of transfer after its connect), so that a late answer is still read.
    int m_waitLimitMs = int(platform::taxpostWaitBound.count());
    QDateTime m_lastInstant;
    QString m_message;
    QString m_lastRequestId;
    bool m_busy = false;
};

// The one client of the program. createNavUnit() makes it (the program body calls it after
// the preview window) and clears the leftovers of an earlier run; navUnit() is that
// instance. Tests may install their own.
TNavUnit* createNavUnit();
TNavUnit& navUnit();
void setNavUnit(TNavUnit* unit);
