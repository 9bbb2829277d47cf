#pragma once

#include <QString>
#include <QStringList>

namespace vm {

// Copies of SQLite database files made with SQLite's online backup API: a copy is consistent even while other
// connections write (it reads in one transaction), and a file is only ever replaced whole. Failures throw
// vm::DbError with a reason in plain words.
namespace SqliteBackup {

// How long a copy waits for other connections' locks.
inline constexpr int DefaultBusyTimeoutMs = 10000;

// Copies the database `source` to `target`: written to a temporary file in the target's folder and renamed over
// `target` only when complete; an existing `target` is replaced then.
void copyDatabase(const QString& source, const QString& target, int busyTimeoutMs = DefaultBusyTimeoutMs);

// "" when `file` is a whole SQLite database (integrity check "ok") holding every table of `tables`; otherwise
// why it is not.
QString checkDatabase(const QString& file, const QStringList& tables);

// Puts the content of the database `source` into the database `live` in one write transaction, so connections
// that keep `live` open see the old or the new content, never a mix.
void restoreDatabase(const QString& source, const QString& live, int busyTimeoutMs = DefaultBusyTimeoutMs);

} // namespace SqliteBackup

} // namespace vm
