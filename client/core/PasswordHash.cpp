#include "client/core/PasswordHash.h"

#include "client/core/U_Common.h"
#include "platform/text/Gbk.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace client {

namespace {

const QString Marker = QStringLiteral("$1");
constexpr int SaltChars = 8;

QByteArray deriveKey(const QString& password, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              PasswordHash::Iterations, PasswordHash::KeyBytes);
}

bool decodeBase64(const QString& text, QByteArray* out) {
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    *out = *result;
    return true;
}

} // namespace

QString PasswordHash::hash(const QString& password) {
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return hashWithSalt(password, salt);
}

QString PasswordHash::hashWithSalt(const QString& password, const QByteArray& salt) {
    return Marker + QString::fromLatin1(salt.toBase64()) + QString::fromLatin1(deriveKey(password, salt).toBase64());
}

bool PasswordHash::isHash(const QString& stored) {
    if (stored.size() != Length || !stored.startsWith(Marker))
        return false;
    QByteArray salt;
    QByteArray key;
    return decodeBase64(stored.mid(Marker.size(), SaltChars), &salt) && salt.size() == SaltBytes &&
           decodeBase64(stored.mid(Marker.size() + SaltChars), &key) && key.size() == KeyBytes;
}

bool PasswordHash::verifyHash(const QString& password, const QString& stored) {
    if (!isHash(stored))
        return false;
    QByteArray salt;
    decodeBase64(stored.mid(Marker.size(), SaltChars), &salt);
    const QByteArray expected = QByteArray::fromBase64(stored.mid(Marker.size() + SaltChars).toLatin1());
    const QByteArray actual = deriveKey(password, salt);
    // constant-time comparison
    unsigned char diff = 0;
    for (int i = 0; i < KeyBytes; ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ actual[i]);
    return diff == 0;
}

bool PasswordHash::matches(const QString& password, const QString& stored) {
    if (isHash(stored))
        return verifyHash(password, stored);
    return ScramblePassword(vm::toGbk(stored)) == vm::toGbk(password);
}

} // namespace client
