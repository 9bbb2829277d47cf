#pragma once

#include "client/core/ContactStatements.h"

#include <QColor>
#include <QString>

namespace client {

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
