/*
 * Tests the client's settings table, client::Settings, against the ini file named by
 * client::IniPath. Each test starts with the file missing from a temporary folder. The rows of the
 * data table check each key's section, name, default and conversion. The other tests check that
 * reads and writes go straight to the file and that values which fail to convert throw
 * vm::ConvertError. They also check that a refused write is logged and changes nothing, and that a
 * caller's default can replace the table's.
 */
#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "platform/settings/IniFile.h"
#include "platform/text/Convert.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Searches the whole table and reports through count how many settings match both section and key,
// so a test can demand exactly one; with several matches the last is returned, with none nullptr.
const client::Setting* lookUp(const QString& section, const QString& key, int* count) {
    const client::Setting* found = nullptr;
    *count = 0;
    for (const client::Setting* setting : client::Settings::All) {
        if (setting->sectionName() == section && setting->keyName() == key) {
            ++*count;
            found = setting;
        }
    }
    return found;
}

} // namespace

class TestClientSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init() {
        // The folder lives as long as the test object; removing the file makes every test start
        // with no file, so reads give the defaults. Setting the path again here also undoes the
        // unreachable path that failedWriteIsLogged sets.
        client::IniPath = m_dir.filePath(QStringLiteral("VmAddress.ini"));
        QFile::remove(client::IniPath);
    }

    // Every key of the settings file with the default its readers used before the table, and how it is read.
    void defaultsFromAnEmptyFile_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("kind");
        QTest::newRow("ServerIP") << "System"
                                  << "ServerIP"
                                  << ""
                                  << "text";
        // Both port rows share the ServicePort section and differ only by key, so lookUp has to
        // match on both names.
        QTest::newRow("server port") << "ServicePort"
                                     << "Server"
                                     << "5989"
                                     << "int";
        QTest::newRow("client port") << "ServicePort"
                                     << "Client"
                                     << "5988"
                                     << "int";
        QTest::newRow("ProgramName") << "System"
                                     << "ProgramName"
                                     << "Velmora通讯录SQL网络版"
                                     << "text";
        QTest::newRow("SkinIndex") << "System"
                                   << "SkinIndex"
                                   << "1"
                                   << "int";
        QTest::newRow("MaxStart") << "System"
                                  << "MaxStart"
                                  << "1"
                                  << "bool";
        QTest::newRow("TrayOn") << "System"
                                << "TrayOn"
                                << "1"
                                << "bool";
        QTest::newRow("ExitTip") << "System"
                                 << "ExitTip"
                                 << "0"
                                 << "bool";
        QTest::newRow("FontSizeStyle") << "System"
                                       << "FontSizeStyle"
                                       << "2"
                                       << "text";
        QTest::newRow("FontSize") << "System"
                                  << "FontSize"
                                  << "9"
                                  << "int";
        QTest::newRow("DetailState") << "Style"
                                     << "DetailState"
                                     << "1"
                                     << "int";
        QTest::newRow("SortIndex") << "Data"
                                   << "SortIndex"
                                   << "0"
                                   << "int";
        QTest::newRow("GroupDisplayAll") << "System"
                                         << "GroupDisplayAll"
                                         << "0"
                                         << "bool";
        QTest::newRow("SearchRange") << "System"
                                     << "SearchRange"
                                     << "1"
                                     << "int";
        QTest::newRow("SearchChange") << "System"
                                      << "SearchChange"
                                      << "0"
                                      << "bool";
        QTest::newRow("ShowCustomField2") << "System"
                                          << "ShowCustomField2"
                                          << "0"
                                          << "bool";
        QTest::newRow("ShowCustomField3") << "System"
                                          << "ShowCustomField3"
                                          << "0"
                                          << "bool";
        QTest::newRow("BirthAlert") << "System"
                                    << "BirthAlert"
                                    << "1"
                                    << "bool";
        QTest::newRow("BirthDays") << "System"
                                   << "BirthDays"
                                   << "0"
                                   << "int";
        QTest::newRow("AutoBack") << "System"
                                  << "AutoBack"
                                  << "0"
                                  << "bool";
        QTest::newRow("AutoBackPath") << "System"
                                      << "AutoBackPath"
                                      << ""
                                      << "text";
        // SavePos holds "1" but its kind is text, so only its text is compared.
        QTest::newRow("SavePos") << "System"
                                 << "SavePos"
                                 << "1"
                                 << "text";
        QTest::newRow("UpdateServiceURL") << "System"
                                          << "UpdateServiceURL"
                                          << "http://www.velmora.example/webserver/onlineupdate.asmx"
                                          << "text";
        QTest::newRow("MPSearchURL") << "System"
                                     << "MPSearchURL"
                                     << "http://www.velmora.example/webserver/MPSearch.asmx"
                                     << "text";
        QTest::newRow("MPSearchVerifyCode") << "System"
                                            << "MPSearchVerifyCode"
                                            << "VM1014-7F3A-9C2E-5B"
                                            << "text";
    }
    void defaultsFromAnEmptyFile() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, defaultValue);
        QFETCH(QString, kind);
        int count = 0;
        const client::Setting* setting = lookUp(section, key, &count);
        // The count must be exactly 1, meaning the key is in the table once; setting is used on
        // the next line, so a count of 0 has to stop the test here.
        QCOMPARE(count, 1);
        QCOMPARE(setting->text(), defaultValue);
        // int also compares toInt with the number, and bool compares toBool with whether the
        // default is "1"; text checks the text only.
        if (kind == QLatin1String("int"))
            QCOMPARE(setting->toInt(), defaultValue.toInt());
        else if (kind == QLatin1String("bool"))
            QCOMPARE(setting->toBool(), defaultValue == QLatin1String("1"));
        // init removed the file, so if it is still missing after the reads, reading a default
        // never wrote it.
        QVERIFY2(!QFile::exists(client::IniPath), "reading never creates the file");
    }

    // The rows above cover the whole table.
    void everyKeyHasARow() { QCOMPARE(int(std::size(client::Settings::All)), 25); }

    // Nothing is cached: a value written behind the table's back is read at once; writes go to the file at once.
    void readsAndWritesTheFileEachTime() {
        vm::IniFile ini(client::IniPath);
        ini.writeString(QStringLiteral("Data"), QStringLiteral("SortIndex"), QStringLiteral("3"));
        // The 3 went into the file through vm::IniFile, not through the setting, so reading 3
        // shows the value comes from the file and not from a cached default of 0.
        QCOMPARE(client::Settings::SortIndex.toInt(), 3);
        // Written with a lower-case section and key; reading 2 through SortIndex shows the
        // lower-case names reach the same entry.
        ini.writeString(QStringLiteral("data"), QStringLiteral("sortindex"), QStringLiteral("2"));
        QCOMPARE(client::Settings::SortIndex.toInt(), 2);
        // false is stored as "0" and true as "1", read back as raw text through the separate
        // IniFile.
        client::Settings::TrayOn.writeBool(false);
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("TrayOn"), QString()), QStringLiteral("0"));
        client::Settings::TrayOn.writeBool(true);
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("TrayOn"), QString()), QStringLiteral("1"));
        client::Settings::BirthDays.writeInt(7);
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("BirthDays"), QString()), QStringLiteral("7"));
        client::Settings::ProgramName.write(QStringLiteral("通讯录"));
        QCOMPARE(client::Settings::ProgramName.text(), QStringLiteral("通讯录"));
    }

    void valuesThatDoNotConvertRaise_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("word") << "abc";
        QTest::newRow("empty") << "";
    }
    void valuesThatDoNotConvertRaise() {
        QFETCH(QString, stored);
        client::Settings::MaxStart.write(stored);
        client::Settings::SortIndex.write(stored);
        // Both "abc" and an empty stored value throw; a key that is present but empty does not
        // fall back to the default, unlike a missing key.
        QVERIFY_THROWS_EXCEPTION(vm::ConvertError, client::Settings::MaxStart.toBool());
        QVERIFY_THROWS_EXCEPTION(vm::ConvertError, client::Settings::SortIndex.toInt());
    }

    // A write the file system refuses changes nothing and leaves its reason in the client's log.
    void failedWriteIsLogged() {
        // The folder missing is never made, so a write to this path fails.
        client::IniPath = m_dir.filePath(QStringLiteral("missing/VmAddress.ini"));
        // The expected warning must be registered before the write that logs it; the pattern fixes
        // the form [Section]Key, the words not written to, the path, then a colon and a reason
        // that isn't empty.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^\\[System\\]TrayOn not written to .*missing/VmAddress\\.ini: .+")));
        client::Settings::TrayOn.writeBool(false);
        QVERIFY(!QFile::exists(client::IniPath));
        // TrayOn still reads its default of true because nothing was written.
        QVERIFY(client::Settings::TrayOn.toBool());
    }

    void readsWithARunTimeDefault() {
        // With no file, the default given by the caller is returned instead of the table's own.
        QCOMPARE(client::Settings::ProgramName.text(QStringLiteral("别名")), QStringLiteral("别名"));
    }
};

QTEST_GUILESS_MAIN(TestClientSettings)
#include "TestClientSettings.moc"
