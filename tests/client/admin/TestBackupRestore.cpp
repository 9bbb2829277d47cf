/*
 * Tests the backup and restore dialogs against a real SQLite database that each test builds
 * afresh. init() creates an AppFixture, points the client globals at it and connects a data module
 * through a FakeConnServer that answers with the fixture's connection string. It then adds the
 * group "备份前", which a restored backup brings back alone. File modes are checked through
 * FolderEvents and ScopedUmask, free space through the dialog's FreeSpace hook. The kill test runs
 * this same binary again as a child process, selected by environment variables in main().
 */
#include "client/admin/U_Backup.h"
#include "client/admin/U_Restore.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/data/SqliteBackup.h"
#include "platform/settings/IniFile.h"
#include "platform/text/Gbk.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/zip/UnZip.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FakeConnServer.h"
#include "tests/support/FileEvents.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <tuple>
#include <zip.h>

using namespace client;
using vm::test::readFile;
using vm::test::shownTexts;
using vm::test::writeFile;

namespace {

// A zip holding each file under its entry name.
bool makeZip(const QString& zipPath, const QList<QPair<QString, QString>>& entries) {
    // libzip writes the archive only at zip_close. zip_discard on any failure leaves no
    // half-written zip behind.
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, file] : entries) {
        // Each entry's content is read from the file path given with it. The second of the pair is
        // a path, not bytes.
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// A zip whose entries hold the given bytes uncompressed, each with a Unix mode.
bool makeZipOf(const QString& zipPath, const QList<std::tuple<QByteArray, QByteArray, quint32>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, bytes, mode] : entries) {
        // One byte more than the data, so an empty entry still gets a buffer of its own. The 1
        // passed to zip_source_buffer hands the buffer to libzip to free.
        void* copy = malloc(size_t(bytes.size()) + 1);
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        // Stored as they are, so a test can find an entry's bytes in the file.
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFREG | mode) << 16) !=
                0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// A zip holding `bytes` deflated under `name`: a few megabytes of zeros take a few kilobytes.
bool makeDeflatedZip(const QString& zipPath, const QByteArray& name, const QByteArray& bytes) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    void* copy = malloc(size_t(bytes.size()) + 1);
    memcpy(copy, bytes.constData(), size_t(bytes.size()));
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    // Level 9 is deflate's strongest. A long run of zeros shrinks to a small fraction of its size.
    if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

// The names of `names` that are no SQLite journal: SQLite gives a journal the mode of its database and, run as
// root, its owner, which changes its attributes.
QStringList withoutJournals(QStringList names) {
    // The list is taken by value, so the caller's list is not changed.
    names.removeIf([](const QString& name) { return name.endsWith(QLatin1String("-journal")); });
    return names;
}

// What a database holds, to tell two apart: its groups and the first bytes of every filler row.
QString digest(vm::test::AppFixture& fx) {
    // The hex of the first four bytes of each Filler row, joined, is enough to tell two random
    // fillings apart without dumping megabytes.
    return fx.dump(QStringLiteral("select GroupName from ContactGroup order by GroupID")) + QLatin1Char('/') +
           fx.dump(QStringLiteral("select group_concat(hex(substr(b, 1, 4)), '') from Filler"));
}

// Hidden and system entries are listed too, so a leftover dotfile in Temp also makes a test's
// empty-folder check fail.
QStringList workFolder() {
    return QDir(AppPath + QStringLiteral("Temp"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Every member is rebuilt in init() and released in cleanup(), so no test sees another's database,
// dialogs or server.
class TestBackupRestore : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<vm::test::AppFixture> fx;
    std::unique_ptr<TDM_Main> dm;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<FakeConnServer> server;

    QString groups() { return fx->dump(QStringLiteral("select GroupName from ContactGroup order by GroupID")); }

    // Free ports are picked for each test and written to the INI by writePorts(), where the data
    // module reads them.
    quint16 serverPort = 0;
    quint16 clientPort = 0;

    // Answers the client's next request with the fixture's connection string, as the connection server would.
    void startServer() {
        // The old server is destroyed before the new one is built on the same ports.
        server.reset();
        server = std::make_unique<FakeConnServer>(
            serverPort, clientPort, FakeConnServer::Script{true, vm::toGbk(fx->connectionString()), false, {}});
    }
    void writePorts() {
        serverPort = FakeConnServer::freePort();
        clientPort = FakeConnServer::freePort();
        vm::IniFile ini(IniPath);
        ini.writeString(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        // The ServicePort section holds both ports: Server for the connection server, Client for
        // the client's own.
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(serverPort));
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(clientPort));
    }

private Q_SLOTS:
    void initTestCase() { vm::Dialogs::setScripted(true); }

    // The order matters. Globals must name the fixture before the data module exists, and the
    // ports must be in the INI before the server starts and the module connects.
    void init() {
        fx = std::make_unique<vm::test::AppFixture>();
        QVERIFY2(fx->isValid(), qPrintable(fx->error()));
        AppPath = fx->appPath();
        IniPath = AppPath + QStringLiteral("VmAddress.ini");
        owner = std::make_unique<QWidget>();
        dm = std::make_unique<TDM_Main>();
        DM_Main = dm.get();
        writePorts();
        startServer();
        QVERIFY(dm->ConnectDatabase(owner.get()));
        // A second server is put up once connected, for the reconnection a restore makes:
        // restore() checks the module is still connected afterwards.
        startServer();
        // The connection must have set DataPath to the absolute path of the fixture's database,
        // the file the restore tests read and replace.
        QCOMPARE(DataPath, QFileInfo(fx->databasePath()).absoluteFilePath());
        // Added before any backup is taken, so a restored database shows this group and nothing
        // added later.
        QVERIFY(fx->exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('备份前', 0)")));
        // Texts from connecting are dropped, so each test compares only the dialogs it caused.
        vm::Dialogs::clearShown();
    }
    // DM_Main is cleared before the module is destroyed, so the global never points at a freed
    // object. The fixture goes last, after the module closed its connection.
    void cleanup() {
        server.reset();
        DM_Main = nullptr;
        dm.reset();
        owner.reset();
        fx.reset();
        DataPath.clear();
    }

    void backupNameAndCopy() {
        // The fixed clock's day gives the default file name: the year, month and day digits after
        // "VmAddress" in the Backup folder.
        vm::test::FixedClock clock(QDateTime(QDate(2013, 5, 7), QTime(10, 0)));
        TFm_BackUp dialog(owner.get());
        const QString expected = AppPath + QStringLiteral("Backup/VmAddress20130507.MDB");
        QCOMPARE(dialog.FileEdit->text(), expected);
        shoot(&dialog, QStringLiteral("backup"));
        dialog.show();
        dialog.BitBtn1->click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("文件备份成功!")});
        QVERIFY(!dialog.isVisible());
        // An empty result means the copy passes checkDatabase with the ContactGroup table present.
        QCOMPARE(vm::SqliteBackup::checkDatabase(expected, {QStringLiteral("ContactGroup")}), QString());
    }

    void backupAsksBeforeReplacing() {
        TFm_BackUp dialog(owner.get());
        const QString target = AppPath + QStringLiteral("old.MDB");
        writeFile(target, "older backup");
        dialog.FileEdit->setText(target);
        dialog.show();
        // The queued No answers the replace question. The old file stays byte for byte and the
        // dialog stays open for another try.
        vm::Dialogs::pushAnswer(QMessageBox::No);
        dialog.BitBtn1->click();
        QCOMPARE(shownTexts(),
                 QStringList{QStringLiteral("文件名为\"") + target + QStringLiteral("\"的备份文件已经存在,是否覆盖?")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(readFile(target), QByteArray("older backup"));

        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        dialog.BitBtn1->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(vm::SqliteBackup::checkDatabase(target, {QStringLiteral("ContactGroup")}), QString());
    }

    // A folder two levels deep is not made: the backup fails and says so.
    void backupIntoMissingFolders() {
        TFm_BackUp dialog(owner.get());
        // "a" and "b" are both missing here. The second try, with only "a" missing, succeeds, so a
        // single missing folder level is made.
        dialog.FileEdit->setText(AppPath + QStringLiteral("a/b/x.MDB"));
        dialog.show();
        dialog.BitBtn1->click();
        QCOMPARE(shownTexts().size(), 1);
        QVERIFY(shownTexts().first().startsWith(QStringLiteral("数据备份失败：")));
        QVERIFY(dialog.isVisible());
        dialog.FileEdit->setText(AppPath + QStringLiteral("a/x.MDB"));
        dialog.BitBtn1->click();
        QVERIFY(QFileInfo::exists(AppPath + QStringLiteral("a/x.MDB")));
    }

    // The backup holds every contact and the password hashes: the owner's alone unless the live file is more open,
    // from the moment it is created.
    void backupIsNoMoreOpenThanTheLiveFile_data() {
        QTest::addColumn<int>("live");
        QTest::addColumn<int>("backup");
        // In every row the backup gets exactly the live file's mode.
        QTest::newRow("live 0600") << 0600 << 0600;
        QTest::newRow("live 0640") << 0640 << 0640;
        QTest::newRow("live 0644") << 0644 << 0644;
    }
    void backupIsNoMoreOpenThanTheLiveFile() {
        QFETCH(int, live);
        QFETCH(int, backup);
        QCOMPARE(::chmod(QFile::encodeName(DataPath).constData(), mode_t(live)), 0);
        const QString folder = AppPath + QStringLiteral("Backup");
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/mine.MDB");
        TFm_BackUp dialog(owner.get());
        dialog.FileEdit->setText(target);
        dialog.show();
        // Watching starts before the click, so a chmod made after the file was created would show
        // up as an attribute change.
        vm::test::FolderEvents events(folder);
        QVERIFY(events.isValid());
        {
            // With umask 022 a new file would come out 0644. A 0600 backup therefore shows the
            // mode was taken from the live file and not from the umask.
            const vm::test::ScopedUmask scopedUmask{022};
            dialog.BitBtn1->click();
        }
        events.collect();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("文件备份成功!")});
        QCOMPARE(vm::test::modeOf(target), backup);
        QVERIFY2(withoutJournals(events.attributesChanged()).isEmpty(),
                 qPrintable(events.attributesChanged().join(QLatin1Char(' '))));
    }

    // With the live file at 0600 every copy a restore makes of a database is 0600 from its creation on: the
    // set-aside copy of the database replaced and the work files in "Temp", also when the backup chosen is open
    // to all. The files are looked at while the restore waits for another client's write lock on the live file,
    // after every copy was made.
    void restoreCopiesAreNoMoreOpenThanTheLiveFile_data() {
        QTest::addColumn<QString>("source"); // file, zip
        QTest::newRow("database file") << "file";
        QTest::newRow("zip") << "zip";
    }
    void restoreCopiesAreNoMoreOpenThanTheLiveFile() {
        QFETCH(QString, source);
        // The chosen backup is 0644 and the live file 0600, so the work copies must follow the
        // live file and not the source.
        QString chosen = AppPath + QStringLiteral("backup.MDB");
        vm::SqliteBackup::copyDatabase(DataPath, chosen);
        QCOMPARE(::chmod(QFile::encodeName(chosen).constData(), 0644), 0);
        if (source == QLatin1String("zip")) {
            const QString backup = chosen;
            chosen = AppPath + QStringLiteral("backup.zip");
            QVERIFY(makeZip(chosen, {{QStringLiteral("VmAddress.MDB"), backup}}));
        }
        QCOMPARE(::chmod(QFile::encodeName(DataPath).constData(), 0600), 0);
        const QString work = AppPath + QStringLiteral("Temp");
        QVERIFY(QDir().mkpath(work));
        vm::test::FolderEvents workEvents(work);
        vm::test::FolderEvents appEvents(AppPath);
        QVERIFY(workEvents.isValid() && appEvents.isValid());

        // name -> mode, taken while the restore waits to write.
        std::map<QString, int> seen;
        std::atomic<bool> locked{false};
        const QString live = DataPath;
        const QString appPath = AppPath;
        // The holder thread opens its own connection and takes the write lock with BEGIN
        // IMMEDIATE. While the restore waits on that lock, the thread polls every 2 ms, for up to
        // 20 s, for the set-aside copy and records its mode. It then records each Temp file's mode
        // and rolls back, which lets the restore go on.
        std::unique_ptr<QThread> holder(QThread::create([&] {
            const QString name = QStringLiteral("holder");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(live);
                QSqlQuery query(db);
                if (db.open() && query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                    locked = true;
                    // The set-aside copy is "VmAddress" followed by one to three digits. The live
                    // "VmAddress.db" and "backup.MDB" do not match the listing filter or this
                    // pattern.
                    const QRegularExpression setAside(QStringLiteral("^VmAddress\\d{1,3}\\.MDB$"));
                    QElapsedTimer waited;
                    waited.start();
                    while (waited.elapsed() < 20000) {
                        const QStringList names = QDir(appPath).entryList({QStringLiteral("VmAddress*.MDB")});
                        if (!names.isEmpty() && setAside.match(names.first()).hasMatch()) {
                            seen[names.first()] = vm::test::modeOf(appPath + names.first());
                            break;
                        }
                        QThread::msleep(2);
                    }
                    for (const QString& entry :
                         QDir(appPath + QStringLiteral("Temp")).entryList(QDir::Files | QDir::Hidden))
                        seen[QStringLiteral("Temp/") + entry] =
                            vm::test::modeOf(appPath + QStringLiteral("Temp/") + entry);
                    query.exec(QStringLiteral("ROLLBACK"));
                }
                db.close();
            }
            // The QSqlDatabase object has gone out of scope by here, so removing the named
            // connection does not warn about one still in use.
            QSqlDatabase::removeDatabase(name);
        }));
        holder->start();
        QElapsedTimer waited;
        waited.start();
        // The dialog must not be clicked before the lock is held, or the restore could finish
        // before the holder looks at anything.
        while (!locked && holder->isRunning() && waited.elapsed() < 10000)
            QThread::msleep(1);
        QVERIFY(locked);

        // The sign-in callback does nothing; this test looks only at file modes.
        TFm_Restore dialog(owner.get(), [] {});
        dialog.FileEdit->setText(chosen);
        dialog.show();
        {
            const vm::test::ScopedUmask scopedUmask{022};
            dialog.BitBtn1->click();
        }
        QVERIFY(holder->wait(30000));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("数据恢复完毕,请重新登录系统!")});
        QCOMPARE(groups(), QStringLiteral("备份前"));

        QStringList modes;
        for (const auto& [name, mode] : seen)
            modes << name + QStringLiteral(" ") + QString::number(mode, 8);
        // The pattern needs exactly one work file, restore-<32 hex digits>.tmp, and the set-aside
        // copy, both shown in octal as 600.
        QVERIFY2(seen.size() >= 2, qPrintable(modes.join(QStringLiteral(", "))));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^Temp/restore-[0-9a-f]{32}\\.tmp 600, VmAddress\\d{1,3}\\.MDB 600$"))
                .match(modes.join(QStringLiteral(", ")))
                .hasMatch(),
            qPrintable(modes.join(QStringLiteral(", "))));
        const QStringList setAside = QDir(AppPath).entryList({QStringLiteral("VmAddress*.MDB")}, QDir::Files);
        QCOMPARE(setAside.size(), 1);
        QCOMPARE(vm::test::modeOf(AppPath + setAside.first()), 0600);
        // No copy had its mode changed after it was made, so none was ever more open.
        workEvents.collect();
        appEvents.collect();
        QVERIFY2(withoutJournals(workEvents.attributesChanged()).isEmpty(),
                 qPrintable(workEvents.attributesChanged().join(QLatin1Char(' '))));
        QVERIFY2(withoutJournals(appEvents.attributesChanged()).isEmpty(),
                 qPrintable(appEvents.attributesChanged().join(QLatin1Char(' '))));
        // From a zip, the database entry was unpacked into Temp as VmAddress.MDB. The empty-folder
        // check after this shows it was removed again.
        if (source == QLatin1String("zip"))
            QVERIFY2(workEvents.created().contains(QStringLiteral("VmAddress.MDB")),
                     qPrintable(workEvents.created().join(QLatin1Char(' '))));
        QCOMPARE(workFolder(), QStringList());
    }

    void restore_data() {
        QTest::addColumn<QString>("source"); // file, zip
        QTest::addColumn<QString>("entry");
        // The second row shows the entry is found inside a folder and by a name in another case.
        QTest::newRow("database file") << "file"
                                       << "";
        QTest::newRow("zip, entry in a folder, other case") << "zip"
                                                            << "data/vmaddress.mdb";
        QTest::newRow("zip, entry at the top") << "zip"
                                               << "VmAddress.MDB";
    }
    void restore() {
        QFETCH(QString, source);
        QFETCH(QString, entry);
        const QString backup = AppPath + QStringLiteral("Backup/VmAddress20130507.MDB");
        QDir().mkpath(AppPath + QStringLiteral("Backup"));
        // The backup holds "备份前" only, and "备份后" is added after it, so a correct restore leaves
        // "备份前" alone.
        vm::SqliteBackup::copyDatabase(DataPath, backup);
        QVERIFY(fx->exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('备份后', 0)")));
        QString chosen = backup;
        if (source == QLatin1String("zip")) {
            chosen = AppPath + QStringLiteral("backup.zip");
            // readme.txt is a second entry, made from the INI file, that the restore has to pass
            // over.
            QVERIFY(makeZip(chosen, {{entry, backup}, {QStringLiteral("readme.txt"), IniPath}}));
        }
        int signIns = 0;
        TFm_Restore dialog(owner.get(), [&] { ++signIns; });
        // The list shows the Backup folder's files; its one item is the backup just made.
        QCOMPARE(dialog.LblDir->text(), QStringLiteral("\"") + AppPath + QStringLiteral("Backup\"下的备份文件:"));
        QCOMPARE(dialog.ListBox1->count(), 1);
        shoot(&dialog, QStringLiteral("restore"));
        dialog.FileEdit->setText(chosen);
        dialog.show();
        dialog.BitBtn1->click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("数据恢复完毕,请重新登录系统!")});
        // A finished restore signs the user out and calls the sign-in callback exactly once.
        QCOMPARE(signIns, 1);
        QVERIFY(!LoggedIn);
        QVERIFY(!dialog.isVisible());
        QVERIFY(dm->IsDatabaseConnected());
        QCOMPARE(groups(), QStringLiteral("备份前"));
        // The database as it was is kept beside the program.
        const QStringList setAside = QDir(AppPath).entryList({QStringLiteral("VmAddress*.MDB")}, QDir::Files);
        QCOMPARE(setAside.size(), 1);
        // The database that was replaced is kept beside the program under the set-aside name.
        QVERIFY(QRegularExpression(QStringLiteral("^VmAddress\\d{1,3}\\.MDB$")).match(setAside.first()).hasMatch());
        QCOMPARE(workFolder(), QStringList());
    }

    // Of an archive only the database is read: a damaged entry beside it stands in the way of nothing, the
    // other entries never reach the disk, and the work folder is left empty.
    void restoreFromZipReadsTheDatabaseAlone() {
        const QString backup = AppPath + QStringLiteral("backup.MDB");
        vm::SqliteBackup::copyDatabase(DataPath, backup);
        QVERIFY(fx->exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('备份后', 0)")));
        const QByteArray marker("damaged-entry-0123456789-damaged-entry");
        const QString chosen = AppPath + QStringLiteral("backup.zip");
        // The entries are an executable script, a name containing a newline, the database with
        // mode 0777, and an entry holding the marker. Stored uncompressed, the marker's bytes
        // appear literally in the file.
        QVERIFY(makeZipOf(chosen, {{"run.sh", "#!/bin/sh\n", 0777},
                                   {"bad\nname.txt", "x", 0666},
                                   {"VmAddress.MDB", readFile(backup), 0777},
                                   {"damaged.bin", marker, 0644}}));
        // One byte of the last entry changed: reading it fails its check sum.
        QByteArray bytes = readFile(chosen);
        // The marker starts with 'd'. Writing 'D' there changes one byte of stored data, so that
        // entry's checksum fails when it is read.
        const qsizetype at = bytes.indexOf(marker);
        QVERIFY(at > 0);
        bytes[at] = 'D';
        writeFile(chosen, bytes);
        // Unpacking the whole archive throws, which shows the damage is detectable; the restore
        // below still succeeds.
        vm::UnZip all;
        all.setZipName(chosen);
        all.setDestDir(AppPath + QStringLiteral("all"));
        QVERIFY_THROWS_EXCEPTION(vm::ZipError, all.unzip());

        TFm_Restore dialog(owner.get(), [] {});
        dialog.FileEdit->setText(chosen);
        dialog.show();
        dialog.BitBtn1->click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("数据恢复完毕,请重新登录系统!")});
        QCOMPARE(groups(), QStringLiteral("备份前"));
        QCOMPARE(workFolder(), QStringList());
        QVERIFY(!QFileInfo::exists(AppPath + QStringLiteral("run.sh")));
    }

    // Killed at any moment of a restore, the program leaves the database it had or the one restored, whole.
    void killedDuringRestore_data() {
        QTest::addColumn<QString>("source");  // file, zip
        QTest::addColumn<int>("killAfterMs"); // after the live file is first touched; -1: once the restore finished
        // 0, 1 and 4 ms after the first write to the live file or its journal. -1 waits for the
        // child's "restored" line before killing it.
        for (int ms : {0, 1, 4})
            QTest::addRow("file, %d ms into the writing", ms) << "file" << ms;
        QTest::newRow("zip, as the writing starts") << "zip" << 0;
        QTest::newRow("file, finished") << "file" << -1;
    }
    void killedDuringRestore() {
        QFETCH(QString, source);
        QFETCH(int, killAfterMs);
        // Two megabytes of filler, so the writing takes a while; the backup's differs from the live one's.
        const QString fill = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                                            "1000) insert into Filler select randomblob(2000) from n");
        QVERIFY(fx->exec(QStringLiteral("create table Filler (b blob)")));
        QVERIFY(fx->exec(fill));
        const QString backup = AppPath + QStringLiteral("backup.MDB");
        vm::SqliteBackup::copyDatabase(DataPath, backup);
        QVERIFY(fx->exec(QStringLiteral("delete from Filler")));
        QVERIFY(fx->exec(fill));
        QVERIFY(fx->exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('备份后', 0)")));
        const QString before = digest(*fx);
        QString chosen = backup;
        if (source == QLatin1String("zip")) {
            chosen = AppPath + QStringLiteral("backup.zip");
            QVERIFY(makeZip(chosen, {{QStringLiteral("VmAddress.MDB"), backup}}));
        }
        QString restored;
        {
            // The backup is restored into a separate fixture to get the digest a finished restore
            // must leave.
            vm::test::AppFixture other;
            vm::SqliteBackup::restoreDatabase(backup, other.databasePath());
            restored = digest(other);
        }
        QVERIFY(restored != before);
        QVERIFY(!restored.contains(QLatin1String("error")));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VM_RESTORE_CHILD_APP"), AppPath);
        env.insert(QStringLiteral("VM_RESTORE_CHILD_FILE"), chosen);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        // The child is this same binary. main() sees VM_RESTORE_CHILD_APP and runs
        // restoreInChild(); the offscreen platform lets it run without a display.
        child.start(QCoreApplication::applicationFilePath(), {});
        const QByteArray awaited = killAfterMs < 0 ? "restored" : "go";
        QByteArray said;
        // Output is read until the awaited word appears, the child ends, or 10 s pass without
        // output.
        while (!said.contains(awaited) && child.state() != QProcess::NotRunning && child.waitForReadyRead(10000))
            said += child.readAllStandardOutput();
        QVERIFY2(said.contains(awaited), said.constData());
        if (killAfterMs >= 0) {
            // The moment anything is written to the live file or its journal.
            const QByteArray live = QFile::encodeName(DataPath);
            const QByteArray journal = live + "-journal";
            // The live file's modification time and size are taken before the loop. The loop spins
            // until the journal exists or either of those changes, for at most 10 s, and the kill
            // then follows after the row's delay.
            struct stat first {};
            QCOMPARE(stat(live.constData(), &first), 0);
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 10000) {
                struct stat now {};
                if (stat(journal.constData(), &now) == 0)
                    break;
                if (stat(live.constData(), &now) == 0 &&
                    (now.st_mtim.tv_sec != first.st_mtim.tv_sec || now.st_mtim.tv_nsec != first.st_mtim.tv_nsec ||
                     now.st_size != first.st_size))
                    break;
            }
            QThread::usleep(static_cast<unsigned long>(killAfterMs) * 1000);
        }
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        // CrashExit confirms the child was killed and did not exit on its own.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // The next connection finds what the killed one left: the old database or the restored one, whole.
        const QString after = digest(*fx);
        // Either digest is accepted while a restore is cut off. One killed after "restored" must
        // leave the restored one, and the integrity check must pass in every case.
        QVERIFY2(after == before || after == restored, qPrintable(after.left(200)));
        if (killAfterMs < 0)
            QCOMPARE(after, restored);
        QCOMPARE(fx->dump(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    }

    void restoreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reasonStart");
        // The empty and missing rows have texts of their own, so their reason column is not used.
        QTest::newRow("no name") << "empty"
                                 << "";
        QTest::newRow("missing file") << "missing"
                                      << "";
        QTest::newRow("not a zip") << "bad zip"
                                   << "不是一个可用的压缩文件";
        QTest::newRow("zip without the database") << "zip without"
                                                  << "压缩文件中没有VmAddress.MDB";
        QTest::newRow("zip without the database, an earlier one's left in Temp") << "zip without, stale"
                                                                                 << "压缩文件中没有VmAddress.MDB";
        QTest::newRow("text file") << "text"
                                   << "不是本系统的数据库";
        QTest::newRow("another program's database") << "foreign"
                                                    << "不是本系统的数据库（缺少表 ContactManInfo）";
        QTest::newRow("archive larger than the disk can take") << "too large"
                                                               << "压缩文件中的VmAddress.MDB太大";
        QTest::newRow("zip holding megabytes of zeros as the database") << "zeros"
                                                                        << "不是本系统的数据库";
    }
    void restoreRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, reasonStart);
        QString chosen = AppPath + QStringLiteral("chosen.MDB");
        if (kind == QLatin1String("missing")) {
            chosen = AppPath + QStringLiteral("gone.MDB");
        } else if (kind == QLatin1String("empty")) {
            chosen.clear();
        } else if (kind == QLatin1String("bad zip")) {
            chosen = AppPath + QStringLiteral("chosen.zip");
            writeFile(chosen, "PK but not really a zip file");
        } else if (kind.startsWith(QLatin1String("zip without"))) {
            chosen = AppPath + QStringLiteral("chosen.zip");
            QVERIFY(makeZip(chosen, {{QStringLiteral("other.MDB"), fx->databasePath()}}));
            if (kind.endsWith(QLatin1String("stale"))) {
                QVERIFY(QDir().mkpath(AppPath + QStringLiteral("Temp")));
                // A database file left in Temp under the entry's lower-case name must not be taken
                // for the missing entry, and it must be cleared from Temp.
                vm::SqliteBackup::copyDatabase(DataPath, AppPath + QStringLiteral("Temp/vmaddress.mdb"));
            }
        } else if (kind == QLatin1String("too large")) {
            chosen = AppPath + QStringLiteral("chosen.zip");
            QVERIFY(makeZip(chosen, {{QStringLiteral("VmAddress.MDB"), fx->databasePath()}}));
        } else if (kind == QLatin1String("zeros")) {
            chosen = AppPath + QStringLiteral("chosen.zip");
            // Four megabytes of zeros, deflated, stay under 64 KB, so the archive is small while
            // its entry claims a large size.
            QVERIFY(makeDeflatedZip(chosen, "VmAddress.MDB", QByteArray(4 * 1024 * 1024, '\0')));
            QVERIFY(QFileInfo(chosen).size() < 64 * 1024);
        } else if (kind == QLatin1String("text")) {
            writeFile(chosen, "hello");
        } else if (kind == QLatin1String("foreign")) {
            vm::test::AppFixture foreign;
            QVERIFY(foreign.exec(QStringLiteral("drop table ContactManInfo")));
            vm::SqliteBackup::copyDatabase(foreign.databasePath(), chosen);
        }
        const QByteArray before = readFile(DataPath);
        int signIns = 0;
        TFm_Restore dialog(owner.get(), [&] { ++signIns; });
        QString askedFor;
        // Room for the set-aside copy and a database of 1 KB: less than the one in the archive. The zeros have
        // room enough: they are refused for what they are.
        const qint64 free = kind == QLatin1String("zeros") ? qint64(1) << 40 : QFileInfo(DataPath).size() + 2048;
        QVERIFY(QDir().mkpath(AppPath + QStringLiteral("Temp")));
        vm::test::FolderEvents workEvents(AppPath + QStringLiteral("Temp"));
        QVERIFY(workEvents.isValid());
        // The hook replaces the real free-space check and records which folder was asked about.
        // For the too-large row this must be the Temp folder.
        dialog.FreeSpace = [&](const QString& folder) {
            askedFor = folder;
            return free;
        };
        dialog.FileEdit->setText(chosen);
        dialog.show();
        dialog.BitBtn1->click();
        if (kind == QLatin1String("too large"))
            QCOMPARE(askedFor, AppPath + QStringLiteral("Temp/"));
        const QStringList texts = shownTexts();
        QVERIFY(!texts.isEmpty());
        if (kind == QLatin1String("empty")) {
            QCOMPARE(texts, QStringList{QStringLiteral("请选择备份文件!")});
        } else if (kind == QLatin1String("missing")) {
            QCOMPARE(texts, QStringList{QStringLiteral("您输入的备份文件不存在,请重新选择!")});
        } else {
            // Every other refusal shows the restore-failed prefix, the row's reason and the fixed
            // ending as its last text.
            QVERIFY2(texts.last().startsWith(QStringLiteral("数据恢复失败：") + reasonStart), qPrintable(texts.last()));
            QVERIFY(texts.last().endsWith(QStringLiteral("，原数据库未作改动。")));
        }
        QCOMPARE(signIns, 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(workFolder(), QStringList());
        // Refused from its first bytes: nothing of the entry was unpacked, not even into a file of its own.
        if (kind == QLatin1String("zeros")) {
            workEvents.collect();
            QCOMPARE(workEvents.created(), QStringList());
            QCOMPARE(workEvents.modified(), QStringList());
            QCOMPARE(texts.size(), 1);
        }
        // A refusal leaves the live file byte for byte as it was, with the module still connected
        // to it.
        QCOMPARE(readFile(DataPath), before);
        QVERIFY(dm->IsDatabaseConnected());
        QCOMPARE(groups(), QStringLiteral("备份前"));
    }
};

// The restore in a process of its own, for the test above to kill: "go" just before it starts, "restored" once
// it has put the database in.
int restoreInChild() {
    // The child sets its globals from the environment and opens the database directly from a
    // connection string, not through a connection server. It prints "go" just before calling the
    // click handler, and a 1 ms timer prints "restored" once the finished text has been shown.
    AppPath = qEnvironmentVariable("VM_RESTORE_CHILD_APP");
    IniPath = AppPath + QStringLiteral("VmAddress.ini");
    vm::Dialogs::setScripted(true);
    QWidget owner;
    TDM_Main dm;
    DM_Main = &dm;
    DataPath = AppPath + QStringLiteral("VmAddress.db");
    // The connection string names the fixture's VmAddress.db in the folder the parent passed.
    dm.ADOC_NSM->setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + DataPath);
    dm.ADOC_NSM->open();
    TFm_Restore dialog(&owner, {});
    dialog.FileEdit->setText(qEnvironmentVariable("VM_RESTORE_CHILD_FILE"));
    // Reconnecting after the restore waits for the connection server: the first moment the event loop runs.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        if (shownTexts().contains(QStringLiteral("数据恢复完毕,请重新登录系统!"))) {
            watch.stop();
            fputs("restored\n", stdout);
            fflush(stdout);
        }
    });
    watch.start(1);
    fputs("go\n", stdout);
    fflush(stdout);
    dialog.BitBtn1Click();
    // Only a failed restore comes back here; the test then sees no "restored".
    return 1;
}

// The child check comes before any test setup, so a child process runs only the restore.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VM_RESTORE_CHILD_APP"))
        return restoreInChild();
    // Fonts are laid out at 96 DPI whatever the screen, so dialogs keep the same sizes on any
    // machine.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestBackupRestore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestBackupRestore.moc"
