#pragma once

#include <QColor>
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

// Background of every second row of the contact grid (rows counted from 0, so rows 1, 3, 5 ...).
inline const QColor AlternateRowColor = QColor(0xEE, 0xEE, 0xEE);
bool IsAlternateRow(int row);

// The layout file of a group's list while SingleList is on.
QString GroupLayoutFile(const QString& cfgPath, int groupId);
// The file the list of a group loads while SingleList is on: the group's own, else the main "Contact.Ini".
QString GroupLayoutToLoad(const QString& cfgPath, int groupId);
// The file the layout of the group being left is saved to; empty when nothing may be written (SingleList off,
// no group, or a user without edit right).
QString GroupLayoutToSave(const QString& cfgPath, int groupId, bool singleList, int curEditRight);

} // namespace client
