/*
 * Checks how TDM_Main::ConnectDatabase finds its database over UDP against a FakeConnServer on the
 * loopback address. Each test writes the server address and both ports into the ini file under the
 * fixture's app path. It then lets the fake server answer the "GetConn" request with a bare GBK
 * connection string, a TConnPacket record, both, or nothing. Afterwards it checks the return
 * value, the connection state, the request datagram, the scripted message boxes, and how often the
 * server-address dialog opened. ServerSetCloser runs alongside each attempt and rejects that
 * dialog, so a failed attempt returns instead of waiting for a user.
 */
#include "tests/support/FakeConnServer.h"

#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/core/U_ServerSet.h"
#include "platform/os/NetworkFileSystem.h"
#include "platform/settings/IniFile.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"
#include "shared/TConnPacket.h"
#include "tests/support/AppFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace client;

namespace {

// Expected text of the information box when the server answers "0" in either form; compared by
// value, so it must match the client's text exactly.
const QString NotStarted = QStringLiteral("数据器端服务未开启，无法连接数据库！");
// Expected text of the information box whenever no usable connection string arrives, and the only
// text badSettings and listenerPortInUse accept.
const QString CannotConnect = QStringLiteral("数据库无法连接!");

// Builds the record form of an answer: a TConnPacket with the loopback address as ClientIP and the
// given payload, serialised by toBytes.
QByteArray record(const QString& payload) {
    TConnPacket packet;
    packet.ClientIP = QStringLiteral("127.0.0.1");
    packet.Payload = payload;
    return packet.toBytes();
}

// Closes every server-address dialog that opens and counts them.
class ServerSetCloser : public QObject {
public:
    // The timer fires every 20 ms while an event loop runs, for example inside a modal dialog's
    // exec. Each visible TFm_ServerSet is counted and rejected, so ConnectDatabase can go on and
    // return.
    ServerSetCloser() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<TFm_ServerSet*>(w); dialog && dialog->isVisible()) {
                    ++count;
                    dialog->reject();
                }
            }
        });
        m_timer.start(20);
    }
    // Number of server-address dialogs rejected so far; tests compare it with how often a failure
    // should have opened the dialog.
    int count = 0;

private:
    // Owned by the closer, so polling stops when the closer leaves scope at the end of the test.
    QTimer m_timer;
};

} // namespace

class TestConnectDatabase : public QObject {
    Q_OBJECT
    // Every dialog stands on a parent window.
    QWidget m_owner;

private:
    // Owned raw pointer: created anew in init and deleted in cleanup, so every test starts from a
    // fresh app directory and database.
    vm::test::AppFixture* fx = nullptr;
    // Fresh free UDP ports are taken per test, so one test's leftover sockets cannot collide with
    // the next.
    quint16 serverPort = 0;
    quint16 clientPort = 0;

    // Writes all three settings as text, so tests can store non-numeric, empty or oversized values
    // that the client must reject.
    void writeSettings(const QString& serverIP, const QString& serverPortText, const QString& clientPortText) {
        vm::IniFile ini(IniPath);
        ini.writeString(QStringLiteral("System"), QStringLiteral("ServerIP"), serverIP);
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Server"), serverPortText);
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Client"), clientPortText);
    }

private Q_SLOTS:
    // Scripted dialogs are recorded for vm::Dialogs::shown() instead of blocking on a message box.
    void initTestCase() { vm::Dialogs::setScripted(true); }

    void init() {
        fx = new vm::test::AppFixture;
        QVERIFY2(fx->isValid(), qPrintable(fx->error()));
        // AppPath and IniPath are globals the client reads; pointing them at the fixture keeps
        // settings out of any real installation.
        AppPath = fx->appPath();
        IniPath = AppPath + QStringLiteral("VmAddress.ini");
        serverPort = FakeConnServer::freePort();
        clientPort = FakeConnServer::freePort();
        writeSettings(QStringLiteral("127.0.0.1"), QString::number(serverPort), QString::number(clientPort));
        // Forgets the boxes recorded by the previous test, so shown() holds only this test's
        // messages.
        vm::Dialogs::clearShown();
    }
    // Deletes the fixture and nulls the pointer, so a later init cannot see a stale fixture.
    void cleanup() {
        delete fx;
        fx = nullptr;
    }

    // The fixture does not exist yet when the data function runs, so rows needing its connection
    // string carry placeholders that answers() replaces. "dialogs" is how many server-address
    // dialogs the closer should reject.
    void answers_data() {
        QTest::addColumn<bool>("sendBare");
        QTest::addColumn<QByteArray>("bare");
        QTest::addColumn<bool>("sendRecord");
        QTest::addColumn<QByteArray>("recordBytes");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("dialogs");

        // Placeholders filled in per row: "%str" the fixture's connection string, "%rec" a record carrying it,
        // "%rec400" the record followed by 43 more bytes, "%rec50" its first 50 bytes.
        QTest::newRow("bare answer alone")
            << true << QByteArray("%str") << false << QByteArray() << true << QString() << 0;
        // Either answer form alone is enough to connect, and success shows no box at all.
        QTest::newRow("record answer alone")
            << false << QByteArray() << true << QByteArray("%rec") << true << QString() << 0;
        QTest::newRow("both answers") << true << QByteArray("%str") << true << QByteArray("%rec") << true << QString()
                                      << 0;
        // A payload of "0" means the server's service is paused. The result is NotStarted and no
        // server-address dialog, unlike other failures.
        QTest::newRow("paused server") << true << QByteArray("0") << true << record(QStringLiteral("0")) << false
                                       << NotStarted << 0;
        QTest::newRow("paused server, record alone")
            << false << QByteArray() << true << record(QStringLiteral("0")) << false << NotStarted << 0;
        // With no answer, the attempt fails with CannotConnect and opens the server-address dialog
        // once.
        QTest::newRow("no answer") << false << QByteArray() << false << QByteArray() << false << CannotConnect << 1;
        // The row name assumes a 357-byte record (400 − 43). Bytes after the record are ignored
        // and the record inside is still used.
        QTest::newRow("400-byte record, tail ignored")
            << false << QByteArray() << true << QByteArray("%rec400") << true << QString() << 0;
        // A datagram cut to 50 bytes is too short to hold a record, so it counts as no usable
        // answer.
        QTest::newRow("50-byte datagram")
            << false << QByteArray() << true << QByteArray("%rec50") << false << CannotConnect << 1;
        // An empty bare string and a record with an empty payload are both treated as no
        // connection string.
        QTest::newRow("empty answers") << true << QByteArray() << true << record(QString()) << false << CannotConnect
                                       << 1;
        // "Data Source" lacks its "=value", so the string cannot be parsed and the connection
        // fails.
        QTest::newRow("malformed string") << true << QByteArray("Provider=SQLite;Data Source") << false << QByteArray()
                                          << false << CannotConnect << 1;
        // Parsing succeeds but no driver matches the provider name, so opening fails.
        QTest::newRow("unknown provider") << true << QByteArray("Provider=Nothing.1;Data Source=x") << false
                                          << QByteArray() << false << CannotConnect << 1;
        // A well-formed SQLite string whose file does not exist must still fail to connect rather
        // than count as connected.
        QTest::newRow("missing database file")
            << true << QByteArray("Provider=SQLite;Data Source=/nonexistent/VmAddress.db") << false << QByteArray()
            << false << CannotConnect << 1;
    }
    // Runs one answers_data row against a real TDM_Main and checks the result, the request sent
    // and the dialogs shown.
    void answers() {
        QFETCH(bool, sendBare);
        QFETCH(QByteArray, bare);
        QFETCH(bool, sendRecord);
        QFETCH(QByteArray, recordBytes);
        QFETCH(bool, connected);
        QFETCH(QString, message);
        QFETCH(int, dialogs);

        // The bare form is the GBK-encoded connection string. The record form wraps the same
        // string in a TConnPacket.
        const QByteArray full = record(fx->connectionString());
        if (bare == "%str")
            bare = vm::toGbk(fx->connectionString());
        if (recordBytes == "%rec")
            recordBytes = full;
        else if (recordBytes == "%rec400")
            recordBytes = full + QByteArray(43, '\xff');
        else if (recordBytes == "%rec50")
            recordBytes = full.left(50);

        // DM_Main points at this stack object only for the test and is reset to null at the end so
        // it never outlives dm.
        TDM_Main dm;
        DM_Main = &dm;
        // The fake server listens on serverPort and answers to clientPort with the forms this row
        // enables.
        FakeConnServer server(serverPort, clientPort, {sendBare, bare, sendRecord, recordBytes});
        // Created before ConnectDatabase so its timer is already running when a failure opens the
        // server-address dialog.
        ServerSetCloser closer;
        // The box says the database cannot be connected; the log says why.
        if (message == CannotConnect)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^database not connected: .+"));
        QCOMPARE(dm.ConnectDatabase(&m_owner), connected);
        QCOMPARE(dm.IsDatabaseConnected(), connected);

        // The server keeps the datagram it received. It must be exactly one packet long, ask for
        // "GetConn", and carry this machine's IPv4 address as ClientIP.
        const QByteArray request = server.request();
        QCOMPARE(request.size(), TConnPacket::Size);
        QCOMPARE(TConnPacket::fromDatagram(request).Payload, QStringLiteral("GetConn"));
        QString ownAddress;
        GetLocalIPv4(ownAddress);
        QCOMPARE(TConnPacket::fromDatagram(request).ClientIP, ownAddress);

        // On success no box may appear. On failure exactly one information box with the expected
        // text.
        const auto shown = vm::Dialogs::shown();
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().kind, vm::Dialogs::Kind::Information);
            QCOMPARE(shown.first().text, message);
        }
        QCOMPARE(closer.count, dialogs);
        DM_Main = nullptr;
    }

    // Settings that stop the attempt; "%s" and "%c" stand for the free server and client ports.
    void badSettings_data() {
        // Placeholders are used because the free ports are only known after init has run.
        QTest::addColumn<QString>("serverIP");
        QTest::addColumn<QString>("serverPortText");
        QTest::addColumn<QString>("clientPortText");
        QTest::newRow("client port not a number") << "127.0.0.1"
                                                  << "%s"
                                                  << "abc";
        QTest::newRow("client port empty") << "127.0.0.1"
                                           << "%s"
                                           << "";
        QTest::newRow("client port too large") << "127.0.0.1"
                                               << "%s"
                                               << "70000";
        QTest::newRow("server port not a number") << "127.0.0.1"
                                                  << "59x"
                                                  << "%c";
        QTest::newRow("server port empty") << "127.0.0.1"
                                           << ""
                                           << "%c";
        // An empty server address must stop the attempt before any request is sent.
        QTest::newRow("no server address") << ""
                                           << "%s"
                                           << "%c";
        // The ".invalid" top-level domain is reserved and never resolves, so name lookup always
        // fails here.
        QTest::newRow("server name that does not resolve") << "no-such-host.invalid"
                                                           << "%s"
                                                           << "%c";
    }
    // No fake server is started, so every row must fail on its settings alone, with one
    // CannotConnect box and one server-address dialog.
    void badSettings() {
        QFETCH(QString, serverIP);
        QFETCH(QString, serverPortText);
        QFETCH(QString, clientPortText);
        // QString::replace edits the fetched copies in place and returns them, so the port numbers
        // reach writeSettings.
        writeSettings(serverIP, serverPortText.replace(QStringLiteral("%s"), QString::number(serverPort)),
                      clientPortText.replace(QStringLiteral("%c"), QString::number(clientPort)));
        TDM_Main dm;
        ServerSetCloser closer;
        QVERIFY(!dm.ConnectDatabase(&m_owner));
        QVERIFY(!dm.IsDatabaseConnected());
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().text, CannotConnect);
        QCOMPARE(closer.count, 1);
    }

    // Another socket holds the client port on AnyIPv4 first, so the data module cannot bind its
    // listener and the attempt fails like any other.
    void listenerPortInUse() {
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, clientPort));
        TDM_Main dm;
        ServerSetCloser closer;
        QVERIFY(!dm.ConnectDatabase(&m_owner));
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().text, CannotConnect);
        QCOMPARE(closer.count, 1);
    }

    // Once bound, the listener keeps its port: a later attempt with another port setting still hears it.
    void listenerKeepsItsPort() {
        // One data module serves both attempts, so its listener survives from the first to the
        // second.
        TDM_Main dm;
        {
            // The inner scope destroys the first server, so the second can bind the same ports.
            FakeConnServer server(serverPort, clientPort, {true, vm::toGbk(fx->connectionString()), false, {}});
            QVERIFY(dm.ConnectDatabase(&m_owner));
        }
        // The client port setting now reads "1". The second server still answers to clientPort, so
        // success shows the bound listener was reused.
        writeSettings(QStringLiteral("127.0.0.1"), QString::number(serverPort), QStringLiteral("1"));
        FakeConnServer server(serverPort, clientPort, {false, {}, true, record(fx->connectionString())});
        QVERIFY(dm.ConnectDatabase(&m_owner));
        // The listener stays on the originally configured port and on every IPv4 address.
        QCOMPARE(dm.IdUDPServer1->localPort(), clientPort);
        QCOMPARE(dm.IdUDPServer1->localAddress(), QHostAddress(QHostAddress::AnyIPv4));
    }

    // A SQLite file on a network share is logged once, however often the client connects; a local one never.
    void networkFileIsLoggedOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("logged");
        QTest::newRow("local") << "" << 0;
        QTest::newRow("nfs") << "nfs" << 1;
        QTest::newRow("sshfs") << "fuse.sshfs" << 1;
    }
    // Stubs the file-system probe and connects twice. The row's kind decides whether the warning
    // must appear exactly once or never.
    void networkFileIsLoggedOnce() {
        QFETCH(QString, kind);
        QFETCH(int, logged);
        // Statics let the capture-free lambda record the path it was asked about and return this
        // row's kind.
        static QString probed;
        static QString answer;
        answer = kind;
        vm::setNetworkFileSystemProbe([](const QString& path) {
            probed = path;
            return answer;
        });
        // Restores the real probe on every exit from the test, including an early return from a
        // failed check.
        struct Reset {
            ~Reset() { vm::setNetworkFileSystemProbe(nullptr); }
        } reset;
        // The kind is escaped because "fuse.sshfs" contains a regular-expression dot.
        const QRegularExpression warning(QStringLiteral("^the SQLite database .* lies on a network file system \\(") +
                                         QRegularExpression::escape(kind) + QStringLiteral("\\).*use SQL Server"));
        // ignoreMessage absorbs a single matching warning. failOnWarning then fails on any further
        // one, so a second log in the loop fails the test.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, warning);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("network file system")));
        TDM_Main dm;
        for (int attempt = 0; attempt < 2; ++attempt) {
            FakeConnServer server(serverPort, clientPort, {true, vm::toGbk(fx->connectionString()), false, {}});
            QVERIFY(dm.ConnectDatabase(&m_owner));
        }
        // The probe must see the DataPath global, and that path must name the fixture's database
        // file.
        QCOMPARE(probed, DataPath);
        QCOMPARE(QFileInfo(probed), QFileInfo(fx->databasePath()));
    }

    // Stray datagrams of any size on the listener between attempts are read without harm.
    void strayDatagramsOnTheListener() {
        TDM_Main dm;
        {
            FakeConnServer server(serverPort, clientPort, {true, vm::toGbk(fx->connectionString()), false, {}});
            QVERIFY(dm.ConnectDatabase(&m_owner));
        }
        QUdpSocket sender;
        // Sizes sit around the boundaries the client may test on, from empty up to far more than
        // one packet.
        for (int size : {0, 1, 50, 101, 102, 356, 357, 400, 9000})
            sender.writeDatagram(QByteArray(size, '\xc8'), QHostAddress::LocalHost, clientPort);
        // The wait lets the event loop deliver the datagrams and the listener read them all.
        QTest::qWait(200);
        QVERIFY(!dm.IdUDPServer1->hasPendingDatagrams());
        QVERIFY(dm.IsDatabaseConnected());
    }

    // The dialog shows the three settings and writes them back unchecked on OK, nothing on cancel.
    void serverSetDialog() {
        // Known values to compare against what the dialog shows when it opens.
        writeSettings(QStringLiteral("10.1.2.3"), QStringLiteral("6001"), QStringLiteral("6002"));
        {
            TFm_ServerSet dialog(&m_owner);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("服务器设置"));
            QCOMPARE(dialog.Edt_Server->text(), QStringLiteral("10.1.2.3"));
            QCOMPARE(dialog.EdtServerPort->text(), QStringLiteral("6001"));
            QCOMPARE(dialog.EdtClientPort->text(), QStringLiteral("6002"));
            dialog.Edt_Server->setText(QStringLiteral("server-a"));
            dialog.EdtServerPort->clear();
            // Typed text passes through the edit's key handling. Only digits survive, so "7a0-0.1"
            // becomes "7001".
            QTest::keyClicks(dialog.EdtServerPort, QStringLiteral("7a0-0.1"));
            dialog.EdtClientPort->clear();
            // Cancel must write nothing: the ini still holds the address set above.
            dialog.Btn_Cancel->click();
        }
        // Read after the dialog is destroyed, so only what was written to the file counts.
        vm::IniFile ini(IniPath);
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("ServerIP"), QString()),
                 QStringLiteral("10.1.2.3"));
        {
            TFm_ServerSet dialog(&m_owner);
            dialog.Edt_Server->setText(QStringLiteral("server-a"));
            dialog.EdtServerPort->clear();
            QTest::keyClicks(dialog.EdtServerPort, QStringLiteral("7a0-0.1"));
            dialog.EdtClientPort->clear();
            // OK writes all three fields without checking them, including the empty client port.
            dialog.Btn_Ok->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("ServerIP"), QString()),
                 QStringLiteral("server-a"));
        QCOMPARE(ini.readString(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString()),
                 QStringLiteral("7001"));
        // The default "x" separates a stored empty value from a missing key.
        QCOMPARE(ini.readString(QStringLiteral("ServicePort"), QStringLiteral("Client"), QStringLiteral("x")),
                 QString());
    }
};

// QTEST_MAIN creates the QApplication that the dialogs and widgets need.
QTEST_MAIN(TestConnectDatabase)
#include "TestConnectDatabase.moc"
