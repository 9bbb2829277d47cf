/*
 * Exercises the INI settings layer against real files in temporary folders. vm::IniFile reads and
 * writes sections and keys straight on disk. vm::IniCache keeps a parsed copy that refresh()
 * reloads only when the file's stamp changes. vm::UserStore keeps single named strings. The
 * helpers at the top rewrite a file in place and forge its modification time, so the cache tests
 * can change content while keeping or altering parts of the stamp. Several tests open a second
 * object on the same path to show what a fresh reader sees.
 */
#include "platform/settings/IniCache.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/UserStore.h"
#include "platform/text/Gbk.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Rewrites the file in place (same inode) with the given bytes.
bool writeInPlace(const QString& path, const QByteArray& bytes) {
    // Truncate on an existing file keeps its inode, unlike writing a new file and renaming it. The
    // result is true only when the open succeeds and every byte was written.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Sets the file's modification time, seconds and nanoseconds.
bool setModified(const QString& path, qint64 sec, long nsec) {
    // utimensat takes the access time first and the modification time second. UTIME_OMIT leaves
    // the access time as it is, so only the modification time changes.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(sec), nsec}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Returns the modification time including nanoseconds. If stat fails, st stays zero-filled and a
// zero time is returned.
timespec modifiedOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Reading from a file that does not exist returns the caller's default. It must not create the
    // file as a side effect.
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
        // The expected bytes fix the on-disk format: the header and key lines each end in CR LF,
        // there are no spaces around '=', and the value is stored as GBK bytes rather than UTF-8.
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
        // The file starts with a comment line, has spaces around '=' and has a blank line between
        // sections, so the reads below show these are tolerated.
        file.write("; note\r\n[System]\r\nServerIP = 10.0.0.1\r\n\r\n[ServicePort]\r\nServer=5989\r\n");
        file.close();
        vm::IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("ServerIP"), QString()),
                 QStringLiteral("10.0.0.1"));
        // These writes replace an existing value, append a new key to an existing section and add
        // a key to the second section. Each must land in its own section.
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
        // keys() and sections() return names in file order; the comment and blank lines are not
        // counted.
        QCOMPARE(ini.keys(QStringLiteral("System")),
                 (QStringList{QStringLiteral("ServerIP"), QStringLiteral("TrayOn")}));
        QCOMPARE(ini.sections(), (QStringList{QStringLiteral("System"), QStringLiteral("ServicePort")}));
    }

    void writeToReadOnlyFolderFailsQuietly() {
        // Root ignores folder permissions, so the write would succeed and the check would prove
        // nothing.
        if (geteuid() == 0)
            QSKIP("root writes anywhere");
        QTemporaryDir dir;
        // With owner read and execute only, the folder can be listed but no file can be created in
        // it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        vm::IniFile ini(dir.filePath(QStringLiteral("x.ini")));
        // Failure is reported by a false return value, not by an exception.
        QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
        // Write permission is given back so QTemporaryDir can delete the folder when it goes out
        // of scope.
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
        // The owner keeps only write permission, so no user but root can open the file for
        // reading.
        QFile::setPermissions(path, QFile::WriteOwner);
        // Root reads anything: act as nobody for the writes.
        const uid_t uid = geteuid();
        // seteuid changes only the effective user, so switching back to 0 after the writes
        // succeeds.
        if (uid == 0)
            QVERIFY(seteuid(65534) == 0);
        vm::IniFile ini(path);
        const bool written = ini.writeString(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("0"));
        // Erasing must fail the same way as writing, even for a section the file does not have.
        const bool erased = ini.eraseSection(QStringLiteral("Other"));
        // Root is restored before any QVERIFY that could return early, so a failed check does not
        // leave the process running as another user.
        if (uid == 0)
            QVERIFY(seteuid(0) == 0);
        QVERIFY(!written);
        QVERIFY(!erased);
        QVERIFY(!ini.errorString().isEmpty());
        // Read permission is restored so the test can compare the bytes with the original content.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void newFilePermissions() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        vm::IniFile ini(path);
        // This is set before the write that creates the file, and the check below reads the
        // permissions that file ended up with.
        ini.setNewFilePermissions(QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(ini.writeString(QStringLiteral("DBConfig"), QStringLiteral("PassWord"), QStringLiteral("x")));
        const auto perms = QFile::permissions(path);
        QVERIFY(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        // No group or other read or write bit may be set. Owner bits beyond read and write are not
        // checked.
        QVERIFY(!(perms & others));
    }

    // The cache reads like IniFile: first section and first key of a name win, letter case is ignored, lines
    // before any section and lines without "=" are no keys.
    void cacheLooksUpAsTheFileDoes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        // The content mixes a key before any section, a duplicated key, a line without '=', a
        // second section that differs only in case, and a GBK value with spaces around '='.
        QVERIFY(writeInPlace(path, "Port=1\r\n[DBConfig]\r\nDBName=first\r\nDBName=second\r\nnoise\r\n"
                                   "[dbconfig]\r\nUserName=later\r\n[System]\r\n Title = " +
                                       vm::toGbk(QStringLiteral("通讯录")) + "\r\n"));
        vm::IniCache cache(path);
        // refresh() loads the file, so the reads below come from the parsed copy.
        cache.refresh();
        vm::IniFile file(path);
        const QList<QPair<QString, QString>> keys = {{QStringLiteral("DBConfig"), QStringLiteral("DBName")},
                                                     {QStringLiteral("DBCONFIG"), QStringLiteral("dbname")},
                                                     {QStringLiteral("DBConfig"), QStringLiteral("UserName")},
                                                     {QStringLiteral("System"), QStringLiteral("Title")},
                                                     {QString(), QStringLiteral("Port")},
                                                     {QStringLiteral("DBConfig"), QStringLiteral("noise")},
                                                     {QStringLiteral("Missing"), QStringLiteral("Key")}};
        // Each pair must give the same answer from the cache and from the file, the default
        // included. The pairs cover the empty section for the key before any header and a missing
        // section.
        for (const auto& [section, key] : keys)
            QCOMPARE(cache.readString(section, key, QStringLiteral("dflt")),
                     file.readString(section, key, QStringLiteral("dflt")));
        // The case-insensitive match picks the first DBName in the first DBConfig section.
        QCOMPARE(cache.readString(QStringLiteral("dbconfig"), QStringLiteral("DBNAME"), QString()),
                 QStringLiteral("first"));
        // The spaces around the key and value are trimmed, and the GBK bytes are decoded.
        QCOMPARE(cache.readString(QStringLiteral("System"), QStringLiteral("Title"), QString()),
                 QStringLiteral("通讯录"));
    }

    // A file unchanged since well before it was read is parsed once; every change of its stamp (size, times,
    // inode, presence) is seen at the next refresh.
    void cacheParsesOnlyWhenTheFileChanged() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        QVERIFY(writeInPlace(path, "[ServicePort]\r\nServer=1111\r\n"));
        vm::IniCache cache(path);
        // An hour from now every file here is old enough to be trusted.
        cache.setClock([] { return vm::IniCache::realTime() + 3'600'000'000'000; });
        const auto port = [&] {
            cache.refresh();
            return cache.readString(QStringLiteral("ServicePort"), QStringLiteral("Server"), QStringLiteral("none"));
        };
        QCOMPARE(port(), QStringLiteral("1111"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(port(), QStringLiteral("1111"));
        // Six refreshes of an unchanged, old file parse it only once.
        QCOMPARE(cache.parseCount(), 1);

        const timespec written = modifiedOf(path);
        QVERIFY(writeInPlace(path, "[ServicePort]\r\nServer=2222\r\n"));
        // The inode and size stay the same and the modification time goes back 10 seconds. Any
        // difference from the recorded stamp must trigger a parse, not only a newer time.
        QVERIFY(setModified(path, written.tv_sec - 10, written.tv_nsec));
        QCOMPARE(port(), QStringLiteral("2222"));
        // The inode stays the same but the size grows by one byte.
        QVERIFY(writeInPlace(path, "[ServicePort]\r\nServer=33333\r\n"));
        QCOMPARE(port(), QStringLiteral("33333"));
        // A new file in its place, as IniFile writes it.
        QVERIFY(vm::IniFile(path).writeString(QStringLiteral("ServicePort"), QStringLiteral("Server"),
                                              QStringLiteral("44444")));
        QCOMPARE(port(), QStringLiteral("44444"));
        QVERIFY(QFile::remove(path));
        // After removal, refresh drops the parsed data and reads fall back to the default.
        QCOMPARE(port(), QStringLiteral("none"));
        QVERIFY(writeInPlace(path, "[ServicePort]\r\nServer=5555\r\n"));
        QCOMPARE(port(), QStringLiteral("5555"));
        // Once the recreated file has been parsed, a further refresh with no change must not parse
        // it again.
        const int parses = cache.parseCount();
        QCOMPARE(port(), QStringLiteral("5555"));
        QCOMPARE(cache.parseCount(), parses);
    }

    // On a file system that keeps whole seconds, a rewrite of the same size within the same second, in the same
    // inode, leaves every part of the stamp as it was: a file changed this recently is parsed again at every refresh
    // until it is older.
    void cacheSeesARewriteWithTheSameStamp() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        QVERIFY(writeInPlace(path, "[A]\r\nK=1\r\n"));
        vm::IniCache cache(path);
        // Zeroing the nanoseconds mimics a file system with whole-second times, so a quick
        // same-size rewrite can leave the stamp unchanged.
        cache.setStampReader([](const QString& file) {
            vm::IniCache::Stamp stamp = vm::IniCache::stampOf(file);
            stamp.mtimeNsec = 0;
            stamp.ctimeNsec = 0;
            return stamp;
        });
        // Each value is one byte, so every rewrite keeps the size. The refresh before each write
        // records the stamp the write must not fool, and with no clock override the file is
        // recent, so it is parsed again anyway.
        for (const char* value : {"2", "3", "4"}) {
            cache.refresh();
            QVERIFY(writeInPlace(path, QByteArray("[A]\r\nK=") + value + "\r\n"));
            cache.refresh();
            QCOMPARE(cache.readString(QStringLiteral("A"), QStringLiteral("K"), QString()), QString::fromLatin1(value));
        }
    }

    void userStoreRoundTrip() {
        QTemporaryDir dir;
        vm::UserStore store(dir.filePath(QStringLiteral("user.conf")));
        // A missing name reads as an empty string.
        QCOMPARE(store.readString(QStringLiteral("LoginName")), QString());
        QVERIFY(store.writeString(QStringLiteral("LoginName"), QStringLiteral("管理员")));
        // A second store on the same path reads back the written non-ASCII value, so it was saved
        // to the file.
        QCOMPARE(vm::UserStore(dir.filePath(QStringLiteral("user.conf"))).readString(QStringLiteral("LoginName")),
                 QStringLiteral("管理员"));
    }
};

// Runs the slots under a core application with no GUI.
QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
