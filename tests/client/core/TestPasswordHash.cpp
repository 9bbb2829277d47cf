/*
 * Tests PasswordHash: hashing, parsing and verifying the stored text form, and the check used at
 * sign-in. The current form is 30 characters starting "$2" and holds an iteration count in one
 * byte, in units of 10,000, and a six-byte salt. The earlier "$1" form and the old scrambled text
 * still verify, and needsUpgrade reports them so the sign-in can store a fresh hash. Fixed salts
 * through hashWithSalt give repeatable stored text; hash picks its own salt and the current
 * Iterations.
 */
#include "client/core/PasswordHash.h"

#include <QTest>

#include <stdexcept>

using client::PasswordHash;

class TestPasswordHash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Reference values computed with another PBKDF2-HMAC-SHA256 implementation.
    void knownHashes_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QString>("stored");
        // 600,000 iterations is 60 units of 10,000.
        QTest::newRow("ascii") << QStringLiteral("abc") << QByteArray("\x01\x02\x03\x04\x05\x06", 6) << 600000
                               << QStringLiteral("$2PAECAwQFBm1iUciXitLgFIfSQfeL");
        QTest::newRow("chinese, blank, high salt bytes")
            << QStringLiteral("密码 x") << QByteArray("\xfa\x00\x07\x80\x09\xff", 6) << 600000
            << QStringLiteral("$2PPoAB4AJ/0SDgOkDq0PSLGQNxE3o");
        // 10,000 iterations, the smallest count the form can hold.
        QTest::newRow("count of one unit") << QStringLiteral("abc") << QByteArray("\x01\x02\x03\x04\x05\x06", 6)
                                           << 10000 << QStringLiteral("$2AQECAwQFBnCePa92Fd5KXdKoQHVw");
    }
    void knownHashes() {
        QFETCH(QString, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QString, stored);
        QCOMPARE(PasswordHash::hashWithSalt(password, salt, iterations), stored);
        QCOMPARE(PasswordHash::iterationsOf(stored), iterations);
        QVERIFY(PasswordHash::verifyHash(password, stored));
        // One extra character must fail, so verification compares the whole password.
        QVERIFY(!PasswordHash::verifyHash(password + QLatin1Char('x'), stored));
        // Upgrade is asked for exactly when the stored count is below the current Iterations.
        QCOMPARE(PasswordHash::needsUpgrade(stored), iterations < PasswordHash::Iterations);
    }

    // The earlier form, 20,000 iterations and a 15-byte key, still verifies and asks to be replaced.
    void earlierFormVerifies() {
        const QString stored = QStringLiteral("$1AQIDBAUGlWZjcB2K7L1bc7sNpkDt");
        QVERIFY(PasswordHash::isHash(stored));
        QCOMPARE(PasswordHash::iterationsOf(stored), 20000);
        QVERIFY(PasswordHash::verifyHash(QStringLiteral("abc"), stored));
        QVERIFY(!PasswordHash::verifyHash(QStringLiteral("abd"), stored));
        QVERIFY(PasswordHash::needsUpgrade(stored));
        QVERIFY(PasswordHash::needsUpgrade(QStringLiteral("ege")));
        QVERIFY(PasswordHash::Iterations >= 600000);
    }

    // The count and the salt must fit the one byte and six bytes the form has room for.
    void refusesWhatTheFormCannotHold_data() {
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        // Rows in order: a count of 0, a count that is not a whole number of 10,000 units, 256
        // units (one more than the byte holds) and a five-byte salt.
        QTest::newRow("no count") << QByteArray(6, 'x') << 0;
        QTest::newRow("not whole units") << QByteArray(6, 'x') << 15000;
        QTest::newRow("more than 255 units") << QByteArray(6, 'x') << 2560000;
        QTest::newRow("short salt") << QByteArray(5, 'x') << 10000;
    }
    void refusesWhatTheFormCannotHold() {
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 PasswordHash::hashWithSalt(QStringLiteral("a"), salt, iterations));
    }

    void freshHashFitsTheColumnAndVerifies() {
        const QString a = PasswordHash::hash(QStringLiteral("secret"));
        const QString b = PasswordHash::hash(QStringLiteral("secret"));
        QCOMPARE(a.size(), 30);
        // Two hashes of one password differ because each gets a new random salt, yet each verifies
        // below.
        QVERIFY(a != b); // salted
        QVERIFY(PasswordHash::isHash(a));
        QCOMPARE(PasswordHash::iterationsOf(a), PasswordHash::Iterations);
        QVERIFY(!PasswordHash::needsUpgrade(a));
        QVERIFY(PasswordHash::verifyHash(QStringLiteral("secret"), a));
        QVERIFY(PasswordHash::verifyHash(QStringLiteral("secret"), b));
        QVERIFY(!PasswordHash::verifyHash(QStringLiteral("Secret"), a));
        // A trailing blank fails here; trimming happens in the sign-in dialog before this check.
        QVERIFY(!PasswordHash::verifyHash(QStringLiteral("secret "), a));
        QVERIFY(!PasswordHash::verifyHash(QString(), a));
        // An empty password still hashes and verifies.
        QVERIFY(PasswordHash::verifyHash(QString(), PasswordHash::hash(QString())));
    }

    // Old scrambled values and other text must never pass for a hash.
    void notAHash_data() {
        // A hash must have exactly 30 characters, marker 1 or 2, only base64 characters and a
        // count above zero; each row breaks one of these.
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString();
        QTest::newRow("scrambled abc") << QStringLiteral("ege");
        QTest::newRow("one short") << QStringLiteral("$2PAECAwQFBm1iUciXitLgFIfSQfe");
        QTest::newRow("one long") << QStringLiteral("$2PAECAwQFBm1iUciXitLgFIfSQfeLL");
        QTest::newRow("other marker") << QStringLiteral("$3PAECAwQFBm1iUciXitLgFIfSQfeL");
        QTest::newRow("not base64") << QStringLiteral("$2PAECAwQFBm1iUciXitLgFIfS!feL");
        QTest::newRow("chinese") << QStringLiteral("$2PAECAwQFBm1iUciXitLgFIfSQf张L");
        QTest::newRow("count of nought") << QStringLiteral("$2AAECAwQFBm1iUciXitLgFIfSQfeL");
        QTest::newRow("earlier form, one short") << QStringLiteral("$1AQIDBAUGlWZjcB2K7L1bc7sNpkD");
        QTest::newRow("earlier form, not base64") << QStringLiteral("$1AQIDBAUGlWZjcB2K7L1bc7sNp!Dt");
    }
    void notAHash() {
        QFETCH(QString, stored);
        QVERIFY(!PasswordHash::isHash(stored));
        QVERIFY(!PasswordHash::verifyHash(QString(), stored));
        QVERIFY(!PasswordHash::verifyHash(QStringLiteral("abc"), stored));
        // Anything that is not a hash reports a count of 0, and needsUpgrade is true for it, so a
        // successful sign-in replaces it.
        QCOMPARE(PasswordHash::iterationsOf(stored), 0);
        QVERIFY(PasswordHash::needsUpgrade(stored));
    }

    // One check for the sign-in and the password change: a hash, or the old scrambled form ("abc" stored "ege").
    void matches_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        // Two arguments leave the count at its default; the fixed salt keeps the value the same on
        // every run.
        const QString hashed =
            PasswordHash::hashWithSalt(QStringLiteral("abc"), QByteArray("\x01\x02\x03\x04\x05\x06", 6));
        QTest::newRow("hash, same") << QStringLiteral("abc") << hashed << true;
        QTest::newRow("hash, other") << QStringLiteral("abd") << hashed << false;
        QTest::newRow("hash, the scrambled text typed") << QStringLiteral("ege") << hashed << false;
        QTest::newRow("scrambled, same") << QStringLiteral("abc") << QStringLiteral("ege") << true;
        QTest::newRow("scrambled, other") << QStringLiteral("abd") << QStringLiteral("ege") << false;
        QTest::newRow("scrambled, case") << QStringLiteral("ABC") << QStringLiteral("ege") << false;
        // Typing the scrambled text itself does not match; only the original password does.
        QTest::newRow("scrambled, stored text typed") << QStringLiteral("ege") << QStringLiteral("ege") << false;
        // An empty stored value matches only an empty typed password.
        QTest::newRow("empty stored, empty typed") << QString() << QString() << true;
        QTest::newRow("empty stored, text typed") << QStringLiteral("a") << QString() << false;
        QTest::newRow("hash of empty, empty typed") << QString() << PasswordHash::hash(QString()) << true;
    }
    void matches() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        QCOMPARE(PasswordHash::matches(typed, stored), expected);
    }
};

// No widgets are involved, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestPasswordHash)
#include "TestPasswordHash.moc"
