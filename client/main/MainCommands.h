#pragma once

#include <QString>

#include <vector>

namespace client {

// One entry of a menu or tool bar of the main window: a command, a separator or a submenu. The handler of a
// command is the main window's slot named after the entry ("TB_Add" -> "TB_AddClick()").
struct CommandDef {
    const char* name = nullptr; // objectName of the item; nullptr for a separator
    const char* caption = "";
    const char* hint = "";
    const char* shortcut = "";
    const char* dropDown = ""; // a tool button's drop-down popup menu
    std::vector<CommandDef> children;
    bool submenu = false; // children may be added at run time

    bool isSeparator() const { return name == nullptr; }
    bool isSubmenu() const { return submenu; }
    QString handler() const;
};

// A menu of the menu bar or a popup menu.
struct MenuDef {
    const char* name;
    const char* caption;
    std::vector<CommandDef> items;
};

// The commands of the main window, in the order they are drawn.
class MainCommands {
public:
    static const std::vector<CommandDef>& toolBar();
    static const std::vector<MenuDef>& mainMenu();
    // PM_Edit, PM_Tree, PM_Import, PM_Export, PM_Print, PM_Search, PM_Tray
    static const std::vector<MenuDef>& popupMenus();

    // The maker's web site and the product pages under "了解更多Velmora产品" (N43 to N49, in that order).
    static QString webSite();
    static QString productPage(int index);
    static int productPageCount();
};

} // namespace client
