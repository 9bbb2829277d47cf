#include "client/admin/U_EditPass.h"
#include "client/admin/U_Option.h"
#include "client/admin/U_User.h"
#include "client/main/CommandErrors.h"
#include "client/main/U_Main.h"
#include "platform/ui/FontSize.h"

namespace client {

namespace {

OptionsHost OptionsHostOf(TFm_Main* window) {
    OptionsHost host;
    host.window = window;
    host.setFontSize = [window](int points) { vm::setWindowFontSize(window, points); };
    // Switching the application's style sheet gives the window back the font it had when first styled.
    host.applyStyle = [window, setFontSize = host.setFontSize](int style) {
        const int points = window->font().pointSize();
        window->ApplyStyle(style);
        setFontSize(points);
    };
    return host;
}

} // namespace

void TFm_Main::N_OptionClick() {
    RunReportingErrors([this] {
        ShowOptions(OptionsHostOf(this));
        AfterOptions();
    });
}

// The notification area's item: the dialog only, without the steps after it.
void TFm_Main::MenuItem3Click() {
    RunReportingErrors([this] { ShowOptions(OptionsHostOf(this)); });
}

void TFm_Main::M_EditPassClick() {
    RunReportingErrors([this] { ShowEditPassword(this); });
}

void TFm_Main::N_UserInfoClick() {
    RunReportingErrors([this] { ShowUserManager(this); });
}

} // namespace client
