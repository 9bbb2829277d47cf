#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/core/U_ServerSet.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "server/U_Common.h"
#include "server/U_Main.h"
#include "shared/TConnPacket.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FreePort.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QWidget>

// The client's data module and the connection server find each other over UDP on 127.0.0.1, and the client opens
// the database the server names.
class TestConnectionEndToEnd : public QObject {
    Q_OBJECT
    // Every dialog stands on a parent window.
    QWidget m_owner;

private:
    vm::test::AppFixture* fx = nullptr;
    QTemporaryDir* serverDir = nullptr;
    quint16 serverPort = 0;
    quint16 clientPort = 0;
    int serverSetDialogs = 0;
    QTimer dialogCloser;

    static quint16 freePort() { return vm::test::freeUdpPort(); }

    // The server's settings: its ports and the fixture's database as an SQLite connection.
    void writeServerSettings() {
        vm::IniFile ini(serverDir->filePath(QStringLiteral("VmAddressServer.ini")));
        ini.writeString(QStringLiteral("DBConfig"), QStringLiteral("Provider"), QStringLiteral("SQLite"));
        ini.writeString(QStringLiteral("DBConfig"), QStringLiteral("DBServer"), fx->databasePath());
        ini.writeString(QStringLiteral("DBConfig"), QStringLiteral("DBName"), QString());
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(serverPort));
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(clientPort));
        ini.writeString(QStringLiteral("System"), QStringLiteral("AutoStart"), QStringLiteral("0"));
    }

    void writeClientSettings() {
        vm::IniFile ini(client::IniPath);
        ini.writeString(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(serverPort));
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(clientPort));
    }

    // True once something on the server port gives a bare answer to a request.
    bool serverAnswers(QProcess& process) {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            probe.writeDatagram(TConnPacket{QStringLiteral("127.0.0.1"), QStringLiteral("GetConn")}.toBytes(),
                                QHostAddress::LocalHost, serverPort);
            if (probe.waitForReadyRead(200) && probe.hasPendingDatagrams()) {
                probe.receiveDatagram();
                return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase() {
        vm::Dialogs::setScripted(true);
        // A server-address dialog would wait for a user: count it and close it.
        connect(&dialogCloser, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<client::TFm_ServerSet*>(w); dialog && dialog->isVisible()) {
                    ++serverSetDialogs;
                    dialog->reject();
                }
            }
        });
        dialogCloser.start(20);
    }

    void init() {
        fx = new vm::test::AppFixture;
        QVERIFY2(fx->isValid(), qPrintable(fx->error()));
        serverDir = new QTemporaryDir;
        QVERIFY(serverDir->isValid());
        qputenv("XDG_CONFIG_HOME", serverDir->filePath(QStringLiteral("config")).toUtf8());
        serverPort = freePort();
        clientPort = freePort();
        QVERIFY(serverPort != 5989 && clientPort != 5988 && serverPort != clientPort);
        client::AppPath = fx->appPath();
        client::IniPath = client::AppPath + QStringLiteral("VmAddress.ini");
        writeServerSettings();
        writeClientSettings();
        vm::Dialogs::clearShown();
        serverSetDialogs = 0;
    }
    void cleanup() {
        delete serverDir;
        serverDir = nullptr;
        delete fx;
        fx = nullptr;
    }

    // The server program from the build, copied into a folder of its own beside its settings file.
    void startedServerProgramHandsOutTheDatabase() {
        const QString program = serverDir->filePath(QStringLiteral("VmAddressServer"));
        QVERIFY(QFile::copy(QStringLiteral(VM_SERVER_PROGRAM), program));
        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Its single-instance lock must not meet a server that runs on this machine already.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), serverDir->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), serverDir->filePath(QStringLiteral("config")));
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        server.start(program, {});
        QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
        const bool answering = serverAnswers(server);
        if (!answering) {
            server.kill();
            server.waitForFinished();
        }
        QVERIFY2(answering, "the server program did not answer on its port");
        QCOMPARE(fx->dump(QStringLiteral("select count(*) from AddressFieldCustom")), QStringLiteral("0"));

        client::TDM_Main dm;
        client::DM_Main = &dm;
        const bool connected = dm.ConnectDatabase(&m_owner);
        client::DM_Main = nullptr;
        server.kill();
        server.waitForFinished();

        QVERIFY(vm::Dialogs::shown().isEmpty());
        QCOMPARE(serverSetDialogs, 0);
        QVERIFY(connected);
        QVERIFY(dm.IsDatabaseConnected());
        QCOMPARE(QFileInfo(dm.ADOC_NSM->database().databaseName()).canonicalFilePath(),
                 QFileInfo(fx->databasePath()).canonicalFilePath());
        // The preparation ran on the server's database: the fixture sees the caption row and the report types.
        QCOMPARE(fx->dump(QStringLiteral("select count(*) from AddressFieldCustom")), QStringLiteral("1"));
        QCOMPARE(fx->dump(QStringLiteral("select count(*) from ReportType")), QStringLiteral("2"));
        QVERIFY(!dm.ADOQ_FieldCustom->isEmpty());
    }

    // A paused server answers "0"; the client says so and connects to nothing.
    void pausedServerRefuses() {
        server::TFm_Main server(serverDir->path());
        QCOMPARE(server.listenerPort(), serverPort);
        server.PauseService();
        vm::Dialogs::clearShown();

        client::TDM_Main dm;
        QVERIFY(!dm.ConnectDatabase(&m_owner));
        QVERIFY(!dm.IsDatabaseConnected());
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, vm::Dialogs::Kind::Information);
        QCOMPARE(shown.first().text, QStringLiteral("数据器端服务未开启，无法连接数据库！"));
        QCOMPARE(serverSetDialogs, 0);
        QCOMPARE(fx->dump(QStringLiteral("select count(*) from AddressFieldCustom")), QStringLiteral("0"));
        // The request went through the server's handling: it is in its log.
        QVERIFY(server.M_Log.text().contains(QStringLiteral("请求连接，已通过")));
    }
};

QTEST_MAIN(TestConnectionEndToEnd)
#include "TestConnectionEndToEnd.moc"
