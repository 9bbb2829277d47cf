/*
 * Watches one folder with Linux inotify and sorts the names of files that were created or moved
 * in, had attributes changed, or were written to into three lists. The constructor opens a
 * non-blocking descriptor and adds the watch. collect drains the queued events and appends names
 * to the lists. ScopedUmask sets the process umask and restores the previous one when it is
 * destroyed.
 */
#include "tests/support/FileEvents.h"

#include <QFile>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vm::test {

FolderEvents::FolderEvents(const QString& folder) {
    // If init fails, m_fd stays negative and collect does nothing.
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0)
        m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                    IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY);
}

FolderEvents::~FolderEvents() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderEvents::collect() {
    if (m_fd < 0)
        return;
    // Aligned so that each record can be read in place.
    alignas(struct inotify_event) char buffer[65536];
    for (;;) {
        // With IN_NONBLOCK, read returns -1 once the queue is empty, which ends the loop.
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            // Events of the folder itself carry no name; those of folders in it are not kept.
            if (event->len > 0 && !(event->mask & IN_ISDIR)) {
                const QString name = QFile::decodeName(event->name);
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    m_created << name;
                if (event->mask & IN_ATTRIB)
                    m_attributes << name;
                if (event->mask & IN_MODIFY)
                    m_modified << name;
            }
            // Each record is the fixed header followed by len bytes of name, padding included.
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
}

// umask returns the previous mask, which the destructor puts back.
ScopedUmask::ScopedUmask(mode_t mask) : m_was(::umask(mask)) {}

ScopedUmask::~ScopedUmask() {
    ::umask(m_was);
}

} // namespace vm::test
