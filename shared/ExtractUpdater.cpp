#include "shared/ExtractUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// The resource is compiled into a static library: naming its initialiser keeps it linked into the programs.
static void initUpdaterResource() {
    static const bool done = [] {
        Q_INIT_RESOURCE(updater);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

UpdaterWriteResult failure(const QString& path, const QString& reason) {
    UpdaterWriteResult result;
    result.ok = false;
    result.error = QStringLiteral("无法创建文件 \"%1\"。%2").arg(QDir::toNativeSeparators(path), reason);
    return result;
}

} // namespace

UpdaterWriteResult ExtractUpdater() {
    return ExtractUpdater(QCoreApplication::applicationDirPath());
}

UpdaterWriteResult ExtractUpdater(const QString& folder, const QString& resource) {
    initUpdaterResource();
    const QString path = QDir(folder).filePath(QStringLiteral("Update.exe"));
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink())
        return {};

    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return failure(path, source.errorString());
    const QByteArray bytes = source.readAll();

    // NewOnly: never writes through a link or over a file that appeared meanwhile.
    constexpr QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, executable))
        return failure(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.setPermissions(executable) || !file.flush()) {
        const QString reason = file.errorString();
        // A cut-off updater would be kept for good, as an existing one is never replaced.
        file.remove();
        return failure(path, reason);
    }
    file.close();
    UpdaterWriteResult result;
    result.written = true;
    return result;
}
