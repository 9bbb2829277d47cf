#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace vm {

// One running copy per user: a lock file in the user's runtime folder, named after the program's mutex name.
// The lock goes with the process, also when it crashes.
class SingleInstance {
public:
    // folder: where the lock lives; empty means the user's runtime folder.
    explicit SingleInstance(const QString& mutexName, const QString& folder = QString());
    ~SingleInstance();

    // True when this is the only running copy; false when another copy holds the lock.
    bool acquire();
    bool isOwner() const { return m_owner; }
    QString lockFilePath() const { return m_path; }
    // A line for the "already running" message: the lock file and, when it says so, the process that holds it.
    QString holderText() const;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_owner = false;
};

} // namespace vm
