#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace client {

struct ClientStartOptions {
    // The program folder; empty means the folder of the running program.
    QString appPath;
    // Where the single-instance lock lives; empty means the user's runtime folder.
    QString lockFolder;
};

// What start-up needs of the main window; the window itself lives in client/main.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    virtual QWidget* Window() = 0;
    virtual void ConnectAndLogin() = 0;
    virtual bool EndRequested() const = 0;
};

// Makes the main window for the program folder (empty: the folder of the running program).
using MainWindowFactory = std::function<std::unique_ptr<StartupWindow>(const QString& appPath)>;

// The client from start to end: one copy per user, the splash, the main window and the data module, the
// connection and the sign-in, then the event loop. Needs the application object; returns the exit code.
int RunClient(const MainWindowFactory& makeMainWindow, const ClientStartOptions& options = {});

} // namespace client
