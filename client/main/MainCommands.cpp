/*
 * Holds the static descriptions of the main window's tool bar, menu bar and popup menus as trees
 * of CommandDef. Each list is built on first call in a function-local static and returned by
 * reference. Small builders make a plain command, a tool button with a named drop-down menu, a
 * submenu, and a separator, which is a default CommandDef without a name. A command's handler name
 * is derived from its name, and separators and submenus get none. The product submenu pairs names
 * N43 to N49 with the Products table, whose paths productPage appends to the web site address.
 */
#include "client/main/MainCommands.h"

namespace client {

namespace {

// Only name, caption, hint and shortcut are set here; dropDown stays empty and children stay
// empty, so the result is a plain command.
CommandDef cmd(const char* name, const char* caption, const char* hint = "", const char* shortcut = "") {
    CommandDef d;
    d.name = name;
    d.caption = caption;
    d.hint = hint;
    d.shortcut = shortcut;
    return d;
}

// menu names one of the popupMenus, for example PM_Import for TB_Import; the button still gets a
// name + "Click" handler.
CommandDef dropDown(const char* name, const char* caption, const char* menu) {
    CommandDef d = cmd(name, caption);
    d.dropDown = menu;
    return d;
}

// submenu stays true even with no children, so N_ContactMove and M_GroupMove count as submenus and
// get no handler.
CommandDef sub(const char* name, const char* caption, std::vector<CommandDef> children) {
    CommandDef d = cmd(name, caption);
    d.children = std::move(children);
    d.submenu = true;
    return d;
}

// name stays nullptr, which is what isSeparator tests.
CommandDef sep() {
    return CommandDef();
}

// Entry i of Products belongs to the command names[i] in productItems, so the two lists must stay
// in the same order.
struct ProductPage {
    const char* caption;
    const char* path;
};

// Captions of N43 to N49 and the pages they open.
const ProductPage Products[] = {
    {"Velmora通讯录单机版", "product/address.html"},   {"Velmora客户管理系统", "product/crm.html"},
    {"Velmora进销存管理系统", "product/erp.html"},     {"Velmora人事管理系统", "product/hr.html"},
    {"Velmora档案管理系统", "product/archive.html"},   {"Velmora工资管理系统", "product/salary.html"},
    {"Velmora固定资产管理系统", "product/asset.html"},
};

// A name under the reserved ".example" domain, as the splash and the server use: no one else's site is opened.
const char* const WebSite = "http://www.velmora.example/";

std::vector<CommandDef> productItems() {
    // Both arrays hold 7 entries, matching the loop bound; N43 gets Products[0]'s caption and N49
    // gets Products[6]'s.
    static const char* const names[] = {"N43", "N44", "N45", "N46", "N47", "N48", "N49"};
    std::vector<CommandDef> items;
    for (int i = 0; i < 7; ++i)
        items.push_back(cmd(names[i], Products[i].caption));
    return items;
}

} // namespace

// TB_Add gives "TB_AddClick"; a separator or a submenu gives an empty string.
QString CommandDef::handler() const {
    if (isSeparator() || isSubmenu())
        return QString();
    return QString::fromLatin1(name) + QStringLiteral("Click");
}

const std::vector<CommandDef>& MainCommands::toolBar() {
    // The order here is the drawing order, separators included.
    static const std::vector<CommandDef> items = {
        cmd("TB_AddGroup1", "添加组", "添加同级"),
        cmd("TB_AddGroup2", "添加组", "添加下级"),
        cmd("TB_DeleteGroup", "删除组"),
        sep(),
        cmd("TB_Add", "添加(&A)"),
        cmd("TB_Delete", "删除(&D)"),
        cmd("TB_Edit", "修改(&E) "),
        sep(),
        dropDown("TB_Import", "导入(&I)", "PM_Import"),
        dropDown("TB_Export", "导出(&O)", "PM_Export"),
        sep(),
        cmd("TB_Search", "查询(&F)"),
        cmd("TB_All", "显示全部"),
        dropDown("TB_Print", "打印(&P)", "PM_Print"),
        cmd("ToolButton1", "万年历(&C)"),
        sep(),
        cmd("TB_Exit", "退出(&X)"),
    };
    return items;
}

const std::vector<MenuDef>& MainCommands::mainMenu() {
    // Shortcuts are given only where needed, for example F5 for N_AddSame and F1 for M_Help2.
    static const std::vector<MenuDef> menus = {
        {"M_System",
         "系统(&Y)",
         {
             cmd("M_EditPass", "修改密码(&E)"),
             sep(),
             cmd("N_UserInfo", "用户管理"),
             sep(),
             cmd("N6", "服务器设置(&S)"),
             cmd("N25", "数据备份"),
             cmd("N26", "数据恢复"),
             sep(),
             cmd("M_Exit", "退出系统(&X)"),
         }},
        {"M_GroupMenu",
         "联系人分组(&G)",
         {
             cmd("N_AddSame", "添加同级分组", "", "F5"),
             cmd("N_AddSub", "添加下级分组"),
             cmd("N_EditGroupName", "修改分组名称"),
             cmd("M_DeleteGroup", "删除分组"),
         }},
        {"M_ContactMenu",
         "联系人(&C)",
         {
             cmd("N_AddContact", "添加联系人", "", "F6"),
             cmd("N_EditContact", "修改联系人"),
             cmd("N_DeleteContact", "删除联系人"),
             sep(),
             sub("N_Import", "导入", {cmd("Wab1", "从Wab文件导入"), cmd("Excel1", "从Excel文件导入")}),
             cmd("N16", "导出"),
             sep(),
             cmd("N21", "打印(列表方式)"),
             cmd("N35", "打印(地址卡方式)"),
         }},
        {"M_ToolMenu",
         "工具(&T)",
         {
             cmd("N27", "万年历"),
             cmd("N31", "手机号码所在地查询"),
             sub("M_Mail", "邮件发送", {cmd("M_MailCfg", "邮件帐户设置"), cmd("N11", "发送邮件")}),
             sep(),
             cmd("N_FieldCustom", "通讯录字段名称自定义"),
             cmd("N_CustomField", "自定义字段设置"),
             cmd("N_CustomField2", "自定义II字段设置"),
             cmd("N_CustomField3", "自定义III字段设置"),
             cmd("N_ReportDesign", "报表设计"),
             sep(),
             cmd("N29", "记事本"),
             cmd("N30", "计算器"),
             sep(),
             cmd("N_Option", "选项(&O)"),
         }},
        {"M_HelpMenu",
         "帮助(&H)",
         {
             cmd("M_Help2", "帮助", "", "F1"),
             sep(),
             cmd("N_UpdateOnline", "在线升级"),
             sep(),
             cmd("M_TechSurport", "官方网站(&S)"),
             sub("N_MoreProduct", "了解更多Velmora产品", productItems()),
             cmd("M_About", "关于(&A)"),
         }},
    };
    return menus;
}

const std::vector<MenuDef>& MainCommands::popupMenus() {
    // Popup menus have no caption; PM_Import, PM_Export and PM_Print are the drop-down menus named
    // by TB_Import, TB_Export and TB_Print.
    static const std::vector<MenuDef> menus = {
        {"PM_Edit",
         "",
         {
             cmd("A1", "添加(&A)"),
             cmd("N50", "复制添加"),
             cmd("D1", "删除(&D)"),
             cmd("E1", "修改(&E)"),
             cmd("N_EditPY", "修改拼音缩写"),
             cmd("N_BatchUpdateCorpInfo", "批量修改单位信息"),
             sep(),
             cmd("N9", "打开网站"),
             cmd("N10", "发送邮件"),
             cmd("N32", "查询手机号码所在地"),
             sep(),
             sub("N_ContactMove", "移动到", {}),
             sub("N4", "打印(&P)", {cmd("N12", "打印选定记录")}),
         }},
        {"PM_Tree",
         "",
         {
             cmd("N_SameLevel", "添加同级分组"),
             cmd("N_ChildrenNode", "添加下级分组"),
             sep(),
             cmd("M_Rename", "修改分组名称"),
             cmd("N_Delete", "删除分组"),
             sep(),
             cmd("N_MoveUp", "上移"),
             cmd("N_MoveDown", "下移"),
             sep(),
             sub("M_GroupMove", "移动到", {}),
             cmd("N53", "通讯录字段名称自定义"),
             cmd("N52", "使用其他分组列表设置"),
         }},
        {"PM_Import", "", {cmd("WabWab1", "导入Wab文件(*.Wab)"), cmd("ExcelXls1", "导入Excel文件(*.Xls)")}},
        {"PM_Export", "", {cmd("N40", "导出列表内容"), cmd("N41", "导出选择记录")}},
        {"PM_Print", "", {cmd("N33", "列表方式"), cmd("N34", "地址卡方式")}},
        {"PM_Search", "", {cmd("N19", "在所有分组中检索"), cmd("N22", "只在所选分组内检索")}},
        {"PM_Tray",
         "",
         {
             cmd("MenuItem1", "显示/隐藏主窗口(&F)"),
             sep(),
             cmd("MenuItem3", "选项(&O)"),
             sep(),
             cmd("MenuItem5", "技术支持网站"),
             cmd("MenuItem6", "帮助(&H)"),
             cmd("MenuItem7", "关于(&A)"),
             sep(),
             cmd("MenuItem9", "退出(&X)"),
         }},
    };
    return menus;
}

QString MainCommands::webSite() {
    // Read as Latin-1, so the address must stay ASCII.
    return QString::fromLatin1(WebSite);
}

QString MainCommands::productPage(int index) {
    // index must lie from 0 to productPageCount() - 1; index 0 gives the site address followed by
    // Products[0].path.
    return webSite() + QString::fromLatin1(Products[index].path);
}

int MainCommands::productPageCount() {
    // std::size of the array, 7 here.
    return int(std::size(Products));
}

} // namespace client
