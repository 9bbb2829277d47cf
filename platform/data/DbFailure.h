#pragma once

#include "platform/data/DbError.h"

#include <QString>

namespace vm {

// The common ways a database refuses work, told apart so that the user reads what happened and what to do
// instead of the engine's English text.
enum class DbFailure { Other, Busy, Full, ReadOnly, Io, Corrupt, CannotOpen };

// sqliteCode: SQLite's result code (0 when unknown); nativeCode: the driver's code (ODBC SQLSTATE or SQLite's
// number as text); text: the engine's own message.
DbFailure classifyDbFailure(int sqliteCode, const QString& nativeCode, const QString& text);
// The Chinese text for a failure; empty for Other.
QString plainDbFailureText(DbFailure failure);
// The error to throw: the plain text with the engine's words as details (logged once here), or the engine's
// words alone when the failure is none of the common ones.
DbError makeDbError(int sqliteCode, const QString& nativeCode, const QString& text);

} // namespace vm
