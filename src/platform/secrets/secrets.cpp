/*
 * Turns a clear text into a prefixed base64 value sealed with AES-256-GCM, and back, using a
 * 32-byte key kept in a file in the folder the caller names. Protecting makes the key file on
 * first use; unprotecting just reads it, so a value opens only with the key that sealed it. A
 * failure on either path comes back as an empty string, without a reason. The stored bytes run
 * nonce, ciphertext, tag, and both directions depend on that order.
 */
#include "secrets.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {
namespace {

constexpr auto prefix = "PROT1:";
constexpr int keySize = 32;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

QString keyPath(const QString& folder)
{
    return folder + QStringLiteral("/Stelvarodnik.key");
}

QByteArray readKey(const QString& folder)
{
    QFile f(keyPath(folder));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray key = f.readAll();
    // A key file of another length counts as no key. readOrCreateKey() then gets EEXIST from
    // link() and an empty key from here again, so such a file stays in place and protecting fails
    // until it is removed.
    return key.size() == keySize ? key : QByteArray();
}

// Two programs may both find no key and make one. Each writes its key to a file of its own
// and links it under the key's name; link() never replaces a file, so exactly one key wins
// and everyone goes on with that one. A value protected with a losing key would be lost.
QByteArray readOrCreateKey(const QString& folder)
{
    QByteArray key = readKey(folder);
    if (!key.isEmpty()) {
        return key;
    }
    key.resize(keySize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keySize) != 1) {
        return {};
    }
    QDir().mkpath(folder);
    // The temporary file sits beside the key because link() cannot cross file systems. mkostemp()
    // overwrites the X's in this buffer, so temp then holds the real name for link() and unlink().
    QByteArray temp = QFile::encodeName(keyPath(folder) + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // 0600 from the start
    if (fd < 0) {
        return {};
    }
    const bool written = ::write(fd, key.constData(), keySize) == keySize && ::fsync(fd) == 0;
    ::close(fd);
    // EEXIST means another program linked first, which is as good as success. errno has to be
    // tested here, before unlink() can change it.
    const bool linked =
        written && (::link(temp.constData(), QFile::encodeName(keyPath(folder)).constData()) == 0 || errno == EEXIST);
    ::unlink(temp.constData());
    if (!linked) {
        return {};
    }
    return readKey(folder);
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

} // namespace

bool isProtectedSecret(const QString& stored)
{
    return stored.startsWith(QLatin1String(prefix));
}

QString protectSecret(const QString& clearText, const QString& keyFolder)
{
    // An empty secret stays empty, without a prefix and without making a key file.
    if (clearText.isEmpty()) {
        return {};
    }
    const QByteArray key = readOrCreateKey(keyFolder);
    if (key.isEmpty()) {
        return {};
    }
    QByteArray nonce(nonceSize, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), nonceSize);
    const QByteArray plain = clearText.toUtf8();
    QByteArray out(plain.size() + 16, '\0');
    QByteArray tag(tagSize, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    auto* n = reinterpret_cast<const unsigned char*>(nonce.constData());
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, n) != 1
        || EVP_EncryptUpdate(ctx.get(),
                             reinterpret_cast<unsigned char*>(out.data()),
                             &len,
                             reinterpret_cast<const unsigned char*>(plain.constData()),
                             plain.size())
               != 1) {
        return {};
    }
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) != 1) {
        return {};
    }
    total += len;
    out.truncate(total);
    // Three ASCII characters give 12 + 3 + 16 = 31 bytes, which is 44 characters in base64 and 50
    // with the prefix.
    return QLatin1String(prefix) + QString::fromLatin1((nonce + out + tag).toBase64());
}

QString unprotectSecret(const QString& stored, const QString& keyFolder)
{
    if (!isProtectedSecret(stored)) {
        return stored;
    }
    const QByteArray raw = QByteArray::fromBase64(stored.mid(int(strlen(prefix))).toLatin1());
    // Below 12 + 16 = 28 bytes the length of the middle part would be negative; exactly 28 means
    // an empty ciphertext.
    if (raw.size() < nonceSize + tagSize) {
        return {};
    }
    const QByteArray key = readKey(keyFolder);
    if (key.isEmpty()) {
        return {};
    }
    const QByteArray nonce = raw.left(nonceSize);
    QByteArray tag = raw.right(tagSize);
    const QByteArray cipher = raw.mid(nonceSize, raw.size() - nonceSize - tagSize);
    QByteArray plain(cipher.size() + 16, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    if (EVP_DecryptInit_ex(ctx.get(),
                           EVP_aes_256_gcm(),
                           nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData()))
            != 1
        || EVP_DecryptUpdate(ctx.get(),
                             reinterpret_cast<unsigned char*>(plain.data()),
                             &len,
                             reinterpret_cast<const unsigned char*>(cipher.constData()),
                             cipher.size())
               != 1) {
        return {};
    }
    int total = len;
    // The tag must be set before the final call, which checks it: a wrong key or an altered byte
    // fails there, and the bytes already decrypted are dropped instead of returned.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total, &len) != 1) {
        return {};
    }
    total += len;
    plain.truncate(total);
    return QString::fromUtf8(plain);
}

} // namespace platform
