/*
 * Tests ExtractUpdater, which writes the updater resource as Update.exe into a program folder and
 * returns an UpdaterWriteResult with ok, written and error. It also tests the written updater,
 * started through StartUpdaterProcess with the command line from UpdaterCommandLine. The first
 * test runs a full update in a folder whose name contains a blank. The others check that an
 * existing Update.exe, whether file, link or folder, is kept, and that failures come back in the
 * result with a reason naming Update.exe.
 */
#include "shared/ExtractUpdater.h"
#include "shared/UpdaterLaunch.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using vm::test::modeOf;
using vm::test::readFile;
using vm::test::writeFile;

class TestExtractUpdater : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First start in a folder with a blank in its name: the updater is written, and an online update started with
    // the command line the main programs build copies the download and starts the program again.
    void writesAnUpdaterThatWorks() {
        QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vm update-XXXXXX"));
        const QString appPath = root.path() + u'/';
        const QString updater = appPath + QStringLiteral("Update.exe");

        // A fresh folder has no Update.exe, so one is written with mode 0755 and content equal to
        // the :/UPDATEFILE resource.
        const UpdaterWriteResult result = ExtractUpdater(root.path());
        QVERIFY(result.ok);
        QVERIFY(result.written);
        QVERIFY(result.error.isEmpty());
        QCOMPARE(modeOf(updater), 0755);
        QFile resource(QStringLiteral(":/UPDATEFILE"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(readFile(updater), resource.readAll());

        const QString marker = appPath + QStringLiteral("marker");
        const QString program = appPath + QStringLiteral("VmAddressClient");
        // The old program appends "old" to the marker and its copy under Update appends "new", so
        // the marker shows which one the updater started. The help file under Update must be
        // copied beside it too.
        writeFile(program, QStringLiteral("#!/bin/sh\necho old >> '%1'\n").arg(marker).toUtf8(), 0755);
        QVERIFY(QDir().mkdir(appPath + QStringLiteral("Update")));
        writeFile(appPath + QStringLiteral("Update/VmAddressClient"),
                  QStringLiteral("#!/bin/sh\necho new >> '%1'\n").arg(marker).toUtf8());
        writeFile(appPath + QStringLiteral("Update/VmAddress.chm"), "help");

        QVERIFY(StartUpdaterProcess(UpdaterCommandLine(appPath, program)));
        // The updater runs as a separate process, hence the long timeout. The extra 300 ms wait
        // lets a second write to the marker show up before the content is compared.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 15000);
        QTest::qWait(300);
        QCOMPARE(readFile(marker), QByteArray("new\n"));
        QCOMPARE(readFile(appPath + QStringLiteral("VmAddress.chm")), QByteArray("help"));
        // The replaced program keeps mode 0755, so it can still be run.
        QCOMPARE(modeOf(program), 0755);
    }

    void leavesAnExistingUpdaterAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("older updater") << QStringLiteral("file");
        QTest::newRow("link to nowhere") << QStringLiteral("link");
        QTest::newRow("directory") << QStringLiteral("dir");
    }
    void leavesAnExistingUpdaterAlone() {
        QFETCH(QString, kind);
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("Update.exe"));
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        if (kind == u"file")
            writeFile(path, "older", 0644);
        else if (kind == u"link")
            QVERIFY(QFile::link(elsewhere, path));
        else
            QVERIFY(QDir().mkdir(path));

        const UpdaterWriteResult result = ExtractUpdater(root.path());
        QVERIFY(result.ok);
        QVERIFY(!result.written);
        // An older Update.exe keeps both its content and its 0644 mode.
        if (kind == u"file") {
            QCOMPARE(readFile(path), QByteArray("older"));
            QCOMPARE(modeOf(path), 0644);
        }
        QVERIFY(!QFile::exists(elsewhere));
    }

    // Failures that stop root as well; the caller gets the reason and goes on.
    void failureIsReturnedNotThrown_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("resource");
        QTest::newRow("program folder is a file") << QStringLiteral("plain") << QStringLiteral(":/UPDATEFILE");
        QTest::newRow("program folder is missing") << QStringLiteral("gone") << QStringLiteral(":/UPDATEFILE");
        QTest::newRow("resource is missing") << QStringLiteral("dir") << QStringLiteral(":/NOSUCHFILE");
    }
    void failureIsReturnedNotThrown() {
        QFETCH(QString, folder);
        QFETCH(QString, resource);
        QTemporaryDir root;
        // Both a plain file and a folder are made so that each row can name one. The rows give a
        // file where the folder should be, a missing folder, or a resource path with nothing
        // behind it.
        writeFile(root.filePath(QStringLiteral("plain")), "x");
        QVERIFY(QDir().mkdir(root.filePath(QStringLiteral("dir"))));
        const QString target = root.filePath(folder);

        const UpdaterWriteResult result = ExtractUpdater(target, resource);
        QVERIFY(!result.ok);
        QVERIFY(!result.written);
        // The error names Update.exe, and no Update.exe is left in the target.
        QVERIFY2(result.error.contains(QStringLiteral("Update.exe")), qPrintable(result.error));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/Update.exe")));
    }
};

QTEST_GUILESS_MAIN(TestExtractUpdater)
#include "TestExtractUpdater.moc"
