/*
 * Tests the SQLite backup helpers against real database files made by AppFixture. copyDatabase
 * must give a copy holding only whole transactions while another process writes, and a mode no
 * more open than the live file. checkDatabase and checkHeader must tell a usable database from
 * text, damaged pages, missing tables or a wrong size, and copyPermissions works out a copy's
 * mode. restoreDatabase must replace a live file under an open connection, or throw DbError and
 * leave it byte for byte as it was. The scalar helper reads result files on a connection of its
 * own, so the checks never go through the fixture's connection.
 */
#include "platform/data/DbError.h"
#include "platform/data/SqliteBackup.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FileEvents.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using vm::SqliteBackup::checkDatabase;
using vm::SqliteBackup::checkHeader;
using vm::SqliteBackup::copyDatabase;
using vm::SqliteBackup::copyPermissions;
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
            // An empty string comes back when the file does not open, the statement fails or it
            // yields no row, so a caller's toInt() then reads 0.
            if (query.exec(sql) && query.next())
                result = query.value(0).toString();
        }
    }
    // The inner block has already destroyed db and query; Qt warns that a connection is still in
    // use if removeDatabase runs while a QSqlDatabase handle to it is alive.
    QSqlDatabase::removeDatabase(name);
    return result;
}

// The names of `names` that are no SQLite journal (SQLite gives a journal the database's mode and, run as root, its
// owner, which changes its attributes).
QStringList withoutJournals(QStringList names) {
    // The list is taken by value, so the caller's list keeps its journal names.
    names.removeIf([](const QString& name) { return name.endsWith(QLatin1String("-journal")); });
    return names;
}

// Reads the four big-endian bytes at offset 28 of the header, which the SQLite file format uses
// for the database size in pages.
quint32 bigEndianPages(const QByteArray& head) {
    return (quint32(quint8(head[28])) << 24) | (quint32(quint8(head[29])) << 16) | (quint32(quint8(head[30])) << 8) |
           quint32(quint8(head[31]));
}

// Fills from the last byte backwards, shifting value right by 8 each step; length 2 and value 1000
// (0x03E8) give the bytes 0x03, 0xE8.
void setBigEndian(QByteArray& bytes, int at, int length, quint32 value) {
    for (int i = length - 1; i >= 0; --i, value >>= 8)
        bytes[at + i] = char(value & 0xFF);
}

} // namespace

class TestSqliteBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A copy taken while another process commits batches holds whole batches only and passes the check.
    void backupWhileAnotherProcessWrites() {
        // The writer must be a separate process, so the test needs the sqlite3 command-line shell.
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        QVERIFY(fx.exec(QStringLiteral("create table Batch (n integer, k integer)")));
        // 600 transactions of 25 rows make 15000 rows; .timeout 10000 lets the shell wait up to
        // ten seconds on a lock held during a copy instead of failing its statement.
        QByteArray script = ".timeout 10000\n";
        for (int batch = 1; batch <= 600; ++batch) {
            script += "BEGIN;";
            for (int k = 0; k < 25; ++k)
                script += QStringLiteral("insert into Batch values (%1, %2);").arg(batch).arg(k).toLatin1();
            script += "COMMIT;\n";
        }
        QProcess writer;
        // The shell reads the script from standard input; closing the write channel lets it exit
        // after the last COMMIT.
        writer.start(shell, {fx.databasePath()});
        QVERIFY(writer.waitForStarted());
        writer.write(script);
        writer.closeWriteChannel();

        QTemporaryDir out;
        int copies = 0;
        bool sawWriterMidway = false;
        // Copies go on until the writer has exited and at least three copies exist, so a writer
        // that finishes early still gets its final state copied.
        while (writer.state() != QProcess::NotRunning || copies < 3) {
            const QString target = out.filePath(QStringLiteral("copy%1.MDB").arg(copies));
            copyDatabase(fx.databasePath(), target);
            QCOMPARE(checkDatabase(target, {QStringLiteral("Batch"), QStringLiteral("ContactManInfo")}), QString());
            const int rows = scalar(target, QStringLiteral("select count(*) from Batch")).toInt();
            // A batch is all or nothing in a copy, so the row count is always a multiple of 25.
            QCOMPARE(rows % 25, 0);
            // The check is only meaningful if some copy fell strictly between 0 and 15000 rows,
            // while the writer was still working.
            sawWriterMidway = sawWriterMidway || (rows > 0 && rows < 15000);
            // Counts the batch numbers that have other than 25 rows; a copy that split a batch
            // would show one here.
            QCOMPARE(scalar(target, QStringLiteral("select count(*) from (select n from Batch group by n "
                                                   "having count(*) <> 25)")),
                     QStringLiteral("0"));
            ++copies;
            // A 20 ms wait paces the loop and updates the writer's state for the loop condition.
            writer.waitForFinished(20);
        }
        QCOMPARE(writer.exitCode(), 0);
        QVERIFY2(sawWriterMidway, "no copy was taken while the writer was between its first and last batch");
        // The live file itself ends with every row, so no copy lost a commit for the writer.
        QCOMPARE(scalar(fx.databasePath(), QStringLiteral("select count(*) from Batch")), QStringLiteral("15000"));
    }

    void check_data() {
        QTest::addColumn<QString>("kind");
        // "*" means any non-empty reason; any other text must begin the reason.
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
        // 300 rows with 200-character remarks make the file span many pages, so the damaged case
        // has pages past the first two to overwrite; the size is asserted below.
        for (int i = 0; i < 300; ++i)
            QVERIFY(fx.exec(QStringLiteral("insert into ContactManInfo (Name, Remark) values ('n%1', '%2')")
                                .arg(i)
                                .arg(QString(200, QLatin1Char('x')))));
        const QString file = fx.appPath() + QStringLiteral("checked.MDB");
        copyDatabase(fx.databasePath(), file);
        if (kind == QLatin1String("missing table")) {
            // The table is dropped in the live file and the copy is taken again, so the checked
            // file lacks UserInfo.
            QVERIFY(fx.exec(QStringLiteral("drop table UserInfo")));
            copyDatabase(fx.databasePath(), file);
        } else if (kind == QLatin1String("text")) {
            vm::test::writeFile(file, "这不是数据库\n");
        } else if (kind == QLatin1String("damaged")) {
            QByteArray bytes = vm::test::readFile(file);
            QVERIFY(bytes.size() > 8 * 4096);
            // The first 8192 bytes, holding the header, stay as they were. From there to the last
            // 4096 bytes every seventh byte becomes 0xA5, so the damage lies in the pages rather
            // than the header.
            for (int i = 2 * 4096; i < bytes.size() - 4096; i += 7)
                bytes[i] = char(0xA5);
            vm::test::writeFile(file, bytes);
        } else if (kind == QLatin1String("none")) {
            // With the file removed, the reason must start with the not-found message.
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
        // The text is long enough to fill a header, so the copy is refused for its content and not
        // for its length.
        vm::test::writeFile(source, "not a database at all, but long enough to be read as a header.............");
        vm::test::writeFile(target, "old backup");
        QVERIFY_THROWS_EXCEPTION(vm::DbError, copyDatabase(source, target));
        QCOMPARE(vm::test::readFile(target), QByteArray("old backup"));
        // Hidden files are counted too: exactly source and target remain, so no temporary copy was
        // left.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // A source that does not exist also throws and leaves the target alone.
        QVERIFY_THROWS_EXCEPTION(vm::DbError, copyDatabase(dir.filePath(QStringLiteral("gone.MDB")), target));
        QCOMPARE(vm::test::readFile(target), QByteArray("old backup"));
    }

    // A copy of the database holds every contact and the password hashes: it is the owner's alone unless the live
    // file is more open, and never more open than the live file, whatever the umask lets through. It has its mode
    // from its creation on (nothing changes a mode afterwards), and an older file it replaces does not pass its
    // mode on.
    void copiesAreNoMoreOpenThanTheLiveFile_data() {
        // Each row gives the live file's mode, the umask during the copy and the copy's expected
        // mode.
        QTest::addColumn<int>("live");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("copy");
        QTest::newRow("0600") << 0600 << 0 << 0600;
        QTest::newRow("0600, umask 022") << 0600 << 022 << 0600;
        // The owner always gets read and write, so 0400 on the live file still gives 0600.
        QTest::newRow("0400") << 0400 << 0 << 0600;
        QTest::newRow("0640") << 0640 << 0 << 0640;
        QTest::newRow("0644") << 0644 << 0 << 0644;
        QTest::newRow("0660") << 0660 << 0 << 0660;
        // The umask still narrows the mode: 0666 with 022 gives 0644.
        QTest::newRow("0666, umask 022") << 0666 << 022 << 0644;
        // Execute bits are dropped from the copy.
        QTest::newRow("0755: no execute bits") << 0755 << 0 << 0644;
    }
    void copiesAreNoMoreOpenThanTheLiveFile() {
        QFETCH(int, live);
        QFETCH(int, mask);
        QFETCH(int, copy);
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        QVERIFY(fx.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('组', 0)")));
        const QString folder = fx.appPath() + QStringLiteral("Backup");
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/copy.MDB");
        // The old target is 0666, so a copy that kept the replaced file's mode would fail the
        // comparison.
        vm::test::writeFile(target, "an older backup, open to all", 0666);
        QCOMPARE(::chmod(QFile::encodeName(fx.databasePath()).constData(), mode_t(live)), 0);

        // The watcher is set up before the copy, so any mode change made after the copy's file is
        // created shows up as an attribute change.
        vm::test::FolderEvents events(folder);
        QVERIFY(events.isValid());
        {
            // ScopedUmask holds the mask only for this block, so later steps run under the usual
            // umask.
            const vm::test::ScopedUmask scopedUmask{mode_t(mask)};
            copyDatabase(fx.databasePath(), target);
        }
        events.collect();
        QCOMPARE(vm::test::modeOf(target), copy);
        QVERIFY2(withoutJournals(events.attributesChanged()).isEmpty(),
                 qPrintable(events.attributesChanged().join(QLatin1Char(' '))));
        QCOMPARE(checkDatabase(target, {QStringLiteral("ContactGroup")}), QString());
        // Only the copy is left in the folder, so no temporary or journal file remains.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("copy.MDB")});

        // Asked for, the owner's alone whatever the source's mode.
        const QString work = folder + QStringLiteral("/work.tmp");
        {
            const vm::test::ScopedUmask scopedUmask{0};
            // An explicit permissions argument takes the place of the live file's mode; even with
            // umask 0 the result is 0600.
            copyDatabase(fx.databasePath(), work, QFile::ReadOwner | QFile::WriteOwner);
        }
        events.collect();
        QCOMPARE(vm::test::modeOf(work), 0600);
        QVERIFY2(withoutJournals(events.attributesChanged()).isEmpty(),
                 qPrintable(events.attributesChanged().join(QLatin1Char(' '))));
    }

    void permissionsForACopy() {
        QTemporaryDir dir;
        const QString live = dir.filePath(QStringLiteral("live.db"));
        vm::test::writeFile(live, "x", 0600);
        // A live file of 0600 maps to owner read and write only.
        QCOMPARE(copyPermissions(live), QFile::ReadOwner | QFile::WriteOwner);
        vm::test::writeFile(live, "x", 0664);
        // 0664 maps bit for bit onto the Qt flags: owner and group read and write, and others
        // read.
        QCOMPARE(copyPermissions(live),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther);
        // A missing file falls back to owner read and write.
        QCOMPARE(copyPermissions(dir.filePath(QStringLiteral("gone.db"))), QFile::ReadOwner | QFile::WriteOwner);
    }

    // The first bytes of a file tell a SQLite database of that size from anything else.
    void header_data() {
        QTest::addColumn<QString>("kind");
        // The check needs the true size to equal page size times page count; -1000000 stands for a
        // size the caller does not know and is passed on as -1.
        QTest::addColumn<qint64>("sizeChange"); // added to the true size; -1000000: size unknown
        QTest::addColumn<bool>("database");
        QTest::newRow("a database") << "good" << qint64(0) << true;
        QTest::newRow("a byte more") << "good" << qint64(1) << false;
        QTest::newRow("a page short") << "good" << qint64(-4096) << false;
        QTest::newRow("a page more") << "good" << qint64(4096) << false;
        QTest::newRow("size unknown") << "good" << qint64(-1000000) << false;
        // The SQLite format stores a page size of 65536 as 1 in its two-byte field.
        QTest::newRow("pages of 65536 bytes (stated as 1)") << "64k" << qint64(0) << true;
        QTest::newRow("page size no power of two") << "odd page" << qint64(0) << false;
        // In the SQLite format the page count at offset 28 is used only when the version-valid-for
        // number at offset 92 matches the change counter. The legacy case breaks that match, so
        // only a file size made of whole pages passes.
        QTest::newRow("page count not kept (SQLite before 3.7)") << "legacy" << qint64(0) << true;
        QTest::newRow("page count not kept, part of a page more") << "legacy" << qint64(100) << false;
        QTest::newRow("zeros") << "zeros" << qint64(0) << false;
        QTest::newRow("text") << "text" << qint64(0) << false;
        QTest::newRow("shorter than a header") << "short" << qint64(0) << false;
    }
    void header() {
        QFETCH(QString, kind);
        QFETCH(qint64, sizeChange);
        QFETCH(bool, database);
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        if (kind == QLatin1String("64k")) {
            // A new page size takes effect on an existing database only after vacuum rebuilds it.
            QVERIFY(fx.exec(QStringLiteral("pragma page_size = 65536")));
            QVERIFY(fx.exec(QStringLiteral("vacuum")));
        }
        const QString file = fx.appPath() + QStringLiteral("copy.MDB");
        copyDatabase(fx.databasePath(), file);
        QByteArray bytes = vm::test::readFile(file);
        QVERIFY(bytes.size() > 4096);
        QByteArray head = bytes.left(vm::SqliteBackup::HeaderSize);
        qint64 size = bytes.size();
        if (kind == QLatin1String("64k")) {
            // Bytes 16 and 17 hold the page size; 65536 shows as 0x00 0x01, and the file is a
            // whole number of such pages.
            QCOMPARE(head.mid(16, 2), QByteArray("\x00\x01", 2));
            QCOMPARE(size % 65536, 0);
        } else if (kind == QLatin1String("odd page")) {
            // The page size becomes 1000, and the size is recomputed as 1000 times the page count,
            // so only the page size is wrong.
            setBigEndian(head, 16, 2, 1000);
            size = 1000 * qint64(bigEndianPages(head));
        } else if (kind == QLatin1String("legacy")) {
            // The four bytes at offset 92 are overwritten so they no longer match the change
            // counter.
            setBigEndian(head, 92, 4, 12345);
        } else if (kind == QLatin1String("zeros")) {
            head = QByteArray(head.size(), '\0');
        } else if (kind == QLatin1String("text")) {
            head = QByteArray("这不是数据库\n").leftJustified(head.size(), ' ');
        } else if (kind == QLatin1String("short")) {
            // 50 bytes is shorter than a header, and the size says the same.
            head.truncate(50);
            size = 50;
        }
        if (sizeChange == -1000000)
            size = -1;
        else
            size += sizeChange;
        const QString reason = checkHeader(head, size);
        QVERIFY2(reason.isEmpty() == database, qPrintable(reason));
    }

    // A connection kept open on the live file sees the new content after the restore.
    void restoreUnderAnOpenConnection() {
        vm::test::AppFixture live;
        vm::test::AppFixture other;
        QVERIFY(live.isValid() && other.isValid());
        QVERIFY(live.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('旧', 0)")));
        QVERIFY(other.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('新', 0)")));
        // Each fixture has its own database, so the two files start with different rows.
        QCOMPARE(live.dump(QStringLiteral("select GroupName from ContactGroup")), QStringLiteral("旧"));
        // The live fixture's connection stays open across the restore and must read the restored
        // content.
        restoreDatabase(other.databasePath(), live.databasePath());
        QCOMPARE(live.dump(QStringLiteral("select GroupName from ContactGroup")), QStringLiteral("新"));

        // A restore from a missing file must throw before touching the live file's bytes.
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
            // BEGIN IMMEDIATE takes the write lock on the live file and holds it until the
            // ROLLBACK below.
            QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
            try {
                // The third argument bounds how long the restore waits for that lock.
                restoreDatabase(other.databasePath(), live.databasePath(), 200);
                QFAIL("the restore wrote under another client's write lock");
            } catch (const vm::DbError& e) {
                // The restore fails with the busy time-out message and not with some other error.
                QCOMPARE(e.message(), QStringLiteral("数据库正忙，等待超时"));
            }
            // The lock is released and the connection closed before the block ends, so
            // removeDatabase below finds no handle still alive.
            QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
            writer.close();
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(vm::test::readFile(live.databasePath()), before);
        QCOMPARE(live.dump(QStringLiteral("select GroupName from ContactGroup")), QStringLiteral("旧"));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSqliteBackup)
#include "TestSqliteBackup.moc"
