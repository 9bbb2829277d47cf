#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace vm {

// An INI file in GBK. Every call opens the file anew and leaves it: nothing is cached, so a value written
// anywhere is seen by the next read. Section and key names compare without regard to letter case.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // The value, or the default when the file, the section or the key is missing. Never creates the file.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Writes [section]key=value, creating file and section as needed. False when it could not be written, also
    // when the file exists but cannot be read: a file it could not read is never replaced.
    bool writeString(const QString& section, const QString& key, const QString& value) const;

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool eraseSection(const QString& section) const;
    // Why the last write failed.
    QString errorString() const { return m_error; }

    // Permissions a file gets when this object creates it (for files holding secrets).
    void setNewFilePermissions(QFileDevice::Permissions permissions) { m_newFilePermissions = permissions; }

private:
    // False when the file exists but could not be read whole.
    bool readLines(QStringList* lines) const;
    QStringList readLines() const;
    bool writeLines(const QStringList& lines) const;

    QString m_path;
    QFileDevice::Permissions m_newFilePermissions = {};
    mutable QString m_error;
};

} // namespace vm
