// Floods the server's listener from a second process on 127.0.0.1 and reports answers per second and losses.
//   BenchServerFlood [requests]         runs the server here and the flood in a child process
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "server/U_Main.h"
#include "shared/TConnPacket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUdpSocket>

namespace {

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

// Keeps at most `window` requests without a bare answer; a window that stalls counts as lost.
void windowed(QUdpSocket& sender, QUdpSocket& records, quint16 serverPort, int count, int window, QTextStream& out) {
    const QByteArray request = TConnPacket{QStringLiteral("127.0.0.1"), QStringLiteral("GetConn")}.toBytes();
    int sent = 0;
    int answered = 0;
    int lost = 0;
    int recordCount = 0;
    QElapsedTimer timer;
    timer.start();
    while (answered + lost < count && timer.elapsed() < 60000) {
        while (sent < count && sent - answered - lost < window) {
            sender.writeDatagram(request, QHostAddress::LocalHost, serverPort);
            ++sent;
        }
        if (!sender.waitForReadyRead(200)) {
            lost += sent - answered - lost;
            continue;
        }
        answered += drain(sender);
        recordCount += drain(records);
    }
    const double seconds = timer.elapsed() / 1000.0;
    while (records.waitForReadyRead(200))
        recordCount += drain(records);
    out << QStringLiteral("windowed (%1 outstanding): %2 requests, %3 bare answers, %4 records, %5 lost, "
                          "%6 s, %7 answers/s\n")
               .arg(window)
               .arg(sent)
               .arg(answered)
               .arg(recordCount)
               .arg(lost)
               .arg(seconds, 0, 'f', 2)
               .arg(qRound(answered / seconds));
}

// Sends everything at once; what the socket buffers cannot hold is lost.
void burst(QUdpSocket& sender, QUdpSocket& records, quint16 serverPort, int count, QTextStream& out) {
    const QByteArray request = TConnPacket{QStringLiteral("127.0.0.1"), QStringLiteral("GetConn")}.toBytes();
    int answered = 0;
    int recordCount = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        sender.writeDatagram(request, QHostAddress::LocalHost, serverPort);
        if (i % 64 == 0) {
            answered += drain(sender);
            recordCount += drain(records);
        }
    }
    qint64 lastAnswer = timer.elapsed();
    while (sender.waitForReadyRead(300)) {
        answered += drain(sender);
        recordCount += drain(records);
        lastAnswer = timer.elapsed();
    }
    recordCount += drain(records);
    out << QStringLiteral("burst (all at once): %1 requests, %2 bare answers, %3 records, %4 lost in the socket "
                          "buffers, %5 answers/s\n")
               .arg(count)
               .arg(answered)
               .arg(recordCount)
               .arg(count - answered)
               .arg(qRound(answered / (lastAnswer / 1000.0)));
}

int flood(quint16 serverPort, quint16 clientPort, int count) {
    QTextStream out(stdout);
    QUdpSocket sender;
    QUdpSocket records;
    if (!sender.bind(QHostAddress::LocalHost, 0) || !records.bind(QHostAddress::LocalHost, clientPort)) {
        out << "cannot bind the client's sockets\n";
        return 1;
    }
    windowed(sender, records, serverPort, count, 32, out);
    windowed(sender, records, serverPort, count, 256, out);
    burst(sender, records, serverPort, count, out);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 5 && QByteArray(argv[1]) == "--flood")
        return flood(QByteArray(argv[2]).toUShort(), QByteArray(argv[3]).toUShort(), QByteArray(argv[4]).toInt());

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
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

    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&client, &QProcess::finished, &app, &QCoreApplication::quit);
    client.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--flood"), QString::number(serverPort),
                                                           QString::number(clientPort), QString::number(count)});
    app.exec();
    QTextStream(stdout) << "server log lines kept: " << fm.M_Log.count() << " (target: 20,000 answers/s)\n";
    return client.exitCode();
}
