/*
 * Tests ShowHelpFile. A missing help file gives one information box naming the path and a README
 * to read, and no shell request. A present file gives one OpenHelp shell request and no box. init
 * records shell requests and scripts dialogs; cleanup stops recording.
 */
#include "platform/os/Shell.h"
#include "platform/ui/Dialogs.h"
#include "shared/HelpFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Creates or empties the file; a failed open returns only from this helper.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The README the text names: its last line.
QString namedReadme(const QString& text) {
    // Takes the text after the last newline, or the whole text when there is none.
    return text.section(u'\n', -1);
}

} // namespace

class TestHelpFile : public QObject {
    Q_OBJECT
private slots:
    // Clears earlier boxes so each test counts only its own.
    void init() {
        vm::Dialogs::setScripted(true);
        vm::Dialogs::clearShown();
        vm::Shell::setRecording(true);
    }
    void cleanup() { vm::Shell::setRecording(false); }

    // A missing help file is reported as not installed, with the README to read instead: the one beside the
    // program when there is one, else the source tree's.
    void missingFileNamesTheReadme() {
        QTemporaryDir dir;
        const QString help = dir.filePath(QStringLiteral("VmAddress.chm"));
        QWidget owner;
        ShowHelpFile(&owner, help);
        // A missing file must not reach the shell.
        QVERIFY(vm::Shell::requests().isEmpty());
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        const vm::Dialogs::Shown box = vm::Dialogs::shown().first();
        QCOMPARE(box.kind, vm::Dialogs::Kind::Information);
        QVERIFY2(box.text.startsWith(QStringLiteral("没有安装帮助文件（找不到“%1”）。").arg(help)),
                 qPrintable(box.text));
        // The default README path must name an existing README.md.
        const QString sourceReadme = namedReadme(box.text);
        QCOMPARE(QFileInfo(sourceReadme).fileName(), QStringLiteral("README.md"));
        QVERIFY2(QFileInfo(sourceReadme).isFile(), qPrintable(sourceReadme));

        touch(dir.filePath(QStringLiteral("README.md")));
        // Once the program folder has a README.md, that one is named instead.
        QCOMPARE(namedReadme(MissingHelpFileText(help, dir.path())), dir.filePath(QStringLiteral("README.md")));
    }

    void presentFileOpensWithoutBox() {
        QTemporaryDir dir;
        const QString help = dir.filePath(QStringLiteral("ServerHelp.chm"));
        touch(help);
        QWidget owner;
        ShowHelpFile(&owner, help);
        // Exactly one request, for the help file's own path.
        QCOMPARE(vm::Shell::requests().size(), 1);
        QCOMPARE(vm::Shell::requests().first().action, vm::Shell::Action::OpenHelp);
        QCOMPARE(vm::Shell::requests().first().target, help);
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }
};

QTEST_MAIN(TestHelpFile)
#include "TestHelpFile.moc"
