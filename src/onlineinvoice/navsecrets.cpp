#include "navsecrets.h"

#include "navcrypto.h"
#include "secrets/secrets.h"
#include "settings/settings.h"

namespace onlineinvoice {
namespace {

// The key of the whole installation, so every user of the machine reads what another
// saved; a copy of the company database without it carries no readable secret.
QString keyFolder()
{
    return platform::Settings::folderOf(false);
}

} // namespace

QString encodeNavLogin(const QString& login)
{
    return QString::fromLatin1(login.toUtf8().toBase64());
}

QString decodeNavLogin(const QString& stored)
{
    QByteArray raw;
    if (!base64DecodeStrict(stored.toLatin1(), &raw)) {
        return {};
    }
    return QString::fromUtf8(raw);
}

QString protectNavSecret(const QString& clearText)
{
    return platform::protectSecret(clearText, keyFolder());
}

QString unprotectNavSecret(const QString& stored, bool* ok)
{
    if (ok) {
        *ok = true;
    }
    if (stored.isEmpty()) {
        return {};
    }
    if (platform::isProtectedSecret(stored)) {
        const QString clear = platform::unprotectSecret(stored, keyFolder());
        if (clear.isEmpty() && ok) {
            *ok = false;
        }
        return clear;
    }
    QByteArray raw;
    if (!base64DecodeStrict(stored.toLatin1(), &raw)) {
        if (ok) {
            *ok = false;
        }
        return {};
    }
    return QString::fromUtf8(raw);
}

} // namespace onlineinvoice
