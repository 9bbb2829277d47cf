#pragma once

#include "platform/data/Connection.h"

#include <QString>
#include <QVariant>

namespace vm {
class Dataset;
}

namespace client {

// The order clause of the sort option [Data]SortIndex: for a loaded group, or for show all (and the quick search).
QString ContactOrderClause(int sortIndex, bool showAll);

// A statement with the values bound to its placeholders.
struct BoundStatement {
    QString sql;
    vm::SqlParams params;
};

// The ids a group's list covers: the group alone, or with displayAll the group, its descendants (",7,9," as
// CollectDescendantGroupIDs gives them) and "-1" to close the list.
QString GroupIdList(int groupId, bool displayAll, const QString& descendants);

// The quick search for key over 37 columns. The key is bound as :Key ("%" + key + "%") and, upper-cased for PY,
// as :KeyU. groupId 0 searches all groups; otherwise the ids of GroupIdList.
BoundStatement QuickSearchStatement(const QString& key, int groupId, bool displayAll, const QString& descendants,
                                    int sortIndex);

// The letter tab's list: "全" for all contacts, else those whose PY begins with the letter.
QString LetterTabStatement(const QString& tab);

// Gives every contact without PY the pinyin initials of its name in one transaction; a row that fails stops the
// walk and the rows before it keep their PY.
void FillMissingPinyin(vm::Connection& connection);

// The statement that lists a group. With displayAll the descendants (",7,9," as CollectDescendantGroupIDs gives
// them) are listed with it.
QString GroupContactsStatement(int groupId, bool displayAll, const QString& descendants, int sortIndex);
QString ShowAllStatement(int sortIndex);

// "共" + n + "条记录"
QString RecordCountText(qint64 rows);

// RecID of a row whose record number is recNo (-1 while it is being appended).
int RecID(int recNo);
// "MM-dd" of the birthday, empty when it is null.
QString PersonBirth2(const QVariant& birthDay);

} // namespace client
