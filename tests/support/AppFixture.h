#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace vm::test {

// A program folder of its own and a fresh SQLite database for one test.
//
//   vm::test::AppFixture fx;                    // makes both; QVERIFY2(fx.isValid(), qPrintable(fx.error()))
//   fx.appPath()                                // the temporary folder, ending in "/": use it as AppPath
//   fx.databasePath()                           // appPath() + "VmAddress.db", made from sql/sqlite.sql
//   fx.connectionString()                       // "Provider=SQLite;Data Source=<databasePath()>"
//   QSqlDatabase db = fx.database();            // an open QSQLITE connection to it, GBK collation registered
//   fx.exec("insert into ...")                  // runs statements on that connection; false on error (see error())
//   fx.dump("select a, b from T")               // the rows as text: "1:x|2:<null>" (cells ":", rows "|"),
//                                               // "error: <text>" when the statement fails
//
// Everything is removed when the fixture is destroyed. Each fixture's connection has a name of its own, so several
// fixtures may live at once; drop copies of database() before the fixture goes.
class AppFixture {
public:
    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }

    QString appPath() const;
    QString databasePath() const;
    QString connectionString() const;
    QSqlDatabase database() const;

    // Runs one or more statements separated by ";" on database().
    bool exec(const QString& statements);
    // The rows of a query as one text, NULL shown as "<null>".
    QString dump(const QString& sql) const;

    // The text of sql/sqlite.sql.
    static QByteArray schemaScript();

private:
    QTemporaryDir m_dir;
    QString m_connectionName;
    QString m_error;
    bool m_valid = false;
};

} // namespace vm::test
