#include "ServerFixture.h"

#include <QFile>
#include <QRandomGenerator>

using servertest::request;
using servertest::ServerFixture;

namespace {

// Resident memory of this process in bytes.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

// Whether a datagram is a request the server must answer, judged from the bytes alone.
bool isRequest(const QByteArray& d) {
    return d.size() >= 109 && d.size() <= 8192 && d.at(101) == 7 && d.mid(102, 7) == "GetConn";
}

} // namespace

class TestServerFuzz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every length from 0 to 9,000 bytes with random contents; some carry a real request at their start.
    void onlyExactRequestsAreAnswered() {
        vm::Dialogs::setScripted(true);
        ServerFixture fx;
        auto fm = fx.start();
        QRandomGenerator random(20261212);
        int expected = 0;
        int expectedRecords = 0;
        int bareCollected = 0;
        QStringList expectedIPs;
        const qint64 before = residentBytes();
        for (int length = 0; length <= 9000; ++length) {
            QByteArray d(length, Qt::Uninitialized);
            for (char& c : d)
                c = static_cast<char>(random.bounded(256));
            if (length % 97 == 0 && length >= 109) {
                QByteArray ip(random.bounded(0, 101), Qt::Uninitialized);
                for (char& c : ip)
                    c = static_cast<char>(random.bounded(32, 127));
                d.replace(0, 357, request(QStringLiteral("GetConn"), QString::fromLatin1(ip)).left(length));
                if (length <= 8192 && !ip.isEmpty())
                    expectedIPs << QString::fromLatin1(ip);
            }
            const bool answered = isRequest(d);
            // A request naming no address gets the bare answer alone.
            const bool recorded = answered && !TConnPacket::fromDatagram(d).ClientIP.isEmpty();
            expected += answered ? 1 : 0;
            expectedRecords += recorded ? 1 : 0;
            if (answered && !recorded)
                bareCollected += int(ServerFixture::drain(fx.sender).size());
            fx.send(d);
            // wait for each answer, so no datagram is lost in a full socket buffer
            if (recorded) {
                QCOMPARE(ServerFixture::collect(fx.records, 1).size(), 1);
            } else if (answered) {
                QCOMPARE(ServerFixture::collect(fx.sender, 1).size(), 1);
                ++bareCollected;
            } else {
                QCoreApplication::processEvents();
            }
        }
        QVERIFY(expectedRecords > 50);
        QCOMPARE(expectedIPs.size(), expectedRecords);
        fx.send(request(QStringLiteral("GetConn"), QStringLiteral("end")));
        const auto last = ServerFixture::collect(fx.records, 1);
        QCOMPARE(last.size(), 1);
        QCOMPARE(TConnPacket::fromDatagram(last[0].data()).ClientIP, QStringLiteral("end"));
        QCOMPARE(ServerFixture::drain(fx.sender).size() + bareCollected, expected + 1);

        const QStringList lines = fm->M_Log.lines();
        QCOMPARE(lines.size(), expectedRecords + 1);
        for (int i = 0; i < expectedRecords; ++i)
            QVERIFY2(lines[i].endsWith(QLatin1Char('\t') + expectedIPs[i] + QStringLiteral("请求连接，已通过")),
                     qPrintable(lines[i]));
        const qint64 grown = residentBytes() - before;
#ifndef __SANITIZE_ADDRESS__ // the sanitizer keeps freed memory in quarantine
        QVERIFY2(grown < 32 * 1024 * 1024, qPrintable(QString::number(grown)));
#else
        Q_UNUSED(grown);
#endif
    }
};

QTEST_MAIN(TestServerFuzz)
#include "TestServerFuzz.moc"
