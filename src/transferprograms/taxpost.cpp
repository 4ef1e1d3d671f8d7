#include "taxpost.h"

#include "arguments.h"
#include "report.h"
#include "transfer.h"

#include <QFile>
#include <QSaveFile>

namespace transferprograms {

QByteArray taxpostAnswer(long responseCode, const QByteArray& statusLine, const QByteArray& body)
{
    QByteArray answer;
    const bool httpError = responseCode > 0 && (responseCode < 200 || responseCode > 299);
    if (httpError) {
        answer += "Errorcode: " + QByteArray::number(qlonglong(responseCode)) + "\r\n";
        answer += "Message: " + statusLine + "\r\n";
        answer += "ErrorMessage: " + body + "\r\n";
    }
    if (responseCode > 0) {
        answer += "Response Code: " + QByteArray::number(qlonglong(responseCode)) + "\r\n";
        answer += "Response Text: " + statusLine + "\r\n";
    }
    answer += "<<<<<<<<<<RESPONSE BODY>>>>>>>>>>\r\n";
    if (!httpError) {
        answer += body;
    }
    answer += "\r\n";
    return answer;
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

    QFile requestFile(file);
    if (!requestFile.open(QIODevice::ReadOnly)) {
        warnUser(QStringLiteral("Fájl megnyitása nem sikerült: ") + file);
        return exitRefused;
    }
    const QByteArray content = requestFile.readAll();
    if (requestFile.error() != QFileDevice::NoError) {
        warnUser(QStringLiteral("Fájl megnyitása nem sikerült: ") + file);
        return exitRefused;
    }
    requestFile.close();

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

    const TransferResult result = transfer(options);
    if (!result.completed) {
        reportFailure(QStringLiteral("Az adatküldés nem sikerült: ") + result.errorText);
        return exitTransferFailed;
    }

    const QString answerPath = answerFilePath(file);
    QSaveFile answer(answerPath);
    if (!answer.open(QIODevice::WriteOnly)
        || answer.write(taxpostAnswer(result.responseCode, result.statusLine, result.body)) < 0 || !answer.commit()) {
        warnUser(QStringLiteral("Fájl létrehozása nem sikerült: ") + answerPath);
        return exitWriteFailed;
    }
    return exitDone;
}

} // namespace transferprograms
