/*
 * Tests the main window without the web services. It covers which commands the user rights enable,
 * tray minimising and exit, skins and their grid colours, accessory, web and help commands
 * recorded by the shell layer, font sizes, tool bar pictures and the datasets shared with the data
 * module. init() gives each test a fresh temporary application folder, an ini file with MaxStart
 * 0, and a new TFm_Main with no database unless the test makes a DataModuleFixture with KeepPaths.
 * cleanup() deletes the window before the folder and restores PATH, the tray override and the
 * shell and dialog switches. Tests that need quitting run QCoreApplication::exec themselves and
 * end it with a queued exit.
 */
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/MainCommands.h"
#include "client/main/U_Main.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/MemData.h"
#include "platform/grid/GridView.h"
#include "platform/os/Shell.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SkinEngine.h"
#include "platform/ui/Tray.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/DataModuleFixture.h"
#include "tests/support/IconTheme.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace client;
using vm::test::QuitWatch;

namespace {

// The twenty commands that follow the edit right.
const QStringList EditCommands = {"N_AddSame",     "N_AddSub",      "N_EditGroupName", "M_DeleteGroup",
                                  "N_AddContact",  "N_EditContact", "N_DeleteContact", "N_Import",
                                  "N_FieldCustom", "N_CustomField", "N_ReportDesign",  "N_Option",
                                  "TB_AddGroup1",  "TB_AddGroup2",  "TB_DeleteGroup",  "TB_Add",
                                  "TB_Delete",     "TB_Edit",       "TB_Import",       "N_EditPY"};
// Commands that keep their state whatever the user may do.
const QStringList OtherCommands = {
    "N_CustomField2", "N_CustomField3", "TB_Export", "TB_Print", "TB_Search", "MenuItem3", "N16", "M_EditPass", "N30"};

// Writes a script that is only a shebang line and gives its owner execute permission: enough for a
// PATH lookup to find a runnable program of that name. The results of open and write are not
// checked.
void makeExecutable(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void userRights_data();
    void userRights();
    void pendingCommandsStayDisabled();
    void membersHoldTheirNamedParts();
    void minimiseToTray_data();
    void minimiseToTray();
    void trayMenuMinimisesAWindowThatIsNotMinimised();
    void trayExitEndsTheProgram_data();
    void trayExitEndsTheProgram();
    void startStyle_data();
    void startStyle();
    void styles();
    void skinSparesTaggedWidgetsAndRefusedWindows();
    void accessories_data();
    void accessories();
    void hintsLeaveTheStatusBar();
    void webAndHelpCommands_data();
    void webAndHelpCommands();
    void missingHelpFile();
    void largeFontReachesTheControls();
    void toolBarPictures();
    void optionsAfterSteps();
    void sharedDatasets();
    void firstShowPutsTheDatasetsOnTheDataModule();

private:
    // Owns the folder that AppPath and IniPath point into; deleted last in cleanup, which removes
    // everything the window wrote there.
    QTemporaryDir* m_dir = nullptr;
    TFm_Main* m_main = nullptr;
    // PATH as it was at init, restored in cleanup because accessories replaces it.
    QByteArray m_path;
};

void TestMainWindow::init() {
    m_dir = new QTemporaryDir;
    // AppPath ends with a slash because file names are appended to it directly, as in AppPath +
    // "VmAddress.ini".
    AppPath = m_dir->path() + QLatin1Char('/');
    IniPath = AppPath + QStringLiteral("VmAddress.ini");
    vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("MaxStart"), QStringLiteral("0"));
    vm::Dialogs::setScripted(true);
    vm::Dialogs::clearShown();
    vm::Shell::setRecording(true);
    m_path = qgetenv("PATH");
    // Made after the ini file is written, since creating the window reads settings such as
    // SkinIndex.
    m_main = new TFm_Main(AppPath);
}

void TestMainWindow::cleanup() {
    delete m_main;
    m_main = nullptr;
    vm::Tray::setAvailableOverride(std::nullopt);
    qputenv("PATH", m_path);
    vm::Shell::setRecording(false);
    vm::Dialogs::setScripted(false);
    delete m_dir;
}

// mayEdit holds only for a signed-in user with CurEditRight exactly 1. User type 0 does not grant
// it by itself, and right 2 counts as none.
void TestMainWindow::userRights_data() {
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("userType");
    QTest::addColumn<int>("editRight");
    QTest::addColumn<bool>("mayEdit");

    QTest::newRow("administrator") << true << 0 << 1 << true;
    QTest::newRow("ordinary user with edit right") << true << 1 << 1 << true;
    QTest::newRow("ordinary user without edit right") << true << 1 << 0 << false;
    QTest::newRow("edit right 2 is no edit right") << true << 1 << 2 << false;
    QTest::newRow("nobody signed in") << false << 0 << 1 << false;
}

void TestMainWindow::userRights() {
    QFETCH(bool, loggedIn);
    QFETCH(int, userType);
    QFETCH(int, editRight);
    QFETCH(bool, mayEdit);

    LoggedIn = loggedIn;
    CurUserType = userType;
    CurEditRight = editRight;
    m_main->ApplyUserRights();

    CommandSet& commands = m_main->Commands();
    // Compared with userType == 0 alone, so the "nobody signed in" row, which has type 0, still
    // expects N_UserInfo allowed.
    QCOMPARE(commands.isAllowed("N_UserInfo"), userType == 0);
    for (const QString& name : EditCommands) {
        QVERIFY2(commands.isAllowed(name) == mayEdit, qPrintable(name));
        // What the user sees: a command with its handler follows the right, one without stays off.
        QVERIFY2(commands.action(name)->isEnabled() == (mayEdit && commands.isConnected(name)), qPrintable(name));
    }
    for (const QString& name : OtherCommands)
        QVERIFY2(commands.isAllowed(name), qPrintable(name));
    // In the "nobody signed in" row CurEditRight goes in as 1 but must come out different, so
    // ApplyUserRights also changes the global.
    QCOMPARE(CurEditRight == 1, mayEdit);

    // Without the edit right the grid loses its edit popup menu, the group tree refuses context
    // menus, and the tree's viewport refuses drops.
    QCOMPARE(m_main->dxDBGrid1->UserPopupMenu(), mayEdit ? m_main->PM_Edit : nullptr);
    QCOMPARE(m_main->TVGroup->contextMenuPolicy(), mayEdit ? Qt::CustomContextMenu : Qt::PreventContextMenu);
    QCOMPARE(m_main->TVGroup->viewport()->acceptDrops(), mayEdit);
}

// Each menu and tool button member holds the part of its own name, whatever stands around it in the definitions.
void TestMainWindow::membersHoldTheirNamedParts() {
    // Pairs each expected object name with the member pointer; each part must be non-null and
    // carry exactly that name.
    const QList<std::pair<const char*, QObject*>> parts = {{"PM_Edit", m_main->PM_Edit},
                                                           {"PM_Tree", m_main->PM_Tree},
                                                           {"PM_Import", m_main->PM_Import},
                                                           {"PM_Export", m_main->PM_Export},
                                                           {"PM_Print", m_main->PM_Print},
                                                           {"PM_Search", m_main->PM_Search},
                                                           {"PM_Tray", m_main->PM_Tray},
                                                           {"TB_AddGroup1", m_main->TB_AddGroup1},
                                                           {"TB_AddGroup2", m_main->TB_AddGroup2},
                                                           {"TB_DeleteGroup", m_main->TB_DeleteGroup},
                                                           {"TB_Add", m_main->TB_Add},
                                                           {"TB_Delete", m_main->TB_Delete},
                                                           {"TB_Edit", m_main->TB_Edit},
                                                           {"TB_Import", m_main->TB_Import},
                                                           {"TB_Export", m_main->TB_Export},
                                                           {"TB_Search", m_main->TB_Search},
                                                           {"TB_All", m_main->TB_All},
                                                           {"TB_Print", m_main->TB_Print},
                                                           {"ToolButton1", m_main->ToolButton1},
                                                           {"TB_Exit", m_main->TB_Exit}};
    for (const auto& [name, part] : parts) {
        QVERIFY2(part, name);
        QCOMPARE(part->objectName(), QString::fromLatin1(name));
    }
}

// An administrator with the edit right, so no command is held back by rights and only a missing
// handler can disable one.
void TestMainWindow::pendingCommandsStayDisabled() {
    LoggedIn = true;
    CurUserType = 0;
    CurEditRight = 1;
    m_main->ApplyUserRights();
    CommandSet& commands = m_main->Commands();
    // Handled here: enabled. A command whose handler another part of the program adds later: disabled.
    for (const char* name :
         {"N6", "N29", "N30", "M_Help2", "M_TechSurport", "N43", "MenuItem1", "MenuItem9", "TB_Exit"})
        QVERIFY2(commands.action(name)->isEnabled(), name);
    for (const QString& name : commands.names()) {
        QAction* action = commands.action(name);
        if (!commands.isConnected(name))
            QVERIFY2(!action->isEnabled(), qPrintable(name));
    }
    // Checked again on the button itself, not only on its action.
    QCOMPARE(m_main->TB_Exit->isEnabled(), true);
}

// The window hides only when the tray is available and TrayOn is "1"; either one missing leaves it
// visible though minimised.
void TestMainWindow::minimiseToTray_data() {
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("trayOn");
    QTest::addColumn<bool>("hidden");

    QTest::newRow("icon on") << true << true << true;
    QTest::newRow("icon off") << true << false << false;
    QTest::newRow("no notification area") << false << true << false;
}

void TestMainWindow::minimiseToTray() {
    QFETCH(bool, trayAvailable);
    QFETCH(bool, trayOn);
    QFETCH(bool, hidden);

    vm::Tray::setAvailableOverride(trayAvailable);
    vm::IniFile(IniPath).writeString("System", "TrayOn", trayOn ? "1" : "0");
    m_main->show();
    m_main->showMinimized();
    QTRY_COMPARE(m_main->isMinimized(), true);
    // Hiding follows the minimise asynchronously; the short wait lets a wrong hide happen before
    // the rows that expect a visible window check it.
    QTest::qWait(20);
    QCOMPARE(m_main->isVisible(), !hidden);

    // "显示/隐藏主窗口(&F)" brings it back from wherever it went.
    m_main->Commands().action("MenuItem1")->trigger();
    QTRY_VERIFY(m_main->isVisible());
    QVERIFY(!m_main->isMinimized());
}

// With the tray icon active, MenuItem1 on a shown window minimises and hides it. A double-click on
// the icon restores it and resets a reminder hint to ProductTitle.
void TestMainWindow::trayMenuMinimisesAWindowThatIsNotMinimised() {
    vm::Tray::setAvailableOverride(true);
    m_main->TrayIcon->setActive(true);
    m_main->show();
    m_main->Commands().action("MenuItem1")->trigger();
    QTRY_VERIFY(!m_main->isVisible());
    QVERIFY(m_main->isMinimized());
    m_main->TrayIcon->setHint(QStringLiteral("3 条提醒"));
    m_main->TrayIconDblClick();
    QCOMPARE(m_main->TrayIcon->hint(), ProductTitle);
    QTRY_VERIFY(m_main->isVisible());
    QVERIFY(!m_main->isMinimized());
}

// ends holds when ExitTip is "0", or when it is "1" and the pushed answer is Yes. NoButton means
// no answer is pushed because no question is expected.
void TestMainWindow::trayExitEndsTheProgram_data() {
    QTest::addColumn<bool>("inTray");
    QTest::addColumn<QString>("exitTip");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("ends");

    const int none = int(QMessageBox::NoButton);
    QTest::newRow("window showing") << false << "0" << none << true;
    QTest::newRow("hidden in the tray") << true << "0" << none << true;
    QTest::newRow("window showing, exit refused") << false << "1" << int(QMessageBox::No) << false;
    QTest::newRow("hidden, exit confirmed") << true << "1" << int(QMessageBox::Yes) << true;
    QTest::newRow("hidden, exit refused") << true << "1" << int(QMessageBox::No) << false;
}

// "退出(&X)" of the icon's menu asks the application to end, also while the window is hidden in the notification
// area.
void TestMainWindow::trayExitEndsTheProgram() {
    QFETCH(bool, inTray);
    QFETCH(QString, exitTip);
    QFETCH(int, answer);
    QFETCH(bool, ends);

    // A connected window: without a connection its first showing ends the program by itself.
    vm::test::DataModuleFixture data(vm::test::DataModuleFixture::KeepPaths);
    // Declared after the fixture, so it runs first and deletes the window before the data module
    // goes. cleanup then deletes a null pointer.
    const auto release = qScopeGuard([this] {
        delete m_main;
        m_main = nullptr;
    });

    vm::Tray::setAvailableOverride(true);
    vm::IniFile(IniPath).writeString("System", "ExitTip", exitTip);
    m_main->show();
    QVERIFY(m_main->TrayIcon->isActive());
    if (inTray) {
        m_main->showMinimized();
        QTRY_VERIFY(!m_main->isVisible());
    }
    // Queues the scripted reply to the exit question only for rows that expect the question.
    if (answer != int(QMessageBox::NoButton))
        vm::Dialogs::pushAnswer(QMessageBox::StandardButton(answer));

    QuitWatch quit;
    QTimer::singleShot(0, m_main, [this] {
        m_main->Commands().action("MenuItem9")->trigger();
        // Ends the loop in any case; by then a request to end has been delivered or not.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
    });
    QCoreApplication::exec();
    QCOMPARE(quit.asked, ends);
    // The window is visible afterwards only if it was showing and the exit was refused.
    QCOMPARE(m_main->isVisible(), !ends && !inTray);
    // Exactly one box, the exit question, when ExitTip is "1"; none otherwise.
    QCOMPARE(vm::Dialogs::shown().size(), exitTip == "1" ? 1 : 0);
}

// With no setting, style 1 loads. Index 4 is beyond the four built-in skins: StyleIndex becomes 4
// and the engine stays active, but nothing is loaded (-1), so no header colour is checked. -1
// switches the engine off, and the grid keeps its palette's button colour.
void TestMainWindow::startStyle_data() {
    QTest::addColumn<QString>("skinIndex");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<QColor>("header");

    const QColor xp(0xF1, 0xF1, 0xF0);
    const QColor office(0xE3, 0xEE, 0xFD);
    QTest::newRow("no setting") << QString() << 1 << true << 1 << office;
    QTest::newRow("first skin") << "0" << 0 << true << 0 << QColor(0xE8, 0xE8, 0xE8);
    QTest::newRow("last skin") << "3" << 3 << true << 3 << xp;
    QTest::newRow("no skin") << "-1" << -1 << false << -1 << QColor();
    QTest::newRow("beyond the store") << "4" << 4 << true << -1 << QColor();
}

// The window's creation puts on the style of [System]SkinIndex with the grid colours that go with it.
void TestMainWindow::startStyle() {
    QFETCH(QString, skinIndex);
    QFETCH(int, style);
    QFETCH(bool, active);
    QFETCH(int, loaded);
    QFETCH(QColor, header);

    // Recreated because the style is read only when the window is constructed.
    delete m_main;
    m_main = nullptr;
    if (!skinIndex.isNull())
        vm::IniFile(IniPath).writeString("System", "SkinIndex", skinIndex);
    m_main = new TFm_Main(AppPath);
    QCOMPARE(StyleIndex, style);
    QCOMPARE(m_main->sd1->isActive(), active);
    QCOMPARE(m_main->sd1->loadedIndex(), loaded);
    // The application style sheet is empty exactly when nothing is loaded or the engine is
    // inactive.
    QCOMPARE(qApp->styleSheet().isEmpty(), loaded < 0 || !active);
    if (style == -1)
        header = m_main->dxDBGrid1->palette().color(QPalette::Button);
    if (header.isValid())
        QCOMPARE(m_main->dxDBGrid1->headerColor(), header);
}

void TestMainWindow::styles() {
    vm::SkinEngine* sd1 = m_main->sd1;
    const vm::SkinStore store = vm::SkinStore::builtIn();
    QCOMPARE(store.count(), 4);

    // Loads skin 2. Its style sheet and colour table become what the application and GetSkinColor
    // report.
    m_main->ApplyStyle(2);
    QVERIFY(sd1->isActive());
    QCOMPARE(sd1->loadedIndex(), 2);
    QCOMPARE(qApp->styleSheet(), store.skin(2).styleSheet);
    QCOMPARE(m_main->GetSkinColor(0), store.skin(2).colors[0]);
    QCOMPARE(m_main->GetSkinColor(3), store.skin(2).colors[3]);
    // Codes outside the table give entry 3.
    QCOMPARE(m_main->GetSkinColor(6), store.skin(2).colors[3]);
    QCOMPARE(m_main->GetSkinColor(-1), store.skin(2).colors[3]);

    // Style 4 and beyond load nothing: the skin held before stays, switched on again.
    m_main->ApplyStyle(-1);
    QVERIFY(!sd1->isActive());
    QVERIFY(qApp->styleSheet().isEmpty());
    m_main->ApplyStyle(4);
    QVERIFY(sd1->isActive());
    QCOMPARE(sd1->loadedIndex(), 2);
    QCOMPARE(qApp->styleSheet(), store.skin(2).styleSheet);
    m_main->ApplyStyle(0);
    // 9 is beyond the store, so skin 0, loaded just before, stays.
    m_main->ApplyStyle(9);
    QCOMPARE(sd1->loadedIndex(), 0);
    QCOMPARE(qApp->styleSheet(), store.skin(0).styleSheet);

    // Switched off because qApp's style sheet is global and would otherwise carry into later
    // tests.
    m_main->ApplyStyle(-1);
}

void TestMainWindow::skinSparesTaggedWidgetsAndRefusedWindows() {
    // The engine refuses forms of these two class names and accepts the main form.
    QVERIFY(!TFm_Main::sd1FormSkin("TCustomizeForm"));
    QVERIFY(!TFm_Main::sd1FormSkin("TppDesignerWindow"));
    QVERIFY(TFm_Main::sd1FormSkin("TFm_Main"));

    m_main->show();
    m_main->ApplyStyle(1);
    // TB_Add is skinned but ToolButton2 is spared, and ToolBar2 gets a style sheet of its own in
    // its place.
    QVERIFY(m_main->sd1->isSkinned(m_main->TB_Add));
    QVERIFY(!m_main->sd1->isSkinned(m_main->ToolButton2));
    QVERIFY(!m_main->ToolBar2->styleSheet().isEmpty());

    // The grid's column chooser is a separate window the engine leaves alone but styles itself. A
    // dialog tagged with the refused class name is left alone, while a plain dialog is skinned
    // without a sheet of its own.
    QWidget* chooser = m_main->dxDBGrid1->columnChooser();
    m_main->dxDBGrid1->showColumnChooser();
    QVERIFY(chooser->isWindow());
    QVERIFY(!m_main->sd1->isSkinned(chooser));
    QVERIFY(!chooser->styleSheet().isEmpty());
    QDialog designer(m_main);
    designer.setProperty("className", QStringLiteral("TppDesignerWindow"));
    designer.show();
    QVERIFY(!m_main->sd1->isSkinned(&designer));
    QDialog other(m_main);
    other.show();
    QVERIFY(m_main->sd1->isSkinned(&other));
    QVERIFY(other.styleSheet().isEmpty());

    // Turning the skin off also clears the sheets given to the spared widgets.
    m_main->ApplyStyle(-1);
    QVERIFY(m_main->ToolBar2->styleSheet().isEmpty());
    QVERIFY(chooser->styleSheet().isEmpty());
}

// Each row names the command, the program looked up on PATH for it, and the text of its failure
// box.
void TestMainWindow::accessories_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("standIn");
    QTest::addColumn<QString>("failure");

    QTest::newRow("计算器") << "N30"
                            << "gnome-calculator"
                            << "运行计算器失败！";
    QTest::newRow("记事本") << "N29"
                            << "gedit"
                            << "运行记事本失败！";
}

void TestMainWindow::accessories() {
    QFETCH(QString, command);
    QFETCH(QString, standIn);
    QFETCH(QString, failure);

    // Nothing installed: the failure box, nothing started.
    QTemporaryDir empty;
    // An empty folder as the only PATH entry, so no program of that name can be found.
    qputenv("PATH", empty.path().toLocal8Bit());
    m_main->Commands().action(command)->trigger();
    QCOMPARE(vm::Shell::requests().size(), 0);
    QCOMPARE(vm::Dialogs::shown().size(), 1);
    QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
    QCOMPARE(vm::Dialogs::shown().first().text, failure);

    // Installed: started, no box.
    vm::Dialogs::clearShown();
    // Placed in that same folder; the recorded start must name the full path found on PATH.
    makeExecutable(empty.filePath(standIn));
    m_main->Commands().action(command)->trigger();
    QCOMPARE(vm::Dialogs::shown().size(), 0);
    QCOMPARE(vm::Shell::requests().size(), 1);
    QCOMPARE(vm::Shell::requests().first().action, vm::Shell::Action::StartProgram);
    QCOMPARE(vm::Shell::requests().first().target, empty.filePath(standIn));
}

// The tool bar's hints show beside the pointer; the status bar keeps the login time.
void TestMainWindow::hintsLeaveTheStatusBar() {
    m_main->show();
    m_main->StatusBar1Panel0->setText(QStringLiteral("登录时间：2026-01-02 03:04:05"));
    // A synthetic enter event, as the pointer would send. The status bar must show no message and
    // keep the login-time panel visible, while the hint stays in the tooltip.
    for (QToolButton* button : {m_main->TB_AddGroup1, m_main->TB_AddGroup2}) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(m_main->StatusBar1->currentMessage(), QString());
        QVERIFY(m_main->StatusBar1Panel0->isVisible());
        QVERIFY(!button->toolTip().isEmpty());
    }
    QCOMPARE(m_main->TB_AddGroup1->toolTip(), QStringLiteral("添加同级"));
    QCOMPARE(m_main->TB_AddGroup2->toolTip(), QStringLiteral("添加下级"));
}

void TestMainWindow::webAndHelpCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("target");

    const QString site = MainCommands::webSite();
    // Our own address under a reserved name, so no stranger's site opens.
    QCOMPARE(QUrl(site).host(), QStringLiteral("www.velmora.example"));
    // Every product page lies under the site address, so no row can open another host.
    for (int i = 0; i < MainCommands::productPageCount(); ++i)
        QVERIFY(MainCommands::productPage(i).startsWith(site));
    const int url = int(vm::Shell::Action::OpenUrl);
    QTest::newRow("官方网站") << "M_TechSurport" << url << site;
    QTest::newRow("技术支持网站") << "MenuItem5" << url << site;
    // An empty command means a double-click on the status bar.
    QTest::newRow("status bar") << "" << url << site;
    QTest::newRow("first product") << "N43" << url << MainCommands::productPage(0);
    QTest::newRow("last product") << "N49" << url << MainCommands::productPage(6);
    QTest::newRow("帮助") << "M_Help2" << int(vm::Shell::Action::OpenHelp) << "VmAddress.chm";
    QTest::newRow("F1") << "F1" << int(vm::Shell::Action::OpenHelp) << "VmAddress.chm";
    QTest::newRow("tray 帮助") << "MenuItem6" << int(vm::Shell::Action::OpenHelp) << "VmAddress.chm";
}

void TestMainWindow::webAndHelpCommands() {
    QFETCH(QString, command);
    QFETCH(int, action);
    QFETCH(QString, target);

    // An empty help file in the application folder is enough for the help commands to open it.
    // Their expected target is made absolute with AppPath.
    QFile help(AppPath + QStringLiteral("VmAddress.chm"));
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    if (action == int(vm::Shell::Action::OpenHelp))
        target = AppPath + target;

    if (command.isEmpty()) {
        m_main->show();
        QTest::mouseDClick(m_main->StatusBar1, Qt::LeftButton);
    } else if (command == "F1") {
        m_main->show();
        QApplication::setActiveWindow(m_main);
        // Shortcuts need the active window, which a desktop without window manager never gives.
        if (!QTest::qWaitForWindowActive(m_main))
            QSKIP("no active window on this desktop");
        QTest::keyClick(m_main, Qt::Key_F1);
    } else {
        m_main->Commands().action(command)->trigger();
    }
    QCOMPARE(vm::Shell::requests().size(), 1);
    QCOMPARE(int(vm::Shell::requests().first().action), action);
    // Both sides go through QUrl, so the target is compared as an address rather than as raw text.
    QCOMPARE(QUrl(vm::Shell::requests().first().target), QUrl(target));
    QCOMPARE(vm::Dialogs::shown().size(), 0);
}

// The fresh folder has no VmAddress.chm. Help starts nothing and shows an information box that
// names the missing path and ends with a line naming a README file that exists.
void TestMainWindow::missingHelpFile() {
    m_main->Commands().action("M_Help2")->trigger();
    QCOMPARE(vm::Shell::requests().size(), 0);
    QCOMPARE(vm::Dialogs::shown().size(), 1);
    const vm::Dialogs::Shown box = vm::Dialogs::shown().first();
    QCOMPARE(box.kind, vm::Dialogs::Kind::Information);
    QVERIFY2(box.text.startsWith(QStringLiteral("没有安装帮助文件（找不到“%1VmAddress.chm”）").arg(AppPath)),
             qPrintable(box.text));
    QVERIFY2(QFileInfo(box.text.section(u'\n', -1)).isFile(), "the box names a README that is there");
}

// "大字体" reaches the grid, the tree, the search bar and the detail panel of the shown, skinned window, at
// creation and when the size changes later; the letter tabs keep their own font.
void TestMainWindow::largeFontReachesTheControls() {
    // FontSizeStyle 1 with FontSize 13 is written before the window is recreated, so the first
    // round checks the size applied at creation.
    vm::IniFile ini(IniPath);
    ini.writeString(QStringLiteral("System"), QStringLiteral("FontSizeStyle"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("System"), QStringLiteral("FontSize"), QStringLiteral("13"));
    delete m_main;
    m_main = new TFm_Main(AppPath);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    // The letter tabs and the fixed-size tool buttons keep their own fonts.
    const int tabPoints = m_main->TC->font().pointSize();
    QCOMPARE(m_main->TB_Add->font().pointSize(), 9);
    const QList<QWidget*> controls{m_main->dxDBGrid1->view(),
                                   m_main->dxDBGrid1->view()->header(),
                                   m_main->TVGroup,
                                   m_main->Edt_Key,
                                   m_main->PC1,
                                   m_main->findChild<QWidget*>(QStringLiteral("DBEdit1")),
                                   m_main->findChild<QWidget*>(QStringLiteral("DBDetail_Address")),
                                   m_main->findChild<QWidget*>(QStringLiteral("Lbl_Name")),
                                   m_main->Lbl_RecordCount,
                                   m_main->StatusBar1Panel0};
    // Round 13 checks creation. Round 10 writes the new size and calls ApplyFontSize, which must
    // take it from the ini file. TC and TB_Add stay at their own sizes in both rounds.
    for (int points : {13, 10}) {
        if (points != 13) {
            ini.writeString(QStringLiteral("System"), QStringLiteral("FontSize"), QString::number(points));
            ApplyFontSize(m_main);
        }
        for (QWidget* control : controls) {
            // findChild returns null for a missing name; this turns that into a failure rather
            // than a crash below.
            QVERIFY(control);
            QVERIFY2(control->font().pointSize() == points,
                     qPrintable(QStringLiteral("%1 has %2 pt, not %3")
                                    .arg(control->objectName().isEmpty() ? control->metaObject()->className()
                                                                         : control->objectName())
                                    .arg(control->font().pointSize())
                                    .arg(points)));
        }
        QCOMPARE(m_main->TC->font().pointSize(), tabPoints);
        QCOMPARE(m_main->TB_Add->font().pointSize(), 9);
    }
}

// The tool bar takes the desktop icon theme's pictures; without a theme, printing and the calendar are not shown
// as a disk and an information sign.
void TestMainWindow::toolBarPictures() {
    const QColor red(Qt::red);
    const QColor green(Qt::green);
    {
        // A test theme whose named icons are solid colours, so the centre pixel shows which
        // picture a button took. The braces end this theme before the window is made again without
        // one.
        TestIconTheme theme({{QStringLiteral("document-print"), red}, {QStringLiteral("x-office-calendar"), green}});
        delete m_main;
        m_main = new TFm_Main(AppPath);
        QCOMPARE(TestIconTheme::centre(m_main->TB_Print->icon()), red);
        QCOMPARE(TestIconTheme::centre(m_main->ToolButton1->icon()), green);
    }
    TestIconTheme none({});
    delete m_main;
    m_main = new TFm_Main(AppPath);
    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    QStyle* style = QApplication::style();
    // Without a theme, print and calendar must not fall back to the style's save and information
    // pictures.
    QVERIFY(!m_main->TB_Print->icon().isNull());
    QVERIFY(image(m_main->TB_Print->icon()) != image(style->standardIcon(QStyle::SP_DialogSaveButton)));
    QVERIFY(!m_main->ToolButton1->icon().isNull());
    QVERIFY(image(m_main->ToolButton1->icon()) != image(style->standardIcon(QStyle::SP_FileDialogInfoView)));
    // The others keep the style's pictures.
    QCOMPARE(image(m_main->TB_Search->icon()), image(style->standardIcon(QStyle::SP_FileDialogContentsView)));
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    // Saves a picture of the tool bar with the fallback icons.
    shoot(m_main->ToolBar1, QStringLiteral("main-toolbar-fallback"));
}

void TestMainWindow::optionsAfterSteps() {
    // Until the options are closed from the main menu both items show whatever the settings say.
    QAction* second = m_main->Commands().action("N_CustomField2");
    QAction* third = m_main->Commands().action("N_CustomField3");
    QVERIFY(second->isVisible());
    QVERIFY(third->isVisible());

    vm::IniFile ini(IniPath);
    ini.writeString("System", "ShowCustomField2", "1");
    // Only ShowCustomField2 is written, so the missing ShowCustomField3 key hides the third item.
    m_main->AfterOptions();
    QVERIFY(second->isVisible());
    QVERIFY(!third->isVisible());

    ini.writeString("System", "ShowCustomField2", "0");
    ini.writeString("System", "ShowCustomField3", "1");
    m_main->AfterOptions();
    QVERIFY(!second->isVisible());
    QVERIFY(third->isVisible());
}

void TestMainWindow::sharedDatasets() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    QVERIFY2(fx.exec("insert into ContactGroup (GroupName, ParentGroupID, SortNum) values ('我的家人', 0, 1);"
                     "insert into ContactManInfo (Name, Sex, GroupID, BirthDay) values ('张三', 2, 1, '1980-03-05');"
                     "insert into ContactManInfo (Name, GroupID) values ('李四', 1)"),
             qPrintable(fx.error()));
    vm::Connection connection;
    connection.setConnectionString(fx.connectionString());
    connection.open();
    // The contact lookups are expected to resolve from the sex and group datasets, so those are
    // opened before the contact queries. Sex 2 reads as "女", and group 1 gives the group name.
    m_main->AttachDatasets(&connection);
    m_main->ADOQ_SexDic->open();
    m_main->ADOQ_Group->setSql("Select * from ContactGroup ");
    m_main->ADOQ_Group->open();

    // ADOQ_Export must compute the same record numbers and lookup fields as ADOQ_Contact.
    for (vm::Dataset* contacts : {m_main->ADOQ_Contact, m_main->ADOQ_Export}) {
        contacts->open();
        QCOMPARE(contacts->recordCount(), 2);
        QCOMPARE(contacts->fieldByName("Name")->asString(), QStringLiteral("张三"));
        QCOMPARE(contacts->fieldByName("RecID")->asInteger(), 1);
        // PersonBirth2 is month-day from BirthDay: 1980-03-05 gives "03-05". A contact without a
        // birthday gives an empty string and a null SexName.
        QCOMPARE(contacts->fieldByName("PersonBirth2")->asString(), QStringLiteral("03-05"));
        QCOMPARE(contacts->fieldByName("SexName")->asString(), QStringLiteral("女"));
        QCOMPARE(contacts->fieldByName("GroupName")->asString(), QStringLiteral("我的家人"));
        contacts->next();
        QCOMPARE(contacts->fieldByName("RecID")->asInteger(), 2);
        QVERIFY(contacts->fieldByName("SexName")->isNull());
        QCOMPARE(contacts->fieldByName("PersonBirth2")->asString(), QString());
        contacts->close();
    }

    // The in-memory address-card table is active with its 16 fields whatever the connection; the
    // sizes checked are the text widths of sample columns.
    vm::MemData* cards = m_main->dxM_PrintAddress;
    QVERIFY(cards->isActive());
    QCOMPARE(cards->fieldCount(), 16);
    QCOMPARE(cards->fieldByName("Name4")->size(), 50);
    QCOMPARE(cards->fieldByName("Phone1")->size(), 100);
    QCOMPARE(cards->fieldByName("Address2")->size(), 120);
    QCOMPARE(cards->fieldByName("Email3")->size(), 100);
    // Detached before the local connection goes out of scope at the end of the test.
    m_main->AttachDatasets(nullptr);
}

// A window made without a data module has no connection. Its first showing puts all nine datasets
// on the module's ADOC_NSM connection, opens the sex list, gives the group, custom field and
// export queries their SQL, and starts a one-shot 1000 ms reminder timer.
void TestMainWindow::firstShowPutsTheDatasetsOnTheDataModule() {
    // The window made by init() on a data module of its own; both go at the end.
    vm::test::DataModuleFixture data(vm::test::DataModuleFixture::KeepPaths);
    const auto release = qScopeGuard([this] {
        delete m_main;
        m_main = nullptr;
    });
    QVERIFY(!m_main->ADOQ_Contact->connection());

    m_main->show();
    for (vm::Dataset* dataset :
         {m_main->ADOQ_Contact, m_main->ADOQ_Group, m_main->ADOQ_Tmp, m_main->ADOQ_Exec, m_main->ADOQ_CustomField,
          m_main->ADOQ_SexDic, m_main->ADOQ_Export, m_main->ADOQ_ContactInfo, m_main->ADOQ_Alert})
        QVERIFY2(dataset->connection() == data.dm->ADOC_NSM, qPrintable(dataset->objectName()));
    QVERIFY(m_main->ADOQ_SexDic->isActive());
    QCOMPARE(m_main->ADOQ_SexDic->sql(), QStringLiteral("Select * from Sex"));
    QCOMPARE(m_main->ADOQ_Group->sql(), QStringLiteral("Select * from ContactGroup "));
    QCOMPARE(m_main->ADOQ_CustomField->sql(), QStringLiteral("Select * From CustomField "));
    QCOMPARE(m_main->ADOQ_Export->sql(), QStringLiteral("Select * from ContactManInfo"));
    // The first showing starts the reminder's one tick.
    QVERIFY(m_main->Tim_Alert->isActive());
    QCOMPARE(m_main->Tim_Alert->interval(), 1000);
    QVERIFY(m_main->Tim_Alert->isSingleShot());
}

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
