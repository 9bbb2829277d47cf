#pragma once

#include "updater/CommandLine.h"
#include "updater/FolderCopy.h"

#include <functional>

namespace updater {

struct RunOptions {
    // Time the calling program gets to end before the copying starts.
    int startWaitMs = 1000;
    CopyTiming timing;
    // Starts the program that was updated; empty means starting it directly, without a shell.
    std::function<bool(const QString&)> start;
};

// The updater's whole run: wait, copy the downloaded files over the program's, start the program again when one
// is named. Nothing is reported.
void runUpdate(const UpdateArguments& arguments, const RunOptions& options = RunOptions());

} // namespace updater
