/*
 * Implements IniFile by reading the whole file into a list of lines on each call, editing that
 * list in memory, and writing it all back. Writes go through QSaveFile, encoded as GBK with CR LF
 * line ends. findSection finds the first header whose name matches, ignoring case, and the
 * position of the next header after it. Only that first section is ever read or edited. Failures
 * leave their reason in m_error.
 */
#include "platform/settings/IniFile.h"

#include "platform/settings/IniSyntax.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QSaveFile>

namespace vm {

namespace {

using ini::isSectionLine;
using ini::sameName;
using ini::splitKey;

// Index range [begin, end) of the section's body lines, or begin = -1 when the section is missing.
void findSection(const QStringList& lines, const QString& section, int& header, int& end) {
    // header is the index of the header line itself, and the body runs from header + 1 up to end.
    // With the lines "[a]", "x=1", "[b]", looking up section "A" gives header 0 and end 2.
    header = -1;
    end = static_cast<int>(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (!isSectionLine(lines[i].trimmed(), &name))
            continue;
        if (header >= 0) {
            end = i;
            return;
        }
        if (sameName(name, section))
            header = i;
    }
}

} // namespace

bool IniFile::readLines(QStringList* lines) const {
    lines->clear();
    QFile file(m_path);
    // A missing file reads as an empty list and counts as success, which lets writeString create
    // it.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    // A partial read is a failure, so writeString and eraseSection never replace a file they could
    // not read whole.
    if (file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        return false;
    }
    *lines = ini::linesOf(data);
    return true;
}

QStringList IniFile::readLines() const {
    QStringList lines;
    // Ignores failure and returns whatever was read, so a read error makes readString return the
    // default.
    readLines(&lines);
    return lines;
}

bool IniFile::writeLines(const QStringList& lines) const {
    const bool existed = QFile::exists(m_path);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // Keeps the permissions of an existing file. A new file gets m_newFilePermissions only if they
    // were set to something non-zero.
    if (existed)
        file.setPermissions(QFile::permissions(m_path));
    else if (m_newFilePermissions)
        file.setPermissions(m_newFilePermissions);
    QByteArray data;
    for (const QString& line : lines) {
        data += toGbk(line);
        data += "\r\n";
    }
    // A short write or a failed commit is an error. QSaveFile renames only on a successful commit,
    // so the old file stays as it was.
    if (file.write(data) != data.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const QStringList lines = readLines();
    int header = -1;
    int end = 0;
    findSection(lines, section, header, end);
    if (header < 0)
        return defaultValue;
    for (int i = header + 1; i < end; ++i) {
        QString k;
        QString v;
        if (splitKey(lines[i], k, v) && sameName(k, key))
            return v;
    }
    return defaultValue;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) const {
    QStringList lines;
    if (!readLines(&lines))
        return false;
    int header = -1;
    int end = 0;
    findSection(lines, section, header, end);
    const QString entry = key + QLatin1Char('=') + value;
    // A missing section is appended at the end, preceded by a blank line unless the last line is
    // already blank.
    if (header < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        return writeLines(lines);
    }
    // A new key goes right after the section's last non-blank line, so blank lines before the next
    // header stay where they are.
    int lastContent = header;
    for (int i = header + 1; i < end; ++i) {
        QString k;
        QString v;
        if (splitKey(lines[i], k, v) && sameName(k, key)) {
            lines[i] = entry;
            return writeLines(lines);
        }
        if (!lines[i].trimmed().isEmpty())
            lastContent = i;
    }
    lines.insert(lastContent + 1, entry);
    return writeLines(lines);
}

QStringList IniFile::sections() const {
    QStringList result;
    for (const QString& line : readLines()) {
        QString name;
        if (isSectionLine(line.trimmed(), &name))
            result << name;
    }
    return result;
}

QStringList IniFile::keys(const QString& section) const {
    const QStringList lines = readLines();
    int header = -1;
    int end = 0;
    findSection(lines, section, header, end);
    QStringList result;
    // The header >= 0 test is inside the loop condition, so a missing section yields an empty
    // list.
    for (int i = header + 1; header >= 0 && i < end; ++i) {
        QString k;
        QString v;
        if (splitKey(lines[i], k, v))
            result << k;
    }
    return result;
}

bool IniFile::eraseSection(const QString& section) const {
    QStringList lines;
    if (!readLines(&lines))
        return false;
    int header = -1;
    int end = 0;
    findSection(lines, section, header, end);
    if (header < 0)
        return true;
    // Removes the header and its whole body, including any trailing blank lines, up to the next
    // header.
    lines.erase(lines.begin() + header, lines.begin() + end);
    return writeLines(lines);
}

} // namespace vm
