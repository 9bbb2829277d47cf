#pragma once

#include <QString>

// The updater travels inside both main programs as the resource ":/UPDATEFILE" (the library vm_updater_resource,
// which vm_shared links) and is written out next to the program when it is missing there.

struct UpdaterWriteResult {
    bool ok = true;
    bool written = false;
    // Why the updater could not be written; the caller shows it in the error box and goes on starting up.
    QString error;
};

// Writes "Update.exe" (mode 0755) into the running program's folder when nothing of that name is there; an
// existing one, even an older one, is left alone.
UpdaterWriteResult ExtractUpdater();
UpdaterWriteResult ExtractUpdater(const QString& folder, const QString& resource = QStringLiteral(":/UPDATEFILE"));
