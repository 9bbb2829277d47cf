#pragma once

#include <functional>

namespace vm {
class Connection;
}

class QAction;
class QMenu;

namespace client {

// Rebuilds a "移动到" submenu from the stored group tree. Every entry carries the target GroupID as its data and
// the name the confirmation names as its status tip; a group with subgroups opens them and ends with an entry
// "父节点(" + name + ")" for itself. The group menu ends with "根节点" (target 0). chosen runs for the entry taken.
void BuildGroupMenu(QMenu* menu, vm::Connection& connection, bool groupMenu,
                    const std::function<void(QAction*)>& chosen);
// Frees every entry of the menu and of its submenus.
void ClearMenuItems(QMenu* menu);

} // namespace client
