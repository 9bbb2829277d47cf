/*
 * Tests the server's main window as started by ServerFixture. It covers the start, pause and stop
 * controls and the status text they set, the menu layouts and window texts, and the help and
 * support actions recorded through vm::Shell. It also covers the first-show actions with and
 * without a notification area, the auto-start setting and entry, and the exit question. Dialogs
 * are scripted: a confirmation takes its answer from vm::Dialogs::pushAnswer, and each shown box
 * is recorded instead of waiting. The helpers below turn a step string into menu and button
 * actions, and turn button and menu state into short strings that data rows can compare.
 */
#include "ServerFixture.h"

#include "platform/os/Autostart.h"
#include "platform/os/LocalAddress.h"
#include "platform/os/Shell.h"
#include "platform/ui/Tray.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>

using servertest::ServerFixture;

namespace {

// "S": start, "P": pause, "T": stop; upper case through the menu, lower case through the button.
void apply(server::TFm_Main& fm, const QString& steps) {
    // Characters other than the six listed are skipped, since the switch has no default.
    for (QChar step : steps) {
        switch (step.unicode()) {
        case 'S':
            fm.N4->trigger();
            break;
        case 'P':
            fm.N5->trigger();
            break;
        case 'T':
            fm.N6->trigger();
            break;
        case 's':
            fm.SBStart->click();
            break;
        case 'p':
            fm.SBPause->click();
            break;
        case 't':
            fm.SBStop->click();
            break;
        }
    }
}

// Which of start, pause, stop are enabled, and which is down: e.g. "110/S".
QString buttons(server::TFm_Main& fm) {
    // The enabled flags come in start, pause, stop order, and the checked button is looked up in
    // the same order. So "101/T" means pause is disabled and stop is down, and "-" means no button
    // is checked.
    QString enabled;
    for (QToolButton* b : {fm.SBStart, fm.SBPause, fm.SBStop})
        enabled += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    const QChar down = fm.SBStart->isChecked()   ? QLatin1Char('S')
                       : fm.SBPause->isChecked() ? QLatin1Char('P')
                       : fm.SBStop->isChecked()  ? QLatin1Char('T')
                                                 : QLatin1Char('-');
    return enabled + QLatin1Char('/') + down;
}

// A menu's items in order: "name=text", "name=text(off)" when disabled, "-" for a separator.
QStringList items(const QMenu* menu) {
    QStringList list;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            list << QStringLiteral("-");
        else
            list << action->objectName() + QLatin1Char('=') + action->text() +
                        (action->isEnabled() ? QString() : QStringLiteral("(off)"));
    }
    return list;
}

} // namespace

class TestServerWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Scripted dialogs record each box and answer it from the queue instead of waiting for a user.
    void init() { vm::Dialogs::setScripted(true); }
    // Resets the tray override after every test, so a test that forced a notification area and
    // then failed before its own reset does not change later tests.
    void cleanup() { vm::Tray::setAvailableOverride(std::nullopt); }

    // As the rows pair them with the status texts, state 1 is started, 2 is paused and 3 is
    // stopped. Each row starts from a fresh window in state 1.
    void serviceStates_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("at start") << "" << 1 << "服务已启动"
                                  << "111/S";
        QTest::newRow("pause button") << "p" << 2 << "服务已暂停"
                                      << "111/P";
        QTest::newRow("stop button") << "t" << 3 << "服务已停止"
                                     << "101/T";
        QTest::newRow("stop then start button") << "ts" << 1 << "服务已启动"
                                                << "111/S";
        // after a stop the pause button stays disabled; the menu still pauses
        QTest::newRow("stop then pause menu") << "TP" << 2 << "服务已暂停"
                                              << "101/P";
        QTest::newRow("pause then continue menu") << "PS" << 1 << "服务已启动"
                                                  << "111/S";
        QTest::newRow("pause then stop menu") << "PT" << 3 << "服务已停止"
                                              << "101/T";
        // Qt's click() does nothing on a disabled button, so after a stop the pause button leaves
        // the state at 3.
        QTest::newRow("disabled pause button does nothing") << "tp" << 3 << "服务已停止"
                                                            << "101/T";
    }
    void serviceStates() {
        QFETCH(QString, steps);
        QFETCH(int, state);
        QFETCH(QString, status);
        QFETCH(QString, buttons);
        ServerFixture fx;
        auto fm = fx.start();
        apply(*fm, steps);
        QCOMPARE(fm->serviceState(), state);
        QCOMPARE(fm->statusText(), status);
        // The scope operator reaches the helper function, which the fetched QString named buttons
        // hides.
        QCOMPARE(::buttons(*fm), buttons);
    }

    void menus_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("system") << "系统(&S)"
                                << QStringList{"N3=数据库连接设置(&C)", "N10=端口设置(&S)", "N9=退出系统(&X)"};
        QTest::newRow("service") << "服务(&S)"
                                 << QStringList{"N4=启动服务(&S)", "N5=暂停服务(&P)", "N6=停止服务(&O)", "-",
                                                "N12=系统日志"};
        QTest::newRow("help") << "帮助(&H)" << QStringList{"N7=帮助", "N13=在线升级", "N8=关于(&A)"};
        // The tray menu is not on the menu bar, so this row is keyed by the member name PM_Tray
        // and the test takes the menu from that member.
        QTest::newRow("tray") << "PM_Tray"
                              << QStringList{"MenuItem1=显示/隐藏主窗口(&F)",
                                             "-",
                                             "MenuItem5=技术支持网站",
                                             "MenuItem6=帮助(&H)",
                                             "MenuItem7=关于(&A)",
                                             "-",
                                             "MenuItem9=退出(&X)"};
    }
    void menus() {
        QFETCH(QString, menu);
        QFETCH(QStringList, expected);
        ServerFixture fx;
        auto fm = fx.start();
        QStringList titles;
        // Every row also checks the order of the three menu-bar titles. A title that matches the
        // row replaces the null start value with that action's submenu.
        const QMenu* found = menu == QLatin1String("PM_Tray") ? fm->PM_Tray : nullptr;
        for (const QAction* action : fm->menuBar()->actions()) {
            titles << action->text();
            if (action->text() == menu)
                found = action->menu();
        }
        QCOMPARE(titles, (QStringList{"系统(&S)", "服务(&S)", "帮助(&H)"}));
        QVERIFY(found);
        QCOMPARE(items(found), expected);
    }

    void windowTexts() {
        ServerFixture fx;
        auto fm = fx.start();
        QCOMPARE(fm->windowTitle(), QStringLiteral("Velmora通讯录SQL网络版"));
        QCOMPARE(fm->N7->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(fm->SBStart->text(), QStringLiteral("开始/继续"));
        QCOMPARE(fm->SBPause->text(), QStringLiteral("暂停"));
        QCOMPARE(fm->SBStop->text(), QStringLiteral("停止"));
        QCOMPARE(fm->Cbx_AutoStart->text(), QStringLiteral("当启动OS时自动启动服务"));
        QVERIFY(fm->Edt_Server->isReadOnly());
        QCOMPARE(fm->TrayIcon->hint(), QStringLiteral("Velmora通讯录SQL网络版"));
        QVERIFY(fm->TrayIcon->isActive());
        QStringList labels;
        // Labels without text in the central widget are left out of the list.
        for (const QLabel* label : fm->centralWidget()->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                labels << label->text();
        }
        QCOMPARE(labels, (QStringList{"服务器", "服务"}));
        // The status bar holds exactly one label panel, 150 pixels wide, showing the started text.
        const QList<QLabel*> panels = fm->SB->findChildren<QLabel*>();
        QCOMPARE(panels.size(), 1);
        QCOMPARE(panels[0]->text(), QStringLiteral("服务已启动"));
        QCOMPARE(panels[0]->width(), 150);
    }

    // The help items open the help file beside the program, the support item the support site.
    void helpAndSupport_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("target");
        QTest::newRow("help menu") << "N7" << int(vm::Shell::Action::OpenHelp) << "ServerHelp.chm";
        QTest::newRow("tray help") << "MenuItem6" << int(vm::Shell::Action::OpenHelp) << "ServerHelp.chm";
        QTest::newRow("support site") << "MenuItem5" << int(vm::Shell::Action::OpenUrl)
                                      << "https://www.velmora.example/support";
    }
    void helpAndSupport() {
        QFETCH(QString, item);
        QFETCH(int, action);
        QFETCH(QString, target);
        ServerFixture fx;
        // An empty help file in the fixture folder is created before the server starts; the help
        // rows expect its full path as the target.
        QFile help(fx.dir.filePath(QStringLiteral("ServerHelp.chm")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        auto fm = fx.start();
        // Recording collects each open request in vm::Shell::requests(). The list is cleared first
        // so that the count of one covers only this trigger, and it is read before recording is
        // switched off.
        vm::Shell::setRecording(true);
        vm::Shell::clearRequests();
        fm->findChild<QAction*>(item)->trigger();
        const auto requests = vm::Shell::requests();
        vm::Shell::setRecording(false);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(int(requests[0].action), action);
        // A help action targets the full path of the file created above; the support item targets
        // the address from the row.
        QCOMPARE(requests[0].target, action == int(vm::Shell::Action::OpenHelp) ? help.fileName() : target);
    }

    // Both help items say that no help file is installed, instead of doing nothing.
    void missingHelpFile() {
        ServerFixture fx;
        auto fm = fx.start();
        vm::Shell::setRecording(true);
        // The help file is never created here, so each trigger must show one information box that
        // names the missing path and points to README.md, and must make no shell request.
        // clearShown before each item keeps the count to that item's own box.
        for (const char* item : {"N7", "MenuItem6"}) {
            vm::Dialogs::clearShown();
            fm->findChild<QAction*>(QLatin1String(item))->trigger();
            QCOMPARE(vm::Dialogs::shown().size(), 1);
            const vm::Dialogs::Shown box = vm::Dialogs::shown().first();
            QCOMPARE(box.kind, vm::Dialogs::Kind::Information);
            QVERIFY2(box.text.startsWith(QStringLiteral("没有安装帮助文件（找不到“%1”）")
                                             .arg(fx.dir.filePath(QStringLiteral("ServerHelp.chm")))),
                     qPrintable(box.text));
            QVERIFY2(box.text.contains(QStringLiteral("README.md")), qPrintable(box.text));
        }
        QVERIFY(vm::Shell::requests().isEmpty());
        vm::Shell::setRecording(false);
    }

    // Without a notification area the program starts as a minimised window; the first restore runs the
    // first-show actions once.
    void firstShowWaitsForTheFirstRestore() {
        ServerFixture fx;
        auto fm = fx.start();
        // hasTray is false here, so StartMinimised leaves a minimised window rather than an icon
        // alone.
        QVERIFY(!fm->hasTray());
        fm->StartMinimised();
        QVERIFY(fm->IsMinimised());
        QVERIFY(!QFile::exists(vm::Autostart::entryPath(server::ProductTitle)));
        QVERIFY(!fm->Cbx_AutoStart->isChecked());
        QVERIFY(!QFile::exists(fx.iniPath()) || fx.read("System", "AutoStart") == "<none>");

        // The first restore fills the server field with the first local IPv4 address. With no
        // setting stored, it also turns auto-start on, writing "1" and the entry.
        fm->MenuItem1->trigger();
        QVERIFY(!fm->IsMinimised());
        QCOMPARE(fm->Edt_Server->text(), vm::firstLocalIPv4());
        QVERIFY(fm->Cbx_AutoStart->isChecked());
        QCOMPARE(fx.read("System", "AutoStart"), QStringLiteral("1"));
        QVERIFY(QFile::exists(vm::Autostart::entryPath(server::ProductTitle)));

        fm->MenuItem1->trigger();
        QVERIFY(fm->IsMinimised());
        // The entry is removed between the second and third restore. Its staying absent shows that
        // the first-show actions run only on the first restore.
        vm::Autostart::remove(server::ProductTitle);
        fm->MenuItem1->trigger();
        QVERIFY(!fm->IsMinimised());
        QVERIFY2(!QFile::exists(vm::Autostart::entryPath(server::ProductTitle)), "first-show actions ran twice");
    }

    // With a notification area the program starts as the icon alone and hides its window while minimised.
    void notificationAreaHoldsTheMinimisedWindow() {
        // Forcing a notification area makes StartMinimised hide the window entirely, and the
        // first-show actions wait for the first double-click on the icon.
        vm::Tray::setAvailableOverride(true);
        ServerFixture fx;
        auto fm = fx.start();
        fm->StartMinimised();
        QVERIFY(!fm->isVisible());
        QVERIFY(fm->IsMinimised());
        // The server field stays empty until the first show, unless no local IPv4 address exists,
        // in which case it would be empty anyway.
        QVERIFY(fm->Edt_Server->text().isEmpty() || vm::firstLocalIPv4().isEmpty());
        QVERIFY(!QFile::exists(vm::Autostart::entryPath(server::ProductTitle)));

        fm->TrayIconDblClick();
        QVERIFY(fm->isVisible());
        QVERIFY(!fm->IsMinimised());
        QVERIFY(QFile::exists(vm::Autostart::entryPath(server::ProductTitle)));

        // The window is hidden some time after the minimise, hence the QTRY wait; MenuItem1 then
        // toggles visibility in both directions.
        fm->showMinimized();
        QTRY_VERIFY(!fm->isVisible());
        fm->MenuItem1->trigger();
        QVERIFY(fm->isVisible());
        fm->MenuItem1->trigger();
        QVERIFY(!fm->isVisible());
        vm::Tray::setAvailableOverride(std::nullopt);
    }

    void autoStartSettingOnFirstShow_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("entryBefore");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("entryAfter");
        QTest::addColumn<QString>("error");
        // The AutoStart value is matched as a boolean without regard to case. "yes" is no boolean,
        // so the box stays unchecked, an existing entry stays, and one box naming the value is
        // shown.
        QTest::newRow("off removes the entry") << "0" << true << false << false << "";
        QTest::newRow("on writes the entry") << "1" << false << true << true << "";
        QTest::newRow("True in any case") << "tRUE" << false << true << true << "";
        QTest::newRow("no boolean leaves all as it was") << "yes" << true << false << true << "yes";
    }
    void autoStartSettingOnFirstShow() {
        QFETCH(QString, value);
        QFETCH(bool, entryBefore);
        QFETCH(bool, checked);
        QFETCH(bool, entryAfter);
        QFETCH(QString, error);
        ServerFixture fx;
        fx.write("System", "AutoStart", value);
        // An entry present before start lets the rows tell whether the first show removes it or
        // leaves it alone.
        if (entryBefore)
            QVERIFY(vm::Autostart::write(server::ProductTitle, QStringLiteral("/opt/old/VmAddressServer")));
        auto fm = fx.start();
        // RestoreApplication is the first show here, where the stored setting is applied.
        fm->RestoreApplication();
        QCOMPARE(fm->Cbx_AutoStart->isChecked(), checked);
        QCOMPARE(QFile::exists(vm::Autostart::entryPath(server::ProductTitle)), entryAfter);
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QVERIFY2(shown[0].text.contains(error), qPrintable(shown[0].text));
    }

    void autoStartBoxWritesSettingAndEntry() {
        ServerFixture fx;
        auto fm = fx.start();
        fm->RestoreApplication();
        // Auto-start is on after a first show with no setting. The first click therefore turns it
        // off, writing "0" and removing the entry, and the second click turns it back on.
        fm->Cbx_AutoStart->click();
        QCOMPARE(fx.read("System", "AutoStart"), QStringLiteral("0"));
        QVERIFY(!QFile::exists(vm::Autostart::entryPath(server::ProductTitle)));
        fm->Cbx_AutoStart->click();
        QCOMPARE(fx.read("System", "AutoStart"), QStringLiteral("1"));
        QVERIFY(QFile::exists(vm::Autostart::entryPath(server::ProductTitle)));
    }

    void exitQuestion_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        // Each row queues its answer for the confirmation box before the exit is triggered. The
        // session rows call CloseOnEndSession, whose result tells whether closing was allowed.
        QTest::newRow("menu, no") << "N9" << int(QMessageBox::No);
        QTest::newRow("menu, yes") << "N9" << int(QMessageBox::Yes);
        QTest::newRow("tray, yes") << "MenuItem9" << int(QMessageBox::Yes);
        QTest::newRow("end of session, no") << "session" << int(QMessageBox::No);
        QTest::newRow("end of session, yes") << "session" << int(QMessageBox::Yes);
    }
    void exitQuestion() {
        QFETCH(QString, way);
        QFETCH(int, answer);
        ServerFixture fx;
        auto fm = fx.start();
        fm->RestoreApplication();
        QSignalSpy exits(fm.get(), &server::TFm_Main::exitConfirmed);
        vm::Dialogs::pushAnswer(static_cast<QMessageBox::StandardButton>(answer));
        bool closed = false;
        if (way == QLatin1String("session"))
            closed = fm->CloseOnEndSession();
        else
            fm->findChild<QAction*>(way)->trigger();
        const bool yes = answer == QMessageBox::Yes;
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, vm::Dialogs::Kind::Confirmation);
        QCOMPARE(shown[0].text, QStringLiteral("您确认退出吗？"));
        // Yes emits exitConfirmed once and hides the window; No leaves it visible with no signal.
        QCOMPARE(exits.count(), yes ? 1 : 0);
        QCOMPARE(fm->isVisible(), !yes);
        if (way == QLatin1String("session"))
            QCOMPARE(closed, yes);
    }

    // The tray menu closes the window also while it is minimised.
    void exitWhileMinimised() {
        ServerFixture fx;
        auto fm = fx.start();
        fm->StartMinimised();
        QSignalSpy exits(fm.get(), &server::TFm_Main::exitConfirmed);
        // Yes is queued before the trigger, since the confirmation box takes the next scripted
        // answer; the window is not restored first.
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        fm->MenuItem9->trigger();
        QCOMPARE(exits.count(), 1);
    }
};

QTEST_MAIN(TestServerWindow)
#include "TestServerWindow.moc"
