// The server answering "GetConn" floods from a second process on 127.0.0.1, beside a trivial responder in the same
// process that sends the same two datagrams (the bare answer and the record) for every request without any work:
// the loopback and the socket calls are the same for both, so the ratio is what the server's own work costs.
//   BenchServerFlood [requests per round]
#include "bench/BenchSupport.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "server/U_Common.h"
#include "server/U_Main.h"
#include "shared/TConnPacket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUdpSocket>

namespace {

constexpr int Rounds = 5;
const int Windows[] = {32, 256};

quint16 freePort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

int drain(QUdpSocket& socket) {
    int n = 0;
    while (socket.hasPendingDatagrams()) {
        socket.readDatagram(nullptr, 0);
        ++n;
    }
    return n;
}

// Keeps at most `window` requests without a bare answer; a window that stalls for 200 ms counts as lost. Prints
// "<answers/s> <lost>".
void windowed(QUdpSocket& sender, QUdpSocket& records, quint16 port, int count, int window, QTextStream& out) {
    const QByteArray request = TConnPacket{QStringLiteral("127.0.0.1"), QStringLiteral("GetConn")}.toBytes();
    int sent = 0;
    int answered = 0;
    int lost = 0;
    QElapsedTimer timer;
    timer.start();
    while (answered + lost < count && timer.elapsed() < 60000) {
        while (sent < count && sent - answered - lost < window) {
            sender.writeDatagram(request, QHostAddress::LocalHost, port);
            ++sent;
        }
        if (!sender.waitForReadyRead(200)) {
            lost += sent - answered - lost;
            continue;
        }
        answered += drain(sender);
        drain(records);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    while (records.waitForReadyRead(50))
        drain(records);
    out << answered / seconds << ' ' << lost << Qt::endl;
}

// The child: for every round and window, the server's port, then the responder's.
int flood(quint16 serverPort, quint16 responderPort, quint16 clientPort, int count) {
    QTextStream out(stdout);
    QUdpSocket sender;
    QUdpSocket records;
    if (!sender.bind(QHostAddress::LocalHost, 0) || !records.bind(QHostAddress::LocalHost, clientPort)) {
        out << "cannot bind the client's sockets\n";
        return 1;
    }
    for (int round = 0; round <= Rounds; ++round) {
        for (int window : Windows) {
            windowed(sender, records, serverPort, count, window, out);
            windowed(sender, records, responderPort, count, window, out);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 6 && QByteArray(argv[1]) == "--flood")
        return flood(QByteArray(argv[2]).toUShort(), QByteArray(argv[3]).toUShort(), QByteArray(argv[4]).toUShort(),
                     QByteArray(argv[5]).toInt());

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    vm::Dialogs::setScripted(true);
    const quint16 serverPort = freePort();
    const quint16 clientPort = freePort();
    vm::IniFile ini(dir.filePath(QStringLiteral("VmAddressServer.ini")));
    ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(serverPort));
    ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(clientPort));
    ini.writeString(QStringLiteral("DBConfig"), QStringLiteral("Provider"), QStringLiteral("SQLite"));
    ini.writeString(QStringLiteral("DBConfig"), QStringLiteral("DBServer"), QStringLiteral("/srv/vmaddress/addr.db"));
    server::TFm_Main fm(dir.path());
    if (fm.listenerPort() != serverPort)
        bench::fail(QStringLiteral("the server could not bind its port"));

    // The reference: the server's two answers, made once, sent back for every datagram, through sockets of the
    // server's kinds (the listener on every address, the record socket unbound).
    QUdpSocket responder;
    QUdpSocket responderRecords;
    if (!responder.bind(QHostAddress::AnyIPv4, 0))
        bench::fail(QStringLiteral("cannot bind the responder"));
    const TConnPacket answer{QStringLiteral("127.0.0.1"), server::BuildConnectionString()};
    const QByteArray bare = answer.payloadBytes();
    const QByteArray record = answer.toBytes();
    QObject::connect(&responder, &QUdpSocket::readyRead, [&] {
        for (int batch = 0; batch < 64 && responder.hasPendingDatagrams(); ++batch) {
            const QNetworkDatagram d = responder.receiveDatagram(512);
            responder.writeDatagram(bare, d.senderAddress(), quint16(d.senderPort()));
            responderRecords.writeDatagram(record, d.senderAddress(), clientPort);
        }
    });

    QProcess client;
    QObject::connect(&client, &QProcess::finished, &app, &QCoreApplication::quit);
    client.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--flood"), QString::number(serverPort), QString::number(responder.localPort()),
                  QString::number(clientPort), QString::number(count)});
    app.exec();
    if (client.exitCode() != 0)
        bench::fail(QString::fromLocal8Bit(client.readAllStandardOutput()));

    // Lines: per round, per window, "rate lost" of the server then of the responder.
    const QList<QByteArray> lines = client.readAllStandardOutput().trimmed().split('\n');
    bench::Table table(QStringLiteral("BenchServerFlood"));
    int line = 0;
    QList<bench::Measured> byWindow(std::size(Windows));
    QList<int> lostOurs(std::size(Windows)), lostReference(std::size(Windows));
    for (int round = 0; round <= Rounds; ++round) {
        for (size_t w = 0; w < std::size(Windows); ++w) {
            const QList<QByteArray> ours = lines.value(line++).split(' ');
            const QList<QByteArray> reference = lines.value(line++).split(' ');
            if (round == 0) {
                byWindow[w].warmUp = {ours.value(0).toDouble(), reference.value(0).toDouble()};
                continue;
            }
            byWindow[w].ours << ours.value(0).toDouble();
            byWindow[w].reference << reference.value(0).toDouble();
            lostOurs[w] += ours.value(1).toInt();
            lostReference[w] += reference.value(1).toInt();
        }
    }
    for (size_t w = 0; w < std::size(Windows); ++w) {
        table.row(QStringLiteral("GetConn, %1 outstanding (reference: trivial responder)").arg(Windows[w]),
                  QStringLiteral("%1 requests").arg(count), byWindow[w], QStringLiteral("answers/s"),
                  QStringLiteral("rate: higher is better; lost in the counted rounds: ours %1, reference %2")
                      .arg(lostOurs[w])
                      .arg(lostReference[w]));
    }
    return 0;
}
