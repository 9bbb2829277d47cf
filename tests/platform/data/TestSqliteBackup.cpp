#include "platform/data/DbError.h"
#include "platform/data/SqliteBackup.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using vm::SqliteBackup::checkDatabase;
using vm::SqliteBackup::copyDatabase;
using vm::SqliteBackup::restoreDatabase;

namespace {

// The first column of the first row of a statement on a database file of its own.
QString scalar(const QString& file, const QString& sql) {
    vm::test::AppFixture probe; // only for a connection name of its own
    const QString name = QStringLiteral("probe");
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                result = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

class TestSqliteBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A copy taken while another process commits batches holds whole batches only and passes the check.
    void backupWhileAnotherProcessWrites() {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        QVERIFY(fx.exec(QStringLiteral("create table Batch (n integer, k integer)")));
        QByteArray script = ".timeout 10000\n";
        for (int batch = 1; batch <= 600; ++batch) {
            script += "BEGIN;";
            for (int k = 0; k < 25; ++k)
                script += QStringLiteral("insert into Batch values (%1, %2);").arg(batch).arg(k).toLatin1();
            script += "COMMIT;\n";
        }
        QProcess writer;
        writer.start(shell, {fx.databasePath()});
        QVERIFY(writer.waitForStarted());
        writer.write(script);
        writer.closeWriteChannel();

        QTemporaryDir out;
        int copies = 0;
        bool sawWriterMidway = false;
        while (writer.state() != QProcess::NotRunning || copies < 3) {
            const QString target = out.filePath(QStringLiteral("copy%1.MDB").arg(copies));
            copyDatabase(fx.databasePath(), target);
            QCOMPARE(checkDatabase(target, {QStringLiteral("Batch"), QStringLiteral("ContactManInfo")}), QString());
            const int rows = scalar(target, QStringLiteral("select count(*) from Batch")).toInt();
            QCOMPARE(rows % 25, 0);
            sawWriterMidway = sawWriterMidway || (rows > 0 && rows < 15000);
            QCOMPARE(scalar(target, QStringLiteral("select count(*) from (select n from Batch group by n "
                                                   "having count(*) <> 25)")),
                     QStringLiteral("0"));
            ++copies;
            writer.waitForFinished(20);
        }
        QCOMPARE(writer.exitCode(), 0);
        QVERIFY2(sawWriterMidway, "no copy was taken while the writer was between its first and last batch");
        QCOMPARE(scalar(fx.databasePath(), QStringLiteral("select count(*) from Batch")), QStringLiteral("15000"));
    }

    void check_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // "" or the start of the reason
        QTest::newRow("whole database") << "good"
                                        << "";
        QTest::newRow("a table missing") << "missing table"
                                         << "不是本系统的数据库（缺少表 UserInfo）";
        QTest::newRow("text file") << "text"
                                   << "*";
        QTest::newRow("damaged pages") << "damaged"
                                       << "*";
        QTest::newRow("no file") << "none"
                                 << "找不到文件";
    }
    void check() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        for (int i = 0; i < 300; ++i)
            QVERIFY(fx.exec(QStringLiteral("insert into ContactManInfo (Name, Remark) values ('n%1', '%2')")
                                .arg(i)
                                .arg(QString(200, QLatin1Char('x')))));
        const QString file = fx.appPath() + QStringLiteral("checked.MDB");
        copyDatabase(fx.databasePath(), file);
        if (kind == QLatin1String("missing table")) {
            QVERIFY(fx.exec(QStringLiteral("drop table UserInfo")));
            copyDatabase(fx.databasePath(), file);
        } else if (kind == QLatin1String("text")) {
            vm::test::writeFile(file, "这不是数据库\n");
        } else if (kind == QLatin1String("damaged")) {
            QByteArray bytes = vm::test::readFile(file);
            QVERIFY(bytes.size() > 8 * 4096);
            for (int i = 2 * 4096; i < bytes.size() - 4096; i += 7)
                bytes[i] = char(0xA5);
            vm::test::writeFile(file, bytes);
        } else if (kind == QLatin1String("none")) {
            QFile::remove(file);
        }
        const QString reason = checkDatabase(
            file, {QStringLiteral("ContactManInfo"), QStringLiteral("ContactGroup"), QStringLiteral("UserInfo")});
        if (expected.isEmpty())
            QCOMPARE(reason, QString());
        else if (expected == QLatin1String("*"))
            QVERIFY(!reason.isEmpty());
        else
            QVERIFY2(reason.startsWith(expected), qPrintable(reason));
    }

    // A copy that fails leaves the old target as it was and no temporary file behind.
    void failedCopyKeepsTarget() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.MDB"));
        const QString target = dir.filePath(QStringLiteral("target.MDB"));
        vm::test::writeFile(source, "not a database at all, but long enough to be read as a header.............");
        vm::test::writeFile(target, "old backup");
        QVERIFY_THROWS_EXCEPTION(vm::DbError, copyDatabase(source, target));
        QCOMPARE(vm::test::readFile(target), QByteArray("old backup"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QVERIFY_THROWS_EXCEPTION(vm::DbError, copyDatabase(dir.filePath(QStringLiteral("gone.MDB")), target));
        QCOMPARE(vm::test::readFile(target), QByteArray("old backup"));
    }

    // A connection kept open on the live file sees the new content after the restore.
    void restoreUnderAnOpenConnection() {
        vm::test::AppFixture live;
        vm::test::AppFixture other;
        QVERIFY(live.isValid() && other.isValid());
        QVERIFY(live.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('旧', 0)")));
        QVERIFY(other.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('新', 0)")));
        QCOMPARE(live.dump(QStringLiteral("select GroupName from ContactGroup")), QStringLiteral("旧"));
        restoreDatabase(other.databasePath(), live.databasePath());
        QCOMPARE(live.dump(QStringLiteral("select GroupName from ContactGroup")), QStringLiteral("新"));

        const QByteArray before = vm::test::readFile(live.databasePath());
        QVERIFY_THROWS_EXCEPTION(vm::DbError,
                                 restoreDatabase(other.appPath() + QStringLiteral("gone.MDB"), live.databasePath()));
        QCOMPARE(vm::test::readFile(live.databasePath()), before);
    }

    // Another client writing past the time-out: the restore gives up and the live file is as it was.
    void restoreGivesUpWhileAnotherClientWrites() {
        vm::test::AppFixture live;
        vm::test::AppFixture other;
        QVERIFY(live.isValid() && other.isValid());
        QVERIFY(live.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('旧', 0)")));
        QVERIFY(other.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('新', 0)")));
        const QByteArray before = vm::test::readFile(live.databasePath());
        const QString name = QStringLiteral("writer");
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            writer.setDatabaseName(live.databasePath());
            QVERIFY(writer.open());
            QSqlQuery query(writer);
            QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
            try {
                restoreDatabase(other.databasePath(), live.databasePath(), 200);
                QFAIL("the restore wrote under another client's write lock");
            } catch (const vm::DbError& e) {
                QCOMPARE(e.message(), QStringLiteral("数据库正忙，等待超时"));
            }
            QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
            writer.close();
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(vm::test::readFile(live.databasePath()), before);
        QCOMPARE(live.dump(QStringLiteral("select GroupName from ContactGroup")), QStringLiteral("旧"));
    }
};

QTEST_GUILESS_MAIN(TestSqliteBackup)
#include "TestSqliteBackup.moc"
