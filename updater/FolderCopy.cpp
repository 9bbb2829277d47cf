/*
 * Copies the plain files of a download folder into a program folder one at a time:
 * copyDownloadedFiles checks both folders and lists the names, copyFileWithRetries repeats
 * copyFileOnce with pauses taken from CopyTiming, and copyFileOnce writes a temporary file beside
 * the target and renames it over the target.
 */
#include "updater/FolderCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace updater {

namespace {

// Looks at the entry itself, never through a link.
bool isPlainFile(const QString& path) {
    std::error_code error;
    // symlink_status reports on a link itself, so a link to a file is not a plain file; any error,
    // such as a missing path, gives false.
    const auto status = std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error);
    return !error && std::filesystem::is_regular_file(status);
}

bool copyContents(QFile& from, QFile& to) {
    // 1 << 20 is 1,048,576 bytes, so a large file is never held in memory whole.
    constexpr qint64 chunk = 1 << 20;
    while (!from.atEnd()) {
        const QByteArray bytes = from.read(chunk);
        // An empty read counts as a failure only when the device reports an error.
        if (bytes.isEmpty() && from.error() != QFileDevice::NoError)
            return false;
        if (to.write(bytes) != bytes.size())
            return false;
    }
    return to.flush();
}

} // namespace

void CopyTiming::pause(int ms) const {
    if (wait)
        wait(ms);
    else
        QThread::msleep(ms);
}

int CopyTiming::maxTries() const {
    if (retryIntervalMs <= 0)
        return 1;
    // With the defaults, 60000 / 100 gives 600 tries; a limit of 50 with an interval of 100 gives
    // 0, which is raised to 1.
    return qMax(1, retryLimitMs / retryIntervalMs);
}

QString folderOf(const QString& argument) {
    QString folder = argument;
    // The size check keeps a lone "/" as it is; "C:\Prog\" becomes "C:\Prog".
    if (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/')))
        folder.chop(1);
    return folder;
}

bool copyFileOnce(const QString& source, const QString& target) {
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo targetInfo(target);
    // The mode is read from the target only when it is a regular file, so a link at the target
    // gets the source's mode.
    const QFile::Permissions mode = isPlainFile(target) ? targetInfo.permissions() : from.permissions();

    QTemporaryFile temporary(targetInfo.absolutePath() + QStringLiteral("/.Update-XXXXXX"));
    if (!temporary.open() || !copyContents(from, temporary) || !temporary.setPermissions(mode))
        return false;
    temporary.close();
    // The temporary file sits in the target's folder, so the rename stays on one file system.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // Only after a successful rename is auto-removal turned off; on every earlier failure the
    // temporary file is deleted when it goes out of scope.
    temporary.setAutoRemove(false);
    return true;
}

bool copyFileWithRetries(const QString& source, const QString& target, const CopyTiming& timing) {
    const int tries = timing.maxTries();
    for (int i = 0; i < tries; ++i) {
        const bool copied = copyFileOnce(source, target);
        // The pause comes before the result is checked, so a successful copy also waits one
        // interval.
        timing.pause(timing.retryIntervalMs);
        if (copied)
            return true;
    }
    return false;
}

QStringList copyDownloadedFiles(const QString& downloadFolder, const QString& programFolder, const CopyTiming& timing) {
    QStringList copied;
    const QString from = folderOf(downloadFolder);
    const QString to = folderOf(programFolder);
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isDir() || !QFileInfo(to).isDir())
        return copied;
    const QDir source(from);
    const QDir target(to);
    const QStringList names =
        source.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        // entryList with QDir::Files can still list links to files, which are dropped here.
        if (!isPlainFile(source.filePath(name)))
            continue;
        if (copyFileWithRetries(source.filePath(name), target.filePath(name), timing))
            copied << name;
    }
    return copied;
}

} // namespace updater
