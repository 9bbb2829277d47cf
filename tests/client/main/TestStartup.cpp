/*
 * Drives the whole client start-up through RunMainClient against a FakeConnServer and a fixture
 * database, then checks the globals, dialogs and files it leaves behind. Each test gets a fresh
 * AppFixture in init, whose VmAddress.ini points the client at ports picked for that test. The
 * client globals are reset there because RunMainClient reads and writes them, and they outlive
 * each test. Because RunMainClient blocks in its own event loop, a Driver polls the top-level
 * windows on a timer and answers the login, main and server settings windows as they appear.
 * Dialogs are scripted and Shell requests recorded, so the tests can read what would have been
 * shown or opened. A few tests build TFm_Main, TFM_Splash or TFm_ServerSet directly to check one
 * window on its own.
 */
#include "tests/support/FakeConnServer.h"
#include "tests/support/Screenshot.h"

#include "client/core/Splash.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/core/U_Login.h"
#include "client/core/U_ServerSet.h"
#include "client/main/MainEntry.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/os/Shell.h"
#include "platform/os/SingleInstance.h"
#include "platform/settings/IniFile.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Tray.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FixedClock.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <set>

using namespace client;

namespace {

// The title the program carries before any ProgramName setting is read. init puts it back into
// ProductTitle before each test, and the second-copy message must use it rather than the name in
// the ini.
const QString BuiltInTitle = QStringLiteral("Velmora通讯录SQL网络版");

// Looks at the top-level windows while the client runs and acts on the first visible one of each kind.
class Driver : public QObject {
public:
    // Called once for each new visible login window, from a timer tick inside the client's event
    // loop. The test clicks a button here, which is what lets RunMainClient go on.
    std::function<void(TFm_Login*)> onLogin;
    std::function<void(TFm_Main*)> onMain;
    // Counts of windows handed to the callbacks; m_seen makes each window count once.
    int logins = 0;
    int mains = 0;
    // The server settings dialog opens when no connection string came back; closed at once, so that a lost answer
    // fails its test instead of leaving a modal dialog nobody answers.
    int serverSets = 0;

    // The timer starts at construction, so a Driver must exist before run(). Its 20 ms ticks are
    // delivered by whatever event loop RunMainClient or a modal dialog is running at the time.
    Driver() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                // insert(...).second is true only for a widget not seen before, so a window that
                // stays visible over many ticks is acted on once. The type test comes first, so
                // other windows are never recorded.
                if (auto* set = qobject_cast<TFm_ServerSet*>(w); set && m_seen.insert(w).second) {
                    ++serverSets;
                    // Rejecting the dialog ends that path of the start-up at once; a test
                    // expecting a connection then fails on its counts instead of hanging.
                    set->reject();
                } else if (auto* login = qobject_cast<TFm_Login*>(w); login && m_seen.insert(w).second) {
                    ++logins;
                    if (onLogin)
                        onLogin(login);
                } else if (auto* main = qobject_cast<TFm_Main*>(w);
                           main && QThread::currentThread()->loopLevel() > 0 && m_seen.insert(w).second) {
                    // Only once the program's event loop runs: the first showing reads database parameters, which
                    // lets events through while the window is still being shown.
                    ++mains;
                    if (onMain)
                        onMain(main);
                }
            }
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
    // Identities of windows already handled; entries are never removed during a test.
    std::set<QWidget*> m_seen;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    // Every dialog stands on a parent window.
    QWidget m_owner;

private:
    // Created in init and deleted in cleanup, so every test function starts with its own
    // application folder and database.
    vm::test::AppFixture* fx = nullptr;
    // Lock folder shared by all tests and passed to every run, so secondCopyShowsTheBuiltInTitle
    // can hold the same lock the client tries to take.
    QTemporaryDir locks;
    // Keeps the file named by VM_USERSTORE_FILE for the whole run, so nothing the client stores
    // there lands outside the temporary folder.
    QTemporaryDir storeDir;
    quint16 serverPort = 0;
    quint16 clientPort = 0;

    // Writes into the fixture's VmAddress.ini, which the client reads at start-up, so settings
    // only take effect when written before run().
    void writeIni(const QString& section, const QString& key, const QString& value) {
        vm::IniFile(fx->appPath() + QStringLiteral("VmAddress.ini")).writeString(section, key, value);
    }
    // Runs the client as the program's entry point does, with the fixture folder as application
    // path and the shared lock folder. The tests expect 0 after a normal end and 1 after an error
    // box.
    int run() { return RunMainClient({fx->appPath(), locks.path()}); }

private Q_SLOTS:
    void initTestCase() {
        // Set once for the whole run: every message box is recorded and answered from a queue, and
        // shell requests are recorded rather than carried out.
        vm::Dialogs::setScripted(true);
        vm::Shell::setRecording(true);
        qputenv("VM_USERSTORE_FILE", storeDir.filePath(QStringLiteral("store.ini")).toLocal8Bit());
    }
    void init() {
        fx = new vm::test::AppFixture;
        QVERIFY2(fx->isValid(), qPrintable(fx->error()));
        // Two separate free ports; both are written to the ini and given to the fake server, so
        // the client and the server agree on them.
        serverPort = FakeConnServer::freePort();
        clientPort = FakeConnServer::freePort();
        writeIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        writeIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(serverPort));
        writeIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(clientPort));
        // These globals survive from one test to the next, so each test starts signed out, not yet
        // shown and under the built-in title.
        LoggedIn = false;
        MainShown = false;
        FirstRun = false;
        CurLoginName.clear();
        CurUserType = 1;
        CurEditRight = 0;
        ProductTitle = BuiltInTitle;
        // Each test then counts only the boxes its own run showed.
        vm::Dialogs::clearShown();
    }
    void cleanup() {
        delete fx;
        fx = nullptr;
    }

    // The whole start-up against a fake server and a fresh database, up to the signed-in main window.
    void signsInAndRuns() {
        // With ProgramName set, the caption and the tray hint must both show it instead of the
        // built-in title.
        writeIni(QStringLiteral("System"), QStringLiteral("ProgramName"), QStringLiteral("本公司通讯录"));
        // The connection string goes out GBK-encoded, as the client reads the server's reply.
        FakeConnServer server(serverPort, clientPort, {true, vm::toGbk(fx->connectionString()), true, {}});
        // A fixed clock makes the status bar's login time known in advance, so it can be compared
        // exactly.
        const vm::test::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 6)));
        Driver driver;
        QString caption;
        QString loginTime;
        QString trayHint;
        bool trayOn = false;
        bool sexOpen = false;
        // Checks that the last user name is offered, then clicks BitBtn1 to sign in.
        driver.onLogin = [](TFm_Login* login) {
            shoot(login, QStringLiteral("login"));
            QCOMPARE(login->Edt_User->currentText(), QStringLiteral("Admin"));
            login->BitBtn1->click();
        };
        // Values are copied while the window is open because closing it frees the main window; the
        // test later checks that Fm_Main and DM_Main are null.
        driver.onMain = [&](TFm_Main* main) {
            caption = main->windowTitle();
            loginTime = main->StatusBar1Panel0->text();
            trayHint = main->TrayIcon->hint();
            trayOn = main->TrayIcon->isActive();
            sexOpen = main->ADOQ_SexDic->isActive();
            shoot(main, QStringLiteral("main"));
            main->close();
        };
        // run() returns only after the main window closed and the client's event loop ended.
        QCOMPARE(run(), 0);
        QCOMPARE(driver.logins, 1);
        QCOMPARE(driver.mains, 1);
        QVERIFY(LoggedIn);
        QCOMPARE(CurLoginName, QStringLiteral("Admin"));
        QCOMPARE(CurEditRight, 1);
        QVERIFY(MainShown);
        QCOMPARE(caption, QStringLiteral("本公司通讯录"));
        QCOMPARE(trayHint, QStringLiteral("本公司通讯录"));
        QVERIFY(trayOn);
        QVERIFY(sexOpen);
        QCOMPARE(loginTime, QStringLiteral("登录时间：2026-03-04 09:05:06"));
        // A clean sign-in shows no message box at all.
        QVERIFY(vm::Dialogs::shown().isEmpty());
        QVERIFY(QFileInfo(fx->appPath() + QStringLiteral("Cfg")).isDir());
        QVERIFY(QFileInfo(fx->appPath() + QStringLiteral("Update.exe")).isExecutable());
        QCOMPARE(ReadRegString(QStringLiteral("LoginName")), QStringLiteral("Admin"));
        QCOMPARE(Fm_Main, nullptr);
        QCOMPARE(DM_Main, nullptr);
    }

    // BitBtn2 on the login window ends the program with code 0, and no main window is ever shown.
    void cancelledSignInEndsTheProgram() {
        FakeConnServer server(serverPort, clientPort, {true, vm::toGbk(fx->connectionString()), false, {}});
        Driver driver;
        driver.onLogin = [](TFm_Login* login) { login->BitBtn2->click(); };
        QCOMPARE(run(), 0);
        QCOMPARE(driver.logins, 1);
        QCOMPARE(driver.mains, 0);
        QVERIFY(!LoggedIn);
        QVERIFY(!MainShown);
    }

    // With PassLogin set to '0' and one valid user row, the client signs in as that user without
    // showing the login window.
    void passLoginZeroSignsInWithoutTheDialog() {
        QVERIFY(fx->exec(QStringLiteral("insert into SysParam (ParamName, ParamValue) values ('PassLogin', '0');"
                                        "insert into UserInfo (UserName, LoginName, IsValid, UserType, EditRight) "
                                        "values ('甲', 'first', 1, 1, 0)")));
        FakeConnServer server(serverPort, clientPort, {true, vm::toGbk(fx->connectionString()), false, {}});
        Driver driver;
        driver.onMain = [](TFm_Main* main) { main->close(); };
        QCOMPARE(run(), 0);
        QCOMPARE(driver.serverSets, 0);
        QCOMPARE(driver.logins, 0);
        QCOMPARE(driver.mains, 1);
        QCOMPARE(CurLoginName, QStringLiteral("first"));
        QCOMPARE(CurEditRight, 1);
    }

    // No connection: no sign-in; the window ends the program when it is first shown.
    void pausedServerEndsAtTheFirstShowing() {
        // A reply of "0" instead of a connection string; the client signs no one in, and the main
        // window shows the single message and ends the program.
        FakeConnServer server(serverPort, clientPort, {true, QByteArray("0"), false, {}});
        Driver driver;
        QCOMPARE(run(), 0);
        QCOMPARE(driver.logins, 0);
        QVERIFY(!LoggedIn);
        QVERIFY(MainShown);
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().text, QStringLiteral("数据器端服务未开启，无法连接数据库！"));
    }

    void secondCopyShowsTheBuiltInTitle() {
        writeIni(QStringLiteral("System"), QStringLiteral("ProgramName"), QStringLiteral("本公司通讯录"));
        // This process holds the lock itself, so the message names this process's id as the
        // holder.
        vm::SingleInstance first(QStringLiteral("VmAddressClient"), locks.path());
        QVERIFY(first.acquire());
        Driver driver;
        QCOMPARE(run(), 0);
        QCOMPARE(driver.logins + driver.mains, 0);
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Information);
        // The lock file and the copy that holds it are named, so a user can find a copy that hangs.
        QCOMPARE(vm::Dialogs::shown().first().text,
                 BuiltInTitle + QStringLiteral("已在本机运行。\n锁文件“%1”由进程 %2 持有。")
                                    .arg(locks.filePath(QStringLiteral("VmAddressClient.lock")))
                                    .arg(QCoreApplication::applicationPid()));
        // No Cfg folder means the client stopped before the main window was built; the TFm_Main
        // constructor creates that folder, as firstRunAndWindowState shows.
        QVERIFY(!QFileInfo::exists(fx->appPath() + QStringLiteral("Cfg")));
    }

    void startupSettingThatDoesNotConvert() {
        // "blue" is not a number, so reading SkinIndex fails; the error box appears and run()
        // returns 1 before any window opens.
        writeIni(QStringLiteral("System"), QStringLiteral("SkinIndex"), QStringLiteral("blue"));
        Driver driver;
        QCOMPARE(run(), 1);
        QCOMPARE(driver.logins + driver.mains, 0);
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
    }

    // A database error during the sign-in ends the program with the error box.
    void signInDatabaseErrorEndsTheProgram() {
        // Without UserInfo, the sign-in query fails before the login window opens.
        QVERIFY(fx->exec(QStringLiteral("drop table UserInfo")));
        FakeConnServer server(serverPort, clientPort, {true, vm::toGbk(fx->connectionString()), false, {}});
        Driver driver;
        QCOMPARE(run(), 1);
        QCOMPARE(driver.logins + driver.mains, 0);
        QVERIFY(!LoggedIn);
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
    }

    // Rows: no ini at all, an ini without MaxStart, and MaxStart set to "0". Only the last one
    // starts unmaximised.
    void firstRunAndWindowState_data() {
        QTest::addColumn<bool>("iniExists");
        QTest::addColumn<QString>("maxStart");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("first start") << false << QString() << true;
        QTest::newRow("later start") << true << QString() << true;
        QTest::newRow("MaxStart off") << true << QStringLiteral("0") << false;
    }
    // Builds TFm_Main directly, with no event loop, to check what its constructor alone sets.
    void firstRunAndWindowState() {
        QFETCH(bool, iniExists);
        QFETCH(QString, maxStart);
        QFETCH(bool, maximised);
        // Its own folder rather than the fixture's, so the first row really starts without an ini.
        QTemporaryDir folder;
        const QString appPath = folder.path() + QLatin1Char('/');
        if (iniExists)
            vm::IniFile(appPath + QStringLiteral("VmAddress.ini"))
                .writeString(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("1"));
        if (!maxStart.isEmpty())
            vm::IniFile(appPath + QStringLiteral("VmAddress.ini"))
                .writeString(QStringLiteral("System"), QStringLiteral("MaxStart"), maxStart);
        TFm_Main main(appPath);
        QCOMPARE(AppPath, appPath);
        QCOMPARE(IniPath, appPath + QStringLiteral("VmAddress.ini"));
        QCOMPARE(CfgPath, appPath + QStringLiteral("Cfg/"));
        QCOMPARE(FirstRun, !iniExists);
        // The constructor does not create the ini itself: the file still exists only when the row
        // wrote it.
        QCOMPARE(QFileInfo::exists(IniPath), iniExists);
        QVERIFY(QFileInfo(CfgPath).isDir());
        QCOMPARE(main.windowState().testFlag(Qt::WindowMaximized), maximised);
        QVERIFY(!MainShown);
    }

    // kind -1 means no box is expected; an empty box text skips the text check.
    void exitQuestion_data() {
        QTest::addColumn<QString>("exitTip");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        const int information = int(vm::Dialogs::Kind::Information);
        const QString question = QStringLiteral("您确认退出当前系统吗");
        QTest::newRow("no question") << "0" << int(QMessageBox::NoButton) << true << -1 << QString();
        QTest::newRow("asked, yes") << "1" << int(QMessageBox::Yes) << true << information << question;
        QTest::newRow("asked, no") << "1" << int(QMessageBox::No) << false << information << question;
        // the conversion error reaches the error box and the window stays
        QTest::newRow("not a number") << "abc" << int(QMessageBox::NoButton) << false << int(vm::Dialogs::Kind::Error)
                                      << QString();
    }
    // Builds the window directly and closes it; QWidget::close returns whether the window really
    // closed.
    void exitQuestion() {
        QFETCH(QString, exitTip);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, kind);
        QFETCH(QString, box);
        writeIni(QStringLiteral("System"), QStringLiteral("ExitTip"), exitTip);
        TFm_Main main(fx->appPath());
        // Queues the answer the scripted question box returns, only for rows that ask.
        if (answer != int(QMessageBox::NoButton))
            vm::Dialogs::pushAnswer(QMessageBox::StandardButton(answer));
        QCOMPARE(main.close(), closes);
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), kind < 0 ? 0 : 1);
        if (kind >= 0) {
            QCOMPARE(int(shown.first().kind), kind);
            if (!box.isEmpty())
                QCOMPARE(shown.first().text, box);
        }
        // Clears the record so the next data row starts from an empty list.
        vm::Dialogs::clearShown();
    }

    // The version label wraps GetShortVersionText in the V prefix and suffix. A click on the web
    // label must give exactly one shell request for TFM_Splash::WebAddress.
    void splash() {
        TFM_Splash splash;
        QCOMPARE(splash.size(), QSize(576, 411));
        QCOMPARE(splash.Lbl_Version->text(), QStringLiteral("V") + GetShortVersionText() + QStringLiteral("版"));
        QVERIFY(splash.Lbl_Version->text().startsWith(QStringLiteral("V1.")));
        shoot(&splash, QStringLiteral("splash"));
        // Only the click's own request is then counted.
        vm::Shell::clearRequests();
        QTest::mouseClick(splash.Lbl_Web, Qt::LeftButton);
        QCOMPARE(vm::Shell::requests().size(), 1);
        QCOMPARE(vm::Shell::requests().first().target, TFM_Splash::WebAddress);
    }

    void serverSetPicture() {
        // The dialog reads the port from the ini through these globals, which otherwise still hold
        // whatever an earlier test left in them.
        AppPath = fx->appPath();
        IniPath = AppPath + QStringLiteral("VmAddress.ini");
        TFm_ServerSet dialog(&m_owner);
        shoot(&dialog, QStringLiteral("serverset"));
        QCOMPARE(dialog.EdtServerPort->text(), QString::number(serverPort));
    }
};

// The program's own application object: failures that reach the event loop end in its error box.
int main(int argc, char* argv[]) {
    // Made before the test object, since TestStartup holds a QWidget, and no widget may exist
    // before the application object.
    vm::Application app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestStartup.moc"
