/*
 * Tests vm::UnZip on archives built here with libzip. Flat extraction puts every entry into one
 * folder whatever its stored path, and overwriting never writes through a symbolic link. It also
 * covers kept modes and times, GBK or UTF-8 names, the flattening of stored names, taking out one
 * named entry under a size limit and a requested mode with an optional head check, and the error
 * raised for files that are not archives. FolderEvents watches the target folder so a test can
 * show that a refused entry created or changed nothing there. Failures arrive as vm::ZipError,
 * whose message the tests compare.
 */
#include "platform/text/Gbk.h"
#include "platform/zip/UnZip.h"
#include "tests/support/FileEvents.h"
#include "tests/support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <zip.h>

using vm::test::readFile;
using vm::test::writeFile;

namespace {

// One entry for writeZip; unixMode, when set, holds st_mode bits, both file type and permissions.
struct Item {
    QByteArray name; // raw bytes as stored
    QByteArray data;
    quint32 unixMode = 0; // 0: DOS attributes
    // Marks the name as UTF-8; otherwise libzip guesses the name's encoding.
    bool utf8 = false;
    // A directory entry is added with zip_dir_add, and its data is ignored.
    bool directory = false;
};

// Archives are written here with libzip itself, so a test can hold names and attributes no tool would write.
void writeZip(const QString& path, const QList<Item>& items, time_t mtime = 1360000000) {
    int error = 0;
    // ZIP_TRUNCATE lets a second write to the same path replace the archive, as
    // extractFileLooksAtTheHeadFirst does.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    for (const Item& item : items) {
        const zip_flags_t enc = item.utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
        zip_int64_t index;
        if (item.directory) {
            index = zip_dir_add(z, item.name.constData(), enc);
        } else {
            // zip_source_buffer is passed freep = 1, so libzip owns and frees this copy; the extra
            // byte keeps the request above zero for empty data.
            char* copy = static_cast<char*>(malloc(item.data.size() + 1));
            memcpy(copy, item.data.constData(), item.data.size());
            zip_source_t* src = zip_source_buffer(z, copy, item.data.size(), 1);
            // With ZIP_FL_OVERWRITE, a later item of the same name replaces the earlier one
            // instead of failing.
            index = zip_file_add(z, item.name.constData(), src, enc | ZIP_FL_OVERWRITE);
        }
        QVERIFY(index >= 0);
        if (item.unixMode)
            zip_file_set_external_attributes(z, index, 0, ZIP_OPSYS_UNIX, item.unixMode << 16);
        // Every entry gets the same time, so a test can compare the extracted file's modification
        // time with it.
        zip_file_set_mtime(z, index, mtime, 0);
    }
    // The archive is written only when zip_close succeeds.
    QCOMPARE(zip_close(z), 0);
}

} // namespace

// Registers Item so that QList<Item> can be a data column.
Q_DECLARE_METATYPE(Item)

class TestZip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void flatExtractionStaysInTheTargetFolder() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("backup.zip"));
        writeZip(archive, {{"VmAddress.db", "db"},
                           {"sub/", {}, 0, false, true},
                           {"sub/deep/Cfg.ini", "cfg"},
                           {"../evil.txt", "evil"},
                           {"..\\win.txt", "win"},
                           {"/abs.txt", "abs"},
                           {"link", "/etc/passwd", S_IFLNK | 0777},
                           {"..", "dots"}});
        // The target does not exist yet, so unzip must create out/inner itself.
        const QString target = dir.filePath(QStringLiteral("out/inner"));
        vm::UnZip unzip;
        unzip.setZipName(archive);
        unzip.setDestDir(target);
        // Five of the eight come out; the directory, the link and the bare .. do not. Every stored
        // path is cut to its last part, so ../evil.txt, ..\win.txt and /abs.txt land inside the
        // target.
        QCOMPARE(unzip.unzip(), 5);
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name),
                 (QStringList{"Cfg.ini", "VmAddress.db", "abs.txt", "evil.txt", "win.txt"}));
        // out holds only inner, so no entry climbed one level up.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"inner"});
        QCOMPARE(readFile(QDir(target).filePath("evil.txt")), QByteArray("evil"));
        QCOMPARE(readFile(QDir(target).filePath("Cfg.ini")), QByteArray("cfg"));

        // readZipDir lists all eight entries in archive order, skipped ones included, with their
        // flags and uncompressed size; 2 is the length of db.
        const auto entries = unzip.readZipDir();
        QCOMPARE(entries.size(), 8);
        QCOMPARE(entries[1].name, QStringLiteral("sub/"));
        QVERIFY(entries[1].isDirectory);
        QVERIFY(entries[6].isLink);
        QCOMPARE(entries[0].size, 2);
    }

    void overwritesWithoutFollowingLinks() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        writeZip(archive, {{"a.txt", "new a"}, {"b.txt", "new b"}});
        const QString target = dir.filePath(QStringLiteral("t"));
        QDir().mkpath(target);
        const QString outside = dir.filePath(QStringLiteral("outside.txt"));
        writeFile(outside, "keep");
        writeFile(QDir(target).filePath("a.txt"), "old a");
        // target holds a read-only a.txt and a b.txt that is a link to a file outside the folder.
        QFile::setPermissions(QDir(target).filePath("a.txt"), QFile::ReadOwner);
        QVERIFY(QFile::link(outside, QDir(target).filePath("b.txt")));

        vm::UnZip unzip;
        unzip.setZipName(archive);
        unzip.setDestDir(target);
        // A link counts as an existing file too, so b.txt is left alone as well.
        QCOMPARE(unzip.unzip(), 0); // overwrite off: nothing replaced
        QCOMPARE(readFile(QDir(target).filePath("a.txt")), QByteArray("old a"));

        unzip.setOverwriteAlways(true);
        // The read-only a.txt is replaced, and the link b.txt becomes a regular file, while the
        // file it pointed to keeps its content.
        QCOMPARE(unzip.unzip(), 2);
        QCOMPARE(readFile(QDir(target).filePath("a.txt")), QByteArray("new a"));
        QCOMPARE(readFile(QDir(target).filePath("b.txt")), QByteArray("new b"));
        QVERIFY(!QFileInfo(QDir(target).filePath("b.txt")).isSymLink());
        QCOMPARE(readFile(outside), QByteArray("keep"));
    }

    void keepsAttributesAndDecodesNames() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        const time_t stamp = 1360000000;
        writeZip(archive,
                 {{vm::toGbk(QStringLiteral("张三.txt")), "gbk"},
                  {QStringLiteral("李四.txt").toUtf8(), "utf8", 0, true},
                  {"Update.exe", "bin", S_IFREG | 0755},
                  {"readonly.txt", "ro", S_IFREG | 0444}},
                 stamp);
        const QString target = dir.filePath(QStringLiteral("t"));
        vm::UnZip unzip;
        unzip.setZipName(archive);
        unzip.setDestDir(target);
        unzip.setOverwriteAlways(true);
        // Kept attributes means the stored mode and time are applied to each file.
        unzip.setKeepAttributes(true);
        QCOMPARE(unzip.unzip(), 4);
        QCOMPARE(readFile(QDir(target).filePath(QStringLiteral("张三.txt"))), QByteArray("gbk"));
        QCOMPARE(readFile(QDir(target).filePath(QStringLiteral("李四.txt"))), QByteArray("utf8"));
        const QFileInfo exe(QDir(target).filePath("Update.exe"));
        // Mode 0755 gives the owner execute.
        QVERIFY(exe.permissions().testFlag(QFile::ExeOwner));
        QCOMPARE(exe.lastModified().toSecsSinceEpoch(), qint64(stamp));
        // Mode 0444 leaves the owner without write permission, and the second run below must still
        // replace the file.
        QVERIFY(!QFileInfo(QDir(target).filePath("readonly.txt")).permissions().testFlag(QFile::WriteOwner));
        // A second run replaces the read-only file as well.
        QCOMPARE(unzip.unzip(), 4);
    }

    void flatNames_data() {
        // flatName keeps the part after the last / or \, and gives an empty string for a folder, a
        // name ending in .., or any name holding a C0, DEL or C1 control character.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("flat");
        QTest::newRow("plain") << "VmAddress.MDB"
                               << "VmAddress.MDB";
        QTest::newRow("in folders") << "a/b\\c.txt"
                                    << "c.txt";
        QTest::newRow("folder") << "a/"
                                << "";
        QTest::newRow("dots") << "a/.."
                              << "";
        QTest::newRow("newline") << "bad\nname.txt"
                                 << "";
        // A control character anywhere, even a single trailing carriage return, rejects the whole
        // name instead of being trimmed off.
        QTest::newRow("carriage return at the end") << "VmAddress.MDB\r"
                                                    << "";
        QTest::newRow("escape") << "\x1b[31mred.txt"
                                << "";
        QTest::newRow("delete") << "a\x7f.txt"
                                << "";
        QTest::newRow("C1 control") << QString::fromUtf8("a\u0085.txt") << "";
        // Non-ASCII letters are not control characters and pass.
        QTest::newRow("Chinese") << QStringLiteral("张三.txt") << QStringLiteral("张三.txt");
    }
    void flatNames() {
        QFETCH(QString, stored);
        QFETCH(QString, flat);
        QCOMPARE(vm::UnZip::flatName(stored), flat);
    }

    // One entry comes out, found by its base name in any letter case, with the mode asked for whatever the archive
    // says; the others stay in the archive.
    void extractFileTakesOneEntry_data() {
        // Each row gives the entries written, whether VmAddress.MDB must be found, and the content
        // expected at the target.
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("content");
        // The entry's stored mode 0777 does not matter, since the file gets the mode passed to
        // extractFile.
        QTest::newRow("top level, mode 0777")
            << QList<Item>{{"readme.txt", "r", S_IFREG | 0666}, {"VmAddress.MDB", "db", S_IFREG | 0777}} << true
            << QByteArray("db");
        // The match is by base name with case ignored, so data/vmaddress.mdb is taken; x.MDB
        // shares only the extension.
        QTest::newRow("in a folder, other case")
            << QList<Item>{{"data/vmaddress.mdb", "db2", S_IFREG | 0666}, {"x.MDB", "x"}} << true << QByteArray("db2");
        QTest::newRow("DOS attributes") << QList<Item>{{"VmAddress.MDB", "dos"}} << true << QByteArray("dos");
        QTest::newRow("missing") << QList<Item>{{"other.MDB", "o"}} << false << QByteArray();
        // A link entry is never taken, even when its name matches.
        QTest::newRow("a link of that name")
            << QList<Item>{{"VmAddress.MDB", "/etc/passwd", S_IFLNK | 0777}} << false << QByteArray();
        // The newline makes the flat name empty, so nothing matches.
        QTest::newRow("a newline after the name") << QList<Item>{{"VmAddress.MDB\n", "nl"}} << false << QByteArray();
    }
    void extractFileTakesOneEntry() {
        QFETCH(QList<Item>, items);
        QFETCH(bool, found);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        writeZip(archive, items);
        const QString folder = dir.filePath(QStringLiteral("t"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(QStringLiteral("VmAddress.MDB"));
        vm::UnZip unzip;
        unzip.setZipName(archive);
        // The arguments are the base name to look for, where to write the entry, a limit of 1000
        // bytes and the mode.
        QCOMPARE(unzip.extractFile(QStringLiteral("VmAddress.MDB"), target, 1000, QFile::ReadOwner | QFile::WriteOwner),
                 found);
        // Hidden and System are included, so no temporary file is left behind; on a miss the
        // folder stays empty.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 found ? QStringList{QStringLiteral("VmAddress.MDB")} : QStringList());
        if (!found)
            return;
        QCOMPARE(readFile(target), content);
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(target).constData(), &st), 0);
        // Masking with 07777 drops the file-type bits, leaving exactly ReadOwner | WriteOwner as
        // 0600.
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }

    // An entry larger than allowed is refused before anything is written; one of exactly the limit comes out.
    // A link standing at the target is replaced, never written through.
    void extractFileKeepsToItsLimit() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        writeZip(archive, {{"VmAddress.MDB", QByteArray(2000, 'x')}});
        const QString target = dir.filePath(QStringLiteral("VmAddress.MDB"));
        vm::UnZip unzip;
        unzip.setZipName(archive);
        try {
            // The entry holds 2000 bytes, one more than the limit of 1999, so extractFile throws
            // TooLargeText.
            unzip.extractFile(QStringLiteral("VmAddress.MDB"), target, 1999, QFile::ReadOwner | QFile::WriteOwner);
            QFAIL("no error");
        } catch (const vm::ZipError& e) {
            QCOMPARE(e.message(), vm::UnZip::TooLargeText);
        }
        // The refusal comes before anything is written, so not even an empty target exists.
        QVERIFY(!QFileInfo::exists(target));
        const QString outside = dir.filePath(QStringLiteral("outside.txt"));
        writeFile(outside, "keep");
        QVERIFY(QFile::link(outside, target));
        // A limit equal to the size is allowed, and the link standing at the target is replaced.
        QVERIFY(unzip.extractFile(QStringLiteral("VmAddress.MDB"), target, 2000, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(readFile(target), QByteArray(2000, 'x'));
        QCOMPARE(readFile(outside), QByteArray("keep"));
    }

    // The head check sees an entry's first bytes and its stated size before anything reaches the disk; what it
    // refuses is not unpacked at all: a few kilobytes of archive holding megabytes of zeros write nothing.
    void extractFileLooksAtTheHeadFirst() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        // 4 MiB, 4194304 bytes of zeros, which deflate to under 64 KiB of archive.
        const qint64 zeros = 4 * 1024 * 1024;
        writeZip(archive, {{"VmAddress.MDB", QByteArray(zeros, '\0')}}); // deflated
        QVERIFY(QFileInfo(archive).size() < 64 * 1024);
        const QString folder = dir.filePath(QStringLiteral("t"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(QStringLiteral("VmAddress.MDB"));
        vm::UnZip unzip;
        unzip.setZipName(archive);
        QByteArray seen;
        qint64 statedSize = 0;
        // The check asks for 100 head bytes; its callback gets them with the stated uncompressed
        // size, and a throw from it stops the extraction.
        const vm::UnZip::HeadCheck refuse{100, [&](const QByteArray& head, qint64 size) {
                                              seen = head;
                                              statedSize = size;
                                              throw vm::ZipError(QStringLiteral("no database"));
                                          }};
        // Watching starts before the extraction so that any creation or change in the folder would
        // be collected.
        vm::test::FolderEvents events(folder);
        QVERIFY(events.isValid());
        try {
            // The limit is twice the size, so only the head check can refuse this entry.
            unzip.extractFile(QStringLiteral("VmAddress.MDB"), target, 2 * zeros, QFile::ReadOwner | QFile::WriteOwner,
                              refuse);
            QFAIL("no error");
        } catch (const vm::ZipError& e) {
            QCOMPARE(e.message(), QStringLiteral("no database"));
        }
        QCOMPARE(seen, QByteArray(100, '\0'));
        // The callback saw 100 zeros and a stated size of 4194304 before it refused.
        QCOMPARE(statedSize, zeros);
        events.collect();
        QCOMPARE(events.created(), QStringList());
        QCOMPARE(events.modified(), QStringList());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

        // Accepted, the head is part of the file like the rest; an entry shorter than the head asked for comes
        // whole to the check.
        writeZip(archive, {{"VmAddress.MDB", "0123456789" + QByteArray(1000, 'x')}, {"short.txt", "abc"}});
        const vm::UnZip::HeadCheck accept{5, [&](const QByteArray& head, qint64 size) {
                                              seen = head;
                                              statedSize = size;
                                          }};
        QVERIFY(unzip.extractFile(QStringLiteral("VmAddress.MDB"), target, 2000, QFile::ReadOwner | QFile::WriteOwner,
                                  accept));
        QCOMPARE(seen, QByteArray("01234"));
        // The stated size is the whole entry, 10 + 1000 = 1010 bytes, not the 5 bytes of the head.
        QCOMPARE(statedSize, qint64(1010));
        QCOMPARE(readFile(target), "0123456789" + QByteArray(1000, 'x'));
        // short.txt holds 3 bytes, fewer than the 100 asked for, so the check gets all of them;
        // its content goes to the same target path.
        QVERIFY(unzip.extractFile(QStringLiteral("short.txt"), target, 2000, QFile::ReadOwner | QFile::WriteOwner,
                                  {100, [&](const QByteArray& head, qint64) { seen = head; }}));
        QCOMPARE(seen, QByteArray("abc"));
        QCOMPARE(readFile(target), QByteArray("abc"));
    }

    // The file taken out has the mode asked for from its creation on, whatever the umask lets through: it is never
    // more open while it is written (nothing changes its mode afterwards). A mode the umask would narrow is opened
    // up to what was asked once the file is whole.
    void extractFileCreatesWithItsMode() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        // The stored mode 0666 is ignored, and only the mode passed in counts.
        writeZip(archive, {{"VmAddress.MDB", QByteArray(70000, 'd'), S_IFREG | 0666}});
        const QString folder = dir.filePath(QStringLiteral("t"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(QStringLiteral("VmAddress.MDB"));
        // An older, world-readable file stands at the target and must be replaced.
        writeFile(target, "an older file, open to all", 0666);
        vm::UnZip unzip;
        unzip.setZipName(archive);
        vm::test::FolderEvents events(folder);
        QVERIFY(events.isValid());
        {
            // With umask 0 nothing narrows the mode at creation, so the file is made with 0600
            // directly; an empty attributesChanged shows no chmod followed.
            const vm::test::ScopedUmask scopedUmask{0};
            QVERIFY(unzip.extractFile(QStringLiteral("VmAddress.MDB"), target, 100000,
                                      QFile::ReadOwner | QFile::WriteOwner));
        }
        events.collect();
        QCOMPARE(vm::test::modeOf(target), 0600);
        QCOMPARE(events.attributesChanged(), QStringList());
        QCOMPARE(readFile(target), QByteArray(70000, 'd'));
        // Only the target remains, so no temporary file is left behind.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("VmAddress.MDB")});
        {
            // Umask 077 would cut 0644 down to 0600 at creation, so the final 0644 shows that the
            // mode is widened to what was asked once the file is whole.
            const vm::test::ScopedUmask scopedUmask{077};
            QVERIFY(unzip.extractFile(QStringLiteral("VmAddress.MDB"), target, 100000,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        QCOMPARE(vm::test::modeOf(target), 0644);
    }

    void aFileThatIsNoZipIsReported_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("this is not an archive");
        QTest::newRow("empty") << QByteArray();
        // The start of an archive with nothing after it.
        QTest::newRow("cut archive") << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8);
    }
    void aFileThatIsNoZipIsReported() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.zip"));
        writeFile(path, content);
        vm::UnZip unzip;
        unzip.setZipName(path);
        unzip.setDestDir(dir.filePath(QStringLiteral("t")));
        try {
            // Each content, including an empty file, must throw the same message.
            unzip.unzip();
            QFAIL("no error");
        } catch (const vm::ZipError& e) {
            QCOMPARE(e.message(), QStringLiteral("不是一个可用的压缩文件"));
        }
        // Listing the directory fails on these files as well.
        QVERIFY_THROWS_EXCEPTION(vm::ZipError, unzip.readZipDir());
    }
};

// QTEST_GUILESS_MAIN uses a QCoreApplication, since no widgets are involved.
QTEST_GUILESS_MAIN(TestZip)
#include "TestZip.moc"
