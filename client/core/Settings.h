#pragma once

#include "platform/settings/IniSetting.h"

#include <QString>

namespace client {

// Reads and writes through ReadIniString / WriteIniString: VmAddress.ini opened anew each time.
struct IniAccess {
    static QString read(const QString& section, const QString& key, const QString& defaultValue);
    static void write(const QString& section, const QString& key, const QString& value);
};

using Setting = vm::IniSetting<IniAccess>;

// Every key of VmAddress.ini with its default; no key is spelled anywhere else. On/off keys hold "1" or "0".
namespace Settings {

// The connection server and the ports of the exchange with it.
inline constexpr Setting ServerIP{"System", "ServerIP", ""};
inline constexpr Setting ServerPort{"ServicePort", "Server", "5989"};
inline constexpr Setting ClientPort{"ServicePort", "Client", "5988"};

// Start-up and exit. The built-in product title is the program name's default.
inline constexpr Setting ProgramName{"System", "ProgramName", "Velmora通讯录SQL网络版"};
// Read at start-up and again when the options dialog closes, with the same default.
inline constexpr Setting SkinIndex{"System", "SkinIndex", "1"};
inline constexpr Setting MaxStart{"System", "MaxStart", "1"};
inline constexpr Setting TrayOn{"System", "TrayOn", "1"};
inline constexpr Setting ExitTip{"System", "ExitTip", "0"};
// "1": the size of FontSize; otherwise 9 points.
inline constexpr Setting FontSizeStyle{"System", "FontSizeStyle", "2"};
inline constexpr Setting FontSize{"System", "FontSize", "9"};

// The main window: the detail panel (1 open, 2 closed), the list's sort option, groups and the quick search.
inline constexpr Setting DetailState{"Style", "DetailState", "1"};
inline constexpr Setting SortIndex{"Data", "SortIndex", "0"};
inline constexpr Setting GroupDisplayAll{"System", "GroupDisplayAll", "0"};
// 1 all groups, 2 the selected group.
inline constexpr Setting SearchRange{"System", "SearchRange", "1"};
inline constexpr Setting SearchChange{"System", "SearchChange", "0"};
inline constexpr Setting ShowCustomField2{"System", "ShowCustomField2", "0"};
inline constexpr Setting ShowCustomField3{"System", "ShowCustomField3", "0"};

// Reminders, backup and attachments (1 in the database, 2 in the folder "Accessories").
inline constexpr Setting BirthAlert{"System", "BirthAlert", "1"};
inline constexpr Setting BirthDays{"System", "BirthDays", "0"};
inline constexpr Setting AutoBack{"System", "AutoBack", "0"};
inline constexpr Setting AutoBackPath{"System", "AutoBackPath", ""};
inline constexpr Setting SavePos{"System", "SavePos", "1"};

// Addresses of the supplier's services, settings so that tests point them at local responders.
inline constexpr Setting UpdateServiceURL{"System", "UpdateServiceURL",
                                          "http://www.velmora.example/webserver/onlineupdate.asmx"};
inline constexpr Setting MPSearchURL{"System", "MPSearchURL", "http://www.velmora.example/webserver/MPSearch.asmx"};
// The lookup service's verification text: never logged or shown.
inline constexpr Setting MPSearchVerifyCode{"System", "MPSearchVerifyCode", "VM1014-7F3A-9C2E-5B"};

inline constexpr const Setting* All[] = {
    &ServerIP,         &ServerPort,       &ClientPort,       &ProgramName,   &SkinIndex,
    &MaxStart,         &TrayOn,           &ExitTip,          &FontSizeStyle, &FontSize,
    &DetailState,      &SortIndex,        &GroupDisplayAll,  &SearchRange,   &SearchChange,
    &ShowCustomField2, &ShowCustomField3, &BirthAlert,       &BirthDays,     &AutoBack,
    &AutoBackPath,     &SavePos,          &UpdateServiceURL, &MPSearchURL,   &MPSearchVerifyCode};

} // namespace Settings

} // namespace client
