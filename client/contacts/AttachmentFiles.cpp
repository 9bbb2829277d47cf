/*
 * Helpers that turn attachment names read from the database into plain file names, map a stored
 * relative path to a file inside the application's "Accessories" folder, and read or write whole
 * files with an error text. The writers differ in what they allow at the target:
 * WriteFileReplacing swaps in a complete new file, while WriteNewFile and CopyToNewFile refuse an
 * existing path and delete their own partial output when they fail.
 */
#include "client/contacts/AttachmentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace client {

namespace {

const QString FolderName = QStringLiteral("Accessories");

} // namespace

QString AttachmentBaseName(const QString& fileName, const QString& fallback) {
    QString name = fileName;
    // Cuts at whichever separator comes last, so "C:\dir/sub\x.txt" leaves "x.txt"; with no
    // separator both searches give -1 and the name is kept whole.
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name) {
        if (c.category() != QChar::Other_Control)
            clean.append(c);
    }
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return fallback;
    return clean;
}

QString AttachmentStamp(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString AttachmentRelativePath(const QString& storedName) {
    return FolderName + QLatin1Char('\\') + storedName;
}

QString ResolveAttachmentPath(const QString& appPath, const QString& filePath) {
    const QString prefix = FolderName + QLatin1Char('\\');
    if (!filePath.startsWith(prefix))
        return QString();
    const QString name = filePath.mid(prefix.size());
    // Rejects any name that cleaning would change, so "..\x" (cleaned to "x") or a name holding a
    // control character gives an empty result.
    if (AttachmentBaseName(name, QString()) != name)
        return QString();
    const QString folder = QDir(appPath).filePath(FolderName);
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink() || !folderInfo.isDir())
        return QString();
    const QString path = folder + QLatin1Char('/') + name;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return QString();
    // Both sides are resolved to canonical paths, so the file is accepted only when its real
    // parent directory is the real Accessories folder.
    if (QFileInfo(info.canonicalPath()).canonicalFilePath() != folderInfo.canonicalFilePath())
        return QString();
    return path;
}

bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // Without commit the temporary file is discarded, so a failed open or short write leaves any
    // existing target as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool WriteNewFile(const QString& path, const QByteArray& bytes, QString* error) {
    QFile file(path);
    // NewOnly makes the open fail on an existing path, so no existing file is truncated; nothing
    // was created, so nothing is removed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) == bytes.size() && file.flush()) {
        // Closing flushes again and can fail, so the error is checked after close.
        file.close();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    if (error)
        *error = file.errorString();
    file.close();
    file.remove();
    return false;
}

bool CopyToNewFile(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // A fixed 1 MiB buffer, whatever the size of the source.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) {
            ok = false;
            if (error)
                *error = in.errorString();
            break;
        }
        if (n == 0)
            break;
        if (out.write(chunk.constData(), n) != n) {
            ok = false;
            if (error)
                *error = out.errorString();
            break;
        }
    }
    if (ok && out.flush()) {
        out.close();
        if (out.error() == QFileDevice::NoError)
            return true;
    }
    // A failure inside the loop has already set the error; only a flush or close failure sets it
    // here.
    if (ok && error)
        *error = out.errorString();
    out.close();
    out.remove();
    return false;
}

bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        *bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace client
