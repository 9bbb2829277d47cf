#pragma once

#include <QString>

// The server's program-wide values and common routines.
namespace server {

// The program's folder, ending in "/", and its settings file in it.
extern QString AppPath;
extern QString IniPath;

extern const QString ProductTitle;
extern const QString ProviderSqlServer;
extern const QString ProviderSqlite;

// Sets AppPath and IniPath for the program folder.
void SetAppPath(const QString& folder);

// The dates and times themselves use vm::DateFormats; this sets Qt's program-wide locale to match.
void SetDateTimeFormats();

QString GetFileVersionText(const QString& filePath);
QString GetExeVersionText();
// "1.0.5.0" gives "1.05".
QString GetShortVersionText();
// The shortening itself: drop the last "." and what follows, then the last remaining ".".
QString ShortVersionText(const QString& version);

// The file's current value: a changed file is seen by the next read, though it is parsed only when it changed.
QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue);
// While one lives, reads take the file as it was when it began: a request costs one look at the file, however
// many keys it reads.
class IniReadScope {
public:
    IniReadScope();
    ~IniReadScope();
    IniReadScope(const IniReadScope&) = delete;
    IniReadScope& operator=(const IniReadScope&) = delete;
};
// Changes whenever the file was parsed again: what was made from the settings is made again when it changed.
int SettingsVersion();
// Errors are ignored. A new settings file is readable by its owner alone: it holds the database password.
void WriteIniString(const QString& section, const QString& key, const QString& value);
// The settings file holds the database password: one that other users may read or write is restricted to its owner
// (mode 0600), and the change logged.
void TightenSettingsFile();

QString GetLocalIPv4();

// Built-in address of the update service; [System]UpdateServiceURL overrides it (GetUpdateServiceURL).
extern const QString UpdateServiceURL;
QString GetUpdateServiceURL();

// The connection string every client receives, from [DBConfig].
QString BuildConnectionString();
QString BuildConnectionString(const QString& provider, const QString& server, const QString& database,
                              const QString& user, const QString& password);

// Enters or removes the program in the desktop's start-up list; failures change nothing and show nothing.
void SetAutoStart(bool on);

} // namespace server
