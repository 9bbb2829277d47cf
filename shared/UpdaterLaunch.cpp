#include "shared/UpdaterLaunch.h"

#include "updater/CommandLine.h"

#include <QProcess>

namespace {

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

} // namespace

QString UpdaterCommandLine(const QString& appPath, const QString& programPath) {
    // The updater's own path is quoted as well, so a program folder with blanks still names it whole.
    return QStringList{quoted(appPath + QStringLiteral("Update.exe")), quoted(appPath + QStringLiteral("Update/")),
                       quoted(appPath), quoted(programPath)}
        .join(u' ');
}

bool StartUpdaterProcess(const QString& commandLine) {
    const QStringList tokens = updater::splitCommandLine(commandLine);
    if (tokens.isEmpty())
        return false;
    return QProcess::startDetached(tokens.first(), tokens.mid(1));
}
