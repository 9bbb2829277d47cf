#pragma once

#include <QString>
#include <QStringList>

namespace vm {

// The few statements that differ between SQL Server and SQLite; everything else runs as written.
class Dialect {
public:
    enum class Engine { SqlServer, Sqlite };
    explicit Dialect(Engine engine = Engine::SqlServer) : m_engine(engine) {}
    Engine engine() const { return m_engine; }

    // Adds several columns ("Name Type" each): one statement on SQL Server, one per column on SQLite (run them in
    // one transaction).
    QStringList addColumns(const QString& table, const QStringList& definitions) const;
    // A statement listing the user tables, one name per row in the first column.
    QString userTables() const;
    // The definition of a key column the database numbers itself.
    QString identityColumn(const QString& name) const;
    // "select" + rest, limited to the first n rows: "select top n ..." or "select ... limit n".
    QString selectTop(int n, const QString& rest) const;
    // An INSERT followed by what reads its new key back in the same batch (SQL Server), or the INSERT alone (SQLite:
    // the key comes from the connection).
    QString insertReturningKey(const QString& insert) const;
    // Date arithmetic on a date or date-time expression.
    QString today() const;
    QString addDays(const QString& dateExpression, int days) const;
    QString monthOf(const QString& dateExpression) const;
    QString dayOf(const QString& dateExpression) const;
    QString yearOf(const QString& dateExpression) const;

    // Days from the date parameter (":Name") to the next anniversary of a date column: this year's, or next
    // year's once this year's has passed; 29 February counts as 28 February in a common year. NULL for NULL.
    QString daysToAnniversary(const QString& dateColumn, const QString& dayParameter) const;
    // True when a date or date-time column falls on the day of the date parameter (":Name"), whatever its time.
    QString onDay(const QString& column, const QString& dayParameter) const;
    // True when a text or memo column holds at least one character.
    QString hasText(const QString& column) const;

private:
    Engine m_engine;
};

} // namespace vm
