#pragma once

#include "platform/settings/IniSetting.h"

#include <QString>

namespace server {

// Reads and writes through ReadIniString / WriteIniString: the file opened anew each time, created private.
struct IniAccess {
    static QString read(const QString& section, const QString& key, const QString& defaultValue);
    static void write(const QString& section, const QString& key, const QString& value);
};

using Setting = vm::IniSetting<IniAccess>;

// Every key of VmAddressServer.ini with its default; no key is spelled anywhere else.
namespace Settings {

// The listener's UDP port, and the port the record answer goes to.
inline constexpr Setting ServerPort{"ServicePort", "Server", "5989"};
inline constexpr Setting ClientPort{"ServicePort", "Client", "5988"};

// The database the clients are sent to.
inline constexpr Setting DBProvider{"DBConfig", "Provider", "SQLOLEDB.1"};
inline constexpr Setting DBServer{"DBConfig", "DBServer", ""};
inline constexpr Setting DBName{"DBConfig", "DBName", ""};
inline constexpr Setting DBUserName{"DBConfig", "UserName", ""};
inline constexpr Setting DBPassWord{"DBConfig", "PassWord", ""};

inline constexpr Setting AutoStart{"System", "AutoStart", "1"};
// The update service's address, a setting so that tests point it at a local responder.
inline constexpr Setting UpdateServiceURL{"System", "UpdateServiceURL",
                                          "http://www.velmora.example/webserver/onlineupdate.asmx"};

inline constexpr const Setting* All[] = {&ServerPort, &ClientPort, &DBProvider, &DBServer,        &DBName,
                                         &DBUserName, &DBPassWord, &AutoStart,  &UpdateServiceURL};

} // namespace Settings

} // namespace server
