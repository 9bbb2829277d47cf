#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

// What happens to the entries of one folder while a test acts (Linux inotify), for tests that check how files are
// written: a file whose mode changes after it was created had another mode in between. Files only: what happens to
// folders in it is not kept.
namespace vm::test {

class FolderEvents {
public:
    explicit FolderEvents(const QString& folder);
    ~FolderEvents();
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }
    // Takes in what happened since the last call; the lists below grow with it.
    void collect();
    // Names created in the folder or moved into it, in order.
    QStringList created() const { return m_created; }
    // Names whose mode, owner or other attributes changed.
    QStringList attributesChanged() const { return m_attributes; }
    // Names written to.
    QStringList modified() const { return m_modified; }

private:
    int m_fd = -1;
    int m_watch = -1;
    QStringList m_created;
    QStringList m_attributes;
    QStringList m_modified;
};

// Sets the process's umask for a scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_was;
};

} // namespace vm::test
