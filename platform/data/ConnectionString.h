#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace vm {

// An OLE DB-style connection string ("Provider=SQLOLEDB.1;Password="a;b";User ID=sa;...") read the way OLE DB
// reads it: pairs separated by ";", names without regard to case and surrounding blanks, values optionally quoted
// with " or ' (the quote doubled inside), "==" in a name standing for "=". The last of repeated names wins.
class ConnectionString {
public:
    // Throws DbError naming what is malformed.
    static ConnectionString parse(const QString& text);

    QString value(const QString& name, const QString& fallback = QString()) const;
    bool contains(const QString& name) const;

    // The string for the FreeTDS ODBC driver: server, database, login, TDS 7.4, UTF-8 client charset and the
    // time-out of every statement (FreeTDS's "Timeout"; the login's own is a connection attribute). Data Source may
    // be host, host\instance or host,port. Throws DbError for a value holding "};".
    QString toOdbc(int statementTimeoutSeconds) const;

private:
    QList<QPair<QString, QString>> m_pairs;
};

} // namespace vm
