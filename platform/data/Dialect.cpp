#include "platform/data/Dialect.h"

namespace vm {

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
    return QStringLiteral("date(%1, '%2%3 days')").arg(e, days < 0 ? QString() : QStringLiteral("+")).arg(days);
}

QString Dialect::monthOf(const QString& e) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("Month(%1)").arg(e);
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

} // namespace vm
