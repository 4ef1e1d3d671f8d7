/*
 * Downloads one address into one file as told by the command line, and returns an exit code for
 * each kind of outcome. The arguments are checked first, then the target is opened, and only then
 * does the transfer start. The data goes in pieces through a sink into a QSaveFile, which replaces
 * the named file only at the final commit. Each failure before that cancels the writing, so an
 * earlier file of that name survives.
 */
#include "pullvane.h"

#include "arguments.h"
#include "report.h"
#include "transfer.h"

#include <QSaveFile>

namespace transferprograms {

TlsChoice tlsChoice(const QString& value)
{
    const QString v = value.toUpper();
    if (v == QLatin1String("1.0") || v == QLatin1String("1_0")) {
        return TlsChoice::Tls10;
    }
    if (v == QLatin1String("1.1") || v == QLatin1String("1_1")) {
        return TlsChoice::Tls11;
    }
    // Anything else, a missing or unknown value included, means TLS 1.2.
    return TlsChoice::Tls12;
}

int runPullvane(const QStringList& arguments, const QString& environmentAuth, const QString& caFile)
{
    if (arguments.isEmpty()) {
        warnUser(QStringLiteral("Ez az alkalmazás önállóan nem futtatható!"));
        return exitRefused;
    }
    const QHash<QString, QString> values = parseArguments(
        arguments, {QStringLiteral("URL"), QStringLiteral("FILE"), QStringLiteral("TLS"), QStringLiteral("AUTH")});
    const QString url = values.value(QStringLiteral("URL"));
    const QString file = values.value(QStringLiteral("FILE"));
    QString auth = values.value(QStringLiteral("AUTH"));
    // AUTH on the command line wins; the environment value steps in only when that is missing or
    // blank.
    if (auth.trimmed().isEmpty()) {
        auth = environmentAuth;
    }
    // This refusal needs both to be blank. If just one is missing, the checks below report it with
    // an exit code of their own.
    if (url.trimmed().isEmpty() && file.trimmed().isEmpty()) {
        warnUser(QStringLiteral("Hibás paraméterezés!"));
        return exitRefused;
    }
    if (url.trimmed().isEmpty()) {
        reportFailure(QStringLiteral("Nincs megadva a letöltendő cím."));
        return exitTransferFailed;
    }
    const bool https = url.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    // Tested before the file is opened or a connection made, so a refusal leaves nothing behind.
    // Without credentials a plain http address passes.
    if (!auth.trimmed().isEmpty() && !https) {
        warnUser(QStringLiteral("Azonosító adat csak titkosított (https) kapcsolaton küldhető: ") + url);
        return exitRefused;
    }
    // Only a notice: the run goes on, and the older version asked for is not handed to the
    // transfer.
    if (tlsChoice(values.value(QStringLiteral("TLS"))) != TlsChoice::Tls12) {
        reportFailure(
            QStringLiteral("TLS 1.2-nél régebbi kapcsolat nem engedélyezett; legalább TLS 1.2 kapcsolat épül."));
    }

    QSaveFile target(file);
    // A blank name short-circuits the test, so open is not tried and the message carries no system
    // error text.
    if (file.trimmed().isEmpty() || !target.open(QIODevice::WriteOnly)) {
        reportFailure(QStringLiteral("Fájl létrehozása nem sikerült: ") + file
                      + (file.trimmed().isEmpty() ? QString() : QStringLiteral(" (") + target.errorString() + u')'));
        return exitWriteFailed;
    }

    TransferOptions options;
    options.url = url.trimmed().toUtf8();
    options.httpsOnly = false;
    options.headers = {
        QByteArray("Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"),
        // The update check wants the current catalogue, never a copy kept by a proxy.
        QByteArray("Cache-Control: no-cache"),
    };
    if (!auth.trimmed().isEmpty()) {
        // The caller hands over the encoded credentials; they go out as given.
        options.headers.append("Authorization:Basic " + auth.toUtf8());
    }
    options.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    options.readTimeout = std::chrono::seconds(30);
    options.totalTimeout = std::chrono::seconds(600);
    options.caFile = caFile;
    qint64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    // Returning false tells the transfer to stop. The two flags record why, since the result alone
    // would not tell a full disk from an oversized file.
    options.bodySink = [&](const TransferResult&, const char* data, size_t size) {
        // Tested before writing, so the target never holds more than the limit; a download of
        // exactly maxDownloadSize still passes.
        if (received + qint64(size) > maxDownloadSize) {
            tooLarge = true;
            return false;
        }
        if (target.write(data, qint64(size)) != qint64(size)) {
            writeFailed = true;
            return false;
        }
        received += qint64(size);
        return true;
    };

    const TransferResult result = transfer(options);
    // The sink's own reasons come before the transfer's result, so the user sees the real cause
    // instead of a general message about a broken download.
    if (tooLarge) {
        target.cancelWriting();
        reportFailure(QStringLiteral("A letöltés nem sikerült: a letöltendő fájl nagyobb 512 MiB-nál."));
        return exitTransferFailed;
    }
    if (writeFailed) {
        target.cancelWriting();
        reportFailure(QStringLiteral("Fájl írása nem sikerült: ") + file + QStringLiteral(" (") + target.errorString()
                      + u')');
        return exitWriteFailed;
    }
    // Without a completed exchange the error text explains the failure; a completed one with a bad
    // status is reported below by its status line.
    if (!result.completed) {
        target.cancelWriting();
        reportFailure(QStringLiteral("A letöltés nem sikerült: ") + result.errorText);
        return exitTransferFailed;
    }
    if (!result.success()) {
        target.cancelWriting();
        reportFailure(QStringLiteral("A letöltés nem sikerült: ") + QString::fromUtf8(result.statusLine));
        return exitTransferFailed;
    }
    if (received == 0) {
        // An empty answer writes nothing, so an earlier file of that name stays.
        target.cancelWriting();
        reportFailure(QStringLiteral("A letöltött tartalom üres."));
        return exitTransferFailed;
    }
    // Only now does the new content take the file's name. This step can still fail after every
    // write has succeeded, so its result decides the exit code.
    if (!target.commit()) {
        reportFailure(QStringLiteral("Fájl írása nem sikerült: ") + file + QStringLiteral(" (") + target.errorString()
                      + u')');
        return exitWriteFailed;
    }
    return exitDone;
}

} // namespace transferprograms
