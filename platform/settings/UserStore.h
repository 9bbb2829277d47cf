#pragma once

#include <QString>

namespace vm {

// Per-user string values kept by the desktop (organisation "VMSOFT", application "VMADDRESSNET").
class UserStore {
public:
    UserStore();
    // Tests point the store at a file of their own.
    explicit UserStore(QString filePath);

    QString readString(const QString& name) const;
    bool writeString(const QString& name, const QString& value) const;

private:
    QString m_filePath;
};

} // namespace vm
