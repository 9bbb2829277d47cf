#pragma once

#include <QIcon>
#include <QString>

class QAbstractItemView;

namespace client {

// The desktop's file icons, one list for the whole run as the system keeps one, so an index stays valid while the
// program runs. Icons are found by the file name alone (its type by extension); no file is read or touched.

// The attribute of an ordinary file, the only kind looked up.
inline constexpr int FileAttributeNormal = 0x80;

// The index of the icon for a file of this name.
int GetShellIconIndex(const QString& fileName, int attributes = FileAttributeNormal);
// The icon at an index of GetShellIconIndex; a null icon for any other index.
QIcon ShellIcon(int index);
// Gives the view the icon size of the list: kind 1 large icons, any other kind small icons.
void LoadShellImageList(QAbstractItemView* view, int kind);

} // namespace client
