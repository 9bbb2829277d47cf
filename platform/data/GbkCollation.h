#pragma once

#include <QByteArray>
#include <QString>

class QSqlDatabase;

namespace vm {

// The collation "GBK" of the SQLite databases: texts compare by their GBK bytes, ASCII letters folded, so names
// sort by pinyin and without regard to letter case, as the Chinese collation of SQL Server does.
int compareGbk(const QByteArray& utf8a, const QByteArray& utf8b);

// Registers the collation on an open QSQLITE connection; false with the reason in error otherwise.
bool registerGbkCollation(const QSqlDatabase& db, QString* error = nullptr);

} // namespace vm
