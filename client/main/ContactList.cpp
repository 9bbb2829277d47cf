/*
 * Builds the names of the per-group layout files under cfgPath, picks the file to load or save for
 * a group, and holds the contact grid's alternate-row test.
 */
#include "client/main/ContactList.h"

#include <QFileInfo>

namespace client {

bool IsAlternateRow(int row) {
    // Row 3 gives (3+1)%2 == 0, so true; row 0 gives 1, so false.
    return (row + 1) % 2 == 0;
}

QString GroupLayoutFile(const QString& cfgPath, int groupId) {
    return cfgPath + QStringLiteral("List_") + QString::number(groupId) + QStringLiteral("_Contact.Ini");
}

QString GroupLayoutToLoad(const QString& cfgPath, int groupId) {
    const QString own = GroupLayoutFile(cfgPath, groupId);
    return QFileInfo::exists(own) ? own : cfgPath + QStringLiteral("Contact.Ini");
}

QString GroupLayoutToSave(const QString& cfgPath, int groupId, bool singleList, int curEditRight) {
    if (!singleList || groupId == 0 || curEditRight != 1) {
        return QString();
    }
    return GroupLayoutFile(cfgPath, groupId);
}

} // namespace client
