/*
 * Fills a QMenu with the ContactGroup hierarchy, one level per query in SortNum order.
 * BuildGroupMenu empties the menu and starts from the groups whose ParentGroupID is 0. addGroups
 * marks a whole level's GroupIDs as placed before AddGroupSubmenu recurses into each, so a group
 * already placed is not added again. Every choosable entry carries its GroupID as data and calls
 * chosen with itself when triggered.
 */
#include "client/main/GroupMenu.h"

#include "client/main/GroupTree.h"
#include "platform/data/Dataset.h"

#include <QMenu>
#include <QSet>

namespace client {

namespace {

// The lambda captures the action so chosen learns which entry fired; using the action as the
// connection's context ends the connection when the action is deleted.
QAction* addEntry(QMenu* menu, const QString& caption, const QString& hint, int tag,
                  const std::function<void(QAction*)>& chosen) {
    QAction* action = menu->addAction(caption);
    action->setStatusTip(hint);
    action->setData(tag);
    QObject::connect(action, &QAction::triggered, action, [action, chosen] { chosen(action); });
    return action;
}

void addGroups(QMenu* menu, vm::Connection& connection, const QList<GroupRow>& groups,
               const std::function<void(QAction*)>& chosen, QSet<int>& placed);

// One level below the group; a group with subgroups becomes a submenu ending with its own "父节点(" entry.
void AddGroupSubmenu(QMenu* menu, vm::Connection& connection, const GroupRow& group,
                     const std::function<void(QAction*)>& chosen, QSet<int>& placed) {
    QList<GroupRow> children =
        ReadGroupRows(connection, QStringLiteral("select * from ContactGroup Where ParentGroupID= ") +
                                      QString::number(group.groupId) + QStringLiteral(" Order By SortNum "));
    // Children already placed at an earlier level are dropped; when none remain the group becomes
    // a plain entry instead of an empty submenu.
    children.removeIf([&](const GroupRow& child) { return placed.contains(child.groupId); });
    if (children.isEmpty()) {
        addEntry(menu, group.name, group.name, group.groupId, chosen);
        return;
    }
    QMenu* submenu = menu->addMenu(group.name);
    submenu->menuAction()->setStatusTip(group.name);
    submenu->menuAction()->setData(group.groupId);
    addGroups(submenu, connection, children, chosen, placed);
    // Appended after the subgroups because the submenu's own action only opens it and has no
    // chosen connection; this entry makes the parent group itself a target.
    addEntry(submenu, QStringLiteral("父节点(") + group.name + QLatin1Char(')'), group.name, group.groupId, chosen);
}

void addGroups(QMenu* menu, vm::Connection& connection, const QList<GroupRow>& groups,
               const std::function<void(QAction*)>& chosen, QSet<int>& placed) {
    // All ids of a level are marked before any recursion, so a sibling cannot be pulled in again
    // beneath another sibling.
    for (const GroupRow& group : groups) {
        placed.insert(group.groupId);
    }
    for (const GroupRow& group : groups) {
        AddGroupSubmenu(menu, connection, group, chosen, placed);
    }
}

} // namespace

void ClearMenuItems(QMenu* menu) {
    const QList<QAction*> actions = menu->actions();
    // Walks backwards over a snapshot of the actions, since deleting changes the menu's own list.
    for (auto it = actions.crbegin(); it != actions.crend(); ++it) {
        QAction* action = *it;
        // A submenu owned by this menu is emptied first and then deleted; other actions are
        // removed, and deleted only when this menu is their parent, so actions owned elsewhere
        // survive.
        if (QMenu* submenu = action->menu(); submenu && submenu->parent() == menu) {
            ClearMenuItems(submenu);
            delete submenu;
        } else {
            menu->removeAction(action);
            if (action->parent() == menu) {
                delete action;
            }
        }
    }
}

void BuildGroupMenu(QMenu* menu, vm::Connection& connection, bool groupMenu,
                    const std::function<void(QAction*)>& chosen) {
    ClearMenuItems(menu);
    QSet<int> placed;
    addGroups(
        menu, connection,
        ReadGroupRows(connection, QStringLiteral("select * from ContactGroup Where ParentGroupID=0 Order By SortNum ")),
        chosen, placed);
    // Only the group tree's menu offers the root as a target, with 0 as its data.
    if (groupMenu) {
        addEntry(menu, QStringLiteral("根节点"), QStringLiteral("根节点"), 0, chosen);
    }
}

} // namespace client
