#pragma once

#include "platform/data/Dialect.h"
#include "platform/data/QueryResult.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace vm {

// A statement parameter: a name (without ":") or, when the name is empty, the next "?" in order.
struct SqlParam {
    QString name;
    QVariant value;
};
using SqlParams = QList<SqlParam>;

// The database connection made from the OLE DB-style string the server hands out. The provider chooses the engine:
// "SQLOLEDB.1"/"SQLOLEDB" is SQL Server through the FreeTDS ODBC driver, "SQLite" the file named by Data Source.
// Failures throw DbError with a text that says what failed.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    QString connectionString() const { return m_connectionString; }
    void setConnectionString(const QString& text) { m_connectionString = text; }
    // Seconds a SQL Server login may take before it fails.
    void setLoginTimeout(int seconds) { m_loginTimeout = seconds; }
    // Seconds a SQL Server statement may wait for its answer, so a server that stops answering cannot hold the
    // program for good; long enough for slow statements on a busy server.
    static constexpr int StatementTimeoutSeconds = 30;

    void open();
    void close();
    bool isConnected() const;

    Dialect::Engine engine() const { return m_dialect.engine(); }
    const Dialect& dialect() const { return m_dialect; }
    QSqlDatabase database() const;

    // Runs every statement of the text; returns the rows the last one changed.
    qint64 execute(const QString& sql, const SqlParams& params = {});
    // Runs an INSERT and returns the key the database gave the new row (null when the table has none).
    QVariant insertReturningKey(const QString& insert, const SqlParams& params);
    QueryResult select(const QString& sql, const SqlParams& params = {});
    QStringList userTables();

    // Use vm::Transaction rather than these. Each throws DbError when the database refuses.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();

    // The ODBC string the SQL Server provider connects with.
    static QString odbcConnectString(const QString& connectionString, int statementTimeoutSeconds);

    // What SQL Server's answer says of a statement's columns, with the statement's base table, that table's columns
    // as the catalogue lists them and its key columns: only the base table's own columns name it as their table.
    static QList<ColumnInfo> describeSqlServerColumns(const QSqlRecord& record, const QString& table,
                                                      const QStringList& tableColumns, const QStringList& keyColumns);

private:
    struct TableInfo {
        QStringList columns;
        QStringList keys;
    };
    TableInfo tableInfo(const QString& table);
    sqlite3* sqliteHandle() const;
    // SQLite: the prepared statement of a single-statement text, kept for the next run; null for several.
    sqlite3_stmt* keptStatement(sqlite3* db, const QByteArray& text);
    void finalizeStatements();
    static constexpr int MaxKeptStatements = 64;
    void checkOpen() const;

    QString m_connectionString;
    QString m_name;
    int m_loginTimeout = 5;
    Dialect m_dialect;
    QHash<QString, TableInfo> m_tables; // SQL Server: catalogue entries read, by lower-case table name
    QHash<QByteArray, sqlite3_stmt*> m_statements;
};

} // namespace vm
