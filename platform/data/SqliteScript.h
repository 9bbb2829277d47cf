#pragma once

#include <QByteArray>
#include <QString>

class QSqlDatabase;

namespace vm {

// Runs a script of SQL statements (UTF-8, separated by ";") on an open QSQLITE connection.
bool runSqliteScript(const QSqlDatabase& db, const QByteArray& script, QString* error = nullptr);

// Makes a new SQLite database file from a script, with the GBK collation registered while it runs.
// Refuses a file that already exists.
bool createSqliteDatabase(const QString& fileName, const QByteArray& script, QString* error = nullptr);

} // namespace vm
