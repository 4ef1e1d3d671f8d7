#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QQueue>
#include <QString>
#include <QStringList>

// The technical user the stand-in knows.
struct NavAccount
{
    QString login = QStringLiteral("tesztuser01");
    QString password = QStringLiteral("Jelszó&<123>");
    QString signingKey = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    QString exchangeKey = QStringLiteral("1234567890ABCDEF");
    QString taxNumber = QStringLiteral("12345676");
};

struct StandInAnswer
{
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    bool hang = false; // never answers (the client's bound has to end the wait)
};

// Plays the Online Invoice service. Every request is judged on its own, with code of its
// own (Qt's SHA-512 and SHA3-512, a stream reader): the operation's root element and the
// two namespaces, the user's login and password hash, the request signature over the
// identifier and the time stamp, a unique identifier. A request that passes gets the next
// scripted answer, or else the operation's success answer.
class NavServiceStandIn
{
public:
    explicit NavServiceStandIn(NavAccount account = NavAccount());

    StandInAnswer handle(const QString& path, const QByteArray& requestBody);
    void queue(const StandInAnswer& answer) { m_queue.enqueue(answer); }
    // The invoice data the service holds under a number, handed over whole to a
    // queryInvoiceData that finds it. As the service does, a request finds a document of
    // one invoice only without a batch index, and one that modifies several invoices only
    // with the index of one of its elements; a request that finds nothing gets a success
    // answer without invoice data.
    void publish(const QString& invoiceNumber, const QByteArray& invoiceXml)
    {
        m_published.insert(invoiceNumber, invoiceXml);
    }

    // One line per request: "<operation> <verdict>", verdict "OK" or the error code.
    const QStringList& log() const { return m_log; }
    const QList<QByteArray>& requests() const { return m_requests; }

    const NavAccount& account() const { return m_account; }
    // The token the success answer of a token exchange carries, in clear.
    static QByteArray clearToken() { return QByteArrayLiteral("0a1b2c3d-4e5f-6789-abcd-ef0123456789"); }

    // Answer documents, written the way the service writes them (api elements under the
    // prefix ns2, common elements in the default namespace).
    // A success document of the operation's root element ("QueryTaxpayerResponse") around content.
    static QByteArray okAnswer(const QString& root, const QByteArray& content);
    static StandInAnswer ok(const QByteArray& body)
    {
        StandInAnswer a;
        a.body = body;
        return a;
    }
    static StandInAnswer error(int status, const QString& errorCode, const QString& funcCode = QStringLiteral("ERROR"));
    static QByteArray tokenDocument(const QByteArray& encodedToken);
    static QByteArray taxpayerDocument(const QString& name);
    static QByteArray digestDocument(int page, int availablePage, const QStringList& invoiceNumbers);
    static QByteArray invoiceDataDocument(const QByteArray& invoiceXml, bool gzip);
    static QByteArray sampleInvoice(const QString& invoiceNumber, const QString& supplierName);
    // AES-128-ECB with PKCS#7 padding, base64.
    static QByteArray encryptToken(const QByteArray& token, const QByteArray& key);
    static QByteArray gzip(const QByteArray& data);

private:
    StandInAnswer success(const QString& operation, const QByteArray& body, int page) const;
    StandInAnswer invoiceData(const QString& invoiceNumber, const QString& batchIndex) const;

    NavAccount m_account;
    QMap<QString, QByteArray> m_published;
    QQueue<StandInAnswer> m_queue;
    QStringList m_log;
    QList<QByteArray> m_requests;
    QStringList m_seenIds;
};

// The answer file taxpost writes for an answer.
QByteArray taxpostAnswerFile(const StandInAnswer& answer);
