/*
 * Loads the ContactGroup hierarchy into a QTreeWidget and provides the node helpers the main
 * window uses. Each node stores its GroupID under GroupIDRole, which NodeGroupID and FindGroupNode
 * read back. FillGroupTree reads the roots and recurses through AddChildGroups with one shared
 * placed set, so a group is added at most once. The move functions take a node out and reinsert it
 * inside moveKeepingState, which restores the subtree's expanded flags and the current item while
 * the tree's signals are blocked.
 */
#include "client/main/GroupTree.h"

#include "platform/data/Connection.h"

#include <QSet>
#include <QSignalBlocker>
#include <QSqlError>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace client {

namespace {

void AddChildGroups(QTreeWidget* tree, QTreeWidgetItem* node, int groupId, vm::Connection& connection,
                    const QIcon& icon, QSet<int>& placed) {
    const QList<GroupRow> rows =
        ReadGroupRows(connection, QStringLiteral("Select * from ContactGroup Where ParentGroupID=") +
                                      QString::number(groupId) + QStringLiteral(" Order By SortNum "));
    for (const GroupRow& row : rows) {
        // A group already placed elsewhere is skipped, so it shows up only once in the tree.
        if (placed.contains(row.groupId)) {
            continue;
        }
        placed.insert(row.groupId);
        QTreeWidgetItem* child = AddGroupNode(tree, node, row.groupId, row.name, icon);
        AddChildGroups(tree, child, row.groupId, connection, icon, placed);
    }
}

void collectExpanded(QTreeWidgetItem* node, QList<QTreeWidgetItem*>& expanded) {
    if (node->isExpanded()) {
        expanded.append(node);
    }
    for (int i = 0; i < node->childCount(); ++i) {
        collectExpanded(node->child(i), expanded);
    }
}

// Taking a node out of a tree forgets its expanded state and that of its subtree, and moves the selection away
// from it; this puts both back without the tree reporting a selection change.
template <typename Reinsert> void moveKeepingState(QTreeWidget* tree, QTreeWidgetItem* node, Reinsert reinsert) {
    QList<QTreeWidgetItem*> expanded;
    // The list includes the node itself when expanded; the pointers stay valid because the items
    // are only moved, never deleted.
    collectExpanded(node, expanded);
    QTreeWidgetItem* current = tree->currentItem();
    // The blocker lives until the function returns, so it covers the restoring of expanded flags
    // and of the current item too.
    const QSignalBlocker blocker(tree);
    reinsert();
    for (QTreeWidgetItem* item : expanded) {
        item->setExpanded(true);
    }
    if (current) {
        tree->setCurrentItem(current);
    }
}

QTreeWidgetItem* takeNode(QTreeWidget* tree, QTreeWidgetItem* node) {
    if (QTreeWidgetItem* parent = node->parent()) {
        // takeChild and takeTopLevelItem detach the item without deleting it, so the caller can
        // insert it again.
        return parent->takeChild(parent->indexOfChild(node));
    }
    return tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
}

} // namespace

int NodeGroupID(const QTreeWidgetItem* node) {
    // Null gives 0, the same value the menus use for the root; a node without the role also gives
    // 0, since toInt of an invalid QVariant is 0.
    return node ? node->data(0, GroupIDRole).toInt() : 0;
}

QTreeWidgetItem* NodeAfterRemoval(QTreeWidgetItem* node) {
    if (!node)
        return nullptr;
    QTreeWidgetItem* parent = node->parent();
    QTreeWidget* tree = node->treeWidget();
    // A node outside any tree gets index -1 and count 0, so the checks below fall through to its
    // parent.
    const int index = parent ? parent->indexOfChild(node) : tree ? tree->indexOfTopLevelItem(node) : -1;
    const int count = parent ? parent->childCount() : tree ? tree->topLevelItemCount() : 0;
    const auto sibling = [&](int i) { return parent ? parent->child(i) : tree->topLevelItem(i); };
    // With siblings A, B, C: for B (index 1, count 3) this returns C; for C (index 2) the next
    // check returns B; for an only child the parent is returned.
    if (index >= 0 && index + 1 < count)
        return sibling(index + 1);
    if (index > 0)
        return sibling(index - 1);
    return parent;
}

QTreeWidgetItem* FindGroupNode(QTreeWidget* tree, int groupId) {
    // QTreeWidgetItemIterator visits nodes depth-first in display order, so the first match in
    // that order is returned.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (NodeGroupID(*it) == groupId) {
            return *it;
        }
    }
    return nullptr;
}

bool IsNodeBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
    if (!node || !ancestor) {
        return false;
    }
    // Starts at the parent, so a node is never below itself.
    for (const QTreeWidgetItem* up = node->parent(); up; up = up->parent()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

QTreeWidgetItem* AddGroupNode(QTreeWidget* tree, QTreeWidgetItem* parent, int groupId, const QString& name,
                              const QIcon& icon) {
    // The item is created without an owner and handed to parent or tree, which then owns it.
    auto* node = new QTreeWidgetItem(QStringList{name});
    node->setData(0, GroupIDRole, groupId);
    node->setIcon(0, icon);
    if (parent) {
        parent->addChild(node);
    } else {
        tree->addTopLevelItem(node);
    }
    return node;
}

void FillGroupTree(QTreeWidget* tree, vm::Connection& connection, const QIcon& icon) {
    tree->clear();
    // Painting is off for the bulk insert; the catch turns it back on before rethrowing, so a
    // failed query does not leave the tree unpainted.
    tree->setUpdatesEnabled(false);
    QSet<int> placed;
    QTreeWidgetItem* lastRoot = nullptr;
    try {
        const QList<GroupRow> roots = ReadGroupRows(
            connection, QStringLiteral("Select * from ContactGroup Where ParentGroupID=0 Order By SortNum "));
        for (const GroupRow& row : roots) {
            placed.insert(row.groupId);
            lastRoot = AddGroupNode(tree, nullptr, row.groupId, row.name, icon);
            AddChildGroups(tree, lastRoot, row.groupId, connection, icon, placed);
        }
    } catch (...) {
        tree->setUpdatesEnabled(true);
        throw;
    }
    // Only the last root is expanded; with no rows nothing is.
    if (lastRoot) {
        lastRoot->setExpanded(true);
    }
    tree->setUpdatesEnabled(true);
}

void MoveNodeBefore(QTreeWidgetItem* node, QTreeWidgetItem* sibling) {
    QTreeWidget* tree = node->treeWidget();
    // The parent is read before the take, which detaches the node from it.
    QTreeWidgetItem* parent = node->parent();
    moveKeepingState(tree, node, [&] {
        takeNode(tree, node);
        if (parent) {
            // sibling's index is read after the node was taken out, so inserting there places the
            // node just before sibling whether it came from above or below.
            parent->insertChild(parent->indexOfChild(sibling), node);
        } else {
            tree->insertTopLevelItem(tree->indexOfTopLevelItem(sibling), node);
        }
    });
}

void MoveNodeUnder(QTreeWidget* tree, QTreeWidgetItem* node, QTreeWidgetItem* parent) {
    moveKeepingState(tree, node, [&] {
        takeNode(tree, node);
        if (parent) {
            parent->addChild(node);
        } else {
            tree->addTopLevelItem(node);
        }
    });
}

} // namespace client
