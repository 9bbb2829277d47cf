/*
 * Tests TConnPacket, the fixed-size record of a client address and a payload, written with toBytes
 * and read back with fromDatagram. Each field is a length byte followed by a zero-padded text
 * area: 100 bytes for the address and 255 for the payload, so a record is 101 + 256 = 357 bytes.
 * Text is GBK-encoded and cut to its field without splitting a double-byte character. Reading
 * clamps the length byte to the field and treats missing bytes as zeros.
 */
#include "shared/TConnPacket.h"

#include "platform/text/Gbk.h"

#include <QTest>

namespace {

// Builds one expected field: the given length byte, then the text, then zeros up to size + 1
// bytes, so field(7, "GetConn", 255) is 1 + 7 + 248 = 256 bytes. The length is passed apart from
// the text so that rows can set a length that disagrees with it.
QByteArray field(int length, const QByteArray& text, int size) {
    QByteArray bytes(1, static_cast<char>(length));
    bytes += text;
    bytes.append(size + 1 - bytes.size(), '\0');
    return bytes;
}

} // namespace

class TestConnPacket : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesTheRecordByteForByte_data() {
        QTest::addColumn<QString>("clientIP");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("request") << QStringLiteral("192.168.1.20") << QStringLiteral("GetConn")
                                 << field(12, "192.168.1.20", 100) + field(7, "GetConn", 255);
        // With no text both length bytes are zero, so the whole 357-byte record is zeros.
        QTest::newRow("empty") << QString() << QString() << QByteArray(357, '\0');
        QTest::newRow("bare zero") << QStringLiteral("10.0.0.1") << QStringLiteral("0")
                                   << field(8, "10.0.0.1", 100) + field(1, "0", 255);
        QTest::newRow("gbk text") << QString() << QStringLiteral("张三")
                                  << field(0, "", 100) + field(4, "\xD5\xC5\xC8\xFD", 255);
        // 150 address characters are cut to 100 and 300 payload characters to 255, and the length
        // bytes record the cut sizes.
        QTest::newRow("cut to the fields")
            << QString(150, QLatin1Char('1')) << QString(300, QLatin1Char('p'))
            << field(100, QByteArray(100, '1'), 100) + field(255, QByteArray(255, 'p'), 255);
        // 128 double-byte characters are 256 bytes: the last one does not fit and is not split
        QTest::newRow("no half character")
            << QString() << QString(128, QChar(0x5F20))
            << field(0, "", 100) + field(254, vm::toGbk(QString(127, QChar(0x5F20))), 255);
    }
    void writesTheRecordByteForByte() {
        QFETCH(QString, clientIP);
        QFETCH(QString, payload);
        QFETCH(QByteArray, expected);
        TConnPacket packet{clientIP, payload};
        const QByteArray bytes = packet.toBytes();
        QCOMPARE(bytes.size(), TConnPacket::Size);
        QCOMPARE(bytes, expected);
    }

    void readsDatagrams_data() {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("clientIP");
        QTest::addColumn<QString>("payload");
        const QByteArray request = field(9, "127.0.0.1", 100) + field(7, "GetConn", 255);
        QTest::newRow("record") << request << QStringLiteral("127.0.0.1") << QStringLiteral("GetConn");
        // 357 + 43 = 400 bytes; anything after the record is ignored.
        QTest::newRow("400 bytes, tail ignored")
            << request + QByteArray(43, 'x') << QStringLiteral("127.0.0.1") << QStringLiteral("GetConn");
        // The first 50 bytes hold the address field's length byte and its nine characters, but no
        // payload length byte, so the payload reads empty.
        QTest::newRow("50 bytes, payload empty") << request.left(50) << QStringLiteral("127.0.0.1") << QString();
        QTest::newRow("empty") << QByteArray() << QString() << QString();
        QByteArray tooLong = request;
        tooLong[0] = static_cast<char>(200);
        tooLong.replace(1, 100, QByteArray(100, 'a'));
        // A length byte of 200 is clamped to the 100-byte field.
        QTest::newRow("length byte beyond the field")
            << tooLong << QString(100, QLatin1Char('a')) << QStringLiteral("GetConn");
        // the missing bytes of a short datagram read as zeros, up to the length byte
        QTest::newRow("cut inside the payload")
            << request.left(105) << QStringLiteral("127.0.0.1") << QStringLiteral("Get") + QString(4, QChar(0));
        QTest::newRow("gbk") << field(0, "", 100) + field(4, "\xD5\xC5\xC8\xFD", 255) << QString()
                             << QStringLiteral("张三");
    }
    void readsDatagrams() {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, clientIP);
        QFETCH(QString, payload);
        const TConnPacket packet = TConnPacket::fromDatagram(datagram);
        QCOMPARE(packet.ClientIP, clientIP);
        QCOMPARE(packet.Payload, payload);
    }

    void longPayloadRoundTripsCutTo255() {
        const QString text = QStringLiteral("Provider=SQLOLEDB.1;Data Source=") + QString(300, QLatin1Char('s'));
        const TConnPacket read = TConnPacket::fromDatagram(TConnPacket{QStringLiteral("1.2.3.4"), text}.toBytes());
        // The payload is ASCII, so its first 255 characters equal its first 255 bytes, which is
        // what the 255-byte field keeps.
        QCOMPARE(read.Payload, text.left(255));
        QCOMPARE(read.payloadBytes(), text.left(255).toLatin1());
    }
};

QTEST_GUILESS_MAIN(TestConnPacket)
#include "TestConnPacket.moc"
