/*
 * Splits the answer file of taxpost into status, error and body fields, and turns error codes of
 * the service into Hungarian messages for the user. parseTaxpostAnswer walks the file once from
 * the front: each recognised line is taken off rest, so the optional parts are found only in their
 * fixed order, error lines first, then the response lines, then the marker and the body. A missing
 * marker withdraws the status, which makes isOk() false. The messages do not depend on the parser
 * and work from the code alone.
 */
#include "navanswer.h"

using namespace Qt::StringLiterals;

#ifndef STELVARODNIK_WEB_PAGE
#define STELVARODNIK_WEB_PAGE "https://www.kalvorinta.hu"
#endif

namespace onlineinvoice {
namespace {

// Takes one line (up to LF, a CR before it dropped) off the front of rest.
QByteArray takeLine(QByteArray& rest)
{
    // Without an LF the whole remainder is the line and rest becomes empty; "a\r\nb" gives "a" and
    // leaves "b".
    const qsizetype lf = rest.indexOf('\n');
    QByteArray line = lf < 0 ? rest : rest.left(lf);
    rest = lf < 0 ? QByteArray() : rest.mid(lf + 1);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

bool strictNumber(const QByteArray& text, int* value)
{
    if (text.isEmpty()) {
        return false;
    }
    // toInt alone would also take a sign or surrounding blanks, so the digits are checked first. A
    // number beyond int, such as 99999999999, passes this loop but fails in toInt.
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

} // namespace

TaxpostAnswer parseTaxpostAnswer(const QByteArray& file)
{
    TaxpostAnswer a;
    QByteArray rest = file;
    static const QByteArray errorcode = "Errorcode: ";
    static const QByteArray message = "Message: ";
    static const QByteArray errorMessage = "ErrorMessage: ";
    static const QByteArray responseCode = "Response Code: ";
    static const QByteArray responseText = "Response Text: ";

    if (rest.startsWith(errorcode)) {
        // A value that is not all digits leaves httpError false, and xml() then returns the body
        // instead of errorBody.
        a.httpError = strictNumber(takeLine(rest).mid(errorcode.size()), &a.errorCode);
        if (rest.startsWith(message)) {
            a.errorStatusLine = QString::fromUtf8(takeLine(rest).mid(message.size()));
        }
        if (rest.startsWith(errorMessage)) {
            // The error body may span lines; taxpost's own status line follows it, and after
            // an error status the body is empty, so its last occurrence is taxpost's.
            qsizetype end = rest.lastIndexOf("\n" + responseCode);
            if (end < 0) {
                // Without a status line the marker bounds the error text, and statusKnown stays
                // false.
                end = rest.lastIndexOf("\n" + answerBodyMarker);
            }
            QByteArray payload = end < 0 ? rest : rest.left(end);
            // end is the LF itself, so skipping one byte puts rest at the start of the status line
            // or the marker. For "ErrorMessage: \r\nResponse Code: 404" the payload shrinks to the
            // bare label and errorBody is empty.
            rest = end < 0 ? QByteArray() : rest.mid(end + 1);
            if (payload.endsWith('\r')) {
                payload.chop(1);
            }
            a.errorBody = payload.mid(errorMessage.size());
        }
    }
    if (rest.startsWith(responseCode)) {
        a.statusKnown = strictNumber(takeLine(rest).mid(responseCode.size()).trimmed(), &a.responseCode);
        if (rest.startsWith(responseText)) {
            a.responseText = QString::fromUtf8(takeLine(rest).mid(responseText.size()));
        }
    }
    // On a mismatch responseCode and the error fields keep what was read; only the status no
    // longer counts as known.
    if (takeLine(rest) == answerBodyMarker) {
        // The body is written as received and followed by one CR LF.
        if (rest.endsWith("\r\n")) {
            // Only this one pair goes; line ends belonging to the body itself stay.
            rest.chop(2);
        }
        a.body = rest;
    } else {
        a.statusKnown = false; // not the layout taxpost writes
    }
    return a;
}

QString productionPortalHost()
{
    return u"onlineszamla.nav.gov.hu"_s;
}

QString testPortalHost()
{
    return u"onlineszamla-test.nav.gov.hu"_s;
}

QString makerWebPage()
{
    return QString::fromUtf8(STELVARODNIK_WEB_PAGE);
}

QString navErrorMessage(const QString& errorCode)
{
    // Codes are compared in upper case, but the fallback at the end shows the code as it came in.
    const QString code = errorCode.toUpper();
    if (code == u"INVALID_TIMESTAMP"_s) {
        return u"A kommunikáció nem sikerült, mert a számítógép rendszerideje el van állítva! Állítsa be a számítógépen a valóságnak megfelelő napot és időt!"_s;
    }
    if (code == u"INVALID_REQUEST"_s) {
        return u"A kommunikáció nem sikerült, feltehetően a vírusírtó tűzfala blokkolja a kapcsolódást!"_s;
    }
    // Both portal hosts are named because an account made in the test system cannot log in to the
    // live one.
    if (code == u"INVALID_SECURITY_USER"_s) {
        return u"A NAV Online számla rendszerben megadott technikai felhasználó neve és/vagy jelszava nem egyezik a KALVORINTA programban megadott felhasználónévvel és/vagy jelszóval!"_s
               + u"\n\n"_s + u"Feltétlen ellenőrizze, hogy a NAV ÉLES rendszerben ("_s + productionPortalHost()
               + u") regisztrált-e, mivel a NAV TESZT rendszerben ("_s + testPortalHost()
               + u") létrehozott felhasználóval nem lehet bejelentkezni az ÉLES rendszerbe!"_s;
    }
    if (code == u"INVALID_CUSTOMER"_s) {
        return u"A számla kiállító adószáma nem létezik vagy a státusza nem engedi a számlaműveletek végzését (pl. felfüggesztett adószám)!"_s;
    }
    if (code == u"INVALID_USER_RELATION"_s) {
        return u"A számla kiállító adószámához nem tartozik a megadott login névvel technikai felhasználó vagy a felhasználó státusza már nem engedélyezi a művelet elvégzését."_s;
    }
    if (code == u"FORBIDDEN"_s) {
        return u"A megadott technikai felhasználói fiók nem jogosult erre a műveletre!"_s + u"\n"_s
               + u"Lépje be a NAV Online Számla felületre és a technikai felhasználó jogosultságainál engedélyezze a számlák kezelését és lekérdezését!"_s;
    }
    if (code == u"REQUEST_ID_NOT_UNIQUE"_s) {
        return u"A kérésben szereplő adószámra a megadott requestId-t már felhasználták. Az egyediség miatt új id megadása szükséges. Ismételje meg a számla feladását!"_s;
    }
    if (code == u"INVALID_EXCHANGE_TOKEN"_s) {
        return u"A kérésben szereplő adatszolgáltatási token érvénytelen vagy lejárt!"_s;
    }
    if (code == u"INVALID_REQUEST_SIGNATURE"_s) {
        return u"A beállításoknál megadott XML aláírókulcs érvénytelen!"_s;
    }
    if (code == u"REQUEST_VERSION_NOT_ALLOWED"_s || code == u"STATUS_QUERY_NOT_ALLOWED"_s) {
        return u"Régi - már nem támogatott - programverzióval próbál csatlakozni a NAV szerveréhez! Frissítse a programot!"_s;
    }
    if (code == u"MAINTANCE_MODE"_s || code == u"OPERATION_FAILED"_s) {
        return u"A NAV Online számla rendszer jelenleg nem elérhető, próbálja később!"_s;
    }
    return u"Hibakód: "_s + errorCode;
}

} // namespace onlineinvoice
