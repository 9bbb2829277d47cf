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
    return !file.isEmpty() && file == self ? programVersion() : QString();
}

} // namespace vm
