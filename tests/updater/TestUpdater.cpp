/*
 * Exercises the updater one piece at a time and then as the built program. It covers
 * splitCommandLine's tokenizing and UpdateArguments::fromTokens filling missing arguments with
 * empty strings. It drives copyDownloadedFiles and copyFileWithRetries with waits that WaitLog
 * records instead of sleeping through, and runUpdate with an injected start function. Last, it
 * runs the real UPDATE_BINARY replacing and restarting a script. Folders gives each test a fresh
 * download and program folder under one temporary root, so checks can also see what appears beside
 * them. The copy tests put a directory where a target file should be, to make copying fail.
 */
#include "tests/support/TestFiles.h"
#include "updater/CommandLine.h"
#include "updater/FolderCopy.h"
#include "updater/UpdateRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using updater::CopyTiming;
using updater::UpdateArguments;

namespace {

using vm::test::modeOf;
using vm::test::readFile;
using vm::test::writeFile;

// Records every wait instead of sleeping; onWait runs before the count goes up.
struct WaitLog {
    // Length in ms of each wait, in call order.
    QList<int> waits;
    // Receives the number of earlier waits, so a test can change the file system at a chosen
    // retry.
    std::function<void(int)> onWait;

    // The returned timing's wait captures this log by pointer, so the log must outlive every copy
    // run that uses it. The defaults are 100 ms steps up to one minute.
    CopyTiming timing(int intervalMs = 100, int limitMs = 60000) {
        CopyTiming t;
        t.retryIntervalMs = intervalMs;
        t.retryLimitMs = limitMs;
        t.wait = [this](int ms) {
            if (onWait)
                onWait(int(waits.size()));
            waits << ms;
        };
        return t;
    }
};

// A download folder and a program folder side by side.
struct Folders {
    // download and program are built from root in their initializers, so root must stay declared
    // first: members initialize in declaration order.
    QTemporaryDir root;
    QString download = root.filePath(QStringLiteral("Update"));
    QString program = root.filePath(QStringLiteral("Program"));

    Folders() {
        QDir().mkpath(download);
        QDir().mkpath(program);
    }
    // Joins with '/' whatever the platform, so the result is a path directly inside the folder.
    QString inDownload(const QString& name) const { return download + u'/' + name; }
    QString inProgram(const QString& name) const { return program + u'/' + name; }
};

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is a line and the tokens it must give. Blanks, tabs and control characters separate
    // tokens. Quotes group text and vanish, and a backslash never escapes a quote. An unclosed
    // quote runs to the end, and an empty quoted pair gives no token, while a lone quote at the
    // very end gives one empty token.
    void splitsTheCommandLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("tokens");
        // Because a backslash escapes nothing, a folder argument ending in a backslash still
        // closes at the following quote.
        QTest::newRow("caller's line, backslash before the closing quote")
            << QStringLiteral("C:\\Prog\\Update.exe \"C:\\Prog\\Update\\\" \"C:\\Prog\\\" \"C:\\Prog\\VmAddress.exe\"")
            << QStringList{"C:\\Prog\\Update.exe", "C:\\Prog\\Update\\", "C:\\Prog\\", "C:\\Prog\\VmAddress.exe"};
        QTest::newRow("blanks inside quotes") << QStringLiteral("u \"/opt/my app/Update/\" \"/opt/my app/\"")
                                              << QStringList{"u", "/opt/my app/Update/", "/opt/my app/"};
        QTest::newRow("extra blanks, tabs and control characters") << QStringLiteral("  u \t a\t\tb\x01"
                                                                                     "c\x1f   ")
                                                                   << QStringList{"u", "a", "b", "c"};
        QTest::newRow("quotes inside a token are dropped")
            << QStringLiteral("u ab\"c d\"e") << QStringList{"u", "abc de"};
        QTest::newRow("backslash does not escape a quote")
            << QStringLiteral("u \"a\\\"b c\"") << QStringList{"u", "a\\b", "c"};
        QTest::newRow("unclosed quote runs to the end") << QStringLiteral("u \"a b") << QStringList{"u", "a b"};
        QTest::newRow("empty pair of quotes is skipped")
            << QStringLiteral("u \"\" \"b\" \"\"") << QStringList{"u", "b"};
        QTest::newRow("lone quote at the end") << QStringLiteral("u \"") << QStringList{"u", ""};
        QTest::newRow("double-byte text") << QStringLiteral("u \"/opt/通讯录/\"") << QStringList{"u", "/opt/通讯录/"};
        QTest::newRow("program only") << QStringLiteral("u") << QStringList{"u"};
        QTest::newRow("empty line") << QString() << QStringList();
    }
    void splitsTheCommandLine() {
        QFETCH(QString, line);
        QFETCH(QStringList, tokens);
        QCOMPARE(updater::splitCommandLine(line), tokens);
    }

    // The three tokens after the program name become download folder, program folder and program
    // to start. Any absent one is an empty string, and so is an empty quoted pair, which the
    // splitter drops.
    void missingArgumentsAreEmpty_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("all three") << QStringLiteral("u \"/a/Update\\\" \"/a/\" \"/a/p\"")
                                   << QStringList{"/a/Update\\", "/a/", "/a/p"};
        QTest::newRow("empty program to start")
            << QStringLiteral("u \"/a/Update\\\" \"/a/\" \"\"") << QStringList{"/a/Update\\", "/a/", ""};
        QTest::newRow("one argument") << QStringLiteral("u /a/Update/") << QStringList{"/a/Update/", "", ""};
        QTest::newRow("none") << QStringLiteral("u") << QStringList{"", "", ""};
    }
    void missingArgumentsAreEmpty() {
        QFETCH(QString, line);
        QFETCH(QStringList, arguments);
        const UpdateArguments parsed = UpdateArguments::fromTokens(updater::splitCommandLine(line));
        QCOMPARE((QStringList{parsed.downloadFolder, parsed.programFolder, parsed.programToStart}), arguments);
    }

    // Folder arguments may end in a backslash, a slash or nothing. With a backslash on a Unix
    // path, the copy must still land in the folder itself and not in a sibling whose name ends in
    // a backslash.
    void folderArgumentsWithOrWithoutTrailingSeparator_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("backslash") << QStringLiteral("\\");
        QTest::newRow("slash") << QStringLiteral("/");
        QTest::newRow("none") << QString();
    }
    void folderArgumentsWithOrWithoutTrailingSeparator() {
        QFETCH(QString, suffix);
        Folders folders;
        writeFile(folders.inDownload(QStringLiteral("a.dat")), "new");
        WaitLog log;
        const QStringList copied =
            updater::copyDownloadedFiles(folders.download + suffix, folders.program + suffix, log.timing());
        QCOMPARE(copied, QStringList{"a.dat"});
        QCOMPARE(readFile(folders.inProgram(QStringLiteral("a.dat"))), QByteArray("new"));
        // nothing lands beside the program folder
        QCOMPARE(QDir(folders.root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"Program", "Update"}));
        // the download folder keeps its files
        QVERIFY(QFile::exists(folders.inDownload(QStringLiteral("a.dat"))));
    }

    // A directory in place of the target blocks the copy even for root; it goes away after the third wait.
    void blockedCopySucceedsOnceTheTargetFreesUp() {
        Folders folders;
        writeFile(folders.inDownload(QStringLiteral("VmAddressClient")), "new");
        const QString target = folders.inProgram(QStringLiteral("VmAddressClient"));
        QVERIFY(QDir().mkdir(target));
        WaitLog log;
        // onWait receives the count of earlier waits, so 2 fires during the third wait, after the
        // third failed try; the fourth try then finds the path free.
        log.onWait = [&](int done) {
            if (done == 2)
                QDir(target).removeRecursively();
        };
        QVERIFY(
            updater::copyFileWithRetries(folders.inDownload(QStringLiteral("VmAddressClient")), target, log.timing()));
        QCOMPARE(readFile(target), QByteArray("new"));
        // three failed tries and the good one, each followed by the 100 ms wait
        QCOMPARE(log.waits, (QList<int>{100, 100, 100, 100}));
        // no temporary file is left behind
        QCOMPARE(QDir(folders.program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"VmAddressClient"});
    }

    // The program that is still running keeps reading its old file while the new one takes its name.
    void fileHeldOpenIsReplacedAtTheFirstTry() {
        Folders folders;
        writeFile(folders.inDownload(QStringLiteral("lib.so")), "new");
        const QString target = folders.inProgram(QStringLiteral("lib.so"));
        writeFile(target, "old");
        // A reader holding the old file open must not block the copy. The held handle still reads
        // the old bytes afterward, which shows the new file took over the name instead of
        // overwriting the old content in place.
        QFile held(target);
        QVERIFY(held.open(QIODevice::ReadOnly));
        WaitLog log;
        QVERIFY(updater::copyFileWithRetries(folders.inDownload(QStringLiteral("lib.so")), target, log.timing()));
        // A single wait means the first try succeeded; a wait follows even a successful try.
        QCOMPARE(log.waits.size(), 1);
        QCOMPARE(readFile(target), QByteArray("new"));
        QCOMPARE(held.readAll(), QByteArray("old"));
    }

    // Tries expected on the blocked file are the limit divided by the interval, at least one:
    // 60000 / 100 = 600, 500 / 100 = 5, and 50 / 100 rounds to 0 but one try is still made.
    void fileThatNeverFreesUpIsSkippedAfterTheLimit_data() {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("tries");
        QTest::newRow("a minute in 100 ms steps") << 100 << 60000 << 600;
        QTest::newRow("short limit") << 100 << 500 << 5;
        QTest::newRow("limit below one interval") << 100 << 50 << 1;
    }
    void fileThatNeverFreesUpIsSkippedAfterTheLimit() {
        QFETCH(int, intervalMs);
        QFETCH(int, limitMs);
        QFETCH(int, tries);
        Folders folders;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            writeFile(folders.inDownload(QString::fromLatin1(name)), name);
        // A directory in b.txt's place blocks only that file; a.txt and c.txt must still be copied
        // around it.
        QVERIFY(QDir().mkdir(folders.inProgram(QStringLiteral("b.txt"))));
        WaitLog log;
        const QStringList copied =
            updater::copyDownloadedFiles(folders.download, folders.program, log.timing(intervalMs, limitMs));
        QCOMPARE(copied, (QStringList{"a.txt", "c.txt"}));
        QCOMPARE(readFile(folders.inProgram(QStringLiteral("a.txt"))), QByteArray("a.txt"));
        QCOMPARE(readFile(folders.inProgram(QStringLiteral("c.txt"))), QByteArray("c.txt"));
        QVERIFY(QFileInfo(folders.inProgram(QStringLiteral("b.txt"))).isDir());
        // One wait after a.txt, one after each failed try on b.txt, and one after c.txt: 1 + tries
        // + 1.
        QCOMPARE(log.waits.size(), 1 + tries + 1);
    }

    // Modes are octal, and -1 means no old file in the program folder. An existing file keeps its
    // own mode over the download's, and a new file takes the download's mode.
    void replacedFileKeepsItsMode_data() {
        QTest::addColumn<int>("oldMode");
        QTest::addColumn<int>("newMode");
        QTest::addColumn<int>("expected");
        QTest::newRow("executable replaced by a download without the bit") << 0755 << 0644 << 0755;
        QTest::newRow("plain file stays plain") << 0644 << 0755 << 0644;
        QTest::newRow("new file takes the download's mode") << -1 << 0750 << 0750;
        QTest::newRow("new plain file") << -1 << 0640 << 0640;
    }
    void replacedFileKeepsItsMode() {
        QFETCH(int, oldMode);
        QFETCH(int, newMode);
        QFETCH(int, expected);
        Folders folders;
        writeFile(folders.inDownload(QStringLiteral("VmAddressServer")), "new", newMode);
        if (oldMode >= 0)
            writeFile(folders.inProgram(QStringLiteral("VmAddressServer")), "old", oldMode);
        WaitLog log;
        QCOMPARE(updater::copyDownloadedFiles(folders.download, folders.program, log.timing()),
                 QStringList{"VmAddressServer"});
        QCOMPARE(readFile(folders.inProgram(QStringLiteral("VmAddressServer"))), QByteArray("new"));
        QCOMPARE(modeOf(folders.inProgram(QStringLiteral("VmAddressServer"))), expected);
    }

    void onlyPlainFilesAreCopiedAndNothingOutsideIsWritten() {
        Folders folders;
        const QString outside = folders.root.filePath(QStringLiteral("victim"));
        writeFile(outside, "untouched");
        writeFile(folders.inDownload(QStringLiteral(".hidden")), "hidden");
        QVERIFY(QDir().mkdir(folders.inDownload(QStringLiteral("sub"))));
        writeFile(folders.inDownload(QStringLiteral("sub/inner")), "inner");
        // The download holds a hidden file, a subfolder with a file, a symlink to a file outside
        // both folders, and a FIFO. Only regular files are copied, the hidden one included, and
        // nothing is taken from sub.
        QVERIFY(QFile::link(outside, folders.inDownload(QStringLiteral("link"))));
        // Opening a FIFO for reading blocks until a writer appears, so the copy has to skip it by
        // type rather than try to read it.
        QVERIFY(::mkfifo(QFile::encodeName(folders.inDownload(QStringLiteral("pipe"))).constData(), 0644) == 0);
        // a link in the program folder is replaced by the new file, not written through
        writeFile(folders.inDownload(QStringLiteral("target")), "new");
        // The existing target is a symlink to the outside file; writing through it would change
        // that file.
        QVERIFY(QFile::link(outside, folders.inProgram(QStringLiteral("target"))));

        WaitLog log;
        QCOMPARE(updater::copyDownloadedFiles(folders.download, folders.program, log.timing()),
                 (QStringList{".hidden", "target"}));
        // QDir::System is added so that a copied FIFO or a stray link would also show in the
        // listing.
        QCOMPARE(QDir(folders.program).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{".hidden", "target"}));
        QVERIFY(!QFileInfo(folders.inProgram(QStringLiteral("target"))).isSymLink());
        QCOMPARE(readFile(folders.inProgram(QStringLiteral("target"))), QByteArray("new"));
        QCOMPARE(readFile(outside), QByteArray("untouched"));
    }

    // Rows vary whether the download folder exists, whether any arguments are given, and which
    // program to start. copies says whether a.dat must reach the program folder.
    void runWaitsCopiesAndStartsTheProgram_data() {
        QTest::addColumn<bool>("downloadExists");
        QTest::addColumn<bool>("givesFolders");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("copies");
        QTest::newRow("all three arguments") << true << true << QStringLiteral("/opt/vm/VmAddressClient") << true;
        QTest::newRow("empty program: copies, starts nothing") << true << true << QString() << true;
        QTest::newRow("missing download folder: starts all the same")
            << false << true << QStringLiteral("/opt/vm/VmAddressClient") << false;
        QTest::newRow("no arguments at all") << true << false << QString() << false;
    }
    void runWaitsCopiesAndStartsTheProgram() {
        QFETCH(bool, downloadExists);
        QFETCH(bool, givesFolders);
        QFETCH(QString, program);
        QFETCH(bool, copies);
        Folders folders;
        writeFile(folders.inDownload(QStringLiteral("a.dat")), "new");
        if (!downloadExists)
            QVERIFY(QDir(folders.download).removeRecursively());
        WaitLog log;
        updater::RunOptions options;
        options.timing = log.timing();
        QStringList started;
        // start is replaced so no process runs; it records each path and reports success.
        options.start = [&](const QString& path) {
            started << path;
            return true;
        };
        UpdateArguments arguments;
        // Folder arguments end in a backslash, as the caller passes them.
        if (givesFolders)
            arguments = {folders.download + u'\\', folders.program + u'\\', program};
        updater::runUpdate(arguments, options);

        QVERIFY(!log.waits.isEmpty());
        // The run waits one second before anything else, and that shows as the first logged wait
        // even when nothing is copied.
        QCOMPARE(log.waits.first(), 1000);
        QCOMPARE(QFile::exists(folders.inProgram(QStringLiteral("a.dat"))), copies);
        // The program is started whenever one is given, even when the download folder is missing;
        // an empty program starts nothing.
        QCOMPARE(started, program.isEmpty() ? QStringList() : QStringList{program});
    }

    // The built updater as the online update leaves things: the new program in the download folder without its
    // executable bit, the old one running from the program folder.
    void updaterProgramCopiesAndRestartsOnce() {
        Folders folders;
        const QString marker = folders.root.filePath(QStringLiteral("marker"));
        const QString app = folders.inProgram(QStringLiteral("app.sh"));
        // The old script carries the executable bit and the downloaded one does not. The restart
        // can only run if the replaced file keeps the old mode.
        writeFile(app, QStringLiteral("#!/bin/sh\necho old >> '%1'\n").arg(marker).toUtf8(), 0755);
        writeFile(folders.inDownload(QStringLiteral("app.sh")),
                  QStringLiteral("#!/bin/sh\necho new >> '%1'\n").arg(marker).toUtf8(), 0644);
        writeFile(folders.inDownload(QStringLiteral("data.txt")), "data");

        QProcess process;
        // Arguments as the caller gives them: two folders with a trailing backslash, then the
        // program to start.
        process.start(QStringLiteral(UPDATE_BINARY), {folders.download + u'\\', folders.program + u'\\', app});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QCOMPARE(readFile(folders.inProgram(QStringLiteral("data.txt"))), QByteArray("data"));
        // The download's 0644 must not replace the running program's mode.
        QCOMPARE(modeOf(app), 0755);
        // The restarted script may still be running after the updater exits, so the marker file is
        // polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        // The extra pause gives a second start time to append its line. A single "new" line proves
        // one start of the replaced script and none of the old one.
        QTest::qWait(300);
        QCOMPARE(readFile(marker), QByteArray("new\n"));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "TestUpdater.moc"
