/*
 * Backs IniAccess, the store behind Setting, by passing each read and write straight to
 * ReadIniString and WriteIniString.
 */
#include "client/core/Settings.h"

#include "client/core/U_Common.h"

namespace client {

QString IniAccess::read(const QString& section, const QString& key, const QString& defaultValue) {
    return ReadIniString(section, key, defaultValue);
}

void IniAccess::write(const QString& section, const QString& key, const QString& value) {
    WriteIniString(section, key, value);
}

} // namespace client
