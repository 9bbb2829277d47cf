#include "client/core/GroupTree.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>

namespace client {

namespace {

struct GroupRow {
    int groupId;
    QString name;
};

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throw GroupError(query.lastError().text());
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        throw GroupError(query.lastError().text());
    }
    return query;
}

QList<GroupRow> childGroups(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query = run(db, sql);
    QList<GroupRow> rows;
    while (query.next()) {
        rows.append(
            {query.value(QStringLiteral("GroupID")).toInt(), query.value(QStringLiteral("GroupName")).toString()});
    }
    return rows;
}

QList<int> childIds(const QSqlDatabase& db, int groupId) {
    QSqlQuery query =
        run(db, QStringLiteral("Select * from ContactGroup Where ParentGroupID = ") + QString::number(groupId));
    QList<int> ids;
    while (query.next()) {
        ids.append(query.value(QStringLiteral("GroupID")).toInt());
    }
    return ids;
}

void addChildGroups(QTreeWidget* tree, QTreeWidgetItem* node, int groupId, const QSqlDatabase& db, const QIcon& icon,
                    QSet<int>& placed) {
    const QList<GroupRow> rows = childGroups(db, QStringLiteral("Select * from ContactGroup Where ParentGroupID=") +
                                                     QString::number(groupId) + QStringLiteral(" Order By SortNum "));
    for (const GroupRow& row : rows) {
        if (placed.contains(row.groupId)) {
            continue;
        }
        placed.insert(row.groupId);
        QTreeWidgetItem* child = AddGroupNode(tree, node, row.groupId, row.name, icon);
        addChildGroups(tree, child, row.groupId, db, icon, placed);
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

// Taking a node out of a tree forgets its expanded state and that of its subtree; this puts it back.
template <typename Reinsert> void moveKeepingExpansion(QTreeWidgetItem* node, Reinsert reinsert) {
    QList<QTreeWidgetItem*> expanded;
    collectExpanded(node, expanded);
    reinsert();
    for (QTreeWidgetItem* item : expanded) {
        item->setExpanded(true);
    }
}

QTreeWidgetItem* takeNode(QTreeWidget* tree, QTreeWidgetItem* node) {
    if (QTreeWidgetItem* parent = node->parent()) {
        return parent->takeChild(parent->indexOfChild(node));
    }
    return tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
}

} // namespace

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

void FillGroupTree(QTreeWidget* tree, const QSqlDatabase& db, const QIcon& icon) {
    tree->clear();
    tree->setUpdatesEnabled(false);
    QSet<int> placed;
    QTreeWidgetItem* lastRoot = nullptr;
    try {
        const QList<GroupRow> roots =
            childGroups(db, QStringLiteral("Select * from ContactGroup Where ParentGroupID=0 Order By SortNum "));
        for (const GroupRow& row : roots) {
            placed.insert(row.groupId);
            lastRoot = AddGroupNode(tree, nullptr, row.groupId, row.name, icon);
            addChildGroups(tree, lastRoot, row.groupId, db, icon, placed);
        }
    } catch (...) {
        tree->setUpdatesEnabled(true);
        throw;
    }
    if (lastRoot) {
        lastRoot->setExpanded(true);
    }
    tree->setUpdatesEnabled(true);
}

QList<int> DescendantGroupIDs(const QSqlDatabase& db, int groupId) {
    QList<int> result;
    QSet<int> seen{groupId};
    // Depth first: a child, then all of its descendants, then the next child.
    std::function<void(int)> walk = [&](int id) {
        for (int child : childIds(db, id)) {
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

QString CollectDescendantGroupIDs(const QSqlDatabase& db, int groupId) {
    const QList<int> ids = DescendantGroupIDs(db, groupId);
    if (ids.isEmpty()) {
        return QString();
    }
    QString text = QStringLiteral(",");
    for (int id : ids) {
        text += QString::number(id) + QLatin1Char(',');
    }
    return text;
}

bool IsMoveRefused(const QSqlDatabase& db, int groupId, int target) {
    QSet<int> seen;
    for (int id = target; id != 0;) {
        if (id == groupId || seen.contains(id)) {
            return true;
        }
        seen.insert(id);
        QSqlQuery query = run(db, QStringLiteral("Select ParentGroupID from ContactGroup Where GroupID = ?"), {id});
        if (!query.next()) {
            return true;
        }
        id = query.value(0).toInt();
    }
    return false;
}

int AddGroup(const QSqlDatabase& db, const QString& name, int parentGroupId) {
    QSqlQuery insert = run(db, QStringLiteral("Insert into ContactGroup (GroupName, ParentGroupID) values (?, ?)"),
                           {name, parentGroupId});
    const QVariant key = insert.lastInsertId();
    if (!key.isValid()) {
        throw GroupError(QStringLiteral("新分组的编号无法读出"));
    }
    const int groupId = key.toInt();
    run(db, QStringLiteral("Update ContactGroup Set SortNum = ? Where GroupID = ?"), {groupId, groupId});
    return groupId;
}

bool RenameGroup(const QSqlDatabase& db, int groupId, const QString& name) {
    QSqlQuery query =
        run(db, QStringLiteral("Update ContactGroup Set GroupName = ? Where GroupID = ?"), {name, groupId});
    return query.numRowsAffected() > 0;
}

void SwapGroupOrder(const QSqlDatabase& db, int first, int second) {
    auto sortNum = [&](int id) {
        QSqlQuery query = run(db, QStringLiteral("Select SortNum from ContactGroup Where GroupID = ?"), {id});
        return query.next() ? query.value(0).toInt() : 0;
    };
    const int firstSort = sortNum(first);
    const int secondSort = sortNum(second);
    run(db, QStringLiteral("Update ContactGroup Set SortNum = ? Where GroupID = ?"), {firstSort, second});
    run(db, QStringLiteral("Update ContactGroup Set SortNum = ? Where GroupID = ?"), {secondSort, first});
}

bool MoveGroupUnder(const QSqlDatabase& db, int groupId, int target) {
    if (IsMoveRefused(db, groupId, target)) {
        return false;
    }
    run(db, QStringLiteral("Update ContactGroup Set ParentGroupID = ? Where GroupID = ?"), {target, groupId});
    return true;
}

void DeleteGroup(const QSqlDatabase& db, int groupId) {
    QList<int> ids = DescendantGroupIDs(db, groupId);
    ids.prepend(groupId);
    QSqlDatabase connection = db;
    const bool inTransaction = connection.transaction();
    try {
        for (int id : ids) {
            run(db, QStringLiteral("Delete From ContactManInfo Where GroupID = ") + QString::number(id));
            run(db, QStringLiteral("Delete From ContactGroup Where GroupID = ") + QString::number(id));
        }
    } catch (...) {
        if (inTransaction) {
            connection.rollback();
        }
        throw;
    }
    if (inTransaction && !connection.commit()) {
        throw GroupError(connection.lastError().text());
    }
}

bool CreateDefaultGroups(const QSqlDatabase& db) {
    if (run(db, QStringLiteral("Select * from ContactGroup ")).next()) {
        return false;
    }
    for (const QString& name : {QStringLiteral("我的家人"), QStringLiteral("我的同学"), QStringLiteral("我的同事")}) {
        run(db, QStringLiteral("Insert into ContactGroup (GroupName, ParentGroupID) values (?, 0)"), {name});
    }
    run(db, QStringLiteral("Update ContactGroup Set SortNum=GroupID "));
    return true;
}

void MoveNodeBefore(QTreeWidgetItem* node, QTreeWidgetItem* sibling) {
    QTreeWidget* tree = node->treeWidget();
    QTreeWidgetItem* parent = node->parent();
    moveKeepingExpansion(node, [&] {
        takeNode(tree, node);
        if (parent) {
            parent->insertChild(parent->indexOfChild(sibling), node);
        } else {
            tree->insertTopLevelItem(tree->indexOfTopLevelItem(sibling), node);
        }
    });
}

void MoveNodeUnder(QTreeWidget* tree, QTreeWidgetItem* node, QTreeWidgetItem* parent) {
    moveKeepingExpansion(node, [&] {
        takeNode(tree, node);
        if (parent) {
            parent->addChild(node);
        } else {
            tree->addTopLevelItem(node);
        }
    });
}

} // namespace client
