#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <stdexcept>

namespace vm {

// A zip archive that cannot be read or extracted; the text is shown to the user as it is.
class ZipError : public std::runtime_error {
public:
    explicit ZipError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Reads and extracts zip archives. Extraction is flat: every file lands directly in the target folder under its
// base name; folders, "..", separators and links inside the archive never lead anywhere else.
class UnZip {
public:
    struct Entry {
        QString name; // as stored in the archive (GBK or UTF-8 names decoded)
        qint64 size = 0;
        bool isDirectory = false;
        bool isLink = false;
    };

    inline static const QString NotAZipText = QStringLiteral("不是一个可用的压缩文件");
    inline static const QString TooLargeText = QStringLiteral("压缩文件中的文件太大");

    void setZipName(const QString& path) { m_zipName = path; }
    QString zipName() const { return m_zipName; }
    void setDestDir(const QString& folder) { m_destDir = folder; }
    QString destDir() const { return m_destDir; }
    // Replace files that exist already (otherwise they are left alone and not counted).
    void setOverwriteAlways(bool on) { m_overwrite = on; }
    // Give extracted files the permissions and modification time stored in the archive.
    void setKeepAttributes(bool on) { m_keepAttributes = on; }

    // The archive's directory. Throws ZipError.
    QList<Entry> readZipDir() const;
    // Extracts every file; the number of files written. Throws ZipError.
    int unzip() const;
    // Extracts only the file stored under the base name `name` (letter case ignored; the last one when several
    // have it) to `target`, replacing it, with `permissions` whatever the archive says. An entry of more than
    // `maxSize` bytes is refused before anything is written. False when the archive holds no such file.
    // Throws ZipError.
    bool extractFile(const QString& name, const QString& target, qint64 maxSize, QFile::Permissions permissions) const;

    // The name a stored entry gets in the target folder; empty when the entry yields no file (also a name holding
    // control characters, which no folder listing shows as they are).
    static QString flatName(const QString& storedName);

private:
    QString m_zipName;
    QString m_destDir;
    bool m_overwrite = false;
    bool m_keepAttributes = false;
};

} // namespace vm
