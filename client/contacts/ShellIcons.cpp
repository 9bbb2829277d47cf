/*
 * Maps file names to icons through one list kept for the whole run. A file's type is found from
 * the name's extension alone and looked up in that list. A type not seen before has its icon
 * appended, so the index returned is the type's position and stays valid for later ShellIcon
 * calls. LoadShellImageList only sets a view's icon size.
 */
#include "client/contacts/ShellIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMimeDatabase>
#include <QStyle>

namespace client {

namespace {

// Icons by file type, in the order they were first asked for.
struct ShellImageList {
    QStringList types;
    QList<QIcon> icons;
};

ShellImageList& imageList() {
    static ShellImageList list;
    return list;
}

QIcon iconForType(const QMimeType& type) {
    const QIcon fallback = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // Falls back from the type's own theme icon to its generic theme icon, and then to the style's
    // plain file icon.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
}

} // namespace

int GetShellIconIndex(const QString& fileName, int attributes) {
    Q_UNUSED(attributes);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    ShellImageList& list = imageList();
    // A second name of a type already seen gets the index stored for the first one.
    const qsizetype known = list.types.indexOf(type.name());
    if (known >= 0)
        return int(known);
    list.types.append(type.name());
    list.icons.append(iconForType(type));
    return int(list.icons.size() - 1);
}

QIcon ShellIcon(int index) {
    const ShellImageList& list = imageList();
    return index >= 0 && index < list.icons.size() ? list.icons[index] : QIcon();
}

void LoadShellImageList(QAbstractItemView* view, int kind) {
    const int side = kind == 1 ? 32 : 16;
    view->setIconSize(QSize(side, side));
}

} // namespace client
