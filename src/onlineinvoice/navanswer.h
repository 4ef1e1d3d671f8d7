#pragma once

#include <QByteArray>
#include <QString>

// The answer file that taxpost writes, and the messages of the service's error codes.
namespace onlineinvoice {

inline const QByteArray answerBodyMarker = QByteArrayLiteral("<<<<<<<<<<RESPONSE BODY>>>>>>>>>>");

// The largest answer file the client reads; taxpost writes none larger (its own limit of
// the same size), so a bigger file is no answer to the request.
inline constexpr qint64 maxAnswerFileSize = 64 * 1024 * 1024;

struct TaxpostAnswer
{
    bool statusKnown = false; // taxpost wrote its "Response Code: " line
    int responseCode = 0;
    QString responseText;
    bool httpError = false; // the "Errorcode: " lines are there
    int errorCode = 0;
    QString errorStatusLine;
    QByteArray errorBody;
    QByteArray body;

    // The XML of the answer: the error body after an error status, else the body.
    QByteArray xml() const { return httpError ? errorBody : body; }
    bool isOk() const { return statusKnown && responseCode == 200; }
};

// Reads the status lines from the head of the file only, so that a body holding the text
// "Response Code: 200" cannot pass for a success.
TaxpostAnswer parseTaxpostAnswer(const QByteArray& file);

// The Hungarian message of an errorCode of the service.
QString navErrorMessage(const QString& errorCode);

// The addresses the messages name (configuration values).
QString productionPortalHost();
QString testPortalHost();
QString makerWebPage();

} // namespace onlineinvoice
