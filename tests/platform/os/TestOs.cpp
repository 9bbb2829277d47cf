/*
 * Tests the operating-system layer: single-instance locks inside one process and across a second
 * process, which addresses, mail links, programs and help files the shell layer accepts, autostart
 * entries, built-in versions, the local address, network file-system detection, and the clock that
 * tests can fix. init switches shell recording on before every test function, so each test can
 * read back the requests it made through requests(). main has two roles. With VM_HOLD_LOCK set it
 * takes a lock and holds it for the tests. Without it, it runs the tests.
 */
#include "platform/os/Autostart.h"
#include "platform/os/Clock.h"
#include "platform/os/LocalAddress.h"
#include "platform/os/NetworkFileSystem.h"
#include "platform/os/ProgramVersion.h"
#include "platform/os/Shell.h"
#include "platform/os/SingleInstance.h"
#include "tests/support/FixedClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

class TestOs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { vm::Shell::setRecording(true); }

    void secondInstanceIsDetected() {
        QTemporaryDir dir;
        const QString mutex = QStringLiteral("Global\\VmAddressNet/Client");
        {
            vm::SingleInstance first(mutex, dir.path());
            QVERIFY(first.acquire());
            QCOMPARE(QFileInfo(first.lockFilePath()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
            vm::SingleInstance second(mutex, dir.path());
            QVERIFY(!second.acquire());
            QVERIFY(!second.isOwner());
            vm::SingleInstance other(QStringLiteral("VmAddressNet/Server"), dir.path());
            QVERIFY(other.acquire());
        }
        // Leaving the block destroys all three instances, which must free the lock again.
        vm::SingleInstance afterFirstEnded(mutex, dir.path());
        QVERIFY(afterFirstEnded.acquire());
    }

    // The lock must be freed both when the holder returns normally and when it is killed, so
    // freeing it cannot rely on the holder's own cleanup code.
    void anotherProcessHoldsTheLockUntilItEnds_data() {
        QTest::addColumn<bool>("crash");
        QTest::newRow("ends normally") << false;
        QTest::newRow("killed") << true;
    }
    void anotherProcessHoldsTheLockUntilItEnds() {
        QFETCH(bool, crash);
        QTemporaryDir dir;
        QProcess holder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VM_HOLD_LOCK"), dir.path());
        holder.setProcessEnvironment(env);
        // Runs this same test binary. Because VM_HOLD_LOCK is set, main acts as a lock holder on
        // dir instead of running the tests.
        holder.start(QCoreApplication::applicationFilePath(), QStringList());
        // Waits up to 10 s for the line main prints only after it acquires the lock, so the lock
        // is surely held before the check below.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAll(), QByteArray("locked\n"));
        {
            vm::SingleInstance second(QStringLiteral("VmAddressClient"), dir.path());
            QVERIFY(!second.acquire());
            // The message names the lock file, which is the instance name plus ".lock" inside dir,
            // and the process id of the holder.
            QCOMPARE(second.holderText(), QStringLiteral("锁文件“%1”由进程 %2 持有。")
                                              .arg(dir.filePath(QStringLiteral("VmAddressClient.lock")))
                                              .arg(holder.processId()));
        }
        // kill ends the holder without running its destructors. Closing the write channel makes
        // the holder's getchar loop reach EOF, so it returns and releases the lock normally.
        if (crash)
            holder.kill();
        else
            holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        vm::SingleInstance next(QStringLiteral("VmAddressClient"), dir.path());
        QVERIFY(next.acquire());
    }

    // An empty "opened" means openUrl must return false and record nothing. Otherwise exactly one
    // OpenUrl request must carry the normalized address.
    void onlyWebAndMailAddressesOpen_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened"); // empty: refused
        QTest::newRow("http") << QStringLiteral("http://example.com/a?b=1")
                              << QStringLiteral("http://example.com/a?b=1");
        // Scheme and host come out in lower case, and the path is kept as given.
        QTest::newRow("https upper case")
            << QStringLiteral("HTTPS://Example.com/") << QStringLiteral("https://example.com/");
        QTest::newRow("ftp") << QStringLiteral("ftp://ftp.example.com/x") << QStringLiteral("ftp://ftp.example.com/x");
        QTest::newRow("home page without scheme")
            << QStringLiteral(" www.example.com ") << QStringLiteral("http://www.example.com");
        QTest::newRow("host and port") << QStringLiteral("example.com:8080/x")
                                       << QStringLiteral("http://example.com:8080/x");
        QTest::newRow("mail") << QStringLiteral("mailto:zhang@example.com")
                              << QStringLiteral("mailto:zhang@example.com");
        // A mailto address with a query part is refused as a whole, not stripped.
        QTest::newRow("mail with extra fields")
            << QStringLiteral("mailto:a@example.com?attach=/etc/passwd") << QString();
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("data") << QStringLiteral("data:text/html,<b>x</b>") << QString();
        QTest::newRow("program") << QStringLiteral("/usr/bin/xterm") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void onlyWebAndMailAddressesOpen() {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        // The return value must match whether the row expects the address to open.
        QCOMPARE(vm::Shell::openUrl(address), !opened.isEmpty());
        const auto requests = vm::Shell::requests();
        if (opened.isEmpty()) {
            QVERIFY(requests.isEmpty());
            return;
        }
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].action, vm::Shell::Action::OpenUrl);
        QCOMPARE(requests[0].target, opened);
    }

    // openMail takes a bare address and builds the "mailto:" link itself. A query part, a second
    // recipient or a missing "@" makes it refuse.
    void mailLinkHoldsTheAddressAlone_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        QTest::newRow("plain") << QStringLiteral("li.si@example.com.cn")
                               << QStringLiteral("mailto:li.si@example.com.cn");
        QTest::newRow("blanks around") << QStringLiteral(" a@example.com ") << QStringLiteral("mailto:a@example.com");
        QTest::newRow("header injection") << QStringLiteral("a@example.com?cc=b@example.com") << QString();
        QTest::newRow("two recipients") << QStringLiteral("a@example.com,b@example.com") << QString();
        QTest::newRow("no at sign") << QStringLiteral("example.com") << QString();
    }
    void mailLinkHoldsTheAddressAlone() {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        QCOMPARE(vm::Shell::openMail(address), !opened.isEmpty());
        // A request is recorded exactly when the address is accepted.
        QCOMPARE(vm::Shell::requests().isEmpty(), opened.isEmpty());
        if (!opened.isEmpty())
            QCOMPARE(vm::Shell::requests().at(0).target, opened);
    }

    void programsStartWithoutShellAndHelpNeedsItsFile() {
        QTemporaryDir dir;
        QVERIFY(vm::Shell::startProgram(QStringLiteral("/opt/vm/Update.exe"),
                                        {QStringLiteral("a b"), QStringLiteral("$(rm -rf x)")}));
        // Help is refused while the file does not exist. Once the file is created, it is accepted
        // and recorded with its absolute path.
        QVERIFY(!vm::Shell::openHelp(dir.filePath(QStringLiteral("VmAddress.chm"))));
        QFile help(dir.filePath(QStringLiteral("VmAddress.chm")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        QVERIFY(vm::Shell::openHelp(help.fileName()));
        const auto requests = vm::Shell::requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].action, vm::Shell::Action::StartProgram);
        QCOMPARE(requests[0].arguments, (QStringList{QStringLiteral("a b"), QStringLiteral("$(rm -rf x)")}));
        QCOMPARE(requests[1].action, vm::Shell::Action::OpenHelp);
        QCOMPARE(requests[1].target, QFileInfo(help).absoluteFilePath());
    }

    void accessoryStandInsAreLookedUpInOrder() {
        QTemporaryDir dir;
        // Creates owner-executable files as candidate programs in one search folder.
        for (const QString& name : {QStringLiteral("kate"), QStringLiteral("gedit"), QStringLiteral("xcalc")}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // gedit is returned although kate is also present, so the candidates tried for this name
        // reach gedit first.
        QCOMPARE(vm::Shell::findProgram(QStringLiteral("NotePad.exe"), {dir.path()}), dir.filePath("gedit"));
        QCOMPARE(vm::Shell::findProgram(QStringLiteral("Calc.exe"), {dir.path()}), dir.filePath("xcalc"));
        QVERIFY(vm::Shell::findProgram(QStringLiteral("Calc.exe"), {dir.filePath("none")}).isEmpty());
        QVERIFY(vm::Shell::findProgram(QStringLiteral("cmd.exe"), {dir.path()}).isEmpty());
    }

    void autostartEntry() {
        QTemporaryDir config;
        // Points the autostart folder into the temporary directory. It is unset at the end so
        // later tests see the real environment.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const QString title = QStringLiteral("Velmora通讯录SQL网络版");
        const QString path = config.filePath(QStringLiteral("autostart/") + title + QStringLiteral(".desktop"));
        QCOMPARE(vm::Autostart::entryPath(title), path);
        // The program path holds a blank and "$", which must be quoted and escaped in the entry.
        QVERIFY(vm::Autostart::write(title, QStringLiteral("/opt/my apps/Vm$Server")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(text.contains(QStringLiteral("\nName=") + title + QLatin1Char('\n')));
        // The C++ literal gives two backslashes before "$" in the file, inside a double-quoted
        // Exec value.
        QVERIFY(text.contains(QStringLiteral("\nExec=\"/opt/my apps/Vm\\\\$Server\"\n")));
        QVERIFY(vm::Autostart::exists(title));
        QVERIFY(vm::Autostart::remove(title));
        QVERIFY(!QFile::exists(path));
        // Removing an entry that is already gone still returns true.
        QVERIFY(vm::Autostart::remove(title));

        // A title from the settings file cannot leave the folder.
        QVERIFY(vm::Autostart::write(QStringLiteral("../../x"), QStringLiteral("/bin/true")));
        // Only the folder of the resolved path is compared, so the ".." parts must not climb out
        // of the autostart folder.
        QCOMPARE(QFileInfo(vm::Autostart::entryPath(QStringLiteral("../../x"))).absolutePath(),
                 config.filePath(QStringLiteral("autostart")));
        qunsetenv("XDG_CONFIG_HOME");
    }

    void versionIsBuiltIn() {
        // The version has four dot-separated numbers. The test binary's file version must equal
        // it, while a file without a version and a missing file both give an empty string.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+\.\d+$)")).match(vm::programVersion()).hasMatch());
        QCOMPARE(vm::fileVersion(QCoreApplication::applicationFilePath()), vm::programVersion());
        QVERIFY(vm::fileVersion(QStringLiteral("/bin/sh")).isEmpty());
        QVERIFY(vm::fileVersion(QStringLiteral("/no/such/file")).isEmpty());
    }

    void localAddressIsNeverLoopback() {
        const QString ip = vm::firstLocalIPv4();
        // A host with only the loopback interface cannot show anything here, so the test skips.
        if (ip.isEmpty())
            QSKIP("no network interface besides the loopback");
        const QHostAddress address(ip);
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!address.isLoopback());
    }

    void networkFileSystemsAreToldApart_data() {
        QTest::addColumn<qulonglong>("magic");
        QTest::addColumn<QString>("mountType");
        QTest::addColumn<QString>("kind");
        // The magic number and the mount type decide together. The same magic gives "fuse.sshfs"
        // or "" depending on the mount type, and "smbfs" is reported as "cifs".
        QTest::newRow("nfs") << 0x6969ull << "nfs4"
                             << "nfs";
        QTest::newRow("cifs") << 0xFF534D42ull << "cifs"
                              << "cifs";
        QTest::newRow("old smb") << 0x517Bull << "smbfs"
                                 << "cifs";
        QTest::newRow("smb2") << 0xFE534D42ull << "smb3"
                              << "smb2";
        QTest::newRow("sshfs") << 0x65735546ull << "fuse.sshfs"
                               << "fuse.sshfs";
        QTest::newRow("another fuse") << 0x65735546ull << "fuse.portal"
                                      << "";
        QTest::newRow("ext4") << 0xEF53ull << "ext4"
                              << "";
        QTest::newRow("tmpfs") << 0x01021994ull << "tmpfs"
                               << "";
    }
    void networkFileSystemsAreToldApart() {
        QFETCH(qulonglong, magic);
        QFETCH(QString, mountType);
        QFETCH(QString, kind);
        QCOMPARE(vm::networkFileSystemOf(magic, mountType), kind);
    }

    // A local file, and one not made yet in a folder not made yet, are local; a probe stands in until reset.
    void localFilesAreNotOnTheNetwork() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a.db")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(vm::networkFileSystem(file.fileName()), QString());
        // A path whose folders do not exist yet still reports local instead of failing.
        QCOMPARE(vm::networkFileSystem(dir.filePath(QStringLiteral("x/y/new.db"))), QString());
        vm::setNetworkFileSystemProbe([](const QString&) { return QStringLiteral("nfs"); });
        QCOMPARE(vm::networkFileSystem(file.fileName()), QStringLiteral("nfs"));
        // Passing nullptr drops the probe, and real detection answers again.
        vm::setNetworkFileSystemProbe(nullptr);
        QCOMPARE(vm::networkFileSystem(file.fileName()), QString());
    }

    void clockGivesTheFixedTimeUntilReset_data() {
        QTest::addColumn<QDateTime>("fixed");
        // The rows include a rollover to the next day at the end of a year and a midnight on a
        // leap day.
        QTest::newRow("morning") << QDateTime(QDate(2024, 6, 3), QTime(8, 30, 15));
        QTest::newRow("last second of a year") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59));
        QTest::newRow("leap day, midnight") << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    }
    void clockGivesTheFixedTimeUntilReset() {
        QFETCH(QDateTime, fixed);
        {
            vm::test::FixedClock clock(fixed);
            QVERIFY(vm::Clock::isFixed());
            QCOMPARE(vm::Clock::now(), fixed);
            QCOMPARE(vm::Clock::today(), fixed.date());
            clock.set(fixed.addDays(1));
            QCOMPARE(vm::Clock::today(), fixed.date().addDays(1));
        }
        QVERIFY(!vm::Clock::isFixed());
        // Reading now() between two system readings shows it follows the system clock without
        // needing an exact comparison.
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = vm::Clock::now();
        QVERIFY(now >= before && now <= QDateTime::currentDateTime());

        // setNow fixes the clock without a guard object. The default QDateTime is invalid and
        // un-fixes it, so later tests see the system clock.
        vm::Clock::setNow(fixed);
        vm::Clock::setNow(QDateTime());
        QVERIFY2(!vm::Clock::isFixed(), "an invalid time gives the system clock back");
    }
};

// Started again by the test with VM_HOLD_LOCK set, the program holds the lock until its input closes.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString holdIn = qEnvironmentVariable("VM_HOLD_LOCK");
    if (!holdIn.isEmpty()) {
        vm::SingleInstance instance(QStringLiteral("VmAddressClient"), holdIn);
        // If the lock is already taken, the holder exits with 2 without printing, so the parent's
        // waitForReadyRead fails.
        if (!instance.acquire())
            return 2;
        std::fputs("locked\n", stdout);
        // stdout to a pipe is buffered, so without the flush the parent could wait for the line in
        // vain.
        std::fflush(stdout);
        // Blocks until the parent closes the pipe or kills the process. The instance, and with it
        // the lock, lives until the return below.
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    TestOs test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestOs.moc"
