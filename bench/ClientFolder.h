#pragma once

#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QString>

namespace bench {

// The client's program folder for a benchmark that runs its windows: the paths, a settings file without the tray
// icon, a user with the edit right signed in, message boxes answered by script.
inline void useClientFolder(const QString& appPath) {
    client::AppPath = appPath;
    client::IniPath = client::AppPath + QStringLiteral("VmAddress.ini");
    client::CfgPath = client::AppPath + QStringLiteral("Cfg/");
    QDir().mkpath(client::CfgPath);
    vm::IniFile(client::IniPath).writeString(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("0"));
    client::CurEditRight = 1;
    client::LoggedIn = true;
    vm::Dialogs::setScripted(true);
}

// The client's data module on the database, connected (the tables the client adds at its first connection added
// when asked) and the program's own while it lives.
class ClientData {
public:
    explicit ClientData(const QString& connectionString, bool prepare = true) {
        client::DM_Main = &dm;
        dm.ADOC_NSM->setConnectionString(connectionString);
        dm.ADOC_NSM->open();
        if (prepare)
            dm.PrepareDatabase();
    }
    ~ClientData() { client::DM_Main = nullptr; }
    ClientData(const ClientData&) = delete;
    ClientData& operator=(const ClientData&) = delete;

    client::TDM_Main dm;
};

} // namespace bench
