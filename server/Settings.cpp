/*
 * Routes every Setting's reads and writes to ReadIniString and WriteIniString, so each one passes
 * through the cache and permission rules.
 */
#include "server/Settings.h"

#include "server/U_Common.h"

namespace server {

QString IniAccess::read(const QString& section, const QString& key, const QString& defaultValue) {
    return ReadIniString(section, key, defaultValue);
}

void IniAccess::write(const QString& section, const QString& key, const QString& value) {
    WriteIniString(section, key, value);
}

} // namespace server
