#pragma once

#include "client/core/Groups.h"

#include <QIcon>
#include <QList>
#include <QString>

namespace vm {
class Connection;
}

class QTreeWidget;
class QTreeWidgetItem;

namespace client {

// A tree node keeps its group's GroupID under this role.
inline constexpr int GroupIDRole = Qt::UserRole;

// The node's GroupID; 0 for no node.
int NodeGroupID(const QTreeWidgetItem* node);
// The first node in tree order holding the group, or null.
QTreeWidgetItem* FindGroupNode(QTreeWidget* tree, int groupId);
// True when node lies somewhere below ancestor (not when they are the same node).
bool IsNodeBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor);

// The node that becomes current when this one is removed: the next sibling, else the previous one, else the parent.
QTreeWidgetItem* NodeAfterRemoval(QTreeWidgetItem* node);

// A new node as the last child of parent, or the last root when parent is null.
QTreeWidgetItem* AddGroupNode(QTreeWidget* tree, QTreeWidgetItem* parent, int groupId, const QString& name,
                              const QIcon& icon = QIcon());

// Rebuilds the tree from ContactGroup: roots and then each node's children in SortNum order, the last root
// expanded. Selects nothing and leaves the tree's signals alone; the callers decide both.
void FillGroupTree(QTreeWidget* tree, vm::Connection& connection, const QIcon& icon = QIcon());

// Moves the node to stand just before sibling (same parent), keeping the expanded state of its subtree.
void MoveNodeBefore(QTreeWidgetItem* node, QTreeWidgetItem* sibling);
// Moves the node to be the last child of parent, or the last root when parent is null.
void MoveNodeUnder(QTreeWidget* tree, QTreeWidgetItem* node, QTreeWidgetItem* parent);

} // namespace client
