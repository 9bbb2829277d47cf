#pragma once

#include <QList>
#include <QString>

namespace vm {
class Connection;
}

namespace client {

// One ContactGroup row as the tree and the move-to menus list it.
struct GroupRow {
    int groupId;
    QString name;
};

// GroupID and GroupName of the rows a statement on ContactGroup gives, in its order.
QList<GroupRow> ReadGroupRows(vm::Connection& connection, const QString& sql);

// ",7,9,8," for the groups below groupId in depth-first order, "" when it has none. A parent chain that loops
// (another client can write one) is walked once, so the walk always ends.
QString CollectDescendantGroupIDs(vm::Connection& connection, int groupId);
QList<int> DescendantGroupIDs(vm::Connection& connection, int groupId);

// True when target is the group itself, lies below it, or its parent chain loops or ends at a missing group:
// moving the group there would cut it off from the roots.
bool IsMoveRefused(vm::Connection& connection, int groupId, int target);

// The group commands. Values are bound; a new group gets its own GroupID as SortNum. Database errors throw
// vm::DbError.
int AddGroup(vm::Connection& connection, const QString& name, int parentGroupId);
bool RenameGroup(vm::Connection& connection, int groupId, const QString& name);
void SwapGroupOrder(vm::Connection& connection, int first, int second);
// Sets ParentGroupID unless the move is refused; SortNum stays.
bool MoveGroupUnder(vm::Connection& connection, int groupId, int target);
// Deletes the group, every group below it in the table (also those the tree does not show yet) and the contacts
// of all of them, so no group or contact is left without its parent.
void DeleteGroup(vm::Connection& connection, int groupId);
// On an empty ContactGroup adds "我的家人", "我的同学", "我的同事" as roots ordered by their GroupID; true when
// it did.
bool CreateDefaultGroups(vm::Connection& connection);

} // namespace client
