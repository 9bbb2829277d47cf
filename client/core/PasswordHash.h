#pragma once

#include <QByteArray>
#include <QString>

namespace client {

// The stored form of UserInfo.PassWord: a salted PBKDF2-SHA256 hash that fits the 30-character column.
// Current form: "$2" + base64 of 21 bytes: the iteration count in ten thousands (1 byte), a 6-byte salt and the first
// 14 bytes of the key. The earlier form "$1" + base64 of a 6-byte salt + base64 of 15 key bytes, made with 20,000
// iterations, still verifies; a sign-in replaces it, as it replaces a value in the old scrambled form.
class PasswordHash {
public:
    static constexpr int Iterations = 600000;
    static constexpr int IterationUnit = 10000;
    static constexpr int SaltBytes = 6;
    static constexpr int KeyBytes = 14;
    static constexpr int Length = 30;
    static constexpr int LegacyIterations = 20000;
    static constexpr int LegacyKeyBytes = 15;

    // A new hash with a random salt.
    static QString hash(const QString& password);
    // iterations: a multiple of IterationUnit from 1 to 255 units.
    static QString hashWithSalt(const QString& password, const QByteArray& salt, int iterations = Iterations);
    // True when the stored text has one of the hash forms; anything else is an old scrambled value.
    static bool isHash(const QString& stored);
    // The iteration count a stored hash was made with; 0 for anything that is not a hash.
    static int iterationsOf(const QString& stored);
    // Compares a typed password with a stored hash; false for anything that is not a hash.
    static bool verifyHash(const QString& password, const QString& stored);
    // Whether the typed password is the stored one: a hash, or else a value in the old scrambled form.
    static bool matches(const QString& password, const QString& stored);
    // A stored value that a sign-in should replace by a fresh hash: not a hash, or one made with fewer iterations.
    static bool needsUpgrade(const QString& stored);
};

} // namespace client
