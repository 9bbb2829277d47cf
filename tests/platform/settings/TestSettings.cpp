#include "platform/settings/IniFile.h"
#include "platform/settings/UserStore.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
