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
#include "tests/support/AppFixture.h"
#include "tests/support/FakeConnServer.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <zip.h>

using namespace client;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A zip holding each file under its entry name.
bool makeZip(const QString& zipPath, const QList<QPair<QString, QString>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, file] : entries) {
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

QStringList shownTexts() {
    QStringList texts;
    for (const auto& box : vm::Dialogs::shown())
        texts << box.text;
    return texts;
}

} // namespace

class TestBackupRestore : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<vm::test::AppFixture> fx;
    std::unique_ptr<TDM_Main> dm;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<FakeConnServer> server;

    QString groups() { return fx->dump(QStringLiteral("select GroupName from ContactGroup order by GroupID")); }

    quint16 serverPort = 0;
    quint16 clientPort = 0;

    // Answers the client's next request with the fixture's connection string, as the connection server would.
    void startServer() {
        server.reset();
        server = std::make_unique<FakeConnServer>(
            serverPort, clientPort, FakeConnServer::Script{true, vm::toGbk(fx->connectionString()), false, {}});
    }
    void writePorts() {
        serverPort = FakeConnServer::freePort();
        clientPort = FakeConnServer::freePort();
        vm::IniFile ini(IniPath);
        ini.writeString(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(serverPort));
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(clientPort));
    }

private Q_SLOTS:
    void initTestCase() { vm::Dialogs::setScripted(true); }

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
        startServer();
        QCOMPARE(DataPath, QFileInfo(fx->databasePath()).absoluteFilePath());
        QVERIFY(fx->exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('备份前', 0)")));
        vm::Dialogs::clearShown();
    }
    void cleanup() {
        server.reset();
        DM_Main = nullptr;
        dm.reset();
        owner.reset();
        fx.reset();
        DataPath.clear();
    }

    void backupNameAndCopy() {
        vm::test::FixedClock clock(QDateTime(QDate(2013, 5, 7), QTime(10, 0)));
        TFm_BackUp dialog(owner.get());
        const QString expected = AppPath + QStringLiteral("Backup/VmAddress20130507.MDB");
        QCOMPARE(dialog.FileEdit->text(), expected);
        shoot(&dialog, QStringLiteral("backup"));
        dialog.show();
        dialog.BitBtn1->click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("文件备份成功!")});
        QVERIFY(!dialog.isVisible());
        QCOMPARE(vm::SqliteBackup::checkDatabase(expected, {QStringLiteral("ContactGroup")}), QString());
    }

    void backupAsksBeforeReplacing() {
        TFm_BackUp dialog(owner.get());
        const QString target = AppPath + QStringLiteral("old.MDB");
        writeAll(target, "older backup");
        dialog.FileEdit->setText(target);
        dialog.show();
        vm::Dialogs::pushAnswer(QMessageBox::No);
        dialog.BitBtn1->click();
        QCOMPARE(shownTexts(),
                 QStringList{QStringLiteral("文件名为\"") + target + QStringLiteral("\"的备份文件已经存在,是否覆盖?")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(readAll(target), QByteArray("older backup"));

        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        dialog.BitBtn1->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(vm::SqliteBackup::checkDatabase(target, {QStringLiteral("ContactGroup")}), QString());
    }

    // A folder two levels deep is not made: the backup fails and says so.
    void backupIntoMissingFolders() {
        TFm_BackUp dialog(owner.get());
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

    void restore_data() {
        QTest::addColumn<QString>("source"); // file, zip
        QTest::addColumn<QString>("entry");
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
        vm::SqliteBackup::copyDatabase(DataPath, backup);
        QVERIFY(fx->exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('备份后', 0)")));
        QString chosen = backup;
        if (source == QLatin1String("zip")) {
            chosen = AppPath + QStringLiteral("backup.zip");
            QVERIFY(makeZip(chosen, {{entry, backup}, {QStringLiteral("readme.txt"), IniPath}}));
        }
        int signIns = 0;
        TFm_Restore dialog(owner.get(), [&] { ++signIns; });
        QCOMPARE(dialog.LblDir->text(), QStringLiteral("\"") + AppPath + QStringLiteral("Backup\"下的备份文件:"));
        QCOMPARE(dialog.ListBox1->count(), 1);
        shoot(&dialog, QStringLiteral("restore"));
        dialog.FileEdit->setText(chosen);
        dialog.show();
        dialog.BitBtn1->click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("数据恢复完毕,请重新登录系统!")});
        QCOMPARE(signIns, 1);
        QVERIFY(!LoggedIn);
        QVERIFY(!dialog.isVisible());
        QVERIFY(dm->IsDatabaseConnected());
        QCOMPARE(groups(), QStringLiteral("备份前"));
        // The database as it was is kept beside the program.
        const QStringList setAside = QDir(AppPath).entryList({QStringLiteral("VmAddress*.MDB")}, QDir::Files);
        QCOMPARE(setAside.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^VmAddress\\d{1,3}\\.MDB$")).match(setAside.first()).hasMatch());
    }

    void restoreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reasonStart");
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
            writeAll(chosen, "PK but not really a zip file");
        } else if (kind.startsWith(QLatin1String("zip without"))) {
            chosen = AppPath + QStringLiteral("chosen.zip");
            QVERIFY(makeZip(chosen, {{QStringLiteral("other.MDB"), fx->databasePath()}}));
            if (kind.endsWith(QLatin1String("stale"))) {
                QVERIFY(QDir().mkpath(AppPath + QStringLiteral("Temp")));
                vm::SqliteBackup::copyDatabase(DataPath, AppPath + QStringLiteral("Temp/vmaddress.mdb"));
            }
        } else if (kind == QLatin1String("text")) {
            writeAll(chosen, "hello");
        } else if (kind == QLatin1String("foreign")) {
            vm::test::AppFixture foreign;
            QVERIFY(foreign.exec(QStringLiteral("drop table ContactManInfo")));
            vm::SqliteBackup::copyDatabase(foreign.databasePath(), chosen);
        }
        const QByteArray before = readAll(DataPath);
        int signIns = 0;
        TFm_Restore dialog(owner.get(), [&] { ++signIns; });
        dialog.FileEdit->setText(chosen);
        dialog.show();
        dialog.BitBtn1->click();
        const QStringList texts = shownTexts();
        QVERIFY(!texts.isEmpty());
        if (kind == QLatin1String("empty")) {
            QCOMPARE(texts, QStringList{QStringLiteral("请选择备份文件!")});
        } else if (kind == QLatin1String("missing")) {
            QCOMPARE(texts, QStringList{QStringLiteral("您输入的备份文件不存在,请重新选择!")});
        } else {
            QVERIFY2(texts.last().startsWith(QStringLiteral("数据恢复失败：") + reasonStart), qPrintable(texts.last()));
            QVERIFY(texts.last().endsWith(QStringLiteral("，原数据库未作改动。")));
        }
        QCOMPARE(signIns, 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(readAll(DataPath), before);
        QVERIFY(dm->IsDatabaseConnected());
        QCOMPARE(groups(), QStringLiteral("备份前"));
    }
};

QTEST_MAIN(TestBackupRestore)
#include "TestBackupRestore.moc"
