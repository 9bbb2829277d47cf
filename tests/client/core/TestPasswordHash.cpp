#include "client/core/PasswordHash.h"

#include <QTest>

using client::PasswordHash;

class TestPasswordHash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Reference values computed with another PBKDF2-HMAC-SHA256 implementation.
    void knownHashes_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ascii") << QStringLiteral("abc") << QByteArray("\x01\x02\x03\x04\x05\x06", 6)
                               << QStringLiteral("$1AQIDBAUGlWZjcB2K7L1bc7sNpkDt");
        QTest::newRow("chinese, blank, high salt bytes")
            << QStringLiteral("密码 x") << QByteArray("\xfa\x00\x07\x80\x09\xff", 6)
            << QStringLiteral("$1+gAHgAn/tGGnlkYw9N4Wj5WSt7F8");
    }
    void knownHashes() {
        QFETCH(QString, password);
        QFETCH(QByteArray, salt);
        QFETCH(QString, stored);
        QCOMPARE(PasswordHash::hashWithSalt(password, salt), stored);
        QVERIFY(PasswordHash::verifyHash(password, stored));
    }

    void freshHashFitsTheColumnAndVerifies() {
        const QString a = PasswordHash::hash(QStringLiteral("secret"));
        const QString b = PasswordHash::hash(QStringLiteral("secret"));
        QCOMPARE(a.size(), 30);
        QVERIFY(a != b); // salted
        QVERIFY(PasswordHash::isHash(a));
        QVERIFY(PasswordHash::verifyHash(QStringLiteral("secret"), a));
        QVERIFY(PasswordHash::verifyHash(QStringLiteral("secret"), b));
        QVERIFY(!PasswordHash::verifyHash(QStringLiteral("Secret"), a));
        QVERIFY(!PasswordHash::verifyHash(QStringLiteral("secret "), a));
        QVERIFY(!PasswordHash::verifyHash(QString(), a));
        QVERIFY(PasswordHash::verifyHash(QString(), PasswordHash::hash(QString())));
    }

    // Old scrambled values and other text must never pass for a hash.
    void notAHash_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString();
        QTest::newRow("scrambled abc") << QStringLiteral("ege");
        QTest::newRow("one short") << QStringLiteral("$1AQIDBAUGlWZjcB2K7L1bc7sNpkD");
        QTest::newRow("one long") << QStringLiteral("$1AQIDBAUGlWZjcB2K7L1bc7sNpkDtt");
        QTest::newRow("other marker") << QStringLiteral("$2AQIDBAUGlWZjcB2K7L1bc7sNpkDt");
        QTest::newRow("not base64") << QStringLiteral("$1AQIDBAUGlWZjcB2K7L1bc7sNp!Dt");
        QTest::newRow("chinese") << QStringLiteral("$1AQIDBAUGlWZjcB2K7L1bc7sNpk张t");
    }
    void notAHash() {
        QFETCH(QString, stored);
        QVERIFY(!PasswordHash::isHash(stored));
        QVERIFY(!PasswordHash::verifyHash(QString(), stored));
        QVERIFY(!PasswordHash::verifyHash(QStringLiteral("abc"), stored));
    }

    // One check for the sign-in and the password change: a hash, or the old scrambled form ("abc" stored "ege").
    void matches_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        const QString hashed =
            PasswordHash::hashWithSalt(QStringLiteral("abc"), QByteArray("\x01\x02\x03\x04\x05\x06", 6));
        QTest::newRow("hash, same") << QStringLiteral("abc") << hashed << true;
        QTest::newRow("hash, other") << QStringLiteral("abd") << hashed << false;
        QTest::newRow("hash, the scrambled text typed") << QStringLiteral("ege") << hashed << false;
        QTest::newRow("scrambled, same") << QStringLiteral("abc") << QStringLiteral("ege") << true;
        QTest::newRow("scrambled, other") << QStringLiteral("abd") << QStringLiteral("ege") << false;
        QTest::newRow("scrambled, case") << QStringLiteral("ABC") << QStringLiteral("ege") << false;
        QTest::newRow("scrambled, stored text typed") << QStringLiteral("ege") << QStringLiteral("ege") << false;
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

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "TestPasswordHash.moc"
