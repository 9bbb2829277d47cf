/*
 * Menu commands that hand over to other dialogs: the online update, the about box and the mobile
 * number area lookup, either for any number or for the current contact's mobile prefix.
 */
#include "client/main/U_Main.h"

#include "client/contacts/U_MobileArea.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/CommandErrors.h"
#include "platform/data/Dataset.h"
#include "shared/U_About.h"
#include "shared/U_OnlineUpdate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>

namespace client {

void TFm_Main::N_UpdateOnlineClick() {
    TFm_OnlineUpdate::Options options;
    options.appPath = AppPath;
    options.serviceUrl = GetUpdateServiceURL();
    options.programPath = QCoreApplication::applicationFilePath();
    options.applyGridColors = &ApplyGridColors;
    // Only a true result ends the program; any other result leaves it running.
    if (!ShowOnlineUpdate(this, options))
        return;
    // The updater takes over: the program ends as a normal end does, without the exit question.
    RequestEnd();
    close();
}

void TFm_Main::M_AboutClick() {
    TFm_About::Options options;
    options.productName = QStringLiteral("Velmora通讯录管理软件");
    // Title and version text are given as functions rather than fixed strings.
    options.title = [] { return ProductTitle; };
    options.titleOnShow = true;
    options.versionText = [] { return GetShortVersionText(); };
    options.picture = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48);
    options.stretchPicture = true;
    options.single = true;
    ShowAbout(this, options);
}

void TFm_Main::MenuItem7Click() {
    M_AboutClick();
}

void TFm_Main::N31Click() {
    ShowMobileArea(this, DM_Main->ADOC_NSM);
}

void TFm_Main::N32Click() {
    RunReportingErrors([this] {
        if (!ADOQ_Contact->isActive() || ADOQ_Contact->isEmpty())
            return;
        // Runs only on a current contact; when MobileNumberPrefix gives an empty prefix, no lookup
        // window opens.
        const QString prefix = MobileNumberPrefix(ADOQ_Contact->fieldByName(QStringLiteral("MobilePhone"))->asString());
        if (!prefix.isEmpty())
            ShowMobileAreaFor(this, DM_Main->ADOC_NSM, prefix);
    });
}

} // namespace client
