/*
 * Runs the group commands on the ContactGroup table and, for deletes, on ContactManInfo, without
 * touching any tree widget. ReadGroupRows turns a statement into GroupID/GroupName pairs, and
 * DescendantGroupIDs, IsMoveRefused and the commands build on it and on firstValue. Parent chains
 * are followed with a seen set, so a loop written into ParentGroupID ends each walk. Every call
 * goes straight to the connection; only DeleteGroup groups its statements in a transaction.
 */
#include "client/core/Groups.h"

#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DbError.h"
#include "platform/data/Transaction.h"

#include <QSet>
#include <QSqlError>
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
    // No row, as for a missing GroupID, gives an invalid QVariant; toInt reads it as 0.
    return query.isEmpty() ? QVariant() : query.field(0)->value();
}

} // namespace

QList<GroupRow> ReadGroupRows(vm::Connection& connection, const QString& sql) {
    vm::Dataset query;
    query.setConnection(&connection);
    query.setSql(sql);
    query.open();
    QList<GroupRow> rows;
    // Rows keep the statement's own order; GroupID and GroupName must be among its columns.
    for (query.first(); !query.eof(); query.next()) {
        rows.append({query.fieldByName(QStringLiteral("GroupID"))->asInteger(),
                     query.fieldByName(QStringLiteral("GroupName"))->asString()});
    }
    return rows;
}

// Example: 5 with children 7 and 8, and 7 with child 9, gives [7, 9, 8]; sibling order is whatever
// the query returns, as the statement has no ORDER BY.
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
    QString text = QStringLiteral(",");
    for (int id : ids) {
        text += QString::number(id) + QLatin1Char(',');
    }
    return text;
}

bool IsMoveRefused(vm::Connection& connection, int groupId, int target) {
    QSet<int> seen;
    // 0 is the top level, so target 0 skips the loop and is allowed. With 9 under 7 under 5,
    // moving 5 under 9 climbs 9, 7, 5 and is refused.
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

int AddGroup(vm::Connection& connection, const QString& name, int parentGroupId) {
    const QVariant key = connection.insertReturningKey(
        QStringLiteral("Insert into ContactGroup (GroupName, ParentGroupID) values (?, ?)"),
        {{QString(), name}, {QString(), parentGroupId}});
    const int groupId = key.toInt();
    // The key is needed first, so SortNum is set by a second statement.
    connection.execute(QStringLiteral("Update ContactGroup Set SortNum = ? Where GroupID = ?"),
                       {{QString(), groupId}, {QString(), groupId}});
    return groupId;
}

bool RenameGroup(vm::Connection& connection, int groupId, const QString& name) {
    // False when no row was changed, for example for an unknown groupId.
    return connection.execute(QStringLiteral("Update ContactGroup Set GroupName = ? Where GroupID = ?"),
                              {{QString(), name}, {QString(), groupId}}) > 0;
}

void SwapGroupOrder(vm::Connection& connection, int first, int second) {
    auto sortNum = [&](int id) {
        return firstValue(connection, QStringLiteral("Select SortNum from ContactGroup Where GroupID = :ID"), id)
            .toInt();
    };
    // Both values are read before either write, so first 3 and second 8 end as 8 and 3.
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
    ids.prepend(groupId);
    // commit is reached only after every delete ran; the group goes first, then its descendants,
    // each with its contacts before its row.
    vm::Transaction transaction(connection);
    for (int id : ids) {
        connection.execute(QStringLiteral("Delete From ContactManInfo Where GroupID = ") + QString::number(id));
        connection.execute(QStringLiteral("Delete From ContactGroup Where GroupID = ") + QString::number(id));
    }
    transaction.commit();
}

bool CreateDefaultGroups(vm::Connection& connection) {
    if (!ReadGroupRows(connection, QStringLiteral("Select * from ContactGroup ")).isEmpty()) {
        return false;
    }
    for (const QString& name : {QStringLiteral("我的家人"), QStringLiteral("我的同学"), QStringLiteral("我的同事")}) {
        connection.execute(QStringLiteral("Insert into ContactGroup (GroupName, ParentGroupID) values (?, 0)"),
                           {{QString(), name}});
    }
    // Only the three new rows exist here, so they sort by GroupID.
    connection.execute(QStringLiteral("Update ContactGroup Set SortNum=GroupID "));
    return true;
}

} // namespace client
