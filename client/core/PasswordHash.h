#pragma once

#include <QByteArray>
#include <QString>

namespace client {

// The stored form of UserInfo.PassWord: a salted PBKDF2-SHA256 hash that fits the 30-character column.
// "$1" + base64 of a 6-byte salt (8 characters) + base64 of the first 15 bytes of the key (20 characters).
class PasswordHash {
public:
    static constexpr int Iterations = 20000;
    static constexpr int SaltBytes = 6;
    static constexpr int KeyBytes = 15;
    static constexpr int Length = 30;

    // A new hash with a random salt.
    static QString hash(const QString& password);
    static QString hashWithSalt(const QString& password, const QByteArray& salt);
    // True when the stored text has the hash form; anything else is an old scrambled value.
    static bool isHash(const QString& stored);
    // Compares a typed password with a stored hash; false for anything that is not a hash.
    static bool verifyHash(const QString& password, const QString& stored);
    // Whether the typed password is the stored one: a hash, or else a value in the old scrambled form.
    static bool matches(const QString& password, const QString& stored);
};

} // namespace client
