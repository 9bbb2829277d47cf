#include "client/main/U_Main.h"

#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/core/U_Login.h"
#include "platform/text/Convert.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SkinEngine.h"
#include "shared/ExtractUpdater.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace client {

TFm_Main* Fm_Main = nullptr;

const QStringList TFm_Main::EditRightComponents = {
    QStringLiteral("N_AddSame"),       QStringLiteral("N_AddSub"),       QStringLiteral("N_EditGroupName"),
    QStringLiteral("M_DeleteGroup"),   QStringLiteral("N_AddContact"),   QStringLiteral("N_EditContact"),
    QStringLiteral("N_DeleteContact"), QStringLiteral("N_Import"),       QStringLiteral("N_FieldCustom"),
    QStringLiteral("N_CustomField"),   QStringLiteral("N_ReportDesign"), QStringLiteral("N_Option"),
    QStringLiteral("TB_AddGroup1"),    QStringLiteral("TB_AddGroup2"),   QStringLiteral("TB_DeleteGroup"),
    QStringLiteral("TB_Add"),          QStringLiteral("TB_Delete"),      QStringLiteral("TB_Edit"),
    QStringLiteral("TB_Import"),       QStringLiteral("N_EditPY"),
};

TFm_Main::TFm_Main(const QString& appPath, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Fm_Main"));
    CreateComponents();
    FormCreate(appPath);
}

TFm_Main::~TFm_Main() {
    FormDestroy();
    // The application's skin goes with the window that put it on, while its widgets are still whole.
    sd1->setActive(false);
}

void TFm_Main::FormCreate(const QString& appPath) {
    AppPath = appPath.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : appPath;
    IniPath = AppPath + QStringLiteral("VmAddress.ini");
    ProductTitle = Settings::ProgramName.text(ProductTitle);
    ApplyTrayHint();
    StyleIndex = Settings::SkinIndex.toInt();
    ApplyStyle(StyleIndex);
    SetDateTimeFormats();
    // A missing updater only matters for an online update; start-up goes on.
    const UpdaterWriteResult updater = ExtractUpdater(AppPath);
    if (!updater.ok)
        vm::Dialogs::error(this, updater.error);
    if (Settings::MaxStart.toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    MainShown = false;
    if (!QFileInfo::exists(IniPath))
        FirstRun = true;
    CfgPath = AppPath + QStringLiteral("Cfg/");
    QDir().mkpath(CfgPath);
    LoadContactGridLayout();
    ApplyFontSize(this);
}

void TFm_Main::ConnectAndLogin() {
    if (!DM_Main->IsDatabaseConnected() && !DM_Main->ConnectDatabase(this))
        return;
    if (DM_Main->GetSysParam(QStringLiteral("PassLogin"), QStringLiteral("1")) == QLatin1String("0")) {
        TFm_Login login(this);
        login.AutoLogin();
    } else {
        LoggedIn = false;
        TFm_Login login(this);
        login.exec();
    }
    ApplyUserRights();
    if (!LoggedIn) {
        RequestEnd();
        close();
    }
}

// Before the first showing the start-up sees the request and never runs the event loop; afterwards the loop ends.
void TFm_Main::RequestEnd() {
    m_endRequested = true;
    if (MainShown)
        QCoreApplication::quit();
}

void TFm_Main::ApplyUserRights() {
    m_commands.setAllowed(QStringLiteral("N_UserInfo"), CurUserType == 0);
    // Only the embedded database's file can be copied here.
    m_commands.setAllowed(QStringLiteral("N25"), !DataPath.isEmpty());
    m_commands.setAllowed(QStringLiteral("N26"), CurUserType == 0 && !DataPath.isEmpty());
    if (!LoggedIn)
        CurEditRight = 0;
    const bool canEdit = CurEditRight == 1;
    for (const QString& name : EditRightComponents)
        m_commands.setAllowed(name, canEdit);
    ApplyEditMouseHandlers(canEdit);
}

void TFm_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TFm_Main::FormShow() {
    MainShown = true;
    setWindowTitle(ProductTitle);
    if (Settings::TrayOn.toBool())
        ActivateTrayIcon();
    if (!DM_Main || !DM_Main->IsDatabaseConnected()) {
        m_endRequested = true;
        // The window is shown just before the event loop starts: posted, the request ends that loop.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    AttachDatasets(DM_Main->ADOC_NSM);
    ApplyContactGridColors();
    LoadCustomFieldCaptions();
    ReopenSexQuery();
    CreateDefaultGroups();
    BuildGroupTree();
    ShowLoginTime();
    ApplyGroupCaptions();
    StartReminderTimer();
    ApplyDetailState(Settings::DetailState.toInt());
    ApplyCustomTabVisibility();
}

void TFm_Main::closeEvent(QCloseEvent* event) {
    // Refused unless the query agrees, so a query that fails (ExitTip not a number) leaves the window open.
    event->ignore();
    if (FormCloseQuery())
        event->accept();
}

bool TFm_Main::FormCloseQuery() {
    if (!m_endRequested && Settings::ExitTip.toBool()) {
        const auto answer =
            vm::Dialogs::message(this, vm::Dialogs::Kind::Information, QString(),
                                 QStringLiteral("您确认退出当前系统吗"), QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    DetachGroupChanging();
    return true;
}

void TFm_Main::FormDestroy() {
    if (CurEditRight == 1)
        SaveContactGridLayout();
    RunGroupChanging();
}

void TFm_Main::TB_ExitClick() {
    close();
}

void TFm_Main::M_ExitClick() {
    close();
}

// Filled by the contact grid (layout file Contact.Ini in CfgPath).
void TFm_Main::LoadContactGridLayout() {}
// Filled by the contact grid (layout file Contact.Ini in CfgPath).
void TFm_Main::SaveContactGridLayout() {}

} // namespace client
