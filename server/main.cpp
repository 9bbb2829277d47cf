#include "platform/os/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/ChineseUi.h"
#include "platform/ui/Dialogs.h"
#include "server/ServerLog.h"
#include "server/U_Common.h"
#include "server/U_Main.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char* argv[]) {
    vm::Application app(argc, argv);
    vm::setUpChineseUi();
    vm::SingleInstance instance(QStringLiteral("VmAddressServer"));
    if (!instance.acquire()) {
        const QString text = server::ProductTitle + QStringLiteral("已在本机运行。\n") + instance.holderText();
        // Also on standard error, for whoever started it from a script: scripts/start-server reports it from there.
        qCWarning(server::lcServer).noquote() << text;
        vm::Dialogs::information(nullptr, text);
        return 0;
    }
    // The title is the main window's; as the application's display name Qt would append it to every dialog's title.
    // The program lives in the notification area: closing a dialog while the window is hidden must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    server::TFm_Main mainForm;
    QObject::connect(&mainForm, &server::TFm_Main::exitConfirmed, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm,
                     qOverload<QSessionManager&>(&server::TFm_Main::CloseOnEndSession), Qt::DirectConnection);
    mainForm.StartMinimised();
    return app.exec();
}
