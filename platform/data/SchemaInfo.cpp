/*
 * Lists index names with one catalog query per engine, reading the first cell of each encoded row
 * as UTF-8.
 */
#include "platform/data/SchemaInfo.h"

#include "platform/data/Connection.h"
#include "platform/data/RowCodec.h"

namespace vm {

QStringList indexNames(Connection& connection) {
    const QString sql = connection.engine() == Dialect::Engine::SqlServer
                            ? QStringLiteral("select name from sysindexes where name is not null")
                            : QStringLiteral("select name from sqlite_master where type = 'index'");
    // sysindexes also holds unnamed rows; the where clause drops them.
    const QueryResult r = connection.select(sql);
    QStringList names;
    for (const QByteArray& row : r.rows) {
        const RowCodec::Cell c = RowCodec::cell(row, 1, 0);
        names << QString::fromUtf8(c.data, c.size);
    }
    return names;
}

} // namespace vm
