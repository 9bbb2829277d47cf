#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace client {

// Files of the attachments: names read from the database made safe, the folder copies and the written copies.

// The name of a stored file without any folder: "\" and "/" both separate, control characters are dropped; an empty
// result, "." or ".." gives the fallback (the row's key).
QString AttachmentBaseName(const QString& fileName, const QString& fallback);

// 14 digits, year to second, of the moment an attachment is added.
QString AttachmentStamp(const QDateTime& moment);

// The database's form of a folder copy's path: "Accessories\" + its name.
QString AttachmentRelativePath(const QString& storedName);

// The file on disk that a row's FilePath names: "Accessories\" + a base name resolving to a file inside
// appPath + "Accessories/", reached without a symbolic link. Empty for anything else.
QString ResolveAttachmentPath(const QString& appPath, const QString& filePath);

// Writes the bytes to the path through a temporary file renamed over it, so an existing file (or link) is replaced
// whole and a failed write leaves it as it was. False with error set on failure.
bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* error);

// Writes a new file; fails when the path exists already, and removes what it wrote when the write fails.
bool WriteNewFile(const QString& path, const QByteArray& bytes, QString* error);

// Copies a file to a new path piece by piece; fails when the target exists, and removes what it wrote when the
// copy fails.
bool CopyToNewFile(const QString& source, const QString& target, QString* error);

// The whole file; false with error set when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error);

} // namespace client
