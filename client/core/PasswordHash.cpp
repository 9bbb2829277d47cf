/*
 * Creates, parses and checks the salted PBKDF2-SHA256 values stored for UserInfo.PassWord. split
 * recognises the current and earlier forms by marker and exact length, and yields the iteration
 * count, salt and key. isHash, iterationsOf, verifyHash and needsUpgrade all start from split.
 * matches falls back to the scrambled form only when split rejects the text.
 */
#include "client/core/PasswordHash.h"

#include "client/core/U_Common.h"
#include "platform/text/Gbk.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <stdexcept>

namespace client {

namespace {

const QString Marker = QStringLiteral("$2");
const QString LegacyMarker = QStringLiteral("$1");
constexpr int LegacySaltChars = 8;

// Throws std::runtime_error when OpenSSL reports a failure; the password is hashed as UTF-8.
QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations, int keyBytes) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(keyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), keyBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

bool decodeBase64(const QString& text, QByteArray* out) {
    // Any character outside base64 rejects the text instead of being skipped.
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    *out = *result;
    return true;
}

// The parts of a stored hash of either form.
struct Parts {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// The length is checked first, since 30 characters fit both forms. In the current form, 28 base64
// characters decode to 21 bytes. In the earlier form, 8 characters give the 6-byte salt and the
// remaining 20 give 15 key bytes.
bool split(const QString& stored, Parts* parts) {
    if (stored.size() != PasswordHash::Length)
        return false;
    if (stored.startsWith(Marker)) {
        QByteArray bytes;
        if (!decodeBase64(stored.mid(Marker.size()), &bytes) ||
            bytes.size() != 1 + PasswordHash::SaltBytes + PasswordHash::KeyBytes)
            return false;
        // The first byte counts units of 10,000, so 60 gives 600,000; a count of 0 is rejected
        // below.
        parts->iterations = static_cast<unsigned char>(bytes[0]) * PasswordHash::IterationUnit;
        parts->salt = bytes.mid(1, PasswordHash::SaltBytes);
        parts->key = bytes.mid(1 + PasswordHash::SaltBytes);
        return parts->iterations > 0;
    }
    if (stored.startsWith(LegacyMarker)) {
        parts->iterations = PasswordHash::LegacyIterations;
        return decodeBase64(stored.mid(LegacyMarker.size(), LegacySaltChars), &parts->salt) &&
               parts->salt.size() == PasswordHash::SaltBytes &&
               decodeBase64(stored.mid(LegacyMarker.size() + LegacySaltChars), &parts->key) &&
               parts->key.size() == PasswordHash::LegacyKeyBytes;
    }
    return false;
}

} // namespace

QString PasswordHash::hash(const QString& password) {
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return hashWithSalt(password, salt);
}

QString PasswordHash::hashWithSalt(const QString& password, const QByteArray& salt, int iterations) {
    // 600,000 gives 60 units. 605,000 also gives 60 but fails the units * IterationUnit check,
    // since only whole units can be stored.
    const int units = iterations / IterationUnit;
    if (salt.size() != SaltBytes || units < 1 || units > 255 || units * IterationUnit != iterations)
        throw std::invalid_argument("PasswordHash: salt or iteration count out of range");
    const QByteArray bytes = char(units) + salt + deriveKey(password, salt, iterations, KeyBytes);
    return Marker + QString::fromLatin1(bytes.toBase64());
}

bool PasswordHash::isHash(const QString& stored) {
    Parts parts;
    return split(stored, &parts);
}

int PasswordHash::iterationsOf(const QString& stored) {
    Parts parts;
    return split(stored, &parts) ? parts.iterations : 0;
}

bool PasswordHash::verifyHash(const QString& password, const QString& stored) {
    Parts parts;
    if (!split(stored, &parts))
        return false;
    // The derived key takes the stored key's length, 14 or 15 bytes, so the stored form decides
    // it.
    const QByteArray actual = deriveKey(password, parts.salt, parts.iterations, int(parts.key.size()));
    // constant-time comparison
    unsigned char diff = 0;
    for (qsizetype i = 0; i < parts.key.size(); ++i)
        diff |= static_cast<unsigned char>(parts.key[i] ^ actual[i]);
    return diff == 0;
}

bool PasswordHash::matches(const QString& password, const QString& stored) {
    if (isHash(stored))
        return verifyHash(password, stored);
    // Text that is not a hash is compared as GBK bytes against ScramblePassword of the stored
    // value.
    return ScramblePassword(vm::toGbk(stored)) == vm::toGbk(password);
}

bool PasswordHash::needsUpgrade(const QString& stored) {
    Parts parts;
    // Every earlier-form hash needs upgrading whatever its count, as does a current one made with
    // fewer than Iterations.
    return !split(stored, &parts) || !stored.startsWith(Marker) || parts.iterations < Iterations;
}

} // namespace client
