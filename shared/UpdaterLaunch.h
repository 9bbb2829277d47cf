#pragma once

#include <QString>

// The command line the online update starts the updater with: "Update.exe" in appPath, then the download folder
// appPath + "Update/", the program folder appPath and the program to start again, each in double quotes.
// appPath ends with a separator.
QString UpdaterCommandLine(const QString& appPath, const QString& programPath);

// Starts the program named by the command line's first token, directly and without waiting, with the arguments
// the updater reads from that line. False when it could not be started.
bool StartUpdaterProcess(const QString& commandLine);
