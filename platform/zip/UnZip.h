#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <functional>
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

// A look at an entry before any of it is written: `check` receives its first `length` bytes (fewer when the entry
// is shorter) and the size the archive states for it (-1 when it states none), and throws to refuse the entry.
struct EntryHeadCheck {
    int length = 0;
    std::function<void(const QByteArray& head, qint64 statedSize)> check;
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
    using HeadCheck = EntryHeadCheck;

    // Extracts only the file stored under the base name `name` (letter case ignored; the last one when several
    // have it) to `target`, replacing it once it is whole, with `permissions` whatever the archive says; the file
    // is created with them (less the umask), so it is never more open while it is written. An entry of more than
    // `maxSize` bytes, or one that `headCheck` refuses, is refused before anything is written; one that yields
    // more bytes than the archive states is damaged. False when the archive holds no such file. Throws ZipError,
    // or what `headCheck` throws.
    bool extractFile(const QString& name, const QString& target, qint64 maxSize, QFile::Permissions permissions,
                     const HeadCheck& headCheck = {}) const;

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
