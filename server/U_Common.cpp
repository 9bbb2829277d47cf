/*
 * Holds the program's paths and fixed texts, and all access to the settings file. Reads go through
 * one shared IniCache. Outside an IniReadScope each read refreshes it; inside one, the outermost
 * scope refreshes once and later reads reuse that parse. Writes first tighten the file's
 * permissions, then write through IniFile and invalidate the cache. SetAppPath sets IniPath for
 * reads; WriteIniString sets it from the program's folder when it is still empty.
 */
#include "server/U_Common.h"

#include "platform/os/Autostart.h"
#include "platform/os/LocalAddress.h"
#include "platform/os/ProgramVersion.h"
#include "platform/settings/IniCache.h"
#include "platform/settings/IniFile.h"
#include "server/ServerLog.h"
#include "server/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace server {

// Always ends with '/' once SetAppPath has run.
QString AppPath;
QString IniPath;

const QString ProductTitle = QStringLiteral("Velmora通讯录SQL网络版");
const QString ProviderSqlServer = QStringLiteral("SQLOLEDB.1");
const QString ProviderSqlite = QStringLiteral("SQLite");

namespace {
const QString IniName = QStringLiteral("VmAddressServer.ini");

// Every request reads several keys: the file is looked at once per request and parsed only when it changed.
vm::IniCache& iniCache() {
    static vm::IniCache cache;
    return cache;
}
// Depth of nested IniReadScope objects; while above 0, reads skip their own refresh.
int iniScopes = 0;
} // namespace

void SetAppPath(const QString& folder) {
    // For example "/opt/srv" gives "/opt/srv/" and "/opt/srv/VmAddressServer.ini".
    AppPath = QDir(folder).absolutePath() + QLatin1Char('/');
    IniPath = AppPath + IniName;
}

void SetDateTimeFormats() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

QString GetFileVersionText(const QString& filePath) {
    return vm::fileVersion(filePath);
}

QString GetExeVersionText() {
    return GetFileVersionText(QCoreApplication::applicationFilePath());
}

QString ShortVersionText(const QString& version) {
    return vm::shortVersion(version);
}

// The built-in default only; GetUpdateServiceURL() reads the configured value.
const QString UpdateServiceURL = Settings::UpdateServiceURL.defaultText();

QString GetUpdateServiceURL() {
    return Settings::UpdateServiceURL.text();
}

QString GetShortVersionText() {
    return ShortVersionText(GetExeVersionText());
}

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue) {
    vm::IniCache& cache = iniCache();
    // A changed IniPath always resets and reparses, even inside a scope.
    if (cache.path() != IniPath) {
        cache.setPath(IniPath);
        cache.refresh();
    } else if (iniScopes == 0) {
        cache.refresh();
    }
    return cache.readString(section, key, defaultValue);
}

IniReadScope::IniReadScope() {
    // Only the outermost scope refreshes; nested ones reuse its parse.
    if (iniScopes++ == 0) {
        iniCache().setPath(IniPath);
        iniCache().refresh();
    }
}

IniReadScope::~IniReadScope() {
    --iniScopes;
}

int SettingsVersion() {
    return iniCache().parseCount();
}

namespace {

// "0644" for Qt's permission flags (a hex digit per class: owner, user, group, other).
QString unixMode(QFile::Permissions p) {
    // Owner bits lie at 12-14, group at 4-6 and other at 0-2; user bits are dropped. For example
    // 0x6044 gives 6, 4, 4, printed as "644" and padded to "0644".
    const int bits = int(p);
    return QString::number(((bits >> 12) & 7) << 6 | ((bits >> 4) & 7) << 3 | (bits & 7), 8)
        .rightJustified(4, QLatin1Char('0'));
}

} // namespace

void TightenSettingsFile() {
    constexpr QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (IniPath.isEmpty() || !QFile::exists(IniPath))
        return;
    const QFile::Permissions was = QFile::permissions(IniPath);
    // Nothing to change when no group or other bit is set.
    if (!(was & others))
        return;
    // Owner bits stay; 0644 becomes 0600.
    if (QFile::setPermissions(IniPath, was & ~others))
        qCWarning(lcServer).noquote() << QStringLiteral(
                                             "%1 was open to other users (mode %2): now readable by its owner only")
                                             .arg(IniPath, unixMode(was));
    else
        qCWarning(lcServer).noquote()
            << QStringLiteral("%1 is open to other users and could not be restricted").arg(IniPath);
}

void WriteIniString(const QString& section, const QString& key, const QString& value) {
    if (IniPath.isEmpty())
        SetAppPath(QCoreApplication::applicationDirPath());
    // The rewritten file keeps the mode of the old one.
    TightenSettingsFile();
    vm::IniFile ini(IniPath);
    // A file created by this write is readable and writable by its owner only.
    ini.setNewFilePermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The program goes on after a failed write; the reason goes to the log.
    const bool written = ini.writeString(section, key, value);
    // A read later in the same request sees what was just written.
    iniCache().invalidate();
    // Inside a scope the cache is reparsed at once, since later reads there skip refreshing.
    // Outside, the next read refreshes anyway.
    if (iniScopes > 0)
        iniCache().refresh();
    if (!written)
        qCWarning(lcServer).noquote()
            << QStringLiteral("[%1]%2 not written to %3: %4").arg(section, key, IniPath, ini.errorString());
}

QString GetLocalIPv4() {
    return vm::firstLocalIPv4();
}

QString BuildConnectionString() {
    return BuildConnectionString(Settings::DBProvider.text(), Settings::DBServer.text(), Settings::DBName.text(),
                                 Settings::DBUserName.text(), Settings::DBPassWord.text());
}

QString BuildConnectionString(const QString& provider, const QString& server, const QString& database,
                              const QString& user, const QString& password) {
    // A quote inside the quoted password is doubled, so the password cannot end the value early.
    QString quoted = password;
    // For example a"b becomes a""b, giving Password="a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // Provider, user, database and server go in unquoted.
    return QStringLiteral("Provider=") + provider + QStringLiteral(";Password=\"") + quoted +
           QStringLiteral("\";Persist Security Info=True;User ID=") + user + QStringLiteral(";Initial Catalog=") +
           database + QStringLiteral(";Data Source=") + server;
}

void SetAutoStart(bool on) {
    // Written and removed under the same ProductTitle key.
    if (on)
        vm::Autostart::write(ProductTitle, QCoreApplication::applicationFilePath());
    else
        vm::Autostart::remove(ProductTitle);
}

} // namespace server
