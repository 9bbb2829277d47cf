/*
 * Mirrors the ContactGroup table in a QTreeWidget and runs the group commands on the database.
 * FillGroupTree reads the roots (ParentGroupID 0) and then each node's children in SortNum order.
 * It stores every GroupID under GroupIDRole so that NodeGroupID and FindGroupNode can map items
 * back to rows. The commands change rows only, and MoveNodeBefore and MoveNodeUnder shift the
 * items, with moveKeepingState restoring expansion and the current item. Every parent-chain walk
 * keeps a seen set, so a loop in ParentGroupID ends it.
 */
#include "client/core/GroupTree.h"

#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DbError.h"

#include <QSet>
#include <QSignalBlocker>
#include <QSqlError>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>

namespace client {

namespace {

// The first column of the first row, or null.
QVariant firstValue(vm::Connection& connection, const QString& sql, const QVariant& parameter) {
    vm::Dataset query;
    query.setConnection(&connection);
    query.setSql(sql);
    query.setParameter(QStringLiteral("ID"), parameter);
    query.open();
    // An empty result gives an invalid QVariant, which IsMoveRefused reads as a missing group.
    return query.isEmpty() ? QVariant() : query.field(0)->value();
}

// placed is shared by the whole fill, so each GroupID appears once and a loop in ParentGroupID
// cannot recurse forever; siblings keep their SortNum order.
void AddChildGroups(QTreeWidget* tree, QTreeWidgetItem* node, int groupId, vm::Connection& connection,
                    const QIcon& icon, QSet<int>& placed) {
    const QList<GroupRow> rows =
        ReadGroupRows(connection, QStringLiteral("Select * from ContactGroup Where ParentGroupID=") +
                                      QString::number(groupId) + QStringLiteral(" Order By SortNum "));
    for (const GroupRow& row : rows) {
        if (placed.contains(row.groupId)) {
            continue;
        }
        placed.insert(row.groupId);
        QTreeWidgetItem* child = AddGroupNode(tree, node, row.groupId, row.name, icon);
        AddChildGroups(tree, child, row.groupId, connection, icon, placed);
    }
}

// The walk goes on below collapsed items, since a child can stay expanded under a collapsed
// parent.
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
    collectExpanded(node, expanded);
    QTreeWidgetItem* current = tree->currentItem();
    // The blocker lasts to the end of the function, so the restored expansion and the
    // setCurrentItem call emit nothing either.
    const QSignalBlocker blocker(tree);
    reinsert();
    for (QTreeWidgetItem* item : expanded) {
        item->setExpanded(true);
    }
    // current may be node itself or lie inside its subtree; both are back in the tree by now.
    if (current) {
        tree->setCurrentItem(current);
    }
}

QTreeWidgetItem* takeNode(QTreeWidget* tree, QTreeWidgetItem* node) {
    if (QTreeWidgetItem* parent = node->parent()) {
        return parent->takeChild(parent->indexOfChild(node));
    }
    return tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
}

} // namespace

QList<GroupRow> ReadGroupRows(vm::Connection& connection, const QString& sql) {
    vm::Dataset query;
    query.setConnection(&connection);
    query.setSql(sql);
    query.open();
    QList<GroupRow> rows;
    for (query.first(); !query.eof(); query.next()) {
        rows.append({query.fieldByName(QStringLiteral("GroupID"))->asInteger(),
                     query.fieldByName(QStringLiteral("GroupName"))->asString()});
    }
    return rows;
}

// A null item gives 0, the ParentGroupID of a root.
int NodeGroupID(const QTreeWidgetItem* node) {
    return node ? node->data(0, GroupIDRole).toInt() : 0;
}

QTreeWidgetItem* FindGroupNode(QTreeWidget* tree, int groupId) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (NodeGroupID(*it) == groupId) {
            return *it;
        }
    }
    return nullptr;
}

// Strictly below: a node equal to ancestor gives false.
bool IsNodeBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
    if (!node || !ancestor) {
        return false;
    }
    for (const QTreeWidgetItem* up = node->parent(); up; up = up->parent()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

QTreeWidgetItem* AddGroupNode(QTreeWidget* tree, QTreeWidgetItem* parent, int groupId, const QString& name,
                              const QIcon& icon) {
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

// The catch turns updates back on before rethrowing, so a failed read leaves a usable, partly
// filled tree.
void FillGroupTree(QTreeWidget* tree, vm::Connection& connection, const QIcon& icon) {
    tree->clear();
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
    // Only the last root read, the one with the highest SortNum, is expanded; an empty table
    // leaves lastRoot null.
    if (lastRoot) {
        lastRoot->setExpanded(true);
    }
    tree->setUpdatesEnabled(true);
}

// One query runs per group reached, and children come in the order the query gives them. Example:
// if 5 has children 7 and 8 and 7 has child 9, walk(5) appends 7, then 9, then 8. seen starts with
// groupId, so a chain looping back to it adds nothing.
QList<int> DescendantGroupIDs(vm::Connection& connection, int groupId) {
    QList<int> result;
    QSet<int> seen{groupId};
    // Depth first: a child, then all of its descendants, then the next child.
    std::function<void(int)> walk = [&](int id) {
        const QList<GroupRow> children = ReadGroupRows(
            connection, QStringLiteral("Select * from ContactGroup Where ParentGroupID = ") + QString::number(id));
        for (const GroupRow& row : children) {
            const int child = row.groupId;
            if (seen.contains(child)) {
                continue;
            }
            seen.insert(child);
            result.append(child);
            walk(child);
        }
    };
    walk(groupId);
    return result;
}

QString CollectDescendantGroupIDs(vm::Connection& connection, int groupId) {
    const QList<int> ids = DescendantGroupIDs(connection, groupId);
    if (ids.isEmpty()) {
        return QString();
    }
    // Each id is enclosed in commas: [7, 9, 8] gives ",7,9,8,".
    QString text = QStringLiteral(",");
    for (int id : ids) {
        text += QString::number(id) + QLatin1Char(',');
    }
    return text;
}

// Climbs from target to 0. Moving 5 under 9, where 9's parent is 7 and 7's parent is 5, reaches 5
// and is refused. Target 0 never enters the loop, so the top level is always allowed.
bool IsMoveRefused(vm::Connection& connection, int groupId, int target) {
    QSet<int> seen;
    for (int id = target; id != 0;) {
        if (id == groupId || seen.contains(id)) {
            return true;
        }
        seen.insert(id);
        const QVariant parent =
            firstValue(connection, QStringLiteral("Select ParentGroupID from ContactGroup Where GroupID = :ID"), id);
        if (!parent.isValid()) {
            return true;
        }
        id = parent.toInt();
    }
    return false;
}

// SortNum is set in a second statement, once the new GroupID is known.
int AddGroup(vm::Connection& connection, const QString& name, int parentGroupId) {
    const QVariant key = connection.insertReturningKey(
        QStringLiteral("Insert into ContactGroup (GroupName, ParentGroupID) values (?, ?)"),
        {{QString(), name}, {QString(), parentGroupId}});
    const int groupId = key.toInt();
    connection.execute(QStringLiteral("Update ContactGroup Set SortNum = ? Where GroupID = ?"),
                       {{QString(), groupId}, {QString(), groupId}});
    return groupId;
}

bool RenameGroup(vm::Connection& connection, int groupId, const QString& name) {
    return connection.execute(QStringLiteral("Update ContactGroup Set GroupName = ? Where GroupID = ?"),
                              {{QString(), name}, {QString(), groupId}}) > 0;
}

// Both SortNums are read before either write, so first 3 and second 8 end as 8 and 3. A missing
// group reads as 0.
void SwapGroupOrder(vm::Connection& connection, int first, int second) {
    auto sortNum = [&](int id) {
        return firstValue(connection, QStringLiteral("Select SortNum from ContactGroup Where GroupID = :ID"), id)
            .toInt();
    };
    const int firstSort = sortNum(first);
    const int secondSort = sortNum(second);
    const QString update = QStringLiteral("Update ContactGroup Set SortNum = ? Where GroupID = ?");
    connection.execute(update, {{QString(), firstSort}, {QString(), second}});
    connection.execute(update, {{QString(), secondSort}, {QString(), first}});
}

bool MoveGroupUnder(vm::Connection& connection, int groupId, int target) {
    if (IsMoveRefused(connection, groupId, target)) {
        return false;
    }
    connection.execute(QStringLiteral("Update ContactGroup Set ParentGroupID = ? Where GroupID = ?"),
                       {{QString(), target}, {QString(), groupId}});
    return true;
}

void DeleteGroup(vm::Connection& connection, int groupId) {
    QList<int> ids = DescendantGroupIDs(connection, groupId);
    // The group itself is deleted first, then its descendants depth first; each group's contacts
    // go before its row.
    ids.prepend(groupId);
    QSqlDatabase db = connection.database();
    // transaction() is false when none could be started; the deletes then run unwrapped, with no
    // rollback or commit.
    const bool inTransaction = db.transaction();
    try {
        for (int id : ids) {
            connection.execute(QStringLiteral("Delete From ContactManInfo Where GroupID = ") + QString::number(id));
            connection.execute(QStringLiteral("Delete From ContactGroup Where GroupID = ") + QString::number(id));
        }
    } catch (...) {
        if (inTransaction) {
            db.rollback();
        }
        throw;
    }
    if (inTransaction && !db.commit()) {
        throw vm::DbError(db.lastError().text());
    }
}

bool CreateDefaultGroups(vm::Connection& connection) {
    if (!ReadGroupRows(connection, QStringLiteral("Select * from ContactGroup ")).isEmpty()) {
        return false;
    }
    for (const QString& name : {QStringLiteral("我的家人"), QStringLiteral("我的同学"), QStringLiteral("我的同事")}) {
        connection.execute(QStringLiteral("Insert into ContactGroup (GroupName, ParentGroupID) values (?, 0)"),
                           {{QString(), name}});
    }
    // The table held only the three new rows, so they sort by GroupID.
    connection.execute(QStringLiteral("Update ContactGroup Set SortNum=GroupID "));
    return true;
}

// sibling must share node's parent. Its index is taken after node is removed: with A, B, C, moving
// C before B finds B at 1 and gives A, C, B.
void MoveNodeBefore(QTreeWidgetItem* node, QTreeWidgetItem* sibling) {
    QTreeWidget* tree = node->treeWidget();
    QTreeWidgetItem* parent = node->parent();
    moveKeepingState(tree, node, [&] {
        takeNode(tree, node);
        if (parent) {
            parent->insertChild(parent->indexOfChild(sibling), node);
        } else {
            tree->insertTopLevelItem(tree->indexOfTopLevelItem(sibling), node);
        }
    });
}

// node goes last under parent, or last at the top level when parent is null; ParentGroupID is not
// touched.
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
