#include "platform/settings/IniFile.h"
#include "platform/settings/UserStore.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingFileGivesDefaultAndIsNotCreated() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VmAddress.ini"));
        vm::IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("SkinIndex"), QStringLiteral("1")),
                 QStringLiteral("1"));
        QVERIFY(!QFile::exists(path));
    }

    void chineseValueIsGbkOnDiskAndReadBack() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VmAddress.ini"));
        vm::IniFile ini(path);
        const QString title = QStringLiteral("Velmora通讯录SQL网络版");
        QVERIFY(ini.writeString(QStringLiteral("System"), QStringLiteral("ProgramName"), title));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[System]\r\nProgramName=") + vm::toGbk(title) + "\r\n");
        // another object on the same file sees the value: nothing is cached
        QCOMPARE(vm::IniFile(path).readString(QStringLiteral("system"), QStringLiteral("programname"), QString()),
                 title);
    }

    void writesReplaceAndAppendInTheRightSection() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("; note\r\n[System]\r\nServerIP = 10.0.0.1\r\n\r\n[ServicePort]\r\nServer=5989\r\n");
        file.close();
        vm::IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("ServerIP"), QString()),
                 QStringLiteral("10.0.0.1"));
        ini.writeString(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        ini.writeString(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("0"));
        ini.writeString(QStringLiteral("ServicePort"), QStringLiteral("Client"), QStringLiteral("5988"));
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("ServerIP"), QString()),
                 QStringLiteral("127.0.0.1"));
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("TrayOn"), QString()), QStringLiteral("0"));
        QCOMPARE(ini.readString(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString()),
                 QStringLiteral("5989"));
        QCOMPARE(ini.readString(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString()),
                 QStringLiteral("5988"));
        QCOMPARE(ini.keys(QStringLiteral("System")),
                 (QStringList{QStringLiteral("ServerIP"), QStringLiteral("TrayOn")}));
        QCOMPARE(ini.sections(), (QStringList{QStringLiteral("System"), QStringLiteral("ServicePort")}));
    }

    void writeToReadOnlyFolderFailsQuietly() {
        if (geteuid() == 0)
            QSKIP("root writes anywhere");
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        vm::IniFile ini(dir.filePath(QStringLiteral("x.ini")));
        QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A file that is there but cannot be read (here: no read permission, as another user) is neither replaced nor
    // shortened by a write; the write says why it failed.
    void writeToUnreadableFileFailsAndKeepsIt() {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)); // anyone may create and rename here
        const QString path = dir.filePath(QStringLiteral("VmAddress.ini"));
        const QByteArray content = "[System]\r\nServerIP=10.0.0.1\r\nTrayOn=1\r\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QFile::setPermissions(path, QFile::WriteOwner);
        // Root reads anything: act as nobody for the writes.
        const uid_t uid = geteuid();
        if (uid == 0)
            QVERIFY(seteuid(65534) == 0);
        vm::IniFile ini(path);
        const bool written = ini.writeString(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("0"));
        const bool erased = ini.eraseSection(QStringLiteral("Other"));
        if (uid == 0)
            QVERIFY(seteuid(0) == 0);
        QVERIFY(!written);
        QVERIFY(!erased);
        QVERIFY(!ini.errorString().isEmpty());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void newFilePermissions() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        vm::IniFile ini(path);
        ini.setNewFilePermissions(QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(ini.writeString(QStringLiteral("DBConfig"), QStringLiteral("PassWord"), QStringLiteral("x")));
        const auto perms = QFile::permissions(path);
        QVERIFY(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QVERIFY(!(perms & others));
    }

    void userStoreRoundTrip() {
        QTemporaryDir dir;
        vm::UserStore store(dir.filePath(QStringLiteral("user.conf")));
        QCOMPARE(store.readString(QStringLiteral("LoginName")), QString());
        QVERIFY(store.writeString(QStringLiteral("LoginName"), QStringLiteral("管理员")));
        QCOMPARE(vm::UserStore(dir.filePath(QStringLiteral("user.conf"))).readString(QStringLiteral("LoginName")),
                 QStringLiteral("管理员"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
