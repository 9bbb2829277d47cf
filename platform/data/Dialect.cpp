/*
 * Builds SQL text for the places where SQL Server and SQLite disagree, choosing by the engine
 * fixed at construction. Every method only assembles a string: it runs nothing and quotes nothing,
 * so table names, column expressions and parameters are pasted in exactly as given.
 */
#include "platform/data/Dialect.h"

namespace vm {

// Example: table T with "A Int" and "B Text" gives "alter table T Add A Int, B Text" on SQL
// Server, but two statements on SQLite, whose ALTER TABLE adds one column at a time.
QStringList Dialect::addColumns(const QString& table, const QStringList& definitions) const {
    if (m_engine == Engine::SqlServer)
        return {QStringLiteral("alter table %1 Add %2").arg(table, definitions.join(QStringLiteral(", ")))};
    QStringList statements;
    for (const QString& d : definitions)
        statements << QStringLiteral("alter table %1 Add %2").arg(table, d);
    return statements;
}

QString Dialect::userTables() const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("select name from sysobjects where xtype = 'U'");
    // Names starting with sqlite_ are SQLite's own internal tables, so they are left out.
    return QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%'");
}

QString Dialect::identityColumn(const QString& name) const {
    if (m_engine == Engine::SqlServer)
        return name + QStringLiteral(" Int IDENTITY(1,1)");
    return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString Dialect::selectTop(int n, const QString& rest) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("select top %1 %2").arg(n).arg(rest);
    return QStringLiteral("select %1 limit %2").arg(rest).arg(n);
}

QString Dialect::insertReturningKey(const QString& insert) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("SET NOCOUNT ON; %1; SELECT CAST(SCOPE_IDENTITY() AS int)").arg(insert);
    return insert;
}

QString Dialect::today() const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("Convert(DateTime, Convert(Char(10), GetDate(), 120))");
    return QStringLiteral("date('now', 'localtime')");
}

QString Dialect::addDays(const QString& e, int days) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("DateAdd(day, %1, %2)").arg(days).arg(e);
    // The sign text is empty for negative counts because the number brings its own minus: 5 gives
    // '+5 days', -3 gives '-3 days'.
    return QStringLiteral("date(%1, '%2%3 days')").arg(e, days < 0 ? QString() : QStringLiteral("+")).arg(days);
}

QString Dialect::monthOf(const QString& e) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("Month(%1)").arg(e);
    // strftime returns text, so the cast makes the result a number, as Month() is on SQL Server.
    return QStringLiteral("cast(strftime('%m', %1) as integer)").arg(e);
}

QString Dialect::dayOf(const QString& e) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("Day(%1)").arg(e);
    return QStringLiteral("cast(strftime('%d', %1) as integer)").arg(e);
}

QString Dialect::yearOf(const QString& e) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("Year(%1)").arg(e);
    return QStringLiteral("cast(strftime('%Y', %1) as integer)").arg(e);
}

QString Dialect::daysToAnniversary(const QString& c, const QString& day) const {
    if (m_engine == Engine::SqlServer) {
        // DateAdd moves 29 February to the 28th by itself; no date text is read, so the login's language is moot.
        const QString thisYear = QStringLiteral("DateAdd(year, Year(%2) - Year(%1), %1)").arg(c, day);
        const QString nextYear = QStringLiteral("DateAdd(year, Year(%2) - Year(%1) + 1, %1)").arg(c, day);
        // With the column moved into the parameter's year, a non-negative difference means this
        // year's anniversary is today or still ahead; otherwise the column moved into the
        // following year is measured.
        return QStringLiteral("(Case When DateDiff(day, %1, %2) >= 0 Then DateDiff(day, %1, %2) "
                              "Else DateDiff(day, %1, %3) End)")
            .arg(day, thisYear, nextYear);
    }
    // Dates are zero-padded text: "-MM-dd" sits at 5..10 with or without a time part.
    const auto anniversary = [&](const QString& year) {
        // Joins the year with the column's -MM-dd; when that is 02-29 and the year fails the leap
        // test (divisible by 4, and not by 100 unless by 400), it becomes -02-28.
        return QStringLiteral("printf('%04d', %2) || (Case When substr(%1, 6, 5) = '02-29' And Not ((%2) % 4 = 0 "
                              "And ((%2) % 100 <> 0 Or (%2) % 400 = 0)) Then '-02-28' Else substr(%1, 5, 6) End)")
            .arg(c, year);
    };
    const auto daysTo = [&](const QString& year) {
        return QStringLiteral("cast(julianday(%1) - julianday(%2) as integer)").arg(anniversary(year), day);
    };
    const QString year = QStringLiteral("cast(strftime('%Y', %1) as integer)").arg(day);
    // Example: a column on 07-14 and a parameter on 09-01 give -49 for this year, so next year's
    // difference, 316 when that year is common, is returned.
    return QStringLiteral("(Case When %1 >= 0 Then %1 Else %2 End)").arg(daysTo(year), daysTo(year + " + 1"));
}

QString Dialect::onDay(const QString& c, const QString& day) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("(%1 >= %2 And %1 < DateAdd(day, 1, %2))").arg(c, day);
    // date() yields yyyy-MM-dd text, so the parameter must be bound as that text to compare equal;
    // the SQL Server form instead takes the half-open range from the day's midnight to the next.
    return QStringLiteral("(date(%1) = %2)").arg(c, day);
}

QString Dialect::hasText(const QString& c) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("(DataLength(%1) > 0)").arg(c);
    return QStringLiteral("(length(%1) > 0)").arg(c);
}

} // namespace vm
