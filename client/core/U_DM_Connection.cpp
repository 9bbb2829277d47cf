// The data module's side of the connection exchange: ask the connection server for the connection string,
// connect and prepare the database.

#include "client/core/U_DM.h"

#include "client/core/ClientLog.h"
#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "client/core/U_ServerSet.h"
#include "platform/data/Connection.h"
#include "platform/data/ConnectionString.h"
#include "platform/os/NetworkFileSystem.h"
#include "platform/text/Convert.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"
#include "shared/TConnPacket.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <stdexcept>

namespace client {

TDM_Main* DM_Main = nullptr;

namespace {

struct ExchangeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Rejects values outside 0..65535 before narrowing, so a setting of 70000 throws instead of
// wrapping to 4464.
quint16 portSetting(const Setting& setting) {
    const int port = setting.toInt();
    if (port < 0 || port > 65535)
        throw ExchangeError("port out of range");
    return static_cast<quint16>(port);
}

// A literal address is used as it stands. A name is resolved with a blocking lookup, and the first
// IPv4 result is taken because the request socket is bound to AnyIPv4; no IPv4 result throws.
QHostAddress serverAddress(const QString& host) {
    QHostAddress address;
    if (address.setAddress(host))
        return address;
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    }
    throw ExchangeError("server address does not resolve");
}

} // namespace

bool TDM_Main::IsDatabaseConnected() const {
    return ADOC_NSM->isConnected();
}

// The listener is created once and stays bound across attempts. The request socket is recreated on
// an ephemeral port on every call, so datagrams still waiting on the previous one are dropped with
// it.
QString TDM_Main::RequestConnectionString() {
    if (!IdUDPServer1) {
        IdUDPServer1 = new QUdpSocket(this);
        IdUDPServer1->setObjectName(QStringLiteral("IdUDPServer1"));
        connect(IdUDPServer1, &QUdpSocket::readyRead, this, &TDM_Main::IdUDPServer1UDPRead);
    }
    if (IdUDPServer1->state() != QAbstractSocket::BoundState) {
        const quint16 port = portSetting(Settings::ClientPort);
        // DontShareAddress makes the bind fail, and the attempt throw, when the client port is
        // already held elsewhere.
        if (!IdUDPServer1->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress))
            throw ExchangeError("listener port cannot be bound");
    }
    // Cleared before the request, so an answer left from an earlier exchange is not returned as
    // this one's.
    FConnectString.clear();
    m_recordArrived = false;

    const QString host = GetServerIP();
    const quint16 serverPort = portSetting(Settings::ServerPort);
    delete CUDP;
    CUDP = new QUdpSocket(this);
    CUDP->setObjectName(QStringLiteral("CUDP"));
    if (!CUDP->bind(QHostAddress::AnyIPv4, 0))
        throw ExchangeError("request socket cannot be bound");

    TConnPacket request;
    QString localIp;
    if (GetLocalIPv4(localIp))
        request.ClientIP = localIp;
    request.Payload = QStringLiteral("GetConn");
    // Anything but a write of exactly the record's size counts as a failure.
    if (CUDP->writeDatagram(request.toBytes(), serverAddress(host), serverPort) != TConnPacket::Size)
        throw ExchangeError("request could not be sent");

    // The bare answer comes back to the sending socket; this wait blocks on purpose.
    if (CUDP->waitForReadyRead(BareAnswerWaitMs) && CUDP->hasPendingDatagrams()) {
        const QByteArray answer = CUDP->receiveDatagram().data();
        if (!answer.isEmpty())
            return vm::fromGbk(answer);
    }

    // The record answer reaches the listener through the event loop; wait for it, bounded by time.
    if (!m_recordArrived) {
        // The loop ends on whichever comes first, recordAnswerReceived or the timer. Together with
        // the bare wait, an attempt that gets no answer takes about 2000 + 3000 = 5000 ms, and
        // other events are processed meanwhile.
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &TDM_Main::recordAnswerReceived, &loop, &QEventLoop::quit);
        timeout.start(RecordAnswerWaitMs);
        loop.exec();
    }
    // Empty when neither answer came.
    return FConnectString;
}

// Drains every pending datagram. Each valid one overwrites FConnectString, so the last one read
// wins, and each wakes the waiting loop.
void TDM_Main::IdUDPServer1UDPRead() {
    while (IdUDPServer1->hasPendingDatagrams()) {
        // Only the record's bytes are read; anything longer is cut by the socket.
        const QNetworkDatagram datagram = IdUDPServer1->receiveDatagram(TConnPacket::Size);
        if (!datagram.isValid())
            break;
        FConnectString = TConnPacket::fromDatagram(datagram.data()).Payload;
        m_recordArrived = true;
        emit recordAnswerReceived();
    }
}

// Closes first and clears DataPath, so a failed attempt leaves neither an old connection nor an
// old file path. Any exception from the request, the open or the preparation ends in the failure
// path below, which also opens the server settings.
bool TDM_Main::ConnectDatabase(QWidget* owner) {
    ADOC_NSM->close();
    DataPath.clear();
    try {
        FConnectString = RequestConnectionString();
        // The server's answer "0" only produces its own message and returns false, without the
        // settings dialog.
        if (FConnectString == QLatin1String("0")) {
            vm::Dialogs::information(owner, QStringLiteral("数据器端服务未开启，无法连接数据库！"));
            return false;
        }
        ADOC_NSM->setConnectionString(FConnectString);
        ADOC_NSM->open();
        PrepareDatabase();
        // Backup and restore copy the embedded database's file; a SQL Server database is backed up on its server.
        if (ADOC_NSM->engine() == vm::Dialect::Engine::Sqlite)
            DataPath = QFileInfo(vm::ConnectionString::parse(FConnectString).value(QStringLiteral("Data Source")))
                           .absoluteFilePath();
        // For SQL Server DataPath stays empty, so this returns at once.
        WarnOfNetworkFile();
        return true;
    } catch (const std::exception& e) {
        // The user sees the box below; the reason goes to the log.
        qCWarning(lcClient).noquote() << "database not connected:" << QString::fromUtf8(e.what());
    }
    ADOC_NSM->close();
    vm::Dialogs::information(owner, QStringLiteral("数据库无法连接!"));
    ShowServerSettings(owner);
    return false;
}

void TDM_Main::WarnOfNetworkFile() {
    if (DataPath.isEmpty() || DataPath == m_networkFileLogged)
        return;
    const QString kind = vm::networkFileSystem(DataPath);
    if (kind.isEmpty())
        return;
    // Remembered before logging, so a reconnect to the same file stays quiet while a different
    // path logs again.
    m_networkFileLogged = DataPath;
    qCWarning(lcClient).noquote() << "the SQLite database" << DataPath
                                  << "lies on a network file system (" + kind +
                                         "): its locks are not reliable there, so several workstations writing "
                                         "to it can corrupt it; use SQL Server for several workstations";
}

// Modal; whatever it writes is read by the next RequestConnectionString.
void TDM_Main::ShowServerSettings(QWidget* owner) {
    TFm_ServerSet dialog(owner);
    dialog.exec();
}

} // namespace client
