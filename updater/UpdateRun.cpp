/*
 * Waits for the calling program to end, copies the downloaded files, then starts the named program
 * through the start hook or as a detached process.
 */
#include "updater/UpdateRun.h"

#include <QProcess>

namespace updater {

void runUpdate(const UpdateArguments& arguments, const RunOptions& options) {
    options.timing.pause(options.startWaitMs);
    copyDownloadedFiles(arguments.downloadFolder, arguments.programFolder, options.timing);
    if (arguments.programToStart.isEmpty())
        return;
    if (options.start)
        options.start(arguments.programToStart);
    else
        QProcess::startDetached(arguments.programToStart, QStringList());
}

} // namespace updater
