#pragma once

#include <QByteArray>
#include <QString>

// Digests, the token cipher, base64 and gzip of the Online Invoice client.
namespace onlineinvoice {

// SHA-512 and SHA3-512 (FIPS 202, not the pre-standard Keccak) of the bytes, hexadecimal.
QString sha512Hex(const QByteArray& bytes, bool upperCase);
QString sha3_512Hex(const QByteArray& bytes, bool upperCase);

// The passwordHash of the requests: SHA-512 of the password's UTF-8 bytes, upper case.
QString passwordHash(const QString& password);

// AES-128-ECB decryption of a whole ciphertext with the standard (PKCS#7) padding check.
// False for a key that is not 16 bytes, a length that is not a whole number of blocks, or
// a bad padding (which is what a wrong key gives).
bool aes128EcbDecrypt(const QByteArray& cipher, const QByteArray& key, QByteArray* plain);

// The same without the padding check: every whole block deciphered as it stands.
bool aes128EcbDecryptNoPadding(const QByteArray& cipher, const QByteArray& key, QByteArray* plain);

// Strict base64: false on any character outside the alphabet or a wrong length.
bool base64DecodeStrict(const QByteArray& text, QByteArray* out);

// Unpacks gzip data (the format the service uses for compressed invoice data), every member
// of it in turn. False when the data is not a sequence of complete gzip members with nothing
// after the last, or would unpack beyond maxSize bytes in all.
bool gunzip(const QByteArray& packed, QByteArray* out, qsizetype maxSize = 64 * 1024 * 1024);

// Packs the bytes as one gzip member whose header names the file it holds (name in Latin-1
// or plain ASCII, as the format wants; empty for none) and its time (seconds since 1970, 0
// for none). False only when zlib fails.
bool gzip(const QByteArray& plain, QByteArray* out, const QByteArray& fileName = {}, quint32 modified = 0);

} // namespace onlineinvoice
