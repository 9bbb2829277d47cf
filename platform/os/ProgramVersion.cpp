/*
 * Gives the built-in version, reports it only for the running program's own file, and shortens
 * version texts.
 */
#include "platform/os/ProgramVersion.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vm {

QString programVersion() {
    return QStringLiteral(VM_VERSION);
}

QString fileVersion(const QString& filePath) {
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString file = QFileInfo(filePath).canonicalFilePath();
    // Canonical paths resolve links on both sides; a file that does not exist has an empty
    // canonical path and so gets an empty version.
    return !file.isEmpty() && file == self ? programVersion() : QString();
}

QString shortVersion(const QString& version) {
    const int last = version.lastIndexOf(QLatin1Char('.'));
    if (last < 0)
        return {};
    QString text = version.left(last);
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        text.remove(dot, 1);
    return text;
}

} // namespace vm
