/*
 * Main window look and shell behaviour: skin and grid colours, edit-right mouse handling, the tray
 * icon, minimizing into the tray, the status bar, help, Windows accessories, the web pages and
 * backup and restore. changeEvent turns window state changes into the minimize and restore
 * handlers, using m_wasMinimized so each handler runs once per transition. Restoring a database
 * reconnects, logs in and reloads the group tree.
 */
#include "client/main/U_Main.h"

#include "client/admin/U_Backup.h"
#include "client/admin/U_Restore.h"
#include "client/core/ClientLog.h"
#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/MainCommands.h"
#include "platform/os/Clock.h"
#include "platform/os/Shell.h"
#include "platform/text/Convert.h"
#include "platform/text/DateFormats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SkinEngine.h"
#include "platform/ui/Tray.h"
#include "shared/HelpFile.h"
#include "shared/TdxDBGrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

namespace client {

void TFm_Main::ApplyStyle(int style) {
    // The look stays as far as it got when a step fails.
    try {
        // Style -1 switches the skin off; any other value loads that stored skin and activates it
        // if needed; the grid colours are applied again in both cases.
        if (style == -1) {
            sd1->setActive(false);
        } else {
            sd1->loadFromStore(style);
            if (!sd1->isActive())
                sd1->setActive(true);
        }
        ApplyContactGridColors();
    } catch (...) {
        LogIgnoredError(QStringLiteral("style %1 not applied").arg(style));
    }
}

QColor TFm_Main::GetSkinColor(int code) const {
    // Codes outside 0 to 5 fall back to 3: code 7 reads color(3).
    return sd1->color(code >= 0 && code <= 5 ? code : 3);
}

bool TFm_Main::sd1FormSkin(const QString& className) {
    // Every form class is skinned except these two.
    return className != QLatin1String("TCustomizeForm") && className != QLatin1String("TppDesignerWindow");
}

void TFm_Main::AfterOptions() {
    // Both custom field commands follow their settings each time the options are applied.
    m_commands.action(QStringLiteral("N_CustomField2"))->setVisible(Settings::ShowCustomField2.toBool());
    m_commands.action(QStringLiteral("N_CustomField3"))->setVisible(Settings::ShowCustomField3.toBool());
    ApplyCustomTabVisibility();
}

void TFm_Main::ApplyContactGridColors() {
    ApplyGridColors(dxDBGrid1);
}

void TFm_Main::ApplyTrayHint() {
    TrayIcon->setHint(ProductTitle);
}

void TFm_Main::ActivateTrayIcon() {
    TrayIcon->setActive(true);
}

void TFm_Main::ShowLoginTime() {
    StatusBar1Panel0->setText(QStringLiteral("登录时间：") + vm::DateFormats::formatDateTime(vm::Clock::now()));
}

void TFm_Main::ApplyEditMouseHandlers(bool canEdit) {
    // Without the edit right the grid has no edit menu, the tree refuses context menus and drops
    // and can only start drags.
    dxDBGrid1->setUserPopupMenu(canEdit ? PM_Edit : nullptr);
    TVGroup->setContextMenuPolicy(canEdit ? Qt::CustomContextMenu : Qt::PreventContextMenu);
    TVGroup->setAcceptDrops(canEdit);
    // Drops on an item view arrive at its viewport, so it is set as well as the tree.
    TVGroup->viewport()->setAcceptDrops(canEdit);
    TVGroup->setDragDropMode(canEdit ? QAbstractItemView::DragDrop : QAbstractItemView::DragOnly);
}

void TFm_Main::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // m_wasMinimized holds the last state, so a state change that stays minimized or stays normal
    // calls neither handler.
    const bool minimized = isMinimized();
    if (minimized && !m_wasMinimized)
        ApplicationEvents1Minimize();
    else if (!minimized && m_wasMinimized)
        ApplicationEvents1Restore();
    m_wasMinimized = minimized;
}

// While the icon holds the program it leaves the task bar; without a notification area the window stays.
void TFm_Main::ApplicationEvents1Minimize() {
    if (TrayIcon->holdsWindow())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

void TFm_Main::ApplicationEvents1Restore() {
    show();
}

void TFm_Main::RestoreApplication() {
    // Clears only the minimized flag, keeping maximized or full screen, and adds active.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TFm_Main::TrayIconDblClick() {
    TrayIcon->setHint(ProductTitle);
    RestoreApplication();
}

void TFm_Main::MenuItem1Click() {
    if (isMinimized())
        RestoreApplication();
    else
        showMinimized();
}

void TFm_Main::MenuItem9Click() {
    // Closing a window already hidden in the notification area does not end the program by itself.
    const bool hidden = !isVisible();
    // close() returns false when the close is refused, and then the program goes on.
    if (close() && hidden)
        QCoreApplication::quit();
}

void TFm_Main::N6Click() {
    DM_Main->ShowServerSettings(this);
}

void TFm_Main::N25Click() {
    ShowBackupDialog(this);
}

void TFm_Main::N26Click() {
    // Runs after the restore; the tree is reloaded only when the new login succeeded.
    ShowRestoreDialog(this, [this] {
        ConnectAndLogin();
        // The restored database has its own groups and contacts.
        if (LoggedIn)
            LoadGroupTree();
    });
}

void TFm_Main::ShowHelp() {
    ShowHelpFile(this, AppPath + QStringLiteral("VmAddress.chm"));
}

void TFm_Main::M_Help2Click() {
    ShowHelp();
}

void TFm_Main::MenuItem6Click() {
    ShowHelp();
}

void TFm_Main::RunAccessory(const QString& windowsName, const QString& failure) {
    const QString program = vm::Shell::findProgram(windowsName);
    // Both a program not found and a failed start show the same failure message.
    if (program.isEmpty() || !vm::Shell::startProgram(program))
        vm::Dialogs::error(this, failure);
}

void TFm_Main::N29Click() {
    RunAccessory(QStringLiteral("NotePad.exe"), QStringLiteral("运行记事本失败！"));
}

void TFm_Main::N30Click() {
    RunAccessory(QStringLiteral("Calc.exe"), QStringLiteral("运行计算器失败！"));
}

void TFm_Main::M_TechSurportClick() {
    vm::Shell::openUrl(MainCommands::webSite());
}

void TFm_Main::MenuItem5Click() {
    vm::Shell::openUrl(MainCommands::webSite());
}

void TFm_Main::StatusBar1DblClick() {
    vm::Shell::openUrl(MainCommands::webSite());
}

void TFm_Main::OpenProductPage(int index) {
    // Menu commands N43 to N49 pass indexes 0 to 6.
    vm::Shell::openUrl(MainCommands::productPage(index));
}

void TFm_Main::N43Click() {
    OpenProductPage(0);
}
void TFm_Main::N44Click() {
    OpenProductPage(1);
}
void TFm_Main::N45Click() {
    OpenProductPage(2);
}
void TFm_Main::N46Click() {
    OpenProductPage(3);
}
void TFm_Main::N47Click() {
    OpenProductPage(4);
}
void TFm_Main::N48Click() {
    OpenProductPage(5);
}
void TFm_Main::N49Click() {
    OpenProductPage(6);
}

bool TFm_Main::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on the status bar or either panel opens the web site and is consumed; every
    // other event goes to the base filter.
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == StatusBar1 || watched == StatusBar1Panel0 || watched == StatusBar1Panel1)) {
        StatusBar1DblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace client
