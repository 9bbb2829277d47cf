#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace vm {

// Copies of SQLite database files made with SQLite's online backup API: a copy is consistent even while other
// connections write (it reads in one transaction), and a file is only ever replaced whole. Failures throw
// vm::DbError with a reason in plain words.
namespace SqliteBackup {

// How long a copy waits for other connections' locks.
inline constexpr int DefaultBusyTimeoutMs = 10000;

// The permissions for a copy of the database file `live`: read and write for its owner, and for its group and others
// the read and write that `live` grants them, never more (0600 for a live file of 0600 or 0400, 0640 for one of
// 0640). Only the owner's for a file that cannot be examined.
QFile::Permissions copyPermissions(const QString& live);

// Copies the database `source` to `target`: written to a temporary file in the target's folder and renamed over
// `target` only when complete; an existing `target` is replaced then. The copy has `permissions` from the moment
// it is created (less what the umask takes away), and so has its journal, so that it is never more open than
// that, not even while it is written; without `permissions`, those of copyPermissions(source).
void copyDatabase(const QString& source, const QString& target, int busyTimeoutMs = DefaultBusyTimeoutMs);
void copyDatabase(const QString& source, const QString& target, QFile::Permissions permissions,
                  int busyTimeoutMs = DefaultBusyTimeoutMs);

// The bytes of a SQLite database's header, which checkHeader reads.
inline constexpr int HeaderSize = 100;

// "" when `head`, the first bytes of a file of `size` bytes (-1: size unknown), is the header of a SQLite
// database of that size: the header string "SQLite format 3", a valid page size and, where the header states the
// database's size (pages times page size), exactly `size`, otherwise a whole number of pages; otherwise why it is
// not. Tells a file that is no database apart from its first bytes, before the rest is read or unpacked.
QString checkHeader(const QByteArray& head, qint64 size);

// "" when `file` is a whole SQLite database (integrity check "ok") holding every table of `tables`; otherwise
// why it is not.
QString checkDatabase(const QString& file, const QStringList& tables);

// Puts the content of the database `source` into the database `live` in one write transaction, so connections
// that keep `live` open see the old or the new content, never a mix.
void restoreDatabase(const QString& source, const QString& live, int busyTimeoutMs = DefaultBusyTimeoutMs);

} // namespace SqliteBackup

} // namespace vm
