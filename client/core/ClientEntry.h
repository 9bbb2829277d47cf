#pragma once

#include <QString>

namespace client {

struct ClientStartOptions {
    // The program folder; empty means the folder of the running program.
    QString appPath;
    // Where the single-instance lock lives; empty means the user's runtime folder.
    QString lockFolder;
};

// The client from start to end: one copy per user, the splash, the main window and the data module, the
// connection and the sign-in, then the event loop. Needs the application object; returns the exit code.
int RunClient(const ClientStartOptions& options = {});

} // namespace client
