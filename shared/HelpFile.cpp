/*
 * Shows a program's help file through the desktop shell, but first checks that it is a regular
 * file. When it is not, MissingHelpFileText builds an information message that names a README
 * found by FindReadme, or points at the program's source when none is found.
 */
#include "shared/HelpFile.h"

#include "platform/os/Shell.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The README of a copy beside the program, else the one of the source tree the program was built from.
QString FindReadme(const QString& appPath) {
    // Checked in order and the first existing regular file wins: a README.md in the given folder,
    // then the path compiled in as VM_SOURCE_README; empty when neither exists.
    const QStringList candidates{QDir(appPath).filePath(QStringLiteral("README.md")), QStringLiteral(VM_SOURCE_README)};
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile())
            return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    }
    return {};
}

} // namespace

QString MissingHelpFileText(const QString& helpFile, const QString& appPath) {
    QString text = QStringLiteral("没有安装帮助文件（找不到“%1”）。\n").arg(QDir::toNativeSeparators(helpFile));
    const QString readme = FindReadme(appPath);
    if (readme.isEmpty())
        text += QStringLiteral("使用说明见程序源代码中的 README.md。");
    else
        text += QStringLiteral("使用说明见 README.md：\n%1").arg(readme);
    return text;
}

void ShowHelpFile(QWidget* owner, const QString& helpFile) {
    const QFileInfo info(helpFile);
    if (!info.isFile()) {
        // The folder passed as appPath here is the help file's own folder, so the README is looked
        // for beside the help file.
        vm::Dialogs::information(owner, MissingHelpFileText(helpFile, info.absolutePath()), QStringLiteral("帮助"));
        return;
    }
    if (!vm::Shell::openHelp(helpFile))
        vm::Dialogs::error(owner, QStringLiteral("无法打开帮助文件“%1”。").arg(QDir::toNativeSeparators(helpFile)),
                           QStringLiteral("帮助"));
}
