/*
 * Checks that the main window exposes its menu bar, tab bar, tool bar and popup menus with the
 * expected captions, object names, shortcuts and submenus in order, and that the regions around
 * the grid and tree have the expected texts and sizes. initTestCase writes a settings file into a
 * temporary application folder and then builds a single TFm_Main there. Every test function uses
 * that one window, and cleanupTestCase deletes it. The data-driven captionsInOrder finds each
 * object by name and turns it into text lines with the helpers in the anonymous namespace. It then
 * compares those lines with the expected lists row by row.
 */
#include "client/core/U_Common.h"
#include "client/main/U_Main.h"
#include "platform/settings/IniFile.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace client;

namespace {

// A menu as "caption|name" lines, "-" for a separator, a submenu's items prefixed with ">" per level.
QStringList flatten(const QMenu* menu, const QString& indent = QString()) {
    QStringList lines;
    // Actions are read in display order, so the expected lists must match the menu's order
    // exactly, separators included.
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            // A separator keeps the current indent, so a separator inside a submenu reads ">-".
            lines << indent + QStringLiteral("-");
            continue;
        }
        QString line = indent + action->text() + QLatin1Char('|') + action->objectName();
        // The shortcut is added only when one is set, e.g. "添加同级分组|N_AddSame|F5", so most lines
        // have just two parts.
        if (!action->shortcut().isEmpty())
            line += QLatin1Char('|') + action->shortcut().toString();
        // "|>" marks an item that opens a submenu, and that submenu's own items follow it
        // directly.
        if (action->menu())
            line += QStringLiteral("|>");
        lines << line;
        // The recursion adds one more ">" per level, so "导入|N_Import|>" is followed by
        // ">从Wab文件导入|Wab1" and ">从Excel文件导入|Excel1" before the next top-level item.
        if (action->menu())
            lines << flatten(action->menu(), indent + QLatin1Char('>'));
    }
    return lines;
}

// Flattens a tool bar from the buttons it created for its actions rather than from the actions, so
// the lines show what the buttons display.
QStringList flattenToolBar(const QToolBar* toolBar) {
    QStringList lines;
    for (QAction* action : toolBar->actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("-");
            continue;
        }
        // widgetForAction returns the widget the tool bar made for this action, which is expected
        // to be a QToolButton here.
        const auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
        // The line starts with the button's caption and object name, e.g. "删除组|TB_DeleteGroup".
        QString line = button->text() + QLatin1Char('|') + button->objectName();
        // A button without a hint of its own shows its caption, without "&" and outer blanks, as the tip.
        if (button->toolTip() != button->text().remove(QLatin1Char('&')).trimmed())
            line += QStringLiteral("|hint ") + button->toolTip();
        // A drop-down button names its popup, e.g. "导入(&I)|TB_Import|menu PM_Import", which ties
        // the tool bar row to the PM_Import row.
        if (button->menu())
            line += QStringLiteral("|menu ") + button->menu()->objectName();
        lines << line;
    }
    return lines;
}

// Lists each top-level menu bar entry as its caption and the object name of the menu it opens.
QStringList menuTitles(const QMenuBar* bar) {
    QStringList lines;
    for (const QAction* action : bar->actions())
        lines << action->text() + QLatin1Char('|') + action->menu()->objectName();
    return lines;
}

// Returns the tab captions in index order, which is how the letter tabs are compared.
QStringList tabTexts(const QTabBar* tabs) {
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

} // namespace

// Test object whose slots QTest runs in declaration order: initTestCase, every row of
// captionsInOrder, regions, then cleanupTestCase.
class TestMainCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { delete m_main; }
    void captionsInOrder_data();
    void captionsInOrder();
    void regions();

private:
    // Temporary folder used as the window's application path, removed when the test object is
    // destroyed after cleanupTestCase.
    QTemporaryDir m_dir;
    // Created in initTestCase and deleted in cleanupTestCase, so regions sees the same window that
    // captionsInOrder inspected.
    TFm_Main* m_main = nullptr;
};

void TestMainCommands::initTestCase() {
    // The path ends with a slash because file names are appended to it directly, e.g.
    // "VmAddress.ini".
    const QString appPath = m_dir.path() + QLatin1Char('/');
    // The setting is written before TFm_Main is constructed, so the file already exists when the
    // window starts with this path.
    vm::IniFile(appPath + "VmAddress.ini").writeString("System", "MaxStart", "0");
    m_main = new TFm_Main(appPath);
}

void TestMainCommands::captionsInOrder_data() {
    // Each row names an object to look up and the lines it must produce, in the formats built by
    // the helpers above.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("expected");

    // The menu bar row lists each top-level caption together with the object name of its menu; the
    // later rows use those names.
    QTest::newRow("MainMenu1") << QStringLiteral("MainMenu1")
                               << QStringList{"系统(&Y)|M_System", "联系人分组(&G)|M_GroupMenu",
                                              "联系人(&C)|M_ContactMenu", "工具(&T)|M_ToolMenu", "帮助(&H)|M_HelpMenu"};
    // The tab bar is expected to show "全" followed by one tab per letter A to Z, which makes 27
    // tabs.
    QStringList letters{"全"};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        letters << QString(QLatin1Char(letter));
    QTest::newRow("TC") << QStringLiteral("TC") << letters;
    // Only TB_AddGroup1 and TB_AddGroup2 carry hints, because all the other buttons' tips equal
    // their stripped captions.
    QTest::newRow("ToolBar1") << QStringLiteral("ToolBar1")
                              << QStringList{"添加组|TB_AddGroup1|hint 添加同级",
                                             "添加组|TB_AddGroup2|hint 添加下级",
                                             "删除组|TB_DeleteGroup",
                                             "-",
                                             "添加(&A)|TB_Add",
                                             "删除(&D)|TB_Delete",
                                             "修改(&E) |TB_Edit",
                                             "-",
                                             "导入(&I)|TB_Import|menu PM_Import",
                                             "导出(&O)|TB_Export|menu PM_Export",
                                             "-",
                                             "查询(&F)|TB_Search",
                                             "显示全部|TB_All",
                                             "打印(&P)|TB_Print|menu PM_Print",
                                             "万年历(&C)|ToolButton1",
                                             "-",
                                             "退出(&X)|TB_Exit"};
    QTest::newRow("系统") << QStringLiteral("M_System") << QStringList{"修改密码(&E)|M_EditPass",
                                                                       "-",
                                                                       "用户管理|N_UserInfo",
                                                                       "-",
                                                                       "服务器设置(&S)|N6",
                                                                       "数据备份|N25",
                                                                       "数据恢复|N26",
                                                                       "-",
                                                                       "退出系统(&X)|M_Exit"};
    QTest::newRow("联系人分组") << QStringLiteral("M_GroupMenu")
                                << QStringList{"添加同级分组|N_AddSame|F5", "添加下级分组|N_AddSub",
                                               "修改分组名称|N_EditGroupName", "删除分组|M_DeleteGroup"};
    // The nested lines here and in the tool and help menus check that submenu items are listed
    // right after their parent.
    QTest::newRow("联系人") << QStringLiteral("M_ContactMenu")
                            << QStringList{"添加联系人|N_AddContact|F6",
                                           "修改联系人|N_EditContact",
                                           "删除联系人|N_DeleteContact",
                                           "-",
                                           "导入|N_Import|>",
                                           ">从Wab文件导入|Wab1",
                                           ">从Excel文件导入|Excel1",
                                           "导出|N16",
                                           "-",
                                           "打印(列表方式)|N21",
                                           "打印(地址卡方式)|N35"};
    QTest::newRow("工具") << QStringLiteral("M_ToolMenu")
                          << QStringList{"万年历|N27",
                                         "手机号码所在地查询|N31",
                                         "邮件发送|M_Mail|>",
                                         ">邮件帐户设置|M_MailCfg",
                                         ">发送邮件|N11",
                                         "-",
                                         "通讯录字段名称自定义|N_FieldCustom",
                                         "自定义字段设置|N_CustomField",
                                         "自定义II字段设置|N_CustomField2",
                                         "自定义III字段设置|N_CustomField3",
                                         "报表设计|N_ReportDesign",
                                         "-",
                                         "记事本|N29",
                                         "计算器|N30",
                                         "-",
                                         "选项(&O)|N_Option"};
    QTest::newRow("帮助") << QStringLiteral("M_HelpMenu")
                          << QStringList{"帮助|M_Help2|F1",
                                         "-",
                                         "在线升级|N_UpdateOnline",
                                         "-",
                                         "官方网站(&S)|M_TechSurport",
                                         "了解更多Velmora产品|N_MoreProduct|>",
                                         ">Velmora通讯录单机版|N43",
                                         ">Velmora客户管理系统|N44",
                                         ">Velmora进销存管理系统|N45",
                                         ">Velmora人事管理系统|N46",
                                         ">Velmora档案管理系统|N47",
                                         ">Velmora工资管理系统|N48",
                                         ">Velmora固定资产管理系统|N49",
                                         "关于(&A)|M_About"};
    // PM_Edit and PM_Tree are popup menus found by name, because they do not appear in the menu
    // bar.
    QTest::newRow("PM_Edit") << QStringLiteral("PM_Edit")
                             << QStringList{"添加(&A)|A1",
                                            "复制添加|N50",
                                            "删除(&D)|D1",
                                            "修改(&E)|E1",
                                            "修改拼音缩写|N_EditPY",
                                            "批量修改单位信息|N_BatchUpdateCorpInfo",
                                            "-",
                                            "打开网站|N9",
                                            "发送邮件|N10",
                                            "查询手机号码所在地|N32",
                                            "-",
                                            "移动到|N_ContactMove|>",
                                            "打印(&P)|N4|>",
                                            ">打印选定记录|N12"};
    QTest::newRow("PM_Tree") << QStringLiteral("PM_Tree")
                             << QStringList{"添加同级分组|N_SameLevel",
                                            "添加下级分组|N_ChildrenNode",
                                            "-",
                                            "修改分组名称|M_Rename",
                                            "删除分组|N_Delete",
                                            "-",
                                            "上移|N_MoveUp",
                                            "下移|N_MoveDown",
                                            "-",
                                            "移动到|M_GroupMove|>",
                                            "通讯录字段名称自定义|N53",
                                            "使用其他分组列表设置|N52"};
    // These three popups are the ones the tool bar names after "|menu".
    QTest::newRow("PM_Import") << QStringLiteral("PM_Import")
                               << QStringList{"导入Wab文件(*.Wab)|WabWab1", "导入Excel文件(*.Xls)|ExcelXls1"};
    QTest::newRow("PM_Export") << QStringLiteral("PM_Export") << QStringList{"导出列表内容|N40", "导出选择记录|N41"};
    QTest::newRow("PM_Print") << QStringLiteral("PM_Print") << QStringList{"列表方式|N33", "地址卡方式|N34"};
    QTest::newRow("PM_Search") << QStringLiteral("PM_Search")
                               << QStringList{"在所有分组中检索|N19", "只在所选分组内检索|N22"};
    QTest::newRow("PM_Tray") << QStringLiteral("PM_Tray")
                             << QStringList{"显示/隐藏主窗口(&F)|MenuItem1",
                                            "-",
                                            "选项(&O)|MenuItem3",
                                            "-",
                                            "技术支持网站|MenuItem5",
                                            "帮助(&H)|MenuItem6",
                                            "关于(&A)|MenuItem7",
                                            "-",
                                            "退出(&X)|MenuItem9"};
}

void TestMainCommands::captionsInOrder() {
    // QFETCH reads the current row's columns by the names that captionsInOrder_data gave them.
    QFETCH(QString, menu);
    QFETCH(QStringList, expected);
    QStringList actual;
    // The object is looked up as a menu bar, then a tab bar, then a tool bar, then a menu, and the
    // first type with a child of that name decides how it is flattened.
    if (auto* bar = m_main->findChild<QMenuBar*>(menu))
        actual = menuTitles(bar);
    else if (auto* tabs = m_main->findChild<QTabBar*>(menu))
        actual = tabTexts(tabs);
    else if (auto* toolBar = m_main->findChild<QToolBar*>(menu))
        actual = flattenToolBar(toolBar);
    else if (auto* found = m_main->findChild<QMenu*>(menu))
        actual = flatten(found);
    else
        QFAIL(qPrintable(QStringLiteral("no menu or tool bar ") + menu));
    // The comparison covers both order and count, so an extra or missing separator fails the row.
    QCOMPARE(actual, expected);
}

// The texts and sizes of the regions around the grid and the tree.
void TestMainCommands::regions() {
    // The window size is compared in exact pixels, like the other sizes below.
    QCOMPARE(m_main->size(), QSize(1025, 661));
    // The first QLabel inside Panel3 is taken as the tree's title.
    const auto* title = m_main->Panel3->findChild<QLabel*>();
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("分组"));
    QCOMPARE(m_main->Panel3->height(), 25);
    QCOMPARE(m_main->SpeedButton1->text(), QStringLiteral("所有分组"));
    // The "所有分组" button must sit on the title panel itself, not merely exist somewhere in the
    // window.
    QCOMPARE(m_main->SpeedButton1->parentWidget(), m_main->Panel3);

    QCOMPARE(m_main->BtnQuickSearch->text(), QStringLiteral("快速检索"));
    // The quick-search button exists but is hidden, and its role falls to ToolButton2, which opens
    // PM_Search.
    QVERIFY(m_main->BtnQuickSearch->isHidden());
    QCOMPARE(m_main->ToolButton2->text(), QStringLiteral("快速检索(&S)"));
    QCOMPARE(m_main->ToolButton2->menu(), m_main->PM_Search);
    // "Tag" is read as a dynamic property, and it holds 99.
    QCOMPARE(m_main->ToolBar2->property("Tag").toInt(), 99);

    QCOMPARE(m_main->CoolBar1->height(), 38);
    QCOMPARE(m_main->TB_Add->size(), QSize(67, 35));
    QCOMPARE(m_main->TB_Add->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(m_main->Splitter1->handleWidth(), 7);
    QCOMPARE(m_main->Splitter2->handleWidth(), 3);
    QCOMPARE(m_main->Panel2->minimumWidth(), 100);
    QCOMPARE(m_main->TVGroup->indentation(), 19);
    QCOMPARE(m_main->Pnl_Middle_Bottom->height(), 21);
    // Tab 1 is the "A" tab, just after "全", so this checks the width of a single letter tab.
    QCOMPARE(m_main->TC->tabRect(1).width(), 25);
    // The record count label is measured by its parent's width rather than its own.
    QCOMPARE(m_main->Lbl_RecordCount->parentWidget()->width(), 144);
    // The count is drawn in pure green.
    QCOMPARE(m_main->Lbl_RecordCount->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
    QCOMPARE(m_main->StatusBar1->height(), 21);
    QCOMPARE(m_main->StatusBar1Panel0->width(), 400);
    QCOMPARE(m_main->StatusBar1Panel1->width(), 50);
    // The second status panel is 50 pixels wide and starts with no text.
    QVERIFY(m_main->StatusBar1Panel1->text().isEmpty());
}

// QTEST_MAIN supplies main(), which creates the application object QTest needs, and the moc
// include is required because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestMainCommands)
#include "TestMainCommands.moc"
