/*
 * Opens a fresh QSettings on each call. An empty path means the platform's native per-user store
 * for the fixed organisation and application; any other path means an INI file.
 */
#include "platform/settings/UserStore.h"

#include <QSettings>
#include <memory>

namespace vm {

namespace {
std::unique_ptr<QSettings> open(const QString& filePath) {
    if (filePath.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("VMSOFT"), QStringLiteral("VMADDRESSNET"));
    return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}
} // namespace

UserStore::UserStore() {
    // If the variable is unset the path is empty, which selects the native store.
    m_filePath = qEnvironmentVariable("VM_USERSTORE_FILE");
}

UserStore::UserStore(QString filePath) : m_filePath(std::move(filePath)) {}

QString UserStore::readString(const QString& name) const {
    return open(m_filePath)->value(name).toString();
}

bool UserStore::writeString(const QString& name, const QString& value) const {
    auto settings = open(m_filePath);
    settings->setValue(name, value);
    // The write is flushed at once, so the status reflects this write.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

} // namespace vm
