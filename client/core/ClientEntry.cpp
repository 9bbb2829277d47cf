/*
 * Runs the client from start to exit: the single-instance lock, the splash, the main window and
 * the data module, the sign-in, then the event loop and an ordered teardown. An exception during
 * start-up is shown in an error box, and the exit code stays 1.
 */
#include "client/core/ClientEntry.h"

#include "client/core/Splash.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/DbError.h"
#include "platform/os/SingleInstance.h"
#include "platform/text/Convert.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QWidget>
#include <memory>

namespace client {

namespace {

const QString BuiltInTitle = QStringLiteral("Velmora通讯录SQL网络版");

// Conversion errors are checked before database errors; any other exception shows its what() text,
// decoded in the local 8-bit encoding.
QString errorText(const std::exception& e) {
    if (auto* convert = dynamic_cast<const vm::ConvertError*>(&e))
        return convert->message();
    if (auto* db = dynamic_cast<const vm::DbError*>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

int RunClient(const MainWindowFactory& makeMainWindow, const ClientStartOptions& options) {
    vm::SingleInstance instance(QStringLiteral("VmAddressClient"), options.lockFolder);
    // A second copy shows who holds the lock and ends with code 0, before any splash appears.
    if (!instance.acquire()) {
        vm::Dialogs::information(nullptr, BuiltInTitle + QStringLiteral("已在本机运行。\n") + instance.holderText());
        return 0;
    }
    ShowSplash();
    // Lets the splash paint before the slower construction below.
    QCoreApplication::processEvents();

    std::unique_ptr<StartupWindow> mainWindow;
    std::unique_ptr<TDM_Main> dataModule;
    int result = 1;
    try {
        mainWindow = makeMainWindow(options.appPath);
        QCoreApplication::processEvents();
        dataModule = std::make_unique<TDM_Main>();
        DM_Main = dataModule.get();
        QCoreApplication::processEvents();
        CloseSplash();
        mainWindow->ConnectAndLogin();
        result = 0;
    } catch (const std::exception& e) {
        // A setting that does not convert or a database error during start-up ends the program.
        CloseSplash();
        vm::Dialogs::error(nullptr, errorText(e));
    }
    // The event loop runs only when start-up succeeded and the sign-in did not ask to end.
    // Otherwise the result stays 1 after an error, or 0 after a requested end.
    if (result == 0 && !mainWindow->EndRequested()) {
        mainWindow->Window()->show();
        result = QApplication::exec();
    }
    // The main window goes first: its destruction saves layouts through the data module.
    mainWindow.reset();
    dataModule.reset();
    // Cleared so that the global no longer points at the destroyed module.
    DM_Main = nullptr;
    return result;
}

} // namespace client
