#pragma once

#include <QString>
#include <QVariant>

namespace client {

// The order clause of the sort option [Data]SortIndex: for a loaded group, or for show all (and the quick search).
QString ContactOrderClause(int sortIndex, bool showAll);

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
