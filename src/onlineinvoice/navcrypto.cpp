/*
 * Wraps OpenSSL digests and AES decryption, Qt's base64 decoder and zlib's gzip format in
 * functions that take whole byte arrays and keep no state between calls. The two SHA functions
 * share digestHex, and the two AES functions share decrypt, differing only in the padding flag.
 * Functions with an output pointer need it to be valid and leave the array empty on failure, so a
 * partial result is not handed on.
 */
#include "navcrypto.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <memory>

namespace onlineinvoice {
namespace {

QString digestHex(const EVP_MD* md, const QByteArray& bytes, bool upperCase)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // Both digests in use have 64 bytes, thus 128 characters. A failure gives an empty string,
    // which stays distinct because even empty input has a full digest.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), out, &len, md, nullptr) != 1) {
        return {};
    }
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), int(len)).toHex());
    return upperCase ? hex.toUpper() : hex;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

} // namespace

QString sha512Hex(const QByteArray& bytes, bool upperCase)
{
    return digestHex(EVP_sha512(), bytes, upperCase);
}

QString sha3_512Hex(const QByteArray& bytes, bool upperCase)
{
    return digestHex(EVP_sha3_512(), bytes, upperCase);
}

QString passwordHash(const QString& password)
{
    return sha512Hex(password.toUtf8(), true);
}

namespace {

bool decrypt(const QByteArray& cipher, const QByteArray& key, bool padding, QByteArray* plain)
{
    plain->clear();
    // OpenSSL reads 16 key bytes from the bare pointer without knowing its length, so the size is
    // checked here.
    if (key.size() != 16 || cipher.isEmpty() || cipher.size() % 16 != 0) {
        return false;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_DecryptInit_ex(
               ctx.get(), EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nullptr)
               != 1) {
        return false;
    }
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    QByteArray out(cipher.size() + 16, '\0');
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(),
                          reinterpret_cast<unsigned char*>(out.data()),
                          &len,
                          reinterpret_cast<const unsigned char*>(cipher.constData()),
                          int(cipher.size()))
        != 1) {
        return false;
    }
    int total = len;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1) {
        return false;
    }
    // With padding, the update holds back the last block: 20 plain bytes in a 32-byte ciphertext
    // come as 16 from the update and 4 from the final call. Without padding the update gives all
    // 32.
    total += len;
    out.truncate(total);
    *plain = out;
    return true;
}

} // namespace

bool aes128EcbDecrypt(const QByteArray& cipher, const QByteArray& key, QByteArray* plain)
{
    return decrypt(cipher, key, true, plain);
}

bool aes128EcbDecryptNoPadding(const QByteArray& cipher, const QByteArray& key, QByteArray* plain)
{
    return decrypt(cipher, key, false, plain);
}

bool base64DecodeStrict(const QByteArray& text, QByteArray* out)
{
    // Blanks and line ends around the text are dropped first; inside it they fail the decoding.
    // Empty text succeeds with empty data.
    const auto result = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        out->clear();
        return false;
    }
    *out = *result;
    return true;
}

bool gunzip(const QByteArray& packed, QByteArray* out, qsizetype maxSize)
{
    out->clear();
    if (packed.isEmpty()) {
        return false;
    }
    z_stream zs{};
    // 16 + MAX_WBITS: a gzip header and trailer are required and checked (CRC, length).
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        return false;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    zs.avail_in = uInt(packed.size());
    char buffer[64 * 1024];
    bool whole = false;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            break;
        }
        const qsizetype produced = qsizetype(sizeof buffer - zs.avail_out);
        // Checked before appending and over all members together, so out does not grow past
        // maxSize; exactly maxSize bytes still pass.
        if (out->size() + produced > maxSize) {
            break;
        }
        out->append(buffer, produced);
        if (rc == Z_STREAM_END) {
            // avail_in counts the bytes behind this member. If some are left, the reset below
            // keeps the input position and the next pass starts there.
            if (zs.avail_in == 0) {
                whole = true;
                break;
            }
            // Members one after the other make one gzip file, each with its own header and
            // trailer; what follows a member must be another whole member.
            if (inflateReset(&zs) != Z_OK) {
                break;
            }
        } else if (zs.avail_in == 0 && zs.avail_out != 0) {
            break; // the stream ended before its trailer
        }
    }
    inflateEnd(&zs);
    if (!whole) {
        out->clear();
    }
    return whole;
}

bool gzip(const QByteArray& plain, QByteArray* out, const QByteArray& fileName, quint32 modified)
{
    out->clear();
    z_stream zs{};
    // 16 + MAX_WBITS: a gzip header and trailer instead of the zlib ones.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    QByteArray name = fileName; // zlib keeps the pointer until the header is written
    gz_header header{};
    header.time = modified;
    header.os = 3; // Unix
    header.name = name.isEmpty() ? Z_NULL : reinterpret_cast<Bytef*>(name.data());
    // The header must be set after deflateInit2 and before the first deflate call, and must stay
    // alive because zlib reads it through the pointer.
    bool ok = deflateSetHeader(&zs, &header) == Z_OK;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    zs.avail_in = uInt(plain.size());
    char buffer[64 * 1024];
    int rc = Z_OK;
    while (ok && rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        // All input is handed over at once, hence Z_FINISH from the first call. Z_OK means more
        // output waits: 150,000 packed bytes take three passes.
        rc = deflate(&zs, Z_FINISH);
        ok = rc == Z_OK || rc == Z_STREAM_END;
        out->append(buffer, qsizetype(sizeof buffer - zs.avail_out));
    }
    deflateEnd(&zs);
    if (!ok) {
        out->clear();
    }
    return ok;
}

} // namespace onlineinvoice
