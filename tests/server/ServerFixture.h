#pragma once

#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "server/U_Common.h"
#include "server/U_Main.h"
#include "shared/TConnPacket.h"
#include "tests/support/FreePort.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <memory>

namespace servertest {

// A UDP port on 127.0.0.1 that was free a moment ago.
inline quint16 freePort() {
    return vm::test::freeUdpPort();
}

inline QByteArray request(const QString& word, const QString& clientIP = QStringLiteral("127.0.0.1")) {
    return TConnPacket{clientIP, word}.toBytes();
}

// The server's program folder with its settings file, the desktop's config folder, scripted message boxes, and a
// client on 127.0.0.1: `sender` sends requests and gets the bare answer, `records` listens at [ServicePort]Client.
struct ServerFixture {
    QTemporaryDir dir;
    quint16 serverPort = freePort();
    quint16 clientPort = freePort();
    QUdpSocket sender;
    QUdpSocket records;

    ServerFixture() {
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        vm::Dialogs::setScripted(true);
        server::SetAppPath(dir.path());
        write(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(serverPort));
        write(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(clientPort));
        sender.bind(QHostAddress::LocalHost, 0);
        records.bind(QHostAddress::LocalHost, clientPort);
    }

    // A new file is private, as the server makes it.
    void write(const QString& section, const QString& key, const QString& value) const {
        vm::IniFile ini(iniPath());
        ini.setNewFilePermissions(QFile::ReadOwner | QFile::WriteOwner);
        ini.writeString(section, key, value);
    }
    QString read(const QString& section, const QString& key) const {
        return vm::IniFile(iniPath()).readString(section, key, QStringLiteral("<none>"));
    }
    QString iniPath() const { return dir.filePath(QStringLiteral("VmAddressServer.ini")); }

    std::unique_ptr<server::TFm_Main> start() { return std::make_unique<server::TFm_Main>(dir.path()); }

    void send(const QByteArray& datagram) { sender.writeDatagram(datagram, QHostAddress::LocalHost, serverPort); }

    // Datagrams that reach the socket within the time, processing the server's events meanwhile.
    static QList<QNetworkDatagram> collect(QUdpSocket& socket, int expected, int timeoutMs = 2000) {
        QList<QNetworkDatagram> got;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            while (socket.hasPendingDatagrams())
                got << socket.receiveDatagram();
            if (got.size() >= expected && expected > 0)
                break;
        }
        return got;
    }

    // What has already arrived. Datagrams on loopback arrive in the order they were sent.
    static QList<QNetworkDatagram> drain(QUdpSocket& socket) {
        QList<QNetworkDatagram> got;
        while (socket.hasPendingDatagrams())
            got << socket.receiveDatagram();
        return got;
    }
};

} // namespace servertest
