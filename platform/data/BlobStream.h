#pragma once

#include <QString>

class QIODevice;

namespace vm {

class Connection;

// Large values pass between a file and one row's blob column in pieces: on SQLite the whole value is never held in
// memory. The row is found by its integer key (on SQLite the row id). Table and column names are the program's own,
// never a user's. Both throw DbError, also when the file side fails. Defined beside Connection.
void writeBlob(Connection& connection, const QString& table, const QString& column, const QString& keyColumn,
               qint64 key, QIODevice& source, qint64 size);
// A NULL value writes nothing.
void readBlob(Connection& connection, const QString& table, const QString& column, const QString& keyColumn, qint64 key,
              QIODevice& target);

} // namespace vm
