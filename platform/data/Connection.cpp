/*
 * Runs SQL against SQLite or SQL Server behind one Connection, chosen by the Provider of the
 * connection string when open() is called. Both engines are registered with QSqlDatabase under a
 * per-object name. On SQLite, execute, select, transactions, blobs and PreparedStatement work on
 * the raw sqlite3 handle behind the Qt driver, while SQL Server goes through QSqlQuery over ODBC.
 * Rows are packed cell by cell with RowCodec::Writer into a QueryResult beside one ColumnInfo per
 * column. open() must come before any other call, and close() drops kept statements and the table
 * cache before removing the registered database.
 */
#include "platform/data/Connection.h"

#include "platform/data/BlobStream.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DbError.h"
#include "platform/data/DbFailure.h"
#include "platform/data/GbkCollation.h"
#include "platform/data/PreparedStatement.h"
#include "platform/data/RowCodec.h"
#include "platform/text/DateFormats.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>

#include <sqlite3.h>

namespace vm {

namespace {

// Reads the extended error code and message from the handle, so it must be called before anything
// else runs on that handle.
DbError sqliteError(sqlite3* db) {
    return makeDbError(sqlite3_extended_errcode(db), QString(), QString::fromUtf8(sqlite3_errmsg(db)));
}

// Prefers the server's own text and falls back to Qt's general error text when the driver supplied
// none.
DbError driverError(const QSqlError& e) {
    return makeDbError(0, e.nativeErrorCode(), e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

DbError queryError(const QSqlQuery& q) {
    return driverError(q.lastError());
}

// The table a single-table statement reads, for statements whose columns do not say it.
QString tableOfStatement(const QString& sql) {
    // Takes the first name after the first FROM, removes brackets and double quotes, and keeps the
    // last dotted part. "from [dbo].[Orders] o" gives "Orders"; a statement with no FROM gives an
    // empty string.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([\\w\\[\\]\\.\"]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(sql);
    if (!m.hasMatch())
        return {};
    QString t = m.captured(1);
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    return t.section(QLatin1Char('.'), -1);
}

// Binds one value in the forms the SQLite tables keep: dates as "yyyy-MM-dd", date-times as
// "yyyy-MM-dd HH:mm:ss", never ISO with "T".
int bindSqlite(sqlite3_stmt* st, int index, const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
    // Booleans bind as 0 or 1 through toLongLong, like the other integer types.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, v.toDouble());
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local QByteArray is destroyed when
    // this returns.
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(st, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDate: {
        const QByteArray t = DateFormats::formatDate(v.toDate()).toUtf8();
        return sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime: {
        const QByteArray t = DateFormats::formatDateTime(v.toDateTime()).toUtf8();
        return sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

void bindAll(sqlite3* db, sqlite3_stmt* st, const SqlParams& params) {
    // Unnamed parameters take positions 1, 2, ... in list order, counting only unnamed ones, so
    // {a, Key, b} puts a at 1 and b at 2. Named parameters look up ":name". A name the statement
    // lacks, or a position beyond its parameter count, is skipped rather than treated as an error,
    // because execute binds the same list to every statement of a multi-statement text.
    int positional = 0;
    for (const SqlParam& p : params) {
        int index = 0;
        if (p.name.isEmpty()) {
            index = ++positional;
        } else {
            index = sqlite3_bind_parameter_index(st, (QLatin1Char(':') + p.name).toUtf8().constData());
            if (index == 0)
                continue;
        }
        if (index > sqlite3_bind_parameter_count(st))
            continue;
        if (bindSqlite(st, index, p.value) != SQLITE_OK)
            throw sqliteError(db);
    }
}

// A kept statement is reset and its values cleared after each run, so the next run starts as a fresh one.
class StatementRun {
public:
    // Resets on scope exit, also when stepping throws, so a kept statement never stays mid-run or
    // keeps the last values.
    explicit StatementRun(sqlite3_stmt* st) : m_st(st) {}
    ~StatementRun() {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

private:
    sqlite3_stmt* m_st;
};

class SqliteStatement {
public:
    // sql is advanced past the statement just prepared, which lets execute loop over several
    // statements. get() is null when only whitespace or comments remain, and finalizing null in
    // the destructor does nothing.
    SqliteStatement(sqlite3* db, const char*& sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_st, &sql) != SQLITE_OK)
            throw sqliteError(db);
    }
    ~SqliteStatement() { sqlite3_finalize(m_st); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    sqlite3_stmt* get() const { return m_st; }

    void bind(sqlite3* db, const SqlParams& params) { bindAll(db, m_st, params); }

private:
    sqlite3_stmt* m_st = nullptr;
};

// Unnamed values are added in order, and named ones bind to ":name", the same convention as the
// SQLite path.
void bindQuery(QSqlQuery& q, const SqlParams& params) {
    for (const SqlParam& p : params) {
        if (p.name.isEmpty())
            q.addBindValue(p.value);
        else
            q.bindValue(QLatin1Char(':') + p.name, p.value);
    }
}

// Any Qt value type not listed here, strings included, counts as text.
FieldType typeOfMeta(int id) {
    switch (id) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::Text;
    }
}

// Encodes a driver value in the forms the SQLite path stores: booleans as integers, dates and
// date-times as formatted text. Rows from both engines therefore hold the same cell forms.
void encodeVariant(RowCodec::Writer& w, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        w.addNull();
        return;
    }
    switch (typeOfMeta(v.typeId())) {
    case FieldType::Integer:
    case FieldType::Boolean:
        w.addInt(v.toLongLong());
        return;
    case FieldType::Float:
        w.addDouble(v.toDouble());
        return;
    case FieldType::Blob: {
        const QByteArray b = v.toByteArray();
        w.addBlob(b.constData(), b.size());
        return;
    }
    case FieldType::Date: {
        const QByteArray t = DateFormats::formatDate(v.toDate()).toUtf8();
        w.addText(t.constData(), t.size());
        return;
    }
    case FieldType::DateTime: {
        const QByteArray t = DateFormats::formatDateTime(v.toDateTime()).toUtf8();
        w.addText(t.constData(), t.size());
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        w.addText(t.constData(), t.size());
    }
    }
}

} // namespace

// The UUID-based name gives each Connection its own entry in QSqlDatabase's global registry, so
// several connections can be open at once.
Connection::Connection(QObject* parent)
    : QObject(parent), m_name(QStringLiteral("vm-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

Connection::~Connection() {
    close();
}

QString Connection::odbcConnectString(const QString& connectionString, int statementTimeoutSeconds) {
    return ConnectionString::parse(connectionString).toOdbc(statementTimeoutSeconds);
}

void Connection::open() {
    // Reopening starts from a clean state: any earlier connection and its cached table info are
    // dropped first.
    close();
    m_tables.clear();
    const ConnectionString cs = ConnectionString::parse(m_connectionString);
    const QString provider = cs.value(QStringLiteral("Provider")).trimmed();
    if (provider.isEmpty())
        throw DbError(QStringLiteral("no provider in the connection string"));
    if (!provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        const QString file = cs.value(QStringLiteral("Data Source"));
        if (file.isEmpty())
            throw DbError(QStringLiteral("no database file (Data Source) in the connection string"));
        // The file must already exist; the SQLite driver would otherwise create an empty database.
        if (!QFileInfo(file).isFile())
            throw DbError(QStringLiteral("database file not found: %1").arg(file));
        m_dialect = Dialect(Dialect::Engine::Sqlite);
        {
            // The inner block lets the local QSqlDatabase copy die before the function returns. On
            // failure the copy is emptied first, since removeDatabase expects no copies still in
            // use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(file);
            // Waits up to 5000 ms for a lock held by another process before a statement fails as
            // busy.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            // If the GBK collation cannot be registered, the file is closed and the message is
            // left in error. On success, foreign key enforcement is switched off for this handle.
            QString error;
            if (!db.open())
                error = db.lastError().text();
            else if (!registerGbkCollation(db, &error))
                db.close();
            else
                sqlite3_exec(sqliteHandle(), "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
            if (!error.isEmpty()) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                throw DbError(QStringLiteral("cannot open database file %1: %2").arg(file, error));
            }
        }
        return;
    }
    // Apart from SQLite, only the SQLOLEDB provider names are accepted. They are served by the
    // ODBC driver, with the connection string rewritten by toOdbc.
    if (provider.compare(QLatin1String("SQLOLEDB.1"), Qt::CaseInsensitive) &&
        provider.compare(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive))
        throw DbError(QStringLiteral("unknown provider: %1").arg(provider));
    m_dialect = Dialect(Dialect::Engine::SqlServer);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        db.setDatabaseName(cs.toOdbc(StatementTimeoutSeconds));
        // The login timeout comes from m_loginTimeout; the statement timeout is part of the ODBC
        // string itself.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(m_loginTimeout));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            // Without it the server cuts text and image values at 4 KB.
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SET TEXTSIZE 2147483647")))
                error = q.lastError().text();
        }
    }
    // The QSqlDatabase copy has left its block by now, so the registration can be removed before
    // throwing.
    if (!error.isEmpty()) {
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(QStringLiteral("cannot connect to SQL Server %1: %2")
                          .arg(cs.value(QStringLiteral("Data Source")), error.trimmed()));
    }
}

void Connection::close() {
    // Kept statements belong to the SQLite handle, so they are finalized before the driver closes
    // it.
    m_tables.clear();
    finalizeStatements();
    // Closing a connection that was never opened, or is already closed, does nothing more.
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::isConnected() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(m_name, false);
}

void Connection::checkOpen() const {
    if (!isConnected())
        throw DbError(QStringLiteral("the database connection is not open"));
}

// The Qt SQLite driver's handle variant holds a sqlite3 pointer, read here directly. The result
// has meaning only when the engine is SQLite and the database is open.
sqlite3* Connection::sqliteHandle() const {
    const QVariant handle = database().driver()->handle();
    return *static_cast<sqlite3* const*>(handle.data());
}

// Cached by the exact UTF-8 text, so the same SQL with different spacing is prepared separately.
sqlite3_stmt* Connection::keptStatement(sqlite3* db, const QByteArray& text) {
    if (sqlite3_stmt* st = m_statements.value(text))
        return st;
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK)
        throw sqliteError(db);
    // Trailing blanks and semicolons after the first statement do not count as more text. "INSERT
    // ...;\n" is kept, while "DELETE ...; INSERT ..." returns null, and execute then runs it
    // statement by statement.
    while (tail && (*tail == ' ' || *tail == '\n' || *tail == '\r' || *tail == '\t' || *tail == ';'))
        ++tail;
    if (!st || (tail && *tail)) {
        // Texts of several statements run one by one, prepared each time.
        sqlite3_finalize(st);
        return nullptr;
    }
    // When the cache is full, every kept statement is finalized, not only the oldest, and caching
    // starts over.
    if (m_statements.size() >= MaxKeptStatements)
        finalizeStatements();
    m_statements.insert(text, st);
    return st;
}

void Connection::finalizeStatements() {
    for (sqlite3_stmt* st : std::as_const(m_statements))
        sqlite3_finalize(st);
    m_statements.clear();
}

qint64 Connection::execute(const QString& sql, const SqlParams& params) {
    checkOpen();
    if (engine() == Dialect::Engine::Sqlite) {
        sqlite3* db = sqliteHandle();
        const QByteArray text = sql.toUtf8();
        // A statement run again and again (the rows of an import) is prepared once.
        if (sqlite3_stmt* kept = keptStatement(db, text)) {
            StatementRun run(kept);
            bindAll(db, kept, params);
            int rc;
            // Any rows a statement returns are stepped through and discarded; only the change
            // count is used.
            while ((rc = sqlite3_step(kept)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                throw sqliteError(db);
            return sqlite3_changes(db);
        }
        // A multi-statement text is prepared one statement at a time, each bound with the same
        // list. The count returned is that of the last statement, and an empty text returns 0.
        const char* tail = text.constData();
        qint64 changed = 0;
        while (*tail) {
            SqliteStatement st(db, tail);
            if (!st.get())
                break;
            st.bind(db, params);
            int rc;
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                throw sqliteError(db);
            changed = sqlite3_changes(db);
        }
        return changed;
    }
    QSqlQuery q(database());
    if (!q.prepare(sql))
        throw queryError(q);
    bindQuery(q, params);
    if (!q.exec())
        throw queryError(q);
    // Qt returns -1 here when the driver cannot tell how many rows changed.
    return q.numRowsAffected();
}

QVariant Connection::insertReturningKey(const QString& insert, const SqlParams& params) {
    checkOpen();
    if (engine() == Dialect::Engine::Sqlite) {
        // The row id is that of the last insert on this handle, so no other insert may run between
        // these two calls.
        execute(insert, params);
        return QVariant(qint64(sqlite3_last_insert_rowid(sqliteHandle())));
    }
    QSqlQuery q(database());
    // The dialect rewrites the insert so that it also returns the new key. Result sets are walked
    // until one is a query with a row, and its first value is the key; if none has one, an invalid
    // QVariant is returned.
    if (!q.prepare(m_dialect.insertReturningKey(insert)))
        throw queryError(q);
    bindQuery(q, params);
    if (!q.exec())
        throw queryError(q);
    do {
        if (q.isSelect() && q.next())
            return q.value(0);
    } while (q.nextResult());
    return {};
}

QueryResult Connection::select(const QString& sql, const SqlParams& params) {
    checkOpen();
    QueryResult result;
    // Computed for both engines but used only on SQL Server, where result columns do not name
    // their table.
    const QString statementTable = tableOfStatement(sql);
    if (engine() == Dialect::Engine::Sqlite) {
        sqlite3* db = sqliteHandle();
        const QByteArray text = sql.toUtf8();
        const char* tail = text.constData();
        // Only the first statement of the text is prepared and run; an empty text is an error.
        SqliteStatement st(db, tail);
        if (!st.get())
            throw DbError(QStringLiteral("empty statement"));
        st.bind(db, params);
        sqlite3_stmt* s = st.get();
        const int n = sqlite3_column_count(s);
        std::vector<bool> typed(n, false);
        for (int i = 0; i < n; ++i) {
            ColumnInfo c;
            c.name = QString::fromUtf8(sqlite3_column_name(s, i));
            // A column with a declared type takes it from the declaration. An expression such as
            // count(*) has none, so it takes the storage class of its first non-NULL value:
            // INTEGER gives Integer.
            const char* decl = sqlite3_column_decltype(s, i);
            if (decl) {
                c.type = fieldTypeFromDeclared(QString::fromUtf8(decl), &c.size);
                typed[i] = true;
            }
            // Table and origin names are null for expressions, so only plain table columns get
            // table, origin, key and auto-increment information.
            const char* table = sqlite3_column_table_name(s, i);
            const char* origin = sqlite3_column_origin_name(s, i);
            if (table && origin) {
                c.table = QString::fromUtf8(table);
                c.origin = QString::fromUtf8(origin);
                int notNull = 0, pk = 0, autoinc = 0;
                if (sqlite3_table_column_metadata(db, sqlite3_column_database_name(s, i), table, origin, nullptr,
                                                  nullptr, &notNull, &pk, &autoinc) == SQLITE_OK) {
                    c.key = pk;
                    // A primary key of integer type counts as auto-incrementing even without the
                    // AUTOINCREMENT keyword.
                    c.autoIncrement = autoinc || (pk && c.type == FieldType::Integer);
                }
            }
            result.columns.append(c);
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            RowCodec::Writer w(n);
            for (int i = 0; i < n; ++i) {
                const int type = sqlite3_column_type(s, i);
                if (!typed[i] && type != SQLITE_NULL) {
                    result.columns[i].type = type == SQLITE_INTEGER ? FieldType::Integer
                                             : type == SQLITE_FLOAT ? FieldType::Float
                                             : type == SQLITE_BLOB  ? FieldType::Blob
                                                                    : FieldType::Text;
                    typed[i] = true;
                }
                // Each cell is copied in its stored class, not its declared type, so text stored
                // in an integer column stays text.
                switch (type) {
                case SQLITE_INTEGER:
                    w.addInt(sqlite3_column_int64(s, i));
                    break;
                case SQLITE_FLOAT:
                    w.addDouble(sqlite3_column_double(s, i));
                    break;
                case SQLITE_BLOB: {
                    const void* b = sqlite3_column_blob(s, i);
                    w.addBlob(b, sqlite3_column_bytes(s, i));
                    break;
                }
                case SQLITE_TEXT: {
                    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                    // sqlite3_column_bytes is called after sqlite3_column_text so that it gives
                    // the byte length of the UTF-8 text just fetched.
                    w.addText(t, sqlite3_column_bytes(s, i));
                    break;
                }
                default:
                    w.addNull();
                }
            }
            result.rows.push_back(w.finish());
        }
        if (rc != SQLITE_DONE)
            throw sqliteError(db);
        return result;
    }

    QSqlQuery q(database());
    // Forward-only lets the driver stream rows instead of caching them for scrolling back.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw queryError(q);
    bindQuery(q, params);
    if (!q.exec())
        throw queryError(q);
    const QSqlRecord rec = q.record();
    // The column and key names of the statement's table are looked up, once per table, to tell
    // which result columns belong to it.
    const TableInfo info = statementTable.isEmpty() ? TableInfo() : tableInfo(statementTable);
    result.columns = describeSqlServerColumns(rec, statementTable, info.columns, info.keys);
    const int n = rec.count();
    while (q.next()) {
        RowCodec::Writer w(n);
        for (int i = 0; i < n; ++i)
            encodeVariant(w, q.value(i));
        result.rows.push_back(w.finish());
    }
    // An error while fetching ends the next() loop just as the last row does, so it is checked
    // once after the loop.
    if (q.lastError().isValid())
        throw queryError(q);
    return result;
}

// SQLite runs the statements on its own handle, so the transaction does too; the ODBC driver keeps its own state of
// automatic commits, which only QSqlDatabase's calls change.
void Connection::beginTransaction() {
    checkOpen();
    if (engine() == Dialect::Engine::Sqlite) {
        execute(QStringLiteral("BEGIN"));
        return;
    }
    QSqlDatabase db = database();
    if (!db.transaction()) {
        const DbError e = driverError(db.lastError());
        // A driver error without details is replaced by a message naming the step that failed.
        throw e.details().isEmpty() ? DbError(QStringLiteral("cannot begin a transaction: %1").arg(e.message())) : e;
    }
}

void Connection::commitTransaction() {
    checkOpen();
    if (engine() == Dialect::Engine::Sqlite) {
        execute(QStringLiteral("COMMIT"));
        return;
    }
    QSqlDatabase db = database();
    if (!db.commit())
        throw driverError(db.lastError());
}

void Connection::rollbackTransaction() {
    checkOpen();
    if (engine() == Dialect::Engine::Sqlite) {
        // After some failures SQLite has already rolled back on its own.
        if (!sqlite3_get_autocommit(sqliteHandle()))
            execute(QStringLiteral("ROLLBACK"));
        return;
    }
    QSqlDatabase db = database();
    if (!db.rollback())
        throw driverError(db.lastError());
}

// Read once per table and connection: the list opens the same few statements again and again.
Connection::TableInfo Connection::tableInfo(const QString& table) {
    // Cached under the lowercased name, so "Orders" and "orders" share one entry until open() or
    // close() clears the cache.
    const QString cacheKey = table.toLower();
    auto it = m_tables.constFind(cacheKey);
    if (it != m_tables.constEnd())
        return *it;
    TableInfo info;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ? "
                                  "ORDER BY ORDINAL_POSITION")))
        throw queryError(q);
    q.addBindValue(table);
    if (!q.exec())
        throw queryError(q);
    // Column names are trimmed as they are read from INFORMATION_SCHEMA.
    while (q.next())
        info.columns << q.value(0).toString().trimmed();
    const QSqlIndex primary = database().primaryIndex(table);
    for (int i = 0; i < primary.count(); ++i)
        info.keys << primary.fieldName(i);
    m_tables.insert(cacheKey, info);
    return info;
}

QList<ColumnInfo> Connection::describeSqlServerColumns(const QSqlRecord& record, const QString& table,
                                                       const QStringList& tableColumns, const QStringList& keyColumns) {
    QList<ColumnInfo> columns;
    QSet<QString> taken;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        ColumnInfo c;
        c.name = f.name();
        c.type = typeOfMeta(f.metaType().id());
        // Text columns keep a size only for lengths 1 to 8000; longer ones become Memo with size
        // 0. Example: length 50 gives Text of size 50, and length 2147483647 gives Memo.
        c.size = c.type == FieldType::Text && f.length() > 0 && f.length() <= 8000 ? int(f.length()) : 0;
        if (c.type == FieldType::Text && f.length() > 8000)
            c.type = FieldType::Memo;
        // A column is the base table's when the table has a column of that name and the driver names no other
        // table; of several columns of one name only the first.
        const bool otherTable = !f.tableName().isEmpty() && f.tableName().compare(table, Qt::CaseInsensitive);
        if (!table.isEmpty() && !otherTable && tableColumns.contains(c.name, Qt::CaseInsensitive) &&
            !taken.contains(c.name.toLower())) {
            taken.insert(c.name.toLower());
            c.table = table;
            c.origin = c.name;
            c.key = keyColumns.contains(c.name, Qt::CaseInsensitive);
            c.autoIncrement = f.isAutoValue();
            // A column the driver marks as an automatic value becomes the key only when the table
            // reports no primary key of its own.
            if (c.autoIncrement && keyColumns.isEmpty())
                c.key = true;
        }
        columns.append(c);
    }
    return columns;
}

QStringList Connection::userTables() {
    const QueryResult r = select(m_dialect.userTables());
    QStringList names;
    // Each row's first cell is read from the codec's raw bytes as UTF-8 text.
    for (const QByteArray& row : r.rows) {
        const RowCodec::Cell c = RowCodec::cell(row, int(r.columns.size()), 0);
        names << QString::fromUtf8(c.data, c.size);
    }
    return names;
}

namespace {

// Pieces small next to a large attachment, large enough that the calls cost nothing.
constexpr qint64 BlobChunk = 1 << 20;

// The same checks as checkOpen and sqliteHandle, for the blob and statement functions below, built
// on isConnected() and database().
void requireOpen(const Connection& connection) {
    if (!connection.isConnected())
        throw DbError(QStringLiteral("the database connection is not open"));
}

sqlite3* sqliteOf(const Connection& connection) {
    const QVariant handle = connection.database().driver()->handle();
    return *static_cast<sqlite3* const*>(handle.data());
}

class SqliteBlob {
public:
    // Opens incremental I/O on one row of the main database, found by row id. After a failed open,
    // whatever handle was left is closed before throwing, because the destructor will not run.
    SqliteBlob(sqlite3* db, const QString& table, const QString& column, qint64 key, bool write) {
        if (sqlite3_blob_open(db, "main", table.toUtf8().constData(), column.toUtf8().constData(), key, write ? 1 : 0,
                              &m_blob) != SQLITE_OK) {
            const DbError error = sqliteError(db);
            sqlite3_blob_close(m_blob);
            throw error;
        }
    }
    ~SqliteBlob() { sqlite3_blob_close(m_blob); }
    SqliteBlob(const SqliteBlob&) = delete;
    SqliteBlob& operator=(const SqliteBlob&) = delete;
    sqlite3_blob* get() const { return m_blob; }

private:
    sqlite3_blob* m_blob = nullptr;
};

} // namespace

void writeBlob(Connection& connection, const QString& table, const QString& column, const QString& keyColumn,
               qint64 key, QIODevice& source, qint64 size) {
    requireOpen(connection);
    const QString where = QStringLiteral(" Where %1 = :Key").arg(keyColumn);
    // On SQL Server the whole value is read into memory and sent as one parameter. A short read
    // throws before anything is written.
    if (connection.engine() != Dialect::Engine::Sqlite) {
        const QByteArray bytes = source.read(size);
        if (bytes.size() != size)
            throw DbError(QStringLiteral("cannot read the file: %1").arg(source.errorString()));
        connection.execute(QStringLiteral("Update %1 Set %2 = :Value").arg(table, column) + where,
                           {{QStringLiteral("Value"), bytes}, {QStringLiteral("Key"), key}});
        return;
    }
    // sqlite3_blob_write cannot change the size of a value, so the column is first set to size
    // zero bytes. Exactly one changed row also proves the row exists, and a size of 0 stops here
    // with an empty blob.
    if (connection.execute(QStringLiteral("Update %1 Set %2 = zeroblob(:Size)").arg(table, column) + where,
                           {{QStringLiteral("Size"), size}, {QStringLiteral("Key"), key}}) != 1)
        throw DbError(QStringLiteral("no row %1 in %2").arg(key).arg(table));
    if (size == 0)
        return;
    sqlite3* db = sqliteOf(connection);
    const SqliteBlob blob(db, table, column, key, true);
    QByteArray chunk(int(std::min(size, BlobChunk)), Qt::Uninitialized);
    // Example: 2.5 MiB is written as 1048576, 1048576 and 524288 bytes at offsets 0, 1048576 and
    // 2097152, reusing one buffer. A short read from the source throws partway through.
    for (qint64 offset = 0; offset < size;) {
        const qint64 wanted = std::min(size - offset, BlobChunk);
        const qint64 got = source.read(chunk.data(), wanted);
        if (got != wanted)
            throw DbError(QStringLiteral("cannot read the file: %1").arg(source.errorString()));
        if (sqlite3_blob_write(blob.get(), chunk.constData(), int(got), int(offset)) != SQLITE_OK)
            throw sqliteError(db);
        offset += got;
    }
}

void readBlob(Connection& connection, const QString& table, const QString& column, const QString& keyColumn, qint64 key,
              QIODevice& target) {
    requireOpen(connection);
    const QString where = QStringLiteral(" from %1 Where %2 = :Key").arg(table, keyColumn);
    const SqlParams params{{QStringLiteral("Key"), key}};
    // Every write must take all of its bytes; a short write to the target throws.
    const auto put = [&](const char* data, qint64 size) {
        if (target.write(data, size) != size)
            throw DbError(QStringLiteral("cannot write the file: %1").arg(target.errorString()));
    };
    if (connection.engine() != Dialect::Engine::Sqlite) {
        const QueryResult r = connection.select(QStringLiteral("Select %1").arg(column) + where, params);
        if (r.rows.empty())
            throw DbError(QStringLiteral("no row %1 in %2").arg(key).arg(table));
        const RowCodec::Cell c = RowCodec::cell(r.rows.front(), 1, 0);
        put(c.data, c.size);
        return;
    }
    // Asking for length() first separates a missing row (no result row) from a NULL value (no
    // integer) or an empty one. NULL and empty values write nothing, and only other values open a
    // blob handle.
    const QueryResult r = connection.select(QStringLiteral("Select length(%1)").arg(column) + where, params);
    if (r.rows.empty())
        throw DbError(QStringLiteral("no row %1 in %2").arg(key).arg(table));
    const RowCodec::Cell length = RowCodec::cell(r.rows.front(), 1, 0);
    if (length.tag != RowCodec::Int || length.toInt() == 0)
        return;
    sqlite3* db = sqliteOf(connection);
    const SqliteBlob blob(db, table, column, key, false);
    // The size comes from the open handle, and the value is then copied in pieces of at most
    // BlobChunk bytes.
    const qint64 size = sqlite3_blob_bytes(blob.get());
    QByteArray chunk(int(std::min(size, BlobChunk)), Qt::Uninitialized);
    for (qint64 offset = 0; offset < size;) {
        const qint64 n = std::min(size - offset, BlobChunk);
        if (sqlite3_blob_read(blob.get(), chunk.data(), int(n), int(offset)) != SQLITE_OK)
            throw sqliteError(db);
        put(chunk.constData(), n);
        offset += n;
    }
}

// Exactly one of sqlite and query is set, chosen by the engine at construction; db is the handle
// the SQLite statement belongs to.
struct PreparedStatement::Impl {
    sqlite3* db = nullptr;
    std::unique_ptr<SqliteStatement> sqlite;
    std::optional<QSqlQuery> query;
};

PreparedStatement::PreparedStatement(Connection& connection, const QString& sql) : d(std::make_unique<Impl>()) {
    requireOpen(connection);
    // Only the first statement of the text is prepared; an empty text throws.
    if (connection.engine() == Dialect::Engine::Sqlite) {
        d->db = sqliteOf(connection);
        const QByteArray text = sql.toUtf8();
        const char* tail = text.constData();
        d->sqlite = std::make_unique<SqliteStatement>(d->db, tail);
        if (!d->sqlite->get())
            throw DbError(QStringLiteral("empty statement"));
        return;
    }
    d->query.emplace(connection.database());
    if (!d->query->prepare(sql))
        throw DbError(queryError(*d->query));
}

PreparedStatement::~PreparedStatement() = default;

qint64 PreparedStatement::execute(const SqlParams& params) {
    if (d->sqlite) {
        sqlite3_stmt* st = d->sqlite->get();
        // The statement is reset and its bindings cleared before binding, so each run starts
        // afresh whatever the last one left. A failed step is reset again before throwing, so the
        // statement does not stay mid-run.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        d->sqlite->bind(d->db, params);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            const DbError error = sqliteError(d->db);
            sqlite3_reset(st);
            throw error;
        }
        return sqlite3_changes(d->db);
    }
    // On SQL Server the values are bound again on the same prepared QSqlQuery for each run.
    bindQuery(*d->query, params);
    if (!d->query->exec())
        throw DbError(queryError(*d->query));
    return d->query->numRowsAffected();
}

} // namespace vm
