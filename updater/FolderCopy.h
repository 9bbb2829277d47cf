#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace updater {

// How long the updater keeps trying; tests shorten the times and replace the wait.
struct CopyTiming {
    int retryIntervalMs = 100;
    int retryLimitMs = 60000;
    // Called with a time in milliseconds; empty means sleeping that long.
    std::function<void(int)> wait;

    void pause(int ms) const;
    // Tries per file: the limit spent in intervals, at least one.
    int maxTries() const;
};

// A folder argument as the callers pass it, with one trailing "\" (or "/") taken as the separator it stands for.
QString folderOf(const QString& argument);

// One try: copies source over target through a new file beside the target that is renamed onto it, so a program
// still running keeps its old file and a link at the target is replaced, not followed. The replaced file's mode
// is kept; a new file takes the source's mode.
bool copyFileOnce(const QString& source, const QString& target);

// Copies one file, retrying until it succeeds or the tries are used up; the wait follows every try.
bool copyFileWithRetries(const QString& source, const QString& target, const CopyTiming& timing);

// Copies every plain file directly inside downloadFolder into programFolder (links, subfolders and special files
// stay behind). A file that cannot be copied within the tries is skipped. Returns the names copied.
QStringList copyDownloadedFiles(const QString& downloadFolder, const QString& programFolder, const CopyTiming& timing);

} // namespace updater
